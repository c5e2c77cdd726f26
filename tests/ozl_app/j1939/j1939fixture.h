#pragma once

#include "objectdatabase.h"

#include <QList>
#include <QString>

// A small J1939 project on line 0 (line type 2):
//   transmit 61444 "Engine speed": SPN 1 UNSIGNED8 at bit 0, SPN 2 and 3
//            4-bit fields (code 102) at bits 8 and 12, application
//            variables "speed", "mode", "state"
//   transmit 61445 "Engine load": SPN 10 UNSIGNED16 at bit 0
//   transmit 59904 (0xEA00), 60928 (0xEE00): stored groups the stack handles
//   transmit 0x1F001 "Data page group": field 1 UNSIGNED8
//   receive  65265 "Vehicle speed": SPN 84 UNSIGNED16 at 0, SPN 70 UNSIGNED8 at 16
//   receive  61219 (0xEF23) "Destination group": SPN 7 UNSIGNED8
namespace j1939fixture {

constexpr quint8 Tx = ObjectDataBase::DirectionTransmit;
constexpr quint8 Rx = ObjectDataBase::DirectionReceive;

struct Spn
{
    quint32 number;
    quint16 datatype;
    quint16 position;
    const char* variable;
};

inline void addGroup(ObjectDataBase& db, quint32 pgn, quint8 direction, const QString& name, const QList<Spn>& spns,
                     quint8 line = 0)
{
    ObjectDataBase::PGN group;
    group.name = name;
    group.number = pgn;
    group.direction = direction;
    group.priority = 6;
    group.mappingcount = quint16(spns.size());
    db.addPGN(line, pgn, group);
    quint8 pos = 0;
    for (const Spn& entry : spns) {
        ObjectDataBase::SPN spn;
        spn.pos = pos++;
        spn.name = QStringLiteral("Parameter %1").arg(entry.number);
        spn.datatype = entry.datatype;
        spn.bitposition = entry.position;
        spn.pgnnumber = pgn;
        spn.direction = direction;
        spn.spnnumber = entry.number;
        spn.varname = QString::fromLatin1(entry.variable);
        db.addSPN(line, pgn, direction, entry.number, spn);
    }
}

inline void build(ObjectDataBase& db)
{
    db.createNewDataBase();
    ObjectDataBase::NODE_DATA_T node;
    db.addNode(0, node);
    db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2"));
    addGroup(db, 61444, Tx, QStringLiteral("Engine speed"),
             {{1, 5, 0, "speed"}, {2, 102, 8, "mode"}, {3, 102, 12, "state"}});
    addGroup(db, 61445, Tx, QStringLiteral("Engine load"), {{10, 6, 0, "load"}});
    addGroup(db, 59904, Tx, QStringLiteral("Stored request"), {});
    addGroup(db, 60928, Tx, QStringLiteral("Stored address claim"), {});
    addGroup(db, 0x1F001, Tx, QStringLiteral("Data page group"), {{1, 5, 0, "field"}});
    addGroup(db, 65265, Rx, QStringLiteral("Vehicle speed"), {{84, 6, 0, "vehicle"}, {70, 5, 16, "brake"}});
    addGroup(db, 61219, Rx, QStringLiteral("Destination group"), {{7, 5, 0, "target"}});
}

} // namespace j1939fixture
