// Statement execution: the query block, the running-statement count, the
// write notification and the per-thread connections.

#include "objectdatabase.h"
#include "connectionstate.h"
#include "objectdatabaseconnections.h"
#include "sqlitestatement.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>

#include <chrono>

// A Qt SQL connection may be used only by the thread that created it. The owner thread gets the
// main connection and other threads one of their own. Without mConnections such a thread gets an
// invalid QSqlDatabase, so its statements fail rather than run on the wrong connection.
QSqlDatabase ObjectDataBase::connection() const
{
    if (QThread::currentThread() == mOwnerThread)
        return mDb;
    return mConnections ? mConnections->threadConnection() : QSqlDatabase();
}

QSqlQuery ObjectDataBase::newQuery() const
{
    return QSqlQuery(connection());
}

qint64 ObjectDataBase::bytesInUse(const QSqlDatabase& database)
{
    QSqlQuery query(database);
    const auto pragma = [&query](const char* name) {
        return query.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))) && query.next() ? query.value(0).toLongLong()
                                                                                                 : 0;
    };
    const qint64 pages = pragma("page_count") - pragma("freelist_count");
    const qint64 bytes = pages * pragma("page_size");
    query.finish();
    return bytes;
}

void ObjectDataBase::releaseThreadConnection() const
{
    // The owner thread's connection is the main one and is not released here.
    if (QThread::currentThread() != mOwnerThread && mConnections)
        mConnections->releaseThreadConnection();
}

bool ObjectDataBase::queryIsOnThreadConnection(const QSqlQuery& query) const
{
    // Copies of a QSqlDatabase share one driver object, so comparing driver pointers tells whether
    // a query was made on this thread's connection.
    const QSqlDriver* driver = query.driver();
    if (!driver)
        return false;
    if (QThread::currentThread() == mOwnerThread)
        return driver == mDb.driver();
    return driver == connection().driver();
}

namespace {

// The database whose StartWrites lives on this thread.
thread_local const ObjectDataBase* tl_startWriter = nullptr;

} // namespace

// While the object lives, its thread passes both waitForQueryBlock() and isBlocked() for this one
// database. It must be destroyed on the thread that made it, as the mark is thread-local.
ObjectDataBase::StartWrites::StartWrites(const ObjectDataBase* database)
    : mPrevious(tl_startWriter)
{
    tl_startWriter = database;
}

ObjectDataBase::StartWrites::~StartWrites()
{
    // Restoring the previous mark instead of clearing it lets these objects nest. An inner one for
    // another database hides the outer one until it ends.
    tl_startWriter = mPrevious;
}

void ObjectDataBase::waitForQueryBlock() const
{
    // The usual case of no block costs one atomic load and takes no lock.
    if (!mQueryBlock.loadAcquire() || tl_startWriter == this)
        return;
    const Qt::HANDLE self = QThread::currentThreadId();
    std::unique_lock<std::mutex> locker(mBlockMutex);
    // A thread that holds the block itself must pass, or it would wait for its own release. The
    // list is guarded by the mutex, so it is read under the lock.
    if (mAllowedThreads.contains(self))
        return;
    while (mQueryBlock.loadAcquire()) {
        // The mutex is released while events run: a slot may call setBlockUpdates(), which takes
        // the same mutex and would deadlock. Events can also start further statements from inside
        // this wait, so callers must expect slots to run before their own statement does.
        locker.unlock();
        QCoreApplication::processEvents();
        locker.lock();
        // The block may have been lifted while events ran without the lock, and that wake-up is
        // already past. Checking again under the lock avoids a needless wait.
        if (!mQueryBlock.loadAcquire())
            break;
        // Woken when the block is lifted; the time-out only keeps the
        // calling thread's events flowing.
        mBlockReleased.wait_for(locker, std::chrono::milliseconds(10));
    }
}

namespace {

// The first word of a statement, case-insensitively.
bool startsWithWord(const QString& statement, QLatin1String word)
{
    // Leading white space is skipped, so "  SELECT id" matches select. The test is on the
    // beginning of the text and needs no copy of the statement.
    int at = 0;
    while (at < statement.size() && statement.at(at).isSpace())
        ++at;
    return QStringView(statement).mid(at).startsWith(word, Qt::CaseInsensitive);
}

bool isRead(const QString& statement)
{
    return startsWithWord(statement, QLatin1String("select")) || startsWithWord(statement, QLatin1String("with"));
}

// True while the connection runs no transaction of its own.
bool inAutocommit(const QSqlDatabase& db)
{
    // Qt hands out the SQLite handle inside a QVariant, and the type name is checked before the
    // cast. Without a usable handle the answer is false, so no BEGIN is tried on a connection
    // whose state is unknown.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    return connection && sqlite3_get_autocommit(connection) != 0;
}

} // namespace

ConnectionState* ObjectDataBase::connectionState(bool open) const
{
    // May be null on a thread other than the owner; callers then fall back to a plain QSqlQuery or
    // do nothing.
    if (QThread::currentThread() == mOwnerThread)
        return mOwnerState.get();
    return mConnections ? mConnections->threadState(open) : nullptr;
}

void ObjectDataBase::prepareReadScope(const QString& statement) const
{
    prepareReadScope(connectionState(), statement);
}

void ObjectDataBase::prepareReadScope(ConnectionState* state, const QString& statement) const
{
    // Outside a read scope nothing is begun, and each read stands for itself. Inside one, the
    // first read opens a transaction so that the reads after it see the same state of the
    // database. For select, select, update, select the connection runs BEGIN, both reads, COMMIT,
    // the update, then BEGIN and the last read.
    if (!state || state->readDepth <= 0)
        return;
    if (isRead(statement)) {
        if (state->readBegan)
            return;
        const QSqlDatabase db = connection();
        // A transaction of someone else's (a savepoint of a bulk write)
        // carries the reads itself.
        if (!inAutocommit(db))
            return;
        QSqlQuery begin(db);
        // If BEGIN fails the flag stays false: the read runs without the transaction and the next
        // one tries again.
        state->readBegan = begin.exec(QStringLiteral("BEGIN"));
    } else if (state->readBegan) {
        // The read transaction is closed before a write so that the write does not become part of
        // it and is committed on its own.
        suspendReadTransaction();
    }
}

void ObjectDataBase::suspendReadTransaction() const
{
    ConnectionState* state = connectionState(false);
    if (!state || !state->readBegan)
        return;
    // Cleared before the COMMIT, so the flag does not stay set if that fails. The next read then
    // asks SQLite itself, through inAutocommit(), whether a transaction is still open.
    state->readBegan = false;
    QSqlQuery commit(connection());
    if (!commit.exec(QStringLiteral("COMMIT")))
        qDebug() << Q_FUNC_INFO << commit.lastError().text();
}

void ObjectDataBase::beginReadScope() const
{
    // A worker's connection is opened by its first statement: a job that
    // reads only the run's snapshot never opens one.
    ConnectionState* state = QThread::currentThread() == mOwnerThread
                                     ? mOwnerState.get()
                                     : (mConnections ? mConnections->deferredThreadState() : nullptr);
    // Only the depth is raised; BEGIN comes with the first read. Each call needs its
    // endReadScope() on the same thread, as the state belongs to the thread's connection.
    if (state)
        ++state->readDepth;
}

void ObjectDataBase::endReadScope() const
{
    ConnectionState* state = connectionState(false);
    if (!state || state->readDepth <= 0)
        return;
    // Scopes nest: going from depth 2 to 1 keeps the transaction, and only the outermost end
    // commits it.
    if (--state->readDepth == 0)
        suspendReadTransaction();
}

// Returns whether the statement was run at all, not whether it succeeded; run has to record the
// outcome. False means nothing was executed or counted, so the caller can still take the QSqlQuery
// path without running a write twice. The caller also has to call finishCounted().
template <typename Run>
bool ObjectDataBase::runDirect(ConnectionState* state, const QSqlDatabase& db, const QString& statement,
                               const QVariantList& values, QString* failure, Run&& run) const
{
    if (!state || !SqliteStatement::available(db))
        return false;
    SqliteStatement* direct = state->direct(db, statement, failure);
    if (!direct)
        return false;
    for (int i = 0; i < values.size(); ++i)
        direct->bind(i, values.at(i));
    // Has to come before the statement's first step, as it may have to open or commit the read
    // transaction.
    prepareReadScope(state, statement);
    mExecutedStatements.fetchAndAddRelaxed(1);
    mRunningStatements.fetchAndAddOrdered(1);
    run(*direct);
    mRunningStatements.fetchAndAddOrdered(-1);
    return true;
}

bool ObjectDataBase::execPrepared(const QString& statement, const QVariantList& values,
                                  const std::function<void(QSqlQuery&)>& rows, QString* error) const
{
    // The wait comes before the query is taken, since it may run events whose slots execute
    // statements themselves.
    waitForQueryBlock();
    ConnectionState* state = connectionState();
    QString failure;
    const QSqlDatabase db = connection();
    // A statement without rows to read runs directly on SQLite where it can:
    // binding through QSqlQuery costs more than the statement itself.
    if (!rows) {
        // handled separates "could not run directly" from "ran and failed". A failed direct write
        // is returned as it is and not tried a second time.
        bool handled = false;
        const bool ok = execDirect(state, db, statement, values, Q_FUNC_INFO, error, nullptr, &handled);
        if (handled)
            return ok;
    }
    QSqlQuery* query = state ? state->acquire(db, statement, &failure) : nullptr;
    if (!query) {
        // The statement could not be prepared. It never reaches finishCounted(), so the failure is
        // counted here.
        if (!failure.isEmpty()) {
            qDebug() << Q_FUNC_INFO << statement << failure;
            mFailedStatements.fetchAndAddOrdered(1);
            if (error)
                *error = statement + QLatin1Char(' ') + failure;
            return false;
        }
        // In use further up the stack, or no state: a query of its own.
        QSqlQuery own = newQuery();
        // Rows are read once from first to last, so the query need not keep those already passed.
        own.setForwardOnly(true);
        if (!queryExec(own, statement, values)) {
            if (error)
                *error = statement + QLatin1Char(' ') + own.lastError().text();
            return false;
        }
        if (rows)
            rows(own);
        return true;
    }
    for (int i = 0; i < values.size(); ++i)
        query->bindValue(i, values.at(i));
    const bool ok = runCounted(*query, statement, true);
    // The query stays taken while the callback reads it. If the callback runs the same statement,
    // it gets a query of its own and does not disturb these rows.
    if (ok && rows)
        rows(*query);
    // The text begins with the statement, which addCANID() relies on. It is built before the
    // release, after which the query may be used for something else.
    if (!ok && error)
        *error = statement + QLatin1Char(' ') + query->lastError().text();
    state->release(query);
    return ok;
}

bool ObjectDataBase::execDirect(ConnectionState* state, const QSqlDatabase& db, const QString& statement,
                                const QVariantList& values, const char* where, QString* error, qint64* rowId,
                                bool* handled) const
{
    QString failure;
    bool ok = false;
    int changes = 0;
    *handled = runDirect(state, db, statement, values, &failure, [&](SqliteStatement& direct) {
        // The row id and the number of changes are read straight after the statement, before
        // another one on this connection can replace them.
        ok = direct.exec();
        if (ok) {
            if (rowId)
                *rowId = direct.lastInsertRowId();
            changes = direct.changes();
            return;
        }
        qDebug() << where << statement << direct.errorString();
        if (error)
            *error = statement + QLatin1Char(' ') + direct.errorString();
    });
    // An unhandled statement gives false without being counted; the caller must look at handled
    // first.
    return *handled && finishCounted(statement, ok, changes);
}

QString ObjectDataBase::rowsInsertStatement(const QString& head, int columns, qsizetype rows)
{
    // For head "insert into t values", 3 columns and 2 rows the result is "insert into t
    // values(?,?,?),(?,?,?)". The placeholders are numbered through all rows, so values must be
    // bound row after row.
    QString tuple = QStringLiteral("(?");
    for (int i = 1; i < columns; ++i)
        tuple += QLatin1String(",?");
    tuple += QLatin1Char(')');
    QString statement = head;
    statement.reserve(head.size() + rows * (tuple.size() + 1));
    for (qsizetype i = 0; i < rows; ++i) {
        if (i > 0)
            statement += QLatin1Char(',');
        statement += tuple;
    }
    return statement;
}

void ObjectDataBase::prepareDirect(const QStringList& statements) const
{
    ConnectionState* state = connectionState();
    const QSqlDatabase db = connection();
    if (!state || !SqliteStatement::available(db))
        return;
    waitForQueryBlock();
    QString failure;
    // A statement that cannot be prepared is passed over here; the failure shows when it is
    // executed.
    for (const QString& statement : statements)
        state->direct(db, statement, &failure);
}

void ObjectDataBase::prepareRowInserts(const QString& head, int columns, qsizetype rowsPerInsert) const
{
    // insertRows() uses more than one statement size when the count does not divide evenly, so one
    // text is prepared for each size.
    QStringList statements;
    for (const qsizetype rows : insertSizes(rowsPerInsert))
        statements << rowsInsertStatement(head, columns, rows);
    prepareDirect(statements);
}

bool ObjectDataBase::insertRows(const QString& head, int columns, qsizetype count, qsizetype rowsPerInsert,
                                const std::function<void(RowValues&, qsizetype)>& row, qsizetype* written) const
{
    // written counts the rows of completed statements. If a later statement fails, the earlier
    // ones are not undone here: the caller needs a transaction around the call if it wants all
    // rows or none.
    if (written)
        *written = 0;
    if (count <= 0)
        return true;
    rowsPerInsert = qMax<qsizetype>(rowsPerInsert, 1);
    // The statement of each size taken so far, made on first use.
    QHash<qsizetype, QString> statements;

    // Binds values straight to the placeholders. The position runs on across rows: with 3 columns
    // the second row starts at placeholder 3. The row callback must therefore give exactly one
    // value per column, in column order.
    class Bound final : public RowValues
    {
    public:
        explicit Bound(SqliteStatement* statement) : mStatement(statement) {}
        void integer(qint64 value) override { mStatement->bindInt(mAt++, value); }
        void text(const QString& value) override
        {
            // A null string is replaced by an empty one that is not null, so the column gets empty
            // text and not NULL.
            mStatement->bindText(mAt++, value.isNull() ? QStringView(u"") : QStringView(value));
        }

    private:
        SqliteStatement* mStatement;
        int mAt = 0;
    };

    waitForQueryBlock();
    ConnectionState* state = connectionState();
    const QSqlDatabase db = connection();
    const bool direct = state && SqliteStatement::available(db);
    for (qsizetype first = 0; first < count;) {
        const qsizetype rows = rowsOfNextInsert(count - first, rowsPerInsert);
        QString& statement = statements[rows];
        // A null text marks a size met for the first time; later statements of the same size reuse
        // it.
        if (statement.isNull())
            statement = rowsInsertStatement(head, columns, rows);
        QString failure;
        SqliteStatement* prepared = direct ? state->direct(db, statement, &failure) : nullptr;
        bool ok = false;
        if (prepared) {
            Bound values(prepared);
            for (qsizetype i = first; i < first + rows; ++i)
                row(values, i);
            prepareReadScope(state, statement);
            mExecutedStatements.fetchAndAddRelaxed(1);
            mRunningStatements.fetchAndAddOrdered(1);
            const bool done = prepared->exec();
            mRunningStatements.fetchAndAddOrdered(-1);
            if (!done)
                qDebug() << Q_FUNC_INFO << statement.left(40) << prepared->errorString();
            ok = finishCounted(statement, done, done ? prepared->changes() : 0);
        } else {
            // Without a direct statement the same callback fills a list, which execPrepared() then
            // binds. The path is chosen before the callback runs, so each row is asked for once.
            GatheredRow values;
            values.values.reserve(rows * columns);
            for (qsizetype i = first; i < first + rows; ++i)
                row(values, i);
            ok = execPrepared(statement, values.values, {}, nullptr);
        }
        if (!ok)
            return false;
        first += rows;
        if (written)
            *written = first;
    }
    return true;
}

bool ObjectDataBase::insertPrepared(const QString& statement, const QVariantList& values, qint64* rowId) const
{
    *rowId = -1;
    waitForQueryBlock();
    bool handled = false;
    const bool ok = execDirect(connectionState(), connection(), statement, values, Q_FUNC_INFO, nullptr, rowId, &handled);
    if (handled)
        return ok;
    // Passing a callback makes execPrepared() skip its direct attempt, which has already been made
    // here, and lets the id be read before the query is released.
    return execPrepared(statement, values, [rowId](QSqlQuery& query) {
        bool ok = false;
        const qint64 id = query.lastInsertId().toLongLong(&ok);
        *rowId = ok ? id : -1;
    });
}

bool ObjectDataBase::selectsRow(const QString& statement, const QVariantList& values, bool* found,
                                QString* error) const
{
    *found = false;
    waitForQueryBlock();
    ConnectionState* state = connectionState();
    const QSqlDatabase db = connection();
    QString failure;
    bool ok = false;
    // found and the result are separate answers: true with found unset means the statement ran and
    // there is no such row. The error text is read before reset() ends the statement, and the
    // reset leaves it ready for its next use.
    if (runDirect(state, db, statement, values, &failure, [&](SqliteStatement& direct) {
            *found = direct.step();
            ok = !direct.failed();
            if (!ok && error)
                *error = statement + QLatin1Char(' ') + direct.errorString();
            direct.reset();
        }))
        return finishCounted(statement, ok, 0);
    return execPrepared(statement, values, [found](QSqlQuery& rows) { *found = rows.next(); }, error);
}

bool ObjectDataBase::readGroupKeys(quint8 line, QSet<quint64>* keys) const
{
    const QString& statement = lineStatement("select number, direction from PGNs%1", line);
    waitForQueryBlock();
    ConnectionState* state = connectionState();
    const QSqlDatabase db = connection();
    QString failure;
    bool ok = false;
    // Straight from SQLite where it can, read as QSqlQuery reads them: a
    // failed first step fails the statement, a later one ends the rows.
    const auto number = [](const SqliteStatement& rows, int column) {
        // Integer columns are read without making a QVariant; other types are converted the way
        // the QSqlQuery path below does it.
        return rows.columnType(column) == SqliteStatement::Integer ? quint32(rows.columnInt(column))
                                                                   : rows.value(column).toUInt();
    };
    if (runDirect(state, db, statement, {}, &failure, [&](SqliteStatement& rows) {
            bool more = rows.step();
            ok = !rows.failed();
            // Keys are added to the set without clearing it first, and each joins the group's
            // number and direction.
            for (; more; more = rows.step())
                keys->insert(spnGroupKey(number(rows, 0), quint8(number(rows, 1))));
            rows.reset();
        }))
        return finishCounted(statement, ok, 0);
    return execPrepared(statement, {}, [&](QSqlQuery& query) {
        while (query.next())
            keys->insert(spnGroupKey(query.value(0).toUInt(), quint8(query.value(1).toUInt())));
    });
}

bool ObjectDataBase::queryRowsDirectly(const QString& statement, const QVariantList& values,
                                       const std::function<void(const SqliteStatement&)>& row) const
{
    waitForQueryBlock();
    // A statement made for this call alone, not taken from the connection's state, so the callback
    // may run other statements while the rows are being read.
    SqliteStatement rows(connection(), statement);
    if (!rows.isValid()) {
        qDebug() << Q_FUNC_INFO << statement << rows.errorString();
        mFailedStatements.fetchAndAddOrdered(1);
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        rows.bind(i, values.at(i));
    prepareReadScope(statement);
    mExecutedStatements.fetchAndAddRelaxed(1);
    // Counted as running while SQLite steps, not while the caller reads a row.
    for (;;) {
        mRunningStatements.fetchAndAddOrdered(1);
        const bool more = rows.step();
        mRunningStatements.fetchAndAddOrdered(-1);
        if (!more)
            break;
        row(rows);
    }
    if (rows.failed())
        qDebug() << Q_FUNC_INFO << statement << rows.errorString();
    // A failure part of the way leaves the rows before it already delivered. A caller that gets
    // false must treat what it collected as incomplete.
    return finishCounted(statement, !rows.failed(), 0);
}

bool ObjectDataBase::runCounted(QSqlQuery& query, const QString& statement, bool prepared) const
{
    // A connection used from the wrong thread is refused before anything touches it. The statement
    // then counts neither as executed nor as failed.
    if (!queryIsOnThreadConnection(query)) {
        qWarning() << Q_FUNC_INFO << "query does not belong to the calling thread's connection:" << statement;
        return false;
    }

    prepareReadScope(statement);
    mExecutedStatements.fetchAndAddRelaxed(1);
    mRunningStatements.fetchAndAddOrdered(1);
    const bool ok = prepared ? query.exec() : query.exec(statement);
    mRunningStatements.fetchAndAddOrdered(-1);
    return finishCounted(statement, ok, ok ? query.numRowsAffected() : 0);
}

bool ObjectDataBase::finishCounted(const QString& statement, bool ok, int rowsChanged) const
{
    // The snapshot is told of the write before the signal below goes out, so a receiver that reads
    // through the snapshot does not come ahead of that.
    if (!ok)
        mFailedStatements.fetchAndAddOrdered(1);
    else if (snapshotAttached() && !isRead(statement))
        noteSnapshotWrite(statement, rowsChanged);

    if (!ok || !mWriteNotification.loadAcquire())
        return ok;

    static const char* const writers[] = {"insert", "update", "delete", "replace", "create", "drop", "alter"};
    const QString trimmed = statement.trimmed();
    for (const char* word : writers) {
        if (trimmed.startsWith(QLatin1String(word), Qt::CaseInsensitive)) {
            emit const_cast<ObjectDataBase*>(this)->databaseWriteExecuted();
            break;
        }
    }
    return true;
}

bool ObjectDataBase::queryExec(QSqlQuery& query, QString statement) const
{
    waitForQueryBlock();
    return runCounted(query, statement, false);
}

bool ObjectDataBase::queryExec(QSqlQuery& query, const QString& statement, const QVariantList& values) const
{
    waitForQueryBlock();
    // Checked here as well as in runCounted(), because prepare() already uses the connection.
    if (!queryIsOnThreadConnection(query)) {
        qWarning() << Q_FUNC_INFO << "query does not belong to the calling thread's connection:" << statement;
        return false;
    }
    // Preparing counts as running, but not as executed; that count goes up once, in runCounted().
    mRunningStatements.fetchAndAddOrdered(1);
    const bool prepared = query.prepare(statement);
    mRunningStatements.fetchAndAddOrdered(-1);
    if (!prepared) {
        mFailedStatements.fetchAndAddOrdered(1);
        return false;
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    return runCounted(query, statement, true);
}

bool ObjectDataBase::executeSql(QString statement)
{
    mSqlResult.clear();
    QSqlQuery query = newQuery();
    const bool ok = queryExec(query, statement);
    if (ok) {
        while (query.next()) {
            QString line;
            const QSqlRecord record = query.record();
            // Each row becomes one line of at most ten columns, each followed by a space: the
            // values 7 and abc give "7 abc ". After a failure the result holds the error text
            // alone, and after a write it is empty.
            for (int column = 0; column < 10 && column < record.count(); ++column)
                line += query.value(column).toString() + QLatin1Char(' ');
            mSqlResult.append(line);
        }
    } else {
        qDebug() << Q_FUNC_INFO << statement << query.lastError().text();
        mSqlResult.append(query.lastError().text());
    }
    return ok;
}

void ObjectDataBase::escapeQuotes(QString& text)
{
    // Changes the text in place: it's becomes it''s, as SQL wants inside a quoted literal. Calling
    // it twice doubles the quotes again, so it belongs right where the literal is built.
    if (text.contains(QLatin1Char('\'')))
        text.replace(QLatin1Char('\''), QLatin1String("''"));
}

void ObjectDataBase::setBlockUpdates(bool block)
{
    const Qt::HANDLE self = QThread::currentThreadId();
    {
        // List and flag change under the mutex that waiters hold while they check the flag, so
        // none can miss the wake-up between its check and its wait.
        std::lock_guard<std::mutex> locker(mBlockMutex);
        if (block) {
            if (!mAllowedThreads.contains(self))
                mAllowedThreads.append(self);
            mQueryBlock.storeRelease(1);
        } else {
            const bool held = mAllowedThreads.removeAll(self) > 0;
            // Generators side by side each hold the block: the last lifts
            // it. A thread that does not hold it lifts it for all.
            if (!held || mAllowedThreads.isEmpty()) {
                // If threads A and B both hold the block and A lets go, B is still on the list and
                // the flag stays set. When B lets go the list is empty and the waiting threads are
                // woken.
                mQueryBlock.storeRelease(0);
                mBlockReleased.notify_all();
            }
        }
    }
    // Emitted after the mutex is released, since a connected slot may run a statement and take it
    // again. The argument is what this caller asked for; isQueryBlocked() tells whether the block
    // is still held.
    emit blockStateChanged(block);
}

void ObjectDataBase::setBlocked(bool block)
{
    // Two levels: this flag makes the writers return false at once, while the query block makes
    // statements wait.
    mBlocked.storeRelease(block ? 1 : 0);
    setBlockUpdates(block);
}

bool ObjectDataBase::isBlocked() const
{
    // The thread that set the block is refused too, unlike in waitForQueryBlock(); only a
    // StartWrites for this database exempts a thread.
    return mBlocked.loadAcquire() != 0 && tl_startWriter != this;
}

bool ObjectDataBase::isQueryBlocked() const
{
    // The plain state of the flag, without regard to whether the calling thread would be let
    // through.
    return mQueryBlock.loadAcquire() != 0;
}

void ObjectDataBase::setWriteNotification(bool on)
{
    mWriteNotification.storeRelease(on ? 1 : 0);
}

bool ObjectDataBase::writeNotification() const
{
    return mWriteNotification.loadAcquire() != 0;
}

int ObjectDataBase::runningStatements() const
{
    return mRunningStatements.loadAcquire();
}

int ObjectDataBase::failedStatementCount() const
{
    return mFailedStatements.loadAcquire();
}

int ObjectDataBase::executedStatementCount() const
{
    // forEachPGN() compares this before and after a visit to learn whether the visit ran
    // statements. The count covers all threads, so one from elsewhere also raises it; that only
    // makes the pass read its groups again.
    return mExecutedStatements.loadAcquire();
}
