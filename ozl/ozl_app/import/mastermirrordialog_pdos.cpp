// Mirroring a slave's PDOs into the master: the objects its enabled PDOs
// map, and one master PDO of the other direction per enabled slave PDO.
#include "import/mastermirrordialog.h"

#include "import/mastermirrordialogform.h"
#include "nodeidvalue.h"
#include "objectdatabase.h"

#include <QLineEdit>

#include <algorithm>

namespace {

// In CANopen a PDO's communication object and mapping object lie 0x200 apart, so one slot number
// addresses both: slot 3 is 0x1403 with 0x1603 for receiving and 0x1803 with 0x1A03 for
// transmitting.
constexpr quint16 kRpdoComm = 0x1400;
constexpr quint16 kRpdoMapping = 0x1600;
constexpr quint16 kTpdoComm = 0x1800;
constexpr quint16 kTpdoMapping = 0x1A00;
// Slots count from 0, so each range holds 512 objects, for example 0x1400 to 0x15FF.
constexpr int kLastSlot = 511;

QString hex8(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
}

// A mapping entry or an index: an unsigned number with the C prefixes.
bool convert(const QString& text, quint32& value)
{
    bool ok = false;
    // Base 0 lets the prefix choose: "0x1A" is hexadecimal, "26" decimal, and a leading 0 means
    // octal. Text that is no plain number fails, and the callers then skip the entry.
    value = text.trimmed().toUInt(&ok, 0);
    return ok;
}

ObjectDataBase::SUBINDEX_DATA_T pdoSub(const QString& name, quint16 type, const QString& access,
                                       const QString& defaultValue, const QString& currentValue = QString(),
                                       const QString& upLimit = QString())
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.name = name;
    data.datatype = type;
    data.accesstype = access;
    data.defaultvalue = defaultValue;
    data.currentvalue = currentValue;
    data.lowlimit = QStringLiteral("0");
    data.uplimit = upLimit;
    data.writedefaulttoeds = 1;
    return data;
}

const QString kEntries = QStringLiteral("Number of Entries");
const QString kRw = QStringLiteral("rw");

}  // namespace

QString MasterMirrorDialog::hex4(quint32 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

// Hands the result through so that a caller can count a refusal and branch on it in one
// expression. mirrorObjects() and mirrorPdos() each reset the counter before writing and report it
// at their end.
bool MasterMirrorDialog::written(bool ok)
{
    if (!ok)
        ++mRefusedWrites;
    return ok;
}

// Decides by bit 31 of the COB-ID in sub-index 1, which CANopen sets for a PDO that is not in use.
// A PDO whose COB-ID is absent or cannot be read counts as disabled. The reference database must
// be set.
bool MasterMirrorDialog::isPdoEnabled(quint8 nodeId, quint16 commIndex)
{
    ObjectDataBase::SUBINDEX_DATA_T cobId;
    if (!mReferenceDatabase->existsSubIndex(nodeId, commIndex, 1)
        || !mReferenceDatabase->getSubIndexData(nodeId, commIndex, 1, cobId))
        return false;
    // "$NODEID+0x80000180" is as disabled as "0x80000185".
    return (NodeIdValue(cobId.defaultvalue).value(nodeId) & 0x80000000u) == 0;
}

// A mapping entry holds the object's index in its upper 16 bits, then the sub-index and the length
// in bits: 0x60000108 adds 0x6000. The set merges repeats, so an object mapped by several PDOs or
// by several of its sub-indices is mirrored once.
void MasterMirrorDialog::collectMappedObjects(quint8 nodeId, quint16 mappingIndex, QSet<quint16>& objects)
{
    for (const quint8 sub : mReferenceDatabase->getSubIndices(nodeId, mappingIndex, 1)) {
        ObjectDataBase::SUBINDEX_DATA_T entry;
        quint32 value = 0;
        if (!mReferenceDatabase->getSubIndexData(nodeId, mappingIndex, sub, entry) || !convert(entry.defaultvalue, value)
            || value == 0)
            continue;
        // Entries of the data-type indices are dummy mappings.
        if ((value >> 16) >= 0x20)
            objects.insert(quint16(value >> 16));
    }
}

// Walks the mapping objects the slave has in the 512 slots from firstMapping and keeps those whose
// communication object, 0x200 lower, is enabled: 0x1A02 stays if 0x1802 is enabled. A PDO without
// a mapping object is therefore left out.
QList<quint16> MasterMirrorDialog::enabledMappings(quint8 nodeId, quint16 firstMapping)
{
    QList<quint16> mappings;
    for (const quint16 mapping : mReferenceDatabase->getIndices(nodeId, firstMapping, quint16(firstMapping + kLastSlot))) {
        if (isPdoEnabled(nodeId, quint16(mapping - 0x200)))
            mappings << mapping;
    }
    return mappings;
}

// Plans all target indices first and writes afterwards. The map from slave index to master index
// filled here is what createMappingObject() translates with, so this step has to come before
// mirrorPdos(). Finding no mapped objects is a success, not a stop.
bool MasterMirrorDialog::mirrorObjects(quint8 nodeId)
{
    mRefusedWrites = 0;
    if (!mDatabase) {
        log(tr("Error: no project database set."));
        return false;
    }
    bool ok = false;
    const quint32 start = ui->edtStartIndex->text().trimmed().toUInt(&ok, 0);
    // The number is checked while still 32 bits wide; 0x10000 is rejected here instead of becoming
    // 0 in the cast to 16 bits below.
    if (!ok || start < 0x1000 || start > 0xFFFF) {
        log(tr("Error: invalid start index '%1'.").arg(ui->edtStartIndex->text()));
        return false;
    }
    // Both sets take the slave's view: transmitted holds what the slave sends, received what it
    // expects from the bus.
    QSet<quint16> transmitted;
    for (const quint16 mapping : enabledMappings(nodeId, kTpdoMapping))
        collectMappedObjects(nodeId, mapping, transmitted);
    QSet<quint16> received;
    for (const quint16 mapping : enabledMappings(nodeId, kRpdoMapping))
        collectMappedObjects(nodeId, mapping, received);
    QList<quint16> all = (transmitted | received).values();
    if (all.isEmpty()) {
        log(tr("No objects found in enabled PDOs."));
        return true;
    }
    // A QSet has no defined order; sorting makes the assignment of master indices repeatable and
    // keeps the objects in the slave's order.
    std::sort(all.begin(), all.end());
    mIndexMap.clear();
    mCreatedIndices.clear();
    log(QStringLiteral("\n") + tr("Mirroring %1 object(s) into master starting at 0x%2:").arg(all.size()).arg(hex4(start)));
    const QString prefix = QStringLiteral("N%1_").arg(nodeId);

    // Every object gets its free index before the first is written: a
    // master without room for all of them is left as it was.
    QList<QPair<quint16, quint16>> targets;
    bool free = false;
    quint16 next = mDatabase->getNextFreeIndex(mLine, quint16(start), &free);
    for (const quint16 index : qAsConst(all)) {
        // An object that is mapped but missing from the slave's line gets no target, and so no
        // entry in the index map.
        if (!mReferenceDatabase->existsIndex(nodeId, index))
            continue;
        if (!free) {
            log(tr("Error: the master has no free index left for 0x%1; nothing is mirrored.").arg(hex4(index)));
            return false;
        }
        targets.append({index, next});
        // Nothing has been written yet, so the search must continue behind the index just handed
        // out. After 0xFFFF the 16-bit sum would wrap to 0 and restart at the bottom; clearing the
        // flag instead raises the error, but only if another object still needs an index.
        if (next == 0xFFFF)
            free = false;
        else
            next = mDatabase->getNextFreeIndex(mLine, quint16(next + 1), &free);
    }
    for (const auto& [index, next] : qAsConst(targets)) {
        ObjectDataBase::INDEX_DATA_T object;
        mReferenceDatabase->getIndexData(nodeId, index, object);
        object.name = prefix + object.name;
        // A refused object gets neither sub-indices nor a map entry, and the loop goes on with the
        // next one.
        if (written(mDatabase->addIndex(mLine, next, object))) {
            // What the slave only receives is sent by the master, so reading it over the bus is
            // enough. What the slave transmits arrives through a master RPDO and must be writable,
            // even if the slave also receives it.
            const QString access =
                received.contains(index) && !transmitted.contains(index) ? QStringLiteral("ro") : QStringLiteral("rw");
            for (const quint8 sub : mReferenceDatabase->getSubIndices(nodeId, index, 0)) {
                ObjectDataBase::SUBINDEX_DATA_T data;
                if (!mReferenceDatabase->getSubIndexData(nodeId, index, sub, data))
                    continue;
                // Sub-index 0 is copied with the slave's own access type and implementation.
                if (sub >= 1) {
                    data.implementation = 0;
                    data.accesstype = access;
                }
                written(mDatabase->addSubIndex(mLine, next, sub, data));
            }
            // Recorded as soon as the object exists, even if some of its sub-indices were refused,
            // so the list also covers incomplete objects.
            mCreatedIndices << next;
            mIndexMap.insert(index, next);
            log(tr("  0x%1 -> 0x%2  %3").arg(hex4(index), hex4(next), object.name));
        } else {
            log(tr("  0x%1: the project refused the object 0x%2.").arg(hex4(index), hex4(next)));
        }
    }
    if (mRefusedWrites > 0) {
        log(tr("Error: the project refused %1 write(s); the mirrored objects are incomplete.").arg(mRefusedWrites));
        return false;
    }
    log(tr("Mirroring done."));
    return true;
}

// Returns the highest slot occupied by either half of a PDO, or -1 if there is none, so that the
// caller's + 1 gives slot 0. With 0x1401 and 0x1605 in use the result is 5 and new PDOs start at
// slot 6; gaps below are not filled. Taking last() relies on the indices being in ascending order.
int MasterMirrorDialog::findLastUsedPdoSlot(quint16 commBase, quint16 mappingBase)
{
    int last = -1;
    for (const quint16 base : {commBase, mappingBase}) {
        const QList<quint16> used = mDatabase->getIndices(mLine, base, quint16(base + kLastSlot));
        if (!used.isEmpty())
            last = std::max(last, int(used.last()) - int(base));
    }
    return last;
}

// The directions cross over: what the slave transmits becomes a master RPDO, and what it receives
// a master TPDO. Both ranges are checked before the first write, so either all PDOs are attempted
// or none.
void MasterMirrorDialog::mirrorPdos(quint8 nodeId)
{
    if (!mDatabase)
        return;
    mRefusedWrites = 0;
    const QList<quint16> slaveTransmit = enabledMappings(nodeId, kTpdoMapping);
    const QList<quint16> slaveReceive = enabledMappings(nodeId, kRpdoMapping);
    if (slaveTransmit.isEmpty() && slaveReceive.isEmpty()) {
        log(tr("No enabled PDOs to mirror."));
        return;
    }
    const int rStart = findLastUsedPdoSlot(kRpdoComm, kRpdoMapping) + 1;
    const int tStart = findLastUsedPdoSlot(kTpdoComm, kTpdoMapping) + 1;
    bool fits = true;
    // Two PDOs from slot 510 end at 511 and fit; three would end at 512. With none to add, even a
    // full range (start 512) passes.
    if (rStart + slaveTransmit.size() - 1 > kLastSlot) {
        log(tr("Warning: %1 new RPDO(s) starting at slot %2 exceed the RPDO range (max 0x15FF). Nothing written.")
                .arg(slaveTransmit.size())
                .arg(rStart));
        fits = false;
    }
    if (tStart + slaveReceive.size() - 1 > kLastSlot) {
        log(tr("Warning: %1 new TPDO(s) starting at slot %2 exceed the TPDO range (max 0x19FF). Nothing written.")
                .arg(slaveReceive.size())
                .arg(tStart));
        fits = false;
    }
    if (!fits)
        return;
    log(QStringLiteral("\n") + tr("Creating PDOs in master:"));

    const auto mirror = [&](const QList<quint16>& slaveMappings, int firstSlot, bool receive) {
        int slot = firstSlot;
        for (const quint16 mapping : slaveMappings) {
            // PDO numbers count from 1 and slots from 0: RPDO 1 is slot 0, at 0x1400 and 0x1600.
            const int number = slot + 1;
            const quint16 comm = quint16((receive ? kRpdoComm : kTpdoComm) + slot);
            const quint16 map = quint16((receive ? kRpdoMapping : kTpdoMapping) + slot);
            const quint16 slaveComm = quint16(mapping - 0x200);
            // The fallback has bit 31 set, which marks a PDO as not in use.
            QString cobId = QStringLiteral("0x80000000");
            ObjectDataBase::SUBINDEX_DATA_T sub;
            // The COB-ID is resolved with the slave's node-ID and stored as a plain number:
            // "$NODEID+0x180" of node 5 becomes 0x00000185. Copied as text, $NODEID would refer to
            // the master's own node-ID.
            if (mReferenceDatabase->existsSubIndex(nodeId, slaveComm, 1)
                && mReferenceDatabase->getSubIndexData(nodeId, slaveComm, 1, sub))
                cobId = hex8(NodeIdValue(sub.defaultvalue).value(nodeId));
            QString transmission = QStringLiteral("0xFF");
            if (mReferenceDatabase->existsSubIndex(nodeId, slaveComm, 2)
                && mReferenceDatabase->getSubIndexData(nodeId, slaveComm, 2, sub))
                transmission = sub.defaultvalue;
            if (receive)
                createRpdoCommObject(comm, number, nodeId, cobId, transmission);
            else
                createTpdoCommObject(comm, number, nodeId, cobId, transmission);
            createMappingObject(map, nodeId, mapping, number, receive);
            log((receive ? tr("  RPDO %1 at 0x%2/0x%3  COB-ID %4") : tr("  TPDO %1 at 0x%2/0x%3  COB-ID %4"))
                    .arg(number)
                    .arg(hex4(comm), hex4(map), cobId));
            ++slot;
        }
    };
    mirror(slaveTransmit, rStart, true);
    mirror(slaveReceive, tStart, false);
    if (mRefusedWrites > 0) {
        log(tr("Error: the project refused %1 write(s); the PDOs are incomplete.").arg(mRefusedWrites));
        return;
    }
    log(tr("PDO mirroring done: %1 RPDO(s), %2 TPDO(s) created.").arg(slaveTransmit.size()).arg(slaveReceive.size()));
}

// If the object itself is refused, its sub-indices are not tried, and the failure counts as one
// refused write. A created index joins the mirrored objects in mCreatedIndices.
void MasterMirrorDialog::createPdoObject(quint16 index, const QString& name, const QList<PdoSub>& subs)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    object.objecttype = CANopen::Record;
    if (!written(mDatabase->addIndex(mLine, index, object)))
        return;
    mCreatedIndices << index;
    for (const PdoSub& sub : subs)
        written(mDatabase->addSubIndex(mLine, index, sub.first, sub.second));
}

void MasterMirrorDialog::createRpdoCommObject(quint16 index, int pdoNumber, quint8 nodeId, const QString& cobId,
                                              const QString& transmissionType)
{
    const QString two = QStringLiteral("2");
    createPdoObject(index, tr("Receive PDO parameter %1 (Node %2)").arg(pdoNumber).arg(nodeId),
                    {{0, pdoSub(kEntries, 5, QStringLiteral("ro"), two, two, two)},
                     {1, pdoSub(QStringLiteral("COB-ID"), 7, kRw, cobId)},
                     {2, pdoSub(QStringLiteral("Transmission Type"), 5, kRw, transmissionType)}});
}

// Sub-index 0 names the highest sub-index, not how many there are: it is 5 although sub-index 4 is
// not created. The two times start at 0 and are not taken from the slave.
void MasterMirrorDialog::createTpdoCommObject(quint16 index, int pdoNumber, quint8 nodeId, const QString& cobId,
                                              const QString& transmissionType)
{
    const QString five = QStringLiteral("5");
    const QString zero = QStringLiteral("0");
    createPdoObject(index, tr("Transmit PDO parameter %1 (Node %2)").arg(pdoNumber).arg(nodeId),
                    {{0, pdoSub(kEntries, 5, QStringLiteral("ro"), five, five, five)},
                     {1, pdoSub(QStringLiteral("COB-ID"), 7, kRw, cobId)},
                     {2, pdoSub(QStringLiteral("Transmission Type"), 5, kRw, transmissionType)},
                     {3, pdoSub(QStringLiteral("Inhibit Time"), 6, kRw, zero)},
                     {5, pdoSub(QStringLiteral("Event Timer"), 6, kRw, zero)}});
}

// Rewrites the slave's entries for the master by exchanging the index and keeping the lower 16
// bits, sub-index and length. If 0x6000 was mirrored to 0x2003, 0x60000108 becomes 0x20030108.
void MasterMirrorDialog::createMappingObject(quint16 index, quint8 nodeId, quint16 slaveMappingIndex, int pdoNumber,
                                             bool receive)
{
    QList<quint32> entries;
    for (const quint8 sub : mReferenceDatabase->getSubIndices(nodeId, slaveMappingIndex, 1)) {
        ObjectDataBase::SUBINDEX_DATA_T entry;
        quint32 value = 0;
        if (!mReferenceDatabase->getSubIndexData(nodeId, slaveMappingIndex, sub, entry)
            || !convert(entry.defaultvalue, value) || value == 0)
            continue;
        // Dummy mappings and objects the slave lacks have no master object.
        const auto master = mIndexMap.constFind(quint16(value >> 16));
        if (master != mIndexMap.constEnd())
            entries << (quint32(master.value()) << 16 | (value & 0xFFFF));
    }
    // The count's upper limit is the number of entries written.
    const QString count = QString::number(entries.size());
    QList<PdoSub> subs = {{0, pdoSub(kEntries, 5, kRw, count, count, count)}};
    // Mapping entries start at sub-index 1, while the list counts from 0.
    for (int k = 1; k <= entries.size(); ++k)
        subs.append({quint8(k), pdoSub(QStringLiteral("Mapping Entry %1").arg(k), 7, kRw, hex8(entries.at(k - 1)))});
    createPdoObject(index,
                    (receive ? tr("Receive PDO Mapping Parameter %1 (Node %2)")
                             : tr("Transmit PDO Mapping Parameter %1 (Node %2)"))
                        .arg(pdoNumber)
                        .arg(nodeId),
                    subs);
}
