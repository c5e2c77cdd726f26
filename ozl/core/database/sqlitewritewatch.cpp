/*
 * Finds out which tables of the main database stayed as they were between construction and stop().
 * The constructor reads a baseline (schema entries, data version, total changes) and installs two
 * SQLite callbacks, which collect table names in mChanged while statements run. stop() removes the
 * callbacks and holds the present state against the baseline; what the callbacks cannot account
 * for sets mAllChanged.
 */
#include "sqlitewritewatch.h"

#include "sqlitestatement.h"

#ifdef OZL_SQLITE_DIRECT
#include <sqlite3.h>
#endif

SqliteWriteWatch::SqliteWriteWatch(const QSqlDatabase& database)
    : mDatabase(database)
{
#ifdef OZL_SQLITE_DIRECT
    mHandle = SqliteStatement::connectionHandle(database);
    if (!mHandle)
        return;
    mEntries = tableEntries();
    mVersionAtStart = dataVersion();
    mChangesAtStart = totalChanges();
    sqlite3_update_hook(mHandle, &SqliteWriteWatch::rowChanged, this);
    sqlite3_set_authorizer(mHandle, &SqliteWriteWatch::authorize, this);
#endif
}

SqliteWriteWatch::~SqliteWriteWatch()
{
    stop();
}

void SqliteWriteWatch::stop()
{
    if (mStopped)
        return;
    mStopped = true;
    if (!mHandle) {
        mAllChanged = true;
        return;
    }
    // A connection closed or opened anew meanwhile is another one, whose
    // handle is not to be touched.
    if (SqliteStatement::connectionHandle(mDatabase) != mHandle) {
        mHandle = nullptr;
        mAllChanged = true;
        return;
    }
#ifdef OZL_SQLITE_DIRECT
    sqlite3_update_hook(mHandle, nullptr, nullptr);
    sqlite3_set_authorizer(mHandle, nullptr, nullptr);
#endif
    // Emptying a table of 40 rows with a plain DELETE raises the total by 40 but reports no row,
    // so 40 against 0 makes every table count as changed.
    if (totalChanges() - mChangesAtStart != mReported || dataVersion() != mVersionAtStart) {
        mAllChanged = true;
        return;
    }
    const QHash<QString, QByteArray> entries = tableEntries();
    // A table gone since the start gives an empty value here and so differs; one created since is
    // not in mEntries, which unchanged() tests.
    for (auto it = mEntries.cbegin(); it != mEntries.cend(); ++it) {
        if (entries.value(it.key()) != it.value())
            mChanged.insert(it.key().toLower());
    }
}

bool SqliteWriteWatch::unchanged(const QString& table) const
{
    return mStopped && !mAllChanged && mEntries.contains(table) && !mChanged.contains(table.toLower());
}

void SqliteWriteWatch::rowChanged(void* watch, int, const char* database, const char* table, long long)
{
    auto* self = static_cast<SqliteWriteWatch*>(watch);
    // Counted for every database of the connection, as SQLite's total is, though only names from
    // "main" are kept.
    ++self->mReported;
    if (database && qstrcmp(database, "main") == 0 && table)
        self->mChanged.insert(QString::fromUtf8(table).toLower());
}

int SqliteWriteWatch::authorize(void* watch, int action, const char* first, const char*, const char* database,
                                const char*)
{
#ifdef OZL_SQLITE_DIRECT
    // A table dropped may come back with the same definition.
    if (action == SQLITE_DROP_TABLE && first && database && qstrcmp(database, "main") == 0)
        static_cast<SqliteWriteWatch*>(watch)->mChanged.insert(QString::fromUtf8(first).toLower());
    // The callback only observes: any other result would make SQLite refuse or alter the statement
    // being prepared.
    return SQLITE_OK;
#else
    Q_UNUSED(watch)
    Q_UNUSED(action)
    Q_UNUSED(first)
    Q_UNUSED(database)
    return 0;
#endif
}

QHash<QString, QByteArray> SqliteWriteWatch::tableEntries() const
{
    QHash<QString, QByteArray> entries;
    SqliteStatement rows(mDatabase, QStringLiteral("SELECT name, sql, rootpage FROM sqlite_master WHERE type = 'table'"));
    while (rows.step()) {
        entries.insert(QString::fromUtf8(rows.columnText(0)),
                       rows.columnText(1).toByteArray() + '\n' + QByteArray::number(rows.columnInt(2)));
    }
    return entries;
}

qint64 SqliteWriteWatch::dataVersion() const
{
    SqliteStatement version(mDatabase, QStringLiteral("PRAGMA data_version"));
    return version.step() ? version.columnInt(0) : -1;
}

qint64 SqliteWriteWatch::totalChanges() const
{
#ifdef OZL_SQLITE_DIRECT
    return mHandle ? qint64(sqlite3_total_changes(mHandle)) : 0;
#else
    return 0;
#endif
}
