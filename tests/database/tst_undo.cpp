// Undo and redo by database snapshots: the manager's stacks and signals, the
// depth bound, pausing, the query block of other threads, and the snapshot
// operations of the database.

#include "objectdatabase.h"
#include "toolsettings.h"
#include "undomanager.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// An invalid QVariant removes the key instead of storing it, so the manager falls back to its
// built-in depth. The tests call this before they construct the UndoManager whose depth they
// check.
void setDepth(const QVariant& depth)
{
    QSettings settings = ToolSettings::settings();
    if (depth.isValid())
        settings.setValue(QStringLiteral("General/undomaxdepth"), depth);
    else
        settings.remove(QStringLiteral("General/undomaxdepth"));
}

// One edit and the end of its burst (the debounce time-out, without waiting).
void edit(ObjectDataBase& db, UndoManager& undo, const QString& value)
{
    // Writes the same key for every edit, so the value read back by edited() tells which snapshot
    // the database currently holds.
    db.setGeneralSetting(QStringLiteral("edited"), value);
    undo.handleDebounceTimeout();
}

QString edited(ObjectDataBase& db)
{
    return db.getGeneralSetting(QStringLiteral("edited"));
}

// Counts the files on disk rather than the entries of the stacks, so a snapshot dropped from the
// history but left in the folder shows up as a wrong number. A folder that no longer exists counts
// as 0.
int snapshotFiles(const UndoManager& undo)
{
    return QDir(undo.snapshotFolder()).entryList({QStringLiteral("snap_*.db")}, QDir::Files).size();
}

// Looks at the newest emission only, however many came before it. A signal that was not emitted
// fails for both expected values, so silence cannot pass for false.
bool lastSignal(const QSignalSpy& spy, bool expected)
{
    return !spy.isEmpty() && spy.last().at(0).toBool() == expected;
}

// Holds the query block of a database from a thread of its own.
class BlockingThread : public QThread
{
public:
    BlockingThread(ObjectDataBase* db, bool blocked)
        : mDb(db)
        , mBlocked(blocked)
    {
    }
    void release() { mRelease.release(); }
    void waitUntilHeld() { mHeld.acquire(); }

protected:
    void run() override
    {
        // Takes one of two kinds of block: setBlocked() stands for a generator, setBlockUpdates()
        // for an importer. The same kind has to be lifted below, on this same thread.
        if (mBlocked)
            mDb->setBlocked(true);
        else
            mDb->setBlockUpdates(true);
        // Signals only after the block is in place; without this handshake the test could go on
        // before the worker has blocked anything. The worker then sleeps until release() is
        // called, so the block lasts exactly as long as the test wants.
        mHeld.release();
        mRelease.acquire();
        if (mBlocked)
            mDb->setBlocked(false);
        else
            mDb->setBlockUpdates(false);
        // Done as the last step of run(), because a Qt SQL connection may be used only in the
        // thread that created it, and that thread ends here.
        mDb->releaseThreadConnection();
    }

private:
    ObjectDataBase* mDb;
    bool mBlocked;
    QSemaphore mHeld;
    QSemaphore mRelease;
};

} // namespace

// Qt Test runs the private slots as tests in the order of their declaration, with init() and
// cleanup() around each one and around each row of a _data() slot. Adding a test therefore needs a
// slot here as well as its definition.
class TstUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void depthFromSettings_data();
    void depthFromSettings();
    void stackStaysAtDepthBound();
    void stateAfterSetDatabase();
    void undoRedoRestoreValues();
    void undoTakesThePendingSnapshotFirst();
    void editAfterUndoDropsRedo();
    void undoBackToTheMarkedStateIsClean();
    void pausedManagerDoesNothing();
    void busyDatabaseWaits_data();
    void busyDatabaseWaits();
    void snapshotKeepsBlockOfItsThread();
    void restoreFailures_data();
    void restoreFailures();
    void oldSnapshotFoldersAreRemoved();
    void foldersOfKilledRunsAreRemoved();

private:
    std::unique_ptr<ObjectDataBase> mDb;
};

void TstUndo::initTestCase()
{
    // Redirects the standard writable locations to test folders. The folder tests below create and
    // delete undo folders under AppLocalDataLocation, so this has to come before any of them asks
    // for that path.
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("ozl.database.*.debug=false"));
}

void TstUndo::init()
{
    // Clears a depth stored by an earlier test or row, such as the 3 of stackStaysAtDepthBound(),
    // which would otherwise carry over through the settings.
    setDepth(QVariant());
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(mDb->createNewDataBase());
}

void TstUndo::cleanup()
{
    // Managers are locals of the test functions and get mDb.get() as a plain pointer. They are
    // destroyed when the function returns, also after a failed check, and so before the database
    // is freed here.
    mDb.reset();
}

void TstUndo::depthFromSettings_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<int>("depth");

    QTest::newRow("default") << QVariant() << 20;
    QTest::newRow("three") << QVariant(3) << 3;
    QTest::newRow("zero is one") << QVariant(0) << 1;
    QTest::newRow("negative is one") << QVariant(-4) << 1;
    // Text that is no number gives the default of 20, not the lower bound of 1. A conversion that
    // only yields 0 on failure would be clamped to 1 and fail this row.
    QTest::newRow("not a number") << QVariant(QStringLiteral("many")) << 20;
}

void TstUndo::depthFromSettings()
{
    QFETCH(QVariant, setting);
    QFETCH(int, depth);
    setDepth(setting);
    UndoManager undo;
    QCOMPARE(undo.maximumDepth(), depth);
}

void TstUndo::stackStaysAtDepthBound()
{
    setDepth(3);
    UndoManager undo;
    QSignalSpy limit(&undo, &UndoManager::historyLimitReached);
    undo.setDatabase(mDb.get());
    for (int i = 1; i <= 6; ++i)
        edit(*mDb, undo, QString::number(i));

    // The baseline counts as an entry, so depth 3 means 4 snapshots. Edits 1 to 3 fill the stack;
    // edits 4, 5 and 6 each push out the oldest entry and report the limit, which leaves 3, 4, 5
    // and 6.
    QCOMPARE(undo.undoFiles().size(), 4);
    QCOMPARE(snapshotFiles(undo), 4);
    QCOMPARE(limit.count(), 3);

    // Three steps back, and no further.
    for (int i = 0; i < 4; ++i)
        undo.undo();
    QCOMPARE(edited(*mDb), QStringLiteral("3"));
    QCOMPARE(undo.redoFiles().size(), 3);
    // Undo moves snapshots to the redo stack without deleting files: one entry remains for undo
    // and three for redo, which together are the same 4 files.
    QCOMPARE(snapshotFiles(undo), 4);
}

void TstUndo::stateAfterSetDatabase()
{
    UndoManager undo;
    QSignalSpy canUndo(&undo, &UndoManager::canUndoChanged);
    QSignalSpy canRedo(&undo, &UndoManager::canRedoChanged);
    undo.setDatabase(mDb.get());
    QVERIFY(lastSignal(canUndo, false));
    QVERIFY(lastSignal(canRedo, false));
    // Attaching a database takes a baseline snapshot at once. It is the state to return to and not
    // a step, so one entry still means that nothing can be undone.
    QCOMPARE(undo.undoFiles().size(), 1);
    QVERIFY(mDb->writeNotification());

    // Detaching ends the history and deletes its files while the manager itself lives on.
    undo.setDatabase(nullptr);
    QCOMPARE(snapshotFiles(undo), 0);
}

void TstUndo::undoRedoRestoreValues()
{
    UndoManager undo;
    QSignalSpy restored(&undo, &UndoManager::restored);
    QSignalSpy canRedo(&undo, &UndoManager::canRedoChanged);
    undo.setDatabase(mDb.get());
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = QStringLiteral("first");
    QVERIFY(mDb->addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
    QVERIFY(mDb->addSubIndex(0, 0x2000, 0, sub));
    // Both writes above belong to one burst and become one step. The history is now the baseline,
    // the index with its subindex, and then the values 1 and 2, so 4 snapshots in all.
    undo.handleDebounceTimeout();
    edit(*mDb, undo, QStringLiteral("1"));
    edit(*mDb, undo, QStringLiteral("2"));

    undo.undo();
    QCOMPARE(edited(*mDb), QStringLiteral("1"));
    QVERIFY(lastSignal(canRedo, true));
    undo.undo();
    // This state was taken before the setting was first written, so the value is empty while the
    // index from the first step is still there. One more undo reaches the baseline, where the
    // index is gone too.
    QCOMPARE(edited(*mDb), QString());
    QCOMPARE(mDb->getSubIndexName(0, 0x2000, 0), QStringLiteral("first"));
    undo.undo();
    QVERIFY(!mDb->existsIndex(0, 0x2000));
    QCOMPARE(restored.count(), 3);

    undo.redo();
    undo.redo();
    undo.redo();
    QCOMPARE(edited(*mDb), QStringLiteral("2"));
    QCOMPARE(mDb->getSubIndexName(0, 0x2000, 0), QStringLiteral("first"));
    QCOMPARE(restored.count(), 6);
    QVERIFY(lastSignal(canRedo, false));
    // With nothing left to redo the call has no effect: the count of restored stays at 6, from
    // three undos and three redos.
    undo.redo();
    QCOMPARE(restored.count(), 6);
    QCOMPARE(snapshotFiles(undo), 4);
}

void TstUndo::undoTakesThePendingSnapshotFirst()
{
    UndoManager undo;
    undo.setDatabase(mDb.get());
    edit(*mDb, undo, QStringLiteral("saved"));
    mDb->setGeneralSetting(QStringLiteral("edited"), QStringLiteral("pending"));
    // The write above has had no debounce time-out yet. Undo stores it as a step of its own before
    // going back; otherwise it would land on the baseline instead of "saved", and redo could not
    // bring "pending" back.
    undo.undo();
    QCOMPARE(edited(*mDb), QStringLiteral("saved"));
    undo.redo();
    QCOMPARE(edited(*mDb), QStringLiteral("pending"));
}

void TstUndo::editAfterUndoDropsRedo()
{
    UndoManager undo;
    QSignalSpy canRedo(&undo, &UndoManager::canRedoChanged);
    undo.setDatabase(mDb.get());
    edit(*mDb, undo, QStringLiteral("1"));
    edit(*mDb, undo, QStringLiteral("2"));
    undo.undo();
    QVERIFY(lastSignal(canRedo, true));
    const int files = snapshotFiles(undo);

    mDb->setGeneralSetting(QStringLiteral("edited"), QStringLiteral("other"));
    // The redo stack is dropped by the write itself, as no time-out has run since. Of the 3 files
    // (baseline, 1 and 2) the one for value 2 is deleted and no new one is taken yet.
    QVERIFY(lastSignal(canRedo, false));
    QVERIFY(undo.redoFiles().isEmpty());
    QCOMPARE(snapshotFiles(undo), files - 1);
}

// The opened (baseline) and the saved state are clean; a pending write or
// any other step of the history is not.
void TstUndo::undoBackToTheMarkedStateIsClean()
{
    UndoManager undo;
    undo.setDatabase(mDb.get());
    QVERIFY(undo.isClean());
    edit(*mDb, undo, QStringLiteral("1"));
    QVERIFY(!undo.isClean());
    undo.undo();
    QVERIFY(undo.isClean());
    undo.redo();
    QVERIFY(!undo.isClean());

    // Saved with its write still pending: marking takes that snapshot.
    mDb->setGeneralSetting(QStringLiteral("edited"), QStringLiteral("saved"));
    QVERIFY(!undo.isClean());
    undo.markClean();
    QVERIFY(undo.isClean());
    // The history is now the baseline, 1, saved and after, with the mark on saved. One undo lands
    // on the mark and is clean; the next reaches 1, which is not.
    edit(*mDb, undo, QStringLiteral("after"));
    QVERIFY(!undo.isClean());
    undo.undo();
    QVERIFY(undo.isClean());
    QCOMPARE(edited(*mDb), QStringLiteral("saved"));
    undo.undo();
    QVERIFY(!undo.isClean());

    // A history that dropped the marked state never reports it again.
    undo.setDatabase(nullptr);
    QVERIFY(!undo.isClean());
}

void TstUndo::pausedManagerDoesNothing()
{
    UndoManager undo;
    undo.setDatabase(mDb.get());
    edit(*mDb, undo, QStringLiteral("1"));
    // The spies are created after the first edit, so their counts cover only what happens from the
    // pause onwards.
    QSignalSpy restored(&undo, &UndoManager::restored);
    QSignalSpy canUndo(&undo, &UndoManager::canUndoChanged);
    undo.pause();
    undo.undo();
    undo.redo();
    mDb->setGeneralSetting(QStringLiteral("edited"), QStringLiteral("during pause"));
    QCOMPARE(restored.count(), 0);
    QCOMPARE(canUndo.count(), 0);
    QCOMPARE(undo.undoFiles().size(), 2);
    undo.resume();
    undo.undo();
    // The write made during the pause did not become a step. Had undo stored it as pending, it
    // would have returned to 1; instead it goes from 1 straight back to the baseline, where the
    // setting has no value.
    QCOMPARE(edited(*mDb), QString());
}

void TstUndo::busyDatabaseWaits_data()
{
    QTest::addColumn<bool>("blocked");
    QTest::newRow("query block of an importer") << false;
    QTest::newRow("blocked by a generator") << true;
}

void TstUndo::busyDatabaseWaits()
{
    QFETCH(bool, blocked);

    UndoManager undo;
    undo.setDatabase(mDb.get());
    edit(*mDb, undo, QStringLiteral("1"));
    // Left without a time-out on purpose: this is the pending write whose snapshot has to wait
    // until the other thread lifts its block.
    mDb->setGeneralSetting(QStringLiteral("edited"), QStringLiteral("2"));
    QSignalSpy restored(&undo, &UndoManager::restored);

    BlockingThread worker(mDb.get(), blocked);
    worker.start();
    worker.waitUntilHeld();
    const QString before = mDb->connection().databaseName();
    undo.handleDebounceTimeout();
    undo.undo();
    // Still the baseline and 1: the time-out took no snapshot and undo moved no entry. The direct
    // calls that follow check that the database itself refuses both operations, not just the
    // manager.
    QCOMPARE(undo.undoFiles().size(), 2);
    QCOMPARE(restored.count(), 0);
    QVERIFY(!mDb->createSnapshot(undo.snapshotFolder() + QStringLiteral("/direct.db")));
    QVERIFY(!mDb->restoreSnapshot(undo.undoFiles().first()));
    QCOMPARE(mDb->connection().databaseName(), before);
    // The refused calls must leave the block of the worker untouched, since that thread still
    // relies on it.
    QVERIFY(mDb->isQueryBlocked());
    worker.release();
    QVERIFY(worker.wait(5000));

    // Once the block is lifted the waiting snapshot is taken.
    undo.handleDebounceTimeout();
    // The pending write was kept, not lost, during the block. The stack is now the baseline, 1 and
    // 2, so one undo gives 1.
    QCOMPARE(undo.undoFiles().size(), 3);
    undo.undo();
    QCOMPARE(edited(*mDb), QStringLiteral("1"));
}

void TstUndo::snapshotKeepsBlockOfItsThread()
{
    QTemporaryDir dir;
    mDb->setBlockUpdates(true);
    // A block held by the calling thread does not stop the snapshot, unlike one held by another
    // thread. Afterwards the block has to be as it was before, whether set or not.
    QVERIFY(mDb->createSnapshot(dir.filePath(QStringLiteral("own.db"))));
    QVERIFY(mDb->isQueryBlocked());
    mDb->setBlockUpdates(false);
    // Uses the same path as before, so a snapshot must also succeed when its target file already
    // exists.
    QVERIFY(mDb->createSnapshot(dir.filePath(QStringLiteral("own.db"))));
    QVERIFY(!mDb->isQueryBlocked());

    // The snapshot is a database of its own with the project's content.
    mDb->setGeneralSetting(QStringLiteral("edited"), QStringLiteral("after"));
    QVERIFY(mDb->restoreSnapshot(dir.filePath(QStringLiteral("own.db"))));
    QCOMPARE(edited(*mDb), QString());
    QCOMPARE(mDb->getNodes(), QList<quint8>{0});
}

void TstUndo::restoreFailures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing") << QByteArray() << false << "does not exist";
    QTest::newRow("not a database") << QByteArray("plain text, long enough to be read as a header?") << true << "";
}

void TstUndo::restoreFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("snap.db"));
    if (create) {
        // Lives in the inner block so that it is closed, and its content written out, before the
        // restore reads the file.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    mDb->setGeneralSetting(QStringLiteral("edited"), QStringLiteral("kept"));
    const int workingFiles = mDb->workingFiles().size();
    QVERIFY(!mDb->restoreSnapshot(file));
    QVERIFY(mDb->getLastError().contains(error));
    QVERIFY(!mDb->getLastError().isEmpty());
    QCOMPARE(edited(*mDb), QStringLiteral("kept"));
    QVERIFY(mDb->setGeneralSetting(QStringLiteral("edited"), QStringLiteral("still writable")));
    // A failed restore may leave at most one more working file behind. The checks before it show
    // that the old content is kept and can still be written.
    QVERIFY(mDb->workingFiles().size() <= workingFiles + 1);
}

void TstUndo::oldSnapshotFoldersAreRemoved()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString recent = base + QStringLiteral("/undo_recent");
    const QString old = base + QStringLiteral("/undo_old");
    const QString other = base + QStringLiteral("/keep_old");
    for (const QString& folder : {recent, old, other}) {
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/snap_1.db"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Runs after the files were created, because adding a file to a folder renews the folder's
    // modification time. Ages of 6 and 8 days lie on either side of the limit at which a folder is
    // removed.
    auto age = [](const QString& folder, int days) {
        std::error_code error;
        const std::filesystem::path path(QFile::encodeName(folder).toStdString());
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * days),
                                         error);
        return !error;
    };
    QVERIFY(age(old, 8));
    QVERIFY(age(other, 8));
    QVERIFY(age(recent, 6));

    QString own;
    {
        UndoManager undo;
        own = undo.snapshotFolder();
        QVERIFY(QFileInfo(own).isDir());
        QVERIFY(QFileInfo::exists(recent));
        QVERIFY(!QFileInfo::exists(old));
        // As old as the removed folder but without the undo_ prefix: age alone is not enough for
        // the cleanup to take it.
        QVERIFY(QFileInfo::exists(other));
    }
    QVERIFY(!QFileInfo::exists(own));
    QDir(recent).removeRecursively();
    QDir(other).removeRecursively();
}

// A run that was killed leaves its folder and the lock file nobody holds
// any more; the next start removes it whatever its age, and leaves the
// folder of a run that still holds its lock.
void TstUndo::foldersOfKilledRunsAreRemoved()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString killed = base + QStringLiteral("/undo_killed");
    const QString running = base + QStringLiteral("/undo_running");
    for (const QString& folder : {killed, running}) {
        QVERIFY(QDir().mkpath(folder));
        QFile snapshot(folder + QStringLiteral("/snap_1.db"));
        QVERIFY(snapshot.open(QIODevice::WriteOnly));
        QFile lock(folder + QStringLiteral("/.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
    }
    // The other run's lock, held as long as the test runs.
    const int held = ::open(QFile::encodeName(running + QStringLiteral("/.lock")).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(held >= 0);
    // LOCK_NB makes a lock that is already taken fail the check at once instead of hanging the
    // test.
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

    QString own;
    {
        UndoManager undo;
        own = undo.snapshotFolder();
        QVERIFY(!QFileInfo::exists(killed));
        QVERIFY(QFileInfo::exists(running + QStringLiteral("/snap_1.db")));
        // Its own folder is held: a second start keeps it.
        UndoManager second;
        QVERIFY(QFileInfo::exists(own + QStringLiteral("/.lock")));
    }
    QVERIFY(!QFileInfo::exists(own));
    ::close(held);
    {
        // Closing the descriptor released the lock, so the folder now counts as left behind. It
        // was created moments ago, which shows that the free lock decides here and not the age.
        UndoManager later;
        QVERIFY(!QFileInfo::exists(running));
    }
}

// Builds the main function around a QCoreApplication, so the tests need no display. The moc file
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstUndo)
#include "tst_undo.moc"
