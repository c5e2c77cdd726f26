/*
 * Fills a database in memory with a small fixed project. build() starts from an empty database,
 * adds the nodes and line types, and then passes the entries to the helpers, each of which fills
 * one record and adds it. Parents go in before their children: an index before its sub-indexes, a
 * group before its parameters, a frame before its data element. Fields that no helper sets keep
 * the defaults of their record type.
 */
#pragma once

#include "objectdatabase.h"

#include <QString>

// A project for the text search: line 0 CANopen, line 1 J1939, line 2 raw
// CAN, line 3 CANopen and J1939, each with names and descriptions in
// several spellings of "speed".
namespace toolsfixture {

// Every object is entered as a Record, including those that get no sub-indexes, such as 0x3000.
inline void object(ObjectDataBase& db, quint8 line, quint16 index, const QString& name,
                   const QString& description = QString())
{
    ObjectDataBase::INDEX_DATA_T data;
    data.name = name;
    data.description = description;
    data.objecttype = CANopen::Record;
    db.addIndex(line, index, data);
}

inline void sub(ObjectDataBase& db, quint8 line, quint16 index, quint8 subIndex, const QString& name,
                const QString& description = QString())
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.name = name;
    data.description = description;
    db.addSubIndex(line, index, subIndex, data);
}

inline void pgn(ObjectDataBase& db, quint8 line, quint32 number, quint8 direction, const QString& name)
{
    ObjectDataBase::PGN group;
    group.name = name;
    group.direction = direction;
    db.addPGN(line, number, group);
}

// The group is addressed by number and direction together, so both have to repeat the values given
// to pgn().
inline void spn(ObjectDataBase& db, quint8 line, quint32 group, quint8 direction, quint32 number,
                const QString& name)
{
    ObjectDataBase::SPN parameter;
    parameter.name = name;
    db.addSPN(line, group, direction, number, parameter);
}

constexpr quint8 rx = ObjectDataBase::DirectionReceive;
constexpr quint8 tx = ObjectDataBase::DirectionTransmit;
// An extended identifier: bit 29 set above the 29-bit number 0x181.
constexpr quint32 kExtendedId = 0x20000181;

inline void build(ObjectDataBase& db)
{
    db.createNewDataBase();
    for (quint8 line = 0; line < 4; ++line)
        db.addNode(line, ObjectDataBase::NODE_DATA_T());
    db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"));
    db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("2"));
    db.setGeneralSetting(QStringLiteral("line2type"), QStringLiteral("4"));
    db.setGeneralSetting(QStringLiteral("line3type"), QStringLiteral("5"));

    object(db, 0, 0x1000, QStringLiteral("Device type"));
    // The parent's name lacks the word, so a search finds this entry only if it looks below
    // objects that do not match themselves.
    sub(db, 0, 0x1000, 0x0a, QStringLiteral("Speed limit"));
    object(db, 0, 0x2000, QStringLiteral("Speed"), QStringLiteral("Motor speed"));
    sub(db, 0, 0x2000, 0, QStringLiteral("Speedometer"));
    sub(db, 0, 0x2000, 1, QStringLiteral("SPEED raw"), QStringLiteral("a.b value"));
    // Pairs with "a.b value" above: searched as plain text, "a.b" matches only that one, while as
    // a regular expression it matches "axb" too.
    object(db, 0, 0x2001, QStringLiteral("MotorOld"), QStringLiteral("axb"));
    object(db, 0, 0x3000, QStringLiteral("speed"));

    pgn(db, 1, 0xFEF1, rx, QStringLiteral("Speed group"));
    spn(db, 1, 0xFEF1, rx, 84, QStringLiteral("Wheel Speed"));
    pgn(db, 1, 0xF004, tx, QStringLiteral("Engine"));
    spn(db, 1, 0xF004, tx, 190, QStringLiteral("Engine speed"));

    ObjectDataBase::CANID frame;
    frame.name = QStringLiteral("Speed frame");
    frame.direction = tx;
    db.addCANID(2, kExtendedId, frame);
    ObjectDataBase::DataElement element;
    element.name = QStringLiteral("Speed value");
    db.addDataElement(2, kExtendedId, tx, 1, element);

    object(db, 3, 0x2000, QStringLiteral("Speed"));
    pgn(db, 3, 0xFEF1, rx, QStringLiteral("Speed"));
}

}  // namespace toolsfixture
