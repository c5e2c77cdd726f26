/*
 * Wraps a group of writes in an SQL savepoint whose writes can be undone only while SQLite keeps a
 * rollback journal. The constructor ends the read transaction, finds the journal mode, switches
 * "off" to a memory journal if it can, and only then opens the savepoint. release(), rollback()
 * and the destructor each end it at most once, guarded by mOpen, and put the journal back last.
 */
#include "savepoint.h"

#include "objectdatabase.h"

#include <QAtomicInteger>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QAtomicInteger<quint32> serial(0);

} // namespace

QString Savepoint::uniqueName(const QString& stem)
{
    // The fetch returns the old count, so the first name for stem "import" is "import_1". Relaxed
    // order is enough, as only the number itself must differ between threads.
    return QStringLiteral("%1_%2").arg(stem).arg(serial.fetchAndAddRelaxed(1) + 1);
}

Savepoint::Savepoint(ObjectDataBase* database, const QString& name, Need need)
    : mDatabase(database)
    , mName(name)
{
    if (!mDatabase)
        return;
    // The journal switch cannot happen inside a read scope's transaction.
    mDatabase->suspendReadTransaction();
    QSqlQuery query = mDatabase->newQuery();
    QString mode;
    if (mDatabase->queryExec(query, QStringLiteral("PRAGMA journal_mode")) && query.next())
        mode = query.value(0).toString().toLower();
    query.finish();
    if (mode == QLatin1String("off")) {
        // SQLite answers with the mode now in force. Inside an outer transaction that is still
        // "off", so both flags stay false.
        if (mDatabase->queryExec(query, QStringLiteral("PRAGMA journal_mode = MEMORY")) && query.next())
            mJournalSwitched = query.value(0).toString().compare(QLatin1String("memory"), Qt::CaseInsensitive) == 0;
        query.finish();
        mCanRollBack = mJournalSwitched;
    } else {
        // A nested savepoint finds "memory" here: it can roll back but did not switch, so the
        // outer one restores the journal. An empty mode means the query failed and counts as no
        // journal.
        mCanRollBack = !mode.isEmpty();
    }
    if (need == Need::RollBack && !mCanRollBack) {
        qDebug() << Q_FUNC_INFO << mName << "no rollback journal available";
        restoreJournal();
        return;
    }
    mOpen = mDatabase->queryExec(query, QStringLiteral("SAVEPOINT %1").arg(mName));
    if (!mOpen) {
        qDebug() << Q_FUNC_INFO << mName << query.lastError().text();
        restoreJournal();
    }
}

Savepoint::~Savepoint()
{
    if (mOpen)
        rollback();
}

bool Savepoint::release()
{
    if (!mOpen || !mDatabase)
        return false;
    QSqlQuery query = mDatabase->newQuery();
    if (!mDatabase->queryExec(query, QStringLiteral("RELEASE SAVEPOINT %1").arg(mName))) {
        qDebug() << Q_FUNC_INFO << "release failed" << mName << query.lastError().text();
        query.finish();
        // mOpen is still set here, which rollback() needs to do its work.
        rollback();
        return false;
    }
    query.finish();
    mOpen = false;
    restoreJournal();
    return true;
}

bool Savepoint::rollback()
{
    if (!mOpen || !mDatabase)
        return false;
    // Cleared first, so that the destructor does not try again even when the rollback fails.
    mOpen = false;
    QSqlQuery query = mDatabase->newQuery();
    bool rolledBack = false;
    if (mCanRollBack) {
        rolledBack = mDatabase->queryExec(query, QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(mName));
        if (!rolledBack)
            qDebug() << Q_FUNC_INFO << mName << query.lastError().text();
    } else {
        qDebug() << Q_FUNC_INFO << mName << "failed inside an outer transaction without journal;"
                 << "its completed statements stay";
    }
    // ROLLBACK TO leaves the savepoint on SQLite's stack; the release takes it off. It must come
    // before restoreJournal(), since the mode cannot change inside a transaction.
    mDatabase->queryExec(query, QStringLiteral("RELEASE SAVEPOINT %1").arg(mName));
    query.finish();
    restoreJournal();
    if (rolledBack)
        mDatabase->cacheStrings();
    return rolledBack;
}

bool Savepoint::undoToStart()
{
    if (!mOpen || !mCanRollBack || !mDatabase)
        return false;
    QSqlQuery query = mDatabase->newQuery();
    const bool undone = mDatabase->queryExec(query, QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(mName));
    if (!undone)
        qDebug() << Q_FUNC_INFO << mName << query.lastError().text();
    return undone;
}

void Savepoint::restoreJournal()
{
    if (!mJournalSwitched || !mDatabase)
        return;
    QSqlQuery query = mDatabase->newQuery();
    mDatabase->queryExec(query, QStringLiteral("PRAGMA journal_mode = OFF"));
    mJournalSwitched = false;
}
