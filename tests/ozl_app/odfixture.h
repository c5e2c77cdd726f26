#pragma once

#include "objectdatabase.h"

#include <QString>

// A small CANopen line 0: 0x1000 (VAR), 0x1005 "COB-ID SYNC message",
// 0x1A00 mapping 0x2000 sub-index 1 with 8 bits, the RECORD 0x2000 and
// 0xA000 in the network variable segment.
inline ObjectDataBase::SUBINDEX_DATA_T odSub(const QString& name, quint16 type, const QString& value)
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.name = name;
    data.datatype = type;
    data.defaultvalue = value;
    return data;
}

inline void odObject(ObjectDataBase& db, quint16 index, const QString& name, CANopen::ObjectCode code,
                     quint16 type = 7, quint8 line = 0)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    object.objecttype = code;
    object.datatype = type;
    db.addIndex(line, index, object);
}

inline void buildCanopenFixture(ObjectDataBase& db)
{
    db.createNewDataBase();
    db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"));
    odObject(db, 0x1000, QStringLiteral("Device Type"), CANopen::Variable);
    db.addSubIndex(0, 0x1000, 0, odSub(QStringLiteral("Device Type"), 7, QStringLiteral("0x00000191")));
    odObject(db, 0x1005, QStringLiteral("COB-ID SYNC message"), CANopen::Variable);
    db.addSubIndex(0, 0x1005, 0, odSub(QStringLiteral("COB-ID SYNC message"), 7, QStringLiteral("0x80")));
    odObject(db, 0x1A00, QStringLiteral("TPDO1 mapping parameter"), CANopen::Record, 7);
    db.addSubIndex(0, 0x1A00, 0, odSub(QStringLiteral("Number of mapped objects"), 5, QStringLiteral("1")));
    // The mapping value packs three fields: 0x2000 is the index, 0x01 the sub-index and 0x08 the
    // length in bits. It refers to "Output 1" below, so both have to change together.
    db.addSubIndex(0, 0x1A00, 1, odSub(QStringLiteral("Mapping entry 1"), 7, QStringLiteral("0x20000108")));
    odObject(db, 0x2000, QStringLiteral("Outputs"), CANopen::Record, 5);
    db.addSubIndex(0, 0x2000, 0, odSub(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("2")));
    db.addSubIndex(0, 0x2000, 1, odSub(QStringLiteral("Output 1"), 5, QStringLiteral("0")));
    db.addSubIndex(0, 0x2000, 2, odSub(QStringLiteral("Output 2"), 5, QStringLiteral("0")));
    odObject(db, 0xA000, QStringLiteral("Network variable"), CANopen::Variable, 5);
    db.addSubIndex(0, 0xA000, 0, odSub(QStringLiteral("Network variable"), 5, QStringLiteral("0")));
}
