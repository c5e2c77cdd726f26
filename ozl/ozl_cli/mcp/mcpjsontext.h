#ifndef MCPJSONTEXT_H
#define MCPJSONTEXT_H

#include "objectdatabase.h"
#include "projectsnapshot.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>

#include <algorithm>

// Compact JSON text of the list tools, whose answers hold a row per object,
// PGN or CAN-ID, written as QJsonDocument's compact form writes it. Keys are
// written in the order given: callers give them sorted, as QJsonObject
// keeps them. Both writers take the same calls, so that one function writes
// a list through either:
//   out.beginEntry(); out.key("name"); out.string(...); out.endEntry();
//   ... out.endList();
namespace McpJsonText {

// The list's text in a QString: the text of a tool result.
class TextWriter
{
public:
    explicit TextWriter(qsizetype rows);
    void beginEntry();
    void endEntry() { mText += QLatin1Char('}'); }
    void key(QLatin1String key);
    // `text` as a JSON string, quoted and escaped.
    void string(QStringView text);
    void number(quint64 value);
    // "0X" and at least `digits` upper-case hexadecimal digits, quoted.
    void hex(quint32 value, int digits);
    // "Transmit" and then "Receive", as a JSON array.
    void directions(bool transmit, bool receive);
    void endList() { mText += QLatin1Char(']'); }
    const QString& text() const { return mText; }

private:
    QString mText;
    bool mFirstKey = true;
};

// The whole response line of a tool result whose text is the list: the
// list's JSON written straight into the line, escaped as the string it is
// there. Only printable ASCII is written so; a string with any other
// character leaves plain() false, and the caller answers through
// TextWriter and Qt's writer instead.
class AnswerWriter
{
public:
    AnswerWriter(const QJsonValue& id, qsizetype rows);
    void beginEntry();
    void endEntry() { mLine += '}'; }
    void key(QLatin1String key);
    void string(QStringView text);
    void number(quint64 value);
    void hex(quint32 value, int digits);
    void directions(bool transmit, bool receive);
    void endList();
    bool plain() const { return mPlain; }
    // The line without its line break.
    QByteArray takeLine() { return std::move(mLine); }

private:
    QByteArray mLine;
    bool mFirstKey = true;
    bool mFirstEntry = true;
    bool mPlain = true;
};

// The entries {"index", "indexDec", "name"} of the objects from 0x1000 on
// whose name `accept` takes, in index order.
template <typename Out, typename Accept>
void writeIndexEntries(Out& out, const QMap<quint16, ProjectSnapshot::ObjectRow>& objects, Accept accept)
{
    for (auto it = objects.lowerBound(0x1000); it != objects.cend(); ++it) {
        if (!accept(it->data.name))
            continue;
        out.beginEntry();
        out.key(QLatin1String("index"));
        out.hex(it.key(), 4);
        out.key(QLatin1String("indexDec"));
        out.number(it.key());
        out.key(QLatin1String("name"));
        out.string(it->data.name);
        out.endEntry();
    }
}

// Walks rows keyed by (number << 8 | direction), in key order, once per
// number: calls write(number, transmit, receive) with the record of the
// first Transmit and Receive row (or null) for each number with a row of
// direction `filter` (0: any) that `accept` takes.
template <typename Row, typename Accept, typename Write>
void forEachListedNumber(const QMap<quint64, QList<Row>>& groups, quint8 filter, Accept accept, Write write)
{
    for (auto it = groups.cbegin(); it != groups.cend();) {
        const quint32 number = quint32(it.key() >> 8);
        bool listed = false;
        const decltype(Row::data)* transmit = nullptr;
        const decltype(Row::data)* receive = nullptr;
        for (; it != groups.cend() && quint32(it.key() >> 8) == number; ++it) {
            if (it->isEmpty())
                continue;
            const quint8 direction = quint8(it.key() & 0xFF);
            if (direction == ObjectDataBase::DirectionTransmit)
                transmit = &it->first().data;
            else if (direction == ObjectDataBase::DirectionReceive)
                receive = &it->first().data;
            if (!listed && (filter == 0 || direction == filter))
                listed = std::any_of(it->cbegin(), it->cend(), accept);
        }
        if (listed)
            write(number, transmit, receive);
    }
}

} // namespace McpJsonText

#endif // MCPJSONTEXT_H
