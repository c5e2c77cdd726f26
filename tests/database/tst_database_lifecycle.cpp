// Create, open, save and destroy of a project database; schema, file hash
// and the Strings table.

#include "diskfaults.h"
#include "objectdatabase.h"
#include "workingfiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// Reads or changes a saved project file the way another SQLite tool would.
class ForeignTool
{
public:
    // The counter gives connections such as foreign_1 and foreign_2. QSqlDatabase keeps
    // connections in a registry by name, and adding a name that is in use replaces the older
    // connection, so two tools alive at once need different names.
    explicit ForeignTool(const QString& path)
        : mName(QStringLiteral("foreign_%1").arg(++sCounter))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), mName);
        db.setDatabaseName(path);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
    }
    // The end of a tool's scope releases the file. Tests put the tool in a block of its own where
    // the file is saved, opened or compared afterwards.
    ~ForeignTool()
    {
        // The handle used for closing is a temporary that is gone at the end of this statement. Qt
        // wants no QSqlDatabase copy or query left on a connection when removeDatabase runs, which
        // is also why the class stores the name and not the handle.
        QSqlDatabase::database(mName).close();
        QSqlDatabase::removeDatabase(mName);
    }
    // The handle shares this tool's connection, so a caller must let go of it before the tool is
    // destroyed. The callers here pass it straight to hashOfRows as a temporary.
    QSqlDatabase database() const { return QSqlDatabase::database(mName); }
    // Takes a single statement, as the SQLite driver refuses several in one exec. The result is
    // false when SQLite reports an error; an update that matches no row still gives true.
    bool exec(const QString& statement)
    {
        QSqlQuery query(QSqlDatabase::database(mName));
        return query.exec(statement);
    }
    // Collects the first column of the result as text and ignores further columns. A statement
    // that fails gives an empty list, the same as one without rows.
    QStringList column(const QString& statement)
    {
        QStringList values;
        QSqlQuery query(QSqlDatabase::database(mName));
        if (query.exec(statement)) {
            while (query.next())
                values << query.value(0).toString();
        }
        return values;
    }
    // Gives the first row's first column. No row gives a null QString, which compares equal to an
    // empty text, so a missing item and an item with an empty value look alike to the caller.
    QString value(const QString& statement)
    {
        const QStringList values = column(statement);
        return values.isEmpty() ? QString() : values.first();
    }

private:
    // Shared by all tools of the process and not reset between tests, so a name does not come back
    // during a run.
    static inline int sCounter = 0;
    QString mName;
};

QStringList expectedTables(const QList<int>& lines)
{
    QStringList tables = ObjectDataBase::globalTableNames();
    for (int line : lines) {
        for (const QString& base : ObjectDataBase::lineTableBaseNames())
            tables << base + QString::number(line);
    }
    // QString sorts by code unit, which for plain ASCII names is the order of SQLite's ORDER BY
    // name. The result can therefore be compared with a sorted query as it is.
    tables.sort();
    return tables;
}

// The file hash computed apart from the database's own code: every table in
// name order, each row's values as QSqlQuery gives them in text.
QString hashOfRows(const QSqlDatabase& db)
{
    // The digest runs over one stream: the table name and a line feed, then per row the values,
    // each followed by a bar, and a line feed. A table Small with the rows 'one', 2 and 3.5 adds
    // "Small\none|\n2|\n3.5|\n". An SQL error gives a null string instead of a digest.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")))
        return QString();
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        hash.addData(table.toUtf8());
        hash.addData("\n");
        QSqlQuery content(db);
        // The stored hash lies in MiscSettings, inside the content it covers. Counting FileHash
        // would make the digest depend on itself, and counting TamperLog would make the record of
        // a change look like another change. Rows come in rowid order, as their order is part of
        // the digest.
        if (!content.exec(table == QLatin1String("MiscSettings")
                              ? QStringLiteral("SELECT * FROM \"MiscSettings\" WHERE item NOT IN ('FileHash','TamperLog') ORDER BY rowid")
                              : QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table)))
            return QString();
        const int columns = content.record().count();
        while (content.next()) {
            for (int c = 0; c < columns; ++c) {
                const QVariant value = content.value(c);
                // A null adds nothing but the bar below, so null and empty text give the same
                // digest. Blobs go through a QString and back, which turns bytes that are not
                // valid UTF-8 into replacement characters; the expected digest has this conversion
                // in it.
                if (!value.isNull())
                    hash.addData(value.metaType().id() == QMetaType::QByteArray
                                     ? QString::fromUtf8(value.toByteArray()).toUtf8()
                                     : value.toString().toUtf8());
                hash.addData("|");
            }
            hash.addData("\n");
        }
    }
    return QString::fromLatin1(hash.result().toHex());
}

// The file of the database's working copy.
QString workingFile(ObjectDataBase& db)
{
    // Asks the connection itself for its file, so the path is that of the working copy in use and
    // not that of the saved project. Tests hand it to a ForeignTool to change the working copy
    // from a second connection.
    QSqlQuery query = db.newQuery();
    return query.exec(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'")) && query.next()
        ? query.value(0).toString()
        : QString();
}

// A file that cannot be opened gives an empty array, just as an empty file does. A comparison of
// two results says something only if one of them is known to have content.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot with the suffix _data
// fills the rows for the slot of the same name, which then runs once per row. Tests share the
// folder mDir and use file names of their own in it, or make a temporary folder per run where the
// content of the folder is checked.
class TestDatabaseLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void newProjectHasSchemaAndCreationItems();
    void createNotifiesInOrder();
    void connectionNamesCount();
    void saveWritesFileHashAndBackup();
    void saveDropsWorkingLines();
    void saveEmptyPathUsesCurrentPath();
    void saveFailureKeepsPreviousFile_data();
    void saveFailureKeepsPreviousFile();
    void templateSuffixResetsUserFlags();
    void openFailures_data();
    void openFailures();
    void openCompletesMissingTables();
    void openCopiesReadOnlyProject();
    void tamperDetection_data();
    void tamperDetection();
    void repeatedTamperAppendsStamps();
    void largeProjectTamperDetection_data();
    void largeProjectTamperDetection();
    void wrongTool_data();
    void wrongTool();
    void textProjectThatCannotBeReadLeavesEmptyProject();
    void unwritableWorkingFolderFailsTheOpen_data();
    void unwritableWorkingFolderFailsTheOpen();
    void destroyRemovesWorkingFiles();
    void staleWorkingFilesAreRemoved();
    void hashDependsOnRowOrder();
    void hashTakesEveryValueAsText();
    void largeProjectHashedInParts();
    void longRowsHashedWhole_data();
    void longRowsHashedWhole();
    void hashFollowsEveryChange_data();
    void hashFollowsEveryChange();
    void savesKeepHashAndTextsCurrent();
    void saveCompactsOnlyWhenItPays_data();
    void saveCompactsOnlyWhenItPays();
    void stringIds_data();
    void stringIds();
    void addStringsGivesTheIdsOfSingleWrites_data();
    void addStringsGivesTheIdsOfSingleWrites();
    void cleanupStringsKeepsReferencedTexts();
    void duplicateStringMapsToLastRow();
    void ensurePGNColumns_data();
    void ensurePGNColumns();

private:
    // Only builds the path; the file need not exist.
    QString path(const QString& name) const { return mDir.filePath(name); }
    // Lives as long as the test object and removes the folder with the saved projects when it is
    // destroyed.
    QTemporaryDir mDir;
};

void TestDatabaseLifecycle::initTestCase()
{
    // Test mode moves the writable standard locations to separate test folders. It has to be on
    // before the first database is created, or the working copies would land in the user's real
    // application data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
}

// Runs before each test function and before each data row. wrongTool changes the application name,
// and both name and version are stored in projects, so they are set back here instead of at the
// end of a test that may return early.
void TestDatabaseLifecycle::init()
{
    QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
}

void TestDatabaseLifecycle::newProjectHasSchemaAndCreationItems()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());

    QSqlQuery query = db.newQuery();
    QVERIFY(query.exec(QStringLiteral("select name from sqlite_master where type='table'")));
    QStringList tables;
    while (query.next())
        tables << query.value(0).toString();
    // Without an ORDER BY the rows of sqlite_master come in no promised order, so they are sorted
    // the way expectedTables sorts.
    tables.sort();
    QCOMPARE(tables, expectedTables({0}));

    QCOMPARE(db.getMiscSetting(QStringLiteral("CreateToolVersion")), QStringLiteral("4.3.2"));
    QCOMPARE(db.getMiscSetting(QStringLiteral("CreateToolName")), QStringLiteral("CAN Varnafold"));
    QCOMPARE(db.getMiscSetting(QStringLiteral("DatabaseVersion")), QStringLiteral("107"));
    QCOMPARE(db.getNodes(), QList<quint8>{0});

    // A new project has the two-column Groups table.
    QVERIFY(query.exec(QStringLiteral("select * from Groups")));
    QCOMPARE(query.record().count(), 2);
}

// Records the kinds of change that creating a project reports. The connection is direct, as sender
// and receiver live in one thread, so the list is complete when createNewDataBase returns.
void TestDatabaseLifecycle::createNotifiesInOrder()
{
    ObjectDataBase db;
    QList<ObjectDataBase::ChangeType> kinds;
    connect(&db, &ObjectDataBase::updateNotify, this,
            [&kinds](ObjectDataBase::ChangeSet change) { kinds << change.type; });
    QVERIFY(db.createNewDataBase());

    // indexOf gives -1 if the signal did not come. Requiring more than 0 covers that case and also
    // makes sure that there is an entry at reload - 1 to look at.
    const int reload = kinds.indexOf(ObjectDataBase::DatabaseReloaded);
    QVERIFY(reload > 0);
    QCOMPARE(kinds.at(reload - 1), ObjectDataBase::NodeChanged);
    // Compares the whole rest of the list, so a further notification after the reload, or one
    // fewer, fails the test as well.
    QCOMPARE(kinds.mid(reload + 1),
             (QList<ObjectDataBase::ChangeType>{ObjectDataBase::MiscSettingsChanged, ObjectDataBase::MiscSettingsChanged,
                                                ObjectDataBase::MiscSettingsChanged}));
    QCOMPARE(kinds.count(ObjectDataBase::DatabaseReloaded), 1);
}

// The number depends on how many databases earlier tests made, so just the step between two
// neighbours is checked: if the first is db7, the second must be db8.
void TestDatabaseLifecycle::connectionNamesCount()
{
    ObjectDataBase first;
    ObjectDataBase second;
    QVERIFY(first.connectionName().startsWith(QLatin1String("db")));
    // Skips the two letters "db". toInt gives 0 for a rest that is not a number, which the next
    // check refuses too.
    const int n = first.connectionName().mid(2).toInt();
    QVERIFY(n >= 1);
    QCOMPARE(second.connectionName(), QStringLiteral("db%1").arg(n + 1));
}

void TestDatabaseLifecycle::saveWritesFileHashAndBackup()
{
    const QString file = path(QStringLiteral("hash.pxap"));
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // A typed line: the open has nothing to repair.
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
    QVERIFY(db.setGeneralSetting(QStringLiteral("first"), QStringLiteral("1")));
    QVERIFY(db.saveDatabase(file));
    // The first save finds no earlier file at the target, so there is nothing to back up.
    QVERIFY(!QFile::exists(file + QStringLiteral(".bak")));
    // The bytes of the first save are kept to compare with the backup later. They must not be
    // empty, since fileBytes also gives an empty array for a missing file.
    const QByteArray firstBytes = fileBytes(file);
    QVERIFY(!firstBytes.isEmpty());

    {
        ForeignTool tool(file);
        const QStringList tables = tool.column(QStringLiteral("select name from sqlite_master where type='table' order by name"));
        QCOMPARE(tables, expectedTables({0}));
        QCOMPARE(tool.value(QStringLiteral("select value from MiscSettings where item='DatabaseVersion'")),
                 QStringLiteral("107"));
        QCOMPARE(tool.value(QStringLiteral("select value from MiscSettings where item='SaveToolType'")),
                 QStringLiteral("CAN Varnafold"));
        const QString stored = tool.value(QStringLiteral("select value from MiscSettings where item='FileHash'"));
        // SHA-256 has 32 bytes, written as two hex digits each: 64 characters.
        QCOMPARE(stored.size(), 64);
        // The open database gives the hash it has stored in the file. This works although the save
        // writes FileHash, because that item does not count in the hash.
        QCOMPARE(stored, db.computeFileHash());
    }

    QVERIFY(db.setGeneralSetting(QStringLiteral("second"), QStringLiteral("2")));
    QVERIFY(db.saveDatabase(file));
    // The backup is the replaced file byte for byte, not a fresh export of the earlier state.
    QCOMPARE(fileBytes(file + QStringLiteral(".bak")), firstBytes);
    const QByteArray secondBytes = fileBytes(file);
    // The two states must differ, or the next check could not tell whether the third save had
    // renewed the backup.
    QVERIFY(secondBytes != firstBytes);

    // A third save replaces the backup with the second state.
    QVERIFY(db.saveDatabase(file));
    QCOMPARE(fileBytes(file + QStringLiteral(".bak")), secondBytes);

    ObjectDataBase reopened;
    QVERIFY(reopened.openDataBase(file, true));
    QVERIFY(!reopened.mFileHashMismatch);
    QCOMPARE(reopened.getGeneralSetting(QStringLiteral("second")), QStringLiteral("2"));
    QVERIFY(!reopened.existsMiscSetting(QStringLiteral("TamperLog")));
}

void TestDatabaseLifecycle::saveDropsWorkingLines()
{
    const QString file = path(QStringLiteral("lines.pxap"));
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.addNode(254, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.addNode(255, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.saveDatabase(file));
    // The save removes the two lines from the open database as well, not just from the file it
    // writes.
    QCOMPARE(db.getNodes(), (QList<quint8>{0, 1}));

    ForeignTool tool(file);
    QCOMPARE(tool.column(QStringLiteral("select name from sqlite_master where type='table' order by name")),
             expectedTables({0, 1}));
}

void TestDatabaseLifecycle::saveEmptyPathUsesCurrentPath()
{
    const QString file = path(QStringLiteral("current.pxap"));
    {
        // The first database is gone at the end of this block. The path used by the later save
        // without a path can then come from nowhere but openDataBase.
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.saveDatabase(file));
    }
    ObjectDataBase db;
    QVERIFY(db.openDataBase(file, true));
    QCOMPARE(db.currentPath(), file);
    QVERIFY(db.setGeneralSetting(QStringLiteral("later"), QStringLiteral("x")));
    QVERIFY(db.saveDatabase(QString()));
    ForeignTool tool(file);
    QCOMPARE(tool.value(QStringLiteral("select value from GeneralSettings where item='later'")), QStringLiteral("x"));
}

// Each row puts a folder in the way of one step of the save. The text selects the branch in the
// test.
void TestDatabaseLifecycle::saveFailureKeepsPreviousFile_data()
{
    QTest::addColumn<QString>("obstacle");
    // The target itself is a folder; the backup cannot be written.
    QTest::newRow("target is a folder") << QStringLiteral("target");
    QTest::newRow("backup blocked") << QStringLiteral("backup");
}

void TestDatabaseLifecycle::saveFailureKeepsPreviousFile()
{
    QFETCH(QString, obstacle);
    // A folder per row, so that the list of files at the end holds nothing from other tests or
    // from the other row.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.pxap"));

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QByteArray before;
    if (obstacle == QLatin1String("target")) {
        // A folder with another folder inside takes the place of the target. Since it is not
        // empty, it cannot be removed or replaced like a file or an empty folder.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("p.pxap/inner")));
    } else {
        // This obstacle needs a good file first: the save succeeds, its bytes are kept, and then
        // the name of the backup is taken by a folder. The save below differs in content, so an
        // overwritten target would show in the bytes.
        QVERIFY(db.saveDatabase(file));
        before = fileBytes(file);
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("p.pxap.bak/inner")));
    }

    QVERIFY(db.setGeneralSetting(QStringLiteral("changed"), QStringLiteral("1")));
    QVERIFY(!db.saveDatabase(file));
    if (obstacle == QLatin1String("backup"))
        QCOMPARE(fileBytes(file), before);
    // No temporary file is left beside the target.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // The filter leaves folders out, so the obstacles do not appear, and it includes hidden files,
    // so a temporary file with a leading dot would. With a blocked backup the project alone
    // remains; with a folder as target there is no file at all.
    QCOMPARE(left, obstacle == QLatin1String("backup") ? QStringList{QStringLiteral("p.pxap")} : QStringList());
}

// Saving under the suffix DATA changes sub-object rows on the way out. The three rows carry the
// flags 0, 1 and 2, so each value of changedbyuser has one row to show what becomes of it.
void TestDatabaseLifecycle::templateSuffixResetsUserFlags()
{
    const QString file = path(QStringLiteral("template.DATA"));
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QSqlQuery query = db.newQuery();
    for (int sub = 0; sub < 3; ++sub) {
        QVERIFY2(query.exec(QStringLiteral("insert into SubObjects0 (objectindex, subindex, datatype, accesstype, "
                                           "implementation, changedbyuser, wizardsource) values (4096, %1, 7, 'rw', 0, %2, 3)")
                                .arg(sub)
                                .arg(sub == 2 ? 2 : sub)),
                 qPrintable(query.lastError().text()));
    }
    QVERIFY(db.saveDatabase(file));

    ForeignTool tool(file);
    // The flag 1 becomes 0, while 0 and 2 stay.
    QCOMPARE(tool.column(QStringLiteral("select changedbyuser from SubObjects0 order by subindex")),
             (QStringList{"0", "0", "2"}));
    // All rows went in with the wizard source 3. Those whose flag is now 0 get 454, and the row
    // with the flag 2 keeps its 3.
    QCOMPARE(tool.column(QStringLiteral("select wizardsource from SubObjects0 order by subindex")),
             (QStringList{"454", "454", "3"}));
}

void TestDatabaseLifecycle::openFailures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    // A null QByteArray means that no file is written. This differs from QByteArray("") in the
    // last row, which is empty but not null and makes a file of 0 bytes.
    QTest::newRow("empty path") << QString() << QByteArray();
    QTest::newRow("missing file") << QStringLiteral("missing.pxap") << QByteArray();
    QTest::newRow("not a project") << QStringLiteral("text.pxap") << QByteArray("just some text\n");
    // SQLite takes a file of 0 bytes for a valid empty database, so opening it as such raises no
    // error. The open has to fail because the content of a project is not there.
    QTest::newRow("empty sqlite file") << QStringLiteral("empty.pxap") << QByteArray("");
}

void TestDatabaseLifecycle::openFailures()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QString full;
    if (!file.isEmpty()) {
        full = path(file);
        // Tests for null and not for empty, or the row with the empty file would run without a
        // file and repeat the row with the missing one.
        if (!content.isNull()) {
            QFile out(full);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
    }
    ObjectDataBase db;
    QVERIFY(!db.openDataBase(full, true));
    // An empty path fails without an error text. The other failures still make the given path the
    // current one, although nothing was loaded from it.
    if (full.isEmpty())
        QVERIFY(db.getLastError().isEmpty());
    else
        QCOMPARE(db.currentPath(), full);
}

// Saves a complete project, takes tables and an item out of the file and expects the open to put
// them back.
void TestDatabaseLifecycle::openCompletesMissingTables()
{
    const QString file = path(QStringLiteral("old.pxap"));
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.saveDatabase(file));
    }
    {
        ForeignTool tool(file);
        QVERIFY(tool.exec(QStringLiteral("drop table Groups")));
        QVERIFY(tool.exec(QStringLiteral("drop table SPNs0")));
        QVERIFY(tool.exec(QStringLiteral("drop table UDSSettings0")));
        QVERIFY(tool.exec(QStringLiteral("delete from DescriptionSettings where item = 'OrderCode'")));
    }
    ObjectDataBase db;
    QVERIFY(db.openDataBase(file, true));
    QSqlQuery query = db.newQuery();
    QVERIFY(query.exec(QStringLiteral("select * from Groups")));
    // The completed Groups table has three columns, one more than the table createNewDataBase
    // makes. The same table thus has two valid shapes, and code that reads it must cope with both.
    QCOMPARE(query.record().count(), 3);
    QVERIFY(query.exec(QStringLiteral("select * from SPNs0")));
    // Looks at the last column, so a table created again in a shorter form would fail here.
    QCOMPARE(query.record().fieldName(query.record().count() - 1), QStringLiteral("bitposition"));
    QVERIFY(query.exec(QStringLiteral("select * from UDSSettings0")));
    // A missing item gets its default value again, even though its table was there.
    QCOMPARE(db.getDescriptionSetting(QStringLiteral("OrderCode")), QStringLiteral("0815-BUY-ME"));
}

void TestDatabaseLifecycle::openCopiesReadOnlyProject()
{
    const QString file = path(QStringLiteral("readonly.pxap"));
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.saveDatabase(file));
    }
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    // The bytes are taken after the change of permissions and compared after the database is
    // destroyed, so a write during the open, the edit or the cleanup would be seen.
    const QByteArray before = fileBytes(file);
    {
        ObjectDataBase db;
        QVERIFY(db.openDataBase(file, true));
        // The edit succeeds on a read-only project because it goes to the working copy, which must
        // not take over the missing write permission.
        QVERIFY(db.setGeneralSetting(QStringLiteral("edited"), QStringLiteral("yes")));
        QCOMPARE(db.getGeneralSetting(QStringLiteral("edited")), QStringLiteral("yes"));
    }
    QCOMPARE(fileBytes(file), before);
    // Gives the write permission back so that the temporary folder can be removed; Windows does
    // not delete read-only files.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The rows with a mismatch change content that the hash covers. The others leave the verdict
// alone: TamperLog does not count in the hash, and with FileHash missing or empty there is nothing
// to compare with.
void TestDatabaseLifecycle::tamperDetection_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("mismatch");
    // The update needs an existing row, or it would change nothing and the hash would still be
    // right. The test therefore stores nmtmaster with the value 1 before the save.
    QTest::newRow("setting value") << QStringLiteral("update GeneralSettings set value='9' where item='nmtmaster'") << true;
    QTest::newRow("strings row") << QStringLiteral("insert into Strings values(NULL,'new')") << true;
    QTest::newRow("node name") << QStringLiteral("update Nodes set name='x' where nodeId=0") << true;
    QTest::newRow("uds row") << QStringLiteral("update UDSSettings0 set sessions='1,2' where sid=16") << true;
    QTest::newRow("tamper log only") << QStringLiteral("insert into MiscSettings values('TamperLog','x')") << false;
    QTest::newRow("hash removed") << QStringLiteral("delete from MiscSettings where item='FileHash'") << false;
    QTest::newRow("hash emptied")
        << QStringLiteral("update MiscSettings set value='' where item='FileHash'") << false;
}

void TestDatabaseLifecycle::tamperDetection()
{
    QFETCH(QString, statement);
    QFETCH(bool, mismatch);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.pxap"));
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSetting(QStringLiteral("nmtmaster"), QStringLiteral("1")));
        QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
        QVERIFY(db.saveDatabase(file));
    }
    // Read after the foreign change and before the open. It is 'x' for the row that writes a log
    // itself and empty for the others, so an open without a mismatch must leave the log just as it
    // found it.
    QString logBefore;
    {
        ForeignTool tool(file);
        QVERIFY(tool.exec(statement));
        logBefore = tool.value(QStringLiteral("select value from MiscSettings where item='TamperLog'"));
    }
    ObjectDataBase db;
    QVERIFY(db.openDataBase(file, true));
    QCOMPARE(db.mFileHashMismatch, mismatch);
    const QString log = db.getMiscSetting(QStringLiteral("TamperLog"));
    if (mismatch) {
        QVERIFY(QDateTime::fromString(log, Qt::ISODate).isValid());
        // One ISO stamp without fractions or a zone, such as 2000-01-31T12:00:00, has 10 + 1 + 8 =
        // 19 characters. A second stamp or a separator would make it longer.
        QCOMPARE(log.size(), 19);
    } else {
        QCOMPARE(log, logBefore);
    }
}

void TestDatabaseLifecycle::repeatedTamperAppendsStamps()
{
    const QString file = path(QStringLiteral("twice.pxap"));
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.saveDatabase(file));
    }
    // Opens a tool of its own per call, so the connection is closed before the next open of the
    // project. Replacing the row keeps the statement usable a second time.
    auto tamper = [&file](const QString& value) {
        ForeignTool tool(file);
        return tool.exec(QStringLiteral("replace into GeneralSettings values('outside','%1')").arg(value));
    };
    QVERIFY(tamper(QStringLiteral("1")));

    ObjectDataBase first;
    QVERIFY(first.openDataBase(file, true));
    QVERIFY(first.mFileHashMismatch);
    // split gives one part for a text without a semicolon. It would also give one for an empty
    // text, so the stamps themselves are checked further down.
    QCOMPARE(first.getMiscSetting(QStringLiteral("TamperLog")).split(QLatin1Char(';')).size(), 1);

    // The record lives in the working copy until a save writes it.
    QVERIFY(first.saveDatabase(file));
    // The save before this stored a new hash that includes the first foreign change. Another value
    // is written here, as the file would otherwise hold what was saved.
    QVERIFY(tamper(QStringLiteral("2")));

    ObjectDataBase second;
    QVERIFY(second.openDataBase(file, true));
    QVERIFY(second.mFileHashMismatch);
    const QStringList stamps = second.getMiscSetting(QStringLiteral("TamperLog")).split(QLatin1Char(';'));
    // The first stamp came back from the file, and the second open added its own after a
    // semicolon.
    QCOMPARE(stamps.size(), 2);
    for (const QString& stamp : stamps)
        QVERIFY2(QDateTime::fromString(stamp, Qt::ISODate).isValid(), qPrintable(stamp));
}

void TestDatabaseLifecycle::largeProjectTamperDetection_data()
{
    // An empty statement leaves the file untouched. The changes sit at the end and in the middle
    // of the large table and in small tables, so a hash that skipped a part of the file would miss
    // one of them.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("mismatch");
    // The open makes the snapshot's records along with the hash.
    QTest::addColumn<bool>("follows");
    QTest::newRow("untouched") << QString() << false << false;
    QTest::newRow("last row of the large table") << QStringLiteral("update Big set b = 'x' where rowid = 30000") << true << false;
    QTest::newRow("row in the middle of it") << QStringLiteral("delete from Big where rowid = 15000") << true << false;
    QTest::newRow("setting value") << QStringLiteral("update GeneralSettings set value='9' where item='nmtmaster'") << true
                                   << false;
    QTest::newRow("tamper log only") << QStringLiteral("insert into MiscSettings values('TamperLog','x')") << false << false;
    QTest::newRow("untouched, snapshot follows") << QString() << false << true;
    // The test makes 9000 sub-objects, so row 4000 lies well inside that table, the one large
    // table here that belongs to the project's own schema.
    QTest::newRow("sub-object, snapshot follows") << QStringLiteral("update SubObjects0 set varname = 'x' where rowid = 4000")
                                                  << true << true;
    QTest::newRow("large table, snapshot follows") << QStringLiteral("update Big set b = 'x' where rowid = 30000") << true
                                                   << true;
}

void TestDatabaseLifecycle::largeProjectTamperDetection()
{
    // A large file is hashed from a copy of it beside the open's migrations
    // and repairs, which change the working copy meanwhile: the verdict and
    // the record are those of the file as it was saved, and the copy is gone
    // after the open.
    QFETCH(QString, statement);
    QFETCH(bool, mismatch);
    QFETCH(bool, follows);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.pxap"));
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSetting(QStringLiteral("nmtmaster"), QStringLiteral("1")));
        QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
        QSqlQuery query = db.newQuery();
        // A table the project schema does not know. The hash goes over the tables found in the
        // file, so it counts like the others, and its 30000 rows bring the file to the needed
        // size.
        QVERIFY(query.exec(QStringLiteral("create table Big (a, b, c)")));
        QVERIFY(query.exec(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 30000) "
            "insert into Big select i, 'text of row ' || i, case when i % 7 = 0 then null else i * 0.5 end from n")));
        // Integer division spreads i from 0 to 8999 over 1000 objects with 9 sub-indexes each: i =
        // 0 gives object 24576 with sub-index 0, and i = 8999 gives object 25575 with sub-index 8.
        QVERIFY(query.exec(QStringLiteral(
            "with recursive n(i) as (select 0 union all select i + 1 from n where i < 8999) "
            "insert into SubObjects0 (objectindex, subindex, datatype, accesstype, implementation, varname) "
            "select 24576 + i / 9, i % 9, 7, 'rw', 0, 'v' || i from n")));
        // The open's repairs give the line its UDS defaults again.
        QVERIFY(query.exec(QStringLiteral("delete from UDSSettings0")));
        query.finish();
        QVERIFY(db.saveDatabase(file));
    }
    // The precondition of the whole test. A smaller file would not take the way over the copy, and
    // the checks below would pass without touching it.
    QVERIFY(QFileInfo(file).size() >= ObjectDataBase::kFileHashAsideBytes);
    if (!statement.isEmpty()) {
        ForeignTool tool(file);
        QVERIFY(tool.exec(statement));
    }
    const QString folder = WorkingFiles::folder();
    // The folder is shared with other databases and earlier runs, so its content is noted first
    // and just the difference is checked after the open.
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files);

    ObjectDataBase db;
    // Must be set before the open, since it decides what the open does along with the hash.
    db.setSnapshotFollowsOpen(follows);
    QVERIFY(db.openDataBase(file, true));
    QCOMPARE(db.mFileHashMismatch, mismatch);
    QSqlQuery repaired = db.newQuery();
    // The saved file had no UDS rows. Rows found here prove that the repairs changed the working
    // copy, while the verdict above was still that of the file as saved.
    QVERIFY(repaired.exec(QStringLiteral("select count(*) from UDSSettings0")) && repaired.next());
    QVERIFY(repaired.value(0).toInt() > 0);
    repaired.finish();
    const QString log = db.getMiscSetting(QStringLiteral("TamperLog"));
    // An empty log is not a valid date, so this one line checks that a stamp is there after a
    // mismatch and that none is there without one.
    QCOMPARE(QDateTime::fromString(log, Qt::ISODate).isValid(), mismatch);
    QCOMPARE(db.workingFiles().size(), 1);
    const QString name = QFileInfo(db.workingFiles().first()).fileName();
    QStringList filesAfter = QDir(folder).entryList(QDir::Files);
    for (const QString& before : filesBefore)
        filesAfter.removeOne(before);
    // What is new in the folder is the working copy and its lock. The copy used for hashing would
    // be a third name.
    QCOMPARE(filesAfter, (QStringList{name, name + QStringLiteral(".lock")}));
    if (!mismatch) {
        // The hash taken at the open holds for a save without a change.
        QVERIFY(db.saveDatabase(file));
        ForeignTool tool(file);
        QCOMPARE(tool.value(QStringLiteral("select value from MiscSettings where item='FileHash'")), hashOfRows(tool.database()));
    }
}

void TestDatabaseLifecycle::wrongTool_data()
{
    QTest::addColumn<QString>("savingTool");
    QTest::addColumn<QString>("lineType");
    QTest::addColumn<QString>("openingTool");
    QTest::addColumn<bool>("opens");
    QTest::newRow("j1939 project in canopen tool") << "J1939 Varnafold" << "2" << "CANopen Varnafold" << false;
    QTest::newRow("canopen project in j1939 tool") << "CANopen Varnafold" << "1" << "J1939 Varnafold" << false;
    QTest::newRow("mixed project in j1939 tool") << "CANopen Varnafold" << "5" << "J1939 Varnafold" << false;
    QTest::newRow("j1939 project in can tool") << "J1939 Varnafold" << "2" << "CAN Varnafold" << true;
    QTest::newRow("canopen project in can tool") << "CANopen Varnafold" << "1" << "CAN Varnafold" << true;
    QTest::newRow("raw can types never wrong") << "J1939 Varnafold" << "6" << "CANopen Varnafold" << true;
    // Raw CAN alone is content of both editions; raw CAN combined with one
    // protocol of neither.
    QTest::newRow("raw can project in j1939 tool") << "CANopen Varnafold" << "4" << "J1939 Varnafold" << false;
    QTest::newRow("raw can project in canopen tool") << "J1939 Varnafold" << "4" << "CANopen Varnafold" << false;
    QTest::newRow("canopen + j1939 in j1939 tool") << "CANopen Varnafold" << "5" << "J1939 Varnafold" << false;
    QTest::newRow("canopen + raw can in j1939 tool") << "CANopen Varnafold" << "6" << "J1939 Varnafold" << true;
    QTest::newRow("j1939 + raw can in canopen tool") << "J1939 Varnafold" << "7" << "CANopen Varnafold" << true;
    QTest::newRow("same tool") << "J1939 Varnafold" << "2" << "J1939 Varnafold" << true;
    // The project has a type that would be refused if it came from the other edition. Without a
    // recorded tool there is nothing to hold against it, so it opens.
    QTest::newRow("no save tool") << "" << "2" << "CANopen Varnafold" << true;
    // The type written as 0x2 must be refused like the 2 in the first row, so the text has to be
    // read as a number with its prefix.
    QTest::newRow("hex line type") << "J1939 Varnafold" << "0x2" << "CANopen Varnafold" << false;
}

void TestDatabaseLifecycle::wrongTool()
{
    QFETCH(QString, savingTool);
    QFETCH(QString, lineType);
    QFETCH(QString, openingTool);
    QFETCH(bool, opens);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("w.pxap"));
    {
        // The save records the application name as SaveToolType, so it has to be set before. For
        // the row without a tool any name will do, as the item is deleted from the file
        // afterwards.
        QCoreApplication::setApplicationName(savingTool.isEmpty() ? QStringLiteral("x") : savingTool);
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), lineType));
        QVERIFY(db.saveDatabase(file));
    }
    if (savingTool.isEmpty()) {
        ForeignTool tool(file);
        QVERIFY(tool.exec(QStringLiteral("delete from MiscSettings where item='SaveToolType'")));
    }
    QCoreApplication::setApplicationName(openingTool);
    ObjectDataBase db;
    // The signal comes during openDataBase, so the spy has to be connected before the call.
    QSignalSpy wrong(&db, &ObjectDataBase::wrongTool);
    QCOMPARE(db.openDataBase(file, true), opens);
    QCOMPARE(wrong.count(), opens ? 0 : 1);
    QCOMPARE(db.getLastError(), opens ? QString() : QStringLiteral("File was not created with this tool."));
}

void TestDatabaseLifecycle::textProjectThatCannotBeReadLeavesEmptyProject()
{
    ObjectDataBase db;
    QVERIFY(!db.openDataBase(path(QStringLiteral("absent.pxat")), true));
    QCOMPARE(db.currentPath(), path(QStringLiteral("absent.pxat")));
    QCOMPARE(db.getNodes(), QList<quint8>{0});
}

void TestDatabaseLifecycle::unwritableWorkingFolderFailsTheOpen_data()
{
    // The suffix decides whether a project is read as text or as a database. Both ways need a
    // working file and must fail alike.
    QTest::addColumn<QString>("name");
    QTest::newRow("text form") << "blocked.pxat";
    QTest::newRow("database form") << "blocked.pxap";
}

// Without a working file an open fails with the reason, and the project the
// database held stays as it was.
void TestDatabaseLifecycle::unwritableWorkingFolderFailsTheOpen()
{
    QFETCH(QString, name);
    const QString file = path(name);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("kept"), QStringLiteral("1")));
    // Saved before the folder is blocked, so the project file exists and the open has no other
    // reason to fail.
    QVERIFY(db.saveDatabase(file));

    // A file where the working folder of this application must be.
    const QString folder = DiskFaults::blockWorkingFolder(QStringLiteral("Blocked Varnafold"));
    QVERIFY(!folder.isEmpty());
    // Removes the blocking file on every way out. A failed check returns from the function early,
    // and later tests could otherwise find the folder blocked.
    const auto unblock = qScopeGuard([&folder] { QFile::remove(folder); });

    QVERIFY(!db.openDataBase(file, true));
    QVERIFY2(db.getLastError().startsWith(QStringLiteral("Cannot create a working file in %1").arg(folder)),
             qPrintable(db.getLastError()));
    // The system's text for a path in which a file stands where a folder is needed. The message
    // thus ends with the real cause and not just with the path.
    QVERIFY2(db.getLastError().endsWith(QStringLiteral("Not a directory")), qPrintable(db.getLastError()));
    // This setting is in the saved file too, but the database here is the one it was set in.
    // Reading it shows that the connection to the old working copy still works after the failed
    // open, and the same is checked after a failed create.
    QCOMPARE(db.getGeneralSetting(QStringLiteral("kept")), QStringLiteral("1"));
    QCOMPARE(db.getMiscSetting(QStringLiteral("CreateToolName")), QStringLiteral("CAN Varnafold"));
    QVERIFY(!db.createNewDataBase());
    QCOMPARE(db.getGeneralSetting(QStringLiteral("kept")), QStringLiteral("1"));
}

void TestDatabaseLifecycle::destroyRemovesWorkingFiles()
{
    const QString file = path(QStringLiteral("destroy.pxap"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QStringList seen;
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.saveDatabase(file));
        // Each open or create replaces the working copy; the one it
        // replaces is removed at once, with its lock.
        for (int step = 0; step < 3; ++step) {
            // The steps 0 and 2 open the saved file and step 1 creates a project, so an open
            // replaced by a create and a create replaced by an open both occur.
            QVERIFY(step % 2 ? db.createNewDataBase() : db.openDataBase(file, true));
            const QStringList files = db.workingFiles();
            QCOMPARE(files.size(), 1);
            // A new name each time, not the old file filled again.
            QVERIFY(!seen.contains(files.first()));
            QVERIFY(QFileInfo(files.first()).fileName().contains(QRegularExpression(QStringLiteral("^goxdatatemp_\\d+_\\d+$"))));
            const QString name = QFileInfo(files.first()).fileName();
            // The pattern with the star would also find a journal or another file beside the copy,
            // so exactly two files must be there.
            QCOMPARE(QDir(folder).entryList({name + QLatin1Char('*')}, QDir::Files, QDir::Name),
                     (QStringList{name, name + QStringLiteral(".lock")}));
            // seen still ends with the copy of the step before, because the present one is
            // appended below.
            if (!seen.isEmpty())
                QCOMPARE(QDir(folder).entryList({QFileInfo(seen.last()).fileName() + QLatin1Char('*')}, QDir::Files),
                         QStringList());
            seen << files.first();
        }
    }
    // The database is destroyed by now, so this covers the last copy, which no later step
    // replaced.
    for (const QString& working : qAsConst(seen)) {
        QVERIFY2(!QFile::exists(working), qPrintable(working));
        QVERIFY2(!QFile::exists(working + QStringLiteral(".lock")), qPrintable(working));
    }
}

void TestDatabaseLifecycle::staleWorkingFilesAreRemoved()
{
    // The copies of a run that was killed: their locks are free. A copy of a
    // live object keeps its lock and stays; so does a file of another name.
    const QString folder = WorkingFiles::folder();
    // Reports success as a bool so that QVERIFY can stand at the call: inside the lambda it would
    // return from the lambda alone. The file is closed on return, so nothing holds it during the
    // cleanup.
    auto touch = [&folder](const QString& name) {
        QFile file(folder + QLatin1Char('/') + name);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    QVERIFY(touch(QStringLiteral("goxdatatemp_1_2")));
    QVERIFY(touch(QStringLiteral("goxdatatemp_1_2.lock")));
    QVERIFY(touch(QStringLiteral("goxdatatemp_1_2-journal")));
    // A lock whose copy is already gone has to be removed as well.
    QVERIFY(touch(QStringLiteral("goxdatatemp_3_4.lock")));
    QVERIFY(touch(QStringLiteral("goxdatatemp_notours")));
    // Without a lock file: an older version's copy that may be in use.
    QVERIFY(touch(QStringLiteral("goxdatatemp_5_6")));

    ObjectDataBase live;
    QVERIFY(live.createNewDataBase());
    const QString liveName = QFileInfo(live.workingFiles().first()).fileName();
    WorkingFiles::removeStale(true);
    // Of the files made above, the copy 1_2 with its lock and journal and the lone lock 3_4 are
    // gone. The live copy's name has numbers not known beforehand, so the list is sorted before it
    // is compared.
    QStringList expected{QStringLiteral("goxdatatemp_5_6"), liveName, liveName + QStringLiteral(".lock"),
                         QStringLiteral("goxdatatemp_notours")};
    expected.sort();
    QCOMPARE(QDir(folder).entryList({QStringLiteral("goxdatatemp_*")}, QDir::Files, QDir::Name), expected);
    // The two files that the cleanup leaves alone are removed by hand, or they would stay in the
    // folder and disturb the next run's list.
    QVERIFY(QFile::remove(folder + QStringLiteral("/goxdatatemp_5_6")));
    QVERIFY(QFile::remove(folder + QStringLiteral("/goxdatatemp_notours")));
}

void TestDatabaseLifecycle::hashTakesEveryValueAsText()
{
    // Values of every storage class; the digest is that of each value's text
    // as QSqlQuery gives it, whichever way the database reads them.
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QSqlQuery query = db.newQuery();
    // Columns without a declared type do not convert what is stored, so each value keeps the
    // storage class it is bound with.
    QVERIFY(query.exec(QStringLiteral("create table Mixed (a, b, c)")));
    QVERIFY(query.prepare(QStringLiteral("insert into Mixed values(?, ?, ?)")));
    // Values whose text is easy to get wrong: reals that need rounding or an exponent, text
    // outside ASCII, nulls, and a text made of the two separators. The blob is given with its
    // length because a zero byte would end it early. 9007199254740993 is 2^53 + 1, which a double
    // cannot hold, so reading it as a real would give ...992.
    const QList<QVariantList> rows = {
        {qint64(-42), 0.1, QString::fromUtf8("Gr\u00fc\u00dfe \u20ac \U0001F600")},
        {1.0 / 3.0, 1e20, QByteArray("\x00\xff\xfe valid? \xc3\xbc", 14)},
        {QVariant(), -2.5, QString()},
        {qint64(9007199254740993), QByteArray(), QStringLiteral("|\n")},
        // Numbers of the most digits and an empty text, in a row of
        // integers and texts only.
        {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), QStringLiteral("")},
    };
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i)
            query.bindValue(i, row.at(i));
        QVERIFY(query.exec());
    }
    query.finish();

    // An empty result would mean that a query in hashOfRows failed, so it is ruled out before the
    // comparison.
    const QString expected = hashOfRows(db.connection());
    QVERIFY(!expected.isEmpty());
    QCOMPARE(db.computeFileHash(), expected);
}

void TestDatabaseLifecycle::largeProjectHashedInParts()
{
    // A project of many rows is read by several threads in ranges of row
    // ids; the digest stays that of every row in order, also across gaps in
    // the row ids and where a range holds no row.
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QSqlQuery query = db.newQuery();
    QVERIFY(query.exec(QStringLiteral("create table Big (a, b, c)")));
    QVERIFY(query.exec(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 30000) "
        "insert into Big select i, 'text ' || i, case when i % 7 = 0 then null when i % 11 = 0 then i * 0.5 "
        "else x'41c3bc' end from n")));
    // Removes 7501 rows in one block and the last row, which leaves 22498. Ranges cut by row id
    // then hold very different numbers of rows, and row 29999 is now the last one.
    QVERIFY(query.exec(QStringLiteral("delete from Big where rowid between 2000 and 9500 or rowid = 30000")));
    // A small table beside the large one checks that the digest is joined in the right order where
    // one table ends and the next begins.
    QVERIFY(query.exec(QStringLiteral("create table Small (a)")));
    QVERIFY(query.exec(QStringLiteral("insert into Small values ('one'), (2), (3.5)")));
    query.finish();
    QCOMPARE(db.computeFileHash(), hashOfRows(db.connection()));

    // Changes the last remaining row. The query is a temporary, so no statement stays open on the
    // connection while the hash reads it.
    QVERIFY(db.newQuery().exec(QStringLiteral("update Big set b = 'changed' where rowid = 29999")));
    const QString changed = db.computeFileHash();
    QCOMPARE(changed, hashOfRows(db.connection()));
    // Puts the old text back. A hash kept from the call before would still be equal to changed.
    QVERIFY(db.newQuery().exec(QStringLiteral("update Big set b = 'text 29999' where rowid = 29999")));
    QVERIFY(db.computeFileHash() != changed);
}

void TestDatabaseLifecycle::longRowsHashedWhole_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("longEvery");
    // Rows of texts longer than a piece of the hashed text is made of
    // (64 KiB), among rows that fill such pieces to their end.
    QTest::newRow("in one pass") << 120 << 40;
    // 12000 rows with every 997th long give 12 long rows scattered over the table. The first set
    // has three, at the rows 40, 80 and 120.
    QTest::newRow("in parts side by side") << 12000 << 997;
    QTest::newRow("every row long, in one pass") << 6 << 1;
}

void TestDatabaseLifecycle::longRowsHashedWhole()
{
    QFETCH(int, rows);
    QFETCH(int, longEvery);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QSqlQuery query = db.newQuery();
    QVERIFY(query.exec(QStringLiteral("create table Long (a, b)")));
    // printf with the precision N and the conversion c repeats a character N times. With every
    // 40th row long, row 40 gets 70040 times x and then "40", which is more than the 65536 bytes
    // of a piece. Other rows grow with i, so row 119 has 119 times y, and the piece borders fall
    // at changing places within rows.
    QVERIFY(query.prepare(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
        "insert into Long select i, case when i % ? = 0 then printf('%.*c', 70000 + i, 'x') || i "
        "else printf('%.*c', i % 300, 'y') end from n")));
    // The values are bound in the order of the question marks: first the number of rows, then the
    // distance of the long ones.
    query.addBindValue(rows);
    query.addBindValue(longEvery);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    query.finish();
    QCOMPARE(db.computeFileHash(), hashOfRows(db.connection()));
    // Makes the last row one character longer, so the hash has to be taken again with all borders
    // before that row where they were.
    QVERIFY(db.newQuery().exec(QStringLiteral("update Long set b = b || 'z' where rowid = (select max(rowid) from Long)")));
    QCOMPARE(db.computeFileHash(), hashOfRows(db.connection()));
}

// The flag foreign selects the connection that makes the change. A change by another connection
// does not pass through the database's own code, so it has to be noticed in the file itself.
void TestDatabaseLifecycle::hashFollowsEveryChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("foreign");
    QTest::newRow("row of this connection") << "update GeneralSettings set value = 'changed' where rowid = 1" << false;
    QTest::newRow("row of another connection") << "update GeneralSettings set value = 'changed' where rowid = 1" << true;
    QTest::newRow("row removed by another connection") << "delete from GeneralSettings where rowid = 1" << true;
    // SQLite adds a column without rewriting the rows, yet each row now reads with a further value
    // x, so the digest must change.
    QTest::newRow("column added") << "alter table GeneralSettings add extra text default 'x'" << false;
    // The new table has no rows; its name alone makes the difference.
    QTest::newRow("empty table created") << "create table Extra (a)" << false;
    QTest::newRow("table removed by another connection") << "drop table EnergyBusSettings" << true;
    // The transaction stays open, so the change is seen by this connection alone. The hash must
    // include it all the same.
    QTest::newRow("change in a transaction") << "begin; update GeneralSettings set value = 'changed' where rowid = 1" << false;
}

void TestDatabaseLifecycle::hashFollowsEveryChange()
{
    // A hash computed once is taken again only while the content is as it
    // was; whoever changes it, the next hash is that of the new content.
    QFETCH(QString, change);
    QFETCH(bool, foreign);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("item"), QStringLiteral("value")));
    const QString before = db.computeFileHash();
    // The second call may answer from the hash it kept, and must give the same result.
    QCOMPARE(db.computeFileHash(), before);
    QCOMPARE(before, hashOfRows(db.connection()));
    // An index changes no content.
    QVERIFY(db.newQuery().exec(QStringLiteral("create index GeneralSettingsValue on GeneralSettings (value)")));
    QCOMPARE(db.computeFileHash(), before);

    if (foreign) {
        // Opens the working copy and not a saved project: here a second connection changes the
        // file while the database has it open.
        ForeignTool tool(workingFile(db));
        QVERIFY(tool.exec(change));
    } else {
        QSqlQuery query = db.newQuery();
        // The driver takes one statement per exec, so the row with the transaction is split at its
        // semicolon.
        for (const QString& statement : change.split(QStringLiteral("; ")))
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    }
    const QString after = db.computeFileHash();
    QVERIFY(after != before);
    QCOMPARE(after, hashOfRows(db.connection()));
}

void TestDatabaseLifecycle::savesKeepHashAndTextsCurrent()
{
    // Saves and opens in a row, with and without changes between them: the
    // stored hash is always that of the saved content, and a text that
    // lost its last use is gone from the saved file.
    const QString file = path(QStringLiteral("saves.pxap"));
    // Reads from the saved file with a new connection per call, so it sees the last save and keeps
    // nothing open for the next one.
    auto stringsOf = [&file] {
        ForeignTool tool(file);
        return tool.column(QStringLiteral("select string from Strings"));
    };
    // Checks the saved file in two ways: a second database must open it without a mismatch, and
    // the stored hash must equal the one computed apart from the database. The inner block closes
    // that database before the tool opens the file.
    auto storedMatches = [&file] {
        {
            ObjectDataBase check;
            if (!check.openDataBase(file) || check.mFileHashMismatch)
                return false;
        }
        ForeignTool tool(file);
        return tool.value(QStringLiteral("select value from MiscSettings where item = 'FileHash'"))
            == hashOfRows(tool.database());
    };
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("first name");
        object.objecttype = CANopen::Variable;
        QVERIFY(db.addIndex(0, 0x2000, object));
        QVERIFY(db.saveDatabase(file));
        // A second save without a change between, where a hash kept from the first one may be used
        // again.
        QVERIFY(db.saveDatabase(file));
    }
    QVERIFY(storedMatches());
    QVERIFY(stringsOf().contains(QStringLiteral("first name")));
    {
        ObjectDataBase db;
        QVERIFY(db.openDataBase(file));
        // A save right after an open, where the hash taken at the open may be used again.
        QVERIFY(db.saveDatabase(file));
        QVERIFY(storedMatches());
        // The object was the one user of "first name". Renaming it leaves that text without a use,
        // and the next save has to drop it from the file.
        db.setIndexName(0, 0x2000, QStringLiteral("second name"));
        QVERIFY(db.saveDatabase(file));
        QVERIFY(storedMatches());
        QVERIFY(!stringsOf().contains(QStringLiteral("first name")));
        QVERIFY(stringsOf().contains(QStringLiteral("second name")));
        // A change by another connection between two saves.
        {
            ForeignTool tool(workingFile(db));
            // No object refers to this text and the database's own caches do not know it. The save
            // must find it in the table itself to remove it.
            QVERIFY(tool.exec(QStringLiteral("insert into Strings values(NULL, 'foreign text')")));
            QVERIFY(tool.exec(QStringLiteral("insert into GeneralSettings values('foreign', 'x')")));
        }
        QVERIFY(db.saveDatabase(file));
        QVERIFY(storedMatches());
        QVERIFY(!stringsOf().contains(QStringLiteral("foreign text")));
    }
}

void TestDatabaseLifecycle::hashDependsOnRowOrder()
{
    ObjectDataBase first;
    ObjectDataBase second;
    QVERIFY(first.createNewDataBase());
    QVERIFY(second.createNewDataBase());
    QVERIFY(first.setEnergyBusSetting(QStringLiteral("a"), QStringLiteral("1")));
    QVERIFY(first.setEnergyBusSetting(QStringLiteral("b"), QStringLiteral("2")));
    QVERIFY(second.setEnergyBusSetting(QStringLiteral("a"), QStringLiteral("1")));
    QVERIFY(second.setEnergyBusSetting(QStringLiteral("b"), QStringLiteral("2")));
    // The creation items hold the same version and name in both.
    QCOMPARE(first.computeFileHash(), second.computeFileHash());
    QCOMPARE(first.computeFileHash(), first.computeFileHash());

    // Removing a and adding it again gives the same items with the same values, but a now has a
    // row id after b. The first database reads a, b and the second b, a, so their hashes differ.
    QVERIFY(second.removeEnergyBusSetting(QStringLiteral("a")));
    QVERIFY(second.setEnergyBusSetting(QStringLiteral("a"), QStringLiteral("1")));
    QVERIFY(first.computeFileHash() != second.computeFileHash());

    // The two items of the hash itself never count.
    const QString before = first.computeFileHash();
    QVERIFY(first.setMiscSetting(QStringLiteral("FileHash"), QStringLiteral("x")));
    QVERIFY(first.setMiscSetting(QStringLiteral("TamperLog"), QStringLiteral("y")));
    QCOMPARE(first.computeFileHash(), before);
    // Another item in the same table does count, so the exception covers the two items and not the
    // whole of MiscSettings.
    QVERIFY(first.setMiscSetting(QStringLiteral("Other"), QStringLiteral("y")));
    QVERIFY(first.computeFileHash() != before);
}

void TestDatabaseLifecycle::stringIds_data()
{
    QTest::addColumn<QString>("text");
    // The texts hold characters that mean something in SQL or to QString::arg, such as the quote,
    // %1 and the question mark. They have to come back unchanged.
    QTest::newRow("quote") << QStringLiteral("O'Brien %1 Ä");
    QTest::newRow("empty") << QString();
    QTest::newRow("sql") << QStringLiteral("x'); drop table Strings; --");
    QTest::newRow("question mark") << QStringLiteral("?");
}

void TestDatabaseLifecycle::stringIds()
{
    QFETCH(QString, text);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    const int id = db.getStringId(text);
    QVERIFY(id >= 0);
    // A second request for a known text gives its id again and adds no row, which the list of rows
    // below confirms.
    QCOMPARE(db.getStringId(text), id);
    QCOMPARE(db.getString(uint(id)), text);

    QSqlQuery query = db.newQuery();
    QVERIFY(query.exec(QStringLiteral("select string from Strings")));
    QStringList rows;
    while (query.next())
        rows << query.value(0).toString();
    // Exactly one row, so a new project starts without texts and the empty text gets a row like
    // the others.
    QCOMPARE(rows, QStringList{text});

    // After a reload of the caches the same id comes back.
    db.cacheStrings();
    QCOMPARE(db.getStringId(text), id);
    QCOMPARE(db.getString(uint(id)), text);
    // An id that no row has gives an empty text and not an error.
    QCOMPARE(db.getString(uint(id) + 100), QString());
}

void TestDatabaseLifecycle::addStringsGivesTheIdsOfSingleWrites_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("thereBefore");
    QTest::addColumn<bool>("uniqueColumn");
    // The sizes differ so that the texts fill less than one multi-row statement or several of them
    // with a remainder.
    QTest::newRow("fewer than a statement") << 10 << 0 << false;
    QTest::newRow("several statements and a rest") << 300 << 0 << false;
    QTest::newRow("texts there before") << 150 << 40 << false;
    QTest::newRow("a unique text column refuses a text it holds") << 150 << 40 << true;
}

// addStrings leaves the rows and ids that getStringId text by text leaves,
// and gives each text's id in the order of the texts.
void TestDatabaseLifecycle::addStringsGivesTheIdsOfSingleWrites()
{
    QFETCH(int, count);
    QFETCH(int, thereBefore);
    QFETCH(bool, uniqueColumn);
    QStringList texts;
    // The list mixes empty, repeated and single texts. Index 3 gives an empty text, 1 gives
    // "repeated 1", 6 gives "repeated 0" and 0 gives a text of its own. Repeats fall within one
    // statement and across several, and all of them must get the id of the first.
    for (int i = 0; i < count; ++i) {
        if (i % 7 == 3)
            texts << QString();
        else if (i % 5 == 1)
            texts << QStringLiteral("repeated %1").arg(i % 3);
        else
            texts << QStringLiteral("text %1 \u00e4'?").arg(i);
    }
    ObjectDataBase single;
    ObjectDataBase multi;
    // Both databases are prepared by the same steps, so a difference at the end can come from the
    // way of adding alone.
    for (ObjectDataBase* db : {&single, &multi}) {
        QVERIFY(db->createNewDataBase());
        QSqlQuery query = db->newQuery();
        if (uniqueColumn) {
            QVERIFY(query.exec(QStringLiteral("drop table Strings")));
            QVERIFY(query.exec(QStringLiteral("create table Strings (id integer primary key, string text unique)")));
            // The table was replaced behind the caches, so they are loaded again from the new,
            // empty one.
            db->cacheStrings();
        }
        // Walks backwards in steps of three: with 150 texts and 40 there before, the indexes are
        // 149, 146 and so on down to 32. Known texts thus lie scattered among new ones, and their
        // ids run against the order of the list.
        for (int i = 0; i < thereBefore; ++i)
            QVERIFY(db->getStringId(texts.at(count - 1 - 3 * i)) >= 0);
        // A row the caches do not know (written around the database).
        if (uniqueColumn) {
            QVERIFY(query.prepare(QStringLiteral("insert into Strings values(NULL, ?)")));
            // With 150 texts this is index 75, which the loop above does not reach, so the unique
            // column accepts the row. The caches still lack it, so adding the text later meets a
            // row that refuses it.
            query.addBindValue(texts.at(count / 2));
            QVERIFY(query.exec());
        }
    }
    QList<int> expected;
    for (const QString& text : std::as_const(texts))
        expected << single.getStringId(text);
    QList<int> ids;
    multi.addStrings(texts, &ids);
    QCOMPARE(ids, expected);
    // Asking again for single texts shows that addStrings also left the caches with the right ids,
    // not just the returned list.
    for (qsizetype i = 0; i < texts.size(); ++i)
        QCOMPARE(multi.getStringId(texts.at(i)), expected.at(i));
    QSqlQuery a = single.newQuery();
    QSqlQuery b = multi.newQuery();
    QVERIFY(a.exec(QStringLiteral("select id, string from Strings order by id")));
    QVERIFY(b.exec(QStringLiteral("select id, string from Strings order by id")));
    // Both tables are read in step by id. A missing row in the second fails inside the loop, and a
    // surplus one fails at the check after it.
    while (a.next()) {
        QVERIFY(b.next());
        QCOMPARE(b.value(0), a.value(0));
        QCOMPARE(b.value(1), a.value(1));
    }
    QVERIFY(!b.next());
}

void TestDatabaseLifecycle::saveCompactsOnlyWhenItPays_data()
{
    QTest::addColumn<int>("deleted");
    QTest::addColumn<bool>("compacted");

    // Of 600 objects with texts of 1 KiB each.
    QTest::newRow("few deleted: the free pages stay") << 30 << false;
    // With 450 of 600 gone, about three quarters of the texts leave the file, so rewriting it is
    // worth the work.
    QTest::newRow("most deleted: the file is compacted") << 450 << true;
}

void TestDatabaseLifecycle::saveCompactsOnlyWhenItPays()
{
    QFETCH(int, deleted);
    QFETCH(bool, compacted);

    const QString file = path(QStringLiteral("compact.pxap"));
    constexpr int objects = 600;
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // The number in front makes the names differ. Equal names would share one row in Strings, and
    // the file would stay small.
    for (int i = 0; i < objects; ++i) {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("%1 ").arg(i) + QString(1024, QLatin1Char('n'));
        object.objecttype = CANopen::Variable;
        QVERIFY(db.addIndex(0, quint16(0x2000 + i), object));
    }
    QVERIFY(db.saveDatabase(file));
    const qint64 full = QFileInfo(file).size();

    // Deleting the objects leaves their names without a use. The save removes those texts too, and
    // they are what frees most of the pages.
    for (int i = 0; i < deleted; ++i)
        QVERIFY(db.deleteIndex(0, quint16(0x2000 + i)));
    QVERIFY(db.saveDatabase(file));
    const qint64 size = QFileInfo(file).size();
    // Counts the pages that SQLite keeps in the file for later use. The tool is a temporary and
    // closes at the end of the statement.
    const int free = ForeignTool(file).value(QStringLiteral("PRAGMA freelist_count")).toInt();
    if (compacted) {
        QCOMPARE(free, 0);
        QVERIFY2(size < full / 2, qPrintable(QStringLiteral("%1 of %2 bytes").arg(size).arg(full)));
    } else {
        QVERIFY2(free > 0, "a few free pages are not worth rewriting the file");
        // Free pages stay part of the file, so its size does not change even though content is
        // gone.
        QCOMPARE(size, full);
    }
    // 8192 is 0x2000, the first index made here. 570 objects must be left in one row and 150 in
    // the other, so neither way of saving loses any.
    QCOMPARE(ForeignTool(file).value(QStringLiteral("select count(*) from Objects0 where objectindex >= 8192")),
             QString::number(objects - deleted));
}

void TestDatabaseLifecycle::cleanupStringsKeepsReferencedTexts()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    const int orphan = db.getStringId(QStringLiteral("orphan"));
    const int objectName = db.getStringId(QStringLiteral("object"));
    const int pgnName = db.getStringId(QStringLiteral("pgn of line 1"));
    QSqlQuery query = db.newQuery();
    QVERIFY(query.exec(QStringLiteral("insert into Objects0 (objectindex, name, datatype, objecttype) values (4096, %1, 7, 7)")
                           .arg(objectName)));
    QVERIFY(query.exec(QStringLiteral("insert into PGNs1 (number, name, direction) values (61444, %1, 85)").arg(pgnName)));

    db.cleanupStrings();
    QCOMPARE(db.getString(uint(orphan)), QString());
    QCOMPARE(db.getString(uint(objectName)), QStringLiteral("object"));
    QCOMPARE(db.getString(uint(pgnName)), QStringLiteral("pgn of line 1"));
    // A text that was cleaned up gets a new row when it is used again.
    QVERIFY(db.getStringId(QStringLiteral("orphan")) >= 0);
    QCOMPARE(db.getString(uint(db.getStringId(QStringLiteral("orphan")))), QStringLiteral("orphan"));
}

void TestDatabaseLifecycle::duplicateStringMapsToLastRow()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QSqlQuery query = db.newQuery();
    // getStringId would not make a second row for the same text, so both rows are written
    // directly, and the caches are loaded again afterwards.
    QVERIFY(query.exec(QStringLiteral("insert into Strings values(5,'same')")));
    QVERIFY(query.exec(QStringLiteral("insert into Strings values(9,'same')")));
    db.cacheStrings();
    // Two rows hold the text, and the one with the higher id wins when a text is turned into an
    // id.
    QCOMPARE(db.getStringId(QStringLiteral("same")), 9);
    // The other direction keeps both rows, so content that refers to the id 5 still finds its
    // text.
    QCOMPARE(db.getString(5), QStringLiteral("same"));
}

void TestDatabaseLifecycle::ensurePGNColumns_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("expected");
    // A table with the first nine columns is extended to the full seventeen.
    QTest::newRow("nine columns") << 9 << 17;
    // A table that already has fifteen columns is left as it is.
    QTest::newRow("fifteen columns") << 15 << 15;
}

void TestDatabaseLifecycle::ensurePGNColumns()
{
    QFETCH(int, columns);
    QFETCH(int, expected);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    const QStringList all = ObjectDataBase::tableColumns(QStringLiteral("PGNs")).split(QStringLiteral(", "));
    // Guards the numbers in the data rows: if the list of columns changes, this fails first and
    // shows that 9, 15 and 17 have to be looked at again.
    QCOMPARE(all.size(), 17);
    QSqlQuery query = db.newQuery();
    // Makes the table by hand for a line the project does not have, so its first shape is set by
    // the test alone, here the first nine or fifteen columns in their usual order.
    QVERIFY(query.exec(QStringLiteral("create table PGNs7 (%1)").arg(all.mid(0, columns).join(QStringLiteral(", ")))));
    db.ensurePGNColumns(7);
    QVERIFY(query.exec(QStringLiteral("select * from PGNs7")));
    QCOMPARE(query.record().count(), expected);
}

// Runs the tests with a QCoreApplication and no GUI, which is enough for the database and its
// signals. The moc file is included below because the class with Q_OBJECT is defined in a source
// file.
QTEST_GUILESS_MAIN(TestDatabaseLifecycle)
#include "tst_database_lifecycle.moc"
