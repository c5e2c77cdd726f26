/*
 * Tests the CANopen stack settings page against a real project database. A test usually builds a
 * project, opens the page on it with openPage, edits the widgets directly and then reads the
 * stored settings back. Edits stay in the widgets until saveData or a line switch through
 * lineHandle writes them. The tables are addressed by row and column number, so inserting or
 * moving a row in the page means changing the numbers here too.
 */
#include "framework/filedialogs.h"
#include "definetestsupport.h"
#include "guitestsupport.h"
#include "objdictfixture.h"
#include "projectsettings/canopenstacksettingsform.h"
#include "projectsettings/settingstable.h"
#include "settingsfixture.h"
#include "testpaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace settingsfixture;

namespace {

using Page = CANopenStackSettingsFormV4;

// Column 1 of the optional services holds the boxes. The tests use row 0 for LSS, row 4 for SDO
// block transfer and row 8 for the SDO client queue.
QCheckBox* optionalBox(Page& page, int row)
{
    return SettingsTable::checkBox(page.tblOptional, row, 1);
}

QComboBox* nmtCombo(Page& page)
{
    return SettingsTable::comboBox(page.tblCANopenLine, 0, 1);
}

// Returns the stored text for the whole project, such as "1,0" for two lines;
// getGeneralSettingForLine picks the part of one line.
QString item(ObjectDataBase& db, const char* name)
{
    return db.getGeneralSetting(QLatin1String(name));
}

} // namespace

class TestCANopenStackSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void lineSwitchStoresTheLineLeft()
    {
        ObjectDataBase db;
        build(db, 3);
        auto page = openPage<Page>(db);
        page->lineHandle(1);
        QCOMPARE(page->lblLineIndicator->text(), QStringLiteral("line 1"));
        QCOMPARE(page->gbServer->title(), QStringLiteral("USDO Server (line 1)"));
        QCOMPARE(page->gbClient->title(), QStringLiteral("USDO Client (line 1)"));
        page->tblCANopenLine->item(1, 1)->setText(QStringLiteral("7"));
        page->lineHandle(2);
        QCOMPARE(db.getGeneralSettingForLine(QStringLiteral("co_node_id"), 1), QStringLiteral("7"));
        QCOMPARE(db.getGeneralSettingForLine(QStringLiteral("co_node_id"), 0), QString());
        QCOMPARE(db.getGeneralSettingForLine(QStringLiteral("co_node_id"), 2), QString());
        QCOMPARE(page->tblCANopenLine->item(1, 1)->text(), QString());

        page->updateData(change(ObjectDataBase::NodeRemoved, 2));
        QCOMPARE(page->currentLine(), quint8(0));
        page->lineHandle(1);
        QCOMPARE(page->tblCANopenLine->item(1, 1)->text(), QStringLiteral("7"));
    }

    void reloadOfTheWholeProjectShowsTheLineShown()
    {
        ObjectDataBase db;
        build(db, 3);
        db.setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("1,2,3"));
        auto page = openPage<Page>(db);
        page->lineHandle(2);
        // The unsaved 9 serves as a marker: a reload would replace it with the stored 3.
        page->tblCANopenLine->item(1, 1)->setText(QStringLiteral("9"));
        // Another kind for another line changes nothing.
        page->updateData(change(ObjectDataBase::IndexChanged, 1));
        QCOMPARE(page->tblCANopenLine->item(1, 1)->text(), QStringLiteral("9"));
        // A restored project (undo) comes as DatabaseReloaded with line 0.
        db.setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("1,2,4"));
        page->updateData(change(ObjectDataBase::DatabaseReloaded));
        QCOMPARE(page->tblCANopenLine->item(1, 1)->text(), QStringLiteral("4"));
        page->tblCANopenLine->item(1, 1)->setText(QStringLiteral("8"));
        // Reset throws away the unsaved 8 and reads the stored 4 again.
        page->btnResetChanges->click();
        QCOMPARE(page->tblCANopenLine->item(1, 1)->text(), QStringLiteral("4"));
    }

    void lineTypeEnablesThePage_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("enabled");
        // The types travel as int and are turned back with lineTypeOf, so the enum need not be
        // known to the meta type system.
        QTest::newRow("CANopen") << int(LineType::CANopen) << true;
        QTest::newRow("J1939") << int(LineType::J1939) << false;
        QTest::newRow("CANopen and J1939") << int(LineType::CANopenJ1939) << true;
        QTest::newRow("CANopen and raw CAN") << int(LineType::CANopenRawCan) << true;
        QTest::newRow("raw CAN") << int(LineType::RawCan) << false;
    }
    void lineTypeEnablesThePage()
    {
        QFETCH(int, type);
        QFETCH(bool, enabled);
        ObjectDataBase db;
        build(db, 1, lineTypeOf(type));
        auto page = openPage<Page>(db);
        QCOMPARE(page->isEnabled(), enabled);
        db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("x"));
        page->updateData(change(ObjectDataBase::IndexChanged, 0));
        QVERIFY(!page->isEnabled());
    }

    // Each row gives a stored text, what the page shows for it and what a save writes after the
    // user has changed it. A null stored text means that the setting does not exist, which is not
    // the same as an empty one.
    void encodings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("shown");
        // The text a save stores once the user turned the box over (null: no box).
        QTest::addColumn<QString>("turned");
        QTest::newRow("nmt of a later line") << "nmtmaster" << "1" << 2 << "1" << QString();
        // No entry of the combo box matches 3, so nothing is selected. The save without an edit
        // must still keep the 3 and not write the empty selection.
        QTest::newRow("nmt without entry") << "nmtmaster" << "3" << 0 << "-1" << QString();
        // Blanks around the number are ignored for this box, whereas the USDO switch below needs
        // the exact text "1" and reads " 1" as off.
        QTest::newRow("box with blanks") << "lss_supported" << " 1 " << 0 << "true" << "0";
        // A switch is on from 1, as gen_define.h reads it.
        QTest::newRow("box 2") << "lss_supported" << "2" << 0 << "true" << "0";
        QTest::newRow("box yes") << "lss_supported" << "yes" << 0 << "false" << "1";
        QTest::newRow("overwrite 2") << "overwrite_predef" << "2" << 0 << "true" << "0";
        // This switch is on by default: a missing or unreadable value counts as on and 0 turns it
        // off.
        QTest::newRow("dynamic missing") << "enable_dynamic" << QString() << 0 << "true" << "0";
        QTest::newRow("dynamic no number") << "enable_dynamic" << "abc" << 0 << "true" << "0";
        QTest::newRow("dynamic 0") << "enable_dynamic" << "0" << 0 << "false" << "1";
        QTest::newRow("usdo with blank") << "usdo_server_enabled" << " 1" << 0 << "false" << "1";
        QTest::newRow("usdo exactly 1") << "usdo_client_enabled" << "1" << 0 << "true" << "0";
        QTest::newRow("srd function") << "fct_srd" << "mySrd" << 0 << "mySrd" << QString();
    }
    // Runs in three steps: compare what the page shows, save without an edit and expect the stored
    // text unchanged, then turn the switch over and expect the new text. The setting name selects
    // the widget, and a name without a branch of its own is looked up in row 10 of the
    // indications, so a new setting in the table needs a branch here.
    void encodings()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(int, line);
        QFETCH(QString, shown);
        QFETCH(QString, turned);
        ObjectDataBase db;
        // One line more than the index, so that the line shown later exists.
        build(db, line + 1);
        if (!stored.isNull())
            db.setGeneralSetting(name, stored);
        auto page = openPage<Page>(db);
        page->lineHandle(quint8(line));
        QString state;
        if (name == QLatin1String("nmtmaster"))
            state = QString::number(nmtCombo(*page)->currentIndex());
        else if (name == QLatin1String("lss_supported"))
            state = optionalBox(*page, 0)->isChecked() ? "true" : "false";
        else if (name == QLatin1String("overwrite_predef"))
            state = SettingsTable::checkBox(page->tblCANopenLine, 3, 1)->isChecked() ? "true" : "false";
        else if (name == QLatin1String("enable_dynamic"))
            state = page->cbDynamicIndication->isChecked() ? "true" : "false";
        else if (name == QLatin1String("usdo_server_enabled"))
            state = page->gbServer->isChecked() ? "true" : "false";
        else if (name == QLatin1String("usdo_client_enabled"))
            state = page->gbClient->isChecked() ? "true" : "false";
        else
            state = page->tblIndications->item(10, 1)->text();
        QCOMPARE(state, shown);
        // A save without an edit keeps the stored text, however it reads.
        page->saveData();
        // A save must not create a setting that was missing, even if the page shows a default for
        // it.
        QCOMPARE(db.existsGeneralSetting(name), !stored.isNull());
        QCOMPARE(db.getGeneralSetting(name), stored.isNull() ? QString() : stored);
        if (turned.isNull())
            return;
        if (name == QLatin1String("lss_supported"))
            optionalBox(*page, 0)->click();
        else if (name == QLatin1String("overwrite_predef"))
            SettingsTable::checkBox(page->tblCANopenLine, 3, 1)->click();
        else if (name == QLatin1String("enable_dynamic"))
            page->cbDynamicIndication->click();
        else if (name == QLatin1String("usdo_server_enabled"))
            page->gbServer->setChecked(!page->gbServer->isChecked());
        else
            page->gbClient->setChecked(!page->gbClient->isChecked());
        page->saveData();
        QCOMPARE(db.getGeneralSettingForLine(name, quint8(line)), turned);
    }


    // Block transfer in row 4 governs the rows below it. Switching it on fills in the defaults 32
    // and 64 and unlocks the cells; these defaults reach the project only if the switch is on at
    // the time of a save.
    void blockTransferGovernsItsRows()
    {
        ObjectDataBase db;
        build(db);
        auto page = openPage<Page>(db);
        QVERIFY(!db.existsGeneralSetting(QStringLiteral("sdo_blocktransfer_block_size")));
        // While block transfer is off the cell has no flags at all, so it can be neither selected
        // nor edited.
        QCOMPARE(page->tblOptional->item(5, 1)->flags(), Qt::NoItemFlags);
        optionalBox(*page, 4)->setChecked(true);
        QCOMPARE(page->tblOptional->item(5, 1)->text(), QStringLiteral("32"));
        QCOMPARE(page->tblOptional->item(6, 1)->text(), QStringLiteral("64"));
        QVERIFY(page->tblOptional->item(5, 1)->flags().testFlag(Qt::ItemIsEditable));
        QVERIFY(optionalBox(*page, 7)->isEnabled());
        optionalBox(*page, 4)->setChecked(false);
        QVERIFY(!optionalBox(*page, 7)->isEnabled());
        // The second save runs on the state the first one left behind and must not add the
        // defaults either.
        for (int i = 0; i < 2; ++i)
            page->saveData();
        QVERIFY(!db.existsGeneralSetting(QStringLiteral("sdo_blocktransfer_block_size")));
        QVERIFY(!db.existsGeneralSetting(QStringLiteral("sdo_blocktransfer_crc_supported")));
        // Turned on and off again: the project keeps what it had.
        QVERIFY(!db.existsGeneralSetting(QStringLiteral("sdo_blocktransfer_supported")));

        // Counterpart to the checks above: with the switch left on, the same defaults are now
        // stored.
        optionalBox(*page, 4)->setChecked(true);
        page->saveData();
        QCOMPARE(item(db, "sdo_blocktransfer_block_size"), QStringLiteral("32"));
        QCOMPARE(item(db, "sdo_blocktransfer_min_data"), QStringLiteral("64"));
    }

    void clientQueueGovernsItsLength()
    {
        ObjectDataBase db;
        build(db);
        db.setGeneralSetting(QStringLiteral("sdo_client_queue_supported"), QStringLiteral("1"));
        db.setGeneralSetting(QStringLiteral("sdo_client_queue_size"), QStringLiteral("4"));
        auto page = openPage<Page>(db);
        QVERIFY(page->tblOptional->item(9, 1)->flags().testFlag(Qt::ItemIsEditable));
        optionalBox(*page, 8)->setChecked(false);
        QCOMPARE(page->tblOptional->item(9, 1)->flags(), Qt::NoItemFlags);
        // Setting the text from code bypasses the locked cell. The save has to ignore the 9,
        // because the queue is off, and keep the stored 4 while it writes the switch itself as
        // "0".
        page->tblOptional->item(9, 1)->setText(QStringLiteral("9"));
        page->saveData();
        QCOMPARE(item(db, "sdo_client_queue_size"), QStringLiteral("4"));
        QCOMPARE(item(db, "sdo_client_queue_supported"), QStringLiteral("0"));
    }

    void dynamicIndicationShowsTheCounts()
    {
        ObjectDataBase db;
        build(db);
        auto page = openPage<Page>(db);
        // The project has no enable_dynamic entry, so the page starts with dynamic indications on
        // and the count column visible. The click turns them off and hides it.
        QVERIFY(!page->tblIndications->isColumnHidden(0));
        page->cbDynamicIndication->click();
        QVERIFY(page->tblIndications->isColumnHidden(0));
        // The click alone changes only the page; the "0" appears in the project with the save.
        QCOMPARE(item(db, "enable_dynamic"), QString());
        page->saveData();
        QCOMPARE(item(db, "enable_dynamic"), QStringLiteral("0"));
        for (int row : {4, 12, 13, 14, 36, 37})
            QVERIFY(page->tblIndications->isRowHidden(row));
        // Hidden rows keep their numbers, so these two headers tie the row numbers in this test to
        // known entries.
        QCOMPARE(page->tblIndications->verticalHeaderItem(15)->text(), QStringLiteral("PDO Update Event"));
        QCOMPARE(page->tblIndications->verticalHeaderItem(38)->text(), QStringLiteral("ID Negotiation Event"));
        // Column 0 holds the counts and column 1 the function names. The rows here have a locked
        // count, those in the next loop a locked function name.
        for (int row : {1, 20, 21, 22})
            QCOMPARE(page->tblIndications->item(row, 0)->flags(), Qt::NoItemFlags);
        for (int row : {5, 6, 9, 19, 23, 35, 38})
            QCOMPARE(page->tblIndications->item(row, 1)->flags(), Qt::NoItemFlags);
    }

    // Rows 26 and 27 both show event_led. The count is edited in row 26, and row 27 mirrors it in
    // a locked cell, while the function name of row 27 is stored on its own as fct_led_green.
    void ledRowsShareOneCount()
    {
        ObjectDataBase db;
        build(db);
        db.setGeneralSetting(QStringLiteral("event_led"), QStringLiteral("2"));
        auto page = openPage<Page>(db);
        QTableWidget* table = page->tblIndications;
        QCOMPARE(table->item(27, 0)->text(), QStringLiteral("2"));
        QCOMPARE(table->item(27, 0)->flags(), Qt::NoItemFlags);
        table->item(26, 0)->setText(QStringLiteral("5"));
        QCOMPARE(table->item(27, 0)->text(), QStringLiteral("5"));
        table->item(27, 1)->setText(QStringLiteral("greenLed"));
        page->saveData();
        QCOMPARE(item(db, "event_led"), QStringLiteral("5"));
        QCOMPARE(item(db, "fct_led_green"), QStringLiteral("greenLed"));
    }

    void expertModeKeepsTheSleepSelection()
    {
        ObjectDataBase db;
        build(db);
        db.setGeneralSetting(QStringLiteral("sleep_mode_selection"), QStringLiteral("1"));
        auto page = openPage<Page>(db);
        QComboBox* sleep = SettingsTable::comboBox(page->tblOptional, 2, 1);
        // Expert mode goes on, off and on again, because disabling the combo box must not lose its
        // selection. The box in row 0 stays usable in both modes.
        for (bool expert : {true, false, true}) {
            page->handleExpertMode(expert);
            QCOMPARE(sleep->currentIndex(), 1);
            QCOMPARE(sleep->isEnabled(), expert);
            QCOMPARE(nmtCombo(*page)->isEnabled(), expert);
            QCOMPARE(page->btnImportSettings->isEnabled(), expert);
            QCOMPARE(page->tblIndications->isEnabled(), expert);
            QVERIFY(optionalBox(*page, 0)->isEnabled());
        }
        page->saveData();
        QCOMPARE(item(db, "sleep_mode_selection"), QStringLiteral("1"));
    }

    void widgetTreeNamesAndRows()
    {
        // The page is created without a database here, so texts, hidden rows and tool tips must
        // come from its construction alone.
        Page page;
        QCOMPARE(page.tabWidget->currentIndex(), 0);
        QCOMPARE(page.tabWidget->tabText(1), QStringLiteral("optional CANopen Services"));
        // A hidden row still counts, which is why the next visible entry is addressed as row 27.
        QVERIFY(page.tblOptional->isRowHidden(26));
        QCOMPARE(page.tblOptional->item(27, 0)->text(), QStringLiteral("ID Negotiation supported"));
        QCOMPARE(page.tblOptional->item(30, 0)->text(), QStringLiteral("Flying Master supported"));
        QCOMPARE(page.tblOptional->item(6, 0)->text(), QStringLiteral("SDO Block Transfer use for data  of [n] bytes or larger"));
        QVERIFY(optionalBox(page, 0)->toolTip().endsWith(QStringLiteral("Sets CO_LSS_SUPPORTED.</html>")));
        QVERIFY(optionalBox(page, 30)->toolTip().isEmpty());
        QVERIFY(page.tblUsdoDomain->isRowHidden(1));
        QVERIFY(SettingsTable::checkBox(page.tblUsdoDomain, 2, 0));
        QCOMPARE(nmtCombo(page)->itemData(2).toInt(), 2);
        // Without a database nothing happens.
        page.saveData();
        page.lineHandle(3);
        QCOMPARE(page.currentLine(), quint8(0));
    }

    // The source project mixes settings that the import takes with others that it must leave
    // alone, and the target has values of its own, so that copied, cleared and untouched settings
    // can be told apart.
    void importCopiesTheStackSettings()
    {
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("other.pxap"));
        {
            ObjectDataBase source;
            build(source, 2);
            for (const auto& entry : QList<QPair<const char*, const char*>>{{"nmtmaster", "1,0"},
                                                                           {"lss_supported", "1"},
                                                                           {"fct_can", "theirs"},
                                                                           {"usdo_server_cnt", "3"},
                                                                           {"limit_check", "1"},
                                                                           {"user_defines", "#define A 1"}})
                source.setGeneralSetting(QLatin1String(entry.first), QLatin1String(entry.second));
            QVERIFY(source.saveDatabase(other));
        }
        ObjectDataBase db;
        build(db, 2);
        db.setGeneralSetting(QStringLiteral("sdo_blocktransfer_min_data"), QStringLiteral("100"));
        db.setGeneralSetting(QStringLiteral("fct_can"), QStringLiteral("mine"));
        auto page = openPage<Page>(db);
        page->lineHandle(1);
        // The handler answers the file dialog with the prepared path, so the click does not wait
        // for a user. It refers to a local variable and is removed right after the click, before
        // that variable goes out of scope.
        FileDialogs::setHandler([&](FileDialogs::Kind, const QString&, const QString&, const QString&) { return other; });
        page->btnImportSettings->click();
        FileDialogs::setHandler(nullptr);
        // Fixes the size of the import list; adding or removing an imported setting means changing
        // this number.
        QCOMPARE(CANopenStackSettingsFormV4::importedItems().size(), 40);
        QCOMPARE(item(db, "nmtmaster"), QStringLiteral("1,0"));
        QCOMPARE(item(db, "user_defines"), QStringLiteral("#define A 1"));
        // The source has no such setting, so the import clears the 100 stored here instead of
        // keeping it.
        QCOMPARE(item(db, "sdo_blocktransfer_min_data"), QString());
        // Function names are not imported: "mine" stays although the source holds "theirs". The
        // next two checks show that limit_check and usdo_server_cnt are not taken over either.
        QCOMPARE(item(db, "fct_can"), QStringLiteral("mine"));
        QCOMPARE(item(db, "limit_check"), QString());
        QVERIFY(item(db, "usdo_server_cnt").isEmpty());
        // The notices of the copy reload the page; the line switch then
        // stores what the page shows.
        QTRY_VERIFY(optionalBox(*page, 0)->isChecked());
        // The wait above matters, because a switch before the reload would store the old contents
        // of the widgets over the imported values.
        page->lineHandle(0);
        QCOMPARE(item(db, "lss_supported"), QStringLiteral("1"));
        QCOMPARE(item(db, "nmtmaster"), QStringLiteral("1,0"));
    }

    // The page's edit reaches the generated code through the console program.
    void editedNodeIdIsGenerated()
    {
        // Covers the whole way from a table cell to the generated header: the page edits the node
        // id, the project is saved, and a separate program generates from that file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nodeid.pxap"));
        {
            ObjectDataBase db;
            QVERIFY(ObjDictFixture::buildProject(db));
            QVERIFY(DefineTest::generateBesideProject(db));
            for (const char* buffer : {"receivebuffersize", "transmitbuffersize"})
                db.setGeneralSetting(QLatin1String(buffer), QStringLiteral("10"));
            db.setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("10000"));
            db.setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("1"));
            auto page = openPage<Page>(db);
            QCOMPARE(page->tblCANopenLine->item(1, 1)->text(), QStringLiteral("1"));
            // The 5 differs from the 1 stored before, so finding it in the header proves that the
            // edit arrived and not the earlier value.
            page->tblCANopenLine->item(1, 1)->setText(QStringLiteral("5"));
            page->saveData();
            // The console program sees only the file, so the save has to come after saveData and
            // before the run.
            QVERIFY(db.saveDatabase(path));
        }
        // A console program that could not be run skips the test; one that ran but produced no
        // header fails it and shows its output.
        const DefineTest::ConsoleRun run = DefineTest::generateWithConsole(path, dir.path());
        if (!run.ran)
            QSKIP("ozl_cli is not built");
        const QString& text = run.header;
        QVERIFY2(!text.isEmpty(), qPrintable(run.output));
        // Accepts 5 as well as 5u, and the word boundary keeps a value such as 50 from matching.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("#define\\s+CO_NODE_IDS\\s+5u?\\b"))),
                 qPrintable(text.left(4000)));
    }
};

QTEST_MAIN(TestCANopenStackSettings)
#include "tst_canopenstacksettings.moc"
