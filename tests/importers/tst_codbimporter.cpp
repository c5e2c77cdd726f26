/*
 * Imports CODB text profiles into an ObjectDataBase and checks the objects, sub-objects and error
 * messages that come out. runImport() drives one import to its end and collects what the importer
 * signals. The shipped profiles are compared with a second, independent reading of the same files
 * and with tables of expected CiA 301 and 302 entries, for which two databases are filled once in
 * initTestCase(). The other tests write small profiles into a temporary directory and import them
 * into the database that init() creates anew. Everything is stored and read under node 0, which
 * has to be added before an import.
 */
#include "codbimporter.h"
#include "cohelper.h"
#include "objectdatabase.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <memory>

namespace {

using Sub = ObjectDataBase::SUBINDEX_DATA_T;
using Index = ObjectDataBase::INDEX_DATA_T;

// The access list expected when an object line gives none in brackets. It is compared as text, so
// the order counts.
const QString kAll = QStringLiteral("const,ro,rw,wo,rww,rwr");

// Points into the source tree, so the tests read the profiles themselves and notice when one is
// changed, added or removed.
QString profileFolder()
{
    return TestPaths::sourceDir() + QStringLiteral("/ozl/ozl_cli/resources/codb");
}

// What one import reported. Both members keep their defaults when the importer does not start, so
// a test that needs proof of a finished run compares progress100 with 1 besides looking at the
// errors.
struct Result
{
    // Counts the reports of 100 instead of just noting one, so that a run which announces its end
    // twice is noticed.
    int progress100 = 0;
    QStringList errors;
};

// Runs one import and blocks until it has ended. The defaults are the index range 0x1000 to
// 0xBFFF, no copy lines and node 0, where init() and initTestCase() set up their node. A null db
// is allowed and leaves the importer without a database, which missingFileAndDatabase() relies on.
Result runImport(ObjectDataBase* db, const QString& path, bool copies = false, quint32 first = 0x1000,
                 quint32 last = 0xBFFF, quint8 line = 0)
{
    CODBImporter importer;
    if (db)
        importer.setDatabase(db);
    importer.setFile(path);
    importer.setCurrentLine(line);
    importer.setIndexRange(first, last);
    importer.setIncludeCopies(copies);
    // The lambdas hold their own references to the result and the mutex, so both live as long as
    // the connections do.
    auto result = std::make_shared<Result>();
    auto mutex = std::make_shared<QMutex>();
    // A direct connection runs the lambda in the thread that emits, hence the mutex. A queued call
    // would need the event loop of this thread, which does not run between start() and the reading
    // of the result, so the report would be lost.
    QObject::connect(&importer, &BaseDataImporter::progress, &importer,
                     [result, mutex](quint8 p) {
                         QMutexLocker lock(mutex.get());
                         if (p == 100)
                             ++result->progress100;
                     },
                     Qt::DirectConnection);
    // importError is overloaded, and qOverload picks the variant that carries just the text. The
    // connection is direct for the same reason as above.
    QObject::connect(&importer, qOverload<QString>(&BaseDataImporter::importError), &importer,
                     [result, mutex](const QString& text) {
                         QMutexLocker lock(mutex.get());
                         result->errors.append(text);
                     },
                     Qt::DirectConnection);
    // A refused start gives the default Result: no errors and a progress100 of 0.
    if (!importer.start())
        return {};
    // The result may be read without the mutex only after this wait, when the import has ended.
    importer.wait();
    return *result;
}

// An independent reading of a CODB text: what each object and sub-object
// line says, for comparison with what the import wrote.
struct FileObject
{
    // Columns are counted from 0 here and below: the name is column 2 of a line, the kind of an
    // object column 5.
    QString name;
    QString kind;
};
// One sub-object as the file states it, with the texts unconverted: name from column 2, type from
// 7, access from 9 and default value from 19.
struct FileSub
{
    QString name;
    QString type;
    QString access;
    QString value;
};

// Fills both maps from a profile; a later line with the same key replaces the earlier one. A
// failed QVERIFY2 returns from this function only, not from the test that called it, so the caller
// still has to check that something was read.
void readProfile(const QString& path, QMap<quint16, FileObject>& objects, QMap<QPair<quint16, quint8>, FileSub>& subs)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(path));
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        // Besides comments, the copy lines starting with $ are left out, because the result is
        // compared with an import that ran without copies.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('$')))
            continue;
        QStringList f = line.split(QLatin1Char(':'));
        // Lines may end after their last filled column. Padding to 23 fields lets the code below
        // read f[19] without checking the size.
        while (f.size() < 23)
            f.append(QString());
        bool ok = false;
        // Indexes and sub-indexes are hexadecimal without a prefix: FE is sub-index 254.
        const quint16 index = quint16(f[0].toUInt(&ok, 16));
        QVERIFY2(ok, qPrintable(line));
        // An object line has an empty sub-index, so its four-digit index is followed directly by
        // two colons, as in "1201::SDO". In "1201:0:Highest" the first double colon comes later.
        if (line.indexOf(QLatin1String("::")) == 4) {
            objects.insert(index, {f[2], f[5]});
            // A VAR carries its only value on the object line, which therefore also counts as
            // sub-index 0. ARRAY and RECORD have separate lines for their sub-objects.
            if (f[5] == QLatin1String("VAR"))
                subs.insert({index, 0}, {f[2], f[7], f[9], f[19]});
        } else {
            const quint8 sub = quint8(f[1].toUInt(&ok, 16));
            QVERIFY2(ok, qPrintable(line));
            subs.insert({index, sub}, {f[2], f[7], f[9], f[19]});
        }
    }
}

} // namespace

class TestCodbImporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shippedProfiles_data();
    void shippedProfiles();
    void cia301Objects_data();
    void cia301Objects();
    void cia302Objects_data();
    void cia302Objects();
    void profileCopiesCoverRanges();

    void copyLines();
    void varObject();
    void rangeAppliesToObjectLinesOnly();
    void subObjectLimits_data();
    void subObjectLimits();
    void subObjectFields_data();
    void subObjectFields();
    void arrayTakesDataTypeOfFirstEntry();
    void profileOnTopOfAnother();

    void brokenInput_data();
    void brokenInput();
    void missingFileAndDatabase();

private:
    QString writeFile(const QByteArray& content);
    // Reads one sub-object of node 0. Without a db argument it uses mDb, the database of the
    // current test.
    Sub sub(quint16 index, quint8 subIndex, ObjectDataBase* db = nullptr);

    // Replaced before each test and each data row. The old directory deletes its files when it
    // goes.
    std::unique_ptr<QTemporaryDir> mDir;
    // Also new for each test and data row, so no test sees what another one imported.
    std::unique_ptr<ObjectDataBase> mDb;
    // The CiA 301 and 302 profiles, read once for the object tables.
    std::unique_ptr<ObjectDataBase> m301;
    std::unique_ptr<ObjectDataBase> m302;
    // Is not reset between tests, so each call of writeFile() gets a new file name.
    int mFileCount = 0;
};

// Fills the two databases that the object tables read. If a check fails here, Qt Test does not run
// the test functions, so these may take a complete import for granted.
void TestCodbImporter::initTestCase()
{
    // Makes QStandardPaths return test locations, which keeps the user's own settings and data out
    // of the tests. It comes before the first database is created.
    QStandardPaths::setTestModeEnabled(true);
    for (auto* db : {&m301, &m302}) {
        *db = std::make_unique<ObjectDataBase>();
        QVERIFY((*db)->createNewDataBase());
        // The imports write to node 0, so the node is added before they run.
        QVERIFY((*db)->addNode(0, ObjectDataBase::NODE_DATA_T()));
    }
    QCOMPARE(runImport(m301.get(), profileFolder() + "/v301.codb").errors, QStringList());
    QCOMPARE(runImport(m302.get(), profileFolder() + "/v302.codb").errors, QStringList());
}

// Qt Test calls this before each test function and data row. copyLines() also calls it by hand to
// get an empty database in the middle of a test; files written before that call are gone
// afterwards, because the directory is replaced as well.
void TestCodbImporter::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(mDb->createNewDataBase());
    QVERIFY(mDb->addNode(0, ObjectDataBase::NODE_DATA_T()));
}

void TestCodbImporter::cleanup()
{
    mDb.reset();
    mDir.reset();
}

// Writes the bytes as they are, without text mode, since brokenInput() passes zero bytes and other
// binary data. Returns an empty path if the file cannot be opened.
QString TestCodbImporter::writeFile(const QByteArray& content)
{
    const QString path = mDir->filePath(QStringLiteral("profile%1.codb").arg(++mFileCount));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The destructor of file closes it on return, so the content is on disk before the importer
    // opens the path.
    file.write(content);
    return path;
}

Sub TestCodbImporter::sub(quint16 index, quint8 subIndex, ObjectDataBase* db)
{
    Sub data;
    // The result of the read below is not checked. If it leaves data as it is, this name appears
    // in the failed comparison and tells an absent sub-object from a wrong one.
    data.name = QStringLiteral("<missing>");
    (db ? db : mDb.get())->getSubIndexData(0, index, subIndex, data);
    return data;
}

// ---- the profiles we ship --------------------------------------------------

void TestCodbImporter::shippedProfiles_data()
{
    QTest::addColumn<QString>("path");
    // Has to be in the order of QDir::Name, because the lists are compared element by element. A
    // profile added to the folder needs an entry here, or the comparison below fails before any
    // row is created.
    const QStringList expected{"v301.codb",   "v302.codb",   "v401.codb",   "v402.codb",   "v402_v3.codb",
                               "v404.codb",   "v405.codb",   "v406.codb",   "v408.codb",   "v410.codb",
                               "v413.codb",   "v415.codb",   "v416.codb",   "v417.codb",   "v418.codb",
                               "v419.codb",   "v447.codb",   "v454-2.codb", "v454-4.codb", "v454-5.codb",
                               "v454-6.codb", "v454-7.codb"};
    const QDir dir(profileFolder());
    QCOMPARE(dir.entryList({QStringLiteral("*.codb")}, QDir::Files, QDir::Name), expected);
    for (const QString& name : expected)
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

// Compares a shipped profile with the database in both directions: what the file has must be
// stored, and the database must hold nothing beyond it.
void TestCodbImporter::shippedProfiles()
{
    QFETCH(QString, path);
    // Runs without copies, matching readProfile(), which skips the copy lines.
    const Result result = runImport(mDb.get(), path);
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.progress100, 1);

    QMap<quint16, FileObject> objects;
    QMap<QPair<quint16, quint8>, FileSub> subs;
    readProfile(path, objects, subs);
    // Catches a profile that readProfile() could not open; with empty maps the loops below would
    // check nothing.
    QVERIFY(!objects.isEmpty());

    // keys() of a QMap is sorted, so this demands the same indexes in ascending order. An object
    // outside the import range of 0x1000 to 0xBFFF would show up as a difference.
    QCOMPARE(mDb->getIndices(0, 0, 0xFFFF), objects.keys());
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        Index data;
        QVERIFY(mDb->getIndexData(0, it.key(), data));
        QCOMPARE(data.name, it->name);
        // The object codes are 7 for VAR, 8 for ARRAY and 9 for RECORD.
        const int code = it->kind == QLatin1String("VAR") ? 7 : it->kind == QLatin1String("ARRAY") ? 8 : 9;
        QCOMPARE(int(data.objecttype), code);
    }
    for (auto it = subs.cbegin(); it != subs.cend(); ++it) {
        const quint16 index = it.key().first;
        const quint8 subIndex = it.key().second;
        QVERIFY2(mDb->existsSubIndex(0, index, subIndex),
                 qPrintable(QStringLiteral("%1:%2").arg(index, 4, 16).arg(subIndex)));
        const Sub data = sub(index, subIndex);
        QCOMPARE(data.name, it->name);
        // The expected number comes from the helper of the program, so this row shows only that
        // text and stored type agree. The tables for CiA 301 and 302 state the numbers themselves.
        const auto type = COHelper::mapDataTypeString(it->type);
        QVERIFY2(type != CAN::TYPE_NONE, qPrintable(it->type));
        QCOMPARE(int(data.datatype), int(type));
        QVERIFY2(COHelper::isValidAccessType(it->access), qPrintable(it->access));
        QCOMPARE(data.accesstype, it->access);
        // An empty default of a visible string is stored as a single space; other types keep the
        // empty text.
        const QString value = (type == CAN::TYPE_VISIBLE_STRING && it->value.isEmpty()) ? QStringLiteral(" ")
                                                                                         : it->value;
        QCOMPARE(data.defaultvalue, value);
    }
    // The loop above finds sub-objects that are absent. Comparing the totals also finds those that
    // the file does not contain.
    int subCount = 0;
    for (quint16 index : objects.keys())
        subCount += mDb->getSubIndices(0, index).size();
    QCOMPARE(subCount, subs.size());
}

// The data types are CANopen codes: 5, 6 and 7 are UNSIGNED8, UNSIGNED16 and UNSIGNED32, 9 is
// VISIBLE_STRING and 27 is UNSIGNED64. Default values are compared as text, so the number of
// digits and the case matter.
void TestCodbImporter::cia301Objects_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("value");

    QTest::newRow("device type") << 0x1000 << 0 << "Device type" << 7 << "ro" << "0x00000000";
    QTest::newRow("error register") << 0x1001 << 0 << "Error register" << 5 << "ro" << "0x00";
    QTest::newRow("error count") << 0x1003 << 0 << "Number of errors" << 5 << "rw" << "0x00";
    QTest::newRow("last error field") << 0x1003 << 254 << "Standard error field 254" << 7 << "ro"
                                      << "0x00000000";
    QTest::newRow("sync") << 0x1005 << 0 << "COB-ID SYNC" << 7 << "rw" << "0x00000080";
    QTest::newRow("device name") << 0x1008 << 0 << "Manufacturer device name" << 9 << "const" << " ";
    QTest::newRow("guard time") << 0x100C << 0 << "Guard time" << 6 << "rw" << "0x0000";
    QTest::newRow("life time factor") << 0x100D << 0 << "Life time factor" << 5 << "rw" << "0x00";
    QTest::newRow("save all") << 0x1010 << 1 << "Save all parameters" << 7 << "rw" << "0x00000001";
    QTest::newRow("time stamp") << 0x1012 << 0 << "COB-ID time stamp object" << 7 << "rw" << "0x00000100";
    // The import keeps the $NODEID expression as text and does not put a node-ID in.
    QTest::newRow("emcy") << 0x1014 << 0 << "COB-ID EMCY" << 7 << "rw" << "$NODEID+0x80";
    QTest::newRow("emcy inhibit") << 0x1015 << 0 << "Inhibit time EMCY" << 6 << "rw" << "0x0000";
    // 0x7F is 127, the sub-index that the next row reads as the last entry.
    QTest::newRow("consumer heartbeat") << 0x1016 << 0 << "Highest sub-index supported" << 5 << "ro" << "0x7F";
    QTest::newRow("consumer heartbeat 127") << 0x1016 << 127 << "Consumer heartbeat time 127" << 7 << "rw"
                                            << "0x00000000";
    QTest::newRow("producer heartbeat") << 0x1017 << 0 << "Producer heartbeat time" << 6 << "rw" << "0x0000";
    QTest::newRow("identity count") << 0x1018 << 0 << "Highest sub-index supported" << 5 << "const" << "0x04";
    QTest::newRow("vendor id") << 0x1018 << 1 << "Vendor-ID" << 7 << "ro" << "0x00000000";
    QTest::newRow("serial") << 0x1018 << 4 << "Serial number" << 7 << "ro" << "0x00000000";
    QTest::newRow("sync overflow") << 0x1019 << 0 << "Synchronous counter overflow value" << 5 << "rw" << "0x00";
    QTest::newRow("module list") << 0x1027 << 254 << "Module 254" << 6 << "ro" << "0x0000";
    QTest::newRow("sdo rx") << 0x1200 << 1 << "COB-ID client to server (rx)" << 7 << "ro" << "$NODEID+0x600";
    QTest::newRow("sdo tx") << 0x1200 << 2 << "COB-ID server to client (tx)" << 7 << "ro" << "$NODEID+0x580";
    QTest::newRow("sdo client node") << 0x1280 << 3 << "Node-ID of the SDO server" << 5 << "rw" << "0x00";
    QTest::newRow("rpdo1") << 0x1400 << 1 << "COB-ID used by RPDO" << 7 << "rw" << "$NODEID+0x200";
    QTest::newRow("rpdo2") << 0x1401 << 1 << "COB-ID used by RPDO" << 7 << "rw" << "$NODEID+0x300";
    QTest::newRow("rpdo3") << 0x1402 << 1 << "COB-ID used by RPDO" << 7 << "rw" << "$NODEID+0x400";
    QTest::newRow("rpdo4") << 0x1403 << 1 << "COB-ID used by RPDO" << 7 << "rw" << "$NODEID+0x500";
    // The first four RPDOs have a default COB-ID, 0x100 apart. From the fifth on the default is
    // 0x80000000, where the set bit 31 marks the PDO as not valid.
    QTest::newRow("rpdo5 invalid") << 0x1404 << 1 << "COB-ID used by RPDO" << 7 << "rw" << "0x80000000";
    QTest::newRow("rpdo transmission") << 0x1400 << 2 << "Transmission type" << 5 << "rw" << "0xFF";
    QTest::newRow("rpdo event timer") << 0x1400 << 5 << "Event timer" << 6 << "rw" << "0x0000";
    QTest::newRow("rpdo map count") << 0x1600 << 0 << "Number of mapped application objects in PDO" << 5 << "rw"
                                    << "0x00";
    QTest::newRow("rpdo map 64") << 0x1603 << 64 << "Application object 64" << 7 << "rw" << "0x00000000";
    QTest::newRow("tpdo1") << 0x1800 << 1 << "COB-ID used by TPDO" << 7 << "rw" << "$NODEID+0x180";
    QTest::newRow("tpdo2") << 0x1801 << 1 << "COB-ID used by TPDO" << 7 << "rw" << "$NODEID+0x280";
    QTest::newRow("tpdo3") << 0x1802 << 1 << "COB-ID used by TPDO" << 7 << "rw" << "$NODEID+0x380";
    QTest::newRow("tpdo4") << 0x1803 << 1 << "COB-ID used by TPDO" << 7 << "rw" << "$NODEID+0x480";
    QTest::newRow("tpdo inhibit") << 0x1800 << 3 << "Inhibit time" << 6 << "rw" << "0x0000";
    QTest::newRow("tpdo sync start") << 0x1800 << 6 << "SYNC start value" << 5 << "rw" << "0x00";
    QTest::newRow("tpdo map 1") << 0x1A00 << 1 << "Application object 1" << 7 << "rw" << "0x00000000";
    QTest::newRow("scanner") << 0x1FA0 << 254 << "Scan 254" << 7 << "rw" << "0x00000000";
    QTest::newRow("dispatcher") << 0x1FD0 << 1 << "Dispatch 1" << 27 << "rw" << "0x0000000000000000";
}

void TestCodbImporter::cia301Objects()
{
    QFETCH(int, index);
    QFETCH(int, sub);
    QFETCH(QString, name);
    QFETCH(int, dataType);
    QFETCH(QString, access);
    QFETCH(QString, value);

    // The CiA 302 profile carries the CiA 301 objects unchanged.
    for (ObjectDataBase* db : {m301.get(), m302.get()}) {
        // The fetched number sub hides the method of that name, so the database is asked directly.
        // That also allows checking the return value.
        Sub data;
        QVERIFY(db->getSubIndexData(0, quint16(index), quint8(sub), data));
        QCOMPARE(data.name, name);
        QCOMPARE(int(data.datatype), dataType);
        QCOMPARE(data.accesstype, access);
        QCOMPARE(data.defaultvalue, value);
    }
}

// The column highest is the highest sub-index and entryType the data type of the entries, with 15
// for DOMAIN. For a VAR, object code 7, entryType is the type of the object itself and highest is
// not looked at.
void TestCodbImporter::cia302Objects_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("objectCode");
    QTest::addColumn<int>("highest");
    QTest::addColumn<int>("entryType");

    QTest::newRow("store dcf") << 0x1F20 << 8 << 127 << 15;
    QTest::newRow("concise dcf") << 0x1F22 << 8 << 127 << 15;
    QTest::newRow("configure slave") << 0x1F25 << 8 << 128 << 7;
    QTest::newRow("program data") << 0x1F50 << 8 << 1 << 15;
    QTest::newRow("program control") << 0x1F51 << 8 << 1 << 5;
    QTest::newRow("nmt startup") << 0x1F80 << 7 << 0 << 7;
    QTest::newRow("slave assignment") << 0x1F81 << 8 << 127 << 7;
    QTest::newRow("request nmt") << 0x1F82 << 8 << 128 << 5;
    QTest::newRow("device type identification") << 0x1F84 << 8 << 127 << 7;
    QTest::newRow("serial numbers") << 0x1F88 << 8 << 127 << 7;
    QTest::newRow("boot time") << 0x1F89 << 7 << 0 << 7;
    QTest::newRow("flying master") << 0x1F90 << 8 << 6 << 6;
}

void TestCodbImporter::cia302Objects()
{
    QFETCH(int, index);
    QFETCH(int, objectCode);
    QFETCH(int, highest);
    QFETCH(int, entryType);

    Index object;
    QVERIFY(m302->getIndexData(0, quint16(index), object));
    QCOMPARE(int(object.objecttype), objectCode);
    // Holds for arrays as well, because an array takes over the data type of its first entry.
    QCOMPARE(int(object.datatype), entryType);
    if (objectCode == 7)
        return;
    const QList<quint8> subs = m302->getSubIndices(0, quint16(index));
    // Sub-index 0 counts too, so a highest sub-index of 127 means 128 entries. Together with the
    // check of the last one this leaves no room for gaps.
    QCOMPARE(subs.size(), highest + 1);
    QCOMPARE(int(subs.last()), highest);
    // Sub-index 0 states the highest sub-index with two upper-case hexadecimal digits: 128 gives
    // 0x80 and 6 gives 0x06.
    QCOMPARE(sub(quint16(index), 0, m302.get()).defaultvalue,
             QStringLiteral("0x") + QString::number(highest, 16).toUpper().rightJustified(2, QLatin1Char('0')));
    const Sub entry = sub(quint16(index), 1, m302.get());
    QCOMPARE(int(entry.datatype), entryType);
    if (entryType == CAN::TYPE_DOMAIN) {
        QCOMPARE(entry.implementation, quint8(2));
        // The variable name joins the index in decimal and the sub-index: 0x1F20 is 7968, so entry
        // 1 is called v_79681.
        QCOMPARE(entry.varname, QStringLiteral("v_%1%2").arg(index).arg(1));
    }
}

void TestCodbImporter::profileCopiesCoverRanges()
{
    // With copies the CiA 301 profile fills the SDO, PDO and MPDO ranges;
    // the copied PDOs are not valid.
    QCOMPARE(runImport(mDb.get(), profileFolder() + "/v301.codb", true).errors, QStringList());
    // Both ends belong to the range, so the last copy of each block is checked too.
    for (const auto& range : {qMakePair(0x1200, 0x12FF), qMakePair(0x1400, 0x1BFF), qMakePair(0x1FA0, 0x1FFF)}) {
        for (int index = range.first; index <= range.second; ++index)
            QVERIFY2(mDb->existsIndex(0, quint16(index)), qPrintable(QString::number(index, 16)));
    }
    QCOMPARE(sub(0x15FF, 1).defaultvalue, QStringLiteral("0x80000000"));
    QCOMPARE(sub(0x19FF, 1).defaultvalue, QStringLiteral("0x80000000"));
    // Sub-index 0 and 64 mapping entries.
    QCOMPARE(mDb->getSubIndices(0, 0x1BFF).size(), 65);
    // Ends the block of SDO servers, whose entry 3 names the client. In the block from 0x1280 on
    // the same entry names the server.
    QCOMPARE(sub(0x127F, 3).name, QStringLiteral("Node-ID of the SDO client"));
    QCOMPARE(int(sub(0x1FFF, 254).datatype), int(CAN::TYPE_UNSIGNED64));
}

// ---- the line format --------------------------------------------------------

void TestCodbImporter::copyLines()
{
    // In a copy line the target stands left of the equals sign and the source right: 1202 becomes
    // a copy of 1201. Text after the two indexes is ignored.
    const QByteArray content = "# profile\n"
                               "1201::SDO server parameter:O::RECORD\n"
                               "1201:0:Highest sub-index supported:::::UNSIGNED8::const:a[const,ro]:::::::::0x03\n"
                               "1201:1:COB-ID client to server:::::UNSIGNED32::rw:a[rw]:::::::::0x80000000\n"
                               "$1202=1201 trailing text is ignored\n";
    QCOMPARE(runImport(mDb.get(), writeFile(content), false).errors, QStringList());
    QVERIFY(mDb->existsIndex(0, 0x1201));
    QVERIFY(!mDb->existsIndex(0, 0x1202));

    // Starts over with an empty database, so that 0x1202 can come only from the second import. The
    // file is written again because its directory was replaced.
    init();
    QCOMPARE(runImport(mDb.get(), writeFile(content), true).errors, QStringList());
    Index copy;
    QVERIFY(mDb->getIndexData(0, 0x1202, copy));
    QCOMPARE(copy.name, QStringLiteral("SDO server parameter"));
    QCOMPARE(int(copy.objecttype), 9);
    QCOMPARE(mDb->getSubIndices(0, 0x1202), (QList<quint8>{0, 1}));
    QCOMPARE(sub(0x1202, 1).defaultvalue, QStringLiteral("0x80000000"));

    // A copy of a source that is not defined (yet) copies nothing.
    init();
    // The copy line stands before its source. Lines take effect in file order, so 0x1301 is not
    // there yet; this is not an error, and the object itself is still imported.
    QCOMPARE(runImport(mDb.get(), writeFile("$1302=1301\n1301::Later:O::RECORD\n"), true).errors, QStringList());
    QVERIFY(!mDb->existsIndex(0, 0x1302));
    QVERIFY(mDb->existsIndex(0, 0x1301));
}

void TestCodbImporter::varObject()
{
    // One line for each case: all fields given, fields left out, a flag without a list, and fields
    // with blanks around them. Column 3 is the category, 10 the flag with its access list, 19 the
    // default value, 21 the PDO flag and 22 its qualifier.
    const QString path = writeFile("2000::Speed:M::VAR::UNSIGNED16::rw::::::::::0::y:\n"
                                   "2001::Text:O::VAR::VISIBLE_STRING::::::::::::::::\n"
                                   "2002::Blob:O::VAR::DOMAIN::rw:x::::::::::::d\n"
                                   "2003::Narrow:C::VAR::UNSIGNED8::ro:x[ro,const]::::::::::: y \n");
    QCOMPARE(runImport(mDb.get(), path).errors, QStringList());

    Index object;
    QVERIFY(mDb->getIndexData(0, 0x2000, object));
    QCOMPARE(object.name, QStringLiteral("Speed"));
    QCOMPARE(int(object.objecttype), 7);
    QCOMPARE(int(object.datatype), 6);
    QCOMPARE(int(object.category), int(CANopen::Mandatory));
    // The object line of a VAR also creates sub-index 0, which gets the name of the object.
    Sub s = sub(0x2000, 0);
    QCOMPARE(s.name, QStringLiteral("Speed"));
    QCOMPARE(s.defaultvalue, QStringLiteral("0"));
    QCOMPARE(s.accesstype, QStringLiteral("rw"));
    // Without limits in the file the full range of the type is stored, here that of UNSIGNED16.
    QCOMPARE(s.lowlimit, QStringLiteral("0"));
    QCOMPARE(s.uplimit, QStringLiteral("65535"));
    QCOMPARE(s.allowedaccesstypes, kAll);
    QCOMPARE(s.pdomapping.type(), PDOMapping::Optional);

    s = sub(0x2001, 0);
    // The access column is empty, and ro is the default.
    QCOMPARE(s.accesstype, QStringLiteral("ro"));
    QCOMPARE(s.defaultvalue, QStringLiteral(" "));
    // The size fits the single space that stands in for the empty string.
    QCOMPARE(s.size, 1u);
    QCOMPARE(s.implementation, quint8(1));
    QCOMPARE(s.pdomapping.type(), PDOMapping::NotMappable);

    // A flag without a list keeps the default list; "d" maps when no flag.
    s = sub(0x2002, 0);
    QCOMPARE(s.allowedaccesstypes, kAll);
    QCOMPARE(s.implementation, quint8(2));
    // 0x2002 is 8194 in decimal, followed by sub-index 0.
    QCOMPARE(s.varname, QStringLiteral("v_81940"));
    QCOMPARE(s.pdomapping.type(), PDOMapping::Optional);

    s = sub(0x2003, 0);
    // The list is kept in the order of the file, not in that of kAll.
    QCOMPARE(s.allowedaccesstypes, QStringLiteral("ro,const"));
    QCOMPARE(s.pdomapping.type(), PDOMapping::Optional); // trimmed for VAR objects
    QVERIFY(mDb->getIndexData(0, 0x2003, object));
    QCOMPARE(int(object.category), int(CANopen::Conditional));
}

// Pins down that the index range filters object lines but lets sub-object lines through. With a
// range ending at 0x1FFF the object 0x6000 is absent, yet its sub-objects are stored.
void TestCodbImporter::rangeAppliesToObjectLinesOnly()
{
    const QString path = writeFile("1000::Device type:M::VAR::UNSIGNED32::ro\n"
                                   "6000::Read input:O::ARRAY\n"
                                   "6000:0:Highest sub-index supported:::::UNSIGNED8::ro:a[ro]\n"
                                   "6000:1:Input 1:::::UNSIGNED8::ro:a[ro]\n");
    QCOMPARE(runImport(mDb.get(), path, false, 0x1000, 0x1FFF).errors, QStringList());
    QVERIFY(mDb->existsIndex(0, 0x1000));
    QVERIFY(!mDb->existsIndex(0, 0x6000));
    QVERIFY(mDb->existsSubIndex(0, 0x6000, 0));
    QVERIFY(mDb->existsSubIndex(0, 0x6000, 1));
}

// Limits are stored as decimal text, whatever notation the file uses. The columns low and high are
// the texts in the file.
void TestCodbImporter::subObjectLimits_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<QString>("expectedLow");
    QTest::addColumn<QString>("expectedHigh");

    QTest::newRow("hexadecimal") << "UNSIGNED32" << "0x00000080" << "0xBFFFFFFF" << "128" << "3221225471";
    // $NODEID counts as 127, the highest node-ID: 0x600 + 127 = 1663.
    QTest::newRow("node-id") << "UNSIGNED32" << "0x581" << "$NODEID+0x600" << "1409" << "1663";
    QTest::newRow("decimal") << "UNSIGNED8" << "1" << "127" << "1" << "127";
    QTest::newRow("larger of both") << "UNSIGNED8" << "0x00" << "0x40" << "0" << "64";
    // An empty lower limit selects the full range of the type, and the given upper limit of 99 is
    // dropped. The letters d and n in the next rows do the same.
    QTest::newRow("empty low") << "UNSIGNED16" << "" << "99" << "0" << "65535";
    QTest::newRow("d") << "INTEGER8" << "d" << "5" << "-128" << "127";
    QTest::newRow("n") << "UNSIGNED8" << "n" << "" << "0" << "255";
    // Text without a number gives 0, and here the empty upper limit is 0 as well, not the maximum
    // of the type.
    QTest::newRow("no number") << "UNSIGNED8" << "min" << "" << "0" << "0";
    QTest::newRow("negative limits keep their sign") << "INTEGER16" << "-5" << "-1" << "-5" << "-1";
    QTest::newRow("negative hexadecimal") << "INTEGER16" << "-0x10" << "0x7FFF" << "-16" << "32767";
    QTest::newRow("most negative 32-bit") << "INTEGER32" << "-2147483648" << "2147483647" << "-2147483648"
                                          << "2147483647";
    // Both columns hold the numbers 1 and 10. The lower limit becomes 1 and the upper one 10; with
    // the dash taken as a sign, -10 would turn up.
    QTest::newRow("a dash between numbers is no sign") << "INTEGER8" << "1-10" << "1-10" << "1" << "10";
}

void TestCodbImporter::subObjectLimits()
{
    QFETCH(QString, type);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(QString, expectedLow);
    QFETCH(QString, expectedHigh);

    // The limits are columns 15 and 17. There is no object line for 1400, as a sub-object line is
    // imported without one.
    const QString line = QStringLiteral("1400:1:Entry:::::%1::rw:a[rw]:::::%2::%3::0::n\n").arg(type, low, high);
    QCOMPARE(runImport(mDb.get(), writeFile(line.toUtf8())).errors, QStringList());
    const Sub s = sub(0x1400, 1);
    QCOMPARE(s.lowlimit, expectedLow);
    QCOMPARE(s.uplimit, expectedHigh);
}

// The column field is a key of the map in subObjectFields(), and expected is the value as text.
// This lets one table check members of different types.
void TestCodbImporter::subObjectFields_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    const QByteArray array = "2100::Table:O::ARRAY\n";
    QTest::newRow("empty default on sub 1") << QByteArray("1400:1:X:::::UNSIGNED8::rw:a[rw]\n") << 0x1400 << 1
                                            << "writedefault" << "0";
    // Sub-index 0 is marked for writing even without a default value, while the row above shows
    // that other sub-indexes are not.
    QTest::newRow("empty default on sub 0") << QByteArray("1400:0:X:::::UNSIGNED8::ro:a[ro]\n") << 0x1400 << 0
                                            << "writedefault" << "1";
    QTest::newRow("default given") << QByteArray("1400:2:X:::::UNSIGNED8::rw:a[rw]:::::::::5\n") << 0x1400 << 2
                                   << "writedefault" << "1";
    // 0x1F50 is 8016 in decimal, followed by sub-index 1.
    QTest::newRow("domain variable name") << QByteArray("1F50:1:Program:::::DOMAIN::wo:a[wo]\n") << 0x1F50 << 1
                                          << "varname" << "v_80161";
    QTest::newRow("domain implementation") << QByteArray("1F50:1:Program:::::DOMAIN::wo:a[wo]\n") << 0x1F50
                                           << 1 << "implementation" << "2";
    QTest::newRow("string default") << QByteArray("1008:0:Name:::::VISIBLE_STRING::const:a[const]\n") << 0x1008
                                    << 0 << "default" << " ";
    QTest::newRow("string size") << QByteArray("1008:0:Name:::::VISIBLE_STRING::const:a[const]\n") << 0x1008 << 0
                                 << "size" << "1";
    QTest::newRow("missing access") << QByteArray("1400:1:X:::::UNSIGNED8\n") << 0x1400 << 1 << "access" << "ro";
    QTest::newRow("allowed list") << QByteArray("1400:1:X:::::UNSIGNED8::rw:a[ro,rw]\n") << 0x1400 << 1
                                  << "allowed" << "ro,rw";
    // Differs from an object line: there a flag without a list gives the full list, here the list
    // stays empty.
    QTest::newRow("flag without list") << QByteArray("1400:1:X:::::UNSIGNED8::rw:a\n") << 0x1400 << 1 << "allowed"
                                       << "";
    QTest::newRow("mapped") << QByteArray("1400:1:X:::::UNSIGNED8::rw:a[rw]:::::::::0::y\n") << 0x1400 << 1
                            << "pdo" << "1";
    // With an empty PDO flag the d in the column after it makes the entry mappable.
    QTest::newRow("mapped by qualifier") << QByteArray("1400:1:X:::::UNSIGNED8::rw:a[rw]:::::::::0:::d\n")
                                         << 0x1400 << 1 << "pdo" << "1";
    // For sub-objects the blank before y counts, so the entry is not mappable. varObject() shows
    // the opposite for object lines.
    QTest::newRow("flag not trimmed") << QByteArray("1400:1:X:::::UNSIGNED8::rw:a[rw]:::::::::0:: y\n") << 0x1400
                                      << 1 << "pdo" << "0";
    QTest::newRow("hex sub-index") << QByteArray("1003:FE:Last:::::UNSIGNED32::ro:a[ro]\n") << 0x1003 << 254
                                   << "name" << "Last";
    // The object line comes first so that the sub-object is known to belong to an array. The next
    // row has the same setup below 0x2000 and expects 0.
    QTest::newRow("array sub 0 above 0x2000") << array + "2100:0:Count:::::UNSIGNED8::ro:a[ro]\n" << 0x2100 << 0
                                              << "implementation" << "1";
    QTest::newRow("array sub 0 below 0x2000") << QByteArray("1016::Hb:O::ARRAY\n1016:0:N:::::UNSIGNED8::ro:a\n")
                                              << 0x1016 << 0 << "implementation" << "0";
    QTest::newRow("quote is data") << QByteArray("1400:1:O'Brien \"x\":::::UNSIGNED8::rw:a[rw]\n") << 0x1400 << 1
                                   << "name" << "O'Brien \"x\"";
}

void TestCodbImporter::subObjectFields()
{
    QFETCH(QByteArray, line);
    QFETCH(int, index);
    QFETCH(int, sub);
    QFETCH(QString, field);
    QFETCH(QString, expected);

    QCOMPARE(runImport(mDb.get(), writeFile(line)).errors, QStringList());
    QVERIFY(mDb->existsSubIndex(0, quint16(index), quint8(sub)));
    // The fetched number sub hides the method, hence this->.
    const Sub s = this->sub(quint16(index), quint8(sub));
    const QMap<QString, QString> values{{"writedefault", QString::number(s.writedefaulttoeds)},
                                        {"varname", s.varname},
                                        {"implementation", QString::number(s.implementation)},
                                        {"default", s.defaultvalue},
                                        {"size", QString::number(s.size)},
                                        {"access", s.accesstype},
                                        {"allowed", s.allowedaccesstypes},
                                        {"pdo", QString::number(int(s.pdomapping.type()))},
                                        {"name", s.name}};
    // value() returns an empty text for an unknown key, which would match a row that expects an
    // empty text. This check catches a misspelt field name.
    QVERIFY(values.contains(field));
    QCOMPARE(values.value(field), expected);
}

// The type of an array comes from sub-index 1. The entries have three different types, so taking
// it from sub-index 0 or 2 would give 5 or 6 instead of 4.
void TestCodbImporter::arrayTakesDataTypeOfFirstEntry()
{
    const QString path = writeFile("2100::Table:O::ARRAY\n"
                                   "2100:0:Count:::::UNSIGNED8::ro:a[ro]\n"
                                   "2100:1:First:::::INTEGER32::rw:a[rw]\n"
                                   "2100:2:Second:::::UNSIGNED16::rw:a[rw]\n"
                                   "2101::Rec:O::RECORD\n"
                                   "2101:1:First:::::INTEGER32::rw:a[rw]\n");
    QCOMPARE(runImport(mDb.get(), path).errors, QStringList());
    Index object;
    QVERIFY(mDb->getIndexData(0, 0x2100, object));
    QCOMPARE(int(object.datatype), 4);
    // Setting the data type later must not lose the name from the object line.
    QCOMPARE(object.name, QStringLiteral("Table"));
    QVERIFY(mDb->getIndexData(0, 0x2101, object));
    QCOMPARE(int(object.datatype), 5); // records keep theirs
}

// A second profile with only sub-object lines changes the entries it names. The number of objects,
// the other entries of 0x1400 and its name stay as the first profile left them.
void TestCodbImporter::profileOnTopOfAnother()
{
    QCOMPARE(runImport(mDb.get(), profileFolder() + "/v301.codb").errors, QStringList());
    const int before = mDb->getIndices(0).size();
    const QString path = writeFile("1400:1:COB-ID used by RPDO:::::UNSIGNED32::rw:a[rw]:::::::::0x00000201::n\n"
                                   "1400:2:Transmission type:::::UNSIGNED8::rw:a[rw]:::::::::0x01::n\n");
    QCOMPARE(runImport(mDb.get(), path).errors, QStringList());
    QCOMPARE(mDb->getIndices(0).size(), before);
    // The first profile had $NODEID+0x200 here.
    QCOMPARE(sub(0x1400, 1).defaultvalue, QStringLiteral("0x00000201"));
    QCOMPARE(sub(0x1400, 2).defaultvalue, QStringLiteral("0x01"));
    QCOMPARE(sub(0x1400, 5).name, QStringLiteral("Event timer"));
    Index object;
    QVERIFY(mDb->getIndexData(0, 0x1400, object));
    QCOMPARE(object.name, QStringLiteral("RPDO communication parameter"));
}

// ---- broken input -------------------------------------------------------------

void TestCodbImporter::brokenInput_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("copies");
    QTest::addColumn<QString>("message");

    // Valid lines come first, so there is something that could wrongly reach the database before
    // the fault is met. They also make the appended line the fourth.
    const QByteArray good = "2000::Good:O::VAR::UNSIGNED8::rw\n2001::Record:O::RECORD\n2001:1:A:::::UNSIGNED8\n";
    QTest::newRow("object index") << good + "20G0::Bad:O::VAR::UNSIGNED8\n" << false
                                  << "line 4: invalid object index \"20G0\".";
    QTest::newRow("sub-object index") << good + "x:1:Bad:::::UNSIGNED8\n" << false
                                      << "line 4: invalid object index \"x\".";
    QTest::newRow("sub-index") << good + "2001:ZZ:Bad:::::UNSIGNED8\n" << false
                               << "line 4: invalid sub-index \"ZZ\" of object 0x2001.";
    // Sub-indexes are hexadecimal, so 100 is 256, one more than a byte can hold.
    QTest::newRow("sub-index too large") << good + "2001:100:Bad:::::UNSIGNED8\n" << false
                                         << "line 4: invalid sub-index \"100\" of object 0x2001.";
    QTest::newRow("object kind") << good + "\n2002::Bad:O::STRUCT\n" << false
                                 << "line 5: unknown object kind \"STRUCT\" (expected VAR, ARRAY or RECORD).";
    QTest::newRow("variable data type") << good + "2002::Bad:O::VAR::UNSIGNED99\n" << false
                                        << "line 4: unknown data type \"UNSIGNED99\".";
    QTest::newRow("sub-object data type") << good + "2001:2:Bad:::::U8X\n" << false
                                          << "line 4: unknown data type \"U8X\".";
    QTest::newRow("copy line") << good + "$12=2000\n" << true
                               << "line 4: malformed copy line \"$12=2000\" (expected $tttt=ssss).";
    // The form of a copy line is checked even when copies are turned off.
    QTest::newRow("copy line ignored copies") << good + "$2003-2000\n" << false
                                              << "line 4: malformed copy line \"$2003-2000\" (expected $tttt=ssss).";
    // The length is passed because the data starts with a zero byte, at which a plain C string
    // would end. Only the start of the message is compared, as the rest would repeat the binary
    // data.
    QTest::newRow("binary") << good + QByteArray("\x00\x01\xff\xfe::\x02", 7) + "\n" << false << "line 4: ";
}

// An import is all or nothing: one faulty line keeps the whole file out of the database, including
// the valid lines before it.
void TestCodbImporter::brokenInput()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, copies);
    QFETCH(QString, message);

    // Something has to be in the database beforehand to show that a failed import leaves it alone.
    Index existing;
    existing.name = QStringLiteral("Existing");
    QVERIFY(mDb->addIndex(0, 0x1000, existing));
    Sub existingSub;
    existingSub.defaultvalue = QStringLiteral("7");
    QVERIFY(mDb->addSubIndex(0, 0x1000, 0, existingSub));

    const QString path = writeFile(content);
    const Result result = runImport(mDb.get(), path, copies);
    // The end is reported after a failure too, and there is just one message for the file.
    QCOMPARE(result.progress100, 1);
    QCOMPARE(result.errors.size(), 1);
    QVERIFY2(result.errors.first().startsWith(path + ", " + message), qPrintable(result.errors.first()));

    // Nothing of the file reached the project, and what was there stays.
    QCOMPARE(mDb->getIndices(0, 0, 0xFFFF), QList<quint16>{0x1000});
    QCOMPARE(mDb->getIndexName(0, 0x1000), QStringLiteral("Existing"));
    QCOMPARE(sub(0x1000, 0).defaultvalue, QStringLiteral("7"));
    // Sub-objects can be stored without their object, as rangeAppliesToObjectLinesOnly() shows, so
    // the list of indexes alone does not prove that this valid entry was kept out.
    QVERIFY(!mDb->existsSubIndex(0, 0x2001, 1));
}

// A run that cannot work still starts, sends one message and reports 100 once, so a caller waiting
// for the end is not left hanging.
void TestCodbImporter::missingFileAndDatabase()
{
    Result result = runImport(mDb.get(), mDir->filePath("missing.codb"));
    QCOMPARE(result.progress100, 1);
    QCOMPARE(result.errors.size(), 1);
    QVERIFY2(result.errors.first().startsWith("Cannot read the profile database"), qPrintable(result.errors.first()));
    QVERIFY(mDb->getIndices(0, 0, 0xFFFF).isEmpty());

    // The file exists, so the error can come only from the database that was not set.
    result = runImport(nullptr, profileFolder() + "/v401.codb");
    QCOMPARE(result.progress100, 1);
    QCOMPARE(result.errors, QStringList{"No project database to import into."});
}

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestCodbImporter)
#include "tst_codbimporter.moc"
