/*
 * Checks the settings pages from outside: what they show for stored project items, and what they
 * write back. The usual path is to build an ObjectDataBase, set a few items by name, open a page
 * on it, act on the page's widgets, call saveData() and read the items again. Items are set before
 * the page is opened, so that the page meets them on its first read. The answer to file dialogs,
 * the UDS form factories and the tool settings are shared by the whole process, so tests that set
 * a dialog answer or a factory take it back before the next test runs.
 */
#include "framework/filedialogs.h"
#include "guitestsupport.h"
#include "projectsettings/canopenstacksettingsform.h"
#include "projectsettings/dynamichwsettingsform.h"
#include "projectsettings/dynamichwtablemodel.h"
#include "projectsettings/generalsettingsform.h"
#include "projectsettings/generalsettingsrows.h"
#include "projectsettings/settingstable.h"
#include "projectsettings/targetsettingsform.h"
#include "projectsettings/udstabs.h"
#include "settingsfixture.h"
#include "testpaths.h"
#include "toolsettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace settingsfixture;

namespace {

// The value column is asked for because it differs between tables: tests that address cells
// directly use column 0 in the ISO-TP and UDS tables, but column 1 in the target and hardware
// tables.
QCheckBox* box(QTableWidget* table, int row)
{
    return SettingsTable::checkBox(table, row, SettingsTable::valueColumn(table));
}

// Needs a row that holds a text item. Rows that carry a check box are read through box() instead.
QString cell(QTableWidget* table, int row)
{
    return table->item(row, SettingsTable::valueColumn(table))->text();
}

// Changes the item the way a finished edit does, so the table reports it as changed. The project
// sees the text only when the page saves, through saveData() or when it moves to another line.
void setCell(QTableWidget* table, int row, const QString& text)
{
    table->item(row, SettingsTable::valueColumn(table))->setText(text);
}

// Answers the next file dialog with `path` and records the folder it starts in.
struct FileAnswer
{
    // Stays empty until a dialog is asked for, so a test can also tell that none was.
    QString folder;
    explicit FileAnswer(const QString& path)
    {
        // The handler keeps `this`, so the object must stay where it was made until its destructor
        // runs. An empty path plays the user who cancels the dialog.
        FileDialogs::setHandler([this, path](FileDialogs::Kind, const QString&, const QString& start, const QString&) {
            folder = start;
            return path;
        });
    }
    // Takes the handler away together with the object it points to; a later dialog would otherwise
    // write into a dead `folder`. It clears whatever handler is set, so two answers should not
    // overlap.
    ~FileAnswer() { FileDialogs::setHandler(nullptr); }
};

// A stand-in for the forms of the UDS feature.
class RecordingForm : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Holds one entry per call, repeats included, so tests can count how often the page handed the
    // database over and not only which one it was.
    QList<ObjectDataBase*> databases;
    QList<quint8> lines;
    int saves = 0;
public slots:
    // The class is local to this file and the page can know it only as a QWidget, so these slots
    // are reached by name through Qt's meta-object system. Renaming one or changing its argument
    // type breaks the connection without a compile error.
    void setDatabase(ObjectDataBase* database) { databases << database; }
    void setLine(quint8 line) { lines << line; }
    void saveData() { ++saves; }
};

} // namespace

// Qt Test runs each private slot as a test of its own and feeds it the rows of the slot with the
// same name plus `_data`. Table rows are addressed by number, for instance row 2 of tblGeneration
// for compact_array_description, so moving a row in a form means changing the numbers here.
class TestGeneralSettingsForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the setup is done before any form is made.
    void initTestCase() { setUpGuiTestApplication(); }

    // Pages that show a project and save it write nothing the user did not
    // change, also for the items the project lacks; an edit writes its item.
    void aShownProjectKeepsItsSettings()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        db.setLineType(0, LineType::CANopen);
        // The snapshot holds names as well as values. An item that a page merely creates, even
        // with an empty text, makes two snapshots differ.
        const auto settings = [&db] {
            QMap<QString, QString> rows;
            for (const QString& item : db.getGeneralSettingItems())
                rows.insert(item, db.getGeneralSetting(item));
            return rows;
        };
        const QMap<QString, QString> before = settings();
        GeneralSettingsForm3 general;
        CANopenStackSettingsFormV4 stack;
        general.setDatabase(&db);
        stack.setDatabase(&db);
        // Both pages work on the same project and are filled before either one saves, so each
        // could overwrite the other's items with what it read.
        general.updateData(change(ObjectDataBase::DatabaseReloaded));
        stack.updateData(change(ObjectDataBase::DatabaseReloaded));
        flush(&general);
        flush(&stack);
        general.saveData();
        stack.saveData();
        // Choosing a line is a second way to store cells, as perLineItemsFollowTheLine() shows, so
        // it too has to leave an unedited project alone.
        general.lineHandle(0);
        stack.lineHandle(0);
        QCOMPARE(settings(), before);

        setCell(general.tblCommon, 0, QStringLiteral("3"));
        general.saveData();
        // The other page saves after the edit. It must not put back the state it read before the
        // item changed.
        stack.saveData();
        // Comparing the whole map with one entry replaced shows both that the edit arrived and
        // that nothing else moved with it.
        QMap<QString, QString> expected = before;
        expected.insert(QStringLiteral("additional_cob_count"), QStringLiteral("3"));
        QCOMPARE(settings(), expected);
    }

    void checkBoxesReadTheNumberOne_data()
    {
        // Only the number 1 turns a box on. Blanks around it are ignored, while another number
        // such as 2, a word or an empty text leaves it off.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("checked");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("blanks around 1") << " 1 " << true;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("empty") << "" << false;
    }
    void checkBoxesReadTheNumberOne()
    {
        QFETCH(QString, stored);
        QFETCH(bool, checked);
        ObjectDataBase db;
        build(db);
        db.setGeneralSetting(QStringLiteral("compact_array_description"), stored);
        auto page = openPage<GeneralSettingsForm3>(db);
        QCOMPARE(box(page->tblGeneration, 2)->isChecked(), checked);
        // Saving an untouched box must not tidy up the text: " 1 " stays " 1 " although the box
        // could only say "1".
        page->saveData();
        QCOMPARE(db.getGeneralSetting(QStringLiteral("compact_array_description")), stored);
        // Turned over, the box stores its state as "1" or "0".
        box(page->tblGeneration, 2)->click();
        // Stored "2" shows an unchecked box, so the click checks it and "1" is stored; stored " 1
        // " shows a checked one and ends as "0".
        page->saveData();
        QCOMPARE(db.getGeneralSetting(QStringLiteral("compact_array_description")),
                 checked ? QStringLiteral("0") : QStringLiteral("1"));
    }

    void perLineItemsFollowTheLine()
    {
        ObjectDataBase db;
        build(db, 3);
        db.setGeneralSetting(QStringLiteral("receivebuffersize"), QStringLiteral("8"));
        auto page = openPage<GeneralSettingsForm3>(db);
        page->lineHandle(1);
        QCOMPARE(page->lblLineIndicator->text(), QStringLiteral("line 1"));
        QCOMPARE(page->lblUDSline->text(), QStringLiteral("1"));
        QCOMPARE(cell(page->tblCommonLine, 0), QStringLiteral("8"));
        setCell(page->tblCommonLine, 0, QStringLiteral("12"));
        page->lineHandle(2);
        // The edit is element [1]; lines 0 and 2 read what they read before.
        QCOMPARE(db.getGeneralSetting(QStringLiteral("receivebuffersize")), QStringLiteral("8,12,8"));
        QCOMPARE(cell(page->tblCommonLine, 0), QStringLiteral("8"));
        setCell(page->tblCommonLine, 0, QStringLiteral("20"));
        // Only the element of the shown line is replaced: the third one goes from 8 to 20, and the
        // 12 stored on the way stays.
        page->saveData();
        QCOMPARE(db.getGeneralSetting(QStringLiteral("receivebuffersize")), QStringLiteral("8,12,20"));

    }

    // A comma list typed into a per-line cell, as its tooltip offers it,
    // gives the elements of the lines in order, whichever line is shown.
    void aCommaListInAPerLineCellSetsEveryLine_data()
    {
        // `stored` is the raw text of the item, while `lines` is what each line reads out of it.
        // The two differ in length when the list is shorter than the number of lines.
        QTest::addColumn<int>("shownLine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("line 0") << 0 << "2,0,1" << "2,0,1" << QStringList{"2", "0", "1"};
        QTest::newRow("line 2") << 2 << "2,0,1" << "2,0,1" << QStringList{"2", "0", "1"};
        QTest::newRow("shorter than the lines") << 1 << "3,4" << "3,4" << QStringList{"3", "4", "4"};
        // Without a comma the text belongs to the shown line alone: 6 replaces element [1] of
        // "8,12,20" and the other two stay.
        QTest::newRow("one element") << 1 << "6" << "8,6,20" << QStringList{"8", "6", "20"};
    }
    void aCommaListInAPerLineCellSetsEveryLine()
    {
        QFETCH(int, shownLine);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, lines);
        ObjectDataBase db;
        build(db, 3);
        // ISO-TP has to be on, because saving with the group unchecked empties these items, as
        // uncheckedIsoTpClearsItsItems() shows.
        db.setGeneralSetting(QStringLiteral("isotp_supported"), QStringLiteral("1"));
        db.setGeneralSetting(QStringLiteral("isotp_client_con"), QStringLiteral("8,12,20"));
        auto page = openPage<GeneralSettingsForm3>(db);
        page->lineHandle(quint8(shownLine));
        QTableWidget* table = page->tblISOTPLine;
        QVERIFY(table->item(0, 0)->toolTip().contains(QStringLiteral("2,0,1")));
        // Typed into the cell's own editor.
        std::unique_ptr<QWidget> editor(
            table->itemDelegateForIndex(table->model()->index(0, 0))->createEditor(table->viewport(), {}, table->model()->index(0, 0)));
        auto* edit = qobject_cast<QLineEdit*>(editor.get());
        QVERIFY(edit);
        // Key events pass through any validator or input mask of the editor, which setText() would
        // partly get round. A refused comma would show up in the comparison that follows.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), typed);
        // Hands the text from the editor to the table as the view does when an edit is finished;
        // until then the cell keeps its old value.
        table->itemDelegateForIndex(table->model()->index(0, 0))->setModelData(edit, table->model(), table->model()->index(0, 0));
        page->saveData();
        QCOMPARE(db.getGeneralSetting(QStringLiteral("isotp_client_con")), stored);
        for (int line = 0; line < lines.size(); ++line)
            QCOMPARE(db.getGeneralSettingForLine(QStringLiteral("isotp_client_con"), quint8(line)), lines.at(line));
        flush(page.get());
        QCOMPARE(cell(page->tblISOTPLine, 0), lines.at(shownLine));
    }

    void removedLineShowsLineZero()
    {
        ObjectDataBase db;
        build(db, 3);
        // Three different elements, so the text in the cell tells which line it was read from.
        db.setGeneralSetting(QStringLiteral("transmitbuffersize"), QStringLiteral("3,4,9"));
        auto page = openPage<GeneralSettingsForm3>(db);
        page->lineHandle(2);
        QCOMPARE(cell(page->tblCommonLine, 1), QStringLiteral("9"));
        // A change of another kind for another line changes nothing.
        setCell(page->tblCommonLine, 1, QStringLiteral("7"));
        page->updateData(change(ObjectDataBase::IndexChanged, 1));
        QCOMPARE(cell(page->tblCommonLine, 1), QStringLiteral("7"));
        page->updateData(change(ObjectDataBase::NodeRemoved, 2));
        QCOMPARE(page->currentLine(), quint8(0));
        QCOMPARE(cell(page->tblCommonLine, 1), QStringLiteral("3"));
    }

    void resetDropsEdits()
    {
        ObjectDataBase db;
        build(db);
        db.setGeneralSetting(QStringLiteral("user_tx_cob"), QStringLiteral("4"));
        auto page = openPage<GeneralSettingsForm3>(db);
        // The 9 is never saved, so the reset has the stored 4 to go back to.
        setCell(page->tblCommon, 1, QStringLiteral("9"));
        page->btnResetChanges->click();
        QCOMPARE(cell(page->tblCommon, 1), QStringLiteral("4"));
    }

    void definesRoundTripExactly()
    {
        ObjectDataBase db;
        build(db);
        auto page = openPage<GeneralSettingsForm3>(db);
        // Apostrophes, escaped quotes, a line break and a piece of SQL in one text, since each
        // could be altered on the way into the project or back. The value has to return character
        // for character.
        const QString defines = QStringLiteral("#define NAME \"it's \\\"quoted\\\"\"\n#define X 'a'); drop table GeneralSettings; --");
        page->plainTextEdit->setPlainText(defines);
        page->textHDefines->setPlainText(QStringLiteral("#define HW '1'"));
        page->saveData();
        QCOMPARE(db.getGeneralSetting(QStringLiteral("user_defines")), defines);
        QCOMPARE(db.getGeneralSetting(QStringLiteral("hw_defines")), QStringLiteral("#define HW '1'"));
        // The reset fills the editor from the project again, so the last comparison looks at the
        // stored text and not at what was typed.
        page->btnResetChanges->click();
        QCOMPARE(page->plainTextEdit->toPlainText(), defines);
    }

    // ---- targets ----

    void targetsAreStoredAndRebuilt()
    {
        ObjectDataBase db;
        build(db);
        auto page = openPage<GeneralSettingsForm3>(db);
        // A new project has one target and it is the active one. The mark is part of the tab's
        // text, which matters wherever names are stored or renamed.
        QCOMPARE(page->tabWidget_2->tabText(0), QStringLiteral("Target 1- active"));
        // The tests use the actions by position: 0 adds a target, 1 removes the current one, 2
        // opens its name for editing and 3 makes it the active one.
        const QList<QAction*> actions = page->targetActions();
        actions.at(0)->trigger();
        actions.at(0)->trigger();
        QCOMPARE(page->tabWidget_2->count(), 3);
        // The actions work on the current tab, so the tab has to be chosen before the target is
        // made active.
        page->tabWidget_2->setCurrentIndex(2);
        actions.at(3)->trigger();
        QCOMPARE(page->getActiveTarget(), 2);
        // Tabs after the first hold a TargetSettingsForm, whereas the first target is edited in
        // the page's own tblHardware. The item names follow this split: tab 1 writes
        // targetsettings_1_..., the first target writes plain names such as co_timer_interval.
        auto* second = qobject_cast<TargetSettingsForm*>(page->tabWidget_2->widget(1));
        QVERIFY(second);
        // Further targets store the timer as a decimal number: 0x2710 is 2*4096 + 7*256 + 16 =
        // 10000, and that is the text expected in the project.
        second->tblTarget->item(0, 1)->setText(QStringLiteral("0x2710"));
        second->txtTargetDefines->setPlainText(QStringLiteral("#define T2 1"));
        SettingsTable::checkBox(second->tblTarget, 3, 1)->setChecked(true);
        page->tblHardware->item(0, 1)->setText(QStringLiteral("0x100"));
        page->saveData();

        auto item = [&](const char* name) { return db.getGeneralSetting(QLatin1String(name)); };
        // The count includes the first target, while the active target is an index from 0. Three
        // tabs with the last one active therefore give "3" and "2".
        QCOMPARE(item("targetsettings_cnt"), QStringLiteral("3"));
        QCOMPARE(item("targetsettings_active"), QStringLiteral("2"));
        QCOMPARE(item("targetsettings_1_timer"), QStringLiteral("10000"));
        QCOMPARE(item("targetsettings_1_groupfilter"), QStringLiteral("1"));
        QCOMPARE(item("targetsettings_1_name"), QStringLiteral("Target 2"));
        // The name is stored as the tab shows it, with the active mark at its end.
        QCOMPARE(item("targetsettings_2_name"), QStringLiteral("Target 3- active"));
        // The first target's timer is stored as typed.
        QCOMPARE(item("co_timer_interval"), QStringLiteral("0x100"));

        const QStringList before = {page->tabWidget_2->tabText(0), page->tabWidget_2->tabText(1),
                                    page->tabWidget_2->tabText(2)};
        // A QPointer turns null when its widget is deleted. The check at the end of the test waits
        // with the event loop running, so the page may delete the old tabs some time after the
        // reset.
        QPointer<QWidget> oldPage = page->tabWidget_2->widget(1);
        page->btnResetChanges->click();
        QCOMPARE(page->tabWidget_2->count(), 3);
        const QStringList after = {page->tabWidget_2->tabText(0), page->tabWidget_2->tabText(1),
                                   page->tabWidget_2->tabText(2)};
        QCOMPARE(after, before);
        // The reset rebuilds the tabs, so the form has to be fetched again; the earlier pointer
        // belongs to a page on its way out.
        second = qobject_cast<TargetSettingsForm*>(page->tabWidget_2->widget(1));
        // The cell now reads 10000 instead of the typed 0x2710, which shows that it was filled
        // from the project.
        QCOMPARE(second->tblTarget->item(0, 1)->text(), QStringLiteral("10000"));
        QCOMPARE(second->txtTargetDefines->toPlainText(), QStringLiteral("#define T2 1"));
        QVERIFY(SettingsTable::checkBox(second->tblTarget, 3, 1)->isChecked());
        // The pages of the former tabs are deleted.
        QTRY_VERIFY(oldPage.isNull());
    }

    void removingTheMiddleTargetMovesTheLastOne()
    {
        ObjectDataBase db;
        build(db);
        // An active index of -1 stands for no active target, so no tab gets the mark. Only the
        // last target has a timer and a fullcan value, which makes it easy to follow when it
        // moves.
        for (const auto& item : QList<QPair<const char*, const char*>>{{"targetsettings_cnt", "3"},
                                                                      {"targetsettings_active", "-1"},
                                                                      {"targetsettings_1_name", "Middle"},
                                                                      {"targetsettings_2_name", "Last"},
                                                                      {"targetsettings_2_timer", "500"},
                                                                      {"targetsettings_2_fullcan", "257"}})
            db.setGeneralSetting(QLatin1String(item.first), QLatin1String(item.second));
        auto page = openPage<GeneralSettingsForm3>(db);
        QCOMPARE(page->getActiveTarget(), -1);
        QCOMPARE(page->tabWidget_2->tabText(2), QStringLiteral("Last"));
        // The stored 257 is 0x101. Its low byte is 1, so the box is on although the number is not
        // 1.
        auto* last = qobject_cast<TargetSettingsForm*>(page->tabWidget_2->widget(2));
        // On as a byte, as gen_define.h reads it.
        QVERIFY(SettingsTable::checkBox(last->tblTarget, 2, 1)->isChecked());
        // Remove on the first tab does nothing.
        page->tabWidget_2->setCurrentIndex(0);
        page->targetActions().at(1)->trigger();
        QCOMPARE(page->tabWidget_2->count(), 3);
        page->tabWidget_2->setCurrentIndex(1);
        QPointer<QWidget> middle = page->tabWidget_2->widget(1);
        // "Last" moves from tab 2 to tab 1, so the save has to write its values under the number
        // 1, the timer of 500 included.
        page->targetActions().at(1)->trigger();
        page->saveData();
        QCOMPARE(db.getGeneralSetting(QStringLiteral("targetsettings_cnt")), QStringLiteral("2"));
        QCOMPARE(db.getGeneralSetting(QStringLiteral("targetsettings_1_name")), QStringLiteral("Last"));
        QCOMPARE(db.getGeneralSetting(QStringLiteral("targetsettings_1_timer")), QStringLiteral("500"));
        // The items of the former number 2 are left in the project. The count of 2 is what says
        // that they no longer belong to a target.
        QCOMPARE(db.getGeneralSetting(QStringLiteral("targetsettings_2_name")), QStringLiteral("Last"));
        QCOMPARE(db.getGeneralSetting(QStringLiteral("targetsettings_active")), QStringLiteral("-1"));
        QTRY_VERIFY(middle.isNull());
    }

    void renameEditsTheTabItWasOpenedOn()
    {
        ObjectDataBase db;
        build(db);
        db.setGeneralSetting(QStringLiteral("targetsettings_cnt"), QStringLiteral("3"));
        db.setGeneralSetting(QStringLiteral("targetsettings_active"), QStringLiteral("1"));
        // The stored name already carries the mark. The page must neither show it twice nor offer
        // it for editing.
        db.setGeneralSetting(QStringLiteral("targetsettings_1_name"), QStringLiteral("Board- active"));
        db.setGeneralSetting(QStringLiteral("targetsettings_2_name"), QStringLiteral("Other"));
        auto page = openPage<GeneralSettingsForm3>(db);
        QCOMPARE(page->getActiveTarget(), 1);
        page->tabWidget_2->setCurrentIndex(1);
        page->targetActions().at(2)->trigger();
        // The rename puts a line edit into the tab itself, as its left button, so the test finds
        // it by the tab's index.
        auto* edit = qobject_cast<QLineEdit*>(page->tabWidget_2->tabBar()->tabButton(1, QTabBar::LeftSide));
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("Board"));
        edit->setText(QStringLiteral("Renamed"));
        // The user goes to another tab before the edit ends.
        page->tabWidget_2->setCurrentIndex(2);
        // Sent by hand, since setText() does not end an edit. By now tab 2 is current, so a page
        // that asked for the current tab here would rename "Other".
        emit edit->editingFinished();
        // Target 1 is still the active one, so the mark is put back behind the new name.
        QCOMPARE(page->tabWidget_2->tabText(1), QStringLiteral("Renamed- active"));
        QCOMPARE(page->tabWidget_2->tabText(2), QStringLiteral("Other"));
        QVERIFY(!page->tabWidget_2->tabBar()->tabButton(1, QTabBar::LeftSide));
    }

    void targetMenuOffersUnsetOnlyOnTheActiveTab()
    {
        ObjectDataBase db;
        build(db);
        auto page = openPage<GeneralSettingsForm3>(db);
        // The added target is not made active, so tab 0 is the active one and tab 1 is not.
        page->targetActions().at(0)->trigger();
        for (int current : {0, 1}) {
            page->tabWidget_2->setCurrentIndex(current);
            // A new menu for each round, because fillTargetMenu() adds entries and a shared menu
            // would hold twelve the second time.
            QMenu menu;
            page->fillTargetMenu(&menu);
            QCOMPARE(menu.actions().size(), 6);
            QCOMPARE(menu.actions().at(1)->text(), QStringLiteral("Unset active target"));
            QCOMPARE(menu.actions().at(1)->isEnabled(), current == 0);
            // The last entry behaves the other way round: it is off on tab 0, which is both the
            // first and the active one, and on for tab 1.
            QCOMPARE(menu.actions().at(5)->isEnabled(), current != 0);
        }
    }

    // ---- ISO-TP and UDS ----

    void uncheckedIsoTpClearsItsItems()
    {
        ObjectDataBase db;
        build(db, 2);
        db.setGeneralSetting(QStringLiteral("isotp_supported"), QStringLiteral("1"));
        db.setGeneralSetting(QStringLiteral("isotp_client_con"), QStringLiteral("2,3"));
        db.setGeneralSetting(QStringLiteral("isotp_dyn_server_ind"), QStringLiteral("4"));
        auto page = openPage<GeneralSettingsForm3>(db);
        QVERIFY(page->gbISOTP->isChecked());
        QCOMPARE(cell(page->tblISOTPLine, 0), QStringLiteral("2"));
        page->gbISOTP->setChecked(false);
        page->saveData();
        // The ISO-TP switch is stored as "0" when it is off. The UDS client's switch is emptied
        // instead, as udsClientCount() checks.
        QCOMPARE(db.getGeneralSetting(QStringLiteral("isotp_supported")), QStringLiteral("0"));
        QCOMPARE(db.getGeneralSetting(QStringLiteral("isotp_client_con")), QStringLiteral(",3"));
        QCOMPARE(db.getGeneralSetting(QStringLiteral("isotp_dyn_server_ind")), QString());
        // An item the project lacks is not made.
        QVERIFY(!db.existsGeneralSetting(QStringLiteral("isotp_dyn_split_ind")));
    }

    void udsClientCount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // The typed text is read with the prefixes of C: 0x10 is 16, 010 is 1*8 = 8, and a text
        // that is no number counts as 0.
        QTest::newRow("hexadecimal") << "0x10" << "16";
        QTest::newRow("octal") << "010" << "8";
        QTest::newRow("no number") << "abc" << "0";
    }
    void udsClientCount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ObjectDataBase db;
        build(db);
        db.setGeneralSetting(QStringLiteral("udsclient_supported"), QStringLiteral("1"));
        db.setGeneralSetting(QStringLiteral("uds_client_cnt"), QStringLiteral("5"));
        auto page = openPage<GeneralSettingsForm3>(db);
        QVERIFY(page->gbUDSClient->isChecked());
        setCell(page->tblUDSClientline, 0, typed);
        box(page->tblUDSClient, 0)->setChecked(true);
        page->saveData();
        QCOMPARE(db.getGeneralSetting(QStringLiteral("uds_client_cnt")), stored);
        // The cell shows the number as it was stored, so "0x10" turns into 16 in front of the user
        // too.
        QCOMPARE(cell(page->tblUDSClientline, 0), stored);
        QCOMPARE(db.getGeneralSetting(QStringLiteral("uds_client_partial_download")), QStringLiteral("1"));
        // Unchecked: the switch is emptied, count and partial download stay.
        page->gbUDSClient->setChecked(false);
        page->saveData();
        QCOMPARE(db.getGeneralSetting(QStringLiteral("udsclient_supported")), QString());
        QCOMPARE(db.getGeneralSetting(QStringLiteral("uds_client_cnt")), stored);
        QCOMPARE(db.getGeneralSetting(QStringLiteral("uds_client_partial_download")), QStringLiteral("1"));
    }

    void oldServerVersionActivatesTheServer_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("active");
        // `active` is expected as soon as the page is open, `kept` only after a save. Versions 2
        // and 3 activate the server and are raised to 6; version 4 stays as it is and activates
        // nothing.
        QTest::addColumn<QString>("kept");
        QTest::newRow("3") << "3" << "1" << "6";
        QTest::newRow("2") << "2" << "1" << "6";
        QTest::newRow("4") << "4" << "" << "4";
    }
    void oldServerVersionActivatesTheServer()
    {
        QFETCH(QString, version);
        QFETCH(QString, active);
        QFETCH(QString, kept);
        ObjectDataBase db;
        build(db);
        db.setGeneralSetting(QStringLiteral("udsserver_version"), version);
        db.setGeneralSetting(QStringLiteral("udsserver_supported"), QStringLiteral("1"));
        auto page = openPage<GeneralSettingsForm3>(db);
        // Read before any save: opening the page on an old version writes this item by itself.
        QCOMPARE(db.getGeneralSetting(QStringLiteral("uds_server_active")), active);
        page->saveData();
        QCOMPARE(db.getGeneralSetting(QStringLiteral("udsserver_version")), kept);
        QCOMPARE(box(page->tblUDSline, 0)->isChecked(), active == QLatin1String("1"));
        // The row shows 6 even where the project keeps 4. It has no item flags, so a user cannot
        // edit it and the shown number is not taken for a change.
        QCOMPARE(page->tblUDS->item(4, 0)->text(), QStringLiteral("6"));
        QVERIFY(page->tabUDS->isEnabled());
        QCOMPARE(page->tblUDS->item(4, 0)->flags(), Qt::NoItemFlags);
    }

    void addressFormatEnablesItsRows_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("ids");
        QTest::addColumn<bool>("addresses");
        // `ids` stands for rows 1 to 3 of the table and `addresses` for rows 5 to 7. Each format
        // uses one of the groups or both, never neither.
        QTest::newRow("normal") << 0 << true << false;
        QTest::newRow("normal fixed") << 1 << false << true;
        QTest::newRow("extended") << 2 << true << true;
    }
    void addressFormatEnablesItsRows()
    {
        QFETCH(int, format);
        QFETCH(bool, ids);
        QFETCH(bool, addresses);
        ObjectDataBase db;
        build(db);
        db.setGeneralSetting(QStringLiteral("uds_ext_addressing"), QStringLiteral("1"));
        auto page = openPage<GeneralSettingsForm3>(db);
        QComboBox* combo = SettingsTable::comboBox(page->tblUDSline, 4, 0);
        // A combo box reports only a real change of its index. Going to another entry first makes
        // sure that the wanted one is reported, also for format 1, which the project already
        // holds.
        combo->setCurrentIndex(format == 0 ? 2 : 0);
        combo->setCurrentIndex(format);
        // The two groups are switched by different flags: the identifier rows lose the right to be
        // edited, the address rows are disabled.
        for (int row = 1; row <= 3; ++row)
            QCOMPARE(page->tblUDSline->item(row, 0)->flags().testFlag(Qt::ItemIsEditable), ids);
        for (int row = 5; row <= 7; ++row)
            QCOMPARE(page->tblUDSline->item(row, 0)->flags().testFlag(Qt::ItemIsEnabled), addresses);
        page->saveData();
        QCOMPARE(db.getGeneralSetting(QStringLiteral("uds_ext_addressing")), QString::number(format));
        // Inert rows are still stored.
        setCell(page->tblUDSline, 1, QStringLiteral("0x7e1"));
        // Setting the text of an item works whatever its flags are. With normal addressing this
        // row is the inert one, with normal fixed addressing it is the identifier row above.
        setCell(page->tblUDSline, 5, QStringLiteral("0x21"));
        page->saveData();
        QCOMPARE(db.getGeneralSetting(QStringLiteral("uds_physical_request_id")), QStringLiteral("0x7e1"));
        QCOMPARE(db.getGeneralSetting(QStringLiteral("uds_physical_request_ext_addr")), QStringLiteral("0x21"));
    }

    void unknownAddressFormatKeepsTheCombo()
    {
        ObjectDataBase db;
        build(db);
        // The combo has entries for 0 to 2 only, so this value has nothing to select.
        db.setGeneralSetting(QStringLiteral("uds_ext_addressing"), QStringLiteral("3"));
        auto page = openPage<GeneralSettingsForm3>(db);
        QCOMPARE(SettingsTable::comboBox(page->tblUDSline, 4, 0)->currentIndex(), 0);
        // The combo stands at entry 0 without the user having chosen it. Saving that as an edit
        // would turn the stored 3 into 0.
        page->saveData();
        QCOMPARE(db.getGeneralSetting(QStringLiteral("uds_ext_addressing")), QStringLiteral("3"));
    }

    void udsTabsHostTheUdsForms()
    {
        // The forms get a parent and are deleted with it, so these pointers are good only while
        // the page lives.
        QList<RecordingForm*> made;
        // The factories have to be in place before the page is made, because the page builds its
        // UDS tabs from them.
        for (UdsTabs::Tab tab : {UdsTabs::Tab::Services, UdsTabs::Tab::StaticIndication})
            UdsTabs::setFactory(tab, [&made](QWidget* parent) {
                made << new RecordingForm(parent);
                return made.last();
            });
        ObjectDataBase db;
        build(db, 2);
        auto page = openPage<GeneralSettingsForm3>(db);
        // Taken back at once: the lambdas refer to the local list `made`, and the page made at the
        // end of the test needs the tabs without a factory.
        for (UdsTabs::Tab tab : {UdsTabs::Tab::Services, UdsTabs::Tab::StaticIndication})
            UdsTabs::setFactory(tab, nullptr);
        // One form per tab, with the services form at 0 and the indication form at 1. The checks
        // below rely on that order.
        QCOMPARE(made.size(), 2);
        QCOMPARE(page->udsServicesForm()->objectName(), QStringLiteral("UDSServicesForm"));
        QCOMPARE(page->udsIndicationForm()->objectName(), QStringLiteral("UDSIndicationForm"));
        // Each reload hands the forms the database; the first save saves the indications.
        QVERIFY(!made.at(0)->databases.isEmpty());
        // The count equals the size only if each pointer handed over was this database, so a null
        // pointer in between would fail.
        QCOMPARE(made.at(0)->databases.count(&db), made.at(0)->databases.size());
        QCOMPARE(made.at(1)->databases.count(&db), made.at(1)->databases.size());
        QCOMPARE(made.at(1)->saves, 1);
        page->lineHandle(1);
        QCOMPARE(made.at(0)->lines.last(), quint8(1));
        // A change of line reaches the services form, but does not make it save.
        QCOMPARE(made.at(0)->saves, 0);
        // A refresh from the project hands the database over again and keeps the line.
        const int handed = made.at(0)->databases.size();
        page->updateData(change(ObjectDataBase::GeneralSettingsChanged, 1));
        QVERIFY(made.at(0)->databases.size() > handed);
        QCOMPARE(made.at(0)->lines.last(), quint8(1));

        // Without a factory the tabs hold empty pages of the same names.
        GeneralSettingsForm3 plain;
        QCOMPARE(plain.udsServicesForm()->objectName(), QStringLiteral("UDSServicesForm"));
        QVERIFY(!qobject_cast<RecordingForm*>(plain.udsIndicationForm()));
    }

    void hardwareFormFollowsTheLine()
    {
        ObjectDataBase db;
        build(db, 2);
        auto page = openPage<GeneralSettingsForm3>(db);
        QVERIFY(page->hardwareForm());
        // isHidden() tells whether the frame itself was hidden. isVisible() would be false in any
        // case while the page is not on screen.
        QVERIFY(page->frameHwMask->isHidden());
        page->hardwareForm()->setUIDefinitionFile(TestPaths::fixturesDir() + QStringLiteral("/uidefinition/hw.ini"));
        page->lineHandle(1);
        QCOMPARE(page->hardwareForm()->model()->index(1, 0).data().toString(), QStringLiteral("1"));
    }

    // ---- import ----

    void importCopiesThreeItems()
    {
        // The folder and the project in it are deleted at the end of the test. The inner block
        // ends the source database before the page reads the file.
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("other.pxap"));
        {
            ObjectDataBase source;
            build(source);
            source.setGeneralSetting(QStringLiteral("applicationheader"), QStringLiteral("app.h"));
            source.setGeneralSetting(QStringLiteral("generate_generation_counter"), QStringLiteral("1"));
            // Not one of the imported items. It is set in the source to show that the import
            // leaves it behind.
            source.setGeneralSetting(QStringLiteral("user_tx_cob"), QStringLiteral("9"));
            QVERIFY(source.saveDatabase(other));
        }
        ObjectDataBase db;
        build(db);
        // Set here but not in the source. The import takes over the empty value too, so this item
        // has to end up empty.
        db.setGeneralSetting(QStringLiteral("generate_string_defaults"), QStringLiteral("1"));
        auto page = openPage<GeneralSettingsForm3>(db);
        {
            // The block ends this answer before the second one is made further down, whose handler
            // would otherwise be cleared by this destructor.
            FileAnswer answer(other);
            page->btnImportSettings->click();
        }
        // Nothing calls saveData(): the import writes into the project directly.
        QCOMPARE(db.getGeneralSetting(QStringLiteral("applicationheader")), QStringLiteral("app.h"));
        QCOMPARE(db.getGeneralSetting(QStringLiteral("generate_generation_counter")), QStringLiteral("1"));
        QCOMPARE(db.getGeneralSetting(QStringLiteral("generate_string_defaults")), QString());
        QCOMPARE(db.getGeneralSetting(QStringLiteral("user_tx_cob")), QString());
        // The cell follows the project later than the click, so the check waits for it.
        QTRY_COMPARE(cell(page->tblGeneration, 9), QStringLiteral("app.h"));
        const QSettings settings = ToolSettings::settings();
        QCOMPARE(settings.value(QStringLiteral("General/importpath")).toString(), other);

        // The next dialog starts in that folder; a cancelled one changes nothing.
        FileAnswer cancel{QString()};
        page->btnImportSettings->click();
        // The remembered path names the file, while the dialog gets only its folder.
        QCOMPARE(cancel.folder, dir.path());
    }

    void importOfNoProjectChangesNothing()
    {
        QTemporaryDir dir;
        const QString garbage = dir.filePath(QStringLiteral("garbage.pxap"));
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a project");
        file.close();
        ObjectDataBase db;
        build(db);
        db.setGeneralSetting(QStringLiteral("applicationheader"), QStringLiteral("mine.h"));
        auto page = openPage<GeneralSettingsForm3>(db);
        // A path that no other step writes, so it shows at the end whether the failed import
        // touched the remembered one.
        ToolSettings::settings()
            .setValue(QStringLiteral("General/importpath"), QStringLiteral("/before/x.pxap"));
        // Has to exist before the click, because the failed import brings up a dialog and the test
        // could not go on with nobody to answer it.
        DialogAnswerer answerer;
        {
            FileAnswer answer(garbage);
            page->btnImportSettings->click();
        }
        // Exactly one message, and it names the file so that the user knows which one was refused.
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(answerer.texts.at(0).contains(QStringLiteral("garbage.pxap")));
        QCOMPARE(db.getGeneralSetting(QStringLiteral("applicationheader")), QStringLiteral("mine.h"));
        QCOMPARE(ToolSettings::settings()
                     .value(QStringLiteral("General/importpath"))
                     .toString(),
                 QStringLiteral("/before/x.pxap"));
    }

    void noTableOfTheIsoTpTabIsClipped_data()
    {
        QTest::addColumn<QString>("table");
        for (const char* name :
             {"tblISOTPLine", "tblISOTP", "tblUDSline", "tblUDS", "tblUDSClientline", "tblUDSClient"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // On a page of the window's usual size the header text and every cell
    // widget (the address-format combo with its longest entry, the check
    // boxes) fit in the value column, also in the narrow client group.
    void noTableOfTheIsoTpTabIsClipped()
    {
        QFETCH(QString, table);
        GeneralSettingsForm3 page;
        page.resize(1180, 600);
        // The tab is brought to the front before the page is shown, since tables on a hidden tab
        // are not laid out and would have no useful widths.
        page.tabWidget->setCurrentWidget(page.tab_10);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();  // the headers stretch their sections after the first layout
        auto* view = page.tab_10->findChild<QTableWidget*>(table);
        QVERIFY(view);
        const int headerText = view->horizontalHeader()->sectionSizeHint(0);
        QVERIFY2(view->viewport()->width() >= headerText,
                 qPrintable(QStringLiteral("header %1 < %2").arg(view->viewport()->width()).arg(headerText)));
        // Rows without a cell widget hold plain text and are passed over; only combo and check
        // boxes can be cut off as widgets.
        for (int row = 0; row < view->rowCount(); ++row) {
            QWidget* cell = view->cellWidget(row, 0);
            if (!cell)
                continue;
            QVERIFY2(cell->width() >= cell->sizeHint().width(),
                     qPrintable(QStringLiteral("row %1: %2 < %3").arg(row).arg(cell->width()).arg(cell->sizeHint().width())));
            // QRect::right() is the last pixel inside the widget. In a viewport 200 wide a widget
            // may end at 199, so the comparison is a strict one.
            QVERIFY2(cell->geometry().right() < view->viewport()->width(),
                     qPrintable(QStringLiteral("row %1 ends at %2 of %3")
                                    .arg(row).arg(cell->geometry().right()).arg(view->viewport()->width())));
        }
        if (table == QLatin1String("tblUDSline")) {
            auto* combo = qobject_cast<QComboBox*>(view->cellWidget(GeneralSettingsRows::AddressFormatRow, 0));
            QVERIFY(combo);
            // Makes sure that the long entry is really in the combo, as the width check above
            // would mean little without it.
            QCOMPARE(combo->itemText(1), QStringLiteral("Normal Fixed Addressing"));
        }
    }

    void expertModeEnablesImport()
    {
        GeneralSettingsForm3 page;
        // Both directions are set explicitly, so the test does not depend on the state a new page
        // starts in.
        page.handleExpertMode(false);
        QVERIFY(!page.btnImportSettings->isEnabled());
        page.handleExpertMode(true);
        QVERIFY(page.btnImportSettings->isEnabled());
    }
};

// Makes the QApplication that the widgets need. The moc file comes last, since the Q_OBJECT
// classes are defined in this source file and not in a header.
QTEST_MAIN(TestGeneralSettingsForm)
#include "tst_generalsettingsform.moc"
