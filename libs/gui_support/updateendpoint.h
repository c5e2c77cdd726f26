#pragma once

#include "fennix_global.h"

#include <QString>
#include <QUrl>

// Address of the update-information service. It is the setting
// "UpdateCheck/serviceUrl" of the application's settings store (see
// GuiHelper), for example "https://updates.example.com"; its scheme, host
// and port are used. Empty, the default, means that no update check sends
// anything. Only https is accepted, and plain http only to the loopback
// address (a service on this computer).
class FENNIX_EXPORT UpdateEndpoint
{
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
};
