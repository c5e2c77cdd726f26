/*
 * Connects Qt's message log with the Sentry library. The constructor stores the forward function,
 * starts the library through init and then installs sentryQtMessageHandler, which turns the more
 * serious messages into breadcrumbs before forwarding them. beforeSend edits an event in place
 * when the library hands it over. The forward function is static state, shared by the whole
 * process.
 */
#include "sentryhandler.h"

#include <sentry.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

// Static because Qt takes a plain function pointer as message handler, which cannot carry an
// object.
SentryHandler::MessageForward SentryHandler::mStaticMsgHandler;

namespace {

// Address of the crash-report service. The layer sends nothing; the value
// is only recorded with the reports, and no address is built in.
QString configuredDsn()
{
    // Reads a per-user INI file under fixed names, independent of the application name that is set
    // at run time.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("brisal"),
                             QStringLiteral("Fennix"));
    return settings.value(QStringLiteral("CrashReports/dsn")).toString();
}

QString folderName()
{
    return QCoreApplication::applicationName().remove(QLatin1Char(' '));
}

// Replaces one text entry when redaction changes it. A missing holder or key gives a null value,
// which the type test skips. The looked-up value is borrowed and must not be released here, while
// the new one passes into the holder's ownership.
void redactString(sentry_value_t holder, const char* key)
{
    const sentry_value_t value = sentry_value_get_by_key(holder, key);
    if (sentry_value_get_type(value) != SENTRY_VALUE_TYPE_STRING)
        return;
    const QString text = QString::fromUtf8(sentry_value_as_string(value));
    const QString redacted = SentryHandler::redactPaths(text);
    if (redacted != text)
        sentry_value_set_by_key(holder, key, sentry_value_new_string(redacted.toUtf8().constData()));
}

sentry_value_t beforeSend(sentry_value_t event, void*, void*)
{
    redactString(sentry_value_get_by_key(event, "message"), "formatted");

    const sentry_value_t crumbs = sentry_value_get_by_key(sentry_value_get_by_key(event, "breadcrumbs"), "values");
    // The length is 0 for anything that is not a list, so an event without this entry skips the
    // loop.
    const size_t count = sentry_value_get_length(crumbs);
    for (size_t i = 0; i < count; ++i)
        redactString(sentry_value_get_by_index(crumbs, i), "message");

    sentry_value_t user = sentry_value_get_by_key(event, "user");
    if (sentry_value_get_type(user) != SENTRY_VALUE_TYPE_OBJECT) {
        user = sentry_value_new_object();
        // The event takes ownership of the new object; the handle stays usable because the event
        // keeps it alive.
        sentry_value_set_by_key(event, "user", user);
    }
    sentry_value_set_by_key(user, "ip_address", sentry_value_new_string("0.0.0.0"));
    // Returning the event keeps it.
    return event;
}

void logger(sentry_level_t level, const char* message, va_list, void*)
{
    // The debug option set in init turns on the library's own log, and this drops its debug and
    // info lines. The rest goes to qWarning, which after construction leads into
    // sentryQtMessageHandler.
    if (level == SENTRY_LEVEL_DEBUG || level == SENTRY_LEVEL_INFO)
        return;
    qWarning().noquote() << "[Sentry-Internal-Warn/Error]" << QString::fromUtf8(message);
}

} // namespace

SentryHandler::SentryHandler(MessageForward forward, QObject* parent)
    : QObject(nullptr)
{
    Q_UNUSED(parent)
    mStaticMsgHandler = std::move(forward);
    // The order matters: the forward function and the library must be ready before the handler is
    // installed, since a message can arrive from another thread at once.
    init();
    qInstallMessageHandler(&SentryHandler::sentryQtMessageHandler);
}

SentryHandler::~SentryHandler()
{
    sentry_close();
    // A handler that was installed before this object was created is not brought back.
    qInstallMessageHandler(nullptr);
}

QString SentryHandler::databasePath(const QString& applicationName)
{
    QString name = applicationName;
    name.remove(QLatin1Char(' '));
    // arg works on the literal alone, so a percent sign in the Documents path is left as it is.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/brisal/%1/sentry").arg(name);
}

// "C:\Users\name\a.txt" becomes "C:\Users/[REDACTED]\a.txt": the first group is kept and the
// separator after it turns into a forward slash. The name runs to the next slash or the end of the
// text, blanks included, so words that follow it directly are replaced too.
QString SentryHandler::redactPaths(const QString& text)
{
    static const QRegularExpression userFolder(QStringLiteral("(Users|home)[\\\\/][^\\\\/]+"));
    QString result = text;
    result.replace(userFolder, QStringLiteral("\\1/[REDACTED]"));
    return result;
}

void SentryHandler::init()
{
    const QString name = folderName();
    const QString appVersion = QCoreApplication::applicationVersion();
    const QString database = databasePath(QCoreApplication::applicationName());
    // Creates missing parent folders as well and succeeds when the folder already exists.
    QDir().mkpath(database);
    const QString release = name + QLatin1Char('@') + appVersion;

    // sentry_init takes ownership of the options, so they are not freed here. The setters copy
    // their strings, which is why temporary byte arrays are enough.
    sentry_options_t* options = sentry_options_new();
    sentry_options_set_before_send(options, &beforeSend, nullptr);
    sentry_options_set_release(options, release.toUtf8().constData());
    sentry_options_set_dsn(options, configuredDsn().toUtf8().constData());
    sentry_options_set_database_path(options, QDir::toNativeSeparators(database).toUtf8().constData());
    // No report is written without the user's consent.
    sentry_options_set_require_user_consent(options, 1);
    sentry_options_set_enable_logs(options, 1);
    sentry_options_set_debug(options, 1);
    sentry_options_set_logger(options, &logger, nullptr);
    sentry_init(options);

    sentry_set_tag("App", name.toUtf8().constData());
}

void SentryHandler::sentryQtMessageHandler(QtMsgType type, const QMessageLogContext& context,
                                           const QString& message)
{
    // Stays null for debug and info messages, which are forwarded without a breadcrumb.
    const char* level = nullptr;
    switch (type) {
    case QtWarningMsg:
        level = "warning";
        break;
    case QtCriticalMsg:
        level = "error";
        break;
    case QtFatalMsg:
        level = "fatal";
        break;
    case QtDebugMsg:
    case QtInfoMsg:
        break;
    }
    if (level) {
        sentry_value_t crumb = sentry_value_new_breadcrumb("default", nullptr);
        sentry_value_set_by_key(crumb, "category", sentry_value_new_string("qt.log"));
        sentry_value_set_by_key(crumb, "message", sentry_value_new_string(message.toUtf8().constData()));
        sentry_value_set_by_key(crumb, "level", sentry_value_new_string(level));
        // Qt leaves the file null in release builds unless QT_MESSAGELOGCONTEXT is defined, so the
        // data object is optional.
        if (context.file && *context.file) {
            sentry_value_t data = sentry_value_new_object();
            const QString file = QFileInfo(QString::fromUtf8(context.file)).fileName();
            sentry_value_set_by_key(data, "file", sentry_value_new_string(file.toUtf8().constData()));
            if (context.line > 0)
                sentry_value_set_by_key(data, "line", sentry_value_new_int32(context.line));
            sentry_value_set_by_key(crumb, "data", data);
        }
        // The library takes ownership of the breadcrumb together with everything set in it.
        sentry_add_breadcrumb(crumb);
    }
    // Forwarding comes last, so the breadcrumb is recorded even if the forward function does not
    // return. The test is needed because calling an empty std::function throws.
    if (mStaticMsgHandler)
        mStaticMsgHandler(type, context, message);
}

// With three empty texts the breadcrumb is still added, with no more than what the library sets
// itself.
void SentryHandler::addSentryBreadcrumb(const QString& category, const QString& message, const QString& level)
{
    sentry_value_t crumb = sentry_value_new_breadcrumb("default", nullptr);
    if (!category.isEmpty())
        sentry_value_set_by_key(crumb, "category", sentry_value_new_string(category.toUtf8().constData()));
    if (!message.isEmpty())
        sentry_value_set_by_key(crumb, "message", sentry_value_new_string(message.toUtf8().constData()));
    if (!level.isEmpty())
        sentry_value_set_by_key(crumb, "level", sentry_value_new_string(level.toUtf8().constData()));
    sentry_add_breadcrumb(crumb);
}

void SentryHandler::userConsentGive()
{
    // The library stores the answer in its database folder, so init must have run first.
    sentry_user_consent_give();
}

void SentryHandler::userConsentRevoke()
{
    sentry_user_consent_revoke();
}
