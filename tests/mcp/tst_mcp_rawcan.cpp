// The raw CAN tools of the MCP server (list_can_ids ... delete_data_element),
// driven in-process through MCPMainApp::handleRequest.

#include "mcptoolharness.h"

#include <QStandardPaths>
#include <QTest>

namespace {

// Application name under which the tests run unless an EditionScope replaces it. The tools decide
// by this name which line types they accept, and their refusal quotes it. The expected text in
// toolErrors_data spells the name out again, so the two must change together.
const QString kJ1939Edition = QStringLiteral("J1939 Varnafold");
// Directions as the database takes them. The tools take the words "Transmit" and "Receive"
// instead, so a test that writes through one side and reads through the other also checks the
// mapping between them.
constexpr quint8 Tx = ObjectDataBase::DirectionTransmit;
constexpr quint8 Rx = ObjectDataBase::DirectionReceive;

// Builds the three values that together identify a CAN-ID. canId is 64 bits wide so that rows can
// pass -1 as well as 0xFFFFFFFF without either turning into the other.
QJsonObject idArgs(int line, qint64 canId, const QString& direction)
{
    return QJsonObject{{"line", line}, {"canId", canId}, {"direction", direction}};
}

// Extends the CAN-ID key by the element number, which gives the full argument list of
// delete_data_element.
QJsonObject elementArgs(int line, qint64 canId, const QString& direction, qint64 number)
{
    QJsonObject object = idArgs(line, canId, direction);
    object.insert(QStringLiteral("number"), number);
    return object;
}

// Completes the required arguments of add_data_element. The data type is preset to 5, the code the
// tool's own error text gives for UNSIGNED8. Inserting the key again replaces the value, as
// addCanIdAndGetShowsElements does to get type 6.
QJsonObject addElementArgs(int line, qint64 canId, const QString& direction, qint64 number, const QString& name)
{
    QJsonObject object = elementArgs(line, canId, direction, number);
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("dataType"), 5);
    return object;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and, for data-driven ones, around
// each data row. A row therefore starts with a new, empty project and must set up what it needs
// itself, either through addSampleCanId() or directly through db().
class TestMcpRawCan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void toolListOrderAndSchemas();
    void canIdText_data();
    void canIdText();
    void argumentErrors_data();
    void argumentErrors();
    void toolErrors_data();
    void toolErrors();
    void noProjectOpen();
    void lineTypesPerEdition_data();
    void lineTypesPerEdition();
    void addCanIdAndGetShowsElements();
    void extendedFlagAndModelCheck();
    void addCanIdRange_data();
    void addCanIdRange();
    void listCanIds();
    void deleteCanIdKeepsOtherDirection();
    void deleteLastElementKeepsCanId();
    void refusedWritesAreReportedAsFailures();

private:
    // Holds the project file that mMcp has open. It is declared first because members are
    // destroyed in reverse order, so the harness goes before its directory.
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<McpToolHarness> mMcp;

    // CAN-ID 400 Transmit on line 1 with data element 1.
    void addSampleCanId();
};

void TestMcpRawCan::initTestCase()
{
    // Redirects the standard locations to Qt's test directories, so that a run neither reads nor
    // changes the user's own settings. It has to come before code that looks up such a path.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(kJ1939Edition);
}

void TestMcpRawCan::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    // A failed check returns from init() at once, so no project is created under an unusable path,
    // and Qt Test then skips the test function.
    QVERIFY(mDir->isValid());
    // Line 0 J1939, 1 J1939 + raw CAN, 2 raw CAN, 3 CANopen + raw CAN.
    mMcp = McpToolHarness::openNew(mDir->filePath(QStringLiteral("rawcan.pxap")), {{0, 2}, {1, 7}, {2, 4}, {3, 6}});
    // The tests dereference mMcp without checking it, so a null result has to stop the run here.
    QVERIFY(mMcp);
}

void TestMcpRawCan::cleanup()
{
    // The harness goes first, while the directory with its project file still exists.
    mMcp.reset();
    mDir.reset();
}

// Sets up the sample through the tools instead of the database. The order matters:
// add_data_element refuses a CAN-ID that does not exist yet. A failed check leaves only this
// helper, so the calling test carries on, though it is already marked as failed.
void TestMcpRawCan::addSampleCanId()
{
    const QJsonObject id =
        mMcp->call(QStringLiteral("add_can_id"), with(idArgs(1, 400, "Transmit"), "name", "Status"));
    QVERIFY2(!McpToolHarness::isToolError(id), qPrintable(McpToolHarness::text(id)));
    const QJsonObject element =
        mMcp->call(QStringLiteral("add_data_element"), addElementArgs(1, 400, "Transmit", 1, "State"));
    QVERIFY2(!McpToolHarness::isToolError(element), qPrintable(McpToolHarness::text(element)));
}

void TestMcpRawCan::toolListOrderAndSchemas()
{
    const QJsonArray tools = mMcp->request(QStringLiteral("tools/list"))
                                 .value(QStringLiteral("result"))
                                 .toObject()
                                 .value(QStringLiteral("tools"))
                                 .toArray();
    // The list keeps the order in which the server names its tools, while the hash only serves to
    // look up a schema by name.
    QStringList names;
    QHash<QString, QJsonObject> schemas;
    for (const QJsonValue& tool : tools) {
        names.append(tool.toObject().value(QStringLiteral("name")).toString());
        schemas.insert(names.last(), tool.toObject().value(QStringLiteral("inputSchema")).toObject());
    }
    // The six raw CAN tools close the list, right after delete_spn.
    const QStringList expected{"delete_spn",    "list_can_ids",     "get_can_id",         "add_can_id",
                               "delete_can_id", "add_data_element", "delete_data_element"};
    // Has to come before the subtraction below, which would otherwise give a negative start. With
    // 40 tools, for example, the comparison covers the names from index 33 to the end.
    QVERIFY(names.size() >= expected.size());
    QCOMPARE(names.mid(names.size() - expected.size()), expected);
    QCOMPARE(schemas.value("add_data_element").value("required").toArray(),
             (QJsonArray{"line", "canId", "direction", "number", "name", "dataType"}));
    // A new CAN-ID takes bit 29 as its extended flag and no bit above.
    QCOMPARE(schemas.value("add_can_id").value("properties").toObject().value("canId").toObject().value("maximum"),
             QJsonValue(0x3FFFFFFF));
    // Reading allows all 32 bits, unlike adding, so an entry already stored with higher bits can
    // still be fetched. canIdText() does this with 0xFFFFFFFF.
    QCOMPARE(schemas.value("get_can_id").value("properties").toObject().value("canId").toObject().value("maximum"),
             QJsonValue(qint64(0xFFFFFFFF)));
    QCOMPARE(schemas.value("delete_data_element").value("required").toArray(),
             (QJsonArray{"line", "canId", "direction", "number"}));
    const QJsonObject addProperties = schemas.value("add_data_element").value("properties").toObject();
    // Six required arguments plus description, defaultValue, pos, bitSize, bitPosition and
    // varname. A new optional argument changes this count.
    QCOMPARE(addProperties.size(), 12);
    QVERIFY(!addProperties.contains(QStringLiteral("slotDf")));
    const QJsonObject filter =
        schemas.value("list_can_ids").value("properties").toObject().value("direction").toObject();
    QCOMPARE(filter.value("description"), QJsonValue("Filter by direction (omit for both)"));
}

void TestMcpRawCan::canIdText_data()
{
    // The expected text is "0X" followed by upper-case hex digits without leading zeros: 400 is
    // 1*256 + 9*16 + 0, hence 0X190.
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0X0";
    QTest::newRow("400") << qint64(400) << "0X190";
    QTest::newRow("2748") << qint64(2748) << "0XABC";
    QTest::newRow("extended") << qint64(0x20000800) << "0X20000800";
    QTest::newRow("all bits") << qint64(0xFFFFFFFF) << "0XFFFFFFFF";
}

void TestMcpRawCan::canIdText()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    // Stored directly in the database because add_can_id refuses values above 0x3FFFFFFF, which
    // the last row needs. The lambda only serves to set the direction within the call.
    QVERIFY(mMcp->db()->addCANID(1, quint32(value), [] {
        ObjectDataBase::CANID canId;
        canId.direction = Rx;
        return canId;
    }()));
    const QJsonObject get = mMcp->call(QStringLiteral("get_can_id"), idArgs(1, value, "Receive"));
    QVERIFY2(!McpToolHarness::isToolError(get), qPrintable(McpToolHarness::text(get)));
    QCOMPARE(McpToolHarness::json(get).object().value("canId").toString(), text);
    // Compared as double because 4294967295 does not fit the int that toInt() returns, whereas a
    // double holds it exactly.
    QCOMPARE(McpToolHarness::json(get).object().value("canIdDec").toDouble(), double(value));
    // Messages name the CAN-ID the same way.
    QCOMPARE(McpToolHarness::text(mMcp->call(QStringLiteral("get_can_id"), idArgs(1, value, "Transmit"))),
             QStringLiteral("CAN-ID %1 (Transmit) does not exist on line 1.").arg(text));
}

void TestMcpRawCan::argumentErrors_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<QString>("message");

    // The rows on adding start from a valid argument set and spoil it in one place, so the message
    // can only come from that change. QJsonValue::Undefined stands for leaving the argument out.
    // The key is the CAN-ID that argumentErrors() stores beforehand, so the add_data_element rows
    // cannot fail for want of a CAN-ID.
    const QJsonObject key = idArgs(1, 400, "Transmit");
    const QJsonObject addId = with(key, "name", "Id");
    const QJsonObject addElement = addElementArgs(1, 400, "Transmit", 2, "E");
    const QString invalidDirection = QStringLiteral("Invalid direction: expected Transmit, Receive or Invalid");
    const QString canIdRange = QStringLiteral("Invalid argument canId: expected an integer from 0 to 4294967295");

    QTest::newRow("list without line") << "list_can_ids" << QJsonObject() << "Missing required argument: line";
    QTest::newRow("get without canId") << "get_can_id" << with(key, "canId", QJsonValue::Undefined)
                                       << "Missing required argument: line, canId and/or direction";
    QTest::newRow("delete without direction") << "delete_can_id" << with(key, "direction", QJsonValue::Undefined)
                                              << "Missing required argument: line, canId and/or direction";
    QTest::newRow("add_can_id without name")
        << "add_can_id" << key << "Missing required argument: line, canId, direction and/or name";
    QTest::newRow("add_data_element without name")
        << "add_data_element" << with(addElement, "name", QJsonValue::Undefined)
        << "Missing required argument: line, canId, direction, number, name and/or dataType";
    QTest::newRow("delete_data_element without number")
        << "delete_data_element" << key << "Missing required argument: line, canId, direction and/or number";
    // Direction words are matched with their exact case. A number in their place gets the same
    // message as an unknown word.
    QTest::newRow("lower-case direction") << "add_can_id" << with(addId, "direction", "receive") << invalidDirection;
    QTest::newRow("direction as number") << "add_can_id" << with(addId, "direction", 119) << invalidDirection;
    QTest::newRow("list filter unknown")
        << "list_can_ids" << QJsonObject{{"line", 1}, {"direction", "TRANSMIT"}} << invalidDirection;
    // Cut to 8 bits, 256 would become 0 and address an existing line. The range therefore has to
    // be checked on the full value, before it is narrowed.
    QTest::newRow("line 256 is not line 0") << "add_can_id" << with(addId, "line", 256)
                                            << "Invalid argument line: expected an integer from 0 to 253";
    QTest::newRow("negative canId") << "add_can_id" << with(addId, "canId", -1) << canIdRange;
    QTest::newRow("canId as hex text") << "add_can_id" << with(addId, "canId", "0x190") << canIdRange;
    QTest::newRow("fractional number") << "add_data_element" << with(addElement, "number", 2.5)
                                       << "Invalid argument number: expected an integer from 0 to 4294967295";
    // 65535 is the largest value the 16-bit field can store, so this is the first one refused.
    // addCanIdAndGetShowsElements stores 65535 itself.
    QTest::newRow("inhibit time above 16 bits")
        << "add_can_id" << with(addId, "inhibitTimeMs", 65536)
        << "Invalid argument inhibitTimeMs: expected an integer from 0 to 65535";
    QTest::newRow("bit position negative") << "add_data_element" << with(addElement, "bitPosition", -8)
                                           << "Invalid argument bitPosition: expected an integer from 0 to 65535";
    // Both values are within their own ranges; only together do they fail. 64 bytes hold bits 0 to
    // 511, and an element at 512 with 8 bits would end at 512 + 8 - 1 = 519.
    QTest::newRow("data element past the largest frame")
        << "add_data_element" << with(with(addElement, "bitPosition", 512), "bitSize", 8)
        << "Invalid arguments bitPosition and bitSize: bits 512 to 519 lie beyond the largest CAN frame (64 bytes), "
           "which ends at bit 511";
    // The default value is text even for numeric types, so a JSON number is refused rather than
    // converted.
    QTest::newRow("defaultValue as number") << "add_data_element" << with(addElement, "defaultValue", 0)
                                            << "Invalid argument defaultValue: expected a string";
    const QString unknownType =
        QStringLiteral("Invalid argument dataType: %1 is not a known data type code (e.g. 5 for UNSIGNED8, 7 for "
                       "UNSIGNED32, 9 for VISIBLE_STRING)");
    // 65535 and 0 both fit into 16 bits, so a pure range check would let them pass. They are
    // refused because no data type has that code.
    QTest::newRow("data type the table does not hold")
        << "add_data_element" << with(addElement, "dataType", 65535) << unknownType.arg(65535);
    QTest::newRow("data type 0") << "add_data_element" << with(addElement, "dataType", 0) << unknownType.arg(0);
}

void TestMcpRawCan::argumentErrors()
{
    QFETCH(QString, tool);
    QFETCH(QJsonObject, arguments);
    QFETCH(QString, message);

    // With 400 Transmit already present, the add_can_id rows that keep this key would also be
    // duplicates. That they still report the argument shows that arguments are checked before the
    // database is consulted.
    ObjectDataBase::CANID canId;
    canId.direction = Tx;
    QVERIFY(mMcp->db()->addCANID(1, 400, canId));
    const QJsonObject response = mMcp->call(tool, arguments);
    // -32602 is the JSON-RPC code for invalid parameters. Bad arguments are answered as protocol
    // errors, whereas failures such as a missing CAN-ID come back as tool errors, see
    // toolErrors().
    QCOMPARE(McpToolHarness::errorCode(response), -32602);
    QCOMPARE(McpToolHarness::errorMessage(response), message);
    for (quint8 line : {0, 1, 2, 3})
        QCOMPARE(mMcp->db()->getCANIDs(line, 0), line == 1 ? QList<quint32>{400} : QList<quint32>{});
    QVERIFY(mMcp->db()->getDataElements(1, 400, Tx).isEmpty());
}

void TestMcpRawCan::toolErrors_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<QString>("message");

    // %1 takes the line and %2 its type code, in the order of the arg() calls. The codes are those
    // given to openNew() in init().
    const QString notRaw =
        QStringLiteral("Line %1 is not a RAW-CAN-compatible line for this build (J1939 Varnafold, lineTypeCode=%2).");
    QTest::newRow("add_can_id on missing line")
        << "add_can_id" << with(idArgs(9, 1, "Transmit"), "name", "X") << "Line 9 does not exist.";
    // For a missing line, add_can_id says that the line does not exist, while add_data_element
    // reports it as an unsuitable line with type code 0.
    QTest::newRow("add_data_element on missing line")
        << "add_data_element" << addElementArgs(9, 400, "Transmit", 2, "E") << notRaw.arg(9).arg(0);
    QTest::newRow("J1939 line") << "list_can_ids" << QJsonObject{{"line", 0}} << notRaw.arg(0).arg(2);
    QTest::newRow("raw CAN line in the J1939 edition")
        << "add_can_id" << with(idArgs(2, 1, "Transmit"), "name", "X") << notRaw.arg(2).arg(4);
    QTest::newRow("CANopen + raw CAN line in the J1939 edition")
        << "get_can_id" << idArgs(3, 400, "Transmit") << notRaw.arg(3).arg(6);
    QTest::newRow("get other direction")
        << "get_can_id" << idArgs(1, 400, "Receive") << "CAN-ID 0X190 (Receive) does not exist on line 1.";
    // Line, CAN-ID and direction together form the key. The other name "again" does not make this
    // a new entry, and toolErrors() checks that it does not replace the stored name either.
    QTest::newRow("add_can_id duplicate")
        << "add_can_id" << with(idArgs(1, 400, "Transmit"), "name", "again")
        << "CAN-ID 0X190 (Transmit) already exists on line 1.";
    QTest::newRow("delete_can_id missing")
        << "delete_can_id" << idArgs(1, 2748, "Transmit") << "CAN-ID 0XABC (Transmit) does not exist on line 1.";
    // 400 exists, but only as Transmit. Elements belong to one direction of a CAN-ID, so the
    // Receive side counts as missing.
    QTest::newRow("element on CAN-ID of the other direction")
        << "add_data_element" << addElementArgs(1, 400, "Receive", 2, "E")
        << "CAN-ID 0X190 (Receive) does not exist on line 1.";
    QTest::newRow("element duplicate") << "add_data_element" << addElementArgs(1, 400, "Transmit", 1, "E")
                                       << "Data element 1 already exists on CAN-ID 0X190 (Transmit), line 1.";
    QTest::newRow("delete element missing") << "delete_data_element" << elementArgs(1, 400, "Transmit", 2)
                                            << "Data element 2 does not exist on CAN-ID 0X190 (Transmit), line 1.";
}

void TestMcpRawCan::toolErrors()
{
    QFETCH(QString, tool);
    QFETCH(QJsonObject, arguments);
    QFETCH(QString, message);

    addSampleCanId();
    const QJsonObject response = mMcp->call(tool, arguments);
    QVERIFY(McpToolHarness::isToolError(response));
    QCOMPARE(McpToolHarness::text(response), message);
    ObjectDataBase* db = mMcp->db();
    for (quint8 line : {0, 1, 2, 3, 9})
        QCOMPARE(db->getCANIDs(line, 0), line == 1 ? QList<quint32>{400} : QList<quint32>{});
    QCOMPARE(db->getDataElements(1, 400, Tx), QList<quint32>{1});
    QCOMPARE(db->getCANIDName(1, 400, Tx), QStringLiteral("Status"));
}

void TestMcpRawCan::noProjectOpen()
{
    // A harness of its own, without openNew(), since the one from init() already has a project
    // open.
    McpToolHarness fresh;
    for (const char* tool :
         {"list_can_ids", "get_can_id", "add_can_id", "delete_can_id", "add_data_element", "delete_data_element"}) {
        // The arguments are empty on purpose. With a project open, list_can_ids would answer this
        // with a missing argument error, so the expected text shows that the project is checked
        // first.
        const QJsonObject response = fresh.call(tool, QJsonObject());
        QVERIFY2(McpToolHarness::isToolError(response), tool);
        QCOMPARE(McpToolHarness::text(response), QStringLiteral("No project open. Call open_project first."));
    }
}

void TestMcpRawCan::lineTypesPerEdition_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("accepted");
    // Lines: 0 J1939 (2), 1 J1939 + raw CAN (7), 2 raw CAN (4), 3 CANopen + raw CAN (6).
    const struct
    {
        const char* edition;
        bool accepts[4];
    } editions[] = {
        {"J1939 Varnafold", {false, true, false, false}},
        {"CAN Varnafold", {false, true, true, true}},
        {"CANopen Varnafold", {false, false, false, true}},
    };
    for (const auto& e : editions) {
        for (int line = 0; line < 4; ++line)
            QTest::addRow("%s line %d", e.edition, line) << QString::fromLatin1(e.edition) << line << e.accepts[line];
    }
}

void TestMcpRawCan::lineTypesPerEdition()
{
    QFETCH(QString, edition);
    QFETCH(int, line);
    QFETCH(bool, accepted);

    // A named local, so that it lasts until the end of the function. An unnamed temporary would be
    // gone before the tool is called.
    EditionScope scope(edition);
    const QJsonObject add =
        mMcp->call(QStringLiteral("add_can_id"), with(idArgs(line, 291, "Receive"), "name", "Id"));
    QCOMPARE(!McpToolHarness::isToolError(add), accepted);
    // The reply alone is not enough: a refused call must not have stored the CAN-ID, and an
    // accepted one must have.
    QCOMPARE(mMcp->db()->existsCANID(quint8(line), 291, Rx), accepted);
    if (!accepted) {
        const int type = QList<int>{2, 7, 4, 6}.at(line);
        QCOMPARE(McpToolHarness::text(add),
                 QStringLiteral("Line %1 is not a RAW-CAN-compatible line for this build (%2, lineTypeCode=%3).")
                     .arg(line)
                     .arg(edition)
                     .arg(type));
    }
}

void TestMcpRawCan::addCanIdAndGetShowsElements()
{
    QJsonObject add = idArgs(1, 400, "Transmit");
    // Single and double quotes have to survive both the storing and the JSON reply, so the same
    // string is compared in the database and in get_can_id.
    const QString quoted = QStringLiteral("O'Brien \"status\"");
    add.insert(QStringLiteral("name"), quoted);
    add.insert(QStringLiteral("description"), QStringLiteral("with ' quote"));
    add.insert(QStringLiteral("cycleTimeMs"), 100);
    add.insert(QStringLiteral("inhibitTimeMs"), 65535);
    const QJsonObject response = mMcp->call(QStringLiteral("add_can_id"), add);
    QVERIFY2(!McpToolHarness::isToolError(response), qPrintable(McpToolHarness::text(response)));
    // A successful write answers with one sentence, a blank line and the result of the model
    // check. Only the start is compared, because the rest depends on what the check finds in the
    // project.
    QVERIFY(McpToolHarness::text(response).startsWith(
        QStringLiteral("CAN-ID 0X190 (Transmit) added on line 1.\n\ncheck_model: ")));
    ObjectDataBase::CANID stored;
    QVERIFY(mMcp->db()->getCANIDData(1, 400, Tx, stored));
    QCOMPARE(stored.name, quoted);
    QCOMPARE(stored.desc, QStringLiteral("with ' quote"));
    QCOMPARE(stored.cycletime_ms, quint16(100));
    QCOMPARE(stored.inhibittime_ms, quint16(65535));
    QCOMPARE(stored.mappingcount, quint16(0));

    // Number 7 first by position, number 3 with every default.
    QJsonObject seven = addElementArgs(1, 400, "Transmit", 7, "Speed");
    seven.insert(QStringLiteral("dataType"), 6);
    seven.insert(QStringLiteral("description"), QStringLiteral("km/h"));
    // The default value is kept as written. The reply below must give "0x0" back, not "0".
    seven.insert(QStringLiteral("defaultValue"), QStringLiteral("0x0"));
    seven.insert(QStringLiteral("pos"), 0);
    seven.insert(QStringLiteral("bitSize"), 16);
    seven.insert(QStringLiteral("bitPosition"), 8);
    seven.insert(QStringLiteral("varname"), QStringLiteral("speed"));
    const QJsonObject addSeven = mMcp->call(QStringLiteral("add_data_element"), seven);
    QVERIFY2(!McpToolHarness::isToolError(addSeven), qPrintable(McpToolHarness::text(addSeven)));
    QVERIFY(McpToolHarness::text(addSeven).startsWith(
        QStringLiteral("Data element 7 added on CAN-ID 0X190 (Transmit), line 1.\n\ncheck_model: ")));
    QJsonObject three = addElementArgs(1, 400, "Transmit", 3, "Flag");
    three.insert(QStringLiteral("pos"), 4);
    QVERIFY(!McpToolHarness::isToolError(mMcp->call(QStringLiteral("add_data_element"), three)));

    // Element 3 was given no optional argument except pos, so these are the values the tool fills
    // in. The implementation value is checked here because the JSON reply does not contain it.
    ObjectDataBase::DataElement defaults;
    QVERIFY(mMcp->db()->getDataElementData(1, 400, Tx, 3, defaults));
    QCOMPARE(defaults.defaultvalue, QStringLiteral("0"));
    QCOMPARE(defaults.implementation, quint8(2));
    QCOMPARE(defaults.bitsize, quint16(0));
    QCOMPARE(defaults.bitpos, quint16(0));

    const QJsonObject get = mMcp->call(QStringLiteral("get_can_id"), idArgs(1, 400, "Transmit"));
    QVERIFY(!McpToolHarness::isToolError(get));
    const QJsonObject flag{{"number", 3},         {"name", "Flag"},      {"description", ""}, {"dataTypeCode", 5},
                           {"defaultValue", "0"}, {"pos", 4},            {"bitSize", 0},      {"bitPosition", 0},
                           {"varname", ""}};
    const QJsonObject speed{{"number", 7},           {"name", "Speed"}, {"description", "km/h"}, {"dataTypeCode", 6},
                            {"defaultValue", "0x0"}, {"pos", 0},        {"bitSize", 16},         {"bitPosition", 8},
                            {"varname", "speed"}};
    // Comparing whole objects also catches missing and additional keys, while the order of the
    // keys does not matter. The elements come by number: 3 stands before 7, although 7 was added
    // first and has the smaller pos.
    const QJsonObject expected{{"line", 1},
                               {"canId", "0X190"},
                               {"canIdDec", 400},
                               {"direction", "Transmit"},
                               {"name", quoted},
                               {"description", "with ' quote"},
                               {"cycleTimeMs", 100},
                               {"inhibitTimeMs", 65535},
                               {"dataElements", QJsonArray{flag, speed}}};
    QCOMPARE(McpToolHarness::json(get).object(), expected);
    // Adding elements leaves the CAN-ID's mapping count alone.
    QVERIFY(mMcp->db()->getCANIDData(1, 400, Tx, stored));
    QCOMPARE(stored.mappingcount, quint16(0));
}

void TestMcpRawCan::extendedFlagAndModelCheck()
{
    const QString tooHigh = QStringLiteral("is higher then 0x7ff, but extended flag is not set.");
    // 0x800 is the first value beyond the 11 bits of a standard identifier, whose highest value is
    // 0x7FF.
    const QJsonObject standard =
        mMcp->call(QStringLiteral("add_can_id"), with(idArgs(1, 0x800, "Transmit"), "name", "Big"));
    // Stored unchanged, and the check in the summary names the fault.
    QVERIFY(mMcp->db()->existsCANID(1, 0x800, Tx));
    const QString text = McpToolHarness::text(standard);
    QVERIFY2(text.startsWith(QStringLiteral("CAN-ID 0X800 (Transmit) added on line 1.\n\ncheck_model: ")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("error(s):\n")) && text.contains(tooHigh), qPrintable(text));

    // The faulty entry has to go first. The check after the next call would otherwise still report
    // it, and the test could not tell whether the extended CAN-ID is accepted.
    QVERIFY(!McpToolHarness::isToolError(
        mMcp->call(QStringLiteral("delete_can_id"), idArgs(1, 0x800, "Transmit"))));
    // The same identifier 0x800, now with bit 29 set: 0x20000000 + 0x800 = 0x20000800.
    const QJsonObject extended =
        mMcp->call(QStringLiteral("add_can_id"), with(idArgs(1, 0x20000800, "Transmit"), "name", "Ext"));
    QVERIFY(mMcp->db()->existsCANID(1, 0x20000800, Tx));
    QVERIFY2(!McpToolHarness::text(extended).contains(tooHigh), qPrintable(McpToolHarness::text(extended)));
}

void TestMcpRawCan::addCanIdRange_data()
{
    QTest::addColumn<qint64>("canId");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("checkError");

    // Bits 0 to 28 are the identifier, bit 29 marks it extended; a standard
    // identifier above 0x7FF is stored and the check in the summary names it.
    QTest::newRow("standard 0x7FF") << qint64(0x7FF) << true << false;
    QTest::newRow("standard 0x800") << qint64(0x800) << true << true;
    QTest::newRow("0x1FFFFFFF without the flag") << qint64(0x1FFFFFFF) << true << true;
    // Only the flag is set, so the identifier itself is 0. Together with the next row this covers
    // both ends of the extended range.
    QTest::newRow("extended 0") << qint64(0x20000000) << true << false;
    QTest::newRow("extended 0x1FFFFFFF") << qint64(0x3FFFFFFF) << true << false;
    // 0x40000000 is one more than the accepted maximum 0x3FFFFFFF and thus the first value
    // refused.
    QTest::newRow("bit 30") << qint64(0x40000000) << false << false;
    QTest::newRow("extended 0x20000000") << qint64(0x60000000) << false << false;
    QTest::newRow("all bits") << qint64(0xFFFFFFFF) << false << false;
}

void TestMcpRawCan::addCanIdRange()
{
    QFETCH(qint64, canId);
    QFETCH(bool, stored);
    QFETCH(bool, checkError);

    const QJsonObject response = mMcp->call(QStringLiteral("add_can_id"), with(idArgs(1, canId, "Receive"), "name", "Id"));
    // An accepted CAN-ID is stored with its flag bit unchanged, and a refused one leaves the line
    // empty.
    QCOMPARE(mMcp->db()->getCANIDs(1, 0), stored ? QList<quint32>{quint32(canId)} : QList<quint32>{});
    // Values above the maximum end in a protocol error without a summary, so the text checks
    // further down do not apply. The limit 1073741823 in the message is 0x3FFFFFFF in decimal.
    if (!stored) {
        QCOMPARE(McpToolHarness::errorCode(response), -32602);
        QCOMPARE(McpToolHarness::errorMessage(response),
                 QStringLiteral("Invalid argument canId: an identifier has at most 29 bits (0x1FFFFFFF), plus "
                                "0x20000000 for an extended one, expected an integer from 0 to 1073741823"));
        return;
    }
    const QString text = McpToolHarness::text(response);
    QVERIFY2(!McpToolHarness::isToolError(response), qPrintable(text));
    QVERIFY2(text.startsWith(QStringLiteral("CAN-ID %1 (Receive) added on line 1.").arg(MCPMainApp::canIdText(canId))),
             qPrintable(text));
    // Compared with the expected flag rather than just required, so the test also fails when the
    // check complains about a valid CAN-ID: 0x7FF must pass quietly, 0x800 must not.
    QCOMPARE(text.contains(QStringLiteral("is higher then 0x7ff, but extended flag is not set.")), checkError);
}

void TestMcpRawCan::listCanIds()
{
    ObjectDataBase* db = mMcp->db();
    // Writes directly to the database, which also allows an entry with direction 0. A failed check
    // returns from the lambda only, and the macro needs it to return void.
    auto add = [&](quint32 id, quint8 direction, const QString& name) {
        ObjectDataBase::CANID canId;
        canId.name = name;
        canId.direction = direction;
        QVERIFY(db->addCANID(1, id, canId));
    };
    // Receive is added before Transmit and 0x300 before 0x100, so neither the name chosen nor the
    // order of the list can come from the order of insertion.
    add(0x300, Rx, QStringLiteral("both-rx"));
    add(0x300, Tx, QStringLiteral("both-tx"));
    add(0x100, Rx, QStringLiteral("rx only"));
    add(0x7FF, 0, QStringLiteral("no direction"));

    const QJsonObject rxOnly{{"canId", "0X100"}, {"canIdDec", 256}, {"directions", QJsonArray{"Receive"}},
                             {"name", "rx only"}};
    // A CAN-ID stored in both directions gives one list entry, which carries the name of the
    // Transmit side.
    const QJsonObject both{{"canId", "0X300"}, {"canIdDec", 768}, {"directions", QJsonArray{"Transmit", "Receive"}},
                           {"name", "both-tx"}};
    // Without a direction the entry is still listed, but with an empty directions array and "-" in
    // place of its stored name.
    const QJsonObject none{{"canId", "0X7FF"}, {"canIdDec", 2047}, {"directions", QJsonArray()}, {"name", "-"}};
    auto list = [&](const QJsonObject& arguments) {
        const QJsonObject response = mMcp->call(QStringLiteral("list_can_ids"), arguments);
        // A tool error becomes an array that matches none of the expected ones. Without this, its
        // text would not parse as JSON and would look like an empty list.
        return McpToolHarness::isToolError(response)
                   ? QJsonArray{"tool error"}
                   : QJsonDocument::fromJson(McpToolHarness::text(response).toUtf8()).array();
    };
    QCOMPARE(list(QJsonObject{{"line", 1}}), (QJsonArray{rxOnly, both, none}));
    // "Invalid" as a filter does not select the entries without a direction; it lists the same as
    // no filter.
    QCOMPARE(list(QJsonObject{{"line", 1}, {"direction", "Invalid"}}), (QJsonArray{rxOnly, both, none}));
    QCOMPARE(list(QJsonObject{{"line", 1}, {"direction", "Transmit"}}), (QJsonArray{both}));
    // The filter picks whole entries and does not trim them: 0x300 still shows both directions and
    // its Transmit name.
    QCOMPARE(list(QJsonObject{{"line", 1}, {"direction", "Receive"}}), (QJsonArray{rxOnly, both}));
    {
        EditionScope can(QStringLiteral("CAN Varnafold"));
        QCOMPARE(list(QJsonObject{{"line", 2}}), QJsonArray());
    }
}

void TestMcpRawCan::deleteCanIdKeepsOtherDirection()
{
    addSampleCanId();
    ObjectDataBase* db = mMcp->db();
    // A second entry with the same number on the same line. Its element 1 shares its number with
    // the sample's element, so a deletion that ignored the direction would remove it too.
    ObjectDataBase::CANID receive;
    receive.direction = Rx;
    QVERIFY(db->addCANID(1, 400, receive));
    ObjectDataBase::DataElement element;
    QVERIFY(db->addDataElement(1, 400, Rx, 1, element));
    QVERIFY(db->addDataElement(1, 400, Rx, 2, element));

    const QJsonObject response = mMcp->call(QStringLiteral("delete_can_id"), idArgs(1, 400, "Transmit"));
    QVERIFY2(!McpToolHarness::isToolError(response), qPrintable(McpToolHarness::text(response)));
    QVERIFY(McpToolHarness::text(response).startsWith(
        QStringLiteral("CAN-ID 0X190 (Transmit) deleted from line 1.\n\ncheck_model: ")));
    QVERIFY(!db->existsCANID(1, 400, Tx));
    // Deleting a CAN-ID takes its elements along, but only those of its own direction.
    QVERIFY(db->getDataElements(1, 400, Tx).isEmpty());
    QVERIFY(db->existsCANID(1, 400, Rx));
    QCOMPARE(db->getDataElements(1, 400, Rx), (QList<quint32>{1, 2}));
}

void TestMcpRawCan::deleteLastElementKeepsCanId()
{
    addSampleCanId();
    const QJsonObject response =
        mMcp->call(QStringLiteral("delete_data_element"), elementArgs(1, 400, "Transmit", 1));
    QVERIFY2(!McpToolHarness::isToolError(response), qPrintable(McpToolHarness::text(response)));
    QVERIFY(McpToolHarness::text(response).startsWith(
        QStringLiteral("Data element 1 deleted from CAN-ID 0X190 (Transmit), line 1.\n\ncheck_model: ")));
    QVERIFY(mMcp->db()->getDataElements(1, 400, Tx).isEmpty());
    // A CAN-ID may exist without elements, so removing the last one must not remove the CAN-ID
    // itself.
    QVERIFY(mMcp->db()->existsCANID(1, 400, Tx));
    const QJsonObject get = mMcp->call(QStringLiteral("get_can_id"), idArgs(1, 400, "Transmit"));
    QCOMPARE(McpToolHarness::json(get).object().value("dataElements").toArray(), QJsonArray());
}

void TestMcpRawCan::refusedWritesAreReportedAsFailures()
{
    addSampleCanId();
    ObjectDataBase* db = mMcp->db();
    // From here on the database refuses writes, while the tools can still look things up. That is
    // needed to reach the write step instead of stopping at "does not exist".
    db->setBlocked(true);
    // These calls would succeed on an unblocked database: CAN-ID 1 and element 2 are new, element
    // 1 and CAN-ID 400 exist. The error can therefore only come from the refused write. As nothing
    // is changed, the cases do not affect one another.
    const struct
    {
        QString tool;
        QJsonObject arguments;
        QString text;
    } cases[] = {
        {"add_can_id", with(idArgs(1, 1, "Receive"), "name", "X"), "Failed to add CAN-ID 0X1 (Receive) on line 1."},
        {"add_data_element", addElementArgs(1, 400, "Transmit", 2, "E"),
         "Failed to add data element 2 on CAN-ID 0X190 (Transmit), line 1."},
        {"delete_data_element", elementArgs(1, 400, "Transmit", 1),
         "Failed to delete data element 1 from CAN-ID 0X190 (Transmit), line 1."},
        {"delete_can_id", idArgs(1, 400, "Transmit"), "Failed to delete CAN-ID 0X190 (Transmit) from line 1."},
    };
    for (const auto& c : cases) {
        const QJsonObject response = mMcp->call(c.tool, c.arguments);
        QVERIFY2(McpToolHarness::isToolError(response), qPrintable(c.tool));
        QCOMPARE(McpToolHarness::text(response), c.text);
    }
    db->setBlocked(false);
    // The error text alone would not show a partial write, so the database is compared with the
    // state after addSampleCanId().
    QVERIFY(!db->existsCANID(1, 1, Rx));
    QVERIFY(db->existsCANID(1, 400, Tx));
    QCOMPARE(db->getDataElements(1, 400, Tx), QList<quint32>{1});
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMcpRawCan)
#include "tst_mcp_rawcan.moc"
