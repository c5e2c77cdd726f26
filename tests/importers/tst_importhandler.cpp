#include "importhandler.h"
#include "importrunner.h"
#include "objectdatabase.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Index = ObjectDataBase::INDEX_DATA_T;
using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// Adds an object together with its sub-index 0. The default value is the index in decimal, "8192"
// for 0x2000, so importLines can still tell the original index after an offset has moved the
// object.
bool addObject(ObjectDataBase& db, quint8 line, quint16 index, const QString& name)
{
    Index object;
    object.name = name;
    Sub sub;
    sub.name = name + QStringLiteral(" value");
    sub.defaultvalue = QString::number(index);
    return db.addIndex(line, index, object) && db.addSubIndex(line, index, 0, sub);
}

// "index=name" of the objects 0x2000 to 0x2FFF of a line (those the tests write).
QStringList objects(ObjectDataBase& db, quint8 line)
{
    QStringList list;
    for (const quint16 index : db.getIndices(line, 0x2000, 0x2FFF))
        list << QStringLiteral("%1=%2").arg(index, 0, 16).arg(db.getIndexName(line, index));
    return list;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls init and cleanup
// around each data row. A slot ending in _data fills the table for the slot of the same name
// without the suffix, so both names must change together.
class TestImportHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setImportFile_data();
    void setImportFile();
    void deleteAndCopy_data();
    void deleteAndCopy();
    void importLines_data();
    void importLines();
    void failedActionLeavesProject_data();
    void failedActionLeavesProject();
    void missingProjects();

private:
    QString write(const QString& name, const QByteArray& content);
    // An instruction file whose project p1 is the other project.
    QString instructions(const QByteArray& options, const QByteArray& actions);

    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<ObjectDataBase> mDb;
    QString mOther;
    int mFiles = 0;
};

void TestImportHandler::initTestCase()
{
    // Sends the standard paths to test locations, so code that stores settings or data through
    // them leaves the user's own files alone.
    QStandardPaths::setTestModeEnabled(true);
}

void TestImportHandler::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(importrunner::buildFixture(*mDb));
    for (const quint16 index : { 0x2000, 0x2001, 0x2002, 0x2003 })
        QVERIFY(addObject(*mDb, 0, quint16(index), QStringLiteral("L0 %1").arg(index, 0, 16)));
    QVERIFY(addObject(*mDb, 1, 0x2010, QStringLiteral("L1 2010")));
    QVERIFY(addObject(*mDb, 2, 0x2000, QStringLiteral("L2 2000")));
    QVERIFY(addObject(*mDb, 2, 0x2100, QStringLiteral("L2 2100")));
    QVERIFY(addObject(*mDb, 2, 0x2200, QStringLiteral("L2 2200")));

    mOther = mDir->filePath(QStringLiteral("other.pxap"));
    ObjectDataBase other;
    QVERIFY(other.createNewDataBase());
    QVERIFY(addObject(other, 0, 0x0005, QStringLiteral("O type")));
    QVERIFY(addObject(other, 0, 0x2000, QStringLiteral("O 2000")));
    QVERIFY(addObject(other, 0, 0x2100, QStringLiteral("O 2100")));
    QVERIFY(other.saveDatabase(mOther));
}

void TestImportHandler::cleanup()
{
    mDb.reset();
    mDir.reset();
}

// Returns the full path, or an empty string if the file cannot be opened or is written short.
QString TestImportHandler::write(const QString& name, const QByteArray& content)
{
    const QString path = mDir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

QString TestImportHandler::instructions(const QByteArray& options, const QByteArray& actions)
{
    // The project is named relative to the instruction file.
    return write(QStringLiteral("instructions%1.ini").arg(++mFiles),
                 "[Projects]\np1=other.pxap\n\n[Options]\n" + options + "\n\n[Actions]\n" + actions + "\n");
}

void TestImportHandler::setImportFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("error");
    QTest::newRow("8 bytes") << QByteArray("[a]\nb=1\n") << false << "File too small";
    QTest::newRow("one key") << QByteArray("[Projects]\np1=other.pxap\n") << false << "Invalid file structure";
    // The explicit length keeps the null bytes, at which the text would otherwise end: 23
    // characters and the closing null of the literal make 24.
    QTest::newRow("binary") << QByteArray("[Projects]\np1=\0\0\0x\na=1\n", 24) << false << "Invalid file structure";
    QTest::newRow("two keys") << QByteArray("[Projects]\np1=other.pxap\n[Actions]\na1=delete 0:0x2000\n") << true << "";
}

void TestImportHandler::setImportFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    QFETCH(QString, error);
    ImportHandler handler(mDb.get());
    QCOMPARE(handler.setImportFile(write(QStringLiteral("check.ini"), content)), accepted);
    QCOMPARE(handler.getErrorString(), error);

    // A file that does not exist is refused with an empty error string, so callers must go by the
    // return value.
    ImportHandler missing(mDb.get());
    QVERIFY(!missing.setImportFile(mDir->filePath(QStringLiteral("absent.ini"))));
    QCOMPARE(missing.getErrorString(), QString());
}

void TestImportHandler::deleteAndCopy_data()
{
    QTest::addColumn<QByteArray>("actions");
    QTest::addColumn<QStringList>("line0");
    QTest::addColumn<QStringList>("line1");

    const QStringList all = { "2000=L0 2000", "2001=L0 2001", "2002=L0 2002", "2003=L0 2003" };
    const QStringList line1 = { "2010=L1 2010" };
    QTest::newRow("delete a range") << QByteArray("a1=delete 0:0x2000-0x2002") << QStringList{ "2003=L0 2003" }
                                    << line1;
    QTest::newRow("delete one") << QByteArray("a1=delete 0:0x2000") << all.mid(1) << line1;
    QTest::newRow("upper case") << QByteArray("a1=DELETE 0:0x2000") << all.mid(1) << line1;
    QTest::newRow("copy replaces") << QByteArray("a1=copy 0:0x2000 to 1 offset 0x10") << all
                                   << QStringList{ "2010=L0 2000" };
    QTest::newRow("copy a range with gaps") << QByteArray("a1=copy 0:0x1FFF-0x2001 to 1") << all
                                            << QStringList{ "2000=L0 2000", "2001=L0 2001", "2010=L1 2010" };
    // The keys are sorted as text, where a10 comes before a2. The copy therefore still finds
    // 0x2000; in numeric order the delete would run first and the copy would fail.
    QTest::newRow("a10 before a2") << QByteArray("a2=delete 0:0x2000\na10=copy 0:0x2000 to 1") << all.mid(1)
                                   << QStringList{ "2000=L0 2000", "2010=L1 2010" };
    // Source 0x2000-0x2002 and target 0x2001-0x2003 overlap. Each target must get the object that
    // stood one index lower before the action began; a plain upward copy would spread L0 2000 over
    // all three.
    QTest::newRow("copy upwards in one line") << QByteArray("a1=copy 0:0x2000-0x2002 to 0 offset 1")
                                              << QStringList{ "2000=L0 2000", "2001=L0 2000", "2002=L0 2001",
                                                              "2003=L0 2002" }
                                              << line1;
    QTest::newRow("unknown action") << QByteArray("a1=remove 0:0x2000") << all << line1;
}

void TestImportHandler::deleteAndCopy()
{
    QFETCH(QByteArray, actions);
    QFETCH(QStringList, line0);
    QFETCH(QStringList, line1);
    ImportHandler handler(mDb.get());
    QVERIFY(handler.setImportFile(instructions(QByteArray(), actions)));
    QVERIFY2(handler.applyImportFile(), qPrintable(handler.getErrorString()));
    QCOMPARE(objects(*mDb, 0), line0);
    QCOMPARE(objects(*mDb, 1), line1);
    QCOMPARE(handler.getErrorString(), QString());
    // The copy brings the sub-objects along.
    for (const QString& entry : line1) {
        // Turns "2010=L0 2000" back into the index 0x2010. The sub-index there must be called "L0
        // 2000 value", after the source object.
        const quint16 index = quint16(entry.section(QLatin1Char('='), 0, 0).toUInt(nullptr, 16));
        QCOMPARE(mDb->getSubIndexName(1, index, 0), entry.section(QLatin1Char('='), 1) + QStringLiteral(" value"));
    }
}

void TestImportHandler::importLines_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QStringList>("line2");
    QTest::newRow("same indices") << QByteArray() << QByteArray("a1=import 1:0 to 2")
                                  << QStringList{ "2000=O 2000", "2100=O 2100", "2200=L2 2200" };
    QTest::newRow("delete the others") << QByteArray("delete_objects=true") << QByteArray("a1=import 1:0 to 2")
                                       << QStringList{ "2000=O 2000", "2100=O 2100" };
    // The objects move to 0x2100 and 0x2200. L2 2000 is gone as well, although the import writes
    // nothing to its index.
    QTest::newRow("offset") << QByteArray("delete_objects=true") << QByteArray("a1=import 1:0 to 2 offset 0x100")
                            << QStringList{ "2100=O 2000", "2200=O 2100" };
    QTest::newRow("delete_objects false") << QByteArray("delete_objects=False") << QByteArray("a1=import 0x1:0 to 2")
                                          << QStringList{ "2000=O 2000", "2100=O 2100", "2200=L2 2200" };
}

void TestImportHandler::importLines()
{
    QFETCH(QByteArray, options);
    QFETCH(QByteArray, action);
    QFETCH(QStringList, line2);
    ImportHandler handler(mDb.get());
    QVERIFY(handler.setImportFile(instructions(options, action)));
    QVERIFY2(handler.applyImportFile(), qPrintable(handler.getErrorString()));
    QCOMPARE(objects(*mDb, 2), line2);
    // Objects below 0x1000 stay where they were; line 255 of the project is
    // not used for staging.
    QVERIFY(!mDb->existsIndex(2, 0x0005));
    QVERIFY(!mDb->existsNode(255) || mDb->getIndices(255, 0, 0xFFFF).isEmpty());
    // The default value still names the source index. With the offset, the first entry is 0x2100 =
    // 8448; minus 0x100 that gives 8192, the value addObject stored for 0x2000.
    QCOMPARE(mDb->getSubIndexValue(2, line2.first().left(4).toUShort(nullptr, 16), 0),
             QString::number(line2.first().left(4).toUShort(nullptr, 16) - (action.contains("offset") ? 0x100 : 0)));
}

void TestImportHandler::failedActionLeavesProject_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QByteArray>("actions");
    QTest::addColumn<QString>("error");
    // The delete comes before the copy that fails, so this row needs the whole file to be undone.
    // The error quotes the action in its own upper and lower case.
    QTest::newRow("copy of a missing object") << QByteArray()
                                              << QByteArray("a1=delete 0:0x2000\na2=Copy 0:0x3000 TO 1")
                                              << "Copy 0:0x3000 TO 1 failed";
    QTest::newRow("import of an unknown project") << QByteArray("delete_objects=true")
                                                  << QByteArray("a1=import 7:0 to 2") << "import 7:0 to 2 failed";
    QTest::newRow("copy without a range") << QByteArray() << QByteArray("a1=delete 0:0x2000\na2=copy 0 to 1")
                                          << "copy 0 to 1 failed";
    QTest::newRow("delete without a range") << QByteArray() << QByteArray("a1=delete 0")
                                            << "delete 0 failed";
    // Numbers are refused where their field would cut them.
    QTest::newRow("copy offset that wraps the indices")
        << QByteArray() << QByteArray("a1=copy 0:0x2000-0x2003 to 1 offset 0xE000")
        << "copy 0:0x2000-0x2003 to 1 offset 0xE000 failed: the offset 0xe000 moves the index 0x2000 beyond 0xffff.";
    // 0x2002 + 0xDFFD = 0xFFFF still fits and 0x2003 gives 0x10000, so the check has to cover the
    // end of the range and not just its start.
    QTest::newRow("copy offset that wraps the last index")
        << QByteArray() << QByteArray("a1=copy 0:0x2000-0x2003 to 0 offset 0xDFFD")
        << "copy 0:0x2000-0x2003 to 0 offset 0xDFFD failed: the offset 0xdffd moves the index 0x2003 beyond 0xffff.";
    // The action names no index here; the limit is checked against the objects in the project
    // file: 0x2000 + 0xF000 = 0x11000.
    QTest::newRow("import offset that wraps the indices")
        << QByteArray("delete_objects=true") << QByteArray("a1=import 1:0 to 2 offset 0xF000")
        << "import 1:0 to 2 offset 0xF000 failed: the offset 0xf000 moves the index 0x2000 beyond 0xffff.";
    QTest::newRow("offset above 16 bits") << QByteArray() << QByteArray("a1=copy 0:0x2000 to 1 offset 0x10000")
                                          << "copy 0:0x2000 to 1 offset 0x10000 failed: the offset 0x10000 is larger "
                                             "than 0xffff.";
    QTest::newRow("offset above 64 bits")
        << QByteArray() << QByteArray("a1=copy 0:0x2000 to 1 offset 0x10000000000000000")
        << "copy 0:0x2000 to 1 offset 0x10000000000000000 failed: the offset 0x10000000000000000 is larger than 0xffff.";
    // Cut to 16 bits this would be 0x2000, an object that exists, and the wrong object would be
    // deleted.
    QTest::newRow("index above 16 bits") << QByteArray() << QByteArray("a1=delete 0:0x12000")
                                         << "delete 0:0x12000 failed: the index 0x12000 is larger than 0xffff.";
    QTest::newRow("destination line above 8 bits") << QByteArray() << QByteArray("a1=copy 0:0x2000 to 256")
                                                   << "copy 0:0x2000 to 256 failed: the line 256 is larger than 0xff.";
    // 257 cut to 8 bits would be 1, the project that does exist.
    QTest::newRow("project number above 8 bits") << QByteArray() << QByteArray("a1=import 257:0 to 2")
                                                 << "import 257:0 to 2 failed: the project number 257 is larger than "
                                                    "0xff.";
}

void TestImportHandler::failedActionLeavesProject()
{
    QFETCH(QByteArray, options);
    QFETCH(QByteArray, actions);
    QFETCH(QString, error);
    const auto before = importrunner::dumpDatabase(*mDb);
    ImportHandler handler(mDb.get());
    QVERIFY(handler.setImportFile(instructions(options, actions)));
    QVERIFY(!handler.applyImportFile());
    QCOMPARE(handler.getErrorString(), error);
    QCOMPARE(importrunner::difference(before, importrunner::dumpDatabase(*mDb)), QString());
}

void TestImportHandler::missingProjects()
{
    // The only project is absent, but the delete does not use it, so the action still runs and
    // applyImportFile returns true. A non-empty error string therefore does not mean failure.
    const QString path = write(QStringLiteral("noproject.ini"), "[Projects]\np1=absent.pxap\n[Actions]\na1=delete 0:0x2000\n");
    ImportHandler handler(mDb.get());
    QVERIFY(handler.setImportFile(path));
    QVERIFY(handler.applyImportFile());
    QCOMPARE(handler.getErrorString(), QStringLiteral("No projects found."));
    QVERIFY(!mDb->existsIndex(0, 0x2000));
}

// Needs only a QCoreApplication and no display. The moc include below is required because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestImportHandler)
#include "tst_importhandler.moc"
