/*
 * Converts a PDO mapping capability between its enum, plain numbers and the texts used for CSV and
 * XDD. Constructors taking a number or an enum value go through fromNumber, and unknown input ends
 * as NotMappable. The CSV text keeps the five values apart, while the XDD text merges Optional
 * with Default.
 */
#include "pdomapping.h"

#include <QHash>

// A cast can put an unlisted number into the enum, so this overload checks the range too.
PDOMapping::PDOMapping(PDOMappingType type)
    : mType(fromNumber(type))
{
}

PDOMapping::PDOMapping(bool mappable)
    : mType(mappable ? Optional : NotMappable)
{
}

PDOMapping::PDOMapping(int type)
    : mType(fromNumber(type))
{
}

PDOMapping::PDOMapping(uint type)
    : mType(fromNumber(type))
{
}

// qint64 holds every int and uint, so the uint 4294967295 stays above TPDO and is rejected instead
// of wrapping to -1.
PDOMapping::PDOMappingType PDOMapping::fromNumber(qint64 value)
{
    if (value < NotMappable || value > TPDO)
        return NotMappable;
    return static_cast<PDOMappingType>(value);
}

QString PDOMapping::getCSVStringValue() const
{
    switch (mType) {
    case Optional:
        return QStringLiteral("yes");
    case Default:
        return QStringLiteral("default");
    case RPDO:
        return QStringLiteral("rpdo");
    case TPDO:
        return QStringLiteral("tpdo");
    case NotMappable:
        break;
    }
    return QStringLiteral("no");
}

QString PDOMapping::getXDDStringValue() const
{
    switch (mType) {
    case Optional:
    case Default:
        return QStringLiteral("tr");
    case RPDO:
        return QStringLiteral("r");
    case TPDO:
        return QStringLiteral("t");
    case NotMappable:
        break;
    }
    return QStringLiteral("no");
}

PDOMapping::PDOMappingType PDOMapping::fromCSVString(const QString &text)
{
    // Keys must be lower case because the text is trimmed and lowered before the lookup: " TPDO "
    // finds "tpdo".
    static const QHash<QString, PDOMappingType> names = {
        {QStringLiteral("no"), NotMappable},
        {QStringLiteral("false"), NotMappable},
        {QStringLiteral("0"), NotMappable},
        {QStringLiteral("yes"), Optional},
        {QStringLiteral("true"), Optional},
        {QStringLiteral("optional"), Optional},
        {QStringLiteral("tr"), Optional},
        {QStringLiteral("1"), Optional},
        {QStringLiteral("default"), Default},
        {QStringLiteral("2"), Default},
        {QStringLiteral("rpdo"), RPDO},
        {QStringLiteral("r"), RPDO},
        {QStringLiteral("3"), RPDO},
        {QStringLiteral("tpdo"), TPDO},
        {QStringLiteral("t"), TPDO},
        {QStringLiteral("4"), TPDO},
    };
    return names.value(text.trimmed().toLower(), NotMappable);
}
