#ifndef CONNECTIONSTATE_H
#define CONNECTIONSTATE_H

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

class SqliteStatement;

// What ObjectDataBase keeps per SQL connection beside the connection itself:
// the statements prepared on it (each prepared once, bound anew on every
// run) and the state of the read transaction of ReadTransaction scopes.
// Used only by the thread that owns the connection; clear() before the
// connection closes.
class ConnectionState
{
public:
    ConnectionState();
    ~ConnectionState();
    ConnectionState(const ConnectionState&) = delete;
    ConnectionState& operator=(const ConnectionState&) = delete;

    // The prepared query of `statement` on `db`, bound values cleared,
    // marked busy until release(). Null when the statement does not prepare
    // (*error gets the driver's text) or when its query is busy already (a
    // caller reading rows runs the same statement again): *error stays empty
    // and the caller prepares a query of its own.
    QSqlQuery* acquire(const QSqlDatabase& db, const QString& statement, QString* error);
    // Resets the query (its rows and locks are released) and frees it.
    void release(QSqlQuery* query);
    // The statement prepared once on the SQLite connection under `db`, for
    // the bulk paths that bypass QSqlQuery (see SqliteStatement); reset
    // after each run by its user. Null when it does not prepare (*error
    // says why).
    SqliteStatement* direct(const QSqlDatabase& db, const QString& statement, QString* error);
    // Drops every prepared query and forgets the read transaction (the
    // connection closes); the depth of the open scopes stays.
    void clear();
    int preparedCount() const;

    // Nesting depth of the open ReadTransaction scopes and whether a
    // transaction that the scopes began is open on the connection.
    int readDepth = 0;
    bool readBegan = false;

private:
    struct Entry
    {
        QSqlQuery query;
        bool busy = false;
    };
    QHash<QString, std::shared_ptr<Entry>> mEntries;
    QHash<const QSqlQuery*, std::shared_ptr<Entry>> mBusy;
    QHash<QString, std::shared_ptr<SqliteStatement>> mDirect;
    // The statements direct() gave last, found again without hashing when
    // the caller passes the same text (a writer's statements kept per line).
    struct Recent
    {
        QString text;
        SqliteStatement* statement = nullptr;
    };
    Recent mRecent[4];
    int mNextRecent = 0;
    void forgetRecent();
};

#endif // CONNECTIONSTATE_H
