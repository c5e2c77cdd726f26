/*
 * Fetches a product's version text over the network and finds out whether it is newer than the
 * given one. queryForUpdates() stores the query and starts the request; the manager's finished()
 * signal brings the reply to replyFinished(), which judges it and reports through answer() or
 * newVersion(). Both ways out end in deleteLater(), so create the object with new, call
 * queryForUpdates() once and do not keep the pointer.
 */
#include "updatechecker.h"

#include "dialogrunner.h"
#include "updateendpoint.h"
#include "versionnumbers.h"

#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

UpdateChecker::UpdateChecker(QObject* parent)
    : QObject(parent)
    , mManager(new QNetworkAccessManager(this))
{
    connect(mManager, &QNetworkAccessManager::finished, this, &UpdateChecker::replyFinished);
}

void UpdateChecker::queryForUpdates(QString product, QString version, bool silent)
{
    mProduct = product;
    // "4.3" becomes "4.3.0", while "10.1" has four characters and stays as it is; isNewer() then
    // counts its absent third part as 0.
    mVersion = version.size() == 3 ? version + QStringLiteral(".0") : version;
    mSilent = silent;
    mTitle = tr("Update Check");

    const QUrl url = UpdateEndpoint::serviceUrl(QStringLiteral("/versioninfo/") + product
                                                + QStringLiteral(".info"));
    if (!url.isValid()) {
        answer(tr("Query for update has failed."), tr("No update service is configured."), QMessageBox::Warning);
        // No request was sent, so replyFinished() will not run and the object has to go here.
        deleteLater();
        return;
    }
    QNetworkRequest request(url);
    UpdateEndpoint::prepare(request);
    UpdateEndpoint::bound(mManager->get(request));
}

void UpdateChecker::answer(const QString& text, const QString& informativeText, int icon)
{
    if (mSilent)
        return;
    QMessageBox box;
    box.setWindowTitle(mTitle);
    box.setText(text);
    box.setInformativeText(informativeText);
    box.setIcon(static_cast<QMessageBox::Icon>(icon));
    DialogRunner::exec(&box);
}

void UpdateChecker::replyFinished(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        const QString reason = UpdateEndpoint::failureReason(reply);
        answer(tr("Query for update has failed."),
               reason.isEmpty() ? tr("No connection to ") + reply->url().toString() : reason, QMessageBox::Warning);
    } else {
        static const QRegularExpression form(QStringLiteral("(.*):([0-9]*\\.*[0-9]*\\.*[*-9]*)"));
        const QString body = QString::fromUtf8(UpdateEndpoint::body(reply).left(int(UpdateEndpoint::maxReplySize)));
        const QRegularExpressionMatch match = form.match(body);
        const QString name = match.captured(1);
        const QString received = match.captured(2);
        // A body that does not match the form gives empty captures, so it ends here too as long as
        // the product name is not empty.
        if (name != mProduct) {
            answer(tr("Query for update has failed."), tr("Invalid data received from update server:"),
                   QMessageBox::Warning);
        } else if (VersionNumbers::isNewer(received.split(QLatin1Char('.')), mVersion.split(QLatin1Char('.')))) {
            const QString text = tr("New version ") + received + tr(" is available.");
            answer(tr("Query for update successful."), text, QMessageBox::Information);
            if (mSilent)
                emit newVersion(text);
        } else {
            answer(tr("Query for update successful."),
                   tr("No new version available. Version ") + received + tr(" is current version."),
                   QMessageBox::Warning);
        }
    }
    // The reply is still delivering finished() at this point, so both objects are deleted later,
    // from the event loop.
    reply->deleteLater();
    deleteLater();
}
