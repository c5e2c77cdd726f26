// The J1939 tools of the MCP server (list_pgns ... delete_spn), driven
// in-process through MCPMainApp::handleRequest.

#include "ccompiler.h"
#include "ctext.h"
#include "mcptoolharness.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace {

// Calls the eight PGN and SPN tools and compares both sides of each step: the answer the client
// gets and the rows in the database behind it. Every test function and data row gets a new project
// with four lines of different types from init, and cleanup removes it. pgnArgs and spnArgs build
// the key of a request, and addSamplePgn supplies the PGN and SPN that many tests start from.
// Malformed arguments are expected as JSON-RPC errors, refusals that depend on the project as tool
// results marked as errors. The last tests also run a generation and check what it writes or
// leaves behind.
const QString kJ1939Edition = QStringLiteral("J1939 Varnafold");
const QString kNoProject = QStringLiteral("No project open. Call open_project first.");

// Line, number and direction together identify a PGN row, so these three go into nearly every
// request. The number is 64 bits wide so that values at the upper end of the unsigned 32-bit range
// keep their sign.
QJsonObject pgnArgs(int line, qint64 pgn, const QString& direction)
{
    return QJsonObject{{"line", line}, {"pgn", pgn}, {"direction", direction}};
}

// Extends the PGN key by the SPN number, giving the full key for get_spn and delete_spn; add_spn
// needs name and dataType on top.
QJsonObject spnArgs(int line, qint64 pgn, const QString& direction, qint64 spn)
{
    QJsonObject object = pgnArgs(line, pgn, direction);
    object.insert(QStringLiteral("spn"), spn);
    return object;
}

// Text that is not a JSON array also gives an empty array. Tests that expect an empty list
// therefore compare the text with "[]" instead of calling this function.
QJsonArray parseArray(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

} // namespace

class TestMcpJ1939 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void toolListOrderAndSchemas();
    void argumentErrors_data();
    void argumentErrors();
    void toolErrors_data();
    void toolErrors();
    void noProjectOpen();
    void editionAndLineTypes();
    void addPgnStoresRecordAndGetShowsIt();
    void invalidDirectionRow();
    void listPgns();
    void spnsDefaultsAndOrder();
    void deletePgnKeepsOtherDirection();
    void deleteLastSpnKeepsPgn();
    void refusedWritesAreReportedAsFailures();
    void craftedVariableNameNeverReachesTheCode_data();
    void craftedVariableNameNeverReachesTheCode();
    void checkAfterGenerationKeepsToAddressClaimItWrote_data();
    void checkAfterGenerationKeepsToAddressClaimItWrote();

private:
    // Declared before mMcp, so that the folder outlives the project opened in it when the members
    // are destroyed in reverse order.
    std::unique_ptr<QTemporaryDir> mDir;
    // Set by init for each test; a test that needs another line layout replaces it with a project
    // under a different file name in the same folder.
    std::unique_ptr<McpToolHarness> mMcp;

    // PGN 61444 Transmit on line 0 with SPN 190.
    void addSamplePgn();
};

void TestMcpJ1939::initTestCase()
{
    // Redirects the writable standard locations to test folders, so the tests do not touch the
    // settings of the user running them.
    QStandardPaths::setTestModeEnabled(true);
    // The edition the tests run under by default; editionAndLineTypes switches to others for one
    // block at a time.
    QCoreApplication::setApplicationName(kJ1939Edition);
}

void TestMcpJ1939::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    // Line 0 J1939, 1 J1939 + raw CAN, 2 raw CAN, 3 CANopen and J1939.
    mMcp = McpToolHarness::openNew(mDir->filePath(QStringLiteral("j1939.pxap")), {{0, 2}, {1, 7}, {2, 4}, {3, 5}});
    // If init fails, QTest does not run the test function, so the tests may use mMcp without
    // checking it first.
    QVERIFY(mMcp);
}

void TestMcpJ1939::cleanup()
{
    // The project is released before its folder is removed, since its file lies in there.
    mMcp.reset();
    mDir.reset();
}

// Goes through the tools, not the database, so the sample also passes their argument checks and
// receives their defaults. A failing QVERIFY returns from this helper only: the test is marked as
// failed, but the calling function carries on.
void TestMcpJ1939::addSamplePgn()
{
    const QJsonObject pgn = mMcp->call(QStringLiteral("add_pgn"),
                                       with(pgnArgs(0, 61444, QStringLiteral("Transmit")), QStringLiteral("name"),
                                            QStringLiteral("EEC1")));
    QVERIFY2(!McpToolHarness::isToolError(pgn), qPrintable(McpToolHarness::text(pgn)));
    // Leaves out the optional arguments on purpose; spnsDefaultsAndOrder reads the defaults from
    // this SPN.
    QJsonObject spn = spnArgs(0, 61444, QStringLiteral("Transmit"), 190);
    spn.insert(QStringLiteral("name"), QStringLiteral("EngineSpeed"));
    spn.insert(QStringLiteral("dataType"), 6);
    const QJsonObject answer = mMcp->call(QStringLiteral("add_spn"), spn);
    QVERIFY2(!McpToolHarness::isToolError(answer), qPrintable(McpToolHarness::text(answer)));
}

void TestMcpJ1939::toolListOrderAndSchemas()
{
    const QJsonArray tools = mMcp->request(QStringLiteral("tools/list"))
                                 .value(QStringLiteral("result"))
                                 .toObject()
                                 .value(QStringLiteral("tools"))
                                 .toArray();
    // The order counts as well: the eight names have to follow one another in the list, as
    // compared below.
    const QStringList expected{"list_pgns", "get_pgn",  "add_pgn", "delete_pgn",
                               "list_spns", "get_spn", "add_spn", "delete_spn"};
    QStringList names;
    QHash<QString, QJsonObject> schemas;
    for (const QJsonValue& tool : tools) {
        const QString name = tool.toObject().value(QStringLiteral("name")).toString();
        names.append(name);
        schemas.insert(name, tool.toObject().value(QStringLiteral("inputSchema")).toObject());
    }
    // Searching for the first name keeps the test independent of how many tools come before this
    // group.
    const int first = int(names.indexOf(QStringLiteral("list_pgns")));
    QVERIFY(first >= 0);
    QCOMPARE(names.mid(first, expected.size()), expected);
    // The entry right behind the group, at first + 8, pins where it ends: a ninth J1939 tool would
    // push list_can_ids back. value() gives an empty string past the end, so a short list fails
    // instead of crashing.
    QCOMPARE(names.value(first + int(expected.size())), QStringLiteral("list_can_ids"));

    QCOMPARE(schemas.value("list_pgns").value("required").toArray(), QJsonArray{"line"});
    // Arrays compare element by element, so the required arguments are tested in this order, not
    // just as a set.
    QCOMPARE(schemas.value("add_spn").value("required").toArray(),
             (QJsonArray{"line", "pgn", "direction", "spn", "name", "dataType"}));
    const QJsonObject direction =
        schemas.value("get_pgn").value("properties").toObject().value("direction").toObject();
    QCOMPARE(direction.value("enum").toArray(), (QJsonArray{"Transmit", "Receive", "Invalid"}));
    QCOMPARE(schemas.value("list_pgns").value("properties").toObject().value("excludeSafety").toObject().value("type"),
             QJsonValue("boolean"));
    const QJsonObject addSpn = schemas.value("add_spn").value("properties").toObject();
    // keys() returns the names sorted, hence the alphabetical list. An argument that is added to
    // or dropped from the tool has to be changed here too.
    QCOMPARE(addSpn.keys(), (QStringList{"bitPosition", "bitSize", "dataType", "defaultValue", "description", "direction",
                                         "line", "name", "pgn", "pos", "slotDf", "spn", "varname"}));
    QCOMPARE(addSpn.value("defaultValue").toObject(),
             (QJsonObject{{"type", "string"}, {"description", "Default value, e.g. \"0x0\" (optional)"}}));
    // The whole schema object is compared, including both limits. The maximum of 65535 matches the
    // 16-bit field cycletime_ms that the value is stored in.
    QCOMPARE(schemas.value("add_pgn").value("properties").toObject().value("cycleTimeMs").toObject(),
             (QJsonObject{{"type", "integer"},
                          {"description", "Cyclic transmission time in ms, 0 = acyclic (optional)"},
                          {"minimum", 0},
                          {"maximum", 65535}}));
}

void TestMcpJ1939::argumentErrors_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<QString>("message");

    // key, addPgn and addSpn are complete, valid requests. The rows derive from them and change or
    // remove what they are about, so that no other argument can be the cause of the error.
    const QJsonObject key = pgnArgs(0, 61444, QStringLiteral("Transmit"));
    const QJsonObject addPgn = with(key, QStringLiteral("name"), QStringLiteral("P"));
    QJsonObject addSpn = spnArgs(0, 61444, QStringLiteral("Transmit"), 190);
    addSpn.insert(QStringLiteral("name"), QStringLiteral("S"));
    addSpn.insert(QStringLiteral("dataType"), 5);
    const QString invalidDirection = QStringLiteral("Invalid direction: expected Transmit, Receive or Invalid");
    // The limits in the text belong to the contract: a client learns from them which values it may
    // send.
    const QString lineRange = QStringLiteral("Invalid argument line: expected an integer from 0 to 253");
    const QString pgnRange = QStringLiteral("Invalid argument pgn: expected an integer from 0 to 4294967295");

    QTest::newRow("list_pgns without line") << "list_pgns" << QJsonObject() << "Missing required argument: line";
    // Setting a key to Undefined takes it out of the request. The message names all required
    // arguments of the tool, not just the absent one.
    QTest::newRow("get_pgn without direction")
        << "get_pgn" << with(key, "direction", QJsonValue::Undefined)
        << "Missing required argument: line, pgn and/or direction";
    QTest::newRow("list_spns without pgn") << "list_spns" << with(key, "pgn", QJsonValue::Undefined)
                                           << "Missing required argument: line, pgn and/or direction";
    QTest::newRow("add_pgn without name")
        << "add_pgn" << key << "Missing required argument: line, pgn, direction and/or name";
    QTest::newRow("get_spn without spn")
        << "get_spn" << key << "Missing required argument: line, pgn, direction and/or spn";
    QTest::newRow("add_spn without dataType")
        << "add_spn" << with(addSpn, "dataType", QJsonValue::Undefined)
        << "Missing required argument: line, pgn, direction, spn, name and/or dataType";
    QTest::newRow("lower-case direction") << "add_pgn" << with(addPgn, "direction", "transmit") << invalidDirection;
    // 85 is 0x55, the form in which tst_mcp_e2e.cpp passes the direction to the database. The tool
    // takes the names only, spelled exactly.
    QTest::newRow("direction as number") << "add_pgn" << with(addPgn, "direction", 85) << invalidDirection;
    QTest::newRow("list filter unknown") << "list_pgns" << QJsonObject({{"line", 0}, {"direction", "Both"}})
                                         << invalidDirection;
    QTest::newRow("line 256 is not line 0") << "add_pgn" << with(addPgn, "line", 256) << lineRange;
    QTest::newRow("negative line") << "get_pgn" << with(key, "line", -1) << lineRange;
    QTest::newRow("line as string") << "list_pgns" << QJsonObject({{"line", "0"}}) << lineRange;
    // A fraction is refused, not rounded: 1.5 becomes neither PGN 1 nor PGN 2.
    QTest::newRow("fractional pgn") << "add_pgn" << with(addPgn, "pgn", 1.5) << pgnRange;
    QTest::newRow("pgn as string") << "add_pgn" << with(addPgn, "pgn", "61444") << pgnRange;
    QTest::newRow("negative pgn") << "add_pgn" << with(addPgn, "pgn", -1) << pgnRange;
    // 4294967296 is 2 to the power of 32, the first value that would wrap to 0 in 32 bits.
    QTest::newRow("pgn beyond 32 bits") << "add_pgn" << with(addPgn, "pgn", 4294967296.0) << pgnRange;
    QTest::newRow("spn as boolean") << "add_spn" << with(addSpn, "spn", true)
                                    << "Invalid argument spn: expected an integer from 0 to 4294967295";
    QTest::newRow("cycle time above 16 bits")
        << "add_pgn" << with(addPgn, "cycleTimeMs", 70000)
        << "Invalid argument cycleTimeMs: expected an integer from 0 to 65535";
    // The priority is 3 bits of the CAN identifier: 8 would become 0 there.
    const QString priorityBits =
        QStringLiteral("Invalid argument priority: a J1939 priority has 3 bits, expected an integer from 0 to 7");
    // 8 is the first value past 3 bits. The two rows after it take the largest 8-bit value and the
    // first one beyond, and show that the answer is the same text about 3 bits, not one about the
    // width of the stored field.
    QTest::newRow("priority 8") << "add_pgn" << with(addPgn, "priority", 8) << priorityBits;
    QTest::newRow("priority 255") << "add_pgn" << with(addPgn, "priority", 255) << priorityBits;
    QTest::newRow("priority above 8 bits") << "add_pgn" << with(addPgn, "priority", 256) << priorityBits;
    QTest::newRow("name as number") << "add_pgn" << with(addPgn, "name", 7)
                                    << "Invalid argument name: expected a string";
    // Cut to 8 bits, 300 would be stored as 44.
    QTest::newRow("pos above 8 bits") << "add_spn" << with(addSpn, "pos", 300)
                                      << "Invalid argument pos: expected an integer from 0 to 255";
    // 65536 cut to 16 bits would be 0, and a size of 0 stands for the size of the data type, so
    // the mistake would pass as a valid request.
    QTest::newRow("bit size above 16 bits") << "add_spn" << with(addSpn, "bitSize", 65536)
                                            << "Invalid argument bitSize: expected an integer from 0 to 65535";
    // An SPN lies within the longest J1939 message, 1785 bytes.
    QTest::newRow("SPN past the message")
        << "add_spn" << with(with(addSpn, "bitPosition", 14280), "bitSize", 8)
        << "Invalid arguments bitPosition and bitSize: bits 14280 to 14287 lie beyond the longest J1939 message "
           "(1785 bytes), which ends at bit 14279";
    // Starts inside the message and ends outside: 14000 + 1000 - 1 = 14999, while 1785 bytes have
    // 14280 bits, numbered 0 to 14279. Testing the start alone would accept it.
    QTest::newRow("SPN reaching past the message")
        << "add_spn" << with(with(addSpn, "bitPosition", 14000), "bitSize", 1000)
        << "Invalid arguments bitPosition and bitSize: bits 14000 to 14999 lie beyond the longest J1939 message "
           "(1785 bytes), which ends at bit 14279";
    // No bitSize is given, so the size comes from the data type: code 7 is UNSIGNED32, and 65535 +
    // 32 - 1 = 65566. The end also exceeds 16 bits, so the sum has to be formed in a wider type or
    // it would wrap to a small, valid position.
    QTest::newRow("SPN of its type's size past the message")
        << "add_spn" << with(with(addSpn, "bitPosition", 65535), "dataType", 7)
        << "Invalid arguments bitPosition and bitSize: bits 65535 to 65566 lie beyond the longest J1939 message "
           "(1785 bytes), which ends at bit 14279";
    QTest::newRow("dataType fraction") << "add_spn" << with(addSpn, "dataType", 5.5)
                                       << "Invalid argument dataType: expected an integer from 0 to 65535";
    const QString pgnBits = QStringLiteral("Invalid argument pgn: a PGN has 18 bits, expected an integer from 0 to 262143");
    // 262144 is 2 to the power of 18, the first number past the range. It passes the general
    // 32-bit test of the rows above and is stopped by the narrower one, which has its own text.
    QTest::newRow("PGN above 18 bits") << "add_pgn" << with(addPgn, "pgn", 262144) << pgnBits;
    // 0x7FFFF fills 19 bits: allowed as an SPN, too large as a PGN. add_spn has to apply the PGN
    // limit to its pgn argument as well.
    QTest::newRow("SPN of a PGN above 18 bits") << "add_spn" << with(addSpn, "pgn", 0x7FFFF) << pgnBits;
    // 524288 is 2 to the power of 19, one above the largest SPN.
    QTest::newRow("SPN above 19 bits")
        << "add_spn" << with(addSpn, "spn", 524288)
        << "Invalid argument spn: an SPN has 19 bits, expected an integer from 0 to 524287";
    // 65535 lies inside the range that the integer test allows, so the refusal has to come from
    // looking the code up in the table of data types.
    QTest::newRow("data type the table does not hold")
        << "add_spn" << with(addSpn, "dataType", 65535)
        << "Invalid argument dataType: 65535 is not a known data type code (e.g. 5 for UNSIGNED8, 7 for UNSIGNED32, "
           "9 for VISIBLE_STRING)";
    QTest::newRow("excludeSafety as string") << "list_pgns" << QJsonObject({{"line", 0}, {"excludeSafety", "yes"}})
                                             << "Invalid argument excludeSafety: expected a boolean";
}

// Runs one malformed request per row. These errors arrive as JSON-RPC errors with code -32602
// (invalid params), unlike the refusals in toolErrors, which are results of the tool.
void TestMcpJ1939::argumentErrors()
{
    QFETCH(QString, tool);
    QFETCH(QJsonObject, arguments);
    QFETCH(QString, message);

    // The SPN rows need their PGN, so that the refusal comes from the argument.
    QVERIFY(mMcp->db()->addPGN(0, 61444, [] {
        ObjectDataBase::PGN pgn;
        pgn.direction = ObjectDataBase::DirectionTransmit;
        return pgn;
    }()));
    // Many add_pgn rows use PGN 61444, which exists by now. That they get the argument error and
    // not the duplicate message shows that arguments are checked before the project is.
    const QJsonObject response = mMcp->call(tool, arguments);
    QCOMPARE(McpToolHarness::errorCode(response), -32602);
    QCOMPARE(McpToolHarness::errorMessage(response), message);
    // A malformed call changes nothing, on any line.
    for (quint8 line : {0, 1, 3})
        QCOMPARE(mMcp->db()->getPGNs(line, 0), line == 0 ? QList<quint32>{61444} : QList<quint32>{});
    // The PGN was added without SPNs, so an SPN found here could only come from the refused call.
    QVERIFY(mMcp->db()->getSPNs(0, 61444, ObjectDataBase::DirectionTransmit).isEmpty());
}

// Well-formed requests that the state of the project rules out: a missing line, a line of another
// type, an absent or an existing row. They rely on the lines from init and on the sample PGN.
void TestMcpJ1939::toolErrors_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<QString>("message");

    // SPN 191 is free on the sample PGN, so the rows that change the line or the direction fail
    // for that reason alone; the duplicate row switches to 190, which is taken.
    QJsonObject addSpn = spnArgs(0, 61444, QStringLiteral("Transmit"), 191);
    addSpn.insert(QStringLiteral("name"), QStringLiteral("S"));
    addSpn.insert(QStringLiteral("dataType"), 5);
    const QString notJ1939 =
        QStringLiteral("Line %1 is not a J1939 line (lineTypeCode=%2) - this tool only applies to J1939 lines.");

    QTest::newRow("add_pgn on missing line")
        << "add_pgn" << with(pgnArgs(9, 1, "Transmit"), "name", "P") << "Line 9 does not exist.";
    QTest::newRow("add_pgn on raw CAN line")
        << "add_pgn" << with(pgnArgs(2, 1, "Transmit"), "name", "P") << notJ1939.arg(2).arg(4);
    QTest::newRow("add_spn on missing line") << "add_spn" << with(addSpn, "line", 9) << notJ1939.arg(9).arg(0);
    QTest::newRow("list_pgns on raw CAN line") << "list_pgns" << QJsonObject({{"line", 2}}) << notJ1939.arg(2).arg(4);
    // The direction is part of the key: the sample exists for Transmit, so the same number for
    // Receive is unknown.
    QTest::newRow("get_pgn other direction")
        << "get_pgn" << pgnArgs(0, 61444, "Receive") << "PGN 61444 (Receive) does not exist on line 0.";
    QTest::newRow("add_pgn duplicate")
        << "add_pgn" << with(pgnArgs(0, 61444, "Transmit"), "name", "again")
        << "PGN 61444 (Transmit) already exists on line 0.";
    QTest::newRow("delete_pgn missing") << "delete_pgn" << pgnArgs(0, 65265, "Transmit")
                                        << "PGN 65265 (Transmit) does not exist on line 0.";
    QTest::newRow("add_spn without its PGN") << "add_spn" << with(addSpn, "direction", "Receive")
                                             << "PGN 61444 (Receive) does not exist on line 0.";
    QTest::newRow("add_spn duplicate") << "add_spn" << with(addSpn, "spn", 190)
                                       << "SPN 190 already exists on PGN 61444 (Transmit), line 0.";
    QTest::newRow("get_spn missing") << "get_spn" << spnArgs(0, 61444, "Transmit", 191)
                                     << "SPN 191 does not exist on PGN 61444 (Transmit), line 0.";
    // The 19-bit limit that add_spn enforces does not apply to a deletion, so the largest 32-bit
    // number reaches the lookup. It has to appear in the text as 4294967295, not as -1.
    QTest::newRow("delete_spn missing") << "delete_spn" << spnArgs(0, 61444, "Transmit", 4294967295LL)
                                        << "SPN 4294967295 does not exist on PGN 61444 (Transmit), line 0.";
}

void TestMcpJ1939::toolErrors()
{
    QFETCH(QString, tool);
    QFETCH(QJsonObject, arguments);
    QFETCH(QString, message);

    addSamplePgn();
    const QJsonObject response = mMcp->call(tool, arguments);
    QVERIFY(McpToolHarness::isToolError(response));
    QCOMPARE(McpToolHarness::text(response), message);
    // The refused call left the project as it was.
    ObjectDataBase* db = mMcp->db();
    for (quint8 line : {0, 1, 2, 3, 9})
        QCOMPARE(db->getPGNs(line, 0), line == 0 ? QList<quint32>{61444} : QList<quint32>{});
    QCOMPARE(db->getSPNs(0, 61444, ObjectDataBase::DirectionTransmit), QList<quint32>{190});
    // The duplicate row sends the name "again"; finding "EEC1" shows that the existing row was not
    // overwritten.
    ObjectDataBase::PGN pgn;
    QVERIFY(db->getPGNData(0, 61444, ObjectDataBase::DirectionTransmit, pgn));
    QCOMPARE(pgn.name, QStringLiteral("EEC1"));
}

void TestMcpJ1939::noProjectOpen()
{
    // A harness of its own without a project, since the one from init has a project open.
    McpToolHarness fresh;
    for (const char* tool : {"list_pgns", "get_pgn", "add_pgn", "delete_pgn", "list_spns", "get_spn", "add_spn",
                                "delete_spn"}) {
        // The guard comes before the argument checks.
        const QJsonObject response = fresh.call(tool, QJsonObject());
        // The arguments are empty, so a tool that tested them first would answer with a
        // missing-argument error instead. The tool's name as message tells which pass of the loop
        // failed.
        QVERIFY2(McpToolHarness::isToolError(response), tool);
        QCOMPARE(McpToolHarness::text(response), kNoProject);
    }
}

void TestMcpJ1939::editionAndLineTypes()
{
    // Line 3 (CANopen and J1939) passes the J1939 check in the J1939 edition.
    QCOMPARE(McpToolHarness::text(mMcp->call(QStringLiteral("list_pgns"), QJsonObject({{"line", 3}}))),
             QStringLiteral("[]"));
    // Reading is not enough to show that the mixed line is supported, so a row is written there as
    // well.
    const QJsonObject onLine3 =
        mMcp->call(QStringLiteral("add_pgn"), with(pgnArgs(3, 256, "Receive"), "name", "R"));
    QVERIFY2(!McpToolHarness::isToolError(onLine3), qPrintable(McpToolHarness::text(onLine3)));
    QVERIFY(mMcp->db()->existsPGN(3, 256, ObjectDataBase::DirectionReceive));

    {
        EditionScope canopen(QStringLiteral("CANopen Varnafold"));
        const QJsonObject response = mMcp->call(QStringLiteral("list_pgns"), QJsonObject({{"line", 0}}));
        QVERIFY(McpToolHarness::isToolError(response));
        QCOMPARE(McpToolHarness::text(response),
                 QStringLiteral("This build (CANopen Varnafold) does not support J1939 tools."));
        const QJsonObject add = mMcp->call(QStringLiteral("add_pgn"), with(pgnArgs(0, 1, "Transmit"), "name", "P"));
        QCOMPARE(McpToolHarness::text(add),
                 QStringLiteral("This build (CANopen Varnafold) does not support J1939 tools."));
        // Reads the database directly, because the tools would refuse to answer in this edition.
        QVERIFY(!mMcp->db()->existsPGN(0, 1, ObjectDataBase::DirectionTransmit));
    }
    {
        // The CAN edition serves J1939 lines as well.
        EditionScope can(QStringLiteral("CAN Varnafold"));
        QCOMPARE(McpToolHarness::text(mMcp->call(QStringLiteral("list_pgns"), QJsonObject({{"line", 1}}))),
                 QStringLiteral("[]"));
    }
}

void TestMcpJ1939::addPgnStoresRecordAndGetShowsIt()
{
    QJsonObject add = pgnArgs(0, 61444, QStringLiteral("Transmit"));
    // Holds both kinds of quotes, a semicolon and an SQL statement. The name has to come back
    // character by character, which fails if it becomes part of a statement's text instead of a
    // value.
    const QString quoted = QStringLiteral("it's \"quoted\"; drop table PGNs0; --");
    add.insert(QStringLiteral("name"), quoted);
    add.insert(QStringLiteral("description"), QStringLiteral("line one\nline two"));
    // 7 and 65535 are the largest values that priority and cycleTimeMs accept, so a field or
    // conversion that is too narrow would show up in the comparison below.
    add.insert(QStringLiteral("priority"), 7);
    add.insert(QStringLiteral("cycleTimeMs"), 65535);
    add.insert(QStringLiteral("inhibitTimeMs"), 50);
    const QJsonObject response = mMcp->call(QStringLiteral("add_pgn"), add);
    QVERIFY2(!McpToolHarness::isToolError(response), qPrintable(McpToolHarness::text(response)));
    // On success the isError key is left out altogether, not set to false.
    QVERIFY(!response.value("result").toObject().contains(QStringLiteral("isError")));
    const QString text = McpToolHarness::text(response);
    // Just the beginning is compared: the result of the check that follows depends on the rest of
    // the project.
    QVERIFY2(text.startsWith(QStringLiteral("PGN 61444 (Transmit) added on line 0.\n\ncheck_model: ")),
             qPrintable(text));

    // The row is in the working copy when the answer arrives.
    ObjectDataBase::PGN stored;
    QVERIFY(mMcp->db()->getPGNData(0, 61444, ObjectDataBase::DirectionTransmit, stored));
    QCOMPARE(stored.name, quoted);
    QCOMPARE(stored.desc, QStringLiteral("line one\nline two"));
    QCOMPARE(stored.priority, quint8(7));
    QCOMPARE(stored.cycletime_ms, quint16(65535));
    QCOMPARE(stored.inhibittime_ms, quint16(50));
    // The request sets none of these three fields; they have to be 0 and not left undefined.
    QCOMPARE(stored.issafe, quint8(0));
    QCOMPARE(stored.mappingcount, quint16(0));
    QCOMPARE(stored.edp_dp_key, quint8(0));

    const QJsonObject get = mMcp->call(QStringLiteral("get_pgn"), pgnArgs(0, 61444, QStringLiteral("Transmit")));
    QVERIFY(!McpToolHarness::isToolError(get));
    // Compared as a whole object, so an additional key in the answer fails the test. spns is
    // present even when the PGN has none.
    const QJsonObject expected{{"line", 0},           {"pgn", 61444},        {"direction", "Transmit"},
                               {"name", quoted},      {"description", "line one\nline two"},
                               {"priority", 7},       {"cycleTimeMs", 65535}, {"inhibitTimeMs", 50},
                               {"spns", QJsonArray()}};
    QCOMPARE(McpToolHarness::json(get).object(), expected);
    // Compact text, keys in ascending order.
    QVERIFY(McpToolHarness::text(get).startsWith(QStringLiteral("{\"cycleTimeMs\":65535,\"description\":")));

    // The same number in the other direction is a row of its own.
    const QJsonObject receive =
        mMcp->call(QStringLiteral("add_pgn"), with(pgnArgs(0, 61444, "Receive"), "name", "RX"));
    QVERIFY(!McpToolHarness::isToolError(receive));
    // Both names are read again: the second add_pgn must neither replace the transmit row nor be
    // refused as a duplicate.
    QCOMPARE(mMcp->db()->getPGNName(0, 61444, ObjectDataBase::DirectionReceive), QStringLiteral("RX"));
    QCOMPARE(mMcp->db()->getPGNName(0, 61444, ObjectDataBase::DirectionTransmit), quoted);
}

// Invalid is a direction like the other two as far as storage goes: the row is kept under code 0
// and can be read back by that name. Just the list treats it differently, as the last comparison
// shows.
void TestMcpJ1939::invalidDirectionRow()
{
    const QJsonObject add = mMcp->call(QStringLiteral("add_pgn"), with(pgnArgs(0, 4660, "Invalid"), "name", "none"));
    QVERIFY2(!McpToolHarness::isToolError(add), qPrintable(McpToolHarness::text(add)));
    QVERIFY(mMcp->db()->existsPGN(0, 4660, 0));

    const QJsonObject get = mMcp->call(QStringLiteral("get_pgn"), pgnArgs(0, 4660, "Invalid"));
    QCOMPARE(McpToolHarness::json(get).object().value("direction"), QJsonValue("Invalid"));
    QCOMPARE(McpToolHarness::json(get).object().value("name"), QJsonValue("none"));
    // Listed with no direction and no transmit or receive name.
    QCOMPARE(parseArray(McpToolHarness::text(mMcp->call(QStringLiteral("list_pgns"), QJsonObject({{"line", 0}})))),
             (QJsonArray{QJsonObject{{"pgn", 4660}, {"directions", QJsonArray()}, {"name", "-"}}}));
}

void TestMcpJ1939::listPgns()
{
    ObjectDataBase* db = mMcp->db();
    // Writes to the database directly, because add_pgn has no argument for the safety flag. A
    // failing QVERIFY leaves the lambda, not the test.
    auto add = [&](quint32 number, quint8 direction, const QString& name, quint8 safe) {
        ObjectDataBase::PGN pgn;
        pgn.name = name;
        pgn.direction = direction;
        pgn.issafe = safe;
        QVERIFY(db->addPGN(0, number, pgn));
    };
    // Numbers are added in descending order and Receive before Transmit, so the order expected
    // below cannot simply be the order of insertion.
    add(65265, ObjectDataBase::DirectionReceive, QStringLiteral("CCVS-rx"), 0);
    add(65265, ObjectDataBase::DirectionTransmit, QStringLiteral("CCVS-tx"), 0);
    add(61444, ObjectDataBase::DirectionReceive, QStringLiteral("EEC1"), 0);
    add(512, ObjectDataBase::DirectionTransmit, QStringLiteral("Safe"), 1);
    ObjectDataBase::PGN onLine1;
    onLine1.direction = ObjectDataBase::DirectionTransmit;
    onLine1.name = QStringLiteral("OtherLine");
    QVERIFY(db->addPGN(1, 7, onLine1));

    const QJsonObject safe{{"pgn", 512}, {"directions", QJsonArray{"Transmit"}}, {"name", "Safe"}};
    const QJsonObject eec1{{"pgn", 61444}, {"directions", QJsonArray{"Receive"}}, {"name", "EEC1"}};
    // Two rows become one entry: Transmit is named first although Receive was added first, and the
    // name is that of the transmit row.
    const QJsonObject ccvs{{"pgn", 65265}, {"directions", QJsonArray{"Transmit", "Receive"}}, {"name", "CCVS-tx"}};
    auto list = [&](const QJsonObject& arguments) {
        const QJsonObject response = mMcp->call(QStringLiteral("list_pgns"), arguments);
        // A refused call becomes a marker entry; otherwise its text would parse to an empty array
        // and look like an empty list.
        return McpToolHarness::isToolError(response) ? QJsonArray{"tool error"}
                                                     : parseArray(McpToolHarness::text(response));
    };
    // Each number once, ascending, the transmit row's name.
    QCOMPARE(list(QJsonObject({{"line", 0}})), (QJsonArray{safe, eec1, ccvs}));
    // As a filter, Invalid selects nothing in particular: the result equals that of the call
    // without a direction.
    QCOMPARE(list(QJsonObject({{"line", 0}, {"direction", "Invalid"}})), (QJsonArray{safe, eec1, ccvs}));
    // A filter picks rows, yet the entry names every direction of the number.
    QCOMPARE(list(QJsonObject({{"line", 0}, {"direction", "Receive"}})), (QJsonArray{eec1, ccvs}));
    QCOMPARE(list(QJsonObject({{"line", 0}, {"direction", "Transmit"}})), (QJsonArray{safe, ccvs}));
    // PGN 512 is the one row with issafe set, so it is the one that disappears.
    QCOMPARE(list(QJsonObject({{"line", 0}, {"excludeSafety", true}})), (QJsonArray{eec1, ccvs}));
    // Both conditions have to hold: the flag removes 512, the direction removes 61444, and 65265
    // remains.
    QCOMPARE(list(QJsonObject({{"line", 0}, {"direction", "Transmit"}, {"excludeSafety", true}})), (QJsonArray{ccvs}));
    QCOMPARE(list(QJsonObject({{"line", 0}, {"excludeSafety", false}})), (QJsonArray{safe, eec1, ccvs}));
    QCOMPARE(list(QJsonObject({{"line", 1}})),
             (QJsonArray{QJsonObject{{"pgn", 7}, {"directions", QJsonArray{"Transmit"}}, {"name", "OtherLine"}}}));
}

void TestMcpJ1939::spnsDefaultsAndOrder()
{
    addSamplePgn();
    // Position decides the order, not the SPN number.
    QJsonObject full = spnArgs(0, 61444, QStringLiteral("Transmit"), 100);
    // Sets every optional argument, so each field can be told from its default. At bit 40 this SPN
    // stands behind SPN 190 at bit 0, while by number 100 would come first.
    full.insert(QStringLiteral("name"), QStringLiteral("Torque"));
    full.insert(QStringLiteral("dataType"), 7);
    full.insert(QStringLiteral("description"), QStringLiteral("d'esc"));
    full.insert(QStringLiteral("defaultValue"), QStringLiteral("0x10"));
    full.insert(QStringLiteral("pos"), 5);
    full.insert(QStringLiteral("bitSize"), 12);
    full.insert(QStringLiteral("bitPosition"), 40);
    full.insert(QStringLiteral("slotDf"), 65535);
    full.insert(QStringLiteral("varname"), QStringLiteral("torque_value"));
    const QJsonObject add = mMcp->call(QStringLiteral("add_spn"), full);
    QVERIFY2(!McpToolHarness::isToolError(add), qPrintable(McpToolHarness::text(add)));
    QVERIFY(McpToolHarness::text(add).startsWith(
        QStringLiteral("SPN 100 added on PGN 61444 (Transmit), line 0.\n\ncheck_model: ")));

    // SPN 190 (from addSamplePgn) took every default.
    ObjectDataBase::SPN defaults;
    QVERIFY(mMcp->db()->getSPNData(0, 61444, ObjectDataBase::DirectionTransmit, 190, defaults));
    // The default value is the text "0", not an empty one. A bitsize of 0 leaves the size to the
    // data type.
    QCOMPARE(defaults.defaultvalue, QStringLiteral("0"));
    QCOMPARE(defaults.implementation, quint8(2));
    QCOMPARE(defaults.pos, quint8(0));
    QCOMPARE(defaults.bitsize, quint16(0));
    QCOMPARE(defaults.bitposition, quint16(0));
    QCOMPARE(defaults.slot_df, quint16(0));
    QCOMPARE(defaults.datatype, quint16(6));

    ObjectDataBase::SPN stored;
    QVERIFY(mMcp->db()->getSPNData(0, 61444, ObjectDataBase::DirectionTransmit, 100, stored));
    // implementation has no argument in add_spn; the tool stores 2 whether or not the optional
    // arguments are given.
    QCOMPARE(stored.implementation, quint8(2));
    QCOMPARE(stored.desc, QStringLiteral("d'esc"));
    QCOMPARE(stored.varname, QStringLiteral("torque_value"));

    // The answer does not mirror the request in every name: what was sent as dataType is returned
    // as dataTypeCode.
    const QJsonObject torque{{"spn", 100},          {"name", "Torque"},       {"description", "d'esc"},
                             {"dataTypeCode", 7},   {"defaultValue", "0x10"}, {"pos", 5},
                             {"bitSize", 12},       {"bitPosition", 40},      {"slotDf", 65535},
                             {"varname", "torque_value"}};
    const QJsonObject speed{{"spn", 190},        {"name", "EngineSpeed"}, {"description", ""},
                            {"dataTypeCode", 6}, {"defaultValue", "0"},   {"pos", 0},
                            {"bitSize", 0},      {"bitPosition", 0},      {"slotDf", 0},
                            {"varname", ""}};
    QCOMPARE(McpToolHarness::json(mMcp->call(QStringLiteral("get_spn"), spnArgs(0, 61444, "Transmit", 100))).object(),
             torque);
    // get_pgn embeds the SPNs in full, in the same order as list_spns, which returns number and
    // name only.
    QCOMPARE(McpToolHarness::json(mMcp->call(QStringLiteral("get_pgn"), pgnArgs(0, 61444, "Transmit")))
                 .object()
                 .value("spns")
                 .toArray(),
             (QJsonArray{speed, torque}));
    QCOMPARE(parseArray(McpToolHarness::text(mMcp->call(QStringLiteral("list_spns"), pgnArgs(0, 61444, "Transmit")))),
             (QJsonArray{QJsonObject{{"spn", 190}, {"name", "EngineSpeed"}},
                         QJsonObject{{"spn", 100}, {"name", "Torque"}}}));
    // A PGN that does not exist has no SPNs; that is no error.
    const QJsonObject none = mMcp->call(QStringLiteral("list_spns"), pgnArgs(0, 1, "Receive"));
    QVERIFY(!McpToolHarness::isToolError(none));
    // The text is compared here, because parseArray would turn any unreadable answer into an empty
    // array as well.
    QCOMPARE(McpToolHarness::text(none), QStringLiteral("[]"));
}

void TestMcpJ1939::deletePgnKeepsOtherDirection()
{
    addSamplePgn();
    ObjectDataBase* db = mMcp->db();
    // The same number for Receive, with SPN 190 in both directions: a deletion that ignored the
    // direction would take these rows along.
    ObjectDataBase::PGN receive;
    receive.direction = ObjectDataBase::DirectionReceive;
    QVERIFY(db->addPGN(0, 61444, receive));
    ObjectDataBase::SPN spn;
    QVERIFY(db->addSPN(0, 61444, ObjectDataBase::DirectionReceive, 190, spn));
    QVERIFY(db->addSPN(0, 61444, ObjectDataBase::DirectionReceive, 191, spn));

    const QJsonObject response = mMcp->call(QStringLiteral("delete_pgn"), pgnArgs(0, 61444, "Transmit"));
    QVERIFY2(!McpToolHarness::isToolError(response), qPrintable(McpToolHarness::text(response)));
    QVERIFY(McpToolHarness::text(response).startsWith(
        QStringLiteral("PGN 61444 (Transmit) deleted from line 0.\n\ncheck_model: ")));
    QVERIFY(!db->existsPGN(0, 61444, ObjectDataBase::DirectionTransmit));
    // Mind the argument order: existsSPN takes the SPN before the direction, while addSPN,
    // getSPNData and getSPNs take the direction right after the PGN.
    QVERIFY(!db->existsSPN(0, 61444, 190, ObjectDataBase::DirectionTransmit));
    QVERIFY(db->existsPGN(0, 61444, ObjectDataBase::DirectionReceive));
    // Both SPNs have to survive, including 190, which was just deleted with the transmit row.
    QCOMPARE(db->getSPNs(0, 61444, ObjectDataBase::DirectionReceive), (QList<quint32>{190, 191}));
}

void TestMcpJ1939::deleteLastSpnKeepsPgn()
{
    addSamplePgn();
    const QJsonObject response = mMcp->call(QStringLiteral("delete_spn"), spnArgs(0, 61444, "Transmit", 190));
    QVERIFY2(!McpToolHarness::isToolError(response), qPrintable(McpToolHarness::text(response)));
    QVERIFY(McpToolHarness::text(response).startsWith(
        QStringLiteral("SPN 190 deleted from PGN 61444 (Transmit), line 0.\n\ncheck_model: ")));
    QVERIFY(!mMcp->db()->existsSPN(0, 61444, 190, ObjectDataBase::DirectionTransmit));
    // A PGN without SPNs is a valid state: the deletion of its last SPN must not remove it.
    QVERIFY(mMcp->db()->existsPGN(0, 61444, ObjectDataBase::DirectionTransmit));
    QCOMPARE(McpToolHarness::text(mMcp->call(QStringLiteral("get_spn"), spnArgs(0, 61444, "Transmit", 190))),
             QStringLiteral("SPN 190 does not exist on PGN 61444 (Transmit), line 0."));
}

void TestMcpJ1939::refusedWritesAreReportedAsFailures()
{
    addSamplePgn();
    ObjectDataBase* db = mMcp->db();
    // A blocked database (as during a generation) refuses every write.
    db->setBlocked(true);
    // SPN 191 is not taken, so that nothing but the blocked database stands in the way.
    QJsonObject spn = spnArgs(0, 61444, QStringLiteral("Transmit"), 191);
    spn.insert(QStringLiteral("name"), QStringLiteral("S"));
    spn.insert(QStringLiteral("dataType"), 5);
    // One case for each tool that writes, with the text it gives when the database turns the write
    // down.
    const struct
    {
        QString tool;
        QJsonObject arguments;
        QString text;
    } cases[] = {
        {"add_pgn", with(pgnArgs(0, 1, "Transmit"), "name", "P"), "Failed to add PGN 1 (Transmit) on line 0."},
        {"add_spn", spn, "Failed to add SPN 191 on PGN 61444 (Transmit), line 0."},
        {"delete_spn", spnArgs(0, 61444, "Transmit", 190),
         "Failed to delete SPN 190 from PGN 61444 (Transmit), line 0."},
        {"delete_pgn", pgnArgs(0, 61444, "Transmit"), "Failed to delete PGN 61444 (Transmit) from line 0."},
    };
    // Each request is valid and would succeed on an open database. The tools thus have to look at
    // the result of the write; one that ignored it would announce a success that never happened.
    for (const auto& c : cases) {
        const QJsonObject response = mMcp->call(c.tool, c.arguments);
        QVERIFY2(McpToolHarness::isToolError(response), qPrintable(c.tool));
        QCOMPARE(McpToolHarness::text(response), c.text);
    }
    // Released before the final comparison, which then shows that no refused write was carried out
    // later.
    db->setBlocked(false);
    QVERIFY(!db->existsPGN(0, 1, ObjectDataBase::DirectionTransmit));
    QVERIFY(db->existsPGN(0, 61444, ObjectDataBase::DirectionTransmit));
    QCOMPARE(db->getSPNs(0, 61444, ObjectDataBase::DirectionTransmit), QList<quint32>{190});
}

void TestMcpJ1939::craftedVariableNameNeverReachesTheCode_data()
{
    QTest::addColumn<QString>("varname");
    QTest::addColumn<QString>("marker");   // what the name would add to gen_pgn.c
    // Closes the declaration, adds a function and opens an array, so the rest of the generated
    // line would still be C. Compiling alone would not reveal it; the search for the marker does.
    QTest::newRow("a whole function")
        << "speed; } void injected(void) { for (;;); } static UNSIGNED8 *x[] = { 0" << "injected";
    // The line break would put the include at the start of a line, where the preprocessor takes it
    // as a directive.
    QTest::newRow("a preprocessor line") << "speed\n#include \"/etc/passwd\"\n" << "passwd";
    // An opener without its end would turn the generated code behind the name into a comment.
    QTest::newRow("a comment opener") << "speed /* open" << "open";
}

// A variable name set through the tools that would add code to gen_pgn.c:
// the check names it, and even a generation that goes on despite the check
// writes C without it, which compiles.
void TestMcpJ1939::craftedVariableNameNeverReachesTheCode()
{
    QFETCH(QString, varname);
    QFETCH(QString, marker);

    // One J1939 line, so that the run writes gen_pgn.c.
    mMcp = McpToolHarness::openNew(mDir->filePath(QStringLiteral("single.pxap")), {{0, 2}});
    // The project from init is replaced, so addSamplePgn below works on the new one.
    QVERIFY(mMcp);
    addSamplePgn();
    QJsonObject spn = spnArgs(0, 61444, QStringLiteral("Transmit"), 513);
    spn.insert(QStringLiteral("name"), QStringLiteral("Torque"));
    spn.insert(QStringLiteral("dataType"), 5);
    // The SPN covers bits 16 to 23, while SPN 190 starts at bit 0.
    spn.insert(QStringLiteral("bitPosition"), 16);
    spn.insert(QStringLiteral("bitSize"), 8);
    spn.insert(QStringLiteral("varname"), varname);
    const QJsonObject added = mMcp->call(QStringLiteral("add_spn"), spn);
    // add_spn stores the name and does not refuse it; the complaint comes from the check whose
    // result is appended to the answer.
    QVERIFY(!McpToolHarness::isToolError(added));
    // The message shows the name as CText::comment returns it, so the expected text is built with
    // the same function rather than written out for each row.
    const QString badName =
        QStringLiteral("Error: SPN 513 in PGN 61444: The variable name '%1' is no C variable").arg(CText::comment(varname));
    QVERIFY2(McpToolHarness::text(added).contains(badName), qPrintable(McpToolHarness::text(added)));

    QTemporaryDir out;
    QVERIFY(out.isValid());
    // disableCheck lets the generation continue despite the error, yet its answer still has to
    // name the bad variable.
    const QJsonObject generated = mMcp->call(
        QStringLiteral("generate"), {{QStringLiteral("disableCheck"), true}, {QStringLiteral("outputPath"), out.path()}});
    QVERIFY2(McpToolHarness::text(generated).contains(badName), qPrintable(McpToolHarness::text(generated)));

    QFile file(out.filePath(QStringLiteral("gen_pgn.c")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString code = QString::fromUtf8(file.readAll());
    // Proves that the sample PGN reached the file. Without this, a file with no PGN code at all
    // would pass the search for the marker.
    QVERIFY(code.contains(QLatin1String("EngineSpeed")));
    QVERIFY2(!code.contains(marker), qPrintable(code));
    // An empty result means that the compiler accepted the file; the output folder serves as
    // include path for the headers generated next to it.
    const QString errors = CCompiler::syntaxErrors({ file.fileName() }, { out.path() });
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

void TestMcpJ1939::checkAfterGenerationKeepsToAddressClaimItWrote_data()
{
    QTest::addColumn<QString>("stack");
    // The classic row leaves use_core_headers as the new project has it; the V4 row sets it. The
    // expectations are the same for both.
    QTest::newRow("classic") << QString();
    QTest::newRow("V4") << QStringLiteral("V4");
}

// A generation leaves its address claim (PGN 60928 with the NAME SPNs) in
// the project; the check reports it only once the user made it their own.
void TestMcpJ1939::checkAfterGenerationKeepsToAddressClaimItWrote()
{
    QFETCH(QString, stack);

    mMcp = McpToolHarness::openNew(mDir->filePath(QStringLiteral("claim.pxap")), {{0, 2}});
    QVERIFY(mMcp);
    ObjectDataBase* db = mMcp->db();
    if (!stack.isEmpty())
        db->setGeneralSetting(QStringLiteral("use_core_headers"), stack);
    // Gives each of the eight NAME fields a value, so that the check has no missing setting to
    // report. With the start address and timer interval below, it reaches zero errors.
    for (const char* item : {"identitynumber", "manufacturercode", "ecuinstance", "functioninstance", "function",
                             "vehiclesystem", "vehicleinstance", "industrygroup"})
        db->setJ1939Setting(QLatin1String(item), QStringLiteral("1"));
    db->setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("128"));
    db->setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("1000"));
    const QJsonObject pgn = mMcp->call(QStringLiteral("add_pgn"),
                                       with(pgnArgs(0, 61444, QStringLiteral("Transmit")), QStringLiteral("name"),
                                            QStringLiteral("EEC1")));
    QVERIFY(!McpToolHarness::isToolError(pgn));
    QJsonObject speed = spnArgs(0, 61444, QStringLiteral("Transmit"), 190);
    speed.insert(QStringLiteral("name"), QStringLiteral("EngineSpeed"));
    speed.insert(QStringLiteral("dataType"), 6);
    // With a valid variable name, this SPN causes no error of its own.
    speed.insert(QStringLiteral("varname"), QStringLiteral("engine_speed"));
    QVERIFY(!McpToolHarness::isToolError(mMcp->call(QStringLiteral("add_spn"), speed)));
    // The state before the generation: zero errors here mean that anything reported later comes
    // from the steps in between.
    QCOMPARE(McpToolHarness::text(mMcp->call(QStringLiteral("check_model"), {})),
             QStringLiteral("{\"errorCount\":0,\"errors\":[]}"));

    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QJsonObject generated = mMcp->call(QStringLiteral("generate"), {{QStringLiteral("outputPath"), out.path()}});
    QVERIFY2(!McpToolHarness::isToolError(generated), qPrintable(McpToolHarness::text(generated)));
    // Makes sure the generated rows are really in the project; otherwise the check that follows
    // would have nothing to overlook.
    QVERIFY(db->existsPGN(0, 60928, ObjectDataBase::DirectionTransmit));
    QVERIFY(db->getSPNs(0, 60928, ObjectDataBase::DirectionTransmit).size() >= 9);
    // The same text as before the generation: rows that the generator wrote itself are not held
    // against the user.
    QCOMPARE(McpToolHarness::text(mMcp->call(QStringLiteral("check_model"), {})),
             QStringLiteral("{\"errorCount\":0,\"errors\":[]}"));

    // 60928 is 0xEE00, and the message gives the number in both forms.
    const QString special = QStringLiteral("Special PGN 60928/0xee00 is handled by the J1939 stack directly");
    // An SPN of the user's own in the generated PGN.
    speed.insert(QStringLiteral("pgn"), 60928);
    // Reuses the request with another PGN. SPN 190 is no duplicate there, since SPN numbers are
    // compared within one PGN.
    QVERIFY(!McpToolHarness::isToolError(mMcp->call(QStringLiteral("add_spn"), speed)));
    QJsonObject check = mMcp->call(QStringLiteral("check_model"), {});
    // check_model marks its answer as a tool error as soon as it finds something, so the report is
    // read from the text.
    QVERIFY(McpToolHarness::isToolError(check));
    QVERIFY2(McpToolHarness::text(check).contains(special), qPrintable(McpToolHarness::text(check)));

    // A transmit PGN 60928 the user made.
    QVERIFY(!McpToolHarness::isToolError(
        mMcp->call(QStringLiteral("delete_pgn"), pgnArgs(0, 60928, QStringLiteral("Transmit")))));
    // The deletion above has to come first, or add_pgn would refuse the number as a duplicate. The
    // new row has no SPNs, so the PGN alone is enough to bring the message back, even though a
    // generation wrote the same number earlier.
    QVERIFY(!McpToolHarness::isToolError(mMcp->call(
        QStringLiteral("add_pgn"),
        with(pgnArgs(0, 60928, QStringLiteral("Transmit")), QStringLiteral("name"), QStringLiteral("Claim")))));
    check = mMcp->call(QStringLiteral("check_model"), {});
    QVERIFY(McpToolHarness::isToolError(check));
    QVERIFY2(McpToolHarness::text(check).contains(special), qPrintable(McpToolHarness::text(check)));
}

// Creates a QCoreApplication without a GUI, so the tests need no display. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMcpJ1939)
#include "tst_mcp_j1939.moc"
