#ifndef MCPARGUMENTS_H
#define MCPARGUMENTS_H

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include "j1939limits.h"

class MCPMainApp;

// The ranges of the integer arguments, which the tool schemas state as
// "minimum" and "maximum".
namespace McpRange {
// Lines 254 and 255 are working lines of the tool (mcpReadLine).
constexpr qint64 LineMax = 253;
constexpr qint64 U8Max = 0xFF;
constexpr qint64 U16Max = 0xFFFF;
constexpr qint64 U32Max = 0xFFFFFFFFLL;
// A CAN-ID value: the identifier in bits 0 to 28, the extended-frame flag
// in bit 29; no bit above is ever set.
constexpr qint64 CanIdMax = 0x3FFFFFFF;
// A PGN has 18 bits, an SPN 19.
constexpr qint64 PgnMax = J1939Limits::PgnMax;
constexpr qint64 SpnMax = 0x7FFFF;
constexpr qint64 PriorityMax = J1939Limits::PriorityMax;
} // namespace McpRange

// Readers for the "arguments" object of a tools/call request. Each returns
// true with the value stored, or sends the JSON-RPC error -32602 for the
// request `id` and returns false; the handler then returns at once.
//
// A missing optional argument leaves *value untouched and returns true; a
// missing required one answers "Missing required argument: <name>".

// "Missing required argument: " followed by the names: "a", "a and/or b",
// "a, b and/or c". Sends it and returns false when any name is absent.
bool mcpCheckRequired(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QStringList& names);
// The text mcpCheckRequired sends for these names.
QString mcpMissingText(const QStringList& names);

// A JSON number with an integral value in [min, max]. Anything else (a
// string, a fraction, a boolean, out of range) answers `invalidText`, or by
// default "Invalid argument <name>: expected an integer from <min> to <max>".
bool mcpReadInt(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QString& name, qint64 min,
                qint64 max, bool required, qint64* value, const QString& invalidText = {});

// A data type code (an integer) that the type table holds. Anything else
// answers "Invalid argument <name>: <value> is not a known data type code
// ...".
bool mcpReadDataType(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QString& name,
                     bool required, qint64* value);

// A line number: an integer from 0 to 255 as mcpReadInt reads it, except
// the tool's working lines 254 (the object copy buffer) and 255 (the import
// line), which are never saved and are answered with their own message.
bool mcpReadLine(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QString& name, bool required,
                 quint8* line);

// A JSON string. Anything else answers `invalidText`, or by default
// "Invalid argument <name>: expected a string".
bool mcpReadString(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QString& name,
                   bool required, QString* value, const QString& invalidText = {});

// A JSON boolean. Anything else answers `invalidText`, or by default
// "Invalid argument <name>: expected a boolean".
bool mcpReadBool(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QString& name, bool required,
                 bool* value, const QString& invalidText = {});

// A JSON array of integers, each in [min, max]. Anything else answers
// `invalidText`, or by default "Invalid argument <name>: expected an array of
// integers from <min> to <max>".
bool mcpReadIntList(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QString& name, qint64 min,
                    qint64 max, bool required, QList<qint64>* value, const QString& invalidText = {});

// Each present argument against its property of the tool's input schema
// (`properties`): its type, "minimum" and "maximum" of an integer or of the
// items of an array, the texts of an "enum", with the texts of the readers
// above; a text outside its set answers "Invalid <name>: expected A, B or C".
// Absent arguments, and arguments without a property, are not looked at.
bool mcpCheckSchema(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QJsonObject& properties);

// Whether a JSON value is an integral number in [min, max] (no send).
bool mcpIsInt(const QJsonValue& value, qint64 min, qint64 max, qint64* result = nullptr);

#endif // MCPARGUMENTS_H
