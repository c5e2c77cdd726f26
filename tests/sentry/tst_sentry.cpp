/*
 * Checks the crash-report library through its C interface by reading back the JSON files it
 * writes. A test starts the library on a temporary database folder, usually with start(), sets
 * consent, tags or breadcrumbs, captures an event and looks at the result through reports(). The
 * library's state is global to the process, so cleanup() closes it after each test and init()
 * provides a new folder and an empty log. Consent and reports lie in the folder and outlast a
 * close, while tags and breadcrumbs do not.
 */
#include <QTest>

#include <sentry.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <thread>
#include <vector>

// The local crash-report layer: what it writes, when it writes nothing.
class TestSentry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void nothingIsWrittenWhenNotRunning();
    void consentDecidesWhetherReportsAreWritten_data();
    void consentDecidesWhetherReportsAreWritten();
    void consentIsKeptAcrossStarts();
    void reportCarriesScope();
    void oldestBreadcrumbsAreDropped();
    void beforeSendChangesOrDropsTheEvent();
    void closeDropsScope();
    void unusableDatabaseFolderIsReported();
    void breadcrumbsFromManyThreads();

private:
    // Uses the same folder throughout a test, so a second call after sentry_close() acts like a
    // restart of the program.
    void start(bool requireConsent, size_t maxBreadcrumbs = 100);
    QList<QJsonObject> reports() const;

    std::unique_ptr<QTemporaryDir> mDir;
};

namespace {

struct LoggedLine
{
    sentry_level_t level;
    QString format;
};
// Global because the logger is a plain function. init() empties it, so a test sees only its own
// lines.
QList<LoggedLine> loggedLines;

// Keeps the format string as it is and ignores its arguments, so placeholders stay unexpanded.
void recordLog(sentry_level_t level, const char* message, va_list, void*)
{
    loggedLines.append({level, QString::fromUtf8(message)});
}

// Changes the event in place and returns it, which lets it be written. `userdata` has to be a
// null-terminated string.
sentry_value_t markEvent(sentry_value_t event, void*, void* userdata)
{
    sentry_value_set_by_key(event, "marked", sentry_value_new_string(static_cast<const char*>(userdata)));
    return event;
}

// Returning a null value instead of the event tells the library to drop it.
sentry_value_t dropEvent(sentry_value_t, void*, void*)
{
    return sentry_value_new_null();
}

} // namespace

void TestSentry::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    loggedLines.clear();
}

void TestSentry::cleanup()
{
    // Also runs after tests that closed the library themselves or never started it. A close with
    // nothing running just returns 1.
    sentry_close();
}

// A failing QCOMPARE in here returns only from this helper; the calling test is marked as failed
// but goes on.
void TestSentry::start(bool requireConsent, size_t maxBreadcrumbs)
{
    sentry_options_t* options = sentry_options_new();
    sentry_options_set_database_path(options, mDir->filePath(QStringLiteral("db")).toUtf8().constData());
    sentry_options_set_release(options, "App@1.2.3");
    sentry_options_set_dsn(options, "");
    sentry_options_set_require_user_consent(options, requireConsent ? 1 : 0);
    sentry_options_set_max_breadcrumbs(options, maxBreadcrumbs);
    // Debug output is switched on together with the logger, so that recordLog() receives the
    // library's messages.
    sentry_options_set_debug(options, 1);
    sentry_options_set_logger(options, &recordLog, nullptr);
    QCOMPARE(sentry_init(options), 0);
}

// Lists the newest report first. Files that cannot be opened are left out, and a folder that does
// not exist gives an empty list.
QList<QJsonObject> TestSentry::reports() const
{
    QList<QJsonObject> result;
    const QDir folder(mDir->filePath(QStringLiteral("db/reports")));
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Time)) {
        QFile in(file.absoluteFilePath());
        if (!in.open(QIODevice::ReadOnly))
            continue;
        QJsonObject report = QJsonDocument::fromJson(in.readAll()).object();
        // This key is not in the file: it carries the file name without ".json", so that a test
        // can compare it with the event id.
        report.insert(QStringLiteral("__file"), file.completeBaseName());
        result.append(report);
    }
    return result;
}

void TestSentry::nothingIsWrittenWhenNotRunning()
{
    // start() has deliberately not been called, so there is no folder to write to and the returned
    // id has to be nil.
    const sentry_uuid_t id = sentry_capture_event(sentry_value_new_message_event(SENTRY_LEVEL_ERROR, nullptr, "x"));
    QVERIFY(sentry_uuid_is_nil(&id));
    sentry_user_consent_give();
    QCOMPARE(sentry_user_consent_get(), SENTRY_USER_CONSENT_UNKNOWN);
}

void TestSentry::consentDecidesWhetherReportsAreWritten_data()
{
    QTest::addColumn<bool>("requireConsent");
    QTest::addColumn<int>("consent"); // -1 untouched, 0 revoked, 1 given, 2 given then revoked
    QTest::addColumn<bool>("written");

    // Consent that is required but was never answered counts as refused.
    QTest::newRow("required, never asked") << true << -1 << false;
    QTest::newRow("required, given") << true << 1 << true;
    QTest::newRow("required, revoked") << true << 0 << false;
    QTest::newRow("required, given then revoked") << true << 2 << false;
    QTest::newRow("not required") << false << -1 << true;
}

void TestSentry::consentDecidesWhetherReportsAreWritten()
{
    QFETCH(bool, requireConsent);
    QFETCH(int, consent);
    QFETCH(bool, written);

    start(requireConsent);
    if (consent == 1 || consent == 2)
        sentry_user_consent_give();
    // A value of 2 passes through both conditions in this order, so the later revocation has to
    // win.
    if (consent == 0 || consent == 2)
        sentry_user_consent_revoke();

    const sentry_uuid_t id = sentry_capture_event(sentry_value_new_message_event(SENTRY_LEVEL_ERROR, nullptr, "x"));
    // The returned id and the files on disk must agree: a nil id means that nothing was written.
    QCOMPARE(!sentry_uuid_is_nil(&id), written);
    QCOMPARE(reports().size(), written ? 1 : 0);
}

// Each start() opens the same database folder, which is how the answer survives the close. Both
// answers are tried, as is the reset to unknown.
void TestSentry::consentIsKeptAcrossStarts()
{
    start(true);
    sentry_user_consent_give();
    sentry_close();
    start(true);
    QCOMPARE(sentry_user_consent_get(), SENTRY_USER_CONSENT_GIVEN);
    sentry_user_consent_revoke();
    sentry_close();
    start(true);
    QCOMPARE(sentry_user_consent_get(), SENTRY_USER_CONSENT_REVOKED);
    sentry_user_consent_reset();
    QCOMPARE(sentry_user_consent_get(), SENTRY_USER_CONSENT_UNKNOWN);
}

void TestSentry::reportCarriesScope()
{
    start(false);
    sentry_set_tag("App", "J1939Varnafold");
    sentry_set_tag("App", "CANVarnafold"); // replaced
    // Created without a message, which is set by key below; the second breadcrumb passes its
    // message directly. Both ways must end up in the same field.
    sentry_value_t crumb = sentry_value_new_breadcrumb("default", nullptr);
    sentry_value_set_by_key(crumb, "category", sentry_value_new_string("qt.log"));
    sentry_value_set_by_key(crumb, "message", sentry_value_new_string("first"));
    sentry_value_t data = sentry_value_new_object();
    sentry_value_set_by_key(data, "line", sentry_value_new_int32(42));
    sentry_value_set_by_key(crumb, "data", data);
    sentry_add_breadcrumb(crumb);
    sentry_add_breadcrumb(sentry_value_new_breadcrumb("default", "second"));

    const sentry_uuid_t id =
        sentry_capture_event(sentry_value_new_message_event(SENTRY_LEVEL_WARNING, "tests", "it broke"));
    QVERIFY(!sentry_uuid_is_nil(&id));
    // 36 characters of a UUID with its hyphens, plus the terminating null.
    char idText[37];
    sentry_uuid_as_string(&id, idText);

    const QList<QJsonObject> all = reports();
    QCOMPARE(all.size(), 1);
    const QJsonObject report = all.first();
    QCOMPARE(report.value(QStringLiteral("__file")).toString(), QString::fromLatin1(idText));
    QCOMPARE(report.value(QStringLiteral("event_id")).toString(), QString::fromLatin1(idText));
    QCOMPARE(report.value(QStringLiteral("release")).toString(), QStringLiteral("App@1.2.3"));
    QCOMPARE(report.value(QStringLiteral("level")).toString(), QStringLiteral("warning"));
    QCOMPARE(report.value(QStringLiteral("logger")).toString(), QStringLiteral("tests"));
    QCOMPARE(report.value(QStringLiteral("message")).toObject().value(QStringLiteral("formatted")).toString(),
             QStringLiteral("it broke"));
    // Comparing the whole object also proves that the first value of the tag is gone and that no
    // other tag was added.
    QCOMPARE(report.value(QStringLiteral("tags")).toObject(),
             QJsonObject({{QStringLiteral("App"), QStringLiteral("CANVarnafold")}}));
    QVERIFY(!report.value(QStringLiteral("timestamp")).toString().isEmpty());

    const QJsonArray crumbs =
        report.value(QStringLiteral("breadcrumbs")).toObject().value(QStringLiteral("values")).toArray();
    QCOMPARE(crumbs.size(), 2);
    const QJsonObject first = crumbs.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("category")).toString(), QStringLiteral("qt.log"));
    QCOMPARE(first.value(QStringLiteral("message")).toString(), QStringLiteral("first"));
    QCOMPARE(first.value(QStringLiteral("data")).toObject().value(QStringLiteral("line")).toInt(), 42);
    // The test sets no time, so the library has to stamp the breadcrumb itself.
    QVERIFY(!first.value(QStringLiteral("timestamp")).toString().isEmpty());
    QCOMPARE(crumbs.at(1).toObject().value(QStringLiteral("message")).toString(), QStringLiteral("second"));
}

void TestSentry::oldestBreadcrumbsAreDropped()
{
    // With room for 3, adding 0 to 4 pushes out 0 and 1 and leaves 2, 3, 4, still in the order
    // they were added.
    start(false, 3);
    for (int i = 0; i < 5; ++i)
        sentry_add_breadcrumb(sentry_value_new_breadcrumb("default", QByteArray::number(i).constData()));
    sentry_capture_event(sentry_value_new_event());
    // value(0) gives an empty object when there is no report, so a missing file fails the
    // comparison below instead of reading past the end of the list.
    const QJsonArray crumbs =
        reports().value(0).value(QStringLiteral("breadcrumbs")).toObject().value(QStringLiteral("values")).toArray();
    QStringList messages;
    for (const QJsonValue& crumb : crumbs)
        messages << crumb.toObject().value(QStringLiteral("message")).toString();
    QCOMPARE(messages, QStringList({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
}

void TestSentry::beforeSendChangesOrDropsTheEvent()
{
    // Static because the library holds the pointer until cleanup() closes it, which is after this
    // function has returned.
    static const char mark[] = "seen";
    {
        sentry_options_t* options = sentry_options_new();
        sentry_options_set_database_path(options, mDir->filePath(QStringLiteral("db")).toUtf8().constData());
        sentry_options_set_before_send(options, &markEvent, const_cast<char*>(mark));
        QCOMPARE(sentry_init(options), 0);
    }
    sentry_capture_event(sentry_value_new_event());
    QCOMPARE(reports().value(0).value(QStringLiteral("marked")).toString(), QStringLiteral("seen"));

    sentry_close();
    // Clears the first report away, since otherwise the check for an empty list at the end would
    // find it.
    QVERIFY(QDir(mDir->filePath(QStringLiteral("db/reports"))).removeRecursively());
    {
        sentry_options_t* options = sentry_options_new();
        sentry_options_set_database_path(options, mDir->filePath(QStringLiteral("db")).toUtf8().constData());
        sentry_options_set_before_send(options, &dropEvent, nullptr);
        QCOMPARE(sentry_init(options), 0);
    }
    const sentry_uuid_t id = sentry_capture_event(sentry_value_new_event());
    QVERIFY(sentry_uuid_is_nil(&id));
    QVERIFY(reports().isEmpty());
}

void TestSentry::closeDropsScope()
{
    start(false);
    sentry_set_tag("App", "x");
    sentry_add_breadcrumb(sentry_value_new_breadcrumb("default", "before close"));
    QCOMPARE(sentry_close(), 0);
    QCOMPARE(sentry_close(), 1);
    // Added between two runs, so it must show up neither now nor in the report of the next run.
    sentry_add_breadcrumb(sentry_value_new_breadcrumb("default", "while closed"));
    const sentry_uuid_t closed = sentry_capture_event(sentry_value_new_event());
    QVERIFY(sentry_uuid_is_nil(&closed));

    start(false);
    sentry_capture_event(sentry_value_new_event());
    // The first run captured nothing, so this is the only report in the folder they share.
    const QJsonObject report = reports().value(0);
    QVERIFY(!report.contains(QStringLiteral("tags")));
    QVERIFY(!report.contains(QStringLiteral("breadcrumbs")));
}

void TestSentry::unusableDatabaseFolderIsReported()
{
    // An ordinary file stands where the path needs a folder, so "file/db" cannot be created,
    // whatever rights the user has.
    QFile blocker(mDir->filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    sentry_options_t* options = sentry_options_new();
    sentry_options_set_database_path(options, mDir->filePath(QStringLiteral("file/db")).toUtf8().constData());
    sentry_options_set_debug(options, 1);
    sentry_options_set_logger(options, &recordLog, nullptr);
    QVERIFY(sentry_init(options) != 0);
    QCOMPARE(loggedLines.size(), 1);
    QCOMPARE(loggedLines.first().level, SENTRY_LEVEL_ERROR);

    // After a failed start the other calls must do nothing, just as if the library had never been
    // started.
    sentry_add_breadcrumb(sentry_value_new_breadcrumb("default", "ignored"));
    const sentry_uuid_t id = sentry_capture_event(sentry_value_new_event());
    QVERIFY(sentry_uuid_is_nil(&id));
    QCOMPARE(sentry_init(nullptr), 1);
}

void TestSentry::breadcrumbsFromManyThreads()
{
    // The limit of 1000 lies above the 4 * 200 = 800 breadcrumbs added, so a lower count can only
    // mean that some were lost between the threads.
    start(false, 1000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i)
                sentry_add_breadcrumb(sentry_value_new_breadcrumb("default", "x"));
        });
    }
    // All threads have to finish before the capture, or the report would miss breadcrumbs still to
    // be added.
    for (std::thread& thread : threads)
        thread.join();
    sentry_capture_event(sentry_value_new_event());
    const QJsonArray crumbs =
        reports().value(0).value(QStringLiteral("breadcrumbs")).toObject().value(QStringLiteral("values")).toArray();
    QCOMPARE(crumbs.size(), 800);
}

QTEST_GUILESS_MAIN(TestSentry)
#include "tst_sentry.moc"
