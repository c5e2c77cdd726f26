/*
 * Answers the readers' questions from rows already held in memory. Records are found by packed
 * keys, with the sub-index or direction in the low byte and the index or number above it, so a
 * sorted map walks them by number first. Rows that share a key stay in one list, whose order
 * decides which duplicate a reader returns. The sort functions set that order for SPNs and data
 * elements, and the readers rely on it.
 */
#include "projectsnapshot.h"

#include <algorithm>

const ProjectSnapshot::Line& ProjectSnapshot::line(quint8 number) const
{
    // One shared empty line serves every unknown number, so a lookup never inserts and the
    // reference stays valid. Its loaded flags are 0, which tells it apart from a loaded line
    // without rows.
    static const Line empty;
    const auto it = lines.constFind(number);
    return it == lines.cend() ? empty : *it;
}

const QStringList& ProjectSnapshot::settingsTables()
{
    static const QStringList tables{QStringLiteral("GeneralSettings"), QStringLiteral("DescriptionSettings"),
                                    QStringLiteral("EnergyBusSettings"), QStringLiteral("J1939Settings"),
                                    QStringLiteral("MiscSettings")};
    return tables;
}

QList<quint16> ProjectSnapshot::Line::indices(quint16 first, quint16 last) const
{
    QList<quint16> result;
    // Starts at the first key not below `first`; when `first` is above `last` the loop ends at
    // once.
    for (auto it = objects.lowerBound(first); it != objects.cend() && it.key() <= last; ++it)
        result.append(it.key());
    return result;
}

QList<quint8> ProjectSnapshot::Line::subIndices(quint16 index, quint8 first) const
{
    QList<quint8> result;
    // For index 0x1018 and first 1 this covers the keys 0x101801 to 0x1018FF, so the next object's
    // entries are not reached.
    for (const auto it : subsOf(index, first))
        result.append(subIndexOf(it.key()));
    return result;
}

const ObjectDataBase::SUBINDEX_DATA_T* ProjectSnapshot::Line::sub(quint16 index, quint8 sub) const
{
    const auto it = subs.constFind(subKey(index, sub));
    // The pointer refers to the record inside the map, so it must not be kept across a change of
    // the map.
    return it == subs.cend() ? nullptr : &*it;
}

QList<quint32> ProjectSnapshot::Line::pgnNumbers(quint8 direction, bool nonSafetyOnly) const
{
    QList<quint32> result;
    for (auto it = pgns.cbegin(); it != pgns.cend(); ++it) {
        // Direction 0 means both here. The key of number 0xEE00 with direction 1 is 0xEE0001: the
        // low byte is the direction, the rest the number.
        if (direction != 0 && quint8(it.key() & 0xFF) != direction)
            continue;
        for (const PgnRow& row : *it) {
            // Appends once per row, so duplicates show up repeatedly.
            if (!nonSafetyOnly || row.data.issafe == 0)
                result.append(quint32(it.key() >> 8));
        }
    }
    return result;
}

const ObjectDataBase::PGN* ProjectSnapshot::Line::pgn(quint32 number, quint8 direction) const
{
    // The key must match exactly, so direction 0 is no wildcard as it is in pgnNumbers. The first
    // row is the one with the lowest rowid.
    const auto it = pgns.constFind(groupKey(number, direction));
    return it == pgns.cend() || it->isEmpty() ? nullptr : &it->first().data;
}

QList<quint32> ProjectSnapshot::Line::spnNumbers(quint32 pgn, quint8 direction) const
{
    QList<quint32> result;
    const auto it = spns.constFind(groupKey(pgn, direction));
    if (it != spns.cend()) {
        result.reserve(it->size());
        for (const SpnRow& row : *it)
            result.append(row.data.spnnumber);
    }
    return result;
}

const ObjectDataBase::SPN* ProjectSnapshot::Line::spn(quint32 pgn, quint8 direction, quint32 number) const
{
    const auto it = spns.constFind(groupKey(pgn, direction));
    if (it == spns.cend())
        return nullptr;
    const SpnRow* first = nullptr;
    for (const SpnRow& row : *it) {
        // The list is ordered by position, so the first match need not be the oldest row. With one
        // number at position 1, rowid 9 and position 2, rowid 4, the row with rowid 4 is returned.
        if (row.data.spnnumber == number && (!first || row.rowid < first->rowid))
            first = &row;
    }
    return first ? &first->data : nullptr;
}

QList<quint32> ProjectSnapshot::Line::canIdNumbers(quint8 direction) const
{
    QList<quint32> result;
    for (auto it = canIds.cbegin(); it != canIds.cend(); ++it) {
        if (direction != 0 && quint8(it.key() & 0xFF) != direction)
            continue;
        // The number comes from the key, but is added once for each row stored under it.
        for (int i = 0; i < it->size(); ++i)
            result.append(quint32(it.key() >> 8));
    }
    return result;
}

const ObjectDataBase::CANID* ProjectSnapshot::Line::canId(quint32 id, quint8 direction) const
{
    const auto it = canIds.constFind(groupKey(id, direction));
    return it == canIds.cend() || it->isEmpty() ? nullptr : &it->first().data;
}

QList<quint32> ProjectSnapshot::Line::elementNumbers(quint32 canId, quint8 direction) const
{
    QList<quint32> result;
    const auto it = elements.constFind(groupKey(canId, direction));
    if (it != elements.cend()) {
        result.reserve(it->size());
        for (const ElementRow& row : *it)
            result.append(row.data.number);
    }
    return result;
}

const ObjectDataBase::DataElement* ProjectSnapshot::Line::element(quint32 canId, quint8 direction,
                                                                   quint32 number) const
{
    const auto it = elements.constFind(groupKey(canId, direction));
    if (it == elements.cend())
        return nullptr;
    // Rows of one number follow each other in rowid order.
    for (const ElementRow& row : *it) {
        if (row.data.number == number)
            return &row.data;
    }
    return nullptr;
}

void ProjectSnapshot::Line::sortSpns(QList<SpnRow>& rows)
{
    std::sort(rows.begin(), rows.end(), [](const SpnRow& a, const SpnRow& b) {
        // The rowid settles equal positions, which makes the order unique although std::sort is
        // not stable.
        return a.position != b.position ? a.position < b.position : a.rowid < b.rowid;
    });
}

void ProjectSnapshot::Line::sortElements(QList<ElementRow>& rows)
{
    std::sort(rows.begin(), rows.end(), [](const ElementRow& a, const ElementRow& b) {
        // element() takes the first match, so the rowid must break ties between equal numbers.
        return a.data.number != b.data.number ? a.data.number < b.data.number : a.rowid < b.rowid;
    });
}

namespace {

template <typename Groups>
bool groupsFit(const Groups& groups)
{
    // Iterating a QMap or a QHash yields the values, so one template serves both kinds of group;
    // no rows count as fitting.
    for (const auto& rows : groups) {
        for (const auto& row : rows) {
            if (!row.numbersFit)
                return false;
        }
    }
    return true;
}

} // namespace

bool ProjectSnapshot::Line::numbersFit(int parts) const
{
    if ((parts & J1939) && !(groupsFit(pgns) && groupsFit(spns)))
        return false;
    // A part that was not asked for is not scanned and cannot make the result false.
    return !(parts & RawCan) || (groupsFit(canIds) && groupsFit(elements));
}
