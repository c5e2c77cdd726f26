#include "datatyperange.h"

#include "cohelper.h"
#include "nodeidvalue.h"

#include <cmath>
#include <limits>

namespace {

constexpr quint16 kReal32 = 8;

struct TypeRange
{
    int bits = 0;
    bool isSigned = false;
    bool real = false;
};

// The range of an integer type or REAL32; false for the other types.
bool rangeOf(quint16 dataType, TypeRange* range)
{
    if (dataType == kReal32) {
        range->real = true;
        return true;
    }
    switch (dataType) {
    case 12: case 13: case 17:  // TIME_OF_DAY, TIME_DIFFERENCE, REAL64
        return false;
    default:
        break;
    }
    const int bits = COHelper::getDataLengthBits(dataType);
    if (bits <= 0 || bits > 64)
        return false;
    range->bits = bits;
    range->isSigned = COHelper::isSignedDataType(dataType);
    return true;
}

quint64 largestUnsigned(int bits)
{
    return bits >= 64 ? std::numeric_limits<quint64>::max() : (quint64(1) << bits) - 1;
}

// An integer in C notation with an optional sign: its magnitude, whether
// it is negative and whether it is written in hexadecimal. `tooLarge` when
// its digits exceed 64 bits; false when the text is no such integer.
bool readInteger(QString text, quint64* magnitude, bool* negative, bool* hex, bool* tooLarge)
{
    *negative = false;
    *tooLarge = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        *negative = text.front() == QLatin1Char('-');
        text.remove(0, 1);
    }
    if (text.isEmpty())
        return false;
    *hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const qsizetype from = *hex ? 2 : 0;
    if (text.size() == from)
        return false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        const bool digit = u >= '0' && u <= '9';
        const bool hexDigit = (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!digit && !(*hex && hexDigit))
            return false;
    }
    bool ok = false;
    *magnitude = text.toULongLong(&ok, 0);
    *tooLarge = !ok;
    return true;
}

// A plain integer as most values are written: an optional sign, then "0",
// a decimal number without a leading zero or "0x" with hexadecimal digits,
// at most 15 digits and nothing else. What readInteger() reads from it;
// false for any other text, which takes the general way.
bool readPlainInteger(const QString& text, quint64* magnitude, bool* negative, bool* hex)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = p + text.size();
    *negative = false;
    if (p < end && (*p == u'-' || *p == u'+')) {
        *negative = *p == u'-';
        ++p;
    }
    *hex = end - p > 2 && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X');
    if (*hex)
        p += 2;
    if (p == end || end - p > 15 || (!*hex && *p == u'0' && end - p > 1))
        return false;
    quint64 number = 0;
    for (; p < end; ++p) {
        const char16_t u = *p;
        int digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (*hex && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (*hex && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return false;
        number = number * (*hex ? 16 : 10) + quint64(digit);
    }
    *magnitude = number;
    return true;
}

bool outsideInteger(const TypeRange& range, quint64 magnitude, bool negative, bool hex)
{
    if (!range.isSigned)
        return negative && magnitude != 0 ? true : magnitude > largestUnsigned(range.bits);
    const quint64 positiveLimit = largestUnsigned(range.bits - 1);
    if (negative)
        return magnitude > positiveLimit + 1;
    // A hexadecimal number may give the type's bit pattern ("0xFF" for -1).
    return magnitude > (hex ? largestUnsigned(range.bits) : positiveLimit);
}

} // namespace

// What a value of a data type is: no number of it, or a number outside its
// range. A node-ID value is a number; only the offset of "$NODEID+n" is
// checked against the range. Neither holds for a type without a range.
DataTypeRange::Verdict DataTypeRange::judge(quint16 dataType, const QString& value)
{
    TypeRange range;
    if (!rangeOf(dataType, &range))
        return {};
    quint64 magnitude = 0;
    bool negative = false;
    bool hex = false;
    // The forms most values take, without a copy: without spaces or a '$'
    // such a text is no node-ID value.
    if (!range.real && readPlainInteger(value, &magnitude, &negative, &hex))
        return {false, outsideInteger(range, magnitude, negative, hex)};
    QString text = value.trimmed();
    const NodeIdValue nodeId(text);
    const bool hasNodeId = nodeId.hasNodeId();
    if (hasNodeId) {
        if (!nodeId.isNodeIdSum())
            return {};
        text = nodeId.offset().trimmed();
    }
    if (text.isEmpty())
        return {};
    if (range.real) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        return {!ok && !hasNodeId,
                ok && !(std::isfinite(number) && std::fabs(number) <= double(std::numeric_limits<float>::max()))};
    }
    bool tooLarge = false;
    if (!readInteger(text, &magnitude, &negative, &hex, &tooLarge))
        return {!hasNodeId, false};
    return {false, tooLarge || outsideInteger(range, magnitude, negative, hex)};
}

bool DataTypeRange::outside(quint16 dataType, const QString& value)
{
    return judge(dataType, value).outside;
}

bool DataTypeRange::noNumber(quint16 dataType, const QString& value)
{
    return judge(dataType, value).noNumber;
}

QString DataTypeRange::rangeText(quint16 dataType)
{
    TypeRange range;
    if (!rangeOf(dataType, &range))
        return QString();
    if (range.real) {
        const QString largest = QString::number(double(std::numeric_limits<float>::max()), 'g', 9);
        return QStringLiteral("-%1 to %1").arg(largest);
    }
    if (!range.isSigned)
        return QStringLiteral("0 to %1").arg(largestUnsigned(range.bits));
    const quint64 positive = largestUnsigned(range.bits - 1);
    return QStringLiteral("-%1 to %2").arg(positive + 1).arg(positive);
}

QString DataTypeRange::misfit(quint16 dataType, const QString& what, const QString& text)
{
    if (!outside(dataType, text))
        return QString();
    return QStringLiteral("The %1 '%2' does not fit the data type %3 (%4)")
        .arg(what, text.trimmed(), COHelper::index2DataTypeString(dataType), rangeText(dataType));
}
