/*
 * Caches prepared statements by their text, in two separate kinds. acquire() lends a QSqlQuery
 * that stays marked busy until release(), while direct() hands out a SqliteStatement without such
 * a mark and looks first through a small ring of recent ones. Each cache is checked against
 * kMaxStatements before it takes a new statement.
 */
#include "connectionstate.h"
#include "sqlitestatement.h"

#include <QSqlError>

#include <iterator>

namespace {
// Statements are texts with bound values, so their number stays small; a
// caller that composes values into the text would grow the cache without
// end, which this bound stops.
constexpr int kMaxStatements = 512;
} // namespace

ConnectionState::ConnectionState() = default;

ConnectionState::~ConnectionState() = default;

QSqlQuery* ConnectionState::acquire(const QSqlDatabase& db, const QString& statement, QString* error)
{
    if (error)
        error->clear();
    auto it = mEntries.find(statement);
    if (it == mEntries.end()) {
        // At the bound all idle queries go at once, while those lent out stay findable under their
        // text.
        if (mEntries.size() >= kMaxStatements) {
            for (auto entry = mEntries.begin(); entry != mEntries.end();) {
                if ((*entry)->busy)
                    ++entry;
                else
                    entry = mEntries.erase(entry);
            }
        }
        auto entry = std::make_shared<Entry>();
        entry->query = QSqlQuery(db);
        entry->query.setForwardOnly(true);
        if (!entry->query.prepare(statement)) {
            if (error)
                *error = entry->query.lastError().text();
            return nullptr;
        }
        it = mEntries.insert(statement, entry);
    }
    Entry& entry = **it;
    if (entry.busy)
        return nullptr;
    entry.busy = true;
    mBusy.insert(&entry.query, *it);
    return &entry.query;
}

void ConnectionState::release(QSqlQuery* query)
{
    if (!query)
        return;
    // finish() comes first because take() may hand over the last owner: after a clear() the query
    // dies with this local pointer.
    query->finish();
    if (const std::shared_ptr<Entry> entry = mBusy.take(query))
        entry->busy = false;
}

SqliteStatement* ConnectionState::direct(const QSqlDatabase& db, const QString& statement, QString* error)
{
    // Compares buffer address and length, not characters, so an equal text in another buffer
    // misses here and is found by the hash below.
    for (const Recent& recent : mRecent) {
        if (recent.statement && statement.constData() == recent.text.constData()
            && statement.size() == recent.text.size())
            return recent.statement;
    }
    auto it = mDirect.find(statement);
    if (it == mDirect.end()) {
        if (mDirect.size() >= kMaxStatements) {
            // The recent slots hold raw pointers, so they must be emptied together with the owners
            // of the statements.
            mDirect.clear();
            forgetRecent();
        }
        auto prepared = std::make_shared<SqliteStatement>(db, statement);
        if (!prepared->isValid()) {
            // Unlike acquire(), this writes *error only on failure and does not clear it
            // beforehand.
            if (error)
                *error = prepared->errorString();
            return nullptr;
        }
        it = mDirect.insert(statement, prepared);
    }
    // Holding the text keeps its buffer from being reused for another one.
    Recent& recent = mRecent[mNextRecent];
    // Slot 3 is followed by slot 0, so the oldest entry is overwritten.
    mNextRecent = (mNextRecent + 1) % int(std::size(mRecent));
    recent.text = statement;
    recent.statement = it->get();
    return recent.statement;
}

void ConnectionState::forgetRecent()
{
    for (Recent& recent : mRecent)
        recent = Recent();
}

void ConnectionState::clear()
{
    // Queries in use stay alive in mBusy until they are released.
    mEntries.clear();
    mDirect.clear();
    forgetRecent();
    readBegan = false;
}

int ConnectionState::preparedCount() const
{
    return int(mEntries.size());
}
