#pragma once

#include "fennix_global.h"

#include <QCoreApplication>
#include <QString>
#include <QUrl>

class QNetworkReply;
class QNetworkRequest;

// Address of the update-information service. It is the setting
// "UpdateCheck/serviceUrl" of the application's settings store (see
// GuiHelper), for example "https://updates.example.com"; its scheme, host
// and port are used. Empty, the default, means that no update check sends
// anything. Only https is accepted, and plain http only to the loopback
// address (a service on this computer).
class FENNIX_EXPORT UpdateEndpoint
{
    Q_DECLARE_TR_FUNCTIONS(UpdateEndpoint)

public:
    static const char settingsGroup[];
    static const char settingsKey[];

    // The service URL with path, or an invalid URL when none is configured
    // or the configured one is not acceptable.
    static QUrl serviceUrl(const QString& path);
    // The same for a given setting value.
    static QUrl serviceUrl(const QString& setting, const QString& path);

    // Newest version, largest reply body accepted from the service.
    static constexpr qint64 maxReplySize = 64 * 1024;
    // The time a whole check may take: connect, redirects and reply.
    static constexpr int defaultDeadline = 30000;

    // The deadline in ms of the checks that start from now on; tests
    // shorten it. Zero or less restores the default.
    static void setDeadline(int milliseconds);
    static int deadline();

    // What every request to the service gets: redirects are followed only
    // within the service (same scheme, host and port).
    static void prepare(QNetworkRequest& request);
    // Holds at most maxReplySize + 1 bytes of the reply and aborts it once
    // it is known to be larger (its length, or what has arrived), or once
    // the deadline has passed.
    static void bound(QNetworkReply* reply);
    // What has arrived of a bounded reply: at most maxReplySize + 1 bytes.
    static QByteArray body(QNetworkReply* reply);
    // Why a finished reply has no body to read: too large, too late, sent
    // elsewhere, redirected too often, not unpacked; empty for any other
    // reason (no connection).
    static QString failureReason(QNetworkReply* reply);
};
