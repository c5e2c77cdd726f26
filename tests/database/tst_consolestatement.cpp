// Statements typed by the user: read-only runs, the bounds of a run and
// whether it may have written.

#include "consolestatement.h"
#include "objectdatabase.h"

#include <QStandardPaths>
#include <QTest>

namespace {

// Counts x up from 1 without end; a row appends the select that reads c. With union all, SQLite
// does not have to remember earlier rows to find duplicates, so memory stays low and the other
// bounds are reached first.
const QString kEndless = QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c) ");

// Taken from default limits, so the rows follow that default. Several expected messages spell out
// 1024 KB, and these have to change together with it.
const int kValueBytes = ConsoleStatement::Limits().valueBytes;

// The bound a text grown by group_concat runs into. Past half the length
// limit SQLite enlarges the text by each piece it adds; glibc extends such a
// block in place, the sanitizer's allocator copies it into a new one each
// time, which takes minutes for 1024 KB.
#ifdef __SANITIZE_ADDRESS__
const int kTextBound = 64 * 1024;
#else
const int kTextBound = kValueBytes;
#endif

} // namespace

// Sends statements through ConsoleStatement::run and checks what the result reports, what the
// database holds afterwards and whether the same connection still serves the program's own
// statements as before.
class TestConsoleStatement : public QObject
{
    Q_OBJECT

private:
    ObjectDataBase mDb;

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Qt Test calls this before each test function and again for each data row. A row that deletes
    // or changes settings therefore has no effect on the next, and item a starts with the value 1.
    void init()
    {
        QVERIFY(mDb.createNewDataBase());
        QVERIFY(mDb.setEnergyBusSetting("a", "1"));
    }

    // Read-only runs refuse or fail every write, whatever its form, and
    // leave the connection writable afterwards.
    void readOnly_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("rows");  // empty: the statement fails
        // A result line has a blank after each value, so the single value 1 is expected as "1 ".
        QTest::newRow("select") << "select value from EnergyBusSettings where item='a'" << QStringList{"1 "};
        QTest::newRow("with, upper case") << "  WITH t(x) AS (select 5) SELECT x FROM t" << QStringList{"5 "};
        QTest::newRow("delete") << "delete from EnergyBusSettings" << QStringList();
        QTest::newRow("drop") << "drop table EnergyBusSettings" << QStringList();
        // Begins like a query but writes, so the first keyword alone cannot decide whether a
        // statement reads.
        QTest::newRow("write behind with") << "with t(x) as (select 1) delete from EnergyBusSettings" << QStringList();
        QTest::newRow("comment first") << "-- note\ndelete from EnergyBusSettings" << QStringList();
    }
    void readOnly()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, rows);
        const ConsoleStatement::Result result = ConsoleStatement::run(&mDb, statement, false);
        // An empty list of rows stands for a refused or failed statement. Such a result has to
        // carry exactly one line, and that line must have text.
        QCOMPARE(result.ok, !rows.isEmpty());
        QVERIFY(!result.wrote);
        if (!rows.isEmpty()) {
            QCOMPARE(result.lines, rows);
        } else {
            QCOMPARE(result.lines.size(), 1);
            QVERIFY(!result.lines.first().isEmpty());
        }
        QCOMPARE(mDb.getEnergyBusSetting("a"), QStringLiteral("1"));
        QVERIFY(mDb.setEnergyBusSetting("a", "2"));
        QCOMPARE(mDb.getEnergyBusSetting("a"), QStringLiteral("2"));
    }

    // Statements without end stop at a bound, each with its message; the
    // connection takes long values and long statements again afterwards.
    void bounds_data()
    {
        // Each row sets the time and the value bound itself; the other bounds keep their defaults.
        // Rows meant to stop at another bound get several seconds or a minute, so the clock does
        // not end them first.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("milliseconds");
        QTest::addColumn<int>("valueBytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("stop");

        QTest::newRow("rows of an endless recursion")
            << kEndless + "select x from c" << 60000 << kValueBytes << true << 1000
            << "Only the first 1000 rows are shown.";
        QTest::newRow("characters of the rows")
            << kEndless + "select printf('%.1000c', 'a') from c" << 60000 << kValueBytes << true << 262
            << "Only the first 262144 characters of the rows are shown.";
        QTest::newRow("zeroblob") << "select zeroblob(400000000)" << 60000 << kValueBytes << false << 1
                                  << "Stopped: a value is larger than 1024 KB.";
        // This recursion ends by itself, but the numbers 1 to 1000000 joined by commas make
        // 6888895 characters, far past the bound for one value.
        QTest::newRow("a text longer than a value may be")
            << "with recursive c(x) as (select 1 union all select x + 1 from c where x < 1000000) "
               "select group_concat(x) from c"
            << 60000 << kTextBound << false << 1
            << QStringLiteral("Stopped: a value is larger than %1 KB.").arg(kTextBound / 1024);
        // The single result row would come only after the last step, which never happens. Neither
        // the row bound nor the value bound can apply, so the time has to end it.
        QTest::newRow("a count without end")
            << kEndless + "select count(*) from c" << 200 << kValueBytes << false << 1
            << "Stopped: the statement ran longer than 200 ms.";
        // The result of length would be one small number. What breaks the bound is the text in
        // between, so checking the values of result rows would not be enough.
        QTest::newRow("a character repeated beyond a value")
            << "select length(printf('%.900000000c', 'a'))" << 5000 << kValueBytes << false << 1
            << "Stopped: a value is larger than 1024 KB.";
        // The count reaches printf as an argument for the star and does not stand in the format
        // text. The %s before it takes the first argument, so the arguments have to be counted to
        // find the right one.
        QTest::newRow("the repeat count as an argument")
            << "select printf('%s %.*c', 'x', 900000000, 'a')" << 5000 << kValueBytes << false << 1
            << "Stopped: a value is larger than 1024 KB.";
        QTest::newRow("format, with a flag")
            << "select format('%!.900000000c', 'a')" << 5000 << kValueBytes << false << 1
            << "Stopped: a value is larger than 1024 KB.";
        // A width pads the number with blanks, here to 2000000 characters against a bound of
        // 1048576 bytes.
        QTest::newRow("a field wider than a value")
            << "select printf('%2000000d', 1)" << 5000 << kValueBytes << false << 1
            << "Stopped: a value is larger than 1024 KB.";
        // Plain union has to keep the rows already seen in order to drop duplicates, so the set
        // itself grows until the memory bound stops it.
        QTest::newRow("a set that grows without end")
            << "with recursive c(x) as (select 1 union select x + 1 from c) select count(*) from c" << 60000
            << kValueBytes << false << 1 << "Stopped: the statement needs more than 32 MB of memory.";
    }
    void bounds()
    {
        QFETCH(QString, statement);
        QFETCH(int, milliseconds);
        QFETCH(int, valueBytes);
        QFETCH(bool, ok);
        QFETCH(int, lines);
        QFETCH(QString, stop);
        ConsoleStatement::Limits limits;
        limits.milliseconds = milliseconds;
        limits.valueBytes = valueBytes;
        const ConsoleStatement::Result result = ConsoleStatement::run(&mDb, statement, false, limits);
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.lines.size(), lines);
        QCOMPARE(result.stop, stop);
        // A cut list of rows still counts as success and keeps the rows read so far; the stopped
        // rows with ok false have one line instead.
        if (ok) {
            qint64 characters = 0;
            for (const QString& line : result.lines)
                characters += line.size();
            QVERIFY(characters <= limits.characters);
            // The message tells which of the two successful rows is running: the count starts with
            // the number 1, the other text with repeated letters.
            QCOMPARE(result.lines.first().left(2), stop.contains("1000 rows") ? QStringLiteral("1 ") : "aa");
        }
        // The connection's own limits are back.
        QVERIFY(mDb.setEnergyBusSetting("long", QString(2 * 1024 * 1024, QLatin1Char('v'))));
        // The text of 2 MB and the blob of 3000000 bytes are both larger than the 1 MB allowed in
        // the run, so they would fail if its lower limit stayed on the connection.
        QCOMPARE(mDb.getEnergyBusSetting("long").size(), 2 * 1024 * 1024);
        QVERIFY(mDb.executeSql(QStringLiteral("select length(zeroblob(3000000))")));
        QCOMPARE(mDb.mSqlResult, QStringList{"3000000 "});
    }

    // printf and format in the console give what SQLite's own give, also
    // for the statements of the program after a console run.
    void printfAsSQLite_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("rows");
        // The star takes 3 from the arguments and repeats z three times, %05d pads 42 to 00042, %q
        // doubles the quote and 255 in hexadecimal is ff.
        QTest::newRow("conversions") << "select printf('%5.2f|%-3s|%.*c|%05d|%q|%x', 3.14159, 'x', 3, 'z', 42, "
                                        "'it''s', 255)"
                                     << QStringList{" 3.14|x  |zzz|00042|it''s|ff "};
        // %s finds no argument left and gives an empty text. The line ends in two blanks, one from
        // the format and one that closes the value.
        QTest::newRow("percent and too few arguments") << "select printf('100%% %d %s', 7)"
                                                       << QStringList{"100% 7  "};
        QTest::newRow("format") << "select format('%c%c', 'ab', 'cd')" << QStringList{"ac "};
        // 1000000 characters lie just below the bound of 1048576 bytes, so a long repeat as such
        // must not be refused.
        QTest::newRow("a long repeat within a value")
            << "select length(printf('%.1000000c', 'a'))" << QStringList{"1000000 "};
        QTest::newRow("no format") << "select printf(NULL, 1) is null" << QStringList{"1 "};
        QTest::newRow("per row") << "with c(x) as (values (1), (2)) select printf('<%d>', x) from c"
                                 << QStringList{"<1> ", "<2> "};
    }
    void printfAsSQLite()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, rows);
        const ConsoleStatement::Result result = ConsoleStatement::run(&mDb, statement, false);
        QVERIFY2(result.ok, qPrintable(result.lines.join('|')));
        QCOMPARE(result.lines, rows);
        // Runs the same text outside the console, on the connection the console has just used, and
        // expects the same rows.
        QVERIFY(mDb.executeSql(statement));
        QCOMPARE(mDb.mSqlResult, rows);
    }

    // Functions that reach beyond the project are refused, with writes and
    // without, and the console says so.
    void refusedFunctions_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("writes");
        QTest::addColumn<QString>("function");
        // The same text serves two rows, with writes off and on: permission to write must not lift
        // the refusal.
        const QString setTokenizer = QStringLiteral("select fts3_tokenizer('simple', x'4141414141414141')");
        QTest::newRow("set a tokenizer") << setTokenizer << false << "fts3_tokenizer";
        QTest::newRow("set a tokenizer, writes on") << setTokenizer << true << "fts3_tokenizer";
        QTest::newRow("read a tokenizer's address") << "select fts3_tokenizer('simple')" << false << "fts3_tokenizer";
        // The call is in upper case inside a subquery, while the message is expected to name the
        // function in lower case.
        QTest::newRow("upper case, in a subquery")
            << "select * from (select FTS3_TOKENIZER('porter'))" << true << "fts3_tokenizer";
        QTest::newRow("load an extension") << "select load_extension('libm.so.6')" << false << "load_extension";
        QTest::newRow("load an extension, writes on")
            << "select load_extension('libm.so.6', 'sin')" << true << "load_extension";
    }
    void refusedFunctions()
    {
        QFETCH(QString, statement);
        QFETCH(bool, writes);
        QFETCH(QString, function);
        const ConsoleStatement::Result result = ConsoleStatement::run(&mDb, statement, writes);
        QVERIFY(!result.ok);
        QVERIFY(!result.wrote);
        QCOMPARE(result.lines.size(), 1);
        QCOMPARE(result.stop, QStringLiteral("Refused: the function %1 does not run in the console.").arg(function));
        // The next statement runs as before.
        QVERIFY(ConsoleStatement::run(&mDb, QStringLiteral("select 1"), writes).ok);
    }

    // A full-text table after an attempt to replace its tokenizer works
    // with the tokenizer SQLite has.
    void fullTextTableAfterATokenizerAttempt()
    {
        const QStringList statements{
            "select fts3_tokenizer('simple', x'4141414141414141')",
            "create virtual table temp.f using fts3(a, tokenize=simple)",
            "insert into temp.f values ('alpha beta'), ('gamma')",
        };
        // The results are not looked at here, because the first statement is meant to be refused.
        // If creating or filling the table failed, the query below would fail with it.
        for (const QString& statement : statements)
            ConsoleStatement::run(&mDb, statement, true);
        const ConsoleStatement::Result result =
            ConsoleStatement::run(&mDb, QStringLiteral("select a from temp.f where f match 'beta'"), true);
        QVERIFY2(result.ok, qPrintable(result.lines.join('|')));
        QCOMPARE(result.lines, QStringList{"alpha beta "});
    }

    // A statement that ends by itself within the bounds runs to its end.
    void withinTheBounds()
    {
        // The recursion makes 100000 steps but returns a single row, so steps inside a statement
        // must not count towards the bound of 1000 rows.
        const ConsoleStatement::Result result = ConsoleStatement::run(
            &mDb, QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 100000) "
                                 "select count(*) from c"),
            false);
        QVERIFY(result.ok);
        QCOMPARE(result.lines, QStringList{"100000 "});
        QVERIFY(result.stop.isEmpty());
    }

    // Whether a run may have written decides the reload of the pages.
    void writes_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("wrote");
        QTest::addColumn<QString>("value");  // of item a afterwards
        QTest::newRow("update") << "update EnergyBusSettings set value = '7'" << true << true << "7";
        // The table t holds the one text 'a', so just item a is deleted and the getter gives an
        // empty string afterwards.
        QTest::newRow("delete behind with") << "with t(x) as (select 'a') delete from EnergyBusSettings where item in t"
                                            << true << true << "";
        QTest::newRow("select") << "select * from EnergyBusSettings" << true << false << "1";
        QTest::newRow("select behind with") << "with t(x) as (select 1) select x from t" << true << false << "1";
        // Writing is allowed here, yet a statement that fails has to report that nothing was
        // written, so no reload follows from it.
        QTest::newRow("failing write") << "insert into NoSuchTable values (1)" << false << false << "1";
    }
    void writes()
    {
        QFETCH(QString, statement);
        QFETCH(bool, ok);
        QFETCH(bool, wrote);
        QFETCH(QString, value);
        const ConsoleStatement::Result result = ConsoleStatement::run(&mDb, statement, true);
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.wrote, wrote);
        // The statement bypassed the writers, so the strings are loaded again before the getter is
        // asked.
        mDb.cacheStrings();
        QCOMPARE(mDb.getEnergyBusSetting("a"), value);
    }
};

QTEST_GUILESS_MAIN(TestConsoleStatement)
#include "tst_consolestatement.moc"
