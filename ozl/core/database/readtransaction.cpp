/*
 * Begins a database read scope on construction and ends it on destruction, if the database still
 * exists.
 */
#include "readtransaction.h"

#include "objectdatabase.h"

ReadTransaction::ReadTransaction(const ObjectDataBase* database)
    : mDatabase(database)
{
    if (mDatabase)
        mDatabase->beginReadScope();
}

ReadTransaction::~ReadTransaction()
{
    if (mDatabase)
        mDatabase->endReadScope();
}
