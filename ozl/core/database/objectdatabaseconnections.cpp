/*
 * Gives each thread its own SQLite connection to the current file, opened on first use, with a
 * ConnectionState beside it. setFile raises a generation number under the mutex; a thread compares
 * it with its own entry at its next access and replaces an outdated connection itself. No thread
 * therefore closes a connection that another one uses. Entries lie in thread storage and are
 * dropped at release, at the end of the thread, or once their owner is gone.
 */
#include "objectdatabaseconnections.h"

#include "connectionstate.h"

#include <QAtomicInteger>
#include <QDebug>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QThreadStorage>

namespace {

// Connections of one thread, one per ObjectDataBase it has used.
struct ThreadConnectionSet
{
    struct Entry
    {
        // A weak reference, so that a thread's leftover entry does not keep the owner alive and
        // can be recognised as expired.
        std::weak_ptr<ObjectDataBaseConnections> owner;
        QString name;  // empty until the connection is opened
        quint64 generation = 0;
        std::shared_ptr<ConnectionState> state;
        // The connection itself, so that a statement need not look it up by
        // name; let go before the name is removed.
        QSqlDatabase db;
    };

    QHash<const ObjectDataBaseConnections*, Entry> entries;

    static void drop(Entry& entry)
    {
        // Prepared statements go first, then the stored handle, and the name last: Qt wants no
        // query or handle left when a connection is removed.
        if (entry.state)
            entry.state->clear();
        entry.db = QSqlDatabase();
        const QString& name = entry.name;
        if (name.isEmpty())
            return;
        {
            // This handle has its own scope because it too must be gone before removeDatabase.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    void dropExpired()
    {
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->owner.expired()) {
                drop(*it);
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }

    ~ThreadConnectionSet()
    {
        for (Entry& entry : entries)
            drop(entry);
    }
};

QThreadStorage<ThreadConnectionSet*> threadConnections;
QAtomicInteger<quint64> connectionSerial(0);

ThreadConnectionSet* localSet()
{
    if (!threadConnections.hasLocalData())
        threadConnections.setLocalData(new ThreadConnectionSet);
    return threadConnections.localData();
}

// The calling thread's entry for `owner`'s file of `generation`, made (without
// its connection) when it has none; null when no file is open.
ThreadConnectionSet::Entry* threadEntry(ObjectDataBaseConnections* owner, const QString& path, quint64 generation)
{
    ThreadConnectionSet* set = localSet();
    auto it = set->entries.find(owner);
    if (it != set->entries.end()) {
        // The map is keyed by address, and a new object may get the address of a deleted one.
        // Comparing the locked owner keeps it from inheriting the old entry.
        if (it->generation == generation && it->owner.lock().get() == owner)
            return &*it;
        ThreadConnectionSet::drop(*it);
        set->entries.erase(it);
    }
    set->dropExpired();
    if (path.isEmpty())
        return nullptr;
    ThreadConnectionSet::Entry entry;
    // Works only for an owner held by a shared_ptr; otherwise the reference is expired from the
    // start and the entry is replaced at each call.
    entry.owner = owner->weak_from_this();
    entry.generation = generation;
    entry.state = std::make_shared<ConnectionState>();
    return &*set->entries.insert(owner, entry);
}

} // namespace

ObjectDataBaseConnections::ObjectDataBaseConnections(const QString& baseName, const QStringList& pragmas)
    : mBaseName(baseName)
    , mPragmas(pragmas)
{
}

void ObjectDataBaseConnections::setFile(const QString& filePath)
{
    QMutexLocker locker(&mMutex);
    mFilePath = filePath;
    // Counts up even for the same path, so setting a file again makes threads reopen it.
    ++mGeneration;
}

QStringList ObjectDataBaseConnections::threadPragmas()
{
    return {QStringLiteral("PRAGMA temp_store = MEMORY"), QStringLiteral("PRAGMA journal_mode = OFF"),
            QStringLiteral("PRAGMA synchronous  = OFF")};
}

quint64 ObjectDataBaseConnections::currentFile(QString& path) const
{
    QMutexLocker locker(&mMutex);
    path = mFilePath;
    return mGeneration;
}

QSqlDatabase ObjectDataBaseConnections::threadConnection()
{
    QString path;
    const quint64 generation = currentFile(path);
    ThreadConnectionSet::Entry* entry = threadEntry(this, path, generation);
    if (!entry)
        return QSqlDatabase();
    if (!entry->name.isEmpty())
        return entry->db;

    // The serial is shared by all threads, because Qt connection names are global to the process.
    entry->name = QStringLiteral("%1_thread%2").arg(mBaseName).arg(++connectionSerial);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), entry->name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=60000"));
    if (!db.open()) {
        qDebug() << Q_FUNC_INFO << "cannot open" << path << db.lastError().text();
    } else {
        QSqlQuery pragma(db);
        for (const QString& statement : threadPragmas() + mPragmas)
            pragma.exec(statement);
    }
    // Kept even if opening failed, so later calls return the same unopened connection without
    // another attempt.
    entry->db = db;
    return db;
}

void ObjectDataBaseConnections::releaseThreadConnection()
{
    if (!threadConnections.hasLocalData())
        return;
    ThreadConnectionSet* set = threadConnections.localData();
    auto it = set->entries.find(this);
    if (it != set->entries.end()) {
        ThreadConnectionSet::drop(*it);
        set->entries.erase(it);
    }
}

// With open set, the connection is opened first if needed. Without it, an existing entry is
// returned as it is, whatever its generation.
ConnectionState* ObjectDataBaseConnections::threadState(bool open)
{
    if (open) {
        if (!threadConnection().isValid())
            return nullptr;
    } else if (!threadConnections.hasLocalData()) {
        return nullptr;
    }
    const auto it = localSet()->entries.constFind(this);
    return it == localSet()->entries.constEnd() ? nullptr : it->state.get();
}

// Makes the entry and its state without opening the connection; null when no file is set.
ConnectionState* ObjectDataBaseConnections::deferredThreadState()
{
    QString path;
    const quint64 generation = currentFile(path);
    ThreadConnectionSet::Entry* entry = threadEntry(this, path, generation);
    return entry ? entry->state.get() : nullptr;
}
