/*
 * Implements the Sentry C interface by keeping reports on disk: each captured event is written as
 * a JSON file below the database folder. Options are built first and handed to sentry_init(),
 * which starts the one process-wide state; tags and breadcrumbs are ignored before that and
 * forgotten at sentry_close(). Capturing merges this scope into the event, passes it to the
 * before-send hook and saves what the hook returns. One mutex guards the state, and code that
 * calls out to a logger or hook works on a copy of the options after releasing it.
 */
#include "sentry.h"
#include "sentry_value_p.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QString>
#include <QUuid>

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct sentry_options_s
{
    sentry_event_function_t beforeSend = nullptr;
    void* beforeSendData = nullptr;
    std::string release;
    std::string dsn;
    std::string databasePath;
    bool requireUserConsent = false;
    bool enableLogs = false;
    bool debug = false;
    sentry_logger_function_t logger = nullptr;
    void* loggerData = nullptr;
    size_t maxBreadcrumbs = 100;
};

namespace {

// Everything below the mutex is read and written with it held. While `running` is false the other
// members hold their defaults.
struct State
{
    std::recursive_mutex mutex;
    bool running = false;
    sentry_options_s options;
    std::vector<std::pair<std::string, std::string>> tags;
    std::deque<sentry_value_t> breadcrumbs;
    sentry_user_consent_t consent = SENTRY_USER_CONSENT_UNKNOWN;
};

State& state()
{
    // Built on first use, which the language makes thread-safe, so calls from other static
    // initialisers find it ready.
    static State instance;
    return instance;
}

const char consentFileName[] = "user-consent";
const char reportFolder[] = "reports";

QString databaseFolder(const sentry_options_s& options)
{
    return QString::fromUtf8(options.databasePath.c_str());
}

// The layer's own diagnostics; they go to the logger only while debug output
// is on, and never while the state is locked, so that a logger that records
// a breadcrumb cannot block itself.
void logMessage(const sentry_options_s& options, sentry_level_t level, const char* format, ...)
{
    if (!options.debug)
        return;
    va_list args;
    va_start(args, format);
    // The argument list can be walked only once, so either the logger or stderr gets it, not both.
    // The logger receives the raw format and does its own formatting.
    if (options.logger) {
        options.logger(level, format, args, options.loggerData);
    } else {
        std::fputs("[sentry] ", stderr);
        std::vfprintf(stderr, format, args);
        std::fputc('\n', stderr);
    }
    va_end(args);
}

// A missing file or any content other than "1" or "0" counts as unknown, so a damaged file never
// passes for consent. Trimming removes the line break that writeConsent() adds.
sentry_user_consent_t readConsent(const QString& folder)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(consentFileName));
    if (!file.open(QIODevice::ReadOnly))
        return SENTRY_USER_CONSENT_UNKNOWN;
    const QByteArray content = file.read(8).trimmed();
    if (content == "1")
        return SENTRY_USER_CONSENT_GIVEN;
    if (content == "0")
        return SENTRY_USER_CONSENT_REVOKED;
    return SENTRY_USER_CONSENT_UNKNOWN;
}

bool writeConsent(const QString& folder, sentry_user_consent_t consent)
{
    const QString path = folder + QLatin1Char('/') + QLatin1String(consentFileName);
    // Unknown is stored as the absence of the file; if there is none, that is already a success.
    if (consent == SENTRY_USER_CONSENT_UNKNOWN)
        return !QFile::exists(path) || QFile::remove(path);
    // QSaveFile replaces the old file only in commit(), so a failed write leaves the previous
    // decision readable. commit() also reports an error of the write before it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(consent == SENTRY_USER_CONSENT_GIVEN ? "1\n" : "0\n");
    return file.commit();
}

void setConsent(sentry_user_consent_t consent)
{
    State& s = state();
    sentry_options_s options;
    bool written = false;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (!s.running)
            return;
        // The choice takes effect in memory even if the file cannot be written; it then holds
        // until the state is closed, and the next sentry_init() reads whatever the file says.
        s.consent = consent;
        options = s.options;
        // Written under the lock, so that two threads changing the consent at once leave the file
        // and the memory in agreement.
        written = writeConsent(databaseFolder(s.options), consent);
    }
    if (!written)
        logMessage(options, SENTRY_LEVEL_WARNING, "the user consent could not be stored");
}

// Converts a value tree recursively. A missing node, and a type that none of the cases handle,
// become JSON null.
QJsonValue toJson(const sentry_value_t& value)
{
    if (!value.node)
        return QJsonValue();
    const sentry_value_node& node = *value.node;
    switch (node.type) {
    case SENTRY_VALUE_TYPE_NULL:
        return QJsonValue();
    case SENTRY_VALUE_TYPE_BOOL:
        return node.boolean;
    case SENTRY_VALUE_TYPE_INT32:
        return node.integer;
    case SENTRY_VALUE_TYPE_DOUBLE:
        return node.real;
    case SENTRY_VALUE_TYPE_STRING:
        return QString::fromUtf8(node.text.c_str());
    case SENTRY_VALUE_TYPE_LIST: {
        QJsonArray list;
        for (const sentry_value_t& entry : node.list)
            list.append(toJson(entry));
        return list;
    }
    case SENTRY_VALUE_TYPE_OBJECT: {
        QJsonObject object;
        for (const auto& entry : node.object)
            object.insert(QString::fromUtf8(entry.first.c_str()), toJson(entry.second));
        return object;
    }
    }
    return QJsonValue();
}

std::string timestampNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

} // namespace

// The caller owns the result until it goes to sentry_init(), which deletes it.
// sentry_options_free() is only for options that were never handed over.
sentry_options_t* sentry_options_new()
{
    return new sentry_options_s;
}

void sentry_options_free(sentry_options_t* options)
{
    delete options;
}

// The userdata pointer is kept as it is, so what it points to has to outlive the running state and
// any capture still in progress.
void sentry_options_set_before_send(sentry_options_t* options, sentry_event_function_t func, void* userdata)
{
    if (!options)
        return;
    options->beforeSend = func;
    options->beforeSendData = userdata;
}

void sentry_options_set_release(sentry_options_t* options, const char* release)
{
    // A std::string cannot be assigned from a null pointer, so null becomes empty; an empty
    // release is not added to events.
    if (options)
        options->release = release ? release : "";
}

void sentry_options_set_dsn(sentry_options_t* options, const char* dsn)
{
    if (options)
        options->dsn = dsn ? dsn : "";
}

void sentry_options_set_database_path(sentry_options_t* options, const char* path)
{
    if (options)
        options->databasePath = path ? path : "";
}

void sentry_options_set_require_user_consent(sentry_options_t* options, int require)
{
    if (options)
        options->requireUserConsent = require != 0;
}

void sentry_options_set_enable_logs(sentry_options_t* options, int enable)
{
    if (options)
        options->enableLogs = enable != 0;
}

void sentry_options_set_debug(sentry_options_t* options, int debug)
{
    if (options)
        options->debug = debug != 0;
}

void sentry_options_set_logger(sentry_options_t* options, sentry_logger_function_t func, void* userdata)
{
    if (!options)
        return;
    options->logger = func;
    options->loggerData = userdata;
}

void sentry_options_set_max_breadcrumbs(sentry_options_t* options, size_t max)
{
    if (options)
        options->maxBreadcrumbs = max;
}

// Takes ownership of the options and deletes them even when it fails, so the caller must not use
// or free them afterwards. Returns 0 on success; null returns 1 and leaves a running state
// untouched.
int sentry_init(sentry_options_t* options)
{
    if (!options)
        return 1;
    // The previous state ends before the new folder is checked, so a failed start leaves nothing
    // running.
    sentry_close();
    const sentry_options_s copy = *options;
    delete options;

    const QString folder = databaseFolder(copy);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        logMessage(copy, SENTRY_LEVEL_ERROR, "the database folder cannot be created");
        return 1;
    }
    State& s = state();
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        s.options = copy;
        // The stored decision outlives sentry_close() and the process, since it is read back from
        // the database folder at each start.
        s.consent = readConsent(folder);
        s.running = true;
    }
    logMessage(copy, SENTRY_LEVEL_INFO, "started; reports are kept in the database folder");
    return 0;
}

// Returns 0 if something was running and 1 otherwise. It resets only the memory: the reports and
// the consent file stay on disk.
int sentry_close()
{
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const bool wasRunning = s.running;
    s.running = false;
    s.tags.clear();
    s.breadcrumbs.clear();
    s.consent = SENTRY_USER_CONSENT_UNKNOWN;
    s.options = sentry_options_s();
    return wasRunning ? 0 : 1;
}

void sentry_set_tag(const char* key, const char* value)
{
    if (!key || !value)
        return;
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.running)
        return;
    // An existing key gets the new value in place, so each key occurs at most once;
    // sentry_remove_tag() relies on this when it stops at the first match.
    for (auto& tag : s.tags) {
        if (tag.first == key) {
            tag.second = value;
            return;
        }
    }
    s.tags.emplace_back(key, value);
}

void sentry_remove_tag(const char* key)
{
    if (!key)
        return;
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    for (auto it = s.tags.begin(); it != s.tags.end(); ++it) {
        if (it->first == key) {
            // Erasing invalidates the iterator, so the function has to leave before the loop
            // advances it.
            s.tags.erase(it);
            return;
        }
    }
}

void sentry_add_breadcrumb(sentry_value_t breadcrumb)
{
    if (sentry_value_get_type(breadcrumb) != SENTRY_VALUE_TYPE_OBJECT)
        return;
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.running || s.options.maxBreadcrumbs == 0)
        return;
    // The missing timestamp is set on the clone, so the caller's own object does not gain a field.
    sentry_value_t stored = sentry_value_clone(breadcrumb);
    if (sentry_value_is_null(sentry_value_get_by_key(stored, "timestamp")))
        sentry_value_set_by_key(stored, "timestamp", sentry_value_new_string(timestampNow().c_str()));
    s.breadcrumbs.push_back(stored);
    // Drops the oldest entries first: with a maximum of 3, a fourth breadcrumb pushes out the
    // first.
    while (s.breadcrumbs.size() > s.options.maxBreadcrumbs)
        s.breadcrumbs.pop_front();
}

void sentry_user_consent_give()
{
    setConsent(SENTRY_USER_CONSENT_GIVEN);
}

void sentry_user_consent_revoke()
{
    setConsent(SENTRY_USER_CONSENT_REVOKED);
}

void sentry_user_consent_reset()
{
    setConsent(SENTRY_USER_CONSENT_UNKNOWN);
}

sentry_user_consent_t sentry_user_consent_get()
{
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.running ? s.consent : SENTRY_USER_CONSENT_UNKNOWN;
}

// Returns the id of the written report, or the nil id when the event is no object, nothing is
// running, required consent is absent, the hook drops the event or the file cannot be written.
sentry_uuid_t sentry_capture_event(sentry_value_t event)
{
    if (sentry_value_get_type(event) != SENTRY_VALUE_TYPE_OBJECT)
        return sentry_uuid_nil();
    State& s = state();
    sentry_options_s options;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (!s.running)
            return sentry_uuid_nil();
        // Unknown consent blocks as firmly as a revoked one, but only if the options require
        // consent at all.
        if (s.options.requireUserConsent && s.consent != SENTRY_USER_CONSENT_GIVEN)
            return sentry_uuid_nil();
        // The copy lets the hook and the logger run after the lock is released, so a slow hook
        // does not hold up other threads.
        options = s.options;

        // The scope goes into the event before the hook sees it, so that the
        // hook can clean breadcrumbs as well as the message.
        if (!options.release.empty() && sentry_value_is_null(sentry_value_get_by_key(event, "release")))
            sentry_value_set_by_key(event, "release", sentry_value_new_string(options.release.c_str()));
        if (!s.tags.empty()) {
            sentry_value_t tags = sentry_value_get_by_key(event, "tags");
            if (sentry_value_get_type(tags) != SENTRY_VALUE_TYPE_OBJECT) {
                tags = sentry_value_new_object();
                // The object is attached first and filled by the loop below, so both handles must
                // refer to the same node.
                sentry_value_set_by_key(event, "tags", tags);
            }
            for (const auto& tag : s.tags) {
                // The event's own tags win: with "mode" set to "a" in the state and "b" in the
                // event, the report says "b".
                if (sentry_value_is_null(sentry_value_get_by_key(tags, tag.first.c_str())))
                    sentry_value_set_by_key(tags, tag.first.c_str(), sentry_value_new_string(tag.second.c_str()));
            }
        }
        if (!s.breadcrumbs.empty()) {
            // The collected trail replaces any breadcrumbs the event brought along. Its entries
            // are clones, so a field the hook overwrites in one keeps its value in the stored
            // trail.
            sentry_value_t values = sentry_value_new_list();
            for (const sentry_value_t& crumb : s.breadcrumbs)
                sentry_value_append(values, sentry_value_clone(crumb));
            sentry_value_t holder = sentry_value_new_object();
            sentry_value_set_by_key(holder, "values", values);
            sentry_value_set_by_key(event, "breadcrumbs", holder);
        }
    }

    const QUuid id = QUuid::createUuid();
    const QByteArray idText = id.toString(QUuid::WithoutBraces).toLatin1();
    // The id and timestamp are always set anew, while a level is filled in only if absent. The
    // file name below comes from idText, so it does not change if the hook alters event_id.
    sentry_value_set_by_key(event, "event_id", sentry_value_new_string(idText.constData()));
    sentry_value_set_by_key(event, "timestamp", sentry_value_new_string(timestampNow().c_str()));
    if (sentry_value_is_null(sentry_value_get_by_key(event, "level")))
        sentry_value_set_by_key(event, "level", sentry_value_new_string("error"));

    if (options.beforeSend) {
        // The hook's return value takes the event's place; anything but an object means that it
        // must not be reported.
        event = options.beforeSend(event, nullptr, options.beforeSendData);
        if (sentry_value_get_type(event) != SENTRY_VALUE_TYPE_OBJECT) {
            logMessage(options, SENTRY_LEVEL_INFO, "an event was dropped by the before-send hook");
            return sentry_uuid_nil();
        }
    }

    const QString folder = databaseFolder(options) + QLatin1Char('/') + QLatin1String(reportFolder);
    bool written = false;
    if (QDir().mkpath(folder)) {
        // The report appears under its final name only once commit() succeeds, so a reader of the
        // folder does not meet a half-written one.
        QSaveFile file(folder + QLatin1Char('/') + QString::fromLatin1(idText) + QStringLiteral(".json"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QJsonDocument(toJson(event).toObject()).toJson(QJsonDocument::Indented));
            written = file.commit();
        }
    }
    if (!written) {
        logMessage(options, SENTRY_LEVEL_WARNING, "a report could not be written");
        return sentry_uuid_nil();
    }
    sentry_uuid_t result;
    // These are the 16 bytes in the order in which the text form prints them, so
    // sentry_uuid_as_string() on the result gives the report's file name without ".json".
    const QByteArray raw = id.toRfc4122();
    std::memcpy(result.bytes, raw.constData(), sizeof result.bytes);
    return result;
}

sentry_uuid_t sentry_uuid_nil()
{
    sentry_uuid_t uuid;
    std::memset(uuid.bytes, 0, sizeof uuid.bytes);
    return uuid;
}

int sentry_uuid_is_nil(const sentry_uuid_t* uuid)
{
    if (!uuid)
        return 1;
    for (unsigned char byte : uuid->bytes) {
        if (byte != 0)
            return 0;
    }
    return 1;
}

// The buffer must hold 37 characters: 32 hex digits, 4 hyphens and the terminator. A null uuid is
// printed as the nil id, in line with sentry_uuid_is_nil().
void sentry_uuid_as_string(const sentry_uuid_t* uuid, char out[37])
{
    const QUuid id = uuid ? QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(uuid->bytes), 16))
                          : QUuid();
    const QByteArray text = id.toString(QUuid::WithoutBraces).toLatin1();
    std::memcpy(out, text.constData(), 36);
    out[36] = '\0';
}
