// Field-by-field comparison of objects, parameter groups and CAN-IDs of two
// project databases. A missing item reads as the default record, so two
// missing items are equal.

#include "objectdatabase.h"
#include "subindexdiff.h"

namespace {

using Index = ObjectDataBase::INDEX_DATA_T;
using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// The side of a comparison: a database (possibly null) and its line.
struct Side
{
    // Not owned. With a null database each reader below returns a default record or an empty list,
    // so the comparison needs no special case for a missing side.
    ObjectDataBase* db;
    quint8 line;

    Index object(quint16 index) const
    {
        // The result of the read is not looked at: an object that is not there leaves the default
        // record, which is what a missing item compares as.
        Index data;
        if (db)
            db->getIndexData(line, index, data);
        return data;
    }
    QList<quint8> subIndices(quint16 index) const { return db ? db->getSubIndices(line, index, 0) : QList<quint8>(); }
    Sub sub(quint16 index, quint8 subIndex) const
    {
        Sub data;
        if (db)
            db->getSubIndexData(line, index, subIndex, data);
        return data;
    }
};

enum class ObjectMode { Full, Reduced, ReducedExpert };

// Compares from the cheap to the costly: first the object's own fields, then the list of
// subindices, then each subindex. The index itself is not compared, so an object can be held
// against one at another index.
bool compareObjects(const Side& first, const Side& second, quint16 index, quint16 otherIndex, ObjectMode mode)
{
    const Index a = first.object(index);
    const Index b = second.object(otherIndex);
    // Full adds category, description, device class, firmware support and metadata. Both reduced
    // modes look at data type, object type and name alone; they differ from each other only in the
    // subindices below.
    if (mode == ObjectMode::Full) {
        if (a.category != b.category || a.datatype != b.datatype || a.objecttype != b.objecttype || a.name != b.name
            || a.description != b.description || a.device_class != b.device_class || a.fwsupported != b.fwsupported
            || a.metadata != b.metadata)
            return false;
    } else if (a.datatype != b.datatype || a.objecttype != b.objecttype || a.name != b.name) {
        return false;
    }

    // Both lists must match in contents and order. After that one list serves for both sides, and
    // no subindex of the second object can be overlooked.
    const QList<quint8> subs = first.subIndices(index);
    if (subs != second.subIndices(otherIndex))
        return false;
    for (quint8 sub : subs) {
        const Sub x = first.sub(index, sub);
        const Sub y = second.sub(otherIndex, sub);
        bool equal = false;
        switch (mode) {
        case ObjectMode::Full:
            equal = x == y;
            break;
        case ObjectMode::Reduced:
            // The same fields as the comparison dialog's, in the same order.
            equal = subIndexEqualForDiff(x, y);
            break;
        case ObjectMode::ReducedExpert:
            // Two subindices that differ in nothing but the default value, say 5 and 6, are equal
            // in Reduced mode if subIndexEqualForDiff() passes them, but not in this one.
            equal = subIndexEqualForDiff(x, y) && x.defaultvalue == y.defaultvalue;
            break;
        }
        if (!equal)
            return false;
    }
    return true;
}

} // namespace

bool ObjectDataBase::compareIndex(ObjectDataBase* other, quint8 line, quint8 otherLine, quint16 index,
                                  quint16 otherIndex)
{
    // This database is the first side; other may be null and then reads as having no objects.
    return compareObjects({this, line}, {other, otherLine}, index, otherIndex, ObjectMode::Full);
}

bool ObjectDataBase::compareIndexReduced(ObjectDataBase* other, quint8 line, quint8 otherLine, quint16 index,
                                         quint16 otherIndex)
{
    return compareObjects({this, line}, {other, otherLine}, index, otherIndex, ObjectMode::Reduced);
}

bool ObjectDataBase::compareIndexReducedExpert(ObjectDataBase* other, quint8 line, quint8 otherLine, quint16 index,
                                               quint16 otherIndex)
{
    return compareObjects({this, line}, {other, otherLine}, index, otherIndex, ObjectMode::ReducedExpert);
}

bool ObjectDataBase::comparePGN(ObjectDataBase* other, quint8 line, quint8 otherLine, quint32 pgn, quint32 otherPgn,
                                quint8 direction)
{
    // Both records start as defaults and stay so when the group is missing. One direction serves
    // both sides, so a received group cannot be compared with a transmitted one here.
    PGN a;
    PGN b;
    getPGNData(line, pgn, direction, a);
    if (other)
        other->getPGNData(otherLine, otherPgn, direction, b);
    if (a.number != b.number || a.edp_dp_key != b.edp_dp_key || a.priority != b.priority
        || a.cycletime_ms != b.cycletime_ms || a.inhibittime_ms != b.inhibittime_ms || a.mappingcount != b.mappingcount
        || a.direction != b.direction || a.srvt_ms != b.srvt_ms || a.issafe != b.issafe || a.name != b.name
        || a.FD_TrailerFormat != b.FD_TrailerFormat || a.FD_AssuranceType != b.FD_AssuranceType
        || a.FD_AssuranceDataSize != b.FD_AssuranceDataSize || a.multisourceaddress != b.multisourceaddress
        || a.safetytype != b.safetytype || a.FD_DataId != b.FD_DataId || a.desc != b.desc)
        return false;

    // Without another database the second list is empty: a group that has parameters is then
    // unequal, whatever its other fields say.
    const QList<quint32> spns = getSPNs(line, pgn, direction);
    if (spns != (other ? other->getSPNs(otherLine, otherPgn, direction) : QList<quint32>()))
        return false;
    for (quint32 spn : spns) {
        // Fresh records for each parameter; otherwise a failed read would leave the values of the
        // previous one and compare those.
        SPN x;
        SPN y;
        getSPNData(line, pgn, direction, spn, x);
        if (other)
            other->getSPNData(otherLine, otherPgn, direction, spn, y);
        if (x.pos != y.pos || x.name != y.name || x.desc != y.desc || x.defaultvalue != y.defaultvalue
            || x.datatype != y.datatype || x.spnnumber != y.spnnumber || x.implementation != y.implementation
            || x.varname != y.varname || x.bitsize != y.bitsize || x.bitposition != y.bitposition)
            return false;
    }
    return true;
}

bool ObjectDataBase::compareCANID(ObjectDataBase* first, ObjectDataBase* second, quint8 firstLine, quint8 secondLine,
                                  quint32 id, quint32 secondId, quint8 direction)
{
    // Either database may be null, and then its side stays the default record. Two null databases
    // are therefore equal.
    CANID a;
    CANID b;
    if (first)
        first->getCANIDData(firstLine, id, direction, a);
    if (second)
        second->getCANIDData(secondLine, secondId, direction, b);
    // The identifier takes part here, unlike the index in compareObjects().
    if (a.id != b.id || a.cycletime_ms != b.cycletime_ms || a.inhibittime_ms != b.inhibittime_ms
        || a.mappingcount != b.mappingcount || a.direction != b.direction || a.name != b.name || a.desc != b.desc)
        return false;

    const QList<quint32> elements = first ? first->getDataElements(firstLine, id, direction) : QList<quint32>();
    if (elements != (second ? second->getDataElements(secondLine, secondId, direction) : QList<quint32>()))
        return false;
    // The loop runs only when first is set, since the list is empty without it; that is why first
    // needs no check inside. The element number needs no comparison either, as both records are
    // read by the same number.
    for (quint32 number : elements) {
        DataElement x;
        DataElement y;
        first->getDataElementData(firstLine, id, direction, number, x);
        if (second)
            second->getDataElementData(secondLine, secondId, direction, number, y);
        // The fields are listed instead of using the record's operator==, which would also compare
        // canid, direction and number.
        if (x.pos != y.pos || x.name != y.name || x.desc != y.desc || x.defaultvalue != y.defaultvalue
            || x.datatype != y.datatype || x.implementation != y.implementation || x.varname != y.varname
            || x.bitsize != y.bitsize || x.bitpos != y.bitpos)
            return false;
    }
    return true;
}
