// Saving a project in either form never loses the previous file: write and
// sync failures, a full disk, symbolic links, read-only files and the
// leftovers of killed saves.

#include "diskfaults.h"
#include "objectdatabase.h"
#include "safefilewriter.h"
#include "textformfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

using namespace textform;

namespace {

// Makes saves of a project fail and compares the project folder before and after, for the text
// form and the database form. A test saves a fixture project, keeps the bytes of the file and,
// where one matters, of its ".bak", provokes an error and reads the same paths again. The errors
// come from a fault handed to SafeFileWriter::injectFault(), from a small disk filled to the brim,
// or from the file's permissions. The injected fault is static state, so cleanup() clears it after
// each row, while init() gives each row a folder of its own.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as a failure, since the number of bytes written must equal the size of the
// content. Empty content succeeds with 0 == 0 and leaves an empty file.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Everything in a folder, hidden files too.
QStringList entries(const QString& folder)
{
    // QDir::Hidden is needed because the temporary names of a save begin with a dot. QDir::Files
    // leaves folders out, and the order by name lets two listings be compared directly.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TstProjectSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void injectedFaultsKeepTheOldFile_data();
    void injectedFaultsKeepTheOldFile();
    void failedBackupKeepsTheOldBackup_data();
    void failedBackupKeepsTheOldBackup();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void symbolicLinkIsWrittenThrough_data();
    void symbolicLinkIsWrittenThrough();
    void readOnlyFileIsRefused_data();
    void readOnlyFileIsRefused();
    void leftoversOfKilledSavesAreRemoved();

private:
    // Owns the folder of the current row. It is set by init() and deleted with its content by
    // cleanup(), so path() may be called only between the two.
    std::unique_ptr<QTemporaryDir> mDir;
    QString path(const QString& name) const { return mDir->filePath(name); }
};

void TstProjectSave::initTestCase()
{
    // Keeps the standard locations of this run apart from those of the user who runs the tests.
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("ozl.database.*.debug=false"));
    QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
}

void TstProjectSave::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TstProjectSave::cleanup()
{
    // QTest calls this also after a row that failed half-way, so a fault that was set but not
    // reached cannot strike the saves of the next row.
    SafeFileWriter::injectFault({});
    mDir.reset();
}

void TstProjectSave::injectedFaultsKeepTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    // The step travels as an int and is cast back to SafeFileWriter::Fault::Step in the test, so
    // the enum needs no registration as a meta type.
    QTest::addColumn<int>("step");
    QTest::addColumn<qint64>("afterBytes");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");

    for (const char* name : {"p.pxat", "p.pxap"}) {
        const QString n = QString::fromLatin1(name);
        // The casts matter: QTest compares the type of each value with its column, and a plain 0
        // would be an int in a qint64 column. The reason is the system's own text for the error
        // number, here that of ENOSPC.
        QTest::addRow("%s: first write, disk full", name) << n << int(SafeFileWriter::Fault::Write) << qint64(0)
                                                           << ENOSPC << "No space left on device";
        QTest::addRow("%s: later write, disk full", name) << n << int(SafeFileWriter::Fault::Write) << qint64(3000)
                                                           << ENOSPC << "No space left on device";
        QTest::addRow("%s: write, I/O error", name) << n << int(SafeFileWriter::Fault::Write) << qint64(100) << EIO
                                                     << "Input/output error";
        QTest::addRow("%s: sync, I/O error", name) << n << int(SafeFileWriter::Fault::Sync) << qint64(0) << EIO
                                                    << "Input/output error";
        QTest::addRow("%s: sync, disk full", name) << n << int(SafeFileWriter::Fault::Sync) << qint64(0) << ENOSPC
                                                    << "No space left on device";
    }
}

void TstProjectSave::injectedFaultsKeepTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(int, step);
    QFETCH(qint64, afterBytes);
    QFETCH(int, error);
    QFETCH(QString, reason);

    const QString file = path(name);
    ObjectDataBase db;
    QVERIFY(buildFixture(db));
    QVERIFY(db.saveDatabase(file));
    QVERIFY(db.saveDatabase(file));  // a backup exists too
    const QByteArray saved = readFile(file);
    const QByteArray backup = readFile(file + QStringLiteral(".bak"));
    // Taken after two saves, so it holds the file and its backup. The same list after the failed
    // save shows that no temporary file stayed behind.
    const QStringList before = entries(mDir->path());

    // Without a change the failing save would carry the same settings as the file, and the last
    // check could not tell an old file from a new one.
    QVERIFY(db.setGeneralSetting(QStringLiteral("changed"), QStringLiteral("1")));
    SafeFileWriter::Fault fault;
    fault.step = SafeFileWriter::Fault::Step(step);
    fault.afterBytes = afterBytes;
    fault.error = error;
    // Set only now, because the two saves above have to succeed.
    SafeFileWriter::injectFault(fault);
    QVERIFY(!db.saveDatabase(file));
    QVERIFY2(db.getLastError().contains(reason), qPrintable(db.getLastError()));
    // The message has to name the file as well as the reason, in the spelling of the platform.
    QVERIFY2(db.getLastError().contains(QDir::toNativeSeparators(file)), qPrintable(db.getLastError()));
    QCOMPARE(readFile(file), saved);
    QCOMPARE(readFile(file + QStringLiteral(".bak")), backup);
    QCOMPARE(entries(mDir->path()), before);

    // The old file still opens, without the change.
    ObjectDataBase again;
    QVERIFY(again.openDataBase(file));
    // The hash stored in the file still fits its content, so the file is whole and not a mixture
    // of two saves.
    QVERIFY(!again.mFileHashMismatch);
    QVERIFY(again.getGeneralSetting(QStringLiteral("changed")).isEmpty());
}

void TstProjectSave::failedBackupKeepsTheOldBackup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("step");
    // Tells whether a ".bak" exists before the failing save. Without one, the failure must not
    // leave one behind either.
    QTest::addColumn<bool>("hadBackup");

    for (const char* name : {"p.pxat", "p.pxap"}) {
        const QString n = QString::fromLatin1(name);
        QTest::addRow("%s: the link of the new backup fails", name) << n << int(SafeFileWriter::Fault::BackupLink)
                                                                    << true;
        QTest::addRow("%s: stopped where the backup is replaced", name)
            << n << int(SafeFileWriter::Fault::BackupStop) << true;
        QTest::addRow("%s: the link fails, no backup before", name) << n << int(SafeFileWriter::Fault::BackupLink)
                                                                    << false;
    }
}

// A save that fails while it makes the new backup leaves the project file
// and the old backup as they were; the next save clears what it left.
void TstProjectSave::failedBackupKeepsTheOldBackup()
{
    QFETCH(QString, name);
    QFETCH(int, step);
    QFETCH(bool, hadBackup);

    const QString file = path(name);
    const QString backupFile = file + QStringLiteral(".bak");
    ObjectDataBase db;
    QVERIFY(buildFixture(db));
    QVERIFY(db.saveDatabase(file));
    if (hadBackup) {
        // The first save has no previous file to keep, so it takes a second one to get a ".bak".
        // The extra setting makes the file differ from its backup, otherwise a backup wrongly
        // replaced by the current file would go unnoticed.
        QVERIFY(db.setGeneralSetting(QStringLiteral("second"), QStringLiteral("1")));
        QVERIFY(db.saveDatabase(file));
    } else {
        QVERIFY(!QFileInfo::exists(backupFile));
    }
    const QByteArray saved = readFile(file);
    const QByteArray backup = readFile(backupFile);
    // readFile() gives an empty array for a missing file, so emptiness stands for "no backup".
    QCOMPARE(backup.isEmpty(), !hadBackup);

    QVERIFY(db.setGeneralSetting(QStringLiteral("changed"), QStringLiteral("1")));
    SafeFileWriter::Fault fault;
    fault.step = SafeFileWriter::Fault::Step(step);
    fault.error = EIO;
    SafeFileWriter::injectFault(fault);
    QVERIFY(!db.saveDatabase(file));
    // Both steps, BackupLink and BackupStop, have to give this same message, which names the
    // backup and not the project file.
    QVERIFY2(db.getLastError().contains(QStringLiteral("Cannot keep the previous file as %1: Input/output error")
                                            .arg(QDir::toNativeSeparators(backupFile))),
             qPrintable(db.getLastError()));
    QCOMPARE(readFile(file), saved);
    // Checked apart from the content, because a missing backup and an empty one read the same.
    QCOMPARE(QFileInfo::exists(backupFile), hadBackup);
    QCOMPARE(readFile(backupFile), backup);

    // Nothing clears the fault before this save, so the test counts on the failed save having used
    // it up.
    QVERIFY(db.saveDatabase(file));
    // The new backup is the file as it was before the failed attempt, which therefore left no
    // trace in the chain of versions.
    QCOMPARE(readFile(backupFile), saved);
    QCOMPARE(entries(mDir->path()), (QStringList{name, name + QStringLiteral(".bak")}));
    ObjectDataBase again;
    QVERIFY(again.openDataBase(file));
    QCOMPARE(again.getGeneralSetting(QStringLiteral("changed")), QStringLiteral("1"));
}

void TstProjectSave::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("text form") << "p.pxat";
    QTest::newRow("database form") << "p.pxap";
}

void TstProjectSave::fullDiskKeepsTheOldFile()
{
    QFETCH(QString, name);
    // A small file system of its own; mounting needs the superuser.
    DiskFaults::SmallDisk disk(path(QStringLiteral("small")));
    // Skips the row instead of failing it, so the tests also run for an ordinary user.
    if (!disk.mounted())
        QSKIP("A small tmpfs cannot be mounted here (needs the superuser).");
    const QString mount = disk.path();

    const QString file = disk.filePath(name);
    ObjectDataBase db;
    QVERIFY(buildFixture(db));
    QVERIFY(db.saveDatabase(file));
    // The disk is filled after this first save, which needs the room. With one save there is no
    // backup yet.
    const QByteArray saved = readFile(file);
    // What is left of the disk is taken.
    QVERIFY(disk.fill());
    // Grow the project beyond what is left.
    QList<ObjectDataBase::SubEntry> subs;
    // Twenty sub-indices go to each object, so no pair repeats: i = 0 gives 0x3000/0, i = 19 gives
    // 0x3000/19, i = 20 gives 0x3001/0 and i = 1999 gives 0x3063/19.
    for (int i = 0; i < 2000; ++i) {
        ObjectDataBase::SubEntry entry;
        entry.line = 0;
        entry.index = quint16(0x3000 + i / 20);
        entry.subIndex = quint8(i % 20);
        entry.data.name = QStringLiteral("grown %1").arg(i);
        subs.append(entry);
    }
    QVERIFY(db.addSubIndices(subs));
    QVERIFY(!db.saveDatabase(file));
    QVERIFY2(db.getLastError().contains(QStringLiteral("No space left on device")), qPrintable(db.getLastError()));
    QCOMPARE(readFile(file), saved);
    // Comes before the listing, which has to show the project file alone: no filler, no temporary
    // file and no backup.
    QVERIFY(disk.release());
    QCOMPARE(entries(mount), QStringList{name});
    ObjectDataBase again;
    QVERIFY(again.openDataBase(file));
}

void TstProjectSave::symbolicLinkIsWrittenThrough_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("text form") << "p.pxat";
    QTest::newRow("database form") << "p.pxap";
}

void TstProjectSave::symbolicLinkIsWrittenThrough()
{
    QFETCH(QString, name);
    QVERIFY(QDir().mkpath(path(QStringLiteral("real"))));
    const QString target = path(QStringLiteral("real/") + name);
    const QString link = path(name);
    ObjectDataBase db;
    QVERIFY(buildFixture(db));
    QVERIFY(db.saveDatabase(target));
    // The link holds a relative target, which the system resolves from the folder of the link and
    // not from the working directory.
    QVERIFY(QFile::link(QStringLiteral("real/") + name, link));

    ObjectDataBase project;
    QVERIFY(project.openDataBase(link));
    QVERIFY(project.setGeneralSetting(QStringLiteral("through"), QStringLiteral("the link")));
    QVERIFY2(project.saveDatabase(link), qPrintable(project.getLastError()));
    // A save that renamed its new file onto the given path would put a plain file in place of the
    // link and leave the target old.
    QVERIFY(QFileInfo(link).isSymLink());
    ObjectDataBase again;
    // Opened by its real path, to show that the change arrived in the target.
    QVERIFY(again.openDataBase(target));
    QCOMPARE(again.getGeneralSetting(QStringLiteral("through")), QStringLiteral("the link"));
    QVERIFY(!again.mFileHashMismatch);
}

void TstProjectSave::readOnlyFileIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("text form") << "p.pxat";
    QTest::newRow("database form") << "p.pxap";
}

void TstProjectSave::readOnlyFileIsRefused()
{
    QFETCH(QString, name);
    const QString file = path(name);
    ObjectDataBase db;
    QVERIFY(buildFixture(db));
    QVERIFY(db.saveDatabase(file));
    const QByteArray saved = readFile(file);
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    // Read back instead of reusing the flags set above, because QFile also reports the rights of
    // the current user, for instance ReadUser.
    const QFile::Permissions mode = QFile::permissions(file);

    ObjectDataBase project;
    QVERIFY(project.openDataBase(file));
    QVERIFY(project.setGeneralSetting(QStringLiteral("changed"), QStringLiteral("1")));
    // The refusal cannot rest on the system alone. Replacing a file by a rename needs rights on
    // the folder and not on the file, and the superuser may write whatever the mode says.
    QVERIFY(!project.saveDatabase(file));
    QVERIFY2(project.getLastError().contains(QStringLiteral("read-only")), qPrintable(project.getLastError()));
    QCOMPARE(readFile(file), saved);
    QCOMPARE(QFile::permissions(file), mode);
    // The refusal has to come before the step that keeps the previous file.
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".bak")));
}

void TstProjectSave::leftoversOfKilledSavesAreRemoved()
{
    const QString file = path(QStringLiteral("p.pxat"));
    ObjectDataBase db;
    QVERIFY(buildFixture(db));
    QVERIFY(db.saveDatabase(file));

    // A killed save leaves its temporary file with a free lock; a save in
    // progress holds the lock; a file of another name is not ours.
    const QString killed = path(QStringLiteral(".p.pxat.ozl-save-abcd1234"));
    const QString running = path(QStringLiteral(".p.pxat.ozl-save-efgh5678"));
    const QString foreign = path(QStringLiteral(".p.pxat.ozl-save-mine"));
    // The temporary file of a backup carries ".bak" before the marker, so it needs a match of its
    // own.
    const QString killedBackup = path(QStringLiteral(".p.pxat.bak.ozl-save-ijkl9012"));
    // A folder whose name fits the pattern has to stay, as just files are cleared.
    const QString folder = path(QStringLiteral(".p.pxat.ozl-save-mnop3456"));
    QVERIFY(writeFile(killedBackup, "half"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(writeFile(killed, "half"));
    QVERIFY(writeFile(running, "half"));
    QVERIFY(writeFile(foreign, "mine"));
    const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    // A flock() lock belongs to the open file description, so it also stands against another
    // open() within this same process. LOCK_NB makes the test fail instead of hang if the lock is
    // taken.
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

    ObjectDataBase again;
    QVERIFY(again.openDataBase(file));
    // Opening the project already clears the leftovers, without waiting for a save.
    QVERIFY(!QFileInfo::exists(killed));
    QVERIFY(!QFileInfo::exists(killedBackup));
    QVERIFY(QFileInfo::exists(running));
    QVERIFY(QFileInfo::exists(foreign));
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(QDir().rmdir(folder));
    ::close(held);
    // The lock is gone with the close() above, so this save takes the once running file for a
    // leftover too. The file ending in "mine" stays.
    QVERIFY(again.saveDatabase(file));
    QCOMPARE(entries(mDir->path()), (QStringList{QStringLiteral(".p.pxat.ozl-save-mine"), QStringLiteral("p.pxat"),
                                                 QStringLiteral("p.pxat.bak")}));
}

QTEST_GUILESS_MAIN(TstProjectSave)
#include "tst_projectsave.moc"
