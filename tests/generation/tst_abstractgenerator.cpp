/*
 * Runs a small generator against a real project database and checks the return codes of its
 * setters, the life of a job on another thread, and two helpers that format values and read a
 * setting. ProbeGenerator and the test meet at two semaphores: the job releases entered once it
 * runs and then waits on proceed, so the test can look at a running job in between. The test cases
 * share one database, made in initTestCase(), which must hold node 0, while each case that needs a
 * generator makes its own.
 */
#include "abstractgenerator.h"
#include "objectdatabase.h"
#include "testsupport.h"

#include <QStandardPaths>
#include <QTest>

#include <QSemaphore>

// A generator whose job can be held at its start, so that the test can
// look at it while it runs.
class ProbeGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    bool checkOutputWritable() override { return isFileWritable(mOutputDirectory + "/probe.txt"); }
    int start() override { return startJob(QStringLiteral("probe.txt")); }

    // The fields are written before entered is released and read by the test after it acquires
    // entered, so the semaphore orders the two threads. finishJob() ends both paths, also the one
    // where beginJob() refuses.
    void doJob() override
    {
        if (!beginJob()) {
            finishJob();
            return;
        }
        jobThread = QThread::currentThread();
        blockedDuringJob = mDatabase->isBlocked();
        entered.release();
        proceed.acquire();
        emit progress(25);
        // The job reads the project through its own connection.
        nodesSeen = mDatabase->getNodes().size();
        if (fail)
            setGeneratorError(QStringLiteral("probe failed"));
        else
            TestSupport::writeFile(mOutputDirectory + "/probe.txt", "done");
        finishJob();
    }

    QSemaphore entered;
    QSemaphore proceed;
    QThread* jobThread = nullptr;
    bool blockedDuringJob = false;
    // No node count can be -1, so a job that ended without reading the nodes shows up in the
    // comparison.
    int nodesSeen = -1;
    bool fail = false;
};

class tst_AbstractGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void setters();
    void job_data();
    void job();
    void formatValueMacro_data();
    void formatValueMacro();
    void readGenerateML_data();
    void readGenerateML();

private:
    ObjectDataBase* mDatabase = nullptr;
};

void tst_AbstractGenerator::initTestCase()
{
    // Comes first: whatever asks QStandardPaths for a folder from here on gets a test location
    // instead of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    mDatabase = new ObjectDataBase(this);
    QVERIFY(mDatabase->createNewDataBase());
    // setters() and job() select node 0, so it is added if the new database does not bring it
    // along.
    if (!mDatabase->existsNode(0))
        QVERIFY(mDatabase->addNode(0, ObjectDataBase::NODE_DATA_T()));
}

void tst_AbstractGenerator::setters()
{
    QTemporaryDir dir;
    ProbeGenerator generator;
    generator.waitForFinished(); // no job yet: returns at once
    QVERIFY(!generator.isRunning());
    QCOMPARE(generator.abort(), 6);

    QCOMPARE(generator.setNode(7), 0); // no database: nothing to test against
    QCOMPARE(generator.setDatabase(nullptr), 3);
    QVERIFY(!generator.database());
    QCOMPARE(generator.setDatabase(mDatabase), 0);
    QCOMPARE(generator.setDatabase(nullptr), 3);
    QCOMPARE(generator.database(), mDatabase);
    // A code other than 0 does not always mean that the value was dropped: node 7, the database
    // without nodes and the missing folder below are stored although they return 4, 3 and 1. A
    // null database is refused and leaves the earlier one in place.
    QCOMPARE(generator.setNode(7), 4);
    QCOMPARE(int(generator.node()), 7);
    QCOMPARE(generator.setNode(0), 0);

    ObjectDataBase empty;
    QVERIFY(empty.createNewDataBase());
    // Removes whatever nodes a new database starts with, since a database without nodes is the
    // case wanted here.
    for (quint8 node : empty.getNodes())
        empty.deleteNode(node);
    QCOMPARE(generator.setDatabase(&empty), 3);
    QCOMPARE(generator.database(), &empty);

    QCOMPARE(generator.setOutputDirectory(dir.path() + "/missing"), 1);
    QCOMPARE(generator.outputDirectory(), dir.path() + "/missing");
    QCOMPARE(generator.setOutputDirectory(dir.path()), 0);
    QCOMPARE(generator.setBaseName("proj"), 0);
    QCOMPARE(generator.baseName(), QString("proj"));

    QVERIFY(TestSupport::writeFile(dir.path() + "/probe.txt", "old"));
    QFile(dir.path() + "/probe.txt").setPermissions(QFileDevice::ReadOwner);
    // A user such as root can write in spite of the read-only permission; the refusal can then not
    // be provoked and its check is skipped.
    const bool rootBypass = QFileInfo(dir.path() + "/probe.txt").isWritable();
    if (!rootBypass)
        QVERIFY(!generator.checkOutputWritable());
    QFile(dir.path() + "/probe.txt").setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(generator.checkOutputWritable());
    // The folder of this path does not exist, and that alone does not make the file count as not
    // writable.
    QVERIFY(AbstractGenerator::isFileWritable(dir.path() + "/not/there.txt"));
}

void tst_AbstractGenerator::job_data()
{
    QTest::addColumn<bool>("fail");
    QTest::newRow("success") << false;
    QTest::newRow("failure") << true;
}

void tst_AbstractGenerator::job()
{
    QFETCH(bool, fail);
    QTemporaryDir dir;
    ProbeGenerator generator;
    generator.fail = fail;
    generator.setDatabase(mDatabase);
    generator.setOutputDirectory(dir.path());
    generator.setBaseName("proj");
    generator.setNode(0);

    QList<int> progress;
    // The signal is emitted on the job's thread, but with this as context the lambda runs on the
    // test's thread, from its event loop. The list is therefore touched by one thread.
    connect(&generator, &AbstractGenerator::progress, this, [&](quint8 p) { progress << p; });
    QCOMPARE(generator.start(), 0);
    QCOMPARE(generator.objectName(), QString("probe.txt"));
    // The time limit of 20 seconds turns a job that does not start into a failure instead of a
    // hang.
    QVERIFY(generator.entered.tryAcquire(1, 20000));

    // While the job runs every setter and a second start refuse.
    QVERIFY(generator.isRunning());
    QCOMPARE(generator.setDatabase(mDatabase), 5);
    QCOMPARE(generator.setNode(0), 5);
    QCOMPARE(generator.setOutputDirectory(dir.path()), 5);
    QCOMPARE(generator.setBaseName("other"), 5);
    QCOMPARE(generator.start(), 5);
    QCOMPARE(generator.baseName(), QString("proj"));
    QVERIFY(generator.jobThread && generator.jobThread != QThread::currentThread());
    QVERIFY(generator.blockedDuringJob);

    // The job stands still until here, so every check of the running state has to come before this
    // line.
    generator.proceed.release();
    generator.waitForFinished();
    // waitForFinished() can return before the queued progress signals are delivered; QTRY_VERIFY
    // runs the event loop until they are. doJob() itself emits 25, the closing 100 comes from the
    // base class.
    QTRY_VERIFY(!progress.isEmpty() && progress.last() == 100);

    QCOMPARE(progress, QList<int>({ 25, 100 }));
    QVERIFY(!generator.isRunning());
    QVERIFY(!mDatabase->isBlocked());
    QCOMPARE(generator.nodesSeen, mDatabase->getNodes().size());
    QCOMPARE(generator.abort(), 6);
    QCOMPARE(generator.hasGeneratorError(), fail);
    QCOMPARE(generator.generatorErrorText(), fail ? QString("probe failed") : QString());
    QCOMPARE(QFileInfo::exists(dir.path() + "/probe.txt"), !fail);
}

void tst_AbstractGenerator::formatValueMacro_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<qint64>("signedValue");
    QTest::addColumn<QString>("expected");
    QTest::newRow("U24") << 22 << quint64(0x123456) << qint64(0) << "U24_SET(0x12,0x34,0x56)";
    // In 24 bits -2 is 0xfffffe. The unsigned value is 0 in this row, so the bytes can come from
    // signedValue alone.
    QTest::newRow("I24 negative") << 16 << quint64(0) << qint64(-2) << "I24_SET(0xff,0xff,0xfe)";
    QTest::newRow("U40") << 24 << quint64(0x0102030405) << qint64(0) << "U40_SET(0x01,0x02,0x03,0x04,0x05)";
    QTest::newRow("U48") << 25 << quint64(0xa0b0c0d0e0f0) << qint64(0) << "U48_SET(0xa0,0xb0,0xc0,0xd0,0xe0,0xf0)";
    QTest::newRow("time of day") << 12 << quint64(1) << qint64(0) << "U48_SET(0x00,0x00,0x00,0x00,0x00,0x01)";
    QTest::newRow("U64") << 27 << quint64(0x8000000000000001ull) << qint64(0)
                         << "U64_SET(0x80,0x00,0x00,0x00,0x00,0x00,0x00,0x01)";
    QTest::newRow("U24 cut to its bytes") << 22 << quint64(0xff123456) << qint64(0) << "U24_SET(0x12,0x34,0x56)";
    // Both numbers are 5, so the expected "0" is the answer for a data type without a macro and
    // not a formatted value.
    QTest::newRow("UNSIGNED32") << 7 << quint64(5) << qint64(5) << "0";
    QTest::newRow("TIME_DIFFERENCE") << 13 << quint64(5) << qint64(5) << "0";
}

void tst_AbstractGenerator::formatValueMacro()
{
    QFETCH(int, dataType);
    QFETCH(quint64, value);
    QFETCH(qint64, signedValue);
    QFETCH(QString, expected);
    QCOMPARE(AbstractGenerator::formatValueMacro(dataType, value, signedValue), expected);
}

void tst_AbstractGenerator::readGenerateML_data()
{
    QTest::addColumn<bool>("withDatabase");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << true << "true" << true;
    QTest::newRow("True") << true << "True" << false;
    QTest::newRow("empty") << true << "" << false;
    QTest::newRow("no database") << false << "true" << false;
}

void tst_AbstractGenerator::readGenerateML()
{
    QFETCH(bool, withDatabase);
    QFETCH(QString, value);
    QFETCH(bool, expected);
    mDatabase->setMiscSetting("generateML", value);
    ProbeGenerator generator;
    // Starts from the opposite of the expected value, so a readGenerateML() that leaves the field
    // alone fails, also in the row without a database.
    generator.mGenerateML = !expected;
    if (withDatabase)
        generator.setDatabase(mDatabase);
    generator.readGenerateML();
    QCOMPARE(generator.mGenerateML, expected);
}

QTEST_GUILESS_MAIN(tst_AbstractGenerator)
#include "tst_abstractgenerator.moc"
