// Statement execution: write notification, executeSql, quote doubling, the
// blocked flag, the query block, the per-thread connections and the values
// bound on a direct statement.

#include "objectdatabase.h"
#include "savepoint.h"
#include "sidebysidereads.h"
#include "sqlitestatement.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

namespace {

// Runs `work` in a thread of its own and waits for it.
void runInThread(const std::function<void()>& work)
{
    // Joining before returning lets the work capture the caller's locals by reference, and lets
    // the caller read the results afterwards without a lock.
    std::thread thread(work);
    thread.join();
}

// Gives an empty string when the statement fails, so a failure can't pass for "off" in the
// comparisons. The value is lowered because the callers compare with lower-case text.
QString journalMode(ObjectDataBase& db)
{
    QSqlQuery query = db.newQuery();
    if (!db.queryExec(query, QStringLiteral("PRAGMA journal_mode")) || !query.next())
        return QString();
    return query.value(0).toString().toLower();
}

// An SQLite database in memory of its own with table T (a), for direct
// statements; invalid when direct statements are not available.
QSqlDatabase directDatabase(const QString& name)
{
    // The name is registered with Qt even if a later step fails, so a caller has to call
    // removeDatabase() with the same name also when it gets an invalid database back.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    // The checks stop at the first failure: the table is only created on an open connection that
    // supports direct statements.
    if (!db.open() || !SqliteStatement::available(db) || !QSqlQuery(db).exec(QStringLiteral("create table T (a)")))
        return QSqlDatabase();
    return db;
}

// The values of T.a in insertion order, each as SQL's quote() gives it.
QStringList quotedValues(const QSqlDatabase& db)
{
    // quote() keeps the storage type visible: the integer 5 reads as 5, the text as '5', NULL as
    // NULL and an empty text as ''. A plain select turned into strings would blur these.
    QStringList values;
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("select quote(a) from T order by rowid")))
        while (query.next())
            values << query.value(0).toString();
    return values;
}

// Sorted by key, so the expected lists don't depend on the order of the writes. A failed statement
// gives an empty list, like an empty table.
QStringList settingKeys(ObjectDataBase& db)
{
    QStringList keys;
    QSqlQuery query = db.newQuery();
    if (db.queryExec(query, QStringLiteral("select item from EnergyBusSettings order by item")))
        while (query.next())
            keys << query.value(0).toString();
    return keys;
}

// The connections of all threads whose names the per-thread connections give.
int workerConnectionCount()
{
    // Qt's connection names are process-wide, so the count can include connections from elsewhere.
    // Callers compare it with a count taken earlier instead of expecting an absolute number.
    int count = 0;
    for (const QString& name : QSqlDatabase::connectionNames())
        count += name.contains(QLatin1String("_thread")) ? 1 : 0;
    return count;
}

} // namespace

// Qt Test runs initTestCase() first and then the other slots in the order declared here. A slot
// ending in _data supplies the rows for the slot of the same name, which runs once per row. The
// tests share no members: each one creates the database it needs, so rows that drop or alter
// tables can't disturb the next.
class TestDatabaseExec : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void writeNotification_data();
    void writeNotification();
    void executeSqlRows_data();
    void executeSqlRows();
    void escapeQuotes_data();
    void escapeQuotes();
    void blockedRefusesGuardedWriters();
    void blockStateSignal();
    void queryBlockHoldsOtherThreads();
    void blockLiftedFromUnlistedThread();
    void allowedWorkerRunsUnderBlock();
    void workerUsesOwnConnection();
    void workerScopeConnectsAtFirstStatement_data();
    void workerScopeConnectsAtFirstStatement();
    void readsSideBySide_data();
    void readsSideBySide();
    void foreignQueryRefused();
    void lifecycleOnlyInOwnerThread();
    void workerConnectionFollowsReopen();
    void savepointReleaseAndRollback();
    void savepointInsideForeignTransaction();
    void directValuesBoundAgain_data();
    void directValuesBoundAgain();
    void directTextsBound_data();
    void directTextsBound();
};

void TestDatabaseExec::initTestCase()
{
    // Test mode redirects the writable standard locations to separate test directories. It has to
    // be on before the first ObjectDataBase is created, so that files placed there stay apart from
    // the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
}

void TestDatabaseExec::writeNotification_data()
{
    // Each row gives a statement, whether notification is on, whether the statement should
    // succeed, and how many signals it should cause.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("expected");
    // Recognising a write must not depend on letter case or on blanks in front of the keyword.
    QTest::newRow("insert, upper case, leading blanks")
        << QStringLiteral("   INSERT into GeneralSettings values('a','b')") << true << true << 1;
    QTest::newRow("update") << QStringLiteral("update GeneralSettings set value='c'") << true << true << 1;
    QTest::newRow("replace") << QStringLiteral("Replace into GeneralSettings values('r','1')") << true << true << 1;
    QTest::newRow("create") << QStringLiteral("create table T1 (a integer)") << true << true << 1;
    QTest::newRow("alter") << QStringLiteral("alter table Groups add extra integer") << true << true << 1;
    QTest::newRow("drop") << QStringLiteral("drop table Groups") << true << true << 1;
    // No row matches this condition, yet one signal is expected: the kind of statement counts, not
    // the number of rows it changed.
    QTest::newRow("delete") << QStringLiteral("delete from GeneralSettings where item='none'") << true << true << 1;
    QTest::newRow("select") << QStringLiteral("select * from GeneralSettings") << true << true << 0;
    // VACUUM succeeds without a signal, although it is no read: success alone doesn't make a
    // statement count as a write.
    QTest::newRow("vacuum") << QStringLiteral("VACUUM") << true << true << 0;
    // The statement is of a writing kind but fails, so no signal may follow.
    QTest::newRow("failed insert") << QStringLiteral("insert into NoSuchTable values(1)") << true << false << 0;
    QTest::newRow("notification off") << QStringLiteral("insert into GeneralSettings values('x','y')") << false << true
                                      << 0;
}

void TestDatabaseExec::writeNotification()
{
    QFETCH(QString, statement);
    QFETCH(bool, on);
    QFETCH(bool, ok);
    QFETCH(int, expected);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    db.setWriteNotification(on);
    // The spy is attached after the database is created, so statements run during creation can't
    // add to the count.
    QSignalSpy spy(&db, &ObjectDataBase::databaseWriteExecuted);
    QSqlQuery query = db.newQuery();
    QCOMPARE(db.queryExec(query, statement), ok);
    QCOMPARE(spy.count(), expected);

    // Bound statements notify by the same rule.
    spy.clear();
    // The insert goes to EnergyBusSettings, a table that no row of the data touches, so it
    // succeeds even after the rows that drop or alter Groups. The expected count depends only on
    // the notification switch, not on the row's own statement.
    QSqlQuery bound = db.newQuery();
    QVERIFY(db.queryExec(bound, QStringLiteral("insert into EnergyBusSettings values(?,?)"), {"k", "v"}));
    QCOMPARE(spy.count(), on ? 1 : 0);
}

void TestDatabaseExec::executeSqlRows_data()
{
    // A result row is one string in which each value is followed by a blank, the last one too. The
    // setting "n" with an empty value therefore gives "n", a blank, nothing and another blank.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("settings") << QStringLiteral("select * from EnergyBusSettings order by item") << true
                              << QStringList{QStringLiteral("a 1 "), QStringLiteral("b it's "), QStringLiteral("n  ")};
    // Only the first ten columns of a row reach the result; the values 11 and 12 are dropped.
    QTest::newRow("twelve columns") << QStringLiteral("select 1,2,3,4,5,6,7,8,9,10,11,12") << true
                                    << QStringList{QStringLiteral("1 2 3 4 5 6 7 8 9 10 ")};
    QTest::newRow("no rows") << QStringLiteral("select * from EnergyBusSettings where item='none'") << true << QStringList();
    // The empty list is not compared for this row, because the test checks a failed statement in
    // its other branch.
    QTest::newRow("faulty") << QStringLiteral("select from nowhere") << false << QStringList();
}

void TestDatabaseExec::executeSqlRows()
{
    QFETCH(QString, statement);
    QFETCH(bool, ok);
    QFETCH(QStringList, rows);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setEnergyBusSetting(QStringLiteral("a"), QStringLiteral("1")));
    // The quote in the value must come back single, which shows that the doubling needed inside
    // SQL text doesn't end up in the stored data.
    QVERIFY(db.setEnergyBusSetting(QStringLiteral("b"), QStringLiteral("it's")));
    // A null string as value is accepted, and it shows up as an empty column in the result.
    QVERIFY(db.setEnergyBusSetting(QStringLiteral("n"), QString()));
    QCOMPARE(db.executeSql(statement), ok);
    if (ok) {
        QCOMPARE(db.mSqlResult, rows);
    } else {
        // After a failure mSqlResult holds exactly one entry, a text that is not empty, in place
        // of result rows.
        QCOMPARE(db.mSqlResult.size(), 1);
        QVERIFY(!db.mSqlResult.first().isEmpty());
    }
}

void TestDatabaseExec::escapeQuotes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Each quote is doubled on its own, so two become four. A pair that already looks doubled is
    // not left alone.
    QTest::newRow("two quotes") << QStringLiteral("''") << QStringLiteral("''''");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("inner") << QStringLiteral("O'Brien's") << QStringLiteral("O''Brien''s");
    QTest::newRow("none") << QStringLiteral("plain") << QStringLiteral("plain");
}

void TestDatabaseExec::escapeQuotes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The call changes its argument in place and needs no database object, so the test compares
    // the same variable afterwards.
    ObjectDataBase::escapeQuotes(text);
    QCOMPARE(text, expected);
}

void TestDatabaseExec::blockedRefusesGuardedWriters()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // The old values are written before the block is set. Without them, a refused write couldn't
    // be told from one that left an empty value.
    QVERIFY(db.setMiscSetting(QStringLiteral("m"), QStringLiteral("old")));
    QVERIFY(db.setJ1939Setting(QStringLiteral("j"), QStringLiteral("old")));
    db.setUDSAuthentication(0, UDS::SecurityAccess, QStringLiteral("old"));

    db.setBlocked(true);
    QVERIFY(db.isBlocked());
    // Created after the setup writes, so that it only counts notifications sent while the block is
    // on. The refused writers must send none.
    QSignalSpy spy(&db, &ObjectDataBase::updateNotify);
    QVERIFY(!db.setMiscSetting(QStringLiteral("m"), QStringLiteral("new")));
    QVERIFY(!db.setJ1939Setting(QStringLiteral("j"), QStringLiteral("new")));
    QVERIFY(!db.setJ1939SettingForLine(QStringLiteral("j"), QStringLiteral("new"), 1));
    QVERIFY(!db.addNode(3, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(!db.deleteNode(0));
    // No result is checked for this call and the next one. The reads after the block is lifted
    // show that neither took effect.
    db.setUDSAuthentication(0, UDS::SecurityAccess, QStringLiteral("new"));
    db.setUDSServiceActive(0, UDS::SecurityAccess, true);
    QCOMPARE(spy.count(), 0);

    // Unguarded writers still write.
    QVERIFY(db.setGeneralSetting(QStringLiteral("g"), QStringLiteral("new")));
    QVERIFY(db.setEnergyBusSetting(QStringLiteral("e"), QStringLiteral("new")));
    QVERIFY(db.setDescriptionSetting(QStringLiteral("d"), QStringLiteral("new")));
    // Lifted before the values are read back, so the checks below show what is stored and not how
    // reading behaves under the block.
    db.setBlocked(false);

    QCOMPARE(db.getMiscSetting(QStringLiteral("m")), QStringLiteral("old"));
    QCOMPARE(db.getJ1939Setting(QStringLiteral("j")), QStringLiteral("old"));
    QCOMPARE(db.getUDSAuthentication(0, UDS::SecurityAccess), QStringLiteral("old"));
    QVERIFY(!db.isUDSServiceActive(0, UDS::SecurityAccess));
    // One comparison covers both refused calls: node 3 was not added and node 0 was not deleted.
    QCOMPARE(db.getNodes(), QList<quint8>{0});
    QCOMPARE(db.getGeneralSetting(QStringLiteral("g")), QStringLiteral("new"));
    QCOMPARE(db.getEnergyBusSetting(QStringLiteral("e")), QStringLiteral("new"));
    QCOMPARE(db.getDescriptionSetting(QStringLiteral("d")), QStringLiteral("new"));
}

void TestDatabaseExec::blockStateSignal()
{
    // No database is created here: the flags and their signal work without an open project.
    ObjectDataBase db;
    QSignalSpy spy(&db, &ObjectDataBase::blockStateChanged);
    // The signal is sent per call and not per change. Setting true twice and then false gives
    // three signals, with true first and false last.
    db.setBlockUpdates(true);
    db.setBlockUpdates(true);
    // Clearing the blocked flag through setBlocked() also ends the query block that
    // setBlockUpdates() set, as the two checks at the end show. The order of these calls therefore
    // matters wherever both are used.
    db.setBlocked(false);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(2).at(0).toBool(), false);
    QVERIFY(!db.isQueryBlocked());
    QVERIFY(!db.isBlocked());
}

void TestDatabaseExec::queryBlockHoldsOtherThreads()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    db.setBlockUpdates(true);

    // Tells the owner that the worker is running, so the owner's write isn't made before the
    // worker has even started.
    std::promise<void> started;
    // The value -1 means the worker has not read yet. A missing setting would turn into 0 and the
    // owner's write gives 42, so the three cases stay distinct.
    std::atomic<int> seen{-1};
    std::thread worker([&] {
        started.set_value();
        // Waits until the block is lifted, so it sees the owner's write.
        seen = db.getGeneralSetting(QStringLiteral("written")).toInt();
        db.releaseThreadConnection();
    });
    started.get_future().wait();

    // The holder of the block runs at once.
    QVERIFY(db.setGeneralSetting(QStringLiteral("written"), QStringLiteral("42")));
    // The owner's write has finished, yet the worker is still held back. Had its read passed the
    // block, the value here could be 0 or 42.
    QCOMPARE(seen.load(), -1);
    // The block must be lifted before the join: the worker waits for it inside its read, so
    // joining first would never return.
    db.setBlockUpdates(false);
    worker.join();
    QCOMPARE(seen.load(), 42);
}

void TestDatabaseExec::blockLiftedFromUnlistedThread()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    db.setBlockUpdates(true);
    QVERIFY(db.isQueryBlocked());
    // The lifting thread has neither set the block nor run a statement under it. The block can
    // still be lifted from there; it isn't tied to the thread that set it.
    runInThread([&db] { db.setBlockUpdates(false); });
    QVERIFY(!db.isQueryBlocked());
    // The owner was listed and its statements run as before.
    QVERIFY(db.setGeneralSetting(QStringLiteral("after"), QStringLiteral("1")));
}

void TestDatabaseExec::allowedWorkerRunsUnderBlock()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    bool wrote = false;
    QString readBack;
    // The importer pattern: the worker holds the block and writes.
    runInThread([&] {
        // This comes first for two reasons: setMiscSetting() is refused while the blocked flag is
        // set, and clearing that flag also ends a query block, so the reverse order would lose the
        // block taken on the next line.
        db.setBlocked(false);
        db.setBlockUpdates(true);
        // The text combines a quote, a placeholder as QString::arg() uses it, and a letter beyond
        // ASCII. It only survives if quoting, formatting and encoding all leave it unchanged.
        wrote = db.setMiscSetting(QStringLiteral("fromWorker"), QStringLiteral("O'Brien %1 Ä"));
        readBack = db.getMiscSetting(QStringLiteral("fromWorker"));
        // Ended before the thread finishes, so that the owner's read below doesn't have to wait
        // for a block nobody would lift.
        db.setBlockUpdates(false);
        db.releaseThreadConnection();
    });
    QVERIFY(wrote);
    QCOMPARE(readBack, QStringLiteral("O'Brien %1 Ä"));
    QCOMPARE(db.getMiscSetting(QStringLiteral("fromWorker")), QStringLiteral("O'Brien %1 Ä"));
}

void TestDatabaseExec::workerUsesOwnConnection()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("shared"), QStringLiteral("main")));
    // Taken in the owner's thread, because connection() answers for the thread that calls it. The
    // same call inside the worker gives another name.
    QString ownerConnection = db.connection().connectionName();
    QString workerConnection;
    QString value;
    runInThread([&] {
        workerConnection = db.connection().connectionName();
        value = db.getGeneralSetting(QStringLiteral("shared"));
        // The result isn't checked here; the owner's read at the end proves the write, since it
        // finds "worker" through its own connection.
        db.setGeneralSetting(QStringLiteral("shared"), QStringLiteral("worker"));
    });
    QCOMPARE(ownerConnection, db.connectionName());
    QVERIFY(!workerConnection.isEmpty());
    QVERIFY(workerConnection != ownerConnection);
    QCOMPARE(value, QStringLiteral("main"));
    QCOMPARE(db.getGeneralSetting(QStringLiteral("shared")), QStringLiteral("worker"));
}


void TestDatabaseExec::workerScopeConnectsAtFirstStatement_data()
{
    QTest::addColumn<bool>("reads");
    QTest::newRow("no statement in the scope") << false;
    QTest::newRow("a read in the scope") << true;
}

void TestDatabaseExec::workerScopeConnectsAtFirstStatement()
{
    QFETCH(bool, reads);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("shared"), QStringLiteral("main")));
    // The counts start at -1, which no real count can be, so a value the worker didn't set can't
    // match by chance.
    int before = -1;
    int inScope = -1;
    int afterRead = -1;
    bool readInTransaction = false;
    bool committedAtEnd = false;
    int afterScope = -1;
    QString value;
    runInThread([&] {
        // Counted inside the worker before it touches the database, as the base for the other
        // counts. Connections left by other threads are then in all of them and cancel out.
        before = workerConnectionCount();
        db.beginReadScope();
        // Opening the scope must not connect yet, so this count still equals the first one.
        inScope = workerConnectionCount();
        if (reads) {
            // This is the thread's first statement. It opens the connection, which raises the
            // count by one, and starts the transaction of the scope on it.
            value = db.getGeneralSetting(QStringLiteral("shared"));
            afterRead = workerConnectionCount();
            // The read began the scope's transaction on the new connection.
            readInTransaction = !SqliteStatement::inAutocommit(db.connection());
        }
        db.endReadScope();
        // Ending the scope ends the transaction but keeps the connection: the count stays one
        // higher after a read, and unchanged without one.
        afterScope = workerConnectionCount();
        // Without a read the expression stops at its first part, so connection() isn't called in a
        // thread that never needed a connection.
        committedAtEnd = !reads || SqliteStatement::inAutocommit(db.connection());
        db.releaseThreadConnection();
    });
    QCOMPARE(inScope, before);
    if (reads) {
        QCOMPARE(value, QStringLiteral("main"));
        QCOMPARE(afterRead, before + 1);
        QVERIFY(readInTransaction);
        QCOMPARE(afterScope, before + 1);
    } else {
        QCOMPARE(afterScope, before);
    }
    QVERIFY(committedAtEnd);
    // The worker released its connection before it ended, so the count is back at its starting
    // value in both rows.
    QCOMPARE(workerConnectionCount(), before);
}

void TestDatabaseExec::readsSideBySide_data()
{
    QTest::addColumn<bool>("callerRuns");
    QTest::addColumn<bool>("helpersConnect");
    QTest::newRow("caller runs too") << true << true;
    QTest::newRow("caller only waits") << false << true;
    // Helpers of a closed project get no connection: the jobs fall to the caller.
    QTest::newRow("helpers without connection") << false << false;
}

// Every job runs once on an open connection that sees the project's rows,
// whatever the order the heaviest-first helpers take them in, and each one
// waited for has run.
void TestDatabaseExec::readsSideBySide()
{
    QFETCH(bool, callerRuns);
    QFETCH(bool, helpersConnect);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("shared"), QStringLiteral("seen")));
    QSqlDatabase own = db.connection();
    // Read while the project is still open. The connection opened after closeDataBase() has to
    // reach the same file to find the row written above.
    const QString path = own.databaseName();
    QString ownName;
    // With the project closed, the helpers can't get a connection from it. The caller brings one
    // opened independently, so the jobs can still run, but only in the caller's thread.
    if (!helpersConnect) {
        db.closeDataBase();
        ownName = QStringLiteral("readsSideBySide");
        own = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ownName);
        own.setDatabaseName(path);
        QVERIFY(own.open());
    }
    constexpr int kJobs = 12;
    // Sized up front and written by index: each job touches only its own element, so the jobs need
    // no lock and no element moves while they run.
    std::vector<QString> seen(kJobs);
    std::vector<std::thread::id> ranOn(kJobs);
    std::atomic<int> runs{0};
    std::vector<SideBySideReads::Job> jobs;
    std::vector<qint64> weights;
    for (int i = 0; i < kJobs; ++i) {
        // The weights repeat as 0, 1, 2. The heaviest jobs are 2, 5, 8 and 11, so taking them by
        // weight differs from the order of the indexes in which the caller waits.
        weights.push_back(i % 3);
        // The index is captured by value because the loop variable changes and ends before the
        // jobs run. The rest is captured by reference and outlives them, since the reads are
        // destroyed in the inner block below.
        jobs.push_back([&, i](const QSqlDatabase& on) {
            QSqlQuery query(on);
            if (on.isOpen() && query.exec(QStringLiteral("select value from GeneralSettings where item = 'shared'"))
                && query.next())
                seen[std::size_t(i)] = query.value(0).toString();
            // Recorded even when the query fails, so the number of runs and the threads are known
            // independently of the value read.
            ranOn[std::size_t(i)] = std::this_thread::get_id();
            ++runs;
        });
    }
    {
        SideBySideReads reads(&db, own, std::move(jobs), 3, weights, callerRuns);
        for (int i = 0; i < kJobs; ++i) {
            // Once this returns, the element of job i may be read, whether a helper or the caller
            // ran the job. Other jobs can still be running.
            reads.waitFor(std::size_t(i));
            QCOMPARE(seen[std::size_t(i)], QStringLiteral("seen"));
        }
    }
    // Checked after the reads are destroyed. Exactly twelve means that no job was left out and
    // none ran twice, for instance in a helper and again in the waiting caller.
    QCOMPARE(runs.load(), kJobs);
    // In this row callerRuns is false, yet all jobs must have run in the calling thread: waiting
    // for a job that no helper can take makes the caller run it.
    if (!helpersConnect) {
        for (const std::thread::id thread : ranOn)
            QCOMPARE(thread, std::this_thread::get_id());
        // The handle has to be dropped first, because Qt warns when a connection is removed while
        // a handle to it is still in use.
        own = QSqlDatabase();
        QSqlDatabase::removeDatabase(ownName);
    }
}

void TestDatabaseExec::foreignQueryRefused()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QSqlQuery ownerQuery = db.newQuery();
    const QRegularExpression refused(QStringLiteral("does not belong to the calling thread"));
    // Each call covers one warning, and two are expected: one from the worker's attempt and one
    // from the default query further down. The test also fails if an expected warning doesn't
    // come.
    QTest::ignoreMessage(QtWarningMsg, refused);
    QTest::ignoreMessage(QtWarningMsg, refused);
    // Starts as true, so that the check for false also proves that the worker got an answer.
    bool result = true;
    runInThread([&] {
        // A query on the owner's connection must not run in another thread.
        result = db.queryExec(ownerQuery, QStringLiteral("select * from Nodes"));
        db.releaseThreadConnection();
    });
    QVERIFY(!result);
    // This query doesn't come from newQuery(), so it isn't on a connection of this object. It is
    // refused even in the owner's thread.
    QSqlQuery defaultQuery;
    QVERIFY(!db.queryExec(defaultQuery, QStringLiteral("select 1")));
}

void TestDatabaseExec::lifecycleOnlyInOwnerThread()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("kept"), QStringLiteral("1")));
    const QRegularExpression refused(QStringLiteral("outside the thread that owns"));
    // One warning is expected for each of the three refused calls: creating, opening and saving.
    for (int i = 0; i < 3; ++i)
        QTest::ignoreMessage(QtWarningMsg, refused);
    bool created = true;
    bool opened = true;
    bool saved = true;
    runInThread([&] {
        created = db.createNewDataBase();
        opened = db.openDataBase(QStringLiteral("/nonexistent/x.pxap"), true);
        saved = db.saveDatabase(QStringLiteral("/nonexistent/y.pxap"));
        db.releaseThreadConnection();
    });
    QVERIFY(!created && !opened && !saved);
    // A new database created by the worker would have replaced the project and lost this setting.
    // Its old value shows that the refused calls left the project as it was.
    QCOMPARE(db.getGeneralSetting(QStringLiteral("kept")), QStringLiteral("1"));
}

void TestDatabaseExec::workerConnectionFollowsReopen()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("which"), QStringLiteral("first")));

    // The two promises fix the order: the worker reads, the owner creates a new database and
    // writes, then the worker reads again.
    std::promise<void> firstRead;
    std::promise<void> reopened;
    // Only the worker touches the list until the join, so it needs no lock.
    QStringList seen;
    std::thread worker([&] {
        seen << db.getGeneralSetting(QStringLiteral("which"));
        firstRead.set_value();
        // The worker keeps its connection to the first database across this wait and doesn't
        // release it. The next read must notice the change by itself.
        reopened.get_future().wait();
        seen << db.getGeneralSetting(QStringLiteral("which"));
    });
    firstRead.get_future().wait();
    // A new working file: the worker's next statement reaches it.
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("which"), QStringLiteral("second")));
    // Set only after the new value is written; otherwise the worker could read the new database
    // before the setting exists.
    reopened.set_value();
    worker.join();
    QCOMPARE(seen, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

void TestDatabaseExec::savepointReleaseAndRollback()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // The starting state matters: SQLite can't roll back with the journal off, so a savepoint that
    // can undo its writes needs a journal while it is open.
    QCOMPARE(journalMode(db), QStringLiteral("off"));
    {
        Savepoint outer(&db, Savepoint::uniqueName(QStringLiteral("t")));
        QVERIFY(outer.isOpen());
        QVERIFY(outer.canRollBack());
        QVERIFY(db.setEnergyBusSetting(QStringLiteral("kept"), QStringLiteral("1")));
        {
            Savepoint inner(&db, Savepoint::uniqueName(QStringLiteral("t")));
            QVERIFY(inner.isOpen());
            // Both names were made from the same prefix and must still differ, because SQLite
            // resolves a repeated savepoint name to the innermost one.
            QVERIFY(inner.name() != outer.name());
            QVERIFY(db.setEnergyBusSetting(QStringLiteral("undone"), QStringLiteral("2")));
            QVERIFY(inner.rollback());
            // A rollback also closes the savepoint, so a release after it has nothing to act on
            // and reports failure.
            QVERIFY(!inner.isOpen());
            QVERIFY(!inner.release());
        }
        {
            // Destroying an open savepoint undoes its writes.
            Savepoint dropped(&db, QStringLiteral("dropped"));
            QVERIFY(db.setEnergyBusSetting(QStringLiteral("dropped"), QStringLiteral("3")));
        }
        // Both inner savepoints are gone with their writes, while the write made directly under
        // the outer one remains. Undoing an inner level must not reach further out.
        QCOMPARE(settingKeys(db), QStringList{QStringLiteral("kept")});
        QVERIFY(outer.release());
    }
    QCOMPARE(settingKeys(db), QStringList{QStringLiteral("kept")});
    // The working copy runs without a journal again.
    QCOMPARE(journalMode(db), QStringLiteral("off"));
}

void TestDatabaseExec::savepointInsideForeignTransaction()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // SQLite doesn't change the journal mode inside a transaction. With one already begun here,
    // the savepoints below can't turn on the journal they would need to roll back.
    QVERIFY(db.executeSql(QStringLiteral("BEGIN")));
    QVERIFY(db.setEnergyBusSetting(QStringLiteral("before"), QStringLiteral("0")));
    {
        // Without a journal nothing could be rolled back: an import refuses
        // to start, a bulk write runs and keeps what it completed.
        Savepoint strict(&db, QStringLiteral("strict"), Savepoint::Need::RollBack);
        QVERIFY(!strict.isOpen());
        Savepoint loose(&db, QStringLiteral("loose"));
        QVERIFY(loose.isOpen());
        QVERIFY(!loose.canRollBack());
        QVERIFY(db.setEnergyBusSetting(QStringLiteral("stays"), QStringLiteral("1")));
        // The rollback reports failure instead of pretending to have undone the write; "stays" is
        // still in the list compared below.
        QVERIFY(!loose.rollback());
    }
    // COMMIT fails when no transaction is active, so its success also shows that neither savepoint
    // ended the transaction it found.
    QVERIFY(db.executeSql(QStringLiteral("COMMIT")));
    QCOMPARE(settingKeys(db), (QStringList{QStringLiteral("before"), QStringLiteral("stays")}));
    QCOMPARE(journalMode(db), QStringLiteral("off"));
}

void TestDatabaseExec::directValuesBoundAgain_data()
{
    // One run of "insert into T values(?)" per step: "i:N" binds the integer
    // N, "t:X" the text X, "n" NULL, "v:X" a QVariant text, "u:X" UTF-8
    // bytes, "-" nothing (the value bound before stays).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("stored");
    // SQLite keeps bound values from one run to the next. The third step binds nothing and still
    // stores 5.
    QTest::newRow("the same integer, then nothing") << QStringList{"i:5", "i:5", "-"} << QStringList{"5", "5", "5"};
    QTest::newRow("another integer") << QStringList{"i:5", "i:6", "i:5"} << QStringList{"5", "6", "5"};
    QTest::newRow("an integer after a text") << QStringList{"i:5", "t:x", "i:5"} << QStringList{"5", "'x'", "5"};
    QTest::newRow("an integer after NULL") << QStringList{"i:5", "n", "i:5"} << QStringList{"5", "NULL", "5"};
    QTest::newRow("an integer after a variant text")
        << QStringList{"i:5", "v:x", "i:5"} << QStringList{"5", "'x'", "5"};
    // An empty text and NULL are different values: the first is stored as '' and the second as
    // NULL, in either order.
    QTest::newRow("an empty text after NULL") << QStringList{"t:", "n", "t:"} << QStringList{"''", "NULL", "''"};
    QTest::newRow("an empty text after an integer") << QStringList{"t:", "i:0", "t:"} << QStringList{"''", "0", "''"};
    QTest::newRow("an empty text after UTF-8 bytes")
        << QStringList{"t:", "u:ab", "t:", "-"} << QStringList{"''", "'ab'", "''", "''"};
    QTest::newRow("a text after an empty one") << QStringList{"t:", "t:y", "t:"} << QStringList{"''", "'y'", "''"};
    QTest::newRow("the same text, then nothing")
        << QStringList{"t:ab", "t:ab", "-"} << QStringList{"'ab'", "'ab'", "'ab'"};
    QTest::newRow("a text of the same length") << QStringList{"t:ab", "t:ac", "t:ab"} << QStringList{"'ab'", "'ac'", "'ab'"};
    QTest::newRow("a longer and a shorter text")
        << QStringList{"t:ab", "t:abc", "t:ab"} << QStringList{"'ab'", "'abc'", "'ab'"};
    // 17 characters: sixteen copied at a time, one after them.
    QTest::newRow("a long text changed in its first sixteen")
        << QStringList{"t:abcdefghijklmnopq", "t:abcdefghijklmnoXq", "-"}
        << QStringList{"'abcdefghijklmnopq'", "'abcdefghijklmnoXq'", "'abcdefghijklmnoXq'"};
    // The two texts differ only at index 16, the seventeenth character. A comparison that stopped
    // after the first sixteen would take them for equal and store the old text again.
    QTest::newRow("a long text changed after its first sixteen")
        << QStringList{"t:abcdefghijklmnopq", "t:abcdefghijklmnopX", "t:abcdefghijklmnopX"}
        << QStringList{"'abcdefghijklmnopq'", "'abcdefghijklmnopX'", "'abcdefghijklmnopX'"};
    // Both texts have two characters, but the second takes three bytes in UTF-8. Equal length in
    // characters says nothing about the stored length.
    QTest::newRow("a text beyond ASCII of the same length")
        << QStringList{"t:ab", "t:a\u00e4", "t:ab"} << QStringList{"'ab'", "'a\u00e4'", "'ab'"};
    QTest::newRow("a text after UTF-8 bytes of the same length")
        << QStringList{"t:ab", "u:cd", "t:ab"} << QStringList{"'ab'", "'cd'", "'ab'"};
    // The digit is the same while the type changes, so 1 and '1' must be kept apart. Each binding
    // of another kind has to make the statement forget the text it held.
    QTest::newRow("a text after an integer, NULL and a variant")
        << QStringList{"t:1", "i:1", "t:1", "n", "t:1", "v:2", "t:1"}
        << QStringList{"'1'", "1", "'1'", "NULL", "'1'", "'2'", "'1'"};
}

// A value bound again to a parameter that holds it may be left out; any
// other value bound in between is replaced.
void TestDatabaseExec::directValuesBoundAgain()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, stored);
    {
        QSqlDatabase db = directDatabase(QStringLiteral("bound_again"));
        if (!db.isValid()) {
            // The removal is repeated here because QSKIP leaves the function before the one at the
            // end. The local handle is cleared first so that it no longer refers to the
            // connection.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("bound_again"));
            QSKIP("no direct SQLite statements in this build");
        }
        {
            // One statement serves all steps, since the test is about what it remembers between
            // runs. The inner block destroys it before its connection goes away.
            SqliteStatement insert(db, QStringLiteral("insert into T values(?)"));
            QVERIFY(insert.isValid());
            // Declared outside the loop so that the buffer still exists when exec() runs, after
            // the branch that filled it has ended.
            QByteArray bytes;
            for (const QString& step : std::as_const(steps)) {
                // Takes what follows the first colon. The steps "n" and "-" have no colon and give
                // an empty value, which they don't use.
                const QString value = step.section(QLatin1Char(':'), 1);
                // A step "-" matches none of the branches and goes straight to exec(). For "t:"
                // without a value, a view of an empty literal is passed, because that view is not
                // null and so stands for an empty text.
                if (step.startsWith(QLatin1String("i:")))
                    insert.bindInt(0, value.toLongLong());
                else if (step.startsWith(QLatin1String("t:")))
                    insert.bindText(0, value.isEmpty() ? QStringView(u"") : QStringView(value));
                else if (step == QLatin1String("n"))
                    insert.bindNull(0);
                else if (step.startsWith(QLatin1String("v:")))
                    insert.bind(0, value);
                else if (step.startsWith(QLatin1String("u:"))) {
                    bytes = value.toUtf8();
                    insert.bindUtf8(0, bytes);
                }
                QVERIFY(insert.exec());
            }
        }
        QCOMPARE(quotedValues(db), stored);
    }
    // Done after the block above has ended, when the database handle and the statement no longer
    // exist.
    QSqlDatabase::removeDatabase(QStringLiteral("bound_again"));
}

void TestDatabaseExec::directTextsBound_data()
{
    // Texts of lengths around the sixteen characters copied at a time, with
    // a character beyond ASCII at either end or inside, or none.
    QTest::addColumn<QString>("text");
    // In UTF-8 the first of these takes two bytes and the other two take three, while each is a
    // single UTF-16 unit. Replacing one letter keeps the character count and changes the byte
    // count.
    const QString beyond[] = {QStringLiteral("\u00e4"), QStringLiteral("\u20ac"), QStringLiteral("\ufffd")};
    // The lengths lie just below, at and just above 16 and 32, so whole blocks, a remainder and no
    // remainder are all covered.
    for (int length : {1, 15, 16, 17, 31, 32, 33, 40}) {
        QString ascii;
        for (int i = 0; i < length; ++i)
            ascii += QChar(u'a' + i % 26);
        QTest::addRow("%d ASCII", length) << ascii;
        for (int place : {0, length / 2, length - 1}) {
            QString text = ascii;
            // The place also picks the character. For length 16 the places 0, 8 and 15 give the
            // indexes 0, 2 and 0; for length 17 the last place, 16, gives index 1.
            text[place] = beyond[place % 3].at(0);
            QTest::addRow("%d, beyond ASCII at %d", length, place) << text;
        }
    }
}

// A text bound directly is stored as it is, in UTF-8.
void TestDatabaseExec::directTextsBound()
{
    QFETCH(QString, text);
    {
        QSqlDatabase db = directDatabase(QStringLiteral("texts_bound"));
        if (!db.isValid()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("texts_bound"));
            QSKIP("no direct SQLite statements in this build");
        }
        {
            SqliteStatement insert(db, QStringLiteral("insert into T values(?)"));
            QVERIFY(insert.isValid());
            insert.bindText(0, text);
            QVERIFY(insert.exec());
        }
        QSqlQuery query(db);
        // The value alone could hide an encoding error that is undone on reading, so the stored
        // bytes are compared too. For U+00E4 hex() gives C3A4.
        QVERIFY(query.exec(QStringLiteral("select a, hex(a) from T")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), text);
        // SQLite's hex() writes capital letters and toHex() small ones, hence the conversion
        // before comparing.
        QCOMPARE(query.value(1).toByteArray(), text.toUtf8().toHex().toUpper());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("texts_bound"));
}

// Runs the tests under a QCoreApplication, without a GUI. The moc output is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDatabaseExec)
#include "tst_database_exec.moc"
