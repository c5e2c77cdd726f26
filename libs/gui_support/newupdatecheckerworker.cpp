#include "newupdatecheckerworker.h"

#include "updateendpoint.h"

#include <QNetworkAccessManager>

namespace {

const char oversized[] = "ozlOversized";

} // namespace

void NewUpdateCheckerWorker::doWork(QNetworkRequest request, QByteArray block)
{
    auto* manager = new QNetworkAccessManager(this);
    watch(manager->post(request, block));
}

void NewUpdateCheckerWorker::doGet(QNetworkRequest request)
{
    auto* manager = new QNetworkAccessManager(this);
    watch(manager->get(request));
}

void NewUpdateCheckerWorker::watch(QNetworkReply* reply)
{
    auto checkSize = [reply](qint64 received) {
        if (received > UpdateEndpoint::maxReplySize && !reply->property(oversized).toBool()) {
            reply->setProperty(oversized, true);
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::downloadProgress, reply, [checkSize](qint64 received, qint64 total) {
        checkSize(qMax(received, total));
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, checkSize] { checkSize(reply->bytesAvailable()); });
    connect(reply, &QNetworkReply::errorOccurred, this, &NewUpdateCheckerWorker::requestFailed);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        QByteArray body;
        if (!reply->property(oversized).toBool())
            body = reply->read(UpdateEndpoint::maxReplySize + 1);
        if (body.size() > UpdateEndpoint::maxReplySize)
            body.clear();
        emit replyReceived(body, reply->url());
        reply->manager()->deleteLater();
        reply->deleteLater();
    });
}
