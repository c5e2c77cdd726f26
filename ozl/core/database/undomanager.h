#ifndef UNDOMANAGER_H
#define UNDOMANAGER_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class ObjectDataBase;

// Undo and redo of a project database by whole-database snapshots.
//
// Every burst of write statements (500 ms after the last one) becomes a
// snapshot file "snap_<n>.db" in the folder "undo_<pid>" of the local data
// folder; undo makes the previous snapshot the working copy, redo the next.
// The undo stack holds the current state plus at most "undomaxdepth"
// (General settings, default 20) earlier ones. The manager holds a lock on
// its folder while it lives; a new manager removes the folders whose lock
// nobody holds (those of killed runs).
//
// Lives in the main thread. While the database is blocked, or another
// thread holds its query block (a generator or importer at work), undo and
// redo do nothing and a due snapshot waits until the block is lifted.
class UndoManager : public QObject
{
    Q_OBJECT

public:
    explicit UndoManager(QObject* parent = nullptr);
    ~UndoManager() override;

    void setDatabase(ObjectDataBase* database);
    void pause();
    void resume();

    bool canUndo() const;
    bool canRedo() const;
    // The state as opened or saved: setDatabase() marks its baseline,
    // markClean() the current state (taking a due snapshot first). isClean()
    // tells whether undo or redo has led back to it with nothing pending.
    void markClean();
    bool isClean() const;
    int maximumDepth() const;
    QString snapshotFolder() const;
    QStringList undoFiles() const;
    QStringList redoFiles() const;

signals:
    void canUndoChanged(bool canUndo);
    void canRedoChanged(bool canRedo);
    void historyLimitReached();
    void restored();

public slots:
    void undo();
    void redo();
    void handleDatabaseWrite();
    void handleDebounceTimeout();

private:
    bool takeSnapshot();
    void clearHistory();
    void emitState();
    void removeSnapshotFiles(const QStringList& files);
    bool databaseBusy() const;
    static void cleanupOldSnapshotFolders();

    QPointer<ObjectDataBase> mDatabase;
    QStringList mUndoStack;
    QStringList mRedoStack;
    QTimer mDebounce;
    QString mFolder;
    QString mCleanFile;
    int mCounter = 0;
    int mPauseCount = 0;
    int mMaxDepth = 20;
    bool mPending = false;
    bool mDisabled = false;
    int mFolderLock = -1;
};

#endif // UNDOMANAGER_H
