// PDO and SRDO consistency of a CANopen line: mapping objects and their
// entries, communication parameters and COB-IDs, TPDO timing, SRDO mapping,
// and what the mapping needs of granularity and the general settings.

#include "modelchecker.h"

#include "cohelper.h"
#include "objdictstorage.h"
#include "objectdatabase.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// One entry of a PDO or SRDO mapping object.
struct MappingEntry
{
    // The number as read, kept whole so that checkPdoMapping() can recognize an entry without an
    // index.
    quint64 value = 0;
    quint16 index = 0;
    quint8 subIndex = 0;
    // Length of the mapped value in bits, not bytes.
    quint8 length = 0;
};

// Splits a mapping value into its index (upper 16 of 32 bits), sub-index and length (8 bits each).
// 0x60410010 gives the index 0x6041, the sub-index 0 and a length of 16 bits. Text that is no
// number gives an entry with all fields 0.
MappingEntry mappingEntry(const QString& text)
{
    bool ok = false;
    MappingEntry entry;
    entry.value = text.toULongLong(&ok, 0);
    if (!ok)
        entry.value = 0;
    // The cast drops whatever lies above bit 31, so an oversized number still yields an index of
    // 16 bits.
    entry.index = quint16(entry.value >> 16);
    entry.subIndex = quint8(entry.value >> 8);
    entry.length = quint8(entry.value);
    return entry;
}

} // namespace

// Runs the PDO and SRDO checks of the current line. The mapping objects come first, because they
// collect the two flags that are judged at the end against the granularity and the general
// settings.
void ModelChecker::checkPdoSrdoConsistency(bool* corrected)
{
    ObjectDataBase* db = mDatabase.data();
    const quint8 line = mLine;
    bool bitwiseMapping = false;
    bool dynamicMapping = false;

    // PDO mapping objects; the access type of sub-index 0 carries over to
    // the next object when its own cannot be read.
    const QList<quint16> mappings = db->getIndices(line, 0x1600, 0x17FF) + db->getIndices(line, 0x1A00, 0x1BFF);
    // Lives outside the loop and is passed by reference; moving it into the loop would lose the
    // access type carried from one object to the next.
    QString mappingAccess;
    for (const quint16 mapping : mappings)
        checkPdoMapping(mapping, mappingAccess, bitwiseMapping, dynamicMapping, corrected);

    // Must follow the mapping loop: that loop may disable the COB-ID of a PDO without entries, and
    // this check then reads the changed value.
    checkPdoCommunications();
    checkTpdoTiming();
    checkSrdos();

    // What the mapping needs of the device description and the settings.
    if (bitwiseMapping) {
        // The two tests are independent, so a bitwise mapping can give both the granularity
        // warning and the error about the setting.
        if (mGranularity == 8)
            reportMessage(tr("<strong>Warning: </strong>Bitwise mapping cannot be used with a granularity of 8. Correct "
                             "device description settings or PDO mapping."));
        if (mBitwiseMappingSetting == 0)
            reportError(tr("<strong>Error: </strong>Bitwise mapping not enabled in general settings. Correct general "
                           "settings or PDO mapping."));
    }
    // Shown with the "Error" heading, yet not counted: a new project's
    // device description has the granularity 0, and counting it would
    // refuse every new project with a dynamic mapping.
    if (dynamicMapping && mGranularity == 0)
        reportMessage(tr("<strong>Error: </strong>Dynamic mapping cannot be used with a granularity of 0. Correct "
                         "device description settings or PDO mapping."));
}

// Checks one mapping object and its entries. The two flags are set to true here but not reset, so
// they gather the result over all mapping objects of the line.
void ModelChecker::checkPdoMapping(quint16 mapping, QString& mappingAccess, bool& bitwiseMapping, bool& dynamicMapping,
                                   bool* corrected)
{
    ObjectDataBase* db = mDatabase.data();
    const quint8 line = mLine;
    const QString mappingText = hex4(mapping);
    // A mapping object lies 0x200 above its communication object: 0x1600 belongs to 0x1400 and
    // 0x1A00 to 0x1800.
    const quint16 communication = mapping - 0x200;
    const bool transmit = mapping >= 0x1A00;
    if (!db->existsIndex(line, communication))
        reportError(tr("<strong>Error: </strong>Object 0x%1: The corresponding PDO communication parameter object "
                       "0x%2 does not exist.")
                        .arg(mappingText, hex4(communication)));

    quint8 activeEntries = quint8(toUnsigned(db->getSubIndexValue(line, mapping, 0)));
    const QList<quint8> subIndices = db->getSubIndices(line, mapping, 0);
    // The list starts at sub-index 0, so fewer than two elements means that no entry exists.
    // Counts above 64 are not taken as a number of entries and are exempt.
    if (activeEntries <= 64 && subIndices.size() < 2)
        reportError(tr("<strong>Error: </strong>Object 0x%1 of line %2: The PDO mapping table does not contain any "
                       "mapped object.")
                        .arg(mappingText, QString::number(line)));

    // The generator writes a table of the active entries of a static PDO;
    // each of them must point to a value the object dictionary holds.
    const bool staticTable = db->existsIndex(line, communication) && !isDynamicMapping(line, mapping);
    quint32 totalLength = 0;
    // Sub-index 0 has to come first, because it sets the access type and the count against which
    // the following entries are judged.
    for (const quint8 subIndex : subIndices) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        const bool readable = db->getSubIndexData(line, mapping, subIndex, data);
        if (subIndex == 0) {
            if (readable) {
                mappingAccess = data.accesstype;
                // Replaces the count read before the loop with the default value from the record
                // of sub-index 0.
                activeEntries = quint8(toUnsigned(data.defaultvalue));
            }
        } else if (readable && data.accesstype != mappingAccess) {
            reportError(tr("<strong>Error: </strong>Object 0x%1: All subindices of a PDO mapping object must have the "
                           "same access type. (const for static mapping or rw for dynamic mapping")
                            .arg(mappingText));
        }
        // One rw mapping object is enough to set the flag for the whole line.
        if (mappingAccess == QLatin1String("rw"))
            dynamicMapping = true;
        // Sub-index 0 holds the count and is not a mapping entry, so it must not be decoded or
        // added to the length.
        if (subIndex == 0)
            continue;

        // A record that cannot be read is treated as an empty entry; if it is active, it is
        // reported below as mapping no object.
        const MappingEntry entry = mappingEntry(readable ? data.defaultvalue : QString());
        const bool active = subIndex <= activeEntries;
        // Entries above the count do not add to the size of the PDO. With a count of 2 and three
        // entries of 16 bits, the total is 32.
        if (active)
            totalLength += entry.length;
        // Inactive entries count here too, so an unused entry of 1 bit is enough to mark the line
        // as using bitwise mapping.
        if (entry.length >= 1 && entry.length <= 7)
            bitwiseMapping = true;
        // A value up to 0xFFFF has the index 0, whatever its sub-index and length are. Such an
        // entry is an error just when it is active.
        if (active && entry.value <= 0xFFFF) {
            reportError(tr("<strong>Error: </strong>Object 0x%1:%2 is an active mapping entry but maps no object "
                           "(empty entry).")
                            .arg(mappingText, QString::number(subIndex)));
            continue;
        }
        // CANopen uses the indices 1 to 7, those of basic data types, as dummy entries that fill
        // space in a PDO. No object is looked up for them, but their length has been added above.
        // Inactive entries with the index 0 end here as well.
        if (entry.index < 8)
            continue;

        // 0 tells checkPdoMappedObject() to leave out the storage check. An inactive entry, a
        // dynamic PDO or a missing communication object leads to 0.
        const quint16 table = active && staticTable && subIndex <= 64 ? mapping : 0;
        checkPdoMappedObject(mappingText, entry.index, entry.subIndex, entry.length, transmit, table);
    }

    // 255 entries of 255 bits make 65025, which still fits into 16 bits, so the cast loses
    // nothing.
    if (quint16(totalLength) > mMaxPdoBits)
        reportError(tr("<strong>Error: </strong>Object 0x%1: Size of PDO exceeds the limit. ").arg(mappingText));

    // Compares the stored count with the entries that exist, this time without sub-index 0. A
    // count of 3 with just the sub-indices 1 and 2 is an error; counts above 64 are exempt.
    const quint8 entryCount = quint8(toUnsigned(db->getSubIndexValue(line, mapping, 0)));
    const quint8 mappingSubCount = quint8(db->getSubIndices(line, mapping, 1).size());
    if (entryCount > mappingSubCount && entryCount <= 64)
        reportError(tr("<strong>Error: </strong>Object 0x%1:  Invalid number of mapping entries.").arg(mappingText));

    // A dynamic PDO (receive or transmit) without active entries is switched off.
    const bool firstFour = (mapping >= 0x1600 && mapping <= 0x1603) || (mapping >= 0x1A00 && mapping <= 0x1A03);
    // The correction is limited to the first four receive and the first four transmit PDOs. An
    // empty static PDO keeps its COB-ID.
    if (firstFour && entryCount == 0 && isDynamicMapping(line, mapping)) {
        const QString cobId = db->getSubIndexValue(line, communication, 1);
        const QString disabled = disableCobId(cobId);
        // Equal texts mean that the COB-ID is disabled already, so nothing is written and no
        // correction is reported on a further run.
        if (cobId != disabled && autoCorrectionAllowed()
            && db->setSubIndexValue(line, communication, 1, disabled))
            reportCorrection(tr("<i>Corrected: Object 0x%1</i>: The COB-ID of this PDO has been disabled (%2), "
                                "because it does not contain active mapping entries.")
                                 .arg(hex4(communication), disabled),
                             corrected);
    }
}

// Checks a mapped object against its mapping entry. The transmit flag chooses the rule for the
// access type, and a staticTable other than 0 asks for the storage check and names the mapping
// object in its message.
void ModelChecker::checkPdoMappedObject(const QString& mappingText, quint16 index, quint8 subIndex, quint8 length,
                                        bool transmit, quint16 staticTable)
{
    ObjectDataBase* db = mDatabase.data();
    const quint8 line = mLine;
    const QString mappedIndex = hex4(index);
    const QString mappedSub = hex2(subIndex);
    if (!db->existsSubIndex(line, index, subIndex)) {
        reportError(tr("<strong>Error: </strong>Object 0x%1: The mapped object 0x%2:%3 does not exist.")
                        .arg(mappingText, mappedIndex, mappedSub));
        // The checks below need the record of the object, so a missing object gives this one
        // error.
        return;
    }
    ObjectDataBase::SUBINDEX_DATA_T mapped;
    if (!db->getSubIndexData(line, index, subIndex, mapped))
        return;
    if (staticTable != 0 && !ObjDictStorage::isMappable(mapped.implementation, mapped.datatype, index, subIndex))
        reportError(QStringLiteral("<strong>Error: </strong>")
                    + ObjDictStorage::unmappableText(line, staticTable, index, subIndex));
    if (mapped.pdomapping.isEqualToType(PDOMapping::NotMappable))
        reportError(tr("<strong>Error: </strong>Object 0x%1: PDO mapping is not allowed for object 0x%2:%3.")
                        .arg(mappingText, mappedIndex, mappedSub));
    const quint8 typeBits = COHelper::getDataLengthBits(mapped.datatype);
    // A length below that of the data type is a warning, one above it an error. An UNSIGNED32
    // mapped with 16 bits is warned about, while an UNSIGNED8 mapped with 16 bits is refused.
    if (length < typeBits)
        reportMessage(tr("Warning: Object 0x%1: The size of the mapped object 0x%2:%3 is too small.")
                          .arg(mappingText, mappedIndex, mappedSub));
    else if (length > typeBits)
        reportError(tr("<strong>Error: </strong>Object 0x%1: The size of the mapped object 0x%2:%3 is too large.")
                        .arg(mappingText, mappedIndex, mappedSub));
    const QString& access = mapped.accesstype;
    // A TPDO sends the value of the object and an RPDO writes it. So wo and rww are refused for a
    // TPDO, and ro, const and rwr for an RPDO, while rw fits both.
    if (transmit) {
        if (access == QLatin1String("wo") || access == QLatin1String("rww"))
            reportError(tr("<strong>Error: </strong>Object 0x%1: The access right of the mapped object 0x%2:%3 "
                           "does not fit for a TPDO.")
                            .arg(mappingText, mappedIndex, mappedSub));
    } else if (access == QLatin1String("ro") || access == QLatin1String("const")
               || access == QLatin1String("rwr")) {
        reportError(tr("<strong>Error: </strong>Object 0x%1: The access right of the mapped object 0x%2:%3 does "
                       "not fit for an RPDO.")
                        .arg(mappingText, mappedIndex, mappedSub));
    }
}

void ModelChecker::checkPdoCommunications()
{
    ObjectDataBase* db = mDatabase.data();
    const quint8 line = mLine;
    // PDO communication parameter objects and their COB-IDs.
    static const QRegularExpression nodeIdPrefix(QStringLiteral("\\$nodeid\\+"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QList<quint16> communications = db->getIndices(line, 0x1400, 0x15FF) + db->getIndices(line, 0x1800, 0x19FF);
    // Maps a normalized COB-ID to the first PDO that uses it. Receive and transmit PDOs share the
    // table, so a clash between the two kinds is found too.
    QHash<QString, quint16> cobIdUsers;
    for (const quint16 communication : communications) {
        const QString communicationText = hex4(communication);
        const quint16 mapping = communication + 0x200;
        const bool mappingExists = db->existsIndex(line, mapping);
        if (!mappingExists)
            reportError(tr("<strong>Error: </strong>Object 0x%1: The corresponding PDO mapping object 0x%2 does not "
                           "exist.")
                            .arg(communicationText, hex4(mapping)));

        // Sub-index 1 holds the COB-ID and sub-index 2 the transmission type. Either gets a hint
        // unless its default value goes into the EDS file, by the same rule that checkIndex()
        // applies to sub-index 0.
        for (const quint8 subIndex : {quint8(1), quint8(2)}) {
            ObjectDataBase::SUBINDEX_DATA_T data;
            db->getSubIndexData(line, communication, subIndex, data);
            if (data.writedefaulttoeds == 2 || (data.writedefaulttoeds == 1 && data.defaultineds))
                continue;
            if (subIndex == 1)
                reportMessage(tr("<strong>Hint: </strong>Subindex 1 of 0x%2 should have its default value in the EDS "
                                 "file.")
                                  .arg(communicationText));
            else
                reportMessage(tr("<strong>Hint: </strong>Subindex 2 of 0x%2 should have its default value in the EDS "
                                 "file.")
                                  .arg(communicationText));
        }

        ObjectDataBase::SUBINDEX_DATA_T cobIdData;
        if (!db->getSubIndexData(line, communication, 1, cobIdData))
            continue;
        QString cobIdText = cobIdData.defaultvalue.trimmed();
        // Remembered before the prefix is removed, because the number alone no longer shows that
        // the node ID is added to it.
        const bool withNodeId = cobIdText.contains(nodeIdPrefix);
        if (withNodeId)
            cobIdText = cobIdText.remove(nodeIdPrefix).trimmed();
        bool ok = false;
        const quint32 cobId = cobIdText.toUInt(&ok, 0);
        // Bit 31 marks a PDO as not in use, so 0x80000180 is skipped. Text that is no plain number
        // after the removal of the prefix is skipped as well.
        if (!ok || (cobId & 0x80000000u))
            continue;

        // Just PDOs in use get this far, so an empty mapping table contradicts the COB-ID. A
        // missing mapping object has been reported above and is not reported again.
        if (mappingExists && quint8(toUnsigned(db->getSubIndexValue(line, mapping, 0))) == 0)
            reportError(tr("<strong>Error: </strong>Object 0x%1: PDO is enabled but its mapping table (0x%2) is empty "
                           "(sub 0 = 0).")
                            .arg(communicationText, hex4(mapping)));

        // The mask keeps the 29 bits of the CAN identifier, so $NODEID+0x180 and
        // $NODEID+0x40000180 both give 1:0x180. The leading digit keeps them apart from a plain
        // 0x180, which gives 0:0x180.
        const QString key = QStringLiteral("%1:0x%2").arg(withNodeId ? 1 : 0).arg(cobId & 0x1FFFFFFFu, 0, 16);
        const auto found = cobIdUsers.constFind(key);
        // The table keeps the first user: if three PDOs share a COB-ID, the second and the third
        // are both reported against the first.
        if (found != cobIdUsers.constEnd())
            reportError(tr("<strong>Error: </strong>Object 0x%1: COB-ID '%2' is already used by PDO object 0x%3.")
                            .arg(communicationText, cobIdData.defaultvalue, hex4(found.value())));
        else
            cobIdUsers.insert(key, communication);
    }
}

// TPDO timing: the event timer (ms) should exceed the inhibit time (100 us).
void ModelChecker::checkTpdoTiming()
{
    ObjectDataBase* db = mDatabase.data();
    const quint8 line = mLine;
    const QList<quint16> transmitCommunications = db->getIndices(line, 0x1800, 0x19FF);
    for (const quint16 communication : transmitCommunications) {
        // Both times must exist to be compared; a PDO without one of them is passed over.
        if (!db->existsSubIndex(line, communication, 5) || !db->existsSubIndex(line, communication, 3))
            continue;
        const quint64 inhibit = toUnsigned(db->getSubIndexValue(line, communication, 3));
        const quint64 eventTimer = toUnsigned(db->getSubIndexValue(line, communication, 5));
        // Dividing by 10 turns the inhibit time into milliseconds: 1000 means 100 ms, so an event
        // timer of 100 gives the warning and 101 does not. An event timer of 0 is switched off and
        // needs no comparison.
        if (eventTimer != 0 && inhibit / 10 >= eventTimer)
            reportMessage(tr("<strong>Warning: </strong>Subindex 3 and 5 of 0x%1: Event timer value should be greater "
                             "than inhibit time value.")
                              .arg(hex4(communication)));
    }
}

// Checks that SRDO communication objects have their mapping objects, then that the mapped objects
// exist, are application variables and may be mapped. Findings are reported; nothing is corrected.
void ModelChecker::checkSrdos()
{
    ObjectDataBase* db = mDatabase.data();
    const quint8 line = mLine;
    // SRDOs.
    const QList<quint16> srdoCommunications = db->getIndices(line, 0x1301, 0x1340);
    for (const quint16 communication : srdoCommunications) {
        // The mapping object lies 0x80 above the communication object: 0x1301 belongs to 0x1381.
        if (!db->existsIndex(line, communication + 0x80))
            reportError(tr("<strong>Error: </strong>Object 0x%1: The corresponding SRDO mapping object 0x%2 does not "
                           "exist.")
                            .arg(hex4(communication), hex4(communication + 0x80)));
    }
    const QList<quint16> srdoMappings = db->getIndices(line, 0x1381, 0x13BF);
    for (const quint16 mapping : srdoMappings) {
        const QString mappingText = hex4(mapping);
        // Starts at sub-index 1, so the count in sub-index 0 is not decoded as an entry. Entries
        // above that count are checked too.
        const QList<quint8> subIndices = db->getSubIndices(line, mapping, 1);
        for (const quint8 subIndex : subIndices) {
            const MappingEntry entry = mappingEntry(db->getSubIndexValue(line, mapping, subIndex));
            const QString mappedIndex = hex4(entry.index);
            const QString mappedSub = hex2(entry.subIndex);
            if (!db->existsSubIndex(line, entry.index, entry.subIndex)) {
                reportError(tr("<strong>Error: </strong>Object 0x%1: The object 0x%2:%3 mapped into an SRDO does not "
                               "exist.")
                                .arg(mappingText, mappedIndex, mappedSub));
                // Without a record the implementation and mapping checks below would judge an
                // object that does not exist.
                continue;
            }
            ObjectDataBase::SUBINDEX_DATA_T mapped;
            db->getSubIndexData(line, entry.index, entry.subIndex, mapped);
            // The implementation 2 is the application variable; managed and virtual objects are
            // refused here, unlike in the PDO check.
            if (mapped.implementation != 2)
                reportError(tr("<strong>Error: </strong>Object 0x%1: The object 0x%2:%3 mapped into an SRDO must be an "
                               "application variable.")
                                .arg(mappingText, mappedIndex, mappedSub));
            if (mapped.pdomapping.isEqualToType(PDOMapping::NotMappable))
                reportError(tr("<strong>Error: </strong>Object 0x%1: The PDO mapping must be enabled for object 0x%2:%3 "
                               "to use it in an SRDO.")
                                .arg(mappingText, mappedIndex, mappedSub));
        }
    }
}
