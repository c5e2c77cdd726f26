/*
 * Wraps a group of writes in one savepoint and sends a single notice in place of theirs. When the
 * callback or the release fails, the savepoint is rolled back and strings and caches are
 * refreshed, as they may hold values of the undone writes.
 */
#include "changebatch.h"

#include "savepoint.h"

#include <QRegularExpression>
#include <QSignalBlocker>

bool ChangeBatch::writeAsOneChange(ObjectDataBase* database, const QString& name,
                                   const ObjectDataBase::ChangeSet& notice, const std::function<bool()>& writes)
{
    if (!database || database->isBlocked())
        return false;
    Savepoint savepoint(database, Savepoint::uniqueName(name), Savepoint::Need::RollBack);
    if (!savepoint.isOpen())
        return false;
    bool ok = false;
    {
        // Lives only in this block, since the signals sent below must get through.
        const QSignalBlocker quiet(database);
        ok = writes();
    }
    if (!ok || !savepoint.release()) {
        savepoint.rollback();
        reloadAfterForeignWrites(database);
        return false;
    }
    if (database->writeNotification())
        emit database->databaseWriteExecuted();
    emit database->updateNotify(notice);
    return true;
}

void ChangeBatch::reloadAfterForeignWrites(ObjectDataBase* database)
{
    if (!database)
        return;
    database->cacheStrings();
    database->clearSPNCache();
    database->clearSubCache();
    database->clearSubDenotationCache();
    ObjectDataBase::ChangeSet reloaded;
    reloaded.type = ObjectDataBase::DatabaseReloaded;
    emit database->updateNotify(reloaded);
}

bool ChangeBatch::isReadingStatement(const QString& statement)
{
    // The word boundary keeps "selected" out, while "  SELECT 1" matches.
    static const QRegularExpression head(QStringLiteral("^\\s*(select|with|values|explain)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return head.match(statement).hasMatch();
}
