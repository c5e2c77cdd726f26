// Opening a project file the way both programs do: every project the
// repository holds in each of its forms, the refusals with their reasons,
// the corrections, the notices of version 3.x projects and their copy, and
// a file changed outside the tool.

#include "exampleprojects.h"
#include "objectdatabase.h"
#include "projectopener.h"
#include "testpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Changes a saved project file the way another SQLite tool would.
bool foreignChange(const QString& path, const QString& statement)
{
    // Declared outside the inner block because the result is needed after the connection object
    // has gone.
    bool ok = false;
    {
        // The connection has its own name, so the default connection and those of the tool are not
        // replaced. The block destroys the QSqlDatabase object before removeDatabase() runs; Qt
        // warns about a connection still in use if a copy of it is alive at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(path);
        ok = db.open() && QSqlQuery(db).exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    return ok;
}

// A saved project with `settings` (GeneralSettings items and values).
bool saveProject(const QString& path, const QList<QPair<QString, QString>>& settings = {})
{
    ObjectDataBase db;
    if (!db.createNewDataBase() || !db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2")))
        return false;
    for (const auto& setting : settings)
        db.setGeneralSetting(setting.first, setting.second);
    return db.saveDatabase(path);
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // Opening for writing truncates a file that exists. Empty content counts as success, since
    // zero bytes written equals a size of zero; the refusal tests rely on this for their empty
    // files. The destructor closes the file on return.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TstProjectOpener : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void opensEveryProject_data();
    void opensEveryProject();
    void refusals_data();
    void refusals();
    void anyNameOpensOtherNames();
    void correctionsRun();
    void version3Projects_data();
    void version3Projects();
    void failedCopyIsNamed();
    void modifiedOutside_data();
    void modifiedOutside();

private:
    // Shared by the tests that need no folder of their own, and removed with the test object. File
    // names must not clash: "missing.pxap", for one, must not be created by another test.
    QTemporaryDir mDir;
};

void TstProjectOpener::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
}

// Qt Test calls this before each test function and each data row. It restores the application name
// that opensEveryProject() changes, so the order of the tests does not matter.
void TstProjectOpener::init()
{
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
}

void TstProjectOpener::opensEveryProject_data()
{
    ExampleProjects::addRows();
}

// Each project of the repository opens in each form, by a relative path too.
void TstProjectOpener::opensEveryProject()
{
    QFETCH(QString, source);
    QFETCH(QString, suffix);
    QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
    // completeBaseName() drops just the last suffix, so "a.b.pxap" written as pxat becomes
    // "a.b.pxat".
    const QString target = mDir.filePath(QFileInfo(source).completeBaseName() + QLatin1Char('.') + suffix);
    QVERIFY(ExampleProjects::write(source, target, suffix));
    ObjectDataBase reference;
    // The source opened directly is the yardstick: nodes and line types read through the opener
    // must match it in whichever form the project was written.
    QVERIFY(reference.openDataBase(source, true));

    const QString previous = QDir::currentPath();
    // With the test folder as current directory the bare file name is a valid relative path. The
    // old directory is restored before the first check, because a failing QVERIFY returns at once
    // and would leave later tests in the wrong directory.
    QDir::setCurrent(mDir.path());
    ObjectDataBase db;
    const ProjectOpener::Result result = ProjectOpener::open(&db, QFileInfo(target).fileName(), {});
    QDir::setCurrent(previous);
    QVERIFY2(result.opened(), qPrintable(result.reason));
    // The caller gets an absolute path although a relative one was passed in, so the result stays
    // usable after the current directory has changed.
    QCOMPARE(result.path, QFileInfo(target).absoluteFilePath());
    QVERIFY(result.replaced);
    QVERIFY(!result.modifiedOutside);
    QCOMPARE(db.getNodes(), reference.getNodes());
    for (const quint8 line : db.getNodes())
        QCOMPARE(db.getLineType(line), reference.getLineType(line));
}

// A null content means that no file is written, while an empty but non-null one creates a file of
// zero bytes. That is how "missing" and "empty" lead to different reasons.
void TstProjectOpener::refusals_data()
{
    QTest::addColumn<QString>("name");      // in the test folder; "<folder>" the folder itself
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.pxap" << QByteArray() << "The file does not exist.";
    QTest::newRow("folder") << "<folder>" << QByteArray() << "It is not a file.";
    QTest::newRow("empty") << "empty.pxap" << QByteArray("") << "The file is empty.";
    QTest::newRow("empty text") << "empty.pxat" << QByteArray("") << "The file is empty.";
    // The content begins like the header of an SQLite file but is no database, so neither the name
    // nor the first bytes give it away.
    QTest::newRow("damaged") << "damaged.pxap" << QByteArray("SQLite format 3 but not really")
                             << "It is not a project of this tool, or it is damaged.";
    QTest::newRow("other name") << "project.txt" << QByteArray("x")
                                << "It is no project file: project files end in .pxap, .pxat or .db.";
}

void TstProjectOpener::refusals()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    // The test folder's path is known at run time only, so the data row carries a placeholder for
    // it.
    const QString path = name == QLatin1String("<folder>") ? mDir.path() : mDir.filePath(name);
    if (!content.isNull())
        QVERIFY(writeFile(path, content));
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // A marker in the project that is already open. It must still be readable after a refusal that
    // reports the database as not replaced.
    QVERIFY(db.setGeneralSetting(QStringLiteral("kept"), QStringLiteral("1")));
    const ProjectOpener::Result result = ProjectOpener::open(&db, path, {});
    QCOMPARE(result.outcome, ProjectOpener::Outcome::Failed);
    QCOMPARE(result.reason, reason);
    // A refusal before the open keeps the project the database held.
    if (!result.replaced)
        QCOMPARE(db.getGeneralSetting(QStringLiteral("kept")), QStringLiteral("1"));
}

// The console program opens a project of any name as an SQLite project.
void TstProjectOpener::anyNameOpensOtherNames()
{
    const QString path = mDir.filePath(QStringLiteral("project.sqlite"));
    QVERIFY(saveProject(path));
    ObjectDataBase db;
    // The same file is tried first without and then with anyName, so the name is proven to be the
    // sole reason for the refusal.
    QCOMPARE(ProjectOpener::open(&db, path, {}).outcome, ProjectOpener::Outcome::Failed);
    ProjectOpener::Options options;
    options.anyName = true;
    const ProjectOpener::Result result = ProjectOpener::open(&db, path, options);
    QVERIFY2(result.opened(), qPrintable(result.reason));
    QCOMPARE(db.getLineType(0), LineType::J1939);
}

// The corrections of an older project run on every open.
void TstProjectOpener::correctionsRun()
{
    const QString path = mDir.filePath(QStringLiteral("old.pxap"));
    // The file is saved with "5", and reading "6" from the opened database shows that the
    // correction ran as part of the open.
    QVERIFY(saveProject(path, {{QStringLiteral("udsserver_version"), QStringLiteral("5")}}));
    ObjectDataBase db;
    QVERIFY(ProjectOpener::open(&db, path, {}).opened());
    QCOMPARE(db.getGeneralSetting(QStringLiteral("udsserver_version")), QStringLiteral("6"));
}

// Notices and copy are independent of each other. 3.8.1 gets the copy even with notices switched
// off, 3.9.0 gets a copy but no notice, and 4.0.0 gets neither.
void TstProjectOpener::version3Projects_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("notices");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("copied");
    const QString memcpy = QStringLiteral("This project has been created by an older version. Please add the file "
                                          "co_memcpy.c and co_mapping.c to your project or makefile.");
    QTest::newRow("3.8.1") << "3.8.1" << true << QStringList{memcpy} << true;
    QTest::newRow("3.8.1 without notices") << "3.8.1" << false << QStringList() << true;
    QTest::newRow("3.9.0") << "3.9.0" << true << QStringList() << true;
    QTest::newRow("4.0.0") << "4.0.0" << true << QStringList() << false;
}

// A project of version 3.x: the notices the window shows, and a copy of
// the file as it was, made once.
void TstProjectOpener::version3Projects()
{
    QFETCH(QString, saved);
    QFETCH(bool, notices);
    QFETCH(QStringList, expected);
    QFETCH(bool, copied);
    // A folder for each row is needed because the rows use the same file name. A copy left by an
    // earlier row would be kept, and backupWritten would then be false.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v3.pxap"));
    QVERIFY(saveProject(path));
    // The version is changed behind the tool's back, so the file also counts as modified outside.
    // No acceptModifiedOutside is set in the options, hence the open proceeds without a question.
    QVERIFY(foreignChange(path, QStringLiteral("update MiscSettings set value='%1' where item='SaveToolVersion'").arg(saved)));

    ProjectOpener::Options options;
    options.notices = notices;
    options.backupV3 = true;
    ObjectDataBase db;
    ProjectOpener::Result result = ProjectOpener::open(&db, path, options);
    QVERIFY2(result.opened(), qPrintable(result.reason));
    QCOMPARE(result.notices, expected);
    // The previous version is recorded just when a notice was due: "3.8.1" in the first row, and
    // an empty string in the other three.
    QCOMPARE(db.getMiscSetting(QStringLiteral("PreviousToolVersion")), expected.isEmpty() ? QString() : saved);
    QCOMPARE(result.backupWritten, copied);
    QCOMPARE(QFileInfo::exists(path + QStringLiteral(".bak_v3")), copied);
    if (!copied)
        return;
    QCOMPARE(result.backupPath, path + QStringLiteral(".bak_v3"));
    // The check covers the beginning of the text, so the notice may go on with further sentences.
    QVERIFY(ProjectOpener::backupNotice(result).startsWith(
        QStringLiteral("The project had been created using V3.x of the tool. A copy has been saved as %1.")
            .arg(result.backupPath)));
    // Once: a copy that exists stays.
    result = ProjectOpener::open(&db, path, options);
    // An empty path is how the result says that no copy was attempted this time, and
    // backupNotice() then has nothing to tell.
    QVERIFY(result.backupPath.isEmpty());
    QVERIFY(ProjectOpener::backupNotice(result).isEmpty());
}

// A copy that cannot be written is named, not reported as saved.
void TstProjectOpener::failedCopyIsNamed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v3.pxap"));
    QVERIFY(saveProject(path));
    QVERIFY(foreignChange(path, QStringLiteral("update MiscSettings set value='3.9.0' where item='SaveToolVersion'")));
    // The copy's name leads into a folder that does not exist.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("missing/copy")), path + QStringLiteral(".bak_v3")));

    ProjectOpener::Options options;
    options.backupV3 = true;
    ObjectDataBase db;
    const ProjectOpener::Result result = ProjectOpener::open(&db, path, options);
    // A failed copy does not stop the open. The project is usable, and the failure shows up in
    // backupWritten and in the wording of the notice.
    QVERIFY2(result.opened(), qPrintable(result.reason));
    QVERIFY(!result.backupWritten);
    QVERIFY2(ProjectOpener::backupNotice(result).startsWith(
                 QStringLiteral("The project had been created using V3.x of the tool. A copy could not be saved as "
                                "%1.")
                     .arg(path + QStringLiteral(".bak_v3"))),
             qPrintable(ProjectOpener::backupNotice(result)));
}

void TstProjectOpener::modifiedOutside_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("opened anyway") << true;
    QTest::newRow("declined") << false;
}

// A file changed outside the tool: the caller is asked; declining ends the
// open before the corrections and the copy.
void TstProjectOpener::modifiedOutside()
{
    QFETCH(bool, accept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("changed.pxap"));
    // The old "5" and the version 3.9.0 give both later steps something to do, so a correction or
    // a copy made after declining would leave a trace.
    QVERIFY(saveProject(path, {{QStringLiteral("udsserver_version"), QStringLiteral("5")}}));
    QVERIFY(foreignChange(path, QStringLiteral("update MiscSettings set value='3.9.0' where item='SaveToolVersion'")));

    int asked = 0;
    ProjectOpener::Options options;
    options.backupV3 = true;
    // The counter is captured by reference to prove that the question is put exactly once. It has
    // to outlive the call to open(), which runs the function.
    options.acceptModifiedOutside = [&asked, accept] {
        ++asked;
        return accept;
    };
    ObjectDataBase db;
    const ProjectOpener::Result result = ProjectOpener::open(&db, path, options);
    QCOMPARE(asked, 1);
    QVERIFY(result.modifiedOutside);
    QCOMPARE(result.outcome, accept ? ProjectOpener::Outcome::Opened : ProjectOpener::Outcome::Declined);
    // After declining, the database already holds the file's project, with "5" still uncorrected.
    // A caller must therefore not expect its earlier project to be there when the outcome is
    // Declined.
    QCOMPARE(db.getGeneralSetting(QStringLiteral("udsserver_version")), accept ? QStringLiteral("6") : QStringLiteral("5"));
    QCOMPARE(QFileInfo::exists(path + QStringLiteral(".bak_v3")), accept);

    // Without the question the open goes on.
    ObjectDataBase other;
    QVERIFY(ProjectOpener::open(&other, path, {}).opened());
}

QTEST_GUILESS_MAIN(TstProjectOpener)
#include "tst_projectopener.moc"
