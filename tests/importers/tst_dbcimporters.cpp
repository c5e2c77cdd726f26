/*
 * Tests how DBC files are read and imported into the project database, as J1939 groups by one
 * importer and as raw CAN identifiers by the other. The first tests call the reader, the layout
 * and the text helpers directly; the later ones write or pick a DBC file, pass it through run(),
 * which works the importer's thread to its end, and then query the database and the import log.
 * The database and the temporary directory are made anew for each data row, so rows do not see
 * each other's imports. The round trips fill a second database, generate a DBC file from it and
 * compare what comes back. The last tests cover broken input, a missing file or database, failed
 * writes, reuse of an importer and its destruction while a job starts.
 */
#include "basedbcimporter.h"
#include "dbc/dbctext.h"
#include "dbclayout.h"
#include "ctext.h"
#include "importrunner.h"
#include "dbc/dbcgenerator.h"
#include "dbc/dbcnameset.h"
#include "dbc/rawcandbcgenerator.h"
#include "docsfixture.h"
#include "j1939dbcimporter.h"
#include "objectdatabase.h"
#include "rawcandbcimporter.h"
#include "testfixtures.h"

#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

// The queries below ask for this direction because both importers file what they read as transmit
// entries. Groups a test adds itself must carry the same direction if the import is to meet them.
constexpr quint8 Tx = ObjectDataBase::DirectionTransmit;

// What one importer run left behind, copied out after its thread has ended. The defaults describe
// a job that start() refused: not succeeded, no error text and a count of 0.
struct Outcome
{
    bool succeeded = false;
    // Counts how often the value 100 was reported. The tests expect exactly 1, on failed jobs too,
    // so both a missing and a doubled end report show up.
    int progress100 = 0;
    QString error;
};

// Runs the importer in its thread and waits for it.
Outcome run(BaseDataImporter& importer, ObjectDataBase* db, const QString& path, quint8 line = 0)
{
    Outcome outcome;
    // The lambda holds its own share of the counter, because the connection is not cut when run()
    // returns. When one importer is run twice, the lambda of the first run is called again and
    // must still find its counter alive.
    auto hundreds = std::make_shared<std::atomic<int>>(0);
    // The direct connection calls the lambda in the thread that emits the signal, hence the atomic
    // counter. A queued call would need the event loop of this thread, which is blocked in wait(),
    // and the count would still be 0 when it is read.
    QObject::connect(&importer, &BaseDataImporter::progress, &importer,
                     [hundreds](quint8 p) {
                         if (p == 100)
                             ++*hundreds;
                     },
                     Qt::DirectConnection);
    importer.setCurrentLine(line);
    // A null database is passed on purpose by missingFileOrDatabase(); the importer then starts
    // without one having been set.
    if (db)
        importer.setDatabase(db);
    importer.setFile(path);
    // A refused start returns the defaults, with progress100 at 0. A test that expects a count of
    // 1 therefore also proves that the job was started.
    if (!importer.start())
        return outcome;
    // The results may be read only after the thread has ended; before that, success, error text
    // and counter could still change.
    importer.wait();
    outcome.succeeded = importer.succeeded();
    outcome.error = importer.errorString();
    outcome.progress100 = *hundreds;
    return outcome;
}

// A group on `line` whose count says 7 though it has two SPNs.
bool addStaleGroup(ObjectDataBase* db, quint8 line, quint32 pgn, quint8 direction)
{
    // The count is stored with the group first, and the two SPNs are added after it. Tests use the
    // result to see whether an import mends counts of groups it does not itself write, also on
    // other lines.
    ObjectDataBase::PGN group;
    group.direction = direction;
    group.mappingcount = 7;
    if (!db->addPGN(line, pgn, group))
        return false;
    // The SPNs are default records, since only their number of rows matters for the comparison
    // with the stored count.
    for (const quint32 number : { 1u, 2u }) {
        if (!db->addSPN(line, pgn, direction, number, ObjectDataBase::SPN()))
            return false;
    }
    return true;
}

// Gives the path of a public fixture below "dbc/". Tests that use such files skip their row when
// the file is absent, so a missing one does not fail the run.
QString shared(const char* name)
{
    return TestFixtures::shared(QStringLiteral("dbc/") + QLatin1String(name));
}

// Gives the path of one of the project's own fixtures below "dbc/". Several tests use these
// without a skip, so they have to be present.
QString own(const char* name)
{
    return TestFixtures::own(QStringLiteral("dbc/") + QLatin1String(name));
}

// A DBC around the given message lines.
QByteArray dbc(const QByteArray& body)
{
    return "VERSION \"\"\n\nBS_:\n\nBU_: A\n\n" + body;
}

// The identifier of J1939 message `i` of manyGroups(): PGN 0xF000 + i.
quint32 groupId(int i, quint32 source = 0xFE)
{
    // The top byte 0x98 holds the DBC flag of an extended frame (bit 31) and priority 6. With i =
    // 1 and the default source the result is 0x98F001FE. From 0xF000 on the low byte belongs to
    // the PGN, so each i gives a PGN of its own; i has to stay below 0x1000, or the sum runs into
    // the page bit.
    return 0x98000000u | ((0xF000u + quint32(i)) << 8) | source;
}

// The number of groups the importer writes in its first `parts` parts.
int groupsOfParts(int parts)
{
    // Each part is PartGrowth times as large as the one before, so the sum follows the constants
    // of the importer. If the first part had 4 groups and the growth were 3, two parts would hold
    // 4 + 12 = 16. Indexes 0 to groupsOfParts(1) - 1 lie in the first part, and groupsOfParts(1)
    // is the first index of the second.
    qsizetype groups = 0;
    for (qsizetype size = DBCImporter::FirstPartGroups; parts > 0; --parts, size *= DBCImporter::PartGrowth)
        groups += size;
    return int(groups);
}

// A DBC of `count` J1939 messages "M<i>" (groupId(i)), each with signal
// A<i> (SPN 1000 + i) and B<i> after a gap, and `tail` after them.
QByteArray manyGroups(int count, const QByteArray& tail = QByteArray())
{
    // Messages and attributes are gathered apart, so that the attribute statements can follow
    // after all messages, including those in the tail.
    QByteArray body;
    QByteArray attributes;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray id = QByteArray::number(groupId(i));
        // A covers bits 0 to 7 and B bits 16 to 23, which leaves bits 8 to 15 for one filler. B
        // gets no SPN attribute, so the importer has to choose its number. Each group thus ends up
        // with three SPNs, although the file names two signals.
        body += "BO_ " + id + " M" + n + ": 8 A\n SG_ A" + n + " : 0|8@1+ (1,0) [0|0] \"\" A\n SG_ B" + n
            + " : 16|8@1+ (1,0) [0|0] \"\" A\n\n";
        attributes += "BA_ \"SPN\" SG_ " + id + " A" + n + " " + QByteArray::number(1000 + i) + ";\n";
    }
    // The tail stands behind the generated messages, so a message in it that repeats a PGN is the
    // last of that PGN and gives the group its content.
    return dbc(body + tail + "\n" + attributes);
}

} // namespace

// Qt Test calls the private slots by name: a slot ending in _data fills the table, and the slot
// without the ending runs once for each row, with init() before it and cleanup() after it. A new
// test needs both names to match, or it runs without rows.
class TestDbcImporters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void makeVariableName_data();
    void makeVariableName();
    void startBit_data();
    void startBit();
    void placement_data();
    void placement();
    void neutralScaling_data();
    void neutralScaling();
    void signalLines_data();
    void signalLines();
    void statements_data();
    void statements();
    void fileText_data();
    void fileText();

    void rawFixtures_data();
    void rawFixtures();
    void parserTables();
    void j1939Fixture_data();
    void j1939Fixture();
    void j1939Edges();
    void j1939Blocks();
    void j1939MessageWithoutSignals_data();
    void j1939MessageWithoutSignals();
    void j1939IntoKnownGroup();
    void j1939SignalBeyondTheLongestMessage_data();
    void j1939SignalBeyondTheLongestMessage();
    void groupsInParts_data();
    void groupsInParts();
    void rawEdges();
    void rawFrameLengths_data();
    void rawFrameLengths();
    void repeatedSignalNames_data();
    void repeatedSignalNames();

    void j1939RoundTrip();
    void rawRoundTrip();

    void brokenInputs_data();
    void brokenInputs();
    void missingFileOrDatabase();
    void withoutGroupsKeepsSchema_data();
    void withoutGroupsKeepsSchema();
    void importerRunsAgain();
    void failedWriteRollsBack_data();
    void failedWriteRollsBack();
    void destroyedRightAfterStart();

private:
    // Writes the content into the temporary directory and returns its path, or an empty string on
    // failure. A test that needs two files at once must pass different names, since the same name
    // overwrites the earlier file.
    QString write(const QByteArray& content, const char* name = "in.dbc");

    // Both members live from init() to cleanup() only. The directory is declared first, so that it
    // would also be destroyed last if cleanup() did not run.
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<ObjectDataBase> mDb;
};

void TestDbcImporters::initTestCase()
{
    // Sends the standard locations to test directories before a database or importer is created,
    // so that the settings and data of the user running the tests stay untouched.
    QStandardPaths::setTestModeEnabled(true);
}

// Gives each test row an empty database and directory. A failed check here keeps the test function
// from running, so the tests need not check the pointers.
void TestDbcImporters::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(mDb->createNewDataBase());
    for (const quint8 line : { 1, 2, 3, 255 })
        QVERIFY(mDb->addNode(line, ObjectDataBase::NODE_DATA_T()));
}

void TestDbcImporters::cleanup()
{
    // The database goes first, then the directory with the files the row has written.
    mDb.reset();
    mDir.reset();
}

QString TestDbcImporters::write(const QByteArray& content, const char* name)
{
    const QString path = mDir->filePath(QLatin1String(name));
    QFile file(path);
    // The size is compared so that a partly written file is not taken for test input. Empty
    // content passes, since 0 bytes written equal a size of 0; brokenInputs() uses that for its
    // empty file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    // The file is closed, and its buffer written out, when the local object is destroyed on
    // return. The importer therefore opens a complete file.
    return path;
}

// The rows fix how a C variable name is formed. A name in mixed case is cut down to its capitals
// and digits, so "EngSpeed_1" becomes "es1", while a name all in capitals or all in lower case is
// kept in lower case without its separators. Digits before the first kept letter are dropped, as
// in "1Xy". Where nothing but a digit could begin the name, "v_" is put in front; where nothing is
// left, it is "v".
void TestDbcImporters::makeVariableName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("digits after letters") << "EngSpeed_1" << "es1";
    QTest::newRow("underscores") << "ENGINE_SPEED" << "enginespeed";
    QTest::newRow("leading digit") << "1Xy" << "x";
    QTest::newRow("lower case only") << "speed" << "speed";
    QTest::newRow("multiplexed") << "Val m1" << "v1";
    QTest::newRow("digits only") << "123" << "v_123";
    QTest::newRow("digit first, lower case") << "9lives" << "v_9lives";
    QTest::newRow("symbols") << "a/b-c" << "abc";
    QTest::newRow("only symbols") << "°%" << "v";
    // A result that is a C keyword or a name of the C library gets an underscore. The check comes
    // after the shortening: "ABS_fault_info" gives "abs" first and only then "abs_".
    QTest::newRow("C keyword") << "INT" << "int_";
    QTest::newRow("lower-case keyword") << "if" << "if_";
    QTest::newRow("C library function") << "ABS_fault_info" << "abs_";
    QTest::newRow("lower-case library name") << "printf" << "printf_";
}

void TestDbcImporters::makeVariableName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Both importers must give the same name for the same signal. The last check is on the
    // expected column, so a row that asks for something that is no C identifier fails as well.
    QCOMPARE(DBCImporter::makeVariableName(name), expected);
    QCOMPARE(RawCanDBCImporter::makeVariableName(name), expected);
    QVERIFY(CText::isIdentifier(expected));
}

// The row "no number" tells two cases apart: text in place of the start bit reads as 0, while a
// line without any bit specification gives 65535. That value marks a missing start bit and is no
// position.
void TestDbcImporters::startBit_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("start");
    QTest::newRow("plain") << " SG_ A : 12|8@1+ (1,0) [0|0] \"\" X" << 12;
    QTest::newRow("multiplexed") << " SG_ A m3 : 40|8@1+ (1,0) [0|0] \"\" X" << 40;
    // This helper accepts the start bit in hexadecimal, so 0x10 gives 16. The reader tested in
    // signalLines() refuses a hexadecimal start, so the two must not be taken for one another.
    QTest::newRow("hex") << "SG_ A : 0x10|8@1+ (1,0) [0|0] \"\" X" << 16;
    QTest::newRow("too short") << "SG_ A" << 65535;
    QTest::newRow("no bit spec") << "SG_ A :" << 65535;
    QTest::newRow("no number") << "SG_ A : x|8@1+" << 0;
}

void TestDbcImporters::startBit()
{
    QFETCH(QString, line);
    QFETCH(int, start);
    QCOMPARE(int(BASEDBCImporter::getSignalStartBit(line)), start);
}

// A big-endian signal is given by its highest bit and placed by its lowest, start - length + 1: 7
// with 8 bits lands on 0, and 39 with 3 bits on 37. That holds only while the signal stays in one
// byte, so its length may be at most start modulo 8 plus 1. From bit 0 only one bit fits, which is
// why 8 bits from there are refused like 16 bits from bit 23.
void TestDbcImporters::placement_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<int>("valueType");
    QTest::addColumn<QString>("multiplexer");
    QTest::addColumn<int>("placedStart"); // -1: not placed
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("kept"); // what else is noted: "sign", "bytes" or the refusal

    QTest::newRow("unsigned byte") << 16 << 8 << false << false << 0 << "" << 16 << 5 << "";
    QTest::newRow("signed 16") << 0 << 16 << false << true << 0 << "" << 0 << 3 << "";
    QTest::newRow("signed 24") << 8 << 24 << false << true << 0 << "" << 8 << 16 << "";
    QTest::newRow("signed 64") << 0 << 64 << false << true << 0 << "" << 0 << 21 << "";
    // A length without a signed type of its own keeps its bits but loses the sign, and the loss is
    // noted. The rows with 9, 12 and 15 bits expect 106, 109 and 112, which is 97 plus the length.
    QTest::newRow("signed 12") << 4 << 12 << false << true << 0 << "" << 4 << 109 << "sign";
    QTest::newRow("9 bits") << 0 << 9 << false << false << 0 << "" << 0 << 106 << "";
    QTest::newRow("15 bits") << 0 << 15 << false << false << 0 << "" << 0 << 112 << "";
    QTest::newRow("56 bits") << 8 << 56 << false << false << 0 << "" << 8 << 26 << "";
    // Lengths such as 17 and 72 bits have no number type. They become a byte string of type 10,
    // whose true length is then held in the bit size; 56 bits do have a type and carry no such
    // note.
    QTest::newRow("17 bits") << 9 << 17 << false << false << 0 << "" << 9 << 10 << "bytes";
    QTest::newRow("72 bits") << 0 << 72 << false << false << 0 << "" << 0 << 10 << "bytes";
    QTest::newRow("float") << 0 << 32 << false << true << 1 << "" << 0 << 8 << "";
    QTest::newRow("double") << 0 << 64 << false << true << 2 << "" << 0 << 17 << "";
    // The value type for a float counts only with the matching length. With 16 bits it is passed
    // over, and the signal is placed like an integer with type 6 instead of the 8 of the 32-bit
    // row.
    QTest::newRow("float of 16 bits") << 0 << 16 << false << false << 1 << "" << 0 << 6 << "";
    QTest::newRow("big-endian byte") << 7 << 8 << true << false << 0 << "" << 0 << 5 << "";
    QTest::newRow("big-endian nibble") << 3 << 4 << true << false << 0 << "" << 0 << 102 << "";
    QTest::newRow("big-endian signed bits") << 39 << 3 << true << true << 0 << "" << 37 << 101 << "sign";
    QTest::newRow("big-endian bit") << 12 << 1 << true << false << 0 << "" << 12 << 1 << "";
    QTest::newRow("big-endian over two bytes") << 23 << 16 << true << false << 0 << "" << -1 << 0
                                               << "big-endian over several bytes";
    QTest::newRow("big-endian from bit 0") << 0 << 8 << true << false << 0 << "" << -1 << 0
                                           << "big-endian over several bytes";
    // The switch itself is placed as a plain signal. A signal that depends on a switch value is
    // refused, whatever its position, as the next row shows.
    QTest::newRow("multiplexer switch") << 0 << 4 << false << false << 0 << "M" << 0 << 102 << "";
    QTest::newRow("multiplexed") << 8 << 8 << false << false << 0 << "m3" << -1 << 0 << "multiplexed";
}

// Where the project holds a signal of a DBC file, and as what.
void TestDbcImporters::placement()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(bool, bigEndian);
    QFETCH(bool, isSigned);
    QFETCH(int, valueType);
    QFETCH(QString, multiplexer);
    QFETCH(int, placedStart);
    QFETCH(int, dataType);
    QFETCH(QString, kept);
    // The signal is built by hand and not parsed, so a row tests the layout alone and a change in
    // the reader cannot hide or cause a failure here.
    DBCSignal signal;
    signal.name = QStringLiteral("S");
    signal.startBit = quint32(start);
    signal.bitLength = quint16(length);
    signal.bigEndian = bigEndian;
    signal.isSigned = isSigned;
    signal.valueType = valueType;
    signal.multiplexer = multiplexer;
    const DbcLayout::Placement p = DbcLayout::place(signal);
    // A placed start of -1 stands for a refusal, and the column "kept" then holds the reason. The
    // test returns at once in that case, because a refused placement has no position or type to
    // compare.
    QCOMPARE(p.placed, placedStart >= 0);
    if (!p.placed) {
        QCOMPARE(p.refusal, kept);
        return;
    }
    QCOMPARE(int(p.startBit), placedStart);
    QCOMPARE(int(p.bitLength), length);
    QCOMPARE(int(p.dataType), dataType);
    // One column serves three flags: "sign" expects only signDropped, "bytes" expects byteString
    // and lengthInBitSize together, and an empty text expects all three to be false.
    QCOMPARE(p.signDropped, kept == QLatin1String("sign"));
    QCOMPARE(p.byteString, kept == QLatin1String("bytes"));
    QCOMPARE(p.lengthInBitSize, kept == QLatin1String("bytes"));
}

// Neutral is decided by value and not by spelling: "1.000", "01", "-0" and "0e3" count as 1 or 0.
// Text that is no number, or has something after the number, counts as a loss, so that it is named
// in the log and does not vanish.
void TestDbcImporters::neutralScaling_data()
{
    QTest::addColumn<QString>("factor");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<bool>("scaling");
    QTest::addColumn<bool>("range");
    QTest::newRow("neutral") << "1" << "0" << "0" << "0" << false << false;
    QTest::newRow("neutral with fractions") << "1.000" << "-0" << "0.0" << "-0.00" << false << false;
    QTest::newRow("leading zero and exponent") << "01" << "0e3" << "00" << "0E0" << false << false;
    QTest::newRow("factor") << "0.5" << "0" << "0" << "0" << true << false;
    QTest::newRow("negative one") << "-1" << "0" << "0" << "0" << true << false;
    QTest::newRow("offset") << "1" << "-40" << "0" << "0" << true << false;
    // A small offset is still an offset, so the comparison with 0 must not be a coarse one.
    QTest::newRow("small offset") << "1" << "0.0001" << "0" << "0" << true << false;
    // Guards against comparing only the beginning of the text: "10" starts like "1", yet it is a
    // real factor. The maximum of 10 makes the range a loss too.
    QTest::newRow("ten") << "10" << "0" << "0" << "10" << true << true;
    QTest::newRow("no number") << "x" << "0" << "0" << "-" << true << true;
    QTest::newRow("trailing text") << "1.0x" << "0" << "0.0.0" << "0" << true << true;
}

// Only a factor, offset or range that is not 1, 0 or 0..0 is named as lost.
void TestDbcImporters::neutralScaling()
{
    QFETCH(QString, factor);
    QFETCH(QString, offset);
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    QFETCH(bool, scaling);
    QFETCH(bool, range);
    DBCSignal signal;
    signal.name = QStringLiteral("S");
    signal.bitLength = 8;
    signal.factor = factor;
    signal.offset = offset;
    signal.minimum = minimum;
    signal.maximum = maximum;
    DbcLayout::Losses losses;
    // The losses are gathered from the signal together with its placement, as the import does.
    // With 8 bits and no sign the placement adds nothing of its own, so the text depends on the
    // scaling and range of the row.
    losses.add(signal, DbcLayout::place(signal));
    const QString text = losses.text(QStringLiteral("M"), 1);
    // Only the presence of the two phrases is checked. Scaling and range are separate losses, and
    // a row can expect one without the other.
    QCOMPARE(text.contains(QLatin1String("factor and offset")), scaling);
    QCOMPARE(text.contains(QLatin1String("range of")), range);
}

// The raw strings hold the signal lines as they stand in a file. A line that breaks the grammar is
// expected to be refused as a whole, with no signal made from the part that could be read.
void TestDbcImporters::signalLines_data()
{
    QTest::addColumn<QString>("line"); // or lines
    // name|multiplexer|start|length|order|sign|factor|offset|minimum|maximum|unit per signal, then
    // "refused <entry>" per refused one, joined by ";"; empty: the line refused as not understood
    QTest::addColumn<QString>("fields");
    // An expected entry follows the order of the line itself: start 8, length 16, order 1, sign +,
    // then factor, offset and range. The receivers at the end of the line are not part of it.
    QTest::newRow("plain") << R"( SG_ Speed : 8|16@1+ (0.5,-20) [-20|107.5] "km/h" A B)"
                           << "Speed||8|16|1|+|0.5|-20|-20|107.5|km/h";
    QTest::newRow("switch") << R"(SG_ Mode M : 0|4@1+ (1,0) [0|15] "" A)" << "Mode|M|0|4|1|+|1|0|0|15|";
    QTest::newRow("multiplexed") << R"(SG_ Val m12 : 8|8@0- (1,0) [0|0] "" A)" << "Val|m12|8|8|0|-|1|0|0|0|";
    QTest::newRow("multiplexed switch") << R"(SG_ Sub m3M : 8|8@1+ (1,0) [0|0] "" A)" << "Sub|m3M|8|8|1|+|1|0|0|0|";
    QTest::newRow("no blanks") << R"(SG_ A:0|8@1+(1,0)[0|0]"u")" << "A||0|8|1|+|1|0|0|0|u";
    QTest::newRow("blanks everywhere") << "SG_\tA\t:\t0 | 8 @ 1 + ( 1 , 0 ) [ 0 | 0 ] \"\"\tA"
                                       << "A||0|8|1|+|1|0|0|0|";
    // The unit is kept as written, so the backslash before the quote is still there. Texts of
    // comments and attributes differ, as their escapes are resolved in the rows of statements().
    QTest::newRow("escaped quote in the unit") << R"(SG_ A : 0|8@1+ (1,0) [0|0] "a\"b" A)"
                                               << R"(A||0|8|1|+|1|0|0|0|a\"b)";
    QTest::newRow("no unit") << R"(SG_ A : 0|8@1+ (1,0) [0|0] A)" << "";
    QTest::newRow("open unit") << R"(SG_ A : 0|8@1+ (1,0) [0|0] "deg A)" << "";
    // The backslash escapes the last quote, so the unit has no end and the line is refused instead
    // of being read past its end.
    QTest::newRow("unit ends in an escape") << R"(SG_ A : 0|8@1+ (1,0) [0|0] "deg\)" << "";
    QTest::newRow("not a multiplexer") << R"(SG_ A x1 : 0|8@1+ (1,0) [0|0] "" A)" << "";
    QTest::newRow("multiplexer without value") << R"(SG_ A m : 0|8@1+ (1,0) [0|0] "" A)" << "";
    // Without white space before it, "m1" is a part of the name. The signal is then called "Am1"
    // and is not multiplexed.
    QTest::newRow("multiplexer glued to the name") << R"(SG_ Am1 : 0|8@1+ (1,0) [0|0] "" A)"
                                                   << "Am1||0|8|1|+|1|0|0|0|";
    QTest::newRow("hex start") << R"(SG_ A : 0x8|8@1+ (1,0) [0|0] "" A)" << "";
    QTest::newRow("byte order 2") << R"(SG_ A : 0|8@2+ (1,0) [0|0] "" A)" << "";
    QTest::newRow("one scaling value") << R"(SG_ A : 0|8@1+ (1) [0|0] "" A)" << "";
    // Lines after one another that share their scaling, range and unit, or
    // most of it.
    QTest::newRow("another unit after the same scaling")
        << " SG_ A : 0|8@1+ (0.5,-20) [-20|107.5] \"degC\" X\n SG_ B : 8|8@1+ (0.5,-20) [-20|107.5] \"degF\" X"
        << "A||0|8|1|+|0.5|-20|-20|107.5|degC;B||8|8|1|+|0.5|-20|-20|107.5|degF";
    // The units a, ab and a follow one another. Taking over the unit of the line before after
    // comparing only its beginning would give B or C a wrong unit.
    QTest::newRow("a unit that begins with the one before")
        << " SG_ A : 0|8@1+ (1,0) [0|0] \"a\" X\n SG_ B : 8|8@1+ (1,0) [0|0] \"ab\" X\n SG_ C : 16|8@1+ (1,0) [0|0] \"a\" X"
        << "A||0|8|1|+|1|0|0|0|a;B||8|8|1|+|1|0|0|0|ab;C||16|8|1|+|1|0|0|0|a";
    // B is refused for its length of 0, but it has the same factor 2 as C. C must therefore come
    // out with 2 and not with the factor 1 of A, the last line that was accepted.
    QTest::newRow("a refused line between the same scaling")
        << " SG_ A : 0|8@1+ (1,0) [0|0] \"\" X\n SG_ B : 8|0@1+ (2,0) [0|0] \"\" X\n SG_ C : 16|8@1+ (2,0) [0|0] \"\" X"
        << "A||0|8|1|+|1|0|0|0|;C||16|8|1|+|2|0|0|0|;refused B (length 0)";
}

// The pieces of a signal line as the reader takes them, or its refusal.
void TestDbcImporters::signalLines()
{
    QFETCH(QString, line);
    QFETCH(QString, fields);
    DbcFile file;
    // A signal needs a message to belong to, so the row's lines are put below one. Lines joined by
    // line breaks within a row all go to the same message.
    file.parse(QStringLiteral("BO_ 1 M: 8 A\n") + line + QLatin1Char('\n'));
    QCOMPARE(file.messages().size(), 1);
    const DbcFile::Message& message = file.messages().first();
    if (fields.isEmpty()) {
        // The failure text uses value(0), which gives a default signal for an empty list. That
        // matters because the text may be built even when the check passes.
        QVERIFY2(message.signalList.isEmpty(), qPrintable(message.signalList.value(0).name));
        QCOMPARE(message.refused.size(), 1);
        QVERIFY2(message.refused.first().contains(QLatin1String("signal line not understood")),
                 qPrintable(message.refused.first()));
        return;
    }
    // The signal is written back in the spelling of the file: byte order 1 for little-endian and 0
    // for big-endian, + for unsigned and - for signed. Each row can then be compared as one
    // string.
    QStringList read;
    for (const DBCSignal& s : message.signalList) {
        read << QStringList{s.name, s.multiplexer, QString::number(s.startBit), QString::number(s.bitLength),
                            s.bigEndian ? QStringLiteral("0") : QStringLiteral("1"),
                            s.isSigned ? QStringLiteral("-") : QStringLiteral("+"),
                            s.factor, s.offset, s.minimum, s.maximum, s.unit}
                    .join(QLatin1Char('|'));
    }
    // Refused entries follow after the accepted signals, whatever their place in the file, so the
    // row with B refused lists A, C and then B.
    for (const QString& refused : message.refused)
        read << QStringLiteral("refused ") + refused;
    QCOMPARE(read.join(QLatin1Char(';')), fields);
}

namespace {

void messageRows()
{
    // 0x64 is 100, so H joins the message First instead of starting a new one. 0777 is read as
    // octal, 7 * 64 + 7 * 8 + 7 = 511. A message without a DLC is kept with -1, one without a name
    // is dropped, and 4294967296 is one more than 32 bits can hold.
    QTest::newRow("message lines")
        << QStringLiteral("BO_ 0x64 Hex: 8 A\n SG_ H : 16|8@1+ (1,0) [0|0] \"\" A\nBO_ 300 NoDlc :\nBO_ 400: 8 A\nBO_ 0777 Octal: 2 A\nBO_ 4294967296 Big: 8 A\n")
        << QStringLiteral("100 First 8 [] {}\n"
                          " A/m1 [] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [] {} 0\n"
                          " H [] {} 0\n"
                          "200 Second 4 [] {}\n"
                          " C [] {} 0\n"
                          "300 NoDlc -1 [] {}\n"
                          "511 Octal 2 [] {}\n"
                          "Line 7: message \"Hex\" repeats the identifier of message \"First\"; its signals join that message\n"
                          "Line 10: message line not understood; the message and its signals are not imported\n"
                          "Line 12: the identifier 4294967296 of message \"Big\" is no number of 32 bits; the message and its signals are not imported");
    // The same statement text for two different messages must reach both of them. The quotes
    // around a value are removed and its escapes resolved, so the text attribute comes out as q, a
    // quote and x.
    QTest::newRow("attribute values")
        << QStringLiteral("BA_ \"SPN\" SG_ 100 B 1000;\nBA_ \"SPN\" SG_ 200 C 1000;\nBA_ \"T\" BO_ 100 \"q\\\"x\";\nBA_ \"T\" BO_ 200 \"q\\\"x\";\n")
        << QStringLiteral("100 First 8 [] {T=q\"x}\n"
                          " A/m1 [] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [] {SPN=1000} 0\n"
                          "200 Second 4 [] {T=q\"x}\n"
                          " C [] {SPN=1000} 0");
    // Two signals are called A, and the statements cannot tell them apart. Comment, attribute and
    // value table all go to the first, A/m1, and A/m2 stays bare. The statements for B stand
    // before and between them and must not shift the match.
    QTest::newRow("signals of one name")
        << QStringLiteral("CM_ SG_ 100 B \"b\";\nCM_ SG_ 100 A \"a\";\nBA_ \"V\" SG_ 100 A 3;\nSIG_VALTYPE_ 100 B : 1;\nVAL_ 100 A 0 \"off\" 1 \"on\";\n")
        << QStringLiteral("100 First 8 [] {}\n"
                          " A/m1 [a] {V=3} 0 table\n"
                          " A/m2 [] {} 0\n"
                          " B/M [b] {} 1\n"
                          "200 Second 4 [] {}\n"
                          " C [] {} 0");
    // 0x3E7 is 999 as well. The problem repeats the number as the file spells it, so that it can
    // be found there by a text search.
    QTest::newRow("statements about unknown messages")
        << QStringLiteral("CM_ BO_ 999 \"none\";\nBA_ \"X\" SG_ 0x3E7 Z 1;\n")
        << QStringLiteral("100 First 8 [] {}\n"
                          " A/m1 [] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [] {} 0\n"
                          "200 Second 4 [] {}\n"
                          " C [] {} 0\n"
                          "Line 7: comment for message 999, which the file does not define\n"
                          "Line 8: signal attribute for message 0x3E7, which the file does not define");
    QTest::newRow("escapes in a text on its line")
        << QStringLiteral("CM_ BO_ 100 \"say \\\"hi\\\"\";\nCM_ SG_ 200 C \"a \\\\ b\";\n")
        << QStringLiteral("100 First 8 [say \"hi\"] {}\n"
                          " A/m1 [] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [] {} 0\n"
                          "200 Second 4 [] {}\n"
                          " C [a \\ b] {} 0");
    // A semicolon inside quotes does not end the statement. Cutting at the first one would lose
    // half of the text and leave a piece that is no statement.
    QTest::newRow("a semicolon in a text")
        << QStringLiteral("CM_ BO_ 200 \"a; b\";\nBA_ \"T\" BO_ 100 \"x;y\";\n")
        << QStringLiteral("100 First 8 [] {T=x;y}\n"
                          " A/m1 [] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [] {} 0\n"
                          "200 Second 4 [a; b] {}\n"
                          " C [] {} 0");
    // Fields may be parted by tabs, runs of blanks and also a no-break space, which stands between
    // SG_ and 200 in the last statement.
    QTest::newRow("white space runs between the fields")
        << QStringLiteral("CM_\tSG_  200\t C \t\"c\";\nBA_  \"X\"\tBO_   100  7 ;\nBA_ \"X\" SG_\u00a0200 C 8;\n")
        << QStringLiteral("100 First 8 [] {X=7}\n"
                          " A/m1 [] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [] {} 0\n"
                          "200 Second 4 [] {}\n"
                          " C [c] {X=8} 0");
}

// Adds the second group of rows to the same table, under the same rule: the columns must have been
// added before the call.
void signalAndLineRows()
{
    // An empty value is still a value: B shows "T=" and not an empty attribute list.
    QTest::newRow("quoted attribute values")
        << QStringLiteral("BA_ \"T\" BO_ 200 \"Cyclic\";\nBA_ \"T\" SG_ 100 B \"\";\n")
        << QStringLiteral("100 First 8 [] {}\n"
                          " A/m1 [] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [] {T=} 0\n"
                          "200 Second 4 [] {T=Cyclic}\n"
                          " C [] {} 0");
    QTest::newRow("a signal name that begins another")
        << QStringLiteral("CM_ SG_ 100 AB \"ab\";\nBA_ \"V\" SG_ 100 AB 1;\nCM_ SG_ 100 B \"b\";\nCM_ SG_ 200 CC \"cc\";\n")
        << QStringLiteral("100 First 8 [] {}\n"
                          " A/m1 [] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [b] {} 0\n"
                          "200 Second 4 [] {}\n"
                          " C [] {} 0\n"
                          "Line 7: comment for signal AB of message First, which the message does not have\n"
                          "Line 8: attribute for signal AB of message First, which the message does not have\n"
                          "Line 10: comment for signal CC of message Second, which the message does not have");
    QTest::newRow("statements about signals a message does not have")
        << QStringLiteral("VAL_ 200 D 0 \"off\";\nSIG_VALTYPE_ 100 D : 1;\nBO_ 300 Third: 8 A\n SG_ Z : 0|0@1+ (1,0) [0|0] \"\" A\n"
                          "CM_ SG_ 300 Z \"refused\";\nBA_ \"V\" SG_ 300 Z 1;\n")
        << QStringLiteral("100 First 8 [] {}\n"
                          " A/m1 [] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [] {} 0\n"
                          "200 Second 4 [] {}\n"
                          " C [] {} 0\n"
                          "300 Third 8 [] {}\n"
                          "Line 7: value table for signal D of message Second, which the message does not have\n"
                          "Line 8: value type for signal D of message First, which the message does not have");
    // In the first text the quote after two backslashes closes it, since the second backslash is
    // itself escaped. Looking only at the character before the quote would run on into the next
    // statement. In the last text three backslashes stand before the quote, which gives one
    // backslash and a quote inside the text.
    QTest::newRow("a text that ends in an escaped backslash")
        << QStringLiteral("CM_ BO_ 100 \"C:\\\\\";\nCM_ BO_ 200 \"z\";\nCM_ SG_ 200 C \"x \\\\\\\" y\";\n")
        << QStringLiteral("100 First 8 [C:\\] {}\n"
                          " A/m1 [] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [] {} 0\n"
                          "200 Second 4 [z] {}\n"
                          " C [x \\\" y] {} 0");
    // The identifiers 0x64 and 100 mean one message, so their statements share one history. X ends
    // as 2, the later value, although the two statements spell the message differently.
    QTest::newRow("one message named in two ways")
        << QStringLiteral("BA_ \"X\" BO_ 0x64 1;\nBA_ \"X\" BO_ 100 2;\nCM_ BO_ 0x64 \"hex\";\nBA_ \"Y\" BO_ 0x64 3;\n")
        << QStringLiteral("100 First 8 [hex] {X=2,Y=3}\n"
                          " A/m1 [] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [] {} 0\n"
                          "200 Second 4 [] {}\n"
                          " C [] {} 0");
    // The problem text names the kind of statement, here a signal comment and a message attribute.
    // The valid statement after the two unknown ones is still taken.
    QTest::newRow("signal statements about unknown messages")
        << QStringLiteral("CM_ SG_ 999 A \"x\";\nBA_ \"X\" BO_ 201 1;\nBA_ \"X\" SG_ 100 A 2;\n")
        << QStringLiteral("100 First 8 [] {}\n"
                          " A/m1 [] {X=2} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [] {} 0\n"
                          "200 Second 4 [] {}\n"
                          " C [] {} 0\n"
                          "Line 7: signal comment for message 999, which the file does not define\n"
                          "Line 8: attribute for message 201, which the file does not define");
    // The carriage returns are dropped inside a text over two lines too, so the comment holds a
    // plain line feed and does not depend on the line ends of the file.
    QTest::newRow("CR LF line ends")
        << QStringLiteral("CM_ BO_ 100 \"x\";\r\nBA_ \"X\" SG_ 200 C 2;\r\nCM_ SG_ 100 B \"two\r\nlines\";\r\n")
        << QStringLiteral("100 First 8 [x] {}\n"
                          " A/m1 [] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [two\n"
                          "lines] {} 0\n"
                          "200 Second 4 [] {}\n"
                          " C [] {X=2} 0");
    QTest::newRow("statement not closed")
        << QStringLiteral("CM_ BO_ 100 \"open\nstill open\n")
        << QStringLiteral("100 First 8 [open\n"
                          "still open\n"
                          "] {}\n"
                          " A/m1 [] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [] {} 0\n"
                          "200 Second 4 [] {}\n"
                          " C [] {} 0\n"
                          "Line 7: the statement is not closed by \";\"; it was read up to the end of the file");
}

} // namespace

// Opens the columns and adds the first rows, then lets the two helpers add theirs. A new row must
// list both fixed messages in full, since the whole output is compared.
void TestDbcImporters::statements_data()
{
    // What follows two messages: 100 with the signals A (m1), A (m2) and
    // the switch B, 200 with C.
    QTest::addColumn<QString>("body");
    // Per message "id name dlc [comment] {attributes}", per signal
    // " name/multiplexer [comment] {attributes} value type [table]", then
    // the problems.
    QTest::addColumn<QString>("read");
    QTest::newRow("comment over lines with escapes")
        << QStringLiteral("CM_ SG_ 100 A \"one \\\"two\\\"\nthree \\\\ four\";\n")
        << QStringLiteral("100 First 8 [] {}\n"
                          " A/m1 [one \"two\"\n"
                          "three \\ four] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [] {} 0\n"
                          "200 Second 4 [] {}\n"
                          " C [] {} 0");
    QTest::newRow("two statements on a line")
        << QStringLiteral("BA_ \"X\" BO_ 100 1; BA_ \"X\" BO_ 200 2;\n")
        << QStringLiteral("100 First 8 [] {X=1}\n"
                          " A/m1 [] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [] {} 0\n"
                          "200 Second 4 [] {X=2}\n"
                          " C [] {} 0");
    // The later value replaces the earlier one also when another attribute stands between them.
    // The result lists X before Y because the test sorts by name.
    QTest::newRow("an attribute given twice: the last holds")
        << QStringLiteral("BA_ \"X\" BO_ 100 1;\nBA_ \"Y\" BO_ 100 5;\nBA_ \"X\" BO_ 100 3;\n")
        << QStringLiteral("100 First 8 [] {X=3,Y=5}\n"
                          " A/m1 [] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [] {} 0\n"
                          "200 Second 4 [] {}\n"
                          " C [] {} 0");
    // The second statement begins on the line where the first, spread over two lines, ends. It
    // must be found although it does not stand at the beginning of a line.
    QTest::newRow("a statement after one over lines")
        << QStringLiteral("CM_ BO_ 100 \"x\ny\"; CM_ BO_ 200 \"z\";\n")
        << QStringLiteral("100 First 8 [x\n"
                          "y] {}\n"
                          " A/m1 [] {} 0\n"
                          " A/m2 [] {} 0\n"
                          " B/M [] {} 0\n"
                          "200 Second 4 [z] {}\n"
                          " C [] {} 0");

    messageRows();
    signalAndLineRows();
}

// The statements of a file as the reader takes them: texts over lines and
// with escapes, several on a line, message lines, values of repeated
// attributes, the first of signals of one name, what names no message.
void TestDbcImporters::statements()
{
    QFETCH(QString, body);
    QFETCH(QString, read);
    DbcFile file;
    // These six lines are fixed, so problems in a row's body are numbered from 7. A occurs twice
    // with different multiplexer values, which the rows on repeated names rely on.
    file.parse(QStringLiteral("BO_ 100 First: 8 A\n SG_ A m1 : 0|8@1+ (1,0) [0|0] \"\" A\n"
                              " SG_ A m2 : 0|8@1+ (1,0) [0|0] \"\" A\n SG_ B M : 8|8@1+ (1,0) [0|0] \"\" A\n"
                              "BO_ 200 Second: 4 A\n SG_ C : 0|8@1+ (0.5,0) [0|0] \"\" A\n")
               + body);
    QStringList out;
    for (const DbcFile::Message& message : file.messages()) {
        // The value that holds for each name (the last the file gives).
        QMap<QString, QString> holding;
        // The message may hold several values for one name, in file order. Inserting them one
        // after another leaves the last one in the map, which also sorts the names for the output.
        for (const auto& attribute : message.attributes)
            holding.insert(attribute.first, attribute.second);
        QStringList attributes;
        for (auto it = holding.cbegin(); it != holding.cend(); ++it) {
            // Asks the reader itself for each name, so its own lookup must agree with the rule
            // that the last value holds.
            QCOMPARE(file.messageAttribute(message, it.key()), it.value());
            attributes << it.key() + QLatin1Char('=') + it.value();
        }
        // Comment and attributes are put in by one call of arg(). A percent sign with a digit in
        // the comment is then not mistaken for the place of the attributes.
        out << QStringLiteral("%1 %2 %3 [%4] {%5}")
                   .arg(message.id)
                   .arg(message.name)
                   .arg(message.dlc)
                   .arg(message.comment, attributes.join(QLatin1Char(',')));
        // The attributes of a signal are listed just as they are held, without merging repeated
        // names. A row that gave one twice would show both.
        for (const DBCSignal& signal : message.signalList) {
            QStringList values;
            for (const auto& attribute : signal.attributes)
                values << attribute.first + QLatin1Char('=') + attribute.second;
            const QString name = signal.multiplexer.isEmpty() ? signal.name : signal.name + QLatin1Char('/') + signal.multiplexer;
            out << QStringLiteral(" %1 [%2] {%3} %4%5")
                       .arg(name, signal.comment, values.join(QLatin1Char(',')))
                       .arg(signal.valueType)
                       .arg(signal.hasValueTable ? QStringLiteral(" table") : QString());
        }
    }
    // The problems come last, after all messages, in the order in which the reader noted them.
    out << file.problems();
    QCOMPARE(out.join(QLatin1Char('\n')), read);
}

// The third column differs from the first where the text is written more briefly or without its
// mark. The euro sign takes three bytes in UTF-8 and the single byte 0x80 in Windows-1252, while
// one character outside that set, such as U+2264, keeps the whole text in UTF-8.
void TestDbcImporters::fileText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written"); // what the writers make of the text
    QTest::newRow("ASCII") << QByteArray("CM_ \"x\";") << QStringLiteral("CM_ \"x\";") << QByteArray("CM_ \"x\";");
    QTest::newRow("UTF-8") << QByteArray("\xc3\xa4 \xe2\x89\xa4 \xc5\x81") << QStringLiteral("\u00e4 \u2264 \u0141")
                           << QByteArray("\xc3\xa4 \xe2\x89\xa4 \xc5\x81");
    QTest::newRow("UTF-8 that fits Windows-1252") << QByteArray("\xc3\xa4 \xe2\x82\xac") << QStringLiteral("\u00e4 \u20ac")
                                                  << QByteArray("\xe4 \x80");
    // The byte order mark is no part of the text, and it is not written back either.
    QTest::newRow("UTF-8 with byte order mark") << QByteArray("\xef\xbb\xbf\xe2\x89\xa4") << QStringLiteral("\u2264")
                                                << QByteArray("\xe2\x89\xa4");
    QTest::newRow("Windows-1252") << QByteArray("\xe4 \x80 \x96 \xb0") << QStringLiteral("\u00e4 \u20ac \u2013 \u00b0")
                                  << QByteArray("\xe4 \x80 \x96 \xb0");
    // Windows-1252 assigns no character to these five bytes. They are mapped to the code points of
    // the same number and back, so that such a file loses nothing.
    QTest::newRow("bytes without a character") << QByteArray("\x81\x8d\x8f\x90\x9d")
                                               << QStringLiteral("\u0081\u008d\u008f\u0090\u009d")
                                               << QByteArray("\x81\x8d\x8f\x90\x9d");
    // 0xC3 opens a sequence of two bytes that never comes. The text is therefore no valid UTF-8
    // and is read byte by byte, which gives U+00C3.
    QTest::newRow("UTF-8 cut short") << QByteArray("ok \xc3") << QStringLiteral("ok \u00c3") << QByteArray("ok \xc3");
}

// Files that are not UTF-8 read as Windows-1252; the writers write
// Windows-1252 where every character fits, else UTF-8.
void TestDbcImporters::fileText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    QCOMPARE(DbcText::decode(bytes), text);
    QCOMPARE(DbcText::encode(text), written);
    // Reading back what was written does not follow from the two checks above, as the reader picks
    // the encoding from the bytes alone.
    QCOMPARE(DbcText::decode(written), text);
}

// A row names one element of one message, while the message and element counts hold for the whole
// file or message and so repeat from row to row. The element index counts padding too. Extended
// identifiers carry the flag 0x20000000 in the database, so 0x18FF1234 is looked up as 0x38FF1234.
void TestDbcImporters::rawFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("messages");
    QTest::addColumn<quint32>("canId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("elements");
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("elementName");
    QTest::addColumn<int>("bitpos");
    QTest::addColumn<int>("bitsize");
    QTest::addColumn<int>("datatype");

    // The project's own file: big-endian signals (one over two bytes, which
    // is not imported), a signed byte with choices, signed 32/33/64 bits, an
    // extended multiplexed message. The bytes up to the DLC are padding.
    QTest::newRow("own motorola in one byte") << own("body_controller.dbc") << 6 << 0x200u << "LampStatus" << 4 << 1
                                              << "Brightness" << 1 << 6 << 104;
    QTest::newRow("own motorola bit") << own("body_controller.dbc") << 6 << 0x200u << "LampStatus" << 4 << 2
                                      << "Active" << 7 << 1 << 1;
    // The padding runs from bit 8 over 56 bits to bit 64, the end of the 8 data bytes.
    QTest::newRow("own padding up to the DLC") << own("body_controller.dbc") << 6 << 0x200u << "LampStatus" << 4 << 3
                                               << "padding" << 8 << 56 << 26;
    QTest::newRow("own signed 8") << own("body_controller.dbc") << 6 << 0x201u << "GearSelect" << 1 << 0 << "Gear"
                                  << 0 << 8 << 2;
    QTest::newRow("own signed 32") << own("body_controller.dbc") << 6 << 0x202u << "Odometer32" << 1 << 0
                                   << "Distance32" << 0 << 32 << 4;
    QTest::newRow("own 33 bits as bytes") << own("body_controller.dbc") << 6 << 0x203u << "Odometer33" << 2 << 0
                                          << "Distance33" << 0 << 33 << 10;
    QTest::newRow("own signed 64") << own("body_controller.dbc") << 6 << 0x204u << "Odometer64" << 1 << 0
                                   << "Distance64" << 0 << 64 << 21;
    QTest::newRow("own multiplex padding") << own("body_controller.dbc") << 6 << 0x38FF1234u << "Diagnosis" << 3 << 0
                                           << "padding" << 0 << 2 << 100;
    QTest::newRow("own multiplexor") << own("body_controller.dbc") << 6 << 0x38FF1234u << "Diagnosis" << 3 << 1
                                     << "Selector" << 2 << 6 << 104;
    // The multiplexed signals are not imported, and their bits count as free. One padding
    // therefore covers everything after the selector, 8 + 56 = 64 bits.
    QTest::newRow("own multiplexed left out") << own("body_controller.dbc") << 6 << 0x38FF1234u << "Diagnosis" << 3
                                              << 2 << "padding" << 8 << 56 << 26;
    // Big-endian signals in one byte on their bits; one over two bytes is not
    // imported, its bits are padding.
    QTest::newRow("big-endian nibble") << own("motorola.dbc") << 1 << 0x100u << "Status" << 7 << 0 << "Mode" << 0
                                       << 4 << 102;
    QTest::newRow("big-endian signed byte") << own("motorola.dbc") << 1 << 0x100u << "Status" << 7 << 3 << "Level"
                                            << 8 << 8 << 2;
    // The signal over two bytes is refused, and its bits merge with the free ones next to it into
    // a single padding of 24 bits from bit 16.
    QTest::newRow("over two bytes is padding") << own("motorola.dbc") << 1 << 0x100u << "Status" << 7 << 4
                                               << "padding" << 16 << 24 << 22;
    // Runs of blanks and tabs between the fields; lengths without a type of
    // their own keep their length; the DLC of the file.
    QTest::newRow("wide spacing, 9 bits") << own("lengths.dbc") << 2 << 0x200u << "Lengths" << 7 << 0 << "Nine" << 0
                                          << 9 << 106;
    QTest::newRow("tabs, 17 bits") << own("lengths.dbc") << 2 << 0x200u << "Lengths" << 7 << 1 << "Seventeen" << 9
                                   << 17 << 10;
    QTest::newRow("signed 12 bits") << own("lengths.dbc") << 2 << 0x200u << "Lengths" << 7 << 2 << "Signed12" << 26
                                    << 12 << 109;
    QTest::newRow("signed 24 bits") << own("lengths.dbc") << 2 << 0x200u << "Lengths" << 7 << 4 << "Signed24" << 40
                                    << 24 << 16;
    // Text72 runs from bit 64 to 135, so the next row's padding begins at 136. Its 56 bits end at
    // 192, which is the 24 bytes of the DLC.
    QTest::newRow("72 bits") << own("lengths.dbc") << 2 << 0x200u << "Lengths" << 7 << 5 << "Text72" << 64 << 72 << 10;
    QTest::newRow("padding up to a DLC of 24") << own("lengths.dbc") << 2 << 0x200u << "Lengths" << 7 << 6
                                               << "padding" << 136 << 56 << 26;
    QTest::newRow("padding up to a DLC of 4") << own("lengths.dbc") << 2 << 0x201u << "Names" << 5 << 4 << "padding"
                                              << 24 << 8 << 5;
    QTest::newRow("motohawk") << shared("motohawk.dbc") << 1 << 0x1F0u << "ExampleMessage" << 4 << 1
                              << "AverageRadius" << 1 << 6 << 104;
    QTest::newRow("motohawk bit") << shared("motohawk.dbc") << 1 << 0x1F0u << "ExampleMessage" << 4 << 2 << "Enable"
                                  << 7 << 1 << 1;
    QTest::newRow("choices signed 8") << shared("choices.dbc") << 1 << 0u << "Foo" << 2 << 0 << "Foo" << 0 << 8 << 2;
    QTest::newRow("signed 32") << shared("signed.dbc") << 11 << 0u << "Message32" << 2 << 0 << "s32" << 0 << 32 << 4;
    QTest::newRow("signed 64") << shared("signed.dbc") << 11 << 2u << "Message64" << 1 << 0 << "s64" << 0 << 64 << 21;
    QTest::newRow("signed 33 as bytes") << shared("signed.dbc") << 11 << 1u << "Message33" << 2 << 0 << "s33" << 0
                                        << 33 << 10;
    QTest::newRow("signed big-endian in one byte") << shared("signed.dbc") << 11 << 10u << "Message378910" << 10 << 6
                                                   << "s3big" << 37 << 3 << 101;
    QTest::newRow("multiplex padding") << shared("multiplex.dbc") << 1 << 0x20123456u << "Message1" << 3 << 0
                                       << "padding" << 0 << 2 << 100;
    QTest::newRow("multiplexor") << shared("multiplex.dbc") << 1 << 0x20123456u << "Message1" << 3 << 1
                                 << "Multiplexor" << 2 << 6 << 104;
    QTest::newRow("j1939 extended") << shared("j1939.dbc") << 2 << 0x35340201u << "Message1" << 2 << 0 << "Signal1"
                                    << 0 << 8 << 2;
}

void TestDbcImporters::rawFixtures()
{
    QFETCH(QString, file);
    // Has to stand before any check, since a public fixture may be absent and the row is then
    // skipped and not failed.
    OZL_SKIP_WITHOUT_FIXTURE(file);
    QFETCH(int, messages);
    QFETCH(quint32, canId);
    QFETCH(QString, name);
    QFETCH(int, elements);
    QFETCH(int, element);
    QFETCH(QString, elementName);
    QFETCH(int, bitpos);
    QFETCH(int, bitsize);
    QFETCH(int, datatype);

    // Payloads beyond 8 bytes are CAN FD frames.
    QVERIFY(mDb->setGeneralSetting(QStringLiteral("canfd_supported"), QStringLiteral("1")));
    RawCanDBCImporter importer;
    const Outcome outcome = run(importer, mDb.get(), file, 3);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
    QCOMPARE(outcome.progress100, 1);
    QCOMPARE(mDb->getCANIDs(255, Tx).size(), messages);
    QVERIFY(mDb->getCANIDs(3, Tx).isEmpty());
    ObjectDataBase::CANID record;
    QVERIFY(mDb->getCANIDData(255, canId, Tx, record));
    QCOMPARE(record.name, name);
    // The count stored with the identifier and the number of element rows are kept separately in
    // the database, so both are compared with the expected number.
    QCOMPARE(int(record.mappingcount), elements);
    QCOMPARE(mDb->getDataElements(255, canId, Tx).size(), elements);
    ObjectDataBase::DataElement data;
    QVERIFY(mDb->getDataElementData(255, canId, Tx, quint32(element), data));
    QCOMPARE(data.name, elementName);
    QCOMPARE(int(data.bitpos), bitpos);
    QCOMPARE(int(data.bitsize), bitsize);
    QCOMPARE(int(data.datatype), datatype);
}

void TestDbcImporters::parserTables()
{
    // The file gathers the edge cases of the reader: a signal before the first message, a signal
    // line with one scaling value missing, signals out of bit order, identifier 1 given twice and
    // a comment over three lines.
    const QString path = write(dbc(" SG_ Early : 0|8@1+ (1,0) [0|0] \"\" A\n\n"
                                   "BO_ 2566844672 Ext: 8 A\n"
                                   " SG_ Wide : 8|12@1- (0.5,-3) [0|1] \"u\" A\n"
                                   " SG_ Bad : 0|8@1+ (1) [0|1] \"u\" A\n"
                                   " SG_ First : 0|8@1+ (1,0) [0|0] \"\" A\n\n"
                                   "BO_ 1 One: 8 A\n SG_ a : 0|8@1+ (1,0) [0|0] \"\" A\n\n"
                                   "BO_ 10 Ten: 8 A\n SG_ b : 0|8@1+ (1,0) [0|0] \"\" A\n\n"
                                   "BO_ 1 Again: 8 A\n SG_ c : 8|8@1+ (1,0) [0|0] \"\" A\n\n"
                                   "BA_ \"GenMsgCycleTime\" BO_ 10 250;\n"
                                   "CM_ BO_ 1 \"first\n  second  \n  third\";\n"
                                   "CM_ BO_ 10 \"one line\";\n"));
    QVERIFY(!path.isEmpty());
    // The base importer is run by itself here. It fills its tables from the file, and the getters
    // below read them after the run.
    BASEDBCImporter parser;
    QVERIFY(run(parser, mDb.get(), path).succeeded);
    // The identifiers keep the order of the file, not that of their numbers, and the repeated
    // message 1 is listed once. Its name stays that of the first, "One".
    QCOMPARE(parser.getCanIds(), (QList<quint32>{ 2566844672u, 1, 10 }));
    QCOMPARE(parser.getMessageName(1), QStringLiteral("One"));
    QCOMPARE(parser.getMessageName(2566844672u), QStringLiteral("Ext"));
    QCOMPARE(parser.getCycleTime(10), 250u);
    // A message without the attribute has a cycle time of 0, and an unknown identifier below gives
    // an empty name. Callers cannot tell these apart from values that are really 0 or empty.
    QCOMPARE(parser.getCycleTime(1), 0u);
    // A comment over several lines is kept whole.
    QCOMPARE(parser.getMessageComment(1), QStringLiteral("first\n  second  \n  third"));
    QCOMPARE(parser.getMessageComment(10), QStringLiteral("one line"));
    QCOMPARE(parser.getMessageName(99), QString());

    const QList<DBCSignal> ext = parser.getSignals(2566844672u);
    // Of three signal lines, "Bad" is refused. The two others come back sorted by start bit, First
    // at 0 before Wide at 8, although the file has them the other way round.
    QCOMPARE(ext.size(), 2);
    QCOMPARE(ext.at(0).name, QStringLiteral("First"));
    QCOMPARE(ext.at(1).name, QStringLiteral("Wide"));
    QCOMPARE(ext.at(1).dataType, 109u);
    QCOMPARE(ext.at(1).bitLength, quint16(12));
    const QList<DBCSignal> one = parser.getSignals(1);
    // The second message with identifier 1 adds its signal c to the first one's list and does not
    // replace it.
    QCOMPARE(one.size(), 2);
    QCOMPARE(one.at(1).name, QStringLiteral("c"));
    QCOMPARE(parser.getSignals(10).size(), 1);
    // A signal before the first message is named in the log, not imported.
    QCOMPARE(parser.getSignals(0).size(), 0);
    const QString log = parser.importLog().join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QLatin1String("\"Early\" belongs to no message")), qPrintable(log));
}

// The filler takes a number of its own, 516352, and the list of SPNs follows the position in the
// group, not the number. That is why 190 can stand last in the first row.
void TestDbcImporters::j1939Fixture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<quint32>>("pgns");
    QTest::addColumn<quint32>("pgn");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("priority");
    QTest::addColumn<QList<quint32>>("spns"); // in position order; padding included
    QTest::addColumn<quint32>("spn");
    QTest::addColumn<QString>("spnName");
    QTest::addColumn<int>("datatype");
    QTest::addColumn<QString>("varname");
    QTest::addColumn<quint32>("unnumbered"); // a PGN whose only signal has no SPN attribute

    // Three PGNs, one with a gap the importer fills, SPN attributes, a
    // request without one.
    QTest::newRow("own") << own("j1939_node.dbc") << QList<quint32>{60159, 61444, 65262} << 61444u << "EEC1" << 3
                         << QList<quint32>{899, 516352, 190} << 190u << "EngineSpeed" << 6 << "es" << 60159u;
    QTest::newRow("public") << shared("j1939.dbc") << QList<quint32>{78850, 126992} << 78850u << "Message1" << 5
                            << QList<quint32>{500} << 500u << "Signal1" << 2 << "s1" << 126992u;
}

void TestDbcImporters::j1939Fixture()
{
    QFETCH(QString, file);
    QFETCH(QList<quint32>, pgns);
    QFETCH(quint32, pgn);
    QFETCH(QString, name);
    QFETCH(int, priority);
    QFETCH(QList<quint32>, spns);
    QFETCH(quint32, spn);
    QFETCH(QString, spnName);
    QFETCH(int, datatype);
    QFETCH(QString, varname);
    QFETCH(quint32, unnumbered);
    OZL_SKIP_WITHOUT_FIXTURE(file);

    DBCImporter importer;
    const Outcome outcome = run(importer, mDb.get(), file, 0);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
    QCOMPARE(outcome.progress100, 1);
    QCOMPARE(mDb->getPGNs(0, Tx), pgns);
    ObjectDataBase::PGN record;
    QVERIFY(mDb->getPGNData(0, pgn, Tx, record));
    QCOMPARE(record.name, name);
    QCOMPARE(int(record.priority), priority);
    // The stored count includes the filler, so the first row expects 3 although two of the entries
    // come from signals.
    QCOMPARE(int(record.mappingcount), spns.size());
    QCOMPARE(mDb->getSPNs(0, pgn, Tx), spns);
    ObjectDataBase::SPN data;
    QVERIFY(mDb->getSPNData(0, pgn, Tx, spn, data));
    QCOMPARE(data.name, spnName);
    QCOMPARE(int(data.datatype), datatype);
    QCOMPARE(data.varname, varname);
    // A signal without the SPN attribute gets the lowest free number, which is 0 in a group that
    // holds nothing else.
    QCOMPARE(mDb->getSPNs(0, unnumbered, Tx), QList<quint32>{ 0 });
}

void TestDbcImporters::j1939Edges()
{
    // Identifier 2364540158 is 0x8CF004FE: the flag of an extended frame, priority 3, PGN 0xF004 =
    // 61444 and source 0xFE. Bits 8 to 15 stay free between Speed and Torque. The attributes
    // override what the layout alone would give for Torque and Text, and both signals called Val
    // are multiplexed.
    const QString path = write(dbc(
        "BO_ 2364540158 EEC1: 8 A\n"
        " SG_ Speed : 0|8@1+ (1,0) [0|0] \"\" A\n"
        " SG_ Torque : 16|16@1- (1,0) [0|0] \"\" A\n"
        " SG_ Text : 32|9@1+ (1,0) [0|0] \"\" A\n"
        " SG_ Val m1 : 48|8@1+ (1,0) [0|0] \"\" A\n"
        " SG_ Val m2 : 48|8@1+ (1,0) [0|0] \"\" A\n\n"
        "BA_ \"GenMsgCycleTime\" BO_ 2364540158 100;\n"
        "BA_ \"SPN\" SG_ 2364540158 Speed 190;\n"
        "BA_ \"GenSigStartValue\" SG_ 2364540158 Speed 0;\n"
        "BA_ \"SPN\" SG_ 2364540158 Val 77;\n"
        "BA_ \"SigType\" SG_ 2364540158 Text 8;\n"
        "BA_ \"brisal_bitsize\" SG_ 2364540158 Text 40;\n"
        "BA_ \"brisal_implementation_type\" SG_ 2364540158 Torque 0;\n"
        "BA_ \"brisal_variable_name\" SG_ 2364540158 Torque \"tq\";\n"
        "CM_ SG_ 2364540158 Speed \"Actual engine speed\";\n"
        "CM_ BO_ 2364540158 \"Engine\n  controller \n1\";\n"));
    QVERIFY(!path.isEmpty());
    DBCImporter importer;
    const Outcome outcome = run(importer, mDb.get(), path, 2);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
    ObjectDataBase::PGN pgn;
    QVERIFY(mDb->getPGNData(2, 61444, Tx, pgn));
    QCOMPARE(pgn.name, QStringLiteral("EEC1"));
    QCOMPARE(int(pgn.priority), 3);
    QCOMPARE(int(pgn.cycletime_ms), 100);
    QCOMPARE(pgn.desc, QStringLiteral("Engine\n  controller \n1"));

    // One expected SPN, found by its number and then compared field by field; pos is its place in
    // the group with fillers counted.
    struct Expected
    {
        quint32 number;
        int pos;
        const char* name;
        int datatype;
        int bitpos;
        int bitsize;
        int implementation;
        const char* varname;
    };
    // Torque has no SPN attribute and gets 0, the lowest free number; Text then gets 1. Text keeps
    // its start bit 32, but type and size come from the attributes, so 40 bits are stored instead
    // of the 9 of its signal line. The plain signals have a bit size of 0 because their type
    // already fixes the length.
    const QList<Expected> expected = {
        { 190, 0, "Speed", 5, 0, 0, 2, "s" },
        { 516352, 1, "Dummy", 5, 8, 8, 0, "" },
        { 0, 2, "Torque", 3, 16, 0, 0, "tq" },
        { 1, 3, "Text", 121, 32, 40, 2, "t" },
    };
    for (const Expected& e : expected) {
        ObjectDataBase::SPN spn;
        // The lookup goes by number, so a wrong numbering fails here; the failure text gives the
        // name of the SPN that was not found.
        QVERIFY2(mDb->getSPNData(2, 61444, Tx, e.number, spn), e.name);
        QCOMPARE(int(spn.pos), e.pos);
        QCOMPARE(spn.name, QLatin1String(e.name));
        QCOMPARE(int(spn.datatype), e.datatype);
        QCOMPARE(int(spn.bitposition), e.bitpos);
        QCOMPARE(int(spn.bitsize), e.bitsize);
        QCOMPARE(int(spn.implementation), e.implementation);
        QCOMPARE(spn.varname, QLatin1String(e.varname));
    }
    ObjectDataBase::SPN speed;
    QVERIFY(mDb->getSPNData(2, 61444, Tx, 190, speed));
    QCOMPARE(speed.desc, QStringLiteral("Actual engine speed"));
    // The project has no multiplexing: the multiplexed signals are left out
    // and the log counts them.
    QCOMPARE(mDb->getSPNs(2, 61444, Tx).size(), 4);
    // The attribute asked for number 77 on a signal that is not imported. The number must not
    // appear in the group in any other way.
    QVERIFY(!mDb->existsSPN(2, 61444, 77, Tx));
    const QString log = importer.importLog().join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QLatin1String("Message \"EEC1\" (0x8CF004FE)")), qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("multiplexed by a switch, not imported (the switch is kept as a plain signal): "
                                        "Val, Val")),
             qPrintable(log));
}

void TestDbcImporters::j1939Blocks()
{
    // Messages of one PGN, the second without a separating empty line: one
    // group, from the last of them, with the first comment given to one of
    // them; the log names the merges.
    const QString path = write(dbc("BO_ 2364540158 EEC1: 8 A\n"
                                   " SG_ A : 0|8@1+ (1,0) [0|0] \"\" A\n"
                                   "BO_ 2364540157 EEC1b: 8 A\n"
                                   " SG_ B : 0|8@1+ (1,0) [0|0] \"\" A\n"
                                   "\nBO_ 3221225472 Zero: 8 A\n"
                                   " SG_ Z : 0|8@1+ (1,0) [0|0] \"\" A\n"
                                   "BO_ 2364540156 EEC1c: 8 A\n"
                                   " SG_ B : 0|8@1+ (1,0) [0|0] \"\" A\n\n"
                                   "CM_ BO_ 2364540157 \"From the second\";\n"
                                   "CM_ BO_ 2364540158 \"\";\n"
                                   "CM_ BO_ 3221225472 \"Not of the group\";\n"
                                   "BA_ \"SPN\" SG_ 2364540158 A 5;\n"
                                   "BA_ \"SPN\" SG_ 2364540156 B 5;\n"));
    DBCImporter importer;
    QVERIFY(run(importer, mDb.get(), path, 1).succeeded);
    // Message Zero has the identifier 0xC0000000, whose bit 30 lies above the 29 bits of an
    // identifier. It gives no group, so only 61444 is left of four messages.
    QCOMPARE(mDb->getPGNs(1, Tx), QList<quint32>{ 61444 });
    ObjectDataBase::PGN pgn;
    QVERIFY(mDb->getPGNData(1, 61444, Tx, pgn));
    QCOMPARE(pgn.name, QStringLiteral("EEC1c"));
    // The message that gives the group its name has no comment, and that of EEC1 is empty. The
    // first one with text is used, while the comment of Zero must not slip in.
    QCOMPARE(pgn.desc, QStringLiteral("From the second"));
    // A and B both ask for number 5. As the signals of the earlier message are not imported, there
    // is no clash, and B gets the number unchanged.
    QCOMPARE(mDb->getSPNs(1, 61444, Tx), QList<quint32>{ 5 });
    QString name;
    QVERIFY(mDb->getSPNName(1, 61444, Tx, 5, name));
    QCOMPARE(name, QStringLiteral("B"));
    const QString log = importer.importLog().join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QLatin1String("Message \"EEC1\" (0x8CF004FE) is merged into the group of message \"EEC1c\" "
                                        "(0x8CF004FC), which has the same PGN 61444 (0xF004) and gives the group its "
                                        "name and signals; its signals are not imported: A.")),
             qPrintable(log));
    // Also a signal of the name the group's message has.
    QVERIFY2(log.contains(QLatin1String("\"EEC1b\" (0x8CF004FD) is merged")
                          + QLatin1String(" into the group of message \"EEC1c\" (0x8CF004FC), which has the same PGN "
                                          "61444 (0xF004) and gives the group its name and signals; its signals are "
                                          "not imported: B.")),
             qPrintable(log));
}

// A message without signals keeps its length as one filler; one without
// data bytes either gives a group without SPNs, which the log names.
void TestDbcImporters::j1939MessageWithoutSignals_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QList<int>>("fillerBits");
    QTest::addColumn<bool>("named");
    // The 8 data bytes become one filler of 8 * 8 = 64 bits. With 0 bytes there is nothing to
    // fill, so the group is created empty and the log says so.
    QTest::newRow("8 bytes") << QByteArray("BO_ 2566844926 Empty: 8 A\n") << QList<int>{64} << false;
    QTest::newRow("0 bytes") << QByteArray("BO_ 2566844926 Empty: 0 A\n") << QList<int>{} << true;
    // The only signal is multiplexed and therefore left out, so the message ends up like one
    // without signals.
    QTest::newRow("0 bytes, signals multiplexed")
        << QByteArray("BO_ 2566844926 Empty: 0 A\n SG_ Val m1 : 0|8@1+ (1,0) [0|0] \"\" A\n") << QList<int>{}
        << true;
}

void TestDbcImporters::j1939MessageWithoutSignals()
{
    QFETCH(QByteArray, message);
    QFETCH(QList<int>, fillerBits);
    QFETCH(bool, named);
    const QString path = write(dbc(message));
    DBCImporter importer;
    const Outcome outcome = run(importer, mDb.get(), path, 2);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
    // The group is checked by itself, because an empty list of SPNs would look the same if no
    // group had been created. 65265 is 0xFEF1 from the identifier 0x98FEF1FE.
    QVERIFY(mDb->existsPGN(2, 65265, Tx));
    QList<int> bits;
    for (quint32 number : mDb->getSPNs(2, 65265, Tx)) {
        ObjectDataBase::SPN spn;
        QVERIFY(mDb->getSPNData(2, 65265, Tx, number, spn));
        QCOMPARE(spn.name, QStringLiteral("Dummy"));
        bits << spn.bitsize;
    }
    QCOMPARE(bits, fillerBits);
    const QString log = importer.importLog().join(QLatin1Char('\n'));
    QCOMPARE(log.contains(QLatin1String("Message \"Empty\" (0x98FEF1FE): ")), named);
    QCOMPARE(log.contains(QLatin1String("no signals and no data bytes: the group holds no SPNs (add one before "
                                        "generating).")),
             named);
}

void TestDbcImporters::j1939IntoKnownGroup()
{
    // The group holds SPN 5 and the first filler number already; imported
    // signals and fillers take the next free numbers, also on a second run.
    ObjectDataBase::PGN known;
    known.direction = Tx;
    QVERIFY(mDb->addPGN(1, 61444, known));
    // Occupies the number the signal will ask for and the first number of the fillers, so that
    // both kinds of numbering have to move on.
    for (const quint32 number : { 5u, 516352u }) {
        ObjectDataBase::SPN spn;
        spn.name = QStringLiteral("Known");
        QVERIFY(mDb->addSPN(1, 61444, Tx, number, spn));
    }
    // A second row of SPN 5 counts as a row of the group; groups whose
    // counts went stale are mended by the import, also on other lines.
    QSqlQuery duplicate = mDb->newQuery();
    // The plain SQL goes past the methods of the database, so the row is added while the stored
    // count stays behind. This makes the first of the three stale groups.
    QVERIFY(duplicate.exec(QStringLiteral("insert into SPNs1 select * from SPNs1 where pgnnumber = 61444 and spnnumber = 5")));
    QVERIFY(addStaleGroup(mDb.get(), 1, 65262, Tx));
    // The other direction and another line show that the mending is not limited to the groups the
    // import writes.
    QVERIFY(addStaleGroup(mDb.get(), 2, 65262, ObjectDataBase::DirectionReceive));
    QCOMPARE(importrunner::staleCounts(*mDb).size(), 3);
    const QString path = write(dbc("BO_ 2364540158 EEC1: 8 A\n"
                                   " SG_ A : 8|8@1+ (1,0) [0|0] \"\" A\n\n"
                                   "BA_ \"SPN\" SG_ 2364540158 A 5;\n"));
    DBCImporter first;
    QVERIFY(run(first, mDb.get(), path, 1).succeeded);
    QCOMPARE(importrunner::staleCounts(*mDb), QStringList());
    // Three rows were there before, two of number 5 and the filler. The import adds A, which moves
    // from 5 to 6, and a filler 516353 for bits 0 to 7 before it: 3 + 2 = 5.
    QCOMPARE(int(mDb->getPGNMappingCount(1, 61444, Tx)), 5);
    DBCImporter second;
    QVERIFY(run(second, mDb.get(), path, 1).succeeded);
    QCOMPARE(importrunner::staleCounts(*mDb), QStringList());
    // The second run of the same file does not replace what the first one wrote. A takes 7, and
    // the next filler 516354, so the count grows to 7.
    QCOMPARE(int(mDb->getPGNMappingCount(1, 61444, Tx)), 7);
    QStringList rows;
    for (const quint32 number : mDb->getSPNs(1, 61444, Tx)) {
        QString name;
        QVERIFY(mDb->getSPNName(1, 61444, Tx, number, name));
        rows << QStringLiteral("%1 %2").arg(number).arg(name);
    }
    // The entries are sorted as text, which puts "516352" before "6 A". The order in the expected
    // list is that of the characters, not of the numbers.
    rows.sort();
    QCOMPARE(rows, (QStringList{ "5 Known", "5 Known", "516352 Known", "516353 Dummy", "516354 Dummy", "6 A", "7 A" }));
}

void TestDbcImporters::groupsInParts_data()
{
    QTest::addColumn<int>("count");
    // The message whose PGN a last message "Late" gives again; -1 for none.
    QTest::addColumn<int>("repeated");
    // The messages whose groups the line has before, with the SPN number
    // their signal A asks for.
    QTest::addColumn<QList<int>>("known");

    // Also serves as an index: group number "first" is the first one of the second part, and
    // "second" the first one of the third part.
    const int first = groupsOfParts(1);
    const int second = groupsOfParts(2);
    // Two parts and some groups of a third.
    const int count = second + 5;
    QTest::newRow("one part") << 3 << -1 << QList<int>{};
    // The last part holds no group, only the note of the last message.
    QTest::newRow("first part full") << first << -1 << QList<int>{};
    // The repeated message lies in the first part, while the one that replaces it comes last in
    // the file. A writer that looked only at the messages of its current part would store the
    // wrong content.
    QTest::newRow("late message repeats the first part") << count << 1 << QList<int>{};
    // Picks the first group of the first part, the first of the second and the very last one, so
    // that existing groups are met at the edges of the parts.
    QTest::newRow("known groups in the first and later parts") << count << -1 << QList<int>{ 0, first, count - 1 };
    QTest::newRow("both") << count << 2 << QList<int>{ 2, second };
}

void TestDbcImporters::groupsInParts()
{
    // The groups are written in parts: each group as from one pass, the
    // last message of a PGN giving it, groups the line has updated, the
    // notes in file order.
    QFETCH(int, count);
    QFETCH(int, repeated);
    QFETCH(QList<int>, known);
    // The existing SPN has just the number that signal A of the same message asks for, which
    // forces A to the next number. The group's old name must be replaced by that of the message.
    for (const int i : known) {
        ObjectDataBase::PGN group;
        group.name = QStringLiteral("Old");
        group.direction = Tx;
        QVERIFY(mDb->addPGN(1, 0xF000 + i, group));
        ObjectDataBase::SPN spn;
        spn.name = QStringLiteral("Known");
        QVERIFY(mDb->addSPN(1, 0xF000 + i, Tx, 1000 + i, spn));
    }
    QByteArray tail;
    if (repeated >= 0) {
        // Another source address gives another identifier with the same PGN: for message 1 it is
        // 0x98F00111 beside 0x98F001FE.
        const QByteArray id = QByteArray::number(groupId(repeated, 0x11));
        tail += "BO_ " + id + " Late: 8 A\n SG_ C : 0|16@1+ (1,0) [0|0] \"\" A\n\n"
            + "BA_ \"SPN\" SG_ " + id + " C 2000;\n";
    }
    // 291 is 0x123 without the flag of an extended frame, so it is no J1939 message. It makes a
    // note but no group, and the note has to come last.
    tail += "BO_ 291 Std: 8 A\n";
    DBCImporter importer;
    const Outcome outcome = run(importer, mDb.get(), write(manyGroups(count, tail)), 1);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
    // The late message does not add a group of its own, so the number of groups stays equal to the
    // count.
    QCOMPARE(mDb->getPGNs(1, Tx).size(), count);
    for (int i = 0; i < count; ++i) {
        const quint32 pgn = 0xF000 + i;
        // Signal A takes the next free number where the line has its own.
        const quint32 a = known.contains(i) ? 1001 + i : 1000 + i;
        // A plain group holds 0 for B, the number of A and the filler. The repeated one holds only
        // the signal C with 2000. A group known before keeps its old SPN in addition, so its count
        // is one higher.
        QList<quint32> spns = i == repeated ? QList<quint32>{ 2000 } : QList<quint32>{ 0, a, 516352 };
        if (known.contains(i))
            spns << 1000 + i;
        // Both lists are sorted because the database gives the SPNs in the order of their
        // position, which does not matter here.
        std::sort(spns.begin(), spns.end());
        QList<quint32> stored = mDb->getSPNs(1, pgn, Tx);
        std::sort(stored.begin(), stored.end());
        QCOMPARE(stored, spns);
        ObjectDataBase::PGN record;
        QVERIFY(mDb->getPGNData(1, pgn, Tx, record));
        QCOMPARE(record.name, i == repeated ? QStringLiteral("Late") : QStringLiteral("M%1").arg(i));
        QCOMPARE(int(record.mappingcount), spns.size());
    }
    const auto hex = [](quint32 value) { return QString::number(value, 16).toUpper(); };
    // In file order: the numbers each message's signals get that are not
    // the file's, the merge of the repeated one.
    QStringList expected;
    for (int i = 0; i < count; ++i) {
        if (i == repeated) {
            expected << QStringLiteral("Message \"M%1\" (0x%2) is merged into the group of message \"Late\" (0x%3), "
                                       "which has the same PGN %4 (0x%5) and gives the group its name and signals; its "
                                       "signals are not imported: A%1, B%1.")
                            .arg(i)
                            .arg(hex(groupId(i)), hex(groupId(i, 0x11)))
                            .arg(0xF000 + i)
                            .arg(hex(0xF000 + i));
            continue;
        }
        // The note for B appears in each group that was not merged. A group known before gets the
        // second half too, in the same sentence, as the notes of one message are joined into one
        // entry.
        QString note = QStringLiteral("Message \"M%1\" (0x%2): SPN numbers the file does not give, taken from the "
                                      "lowest free: B%1 as 0")
                           .arg(i)
                           .arg(hex(groupId(i)));
        if (known.contains(i))
            note += QStringLiteral("; SPN numbers already used in the group, moved to the next free: A%1 as %2")
                        .arg(i)
                        .arg(1001 + i);
        expected << note + QLatin1Char('.');
    }
    expected << QStringLiteral("Message \"Std\" (0x123): the identifier is no J1939 identifier of 29 bits; the "
                               "message is not imported.");
    // The whole log is compared, so a note given twice, or one out of order because its part was
    // written later, fails the test.
    QCOMPARE(importer.importLog(), expected);
}

void TestDbcImporters::rawEdges()
{
    // Far begins at bit 300 and ends before 308, which lies in byte 39. CAN FD has no frame of 39
    // bytes, so the frame gets 48. The DLC of 8 in the file is too small for the signals and is
    // not kept.
    const QString path = write(dbc("BO_ 291 Msg: 8 A\n"
                                   " SG_ First : 0|8@1+ (1,0) [0|0] \"\" A\n"
                                   " SG_ ENGINE_SPEED : 16|16@1- (1,0) [0|0] \"\" A\n"
                                   " SG_ Far : 300|8@1+ (1,0) [0|0] \"\" A\n\n"
                                   "BO_ 2047 Std: 0 A\n\n"
                                   "BO_ 2048 Plain29: 8 A\n"));
    // Without this setting a frame would hold at most 8 bytes, and the signal at bit 300 would be
    // left out.
    QVERIFY(mDb->setGeneralSetting(QStringLiteral("canfd_supported"), QStringLiteral("1")));
    RawCanDBCImporter importer;
    QVERIFY(run(importer, mDb.get(), path, 0).succeeded);
    QCOMPARE(mDb->getCANIDs(255, Tx).size(), 3);
    QVERIFY(mDb->existsCANID(255, 0x7FF, Tx));
    // 2048 does not fit into 11 bits, so the identifier is stored as an extended one with the flag
    // 0x20000000, although the file did not mark it. 2047 is the highest that still fits.
    QVERIFY(mDb->existsCANID(255, 0x20000800, Tx));
    ObjectDataBase::CANID record;
    QVERIFY(mDb->getCANIDData(255, 0x7FF, Tx, record));
    // With a DLC of 0 and no signals there is nothing to pad, so the identifier is stored without
    // elements.
    QCOMPARE(int(record.mappingcount), 0);
    // A message without signals keeps its DLC as padding.
    QVERIFY(mDb->getCANIDData(255, 0x20000800, Tx, record));
    QCOMPARE(int(record.mappingcount), 1);
    const QString log = importer.importLog().join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QLatin1String("Message \"Std\" (0x7FF): DLC 0 not kept")), qPrintable(log));
    QVERIFY(mDb->getCANIDData(255, 291, Tx, record));
    // Three signals and three paddings, for the bits 8 to 15, 32 to 299 and 308 to 383.
    QCOMPARE(int(record.mappingcount), 6);
    ObjectDataBase::DataElement e;
    QVERIFY(mDb->getDataElementData(255, 291, Tx, 1, e));
    QCOMPARE(e.name, QStringLiteral("padding"));
    // The number in the variable name is the size of the padding in bits, which happens to equal
    // its position here.
    QCOMPARE(e.varname, QStringLiteral("dummy8"));
    QCOMPARE(int(e.bitpos), 8);
    QCOMPARE(int(e.datatype), 5);
    QCOMPARE(int(e.implementation), 0);
    QVERIFY(mDb->getDataElementData(255, 291, Tx, 2, e));
    QCOMPARE(e.varname, QStringLiteral("enginespeed"));
    QCOMPARE(int(e.datatype), 3);
    // Positions beyond bit 255 do not wrap.
    QVERIFY(mDb->getDataElementData(255, 291, Tx, 3, e));
    QCOMPARE(int(e.bitpos), 32);
    // 32 + 268 = 300, the start of Far. Both the position and the size go beyond what 8 bits can
    // hold.
    QCOMPARE(int(e.bitsize), 268);
    QVERIFY(mDb->getDataElementData(255, 291, Tx, 4, e));
    QCOMPARE(int(e.bitpos), 300);
    // The frame is the CAN FD frame that holds the signals.
    QVERIFY(mDb->getDataElementData(255, 291, Tx, 5, e));
    QCOMPARE(int(e.bitpos), 308);
    // 308 + 76 = 384 bits, the 48 bytes of the frame.
    QCOMPARE(int(e.bitsize), 76);
    QVERIFY2(log.contains(QLatin1String("Message \"Msg\" (0x123): DLC 8 not kept (the signals reach byte 39; the frame "
                                        "has 48 bytes).")),
             qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("Message \"Plain29\" (0x800): the identifier lies above 0x7FF without the flag "
                                        "of an extended frame")),
             qPrintable(log));
}

// A signal that ends beyond the 1785 bytes of the longest J1939 message
// is left out and named; the signals around it are kept, and a group left
// without signals keeps at most the longest message as its filler.
void TestDbcImporters::j1939SignalBeyondTheLongestMessage_data()
{
    // The number looked up is the middle part of the identifier, 0xEFEA from 0x98EFEAFE. The
    // longest message has 255 packets of 7 bytes, which makes 1785 bytes.
    QTest::addColumn<quint32>("pgn");
    QTest::addColumn<QStringList>("held"); // name, bit position, bit size, number
    QTest::addColumn<QString>("note");
    QTest::newRow("with other signals")
        << 0xEFEAu << QStringList{"Status 0 0 5001", "Dummy 8 8 516352", "Counter 16 0 5003"}
        << QStringLiteral("Message \"LongData\" (0x98EFEAFE): not imported: Blob (beyond the 1785 bytes of the longest "
                          "J1939 message)");
    // The filler takes the place of the refused signal but is cut to 1785 * 8 = 14280 bits instead
    // of the 2000 bytes the DLC gives. Both losses are in one note.
    QTest::newRow("alone") << 0xEFEBu << QStringList{"Dummy 0 14280 516352"}
                           << QStringLiteral("Message \"LongAlone\" (0x98EFEBFE): not imported: Bulk (beyond the 1785 "
                                             "bytes of the longest J1939 message); DLC 2000 not kept (a J1939 message "
                                             "holds at most 1785 bytes)");
}

void TestDbcImporters::j1939SignalBeyondTheLongestMessage()
{
    QFETCH(quint32, pgn);
    QFETCH(QStringList, held);
    QFETCH(QString, note);
    DBCImporter importer;
    const Outcome outcome = run(importer, mDb.get(), own("long_signal.dbc"), 0);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
    QStringList found;
    for (const quint32 number : mDb->getSPNs(0, pgn, Tx)) {
        ObjectDataBase::SPN spn;
        QVERIFY(mDb->getSPNData(0, pgn, Tx, number, spn));
        // The number stands last so that a wrong order, position or number shows up in the same
        // comparison of texts.
        found << QStringLiteral("%1 %2 %3 %4").arg(spn.name).arg(spn.bitposition).arg(spn.bitsize).arg(number);
    }
    QCOMPARE(found, held);
    const QString log = importer.importLog().join(QLatin1Char('\n'));
    QVERIFY2(log.contains(note), qPrintable(log));
}

void TestDbcImporters::rawFrameLengths_data()
{
    QTest::addColumn<bool>("fd");
    QTest::addColumn<QStringList>("identification"); // name bit position bit size
    QTest::addColumn<QStringList>("troubleCodes");
    QTest::addColumn<QStringList>("log");
    // Without CAN FD both messages are cut to one frame of 64 bits: the paddings at 8 and at 48
    // close the gaps, and 48 + 16 = 64.
    QTest::newRow("classic")
        << false << QStringList{"Model 0 64"} << QStringList{"Lamps 0 8", "padding 8 8", "FirstCode 16 32", "padding 48 16"}
        << QStringList{"Message \"VehicleIdentification\" (0x98FEECFE): not imported: Year (beyond the 8 bytes of a "
                       "frame), Check (beyond the 8 bytes of a frame); DLC 25 not kept (a frame holds at most 8 bytes "
                       "without CAN FD).",
                       "Message \"ActiveTroubleCodes\" (0x98FECAFE): not imported: LastCode (beyond the 8 bytes of a "
                       "frame); DLC 203 not kept (a frame holds at most 8 bytes without CAN FD)."};
    // With CAN FD the first message keeps all its signals. Check ends at bit 200, which is 25
    // bytes, and the next longer frame has 32, so the padding of 56 bits reaches 256. The second
    // message is cut at 64 bytes: 48 + 464 = 512 bits.
    QTest::newRow("CAN FD")
        << true << QStringList{"Model 0 64", "Year 64 16", "padding 80 104", "Check 184 16", "padding 200 56"}
        << QStringList{"Lamps 0 8", "padding 8 8", "FirstCode 16 32", "padding 48 464"}
        << QStringList{"Message \"VehicleIdentification\" (0x98FEECFE): DLC 25 not kept (no CAN FD frame has that "
                       "length; the frame has 32 bytes).",
                       "Message \"ActiveTroubleCodes\" (0x98FECAFE): not imported: LastCode (beyond the 64 bytes of a "
                       "frame); DLC 203 not kept (a frame holds at most 64 bytes)."};
}

// Multi-packet J1939 messages as raw CAN identifiers: a frame holds 8
// bytes, with CAN FD 64 in the lengths of a CAN FD frame; the signals
// beyond are named.
void TestDbcImporters::rawFrameLengths()
{
    QFETCH(bool, fd);
    QFETCH(QStringList, identification);
    QFETCH(QStringList, troubleCodes);
    QFETCH(QStringList, log);
    // The setting is left alone in the classic row, so that row also shows what a new database
    // does by default.
    if (fd)
        QVERIFY(mDb->setGeneralSetting(QStringLiteral("canfd_supported"), QStringLiteral("1")));
    RawCanDBCImporter importer;
    QVERIFY(run(importer, mDb.get(), own("multipacket.dbc"), 0).succeeded);
    // The lambda returns a list and so cannot use the checks of Qt Test, which return without a
    // value. An element that cannot be read is missing from the list, and the comparison fails
    // through that.
    const auto elements = [this](quint32 id) {
        QStringList found;
        for (const quint32 number : mDb->getDataElements(255, id, Tx)) {
            ObjectDataBase::DataElement element;
            if (mDb->getDataElementData(255, id, Tx, number, element))
                found << QStringLiteral("%1 %2 %3").arg(element.name).arg(element.bitpos).arg(element.bitsize);
        }
        return found;
    };
    // The identifiers have the flag of the database, 0x20000000, where the file and the log use
    // the top bit: 0x38FEECFE here is 0x98FEECFE there.
    QCOMPARE(elements(0x38FEECFE), identification);
    QCOMPARE(elements(0x38FECAFE), troubleCodes);
    QCOMPARE(importer.importLog(), log);
}

void TestDbcImporters::repeatedSignalNames_data()
{
    // One file goes through both importers, since the renaming has to give the same names in
    // either.
    QTest::addColumn<bool>("j1939");
    QTest::newRow("J1939") << true;
    QTest::newRow("raw CAN") << false;
}

// Signals of one message with the same name are all kept, the later ones
// under a name of their own that the log gives; the statements that name
// the signal belong to the first.
void TestDbcImporters::repeatedSignalNames()
{
    QFETCH(bool, j1939);
    const QString path = own("duplicate_names.dbc");
    // The base class is enough for run() and the log, so both kinds of import share the code up to
    // the reading of the results.
    std::unique_ptr<BaseDataImporter> importer;
    if (j1939)
        importer = std::make_unique<DBCImporter>();
    else
        importer = std::make_unique<RawCanDBCImporter>();
    QVERIFY(run(*importer, mDb.get(), path, 1).succeeded);

    // name, bit position, variable name, description
    QStringList kept;
    if (j1939) {
        for (const quint32 number : mDb->getSPNs(1, 0xFEF1, Tx)) {
            ObjectDataBase::SPN spn;
            QVERIFY(mDb->getSPNData(1, 0xFEF1, Tx, number, spn));
            kept << QStringLiteral("%1 %2 %3 %4").arg(spn.name).arg(spn.bitposition).arg(spn.varname, spn.desc);
        }
    } else {
        const quint32 id = 0x38FEF1FE;
        for (const quint32 number : mDb->getDataElements(255, id, Tx)) {
            ObjectDataBase::DataElement element;
            QVERIFY(mDb->getDataElementData(255, id, Tx, number, element));
            kept << QStringLiteral("%1 %2 %3 %4").arg(element.name).arg(element.bitpos).arg(element.varname, element.desc);
        }
    }
    // The two blanks after "Dummy 2" enclose an empty variable name, and the one at the end of the
    // padding stands before an empty description. They must stay, or the comparison fails.
    const QString filler = j1939 ? QStringLiteral("Dummy 2  Dummy Entry") : QStringLiteral("padding 2 dummy6 ");
    QStringList expected = {QStringLiteral("Brake 0 b "), filler, QStringLiteral("WheelSpeed 8 ws Front axle"),
                            QStringLiteral("WheelSpeed_2 24 ws2 "), QStringLiteral("WheelSpeed_3 40 ws3 ")};
    // Only the raw import fills the frame up to its end, 48 + 16 = 64 bits. The J1939 group ends
    // with its last signal.
    if (!j1939)
        expected << QStringLiteral("padding 48 dummy16 ");
    QCOMPARE(kept, expected);
    // Both renamings are in the note of their message, with the lines of the file. The J1939
    // import adds the numbers it has given, so only its note goes on after them.
    QCOMPARE(importer->importLog(),
             QStringList{QStringLiteral("Message \"CCVS\" (0x98FEF1FE): signal \"WheelSpeed\" of line 11 repeats the "
                                        "name of an earlier signal; imported as \"WheelSpeed_2\"; signal \"WheelSpeed\" "
                                        "of line 12 repeats the name of an earlier signal; imported as "
                                        "\"WheelSpeed_3\"")
                         + (j1939 ? QStringLiteral("; SPN numbers the file does not give, taken from the lowest free: "
                                                   "Brake as 0, WheelSpeed as 1, WheelSpeed_2 as 2, WheelSpeed_3 as 3.")
                                  : QStringLiteral("."))});
}

// Writes a J1939 project to a DBC file and reads it into another database. What the format cannot
// carry unchanged, such as dummies and names that are no identifiers, is evened out before the
// comparison.
void TestDbcImporters::j1939RoundTrip()
{
    // The source is a database of its own, so an SPN found in the target can only have come
    // through the file.
    ObjectDataBase source;
    QVERIFY(source.createNewDataBase());
    QVERIFY(source.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("7")));
    QVERIFY(docsfixture::fillJ1939(source, 0));
    DBCGenerator generator;
    QVERIFY2(docsfixture::run(generator, source, mDir->path(), 0), qPrintable(generator.generatorErrorText()));

    DBCImporter importer;
    const Outcome outcome = run(importer, mDb.get(), mDir->filePath(QStringLiteral("proj.dbc")), 0);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
    // The loop follows the transmit groups of the source. Groups that exist in the target only,
    // such as those from receive messages, are not looked at.
    for (const quint32 number : source.getPGNs(0, Tx)) {
        QVERIFY2(mDb->existsPGN(0, number, Tx), qPrintable(QString::number(number, 16)));
        ObjectDataBase::PGN a;
        ObjectDataBase::PGN b;
        QVERIFY(source.getPGNData(0, number, Tx, a));
        QVERIFY(mDb->getPGNData(0, number, Tx, b));
        QCOMPARE(b.priority, a.priority);
        QCOMPARE(b.cycletime_ms, a.cycletime_ms);
        // The name is passed through DbcNameSet::identifier() because the generator writes names
        // in that form; the other side is compared as it was read.
        QStringList sourceSpns;
        for (const quint32 spn : source.getSPNs(0, number, Tx)) {
            ObjectDataBase::SPN s;
            QVERIFY(source.getSPNData(0, number, Tx, spn, s));
            // Dummies are written as gaps and come back as fillers.
            if (!s.name.startsWith(QLatin1String("dummy"), Qt::CaseInsensitive))
                sourceSpns << QStringLiteral("%1 %2 %3").arg(spn).arg(s.datatype).arg(DbcNameSet::identifier(s.name));
        }
        QStringList importedSpns;
        for (const quint32 spn : mDb->getSPNs(0, number, Tx)) {
            ObjectDataBase::SPN s;
            QVERIFY(mDb->getSPNData(0, number, Tx, spn, s));
            // The fillers of the import are left out, as the dummies of the source are, since
            // their numbers need not match.
            if (s.name != QLatin1String("Dummy"))
                importedSpns << QStringLiteral("%1 %2 %3").arg(spn).arg(s.datatype).arg(s.name);
        }
        if (!source.existsPGN(0, number, ObjectDataBase::DirectionReceive)) {
            QCOMPARE(importedSpns, sourceSpns);
            continue;
        }
        // Every message becomes a transmit group: a receive message of the
        // same PGN joins it and may move the numbers of the transmit SPNs.
        const auto withoutNumber = [](QStringList list) {
            // Cuts off the first field, so "190 6 EngineSpeed" becomes "6 EngineSpeed". Type and
            // name are still compared when a number has moved.
            for (QString& entry : list)
                entry = entry.section(QLatin1Char(' '), 1);
            return list;
        };
        const QStringList imported = withoutNumber(importedSpns);
        // Only asks that each SPN of the source is there. The group may hold more, because the
        // signals of the receive message have joined it.
        for (const QString& entry : withoutNumber(sourceSpns))
            QVERIFY2(imported.contains(entry), qPrintable(entry));
    }
}

// The counterpart for raw CAN: the elements keep their order, so the lists can be compared as they
// are after the paddings are taken out.
void TestDbcImporters::rawRoundTrip()
{
    ObjectDataBase source;
    QVERIFY(source.createNewDataBase());
    QVERIFY(source.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("7")));
    QVERIFY(docsfixture::fillRawCan(source, 0));
    RawCANDBCGenerator generator;
    QVERIFY2(docsfixture::run(generator, source, mDir->path(), 0), qPrintable(generator.generatorErrorText()));

    RawCanDBCImporter importer;
    const Outcome outcome = run(importer, mDb.get(), generator.outputFilePath(), 0);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
    for (const quint32 id : source.getCANIDs(0, Tx)) {
        // The identifier changes its form twice, from the source to the number in the file and
        // from there to the stored one. The test uses the conversions of the generator and the
        // importer, and would not notice an error that both made alike.
        const quint32 stored = RawCanDBCImporter::storedCanId(RawCANDBCGenerator::dbcMessageId(id));
        QVERIFY2(mDb->existsCANID(255, stored, Tx), qPrintable(QString::number(id, 16)));
        ObjectDataBase::CANID a;
        ObjectDataBase::CANID b;
        QVERIFY(source.getCANIDData(0, id, Tx, a));
        QVERIFY(mDb->getCANIDData(255, stored, Tx, b));
        QCOMPARE(b.cycletime_ms, a.cycletime_ms);
        QStringList sourceElements;
        for (const quint32 n : source.getDataElements(0, id, Tx)) {
            ObjectDataBase::DataElement e;
            QVERIFY(source.getDataElementData(0, id, Tx, n, e));
            // The file carries the length: a record whose bit size differs
            // from its data type comes back with the type of that length.
            const int type = e.bitsize ? int(BaseDataImporter::bitLengthToDataType(e.bitsize, 0)) : int(e.datatype);
            // An element without a name is written as "SIG_" with its number, so element 4 comes
            // back as "SIG_4".
            sourceElements << QStringLiteral("%1 %2 %3").arg(e.bitpos).arg(type).arg(e.name.isEmpty() ? QStringLiteral("SIG_%1").arg(n) : DbcNameSet::identifier(e.name));
        }
        QStringList importedElements;
        for (const quint32 n : mDb->getDataElements(255, stored, Tx)) {
            ObjectDataBase::DataElement e;
            QVERIFY(mDb->getDataElementData(255, stored, Tx, n, e));
            if (e.name != QLatin1String("padding"))
                importedElements << QStringLiteral("%1 %2 %3").arg(e.bitpos).arg(e.datatype).arg(e.name);
        }
        QCOMPARE(importedElements, sourceElements);
    }
}

// A file that can be read counts as a success even if nothing in it is usable; only the binary
// content is expected to fail. The two counts tell what each importer keeps of it.
void TestDbcImporters::brokenInputs_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("pgns");
    QTest::addColumn<int>("canIds");

    QTest::newRow("empty file") << QByteArray() << true << 0 << 0;
    QTest::newRow("comments only") << QByteArray("# one\n#two\n\n") << true << 0 << 0;
    // The size is passed because the text contains a zero byte, at which a plain string would end.
    // Taking 1 off leaves out just the terminator, and the array must stay an array for sizeof to
    // give its length.
    static const char garbage[] = "BO_ 100 X: 8 A\n\0\x01\xff\xfe garbage";
    QTest::newRow("binary garbage") << QByteArray(garbage, sizeof(garbage) - 1) << false << 0 << 0;
    QTest::newRow("truncated message line") << QByteArray("BO_ 2364540158\n SG_ A : 0|8@1+ (1,0) [0|0] \"\" A\n")
                                            << true << 0 << 0;
    // Both signal lines are refused, but the message line is whole, so the group and the
    // identifier are still created.
    QTest::newRow("truncated signal line") << QByteArray("BO_ 2364540158 M: 8 A\n SG_ A : 0|8@1+ (1,0)\n SG_ B\n")
                                           << true << 1 << 1;
    QTest::newRow("bad numbers") << QByteArray("BO_ abc M: 8 A\n SG_ A : x|y@1+ (1,0) [0|0] \"\" A\n\n"
                                               "BA_ \"GenMsgCycleTime\" BO_ zz 1x;\nBA_ \"SPN\" SG_ qq A ;\n")
                                 << true << 0 << 0;
    // The open comment reaches to the end of the file. It does not undo the message before it.
    QTest::newRow("unclosed quote") << QByteArray("BO_ 2364540158 M: 8 A\n\nCM_ BO_ 2364540158 \"open\nstill\n")
                                    << true << 1 << 1;
    QTest::newRow("unclosed signal comment") << QByteArray("BO_ 2364540158 M: 8 A\n SG_ A : 0|8@1+ (1,0) [0|0] \"\" A\n"
                                                           "\nCM_ SG_ 2364540158 A \"open\n")
                                             << true << 1 << 1;
    // The identifier has more than 32 bits. The message is dropped together with its signal, so
    // the signal's numbers are of no effect.
    QTest::newRow("huge numbers") << QByteArray("BO_ 99999999999999 M: 8 A\n SG_ A : 99999999|99999@1+ (1,0) [0|0] \"\" A\n")
                                  << true << 0 << 0;
}

void TestDbcImporters::brokenInputs()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, succeeds);
    QFETCH(int, pgns);
    QFETCH(int, canIds);
    const QString path = write(content);
    QVERIFY(!path.isEmpty());
    // The dump is taken before both runs. The final comparison thus covers the two importers
    // together.
    const auto before = importrunner::dumpDatabase(*mDb);

    DBCImporter j1939;
    const Outcome first = run(j1939, mDb.get(), path, 0);
    QCOMPARE(first.succeeded, succeeds);
    // The end report comes once for a failed job too, so a progress display is brought to its end
    // in either case.
    QCOMPARE(first.progress100, 1);
    QCOMPARE(first.error.isEmpty(), succeeds);
    QCOMPARE(mDb->getPGNs(0, Tx).size(), pgns);

    RawCanDBCImporter raw;
    const Outcome second = run(raw, mDb.get(), path, 0);
    QCOMPARE(second.succeeded, succeeds);
    QCOMPARE(second.progress100, 1);
    QCOMPARE(mDb->getCANIDs(255, Tx).size(), canIds);
    // Only a failed import has to leave the database as it was; a file read without any message
    // may still change something, such as counts that were stale.
    if (!succeeds)
        QCOMPARE(importrunner::difference(before, importrunner::dumpDatabase(*mDb)), QString());
}

void TestDbcImporters::missingFileOrDatabase()
{
    DBCImporter missing;
    const Outcome noFile = run(missing, mDb.get(), mDir->filePath(QStringLiteral("absent.dbc")));
    QVERIFY(!noFile.succeeded);
    QVERIFY(!noFile.error.isEmpty());
    QCOMPARE(noFile.progress100, 1);
    RawCanDBCImporter noDb;
    // The file exists, so the missing database is the only reason left for the failure.
    const Outcome withoutDb = run(noDb, nullptr, own("body_controller.dbc"));
    QVERIFY(!withoutDb.succeeded);
    QVERIFY(!withoutDb.error.isEmpty());
    QCOMPARE(withoutDb.progress100, 1);
}

void TestDbcImporters::withoutGroupsKeepsSchema_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("succeeds");
    // Without the zero byte this would be a valid message with a PGN. The row thus shows that the
    // file is refused as a whole, and not read up to the bad byte.
    static const char garbage[] = "BO_ 2364540158 X: 8 A\n\0\x01\xff garbage";
    QTest::newRow("binary file") << QByteArray(garbage, sizeof(garbage) - 1) << false;
    // The identifier 100 has no flag of an extended frame, so the file is read without trouble but
    // holds no J1939 group.
    QTest::newRow("no J1939 message") << dbc("BO_ 100 Std: 8 A\n SG_ Speed : 0|8@1+ (1,0) [0|0] \"\" A\n") << true;
}

void TestDbcImporters::withoutGroupsKeepsSchema()
{
    // A file that cannot be read, or that has no group, leaves the line's
    // tables as they were, without a reload notice; the next import still
    // gives them their keys.
    QFETCH(QByteArray, content);
    QFETCH(bool, succeeds);
    const auto keyIndexes = [this] {
        QStringList names;
        QSqlQuery query = mDb->newQuery();
        if (query.exec(QStringLiteral("select name from sqlite_master where type = 'index' and tbl_name in "
                                      "('PGNs3', 'SPNs3', 'CANIDs3', 'DataElements3') order by name"))) {
            while (query.next())
                names << query.value(0).toString();
        }
        return names;
    };
    const QStringList before = keyIndexes();
    // The key index must be absent at the start, or its presence at the end would prove nothing.
    QVERIFY(!before.contains(QStringLiteral("SPNs3_key")));
    QVERIFY(addStaleGroup(mDb.get(), 1, 65262, Tx));
    // The counter is shared because the connection lasts until cleanup() destroys the database,
    // which is after this function has ended.
    auto reloads = std::make_shared<std::atomic<int>>(0);
    connect(mDb.get(), &ObjectDataBase::updateNotify, this,
            [reloads](const ObjectDataBase::ChangeSet& change) {
                if (change.type == ObjectDataBase::DatabaseReloaded)
                    ++*reloads;
            },
            Qt::DirectConnection);
    DBCImporter first;
    const Outcome outcome = run(first, mDb.get(), write(content, "first.dbc"), 3);
    QCOMPARE(outcome.succeeded, succeeds);
    QVERIFY(mDb->getPGNs(3, Tx).isEmpty());
    // No reload notice may be sent, since nothing of the line has changed; a listener would read
    // everything again for no reason.
    QCOMPARE(reloads->load(), 0);
    QCOMPARE(keyIndexes(), before);
    // A file read mends stale counts; one that cannot be read changes nothing.
    QCOMPARE(importrunner::staleCounts(*mDb).size(), succeeds ? 0 : 1);

    // A new importer on the same line shows that the first attempt has not left the line in a
    // state that keeps the keys from being made.
    DBCImporter importer;
    const Outcome imported =
        run(importer, mDb.get(), write(dbc("BO_ 2364540158 EEC1: 8 A\n SG_ Speed : 0|8@1+ (1,0) [0|0] \"\" A\n")), 3);
    QVERIFY(imported.succeeded);
    QCOMPARE(mDb->getSPNs(3, 0xF004, Tx).size(), 1);
    const QStringList after = keyIndexes();
    QVERIFY(after.contains(QStringLiteral("PGNs3_key")));
    QVERIFY(after.contains(QStringLiteral("SPNs3_key")));
}

void TestDbcImporters::importerRunsAgain()
{
    // One importer, one job after the other: each reads the file it was given.
    DBCImporter importer;
    const QString first = write(dbc("BO_ 2364540158 EEC1: 8 A\n SG_ Speed : 0|8@1+ (1,0) [0|0] \"\" A\n"), "first.dbc");
    const QString second = write(dbc("BO_ 2566844672 Ext: 8 A\n SG_ Narrow : 0|8@1+ (1,0) [0|0] \"\" A\n"
                                     " SG_ Wide : 8|12@1- (1,0) [0|1] \"\" A\n"),
                                 "second.dbc");
    QVERIFY(run(importer, mDb.get(), first, 1).succeeded);
    QVERIFY(run(importer, mDb.get(), second, 2).succeeded);
    const QList<quint32> firstGroups = mDb->getPGNs(1, Tx);
    const QList<quint32> secondGroups = mDb->getPGNs(2, Tx);
    QCOMPARE(firstGroups.size(), 1);
    QCOMPARE(secondGroups.size(), 1);
    QCOMPARE(firstGroups.first(), quint32(0xF004));
    QCOMPARE(mDb->getSPNs(1, firstGroups.first(), Tx).size(), 1);
    // Narrow ends at bit 7 and Wide begins at bit 8, so there is no gap and no filler: two SPNs
    // for two signals.
    QCOMPARE(mDb->getSPNs(2, secondGroups.first(), Tx).size(), 2);
    QVERIFY(firstGroups.first() != secondGroups.first());
}

void TestDbcImporters::failedWriteRollsBack_data()
{
    // The first two rows drop the table for the second kind of row, so a group or identifier can
    // be written but its signals cannot. The third row uses a trigger that refuses the SPNs of the
    // second group of the second part, when the whole first part has already been written.
    QTest::addColumn<bool>("raw");
    // What makes a write of the import fail.
    QTest::addColumn<QString>("breaking");
    QTest::addColumn<QByteArray>("content");
    const QByteArray two = dbc("BO_ 2364540158 EEC1: 8 A\n SG_ Speed : 0|8@1+ (1,0) [0|0] \"\" A\n\n"
                               "BO_ 2566844672 Ext: 8 A\n SG_ Wide : 8|12@1- (1,0) [0|1] \"\" A\n");
    QTest::newRow("j1939") << false << QStringLiteral("drop table SPNs7") << two;
    QTest::newRow("raw can") << true << QStringLiteral("drop table DataElements255") << two;
    // The SPNs of a group of the second part are refused: the part before
    // it is written, the messages of the third only logged.
    QTest::newRow("j1939 later part") << false
                                      << QStringLiteral("create trigger refuse_late before insert on SPNs7 when "
                                                        "new.pgnnumber = %1 begin select raise(abort, 'refused'); end")
                                             .arg(0xF000 + groupsOfParts(1) + 1)
                                      << manyGroups(groupsOfParts(2) + 5, "BO_ 291 Std: 8 A\n");
}

void TestDbcImporters::failedWriteRollsBack()
{
    // Some rows can be written, others cannot: nothing stays; the J1939
    // import sends no change notice but the reload, and logs the whole file.
    QFETCH(bool, raw);
    QFETCH(QString, breaking);
    QFETCH(QByteArray, content);
    // The line has to exist before its table is dropped or given a trigger, so this comes before
    // the statement of the row.
    QVERIFY(mDb->addNode(7, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(mDb->executeSql(breaking));
    std::unique_ptr<BaseDataImporter> importer;
    if (raw)
        importer = std::make_unique<RawCanDBCImporter>();
    else
        importer = std::make_unique<DBCImporter>();
    // Taken after the damage, so the comparison covers only what the import itself did.
    const auto before = importrunner::dumpDatabase(*mDb);
    // Counts the notices other than a reload. A listener told of single changes would hold on to
    // rows that the rollback has taken away.
    auto changes = std::make_shared<std::atomic<int>>(0);
    const QMetaObject::Connection counting = connect(
        mDb.get(), &ObjectDataBase::updateNotify, this,
        [changes](const ObjectDataBase::ChangeSet& change) {
            if (change.type != ObjectDataBase::DatabaseReloaded)
                ++*changes;
        },
        Qt::DirectConnection);
    const QString path = write(content);
    const Outcome outcome = run(*importer, mDb.get(), path, 7);
    // Cut here because the second import below succeeds and may send notices of its own, which
    // would be added to the count.
    disconnect(counting);
    QVERIFY(!outcome.succeeded);
    QCOMPARE(importrunner::difference(before, importrunner::dumpDatabase(*mDb)), QString());
    QVERIFY(!outcome.error.isEmpty());
    QCOMPARE(outcome.progress100, 1);
    // The groups and identifiers could be written when only the signal tables were broken, so
    // finding none of them shows that the rollback covers them too.
    QVERIFY(mDb->getPGNs(7, Tx).isEmpty());
    QVERIFY(mDb->getCANIDs(255, Tx).isEmpty());
    if (!raw) {
        QCOMPARE(changes->load(), 0);
        DBCImporter intact;
        QVERIFY(run(intact, mDb.get(), path, 1).succeeded);
        QCOMPARE(importer->importLog(), intact.importLog());
    }
}

void TestDbcImporters::destroyedRightAfterStart()
{
    // An importer destroyed as its job starts ends its threads, whether the
    // job ran or not: the line has all groups of the file or none.
    const int count = groupsOfParts(2) + 5;
    const QString path = write(manyGroups(count));
    for (int round = 0; round < 20; ++round) {
        {
            // The importer lives only in this block and is destroyed straight after start(),
            // without wait(). The database is read afterwards, when the destructor has ended the
            // threads.
            DBCImporter importer;
            importer.setCurrentLine(quint8(round % 2 + 1));
            importer.setDatabase(mDb.get());
            QVERIFY(importer.setFile(path));
            QVERIFY(importer.start());
        }
        const qsizetype groups = mDb->getPGNs(quint8(round % 2 + 1), Tx).size();
        QVERIFY2(groups == 0 || groups == count, qPrintable(QString::number(groups)));
    }
}

// The tests need an event loop and the Qt core but no window system, so they also run on a machine
// without a display.
QTEST_GUILESS_MAIN(TestDbcImporters)
#include "tst_dbcimporters.moc"
