#pragma once

// Our own small crash-report layer. It offers the calls of the crash-report
// client that the GUI library uses (options, start, tags, breadcrumbs, user
// consent, shutdown) and keeps every report on the local disk: a captured
// event is written as one JSON file below "<database path>/reports/". Nothing
// is ever sent over the network; the DSN is only recorded.
//
// Reports are written only while the user has given consent, unless the
// options say that no consent is required. The consent is kept in the file
// "<database path>/user-consent" across runs.
//
// All functions may be called from any thread.

#include "sentry_global.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>

struct sentry_value_node;

// A JSON-like value: null, bool, 32-bit integer, double, UTF-8 string, list
// or object. Copies share the same node, so a value set into an object and
// changed afterwards is changed inside the object too.
struct sentry_value_t
{
    std::shared_ptr<sentry_value_node> node;
};

enum sentry_value_type_t {
    SENTRY_VALUE_TYPE_NULL,
    SENTRY_VALUE_TYPE_BOOL,
    SENTRY_VALUE_TYPE_INT32,
    SENTRY_VALUE_TYPE_DOUBLE,
    SENTRY_VALUE_TYPE_STRING,
    SENTRY_VALUE_TYPE_LIST,
    SENTRY_VALUE_TYPE_OBJECT,
};

enum sentry_level_t {
    SENTRY_LEVEL_DEBUG = -1,
    SENTRY_LEVEL_INFO = 0,
    SENTRY_LEVEL_WARNING = 1,
    SENTRY_LEVEL_ERROR = 2,
    SENTRY_LEVEL_FATAL = 3,
};

enum sentry_user_consent_t {
    SENTRY_USER_CONSENT_UNKNOWN = -1,
    SENTRY_USER_CONSENT_REVOKED = 0,
    SENTRY_USER_CONSENT_GIVEN = 1,
};

struct sentry_uuid_t
{
    unsigned char bytes[16];
};

struct sentry_options_s;
typedef struct sentry_options_s sentry_options_t;

// Called for each captured event before it is written; the returned value is
// written instead. Returning a null value drops the event.
typedef sentry_value_t (*sentry_event_function_t)(sentry_value_t event, void* hint, void* userdata);
// Receives the layer's own diagnostics while debug output is on. `message`
// is a printf format, `args` its arguments.
typedef void (*sentry_logger_function_t)(sentry_level_t level, const char* message, va_list args,
                                         void* userdata);

// Values. Strings are UTF-8; a null pointer gives a null value.
SENTRY_EXPORT sentry_value_t sentry_value_new_null();
SENTRY_EXPORT sentry_value_t sentry_value_new_bool(int value);
SENTRY_EXPORT sentry_value_t sentry_value_new_int32(int32_t value);
SENTRY_EXPORT sentry_value_t sentry_value_new_double(double value);
SENTRY_EXPORT sentry_value_t sentry_value_new_string(const char* value);
SENTRY_EXPORT sentry_value_t sentry_value_new_list();
SENTRY_EXPORT sentry_value_t sentry_value_new_object();
// An object with "type" and, when not null, "message"; the "timestamp" is
// added when the breadcrumb is recorded.
SENTRY_EXPORT sentry_value_t sentry_value_new_breadcrumb(const char* type, const char* message);
// An event with "level", "logger" (when not null) and "message": {"formatted": text}.
SENTRY_EXPORT sentry_value_t sentry_value_new_message_event(sentry_level_t level, const char* logger,
                                                            const char* text);
SENTRY_EXPORT sentry_value_t sentry_value_new_event();

SENTRY_EXPORT sentry_value_type_t sentry_value_get_type(sentry_value_t value);
SENTRY_EXPORT int sentry_value_is_null(sentry_value_t value);
// The text of a string value; "" for any other value. Valid while the value lives.
SENTRY_EXPORT const char* sentry_value_as_string(sentry_value_t value);
// The number of a bool or int32 value (a double is truncated), else 0.
SENTRY_EXPORT int32_t sentry_value_as_int32(sentry_value_t value);
// Entries of a list or an object, else 0.
SENTRY_EXPORT size_t sentry_value_get_length(sentry_value_t value);
// Sets or replaces a key of an object; non-zero when value is no object.
SENTRY_EXPORT int sentry_value_set_by_key(sentry_value_t value, const char* key, sentry_value_t entry);
SENTRY_EXPORT int sentry_value_remove_by_key(sentry_value_t value, const char* key);
// The entry under key, or a null value.
SENTRY_EXPORT sentry_value_t sentry_value_get_by_key(sentry_value_t value, const char* key);
// Appends to a list; non-zero when value is no list.
SENTRY_EXPORT int sentry_value_append(sentry_value_t value, sentry_value_t entry);
SENTRY_EXPORT sentry_value_t sentry_value_get_by_index(sentry_value_t value, size_t index);

// Options. sentry_init takes them over; sentry_options_free is only for
// options that were never handed to sentry_init.
SENTRY_EXPORT sentry_options_t* sentry_options_new();
SENTRY_EXPORT void sentry_options_free(sentry_options_t* options);
SENTRY_EXPORT void sentry_options_set_before_send(sentry_options_t* options, sentry_event_function_t func,
                                                  void* userdata);
SENTRY_EXPORT void sentry_options_set_release(sentry_options_t* options, const char* release);
SENTRY_EXPORT void sentry_options_set_dsn(sentry_options_t* options, const char* dsn);
// UTF-8 folder for the consent file and the reports; created by sentry_init.
SENTRY_EXPORT void sentry_options_set_database_path(sentry_options_t* options, const char* path);
SENTRY_EXPORT void sentry_options_set_require_user_consent(sentry_options_t* options, int require);
SENTRY_EXPORT void sentry_options_set_enable_logs(sentry_options_t* options, int enable);
SENTRY_EXPORT void sentry_options_set_debug(sentry_options_t* options, int debug);
SENTRY_EXPORT void sentry_options_set_logger(sentry_options_t* options, sentry_logger_function_t func,
                                             void* userdata);
// At most this many breadcrumbs are kept, the oldest are dropped (100 by default).
SENTRY_EXPORT void sentry_options_set_max_breadcrumbs(sentry_options_t* options, size_t max);

// Starts the layer (closing an earlier start). 0 on success; non-zero when
// options is null or no database folder can be created: then nothing is
// recorded until the next successful start.
SENTRY_EXPORT int sentry_init(sentry_options_t* options);
// Ends the layer: tags and breadcrumbs are dropped, nothing more is recorded.
// 0 when the layer was running.
SENTRY_EXPORT int sentry_close();

SENTRY_EXPORT void sentry_set_tag(const char* key, const char* value);
SENTRY_EXPORT void sentry_remove_tag(const char* key);
SENTRY_EXPORT void sentry_add_breadcrumb(sentry_value_t breadcrumb);

SENTRY_EXPORT void sentry_user_consent_give();
SENTRY_EXPORT void sentry_user_consent_revoke();
SENTRY_EXPORT void sentry_user_consent_reset();
SENTRY_EXPORT sentry_user_consent_t sentry_user_consent_get();

// Adds release, tags, breadcrumbs, "event_id" and "timestamp" to the event,
// passes it through the before-send hook and writes it as
// "<database path>/reports/<event id>.json". Gives the event id, or the nil
// id when nothing was written (layer not running, no consent, dropped by the
// hook, write failed).
SENTRY_EXPORT sentry_uuid_t sentry_capture_event(sentry_value_t event);

SENTRY_EXPORT sentry_uuid_t sentry_uuid_nil();
SENTRY_EXPORT int sentry_uuid_is_nil(const sentry_uuid_t* uuid);
// 36 characters and a terminating zero into out (at least 37 bytes).
SENTRY_EXPORT void sentry_uuid_as_string(const sentry_uuid_t* uuid, char out[37]);
