/*
 * Reads and checks the arguments of an MCP tool call. A reader first settles whether the argument
 * is present, then tests its type and range, and writes the caller's variable only after every
 * check has passed. Failures go through fail(), which sends the error reply itself, so a caller
 * that gets false must return without sending another one. mcpReadDataType() and mcpReadLine()
 * build on mcpReadInt(), and mcpCheckSchema() runs the readers over the arguments just for their
 * checks.
 */
#include "mcparguments.h"

#include "cohelper.h"
#include "mcpmainapp.h"

#include <QJsonArray>

#include <cmath>

namespace {

// The code that JSON-RPC 2.0 reserves for invalid method parameters.
constexpr int InvalidParams = -32602;

// The result is always false, so that a check can send its error and leave in one return
// statement.
bool fail(MCPMainApp* app, const QJsonValue& id, const QString& text)
{
    app->sendError(id, InvalidParams, text);
    return false;
}

// Present: true with *present true. Missing: true when optional, else the
// missing-argument error.
bool lookUp(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QString& name, bool required,
            bool* present)
{
    *present = args.contains(name);
    // Presence means that the key exists: an argument given as JSON null counts as present and is
    // refused later by the type test, not reported as missing.
    if (!*present && required)
        return fail(app, id, mcpMissingText({name}));
    return true;
}

QString rangeText(qint64 min, qint64 max)
{
    return QStringLiteral("from %1 to %2").arg(min).arg(max);
}

} // namespace

QString mcpMissingText(const QStringList& names)
{
    QString list;
    // value(0) gives an empty text for an empty list, where first() would need an element. The
    // other branch has at least two names, which last() and the shortened list rely on.
    if (names.size() <= 1)
        list = names.value(0);
    else
        list = QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and/or ")
               + names.last();
    return QStringLiteral("Missing required argument: ") + list;
}

bool mcpCheckRequired(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QStringList& names)
{
    for (const QString& name : names) {
        // The first absent name ends the check, but the message lists all the names: with "a"
        // given and "b" absent it still says "a and/or b".
        if (!args.contains(name))
            return fail(app, id, mcpMissingText(names));
    }
    return true;
}

bool mcpIsInt(const QJsonValue& value, qint64 min, qint64 max, qint64* result)
{
    // Nothing is converted: the string "5" and the boolean true are refused here.
    if (!value.isDouble())
        return false;
    // JSON numbers have no separate integer type, so whole values are recognised by their floor:
    // 5.0 passes as 5, while 5.5 has the floor 5 and is refused.
    const double number = value.toDouble();
    // Beyond 2^53 a double no longer holds every integer; no argument needs that.
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 9007199254740992.0)
        return false;
    // The cast is defined only because the number is known to be finite and within 2^53;
    // converting a double outside the range of qint64 is undefined behaviour.
    const auto integer = static_cast<qint64>(number);
    if (integer < min || integer > max)
        return false;
    // A null `result` asks for the test alone.
    if (result)
        *result = integer;
    return true;
}

bool mcpReadInt(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QString& name, qint64 min,
                qint64 max, bool required, qint64* value, const QString& invalidText)
{
    bool present = false;
    if (!lookUp(app, id, args, name, required, &present))
        return false;
    if (!present)
        return true;
    // mcpIsInt() stores straight into *value, and only on success, so a refused argument leaves
    // the caller's default in place.
    if (!mcpIsInt(args.value(name), min, max, value))
        return fail(app, id,
                    invalidText.isEmpty() ? QStringLiteral("Invalid argument %1: expected an integer %2")
                                                .arg(name, rangeText(min, max))
                                          : invalidText);
    return true;
}

bool mcpReadDataType(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QString& name,
                     bool required, qint64* value)
{
    qint64 code = 0;
    // The upper bound 0xFFFF keeps the quint16 cast below from cutting off bits: 65541 would
    // otherwise pass as type 5.
    if (!mcpReadInt(app, id, args, name, 0, 0xFFFF, required, &code))
        return false;
    // An absent optional argument also gets here, with `code` still 0; it must be neither looked
    // up as a type nor stored.
    if (!args.contains(name))
        return true;
    if (!COHelper::isKnownDataType(quint16(code)))
        return fail(app, id,
                    QStringLiteral("Invalid argument %1: %2 is not a known data type code (e.g. 5 for UNSIGNED8, "
                                   "7 for UNSIGNED32, 9 for VISIBLE_STRING)")
                        .arg(name)
                        .arg(code));
    *value = code;
    return true;
}

namespace {

// A present argument of one JSON type; *found false when it is absent.
bool readTyped(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QString& name, bool required,
               QJsonValue::Type type, const char* expected, const QString& invalidText, QJsonValue* found)
{
    bool present = false;
    if (!lookUp(app, id, args, name, required, &present))
        return false;
    *found = present ? args.value(name) : QJsonValue(QJsonValue::Undefined);
    // An absent argument is handed back as undefined and skips the type test, so optional
    // arguments need no special case here.
    if (present && found->type() != type)
        return fail(app, id,
                    invalidText.isEmpty()
                        ? QStringLiteral("Invalid argument %1: expected %2").arg(name, QLatin1String(expected))
                        : invalidText);
    return true;
}

} // namespace

bool mcpReadLine(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QString& name, bool required,
                 quint8* line)
{
    qint64 value = 0;
    // Absence is settled before the number is read. Otherwise an optional argument left out would
    // keep `value` at 0 and overwrite the caller's line with 0.
    if (!args.contains(name)) {
        if (required)
            return fail(app, id, mcpMissingText({name}));
        return true;
    }
    // Beyond a byte the message names the lines that can be used.
    if (!mcpReadInt(app, id, args, name, 0, 255, required, &value,
                    QStringLiteral("Invalid argument %1: expected an integer %2")
                        .arg(name, rangeText(0, McpRange::LineMax))))
        return false;
    // The read above accepts the whole byte so that these two lines can be explained: 300 was
    // already refused with the range 0 to 253, while 254 and 255 arrive here and get their own
    // text.
    if (value >= 254)
        return fail(app, id,
                    QStringLiteral("Invalid argument %1: line %2 is a working line of the tool (%3) that is never "
                                   "saved; use a line from 0 to 253")
                        .arg(name)
                        .arg(value)
                        .arg(value == 254 ? QStringLiteral("the object copy buffer")
                                          : QStringLiteral("the import and reference line")));
    *line = quint8(value);
    return true;
}

bool mcpReadString(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QString& name,
                   bool required, QString* value, const QString& invalidText)
{
    QJsonValue v;
    if (!readTyped(app, id, args, name, required, QJsonValue::String, "a string", invalidText, &v))
        return false;
    // After readTyped() has succeeded, v is either a string or undefined, so this test tells a
    // given argument from an absent one.
    if (v.isString())
        *value = v.toString();
    return true;
}

bool mcpReadBool(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QString& name, bool required,
                 bool* value, const QString& invalidText)
{
    QJsonValue v;
    if (!readTyped(app, id, args, name, required, QJsonValue::Bool, "a boolean", invalidText, &v))
        return false;
    // As with strings, v is undefined here when the argument is absent, and the caller's default
    // stays.
    if (v.isBool())
        *value = v.toBool();
    return true;
}

bool mcpReadIntList(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QString& name, qint64 min,
                    qint64 max, bool required, QList<qint64>* value, const QString& invalidText)
{
    bool present = false;
    if (!lookUp(app, id, args, name, required, &present))
        return false;
    if (!present)
        return true;
    // One text serves both failures, a value that is no array and an item that does not fit; the
    // item itself is not named.
    const QString text = invalidText.isEmpty()
                             ? QStringLiteral("Invalid argument %1: expected an array of integers %2")
                                   .arg(name, rangeText(min, max))
                             : invalidText;
    const QJsonValue v = args.value(name);
    if (!v.isArray())
        return fail(app, id, text);
    // Items are gathered in a local list first, so that [1, 2, "x"] leaves the caller's list as it
    // was and not half filled. An empty array is valid and stores an empty list.
    QList<qint64> list;
    const QJsonArray array = v.toArray();
    list.reserve(array.size());
    for (const QJsonValue& item : array) {
        qint64 number = 0;
        if (!mcpIsInt(item, min, max, &number))
            return fail(app, id, text);
        list.append(number);
    }
    *value = list;
    return true;
}

namespace {

// The range of an integer property; the whole range of exact integers where
// the schema gives none.
void schemaRange(const QJsonObject& property, qint64* min, qint64* max)
{
    // The same limit as in mcpIsInt(), so a property without bounds adds no restriction of its
    // own.
    constexpr qint64 exact = qint64(1) << 53;
    *min = property.contains(QLatin1String("minimum")) ? qint64(property.value(QLatin1String("minimum")).toDouble())
                                                       : -exact;
    *max = property.contains(QLatin1String("maximum")) ? qint64(property.value(QLatin1String("maximum")).toDouble())
                                                       : exact;
}

bool checkEnum(MCPMainApp* app, const QJsonValue& id, const QString& name, const QString& value,
               const QJsonArray& texts)
{
    QStringList allowed;
    for (const QJsonValue& text : texts)
        allowed.append(text.toString());
    if (allowed.contains(value))
        return true;
    // takeLast() needs an element, so an "enum" in a schema must hold at least one text. With
    // exactly one, `allowed` is empty afterwards and the message names that text alone.
    const QString last = allowed.takeLast();
    return fail(app, id,
                QStringLiteral("Invalid %1: expected %2").arg(name, allowed.isEmpty()
                                                                        ? last
                                                                        : allowed.join(QStringLiteral(", "))
                                                                              + QStringLiteral(" or ") + last));
}

} // namespace

bool mcpCheckSchema(MCPMainApp* app, const QJsonValue& id, const QJsonObject& args, const QJsonObject& properties)
{
    // The loop runs over the arguments given, not over the properties, so it cannot notice a
    // missing required argument; mcpCheckRequired() or a reader with `required` set does that.
    for (auto it = args.constBegin(); it != args.constEnd(); ++it) {
        const QString& name = it.key();
        // A name without a property gives an empty object and an empty type, which matches no
        // branch below, so the argument passes unchecked. The same holds for a type not handled
        // here, such as "number".
        const QJsonObject property = properties.value(name).toObject();
        const QString type = property.value(QLatin1String("type")).toString();
        qint64 min = 0;
        qint64 max = 0;
        if (type == QLatin1String("integer")) {
            schemaRange(property, &min, &max);
            // Just a target for the reader; the value is dropped, and only the result of the check
            // counts.
            qint64 value = 0;
            if (!mcpReadInt(app, id, args, name, min, max, false, &value))
                return false;
        } else if (type == QLatin1String("array")) {
            // The bounds of an array stand in its "items" object. The items are read as integers
            // whatever type the schema states for them.
            schemaRange(property.value(QLatin1String("items")).toObject(), &min, &max);
            QList<qint64> values;
            if (!mcpReadIntList(app, id, args, name, min, max, false, &values))
                return false;
        } else if (type == QLatin1String("boolean")) {
            bool value = false;
            if (!mcpReadBool(app, id, args, name, false, &value))
                return false;
        } else if (type == QLatin1String("string")) {
            QString value;
            if (!mcpReadString(app, id, args, name, false, &value))
                return false;
            // The set is compared only after the argument has proved to be a string, and the
            // comparison is case-sensitive.
            if (property.contains(QLatin1String("enum"))
                && !checkEnum(app, id, name, value, property.value(QLatin1String("enum")).toArray()))
                return false;
        }
    }
    return true;
}
