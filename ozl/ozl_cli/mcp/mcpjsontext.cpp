#include "mcpjsontext.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace McpJsonText {

void appendString(QString& out, QStringView text)
{
    // Printable ASCII other than the quote and the backslash stands as it
    // is; any other text takes QJsonDocument's own escaping.
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x20 && u < 0x7F && u != u'"' && u != u'\\';
    });
    if (plain) {
        out += QLatin1Char('"');
        out += text;
        out += QLatin1Char('"');
        return;
    }
    const QByteArray array = QJsonDocument(QJsonArray{text.toString()}).toJson(QJsonDocument::Compact);
    out += QString::fromUtf8(array.constData() + 1, array.size() - 2);
}

void appendKey(QString& out, QLatin1String key)
{
    out += QLatin1Char('"');
    out += key;
    out += QLatin1String("\":");
}

void beginEntry(QString& out)
{
    if (out.size() > 1)
        out += QLatin1Char(',');
    out += QLatin1Char('{');
}

void appendDirections(QString& out, bool transmit, bool receive)
{
    out += QLatin1Char('[');
    if (transmit)
        out += QLatin1String("\"Transmit\"");
    if (receive)
        out += transmit ? QLatin1String(",\"Receive\"") : QLatin1String("\"Receive\"");
    out += QLatin1Char(']');
}

} // namespace McpJsonText
