#ifndef CHANGEBATCH_H
#define CHANGEBATCH_H

#include "objectdatabase.h"

#include <QString>

#include <functional>

// Writes of many rows that reach the open pages and the undo history as one
// change, and the upkeep after statements that bypassed the writers of
// ObjectDataBase.
class ChangeBatch
{
public:
    // Runs `writes` (calls of the database's writers on the calling thread)
    // as one change: inside one savepoint, kept only when `writes` returns
    // true; the writers' own change notices are held back, and after the
    // commit one write signal (for the undo history) and `notice` are sent.
    // A rollback ends with reloadAfterForeignWrites(). False when the
    // database is blocked, when no savepoint that can roll back opens, or
    // when the writes were rolled back.
    static bool writeAsOneChange(ObjectDataBase* database, const QString& name,
                                 const ObjectDataBase::ChangeSet& notice, const std::function<bool()>& writes);

    // After writes that bypassed the writers (statements of executeSql, a
    // rolled-back savepoint): reads the strings again, empties the record
    // caches and announces DatabaseReloaded, so that every page reloads.
    static void reloadAfterForeignWrites(ObjectDataBase* database);

    // A statement that starts as a read: select, with, values or explain
    // after blanks. A leading comment counts as no read.
    static bool isReadingStatement(const QString& statement);
};

#endif // CHANGEBATCH_H
