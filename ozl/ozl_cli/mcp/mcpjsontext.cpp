/*
 * Writes the rows of a list answer as compact JSON piece by piece, without a QJsonDocument of the
 * whole list. TextWriter collects the bare list; AnswerWriter puts the same list, escaped once
 * more, straight into a response line. Both place commas by a first-key flag that beginEntry()
 * resets, so it must come before an entry's keys. Once AnswerWriter clears mPlain, its line is
 * incomplete and must not be sent.
 */
#include "mcpjsontext.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <charconv>

namespace McpJsonText {

namespace {

bool isPlainAscii(char16_t u)
{
    return u >= 0x20 && u < 0x7F;
}

// "0X" and the digits of `value`, at least `digits` of them.
template <typename Out>
void appendHexDigits(Out& out, quint32 value, int digits)
{
    // Eight places hold any quint32, one per four bits. Digits are found lowest first and copied
    // out backwards: 0x1A with `digits` 4 fills A, 1, 0, 0 and gives 001A.
    char buffer[8];
    int count = 0;
    do {
        buffer[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (count < digits && count < 8)
        buffer[count++] = '0';
    while (count > 0)
        out += char(buffer[--count]);
}

} // namespace

// ---- TextWriter -------------------------------------------------------------

TextWriter::TextWriter(qsizetype rows)
{
    mText.reserve(64 * rows + 2);
    mText += QLatin1Char('[');
}

void TextWriter::beginEntry()
{
    // The text starts as "[" alone, so a size above 1 means that an entry stands before this one.
    if (mText.size() > 1)
        mText += QLatin1Char(',');
    mText += QLatin1Char('{');
    mFirstKey = true;
}

void TextWriter::key(QLatin1String key)
{
    if (!mFirstKey)
        mText += QLatin1Char(',');
    mFirstKey = false;
    mText += QLatin1Char('"');
    mText += key;
    mText += QLatin1String("\":");
}

void TextWriter::string(QStringView text)
{
    // Printable ASCII other than the quote and the backslash stands as it
    // is; any other text takes QJsonDocument's own escaping.
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return isPlainAscii(u) && u != u'"' && u != u'\\';
    });
    if (plain) {
        mText += QLatin1Char('"');
        mText += text;
        mText += QLatin1Char('"');
        return;
    }
    // The text goes in as the one element of an array, whose brackets are then cut off as the
    // first and last byte.
    const QByteArray array = QJsonDocument(QJsonArray{text.toString()}).toJson(QJsonDocument::Compact);
    mText += QString::fromUtf8(array.constData() + 1, array.size() - 2);
}

void TextWriter::number(quint64 value)
{
    mText += QString::number(value);
}

void TextWriter::hex(quint32 value, int digits)
{
    QByteArray text = "\"0X";
    appendHexDigits(text, value, digits);
    text += '"';
    mText += QLatin1String(text);
}

void TextWriter::directions(bool transmit, bool receive)
{
    mText += QLatin1Char('[');
    if (transmit)
        mText += QLatin1String("\"Transmit\"");
    if (receive)
        mText += transmit ? QLatin1String(",\"Receive\"") : QLatin1String("\"Receive\"");
    mText += QLatin1Char(']');
}

// ---- AnswerWriter -----------------------------------------------------------

AnswerWriter::AnswerWriter(const QJsonValue& id, qsizetype rows)
{
    // An array would turn an undefined id into null, while the QJsonObject in sendResult() leaves
    // the key out; clearing mPlain makes sendToolList() answer that way.
    if (id.isUndefined()) {
        mPlain = false;
        return;
    }
    const QByteArray idText = QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact);
    mLine.reserve(80 * rows + idText.size() + 96);
    mLine += "{\"id\":";
    mLine += QByteArrayView(idText).sliced(1, idText.size() - 2);
    mLine += ",\"jsonrpc\":\"2.0\",\"result\":{\"content\":[{\"text\":\"[";
}

void AnswerWriter::beginEntry()
{
    if (!mFirstEntry)
        mLine += ',';
    mFirstEntry = false;
    mLine += '{';
    mFirstKey = true;
}

void AnswerWriter::key(QLatin1String key)
{
    if (!mFirstKey)
        mLine += ',';
    mFirstKey = false;
    mLine += "\\\"";
    mLine += QByteArrayView(key.data(), key.size());
    mLine += "\\\":";
}

// A quote in the text becomes three backslashes and a quote, a backslash becomes four: one level
// for the list, one for the line that holds it.
void AnswerWriter::string(QStringView text)
{
    // The list's quotes and backslashes are escaped once more in the line.
    mLine += "\\\"";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!isPlainAscii(u)) {
            mPlain = false;
            return;
        }
        if (u == u'"')
            mLine += "\\\\\\\"";
        else if (u == u'\\')
            mLine += "\\\\\\\\";
        else
            mLine += char(u);
    }
    mLine += "\\\"";
}

void AnswerWriter::number(quint64 value)
{
    // The largest quint64 has 20 digits, so to_chars() has room enough. It writes no terminating
    // null, hence the length taken from its end pointer.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    mLine += QByteArrayView(buffer, end - buffer);
}

void AnswerWriter::hex(quint32 value, int digits)
{
    mLine += "\\\"0X";
    appendHexDigits(mLine, value, digits);
    mLine += "\\\"";
}

void AnswerWriter::directions(bool transmit, bool receive)
{
    mLine += '[';
    if (transmit)
        mLine += "\\\"Transmit\\\"";
    if (receive)
        mLine += transmit ? ",\\\"Receive\\\"" : "\\\"Receive\\\"";
    mLine += ']';
}

void AnswerWriter::endList()
{
    mLine += "]\",\"type\":\"text\"}]}}";
}

} // namespace McpJsonText
