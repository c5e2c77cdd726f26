#ifndef IMPORTNUMBERS_H
#define IMPORTNUMBERS_H

#include <QRegularExpression>
#include <QStringView>

#include <optional>

// The two ways imported texts give numbers. A text that is no number reads
// as 0; narrower fields truncate the result.
namespace ImportNumbers {

// The value of a text of 1 to 18 decimal digits and nothing else, read in
// place; false for any other text (Qt's parser reads those). With
// `leadingZero` false a longer text beginning with "0" is none either: in C
// rules it is octal or hexadecimal.
// Always inlined: the readers call it once per field.
Q_ALWAYS_INLINE bool plainDigits(QStringView text, bool leadingZero, quint64& value)
{
    const qsizetype n = text.size();
    if (n == 0 || n > 18 || (!leadingZero && n > 1 && text.at(0) == QLatin1Char('0')))
        return false;
    quint64 v = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            return false;
        v = v * 10 + (u - u'0');
    }
    value = v;
    return true;
}

// Unsigned decimal.
inline quint32 decimal(QStringView text)
{
    quint64 plain = 0;
    if (plainDigits(text, true, plain))
        return plain <= 0xFFFFFFFFu ? quint32(plain) : 0;
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}

// Unsigned with C prefixes: "0x" or "0X" hexadecimal, a leading "0" octal,
// otherwise decimal.
inline quint32 cNumber(QStringView text)
{
    quint64 plain = 0;
    if (plainDigits(text, false, plain))
        return plain <= 0xFFFFFFFFu ? quint32(plain) : 0;
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 0);
    return ok ? value : 0;
}

enum class Form { Decimal, CPrefixes };

// The number for a field that holds at most `max`: as decimal() or
// cNumber() read it (0 for a text that is no number), or nothing when the
// text is a number above `max`, however many digits it has. For the fields
// where a cut value would silently name something else.
inline std::optional<quint32> within(QStringView text, quint32 max, Form form)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, form == Form::Decimal ? 10 : 0);
    if (ok)
        return value <= max ? std::optional<quint32>(quint32(value)) : std::nullopt;
    // Digits beyond 64 bits are a number too large; anything else is none.
    static const QRegularExpression decimalDigits(QStringLiteral("^\\+?[0-9]+$"));
    static const QRegularExpression cDigits(QStringLiteral("^\\+?(0[xX][0-9a-fA-F]+|[1-9][0-9]*|0[0-7]*)$"));
    const QRegularExpression& digits = form == Form::Decimal ? decimalDigits : cDigits;
    if (digits.match(text.trimmed()).hasMatch())
        return std::nullopt;
    return 0;
}

} // namespace ImportNumbers

#endif // IMPORTNUMBERS_H
