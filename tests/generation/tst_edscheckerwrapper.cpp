/*
 * Checks EdsCheckerWrapper, which runs an external checker program on an EDS file and reports the
 * end through its finished signal. One test covers refusal before a process exists; the other runs
 * small shell scripts as the checker and follows them to a normal end, a failed start or a
 * timeout.
 */
#include "edscheckerwrapper.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTest>

class tst_EdsCheckerWrapper : public QObject
{
    Q_OBJECT

private slots:
    void refusesMissingFiles();
    void run_data();
    void run();
};

void tst_EdsCheckerWrapper::refusesMissingFiles()
{
    QTemporaryDir dir;
    EdsCheckerWrapper wrapper;
    QVERIFY(!wrapper.setCheckerPath(dir.path() + "/nochecker"));
    QVERIFY(wrapper.checkerPath().isEmpty());
    QVERIFY(!wrapper.start(dir.path() + "/missing.eds"));
    // No child process means that start() refused before creating one.
    QVERIFY(wrapper.findChild<QProcess*>() == nullptr);
    QCOMPARE(wrapper.output(), QString());
}

void tst_EdsCheckerWrapper::run_data()
{
    QTest::addColumn<QString>("script");      // body of the checker; empty: no checker program
    QTest::addColumn<QString>("expectedOutput");
    QTest::addColumn<bool>("startFailed");
    QTest::addColumn<bool>("timedOut");

    // The checker prints its four arguments; %F is the checker folder, %E the EDS file.
    QTest::newRow("arguments")
        << "printf '%s|' \"$@\"; exit 0" << "-e|%E|-d|%F/v301.codb|" << false << false;
    // \374 is the byte 0xFC, which alone is no valid UTF-8, so the output must be read as Latin-1.
    QTest::newRow("exit code 3 with latin1 output")
        << "printf 'bad value \\374\\n'; exit 3" << QString::fromLatin1("bad value \xfc\n") << false << false;
    QTest::newRow("program missing") << QString() << QString() << true << false;
    // exec replaces the shell by sleep, so ending the process leaves no child behind.
    QTest::newRow("never ends") << "exec sleep 1000" << QString() << false << true;
}

void tst_EdsCheckerWrapper::run()
{
    QFETCH(QString, script);
    QFETCH(QString, expectedOutput);
    QFETCH(bool, startFailed);
    QFETCH(bool, timedOut);

    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).absolutePath();
    const QString eds = folder + "/device.eds";
    QVERIFY(TestSupport::writeFile(eds, "[FileInfo]\n"));

    EdsCheckerWrapper wrapper;
    // Without a script no path is set. start() must still return true, and the failure shows later
    // in startFailed().
    if (!script.isEmpty()) {
        const QString checker = TestSupport::writeScript(folder, "checker.sh", script);
        QVERIFY(wrapper.setCheckerPath(checker));
    }
    if (timedOut)
        wrapper.setTimeout(200);
    // Created before start() so that no signal is missed.
    QSignalSpy finished(&wrapper, &EdsCheckerWrapper::finished);
    QVERIFY(wrapper.start(eds));
    QVERIFY(finished.wait(20000));
    QTest::qWait(50); // a second end report would arrive here
    QCOMPARE(finished.count(), 1);
    QCOMPARE(wrapper.startFailed(), startFailed);
    QCOMPARE(wrapper.timedOut(), timedOut);
    QCOMPARE(wrapper.edsFile(), eds);
    // The folder is known only now, hence the placeholders in the table.
    expectedOutput.replace("%E", eds).replace("%F", folder);
    QCOMPARE(wrapper.output(), expectedOutput);
}

QTEST_GUILESS_MAIN(tst_EdsCheckerWrapper)
#include "tst_edscheckerwrapper.moc"
