/*
 * Posts or gets a request in the worker's thread and returns the body, or the reason for its
 * absence, in one replyReceived signal.
 */
#include "newupdatecheckerworker.h"

#include "updateendpoint.h"

#include <QNetworkAccessManager>

void NewUpdateCheckerWorker::doWork(QNetworkRequest request, QByteArray block)
{
    // Created here rather than in a constructor, because a network manager must be used in the
    // thread it belongs to.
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
    UpdateEndpoint::bound(reply);
    connect(reply, &QNetworkReply::errorOccurred, this, &NewUpdateCheckerWorker::requestFailed);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        const QString failure = UpdateEndpoint::failureReason(reply);
        QByteArray body;
        if (failure.isEmpty())
            body = UpdateEndpoint::body(reply);
        // An oversized body is emptied, not cut, so no partial frame reaches the decoder.
        if (body.size() > UpdateEndpoint::maxReplySize)
            body.clear();
        emit replyReceived(body, reply->url(), failure);
        // Deletion is deferred because this code runs inside the reply's own signal.
        reply->manager()->deleteLater();
        reply->deleteLater();
    });
}
