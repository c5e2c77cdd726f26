// Whole-database snapshots for undo: written with "VACUUM INTO", restored by
// switching the connection to a copy of the snapshot.

#include "objectdatabase.h"
#include "objectdatabaseconnections.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QThread>

// False means that no block is set or that the calling thread is the only one allowed. The
// unlocked look at mQueryBlock is a quick way out when there is no block; it is repeated under the
// mutex because the block may have ended in between.
bool ObjectDataBase::isQueryBlockedByOtherThread() const
{
    if (!mQueryBlock.loadAcquire())
        return false;
    const Qt::HANDLE self = QThread::currentThreadId();
    std::lock_guard<std::mutex> locker(mBlockMutex);
    if (!mQueryBlock.loadAcquire())
        return false;
    for (Qt::HANDLE thread : qAsConst(mAllowedThreads)) {
        if (thread != self)
            return true;
    }
    return !mAllowedThreads.contains(self);
}

// Never waits for a block to end: it fails if another thread is allowed, or if a block is set that
// the caller is not part of. Each true result needs a releaseSnapshotBlock, and
// mSnapshotAddedBlock tells that call whether the block was set here or belonged to the caller
// before.
bool ObjectDataBase::acquireSnapshotBlock()
{
    const Qt::HANDLE self = QThread::currentThreadId();
    std::lock_guard<std::mutex> locker(mBlockMutex);
    bool others = false;
    for (Qt::HANDLE thread : qAsConst(mAllowedThreads))
        others = others || thread != self;
    if (others || (mQueryBlock.loadAcquire() && !mAllowedThreads.contains(self)))
        return false;
    if (mAllowedThreads.contains(self)) {
        // The calling thread holds the block already and keeps it afterwards.
        mSnapshotAddedBlock = false;
        return true;
    }
    mAllowedThreads.append(self);
    mQueryBlock.storeRelease(1);
    mSnapshotAddedBlock = true;
    return true;
}

void ObjectDataBase::releaseSnapshotBlock()
{
    std::lock_guard<std::mutex> locker(mBlockMutex);
    if (!mSnapshotAddedBlock)
        return;
    mSnapshotAddedBlock = false;
    mAllowedThreads.removeAll(QThread::currentThreadId());
    // A thread that joined the block meanwhile keeps it.
    if (mAllowedThreads.isEmpty()) {
        mQueryBlock.storeRelease(0);
        mBlockReleased.notify_all();
    }
}

bool ObjectDataBase::createSnapshot(const QString& path)
{
    // SQLite refuses VACUUM INTO a file that already has content.
    if (QFile::exists(path))
        QFile::remove(path);
    if (!acquireSnapshotBlock()) {
        mLastError = tr("The project database is in use by another operation.");
        return false;
    }
    QSqlQuery query = newQuery();
    // The file name is bound; "VACUUM" raises no write notification.
    const bool ok = queryExec(query, QStringLiteral("VACUUM INTO ?"), {path});
    if (!ok)
        mLastError = query.lastError().text();
    query.finish();
    releaseSnapshotBlock();
    return ok;
}

bool ObjectDataBase::restoreSnapshot(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        mLastError = QStringLiteral("snapshot '%1' does not exist").arg(path);
        return false;
    }
    // A QSqlDatabase connection may be used only in the thread that created it.
    if (QThread::currentThread() != mOwnerThread) {
        mLastError = tr("A snapshot can only be restored in the thread that owns the database.");
        return false;
    }
    if (!acquireSnapshotBlock()) {
        mLastError = tr("The project database is in use by another operation.");
        return false;
    }

    const QString previous = QDir::fromNativeSeparators(mDb.databaseName());
    closeDataBase();

    auto reopenPrevious = [&]() {
        if (openWorkingConnection(previous, false))
            runPragmas(64000);
        else
            qDebug() << Q_FUNC_INFO << "cannot reopen" << previous << mDb.lastError().text();
    };

    QString fresh;
    bool ok = false;
    // The connection works on a copy, so the snapshot file stays unchanged and can be restored
    // again.
    if (!createWorkingFile(path, &fresh)) {
        if (!fresh.isEmpty())
            retireWorkingFile(fresh);
        mLastError = QStringLiteral("could not copy snapshot '%1'").arg(path);
        reopenPrevious();
    } else {
        QFile::setPermissions(fresh, QFile::permissions(fresh) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
        ok = openWorkingConnection(fresh, false);
        if (ok) {
            // SQLite opens any file; a snapshot that is no database shows here.
            QSqlQuery probe(mDb);
            ok = probe.exec(QStringLiteral("select count(*) from sqlite_master"));
            if (!ok)
                mLastError = probe.lastError().text();
        } else {
            mLastError = mDb.lastError().text();
        }
        if (ok) {
            runPragmas(64000);
            // These caches hold contents of the previous database, so they are emptied before the
            // strings of the restored one are loaded.
            clearSubCache();
            clearSPNCache();
            cacheStrings();
            retireWorkingFile(previous);
        } else {
            // The connection leaves the fresh file before that file is retired; after a success
            // the previous file is retired only once the restored one has proved readable.
            reopenPrevious();
            retireWorkingFile(fresh);
        }
    }

    releaseSnapshotBlock();
    // Sent after this method's own block is gone; the handler from installJ1939Hooks then drops
    // its index marks and the SPN caches.
    if (ok)
        notify(DatabaseReloaded);
    return ok;
}
