// Line and object dictionary tools: list_lines ... copy_index.
#include "mcparguments.h"
#include "mcpmainapp.h"
#include "projectsnapshot.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace {

// JSON-RPC error code for invalid parameters. It goes out through sendError when an argument has
// an unusable value, such as an unknown lineType or an empty globPattern. Requests that are well
// formed but do not fit the project or the build are answered with a tool result carrying the
// error flag instead.
constexpr int kLinesInvalidParams = -32602;

// Builds a plain string property first and then adds the "enum" list, so a client sees the
// accepted spellings. The handlers look the value up again themselves, so the schema does not
// replace their checks.
QJsonObject enumProperty(const QString& description, const QStringList& values)
{
    QJsonObject p = MCPMainApp::schemaProperty(QStringLiteral("string"), description);
    p.insert(QStringLiteral("enum"), QJsonArray::fromStringList(values));
    return p;
}

// Accepted spellings of lineType, used both for the schema and for the lookup in addLine. The
// position of a name selects the entry of LineTypeCodes, so the two lists must keep the same order
// and length.
const QStringList& lineTypeNames()
{
    static const QStringList names{QStringLiteral("CANopen"),       QStringLiteral("J1939"),
                                   QStringLiteral("RawCAN"),        QStringLiteral("CANopen+J1939"),
                                   QStringLiteral("CANopen+RawCAN"), QStringLiteral("J1939+RawCAN")};
    return names;
}
// Runs parallel to lineTypeNames(): "RawCAN" is found at position 2 and LineTypeCodes[2] is
// RawCan. A name added there without a code here would make addLine read past the end of this
// array.
const ProjectOptions::LineType LineTypeCodes[] = {
    ProjectOptions::LineType::CANopen,      ProjectOptions::LineType::J1939,
    ProjectOptions::LineType::RawCan,       ProjectOptions::LineType::CANopenJ1939,
    ProjectOptions::LineType::CANopenRawCan, ProjectOptions::LineType::J1939RawCan};

// Positions in this list select the entry of ObjectTypeCodes in addIndex, and the same list feeds
// the schema of add_index.
const QStringList ObjectTypeNames{QStringLiteral("Variable"), QStringLiteral("Array"), QStringLiteral("Record"),
                                  QStringLiteral("Domain")};
// Parallel to ObjectTypeNames and not in numeric order: "Array" is at position 1 and gives 8,
// "Domain" is at position 3 and gives 2. Reordering either list alone would store wrong object
// codes without any error.
const CANopen::ObjectCode ObjectTypeCodes[] = {CANopen::ObjectCode(7), CANopen::ObjectCode(8),
                                               CANopen::ObjectCode(9), CANopen::ObjectCode(2)};
// Here the position itself is the stored value: addIndex casts it to CANopen::ObjectCategory, so
// "Optional" becomes 1. The order must therefore follow that enumeration.
const QStringList CategoryNames{QStringLiteral("Mandatory"), QStringLiteral("Optional"),
                                QStringLiteral("Conditional")};

} // namespace

// Pads to at least four hexadecimal digits, so 24641 shows the digits 6041 and 5 shows 0005. Both
// the JSON replies and the message texts use it, while the tools take the index as a decimal
// number.
QString MCPMainApp::indexText(quint16 index)
{
    return QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0')).toUpper();
}

// Shared by get_index and get_subindex, so a subindex looks the same in both replies. The size is
// widened to qint64 because addSubindex can store any quint32, and a value above 2147483647 would
// not fit into an int.
QJsonObject MCPMainApp::subIndexToJson(quint8 sub, const ObjectDataBase::SUBINDEX_DATA_T& data)
{
    return QJsonObject{{QStringLiteral("sub"), int(sub)},
                       {QStringLiteral("name"), data.name},
                       {QStringLiteral("dataTypeCode"), int(data.datatype)},
                       {QStringLiteral("accessType"), data.accesstype},
                       {QStringLiteral("defaultValue"), data.defaultvalue},
                       {QStringLiteral("currentValue"), data.currentvalue},
                       {QStringLiteral("hasDefault"), data.defaultineds},
                       {QStringLiteral("size"), qint64(data.size)}};
}

// Gate for the object dictionary tools. On false the error reply has already been sent, so the
// caller must return without answering again. The database pointer is used unchecked; callLineTool
// makes sure it is set for each handler that comes here.
bool MCPMainApp::requireCanopenLine(const QJsonValue& id, ObjectDataBase* database, quint8 line)
{
    // The build is tested before the line, so an edition without CANopen gives the same answer for
    // any line id and the database is not asked at all.
    if (!buildSupportsLineType(ProjectOptions::LineType::CANopen)) {
        sendToolResult(id,
                       QStringLiteral("This build (%1) does not support CANopen object dictionary tools.")
                           .arg(EditionInfo::current().displayName()),
                       true);
        return false;
    }
    // The leading :: in the message below picks the free function that takes a type. Without it
    // the name would resolve to the member lineTypeCode, which takes a database and a line.
    const LineType type = database->getLineType(line);
    if (!isCANopen(type)) {
        sendToolResult(id,
                       QStringLiteral("Line %1 is not a CANopen line (lineTypeCode=%2) - this tool only applies to "
                                      "CANopen lines.")
                           .arg(line)
                           .arg(::lineTypeCode(type)),
                       true);
        return false;
    }
    return true;
}

// Describes the tools to the client. Names and required arguments are repeated in lineToolTable(),
// and callLineTool works from that table alone, so a new tool or a changed required list has to be
// entered in both places.
QJsonArray MCPMainApp::lineTools() const
{
    // Short names for the static schema helpers. Calls through a function pointer get no default
    // arguments, so each call below has to pass the full argument list.
    const auto property = &MCPMainApp::schemaProperty;
    const auto integer = &MCPMainApp::integerProperty;
    // These property objects are reused by several tools, so a changed range or description shows
    // up in each schema that refers to them. The handlers check ranges on their own with the
    // McpRange limits.
    const QJsonObject line = integer(QStringLiteral("Line id (0-253)"), 0, McpRange::LineMax);
    const QJsonObject index = integer(QStringLiteral("Object dictionary index, decimal (e.g. 24641 for 0x6041)"), 0,
                                      McpRange::U16Max);
    const QJsonObject sub = integer(QStringLiteral("Subindex, decimal"), 0, McpRange::U8Max);
    const QJsonObject dataType = integer(
        QStringLiteral("CANopen datatype object index, decimal (e.g. 5 for UNSIGNED8)"), 0, McpRange::U16Max);
    // Keys shared by the property maps and the required lists below; using one constant for both
    // keeps a required name from drifting away from its property.
    const QString L = QStringLiteral("line"), I = QStringLiteral("index"), S = QStringLiteral("sub");

    // Lets the entries below give their required arguments as a plain string list; the conversion
    // to the JSON array that makeTool expects happens in this one place.
    auto tool = [](const QString& name, const QString& description, const QJsonObject& properties,
                   const QStringList& required) {
        return makeTool(name, description, properties, QJsonArray::fromStringList(required));
    };

    // lineType is left out of the required list of add_line because its need depends on the
    // edition: addLine either falls back to the default type of the build or rejects the call. A
    // schema entry cannot express that, so only the description tells the client.
    return QJsonArray{
        tool(QStringLiteral("list_lines"),
             QStringLiteral("List the CAN lines in the currently open project and their protocol type code "
                            "(1=CANopen, 2=J1939, 4=RAW-CAN, other values are combined types)"),
             {}, {}),
        tool(QStringLiteral("get_line"), QStringLiteral("Get details of a single line"), {{L, line}}, {L}),
        tool(QStringLiteral("list_indices"), QStringLiteral("List the object dictionary indices defined on a line"),
             {{L, line}}, {L}),
        tool(QStringLiteral("get_index"),
             QStringLiteral("Get an object dictionary index, including its subindices, for a line"),
             {{L, line}, {I, index}}, {L, I}),
        tool(QStringLiteral("get_subindex"),
             QStringLiteral("Get a single subindex of an object dictionary index for a line"),
             {{L, line}, {I, index}, {S, sub}}, {L, I, S}),
        tool(QStringLiteral("find_indices"),
             QStringLiteral("Find object dictionary indices on a line by name, using a glob pattern. The pattern is "
                            "matched against the complete index name and is case-insensitive, so \"*controlword*\" "
                            "finds every name containing that word. Returns the matching indices in the same form "
                            "as list_indices."),
             {{L, line},
              {QStringLiteral("globPattern"),
               property(QStringLiteral("string"),
                        QStringLiteral("Glob pattern matched against the complete index name, case-insensitively. "
                                       "Wrap it in * to search for a word anywhere in the name: \"*controlword*\". "
                                       "\"control*\" matches a prefix, \"?\" a single character."))}},
             {L, QStringLiteral("globPattern")}),
        tool(QStringLiteral("add_line"),
             QStringLiteral("Add a new line to the currently open project and set its line type. Fails if the line "
                            "id already exists, or if lineType isn't supported by this build."),
             {{L, line},
              {QStringLiteral("name"), property(QStringLiteral("string"), QStringLiteral("Line name (optional)"))},
              {QStringLiteral("isMaster"),
               property(QStringLiteral("boolean"), QStringLiteral("Line acts as NMT master (default: false)"))},
              {QStringLiteral("lineType"),
               enumProperty(QStringLiteral("Protocol(s) for this line's line. Required when running as %1 "
                                           "(supports multiple protocols); defaults to the build's single "
                                           "supported protocol otherwise (CANopen for PXA, J1939 for OZL).")
                                .arg(EditionInfo::of(Edition::CAN).displayName()),
                            lineTypeNames())}},
             {L}),
        tool(QStringLiteral("delete_line"),
             QStringLiteral("Delete a line and all its object dictionary entries from the currently open project."),
             {{L, line}}, {L}),
        tool(QStringLiteral("add_index"),
             QStringLiteral("Add a new object dictionary index to a line. Fails if the index already exists on that "
                            "line - use delete_index first to replace it."),
             {{L, line},
              {I, index},
              {QStringLiteral("name"), property(QStringLiteral("string"), QStringLiteral("Index name"))},
              {QStringLiteral("objectType"), enumProperty(QStringLiteral("CANopen object code"), ObjectTypeNames)},
              {QStringLiteral("dataType"), dataType},
              {QStringLiteral("description"),
               property(QStringLiteral("string"), QStringLiteral("Descriptive text (optional)"))},
              {QStringLiteral("category"), enumProperty(QStringLiteral("Default: Optional"), CategoryNames)}},
             {L, I, QStringLiteral("name"), QStringLiteral("objectType"), QStringLiteral("dataType")}),
        tool(QStringLiteral("delete_index"),
             QStringLiteral("Delete an object dictionary index and all its subindices from a line."),
             {{L, line}, {I, index}}, {L, I}),
        tool(QStringLiteral("add_subindex"),
             QStringLiteral("Add a new subindex to an existing object dictionary index. Fails if the index doesn't "
                            "exist yet, or the subindex already exists."),
             {{L, line},
              {I, index},
              {S, sub},
              {QStringLiteral("name"), property(QStringLiteral("string"), QStringLiteral("Subindex name"))},
              {QStringLiteral("dataType"), dataType},
              {QStringLiteral("accessType"),
               property(QStringLiteral("string"),
                        QStringLiteral("e.g. \"ro\", \"rw\", \"wo\", \"const\" (default: \"ro\")"))},
              {QStringLiteral("defaultValue"),
               property(QStringLiteral("string"), QStringLiteral("Default value, e.g. \"0x0\" (optional)"))},
              {QStringLiteral("size"),
               integer(QStringLiteral("Size in bytes, only relevant for strings/domain (optional)"), 0,
                       McpRange::U32Max)}},
             {L, I, S, QStringLiteral("name"), QStringLiteral("dataType")}),
        tool(QStringLiteral("delete_subindex"),
             QStringLiteral("Delete a single subindex from an object dictionary index."),
             {{L, line}, {I, index}, {S, sub}}, {L, I, S}),
        tool(QStringLiteral("set_subindex_value"), QStringLiteral("Change the default value of an existing subindex."),
             {{L, line},
              {I, index},
              {S, sub},
              {QStringLiteral("defaultValue"),
               property(QStringLiteral("string"), QStringLiteral("New default value, e.g. \"0x0\""))}},
             {L, I, S, QStringLiteral("defaultValue")}),
        tool(QStringLiteral("set_index_name"), QStringLiteral("Rename an existing object dictionary index."),
             {{L, line},
              {I, index},
              {QStringLiteral("name"), property(QStringLiteral("string"), QStringLiteral("New index name"))}},
             {L, I, QStringLiteral("name")}),
        tool(QStringLiteral("copy_index"),
             QStringLiteral("Copy an object dictionary index (and its subindices) from one line/index location to "
                            "another within the currently open project. Overwrites any existing index at the "
                            "destination."),
             {{QStringLiteral("srcLine"), integer(QStringLiteral("Source line id"), 0, McpRange::LineMax)},
              {QStringLiteral("srcIndex"), integer(QStringLiteral("Source index, decimal"), 0, McpRange::U16Max)},
              {QStringLiteral("destLine"), integer(QStringLiteral("Destination line id"), 0, McpRange::LineMax)},
              {QStringLiteral("destIndex"),
               integer(QStringLiteral("Destination index, decimal. Any existing index there is overwritten."), 0,
                       McpRange::U16Max)}},
             {QStringLiteral("srcLine"), QStringLiteral("srcIndex"), QStringLiteral("destLine"),
              QStringLiteral("destIndex")}),
    };
}

namespace {

// One call of a line tool: the request, its arguments and the database.
struct Call
{
    // Used for sending replies and for checks such as requireCanopenLine; the handlers are free
    // functions and have no other way to reach the application object.
    MCPMainApp* app;
    // Passed back with each reply, so that the answer belongs to the request that caused it.
    QJsonValue id;
    QJsonObject args;
    // Null only when callLineTool runs getLine without a database. The other handlers use it
    // without a check.
    ObjectDataBase* db;

    // Sends a tool result with the error flag set. It does not end the handler, so a return has to
    // follow, or a second reply would go out for the same request.
    void fail(const QString& text) const { app->sendToolResult(id, text, true); }
    void reply(const QString& text) const { app->sendToolResult(id, text, false); }
    // The object and array overloads let a handler reply with either JSON form; both are sent as
    // compact text inside a normal tool result.
    void replyJson(const QJsonObject& value) const { reply(MCPMainApp::compactJson(value)); }
    void replyJson(const QJsonArray& value) const { reply(MCPMainApp::compactJson(value)); }
    // A change went through: the confirmation, a blank line and the summary.
    void confirm(const QString& text) const { reply(text + QStringLiteral("\n\n") + app->checkSummary()); }
    bool readLine(const QString& name, quint8* line) const { return mcpReadLine(app, id, args, name, true, line); }
    // Leaves *sub untouched on failure.
    bool readSub(quint8* sub) const
    {
        // Read into a wide integer first, so the range check sees the real number. Narrowing
        // straight away would turn 256 into subindex 0 and address the wrong entry.
        qint64 value = 0;
        if (!mcpReadInt(app, id, args, QStringLiteral("sub"), 0, McpRange::U8Max, true, &value))
            return false;
        *sub = quint8(value);
        return true;
    }
    // Takes the argument name because copy_index has two indices, srcIndex and destIndex, where
    // the other tools use "index".
    bool readIndex(const QString& name, quint16* index) const
    {
        // Same order as in readSub: the check against U16Max comes before the cast, otherwise
        // 65536 would wrap to index 0.
        qint64 value = 0;
        if (!mcpReadInt(app, id, args, name, 0, McpRange::U16Max, true, &value))
            return false;
        *index = quint16(value);
        return true;
    }
    // "line", "index" and, with withSub, "sub".
    bool readLis(quint8* line, quint16* index, quint8* sub = nullptr) const
    {
        // Arguments are read in a fixed order and the first failure ends the call, so a request
        // with several bad arguments gets a single error, the one for the earliest of them. The
        // line pointer must not be null.
        if (!readLine(QStringLiteral("line"), line))
            return false;
        // A null index pointer means the tool has no such argument; tools that work on a whole
        // line pass nullptr and leave sub at its default.
        if (index && !readIndex(QStringLiteral("index"), index))
            return false;
        if (sub && !readSub(sub))
            return false;
        return true;
    }
    // Sends the error reply itself when the index is missing, so it can stand in a chain of
    // conditions whose failure simply returns. Use db->existsIndex directly where a missing index
    // is the wanted case, as in addIndex.
    bool indexExists(quint8 line, quint16 index) const
    {
        if (db->existsIndex(line, index))
            return true;
        fail(QStringLiteral("Index %1 does not exist on line %2.").arg(MCPMainApp::indexText(index)).arg(line));
        return false;
    }
    // Counterpart of indexExists for a subindex: a false result means that the request has been
    // answered already.
    bool subExists(quint8 line, quint16 index, quint8 sub) const
    {
        if (db->existsSubIndex(line, index, sub))
            return true;
        fail(QStringLiteral("Subindex %1:%2 does not exist on line %3.")
                 .arg(MCPMainApp::indexText(index))
                 .arg(sub)
                 .arg(line));
        return false;
    }
};

// The index part is hexadecimal but the subindex is decimal, matching the way the sub argument is
// passed: subindex 16 appears as ":16", not ":10".
QString subText(quint16 index, quint8 sub)
{
    return QStringLiteral("%1:%2").arg(MCPMainApp::indexText(index)).arg(sub);
}

// Takes no arguments, so nothing is read from c.args. A result without entries is still sent as an
// array and not as an error.
void listLines(const Call& c)
{
    QJsonArray lines;
    for (quint8 line : c.db->getNodes()) {
        if (line >= 240)
            continue;
        // Gives just the id and the type code, for lines of any protocol; name, PDO counts and
        // file paths come from get_line.
        lines.append(QJsonObject{{QStringLiteral("line"), int(line)},
                                 {QStringLiteral("lineTypeCode"), MCPMainApp::lineTypeCode(c.db, line)}});
    }
    c.replyJson(lines);
}

// The one handler that may run without a database. It does not call requireCanopenLine, so it also
// answers for J1939 and RawCAN lines.
void getLine(const Call& c)
{
    quint8 line = 0;
    if (!c.readLis(&line, nullptr))
        return;
    ObjectDataBase::NODE_DATA_T node;
    // The null test must stay first, since the calls after it go through the pointer. A missing
    // database, an unknown line and a failed read all give the same answer.
    if (!c.db || !c.db->existsNode(line) || !c.db->getNodeData(line, node)) {
        c.fail(QStringLiteral("Line %1 does not exist.").arg(line));
        return;
    }
    c.replyJson(QJsonObject{{QStringLiteral("line"), int(line)},
                            {QStringLiteral("name"), node.name},
                            {QStringLiteral("isMaster"), node.ismaster},
                            {QStringLiteral("isSyncProducer"), node.issyncproducer},
                            {QStringLiteral("isSyncConsumer"), node.issyncconsumer},
                            {QStringLiteral("isHeartbeatConsumer"), node.ishbconsumer},
                            {QStringLiteral("tpdoCount"), int(node.tpdocnt)},
                            {QStringLiteral("rpdoCount"), int(node.rpdocnt)},
                            {QStringLiteral("edsPath"), node.edspath},
                            {QStringLiteral("dcfPath"), node.dcfpath}});
}

// Everything is checked before the first write: arguments, then the type, then the id, then the
// support of the build. A refused request therefore leaves the project as it was.
void addLine(const Call& c)
{
    quint8 line = 0;
    QString name;
    bool isMaster = false;
    QString lineType;
    // The arguments after the line are optional; when they are left out, the initial values above
    // stand, so the line gets no name and is not a master.
    if (!c.readLis(&line, nullptr)
        || !mcpReadString(c.app, c.id, c.args, QStringLiteral("name"), false, &name)
        || !mcpReadBool(c.app, c.id, c.args, QStringLiteral("isMaster"), false, &isMaster)
        || !mcpReadString(c.app, c.id, c.args, QStringLiteral("lineType"), false, &lineType))
        return;
    // Tests for the presence of the key, not for a non-empty text. A lineType that is present but
    // empty goes to the lookup and is rejected there, and does not silently select the default of
    // the build.
    const bool typeGiven = c.args.contains(QLatin1String("lineType"));
    const EditionInfo& edition = EditionInfo::current();
    const QString application = edition.displayName();
    ProjectOptions::LineType type = ProjectOptions::LineType::None;
    if (typeGiven) {
        // The lookup is exact and case-sensitive: "J1939" gives position 1, while "canopen" gives
        // -1 and an error.
        const int at = lineTypeNames().indexOf(lineType);
        if (at < 0) {
            c.app->sendError(c.id, kLinesInvalidParams,
                             QStringLiteral("Invalid lineType: expected CANopen, J1939, RawCAN, CANopen+J1939, "
                                            "CANopen+RawCAN or J1939+RawCAN"));
            return;
        }
        type = LineTypeCodes[at];
    } else if (edition.mcpDefaultLineType == LineType::None) {
        // A default of None marks a build in which several protocols are possible. Guessing one
        // would create a line of the wrong kind, so the client has to choose.
        c.app->sendError(c.id, kLinesInvalidParams,
                         QStringLiteral("lineType is required in this build (%1 supports multiple "
                                        "protocols, none can be inferred)")
                             .arg(application));
        return;
    } else {
        type = edition.mcpDefaultLineType;
    }
    // Must come before addNode, so that an existing line is reported and not written over.
    if (c.db->existsNode(line)) {
        c.fail(QStringLiteral("Line %1 already exists.").arg(line));
        return;
    }
    // A valid name is not enough, since an edition may lack the protocol. The test also covers the
    // type taken from the default of the edition.
    if (!c.app->buildSupportsLineType(type)) {
        c.fail(QStringLiteral("This build (%1) does not support lineType \"%2\".").arg(application, lineType));
        return;
    }
    // Only name and master flag are set; the other fields keep whatever NODE_DATA_T starts with.
    ObjectDataBase::NODE_DATA_T node;
    node.name = name;
    node.ismaster = isMaster;
    c.db->addNode(line, node);
    // Success is judged by looking for the line again after the insert. The type is set only after
    // this check, so it is not written for a line that was not created.
    if (!c.db->existsNode(line)) {
        c.fail(QStringLiteral("Failed to add line %1.").arg(line));
        return;
    }
    c.db->setLineType(line, type);
    c.confirm(QStringLiteral("Line %1 added.").arg(line));
}

// Works on lines of any protocol. An unknown id is refused first, so the test for the last line
// below deals only with lines that exist.
void deleteLine(const Call& c)
{
    quint8 line = 0;
    if (!c.readLis(&line, nullptr))
        return;
    if (!c.db->existsNode(line)) {
        c.fail(QStringLiteral("Line %1 does not exist.").arg(line));
        return;
    }
    // A project without a line cannot be opened again.
    const QList<quint8> lines = c.db->getNodes();
    // Looks for another line that would remain, counting only ids below 254. With ids 1 and 2,
    // deleting 1 is allowed because 2 remains; with 1 and 254 it is refused, because 254 does not
    // count.
    const bool onlyLine = std::none_of(lines.cbegin(), lines.cend(), [line](quint8 other) { return other != line && other < 254; });
    if (onlyLine) {
        c.fail(QStringLiteral("Line %1 is the only line of the project and cannot be deleted; add another line first.")
                   .arg(line));
        return;
    }
    c.db->deleteNode(line);
    c.confirm(QStringLiteral("Line %1 deleted.").arg(line));
}

// Replies with the objects of one line, fetched with a single getLineRows call and not index by
// index.
void listIndices(const Call& c)
{
    quint8 line = 0;
    if (!c.readLis(&line, nullptr) || !c.app->requireCanopenLine(c.id, c.db, line))
        return;
    // Only the Objects part is requested, as the entries written below need nothing else from the
    // snapshot.
    ProjectSnapshot rows;
    if (!c.db->getLineRows(line, ProjectSnapshot::Objects, rows)) {
        c.fail(QStringLiteral("Failed to read the objects of line %1.").arg(line));
        return;
    }
    const QMap<quint16, ProjectSnapshot::ObjectRow>& objects = rows.line(line).objects;
    // The callback holds the map by reference, so rows and objects must stay alive until
    // sendToolList has run it. The filter accepts each name, which makes this the unfiltered form
    // of what findIndices does.
    c.app->sendToolList(c.id, objects.size(), [&](auto& out) {
        McpJsonText::writeIndexEntries(out, objects, [](const QString&) { return true; });
    });
}

// Reads the index data first and then each subindex separately, and combines them into one reply.
void getIndex(const Call& c)
{
    quint8 line = 0;
    quint16 index = 0;
    if (!c.readLis(&line, &index) || !c.app->requireCanopenLine(c.id, c.db, line))
        return;
    ObjectDataBase::INDEX_DATA_T data;
    // Existence is tested apart from the read below, so the common case of an unknown index is
    // answered before any data is fetched.
    if (!c.indexExists(line, index))
        return;
    if (!c.db->getIndexData(line, index, data)) {
        // A read error makes the object read as missing.
        c.fail(QStringLiteral("Index %1 does not exist on line %2.").arg(MCPMainApp::indexText(index)).arg(line));
        return;
    }
    QJsonArray subs;
    // A subindex whose data cannot be read is left out of the array and does not make the whole
    // request fail, so the rest of the object can still be shown.
    for (quint8 sub : c.db->getSubIndices(line, index, 0)) {
        ObjectDataBase::SUBINDEX_DATA_T subData;
        if (c.db->getSubIndexData(line, index, sub, subData))
            subs.append(MCPMainApp::subIndexToJson(sub, subData));
    }
    // Object type and category are given as numeric codes, while add_index takes names: an index
    // added as "Array" is stored with code 8, and that number is what appears here.
    c.replyJson(QJsonObject{{QStringLiteral("line"), int(line)},
                            {QStringLiteral("index"), MCPMainApp::indexText(index)},
                            {QStringLiteral("name"), data.name},
                            {QStringLiteral("objectTypeCode"), int(data.objecttype)},
                            {QStringLiteral("categoryCode"), int(data.category)},
                            {QStringLiteral("description"), data.description},
                            {QStringLiteral("subs"), subs}});
}

// The condition chain runs from cheap to specific: arguments, then line type, then existence. Each
// step answers the request itself when it fails.
void getSubindex(const Call& c)
{
    quint8 line = 0, sub = 0;
    quint16 index = 0;
    if (!c.readLis(&line, &index, &sub) || !c.app->requireCanopenLine(c.id, c.db, line)
        || !c.subExists(line, index, sub))
        return;
    ObjectDataBase::SUBINDEX_DATA_T data;
    // Covers a read that fails although the existence check passed; the client gets the same kind
    // of answer as for a missing subindex.
    if (!c.db->getSubIndexData(line, index, sub, data)) {
        c.fail(QStringLiteral("Subindex %1 does not exist on line %2.").arg(subText(index, sub)).arg(line));
        return;
    }
    c.replyJson(MCPMainApp::subIndexToJson(sub, data));
}

// Filters the objects of a line by name. The pattern is checked and compiled before the rows are
// read, so a bad pattern costs no database access.
void findIndices(const Call& c)
{
    quint8 line = 0;
    QString pattern;
    if (!c.readLis(&line, nullptr)
        || !mcpReadString(c.app, c.id, c.args, QStringLiteral("globPattern"), true, &pattern))
        return;
    // Keeps the rule inside the handler as well; callLineTool applies the same test earlier,
    // before the line argument is even read.
    if (pattern.isEmpty()) {
        c.app->sendError(c.id, kLinesInvalidParams, QStringLiteral("Argument globPattern must not be empty"));
        return;
    }
    if (!c.app->requireCanopenLine(c.id, c.db, line))
        return;
    // The converted expression is anchored at both ends, which is what makes the pattern cover the
    // complete name: "control*" finds "Controlword" but not "Main controlword", for which
    // "*control*" is needed.
    const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
                                        QRegularExpression::CaseInsensitiveOption);
    // Not every pattern converts to an expression that compiles. An invalid one would match
    // nothing, and the client would take the empty list for a real result.
    if (!expression.isValid()) {
        c.app->sendError(c.id, kLinesInvalidParams, QStringLiteral("Invalid glob pattern: ") + pattern);
        return;
    }
    ProjectSnapshot rows;
    if (!c.db->getLineRows(line, ProjectSnapshot::Objects, rows)) {
        c.fail(QStringLiteral("Failed to read the objects of line %1.").arg(line));
        return;
    }
    const QMap<quint16, ProjectSnapshot::ObjectRow>& objects = rows.line(line).objects;
    // The number of matches is not known before the filter has run, so unlike listIndices this
    // passes 0 and not objects.size(). Pattern and map are captured by reference and must outlive
    // the call.
    c.app->sendToolList(c.id, 0, [&](auto& out) {
        McpJsonText::writeIndexEntries(out, objects,
                                       [&](const QString& name) { return expression.match(name).hasMatch(); });
    });
}

// All arguments are read first, then the project state is checked, then the names are translated
// into codes. Nothing is written before all of this has passed.
void addIndex(const Call& c)
{
    quint8 line = 0;
    quint16 index = 0;
    QString name, objectType, description, category;
    qint64 dataType = 0;
    if (!c.readLis(&line, &index) || !mcpReadString(c.app, c.id, c.args, QStringLiteral("name"), true, &name)
        || !mcpReadString(c.app, c.id, c.args, QStringLiteral("objectType"), true, &objectType)
        || !mcpReadInt(c.app, c.id, c.args, QStringLiteral("dataType"), 0, McpRange::U16Max, true, &dataType)
        || !mcpReadString(c.app, c.id, c.args, QStringLiteral("description"), false, &description)
        || !mcpReadString(c.app, c.id, c.args, QStringLiteral("category"), false, &category))
        return;
    // Asked before the protocol check, so that a line which does not exist is reported as missing
    // and not as having the wrong type.
    if (!c.db->existsNode(line)) {
        c.fail(QStringLiteral("Line %1 does not exist.").arg(line));
        return;
    }
    if (!c.app->requireCanopenLine(c.id, c.db, line))
        return;
    // An existing index is refused here, so its name and subindices cannot be replaced by
    // accident; copy_index is the tool that overwrites.
    if (c.db->existsIndex(line, index)) {
        c.fail(QStringLiteral("Index %1 already exists on line %2.").arg(MCPMainApp::indexText(index)).arg(line));
        return;
    }
    // Exact, case-sensitive lookup; the position selects the code, so "Record" at position 2 gives
    // 9. The test for a negative position must stay ahead of the array access below.
    const int type = ObjectTypeNames.indexOf(objectType);
    if (type < 0) {
        c.app->sendError(c.id, kLinesInvalidParams,
                         QStringLiteral("Invalid objectType: expected Variable, Array, Record or Domain"));
        return;
    }
    // An omitted category also gives -1 in the lookup, so the key itself has to be tested to tell
    // "left out" from "wrong name". Only the second case is an error.
    const bool categoryGiven = c.args.contains(QLatin1String("category"));
    const int categoryCode = CategoryNames.indexOf(category);
    if (categoryGiven && categoryCode < 0) {
        c.app->sendError(c.id, kLinesInvalidParams,
                         QStringLiteral("Invalid category: expected Mandatory, Optional or Conditional"));
        return;
    }
    ObjectDataBase::INDEX_DATA_T data;
    data.name = name;
    data.objecttype = ObjectTypeCodes[type];
    // The cast loses nothing, because the argument was read with U16Max as its upper limit.
    data.datatype = quint16(dataType);
    data.description = description;
    // Without the argument the initial category of INDEX_DATA_T stays. Casting unconditionally
    // would store -1 for an omitted category.
    if (categoryGiven)
        data.category = CANopen::ObjectCategory(categoryCode);
    c.db->addIndex(line, index, data);
    // The index is looked up again to find out whether the insert worked; the confirmation is sent
    // only if it is there.
    if (!c.db->existsIndex(line, index)) {
        c.fail(QStringLiteral("Failed to add index %1 on line %2.").arg(MCPMainApp::indexText(index)).arg(line));
        return;
    }
    c.confirm(QStringLiteral("Index %1 added on line %2.").arg(MCPMainApp::indexText(index)).arg(line));
}

// A missing index is an error, so deleting the same index twice gives one confirmation and one
// failure.
void deleteIndex(const Call& c)
{
    quint8 line = 0;
    quint16 index = 0;
    if (!c.readLis(&line, &index) || !c.app->requireCanopenLine(c.id, c.db, line) || !c.indexExists(line, index))
        return;
    c.db->deleteIndex(line, index, false);
    c.confirm(QStringLiteral("Index %1 deleted from line %2.").arg(MCPMainApp::indexText(index)).arg(line));
}

// Needs an existing index as parent and does not create one; add_index has to be called first.
void addSubindex(const Call& c)
{
    quint8 line = 0, sub = 0;
    quint16 index = 0;
    QString name, accessType, defaultValue;
    qint64 dataType = 0, size = 0;
    if (!c.readLis(&line, &index, &sub) || !mcpReadString(c.app, c.id, c.args, QStringLiteral("name"), true, &name)
        || !mcpReadDataType(c.app, c.id, c.args, QStringLiteral("dataType"), true, &dataType)
        || !mcpReadString(c.app, c.id, c.args, QStringLiteral("accessType"), false, &accessType)
        || !mcpReadString(c.app, c.id, c.args, QStringLiteral("defaultValue"), false, &defaultValue)
        || !mcpReadInt(c.app, c.id, c.args, QStringLiteral("size"), 0, McpRange::U32Max, false, &size))
        return;
    if (!c.app->requireCanopenLine(c.id, c.db, line) || !c.indexExists(line, index))
        return;
    // Checked directly on the database and not with subExists, since here the missing subindex is
    // the good case and must not send an error.
    if (c.db->existsSubIndex(line, index, sub)) {
        c.fail(QStringLiteral("Subindex %1 already exists on line %2.").arg(subText(index, sub)).arg(line));
        return;
    }
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.name = name;
    data.datatype = quint16(dataType);
    // Optional fields are written only when their key is present, so that an omitted one keeps the
    // initial value of SUBINDEX_DATA_T. Assigning accessType regardless would replace that value
    // with an empty text.
    if (c.args.contains(QLatin1String("accessType")))
        data.accesstype = accessType;
    if (c.args.contains(QLatin1String("defaultValue")))
        data.defaultvalue = defaultValue;
    // Tests the key and not the number, because a size of 0 is a permitted value and must differ
    // from a size that was left out.
    if (c.args.contains(QLatin1String("size")))
        data.size = quint32(size);
    c.db->addSubIndex(line, index, sub, data);
    // Same pattern as in addIndex: the result is judged by looking the new subindex up after the
    // insert.
    if (!c.db->existsSubIndex(line, index, sub)) {
        c.fail(QStringLiteral("Failed to add subindex %1 on line %2.").arg(subText(index, sub)).arg(line));
        return;
    }
    c.confirm(QStringLiteral("Subindex %1 added on line %2.").arg(subText(index, sub)).arg(line));
}

// Removes one subindex and leaves the index itself to delete_index. A subindex that does not exist
// is answered by subExists.
void deleteSubindex(const Call& c)
{
    quint8 line = 0, sub = 0;
    quint16 index = 0;
    if (!c.readLis(&line, &index, &sub) || !c.app->requireCanopenLine(c.id, c.db, line)
        || !c.subExists(line, index, sub))
        return;
    c.db->deleteSubIndex(line, index, sub, false);
    c.confirm(QStringLiteral("Subindex %1 deleted from line %2.").arg(subText(index, sub)).arg(line));
}

// Changes the default value only; name, data type and access type are not touched. The subindex
// must exist, so this tool cannot create one.
void setSubindexValue(const Call& c)
{
    quint8 line = 0, sub = 0;
    quint16 index = 0;
    QString value;
    if (!c.readLis(&line, &index, &sub)
        || !mcpReadString(c.app, c.id, c.args, QStringLiteral("defaultValue"), true, &value)
        || !c.app->requireCanopenLine(c.id, c.db, line) || !c.subExists(line, index, sub))
        return;
    // Here the return value of the database call decides, unlike the add handlers, which look the
    // entry up again.
    if (!c.db->setSubIndexValue(line, index, sub, value)) {
        c.fail(QStringLiteral("Failed to update defaultValue of subindex %1 on line %2.")
                   .arg(subText(index, sub))
                   .arg(line));
        return;
    }
    c.confirm(QStringLiteral("Updated defaultValue of subindex %1 on line %2.").arg(subText(index, sub)).arg(line));
}

// Renames in place, so the subindices and the other fields of the index are not passed through
// this handler.
void setIndexName(const Call& c)
{
    quint8 line = 0;
    quint16 index = 0;
    QString name;
    if (!c.readLis(&line, &index) || !mcpReadString(c.app, c.id, c.args, QStringLiteral("name"), true, &name)
        || !c.app->requireCanopenLine(c.id, c.db, line) || !c.indexExists(line, index))
        return;
    c.db->setIndexName(line, index, name);
    // The name is read back and compared exactly, so a name stored in any changed form is reported
    // together with what the database now holds.
    const QString stored = c.db->getIndexName(line, index);
    if (stored != name) {
        // The stored name is inserted last on purpose of safety for the text: each arg() call
        // replaces the lowest remaining place marker, so a name containing "%1" would be altered
        // if more values followed it.
        c.fail(QStringLiteral("Rename may have failed: index %1 on line %2 now reads \"%3\".")
                   .arg(MCPMainApp::indexText(index))
                   .arg(line)
                   .arg(stored));
        return;
    }
    c.confirm(QStringLiteral("Index %1 on line %2 renamed to \"%3\".")
                  .arg(MCPMainApp::indexText(index))
                  .arg(line)
                  .arg(name));
}

// Reads its four arguments one by one because their names differ from the "line" and "index" that
// readLis expects.
void copyIndex(const Call& c)
{
    quint8 srcLine = 0, destLine = 0;
    quint16 srcIndex = 0, destIndex = 0;
    if (!c.readLine(QStringLiteral("srcLine"), &srcLine) || !c.readIndex(QStringLiteral("srcIndex"), &srcIndex)
        || !c.readLine(QStringLiteral("destLine"), &destLine) || !c.readIndex(QStringLiteral("destIndex"), &destIndex))
        return;
    // Both ends must be CANopen lines, since an object dictionary entry is read from one and
    // written to the other. The source is tested first, so its error wins when both are
    // unsuitable.
    if (!c.app->requireCanopenLine(c.id, c.db, srcLine) || !c.app->requireCanopenLine(c.id, c.db, destLine))
        return;
    const QString src = MCPMainApp::indexText(srcIndex), dest = MCPMainApp::indexText(destIndex);
    if (!c.db->existsIndex(srcLine, srcIndex)) {
        c.fail(QStringLiteral("Source index %1 does not exist on line %2.").arg(src).arg(srcLine));
        return;
    }
    if (!c.db->existsNode(destLine)) {
        c.fail(QStringLiteral("Destination line %1 does not exist.").arg(destLine));
        return;
    }
    // Built once, so the failure and the confirmation name the same source and destination in the
    // same form.
    const QString pair = QStringLiteral("%1 (line %2) to %3 (line %4)").arg(src).arg(srcLine).arg(dest).arg(destLine);
    // Both tests are needed: the destination may have held an index before the copy, so its
    // existence alone does not show that the copy worked.
    if (!c.db->copyIndex(srcLine, srcIndex, destLine, destIndex) || !c.db->existsIndex(destLine, destIndex)) {
        c.fail(QStringLiteral("Failed to copy index %1.").arg(pair));
        return;
    }
    c.confirm(QStringLiteral("Copied index %1.").arg(pair));
}

struct LineTool
{
    // Compared as Latin-1 text with the requested name, so it must be plain ASCII and spelled
    // exactly as in lineTools().
    const char* name;
    // Arguments whose presence is checked before the handler runs. Type and range are still
    // checked by the handler when it reads them.
    QStringList required;
    // Also serves as the identity of a tool: callLineTool compares it with findIndices and getLine
    // for their special cases, so giving one of these entries another function would drop that
    // treatment.
    void (*handler)(const Call&);
};

const QList<LineTool>& lineToolTable()
{
    const QString L = QStringLiteral("line"), I = QStringLiteral("index"), S = QStringLiteral("sub");
    // Built on the first call and kept afterwards, so callers may hold the returned reference. The
    // strings above are needed only for that first construction.
    static const QList<LineTool> table{
        {"list_lines", {}, listLines},
        {"get_line", {L}, getLine},
        {"list_indices", {L}, listIndices},
        {"get_index", {L, I}, getIndex},
        {"get_subindex", {L, I, S}, getSubindex},
        {"find_indices", {L, QStringLiteral("globPattern")}, findIndices},
        {"add_line", {L}, addLine},
        {"delete_line", {L}, deleteLine},
        {"add_index", {L, I, QStringLiteral("name"), QStringLiteral("objectType"), QStringLiteral("dataType")}, addIndex},
        {"delete_index", {L, I}, deleteIndex},
        {"add_subindex", {L, I, S, QStringLiteral("name"), QStringLiteral("dataType")}, addSubindex},
        {"delete_subindex", {L, I, S}, deleteSubindex},
        {"set_subindex_value", {L, I, S, QStringLiteral("defaultValue")}, setSubindexValue},
        {"set_index_name", {L, I, QStringLiteral("name")}, setIndexName},
        {"copy_index",
         {QStringLiteral("srcLine"), QStringLiteral("srcIndex"), QStringLiteral("destLine"), QStringLiteral("destIndex")},
         copyIndex},
    };
    return table;
}

} // namespace

// True means that the name belongs to a line tool and the request has been dealt with, even if the
// answer was an error. False means that nothing was sent and the caller may look for the name
// elsewhere.
bool MCPMainApp::callLineTool(const QString& name, const QJsonValue& id, const QJsonObject& args)
{
    for (const LineTool& tool : lineToolTable()) {
        if (name != QLatin1String(tool.name))
            continue;
        // The project is checked before the arguments, so without a usable project the client does
        // not first get complaints about missing arguments. A failure still returns true, because
        // the tool name was recognised.
        if (!projectGuard(id) || !mcpCheckRequired(this, id, args, tool.required))
            return true;
        // "find_indices" refuses an empty pattern before anything else.
        if (tool.handler == findIndices && args.value(QLatin1String("globPattern")).toString().isEmpty()
            && args.value(QLatin1String("globPattern")).isString()) {
            sendError(id, kLinesInvalidParams, QStringLiteral("Argument globPattern must not be empty"));
            return true;
        }
        // Fetched for each call and handed to the handler, so no handler keeps a pointer from an
        // earlier request.
        ObjectDataBase* db = database();
        if (!db) {
            // getLine tests the pointer itself and answers that the line does not exist. Any other
            // handler would use the null pointer, so those requests are answered here.
            if (tool.handler == getLine)
                tool.handler(Call{this, id, args, nullptr});
            else
                sendToolResult(id, QStringLiteral("Internal error: no database available."), true);
            return true;
        }
        // The Call object lives only until the handler returns; a handler must not keep a
        // reference to it.
        tool.handler(Call{this, id, args, db});
        return true;
    }
    return false;
}
