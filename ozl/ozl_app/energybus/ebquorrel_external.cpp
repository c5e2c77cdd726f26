// EBQuorrel: the devices of the controller's network outside this device,
// from sub-index 0x80 on, and the receive PDOs for their transmit PDOs.

#include "energybus/ebdevicekinds.h"
#include "energybus/ebquorrel.h"
#include "energybus/ebtemplateaccess.h"

#include "cohelper.h"
#include "ctext.h"
#include "helper.h"

#include <QDebug>
#include <QTreeWidget>

using namespace EBTemplate;

namespace {

// The key does double duty: it forms setting names such as "ebc_max_bat_number" and looks up the
// local count. The order of the array below fixes the sub-index blocks, so moving an entry moves
// the devices behind it.
struct EbExternalKind
{
    const char* key;
    const char* name;
};

// The blocks of external devices, in sub-index order from 0x80.
const EbExternalKind kEbExternalKinds[] = {
    {"bat", QT_TRANSLATE_NOOP("EBQuorrel", "Battery Pack - external")},
    {"hmi", QT_TRANSLATE_NOOP("EBQuorrel", "Display - external")},
    {"lmd", QT_TRANSLATE_NOOP("EBQuorrel", "Load Monitoring Device - external")},
    {"mcu", QT_TRANSLATE_NOOP("EBQuorrel", "Motor  Controller Unit - external")},
    {"sec", QT_TRANSLATE_NOOP("EBQuorrel", "Security Device  - external")},
    {"vc", QT_TRANSLATE_NOOP("EBQuorrel", "Voltage Controller - external")},
    {"manup", QT_TRANSLATE_NOOP("EBQuorrel", "Manufacturer specific device (passive) - external")},
    {"manua", QT_TRANSLATE_NOOP("EBQuorrel", "Manufacturer specific device (active) - external")},
};

const QString kEbExternal = QStringLiteral(" - external");

// Access, receive mapping and cleared values of a sub-object the
// controller receives.
void ebMakeReceived(ObjectDataBase::SUBINDEX_DATA_T& sub, const QString& value = QString())
{
    // Access type and mapping go together: the value arrives by a receive PDO and so must be
    // writable through one. Callers that pass no value also clear the default.
    sub.accesstype = QStringLiteral("rww");
    sub.pdomapping.setValue(PDOMapping::RPDO);
    sub.defaultvalue = value;
    sub.defaultineds = false;
    sub.writedefaulttoeds = 0;
}

void ebClearValue(ObjectDataBase::SUBINDEX_DATA_T& sub)
{
    sub.defaultvalue.clear();
    sub.defaultineds = false;
    sub.writedefaulttoeds = 0;
}

// The per-device objects of a class: the target gets the object when it
// lacks it, without the pattern unless `keepPattern`.
QList<quint16> ebPerDeviceObjects(ObjectDataBase* target, ObjectDataBase* templ, const QString& deviceClass,
                                  bool keepPattern)
{
    QList<quint16> objects;
    for (quint16 index : classObjects(templ, deviceClass)) {
        // Whether an object exists once per device is decided by the template, as the target may
        // not have the object yet.
        if (!isPerDevice(templ, index))
            continue;
        // An object already in the target is left as it is, because it may hold the sub-indices of
        // local devices.
        if (!target->existsIndex(0, index)) {
            target->copyIndexFrom(templ, 0, index, 0, index, true);
            // Sub-index 1 of a fresh copy is the template's pattern and stands for no device in
            // the target. Callers read the pattern from the template again, so it is not missed.
            if (!keepPattern)
                target->deleteSubIndex(0, index, 1, false);
        }
        // Listed whether copied or already there, since the callers add external sub-indices in
        // both cases.
        objects << index;
    }
    return objects;
}

} // namespace

int EBQuorrel::networkMaximum(ObjectDataBase* target, const QString& key) const
{
    return int(CText::toSigned(target->getEnergyBusSetting(QStringLiteral("ebc_max_%1_number").arg(key))));
}

// External devices are those the network allows beyond the local ones: a maximum of 4 with 1 local
// battery gives 3. A maximum below the local count gives 0, never a negative number.
int EBQuorrel::additionalCount(ObjectDataBase* target, const QString& key) const
{
    return qMax(0, networkMaximum(target, key) - int(mLocalDevCount.value(key)));
}

int EBQuorrel::internalCount() const
{
    int total = 0;
    for (quint8 count : mLocalDevCount)
        total += count;
    return total;
}

// Adds up the external counts of the kinds listed before this one. With 2 batteries and 1 display,
// load monitoring devices start at 0x83. The result is also stored as "ext_start_pos_...", and
// some callers make the call for that setting alone.
quint8 EBQuorrel::getExternalStartpos(ObjectDataBase* target, const QString& kind)
{
    int start = EBTemplate::kFirstExternal;
    bool found = false;
    for (const EbExternalKind& external : kEbExternalKinds) {
        if (kind == QLatin1String(external.key)) {
            found = true;
            break;
        }
        start += additionalCount(target, QString::fromLatin1(external.key));
    }
    if (!found) {
        qDebug() << "getExternalStartpos: should not happen";
        start = 250;
    }
    // Capped before the cast, so that large counts cannot wrap round to the sub-indices of local
    // devices.
    start = qMin(start, 255);
    target->setEnergyBusSetting(QStringLiteral("ext_start_pos_%1").arg(kind), QString::number(start));
    return quint8(start);
}

// Walks the same blocks as getExternalStartpos in the opposite direction, from sub-index to kind.
// With 2 batteries and 1 display, 0x80 and 0x81 are batteries and 0x82 is the display. A sub-index
// behind the last block gets the "unknown" name.
QString EBQuorrel::getExternalDeviceName(ObjectDataBase* target, quint8 subIndex)
{
    int start = EBTemplate::kFirstExternal;
    for (const EbExternalKind& external : kEbExternalKinds) {
        const int count = additionalCount(target, QString::fromLatin1(external.key));
        if (count != 0 && start <= subIndex && subIndex < start + count)
            return tr(external.name);
        start += count;
    }
    return tr("unknown - external");
}

quint8 EBQuorrel::getVoltageConverterNumber() const
{
    for (int i = 0; i < ui->trDevices->topLevelItemCount(); ++i) {
        const QString entry = ui->trDevices->topLevelItem(i)->text(0);
        if (COHelper::convertEBType(EBDeviceKinds::entryKind(entry)) != QLatin1String("vc"))
            continue;
        int number = EBDeviceKinds::entryNumber(entry);
        // A security extension listed before the converter is not counted: with the extension at 2
        // and the converter at 4, the result is 3.
        if (mSecurityExtensionPosition > 0 && number > mSecurityExtensionPosition)
            --number;
        return quint8(qBound(0, number, 255));
    }
    // 255 means that there is no converter, and addEBCExternalDevices tests for it.
    return 255;
}

// Works out how many devices lie outside, adds their sub-indices, adjusts them and finally creates
// the receive PDOs. The general step comes before those for single kinds, because the later ones
// refine or replace what it adds.
void EBQuorrel::addEBCExternalDevices(ObjectDataBase* target, ObjectDataBase* templ)
{
    qDebug() << "addEBCExternalDevices in" << target << templ;
    const int internal = internalCount();
    int overall = internal;
    int additional = 0;
    bool ok = false;
    // Base 0 follows the prefix, so "0x10" is read as 16. Text that is not a number clears `ok`
    // and counts as no maximum.
    const int maxDev = target->getEnergyBusSetting(QStringLiteral("ebc_max_dev_number")).trimmed().toInt(&ok, 0);
    if (ok && maxDev != 0) {
        overall = maxDev;
        additional = overall - internal;
        // A maximum below the local count leaves no room for external devices, so the target is
        // not touched.
        if (overall < internal)
            return;
    } else if (internal == 0) {
        // With neither a maximum nor local devices, one external device is assumed. If there are
        // local devices but no maximum, `additional` stays 0 and the method ends below.
        overall = 1;
        additional = 1;
    }
    qDebug() << "internalDevCount" << internal << "overallDevCount" << overall << "additonalDevCount" << additional
             << "localBatCount" << mLocalDevCount.value("bat") << "overallBatCount" << networkMaximum(target, "bat")
             << "addBatCount" << additionalCount(target, "bat") << "localVCCount" << mLocalDevCount.value("vc")
             << "overallVCCount" << networkMaximum(target, "vc") << "addVCCount" << additionalCount(target, "vc");
    if (additional == 0)
        return;
    // The last sub-index in use: 3 external devices occupy 0x80 to 0x82. The cap keeps the range
    // within 0xFE.
    const int lastExternal = qMin(0x7F + additional, 0xFE);

    addExternalDeviceObjects(target, templ, internal, lastExternal);
    addExternalBatteriesAndConverters(target, templ);
    addExternalMotorControllers(target, templ);
    addExternalOtherDevices(target, templ);
    addExternalSecurity(target, templ, internal, lastExternal);

    // In a charger, the local converter's entry in 0x6001 becomes writable. The test leaves out
    // sub-index 1 and the value 255 for "no converter".
    const quint8 converter = getVoltageConverterNumber();
    if (target->getEnergyBusSetting(QStringLiteral("ebc_in_charger")).toInt(nullptr, 10) != 0 && converter > 1
        && converter < 255) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        if (target->getSubIndexData(0, 0x6001, converter, sub)) {
            sub.accesstype = QStringLiteral("rw");
            sub.defaultineds = false;
            target->addSubIndex(0, 0x6001, converter, sub);
        }
    }
    // Has to follow the steps that add sub-indices, because it changes only those it finds.
    adjustNetworkDeviceObjects(target, overall);

    for (const char* key : {"bat", "lmd", "mcu", "sec", "hmi", "manup", "manua", "vc"})
        addExternalRPDOs(target, templ, quint8(qMin(additionalCount(target, QString::fromLatin1(key)), 255)),
                         QString::fromLatin1(key));
    qDebug() << "addEBCExternalDevices out";
}

// Every device's per-device objects.
void EBQuorrel::addExternalDeviceObjects(ObjectDataBase* target, ObjectDataBase* templ, int internal, int lastExternal)
{
    // The empty class and "act" are handled alike: objects kept per device in the target get one
    // sub-index for each external device, whatever its kind.
    for (const QString& deviceClass : {QString(), QStringLiteral("act")}) {
        for (quint16 index : classObjects(templ, deviceClass)) {
            if (!isPerDevice(target, index))
                continue;
            for (int s = kFirstExternal; s <= lastExternal; ++s) {
                // Read afresh from the template on each pass, because the name and the variable
                // are changed below.
                ObjectDataBase::SUBINDEX_DATA_T sub = readSub(templ, index, 1);
                ebClearValue(sub);
                sub.name = getExternalDeviceName(target, quint8(s));
                // Variables are numbered on from the local devices: with 3 local ones, sub-index
                // 0x80 becomes number 4 and 0x81 number 5.
                sub.varname = Helper::substituteVariables(sub.varname, index, quint8(internal + 1 + s - kFirstExternal), 0);
                target->addSubIndex(0, index, quint8(s), sub);
            }
        }
    }
    // Runs after the loop above, which may have just created these entries with the template's
    // access type. The external entries of 0x6001 end up read-only.
    for (int s = kFirstExternal; s <= lastExternal; ++s) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        if (!target->getSubIndexData(0, 0x6001, quint8(s), sub))
            continue;
        sub.accesstype = QStringLiteral("ro");
        sub.defaultineds = false;
        target->addSubIndex(0, 0x6001, quint8(s), sub);
    }
}

// Batteries and voltage converters: a block from the kind's start.
void EBQuorrel::addExternalBatteriesAndConverters(ObjectDataBase* target, ObjectDataBase* templ)
{
    for (const QString& key : {QStringLiteral("bat"), QStringLiteral("vc")}) {
        const int count = additionalCount(target, key);
        if (count == 0)
            continue;
        const int local = mLocalDevCount.value(key);
        const int start = getExternalStartpos(target, key);
        for (quint16 index : ebPerDeviceObjects(target, templ, key, false)) {
            // The block starts at the position of the kind, so k = 1 lands on `start` itself.
            // Devices that would pass 0xFE get no sub-index.
            for (int k = 1; k <= count && start + k - 1 <= 0xFE; ++k) {
                ObjectDataBase::SUBINDEX_DATA_T sub = readSub(templ, index, 1);
                // For batteries these three objects are received by the controller, while the
                // others keep the template's access type and mapping.
                if (key == QLatin1String("bat") && (index == 0x6105 || index == 0x6160 || index == 0x6164))
                    ebMakeReceived(sub);
                // The name counts external devices alone, the variable counts on from the local
                // ones. With 1 local battery, the second external one is named with 2 and has
                // variable number 3.
                sub.name = Helper::substituteVariables(sub.name, index, quint8(k), 0) + kEbExternal;
                sub.varname = Helper::substituteVariables(sub.varname, index, quint8(k + local), 0);
                if (key == QLatin1String("vc"))
                    sub.defaultineds = false;
                target->addSubIndex(0, index, quint8(start + k - 1), sub);
            }
        }
        // Must follow the loop, which may have just added some of these objects. Outside a charger
        // they are taken out again once the network has external converters.
        if (key == QLatin1String("vc")
            && target->getEnergyBusSetting(QStringLiteral("ebc_in_charger")).toInt(nullptr, 10) == 0) {
            for (int index = 0x60F0; index <= 0x60FC; ++index)
                target->deleteIndex(0, quint16(index), false);
        }
    }
}

// Motor controllers: whole copies of their objects per unit.
void EBQuorrel::addExternalMotorControllers(ObjectDataBase* target, ObjectDataBase* templ)
{
    const int motors = additionalCount(target, QStringLiteral("mcu"));
    if (motors < 1)
        return;
    // A motor controller takes whole objects instead of sub-indices, so the local count is an
    // offset on the index. With 1 local unit, the first external copy of 0x62E8 is 0x62E9.
    const quint16 local = mLocalDevCount.value("mcu");
    getExternalStartpos(target, QStringLiteral("mcu"));
    for (quint16 index : classObjects(templ, QStringLiteral("mcu"))) {
        // Objects below the per-device range do not exist once per unit and must not be shifted.
        if (index < kFirstPerDevice)
            continue;
        const quint16 copy = quint16(index + local);
        if (!target->existsIndex(0, copy))
            target->copyIndexFrom(templ, 0, index, 0, copy, true);
        // Sub-index 0 is left alone. The number of sub-indices serves as the upper bound, and gaps
        // in the template are skipped.
        for (int k = 1; k < target->getSubIndices(0, copy, 0).size(); ++k) {
            ObjectDataBase::SUBINDEX_DATA_T sub;
            if (!templ->getSubIndexData(0, index, quint8(k), sub))
                continue;
            sub.name += kEbExternal;
            sub.defaultineds = false;
            target->addSubIndex(0, copy, quint8(k), sub);
            setVariableIndex(target, 0, copy, quint8(k), quint8(local));
        }
        // Done after the general loop, which would otherwise put the template's access type and
        // mapping back on these three sub-indices.
        if (index == 0x62E8) {
            for (quint8 s : {2, 4, 5}) {
                ObjectDataBase::SUBINDEX_DATA_T sub;
                if (!target->getSubIndexData(0, copy, s, sub))
                    continue;
                ebMakeReceived(sub);
                target->addSubIndex(0, copy, s, sub);
            }
        }
    }
    // The second and third external unit are copied from the finished first one and so inherit its
    // changes. With 1 local unit, unit 2 copies 0x62E9 to 0x62EA, and renameMotorCopy then gets
    // variable offset 2. Further units get no copies.
    for (int unit = 2; unit <= qMin(motors, 3); ++unit) {
        for (quint16 first : {0x62E8, 0x62F9, 0x62FD}) {
            const quint16 copy = quint16(first + local + unit - 1);
            target->copyIndex(0, quint16(first + local), 0, copy);
            renameMotorCopy(target, copy, unit, quint8(local + unit - 1));
        }
    }
}

// Displays, manufacturer specific and load monitoring devices.
void EBQuorrel::addExternalOtherDevices(ObjectDataBase* target, ObjectDataBase* templ)
{
    // These four kinds differ only in class and count, so one loop serves them. None of them needs
    // the special access rules used for batteries and motor controllers.
    for (const char* key : {"hmi", "manup", "manua", "lmd"}) {
        const QString kind = QString::fromLatin1(key);
        const int count = additionalCount(target, kind);
        if (count == 0)
            continue;
        const int local = mLocalDevCount.value(kind);
        getExternalStartpos(target, kind);
        for (quint16 index : ebPerDeviceObjects(target, templ, kind, false)) {
            for (int s = kFirstExternal; s <= qMin(0x7F + count, 0xFE); ++s) {
                ObjectDataBase::SUBINDEX_DATA_T sub = readSub(templ, index, 1);
                sub.name = Helper::substituteVariables(sub.name, index, quint8(local + s - kFirstExternal), 0) + kEbExternal;
                sub.defaultineds = false;
                sub.varname = Helper::substituteVariables(sub.varname, index, quint8(local + 1 + s - kFirstExternal), 0);
                target->addSubIndex(0, index, quint8(s), sub);
            }
        }
    }
}

// The security function of the network.
void EBQuorrel::addExternalSecurity(ObjectDataBase* target, ObjectDataBase* templ, int internal, int lastExternal)
{
    // Without a security device or extension of its own, the controller gets no external security
    // objects, whatever the network maximum says.
    if (mSecurityExtensionPosition <= 0 && mLocalDevCount.value("sec") == 0)
        return;
    getExternalStartpos(target, QStringLiteral("sec"));
    // Unlike for the other kinds, sub-index 1 is kept here when the object is newly copied.
    for (quint16 index : ebPerDeviceObjects(target, templ, QStringLiteral("sec"), true)) {
        // Covers the whole external range and not just the block of security devices, so each
        // external device gets an entry.
        for (int s = kFirstExternal; s <= lastExternal; ++s) {
            ObjectDataBase::SUBINDEX_DATA_T sub = readSub(templ, index, 1);
            ebClearValue(sub);
            sub.name = Helper::substituteVariables(sub.name, index, quint8(internal + s - kFirstExternal), 0) + kEbExternal;
            sub.varname = Helper::substituteVariables(sub.varname, index, quint8(internal + 1 + s - kFirstExternal), 0);
            target->addSubIndex(0, index, quint8(s), sub);
        }
    }
}

// The sub-objects of the network's devices.
void EBQuorrel::adjustNetworkDeviceObjects(ObjectDataBase* target, int overall)
{
    // The bound counts local devices too and so can reach past the last external one. With 5
    // devices overall, 2 of them local, it is 0x85 although the last one sits at 0x82. The surplus
    // does no harm, as missing sub-indices are skipped.
    const int lastAdjusted = qMin(kFirstExternal + overall, 0xFE);
    for (int s = kFirstExternal; s <= lastAdjusted; ++s) {
        for (quint16 index : {0x6002, 0x6008, 0x6020, 0x6022, 0x6023, 0x6024, 0x6025, 0x6026, 0x6027, 0x603E, 0x6040,
                              0x6042, 0x6047, 0x6046, 0x604A, 0x604B, 0x6311}) {
            ObjectDataBase::SUBINDEX_DATA_T sub;
            if (!target->getSubIndexData(0, index, quint8(s), sub))
                continue;
            switch (index) {
            case 0x6008:
                sub.accesstype = QStringLiteral("ro");
                sub.defaultineds = false;
                break;
            case 0x6024:
            case 0x6025:
                sub.accesstype = QStringLiteral("ro");
                break;
            case 0x6026:
            case 0x6027:
                ebClearValue(sub);
                break;
            case 0x6046:
            case 0x604A:
            case 0x604B:
                target->deleteSubIndex(0, index, quint8(s), false);
                // Goes on with the next index and so passes over the addSubIndex below, which
                // would bring the deleted sub-object back.
                continue;
            case 0x6311:
                ebMakeReceived(sub, QStringLiteral("0"));
                break;
            // The remaining objects of the list become values that the controller receives,
            // without a default.
            default:
                ebMakeReceived(sub);
                break;
            }
            target->addSubIndex(0, index, quint8(s), sub);
        }
    }
}

// Each transmit PDO of a kind in the template needs a matching receive PDO per external device. A
// transmit PDO without a mapping object sets mBuildError and ends the work for this kind. A number
// beyond the range only leaves a note and the rest goes on.
void EBQuorrel::addExternalRPDOs(ObjectDataBase* target, ObjectDataBase* templ, quint8 count, QString kind)
{
    if (count == 0)
        return;
    for (quint16 index : classObjects(templ, kind)) {
        if (index < 0x1800 || index > 0x19FF)
            continue;
        const quint16 tpdo = quint16(index - 0x1800);
        const QList<quint8> mapping = templ->getSubIndices(0, quint16(0x1A00 + tpdo), 0);
        // Also protects the subtraction below: for an empty list, size minus one would be cast to
        // 255 mapping entries.
        if (mapping.isEmpty()) {
            mBuildError = tr("Cannot apply configuration. The EnergyBus template has no mapping object 0x%1 for its "
                             "transmit PDO 0x%2.")
                              .arg(0x1A00 + tpdo, 4, 16, QLatin1Char('0'))
                              .arg(index, 4, 16, QLatin1Char('0'));
            return;
        }
        for (int k = 0; k < count; ++k) {
            // Devices take consecutive numbers from that of the transmit PDO. For 0x1820 and 3
            // devices these are 0x20 to 0x22, that is records 0x1420 to 0x1422.
            const int rpdo = tpdo + k;
            // One number more would put the communication record at 0x1600, where the mapping
            // records begin.
            if (rpdo > 0x1FF) {
                mBuildNotes << tr("The receive PDO for external device %1 of the transmit PDO 0x%2 would pass the "
                                  "last receive PDO number 0x1FF and is left out.")
                                   .arg(k + 1)
                                   .arg(index, 4, 16, QLatin1Char('0'));
                continue;
            }
            // Sub-index 0 holds the number of entries and is not an entry itself, hence the minus
            // one.
            createExternalRPDO(target, templ, quint16(rpdo), quint8(mapping.size() - 1), tpdo);
        }
    }
}

void EBQuorrel::createExternalRPDO(ObjectDataBase* target, ObjectDataBase* templ, quint16 rpdoNumber,
                                   quint8 mappingCount, quint16 tpdoNumber)
{
    const quint16 communication = quint16(0x1400 + rpdoNumber);
    const quint16 mapping = quint16(0x1600 + rpdoNumber);
    // Both records start as copies of the template's first receive PDO, whatever the number, and
    // are then named after the transmit PDO.
    target->copyIndexFrom(templ, 0, 0x1400, 0, communication, true);
    target->copyIndexFrom(templ, 0, 0x1600, 0, mapping, true);
    ObjectDataBase::INDEX_DATA_T transmit;
    if (templ->getIndexData(0, quint16(0x1800 + tpdoNumber), transmit)) {
        // The part after the last colon, or the whole name if it has none.
        const QString suffix = transmit.name.split(QLatin1Char(':')).last();
        for (quint16 index : {communication, mapping}) {
            ObjectDataBase::INDEX_DATA_T record;
            if (!target->getIndexData(0, index, record))
                continue;
            record.description = transmit.description;
            record.name += QLatin1Char(':');
            // From the second device on, the name carries its position: receive PDO 0x22 for
            // transmit PDO 0x20 gets " 3.". The first device shares the transmit PDO's number and
            // needs none.
            if (rpdoNumber != tpdoNumber)
                record.name += QStringLiteral(" %1.").arg(rpdoNumber - tpdoNumber + 1);
            record.name += suffix;
            target->addIndex(0, index, record);
        }
    }
    // Entry 1 comes with the copied record and is repeated until the record has as many entries as
    // the transmit PDO's mapping.
    for (int sub = 2; sub <= mappingCount; ++sub)
        target->copySubIndex(0, mapping, 1, quint8(sub));
    // Zero entries mean that no mapping is active yet, although the sub-indices exist. In CANopen,
    // the entries of a mapping are changed while this count is 0.
    target->setSubIndexValue(0, mapping, 0, QStringLiteral("0"));
}
