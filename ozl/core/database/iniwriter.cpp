/*
 * Turns names and values into INI text by appending to the caller's buffer, with no state kept
 * between calls. A line is built from appendKey(), "=", one of the value writers and a line end.
 * The value writers first add the "@" form that marks a value's type where one is needed, then
 * pass the characters to appendEscaped(), which decides on quotes and escapes for texts and bytes
 * alike. Names take the separate "%" rules of appendKey() and are not quoted.
 */
#include "iniwriter.h"

#include <QString>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

bool isHexDigit(char16_t ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// Writes no leading zeros, so 0x01 becomes "\x1" and the escape has no fixed length; the caller
// has to keep a following hex digit from being read as part of it.
void appendHexEscape(QByteArray& out, uint ch)
{
    out += "\\x";
    out += QByteArray::number(ch, 16);
}

// The value escaping of QSettings. `codec`: characters from 0x7F on are
// written as UTF-8 (texts); without it as "\x" escapes (byte arrays, whose
// characters are the bytes).
template<typename Char, typename Encode>
void appendEscaped(QByteArray& out, const Char* text, qsizetype size, bool codec, Encode encodeRun)
{
    // Quoted when the value holds a separator or starts or ends with a blank
    // (escapes never produce a blank), decided first so nothing moves later.
    bool needsQuotes = size > 0 && (uint(text[0]) == ' ' || uint(text[size - 1]) == ' ');
    for (qsizetype i = 0; i < size && !needsQuotes; ++i) {
        const uint ch = uint(text[i]);
        needsQuotes = ch == ';' || ch == ',' || ch == '=';
    }
    if (needsQuotes)
        out += '"';
    // Set after "\0" or a "\x" escape, which a reader ends only at a character that cannot be one
    // of its digits. It stays set while digits are escaped: the bytes 0x01, 'a', 'b', 'g' give
    // "\x1\x61\x62g".
    bool escapeNextIfDigit = false;
    for (qsizetype i = 0; i < size;) {
        const uint ch = uint(text[i]);
        if (escapeNextIfDigit && isHexDigit(char16_t(ch))) {
            appendHexEscape(out, ch);
            ++i;
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1F || (ch >= 0x7F && !codec)) {
                appendHexEscape(out, ch);
                escapeNextIfDigit = true;
            } else if (ch >= 0x80) {
                // A run of non-ASCII characters in one piece keeps surrogate pairs together.
                qsizetype end = i + 1;
                while (end < size && uint(text[end]) >= 0x80)
                    ++end;
                encodeRun(out, i, end);
                i = end;
                continue;
            } else {
                out += char(ch);
            }
        }
        ++i;
    }
    if (needsQuotes)
        out += '"';
}

} // namespace

void IniWriter::appendKey(QByteArray& out, QStringView key)
{
    for (qsizetype i = 0; i < key.size(); ++i) {
        uint ch = key.at(i).unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
                   || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            // A space becomes "%20" and "%" itself "%25"; a "\" in the name becomes "%5C", so it
            // cannot be taken for a level separator.
            out += '%';
            out += kHexDigits[ch / 16];
            out += kHexDigits[ch % 16];
        } else {
            out += "%U";
            char digits[4];
            // Filled from the last digit back, as each step takes the lowest four bits: 0x20AC
            // gives C, A, 0, 2 and so "%U20AC". A surrogate pair becomes two such escapes.
            for (int d = 3; d >= 0; --d) {
                digits[d] = kHexDigits[ch % 16];
                ch >>= 4;
            }
            out.append(digits, 4);
        }
    }
}

void IniWriter::appendTextValue(QByteArray& out, QStringView value)
{
    // As QSettings stores a QString: a text with a NUL character inside
    // "@String(...)", one that starts with "@" with a second "@".
    QString wrapped;
    // `value` is only a view, so `wrapped` is declared outside the branches to live until the
    // escaping below is done.
    if (value.contains(QChar(0))) {
        wrapped = QStringLiteral("@String(") + value.toString() + QLatin1Char(')');
        value = wrapped;
    } else if (value.startsWith(QLatin1Char('@'))) {
        wrapped = QLatin1Char('@') + value.toString();
        value = wrapped;
    }
    const QChar* text = value.data();
    appendEscaped(out, reinterpret_cast<const char16_t*>(text), value.size(), true,
                  [text](QByteArray& o, qsizetype from, qsizetype to) {
                      o += QStringView(text + from, to - from).toUtf8();
                  });
}

void IniWriter::appendAsciiTextValue(QByteArray& out, QByteArrayView ascii)
{
    // These texts need the "@" forms, which appendTextValue() adds; the others are escaped without
    // a QString being made.
    if (ascii.startsWith('@') || ascii.contains('\0')) {
        appendTextValue(out, QString::fromLatin1(ascii));
        return;
    }
    // The run encoder can be empty because no byte reaches 0x80; one that did would be missing
    // from the output. `codec` is true so that 0x7F is written as it is, as in appendTextValue().
    appendEscaped(out, reinterpret_cast<const uchar*>(ascii.data()), ascii.size(), true,
                  [](QByteArray&, qsizetype, qsizetype) {});
}

void IniWriter::appendBytesValue(QByteArray& out, const QByteArray& value)
{
    QByteArray wrapped = QByteArrayLiteral("@ByteArray(");
    wrapped += value;
    wrapped += ')';
    // Without `codec` a byte from 0x7F on becomes a "\x" escape before the run branch is reached,
    // so the encoder is never called.
    appendEscaped(out, reinterpret_cast<const uchar*>(wrapped.constData()), wrapped.size(), false,
                  [](QByteArray&, qsizetype, qsizetype) {});
}

void IniWriter::appendSection(QByteArray& out, QStringView name)
{
    if (!out.isEmpty())
        out += '\n';
    out += '[';
    // A group named like the section of the top-level keys keeps a "%".
    if (name.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
        out += '%';
        out += name.toLatin1();
    } else {
        appendKey(out, name);
    }
    out += "]\n";
}

void IniWriter::appendText(QByteArray& out, QStringView key, QStringView value)
{
    appendKey(out, key);
    out += '=';
    appendTextValue(out, value);
    out += '\n';
}

void IniWriter::appendBytes(QByteArray& out, QStringView key, const QByteArray& value)
{
    appendKey(out, key);
    out += '=';
    appendBytesValue(out, value);
    out += '\n';
}
