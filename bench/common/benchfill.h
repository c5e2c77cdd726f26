#pragma once

// The J1939 and raw CAN content of the big benchmark projects, shared by
// the benchmark programs. Scale 1 is 1,000 PGNs with 10,000 SPNs and 1,000
// CAN-IDs with 8,000 data elements; half of them transmit, half receive.
//
// Texts::Unique gives every group, parameter and signal a name of its own
// plus descriptions, priorities, cycle times and data types (positions of
// the SPNs from updateSPNPositions); Texts::Repeating repeats the parameter
// and signal names per position and places every value in 8 bits.

#include "objectdatabase.h"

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

// PGN 0x10000 + i with the SPNs i * SpnsPerPgn + s.
inline bool fillPgns(ObjectDataBase& db, quint8 line, int scale, Texts texts)
{
    const bool unique = texts == Texts::Unique;
    for (int i = 0; i < PgnsPerScale * scale; ++i) {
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

// Extended CAN-ID 0x18000000 + i with the data elements 0 to 7, 8 bits apart.
inline bool fillCanIds(ObjectDataBase& db, quint8 line, int scale, Texts texts)
{
    const bool unique = texts == Texts::Unique;
    for (int i = 0; i < CanIdsPerScale * scale; ++i) {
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

} // namespace benchfill
