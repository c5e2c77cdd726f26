#pragma once

// The CANopen, J1939 and raw CAN content of the big benchmark projects,
// shared by the benchmark programs. Scale 1 is 1,000 PGNs with 10,000 SPNs and 1,000
// CAN-IDs with 8,000 data elements; half of them transmit, half receive.
//
// Texts::Unique gives every group, parameter and signal a name of its own
// plus descriptions, priorities, cycle times, data types and variable names
// (positions of the SPNs from updateSPNPositions); Texts::Repeating repeats
// the parameter and signal names per position and places every value in
// 8 bits.

#include "objectdatabase.h"
#include "pdomapping.h"

namespace benchfill {

constexpr int PgnsPerScale = 1000;
constexpr int SpnsPerPgn = 10;
constexpr int CanIdsPerScale = 1000;
constexpr int ElementsPerCanId = 8;

enum class Texts { Unique, Repeating };

inline quint8 directionOf(int i)
{
    return i % 2 ? ObjectDataBase::DirectionTransmit : ObjectDataBase::DirectionReceive;
}

// `count` PGNs 0x10000 + i with the SPNs i * SpnsPerPgn + s.
inline bool fillPgnCount(ObjectDataBase& db, quint8 line, int count, Texts texts)
{
    const bool unique = texts == Texts::Unique;
    for (int i = 0; i < count; ++i) {
        ObjectDataBase::PGN group;
        group.direction = directionOf(i);
        group.mappingcount = SpnsPerPgn;
        if (unique) {
            group.name = QStringLiteral("PGN '%1'").arg(i);
            group.desc = QStringLiteral("group %1").arg(i % 97);
            group.priority = 6;
            group.cycletime_ms = 100;
        } else {
            group.name = QStringLiteral("PGN %1").arg(i);
        }
        const quint32 number = quint32(0x10000 + i);
        if (!db.addPGN(line, number, group))
            return false;
        for (int s = 0; s < SpnsPerPgn; ++s) {
            ObjectDataBase::SPN spn;
            spn.pos = quint8(s);
            spn.varname = QStringLiteral("g_spn_%1_%2").arg(i).arg(s);
            if (unique) {
                spn.name = QStringLiteral("SPN %1.%2").arg(i).arg(s);
                spn.datatype = s % 3 == 0 ? 6 : 5;
            } else {
                spn.name = QStringLiteral("Parameter %1").arg(s);
                spn.bitsize = 8;
                spn.bitposition = quint16(8 * s);
            }
            if (!db.addSPN(line, number, group.direction, quint32(i * SpnsPerPgn + s), spn))
                return false;
        }
        if (unique)
            db.updateSPNPositions(line, group.direction, number, true);
    }
    return true;
}

inline bool fillPgns(ObjectDataBase& db, quint8 line, int scale, Texts texts)
{
    return fillPgnCount(db, line, PgnsPerScale * scale, texts);
}

// `count` extended CAN-IDs 0x18000000 + i with the data elements 0 to 7,
// 8 bits apart.
inline bool fillCanIdCount(ObjectDataBase& db, quint8 line, int count, Texts texts)
{
    const bool unique = texts == Texts::Unique;
    for (int i = 0; i < count; ++i) {
        ObjectDataBase::CANID canId;
        canId.name = QStringLiteral("CAN-ID %1").arg(i);
        canId.direction = directionOf(i);
        if (unique)
            canId.cycletime_ms = 10;
        const quint32 id = 0x20000000u | quint32(0x18000000 + i);
        if (!db.addCANID(line, id, canId))
            return false;
        for (int e = 0; e < ElementsPerCanId; ++e) {
            ObjectDataBase::DataElement element;
            element.pos = quint8(e);
            element.bitpos = quint16(8 * e);
            if (unique) {
                element.name = QStringLiteral("Signal %1.%2").arg(i).arg(e);
                element.datatype = 5;
                element.varname = QStringLiteral("g_de_%1_%2").arg(i).arg(e);
            } else {
                element.name = QStringLiteral("Signal %1").arg(e);
                element.bitsize = 8;
            }
            if (!db.addDataElement(line, id, canId.direction, quint32(e), element))
                return false;
        }
    }
    return true;
}

inline bool fillCanIds(ObjectDataBase& db, quint8 line, int scale, Texts texts)
{
    return fillCanIdCount(db, line, CanIdsPerScale * scale, texts);
}

// CANopen objects of a line: the mandatory 0x1000, 0x1001, 0x1017 and 0x1018,
// then ARRAYs from 0x2000 on of sub-index 0 and nine application variables,
// until there are `count` objects (10 sub-objects each on average).
constexpr int SubsPerObject = 10;

inline ObjectDataBase::SUBINDEX_DATA_T subObject(quint16 type, const QString& access, const QString& value,
                                                 quint8 implementation, const QString& varname)
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.name = QStringLiteral("Entry");
    data.datatype = type;
    data.accesstype = access;
    data.defaultvalue = value;
    data.implementation = implementation;
    data.varname = varname;
    data.pdomapping = PDOMapping(PDOMapping::Optional);
    return data;
}

inline bool fillObjects(ObjectDataBase& db, quint8 line, int count)
{
    bool ok = true;
    const auto variable = [&](quint16 index, quint16 type) {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Variable %1").arg(index, 4, 16);
        object.objecttype = CANopen::Variable;
        ok = ok && db.addIndex(line, index, object)
             && db.addSubIndex(line, index, 0, subObject(type, QStringLiteral("ro"), QStringLiteral("0"), 0, QString()));
    };
    variable(0x1000, 7);
    variable(0x1001, 5);
    variable(0x1017, 6);
    ObjectDataBase::INDEX_DATA_T identity;
    identity.name = QStringLiteral("Identity");
    identity.objecttype = CANopen::Record;
    ok = ok && db.addIndex(line, 0x1018, identity)
         && db.addSubIndex(line, 0x1018, 0, subObject(5, QStringLiteral("const"), QStringLiteral("4"), 1, QString()));
    for (quint8 s = 1; s <= 4 && ok; ++s)
        ok = db.addSubIndex(line, 0x1018, s, subObject(7, QStringLiteral("ro"), QStringLiteral("0x1234"), 0, QString()));
    for (int i = 0; i < count - 4 && ok; ++i) {
        const quint16 index = quint16(0x2000 + i);
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Array %1").arg(i);
        object.objecttype = CANopen::Array;
        ok = db.addIndex(line, index, object)
             && db.addSubIndex(line, index, 0,
                               subObject(5, QStringLiteral("const"), QString::number(SubsPerObject - 1), 1, QString()));
        for (int s = 1; s < SubsPerObject && ok; ++s)
            ok = db.addSubIndex(line, index, quint8(s),
                                subObject(7, QStringLiteral("rw"), QString::number(s), 2,
                                          QStringLiteral("value_%1_%2").arg(i).arg(s)));
    }
    return ok;
}

// The three-line project of the generation and MCP benchmarks: line 0
// CANopen with `objects` objects, line 1 J1939 with `pgns` PGNs, line 2 raw
// CAN with `canIds` CAN-IDs, and the settings that make it pass the checks.
// L is (2000, 1000, 1000).
inline bool fillThreeLines(ObjectDataBase& db, int objects, int pgns, int canIds)
{
    bool ok = true;
    for (quint8 line : {0, 1, 2}) {
        if (!db.existsNode(line))
            ok = ok && db.addNode(line, ObjectDataBase::NODE_DATA_T());
    }
    const auto general = [&](const char* item, const char* value) {
        ok = ok && db.setGeneralSetting(QLatin1String(item), QLatin1String(value));
    };
    general("line0type", "1");
    general("line1type", "2");
    general("line2type", "4");
    general("co_node_id", "1,2,3");
    general("receivebuffersize", "10,10,10");
    general("transmitbuffersize", "10,10,10");
    general("co_timer_interval", "1000");
    ok = ok && db.setJ1939Setting(QStringLiteral("bamsupport"), QStringLiteral("1"));
    for (const char* item : {"identitynumber", "manufacturercode", "ecuinstance", "functioninstance", "function",
                             "vehiclesystem", "vehicleinstance", "industrygroup", "startaddress"})
        ok = ok && db.setJ1939Setting(QLatin1String(item), QStringLiteral("1,1,1"));
    return ok && fillObjects(db, 0, objects) && fillPgnCount(db, 1, pgns, Texts::Unique)
           && fillCanIdCount(db, 2, canIds, Texts::Unique);
}

// A project of one CANopen line (line 0) with `objects` objects and no
// virtual objects, with the settings that make it pass the checks.
inline bool fillCANopenLine(ObjectDataBase& db, int objects)
{
    bool ok = db.existsNode(0) || db.addNode(0, ObjectDataBase::NODE_DATA_T());
    const auto general = [&](const char* item, const char* value) {
        ok = ok && db.setGeneralSetting(QLatin1String(item), QLatin1String(value));
    };
    general("line0type", "1");
    general("co_node_id", "1");
    general("receivebuffersize", "10");
    general("transmitbuffersize", "10");
    general("co_timer_interval", "1000");
    return ok && fillObjects(db, 0, objects);
}

} // namespace benchfill
