/*
 * Keeps undo and redo as files, each a snapshot of the database in a folder of this process. A
 * write signalled by the database sets mPending and restarts the debounce timer; when that runs
 * out, the burst becomes one snapshot on the undo stack. With nothing pending, the top of that
 * stack is the present state, so undo() moves it to the redo stack and restores the one beneath,
 * and redo() goes the other way. A pause, a busy database or a failed snapshot holds this path up.
 */
#include "undomanager.h"

#include "objectdatabase.h"
#include "toolsettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int kDebounceMs = 500;
constexpr int kDefaultDepth = 20;
constexpr qint64 kFolderMaxAgeDays = 7;

int readMaximumDepth()
{
    const QSettings settings = ToolSettings::settings();
    bool ok = false;
    const int depth = settings.value(QStringLiteral("General/undomaxdepth"), kDefaultDepth).toInt(&ok);
    // A value that is no number gives the default of 20; 0 or a negative one becomes 1, so one
    // step can always be undone.
    if (!ok)
        return kDefaultDepth;
    return qMax(1, depth);
}

QString localDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

// The lock file of a snapshot folder: held (flock) by the manager that
// writes the folder, for as long as it lives.
QByteArray lockFileOf(const QString& folder)
{
    return QFile::encodeName(folder + QStringLiteral("/.lock"));
}

enum class Owner { None, Running, Unknown };

// Whether a process still writes the folder: Unknown for a folder without
// a lock file (of an older version).
Owner ownerOf(const QString& folder)
{
    const int fd = ::open(lockFileOf(folder).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return Owner::Unknown;
    // A flock lock belongs to the open file, not the process, so one held by another manager of
    // this process is refused here too. The system drops it when its process dies, which makes the
    // folder of a killed run read as None.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free ? Owner::None : Owner::Running;
}

} // namespace

UndoManager::UndoManager(QObject* parent)
    : QObject(parent)
{
    mMaxDepth = readMaximumDepth();

    const QString base = localDataFolder();
    QDir().mkpath(base);
    // Before the own folder is made: a killed run may have had the same process id, and its
    // snapshots must not stay in the folder used now.
    cleanupOldSnapshotFolders();
    mFolder = QStringLiteral("%1/undo_%2").arg(base).arg(QCoreApplication::applicationPid());
    QDir().mkpath(mFolder);
    mFolderLock = ::open(lockFileOf(mFolder).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (mFolderLock >= 0 && ::flock(mFolderLock, LOCK_EX | LOCK_NB) != 0) {
        // Another manager of this process writes the folder and holds it.
        ::close(mFolderLock);
        mFolderLock = -1;
    }

    mDebounce.setSingleShot(true);
    mDebounce.setInterval(kDebounceMs);
    connect(&mDebounce, &QTimer::timeout, this, &UndoManager::handleDebounceTimeout);
}

UndoManager::~UndoManager()
{
    clearHistory();
    // Removed while the lock is still held, so that another starting run does not take the folder
    // for an abandoned one meanwhile.
    QDir(mFolder).removeRecursively();
    if (mFolderLock >= 0)
        ::close(mFolderLock);
}

void UndoManager::cleanupOldSnapshotFolders()
{
    // The folders of runs that were killed go at once; those without a lock
    // (of an older version) when they were not touched for a week.
    const QDateTime limit = QDateTime::currentDateTime().addDays(-kFolderMaxAgeDays);
    const QFileInfoList folders =
        QDir(localDataFolder()).entryInfoList({QStringLiteral("undo_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        const Owner owner = ownerOf(folder.absoluteFilePath());
        if (owner == Owner::None || (owner == Owner::Unknown && folder.lastModified() < limit))
            QDir(folder.absoluteFilePath()).removeRecursively();
    }
}

void UndoManager::setDatabase(ObjectDataBase* database)
{
    if (mDatabase)
        disconnect(mDatabase, &ObjectDataBase::databaseWriteExecuted, this, &UndoManager::handleDatabaseWrite);
    clearHistory();
    mDisabled = false;
    mDatabase = database;
    if (database) {
        connect(database, &ObjectDataBase::databaseWriteExecuted, this, &UndoManager::handleDatabaseWrite);
        // The baseline: the state of the project as it was handed over.
        if (databaseBusy()) {
            // The baseline then comes from the timer, which tries again until the database is
            // free.
            mPending = true;
            mDebounce.start();
        } else {
            takeSnapshot();
        }
        // Without a baseline there is no clean state yet, and isClean() stays false until
        // markClean() finds a snapshot.
        mCleanFile = mPending || mUndoStack.isEmpty() ? QString() : mUndoStack.last();
        database->setWriteNotification(true);
    }
    emitState();
}

void UndoManager::pause()
{
    // Pauses nest: each pause() needs its own resume() before writes count again.
    ++mPauseCount;
}

void UndoManager::resume()
{
    if (mPauseCount > 0)
        --mPauseCount;
    // Edits seen before the pause still get their snapshot.
    if (mPauseCount == 0 && mPending && !mDebounce.isActive())
        mDebounce.start();
}

bool UndoManager::canUndo() const
{
    // The last entry is the present state, so a step back needs a second one beneath it.
    return mUndoStack.size() >= 2;
}

bool UndoManager::canRedo() const
{
    return !mRedoStack.isEmpty();
}

void UndoManager::markClean()
{
    // Edits still waiting for the timer get their snapshot now; otherwise the mark would fall on
    // the state before them.
    if (mPending && mPauseCount == 0 && !databaseBusy()) {
        mDebounce.stop();
        handleDebounceTimeout();
    }
    mCleanFile = mPending || mUndoStack.isEmpty() ? QString() : mUndoStack.last();
}

bool UndoManager::isClean() const
{
    // Compared by file name, so undoing or redoing back to the marked snapshot makes the project
    // clean again.
    return !mPending && !mCleanFile.isEmpty() && !mUndoStack.isEmpty() && mUndoStack.last() == mCleanFile;
}

int UndoManager::maximumDepth() const
{
    return mMaxDepth;
}

QString UndoManager::snapshotFolder() const
{
    return mFolder;
}

QStringList UndoManager::undoFiles() const
{
    return mUndoStack;
}

QStringList UndoManager::redoFiles() const
{
    return mRedoStack;
}

bool UndoManager::databaseBusy() const
{
    // A generator or importer at work: its statements must not see the
    // connection closed or swapped, nor a snapshot taken half-way through.
    return mDatabase && (mDatabase->isBlocked() || mDatabase->isQueryBlocked());
}

bool UndoManager::takeSnapshot()
{
    if (!mDatabase)
        return false;
    // Never set back, not even by clearHistory(), so a file name kept in a stack or in mCleanFile
    // cannot come to mean a later snapshot.
    ++mCounter;
    const QString file = QStringLiteral("%1/snap_%2.db").arg(mFolder).arg(mCounter);
    if (!mDatabase->createSnapshot(file)) {
        if (mDatabase->isQueryBlocked()) {
            // Another thread took the block meanwhile: try again later.
            QFile::remove(file);
            mPending = true;
            mDebounce.start();
            return false;
        }
        qWarning() << Q_FUNC_INFO << "snapshot failed, undo disabled:" << mDatabase->getLastError();
        // Stays set until the next setDatabase(); until then handleDatabaseWrite() ignores all
        // writes.
        mDisabled = true;
        clearHistory();
        return false;
    }
    mUndoStack.append(file);
    return true;
}

void UndoManager::handleDatabaseWrite()
{
    if (!mDatabase || mPauseCount > 0 || mDisabled)
        return;
    if (!mPending) {
        mPending = true;
        // A new change ends the redo history at once.
        if (!mRedoStack.isEmpty()) {
            removeSnapshotFiles(mRedoStack);
            mRedoStack.clear();
            emitState();
        }
    }
    // Each write starts the 500 ms anew: writes at 0, 300 and 600 ms give one snapshot at about
    // 1100 ms.
    mDebounce.start();
}

void UndoManager::handleDebounceTimeout()
{
    if (mPending) {
        if (!mDatabase || mPauseCount > 0) {
            // Taken after resume() (or dropped with the next database).
            return;
        }
        if (databaseBusy()) {
            mDebounce.start();
            return;
        }
        // Cleared first, because takeSnapshot() sets it again when the database turns out to be
        // blocked.
        mPending = false;
        // A depth of 20 keeps 21 files, the present state and 20 to go back to; the 22nd pushes
        // out the oldest.
        if (takeSnapshot() && mUndoStack.size() > mMaxDepth + 1) {
            removeSnapshotFiles({mUndoStack.takeFirst()});
            emit historyLimitReached();
        }
    }
    emitState();
}

void UndoManager::undo()
{
    if (!mDatabase || mPauseCount > 0 || databaseBusy())
        return;
    // Edits not yet in a snapshot get one first, so that this undo takes back just them and redo()
    // can bring them back.
    if (mPending) {
        mDebounce.stop();
        handleDebounceTimeout();
    }
    if (mUndoStack.size() < 2)
        return;

    // Writes signalled during the restore must not count as edits: they would end the redo history
    // and ask for a new snapshot.
    ++mPauseCount;
    const QString current = mUndoStack.takeLast();
    if (mDatabase->restoreSnapshot(mUndoStack.last())) {
        mRedoStack.append(current);
        emit restored();
    } else {
        qWarning() << Q_FUNC_INFO << mDatabase->getLastError();
        // The database could not go back, so the stack is put as it was and its top remains the
        // present state.
        mUndoStack.append(current);
    }
    mPauseCount = qMax(0, mPauseCount - 1);
    emitState();
}

void UndoManager::redo()
{
    if (!mDatabase || mPauseCount > 0 || databaseBusy() || mRedoStack.isEmpty())
        return;

    ++mPauseCount;
    const QString next = mRedoStack.takeLast();
    if (mDatabase->restoreSnapshot(next)) {
        mUndoStack.append(next);
        emit restored();
    } else {
        qWarning() << Q_FUNC_INFO << mDatabase->getLastError();
        mRedoStack.append(next);
    }
    mPauseCount = qMax(0, mPauseCount - 1);
    emitState();
}

void UndoManager::clearHistory()
{
    mDebounce.stop();
    mPending = false;
    mCleanFile.clear();
    // The files go before the lists are cleared, as the lists hold their names.
    removeSnapshotFiles(mUndoStack);
    removeSnapshotFiles(mRedoStack);
    mUndoStack.clear();
    mRedoStack.clear();
    emitState();
}

void UndoManager::emitState()
{
    emit canUndoChanged(mUndoStack.size() >= 2);
    emit canRedoChanged(!mRedoStack.isEmpty());
}

void UndoManager::removeSnapshotFiles(const QStringList& files)
{
    for (const QString& file : files)
        QFile::remove(file);
}
