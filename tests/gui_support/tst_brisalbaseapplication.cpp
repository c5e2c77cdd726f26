/*
 * Checks how BrisalBaseApplication turns command-line switches into debug modes, log files,
 * console lines, exit codes and crash reports. main picks the role of the process: a --child=
 * argument leads to runChild, which acts out one scenario, and otherwise Qt Test runs the cases. A
 * case calls run(), which starts the child in an environment rooted in the temporary folder from
 * init() and returns its two output streams split into lines. Facts travel as key=value lines on
 * standard output, while debug output is read from standard error. Texts in the scenarios and the
 * expected values in the cases form pairs and have to change together.
 */
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <sys/file.h>

#include <brisalbaseapplication.h>
#include <debugcrashhandler.h>
#include <dialogrunner.h>
#include <sentry.h>
#include <sentryhandler.h>

#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

// The application object runs once per process, so each case starts this
// program again as a child ("--child=<scenario>" plus the switches under
// test) with its own HOME, and looks at what the child printed and left in
// its Documents folder.

namespace {

// The space is deliberate test input: the folder, release and tag checks below expect
// "J1939Varnafold", so they also prove that the space is removed.
const char appName[] = "J1939 Varnafold";
// Comes back in crashReportIsRedacted as the part of the release after the at sign.
const char appVersion[] = "4.3.2";

// Raises an exception from inside event delivery, so that it escapes into the application's event
// loop. A kind that is neither of the two named ones, such as "int", ends in the throw of a plain
// int.
class Thrower : public QObject
{
public:
    explicit Thrower(QString kind)
        : mKind(std::move(kind))
    {
    }
    bool event(QEvent* event) override
    {
        // Other event types go to the base class, so only the event posted by the scenario can
        // throw.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // std::bad_alloc is itself a std::exception, so this kind shows that it is told apart from
        // the general case: exit code 1 instead of 2.
        if (mKind == QLatin1String("bad_alloc"))
            throw std::bad_alloc();
        if (mKind == QLatin1String("runtime_error"))
            throw std::runtime_error("broken");
        // An int does not derive from std::exception, so only a catch-all handler can stop it; the
        // expected exit code is 3.
        throw 42;
    }

private:
    QString mKind;
};

// Makes the handling of one event measurably slow for the timing scenario.
class Sleeper : public QObject
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // sleep_for blocks for at least the given time, which is why slowEventsAreLogged can
        // demand 40 ms or more without an upper limit.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        return true;
    }
};

// Writes one line for the parent. The flush sends it out at once, so lines already said are not
// lost in the stdio buffer if the child ends abnormally later. The local 8-bit encoding matches
// the decoding in run().
void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Plays one scenario in the child process and returns 0 whatever it observed; judging the result
// is left to the parent. A name without a branch, such as "none", just prints the mode and the log
// path.
int runChild(int argc, char** argv, const QString& scenario)
{
    BrisalBaseApplication app(argc, argv, QString::fromLatin1(appName), QString::fromLatin1(appVersion));
    DebugCrashHandler* handler = app.debugHandler();
    say(QStringLiteral("mode=%1").arg(handler->debugHandlingType()));
    say(QStringLiteral("log=%1").arg(handler->logFilePath()));

    if (scenario == QLatin1String("messages")) {
        qDebug("line one");
        qWarning("line two");
    } else if (scenario == QLatin1String("twice")) {
        // Adds a second kind of console output to the one chosen by --debug-standard, so the
        // single message below is expected twice.
        handler->updateLogType(DebugCrashHandler::WithDebug);
        qDebug("dup");
    } else if (scenario == QLatin1String("timing")) {
        app.setProcessingTime(true);
        Sleeper sleeper;
        // The name appears in the timing line, and the parent's pattern looks for "object
        // sleeper".
        sleeper.setObjectName(QStringLiteral("sleeper"));
        // sendEvent delivers before it returns, so this scenario needs no running event loop.
        QCoreApplication::sendEvent(&sleeper, new QEvent(QEvent::User));
    } else if (scenario.startsWith(QLatin1String("throw:"))) {
        int stops = 0;
        app.setStopFunction([&stops] { ++stops; });
        // Takes the place of showing the dialog: it reports the box and returns at once, because
        // nobody could close a real dialog in the child.
        DialogRunner::setHandler([](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            // Prints title, first line of text and number of buttons. A text with more lines would
            // be torn apart by the parent, which treats a line as one record.
            say(QStringLiteral("box=%1|%2|%3")
                    .arg(box->windowTitle(), box->text().section(QLatin1Char('\n'), 0, 0))
                    .arg(box->buttons().size()));
            return 0;
        });
        // Drops the six characters of "throw:", so "throw:runtime_error" gives "runtime_error".
        Thrower thrower(scenario.mid(6));
        // The event must be posted, not sent: it waits in the queue until exec() runs, so the
        // exception arises inside the loop under test. The queue takes ownership of the event.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        const int code = app.exec();
        say(QStringLiteral("exit=%1").arg(code));
        say(QStringLiteral("stops=%1").arg(stops));
    } else if (scenario == QLatin1String("report")) {
        // Consent has to come before the messages and the event; the noconsent scenario leaves
        // this call out and expects no report.
        SentryHandler::userConsentGive();
        qWarning("opened /home/someone/project/x.pxap");
        // A line number of 0 stands for an unknown line. The parent then expects the breadcrumb to
        // carry the file name and no line entry.
        const QMessageLogContext noLine("/src/somewhere/form.cpp", 0, "f", "default");
        SentryHandler::sentryQtMessageHandler(QtCriticalMsg, noLine, QStringLiteral("C:\\Users\\someone\\x"));
        qDebug("debug makes no breadcrumb");
        const sentry_uuid_t id = sentry_capture_event(
            sentry_value_new_message_event(SENTRY_LEVEL_ERROR, nullptr, "failed at /home/someone/project"));
        // A UUID in text form has 36 characters, and one more is needed for the terminating zero.
        char text[37];
        sentry_uuid_as_string(&id, text);
        // The report file is named after the event id, so the parent can open exactly the report
        // of this event.
        say(QStringLiteral("report=%1/reports/%2.json")
                .arg(SentryHandler::databasePath(QString::fromLatin1(appName)), QString::fromLatin1(text)));
    } else if (scenario == QLatin1String("noconsent")) {
        qWarning("something");
        const sentry_uuid_t id = sentry_capture_event(sentry_value_new_message_event(SENTRY_LEVEL_ERROR, nullptr, "x"));
        // A nil id means that no event was captured, so the parent expects "written=0".
        say(QStringLiteral("written=%1").arg(sentry_uuid_is_nil(&id) ? 0 : 1));
    }
    return 0;
}

// Output of one child, without empty lines. Both lists stay empty when the child ran into the time
// limit, so checks for an expected value then fail.
struct ChildRun
{
    QStringList out;
    QStringList err;
    QString value(const QString& key) const
    {
        // The first line that starts with the key and an equals sign wins: with key "mode",
        // "mode=8" gives "8". A missing key gives a null string, which toUInt() turns into 0, a
        // number that no row of switches_data expects.
        for (const QString& line : out) {
            if (line.startsWith(key + QLatin1Char('=')))
                return line.mid(key.size() + 1);
        }
        return QString();
    }
};

} // namespace

class TestBrisalBaseApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no row sees
    // files left by another.
    void init();
    void switches_data();
    void switches();
    void debugLogIsKeptOnlyWithItsSwitch_data();
    void debugLogIsKeptOnlyWithItsSwitch();
    void logsOfKilledRunsAreRemoved();
    void consoleLines_data();
    void consoleLines();
    void bothConsoleBitsPrintTwice();
    void slowEventsAreLogged();
    void escapedExceptionsEndTheLoop_data();
    void escapedExceptionsEndTheLoop();
    void crashReportIsRedacted();
    void noReportWithoutConsent();

private:
    ChildRun run(const QString& scenario, const QStringList& switches);
    // The folder name is the application name without its space. It doubles as the place where
    // logsOfKilledRunsAreRemoved plants files before the child starts.
    QString documentsFolder() const { return mHome->filePath(QStringLiteral("Documents/brisal/J1939Varnafold")); }

    std::unique_ptr<QTemporaryDir> mHome;
};

void TestBrisalBaseApplication::init()
{
    // Assigning a new folder destroys the previous QTemporaryDir, which deletes that folder with
    // its contents.
    mHome = std::make_unique<QTemporaryDir>();
    QVERIFY(mHome->isValid());
}

// Starts this executable again with a private environment, waits for its end and returns its
// output. Problems of the child are only reported as warnings here; the comparisons in the calling
// case make the test fail.
ChildRun TestBrisalBaseApplication::run(const QString& scenario, const QStringList& switches)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), mHome->path());
    // QStandardPaths reads user-dirs.dirs from this folder. Pointing it into the new home keeps a
    // user's own setting from moving Documents elsewhere.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), mHome->filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString runtime = mHome->filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // Qt warns on standard error if the runtime folder can be accessed by others. Such a line
    // would break the cases that count the lines there.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child=") + scenario} + switches);
    ChildRun result;
    if (!child.waitForFinished(30000)) {
        child.kill();
        // After the kill, waiting once more lets the process really end before the QProcess object
        // is destroyed.
        child.waitForFinished();
        qWarning("child did not finish");
        return result;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qWarning("child ended with %d", child.exitCode());
    // Output is collected by QProcess while it waits, so it can be read in one go after the end.
    // Skipping empty parts removes the piece behind the final line break.
    result.out = QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.err = QString::fromLocal8Bit(child.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return result;
}

void TestBrisalBaseApplication::switches_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<uint>("mode");

    // Rows with several switches show that one of them wins and that modes are not added up:
    // --with-debug and --debug-log give 1, not 1 + 8 = 9. The pair of standard and detailed is
    // tried in both orders to show that order does not matter.
    QTest::newRow("none") << QStringList() << 2u;
    QTest::newRow("debug-log") << QStringList{"--debug-log"} << 8u;
    QTest::newRow("with-debug after debug-log") << QStringList{"--with-debug", "--debug-log"} << 1u;
    QTest::newRow("standard after detailed") << QStringList{"--debug-detailed", "--debug-standard"} << 4u;
    QTest::newRow("standard after detailed, other order") << QStringList{"--debug-standard", "--debug-detailed"} << 4u;
    QTest::newRow("instrument wins") << QStringList{"--instrument-functions", "--debug-log", "--with-debug"} << 16u;
    QTest::newRow("other case") << QStringList{"--Debug-Log"} << 2u;
    QTest::newRow("with a value") << QStringList{"--debug-log=1"} << 2u;
}

void TestBrisalBaseApplication::switches()
{
    QFETCH(QStringList, switches);
    QFETCH(uint, mode);
    QCOMPARE(run(QStringLiteral("none"), switches).value(QStringLiteral("mode")).toUInt(), mode);
}

void TestBrisalBaseApplication::debugLogIsKeptOnlyWithItsSwitch_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<bool>("kept");

    QTest::newRow("no switch") << QStringList() << false;
    QTest::newRow("debug-log") << QStringList{"--debug-log"} << true;
    // The mode is that of --with-debug here, so the log is not kept although --debug-log was
    // given.
    QTest::newRow("debug-log then with-debug") << QStringList{"--debug-log", "--with-debug"} << false;
}

void TestBrisalBaseApplication::debugLogIsKeptOnlyWithItsSwitch()
{
    QFETCH(QStringList, switches);
    QFETCH(bool, kept);

    const ChildRun child = run(QStringLiteral("messages"), switches);
    const QString log = child.value(QStringLiteral("log"));
    const QFileInfo info(log);
    // The folder and name are checked for each row, since the child reports its log path even when
    // the file is gone after its end.
    QCOMPARE(info.absolutePath(), QDir(documentsFolder()).absolutePath());
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{6}_\\d{6}_DebugLog\\.dbo$")).match(info.fileName()).hasMatch(),
             qPrintable(info.fileName()));
    QCOMPARE(info.exists(), kept);
    if (!kept)
        return;

    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Date with dots, a tab, time with colons down to milliseconds, two tabs and then the message,
    // which is the captured part.
    const QRegularExpression form(QStringLiteral("^\\d{4}\\.\\d\\d\\.\\d\\d\\t\\d\\d:\\d\\d:\\d\\d:\\d{3}\\t\\t(.*)$"));
    QStringList texts;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = form.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        texts << match.captured(1);
    }
    // Comparing the whole list also shows that nothing else was logged and that the order was
    // kept.
    QCOMPARE(texts, QStringList({QStringLiteral("line one"), QStringLiteral("line two")}));
}

// A killed run leaves its empty log file; the next start removes it, and
// keeps the logs with content and the file a running program holds.
void TestBrisalBaseApplication::logsOfKilledRunsAreRemoved()
{
    QVERIFY(QDir().mkpath(documentsFolder()));
    const QString killed = documentsFolder() + QStringLiteral("/010101_000000_DebugLog.dbo");
    const QString logged = documentsFolder() + QStringLiteral("/010101_000001_DebugLog.dbo");
    const QString running = documentsFolder() + QStringLiteral("/010101_000002_DebugLog.dbo");
    for (const QString& path : {killed, logged, running}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only this file gets content. The other two are both empty, so the lock taken below is
        // what tells a running program's file from a leftover.
        if (path == logged)
            file.write("2001.01.01\t00:00:01:000\t\tline\n");
    }
    // Has to stay open until the child has ended, because closing the file releases the flock
    // lock.
    QFile held(running);
    QVERIFY(held.open(QIODevice::ReadOnly));
    QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);

    const ChildRun child = run(QStringLiteral("none"), {});
    // Shows that the child really came up and named a log of its own, so the checks below do not
    // pass or fail on a child that never ran.
    QVERIFY(!child.value(QStringLiteral("log")).isEmpty());
    QVERIFY(!QFileInfo::exists(killed));
    QVERIFY(QFileInfo::exists(logged));
    QVERIFY(QFileInfo::exists(running));
}

void TestBrisalBaseApplication::consoleLines_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QStringList>("expected"); // patterns of the lines on standard error

    // The console uses a dot before the milliseconds, whereas the log file uses a colon.
    const QString time = QStringLiteral("^Time: \\d\\d:\\d\\d:\\d\\d\\.\\d{3}: ");
    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("debug-log prints nothing") << QStringList{"--debug-log"} << QStringList();
    QTest::newRow("instrument prints nothing") << QStringList{"--instrument-functions"} << QStringList();
    QTest::newRow("with-debug") << QStringList{"--with-debug"}
                                << QStringList{time + "line one$", time + "line two$"};
    QTest::newRow("debug-standard") << QStringList{"--debug-standard"}
                                    << QStringList{time + "line one$", time + "line two$"};
    QTest::newRow("debug-detailed")
        << QStringList{"--debug-detailed"}
        << QStringList{time + "QtDebugMsg: line one \\(.*:\\d+, .*\\)$", time + "QtDebugMsg: line two \\(.*:\\d+, .*\\)$"};
}

void TestBrisalBaseApplication::consoleLines()
{
    QFETCH(QStringList, switches);
    QFETCH(QStringList, expected);

    const QStringList lines = run(QStringLiteral("messages"), switches).err;
    // Also keeps expected.at(i) within range in the loop, and for the rows without patterns it is
    // the whole check.
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(QRegularExpression(expected.at(i)).match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));
}

void TestBrisalBaseApplication::bothConsoleBitsPrintTwice()
{
    const QStringList lines = run(QStringLiteral("twice"), {QStringLiteral("--debug-standard")}).err;
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).endsWith(QLatin1String(": dup")));
    QVERIFY(lines.at(1).endsWith(QLatin1String(": dup")));
}

void TestBrisalBaseApplication::slowEventsAreLogged()
{
    const QStringList lines = run(QStringLiteral("timing"), {QStringLiteral("--with-debug")}).err;
    // 1000 is the value of QEvent::User. The pattern is tied to the end of the line only, because
    // a time stamp comes first.
    const QRegularExpression form(QStringLiteral("processing event type 1000 for object sleeper took (\\d+)ms$"));
    QStringList matches;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = form.match(line);
        if (match.hasMatch()) {
            QVERIFY(match.captured(1).toInt() >= 40);
            matches << line;
        }
    }
    // Other slow events may be logged as well; just the lines about the sleeper are counted.
    QCOMPARE(matches.size(), 1);
}

void TestBrisalBaseApplication::escapedExceptionsEndTheLoop_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("warning");

    QTest::newRow("bad_alloc") << "bad_alloc" << 1 << "bad_alloc exception: std::bad_alloc";
    QTest::newRow("std::exception") << "runtime_error" << 2 << "exception: broken";
    QTest::newRow("anything else") << "int" << 3 << "exception";
}

void TestBrisalBaseApplication::escapedExceptionsEndTheLoop()
{
    QFETCH(QString, kind);
    QFETCH(int, exitCode);
    QFETCH(QString, warning);

    // --with-debug is needed to bring the warning to standard error, where it is compared below.
    const ChildRun child = run(QStringLiteral("throw:") + kind, {QStringLiteral("--with-debug")});
    QCOMPARE(child.value(QStringLiteral("exit")).toInt(), exitCode);
    // The stop function must run once for an escaped exception, neither skipped nor repeated.
    QCOMPARE(child.value(QStringLiteral("stops")).toInt(), 1);
    QCOMPARE(child.value(QStringLiteral("box")), QStringLiteral("Out of memory|The application run out of memory.|1"));
    QVERIFY2(child.err.size() == 1 && child.err.first().endsWith(QStringLiteral(": ") + warning),
             qPrintable(child.err.join(QLatin1Char('\n'))));
}

void TestBrisalBaseApplication::crashReportIsRedacted()
{
    const ChildRun child = run(QStringLiteral("report"), {});
    QFile file(child.value(QStringLiteral("report")));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    // Proves that the report lies in the temporary home and not in the folder of the user who runs
    // the tests.
    QVERIFY(file.fileName().startsWith(mHome->filePath(QStringLiteral("Documents/brisal/J1939Varnafold/sentry/"))));
    const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();

    QCOMPARE(report.value("message").toObject().value("formatted").toString(),
             QStringLiteral("failed at /home/[REDACTED]/project"));
    QCOMPARE(report.value("user").toObject().value("ip_address").toString(), QStringLiteral("0.0.0.0"));
    QCOMPARE(report.value("release").toString(), QStringLiteral("J1939Varnafold@4.3.2"));
    QCOMPARE(report.value("tags").toObject().value("App").toString(), QStringLiteral("J1939Varnafold"));

    const QJsonArray crumbs = report.value("breadcrumbs").toObject().value("values").toArray();
    // Three messages were sent, but the debug one leaves no breadcrumb.
    QCOMPARE(crumbs.size(), 2);
    const QJsonObject warning = crumbs.at(0).toObject();
    QCOMPARE(warning.value("type").toString(), QStringLiteral("default"));
    QCOMPARE(warning.value("category").toString(), QStringLiteral("qt.log"));
    QCOMPARE(warning.value("level").toString(), QStringLiteral("warning"));
    QCOMPARE(warning.value("message").toString(), QStringLiteral("opened /home/[REDACTED]/project/x.pxap"));
    // Only the file name is expected, without the folders of the build machine.
    QCOMPARE(warning.value("data").toObject().value("file").toString(), QStringLiteral("tst_brisalbaseapplication.cpp"));
    QVERIFY(warning.value("data").toObject().value("line").toInt() > 0);

    const QJsonObject critical = crumbs.at(1).toObject();
    QCOMPARE(critical.value("level").toString(), QStringLiteral("error"));
    // The separator before the replaced name comes out as a forward slash, while the backslash
    // after it is kept.
    QCOMPARE(critical.value("message").toString(), QStringLiteral("C:\\Users/[REDACTED]\\x"));
    // Comparing the whole object proves that there is no line entry, which a check of the file
    // name alone would miss.
    QCOMPARE(critical.value("data").toObject(), QJsonObject({{"file", "form.cpp"}}));
}

void TestBrisalBaseApplication::noReportWithoutConsent()
{
    const ChildRun child = run(QStringLiteral("noconsent"), {});
    QCOMPARE(child.value(QStringLiteral("written")), QStringLiteral("0"));
    // QDir::isEmpty() is also true for a folder that does not exist, so it does not matter whether
    // the child created it.
    QVERIFY(QDir(documentsFolder() + QStringLiteral("/sentry/reports")).isEmpty());
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        // 8 is the length of "--child=", and the rest is the scenario name. This must happen
        // before the QCoreApplication below is built, since a process may hold only one
        // application object and the child needs its own kind.
        if (std::strncmp(argv[i], "--child=", 8) == 0)
            return runChild(argc, argv, QString::fromLocal8Bit(argv[i] + 8));
    }
    // run() needs this object, because applicationFilePath() depends on an application instance.
    QCoreApplication app(argc, argv);
    TestBrisalBaseApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_brisalbaseapplication.moc"
