// MCP tools for the J1939 parameter groups (PGNs) and parameters (SPNs) of a
// CAN line, and the pieces the raw CAN tools share with them.

#include "mcpmainapp.h"

#include "cohelper.h"
#include "j1939limits.h"
#include "mcparguments.h"
#include "mcpjsontext.h"
#include "objectdatabase.h"
#include "projectoptions.h"
#include "projectsnapshot.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>

#include <algorithm>

namespace {

// This is the JSON-RPC code for invalid params. Malformed or out-of-range arguments go out through
// sendError with it, while well-formed requests that fail on the project's state (missing line,
// duplicate PGN) are answered through sendToolResult with the error flag set.
constexpr int kJ1939InvalidParams = -32602;

// Shared by beginLineTool and readDirectionFilter, so the names listed here must stay those that
// parseDirection accepts. It is wrapped in QLatin1String when sent, so keep the text to Latin-1
// characters.
const char* const kInvalidDirection = "Invalid direction: expected Transmit, Receive or Invalid";

// Builds the full JSON form of an SPN for both get_pgn and get_spn, which keeps the two replies
// alike. The number is passed in separately because the caller already holds it as the lookup key.
// It is widened to qint64, which QJsonValue takes directly and which holds the whole quint32
// range.
QJsonObject spnToJson(quint32 spnNumber, const ObjectDataBase::SPN& spn)
{
    return QJsonObject{{QStringLiteral("spn"), qint64(spnNumber)},
                       {QStringLiteral("name"), spn.name},
                       {QStringLiteral("description"), spn.desc},
                       {QStringLiteral("dataTypeCode"), spn.datatype},
                       {QStringLiteral("defaultValue"), spn.defaultvalue},
                       {QStringLiteral("pos"), spn.pos},
                       {QStringLiteral("bitSize"), spn.bitsize},
                       {QStringLiteral("bitPosition"), spn.bitposition},
                       {QStringLiteral("slotDf"), spn.slot_df},
                       {QStringLiteral("varname"), spn.varname}};
}

// Names a PGN by number and direction together, since the number alone does not identify one:
// number 65265 with the receive code gives "PGN 65265 (Receive)".
QString pgnText(const MCPMainApp::LineKey& key)
{
    return QStringLiteral("PGN %1 (%2)").arg(key.number).arg(MCPMainApp::directionText(key.direction));
}

// "PGN %1 (%2) <what> line %3."
QString pgnMessage(const MCPMainApp::LineKey& key, const QString& what)
{
    return QStringLiteral("%1 %2 line %3.").arg(pgnText(key), what).arg(key.line);
}

// "SPN %1 <what> PGN %2 (%3), line %4."
QString spnMessage(const MCPMainApp::LineKey& key, const QString& what)
{
    return QStringLiteral("SPN %1 %2 %3, line %4.").arg(key.item).arg(what, pgnText(key)).arg(key.line);
}

} // namespace

// ---- shared with the raw CAN tools -----------------------------------------

bool MCPMainApp::parseDirection(const QString& text, quint8& code)
{
    // The match is exact and case-sensitive, so "transmit" fails. On failure code keeps its
    // earlier value, which readDirectionFilter relies on. A missing or non-string JSON argument
    // arrives here as an empty string and fails as well.
    if (text == QLatin1String("Transmit"))
        code = ObjectDataBase::DirectionTransmit;
    else if (text == QLatin1String("Receive"))
        code = ObjectDataBase::DirectionReceive;
    else if (text == QLatin1String("Invalid"))
        code = 0;
    else
        return false;
    return true;
}

// Reverses parseDirection for its three names. Codes other than transmit and receive, 0 included,
// come out as "Invalid", so the result is a name that parseDirection takes back.
QString MCPMainApp::directionText(quint8 code)
{
    switch (code) {
    case ObjectDataBase::DirectionTransmit:
        return QStringLiteral("Transmit");
    case ObjectDataBase::DirectionReceive:
        return QStringLiteral("Receive");
    default:
        return QStringLiteral("Invalid");
    }
}

// Null-tolerant wrapper: without a database the line counts as LineType::None. The leading :: is
// needed because the member has the same name as the free function and would otherwise hide it.
int MCPMainApp::lineTypeCode(ObjectDataBase* db, quint8 line)
{
    return ::lineTypeCode(db ? db->getLineType(line) : LineType::None);
}

QJsonObject MCPMainApp::schemaProperty(const QString& type, const QString& description)
{
    return QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("description"), description}};
}

// Adds inclusive bounds to a schema property. They tell the client what to send; the handlers
// still check the values themselves through mcpReadInt, so a changed limit has to be changed in
// both places.
QJsonObject MCPMainApp::integerProperty(const QString& description, qint64 minimum, qint64 maximum)
{
    QJsonObject property = schemaProperty(QStringLiteral("integer"), description);
    property.insert(QStringLiteral("minimum"), minimum);
    property.insert(QStringLiteral("maximum"), maximum);
    return property;
}

// The filter flag changes the description and nothing else. The enum must list the same spellings
// as parseDirection, which does the actual check.
QJsonObject MCPMainApp::directionProperty(bool filter)
{
    QJsonObject property = schemaProperty(
        QStringLiteral("string"),
        filter ? QStringLiteral("Filter by direction (omit for both)")
               : QStringLiteral("Part of the identity key - the same number can exist as both Transmit and Receive"));
    property.insert(QStringLiteral("enum"),
                    QJsonArray{QStringLiteral("Transmit"), QStringLiteral("Receive"), QStringLiteral("Invalid")});
    return property;
}

// Merges the named shared properties into a copy of the caller's object, so one base object can be
// extended several times for different tools without the results affecting each other.
QJsonObject MCPMainApp::withLineToolProperties(QJsonObject properties, const QStringList& names)
{
    // Built once, on the first call. Properties that several line tools have in common are
    // described here so that their texts and bounds agree between tools.
    static const QJsonObject shared{
        {QStringLiteral("line"), integerProperty(QStringLiteral("Line id (0-253)"), 0, McpRange::LineMax)},
        {QStringLiteral("description"),
         schemaProperty(QStringLiteral("string"), QStringLiteral("Descriptive text (optional)"))},
        {QStringLiteral("cycleTimeMs"),
         integerProperty(QStringLiteral("Cyclic transmission time in ms, 0 = acyclic (optional)"), 0,
                         McpRange::U16Max)},
        {QStringLiteral("inhibitTimeMs"),
         integerProperty(QStringLiteral("Inhibit time in ms (optional)"), 0, McpRange::U16Max)},
        {QStringLiteral("dataType"),
         integerProperty(QStringLiteral("CANopen datatype object index, decimal (e.g. 5 for UNSIGNED8)"), 0,
                         McpRange::U16Max)},
        {QStringLiteral("defaultValue"),
         schemaProperty(QStringLiteral("string"), QStringLiteral("Default value, e.g. \"0x0\" (optional)"))},
        {QStringLiteral("bitSize"),
         integerProperty(QStringLiteral("Bit length within the frame (optional)"), 0, McpRange::U16Max)},
        {QStringLiteral("bitPosition"),
         integerProperty(QStringLiteral("Bit offset within the frame (optional)"), 0, McpRange::U16Max)},
        {QStringLiteral("varname"),
         schemaProperty(QStringLiteral("string"), QStringLiteral("Mapped application variable name (optional)"))},
    };
    // A name that matches a key already in properties replaces that entry. A name absent from the
    // shared table yields an undefined value, and inserting that into a QJsonObject removes the
    // key instead of adding one, so a misspelt name raises no error.
    for (const QString& name : names)
        properties.insert(name, shared.value(name));
    return properties;
}

// toJson() returns UTF-8 bytes, so they are decoded as UTF-8 to keep non-ASCII names and
// descriptions intact.
QString MCPMainApp::compactJson(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString MCPMainApp::compactJson(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Transmit comes before Receive whatever the row order was, and two false flags give an empty
// array.
QJsonArray MCPMainApp::listDirections(bool transmit, bool receive)
{
    QJsonArray directions;
    if (transmit)
        directions.append(QStringLiteral("Transmit"));
    if (receive)
        directions.append(QStringLiteral("Receive"));
    return directions;
}

// Common start of the line tools: checks the project, the required arguments, the line, the number
// with its direction, the item, the database and finally the line type, filling key on the way.
// Callers send nothing after a null result, so a path that returns null must already have answered
// the request. On null, key may be partly filled and must not be used.
ObjectDataBase* MCPMainApp::beginLineTool(const QJsonValue& id, const QJsonObject& args, const QStringList& required,
                                          const QString& numberName, const QString& itemName, LineCheck check,
                                          bool lineMustExist, LineKey* key)
{
    if (!projectGuard(id) || !mcpCheckRequired(this, id, args, required))
        return nullptr;
    if (!mcpReadLine(this, id, args, QStringLiteral("line"), true, &key->line))
        return nullptr;
    qint64 value = 0;
    // An empty numberName stands for a tool that addresses the whole line, such as list_pgns.
    // Direction is read together with the number because the two form one identity, so such a tool
    // gets neither from here.
    if (!numberName.isEmpty()) {
        // The full 32-bit range is accepted here so that get, list and delete can address whatever
        // number is stored. The add tools narrow it afterwards to what J1939 allows.
        if (!mcpReadInt(this, id, args, numberName, 0, McpRange::U32Max, true, &value))
            return nullptr;
        key->number = quint32(value);
        if (!parseDirection(args.value(QStringLiteral("direction")).toString(), key->direction)) {
            sendError(id, kJ1939InvalidParams, QLatin1String(kInvalidDirection));
            return nullptr;
        }
    }
    // An item is read just for the tools that name one; for the SPN tools it is the SPN number.
    // The variable value is reused, as the number has already been copied into key.
    if (!itemName.isEmpty()) {
        if (!mcpReadInt(this, id, args, itemName, 0, McpRange::U32Max, true, &value))
            return nullptr;
        key->item = quint32(value);
    }
    ObjectDataBase* db = database();
    if (!db) {
        sendToolResult(id, QStringLiteral("Internal error: no database available."), true);
        return nullptr;
    }
    // With lineMustExist false, an unknown line is not stopped here and goes on to the line check.
    // Of the J1939 tools add_pgn asks for this test, and it then gets the clearer "does not exist"
    // message before the type is looked at.
    if (lineMustExist && !db->existsNode(key->line)) {
        sendToolResult(id, QStringLiteral("Line %1 does not exist.").arg(key->line), true);
        return nullptr;
    }
    // The check is a pointer to a member function, so the caller decides which kind of line is
    // required. It sends its own reply when it refuses, as requireJ1939Line does, so nothing is
    // added here.
    return (this->*check)(id, db, key->line) ? db : nullptr;
}

// Single exit for the tools that write. A successful change carries checkSummary() after a blank
// line, so the client sees the state of the project with the change applied; for that reason call
// this after the write. A failure sends its text alone, flagged as an error.
void MCPMainApp::answerChange(const QJsonValue& id, bool done, const QString& doneText, const QString& failText)
{
    if (done)
        sendToolResult(id, doneText + QStringLiteral("\n\n") + checkSummary(), false);
    else
        sendToolResult(id, failText, true);
}

bool MCPMainApp::readDirectionFilter(const QJsonValue& id, const QJsonObject& args, quint8* filter)
{
    *filter = 0;
    // An omitted direction is valid and leaves the filter at 0, the value for no filtering. False
    // is returned solely after an error has been sent, so the caller just returns.
    if (!args.contains(QStringLiteral("direction")))
        return true;
    if (parseDirection(args.value(QStringLiteral("direction")).toString(), *filter))
        return true;
    sendError(id, kJ1939InvalidParams, QLatin1String(kInvalidDirection));
    return false;
}

// Second, narrower reading of pgn for the tools that create something. beginLineTool has already
// stored the number in key after a 32-bit check; this call refuses what does not fit 18 bits.
// 262143 is the highest 18-bit number, so 262144 gets past beginLineTool and stops here.
bool MCPMainApp::readPgnNumber(const QJsonValue& id, const QJsonObject& args, qint64* number)
{
    return mcpReadInt(this, id, args, QStringLiteral("pgn"), 0, McpRange::PgnMax, true, number,
                      QStringLiteral("Invalid argument pgn: a PGN has 18 bits, expected an integer from 0 to %1")
                          .arg(McpRange::PgnMax));
}

bool MCPMainApp::readBitLayout(const QJsonValue& id, qint64 dataType, qint64 bitSize, qint64 bitPosition,
                               quint32 frameBits, const QString& frame)
{
    // Without a bit size the data type gives it.
    const qint64 size = bitSize != 0 ? bitSize : COHelper::getDataLengthBits(quint16(dataType));
    // The end is exclusive, and qint64 keeps the sum of two 16-bit values from overflowing. In a
    // 64-bit frame, position 56 with size 8 ends at 64 and fits; position 60 with size 8 ends at
    // 68 and is refused as "bits 60 to 67", beyond a frame that ends at bit 63.
    const qint64 end = bitPosition + size;
    if (end <= frameBits)
        return true;
    // With a size of 0, end - 1 would lie before the start, so the message repeats the position
    // instead. The frame text is inserted before the last number, so it must not contain a %
    // marker of its own, or the later arg() could fill that one.
    sendError(id, kJ1939InvalidParams,
              QStringLiteral("Invalid arguments bitPosition and bitSize: bits %1 to %2 lie beyond %3, which ends at "
                             "bit %4")
                  .arg(bitPosition)
                  .arg(size != 0 ? end - 1 : end)
                  .arg(frame)
                  .arg(frameBits - 1));
    return false;
}

bool MCPMainApp::requireJ1939Line(const QJsonValue& id, ObjectDataBase* db, quint8 line)
{
    // The build is tested before the line, so a build without J1939 support says so whatever type
    // the line has.
    if (!buildSupportsLineType(ProjectOptions::LineType::J1939)) {
        sendToolResult(id,
                       QStringLiteral("This build (%1) does not support J1939 tools.")
                           .arg(EditionInfo::current().displayName()),
                       true);
        return false;
    }
    // The numeric type code goes into the refusal so that the client can tell what kind of line it
    // addressed. The :: picks the free function, which takes a LineType, over the member that
    // takes a database and a line.
    const LineType type = db->getLineType(line);
    if (isJ1939(type))
        return true;
    sendToolResult(id,
                   QStringLiteral("Line %1 is not a J1939 line (lineTypeCode=%2) - this tool only applies to J1939 "
                                  "lines.")
                       .arg(line)
                       .arg(::lineTypeCode(type)),
                   true);
    return false;
}

// ---- tool list and dispatch ------------------------------------------------

QJsonArray MCPMainApp::j1939Tools() const
{
    // Base properties for the tools that address an existing PGN. The pgn range is the wide one,
    // matching what beginLineTool accepts.
    const QJsonObject key = withLineToolProperties(
        {{QStringLiteral("pgn"), integerProperty(QStringLiteral("PGN number, decimal"), 0, McpRange::U32Max)},
         {QStringLiteral("direction"), directionProperty(false)}},
        {QStringLiteral("line")});
    // A copy of key; inserting spn into it leaves key itself unchanged, so both can serve as bases
    // below.
    QJsonObject spnKey = key;
    spnKey.insert(QStringLiteral("spn"), integerProperty(QStringLiteral("SPN number, decimal"), 0, McpRange::U32Max));
    // A new PGN or SPN is a number of J1939's.
    const QJsonObject newPgn = integerProperty(QStringLiteral("PGN number, decimal (18 bits)"), 0, McpRange::PgnMax);
    // These lists tell the client what is mandatory, while the handlers enforce it with kPgnKey
    // and kSpnKey plus their extra names. Change both sides together, or the schema promises
    // something the call does not honour.
    const QJsonArray keyRequired{QStringLiteral("line"), QStringLiteral("pgn"), QStringLiteral("direction")};
    QJsonArray spnRequired = keyRequired;
    spnRequired.append(QStringLiteral("spn"));

    QJsonObject addPgn = withLineToolProperties(
        key, {QStringLiteral("description"), QStringLiteral("cycleTimeMs"), QStringLiteral("inhibitTimeMs")});
    // Replaces the 32-bit pgn property that came along from key with the 18-bit one, in line with
    // the check in readPgnNumber.
    addPgn.insert(QStringLiteral("pgn"), newPgn);
    addPgn.insert(QStringLiteral("name"), schemaProperty(QStringLiteral("string"), QStringLiteral("PGN name")));
    addPgn.insert(QStringLiteral("priority"),
                  integerProperty(QStringLiteral("J1939 priority, 0-7 (optional)"), 0, McpRange::PriorityMax));
    QJsonArray addPgnRequired = keyRequired;
    addPgnRequired.append(QStringLiteral("name"));

    QJsonObject addSpn = withLineToolProperties(
        spnKey, {QStringLiteral("dataType"), QStringLiteral("description"), QStringLiteral("defaultValue"),
                 QStringLiteral("bitSize"), QStringLiteral("bitPosition"), QStringLiteral("varname")});
    // Both numbers copied from spnKey are replaced by the narrower ranges, because add_spn creates
    // entries. The handler checks the same limits again.
    addSpn.insert(QStringLiteral("pgn"), newPgn);
    addSpn.insert(QStringLiteral("spn"),
                  integerProperty(QStringLiteral("SPN number, decimal (19 bits)"), 0, McpRange::SpnMax));
    addSpn.insert(QStringLiteral("name"), schemaProperty(QStringLiteral("string"), QStringLiteral("SPN name")));
    addSpn.insert(QStringLiteral("pos"),
                  integerProperty(QStringLiteral("Display order within the PGN (optional)"), 0, McpRange::U8Max));
    addSpn.insert(QStringLiteral("slotDf"),
                  integerProperty(QStringLiteral("NMEA2000/J1939 slot or dataformat code, opaque (optional)"), 0,
                                  McpRange::U16Max));
    QJsonArray addSpnRequired = spnRequired;
    addSpnRequired.append(QStringLiteral("name"));
    addSpnRequired.append(QStringLiteral("dataType"));

    // Not derived from key: here direction is an optional filter with its own description, not
    // part of an identity, and line is the sole required argument.
    const QJsonObject listPgns = withLineToolProperties(
        {{QStringLiteral("direction"), directionProperty(true)},
         {QStringLiteral("excludeSafety"),
          schemaProperty(QStringLiteral("boolean"), QStringLiteral("Exclude safety-relevant PGNs (default: false)"))}},
        {QStringLiteral("line")});

    // A plain function pointer that shortens the table below. This works because makeTool can be
    // called without an object, so it has to stay static.
    const auto tool = &MCPMainApp::makeTool;
    // The tool names must match the keys of the handler table in callJ1939Tool; a tool listed here
    // but absent there could be seen by clients but not dispatched by that function.
    return QJsonArray{
        tool(QStringLiteral("list_pgns"),
             QStringLiteral("List the J1939 PGNs defined on a line. Only valid for J1939 lines."), listPgns,
             QJsonArray{QStringLiteral("line")}),
        tool(QStringLiteral("get_pgn"),
             QStringLiteral("Get a J1939 PGN, including its SPNs, for a line. Only valid for J1939 lines."), key,
             keyRequired),
        tool(QStringLiteral("add_pgn"),
             QStringLiteral("Add a new J1939 PGN to a line. Fails if the (pgn, direction) already exists, or the "
                            "line isn't J1939. The line must already exist."),
             addPgn, addPgnRequired),
        tool(QStringLiteral("delete_pgn"), QStringLiteral("Delete a J1939 PGN and all its SPNs from a line."), key,
             keyRequired),
        tool(QStringLiteral("list_spns"),
             QStringLiteral("List the SPNs defined on a PGN. Only valid for J1939 lines."), key, keyRequired),
        tool(QStringLiteral("get_spn"), QStringLiteral("Get a single SPN of a PGN. Only valid for J1939 lines."),
             spnKey, spnRequired),
        tool(QStringLiteral("add_spn"),
             QStringLiteral("Add a new SPN to an existing PGN. Fails if the PGN doesn't exist yet, or the SPN "
                            "already exists."),
             addSpn, addSpnRequired),
        tool(QStringLiteral("delete_spn"), QStringLiteral("Delete a single SPN from a PGN."), spnKey, spnRequired),
    };
}

// Returns true when the name belongs to this group, even if the tool itself answered with an
// error. False means that nothing was sent and the request is still open, so the caller has to
// deal with it.
bool MCPMainApp::callJ1939Tool(const QString& name, const QJsonValue& id, const QJsonObject& args)
{
    using Handler = void (MCPMainApp::*)(const QJsonValue&, const QJsonObject&);
    static const QHash<QString, Handler> handlers{
        {QStringLiteral("list_pgns"), &MCPMainApp::handleListPgns},
        {QStringLiteral("get_pgn"), &MCPMainApp::handleGetPgn},
        {QStringLiteral("add_pgn"), &MCPMainApp::handleAddPgn},
        {QStringLiteral("delete_pgn"), &MCPMainApp::handleDeletePgn},
        {QStringLiteral("list_spns"), &MCPMainApp::handleListSpns},
        {QStringLiteral("get_spn"), &MCPMainApp::handleGetSpn},
        {QStringLiteral("add_spn"), &MCPMainApp::handleAddSpn},
        {QStringLiteral("delete_spn"), &MCPMainApp::handleDeleteSpn},
    };
    // An unknown name yields the null default, which must be tested before the call through the
    // member pointer.
    const Handler handler = handlers.value(name, nullptr);
    if (!handler)
        return false;
    (this->*handler)(id, args);
    return true;
}

// ---- handlers ----------------------------------------------------------------

namespace {

// Required arguments of the tools that address one PGN or one SPN. The add handlers append their
// extra names to a copy.
const QStringList kPgnKey{QStringLiteral("line"), QStringLiteral("pgn"), QStringLiteral("direction")};
const QStringList kSpnKey{QStringLiteral("line"), QStringLiteral("pgn"), QStringLiteral("direction"),
                          QStringLiteral("spn")};

} // namespace

void MCPMainApp::handleListPgns(const QJsonValue& id, const QJsonObject& args)
{
    LineKey key;
    ObjectDataBase* db = beginLineTool(id, args, {QStringLiteral("line")}, QString(), QString(),
                                       &MCPMainApp::requireJ1939Line, false, &key);
    quint8 filter = 0;
    bool excludeSafety = false;
    // The order matters: a null db means the request is already answered, and short-circuiting
    // keeps the later readers from sending a second reply. The same holds when one of the readers
    // fails.
    if (!db || !readDirectionFilter(id, args, &filter)
        || !mcpReadBool(this, id, args, QStringLiteral("excludeSafety"), false, &excludeSafety))
        return;

    // One pass over the line's rows, which are in (number, direction) order;
    // a number is listed when one of its rows passes the filters.
    ProjectSnapshot rows;
    if (!db->getLineRows(key.line, ProjectSnapshot::J1939, rows)) {
        sendToolResult(id, QStringLiteral("Failed to read the PGNs of line %1.").arg(key.line), true);
        return;
    }
    const QMap<quint64, QList<ProjectSnapshot::PgnRow>>& groups = rows.line(key.line).pgns;
    // Works on single rows, not on numbers: with excludeSafety set, a PGN number stays listed if
    // one of its directions has issafe equal to 0.
    const auto accept = [excludeSafety](const ProjectSnapshot::PgnRow& row) {
        return !excludeSafety || row.data.issafe == 0;
    };
    // groups.size() counts the numbers before filtering, so fewer entries than that may be
    // written. Entries are written straight to out without building a QJsonArray first.
    sendToolList(id, groups.size(), [&](auto& out) {
        McpJsonText::forEachListedNumber(groups, filter, accept, [&](quint32 number, const ObjectDataBase::PGN* transmit,
                                                                     const ObjectDataBase::PGN* receive) {
            out.beginEntry();
            // The keys are written in alphabetical order, the order in which QJsonObject would
            // also put them out. Keep to it when adding a key, so that this list reads like the
            // replies built through compactJson.
            out.key(QLatin1String("directions"));
            out.directions(transmit, receive);
            out.key(QLatin1String("name"));
            // One entry covers both directions but has room for one name: the transmit name wins,
            // the receive name is used when there is no transmit row, and "-" stands in when there
            // is neither.
            out.string(transmit ? transmit->name : receive ? receive->name : QStringLiteral("-"));
            out.key(QLatin1String("pgn"));
            out.number(number);
            out.endEntry();
        });
    });
}

void MCPMainApp::handleGetPgn(const QJsonValue& id, const QJsonObject& args)
{
    LineKey key;
    ObjectDataBase* db = beginLineTool(id, args, kPgnKey, QStringLiteral("pgn"), QString(),
                                       &MCPMainApp::requireJ1939Line, false, &key);
    if (!db)
        return;
    ObjectDataBase::PGN pgn;
    if (!db->getPGNData(key.line, key.number, key.direction, pgn)) {
        sendToolResult(id, pgnMessage(key, QStringLiteral("does not exist on")), true);
        return;
    }
    QJsonArray spns;
    // An SPN whose data cannot be read is left out, and the rest of the reply is still sent.
    for (const quint32 number : db->getSPNs(key.line, key.number, key.direction)) {
        ObjectDataBase::SPN spn;
        if (db->getSPNData(key.line, key.number, key.direction, number, spn))
            spns.append(spnToJson(number, spn));
    }
    const QJsonObject result{{QStringLiteral("line"), key.line},
                             {QStringLiteral("pgn"), qint64(key.number)},
                             {QStringLiteral("direction"), directionText(pgn.direction)},
                             {QStringLiteral("name"), pgn.name},
                             {QStringLiteral("description"), pgn.desc},
                             {QStringLiteral("priority"), pgn.priority},
                             {QStringLiteral("cycleTimeMs"), pgn.cycletime_ms},
                             {QStringLiteral("inhibitTimeMs"), pgn.inhibittime_ms},
                             {QStringLiteral("spns"), spns}};
    sendToolResult(id, compactJson(result), false);
}

void MCPMainApp::handleAddPgn(const QJsonValue& id, const QJsonObject& args)
{
    LineKey key;
    // The line has to exist already, hence the true flag. name is required in addition to the key.
    ObjectDataBase* db = beginLineTool(id, args, kPgnKey + QStringList{QStringLiteral("name")}, QStringLiteral("pgn"),
                                       QString(), &MCPMainApp::requireJ1939Line, true, &key);
    ObjectDataBase::PGN pgn;
    qint64 priority = 0;
    qint64 cycleTime = 0;
    qint64 inhibitTime = 0;
    qint64 number = 0;
    // All arguments are read before the database is touched, so a bad one leaves no half-made PGN
    // behind. number serves the 18-bit check alone; the code below goes on with key.number, which
    // was read from the same argument.
    if (!db || !readPgnNumber(id, args, &number) || !mcpReadString(this, id, args, QStringLiteral("name"), true, &pgn.name)
        || !mcpReadString(this, id, args, QStringLiteral("description"), false, &pgn.desc)
        || !mcpReadInt(this, id, args, QStringLiteral("priority"), 0, McpRange::PriorityMax, false, &priority,
                       QStringLiteral("Invalid argument priority: a J1939 priority has 3 bits, expected an integer "
                                      "from 0 to %1")
                           .arg(J1939Limits::PriorityMax))
        || !mcpReadInt(this, id, args, QStringLiteral("cycleTimeMs"), 0, McpRange::U16Max, false, &cycleTime)
        || !mcpReadInt(this, id, args, QStringLiteral("inhibitTimeMs"), 0, McpRange::U16Max, false, &inhibitTime))
        return;
    // Direction is part of the identity, so a PGN number that exists as Transmit can still be
    // added as Receive.
    if (db->existsPGN(key.line, key.number, key.direction)) {
        sendToolResult(id, pgnMessage(key, QStringLiteral("already exists on")), true);
        return;
    }
    // The narrowing casts lose nothing, because the reads above have bounded the values. A new
    // limit there must still fit the field type here.
    pgn.direction = key.direction;
    pgn.priority = quint8(priority);
    pgn.cycletime_ms = quint16(cycleTime);
    pgn.inhibittime_ms = quint16(inhibitTime);
    db->addPGN(key.line, key.number, pgn);
    // Success is judged by looking the PGN up again after the write, not by a result of addPGN, so
    // a write that did not take effect is reported as a failure.
    answerChange(id, db->existsPGN(key.line, key.number, key.direction), pgnMessage(key, QStringLiteral("added on")),
                 QStringLiteral("Failed to add %1 on line %2.").arg(pgnText(key)).arg(key.line));
}

void MCPMainApp::handleDeletePgn(const QJsonValue& id, const QJsonObject& args)
{
    LineKey key;
    ObjectDataBase* db = beginLineTool(id, args, kPgnKey, QStringLiteral("pgn"), QString(),
                                       &MCPMainApp::requireJ1939Line, false, &key);
    if (!db)
        return;
    // Tested first so that a PGN that was never there gets its own message and is not reported as
    // a failed delete.
    if (!db->existsPGN(key.line, key.number, key.direction)) {
        sendToolResult(id, pgnMessage(key, QStringLiteral("does not exist on")), true);
        return;
    }
    // A refused write (a generation holding the database) must not read as done.
    const bool done =
        db->deletePGN(key.line, key.number, key.direction) && !db->existsPGN(key.line, key.number, key.direction);
    answerChange(id, done, pgnMessage(key, QStringLiteral("deleted from")),
                 QStringLiteral("Failed to delete %1 from line %2.").arg(pgnText(key)).arg(key.line));
}

void MCPMainApp::handleListSpns(const QJsonValue& id, const QJsonObject& args)
{
    LineKey key;
    ObjectDataBase* db = beginLineTool(id, args, kPgnKey, QStringLiteral("pgn"), QString(),
                                       &MCPMainApp::requireJ1939Line, false, &key);
    if (!db)
        return;
    QJsonArray entries;
    // Gives number and name alone; the full data comes from get_spn or get_pgn. With nothing to
    // list the reply is the empty array "[]".
    for (const quint32 number : db->getSPNs(key.line, key.number, key.direction)) {
        ObjectDataBase::SPN spn;
        if (db->getSPNData(key.line, key.number, key.direction, number, spn))
            entries.append(QJsonObject{{QStringLiteral("spn"), qint64(number)}, {QStringLiteral("name"), spn.name}});
    }
    sendToolResult(id, compactJson(entries), false);
}

void MCPMainApp::handleGetSpn(const QJsonValue& id, const QJsonObject& args)
{
    LineKey key;
    ObjectDataBase* db = beginLineTool(id, args, kSpnKey, QStringLiteral("pgn"), QStringLiteral("spn"),
                                       &MCPMainApp::requireJ1939Line, false, &key);
    if (!db)
        return;
    ObjectDataBase::SPN spn;
    // There is no separate test for the PGN: when the lookup finds nothing, the message names the
    // SPN together with its PGN, direction and line.
    if (!db->getSPNData(key.line, key.number, key.direction, key.item, spn)) {
        sendToolResult(id, spnMessage(key, QStringLiteral("does not exist on")), true);
        return;
    }
    sendToolResult(id, compactJson(spnToJson(key.item, spn)), false);
}

void MCPMainApp::handleAddSpn(const QJsonValue& id, const QJsonObject& args)
{
    LineKey key;
    // lineMustExist can stay false because the existsPGN test further down has to succeed before
    // anything is written.
    ObjectDataBase* db =
        beginLineTool(id, args, kSpnKey + QStringList{QStringLiteral("name"), QStringLiteral("dataType")},
                      QStringLiteral("pgn"), QStringLiteral("spn"), &MCPMainApp::requireJ1939Line, false, &key);
    ObjectDataBase::SPN spn;
    qint64 dataType = 0;
    qint64 pos = 0;
    qint64 bitSize = 0;
    qint64 bitPosition = 0;
    qint64 slotDf = 0;
    qint64 number = 0;
    // number takes the PGN and then the SPN, each just for its range check, as key already holds
    // both. readBitLayout comes last because it needs dataType, bitSize and bitPosition. The limit
    // is the longest message and not one 8-byte frame: 1785 bytes are 14280 bits, so a 16-bit SPN
    // fits at position 14264 and is refused at 14265.
    if (!db || !readPgnNumber(id, args, &number)
        || !mcpReadInt(this, id, args, QStringLiteral("spn"), 0, McpRange::SpnMax, true, &number,
                       QStringLiteral("Invalid argument spn: an SPN has 19 bits, expected an integer from 0 to %1")
                           .arg(McpRange::SpnMax))
        || !mcpReadString(this, id, args, QStringLiteral("name"), true, &spn.name)
        || !mcpReadDataType(this, id, args, QStringLiteral("dataType"), true, &dataType)
        || !mcpReadString(this, id, args, QStringLiteral("description"), false, &spn.desc)
        || !mcpReadString(this, id, args, QStringLiteral("defaultValue"), false, &spn.defaultvalue)
        || !mcpReadInt(this, id, args, QStringLiteral("pos"), 0, McpRange::U8Max, false, &pos)
        || !mcpReadInt(this, id, args, QStringLiteral("bitSize"), 0, McpRange::U16Max, false, &bitSize)
        || !mcpReadInt(this, id, args, QStringLiteral("bitPosition"), 0, McpRange::U16Max, false, &bitPosition)
        || !mcpReadInt(this, id, args, QStringLiteral("slotDf"), 0, McpRange::U16Max, false, &slotDf)
        || !mcpReadString(this, id, args, QStringLiteral("varname"), false, &spn.varname)
        || !readBitLayout(id, dataType, bitSize, bitPosition, J1939Limits::MessageBits,
                          QStringLiteral("the longest J1939 message (1785 bytes)")))
        return;
    // The parent PGN is tested before the duplicate SPN, so a client that skipped add_pgn learns
    // which step it has to do first.
    if (!db->existsPGN(key.line, key.number, key.direction)) {
        sendToolResult(id, pgnMessage(key, QStringLiteral("does not exist on")), true);
        return;
    }
    if (db->existsSPN(key.line, key.number, key.item, key.direction)) {
        sendToolResult(id, spnMessage(key, QStringLiteral("already exists on")), true);
        return;
    }
    spn.datatype = quint16(dataType);
    spn.pos = quint8(pos);
    // The size is stored as given: a 0 stays 0 here, although readBitLayout used the length of the
    // data type for its check.
    spn.bitsize = quint16(bitSize);
    spn.bitposition = quint16(bitPosition);
    spn.slot_df = quint16(slotDf);
    // addSPN and deleteSPN take the direction before the SPN number, existsSPN takes it after.
    // Both are integers that convert silently, so a swapped pair would compile and address the
    // wrong entry.
    db->addSPN(key.line, key.number, key.direction, key.item, spn);
    answerChange(id, db->existsSPN(key.line, key.number, key.item, key.direction),
                 spnMessage(key, QStringLiteral("added on")),
                 QStringLiteral("Failed to add SPN %1 on %2, line %3.").arg(key.item).arg(pgnText(key)).arg(key.line));
}

void MCPMainApp::handleDeleteSpn(const QJsonValue& id, const QJsonObject& args)
{
    LineKey key;
    ObjectDataBase* db = beginLineTool(id, args, kSpnKey, QStringLiteral("pgn"), QStringLiteral("spn"),
                                       &MCPMainApp::requireJ1939Line, false, &key);
    if (!db)
        return;
    if (!db->existsSPN(key.line, key.number, key.item, key.direction)) {
        sendToolResult(id, spnMessage(key, QStringLiteral("does not exist on")), true);
        return;
    }
    // Done means that the delete was accepted and that the SPN is really gone afterwards. The
    // second lookup is skipped when deleteSPN already reports failure.
    const bool done = db->deleteSPN(key.line, key.number, key.direction, key.item)
                      && !db->existsSPN(key.line, key.number, key.item, key.direction);
    answerChange(id, done, spnMessage(key, QStringLiteral("deleted from")),
                 QStringLiteral("Failed to delete SPN %1 from %2, line %3.")
                     .arg(key.item)
                     .arg(pgnText(key))
                     .arg(key.line));
}
