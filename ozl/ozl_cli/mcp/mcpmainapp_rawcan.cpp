// MCP tools for the raw CAN identifiers (CAN-IDs) and their data elements of
// a CAN line.

#include "mcpmainapp.h"

#include "mcparguments.h"
#include "mcpjsontext.h"
#include "objectdatabase.h"
#include "projectoptions.h"
#include "projectsnapshot.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace {

// The payload of the largest CAN frame (CAN FD: 64 bytes).
constexpr quint32 CanFdFrameBits = 64 * 8;

// A CAN-ID row is found by line, number and direction together, so one number can stand on a line
// once per direction. The handlers hand these names to beginLineTool(); rawCanTools() spells the
// same names in the schemas, so a change here has to be made there too.
const QStringList kCanIdKey{QStringLiteral("line"), QStringLiteral("canId"), QStringLiteral("direction")};
// A data element adds its own number to the key of its CAN-ID, so the same element number can be
// used again under another CAN-ID or direction.
const QStringList kDataElementKey{QStringLiteral("line"), QStringLiteral("canId"), QStringLiteral("direction"),
                                  QStringLiteral("number")};

// Uses the keys that add_data_element takes as arguments, so that an answer can serve as the
// pattern for a new call. The data type is the exception: it is given as the stored number under
// dataTypeCode instead of dataType.
QJsonObject dataElementToJson(quint32 number, const ObjectDataBase::DataElement& element)
{
    // QJsonValue has no constructor for quint32, so the plain value would be ambiguous between its
    // number types; qint64 holds the whole range up to 4294967295.
    return QJsonObject{{QStringLiteral("number"), qint64(number)},
                       {QStringLiteral("name"), element.name},
                       {QStringLiteral("description"), element.desc},
                       {QStringLiteral("dataTypeCode"), element.datatype},
                       {QStringLiteral("defaultValue"), element.defaultvalue},
                       {QStringLiteral("pos"), element.pos},
                       {QStringLiteral("bitSize"), element.bitsize},
                       {QStringLiteral("bitPosition"), element.bitpos},
                       {QStringLiteral("varname"), element.varname}};
}

// Names a CAN-ID together with its direction, since the number alone does not tell which of two
// rows is meant.
QString canIdKeyText(const MCPMainApp::LineKey& key)
{
    return QStringLiteral("CAN-ID %1 (%2)")
        .arg(MCPMainApp::canIdText(key.number), MCPMainApp::directionText(key.direction));
}

// "CAN-ID %1 (%2) <what> line %3."
QString canIdMessage(const MCPMainApp::LineKey& key, const QString& what)
{
    // Both strings go in with one arg() call, which replaces %1 and %2 in a single pass; a percent
    // sign in the first text is therefore not taken for a marker. The line then fills %3.
    return QStringLiteral("%1 %2 line %3.").arg(canIdKeyText(key), what).arg(key.line);
}

// "Data element %1 <what> CAN-ID %2 (%3), line %4."
QString elementMessage(const MCPMainApp::LineKey& key, const QString& what)
{
    return QStringLiteral("Data element %1 %2 %3, line %4.").arg(key.item).arg(what, canIdKeyText(key)).arg(key.line);
}

} // namespace

QString MCPMainApp::canIdText(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 0, 16).toUpper();
}

// Gate that every handler here passes to beginLineTool(). True lets the call go on; false means
// that the error answer has already been sent, so the same id must not be answered again.
bool MCPMainApp::requireRawCanLine(const QJsonValue& id, ObjectDataBase* db, quint8 line)
{
    const LineType type = db->getLineType(line);
    // Both tests have to hold: a raw CAN line is still refused when this build does not support
    // its type.
    if (isRawCan(type) && buildSupportsLineType(type))
        return true;
    sendToolResult(id,
                   QStringLiteral("Line %1 is not a RAW-CAN-compatible line for this build (%2, lineTypeCode=%3).")
                       .arg(line)
                       .arg(EditionInfo::current().displayName())
                       .arg(::lineTypeCode(type)),
                   true);
    return false;
}

// ---- tool list and dispatch ------------------------------------------------

QJsonArray MCPMainApp::rawCanTools() const
{
    // The schemas grow from one base: the element and add variants are copies of key with more
    // entries. Qt's JSON types copy on write, so a later insert() or append() on a copy leaves key
    // and keyRequired as they are.
    const QJsonObject key = withLineToolProperties(
        {{QStringLiteral("canId"), integerProperty(QStringLiteral("Raw CAN-ID, decimal"), 0, McpRange::U32Max)},
         {QStringLiteral("direction"), directionProperty(false)}},
        {QStringLiteral("line")});
    const QJsonArray keyRequired{QStringLiteral("line"), QStringLiteral("canId"), QStringLiteral("direction")};
    QJsonObject elementKey = key;
    elementKey.insert(QStringLiteral("number"),
                      integerProperty(QStringLiteral("Data element number within this CAN-ID, decimal"), 0,
                                      McpRange::U32Max));
    QJsonArray elementRequired = keyRequired;
    elementRequired.append(QStringLiteral("number"));

    QJsonObject addCanId = withLineToolProperties(
        key, {QStringLiteral("description"), QStringLiteral("cycleTimeMs"), QStringLiteral("inhibitTimeMs")});
    // insert() replaces the canId entry taken over from key, which narrows the range from 32 bits
    // to McpRange::CanIdMax for this tool alone. handleAddCanId() checks the same limit again when
    // the call arrives.
    addCanId.insert(QStringLiteral("canId"),
                    integerProperty(QStringLiteral("Raw CAN-ID, decimal"), 0, McpRange::CanIdMax));
    addCanId.insert(QStringLiteral("name"), schemaProperty(QStringLiteral("string"), QStringLiteral("CAN-ID name")));
    QJsonArray addCanIdRequired = keyRequired;
    addCanIdRequired.append(QStringLiteral("name"));

    QJsonObject addElement = withLineToolProperties(
        elementKey, {QStringLiteral("dataType"), QStringLiteral("description"), QStringLiteral("defaultValue"),
                     QStringLiteral("bitSize"), QStringLiteral("bitPosition"), QStringLiteral("varname")});
    addElement.insert(QStringLiteral("name"),
                      schemaProperty(QStringLiteral("string"), QStringLiteral("Data element name")));
    addElement.insert(QStringLiteral("pos"),
                      integerProperty(QStringLiteral("Display order within the CAN-ID (optional)"), 0,
                                      McpRange::U8Max));
    QJsonArray addElementRequired = elementRequired;
    // Beyond the key, handleAddDataElement() demands exactly name and dataType; this list and the
    // one in the handler have to stay the same.
    addElementRequired.append(QStringLiteral("name"));
    addElementRequired.append(QStringLiteral("dataType"));

    // Only line is required here, so a call may leave direction out; in the other schemas
    // direction is part of the row key.
    const QJsonObject list =
        withLineToolProperties({{QStringLiteral("direction"), directionProperty(true)}}, {QStringLiteral("line")});

    // makeTool is a static member, so its address is a plain function pointer that can be called
    // by this short name.
    const auto tool = &MCPMainApp::makeTool;
    // Each name listed here needs an entry in the handler table of callRawCanTool(); without one,
    // a tool would be offered whose call is not found there.
    return QJsonArray{
        tool(QStringLiteral("list_can_ids"),
             QStringLiteral("List the raw CAN-IDs defined on a line. Only valid for RAW-CAN-compatible lines."), list,
             QJsonArray{QStringLiteral("line")}),
        tool(QStringLiteral("get_can_id"),
             QStringLiteral("Get a raw CAN-ID, including its data elements, for a line. Only valid for "
                            "RAW-CAN-compatible lines."),
             key, keyRequired),
        tool(QStringLiteral("add_can_id"),
             QStringLiteral("Add a new raw CAN-ID to a line. Fails if the (canId, direction) already exists, or the "
                            "line isn't RAW-CAN-compatible. The line must already exist."),
             addCanId, addCanIdRequired),
        tool(QStringLiteral("delete_can_id"),
             QStringLiteral("Delete a raw CAN-ID and all its data elements from a line."), key, keyRequired),
        tool(QStringLiteral("add_data_element"),
             QStringLiteral("Add a new data element to an existing raw CAN-ID. Fails if the CAN-ID doesn't exist "
                            "yet, or the data element number already exists."),
             addElement, addElementRequired),
        tool(QStringLiteral("delete_data_element"), QStringLiteral("Delete a single data element from a raw CAN-ID."),
             elementKey, elementRequired),
    };
}

// Runs the handler registered for the name. Returns false without sending anything when the name
// is not in the table, and true once a handler has run, also when that handler answered with an
// error.
bool MCPMainApp::callRawCanTool(const QString& name, const QJsonValue& id, const QJsonObject& args)
{
    using Handler = void (MCPMainApp::*)(const QJsonValue&, const QJsonObject&);
    // Built on the first call and only read afterwards. The entries are pointers to members, so
    // the table depends on no object; the call below binds the handler to this one.
    static const QHash<QString, Handler> handlers{
        {QStringLiteral("list_can_ids"), &MCPMainApp::handleListCanIds},
        {QStringLiteral("get_can_id"), &MCPMainApp::handleGetCanId},
        {QStringLiteral("add_can_id"), &MCPMainApp::handleAddCanId},
        {QStringLiteral("delete_can_id"), &MCPMainApp::handleDeleteCanId},
        {QStringLiteral("add_data_element"), &MCPMainApp::handleAddDataElement},
        {QStringLiteral("delete_data_element"), &MCPMainApp::handleDeleteDataElement},
    };
    const Handler handler = handlers.value(name, nullptr);
    if (!handler)
        return false;
    (this->*handler)(id, args);
    return true;
}

// ---- handlers ----------------------------------------------------------------

void MCPMainApp::handleListCanIds(const QJsonValue& id, const QJsonObject& args)
{
    LineKey key;
    // A null result ends the handler with no answer of its own. The two empty names stand where
    // other handlers pass "canId" and "number": a listing has no single row, so only key.line is
    // used below.
    ObjectDataBase* db = beginLineTool(id, args, {QStringLiteral("line")}, QString(), QString(),
                                       &MCPMainApp::requireRawCanLine, false, &key);
    quint8 filter = 0;
    if (!db || !readDirectionFilter(id, args, &filter))
        return;

    // The rows of the line are fetched in one read, so the listing needs no further database call
    // for each CAN-ID.
    ProjectSnapshot rows;
    if (!db->getLineRows(key.line, ProjectSnapshot::RawCan, rows)) {
        sendToolResult(id, QStringLiteral("Failed to read the CAN-IDs of line %1.").arg(key.line), true);
        return;
    }
    const QMap<quint64, QList<ProjectSnapshot::CanIdRow>>& groups = rows.line(key.line).canIds;
    // This row test accepts each row, which leaves the choice to the direction filter.
    const auto any = [](const ProjectSnapshot::CanIdRow&) { return true; };
    sendToolList(id, groups.size(), [&](auto& out) {
        // The rows of one number arrive together, so a CAN-ID defined in both directions gives one
        // entry and not two. Either pointer can be null, which the choice of the name below allows
        // for.
        McpJsonText::forEachListedNumber(groups, filter, any, [&](quint32 value, const ObjectDataBase::CANID* transmit,
                                                                  const ObjectDataBase::CANID* receive) {
            out.beginEntry();
            out.key(QLatin1String("canId"));
            out.hex(value, 0);
            // The decimal form is the one that the other tools take as canId, so a client can pass
            // it on unchanged.
            out.key(QLatin1String("canIdDec"));
            out.number(value);
            out.key(QLatin1String("directions"));
            out.directions(transmit, receive);
            out.key(QLatin1String("name"));
            // The transmit row names the entry if there is one, else the receive row. If the
            // transmit row is called A and the receive row B, the entry shows A; B is then seen
            // only with get_can_id for the receive direction.
            out.string(transmit ? transmit->name : receive ? receive->name : QStringLiteral("-"));
            out.endEntry();
        });
    });
}

void MCPMainApp::handleGetCanId(const QJsonValue& id, const QJsonObject& args)
{
    LineKey key;
    ObjectDataBase* db = beginLineTool(id, args, kCanIdKey, QStringLiteral("canId"), QString(),
                                       &MCPMainApp::requireRawCanLine, false, &key);
    if (!db)
        return;
    ObjectDataBase::CANID canId;
    // Serves as existence test and read in one: canId is used only after this call has succeeded.
    if (!db->getCANIDData(key.line, key.number, key.direction, canId)) {
        sendToolResult(id, canIdMessage(key, QStringLiteral("does not exist on")), true);
        return;
    }
    QJsonArray elements;
    for (const quint32 number : db->getDataElements(key.line, key.number, key.direction)) {
        ObjectDataBase::DataElement element;
        // An element whose data cannot be read is left out and the others are still returned, so
        // the array can be shorter than the list of numbers.
        if (db->getDataElementData(key.line, key.number, key.direction, number, element))
            elements.append(dataElementToJson(number, element));
    }
    // Line and number repeat the key of the call, while direction, name and times come from the
    // stored record.
    const QJsonObject result{{QStringLiteral("line"), key.line},
                             {QStringLiteral("canId"), canIdText(key.number)},
                             {QStringLiteral("canIdDec"), qint64(key.number)},
                             {QStringLiteral("direction"), directionText(canId.direction)},
                             {QStringLiteral("name"), canId.name},
                             {QStringLiteral("description"), canId.desc},
                             {QStringLiteral("cycleTimeMs"), canId.cycletime_ms},
                             {QStringLiteral("inhibitTimeMs"), canId.inhibittime_ms},
                             {QStringLiteral("dataElements"), elements}};
    sendToolResult(id, compactJson(result), false);
}

void MCPMainApp::handleAddCanId(const QJsonValue& id, const QJsonObject& args)
{
    LineKey key;
    ObjectDataBase* db =
        beginLineTool(id, args, kCanIdKey + QStringList{QStringLiteral("name")}, QStringLiteral("canId"), QString(),
                      &MCPMainApp::requireRawCanLine, true, &key);
    ObjectDataBase::CANID canId;
    qint64 cycleTime = 0;
    qint64 inhibitTime = 0;
    // Takes part only in the range check below; the value that is looked up and stored is
    // key.number.
    qint64 number = 0;
    // A new row holds only what the pages and generators read; get and
    // delete still reach any stored value.
    if (!db
        || !mcpReadInt(this, id, args, QStringLiteral("canId"), 0, McpRange::CanIdMax, true, &number,
                       QStringLiteral("Invalid argument canId: an identifier has at most 29 bits (0x1FFFFFFF), "
                                      "plus 0x20000000 for an extended one, expected an integer from 0 to %1")
                           .arg(McpRange::CanIdMax))
        || !mcpReadString(this, id, args, QStringLiteral("name"), true, &canId.name)
        || !mcpReadString(this, id, args, QStringLiteral("description"), false, &canId.desc)
        || !mcpReadInt(this, id, args, QStringLiteral("cycleTimeMs"), 0, McpRange::U16Max, false, &cycleTime)
        || !mcpReadInt(this, id, args, QStringLiteral("inhibitTimeMs"), 0, McpRange::U16Max, false, &inhibitTime))
        return;
    // This test also gives the lookup after the write its meaning: with a row already there,
    // existsCANID() would report success even if nothing had been added.
    if (db->existsCANID(key.line, key.number, key.direction)) {
        sendToolResult(id, canIdMessage(key, QStringLiteral("already exists on")), true);
        return;
    }
    // The number and direction go into the record as well, so that the record agrees with the key
    // it is stored and looked up under.
    canId.id = key.number;
    canId.direction = key.direction;
    // The reads above limit both times to McpRange::U16Max, so the casts to 16 bits lose nothing.
    canId.cycletime_ms = quint16(cycleTime);
    canId.inhibittime_ms = quint16(inhibitTime);
    db->addCANID(key.line, key.number, canId);
    // No result of addCANID() is used, so success is judged by looking the row up again.
    answerChange(id, db->existsCANID(key.line, key.number, key.direction),
                 canIdMessage(key, QStringLiteral("added on")),
                 QStringLiteral("Failed to add %1 on line %2.").arg(canIdKeyText(key)).arg(key.line));
}

void MCPMainApp::handleDeleteCanId(const QJsonValue& id, const QJsonObject& args)
{
    LineKey key;
    ObjectDataBase* db = beginLineTool(id, args, kCanIdKey, QStringLiteral("canId"), QString(),
                                       &MCPMainApp::requireRawCanLine, false, &key);
    if (!db)
        return;
    // A missing row is answered as an error, so that "deleted from" is said only of a row that was
    // there before.
    if (!db->existsCANID(key.line, key.number, key.direction)) {
        sendToolResult(id, canIdMessage(key, QStringLiteral("does not exist on")), true);
        return;
    }
    // A refused write (a generation holding the database) must not read as done.
    const bool done = db->deleteCANID(key.line, key.number, key.direction)
                      && !db->existsCANID(key.line, key.number, key.direction);
    answerChange(id, done, canIdMessage(key, QStringLiteral("deleted from")),
                 QStringLiteral("Failed to delete %1 from line %2.").arg(canIdKeyText(key)).arg(key.line));
}

void MCPMainApp::handleAddDataElement(const QJsonValue& id, const QJsonObject& args)
{
    LineKey key;
    ObjectDataBase* db =
        beginLineTool(id, args, kDataElementKey + QStringList{QStringLiteral("name"), QStringLiteral("dataType")},
                      QStringLiteral("canId"), QStringLiteral("number"), &MCPMainApp::requireRawCanLine, false, &key);
    ObjectDataBase::DataElement element;
    qint64 dataType = 0;
    qint64 pos = 0;
    qint64 bitSize = 0;
    qint64 bitPosition = 0;
    // The chain stops at the first read that fails. readBitLayout() stands last because it needs
    // type, size and position together; its limit is the 64 * 8 = 512 bits of a CAN FD payload.
    if (!db || !mcpReadString(this, id, args, QStringLiteral("name"), true, &element.name)
        || !mcpReadDataType(this, id, args, QStringLiteral("dataType"), true, &dataType)
        || !mcpReadString(this, id, args, QStringLiteral("description"), false, &element.desc)
        || !mcpReadString(this, id, args, QStringLiteral("defaultValue"), false, &element.defaultvalue)
        || !mcpReadInt(this, id, args, QStringLiteral("pos"), 0, McpRange::U8Max, false, &pos)
        || !mcpReadInt(this, id, args, QStringLiteral("bitSize"), 0, McpRange::U16Max, false, &bitSize)
        || !mcpReadInt(this, id, args, QStringLiteral("bitPosition"), 0, McpRange::U16Max, false, &bitPosition)
        || !mcpReadString(this, id, args, QStringLiteral("varname"), false, &element.varname)
        || !readBitLayout(id, dataType, bitSize, bitPosition, CanFdFrameBits,
                          QStringLiteral("the largest CAN frame (64 bytes)")))
        return;
    // The CAN-ID is tested before the element, so that a wrong canId or direction is reported as
    // such and not as a failed write.
    if (!db->existsCANID(key.line, key.number, key.direction)) {
        sendToolResult(id, canIdMessage(key, QStringLiteral("does not exist on")), true);
        return;
    }
    ObjectDataBase::DataElement existing;
    // The lookup is used only for its result. It has to come before the write, as the element
    // found afterwards could otherwise be an old one.
    if (db->getDataElementData(key.line, key.number, key.direction, key.item, existing)) {
        sendToolResult(id, elementMessage(key, QStringLiteral("already exists on")), true);
        return;
    }
    // The numbers are copied after the checks: pos is limited to McpRange::U8Max, size and
    // position to McpRange::U16Max, so these narrowing casts keep the values.
    element.datatype = quint16(dataType);
    element.pos = quint8(pos);
    element.bitsize = quint16(bitSize);
    element.bitpos = quint16(bitPosition);
    db->addDataElement(key.line, key.number, key.direction, key.item, element);
    ObjectDataBase::DataElement written;
    // The answer rests on reading the element back, not on a result of addDataElement().
    answerChange(id, db->getDataElementData(key.line, key.number, key.direction, key.item, written),
                 elementMessage(key, QStringLiteral("added on")),
                 QStringLiteral("Failed to add data element %1 on %2, line %3.")
                     .arg(key.item)
                     .arg(canIdKeyText(key))
                     .arg(key.line));
}

void MCPMainApp::handleDeleteDataElement(const QJsonValue& id, const QJsonObject& args)
{
    LineKey key;
    ObjectDataBase* db = beginLineTool(id, args, kDataElementKey, QStringLiteral("canId"), QStringLiteral("number"),
                                       &MCPMainApp::requireRawCanLine, false, &key);
    if (!db)
        return;
    // Receives the data of both lookups, before and after the delete; its contents are not used.
    ObjectDataBase::DataElement element;
    // The CAN-ID has no test of its own here, so a call with an unknown CAN-ID gets this message
    // as well.
    if (!db->getDataElementData(key.line, key.number, key.direction, key.item, element)) {
        sendToolResult(id, elementMessage(key, QStringLiteral("does not exist on")), true);
        return;
    }
    // The second lookup runs only after an accepted delete; done needs both that and an element
    // that is really gone.
    const bool done = db->deleteDataElement(key.line, key.number, key.direction, key.item)
                      && !db->getDataElementData(key.line, key.number, key.direction, key.item, element);
    answerChange(id, done, elementMessage(key, QStringLiteral("deleted from")),
                 QStringLiteral("Failed to delete data element %1 from %2, line %3.")
                     .arg(key.item)
                     .arg(canIdKeyText(key))
                     .arg(key.line));
}
