// EBQuorrel: the objects of the virtual devices in the apply's working
// database, built from the template.

#include "energybus/ebquorrel.h"
#include "energybus/ebtemplateaccess.h"

#include "cohelper.h"
#include "ctext.h"

#include <QDebug>

using namespace EBTemplate;

namespace {

// Kinds listed here also receive the objects of class "act" in addVDNObjects; hmi, sec and manup
// are absent and skip that step.
bool ebIsActiveKind(const QString& key)
{
    static const QStringList active = {"bat", "mcu", "vc", "manua", "ebc", "lmd"};
    return active.contains(key);
}

// Objects of a kind's class from here to 0x60FF keep their pattern.
bool ebKeepsPattern(quint16 index)
{
    // Both ends count: 0x60F0 and 0x60FF match, 0x60EF does not. For a kind's own objects a match
    // keeps the copied sub-index 1 and adds none for the device.
    return index >= 0x60F0 && index <= 0x60FF;
}

// Adds the code to the base and writes eight hex digits: bat gives 0x01000100 + 6 = 0x01000106,
// manua 0x100 + 129 = 0x00000181. An unknown key yields 0x00000100.
QString ebVirtualDeviceType(const QString& key)
{
    struct Type
    {
        const char* key;
        quint32 base;
        quint32 code;
    };
    static const Type types[] = {{"ebc", 0x01000100, 4},  {"vc", 0x01000100, 5},   {"bat", 0x01000100, 6},
                                 {"mcu", 0x01000100, 7},  {"lmd", 0x01000100, 8},  {"hmi", 0x00000100, 9},
                                 {"sec", 0x00000100, 10}, {"manup", 0x00000100, 128}, {"manua", 0x00000100, 129}};
    for (const Type& type : types) {
        if (key == QLatin1String(type.key))
            return hex(type.base + type.code, 8);
    }
    return hex(0x00000100, 8);
}

} // namespace

void EBQuorrel::setVariableIndex(ObjectDataBase* db, quint8 line, quint16 index, quint8 subIndex, quint8 number)
{
    // The qualifier is needed: without it the name would find this member, which would then call
    // itself endlessly.
    EBTemplate::setVariableIndex(db, line, index, subIndex, number);
}

void EBQuorrel::addCommonObjects(ObjectDataBase* target, ObjectDataBase* templ)
{
    for (quint16 index : classObjects(templ, QString())) {
        if (index < 0x2000)
            target->copyIndexFrom(templ, 0, index, 0, index, true);
    }
}

// Position numbers the devices across kinds and selects the sub-index; instance counts the devices
// of one kind and numbers its own objects and PDOs. With bat at 1, bat at 2 and mcu at 3, the mcu
// has position 3 but instance 1. Position 1 has to be added first, because later positions extend
// the common objects it copies.
void EBQuorrel::addVDNObjects(ObjectDataBase* target, ObjectDataBase* templ, const QString& kindName, quint8 position)
{
    const QString key = COHelper::convertEBType(kindName);
    const QString offsetItem = QStringLiteral("int_offset_") + key;
    const QString previous = target->getEnergyBusSetting(offsetItem);
    if (!previous.isEmpty())
        qDebug() << offsetItem << "was " << previous;
    target->setEnergyBusSetting(offsetItem, QString::number(position));
    qDebug() << "set " << offsetItem << position;

    quint8& count = mLocalDevCount[key];
    count = quint8(count + 1);
    const quint8 instance = count;

    for (quint16 index : classObjects(templ, QString())) {
        if (index < kFirstPerDevice)
            continue;
        if (position == 1) {
            target->copyIndexFrom(templ, 0, index, 0, index, true);
        } else if (isPerDevice(target, index)) {
            // The model is the target's own sub-index 1, so an object that position 1 did not
            // bring in fails isPerDevice and is passed over.
            ObjectDataBase::SUBINDEX_DATA_T sub = readSub(target, index, 1);
            substitute(sub, index, position);
            target->addSubIndex(0, index, position, sub);
        }
    }

    const QList<quint16> own = classObjects(templ, key);
    const bool motor = key == QLatin1String("mcu");
    for (quint16 index : own) {
        // The existence check protects earlier devices of the kind: with bat at 1 and 2, a second
        // pass through the deletion below would remove the first one's sub-index 1.
        if (index < 0x1000 || target->existsIndex(0, index))
            continue;
        target->copyIndexFrom(templ, 0, index, 0, index, true);
        if (index >= kFirstPerDevice && !motor && !ebKeepsPattern(index))
            target->deleteSubIndex(0, index, 1, false);
    }
    for (quint16 index : own) {
        ObjectDataBase::INDEX_DATA_T record;
        if (index < kFirstPerDevice || motor || ebKeepsPattern(index) || !templ->getIndexData(0, index, record)
            || record.objecttype == CANopen::Variable)
            continue;
        // Read from the template, since the target's sub-index 1 may just have been deleted. The
        // names take the instance while the slot is the position: a second bat at position 3 is
        // named with 2 and stored at sub-index 3.
        ObjectDataBase::SUBINDEX_DATA_T sub = readSub(templ, index, 1);
        substitute(sub, index, instance);
        target->addSubIndex(0, index, position, sub);
    }

    if (ebIsActiveKind(key)) {
        const QList<quint16> active = classObjects(templ, QStringLiteral("act"));
        for (quint16 index : active) {
            if (index < 0x1000)
                continue;
            if (!target->existsIndex(0, index)) {
                target->copyIndexFrom(templ, 0, index, 0, index, true);
                if (index >= kFirstPerDevice && !motor)
                    target->deleteSubIndex(0, index, 1, false);
            }
            // Stored unsubstituted at first; the next loop reads it back and fills in the
            // position, not the instance.
            if (isPerDevice(target, index))
                target->addSubIndex(0, index, position, readSub(templ, index, 1));
        }
        for (quint16 index : active) {
            ObjectDataBase::SUBINDEX_DATA_T sub;
            if (!target->getSubIndexData(0, index, position, sub))
                continue;
            substitute(sub, index, position);
            target->addSubIndex(0, index, position, sub);
        }
        QList<quint16> dropped;
        if (key == QLatin1String("bat") || key == QLatin1String("lmd"))
            dropped = {0x6046, 0x604A, 0x604B};
        else if (motor)
            dropped = {0x6046};
        else if (key == QLatin1String("vc"))
            dropped = {0x604A};
        // Has to follow the loops above, which may just have copied these objects in from the
        // template.
        for (quint16 index : dropped)
            target->deleteIndex(0, index, false);
    }

    if (motor && instance >= 2) {
        for (quint16 index : own) {
            // 0xFFFF is left out because index + 1 would wrap to 0.
            if (index < kFirstPerDevice || index == 0xFFFF)
                continue;
            // A further motor gets whole objects of its own instead of a sub-index: 0x62E8 is
            // copied to 0x62E9, with " 1 " in names turned into " 2 " and variable index [0] into
            // [1].
            target->copyIndexFrom(templ, 0, index, 0, quint16(index + 1), true);
            renameMotorCopy(target, quint16(index + 1), 2, 1);
        }
    }

    if (position != 1)
        instantiatePDOs(target, templ, position, instance, key);
    target->setSubIndexValue(0, 0x6000, position, ebVirtualDeviceType(key));
}

// Works on PDO objects already in the target, so the kind's own objects must have been copied
// before. For instance 1 the copy index equals the source, and only the mapping entries move to
// the new position.
void EBQuorrel::instantiatePDOs(ObjectDataBase* target, ObjectDataBase* templ, quint8 position, quint8 instance,
                                const QString& kindKey)
{
    for (quint16 index : classObjects(templ, kindKey)) {
        if (index < 0x1400 || index > 0x1BFF)
            continue;
        const quint16 copy = quint16(index + instance - 1);
        target->copyIndex(0, index, 0, copy);
        if (index >= 0x1800 && index <= 0x19FF) {
            // Instance 2 turns 0x1800 into 0x1801 and a COB-ID of 0x181 into 0x0182. Objects from
            // 0x1400 to 0x17FF are copied with their values unchanged.
            const qint64 cobId = CText::toSigned(target->getSubIndexValue(0, copy, 1)) + instance - 1;
            target->setSubIndexValue(0, copy, 1, hex(quint64(cobId), 4));
        } else if (index >= 0x1A00) {
            for (quint8 sub : target->getSubIndices(0, copy, 1)) {
                const quint64 value = quint64(CText::toSigned(target->getSubIndexValue(0, copy, sub)));
                // An entry packs index, sub-index and bit length. At position 3, 0x60200108
                // becomes 0x60200308. For 0x62E8 the index moves instead: instance 2 turns
                // 0x62E80110 into 0x62E90110, matching the motor copies made in addVDNObjects.
                quint64 object = (value >> 16) & 0xFFFF;
                const bool motor = object == 0x62E8;
                const quint64 subIndex = motor ? (value >> 8) & 0xFF : position;
                if (motor)
                    object += instance - 1;
                const quint64 mapped = (((object << 8) | subIndex) << 8) | (value & 0xFF);
                target->setSubIndexValue(0, copy, sub, hex(mapped, 4));
            }
        }
    }
}

void EBQuorrel::addSecExtension(ObjectDataBase* target, ObjectDataBase* templ, quint8 count)
{
    for (quint16 index : classObjects(templ, QStringLiteral("sec"))) {
        if (index < kFirstPerDevice)
            continue;
        target->copyIndexFrom(templ, 0, index, 0, index, true);
        if (!isPerDevice(templ, index))
            continue;
        const ObjectDataBase::SUBINDEX_DATA_T pattern = readSub(templ, index, 1);
        // The upper bound is exclusive: a count of 4 adds sub-indices 2 and 3, and a count up to 2
        // adds none. The pattern's names are not substituted.
        for (int sub = 2; sub < count; ++sub)
            target->addSubIndex(0, index, quint8(sub), pattern);
    }
}
