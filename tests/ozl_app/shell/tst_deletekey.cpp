/*
 * Checks what Delete and Edit > Delete remove, depending on the widget that has the focus: a mask
 * table, a spin box inside one, the object tree or the J1939 editor. Each test has Program write a
 * project to a temporary folder and open it in the real window, then sets the focus with mouse
 * clicks and deletes. The mask and J1939 tests save and compare the file, read back as text rows,
 * with the rows from before less the removed ones; the object tree test looks at the open database
 * instead. The CANopen tests set the application name before they build Program.
 */
#include "../masks/maskfixture.h"
#include "framework/brisaltreewidget.h"
#include "guitestsupport.h"
#include "j1939/j1939signalform.h"
#include "j1939/j1939signalformui.h"
#include "masks/baseobjectmask.h"
#include "objectdictionary/objectdictionaryform.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"
#include "testpaths.h"
#include "toolsettings.h"
#include "userinput.h"
#include "windowfixture.h"

#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>
#include <QTreeWidget>

namespace {

// "index/sub=value" for every sub-object of line 0 of a saved project.
QStringList subObjects(const QString& path)
{
    // A separate database reads the file, so the rows show what was saved and not what the window
    // holds in memory.
    ObjectDataBase db;
    if (!db.openDataBase(path, true))
        return {QStringLiteral("cannot open")};
    QStringList rows;
    // The index is written as four hex digits and the sub-index in decimal, so sub-index 2 of
    // 0x1016 gives a row such as "1016/2=0x000603E8". The value is kept as the stored text, which
    // makes comparisons sensitive to case and leading zeros.
    for (quint16 index : db.getIndices(0)) {
        for (quint8 sub : db.getSubIndices(0, index, 0))
            rows << QStringLiteral("%1/%2=%3").arg(index, 4, 16, QLatin1Char('0')).arg(sub).arg(db.getSubIndexValue(0, index, sub));
    }
    return rows;
}

// "pgn/spn" for every SPN of line 0 of a saved project.
QStringList spns(const QString& path)
{
    ObjectDataBase db;
    if (!db.openDataBase(path, true))
        return {QStringLiteral("cannot open")};
    QStringList rows;
    for (quint8 direction : {ObjectDataBase::DirectionTransmit, ObjectDataBase::DirectionReceive}) {
        for (quint32 pgn : db.getPGNs(0, direction)) {
            // The PGN gets a row of its own, so a PGN left without SPNs differs from one that is
            // gone. 0xFEEE gives "feee", and an SPN 110 in it "feee/110". The direction is not
            // part of the row.
            rows << QStringLiteral("%1").arg(pgn, 0, 16);
            for (quint32 spn : db.getSPNs(0, pgn, direction))
                rows << QStringLiteral("%1/%2").arg(pgn, 0, 16).arg(spn);
        }
    }
    return rows;
}

// Drops every row equal to one in removed and keeps the order of the rest. A removed row that
// isn't there is ignored without notice, so a test that depends on its presence has to check that
// itself.
QStringList without(QStringList rows, const QStringList& removed)
{
    for (const QString& row : removed)
        rows.removeAll(row);
    return rows;
}

// The window of main() on a saved project, shown and active.
struct Program : WindowFixture
{
    // The folder and the project in it are deleted with the Program, so path can be read only
    // while that lives.
    QTemporaryDir dir;
    QString path;

    // The write function gets an empty database and the path to save to. It returns false on
    // failure, which ends the whole test run through qFatal, since no test makes sense without its
    // project.
    Program(const QString& line0Type, const std::function<bool(ObjectDataBase&, const QString&)>& write)
        : WindowFixture({"ozl"}, line0Type)
    {
        path = dir.filePath(QStringLiteral("project.pxap"));
        {
            // The scope closes this database before the window opens the same file.
            ObjectDataBase db;
            if (!write(db, path))
                qFatal("cannot write the project");
        }
        window->resize(1200, 850);
        window->show();
        // Key presses go to the focus widget, and there is one only in an active window.
        // Activation may take a while, so the tests also wait for it before they click.
        QApplication::setActiveWindow(window.get());
        window->openProject(path);
        QTest::qWait(100);
    }

    QToolBox* toolBox() const { return window->form()->tbMain; }
    // A failing QVERIFY returns from this helper only: the test is marked as failed, but the
    // caller goes on.
    void save()
    {
        window->form()->actionSave_Project->trigger();
        QVERIFY(!window->isModified());
    }
};

// Presses Delete in the widget the user's clicks gave the focus, or
// chooses Edit > Delete with the focus there.
void pressDelete(Program& program, bool viaMenu)
{
    // Triggering the action leaves the focus where the clicks put it, so both ways start from the
    // same widget.
    if (viaMenu)
        program.window->form()->actionDelete->trigger();
    else
        UserInput::press(Qt::Key_Delete);
    QTest::qWait(20);
}

// The mask fixture as a saved CANopen project.
bool writeMaskProject(ObjectDataBase& db, const QString& path, quint16 index)
{
    bool ok = maskfixture::build(db);
    // The virtual device mask is that of a device of profile 454.
    if (index == 0x6000)
        ok = ok && maskfixture::object(db, 0, 0x1000, QStringLiteral("Device type"), CANopen::Variable,
                                       {{0, maskfixture::sub(QStringLiteral("Device type"), 7, QStringLiteral("ro"),
                                                             QStringLiteral("0x000001C6"))}});
    return ok && db.saveDatabase(path);
}

// Clicks an item of a tree, scrolled into view.
void clickItem(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // visualItemRect is in viewport coordinates, so the centre of an item scrolled out of view
    // would lie outside the viewport and the click would miss it.
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
}

// The object is clicked in the tree, then its "Mask" tab: the table of the
// mask, shown, in `entries`.
void openMaskTable(Program& program, quint16 index, const QString& table, QTableWidget** entries)
{
    // When a check fails here, the function returns without setting *entries. Callers therefore
    // start with a null pointer and check it afterwards.
    auto* dictionary = dynamic_cast<ObjectDictionaryForm*>(program.window->pageRole<ObjectNavigationRole>());
    QVERIFY(dictionary);
    program.toolBox()->setCurrentWidget(dictionary);
    dictionary->gotoIndex(index);
    clickItem(dictionary->tree(), dictionary->objectItem(index));
    // Looked up after the click, because the current page depends on the object chosen in the
    // tree.
    auto* mask = dictionary->currentPage()->findChild<BaseObjectMask*>();
    QVERIFY(mask);
    UserInput::clickTab(dictionary->currentPage()->findChild<QTabWidget*>("tabWidget"), mask);
    QVERIFY(mask->isVisible());
    *entries = mask->findChild<QTableWidget*>(table);
}

}  // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each test function. So a
// setting written for one row, such as General/warnbeforedeleting, is cleared before the next, and
// the application name is set back after it.
class TestDeleteKey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }
    void init() { ToolSettings::settings().clear(); }
    void cleanup() { QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold")); }

    // Delete in a mask table removes the selected entry only (or nothing,
    // where the mask removes no entries); the object stays.
    void deleteInAMaskTableRemovesTheSelectedEntry_data()
    {
        QTest::addColumn<quint16>("index");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("row");
        // Both lists hold rows as subObjects() writes them, so a changed value counts as one row
        // removed and one added. Deleting the first of two PDO mappings takes the count in
        // sub-index 0 from 2 to 1 and moves 0x60010210 from sub-index 2 to 1. Two empty lists mean
        // that the saved file must equal the old one.
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<int>("spinBoxFirst");
        QTest::addColumn<bool>("viaMenu");
        // spinBoxFirst: the column of the first row whose spin box the user clicks
        // into before the row header (-1: none).
        const struct
        {
            const char* name;
            quint16 index;
            const char* table;
            int row;
            QStringList removed;
            QStringList added;
            int spinBoxFirst = -1;
        } rows[] = {
            {"PDO mapping", 0x1A00, "tblMappedObjects", 0,
             {"1a00/0=2", "1a00/1=0x60000108", "1a00/2=0x60010210"}, {"1a00/0=1", "1a00/1=0x60010210"}},
            {"heartbeat consumers", 0x1016, "tblConsumer", 1, {"1016/0=2", "1016/2=0x000603E8"}, {"1016/0=1"}},
            {"NMT slave assignment", 0x1F81, "tableWidget", 1, {"1f81/0=2", "1f81/2=0x640A05"}, {"1f81/0=1"}},
            {"heartbeat consumers after a time edit", 0x1016, "tblConsumer", 1, {"1016/0=2", "1016/2=0x000603E8"},
             {"1016/0=1"}, 1},
            {"NMT slave assignment after a guard time edit", 0x1F81, "tableWidget", 1, {"1f81/0=2", "1f81/2=0x640A05"},
             {"1f81/0=1"}, 8},
            {"MPDO scanner", 0x1FA0, "tblScannerList", 0, {"1fa0/0=1", "1fa0/1=0x02200001"}, {"1fa0/0=0"}},
            {"MPDO dispatcher", 0x1FD0, "tblDispatcher", 0, {"1fd0/0=1", "1fd0/1=0x120000160000105"}, {"1fd0/0=0"}},
            {"version information", 0x1030, "tblVersion", 1, {}, {}},
            {"EnergyBus virtual device", 0x6000, "tableWidget", 2, {}, {}},
        };
        for (const auto& row : rows) {
            // Each of the nine entries runs once per way of deleting, which makes 18 rows.
            for (bool viaMenu : {false, true}) {
                QTest::addRow("%s, %s", row.name, viaMenu ? "Edit > Delete" : "Delete key")
                    << row.index << row.table << row.row << row.removed << row.added << row.spinBoxFirst << viaMenu;
            }
        }
    }
    void deleteInAMaskTableRemovesTheSelectedEntry()
    {
        QFETCH(quint16, index);
        QFETCH(QString, table);
        QFETCH(int, row);
        QFETCH(QStringList, removed);
        QFETCH(QStringList, added);
        QFETCH(int, spinBoxFirst);
        QFETCH(bool, viaMenu);
        QCoreApplication::setApplicationName(QStringLiteral("CANopen Varnafold"));
        Program program("1", [index](ObjectDataBase& db, const QString& path) {
            return writeMaskProject(db, path, index);
        });
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        // Nothing has been saved from the window yet, so this is the project as it was written.
        const QStringList before = subObjects(program.path);
        QTableWidget* entries = nullptr;
        openMaskTable(program, index, table, &entries);
        QVERIFY(entries);
        QVERIFY(row < entries->rowCount());
        // Leaves the focus in an editor inside the table. The click on the row header that follows
        // must make Delete mean the entry again, and not the text of the spin box.
        if (spinBoxFirst >= 0) {
            UserInput::clickCell(entries, 0, spinBoxFirst);
            QVERIFY(entries->cellWidget(0, spinBoxFirst)->hasFocus());
        }
        UserInput::clickRowHeader(entries, row);
        QCOMPARE(entries->currentRow(), row);
        pressDelete(program, viaMenu);
        // The object itself must survive: a Delete that reached the object tree would have removed
        // it.
        QVERIFY(program.database.existsIndex(0, index));
        program.save();
        QStringList expected = without(before, removed) + added;
        // The added rows stand at the end of the list but not in the file, so both sides are
        // sorted before they are compared.
        expected.sort();
        QStringList saved = subObjects(program.path);
        saved.sort();
        QCOMPARE(saved, expected);
    }

    // A click into a spin box of a mask table edits the number there: Delete
    // clears its text, and no row goes.
    void aClickIntoASpinBoxEditsThere_data()
    {
        QTest::addColumn<quint16>("index");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("saved");
        // The low 16 bits hold the time: 0x03E8 is 1000, and typing 700 makes them 0x02BC while
        // the 6 above them stays. The cast is needed because the type of the data must match the
        // quint16 column exactly.
        QTest::newRow("heartbeat consumer time") << quint16(0x1016) << "tblConsumer" << 1 << "700"
                                                 << "1016/2=0x000603E8" << "1016/2=0x602bc";
        // Here the edited number sits above the low 16 bits: 0x64 is 100, and 250 is 0xfa. The
        // lower part 0x0A05 must stay, though it is written back in lower case.
        QTest::newRow("NMT slave guard time") << quint16(0x1F81) << "tableWidget" << 8 << "250" << "1f81/2=0x640A05"
                                              << "1f81/2=0xfa0a05";
    }
    void aClickIntoASpinBoxEditsThere()
    {
        QFETCH(quint16, index);
        QFETCH(QString, table);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, saved);
        QCoreApplication::setApplicationName(QStringLiteral("CANopen Varnafold"));
        Program program("1", [index](ObjectDataBase& db, const QString& path) {
            return writeMaskProject(db, path, index);
        });
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        const QStringList before = subObjects(program.path);
        // without() would ignore a missing row, so its presence is checked first.
        QVERIFY(before.contains(stored));
        QTableWidget* entries = nullptr;
        openMaskTable(program, index, table, &entries);
        QVERIFY(entries);
        const int rows = entries->rowCount();
        // Row 1 is the second entry, which is stored in sub-index 2.
        UserInput::clickCell(entries, 1, column);
        QVERIFY(entries->cellWidget(1, column)->hasFocus());
        // With all the text selected, Delete clears the field; without a selection it would take
        // only the character after the cursor.
        UserInput::press(Qt::Key_A, Qt::ControlModifier);
        UserInput::press(Qt::Key_Delete);
        QCOMPARE(entries->rowCount(), rows);
        UserInput::type(typed);
        // Moving the focus on ends the edit in the spin box, so the typed number is taken over
        // before the save.
        UserInput::press(Qt::Key_Tab);
        program.save();
        QStringList expected = without(before, {stored}) << saved;
        expected.sort();
        QStringList after = subObjects(program.path);
        after.sort();
        QCOMPARE(after, expected);
    }

    // Delete in the object tree deletes the current object, with the
    // question the settings ask for when several are selected.
    void deleteInTheObjectTreeDeletesTheObject_data()
    {
        QTest::addColumn<bool>("viaMenu");
        QTest::addColumn<bool>("warn");
        QTest::newRow("Delete key") << false << false;
        QTest::newRow("Edit > Delete") << true << false;
        QTest::newRow("two objects, asked") << false << true;
    }
    void deleteInTheObjectTreeDeletesTheObject()
    {
        QFETCH(bool, viaMenu);
        QFETCH(bool, warn);
        // Written before the window is built, and as 0 too, so the rows without a question don't
        // depend on the default.
        ToolSettings::settings().setValue("General/warnbeforedeleting", warn ? 1 : 0);
        QCoreApplication::setApplicationName(QStringLiteral("CANopen Varnafold"));
        Program program("1", [](ObjectDataBase& db, const QString& path) {
            return maskfixture::build(db) && db.saveDatabase(path);
        });
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        auto* dictionary = dynamic_cast<ObjectDictionaryForm*>(program.window->pageRole<ObjectNavigationRole>());
        program.toolBox()->setCurrentWidget(dictionary);
        // Expert mode: every object can be deleted.
        program.window->form()->actionEnable_Expert_Mode->setChecked(true);
        dictionary->gotoIndex(0x2100);
        QTreeWidget* tree = dictionary->tree();
        clickItem(tree, dictionary->objectItem(0x2100));
        if (warn) {
            QTreeWidgetItem* second = dictionary->objectItem(0x6200);
            tree->scrollToItem(second);
            // Control adds the second object to the selection; a plain click would replace the
            // first.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              tree->visualItemRect(second).center());
            QCOMPARE(tree->selectedItems().size(), 2);
        }
        QCOMPARE(QApplication::focusWidget(), tree);
        // Has to exist before the delete, because the question comes up while pressDelete() is
        // still running.
        DialogAnswerer answers;
        pressDelete(program, viaMenu);
        // The empty list also checks that no question appears when the setting is off.
        QCOMPARE(answers.texts, warn ? QStringList{"Do you really want to delete 2 items?"} : QStringList{});
        QVERIFY(!program.database.existsIndex(0, 0x2100));
        // 0x6200 goes only in the row that selects it as well. 0x1A00 is never selected and shows
        // that other objects stay.
        QCOMPARE(program.database.existsIndex(0, 0x6200), !warn);
        QVERIFY(program.database.existsIndex(0, 0x1A00));
    }

    // In the J1939 editor, Delete in the SPN table removes the selected SPN;
    // in the tree it removes the current PGN.
    void deleteInTheJ1939Editor_data()
    {
        QTest::addColumn<bool>("inTree");
        QTest::addColumn<bool>("viaMenu");
        QTest::newRow("SPN table, Delete key") << false << false;
        QTest::newRow("SPN table, Edit > Delete") << false << true;
        QTest::newRow("tree, Delete key") << true << false;
        QTest::newRow("tree, Edit > Delete") << true << true;
    }
    void deleteInTheJ1939Editor()
    {
        QFETCH(bool, inTree);
        QFETCH(bool, viaMenu);
        Program program("2", [](ObjectDataBase&, const QString& path) {
            // The example is copied as a file, so the database passed in isn't used. The copy may
            // inherit read-only permissions, and the test saves over it later.
            return QFile::copy(TestPaths::sourceDir() + QStringLiteral("/examples/j1939_example.pxap"), path)
                && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        });
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        const QStringList before = spns(program.path);
        auto* editor = qobject_cast<J1939SignalForm*>(program.window->page("J1939 Signal Definition"));
        QVERIFY(editor);
        program.toolBox()->setCurrentWidget(editor);
        QTreeWidget* tree = editor->form()->treeWidget;
        const quint32 pgn = 0xFEEE;
        QTreeWidgetItem* item = editor->pgnItem(ObjectDataBase::DirectionTransmit, pgn);
        QVERIFY(item);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
        QCOMPARE(editor->shownPgn(), pgn);
        QTableWidget* table = editor->form()->tableSPN;
        // With three rows or more, row 1 has a neighbour on both sides, so removing the wrong one
        // shows in the comparison.
        QVERIFY(table->rowCount() >= 3);
        // Read before the delete, which takes the table item away.
        const QString spn = table->item(1, 1)->text();
        if (!inTree) {
            UserInput::clickRowHeader(table, 1);
            QCOMPARE(table->currentRow(), 1);
        }
        // The cast gives both branches of the conditional the common type QWidget*.
        QCOMPARE(QApplication::focusWidget(), inTree ? static_cast<QWidget*>(tree) : table);
        pressDelete(program, viaMenu);
        program.save();
        QStringList removed;
        // Deleting the PGN takes its own row "feee" and the rows of its SPNs, which all begin with
        // the same text. In the table only the one SPN goes and "feee" stays.
        if (inTree) {
            for (const QString& row : before) {
                if (row.startsWith("feee"))
                    removed << row;
            }
        } else {
            removed << QStringLiteral("feee/%1").arg(spn);
        }
        // Compared without sorting: nothing is added, and without() keeps the order, so the
        // remaining PGNs and SPNs must also keep theirs.
        QCOMPARE(spns(program.path), without(before, removed));
    }
};

// QTEST_MAIN creates the application object before initTestCase() runs. The moc output is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestDeleteKey)
#include "tst_deletekey.moc"
