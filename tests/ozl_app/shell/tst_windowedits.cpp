/*
 * Drives the main window as a user would, with menu actions, keys, mouse clicks and typed cell
 * values, and checks what reaches the project file. Test rows choose the edition through the
 * application name, which has to be set before the window is built and is put back after each row.
 * Save dialogs and message boxes are answered by scoped helper objects, so they must exist before
 * the action that opens the dialog. Results are mostly read back by a second database opened on
 * the saved file, or by the console program, so they show what was stored and not just what the
 * window holds.
 */
#include "../masks/maskfixture.h"
#include "framework/filedialogs.h"
#include "guitestsupport.h"
#include "framework/brisaltreewidget.h"
#include "masks/baseobjectmask.h"
#include "masks/singlevaluemask.h"
#include "objectdictionary/objectdictionaryform.h"
#include "projectsettings/canopenstacksettingsform.h"
#include "shell/selectprotocoldialog.h"
#include "projectsettings/generalsettingsform.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"
#include "testpaths.h"
#include "toolsettings.h"
#include "userinput.h"
#include "windowfixture.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>

namespace {

const QString kExample = TestPaths::sourceDir() + QStringLiteral("/examples/j1939_example.pxap");

// A writable copy of the J1939 example in dir.
QString exampleCopy(const QTemporaryDir& dir, const QString& name = QStringLiteral("p.pxap"))
{
    // QFile::copy does not overwrite, so a file of that name is removed first.
    const QString path = dir.filePath(name);
    QFile::remove(path);
    // QVERIFY cannot be used in a function that returns a value, so a failed copy ends the whole
    // run.
    if (!QFile::copy(kExample, path))
        qFatal("cannot copy the example project");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Answers the save dialog with `path`.
struct SaveDialogAnswer
{
    // The handler keeps its own copy of the path and returns it for every kind of file dialog,
    // whatever title or filter is asked for.
    explicit SaveDialogAnswer(const QString& path)
    {
        FileDialogs::setHandler([path](FileDialogs::Kind, const QString&, const QString&, const QString&) { return path; });
    }
    // The handler is shared by the whole program, so it is taken away at the end of the scope. It
    // is reset to none and not to an earlier one, so two of these objects must not overlap.
    ~SaveDialogAnswer() { FileDialogs::setHandler(nullptr); }
};

// The window as main() makes it, shown and active.
struct ShownProgram : WindowFixture
{
    // Keyboard tests need a shown and active window, because key presses and focusWidget() depend
    // on the focus. The fixed size keeps the layout the same from run to run.
    ShownProgram() : WindowFixture({"ozl"}, "2")
    {
        window->resize(1100, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
};

}  // namespace

class TestWindowEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }
    // Runs before each row, so settings stored by one row do not reach the next.
    void init() { ToolSettings::settings().clear(); }
    // Runs after failed rows as well, so an edition chosen by one test does not leak into the
    // following ones.
    void cleanup() { QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold")); }

    // The file Save As writes for a typed name: one file, which opens again.
    void saveAsGivesTheNameAProjectSuffix_data()
    {
        // The project suffix is added unless the name already ends in one of the two project
        // forms. A trailing dot is not doubled, and a foreign suffix is kept as part of the name.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no suffix") << "N1" << "N1.pxap";
        QTest::newRow("a trailing dot") << "N1." << "N1.pxap";
        QTest::newRow("another suffix") << "N1.txt" << "N1.txt.pxap";
        QTest::newRow("project file") << "N1.pxap" << "N1.pxap";
        QTest::newRow("text form") << "N1.pxat" << "N1.pxat";
    }
    void saveAsGivesTheNameAProjectSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        // The source project lies in a folder of its own, so the listing of the other folder shows
        // only what Save As wrote.
        QTemporaryDir source;
        QTemporaryDir dir;
        WindowFixture program;
        program.window->openProject(exampleCopy(source));
        {
            // The braces end the handler's life right after the save, so opening the file again
            // below runs without it.
            SaveDialogAnswer answer(dir.filePath(typed));
            program.window->on_actionSave_Project_as_triggered();
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{saved});
        QCOMPARE(program.window->projectFilePath(), dir.filePath(saved));
        // completeBaseName() drops only the last suffix: "N1.txt.pxap" gives "N1.txt".
        QCOMPARE(program.window->projectBaseName(), QFileInfo(saved).completeBaseName());
        QVERIFY(QFileInfo(dir.filePath(saved)).size() > 0);
        // Made after the save, so it collects only the messages from opening the file again; none
        // may appear.
        DialogAnswerer answers;
        program.window->openProject(dir.filePath(saved));
        QVERIFY2(answers.texts.isEmpty(), qPrintable(answers.texts.join('|')));
        QCOMPARE(program.window->projectFilePath(), dir.filePath(saved));
    }

    // In the EnergyBus edition a configuration changed but not applied is
    // warned about before a save (Save As: before the dialog and for the
    // file chosen); the project is saved all the same.
    void energyBusSavesWarnOfAnUnappliedConfiguration_data()
    {
        // The last two rows each change one condition: with the flag at "0", or with another
        // edition, no warning is expected.
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("unapplied");
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<int>("warnings");
        QTest::newRow("save") << "EnergyBus Quorrel" << "1" << false << 1;
        QTest::newRow("save as") << "EnergyBus Quorrel" << "1" << true << 2;
        QTest::newRow("applied") << "EnergyBus Quorrel" << "0" << true << 0;
        QTest::newRow("other edition") << "CAN Varnafold" << "1" << false << 0;
    }
    void energyBusSavesWarnOfAnUnappliedConfiguration()
    {
        QFETCH(QString, edition);
        QFETCH(QString, unapplied);
        QFETCH(bool, saveAs);
        QFETCH(int, warnings);
        QCoreApplication::setApplicationName(edition);
        QTemporaryDir dir;
        WindowFixture program({"ozl"}, "1");
        const QString path = exampleCopy(dir);
        program.window->openProject(path);
        // Written straight into the database after the project is open, which stands in for a
        // configuration edited on its page but not applied.
        program.database.setEnergyBusSetting("modificationWithoutApply", unapplied);
        const QString other = dir.filePath("other.pxap");
        DialogAnswerer answers;
        {
            // The handler is installed for a plain save too. If that save wrongly asked for a
            // name, the file checked below at the original path would lack the flag.
            SaveDialogAnswer answer(other);
            if (saveAs)
                program.window->on_actionSave_Project_as_triggered();
            else
                program.window->on_actionSave_Project_triggered();
        }
        const QString text = "The EnergyBus configuration has not yet been applied into the object dictionary.";
        // Builds a list with that many copies of the text: two for Save As, and an empty list
        // where no message may appear.
        QCOMPARE(answers.texts, QStringList(warnings, text));
        for (const QString& title : answers.titles)
            QCOMPARE(title, edition);
        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(saveAs ? other : path, true));
        // Saving keeps the flag as it was, so the configuration still counts as unapplied when the
        // project is opened later.
        QCOMPARE(saved.getEnergyBusSetting("modificationWithoutApply"), unapplied);
        QVERIFY(!program.window->isModified());
    }

    // A value still being typed into a cell is an edit: the quit prompt
    // counts it and Save keeps it, for Ctrl+Q and for closing the window.
    void quitTakesTheValueBeingTyped_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("Ctrl+Q") << false;
        QTest::newRow("title-bar close") << true;
    }
    void quitTakesTheValueBeingTyped()
    {
        QFETCH(bool, closeWindow);
        QTemporaryDir dir;
        const QString path = exampleCopy(dir);
        ShownProgram program;
        // Without an active window the cell editor would not get the focus, and the key presses
        // below would miss it.
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        program.window->openProject(path);
        QTest::qWait(100);
        auto* settings = qobject_cast<GeneralSettingsForm3*>(program.window->page("Common Settings"));
        QVERIFY(settings);
        // The page has to be the visible one before an editor in its table can take the focus.
        program.window->form()->tbMain->setCurrentWidget(settings);
        QTableWidget* table = settings->tblCommon;
        table->setCurrentCell(0, 1);
        table->editItem(table->item(0, 1));
        QWidget* editor = QApplication::focusWidget();
        // Makes sure that the focus really went to an editor inside the table, so the keys are not
        // sent to some other widget.
        QVERIFY(editor && table->isAncestorOf(editor));
        // Ctrl+A selects the old value so that "17" replaces it. Neither Enter nor Tab follows,
        // which leaves the editor open and the value uncommitted when the program is asked to
        // quit.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "17");

        DialogAnswerer answers;
        // Queued before the quit because the prompt appears while close() or the key press is
        // still being handled.
        answers.answers << QMessageBox::Save;
        if (closeWindow)
            program.window->close();
        else
            QTest::keyClick(program.window.get(), Qt::Key_Q, Qt::ControlModifier);

        QCOMPARE(answers.texts.size(), 1);
        // Only the start of the text is fixed; the number of modifications in it is left open.
        QVERIFY2(answers.texts.first().startsWith("The current project contains "), qPrintable(answers.texts.first()));
        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(path, true));
        // The typed value was in the first row of the table, and it must be in the file although
        // the editor was never closed by the user.
        QCOMPARE(saved.getGeneralSetting("additional_cob_count"), QStringLiteral("17"));
    }

    // An edit in an object mask is an edit the quit prompt asks about,
    // whether the mask is still shown or was left for another page.
    void quitAsksAboutAMaskEdit_data()
    {
        QTest::addColumn<bool>("leaveThePage");
        QTest::newRow("mask shown") << false;
        QTest::newRow("page left") << true;
    }
    void quitAsksAboutAMaskEdit()
    {
        QFETCH(bool, leaveThePage);
        QCoreApplication::setApplicationName(QStringLiteral("CANopen Varnafold"));
        QTemporaryDir dir;
        const QString path = dir.filePath("p.pxap");
        {
            // The database goes out of scope before the window opens the same file.
            ObjectDataBase db;
            QVERIFY(maskfixture::build(db) && db.saveDatabase(path));
        }
        ShownProgram program;
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        program.window->openProject(path);
        QTest::qWait(100);
        auto* dictionary = dynamic_cast<ObjectDictionaryForm*>(program.window->pageRole<ObjectNavigationRole>());
        QVERIFY(dictionary);
        program.window->form()->tbMain->setCurrentWidget(dictionary);
        dictionary->gotoIndex(0x1017);
        auto* mask = dictionary->currentPage()->findChild<SingleValueMask*>();
        QVERIFY(mask);
        // Brings the mask's tab to the front, as the row without leaving the page is about a mask
        // that is on show.
        dictionary->currentPage()->findChild<QTabWidget*>("tabWidget")->setCurrentWidget(mask);
        // Sets the value in the widget only; nothing here tells the form to store it. Storing it
        // is left to leaving the page or to the quit itself.
        mask->spValue->setValue(250);
        if (leaveThePage)
            dictionary->gotoIndex(0x1006);
        // Lets pending events run, so that work postponed by the edit or the page change is done
        // before the quit.
        QTest::qWait(100);
        DialogAnswerer answers;
        answers.answers << QMessageBox::Save;
        QTest::keyClick(program.window.get(), Qt::Key_Q, Qt::ControlModifier);
        // The object and its sub-object count.
        QCOMPARE(answers.texts, QStringList{"The current project contains 2 unsaved modifications."});
        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(path, true));
        QCOMPARE(saved.getSubIndexValue(0, 0x1017, 0), QStringLiteral("250"));
    }

    // Ctrl+Z after a mask edit takes the edit back and leaves the page as the
    // user had it: the tab, the splitter, the current item and the tree's
    // scroll position.
    void undoKeepsTheView_data()
    {
        QTest::addColumn<quint16>("index");
        QTest::addColumn<quint8>("subIndex");
        // editPending: a second edit is still in the mask when Ctrl+Z is
        // pressed; it is the step taken back.
        QTest::addColumn<bool>("editPending");
        // The casts are needed: Qt Test requires the type of each value to match its column
        // exactly, and a plain number would be an int.
        QTest::newRow("heartbeat consumers") << quint16(0x1016) << quint8(1) << false;
        QTest::newRow("producer heartbeat") << quint16(0x1017) << quint8(0) << false;
        QTest::newRow("heartbeat consumers, edit pending") << quint16(0x1016) << quint8(1) << true;
        QTest::newRow("producer heartbeat, edit pending") << quint16(0x1017) << quint8(0) << true;
    }
    void undoKeepsTheView()
    {
        QFETCH(quint16, index);
        QFETCH(quint8, subIndex);
        QFETCH(bool, editPending);
        QCoreApplication::setApplicationName(QStringLiteral("CANopen Varnafold"));
        QTemporaryDir dir;
        const QString path = dir.filePath("p.pxap");
        {
            ObjectDataBase db;
            QVERIFY(maskfixture::build(db) && db.saveDatabase(path));
        }
        ShownProgram program;
        // A low window makes the tree too long for its view, which the scroll check further down
        // depends on.
        program.window->resize(900, 480);
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        program.window->openProject(path);
        QTest::qWait(100);
        // The value before any edit, which Ctrl+Z has to bring back in the rows without a pending
        // edit.
        const QString stored = program.database.getSubIndexValue(0, index, subIndex);
        auto* dictionary = dynamic_cast<ObjectDictionaryForm*>(program.window->pageRole<ObjectNavigationRole>());
        QVERIFY(dictionary);
        program.window->form()->tbMain->setCurrentWidget(dictionary);
        dictionary->gotoIndex(index);
        QTreeWidget* tree = dictionary->tree();
        QTreeWidgetItem* item = dictionary->objectItem(index);
        // The item is scrolled into view first, since its rectangle is given in viewport
        // coordinates and a click outside the visible part would not hit it.
        const auto clickItem = [tree](QTreeWidgetItem* target) {
            tree->scrollToItem(target);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(target).center());
        };
        // Goes to the object and its mask with real clicks. Returns null when the page has no tabs
        // or no mask, or when the click did not bring the mask to the front; each caller checks
        // this.
        const auto showMask = [&]() -> BaseObjectMask* {
            clickItem(item);
            auto* tabs = dictionary->currentPage()->findChild<QTabWidget*>("tabWidget");
            auto* mask = dictionary->currentPage()->findChild<BaseObjectMask*>();
            if (tabs && mask)
                UserInput::clickTab(tabs, mask);
            return tabs && tabs->currentWidget() == mask ? mask : nullptr;
        };
        // Replaces the whole content of the mask's first spin box, then leaves the field with Tab.
        // It returns nothing because QVERIFY leaves with a plain return.
        const auto editMask = [&](BaseObjectMask* mask, const QString& typed) {
            auto* spinBox = mask->findChild<QAbstractSpinBox*>();
            QVERIFY(spinBox);
            QTest::mouseClick(spinBox->findChild<QLineEdit*>(), Qt::LeftButton);
            UserInput::press(Qt::Key_A, Qt::ControlModifier);
            UserInput::type(typed);
            UserInput::press(Qt::Key_Tab);
        };
        // The edit in the mask is written when the user goes on to another object.
        BaseObjectMask* mask = showMask();
        QVERIFY(mask);
        editMask(mask, "300");
        clickItem(dictionary->objectItem(0x1006));
        QCOMPARE(dictionary->shownIndex(), quint16(0x1006));
        // Compares with "differs from stored" and not with "300", because the stored text of a
        // consumer entry need not equal the number typed.
        QVERIFY(program.database.getSubIndexValue(0, index, subIndex) != stored);
        QTRY_VERIFY(program.window->form()->actionUndo->isEnabled());
        // The state after the first edit. With a second edit pending, one undo may take back only
        // that one and has to end here, not at the stored value.
        const QString edited = program.database.getSubIndexValue(0, index, subIndex);

        // Back on the mask, the user opens every object of the tree, widens
        // the tree and scrolls it.
        mask = showMask();
        QVERIFY(mask);
        tree->expandAll();
        auto* splitter = dictionary->findChild<QSplitter*>();
        QVERIFY(splitter);
        // The two sizes keep the sum of the old ones, so the splitter has nothing to rescale. A
        // total of 801 gives 437 and 364, which cannot be confused with an even split.
        const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
        splitter->setSizes({total / 2 + 37, total - total / 2 - 37});
        QScrollBar* scroll = tree->verticalScrollBar();
        // With a maximum of at least 3, half of it is neither the top nor the bottom, so a tree
        // that jumped to either end would be noticed.
        QVERIFY2(scroll->maximum() > 2, "the tree must scroll");
        scroll->setValue(scroll->maximum() / 2);
        // No other object is clicked after this edit, so it is still in the mask when Ctrl+Z
        // comes. The scroll position is set again in case the editing moved it.
        if (editPending) {
            editMask(mask, "400");
            scroll->setValue(scroll->maximum() / 2);
        }

        // Reads the sizes back instead of using the requested ones, since the splitter may adjust
        // them to the limits of its widgets.
        const QList<int> sizes = splitter->sizes();
        const int scrolled = scroll->value();
        UserInput::press(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(program.database.getSubIndexValue(0, index, subIndex), editPending ? edited : stored);
        // Gives a refresh that follows the database change time to run; a view disturbed late
        // would otherwise go unnoticed.
        QTest::qWait(200);
        auto* tabs = dictionary->currentPage()->findChild<QTabWidget*>("tabWidget");
        QVERIFY(tabs);
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Mask"));
        QCOMPARE(splitter->sizes(), sizes);
        // The item is looked up again, so the check also holds if the undo rebuilt the tree and
        // the earlier pointer is stale.
        QCOMPARE(tree->currentItem(), dictionary->objectItem(index));
        QCOMPARE(scroll->value(), scrolled);
    }

    // A project made with File > New and saved generates with the console
    // program of its edition; CANopen lines need the node-ID the check asks for.
    void aNewProjectFromTheWindowGenerates_data()
    {
        // The key is the edition's name for the console program. The node-ID column matters only
        // for the CANopen and EnergyBus rows.
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("nodeId");
        QTest::newRow("J1939") << "J1939 Varnafold" << "j1939" << false;
        // The CAN edition asks for the protocol of line 0: J1939 and raw CAN.
        QTest::newRow("CAN") << "CAN Varnafold" << "can" << false;
        QTest::newRow("CANopen, no node-ID") << "CANopen Varnafold" << "canopen" << false;
        QTest::newRow("CANopen") << "CANopen Varnafold" << "canopen" << true;
        QTest::newRow("EnergyBus") << "EnergyBus Quorrel" << "energybus" << true;
    }
    void aNewProjectFromTheWindowGenerates()
    {
        QFETCH(QString, edition);
        QFETCH(QString, key);
        QFETCH(bool, nodeId);
        QCoreApplication::setApplicationName(edition);
        QTemporaryDir dir;
        const QString path = dir.filePath("new.pxap");
        WindowFixture program({"ozl"}, "1");
        DialogAnswerer answers;
        // The choice of protocol is clicked only if that dialog appears; every dialog is then
        // accepted, so the new project is made without waiting for a user.
        answers.dialogs = [](QDialog* dialog) {
            if (auto* protocol = qobject_cast<SelectProtocolDialog*>(dialog))
                protocol->button(LineType::J1939RawCan)->click();
            return int(QDialog::Accepted);
        };
        program.window->form()->actionNew_Project->trigger();
        QVERIFY2(!answers.texts.contains("Cannot create new project file."), qPrintable(answers.informativeTexts.join('|')));
        QTest::qWait(100);
        if (nodeId) {
            auto* stack = qobject_cast<CANopenStackSettingsFormV4*>(program.window->page("CANopen Stack Settings"));
            QVERIFY(stack);
            program.window->form()->tbMain->setCurrentWidget(stack);
            // Typed into the settings table as the user would do it, so the save that follows has
            // to pick it up from there.
            stack->tblCANopenLine->item(1, 1)->setText("5");
        }
        {
            SaveDialogAnswer answer(path);
            program.window->form()->actionSave_Project->trigger();
        }
        QCOMPARE(program.window->projectFilePath(), path);
        if (edition == QLatin1String("CAN Varnafold"))
            QCOMPARE(program.database.getLineType(0), LineType::J1939RawCan);

        QProcess cli;
        cli.setWorkingDirectory(dir.path());
        // Both output channels end up in one text, so the checks need not know on which of them a
        // message is printed.
        cli.setProcessChannelMode(QProcess::MergedChannels);
        cli.start(TestPaths::binaryDir() + QStringLiteral("/bin/ozl_cli"),
                  {QStringLiteral("--edition=") + key, QStringLiteral("-project"), path});
        QVERIFY(cli.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(cli.readAll());
        // Applies to every row, even the one meant to fail: a new project must not be refused for
        // a missing timer interval.
        QVERIFY2(!output.contains("Timer interval not set"), qPrintable(output.right(2000)));
        // True for CANopen and EnergyBus. The J1939 and CAN rows have no node-ID either but must
        // generate, so the flag alone cannot decide the expected result.
        const bool canopenLine = edition != QLatin1String("J1939 Varnafold") && edition != QLatin1String("CAN Varnafold");
        if (canopenLine && !nodeId) {
            // The program has to refuse and to name the node-ID, so a failure for some other
            // reason does not pass.
            QVERIFY2(cli.exitCode() != 0 && output.contains("Node-ID", Qt::CaseInsensitive), qPrintable(output.right(2000)));
            return;
        }
        QVERIFY2(cli.exitCode() == 0, qPrintable(output.right(3000)));
    }
};

QTEST_MAIN(TestWindowEdits)
#include "tst_windowedits.moc"
