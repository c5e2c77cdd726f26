/*
 * Tests the main window through its actions: a test builds a window on a temporary copy of an
 * example project, triggers an action and checks what came of it. The main test is driven by a
 * table that gives an action name, the kind of effect and an expected text; the effect picks both
 * the recording set up before the trigger and the check run after it. File dialogs, URL launches
 * and message boxes go to handlers that record them and answer at once, so they must be installed
 * before the trigger. Further tests cover the viewer and Manuals menus, the settings search and
 * the update check against local stub servers.
 */
#include "compare/projectdiffdialog.h"
#include "compare/projectdiffdialogform.h"
#include "fileviewerdialog.h"
#include "framework/filedialogs.h"
#include "output/generatoroutputform.h"
#include "guitestsupport.h"
#include "j1939/j1939projectimportdialog.h"
#include "objectdatabase.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"
#include "testpaths.h"
#include "toolsettings.h"
#include "tools/searchsettingdialog.h"
#include "guihelper.h"
#include "updateendpoint.h"
#include "updateservicestub.h"
#include "transformer/projecttranformatorgui.h"
#include "transformer/projecttranformatorguiform.h"
#include "urllauncher.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QWidgetAction>

#include <memory>

namespace {

// The window of main() on a copy of the example project, with the files
// the viewers show beside it.
struct Program : WindowFixture
{
    // As a member, the folder is removed before the base class part, and so the window, is
    // destroyed.
    QTemporaryDir dir;
    QString project;
    // The constructor cannot stop a test, so it leaves its result here and the test checks it with
    // QVERIFY before going on.
    bool opened = false;

    // Pass an empty list to get a project folder without output files. The order matters: the
    // project is opened first, then the files are written, then the viewer menu is told to look
    // again.
    explicit Program(const QStringList& generated = viewedFiles())
    {
        // Working on a copy lets tests save, generate and leave a backup without touching the
        // example in the source tree.
        project = dir.filePath("example.pxap");
        QFile::copy(TestPaths::sourceDir() + QStringLiteral("/examples/j1939_example.pxap"), project);
        window->openProject(project);
        // The open clears the modification mark before it returns.
        opened = QFileInfo(window->projectFilePath()).canonicalFilePath() == QFileInfo(project).canonicalFilePath()
                 && !window->isModified();
        // The content is just the file's own name in a C comment; the viewer tests look at the
        // titles, not at this text.
        for (const QString& name : generated) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write("/* " + name.toUtf8() + " */\n");
        }
        // Stands in for the user opening the menu. The files were written after the project was
        // opened, so the entries have to be brought up to date before a test reads or triggers
        // them.
        emit window->form()->menuFile_Viewer->aboutToShow();
    }

    // The file of every viewer entry, for the base name "example" and a
    // line 0 without vendor ID.
    static QStringList viewedFiles()
    {
        // The names follow two patterns: documents carry the project's base name, code files a
        // fixed "gen_" name. The XDD file puts the vendor ID in front as eight hex digits, so no
        // vendor gives 00000000_example.xdd.
        return {"example.eds",  "00000000_example.xdd", "example.csv",    "example.html",   "example_doc.txt",
                "example.dbc",  "gen_objdict.c",        "gen_define.h",   "gen_indication.h", "gen_pgn.c",
                "gen_extern_decl.h", "gen_srdo.c",      "gen_mp.c",       "gen_vobjdict.c", "gen_indices.h",
                "gen_sdg.c",    "gen_rawcan.c"};
    }

    // Looks an action up by object name whether or not it is visible in a menu. An unknown name
    // gives nullptr, which the caller has to check.
    QAction* action(const QString& name) const
    {
        for (QAction* action : window->form()->actions()) {
            if (action->objectName() == name)
                return action;
        }
        return nullptr;
    }

    // Returns one title per viewer that belongs to the window. Comparing the whole list with a
    // single title therefore also proves that no second viewer was opened.
    QStringList viewerTitles() const
    {
        QStringList titles;
        for (FileViewerDialog* viewer : window->findChildren<FileViewerDialog*>())
            titles << viewer->windowTitle();
        return titles;
    }
};

// Every action of the menus (with their submenus) and of the main tool
// bar, by object name; separators and widgets left out.
QStringList reachableActions(PxaMainWindowForm* ui)
{
    // Visibility and enabled state are ignored, so a hidden or disabled action still needs its row
    // in the table.
    QStringList names;
    QList<QMenu*> menus;
    for (QAction* action : ui->menuBar->actions()) {
        if (action->menu())
            menus << action->menu();
    }
    // Works through the menus as a queue: submenus found on the way are appended and handled
    // later, until none is left.
    while (!menus.isEmpty()) {
        QMenu* menu = menus.takeFirst();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            // The entry that opens a submenu is listed too if it has a name, which is how
            // actionEum gets its place in the table. Entries without a name are passed over here.
            if (!action->objectName().isEmpty())
                names << action->objectName();
            if (action->menu())
                menus << action->menu();
        }
    }
    // Names are not tested for being empty here: an unnamed tool bar action adds an empty string,
    // which matches no row, so the coverage test fails.
    for (QAction* action : ui->mainToolBar->actions()) {
        // The line selector and the protocol indicator are widgets.
        if (!action->isSeparator() && !qobject_cast<QWidgetAction*>(action))
            names << action->objectName();
    }
    // An action that sits both in a menu and on the tool bar counts once. Sorting makes the result
    // comparable with the sorted table.
    names.removeDuplicates();
    names.sort();
    return names;
}

// One row of the action table. The effect decides how the detail is read.
struct ActionRow
{
    // Object name of the action; it also serves as the name of the test row.
    QString name;
    // Key of the check to run. A new value needs a branch in checkProjectEffect() or
    // checkWindowEffect(), and in the first case also an entry in projectEffects.
    QString effect;
    // What the check expects: a window title, a message, a file name in the project folder, or
    // "Open" or "Save" for a file dialog. Empty where the effect says enough by itself.
    QString detail;
};

// What each action does, by object name.
QList<ActionRow> actionRows()
{
    // The order of the rows is free, but a name may stand here once only: the coverage test
    // removes duplicates from the window's list and not from this one.
    QList<ActionRow> rows = {
        {"actionNew_Project", "new project", {}},
        {"actionClose_Project", "new project", {}},
        {"actionOpen_Project", "file dialog", "Open"},
        {"actionSave_Project", "saved", {}},
        {"actionSave_Project_as", "file dialog", "Save"},
        {"actionGenerate_Output", "generation", {}},
        {"actionQuit", "quit", {}},
        {"actionUndo", "disabled", {}},
        {"actionRedo", "disabled", {}},
        {"action_HTML_Documenation", "url", "example.html"},
        {"actionChangelog", "resource viewer", "File Viewer - ChangeLog"},
        {"action_Manual", "manual", {}},
        {"action_About", "about", "J1939 Varnafold - 4.3.2"},
        {"actionAbout_Qt", "about Qt", {}},
        {"action_Project_Diff", "project diff", "Project Diff"},
        {"action_Import_File", "import", "J1939 project import dialog"},
        {"actionProjecttransformer", "transformer window", "PXA Project Transformer "},
    };
    for (const char* name : {"actionCopy", "actionCut", "actionPaste", "actionDelete", "actionDuplicate"})
        rows.append({name, "message", "This action is not supported in this form."});
    rows.append({"actionSettings", "dialog", "Settings - J1939 Varnafold"});
    rows.append({"actionEum", "recent menu", "example.pxap"});
    // An empty stack path is the project folder, which holds no examples:
    // the entry says what to set instead of opening an empty menu.
    rows.append({"actionexm", "disabled", "Specify path to protocol stack in settings to list example projects"});
    rows.append({"actionSearchReplace", "dialog", "Search and Replace"});
    rows.append({"actionSearch_setting", "settings search", "Search configuration"});
    // Without a configured service nothing is sent, and the box says so.
    rows.append({"actionCheck_for_Updates", "message", "No update service is configured."});
    // Pairs of action and file name; the loop below adds the effect they share. Two of the actions
    // open the same file, example_doc.txt. The file names must also be in viewedFiles(), or the
    // entry would have nothing to show.
    const struct
    {
        const char* name;
        const char* file;
    } viewers[] = {{"action_EDS_File", "example.eds"},
                   {"action_XDD_File_2", "00000000_example.xdd"},
                   {"action_CSV_File", "example.csv"},
                   {"action_Text_Documentation", "example_doc.txt"},
                   {"action_dbc_file", "example.dbc"},
                   {"actionCo_objects_c", "gen_objdict.c"},
                   {"actionCos_conf_h", "gen_define.h"},
                   {"actionGen_indication_h", "gen_indication.h"},
                   {"actionGen_pgn_c", "gen_pgn.c"},
                   {"actionGen_extern_decl_h", "gen_extern_decl.h"},
                   {"actionGen_srdo_c", "gen_srdo.c"},
                   {"actionGen_mp_c", "gen_mp.c"},
                   {"actionGen_vobjdict_c", "gen_vobjdict.c"},
                   {"actiongen_indices_h", "gen_indices.h"},
                   {"actiongen_sdm_c", "gen_sdg.c"},
                   {"actiongen_rawcan_c", "gen_rawcan.c"},
                   {"actiongen_rawcan_doc_txt", "example_doc.txt"}};
    for (const auto& viewer : viewers)
        rows.append({viewer.name, "viewer", viewer.file});
    return rows;
}

// What the seams saw while an action ran.
struct Seen
{
    // Answers message boxes and dialogs while it exists and keeps their texts and titles, so it
    // has to be created before the action is triggered.
    DialogAnswerer answers;
    // Text of the child named "label" in the last answered dialog that has one; the "about" check
    // reads it.
    QString aboutText;
    // URLs handed to the launcher, in the order of the calls.
    QList<QUrl> opened;
    // Kinds of the file dialogs asked for. An empty list proves that a save went ahead without
    // asking for a name.
    QList<FileDialogs::Kind> fileDialogs;
    // Filled for the "about Qt" effect only; stays empty if no modal box was up when the timer
    // fired.
    QString modalTitle;
};

// The seams answer and record what the action of `effect` shows.
void watchSeams(Seen& seen, const QString& effect)
{
    // The callbacks keep a reference to seen, so it must live as long as they can be called.
    // Accepting the dialog lets the blocked action go on without a user.
    seen.answers.dialogs = [&](QDialog* dialog) {
        if (auto* label = dialog->findChild<QLabel*>("label"))
            seen.aboutText = label->text();
        return int(QDialog::Accepted);
    };
    // Returning true reports that the URL was opened, so no program of the desktop is started and
    // the window has no failure to report.
    UrlLauncher::setHandler([&](const QUrl& url) {
        seen.opened << url;
        return true;
    });
    // An empty name is what a cancelled file dialog gives. The open and save actions thus end
    // after the question, and the check needs to look only at the kind.
    FileDialogs::setHandler([&](FileDialogs::Kind kind, const QString&, const QString&, const QString&) {
        seen.fileDialogs << kind;
        return QString();
    });
    if (effect == "quit") {
        // Removes the whole group, so that a "Geometry/size" found later can only have been
        // written after this point.
        ToolSettings::settings().remove("Geometry");
        // Should the open have left a change, the prompt is answered.
        seen.answers.answers << QMessageBox::Discard;
    }
    // The timer has to be armed before the trigger: the box blocks until it is closed, and the
    // zero timeout fires in the event loop the box itself runs.
    if (effect == "about Qt") {
        // Qt's own box runs its own exec(): close it from inside.
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                seen.modalTitle = box->windowTitle();
                box->close();
            }
        });
    }
}

// The checks of the effects on the project, its files and the viewers.
void checkProjectEffect(Program& program, const QString& effect, const QString& detail, Seen& seen)
{
    PxaMainWindow* window = program.window.get();
    if (effect == "new project") {
        QCOMPARE(window->projectLabel()->text(), QStringLiteral("new project"));
        QCOMPARE(window->projectBaseName(), QStringLiteral("newproject"));
    } else if (effect == "file dialog") {
        // Compares the full list, so a second dialog or one of the wrong kind fails as well.
        QCOMPARE(seen.fileDialogs, QList<FileDialogs::Kind>{detail == "Open" ? FileDialogs::Kind::Open
                                                                         : FileDialogs::Kind::Save});
    } else if (effect == "saved") {
        // The project already has a path, so saving must not ask for one. The backup,
        // example.pxap.bak in the temporary folder, shows that the file was really written anew.
        QVERIFY(seen.fileDialogs.isEmpty());
        QVERIFY(QFileInfo::exists(program.project + ".bak"));
    } else if (effect == "generation") {
        QCOMPARE(window->form()->tbMain->currentWidget(), window->page("Generator Output"));
        auto* log = window->page("Generator Output")->findChild<QTextBrowser*>();
        QVERIFY(log);
        // The generator may still be running when trigger() returns. This keeps the event loop
        // going and looks again until the name appears in the log, for 20 seconds at the most.
        QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains("gen_pgn.c"), 20000);
    } else if (effect == "quit") {
        // Quitting keeps the window's geometry for the next start.
        QVERIFY2(ToolSettings::settings().contains("Geometry/size"),
                 qPrintable(seen.answers.texts.join('|') + (window->isModified() ? " modified" : "")));
    } else if (effect == "message") {
        // One box with exactly this text: a further message would make the list longer and fail
        // the comparison.
        QCOMPARE(seen.answers.texts, QStringList{detail});
    } else if (effect == "viewer") {
        QCOMPARE(program.viewerTitles(), QStringList{"File Viewer - " + program.dir.filePath(detail)});
    } else if (effect == "resource viewer") {
        QCOMPARE(program.viewerTitles(), QStringList{detail});
        FileViewerDialog* viewer = window->findChild<FileViewerDialog*>();
        // A cursor of its own on the same document, so the one the viewer shows is not moved. The
        // format at the end of the text tells the size it was set in, 10 points.
        QTextCursor cursor(viewer->textView()->document());
        cursor.movePosition(QTextCursor::End);
        QCOMPARE(cursor.charFormat().fontPointSize(), 10.0);
        QVERIFY(viewer->textView()->toPlainText().contains("4.3.2"));
    } else if (effect == "url") {
        QCOMPARE(seen.opened, QList<QUrl>{QUrl::fromLocalFile(program.dir.filePath(detail))});
    } else if (effect == "manual") {
        // The manual is written in English.
        const bool german = QLocale::system().language() == QLocale::German;
        // The name follows the system language, for example doc/manual_08372_en.pdf beside the
        // program. On a German system the name ends in _de, and there the expected result is the
        // message that it cannot be opened.
        const QString manual = QCoreApplication::applicationDirPath() + "/doc/manual_08372"
            + (german ? "_de" : "_en") + ".pdf";
        if (german) {
            QCOMPARE(seen.answers.texts, QStringList{"The manual " + manual + " cannot be opened."});
        } else {
            // Checked first, so that a manual absent from the build folder is reported with its
            // path and not as a wrong URL.
            QVERIFY2(QFileInfo::exists(manual), qPrintable(manual));
            QCOMPARE(seen.opened, QList<QUrl>{QUrl::fromLocalFile(manual)});
            QVERIFY(seen.answers.texts.isEmpty());
        }
    } else {
        // Catches an effect that is listed in projectEffects but has no branch here, which would
        // otherwise pass unchecked.
        QFAIL(qPrintable("no check for " + effect));
    }
}

// The checks of the effects that show a dialog, a window or a menu.
void checkWindowEffect(Program& program, QAction* action, const QString& effect, const QString& detail, Seen& seen)
{
    PxaMainWindow* window = program.window.get();
    if (effect == "about") {
        QCOMPARE(seen.answers.dialogTitles.size(), 1);
        QCOMPARE(seen.aboutText, detail);
    } else if (effect == "about Qt") {
        QCOMPARE(seen.modalTitle, QStringLiteral("About Qt"));
    } else if (effect == "project diff") {
        // Shown without blocking, the project against the reference database.
        ProjectDiffDialog* diff = window->diffDialog();
        QVERIFY(diff->isVisible());
        QVERIFY(!diff->isModal());
        QCOMPARE(diff->windowTitle(), detail);
        QCOMPARE(diff->form()->treePGN->topLevelItemCount(), 2);
        diff->hide();
    } else if (effect == "import") {
        // The import of the line's protocol: one dialog of the window,
        // shown without blocking and reused.
        const auto dialogs = window->findChildren<J1939ProjectImportDialog*>();
        QCOMPARE(dialogs.size(), 1);
        QVERIFY(dialogs.first()->isVisible());
        QVERIFY(!dialogs.first()->isModal());
        QCOMPARE(dialogs.first()->windowTitle(), detail);
        // The second trigger must not create another dialog: the list compared next holds the same
        // pointers as before.
        action->trigger();
        QCOMPARE(window->findChildren<J1939ProjectImportDialog*>(), dialogs);
        dialogs.first()->hide();
    } else if (effect == "transformer window") {
        // A top-level window of its own, reused with what it holds.
        const auto windows = window->findChildren<ProjectTranformatorGui*>();
        QCOMPARE(windows.size(), 1);
        QVERIFY(windows.first()->isVisible());
        QVERIFY(windows.first()->isWindow());
        QCOMPARE(windows.first()->windowTitle(), detail);
        // Typed in as a marker. If the second trigger built a new window or reset the old one, the
        // text would be gone.
        windows.first()->form()->edtConfig->setText(QStringLiteral("kept.ini"));
        windows.first()->hide();
        action->trigger();
        QCOMPARE(window->findChildren<ProjectTranformatorGui*>(), windows);
        QVERIFY(windows.first()->isVisible());
        QCOMPARE(windows.first()->form()->edtConfig->text(), QStringLiteral("kept.ini"));
        windows.first()->hide();
    } else if (effect == "settings search") {
        SearchSettingDialog* search = window->searchSettingDialog();
        QVERIFY(search->isVisible());
        QCOMPARE(search->windowTitle(), detail);
        search->hide();
    } else if (effect == "dialog") {
        QCOMPARE(seen.answers.dialogTitles, QStringList{detail});
    } else if (effect == "recent menu") {
        QVERIFY(action->menu());
        // The entry is compared by the full path in its data and not by its visible text. Opening
        // the copy in Program must have put it first in the list.
        QCOMPARE(action->menu()->actions().value(0)->data().toString(), program.dir.filePath(detail));
    } else {
        // Effects missing from projectEffects end up here too, so a misspelt effect in the table
        // fails instead of passing.
        QFAIL(qPrintable("no check for " + effect));
    }
}

}  // namespace

// QtTest runs the private slots as tests. A slot ending in _data supplies the rows for the one of
// the same name, which then runs once for each row.
class TestWindowActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }
    void cleanup()
    {
        // Runs after each test and each row, also after a failed one. The handlers refer to local
        // variables of the finished test and must not be called again.
        FileDialogs::setHandler(nullptr);
        UrlLauncher::setHandler(nullptr);
    }

    // Every action either does what it is for (a dialog, a page, a file,
    // a message) or is disabled and says why.
    void everyActionWorksOrIsDisabled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("effect");
        QTest::addColumn<QString>("detail");
        for (const ActionRow& row : actionRows())
            QTest::newRow(qPrintable(row.name)) << row.name << row.effect << row.detail;
    }
    void everyActionWorksOrIsDisabled()
    {
        QFETCH(QString, name);
        QFETCH(QString, effect);
        QFETCH(QString, detail);
        // A new window and folder for each row, so what one action does to the project cannot
        // change the result of the next.
        Program program;
        QVERIFY(program.opened);
        QAction* action = program.action(name);
        QVERIFY(action);
        PxaMainWindow* window = program.window.get();
        if (effect == "disabled") {
            QVERIFY(!action->isEnabled());
            // Undo and redo have no detail: they have to be disabled, but their text is not
            // checked.
            if (!detail.isEmpty())
                QCOMPARE(action->text(), detail);
            return;
        }
        if (effect == "not available") {
            QVERIFY(!action->isEnabled());
            QVERIFY2(action->toolTip().endsWith("is not available in this version."), qPrintable(action->toolTip()));
            // Start-up enables the import only when it is available.
            window->doThingsAfterStartup();
            QVERIFY(!action->isEnabled());
            return;
        }
        // Entries the edition hides (or gen_mp.c replaces) still open their file;
        // the transformer is shown with the metadata setting.
        if ((effect == "viewer" || effect == "transformer window") && !action->isVisible())
            action->setVisible(true);
        // With the manuals in "doc" beside the program the Manuals menu
        // stands for Help > Manual, which still opens the edition's manual.
        if (effect == "manual") {
            QVERIFY(!action->isVisible());
            action->setVisible(true);
        }
        // Triggering a disabled action does nothing. Without this check the row would fail later
        // with a misleading result.
        QVERIFY2(action->isEnabled(), qPrintable(name));

        // Created after the project is open, so that the lists hold what the action itself caused
        // and not what happened on opening.
        Seen seen;
        watchSeams(seen, effect);
        action->trigger();
        // Decides which of the two functions checks the effect. What is not listed goes to
        // checkWindowEffect().
        static const QStringList projectEffects = {"new project", "file dialog", "saved", "generation", "quit",
                                                   "message", "viewer", "resource viewer", "url", "manual"};
        // A failed check inside these functions returns only from them, so nothing that relies on
        // their success may follow.
        if (projectEffects.contains(effect))
            checkProjectEffect(program, effect, detail, seen);
        else
            checkWindowEffect(program, action, effect, detail, seen);
    }

    // The viewer menu shows what the project folder holds: an entry without
    // its file is disabled, gen_mp.c takes the place of gen_objdict.c and
    // gen_pgn.c, and the XDD entry falls back to the chosen line's vendor.
    void theViewerMenuFollowsTheProjectFolder()
    {
        Program empty(QStringList{});
        for (QAction* action : empty.window->form()->menuFile_Viewer->actions()) {
            if (!action->isSeparator())
                QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        }

        // The three code files exist together, so the two entries expected to be hidden are hidden
        // because of gen_mp.c and not because their files are absent.
        Program program({"gen_objdict.c", "gen_pgn.c", "gen_mp.c", "0000001a_example.xdd"});
        QVERIFY(program.opened);
        PxaMainWindowForm* ui = program.window->form();
        QVERIFY(ui->actionGen_mp_c->isVisible());
        QVERIFY(!ui->actionGen_pgn_c->isVisible());
        QVERIFY(!ui->actionCo_objects_c->isVisible());
        QVERIFY(!ui->action_XDD_File_2->isVisible());  // line 0 has no vendor 0x1a

        // Gives the project a second line whose identity object, index 0x1018, names a vendor in
        // subindex 1. The value "0x1A" becomes 0000001a in the file name, which matches the XDD
        // file made above.
        program.database.addNode(1, PxaMainWindow::defaultNodeRecord());
        ObjectDataBase::INDEX_DATA_T identity;
        identity.name = "Identity";
        identity.objecttype = CANopen::Record;
        program.database.addIndex(1, 0x1018, identity);
        ObjectDataBase::SUBINDEX_DATA_T vendor;
        vendor.name = "Vendor-ID";
        vendor.datatype = 7;
        vendor.defaultvalue = "0x1A";
        program.database.addSubIndex(1, 0x1018, 1, vendor);
        // The line was put straight into the database, so the selector has to be refilled before
        // index 1 can be chosen.
        program.window->updateLinesComboBox();
        program.window->lineSelector()->setCurrentIndex(1);
        emit ui->menuFile_Viewer->aboutToShow();
        QVERIFY(ui->action_XDD_File_2->isVisible());
        ui->action_XDD_File_2->trigger();
        QCOMPARE(program.viewerTitles(), QStringList{"File Viewer - " + program.dir.filePath("0000001a_example.xdd")});
    }

    // The edit actions follow the page: the generator output edits nothing.
    void theEditActionsFollowTheCurrentPage()
    {
        Program program;
        QVERIFY(program.opened);
        PxaMainWindowForm* ui = program.window->form();
        const QList<QAction*> edits = {ui->actionCopy, ui->actionCut, ui->actionPaste, ui->actionDelete,
                                       ui->actionDuplicate};
        // The pages are switched in this order to show that the actions are disabled and then come
        // back. Checking one page alone would not notice a state that is stuck.
        ui->tbMain->setCurrentWidget(program.window->page("Generator Output"));
        for (QAction* action : edits)
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        ui->tbMain->setCurrentWidget(program.window->page("Common Settings"));
        for (QAction* action : edits)
            QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
    }

    // The Manuals menu lists the PDF manuals beside the program by title;
    // each entry opens its file.
    void theManualsMenuOpensTheManuals()
    {
        Program program;
        QVERIFY(program.opened);
        QMenu* manuals = nullptr;
        for (QAction* action : program.window->form()->menuBar->actions()) {
            if (action->menu() && action->text() == "Manuals")
                manuals = action->menu();
        }
        QVERIFY(manuals);
        // QDir sorts its entries by name unless told otherwise. The comparisons below include the
        // order, so the menu has to list the manuals in the same one.
        const QDir doc(QCoreApplication::applicationDirPath() + "/doc", "*.pdf");
        QStringList files = doc.entryList();
        QVERIFY(files.contains("manual_08372_en.pdf"));
        // The CANopen edition's manual in the shared folder is not the J1939 window's.
        QCOMPARE(files.removeAll("manual_05423_en.pdf"), 1);
        QList<QUrl> expected;
        QStringList titles;
        for (const QString& file : files) {
            expected << QUrl::fromLocalFile(doc.absoluteFilePath(file));
            // Two kinds of title: manual_08372_en.pdf becomes "Manual (en)", while another name
            // just loses its last four characters, so guide.pdf would become "guide".
            titles << (file.startsWith("manual_") && file.endsWith("_en.pdf") ? "Manual (en)" : file.chopped(4));
        }
        QStringList shown;
        QList<QUrl> opened;
        UrlLauncher::setHandler([&](const QUrl& url) {
            opened << url;
            return true;
        });
        // Triggers the entries in menu order, which puts the URLs in the same order as the
        // expected ones.
        for (QAction* entry : manuals->actions()) {
            shown << entry->text();
            entry->trigger();
        }
        QCOMPARE(shown, titles);
        QCOMPARE(opened, expected);
    }

    // The Manuals menu is the J1939 window's only way to its manual: when
    // the desktop cannot open the file chosen, the window says so and why.
    void aManualTheDesktopCannotOpenIsReported()
    {
        Program program;
        QVERIFY(program.opened);
        program.window->show();
        QApplication::setActiveWindow(program.window.get());
        // The test uses real mouse clicks on the menu bar, so the window must be shown and active
        // before the first one.
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        QMenuBar* bar = program.window->form()->menuBar;
        // Keeps the action and not just its menu, since the menu bar needs the action to tell
        // where its title is drawn.
        QAction* manuals = nullptr;
        for (QAction* action : bar->actions()) {
            if (action->menu() && action->text() == "Manuals")
                manuals = action;
        }
        QVERIFY(manuals);
        QList<QUrl> opened;
        UrlLauncher::setHandler([&](const QUrl& url) {
            opened << url;
            // Returning false plays a desktop that cannot open the file; the launch is still
            // recorded.
            return false;
        });
        // Has to exist before the click: the box comes up while the click on the entry is being
        // handled.
        DialogAnswerer answers;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(manuals).center());
        QMenu* menu = manuals->menu();
        QTRY_VERIFY(menu->isVisible());
        QAction* entry = menu->actions().value(0);
        QVERIFY(entry);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
        QCOMPARE(opened.size(), 1);
        // The message shows the path with the separators of the platform, on Windows backslashes,
        // while a URL uses slashes.
        const QString path = QDir::toNativeSeparators(opened.first().toLocalFile());
        QCOMPARE(answers.texts, QStringList{"The manual " + path + " cannot be opened."});
        QCOMPARE(answers.informativeTexts, QStringList{"The desktop has no program that opens it."});
        QCOMPARE(answers.titles, QStringList{"J1939 Varnafold  4.3.2"});
        // A popup left open would take the mouse and keyboard input of the tests that follow.
        // Escape closes one level at a time, hence the loop.
        while (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
    }

    // A link of the generator output opens the settings search with its
    // text, centred on the window, on the first result.
    void aSearchLinkOpensTheSettingsSearch()
    {
        Program program;
        QVERIFY(program.opened);
        // Only widgets of a shown window can be reached.
        program.window->resize(900, 700);
        program.window->show();
        QWidget* output = program.window->page("Generator Output");
        program.window->form()->tbMain->setCurrentWidget(output);
        // Calls the signal by its name, as a clicked link would raise it. The result is false if
        // the page has no such member taking a string.
        QVERIFY(QMetaObject::invokeMethod(output, "searchRequest", Q_ARG(QString, "Import Settings")));
        SearchSettingDialog* search = program.window->searchSettingDialog();
        QVERIFY(search->isVisible());
        QCOMPARE(search->searchField()->text(), QStringLiteral("Import Settings"));
        // The total is left open, so new widgets on the pages do not break the test; what counts
        // is that the first match is shown.
        QVERIFY2(search->infoLabel()->text().startsWith("Showing widget 1 of "), qPrintable(search->infoLabel()->text()));
        QCOMPARE(program.window->form()->tbMain->currentWidget(), program.window->page("Common Settings"));
        // Compares the horizontal centres. With the window at x = 100 and 900 wide the centre is
        // 550, so a dialog 400 wide belongs at 350. One pixel is allowed because odd widths lose a
        // half in the integer division.
        const int centre = search->pos().x() + search->width() / 2;
        QVERIFY(qAbs(centre - (program.window->pos().x() + program.window->width() / 2)) <= 1);
        search->hide();
    }

    // The linked words of the J1939 name checks, clicked in the generator
    // output, find their field on the J1939 Configuration page.
    void aCheckMessageLinkFindsItsField_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // The field name replaces %1. The text holds no link of its own, so the link found later
        // must have been added by the output page.
        const QString message = "<strong>Error: </strong>%1 not defined in J1939 configuration tab for line 0.";
        for (const char* field : {"Industry Group", "Identity number", "Manufacturer code", "ECU instance",
                                  "Function instance", "Vehicle instance"})
            QTest::newRow(field) << message.arg(field) << field;
    }
    void aCheckMessageLinkFindsItsField()
    {
        QFETCH(QString, message);
        QFETCH(QString, field);
        Program program;
        QVERIFY(program.opened);
        program.window->resize(900, 700);
        program.window->show();
        auto* output = qobject_cast<GeneratorOutputForm*>(program.window->page("Generator Output"));
        QVERIFY(output);
        program.window->form()->tbMain->setCurrentWidget(output);
        output->appendLogging(message);
        // Reads the log back as HTML to get at the link's target, which the plain text would not
        // show.
        const QString html = output->browser()->toHtml();
        static const QRegularExpression link("<a href=\"([^\"]+)\">");
        const QRegularExpressionMatch match = link.match(html);
        QVERIFY2(match.hasMatch(), qPrintable(html));
        // Hands the target to the slot that handles clicks, so the test does not depend on where
        // the word is drawn.
        output->on_tbLogging_anchorClicked(QUrl(match.captured(1)));
        SearchSettingDialog* search = program.window->searchSettingDialog();
        QVERIFY(search->isVisible());
        QVERIFY2(search->infoLabel()->text().startsWith("Showing widget 1 of "),
                 qPrintable(search->searchField()->text() + ": " + search->infoLabel()->text()));
        QCOMPARE(program.window->form()->tbMain->currentWidget(), program.window->page("J1939 Configuration"));
        // The field's row of the name table is marked.
        QStringList marked;
        for (QTableWidget* table : program.window->page("J1939 Configuration")->findChildren<QTableWidget*>()) {
            for (int row = 0; row < table->rowCount(); ++row) {
                // The field's name may stand in the row header or in a cell, so both are searched.
                // Either can be null where no item was set, which is why the item is tested before
                // use.
                QList<QTableWidgetItem*> items = {table->verticalHeaderItem(row)};
                for (int column = 0; column < table->columnCount(); ++column)
                    items << table->item(row, column);
                for (QTableWidgetItem* item : items) {
                    // This orange text colour is how the search marks its match. Names are
                    // compared in lower case, as the table may write them differently from the
                    // message.
                    if (item && item->foreground().color() == QColor(255, 140, 50))
                        marked << item->text().toLower();
                }
            }
        }
        // Exactly one marked item is expected; a mark on a second field would fail too.
        QCOMPARE(marked, QStringList{field.toLower()});
        search->hide();
    }

    // The update check asks the configured service: the user gets the
    // answer for the product asked about; an automatic check that finds a
    // newer version adds one button (never in the J1939 edition).
    void updateChecks_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        // The number packs the version with three digits each for the last two parts: 4003010 is
        // 4.3.10 and 4003002 is 4.3.2. The latter is the version of the program under test, so it
        // counts as current.
        QTest::newRow("newer") << versionReply("08372-10", "4003010") << "New tool version 4.3.10 available.";
        QTest::newRow("current") << versionReply("08372-10", "4003002") << "No new tool version available.";
        QTest::newRow("unreadable") << QByteArray("<html>busy</html>")
                                    << "The update check failed: The reply of the update service cannot be read.";
    }
    void updateChecks()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        Program program;
        QVERIFY(program.opened);
        StubServer service;
        service.setReply(reply);
        // Points the check to the stub on this machine. The setting is emptied at the end, because
        // the action table expects that no service is configured.
        GuiHelper::saveSetting(QLatin1String(UpdateEndpoint::settingsGroup),
                               QLatin1String(UpdateEndpoint::settingsKey), service.url());
        DialogAnswerer answers;
        program.window->form()->actionCheck_for_Updates->trigger();
        // The reply comes over a socket after trigger() has returned, so the text is waited for.
        QTRY_COMPARE(answers.texts, QStringList{text});
        QCOMPARE(service.requests.size(), 1);
        GuiHelper::saveSetting(QLatin1String(UpdateEndpoint::settingsGroup),
                               QLatin1String(UpdateEndpoint::settingsKey), QString());
    }

    // A service that sends too much or sends the check elsewhere: the user
    // reads why the check failed, and no other host is asked.
    void updateCheckOfAHostileService_data()
    {
        QTest::addColumn<bool>("redirect");
        QTest::newRow("100 MB reply") << false;
        QTest::newRow("redirect to another host") << true;
    }
    void updateCheckOfAHostileService()
    {
        QFETCH(bool, redirect);
        Program program;
        QVERIFY(program.opened);
        HostileServer other(QHostAddress(QStringLiteral("127.0.0.2")));
        if (redirect && !other.isListening())
            QSKIP("127.0.0.2 cannot be listened on here");
        HostileServer service;
        // In the first mode the reply does not announce its length, so the limit of 64 KB has to
        // take effect while data is arriving.
        service.mode = redirect ? HostileServer::Mode::Redirect : HostileServer::Mode::HugeWithoutLength;
        service.redirectTo = other.url() + QStringLiteral("/elsewhere");
        GuiHelper::saveSetting(QLatin1String(UpdateEndpoint::settingsGroup),
                               QLatin1String(UpdateEndpoint::settingsKey), service.url());
        DialogAnswerer answers;
        program.window->form()->actionCheck_for_Updates->trigger();
        const QString reason = redirect ? "The update service sent the check to another host: " + service.redirectTo
                                        : QStringLiteral("The reply of the update service is larger than 64 KB.");
        // Allows 30 seconds, more than the default wait, for the check to give up.
        QTRY_COMPARE_WITH_TIMEOUT(answers.texts, QStringList{"The update check failed: " + reason}, 30000);
        QCOMPARE(service.connections, 1);
        // Shows that the redirect was not followed: the other host was not even connected to.
        QCOMPARE(other.connections, 0);
        GuiHelper::saveSetting(QLatin1String(UpdateEndpoint::settingsGroup),
                               QLatin1String(UpdateEndpoint::settingsKey), QString());
    }

    void anUpdateButtonOutsideTheJ1939Edition_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<bool>("button");
        QTest::newRow("J1939") << "J1939 Varnafold" << false;
        QTest::newRow("CAN") << "CAN Varnafold" << true;
    }
    void anUpdateButtonOutsideTheJ1939Edition()
    {
        QFETCH(QString, edition);
        QFETCH(bool, button);
        // The application name stands for the edition and is needed only while the window is
        // built. It is set back at once so that later tests run under the usual name.
        QCoreApplication::setApplicationName(edition);
        WindowFixture fixture;
        QCoreApplication::setApplicationName("J1939 Varnafold");
        PxaMainWindow* window = fixture.window.get();
        // With false, as for a check the user asked for, no button may appear. The two calls with
        // true that follow report different versions and together may add one button.
        window->newVersion("4.3.10", "08372-10", false);
        QVERIFY(!window->updateButton());
        window->newVersion("4.3.10", "08372-10", true);
        window->newVersion("4.3.11", "08372-10", true);
        // Counts the buttons by object name, so a second one added by the repeated report would be
        // found.
        QCOMPARE(window->form()->mainToolBar->findChildren<QToolButton*>("updateButton").size(), button ? 1 : 0);
        if (!button)
            return;
        QToolButton* update = window->updateButton();
        QCOMPARE(update->text(), QStringLiteral("Update available"));
        QVERIFY(!update->icon().isNull());

        // The button asks again; a reply for another product says so,
        // never an empty box, and the button comes back.
        StubServer service;
        // The server takes the request but sends nothing back. The button thus stays disabled long
        // enough to be checked, and the test can supply the reply itself.
        service.replies = false;
        GuiHelper::saveSetting(QLatin1String(UpdateEndpoint::settingsGroup),
                               QLatin1String(UpdateEndpoint::settingsKey), service.url());
        DialogAnswerer answers;
        update->click();
        QVERIFY(!update->isEnabled());
        QTRY_COMPARE(service.requests.size(), 1);
        // Plays a reply for product 05423-10 to a tool that is 08372-10. The higher version 5.0.0
        // must not be offered; the user reads which product was sent instead.
        window->newVersion("5.0.0", "05423-10", true);
        QCOMPARE(answers.texts, QStringList{"The update service sent no version of this tool (05423-10)."});
        QVERIFY(update->isEnabled());
        GuiHelper::saveSetting(QLatin1String(UpdateEndpoint::settingsGroup),
                               QLatin1String(UpdateEndpoint::settingsKey), QString());
    }

    // The table above covers every action a user can reach.
    void theTableCoversEveryMenuAndToolBarAction()
    {
        Program program;
        QVERIFY(program.opened);
        // Works in both directions: a new action without a row fails, and so does a row whose
        // action can no longer be reached. Both lists are sorted, so the order of the table does
        // not matter.
        QStringList table;
        for (const ActionRow& row : actionRows())
            table << row.name;
        table.sort();
        QCOMPARE(reachableActions(program.window->form()), table);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestWindowActions)
#include "tst_windowactions.moc"
