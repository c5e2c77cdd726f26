/*
 * Ties the writes of an import to one savepoint, which commit() releases and rollback() undoes.
 * Both a rollback and a failed release are followed by a cache reload, because the caches may
 * still show rows the database no longer has.
 */
#include "importtransaction.h"

#include "changebatch.h"
#include "objectdatabase.h"

ImportTransaction::ImportTransaction(ObjectDataBase* database)
    : mDatabase(database)
    , mSavepoint(database, QStringLiteral("ozl_import"), Savepoint::Need::RollBack)
{
}

ImportTransaction::~ImportTransaction()
{
    if (isOpen())
        rollback();
}

bool ImportTransaction::isOpen() const
{
    return mSavepoint.isOpen();
}

bool ImportTransaction::commit()
{
    if (!isOpen())
        return false;
    if (mSavepoint.release())
        return true;
    reloadCaches();
    return false;
}

void ImportTransaction::rollback()
{
    if (!isOpen())
        return;
    mSavepoint.rollback();
    reloadCaches();
}

bool ImportTransaction::undoUntouched()
{
    return mSavepoint.undoToStart();
}

void ImportTransaction::reloadCaches()
{
    ChangeBatch::reloadAfterForeignWrites(mDatabase);
}
