#pragma once

#include "objectdatabase.h"

#include <QList>
#include <QString>

// A small raw CAN project on line 0 (line type 4):
//   transmit 0x7ff "Brake": UNSIGNED8 "speed" at 0, UNSIGNED16 "load" at 8,
//            managed BOOLEAN at 24 (descriptions "d0".."d2", bit sizes 10..12)
//   transmit ext 0x100 "Engine": no elements
//   receive  0x123 "Status": REAL32 (code 8, not offered) "level" at 0
namespace rawcanfixture {

constexpr quint8 Tx = ObjectDataBase::DirectionTransmit;
constexpr quint8 Rx = ObjectDataBase::DirectionReceive;
constexpr quint32 Ext = 0x20000000u;

struct Element
{
    quint16 datatype;
    quint16 position;
    const char* variable;
    quint8 implementation;
};

inline void addCanId(ObjectDataBase& db, quint32 id, quint8 direction, const QString& name,
                     const QList<Element>& elements, quint8 line = 0)
{
    ObjectDataBase::CANID record;
    record.id = id;
    record.name = name;
    record.direction = direction;
    record.cycletime_ms = 100;
    record.inhibittime_ms = 10;
    record.mappingcount = quint16(elements.size());
    db.addCANID(line, id, record);
    quint32 number = 0;
    for (const Element& entry : elements) {
        ObjectDataBase::DataElement element;
        element.pos = quint8(number);
        element.name = QStringLiteral("Signal %1").arg(number);
        element.desc = QStringLiteral("d%1").arg(number);
        element.datatype = entry.datatype;
        element.bitpos = entry.position;
        element.varname = QString::fromLatin1(entry.variable);
        element.implementation = entry.implementation;
        element.bitsize = quint16(10 + number);
        db.addDataElement(line, id, direction, number, element);
        ++number;
    }
}

inline void build(ObjectDataBase& db)
{
    db.createNewDataBase();
    db.addNode(0, ObjectDataBase::NODE_DATA_T());
    db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("4"));
    addCanId(db, 0x7FF, Tx, QStringLiteral("Brake"), {{5, 0, "speed", 2}, {6, 8, "load", 2}, {1, 24, "", 0}});
    addCanId(db, 0x100 | Ext, Tx, QStringLiteral("Engine"), {});
    addCanId(db, 0x123, Rx, QStringLiteral("Status"), {{8, 0, "level", 2}});
}

} // namespace rawcanfixture
