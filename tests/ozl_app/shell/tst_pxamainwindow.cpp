/*
 * Drives the main window through its form, its slots and its line selector, while a DialogAnswerer
 * or a file dialog handler gives the replies a user would give. Most cases build a fresh Program,
 * change the project through its database or the selector, then compare what the database holds
 * with what the window shows. Answers have to be queued before the step that raises the question,
 * since that step returns only after the dialog is closed. The application name and the file
 * dialog handler are shared by the whole process, so a case that sets one puts it back. The last
 * case runs the built program as a child process and judges it by its error output.
 */
#include "framework/filedialogs.h"
#include "output/generatoroutputform.h"
#include "exampleprojects.h"
#include "guitestsupport.h"
#include "objectdatabase.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"
#include "shell/selectprotocoldialog.h"
#include "testpaths.h"
#include "windowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>

namespace {

// The objects main() creates, with the window on a J1939 project.
struct Program : WindowFixture
{
    using WindowFixture::WindowFixture;

    // Looks an entry up by its data and not by its row, because the rows of the actions move as
    // lines are added. Data 0 to 31 stands for a line; 252 changes the type of a line, 253
    // duplicates, 254 deletes and 255 adds one. Setting the index runs the whole reaction of the
    // window, dialogs included, before this returns.
    void chooseLineEntry(int data)
    {
        QComboBox* selector = window->lineSelector();
        selector->setCurrentIndex(selector->findData(data));
    }
};

}  // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once for each row
// of its _data partner. Each slot builds its own Program, so no project carries over from one to
// the next.
class TestPxaMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void menusActionsAndShortcuts()
    {
        Program program;
        PxaMainWindowForm* ui = program.window->form();
        QStringList menus;
        for (QAction* action : ui->menuBar->actions())
            menus << action->text();
        // The manuals beside the program add their menu.
        QCOMPARE(menus, (QStringList{"&File", "&Edit", "&Options", "File &Viewer", "&Misc", "&Help", "Manuals"}));
        // A literal count: it has to be raised or lowered together with the actions of the form.
        QCOMPARE(ui->actions().size(), 47);
        QCOMPARE(ui->actionGenerate_Output->shortcut(), QKeySequence("Ctrl+G"));
        // An application shortcut also fires while another window of the program has the focus;
        // the window shortcut of saving needs the main window itself to be active.
        QCOMPARE(ui->actionGenerate_Output->shortcutContext(), Qt::ApplicationShortcut);
        QCOMPARE(ui->actionSave_Project->shortcutContext(), Qt::WindowShortcut);
        // Nothing has been edited yet, so there is no step to take back or to repeat.
        QVERIFY(!ui->actionUndo->isEnabled());
        QVERIFY(!ui->actionRedo->isEnabled());
        // The search for menus is recursive, so an entry hidden in a submenu would be found as
        // well.
        for (QMenu* menu : ui->menuBar->findChildren<QMenu*>())
            QVERIFY(!menu->actions().contains(ui->action_Hel_p));
        QVERIFY(ui->actionEnable_Expert_Mode->isChecked());
        // J1939 edition: no CANopen file viewers.
        QVERIFY(!ui->actionCo_objects_c->isVisible());
        QVERIFY(ui->actionGen_pgn_c->isVisible());

        QStringList toolBar;
        for (QAction* action : ui->mainToolBar->actions()) {
            // Separators and actions without a text, such as those that carry a widget, would
            // shift the positions compared below.
            if (!action->isSeparator() && !action->text().isEmpty())
                toolBar << action->text();
        }
        // Just the first ten texts are fixed here; what follows them on the tool bar may change
        // without failing the test.
        QCOMPARE(toolBar.mid(0, 10), (QStringList{"&New Project", "&Open Project", "&Save Project", "&Generate Files",
                                                  "C&opy", "C&ut", "&Paste", "&About", "&Quit", "Search setting"}));
    }

    void hiddenStartCreatesAJ1939Project()
    {
        Program program({"ozl", "-j1939", "-hidden"});
        // Starts from type 1, CANopen, on purpose: the 2 expected after the start can then come
        // only from the start itself and not from the project the fixture made.
        program.database.setGeneralSetting("line0type", "1");
        program.window->doThingsAfterStartup();
        QVERIFY(!program.window->isVisible());
        QCOMPARE(program.database.getGeneralSetting("line0type"), QStringLiteral("2"));
        QCOMPARE(program.window->projectLabel()->text(), QStringLiteral("new project"));
        QCOMPARE(program.window->projectBaseName(), QStringLiteral("newproject"));
        QCOMPARE(program.window->windowTitle(), QStringLiteral("brisal - J1939 Varnafold 4.3.2"));
        QCOMPARE(program.window->protocolIndicator()->text(), QStringLiteral("J1939"));
        QCOMPARE(program.window->lineSelector()->itemText(0), QStringLiteral("Line 0 - J1939"));
        // Polled, because the flag may settle only after the event loop has run.
        QTRY_VERIFY(!program.window->isModified());
    }

    // The start reads the communication profile into reference line 255,
    // where the editors look profile objects up.
    void startFillsTheProfileLine()
    {
        Program program({"ozl", "-hidden"});
        // Shows that the line is missing beforehand, so that whatever is found later was put there
        // by the start.
        QVERIFY(!program.reference.existsNode(255));
        program.window->doThingsAfterStartup();
        // The profile arrives while the event loop runs. Index 0x1000 may be there before the
        // rest, hence a second wait until more than 20 objects of the communication range have
        // come in.
        QTRY_VERIFY_WITH_TIMEOUT(program.reference.existsIndex(255, 0x1000), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(program.reference.getIndices(255, 0x1000, 0x1FFF).size() > 20, 20000);
        QVERIFY(program.reference.getIndices(255, 0x2000, 0xFFFF).isEmpty());
        QVERIFY(program.reference.getIndices(0).isEmpty());
    }

    void pagesFollowTheLineType_data()
    {
        // The type and cia510 columns are written into the project as they stand; pages and
        // indicator are what the window must then show. An empty cia510 leaves that setting
        // unwritten.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("cia510");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("indicator");
        // The part shared by the J1939 rows. With the CiA 510 server, for example, the object
        // dictionary goes between the PGN overview and the generator output, which stays last in
        // each row.
        const QStringList j1939 = {"Common Settings", "J1939 Configuration", "J1939 Signal Definition",
                                   "J1939 PGN Overview"};
        QTest::newRow("J1939") << "2" << "0" << (j1939 + QStringList{"Generator Output"}) << "J1939";
        QTest::newRow("J1939 with CiA 510 server")
            << "2" << "1" << (j1939 + QStringList{"CANopen Object Dictionary", "Generator Output"}) << "J1939";
        QTest::newRow("CANopen") << "1" << ""
            << QStringList{"Common Settings", "CANopen Stack Settings", "CANopen Device Description",
                           "CANopen Object Dictionary", "Generator Output"}
            << "CANopen";
        QTest::newRow("raw CAN") << "4" << "" << QStringList{"Common Settings", "CAN ID Database", "Generator Output"}
                                 << "raw CAN";
        QTest::newRow("J1939 + CAN") << "7" << "" << (j1939 + QStringList{"CAN ID Database", "Generator Output"})
                                     << "J1939 + CAN";
        // The fixture's project is a J1939 one, so an update that ignores code 3 leaves the J1939
        // pages and indicator in place.
        QTest::newRow("code 3 changes nothing") << "3" << "" << (j1939 + QStringList{"Generator Output"}) << "J1939";
    }
    void pagesFollowTheLineType()
    {
        QFETCH(QString, type);
        QFETCH(QString, cia510);
        QFETCH(QStringList, pages);
        QFETCH(QString, indicator);
        Program program;
        program.database.setGeneralSetting("line0type", type);
        if (!cia510.isEmpty())
            program.database.setJ1939Setting("cia510serversupport", cia510);
        program.window->updateToolBoxPages(0, false);
        QCOMPARE(program.window->toolBoxTitles(), pages);
        QCOMPARE(program.window->protocolIndicator()->text(), indicator);
        // A page carries its title as object name too, so code can find it by the text the tool
        // box shows.
        for (const QString& title : pages)
            QCOMPARE(program.window->page(title)->objectName(), title);
    }

    void addEmptyLineCreatesTheNextNode()
    {
        Program program;
        DialogAnswerer answers;
        answers.answers << QMessageBox::Yes;
        QSignalSpy lineChanged(program.window.get(), &PxaMainWindow::lineChanged);
        // Entry 255 is no line but an action: the window has to ask, add the node and move the
        // selector on to the new line.
        program.chooseLineEntry(255);
        QCOMPARE(answers.texts, QStringList{"Do you want to add a new line?"});
        QVERIFY(program.database.existsNode(1));
        QCOMPARE(program.database.getGeneralSetting("line1type"), QStringLiteral("2"));
        QCOMPARE(program.window->currentLine(), quint8(1));
        // Adding a line also changes the entries of the selector, yet listeners must hear of the
        // new line just once.
        QCOMPARE(lineChanged.size(), 1);
        QCOMPARE(lineChanged.first().at(0).value<quint8>(), quint8(1));
        QTRY_COMPARE(program.window->lineSelector()->currentText(), QStringLiteral("Line 1 - J1939"));
        QCOMPARE(program.window->lineSelector()->itemText(2), QStringLiteral("Add empty line"));

        // Declining adds nothing and keeps the current line selected.
        answers.answers << QMessageBox::No;
        program.chooseLineEntry(255);
        QVERIFY(!program.database.existsNode(2));
        QCOMPARE(program.window->lineSelector()->currentData().toInt(), 1);
    }

    void theThirtySecondLineIsTheLast()
    {
        Program program;
        for (quint8 line = 1; line < 32; ++line)
            program.database.addNode(line, PxaMainWindow::defaultNodeRecord());
        program.window->updateLinesComboBox();
        DialogAnswerer answers;
        program.chooseLineEntry(255);
        QCOMPARE(answers.texts, QStringList{"The maximum number of 32 lines has been reached."});
        QVERIFY(!program.database.existsNode(32));
        QCOMPARE(program.window->lineSelector()->currentData().toInt(), 0);
        // Duplicating keeps to the same limit.
        program.chooseLineEntry(253);
        // The list of texts keeps growing, so a size of 2 means one message for adding and one for
        // duplicating.
        QCOMPARE(answers.texts.size(), 2);
        QVERIFY(!program.database.existsNode(32));
    }

    void duplicateCopiesTheLastLine()
    {
        Program program;
        ObjectDataBase::INDEX_DATA_T object;
        // A marker object: finding "speed" at 0x2000 on the new line proves that the objects are
        // copied along with the settings of the line.
        object.name = QStringLiteral("speed");
        object.objecttype = CANopen::Variable;
        QVERIFY(program.database.addIndex(0, 0x2000, object));
        program.window->updateLinesComboBox();
        DialogAnswerer answers;
        answers.answers << QMessageBox::No;
        program.chooseLineEntry(253);
        QCOMPARE(answers.texts, QStringList{"Do you want to duplicate the last line?"});
        QVERIFY(!program.database.existsNode(1));
        QCOMPARE(program.window->lineSelector()->currentData().toInt(), 0);

        answers.answers << QMessageBox::Yes;
        // Created only now, after the refused attempt, so the count below covers the accepted one
        // alone.
        QSignalSpy lineChanged(program.window.get(), &PxaMainWindow::lineChanged);
        program.chooseLineEntry(253);
        QVERIFY(program.database.existsNode(1));
        QCOMPARE(program.database.getGeneralSetting("line1type"), program.database.getGeneralSetting("line0type"));
        ObjectDataBase::INDEX_DATA_T copied;
        QVERIFY(program.database.getIndexData(1, 0x2000, copied));
        QCOMPARE(copied.name, QStringLiteral("speed"));
        QCOMPARE(program.window->currentLine(), quint8(1));
        QCOMPARE(lineChanged.size(), 1);
        QTRY_COMPARE(program.window->lineSelector()->currentData().toInt(), 1);
    }

    // The CAN edition asks for the line's protocol; a cancelled choice
    // keeps the type.
    void changeLineTypeAsksForTheProtocol()
    {
        // The application name holds for the whole process. As this object is declared before the
        // Program, it is destroyed after it, and the old name comes back even when a failing check
        // leaves the function early.
        struct Edition
        {
            // The member is initialised before the body of the constructor runs, so it still
            // catches the old name.
            const QString previous = QCoreApplication::applicationName();
            Edition() { QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold")); }
            ~Edition() { QCoreApplication::setApplicationName(previous); }
        } can;
        Program program({"ozl", "-hidden"}, "1");
        program.window->updateLinesComboBox();
        QVERIFY(program.window->lineSelector()->findData(252) >= 0);
        LineType chosen = LineType::None;
        DialogAnswerer answers;
        // Takes `chosen` by reference, so one handler serves both rounds: with None it rejects the
        // dialog, with J1939 it clicks that button and accepts. The click has to come first,
        // because the window reads the choice after the dialog is accepted. Any other dialog is
        // rejected.
        answers.dialogs = [&chosen](QDialog* dialog) {
            auto* protocol = qobject_cast<SelectProtocolDialog*>(dialog);
            if (!protocol || chosen == LineType::None)
                return int(QDialog::Rejected);
            protocol->button(chosen)->click();
            return int(QDialog::Accepted);
        };
        // Yes answers the question only; the protocol dialog that follows is rejected, since
        // `chosen` is still None.
        answers.answers << QMessageBox::Yes;
        program.chooseLineEntry(252);
        QCOMPARE(answers.texts, QStringList{"Do you want to add change the type of line 0?"});
        QCOMPARE(program.database.getGeneralSetting("line0type"), QStringLiteral("1"));
        QCOMPARE(program.window->lineSelector()->currentData().toInt(), 0);

        chosen = LineType::J1939;
        answers.answers << QMessageBox::Yes;
        QSignalSpy lineChanged(program.window.get(), &PxaMainWindow::lineChanged);
        program.chooseLineEntry(252);
        QCOMPARE(program.database.getGeneralSetting("line0type"), QStringLiteral("2"));
        // The line number stays 0, but a new type means other pages, so listeners must still be
        // told, and only once.
        QCOMPARE(lineChanged.size(), 1);
        QVERIFY(program.window->toolBoxTitles().contains(QStringLiteral("J1939 Signal Definition")));
    }

    void deleteNamesAndDeletesTheLastLine()
    {
        Program program;
        program.database.addNode(1, PxaMainWindow::defaultNodeRecord());
        program.database.addNode(2, PxaMainWindow::defaultNodeRecord());
        program.window->updateLinesComboBox();
        program.chooseLineEntry(1);
        QCOMPARE(program.window->currentLine(), quint8(1));
        // Gives events posted by the change of line their turn before the answerer is put in
        // place.
        QTest::qWait(10);
        DialogAnswerer answers;
        answers.answers << QMessageBox::Yes;
        program.chooseLineEntry(254);
        QCOMPARE(answers.texts, QStringList{"Do you want to delete line 2?"});
        QVERIFY(!program.database.existsNode(2));
        QVERIFY(program.database.existsNode(1));
        QCOMPARE(program.window->currentLine(), quint8(1));

        // Line 0 alone is never deleted.
        Program single;
        DialogAnswerer none;
        single.chooseLineEntry(254);
        QVERIFY(none.texts.isEmpty());
        QVERIFY(single.database.existsNode(0));
        QCOMPARE(single.window->lineSelector()->currentIndex(), 0);
    }

    void shiftWheelTurnsThePageOnce()
    {
        Program program;
        QToolBox* box = program.window->form()->tbMain;
        box->setCurrentIndex(0);
        // An angle delta of 120 is one notch of a common wheel; positive turns towards the
        // previous page, negative towards the next.
        QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ShiftModifier,
                       Qt::NoScrollPhase, false);
        // Each event gets a time of its own, 1, 2 and 3, as separate turns would have. `down` is
        // sent twice with time 2, and only the first pass moves the page, from 0 to 1.
        up.setTimestamp(1);
        // True means the event is used up. That holds on the first page too, where there is no
        // page to go back to.
        QVERIFY(program.window->eventFilter(box, &up));
        QCOMPARE(box->currentIndex(), 0);
        QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ShiftModifier,
                         Qt::NoScrollPhase, false);
        down.setTimestamp(2);
        QVERIFY(program.window->eventFilter(box, &down));
        QCOMPARE(box->currentIndex(), 1);
        QVERIFY(!program.window->eventFilter(box, &down));  // the same event again
        QCOMPARE(box->currentIndex(), 1);
        // With Control held as well the filter must leave the event to others, so it returns
        // false.
        QWheelEvent both(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::ShiftModifier | Qt::ControlModifier, Qt::NoScrollPhase, false);
        both.setTimestamp(3);
        QVERIFY(!program.window->eventFilter(box, &both));
    }

    void openAndSaveTheExampleProject()
    {
        QTemporaryDir dir;
        const QString copy = dir.filePath("example.pxap");
        // The test saves into the project, so it works on a copy in a folder that is removed at
        // the end.
        QVERIFY(QFile::copy(TestPaths::sourceDir() + QStringLiteral("/examples/j1939_example.pxap"), copy));
        Program program;
        DialogAnswerer answers;
        program.window->openProject(copy);
        QVERIFY2(answers.texts.isEmpty(), qPrintable(answers.texts.join('|')));
        QCOMPARE(program.window->projectLabel()->text(), copy);
        QCOMPARE(program.window->windowTitle(), QStringLiteral("brisal - J1939 Varnafold 4.3.2 - example"));
        QCOMPARE(program.window->protocolIndicator()->text(), QStringLiteral("J1939"));
        QVERIFY(!program.window->isModified());

        // Written past the pages, straight into the database: the window must notice changes from
        // there too, and at once, since no event loop runs before the check.
        program.database.setGeneralSetting("co_timer_interval", "5000");
        QVERIFY(program.window->isModified());
        program.window->on_actionSave_Project_triggered();
        QVERIFY(!program.window->isModified());

        const QString other = dir.filePath("other.pxat");
        // Stands in for the file dialog. It names the target only for a save dialog whose filter
        // offers *.pxat; anything else gets an empty path, so no file would be written and the
        // check for it would fail.
        FileDialogs::setHandler([other](FileDialogs::Kind kind, const QString&, const QString&, const QString& filter) {
            return kind == FileDialogs::Kind::Save && filter.contains("*.pxat") ? other : QString();
        });
        program.window->on_actionSave_Project_as_triggered();
        // The handler is static and would otherwise answer the file dialogs of later tests.
        FileDialogs::setHandler(nullptr);
        QVERIFY(QFileInfo::exists(other));
        QCOMPARE(program.window->projectBaseName(), QStringLiteral("other"));
        QCOMPARE(program.window->projectFilePath(), other);
    }

    void opensEveryExampleProject_data()
    {
        ExampleProjects::addRows();
    }
    // The window opens each project of the repository in each form and
    // shows it as the project of the window.
    void opensEveryExampleProject()
    {
        QFETCH(QString, source);
        QFETCH(QString, suffix);
        const QString application = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
        QTemporaryDir dir;
        // Joins the name without its last suffix to the suffix of the row: a.b.pxap with suffix db
        // gives a.b.db.
        const QString target = dir.filePath(QFileInfo(source).completeBaseName() + QLatin1Char('.') + suffix);
        QVERIFY(ExampleProjects::write(source, target, suffix));
        // Reads the source without the window, which gives the lines the opened project must show.
        ObjectDataBase reference;
        QVERIFY(reference.openDataBase(source, true));
        Program program;
        DialogAnswerer answers;
        program.window->openProject(target);
        // Put back ahead of the checks below, because a failing check returns at once.
        QCoreApplication::setApplicationName(application);
        QVERIFY2(answers.texts.isEmpty(), qPrintable(answers.texts.join('|') + answers.informativeTexts.join('|')));
        QCOMPARE(program.window->projectFilePath(), target);
        QCOMPARE(program.window->projectLabel()->text(), target);
        QCOMPARE(program.database.getNodes(), reference.getNodes());

        // Nothing is left to ask about: the pages write nothing when they
        // show the project or are left, and quitting at once asks nothing.
        QSignalSpy changes(&program.database, &ObjectDataBase::updateNotify);
        // The spy is in place only after the project is open, so changes made by the loading
        // itself do not count.
        program.window->show();
        QTest::qWait(100);
        QToolBox* box = program.window->form()->tbMain;
        // Starts at 1 and wraps round: with five pages the order is 1, 2, 3, 4, 0. That way the
        // page shown at first is left and shown again like the others.
        for (int page = 1; page <= box->count(); ++page) {
            box->setCurrentIndex(page % box->count());
            QTest::qWait(60);
        }
        // Serves the failure message only: the type number of each change tells which part of the
        // project was written.
        QStringList kinds;
        for (const QList<QVariant>& change : changes)
            kinds << QString::number(change.first().value<ObjectDataBase::ChangeSet>().type);
        QVERIFY2(changes.isEmpty(), qPrintable("change kinds " + kinds.join(',')));
        QVERIFY(!program.window->isModified());
        program.window->on_actionQuit_triggered();
        QVERIFY2(answers.texts.isEmpty(), qPrintable(answers.texts.join('|')));
    }

    // The rows fail at different points: the suffix of the name, the size of the file and its
    // content.
    void aProjectThatCannotBeOpenedNamesTheReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no project file") << "notes.txt" << QByteArray("x")
                                         << "It is no project file: project files end in .pxap, .pxat or .db.";
        QTest::newRow("empty") << "empty.pxap" << QByteArray("") << "The file is empty.";
        QTest::newRow("damaged") << "damaged.pxap" << QByteArray("SQLite format 3\0 cut short")
                                 << "It is not a project of this tool, or it is damaged.";
    }
    void aProjectThatCannotBeOpenedNamesTheReason()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        Program program;
        // The start gives the window its new project, the one that must still be there after the
        // failed opening.
        program.window->doThingsAfterStartup();
        DialogAnswerer answers;
        program.window->openProject(path);
        QCOMPARE(answers.texts, QStringList{QStringLiteral("Cannot open project file %1.").arg(path)});
        QCOMPARE(answers.informativeTexts, QStringList{reason});
        QCOMPARE(program.window->projectLabel()->text(), QStringLiteral("new project"));
    }

    void aProjectThatCannotBeSavedNamesTheReason_data()
    {
        QTest::addColumn<bool>("readOnly");  // else the project's folder became a file
        QTest::newRow("read-only project") << true;
        QTest::newRow("folder replaced by a file") << false;
    }
    // A save that cannot write the file says so with the reason and keeps
    // the project modified.
    void aProjectThatCannotBeSavedNamesTheReason()
    {
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        const QString folder = dir.filePath("project");
        const QString copy = folder + "/example.pxap";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(TestPaths::sourceDir() + QStringLiteral("/examples/j1939_example.pxap"), copy));
        // A copy takes over the permissions of its source, which may be read-only; the project
        // must be writable for now.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Program program;
        DialogAnswerer answers;
        program.window->openProject(copy);
        QVERIFY2(answers.texts.isEmpty(), qPrintable(answers.texts.join('|')));
        QVERIFY(!program.window->isModified());
        if (readOnly) {
            QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner));
            // The folder is locked along with the file, since a save could otherwise put a new
            // file in its place. The execute bit stays, as a folder cannot be entered without it.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            // An administrator can write whatever the bits say, and then the save would succeed.
            // The folder is unlocked before the skip so that the temporary folder can be removed.
            if (QFileInfo(folder).isWritable()) {
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                QSKIP("File permissions do not bind this user.");
            }
        } else {
            // With a plain file at the folder's path, no project file can be created below it.
            QVERIFY(QDir(folder).removeRecursively());
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        program.database.setGeneralSetting("co_timer_interval", "5000");
        QTRY_VERIFY(program.window->isModified());
        program.window->on_actionSave_Project_triggered();
        // Unlocked before the checks, because a failing one returns and would leave a folder that
        // cannot be cleared.
        if (readOnly)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(answers.texts, QStringList{QStringLiteral("Cannot save project file.")});
        QCOMPARE(answers.informativeTexts.size(), 1);
        // The wording depends on the cause, so the test asks only that the reason is not blank.
        QVERIFY2(!answers.informativeTexts.first().trimmed().isEmpty(), "no reason given");
        QVERIFY(program.window->isModified());
    }

    void theProgramStartsWithoutAWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // --with-debug makes the child write its debug lines.
        QTest::newRow("-j1939 -hidden") << QStringList{"-j1939", "-hidden", "--with-debug"};
        QTest::newRow("an option first is no project") << QStringList{"-hidden", "--with-debug"};
    }
    void theProgramStartsWithoutAWindow()
    {
        QFETCH(QStringList, arguments);
        QProcess ozl;
        ozl.setProgram(TestPaths::binaryDir() + QStringLiteral("/bin/ozl"));
        ozl.setArguments(arguments);
        ozl.setProcessChannelMode(QProcess::SeparateChannels);
        // Waiting for data looks at the current read channel, so without this line the loop below
        // would wait for standard output.
        ozl.setReadChannel(QProcess::StandardError);
        ozl.start();
        QVERIFY(ozl.waitForStarted(10000));
        // Debug lines of the child: main() writes its own when the start is
        // done and the event loop is next; the profile import names its file.
        const QStringList awaited{QStringLiteral("main(int, char**) Line:"), QStringLiteral("v302.codb")};
        QString errors;
        // Captures the collected text by reference, so each call searches all that has arrived so
        // far, including a line that came in two pieces.
        const auto allWritten = [&] {
            return std::all_of(awaited.cbegin(), awaited.cend(), [&](const QString& text) { return errors.contains(text); });
        };
        // One limit of 60 seconds for the whole loop, in waits of at most one second. The loop
        // ends early once both texts are there or the child has ended.
        QDeadlineTimer deadline(60000);
        while (!allWritten() && ozl.state() == QProcess::Running && !deadline.hasExpired()) {
            ozl.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
            errors += QString::fromLocal8Bit(ozl.readAllStandardError());
        }
        // Has to be read before the kill, after which the child no longer runs in either case.
        const bool running = ozl.state() == QProcess::Running;
        ozl.kill();
        ozl.waitForFinished(30000);
        // Picks up what was written between the last read and the end of the process.
        errors += QString::fromLocal8Bit(ozl.readAllStandardError());
        QVERIFY2(running, qPrintable("ozl ended by itself: " + errors));
        QVERIFY2(allWritten(), qPrintable("missing " + awaited.join(" or ") + " in: " + errors));
        // A debug line naming openProject would mean that an option had been taken for the path of
        // a project.
        QVERIFY2(!errors.contains("openProject"), qPrintable(errors));
    }
};

QTEST_MAIN(TestPxaMainWindow)
#include "tst_pxamainwindow.moc"
