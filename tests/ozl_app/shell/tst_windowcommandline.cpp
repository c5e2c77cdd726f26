/*
 * Runs the built ozl program as a child process with many command lines and compares its exit
 * code, standard error and leftover files with tables of expected results. Each child run gets a
 * fresh temporary folder holding a project and helper files, which is also its working directory.
 * Paths are known only at run time, so the tables hold placeholders that are filled in before the
 * start. The paste test needs no child: it builds the window in this process, answers the dialogs
 * from a callback and checks that a refused paste leaves the database as it was.
 */
#include "edition.h"
#include "guitestsupport.h"
#include "framework/brisaltreewidget.h"
#include "objectdictionary/indexdestinationdialog.h"
#include "objectdictionary/objectdictionaryform.h"
#include "shell/programwindow.h"
#include "objectdatabase.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// The tests here only copy this project and work on the copy, so the source tree stays unchanged.
const QString kExample = TestPaths::sourceDir() + QStringLiteral("/examples/j1939_example.pxap");

// Works on its own copy of the list, so the test's table data is untouched. With the folder
// /tmp/x, "%D/none.pxap" becomes "/tmp/x/none.pxap". Arguments and expected messages both go
// through here, which keeps the paths in them identical.
QStringList expanded(QStringList texts, const QString& project, const QString& folder)
{
    for (QString& text : texts)
        text.replace(QLatin1String("%P"), project).replace(QLatin1String("%D"), folder);
    return texts;
}

// True only when the file opened and every byte was accepted; a short write or the error value -1
// differs from the content's size. The file is closed on return, so a child process can read it at
// once.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The "#!/bin/sh" line together with the owner's execute permission lets the script be started
// directly as a program, without naming a shell.
bool writeScript(const QString& path, const QByteArray& body)
{
    return writeFile(path, "#!/bin/sh\n" + body + "\n")
        && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Runs ozl in `folder` to its end; `said` gets the lines of its standard
// error without Qt's notes about its folders. False when it did not end
// normally by itself.
bool runOzl(QProcess& ozl, const QStringList& arguments, const QString& folder, QStringList* said)
{
    ozl.setProgram(TestPaths::binaryDir() + QStringLiteral("/bin/ozl"));
    ozl.setArguments(arguments);
    ozl.setWorkingDirectory(folder);
    ozl.start();
    // A program that cannot be started is reported through `said`, so the caller's failure message
    // tells it apart from one that hangs.
    if (!ozl.waitForStarted(10000)) {
        *said = QStringList{QStringLiteral("ozl did not start")};
        return false;
    }
    if (!ozl.waitForFinished(90000)) {
        // The second wait lets the killed process be reaped before the caller's QProcess is
        // destroyed.
        ozl.kill();
        ozl.waitForFinished(5000);
        *said = QStringList{QStringLiteral("ozl did not end by itself")};
        return false;
    }
    // Skipping empty parts drops the piece after the final newline, so the number of entries
    // equals the number of messages. Lines are appended, so the caller passes an empty list.
    for (const QString& line : QString::fromLocal8Bit(ozl.readAllStandardError()).split('\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("QStandardPaths:")))
            *said << line;
    }
    // A non-zero exit code still counts as a normal end; only a crash gives false here. The
    // callers compare the code themselves.
    return ozl.exitStatus() == QProcess::NormalExit;
}

} // namespace

// The window's options from the command line: the project in any position,
// each refusal on standard error with its reason and the console's code.
class TestWindowCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void projectAnywhereAndRefusalsSayWhy_data()
    {
        // "%P" stands for the project copy and "%D" for its folder, in the arguments as well as in
        // the errors.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // The lines on standard error; a line ending in "..." is a prefix.
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("generated");
        QTest::newRow("project first") << QStringList{"%P", "-hidden", "-g"} << 0 << QStringList{} << true;
        QTest::newRow("project after -g") << QStringList{"-g", "%P", "-hidden"} << 0 << QStringList{} << true;
        QTest::newRow("project last") << QStringList{"-hidden", "-g", "%P"} << 0 << QStringList{} << true;
        // "-dbmod" takes the argument after it, so the modifier file must not be mistaken for the
        // project that comes last.
        QTest::newRow("project after an option's value")
            << QStringList{"-hidden", "-dbmod", "%D/mod.txt", "-g", "%P"} << 0 << QStringList{} << true;
        QTest::newRow("no project") << QStringList{"-hidden", "-g"} << 2 << QStringList{"No project specified."}
                                    << false;
        // Here the project path follows "-dbmod" and is therefore read as the modifier file. Both
        // refusals are printed, and the missing project decides the code: 2, not the 10 of a
        // modifier that is not applied.
        QTest::newRow("a value is no project") << QStringList{"-hidden", "-g", "-dbmod", "%P"} << 2
                                               << QStringList{"The modifier file %P was not applied: ...",
                                                              "No project specified."}
                                               << false;
        // The two adjacent literals form one expected line. It ends in "...", so only the text up
        // to the path and its full stop is fixed, and the reason after it may vary.
        QTest::newRow("missing project") << QStringList{"-hidden", "-g", "%D/none.pxap"} << 3
                                         << QStringList{"Open project failed. Cannot open project file "
                                                        "%D/none.pxap. ..."}
                                         << false;
        QTest::newRow("another edition's project")
            << QStringList{"--edition=canopen", "-hidden", "-g", "%P"} << 3
            << QStringList{"Open project failed. Cannot open project file %P. File was not created with this tool."}
            << false;
        // No header is expected although "-g" comes before "-i": a missing import stops the
        // generation wherever the options stand.
        QTest::newRow("import file missing") << QStringList{"-hidden", "-g", "%P", "-i", "%D/none.eds"} << 5
                                             << QStringList{"The import file %D/none.eds does not exist."} << false;
        // mod.txt does exist in the folder, so this refusal is about the kind of file and not
        // about its absence.
        QTest::newRow("import file of no kind") << QStringList{"-hidden", "-i", "%D/mod.txt", "-g", "%P"} << 5
                                                << QStringList{"The import file %D/mod.txt is no EDS, DCF, CSV or "
                                                               "ICSV file."}
                                                << false;
        QTest::newRow("PGN project missing") << QStringList{"-hidden", "-g", "%P", "-j", "%D/none.pxap"} << 5
                                             << QStringList{"The PGN project %D/none.pxap does not exist."} << false;
        // "-dbmod" is the last argument, so nothing is left to serve as its value.
        QTest::newRow("modifier without its file") << QStringList{"-hidden", "-g", "%P", "-dbmod"} << 10
                                                   << QStringList{"The option -dbmod needs a value."} << false;
        QTest::newRow("modifier not applied") << QStringList{"-hidden", "-g", "%P", "-dbmod", "%D/bad.txt"} << 10
                                              << QStringList{"The modifier file %D/bad.txt was not applied: ..."}
                                              << false;
    }
    void projectAnywhereAndRefusalsSayWhy()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, errors);
        QFETCH(bool, generated);
        // A new folder for each row keeps a gen_define.h of one row from being seen by the next.
        QTemporaryDir dir;
        const QString project = dir.filePath("p.pxap");
        QVERIFY(QFile::copy(kExample, project));
        // QFile::copy takes over the permissions of the source, which may be read-only.
        QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
        // Both modifier files are written for every row, whether its arguments name them or not.
        // Each QFile closes at the end of its pass, so the contents are on disk before ozl starts.
        for (const auto& [name, text] : {std::pair{"mod.txt", "GeneralSettings:my_item:1\n"},
                                         std::pair{"bad.txt", "x:y:z\n"}}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        QProcess ozl;
        QStringList said;
        QVERIFY2(runOzl(ozl, expanded(arguments, project, dir.path()), dir.path(), &said), qPrintable(said.join('\n')));
        QVERIFY2(ozl.exitCode() == exitCode, qPrintable(QString::number(ozl.exitCode()) + ": " + said.join('\n')));
        errors = expanded(errors, project, dir.path());
        // Checking the count first makes an unexpected extra line a failure and keeps the index
        // into `said` within range below.
        QVERIFY2(said.size() == errors.size(), qPrintable(said.join('\n')));
        for (int i = 0; i < errors.size(); ++i) {
            const QString& expected = errors.at(i);
            // Removing the three dots leaves the prefix: "... was not applied: ..." is compared up
            // to and including the space after the colon.
            if (expected.endsWith(QLatin1String("...")))
                QVERIFY2(said.at(i).startsWith(expected.chopped(3)), qPrintable(said.at(i)));
            else
                QCOMPARE(said.at(i), expected);
        }
        QCOMPARE(QFileInfo::exists(dir.filePath("gen_define.h")), generated);
    }

    // "-g" ends once the post-generation has ended, a command it does not
    // await included, and a post-generation that failed ends it with the
    // console's code 13 and text.
    void postGenerationDecidesTheCode_data()
    {
        // Each row pairs the tool settings with a script that shows by its marker whether it ran,
        // so a failure inside a command can be told from one that never started.
        QTest::addColumn<bool>("canopen");
        // Tool settings of the child; "%F" is the project folder ("%D" the
        // command's own placeholder).
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("marker");
        // "%F" is replaced by the test before the settings are written, while "%D" stays in the
        // file for ozl to expand when it runs the command.
        const auto command = [](const char* program, bool wait) {
            return QVariantMap{{"General/postGenEnabled", true},
                               {"General/postgenerationcommand", QString("%F/") + program},
                               {"General/postgenerationcommandarguments", "%D"},
                               {"General/waitPostGen", wait}};
        };
        const auto checker = [](const char* program) {
            return QVariantMap{{"EDSChecker/checkeds", true}, {"EDSChecker/EDSCheckerPath", QString("%F/") + program}};
        };
        // later.sh sleeps for a second before it makes the marker. Code 0 with the marker present
        // therefore shows that the program outlived the command even with waiting switched off.
        QTest::newRow("command not awaited") << false << command("later.sh", false) << 0 << QString() << true;
        // fails.sh makes its marker and then exits with 3; ozl reports its own 13 and not the
        // script's code.
        QTest::newRow("awaited command fails") << false << command("fails.sh", true) << 13
                                               << "Post-generation failed." << true;
        // No script named none.sh is written, so the start itself fails and there is no marker.
        QTest::newRow("command does not start") << false << command("none.sh", true) << 13
                                                << "Post-generation failed." << false;
        // No command is set in this row. The failure comes from the directory named gen_uds.c,
        // which cannot be converted like a file.
        QTest::newRow("line endings not converted") << false << QVariantMap{{"General/line_ending_index", 1}} << 13
                                                    << "Post-generation failed." << false;
        QTest::newRow("checker passes") << true << checker("checks.sh") << 0 << QString() << true;
        QTest::newRow("checker fails") << true << checker("rejects.sh") << 13 << "Post-generation failed." << true;
        QTest::newRow("checker missing") << true << checker("none.sh") << 13 << "Post-generation failed." << false;
    }
    void postGenerationDecidesTheCode()
    {
        QFETCH(bool, canopen);
        QFETCH(QVariantMap, settings);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        QFETCH(bool, marker);
        QTemporaryDir dir;
        const QString folder = dir.path();
        const QString project = dir.filePath("p.pxap");
        QStringList arguments{project, "-hidden", "-g"};
        // The example is a J1939 project, so the CANopen rows save a new database and let the
        // command line complete it: "-i" imports a small device and "-dbmod" adds the settings
        // written here.
        if (canopen) {
            ObjectDataBase db;
            QVERIFY(db.createNewDataBase());
            db.setGeneralSetting("line0type", "1");
            QVERIFY(db.saveDatabase(project));
            QVERIFY(writeFile(dir.filePath("settings.txt"), "GeneralSettings:co_node_id:5\n"
                                                            "GeneralSettings:co_timer_interval:1000\n"
                                                            "GeneralSettings:receivebuffersize:10\n"
                                                            "GeneralSettings:transmitbuffersize:10\n"));
            arguments << "--edition=canopen" << "-i"
                      << TestPaths::sourceDir() + QStringLiteral("/tests/fixtures/eds/small_device.eds") << "-dbmod"
                      << dir.filePath("settings.txt");
        } else {
            QVERIFY(QFile::copy(kExample, project));
            QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
        }
        // The checker is started with "-e <file> -d <profile database>"; it
        // and the commands leave a marker in the folder.
        QVERIFY(writeScript(dir.filePath("later.sh"), "sleep 1; touch \"$1/marker\""));
        QVERIFY(writeScript(dir.filePath("fails.sh"), "touch \"$1/marker\"; exit 3"));
        // "$2" is the file named after "-e", so the marker lands beside the checked file and
        // appears in the project folder only if that file lies there.
        QVERIFY(writeScript(dir.filePath("checks.sh"), "touch \"$(dirname \"$2\")/marker\""));
        QVERIFY(writeScript(dir.filePath("rejects.sh"), "touch \"$(dirname \"$2\")/marker\"; exit 2"));
        // A folder where a generated file's line endings would be converted.
        QVERIFY(QDir(folder).mkdir("gen_uds.c"));

        // The settings live inside the temporary folder, so neither the user's own configuration
        // nor an earlier row can influence the child.
        const QString config = dir.filePath("config");
        {
            // The file name depends on the edition and has to match the one the child opens;
            // otherwise the settings of the row would have no effect.
            const QString key = canopen ? "CANopenVarnafold_4.3.2" : "J1939Varnafold_4.3.2";
            QSettings tool(config + "/brisal/" + key + ".conf", QSettings::IniFormat);
            for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
                QVariant value = it.value();
                // Only strings can hold the placeholder; booleans and numbers are stored with
                // their own type. "%F/later.sh" becomes the full path of the script.
                if (value.typeId() == QMetaType::QString)
                    value = value.toString().replace("%F", folder);
                tool.setValue(it.key(), value);
            }
            // The child reads the file from disk, so it must be written, and known to be written,
            // before the start.
            tool.sync();
            QCOMPARE(tool.status(), QSettings::NoError);
        }
        // Starting from the full system environment keeps PATH, which the scripts need to find
        // touch, sleep and dirname.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", config);

        QProcess ozl;
        ozl.setProcessEnvironment(environment);
        QStringList said;
        QVERIFY2(runOzl(ozl, arguments, folder, &said), qPrintable(said.join('\n')));
        QVERIFY2(ozl.exitCode() == exitCode, qPrintable(QString::number(ozl.exitCode()) + ": " + said.join('\n')));
        // This holds for the failing rows too: the code is generated before the post-generation
        // runs.
        QVERIFY(QFileInfo::exists(dir.filePath("gen_define.h")));
        // Only the last line is compared, so a failing row may print other lines before it. Where
        // no error is expected, nothing at all may be printed, as empty lines were already
        // dropped.
        QCOMPARE(said.isEmpty() ? QString() : said.last(), error);
        // The marker of a command that is not awaited is there when the
        // program has ended.
        QCOMPARE(QFileInfo::exists(dir.filePath("marker")), marker);
    }

    // Pasting an object onto a destination that is no index of the object
    // dictionary says why and changes nothing.
    void pasteOntoNoIndexSaysWhy_data()
    {
        // 0x12000 is a valid number, 73728, but above the largest index 65535. "0x2O00" has the
        // letter O in place of a zero and is no number at all, hence the different message.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("above 0xFFFF") << "0x12000" << "The index 0x12000 lies outside the object dictionary.";
        QTest::newRow("no number") << "0x2O00" << "The destination \"0x2O00\" is no index.";
    }
    void pasteOntoNoIndexSaysWhy()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        EditionInfo::select(Edition::CANopen);
        DialogAnswerer start;
        ProgramWindow program({"ozl", "-hidden"});
        // The selection outlasts this test, so it is set back before the first check; a failed
        // check returns at once and would otherwise leave CANopen selected for later tests.
        EditionInfo::select(Edition::J1939);
        auto* dictionary = qobject_cast<ObjectDictionaryForm*>(program.window->page("CANopen Object Dictionary"));
        QVERIFY(dictionary);
        // Retries until the tree holds the object, as it need not be filled as soon as the window
        // exists.
        QTRY_VERIFY(dictionary->objectItem(0x1018));
        const QList<quint16> before = program.database.getIndices(0, 0, 0xFFFF);
        dictionary->tree()->setCurrentItem(dictionary->objectItem(0x1018));
        dictionary->copyIndex();

        // Created after the copy, so the spy counts only the notifications caused by the paste.
        QSignalSpy changes(&program.database, &ObjectDataBase::updateNotify);
        DialogAnswerer answers;
        // Any dialog other than the destination dialog is rejected. The typed text is captured by
        // reference, which holds because the callback is used only while this function runs.
        answers.dialogs = [&typed](QDialog* dialog) {
            auto* destination = qobject_cast<IndexDestinationDialog*>(dialog);
            if (!destination)
                return int(QDialog::Rejected);
            destination->edtObject->setText(typed);
            // Called by name through the meta-object, which needs no public access to the slot.
            QMetaObject::invokeMethod(destination, "on_buttonBox_accepted");
            return int(QDialog::Accepted);
        };
        dictionary->pasteIndexAt();
        QCOMPARE(answers.dialogTitles.size(), 1);
        QCOMPARE(answers.texts, QStringList{message});
        QCOMPARE(program.database.getIndices(0, 0, 0xFFFF), before);
        // The index list alone would miss a change to a value of an existing object; the absence
        // of any update signal covers that.
        QCOMPARE(changes.count(), 0);
    }
};

// Supplies main() with an application object; the .moc file is included after it because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestWindowCommandLine)
#include "tst_windowcommandline.moc"
