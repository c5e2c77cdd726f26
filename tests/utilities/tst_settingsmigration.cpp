/*
 * Checks how settings and data files stored by an older version or under a former organisation
 * name reach the current version at program start. The tests seed old settings or files, start the
 * migration through the Helper constructor or initSettings(), and then read the new location.
 * Application name, organisation name and version are process-wide state from which the paths and
 * keys are formed, so they are set before any path is worked out. The folders are emptied before
 * each test row, so no row sees what another one stored.
 */
#include <QDirIterator>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include "helper.h"

// Settings and data folders live under the test HOME; test mode keeps them
// apart from any real settings as well.
class TestSettingsMigration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void migration_data();
    void migration();
    void emptyOldKeyIsRemoved();
    void secondStartCopiesNothing();
    void dataFolder_data();
    void dataFolder();

private:
    static QString configFolder(const QString& organisation);
    static QString dataFolderOf(const QString& organisation);
    static void seedSettings(const QString& organisation, const QString& application, const QString& source);
    static void seedFiles(const QString& folder, const QStringList& files);
    static QStringList filesBelow(const QString& folder);
};

// The blank is missing from the settings key, which reads J1939Varnafold_4.3.2 for version 4.3.2.
static const QString appName = QStringLiteral("J1939 Varnafold");
static const QString organisation = QStringLiteral("brisal");

QString TestSettingsMigration::configFolder(const QString& org)
{
    // Used only to ask Qt for the path. No value is set, so no settings file is created.
    const QSettings probe(QSettings::NativeFormat, QSettings::UserScope, org, QStringLiteral("probe"));
    return QFileInfo(probe.fileName()).absolutePath();
}

// The standard location is built from the application's organisation name, so that name is swapped
// for the query and then put back. The folder ends with the application name, and its parent
// belongs to the organisation.
QString TestSettingsMigration::dataFolderOf(const QString& org)
{
    const QString current = QCoreApplication::organizationName();
    QCoreApplication::setOrganizationName(org);
    const QString folder = QStandardPaths::standardLocations(QStandardPaths::AppLocalDataLocation).value(0);
    QCoreApplication::setOrganizationName(current);
    return folder;
}

// Stores two values that name their origin, so that a test can tell from the copied values which
// settings were taken.
void TestSettingsMigration::seedSettings(const QString& org, const QString& application, const QString& source)
{
    QSettings settings(org, application);
    settings.setValue(QStringLiteral("source"), source);
    // On Unix, keys without a group are stored in a section called General. A real group of that
    // name shows whether the copy keeps the two apart.
    settings.setValue(QStringLiteral("General/nested"), source + QStringLiteral("/nested"));
    // Writes the file now, so that the status covers write errors and the migration finds the
    // settings on disk.
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
}

void TestSettingsMigration::seedFiles(const QString& folder, const QStringList& files)
{
    for (const QString& name : files) {
        const QString path = folder + QLatin1Char('/') + name;
        // Names such as sub/deeper/c.txt contain folders, which must exist before the file can be
        // opened for writing.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }
}

// Returns paths relative to the folder, sorted because the iterator promises no order. A missing
// folder gives an empty list.
QStringList TestSettingsMigration::filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

void TestSettingsMigration::initTestCase()
{
    // Comes before any path is asked for, because test mode changes the standard locations.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(appName);
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    // never clean anything outside the test folders
    for (const QString& folder : {configFolder(organisation), dataFolderOf(organisation)})
        QVERIFY2(folder.contains(QLatin1String("qttest")), qPrintable(folder));
}

// Qt Test calls this before each test function and each data row. It clears the current
// organisation and both former ones, since leftovers from any of them could be migrated in the
// next row.
void TestSettingsMigration::init()
{
    for (const QString& org : {organisation, QStringLiteral("brisl"), QStringLiteral("Brisl Systems")}) {
        QDir(configFolder(org)).removeRecursively();
        // Removes the parent, which is the organisation's folder, and not just the application's
        // folder inside it.
        QDir(QFileInfo(dataFolderOf(org)).absolutePath()).removeRecursively();
    }
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
}

void TestSettingsMigration::migration_data()
{
    // How many parts of the application version go into the settings key: 3 gives 4.3.2, 2 gives
    // 4.3 and 0 gives none.
    QTest::addColumn<int>("versionParts");
    QTest::addColumn<QStringList>("storedKeys");
    // When true, settings are also stored under brisl, with the plain application name and no
    // version.
    QTest::addColumn<bool>("formerOrganisation");
    QTest::addColumn<QString>("expectedVersion");
    QTest::addColumn<QString>("expectedKey");
    QTest::addColumn<QString>("expectedSource");   // empty: the new key holds nothing

    const QString current = QStringLiteral("J1939Varnafold_4.3.2");
    // 10 is greater than 2, so 4.10.0 wins. Compared as text, 4.2.1 would come out higher.
    QTest::newRow("parts compare as numbers")
        << 3 << QStringList{"J1939Varnafold_4.2.1", "J1939Varnafold_4.10.0"} << false << QStringLiteral("4.3.2") << current
        << QStringLiteral("J1939Varnafold_4.10.0");
    QTest::newRow("two-part version never taken")
        << 3 << QStringList{"J1939Varnafold_4.2"} << false << QStringLiteral("4.3.2") << current << QStringLiteral("");
    QTest::newRow("other application never taken")
        << 3 << QStringList{"OtherTool_4.2.1"} << false << QStringLiteral("4.3.2") << current << QStringLiteral("");
    // The parts are kept in 8 bits, so 4.256.0 ranks as 4.0.0 and loses to 4.1.0.
    QTest::newRow("part 256 counts as 0")
        << 3 << QStringList{"J1939Varnafold_4.256.0", "J1939Varnafold_4.1.0"} << false << QStringLiteral("4.3.2") << current
        << QStringLiteral("J1939Varnafold_4.1.0");
    // 4.x.9 ranks as 4.0.0, because the 9 after the bad part is dropped as well. That still beats
    // 3.9.9.
    QTest::newRow("part that is no number counts as 0 with the rest")
        << 3 << QStringList{"J1939Varnafold_3.9.9", "J1939Varnafold_4.x.9"} << false << QStringLiteral("4.3.2") << current
        << QStringLiteral("J1939Varnafold_4.x.9");
    QTest::newRow("0.0.0 never taken")
        << 3 << QStringList{"J1939Varnafold_0.0.0"} << false << QStringLiteral("4.3.2") << current << QStringLiteral("");
    QTest::newRow("name with blanks")
        << 3 << QStringList{"J1939 Varnafold_4.1.1"} << false << QStringLiteral("4.3.2") << current << QStringLiteral("J1939 Varnafold_4.1.1");
    // Both an older version and the former organisation offer settings here, yet the current key
    // keeps its own values.
    QTest::newRow("current key exists: nothing copied")
        << 3 << QStringList{current, "J1939Varnafold_4.2.1"} << true << QStringLiteral("4.3.2") << current << current;
    QTest::newRow("former organisation only")
        << 3 << QStringList{} << true << QStringLiteral("4.3.2") << current << QStringLiteral("brisl");
    // The former organisation is used only if the current one has no older version to offer.
    QTest::newRow("older version preferred over former organisation")
        << 3 << QStringList{"J1939Varnafold_4.2.1"} << true << QStringLiteral("4.3.2") << current << QStringLiteral("J1939Varnafold_4.2.1");
    QTest::newRow("two version parts")
        << 2 << QStringList{"J1939Varnafold_4.2.1"} << false << QStringLiteral("4.3") << QStringLiteral("J1939Varnafold_4.3")
        << QStringLiteral("J1939Varnafold_4.2.1");
    // Without version parts the key still ends with the underscore.
    QTest::newRow("no version part")
        << 0 << QStringList{} << false << QStringLiteral("") << QStringLiteral("J1939Varnafold_") << QStringLiteral("");
}

void TestSettingsMigration::migration()
{
    QFETCH(int, versionParts);
    QFETCH(QStringList, storedKeys);
    QFETCH(bool, formerOrganisation);
    QFETCH(QString, expectedVersion);
    QFETCH(QString, expectedKey);
    QFETCH(QString, expectedSource);

    // Each key stores its own name as the source value, which identifies the chosen key
    // afterwards.
    for (const QString& key : storedKeys)
        seedSettings(organisation, key, key);
    if (formerOrganisation)
        seedSettings(QStringLiteral("brisl"), appName, QStringLiteral("brisl"));

    // The constructor itself runs the migration and sets the application properties read below.
    // The object has no other use here.
    Helper helper(static_cast<quint8>(versionParts));
    Q_UNUSED(helper);

    QCOMPARE(qApp->property("AppSettingsVersion").toString(), expectedVersion);
    QCOMPARE(qApp->property("AppNameWithVersion").toString(), expectedKey);

    QSettings settings(organisation, expectedKey);
    // Without this, QSettings would also search the organisation-wide and system-wide files, and
    // their keys would count as migrated.
    settings.setFallbacksEnabled(false);
    if (expectedSource.isEmpty()) {
        QCOMPARE(settings.allKeys(), QStringList());
        return;
    }
    QCOMPARE(settings.value(QStringLiteral("source")).toString(), expectedSource);
    QCOMPARE(settings.value(QStringLiteral("General/nested")).toString(), expectedSource + "/nested");
    // Exactly the two seeded keys, so nothing was added or merged from a second source.
    QCOMPARE(settings.allKeys().size(), 2);

    // the old settings stay as they were
    for (const QString& key : storedKeys) {
        QSettings old(organisation, key);
        QCOMPARE(old.value(QStringLiteral("source")).toString(), key);
    }
}

// 4.2.9 ranks above 4.2.1 and is chosen although it holds no keys. Its file is deleted, and the
// same start does not go on to 4.2.1, so the new key stays empty.
void TestSettingsMigration::emptyOldKeyIsRemoved()
{
    const QString emptyKey = QStringLiteral("J1939Varnafold_4.2.9");
    seedSettings(organisation, QStringLiteral("J1939Varnafold_4.2.1"), QStringLiteral("older"));
    QVERIFY(QDir().mkpath(configFolder(organisation)));
    // Created by hand, since QSettings would write no file without a value. The .conf suffix is
    // the one QSettings uses on Unix.
    QFile empty(configFolder(organisation) + QLatin1Char('/') + emptyKey + QStringLiteral(".conf"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    Helper::initSettings(3);

    QVERIFY(!empty.exists());
    QSettings settings(organisation, QStringLiteral("J1939Varnafold_4.3.2"));
    settings.setFallbacksEnabled(false);
    QCOMPARE(settings.allKeys(), QStringList());
}

void TestSettingsMigration::secondStartCopiesNothing()
{
    seedSettings(organisation, QStringLiteral("J1939Varnafold_4.2.1"), QStringLiteral("first"));
    Helper::initSettings(3);
    // A direct second call returns false, as there is nothing left to copy.
    QVERIFY(!Helper::handleOldVersionSettingsToNewOne());

    // a change made by this version survives the next start
    {
        // The inner scope destroys the object, which writes the change to disk before the next
        // start reads it.
        QSettings settings(organisation, QStringLiteral("J1939Varnafold_4.3.2"));
        settings.setValue(QStringLiteral("source"), QStringLiteral("changed"));
    }
    // Offers a new source after the first start. It must be ignored, because the current key
    // already exists.
    seedSettings(QStringLiteral("brisl"), appName, QStringLiteral("brisl"));
    Helper::initSettings(3);
    QSettings settings(organisation, QStringLiteral("J1939Varnafold_4.3.2"));
    QCOMPARE(settings.value(QStringLiteral("source")).toString(), QStringLiteral("changed"));
}

void TestSettingsMigration::dataFolder_data()
{
    QTest::addColumn<QStringList>("brislFiles");
    QTest::addColumn<QStringList>("brislSystemsFiles");
    QTest::addColumn<QStringList>("targetFiles");   // present before the start
    QTest::addColumn<QStringList>("expected");

    // Covers a hidden file, nested folders and two sibling folders, so a copy that handles only
    // the top level fails.
    const QStringList tree = {"a.txt", ".hidden", "sub/b.txt", "sub/deeper/c.txt", "other/d.txt"};
    QStringList sortedTree = tree;
    sortedTree.sort();
    QTest::newRow("from brisl") << tree << QStringList{} << QStringList{} << sortedTree;
    QTest::newRow("from Brisl Systems") << QStringList{} << QStringList{"x.txt"} << QStringList{}
                                        << QStringList{"x.txt"};
    // The two former folders are not merged: once brisl supplies files, x.txt from the other one
    // is left out.
    QTest::newRow("brisl first") << QStringList{"a.txt"} << QStringList{"x.txt"} << QStringList{}
                                 << QStringList{"a.txt"};
    // A target folder that is already there blocks the whole copy, so none of the old files appear
    // beside keep.txt.
    QTest::newRow("target exists") << tree << QStringList{} << QStringList{"keep.txt"} << QStringList{"keep.txt"};
    QTest::newRow("no source") << QStringList{} << QStringList{} << QStringList{} << QStringList{};
}

void TestSettingsMigration::dataFolder()
{
    QFETCH(QStringList, brislFiles);
    QFETCH(QStringList, brislSystemsFiles);
    QFETCH(QStringList, targetFiles);
    QFETCH(QStringList, expected);

    if (!brislFiles.isEmpty())
        seedFiles(dataFolderOf(QStringLiteral("brisl")), brislFiles);
    if (!brislSystemsFiles.isEmpty())
        seedFiles(dataFolderOf(QStringLiteral("Brisl Systems")), brislSystemsFiles);
    if (!targetFiles.isEmpty())
        seedFiles(dataFolderOf(organisation), targetFiles);

    Helper::initSettings(3);

    // The name has to be unchanged after the start, because later settings and data paths are
    // formed from it.
    QCOMPARE(QCoreApplication::organizationName(), organisation);
    // The folder must exist even in the row without any source, where its list of files is empty.
    QVERIFY(QFileInfo(dataFolderOf(organisation)).isDir());
    QCOMPARE(filesBelow(dataFolderOf(organisation)), expected);
}

// A QCoreApplication without a GUI is enough: it holds the names, the version and the properties
// that the migration sets.
QTEST_GUILESS_MAIN(TestSettingsMigration)
#include "tst_settingsmigration.moc"
