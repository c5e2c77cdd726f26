/*
 * Drives the SQL debug console through its widgets: a statement goes into the command field, the
 * button is clicked, and the lines of the log view are compared. Some tests create the dialog
 * directly and hand it the shared mDb, while the others reach it through the main window, which
 * works on the fixture's own database. QStandardPaths is switched to its test locations before any
 * console exists. The log file and mDb are set up afresh before each test function and each data
 * row, so that no row sees what an earlier one logged or wrote.
 */
#include "guitestsupport.h"
#include "processmemory.h"
#include "tools/debugconsoledialog.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

namespace {

// A file that cannot be opened gives the same empty string as an empty file.
QString logFileText()
{
    QFile file(DebugConsoleDialog::logFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Skipping empty parts drops the piece after the last newline, so the list holds one entry for
// each line with text. Blanks at the end of a line stay.
QStringList logLines(DebugConsoleDialog& console)
{
    return console.logView()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

class TestDebugConsole : public QObject
{
    Q_OBJECT

private:
    ObjectDataBase mDb;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        setUpGuiTestApplication();
    }
    void init()
    {
        // A new console shows the lines kept in this file, so a file left by an earlier row would
        // upset the line counts.
        QFile::remove(DebugConsoleDialog::logFilePath());
        mDb.createNewDataBase();
        ObjectDataBase::NODE_DATA_T node;
        node.name = QStringLiteral("Gateway");
        mDb.addNode(0, node);
    }

    // The log starts empty, and what the view holds at the end is the file,
    // exactly; the next run puts its lines before the kept ones.
    void theLogLivesInTheDataFolder()
    {
        QString shown;
        {
            DebugConsoleDialog console;
            QVERIFY(console.logView()->toPlainText().isEmpty());
            console.setDatabase(&mDb);
            QCOMPARE(console.logView()->toPlainText(), QStringLiteral("new DB set\n"));
            console.logView()->appendPlainText(QStringLiteral("typed by the user"));
            // Taken while the dialog still exists; the file is read only after the block has
            // destroyed it.
            shown = console.logView()->toPlainText();
        }
        QCOMPARE(logFileText(), shown);
        // This console gets no database, so the "new DB set" expected below can only be the line
        // kept from the first run.
        DebugConsoleDialog next;
        next.on_pushButton_2_clicked();
        QCOMPARE(logLines(next),
                 (QStringList{"execute scriptCmd5: - remove limit", "new DB set", "typed by the user"}));
    }

    // The user's statement runs as given; writes only when they are
    // allowed, and then the pages reload.
    void statements_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("writes");
        QTest::addColumn<QStringList>("logged");  // after the statement line; "*": any text
        QTest::addColumn<QString>("name");       // of line 0 afterwards
        QTest::addColumn<int>("reloads");
        // A result row is logged with a blank after each column, hence the blank at the end of "0
        // Gateway ".
        QTest::newRow("select") << "select nodeId, name from Nodes" << false << QStringList{"0 Gateway "} << "Gateway"
                                << 0;
        // Only the first ten columns of a row are logged; the 11 is left out.
        QTest::newRow("eleven columns") << "select 1,2,3,4,5,6,7,8,9,10,11" << false
                                        << QStringList{"1 2 3 4 5 6 7 8 9 10 "} << "Gateway" << 0;
        QTest::newRow("write refused") << "update Nodes set name = 'x'" << false
                                       << QStringList{"Refused: only reading statements run while writes are off."}
                                       << "Gateway" << 0;
        // The statement starts with "with", as a reading one can, so the first word is not enough
        // to decide on the refusal.
        QTest::newRow("write behind with refused")
            << "with t(n) as (select 'x') update Nodes set name = (select n from t)" << false << QStringList{"*"}
            << "Gateway" << 0;
        // The empty list means that nothing follows the statement line when a write succeeds.
        QTest::newRow("write allowed") << "update Nodes set name = 'Bridge'" << true << QStringList() << "Bridge" << 1;
        QTest::newRow("write behind with allowed")
            << "with t(n) as (select 'Bridge') update Nodes set name = (select n from t)" << true << QStringList()
            << "Bridge" << 1;
        // No reload is expected here: it depends on what the statement does, not on the check box.
        QTest::newRow("read with writes allowed") << "select name from Nodes" << true << QStringList{"Gateway "}
                                                  << "Gateway" << 0;
        QTest::newRow("syntax error") << "selec nodeId from Nodes" << true << QStringList{"*"} << "Gateway" << 0;
        // Both functions are refused with the check box off and on; only the row name and the
        // writes column differ between the two passes.
        for (const bool writes : {false, true}) {
            const char* const on = writes ? ", writes on" : "";
            QTest::addRow("tokenizer refused%s", on)
                << "select fts3_tokenizer('simple', x'4141414141414141')" << writes
                << QStringList{"*", "Refused: the function fts3_tokenizer does not run in the console."} << "Gateway"
                << 0;
            QTest::addRow("extension refused%s", on)
                << "select load_extension('libm.so.6')" << writes
                << QStringList{"*", "Refused: the function load_extension does not run in the console."} << "Gateway"
                << 0;
        }
    }
    void statements()
    {
        QFETCH(QString, statement);
        QFETCH(bool, writes);
        QFETCH(QStringList, logged);
        QFETCH(QString, name);
        QFETCH(int, reloads);
        DebugConsoleDialog console;
        console.setDatabase(&mDb);
        console.commandField()->setPlainText(statement);
        console.allowWrites()->setChecked(writes);
        // Created after setDatabase() and before the click, so it records only what the statement
        // causes.
        QSignalSpy notices(&mDb, &ObjectDataBase::updateNotify);
        console.sqlButton()->click();

        // The expected result is derived from the expected log: a "*" or a "Refused" line means
        // failure. "syntax error" with {"*"} gives 0, "eleven columns" gives 1, and an empty list
        // also gives 1, since none_of is true for it.
        const bool ok = std::none_of(logged.cbegin(), logged.cend(), [](const QString& line) {
            return line == QLatin1String("*") || line.startsWith(QLatin1String("Refused"));
        });
        QStringList lines = logLines(console);
        // Taking the two leading lines off makes the remaining indexes match those of logged. The
        // size check then guards the at() calls in the loop.
        QCOMPARE(lines.takeFirst(), QStringLiteral("new DB set"));
        QCOMPARE(lines.takeFirst(), statement + (ok ? " 1" : " 0"));
        QCOMPARE(lines.size(), logged.size());
        for (int i = 0; i < lines.size(); ++i) {
            if (logged.at(i) == QLatin1String("*"))
                QVERIFY(!lines.at(i).isEmpty());
            else
                QCOMPARE(lines.at(i), logged.at(i));
        }
        // The name is read back from the database itself, which shows that a refused write has
        // changed nothing, whatever the log says.
        ObjectDataBase::NODE_DATA_T node;
        QVERIFY(mDb.getNodeData(0, node));
        QCOMPARE(node.name, name);
        // Only notices of type DatabaseReloaded count; other changes reported by the database are
        // passed over.
        int reloaded = 0;
        for (const QList<QVariant>& notice : notices)
            reloaded += notice.first().value<ObjectDataBase::ChangeSet>().type == ObjectDataBase::DatabaseReloaded;
        QCOMPARE(reloaded, reloads);
    }

    // In the window: statements without end stop at the console's bounds
    // with a message, the memory stays near its idle size, and a delete
    // behind "with" reloads the pages.
    void boundsInTheWindow()
    {
        WindowFixture fixture({"ozl", "-hidden", "--with-debug"}, "1");
        DebugConsoleDialog* console = fixture.window->debugConsole();
        QVERIFY(console);
        // The fourth request is the one that shows the console.
        for (int click = 0; click < 4; ++click)
            emit fixture.window->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(console->isVisible());
        const QString endless = QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c) ");
        // Clearing the view first puts the statement line at index 0 of the returned list and its
        // results from index 1 on.
        const auto run = [console](const QString& statement) {
            console->logView()->clear();
            console->commandField()->setPlainText(statement);
            console->sqlButton()->click();
            return console->logView()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        };
        // One cheap statement before measuring, so that memory taken once on first use belongs to
        // the idle size and not to the growth.
        run(QStringLiteral("select 1"));
        const bool peakKnown = processmemory::resetPeak();
        const qint64 idle = processmemory::statusKb("VmRSS");

        QStringList lines = run(endless + "select x from c");
        // 1002 lines are the statement, 1000 rows and the closing message. With the statement at
        // index 0, row 1000 stands at index 1000.
        QCOMPARE(lines.size(), 1002);
        QCOMPARE(lines.at(1000), QStringLiteral("1000 "));
        QCOMPARE(lines.last(), QStringLiteral("Only the first 1000 rows are shown."));
        lines = run(QStringLiteral("select zeroblob(400000000)"));
        QCOMPARE(lines.first(), QStringLiteral("select zeroblob(400000000) 0"));
        QCOMPARE(lines.last(), QStringLiteral("Stopped: a value is larger than 1024 KB."));
        // The result would be a short number, but SQLite has to build the 900000000 character
        // string first, so the bound must also hold for values inside an expression.
        lines = run(QStringLiteral("select length(printf('%.900000000c','a'))"));
        QCOMPARE(lines.first(), QStringLiteral("select length(printf('%.900000000c','a')) 0"));
        QCOMPARE(lines.last(), QStringLiteral("Stopped: a value is larger than 1024 KB."));
        // The memory bound is reached first, also on a loaded machine.
        ConsoleStatement::Limits longer;
        longer.milliseconds = 120000;
        console->setLimits(longer);
        // With "union" instead of "union all" SQLite keeps the rows it has seen in order to drop
        // duplicates, so memory grows with every step.
        lines = run(QStringLiteral("with recursive c(x) as (select 1 union select x + 1 from c) select count(*) from c"));
        QCOMPARE(lines.last(), QStringLiteral("Stopped: the statement needs more than 32 MB of memory."));
        ConsoleStatement::Limits shorter;
        shorter.milliseconds = 300;
        console->setLimits(shorter);
        // "union all" keeps no earlier rows and count(*) stores none, so memory stays small and
        // the time limit is what ends this statement.
        lines = run(endless + "select count(*) from c");
        QCOMPARE(lines.last(), QStringLiteral("Stopped: the statement ran longer than 300 ms."));
        const qint64 peak = processmemory::peakKb(peakKnown);
        // Both values are in kB, so the allowed growth is 64 MB: twice the 32 MB bound for a
        // statement, and far below the 400 MB the zeroblob would take.
        QVERIFY2(peak - idle < 64 * 1024, qPrintable(QStringLiteral("idle %1 kB, peak %2 kB").arg(idle).arg(peak)));

        // Set before the spy exists, so the single notice expected below comes from the delete
        // alone.
        fixture.database.setEnergyBusSetting("gone", "1");
        QSignalSpy notices(&fixture.database, &ObjectDataBase::updateNotify);
        console->allowWrites()->setChecked(true);
        run(QStringLiteral("with t(x) as (select 'gone') delete from EnergyBusSettings where item in t"));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().value<ObjectDataBase::ChangeSet>().type, ObjectDataBase::DatabaseReloaded);
        QVERIFY(fixture.database.getEnergyBusSetting("gone").isEmpty());

        // A full-text table after an attempt to replace its tokenizer.
        run(QStringLiteral("select fts3_tokenizer('simple', x'4141414141414141')"));
        // Writes are still allowed from the delete above, which this and the insert need. The
        // match succeeds only if the "simple" tokenizer still works.
        run(QStringLiteral("create virtual table temp.f using fts3(a, tokenize=simple)"));
        run(QStringLiteral("insert into temp.f values ('alpha beta')"));
        // value(1) gives an empty string when no row was logged, so the comparison fails instead
        // of at() stopping the program.
        QCOMPARE(run(QStringLiteral("select a from temp.f where f match 'alpha'")).value(1),
                 QStringLiteral("alpha beta "));
    }

    // Only a debug run has the console; every fourth right click on the
    // window shows or hides it, handing it the project database.
    void theWindowOpensItBehindTheDebugSwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("plain run") << QStringList{"ozl", "-hidden"};
        QTest::newRow("debug run") << QStringList{"ozl", "-hidden", "--with-debug"};
    }
    void theWindowOpensItBehindTheDebugSwitch()
    {
        QFETCH(QStringList, arguments);
        WindowFixture fixture(arguments);
        PxaMainWindow* window = fixture.window.get();
        DebugConsoleDialog* console = window->debugConsole();
        // A plain run has no console at all, so the test ends after this check.
        QCOMPARE(console != nullptr, arguments.contains("--with-debug"));
        if (!console)
            return;
        QList<bool> visible;
        for (int click = 1; click <= 12; ++click) {
            emit window->customContextMenuRequested(QPoint(5, 5));
            visible << console->isVisible();
        }
        // Requests 4 and 12 show the console and request 8 hides it. Each showing hands over the
        // database, which gives the two "new DB set" lines counted next.
        QCOMPARE(visible, (QList<bool>{false, false, false, true, true, true, true, false, false, false, false, true}));
        QCOMPARE(console->logView()->toPlainText().count("new DB set"), 2);
        console->commandField()->setPlainText("select count(*) from Nodes");
        console->sqlButton()->click();
        // The 1 after the statement marks success; the "1 " on the next line is the counted row,
        // as the fixture's database holds one node.
        QVERIFY(console->logView()->toPlainText().endsWith("new DB set\nselect count(*) from Nodes 1\n1 \n"));
    }
};

QTEST_MAIN(TestDebugConsole)
#include "tst_debugconsole.moc"
