#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <fennixseams.h>
#include <guihelper.h>
#include <processmemory.h>
#include <newupdatechecker.h>
#include <updatechecker.h>
#include <updateendpoint.h>
#include <updateservicestub.h>

#include <QDataStream>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

class TestUpdateChecker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void endpoint_data();
    void endpoint();
    void requestBytes();
    void leadingZeroRule();
    void silentAnswer_data();
    void silentAnswer();
    void interactiveAnswer_data();
    void interactiveAnswer();
    void nothingIsSentWithoutService();
    void networkError();
    void replyIsBounded_data();
    void replyIsBounded();
    void endsWithItsReason_data();
    void endsWithItsReason();
    void staysOnTheConfiguredHost_data();
    void staysOnTheConfiguredHost();
    void olderChecker_data();
    void olderChecker();
    void olderCheckerBounds_data();
    void olderCheckerBounds();

private:
    void useService(const QString& url);
    // Runs one silent check and gives the versionAvailable emissions.
    // Reasons of checkFailed go to *failures when given.
    QList<QList<QVariant>> silentCheck(const QByteArray& reply, const QString& product, const QString& version,
                                       QStringList* failures = nullptr);

    std::unique_ptr<StubServer> mServer;
    std::unique_ptr<DialogAnswerer> mAnswerer;
    QStringList mBoxes;
};

void TestUpdateChecker::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    qApp->setProperty("AppNameWithVersion", QStringLiteral("J1939Varnafold_4.3.2"));
}

void TestUpdateChecker::init()
{
    mServer = std::make_unique<StubServer>();
    useService(mServer->url());
    mBoxes.clear();
    mAnswerer = std::make_unique<DialogAnswerer>([this](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        mBoxes << box->text() + QLatin1Char('|') + box->informativeText() + QLatin1Char('|')
                      + QString::number(box->icon());
        return int(QMessageBox::Ok);
    });
}

void TestUpdateChecker::cleanup()
{
    mAnswerer.reset();
    useService(QString());
}

void TestUpdateChecker::useService(const QString& url)
{
    GuiHelper::saveSetting(QLatin1String(UpdateEndpoint::settingsGroup), QLatin1String(UpdateEndpoint::settingsKey),
                           url);
}

void TestUpdateChecker::endpoint_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("url");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("https") << "https://updates.example.com" << "https://updates.example.com/p";
    QTest::newRow("https with port and path") << "https://updates.example.com:8443/x" << "https://updates.example.com:8443/p";
    QTest::newRow("http to a remote host") << "http://updates.example.com" << "";
    QTest::newRow("http to loopback") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080/p";
    QTest::newRow("http by host name") << "http://localhost:8080" << "";
    QTest::newRow("other scheme") << "ftp://updates.example.com" << "";
    QTest::newRow("credentials") << "https://user:secret@updates.example.com" << "";
    QTest::newRow("no host") << "https:///x" << "";
}

void TestUpdateChecker::endpoint()
{
    QFETCH(QString, setting);
    QFETCH(QString, url);
    QCOMPARE(UpdateEndpoint::serviceUrl(setting, QStringLiteral("/p")).toString(), url);
}

void TestUpdateChecker::requestBytes()
{
    newUpdateChecker checker;
    checker.checkForUpdates(QStringLiteral("08372"), QStringLiteral("4.3.2"), -1, false);
    QTRY_COMPARE(mServer->requests.size(), 1);

    const StubServer::Request request = mServer->requests.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/versioninfo/versionstest.php"));
    QCOMPARE(request.contentType, QByteArray("application/x-www-form-urlencoded"));
    QVERIFY(request.body.startsWith("productid="));
    const QByteArray frame = QByteArray::fromBase64(request.body.mid(10));
    QCOMPARE(frame.toHex(' '), QByteArray("00 00 00 00 00 00 00 1c 00 00 00 18 20 0a 00 00 00 12 00 00 00 01 "
                                          "00 00 00 0a 00 30 00 38 00 33 00 37 00 32"));
    QCOMPARE(request.body.mid(10), frame.toBase64());
}

void TestUpdateChecker::leadingZeroRule()
{
    const QList<QList<QVariant>> answers =
        silentCheck(versionReply(QStringLiteral("123-10"), QStringLiteral("1000000")), QStringLiteral("0123"),
                    QStringLiteral("0.9.0"));
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().at(1).toString(), QStringLiteral("123-10"));
    QCOMPARE(answers.first().at(2).toBool(), true);
    const QByteArray frame = QByteArray::fromBase64(mServer->requests.first().body.mid(10));
    QVERIFY(frame.endsWith(QByteArray("\x00\x00\x00\x06\x00" "1\x00" "2\x00" "3", 10)));
}

QList<QList<QVariant>> TestUpdateChecker::silentCheck(const QByteArray& reply, const QString& product,
                                                      const QString& version, QStringList* failures)
{
    mServer->setReply(reply);
    newUpdateChecker checker;
    QSignalSpy answers(&checker, &newUpdateChecker::versionAvailable);
    QObject::connect(&checker, &newUpdateChecker::checkFailed, [failures](const QString& reason) {
        if (failures)
            *failures << reason;
    });
    checker.checkForUpdates(product, version, -1, false);
    // The reply has been sent once the server counted it; give the queued
    // answer a moment to arrive.
    [&] { QTRY_COMPARE(mServer->answered, 1); }();
    QTest::qWait(answers.isEmpty() ? 150 : 0);
    QList<QList<QVariant>> result;
    for (const QList<QVariant>& answer : answers)
        result << answer;
    return result;
}

void TestUpdateChecker::silentAnswer_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QVariantList>("answer"); // empty: no versionAvailable at all

    const QString key = QStringLiteral("08372-10");
    QTest::newRow("newer patch above 9") << versionReply(key, "4003010") << "4.3.2" << QVariantList{"4.3.10", key, true};
    QTest::newRow("older minor, larger patch") << versionReply(key, "4002010") << "4.3.2"
                                               << QVariantList{"4.2.10", key, false};
    QTest::newRow("equal") << versionReply(key, "4003002") << "4.3.2" << QVariantList{"4.3.2", key, false};
    QTest::newRow("short current version completed") << versionReply(key, "4003000") << "4.3"
                                                     << QVariantList{"4.3.0", key, false};
    QTest::newRow("two-part version not completed") << versionReply(key, "4003010") << "10.3" << QVariantList{};
    QTest::newRow("key missing") << versionReply("other-10", "9000000") << "4.3.2" << QVariantList{"0.0.0", key, false};
    QTest::newRow("value no number") << versionReply(key, "4.4.0") << "4.3.2" << QVariantList{"0.0.0", key, false};
    QTest::newRow("later of equal keys wins")
        << [&] {
               const QByteArray map = streamed([&](QDataStream& out) {
                   out << quint32(2) << key << QStringLiteral("1000000") << key << QStringLiteral("5000000");
               });
               const QByteArray record = streamed([&](QDataStream& out) { out << qint8(1) << map; });
               const QByteArray middle = streamed([&](QDataStream& out) { out << qint16(0x200A) << record; });
               return streamed([&](QDataStream& out) { out << qint64(middle.size() + 4) << middle; });
           }()
        << "4.3.2" << QVariantList{"5.0.0", key, true};
    QTest::newRow("status 0") << replyFrame(0x200A, 0, {{key, "9000000"}}) << "4.3.2" << QVariantList{};
    QTest::newRow("other command") << replyFrame(0x200B, 1, {{key, "9000000"}}) << "4.3.2" << QVariantList{};
    QTest::newRow("command without payload bit") << replyFrame(0x000A, 1, {{key, "9000000"}}) << "4.3.2"
                                                  << QVariantList{};
    QTest::newRow("framing only") << versionReply(key, "9000000").left(12) << "4.3.2" << QVariantList{};
    QTest::newRow("cut inside the record") << versionReply(key, "9000000").left(20) << "4.3.2" << QVariantList{};
    QTest::newRow("map cut short") << [&] {
        const QByteArray map = streamed([&](QDataStream& out) { out << quint32(3) << key << QStringLiteral("9000000"); });
        const QByteArray record = streamed([&](QDataStream& out) { out << qint8(1) << map; });
        const QByteArray middle = streamed([&](QDataStream& out) { out << qint16(0x200A) << record; });
        return streamed([&](QDataStream& out) { out << qint64(middle.size() + 4) << middle; });
    }() << "4.3.2" << QVariantList{"0.0.0", key, false};
    QTest::newRow("huge lengths") << QByteArray(12, '\0') + QByteArray::fromHex("200a7fffffff01ffffff00") << "4.3.2"
                                  << QVariantList{};
    QTest::newRow("garbage") << QByteArray("<html>Service unavailable</html>") << "4.3.2" << QVariantList{};
    QTest::newRow("oversized") << versionReply(key, "9000000") + QByteArray(UpdateEndpoint::maxReplySize, 'x') << "4.3.2"
                               << QVariantList{};
    QTest::newRow("empty") << QByteArray() << "4.3.2" << QVariantList{};
}

void TestUpdateChecker::silentAnswer()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, version);
    QFETCH(QVariantList, answer);

    QStringList failures;
    const QList<QList<QVariant>> answers = silentCheck(reply, QStringLiteral("08372"), version, &failures);
    QCOMPARE(answers.size(), answer.isEmpty() ? 0 : 1);
    if (!answer.isEmpty())
        QCOMPARE(QVariantList(answers.first()), answer);
    // A check without an answer says why, once.
    QTRY_COMPARE(failures.size(), answer.isEmpty() ? 1 : 0);
    QVERIFY(mBoxes.isEmpty());
}

void TestUpdateChecker::interactiveAnswer_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("box"); // empty: no box

    const QString key = QStringLiteral("08372-10");
    QTest::newRow("newer") << versionReply(key, "4003010") << "4.3.2"
                           << QStringLiteral("Query for update successful.|New version 4.3.10 is available.|%1")
                                  .arg(QMessageBox::Information);
    QTest::newRow("equal, completed version in the text")
        << versionReply(key, "4003000") << "4.3"
        << QStringLiteral("Query for update successful.|No new version available. Version 4.3.0 is current version.|%1")
               .arg(QMessageBox::Warning);
    QTest::newRow("status 0") << replyFrame(0x200A, 0, {{key, "9000000"}}) << "4.3.2" << QString();
    QTest::newRow("empty body") << QByteArray() << "4.3.2"
                                << QStringLiteral("Query for update has failed.|No connection to %1/versioninfo/versionstest.php|%2")
                                       .arg("SERVER")
                                       .arg(QMessageBox::Warning);
}

void TestUpdateChecker::interactiveAnswer()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, version);
    QFETCH(QString, box);
    box.replace(QLatin1String("SERVER"), mServer->url());

    mServer->setReply(reply);
    newUpdateChecker checker;
    QSignalSpy answers(&checker, &newUpdateChecker::versionAvailable);
    checker.checkForUpdates(QStringLiteral("08372"), version, -1, true);
    QTRY_COMPARE(mServer->answered, 1);
    if (box.isEmpty()) {
        QTest::qWait(150);
        QVERIFY(mBoxes.isEmpty());
    } else {
        QTRY_COMPARE(mBoxes, QStringList{box});
    }
    QVERIFY(answers.isEmpty());
}

void TestUpdateChecker::nothingIsSentWithoutService()
{
    useService(QString());
    newUpdateChecker checker;
    QSignalSpy answers(&checker, &newUpdateChecker::versionAvailable);
    QSignalSpy failures(&checker, &newUpdateChecker::checkFailed);
    checker.checkForUpdates(QStringLiteral("08372"), QStringLiteral("4.3.2"), -1, false);
    QVERIFY(mBoxes.isEmpty());
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.first().first().toString(), QStringLiteral("No update service is configured."));
    checker.checkForUpdates(QStringLiteral("08372"), QStringLiteral("4.3.2"), -1, true);
    QCOMPARE(mBoxes, QStringList{QStringLiteral("Query for update has failed.|No update service is configured.|%1")
                                     .arg(QMessageBox::Warning)});
    QTest::qWait(100);
    QVERIFY(mServer->requests.isEmpty());
    QVERIFY(answers.isEmpty());
}

void TestUpdateChecker::networkError()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    useService(QStringLiteral("http://127.0.0.1:%1").arg(port));

    newUpdateChecker checker;
    QSignalSpy errors(&checker, &newUpdateChecker::networkReplyError);
    QSignalSpy answers(&checker, &newUpdateChecker::versionAvailable);
    checker.checkForUpdates(QStringLiteral("08372"), QStringLiteral("4.3.2"), -1, false);
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors.first().first().value<QNetworkReply::NetworkError>(), QNetworkReply::ConnectionRefusedError);
    QTest::qWait(100);
    QVERIFY(answers.isEmpty());
    QVERIFY(mBoxes.isEmpty());
}

void TestUpdateChecker::replyIsBounded_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("interactive");
    QTest::newRow("with its length") << int(HostileServer::Mode::Huge) << false;
    QTest::newRow("without a length") << int(HostileServer::Mode::HugeWithoutLength) << false;
    QTest::newRow("interactive") << int(HostileServer::Mode::HugeWithoutLength) << true;
    QTest::newRow("chunked") << int(HostileServer::Mode::HugeChunked) << false;
    QTest::newRow("chunked after a redirect") << -int(HostileServer::Mode::HugeChunked) << false;
}

// A reply of 100 MB, also in chunks and also after a redirect, is given up
// after the few KB a version needs: the memory stays within 1 MB of its
// idle figure (beside what the sanitizer holds back) and the check says why
// it failed.
void TestUpdateChecker::replyIsBounded()
{
    QFETCH(int, mode);
    QFETCH(bool, interactive);
    // One ordinary check and one box first: the network code and the boxes
    // are loaded in the idle figure.
    silentCheck(versionReply(QStringLiteral("08372-10"), QStringLiteral("4003002")), QStringLiteral("08372"),
                QStringLiteral("4.3.2"));
    {
        QMessageBox box;
        box.setText(QStringLiteral("warm"));
        DialogRunner::exec(&box);
        mBoxes.clear();
    }

    HostileServer server;
    QVERIFY(server.isListening());
    // A negative mode: that answer after one redirect within the service.
    server.mode = HostileServer::Mode(qAbs(mode));
    server.redirectFirst = mode < 0 ? 1 : 0;
    server.redirectTo = server.url() + QStringLiteral("/versioninfo/other.php");
    useService(server.url());
    newUpdateChecker checker;
    QSignalSpy failures(&checker, &newUpdateChecker::checkFailed);
    QSignalSpy answers(&checker, &newUpdateChecker::versionAvailable);
    const bool peakKnown = processmemory::resetPeak();
    const qint64 idle = processmemory::statusKb("VmRSS");
    checker.checkForUpdates(QStringLiteral("08372"), QStringLiteral("4.3.2"), -1, interactive);
    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 30000);
    const qint64 peak = processmemory::peakKb(peakKnown);
    const QString reason = QStringLiteral("The reply of the update service is larger than 64 KB.");
    QCOMPARE(failures.first().first().toString(), reason);
    QVERIFY(answers.isEmpty());
    QCOMPARE(mBoxes, interactive ? QStringList{QStringLiteral("Query for update has failed.|%1|%2")
                                                   .arg(reason)
                                                   .arg(QMessageBox::Warning)}
                                 : QStringList());
    QVERIFY2(server.sent < server.size / 4, qPrintable(QString::number(server.sent)));
    QCOMPARE(server.requests, mode < 0 ? 2 : 1);
    QVERIFY2(peak - idle < 1024 + processmemory::kQuarantineKb, qPrintable(QStringLiteral("idle %1 kB, peak %2 kB").arg(idle).arg(peak)));
}

void TestUpdateChecker::endsWithItsReason_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("redirectTo"); // SELF: the service's own address
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<int>("deadline");
    QTest::addColumn<QString>("reason");

    const auto drip = int(HostileServer::Mode::Drip);
    const auto redirect = int(HostileServer::Mode::Redirect);
    QTest::newRow("body dripping past the deadline")
        << drip << "" << false << 800 << "The reply of the update service did not arrive within 0.8 s.";
    QTest::newRow("dripping, interactive")
        << drip << "" << true << 800 << "The reply of the update service did not arrive within 0.8 s.";
    QTest::newRow("only 100 Continue") << int(HostileServer::Mode::ContinueFlood) << "" << false << 800
                                       << "The update service sent no answer within 0.8 s.";
    QTest::newRow("gzip bomb") << int(HostileServer::Mode::GzipBomb) << "" << false << 20000
                               << "The packed reply of the update service cannot be unpacked within 64 KB.";
    QTest::newRow("redirect to a file") << redirect << "file:///etc/passwd" << false << 20000
                                        << "The update service sent the check to a file address, which is not "
                                           "followed: file:///etc/passwd";
    QTest::newRow("redirect loop") << redirect << "SELF" << false << 20000
                                   << "The update service redirected the check more than 50 times.";
}

// A service that never completes its answer, or answers with something that
// is no reply, ends the check within the deadline with the reason.
void TestUpdateChecker::endsWithItsReason()
{
    QFETCH(int, mode);
    QFETCH(QString, redirectTo);
    QFETCH(bool, interactive);
    QFETCH(int, deadline);
    QFETCH(QString, reason);

    HostileServer server;
    QVERIFY(server.isListening());
    server.mode = HostileServer::Mode(mode);
    // The flood of interim heads is read a byte at a time by Qt's HTTP thread,
    // which takes in nothing else (not the abort) until the socket is empty:
    // 256 KB outlast the deadline without keeping that thread past the end of
    // the check, after which Qt would leave it behind undeleted.
    server.size = server.mode == HostileServer::Mode::Drip           ? 1000
                  : server.mode == HostileServer::Mode::ContinueFlood ? 256 * 1024
                                                                      : 4 * 1024 * 1024;
    server.redirectTo = redirectTo == QLatin1String("SELF")
                            ? server.url() + QStringLiteral("/versioninfo/versionstest.php")
                            : redirectTo;
    useService(server.url());
    UpdateEndpoint::setDeadline(deadline);
    const auto restore = qScopeGuard([] { UpdateEndpoint::setDeadline(0); });

    auto checker = std::make_unique<newUpdateChecker>();
    QSignalSpy failures(checker.get(), &newUpdateChecker::checkFailed);
    QSignalSpy answers(checker.get(), &newUpdateChecker::versionAvailable);
    QElapsedTimer clock;
    clock.start();
    checker->checkForUpdates(QStringLiteral("08372"), QStringLiteral("4.3.2"), -1, interactive);
    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, deadline + 10000);
    QCOMPARE(failures.first().first().toString(), reason);
    QVERIFY2(clock.elapsed() < deadline + 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(mBoxes, interactive ? QStringList{QStringLiteral("Query for update has failed.|%1|%2")
                                                   .arg(reason)
                                                   .arg(QMessageBox::Warning)}
                                 : QStringList());
    QVERIFY(answers.isEmpty());
    if (server.mode == HostileServer::Mode::Drip)
        QVERIFY2(server.sent > 0 && server.sent < server.size, qPrintable(QString::number(server.sent)));
    // The checker ends with its network threads: Qt waits 5 s for a thread
    // still busy with the reply, then leaves it behind.
    clock.restart();
    checker.reset();
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
}

void TestUpdateChecker::staysOnTheConfiguredHost_data()
{
    QTest::addColumn<bool>("interactive");
    QTest::newRow("silent") << false;
    QTest::newRow("interactive") << true;
}

// A redirect to another host is not followed: that host is never
// contacted, and the check names where it was sent.
void TestUpdateChecker::staysOnTheConfiguredHost()
{
    QFETCH(bool, interactive);
    HostileServer other(QHostAddress(QStringLiteral("127.0.0.2")));
    if (!other.isListening())
        QSKIP("127.0.0.2 cannot be listened on here");
    other.mode = HostileServer::Mode::HugeWithoutLength;
    HostileServer server;
    server.mode = HostileServer::Mode::Redirect;
    server.redirectTo = other.url() + QStringLiteral("/versioninfo/versionstest.php");
    useService(server.url());

    newUpdateChecker checker;
    QSignalSpy failures(&checker, &newUpdateChecker::checkFailed);
    checker.checkForUpdates(QStringLiteral("08372"), QStringLiteral("4.3.2"), -1, interactive);
    QTRY_COMPARE(failures.size(), 1);
    const QString reason = QStringLiteral("The update service sent the check to another host: %1").arg(server.redirectTo);
    QCOMPARE(failures.first().first().toString(), reason);
    QCOMPARE(mBoxes, interactive ? QStringList{QStringLiteral("Query for update has failed.|%1|%2")
                                                   .arg(reason)
                                                   .arg(QMessageBox::Warning)}
                                 : QStringList());
    QCOMPARE(server.connections, 1);
    QTest::qWait(100);
    QCOMPARE(other.connections, 0);
}

void TestUpdateChecker::olderChecker_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("signal");

    QTest::newRow("newer, part-wise") << QByteArray("08372:4.3.10") << false
                                      << QStringLiteral("Query for update successful.|New version 4.3.10 is available.")
                                      << QString();
    QTest::newRow("newer, silent") << QByteArray("08372:4.3.10") << true << QString()
                                   << QStringLiteral("New version 4.3.10 is available.");
    QTest::newRow("same") << QByteArray("08372:4.3.2") << false
                          << QStringLiteral("Query for update successful.|No new version available. Version 4.3.2 is current version.")
                          << QString();
    QTest::newRow("other product") << QByteArray("09999:9.0.0") << false
                                   << QStringLiteral("Query for update has failed.|Invalid data received from update server:")
                                   << QString();
}

void TestUpdateChecker::olderChecker()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, silent);
    QFETCH(QString, box);
    QFETCH(QString, signal);

    mServer->setReply(reply);
    QPointer<UpdateChecker> checker = new UpdateChecker;
    QSignalSpy versions(checker.data(), &UpdateChecker::newVersion);
    checker->queryForUpdates(QStringLiteral("08372"), QStringLiteral("4.3.2"), silent);
    QTRY_VERIFY(checker.isNull()); // one query, then it deletes itself
    QCOMPARE(mServer->requests.value(0).path, QByteArray("/versioninfo/08372.info"));
    QStringList boxes;
    for (const QString& b : qAsConst(mBoxes))
        boxes << b.section(QLatin1Char('|'), 0, 1);
    QCOMPARE(boxes, box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(versions.size(), signal.isEmpty() ? 0 : 1);
    if (!signal.isEmpty())
        QCOMPARE(versions.first().first().toString(), signal);
}

void TestUpdateChecker::olderCheckerBounds_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("reason"); // OTHER: the address of the other host
    QTest::newRow("100 MB reply") << int(HostileServer::Mode::HugeWithoutLength)
                                  << "The reply of the update service is larger than 64 KB.";
    QTest::newRow("100 MB in chunks") << int(HostileServer::Mode::HugeChunked)
                                      << "The reply of the update service is larger than 64 KB.";
    QTest::newRow("redirect to another host") << int(HostileServer::Mode::Redirect)
                                              << "The update service sent the check to another host: OTHER";
    QTest::newRow("body dripping past the deadline")
        << int(HostileServer::Mode::Drip) << "The reply of the update service did not arrive within 0.8 s.";
}

// The older check keeps the same bounds and says why it failed.
void TestUpdateChecker::olderCheckerBounds()
{
    QFETCH(int, mode);
    QFETCH(QString, reason);
    HostileServer other(QHostAddress(QStringLiteral("127.0.0.2")));
    if (reason.contains(QLatin1String("OTHER")) && !other.isListening())
        QSKIP("127.0.0.2 cannot be listened on here");
    HostileServer server;
    server.mode = HostileServer::Mode(mode);
    if (server.mode == HostileServer::Mode::Drip)
        server.size = 1000;
    server.redirectTo = other.url() + QStringLiteral("/versioninfo/08372.info");
    reason.replace(QLatin1String("OTHER"), server.redirectTo);
    useService(server.url());
    UpdateEndpoint::setDeadline(800);
    const auto restore = qScopeGuard([] { UpdateEndpoint::setDeadline(0); });
    QPointer<UpdateChecker> checker = new UpdateChecker;
    checker->queryForUpdates(QStringLiteral("08372"), QStringLiteral("4.3.2"), false);
    QTRY_VERIFY_WITH_TIMEOUT(checker.isNull(), 10000);
    QCOMPARE(mBoxes, QStringList{QStringLiteral("Query for update has failed.|%1|%2").arg(reason).arg(QMessageBox::Warning)});
    QCOMPARE(other.connections, 0);
    QVERIFY(server.sent < server.size / 4);
}

QTEST_MAIN(TestUpdateChecker)
#include "tst_updatechecker.moc"
