/*
 * Drives the main window through the life of a project: opening, marking changes, prompting,
 * saving, undoing, generating and quitting. Tests that need a filled project work on a copy of one
 * example in a temporary folder, change it through the window's own database, and then check the
 * window, the settings or the file read back. Boxes are answered from a queue that also records
 * their texts, while file dialogs and dialog runs are replaced by handlers that the test must
 * reset afterwards, because they outlive it. The last test starts the built program as a separate
 * process and judges it by exit code and files.
 */
#include "compare/projectdiffdialog.h"
#include "dialogrunner.h"
#include "exampleprojects.h"
#include "framework/filedialogs.h"
#include "guitestsupport.h"
#include "framework/brisaltreewidget.h"
#include "framework/pageroles.h"
#include "objectdictionary/objectdictionaryform.h"
#include "odfixture.h"
#include "postgenprocessor.h"
#include "shell/postgenapproval.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"
#include "testpaths.h"
#include "toolsettings.h"
#include "userinput.h"
#include "undomanager.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QApplication>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Tests that open a project in the window do so on a copy of this file. It is read directly just
// as the source of copies and as the reference for comparing PGNs.
const QString kExample = TestPaths::sourceDir() + QStringLiteral("/examples/j1939_example.pxap");

// A copy of the J1939 example project in dir, under name.
QString projectCopy(const QTemporaryDir& dir, const QString& name)
{
    // The name may hold a subfolder, as in "gone/p.pxap", so the folder of the full path is made
    // first; QFile::copy does not create folders.
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy refuses to overwrite, so a file left under this name has to go first.
    QFile::remove(path);
    // A helper that returns a value cannot use QVERIFY, which expands to a plain return. Ending
    // the whole run is clearer than tests failing later on a file that is not there.
    if (!QFile::copy(kExample, path))
        qFatal("cannot copy the example project");
    // QFile::copy takes over the permissions of the source. From a read-only source tree the copy
    // would be read-only too, and the tests that save could not write it.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Makes an empty file together with its folders. That is enough for the example menu, whose tests
// look at names and places and not at contents. An existing file would be emptied.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// Keeps the order of the menu, so comparing the result with a list checks the sorting as well as
// the entries.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

// A real edit, which the comparison with the saved file counts; the mark
// follows it at once.
void markModified(WindowFixture& program)
{
    // Other tests rely on this value: the drop test reads 4321 back from the saved file, and the
    // mark test later writes 9876 so that its own edit differs from this one.
    program.database.setGeneralSetting("co_timer_interval", "4321");
    // A failed QVERIFY leaves just this helper. The test is recorded as failed, but the caller
    // runs on.
    QVERIFY(program.window->isModified());
}

// Drops the files on the window as a file manager does.
void dropFiles(QWidget* window, const QStringList& paths)
{
    // The data can live on the stack because sendEvent delivers at once: both handlers have
    // returned before it is destroyed.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    // An empty list stands for a drag that carries something other than files, so the data holds
    // plain text and no URLs.
    if (urls.isEmpty())
        data.setText("no file");
    else
        data.setUrls(urls);
    // A drop follows an enter event, as in a real drag. Here the drop is sent whether or not the
    // window accepted the enter event, so the drop handler is exercised for refused data too.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
}

// A project file changed by another program after its last save.
bool changeOutside(const QString& path)
{
    bool ok = false;
    {
        // The inner block ends the life of the connection object and the query before
        // removeDatabase. Qt warns about a connection still in use if a copy of it exists at that
        // point.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outside"));
        db.setDatabaseName(path);
        // Writes with plain SQL, past ObjectDataBase, so nothing that a regular save does to the
        // file happens here. That is what makes the change count as one from outside.
        ok = db.open() && QSqlQuery(db).exec("update GeneralSettings set value='777' where item='co_timer_interval'");
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("outside"));
    return ok;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The class is declared in a source file, so its generated meta-object code
// has to be included at the end of that file.
class TestProjectLife : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }
    // Runs before each test and each data row. The recent project slots are stored in these
    // settings, so without the clearing one test would see the projects opened by another.
    void init() { ToolSettings::settings().clear(); }

    void tenRecentSlotsNewestFirst()
    {
        QTemporaryDir dir;
        WindowFixture program;
        QStringList opened;
        // Eleven projects for ten slots: p0 is the oldest when p10 arrives and gives up its slot.
        for (int i = 0; i < 11; ++i) {
            opened << projectCopy(dir, QStringLiteral("p%1.pxap").arg(i));
            program.window->openProject(opened.last());
            // Slots carry a time in milliseconds. The short wait gives each project a time of its
            // own, so that the order and the oldest slot are well defined.
            QTest::qWait(3);
        }
        // Leaves out p0, which gives p1 to p10, then turned round to p10 down to p1.
        QStringList newestFirst = opened.mid(1);
        std::reverse(newestFirst.begin(), newestFirst.end());
        QCOMPARE(program.window->recentProjects(), newestFirst);
        QVERIFY(program.window->form()->actionEum->isEnabled());

        // Opening a listed project again moves it to the top and adds no slot.
        program.window->openProject(opened.at(3));
        // p3 is still listed at this point, so it already has a slot. Taking a second one would
        // show as a duplicate or push p1 out.
        QCOMPARE(program.window->recentProjects().first(), opened.at(3));
        QCOMPARE(program.window->recentProjects().size(), 10);

        // A missing file keeps its slot but shows no entry.
        QFile::remove(opened.at(5));
        // Deleting a file does not notify the window, so the menus are brought up to date by hand.
        program.window->updateRecentMenus();
        QVERIFY(!program.window->recentProjects().contains(opened.at(5)));
        // Reads the slots directly, since recentProjects() leaves out the missing file and cannot
        // show that p5 still holds its place.
        QSettings settings = ToolSettings::settings();
        QStringList stored;
        for (int slot = 0; slot < 10; ++slot)
            stored << settings.value(QStringLiteral("RecentProjects/project%1path").arg(slot)).toString();
        QVERIFY(stored.contains(opened.at(5)));
    }

    void recentSlotsWithFutureTimesAreNotReplaced()
    {
        QTemporaryDir dir;
        {
            // The block destroys the settings object, which writes its values out, before the
            // window is built and reads them.
            QSettings settings = ToolSettings::settings();
            for (int slot = 0; slot < 10; ++slot) {
                settings.setValue(QStringLiteral("RecentProjects/project%1path").arg(slot), dir.filePath(QString::number(slot)));
                // One hour ahead, 3600000 ms, so that the time is still in the future when the new
                // project is added, however slow the run.
                settings.setValue(QStringLiteral("RecentProjects/project%1time").arg(slot),
                                  QDateTime::currentMSecsSinceEpoch() + 3600000);
            }
        }
        WindowFixture program;
        const QString path = projectCopy(dir, "new.pxap");
        // All ten slots are filled and later than now, so the new project finds none to take. The
        // loop below then checks that its path was stored nowhere.
        program.window->addRecentProject(path);
        QSettings settings = ToolSettings::settings();
        for (int slot = 0; slot < 10; ++slot)
            QVERIFY(settings.value(QStringLiteral("RecentProjects/project%1path").arg(slot)).toString() != path);
    }

    void exampleMenuListsTheStackExamples()
    {
        QTemporaryDir dir;
        const QString stack = dir.filePath("stack");
        // Created in the order b, a, so that the menu's order a, b shown below comes from sorting
        // and not from the order of creation.
        touch(stack + "/co_example_sl/b/master.pxap");
        touch(stack + "/co_example_sl/a/Slave1_io.pxap");
        touch(stack + "/co_example_sl/a.b.pxap");  // complete suffix b.pxap: not listed
        touch(stack + "/co_example_sl/readme.txt");
        touch(stack + "/j1939_example_ml/m.pxap");
        // A project file in a folder whose name the menu does not know. It must not appear, so the
        // menu goes by known folder names and does not list whatever holds a project.
        touch(stack + "/unknown_folder/x.pxap");
        WindowFixture program;
        PxaMainWindowForm* ui = program.window->form();
        program.window->updateRecentMenus();
        // No stack path is set yet, so the entry is disabled and its text tells the user what to
        // do.
        QVERIFY(!ui->actionexm->isEnabled());
        QCOMPARE(ui->actionexm->text(), QStringLiteral("Specify path to protocol stack in settings to list example projects"));

        // The setting alone does not rebuild the menu within this test; the explicit update that
        // follows does.
        program.database.setMiscSetting("costackpath", stack);
        program.window->updateRecentMenus();
        QVERIFY(ui->actionexm->isEnabled());
        QCOMPARE(ui->actionexm->text(), QStringLiteral("&Example Projects"));
        QMenu* examples = ui->actionexm->menu();
        QVERIFY(examples);
        QCOMPARE(menuTexts(examples), (QStringList{"co_example_sl", "j1939_example_ml"}));
        QMenu* first = examples->actions().first()->menu();
        // The entries show the path relative to the stack folder. The readme and a.b.pxap from the
        // same folder are left out.
        QCOMPARE(menuTexts(first), (QStringList{"co_example_sl/a/Slave1_io.pxap", "co_example_sl/b/master.pxap"}));
        // The action carries the full path as its data, which is what opening needs, while its
        // text is the short relative one.
        QCOMPARE(first->actions().first()->data().toString(), stack + "/co_example_sl/a/Slave1_io.pxap");
    }

    // A saved project without a stack path looks into its own folder: the
    // File menu lists the examples found there, or says what to set.
    void exampleMenuOfAProjectWithoutStackPath_data()
    {
        QTest::addColumn<QStringList>("besideProject");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("folders");
        // A project file is present here, but in the folder "other", so finding some project file
        // is not enough to enable the menu.
        QTest::newRow("no examples") << QStringList{"readme.txt", "other/x.pxap"}
                                     << "Specify path to protocol stack in settings to list example projects"
                                     << QStringList{};
        // The readme beside the example folder must not turn into a menu entry; one folder name is
        // expected.
        QTest::newRow("examples beside the project") << QStringList{"co_example_sl/a/s.pxap", "readme.txt"}
                                                     << "&Example Projects" << QStringList{"co_example_sl"};
    }
    void exampleMenuOfAProjectWithoutStackPath()
    {
        QFETCH(QStringList, besideProject);
        QFETCH(QString, text);
        QFETCH(QStringList, folders);
        QTemporaryDir dir;
        // The files go into the folder that will also hold the project, since that folder is
        // searched when no stack path is set.
        for (const QString& file : besideProject)
            touch(dir.filePath(file));
        // Started without -hidden and shown, because the menus are opened by real mouse clicks,
        // which need a visible, active window.
        WindowFixture program({"ozl"});
        program.window->show();
        QApplication::setActiveWindow(program.window.get());
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        program.window->openProject(projectCopy(dir, "device.pxap"));
        // Guards the premise: if the example project came with a stack path, the search in its own
        // folder would not be tested.
        QVERIFY(program.database.getMiscSetting("costackpath").isEmpty());

        PxaMainWindowForm* ui = program.window->form();
        QMenuBar* bar = ui->menuBar;
        // Clicks the File title in the menu bar. The test does not call updateRecentMenus itself,
        // so the program has to have the entry up to date when the user sees the menu.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->actionGeometry(ui->menuFile->menuAction()).center());
        QTRY_VERIFY(ui->menuFile->isVisible());
        QCOMPARE(ui->actionexm->text(), text);
        QCOMPARE(ui->actionexm->isEnabled(), !folders.isEmpty());
        if (folders.isEmpty()) {
            QVERIFY(!ui->actionexm->menu());
        } else {
            // Clicking the entry opens its submenu, and the click goes to the spot where the File
            // menu has laid it out.
            QTest::mouseClick(ui->menuFile, Qt::LeftButton, Qt::NoModifier,
                              ui->menuFile->actionGeometry(ui->actionexm).center());
            QTRY_VERIFY(ui->actionexm->menu() && ui->actionexm->menu()->isVisible());
            QCOMPARE(menuTexts(ui->actionexm->menu()), folders);
        }
        // Escape closes one popup at a time, innermost first, so this repeats until none is left.
        // An open popup would keep taking the mouse and keyboard input of whatever runs next.
        while (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
    }

    void choosingARecentEntryOpensIt()
    {
        QTemporaryDir dir;
        WindowFixture program;
        const QString first = projectCopy(dir, "first.pxap");
        const QString second = projectCopy(dir, "second.pxap");
        program.window->openProject(first);
        program.window->openProject(second);
        QMenu* recent = program.window->form()->actionEum->menu();
        // The list is newest first, so with two projects opened the last entry is the one opened
        // first.
        QAction* entry = recent->actions().last();
        QCOMPARE(entry->data().toString(), first);
        // Nothing was edited, so the change of project goes through without a prompt and no answer
        // has to be prepared.
        entry->trigger();
        QCOMPARE(program.window->projectFilePath(), first);
    }

    void saveAsTextReopensToTheSameObjects()
    {
        QTemporaryDir dir;
        WindowFixture program;
        const QString path = projectCopy(dir, "p.pxap");
        program.window->openProject(path);
        markModified(program);
        // The italic project label is the visible mark for unsaved changes.
        QVERIFY(program.window->projectLabel()->font().italic());
        const QString text = dir.filePath("x.pxat");
        // Stands in for the file dialog and returns the new name at once. The name is captured by
        // value, so the handler does not depend on the variable.
        FileDialogs::setHandler([text](FileDialogs::Kind, const QString&, const QString&, const QString&) { return text; });
        program.window->on_actionSave_Project_as_triggered();
        // The handler is global, so it is taken out again before any check that could end the test
        // early.
        FileDialogs::setHandler(nullptr);
        QVERIFY(!program.window->projectLabel()->font().italic());
        QCOMPARE(program.window->recentProjects().first(), text);

        // Compares the two files through fresh databases, independent of the window. The original
        // never got the edited timer value, which does no harm because PGNs and object indices are
        // compared, not settings.
        ObjectDataBase original;
        ObjectDataBase reopened;
        QVERIFY(original.openDataBase(path, true));
        QVERIFY(reopened.openDataBase(text, true));
        // Two empty lists would be equal as well, so the comparison proves something just when the
        // example has PGNs in at least one direction.
        QVERIFY(!original.getPGNs(0, 0x77).isEmpty() || !original.getPGNs(0, 0x55).isEmpty());
        for (quint8 direction : {quint8(0x77), quint8(0x55)})
            QCOMPARE(reopened.getPGNs(0, direction), original.getPGNs(0, direction));
        QCOMPARE(reopened.getIndices(0), original.getIndices(0));
    }

    void unsavedChangesPrompt_data()
    {
        // The expected number is the return value of checkUnsavedChanges: 3 stops the caller, 2
        // lets it go on without saving, 1 tells it to save first.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("expected");
        QTest::newRow("Cancel keeps the project") << int(QMessageBox::Cancel) << 3;
        QTest::newRow("Discard goes on") << int(QMessageBox::Discard) << 2;
        QTest::newRow("Save saves first") << int(QMessageBox::Save) << 1;
    }
    void unsavedChangesPrompt()
    {
        QFETCH(int, answer);
        QFETCH(int, expected);
        QTemporaryDir dir;
        WindowFixture program;
        program.window->openProject(projectCopy(dir, "p.pxap"));
        QVERIFY(!program.window->projectLabel()->font().italic());
        markModified(program);
        QVERIFY(program.window->projectLabel()->font().italic());
        DialogAnswerer answers;
        answers.answers << QMessageBox::StandardButton(answer);
        QCOMPARE(program.window->checkUnsavedChanges(), expected);
        QCOMPARE(answers.texts.size(), 1);
        // The count has to be at least 1, hence the first digit from 1 to 9. The exact number is
        // left open here and pinned to 1 in theMarkShowsTheChangesMadeAfterwards.
        QVERIFY2(QRegularExpression("^The current project contains [1-9]\\d* unsaved modifications\\.$")
                     .match(answers.texts.first()).hasMatch(),
                 qPrintable(answers.texts.first()));
        // Asking changes nothing: the caller saves or goes on.
        QVERIFY(program.window->isModified());
    }

    void showDetailsShowsTheComparison()
    {
        QTemporaryDir dir;
        WindowFixture program;
        program.window->openProject(projectCopy(dir, "p.pxap"));
        markModified(program);
        // The handler takes the place of running the box: it clicks the button inside the box,
        // then returns a result as if the box had been closed.
        DialogRunner::setHandler([&](QDialog* dialog) {
            for (QAbstractButton* button : qobject_cast<QMessageBox*>(dialog)->buttons()) {
                if (button->text() == "Show Details")
                    button->click();
            }
            // Save is returned on purpose. The expected result is still 3, which shows that the
            // click on "Show Details" outweighs the returned button.
            return int(QMessageBox::Save);
        });
        QCOMPARE(program.window->checkUnsavedChanges(), 3);
        DialogRunner::setHandler(nullptr);
        QVERIFY(program.window->diffDialog()->isVisible());
        // Looking at the details must neither save nor drop the changes.
        QVERIFY(program.window->isModified());
        program.window->diffDialog()->hide();
    }

    // Quitting with changes and clicking "Show Details" opens the comparison
    // on the first tab that shows a difference.
    void showDetailsOpensOnTheTabOfTheDifference_data()
    {
        // Each row makes one kind of change, so exactly one tab is the right one to open on.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("tab");
        QTest::newRow("a PGN deleted") << "pgn" << "J1939 PGNs";
        QTest::newRow("a general setting") << "general" << "General Settings";
        QTest::newRow("a J1939 setting") << "j1939" << "J1939 Settings";
    }
    void showDetailsOpensOnTheTabOfTheDifference()
    {
        QFETCH(QString, change);
        QFETCH(QString, tab);
        QTemporaryDir dir;
        // Needs a visible, active window, because quitting is done with the keyboard and a key
        // press goes to the active window.
        WindowFixture program({"ozl"});
        program.window->show();
        QApplication::setActiveWindow(program.window.get());
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        program.window->openProject(projectCopy(dir, "p.pxap"));
        if (change == "pgn") {
            // Takes whatever PGN the example sends first; the check for an empty list keeps
            // first() from being called on nothing.
            const QList<quint32> pgns = program.database.getPGNs(0, ObjectDataBase::DirectionTransmit);
            QVERIFY(!pgns.isEmpty());
            QVERIFY(program.database.deletePGN(0, pgns.first(), ObjectDataBase::DirectionTransmit));
        } else if (change == "general") {
            markModified(program);
        } else {
            QVERIFY(program.database.setJ1939Setting("industrygroup", "5"));
        }
        // Waits for the mark, since quitting an unmodified project would not ask and the handler
        // would not run.
        QTRY_VERIFY(program.window->isModified());
        bool clicked = false;
        DialogRunner::setHandler([&](QDialog* dialog) {
            // The handler replaces running the dialog, so it has to show it itself; a mouse click
            // needs a visible button with a place on the screen.
            dialog->show();
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
                if (button->text() == "Show Details") {
                    QTest::mouseClick(button, Qt::LeftButton);
                    clicked = true;
                }
            }
            // With the result Cancel the quitting stops, so the window and its comparison are
            // still there for the checks.
            return int(QMessageBox::Cancel);
        });
        UserInput::press(Qt::Key_Q, Qt::ControlModifier);
        DialogRunner::setHandler(nullptr);
        // Without this check a box that never came, or one without the button, would show up just
        // as a puzzling failure further down.
        QVERIFY(clicked);
        ProjectDiffDialog* diff = program.window->diffDialog();
        QVERIFY(diff->isVisible());
        auto* tabs = diff->findChild<QTabWidget*>("tabWidget");
        QCOMPARE(tabs->tabText(tabs->currentIndex()), tab);
        diff->hide();
    }

    void aNeverSavedProjectIsAskedAbout()
    {
        WindowFixture program;
        program.window->on_actionNew_Project_triggered();
        markModified(program);
        DialogAnswerer answers;
        answers.answers << QMessageBox::Cancel;
        // A new project has no saved file to compare with, so the text says "may contain" and
        // gives no number.
        QCOMPARE(program.window->checkUnsavedChanges(), 3);
        QCOMPARE(answers.texts, QStringList{"The current project may contain unsaved modifications."});
    }

    void aFailedSaveKeepsWindowAndChanges()
    {
        QTemporaryDir dir;
        WindowFixture program;
        // The project gets a folder of its own, so that this folder can be removed without
        // touching the rest of the temporary directory.
        const QString path = projectCopy(dir, "gone/p.pxap");
        program.window->openProject(path);
        markModified(program);
        // With its folder gone the file cannot be written, while the window still holds the
        // project and its changes.
        QVERIFY(QDir(dir.filePath("gone")).removeRecursively());
        DialogAnswerer answers;
        answers.answers << QMessageBox::Save;
        program.window->on_actionQuit_triggered();
        // Quitting asks first, gets Save, and then reports the failed save in a second box. The
        // quit must stop there, or the changes would be lost.
        QCOMPARE(answers.texts.size(), 2);
        QCOMPARE(answers.texts.at(1), QStringLiteral("Cannot save project file."));
        QVERIFY(program.window->isModified());
        // Opening another project after the failed save is refused too.
        answers.answers << QMessageBox::Save;
        const QString other = projectCopy(dir, "other.pxap");
        // Adding puts the other project at the top of the recent menu, so the first action below
        // is the one that would open it.
        program.window->addRecentProject(other);
        program.window->form()->actionEum->menu()->actions().first()->trigger();
        QCOMPARE(program.window->projectFilePath(), QFileInfo(path).absoluteFilePath());
    }

    void discardEndsWithoutAskingAgain()
    {
        QTemporaryDir dir;
        WindowFixture program;
        program.window->openProject(projectCopy(dir, "p.pxap"));
        markModified(program);
        DialogAnswerer answers;
        // Cancel is there as a trap: if closing asked a second time, it would be used, close()
        // would return false and the test would fail.
        answers.answers << QMessageBox::Discard << QMessageBox::Cancel;
        program.window->on_actionQuit_triggered();
        // The close event that quitting sends is accepted without a second box.
        QVERIFY(program.window->close());
        QCOMPARE(answers.texts.size(), 1);
    }

    // A project's post-generation command runs only after approval.
    void projectCommandNeedsApproval_data()
    {
        // In the two hidden rows the prepared answer contradicts the expected result: Yes where
        // the command must not run, No where it must. This shows that a hidden run goes by the
        // stored approval and not by a box.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("approvedBefore");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("logged");
        QTest::newRow("hidden, not approved") << QStringList{"ozl", "-hidden"} << false << int(QMessageBox::Yes) << false
                                              << "has not been approved";
        QTest::newRow("hidden, approved") << QStringList{"ozl", "-hidden"} << true << int(QMessageBox::No) << true << "";
        QTest::newRow("window, user approves") << QStringList{"ozl"} << false << int(QMessageBox::Yes) << true << "";
        QTest::newRow("window, user refuses") << QStringList{"ozl"} << false << int(QMessageBox::No) << false
                                              << "it was not approved";
    }
    void projectCommandNeedsApproval()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, approvedBefore);
        QFETCH(int, answer);
        QFETCH(bool, runs);
        QFETCH(QString, logged);
        QTemporaryDir dir;
        WindowFixture program(arguments);
        const QString path = projectCopy(dir, "p.pxap");
        program.window->openProject(path);
        // The command creates this file, so its existence tells whether the command really ran.
        const QString marker = dir.filePath("ran.txt");
        program.database.setMiscSetting("postGenEnabled", "true");
        program.database.setMiscSetting("postgencmd", "touch");
        // %D has to become the project's folder, here the temporary directory; otherwise the
        // marker would not appear where it is looked for.
        program.database.setMiscSetting("postgencmdargs", "%D/ran.txt");
        program.database.setMiscSetting("postGenWait", "true");
        // An approval belongs to the absolute project path, the command and its arguments
        // together. The arguments are given unexpanded, with %D, just as the project stores them.
        if (approvedBefore)
            PostGenApproval::approve(QFileInfo(path).absoluteFilePath(), "touch", "%D/ran.txt");
        DialogAnswerer answers;
        answers.answers << QMessageBox::StandardButton(answer);
        program.window->on_actionGenerate_Output_triggered();
        // The command runs as a process of its own, so the test waits up to 20 seconds for the
        // processor to be idle before it looks for the marker.
        QTRY_VERIFY_WITH_TIMEOUT(program.window->generationHandler()->postGenProcessor()->isIdle(), 20000);
        QCOMPARE(QFileInfo::exists(marker), runs);
        auto* log = program.window->pageRole<GenerationLogRole>();
        QVERIFY(log);
        // An empty text means that the row expects no particular message, so the log is not
        // checked.
        if (!logged.isEmpty())
            QVERIFY2(log->getLogging().contains(logged), qPrintable(log->getLogging()));
        // A changed command needs a new approval.
        QCOMPARE(PostGenApproval::isApproved(QFileInfo(path).absoluteFilePath(), "touch", "%D/other.txt"), false);
    }

    void oldProjectsGetTheirNotices_data()
    {
        QTest::addColumn<QString>("savedWith");
        QTest::addColumn<QStringList>("notices");
        // The three versions fall on different sides of two limits: 3.8.1 gets both notices, 3.9.0
        // just the one about V3.x, and 4.1.0 none.
        QTest::newRow("3.8.1") << "3.8.1"
                               << QStringList{"co_memcpy.c and co_mapping.c", "created using V3.x of the tool. A copy has been saved"};
        QTest::newRow("3.9.0") << "3.9.0" << QStringList{"created using V3.x of the tool. A copy has been saved"};
        QTest::newRow("4.1.0") << "4.1.0" << QStringList{};
    }
    void oldProjectsGetTheirNotices()
    {
        QFETCH(QString, savedWith);
        QFETCH(QStringList, notices);
        QTemporaryDir dir;
        const QString path = projectCopy(dir, "old.pxap");
        {
            ObjectDataBase db;
            QVERIFY(db.openDataBase(path, true));
            // Saving records the application version in the file, so the copy is written under the
            // old version number to look like an old project.
            QCoreApplication::setApplicationVersion(savedWith);
            const bool saved = db.saveDatabase(path);
            // Put back before the result is checked, because a failed QVERIFY returns at once and
            // would leave the old version to the following tests.
            QCoreApplication::setApplicationVersion("4.3.2");
            QVERIFY(saved);
        }
        WindowFixture program;
        DialogAnswerer answers;
        program.window->openProject(path);
        // One box per notice and no more. Checking the count first also keeps at(i) within the
        // list in the loop.
        QCOMPARE(answers.texts.size(), notices.size());
        for (int i = 0; i < notices.size(); ++i)
            QVERIFY2(answers.texts.at(i).contains(notices.at(i)), qPrintable(answers.texts.at(i)));
        // The backup beside the project is made for the two 3.x rows and must be absent for 4.1.0.
        QCOMPARE(QFileInfo::exists(path + ".bak_v3"), savedWith.startsWith("3."));
    }

    void aTemplateThatDoesNotOpenLeavesTheProject()
    {
        // The CANopen template is a file beside the program; this test runs
        // from a folder without one.
        QCoreApplication::setApplicationName("CANopen Varnafold");
        QTemporaryDir dir;
        WindowFixture program({"ozl", "-hidden"}, "1");
        // The window was built under the CANopen name, so the usual name can be put back right
        // away, before any check can end the test.
        QCoreApplication::setApplicationName("J1939 Varnafold");
        const QString path = projectCopy(dir, "p.pxap");
        program.window->openProject(path);
        // A value that a newly created project would not keep. If it is still there at the end,
        // the failed attempt did not replace the open database.
        program.database.setMiscSetting("CreateToolVersion", "1.0.0");
        DialogAnswerer answers;
        answers.answers << QMessageBox::Discard;
        program.window->on_actionNew_Project_triggered();
        // Looks at the last text because the question about the unsaved change may come before the
        // error.
        QCOMPARE(answers.texts.last(), QStringLiteral("Cannot create new project file."));
        QCOMPARE(program.database.getMiscSetting("CreateToolVersion"), QStringLiteral("1.0.0"));
        QCOMPARE(program.window->projectFilePath(), QFileInfo(path).absoluteFilePath());
    }

    // The mark shows exactly what was changed after an open, a new project
    // or a save: a change made at once stays marked.
    void theMarkShowsTheChangesMadeAfterwards_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("asked");
        // The pages write nothing when they take the project: the change is
        // the one difference.
        const QString one = "^The current project contains 1 unsaved modifications\\.$";
        // After an open or a save there is a file to compare with, so the count must be exactly 1.
        // The new project has none and gets the text without a number.
        QTest::newRow("open") << "open" << one;
        QTest::newRow("new project") << "new" << "^The current project may contain unsaved modifications\\.$";
        QTest::newRow("save as") << "save as" << one;
    }
    void theMarkShowsTheChangesMadeAfterwards()
    {
        QFETCH(QString, operation);
        QFETCH(QString, asked);
        QTemporaryDir dir;
        WindowFixture program;
        program.window->openProject(projectCopy(dir, "p.pxap"));
        if (operation == "new") {
            program.window->on_actionNew_Project_triggered();
        } else if (operation == "save as") {
            // The edit before saving gives the save a mark to clear; the check below then shows
            // that it did.
            markModified(program);
            const QString other = dir.filePath("other.pxap");
            FileDialogs::setHandler([other](FileDialogs::Kind, const QString&, const QString&, const QString&) { return other; });
            program.window->on_actionSave_Project_as_triggered();
            FileDialogs::setHandler(nullptr);
            QCOMPARE(program.window->projectFilePath(), other);
        }
        QVERIFY(!program.window->isModified());
        // Made directly after the operation, without returning to the event loop first. The value
        // differs from the 4321 that the "save as" row has just saved.
        program.database.setGeneralSetting("co_timer_interval", "9876");
        // Lets work that the operation may have left queued run now. Such late work must not clear
        // the mark that belongs to the new change.
        QTest::qWait(100);
        QVERIFY(program.window->isModified());
        DialogAnswerer answers;
        answers.answers << QMessageBox::Cancel;
        QCOMPARE(program.window->checkUnsavedChanges(), 3);
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY2(QRegularExpression(asked).match(answers.texts.first()).hasMatch(), qPrintable(answers.texts.first()));
    }

    // Undo reaches back to the project as it was opened, not into the one before.
    void undoStartsAtTheOpenedProject()
    {
        QTemporaryDir dir;
        WindowFixture program;
        program.window->openProject(projectCopy(dir, "first.pxap"));
        markModified(program);
        // The undo step is not there at once after an edit, so this waits until the first project
        // really has something to undo.
        QTRY_VERIFY_WITH_TIMEOUT(program.window->undoManager()->canUndo(), 5000);
        program.window->openProject(projectCopy(dir, "second.pxap"));
        QVERIFY(!program.window->undoManager()->canUndo());
        QVERIFY(!program.window->form()->actionUndo->isEnabled());
        // Gives a snapshot still pending from the first project time to arrive. If it did, undo
        // would lead into a project that is no longer open.
        QTest::qWait(700);
        QVERIFY(!program.window->undoManager()->canUndo());
    }

    // Copy on line 0, Edit > Paste on line 1, then Undo and Redo: the undo
    // step follows the snapshot, undoing back to the opened project clears
    // the mark, and the page stays on what it showed.
    void pasteAndUndoFromTheEditMenu()
    {
        QTemporaryDir dir;
        WindowFixture program({"ozl", "-hidden"}, "1");
        ObjectDataBase& db = program.database;
        db.addNode(1, PxaMainWindow::defaultNodeRecord());
        db.setGeneralSetting("line1type", "1");
        for (quint8 line : {0, 1}) {
            odObject(db, 0x2000, line ? "Line 1 outputs" : "Outputs", CANopen::Record, 5, line);
            // Subindex 0 holds the highest subindex in use, here 1, which matches the single
            // output added after it.
            db.addSubIndex(line, 0x2000, 0, odSub("Highest sub-index supported", 5, "1"));
            db.addSubIndex(line, 0x2000, 1, odSub("Output 1", 5, "0"));
        }
        const QString path = dir.filePath("od.pxap");
        QVERIFY(db.saveDatabase(path));
        program.window->openProject(path);
        PxaMainWindowForm* ui = program.window->form();
        // The pages write their defaults into the hand-made project once.
        program.window->handleGotoIndex(0, 0x2000);
        // Saving and opening again makes those defaults part of the file. Otherwise they would
        // count as changes, and undoing the paste could not bring the project back to unmodified.
        ui->actionSave_Project->trigger();
        program.window->openProject(path);
        QVERIFY(!program.window->isModified());
        QVERIFY(!ui->actionUndo->isEnabled());
        auto* form = dynamic_cast<ObjectDictionaryForm*>(program.window->pageRole<ObjectNavigationRole>());
        QVERIFY(form);

        program.window->handleGotoIndex(0, 0x2000);
        ui->actionCopy->trigger();
        // Copying just reads the project, so it must neither set the mark nor, later, count as a
        // step to undo.
        QVERIFY(!program.window->isModified());
        program.window->handleGotoIndex(1, 0x2000);
        QCOMPARE(form->currentLine(), quint8(1));
        ui->actionPaste->trigger();
        QCOMPARE(db.getIndexName(1, 0x2001), QStringLiteral("Outputs"));
        QVERIFY(program.window->isModified());
        QTRY_VERIFY_WITH_TIMEOUT(ui->actionUndo->isEnabled(), 5000);

        ui->actionUndo->trigger();
        QVERIFY(!db.existsIndex(1, 0x2001));
        QVERIFY(!program.window->isModified());
        // The paste was the one step since the project was opened, so after undoing it nothing is
        // left to undo and just Redo remains.
        QVERIFY(!ui->actionUndo->isEnabled());
        QVERIFY(ui->actionRedo->isEnabled());
        // The database is back at once, but the tree may follow later, so the test waits for the
        // item to go before it checks the selection.
        QTRY_VERIFY(!form->objectItem(0x2001));
        QCOMPARE(form->shownIndex(), quint16(0x2000));
        QCOMPARE(form->tree()->currentItem(), form->objectItem(0x2000));

        ui->actionRedo->trigger();
        QCOMPARE(db.getIndexName(1, 0x2001), QStringLiteral("Outputs"));
        QVERIFY(program.window->isModified());
        QVERIFY(ui->actionUndo->isEnabled());
        QTRY_VERIFY(form->objectItem(0x2001));
        // Redo brings the object back without moving the page to it: 0x2000 stays on show.
        QCOMPARE(form->shownIndex(), quint16(0x2000));
    }

    void aDroppedFileIsOpened_data()
    {
        QTest::addColumn<QStringList>("dropped");  // files made in the folder, but those named missing*
        QTest::addColumn<bool>("modified");
        // 0 means that no box is expected at all; other values are the button to press.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("opened");  // the window's project afterwards
        QTest::newRow("two files open the first") << QStringList{"a.pxap", "b.pxap"} << false << 0 << "a.pxap";
        QTest::newRow("text form") << QStringList{"a.pxat"} << false << 0 << "a.pxat";
        QTest::newRow("name with spaces") << QStringList{"my project 2.pxap"} << false << 0 << "my project 2.pxap";
        // The project is modified in the two rows that must be ignored. Had the window tried to
        // open something, it would have asked first, and the count of boxes would no longer be 0.
        QTest::newRow("a missing file is ignored") << QStringList{"missing.pxap"} << true << 0 << "p.pxap";
        QTest::newRow("no file is ignored") << QStringList{} << true << 0 << "p.pxap";
        QTest::newRow("changes, Cancel keeps the project") << QStringList{"a.pxap"} << true << int(QMessageBox::Cancel)
                                                          << "p.pxap";
        QTest::newRow("changes, Discard opens") << QStringList{"a.pxap"} << true << int(QMessageBox::Discard)
                                                << "a.pxap";
        QTest::newRow("changes, Save saves and opens") << QStringList{"a.pxap"} << true << int(QMessageBox::Save)
                                                       << "a.pxap";
    }
    void aDroppedFileIsOpened()
    {
        QFETCH(QStringList, dropped);
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(QString, opened);
        QTemporaryDir dir;
        WindowFixture program;
        const QString path = projectCopy(dir, "p.pxap");
        program.window->openProject(path);
        QStringList paths;
        for (const QString& name : dropped) {
            paths << dir.filePath(name);
            // Writes the example in the form that the suffix asks for, so that "a.pxat" really is
            // a text project and not a renamed database.
            if (!name.startsWith("missing"))
                QVERIFY(ExampleProjects::write(kExample, paths.last(), QFileInfo(name).suffix()));
        }
        if (modified)
            markModified(program);
        DialogAnswerer answers;
        if (answer)
            answers.answers << QMessageBox::StandardButton(answer);
        dropFiles(program.window.get(), paths);
        QCOMPARE(answers.texts.size(), answer ? 1 : 0);
        QCOMPARE(program.window->projectFilePath(), dir.filePath(opened));
        // Reads the first project's file back: the edit has to be in it, since the window has
        // moved on to the dropped one.
        if (answer == QMessageBox::Save) {
            ObjectDataBase saved;
            QVERIFY(saved.openDataBase(path, true));
            QCOMPARE(saved.getGeneralSetting("co_timer_interval"), QStringLiteral("4321"));
        }
    }

    // An open that does not take the file leaves a new project, not the
    // name of a project the window no longer holds; the file is not asked about.
    void anOpenThatTakesNoFileLeavesANewProject_data()
    {
        QTest::addColumn<bool>("damaged");  // else changed outside and declined
        QTest::newRow("damaged file") << true;
        QTest::newRow("changed outside, declined") << false;
    }
    void anOpenThatTakesNoFileLeavesANewProject()
    {
        QFETCH(bool, damaged);
        QTemporaryDir dir;
        WindowFixture program;
        program.window->openProject(projectCopy(dir, "p.pxap"));
        const QString other = projectCopy(dir, "other.pxap");
        if (damaged) {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The length is given because the text holds a zero byte: 15 characters, the zero and
            // 10 more make 26. The file thus starts like an SQLite database, but has nothing
            // usable after it.
            file.write(QByteArray("SQLite format 3\0 cut short", 26));
        } else {
            QVERIFY(changeOutside(other));
        }
        // The bytes before the attempt, kept for the comparison at the end.
        const QByteArray before = [&] { QFile f(other); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        DialogAnswerer answers;
        answers.answers << (damaged ? QMessageBox::Ok : QMessageBox::No);
        program.window->openProject(other);
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY2(answers.texts.first().startsWith(damaged ? "Cannot open project file" : "This project file has been modified"),
                 qPrintable(answers.texts.first()));
        // The former project "p.pxap" must not be shown either: it was given up when the other
        // file was tried.
        QCOMPARE(program.window->projectLabel()->text(), QStringLiteral("new project"));
        QVERIFY(program.window->projectFolder().isEmpty());
        QVERIFY(!program.window->isModified());
        // Saving asks for a file: cancelled, the other file stays as it was.
        FileDialogs::setHandler([](FileDialogs::Kind, const QString&, const QString&, const QString&) { return QString(); });
        // If the window still remembered the name of the refused file, this save would write to it
        // without asking, and the comparison below would fail.
        program.window->on_actionSave_Project_triggered();
        FileDialogs::setHandler(nullptr);
        QFile after(other);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }

    // The options run in their order on the opened project: the import, the
    // PGN copy, the import instructions (which delete an imported object),
    // the modifier file, then the save.
    void commandLineOptionsChangeTheProject()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.pxap");
        {
            ObjectDataBase db;
            QVERIFY(db.createNewDataBase());
            db.setGeneralSetting("line0type", "2");
            QVERIFY(db.saveDatabase(path));
        }
        const QString eds = dir.filePath("DEVICE.EDS");
        QVERIFY(QFile::copy(TestPaths::sourceDir() + QStringLiteral("/tests/fixtures/eds/small_device.eds"), eds));
        const QString pgns = dir.filePath("pgns.pxat");
        QVERIFY(ExampleProjects::write(kExample, pgns, "pxat"));
        const QString instructions = dir.filePath("instructions.ini");
        const QString modifier = dir.filePath("modifier.txt");
        QFile file(instructions);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Projects]\np1=pgns.pxat\n[Actions]\na1=delete 0:0x1018\n");
        file.close();
        file.setFileName(modifier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One line per change, as table, item and value divided by colons. The line starting with
        // # is a remark and shows that such lines are skipped.
        file.write("# timer\nGeneralSettings:co_timer_interval:1234\n");
        file.close();
        WindowFixture program({"ozl", path, "-hidden", "-i", eds, "-j", pgns, "--importfile", instructions, "-dbmod",
                               modifier, "-s"});
        program.window->openProject(path);
        // Runs directly what the program does shortly after its start, so the test need not wait
        // for a timer.
        program.window->doThingsAfter1Second();
        QVERIFY(!program.window->isModified());

        // Reads the file and not the window's database, which proves that the save came after all
        // the changes.
        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(path, true));
        ObjectDataBase example;
        QVERIFY(example.openDataBase(kExample, true));
        QVERIFY(saved.existsIndex(0, 0x1000));
        // Index 0x1000 shows that the import took place, and the missing 0x1018 that the
        // instructions ran after it. In the other order the import would have brought the object
        // back.
        QVERIFY(!saved.existsIndex(0, 0x1018));
        QVERIFY(!example.getPGNs(0, 0x77).isEmpty() || !example.getPGNs(0, 0x55).isEmpty());
        for (quint8 direction : {quint8(0x77), quint8(0x55)})
            QCOMPARE(saved.getPGNs(0, direction), example.getPGNs(0, direction));
        QCOMPARE(saved.getGeneralSetting("co_timer_interval"), QStringLiteral("1234"));
    }

    // A project the network tool manages stays the window's project.
    void theNetworkToolsProjectStaysOpen()
    {
        QTemporaryDir dir;
        const QString stack = dir.filePath("stack");
        // There is an example to list and another project in the recent list, so both menus would
        // normally be enabled. They are off below because of the mode and not for lack of entries.
        touch(stack + "/co_example_sl/a.pxap");
        const QString other = projectCopy(dir, "other.pxap");
        WindowFixture program({"ozl", "-hidden", "-tql"});
        const QString path = projectCopy(dir, "p.pxap");
        program.window->openProject(path);
        // Given in hexadecimal: 0x10 is 16, the node number expected in the window title, together
        // with network 2.
        program.database.setGeneralSetting("co_node_id", "0x10");
        program.database.setGeneralSetting("co_network_id", "2");
        program.database.setMiscSetting("costackpath", stack);
        program.window->addRecentProject(other);
        program.window->doThingsAfter1Second();
        QCOMPARE(program.window->windowTitle(),
                 QStringLiteral("Brisal Works - CANopen Varnafold 4.3.2 invoked by CANopen Halvoren for Node 16 (network 2)"));
        PxaMainWindowForm* ui = program.window->form();
        // Adding again after the start refreshes the recent menu, which must not enable its entry.
        program.window->addRecentProject(other);
        for (QAction* action : {ui->actionNew_Project, ui->actionOpen_Project, ui->actionClose_Project, ui->actionEum,
                                ui->actionexm, ui->actionGenerate_Output})
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        DialogAnswerer answers;
        dropFiles(program.window.get(), {other});
        // The drop is ignored without a box, although the dropped file exists and could be opened.
        QVERIFY(answers.texts.isEmpty());
        QCOMPARE(program.window->projectFilePath(), QFileInfo(path).absoluteFilePath());
    }

    // The program run from the command line ends by itself with the console
    // program's exit codes and never waits on a box.
    void commandLineGeneration_data()
    {
        QTest::addColumn<bool>("emptyLine");
        QTest::addColumn<QStringList>("options");
        // The exit codes tell the cases apart: 0 for success, 2 for no project given, 3 for a file
        // that cannot be opened and 7 for a failed check.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("-hidden -g") << false << QStringList{"-hidden", "-g"} << 0
                                    << QStringList{"gen_pgn.c", "gen_define.h"};
        // With -s the project is saved before generating, and the backup of the former file shows
        // that the save took place.
        QTest::newRow("-hidden -s -g") << false << QStringList{"-hidden", "-s", "-g"} << 0
                                       << QStringList{"gen_pgn.c", "p.pxap.bak"};
        // An empty J1939 line lacks its identity settings: the check fails.
        QTest::newRow("check fails") << true << QStringList{"-hidden", "-g"} << 7 << QStringList{};
        QTest::newRow("no project") << false << QStringList{"-hidden", "-g"} << 2 << QStringList{};
        QTest::newRow("not a project") << false << QStringList{"-hidden", "-g"} << 3 << QStringList{};
    }
    void commandLineGeneration()
    {
        QFETCH(bool, emptyLine);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        QString path = projectCopy(dir, "p.pxap");
        // The expected code also selects the setup. For 3 the copy is overwritten with text that
        // is no project, and for 2 the path is left out of the arguments further down.
        if (exitCode == 3) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("no project");
        }
        if (emptyLine) {
            ObjectDataBase db;
            QVERIFY(db.createNewDataBase());
            db.setGeneralSetting("line0type", "2");
            QVERIFY(db.saveDatabase(path));
        }
        QProcess ozl;
        ozl.setProgram(TestPaths::binaryDir() + QStringLiteral("/bin/ozl"));
        ozl.setArguments(exitCode == 2 ? options : QStringList{path} + options);
        // The program works in the temporary folder, so the generated files are looked for there
        // and do not mix with those of other rows.
        ozl.setWorkingDirectory(dir.path());
        // Both output streams end up in one text, so a failure message shows errors and normal
        // output in their order.
        ozl.setProcessChannelMode(QProcess::MergedChannels);
        ozl.start();
        QVERIFY(ozl.waitForStarted(10000));
        // A box waiting for an answer would block the program for ever. After 90 seconds it is
        // killed, so that no process is left behind, and the test fails with a plain message.
        if (!ozl.waitForFinished(90000)) {
            ozl.kill();
            ozl.waitForFinished(5000);
            QFAIL("ozl did not end by itself");
        }
        const QString output = QString::fromLocal8Bit(ozl.readAll());
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(ozl.exitStatus(), QProcess::NormalExit);
        QVERIFY2(ozl.exitCode() == exitCode, qPrintable(output.right(3000)));
        for (const QString& file : files)
            QVERIFY2(QFileInfo::exists(dir.filePath(file)), qPrintable(file));
        // A run that fails must not leave generated files that could be taken for a result.
        if (files.isEmpty())
            QVERIFY(!QFileInfo::exists(dir.filePath("gen_define.h")));
    }
};

QTEST_MAIN(TestProjectLife)
#include "tst_projectlife.moc"
