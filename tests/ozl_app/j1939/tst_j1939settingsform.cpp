/*
 * Drives the J1939 settings page as a user would and checks both directions of its work: how
 * stored setting texts appear in the widgets, and which texts come back when the page saves. Each
 * test builds its own project and page through Settings, so no state passes from one test to the
 * next. Values stored before the page loads test reading; widget changes followed by saveData or a
 * line switch test writing. Much of the checking concerns what must stay untouched: items that
 * were not edited keep their exact stored text, and missing items are not created.
 */
#include "guitestsupport.h"
#include "j1939/j1939settingsform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace {

struct Settings
{
    ObjectDataBase db;
    std::unique_ptr<J1939SettingsForm> page;

    // The callback fills the project before the page exists, so its values are what the page
    // loads. It runs after the defaults are set and can therefore override them, as
    // lineTypeEnablesThePage does with line0type.
    explicit Settings(const std::function<void(ObjectDataBase&)>& setUp = {})
    {
        db.createNewDataBase();
        db.addNode(0, ObjectDataBase::NODE_DATA_T());
        db.addNode(1, ObjectDataBase::NODE_DATA_T());
        // Type 2 enables the page, so tests that don't care about the line type start with usable
        // widgets on both lines.
        db.setGeneralSetting("line0type", "2");
        db.setGeneralSetting("line1type", "2");
        if (setUp)
            setUp(db);
        page = std::make_unique<J1939SettingsForm>();
        page->setDatabase(&db);
        page->lineHandle(0);
    }
    // Reads the row's first column for the line now shown. The row must already hold an item
    // there, because QTableWidget::item returns null for an empty cell.
    QString nameCell(int row) const { return page->tableWidget->item(row, 0)->text(); }
    QString item(const char* key) { return db.getJ1939Setting(QLatin1String(key)); }
};

} // namespace

// Qt Test runs the private slots as tests, initTestCase before all others. A slot whose name ends
// in _data supplies the rows for the test of the same name, which then runs once per row.
class TestJ1939SettingsForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void nameItemsHoldOneValuePerLine()
    {
        Settings s([](ObjectDataBase& db) { db.setJ1939Setting("identitynumber", "84"); });
        QCOMPARE(s.nameCell(1), QStringLiteral("84"));
        s.page->lineHandle(1);
        QCOMPARE(s.nameCell(1), QStringLiteral("84"));
        s.page->saveData();
        QCOMPARE(s.item("identitynumber"), QStringLiteral("84"));
        s.page->tableWidget->item(1, 0)->setText("85");
        s.page->saveData();
        QCOMPARE(s.item("identitynumber"), QStringLiteral("84,85"));
    }

    void nameCellWithCommasSuppliesTheFollowingLines_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("line1");
        QTest::newRow("one value") << "5" << "0x44,0" << "0x44,0" << "0";
        QTest::newRow("values of both lines") << "5,6" << "7,8" << "7,8" << "8";
    }
    void nameCellWithCommasSuppliesTheFollowingLines()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(QString, line1);
        Settings s([&](ObjectDataBase& db) { db.setJ1939Setting("startaddress", stored); });
        s.page->tableWidget->item(0, 0)->setText(typed);
        s.page->saveData();
        QCOMPARE(s.item("startaddress"), result);
        QCOMPARE(s.nameCell(0), typed.section(',', 0, 0));
        // A second save and a line switch must not write the extra parts again or lose them.
        s.page->saveData();
        s.page->lineHandle(1);
        QCOMPARE(s.item("startaddress"), result);
        QCOMPARE(s.nameCell(0), line1);
        QVERIFY(!(s.page->tableWidget->item(0, 0)->flags() & Qt::ItemIsSelectable));
    }

    // The shown column is the expected number for a spin box; for a check box, 0 means unchecked
    // and anything else checked.
    void valuesAreReadAsStored_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("shown");
        QTest::newRow("bam cycle missing") << "bamcycletime" << "" << "spBamCycleTime" << 50;
        QTest::newRow("bam cycle 0") << "bamcycletime" << "0" << "spBamCycleTime" << 50;
        QTest::newRow("bam cycle 256") << "bamcycletime" << "256" << "spBamCycleTime" << 50;
        // The cycle time wraps at 256: 300 - 256 = 44, while 256 becomes 0 and so shows 50, like a
        // missing value. A 5 is raised to 10.
        QTest::newRow("bam cycle 300") << "bamcycletime" << "300" << "spBamCycleTime" << 44;
        QTest::newRow("bam cycle 5") << "bamcycletime" << "5" << "spBamCycleTime" << 10;
        QTest::newRow("CMDT packets hexadecimal") << "cmdtpackets" << "0x10" << "spCMDTMax" << 16;
        QTest::newRow("receive address count missing") << "sdm_rec_addr_cnt" << "" << "spRecAddrCnt" << 1;
        QTest::newRow("transmit indications missing") << "txindication_cnt" << "" << "spTxInd" << 0;
        QTest::newRow("receive indications negative") << "rxindication_cnt" << "-3" << "spRxInd" << 0;
        // Each as the generators read it (the settings catalogue's row).
        QTest::newRow("address claiming negative") << "addresscapable" << "-1" << "cbAddressClaiming" << 0;
        QTest::newRow("address claiming decimal") << "addresscapable" << " 2" << "cbAddressClaiming" << 1;
        // Number formats differ by item: "0x1" leaves this box unchecked, although "0x10" is read
        // as 16 for the CMDT packets.
        QTest::newRow("safety hexadecimal") << "safetysupport" << "0x1" << "cbJ1939Safety" << 0;
        QTest::newRow("CiA 510 server 2") << "cia510serversupport" << "2" << "cbCiA510Server" << 0;
        QTest::newRow("BAM negative is no number") << "bamsupport" << "-1" << "cbBam" << 0;
        QTest::newRow("request octal") << "requestsupport" << "010" << "cbRequest" << 1;
    }
    void valuesAreReadAsStored()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, widget);
        QFETCH(int, shown);
        Settings s([&](ObjectDataBase& db) {
            // An empty stored text means the item is not written at all, so the "missing" rows
            // test an absent item and not an empty one.
            if (!stored.isEmpty())
                db.setJ1939Setting(key, stored);
        });
        QWidget* found = s.page->findChild<QWidget*>(widget);
        // Stops the row when no widget has that name, before the casts below use the pointer.
        QVERIFY(found);
        if (auto* spin = qobject_cast<QSpinBox*>(found))
            QCOMPARE(spin->value(), shown);
        else
            QCOMPARE(qobject_cast<QCheckBox*>(found)->isChecked(), shown != 0);
    }

    // Edited widgets are written as plain decimal or as the typed text. The CAN indication count
    // is read from and written to the general settings, and must not also appear among the J1939
    // items.
    void savedAsTyped()
    {
        Settings s([](ObjectDataBase& db) { db.setGeneralSetting("canindication_cnt", "2"); });
        QCOMPARE(s.page->spCanInd->value(), 2);
        s.page->cbBam->setChecked(true);
        s.page->spBamCycleTime->setValue(120);
        s.page->spCanInd->setValue(3);
        s.page->edtSDGTimer->setText("1000");
        s.page->saveData();
        QCOMPARE(s.item("bamsupport"), QStringLiteral("1"));
        QCOMPARE(s.item("bamcycletime"), QStringLiteral("120"));
        // What was not edited is not written, also not the item the project lacks.
        QVERIFY(!s.db.getJ1939SettingItems().contains("addresscapable"));
        QCOMPARE(s.db.getGeneralSetting("canindication_cnt"), QStringLiteral("3"));
        QCOMPARE(s.item("sdm_timer_interval"), QStringLiteral("1000"));
        QVERIFY(s.db.getJ1939Setting("canindication_cnt").isEmpty());
    }

    // The page tells the window whether it holds edits: loaded or saved
    // values are none, a changed widget is one until it is saved.
    void holdsEditsOnlyWhileAWidgetDiffers()
    {
        Settings s([](ObjectDataBase& db) { db.setJ1939Setting("cmdtpackets", "0x10"); });
        QVERIFY(!s.page->holdsEdits());
        // A line switch without edits leaves the stored text as it is.
        s.page->lineHandle(0);
        QCOMPARE(s.item("cmdtpackets"), QStringLiteral("0x10"));
        // Stored "0x10" loads as 16, so 20 is an edit and going back to 16 is none. The page
        // compares values with what it loaded; it does not merely remember that a widget was
        // touched.
        s.page->spCMDTMax->setValue(20);
        QVERIFY(s.page->holdsEdits());
        s.page->spCMDTMax->setValue(16);
        QVERIFY(!s.page->holdsEdits());
        s.page->dmBox(true, 5)->setChecked(!s.page->dmBox(true, 5)->isChecked());
        QVERIFY(s.page->holdsEdits());
        // Selecting a line, even the current one, first saves pending edits, so the clicked box
        // reaches the project without a saveData call.
        s.page->lineHandle(0);
        QVERIFY(!s.page->holdsEdits());
        QCOMPARE(s.item("diagsupport_dmtool5"), s.page->dmBox(true, 5)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // Only types 2 and 5 enable the page. Type 7 also includes J1939 but leaves it disabled, so
    // the check can't be reduced to whether J1939 is part of the line.
    void lineTypeEnablesThePage_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("J1939") << "2" << true;
        QTest::newRow("CANopen and J1939") << "5" << true;
        QTest::newRow("CANopen") << "1" << false;
        QTest::newRow("raw CAN") << "4" << false;
        QTest::newRow("CANopen and raw CAN") << "6" << false;
        QTest::newRow("J1939 and raw CAN") << "7" << false;
        QTest::newRow("missing") << "" << false;
    }
    void lineTypeEnablesThePage()
    {
        QFETCH(QString, type);
        QFETCH(bool, enabled);
        Settings s([&](ObjectDataBase& db) { db.setGeneralSetting("line0type", type); });
        QCOMPARE(s.page->tabWidget->isEnabled(), enabled);
        // isHidden reports an explicit hide. The page is never shown here, so isVisible would be
        // false for any widget and prove nothing.
        QVERIFY(s.page->cbBitwiseMapping->isHidden());
    }

    // Two unsaved edits, a spin box and a name cell, show whether a notice reloads the page. A
    // reload would bring back 8 and the empty name.
    void j1939NoticesKeepEdits()
    {
        Settings s([](ObjectDataBase& db) { db.setJ1939Setting("cmdtpackets", "8"); });
        s.page->spCMDTMax->setValue(20);
        s.page->tableWidget->item(2, 0)->setText("77");
        ObjectDataBase::ChangeSet change;
        // Neither J1939 settings notices (the page's own writes among them)
        // nor changes of groups and their parameters reload the page.
        for (ObjectDataBase::ChangeType type : {ObjectDataBase::J1939SettingsChanged, ObjectDataBase::PGNChanged,
                                                ObjectDataBase::SPNChanged, ObjectDataBase::SubIndexChanged}) {
            change.type = type;
            s.page->updateData(change);
            QCOMPARE(s.page->spCMDTMax->value(), 20);
            QCOMPARE(s.nameCell(2), QStringLiteral("77"));
        }
        // A general settings change does reload the page, and the unsaved edits are dropped, not
        // saved.
        change.type = ObjectDataBase::GeneralSettingsChanged;
        s.page->updateData(change);
        QCOMPARE(s.page->spCMDTMax->value(), 8);
        QVERIFY(s.nameCell(2).isEmpty());
    }

    // This box bypasses saveData. Loading "0x1" checks it and already rewrites the item as "1",
    // and unchecking it stores "0" immediately.
    void cia510ServerIsWrittenAtOnce()
    {
        Settings s([](ObjectDataBase& db) { db.setJ1939Setting("cia510serversupport", "0x1"); });
        QVERIFY(s.page->cbCiA510Server->isChecked());
        QCOMPARE(s.item("cia510serversupport"), QStringLiteral("1"));
        s.page->cbCiA510Server->setChecked(false);
        QCOMPARE(s.item("cia510serversupport"), QStringLiteral("0"));
    }

    // With no J1939 items stored, the dependent widgets start disabled, while the receive address
    // count is usable from the start. Checking the diagnostic box enables the first table but not
    // the tool table.
    void enablingFollowsTheBoxes()
    {
        Settings s;
        QVERIFY(!s.page->spNmeaGroupInd->isEnabled());
        QVERIFY(!s.page->edtSDGLoopCounter->isEnabled());
        QVERIFY(s.page->spRecAddrCnt->isEnabled());
        QVERIFY(!s.page->tblDiagnostic->isEnabled());
        s.page->cbNmea2000->setChecked(true);
        s.page->cbJ1939Safety->setChecked(true);
        s.page->cbDiag->setChecked(true);
        QVERIFY(s.page->spNmeaGroupInd->isEnabled());
        QVERIFY(s.page->edtSDGTimer->isEnabled());
        QVERIFY(s.page->tblDiagnostic->isEnabled() && s.page->leReceiveSize->isEnabled());
        QVERIFY(!s.page->tblDiagnosticTool->isEnabled());
    }

    // Row n - 1 stands for DM n, so row 8 is DM9 and row 31 is DM32. The first argument of dmBox
    // picks the table: true for the tool table, false for the other. DM9 is hidden in the first
    // table and has no box there, yet the tool table has one.
    void diagnosticMessages()
    {
        Settings s([](ObjectDataBase& db) {
            db.setJ1939Setting("diagsupport_dm12", "0x1");
            db.setJ1939Setting("diagsupport_dm13", "2");
            db.setJ1939Setting("diagsupport_dm9", "1");
            db.setJ1939Setting("diagsupport_dmtool9", "1");
            db.setJ1939Setting("diagsupport_dmtool33", "1");
            db.setJ1939Setting("dm_transmitsize", " ");
        });
        QCOMPARE(s.page->tblDiagnostic->rowCount(), 57);
        QCOMPARE(s.page->tblDiagnosticTool->rowCount(), 32);
        QVERIFY(s.page->tblDiagnostic->isRowHidden(8));
        QVERIFY(!s.page->dmBox(false, 9));
        QCOMPARE(s.page->tblDiagnostic->item(0, 2)->text(), QStringLiteral("Active Diagnostic Trouble Codes"));
        QCOMPARE(s.page->tblDiagnosticTool->item(31, 1)->text(), QStringLiteral("DM32"));
        // "0x1" leaves a diagnostic box unchecked, while "2" checks it.
        QVERIFY(!s.page->dmBox(false, 12)->isChecked());
        QVERIFY(s.page->dmBox(false, 13)->isChecked());
        QVERIFY(s.page->dmBox(true, 9)->isChecked());
        // The missing receive size shows its default of 200, whereas the stored blank transmit
        // size is shown as it is.
        QCOMPARE(s.page->leReceiveSize->text(), QStringLiteral("200"));
        QCOMPARE(s.page->leTransmitSize->text(), QStringLiteral(" "));

        s.page->cbDiag->setChecked(true);
        s.page->dmBox(false, 1)->setChecked(true);
        // Switching diagnostics off must not clear the boxes already checked below it.
        s.page->cbDiag->setChecked(false);
        QVERIFY(s.page->dmBox(false, 1)->isChecked());
        // Changed behind the page's back after loading. As DM9 has no box in this table, the save
        // must leave the new "5" alone.
        s.db.setJ1939Setting("diagsupport_dm9", "5");
        s.page->saveData();
        QCOMPARE(s.item("diagsupport_dm1"), QStringLiteral("1"));
        // Boxes not clicked keep the stored texts, also those they cannot show.
        QCOMPARE(s.item("diagsupport_dm12"), QStringLiteral("0x1"));
        QCOMPARE(s.item("diagsupport_dm13"), QStringLiteral("2"));
        QCOMPARE(s.item("diagsupport_dm9"), QStringLiteral("5"));
        QCOMPARE(s.item("diagsupport_dmtool9"), QStringLiteral("1"));
        QCOMPARE(s.item("diagsupport_dmtool33"), QStringLiteral("1"));
        QVERIFY(!s.db.getJ1939SettingItems().contains("diagsupport_dmtool32"));
        QVERIFY(!s.db.getJ1939SettingItems().contains("dm_receivesize"));
        QCOMPARE(s.item("dm_transmitsize"), QStringLiteral(" "));
        // Once clicked, a box does replace the text it could not show: "0x1" becomes "1".
        s.page->dmBox(false, 12)->setChecked(true);
        s.page->dmBox(true, 32)->setChecked(true);
        s.page->leReceiveSize->setText("300");
        s.page->saveData();
        QCOMPARE(s.item("diagsupport_dm12"), QStringLiteral("1"));
        QCOMPARE(s.item("diagsupport_dmtool32"), QStringLiteral("1"));
        QVERIFY(!s.db.getJ1939SettingItems().contains("diagsupport_dmtool34"));
        QCOMPARE(s.item("dm_receivesize"), QStringLiteral("300"));
    }

    // With CAN FD off the page shows its defaults, 3 buffers and an unchecked box, instead of the
    // stored values. Saving must not write those defaults over "5,5" and "0x1".
    void canFdItemsOnlyWithCanFd_data()
    {
        QTest::addColumn<QString>("canFd");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("buffers");
        QTest::newRow("off") << "0" << false << "5,5";
        QTest::newRow("on") << "1" << true << "7";
    }
    void canFdItemsOnlyWithCanFd()
    {
        QFETCH(QString, canFd);
        QFETCH(bool, enabled);
        QFETCH(QString, buffers);
        Settings s([&](ObjectDataBase& db) {
            db.setGeneralSetting("canfd_supported", canFd);
            db.setJ1939Setting("j1939fd_multipgbuffer", "5,5");
            db.setJ1939Setting("j1939fd_11bitmultipg", "0x1");
        });
        QCOMPARE(s.page->edtMPGBuffer->isEnabled(), enabled);
        QCOMPARE(s.page->cbFD11bitMulti->isChecked(), enabled);
        QCOMPARE(s.page->edtMPGBuffer->text(), enabled ? QStringLiteral("5,5") : QStringLiteral("3"));
        // The typed "7" replaces the whole "5,5", unlike a name cell, which changes only its own
        // line's part.
        if (enabled)
            s.page->edtMPGBuffer->setText("7");
        s.page->saveData();
        // Items the page never loaded keep what the project holds.
        QCOMPARE(s.item("j1939fd_multipgbuffer"), buffers);
        QCOMPARE(s.item("j1939fd_11bitmultipg"), QStringLiteral("0x1"));
    }
};

// Supplies main and runs the class. The moc output is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(TestJ1939SettingsForm)
#include "tst_j1939settingsform.moc"
