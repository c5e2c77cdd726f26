/*
 * Checks an XDD importer from the outside: each test hands it a file and a database through run(),
 * then compares the stored objects, the log or the error texts with fixed expectations. The good
 * cases import one shared fixture through importFixture(), while most bad ones write their own
 * content to a temporary directory. Qt Test calls init() before and cleanup() after each data row,
 * so every row starts with a fresh database and directory. A rejected entry must leave the rest of
 * its file imported, whereas a file that fails as a whole must leave the database as it was.
 */
#include "importrunner.h"
#include "objectdatabase.h"
#include "xddimporter.h"
#include "testpaths.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using importrunner::Outcome;
using importrunner::run;

namespace {

// Initialised before main() is entered, so fixturesDir() has to work without an application
// object.
const QString kFixture = TestPaths::fixturesDir() + QStringLiteral("/xdd/fd_device.xdd");

// Gives empty bytes if the fixture cannot be opened. It uses no member, which matters because Qt
// Test calls brokenInputs_data() outside init() and cleanup(), while mDir and mDb are null.
QByteArray fixtureBytes()
{
    QFile file(kFixture);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name without that ending, so
// both have to be renamed together. Columns and QFETCH are matched by name and type at run time
// only; the compiler does not notice a mismatch.
class TestXddImporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void importsObjects();
    void subObjects_data();
    void subObjects();
    void deviceData_data();
    void deviceData();
    void outOfRange_data();
    void outOfRange();
    void brokenInputs_data();
    void brokenInputs();
    void missingFileOrDatabase();

private:
    QString write(const QByteArray& content);
    Outcome importFixture();

    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<ObjectDataBase> mDb;
};

void TestXddImporter::initTestCase()
{
    // Redirects the writable QStandardPaths locations to test directories, so a run does not touch
    // the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
}

// If a QVERIFY fails here, Qt Test skips the test function, so the tests can use mDir and mDb
// without checking them.
void TestXddImporter::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(importrunner::buildFixture(*mDb));
    // importFixture() and outOfRange() import into node 255. Their exact index lists hold only as
    // long as nothing else is stored in that node.
    QVERIFY(mDb->addNode(255, ObjectDataBase::NODE_DATA_T()));
}

void TestXddImporter::cleanup()
{
    mDb.reset();
    // Destroying the QTemporaryDir also deletes the in.xdd that write() put there.
    mDir.reset();
}

// Returns the path of the written file, or an empty string if it could not be opened or took fewer
// bytes than given. Empty content is no failure: 0 bytes written equal its size of 0, which the
// "empty file" row relies on.
QString TestXddImporter::write(const QByteArray& content)
{
    const QString path = mDir->filePath(QStringLiteral("in.xdd"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    // The destructor of the local QFile closes it on return, which flushes the buffered bytes
    // before the importer opens the path.
    return path;
}

// The range covers 0x2000 alone, so 0x1000 and 0x6000 in the list that importsObjects() expects
// show that it has no effect.
Outcome TestXddImporter::importFixture()
{
    XDDImporter importer;
    // The range is not applied: every object of the file arrives.
    importer.setIndexRange(0x2000, 0x2000);
    mDb->setDescriptionLine(0);
    return run(importer, mDb.get(), kFixture, 255);
}

void TestXddImporter::importsObjects()
{
    const Outcome outcome = importFixture();
    QVERIFY2(outcome.succeeded, qPrintable(outcome.errors.join('\n')));
    // The same value is expected after the failing runs in brokenInputs() and
    // missingFileOrDatabase().
    QCOMPARE(outcome.progress100, 1);
    QVERIFY(outcome.errors.isEmpty());
    // "zz" and "1FFFF" are no 16-bit indices and the sub-index "101" does
    // not fit 8 bits: they are not imported, and the log names them.
    QCOMPARE(mDb->getIndices(255, 0, 0xFFFF), (QList<quint16>{ 0x1000, 0x1018, 0x2000, 0x2001, 0x2002, 0x2100, 0x6000 }));
    QCOMPARE(mDb->getSubIndices(255, 0x1018, 0), (QList<quint8>{ 0, 1, 2 }));
    QCOMPARE(mDb->getSubIndices(255, 0x6000, 0), (QList<quint8>{ 0 }));
    const QString log = outcome.log.join(QLatin1Char('\n'));
    // One note for each rejected entry: two indices and one sub-index. The exact count also
    // catches notes about entries that were imported properly.
    QCOMPARE(outcome.log.size(), 3);
    QVERIFY2(log.contains(QLatin1String("\"Broken index\": the index zz")), qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("\"Too large\": the index 1FFFF")), qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("\"Input 1\": the sub-index 101")), qPrintable(log));

    ObjectDataBase::INDEX_DATA_T identity;
    QVERIFY(mDb->getIndexData(255, 0x1018, identity));
    QCOMPARE(identity.name, QStringLiteral("Identity object"));
    QCOMPARE(int(identity.objecttype), 9);
    QCOMPARE(int(identity.datatype), 0x23);
    ObjectDataBase::INDEX_DATA_T defaults;
    // The data type 5 is expected at both levels: here for the object, and in the "rw both,
    // default type" row of subObjects_data() for its sub-index 0.
    QVERIFY(mDb->getIndexData(255, 0x2002, defaults));
    QCOMPARE(int(defaults.objecttype), 7);
    QCOMPARE(int(defaults.datatype), 5);
    QCOMPARE(mDb->getDescriptionSetting(QStringLiteral("ProductName")), QStringLiteral("FD Sensor 12"));
}

// In these rows inEds is true exactly where a default value is given. Where limitsInEds is false,
// the limits are those of the data type, such as 0 to 255 for type 5, or "0" and "0" for strings.
void TestXddImporter::subObjects_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("datatype");
    QTest::addColumn<QString>("access");
    QTest::addColumn<int>("mapping");
    QTest::addColumn<int>("implementation");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<bool>("inEds");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<bool>("limitsInEds");

    // A constant keeps its PDO mapping.
    QTest::newRow("not modifiable") << 0x1000 << 0 << "Device type" << 7 << "const" << 1 << 1 << "0x00000191" << true
                                    << "0" << "4294967295" << false;
    QTest::newRow("read only") << 0x1018 << 1 << "Vendor-ID" << 7 << "ro" << 0 << 0 << "0x000001AB" << true << "0"
                               << "4294967295" << false;
    QTest::newRow("write only, no default") << 0x1018 << 2 << "Product code" << 7 << "wo" << 0 << 0 << "" << false
                                            << "0" << "4294967295" << false;
    QTest::newRow("rw receive") << 0x2000 << 0 << "Setpoint" << 6 << "rww" << 3 << 0 << "100" << true << "10" << "500"
                                << true;
    // With only a high limit, the low one stays empty instead of falling back to the type's
    // minimum, and limitsInEds is still true.
    QTest::newRow("rw transmit, high limit only") << 0x2001 << 0 << "Measured value" << 4 << "rwr" << 4 << 0 << ""
                                                  << false << "" << "1000" << true;
    QTest::newRow("rw both, default type") << 0x2002 << 0 << "Tuning" << 5 << "rw" << 1 << 0 << "" << false << "0"
                                           << "255" << false;
    QTest::newRow("array count") << 0x6000 << 0 << "Number of inputs" << 5 << "ro" << 0 << 0 << "1" << true << "0"
                                 << "255" << false;
    // Strings are no managed variables: a written one lives in the
    // application, one that is only read is a managed constant.
    QTest::newRow("written string") << 0x2100 << 1 << "Label" << 9 << "rw" << 0 << 2 << "hall" << true << "0" << "0"
                                    << false;
    QTest::newRow("read string") << 0x2100 << 2 << "Serial text" << 9 << "ro" << 0 << 1 << "" << false << "0" << "0"
                                 << false;
}

void TestXddImporter::subObjects()
{
    QFETCH(int, index);
    QFETCH(int, sub);
    QFETCH(QString, name);
    QFETCH(int, datatype);
    QFETCH(QString, access);
    QFETCH(int, mapping);
    QFETCH(int, implementation);
    QFETCH(QString, defaultValue);
    QFETCH(bool, inEds);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(bool, limitsInEds);

    QVERIFY(importFixture().succeeded);
    ObjectDataBase::SUBINDEX_DATA_T data;
    QVERIFY(mDb->getSubIndexData(255, quint16(index), quint8(sub), data));
    QCOMPARE(data.name, name);
    QCOMPARE(int(data.datatype), datatype);
    QCOMPARE(data.accesstype, access);
    QCOMPARE(int(data.pdomapping.type()), mapping);
    QCOMPARE(int(data.implementation), implementation);
    QCOMPARE(data.defaultvalue, defaultValue);
    QCOMPARE(data.defaultineds, inEds);
    // One column serves two fields: defaultineds and writedefaulttoeds have to agree.
    QCOMPARE(data.writedefaulttoeds, inEds);
    QCOMPARE(data.lowlimit, low);
    QCOMPARE(data.uplimit, high);
    QCOMPARE(data.limitineds, limitsInEds);
    // Only the "written string" row gets here. Both numbers go in as decimals with nothing between
    // them: index 0x2100 is 8448, so with sub-index 1 the name is "v_84481".
    if (implementation == 2)
        QCOMPARE(data.varname, QStringLiteral("v_%1%2").arg(index).arg(sub));
}

// Settings are compared as text, flags included. A rate that is not listed must read "0", not an
// empty string.
void TestXddImporter::deviceData_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("value");
    QTest::newRow("vendor") << "VendorName" << "Example Devices";
    QTest::newRow("order code") << "OrderCode" << "FDS-12";
    QTest::newRow("creator") << "CreatedBy" << "ozl tests";
    QTest::newRow("file version") << "FileVersion" << "1";
    QTest::newRow("rate listed") << "BaudRate_250" << "1";
    QTest::newRow("rate listed too") << "BaudRate_1000" << "1";
    QTest::newRow("rate not listed") << "BaudRate_125" << "0";
    QTest::newRow("granularity") << "Granularity" << "8";
    QTest::newRow("lss") << "LSS_Supported" << "1";
    QTest::newRow("boot-up slave") << "SimpleBootUpSlave" << "0";
    QTest::newRow("boot-up master") << "SimpleBootUpMaster" << "1";
    QTest::newRow("dummy used") << "Dummy0005" << "1";
}

void TestXddImporter::deviceData()
{
    QFETCH(QString, item);
    QFETCH(QString, value);
    QVERIFY(importFixture().succeeded);
    QCOMPARE(mDb->getDescriptionSetting(item), value);
}

// Numbers that do not fit their fields: the entry is not imported (nor
// cut to fit), and the log names it.
void TestXddImporter::outOfRange_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QList<quint16>>("indices");
    QTest::addColumn<QList<quint8>>("subIndices"); // of 0x2000

    // A valid element, so the rows using it show that a rejected object takes its good sub-indices
    // along.
    const QByteArray element = "<CANopenFDDataElement subIndex=\"00\" name=\"E\" dataType=\"0005\"/>";
    // Cut to 16 bits, 1FFFF would become FFFF. The check lists indices up to 0xFFFF, so such an
    // object would show up.
    QTest::newRow("index of 17 bits")
        << "<CANopenFDDataObject index=\"1FFFF\" name=\"O\">" + element + "</CANopenFDDataObject>"
        << "the index 1FFFF" << QList<quint16>{} << QList<quint8>{};
    // 0000 does fit 16 bits, but index 0 is refused all the same.
    QTest::newRow("index 0") << "<CANopenFDDataObject index=\"0000\" name=\"O\">" + element + "</CANopenFDDataObject>"
                             << "the index 0000" << QList<quint16>{} << QList<quint8>{};
    QTest::newRow("object data type of 17 bits")
        << "<CANopenFDDataObject index=\"2000\" name=\"O\" dataType=\"10005\">" + element + "</CANopenFDDataObject>"
        << "the data type 10005" << QList<quint16>{} << QList<quint8>{};
    QTest::newRow("object type no number")
        << "<CANopenFDDataObject index=\"2000\" name=\"O\" objectType=\"VAR\">" + element + "</CANopenFDDataObject>"
        << "the object type VAR" << QList<quint16>{} << QList<quint8>{};
    // Cut to 8 bits, 100 would become sub-index 00. Here only the element is dropped and its
    // object 0x2000 stays. The explicit QByteArray is needed because Qt Test stores a bare literal
    // as a QString, which does not match the column.
    QTest::newRow("sub-index of 9 bits")
        << QByteArray("<CANopenFDDataObject index=\"2000\" name=\"O\"><CANopenFDDataElement subIndex=\"100\" "
                      "name=\"E\"/></CANopenFDDataObject>")
        << "the sub-index 100" << QList<quint16>{ 0x2000 } << QList<quint8>{};
    QTest::newRow("element data type of 17 bits")
        << QByteArray("<CANopenFDDataObject index=\"2000\" name=\"O\"><CANopenFDDataElement subIndex=\"01\" "
                      "name=\"E\" dataType=\"1FFFF\"/></CANopenFDDataObject>")
        << "the data type 1FFFF" << QList<quint16>{ 0x2000 } << QList<quint8>{};
}

void TestXddImporter::outOfRange()
{
    QFETCH(QByteArray, object);
    QFETCH(QString, note);
    QFETCH(QList<quint16>, indices);
    QFETCH(QList<quint8>, subIndices);
    // The object 0x3000 follows the bad entry, so finding it afterwards proves that the import
    // went on.
    const QString path = write("<?xml version=\"1.0\"?><ISO15745ProfileContainer><CANopenFDObjectList>" + object
                               + "<CANopenFDDataObject index=\"3000\" name=\"Kept\"/></CANopenFDObjectList>"
                                 "</ISO15745ProfileContainer>");
    XDDImporter importer;
    const Outcome outcome = run(importer, mDb.get(), path, 255);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.errors.join('\n')));
    QCOMPARE(mDb->getIndices(255, 0, 0xFFFF), indices + QList<quint16>{ 0x3000 });
    // Also run where 0x2000 was rejected or never in the file; the list must then be empty.
    QCOMPARE(mDb->getSubIndices(255, 0x2000, 0), subIndices);
    QCOMPARE(outcome.log.size(), 1);
    QVERIFY2(outcome.log.first().contains(note), qPrintable(outcome.log.first()));
}

// Content not recognised as XDD gives the format error first, followed by the parser's error if it
// is not well-formed either. Input that breaks off after data objects were seen gives the parser's
// error alone.
void TestXddImporter::brokenInputs_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("errors"); // a part of each error text, in order

    const QString notXdd = QStringLiteral("is not in CiA 1311 XDD format");
    const QByteArray fixture = fixtureBytes();
    QTest::newRow("no data objects") << QByteArray("<?xml version=\"1.0\"?><ISO15745ProfileContainer><DeviceIdentity>"
                                                   "<productName>Other</productName></DeviceIdentity>"
                                                   "</ISO15745ProfileContainer>")
                                     << QStringList{ notXdd };
    QTest::newRow("an EDS") << QByteArray("[FileInfo]\nFileVersion=1\n[1000]\nParameterName=Device type\n")
                            << QStringList{ notXdd, QStringLiteral("line 1") };
    QTest::newRow("empty file") << QByteArray() << QStringList{ notXdd, QStringLiteral("Premature end of document") };
    // Cuts inside the start tag of object 0x2001, just before its index attribute.
    QTest::newRow("truncated") << fixture.left(fixture.indexOf("index=\"2001\""))
                               << QStringList{ QStringLiteral("Premature end of document") };
    // Drops one closing tag. The search text includes the line break and the ten spaces of
    // indentation, so after reformatting the fixture it would match nothing and the content would
    // stay well-formed.
    QTest::newRow("not well-formed") << QByteArray(fixture).replace("</CANopenFDDataObject>\n          <CANopenFDDataObject index=\"6000\"",
                                                                    "<CANopenFDDataObject index=\"6000\"")
                                     << QStringList{ QStringLiteral("line") };
    static const char binary[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x01\x02";
    // The length is passed because the data contains zero bytes: without it the array would end
    // after the first 8 bytes. The 1 taken off is the literal's terminator.
    QTest::newRow("binary") << QByteArray(binary, sizeof(binary) - 1) << QStringList{ notXdd, QStringLiteral("line 1") };
}

void TestXddImporter::brokenInputs()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, errors);
    const QString path = write(content);
    QVERIFY(!path.isEmpty());
    const auto before = importrunner::dumpDatabase(*mDb);

    XDDImporter importer;
    const Outcome outcome = run(importer, mDb.get(), path, 0);
    QVERIFY(!outcome.succeeded);
    QCOMPARE(outcome.progress100, 1);
    // Has to come before the loop: a failed QCOMPARE leaves the function, so at(i) stays within
    // the list.
    QCOMPARE(outcome.errors.size(), errors.size());
    for (int i = 0; i < errors.size(); ++i)
        QVERIFY2(outcome.errors.at(i).contains(errors.at(i)), qPrintable(outcome.errors.at(i)));
    // An empty difference means nothing was changed, even where reading stopped in the middle of
    // the objects.
    QCOMPARE(importrunner::difference(before, importrunner::dumpDatabase(*mDb)), QString());
    // With two errors, errorString() holds the later one, which is the parser's.
    QCOMPARE(importer.errorString(), outcome.errors.last());
}

void TestXddImporter::missingFileOrDatabase()
{
    const auto before = importrunner::dumpDatabase(*mDb);
    XDDImporter missing;
    // init() made a new directory for this test, so absent.xdd cannot exist.
    const Outcome noFile = run(missing, mDb.get(), mDir->filePath(QStringLiteral("absent.xdd")));
    QVERIFY(!noFile.succeeded);
    QCOMPARE(noFile.errors.size(), 1);
    QCOMPARE(noFile.progress100, 1);
    XDDImporter noDatabase;
    const Outcome withoutDb = run(noDatabase, nullptr, kFixture);
    QVERIFY(!withoutDb.succeeded);
    QCOMPARE(withoutDb.progress100, 1);
    // Covers both runs, as the dump was taken before the first.
    QCOMPARE(importrunner::difference(before, importrunner::dumpDatabase(*mDb)), QString());
}

// Creates a QCoreApplication, so the test runs without a display. The moc file has to be included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestXddImporter)
#include "tst_xddimporter.moc"
