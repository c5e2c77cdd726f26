#ifndef IMPORTTRANSACTION_H
#define IMPORTTRANSACTION_H

#include "savepoint.h"

#include <QPointer>

class ObjectDataBase;

// One transaction around all writes of an import, on the calling thread's
// connection of the database: either every write of the file reaches the
// project or none does (a savepoint that can roll back, or none is opened).
// Destroying an open transaction rolls it back.
class ImportTransaction
{
public:
    explicit ImportTransaction(ObjectDataBase* database);
    ~ImportTransaction();

    ImportTransaction(const ImportTransaction&) = delete;
    ImportTransaction& operator=(const ImportTransaction&) = delete;

    bool isOpen() const;
    // Makes the writes permanent; false (and rolled back) when that fails.
    bool commit();
    // Undoes every write since the transaction began and refreshes the
    // database's caches, which may hold rolled-back rows.
    void rollback();
    // Undoes the writes so far, which left every cache as it was (table
    // and index definitions made ahead of the rows), without reloading
    // them or a notice; the transaction stays open.
    bool undoUntouched();

private:
    void reloadCaches();

    QPointer<ObjectDataBase> mDatabase;
    Savepoint mSavepoint;
};

#endif // IMPORTTRANSACTION_H
