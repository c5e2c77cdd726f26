// Numbers stored in the rows of J1939 and raw CAN lines that their fields
// cannot hold (a 16-bit cycle time of 99999999999, as sqlite3 may leave it):
// each is named with its line, row and value; the line checks refuse them,
// and with the checks switched off the generators that would write them cut
// refuse instead and keep the files of the earlier run.

#include "generationrun.h"
#include "generatormainhandler.h"
#include "objectdatabase.h"
#include "projectbuilder.h"
#include "projectsnapshot.h"
#include "storednumbers.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QTest>

namespace {

constexpr quint32 kExtended = 0x20000000;

// Line `line` of `kind` with its J1939 groups and raw CAN identifiers:
// PGN 61444 (transmit, SPNs 190 and 513), PGN 65265 (receive, SPN 84),
// CAN-ID 0x100 (transmit, signals 1 and 2) and the extended 0x18FF0010
// (receive); the J1939 settings the checks ask for.
bool buildProject(ObjectDataBase& db, quint8 line, LineKind kind)
{
    ProjectBuilder project(db);
    project.line(line, kind)
        .general(QStringLiteral("co_timer_interval"), QStringLiteral("1000"))
        .j1939(QStringLiteral("startaddress"), QStringLiteral("0x80"));
    for (const char* item : {"identitynumber", "manufacturercode", "ecuinstance", "functioninstance", "function",
                             "vehiclesystem", "vehicleinstance", "industrygroup"})
        project.j1939(QLatin1String(item), QStringLiteral("1"));
    if (isJ1939(kind)) {
        project.pgn(line, Tx, 61444, QStringLiteral("Engine Controller"),
                    {TestSpn::managed(190, 6), TestSpn::variable(513, 5, QStringLiteral("torque"))})
            .pgn(line, Rx, 65265, QStringLiteral("Vehicle Speed"), {TestSpn::variable(84, 6, QStringLiteral("speed"))});
    }
    if (isRawCan(kind)) {
        project.canId(line, Tx, 0x100, QStringLiteral("Status"),
                      {TestSpn::managed(1, 5), TestSpn::variable(2, 6, QStringLiteral("level"))})
            .canId(line, Rx, kExtended | 0x18FF0010, QStringLiteral("Command"),
                   {TestSpn::variable(1, 5, QStringLiteral("command"))});
    }
    return project.ok();
}

QMap<QString, QByteArray> contents(const QString& folder, const QStringList& names)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : names) {
        QFile file(QDir(folder).filePath(name));
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>"));
    }
    return files;
}

const QString kJ1939Error = QStringLiteral("<strong>Error: </strong>");
const QString kRawCanError = QStringLiteral("<strong><font color='red'>Error: </font></strong> ");

} // namespace

class TstStoredNumbers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void misfits_data();
    void misfits();
    void snapshotAgreesWithTheStatements_data();
    void snapshotAgreesWithTheStatements();
    void generatorsRefuse_data();
    void generatorsRefuse();
};

void TstStoredNumbers::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
}

void TstStoredNumbers::misfits_data()
{
    QTest::addColumn<QStringList>("statements");  // "%1": the line
    QTest::addColumn<int>("parts");
    QTest::addColumn<QStringList>("expected");   // "%1": the line
    const int j1939 = ProjectSnapshot::J1939;
    const int rawCan = ProjectSnapshot::RawCan;
    const int both = j1939 | rawCan;
    const QString pgn = QStringLiteral("PG (61444/0xf004) of line %1 (transmit): the stored ");
    const QString received = QStringLiteral("PG (65265/0xfef1) of line %1 (receive): the stored ");
    const QString u16 = QStringLiteral(" does not fit the 16 bits of its field; use 0 to 65535.");
    const QString u8 = QStringLiteral(" does not fit the 8 bits of its field; use 0 to 255.");

    QTest::newRow("values that fit")
        << QStringList{"update PGNs%1 set cycletime_ms = 65535, inhibittime_ms = 0, srvt_ms = null",
                       "update CANIDs%1 set cycletime_ms = 65535", "update DataElements%1 set bitpos = 65535"}
        << both << QStringList();
    QTest::newRow("cycle time past 16 bits")
        << QStringList{"update PGNs%1 set cycletime_ms = 99999999999 where number = 61444"} << both
        << QStringList{pgn + "cycletime_ms 99999999999" + u16};
    QTest::newRow("negative and 65536 in one row, column order")
        << QStringList{"update PGNs%1 set inhibittime_ms = 65536, cycletime_ms = -1 where number = 65265"} << j1939
        << QStringList{received + "cycletime_ms -1" + u16, received + "inhibittime_ms 65536" + u16};
    QTest::newRow("priority past the 3 bits of the identifier")
        << QStringList{"update PGNs%1 set priority = 8 where number = 61444"} << both
        << QStringList{pgn + "priority 8 does not fit the 3 bits of the CAN identifier; use 0 to 7."};
    QTest::newRow("a text and a fraction")
        << QStringList{"update PGNs%1 set edp_dp_key = 'a<b', mappingcount = 1.5 where number = 61444"} << both
        << QStringList{pgn + "edp_dp_key \"a&lt;b\"" + u8, pgn + "mappingcount \"1.5\"" + u16};
    QTest::newRow("direction past 8 bits")
        << QStringList{"update PGNs%1 set direction = 341 where number = 61444"} << j1939
        << QStringList{"PG (61444/0xf004) of line %1 (direction 341): the stored direction 341" + u8};
    QTest::newRow("SPN bit position and data type")
        << QStringList{"update SPNs%1 set bitposition = 70000 where spnnumber = 513",
                       "update SPNs%1 set datatype = 65541 where spnnumber = 84"}
        << j1939
        << QStringList{"The SPN 513 in PGN 61444 of line %1 (transmit): the stored bitposition 70000" + u16,
                       "The SPN 84 in PGN 65265 of line %1 (receive): the stored datatype 65541" + u16};
    QTest::newRow("CAN-ID times")
        << QStringList{"update CANIDs%1 set cycletime_ms = 65536 where id = 256",
                       "update CANIDs%1 set inhibittime_ms = 70000 where direction = 119"}
        << rawCan
        << QStringList{"CAN-ID 0x100 of line %1 (transmit): the stored cycletime_ms 65536" + u16,
                       "CAN-ID 0x18ff0010 of line %1 (receive): the stored inhibittime_ms 70000" + u16};
    QTest::newRow("signal bit position and place")
        << QStringList{"update DataElements%1 set bitpos = 70000 where canid = 256 and number = 2",
                       "update DataElements%1 set pos = 300 where canid = 256 and number = 1"}
        << rawCan
        << QStringList{"Signal # 301 in CAN-ID 0x100 of line %1 (transmit): the stored pos 300" + u8,
                       "Signal # 2 in CAN-ID 0x100 of line %1 (transmit): the stored bitpos 70000" + u16};
    QTest::newRow("only the tables asked for")
        << QStringList{"update PGNs%1 set cycletime_ms = 70000", "update CANIDs%1 set cycletime_ms = 70000"} << rawCan
        << QStringList{"CAN-ID 0x100 of line %1 (transmit): the stored cycletime_ms 70000" + u16,
                       "CAN-ID 0x18ff0010 of line %1 (receive): the stored cycletime_ms 70000" + u16};
}

// Each value that does not fit, named with its line, row and column, in
// the order of the tables, rows and columns; the other lines' rows and
// the values that fit are not named.
void TstStoredNumbers::misfits()
{
    QFETCH(QStringList, statements);
    QFETCH(int, parts);
    QFETCH(QStringList, expected);
    ObjectDataBase db;
    QVERIFY(buildProject(db, 0, LineKind::J1939RawCan));
    QVERIFY(buildProject(db, 2, LineKind::J1939RawCan));
    for (const QString& statement : std::as_const(statements))
        QVERIFY2(db.executeSql(statement.arg(2)), qPrintable(statement));
    for (QString& text : expected)
        text = text.arg(2);
    bool ok = false;
    QCOMPARE(StoredNumbers::misfits(&db, 2, parts, &ok), expected);
    QVERIFY(ok);
    QCOMPARE(StoredNumbers::misfits(&db, 0, parts, &ok), QStringList());
    QVERIFY(ok);
    // A line without the tables has no rows to name.
    QCOMPARE(StoredNumbers::misfits(&db, 5, parts, &ok), QStringList());
    QVERIFY(ok);
}

void TstStoredNumbers::snapshotAgreesWithTheStatements_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("part");
    QTest::newRow("PGNs") << "PGNs" << int(ProjectSnapshot::J1939);
    QTest::newRow("SPNs") << "SPNs" << int(ProjectSnapshot::J1939);
    QTest::newRow("CANIDs") << "CANIDs" << int(ProjectSnapshot::RawCan);
    QTest::newRow("DataElements") << "DataElements" << int(ProjectSnapshot::RawCan);
}

// The snapshot's rows answer whether anything is to be named without the
// statements: for every integer column of the table, a value no field
// holds makes the snapshot say no exactly when the statements name it, and
// the rows that fit again make it say yes.
void TstStoredNumbers::snapshotAgreesWithTheStatements()
{
    QFETCH(QString, table);
    QFETCH(int, part);
    ObjectDataBase db;
    QVERIFY(buildProject(db, 1, LineKind::J1939RawCan));
    const QString name = table + QLatin1Char('1');
    QStringList columns;
    QVERIFY(db.execPrepared(QStringLiteral("select name, type from pragma_table_info('%1')").arg(name), {},
                            [&](QSqlQuery& query) {
                                while (query.next()) {
                                    if (query.value(1).toString().compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0)
                                        columns << query.value(0).toString();
                                }
                            }));
    QVERIFY2(columns.size() >= 5, qPrintable(columns.join(QLatin1Char(','))));
    // What the snapshot's rows say, read afresh; the statements are asked
    // without a snapshot.
    const auto snapshotFits = [&db, part](bool* known) {
        db.attachSnapshot();
        const bool loaded = db.loadSnapshotPartNow(part, 1);
        const bool fit = db.snapshotNumbersFit(1, part, known);
        db.detachSnapshot();
        *known = *known && loaded;
        return fit;
    };
    int named = 0;
    for (const QString& column : std::as_const(columns)) {
        QVERIFY(db.executeSql(QStringLiteral("alter table %1 add column kept_%2 integer").arg(name, column)));
        QVERIFY(db.executeSql(QStringLiteral("update %1 set kept_%2 = %2").arg(name, column)));
        for (const char* value : {"8", "256", "65536", "4294967296", "-1", "'text'", "2.5"}) {
            QVERIFY(db.executeSql(QStringLiteral("update %1 set %2 = %3").arg(name, column, QLatin1String(value))));
            const bool statementsName = !StoredNumbers::misfits(&db, 1, part).isEmpty();
            bool known = false;
            const bool fit = snapshotFits(&known);
            QVERIFY2(known, qPrintable(column));
            QVERIFY2(fit != statementsName, qPrintable(column + QLatin1Char('=') + QLatin1String(value)));
            named += statementsName ? 1 : 0;
        }
        QVERIFY(db.executeSql(QStringLiteral("update %1 set %2 = kept_%2").arg(name, column)));
        bool known = false;
        QVERIFY2(snapshotFits(&known) && known, qPrintable(column));
    }
    // The numbers' columns are among them (the texts' ids are not).
    QVERIFY(named >= 4 * 5);
}

void TstStoredNumbers::generatorsRefuse_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("misfit");
    QTest::addColumn<QStringList>("files");  // what the generators would write the value into
    const QString u16 = QStringLiteral(" does not fit the 16 bits of its field; use 0 to 65535.");
    const QStringList j1939Files{"gen_pgn.c", "fixture.dbc"};
    QTest::newRow("PGN cycle time") << int(LineKind::J1939)
                                    << "update PGNs0 set cycletime_ms = 99999999999 where number = 61444"
                                    << "PG (61444/0xf004) of line 0 (transmit): the stored cycletime_ms 99999999999" + u16
                                    << j1939Files;
    QTest::newRow("PGN inhibit time") << int(LineKind::J1939) << "update PGNs0 set inhibittime_ms = 70000"
                                      << "PG (61444/0xf004) of line 0 (transmit): the stored inhibittime_ms 70000" + u16
                                      << j1939Files;
    QTest::newRow("PGN priority") << int(LineKind::J1939) << "update PGNs0 set priority = 263 where number = 65265"
                                  << "PG (65265/0xfef1) of line 0 (receive): the stored priority 263 does not fit the 3 "
                                     "bits of the CAN identifier; use 0 to 7."
                                  << j1939Files;
    QTest::newRow("SPN bit position") << int(LineKind::J1939)
                                      << "update SPNs0 set bitposition = 65536 where spnnumber = 513"
                                      << "The SPN 513 in PGN 61444 of line 0 (transmit): the stored bitposition 65536" + u16
                                      << j1939Files;
    const QStringList rawCanFiles{"gen_rawcan.c", "fixture.dbc"};
    QTest::newRow("CAN-ID cycle time") << int(LineKind::RawCan) << "update CANIDs0 set cycletime_ms = 65536 where id = 256"
                                       << "CAN-ID 0x100 of line 0 (transmit): the stored cycletime_ms 65536" + u16
                                       << rawCanFiles;
    QTest::newRow("signal bit position") << int(LineKind::RawCan)
                                         << "update DataElements0 set bitpos = -1 where canid = 256 and number = 2"
                                         << "Signal # 2 in CAN-ID 0x100 of line 0 (transmit): the stored bitpos -1" + u16
                                         << rawCanFiles;
}

// A first run writes the files; after the stored value is changed, the run
// with the checks switched off names it as the generators' failure and
// keeps those files as they were, and so does the run with the checks,
// which refuse the value.
void TstStoredNumbers::generatorsRefuse()
{
    QFETCH(int, kind);
    QFETCH(QString, statement);
    QFETCH(QString, misfit);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ObjectDataBase db;
    QVERIFY(buildProject(db, 0, LineKind(kind)));
    const QString first = GenerationRun::run(db, dir.path(), false);
    QVERIFY2(first.contains(QLatin1String("Generation finished")) && !first.contains(QLatin1String("incomplete")),
             qPrintable(first));
    const QMap<QString, QByteArray> earlier = contents(dir.path(), files);
    for (const QByteArray& text : earlier)
        QVERIFY2(text != "<missing>", qPrintable(QDir(dir.path()).entryList().join(QLatin1Char(' '))));

    QVERIFY(db.executeSql(statement));
    const QString unchecked = GenerationRun::run(db, dir.path(), true);
    // The check's error, and the failure of each generator that writes the
    // value: the C code and the DBC file.
    QCOMPARE(unchecked.count(misfit), 3);
    QCOMPARE(unchecked.count(QStringLiteral("failed. ") + misfit), 2);
    QVERIFY2(unchecked.contains(QLatin1String("Generation incomplete")), qPrintable(unchecked));
    QCOMPARE(contents(dir.path(), files), earlier);

    const QString checked = GenerationRun::run(db, dir.path(), false);
    const QString error = LineKind(kind) == LineKind::RawCan ? kRawCanError : kJ1939Error;
    QVERIFY2(checked.contains(error + misfit), qPrintable(checked));
    QVERIFY2(checked.contains(QLatin1String("ABORT - Check of model consistency finished: failed")), qPrintable(checked));
    QCOMPARE(contents(dir.path(), files), earlier);
}

QTEST_GUILESS_MAIN(TstStoredNumbers)
#include "tst_storednumbers.moc"
