/*
 * Asks the update service for the newest version of a product and compares it with the caller's
 * version. checkForUpdates stores the product id, version and mode in members, and sendList hands
 * the framed request to a worker in mThread. The worker's answer returns as a queued call to
 * replyFinished, which passes a body through readData to checkNewerVersion and a failure to
 * noConnection. The members bridge the time between request and reply, and there is one set of
 * them per checker.
 */
#include "newupdatechecker.h"

#include "dialogrunner.h"
#include "newupdatecheckerworker.h"
#include "updateendpoint.h"
#include "versionnumbers.h"

#include <QDataStream>
#include <QIODevice>
#include <QMessageBox>

namespace {

// Writer and readers must use the same stream version, because the encoding of Qt types can differ
// between versions.
constexpr QDataStream::Version streamVersion = QDataStream::Qt_5_1;

// Byte arrays written by the callback get a 4-byte length prefix from QDataStream, which is how
// records nest.
QByteArray record(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    write(out);
    return bytes;
}

void showBox(const QString& text, const QString& informativeText, QMessageBox::Icon icon)
{
    QMessageBox box;
    box.setText(text);
    box.setInformativeText(informativeText);
    box.setIcon(icon);
    DialogRunner::exec(&box);
}

} // namespace

newUpdateChecker::newUpdateChecker(QObject* parent)
    : QObject(parent)
{
}

newUpdateChecker::~newUpdateChecker()
{
    // A QThread must not be destroyed while it runs. Leaving the event loop also emits finished,
    // which deletes the workers.
    mThread.quit();
    mThread.wait();
}

void newUpdateChecker::checkForUpdates(QString productId, QString currentVersion, char, bool interactive)
{
    // Only the leading zero goes: "0123" is asked for as "123", and the map key in
    // checkNewerVersion is built from the shortened id.
    if (productId.startsWith(QLatin1String("01")))
        productId.remove(0, 1);
    mProductId = productId;
    mCurrentVersion = currentVersion;
    mInteractive = interactive;
    sendList({productId}, versionQuery);
}

// Builds the frame from the inside out. For the single entry "123" the inner record has 14 bytes
// (count 4, string length 4, UTF-16 text 6), the middle one 2 + 4 + 14 = 20, and the outer one 8 +
// 4 + 20 = 32.
QByteArray newUpdateChecker::requestFrame(const QList<QString>& list, quint16 command)
{
    const QByteArray inner = record([&list](QDataStream& out) { out << list; });
    const QByteArray middle = record([&](QDataStream& out) { out << static_cast<qint16>(command) << inner; });
    QByteArray outer;
    QDataStream out(&outer, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    // The size is known only after everything is written, so a zero holds its place and is
    // overwritten after the seek. It leaves out its own 8 bytes: a frame of 32 bytes says 24.
    out << qint64(0) << middle;
    out.device()->seek(0);
    out << static_cast<qint64>(outer.size() - 8);
    return outer;
}

void newUpdateChecker::sendList(QList<QString> list, quint16 command)
{
    const QUrl url = UpdateEndpoint::serviceUrl(QStringLiteral("/versioninfo/versionstest.php"));
    if (!url.isValid()) {
        // This answer comes before checkForUpdates returns, so receivers must be connected before
        // the check starts.
        noConnection(tr("No update service is configured."));
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    UpdateEndpoint::prepare(request);
    const QByteArray body = QByteArrayLiteral("productid=") + requestFrame(list, command).toBase64();

    // The worker has no parent, since an object with a parent cannot be moved to another thread.
    // The finished connection deletes it, so it lives until the thread ends.
    auto* worker = new NewUpdateCheckerWorker;
    worker->moveToThread(&mThread);
    connect(&mThread, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &NewUpdateCheckerWorker::requestFailed, this, &newUpdateChecker::replyError);
    connect(worker, &NewUpdateCheckerWorker::replyReceived, this, &newUpdateChecker::replyFinished);
    // Does nothing when an earlier check has already started the thread.
    mThread.start(QThread::InheritPriority);

    // Only the new worker takes this request; earlier workers keep their own.
    const QMetaObject::Connection connection =
        connect(this, qOverload<QNetworkRequest, QByteArray>(&newUpdateChecker::post), worker,
                &NewUpdateCheckerWorker::doWork);
    emit post(request, body);
    // The call is queued with copies of its arguments by now, so disconnecting does not cancel it.
    disconnect(connection);
}

void newUpdateChecker::replyError(QNetworkReply::NetworkError error)
{
    // Passes on the error code only; the check itself is ended by replyFinished, which gets the
    // failure text.
    emit networkReplyError(error);
}

void newUpdateChecker::replyFinished(QByteArray body, QUrl url, QString failure)
{
    // A failure text takes precedence, and an empty body without one counts as no connection.
    if (!failure.isEmpty())
        noConnection(failure);
    else if (!body.isEmpty())
        readData(body);
    else
        noConnection(tr("No connection to ") + url.toString());
}

// Unpacks the reply layer by layer: frame, content, payload, map. Each layer has its own stream,
// so a damaged inner length cannot read into the next layer.
void newUpdateChecker::readData(QByteArray receivedData)
{
    // A body of 12 bytes or fewer leaves an empty frame, and the status test below then rejects
    // it. requestFrame also has 12 bytes before its command: 8 of size and 4 of length.
    const QByteArray frame = receivedData.mid(12);
    QDataStream in(frame);
    in.setVersion(streamVersion);
    qint16 command = 0;
    QByteArray content;
    in >> command >> content;
    const QString unreadable = tr("The reply of the update service cannot be read.");
    if (in.status() != QDataStream::Ok) {
        // Decoding failures are told by signal alone, without the box that noConnection shows.
        emit checkFailed(unreadable);
        return;
    }

    QDataStream contentStream(content);
    contentStream.setVersion(streamVersion);
    qint8 status = 0;
    QByteArray payload;
    contentStream >> status;
    // versionQuery has this bit set, so a reply that passes the next test has had its payload
    // read. An empty content leaves status 0 and is rejected there.
    if (command & 0x2000)
        contentStream >> payload;
    if (status != 1 || static_cast<quint16>(command) != versionQuery) {
        emit checkFailed(unreadable);
        return;
    }

    QMap<QString, QString> versions;
    QDataStream mapStream(payload);
    mapStream.setVersion(streamVersion);
    quint32 count = 0;
    // The map is read entry by entry, and the loop stops at the first failed read, so a count
    // larger than the data cannot keep it running.
    mapStream >> count;
    for (quint32 i = 0; i < count && mapStream.status() == QDataStream::Ok; ++i) {
        QString key;
        QString value;
        mapStream >> key >> value;
        if (mapStream.status() != QDataStream::Ok) {
            // A broken entry discards the ones before it, so that a partial map is not used; the
            // lookup then finds nothing and yields 0.0.0.
            versions.clear();
            break;
        }
        versions.insert(key, value);
    }
    checkNewerVersion(versions);
}

void newUpdateChecker::checkNewerVersion(QMap<QString, QString> versionList)
{
    const QString lookupKey = mProductId + QStringLiteral("-10");

    // "2.5" has two non-dot characters and becomes "2.5.0"; "2.5.1" has three and stays. The
    // member itself changes, so the message box shows the longer form.
    const QString head = mCurrentVersion.left(5);
    if (head.size() - head.count(QLatin1Char('.')) < 3)
        mCurrentVersion += QStringLiteral(".0");
    const QStringList current = mCurrentVersion.split(QLatin1Char('.'), Qt::KeepEmptyParts);

    bool ok = false;
    // A missing key gives an empty text, which fails to convert just like a text that is no
    // number; both count as version 0.
    uint number = versionList.value(lookupKey).toUInt(&ok);
    if (!ok)
        number = 0;
    // 3012045 becomes "3.12.45": 3012045 / 1000000 = 3, 3012 % 1000 = 12 and 3012045 % 1000 = 45.
    const QString newestText =
        QString::asprintf("%u.%u.%u", number / 1000000, (number / 1000) % 1000, number % 1000);
    const QStringList newest = newestText.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    // The formatted newest version has three parts by construction, so it is the current version
    // that can fail here.
    if (current.size() < 3 || newest.size() < 3) {
        emit checkFailed(tr("The version %1 cannot be compared.").arg(mCurrentVersion));
        return;
    }

    const bool newer = VersionNumbers::isNewer(newest, current);
    if (mInteractive) {
        if (newer)
            showBox(tr("Query for update successful."),
                    tr("New version ") + newestText + tr(" is available."), QMessageBox::Information);
        else
            showBox(tr("Query for update successful."),
                    tr("No new version available. Version ") + mCurrentVersion + tr(" is current version."),
                    QMessageBox::Warning);
        // Interactive checks end with the box and do not emit versionAvailable.
        return;
    }
    // Emitted for an unchanged version too; receivers must look at the last argument.
    emit versionAvailable(newestText, lookupKey, newer);
}

void newUpdateChecker::noConnection(const QString& informativeText)
{
    if (mInteractive)
        showBox(tr("Query for update has failed."), informativeText, QMessageBox::Warning);
    emit checkFailed(informativeText);
}
