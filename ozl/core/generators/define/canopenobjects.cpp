/*
 * Answers look-ups of the CANopen objects of a line by index, index range and sub-index. The first
 * query for a line reads its rows and builds a sorted view of them, which later queries reuse.
 * That view is two parallel lists, indices for binary search and objects for the result, whose
 * entries point into the rows kept beside them.
 */
#include "canopenobjects.h"

#include <algorithm>

CanopenObjects::CanopenObjects(ObjectDataBase* db)
    : mDb(db)
{
}

const CanopenObjects::Line& CanopenObjects::line(quint8 id)
{
    const auto it = mLines.find(id);
    if (it != mLines.end())
        return it->second;
    // The entry is created before the read, so a failed read is remembered as well and not tried
    // again by the next query.
    Line& entry = mLines[id];
    // A line that cannot be read counts as a line without objects.
    if (!mDb || !mDb->existsNode(id) || !mDb->getLineRows(id, ProjectSnapshot::Objects, entry.rows)) {
        // Drops anything a failed read may have left behind.
        entry.rows = ProjectSnapshot();
        return entry;
    }
    // The objects built below keep addresses of these records, so entry.rows must not change once
    // they are filled.
    const ProjectSnapshot::Line& source = std::as_const(entry.rows).line(id);
    entry.objects.reserve(source.objects.size());
    entry.indices.reserve(source.objects.size());
    for (auto it = source.objects.cbegin(); it != source.objects.cend(); ++it) {
        Object object;
        object.index = it.key();
        object.data = &it->data;
        const ProjectSnapshot::SubRange subs = source.subsOf(it.key());
        object.subs.reserve(std::distance(subs.begin().at, subs.end().at));
        for (const auto sub : subs)
            object.subs.append(qMakePair(ProjectSnapshot::subIndexOf(sub.key()), &*sub));
        // Both lists grow together, so a position in one is valid in the other. The searches below
        // need the indices in ascending order, which comes from the order of source.objects.
        entry.indices.append(object.index);
        entry.objects.append(std::move(object));
    }
    return entry;
}

const QList<CanopenObjects::Object>& CanopenObjects::objects(quint8 id)
{
    return line(id).objects;
}

QList<const CanopenObjects::Object*> CanopenObjects::objects(quint8 id, quint16 first, quint16 last)
{
    const Line& entry = line(id);
    // Starts at the first index not below the lower bound; both bounds are included. A range with
    // first above last gives an empty list.
    const auto from = std::lower_bound(entry.indices.cbegin(), entry.indices.cend(), first);
    QList<const Object*> result;
    for (auto it = from; it != entry.indices.cend() && *it <= last; ++it)
        result.append(&entry.objects.at(int(it - entry.indices.cbegin())));
    return result;
}

int CanopenObjects::count(quint8 id, quint16 first, quint16 last)
{
    // A reversed range is answered without reading the line.
    if (first > last)
        return 0;
    const Line& entry = line(id);
    const auto from = std::lower_bound(entry.indices.cbegin(), entry.indices.cend(), first);
    // With indices 0x1000, 0x1018 and 0x2000, the range 0x1001 to 0x1FFF runs from position 1 to
    // position 2 and counts 1.
    const auto to = std::upper_bound(from, entry.indices.cend(), last);
    return int(to - from);
}

bool CanopenObjects::exists(quint8 id, quint16 index)
{
    return object(id, index) != nullptr;
}

const CanopenObjects::Object* CanopenObjects::object(quint8 id, quint16 index)
{
    const Line& entry = line(id);
    const auto it = std::lower_bound(entry.indices.cbegin(), entry.indices.cend(), index);
    // lower_bound may stop at the next higher index, so the match has to be checked.
    if (it == entry.indices.cend() || *it != index)
        return nullptr;
    return &entry.objects.at(int(it - entry.indices.cbegin()));
}

// Counts the sub-indices that are present, not the highest one; firstSub = 1 leaves out sub-index
// 0.
int CanopenObjects::subCount(const Object& object, quint8 firstSub)
{
    int n = 0;
    for (const auto& sub : object.subs) {
        if (sub.first >= firstSub)
            ++n;
    }
    return n;
}

const CanopenObjects::Sub* CanopenObjects::sub(const Object& object, quint8 subIndex)
{
    for (const auto& sub : object.subs) {
        if (sub.first == subIndex)
            return sub.second;
    }
    return nullptr;
}

int CanopenObjects::subCount(quint8 id, quint16 index, quint8 firstSub)
{
    const Object* entry = object(id, index);
    return entry ? subCount(*entry, firstSub) : 0;
}

const CanopenObjects::Sub* CanopenObjects::sub(quint8 id, quint16 index, quint8 subIndex)
{
    const Object* entry = object(id, index);
    return entry ? sub(*entry, subIndex) : nullptr;
}

QString CanopenObjects::value(quint8 id, quint16 index, quint8 subIndex)
{
    const Sub* entry = sub(id, index, subIndex);
    // A missing entry and one with an empty default value look the same here; sub() tells them
    // apart.
    return entry ? entry->defaultvalue : QString();
}
