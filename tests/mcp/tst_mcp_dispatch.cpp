/*
 * Tests the MCP server from the single message line up to whole tool sessions. Most tests build a
 * Server, which feeds a JSON line to an in-process MCPMainApp and reads the answers back from a
 * buffer; the free functions then take the tool text or the JSON-RPC error out of a response. Two
 * kinds of failure are told apart throughout: a JSON-RPC error for a wrong call, and a result with
 * isError for a tool that could not do its work. The application name selects the edition, so it
 * is shared state that is reset around each test. The last test drives the real program through
 * its pipes.
 */
#include "diskfaults.h"
#include "mcpmainapp.h"
#include "mcpoutputhandler.h"
#include "objectdatabase.h"
#include "testpaths.h"
#include "toolsettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// Used by processEndOfInput alone, which skips itself when the program is not there; the other
// tests link the server in.
const QString kCli = TestPaths::binaryDir() + QStringLiteral("/bin/ozl_cli");
// The tests work on copies of this project, because several of them save over it, edit its
// database or delete its folder.
const QString kExample = TestPaths::sourceDir() + QStringLiteral("/examples/j1939_example.pxap");

// The server in-process, answering into a buffer.
class Server
{
public:
    // The arguments are those of the command line, program name first. postGenCommand passes its
    // own list to add -allowpostgen.
    Server(const QStringList& arguments = {QStringLiteral("ozl_cli"), QStringLiteral("--mcp")})
        : app(arguments)
    {
        // The buffer has to be open before the server writes its first answer, since a closed
        // device accepts no data.
        buffer.open(QIODevice::ReadWrite);
        app.setOutputDevice(&buffer);
    }

    // Every response the line produced.
    QList<QJsonObject> send(const QByteArray& line)
    {
        // Clearing drops the bytes of the previous call but not the write position; the seek below
        // brings that back to 0, or the next answer would be written behind a gap.
        buffer.buffer().clear();
        buffer.seek(0);
        // No event loop is run here after the call, so the answers counted below are those written
        // by the time it returns. The tests of "generate" rely on this: the answer must be there
        // even when a checker process runs in between.
        app.onLineReceived(line);
        QList<QJsonObject> responses;
        // An output of two messages, "a\nb\n", splits into "a", "b" and an empty piece, and the
        // loop passes over the empty one.
        const QList<QByteArray> lines = buffer.buffer().split('\n');
        for (const QByteArray& out : lines) {
            if (out.isEmpty())
                continue;
            // Text that is not a JSON object is appended as an empty object, so it still counts as
            // a response and the size checks notice it.
            responses.append(QJsonDocument::fromJson(out).object());
        }
        // Every message is one line ending in a line break.
        if (!buffer.buffer().isEmpty())
            lastRaw = buffer.buffer();
        return responses;
    }

    // Sends one request and returns its response. When there is not exactly one, the result is an
    // object like {"responses": 0}, which has neither "result" nor "error": checks on a text or a
    // code then fail, and the count shows in the printed response.
    QJsonObject request(const QString& method, const QJsonObject& params = {}, const QJsonValue& id = 1)
    {
        // The id is a QJsonValue and not an int, because JSON-RPC ids may also be strings or null.
        QJsonObject message{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
        if (!params.isEmpty())
            message.insert("params", params);
        // The compact form has no line breaks, which is what makes the message a single line of
        // the protocol.
        const QList<QJsonObject> responses = send(QJsonDocument(message).toJson(QJsonDocument::Compact));
        return responses.size() == 1 ? responses.first() : QJsonObject{{"responses", int(responses.size())}};
    }

    // The "arguments" member is sent even when it is empty, so a call without arguments still
    // differs from a tools/call without params, which the messages test covers.
    QJsonObject call(const QString& tool, const QJsonObject& args = {})
    {
        return request(QStringLiteral("tools/call"), QJsonObject{{"name", tool}, {"arguments", args}});
    }

    // Public so that tests can reach the open database and the generation handler, either to check
    // a tool's effect apart from its answer or to set up a state no tool call gives.
    MCPMainApp app;
    QBuffer buffer;
    // The exact bytes of the last call that produced output. A call that stays silent leaves the
    // earlier bytes here, so look at it right after a call that was answered.
    QByteArray lastRaw;
};

// Reads result.content[0].text. A missing member on the way gives an empty string and no crash, so
// a JSON-RPC error reads as "".
QString toolText(const QJsonObject& response)
{
    return response.value("result").toObject().value("content").toArray().at(0).toObject().value("text").toString();
}

// True for a result marked with isError. A JSON-RPC error has no result and gives false here, so a
// wrong call is recognised by errorCode and not by this function.
bool toolFailed(const QJsonObject& response)
{
    return response.value("result").toObject().value("isError").toBool();
}

// Gives 0 when the response has no error; the codes the tests expect are negative, so 0 cannot be
// mistaken for one of them.
int errorCode(const QJsonObject& response)
{
    return response.value("error").toObject().value("code").toInt();
}

QString errorText(const QJsonObject& response)
{
    return response.value("error").toObject().value("message").toString();
}

// The names of all tools in the order tools/list gives them. toolList compares the whole list and
// then uses positions in it to find schemas, guard_data makes its rows from it, and
// processEndOfInput expects its size. A new tool has to be entered at its place in the order.
const QStringList kToolNames{
    "open_project",     "import_file",     "generate",          "save_project",     "check_model",
    "list_lines",       "get_line",        "list_indices",      "get_index",        "get_subindex",
    "find_indices",     "add_line",        "delete_line",       "add_index",        "delete_index",
    "add_subindex",     "delete_subindex", "set_subindex_value", "set_index_name",  "copy_index",
    "list_profiles",    "list_profile_indices", "get_profile_index", "import_profile_indices",
    "list_pgns",        "get_pgn",         "add_pgn",           "delete_pgn",       "list_spns",
    "get_spn",          "add_spn",         "delete_spn",        "list_can_ids",     "get_can_id",
    "add_can_id",       "delete_can_id",   "add_data_element",  "delete_data_element"};

} // namespace

// The tests share no server; each makes its own. What they do share is the temporary folder and
// the application name, and init and cleanup renew both around every test function and data row. A
// test may therefore switch the edition and leave it switched.
class TestMcpDispatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void messages_data();
    void messages();
    void initialize();
    void toolList();
    void guard_data();
    void guard();
    void openProject_data();
    void openProject();
    void failedOpenClosesProject();
    void tamperedProjectIsReported();
    void argumentErrors_data();
    void argumentErrors();
    void schemaRangesAreEnforced();
    void unknownArguments_data();
    void unknownArguments();
    void schemaViolationsWithoutProject_data();
    void schemaViolationsWithoutProject();
    void everyRangeWithoutProject();
    void generateReportsProgress();
    void j1939Edition_data();
    void j1939Edition();
    void objectDictionary();
    void findIndices_data();
    void findIndices();
    void listAnswersAsQtWritesThem_data();
    void listAnswersAsQtWritesThem();
    void saveProject();
    void saveFailureIsToolError();
    void checkModel();
    void generateOutputPath();
    void importFile();
    void postGenCommand_data();
    void postGenCommand();
    void generateAnswersAfterPostGeneration_data();
    void generateAnswersAfterPostGeneration();

    void processEndOfInput();

private:
    // A fresh copy of the example project; returns its path.
    QString copyExample();
    // Returns the response of open_project and not a bool, so that failedOpenClosesProject can
    // look at its text too. Callers have to check it themselves.
    QJsonObject openExample(Server& server);

    // Lives from init to cleanup of one test or data row; the unique_ptr allows it to be replaced
    // by a fresh folder each time.
    std::unique_ptr<QTemporaryDir> mDir;
    QString mApplication;
};

void TestMcpDispatch::initTestCase()
{
    // Keeps settings and working files out of the user's own folders.
    // generateAnswersAfterPostGeneration writes tool settings, so this must be on before it runs.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    // The initialize test expects this version in serverInfo; the number is set here and does not
    // depend on the version of the program.
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    // A failure in initTestCase keeps the test functions from running, so a missing example gives
    // one clear message with its path and not a row of failed opens.
    QVERIFY2(QFile::exists(kExample), qPrintable(kExample));
}

// Qt Test runs this before each test function and again before each data row, so files left by one
// row cannot reach the next.
void TestMcpDispatch::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    // Set here as well as in cleanup, so that each test starts in the J1939 edition whatever ran
    // before it.
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
}

void TestMcpDispatch::cleanup()
{
    // Destroying the object deletes the folder with the project copies, pipes and scripts the test
    // put in it.
    mDir.reset();
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
}

// The copy has the fixed name project.pxap in the test's folder. That name matters to
// generateAnswersAfterPostGeneration, where the EDS file of the project is expected as
// project.eds.
QString TestMcpDispatch::copyExample()
{
    const QString path = mDir->filePath(QStringLiteral("project.pxap"));
    // QFile::copy does not overwrite, so without this a second call in one test, as in
    // failedOpenClosesProject, would fail.
    QFile::remove(path);
    if (!QFile::copy(kExample, path))
        return {};
    // A copy takes over the permissions of its source; if the example is read-only in the source
    // tree, the saves of the tests would fail without this.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// If the copy fails, the path is empty and the server answers with a JSON-RPC error for the
// missing path.
QJsonObject TestMcpDispatch::openExample(Server& server)
{
    return server.call(QStringLiteral("open_project"), {{"path", copyExample()}});
}

// Rows are raw input lines with the error expected for them. For rows with answered = false the
// last three columns are fillers the test does not look at.
void TestMcpDispatch::messages_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QJsonValue>("id");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty line") << QByteArray() << false << QJsonValue() << 0 << QString();
    // Blanks, a tab and the carriage return of a CR LF line end count as an empty line, so they
    // give no parse error.
    QTest::newRow("blank line") << QByteArray(" \t \r") << false << QJsonValue() << 0 << QString();
    // Without an "id" a message is a notification, and notifications get no answer even if they
    // are useless. The row "no method" below is the counterpart: with an id the same lack of a
    // method is an error.
    QTest::newRow("empty object is a notification") << QByteArray("{}") << false << QJsonValue() << 0 << QString();
    QTest::newRow("initialized notification")
        << QByteArray(R"({"jsonrpc":"2.0","method":"notifications/initialized"})") << false << QJsonValue() << 0
        << QString();
    // The id cannot be read from text that does not parse, so the answer carries a null id, as
    // JSON-RPC asks for.
    QTest::newRow("not JSON") << QByteArray("hello") << true << QJsonValue(QJsonValue::Null) << -32700
                              << QStringLiteral("Parse error");
    // The id 1 is visible in the text, yet the answer has null: nothing is salvaged from a message
    // that does not parse as a whole.
    QTest::newRow("truncated JSON") << QByteArray(R"({"id":1,"method":)") << true << QJsonValue(QJsonValue::Null)
                                    << -32700 << QStringLiteral("Parse error");
    // JSON, but no request object: a batch is not served.
    QTest::newRow("batch array") << QByteArray(R"([{"id":1,"method":"initialize"}])") << true
                                 << QJsonValue(QJsonValue::Null) << -32600 << QStringLiteral("Invalid Request");
    // The array parses, so the code is -32600 and not -32700; it gets one answer for the array as
    // a whole.
    QTest::newRow("empty batch") << QByteArray("[]") << true << QJsonValue(QJsonValue::Null) << -32600
                                 << QStringLiteral("Invalid Request");
    // A bare number, string or null is valid JSON but no request, so these rows expect "Invalid
    // Request". A server that takes any parse result other than an object for broken text would
    // answer -32700 here.
    QTest::newRow("number") << QByteArray("42") << true << QJsonValue(QJsonValue::Null) << -32600
                            << QStringLiteral("Invalid Request");
    QTest::newRow("string") << QByteArray(R"("tools/list")") << true << QJsonValue(QJsonValue::Null) << -32600
                            << QStringLiteral("Invalid Request");
    QTest::newRow("null") << QByteArray("null") << true << QJsonValue(QJsonValue::Null) << -32600
                          << QStringLiteral("Invalid Request");
    // Each of the two values is fine alone, but together they are not one JSON text, so this is a
    // parse error and not an invalid request.
    QTest::newRow("two values") << QByteArray("1,2") << true << QJsonValue(QJsonValue::Null) << -32700
                                << QStringLiteral("Parse error");
    // The rows from here on have no "jsonrpc" member and are still served: the member is not
    // demanded of a client.
    QTest::newRow("unknown method") << QByteArray(R"({"id":1,"method":"foo"})") << true << QJsonValue(1) << -32601
                                    << QStringLiteral("Method not found: foo");
    // The id must come back with its type; "req-7" turned into a number would be 0, and the client
    // could not match the answer to its request.
    QTest::newRow("string id kept") << QByteArray(R"({"id":"req-7","method":"foo"})") << true
                                    << QJsonValue(QStringLiteral("req-7")) << -32601
                                    << QStringLiteral("Method not found: foo");
    // An id that is present but null makes the message a request with an answer. Testing the value
    // for null, and not the member for presence, would take it for a notification.
    QTest::newRow("null id kept") << QByteArray(R"({"id":null,"method":"foo"})") << true
                                  << QJsonValue(QJsonValue::Null) << -32601 << QStringLiteral("Method not found: foo");
    // 4294967296 is 2 to the power of 32: cut to 32 bits it would come back as 0.
    QTest::newRow("large id kept") << QByteArray(R"({"id":4294967296,"method":"foo"})") << true
                                   << QJsonValue(4294967296.0) << -32601 << QStringLiteral("Method not found: foo");
    // The missing method is taken as an empty name, which is why the message ends after the colon
    // and the blank.
    QTest::newRow("no method") << QByteArray(R"({"id":3})") << true << QJsonValue(3) << -32601
                               << QStringLiteral("Method not found: ");
    QTest::newRow("method case matters") << QByteArray(R"({"id":4,"method":"Initialize"})") << true << QJsonValue(4)
                                         << -32601 << QStringLiteral("Method not found: Initialize");
    // Without params the tool name is empty too, so the call ends as an unknown tool. The code is
    // -32601, the same as for an unknown method.
    QTest::newRow("tools/call without params") << QByteArray(R"({"id":5,"method":"tools/call"})") << true
                                               << QJsonValue(5) << -32601 << QStringLiteral("Unknown tool: ");
    QTest::newRow("tool name case matters")
        << QByteArray(R"({"id":6,"method":"tools/call","params":{"name":"Open_Project"}})") << true << QJsonValue(6)
        << -32601 << QStringLiteral("Unknown tool: Open_Project");
    QTest::newRow("unknown tool") << QByteArray(R"({"id":8,"method":"tools/call","params":{"name":"rm_rf"}})")
                                  << true << QJsonValue(8) << -32601 << QStringLiteral("Unknown tool: rm_rf");
}

// Each row gets a new server, so no message depends on an earlier one, and even tools/call is
// reached without "initialize" before it.
void TestMcpDispatch::messages()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, answered);
    QFETCH(QJsonValue, id);
    QFETCH(int, code);
    QFETCH(QString, message);

    Server server;
    const QList<QJsonObject> responses = server.send(line);
    // Silence is the whole expectation for these rows, so the test ends here.
    if (!answered) {
        QVERIFY(responses.isEmpty());
        return;
    }
    QCOMPARE(responses.size(), 1);
    const QJsonObject response = responses.first();
    QCOMPARE(response.value("jsonrpc").toString(), QStringLiteral("2.0"));
    // A null id has to be written out. Reading a missing member gives an undefined value and not
    // null, so leaving it out is a different answer, and this check says so directly.
    QVERIFY(response.contains("id"));
    QCOMPARE(response.value("id"), id);
    QCOMPARE(errorCode(response), code);
    QCOMPARE(errorText(response), message);
    // JSON-RPC allows either "error" or "result" in a response, not both.
    QVERIFY(!response.contains("result"));
    // One compact line per message.
    QVERIFY(server.lastRaw.endsWith('\n'));
    // Together with the line end just checked this means one line break at the very end and none
    // inside the message, which a client reading line by line depends on.
    QCOMPARE(server.lastRaw.count('\n'), 1);
    QVERIFY(!server.lastRaw.contains(' ') || server.lastRaw.contains("Method not found: ")
            || server.lastRaw.contains("Parse error") || server.lastRaw.contains("Invalid Request")
            || server.lastRaw.contains("Unknown tool: "));
}

// Checks the handshake answer against the name and version set for the test application, then
// repeats it and tries ping.
void TestMcpDispatch::initialize()
{
    Server server;
    // The client asks for a version the server does not know. The server does not echo it or
    // refuse the call but names the version it speaks, 2024-11-05, and leaves the decision to the
    // client.
    const QJsonObject response = server.request(QStringLiteral("initialize"), {{"protocolVersion", "2099-01-01"}});
    const QJsonObject result = response.value("result").toObject();
    QCOMPARE(result.value("protocolVersion").toString(), QStringLiteral("2024-11-05"));
    QCOMPARE(result.value("capabilities").toObject(),
             (QJsonObject{{"resources", QJsonObject{}}, {"tools", QJsonObject{}}}));
    // One name: the program's own.
    QCOMPARE(result.value("serverInfo").toObject(), (QJsonObject{{"name", "J1939 Varnafold"}, {"version", "4.3.2"}}));
    const QString instructions = result.value("instructions").toString();
    QVERIFY(instructions.startsWith(QStringLiteral("J1939 Varnafold MCP server. Send one request at a time")));
    // Three line breaks make four lines; the check fixes the shape of the text without repeating
    // its wording.
    QCOMPARE(instructions.count(QLatin1Char('\n')), 3);
    QVERIFY(instructions.contains(QStringLiteral("such as \"402\" or \"454-2\"")));
    // Again at any time, with the same answer.
    QCOMPARE(server.request(QStringLiteral("initialize"), {}, 2).value("result").toObject(), result);

    // A ping is answered with an empty result, with or without params.
    for (const QJsonObject& params : {QJsonObject{}, QJsonObject{{"x", 1}}}) {
        // For the empty object request() leaves "params" out of the message altogether, so the two
        // passes cover ping without and with params.
        const QJsonObject pong = server.request(QStringLiteral("ping"), params, 3);
        QCOMPARE(pong.value("id"), QJsonValue(3));
        QVERIFY(!pong.contains("error"));
        // An empty object is expected, not a missing result: an absent member would read as
        // undefined and differ from it.
        QCOMPARE(pong.value("result"), QJsonValue(QJsonObject{}));
    }
}

// Checks the schema of each tool against common rules, then compares the names with kToolNames and
// looks closer at some schemas. Clients build their calls from these schemas, and the range tests
// below trust the minimum and maximum found in them.
void TestMcpDispatch::toolList()
{
    Server server;
    const QJsonArray tools = server.request(QStringLiteral("tools/list")).value("result").toObject().value("tools").toArray();
    QStringList names;
    for (const QJsonValue& value : tools) {
        const QJsonObject tool = value.toObject();
        // The name is appended first so that names.last() names the tool at fault in the messages
        // of the checks that follow.
        names.append(tool.value("name").toString());
        QVERIFY2(!tool.value("description").toString().isEmpty(), qPrintable(names.last()));
        const QJsonObject schema = tool.value("inputSchema").toObject();
        QCOMPARE(schema.value("type").toString(), QStringLiteral("object"));
        QVERIFY(schema.value("properties").isObject());
        // "required" only when not empty, and only names the schema has.
        if (schema.contains("required")) {
            // A required name that is missing from the properties could not be satisfied, since
            // additional properties are not allowed.
            const QJsonArray required = schema.value("required").toArray();
            QVERIFY2(!required.isEmpty(), qPrintable(names.last()));
            for (const QJsonValue& name : required)
                QVERIFY2(schema.value("properties").toObject().contains(name.toString()), qPrintable(names.last()));
        }
        // No argument beyond those named; every integer with its range.
        QCOMPARE(schema.value("additionalProperties"), QJsonValue(false));
        // The keys are type, properties and additionalProperties, plus required where there is
        // one: 3 or 4 in all. Any further key fails here.
        QCOMPARE(schema.keys().size(), schema.contains("required") ? 4 : 3);
        const QJsonObject properties = schema.value("properties").toObject();
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            const QJsonObject property = it.value().toObject();
            const QString where = names.last() + QLatin1Char('.') + it.key();
            QVERIFY2(QStringList({"string", "integer", "boolean", "array"}).contains(property.value("type").toString()),
                     qPrintable(where));
            QVERIFY2(!property.value("description").toString().isEmpty(), qPrintable(where));
            // A closed list of the keywords in use. A keyword outside it, such as a pattern, fails
            // the test until it is entered here, so the schemas cannot gain a rule without notice.
            static const QStringList keywords{"type", "description", "enum", "minimum", "maximum", "items", "minItems"};
            for (const QString& keyword : property.keys())
                QVERIFY2(keywords.contains(keyword), qPrintable(where + QLatin1Char(' ') + keyword));
            // For an array the range belongs to its items, as with "indices" of
            // import_profile_indices, so the check looks one level deeper there.
            const QJsonObject integer =
                property.value("type") == QJsonValue("array") ? property.value("items").toObject() : property;
            if (integer.value("type") == QJsonValue("integer")) {
                // JSON has one number type, so an integer limit is stored as a double too;
                // isDouble also fails for a missing limit, which reads as undefined.
                QVERIFY2(integer.value("minimum").isDouble() && integer.value("maximum").isDouble(), qPrintable(where));
                QVERIFY2(integer.value("minimum").toDouble() <= integer.value("maximum").toDouble(), qPrintable(where));
            }
        }
    }
    // Compares the order as well as the names. The lookup below depends on it.
    QCOMPARE(names, kToolNames);

    // Finds a schema by the position of the name in kToolNames, which is valid because the two
    // lists were just found equal. An unknown name would give position -1, so the names passed
    // must be from that list.
    auto schemaOf = [&](const QString& name) {
        return tools.at(kToolNames.indexOf(name)).toObject().value("inputSchema").toObject();
    };
    // All arguments of "generate" are optional, so by the rule above the "required" member is
    // absent and not an empty array.
    QVERIFY(!schemaOf("generate").contains("required"));
    QCOMPARE(schemaOf("open_project").value("required").toArray(), QJsonArray{"path"});
    QCOMPARE(schemaOf("save_project").value("properties").toObject(), QJsonObject{});
    // A property shared by several tools reads the same everywhere.
    QCOMPARE(schemaOf("get_line").value("properties").toObject().value("line"),
             schemaOf("set_index_name").value("properties").toObject().value("line"));
    QCOMPARE(schemaOf("import_file").value("properties").toObject(),
             schemaOf("open_project").value("properties").toObject());
    // The enum has the six spellings and their order; the refusal of a wrong lineType in the
    // argument tests lists them the same way.
    QCOMPARE(schemaOf("add_line").value("properties").toObject().value("lineType").toObject().value("enum").toArray(),
             (QJsonArray{"CANopen", "J1939", "RawCAN", "CANopen+J1939", "CANopen+RawCAN", "J1939+RawCAN"}));
    QCOMPARE(schemaOf("copy_index").value("required").toArray(),
             (QJsonArray{"srcLine", "srcIndex", "destLine", "destIndex"}));
}

// Makes one row for each tool that needs an open project. Of the 38 names four are taken out,
// open_project and three profile tools that read no project, which leaves 34 rows. A new tool is
// expected to be guarded unless it is entered here.
void TestMcpDispatch::guard_data()
{
    QTest::addColumn<QString>("tool");
    const QStringList unguarded{"open_project", "list_profiles", "list_profile_indices", "get_profile_index"};
    for (const QString& tool : kToolNames) {
        if (!unguarded.contains(tool))
            QTest::newRow(qPrintable(tool)) << tool;
    }
}

// Calls the tool with empty arguments and no project open.
void TestMcpDispatch::guard()
{
    QFETCH(QString, tool);
    Server server;
    // Even with arguments missing, the guard answers first.
    const QJsonObject response = server.call(tool);
    // The refusal is a tool result with isError and not a JSON-RPC error, so a model that called
    // the tool gets to read what to do next.
    QVERIFY2(toolFailed(response), qPrintable(QJsonDocument(response).toJson()));
    QCOMPARE(toolText(response), QStringLiteral("No project open. Call open_project first."));
}

// An empty path counts as a missing one, while a value of the wrong type has its own message. In
// all three rows the call is refused before any file is touched.
void TestMcpDispatch::openProject_data()
{
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no path") << QJsonObject{} << -32602 << QStringLiteral("Missing required argument: path");
    QTest::newRow("empty path") << QJsonObject{{"path", ""}} << -32602
                                << QStringLiteral("Missing required argument: path");
    QTest::newRow("path not a string") << QJsonObject{{"path", 5}} << -32602
                                       << QStringLiteral("Invalid argument path: expected a string");
}

void TestMcpDispatch::openProject()
{
    QFETCH(QJsonObject, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    Server server;
    // A project is opened first so that there is something to lose when the second, wrong call
    // comes.
    QVERIFY(!toolFailed(openExample(server)));
    const QJsonObject response = server.call(QStringLiteral("open_project"), args);
    QCOMPARE(errorCode(response), code);
    QCOMPARE(errorText(response), message);
    // An argument error leaves the open project open.
    QVERIFY(server.app.projectOpen());
    // The flag alone could be stale; a tool that needs the project shows that it still works.
    QVERIFY(!toolFailed(server.call(QStringLiteral("list_lines"))));
}

// The counterpart of openProject: a well-formed path that cannot be opened is a tool error, and
// the project that was open before is closed. The test goes through the kinds of file that fail
// and looks at the state at the end.
void TestMcpDispatch::failedOpenClosesProject()
{
    Server server;
    const QJsonObject opened = openExample(server);
    QVERIFY2(!toolFailed(opened), qPrintable(toolText(opened)));
    QVERIFY(toolText(opened).startsWith(QStringLiteral("Project opened: ")));
    // On success the member is left out, not set to false.
    QVERIFY(!opened.value("result").toObject().contains("isError"));

    const QString missing = mDir->filePath(QStringLiteral("missing.pxap"));
    // The path itself is valid, so this is a tool error. Its first line names the path and the
    // reason follows after a line break.
    QJsonObject response = server.call(QStringLiteral("open_project"), {{"path", missing}});
    QVERIFY(toolFailed(response));
    QVERIFY2(toolText(response).startsWith(QStringLiteral("Failed to open project: ") + missing + QLatin1Char('\n')),
             qPrintable(toolText(response)));
    // A folder, a FIFO or a device is not a project file; none blocks the server.
    const QString fifo = mDir->filePath(QStringLiteral("fifo.pxap"));
    // Opening a pipe for reading waits until someone writes to it. No one does here, so a server
    // that opened the path before looking at its type would hang, and the test with it.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // The three paths exist, so a test for existence would let them through. /dev/zero can be read
    // without end, which would keep a reader busy for ever.
    for (const QString& path : {mDir->path(), fifo, QStringLiteral("/dev/zero")}) {
        response = server.call(QStringLiteral("open_project"), {{"path", path}});
        QVERIFY(toolFailed(response));
        QVERIFY2(toolText(response).startsWith(QStringLiteral("Failed to open project: %1\nNot a regular file: ").arg(path)),
                 qPrintable(toolText(response)));
    }
    // A file that is not a project says why.
    const QString garbage = mDir->filePath(QStringLiteral("garbage.pxap"));
    // The content is plain text under the project suffix, so the failure has to come from reading
    // the file and not from its name.
    QFile file(garbage);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("no database") > 0);
    // Closed before the call, so the text is written out and not still in the buffer of this
    // object.
    file.close();
    response = server.call(QStringLiteral("open_project"), {{"path", garbage}});
    QVERIFY(toolFailed(response));
    QVERIFY2(toolText(response).contains(QStringLiteral("The file is not a project of this tool, or it is damaged.")), qPrintable(toolText(response)));

    // A text project needs a working file too; a file where the working
    // folder must be makes its open fail with the reason.
    const QString text = mDir->filePath(QStringLiteral("project.pxat"));
    {
        // Converts a copy of the example into a text project; the suffix .pxat of the target is
        // the one difference in the save. The block ends the database before the server opens the
        // file.
        ObjectDataBase db;
        QVERIFY(db.openDataBase(copyExample(), true));
        QVERIFY(db.saveDatabase(text));
    }
    // Returns the path of the file that now stands where the working folder should be. The path is
    // needed twice: to remove the file again and to find it in the error message.
    const QString folder = DiskFaults::blockWorkingFolder(QStringLiteral("Blocked Varnafold"));
    QVERIFY(!folder.isEmpty());
    response = server.call(QStringLiteral("open_project"), {{"path", text}});
    // The blocking file is removed and the application name restored before the result is checked.
    // A failed check leaves the function at once, and the file lies outside the test's temporary
    // folder, so it would stay behind for other tests.
    QFile::remove(folder);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    QVERIFY(toolFailed(response));
    QVERIFY2(toolText(response).startsWith(QStringLiteral("Failed to open project: %1\nCannot create a working file in %2: ")
                                               .arg(text, folder)),
             qPrintable(toolText(response)));

    // After the failed opens nothing is open, so the guard answers "generate" just as on a new
    // server.
    response = server.call(QStringLiteral("generate"));
    QCOMPARE(toolText(response), QStringLiteral("No project open. Call open_project first."));
}

// Goes through a project in three states: as copied, saved by the tool, and then changed by
// another program. The warning must come in the last one and must not come after a normal save.
void TestMcpDispatch::tamperedProjectIsReported()
{
    const QString warning = QStringLiteral("Warning: This project file has been modified outside of the tool.");
    const QString path = copyExample();
    {
        // The block ends the server, and with it its hold on the project file, before the file is
        // edited through SQLite below.
        Server server;
        const QJsonObject opened = server.call(QStringLiteral("open_project"), {{"path", path}});
        QVERIFY(!toolFailed(opened));
        // The save rewrites the file, so the open that follows checks that the tool recognises its
        // own output.
        QVERIFY(!toolText(server.call(QStringLiteral("save_project"))).contains(warning));
        QVERIFY2(!toolText(server.call(QStringLiteral("open_project"), {{"path", path}})).contains(warning),
                 "a project saved by the tool is no tampered project");
    }
    {
        // The connection has a name of its own so that it does not take the place of the default
        // connection or one the server uses.
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
        sql.setDatabaseName(path);
        QVERIFY(sql.open());
        QSqlQuery query(sql);
        // The row goes in by plain SQL and past the tool, which is what makes this a change from
        // outside.
        QVERIFY(query.exec(QStringLiteral("insert into GeneralSettings values('outside', 'x')")));
        // Ends the statement before the connection is closed; an active query can keep the
        // database in use.
        query.finish();
        sql.close();
    }
    // Stands after the block because the QSqlDatabase and QSqlQuery objects must be gone first; Qt
    // warns and the connection stays in use if it is removed while copies of it exist.
    QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
    Server server;
    const QJsonObject opened = server.call(QStringLiteral("open_project"), {{"path", path}});
    // The project opens in spite of the change. The warning is added to the text of a success.
    QVERIFY(!toolFailed(opened));
    QVERIFY2(toolText(opened).contains(warning), qPrintable(toolText(opened)));
}

// Calls with one thing wrong in the arguments; the test expects code -32602 and the exact message.
// The rows run in the J1939 edition, yet several name CANopen tools: the arguments are checked
// before the edition is, or these rows would get the refusal that j1939Edition expects.
void TestMcpDispatch::argumentErrors_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QString>("message");

    QTest::newRow("get_line without line") << "get_line" << QJsonObject{}
                                           << "Missing required argument: line";
    // Cut to 8 bits, 256 would be 0, a line the example has, and the call would answer for the
    // wrong line.
    QTest::newRow("line 256 does not wrap") << "get_line" << QJsonObject{{"line", 256}}
                                            << "Invalid argument line: expected an integer from 0 to 253";
    // Cut to 8 bits, -1 would be 255. For a tool that deletes, the range has to be checked before
    // any conversion.
    QTest::newRow("negative line") << "delete_line" << QJsonObject{{"line", -1}}
                                   << "Invalid argument line: expected an integer from 0 to 253";
    // Text that looks like a number is not converted; the same message covers a wrong type and a
    // value out of range.
    QTest::newRow("line as string") << "get_line" << QJsonObject{{"line", "1"}}
                                    << "Invalid argument line: expected an integer from 0 to 253";
    QTest::newRow("line as fraction") << "list_indices" << QJsonObject{{"line", 0.5}}
                                      << "Invalid argument line: expected an integer from 0 to 253";
    // Kept apart from the number case: true is not taken as 1.
    QTest::newRow("line as boolean") << "list_indices" << QJsonObject{{"line", true}}
                                     << "Invalid argument line: expected an integer from 0 to 253";
    // The working lines are never saved: no tool takes them.
    const QString copyBuffer = QStringLiteral("Invalid argument %1: line 254 is a working line of the tool (the object "
                                              "copy buffer) that is never saved; use a line from 0 to 253");
    const QString importLine = QStringLiteral("Invalid argument %1: line 255 is a working line of the tool (the import "
                                              "and reference line) that is never saved; use a line from 0 to 253");
    // 254 and 255 fit into a line number, so the range message would not tell the caller why they
    // are refused. They get their own texts, with %1 standing for the argument at fault.
    QTest::newRow("add_line 254") << "add_line" << QJsonObject{{"line", 254}} << copyBuffer.arg("line");
    QTest::newRow("add_line 255") << "add_line" << QJsonObject{{"line", 255}} << importLine.arg("line");
    // Reading is refused just like adding.
    QTest::newRow("get_line 255") << "get_line" << QJsonObject{{"line", 255}} << importLine.arg("line");
    QTest::newRow("add_index 254")
        << "add_index"
        << QJsonObject{{"line", 254}, {"index", 8192}, {"name", "x"}, {"objectType", "Variable"}, {"dataType", 5}}
        << copyBuffer.arg("line");
    // srcLine is valid here, so the message must name destLine, the argument that holds the wrong
    // line.
    QTest::newRow("copy_index to 255")
        << "copy_index" << QJsonObject{{"srcLine", 0}, {"srcIndex", 1}, {"destLine", 255}, {"destIndex", 2}}
        << importLine.arg("destLine");
    QTest::newRow("add_pgn 255") << "add_pgn"
                                 << QJsonObject{{"line", 255}, {"pgn", 65280}, {"direction", "Transmit"}, {"name", "x"}}
                                 << importLine.arg("line");
    QTest::newRow("list_can_ids 254") << "list_can_ids" << QJsonObject{{"line", 254}} << copyBuffer.arg("line");
    // The same wrap as for lines, at 16 bits: 65536 would become index 0.
    QTest::newRow("index 65536") << "get_index" << QJsonObject{{"line", 0}, {"index", 65536}}
                                 << "Invalid argument index: expected an integer from 0 to 65535";
    // The line is missing and the index is there; the message lists what the tool requires and
    // does not say which one was left out.
    QTest::newRow("get_index missing") << "get_index" << QJsonObject{{"index", 1}}
                                       << "Missing required argument: line and/or index";
    QTest::newRow("get_subindex missing") << "get_subindex" << QJsonObject{{"line", 0}}
                                          << "Missing required argument: line, index and/or sub";
    QTest::newRow("add_index missing")
        << "add_index" << QJsonObject{{"line", 0}, {"index", 8192}, {"name", "x"}}
        << "Missing required argument: line, index, name, objectType and/or dataType";
    // 65535 lies inside the integer range of the argument, so this refusal comes from a second
    // check that looks the code up. It starts with "Invalid argument dataType:" but goes on
    // without "expected", a difference schemaRangesAreEnforced depends on.
    QTest::newRow("add_subindex of an unknown data type")
        << "add_subindex" << QJsonObject{{"line", 0}, {"index", 0x2000}, {"sub", 0}, {"name", "x"}, {"dataType", 65535}}
        << "Invalid argument dataType: 65535 is not a known data type code (e.g. 5 for UNSIGNED8, 7 for UNSIGNED32, "
           "9 for VISIBLE_STRING)";
    QTest::newRow("copy_index missing") << "copy_index" << QJsonObject{{"srcLine", 0}}
                                        << "Missing required argument: srcLine, srcIndex, destLine and/or destIndex";
    // The argument is present, so it is not reported as missing; a pattern without characters has
    // a message of its own.
    QTest::newRow("empty glob") << "find_indices" << QJsonObject{{"line", 0}, {"globPattern", ""}}
                                << "Argument globPattern must not be empty";
    // The names are compared with case, and the message repeats the accepted spellings in the
    // order of the schema.
    QTest::newRow("lineType lower case") << "add_line" << QJsonObject{{"line", 9}, {"lineType", "canopen"}}
                                         << "Invalid lineType: expected CANopen, J1939, RawCAN, CANopen+J1939, "
                                            "CANopen+RawCAN or J1939+RawCAN";
    // lineType is left out as well, which the J1939 edition allows, so isMaster is the one thing
    // wrong.
    QTest::newRow("isMaster not boolean") << "add_line" << QJsonObject{{"line", 9}, {"isMaster", "yes"}}
                                          << "Invalid argument isMaster: expected a boolean";
    // The number 1 is not accepted for true, just as true is not accepted for a number.
    QTest::newRow("disableCheck not boolean") << "generate" << QJsonObject{{"disableCheck", 1}}
                                              << "Invalid argument disableCheck: expected a boolean";
    QTest::newRow("import without path") << "import_file" << QJsonObject{}
                                         << "Missing required argument: path";
}

void TestMcpDispatch::argumentErrors()
{
    QFETCH(QString, tool);
    QFETCH(QJsonObject, args);
    QFETCH(QString, message);
    Server server;
    // With a project open the guard cannot answer, so what comes back is due to the arguments.
    QVERIFY(!toolFailed(openExample(server)));
    ObjectDataBase* db = server.app.database();
    const QList<quint8> linesBefore = db->getNodes();

    const QJsonObject response = server.call(tool, args);
    QCOMPARE(errorCode(response), -32602);
    QCOMPARE(errorText(response), message);
    QCOMPARE(response.value("id"), QJsonValue(1));
    // The set of lines is unchanged, so a refused add_line or delete_line had no effect before its
    // error.
    QCOMPARE(db->getNodes(), linesBefore);
}

// Each integer's schema range is what the tool accepts: its maximum passes
// the argument checks, one beyond either end is refused naming the argument.
// The other arguments get values the checks pass, on lines of the tool's
// protocol (the edition that serves every protocol).
void TestMcpDispatch::schemaRangesAreEnforced()
{
    // Under the J1939 name the object dictionary tools would refuse the calls. The name is not put
    // back here; cleanup does that.
    QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
    Server server;
    QVERIFY(!toolFailed(openExample(server)));
    QVERIFY(!toolFailed(server.call("add_line", {{"line", 1}, {"lineType", "CANopen"}})));
    QVERIFY(!toolFailed(server.call("add_line", {{"line", 2}, {"lineType", "RawCAN"}})));
    const QJsonArray tools =
        server.request(QStringLiteral("tools/list")).value("result").toObject().value("tools").toArray();

    // Counts the integers found. If the list were empty or the schemas read wrongly, the loops
    // would run without a single check and the test would pass; the last line prevents that.
    int probed = 0;
    for (const QJsonValue& entry : tools) {
        const QString tool = entry.toObject().value("name").toString();
        const QJsonObject schema = entry.toObject().value("inputSchema").toObject();
        const QJsonObject properties = schema.value("properties").toObject();
        const int line = tool.contains("pgn") || tool.contains("spn") ? 0
                         : tool.contains("can_id") || tool.contains("data_element") ? 2
                                                                                   : 1;
        // Values of every argument the checks pass.
        QJsonObject valid;
        // The first pass fills in a valid value for each property, so that in the second pass one
        // argument alone is wrong. The order of the branches matters: enum comes ahead of string,
        // since an enum property may be a string too, and the line and dataType cases come ahead
        // of the minimum. The ending "ine" covers line, srcLine and destLine. dataType gets 7,
        // because its minimum need not be a known code.
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            const QJsonObject property = it.value().toObject();
            const QString type = property.value("type").toString();
            if (property.contains("enum"))
                valid.insert(it.key(), property.value("enum").toArray().first());
            else if (type == "string")
                valid.insert(it.key(), it.key() == "direction" ? "Transmit" : "x");
            else if (type == "boolean")
                valid.insert(it.key(), false);
            else if (type == "array")
                valid.insert(it.key(), QJsonArray{property.value("items").toObject().value("minimum")});
            else if (it.key().endsWith("ine") && property.value("maximum").toInt() == 253)
                valid.insert(it.key(), line);
            else if (it.key() == "dataType")
                valid.insert(it.key(), 7);
            else
                valid.insert(it.key(), property.value("minimum"));
        }
        // The second pass tests the integers one by one; the continue below leaves the other
        // properties alone, so a tool without integers is not called here.
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            const QJsonObject property = it.value().toObject();
            const bool list = property.value("type") == QJsonValue("array");
            const QJsonObject integer = list ? property.value("items").toObject() : property;
            if (integer.value("type") != QJsonValue("integer"))
                continue;
            ++probed;
            const double minimum = integer.value("minimum").toDouble();
            const double maximum = integer.value("maximum").toDouble();
            // The prefix contains the name of the argument, so a refusal of some other argument
            // does not count as the expected one.
            const QString refusal = QStringLiteral("Invalid argument %1:").arg(it.key());
            // Starts from a copy of the valid arguments and replaces one value; for a list
            // property the value is wrapped in an array with a single item.
            const auto probe = [&](double value) {
                QJsonObject args = valid;
                args.insert(it.key(), list ? QJsonValue(QJsonArray{value}) : QJsonValue(value));
                return server.call(tool, args);
            };
            const QString where = QStringLiteral("%1.%2").arg(tool, it.key());
            // At the maximum a refusal counts as a failure if it is the range message, "Invalid
            // argument x: expected ...". Other outcomes are fine: dataType 65535 is refused as an
            // unknown code, and index 65535 may simply not exist on the line.
            const QJsonObject atMaximum = probe(maximum);
            QVERIFY2(errorCode(atMaximum) != -32602 || !errorText(atMaximum).startsWith(refusal + " expected"),
                     qPrintable(where + QLatin1Char(' ') + errorText(atMaximum)));
            // For a line with the range 0 to 253 this tries 254 and -1. The answer to 254 is the
            // text on the working line, without "expected", so the check below asks for the prefix
            // alone.
            for (const double outside : {maximum + 1, minimum - 1}) {
                const QJsonObject refused = probe(outside);
                QVERIFY2(errorCode(refused) == -32602 && errorText(refused).startsWith(refusal),
                         qPrintable(QStringLiteral("%1 = %2: %3").arg(where).arg(outside).arg(
                             QString::fromUtf8(QJsonDocument(refused).toJson(QJsonDocument::Compact)))));
            }
        }
    }
    QVERIFY(probed > 0);
}

// Misspelt or invented argument names must be refused and not ignored; a call with "outputpath"
// would otherwise generate into the project's own folder and look like a success.
void TestMcpDispatch::unknownArguments_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("tool without arguments") << "check_model" << QJsonObject{{"verbose", true}}
                                            << "Unknown argument: verbose";
    QTest::newRow("misspelt optional argument") << "generate" << QJsonObject{{"outputpath", "/tmp"}}
                                                << "Unknown argument: outputpath";
    // "Line" differs from "line" by case and so is unknown. With more than one the message uses
    // the plural and lists the names, and the valid "line" is not among them.
    QTest::newRow("beside valid ones") << "get_line" << QJsonObject{{"line", 0}, {"Line", 1}, {"zz", 2}}
                                       << "Unknown arguments: Line, zz";
    // Before the project guard: the call itself is wrong.
    QTest::newRow("no project needed to tell") << "list_pgns" << QJsonObject{{"line", 0}, {"filter", "x"}}
                                               << "Unknown argument: filter";
}

void TestMcpDispatch::unknownArguments()
{
    QFETCH(QString, tool);
    QFETCH(QJsonObject, args);
    QFETCH(QString, message);
    // No project is opened for any of the rows, so each one also shows that argument names are
    // looked at before the project guard answers.
    Server server;
    const QJsonObject response = server.call(tool, args);
    QCOMPARE(errorCode(response), -32602);
    QCOMPARE(errorText(response), message);
    QCOMPARE(response.value("id"), QJsonValue(1));
}

// The same kinds of violation as in argumentErrors, but on a server without a project. An empty
// message marks the rows where the arguments hold no violation and the guard has its turn.
void TestMcpDispatch::schemaViolationsWithoutProject_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QString>("message"); // empty: the project guard answers

    QTest::newRow("line beyond the range") << "list_pgns" << QJsonObject{{"line", 300}}
                                           << "Invalid argument line: expected an integer from 0 to 253";
    QTest::newRow("line as text") << "get_can_id" << QJsonObject{{"line", "0"}}
                                  << "Invalid argument line: expected an integer from 0 to 253";
    // 262144 is 2 to the power of 18, the first value that needs a 19th bit. The line and other
    // required arguments are missing too, but the violation of the argument that is present is
    // what gets reported.
    QTest::newRow("pgn beyond 18 bits") << "add_pgn" << QJsonObject{{"pgn", 262144}}
                                        << "Invalid argument pgn: expected an integer from 0 to 262143";
    // The message for a value outside a set says "Invalid direction" and not "Invalid argument
    // direction"; everyRangeWithoutProject allows for that.
    QTest::newRow("direction not of the set") << "list_pgns" << QJsonObject{{"line", 0}, {"direction", "Sideways"}}
                                              << "Invalid direction: expected Transmit, Receive or Invalid";
    QTest::newRow("lineType not of the set") << "add_line" << QJsonObject{{"lineType", "canopen"}}
                                             << "Invalid lineType: expected CANopen, J1939, RawCAN, CANopen+J1939, "
                                                "CANopen+RawCAN or J1939+RawCAN";
    QTest::newRow("boolean as number") << "generate" << QJsonObject{{"disableCheck", 1}}
                                       << "Invalid argument disableCheck: expected a boolean";
    QTest::newRow("text as number") << "import_file" << QJsonObject{{"path", 7}}
                                    << "Invalid argument path: expected a string";
    // The first item, 4096, is fine and the second is not. The message speaks of the list as a
    // whole and does not name the position.
    QTest::newRow("index list beyond 16 bits")
        << "import_profile_indices" << QJsonObject{{"indices", QJsonArray{4096, 70000}}}
        << "Invalid argument indices: expected an array of integers from 0 to 65535";
    // Missing arguments are no violation of a present one: the guard first.
    QTest::newRow("valid arguments") << "list_pgns" << QJsonObject{{"line", 0}, {"direction", "Receive"}} << "";
    // The pgn is missing, but that is found out after the guard has answered, so the caller hears
    // about the project first.
    QTest::newRow("required ones missing") << "get_pgn" << QJsonObject{{"line", 0}} << "";
}

// A schema violation is a JSON-RPC error whether or not a project is open.
void TestMcpDispatch::schemaViolationsWithoutProject()
{
    QFETCH(QString, tool);
    QFETCH(QJsonObject, args);
    QFETCH(QString, message);
    Server server;
    const QJsonObject response = server.call(tool, args);
    // Guard rows expect a tool error with the fixed text, all others a JSON-RPC error with code
    // and message, so the two paths part here.
    if (message.isEmpty()) {
        QVERIFY2(toolFailed(response), qPrintable(QJsonDocument(response).toJson()));
        QCOMPARE(toolText(response), QStringLiteral("No project open. Call open_project first."));
        return;
    }
    QCOMPARE(errorCode(response), -32602);
    QCOMPARE(errorText(response), message);
    QCOMPARE(response.value("id"), QJsonValue(1));
}

// Without a project every guarded tool refuses each integer one beyond its
// schema range, and each text outside its set, naming the argument.
void TestMcpDispatch::everyRangeWithoutProject()
{
    // One server is enough: no project is opened and the calls are refused, so nothing carries
    // over from one to the next.
    Server server;
    const QJsonArray tools =
        server.request(QStringLiteral("tools/list")).value("result").toObject().value("tools").toArray();
    int probed = 0;
    for (const QJsonValue& entry : tools) {
        const QString tool = entry.toObject().value("name").toString();
        // Tools without the guard read their arguments themselves.
        if (toolText(server.call(tool)) != QLatin1String("No project open. Call open_project first."))
            continue;
        const QJsonObject properties =
            entry.toObject().value("inputSchema").toObject().value("properties").toObject();
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            const QJsonObject property = it.value().toObject();
            const bool list = property.value("type") == QJsonValue("array");
            const QJsonObject integer = list ? property.value("items").toObject() : property;
            // Stays empty for free text and booleans, so the loop below does nothing for them.
            QList<QJsonValue> outside;
            // For integers the two nearest values outside the range; for a set a text that none of
            // the sets contains.
            if (integer.value("type") == QJsonValue("integer"))
                outside = {integer.value("maximum").toDouble() + 1, integer.value("minimum").toDouble() - 1};
            else if (property.contains("enum"))
                outside = {QStringLiteral("none of them")};
            for (const QJsonValue& value : outside) {
                ++probed;
                // The call has this single argument. It shows that a present value is judged even
                // though required ones are missing.
                const QJsonObject refused =
                    server.call(tool, {{it.key(), list ? QJsonValue(QJsonArray{value}) : value}});
                const QString where = QStringLiteral("%1.%2 = %3").arg(tool, it.key(), value.toVariant().toString());
                QVERIFY2(errorCode(refused) == -32602, qPrintable(where));
                // Looks for the name anywhere in the message, because integer refusals start with
                // "Invalid argument line:" but set refusals with "Invalid direction:".
                QVERIFY2(errorText(refused).contains(it.key()), qPrintable(where + ": " + errorText(refused)));
            }
        }
    }
    QVERIFY(probed > 0);
}

// With a progressToken "generate" sends progress notifications before its
// answer: rising, the last one at its total; without one it sends none.
void TestMcpDispatch::generateReportsProgress()
{
    Server server;
    QVERIFY(!toolFailed(openExample(server)));
    QTemporaryDir out;
    // These are the params without "_meta". The object is kept as it is for the last part of the
    // test, where no token may be sent.
    const QJsonObject call{{"name", "generate"}, {"arguments", QJsonObject{{"outputPath", out.path()}}}};
    QJsonObject withToken = call;
    // MCP puts the token into "_meta" beside name and arguments, not into the arguments, where it
    // would be refused as unknown.
    withToken.insert("_meta", QJsonObject{{"progressToken", "gen-1"}});
    const QJsonObject request{{"jsonrpc", "2.0"}, {"id", 7}, {"method", "tools/call"}, {"params", withToken}};
    const QList<QJsonObject> messages = server.send(QJsonDocument(request).toJson(QJsonDocument::Compact));
    // Three messages mean the answer and at least two notifications; with fewer there would be
    // nothing to compare for a rising value.
    QVERIFY(messages.size() >= 3);
    // The answer comes after its notifications: a client may drop the token once it has the
    // answer.
    const QJsonObject answer = messages.last();
    QCOMPARE(answer.value("id"), QJsonValue(7));
    QVERIFY2(!toolFailed(answer), qPrintable(toolText(answer)));
    // Starts below zero, so a first progress of 0 is accepted.
    double last = -1;
    for (const QJsonObject& notification : messages.mid(0, messages.size() - 1)) {
        QCOMPARE(notification.value("method").toString(), QStringLiteral("notifications/progress"));
        // An id would make the message look like a request or a response to the client.
        QVERIFY(!notification.contains("id"));
        const QJsonObject params = notification.value("params").toObject();
        QCOMPARE(params.value("progressToken"), QJsonValue("gen-1"));
        // Has to be greater and not merely equal; MCP wants the value to increase with each
        // notification.
        QVERIFY(params.value("progress").toDouble() > last);
        QVERIFY(!params.value("message").toString().isEmpty());
        last = params.value("progress").toDouble();
    }
    // The second message from the end is the last notification. Its total must equal the progress
    // it reported, so a client sees the work end at 100 percent.
    QCOMPARE(messages.at(messages.size() - 2).value("params").toObject().value("total").toDouble(), last);
    // A generator's end is one step.
    QVERIFY(messages.size() - 3 >= toolText(answer).count(QStringLiteral(" completed. ")));

    // A numeric token is given back as it came; no token, no notification.
    withToken.insert("_meta", QJsonObject{{"progressToken", 12}});
    // Copies the request and exchanges the params, so the id 7 and the method stay as they were.
    QJsonObject numbered = request;
    numbered.insert("params", withToken);
    const QList<QJsonObject> again = server.send(QJsonDocument(numbered).toJson(QJsonDocument::Compact));
    // Compared as JSON values, so the text "12" would not pass: a client looks the token up by the
    // value it sent.
    QCOMPARE(again.first().value("params").toObject().value("progressToken"), QJsonValue(12));
    const QList<QJsonObject> plain = server.send(
        QJsonDocument(QJsonObject{{"jsonrpc", "2.0"}, {"id", 8}, {"method", "tools/call"}, {"params", call}})
            .toJson(QJsonDocument::Compact));
    // The same work without a token gives the answer alone.
    QCOMPARE(plain.size(), 1);
    QCOMPARE(plain.first().value("id"), QJsonValue(8));
}

void TestMcpDispatch::j1939Edition_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<bool>("isError");
    QTest::addColumn<QString>("text");

    const QString noCanopen = QStringLiteral("This build (J1939 Varnafold) does not support CANopen object dictionary tools.");
    QTest::newRow("list_indices") << "list_indices" << QJsonObject{{"line", 0}} << true << noCanopen;
    QTest::newRow("get_index") << "get_index" << QJsonObject{{"line", 0}, {"index", 24641}} << true << noCanopen;
    // The objects need not exist: the edition is checked before the database is asked for them.
    QTest::newRow("copy_index") << "copy_index"
                                << QJsonObject{{"srcLine", 0}, {"srcIndex", 1}, {"destLine", 0}, {"destIndex", 2}}
                                << true << noCanopen;
    // "CANopen" is a valid value of the schema in this edition too; that the build cannot serve it
    // is found by the tool, so it is a tool error.
    QTest::newRow("add_line CANopen") << "add_line" << QJsonObject{{"line", 3}, {"lineType", "CANopen"}} << true
                                      << "This build (J1939 Varnafold) does not support lineType \"CANopen\".";
    // No lineType is given. With a single protocol it can be inferred, so the call gets as far as
    // the line that is already there.
    QTest::newRow("add_line existing") << "add_line" << QJsonObject{{"line", 0}} << true << "Line 0 already exists.";
    QTest::newRow("get_line missing") << "get_line" << QJsonObject{{"line", 200}} << true
                                      << "Line 200 does not exist.";
    QTest::newRow("delete_line missing") << "delete_line" << QJsonObject{{"line", 200}} << true
                                         << "Line 200 does not exist.";
    QTest::newRow("delete_line only line") << "delete_line" << QJsonObject{{"line", 0}} << true
                                           << "Line 0 is the only line of the project and cannot be deleted; add "
                                              "another line first.";
    // Compared as text, so the order of the members and the absence of blanks are part of what is
    // checked. The code 2 is the type of a J1939 line.
    QTest::newRow("list_lines") << "list_lines" << QJsonObject{} << false << R"([{"line":0,"lineTypeCode":2}])";
}

void TestMcpDispatch::j1939Edition()
{
    QFETCH(QString, tool);
    QFETCH(QJsonObject, args);
    QFETCH(bool, isError);
    QFETCH(QString, text);
    Server server;
    QVERIFY(!toolFailed(openExample(server)));
    QVERIFY(server.app.database()->getNodes().contains(0));
    const QJsonObject response = server.call(tool, args);
    QCOMPARE(toolFailed(response), isError);
    QCOMPARE(toolText(response), text);
}

// One long session that takes a CANopen line from its creation through indices and subindices to
// its deletion. Each part needs the state left by the one before, so the steps cannot be moved
// around freely.
void TestMcpDispatch::objectDictionary()
{
    // The edition with every line type reaches the object dictionary tools.
    QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
    Server server;
    QVERIFY(!toolFailed(openExample(server)));
    // The live database of the server. Reading it directly shows what a tool really stored, apart
    // from what its answer says.
    ObjectDataBase* db = server.app.database();

    // This edition serves several protocols, so a line without a type cannot be completed. The
    // call is refused, which leaves number 1 free for the next call.
    QCOMPARE(errorText(server.call("add_line", {{"line", 1}})),
             QStringLiteral("lineType is required in this build (CAN Varnafold supports multiple protocols, none can "
                            "be inferred)"));
    QJsonObject r = server.call("add_line", {{"line", 1}, {"name", "Body"}, {"isMaster", true}, {"lineType", "CANopen"}});
    QVERIFY2(!toolFailed(r), qPrintable(toolText(r)));
    // An answer to a change holds the confirmation, an empty line and the result of the model
    // check. The findings depend on the content, so the tests compare the start alone.
    QVERIFY2(toolText(r).startsWith(QStringLiteral("Line 1 added.\n\ncheck_model: ")), qPrintable(toolText(r)));
    QCOMPARE(db->getGeneralSetting(QStringLiteral("line1type")), QStringLiteral("1"));
    r = server.call("get_line", {{"line", 1}});
    const QJsonObject line = QJsonDocument::fromJson(toolText(r).toUtf8()).object();
    QCOMPARE(line.value("name").toString(), QStringLiteral("Body"));
    QCOMPARE(line.value("isMaster").toBool(), true);

    QCOMPARE(toolText(server.call("list_indices", {{"line", 0}})),
             QStringLiteral("Line 0 is not a CANopen line (lineTypeCode=2) - this tool only applies to CANopen lines."));
    // 24641 is 0x6041. The answers write the index in upper case with its prefix, hence "0X".
    QCOMPARE(toolText(server.call("get_index", {{"line", 1}, {"index", 24641}})),
             QStringLiteral("Index 0X6041 does not exist on line 1."));

    // The apostrophe in the description is there to show, when the index is read back below, that
    // it is stored unchanged.
    r = server.call("add_index", {{"line", 1}, {"index", 0x2000}, {"name", "Speed"}, {"objectType", "Record"},
                                  {"dataType", 7}, {"description", "it's fast"}});
    QVERIFY2(toolText(r).startsWith(QStringLiteral("Index 0X2000 added on line 1.\n\ncheck_model: ")),
             qPrintable(toolText(r)));
    // An index that is already there is not overwritten, unlike the destination of copy_index
    // further down.
    QCOMPARE(toolText(server.call("add_index", {{"line", 1}, {"index", 0x2000}, {"name", "x"}, {"objectType", "Record"},
                                               {"dataType", 7}})),
             QStringLiteral("Index 0X2000 already exists on line 1."));
    // "record" in lower case is outside the set, so this is a JSON-RPC error, and the database
    // check after it shows that nothing was stored for 0x2001.
    QCOMPARE(errorText(server.call("add_index", {{"line", 1}, {"index", 0x2001}, {"name", "x"}, {"objectType", "record"},
                                                {"dataType", 7}})),
             QStringLiteral("Invalid objectType: expected Variable, Array, Record or Domain"));
    QVERIFY(!db->existsIndex(1, 0x2001));

    // No accessType is given here; the read of this subindex further down expects "ro" as the
    // value that is filled in.
    QVERIFY(!toolFailed(server.call("add_subindex", {{"line", 1}, {"index", 0x2000}, {"sub", 0}, {"name", "Count"},
                                                     {"dataType", 5}})));
    r = server.call("add_subindex", {{"line", 1}, {"index", 0x2000}, {"sub", 1}, {"name", "Value"}, {"dataType", 7},
                                     {"accessType", "rw"}, {"defaultValue", "0x10"}, {"size", 4}});
    QVERIFY2(toolText(r).startsWith(QStringLiteral("Subindex 0X2000:1 added on line 1.")), qPrintable(toolText(r)));
    QCOMPARE(toolText(server.call("add_subindex", {{"line", 1}, {"index", 0x2000}, {"sub", 1}, {"name", "again"},
                                                  {"dataType", 7}})),
             QStringLiteral("Subindex 0X2000:1 already exists on line 1."));
    // The index must exist before a subindex can be added; it is not created along the way.
    QCOMPARE(toolText(server.call("add_subindex", {{"line", 1}, {"index", 0x3000}, {"sub", 1}, {"name", "x"},
                                                  {"dataType", 7}})),
             QStringLiteral("Index 0X3000 does not exist on line 1."));

    // Quotes and SQL-looking text are stored as they are.
    const QString value = QStringLiteral("O'Brien'); DROP TABLE Nodes; --");
    // If the value were pasted into an SQL statement, the quote would end the string and the rest
    // would run as SQL. Reading it back equal shows that it is handled as data.
    r = server.call("set_subindex_value", {{"line", 1}, {"index", 0x2000}, {"sub", 1}, {"defaultValue", value}});
    QVERIFY2(toolText(r).startsWith(QStringLiteral("Updated defaultValue of subindex 0X2000:1 on line 1.\n\n")),
             qPrintable(toolText(r)));
    r = server.call("get_subindex", {{"line", 1}, {"index", 0x2000}, {"sub", 1}});
    const QJsonObject sub = QJsonDocument::fromJson(toolText(r).toUtf8()).object();
    // Besides the changed value, the checks below make sure that access type, size and data type
    // were left as add_subindex stored them.
    QCOMPARE(sub.value("defaultValue").toString(), value);
    QCOMPARE(sub.value("accessType").toString(), QStringLiteral("rw"));
    QCOMPARE(sub.value("size").toInt(), 4);
    QCOMPARE(sub.value("dataTypeCode").toInt(), 7);
    r = server.call("get_subindex", {{"line", 1}, {"index", 0x2000}, {"sub", 0}});
    QCOMPARE(QJsonDocument::fromJson(toolText(r).toUtf8()).object().value("accessType").toString(),
             QStringLiteral("ro"));

    // The name has quotes of its own. The message puts it between quotes without escaping them, as
    // it is text for a reader.
    r = server.call("set_index_name", {{"line", 1}, {"index", 0x2000}, {"name", "Wheel \"speed\""}});
    QVERIFY2(toolText(r).startsWith(QStringLiteral("Index 0X2000 on line 1 renamed to \"Wheel \"speed\"\".")),
             qPrintable(toolText(r)));

    r = server.call("get_index", {{"line", 1}, {"index", 0x2000}});
    QJsonObject index = QJsonDocument::fromJson(toolText(r).toUtf8()).object();
    QCOMPARE(index.value("index").toString(), QStringLiteral("0X2000"));
    QCOMPARE(index.value("name").toString(), QStringLiteral("Wheel \"speed\""));
    // 9 is the code for "Record". The category was not given to add_index, so the 1 below is a
    // default.
    QCOMPARE(index.value("objectTypeCode").toInt(), 9);
    QCOMPARE(index.value("categoryCode").toInt(), 1);
    QCOMPARE(index.value("description").toString(), QStringLiteral("it's fast"));
    // Both subindices come with the index, 0 first, so position 1 of the array is subindex 1.
    QCOMPARE(index.value("subs").toArray().size(), 2);
    QCOMPARE(index.value("subs").toArray().at(1).toObject().value("sub").toInt(), 1);
    // Compact, members in name order.
    QVERIFY(toolText(r).startsWith(QStringLiteral("{\"categoryCode\":1,\"description\":")));

    // Copy onto itself changes nothing; a copy replaces the destination.
    r = server.call("copy_index", {{"srcLine", 1}, {"srcIndex", 0x2000}, {"destLine", 1}, {"destIndex", 0x2000}});
    // Since a copy replaces its destination, copying an index onto itself could delete the source
    // first; it has to succeed and keep the object.
    QVERIFY2(toolText(r).startsWith(QStringLiteral("Copied index 0X2000 (line 1) to 0X2000 (line 1).\n\n")),
             qPrintable(toolText(r)));
    // Prepares a destination that differs from the source in name, type and subindices, with
    // subindex 7 as the one the source does not have.
    QVERIFY(!toolFailed(server.call("add_index", {{"line", 1}, {"index", 0x2100}, {"name", "Old"},
                                                  {"objectType", "Array"}, {"dataType", 5}})));
    QVERIFY(!toolFailed(server.call("add_subindex", {{"line", 1}, {"index", 0x2100}, {"sub", 7}, {"name", "Gone"},
                                                     {"dataType", 5}})));
    r = server.call("copy_index", {{"srcLine", 1}, {"srcIndex", 0x2000}, {"destLine", 1}, {"destIndex", 0x2100}});
    QVERIFY2(!toolFailed(r), qPrintable(toolText(r)));
    QCOMPARE(db->getIndexName(1, 0x2100), QStringLiteral("Wheel \"speed\""));
    // Subindices 0 and 1 come from the source and 7 is gone: the destination is replaced and not
    // merged.
    QCOMPARE(db->getSubIndices(1, 0x2100, 0), (QList<quint8>{0, 1}));
    QCOMPARE(toolText(server.call("copy_index", {{"srcLine", 1}, {"srcIndex", 0x2200}, {"destLine", 1},
                                                {"destIndex", 0x2300}})),
             QStringLiteral("Source index 0X2200 does not exist on line 1."));

    r = server.call("delete_subindex", {{"line", 1}, {"index", 0x2000}, {"sub", 1}});
    QVERIFY2(toolText(r).startsWith(QStringLiteral("Subindex 0X2000:1 deleted from line 1.")), qPrintable(toolText(r)));
    // Deleting the same subindex again is an error, so a caller can tell that nothing was there to
    // delete.
    QCOMPARE(toolText(server.call("delete_subindex", {{"line", 1}, {"index", 0x2000}, {"sub", 1}})),
             QStringLiteral("Subindex 0X2000:1 does not exist on line 1."));
    // The index still holds subindex 0 and is deleted all the same; it need not be emptied first.
    r = server.call("delete_index", {{"line", 1}, {"index", 0x2000}});
    QVERIFY2(toolText(r).startsWith(QStringLiteral("Index 0X2000 deleted from line 1.")), qPrintable(toolText(r)));
    QVERIFY(!db->existsIndex(1, 0x2000));

    r = server.call("delete_line", {{"line", 1}});
    QVERIFY2(toolText(r).startsWith(QStringLiteral("Line 1 deleted.")), qPrintable(toolText(r)));
    QVERIFY(!db->existsNode(1));
    QVERIFY(!db->existsIndex(1, 0x2100));
}

// The patterns run against three names: "Controlword", "Statusword control" and "controlword 2".
// The expected lists are in the order of the indices, not of the alphabet.
void TestMcpDispatch::findIndices_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("names");
    // A pattern is matched from the start of the name and without regard to case, so "Statusword
    // control" is not found although it contains the word.
    QTest::newRow("prefix") << "control*" << QStringList{"Controlword", "controlword 2"};
    QTest::newRow("word anywhere") << "*controlword*" << QStringList{"Controlword", "controlword 2"};
    // Without a wildcard the whole name has to match, so "controlword 2" is left out.
    QTest::newRow("exact word, any case") << "CONTROLWORD" << QStringList{"Controlword"};
    QTest::newRow("single character") << "?tatusword control" << QStringList{"Statusword control"};
    // A set in brackets stands for one character; "c" and "s" also match the capitals, so all
    // three names are found.
    QTest::newRow("set") << "[cs]*" << QStringList{"Controlword", "Statusword control", "controlword 2"};
    // No match is a successful call with an empty list.
    QTest::newRow("nothing") << "*torque*" << QStringList{};
}

void TestMcpDispatch::findIndices()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, names);
    QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
    Server server;
    QVERIFY(!toolFailed(openExample(server)));
    // The line type is a combined one, so this also shows that the object dictionary tools serve a
    // CANopen line that carries raw CAN as well.
    QVERIFY(!toolFailed(server.call("add_line", {{"line", 2}, {"lineType", "CANopen+RawCAN"}})));
    const QStringList objects{"Controlword", "Statusword control", "controlword 2"};
    // The objects get the indices 0x2000 to 0x2002 in the order of the list.
    for (int i = 0; i < objects.size(); ++i) {
        QVERIFY(!toolFailed(server.call("add_index", {{"line", 2}, {"index", 0x2000 + i}, {"name", objects.at(i)},
                                                      {"objectType", "Variable"}, {"dataType", 6}})));
    }
    const QJsonObject r = server.call("find_indices", {{"line", 2}, {"globPattern", pattern}});
    QVERIFY2(!toolFailed(r), qPrintable(toolText(r)));
    QStringList found;
    for (const QJsonValue& entry : QJsonDocument::fromJson(toolText(r).toUtf8()).array())
        found.append(entry.toObject().value("name").toString());
    // Compares order and count too, so an extra match fails as well as a missing one.
    QCOMPARE(found, names);
}

// Names that are awkward to write as JSON: empty, with characters that must be escaped, with
// control characters, beyond ASCII including one that takes a surrogate pair in UTF-16, and with
// blanks at the ends.
void TestMcpDispatch::listAnswersAsQtWritesThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("Engine speed");
    QTest::newRow("empty") << QString();
    QTest::newRow("quote and backslash") << QStringLiteral("a \"b\" c:\\d\\");
    QTest::newRow("control characters") << QStringLiteral("tab\there\nnew\x01line\x7f");
    QTest::newRow("non-ASCII") << QStringLiteral("Öldruck 20 °C, 電圧 \U0001F600");
    QTest::newRow("leading and trailing blanks") << QStringLiteral("  padded  ");
}

// The list tools write their answers straight into text: byte for byte what
// QJsonDocument writes, for the list and for the response around it.
void TestMcpDispatch::listAnswersAsQtWritesThem()
{
    QFETCH(QString, name);
    QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
    const QString path = mDir->filePath(QStringLiteral("lists.pxap"));
    {
        // Builds a project with a CANopen, a J1939 and a raw CAN line, one for each of the list
        // tools. The block closes the database before the server opens its file.
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        for (const auto& [line, type] : {std::pair<quint8, const char*>{0, "1"}, {1, "2"}, {2, "4"}}) {
            QVERIFY(db.existsNode(line) || db.addNode(line, ObjectDataBase::NODE_DATA_T{}));
            QVERIFY(db.setGeneralSetting(QStringLiteral("line%1type").arg(line), QLatin1String(type)));
        }
        QVERIFY(db.saveDatabase(path));
    }
    Server server;
    QVERIFY(!toolFailed(server.call("open_project", {{"path", path}})));
    // The name goes in through the tools and not through the database, so it also passes the
    // server's reading of JSON on its way.
    const QJsonObject added[] = {
        server.call("add_index", {{"line", 0}, {"index", 0x2000}, {"name", name}, {"objectType", "Variable"},
                                  {"dataType", 7}}),
        server.call("add_pgn", {{"line", 1}, {"pgn", 0xFF00}, {"direction", "Receive"}, {"name", name}}),
        server.call("add_can_id", {{"line", 2}, {"canId", 0x181}, {"direction", "Transmit"}, {"name", name}}),
    };
    for (const QJsonObject& r : added)
        QVERIFY2(!toolFailed(r), qPrintable(toolText(r)));

    // Pairs a list tool with the line that has the matching type.
    for (const auto& [tool, line] : {std::pair<const char*, int>{"list_indices", 0}, {"list_pgns", 1}, {"list_can_ids", 2}}) {
        const QJsonObject r = server.call(QLatin1String(tool), {{"line", line}});
        QVERIFY2(!toolFailed(r), qPrintable(toolText(r)));
        // Takes the bytes the server wrote and compares them with what Qt makes of the parsed
        // response. A different escape or member order gives different bytes although the content
        // is the same.
        QCOMPARE(server.lastRaw, QJsonDocument(r).toJson(QJsonDocument::Compact) + '\n');
        const QJsonDocument list = QJsonDocument::fromJson(toolText(r).toUtf8());
        // The same comparison one level deeper, for the list inside the text. The trim works on
        // the ends of the whole list, outside its brackets, so blanks in a name are not affected.
        QCOMPARE(toolText(r), QString::fromUtf8(list.toJson(QJsonDocument::Compact)).trimmed());
        QStringList names;
        for (const QJsonValue& entry : list.array())
            names.append(entry.toObject().value("name").toString());
        // Equal bytes alone could hide a name that was changed on the way in, so the original name
        // must be found in the list.
        QVERIFY2(names.contains(name), qPrintable(toolText(r)));
    }
}

void TestMcpDispatch::saveProject()
{
    Server server;
    const QString path = copyExample();
    QVERIFY(!toolFailed(server.call("open_project", {{"path", path}})));
    // lineType is left out; the J1939 edition fills in its own type, which is read as "2" at the
    // end.
    QVERIFY(!toolFailed(server.call("add_line", {{"line", 5}, {"name", "Trailer"}})));
    const QJsonObject r = server.call("save_project");
    QVERIFY2(!toolFailed(r), qPrintable(toolText(r)));
    // The whole text is compared: saving adds no model check, unlike the tools that change the
    // project.
    QCOMPARE(toolText(r), QStringLiteral("Project saved."));

    // A second server sees the saved line.
    Server other;
    // A change kept in the memory of the first server alone would not be found here, since the
    // second one reads the file.
    QVERIFY(!toolFailed(other.call("open_project", {{"path", path}})));
    QVERIFY(other.app.database()->existsNode(5));
    QCOMPARE(other.app.database()->getGeneralSetting(QStringLiteral("line5type")), QStringLiteral("2"));
}

void TestMcpDispatch::saveFailureIsToolError()
{
    Server server;
    // Has its own folder, since the test removes it; the one from init stays valid for cleanup.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("gone.pxap"));
    QVERIFY(QFile::copy(kExample, path));
    // As in copyExample, the file is made writable, so that the save fails for the missing folder
    // and not for its permissions.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(!toolFailed(server.call("open_project", {{"path", path}})));
    // The folder the project came from is gone: the save cannot succeed.
    QVERIFY(folder.remove());
    // The project itself is still open in the server; what fails is writing it back to its place.
    // The answer is a tool error with the reason after the prefix.
    const QJsonObject r = server.call("save_project");
    QVERIFY2(toolFailed(r), qPrintable(toolText(r)));
    QVERIFY2(toolText(r).startsWith(QStringLiteral("Failed to save project: ")), qPrintable(toolText(r)));
}

// Looks at the shape of the answer, at the difference between warnings and errors, and at the form
// of the findings. The project is changed through the database, so each check_model call has to
// notice changes no tool announced.
void TestMcpDispatch::checkModel()
{
    Server server;
    QVERIFY(!toolFailed(openExample(server)));
    QJsonObject r = server.call("check_model");
    QJsonObject result = QJsonDocument::fromJson(toolText(r).toUtf8()).object();
    QVERIFY2(result.contains("errorCount") && result.value("errors").isArray(), qPrintable(toolText(r)));
    // isError follows the number of errors, so a model with warnings alone is a successful check.
    QCOMPARE(toolFailed(r), result.value("errorCount").toInt() != 0);
    // The list "errors" holds warnings as well, so it may be longer than errorCount but not
    // shorter.
    QCOMPARE(result.value("errors").toArray().size() >= result.value("errorCount").toInt(), true);

    // A line without a type is a warning, not an error.
    const int errorsBefore = result.value("errorCount").toInt();
    ObjectDataBase::NODE_DATA_T node;
    // add_line would set a type by itself in this edition; adding the node in the database is the
    // way to a line without one.
    QVERIFY(server.app.database()->addNode(7, node));
    r = server.call("check_model");
    result = QJsonDocument::fromJson(toolText(r).toUtf8()).object();
    // The new finding is in the list, but the count has not moved.
    QCOMPARE(result.value("errorCount").toInt(), errorsBefore);
    QVERIFY(result.value("errors").toArray().contains(QStringLiteral("Warning: line type not set for line 7.")));

    // The checker's findings come as plain text, like the console prints them.
    QVERIFY(server.app.database()->setGeneralSetting(QStringLiteral("line7type"), QStringLiteral("2")));
    ObjectDataBase::PGN pgn;
    pgn.name = QStringLiteral("Empty");
    pgn.direction = ObjectDataBase::DirectionTransmit;
    QVERIFY(server.app.database()->addPGN(7, 100, pgn));
    r = server.call("check_model");
    result = QJsonDocument::fromJson(toolText(r).toUtf8()).object();
    QVERIFY(toolFailed(r));
    const QJsonArray errors = result.value("errors").toArray();
    QVERIFY(errors.contains(
        QStringLiteral("Error: PG (100/0x0064) does not contain any SPNs.")));
    // The findings may be meant for display with markup; a "<" in the answer would show that tags
    // were passed on.
    for (const QJsonValue& error : errors)
        QVERIFY2(!error.toString().contains(QLatin1Char('<')), qPrintable(error.toString()));
}

void TestMcpDispatch::generateOutputPath()
{
    Server server;
    const QString path = copyExample();
    QVERIFY(!toolFailed(server.call("open_project", {{"path", path}})));
    QTemporaryDir out;
    // Remembered to show that outputPath applies to its own call and does not move the folder of
    // the project.
    const QString projectFolder = server.app.generationHandler()->outputDirectory();

    QJsonObject r = server.call("generate", {{"outputPath", out.path()}});
    QVERIFY2(!toolFailed(r), qPrintable(toolText(r)));
    QVERIFY(toolText(r).startsWith(QStringLiteral("Generation completed.")));
    QVERIFY(!QDir(out.path()).entryList(QDir::Files).isEmpty());
    // Were the folder not put back, a later "generate" without outputPath would write into the
    // folder of the earlier call.
    QCOMPARE(server.app.generationHandler()->outputDirectory(), projectFolder);

    // A folder that does not exist is refused, nothing is created.
    const QString missing = out.filePath(QStringLiteral("no/such/folder"));
    r = server.call("generate", {{"outputPath", missing}});
    QVERIFY(toolFailed(r));
    QVERIFY(toolText(r).startsWith(QStringLiteral("Generation failed.\n")));
    // The path has three missing levels; none may be left behind by the refused call.
    QVERIFY(!QFileInfo::exists(missing));
    // An empty text is an outputPath that was given and is wrong; it is not treated like a missing
    // one, which would mean the project's folder.
    r = server.call("generate", {{"outputPath", ""}});
    QVERIFY(toolFailed(r));
    // A file is not a folder.
    r = server.call("generate", {{"outputPath", path}});
    QVERIFY(toolFailed(r));
    // The refused calls must leave the output folder alone too, not just the successful one.
    QCOMPARE(server.app.generationHandler()->outputDirectory(), projectFolder);
}

// Walks from files that cannot be imported to one imported with a note and one imported without
// complaint, all on the same open project, so each failure also has to leave the server able to
// import the next file.
void TestMcpDispatch::importFile()
{
    Server server;
    QVERIFY(!toolFailed(openExample(server)));
    const QString missing = mDir->filePath(QStringLiteral("missing.csv"));
    QJsonObject r = server.call("import_file", {{"path", missing}});
    QVERIFY(toolFailed(r));
    QVERIFY2(toolText(r).startsWith(QStringLiteral("Import failed: ") + missing), qPrintable(toolText(r)));

    const QString fifo = mDir->filePath(QStringLiteral("fifo.csv"));
    // As with open_project, a pipe without a writer would block the server if it were opened
    // before its type is known.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    r = server.call("import_file", {{"path", fifo}});
    QVERIFY(toolFailed(r));
    QVERIFY2(toolText(r).startsWith(QStringLiteral("Import failed: %1\nNot a regular file: ").arg(fifo)),
             qPrintable(toolText(r)));

    QFile other(mDir->filePath(QStringLiteral("notes.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("nothing to import\n");
    // Closed so that the content is in the file when the server reads it.
    other.close();
    r = server.call("import_file", {{"path", other.fileName()}});
    QVERIFY(toolFailed(r));
    QVERIFY(toolText(r).startsWith(QStringLiteral("Import failed: ")));

    // What the import noted of its file is part of the result.
    QFile misfit(mDir->filePath(QStringLiteral("misfit.csv")));
    QVERIFY(misfit.open(QIODevice::WriteOnly));
    // UNSIGNED8 holds 0 to 255, and the value is 300: the import goes through, and the misfit is
    // reported.
    misfit.write("index;sub;edsname;datatype;access;value\n0x2000;0;Speed;UNSIGNED8;rw;300\n");
    misfit.close();
    r = server.call("import_file", {{"path", misfit.fileName()}});
    QVERIFY2(!toolFailed(r), qPrintable(toolText(r)));
    // The note is part of a success, so the caller has to read the text to learn of it.
    // QString::arg replaces both places of %1 with the file name.
    QCOMPARE(toolText(r), QStringLiteral("Import successful: %1\nNot kept or changed by the import of %1:\nObject "
                                         "0x2000-0x00: The default value '300' does not fit the data type UNSIGNED8 "
                                         "(0 to 255).")
                              .arg(misfit.fileName()));

    // Merging another project of the same line type succeeds.
    const QString second = mDir->filePath(QStringLiteral("second.pxap"));
    // A second copy under another name, so the import does not read the very file the project was
    // opened from.
    QVERIFY(QFile::copy(kExample, second));
    r = server.call("import_file", {{"path", second}});
    QVERIFY2(!toolFailed(r), qPrintable(toolText(r)));
    QVERIFY(toolText(r).startsWith(QStringLiteral("Import successful: ") + second));
}

// The command stored in a project runs when the server was started with -allowpostgen, and by
// default it does not. The permission comes from whoever starts the server and not from the
// project.
void TestMcpDispatch::postGenCommand_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::newRow("default: not run") << false;
    QTest::newRow("-allowpostgen: run") << true;
}

void TestMcpDispatch::postGenCommand()
{
    QFETCH(bool, allowed);
    QStringList arguments{QStringLiteral("ozl_cli"), QStringLiteral("--mcp")};
    if (allowed)
        arguments.append(QStringLiteral("-allowpostgen"));
    Server server(arguments);
    QVERIFY(!toolFailed(openExample(server)));
    ObjectDataBase* db = server.app.database();
    // The command creates this file, so its existence tells whether the command ran.
    const QString marker = mDir->filePath(QStringLiteral("postgen-ran"));
    // Set in the open database and not saved; "generate" works on the project as it is in memory.
    QVERIFY(db->setMiscSetting(QStringLiteral("postGenEnabled"), QStringLiteral("1")));
    QVERIFY(db->setMiscSetting(QStringLiteral("postgencmd"), QStringLiteral("/usr/bin/touch")));
    // The quotes keep the path one argument even if the temporary folder has a blank in its name.
    QVERIFY(db->setMiscSetting(QStringLiteral("postgencmdargs"), QLatin1Char('"') + marker + QLatin1Char('"')));
    QVERIFY(db->setMiscSetting(QStringLiteral("postGenWait"), QStringLiteral("1")));

    QTemporaryDir out;
    const QJsonObject r = server.call("generate", {{"outputPath", out.path()}});
    QVERIFY2(!toolFailed(r), qPrintable(toolText(r)));
    if (allowed) {
        // Waits for up to ten seconds, as the command is a process of its own and may end later
        // than the answer. On a timeout the log of the server is shown.
        QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(server.app.outputHandler()->getLogging()), 10000);
    } else {
        // Not running the command is no failure of "generate", but the answer has to say so, or
        // the caller would take the step as done.
        QVERIFY2(toolText(r).contains(QStringLiteral("post generation command of the project was not run")),
                 qPrintable(toolText(r)));
        // Proving that something does not happen needs some time: a command started by mistake
        // gets 200 ms to create its file before the test looks.
        QTest::qWait(200);
        QVERIFY(!QFileInfo::exists(marker));
    }
}

void TestMcpDispatch::generateAnswersAfterPostGeneration_data()
{
    // Holds the last line of the checker script, its exit code; the test writes it into the script
    // as it is.
    QTest::addColumn<QByteArray>("checkerEnd");
    QTest::addColumn<bool>("failed");
    QTest::newRow("checker passes") << QByteArray("exit 0") << false;
    QTest::newRow("checker fails") << QByteArray("exit 4") << true;
}

// The answer of "generate" follows the EDS checker, the line endings and the
// closing message, and a failing checker makes it a tool error.
void TestMcpDispatch::generateAnswersAfterPostGeneration()
{
    QFETCH(QByteArray, checkerEnd);
    QFETCH(bool, failed);
    QTemporaryDir out;
    // The checker examines the EDS file named after the project.
    QFile eds(out.filePath(QStringLiteral("project.eds")));
    // The name fits project.pxap, the name copyExample gives. The content does not matter, because
    // the checker is the script below and does not read it.
    QVERIFY(eds.open(QIODevice::WriteOnly));
    eds.write("[FileInfo]\n");
    eds.close();
    QFile checker(mDir->filePath(QStringLiteral("checker.sh")));
    QVERIFY(checker.open(QIODevice::WriteOnly));
    // The pause of 0.2 seconds makes sure that an answer sent without waiting for the checker
    // would lack its output. The script prints the base name of its second argument, which shows
    // that it was given the EDS file.
    checker.write("#!/bin/sh\nsleep 0.2; echo \"checked $(basename \"$2\")\"; " + checkerEnd + "\n");
    checker.close();
    // The file is started as a program, so the owner needs the right to execute it.
    checker.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSettings settings = ToolSettings::settings();
    settings.setValue(QStringLiteral("EDSChecker/checkeds"), true);
    settings.setValue(QStringLiteral("EDSChecker/EDSCheckerPath"), checker.fileName());
    // With this setting the generated files are expected with CR LF line ends, which the last
    // check of the test counts.
    settings.setValue(QStringLiteral("General/line_ending_index"), 1);
    // Writes the values out at once, so that they are there for whichever QSettings object the
    // server uses.
    settings.sync();
    // Set up right after the settings are written and before the first check that can leave the
    // function, so the values are removed even when the test fails. The settings belong to the
    // application and not to the temporary folder, so cleanup would not remove them.
    const auto restore = qScopeGuard([] {
        QSettings settings = ToolSettings::settings();
        settings.remove(QStringLiteral("EDSChecker"));
        settings.remove(QStringLiteral("General/line_ending_index"));
    });

    Server server;
    QVERIFY(!toolFailed(openExample(server)));
    // The answer is read as soon as the call returns, so everything expected below has to be done
    // by then: generation, checker and line endings.
    const QJsonObject r = server.call("generate", {{"outputPath", out.path()}});
    const QString text = toolText(r);
    QCOMPARE(toolFailed(r), failed);
    // A failing checker changes the first line and makes the result an error, although the
    // generation itself went through.
    QVERIFY2(text.startsWith(failed ? QStringLiteral("Post-generation failed.\n")
                                    : QStringLiteral("Generation completed.\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("EDS Checker result:\n\nchecked project.eds\n")), qPrintable(text));
    // Expected in both rows with a line break in front, so this is the closing message further
    // down and not the first line.
    QVERIFY2(text.contains(QStringLiteral("\nGeneration completed.")), qPrintable(text));
    // The number is the exit code of the script, so the warning must be there for "exit 4" and
    // absent for "exit 0".
    QCOMPARE(text.contains(QStringLiteral("Warning: EDS Checker returned 4.")), failed);
    QFile generated(out.filePath(QStringLiteral("gen_pgn.c")));
    QVERIFY(generated.open(QIODevice::ReadOnly));
    const QByteArray code = generated.readAll();
    // Equal counts mean that each line feed has a carriage return in front of it, with no bare one
    // left. The file is checked in both rows, so a failing checker does not keep the line endings
    // from being converted.
    QVERIFY(!code.isEmpty() && code.count('\n') == code.count("\r\n"));
}

void TestMcpDispatch::processEndOfInput()
{
    // The path points into the build folder, and a build of the tests alone may not contain the
    // program.
    if (!QFile::exists(kCli))
        QSKIP("ozl_cli is not built");
    QProcess process;
    process.setProgram(kCli);
    process.setArguments({QStringLiteral("--mcp")});
    process.start();
    QVERIFY(process.waitForStarted(30000));
    // Several lines at once, one with CR LF, one malformed; then the end of input.
    process.write("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{}}\r\n"
                  "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
                  "\n"
                  "garbage\n"
                  "{\"jsonrpc\":\"2.0\",\"id\":\"two\",\"method\":\"tools/list\"}\n"
                  "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"tools/call\",\"params\":{\"name\":\"check_model\"}}");
    // Ends the input of the program while it may still be working on the lines. They must all be
    // answered before it exits.
    process.closeWriteChannel();
    // The end of input is the signal to stop; a server that kept running would be caught by the
    // minute allowed here.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // The malformed line in the input does not count as a failure of the program, so the exit code
    // is 0.
    QCOMPARE(process.exitCode(), 0);

    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    QList<QJsonObject> responses;
    // The split leaves an empty piece after the last line end, which is passed over.
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        // stdout carries protocol messages only.
        QVERIFY2(error.error == QJsonParseError::NoError && document.isObject(), line.constData());
        responses.append(document.object());
    }
    // Six lines go in and four answers come out: initialize, the parse error for "garbage",
    // tools/list and tools/call. The notification and the empty line get none.
    QCOMPARE(responses.size(), 4);
    QCOMPARE(responses.at(0).value("id"), QJsonValue(1));
    QCOMPARE(responses.at(0).value("result").toObject().value("protocolVersion").toString(),
             QStringLiteral("2024-11-05"));
    // The answers are in the order of the input, so the parse error stands second. The requests
    // after it are still served.
    QCOMPARE(errorCode(responses.at(1)), -32700);
    QCOMPARE(responses.at(2).value("id"), QJsonValue(QStringLiteral("two")));
    // Compares the count with kToolNames, so the built program and the server tested in-process
    // have to offer the same number of tools.
    QCOMPARE(responses.at(2).value("result").toObject().value("tools").toArray().size(), kToolNames.size());
    // The last line had no line end and is answered before the exit.
    QCOMPARE(responses.at(3).value("id"), QJsonValue(3));
    // check_model needs a project and this process has none open, so the guard text is the
    // expected answer.
    QCOMPARE(toolText(responses.at(3)), QStringLiteral("No project open. Call open_project first."));
}

// The tests need a QCoreApplication but no display. As in the other test source, the moc output is
// included here because the class with Q_OBJECT is defined in this file.
QTEST_GUILESS_MAIN(TestMcpDispatch)
#include "tst_mcp_dispatch.moc"
