/*
 * Drives the EDS, CSV, documentation text and project importers, and the modifier that applies
 * setting files, against a real project database, then checks the stored objects, settings and
 * messages. Most tests write a small input file, configure an importer and call run(), which
 * starts the importer's thread, waits for it and hands back the errors it signalled. Database,
 * file, line and index range are set before the start, and results are read after the wait. init()
 * and cleanup() give every test row its own temporary directory and project, so rows do not depend
 * on one another.
 */
#include "basedataimporter.h"
#include "csvimporter.h"
#include "databasemodifier.h"
#include "doctxtimporter.h"
#include "edsimporter.h"
#include "importrunner.h"
#include "objectdatabase.h"
#include "pxapimporter.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

// Lets lists of sub-index addresses serve as test data columns: addColumn() and QFETCH pass values
// through QVariant, which needs the type declared.
Q_DECLARE_METATYPE(QList<SubAddress>)

namespace {

using Sub = ObjectDataBase::SUBINDEX_DATA_T;
using Index = ObjectDataBase::INDEX_DATA_T;

// A minimal EDS around the given object sections; `lists` are the indices
// of the MandatoryObjects list.
QByteArray eds(const QByteArray& deviceInfo, const QByteArray& objects)
{
    // deviceInfo continues the [DeviceInfo] section, so it must consist of complete key lines with
    // their line ends; objects must hold whole sections. MandatoryObjects names 0x1000 and nothing
    // else, yet tests expect appended objects to be imported too. Adding or removing a line here
    // shifts the line numbers that edsSkippedSectionsNoted() expects.
    return "[FileInfo]\nFileVersion=1\nFileRevision=2\nCreatedBy=tester, with comma\n\n"
           "[DeviceInfo]\nVendorName=Vendor\nProductName=Product\n"
        + deviceInfo
        + "\n[DummyUsage]\nDummy0004=1\n\n[Comments]\nLines=2\nLine1=first\nLine2=second\n\n"
          "[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n\n"
          "[1000]\nParameterName=Device type\nObjectType=0x7\nDataType=0x0007\nAccessType=ro\n"
          "DefaultValue=0x191\nPDOMapping=0\n\n"
        + objects;
}

// The two lines starting with ;; are what the tests expect back as the object's description. Type
// 0x0006 with no limits given lets a test see which limits the import fills in.
const QByteArray kVarObject = "[2000]\nParameterName=Speed\nObjectType=0x7\nDataType=0x0006\nAccessType=rw\n"
                              "DefaultValue=12\nPDOMapping=1\n;;Speed of the motor\n;;in rpm\n\n";

struct Job
{
    // Counts how often the importer reported 100 percent. Tests expect exactly 1 even for a job
    // that fails, so a job without an end report or with two of them is noticed.
    int progress100 = 0;
    QStringList errors;
};

// Runs the importer in its thread and waits for it.
Job run(BaseDataImporter& importer)
{
    // The counters are held by shared pointers because the connected lambdas live as long as the
    // importer, which outlasts this function. References to local variables would dangle if the
    // importer signalled again later.
    auto job = std::make_shared<Job>();
    auto hundreds = std::make_shared<std::atomic<int>>(0);
    // The direct connection runs the lambda in the thread that emits the signal. The test thread
    // blocks in wait() without an event loop, so queued calls would not have arrived when the
    // results are read. That is also why the counter is atomic and the error list has a mutex.
    QObject::connect(&importer, &BaseDataImporter::progress, &importer,
                     [hundreds](quint8 p) {
                         if (p == 100)
                             ++*hundreds;
                     },
                     Qt::DirectConnection);
    auto errors = std::make_shared<QStringList>();
    auto mutex = std::make_shared<QMutex>();
    // importError is overloaded, so qOverload selects the variant that carries a text.
    QObject::connect(&importer, qOverload<QString>(&BaseDataImporter::importError), &importer,
                     [errors, mutex](const QString& text) {
                         QMutexLocker locker(mutex.get());
                         errors->append(text);
                     },
                     Qt::DirectConnection);
    // A refused start gives a job with zero reports and no errors, which differs from a job that
    // ran and failed.
    if (!importer.start())
        return *job;
    // The thread has to be finished before the counters are copied; read earlier, they could miss
    // the last signals.
    importer.wait();
    job->progress100 = *hundreds;
    job->errors = *errors;
    return *job;
}

} // namespace

// Qt Test runs initTestCase() once, and init() and cleanup() around every test function and every
// data row. The private slots are the tests; writeFile() is declared outside them so that it is
// not run as one.
class TestImporters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bitLengthToDataType_data();
    void bitLengthToDataType();
    void bitLengthToFittingDataType_data();
    void bitLengthToFittingDataType();
    void uniqueVariableNames();
    void freshImporterAndMissingDatabase();

    void edsObjectsAndInfo();
    void edsReplacesObjectsAndKeepsOthers();
    void edsPdoObjects_data();
    void edsPdoObjects();
    void edsDcfValues_data();
    void edsDcfValues();
    void edsParameterValueWithoutDefault();
    void edsImplementationOfStrings_data();
    void edsImplementationOfStrings();
    void edsGranularity_data();
    void edsGranularity();
    void edsCompactArray();
    void edsDescriptionLineSuffix();
    void edsFileInfoWithoutJob();
    void edsGarbledFileLeavesProject();
    void edsNumbersOutsideTheirTypes();
    void edsSkippedSectionsNoted_data();
    void edsSkippedSectionsNoted();

    void csvSeparator_data();
    void csvSeparator();
    void csvQuotedFields_data();
    void csvQuotedFields();
    void csvObjectRules();
    void csvInstructionLists_data();
    void csvInstructionLists();
    void csvDomainAndVirtual_data();
    void csvDomainAndVirtual();
    void csvRowLineAndRollback();
    void csvNumbersOutsideTheirTypes_data();
    void csvNumbersOutsideTheirTypes();

    void docTextRoundTrip();
    void docTextGroupLines_data();
    void docTextGroupLines();

    void pxapCopiesRangeIntoWorkingLine();
    void pxapCopiesGroupsBeyondTheLineByDirection_data();
    void pxapCopiesGroupsBeyondTheLineByDirection();
    void pxapRefusesWhatIsNoProject();

    void modifierSetFile_data();
    void modifierSetFile();
    void modifierLines_data();
    void modifierLines();
    void modifierFailingLineStops();

private:
    // Returns the full path of the new file, or an empty string if it could not be opened.
    QString writeFile(const QString& name, const QByteArray& content);

    // Declared before mDb, so that even without cleanup() the members are destroyed in the right
    // order: the project first, then the directory.
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<ObjectDataBase> mDb;
};

void TestImporters::initTestCase()
{
    // Redirects the standard paths to test locations before a project or importer is created.
    QStandardPaths::setTestModeEnabled(true);
}

void TestImporters::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    // A failed QVERIFY returns from init(), and Qt Test then skips the test body, so the tests may
    // use both pointers without checking them.
    QVERIFY(mDir->isValid());
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(mDb->createNewDataBase());
}

void TestImporters::cleanup()
{
    // Releases in the reverse order of init(), so the project is closed before the directory is
    // deleted.
    mDb.reset();
    mDir.reset();
}

QString TestImporters::writeFile(const QString& name, const QByteArray& content)
{
    const QString path = mDir->filePath(name);
    // Opened without the text flag, so line ends are written exactly as given. The file is closed,
    // and thereby flushed, when the QFile goes out of scope, before the caller passes the path to
    // an importer.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

// ---- base ---------------------------------------------------------------

void TestImporters::bitLengthToDataType_data()
{
    // The expected type is the numeric data type code, with 0 for lengths that have no type of
    // their own, such as 9 or 63 bits. A length of 0 has its own code, 121, and lengths above 64
    // become an octet string, code 10.
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("isSigned");
    QTest::addColumn<int>("type");
    QTest::newRow("0") << 0 << 0 << 121;
    QTest::newRow("1") << 1 << 0 << 1;
    QTest::newRow("8 signed") << 8 << 1 << 2;
    QTest::newRow("8 unsigned") << 8 << 0 << 5;
    // The flag counts as signed only when it is 1: the value 2 gives the unsigned code 5, just as
    // 0 does.
    QTest::newRow("8 other flag") << 8 << 2 << 5;
    QTest::newRow("9 none") << 9 << 0 << 0;
    QTest::newRow("16 signed") << 16 << 1 << 3;
    QTest::newRow("21") << 21 << 0 << 119;
    // Asking for a signed 24-bit type returns 22, the unsigned code, so callers cannot rely on the
    // sign being honoured at every length.
    QTest::newRow("24 signed has no signed code") << 24 << 1 << 22;
    QTest::newRow("29") << 29 << 0 << 129;
    QTest::newRow("32 unsigned") << 32 << 0 << 7;
    QTest::newRow("63 none") << 63 << 0 << 0;
    QTest::newRow("64") << 64 << 0 << 27;
    QTest::newRow("65 octet string") << 65 << 0 << 10;
}

void TestImporters::bitLengthToDataType()
{
    QFETCH(int, bits);
    QFETCH(int, isSigned);
    QFETCH(int, type);
    QCOMPARE(int(BaseDataImporter::bitLengthToDataType(quint16(bits), quint8(isSigned))), type);
}

void TestImporters::bitLengthToFittingDataType_data()
{
    // rest is the number of bits left over after the largest type that fits. 23 bits give the
    // 21-bit code 119 and leave 2, and a further call with 2 gives code 100 and leaves 0, so
    // repeated calls can split a long gap.
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rest");
    QTest::newRow("23 -> 21") << 23 << 119 << 2;
    QTest::newRow("2") << 2 << 100 << 0;
    QTest::newRow("9 -> 8") << 9 << 5 << 1;
    QTest::newRow("15 -> 14") << 15 << 111 << 1;
    QTest::newRow("70") << 70 << 10 << 0;
    QTest::newRow("0") << 0 << 121 << 0;
    // For 0x8000 the result is type 0 and the length stays unchanged. A caller that loops until
    // nothing is left must stop at type 0, as the length would not shrink.
    QTest::newRow("0x8000 stops") << 0x8000 << 0 << 0x8000;
}

void TestImporters::bitLengthToFittingDataType()
{
    QFETCH(int, bits);
    QFETCH(int, type);
    QFETCH(int, rest);
    // Needs to be a variable, because the function changes the length it is given to the
    // remainder, which is compared after the call.
    quint16 value = quint16(bits);
    QCOMPARE(int(BaseDataImporter::bitLengthToFittingDataType(value, 0)), type);
    QCOMPARE(int(value), rest);
}

void TestImporters::uniqueVariableNames()
{
    CsvImporter importer;
    const QString text = QStringLiteral("Engine Speed (Rev-1) #2 a.b,c/d");
    // The name is put in lower case, and blanks, brackets and punctuation vanish, so "Engine Speed
    // (Rev-1) #2" starts as enginespeedrev12.
    QCOMPARE(importer.makeUniqueVariableName(0xFEF1, text), QStringLiteral("enginespeedrev12abcd"));
    // The same text a second time would give a duplicate C variable, so the index is appended in
    // hexadecimal: 0xFEF1 becomes _fef1.
    QCOMPARE(importer.makeUniqueVariableName(0xFEF1, text), QStringLiteral("enginespeedrev12abcd_fef1"));
    // A second importer gets the plain name again: the names already used are remembered per
    // importer and not shared between them.
    DOCTXTImporter other;
    QCOMPARE(other.makeUniqueVariableName(0xFEF1, text), QStringLiteral("enginespeedrev12abcd"));
    // Names are C identifiers, none of the C library's.
    QCOMPARE(other.makeUniqueVariableName(0xFEF1, QStringLiteral("Valve 1 % open")), QStringLiteral("valve1_open"));
    // "ABS" in lower case would clash with the C function abs(), hence the underscore at the end.
    // The next case starts with a digit, which C does not allow, hence the prefix v_.
    QCOMPARE(other.makeUniqueVariableName(0xFEF1, QStringLiteral("ABS")), QStringLiteral("abs_"));
    QCOMPARE(other.makeUniqueVariableName(0xFEF1, QStringLiteral("2nd [bar]")), QStringLiteral("v_2nd_bar"));
}

void TestImporters::freshImporterAndMissingDatabase()
{
    CsvImporter importer;
    // An importer that was never started counts as finished, so isFinished() alone does not tell
    // that a job has run; succeeded() has to be asked as well.
    QVERIFY(importer.isFinished());
    QCOMPARE(importer.firstIndex(), 0x1000u);
    QCOMPARE(importer.lastIndex(), 0xBFFFu);
    QCOMPARE(importer.currentLine(), quint8(0));
    QVERIFY(!importer.setDatabase(nullptr));
    // A refused file is not remembered: file() stays empty afterwards.
    QVERIFY(!importer.setFile(mDir->filePath(QStringLiteral("missing.csv"))));
    QVERIFY(importer.file().isEmpty());

    const QString path = writeFile(QStringLiteral("t.csv"), "index,sub,edsname,datatype,access\n0x2000,0,A,U8,rw\n");
    QVERIFY(importer.setFile(path));
    // Without a database the job still starts and reports 100 percent once. The failure shows in
    // succeeded(), and the object of the valid CSV line is not stored.
    const Job job = run(importer);
    QCOMPARE(job.progress100, 1);
    QVERIFY(!importer.succeeded());
    QVERIFY(importer.isFinished());
    QVERIFY(!mDb->existsIndex(0, 0x2000));

    // A second start while the job is queued or running is refused.
    CsvImporter twice;
    twice.setDatabase(mDb.get());
    twice.setFile(path);
    // Captured by reference, unlike the counters in run(). That works because wait() ends the job
    // while the variable is still in scope; it is atomic because the lambda runs in the importer's
    // thread.
    std::atomic<int> hundreds{0};
    connect(&twice, &BaseDataImporter::progress, &twice, [&hundreds](quint8 p) { hundreds += p == 100; },
            Qt::DirectConnection);
    QVERIFY(twice.start());
    // Called right after the first start, with no wait between. The refused call must not disturb
    // the running job, which still reports 100 percent once and imports its object.
    QVERIFY(!twice.start());
    twice.wait();
    QVERIFY(twice.isFinished());
    QCOMPARE(hundreds.load(), 1);
    QVERIFY(twice.succeeded());
    QVERIFY(mDb->existsIndex(0, 0x2000));
}

// ---- EDS ----------------------------------------------------------------

void TestImporters::edsObjectsAndInfo()
{
    // Both PDO counts are 0, so no PDO objects are built and the list of indices can be compared
    // exactly.
    const QString path = writeFile(QStringLiteral("a.eds"), eds("NrOfRXPDO=0\nNrOfTXPDO=0\n", kVarObject));
    EDSImporter importer;
    QVERIFY(importer.setDatabase(mDb.get()));
    QVERIFY(importer.setFile(path));
    const Job job = run(importer);
    QCOMPARE(job.progress100, 1);
    QVERIFY(job.errors.isEmpty());
    QVERIFY(importer.succeeded());

    // The query covers the whole index range, so an object created by mistake would fail the
    // comparison too.
    QCOMPARE(mDb->getIndices(0, 0, 0xFFFF), (QList<quint16>{0x1000, 0x2000}));
    Index object;
    QVERIFY(mDb->getIndexData(0, 0x2000, object));
    QCOMPARE(object.name, QStringLiteral("Speed"));
    QCOMPARE(int(object.objecttype), 7);
    // Every description line loses its ;; and ends with a line break, the last one included.
    QCOMPARE(object.description, QStringLiteral("Speed of the motor\nin rpm\n"));
    Sub sub;
    QVERIFY(mDb->getSubIndexData(0, 0x2000, 0, sub));
    QCOMPARE(sub.name, QStringLiteral("Speed"));
    QCOMPARE(int(sub.datatype), 6);
    QCOMPARE(sub.accesstype, QStringLiteral("rw"));
    QCOMPARE(sub.defaultvalue, QStringLiteral("12"));
    QCOMPARE(int(sub.pdomapping.type()), int(PDOMapping::Optional));
    QCOMPARE(sub.description, QStringLiteral("Speed of the motor\nin rpm\n"));
    // The file gives no limits, so the range of UNSIGNED16, 0 to 65535, is filled in. limitineds
    // stays false, which keeps filled-in limits apart from those a file states.
    QCOMPARE(sub.lowlimit, QStringLiteral("0"));
    QCOMPARE(sub.uplimit, QStringLiteral("65535"));
    QVERIFY(!sub.limitineds);

    // The description settings belong to a line, and the database remembers which one is selected.
    // The line has to be chosen before the settings are read.
    mDb->setDescriptionLine(0);
    // The comma in the value must not split it, and the numbered comment lines checked below are
    // joined into one text with a line break after each.
    QCOMPARE(mDb->getDescriptionSetting(QStringLiteral("CreatedBy")), QStringLiteral("tester, with comma"));
    QCOMPARE(mDb->getDescriptionSetting(QStringLiteral("Dummy0004")), QStringLiteral("1"));
    QCOMPARE(mDb->getDescriptionSetting(QStringLiteral("VendorName")), QStringLiteral("Vendor"));
    QCOMPARE(mDb->getDescriptionSetting(QStringLiteral("Comment")), QStringLiteral("first\nsecond\n"));
}

void TestImporters::edsReplacesObjectsAndKeepsOthers()
{
    // The existing object is given a description, category and device class that the file does not
    // contain, so values left over from before the import would be seen.
    Index existing;
    existing.name = QStringLiteral("Old");
    existing.description = QStringLiteral("old description");
    existing.category = CANopen::Mandatory;
    existing.device_class = QStringLiteral("ebc");
    QVERIFY(mDb->addIndex(0, 0x2000, existing));
    Sub extra;
    extra.name = QStringLiteral("Kept");
    // Sub-index 7 and object 0x3000 do not occur in the file and serve to show what an import
    // leaves untouched.
    QVERIFY(mDb->addSubIndex(0, 0x2000, 7, extra));
    QVERIFY(mDb->addIndex(0, 0x3000, existing));

    const QByteArray objects = "[2000]\nParameterName=New\nObjectType=0x7\nDataType=0x0005\nAccessType=ro\n\n"
                               "[1F50]\nParameterName=Program\nObjectType=0x8\nSubNumber=2\n\n"
                               "[1F50sub0]\nParameterName=Count\nObjectType=0x7\nDataType=0x0005\nAccessType=ro\n"
                               "DefaultValue=1\n\n"
                               "[1F50sub1]\nParameterName=Data\nObjectType=0x7\nDataType=0x000F\nAccessType=rw\n\n";
    const QString path = writeFile(QStringLiteral("b.eds"), eds("NrOfRXPDO=0\nNrOfTXPDO=0\n", objects));
    // The second round imports the same file over its own result and must end in the same state,
    // with no duplicate or failing inserts.
    for (int round = 0; round < 2; ++round) {
        EDSImporter importer;
        importer.setDatabase(mDb.get());
        importer.setFile(path);
        run(importer);
        QVERIFY(importer.succeeded());
    }
    Index object;
    QVERIFY(mDb->getIndexData(0, 0x2000, object));
    QCOMPARE(object.name, QStringLiteral("New"));
    // Replacing an object resets fields that the file does not mention: description and device
    // class become empty and the category goes back to 1.
    QVERIFY(object.description.isEmpty());
    QVERIFY(object.device_class.isEmpty());
    QCOMPARE(int(object.category), 1);
    // The replacement covers the object and the sub-indices in the file. A sub-index the file does
    // not mention survives, so the import merges and does not start from an empty object.
    QVERIFY(mDb->existsSubIndex(0, 0x2000, 7));
    QVERIFY(mDb->existsIndex(0, 0x3000));
    QCOMPARE(mDb->getIndices(0, 0, 0xFFFF), (QList<quint16>{0x1000, 0x1F50, 0x2000, 0x3000}));

    // An ARRAY takes the type of its sub-index 1; a DOMAIN gets a variable.
    QVERIFY(mDb->getIndexData(0, 0x1F50, object));
    // 15 is 0x000F, the type of sub-index 1; sub-index 0 has type 5 and is not used for this.
    QCOMPARE(int(object.datatype), 15);
    Sub sub;
    QVERIFY(mDb->getSubIndexData(0, 0x1F50, 1, sub));
    QCOMPARE(int(sub.implementation), 2);
    // The variable name is v_ followed by the decimal index and the sub-index: 0x1F50 is 8016, and
    // sub-index 1 makes it v_80161.
    QCOMPARE(sub.varname, QStringLiteral("v_80161"));
}

void TestImporters::edsPdoObjects_data()
{
    QTest::addColumn<QByteArray>("objects");
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("last");
    QTest::addColumn<QList<quint16>>("indices");

    // Follows from the counts in the test file: four receive PDOs give 0x1400 to 0x1403 and 0x1600
    // to 0x1603, two transmit PDOs give 0x1800, 0x1801, 0x1A00 and 0x1A01.
    const QList<quint16> all = {0x1000, 0x1400, 0x1401, 0x1402, 0x1403, 0x1600, 0x1601, 0x1602, 0x1603, 0x1800,
                                0x1801, 0x1A00, 0x1A01};
    QTest::newRow("built from counts") << QByteArray() << 0x1000u << 0xBFFFu << all;

    // Two receive parameters and one mapping in the file: the counts are
    // below 4, so the missing ones are built; the file's own stay.
    const QByteArray own = "[1400]\nParameterName=Own RPDO\nObjectType=0x9\n\n"
                           "[1400sub0]\nParameterName=n\nDataType=0x0005\nAccessType=ro\nDefaultValue=5\n\n"
                           "[1600]\nParameterName=Own mapping\nObjectType=0x9\n\n"
                           "[1600sub0]\nParameterName=n\nDataType=0x0005\nAccessType=rw\nDefaultValue=0\n\n";
    // The file's own 0x1400 and 0x1600 take the place of built ones, so the list of indices is the
    // same as without them.
    QTest::newRow("file brings some") << own << 0x1000u << 0xBFFFu << all;

    // The range drops the file's objects, the counts still build PDOs.
    QList<quint16> ranged = all;
    // 0x1000 lies below 0x6000 and disappears. The PDO objects lie below it as well but stay in
    // the list, since they come from the counts and not from the file's sections.
    ranged.removeAll(0x1000);
    QTest::newRow("range 0x6000-0x9FFF") << own << 0x6000u << 0x9FFFu << ranged;
}

void TestImporters::edsPdoObjects()
{
    QFETCH(QByteArray, objects);
    QFETCH(quint32, first);
    QFETCH(quint32, last);
    QFETCH(QList<quint16>, indices);
    // The transmit count is written as 0x2, so counts have to be read in hexadecimal as well as
    // decimal notation.
    const QString path = writeFile(QStringLiteral("p.eds"), eds("NrOfRXPDO=4\nNrOfTXPDO=0x2\n", objects));
    // In the second round the PDO objects exist already; they must be recognised instead of being
    // added again or making the import fail.
    for (int round = 0; round < 2; ++round) {
        EDSImporter importer;
        importer.setDatabase(mDb.get());
        importer.setIndexRange(first, last);
        importer.setFile(path);
        run(importer);
        QVERIFY(importer.succeeded());
        QCOMPARE(mDb->getIndices(0, 0, 0xFFFF), indices);
    }

    Index object;
    // 0x1402, 0x1801 and 0x1603 are inspected because no row brings them in its file, so these
    // checks hold for every row. The number in the name counts from 1: 0x1402 is the third receive
    // PDO.
    QVERIFY(mDb->getIndexData(0, 0x1402, object));
    QCOMPARE(object.name, QStringLiteral("Receive PDO parameter 3"));
    QCOMPARE(int(object.objecttype), 9);
    QCOMPARE(mDb->getSubIndices(0, 0x1402, 0), (QList<quint8>{0, 1, 2}));
    Sub sub;
    QVERIFY(mDb->getSubIndexData(0, 0x1402, 0, sub));
    // Sub-index 0 holds the highest sub-index, here 2, as both its default and its upper limit.
    QCOMPARE(sub.defaultvalue, QStringLiteral("2"));
    QCOMPARE(sub.uplimit, QStringLiteral("2"));
    QVERIFY(mDb->getSubIndexData(0, 0x1402, 1, sub));
    QCOMPARE(sub.name, QStringLiteral("COB-ID"));
    // In CANopen, bit 31 of a PDO's COB-ID marks the PDO as not valid, so a PDO that was merely
    // built from a count starts switched off.
    QCOMPARE(sub.defaultvalue, QStringLiteral("0x80000000"));
    QVERIFY(!sub.writedefaulttoeds);

    QVERIFY(mDb->getIndexData(0, 0x1801, object));
    QCOMPARE(object.name, QStringLiteral("Transmit PDO parameter 2"));
    // Sub-index 4 is missing between 3 and 5 on purpose, so the number of sub-indices and the
    // highest one differ here.
    QCOMPARE(mDb->getSubIndices(0, 0x1801, 0), (QList<quint8>{0, 1, 2, 3, 5}));

    QVERIFY(mDb->getIndexData(0, 0x1603, object));
    QCOMPARE(object.name, QStringLiteral("Mapping Parameter"));
    // Sub-index 0 plus eight mapping entries make nine, while the default of sub-index 0 is 8.
    QCOMPARE(mDb->getSubIndices(0, 0x1603, 0).size(), 9);
    QVERIFY(mDb->getSubIndexData(0, 0x1603, 0, sub));
    QCOMPARE(sub.defaultvalue, QStringLiteral("8"));
    QVERIFY(sub.limitineds);
    QVERIFY(mDb->getSubIndexData(0, 0x1603, 8, sub));
    // Compared letter for letter with the name the importer writes, so a change of the spelling
    // there has to be made here too.
    QCOMPARE(sub.name, QStringLiteral("Mappping Entry 8"));
    QCOMPARE(sub.defaultvalue, QStringLiteral("0x00000000"));
}

void TestImporters::edsDcfValues_data()
{
    QTest::addColumn<bool>("dcf");
    QTest::addColumn<QString>("defaultValue");
    // Both rows read the same content from a file ending in .dcf. The flag alone decides whether
    // the default is DefaultValue, 12, or ParameterValue, 0x20.
    QTest::newRow("eds") << false << QStringLiteral("12");
    QTest::newRow("dcf flag") << true << QStringLiteral("0x20");
}

// A value that an EDS gives only as ParameterValue is not lost.
void TestImporters::edsParameterValueWithoutDefault()
{
    // The object has no DefaultValue line, so the 500 must end up both as the current value and as
    // the default.
    const QByteArray objects = "[2000]\nParameterName=Set point\nObjectType=0x7\nDataType=0x0006\nAccessType=rw\n"
                               "ParameterValue=500\nPDOMapping=1\n\n";
    EDSImporter importer;
    importer.setDatabase(mDb.get());
    importer.setFile(writeFile(QStringLiteral("p.eds"), eds("", objects)));
    run(importer);
    QVERIFY(importer.succeeded());
    Sub sub;
    QVERIFY(mDb->getSubIndexData(0, 0x2000, 0, sub));
    QCOMPARE(sub.defaultvalue, QStringLiteral("500"));
    QCOMPARE(sub.currentvalue, QStringLiteral("500"));
}

void TestImporters::edsDcfValues()
{
    QFETCH(bool, dcf);
    QFETCH(QString, defaultValue);
    const QByteArray objects = "[2000]\nParameterName=Speed\nObjectType=0x7\nDataType=0x0006\nAccessType=rw\n"
                               "DefaultValue=12\nParameterValue=0x20\nDenotation=Motor speed\n\n"
                               "[2001]\nParameterName=Plain\nObjectType=0x7\nDataType=0x0006\nAccessType=rw\n"
                               "DefaultValue=3\nLowLimit=1\nHighLimit=9\n\n";
    const QString path = writeFile(QStringLiteral("d.dcf"), eds("", objects));
    EDSImporter importer;
    // Set before the start, because the import reads the file once, in its thread.
    importer.isDCF = dcf;
    importer.setDatabase(mDb.get());
    importer.setFile(path);
    run(importer);
    QVERIFY(importer.succeeded());

    Sub sub;
    QVERIFY(mDb->getSubIndexData(0, 0x2000, 0, sub));
    // The value is kept in the notation of the file: 0x20 is not turned into 32.
    QCOMPARE(sub.defaultvalue, defaultValue);
    QCOMPARE(sub.currentvalue, QStringLiteral("0x20"));
    // Set in both rows, so it depends on what the file gives for the object and not on the flag.
    // Object 0x2001, with neither ParameterValue nor Denotation, does not have it.
    QVERIFY(sub.dcfcomponent);
    QCOMPARE(sub.denotation, QStringLiteral("Motor speed"));
    QVERIFY(mDb->getSubIndexData(0, 0x2001, 0, sub));
    QCOMPARE(sub.defaultvalue, QStringLiteral("3"));
    QVERIFY(!sub.dcfcomponent);
    // This file states limits, so the mark is set and the limits 1 and 9 are stored instead of the
    // full range of the type.
    QVERIFY(sub.limitineds);
    QCOMPARE(sub.lowlimit, QStringLiteral("1"));
    QCOMPARE(sub.uplimit, QStringLiteral("9"));
}

void TestImporters::edsImplementationOfStrings_data()
{
    // In the rows, implementation 0 is a managed variable, 1 a constant and 2 a variable of the
    // application, and only the last comes with a variable name. For strings the access type
    // decides: const and ro give 1, while rw, wo and rww give 2.
    QTest::addColumn<QByteArray>("dataType");
    QTest::addColumn<QString>("access");
    QTest::addColumn<int>("implementation");
    QTest::addColumn<QString>("varname");
    QTest::newRow("constant visible string") << QByteArray("0x0009") << "const" << 1 << QString();
    QTest::newRow("read-only visible string") << QByteArray("0x0009") << "ro" << 1 << QString();
    // A written string lives in the application: the check refuses managed variables of strings.
    QTest::newRow("writable visible string") << QByteArray("0x0009") << "rw" << 2 << "v_81920";
    QTest::newRow("constant octet string") << QByteArray("0x000A") << "const" << 1 << QString();
    QTest::newRow("writable octet string") << QByteArray("0x000A") << "wo" << 2 << "v_81920";
    QTest::newRow("writable UTF-8 string") << QByteArray("0x007C") << "rww" << 2 << "v_81920";
    QTest::newRow("constant UTF-8 string") << QByteArray("0x007C") << "const" << 1 << QString();
    // A domain gets a variable even when it is read-only, unlike the strings above. Index 0x2000
    // is 8192, so sub-index 0 makes the name v_81920.
    QTest::newRow("domain") << QByteArray("0x000F") << "ro" << 2 << "v_81920";
    // A number with const access stays at 0, so the rule for constants applies to strings and not
    // to every data type.
    QTest::newRow("number stays managed") << QByteArray("0x0007") << "const" << 0 << QString();
}

// Strings cannot be managed variables of the generated dictionary.
void TestImporters::edsImplementationOfStrings()
{
    QFETCH(QByteArray, dataType);
    QFETCH(QString, access);
    QFETCH(int, implementation);
    QFETCH(QString, varname);
    // The default is abc for every row, also for the numeric type, and the last check expects it
    // to be stored unchanged.
    const QByteArray object = "[2000]\nParameterName=Text\nObjectType=0x7\nDataType=" + dataType + "\nAccessType="
                              + access.toLatin1() + "\nDefaultValue=abc\nPDOMapping=0\n\n";
    EDSImporter importer;
    importer.setDatabase(mDb.get());
    importer.setFile(writeFile(QStringLiteral("s.eds"), eds("", object)));
    run(importer);
    QVERIFY(importer.succeeded());
    Sub sub;
    QVERIFY(mDb->getSubIndexData(0, 0x2000, 0, sub));
    QCOMPARE(int(sub.implementation), implementation);
    QCOMPARE(sub.varname, varname);
    QCOMPARE(sub.defaultvalue, QStringLiteral("abc"));
}

void TestImporters::edsGranularity_data()
{
    QTest::addColumn<QByteArray>("deviceInfo");
    QTest::addColumn<QString>("granularity");
    QTest::newRow("taken over") << QByteArray("Granularity=8\n") << "8";
    // The key is written in lower case here, so key names have to be matched without regard to
    // case.
    QTest::newRow("bit-wise") << QByteArray("granularity=1\n") << "1";
    QTest::newRow("missing keeps the line's") << QByteArray() << "4";
}

void TestImporters::edsGranularity()
{
    QFETCH(QByteArray, deviceInfo);
    QFETCH(QString, granularity);
    mDb->setDescriptionLine(0);
    // The preset 4 is what the row without a Granularity key expects to find afterwards. A fixed
    // fallback written by the importer would overwrite it.
    QVERIFY(mDb->setDescriptionSetting(QStringLiteral("Granularity"), QStringLiteral("4")));
    EDSImporter importer;
    importer.setDatabase(mDb.get());
    importer.setFile(writeFile(QStringLiteral("g.eds"), eds(deviceInfo, QByteArray())));
    run(importer);
    QVERIFY(importer.succeeded());
    // The line is selected again so that the check does not depend on what the import left
    // selected.
    mDb->setDescriptionLine(0);
    QCOMPARE(mDb->getDescriptionSetting(QStringLiteral("Granularity")), granularity);
}

void TestImporters::edsCompactArray()
{
    // The first array has no names for its entries, the second names sub-index 2 only, so both the
    // made-up and the given names are covered.
    const QByteArray objects = "[2100]\nParameterName=Inputs\nObjectType=0x8\nDataType=0x0007\nAccessType=ro\n"
                               "DefaultValue=5\nPDOMapping=1\nCompactSubObj=3\n\n"
                               "[2101]\nParameterName=Named\nObjectType=0x8\nDataType=0x0005\nAccessType=rw\n"
                               "CompactSubObj=2\n\n[2101Name]\nNrOfEntries=1\n2=Second\n\n";
    const QString path = writeFile(QStringLiteral("c.eds"), eds("", objects));
    EDSImporter importer;
    importer.setDatabase(mDb.get());
    importer.setFile(path);
    run(importer);
    QVERIFY(importer.succeeded());

    // CompactSubObj=3 expands to sub-indices 1 to 3, plus a sub-index 0 whose default is that
    // count.
    QCOMPARE(mDb->getSubIndices(0, 0x2100, 0), (QList<quint8>{0, 1, 2, 3}));
    Sub sub;
    QVERIFY(mDb->getSubIndexData(0, 0x2100, 0, sub));
    QCOMPARE(sub.name, QStringLiteral("Highest subindex supported"));
    QCOMPARE(sub.defaultvalue, QStringLiteral("3"));
    // Every entry takes data type, default and PDO mapping from the object section, and its name
    // is the object's name followed by the sub-index, as in "Inputs 2".
    for (quint8 s = 1; s <= 3; ++s) {
        QVERIFY(mDb->getSubIndexData(0, 0x2100, s, sub));
        QCOMPARE(sub.name, QStringLiteral("Inputs %1").arg(s));
        QCOMPARE(int(sub.datatype), 7);
        QCOMPARE(sub.defaultvalue, QStringLiteral("5"));
        QCOMPARE(int(sub.pdomapping.type()), 1);
    }
    QVERIFY(mDb->getSubIndexData(0, 0x2101, 1, sub));
    // The name table has no entry for sub-index 1, so it falls back to the made-up name.
    QCOMPARE(sub.name, QStringLiteral("Named 1"));
    QVERIFY(mDb->getSubIndexData(0, 0x2101, 2, sub));
    QCOMPARE(sub.name, QStringLiteral("Second"));
}

void TestImporters::edsDescriptionLineSuffix()
{
    // The line has to exist in the project before an import can target it.
    QVERIFY(mDb->addNode(1, ObjectDataBase::NODE_DATA_T()));
    const QString path = writeFile(QStringLiteral("l.eds"), eds("NrOfRXPDO=0\n", kVarObject));
    EDSImporter importer;
    importer.setDatabase(mDb.get());
    importer.setCurrentLine(1);
    importer.setFile(path);
    run(importer);
    QVERIFY(importer.succeeded());
    QVERIFY(mDb->existsIndex(1, 0x2000));
    QVERIFY(!mDb->existsIndex(0, 0x2000));
    mDb->setDescriptionLine(1);
    QCOMPARE(mDb->getDescriptionSetting(QStringLiteral("ProductName")), QStringLiteral("Product"));
    mDb->setDescriptionLine(0);
    QVERIFY(mDb->getDescriptionSetting(QStringLiteral("ProductName")) != QStringLiteral("Product"));
}

// Without a job the importer reads the header sections from the file itself.
void TestImporters::edsFileInfoWithoutJob()
{
    EDSImporter importer;
    importer.setDatabase(mDb.get());
    // No file has been set yet, so the call fails instead of storing empty settings.
    QVERIFY(!importer.importFileInfo());
    importer.setFile(writeFile(QStringLiteral("i.eds"), eds("NrOfRXPDO=0\n", kVarObject)));
    // Runs in the calling thread, so there is no start and no wait. It stores the header settings
    // only, which is why 0x2000 must still be missing at the end.
    QVERIFY(importer.importFileInfo());
    QCOMPARE(mDb->getDescriptionSetting(QStringLiteral("ProductName")), QStringLiteral("Product"));
    QVERIFY(!mDb->existsIndex(0, 0x2000));
}

void TestImporters::edsGarbledFileLeavesProject()
{
    // The project starts with one object and one vendor name. Both also occur in the file with
    // other values, so a partial import would change them.
    Index existing;
    existing.name = QStringLiteral("Before");
    QVERIFY(mDb->addIndex(0, 0x2000, existing));
    mDb->setDescriptionLine(0);
    QVERIFY(mDb->setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("Kept vendor")));

    // A valid start, then an object without access type: the parser refuses
    // the file as a whole.
    const QByteArray objects = kVarObject + "[2001]\nParameterName=Broken\nObjectType=0x7\nDataType=0x0006\n\n";
    // The count of four receive PDOs would add objects if the import went on after the parse
    // error, and the index list below would show them.
    const QString path = writeFile(QStringLiteral("g.eds"), eds("NrOfRXPDO=4\n", objects));
    EDSImporter importer;
    importer.setDatabase(mDb.get());
    importer.setFile(path);
    const Job job = run(importer);
    QCOMPARE(job.progress100, 1);
    QVERIFY(!importer.succeeded());
    // One error for the refused file, and errorString() keeps the same text for callers that are
    // not connected to the signal.
    QCOMPARE(job.errors.size(), 1);
    QCOMPARE(importer.errorString(), job.errors.first());
    // Not even 0x1000, which is valid and stands before the broken section, may be stored.
    QCOMPARE(mDb->getIndices(0, 0, 0xFFFF), QList<quint16>{0x2000});
    QCOMPARE(mDb->getIndexName(0, 0x2000), QStringLiteral("Before"));
    QCOMPARE(mDb->getDescriptionSetting(QStringLiteral("VendorName")), QStringLiteral("Kept vendor"));
}

// A default or limit that its data type cannot hold is kept as the file
// gives it (the model check refuses it) and named in the import's log.
void TestImporters::edsNumbersOutsideTheirTypes()
{
    // 0x1FF is 511 and 0x10000 is 65536, each above its type's maximum, so hexadecimal values are
    // checked too. Object 0x2003 uses exactly the ends of INTEGER8, -128 and 0x7F, and must cause
    // no message.
    const QByteArray objects =
        "[2000]\nParameterName=A\nObjectType=0x7\nDataType=0x0005\nAccessType=rw\nDefaultValue=256\n\n"
        "[2001]\nParameterName=B\nObjectType=0x7\nDataType=0x0005\nAccessType=rw\nDefaultValue=0x1FF\n\n"
        "[2002]\nParameterName=C\nObjectType=0x7\nDataType=0x0006\nAccessType=rw\nDefaultValue=99999999999\n"
        "LowLimit=-1\nHighLimit=0x10000\n\n"
        "[2003]\nParameterName=D\nObjectType=0x7\nDataType=0x0002\nAccessType=rw\nDefaultValue=-128\n"
        "LowLimit=-128\nHighLimit=0x7F\n\n"
        "[2004]\nParameterName=E\nObjectType=0x8\nDataType=0x0005\nAccessType=rw\nCompactSubObj=2\n"
        "DefaultValue=300\n\n";
    const QString path = writeFile(QStringLiteral("range.eds"), eds("NrOfRXPDO=0\nNrOfTXPDO=0\n", objects));
    EDSImporter importer;
    const importrunner::Outcome outcome = importrunner::run(importer, mDb.get(), path);
    QVERIFY(outcome.succeeded);
    // The list is compared as a whole, so order and number of the messages count. Object 0x2002
    // has three of them, for default, low limit and high limit. The compact array 0x2004 is named
    // once, for sub-index 1, although both its entries hold 300.
    QCOMPARE(outcome.log,
             (QStringList{"Object 0x2000-0x00: The default value '256' does not fit the data type UNSIGNED8 (0 to 255).",
                          "Object 0x2001-0x00: The default value '0x1FF' does not fit the data type UNSIGNED8 (0 to 255).",
                          "Object 0x2002-0x00: The default value '99999999999' does not fit the data type UNSIGNED16 (0 "
                          "to 65535).",
                          "Object 0x2002-0x00: The low limit '-1' does not fit the data type UNSIGNED16 (0 to 65535).",
                          "Object 0x2002-0x00: The high limit '0x10000' does not fit the data type UNSIGNED16 (0 to "
                          "65535).",
                          "Object 0x2004-0x01: The default value '300' does not fit the data type UNSIGNED8 (0 to 255)."}));
    QCOMPARE(mDb->getSubIndexValue(0, 0x2000, 0), QStringLiteral("256"));
    // Sub-index 2 of the compact array holds the unsuitable value too, although the log names just
    // sub-index 1.
    QCOMPARE(mDb->getSubIndexValue(0, 0x2004, 2), QStringLiteral("300"));
}

// Every section the import does not take is named in the log: objects
// outside the range, sections that name no object, sub-sections without
// their object or of a single value.
void TestImporters::edsSkippedSectionsNoted_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("rangeNote");
    QTest::addColumn<QList<quint16>>("imported");

    // The first and last index of the range belong to it. The note lists the objects outside in
    // ascending order and in lower case, unlike the sections in the file.
    QTest::newRow("default range")
        << 0x1000 << 0xBFFF
        << "Objects 0x0500, 0xffff lie outside the import range 0x1000 to 0xbfff and are not imported."
        << QList<quint16>{0x1000, 0x2000};
    QTest::newRow("manufacturer segment")
        << 0x2000 << 0x5FFF
        << "Objects 0x0500, 0x1000, 0xffff lie outside the import range 0x2000 to 0x5fff and are not imported."
        << QList<quint16>{0x2000};
    // With the whole range nothing lies outside, so the row expects no note; an empty string
    // stands for that.
    QTest::newRow("whole file") << 0 << 0xFFFF << QString() << QList<quint16>{0x0500, 0x1000, 0x2000, 0xFFFF};
}

void TestImporters::edsSkippedSectionsNoted()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, rangeNote);
    QFETCH(QList<quint16>, imported);

    const QByteArray var = "ParameterName=V\nObjectType=0x7\nDataType=0x0005\nAccessType=rw\nDefaultValue=1\n\n";
    // The sections cover the cases in turn: 0x2000 is in range in all rows, 0500 and FFFF lie at
    // the edges, 10000 has five digits, 2000sub1 belongs to a single value, 4000sub1 has no object
    // and subZZ has no number.
    const QByteArray objects = "[2000]\n" + var + "[0500]\n" + var + "[FFFF]\n" + var + "[10000]\n" + var
        + "[2000sub1]\nParameterName=S\nDataType=0x0005\nAccessType=rw\n\n"
          "[4000sub1]\nParameterName=S\nDataType=0x0005\nAccessType=rw\n\n"
          "[1A00subZZ]\nParameterName=S\nDataType=0x0005\nAccessType=rw\n\n";
    const QString path = writeFile(QStringLiteral("skipped.eds"), eds("NrOfRXPDO=0\nNrOfTXPDO=0\n", objects));
    EDSImporter importer;
    importer.setIndexRange(quint32(first), quint32(last));
    const importrunner::Outcome outcome = importrunner::run(importer, mDb.get(), path);
    QVERIFY(outcome.succeeded);
    // The header from eds() takes 31 lines here, two of them the PDO counts. Each of the next
    // three sections takes 7 with its blank line, so [10000] starts at 31 + 21 + 1 = 53. It takes
    // 7 as well and the two sections after it 5 each, which puts the last one at 70.
    QStringList expected{"Section [10000] (line 53) names no object index 0000 to FFFF nor sub-index; ignored",
                         "Section [1a00subzz] (line 70) names no object index 0000 to FFFF nor sub-index; ignored",
                         "Object 0x2000 is a single value; its 1 sub-sections are ignored",
                         "Section [4000sub1] belongs to no object; ignored"};
    // The range note comes after the four section notes, because the list is compared in order.
    if (!rangeNote.isEmpty())
        expected << rangeNote;
    QCOMPARE(outcome.log, expected);
    // 0x0500 comes first although its section stands after that of 0x2000: the query returns the
    // indices sorted, not in the file's order.
    QCOMPARE(mDb->getIndices(0, 0, 0xFFFF), imported);
}

// ---- CSV ----------------------------------------------------------------

void TestImporters::csvSeparator_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("imported");
    QTest::newRow("comma") << QByteArray("index,sub,edsname,datatype,access\n0x2000,0,A,U8,rw\n") << true;
    // Also shows that comments and blank lines before the header line are skipped, and that the
    // column names are matched without regard to case.
    QTest::newRow("semicolon") << QByteArray("# comment\n\nIndex;Sub;EdsName;DataType;Access\n0x2000;0;A;U8;rw\n")
                               << true;
    // Both characters: the separator stays ",", so the ";" line has one field.
    QTest::newRow("both keep comma") << QByteArray("index;sub,edsname;datatype;access\n0x2000;0;A;U8;rw\n")
                                     << false;
    QTest::newRow("no index column") << QByteArray("idx,sub,edsname,datatype,access\n0x2000,0,A,U8,rw\n") << false;
    // All four columns are readable, but the access column is missing, and the row is not
    // imported.
    QTest::newRow("too few fields") << QByteArray("index,sub,edsname,datatype\n0x2000,0,A,U8\n") << false;
}

void TestImporters::csvSeparator()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, imported);
    CsvImporter importer;
    importer.setDatabase(mDb.get());
    importer.setFile(writeFile(QStringLiteral("s.csv"), content));
    run(importer);
    // A file of which no line could be read is an import error.
    QCOMPARE(importer.succeeded(), imported);
    // Success and the stored object go together: a file with no usable line leaves the project
    // without the object.
    QCOMPARE(mDb->existsIndex(0, 0x2000), imported);
    if (imported)
        QCOMPARE(mDb->getIndexName(0, 0x2000), QStringLiteral("A"));
}

void TestImporters::csvQuotedFields_data()
{
    QTest::addColumn<QByteArray>("rows");
    // An empty name says that the row is not imported; the test derives both the expected success
    // and the existence of 0x2000 from it.
    QTest::addColumn<QString>("name");       // of 0x2000; empty: not imported
    QTest::addColumn<bool>("nextImported");  // 0x2001 from the row after it
    const QByteArray next("0x2001,0,B,U8,rw\n");
    QTest::newRow("separator in quotes") << "0x2000,0,\"Speed, actual\",U8,rw\n" + next << "Speed, actual" << true;
    // Inside a quoted field two quotes stand for one, so "5"" display" is read as 5" display.
    QTest::newRow("doubled quote") << "0x2000,0,\"5\"\" display\",U8,rw\n" + next << "5\" display" << true;
    // The record covers two lines of the file, and the row after it must still be recognised as a
    // new record.
    QTest::newRow("line break in quotes") << "0x2000,0,\"two\nlines\",U8,rw\n" + next << "two\nlines" << true;
    // A quote that does not open the field is ordinary text, so it must not start a quoted section
    // that swallows the following separators.
    QTest::newRow("quote inside a plain field") << "0x2000,0,5\" display,U8,rw\n" + next << "5\" display" << true;
    // The open quote takes in the rest of the file, the next row included. Neither object is
    // stored, and the import counts as failed.
    QTest::newRow("unterminated quote") << "0x2000,0,\"open,U8,rw\n" + next << "" << false;
}

void TestImporters::csvQuotedFields()
{
    QFETCH(QByteArray, rows);
    QFETCH(QString, name);
    QFETCH(bool, nextImported);
    CsvImporter importer;
    importer.setDatabase(mDb.get());
    importer.setFile(writeFile(QStringLiteral("q.csv"), "index,sub,edsname,datatype,access\n" + rows));
    run(importer);
    QCOMPARE(importer.succeeded(), !name.isEmpty() || nextImported);
    QCOMPARE(mDb->existsIndex(0, 0x2000), !name.isEmpty());
    if (!name.isEmpty())
        QCOMPARE(mDb->getIndexName(0, 0x2000), name);
    QCOMPARE(mDb->existsIndex(0, 0x2001), nextImported);
}

void TestImporters::csvObjectRules()
{
    // The rows build on each other: 0x2000 occurs twice, the second row of 0x2100 leaves its type
    // empty, 0x2200 starts at sub-index 3, 8192 is 0x2000 in decimal, and the last row has 5 of
    // the 12 fields.
    const QByteArray content =
        "index,sub,edsname,varname,datatype,access,objectcode,value,description,mapable,lowlimit,uplimit\n"
        "0x2000,0,First,,U16,rw,VARIABLE,7,line one<br/>line two,optional,,100\n"
        "0x2000,0,Second,,U16,ro,VARIABLE,8,other,,,\n"
        "0x2100,0,,,U32,ro,ARRAY,,,,,\n"
        "0x2100,1,,,,rw,,1,,,,\n"
        "0x2200,3,,,U8,ro,,,,,,\n"
        "8192,1,,speedVar,U8,const,,,,,,\n"
        "0x2300,0,,,U8,rw,VARIABLE,,,,,\n"
        "0x2300,1,x,,U8,rw\n";
    CsvImporter importer;
    importer.setDatabase(mDb.get());
    importer.setFile(writeFile(QStringLiteral("o.icsv"), content));
    run(importer);
    QVERIFY(importer.succeeded());

    // Two lines of one index: the object from the first, sub-index 0 from the second.
    Index object;
    QVERIFY(mDb->getIndexData(0, 0x2000, object));
    // The first row creates the object and the second does not rename it, while for sub-index 0
    // the later row wins. In the description <br/> turns into a line break.
    QCOMPARE(object.name, QStringLiteral("First"));
    QCOMPARE(object.description, QStringLiteral("line one\nline two"));
    Sub sub;
    QVERIFY(mDb->getSubIndexData(0, 0x2000, 0, sub));
    QCOMPARE(sub.name, QStringLiteral("Second"));
    QCOMPARE(sub.accesstype, QStringLiteral("ro"));
    QCOMPARE(sub.defaultvalue, QStringLiteral("8"));
    QVERIFY(sub.description.isEmpty());
    // The limit 100 came from the first row. The second row leaves both limits empty, so the range
    // of U16 is stored; limitineds is nevertheless true here, unlike for an EDS file without
    // limits.
    QCOMPARE(sub.lowlimit, QStringLiteral("0"));
    QCOMPARE(sub.uplimit, QStringLiteral("65535"));
    QVERIFY(sub.limitineds);

    // ARRAY: sub-index 0 is U8, sub-index 1 takes the remembered type.
    QVERIFY(mDb->getSubIndexData(0, 0x2100, 0, sub));
    // The row says U32, but sub-index 0 of an array is a count and gets type 5. The U32 is kept
    // for the entries that follow without a type, so sub-index 1 gets type 7.
    QCOMPARE(int(sub.datatype), 5);
    // With neither an EDS name nor a variable name, the name is made from the hexadecimal index.
    QCOMPARE(sub.name, QStringLiteral("Object_2100"));
    QVERIFY(mDb->getSubIndexData(0, 0x2100, 1, sub));
    QCOMPARE(int(sub.datatype), 7);
    QCOMPARE(sub.name, QStringLiteral("Object_2100"));

    // A sub-index without an object line: sub-index 0 is made, no object.
    QVERIFY(!mDb->existsIndex(0, 0x2200));
    QVERIFY(mDb->getSubIndexData(0, 0x2200, 0, sub));
    QCOMPARE(sub.name, QStringLiteral("Highest Subindex supported"));
    QCOMPARE(int(sub.implementation), 1);
    QVERIFY(mDb->existsSubIndex(0, 0x2200, 3));

    // Decimal index; variable name as name; const gives implementation 1.
    QVERIFY(mDb->getSubIndexData(0, 0x2000, 1, sub));
    QCOMPARE(sub.name, QStringLiteral("speedVar"));
    QCOMPARE(int(sub.implementation), 1);

    // A line shorter than a named column is ignored.
    QVERIFY(!mDb->existsSubIndex(0, 0x2300, 1));
    QVERIFY(mDb->existsSubIndex(0, 0x2300, 0));
}

void TestImporters::csvInstructionLists_data()
{
    // In these addresses the third value is true when the whole object is meant and false when a
    // single sub-index is.
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QList<SubAddress>>("deletes");
    QTest::addColumn<QList<SubAddress>>("copies");
    QTest::newRow("delete object") << QByteArray("d,0x2000\n") << QList<SubAddress>{{0x2000, 0, true}}
                                   << QList<SubAddress>{};
    QTest::newRow("delete sub") << QByteArray("d,0x2000,3\n") << QList<SubAddress>{{0x2000, 3, false}}
                                << QList<SubAddress>{};
    // One line each for index 0, an index that is no number, a sub-index that is no number and a
    // field too many. None reaches the list, and a file with nothing else in it fails.
    QTest::newRow("delete rejected") << QByteArray("d,0\nd,x\nd,0x2000,x\nd,1,2,3\n") << QList<SubAddress>{}
                                     << QList<SubAddress>{};
    // The copy list is flat: source and target follow each other as two entries, so it has to be
    // read in pairs.
    QTest::newRow("copy object") << QByteArray("c,0x2000,0x2100\n") << QList<SubAddress>{}
                                 << QList<SubAddress>{{0x2000, 0, true}, {0x2100, 0, true}};
    // With three numbers the copy stays inside one object: the index, then the source and the
    // target sub-index. With two numbers both are indices.
    QTest::newRow("copy sub") << QByteArray("c,0x2000,1,2\n") << QList<SubAddress>{}
                              << QList<SubAddress>{{0x2000, 1, false}, {0x2000, 2, false}};
    // Copying a sub-index onto itself and copying from index 0 are both dropped.
    QTest::newRow("copy same sub ignored") << QByteArray("c,0x2000,2,2\nc,0,0x2100\n") << QList<SubAddress>{}
                                           << QList<SubAddress>{};
}

void TestImporters::csvInstructionLists()
{
    QFETCH(QByteArray, lines);
    QFETCH(QList<SubAddress>, deletes);
    QFETCH(QList<SubAddress>, copies);
    CsvImporter importer;
    importer.setDatabase(mDb.get());
    importer.setFile(writeFile(QStringLiteral("i.csv"), "index,sub,edsname,datatype,access\n" + lines));
    run(importer);
    QCOMPARE(importer.succeeded(), !deletes.isEmpty() || !copies.isEmpty());
    // The same list is passed to both getters. For a row with deletes and no copies it must be
    // empty after the second call, so a getter replaces the content instead of appending to it.
    QList<SubAddress> list;
    QCOMPARE(importer.getDeleteList(list), !deletes.isEmpty());
    QCOMPARE(list, deletes);
    QCOMPARE(importer.getCopyList(list), !copies.isEmpty());
    QCOMPARE(list, copies);
    // The importer just collects the instructions. Carrying them out is left to the caller, so no
    // object appears in the project.
    QVERIFY(mDb->getIndices(0, 0x2000, 0x2FFF).isEmpty());
}

void TestImporters::csvDomainAndVirtual_data()
{
    QTest::addColumn<QByteArray>("implementation");
    QTest::addColumn<int>("code");
    // For a DOMAIN the word none still gives implementation 2, a variable of the application,
    // since a domain needs one.
    QTest::newRow("domain") << QByteArray("none") << 2;
    QTest::newRow("virtual") << QByteArray("VirtualObject") << 3;
}

void TestImporters::csvDomainAndVirtual()
{
    QFETCH(QByteArray, implementation);
    QFETCH(int, code);
    CsvImporter importer;
    importer.setDatabase(mDb.get());
    importer.setFile(writeFile(QStringLiteral("v.csv"),
                               "index,sub,edsname,varname,datatype,access,implementation\n"
                               "0x1F50,1,Program,given,DOMAIN,rw,"
                                   + implementation + "\n"));
    run(importer);
    QVERIFY(importer.succeeded());
    Sub sub;
    QVERIFY(mDb->getSubIndexData(0, 0x1F50, 1, sub));
    QCOMPARE(int(sub.implementation), code);
    // The file's variable name "given" is replaced by the made-up one: 0x1F50 is 8016, followed by
    // sub-index 1.
    QCOMPARE(sub.varname, QStringLiteral("v_80161"));
}

void TestImporters::csvRowLineAndRollback()
{
    QVERIFY(mDb->addNode(2, ObjectDataBase::NODE_DATA_T()));
    CsvImporter importer;
    importer.setDatabase(mDb.get());
    importer.setFile(writeFile(QStringLiteral("l.csv"), "index,sub,edsname,datatype,access,line\n"
                                                        "0x2000,0,A,U8,rw,2\n"));
    run(importer);
    QVERIFY(importer.succeeded());
    QVERIFY(mDb->existsIndex(2, 0x2000));
    QVERIFY(!mDb->existsIndex(0, 0x2000));

    // A row into a line the project does not have fails half-way: the rows
    // before it are undone.
    CsvImporter failing;
    failing.setDatabase(mDb.get());
    failing.setFile(writeFile(QStringLiteral("f.csv"), "index,sub,edsname,datatype,access,line\n"
                                                       "0x2001,0,B,U8,rw,0\n"
                                                       "0x2002,0,C,U8,rw,2\n"
                                                       "0x2003,0,D,U8,rw,9\n"));
    const Job job = run(failing);
    QVERIFY(!failing.succeeded());
    QCOMPARE(job.errors.size(), 1);
    QVERIFY(!mDb->existsIndex(0, 0x2001));
    QVERIFY(!mDb->existsIndex(2, 0x2002));
    // This object came from the earlier import; the rollback must not reach back beyond its own
    // job.
    QVERIFY(mDb->existsIndex(2, 0x2000));

    // The database stays usable, and a string written before the rollback is
    // stored again.
    CsvImporter again;
    // Repeats the row that was undone, with the same name, to show that a string dropped by the
    // rollback is not taken for one that is still stored.
    again.setDatabase(mDb.get());
    again.setFile(writeFile(QStringLiteral("a.csv"), "index,sub,edsname,datatype,access\n0x2001,0,B,U8,rw\n"));
    run(again);
    QVERIFY(again.succeeded());
    QCOMPARE(mDb->getIndexName(0, 0x2001), QStringLiteral("B"));
    // Saving and reopening reads the name back from the file, so a name held just in the memory of
    // the open project would be noticed.
    const QString saved = mDir->filePath(QStringLiteral("saved.pxap"));
    QVERIFY(mDb->saveDatabase(saved));
    ObjectDataBase reopened;
    QVERIFY(reopened.openDataBase(saved, true));
    QCOMPARE(reopened.getIndexName(0, 0x2001), QStringLiteral("B"));
}

void TestImporters::csvNumbersOutsideTheirTypes_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("error");  // empty: imported
    QTest::addColumn<QStringList>("log");
    // The rows pass "%1" as the first argument, which puts the placeholder back for the file path.
    // This works because arg() with several strings replaces them in one pass; the test fills in
    // the path once the temporary file exists.
    const QString file = QStringLiteral("%1, line %2: object 0x%3 has the sub-index %4; a sub-index is at most 255 "
                                        "(0xFF).");
    const QString noNumber = QStringLiteral("%1, line %2: object 0x%3 has the sub-index \"%4\", which is no number "
                                            "from 0 to 255 (0xFF).");
    QTest::newRow("sub-index 999") << QByteArray("0x2000,0,A,U8,rw,1,,\n0x2000,999,B,U8,rw,1,,\n")
                                   << file.arg("%1", "3", "2000", "999") << QStringList();
    // A delete line is checked like an object row, and 0x100, which is 256, is the first value too
    // large.
    QTest::newRow("sub-index 0x100 of a delete line") << QByteArray("d,0x2000,0x100\n")
                                                      << file.arg("%1", "2", "2000", "0x100") << QStringList();
    QTest::newRow("sub-index 300 of a copy line") << QByteArray("c,0x2000,1,300\n")
                                                  << file.arg("%1", "2", "2000", "300") << QStringList();
    // A sub-index that is no number would be stored as sub-index 0.
    QTest::newRow("sub-index abc") << QByteArray("0x2000,abc,Obj,UNSIGNED8,rw,1,,\n")
                                   << noNumber.arg("%1", "2", "2000", "abc") << QStringList();
    // The blanks around -1 are removed before the check, so the message shows the number without
    // them.
    QTest::newRow("sub-index -1 after an object") << QByteArray("0x2000,0,A,U8,rw,1,,\n0x2000, -1 ,B,U8,rw,1,,\n")
                                                  << noNumber.arg("%1", "3", "2000", "-1") << QStringList();
    // The line where the record begins, past comments and a field over two lines.
    QTest::newRow("sub-index 1.5 after a comment and a long field")
        << QByteArray("# a comment\n0x2000,0,\"A\nB\",U8,rw,1,,\n0x2000,1.5,B,U8,rw,1,,\n")
        << noNumber.arg("%1", "5", "2000", "1.5") << QStringList();
    // An empty sub-index is accepted, unlike a text that is no number.
    QTest::newRow("empty sub-index") << QByteArray("0x2000,,A,U8,rw,1,,\n") << QString() << QStringList();
    // 255 is the largest permitted sub-index, the counterpart to the refused 0x100 above.
    QTest::newRow("sub-index 255") << QByteArray("0x2000,0,A,U8,rw,255,,\n0x2000,255,B,U8,rw,1,,\n") << QString()
                                   << QStringList();
    QTest::newRow("sub 0 and limits outside their types")
        << QByteArray("0x2000,0,A,U8,rw,99999999999,,\n0x2001,0,B,I8,rw,5,-129,128\n") << QString()
        << QStringList{"Object 0x2000-0x00: The default value '99999999999' does not fit the data type UNSIGNED8 (0 to "
                       "255).",
                       "Object 0x2001-0x00: The low limit '-129' does not fit the data type INTEGER8 (-128 to 127).",
                       "Object 0x2001-0x00: The high limit '128' does not fit the data type INTEGER8 (-128 to 127)."};
}

// A sub-index above 255 or one that is no number refuses the file (nothing
// is stored, the message names the line); a default or limit that its type
// cannot hold is kept and named in the log.
void TestImporters::csvNumbersOutsideTheirTypes()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, error);
    QFETCH(QStringList, log);
    // The header names eight columns, so object rows carry trailing commas: a row with fewer
    // fields than named columns would be ignored instead of checked.
    const QString path =
        writeFile(QStringLiteral("n.csv"), "index,sub,edsname,datatype,access,value,lowlimit,uplimit\n" + lines);
    CsvImporter importer;
    const importrunner::Outcome outcome = importrunner::run(importer, mDb.get(), path);
    QCOMPARE(outcome.succeeded, error.isEmpty());
    // Fills the remaining %1 with the path. The error list must hold exactly this one message, or
    // none for a row that is imported.
    QCOMPARE(outcome.errors, error.isEmpty() ? QStringList() : QStringList{error.arg(path)});
    QCOMPARE(outcome.log, log);
    QList<SubAddress> instructions;
    if (!error.isEmpty()) {
        // The refusal concerns the whole file: a valid row before the bad one is not stored
        // either, and the delete and copy lists stay empty so that no caller acts on half a file.
        QVERIFY(mDb->getIndices(0, 0x1000, 0xFFFF).isEmpty());
        QVERIFY(!importer.getDeleteList(instructions) && !importer.getCopyList(instructions));
    } else {
        QVERIFY(mDb->existsIndex(0, 0x2000));
    }
}

// ---- documentation text --------------------------------------------------

void TestImporters::docTextRoundTrip()
{
    // Fields are separated by tabs, a label followed by its value. The group number is given
    // twice, 0x1FD02 and 130306 being the same number. The second signal omits size and variable,
    // and the last has a number that cannot be read.
    const QByteArray text =
        "PGN/SPN Documenation for x - generated by y 1 \n"
        "# comment\n"
        "PGN:\t0x1FD02/130306\tName:\tExample\tDirection:\tTX\tCycle Time (ms):\t100\tPriority:\t6\n"
        "\tDescription:\tSome text\n"
        "\tSPN:\t1\tName:\tSpeed\tData type:\tUNSIGNED16\tSize:\t16\tVariable:\tspeed\t\n"
        "\tSPN:\t2\tName:\tMode\tData type:\tUNSIGNED8\t\n"
        "   \n"
        "\tSPN:\tx\tName:\tBad\tData type:\tUNSIGNED8\t\n";
    DOCTXTImporter importer;
    importer.setDatabase(mDb.get());
    importer.setFile(writeFile(QStringLiteral("mydoc.txt"), text));
    run(importer);
    QVERIFY(importer.succeeded());

    ObjectDataBase::PGN group;
    // 0x55 selects the transmit direction; groups are looked up by number and direction together,
    // so the same number may exist once per direction.
    QVERIFY(mDb->getPGNData(0, 130306, 0x55, group));
    QCOMPARE(group.name, QStringLiteral("Example"));
    QCOMPARE(int(group.cycletime_ms), 100);
    QCOMPARE(int(group.priority), 6);
    QCOMPARE(int(group.inhibittime_ms), 0);
    QCOMPARE(group.desc, QStringLiteral("Some text"));
    // The unreadable signal is not counted, and skipping it does not make the import fail.
    QCOMPARE(int(group.mappingcount), 2);
    QCOMPARE(mDb->getSPNs(0, 130306, 0x55), (QList<quint32>{1, 2}));

    ObjectDataBase::SPN spn;
    QVERIFY(mDb->getSPNData(0, 130306, 0x55, 1, spn));
    QCOMPARE(spn.name, QStringLiteral("Speed"));
    QCOMPARE(int(spn.datatype), 6);
    QCOMPARE(int(spn.bitsize), 16);
    QCOMPARE(spn.varname, QStringLiteral("speed"));
    // A signal with a variable name gets implementation 2, one without gets 0 and an empty name.
    QCOMPARE(int(spn.implementation), 2);
    QCOMPARE(int(spn.pos), 0);
    QVERIFY(mDb->getSPNData(0, 130306, 0x55, 2, spn));
    QCOMPARE(int(spn.implementation), 0);
    QVERIFY(spn.varname.isEmpty());
    // Positions are counted from 0 in the order of the lines.
    QCOMPARE(int(spn.pos), 1);
}

void TestImporters::docTextGroupLines_data()
{
    QTest::addColumn<QByteArray>("groupLine");
    // 0 marks a group line that must be refused; the test then expects a failed import.
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("inhibit");
    // 0xFEF1 and 65265 are the same group number in the two notations.
    const QByteArray base = "PGN:\t0xFEF1/65265\tName:\tCCVS\tDirection:\t";
    QTest::newRow("rx with inhibit") << base + "RX\tCycle Time (ms):\t100\tPriority:\t6\tInhibit Time (ms):\t50"
                                     << 0x77 << 50;
    // The tab at the end creates an eleventh, empty field. The line is still read as a group
    // without inhibit time.
    QTest::newRow("11 fields") << base + "TX\tCycle Time (ms):\t100\tPriority:\t6\t" << 0x55 << 0;
    // The direction has to be in capitals. The line equals an accepted one apart from that, so the
    // case alone makes it fail.
    QTest::newRow("lower-case tx") << base + "tx\tCycle Time (ms):\t100\tPriority:\t6" << 0 << 0;
    QTest::newRow("bad cycle time") << base + "TX\tCycle Time (ms):\tfast\tPriority:\t6" << 0 << 0;
    // The group number has to be given as a pair with a slash; a decimal number on its own is not
    // accepted.
    QTest::newRow("no slash") << QByteArray("PGN:\t65265\tName:\tCCVS\tDirection:\tTX\tCycle:\t1\tPriority:\t6")
                              << 0 << 0;
}

void TestImporters::docTextGroupLines()
{
    QFETCH(QByteArray, groupLine);
    QFETCH(int, direction);
    QFETCH(int, inhibit);
    DOCTXTImporter importer;
    importer.setDatabase(mDb.get());
    importer.setFile(writeFile(QStringLiteral("doc.txt"),
                               groupLine + "\n\tSPN:\t84\tName:\tSpeed\tData type:\tUNSIGNED16\t\n"));
    run(importer);
    // A file without a group line that could be read is an import error.
    QCOMPARE(importer.succeeded(), direction != 0);
    // Asked with direction 0, the database lists groups of both directions, so one query serves
    // the RX and the TX rows.
    const QList<quint32> groups = mDb->getPGNs(0, 0);
    if (direction == 0) {
        QVERIFY(groups.isEmpty());
        // The signal line itself is valid, but without its group it must not be stored or attached
        // to something else.
        QVERIFY(mDb->getSPNs(0, 65265, 0x55).isEmpty());
        return;
    }
    QCOMPARE(groups, QList<quint32>{65265});
    ObjectDataBase::PGN group;
    QVERIFY(mDb->getPGNData(0, 65265, quint8(direction), group));
    QCOMPARE(int(group.inhibittime_ms), inhibit);
    QCOMPARE(mDb->getSPNs(0, 65265, quint8(direction)), QList<quint32>{84});
}

// ---- other projects -------------------------------------------------------

void TestImporters::pxapCopiesRangeIntoWorkingLine()
{
    const QString sourcePath = mDir->filePath(QStringLiteral("other.pxap"));
    {
        // The block closes the source project before the importer opens its file.
        ObjectDataBase source;
        QVERIFY(source.createNewDataBase());
        QVERIFY(source.addNode(3, ObjectDataBase::NODE_DATA_T()));
        Index object;
        object.name = QStringLiteral("In range");
        QVERIFY(source.addIndex(3, 0x6000, object));
        Sub sub;
        sub.name = QStringLiteral("value");
        QVERIFY(source.addSubIndex(3, 0x6000, 0, sub));
        // The object variable is reused, so the second object differs from the first in name and
        // index only, and the range alone decides which is copied.
        object.name = QStringLiteral("Out of range");
        QVERIFY(source.addIndex(3, 0x2000, object));
        QVERIFY(source.addSubIndex(3, 0x2000, 0, sub));
        ObjectDataBase::PGN group;
        group.name = QStringLiteral("Group");
        group.direction = 0x55;
        QVERIFY(source.addPGN(3, 0xFEF1, group));
        QVERIFY(source.saveDatabase(sourcePath));
    }
    QVERIFY(mDb->addNode(255, ObjectDataBase::NODE_DATA_T()));

    PXAPImporter importer;
    importer.setDatabase(mDb.get());
    importer.setCurrentLine(0);
    importer.mSourceLine = 3;
    importer.setIndexRange(0x6000, 0x9FFF);
    importer.setFile(sourcePath);
    run(importer);
    QVERIFY(importer.succeeded());
    QCOMPARE(mDb->getIndices(255, 0, 0xFFFF), QList<quint16>{0x6000});
    QCOMPARE(mDb->getIndexName(255, 0x6000), QStringLiteral("In range"));
    QVERIFY(mDb->existsSubIndex(255, 0x6000, 0));
    // The group is copied although 0xFEF1 lies above the end of the index range, because the range
    // does not apply to groups of this size.
    QCOMPARE(mDb->getPGNs(255, 0x55), QList<quint32>{0xFEF1});
    QVERIFY(mDb->getIndices(0, 0x2000, 0xFFFF).isEmpty());

    PXAPImporter missingLine;
    missingLine.setDatabase(mDb.get());
    missingLine.mSourceLine = 7;
    missingLine.setIndexRange(0, 0xFFFF);
    missingLine.setFile(sourcePath);
    run(missingLine);
    QCOMPARE(mDb->getIndices(255, 0, 0xFFFF), QList<quint16>{0x6000});
}

// Groups up to 0x1FFFF come in both directions whatever the range; those
// above only within the range and of the direction member.
void TestImporters::pxapCopiesGroupsBeyondTheLineByDirection_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<uint>("last");
    QTest::addColumn<QList<quint32>>("transmit");
    QTest::addColumn<QList<quint32>>("receive");
    const QList<quint32> low = {0x1FECA};
    // 0x1FECA exists in both directions and comes along in every row. 0x2FECA exists for transmit
    // and 0x3FECA for receive only, so each of them shows the effect of one direction value.
    QTest::newRow("transmit") << 0x55 << 0x3FFFFu << QList<quint32>{0x1FECA, 0x2FECA} << low;
    QTest::newRow("receive") << 0x77 << 0x3FFFFu << low << QList<quint32>{0x1FECA, 0x3FECA};
    QTest::newRow("no direction") << 0 << 0x3FFFFu << low << low;
    // The range ends at 0x2FEC9, one below the transmit group, which is therefore left out
    // although the direction fits.
    QTest::newRow("range below") << 0x55 << 0x2FEC9u << low << low;
}

void TestImporters::pxapCopiesGroupsBeyondTheLineByDirection()
{
    QFETCH(int, direction);
    QFETCH(uint, last);
    QFETCH(QList<quint32>, transmit);
    QFETCH(QList<quint32>, receive);
    const QString sourcePath = mDir->filePath(QStringLiteral("groups.pxap"));
    {
        ObjectDataBase source;
        QVERIFY(source.createNewDataBase());
        ObjectDataBase::PGN group;
        group.name = QStringLiteral("Group");
        for (const auto& [number, groupDirection] :
             {std::pair<quint32, quint8>{0x1FECA, 0x55}, {0x1FECA, 0x77}, {0x2FECA, 0x55}, {0x3FECA, 0x77}}) {
            // Number and direction identify a group, so 0x1FECA can be added twice with the same
            // name.
            group.direction = groupDirection;
            QVERIFY(source.addPGN(0, number, group));
        }
        QVERIFY(source.saveDatabase(sourcePath));
    }
    QVERIFY(mDb->addNode(255, ObjectDataBase::NODE_DATA_T()));
    PXAPImporter importer;
    importer.setDatabase(mDb.get());
    importer.mDirection = quint16(direction);
    // Has to be wide enough for group numbers beyond 16 bits, as the same range limits objects and
    // the larger groups.
    importer.setIndexRange(0, last);
    importer.setFile(sourcePath);
    run(importer);
    QVERIFY(importer.succeeded());
    QCOMPARE(mDb->getPGNs(255, 0x55), transmit);
    QCOMPARE(mDb->getPGNs(255, 0x77), receive);
}

void TestImporters::pxapRefusesWhatIsNoProject()
{
    // Fills the project with content first, so that lost or changed data would show in the
    // comparison of the two dumps.
    QVERIFY(importrunner::buildFixture(*mDb));
    // Added before the first dump is taken; otherwise the new line itself would appear as a
    // difference.
    QVERIFY(mDb->addNode(255, ObjectDataBase::NODE_DATA_T()));
    const auto before = importrunner::dumpDatabase(*mDb);
    PXAPImporter importer;
    importer.setDatabase(mDb.get());
    importer.mSourceLine = 0;
    importer.setIndexRange(0, 0xFFFF);
    importer.setFile(writeFile(QStringLiteral("text.pxap"), "not a project, just text\n"));
    const Job job = run(importer);
    QCOMPARE(job.progress100, 1);
    QVERIFY(!importer.succeeded());
    QCOMPARE(job.errors.size(), 1);
    // An empty string means that the two dumps are equal, so the refused file has changed nothing
    // in the whole project.
    QCOMPARE(importrunner::difference(before, importrunner::dumpDatabase(*mDb)), QString());
}

// ---- modifier files -------------------------------------------------------

void TestImporters::modifierSetFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    // The two rows mark the border: a file has to be longer than 10 bytes to be accepted, whatever
    // its content.
    QTest::newRow("10 bytes") << QByteArray("0123456789") << false;
    QTest::newRow("11 bytes") << QByteArray("0123456789a") << true;
}

void TestImporters::modifierSetFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    DatabaseModifier modifier(mDb.get());
    QCOMPARE(modifier.setFile(writeFile(QStringLiteral("m.txt"), content)), accepted);
    QVERIFY(!modifier.setFile(mDir->filePath(QStringLiteral("missing.txt"))));
}

void TestImporters::modifierLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("result");
    // The prefix j1939: in this column tells the test to read the value from the J1939 settings
    // instead of the general ones; it is not part of the item's name.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("value");
    QTest::newRow("general") << QByteArray("GeneralSettings:line0type:2\n") << true << "line0type" << "2";
    QTest::newRow("j1939") << QByteArray("J1939Settings:address:0x80\n# done\n") << true << "j1939:address"
                           << "0x80";
    // The section name must match in case. A line with another spelling is not applied, and the
    // result is false.
    QTest::newRow("section case") << QByteArray("generalsettings:newitem:2\n") << false << "newitem" << "";
    // The colon in C:/ makes a fourth part, and such a line is refused as a whole instead of
    // storing a shortened value.
    QTest::newRow("four parts") << QByteArray("GeneralSettings:postgencmd:C:/tools/run.bat\n") << false
                                << "postgencmd" << "";
    // Blanks belong to the data, both around the item's name and after the value, so the lookup
    // has to use the name with its blanks.
    QTest::newRow("blanks kept") << QByteArray("GeneralSettings: spaced :2 \n") << true << " spaced " << "2 ";
    // Both kinds of quotes have to reach the database as part of the value and must not end the
    // statement that stores it.
    QTest::newRow("quote is data") << QByteArray("GeneralSettings:q:it's \"x\"\n") << true << "q"
                                   << "it's \"x\"";
}

void TestImporters::modifierLines()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, result);
    QFETCH(QString, item);
    QFETCH(QString, value);
    DatabaseModifier modifier(mDb.get());
    // The comment and the blank line in front must be skipped. They also add to the file's size,
    // which has to exceed the minimum that modifierSetFile() checks.
    QVERIFY(modifier.setFile(writeFile(QStringLiteral("m.txt"), "# modifier\n\n" + content)));
    QCOMPARE(modifier.applyModifierFile(), result);
    // The error string stays empty even for rows with a false result: a line that is refused for
    // its form is not reported the way a failed database write is.
    QVERIFY(modifier.getErrorString().isEmpty());
    if (item.startsWith(QLatin1String("j1939:")))
        QCOMPARE(mDb->getJ1939Setting(item.mid(6)), value);
    else
        QCOMPARE(mDb->getGeneralSetting(item), value);
}

void TestImporters::modifierFailingLineStops()
{
    // Removes the table so that the second line, correct in its form, fails in the database.
    QVERIFY(mDb->executeSql(QStringLiteral("drop table J1939Settings")));
    DatabaseModifier modifier(mDb.get());
    const QByteArray content = "GeneralSettings:first:1\nJ1939Settings:x:2\nGeneralSettings:later:3\n";
    QVERIFY(modifier.setFile(writeFile(QStringLiteral("m.txt"), content)));
    QVERIFY(!modifier.applyModifierFile());
    // The error string holds the text of the line that failed, without its line end.
    QCOMPARE(modifier.getErrorString(), QStringLiteral("J1939Settings:x:2"));
    // There is no rollback, unlike in the importers: the line before the failure stays applied and
    // the one after it is not reached. A caller that needs all or nothing has to see to that
    // itself.
    QCOMPARE(mDb->getGeneralSetting(QStringLiteral("first")), QStringLiteral("1"));
    QVERIFY(mDb->getGeneralSetting(QStringLiteral("later")).isEmpty());
}

QTEST_GUILESS_MAIN(TestImporters)
#include "tst_importers.moc"
