// How a whole generation run reads its project: the number of SQL statements
// of a run may not grow with the rows of the project (every table is read in
// one statement; the checks and the generators read the records from there).

#include "generatormainhandler.h"
#include "objectdatabase.h"
#include "projectbuilder.h"
#include "testoutputhandler.h"

#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A CANopen, a J1939 and a raw CAN line with `rows` arrays, PGNs and CAN-IDs.
bool buildProject(ObjectDataBase& db, int rows)
{
    ProjectBuilder project(db);
    project.line(0, LineKind::CANopen)
        .line(1, LineKind::J1939)
        .line(2, LineKind::RawCan)
        .general(QStringLiteral("co_node_id"), QStringLiteral("1,2,3"))
        .general(QStringLiteral("receivebuffersize"), QStringLiteral("10,10,10"))
        .general(QStringLiteral("transmitbuffersize"), QStringLiteral("10,10,10"))
        .general(QStringLiteral("co_timer_interval"), QStringLiteral("1000"))
        .j1939(QStringLiteral("startaddress"), QStringLiteral("0x80,0x81,0x82"))
        .object(0, 0x1000, QStringLiteral("Device type"), CANopen::Variable, 7,
                {TestSub(QStringLiteral("Device type"), 7, QStringLiteral("ro"), QStringLiteral("0"))})
        .object(0, 0x1001, QStringLiteral("Error register"), CANopen::Variable, 5,
                {TestSub(QStringLiteral("Error register"), 5, QStringLiteral("ro"), QStringLiteral("0"))})
        .object(0, 0x1017, QStringLiteral("Heartbeat"), CANopen::Variable, 6,
                {TestSub(QStringLiteral("Heartbeat"), 6, QStringLiteral("rw"), QStringLiteral("0"))})
        .object(0, 0x1018, QStringLiteral("Identity"), CANopen::Record, 7,
                {TestSub(QStringLiteral("Count"), 5, QStringLiteral("ro"), QStringLiteral("1")),
                 TestSub(QStringLiteral("Vendor-ID"), 7, QStringLiteral("ro"), QStringLiteral("0x1234"))});
    for (const char* item : {"identitynumber", "manufacturercode", "ecuinstance", "functioninstance", "function",
                             "vehiclesystem", "vehicleinstance", "industrygroup"})
        project.j1939(QLatin1String(item), QStringLiteral("1,1,1"));
    for (int i = 0; i < rows; ++i) {
        // The number becomes part of the object and variable names, for example first_0 and
        // first_1, and keeps them distinct across the rounds.
        const QString n = QString::number(i);
        // Every group takes three SPN numbers in a row: round 0 uses 1000 to 1002 and round 1 uses
        // 1003 to 1005, so no number occurs twice.
        project
            .object(0, quint16(0x2000 + i), QStringLiteral("Array ") + n, CANopen::Array, 7,
                    {TestSub(QStringLiteral("Count"), 5, QStringLiteral("ro"), QStringLiteral("2")),
                     TestSub(QStringLiteral("First"), 7, QStringLiteral("rw"), QStringLiteral("1"), QStringLiteral("first_") + n),
                     TestSub(QStringLiteral("Second"), 7, QStringLiteral("rw"), QStringLiteral("2"), QStringLiteral("second_") + n)})
            .pgn(1, i % 2 ? Tx : Rx, quint32(0xFF00 + i), QStringLiteral("Group ") + n,
                 {TestSpn::managed(quint32(1000 + 3 * i), 5), TestSpn::variable(quint32(1001 + 3 * i), 6, QStringLiteral("spn_a") + n),
                  TestSpn::variable(quint32(1002 + 3 * i), 7, QStringLiteral("spn_b") + n)})
            .canId(2, i % 2 ? Tx : Rx, quint32(0x100 + i), QStringLiteral("Message ") + n,
                   {TestSpn::variable(1, 5, QStringLiteral("de_a") + n), TestSpn::variable(2, 6, QStringLiteral("de_b") + n)});
    }
    return project.ok();
}

} // namespace

class TstGenerationReads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    }
    void statementsDoNotGrowWithTheRows();
};

void TstGenerationReads::statementsDoNotGrowWithTheRows()
{
    // One count per project size, in the order of the loop: index 0 belongs to 4 rows, index 1 to
    // 8 and index 2 to 16.
    QList<int> counts;
    // The sizes double, so even one additional statement per row shows: it would add 4 to the
    // second count and 12 to the third. Each size gets a fresh folder, database and handler, and
    // nothing carries over.
    for (const int rows : {4, 8, 16}) {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        ObjectDataBase db;
        QVERIFY(buildProject(db, rows));
        TestOutputHandler output;
        GeneratorMainHandler handler(&output, nullptr);
        handler.setProjectData(&db, folder.path(), QStringLiteral("reads"));
        // Starts as a value the check below rejects, so a run that does not emit finished() fails.
        GeneratorMainHandler::GeneratorResult result = GeneratorMainHandler::ModelCheckFailed;
        connect(&handler, &GeneratorMainHandler::finished, this,
                [&result](GeneratorMainHandler::GeneratorResult r) { result = r; });
        // Read after the project is built, because the statements that fill the database do depend
        // on the number of rows.
        const int before = db.executedStatementCount();
        handler.generate(false);
        counts << db.executedStatementCount() - before;
        // The run got through the checks and wrote what this build has.
        QVERIFY2(result == GeneratorMainHandler::GenerationFinished || result == GeneratorMainHandler::GenerationIncomplete,
                 qPrintable(output.getLogging()));
        // Shows that a generator really wrote a file. Equal counts of runs that generated nothing
        // would prove little.
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("gen_indices.h"))));
    }
    qInfo() << "statements of runs with 4, 8 and 16 rows per line:" << counts;
    // The counts must be equal, not just close. The fixed part of a run is the same for each size,
    // so any difference comes from the rows.
    QCOMPARE(counts.at(1), counts.at(0));
    QCOMPARE(counts.at(2), counts.at(0));
}

QTEST_GUILESS_MAIN(TstGenerationReads)
#include "tst_generationreads.moc"
