#pragma once

#include "fennix_global.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

// Asks the update-information service (UpdateEndpoint) which version of a
// product is the newest.
//
// Request: an HTTPS POST of "productid=" and the Base64 of a frame of nested
// QDataStream records (stream version Qt_5_1, big-endian):
//   qint64 size of the rest, QByteArray { qint16 command 0x200A,
//   QByteArray { quint32 1, QString product id } }
// Reply body: 12 framing bytes, qint16 command, QByteArray { qint8 status,
// QByteArray { QMap<QString,QString> } }; answered only for status 1 and
// command 0x200A. The map value under "<product id>-10" is the newest
// version as major * 1000000 + minor * 1000 + patch. A reply that is short,
// too large or otherwise not of this form gives no answer (or, with a map
// that cannot be read, the newest version 0.0.0), never a crash. The
// request follows no redirect to another host, a reply larger than
// UpdateEndpoint::maxReplySize is given up as it arrives, and a check that
// has not ended by UpdateEndpoint::deadline() is given up then.
//
// A product id starting with "01" loses its first character. A current
// version with fewer than three non-dot characters in its first five gets
// ".0" appended; one with fewer than three parts gives no answer.
//
// Silent checks answer with versionAvailable; interactive ones with message
// boxes (through DialogRunner). A check that ends without a version (no
// service, no connection, a reply that cannot be read) says why with
// checkFailed, in both modes. Without a configured service nothing is
// sent (interactive: a box says so). The request runs in a worker thread of
// the checker; answers arrive in the checker's thread.
class FENNIX_EXPORT newUpdateChecker : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 versionQuery = 0x200A;

    explicit newUpdateChecker(QObject* parent = nullptr);
    // Ends the worker thread and waits for it.
    ~newUpdateChecker() override;

    // The third argument is not read.
    void checkForUpdates(QString productId, QString currentVersion, char, bool interactive);

    // The outer request record for a list of entries and a command.
    static QByteArray requestFrame(const QList<QString>& list, quint16 command);

signals:
    void versionAvailable(QString newestVersion, QString lookupKey, bool newer);
    void networkReplyError(QNetworkReply::NetworkError error);
    void checkFailed(QString reason);
    void post(QNetworkRequest request, QByteArray data);
    void post(QNetworkRequest request);

public slots:
    void replyError(QNetworkReply::NetworkError error);

private slots:
    void replyFinished(QByteArray body, QUrl url, QString failure);

private:
    void sendList(QList<QString> list, quint16 command);
    void readData(QByteArray receivedData);
    void checkNewerVersion(QMap<QString, QString> versionList);
    void noConnection(const QString& informativeText);

    QThread mThread;
    QString mProductId;
    QString mCurrentVersion;
    bool mInteractive = false;
};
