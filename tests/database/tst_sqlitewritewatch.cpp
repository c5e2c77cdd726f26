// The write watch of a SQLite connection: which tables count as changed
// after each kind of write, on the connection itself and by another one.

#include "sqlitestatement.h"
#include "sqlitewritewatch.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Checks which tables SqliteWriteWatch::unchanged() still vouches for after various writes. The
// tables are made first, then the watch begins, the writes run, stop() ends the watch and the
// answers are read. This order matters: tables made under the watch would count as changed, and
// before stop() no table counts as unchanged. The connections live in an inner block, because
// QSqlDatabase::removeDatabase() wants every object that uses a connection gone.
class TstSqliteWriteWatch : public QObject
{
    Q_OBJECT

private slots:
    void tablesChangedByEachWrite_data();
    void tablesChangedByEachWrite();
    void unchangedOnlyOnceStopped();
};

void TstSqliteWriteWatch::tablesChangedByEachWrite_data()
{
    QTest::addColumn<QStringList>("statements");
    // When true, the statements run on a second connection to the same file, which the watch is
    // not attached to.
    QTest::addColumn<bool>("byAnotherConnection");
    // Of the tables A, B and C, as unchanged() tells after the writes.
    QTest::addColumn<QStringList>("changed");

    const QStringList all{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    QTest::newRow("reads only") << QStringList{QStringLiteral("select * from A"), QStringLiteral("select count(*) from B")}
                                << false << QStringList();
    QTest::newRow("a row inserted") << QStringList{QStringLiteral("insert into A values (9, 'nine')")} << false
                                    << QStringList{QStringLiteral("A")};
    // The delete has a condition that matches no row, so C stays unchanged although a delete
    // statement named it.
    QTest::newRow("a row updated, none deleted")
        << QStringList{QStringLiteral("update B set b = 'x' where a = 2"), QStringLiteral("delete from C where a = 99")}
        << false << QStringList{QStringLiteral("B")};
    QTest::newRow("a row replaced") << QStringList{QStringLiteral("insert or replace into C values (1, 'again')")} << false
                                    << QStringList{QStringLiteral("C")};
    // Table T lives in the temporary schema of the connection, so its rows leave A, B and C alone.
    QTest::newRow("rows of a temporary table")
        << QStringList{QStringLiteral("create temp table T (a)"), QStringLiteral("insert into T values (1)")} << false
        << QStringList();
    // No row is written here; a change of the table's definition alone is enough.
    QTest::newRow("a column added") << QStringList{QStringLiteral("alter table B add extra integer")} << false
                                    << QStringList{QStringLiteral("B")};
    // Both statements come to nothing: B already has a column b, so the first fails, and A exists,
    // so the second does nothing.
    QTest::newRow("a column added that is there")
        << QStringList{QStringLiteral("alter table B add b text"), QStringLiteral("create table if not exists A (a, b)")}
        << false << QStringList();
    // The new A has the same name and columns but lacks the two rows, so it must not pass for the
    // old one.
    QTest::newRow("dropped and made anew")
        << QStringList{QStringLiteral("drop table A"), QStringLiteral("create table A (a integer primary key, b text)")}
        << false << QStringList{QStringLiteral("A")};
    // SQLite reports no single row of these: every table counts as changed.
    QTest::newRow("a table emptied at once") << QStringList{QStringLiteral("delete from C")} << false << all;
    // Just W is written, yet A, B and C count as changed too: where the written table cannot be
    // told, the answer has to be the cautious one.
    QTest::newRow("rows of a table without row ids")
        << QStringList{QStringLiteral("create table W (a primary key) without rowid"), QStringLiteral("insert into W values (1)")}
        << false << all;
    // The commit touches one row of A, but it comes from outside the watched connection, so B and
    // C lose their unchanged state as well.
    QTest::newRow("a commit of another connection") << QStringList{QStringLiteral("update A set b = 'x' where a = 1")}
                                                    << true << all;
}

void TstSqliteWriteWatch::tablesChangedByEachWrite()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, byAnotherConnection);
    QFETCH(QStringList, changed);
    QTemporaryDir dir;
    // A real file is needed, since an in-memory database could not be reached by the second
    // connection.
    const QString file = dir.filePath(QStringLiteral("watched.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("watched"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        if (!SqliteStatement::available(db))
            QSKIP("the watch needs direct access to SQLite");
        QSqlQuery query(db);
        for (const char* table : {"A", "B", "C"}) {
            QVERIFY(query.exec(QStringLiteral("create table %1 (a integer primary key, b text)").arg(QLatin1String(table))));
            QVERIFY(query.exec(QStringLiteral("insert into %1 values (1, 'one'), (2, 'two')").arg(QLatin1String(table))));
        }

        // Begins after the tables are filled, so their creation and first rows do not count.
        SqliteWriteWatch watch(db);
        QVERIFY(watch.watching());
        if (byAnotherConnection) {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QSqlQuery write(other);
            for (const QString& statement : statements)
                QVERIFY2(write.exec(statement), qPrintable(write.lastError().text()));
            write.finish();
            other.close();
        } else {
            // A failure is accepted just for the statement that contains " add b "; the one with "
            // add extra " has to succeed.
            for (const QString& statement : statements) {
                // A column that is there already fails, as the open's migrations do.
                if (!query.exec(statement))
                    QVERIFY2(statement.contains(QLatin1String(" add b ")), qPrintable(query.lastError().text()));
            }
        }
        // Resets the last statement, which may be a select with rows still to come, before the
        // watch ends.
        query.finish();
        watch.stop();
        // The two sides must be opposites. For a changed table the test is false != true, for an
        // untouched one true != false.
        for (const QString& table : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            QVERIFY2(watch.unchanged(table) != changed.contains(table), qPrintable(table));
        // A name the database does not know must not be reported as unchanged.
        QVERIFY(!watch.unchanged(QStringLiteral("NoSuchTable")));
    }
    // Does nothing in the rows that never added this connection.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QSqlDatabase::removeDatabase(QStringLiteral("watched"));
}

void TstSqliteWriteWatch::unchangedOnlyOnceStopped()
{
    // Until its end the watch cannot tell: no table counts as unchanged; the
    // writes after the end count no more.
    QTemporaryDir dir;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("watched"));
        db.setDatabaseName(dir.filePath(QStringLiteral("watched.db")));
        QVERIFY(db.open());
        if (!SqliteStatement::available(db))
            QSKIP("the watch needs direct access to SQLite");
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("create table A (a)")));
        SqliteWriteWatch watch(db);
        QVERIFY(!watch.unchanged(QStringLiteral("A")));
        watch.stop();
        QVERIFY(watch.unchanged(QStringLiteral("A")));
        QVERIFY(query.exec(QStringLiteral("insert into A values (1)")));
        // A second stop() must not take in the insert made since the first one, so the answer
        // below stays the same.
        watch.stop();
        QVERIFY(watch.unchanged(QStringLiteral("A")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("watched"));
}

QTEST_GUILESS_MAIN(TstSqliteWriteWatch)
#include "tst_sqlitewritewatch.moc"
