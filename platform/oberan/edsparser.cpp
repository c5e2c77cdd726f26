/*
 * Builds an object dictionary from the sections EdsIniFile has read and reports it by signals.
 * LoadEds() and loadEdsData() empty the results, fill mIni and run build(), which gathers the
 * object lists, sorts the sections by object and sub-index and has readObject() read each object
 * that has a section. Only after all of that succeeded does announce() emit the objects. A step
 * that fails sets mError and returns false, and fail() then empties mObjects and mSubObjects.
 * Tolerated deviations go to mWarnings, those that lose file content to mDropped as well. The
 * compact and device getters read mIni again on each call.
 */
#include "edsparser.h"

#include "cohelper.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {

// C-style unsigned number: "0x" hexadecimal, leading 0 octal, else decimal.
bool parseUnsigned(QStringView text, quint64 max, quint64 &value)
{
    // Base 0 lets the prefix choose: "0x10" gives 16, "010" gives 8 and "10" gives 10. Empty text
    // fails. On failure `value` has been overwritten all the same, so callers must not use it
    // then.
    bool ok = false;
    value = text.trimmed().toULongLong(&ok, 0);
    return ok && value <= max;
}

// Capitals give -1; the section names that come here are lowered already.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// A lowered section name of four hexadecimal digits.
bool objectSection(QStringView name, quint16 &index)
{
    // Exactly four digits are needed, so the value cannot exceed 0xFFFF. "1018" runs through 1, 16
    // and 257 to 4120, which is 0x1018. `index` is written only on success.
    if (name.size() != 4)
        return false;
    int value = 0;
    for (const QChar c : name) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return false;
        value = value * 16 + digit;
    }
    index = quint16(value);
    return true;
}

// A lowered section name "xxxxsubN" (N hexadecimal); `subIndex` is above
// 0xFF when N is.
bool subSection(const QString &name, quint16 &index, uint &subIndex)
{
    // The shortest name is four digits, "sub" and one digit, as in "1a00sub0".
    if (name.size() < 8 || !objectSection(QStringView(name).left(4), index) || QStringView(name).mid(4, 3) != QLatin1String("sub"))
        return false;
    subIndex = 0;
    for (const QChar c : QStringView(name).mid(7)) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return false;
        // Capped at 0x100, so a long run of digits cannot overflow and wrap back into the valid
        // range. "sub100" gives 1, 16, 256, and further digits leave it at 256.
        subIndex = qMin<uint>(subIndex * 16 + uint(digit), 0x100);
    }
    return true;
}

// A lowered section name that can only be meant as an object or a
// sub-object: hexadecimal digits, maybe followed by "sub" and more.
bool objectLikeSection(const QString &name)
{
    // "10180" and "1018subx" count as meant for objects, "fileinfo" does not. Neither does
    // "1018name", as its part without "sub" is the whole name and holds other letters.
    const qsizetype sub = name.indexOf(QLatin1String("sub"));
    const QStringView digits = QStringView(name).left(sub < 0 ? name.size() : sub);
    return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return hexDigit(c) >= 0; });
}

// Gives lower-case digits padded to four, so 0x1A00 becomes "1a00", the form in which section
// names are stored. compactEntries() builds names from it.
QString hex4(quint16 index)
{
    return QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0'));
}

QString objectText(quint16 index, quint8 subIndex, bool isSub)
{
    return isSub ? QStringLiteral("Sub-object 0x%1sub%2").arg(hex4(index)).arg(subIndex, 0, 16)
                 : QStringLiteral("Object 0x%1").arg(hex4(index));
}

// These objects carry their value in their own section; the other kinds have sub-objects.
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

// An object or sub-object as messages name it, made only for a message.
struct EdsParser::Place
{
    quint16 index;
    // Left out of the text when isSub is false.
    quint8 subIndex;
    bool isSub;
    QString text() const { return objectText(index, subIndex, isSub); }
};

EdsParser::EdsParser(QObject *parent)
    : QObject(parent)
{
    // Lets the signal arguments travel through queued connections, which look the types up in the
    // meta-type system.
    qRegisterMetaType<CANopen::CANopenIndex>("CANopen::CANopenIndex");
    qRegisterMetaType<CANopenSubindex>("CANopenSubindex");
}

bool EdsParser::LoadEds(const QString &fileName)
{
    // Emptied before reading, so a failed load does not leave the objects of an earlier one.
    mObjects.clear();
    mSubObjects.clear();
    mError.clear();
    mWarnings.clear();
    mDropped.clear();
    if (!mIni.load(fileName)) {
        // Both texts go into one arg() call: with two calls, a "%2" in the file name would be
        // replaced by the error text.
        mError = QStringLiteral("%1: %2").arg(fileName, mIni.errorString());
        return false;
    }
    if (!build()) {
        mError = QStringLiteral("%1: %2").arg(fileName, mError);
        return false;
    }
    announce();
    // No member may be used after announce(), as a receiver may have deleted this parser.
    return true;
}

bool EdsParser::loadEdsData(const QByteArray &data)
{
    mObjects.clear();
    mSubObjects.clear();
    mError.clear();
    mWarnings.clear();
    mDropped.clear();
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

// Callers also pass mError itself, which the assignment leaves as it is. The warnings and mIni are
// kept, so value() still answers from the text that failed.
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

void EdsParser::drop(const QString &message)
{
    mWarnings.append(message);
    mDropped.append(message);
}

// Returns each index once, at its first appearance over the three lists. An empty result can be
// valid, so failure shows only in mError, which must be empty before the call.
QList<quint16> EdsParser::listedObjects()
{
    QList<quint16> listed;
    QSet<quint16> seen;
    static const char *const lists[] = {"MandatoryObjects", "OptionalObjects", "ManufacturerObjects"};
    for (const char *list : lists) {
        const QString section = QString::fromLatin1(list);
        const EdsIniFile::Section *entries = mIni.section(section);
        if (!entries)
            continue;
        quint64 count = 0;
        const QString countText = entries->value(QLatin1String("supportedobjects"));
        // A list section without SupportedObjects gives empty text here and fails the load. A list
        // section that is missing altogether was skipped above.
        if (!parseUnsigned(countText, 0xFFFF, count)) {
            mError = QStringLiteral("[%1]: SupportedObjects \"%2\" is not a number").arg(section, countText);
            return {};
        }
        quint64 found = 0;
        for (qsizetype i = 0; i < entries->size(); ++i) {
            const QString &key = entries->keyAt(i);
            if (key == QLatin1String("supportedobjects"))
                continue;
            quint64 position = 0;
            quint64 index = 0;
            const QString &entry = entries->valueAt(i);
            // Besides the count, each key must be a position number and each value an index, so
            // one stray key fails the load.
            if (!parseUnsigned(key, 0xFFFF, position) || !parseUnsigned(entry, 0xFFFF, index)) {
                mError = QStringLiteral("[%1]: entry %2=%3 is not an object index").arg(section, key, entry);
                return {};
            }
            ++found;
            // The position is checked but not used to order anything. With SupportedObjects=3 and
            // the entries 1, 2 and 4, entry 4 gets this warning and is still listed; three were
            // found, so the count check below stays quiet.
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
    // The other two object lists may be missing.
    static const char *const required[] = {"FileInfo", "DeviceInfo", "MandatoryObjects"};
    for (const char *name : required) {
        if (!mIni.hasSection(QString::fromLatin1(name)))
            return fail(QStringLiteral("Missing section [%1]").arg(QString::fromLatin1(name)));
    }

    const QList<quint16> listed = listedObjects();
    // The loaders cleared mError, so text in it can only come from listedObjects().
    if (!mError.isEmpty())
        return fail(mError);

    // One pass over the sections: objects, and sub-sections by object.
    const QStringList names = mIni.sectionNames();
    // Section position by object index, -1 where there is no section. It has a place for each
    // 16-bit index, so it is read without bounds checks.
    std::vector<qsizetype> objectAt(0x10000, -1);
    QList<SubSection> subs;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &section = names.at(i);
        quint16 index = 0;
        if (objectSection(section, index)) {
            objectAt[index] = i;
            continue;
        }
        uint subIndex = 0;
        // Sections that are neither objects nor look like them, such as [FileInfo], are passed
        // over silently.
        if (!subSection(section, index, subIndex)) {
            if (objectLikeSection(section))
                drop(QStringLiteral("Section [%1] (line %2) names no object index 0000 to FFFF nor sub-index; "
                                    "ignored")
                         .arg(section)
                         .arg(mIni.sectionAt(i).line()));
            continue;
        }
        if (subIndex > 0xFF)
            return fail(QStringLiteral("Section [%1] (line %2): sub-index above 0xFF")
                            .arg(section)
                            .arg(mIni.sectionAt(i).line()));
        subs.append({index, quint8(subIndex), i});
    }
    // By object and sub-index; of two sections for one sub-object the later counts.
    std::stable_sort(subs.begin(), subs.end(), [](const SubSection &a, const SubSection &b) {
        return a.index != b.index ? a.index < b.index : a.subIndex < b.subIndex;
    });
    // "1018sub1" and "1018sub01" are different names for the same sub-object. The stable sort
    // leaves them side by side in file order, so replacing the last entry keeps the later one.
    QList<SubSection> unique;
    unique.reserve(subs.size());
    for (const SubSection &sub : std::as_const(subs)) {
        if (!unique.isEmpty() && unique.last().index == sub.index && unique.last().subIndex == sub.subIndex)
            unique.last() = sub;
        else
            unique.append(sub);
    }

    const QSet<quint16> listedSet(listed.cbegin(), listed.cend());
    QList<quint16> all = listed;
    for (int index = 0; index < 0x10000; ++index) {
        // An object with a section is read even when no list names it.
        if (objectAt[index] >= 0 && !listedSet.contains(quint16(index))) {
            warn(QStringLiteral("Object 0x%1 is not in any object list").arg(hex4(quint16(index))));
            all.append(quint16(index));
        }
    }
    // The walk below needs ascending indices, and this is also the order in which objects are
    // stored and announced.
    std::sort(all.begin(), all.end());

    // Both lists ascend, so `next` only moves forward and one pass hands each object its
    // sub-sections. The pointers lead into `unique`, which must not change during the walk.
    const SubSection *next = unique.constData();
    const SubSection *const end = unique.constData() + unique.size();
    for (quint16 index : std::as_const(all)) {
        if (objectAt[index] < 0) {
            warn(QStringLiteral("Object 0x%1 is listed but has no section").arg(hex4(index)));
            continue;
        }
        // Steps over sub-sections whose object has no section; they are reported after the loop.
        while (next != end && next->index < index)
            ++next;
        // The range from `next` up to but without `last` belongs to this object. It is empty when
        // the object has no sub-sections.
        const SubSection *last = next;
        while (last != end && last->index == index)
            ++last;
        if (!readObject(index, mIni.sectionAt(objectAt[index]), next, last))
            return fail(mError);
        next = last;
    }

    // Done apart from the walk, so that sub-sections above the last object are found too.
    // [2000sub1] without [2000] ends here.
    for (const SubSection &sub : std::as_const(unique)) {
        if (objectAt[sub.index] < 0)
            drop(QStringLiteral("Section [%1] belongs to no object; ignored").arg(names.at(sub.section)));
    }
    return true;
}

// Reads the keys that an object with a single value, a sub-object and the elements of a compact
// object have in common. sub.objectCode must be set before, because a DOMAIN may go without
// AccessType. A defaultDataType of 0 means that DataType is required.
bool EdsParser::readValueKeys(const EdsIniFile::Section &section, const Place &what, quint16 defaultDataType,
                              CANopenSubindex &sub)
{
    const int line = section.line();
    quint64 number = 0;

    if (const QString *text = section.find(QLatin1String("datatype"))) {
        if (!parseUnsigned(*text, 0xFFFF, number)) {
            mError = QStringLiteral("%1 (line %2): DataType \"%3\" is not a number").arg(what.text()).arg(line).arg(*text);
            return false;
        }
        sub.dataType = quint16(number);
    } else if (defaultDataType != 0) {
        sub.dataType = defaultDataType;
    } else {
        mError = QStringLiteral("%1 (line %2): DataType missing").arg(what.text()).arg(line);
        return false;
    }
    // An unknown code is kept and only warned about, while a missing or unreadable one fails the
    // load.
    if (!COHelper::isKnownDataType(sub.dataType))
        warn(QStringLiteral("%1: data type 0x%2 is not a known type")
                 .arg(what.text())
                 .arg(sub.dataType, 4, 16, QLatin1Char('0')));

    if (const QString *text = section.find(QLatin1String("accesstype"))) {
        const QString access = text->trimmed().toLower();
        if (!COHelper::isValidAccessType(access)) {
            mError = QStringLiteral("%1 (line %2): AccessType \"%3\" is not valid").arg(what.text()).arg(line).arg(access);
            return false;
        }
        sub.accessType = access;
    } else if (sub.objectCode == CANopen::Domain) {
        sub.accessType = QStringLiteral("rw");
    } else {
        mError = QStringLiteral("%1 (line %2): AccessType missing").arg(what.text()).arg(line);
        return false;
    }

    const QString *defaultValue = section.find(QLatin1String("defaultvalue"));
    // Records that the key is there, so "DefaultValue=" with nothing after it differs from no key
    // at all.
    sub.writeDefaultToEds = defaultValue != nullptr;
    // Not assigned when the key is missing: getCompactSubObjects() later asks isValid() to tell
    // whether a default was given.
    if (defaultValue)
        sub.defaultValue = *defaultValue;
    sub.parameterValue = section.value(QLatin1String("parametervalue"));
    sub.denotation = section.value(QLatin1String("denotation"));
    sub.description = section.value(QLatin1String("description"));

    const QString low = section.value(QLatin1String("lowlimit"));
    const QString high = section.value(QLatin1String("highlimit"));
    sub.limitsPresent = !low.isEmpty() || !high.isEmpty();
    // One given limit is enough; the other comes from the range of the data type. LowLimit=10 on
    // an UNSIGNED8 gives 10 to 255. This needs sub.dataType, so it has to follow the type above.
    if (sub.limitsPresent) {
        QString defaultLow;
        QString defaultHigh;
        COHelper::getDefaultLimits(sub.dataType, defaultLow, defaultHigh);
        sub.lowLimit = low.isEmpty() ? defaultLow : low;
        sub.highLimit = high.isEmpty() ? defaultHigh : high;
    }

    if (const QString *text = section.find(QLatin1String("pdomapping"))) {
        // The maximum of 1 makes "2" fail here, and the flag then keeps the value it had.
        if (parseUnsigned(*text, 1, number))
            sub.pdoMappable = number != 0;
        else
            drop(QStringLiteral("%1: PDOMapping \"%2\" is neither 0 nor 1; taken as 0").arg(what.text(), *text));
    }

    if (const QString *text = section.find(QLatin1String("objflags"))) {
        if (parseUnsigned(*text, 0xFFFFFFFFu, number)) {
            sub.objFlags = quint32(number);
            // Bit 0 refuses write on download, bit 1 read on scan.
            sub.refuseWrite = (number & 0x1) != 0;
            sub.refuseRead = (number & 0x2) != 0;
        } else {
            drop(QStringLiteral("%1: ObjFlags \"%2\" is not a number; ignored").arg(what.text(), *text));
        }
    }
    return true;
}

bool EdsParser::readSubObject(quint16 index, quint8 subIndex, const EdsIniFile::Section &section, CANopenSubindex &sub)
{
    const Place what{index, subIndex, true};
    const int line = section.line();
    // Starts from a fresh value, so nothing the caller had in `sub` shines through where a key is
    // missing.
    sub = CANopenSubindex();
    sub.index = index;
    sub.subIndex = subIndex;
    const QString *name = section.find(QLatin1String("parametername"));
    // Only presence is asked for: "ParameterName=" gives an empty name and passes.
    if (!name) {
        mError = QStringLiteral("%1 (line %2): ParameterName missing").arg(what.text()).arg(line);
        return false;
    }
    sub.name = *name;
    // Without the key, the object code that CANopenSubindex starts with stays.
    if (const QString *text = section.find(QLatin1String("objecttype"))) {
        quint64 code = 0;
        if (!parseUnsigned(*text, 0xFF, code) || !isKnownObjectCode(code)) {
            mError = QStringLiteral("%1 (line %2): ObjectType \"%3\" is not valid").arg(what.text()).arg(line).arg(*text);
            return false;
        }
        sub.objectCode = static_cast<CANopen::ObjectCode>(code);
    }
    // No default type is passed, so each sub-section must have its own DataType, a DOMAIN too.
    return readValueKeys(section, what, 0, sub);
}

// Reads one object with its sub-sections from firstSub up to but without endSub. The object is
// built in local variables and stored at the very end, so a failure on the way adds nothing to the
// results.
bool EdsParser::readObject(quint16 index, const EdsIniFile::Section &section, const SubSection *firstSub,
                           const SubSection *endSub)
{
    const Place what{index, 0, false};
    const int line = section.line();
    quint64 number = 0;

    CANopen::CANopenIndex object;
    object.index = index;
    const QString *name = section.find(QLatin1String("parametername"));
    if (!name) {
        mError = QStringLiteral("%1 (line %2): ParameterName missing").arg(what.text()).arg(line);
        return false;
    }
    object.name = *name;
    object.denotation = section.value(QLatin1String("denotation"));
    object.description = section.value(QLatin1String("description"));

    if (const QString *text = section.find(QLatin1String("objecttype"))) {
        if (!parseUnsigned(*text, 0xFF, number) || !isKnownObjectCode(number)) {
            mError = QStringLiteral("%1 (line %2): ObjectType \"%3\" is not valid").arg(what.text()).arg(line).arg(*text);
            return false;
        }
        object.objectCode = static_cast<CANopen::ObjectCode>(number);
    }
    // Still a success: the object is left out, and build() goes on behind its sub-sections.
    if (object.objectCode == CANopen::Null) {
        drop(QStringLiteral("%1 is a NULL object; skipped").arg(what.text()));
        return true;
    }

    // The pointer is kept, so the count check below can tell a missing SubNumber from a given 0.
    const QString *subNumber = section.find(QLatin1String("subnumber"));
    if (subNumber) {
        if (!parseUnsigned(*subNumber, 0xFF, number)) {
            mError = QStringLiteral("%1 (line %2): SubNumber \"%3\" is not valid").arg(what.text()).arg(line).arg(*subNumber);
            return false;
        }
        object.subNumber = quint8(number);
    }
    if (const QString *text = section.find(QLatin1String("compactsubobj"))) {
        if (!parseUnsigned(*text, 0xFF, number)) {
            mError = QStringLiteral("%1 (line %2): CompactSubObj \"%3\" is not valid").arg(what.text()).arg(line).arg(*text);
            return false;
        }
        object.compactSubObj = quint8(number);
    }

    QList<CANopenSubindex> subs;
    // A single value is stored as an object with one sub-object 0, so receivers find the value in
    // the same place for each kind of object.
    if (isVariableLike(object.objectCode)) {
        CANopenSubindex sub;
        sub.index = index;
        sub.subIndex = 0;
        sub.name = object.name;
        sub.objectCode = object.objectCode;
        // For a DOMAIN the type follows from the object code, so DataType may be missing. For the
        // others 0 makes it required.
        const quint16 defaultType = object.objectCode == CANopen::Domain ? quint16(CAN::TYPE_DOMAIN) : 0;
        if (!readValueKeys(section, what, defaultType, sub))
            return false;
        if (firstSub != endSub)
            drop(QStringLiteral("%1 is a single value; its %2 sub-sections are ignored")
                     .arg(what.text())
                     .arg(endSub - firstSub));
        if (object.compactSubObj != 0) {
            drop(QStringLiteral("%1 is a single value; CompactSubObj is ignored").arg(what.text()));
            // Set to 0 so that getCompactSubObjects() makes no elements for a single value.
            object.compactSubObj = 0;
        }
        // The object repeats the value keys of its only sub-object, so both show the same data.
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
        if (const QString *text = section.find(QLatin1String("datatype"))) {
            if (!parseUnsigned(*text, 0xFFFF, number)) {
                mError = QStringLiteral("%1 (line %2): DataType \"%3\" is not a number").arg(what.text()).arg(line).arg(*text);
                return false;
            }
            object.dataType = quint16(number);
            hasDataType = true;
        }

        // In the compact form the object's own section describes the elements, so DataType and
        // AccessType are required in it. They are kept on the object as the pattern from which
        // getCompactSubObjects() makes the elements.
        if (object.compactSubObj > 0) {
            if (object.objectCode != CANopen::Array)
                warn(QStringLiteral("%1: CompactSubObj is meant for ARRAY objects").arg(what.text()));
            // Serves only to receive the keys; it is not stored as a sub-object.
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

        subs.reserve(endSub - firstSub);
        for (const SubSection *it = firstSub; it != endSub; ++it) {
            // Appended first and filled in place, which saves a copy. If reading fails, the whole
            // local list is thrown away.
            subs.append(CANopenSubindex());
            if (!readSubObject(index, it->subIndex, mIni.sectionAt(it->section), subs.last()))
                return false;
        }

        // Compact elements need no sections of their own, so a count of sections says nothing for
        // them. Otherwise SubNumber=3 with two sub-sections gives a warning, and the sub-sections
        // that exist are used.
        if (object.compactSubObj == 0) {
            if (subs.isEmpty())
                warn(QStringLiteral("%1 has no sub-objects").arg(what.text()));
            else if (subNumber && object.subNumber != subs.size())
                warn(QStringLiteral("%1: SubNumber is %2 but %3 sub-sections are given")
                         .arg(what.text())
                         .arg(object.subNumber)
                         .arg(subs.size()));
        }

        if (!hasDataType) {
            // An ARRAY takes the type of its elements; other objects get the
            // project's default object type.
            object.dataType = CAN::TYPE_UNSIGNED8;
            // Sub-index 0 of an array holds the number of elements, so sub-index 1 is the first
            // with the element type. An array without it stays at UNSIGNED8.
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
    // Inserted even when empty, so both containers know the same objects. For a compact object
    // only explicitly written sub-sections are in here.
    mSubObjects.insert(index, subs);
    return true;
}

void EdsParser::announce()
{
    // Copies, so that a receiver may load another file meanwhile.
    const QList<CANopen::CANopenIndex> objects = mObjects;
    const QMap<quint16, QList<CANopenSubindex>> subObjects = mSubObjects;
    // A receiver may also delete this parser. The pointer then becomes null, and the loops leave
    // before the next emit would use the dead object.
    QPointer<EdsParser> self(this);
    for (const CANopen::CANopenIndex &object : objects) {
        emit newIndex(object);
        if (!self)
            return;
        // The sub-objects of an object follow right after it and before the next object, in
        // ascending sub-index order. Compact elements are not among them; they have to be fetched
        // with getCompactSubObjects().
        for (const CANopenSubindex &sub : subObjects.value(object.index)) {
            emit newSubIndex(sub);
            if (!self)
                return;
        }
    }
}

// Reads the optional section that lists texts for compact elements, such as [2000name] for index
// 0x2000. The result is empty when there is no such section.
QMap<QString, QString> EdsParser::compactEntries(ushort index, const QString &suffix) const
{
    QMap<QString, QString> entries;
    const EdsIniFile::Section *section = mIni.section(hex4(index) + suffix);
    if (!section)
        return entries;
    for (qsizetype i = 0; i < section->size(); ++i) {
        const QString &key = section->keyAt(i);
        quint64 subIndex = 0;
        // Skips the entry count, sub-index 0 and anything that is not a number up to 0xFF, without
        // a warning.
        if (key == QLatin1String("nrofentries") || !parseUnsigned(key, 0xFF, subIndex) || subIndex == 0)
            continue;
        // The key is written anew as a decimal, so "0x0a" and "10" both become "10", which is what
        // getCompactSubObjects() looks up. The map orders its keys as text: "10" comes before "2".
        entries.insert(QString::number(subIndex), section->valueAt(i));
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

// Makes the elements of a compact object on demand from the object's own keys and its name, value
// and denotation sections. CompactSubObj=3 gives four entries: the count at sub-index 0 and the
// elements 1 to 3. Unknown and non-compact objects give an empty list.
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
    // The counter is an int because compactSubObj may be 255: a quint8 would wrap to 0 and never
    // get past it.
    for (int s = 1; s <= object->compactSubObj; ++s) {
        const QString key = QString::number(s);
        CANopenSubindex sub;
        sub.index = index;
        sub.subIndex = quint8(s);
        // An element without an entry is named after the object and its number, "Limits 2" for the
        // second element of "Limits".
        sub.name = names.value(key, object->name + QLatin1Char(' ') + key);
        sub.dataType = object->dataType;
        sub.accessType = object->accessType;
        sub.defaultValue = object->defaultValue;
        sub.writeDefaultToEds = object->defaultValue.isValid();
        // The value comes only from the value section and is empty without an entry; the
        // ParameterValue of the object itself is not passed on.
        sub.parameterValue = values.value(key);
        sub.denotation = denotations.value(key);
        sub.lowLimit = object->lowLimit;
        sub.highLimit = object->highLimit;
        sub.limitsPresent = object->limitsPresent;
        sub.objFlags = object->objFlags;
        // Worked out again from the flags, since readObject() copies just objFlags to the object.
        // The bits must stay the same as in readValueKeys().
        sub.refuseWrite = (object->objFlags & 0x1) != 0;
        sub.refuseRead = (object->objFlags & 0x2) != 0;
        sub.pdoMappable = object->pdoMappable;
        subs.append(sub);
    }
    return subs;
}

// 0 stands for a missing key, a malformed number and a real 0 alike. A value above 0xFF also gives
// 0 and is not cut down to its low byte.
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
    // Same rule as in compactPdo(), with 0xFFFF as the largest value taken.
    return parseUnsigned(mIni.value(QStringLiteral("DeviceInfo"), QStringLiteral("NrOfRXPDO")), 0xFFFF, value)
               ? quint16(value)
               : 0;
}

quint16 EdsParser::nrOfTxPdo() const
{
    quint64 value = 0;
    // A missing or unreadable count is reported as 0 here too, without a warning.
    return parseUnsigned(mIni.value(QStringLiteral("DeviceInfo"), QStringLiteral("NrOfTXPDO")), 0xFFFF, value)
               ? quint16(value)
               : 0;
}

bool EdsParser::isDcf() const
{
    // The presence of the section alone decides, in either spelling; its keys are not looked at.
    return mIni.hasSection(QStringLiteral("DeviceComissioning"))
           || mIni.hasSection(QStringLiteral("DeviceCommissioning"));
}
