/*
 * Builds the address of the update service and limits the size, time and redirects of a request to
 * it. A caller gets the URL from serviceUrl(), calls prepare() on the request before sending it
 * and bound() on the reply right after, and reads body() or failureReason() once the reply has
 * finished. bound() keeps its state, the collected bytes and the reason for giving up, in dynamic
 * properties of the reply, where the other two find it.
 */
#include "updateendpoint.h"

#include "guihelper.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <atomic>

namespace {

const char kOversized[] = "ozlOversized";
const char kLate[] = "ozlLate";
const char kBody[] = "ozlBody";

std::atomic<int> sDeadline{UpdateEndpoint::defaultDeadline};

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
    // Strict parsing refuses a malformed setting instead of repairing it.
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
    // Built anew from scheme, host and port, so a path or query in the setting is dropped. A port
    // of -1 means none was given and keeps the scheme's default.
    QUrl url;
    url.setScheme(scheme);
    url.setHost(base.host());
    url.setPort(base.port());
    url.setPath(path);
    return url;
}

void UpdateEndpoint::setDeadline(int milliseconds)
{
    sDeadline = milliseconds > 0 ? milliseconds : defaultDeadline;
}

int UpdateEndpoint::deadline()
{
    return sDeadline;
}

void UpdateEndpoint::prepare(QNetworkRequest& request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // A packed reply is unpacked only as far as a reply may be long.
    request.setDecompressedSafetyCheckThreshold(maxReplySize);
}

void UpdateEndpoint::bound(QNetworkReply* reply)
{
    // A full buffer stops the reading from the socket, so no more than this
    // is held, however fast the other end sends; what arrives is taken out
    // at once (body()), which lets the next part in, until the bound is
    // passed. The transfer takes the size over only once it has begun, and
    // each redirect begins a new one: the size is given again after each.
    auto limitBuffer = [reply] {
        QMetaObject::invokeMethod(
            reply, [reply] { reply->setReadBufferSize(maxReplySize + 1); }, Qt::QueuedConnection);
    };
    // The one byte above the limit lets checkSize() tell a reply that is too long from one of
    // exactly 65536 bytes.
    reply->setReadBufferSize(maxReplySize + 1);
    limitBuffer();
    QObject::connect(reply, &QNetworkReply::redirected, reply, limitBuffer);

    auto giveUp = [reply](const char* why) {
        // The first reason wins. It is stored before abort(), because abort() makes the reply emit
        // finished() at once and failureReason() may read it then.
        if (!reply->property(kOversized).toBool() && !reply->property(kLate).toBool()) {
            reply->setProperty(why, true);
            reply->abort();
        }
    };
    auto checkSize = [giveUp](qint64 size) {
        if (size > maxReplySize)
            giveUp(kOversized);
    };
    // A declared length above the limit ends the transfer without waiting for the body.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, checkSize] {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known)
            checkSize(length);
    });
    // total is -1 while the length is unknown; qMax() then leaves the received count to decide.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [checkSize](qint64 received, qint64 total) { checkSize(qMax(received, total)); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, checkSize] {
        if (reply->property(kOversized).toBool())
            return;
        const QByteArray body = reply->property(kBody).toByteArray() + reply->readAll();
        reply->setProperty(kBody, body);
        checkSize(body.size());
    });
    // A timer of the reply's own, which goes with it.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [giveUp] { giveUp(kLate); });
    // A running timer keeps this value; a later setDeadline() changes the timers of later replies
    // only.
    timer->start(deadline());
}

QByteArray UpdateEndpoint::body(QNetworkReply* reply)
{
    const QByteArray body = reply->property(kBody).toByteArray();
    // Adds what arrived after the last readyRead(); with 65000 bytes collected, at most 537 more
    // are read.
    return body + reply->read(maxReplySize + 1 - body.size());
}

QString UpdateEndpoint::failureReason(QNetworkReply* reply)
{
    // The two reasons set by bound() come before error(), which after abort() only says that the
    // operation was cancelled.
    if (reply->property(kOversized).toBool())
        return tr("The reply of the update service is larger than %1 KB.").arg(maxReplySize / 1024);
    if (reply->property(kLate).toBool()) {
        // Interim answers ("100 Continue") give no status.
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        return (answered ? tr("The reply of the update service did not arrive within %1 s.")
                         : tr("The update service sent no answer within %1 s."))
            .arg(deadline() / 1000.0);
    }
    // Location may be relative, so it is resolved against the reply's URL.
    const QUrl target = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
    switch (reply->error()) {
    case QNetworkReply::InsecureRedirectError:
        return tr("The update service sent the check to another host: %1").arg(target.toString());
    case QNetworkReply::ProtocolUnknownError:
        if (reply->hasRawHeader("Location"))
            return tr("The update service sent the check to a %1 address, which is not followed: %2")
                .arg(target.scheme(), target.toString());
        break;
    case QNetworkReply::TooManyRedirectsError:
        return tr("The update service redirected the check more than %1 times.")
            .arg(reply->request().maximumRedirectsAllowed());
    case QNetworkReply::UnknownContentError:
        if (!reply->rawHeader("Content-Encoding").isEmpty())
            return tr("The packed reply of the update service cannot be unpacked within %1 KB.")
                .arg(maxReplySize / 1024);
        break;
    default:
        break;
    }
    return QString();
}
