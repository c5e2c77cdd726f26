#include "updateendpoint.h"

#include "guihelper.h"

#include <QHostAddress>

const char UpdateEndpoint::settingsGroup[] = "UpdateCheck";
const char UpdateEndpoint::settingsKey[] = "serviceUrl";

QUrl UpdateEndpoint::serviceUrl(const QString& path)
{
    const QString setting =
        GuiHelper::restoreSetting(QLatin1String(settingsGroup), QLatin1String(settingsKey)).toString();
    return serviceUrl(setting, path);
}

QUrl UpdateEndpoint::serviceUrl(const QString& setting, const QString& path)
{
    if (setting.trimmed().isEmpty())
        return QUrl();
    const QUrl base(setting.trimmed(), QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty() || !base.userInfo().isEmpty())
        return QUrl();
    const QString scheme = base.scheme().toLower();
    if (scheme == QLatin1String("http")) {
        const QHostAddress address(base.host());
        if (address.isNull() || !address.isLoopback())
            return QUrl();
    } else if (scheme != QLatin1String("https")) {
        return QUrl();
    }
    QUrl url;
    url.setScheme(scheme);
    url.setHost(base.host());
    url.setPort(base.port());
    url.setPath(path);
    return url;
}
