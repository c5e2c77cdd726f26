#ifndef MCPJSONTEXT_H
#define MCPJSONTEXT_H

#include "objectdatabase.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>

#include <algorithm>

// Compact JSON text written straight into one buffer, as QJsonDocument's
// compact form writes it, for the list tools whose answers hold a row per
// object, PGN or CAN-ID. Keys are written in the order given: callers give
// them sorted, as QJsonObject keeps them.
namespace McpJsonText {

// `text` as a JSON string, quoted and escaped.
void appendString(QString& out, QStringView text);
// "key": (quoted, with the colon).
void appendKey(QString& out, QLatin1String key);
// "directions" of a list entry: "Transmit" and then "Receive".
void appendDirections(QString& out, bool transmit, bool receive);

// "{" of the next entry of an array begun with "[" in `out`.
void beginEntry(QString& out);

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
