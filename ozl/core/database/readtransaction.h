#ifndef READTRANSACTION_H
#define READTRANSACTION_H

#include <QPointer>

class ObjectDataBase;

// A read scope of the calling thread on a project database: its reads share
// one SQL read transaction instead of taking and dropping the file lock
// statement by statement (see ObjectDataBase::beginReadScope). Scopes nest;
// a write inside ends the transaction before it runs, the next read begins
// a new one. Other connections cannot write to the file while a read of the
// scope holds the transaction, so a scope never spans the wait for a worker
// thread that writes.
class ReadTransaction
{
public:
    explicit ReadTransaction(const ObjectDataBase* database);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    QPointer<const ObjectDataBase> mDatabase;
};

#endif // READTRANSACTION_H
