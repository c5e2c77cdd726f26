#pragma once

// The objects the object masks edit, on one CANopen line, with application
// objects to map:
//   0x1006 "0x2710", 0x1016 (nodes 5 and 6, 1000 ms), 0x1017 "0x3E8",
//   0x1030 ("0x12D10420", "0x19410000"), RPDO 1 (0x1400, 0x1600), TPDO 1
//   (0x1800 with type 200, inhibit "1005", event 100; 0x1A00 mapping
//   0x6000:1 and 0x6001:2), SRDO 1 mapping (0x1381), 0x1F80 "0x5", 0x1F81
//   (two slaves), the MPDO scanner 0x1FA0 and dispatcher 0x1FD0;
//   0x6000 (eight TPDO-mappable UNSIGNED8), 0x6001 (UNSIGNED16 "Analog
//   input"), 0x6200 (RPDO-mappable UNSIGNED8 outputs), 0x2100 a mappable
//   UNSIGNED32 with a denotation.

#include "objectdatabase.h"

#include <QItemSelectionModel>
#include <QList>
#include <QString>
#include <QTableWidget>

namespace maskfixture {

using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// Fills one sub-index record without storing it. An entry is not PDO-mappable unless the caller
// passes a mapping, and fields not set here, such as the denotation, are left for the caller to
// fill in before the record goes to object.
inline Sub sub(const QString& name, quint16 type, const QString& access, const QString& value,
               PDOMapping::PDOMappingType mapping = PDOMapping::NotMappable)
{
    Sub data;
    data.name = name;
    data.datatype = type;
    data.accesstype = access;
    data.defaultvalue = value;
    data.pdomapping = PDOMapping(mapping);
    return data;
}

// Adds the index first and then its sub-indices in list order. It stops at the first failure and
// does not undo what was already added, so a database is not to be used after a false result.
inline bool object(ObjectDataBase& db, quint8 line, quint16 index, const QString& name, CANopen::ObjectCode code,
                   const QList<QPair<quint8, Sub>>& subs)
{
    ObjectDataBase::INDEX_DATA_T record;
    record.name = name;
    record.objecttype = code;
    // A Variable takes the type of its first listed sub-index: 0x1017 gets 6 (UNSIGNED16) from its
    // only entry. Arrays, records and a Variable without entries get 7 (UNSIGNED32), whatever
    // their entries hold, so the entry types have to be given in subs.
    record.datatype = code == CANopen::Variable && !subs.isEmpty() ? subs.first().second.datatype : 7;
    if (!db.addIndex(line, index, record))
        return false;
    for (const auto& entry : subs) {
        if (!db.addSubIndex(line, index, entry.first, entry.second))
            return false;
    }
    return true;
}

// Makes the UNSIGNED8 entry for sub-index 0. The value is the highest sub-index and not the number
// of entries: 0x1400 below says 5 although it has no sub-indices 3 and 4. The mapping objects pass
// "const" in place of the default "ro".
inline Sub count(const QString& value, const QString& access = QStringLiteral("ro"))
{
    return sub(QStringLiteral("Highest sub-index supported"), 5, access, value);
}

// A list object: sub-index 0 the count, then the entries as UNSIGNED32 (or `type`).
inline bool listObject(ObjectDataBase& db, quint8 line, quint16 index, const QString& name, const QString& entryName,
                       const QStringList& values, quint16 type = 7, const QString& access = QStringLiteral("rw"))
{
    // The count follows from the list, so the two cannot disagree: the two values of 0x1016 give
    // sub-index 0 the text "2" and fill sub-indices 1 and 2. An empty list gives a count of "0"
    // alone. Sub-indices are quint8, which limits a list to 255 values.
    QList<QPair<quint8, Sub>> subs{{0, count(QString::number(values.size()))}};
    for (int i = 0; i < values.size(); ++i)
        subs.append({quint8(i + 1), sub(entryName.arg(i + 1), type, access, values[i])});
    return object(db, line, index, name, CANopen::Array, subs);
}

// Adds the objects that the PDO mapping entries refer to. The && chain ends at the first object
// that fails, and the later ones are then not created.
inline bool addApplicationObjects(ObjectDataBase& db, quint8 line)
{
    QList<QPair<quint8, Sub>> inputs{{0, count(QStringLiteral("8"))}};
    for (quint8 i = 1; i <= 8; ++i)
        inputs.append({i, sub(QStringLiteral("Input %1").arg(i), 5, QStringLiteral("ro"), QStringLiteral("0"),
                              PDOMapping::TPDO)});
    QList<QPair<quint8, Sub>> outputs{{0, count(QStringLiteral("2"))}};
    for (quint8 i = 1; i <= 2; ++i)
        outputs.append({i, sub(QStringLiteral("Output %1").arg(i), 5, QStringLiteral("rw"), QStringLiteral("0"),
                               PDOMapping::RPDO)});
    // Optional mapping and a denotation distinguish this object from the inputs and outputs, which
    // are tied to one PDO direction and have no denotation. The denotation is set separately
    // because sub has no parameter for it.
    Sub counter = sub(QStringLiteral("Counter"), 7, QStringLiteral("rw"), QStringLiteral("0"), PDOMapping::Optional);
    counter.denotation = QStringLiteral("Cycle counter");
    return object(db, line, 0x6000, QStringLiteral("Digital inputs"), CANopen::Array, inputs)
        && object(db, line, 0x6001, QStringLiteral("Analog inputs"), CANopen::Array,
                  {{0, count(QStringLiteral("2"))},
                   {1, sub(QStringLiteral("Analog input 1"), 6, QStringLiteral("ro"), QStringLiteral("0"),
                           PDOMapping::TPDO)},
                   {2, sub(QStringLiteral("Analog input 2"), 6, QStringLiteral("ro"), QStringLiteral("0"),
                           PDOMapping::TPDO)}})
        && object(db, line, 0x6200, QStringLiteral("Digital outputs"), CANopen::Array, outputs)
        && object(db, line, 0x2100, QStringLiteral("Counter"), CANopen::Variable, {{0, counter}});
}

// Adds the communication objects, again up to the first failure. Mapping values hold index,
// sub-index and length in bits: 0x60010210 is 0x6001, sub-index 2, 0x10 = 16 bits. Heartbeat
// entries hold the node above the time: 0x000503E8 is node 5 with 0x03E8 = 1000 ms. The dispatcher
// value needs more than 32 bits, hence type 27 (UNSIGNED64) instead of the default 7.
inline bool addCommunicationObjects(ObjectDataBase& db, quint8 line)
{
    const QString rw = QStringLiteral("rw");
    const QString cnst = QStringLiteral("const");
    return object(db, line, 0x1006, QStringLiteral("Communication cycle period"), CANopen::Variable,
                  {{0, sub(QStringLiteral("Communication cycle period"), 7, rw, QStringLiteral("0x2710"))}})
        && listObject(db, line, 0x1016, QStringLiteral("Consumer heartbeat time"),
                      QStringLiteral("Consumer heartbeat time %1"),
                      {QStringLiteral("0x000503E8"), QStringLiteral("0x000603E8")})
        && object(db, line, 0x1017, QStringLiteral("Producer heartbeat time"), CANopen::Variable,
                  {{0, sub(QStringLiteral("Producer heartbeat time"), 6, rw, QStringLiteral("0x3E8"))}})
        && listObject(db, line, 0x1030, QStringLiteral("Version information"), QStringLiteral("Version %1"),
                      {QStringLiteral("0x12D10420"), QStringLiteral("0x19410000")}, 7, QStringLiteral("ro"))
        && object(db, line, 0x1400, QStringLiteral("RPDO1 communication parameter"), CANopen::Record,
                  {{0, count(QStringLiteral("5"))},
                   {1, sub(QStringLiteral("COB-ID"), 7, rw, QStringLiteral("$NODEID+0x200"))},
                   {2, sub(QStringLiteral("Transmission type"), 5, rw, QStringLiteral("255"))},
                   {5, sub(QStringLiteral("Event timer"), 6, rw, QStringLiteral("100"))}})
        && object(db, line, 0x1600, QStringLiteral("RPDO1 mapping parameter"), CANopen::Record,
                  {{0, count(QStringLiteral("1"), cnst)},
                   {1, sub(QStringLiteral("Mapping entry 1"), 7, cnst, QStringLiteral("0x62000108"))}})
        && object(db, line, 0x1800, QStringLiteral("TPDO1 communication parameter"), CANopen::Record,
                  {{0, count(QStringLiteral("5"))},
                   {1, sub(QStringLiteral("COB-ID"), 7, rw, QStringLiteral("$NODEID+0x180"))},
                   {2, sub(QStringLiteral("Transmission type"), 5, rw, QStringLiteral("200"))},
                   {3, sub(QStringLiteral("Inhibit time"), 6, rw, QStringLiteral("1005"))},
                   {5, sub(QStringLiteral("Event timer"), 6, rw, QStringLiteral("100"))}})
        && object(db, line, 0x1A00, QStringLiteral("TPDO1 mapping parameter"), CANopen::Record,
                  {{0, count(QStringLiteral("2"), cnst)},
                   {1, sub(QStringLiteral("Mapping entry 1"), 7, cnst, QStringLiteral("0x60000108"))},
                   {2, sub(QStringLiteral("Mapping entry 2"), 7, cnst, QStringLiteral("0x60010210"))}})
        && object(db, line, 0x1381, QStringLiteral("SRDO1 mapping parameter"), CANopen::Record,
                  {{0, count(QStringLiteral("2"), cnst)},
                   {1, sub(QStringLiteral("Mapping entry 1"), 7, cnst, QStringLiteral("0x62000108"))},
                   {2, sub(QStringLiteral("Mapping entry 2"), 7, cnst, QStringLiteral("0x62000108"))}})
        && object(db, line, 0x1F80, QStringLiteral("NMT startup"), CANopen::Variable,
                  {{0, sub(QStringLiteral("NMT startup"), 7, rw, QStringLiteral("0x5"))}})
        && listObject(db, line, 0x1F81, QStringLiteral("NMT slave assignment"), QStringLiteral("Node %1"),
                      {QStringLiteral("0x1"), QStringLiteral("0x640A05")})
        && listObject(db, line, 0x1FA0, QStringLiteral("MPDO object scanner list 1"), QStringLiteral("Scan %1"),
                      {QStringLiteral("0x02200001")})
        && listObject(db, line, 0x1FD0, QStringLiteral("MPDO object dispatcher list 1"),
                      QStringLiteral("Dispatch %1"), {QStringLiteral("0x120000160000105")}, 27);
}

// A new project whose line 0 (CANopen) holds the objects above.
inline bool build(ObjectDataBase& db)
{
    if (!db.createNewDataBase())
        return false;
    db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"));
    return addApplicationObjects(db, 0) && addCommunicationObjects(db, 0);
}

// Selects whole rows of a table as clicks would; the first becomes current.
inline void selectRows(QTableWidget* table, const QList<int>& rows)
{
    // Start from nothing, since the Select flag below only adds rows. An empty list therefore just
    // clears the selection.
    table->clearSelection();
    for (int row : rows)
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current cell without touching the selection; the default behaviour could
    // replace the rows selected above with the current one.
    if (!rows.isEmpty())
        table->setCurrentCell(rows.first(), 0, QItemSelectionModel::NoUpdate);
}

}  // namespace maskfixture
