/*
 * Builds one database that is hard to carry through another format unchanged, and reduces a
 * database to plain text lists that can be compared. The small helpers supply records whose texts
 * contain quotes, blanks and line breaks; buildFixture() stores them through the ObjectDataBase
 * API and uses direct SQL for several further tables. dumpDatabase() then reads the tables back
 * from the SQLite catalogue, so it does not depend on which records were put in. Comparing the
 * dumps of a project before and after a conversion shows the tables and rows that differ.
 */
#pragma once

// A project with every kind of record on three lines (0 CANopen, 1 J1939,
// 2 raw CAN), and a table-by-table dump of a project for comparisons.

#include "objectdatabase.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "databaseobjectshelpers.h"

namespace textform {

using Index = ObjectDataBase::INDEX_DATA_T;
using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// The object tests' full sub-object, with texts the text form must keep as they are.
inline Sub richSub()
{
    // The changed texts cover outer and doubled blanks, a line break, double quotes, a backslash
    // and characters such as ; = [ ] % that a text format may use for itself, plus one character
    // outside ASCII.
    Sub s = objecttest::fullSub();
    s.defaultvalue = QStringLiteral("  Hello  World ");
    s.description = QStringLiteral("line one\nline \"two\"; = [x] \\ %");
    s.denotation = QStringLiteral("Speed (DCF) \u00b5");
    return s;
}

// The variable name is derived from the name: "Engine speed" becomes "v_Engine_speed". SPN number
// and direction are not set in the record; buildFixture() passes them as arguments of addSPN().
inline ObjectDataBase::SPN spn(quint8 pos, const QString& name, quint16 bitposition, quint16 bitsize)
{
    ObjectDataBase::SPN s;
    s.pos = pos;
    s.name = name;
    s.desc = name + QStringLiteral(" 'desc'");
    s.defaultvalue = QStringLiteral("0x1F");
    s.datatype = 6;
    s.implementation = 1;
    s.varname = QStringLiteral("v_") + name.simplified().replace(QLatin1Char(' '), QLatin1Char('_'));
    s.bitsize = bitsize;
    s.slot_df = 3;
    s.bitposition = bitposition;
    return s;
}

// The name goes into the variable name unchanged, so it should hold no blanks. The negative
// default value complements the hexadecimal one of spn().
inline ObjectDataBase::DataElement element(quint8 pos, const QString& name, quint16 bitpos)
{
    ObjectDataBase::DataElement e;
    e.pos = pos;
    e.name = name;
    e.desc = QStringLiteral("element ") + name;
    e.defaultvalue = QStringLiteral("-3");
    e.datatype = 3;
    e.implementation = 0;
    e.varname = QStringLiteral("de_") + name;
    e.bitsize = 8;
    e.bitpos = bitpos;
    return e;
}

// The values stand for the ? placeholders of the statement in their order, which keeps texts with
// single quotes out of the SQL itself.
inline bool exec(ObjectDataBase& db, const QString& statement, const QVariantList& values = {})
{
    QSqlQuery query = db.newQuery();
    return db.queryExec(query, statement, values);
}

// Lines 0 (CANopen), 1 (J1939) and 2 (raw CAN) with objects, sub-objects,
// PGNs and SPNs (one number in both directions), CAN-IDs and data elements,
// UDS services, all settings tables and the global tables.
inline bool buildFixture(ObjectDataBase& db)
{
    // Steps joined to ok are skipped after the first failure, and the final result is then false.
    // Calls that stand alone, such as setDescriptionLine() and the UDS setters, run in any case
    // and do not influence the result.
    bool ok = db.createNewDataBase();
    ObjectDataBase::NODE_DATA_T node;
    node.name = QStringLiteral("Line 'one'");
    node.outputpath = QStringLiteral("/tmp/out  dir");
    node.tpdocnt = 4;
    node.ismaster = true;
    ok = ok && db.addNode(1, node);
    node.name = QStringLiteral("raw");
    node.generatedcf = false;
    ok = ok && db.addNode(2, node);
    ok = ok && db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"))
        && db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("2"))
        && db.setGeneralSetting(QStringLiteral("line2type"), QStringLiteral("4"))
        && db.setGeneralSetting(QStringLiteral("user_defines"), QStringLiteral("#define A 'x'\n#define B \"y\""))
        && db.setGeneralSetting(QStringLiteral("item with blanks"), QStringLiteral(" padded , list "))
        && db.setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x80,0x81"))
        && db.setEnergyBusSetting(QStringLiteral("device_1"), QStringLiteral("motor"))
        && db.setMiscSetting(QStringLiteral("Note"), QStringLiteral("it's"));
    db.setDescriptionLine(1);
    ok = ok && db.setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("Vendor of line 1"));
    db.setDescriptionLine(0);
    ok = ok && db.setDescriptionSetting(QStringLiteral("ProductName"), QStringLiteral("Product 'zero'"));

    Index deviceType;
    deviceType.name = QStringLiteral("Device type");
    deviceType.datatype = 7;
    ok = ok && db.addIndex(0, 0x1000, deviceType);
    Sub plain;
    plain.name = QStringLiteral("Device type");
    plain.defaultvalue = QStringLiteral("0x00000191");
    ok = ok && db.addSubIndex(0, 0x1000, 0, plain);

    Index record = objecttest::fullIndex();
    record.device_class = QStringLiteral("rpdo");
    ok = ok && db.addIndex(0, 0x1a00, record);
    Sub count;
    count.name = QStringLiteral("Highest sub-index");
    count.defaultvalue = QStringLiteral("10");
    ok = ok && db.addSubIndex(0, 0x1a00, 0, count) && db.addSubIndex(0, 0x1a00, 0x0a, richSub());
    // A default value made only of blanks must stay distinct from an empty one, while the cleared
    // fields test the absence of content. Sub-index 0xff is the largest a quint8 can hold.
    Sub blanks = richSub();
    blanks.defaultvalue = QStringLiteral("   ");
    blanks.metadata.clear();
    blanks.denotation.clear();
    ok = ok && db.addSubIndex(0, 0x1a00, 0xff, blanks);
    Index manufacturer;
    manufacturer.name = QStringLiteral("Gr\u00f6\u00dfe");
    // A sub-object with nothing set shows whether the defaults of the record survive.
    ok = ok && db.addIndex(0, 0x2000, manufacturer) && db.addSubIndex(0, 0x2000, 0, Sub());

    ok = ok && db.addIndex(1, 0x1000, deviceType) && db.addSubIndex(1, 0x1000, 0, plain);

    ObjectDataBase::PGN pgn;
    pgn.name = QStringLiteral("EEC1 'rx'");
    pgn.desc = QStringLiteral("engine");
    pgn.priority = 3;
    pgn.cycletime_ms = 10;
    pgn.inhibittime_ms = 2;
    pgn.direction = ObjectDataBase::DirectionReceive;
    pgn.mappingcount = 2;  // the SPN count, as the repairs at open keep it
    ok = ok && db.addPGN(1, 61444, pgn);
    // The SPN at position 1 starts at bit 24 and the one at position 2 at bit 0, so the order of
    // positions cannot be derived from the bits.
    ok = ok && db.addSPN(1, 61444, ObjectDataBase::DirectionReceive, 190, spn(1, QStringLiteral("Engine speed"), 24, 16));
    ok = ok && db.addSPN(1, 61444, ObjectDataBase::DirectionReceive, 899, spn(2, QStringLiteral("Torque mode"), 0, 4));
    // Reusing the record carries priority, cycle time and inhibit time over to the transmit group.
    // PGN 61444 and SPN 190 now exist in both directions, so a number alone does not identify
    // them.
    pgn.name = QStringLiteral("EEC1 tx");
    pgn.direction = ObjectDataBase::DirectionTransmit;
    pgn.issafe = 1;
    pgn.srvt_ms = 100;
    pgn.FD_TrailerFormat = 1;
    pgn.FD_AssuranceType = 2;
    pgn.FD_AssuranceDataSize = 4;
    pgn.multisourceaddress = 1;
    pgn.safetytype = 2;
    pgn.FD_DataId = 0x12345;
    pgn.mappingcount = 1;
    ok = ok && db.addPGN(1, 61444, pgn);
    ok = ok && db.addSPN(1, 61444, ObjectDataBase::DirectionTransmit, 190, spn(1, QStringLiteral("Speed tx"), 8, 8));
    // Starts from a fresh record so that the safety and FD fields above do not reach the third
    // group.
    pgn = ObjectDataBase::PGN();
    pgn.name = QStringLiteral("Temperature");
    pgn.direction = ObjectDataBase::DirectionTransmit;
    pgn.mappingcount = 1;
    ok = ok && db.addPGN(1, 65262, pgn);
    ok = ok && db.addSPN(1, 65262, ObjectDataBase::DirectionTransmit, 110, spn(1, QStringLiteral("Coolant"), 0, 8));

    ObjectDataBase::CANID id;
    id.name = QStringLiteral("Status");
    id.desc = QStringLiteral("status 'frame'");
    id.cycletime_ms = 100;
    id.direction = ObjectDataBase::DirectionTransmit;
    ok = ok && db.addCANID(2, 0x181, id);
    ok = ok && db.addDataElement(2, 0x181, ObjectDataBase::DirectionTransmit, 1, element(1, QStringLiteral("a"), 0));
    ok = ok && db.addDataElement(2, 0x181, ObjectDataBase::DirectionTransmit, 2, element(2, QStringLiteral("b"), 8));
    // CAN-ID 0x181 is added a second time for the other direction. Description and cycle time
    // still come from the first record, and the single element starts at bit 4 instead of 0.
    id.name = QStringLiteral("Command");
    id.direction = ObjectDataBase::DirectionReceive;
    ok = ok && db.addCANID(2, 0x181, id);
    ok = ok && db.addDataElement(2, 0x181, ObjectDataBase::DirectionReceive, 1, element(1, QStringLiteral("c"), 4));
    id.name = QStringLiteral("Extended");
    id.direction = ObjectDataBase::DirectionTransmit;
    // Bit 29 lies just above the 29 bits of an extended identifier, which occupy bits 0 to 28. The
    // stored number is 0x38FF1234.
    ok = ok && db.addCANID(2, (1u << 29) | 0x18FF1234u, id);

    db.setUDSServiceActive(0, UDS::SID(0x22), true);
    db.setUDSServiceSessions(0, UDS::SID(0x22), QStringLiteral("1,3'x"));
    db.setUDSServiceUserLevels(0, UDS::SID(0x22), QStringLiteral("2"));
    db.setUDSAuthentication(0, UDS::SID(0x22), QStringLiteral("key \"a\""));
    db.setUDSServiceActive(2, UDS::SID(0x11), false);

    // These inserts name no columns, so the values must match each table's columns in number and
    // order. A column added to one of the tables makes its insert fail and the fixture return
    // false. Signals keeps its name as an id of Strings, hence the getStringId() call.
    ok = ok && exec(db, QStringLiteral("insert into Connections values(0, 6656, 10, 1, 4096, 0, 2)"))
        && exec(db, QStringLiteral("insert into LockedMappings values(0, 6656)"))
        && exec(db, QStringLiteral("insert into LockedPDOs values(1, 5120)"))
        && exec(db, QStringLiteral("insert into VirtualNodes values(3, 1, 5, ?)"), {QStringLiteral("virtual 'v'")})
        && exec(db, QStringLiteral("insert into SignalGroups values(2, ?)"), {QStringLiteral("group one")})
        && exec(db, QStringLiteral("insert into Signals values(7, 0, ?, 7, 'rw', '5', 2, 0, 1, 0, 0, 0, 0, 0)"),
                {db.getStringId(QStringLiteral("signal name"))})
        && exec(db, QStringLiteral("insert into Groups values(?, '0,1')"), {QStringLiteral("all lines")});
    return ok;
}

// Every table but Strings, one sorted line per row, with the texts of
// Strings ids in place of the ids and NULL shown like an empty text. The
// file hash and tamper log items are left out: they describe the file.
inline QMap<QString, QStringList> dumpDatabase(ObjectDataBase& db)
{
    // The line number at the end is cut off to find the kind of table: "SubObjects0" gives
    // "SubObjects". A table that does not match gives an empty base and is then compared by its
    // full name. A new column holding a Strings id has to be listed below, or the dump shows the
    // bare id, which can differ between equal projects.
    static const QRegularExpression lineTable(QStringLiteral("^(Objects|SubObjects|PGNs|SPNs|CANIDs|DataElements)\\d+$"));
    auto stringColumns = [](const QString& table) -> QStringList {
        const QString base = lineTable.match(table).captured(1);
        if (base == QLatin1String("Objects"))
            return {QStringLiteral("name"), QStringLiteral("description"), QStringLiteral("device_class")};
        if (base == QLatin1String("SubObjects"))
            return {QStringLiteral("name"), QStringLiteral("description"), QStringLiteral("denotation")};
        if (!base.isEmpty())
            return {QStringLiteral("name"), QStringLiteral("desc")};
        if (table == QLatin1String("Signals"))
            return {QStringLiteral("name")};
        return {};
    };

    QMap<QString, QStringList> dump;
    QStringList tables;
    QSqlQuery query = db.newQuery();
    if (!query.exec(QStringLiteral("select name from sqlite_master where type = 'table' order by name")))
        return dump;
    while (query.next())
        tables << query.value(0).toString();
    for (const QString& table : qAsConst(tables)) {
        if (table == QLatin1String("Strings") || table.startsWith(QLatin1String("sqlite_")))
            continue;
        QSqlQuery rows = db.newQuery();
        // A table that cannot be read is missing from the result, whereas an empty table appears
        // with an empty list.
        if (!rows.exec(QStringLiteral("select * from %1").arg(table)))
            continue;
        const QSqlRecord record = rows.record();
        const QStringList ids = stringColumns(table);
        QStringList lines;
        while (rows.next()) {
            if (table == QLatin1String("MiscSettings")
                && (rows.value(0).toString() == QLatin1String("FileHash")
                    || rows.value(0).toString() == QLatin1String("TamperLog")))
                continue;
            QStringList fields;
            for (int c = 0; c < record.count(); ++c) {
                const QVariant value = rows.value(c);
                QString text;
                if (ids.contains(record.fieldName(c)))
                    text = db.getString(value.toUInt());
                else if (value.metaType().id() == QMetaType::QByteArray)
                    text = QString::fromLatin1(value.toByteArray().toHex());
                else
                    text = value.toString();
                fields << record.fieldName(c) + QLatin1Char('=') + text;
            }
            lines << fields.join(QLatin1Char('|'));
        }
        // The select asks for no order, so sorting makes the dump independent of the order of
        // insertion. The order is that of text: a line starting "pos=10" comes before one starting
        // "pos=2".
        lines.sort();
        dump.insert(table, lines);
    }
    return dump;
}

} // namespace textform
