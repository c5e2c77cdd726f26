// The project snapshot of a database: its readers answer exactly what SQL
// answers, without statements, after every kind of write; read scopes share
// one transaction and let writes through at once.

#include "objectdatabase.h"
#include "projectsnapshot.h"
#include "readtransaction.h"
#include "rowrecords.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

using PGN = ObjectDataBase::PGN;
using SPN = ObjectDataBase::SPN;
using CANID = ObjectDataBase::CANID;
using DataElement = ObjectDataBase::DataElement;
using Sub = ObjectDataBase::SUBINDEX_DATA_T;
using Index = ObjectDataBase::INDEX_DATA_T;

namespace {

constexpr quint8 TX = ObjectDataBase::DirectionTransmit;
constexpr quint8 RX = ObjectDataBase::DirectionReceive;

// The PGN number is not set here; it is an argument of addPGN(), and dump() prints what the
// readers later put into number. The description is derived from the name, so "Group 1" gets
// "Group 1 text", which keeps the two columns distinguishable when their texts are compared.
PGN group(const QString& name, quint8 direction, quint8 safe = 0)
{
    PGN p;
    p.name = name;
    p.desc = name + QStringLiteral(" text");
    p.direction = direction;
    p.priority = 6;
    p.issafe = safe;
    return p;
}

// The variable name is derived from the name: "A 0" becomes "a_0". The position orders the SPN
// within its PGN, while the bit is where it starts, so a test can move one without touching the
// other.
SPN parameter(const QString& name, quint8 pos, quint16 bit)
{
    SPN s;
    s.name = name;
    s.pos = pos;
    s.datatype = 5;
    s.bitposition = bit;
    s.implementation = 2;
    s.varname = name.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
    return s;
}

// Sub-objects get a denotation only when the caller passes one. newProject() does so for sub-index
// 1 of object 0x2001 alone, so that the readers are compared on entries with and without it.
Sub entry(const QString& name, const QString& value, const char* denotation = "")
{
    Sub s;
    s.name = name;
    s.denotation = QLatin1String(denotation);
    s.defaultvalue = value;
    s.datatype = 7;
    s.accesstype = QStringLiteral("rw");
    return s;
}

// Two lines with objects, PGNs and CAN-IDs of both directions and settings.
std::unique_ptr<ObjectDataBase> newProject()
{
    auto db = std::make_unique<ObjectDataBase>();
    if (!db->createNewDataBase() || !db->addNode(1, ObjectDataBase::NODE_DATA_T()))
        return nullptr;
    // From here on ok carries the first failure through: each later write stands behind "ok &&",
    // so nothing more is written after a failed one and the function ends with null.
    bool ok = db->setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("7"))
              && db->setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x80,0x81"));
    // Both lines get the same content: objects 0x2000 to 0x2002 with sub-indices 0 to 2, and per
    // direction PGNs 0xFF00 to 0xFF02 and CAN-IDs 0x100 to 0x102. The changes and the expected
    // values in the tests below name these numbers, so altering them here means altering them
    // there as well.
    for (quint8 line : {0, 1}) {
        for (int i = 0; i < 3; ++i) {
            Index object;
            object.name = QStringLiteral("Object %1").arg(i);
            object.objecttype = CANopen::Record;
            const quint16 index = quint16(0x2000 + i);
            ok = ok && db->addIndex(line, index, object) && db->addSubIndex(line, index, 0, entry(QStringLiteral("count"), QStringLiteral("2")))
                 && db->addSubIndex(line, index, 1, entry(QStringLiteral("one"), QStringLiteral("1"), i == 1 ? "First" : ""))
                 && db->addSubIndex(line, index, 2, entry(QStringLiteral("two"), QStringLiteral("2")));
            for (quint8 direction : {TX, RX}) {
                const quint32 pgn = quint32(0xFF00 + i);
                // PGN 0xFF01 alone is marked safe, which gives the non-safe list in dump()
                // something to leave out. The SPN numbers follow from i: PGN 0xFF01 gets 101 at
                // position 0, bit 0, and 102 at position 1, bit 8.
                ok = ok && db->addPGN(line, pgn, group(QStringLiteral("Group %1").arg(i), direction, quint8(i == 1)))
                     && db->addSPN(line, pgn, direction, quint32(100 * i + 1), parameter(QStringLiteral("A %1").arg(i), 0, 0))
                     && db->addSPN(line, pgn, direction, quint32(100 * i + 2), parameter(QStringLiteral("B %1").arg(i), 1, 8));
                CANID id;
                id.name = QStringLiteral("Message %1").arg(i);
                id.direction = direction;
                DataElement element;
                element.name = QStringLiteral("Signal %1").arg(i);
                element.datatype = 5;
                element.varname = QStringLiteral("signal_%1").arg(i);
                // The direction reaches addCANID() inside the record, but addDataElement() as an
                // argument, so both have to come from the same loop variable. Elements 0 and 1 of
                // a message share one record and differ by their number.
                ok = ok && db->addCANID(line, quint32(0x100 + i), id)
                     && db->addDataElement(line, quint32(0x100 + i), direction, 0, element)
                     && db->addDataElement(line, quint32(0x100 + i), direction, 1, element);
            }
        }
    }
    // The std::move is needed: the operand of a conditional is not moved implicitly as a plain
    // "return db" would be, and a unique_ptr cannot be copied.
    return ok ? std::move(db) : nullptr;
}

// The snapshot has to be attached before it can be loaded. The result is that of the load, so
// callers wrap it in QVERIFY.
bool loadSnapshot(ObjectDataBase& db)
{
    db.attachSnapshot();
    return db.loadSnapshot();
}

// Everything the readers tell about the project, one line per answer.
QStringList dump(ObjectDataBase& db)
{
    QStringList out;
    // Going through QVariant lets one helper take flags, numbers and texts: a bool reads "true" or
    // "false", so existsNode(1) gives "node 1 = true".
    const auto add = [&out](const QString& what, const QVariant& value) { out << what + QLatin1String(" = ") + value.toString(); };
    // Takes the lists of the readers whatever their number type is, and prints a quint8 as a
    // number and not as a character. The order is kept, so two lists with the same members in
    // another order count as different.
    const auto numbers = [](const auto& list) {
        QStringList texts;
        for (const auto number : list)
            texts << QString::number(number);
        return texts.join(QLatin1Char(','));
    };
    add(QStringLiteral("nodes"), numbers(db.getNodes()));
    for (quint8 line : {0, 1, 2, 3})
        add(QStringLiteral("node %1").arg(line), db.existsNode(line));
    // No test writes the item "nothing"; it compares what the readers say about a setting that
    // does not exist.
    for (const char* item : {"line0type", "nothing"})
        add(QStringLiteral("general %1 %2").arg(QLatin1String(item), QString::number(db.existsGeneralSetting(QLatin1String(item)))),
            db.getGeneralSetting(QLatin1String(item)));
    add(QStringLiteral("startaddress line 1"), db.getJ1939SettingForLine(QStringLiteral("startaddress"), 1));

    for (quint8 line : db.getNodes()) {
        const QString l = QStringLiteral("line %1 ").arg(line);
        const QList<quint16> indices = db.getIndices(line, 0x1000, 0xFFFF);
        add(l + QStringLiteral("indices"), numbers(indices));
        add(l + QStringLiteral("indices 2001-2001"), numbers(db.getIndices(line, 0x2001, 0x2001)));
        add(l + QStringLiteral("exists 2009"), db.existsIndex(line, 0x2009));
        // 0x2009 is not in newProject(), so each dump also asks for an object that is missing.
        // Where a change adds it, it is asked for twice, which does no harm because both dumps
        // being compared do the same.
        for (quint16 index : indices + QList<quint16>{0x2009}) {
            Index object;
            // The record is fresh for each call and printed even when nothing is found, so the
            // comparison also covers what a reader leaves in it on a miss.
            const bool found = db.getIndexData(line, index, object);
            add(l + QStringLiteral("object %1").arg(index, 0, 16),
                QStringLiteral("%1 %2 %3 %4 %5").arg(found).arg(object.name).arg(int(object.objecttype)).arg(object.description)
                    .arg(object.metadata.size()));
            add(l + QStringLiteral("name %1").arg(index, 0, 16), db.getIndexName(line, index));
            add(l + QStringLiteral("subs %1").arg(index, 0, 16), numbers(db.getSubIndices(line, index, 0)));
            add(l + QStringLiteral("subs from 1 %1").arg(index, 0, 16), numbers(db.getSubIndices(line, index, 1)));
            // Sub-index 5 is missing from newProject() and is written to object 0x2001 by the
            // change "sub-object added". Each entry is read through the whole record and through
            // the readers of single fields, which have to agree between the snapshot and SQL.
            for (quint8 sub : {0, 1, 2, 5}) {
                Sub data;
                const bool subFound = db.getSubIndexData(line, index, sub, data);
                add(l + QStringLiteral("sub %1:%2").arg(index, 0, 16).arg(sub),
                    QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                        .arg(subFound)
                        .arg(db.existsSubIndex(line, index, sub))
                        .arg(data.name, data.defaultvalue, db.getSubIndexValue(line, index, sub))
                        .arg(db.getSubIndexDataType(line, index, sub))
                        .arg(data.metadata.size())
                        .arg(db.getSubIndexName(line, index, sub, true)));
            }
        }
        QList<ObjectDataBase::LineObject> objects;
        db.getLineObjects(line, objects);
        QStringList whole;
        for (const auto& object : objects)
            whole << QStringLiteral("%1:%2:%3").arg(object.index).arg(object.data.name).arg(object.subs.size());
        add(l + QStringLiteral("line objects"), whole.join(QLatin1Char(' ')));
        // The names of the sub-objects of all objects lie in one flat list. Each object names its
        // range in it by firstSub and subCount: with 3 and 3 it owns entries 3, 4 and 5. A range
        // beyond the end of the list would trip the bounds check of at().
        QList<ObjectDataBase::ObjectName> named;
        QList<ObjectDataBase::SubObjectName> subNames;
        db.getLineObjectNames(line, named, subNames);
        QStringList names;
        for (const auto& object : named) {
            names << QStringLiteral("%1:%2:%3").arg(object.index).arg(object.name, object.deviceClass);
            for (int i = object.firstSub; i < object.firstSub + object.subCount; ++i)
                names << QStringLiteral("%1=%2").arg(subNames.at(i).subIndex).arg(subNames.at(i).name);
        }
        add(l + QStringLiteral("line object names"), names.join(QLatin1Char(' ')));

        add(l + QStringLiteral("pgns"), numbers(db.getPGNs(line, 0)));
        add(l + QStringLiteral("pgns tx non-safe"), numbers(db.getPGNs(line, TX, true)));
        for (quint32 pgn : db.getPGNs(line, 0) + QList<quint32>{0x1234}) {
            for (quint8 direction : {TX, RX}) {
                PGN data;
                const bool found = db.getPGNData(line, pgn, direction, data);
                const QString key = l + QStringLiteral("pgn %1/%2").arg(pgn).arg(direction);
                add(key, QStringLiteral("%1 %2 %3 %4 %5 %6 %7").arg(found).arg(db.existsPGN(line, pgn, direction))
                             .arg(data.name, data.desc, db.getPGNName(line, pgn, direction)).arg(data.issafe).arg(data.number));
                const QList<quint32> spns = db.getSPNs(line, pgn, direction);
                add(key + QStringLiteral(" spns"), numbers(spns));
                for (quint32 spn : spns + QList<quint32>{999}) {
                    SPN record;
                    QString name;
                    const bool spnFound = db.getSPNData(line, pgn, direction, spn, record);
                    const bool named = db.getSPNName(line, pgn, direction, spn, name);
                    add(key + QStringLiteral(" spn %1").arg(spn),
                        QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                            .arg(spnFound)
                            .arg(db.existsSPN(line, pgn, spn, direction))
                            .arg(record.name, record.varname)
                            .arg(record.pos)
                            .arg(record.bitposition)
                            .arg(db.getSPNDataType(line, pgn, spn, direction))
                            .arg(named ? name : QStringLiteral("<none>")));
                }
            }
        }
        add(l + QStringLiteral("can-ids"), numbers(db.getCANIDs(line, 0)));
        add(l + QStringLiteral("can-ids rx"), numbers(db.getCANIDs(line, RX)));
        for (quint32 id : db.getCANIDs(line, 0) + QList<quint32>{0x7FF}) {
            for (quint8 direction : {TX, RX}) {
                CANID data;
                const bool found = db.getCANIDData(line, id, direction, data);
                const QString key = l + QStringLiteral("can-id %1/%2").arg(id).arg(direction);
                add(key, QStringLiteral("%1 %2 %3 %4 %5").arg(found).arg(db.existsCANID(line, id, direction))
                             .arg(data.name, db.getCANIDName(line, id, direction)).arg(data.id));
                const QList<quint32> elements = db.getDataElements(line, id, direction);
                add(key + QStringLiteral(" elements"), numbers(elements));
                for (quint32 number : elements + QList<quint32>{9}) {
                    DataElement record;
                    QString name;
                    const bool elementFound = db.getDataElementData(line, id, direction, number, record);
                    const bool named = db.getDataElementName(line, id, direction, number, name);
                    add(key + QStringLiteral(" element %1").arg(number),
                        QStringLiteral("%1 %2 %3 %4").arg(elementFound).arg(record.name, record.varname)
                            .arg(named ? name : QStringLiteral("<none>")));
                }
            }
        }
    }
    return out;
}

// What the readers tell about each unit of a line part (an object with its
// sub-objects, a PGN or CAN-ID with its SPNs or data elements), by part and
// unit key.
using Units = QMap<QPair<int, quint64>, QString>;
// The key of an entry has to be the one snapshotUnitChanges() knows the unit by, since
// unitChangesCoverWhatChanged() hands it on unchanged: the index itself for an object,
// groupKey(number, direction) for a PGN or a CAN-ID.
Units unitDump(ObjectDataBase& db, quint8 line)
{
    Units units;
    // Walks a fixed range, 0x2000 to 0x2009, instead of the indices that exist. An object that a
    // change adds or deletes so has an entry before and after it, and the difference shows in the
    // text.
    for (quint16 index = 0x2000; index < 0x200A; ++index) {
        Index object;
        // The order in this chain matters: getIndexData() fills object, and only the later arg()
        // calls read its name and metadata. The texts for PGNs and CAN-IDs below depend on the
        // same order.
        QString text = QStringLiteral("%1 %2 %3").arg(db.getIndexData(line, index, object)).arg(object.name).arg(object.metadata.size());
        for (quint8 sub : db.getSubIndices(line, index, 0)) {
            Sub data;
            db.getSubIndexData(line, index, sub, data);
            text += QStringLiteral(" | %1 %2 %3 %4").arg(sub).arg(data.name, data.defaultvalue).arg(data.metadata.size());
        }
        units.insert({ProjectSnapshot::Objects, index}, text);
    }
    for (quint32 number : {0xFF00u, 0xFF01u, 0xFF02u, 0x1234u}) {
        for (quint8 direction : {TX, RX}) {
            PGN pgn;
            QString text = QStringLiteral("%1 %2 %3").arg(db.getPGNData(line, number, direction, pgn)).arg(pgn.name).arg(pgn.issafe);
            // The SPNs are appended in the order the reader lists them, so a moved SPN changes the
            // text of its PGN even if no other field differs.
            for (quint32 spn : db.getSPNs(line, number, direction)) {
                SPN data;
                db.getSPNData(line, number, direction, spn, data);
                text += QStringLiteral(" | %1 %2 %3 %4").arg(spn).arg(data.name).arg(data.pos).arg(data.bitposition);
            }
            units.insert({ProjectSnapshot::J1939, ProjectSnapshot::groupKey(number, direction)}, text);
        }
    }
    for (quint32 id : {0x100u, 0x101u, 0x102u, 0x7FFu}) {
        for (quint8 direction : {TX, RX}) {
            CANID canId;
            QString text = QStringLiteral("%1 %2").arg(db.getCANIDData(line, id, direction, canId)).arg(canId.name);
            for (quint32 number : db.getDataElements(line, id, direction)) {
                DataElement data;
                db.getDataElementData(line, id, direction, number, data);
                text += QStringLiteral(" | %1 %2").arg(number).arg(data.name);
            }
            units.insert({ProjectSnapshot::RawCan, ProjectSnapshot::groupKey(id, direction)}, text);
        }
    }
    return units;
}

// Compares line by line before it compares the sizes, so a failure names the first answer that
// differs and not merely two counts. A failed QCOMPARE returns from this helper only: the test is
// marked as failed, but its caller runs on.
void compareLines(const QStringList& actual, const QStringList& expected)
{
    for (int i = 0; i < qMin(actual.size(), expected.size()); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
    QCOMPARE(actual.size(), expected.size());
}

// The settings a new or deleted line touches, as the readers tell them for
// lines 0 to 5: per-line values, line types and description items.
QStringList settingsDump(ObjectDataBase& db)
{
    QStringList out;
    const auto add = [&out](const QString& what, bool exists, const QString& value) {
        out << QStringLiteral("%1 %2 = %3").arg(what).arg(exists).arg(value);
    };
    QStringList general{QStringLiteral("receivebuffersize"), QStringLiteral("uds_server_active")};
    for (int line = 0; line <= 5; ++line)
        general << QStringLiteral("line%1type").arg(line);
    for (const QString& item : general)
        add(QStringLiteral("general ") + item, db.existsGeneralSetting(item), db.getGeneralSetting(item));
    // The flag is a constant here, so this row compares the value alone. It is the whole text for
    // all lines, such as "0x80,0x81".
    add(QStringLiteral("j1939 startaddress"), true, db.getJ1939Setting(QStringLiteral("startaddress")));
    for (quint8 line = 0; line <= 5; ++line) {
        // The readers of description items take no line; they answer for the one selected here.
        // That selection is state of the database object, which is why the loop sets it anew for
        // each line and puts it back to 0 at the end.
        db.setDescriptionLine(line);
        for (const char* item : {"BaudRate_125", "VendorName", "OrderCode", "LSS_Supported"}) {
            const QString name = QLatin1String(item);
            add(QStringLiteral("description %1 %2").arg(line).arg(name), db.existsDescriptionSetting(name),
                db.getDescriptionSetting(name));
        }
    }
    db.setDescriptionLine(0);
    return out;
}

// Runs a statement on a query of its own, past the writers of the database. The tests use it only
// while no snapshot is attached; a statement under an attached snapshot goes through executeSql()
// instead. The query ends with the function, so no statement is left open.
bool exec(ObjectDataBase& db, const QString& statement)
{
    QSqlQuery query = db.newQuery();
    return query.exec(statement);
}


// The records of getLineRows() in the words of the per-row readers.
QStringList describeRows(const ProjectSnapshot& rows, quint8 line)
{
    // Has to give the same lines in the same order as describeReaders(), word for word. A field
    // added to one of the two needs its counterpart in the other.
    QStringList out;
    const ProjectSnapshot::Line& records = rows.line(line);
    for (auto it = records.objects.cbegin(); it != records.objects.cend(); ++it)
        out << QStringLiteral("object %1 %2 %3 %4").arg(it.key()).arg(it->data.name).arg(int(it->data.objecttype))
                   .arg(it->data.metadata.size());
    // The sub-objects of a line lie in one map whose key holds the index above the low byte and
    // the sub-index in it: 0x200102 splits into 0x2001, printed as 8193, and 2.
    for (auto it = records.subs.cbegin(); it != records.subs.cend(); ++it)
        out << QStringLiteral("sub %1:%2 %3 %4 %5").arg(it.key() >> 8).arg(it.key() & 0xFF).arg(it->name, it->defaultvalue)
                   .arg(it->datatype);
    for (quint8 direction : {TX, RX}) {
        // The numbers come from the same records that are looked up next, so the pointers returned
        // by pgn(), spn(), canId() and element() are used without a null check.
        for (quint32 pgn : records.pgnNumbers(direction, false)) {
            out << QStringLiteral("pgn %1/%2 %3").arg(pgn).arg(direction).arg(records.pgn(pgn, direction)->name);
            for (quint32 spn : records.spnNumbers(pgn, direction))
                out << QStringLiteral("spn %1 %2").arg(spn).arg(records.spn(pgn, direction, spn)->name);
        }
        for (quint32 id : records.canIdNumbers(direction)) {
            out << QStringLiteral("can-id %1/%2 %3").arg(id).arg(direction).arg(records.canId(id, direction)->name);
            for (quint32 number : records.elementNumbers(id, direction))
                out << QStringLiteral("element %1 %2").arg(number).arg(records.element(id, direction, number)->name);
        }
    }
    return out;
}

QStringList describeReaders(ObjectDataBase& db, quint8 line)
{
    QStringList out;
    const QList<quint16> indices = db.getIndices(line, 0, 0xFFFF);
    for (quint16 index : indices) {
        Index object;
        db.getIndexData(line, index, object);
        out << QStringLiteral("object %1 %2 %3 %4").arg(index).arg(object.name).arg(int(object.objecttype))
                   .arg(object.metadata.size());
    }
    // A second pass over the indices, because describeRows() walks the map of objects to its end
    // before it starts on the sub-objects. Joining the two loops would put the lines in another
    // order and fail the comparison.
    for (quint16 index : indices) {
        for (quint8 sub : db.getSubIndices(line, index, 0)) {
            Sub data;
            db.getSubIndexData(line, index, sub, data);
            out << QStringLiteral("sub %1:%2 %3 %4 %5").arg(index).arg(sub).arg(data.name, data.defaultvalue).arg(data.datatype);
        }
    }
    for (quint8 direction : {TX, RX}) {
        for (quint32 pgn : db.getPGNs(line, direction)) {
            PGN group;
            db.getPGNData(line, pgn, direction, group);
            out << QStringLiteral("pgn %1/%2 %3").arg(pgn).arg(direction).arg(group.name);
            for (quint32 spn : db.getSPNs(line, pgn, direction)) {
                SPN record;
                db.getSPNData(line, pgn, direction, spn, record);
                out << QStringLiteral("spn %1 %2").arg(spn).arg(record.name);
            }
        }
        for (quint32 id : db.getCANIDs(line, direction)) {
            CANID message;
            db.getCANIDData(line, id, direction, message);
            out << QStringLiteral("can-id %1/%2 %3").arg(id).arg(direction).arg(message.name);
            for (quint32 number : db.getDataElements(line, id, direction)) {
                DataElement element;
                db.getDataElementData(line, id, direction, number, element);
                out << QStringLiteral("element %1 %2").arg(number).arg(element.name);
            }
        }
    }
    return out;
}

using Change = std::function<bool(ObjectDataBase&)>;

} // namespace

// Lets QTest keep a Change in a data column and QFETCH take it out again. The macro specializes a
// Qt template, so it has to stand outside the unnamed namespace above.
Q_DECLARE_METATYPE(Change)

class TstDatabaseSnapshot : public QObject
{
    Q_OBJECT

private slots:
    // Sends the standard paths to test locations, so that a run does not touch the settings and
    // data of the user who starts it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void readersAnswerAsSqlAfterAWrite_data();
    void readersAnswerAsSqlAfterAWrite();
    // Runs on the same changes as the test above, so a row added there is checked by both. Both
    // columns have to suit both tests.
    void unitChangesCoverWhatChanged_data() { readersAnswerAsSqlAfterAWrite_data(); }
    void unitChangesCoverWhatChanged();
    void rowsWithoutKeyReadAsFromSql();
    void missingLineTablesReadFromSql();
    void scopeLetsWritesThroughAtOnce();
    void scopeEndReleasesTheFile();
    void lineRowsAnswerAsTheReaders_data();
    void lineRowsAnswerAsTheReaders();
    void lineRowsKeepWhatWasRead();
    void settingsKeptThroughLineChanges_data();
    void settingsKeptThroughLineChanges();
    void pooledTextsReadAsUtf8_data();
    void pooledTextsReadAsUtf8();
    void largeSubObjectTableReadInParts();
    void loadAfterOpenAnswersAsAFreshLoad_data();
    void loadAfterOpenAnswersAsAFreshLoad();
    // Last: it changes what every later detach in this process does.
    void snapshotKeptUntilExitAnswersNoRead();
};

void TstDatabaseSnapshot::readersAnswerAsSqlAfterAWrite_data()
{
    QTest::addColumn<Change>("change");
    // Writers that keep their records current, so the readers need no statement.
    QTest::addColumn<bool>("kept");

    QTest::newRow("no write") << Change([](ObjectDataBase&) { return true; }) << true;
    QTest::newRow("new PGN") << Change([](ObjectDataBase& db) { return db.addPGN(1, 0x1234, group(QStringLiteral("New"), RX)); }) << true;
    // The group was written as safe and is now replaced by one that is not, so the name changes
    // and the PGN also enters the non-safe list of TX.
    QTest::newRow("PGN replaced") << Change([](ObjectDataBase& db) {
        return db.addPGN(0, 0xFF01, group(QStringLiteral("Renamed"), TX, 0));
    }) << true;
    QTest::newRow("PGN deleted") << Change([](ObjectDataBase& db) { return db.deletePGN(0, 0xFF02, RX); }) << true;
    // Takes position 0, which SPN 1 already holds, at another bit. The place of the new SPN among
    // equal positions has to come out as SQL gives it.
    QTest::newRow("SPN added first") << Change([](ObjectDataBase& db) {
        return db.addSPN(0, 0xFF00, TX, 999, parameter(QStringLiteral("Front"), 0, 16));
    }) << true;
    // SPN 1 goes from position 0 to 7 and so passes SPN 2 at position 1: the list of this PGN
    // turns from 1, 2 into 2, 1.
    QTest::newRow("SPN moved") << Change([](ObjectDataBase& db) {
        return db.addSPN(1, 0xFF00, RX, 1, parameter(QStringLiteral("Back"), 7, 40));
    }) << true;
    QTest::newRow("SPN deleted") << Change([](ObjectDataBase& db) { return db.deleteSPN(0, 0xFF01, TX, 102); }) << true;
    QTest::newRow("CAN-ID added") << Change([](ObjectDataBase& db) {
        CANID id;
        id.name = QStringLiteral("New");
        id.direction = TX;
        return db.addCANID(1, 0x7FF, id);
    }) << true;
    QTest::newRow("CAN-ID deleted") << Change([](ObjectDataBase& db) { return db.deleteCANID(0, 0x101, TX); }) << true;
    QTest::newRow("data element added") << Change([](ObjectDataBase& db) {
        DataElement element;
        element.name = QStringLiteral("Extra");
        return db.addDataElement(0, 0x102, RX, 9, element);
    }) << true;
    QTest::newRow("data element deleted") << Change([](ObjectDataBase& db) { return db.deleteDataElement(1, 0x100, TX, 0); }) << true;
    QTest::newRow("object added") << Change([](ObjectDataBase& db) {
        Index object;
        object.name = QStringLiteral("New");
        return db.addIndex(1, 0x2009, object);
    }) << true;
    QTest::newRow("sub-object added") << Change([](ObjectDataBase& db) {
        return db.addSubIndex(0, 0x2001, 5, entry(QStringLiteral("five"), QStringLiteral("5")));
    }) << true;
    QTest::newRow("object deleted") << Change([](ObjectDataBase& db) { return db.deleteIndex(0, 0x2002); }) << true;
    QTest::newRow("object copied") << Change([](ObjectDataBase& db) { return db.copyIndex(0, 0x2001, 1, 0x2009); }) << true;
    QTest::newRow("sub-object deleted") << Change([](ObjectDataBase& db) { return db.deleteSubIndex(1, 0x2000, 1); }) << true;
    QTest::newRow("value set") << Change([](ObjectDataBase& db) {
        return db.setSubIndexValue(0, 0x2000, 2, QStringLiteral("0x42"));
    }) << true;
    // The results of these two setters are not looked at, so the change reports success and the
    // comparison of the dumps shows whether both names were taken over.
    QTest::newRow("names set") << Change([](ObjectDataBase& db) {
        db.setIndexName(0, 0x2001, QStringLiteral("Renamed"));
        db.setSubIndexName(0, 0x2001, 1, QStringLiteral("Renamed one"));
        return true;
    }) << true;
    // dump() prints the number of metadata entries, which goes from 0 to 1 for the object and for
    // its sub-index 1.
    QTest::newRow("metadata") << Change([](ObjectDataBase& db) {
        return db.saveIndexMetaData(0, 0x2000, {{QStringLiteral("k"), QStringLiteral("v")}})
               && db.saveSubIndexMetaData(0, 0x2000, 1, {{QStringLiteral("k"), QStringLiteral("v")}});
    }) << true;
    QTest::newRow("settings") << Change([](ObjectDataBase& db) {
        return db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2"))
               && db.setJ1939SettingForLine(QStringLiteral("startaddress"), QStringLiteral("0x99"), 1);
    }) << true;

    // Everything else is read again from the tables.
    QTest::newRow("line added") << Change([](ObjectDataBase& db) { return db.addNode(2, ObjectDataBase::NODE_DATA_T()); }) << false;
    QTest::newRow("line deleted") << Change([](ObjectDataBase& db) { return db.deleteNode(1); }) << false;
    QTest::newRow("statement behind the back") << Change([](ObjectDataBase& db) {
        return db.executeSql(QStringLiteral("update SPNs0 set pos = 5 where spnnumber = 1"))
               && db.executeSql(QStringLiteral("update Objects1 set objecttype = 7"));
    }) << false;
    QTest::newRow("positions renumbered") << Change([](ObjectDataBase& db) {
        db.updateSPNPositions(0, TX, 0xFF00, true);
        return true;
    }) << false;
    QTest::newRow("PGN copied") << Change([](ObjectDataBase& db) {
        return db.copyPGN(&db, 0, 1, 0xFF01, TX, RX, 0);
    }) << false;
    QTest::newRow("sub-objects in one go") << Change([](ObjectDataBase& db) {
        return db.addSubIndices({{1, 0x2001, 7, entry(QStringLiteral("seven"), QStringLiteral("7"))},
                                 {1, 0x2002, 8, entry(QStringLiteral("eight"), QStringLiteral("8"))}});
    }) << false;
}

void TstDatabaseSnapshot::readersAnswerAsSqlAfterAWrite()
{
    // The reference answers come from the same dump() after detachSnapshot(), when the readers ask
    // the tables. The answers of the snapshot have to be taken first, as detaching gives it up.
    QFETCH(Change, change);
    QFETCH(bool, kept);
    auto db = newProject();
    QVERIFY(db && loadSnapshot(*db));
    QVERIFY(change(*db));

    if (kept) {
        // Counting starts after the change, because the write runs statements of its own. From
        // here to the end of the dump not one may be added: the snapshot has to answer the misses
        // too.
        const int before = db->executedStatementCount();
        const QStringList fromSnapshot = dump(*db);
        QCOMPARE(db->executedStatementCount() - before, 0);
        db->detachSnapshot();
        compareLines(fromSnapshot, dump(*db));
    } else {
        // The parts the write dropped are read again; the others must still hold.
        QVERIFY(db->loadSnapshot());
        // Counted only after loadSnapshot(), which reads the dropped parts with statements; the
        // dump itself again has to do without.
        const int before = db->executedStatementCount();
        const QStringList fromSnapshot = dump(*db);
        QCOMPARE(db->executedStatementCount() - before, 0);
        db->detachSnapshot();
        compareLines(fromSnapshot, dump(*db));
    }
}

// Whatever a write changes in the answers about a unit, the unit counts as
// changed (or the whole project does), so that what was found about the
// other units may be kept.
void TstDatabaseSnapshot::unitChangesCoverWhatChanged()
{
    QFETCH(Change, change);
    QFETCH(bool, kept);
    auto db = newProject();
    QVERIFY(db && loadSnapshot(*db));
    QHash<quint8, Units> before;
    QHash<quint8, ObjectDataBase::ChangeCount> counts;
    // The texts of the units and the change counts are taken together, before the write. The
    // counts are the mark from which unchangedSince() is asked later, so both have to describe the
    // same state.
    for (quint8 line : {0, 1}) {
        before.insert(line, unitDump(*db, line));
        counts.insert(line, db->snapshotChanges(line));
    }
    QVERIFY(change(*db));

    int unchanged = 0;
    for (quint8 line : {0, 1}) {
        const ObjectDataBase::ChangeCount count = db->snapshotChanges(line);
        // A new project count declares everything about the line changed, so there is no claim
        // left to check for its units.
        if (count.project != counts.value(line).project)
            continue;
        const Units after = unitDump(*db, line);
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const int part = it.key().first;
            // Tells whether this unit still counts as unchanged, and hides the test column of the
            // same name, which the check after the loops reads. The test goes one way: a unit
            // counted as changed may have the same text, but one counted as unchanged must not
            // differ.
            const bool kept = db->snapshotUnitChanges(part, line).unchangedSince(it.key().second, counts.value(line).line);
            if (kept) {
                ++unchanged;
                QVERIFY2(before.value(line).value(it.key()) == it.value(),
                         qPrintable(QStringLiteral("line %1 part %2 unit %3: %4 -> %5")
                                        .arg(line).arg(part).arg(it.key().second)
                                        .arg(before.value(line).value(it.key()), it.value())));
            }
        }
    }
    // A writer of one unit leaves the others standing.
    if (kept && QLatin1String(QTest::currentDataTag()) != QLatin1String("settings"))
        QVERIFY(unchanged > 0);
}

void TstDatabaseSnapshot::rowsWithoutKeyReadAsFromSql()
{
    // PGNs, SPNs, CAN-IDs and data elements have no key constraint: a row
    // twice counts twice in the lists, the first one answers the readers,
    // and equal positions keep the order in which the rows were written.
    auto db = newProject();
    QVERIFY(db);
    // 65281 is 0xFF01, which exists once per direction, so this adds two rows. They come after the
    // rows they repeat.
    QVERIFY(exec(*db, QStringLiteral("insert into PGNs0 select * from PGNs0 where number = 65281")));
    QVERIFY(exec(*db, QStringLiteral("insert into SPNs0 select * from SPNs0 where spnnumber = 101")));
    // Puts SPN 1 of PGN 0xFF00 on position 1, where SPN 2 already is. With equal positions the
    // earlier row comes first, so the order stays 1, 2.
    QVERIFY(exec(*db, QStringLiteral("update SPNs0 set pos = 1 where spnnumber = 1")));
    QVERIFY(exec(*db, QStringLiteral("insert into CANIDs1 select * from CANIDs1 where id = 256")));
    QVERIFY(exec(*db, QStringLiteral("insert into DataElements1 select * from DataElements1 where number = 0")));
    QVERIFY(exec(*db, QStringLiteral("update PGNs0 set issafe = 1 where rowid = (select max(rowid) from PGNs0)")));
    // The answers of SQL are taken first here, as no snapshot is attached yet. Nothing is written
    // between the two dumps, so they describe the same tables.
    const QStringList fromSql = dump(*db);
    db->attachSnapshot();
    QVERIFY(db->loadSnapshot());
    const int before = db->executedStatementCount();
    compareLines(dump(*db), fromSql);
    QCOMPARE(db->executedStatementCount() - before, 0);
}

void TstDatabaseSnapshot::missingLineTablesReadFromSql()
{
    auto db = newProject();
    QVERIFY(db);
    QVERIFY(exec(*db, QStringLiteral("drop table PGNs1")));
    const QStringList fromSql = dump(*db);
    db->attachSnapshot();
    QVERIFY(db->loadSnapshot());
    compareLines(dump(*db), fromSql);
}

void TstDatabaseSnapshot::scopeLetsWritesThroughAtOnce()
{
    auto db = newProject();
    QVERIFY(db);
    const ReadTransaction read(db.get());
    // The read comes before the write on purpose: the scope has then read from the file when
    // addPGN() has to get through.
    QVERIFY(db->existsPGN(0, 0xFF00, TX));
    QVERIFY(db->addPGN(0, 0x4321, group(QStringLiteral("Written in the scope"), TX)));
    // Another connection sees the write while the scope is still open.
    bool seen = false;
    // The thread works on a connection of its own, as a Qt SQL connection belongs to the thread
    // that made it. It therefore has to release that connection itself before it ends.
    QThread* reader = QThread::create([&]() {
        seen = db->existsPGN(0, 0x4321, TX);
        db->releaseThreadConnection();
    });
    reader->start();
    // The flag seen is written in the other thread and read after this wait, so it needs no lock.
    // The captured locals stay alive for the same reason.
    QVERIFY(reader->wait(10000));
    delete reader;
    QVERIFY(seen);
    QVERIFY(db->existsPGN(0, 0x4321, TX));
}

void TstDatabaseSnapshot::scopeEndReleasesTheFile()
{
    auto db = newProject();
    QVERIFY(db);
    {
        // Two scopes on the same database, ended in reverse order at the closing brace. The read
        // in between makes sure they were used; after the outer one has ended, no lock may be left
        // behind.
        const ReadTransaction read(db.get());
        const ReadTransaction nested(db.get());
        QCOMPARE(db->getPGNs(0, TX).size(), 3);
    }
    // A read scope that kept its transaction would make this writer wait
    // for the lock for a minute.
    bool written = false;
    QThread* writer = QThread::create([&]() {
        written = db->addPGN(0, 0x4322, group(QStringLiteral("Written elsewhere"), TX));
        db->releaseThreadConnection();
    });
    writer->start();
    // The limit of 10 seconds is far below the minute the writer would wait for a lock, so a
    // transaction left open fails the test here instead of merely slowing it down.
    QVERIFY(writer->wait(10000));
    delete writer;
    QVERIFY(written);
}

void TstDatabaseSnapshot::lineRowsAnswerAsTheReaders_data()
{
    QTest::addColumn<bool>("attached");
    QTest::addColumn<QString>("dropped");
    QTest::newRow("snapshot") << true << QString();
    QTest::newRow("sql") << false << QString();
    QTest::newRow("snapshot, a line without its PGN table") << true << QStringLiteral("PGNs1");
    QTest::newRow("sql, a line without its PGN table") << false << QStringLiteral("PGNs1");
}

void TstDatabaseSnapshot::lineRowsAnswerAsTheReaders()
{
    QFETCH(bool, attached);
    QFETCH(QString, dropped);
    auto db = newProject();
    QVERIFY(db);
    if (!dropped.isEmpty())
        QVERIFY(exec(*db, QStringLiteral("drop table ") + dropped));
    if (attached)
        QVERIFY(loadSnapshot(*db));
    for (quint8 line : {0, 1, 3}) {
        ProjectSnapshot rows;
        // Taken anew for each line, since describeReaders() at the end of each round may run
        // statements of its own.
        const int before = db->executedStatementCount();
        QVERIFY(db->getLineRows(line, ProjectSnapshot::AllLineParts, rows));
        // A loaded snapshot hands the records of its lines out without a statement.
        if (attached && dropped.isEmpty() && line != 3)
            QCOMPARE(db->executedStatementCount() - before, 0);
        const QStringList expected = describeReaders(*db, line);
        QCOMPARE(expected.isEmpty(), line == 3);
        compareLines(describeRows(rows, line), expected);
    }
}

void TstDatabaseSnapshot::lineRowsKeepWhatWasRead()
{
    auto db = newProject();
    QVERIFY(db && loadSnapshot(*db));
    ProjectSnapshot before;
    QVERIFY(db->getLineRows(0, ProjectSnapshot::Objects, before));
    QVERIFY(db->setSubIndexValue(0, 0x2001, 1, QStringLiteral("42")));
    QVERIFY(db->deleteIndex(0, 0x2002));
    // The records handed out belong to the caller's snapshot: sub-index 1 of object 0x2001 keeps
    // the "1" from newProject(), and the deleted object is still there, although both writes have
    // gone through.
    QCOMPARE(before.line(0).sub(0x2001, 1)->defaultvalue, QStringLiteral("1"));
    QVERIFY(before.line(0).objects.contains(0x2002));

    ProjectSnapshot after;
    QVERIFY(db->getLineRows(0, ProjectSnapshot::Objects, after));
    QCOMPARE(after.line(0).sub(0x2001, 1)->defaultvalue, QStringLiteral("42"));
    QVERIFY(!after.line(0).objects.contains(0x2002));
    compareLines(describeRows(after, 0), describeReaders(*db, 0));
}

void TstDatabaseSnapshot::pooledTextsReadAsUtf8_data()
{
    QTest::addColumn<QByteArray>("utf8");
    // A null byte array, for which QString::fromUtf8() gives a null string. The last check of the
    // test depends on this row.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("short") << QByteArray("rw");
    // This row and the next lie on either side of eight bytes: "UNSIGNED" fills them exactly,
    // "UNSIGNED8" has one more.
    QTest::newRow("eight bytes") << QByteArray("UNSIGNED");
    QTest::newRow("nine bytes") << QByteArray("UNSIGNED8");
    // 32 bytes and, in the next row, 33 lie on either side of the length up to which texts are
    // pooled. Both have to read the same, whichever way they take.
    QTest::newRow("longest pooled") << QByteArray(32, 'x');
    QTest::newRow("one beyond") << QByteArray(33, 'x');
    // The two bytes of the umlaut are the tenth and eleventh, behind the first eight; in the next
    // row they are the first two. A check for plain ASCII that skipped either part would get one
    // of the rows wrong.
    QTest::newRow("umlaut in the last word") << QByteArray("Drehzahl \xc3\xa4");
    QTest::newRow("umlaut in the first word") << QByteArray("\xc3\xa4nderung");
    // The byte 0xff occurs in no valid UTF-8, so fromUtf8() puts a replacement character in its
    // place, and the pool has to do the same.
    QTest::newRow("invalid UTF-8") << QByteArray("ab\xff");
}

// A pooled text reads as QString::fromUtf8 would, also after thousands of
// other texts took the slots in between.
void TstDatabaseSnapshot::pooledTextsReadAsUtf8()
{
    QFETCH(QByteArray, utf8);
    // Creating a pool makes it the current one, as the next line checks, so it has to be a local
    // that lives through the whole test.
    RowRecords::TextPool pool;
    QCOMPARE(RowRecords::TextPool::current(), &pool);
    const QString expected = QString::fromUtf8(utf8);
    QCOMPARE(pool.text(utf8), expected);
    // The numbers differ for each i, so these are 20000 different texts, and the largest, 19999 *
    // 7919 = 158372081, fits an int. The first bytes of the tested text are appended, so the
    // others share bytes with it. At i = 0, 97, 194 and so on the tested text is asked for again
    // in between.
    for (int i = 0; i < 20000; ++i) {
        const QByteArray other = QByteArray::number(i * 7919) + utf8.left(4);
        QCOMPARE(pool.text(other), QString::fromUtf8(other));
        if (i % 97 == 0)
            QCOMPARE(pool.text(utf8), expected);
    }
    const QString again = pool.text(utf8);
    QCOMPARE(again, expected);
    // Needed beside the comparison above, because QString treats a null and an empty string as
    // equal.
    QCOMPARE(again.isNull(), expected.isNull());
}

void TstDatabaseSnapshot::settingsKeptThroughLineChanges_data()
{
    QTest::addColumn<Change>("change");
    // The lambdas below capture the node by value: they are stored in the data table and run after
    // this function has returned, when a reference to it would dangle.
    const ObjectDataBase::NODE_DATA_T node;
    QTest::newRow("line added") << Change([node](ObjectDataBase& db) { return db.addNode(2, node); });
    QTest::newRow("line added after a gap") << Change([node](ObjectDataBase& db) { return db.addNode(5, node); });
    QTest::newRow("last line deleted") << Change([](ObjectDataBase& db) { return db.deleteNode(1); });
    QTest::newRow("first line deleted") << Change([](ObjectDataBase& db) { return db.deleteNode(0); });
    QTest::newRow("line deleted and added again") << Change([node](ObjectDataBase& db) {
        return db.deleteNode(1) && db.addNode(1, node);
    });
    QTest::newRow("middle line deleted") << Change([node](ObjectDataBase& db) {
        return db.addNode(2, node) && db.setGeneralSetting(QStringLiteral("receivebuffersize"), QStringLiteral("20,31,42"))
               && db.deleteNode(1);
    });
    // Covers the writers of single settings without any change of lines. VendorName is written
    // with a null text, so settingsDump() compares how an item without a value is told from a
    // missing one.
    QTest::newRow("settings written one by one") << Change([](ObjectDataBase& db) {
        db.setDescriptionLine(1);
        const bool ok = db.setGeneralSetting(QStringLiteral("receivebuffersize"), QStringLiteral("55,66"))
                        && db.setGeneralSetting(QStringLiteral("line4type"), QStringLiteral("3"))
                        && db.setDescriptionSetting(QStringLiteral("VendorName"), QString())
                        && db.setDescriptionSetting(QStringLiteral("OrderCode"), QStringLiteral("A-1"));
        db.setDescriptionLine(0);
        return ok;
    });
    QTest::newRow("line added after one of its items was written") << Change([node](ObjectDataBase& db) {
        db.setDescriptionLine(2);
        bool ok = db.setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("Vendor two"))
                  && db.addNode(2, node);
        // The item written before stays, the other defaults are added beside it.
        db.setDescriptionLine(2);
        ok = ok && db.getDescriptionSetting(QStringLiteral("VendorName")) == QLatin1String("Vendor two")
             && db.existsDescriptionSetting(QStringLiteral("BaudRate_125"));
        db.setDescriptionLine(0);
        return ok;
    });
}

// Adding and deleting a line writes the settings of the line: the snapshot
// takes what was written and answers as SQL does, without reading the
// settings again.
void TstDatabaseSnapshot::settingsKeptThroughLineChanges()
{
    QFETCH(Change, change);
    auto db = newProject();
    QVERIFY(db);
    QVERIFY(db->setGeneralSetting(QStringLiteral("receivebuffersize"), QStringLiteral("20,31")));
    QVERIFY(db->setGeneralSetting(QStringLiteral("uds_server_active"), QStringLiteral("0,1")));
    db->setDescriptionLine(1);
    QVERIFY(db->setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("Vendor one")));
    db->setDescriptionLine(0);
    QVERIFY(loadSnapshot(*db));
    const ObjectDataBase::ChangeCount before = db->snapshotChanges(0);
    QVERIFY(change(*db));
    // Counted as a change of the project.
    QVERIFY(db->snapshotChanges(0).project > before.project);

    // Unlike the test of the readers, this one does not load again after a line was added or
    // deleted: the snapshot has to answer from what it took over during the write itself.
    const int statements = db->executedStatementCount();
    const QStringList fromSnapshot = settingsDump(*db);
    QCOMPARE(db->executedStatementCount() - statements, 0);
    db->detachSnapshot();
    compareLines(fromSnapshot, settingsDump(*db));
}

// A QCoreApplication is enough, as nothing here needs a display. The slots defined below this line
// are found all the same, since the class declares them above.
QTEST_GUILESS_MAIN(TstDatabaseSnapshot)
void TstDatabaseSnapshot::largeSubObjectTableReadInParts()
{
    // The whole load reads a large sub-object table in ranges of row ids
    // side by side: its records are those one read gives, also where the row
    // ids run against the keys and with gaps.
    auto db = std::make_unique<ObjectDataBase>();
    QVERIFY(db->createNewDataBase());
    // Goes through the writer, with a name and a denotation, before the bulk insert; its
    // counterpart at 0x1001 is added after it. The two have low indices but lie at opposite ends
    // of the row ids.
    QVERIFY(db->addSubIndex(0, 0x1000, 0, entry(QStringLiteral("first"), QStringLiteral("1"), "Kept")));
    // Inserts 20000 rows for i from 0 to 19999, 16 sub-indices to an object, with the index
    // falling while i rises: i = 17 gives index 24575, sub-index 1, and i = 19999 gives index
    // 23327, sub-index 15. The row ids so rise while the keys fall, and no key occurs twice.
    QVERIFY(exec(*db, QStringLiteral(
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < 19999) "
        "insert into SubObjects0 (objectindex, subindex, datatype, accesstype, defaultvalue, implementation, signalid) "
        "select 24576 - i / 16, i % 16, 5 + i % 3, 'rw', 'v' || i, i % 4, i from n")));
    // Takes out one block of about 2000 rows and single rows all over the table, so that a range
    // of row ids no longer says how many rows it holds.
    QVERIFY(exec(*db, QStringLiteral("delete from SubObjects0 where rowid between 5000 and 7000 or rowid % 97 = 0")));
    QVERIFY(db->addSubIndex(0, 0x1001, 3, entry(QStringLiteral("last"), QStringLiteral("3"), "Last")));

    // Prints the records in the order of the map, that is by key, so the order in which parts of
    // the table were read cannot show in the text.
    const auto records = [](const ProjectSnapshot& rows) {
        QStringList out;
        const auto& subs = rows.line(0).subs;
        for (auto it = subs.cbegin(); it != subs.cend(); ++it)
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                       .arg(it.key(), 0, 16)
                       .arg(it->name, it->denotation, it->defaultvalue, it->accesstype)
                       .arg(it->datatype)
                       .arg(it->implementation)
                       .arg(it->signalid);
        return out;
    };
    // No snapshot is attached yet, so these rows come straight from the table and serve as the
    // reference for the loaded ones.
    ProjectSnapshot oneRead;
    QVERIFY(db->getLineRows(0, ProjectSnapshot::Objects, oneRead));
    const QStringList expected = records(oneRead);
    // Makes sure the table is still large after the deletions; more than 17000 of the rows are
    // left, against a demand of 12288. A smaller table might not be read in parts, and the test
    // would then prove nothing.
    QVERIFY(expected.size() > 3 * 4096);

    QVERIFY(loadSnapshot(*db));
    const int before = db->executedStatementCount();
    ProjectSnapshot loaded;
    QVERIFY(db->getLineRows(0, ProjectSnapshot::Objects, loaded));
    // Shows that the records compared next are those of the load and were not read again for this
    // call.
    QCOMPARE(db->executedStatementCount() - before, 0);
    compareLines(records(loaded), expected);
}

namespace {

// Every field of every record of the line tables of `line`, in the order
// of the snapshot's maps and lists.
QStringList everyField(ObjectDataBase& db, quint8 line)
{
    ProjectSnapshot rows;
    // A failed read gives a line of its own, so it cannot be mistaken for a line without records.
    if (!db.getLineRows(line, ProjectSnapshot::AllLineParts, rows))
        return {QStringLiteral("unreadable")};
    const ProjectSnapshot::Line& records = rows.line(line);
    QStringList out;
    const auto metadata = [](const QMap<QString, QString>& map) {
        QStringList items;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            items << it.key() + QLatin1Char('=') + it.value();
        return items.join(QLatin1Char(';'));
    };
    for (auto it = records.objects.cbegin(); it != records.objects.cend(); ++it) {
        const Index& o = it->data;
        out << QStringLiteral("object %1 %2|%3|%4").arg(it.key()).arg(o.name, o.description, o.device_class)
                   + QStringLiteral(" %1|%2|%3|%4|%5|%6").arg(o.datatype).arg(int(o.objecttype)).arg(int(o.category))
                         .arg(o.fwsupported).arg(metadata(o.metadata)).arg(it->hasMetadata);
    }
    for (auto it = records.subs.cbegin(); it != records.subs.cend(); ++it) {
        const Sub& u = *it;
        // Each literal is filled by its own chain of arg() before + joins the pieces, because the
        // call binds tighter. A new field therefore needs its marker and its argument in the same
        // piece.
        out << QStringLiteral("sub %1 %2|%3|%4|%5|%6|%7|%8|%9").arg(it.key()).arg(u.name, u.description, u.denotation)
                   .arg(u.accesstype, u.allowedaccesstypes, u.currentvalue, u.defaultvalue, u.lowlimit)
                   + QStringLiteral(" %1|%2|%3|%4|%5|%6|%7|%8|%9").arg(u.uplimit, u.varname).arg(u.datatype)
                         .arg(u.implementation).arg(u.size).arg(u.signalid).arg(u.wizardsource).arg(int(u.category))
                         .arg(metadata(u.metadata))
                   + QStringLiteral(" %1%2%3%4%5%6%7%8%9").arg(u.defaultineds).arg(u.limitineds).arg(u.refuseread)
                         .arg(u.refusewrite).arg(u.cyclicread).arg(u.dcfcomponent).arg(u.changedbyuser).arg(u.sharedlines)
                         .arg(u.nvstorage);
    }
    // One key can hold several rows, as these tables have no key constraint. The row id is printed
    // too, so repeated rows have to come in the same order and not just in the same number.
    for (auto it = records.pgns.cbegin(); it != records.pgns.cend(); ++it) {
        for (const ProjectSnapshot::PgnRow& row : *it)
            out << QStringLiteral("pgn %1 %2 %3|%4|%5|%6|%7|%8|%9").arg(it.key()).arg(row.rowid)
                       .arg(row.data.name, row.data.desc).arg(row.data.priority).arg(row.data.issafe)
                       .arg(row.data.mappingcount).arg(row.data.cycletime_ms).arg(row.data.FD_DataId)
                       + QStringLiteral(" fits %1").arg(row.numbersFit);
    }
    // Takes the keys by value and returns them sorted, so that two snapshots with equal content
    // print equal text whatever order keys() gives.
    const auto sorted = [](auto keys) {
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    for (const quint64 key : sorted(records.spns.keys())) {
        for (const ProjectSnapshot::SpnRow& row : records.spns.value(key))
            out << QStringLiteral("spn %1 %2 %3 %4|%5|%6|%7|%8|%9").arg(key).arg(row.rowid).arg(row.position)
                       .arg(row.data.name, row.data.desc, row.data.varname, row.data.defaultvalue)
                       .arg(row.data.spnnumber).arg(row.data.bitposition) + QStringLiteral(" fits %1").arg(row.numbersFit);
    }
    for (auto it = records.canIds.cbegin(); it != records.canIds.cend(); ++it) {
        for (const ProjectSnapshot::CanIdRow& row : *it)
            out << QStringLiteral("can-id %1 %2 %3|%4|%5").arg(it.key()).arg(row.rowid).arg(row.data.name, row.data.desc)
                       .arg(row.data.cycletime_ms) + QStringLiteral(" fits %1").arg(row.numbersFit);
    }
    for (const quint64 key : sorted(records.elements.keys())) {
        for (const ProjectSnapshot::ElementRow& row : records.elements.value(key))
            out << QStringLiteral("element %1 %2 %3|%4|%5|%6|%7|%8").arg(key).arg(row.rowid)
                       .arg(row.data.name, row.data.desc, row.data.varname, row.data.defaultvalue)
                       .arg(row.data.number).arg(row.data.bitpos) + QStringLiteral(" fits %1").arg(row.numbersFit);
    }
    return out;
}

// A saved project large enough for the open to hash a copy of its file:
// the small project of newProject() and `subObjects` sub-objects more, three
// quarters as many SPNs and data elements, among them rows that repeat a key.
QString largeProjectFile(const QTemporaryDir& dir, int subObjects = 12000)
{
    auto db = newProject();
    if (!db)
        return QString();
    const QString file = dir.filePath(QStringLiteral("large.pxap"));
    // 12000 sub-objects give 9000 SPNs and as many data elements; 4000 give 3000.
    const int more = subObjects * 3 / 4;
    // The rows are computed from i: sub-object i = 25 lands at index 24578, sub-index 1. SPN
    // positions are (i * 7) % 11, so many SPNs of a PGN share one and their order hangs on the row
    // ids. The chain stops at the first statement that fails. Each of the four updates at the end
    // touches a single row, and these are the misfits the test counts later.
    const bool filled =
        exec(*db, QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                                 "insert into SubObjects0 (objectindex, subindex, name, description, datatype, accesstype, "
                                 "defaultvalue, implementation, varname, signalid, metadata) "
                                 "select 24576 + i / 12, i % 12, (select min(id) from Strings), (select max(id) from Strings), "
                                 "5 + i % 3, 'rw', 'v' || i, i % 4, 'var_' || i, i, case when i % 500 = 0 then x'00' else 0 end "
                                 "from n").arg(subObjects - 1))
        && exec(*db, QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                                    "insert into SPNs1 (pgnnumber, spnnumber, direction, datatype, varname, name, pos, bitposition) "
                                    "select 65280 + i % 3, 1000 + i / 2, 1 + i % 2, 5, 'spn_' || i, (select max(id) from Strings), "
                                    "(i * 7) % 11, i % 64 from n").arg(more - 1))
        && exec(*db, QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                                    "insert into DataElements1 (canid, number, direction, datatype, varname, name, desc, pos) "
                                    "select 256 + i % 3, 10 + i / 2, 1 + i % 2, 5, 'element_' || i, "
                                    "(select min(id) from Strings), (select max(id) from Strings), i % 8 from n").arg(more - 1))
        && exec(*db, QStringLiteral("insert into PGNs1 select * from PGNs1 where number = 65281"))
        && exec(*db, QStringLiteral("insert into CANIDs0 select * from CANIDs0 where id = 257"))
        // Numbers that their records cannot hold: the snapshot marks the rows.
        && exec(*db, QStringLiteral("update PGNs1 set cycletime_ms = 99999999999 where rowid = (select min(rowid) from PGNs1)"))
        && exec(*db, QStringLiteral("update SPNs1 set bitposition = 70000 where rowid = 20"))
        && exec(*db, QStringLiteral("update CANIDs0 set cycletime_ms = -1 where rowid = (select min(rowid) from CANIDs0)"))
        && exec(*db, QStringLiteral("update DataElements1 set bitpos = 4294967296 where rowid = 31"));
    // A file below the threshold would be opened another way and the test would pass without
    // testing anything, so it counts as a failure here. This holds for the smaller project too.
    // The path is good for as long as the caller keeps the temporary directory.
    if (!filled || !db->saveDatabase(file) || QFileInfo(file).size() < ObjectDataBase::kFileHashAsideBytes)
        return QString();
    return file;
}

} // namespace

void TstDatabaseSnapshot::loadAfterOpenAnswersAsAFreshLoad_data()
{
    QTest::addColumn<Change>("change");
    // Whether every table is read again, as the change may have touched any.
    QTest::addColumn<bool>("allRead");
    // Rows of the file whose numbers their records cannot hold, after the change.
    QTest::addColumn<int>("misfits");
    // Of the project (largeProjectFile): a smaller one is read by fewer threads.
    QTest::addColumn<int>("subObjects");

    // The 4 misfits are one row each in PGNs1, SPNs1, CANIDs0 and DataElements1, as
    // largeProjectFile() leaves them.
    QTest::newRow("nothing written") << Change([](ObjectDataBase&) { return true; }) << false << 4 << 12000;
    QTest::newRow("nothing written, fewer threads") << Change([](ObjectDataBase&) { return true; }) << false << 4
                                                    << 4000;
    QTest::newRow("a setting") << Change([](ObjectDataBase& db) {
        return db.setGeneralSetting(QStringLiteral("nmtmaster"), QStringLiteral("1"));
    }) << false << 4 << 12000;
    QTest::newRow("a sub-object by the writer") << Change([](ObjectDataBase& db) {
        return db.setSubIndexValue(0, 0x2001, 1, QStringLiteral("0x42"));
    }) << false << 4 << 12000;
    QTest::newRow("a sub-object in SQL") << Change([](ObjectDataBase& db) {
        return exec(db, QStringLiteral("update SubObjects0 set defaultvalue = 'changed', metadata = 0 where rowid = 3000"));
    }) << false << 4 << 12000;
    // Row 31, the data element with the oversized number, is not divisible by 5 and stays, so the
    // count of misfits remains 4.
    QTest::newRow("a data element in SQL") << Change([](ObjectDataBase& db) {
        return exec(db, QStringLiteral("delete from DataElements1 where rowid % 5 = 0"));
    }) << false << 4 << 12000;
    // The new table is empty, so the marked SPN row is gone with the old one and 3 misfits are
    // left.
    QTest::newRow("SPN table dropped and made anew") << Change([](ObjectDataBase& db) {
        QSqlQuery query = db.newQuery();
        if (!query.exec(QStringLiteral("select sql from sqlite_master where name = 'SPNs1'")) || !query.next())
            return false;
        // The definition has to be read before the table is dropped, since its entry in
        // sqlite_master goes with it. The query is then finished, because SQLite refuses to drop a
        // table while a statement is still reading.
        const QString definition = query.value(0).toString();
        query.finish();
        return exec(db, QStringLiteral("drop table SPNs1")) && exec(db, definition);
    }) << false << 3 << 12000;
    // Emptied at once: SQLite reports no row of it.
    QTest::newRow("sub-object table emptied") << Change([](ObjectDataBase& db) {
        return exec(db, QStringLiteral("delete from SubObjects0"));
    }) << true << 4 << 12000;
    QTest::newRow("written by another connection") << Change([](ObjectDataBase& db) {
        bool ok = false;
        {
            // The inner block ends the life of the query and the connection object before
            // removeDatabase() is called, which Qt demands. The write goes to the working file
            // past the database's own connection, so no single table can be named as changed and
            // all are read again.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other writer"));
            other.setDatabaseName(db.workingFiles().first());
            QSqlQuery query(other);
            ok = other.open() && query.exec(QStringLiteral("update SPNs1 set varname = 'elsewhere' where rowid = 10"));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other writer"));
        return ok;
    }) << true << 4 << 12000;
}

void TstDatabaseSnapshot::loadAfterOpenAnswersAsAFreshLoad()
{
    // A load right after an open takes the records the open made along
    // with its file hash for every table that nothing changed since: the
    // snapshot holds what a load of its own would read, with fewer reads.
    QFETCH(Change, change);
    QFETCH(bool, allRead);
    QFETCH(int, misfits);
    QFETCH(int, subObjects);
    QTemporaryDir dir;
    const QString file = largeProjectFile(dir, subObjects);
    QVERIFY(!file.isEmpty());
    if (QThread::idealThreadCount() < 2)
        QSKIP("the file hash of an open runs beside it only with two CPUs or more");

    // The order is the point: whether the snapshot follows the open is set before the open, and
    // the change falls between the open and the load. Counting starts after the change, so reads
    // holds the statements of the load alone. A check that fails in here leaves just the lambda.
    const auto openAndLoad = [&](ObjectDataBase& db, bool follows, int* reads) {
        db.setSnapshotFollowsOpen(follows);
        QVERIFY2(db.openDataBase(file, true), qPrintable(db.getLastError()));
        QVERIFY(!db.existsMiscSetting(QStringLiteral("TamperLog")));
        QVERIFY(change(db));
        db.attachSnapshot();
        const int before = db.executedStatementCount();
        QVERIFY(db.loadSnapshot());
        *reads = db.executedStatementCount() - before;
    };
    // Two databases opened from the same file, each with the change applied to it. The first loads
    // by itself and gives the reference, the second may take over what its open has read.
    ObjectDataBase fresh;
    ObjectDataBase followed;
    int freshReads = 0;
    int followedReads = 0;
    openAndLoad(fresh, false, &freshReads);
    openAndLoad(followed, true, &followedReads);
    for (quint8 line : {0, 1})
        compareLines(everyField(followed, line), everyField(fresh, line));
    // everyField() prints numbersFit as 0 or 1, so counting " fits 0" over both lines gives the
    // rows marked as not fitting. This catches a mark lost in both databases alike, which the
    // comparison above would not see.
    QCOMPARE((everyField(followed, 0) + everyField(followed, 1)).join(QLatin1Char('\n')).count(QStringLiteral(" fits 0")), misfits);
    // If any table may have changed, the load has to read as much as the fresh one. Otherwise it
    // has to get by with fewer statements, or the records of the open were not used.
    if (allRead)
        QCOMPARE(followedReads, freshReads);
    else
        QVERIFY2(followedReads < freshReads, qPrintable(QStringLiteral("%1 / %2").arg(followedReads).arg(freshReads)));
}

void TstDatabaseSnapshot::snapshotKeptUntilExitAnswersNoRead()
{
    // A process that ends after its run keeps the records of a detached
    // snapshot in memory: they answer no read, and the next attach starts
    // anew.
    ObjectDataBase::keepDetachedSnapshotsUntilExit();
    auto db = newProject();
    QVERIFY(db && loadSnapshot(*db));
    const QStringList before = dump(*db);
    db->detachSnapshot();
    QVERIFY(!db->snapshotAttached());
    // Written after the detach and past the writers, so the kept records are now out of date on
    // both lines. The dump that follows must differ from the first one, which shows that the
    // readers went to the tables.
    QVERIFY(exec(*db, QStringLiteral("update Objects0 set objecttype = 7")));
    QVERIFY(exec(*db, QStringLiteral("update SPNs1 set pos = 5 where spnnumber = 1")));
    const QStringList fromSql = dump(*db);
    QVERIFY(fromSql != before);
    // The second load has to read the tables as they are now. Taking up the kept records again
    // would bring back the old object types and positions.
    QVERIFY(loadSnapshot(*db));
    compareLines(dump(*db), fromSql);
}

#include "tst_database_snapshot.moc"
