// Creating, opening, saving and closing a project database.

#include "objectdatabase.h"
#include "connectionstate.h"
#include "edition.h"
#include "objectdatabaseconnections.h"
#include "projectsnapshot.h"
#include "regularfile.h"
#include "safefilewriter.h"
#include "settingkeys.h"
#include "snapshotpreread.h"
#include "templatedatabase.h"
#include "workingfiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QStandardPaths>
#include <QThread>

#include <cstring>

namespace {

const QString kDatabaseVersion = QStringLiteral("107");

// Set while openTemplateDataBase opens a template in this thread.
thread_local bool tOpensTemplate = false;

} // namespace

bool ObjectDataBase::createWorkingFile(const QString& sourcePath, QString* createdPath)
{
    QString path;
    int lock = -1;
    QString error;
    if (!WorkingFiles::create(&path, &lock, &error)) {
        mLastError = tr("Cannot create a working file in %1: %2").arg(WorkingFiles::folder(), error);
        if (createdPath)
            createdPath->clear();
        return false;
    }
    mWorkingFiles.append(path);
    mWorkingFileLocks.insert(path, lock);
    if (createdPath)
        *createdPath = path;

    if (sourcePath.isEmpty())
        return true;

    QFile source;
    if (!RegularFile::open(source, sourcePath, &mLastError))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        mLastError = file.errorString();
        return false;
    }
    QString readError;
    int writeError = 0;
    if (!RegularFile::copyContent(source, file.handle(), &readError, &writeError)) {
        mLastError = readError.isEmpty() ? QString::fromLocal8Bit(std::strerror(writeError)) : readError;
        return false;
    }
    return true;
}

void ObjectDataBase::retireWorkingFile(const QString& path)
{
    if (!mWorkingFiles.removeAll(path))
        return;
    WorkingFiles::release(path, mWorkingFileLocks.take(path));
}

QString ObjectDataBase::newWorkingFilePath()
{
    QString path;
    createWorkingFile(QString(), &path);
    return path;
}

bool ObjectDataBase::openWorkingConnection(const QString& filePath, bool retirePrevious)
{
    const QString previous = QDir::fromNativeSeparators(mDb.databaseName());
    mOwnerState->clear();
    mHashMemoStamp.clear();
    mMappingCountsStamp.clear();
    mStringsCleanStamp.clear();
    dropSnapshotParts(ProjectSnapshot::AllParts, -1);
    mPreread.reset();
    if (mDb.isOpen())
        mDb.close();
    mConnections->setFile(QString());
    mDb.setDatabaseName(QDir::toNativeSeparators(filePath));
    mDb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=60000"));
    const bool ok = mDb.open();
    if (ok)
        mConnections->setFile(filePath);
    // The copy the connection leaves is of no more use.
    if (retirePrevious && !previous.isEmpty() && previous != filePath)
        retireWorkingFile(previous);
    return ok;
}

void ObjectDataBase::runPragmas(int cacheSize)
{
    // The working copy is private, unjournaled and never synced; its safety
    // lies in the saved file. Locking stays normal so that the per-thread
    // connections of worker threads can reach the same file.
    const QStringList statements = {
        QStringLiteral("PRAGMA page_size = 4096"),
        QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize),
        QStringLiteral("PRAGMA temp_store = MEMORY"),
        QStringLiteral("PRAGMA journal_mode = OFF"),
        QStringLiteral("PRAGMA synchronous  = OFF"),
    };
    QSqlQuery query(mDb);
    for (const QString& statement : statements) {
        if (!query.exec(statement))
            qDebug() << Q_FUNC_INFO << statement << query.lastError().text();
    }
}

bool ObjectDataBase::createNewDataBase()
{
    if (QThread::currentThread() != mOwnerThread) {
        qWarning() << Q_FUNC_INFO << "called outside the thread that owns the database";
        return false;
    }
    QString path;
    createWorkingFile(QString(), &path);
    // Without a working file the connection stays where it was: what
    // follows would write into the project it holds.
    if (path.isEmpty()) {
        qDebug() << Q_FUNC_INFO << mLastError;
        return false;
    }

    const bool ok = openWorkingConnection(path);
    if (!ok)
        qDebug() << Q_FUNC_INFO << "error sqlDbFile.open()" << mDb.lastError().text();

    runPragmas(16384);
    createGlobalTables();

    {
        QMutexLocker locker(&mStringMutex);
        mStringCache.clear();
        mStringIdCache.clear();
    }

    addNode(0, NODE_DATA_T());
    notify(DatabaseReloaded);

    setMiscSetting(QLatin1String(SettingKeys::createToolVersion), QCoreApplication::applicationVersion());
    setMiscSetting(QStringLiteral("CreateToolName"), QCoreApplication::applicationName());
    setMiscSetting(QStringLiteral("DatabaseVersion"), kDatabaseVersion);
    return ok;
}

bool ObjectDataBase::openDataBase(QString path, bool flag)
{
    if (QThread::currentThread() != mOwnerThread) {
        qWarning() << Q_FUNC_INFO << "called outside the thread that owns the database";
        return false;
    }
    Q_UNUSED(flag)
    mLastError.clear();

    if (path.endsWith(QLatin1String("pxat")))
        return openTextDataBase(path);

    if (path.isEmpty())
        return false;

    SafeFileWriter::removeStaleTemporaries(path);
    QString workingPath;
    const bool copied = createWorkingFile(path, &workingPath);
    if (workingPath.isEmpty())
        return false;

    mCurrentPath = path;
    if (!openWorkingConnection(workingPath)) {
        if (mLastError.isEmpty())
            mLastError = mDb.lastError().text();
        return false;
    }
    if (!copied)
        return false;
    if (getNodes().isEmpty())
        return false;

    runPragmas(64000);
    // The stored hash is that of the file as it was saved: it is compared
    // before the migrations and repairs below change the working copy.
    const QString storedHash = storedFileHash();
    const std::shared_ptr<FileHashAside> hashAside = storedHash.isEmpty() ? nullptr : startFileHashAside(workingPath);
    bool hashMatches = storedHash.isEmpty() || (!hashAside && computeFileHash() == storedHash);
    runMigrations();

    // Wrong-tool check: a project saved by another edition that holds lines
    // of a protocol this edition does not handle.
    const EditionInfo& edition = EditionInfo::current();
    const QString saveTool = getMiscSetting(QStringLiteral("SaveToolType"));
    if (!tOpensTemplate && !saveTool.isEmpty() && Editions::ofApplicationName(saveTool) != edition.edition
        && !edition.refusedContent.isEmpty()) {
        QList<LineType> types;
        for (quint8 line : getNodes())
            types << getLineType(line);
        if (edition.refuses(types)) {
            emit wrongTool();
            mLastError = tr("File was not created with this tool.");
            return false;
        }
    }

    runOpenRepairs();
    if (hashAside)
        hashMatches = finishFileHashAside(*hashAside) == storedHash;

    // Every save removes the unused texts before it takes the hash, so a
    // file whose content is as saved has none.
    if (!storedHash.isEmpty() && hashMatches)
        mStringsCleanStamp = mHashMemoStamp;
    notify(DatabaseReloaded);
    recordFileHashCheck(hashMatches);
    return true;
}

bool openTemplateDataBase(ObjectDataBase* database, const QString& path)
{
    if (!database)
        return false;
    // The open runs in the calling thread (the database's own).
    tOpensTemplate = true;
    const bool opened = database->openDataBase(path, true);
    tOpensTemplate = false;
    return opened;
}

bool ObjectDataBase::openTextDataBase(QString path)
{
    if (QThread::currentThread() != mOwnerThread) {
        qWarning() << Q_FUNC_INFO << "called outside the thread that owns the database";
        return false;
    }
    mLastError.clear();
    mCurrentPath = path;
    // A text project is read into a new working file; without one there is
    // nothing to read it into.
    if (!createNewDataBase()) {
        if (mLastError.isEmpty())
            mLastError = tr("Cannot create a working database: %1").arg(mDb.lastError().text());
        return false;
    }
    bool hashMatches = false;
    const bool ok = readTextForm(path, &hashMatches);
    if (ok) {
        // The stored hash of a text project is that of the file's own bytes.
        recordFileHashCheck(storedFileHash().isEmpty() || hashMatches);
        notify(DatabaseReloaded);
    }
    return ok;
}

bool ObjectDataBase::saveDatabase(QString path)
{
    mLastError.clear();
    if (path.isEmpty())
        path = mCurrentPath;
    if (path.endsWith(QLatin1String("pxat")))
        return saveDatabaseAsText(path);
    return saveDatabaseAsSql(path);
}

bool ObjectDataBase::saveDatabaseAsSql(QString path)
{
    if (QThread::currentThread() != mOwnerThread) {
        qWarning() << Q_FUNC_INFO << "called outside the thread that owns the database";
        return false;
    }
    deleteNode(254);
    deleteNode(255);
    // Texts lose their last use only by a change.
    QByteArray cleanAt = contentStamp();
    if (cleanAt.isEmpty() || cleanAt != mStringsCleanStamp) {
        cleanupStrings();
        cleanAt = contentStamp();
    }

    const QString source = mDb.databaseName();
    if (path.isEmpty())
        path = mCurrentPath;
    if (path.isEmpty()) {
        qDebug() << Q_FUNC_INFO << "ERROR copy " << source << "to " << path;
        mLastError = tr("The project has no file name yet.");
        return false;
    }

    if (QFileInfo(path).completeSuffix().toLower() == QLatin1String("data")) {
        QSqlQuery query = newQuery();
        queryExec(query, QStringLiteral("update SubObjects0 set changedbyuser=0 where changedbyuser = 1"));
        queryExec(query, QStringLiteral("update SubObjects0 set wizardsource=454 where changedbyuser = 0"));
    }

    setMiscSetting(QStringLiteral("SaveToolType"), QCoreApplication::applicationName());
    setMiscSetting(QLatin1String(SettingKeys::saveToolVersion), QCoreApplication::applicationVersion());
    setMiscSetting(QStringLiteral("DatabaseVersion"), kDatabaseVersion);
    compactWhenItPays();
    const QString hash = computeFileHash();
    const QByteArray hashedAt = contentStamp();
    setMiscSetting(QStringLiteral("FileHash"), hash);
    // Neither the hash nor the unused texts change by the settings and the
    // hash written since; a commit of another connection in between counts.
    const QByteArray savedAt = contentStamp();
    if (mHashMemoStamp == hashedAt && onlyOwnRowChanges(hashedAt, savedAt))
        mHashMemoStamp = savedAt;
    mStringsCleanStamp = onlyOwnRowChanges(cleanAt, savedAt) ? savedAt : QByteArray();

    // The new content replaces the target only once it is complete and on
    // the disk; the previous file stays behind as "<path>.bak". Any failure
    // leaves the target as it was.
    auto fail = [&](const QString& reason) {
        qDebug() << Q_FUNC_INFO << "ERROR copy " << source << "to " << path << reason;
        mLastError = reason;
        return false;
    };

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    SafeFileWriter out(path);
    if (!out.open())
        return fail(out.errorString());
    QString readError;
    if (!out.writeFrom(in, &readError)) {
        out.cancel();
        if (!readError.isEmpty())
            return fail(tr("Cannot read the working copy %1: %2").arg(QDir::toNativeSeparators(source), readError));
        return fail(out.errorString());
    }
    if (!out.commit(true))
        return fail(out.errorString());

    mCurrentPath = path;
    return true;
}

void ObjectDataBase::compactWhenItPays()
{
    // VACUUM rewrites the whole file; it pays when at least a quarter of
    // the pages are free (after large deletions, line removals, imports).
    QSqlQuery query(mDb);
    qint64 pages = 0;
    qint64 free = 0;
    if (query.exec(QStringLiteral("PRAGMA page_count")) && query.next())
        pages = query.value(0).toLongLong();
    if (query.exec(QStringLiteral("PRAGMA freelist_count")) && query.next())
        free = query.value(0).toLongLong();
    query.finish();
    if (pages == 0 || free * 4 < pages)
        return;
    QSqlQuery vacuum = newQuery();
    if (!queryExec(vacuum, QStringLiteral("VACUUM")))
        qDebug() << Q_FUNC_INFO << "VACUUM" << vacuum.lastError().text();
}

bool ObjectDataBase::saveDatabaseAsText(QString path)
{
    if (QThread::currentThread() != mOwnerThread) {
        qWarning() << Q_FUNC_INFO << "called outside the thread that owns the database";
        return false;
    }
    deleteNode(254);
    deleteNode(255);
    setMiscSetting(QStringLiteral("SaveToolType"), QCoreApplication::applicationName());
    setMiscSetting(QLatin1String(SettingKeys::saveToolVersion), QCoreApplication::applicationVersion());
    setMiscSetting(QStringLiteral("DatabaseVersion"), kDatabaseVersion);
    // The text form carries the hash of its own bytes (the converter writes it).
    // A failed write keeps the project at the path it had.
    const QString previousPath = mCurrentPath;
    mCurrentPath = path;
    if (writeTextForm(path))
        return true;
    mCurrentPath = previousPath;
    return false;
}

void ObjectDataBase::closeDataBase()
{
    QElapsedTimer timer;
    timer.start();
    while (mRunningStatements.loadAcquire() > 0 && timer.elapsed() < 5000)
        QThread::yieldCurrentThread();
    // Other threads run on connections of their own; they get none from now on.
    if (mConnections)
        mConnections->setFile(QString());
    mOwnerState->clear();
    mPreread.reset();
    mDb.close();
}
