#include "importtransaction.h"

#include "objectdatabase.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kSavepoint = QStringLiteral("ozl_import");
}

ImportTransaction::ImportTransaction(ObjectDataBase* database)
    : mDatabase(database)
{
    if (!mDatabase)
        return;
    QSqlQuery query = mDatabase->newQuery();
    QString mode;
    if (mDatabase->queryExec(query, QStringLiteral("PRAGMA journal_mode")) && query.next())
        mode = query.value(0).toString().toLower();
    query.finish();
    if (mode == QLatin1String("off")) {
        if (mDatabase->queryExec(query, QStringLiteral("PRAGMA journal_mode = MEMORY")) && query.next())
            mJournalSwitched = query.value(0).toString().compare(QLatin1String("memory"), Qt::CaseInsensitive) == 0;
        query.finish();
        if (!mJournalSwitched) {
            // Without a journal a rollback would corrupt the working copy.
            qDebug() << Q_FUNC_INFO << "no rollback journal available";
            return;
        }
    } else if (mode.isEmpty()) {
        return;
    }
    mOpen = mDatabase->queryExec(query, QStringLiteral("SAVEPOINT %1").arg(kSavepoint));
    if (!mOpen) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        restoreJournal();
    }
}

ImportTransaction::~ImportTransaction()
{
    if (mOpen)
        rollback();
}

bool ImportTransaction::commit()
{
    if (!mOpen || !mDatabase)
        return false;
    QSqlQuery query = mDatabase->newQuery();
    if (!mDatabase->queryExec(query, QStringLiteral("RELEASE SAVEPOINT %1").arg(kSavepoint))) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        query.finish();
        rollback();
        return false;
    }
    query.finish();
    mOpen = false;
    restoreJournal();
    return true;
}

void ImportTransaction::rollback()
{
    if (!mOpen || !mDatabase)
        return;
    mOpen = false;
    QSqlQuery query = mDatabase->newQuery();
    if (!mDatabase->queryExec(query, QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(kSavepoint)))
        qDebug() << Q_FUNC_INFO << query.lastError().text();
    mDatabase->queryExec(query, QStringLiteral("RELEASE SAVEPOINT %1").arg(kSavepoint));
    query.finish();
    restoreJournal();

    mDatabase->cacheStrings();
    mDatabase->clearSPNCache();
    mDatabase->clearSubCache();
    mDatabase->clearSubDenotationCache();
    ObjectDataBase::ChangeSet reloaded;
    reloaded.type = ObjectDataBase::DatabaseReloaded;
    emit mDatabase->updateNotify(reloaded);
}

void ImportTransaction::restoreJournal()
{
    if (!mJournalSwitched || !mDatabase)
        return;
    QSqlQuery query = mDatabase->newQuery();
    mDatabase->queryExec(query, QStringLiteral("PRAGMA journal_mode = OFF"));
    mJournalSwitched = false;
}
