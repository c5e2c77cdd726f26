#ifndef IMPORTNUMBERS_H
#define IMPORTNUMBERS_H

#include <QStringView>

// The two ways imported texts give numbers. A text that is no number reads
// as 0; narrower fields truncate the result.
namespace ImportNumbers {

// Unsigned decimal.
inline quint32 decimal(QStringView text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}

// Unsigned with C prefixes: "0x" or "0X" hexadecimal, a leading "0" octal,
// otherwise decimal.
inline quint32 cNumber(QStringView text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 0);
    return ok ? value : 0;
}

} // namespace ImportNumbers

#endif // IMPORTNUMBERS_H
