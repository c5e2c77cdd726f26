#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QUrl>

// Makes the requests of newUpdateChecker in its worker thread. The reply
// is read here, in the thread it belongs to, and only its body crosses
// back; a reply larger than UpdateEndpoint::maxReplySize is given up and
// given as empty, with the reason (UpdateEndpoint::failureReason).
class NewUpdateCheckerWorker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void requestFailed(QNetworkReply::NetworkError error);
    void replyReceived(QByteArray body, QUrl url, QString failure);

public slots:
    void doWork(QNetworkRequest request, QByteArray block);
    void doGet(QNetworkRequest request);

private:
    void watch(QNetworkReply* reply);
};
