/*
 * Drives the EnergyBus device page and its selection dialog and checks what ends up in the project
 * database. Most tests come in pairs: a _data slot lists seed settings, actions and expected
 * results, and the slot of the same name fetches one row, builds a fresh PageFixture from the
 * settings, acts on the page and compares the tree entries, the attribute cells and the stored
 * "item=value" pairs. Device numbers run through everything: they lead the tree entry and are part
 * of item names such as bat_2_req_lim_support, so adding or deleting a device has to move its
 * items too. An attribute edit stays in the table until a further click on a device saves it.
 * DialogAnswerer has to be set up before a click that opens a dialog.
 */
#include "ebfixture.h"
#include "energybus/ebnumberdelegate.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace ebfixture;

namespace {

// The kind without its number. Tree entries and device_N values put the number in front, as in "1
// EnergyBus Controller", so tests compare with endsWith or add the number themselves.
const QString kEbc = QStringLiteral("EnergyBus Controller");
// The item the page sets to "1" when a stored value changes. Tests expect it to be absent or empty
// when nothing differed, and a seeded "0" to stay "0" after a cancelled add.
const QString kMarker = QStringLiteral("modificationWithoutApply");

// Column 0 holds the label and column 1 the value. The result is null when the cell has a check
// box, has no widget or does not exist (row -1), and callers use that to choose how to read or
// edit the cell.
QComboBox* comboAt(QTableWidget* table, int row)
{
    return qobject_cast<QComboBox*>(table->cellWidget(row, 1));
}

// The items `present` ("item=value") hold their values; `absent` are gone.
void checkItems(ObjectDataBase& db, const QStringList& present, const QStringList& absent)
{
    const Items items = energyBusItems(db);
    const Items expected = parseItems(present);
    // The "<missing>" default keeps an item that is not stored apart from one stored with an empty
    // value. A failing QCOMPARE leaves just this function, so callers have to ask
    // QTest::currentTestFailed() before they go on.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(items.value(it.key(), "<missing>"), it.value());
    for (const QString& key : absent)
        QVERIFY2(!items.contains(key), qPrintable(key));
}

} // namespace

// The EnergyBus configurator page: device selection, device list editing,
// device attributes, loading and the Apply mark.
class TestEBQuorrel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, before the first test function, so the application setup is in
    // place when the fixtures create widgets.
    void initTestCase() { setUpEnergyBusApplication(); }

    void selectionDialog_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("selected");
        // Index -1 fails the "index >= 0" test, so the combo box keeps the entry it opened with
        // and Ok returns that one.
        QTest::newRow("Ok untouched") << -1 << true << "Battery";
        QTest::newRow("active manufacturer device") << 8 << true << "Manufacturer specific device (active)";
        // Entry 4 is selected before Cancel, yet the selected device has to be empty: a rejected
        // dialog must not hand out its current choice.
        QTest::newRow("cancel after a change") << 4 << false << "";
    }
    void selectionDialog()
    {
        QFETCH(int, index);
        QFETCH(bool, accept);
        QFETCH(QString, selected);
        EBDeviceSelectionDialog dialog;
        // Nine entries have the indexes 0 to 8, so the row with index 8 picks the last one.
        QCOMPARE(dialog.comboBox->count(), 9);
        if (index >= 0)
            dialog.comboBox->setCurrentIndex(index);
        // The dialog is never executed. Clicking the button directly emits its signals at once, so
        // the result can be read on the next lines.
        dialog.buttonBox->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        QCOMPARE(dialog.selectedDevice(), selected);
        QCOMPARE(dialog.result(), accept ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    // The EnergyBus edition puts the page first in its tool box, on the
    // project database.
    void windowShowsThePage()
    {
        WindowFixture fixture({"ozl", "-hidden"}, QStringLiteral("1"));
        // The settings are written after the window was built, so the page has to pick them up
        // from the database by itself.
        fixture.database.setEnergyBusSetting("device_cnt", "1");
        fixture.database.setEnergyBusSetting("device_1", "1 Battery");
        auto* page = qobject_cast<EBQuorrel*>(fixture.window->page(QStringLiteral("EnergyBus Device Settings")));
        QVERIFY(page);
        // value(0) gives an empty string for an empty list, so a missing tool box fails the
        // comparison instead of crashing.
        QCOMPARE(fixture.window->toolBoxTitles().value(0), QStringLiteral("EnergyBus Device Settings"));
        // QTRY_COMPARE keeps the event loop running until the count fits or the time is up, as the
        // tree need not be filled as soon as the settings are written.
        QTRY_COMPARE(page->form()->trDevices->topLevelItemCount(), 1);
        QCOMPARE(page->form()->trDevices->topLevelItem(0)->text(0), QStringLiteral("1 Battery"));
    }

    // Columns: the seed settings, the kinds added one after the other, the complete tree
    // afterwards, items that must be stored, items that must not be, and the message texts in the
    // order they appear.
    void addDevices_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("adds");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QStringList>("messages");

        // The second Battery is added last but becomes number 3, next to the first one, which
        // pushes Display from 3 to 4. No manufacturer device is added, so
        // manufacturer_functionality must not appear.
        QTest::newRow("sorted and numbered")
            << QStringList() << QStringList{kEbc, "Battery", "Display", "Battery"}
            << QStringList{"1 EnergyBus Controller", "2 Battery", "3 Battery", "4 Display"}
            << QStringList{"device_cnt=4", "device_4=4 Display", "modificationWithoutApply=1"}
            << QStringList{"manufacturer_functionality"} << QStringList();
        // The new controller takes number 1, so Battery goes from 1 to 2 and Display from 2 to 3.
        QTest::newRow("the controller goes first")
            << deviceList({"1 Battery", "2 Display"}) << QStringList{kEbc}
            << QStringList{"1 EnergyBus Controller", "2 Battery", "3 Display"} << QStringList{"device_3=3 Display"}
            << QStringList() << QStringList();
        // The Battery takes number 2 and the security device moves to 3, so sec_2_kind=1 has to
        // become sec_3_kind=1 with the old name gone. The new Battery gets no limiting item of its
        // own.
        QTest::newRow("a security kind moves with its device")
            << deviceList({"1 EnergyBus Controller", "2 Security Device/Extension"}) + QStringList{"sec_2_kind=1"}
            << QStringList{"Battery"}
            << QStringList{"1 EnergyBus Controller", "2 Battery", "3 Security Device/Extension"}
            << QStringList{"sec_3_kind=1"} << QStringList{"sec_2_kind", "bat_2_req_lim_support"} << QStringList();
        // Both devices move up by one behind the controller. The motor item holds "0", which shows
        // that a stored zero is carried along like a one and not dropped as if it were unset.
        QTest::newRow("battery and motor attributes move with their devices")
            << deviceList({"1 Battery", "2 Motor Controller Unit"})
                   + QStringList{"bat_1_req_lim_support=1", "mcu_2_lim_support=0"}
            << QStringList{kEbc}
            << QStringList{"1 EnergyBus Controller", "2 Battery", "3 Motor Controller Unit"}
            << QStringList{"bat_2_req_lim_support=1", "mcu_3_lim_support=0"}
            << QStringList{"bat_1_req_lim_support", "mcu_2_lim_support"} << QStringList();
        // The converter lands behind the security device, which stays number 3. Its kind must
        // neither move to sec_4_kind nor be lost.
        QTest::newRow("a security device that keeps its number keeps its kind")
            << deviceList({"1 Battery", "2 Display", "3 Security Device/Extension"}) + QStringList{"sec_3_kind=1"}
            << QStringList{"Voltage Converter"}
            << QStringList{"1 Battery", "2 Display", "3 Security Device/Extension", "4 Voltage Converter"}
            << QStringList{"sec_3_kind=1"} << QStringList{"sec_4_kind"} << QStringList();
        // The second passive device is refused with a message, but the active one after it is
        // still accepted as number 2: the limit counts each of the two kinds separately.
        QTest::newRow("manufacturer devices")
            << QStringList()
            << QStringList{"Manufacturer specific device (passive)", "Manufacturer specific device (passive)",
                           "Manufacturer specific device (active)"}
            << QStringList{"1 Manufacturer specific device (passive)", "2 Manufacturer specific device (active)"}
            << QStringList{"manufacturer_functionality=1"} << QStringList()
            << QStringList{"Only up to 1 instances of Manufacturer specific device (passive) are supported. A 2nd "
                           "one cannot be added."};
        // Devices 10 and 11 are the two motor controllers. The page has to skip both digits to
        // recognise the kind; otherwise it would not count them and would accept a third. The
        // refusal leaves the mark unset.
        QTest::newRow("two-digit numbers count towards the limit")
            << deviceList({"1 Battery", "2 Battery", "3 Display", "4 Display", "5 Load Monitoring Device",
                           "6 Load Monitoring Device", "7 Manufacturer specific device (passive)",
                           "8 Manufacturer specific device (active)", "9 EnergyBus Controller",
                           "10 Motor Controller Unit", "11 Motor Controller Unit"})
            << QStringList{"Motor Controller Unit"}
            << QStringList{"1 Battery", "2 Battery", "3 Display", "4 Display", "5 Load Monitoring Device",
                           "6 Load Monitoring Device", "7 Manufacturer specific device (passive)",
                           "8 Manufacturer specific device (active)", "9 EnergyBus Controller",
                           "10 Motor Controller Unit", "11 Motor Controller Unit"}
            << QStringList() << QStringList{kMarker}
            << QStringList{"Only up to 2 instances of Motor Controller Unit are supported. A 3rd one cannot be added."};
        // A second controller is refused with its own wording, "Only one instance of", where the
        // other limits say "Only up to N instances of".
        QTest::newRow("one controller")
            << deviceList({"1 EnergyBus Controller"}) << QStringList{kEbc} << QStringList{"1 EnergyBus Controller"}
            << QStringList() << QStringList{kMarker}
            << QStringList{"Only one instance of EnergyBus Controller is supported. A 2nd one cannot be added."};
        // The empty kind stands for a cancelled selection. The mark is seeded with "0" to show
        // that cancelling leaves even an existing mark as it was.
        QTest::newRow("cancelled") << deviceList({"1 Battery"}) + QStringList{"modificationWithoutApply=0"}
                                   << QStringList{QString()} << QStringList{"1 Battery"}
                                   << QStringList{"modificationWithoutApply=0"} << QStringList() << QStringList();
    }
    void addDevices()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, adds);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(QStringList, messages);

        PageFixture fixture(settings);
        DialogAnswerer answerer;
        for (const QString& kind : adds) {
            const Items before = energyBusItems(fixture.db);
            // The number of messages so far. If it has grown after the click, this add was
            // refused.
            const int shown = answerer.texts.size();
            // The kind is captured by value, so the handler keeps its own copy when the loop moves
            // on to the next one.
            answerer.dialogs = [kind](QDialog* dialog) { return chooseDevice(dialog, kind); };
            fixture.page->on_btnAdd_clicked();
            if (answerer.texts.size() > shown || kind.isEmpty())
                QCOMPARE(energyBusItems(fixture.db), before);  // a refused add writes nothing
        }
        // Compared after the last add, so a row with several adds checks the final numbering and
        // not the steps between.
        QCOMPARE(fixture.entries(), entries);
        QCOMPARE(answerer.texts, messages);
        for (const QString& title : answerer.titles)
            QCOMPARE(title, QStringLiteral("EnergyBus Quorrel"));
        checkItems(fixture.db, present, absent);
        // Stops here if checkItems failed, since its QCOMPARE returned from the helper and not
        // from this test.
        if (QTest::currentTestFailed())
            return;
        // The stored list is the tree.
        QCOMPARE(fixture.db.getEnergyBusSetting("device_cnt").toInt(), entries.size());
        // Items are numbered from device_1 while the list starts at 0, hence i + 1. An entry's
        // text includes its number, so a wrong number inside the value is found too.
        for (int i = 0; i < entries.size(); ++i)
            QCOMPARE(fixture.db.getEnergyBusSetting(QStringLiteral("device_%1").arg(i + 1)), entries.at(i));
    }

    // With 16 devices stored the list is full, and Add has to say so before it asks for a kind.
    void fullListRefusesBeforeTheSelection()
    {
        QStringList entries;
        for (int i = 1; i <= 16; ++i)
            entries << QStringLiteral("%1 Battery").arg(i);
        PageFixture fixture(deviceList(entries));
        DialogAnswerer answerer;
        fixture.page->on_btnAdd_clicked();
        QCOMPARE(answerer.texts, QStringList{"The number of supported devices is exceeded."});
        // No dialog title was recorded, so the selection dialog did not open. No handler for it
        // was set either.
        QVERIFY(answerer.dialogTitles.isEmpty());
        QCOMPARE(fixture.tree()->topLevelItemCount(), 16);
    }

    // Columns: the seed settings, the position of the device to delete, the tree afterwards, and
    // the items that must and must not be stored.
    void deleteDevices_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        // Without Battery 2 the security device moves from 3 to 2. Its kind moves to sec_2_kind,
        // the last list item device_3 disappears, and the Battery's own item goes instead of
        // passing to the device that takes its number.
        QTest::newRow("the devices behind move up")
            << deviceList({"1 EnergyBus Controller", "2 Battery", "3 Security Device/Extension"})
                   + QStringList{"sec_3_kind=1", "bat_2_req_lim_support=1"}
            << 2 << QStringList{"1 EnergyBus Controller", "2 Security Device/Extension"}
            << QStringList{"sec_2_kind=1", "device_cnt=2", "modificationWithoutApply=1"}
            << QStringList{"sec_3_kind", "device_3", "bat_2_req_lim_support"};
        // Both Batteries have an item, with different values. After the first is deleted, the "1"
        // of the second has to replace the "0" in bat_1_req_lim_support, and no bat_2 item may
        // remain.
        QTest::newRow("the deleted device's items go")
            << deviceList({"1 Battery", "2 Battery"}) + QStringList{"bat_1_req_lim_support=0", "bat_2_req_lim_support=1"}
            << 1 << QStringList{"1 Battery"} << QStringList{"bat_1_req_lim_support=1"}
            << QStringList{"bat_2_req_lim_support", "device_2"};
        // An empty list is stored as device_cnt=0; the count itself is not removed.
        QTest::newRow("the only device") << deviceList({"1 Security Device/Extension"}) + QStringList{"sec_1_kind=0"}
                                         << 1 << QStringList() << QStringList{"device_cnt=0"}
                                         << QStringList{"device_1", "sec_1_kind"};
    }
    void deleteDevices()
    {
        QFETCH(QStringList, settings);
        QFETCH(int, deleted);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);

        PageFixture fixture(settings);
        // Delete works on the tree's current item, so that has to be set before the click.
        fixture.tree()->setCurrentItem(fixture.device(deleted));
        fixture.page->on_btnDelete_clicked();
        QCOMPARE(fixture.entries(), entries);
        checkItems(fixture.db, present, absent);
        if (QTest::currentTestFailed())
            return;
    }

    // Without a current item Delete has to do nothing. Comparing the complete set of items also
    // catches a mark set by mistake.
    void deleteWithoutCurrentDeviceWritesNothing()
    {
        PageFixture fixture(deviceList({"1 Battery"}));
        const Items before = energyBusItems(fixture.db);
        fixture.tree()->setCurrentItem(nullptr);
        fixture.page->on_btnDelete_clicked();
        QCOMPARE(energyBusItems(fixture.db), before);
        QCOMPARE(fixture.tree()->topLevelItemCount(), 1);
    }

    void attributeRows_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("battery") << "2 Battery" << QStringList{"bat_2_req_lim_support=1"}
                                 << QStringList{"Request Limiting Support"} << QStringList{"yes"};
        // Items for numbers 11 and 1 are both stored, with opposite values. A page that took just
        // the first digit of "11" would show "no".
        QTest::newRow("two-digit motor controller")
            << "11 Motor Controller Unit" << QStringList{"mcu_11_lim_support=1", "mcu_1_lim_support=0"}
            << QStringList{"Limiting Support"} << QStringList{"yes"};
        // With no stored kind the combo box still shows an entry, "Extension", unlike the next
        // row, where a stored value fits no entry.
        QTest::newRow("security without a kind") << "3 Security Device/Extension" << QStringList()
                                                 << QStringList{"Kind of security function"}
                                                 << QStringList{"Extension"};
        QTest::newRow("security kind without an entry")
            << "3 Security Device/Extension" << QStringList{"sec_3_kind=2"}
            << QStringList{"Kind of security function"} << QStringList{"<none>"};
        // A Display has no attributes. Both lists are empty, so the loops check nothing and the
        // row count of 0 further down is the real test.
        QTest::newRow("display") << "4 Display" << QStringList() << QStringList() << QStringList();
        // Eleven rows: a combo box for the charger, nine count cells that start empty, and a check
        // box for the tool.
        QTest::newRow("fresh controller")
            << "1 EnergyBus Controller" << QStringList()
            << QStringList{"EBC used in Charger", "Max. number of devices in network",
                           "Max. number of batteries in network", "Max. number of motor controllers in network",
                           "Max. number of displays in network", "Max. number of load monitoring devices in network",
                           "Max. number of security devices in network", "Max. number of voltage converters in network",
                           "Max. number of manufacturer specific devices (passive) in network",
                           "Max. number of manufacturer specific devices (active) in network",
                           "Service/Diagnostic tool (125) supported"}
            << QStringList{"no", "", "", "", "", "", "", "", "", "", "unticked"};
        // The count 0x10 has to appear as it was stored, not converted to 16. The 3 belongs to row
        // 9, the last count before the check box.
        QTest::newRow("stored controller")
            << "1 EnergyBus Controller"
            << QStringList{"ebc_in_charger=1", "ebc_max_dev_number=0x10", "ebc_max_manua_number=3",
                           "ebc_tool_supported=1"}
            << QStringList() << QStringList{"yes", "0x10", "", "", "", "", "", "", "", "3", "ticked"};
        // Just "1" ticks the box, so "2" leaves it unticked. The charger text "x" is no number and
        // falls back to the first entry, "no".
        QTest::newRow("tool text that is not 1")
            << "1 EnergyBus Controller" << QStringList{"ebc_tool_supported=2", "ebc_in_charger=x"} << QStringList()
            << QStringList{"no", "", "", "", "", "", "", "", "", "", "unticked"};
    }
    void attributeRows()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, settings);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, shown);

        PageFixture fixture(deviceList({entry}) + settings);
        // The entry is the sole device in the tree, so position 1 reaches it even when its number
        // is 11.
        fixture.click(1);
        QTableWidget* table = fixture.page->form()->tbVirtualConfig;
        if (!labels.isEmpty()) {
            QCOMPARE(table->rowCount(), labels.size());
            for (int row = 0; row < labels.size(); ++row) {
                QCOMPARE(table->item(row, 0)->text(), labels.at(row));
                // The flags must be exactly ItemIsEnabled, so a label can be neither edited nor
                // selected.
                QCOMPARE(table->item(row, 0)->flags(), Qt::ItemIsEnabled);
            }
        }
        if (entry.endsWith("Display"))
            QCOMPARE(table->rowCount(), 0);
        if (entry.endsWith(kEbc))
            QCOMPARE(table->rowCount(), 11);
        for (int row = 0; row < shown.size(); ++row) {
            // The widget in column 1 decides how the value is read: a combo box, a check box, or
            // the text of a plain item.
            QString text;
            if (auto* box = comboAt(table, row))
                text = box->currentIndex() < 0 ? QStringLiteral("<none>") : box->currentText();
            else if (auto* check = qobject_cast<QCheckBox*>(table->cellWidget(row, 1)))
                text = check->isChecked() ? QStringLiteral("ticked") : QStringLiteral("unticked");
            else
                text = table->item(row, 1)->text();
            QCOMPARE(text, shown.at(row));
        }
    }

    // Edits reach the project when another device is clicked, and set the
    // mark only where a value differs.
    void attributesSaveOnTheNextClick_data()
    {
        // The edit column is a combo box index, "1" for a ticked box, or cell text, depending on
        // the row. Row -1 edits nothing.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("marker");

        const QStringList list = deviceList({"1 EnergyBus Controller", "2 Battery", "3 Security Device/Extension"});
        // Clicking away from a fresh controller stores its shown defaults, "0" for the combo box
        // and the check box and empty text for the counts. This must not set the mark, although
        // the items were not stored before.
        const QStringList untouchedEbc{"ebc_in_charger=0",      "ebc_max_dev_number=",   "ebc_max_bat_number=",
                                       "ebc_max_mcu_number=",   "ebc_max_hmi_number=",   "ebc_max_lmd_number=",
                                       "ebc_max_sec_number=",   "ebc_max_vc_number=",    "ebc_max_manup_number=",
                                       "ebc_max_manua_number=", "ebc_tool_supported=0"};
        QTest::newRow("fresh controller clicked away") << list << -1 << QString() << untouchedEbc << "";
        // One cell is edited, but ebc_in_charger=0 is stored as well: the page saves the complete
        // table, not just the edited row.
        QTest::newRow("battery count typed")
            << list << 2 << "8" << QStringList{"ebc_max_bat_number=8", "ebc_in_charger=0"} << "1";
        QTest::newRow("charger chosen") << list << 0 << "1" << QStringList{"ebc_in_charger=1"} << "1";
        QTest::newRow("tool ticked") << list << 10 << "1" << QStringList{"ebc_tool_supported=1"} << "1";
        // Typing the stored 4 again changes nothing, so the mark stays empty.
        QTest::newRow("same values") << list + QStringList{"ebc_max_dev_number=4", "ebc_in_charger=1"} << 1 << "4"
                                     << QStringList{"ebc_max_dev_number=4", "ebc_in_charger=1"} << "";
    }
    void attributesSaveOnTheNextClick()
    {
        QFETCH(QStringList, settings);
        QFETCH(int, row);
        QFETCH(QString, edit);
        QFETCH(QStringList, stored);
        QFETCH(QString, marker);

        PageFixture fixture(settings);
        fixture.click(1);
        QTableWidget* table = fixture.page->form()->tbVirtualConfig;
        // For row -1 both casts give null and the last test fails, so the table is left alone.
        if (auto* box = comboAt(table, row))
            box->setCurrentIndex(edit.toInt());
        else if (auto* check = qobject_cast<QCheckBox*>(table->cellWidget(row, 1)))
            check->setChecked(edit == "1");
        else if (row >= 0)
            table->item(row, 1)->setText(edit);
        // Clicking device 2 saves the table of device 1 first and then fills the table anew. The
        // checks after it cover both halves.
        fixture.click(2);
        const Items expected = parseItems(stored);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(fixture.db.getEnergyBusSetting(it.key()), it.value());
        QCOMPARE(fixture.db.getEnergyBusSetting(kMarker), marker);
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Request Limiting Support"));
    }

    // The device at "shown" is clicked, its combo box set to "index", and "next" clicked to save.
    // Index -2 means leave the box alone, because -1 is a real combo box index.
    void singleRowKindsSave_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<int>("next");

        const QStringList list = deviceList({"1 EnergyBus Controller", "2 Battery", "3 Security Device/Extension"});
        QTest::newRow("battery yes") << list << 2 << 1 << "bat_2_req_lim_support" << "1" << "1" << 1;
        QTest::newRow("security device") << list << 3 << 1 << "sec_3_kind" << "1" << "1" << 1;
        // The stored 2 fits no entry, so the box stands at -1. Saving writes that index, and as
        // "-1" differs from "2" the mark is set.
        QTest::newRow("security kind without an entry")
            << list + QStringList{"sec_3_kind=2"} << 3 << -2 << "sec_3_kind" << "-1" << "1" << 1;
        // The second click on the same device saves and shows it again. The value is unchanged, so
        // there is no mark.
        QTest::newRow("clicked twice") << list + QStringList{"sec_3_kind=1"} << 3 << -2 << "sec_3_kind" << "1" << ""
                                       << 3;
    }
    void singleRowKindsSave()
    {
        QFETCH(QStringList, settings);
        QFETCH(int, shown);
        QFETCH(int, index);
        QFETCH(QString, item);
        QFETCH(QString, value);
        QFETCH(QString, marker);
        QFETCH(int, next);

        PageFixture fixture(settings);
        fixture.click(shown);
        if (index > -2)
            comboAt(fixture.page->form()->tbVirtualConfig, 0)->setCurrentIndex(index);
        fixture.click(next);
        QCOMPARE(fixture.db.getEnergyBusSetting(item), value);
        if (next == shown)
            QCOMPARE(comboAt(fixture.page->form()->tbVirtualConfig, 0)->currentIndex(), value.toInt());
        QCOMPARE(fixture.db.getEnergyBusSetting(kMarker), marker);
    }

    // Renumbering takes the shown device's number along; a device deleted
    // while shown leaves nothing to save.
    void tableFollowsItsDevice()
    {
        // Battery is number 1 and is about to be renumbered while its edit is still unsaved.
        PageFixture fixture(deviceList({"1 Battery", "2 Display"}));
        DialogAnswerer answerer;
        fixture.click(1);
        comboAt(fixture.page->form()->tbVirtualConfig, 0)->setCurrentIndex(1);
        answerer.dialogs = [](QDialog* dialog) { return chooseDevice(dialog, kEbc); };
        fixture.page->on_btnAdd_clicked();
        // The controller took number 1, so the shown Battery is now number 2. The cast is needed
        // because QCOMPARE wants both sides to have the same type.
        QCOMPARE(fixture.page->currentDeviceNumber(), quint8(2));
        // This click on the Display saves the pending edit. It has to land in
        // bat_2_req_lim_support; under the old number it would create a stray bat_1 item.
        fixture.click(3);
        QCOMPARE(fixture.db.getEnergyBusSetting("bat_2_req_lim_support"), QStringLiteral("1"));
        QVERIFY(!fixture.db.existsEnergyBusSetting("bat_1_req_lim_support"));

        // Shows the Battery again and then deletes it. The table has to be emptied with it, or the
        // next click would write bat_2_req_lim_support back for a device that is gone.
        fixture.click(2);
        fixture.tree()->setCurrentItem(fixture.device(2));
        fixture.page->on_btnDelete_clicked();
        QCOMPARE(fixture.page->form()->tbVirtualConfig->rowCount(), 0);
        fixture.click(1);
        QVERIFY(!fixture.db.existsEnergyBusSetting("bat_2_req_lim_support"));
    }

    // Typed text and what the editor keeps of it. Keys are refused one by one: for "200" the
    // editor takes 2 and 20 but not 200, which is above 126, so "20" remains. In the same way 256
    // ends as 25.
    void countCellsTakeOnlyTheirRange_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("devices up to 126") << 1 << "126" << "126";
        QTest::newRow("devices past 126") << 1 << "200" << "20";
        // 0x7e is 126, the highest number of devices, written in hexadecimal. The text is kept as
        // typed.
        QTest::newRow("hexadecimal devices") << 1 << "0x7e" << "0x7e";
        QTest::newRow("batteries up to 255") << 2 << "255" << "255";
        QTest::newRow("batteries past 255") << 2 << "256" << "25";
        // The letters are refused and the digit between them is kept, so a refused key does not
        // end the input.
        QTest::newRow("no letters") << 3 << "a1b" << "1";
        QTest::newRow("no sign") << 4 << "-3" << "3";
    }
    void countCellsTakeOnlyTheirRange()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, kept);

        PageFixture fixture(deviceList({"1 EnergyBus Controller", "2 Battery"}));
        fixture.page->show();
        fixture.click(1);
        QTableWidget* table = fixture.page->form()->tbVirtualConfig;
        table->editItem(table->item(row, 1));
        // The line edit exists as a child of the table just while a cell is being edited, so it
        // has to be looked up after editItem.
        auto* editor = table->findChild<QLineEdit*>();
        QVERIFY(editor);
        // keyClicks sends single key presses, so the validator judges each one. QLineEdit::setText
        // would skip the validator.
        QTest::keyClicks(editor, typed);
        QCOMPARE(editor->text(), kept);
        // Hands the editor's text to the model through the delegate directly, with no need for
        // Enter or a change of focus.
        table->itemDelegateForColumn(1)->setModelData(editor, table->model(), table->model()->index(row, 1));
        QCOMPARE(table->item(row, 1)->text(), kept);
    }

    void incompleteCountIsNotWritten()
    {
        EBNumberValidator validator(255);
        QString text = QStringLiteral("0x");
        // validate() takes the text and the cursor position by reference, so both have to be
        // variables. Position 2 is behind the "x".
        int pos = 2;
        // "0x" alone is no number yet but can become one. Intermediate lets the user type on,
        // where Invalid would refuse the "x".
        QCOMPARE(validator.validate(text, pos), QValidator::Intermediate);

        PageFixture fixture(deviceList({"1 EnergyBus Controller"}) + QStringList{"ebc_max_vc_number=2"});
        fixture.page->show();
        fixture.click(1);
        QTableWidget* table = fixture.page->form()->tbVirtualConfig;
        // Row 7 is the number of voltage converters, seeded above with 2.
        table->editItem(table->item(7, 1));
        auto* editor = table->findChild<QLineEdit*>();
        QVERIFY(editor);
        // Selects the old text so that the typed "0x" replaces the 2 instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, "0x");
        // The editor now holds the unfinished "0x". The delegate has to leave the model alone, so
        // the cell still shows 2.
        table->itemDelegateForColumn(1)->setModelData(editor, table->model(), table->model()->index(7, 1));
        QCOMPARE(table->item(7, 1)->text(), QStringLiteral("2"));
    }

    // Columns: the seed settings, the tree entries, the current index of the three combo boxes in
    // tblConfig, and whether each tree entry has an icon.
    void loading_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<bool>>("icons");

        QTest::newRow("nothing stored") << QStringList() << QStringList() << QList<int>{0, 0, 0} << QList<bool>();
        // The count says 3 but device_2 is missing. The gap is skipped, and Display keeps number 3
        // because loading does not renumber.
        QTest::newRow("a gap in the list")
            << QStringList{"device_cnt=3", "device_1=1 Battery", "device_3=3 Display"}
            << QStringList{"1 Battery", "3 Display"} << QList<int>{0, 0, 0} << QList<bool>{true, true};
        // An unknown kind such as "Gadget" is still listed, just without an icon. The manufacturer
        // device has none either.
        QTest::newRow("icons by kind")
            << deviceList({"1 Manufacturer specific device (active)", "2 Gadget", "3 Display", "4 Display", "5 Battery",
                           "6 Battery", "7 Load Monitoring Device", "8 Load Monitoring Device", "9 EnergyBus Controller",
                           "10 Security Device/Extension"})
            << QStringList{"1 Manufacturer specific device (active)", "2 Gadget", "3 Display", "4 Display", "5 Battery",
                           "6 Battery", "7 Load Monitoring Device", "8 Load Monitoring Device", "9 EnergyBus Controller",
                           "10 Security Device/Extension"}
            << QList<int>{0, 0, 0} << QList<bool>{false, false, true, true, true, true, true, true, true, true};
        // A stored 1 selects entry 1, the text "abc" is no number and gives entry 0, and a 2 fits
        // no entry and leaves the box at -1.
        QTest::newRow("physical rows")
            << QStringList{"user_changeable=1", "manufacturer_functionality=abc", "bootloader_support=2"}
            << QStringList() << QList<int>{1, 0, -1} << QList<bool>();
    }
    void loading()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, entries);
        QFETCH(QList<int>, rows);
        QFETCH(QList<bool>, icons);

        PageFixture fixture(settings);
        QCOMPARE(fixture.entries(), entries);
        // device() is asked by position, not by number: with a gap in the list, "3 Display" is the
        // second item.
        for (int i = 0; i < icons.size(); ++i)
            QCOMPARE(!fixture.device(i + 1)->icon(0).isNull(), icons.at(i));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(comboAt(fixture.page->form()->tblConfig, row)->currentIndex(), rows.at(row));
    }

    void otherChangesLeaveThePage()
    {
        PageFixture fixture(deviceList({"1 Battery"}) + QStringList{"user_changeable=0"});
        auto* row0 = comboAt(fixture.page->form()->tblConfig, 0);
        // An edit that is not saved yet. It tells a page left alone (1) from a reloaded one (0).
        row0->setCurrentIndex(1);
        fixture.db.setEnergyBusSetting("device_cnt", "0");
        ObjectDataBase::ChangeSet change;
        // A change of this type does not concern the EnergyBus settings, so the page has to ignore
        // it and keep the unsaved edit, although device_cnt now differs from the tree.
        change.type = ObjectDataBase::SubIndexChanged;
        fixture.page->updateData(change);
        QCOMPARE(fixture.tree()->topLevelItemCount(), 1);
        QCOMPARE(row0->currentIndex(), 1);
        fixture.page->saveData();  // shows the stored values again
        QCOMPARE(fixture.tree()->topLevelItemCount(), 0);
        QCOMPARE(row0->currentIndex(), 0);
    }

    void reloadEmptiesTheAttributeTable()
    {
        PageFixture fixture(deviceList({"1 Battery"}));
        fixture.click(1);
        QCOMPARE(fixture.page->form()->tbVirtualConfig->rowCount(), 1);
        // Reloading empties the attribute table but keeps the current device number at 1, so the
        // number alone does not tell whether there is anything to save.
        fixture.reload();
        QCOMPARE(fixture.page->form()->tbVirtualConfig->rowCount(), 0);
        QCOMPARE(fixture.page->currentDeviceNumber(), quint8(1));
        const Items before = energyBusItems(fixture.db);
        fixture.click(1);  // nothing shown, nothing written
        QCOMPARE(energyBusItems(fixture.db), before);
    }

    // The Apply button blinks while the project holds the mark.
    void applyButtonBlinks()
    {
        PageFixture fixture;
        QPushButton* apply = fixture.page->form()->btnApply;
        QVERIFY(!fixture.page->isBlinking());
        DialogAnswerer answerer;
        answerer.dialogs = [](QDialog* dialog) { return chooseDevice(dialog, "Battery"); };
        fixture.page->on_btnAdd_clicked();
        // The page learns of the new mark through the event loop, so the test waits for the
        // blinking to start.
        QTRY_VERIFY(fixture.page->isBlinking());
        // Calls the timer slot by name instead of waiting for the timer. invokeMethod also reaches
        // slots that are not public.
        for (int i = 0; i < 3; ++i)
            QMetaObject::invokeMethod(fixture.page.get(), "timerBlinkTimeout");
        QCOMPARE(apply->styleSheet(), QStringLiteral("background-color: orange"));
        // Setting the mark to "0" stops the blinking. The style sheet has to be cleared too, or
        // the button could stay orange.
        fixture.db.setEnergyBusSetting(kMarker, "0");
        QTRY_VERIFY(!fixture.page->isBlinking());
        QCOMPARE(apply->styleSheet(), QString());
    }

    // The text form keeps the EnergyBus settings the page wrote.
    void textFormKeepsTheSettings()
    {
        // Includes a value with an apostrophe, to show that quotes survive the text form, and a
        // security item for which no device is stored.
        PageFixture fixture(QStringList{"sec_1_kind=1", "note=it's"});
        DialogAnswerer answerer;
        for (const QString& kind : {kEbc, QStringLiteral("Battery")}) {
            answerer.dialogs = [kind](QDialog* dialog) { return chooseDevice(dialog, kind); };
            fixture.page->on_btnAdd_clicked();
        }
        fixture.click(1);
        // Row 1 is the number of devices. The 6 reaches the database with the click on device 2,
        // so that click has to come before the items are read.
        fixture.page->form()->tbVirtualConfig->item(1, 1)->setText("6");
        fixture.click(2);
        const Items saved = energyBusItems(fixture.db);
        // Makes sure the typed count is among the saved items; otherwise the comparison below
        // could succeed without it.
        QVERIFY(saved.contains("ebc_max_dev_number"));

        QTemporaryDir dir;
        const QString path = dir.filePath("energybus.pxat");
        QVERIFY(fixture.db.saveDatabase(path));
        // Starts from a new database, so the items compared can come from the file alone.
        ObjectDataBase reopened;
        QVERIFY(reopened.openDataBase(path, false));
        QCOMPARE(energyBusItems(reopened), saved);

        // Opens the file in the database of a second page, which has to show the same devices
        // after a reload.
        PageFixture shown;
        QVERIFY(shown.db.openDataBase(path, false));
        shown.reload();
        QCOMPARE(shown.entries(), (QStringList{"1 EnergyBus Controller", "2 Battery"}));
    }
};

// Creates the application object and runs the private slots. The moc file is included below
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestEBQuorrel)
#include "tst_ebquorrel.moc"
