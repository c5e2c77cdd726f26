/*
 * Fills small J1939 object databases, has the DBC generator write them into temporary folders and
 * checks the resulting files. initTestCase() makes one shared fixture file, keeps its text in
 * mText and, where Python can import canmatrix, stores what that package reads from it in mParsed;
 * parsedByCanmatrix() and messageNames() only look at these results. Other tests run the generator
 * on their own databases or call the naming and address helpers directly. A run is set up first,
 * then started with start() and awaited with waitForFinished(), and only then do the error state
 * and the file mean anything.
 */
#include "dbc/dbcgenerator.h"
#include "dbc/dbcnameset.h"
#include "dbc/dbctext.h"
#include "objectdatabase.h"
#include "projectoptions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

// The J1939 DBC file of a fixture line, read back by an independent DBC parser.
class TestDbcGenerator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, and runs none of them if it fails, so they
    // can rely on the members it fills.
    void initTestCase();
    void parsedByCanmatrix_data();
    void parsedByCanmatrix();
    void sourceAddress_data();
    void sourceAddress();
    void messageNames();
    void nameSetTakesEachNameOnce();
    void fillerNames_data();
    void fillerNames();
    void targetNotWritable();
    void targetReplacedWithUsualMode();
    void claimWrittenWhileAJobBegins();

private:
    // The key is the ID in decimal without the DBC extended bit, which is part of the value
    // instead. The frame 0x0CFF0020 is found under "218038304".
    QMap<QString, QString> mParsed;   // "id" -> parsed frame line
    QString mText;
    // When false, parsedByCanmatrix() skips its rows, while the tests that read the text
    // themselves still run.
    bool mHaveCanmatrix = false;
};

namespace {

// Prints a line per frame with the ID, the extended flag as 1 or 0, the size in bytes and
// name:start:size for each signal. Sorting by start bit makes the result independent of the order
// of signals in the file.
const char kDump[] =
    "import sys, canmatrix.formats\n"
    "db = canmatrix.formats.loadp_flat(sys.argv[1])\n"
    "for f in db.frames:\n"
    "    sigs = ' '.join('%s:%d:%d' % (s.name, s.start_bit, s.size) for s in sorted(f.signals, key=lambda s: s.start_bit))\n"
    "    print('%d %d %d %s' % (f.arbitration_id.id, f.arbitration_id.extended, f.size, sigs))\n";

// One signal of a PGN for addPgn(). The fixture passes a bitSize of 0 where the data type settles
// the length: the parsed result shows type 5 with 8 bits, 6 with 16, 7 with 32 and 119 with 21.
// Only the string gives its own size, 80 bits.
struct SpnDef
{
    const char* name;
    quint16 dataType;
    quint16 bitSize;
};

bool addPgn(ObjectDataBase& db, quint32 number, quint8 direction, quint8 priority, quint16 cycle, const char* name,
            const QList<SpnDef>& spns)
{
    ObjectDataBase::PGN pgn;
    pgn.name = QString::fromLatin1(name);
    pgn.number = number;
    pgn.direction = direction;
    pgn.priority = priority;
    pgn.cycletime_ms = cycle;
    if (!db.addPGN(0, number, pgn))
        return false;
    for (int i = 0; i < spns.size(); ++i) {
        ObjectDataBase::SPN spn;
        spn.pos = quint8(i);
        spn.name = QString::fromLatin1(spns[i].name);
        spn.datatype = spns[i].dataType;
        spn.bitsize = spns[i].bitSize;
        spn.pgnnumber = number;
        // For 0xFF20, which is 65312, the numbers are 5312, 5313 and 5314, and the expected names
        // SPN_5313 and a_b_5314 depend on them. Both entries of 0xEF00 start at 5184, so there the
        // direction passed to addSPN tells the signals apart.
        spn.spnnumber = 5000 + number % 1000 + quint32(i);
        if (!db.addSPN(0, number, direction, spn.spnnumber, spn))
            return false;
    }
    return true;
}

// A generator of line 0 of `db` into `folder`, ready to start.
bool setUpLineZero(DBCGenerator& gen, ObjectDataBase& db, const QString& folder, const QString& base)
{
    // The chain below stops at the first step that fails. The run itself is left to the caller,
    // who can check this result before calling start().
    gen.setBaseName(base);
    return gen.setDatabase(&db) == 0 && gen.setNode(0) == 0 && gen.setOutputDirectory(folder) == 0
        && gen.checkOutputWritable();
}

} // namespace

void TestDbcGenerator::initTestCase()
{
    // Sends the standard paths to test locations, so a run does not touch the user's own settings
    // and data.
    QStandardPaths::setTestModeEnabled(true);
    QProcess probe;
    // Tries the import in a process of its own. A missing interpreter, a crash, an import error or
    // more than a minute of waiting all leave mHaveCanmatrix false.
    probe.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QStringLiteral("import canmatrix.formats") });
    mHaveCanmatrix = probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;

    // Static, so the folder is not removed when this function returns but stays until the program
    // ends.
    static QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2")));
    // This address is the last byte of the transmitted IDs in the expected table, as in
    // 0x0CFF0020, and the destination byte of the received one, 0x18EF20FE.
    QVERIFY(db.setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x20")));
    QVERIFY(db.setJ1939Setting(QStringLiteral("diagsupport_dm1"), QStringLiteral("1")));
    const quint8 rx = ObjectDataBase::DirectionReceive;
    const quint8 tx = ObjectDataBase::DirectionTransmit;
    QVERIFY(addPgn(db, 0xEF00, rx, 6, 0, "Prop A (rx)", { { "a", 5, 0 }, { "b", 5, 0 }, { "c", 5, 0 } }));
    // The bits add up as follows: id21 takes 0 to 20, dummy_1 takes 8 more without becoming a
    // signal, w16 starts at 29, text takes 80 bits from 45, and b3 ends at bit 127. That makes 128
    // bits, or 16 bytes.
    QVERIFY(addPgn(db, 0xFF00, tx, 3, 100, "Engine speed (rpm)",
                   { { "id21", 119, 0 }, { "dummy_1", 5, 0 }, { "w16", 6, 0 }, { "text", 121, 80 }, { "b3", 101, 0 } }));
    // 32 + 32 + 1 = 65 bits, one more than fits in 8 bytes, so the size must be rounded up to 9.
    QVERIFY(addPgn(db, 0xFEF1, tx, 6, 0, "Long", { { "d32", 7, 0 }, { "d32b", 7, 0 }, { "b1", 1, 0 } }));
    // Names the format cannot hold: empty, a backslash, one PGN both ways.
    QVERIFY(addPgn(db, 0xFF20, tx, 6, 0, "", { { "a\\b", 5, 0 }, { "", 5, 0 }, { "a/b", 5, 0 } }));
    // The same PGN and name as the first entry, now in the other direction, so the file needs two
    // different names for them.
    QVERIFY(addPgn(db, 0xEF00, tx, 6, 0, "Prop A (rx)", { { "x", 5, 0 } }));

    DBCGenerator gen;
    QVERIFY(setUpLineZero(gen, db, dir.path(), QStringLiteral("fixture")));
    // A result of 0 only says that the run has begun. Errors of the writing itself show up in
    // hasGeneratorError() after the wait.
    QCOMPARE(gen.start(), 0);
    gen.waitForFinished();
    QVERIFY2(!gen.hasGeneratorError(), qPrintable(gen.generatorErrorText()));

    const QString path = dir.filePath(QStringLiteral("fixture.dbc"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    mText = QString::fromUtf8(file.readAll());

    // mText is already filled here, so messageNames() works without the parser. Only mParsed stays
    // empty.
    if (!mHaveCanmatrix)
        return;
    QProcess dump;
    dump.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QString::fromLatin1(kDump), path });
    QVERIFY(dump.waitForFinished(60000));
    QCOMPARE(dump.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(dump.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Splits at the first space: the ID becomes the key, and the rest of the line is stored as it
    // is for comparison.
    for (const QString& line : lines)
        mParsed.insert(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));
}

// The IDs are the 29-bit ones, with the priority in the top three bits: 0x18 at the start means
// priority 6 and 0x0C priority 3. The expected text must match the output of kDump after the ID,
// character by character.
void TestDbcGenerator::parsedByCanmatrix_data()
{
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QString>("expected");   // extended dlc signals

    // Receive PDU1: priority 6, destination = line address, source 0xFE.
    QTest::newRow("rx PDU1") << 0x18EF20FEu << "1 8 a:0:8 b:8:8 c:16:8";
    // Transmit PDU2 with a dummy gap and an asterisk-ended string: its first
    // byte is the signal, the next value follows the whole string as the
    // stack packs it.
    QTest::newRow("tx PDU2 gap and string") << 0x0CFF0020u << "1 16 id21:0:21 w16:29:16 text:45:8 b3:125:3";
    QTest::newRow("tx 65 bits") << 0x18FEF120u << "1 9 d32:0:32 d32b:32:32 b1:64:1";
    // "a\b" becomes a_b, and the empty name becomes SPN_ with the signal's number. "a/b" would be
    // a_b as well, so it gets its number 5314 added.
    QTest::newRow("no names") << 0x18FF2020u << "1 8 a_b:0:8 SPN_5313:8:8 a_b_5314:16:8";
    QTest::newRow("tx of an rx PGN") << 0x18EF0020u << "1 8 x:0:8";
    // The fixture does not add the PGNs of this row and the next two itself. The ten signals here
    // fill the 8 bytes without a gap, from bit 0 to bit 63.
    QTest::newRow("address claim") << 0x18EE0020u
                                   << "1 8 Identity_Number:0:21 Manufacturer_Code:21:11 ECU_Instance:32:3 "
                                      "Function_Instance:35:5 Function:40:8 reserved:48:1 Vehicle_System:49:7 "
                                      "Vehicle_System_Instance:56:4 Industry_Group:60:3 Addr_Claiming_Supported:63:1";
    QTest::newRow("acknowledge") << 0x18E80020u
                                 << "1 8 Control_Byte:0:8 Group_Function:8:8 reserved:16:16 Address:32:8 PGN:40:24";
    // The signals end at bit 39, yet the frame is still expected to be 8 bytes long.
    QTest::newRow("DM1") << 0x18FECA20u
                         << "1 8 Protect_Lamp:0:2 AmberWarningLamp:2:2 RedStopLamp:4:2 MILLamp:6:2 SPN:8:19 "
                            "FMI:27:5 OC:32:7 CM:39:1";
}

void TestDbcGenerator::parsedByCanmatrix()
{
    QFETCH(quint32, id);
    QFETCH(QString, expected);
    // Marks the row as skipped, so the test log shows that nothing was compared.
    if (!mHaveCanmatrix)
        QSKIP("/usr/bin/python3 cannot import canmatrix");
    // On a missing ID the message lists the IDs that were parsed, which helps to spot a wrong
    // priority or address byte.
    QVERIFY2(mParsed.contains(QString::number(id)), qPrintable(mParsed.keys().join(QLatin1Char(','))));
    QCOMPARE(mParsed.value(QString::number(id)), expected);
}

// The setting is a comma-separated list with an address for each line, counted from 0. The rows
// cover a list that is too short, an empty one and text that is no number.
void TestDbcGenerator::sourceAddress_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("expected");

    QTest::newRow("second element") << "0x20,0x30" << 1 << 0x30;
    QTest::newRow("missing element uses the last") << "0x20,0x30" << 2 << 0x30;
    QTest::newRow("empty setting") << "" << 0 << 0;
    // A leading 0 makes the number octal, so "010" is 8 and not 10.
    QTest::newRow("octal") << "010" << 0 << 8;
    // Only the low eight bits are kept: 0x1F3 becomes 0xF3.
    QTest::newRow("low byte") << "0x1F3" << 0 << 0xF3;
    QTest::newRow("no number") << "abc" << 0 << 0;
}

void TestDbcGenerator::sourceAddress()
{
    QFETCH(QString, setting);
    QFETCH(int, line);
    QFETCH(int, expected);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setJ1939Setting(QStringLiteral("startaddress"), setting));
    // Goes through ProjectOptions instead of handing the string over directly, so storing and
    // reading back the setting is tested too.
    const ProjectOptions options = ProjectOptions::read(&db);
    QCOMPARE(int(DBCGenerator::sourceAddressFor(options.startAddress, quint8(line))), expected);
}

// Searches the text written by initTestCase(). The IDs in it are decimal with the extended bit
// set: 2365521952 is 0x0CFF0020 with bit 31 added.
void TestDbcGenerator::messageNames()
{
    // Names of the fixture are made DBC identifiers.
    QVERIFY(mText.contains(QLatin1String("BO_ 2365521952 Engine_speed__rpm_: 16 Vector__XXX")));
    QCOMPARE(DbcNameSet::identifier(QStringLiteral("a*b c\\")), QStringLiteral("a_b_c_"));
    QCOMPARE(DbcNameSet::identifier(QStringLiteral("2nd")), QStringLiteral("_2nd"));
    QVERIFY(mText.contains(QLatin1String("BA_ \"GenMsgCycleTime\" BO_ 2365521952 100;")));
    // Empty names take the number, a name used twice the PGN.
    QVERIFY(mText.contains(QLatin1String(" PGN_FF20: 8 Vector__XXX")));
    QVERIFY(mText.contains(QLatin1String(" Prop_A__rx_: 8 Vector__XXX")));
    QVERIFY(mText.contains(QLatin1String(" Prop_A__rx__EF00: 8 Vector__XXX")));
    // The parsed frame shows the string as a signal of only 8 bits, so its full length of 80 bits
    // is found in this attribute alone.
    QVERIFY(mText.contains(QLatin1String("BA_ \"brisal_bitsize\" SG_ 2365521952 text 80;")));
    QVERIFY(mText.contains(QLatin1String("BA_ \"ProtocolType\" \"J1939\";")));
    QVERIFY(!mText.contains(QLatin1String("brisal_implementation_type")));
}

// Follows take() through its steps: the name is made an identifier, an empty one is built from the
// prefix and the number, a taken one gets the number added, and if that is taken too a counter
// starting at 2 follows. The calls share one set, so their order decides the results.
void TestDbcGenerator::nameSetTakesEachNameOnce()
{
    DbcNameSet names;
    // A reserved name counts as taken from the start, so the first take() of "Reserved" below
    // already gets a suffix.
    names.reserve(QStringLiteral("Reserved"));
    QCOMPARE(names.take(QStringLiteral("Speed"), QLatin1String("SPN_"), QStringLiteral("84")), QStringLiteral("Speed"));
    QCOMPARE(names.take(QStringLiteral("Speed"), QLatin1String("SPN_"), QStringLiteral("85")), QStringLiteral("Speed_85"));
    QCOMPARE(names.take(QStringLiteral("Speed"), QLatin1String("SPN_"), QStringLiteral("85")),
             QStringLiteral("Speed_85_2"));
    QCOMPARE(names.take(QStringLiteral("Speed"), QLatin1String("SPN_"), QStringLiteral("85")),
             QStringLiteral("Speed_85_3"));
    QCOMPARE(names.take(QStringLiteral("Reserved"), QLatin1String("SPN_"), QStringLiteral("9")),
             QStringLiteral("Reserved_9"));
    QCOMPARE(names.take(QString(), QLatin1String("SPN_"), QStringLiteral("86")), QStringLiteral("SPN_86"));
    // The name built from prefix and number is taken by the call before, so the number is added a
    // second time.
    QCOMPARE(names.take(QString(), QLatin1String("SPN_"), QStringLiteral("86")), QStringLiteral("SPN_86_86"));
    QCOMPARE(names.take(QStringLiteral("1st gear"), QLatin1String("SPN_"), QStringLiteral("87")),
             QStringLiteral("_1st_gear"));
    QCOMPARE(names.take(QStringLiteral("x"), QLatin1String("SPN_"), QStringLiteral("88")), QStringLiteral("x"));
    QCOMPARE(names.take(QStringLiteral("x"), QLatin1String("SPN_"), QStringLiteral("88")), QStringLiteral("x_88"));
}

// A job started ahead of the DBC file may begin, in its own thread, while the
// DBC generator's start writes the address claim: the claim is written whole
// all the same.
void TestDbcGenerator::fillerNames_data()
{
    // "padding" must be the whole name, while "dummy" may stand anywhere in it. That is why
    // "padding1" is no filler but "my_dummy" is.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("filler");
    QTest::newRow("padding") << QStringLiteral("padding") << true;
    QTest::newRow("padding in capitals") << QStringLiteral("PadDING") << true;
    QTest::newRow("padding and more") << QStringLiteral("padding1") << false;
    QTest::newRow("dummy inside") << QStringLiteral("xDuMmY_7") << true;
    QTest::newRow("dummy at the end") << QStringLiteral("my_dummy") << true;
    QTest::newRow("part of dummy") << QStringLiteral("dumm") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("non-ASCII with dummy") << QStringLiteral("\u00fcber Dummy") << true;
    // The u with two dots is not treated as a plain u, so this name does not contain "dummy".
    QTest::newRow("non-ASCII letter in dummy") << QStringLiteral("d\u00fcmmy") << false;
}

void TestDbcGenerator::fillerNames()
{
    // Fillers of gaps are named "padding" or hold "dummy", in any case.
    QFETCH(QString, name);
    QFETCH(bool, filler);
    // The fixture has such a filler in dummy_1, which the parsed frame shows as a gap between id21
    // and w16.
    QCOMPARE(DbcText::isFillerName(name), filler);
}

// Forces one particular meeting of two threads. When start() lifts the block on the database, a
// handler launches a second thread and waits until that thread has blocked the database again.
// start() then goes on under a block that is not its own, and its address claim must still be
// complete.
void TestDbcGenerator::claimWrittenWhileAJobBegins()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2")));
    QVERIFY(db.setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x20")));

    // The job begins as the start lifts the block for its writes, and runs
    // on until the start has returned.
    QSemaphore begun;
    // Holds the job, and with it the block on the database, until the test releases it after
    // start() has returned.
    QSemaphore end;
    std::unique_ptr<QThread> job;
    // The direct connection runs the handler inside the emitting call, so start() is held up at
    // that very point. A queued one would run only once the event loop gets control, too late for
    // this test.
    connect(&db, &ObjectDataBase::blockStateChanged, &db, [&](bool block) {
        // Only the first lifting of the block starts a job. The job's own setBlocked() calls can
        // lead back here from its thread, and they find block set or job already there.
        if (block || job)
            return;
        job.reset(QThread::create([&] {
            db.setBlocked(true);   // what AbstractGenerator::beginJob does
            begun.release();
            end.acquire();
            db.setBlocked(false);
        }));
        // Started only after job has been assigned, because the new thread may enter the handler
        // at once and read it.
        job->start();
        begun.acquire();
    }, Qt::DirectConnection);

    DBCGenerator gen;
    QVERIFY(setUpLineZero(gen, db, dir.path(), QStringLiteral("claim")));
    QCOMPARE(gen.start(), 0);
    // Without this check the test would pass even if the handler had never run and the threads had
    // never met.
    QVERIFY(job);
    end.release();
    // The thread has to end before job goes out of scope, since destroying a running QThread
    // aborts the program.
    QVERIFY(job->wait(10000));
    gen.waitForFinished();
    QVERIFY2(!gen.hasGeneratorError(), qPrintable(gen.generatorErrorText()));

    // 0xEE00 is the address claim, and 10 is the number of signals in its row of the parsed table.
    QCOMPARE(db.getSPNs(0, 0xEE00, ObjectDataBase::DirectionTransmit).size(), 10);
    QFile file(dir.filePath(QStringLiteral("claim.dbc")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Looks for the first and the last two signals of the claim, so a list cut short at the end
    // would be noticed.
    for (const char* name : { "Identity_Number", "Industry_Group", "Addr_Claiming_Supported" })
        QVERIFY2(text.contains(QStringLiteral(" SG_ %1 ").arg(QLatin1String(name))), name);
}

void TestDbcGenerator::targetNotWritable()
{
    // A folder in place of the target file: the copy fails and is reported.
    QTemporaryDir dir;
    // With a single line the file name is the base name plus .dbc, so this folder sits exactly
    // where the file has to go.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("blocked.dbc")));
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    DBCGenerator gen;
    QCOMPARE(gen.setDatabase(&db), 0);
    QCOMPARE(gen.setOutputDirectory(dir.path()), 0);
    gen.setBaseName(QStringLiteral("blocked"));
    // The start still succeeds, as the blocked target only matters when the finished file is
    // copied.
    QCOMPARE(gen.start(), 0);
    gen.waitForFinished();
    QVERIFY(gen.hasGeneratorError());
    QVERIFY(gen.generatorErrorText().startsWith(QLatin1String("Could not copy output file.")));
}

void TestDbcGenerator::targetReplacedWithUsualMode()
{
    // An old file is replaced; the new one has the mode of any file made here
    // (not the temporary file's), and a "%1" in the base name stays as it is.
    QTemporaryDir dir;
    // If the name became part of a pattern for QString::arg(), the "%1" in it would be replaced
    // and the file would end up under another name.
    const QString base = QStringLiteral("odd%1name");
    const QString target = dir.filePath(base + QStringLiteral("_0.dbc"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    // An ordinary file created in the same folder by the same process shows which permissions new
    // files get here, so the test needs no fixed mode that would depend on the umask.
    QFile reference(dir.filePath(QStringLiteral("reference")));
    QVERIFY(reference.open(QIODevice::WriteOnly));
    reference.close();

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    DBCGenerator gen;
    // With several lines the number of the line is added to the file name, which gives the _0 in
    // target.
    gen.mMultiLine = true;
    QCOMPARE(gen.setDatabase(&db), 0);
    QCOMPARE(gen.setOutputDirectory(dir.path()), 0);
    gen.setBaseName(base);
    QCOMPARE(gen.start(), 0);
    gen.waitForFinished();
    QVERIFY2(!gen.hasGeneratorError(), qPrintable(gen.generatorErrorText()));
    QFile result(target);
    QVERIFY(result.open(QIODevice::ReadOnly));
    // The old content was "old", so a start with VERSION shows that the file was replaced and not
    // appended to.
    QVERIFY(result.readAll().startsWith("VERSION"));
    QCOMPARE(QFileInfo(target).permissions(), QFileInfo(reference.fileName()).permissions());
}

QTEST_GUILESS_MAIN(TestDbcGenerator)
#include "tst_dbcgenerator.moc"
