#ifndef INIWRITER_H
#define INIWRITER_H

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

// Appends sections and keys to a buffer in the INI form of
// QSettings::IniFormat, byte for byte as QSettings writes them: key levels
// separated by "\", "%XX" escapes in names, quoted and escaped values,
// texts as UTF-8, byte arrays as "@ByteArray(...)". QSettings reads the
// result back to the same keys and values. The order of sections and keys
// is the caller's; QSettings itself sorts both by name.
class IniWriter
{
public:
    // "[name]" and a line end; a blank line before it unless `out` is empty.
    static void appendSection(QByteArray& out, QStringView name);
    // "key=value" and a line end; "/" in `key` separates its levels.
    static void appendText(QByteArray& out, QStringView key, QStringView value);
    static void appendBytes(QByteArray& out, QStringView key, const QByteArray& value);

    // The pieces of a line.
    static void appendKey(QByteArray& out, QStringView key);
    static void appendTextValue(QByteArray& out, QStringView value);
    // appendTextValue() of a text given as ASCII bytes (none from 0x80 on).
    static void appendAsciiTextValue(QByteArray& out, QByteArrayView ascii);
    static void appendBytesValue(QByteArray& out, const QByteArray& value);
};

#endif // INIWRITER_H
