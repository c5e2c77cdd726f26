#pragma once

#include "objectdatabase.h"
#include "odfixture.h"

#include <QString>

// A three-line project for the comparison: line 0 CANopen (the objects of
// odfixture.h), line 1 J1939 with two transmit PGNs of two SPNs each, one
// receive PGN and the address claim 0xEE00, line 2 raw CAN with a transmit
// CAN-ID of two data elements; a few general and J1939 settings.
namespace comparefixture {

inline ObjectDataBase::SPN spn(quint8 pos, const QString& name)
{
    ObjectDataBase::SPN data;
    data.pos = pos;
    data.name = name;
    data.datatype = 5;
    data.bitsize = 8;
    data.bitposition = quint16(8 * pos);
    return data;
}

inline bool addPgn(ObjectDataBase& db, quint8 line, quint32 number, quint8 direction, const QString& name)
{
    ObjectDataBase::PGN group;
    group.name = name;
    group.direction = direction;
    group.priority = 6;
    group.cycletime_ms = 100;
    return db.addPGN(line, number, group);
}

inline bool addCanId(ObjectDataBase& db, quint8 line, quint32 id, quint8 direction, const QString& name)
{
    ObjectDataBase::CANID canId;
    canId.name = name;
    canId.direction = direction;
    canId.cycletime_ms = 10;
    return db.addCANID(line, id, canId);
}

inline ObjectDataBase::DataElement element(quint8 pos, const QString& name)
{
    ObjectDataBase::DataElement data;
    data.pos = pos;
    data.name = name;
    data.datatype = 5;
    data.bitsize = 8;
    data.bitpos = quint16(8 * pos);
    return data;
}

constexpr quint8 tx = ObjectDataBase::DirectionTransmit;
constexpr quint8 rx = ObjectDataBase::DirectionReceive;

inline void buildProject(ObjectDataBase& db)
{
    buildCanopenFixture(db);
    db.addNode(1, ObjectDataBase::NODE_DATA_T());
    db.addNode(2, ObjectDataBase::NODE_DATA_T());
    db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("2"));
    db.setGeneralSetting(QStringLiteral("line2type"), QStringLiteral("4"));
    db.setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("1,2,3"));
    db.setGeneralSetting(QStringLiteral("receivebuffersize"), QStringLiteral("10,10,10"));
    db.setJ1939Setting(QStringLiteral("bamsupport"), QStringLiteral("1"));
    db.setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x80"));

    addPgn(db, 1, 0xFEF1, tx, QStringLiteral("Cruise Control"));
    db.addSPN(1, 0xFEF1, tx, 84, spn(0, QStringLiteral("Wheel speed")));
    db.addSPN(1, 0xFEF1, tx, 70, spn(1, QStringLiteral("Parking brake")));
    addPgn(db, 1, 0xFEF2, tx, QStringLiteral("Fuel Economy"));
    db.addSPN(1, 0xFEF2, tx, 183, spn(0, QStringLiteral("Fuel rate")));
    db.addSPN(1, 0xFEF2, tx, 184, spn(1, QStringLiteral("Instantaneous fuel economy")));
    addPgn(db, 1, 0xEE00, tx, QStringLiteral("Address Claimed"));
    addPgn(db, 1, 0xFEE5, rx, QStringLiteral("Engine Hours"));
    db.addSPN(1, 0xFEE5, rx, 247, spn(0, QStringLiteral("Total hours")));

    addCanId(db, 2, 0x181, tx, QStringLiteral("Status"));
    db.addDataElement(2, 0x181, tx, 0, element(0, QStringLiteral("State")));
    db.addDataElement(2, 0x181, tx, 1, element(1, QStringLiteral("Error")));
    addCanId(db, 2, 0x201, rx, QStringLiteral("Command"));
    db.addDataElement(2, 0x201, rx, 0, element(0, QStringLiteral("Request")));
    // As every opened project has them: the SPN count of each PGN.
    db.updatePGNMappingCounts();
}

// A second database with the same content, through a saved file.
inline bool copyProject(ObjectDataBase& source, ObjectDataBase& copy, const QString& path)
{
    return source.saveDatabase(path) && copy.openDataBase(path, true);
}

}  // namespace comparefixture
