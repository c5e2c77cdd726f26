#include "updateendpoint.h"

#include "guihelper.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

const char kOversized[] = "ozlOversized";

} // namespace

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

void UpdateEndpoint::prepare(QNetworkRequest& request, int timeout)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(timeout);
}

void UpdateEndpoint::bound(QNetworkReply* reply)
{
    // A full buffer stops the reading from the socket, so no more than this
    // is ever held, however fast the other end sends.
    reply->setReadBufferSize(maxReplySize + 1);
    auto giveUp = [reply](qint64 size) {
        if (size > maxReplySize && !reply->property(kOversized).toBool()) {
            reply->setProperty(kOversized, true);
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, giveUp] {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known)
            giveUp(length);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [giveUp](qint64 received, qint64 total) { giveUp(qMax(received, total)); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, giveUp] { giveUp(reply->bytesAvailable()); });
}

QString UpdateEndpoint::failureReason(QNetworkReply* reply)
{
    if (reply->property(kOversized).toBool())
        return QCoreApplication::translate("UpdateEndpoint", "The reply of the update service is larger than %1 KB.")
            .arg(maxReplySize / 1024);
    if (reply->error() == QNetworkReply::InsecureRedirectError) {
        const QUrl target = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        return QCoreApplication::translate("UpdateEndpoint", "The update service sent the check to another host: %1")
            .arg(target.toString());
    }
    return QString();
}
