// The reference profile tools (list_profiles ... import_profile_indices) and
// the codb:// resources of the MCP server, driven in-process.

#include "mcptoolharness.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace {

// The edition is taken from the application name at run time. initTestCase() sets this one for the
// whole run, and the J1939 test switches to the other through an EditionScope. The refusal text
// quotes the name, so renaming an edition means changing the expected message as well.
const QString kCanEdition = QStringLiteral("CAN Varnafold");
const QString kJ1939Edition = QStringLiteral("J1939 Varnafold");
// Compared as the complete answer, so any change of wording in the server has to be repeated here.
const QString kNoProject = QStringLiteral("No project open. Call open_project first.");

// The order matters as much as the content: list_profiles and resources/list are compared with it
// position by position. It follows the file names, so 402 comes before 402_v3. The first three
// characters of each id must be the CiA number, because resourcesList() builds the expected start
// of the description from them.
const QStringList kShippedIds{"301",   "302",   "401",   "402",   "402_v3", "404",   "405",   "406",
                              "408",   "410",   "413",   "415",   "416",   "417",    "418",   "419",
                              "447",   "454-2", "454-4", "454-5", "454-6",  "454-7"};

// Succeeds only if every byte was accepted. WriteOnly truncates an existing file, which
// loadedProfileIsCached() uses to replace a profile under the same name. The folder must exist
// already, since QFile does not create it. The file is closed by its destructor, before the caller
// sees the result.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A server on its own profile folder ("-codbpath"), answering into a buffer.
class FolderServer
{
public:
    // The argument list starts with the program name, as argv does. The buffer is attached in the
    // body because mBuffer is declared after mApp and does not exist yet while mApp is being
    // constructed.
    explicit FolderServer(const QString& folder)
        : mApp({QStringLiteral("ozl_cli"), QStringLiteral("--mcp"), QStringLiteral("-codbpath"), folder})
    {
        mBuffer.open(QIODevice::ReadWrite);
        mApp.setOutputDevice(&mBuffer);
    }
    MCPMainApp& app() { return mApp; }
    // Sends one JSON-RPC request and returns the complete response object. The answer has to be
    // written by the time handleRequest() returns, since nothing waits for it. Output that is not
    // exactly one JSON document gives an empty object, so later checks fail on missing members
    // rather than on a parse error.
    QJsonObject request(const QString& method, const QJsonObject& params = {})
    {
        // Answers pile up in the one buffer. The position before the request marks where this
        // answer starts; seeking back there and reading to the end leaves the position behind the
        // answer, ready for the next request.
        const qint64 start = mBuffer.pos();
        mApp.handleRequest({{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}});
        mBuffer.seek(start);
        return QJsonDocument::fromJson(mBuffer.readAll()).object();
    }
    // Returns the whole response, not the tool's own result. The static helpers of McpToolHarness
    // take the text, the JSON or the error flag out of it.
    QJsonObject call(const QString& tool, const QJsonObject& arguments)
    {
        return request(QStringLiteral("tools/call"), {{"name", tool}, {"arguments", arguments}});
    }

private:
    MCPMainApp mApp;
    QBuffer mBuffer;
};

} // namespace

// Tests of the shipped profiles go through the server in mMcp, while those that need odd, broken
// or changing profile files write them below mDir and start a FolderServer on that folder.
// Expected texts are mostly compared in full, because they are what a client gets to read. The
// tests share no state beyond the application name and can run in any order.
class TestMcpProfiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around every data row as well as every plain test, so a
    // row never sees a project or a loaded profile left by the row before.
    void init();
    void cleanup();

    void toolListAndSchemas();
    void listProfiles();
    // Slots ending in _data are not tests themselves. Qt Test pairs them by name with the slot
    // without the suffix and runs that slot once for each row.
    void profileIds_data();
    void profileIds();
    void getProfileIndex();
    void argumentErrors_data();
    void argumentErrors();
    void j1939EditionRefusesToolsButServesResources();

    void resourcesList();
    void resourcesRead_data();
    void resourcesRead();
    void resourceTitlesAndFolder();
    void brokenProfileFails();
    void loadedProfileIsCached();

    void importProfileIndices();
    void importRefusals_data();
    void importRefusals();
    void importWithoutProject();

private:
    // Holds the project files and profile folders a test creates, and removes them from disk when
    // it is destroyed.
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<McpToolHarness> mMcp;
};

void TestMcpProfiles::initTestCase()
{
    // Test mode redirects the standard paths to separate test locations, so a run does not touch
    // the settings and data of the real user. Both calls must come before the first server is
    // constructed in init().
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(kCanEdition);
}

void TestMcpProfiles::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    // QVERIFY returns from init() on failure, so no server is started without a usable folder.
    QVERIFY(mDir->isValid());
    mMcp = std::make_unique<McpToolHarness>();
}

void TestMcpProfiles::cleanup()
{
    // The server goes first: destroying the QTemporaryDir deletes the project a test may have
    // opened from it, and that should not happen under a running server.
    mMcp.reset();
    mDir.reset();
}

void TestMcpProfiles::toolListAndSchemas()
{
    const QJsonArray tools = mMcp->request(QStringLiteral("tools/list"))
                                 .value(QStringLiteral("result"))
                                 .toObject()
                                 .value(QStringLiteral("tools"))
                                 .toArray();
    // The profile tools are expected at positions 20 to 23, which takes at least 24 tools. A tool
    // added in front of them shifts these positions and the later at(8), at(20), at(22) and
    // at(23); tools added behind them do no harm.
    QVERIFY(tools.size() > 23);
    const QStringList names{"list_profiles", "list_profile_indices", "get_profile_index", "import_profile_indices"};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(tools.at(20 + i).toObject().value(QStringLiteral("name")).toString(), names.at(i));

    const QJsonObject listSchema = tools.at(20).toObject().value(QStringLiteral("inputSchema")).toObject();
    // Compares the whole schema object. The order of members does not count, but an additional one
    // makes it fail, so a tool without arguments must say so with an empty properties object and
    // additionalProperties set to false.
    QCOMPARE(listSchema,
             (QJsonObject{{"type", "object"}, {"properties", QJsonObject()}, {"additionalProperties", false}}));
    // The blank after the full stop belongs to the expected text; trimming the description would
    // fail here.
    QVERIFY(tools.at(20).toObject().value(QStringLiteral("description")).toString().endsWith(QLatin1String("only. ")));

    const QJsonObject importSchema = tools.at(23).toObject().value(QStringLiteral("inputSchema")).toObject();
    // Arrays compare in order, so the required arguments have to be listed in exactly this
    // sequence.
    QCOMPARE(importSchema.value(QStringLiteral("required")).toArray(), (QJsonArray{"profile", "line", "indices"}));
    const QJsonObject properties = importSchema.value(QStringLiteral("properties")).toObject();
    QCOMPARE(properties.value(QStringLiteral("indices")).toObject(),
             (QJsonObject{{"type", "array"},
                          {"items", QJsonObject{{"type", "integer"}, {"minimum", 0}, {"maximum", 65535}}},
                          {"minItems", 1},
                          {"description", "Indices to copy from the profile, decimal. Indices that already exist on "
                                          "the line are skipped."}}));
    // Shared properties read the same as in the line tools.
    const QJsonObject getIndex = tools.at(8).toObject();
    // The name is checked first, so that a shifted tool list fails here and not with a puzzling
    // schema difference below.
    QCOMPARE(getIndex.value(QStringLiteral("name")).toString(), QStringLiteral("get_index"));
    QCOMPARE(properties.value(QStringLiteral("line")),
             getIndex.value(QStringLiteral("inputSchema")).toObject().value("properties").toObject().value("line"));
    const QJsonObject getProfileIndex = tools.at(22).toObject().value(QStringLiteral("inputSchema")).toObject();
    QCOMPARE(getProfileIndex.value("properties").toObject().value("index"),
             getIndex.value(QStringLiteral("inputSchema")).toObject().value("properties").toObject().value("index"));
    QCOMPARE(getProfileIndex.value(QStringLiteral("required")).toArray(), (QJsonArray{"profile", "index"}));
}

void TestMcpProfiles::listProfiles()
{
    // Both the ids and their order are compared. The tool needs neither arguments nor an open
    // project.
    const QJsonObject answer = mMcp->call(QStringLiteral("list_profiles"), {});
    QVERIFY(!McpToolHarness::isToolError(answer));
    QCOMPARE(McpToolHarness::json(answer).array(), QJsonArray::fromStringList(kShippedIds));
}

void TestMcpProfiles::profileIds_data()
{
    QTest::addColumn<QString>("profile");
    // Selects the branch in profileIds(): a text is the first index of a successful answer, an
    // empty one expects the refusal.
    QTest::addColumn<QString>("expectedFirst"); // empty: unknown profile

    QTest::newRow("402") << "402" << "0X603F";
    // The shipped id is 402_v3. Its first index differs from that of 402 in the row above, so the
    // row also shows that the suffix is not dropped during the lookup.
    QTest::newRow("case ignored") << "402_V3" << "0X6007";
    QTest::newRow("file name prefix is not the id") << "V402" << "";
    QTest::newRow("454 part") << "454-2" << "0X6000";
    QTest::newRow("unknown") << "999" << "";
    QTest::newRow("empty") << "" << "";
    // An id is matched against the known profiles and not joined into a path, so text that leads
    // to a file by way of the parent folder is refused like any other unknown id.
    QTest::newRow("path is no id") << "../codb/v301" << "";
}

void TestMcpProfiles::profileIds()
{
    QFETCH(QString, profile);
    QFETCH(QString, expectedFirst);

    const QJsonObject answer = mMcp->call(QStringLiteral("list_profile_indices"), {{"profile", profile}});
    if (expectedFirst.isEmpty()) {
        QVERIFY(McpToolHarness::isToolError(answer));
        // The message repeats the id just as the client sent it, so the row V402 expects: Unknown
        // profile "V402". An empty id leaves an empty pair of quotes.
        QCOMPARE(McpToolHarness::text(answer),
                 QStringLiteral("Unknown profile \"%1\" - call list_profiles for the available ids.").arg(profile));
        return;
    }
    QVERIFY2(!McpToolHarness::isToolError(answer), qPrintable(McpToolHarness::text(answer)));
    const QJsonArray entries = McpToolHarness::json(answer).array();
    QVERIFY(!entries.isEmpty());
    QCOMPARE(entries.first().toObject().value(QStringLiteral("index")).toString(), expectedFirst);
    // Ascending, with the decimal index beside the text.
    int previous = -1;
    // Starting from -1 lets index 0 pass as the first entry, and the strict comparison rejects
    // duplicates as well as a wrong order. The text must be the server's own formatting of the
    // number: the first entry of 402 has indexDec 24639 and index 0X603F.
    for (const QJsonValue& entry : entries) {
        const int dec = entry.toObject().value(QStringLiteral("indexDec")).toInt();
        QVERIFY(dec > previous);
        QCOMPARE(entry.toObject().value(QStringLiteral("index")).toString(), MCPMainApp::indexText(quint16(dec)));
        previous = dec;
    }
    // Read again from the profile the server keeps: the same answer.
    QCOMPARE(McpToolHarness::text(mMcp->call(QStringLiteral("list_profile_indices"), {{"profile", profile}})),
             McpToolHarness::text(answer));
}

void TestMcpProfiles::getProfileIndex()
{
    // JSON numbers carry no base, so the server receives 4120 here and answers with the text
    // 0X1018.
    QJsonObject answer = mMcp->call(QStringLiteral("get_profile_index"), {{"profile", "301"}, {"index", 0x1018}});
    QVERIFY2(!McpToolHarness::isToolError(answer), qPrintable(McpToolHarness::text(answer)));
    QJsonObject details = McpToolHarness::json(answer).object();
    QCOMPARE(details.value(QStringLiteral("profile")).toString(), QStringLiteral("301"));
    QCOMPARE(details.value(QStringLiteral("index")).toString(), QStringLiteral("0X1018"));
    QCOMPARE(details.value(QStringLiteral("name")).toString(), QStringLiteral("Identity object"));
    QCOMPARE(details.value(QStringLiteral("objectTypeCode")).toInt(), 9);
    // An object of a profile sits on no line of a project, so the member must be absent, not just
    // empty or 0.
    QVERIFY(!details.contains(QStringLiteral("line")));
    const QJsonArray subs = details.value(QStringLiteral("subs")).toArray();
    QCOMPARE(subs.size(), 5);
    // The list starts with sub-index 0, so position and sub-index agree. The complete object is
    // compared: a member added to the sub-index answers must be added here too.
    QCOMPARE(subs.at(1).toObject(),
             (QJsonObject{{"sub", 1},
                          {"name", "Vendor-ID"},
                          {"dataTypeCode", 7},
                          {"accessType", "ro"},
                          {"defaultValue", "0x00000000"},
                          {"currentValue", ""},
                          {"hasDefault", true},
                          {"size", 0}}));
    // The answer text is compact with sorted members.
    QVERIFY(McpToolHarness::text(answer).startsWith(QLatin1String("{\"categoryCode\":1,\"description\":\"\",")));

    // The profile exists but the index does not: a tool error naming both, whereas malformed
    // arguments give a protocol error, see argumentErrors().
    answer = mMcp->call(QStringLiteral("get_profile_index"), {{"profile", "301"}, {"index", 0x2000}});
    QVERIFY(McpToolHarness::isToolError(answer));
    QCOMPARE(McpToolHarness::text(answer), QStringLiteral("Index 0X2000 is not defined in profile 301."));

    answer = mMcp->call(QStringLiteral("get_profile_index"), {{"profile", "999"}, {"index", 0x1000}});
    QCOMPARE(McpToolHarness::text(answer),
             QStringLiteral("Unknown profile \"999\" - call list_profiles for the available ids."));
}

// Each row has arguments of the wrong shape, which the server answers with a JSON-RPC error before
// it looks anything up. If one of two arguments is missing, the message names both, whichever it
// was.
void TestMcpProfiles::argumentErrors_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("indices: no profile") << "list_profile_indices" << QJsonObject()
                                         << "Missing required argument: profile";
    QTest::newRow("indices: profile not a string") << "list_profile_indices" << QJsonObject{{"profile", 402}}
                                                   << "Invalid argument profile: expected a string";
    QTest::newRow("get: no index") << "get_profile_index" << QJsonObject{{"profile", "402"}}
                                   << "Missing required argument: profile and/or index";
    QTest::newRow("get: no profile") << "get_profile_index" << QJsonObject{{"index", 24640}}
                                     << "Missing required argument: profile and/or index";
    // Text is not converted, even if it holds a valid number.
    QTest::newRow("get: index text") << "get_profile_index" << QJsonObject{{"profile", "402"}, {"index", "24640"}}
                                     << "Invalid argument index: expected an integer from 0 to 65535";
    // 65536 + 0x1000 must not wrap to 0x1000.
    QTest::newRow("get: index too large") << "get_profile_index"
                                          << QJsonObject{{"profile", "301"}, {"index", 0x11000}}
                                          << "Invalid argument index: expected an integer from 0 to 65535";
    // Must be refused and not cut to 4096, which is 0x1000 and exists in profile 301.
    QTest::newRow("get: index fraction") << "get_profile_index" << QJsonObject{{"profile", "301"}, {"index", 4096.5}}
                                         << "Invalid argument index: expected an integer from 0 to 65535";
}

void TestMcpProfiles::argumentErrors()
{
    QFETCH(QString, tool);
    QFETCH(QJsonObject, arguments);
    QFETCH(QString, message);

    const QJsonObject answer = mMcp->call(tool, arguments);
    // -32602 is the JSON-RPC code for invalid params. Such an answer has an error member, while a
    // tool error is a normal result flagged as failed, so the two need different helpers.
    QCOMPARE(McpToolHarness::errorCode(answer), -32602);
    QCOMPARE(McpToolHarness::errorMessage(answer), message);
}

void TestMcpProfiles::j1939EditionRefusesToolsButServesResources()
{
    const QString project = McpToolHarness::makeProject(mDir->filePath("j.pxap"), {{0, 2}});
    QVERIFY(!project.isEmpty());
    // Being a local object, the scope ends with the test, also when a failing check returns early.
    EditionScope edition(kJ1939Edition);
    // Without a project the import reports just that, even in this edition, so the project check
    // comes before the edition check.
    QCOMPARE(McpToolHarness::text(mMcp->call(QStringLiteral("import_profile_indices"),
                                             {{"profile", "301"}, {"line", 0}, {"indices", QJsonArray{4096}}})),
             kNoProject);
    QVERIFY(mMcp->open(project));

    const QString refusal = QStringLiteral("This build (J1939 Varnafold) does not support the CANopen reference "
                                           "profiles.");
    const QList<QPair<QString, QJsonObject>> calls{
        {"list_profiles", {}},
        {"list_profile_indices", {{"profile", "301"}}},
        {"get_profile_index", {}}, // refused before its arguments are read
        {"import_profile_indices", {{"profile", "301"}, {"line", 0}, {"indices", QJsonArray{4096}}}}};
    // The import row names a line that is not a CANopen line and still gets the edition refusal,
    // so the edition is also checked before the line.
    for (const auto& call : calls) {
        const QJsonObject answer = mMcp->call(call.first, call.second);
        QVERIFY2(McpToolHarness::isToolError(answer), qPrintable(call.first));
        QCOMPARE(McpToolHarness::text(answer), refusal);
    }
    // The refused import must have left the line of the open project empty.
    QVERIFY(mMcp->db()->getIndices(0).isEmpty());

    const QJsonArray resources = mMcp->request(QStringLiteral("resources/list"))
                                     .value("result")
                                     .toObject()
                                     .value("resources")
                                     .toArray();
    // Resources are not tied to the edition: the full list is still offered, and an object of a
    // profile can still be read.
    QCOMPARE(resources.size(), kShippedIds.size());
    const QJsonObject read = mMcp->request(QStringLiteral("resources/read"), {{"uri", "codb://402/0x6041"}});
    QVERIFY(read.value(QStringLiteral("result")).toObject().contains(QStringLiteral("contents")));
}

void TestMcpProfiles::resourcesList()
{
    const QJsonObject answer = mMcp->request(QStringLiteral("resources/list"));
    const QJsonArray resources = answer.value("result").toObject().value("resources").toArray();
    QCOMPARE(resources.size(), kShippedIds.size());
    for (int i = 0; i < resources.size(); ++i) {
        const QJsonObject entry = resources.at(i).toObject();
        QCOMPARE(entry.value(QStringLiteral("uri")).toString(), QStringLiteral("codb://") + kShippedIds.at(i));
        QCOMPARE(entry.value(QStringLiteral("name")).toString(), QStringLiteral("DS-") + kShippedIds.at(i));
        QCOMPARE(entry.value(QStringLiteral("mimeType")).toString(), QStringLiteral("application/json"));
        // Every shipped profile names itself in its head.
        QVERIFY2(entry.value(QStringLiteral("description"))
                     .toString()
                     .startsWith(QStringLiteral("CiA ") + kShippedIds.at(i).left(3)),
                 qPrintable(entry.value(QStringLiteral("description")).toString()));
    }
    QCOMPARE(resources.first().toObject().value(QStringLiteral("description")).toString(),
             QStringLiteral("CiA 301 - CANopen application layer and communication profile"));
}

// The index in a URI is text and may be written in several bases, with a leading 0 meaning octal
// as in C: 0x6040, 24640 and 060100 are the same object. Error messages repeat the index as it was
// written, unlike get_profile_index, which formats it anew.
void TestMcpProfiles::resourcesRead_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("error"); // empty: success
    QTest::addColumn<QString>("name");  // of the object read

    QTest::newRow("hexadecimal") << "codb://402/0x6040" << "" << "Controlword";
    QTest::newRow("upper-case prefix") << "codb://402/0X6040" << "" << "Controlword";
    QTest::newRow("decimal") << "codb://402/24640" << "" << "Controlword";
    QTest::newRow("octal") << "codb://402/060100" << "" << "Controlword";
    QTest::newRow("profile id case") << "codb://402_V3/0x60B8" << "" << "Touch probe function";
    // The two blanks in the message are intended: the empty index text stands between them.
    QTest::newRow("empty index") << "codb://402/" << "Index  not found in codb profile 402" << "";
    QTest::newRow("no such object") << "codb://402/0x1000" << "Index 0x1000 not found in codb profile 402" << "";
    // 69632 is 0x11000. Cut to 16 bits it would become 0x1000, which profile 301 does define, so
    // the range has to be checked before narrowing.
    QTest::newRow("no wrap") << "codb://301/69632" << "Index 69632 not found in codb profile 301" << "";
    // The whole text must be a number; reading just the valid start 0x10 would be wrong.
    QTest::newRow("not a number") << "codb://301/0x10zz" << "Index 0x10zz not found in codb profile 301" << "";
    QTest::newRow("unknown profile") << "codb://999" << "Unknown codb resource: codb://999" << "";
    QTest::newRow("other scheme") << "file:///x" << "Unsupported resource URI (only codb://... is implemented): file:///x"
                                  << "";
    // The scheme is matched with its case, whereas the profile id behind it is not.
    QTest::newRow("scheme case") << "CODB://301"
                                 << "Unsupported resource URI (only codb://... is implemented): CODB://301" << "";
}

void TestMcpProfiles::resourcesRead()
{
    QFETCH(QString, uri);
    QFETCH(QString, error);
    QFETCH(QString, name);

    const QJsonObject answer = mMcp->request(QStringLiteral("resources/read"), {{"uri", uri}});
    // A missing object is a protocol error here, because resources/read has no tool result that
    // could carry a flag.
    if (!error.isEmpty()) {
        QCOMPARE(McpToolHarness::errorCode(answer), -32602);
        QCOMPARE(McpToolHarness::errorMessage(answer), error);
        return;
    }
    const QJsonArray contents = answer.value("result").toObject().value("contents").toArray();
    QCOMPARE(contents.size(), 1);
    const QJsonObject content = contents.first().toObject();
    QCOMPARE(content.value(QStringLiteral("uri")).toString(), uri);
    QCOMPARE(content.value(QStringLiteral("mimeType")).toString(), QStringLiteral("application/json"));
    // The content is JSON packed into a string, so it needs a second parse.
    const QJsonObject details = QJsonDocument::fromJson(content.value("text").toString().toUtf8()).object();
    QCOMPARE(details.value(QStringLiteral("name")).toString(), name);
    // The same object read with get_profile_index does carry this member; here the URI already
    // names the profile.
    QVERIFY(!details.contains(QStringLiteral("profile")));
    QVERIFY(!details.value(QStringLiteral("subs")).toArray().isEmpty());
}

void TestMcpProfiles::resourceTitlesAndFolder()
{
    const QString folder = mDir->filePath(QStringLiteral("codb"));
    // Creates the profile folder too. The folder inside it is named like a profile but must not be
    // listed, as only files count.
    QVERIFY(QDir().mkpath(folder + "/vdir.codb"));
    QVERIFY(writeFile(folder + "/vA.codb", "# ------------------\n#\n#pragma once\n  #  --x--  \n"
                                           "2000::X:O::VAR::UNSIGNED8\n#   A title - with a dash   \n"));
    QByteArray late;
    for (int i = 0; i < 15; ++i)
        late += "2000::X:O::VAR::UNSIGNED8\n";
    QVERIFY(writeFile(folder + "/vB.codb", late + "# Too late for a title\n"));
    // Prefix and extension are accepted in upper case too, giving the id 9. notes.txt has the
    // wrong extension and must not show up.
    QVERIFY(writeFile(folder + "/V9.CODB", "# Upper case\n"));
    QVERIFY(writeFile(folder + "/notes.txt", "# not a profile\n"));

    FolderServer server(folder);
    const QJsonArray resources = server.request(QStringLiteral("resources/list"))
                                     .value("result")
                                     .toObject()
                                     .value("resources")
                                     .toArray();
    // File-name order, upper case first.
    QCOMPARE(resources,
             (QJsonArray{QJsonObject{{"uri", "codb://9"}, {"name", "DS-9"}, {"description", "Upper case"},
                                     {"mimeType", "application/json"}},
                         QJsonObject{{"uri", "codb://A"}, {"name", "DS-A"}, {"description", "A title - with a dash"},
                                     {"mimeType", "application/json"}},
                         QJsonObject{{"uri", "codb://B"}, {"name", "DS-B"}, {"mimeType", "application/json"}}}));
    // Ids are found whatever their case.
    const QJsonObject answer = server.call(QStringLiteral("list_profile_indices"), {{"profile", "b"}});
    // The file defines index 2000 fifteen times, yet it is listed once.
    QCOMPARE(McpToolHarness::text(answer), QStringLiteral("[{\"index\":\"0X2000\",\"indexDec\":8192,\"name\":\"X\"}]"));
}

void TestMcpProfiles::brokenProfileFails()
{
    const QString folder = mDir->filePath(QStringLiteral("codb"));
    QVERIFY(QDir().mkpath(folder));
    // The first line is valid and the second has a sub-index that is no number. One bad line must
    // fail the whole profile, not deliver the part read before it.
    QVERIFY(writeFile(folder + "/vbad.codb", "2000::Good:O::VAR::UNSIGNED8\n2001:QQ:Bad:::::UNSIGNED8\n"));
    FolderServer server(folder);

    const QJsonObject answer = server.call(QStringLiteral("list_profile_indices"), {{"profile", "bad"}});
    QVERIFY(McpToolHarness::isToolError(answer));
    const QString text = McpToolHarness::text(answer);
    QVERIFY2(text.startsWith(QLatin1String("Loading profile \"bad\" failed: ")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("line 2: invalid sub-index \"QQ\"")), qPrintable(text));

    // 8192 is 0x2000, the index on the valid line, and it is still not served. The resource answer
    // does not give the reason for the failure; that is reported by the tool.
    const QJsonObject read = server.request(QStringLiteral("resources/read"), {{"uri", "codb://bad/8192"}});
    QCOMPARE(McpToolHarness::errorMessage(read), QStringLiteral("Unknown codb resource: codb://bad/8192"));
}

void TestMcpProfiles::loadedProfileIsCached()
{
    const QString folder = mDir->filePath(QStringLiteral("codb"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + "/vx.codb", "2000::First:O::VAR::UNSIGNED8\n"));
    FolderServer server(folder);

    QString error;
    ObjectDataBase* first = server.app().loadProfile(QStringLiteral("x"), error);
    QVERIFY2(first, qPrintable(error));
    QCOMPARE(first->getIndexName(0, 0x2000), QStringLiteral("First"));

    // The same id answers from the loaded database; another spelling loads anew.
    QVERIFY(writeFile(folder + "/vx.codb", "2000::Second:O::VAR::UNSIGNED8\n"));
    // Comparing pointers shows that nothing was read again, although the file now holds another
    // name. A profile edited on disk is therefore not picked up while its loaded copy answers.
    QCOMPARE(server.app().loadProfile(QStringLiteral("x"), error), first);
    ObjectDataBase* again = server.app().loadProfile(QStringLiteral("X"), error);
    QVERIFY(again);
    QCOMPARE(again->getIndexName(0, 0x2000), QStringLiteral("Second"));

    QVERIFY(!server.app().loadProfile(QStringLiteral("y"), error));
    QCOMPARE(error, QStringLiteral("Unknown profile \"y\" - call list_profiles for the available ids."));
    // A failed load keeps the loaded profile.
    QCOMPARE(server.app().loadProfile(QStringLiteral("X"), error), again);
}

void TestMcpProfiles::importProfileIndices()
{
    const QString project = McpToolHarness::makeProject(mDir->filePath("p.pxap"), {{0, 1}, {1, 2}});
    QVERIFY(!project.isEmpty());
    QVERIFY(mMcp->open(project));
    ObjectDataBase* db = mMcp->db();
    ObjectDataBase::INDEX_DATA_T mine;
    mine.name = QStringLiteral("Mine");
    // Placed before the import to show that an object already on the line is skipped and not
    // overwritten.
    QVERIFY(db->addIndex(0, 0x1017, mine));

    // Five requested indices give 2 imported and 3 skipped. 0x1018 appears twice: the first copy
    // puts it on the line, so the second is reported as already existing. Both lists keep the
    // order of the request. Only the start of the answer is compared, up to where the check_model
    // report begins.
    QJsonObject answer =
        mMcp->call(QStringLiteral("import_profile_indices"),
                   {{"profile", "301"}, {"line", 0}, {"indices", QJsonArray{0x1018, 0x2000, 0x1017, 0x1000, 0x1018}}});
    QVERIFY2(!McpToolHarness::isToolError(answer), qPrintable(McpToolHarness::text(answer)));
    const QString text = McpToolHarness::text(answer);
    QVERIFY2(text.startsWith(QStringLiteral(
                 "Imported 2 object(s) from profile 301 into line 0: 0X1018, 0X1000.\n"
                 "Skipped 3: 0X2000 (not defined in profile 301), 0X1017 (already exists on line 0), "
                 "0X1018 (already exists on line 0).\n\ncheck_model: ")),
             qPrintable(text));

    // The copies are the profile's objects; existing objects stay.
    QCOMPARE(db->getIndexName(0, 0x1017), QStringLiteral("Mine"));
    QCOMPARE(db->getSubIndices(0, 0x1018), (QList<quint8>{0, 1, 2, 3, 4}));
    ObjectDataBase::SUBINDEX_DATA_T vendor;
    QVERIFY(db->getSubIndexData(0, 0x1018, 1, vendor));
    QCOMPARE(vendor.name, QStringLiteral("Vendor-ID"));
    QCOMPARE(int(vendor.datatype), 7);
    const QJsonObject index = McpToolHarness::json(mMcp->call(QStringLiteral("get_index"), {{"line", 0}, {"index", 0x1018}}))
                                  .object();
    const QJsonObject profileIndex =
        McpToolHarness::json(mMcp->call(QStringLiteral("get_profile_index"), {{"profile", "301"}, {"index", 0x1018}}))
            .object();
    // Reading the copy and the original through their own tools must give identical sub-indices,
    // which covers every member and not just the two checked above.
    QCOMPARE(index.value(QStringLiteral("subs")), profileIndex.value(QStringLiteral("subs")));

    // Nothing new: a tool error that still reports and sums up.
    answer = mMcp->call(QStringLiteral("import_profile_indices"),
                        {{"profile", "301"}, {"line", 0}, {"indices", QJsonArray{0x1000}}});
    // The flag tells the client that the project is unchanged. With nothing imported, the first
    // sentence ends after the line number, without a colon and list.
    QVERIFY(McpToolHarness::isToolError(answer));
    QVERIFY2(McpToolHarness::text(answer).startsWith(
                 QStringLiteral("Imported 0 object(s) from profile 301 into line 0.\n"
                                "Skipped 1: 0X1000 (already exists on line 0).\n\ncheck_model: ")),
             qPrintable(McpToolHarness::text(answer)));
}

// Arguments of the wrong shape or range give -32602. Arguments that are well formed but do not fit
// the project or the known profiles give a tool error, marked with code 0.
void TestMcpProfiles::importRefusals_data()
{
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<int>("code"); // 0: tool error
    QTest::addColumn<QString>("message");

    const QJsonArray one{0x1000};
    QTest::newRow("missing indices") << QJsonObject{{"profile", "301"}, {"line", 0}} << -32602
                                     << "Missing required argument: profile, line and/or indices";
    QTest::newRow("missing profile") << QJsonObject{{"line", 0}, {"indices", one}} << -32602
                                     << "Missing required argument: profile, line and/or indices";
    QTest::newRow("indices a number") << QJsonObject{{"profile", "301"}, {"line", 0}, {"indices", 5}} << -32602
                                      << "Argument indices must be a non-empty array of index numbers";
    QTest::newRow("indices empty") << QJsonObject{{"profile", "301"}, {"line", 0}, {"indices", QJsonArray()}}
                                   << -32602 << "Argument indices must be a non-empty array of index numbers";
    QTest::newRow("index element text") << QJsonObject{{"profile", "301"}, {"line", 0}, {"indices", QJsonArray{"4096"}}}
                                        << -32602
                                        << "Invalid argument indices: expected an array of integers from 0 to 65535";
    QTest::newRow("index element too large")
        << QJsonObject{{"profile", "301"}, {"line", 0}, {"indices", QJsonArray{0x11000}}} << -32602
        << "Invalid argument indices: expected an array of integers from 0 to 65535";
    // Must be refused before it is narrowed to 8 bits, where 256 would become 0, a valid CANopen
    // line in this project.
    QTest::newRow("line 256") << QJsonObject{{"profile", "301"}, {"line", 256}, {"indices", one}} << -32602
                              << "Invalid argument line: expected an integer from 0 to 253";
    QTest::newRow("j1939 line") << QJsonObject{{"profile", "301"}, {"line", 1}, {"indices", one}} << 0
                                << "Line 1 is not a CANopen line (lineTypeCode=2) - this tool only applies to "
                                   "CANopen lines.";
    QTest::newRow("missing line") << QJsonObject{{"profile", "301"}, {"line", 7}, {"indices", one}} << 0
                                  << "Line 7 is not a CANopen line (lineTypeCode=0) - this tool only applies to "
                                     "CANopen lines.";
    QTest::newRow("unknown profile") << QJsonObject{{"profile", "999"}, {"line", 0}, {"indices", one}} << 0
                                     << "Unknown profile \"999\" - call list_profiles for the available ids.";
}

void TestMcpProfiles::importRefusals()
{
    QFETCH(QJsonObject, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);

    const QString project = McpToolHarness::makeProject(mDir->filePath("p.pxap"), {{0, 1}, {1, 2}});
    // Needed for the rows with bad arguments as well, since without a project the import answers
    // with that error first, see importWithoutProject().
    QVERIFY(mMcp->open(project));
    const QJsonObject answer = mMcp->call(QStringLiteral("import_profile_indices"), arguments);
    if (code == 0) {
        QVERIFY(McpToolHarness::isToolError(answer));
        QCOMPARE(McpToolHarness::text(answer), message);
    } else {
        QCOMPARE(McpToolHarness::errorCode(answer), code);
        QCOMPARE(McpToolHarness::errorMessage(answer), message);
    }
    // Nothing changed before every check had passed.
    for (quint8 line : {0, 1, 7})
        QVERIFY(mMcp->db()->getIndices(line).isEmpty());
}

void TestMcpProfiles::importWithoutProject()
{
    // The arguments are missing too, so the answer shows that the project is checked before them.
    const QJsonObject answer = mMcp->call(QStringLiteral("import_profile_indices"), {});
    QVERIFY(McpToolHarness::isToolError(answer));
    QCOMPARE(McpToolHarness::text(answer), kNoProject);
    // The lookups need no project.
    QVERIFY(!McpToolHarness::isToolError(mMcp->call(QStringLiteral("list_profiles"), {})));
}

// Provides main() with a QCoreApplication, so the tests run without a display. The include below
// it is needed because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestMcpProfiles)
#include "tst_mcp_profiles.moc"
