#pragma once

#include "fennix_global.h"

#include <QObject>
#include <QString>

#include <functional>

// The crash reporter of the GUI program. Creating it starts the local
// crash-report layer and installs sentryQtMessageHandler as the process's Qt
// message handler: every warning, critical and fatal message becomes a
// breadcrumb, and every message is then handed to the forward function.
// Destroying it shuts the layer down and brings back Qt's default handler.
//
// Reports stay on this computer, below
// "<Documents>/brisal/<application name without blanks>/sentry", and are
// written only after the user gave consent (userConsentGive). Before a
// report is written, "Users/<name>" and "home/<name>" in its message and
// breadcrumb texts become "Users/[REDACTED]" and "home/[REDACTED]", and the
// user's address is blanked. Breadcrumbs name source files without folders.
//
// The message handler runs in whatever thread issues a message.
class FENNIX_EXPORT SentryHandler : public QObject
{
    Q_OBJECT

public:
    using MessageForward = std::function<void(QtMsgType, const QMessageLogContext&, const QString&)>;

    // `parent` is not used: the object has no Qt parent.
    explicit SentryHandler(MessageForward forward, QObject* parent = nullptr);
    ~SentryHandler() override;

    // Starts the layer with the application's name and version.
    void init();

    static void sentryQtMessageHandler(QtMsgType type, const QMessageLogContext& context,
                                       const QString& message);
    // One breadcrumb of type "default"; each key is set only when its text
    // is not empty.
    static void addSentryBreadcrumb(const QString& category, const QString& message, const QString& level);

    // Reports are written from now on (also in later runs) ...
    static void userConsentGive();
    // ... or no longer.
    static void userConsentRevoke();

    // The folder of the crash-report layer for an application name.
    static QString databasePath(const QString& applicationName);
    // The text with every "Users/<name>" or "home/<name>" (either slash)
    // replaced by "Users/[REDACTED]" or "home/[REDACTED]".
    static QString redactPaths(const QString& text);

private:
    static MessageForward mStaticMsgHandler;
};
