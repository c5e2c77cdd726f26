/*
 * Converts between the codes of CANopen objects and the texts used for them. One static table
 * describes the data types; names, short names, bit lengths, signedness, default limits and the
 * parsing of type names are all derived from it, so a new type needs just one new row. Lookups by
 * code go through a hash that points into that table. The other functions translate object codes,
 * categories, access types and similar values with small tables or switches of their own. Input
 * that is not recognized does not raise an error: each function returns a fixed fallback, which
 * differs from one to the next.
 */
#include "cohelper.h"

#include <QHash>
#include <QList>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// One row of the data type table. The texts are string literals, so the pointers stay valid for
// the whole run.
struct DataTypeInfo
{
    quint16 code;
    const char *name;
    const char *shortName;
    // Length of a value in bits; 0 marks a type without a fixed length, such as strings and
    // DOMAIN.
    quint8 bits;
    // Also set for the REAL types, so it does not mean "signed integer".
    bool isSigned;
};

// Every data type the library knows, in code order.
const QList<DataTypeInfo> &dataTypes()
{
    // A local static is built on first use. stringDataTypeIndexMap is filled from it during static
    // initialization, which works because no order between global objects is needed.
    static const QList<DataTypeInfo> table = {
        {CAN::TYPE_BOOLEAN, "BOOLEAN", "B", 1, false},
        {CAN::TYPE_INTEGER8, "INTEGER8", "I8", 8, true},
        {CAN::TYPE_INTEGER16, "INTEGER16", "I16", 16, true},
        {CAN::TYPE_INTEGER32, "INTEGER32", "I32", 32, true},
        {CAN::TYPE_UNSIGNED8, "UNSIGNED8", "U8", 8, false},
        {CAN::TYPE_UNSIGNED16, "UNSIGNED16", "U16", 16, false},
        {CAN::TYPE_UNSIGNED32, "UNSIGNED32", "U32", 32, false},
        {CAN::TYPE_REAL32, "REAL32", "R32", 32, true},
        {CAN::TYPE_VISIBLE_STRING, "VISIBLE_STRING", "VS", 0, false},
        {CAN::TYPE_OCTET_STRING, "OCTET_STRING", "OS", 0, false},
        {CAN::TYPE_UNICODE_STRING, "UNICODE_STRING", "US", 0, false},
        {CAN::TYPE_TIME_OF_DAY, "TIME_OF_DAY", "TOD", 48, false},
        {CAN::TYPE_TIME_DIFFERENCE, "TIME_DIFFERENCE", "TD", 48, false},
        {CAN::TYPE_DOMAIN, "DOMAIN", "D", 0, false},
        {CAN::TYPE_INTEGER24, "INTEGER24", "I24", 24, true},
        {CAN::TYPE_REAL64, "REAL64", "R64", 64, true},
        {CAN::TYPE_INTEGER40, "INTEGER40", "I40", 40, true},
        {CAN::TYPE_INTEGER48, "INTEGER48", "I48", 48, true},
        {CAN::TYPE_INTEGER56, "INTEGER56", "I56", 56, true},
        {CAN::TYPE_INTEGER64, "INTEGER64", "I64", 64, true},
        {CAN::TYPE_UNSIGNED24, "UNSIGNED24", "U24", 24, false},
        {CAN::TYPE_UNSIGNED40, "UNSIGNED40", "U40", 40, false},
        {CAN::TYPE_UNSIGNED48, "UNSIGNED48", "U48", 48, false},
        {CAN::TYPE_UNSIGNED56, "UNSIGNED56", "U56", 56, false},
        {CAN::TYPE_UNSIGNED64, "UNSIGNED64", "U64", 64, false},
        {CAN::TYPE_UNSIGNED2, "UNSIGNED2", "U2", 2, false},
        {CAN::TYPE_UNSIGNED3, "UNSIGNED3", "U3", 3, false},
        {CAN::TYPE_UNSIGNED4, "UNSIGNED4", "U4", 4, false},
        {CAN::TYPE_UNSIGNED5, "UNSIGNED5", "U5", 5, false},
        {CAN::TYPE_UNSIGNED6, "UNSIGNED6", "U6", 6, false},
        {CAN::TYPE_UNSIGNED7, "UNSIGNED7", "U7", 7, false},
        {CAN::TYPE_UNSIGNED9, "UNSIGNED9", "U9", 9, false},
        {CAN::TYPE_UNSIGNED10, "UNSIGNED10", "U10", 10, false},
        {CAN::TYPE_UNSIGNED11, "UNSIGNED11", "U11", 11, false},
        {CAN::TYPE_UNSIGNED12, "UNSIGNED12", "U12", 12, false},
        {CAN::TYPE_UNSIGNED13, "UNSIGNED13", "U13", 13, false},
        {CAN::TYPE_UNSIGNED14, "UNSIGNED14", "U14", 14, false},
        {CAN::TYPE_UNSIGNED15, "UNSIGNED15", "U15", 15, false},
        {CAN::TYPE_UNSIGNED19, "UNSIGNED19", "U19", 19, false},
        {CAN::TYPE_UNSIGNED18, "UNSIGNED18", "U18", 18, false},
        {CAN::TYPE_UNSIGNED21, "UNSIGNED21", "U21", 21, false},
        {CAN::TYPE_VIS_STRING_NULL, "VIS_STRING_NULL", "VSN", 0, false},
        {CAN::TYPE_VIS_STRING_ASTERIKS, "VIS_STRING_ASTERIKS", "VSA", 0, false},
        {CAN::TYPE_UTF8_STRING, "UTF8_STRING", "UTF8", 0, false},
        {CAN::TYPE_UNSIGNED29, "UNSIGNED29", "U29", 29, false},
    };
    return table;
}

// Returns the table row of a code, or null when the code is not in the table. The pointer stays
// valid because the table is never changed after it has been built.
const DataTypeInfo *findDataType(quint16 code)
{
    static const QHash<quint16, const DataTypeInfo *> byCode = [] {
        QHash<quint16, const DataTypeInfo *> map;
        // The loop variable has to be a reference: its address is kept in the map, and the address
        // of a copy would dangle after each round.
        for (const DataTypeInfo &info : dataTypes())
            map.insert(info.code, &info);
        return map;
    }();
    return byCode.value(code, nullptr);
}

QMap<ushort, QString> buildDisplayNames()
{
    QMap<ushort, QString> map;
    for (const DataTypeInfo &info : dataTypes())
        map.insert(info.code, QString::fromLatin1(info.name));
    return map;
}

const QString unknownTypeName = QStringLiteral("UNKNOWN");

// C-style number: "0x" hexadecimal, leading 0 octal, else decimal.
bool parseNumber(const QString &text, qint64 &value)
{
    // Base 0 lets Qt choose by prefix: "0x10" gives 16, "010" gives 8 and "10" gives 10. Text that
    // is no number or does not fit into qint64 gives false.
    bool ok = false;
    value = text.trimmed().toLongLong(&ok, 0);
    return ok;
}

} // namespace

// Built once from the type table, so the names shown from this map and those of
// index2DataTypeString() cannot differ.
const QMap<ushort, QString> COHelper::stringDataTypeIndexMap = buildDisplayNames();

COHelper::COHelper()
{
    // Makes the type known by its name to Qt's meta-object system, which queued signal connections
    // need to copy such an argument.
    qRegisterMetaType<PDOMapping>("PDOMapping");
}

QString COHelper::index2DataTypeString(quint16 dataType)
{
    // The names as UTF-16 once, in the order of the table: a name given out
    // refers to them, so that it is neither allocated nor counted (the many
    // threads of a generation ask for names row by row).
    static const std::vector<std::u16string> names = [] {
        std::vector<std::u16string> list;
        // Each char is widened to one UTF-16 unit, which is right only for Latin-1 text; the names
        // in the table are plain ASCII.
        for (const DataTypeInfo &info : dataTypes())
            list.emplace_back(info.name, info.name + std::strlen(info.name));
        return list;
    }();
    const DataTypeInfo *info = findDataType(dataType);
    if (!info)
        return unknownTypeName;
    // The distance from the start of the table is the row number, which is also the position in
    // names, as both have the same order. For the third row, INTEGER16, the distance is 2.
    const std::u16string &name = names[size_t(info - dataTypes().constData())];
    // fromRawData() does not copy, so the characters must outlive every string given out. A short
    // std::u16string may keep them inside the object itself; the vector must therefore not grow or
    // move its entries once a name has been returned, and it is complete before the first one is.
    return QString::fromRawData(reinterpret_cast<const QChar *>(name.data()), qsizetype(name.size()));
}

QString COHelper::index2DataTypeShortString(quint16 dataType)
{
    const DataTypeInfo *info = findDataType(dataType);
    // Unlike the long name, this one is a new string for each call.
    return info ? QString::fromLatin1(info->shortName) : unknownTypeName;
}

// Accepts the long name, the short name, two aliases or the number of a type, without regard to
// case or outer blanks: " u8 " becomes "U8" and gives TYPE_UNSIGNED8. Empty or unknown text gives
// TYPE_NONE.
CAN::CANopenDataType COHelper::mapDataTypeString(const QString &text)
{
    static const QHash<QString, quint16> byName = [] {
        QHash<QString, quint16> map;
        for (const DataTypeInfo &info : dataTypes()) {
            // The search text is put into upper case before the lookup, so each key in this map
            // has to be upper case too.
            map.insert(QString::fromLatin1(info.name), info.code);
            map.insert(QString::fromLatin1(info.shortName), info.code);
        }
        map.insert(QStringLiteral("BOOL"), CAN::TYPE_BOOLEAN);
        map.insert(QStringLiteral("VIS_STRING"), CAN::TYPE_VISIBLE_STRING);
        return map;
    }();

    const QString key = text.trimmed().toUpper();
    if (key.isEmpty())
        return CAN::TYPE_NONE;
    const auto it = byName.constFind(key);
    if (it != byName.constEnd())
        return static_cast<CAN::CANopenDataType>(it.value());
    qint64 number = 0;
    // The range is tested before the cast: 0x10005 would otherwise be cut to 0x0005 and could pass
    // for another type. A number in range still has to be in the table.
    if (parseNumber(key, number) && number > 0 && number <= 0xFFFF
        && findDataType(static_cast<quint16>(number)))
        return static_cast<CAN::CANopenDataType>(number);
    return CAN::TYPE_NONE;
}

bool COHelper::isKnownDataType(quint16 dataType)
{
    return findDataType(dataType) != nullptr;
}

quint8 COHelper::getDataLengthBits(CAN::CANopenDataType dataType)
{
    return getDataLengthBits(static_cast<quint16>(dataType));
}

// The result 0 means either an unknown code or a type without a fixed length; isKnownDataType()
// tells the two apart.
quint8 COHelper::getDataLengthBits(quint16 dataType)
{
    const DataTypeInfo *info = findDataType(dataType);
    return info ? info->bits : 0;
}

// True for the REAL types as well, false for an unknown code.
bool COHelper::isSignedDataType(quint16 dataType)
{
    const DataTypeInfo *info = findDataType(dataType);
    return info && info->isSigned;
}

bool COHelper::getDefaultLimits(CAN::CANopenDataType dataType, QString &low, QString &high)
{
    return getDefaultLimits(static_cast<quint16>(dataType), low, high);
}

// Gives the value range of a type as text. On false both texts are "0": the type is unknown, has
// no fixed length or holds a time structure.
bool COHelper::getDefaultLimits(quint16 dataType, QString &low, QString &high)
{
    low = QStringLiteral("0");
    high = QStringLiteral("0");
    const DataTypeInfo *info = findDataType(dataType);
    if (!info || info->bits == 0)
        return false;

    // The REAL types have to be handled before the general part: they have a bit length and count
    // as signed, so REAL32 would otherwise get the range of a 32-bit integer.
    switch (dataType) {
    case CAN::TYPE_REAL32:
        // 17 digits, so that the text reads back as exactly the largest float.
        low = QString::number(double(-std::numeric_limits<float>::max()), 'g', 17);
        high = QString::number(double(std::numeric_limits<float>::max()), 'g', 17);
        return true;
    case CAN::TYPE_REAL64:
        // As with the float, 17 significant digits are enough for a double to be read back
        // exactly.
        low = QString::number(-std::numeric_limits<double>::max(), 'g', 17);
        high = QString::number(std::numeric_limits<double>::max(), 'g', 17);
        return true;
    case CAN::TYPE_TIME_OF_DAY:
    case CAN::TYPE_TIME_DIFFERENCE:
        // Structured values without a numeric range.
        return false;
    default:
        break;
    }

    const int bits = info->bits;
    if (info->isSigned) {
        // With 8 bits this is (1 << 7) - 1 = 127. The 64-bit case is taken from numeric_limits,
        // because the shift by 63 would not leave a valid positive qint64 to subtract from.
        const qint64 max = bits >= 64 ? std::numeric_limits<qint64>::max()
                                      : (qint64(1) << (bits - 1)) - 1;
        // For INTEGER8 this is -127 - 1 = -128. Written in this order, the 64-bit minimum is
        // reached without the value 2^63, which qint64 cannot hold.
        low = QString::number(-max - 1);
        high = QString::number(max);
    } else {
        // With 8 bits this is 256 - 1 = 255, and for BOOLEAN with 1 bit it is 1. A shift by 64
        // would be undefined, so that length is handled apart. The low limit keeps the "0" set at
        // the start.
        const quint64 max = bits >= 64 ? std::numeric_limits<quint64>::max()
                                       : (quint64(1) << bits) - 1;
        high = QString::number(max);
    }
    return true;
}

// Gives the spelling that string2objectCode() reads back; a code without a name gives an empty
// string.
QString COHelper::objectCode2String(int objectCode)
{
    switch (objectCode) {
    case CANopen::Null:
        return QStringLiteral("NULL");
    case CANopen::Domain:
        return QStringLiteral("DOMAIN");
    case CANopen::DefType:
        return QStringLiteral("DEFTYPE");
    case CANopen::DefStruct:
        return QStringLiteral("DEFSTRUCT");
    case CANopen::Variable:
        return QStringLiteral("VAR");
    case CANopen::Array:
        return QStringLiteral("ARRAY");
    case CANopen::Record:
        return QStringLiteral("RECORD");
    default:
        break;
    }
    return QString();
}

// Accepts a name in any case or a number. Whatever is not recognized becomes Variable, so the
// caller cannot tell unreadable text from a real VAR.
CANopen::ObjectCode COHelper::string2objectCode(const QString &text)
{
    static const QHash<QString, CANopen::ObjectCode> names = {
        {QStringLiteral("NULL"), CANopen::Null},
        {QStringLiteral("DOMAIN"), CANopen::Domain},
        {QStringLiteral("DEFTYPE"), CANopen::DefType},
        {QStringLiteral("DEFSTRUCT"), CANopen::DefStruct},
        {QStringLiteral("VAR"), CANopen::Variable},
        {QStringLiteral("VARIABLE"), CANopen::Variable},
        {QStringLiteral("ARRAY"), CANopen::Array},
        {QStringLiteral("RECORD"), CANopen::Record},
    };
    const QString key = text.trimmed().toUpper();
    const auto it = names.constFind(key);
    if (it != names.constEnd())
        return it.value();
    qint64 number = 0;
    if (parseNumber(key, number)) {
        // Only numbers that are enumerators pass: "0x9" gives Record, while "1" matches no case
        // and ends as Variable.
        switch (number) {
        case CANopen::Null:
        case CANopen::Domain:
        case CANopen::DefType:
        case CANopen::DefStruct:
        case CANopen::Variable:
        case CANopen::Array:
        case CANopen::Record:
            return static_cast<CANopen::ObjectCode>(number);
        default:
            break;
        }
    }
    return CANopen::Variable;
}

// Takes the word, its first letter or its number for mandatory and conditional. Everything else,
// including empty text, counts as optional.
CANopen::ObjectCategory COHelper::convertCategory(const QString &text)
{
    const QString key = text.trimmed().toLower();
    if (key == QLatin1String("mandatory") || key == QLatin1String("m") || key == QLatin1String("0"))
        return CANopen::Mandatory;
    if (key == QLatin1String("conditional") || key == QLatin1String("c") || key == QLatin1String("2"))
        return CANopen::Conditional;
    return CANopen::Optional;
}

// Takes an int, so it can meet values outside the enum; they read "Optional", the same fallback as
// in convertCategory().
QString COHelper::category2String(int category)
{
    switch (category) {
    case CANopen::Mandatory:
        return QStringLiteral("Mandatory");
    case CANopen::Conditional:
        return QStringLiteral("Conditional");
    default:
        break;
    }
    return QStringLiteral("Optional");
}

// Brings the spellings of an access type down to the six short forms that isValidAccessType()
// accepts: "Read/Write" becomes "rw". Unknown or empty text becomes "ro", so a misspelled type
// does not grant writing.
QString COHelper::normalizeAccessType(const QString &text)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("const"), QStringLiteral("const")},
        {QStringLiteral("constant"), QStringLiteral("const")},
        {QStringLiteral("c"), QStringLiteral("const")},
        {QStringLiteral("ro"), QStringLiteral("ro")},
        {QStringLiteral("r"), QStringLiteral("ro")},
        {QStringLiteral("readonly"), QStringLiteral("ro")},
        {QStringLiteral("read only"), QStringLiteral("ro")},
        {QStringLiteral("wo"), QStringLiteral("wo")},
        {QStringLiteral("w"), QStringLiteral("wo")},
        {QStringLiteral("writeonly"), QStringLiteral("wo")},
        {QStringLiteral("write only"), QStringLiteral("wo")},
        {QStringLiteral("rw"), QStringLiteral("rw")},
        {QStringLiteral("readwrite"), QStringLiteral("rw")},
        {QStringLiteral("read/write"), QStringLiteral("rw")},
        {QStringLiteral("rwr"), QStringLiteral("rwr")},
        {QStringLiteral("rww"), QStringLiteral("rww")},
    };
    return names.value(text.trimmed().toLower(), QStringLiteral("ro"));
}

// Compares exactly, without trimming or changing case: "RO" is not valid here, although
// normalizeAccessType() turns it into "ro".
bool COHelper::isValidAccessType(const QString &text)
{
    static const QStringList valid = {QStringLiteral("const"), QStringLiteral("ro"),
                                      QStringLiteral("wo"), QStringLiteral("rw"),
                                      QStringLiteral("rwr"), QStringLiteral("rww")};
    return valid.contains(text);
}

QString COHelper::accessType2String(const QString &accessType)
{
    // Normalizing first lets the aliases through and leaves six possible values; "ro" is the one
    // that reaches the last return.
    const QString access = normalizeAccessType(accessType);
    if (access == QLatin1String("const"))
        return QStringLiteral("Constant");
    if (access == QLatin1String("wo"))
        return QStringLiteral("Write only");
    if (access == QLatin1String("rw"))
        return QStringLiteral("Read/Write");
    if (access == QLatin1String("rwr"))
        return QStringLiteral("Read/Write (TPDO)");
    if (access == QLatin1String("rww"))
        return QStringLiteral("Read/Write (RPDO)");
    return QStringLiteral("Read only");
}

QString COHelper::implementation2String(quint8 implementation)
{
    switch (implementation) {
    case 0:
        return QStringLiteral("Managed Variable");
    case 1:
        return QStringLiteral("Managed Const");
    case 2:
        return QStringLiteral("Application Variable");
    case 3:
        return QStringLiteral("Virtual Object");
    default:
        break;
    }
    // The number is kept in the text, so that 7 reads "Unknown (7)".
    return QStringLiteral("Unknown (%1)").arg(implementation);
}

QString COHelper::pdoMapping2String(const PDOMapping &mapping)
{
    switch (mapping.type()) {
    case PDOMapping::Optional:
        return QStringLiteral("optional");
    case PDOMapping::Default:
        return QStringLiteral("Default");
    case PDOMapping::RPDO:
        return QStringLiteral("RPDO only");
    case PDOMapping::TPDO:
        return QStringLiteral("TPDO only");
    // Listed although it only leads to the common return: without a default branch, a compiler can
    // warn when a mapping type is added and not handled here.
    case PDOMapping::NotMappable:
        break;
    }
    return QStringLiteral("no");
}

// Turns a name with underscores into a readable one: "cycle_time" becomes "Cycle time". Only the
// first letter is changed to upper case.
QString COHelper::convertDbNames(const QString &item)
{
    // The access to the first character below needs a text that is not empty.
    if (item.isEmpty())
        return item;
    QString text = item;
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    text[0] = text.at(0).toUpper();
    return text;
}

// Gives the short key of a device kind, without regard to case or outer blanks: "Display" gives
// "hmi". Two kinds share "vc", so the key cannot be turned back into one name. An unknown kind
// gives an empty string.
QString COHelper::convertEBType(const QString &kindName)
{
    static const QHash<QString, QString> keys = {
        {QStringLiteral("battery"), QStringLiteral("bat")},
        {QStringLiteral("display"), QStringLiteral("hmi")},
        {QStringLiteral("voltage converter"), QStringLiteral("vc")},
        {QStringLiteral("charger"), QStringLiteral("vc")},
        {QStringLiteral("motor controller unit"), QStringLiteral("mcu")},
        {QStringLiteral("energybus controller"), QStringLiteral("ebc")},
        {QStringLiteral("load monitoring device"), QStringLiteral("lmd")},
        {QStringLiteral("security device/extension"), QStringLiteral("sec")},
        {QStringLiteral("manufacturer specific device (passive)"), QStringLiteral("manup")},
        {QStringLiteral("manufacturer specific device (active)"), QStringLiteral("manua")},
    };
    return keys.value(kindName.trimmed().toLower());
}
