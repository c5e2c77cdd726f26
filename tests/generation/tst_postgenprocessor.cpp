/*
 * Runs PostGenProcessor on temporary folders, with shell scripts in place of the post generation
 * command and the EDS checker. A test stores its settings, sets up a processor with project data
 * and limits, and lets runToEnd start it and wait for the finished signal. What happened is then
 * read from the recorded messages, the message boxes, failed() and the files the scripts left
 * behind. The database is shared by the tests, so init() resets it together with the tool
 * settings.
 */
#include "objectdatabase.h"
#include "postgenprocessor.h"
#include "postgenprogresshandler.h"
#include "testoutputhandler.h"
#include "testsupport.h"
#include "toolsettings.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <initializer_list>
#include <utility>

// Records what the processor asks of the progress display.
class RecordingProgressHandler : public PostGenProgressHandler
{
public:
    // Returns at once, so a run does not stop at a dialog. Text and informative text are joined
    // with a bar to let one comparison cover both.
    int showMessageBox(QWidget*, QString, QString text, QString informativeText) override
    {
        boxes << text + QLatin1Char('|') + informativeText;
        return 0;
    }
    QStringList boxes;
};

class tst_PostGenProcessor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void commandArguments_data();
    void commandArguments();
    void command_data();
    void command();
    void outputOfCommand();
    void cancelAndRerun();
    void waitForCommandNotAwaited_data();
    void waitForCommandNotAwaited();
    void edsChecker_data();
    void edsChecker();
    void lineEndings_data();
    void lineEndings();

private:
    void runToEnd(PostGenProcessor& processor);

    // Created once in initTestCase and owned by the test object as its parent.
    ObjectDataBase* mDatabase = nullptr;
};

namespace {

// Writes tool settings and flushes them.
void storeToolSettings(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    // Keys that are not named keep their value: cancelAndRerun changes the waiting alone in its
    // second call and keeps its command. The sync makes the values visible to other settings
    // objects, such as one the processor opens.
    QSettings settings = ToolSettings::settings();
    for (const auto& [key, value] : values)
        settings.setValue(QLatin1String(key), value);
    settings.sync();
}

} // namespace

void tst_PostGenProcessor::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    mDatabase = new ObjectDataBase(this);
    QVERIFY(mDatabase->createNewDataBase());
}

// Qt Test calls this before each test function and each data row, so a row starts without the
// command, checker or line ending of the one before.
void tst_PostGenProcessor::init()
{
    QSettings settings = ToolSettings::settings();
    settings.clear();
    settings.sync();
    // The project's own command lives in the shared database, which clearing the tool settings
    // does not reach.
    for (const char* item : { "postGenEnabled", "postgencmd", "postgencmdargs", "postGenWait" })
        mDatabase->setMiscSetting(QLatin1String(item), QString());
}

void tst_PostGenProcessor::runToEnd(PostGenProcessor& processor)
{
    // The spy has to exist before the start, since the signal may already come during
    // startPostGenProcess.
    QSignalSpy done(&processor, &PostGenProcessor::postGenFinished);
    processor.startPostGenProcess();
    // QSignalSpy::wait waits for a further signal. After one that has already come it would run
    // into the timeout, so it is called only while the spy is empty.
    if (done.isEmpty())
        QVERIFY(done.wait(20000));
    QCOMPARE(done.count(), 1);
    QVERIFY(processor.isIdle());
}

void tst_PostGenProcessor::commandArguments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("expected");
    // With the project name "p", %D becomes the folder, %N "p.pxap" and %P the folder with that
    // file name.
    QTest::newRow("placeholders")
        << "-o %D/sub %N %P" << "/out" << QStringList { "-o", "/out/sub", "p.pxap", "/out/p.pxap" };
    // The text is split into arguments before the placeholders are filled in, so a blank in the
    // folder does not split an argument.
    QTest::newRow("folder with blanks stays one argument")
        << "%D %P" << "/my out" << QStringList { "/my out", "/my out/p.pxap" };
    QTest::newRow("quoted argument") << "\"a b\" c" << "/out" << QStringList { "a b", "c" };
    QTest::newRow("double blank") << "a  b" << "/out" << QStringList { "a", "b" };
    QTest::newRow("empty") << "" << "/out" << QStringList {};
    // Inserted text is not searched again: the %N that is part of the folder name stays.
    QTest::newRow("placeholder in folder not replaced again") << "%D" << "/x%N" << QStringList { "/x%N" };
}

void tst_PostGenProcessor::commandArguments()
{
    QFETCH(QString, text);
    QFETCH(QString, folder);
    QFETCH(QStringList, expected);
    QCOMPARE(PostGenProcessor::commandArguments(text, folder, "p"), expected);
}

void tst_PostGenProcessor::command_data()
{
    QTest::addColumn<QString>("where");      // "user", "project", "project-denied"
    QTest::addColumn<QString>("script");     // empty: a program that does not exist
    QTest::addColumn<bool>("wait");
    QTest::addColumn<QStringList>("expected"); // messages, in this order
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<bool>("failed");

    const QString completed = "Generation completed.";
    // The closing warning has a comma after "completed", so it does not contain `completed`, which
    // ends in a full stop. That is why `completed` can be listed as absent here.
    QTest::newRow("awaited exit 3")
        << "user" << "exit 3" << true
        << QStringList { "Post generation process finished with code 3",
                         "<b>Warning: Generation completed, but post gen process returned 3.</b>" }
        << QStringList { completed } << true;
    // Without waiting, the exit code reaches neither the messages nor failed().
    QTest::newRow("not awaited exit 3")
        << "user" << "exit 3" << false << QStringList { completed }
        << QStringList { "Post generation process finished with code" } << false;
    QTest::newRow("project command")
        << "project" << "exit 0" << true
        << QStringList { "Post generation process finished with code 0", completed } << QStringList {} << false;
    // A refused project command is reported, yet the generation completes and does not count as
    // failed.
    QTest::newRow("project command not allowed")
        << "project-denied" << "exit 0" << true
        << QStringList { "The post generation command of the project was not run", completed }
        << QStringList { "Post generation process finished with code" } << false;
    // The exec puts sleep in place of the shell, so stopping the command hits the sleeping process
    // itself and leaves no child running.
    QTest::newRow("never ends")
        << "user" << "exec sleep 1000" << true
        << QStringList { "did not finish within", "Post generation process finished with code",
                         "<b>Warning: Generation completed, but post gen process returned" }
        << QStringList { completed } << true;
    // A command that cannot start counts as failed, but with no exit code to report the closing
    // message is the plain one.
    QTest::newRow("cannot start")
        << "user" << QString() << true << QStringList { "Could not start post gen process.", completed }
        << QStringList {} << true;
}

void tst_PostGenProcessor::command()
{
    QFETCH(QString, where);
    QFETCH(QString, script);
    QFETCH(bool, wait);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    QFETCH(bool, failed);

    QTemporaryDir dir;
    // Output folder and script name both contain a blank, so a path split at blanks on its way to
    // the process would make the checks below fail.
    const QString folder = dir.path() + "/out put";
    QVERIFY(QDir().mkpath(folder));
    // The command leaves its arguments and working folder behind.
    const QString program = script.isEmpty()
        ? folder + "/missing-program"
        : TestSupport::writeScript(dir.path(), "post gen.sh", "pwd > args.txt; printf '%s\\n' \"$@\" >> args.txt; " + script);

    // The same command comes either from the tool settings or from the project database, where the
    // values are stored as text.
    if (where == "user") {
        storeToolSettings({{"General/postGenEnabled", true},
                           {"General/postgenerationcommand", program},
                           {"General/postgenerationcommandarguments", "-p %P"},
                           {"General/waitPostGen", wait}});
    } else {
        mDatabase->setMiscSetting("postGenEnabled", "1");
        mDatabase->setMiscSetting("postgencmd", program);
        mDatabase->setMiscSetting("postgencmdargs", "-p %P");
        mDatabase->setMiscSetting("postGenWait", wait ? "true" : "false");
    }

    TestOutputHandler output;
    RecordingProgressHandler progress;
    PostGenProcessor processor(&output, &progress);
    processor.setProjectData(mDatabase, folder, "proj");
    processor.setSkipEdsCheck(true);
    processor.setAllowProjectPostGenCommand(where != "project-denied");
    // Short, because the command that never ends has to use up this time before it is stopped.
    processor.setCommandTimeout(300);
    runToEnd(processor);
    // A command that is not awaited may outlive the run. It is waited for here, before failed() is
    // read.
    processor.waitUntilDone(true);
    QCOMPARE(processor.failed(), failed);

    // Each search starts behind the previous hit, so the expected texts must come in this order,
    // with other messages allowed between them.
    int from = 0;
    for (const QString& text : expected) {
        const int at = output.indexContaining(text, from);
        QVERIFY2(at >= 0, qPrintable(text + " missing in\n" + output.messages.join('\n')));
        from = at + 1;
    }
    for (const QString& text : absent)
        QVERIFY2(output.indexContaining(text) < 0, qPrintable(text + " found in\n" + output.messages.join('\n')));
    // Whatever the command did, a run closes with one message about the generation.
    QCOMPARE(output.countContaining("Generation completed") + output.countContaining("Generation incomplete"), 1);

    if (script.isEmpty()) {
        QCOMPARE(progress.boxes.size(), 1);
        QVERIFY(progress.boxes.first().startsWith("Could not start post gen process.|"));
    } else if (where != "project-denied" && wait) {
        // The script writes args.txt relative to its working folder, so finding it here already
        // shows where the command was started. Its lines are that folder and then one line per
        // argument, which would show a path broken at the blank. Commands that are not awaited are
        // left out.
        const QStringList lines = QString::fromUtf8(TestSupport::readFile(folder + "/args.txt")).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines, QStringList({ folder, "-p", folder + "/proj.pxap" }));
    }
    // The absent file shows that the refused command did not run, beyond what the messages say.
    if (where == "project-denied")
        QVERIFY(!QFileInfo::exists(folder + "/args.txt"));
}

// Output switching between the two streams repeats the stream's header. The
// script waits for the log to show each part before it writes the next.
void tst_PostGenProcessor::outputOfCommand()
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    // The wait in the script is bounded: 2000 rounds of 0.01 seconds, about 20 seconds, after
    // which it goes on even if the log never showed the part.
    const QString script = TestSupport::writeScript(folder, "talk.sh",
        "waitfor() { n=0; while [ ! -e \"$1\" ] && [ $n -lt 2000 ]; do sleep 0.01; n=$((n+1)); done; }\n"
        "printf 'one\\ntwo\\n'; waitfor seen1\n"
        "printf 'oops\\n' >&2; waitfor seen2\n"
        "printf 'three\\n'; exit 0");
    storeToolSettings({{"General/postGenEnabled", true},
                       {"General/postgenerationcommand", script},
                       {"General/waitPostGen", true}});

    TestOutputHandler output;
    // Creating the file from within the message callback lets the script continue only after the
    // part was logged. Otherwise the output of both streams could arrive together, and the order
    // of the parts would be left to chance.
    output.onMessage = [&](const QString& text) {
        if (text == "\tone two")
            TestSupport::writeFile(folder + "/seen1", "");
        if (text == "\toops")
            TestSupport::writeFile(folder + "/seen2", "");
    };
    PostGenProcessor processor(&output, nullptr);
    processor.setProjectData(mDatabase, folder, "proj");
    processor.setSkipEdsCheck(true);
    runToEnd(processor);

    // The lines "one" and "two" of the first part are logged as one message, joined by a blank.
    // The standard output header comes twice because the error output lies between its parts.
    const QStringList expected {
        "Post generation process standard output:\n", "raw:\tone two",
        "Post generation process error output:\n", "raw:\toops",
        "Post generation process standard output:\n", "raw:\tthree",
        "Post generation process finished with code 0", "Generation completed.",
    };
    QCOMPARE(output.messages, expected);
}

// Cancelling an awaited command ends it and the run goes on; a command that
// is not awaited and still runs is not started a second time.
void tst_PostGenProcessor::cancelAndRerun()
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString script = TestSupport::writeScript(folder, "slow.sh", "echo ready; exec sleep 1000");
    storeToolSettings({{"General/postGenEnabled", true},
                       {"General/postgenerationcommand", script},
                       {"General/waitPostGen", true}});

    TestOutputHandler output;
    RecordingProgressHandler progress;
    // The script's first output shows that it is running, and the cancel is sent at that moment.
    output.onMessage = [&](const QString& text) {
        if (text == "\tready")
            progress.cancelProcessTriggered();
    };
    PostGenProcessor processor(&output, &progress);
    processor.setProjectData(mDatabase, folder, "proj");
    processor.setSkipEdsCheck(true);
    runToEnd(processor);
    // A cancelled command must not be reported as one that ran out of time.
    QVERIFY(output.indexContaining("did not finish within") < 0);
    // 15 is the number of SIGTERM on Unix; the script itself never ends with a code.
    QVERIFY(output.indexOf("Post generation process finished with code 15") >= 0);
    QCOMPARE(output.messages.last(), QString("<b>Warning: Generation completed, but post gen process returned 15.</b>"));

    storeToolSettings({{"General/waitPostGen", false}});
    // Cleared so that the checks below see messages of the later runs only, and the callback is
    // dropped because "ready" would cancel again.
    output.messages.clear();
    output.onMessage = nullptr;
    // This run starts the command and finishes without it. The next one finds it still running,
    // reports that and completes all the same.
    runToEnd(processor);
    QCOMPARE(output.messages.last(), QString("Generation completed."));
    runToEnd(processor);
    QVERIFY(output.indexOf("Post generation process is already running.") >= 0);
    // One box in all three runs: neither the cancelling nor the plain run opened one.
    QCOMPARE(progress.boxes, QStringList { "Post generation process is already running.|" });
    QCOMPARE(output.messages.last(), QString("Generation completed."));
}

// A program that ends after the run waits for a command it does not await:
// the command finishes its work, or is stopped after the command timeout.
void tst_PostGenProcessor::waitForCommandNotAwaited_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("marker");
    QTest::addColumn<bool>("failed");
    // The command outlives the run; its timeout leaves room for a loaded machine.
    QTest::addColumn<int>("timeout");
    QTest::newRow("ends") << "sleep 0.3; echo done; touch marker" << true << false << 20000;
    // The exit code of a command that is not awaited does not make the run fail, even when it is
    // known in the end.
    QTest::newRow("ends with code 3") << "sleep 0.3; touch marker; exit 3" << true << false << 20000;
    // Being stopped at the timeout does count as a failure, and this row sets a short one to get
    // there quickly.
    QTest::newRow("never ends") << "exec sleep 1000" << false << true << 500;
}

void tst_PostGenProcessor::waitForCommandNotAwaited()
{
    QFETCH(QString, script);
    QFETCH(bool, marker);
    QFETCH(bool, failed);
    QFETCH(int, timeout);

    QTemporaryDir dir;
    const QString folder = dir.path();
    storeToolSettings({{"General/postGenEnabled", true},
                       {"General/postgenerationcommand", TestSupport::writeScript(folder, "later.sh", script)},
                       {"General/waitPostGen", false}});

    TestOutputHandler output;
    PostGenProcessor processor(&output, nullptr);
    processor.setProjectData(mDatabase, folder, "proj");
    processor.setSkipEdsCheck(true);
    processor.setCommandTimeout(timeout);
    runToEnd(processor);
    QCOMPARE(output.messages.last(), QString("Generation completed."));
    // The run is over while the command still sleeps, and nothing has failed so far. The sleep in
    // the scripts gives this check its time.
    QVERIFY(processor.isCommandRunning());
    QVERIFY(!processor.failed());

    processor.waitUntilDone(true);
    QVERIFY(!processor.isCommandRunning());
    // The marker is written after the sleep, so it shows whether the command was left to finish
    // its work.
    QCOMPARE(QFileInfo::exists(folder + "/marker"), marker);
    QCOMPARE(processor.failed(), failed);
    QCOMPARE(output.indexContaining("did not finish within") >= 0, failed);
    // Output that arrives after the run has finished is still logged.
    if (marker && script.contains("echo"))
        QVERIFY(output.indexOf("raw:\tdone") >= 0);
}

void tst_PostGenProcessor::edsChecker_data()
{
    QTest::addColumn<bool>("checkerExists");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("failed");
    // The checker gets the file to check as its second argument. Printing the base name keeps the
    // temporary folder out of the expected text.
    const QString checks = "echo \"checked $(basename \"$2\")\"; ";
    QTest::newRow("two files")
        << true << false << checks + "exit 0"
        << QStringList { "EDS Checker started", "EDS Checker started for line 1",
                         "EDS Checker result:\n\nchecked proj.eds\n", "EDS Checker finished.\n",
                         "EDS Checker result:\n\nchecked proj_1.eds\n", "EDS Checker finished.\n",
                         "Generation completed." }
        << false;
    QTest::newRow("one file fails the check")
        << true << false << checks + "case \"$2\" in *_1.eds) exit 3;; esac"
        << QStringList { "EDS Checker started", "EDS Checker started for line 1",
                         "EDS Checker result:\n\nchecked proj.eds\n", "EDS Checker finished.\n",
                         "EDS Checker result:\n\nchecked proj_1.eds\n", "<b>Warning: EDS Checker returned 3.</b>",
                         "EDS Checker finished.\n", "Generation completed." }
        << true;
    // The script kills its own shell, so there is no exit code and the crash is reported instead.
    QTest::newRow("checker crashes")
        << true << false << checks + "case \"$2\" in *_1.eds) kill -9 $$;; esac"
        << QStringList { "EDS Checker started", "EDS Checker started for line 1",
                         "EDS Checker result:\n\nchecked proj.eds\n", "EDS Checker finished.\n",
                         "EDS Checker result:\n\nchecked proj_1.eds\n", "<b>Warning: EDS Checker crashed.</b>",
                         "EDS Checker finished.\n", "Generation completed." }
        << true;
    // One message per file, and the generation still completes.
    QTest::newRow("checker missing")
        << false << false << QString()
        << QStringList { "Start of EDS Checker failed", "Start of EDS Checker failed", "Generation completed." }
        << true;
    // The checker is enabled and would return 3, so a clean log shows that it was not started.
    QTest::newRow("skipped") << true << true << checks + "exit 3" << QStringList { "Generation completed." } << false;
}

void tst_PostGenProcessor::edsChecker()
{
    QFETCH(bool, checkerExists);
    QFETCH(bool, skip);
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    QFETCH(bool, failed);

    QTemporaryDir dir;
    const QString folder = dir.path();
    QVERIFY(TestSupport::writeFile(folder + "/proj.eds", "[FileInfo]\n"));
    QVERIFY(TestSupport::writeFile(folder + "/proj_1.eds", "[FileInfo]\n"));
    const QString checker =
        checkerExists ? TestSupport::writeScript(folder, "checker.sh", script) : folder + "/nochecker";
    storeToolSettings({{"EDSChecker/checkeds", true},
                       {"EDSChecker/EDSCheckerPath", checker}});

    TestOutputHandler output;
    PostGenProcessor processor(&output, nullptr);
    processor.setProjectData(mDatabase, folder, "proj");
    processor.setSkipEdsCheck(skip);
    runToEnd(processor);
    QCOMPARE(processor.failed(), failed);

    // Both checkers run at once; their reports (from a result to its
    // "finished") may come in either order: line 1's goes last here.
    QStringList messages = output.messages;
    const int lineOne = messages.indexOf("EDS Checker result:\n\nchecked proj_1.eds\n");
    const int end = messages.indexOf("EDS Checker finished.\n", lineOne);
    if (lineOne >= 0 && end >= 0 && messages.value(end + 1).startsWith("EDS Checker result:")) {
        const QStringList block = messages.mid(lineOne, end - lineOne + 1);
        messages.remove(lineOne, block.size());
        const int otherEnd = messages.indexOf("EDS Checker finished.\n", lineOne);
        for (int i = 0; i < block.size(); ++i)
            messages.insert(otherEnd + 1 + i, block.at(i));
    }
    // The rest of this message is cut off, so the comparison covers that the start failed and not
    // the details that follow.
    for (QString& m : messages) {
        if (m.startsWith("Start of EDS Checker failed"))
            m = "Start of EDS Checker failed";
    }
    QCOMPARE(messages, expected);
}

void tst_PostGenProcessor::lineEndings_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("expected");
    // The files hold what the generators write (LF) and a pasted CR LF.
    QTest::newRow("none") << 0 << QByteArray("a\nb\r\n");
    QTest::newRow("LF") << 2 << QByteArray("a\nb\n");
    // The CR LF already in the file stays one line ending and does not gain a second CR.
    QTest::newRow("CR LF") << 1 << QByteArray("a\r\nb\r\n");
    QTest::newRow("CR") << 3 << QByteArray("a\rb\r");
    // An index without a line ending leaves the files as they are, just as 0 does.
    QTest::newRow("unknown") << 7 << QByteArray("a\nb\r\n");
}

void tst_PostGenProcessor::lineEndings()
{
    QFETCH(int, index);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    const QString folder = dir.path();
    const QStringList files { "gen_define.h", "gen_mp.c", "gen_objdict.c", "gen_var_decl.c" };
    for (const QString& name : files)
        QVERIFY(TestSupport::writeFile(folder + "/" + name, "a\nb\r\n"));
    // This file is not one of the four C files, and it must keep its mixed line endings for every
    // index.
    QVERIFY(TestSupport::writeFile(folder + "/proj_doc.txt", "a\nb\r\n"));
    storeToolSettings({{"General/line_ending_index", index}});

    TestOutputHandler output;
    PostGenProcessor processor(&output, nullptr);
    processor.setProjectData(mDatabase, folder, "proj");
    // No command and no checker are set after init(), so the line endings are converted without
    // either.
    runToEnd(processor);

    for (const QString& name : files)
        QCOMPARE(TestSupport::readFile(folder + "/" + name), expected);
    QCOMPARE(TestSupport::readFile(folder + "/proj_doc.txt"), QByteArray("a\nb\r\n"));
}

// An application object without a GUI is enough: it provides the event loop that the processes and
// the waiting spy need.
QTEST_GUILESS_MAIN(tst_PostGenProcessor)
#include "tst_postgenprocessor.moc"
