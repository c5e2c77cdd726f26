#pragma once

#include "fennix_global.h"

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// Older update check: an HTTPS GET of "/versioninfo/<product>.info" on the
// update service (UpdateEndpoint), whose plain-text reply reads
// "<product>:<version>". The answer is a message box titled "Update Check"
// (not in silent mode), and in silent mode newVersion() when the received
// version is newer. One object serves one query and deletes itself after
// the reply. Nothing is sent when no service is configured.
class FENNIX_EXPORT UpdateChecker : public QObject
{
    Q_OBJECT

public:
    explicit UpdateChecker(QObject* parent = nullptr);

    // A version of exactly three characters ("4.3") gets ".0" appended.
    void queryForUpdates(QString product, QString version, bool silent);

signals:
    void newVersion(QString text);

private slots:
    void replyFinished(QNetworkReply* reply);

private:
    void answer(const QString& text, const QString& informativeText, int icon);

    QNetworkAccessManager* mManager = nullptr;
    QString mProduct;
    QString mVersion;
    bool mSilent = false;
    QString mTitle;
};
