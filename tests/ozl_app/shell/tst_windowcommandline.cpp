#include "edition.h"
#include "guitestsupport.h"
#include "framework/brisaltreewidget.h"
#include "objectdictionary/indexdestinationdialog.h"
#include "objectdictionary/objectdictionaryform.h"
#include "shell/programwindow.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString kExample = TestPaths::sourceDir() + QStringLiteral("/examples/j1939_example.pxap");

QStringList expanded(QStringList texts, const QString& project, const QString& folder)
{
    for (QString& text : texts)
        text.replace(QLatin1String("%P"), project).replace(QLatin1String("%D"), folder);
    return texts;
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
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // The lines on standard error; a line ending in "..." is a prefix.
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("generated");
        QTest::newRow("project first") << QStringList{"%P", "-hidden", "-g"} << 0 << QStringList{} << true;
        QTest::newRow("project after -g") << QStringList{"-g", "%P", "-hidden"} << 0 << QStringList{} << true;
        QTest::newRow("project last") << QStringList{"-hidden", "-g", "%P"} << 0 << QStringList{} << true;
        QTest::newRow("project after an option's value")
            << QStringList{"-hidden", "-dbmod", "%D/mod.txt", "-g", "%P"} << 0 << QStringList{} << true;
        QTest::newRow("no project") << QStringList{"-hidden", "-g"} << 2 << QStringList{"No project specified."}
                                    << false;
        QTest::newRow("a value is no project") << QStringList{"-hidden", "-g", "-dbmod", "%P"} << 2
                                               << QStringList{"The modifier file %P was not applied: ...",
                                                              "No project specified."}
                                               << false;
        QTest::newRow("missing project") << QStringList{"-hidden", "-g", "%D/none.pxap"} << 3
                                         << QStringList{"Open project failed. Cannot open project file "
                                                        "%D/none.pxap. ..."}
                                         << false;
        QTest::newRow("another edition's project")
            << QStringList{"--edition=canopen", "-hidden", "-g", "%P"} << 3
            << QStringList{"Open project failed. Cannot open project file %P. File was not created with this tool."}
            << false;
        QTest::newRow("import file missing") << QStringList{"-hidden", "-g", "%P", "-i", "%D/none.eds"} << 5
                                             << QStringList{"The import file %D/none.eds does not exist."} << false;
        QTest::newRow("import file of no kind") << QStringList{"-hidden", "-i", "%D/mod.txt", "-g", "%P"} << 5
                                                << QStringList{"The import file %D/mod.txt is no EDS, DCF, CSV or "
                                                               "ICSV file."}
                                                << false;
        QTest::newRow("PGN project missing") << QStringList{"-hidden", "-g", "%P", "-j", "%D/none.pxap"} << 5
                                             << QStringList{"The PGN project %D/none.pxap does not exist."} << false;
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
        QTemporaryDir dir;
        const QString project = dir.filePath("p.pxap");
        QVERIFY(QFile::copy(kExample, project));
        QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
        for (const auto& [name, text] : {std::pair{"mod.txt", "GeneralSettings:my_item:1\n"},
                                         std::pair{"bad.txt", "x:y:z\n"}}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        QProcess ozl;
        ozl.setProgram(TestPaths::binaryDir() + QStringLiteral("/bin/ozl"));
        ozl.setArguments(expanded(arguments, project, dir.path()));
        ozl.setWorkingDirectory(dir.path());
        ozl.start();
        QVERIFY(ozl.waitForStarted(10000));
        if (!ozl.waitForFinished(90000)) {
            ozl.kill();
            ozl.waitForFinished(5000);
            QFAIL("ozl did not end by itself");
        }
        QStringList said;
        for (const QString& line : QString::fromLocal8Bit(ozl.readAllStandardError()).split('\n', Qt::SkipEmptyParts)) {
            if (!line.startsWith(QLatin1String("QStandardPaths:")))
                said << line;
        }
        QCOMPARE(ozl.exitStatus(), QProcess::NormalExit);
        QVERIFY2(ozl.exitCode() == exitCode, qPrintable(QString::number(ozl.exitCode()) + ": " + said.join('\n')));
        errors = expanded(errors, project, dir.path());
        QVERIFY2(said.size() == errors.size(), qPrintable(said.join('\n')));
        for (int i = 0; i < errors.size(); ++i) {
            const QString& expected = errors.at(i);
            if (expected.endsWith(QLatin1String("...")))
                QVERIFY2(said.at(i).startsWith(expected.chopped(3)), qPrintable(said.at(i)));
            else
                QCOMPARE(said.at(i), expected);
        }
        QCOMPARE(QFileInfo::exists(dir.filePath("gen_define.h")), generated);
    }

    // Pasting an object onto a destination that is no index of the object
    // dictionary says why and changes nothing.
    void pasteOntoNoIndexSaysWhy_data()
    {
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
        EditionInfo::select(Edition::J1939);
        auto* dictionary = qobject_cast<ObjectDictionaryForm*>(program.window->page("CANopen Object Dictionary"));
        QVERIFY(dictionary);
        QTRY_VERIFY(dictionary->objectItem(0x1018));
        const QList<quint16> before = program.database.getIndices(0, 0, 0xFFFF);
        dictionary->tree()->setCurrentItem(dictionary->objectItem(0x1018));
        dictionary->copyIndex();

        QSignalSpy changes(&program.database, &ObjectDataBase::updateNotify);
        DialogAnswerer answers;
        answers.dialogs = [&typed](QDialog* dialog) {
            auto* destination = qobject_cast<IndexDestinationDialog*>(dialog);
            if (!destination)
                return int(QDialog::Rejected);
            destination->edtObject->setText(typed);
            QMetaObject::invokeMethod(destination, "on_buttonBox_accepted");
            return int(QDialog::Accepted);
        };
        dictionary->pasteIndexAt();
        QCOMPARE(answers.dialogTitles.size(), 1);
        QCOMPARE(answers.texts, QStringList{message});
        QCOMPARE(program.database.getIndices(0, 0, 0xFFFF), before);
        QCOMPARE(changes.count(), 0);
    }
};

QTEST_MAIN(TestWindowCommandLine)
#include "tst_windowcommandline.moc"
