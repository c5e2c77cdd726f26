/*
 * Builds, reads and changes the JSON-like values of the layer. A value without a node is the null
 * value, so the readers test the pointer before they look at the type. Setting, appending and
 * removing work on the shared node, so a change shows in every copy of the value;
 * sentry_value_clone is the way to get a tree that shares nothing. Wrong types and null keys are
 * answered with a null value, 0, "" or a non-zero result.
 */
#include "sentry.h"
#include "sentry_value_p.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The members that do not belong to type keep their defaults from sentry_value_node.
sentry_value_t make(sentry_value_type_t type)
{
    sentry_value_t value;
    value.node = std::make_shared<sentry_value_node>();
    value.node->type = type;
    return value;
}

// One check for both the null value and a wrong type. The pointer is borrowed: it lives only as
// long as some value holds the node.
sentry_value_node* objectNode(const sentry_value_t& value)
{
    return value.node && value.node->type == SENTRY_VALUE_TYPE_OBJECT ? value.node.get() : nullptr;
}

} // namespace

// Copies depth first, so nested lists and objects get nodes of their own too. A node that occurs
// twice in the tree becomes two nodes. The value must not contain itself, as nothing else ends the
// recursion.
sentry_value_t sentry_value_clone(const sentry_value_t& value)
{
    if (!value.node)
        return value;
    sentry_value_t copy = make(value.node->type);
    sentry_value_node& node = *copy.node;
    node.boolean = value.node->boolean;
    node.integer = value.node->integer;
    node.real = value.node->real;
    node.text = value.node->text;
    for (const sentry_value_t& entry : value.node->list)
        node.list.push_back(sentry_value_clone(entry));
    // The keys are unique already, so they are appended without the search of
    // sentry_value_set_by_key; this also keeps their order.
    for (const auto& entry : value.node->object)
        node.object.emplace_back(entry.first, sentry_value_clone(entry.second));
    return copy;
}

sentry_value_t sentry_value_new_null()
{
    return {};
}

sentry_value_t sentry_value_new_bool(int value)
{
    sentry_value_t result = make(SENTRY_VALUE_TYPE_BOOL);
    // Any non-zero number counts as true: 2 goes in, and sentry_value_as_int32 gives back 1.
    result.node->boolean = value != 0;
    return result;
}

sentry_value_t sentry_value_new_int32(int32_t value)
{
    sentry_value_t result = make(SENTRY_VALUE_TYPE_INT32);
    result.node->integer = value;
    return result;
}

sentry_value_t sentry_value_new_double(double value)
{
    sentry_value_t result = make(SENTRY_VALUE_TYPE_DOUBLE);
    result.node->real = value;
    return result;
}

sentry_value_t sentry_value_new_string(const char* value)
{
    // A std::string must not be built from a null pointer.
    if (!value)
        return {};
    sentry_value_t result = make(SENTRY_VALUE_TYPE_STRING);
    result.node->text = value;
    return result;
}

sentry_value_t sentry_value_new_list()
{
    return make(SENTRY_VALUE_TYPE_LIST);
}

sentry_value_t sentry_value_new_object()
{
    return make(SENTRY_VALUE_TYPE_OBJECT);
}

// A null argument leaves its key out instead of storing a null value under it.
sentry_value_t sentry_value_new_breadcrumb(const char* type, const char* message)
{
    sentry_value_t crumb = sentry_value_new_object();
    if (type)
        sentry_value_set_by_key(crumb, "type", sentry_value_new_string(type));
    if (message)
        sentry_value_set_by_key(crumb, "message", sentry_value_new_string(message));
    return crumb;
}

static const char* levelName(sentry_level_t level)
{
    switch (level) {
    case SENTRY_LEVEL_DEBUG:
        return "debug";
    case SENTRY_LEVEL_INFO:
        return "info";
    case SENTRY_LEVEL_WARNING:
        return "warning";
    case SENTRY_LEVEL_ERROR:
        return "error";
    case SENTRY_LEVEL_FATAL:
        return "fatal";
    }
    // Reached for a number outside the enumerators, which a cast can produce.
    return "error";
}

sentry_value_t sentry_value_new_event()
{
    return sentry_value_new_object();
}

sentry_value_t sentry_value_new_message_event(sentry_level_t level, const char* logger, const char* text)
{
    sentry_value_t event = sentry_value_new_event();
    sentry_value_set_by_key(event, "level", sentry_value_new_string(levelName(level)));
    if (logger)
        sentry_value_set_by_key(event, "logger", sentry_value_new_string(logger));
    if (text) {
        sentry_value_t message = sentry_value_new_object();
        sentry_value_set_by_key(message, "formatted", sentry_value_new_string(text));
        // The event shares the node of message, so later changes to message would show in the
        // event.
        sentry_value_set_by_key(event, "message", message);
    }
    return event;
}

sentry_value_type_t sentry_value_get_type(sentry_value_t value)
{
    return value.node ? value.node->type : SENTRY_VALUE_TYPE_NULL;
}

int sentry_value_is_null(sentry_value_t value)
{
    return sentry_value_get_type(value) == SENTRY_VALUE_TYPE_NULL;
}

// The parameter is only another handle to the node, so the returned pointer outlives this call as
// long as the caller keeps a handle and the text is not changed.
const char* sentry_value_as_string(sentry_value_t value)
{
    if (value.node && value.node->type == SENTRY_VALUE_TYPE_STRING)
        return value.node->text.c_str();
    return "";
}

int32_t sentry_value_as_int32(sentry_value_t value)
{
    if (!value.node)
        return 0;
    switch (value.node->type) {
    case SENTRY_VALUE_TYPE_BOOL:
        return value.node->boolean ? 1 : 0;
    case SENTRY_VALUE_TYPE_INT32:
        return value.node->integer;
    case SENTRY_VALUE_TYPE_DOUBLE:
        return static_cast<int32_t>(value.node->real);
    default:
        return 0;
    }
}

size_t sentry_value_get_length(sentry_value_t value)
{
    if (!value.node)
        return 0;
    if (value.node->type == SENTRY_VALUE_TYPE_LIST)
        return value.node->list.size();
    if (value.node->type == SENTRY_VALUE_TYPE_OBJECT)
        return value.node->object.size();
    return 0;
}

int sentry_value_set_by_key(sentry_value_t value, const char* key, sentry_value_t entry)
{
    sentry_value_node* node = objectNode(value);
    if (!node || !key)
        return 1;
    // A linear search keeps the keys unique. A replaced entry stays in its place: setting a, b and
    // then a again leaves the order a, b.
    for (auto& existing : node->object) {
        if (existing.first == key) {
            existing.second = std::move(entry);
            return 0;
        }
    }
    node->object.emplace_back(key, std::move(entry));
    return 0;
}

// Non-zero also when the key is not there, so 0 means that an entry was removed.
int sentry_value_remove_by_key(sentry_value_t value, const char* key)
{
    sentry_value_node* node = objectNode(value);
    if (!node || !key)
        return 1;
    for (auto it = node->object.begin(); it != node->object.end(); ++it) {
        if (it->first == key) {
            // The erase invalidates the iterator, so the loop must end here; with unique keys
            // there is no second match to look for.
            node->object.erase(it);
            return 0;
        }
    }
    return 1;
}

// The result shares its node with the object, so changing it changes the object. A missing key and
// a key that holds a null value look the same to the caller.
sentry_value_t sentry_value_get_by_key(sentry_value_t value, const char* key)
{
    const sentry_value_node* node = objectNode(value);
    if (!node || !key)
        return {};
    for (const auto& existing : node->object) {
        if (existing.first == key)
            return existing.second;
    }
    return {};
}

int sentry_value_append(sentry_value_t value, sentry_value_t entry)
{
    if (!value.node || value.node->type != SENTRY_VALUE_TYPE_LIST)
        return 1;
    // A null value may be appended as well and counts in the length.
    value.node->list.push_back(std::move(entry));
    return 0;
}

sentry_value_t sentry_value_get_by_index(sentry_value_t value, size_t index)
{
    if (!value.node || value.node->type != SENTRY_VALUE_TYPE_LIST || index >= value.node->list.size())
        return {};
    return value.node->list[index];
}
