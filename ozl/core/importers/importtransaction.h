#ifndef IMPORTTRANSACTION_H
#define IMPORTTRANSACTION_H

#include <QPointer>
#include <QString>

class ObjectDataBase;

// One transaction around all writes of an import, on the calling thread's
// connection of the database: either every write of the file reaches the
// project or none does. The project's working copy runs without a rollback
// journal; a memory journal is switched on while the transaction is open.
// Destroying an open transaction rolls it back.
class ImportTransaction
{
public:
    explicit ImportTransaction(ObjectDataBase* database);
    ~ImportTransaction();

    ImportTransaction(const ImportTransaction&) = delete;
    ImportTransaction& operator=(const ImportTransaction&) = delete;

    bool isOpen() const { return mOpen; }
    // Makes the writes permanent; false (and rolled back) when that fails.
    bool commit();
    // Undoes every write since the transaction began and refreshes the
    // database's caches, which may hold rolled-back rows.
    void rollback();

private:
    void restoreJournal();

    QPointer<ObjectDataBase> mDatabase;
    bool mOpen = false;
    bool mJournalSwitched = false;
};

#endif // IMPORTTRANSACTION_H
