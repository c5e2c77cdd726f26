/*
 * Sets up and tears down the SQLite connection of a project model and sends its change notices.
 * Each object has a connection name of its own and remembers the thread that made it; the
 * destructor closes the connection before it releases the working files.
 */
#include "objectdatabase.h"
#include "connectionstate.h"
#include "heapretention.h"
#include "objectdatabaseconnections.h"
#include "workingfiles.h"
#include "projectsnapshot.h"
#include "snapshotpreread.h"

#include <QDebug>
#include <QFile>
#include <QSqlError>
#include <QThread>


QAtomicInt ObjectDataBase::sConnectionCounter(0);

bool ObjectDataBase::ChangeSet::operator==(const ChangeSet& other) const
{
    return type == other.type && index == other.index && subIndex == other.subIndex && line == other.line
        && pgn == other.pgn && spn == other.spn && canId == other.canId && dataElement == other.dataElement
        && direction == other.direction;
}

ObjectDataBase::ObjectDataBase(QObject* parent)
    : QObject(parent)
    , mOwnerThread(QThread::currentThread())
    , mOwnerState(std::make_unique<ConnectionState>())
{
    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
    HeapRetention::keepFreedHeap();

    // fetchAndAddOrdered() gives the old count, so the first object gets "db1". Names must differ
    // within the process: addDatabase() with a name in use replaces that connection.
    mConnectionName = QStringLiteral("db%1").arg(sConnectionCounter.fetchAndAddOrdered(1) + 1);
    mDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), mConnectionName);
    if (!mDb.isValid() || mDb.lastError().isValid()) {
        qDebug() << Q_FUNC_INFO << "Db drivers: " << QSqlDatabase::drivers();
        qDebug() << Q_FUNC_INFO << "Db last error: " << mDb.lastError().text();
    }
    mConnections = std::make_shared<ObjectDataBaseConnections>(mConnectionName);
    // The working copies that killed runs left behind go at the first start.
    WorkingFiles::removeStale();
}

ObjectDataBase::~ObjectDataBase()
{
    closeDataBase();
    mConnections.reset();
    // removeDatabase() expects no QSqlDatabase object to hold the connection any more, so the
    // member is emptied first.
    mDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(mConnectionName);
    for (const QString& file : qAsConst(mWorkingFiles))
        WorkingFiles::release(file, mWorkingFileLocks.value(file, -1));
    mWorkingFiles.clear();
}

QString ObjectDataBase::getLastError() const
{
    return mLastError;
}

QString ObjectDataBase::currentPath() const
{
    return mCurrentPath;
}

QString ObjectDataBase::connectionName() const
{
    return mConnectionName;
}

QStringList ObjectDataBase::workingFiles() const
{
    return mWorkingFiles;
}

void ObjectDataBase::notify(ChangeType type, quint8 line)
{
    // Dropped before the signal goes out, so that a directly connected slot that reads at once
    // gets no records from before the reload; line -1 means every line.
    if (type == DatabaseReloaded)
        dropSnapshotParts(ProjectSnapshot::AllParts, -1);
    ChangeSet change;
    change.type = type;
    change.line = line;
    emit updateNotify(change);
}
