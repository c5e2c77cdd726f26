#ifndef SQLITEWRITEWATCH_H
#define SQLITEWRITEWATCH_H

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// The tables of a connection's main database that may have changed from the
// watch's start on: rows changed by the connection's statements (each row
// change is reported by SQLite), tables dropped, and tables whose definition
// or place in the file is not what it was. Changes SQLite does not report
// one by one (a table emptied at once, rows of a table without row ids) and
// commits of other connections to the same file make every table count as
// changed. Without direct access to SQLite nothing is watched and every
// table counts as changed. Runs on the thread that uses the connection.
class SqliteWriteWatch
{
public:
    explicit SqliteWriteWatch(const QSqlDatabase& database);
    ~SqliteWriteWatch();
    SqliteWriteWatch(const SqliteWriteWatch&) = delete;
    SqliteWriteWatch& operator=(const SqliteWriteWatch&) = delete;

    bool watching() const { return mHandle != nullptr; }
    // Ends the watch (once): afterwards unchanged() answers from what it saw.
    void stop();
    // Whether `table` is as it was at the start; false before stop().
    bool unchanged(const QString& table) const;

private:
    static void rowChanged(void* watch, int operation, const char* database, const char* table, long long rowid);
    static int authorize(void* watch, int action, const char* first, const char* second, const char* database,
                         const char* trigger);
    // Table name -> its definition and root page in the schema table.
    QHash<QString, QByteArray> tableEntries() const;
    qint64 dataVersion() const;
    qint64 totalChanges() const;

    QSqlDatabase mDatabase;
    sqlite3* mHandle = nullptr;
    bool mStopped = false;
    bool mAllChanged = false;
    QSet<QString> mChanged;  // lower case
    QHash<QString, QByteArray> mEntries;
    qint64 mReported = 0;
    qint64 mChangesAtStart = 0;
    qint64 mVersionAtStart = 0;
};

#endif // SQLITEWRITEWATCH_H
