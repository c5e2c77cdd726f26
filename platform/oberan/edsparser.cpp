#include "edsparser.h"

#include "cohelper.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// C-style unsigned number: "0x" hexadecimal, leading 0 octal, else decimal.
bool parseUnsigned(const QString &text, quint64 max, quint64 &value)
{
    bool ok = false;
    value = text.trimmed().toULongLong(&ok, 0);
    return ok && value <= max;
}

QString hex4(quint16 index)
{
    return QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0'));
}

QString objectText(quint16 index, quint8 subIndex, bool isSub)
{
    return isSub ? QStringLiteral("Sub-object 0x%1sub%2").arg(hex4(index)).arg(subIndex, 0, 16)
                 : QStringLiteral("Object 0x%1").arg(hex4(index));
}

bool isVariableLike(int code)
{
    return code == CANopen::Variable || code == CANopen::Domain || code == CANopen::DefType;
}

bool isKnownObjectCode(quint64 code)
{
    switch (code) {
    case CANopen::Null:
    case CANopen::Domain:
    case CANopen::DefType:
    case CANopen::DefStruct:
    case CANopen::Variable:
    case CANopen::Array:
    case CANopen::Record:
        return true;
    default:
        return false;
    }
}

const QString highestSubIndexName = QStringLiteral("Highest subindex supported");

} // namespace

EdsParser::EdsParser(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<CANopen::CANopenIndex>("CANopen::CANopenIndex");
    qRegisterMetaType<CANopenSubindex>("CANopenSubindex");
}

bool EdsParser::LoadEds(const QString &fileName)
{
    mObjects.clear();
    mSubObjects.clear();
    mError.clear();
    mWarnings.clear();
    if (!mIni.load(fileName)) {
        mError = QStringLiteral("%1: %2").arg(fileName, mIni.errorString());
        return false;
    }
    if (!build()) {
        mError = QStringLiteral("%1: %2").arg(fileName, mError);
        return false;
    }
    announce();
    return true;
}

bool EdsParser::loadEdsData(const QByteArray &data)
{
    mObjects.clear();
    mSubObjects.clear();
    mError.clear();
    mWarnings.clear();
    if (!mIni.parse(data)) {
        mError = mIni.errorString();
        return false;
    }
    if (!build())
        return false;
    announce();
    return true;
}

QString EdsParser::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    return mIni.value(section, key, defaultValue);
}

bool EdsParser::fail(const QString &message)
{
    mError = message;
    mObjects.clear();
    mSubObjects.clear();
    return false;
}

void EdsParser::warn(const QString &message)
{
    mWarnings.append(message);
}

QList<quint16> EdsParser::listedObjects()
{
    QList<quint16> listed;
    QSet<quint16> seen;
    static const char *const lists[] = {"MandatoryObjects", "OptionalObjects", "ManufacturerObjects"};
    for (const char *list : lists) {
        const QString section = QString::fromLatin1(list);
        if (!mIni.hasSection(section))
            continue;
        quint64 count = 0;
        const QString countText = mIni.value(section, QStringLiteral("SupportedObjects"));
        if (!parseUnsigned(countText, 0xFFFF, count)) {
            mError = QStringLiteral("[%1]: SupportedObjects \"%2\" is not a number").arg(section, countText);
            return {};
        }
        quint64 found = 0;
        for (const QString &key : mIni.keys(section)) {
            if (key == QLatin1String("supportedobjects"))
                continue;
            quint64 position = 0;
            quint64 index = 0;
            const QString entry = mIni.value(section, key);
            if (!parseUnsigned(key, 0xFFFF, position) || !parseUnsigned(entry, 0xFFFF, index)) {
                mError = QStringLiteral("[%1]: entry %2=%3 is not an object index").arg(section, key, entry);
                return {};
            }
            ++found;
            if (position == 0 || position > count)
                warn(QStringLiteral("[%1]: entry %2 lies outside SupportedObjects=%3")
                         .arg(section, key)
                         .arg(count));
            if (!seen.contains(quint16(index))) {
                seen.insert(quint16(index));
                listed.append(quint16(index));
            }
        }
        if (found != count)
            warn(QStringLiteral("[%1]: SupportedObjects is %2 but %3 entries are given")
                     .arg(section)
                     .arg(count)
                     .arg(found));
    }
    return listed;
}

bool EdsParser::build()
{
    static const char *const required[] = {"FileInfo", "DeviceInfo", "MandatoryObjects"};
    for (const char *name : required) {
        if (!mIni.hasSection(QString::fromLatin1(name)))
            return fail(QStringLiteral("Missing section [%1]").arg(QString::fromLatin1(name)));
    }

    const QList<quint16> listed = listedObjects();
    if (!mError.isEmpty())
        return fail(mError);

    // One pass over the sections: objects, and sub-sections by object.
    static const QRegularExpression objectName(QStringLiteral("^[0-9a-f]{4}$"));
    static const QRegularExpression subName(QStringLiteral("^([0-9a-f]{4})sub([0-9a-f]+)$"));
    QSet<quint16> present;
    QHash<quint16, QMap<quint8, QString>> subSections;
    for (const QString &section : mIni.sectionNames()) {
        if (objectName.match(section).hasMatch()) {
            present.insert(quint16(section.toUShort(nullptr, 16)));
            continue;
        }
        const QRegularExpressionMatch match = subName.match(section);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const uint subIndex = match.captured(2).toUInt(&ok, 16);
        if (!ok || subIndex > 0xFF)
            return fail(QStringLiteral("Section [%1] (line %2): sub-index above 0xFF")
                            .arg(section)
                            .arg(mIni.sectionLine(section)));
        subSections[quint16(match.captured(1).toUShort(nullptr, 16))].insert(quint8(subIndex), section);
    }

    const QSet<quint16> listedSet(listed.cbegin(), listed.cend());
    QList<quint16> unlisted;
    for (quint16 index : present) {
        if (!listedSet.contains(index))
            unlisted.append(index);
    }
    std::sort(unlisted.begin(), unlisted.end());
    QList<quint16> all = listed;
    for (quint16 index : std::as_const(unlisted)) {
        warn(QStringLiteral("Object 0x%1 is not in any object list").arg(hex4(index)));
        all.append(index);
    }
    std::sort(all.begin(), all.end());

    for (quint16 index : std::as_const(all)) {
        if (!present.contains(index)) {
            warn(QStringLiteral("Object 0x%1 is listed but has no section").arg(hex4(index)));
            continue;
        }
        if (!readObject(index, hex4(index), subSections.value(index)))
            return fail(mError);
    }

    QList<quint16> orphans;
    for (auto it = subSections.constBegin(); it != subSections.constEnd(); ++it) {
        if (!present.contains(it.key()))
            orphans.append(it.key());
    }
    std::sort(orphans.begin(), orphans.end());
    for (quint16 index : std::as_const(orphans)) {
        for (const QString &section : subSections.value(index))
            warn(QStringLiteral("Section [%1] belongs to no object").arg(section));
    }
    return true;
}

bool EdsParser::readValueKeys(const QString &section, const QString &what, quint16 defaultDataType,
                              CANopenSubindex &sub)
{
    const int line = mIni.sectionLine(section);
    quint64 number = 0;

    if (mIni.hasKey(section, QStringLiteral("DataType"))) {
        const QString text = mIni.value(section, QStringLiteral("DataType"));
        if (!parseUnsigned(text, 0xFFFF, number)) {
            mError = QStringLiteral("%1 (line %2): DataType \"%3\" is not a number").arg(what).arg(line).arg(text);
            return false;
        }
        sub.dataType = quint16(number);
    } else if (defaultDataType != 0) {
        sub.dataType = defaultDataType;
    } else {
        mError = QStringLiteral("%1 (line %2): DataType missing").arg(what).arg(line);
        return false;
    }
    if (!COHelper::isKnownDataType(sub.dataType))
        warn(QStringLiteral("%1: data type 0x%2 is not a known type").arg(what).arg(sub.dataType, 4, 16, QLatin1Char('0')));

    if (mIni.hasKey(section, QStringLiteral("AccessType"))) {
        const QString access = mIni.value(section, QStringLiteral("AccessType")).trimmed().toLower();
        if (!COHelper::isValidAccessType(access)) {
            mError = QStringLiteral("%1 (line %2): AccessType \"%3\" is not valid").arg(what).arg(line).arg(access);
            return false;
        }
        sub.accessType = access;
    } else if (sub.objectCode == CANopen::Domain) {
        sub.accessType = QStringLiteral("rw");
    } else {
        mError = QStringLiteral("%1 (line %2): AccessType missing").arg(what).arg(line);
        return false;
    }

    sub.writeDefaultToEds = mIni.hasKey(section, QStringLiteral("DefaultValue"));
    if (sub.writeDefaultToEds)
        sub.defaultValue = mIni.value(section, QStringLiteral("DefaultValue"));
    sub.parameterValue = mIni.value(section, QStringLiteral("ParameterValue"));
    sub.denotation = mIni.value(section, QStringLiteral("Denotation"));
    sub.description = mIni.value(section, QStringLiteral("Description"));

    const QString low = mIni.value(section, QStringLiteral("LowLimit"));
    const QString high = mIni.value(section, QStringLiteral("HighLimit"));
    sub.limitsPresent = !low.isEmpty() || !high.isEmpty();
    if (sub.limitsPresent) {
        QString defaultLow;
        QString defaultHigh;
        COHelper::getDefaultLimits(sub.dataType, defaultLow, defaultHigh);
        sub.lowLimit = low.isEmpty() ? defaultLow : low;
        sub.highLimit = high.isEmpty() ? defaultHigh : high;
    }

    if (mIni.hasKey(section, QStringLiteral("PDOMapping"))) {
        const QString text = mIni.value(section, QStringLiteral("PDOMapping"));
        if (parseUnsigned(text, 1, number))
            sub.pdoMappable = number != 0;
        else
            warn(QStringLiteral("%1: PDOMapping \"%2\" is neither 0 nor 1; taken as 0").arg(what, text));
    }

    if (mIni.hasKey(section, QStringLiteral("ObjFlags"))) {
        const QString text = mIni.value(section, QStringLiteral("ObjFlags"));
        if (parseUnsigned(text, 0xFFFFFFFFu, number)) {
            sub.objFlags = quint32(number);
            // Bit 0 refuses write on download, bit 1 read on scan.
            sub.refuseWrite = (number & 0x1) != 0;
            sub.refuseRead = (number & 0x2) != 0;
        } else {
            warn(QStringLiteral("%1: ObjFlags \"%2\" is not a number; ignored").arg(what, text));
        }
    }
    return true;
}

bool EdsParser::readSubObject(quint16 index, quint8 subIndex, const QString &section, CANopenSubindex &sub)
{
    const QString what = objectText(index, subIndex, true);
    const int line = mIni.sectionLine(section);
    sub = CANopenSubindex();
    sub.index = index;
    sub.subIndex = subIndex;
    sub.name = mIni.value(section, QStringLiteral("ParameterName"));
    if (!mIni.hasKey(section, QStringLiteral("ParameterName"))) {
        mError = QStringLiteral("%1 (line %2): ParameterName missing").arg(what).arg(line);
        return false;
    }
    if (mIni.hasKey(section, QStringLiteral("ObjectType"))) {
        quint64 code = 0;
        const QString text = mIni.value(section, QStringLiteral("ObjectType"));
        if (!parseUnsigned(text, 0xFF, code) || !isKnownObjectCode(code)) {
            mError = QStringLiteral("%1 (line %2): ObjectType \"%3\" is not valid").arg(what).arg(line).arg(text);
            return false;
        }
        sub.objectCode = static_cast<CANopen::ObjectCode>(code);
    }
    return readValueKeys(section, what, 0, sub);
}

bool EdsParser::readObject(quint16 index, const QString &section, const QMap<quint8, QString> &subSections)
{
    const QString what = objectText(index, 0, false);
    const int line = mIni.sectionLine(section);
    quint64 number = 0;

    CANopen::CANopenIndex object;
    object.index = index;
    if (!mIni.hasKey(section, QStringLiteral("ParameterName"))) {
        mError = QStringLiteral("%1 (line %2): ParameterName missing").arg(what).arg(line);
        return false;
    }
    object.name = mIni.value(section, QStringLiteral("ParameterName"));
    object.denotation = mIni.value(section, QStringLiteral("Denotation"));
    object.description = mIni.value(section, QStringLiteral("Description"));

    if (mIni.hasKey(section, QStringLiteral("ObjectType"))) {
        const QString text = mIni.value(section, QStringLiteral("ObjectType"));
        if (!parseUnsigned(text, 0xFF, number) || !isKnownObjectCode(number)) {
            mError = QStringLiteral("%1 (line %2): ObjectType \"%3\" is not valid").arg(what).arg(line).arg(text);
            return false;
        }
        object.objectCode = static_cast<CANopen::ObjectCode>(number);
    }
    if (object.objectCode == CANopen::Null) {
        warn(QStringLiteral("%1 is a NULL object; skipped").arg(what));
        return true;
    }

    if (mIni.hasKey(section, QStringLiteral("SubNumber"))) {
        const QString text = mIni.value(section, QStringLiteral("SubNumber"));
        if (!parseUnsigned(text, 0xFF, number)) {
            mError = QStringLiteral("%1 (line %2): SubNumber \"%3\" is not valid").arg(what).arg(line).arg(text);
            return false;
        }
        object.subNumber = quint8(number);
    }
    if (mIni.hasKey(section, QStringLiteral("CompactSubObj"))) {
        const QString text = mIni.value(section, QStringLiteral("CompactSubObj"));
        if (!parseUnsigned(text, 0xFF, number)) {
            mError = QStringLiteral("%1 (line %2): CompactSubObj \"%3\" is not valid").arg(what).arg(line).arg(text);
            return false;
        }
        object.compactSubObj = quint8(number);
    }

    QList<CANopenSubindex> subs;
    if (isVariableLike(object.objectCode)) {
        CANopenSubindex sub;
        sub.index = index;
        sub.subIndex = 0;
        sub.name = object.name;
        sub.objectCode = object.objectCode;
        const quint16 defaultType = object.objectCode == CANopen::Domain ? quint16(CAN::TYPE_DOMAIN) : 0;
        if (!readValueKeys(section, what, defaultType, sub))
            return false;
        if (!subSections.isEmpty())
            warn(QStringLiteral("%1 is a single value; its %2 sub-sections are ignored")
                     .arg(what)
                     .arg(subSections.size()));
        if (object.compactSubObj != 0) {
            warn(QStringLiteral("%1 is a single value; CompactSubObj is ignored").arg(what));
            object.compactSubObj = 0;
        }
        object.dataType = sub.dataType;
        object.accessType = sub.accessType;
        object.defaultValue = sub.defaultValue;
        object.parameterValue = sub.parameterValue;
        object.lowLimit = sub.lowLimit;
        object.highLimit = sub.highLimit;
        object.limitsPresent = sub.limitsPresent;
        object.objFlags = sub.objFlags;
        object.pdoMappable = sub.pdoMappable;
        subs.append(sub);
    } else {
        bool hasDataType = false;
        if (mIni.hasKey(section, QStringLiteral("DataType"))) {
            const QString text = mIni.value(section, QStringLiteral("DataType"));
            if (!parseUnsigned(text, 0xFFFF, number)) {
                mError = QStringLiteral("%1 (line %2): DataType \"%3\" is not a number").arg(what).arg(line).arg(text);
                return false;
            }
            object.dataType = quint16(number);
            hasDataType = true;
        }

        if (object.compactSubObj > 0) {
            if (object.objectCode != CANopen::Array)
                warn(QStringLiteral("%1: CompactSubObj is meant for ARRAY objects").arg(what));
            CANopenSubindex values;
            values.index = index;
            if (!readValueKeys(section, what, 0, values))
                return false;
            object.dataType = values.dataType;
            hasDataType = true;
            object.accessType = values.accessType;
            object.defaultValue = values.defaultValue;
            object.parameterValue = values.parameterValue;
            object.lowLimit = values.lowLimit;
            object.highLimit = values.highLimit;
            object.limitsPresent = values.limitsPresent;
            object.objFlags = values.objFlags;
            object.pdoMappable = values.pdoMappable;
        }

        for (auto it = subSections.constBegin(); it != subSections.constEnd(); ++it) {
            CANopenSubindex sub;
            if (!readSubObject(index, it.key(), it.value(), sub))
                return false;
            subs.append(sub);
        }

        if (object.compactSubObj == 0) {
            if (subs.isEmpty())
                warn(QStringLiteral("%1 has no sub-objects").arg(what));
            else if (mIni.hasKey(section, QStringLiteral("SubNumber")) && object.subNumber != subs.size())
                warn(QStringLiteral("%1: SubNumber is %2 but %3 sub-sections are given")
                         .arg(what)
                         .arg(object.subNumber)
                         .arg(subs.size()));
        }

        if (!hasDataType) {
            // An ARRAY takes the type of its elements; other objects get the
            // project's default object type.
            object.dataType = CAN::TYPE_UNSIGNED8;
            if (object.objectCode == CANopen::Array) {
                for (const CANopenSubindex &sub : std::as_const(subs)) {
                    if (sub.subIndex == 1) {
                        object.dataType = sub.dataType;
                        break;
                    }
                }
            }
        }
    }

    mObjects.append(object);
    mSubObjects.insert(index, subs);
    return true;
}

void EdsParser::announce()
{
    // Copies, so that a receiver may load another file meanwhile.
    const QList<CANopen::CANopenIndex> objects = mObjects;
    const QMap<quint16, QList<CANopenSubindex>> subObjects = mSubObjects;
    QPointer<EdsParser> self(this);
    for (const CANopen::CANopenIndex &object : objects) {
        emit newIndex(object);
        if (!self)
            return;
        for (const CANopenSubindex &sub : subObjects.value(object.index)) {
            emit newSubIndex(sub);
            if (!self)
                return;
        }
    }
}

QMap<QString, QString> EdsParser::compactEntries(ushort index, const QString &suffix) const
{
    QMap<QString, QString> entries;
    const QString section = hex4(index) + suffix;
    for (const QString &key : mIni.keys(section)) {
        quint64 subIndex = 0;
        if (key == QLatin1String("nrofentries") || !parseUnsigned(key, 0xFF, subIndex) || subIndex == 0)
            continue;
        entries.insert(QString::number(subIndex), mIni.value(section, key));
    }
    return entries;
}

QMap<QString, QString> EdsParser::getCompactSubObjNames(ushort index) const
{
    return compactEntries(index, QStringLiteral("name"));
}

QMap<QString, QString> EdsParser::getCompactSubObjValues(ushort index) const
{
    return compactEntries(index, QStringLiteral("value"));
}

QMap<QString, QString> EdsParser::getCompactSubObjDenotations(ushort index) const
{
    return compactEntries(index, QStringLiteral("denotation"));
}

QList<CANopenSubindex> EdsParser::getCompactSubObjects(ushort index) const
{
    const auto object = std::find_if(mObjects.constBegin(), mObjects.constEnd(),
                                     [index](const CANopen::CANopenIndex &o) { return o.index == index; });
    if (object == mObjects.constEnd() || object->compactSubObj == 0)
        return {};

    QList<CANopenSubindex> subs;
    CANopenSubindex count;
    count.index = index;
    count.subIndex = 0;
    count.name = highestSubIndexName;
    count.dataType = CAN::TYPE_UNSIGNED8;
    count.accessType = QStringLiteral("ro");
    count.defaultValue = QString::number(object->compactSubObj);
    count.writeDefaultToEds = true;
    subs.append(count);

    const QMap<QString, QString> names = getCompactSubObjNames(index);
    const QMap<QString, QString> values = getCompactSubObjValues(index);
    const QMap<QString, QString> denotations = getCompactSubObjDenotations(index);
    for (int s = 1; s <= object->compactSubObj; ++s) {
        const QString key = QString::number(s);
        CANopenSubindex sub;
        sub.index = index;
        sub.subIndex = quint8(s);
        sub.name = names.value(key, object->name + QLatin1Char(' ') + key);
        sub.dataType = object->dataType;
        sub.accessType = object->accessType;
        sub.defaultValue = object->defaultValue;
        sub.writeDefaultToEds = object->defaultValue.isValid();
        sub.parameterValue = values.value(key);
        sub.denotation = denotations.value(key);
        sub.lowLimit = object->lowLimit;
        sub.highLimit = object->highLimit;
        sub.limitsPresent = object->limitsPresent;
        sub.objFlags = object->objFlags;
        sub.refuseWrite = (object->objFlags & 0x1) != 0;
        sub.refuseRead = (object->objFlags & 0x2) != 0;
        sub.pdoMappable = object->pdoMappable;
        subs.append(sub);
    }
    return subs;
}

quint8 EdsParser::compactPdo() const
{
    quint64 value = 0;
    return parseUnsigned(mIni.value(QStringLiteral("DeviceInfo"), QStringLiteral("CompactPDO")), 0xFF, value)
               ? quint8(value)
               : 0;
}

quint16 EdsParser::nrOfRxPdo() const
{
    quint64 value = 0;
    return parseUnsigned(mIni.value(QStringLiteral("DeviceInfo"), QStringLiteral("NrOfRXPDO")), 0xFFFF, value)
               ? quint16(value)
               : 0;
}

quint16 EdsParser::nrOfTxPdo() const
{
    quint64 value = 0;
    return parseUnsigned(mIni.value(QStringLiteral("DeviceInfo"), QStringLiteral("NrOfTXPDO")), 0xFFFF, value)
               ? quint16(value)
               : 0;
}

bool EdsParser::isDcf() const
{
    return mIni.hasSection(QStringLiteral("DeviceComissioning"))
           || mIni.hasSection(QStringLiteral("DeviceCommissioning"));
}
