#ifndef SAVEPOINT_H
#define SAVEPOINT_H

#include <QPointer>
#include <QString>

class ObjectDataBase;

// A savepoint on the calling thread's connection of a project database,
// open while the object lives: release() keeps the writes made since it
// opened, rollback() (or destroying an open savepoint) undoes them.
//
// The project's working copy runs without a rollback journal, where a
// rollback would leave the file undefined; a memory journal is switched on
// while the savepoint is open and switched off again when it ends. Inside a
// transaction that someone else holds the mode cannot change: then
// canRollBack() is false and rollback() leaves the completed statements in
// place. A read scope's open read transaction is ended first.
//
// After a rollback that undid writes the database's string cache is read
// again (string rows written inside are gone); other caches are the
// caller's to refresh.
class Savepoint
{
public:
    // RollBack: refuse to open (isOpen() false) when the writes could not be
    // undone.
    enum class Need { Any, RollBack };

    Savepoint(ObjectDataBase* database, const QString& name, Need need = Need::Any);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    // "<stem>_<n>" with a number no other savepoint of the program used.
    static QString uniqueName(const QString& stem);

    bool isOpen() const { return mOpen; }
    bool canRollBack() const { return mCanRollBack; }
    QString name() const { return mName; }

    // Keeps the writes; false when the release fails (the writes are then
    // rolled back) or the savepoint is not open.
    bool release();
    // Undoes the writes when it can; true when they were undone.
    bool rollback();
    // Undoes the writes made since the savepoint opened and keeps it open;
    // no cache is read again (for writes that left them as they were).
    // False when they could not be undone.
    bool undoToStart();

private:
    void restoreJournal();

    QPointer<ObjectDataBase> mDatabase;
    QString mName;
    bool mOpen = false;
    bool mCanRollBack = false;
    bool mJournalSwitched = false;
};

#endif // SAVEPOINT_H
