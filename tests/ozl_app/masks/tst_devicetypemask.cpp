/*
 * Tests how the device type mask of 0x1000 and the virtual device table of 0x6000 turn stored text
 * into widgets and back. The two harness structs each fill a fresh database through buildLine, get
 * their mask from ObjectClassFactory, give it line and database and load it. A test then edits
 * widgets, calls saveData and compares the text in the database. The rule behind many cases is
 * that a save without an edit leaves the stored text exactly as it was, including its notation,
 * while an edit rewrites the value in the mask's own format.
 */
#include "guitestsupport.h"
#include "maskfixture.h"

#include "masks/devicetypemaskform.h"
#include "masks/devicetypepages.h"
#include "masks/eb_6000_maskform.h"
#include "masks/objectclassfactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

using maskfixture::sub;

// Line 0 with 0x1000 holding `deviceType` and 0x6000 with the virtual device
// entries `devices` (sub-index 0 `count`, or the number of entries).
void buildLine(ObjectDataBase& db, const QString& deviceType, const QStringList& devices = {},
               const QString& count = QString())
{
    // QVERIFY in a helper returns from the helper only. The test is marked as failed, yet the
    // calling constructor goes on.
    QVERIFY(db.createNewDataBase());
    db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"));
    QVERIFY(maskfixture::object(db, 0, 0x1000, QStringLiteral("Device type"), CANopen::Variable,
                                {{0, sub(QStringLiteral("Device type"), 7, QStringLiteral("ro"), deviceType)}}));
    // A null count means the number of list entries; an empty but non-null string is stored as it
    // is.
    QList<QPair<quint8, maskfixture::Sub>> subs{
        {0, maskfixture::count(count.isNull() ? QString::number(devices.size()) : count)}};
    for (int i = 0; i < devices.size(); ++i) {
        // A null string leaves its sub-index out but still uses up its position: {a, null, b}
        // creates sub-indices 1 and 3 and a default count of 3.
        if (!devices[i].isNull())
            subs.append({quint8(i + 1), sub(QStringLiteral("Virtual device %1").arg(i + 1), 7,
                                            QStringLiteral("rw"), devices[i])});
    }
    QVERIFY(maskfixture::object(db, 0, 0x6000, QStringLiteral("Virtual devices"), CANopen::Array, subs));
}

// A loaded 0x1000 mask with its database. The form is declared after db and is therefore destroyed
// first, while the database it was given still exists.
struct DeviceTypeMask
{
    ObjectDataBase db;
    std::unique_ptr<DeviceTypeMaskForm> form;

    explicit DeviceTypeMask(const QString& stored, const QStringList& devices = {})
    {
        buildLine(db, stored, devices);
        // The cast gives null if the factory returns another mask class, and the calls below rely
        // on it not being null. Line and database have to be set before loadData, which reads
        // through them.
        form.reset(qobject_cast<DeviceTypeMaskForm*>(ObjectClassFactory::createMask(0x1000, 0, nullptr)));
        form->setLine(0);
        form->setDatabase(&db);
        form->loadData();
    }
    QString stored() { return db.getSubIndexValue(0, 0x1000, 0); }
    template <typename Page>
    Page* page()
    {
        // Null when no page is shown or the page belongs to another class, so a test can also use
        // it to check which page is open.
        return qobject_cast<Page*>(form->page());
    }
    // The user picks the entry of a profile in the combo.
    void pick(int profile)
    {
        // The combo entries carry the profile number as data, so the tests do not depend on their
        // order.
        const int row = form->comboBox->findData(profile);
        QVERIFY(row >= 0);
        form->comboBox->setCurrentIndex(row);
        // setCurrentIndex does not emit activated, so the signal of a user's choice is sent by
        // hand. It also goes out when the row is already current.
        emit form->comboBox->activated(row);
    }
};

// Finds a check box by object name at any depth below the page. A wrong name aborts the run with a
// message, so callers can use the result without a null check.
QCheckBox* box(QWidget* page, const QString& name)
{
    auto* found = page->findChild<QCheckBox*>(name);
    if (!found)
        qFatal("no check box %s", qPrintable(name));
    return found;
}

}  // namespace

// ---- the virtual device table of 0x6000 ------------------------------------

namespace {

// The same harness for the 0x6000 table. Here too the form goes before the database it uses.
struct VirtualDevices
{
    ObjectDataBase db;
    std::unique_ptr<EB_6000_MaskForm> form;

    VirtualDevices(const QStringList& devices, const QString& count = QString())
    {
        buildLine(db, QStringLiteral("0x1c6"), devices, count);
        // The second argument is the profile: 454 is 0x1c6, the device type that buildLine has
        // just stored.
        form.reset(qobject_cast<EB_6000_MaskForm*>(ObjectClassFactory::createMask(0x6000, 454, nullptr)));
        form->setLine(0);
        form->setDatabase(&db);
        form->loadData();
    }
    QString value(quint8 sub) { return db.getSubIndexValue(0, 0x6000, sub); }
    // The three number cells of a row followed by the text of its function combo, in column order.
    // The function is read separately because it comes from a combo and not from a table item.
    QStringList rowTexts(int row)
    {
        QStringList texts;
        for (int column = 0; column < 3; ++column)
            texts << form->tableWidget->item(row, column)->text();
        texts << form->functionCombo(row)->currentText();
        return texts;
    }
};

}  // namespace

class TestDeviceTypeMask : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test function, so the setup is in place before a mask is created.
    void initTestCase() { setUpGuiTestApplication(); }

    // The stored value picks the profile entry and its page.
    void theStoredValuePicksThePage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("pageClass");
        QTest::newRow("401") << "0x00020191" << "401 - Generic I/O modules" << "DeviceType401Form";
        QTest::newRow("402") << "0x192" << "402 - Drives and motion control" << "DeviceType402Form";
        QTest::newRow("406 octal") << "0626" << "406 - Encoders (rotating and linear)" << "DeviceType406Form";
        QTest::newRow("410 decimal") << "410" << "410 - Incliometers" << "DeviceType410Form";
        QTest::newRow("437") << "0x1b5" << "437 - Grid-based photovoltaic systems" << "DeviceType437Form";
        QTest::newRow("447") << "0x000101bf" << "447 - Car add-on devices" << "DeviceType447Form";
        QTest::newRow("454") << "0x010001c6" << "454 - Energy Management Systems (former EnergyBus)"
                             << "DeviceType454Form";
        QTest::newRow("404 is other") << "0x00000194" << "other" << "OtherDeviceTypeForm";
        QTest::newRow("zero") << "0" << "0 - none" << "";
        QTest::newRow("empty") << "" << "0 - none" << "";
        QTest::newRow("profile 0 with bits") << "0x00020000" << "0 - none" << "";
        QTest::newRow("no number") << "abc" << "0 - none" << "";
    }

    void theStoredValuePicksThePage()
    {
        QFETCH(QString, stored);
        QFETCH(QString, entry);
        QFETCH(QString, pageClass);
        DeviceTypeMask mask(stored);
        QCOMPARE(mask.form->comboBox->currentText(), entry);
        QCOMPARE(mask.form->page() ? QString::fromLatin1(mask.form->page()->metaObject()->className()) : QString(),
                 pageClass);
        // No page means an empty stack, so the profile "0 - none" does not leave a blank page
        // behind.
        QCOMPARE(mask.form->stackedWidget->count(), pageClass.isEmpty() ? 0 : 1);
        // A save without an edit keeps the stored text, whatever it holds.
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.stored(), stored);
    }

    // Choosing "none" is an edit: bit 17 of the old value goes together with the profile, and the
    // plain text "0" is written.
    void picking0NoneWritesZero()
    {
        DeviceTypeMask mask(QStringLiteral("0x00020191"));
        mask.pick(0);
        QVERIFY(!mask.form->page());
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.stored(), QStringLiteral("0"));
    }

    // An msb of -1 or an empty tick leaves that control alone. The page writes lower-case hex with
    // at least four digits: clearing bit 17 of 0x00020191 leaves "0x0191", and ticking bit 16
    // gives 0x20191 + 0x10000 = "0x30191". The MSB fills bits 24 to 31, so 0xAB becomes
    // "0xab000191".
    void page401WritesItsBits_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("tick");
        QTest::addColumn<int>("msb");
        QTest::addColumn<QString>("written");
        QTest::newRow("bit 16 ticked") << "0x00020191" << "cbBit16" << -1 << "0x30191";
        QTest::newRow("bit 17 unticked") << "0x00020191" << "cbBit17" << -1 << "0x0191";
        QTest::newRow("bit 23 box") << "0x191" << "cbBit23" << -1 << "0x800191";
        QTest::newRow("msb") << "0x191" << "" << 0xAB << "0xab000191";
        // Bits 20 to 22 are not shown: they go once the user edits the page.
        QTest::newRow("unshown bits dropped on edit") << "0x00700191" << "cbBit16" << -1 << "0x10191";
    }

    void page401WritesItsBits()
    {
        QFETCH(QString, stored);
        QFETCH(QString, tick);
        QFETCH(int, msb);
        QFETCH(QString, written);
        DeviceTypeMask mask(stored);
        auto* page = mask.page<DeviceType401Form>();
        QVERIFY(page);
        QCOMPARE(page->cbBit17->isChecked(), stored == QLatin1String("0x00020191"));
        // toggle inverts the loaded state, which lets one column cover both directions: bit 17
        // starts ticked and ends cleared, bit 16 the other way round.
        if (!tick.isEmpty())
            box(page, tick)->toggle();
        if (msb >= 0)
            page->spMSB->setValue(msb);
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.stored(), written);
    }

    // 0x00700000 is bits 20 to 22, which the page has no boxes for. They survive because an
    // untouched page does not recompose the value.
    void unshownBitsSurviveASaveWithoutEdit()
    {
        DeviceTypeMask mask(QStringLiteral("0x00700191"));
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.stored(), QStringLiteral("0x00700191"));
        // Loading again and saving again still keeps them.
        QVERIFY(mask.form->loadData());
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.stored(), QStringLiteral("0x00700191"));
    }

    // The device code sits directly above the profile: 0x0004 in 0x00040192 is the stepper motor.
    // A code without an entry, such as 3, shows "-" instead of a neighbouring device.
    void page402ReadsTheDeviceCode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("device");
        QTest::newRow("stepper") << "0x00040192" << "Stepper Motor";
        QTest::newRow("code 3 not listed") << "0x00030192" << "-";
    }

    void page402ReadsTheDeviceCode()
    {
        QFETCH(QString, stored);
        QFETCH(QString, device);
        DeviceTypeMask mask(stored);
        QCOMPARE(mask.page<DeviceType402Form>()->comboBox->currentText(), device);
    }

    // The parts add up as device 2 in bit 17 (0x20000), bit 22 (0x400000), MSB 1 (0x1000000) and
    // profile 0x192, together 0x1420192.
    void page402ComposesDeviceMappingAndMsb()
    {
        DeviceTypeMask mask(QStringLiteral("0x192"));
        auto* page = mask.page<DeviceType402Form>();
        page->comboBox->setCurrentIndex(2);  // Servo Drives
        page->cbBit22->setChecked(true);
        page->spMSB->setValue(1);
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.stored(), QStringLiteral("0x1420192"));
    }

    // 0x20 above the profile 0x196 = 406 has no encoder type and shows as "reserved". The chosen
    // encoder replaces it with 0x04, so nothing of the old code may remain in 0x40196.
    void page406ChoosesTheEncoder()
    {
        DeviceTypeMask mask(QStringLiteral("0x00200196"));
        auto* page = mask.page<DeviceType406Form>();
        QCOMPARE(page->comboBox->currentText(), QStringLiteral("reserved"));
        page->comboBox->setCurrentIndex(page->comboBox->findText(QStringLiteral("Incremental rotary encoder")));
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.stored(), QStringLiteral("0x40196"));
    }

    // This page shows the composed value while the user edits. Loading alone must not change it,
    // which the first save checks before the combos are touched. The top byte of the result is
    // 0xc0 (bits 30 and 31) + 0x07 (PDO) + 0x30 (SRDO 6 shifted to bit 27) = 0xf7.
    void page410EditsTheValueLive()
    {
        DeviceTypeMask mask(QStringLiteral("0xc0ff019a"));
        auto* page = mask.page<DeviceType410Form>();
        QCOMPARE(page->cbClass->currentText(), QStringLiteral("0xFF reserved"));
        QCOMPARE(page->edtObjValue->text(), QStringLiteral("0xc0ff019a"));
        QVERIFY(!page->edtObjValue->isEnabled());
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.stored(), QStringLiteral("0xc0ff019a"));
        page->cbClass->setCurrentIndex(2);
        page->cbPDO->setCurrentIndex(7);
        page->cbSRDO->setCurrentIndex(6);
        // Class 0x02, PDO 7 in bits 24-26, SRDO 6 in bits 27-29; bits 30-31 kept.
        QCOMPARE(page->edtObjValue->text(), QStringLiteral("0xf702019a"));
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.stored(), QStringLiteral("0xf702019a"));
    }

    // Bit 17 of the stored 401 value is not carried over: the 410 page starts with its combos at
    // index 0 and the bare profile 0x19a in eight digits. Compare the switch to 454 below, which
    // does take over the stored bits.
    void switchingTo410StartsFrom410()
    {
        DeviceTypeMask mask(QStringLiteral("0x00020191"));
        mask.pick(410);
        auto* page = mask.page<DeviceType410Form>();
        QVERIFY(page);
        QCOMPARE(page->edtObjValue->text(), QStringLiteral("0x0000019a"));
        QCOMPARE(page->cbClass->currentIndex(), 0);
        QCOMPARE(page->cbPDO->currentIndex(), 0);
        QCOMPARE(page->cbSRDO->currentIndex(), 0);
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.stored(), QStringLiteral("0x0000019a"));
    }

    // The new page reads the upper bits still in the database, so bit 16 of the 401 value appears
    // as bit 16 of 454 and the save composes 0x10000 + 0x1c6. The stack count of 1 shows that the
    // old page was removed and not just covered.
    void switchingProfileReadsTheStoredBits()
    {
        DeviceTypeMask mask(QStringLiteral("0x00010191"));
        mask.pick(454);
        auto* page = mask.page<DeviceType454Form>();
        QVERIFY(page);
        QVERIFY(page->cbBit16->isChecked());
        QCOMPARE(mask.form->stackedWidget->count(), 1);
        // The profile changes only when the mask saves.
        QCOMPARE(mask.stored(), QStringLiteral("0x00010191"));
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.stored(), QStringLiteral("0x101c6"));
    }

    // Picking the entry already shown discards unsaved edits. The old page must be gone at once,
    // because no event loop runs between pick and the check of the QPointer. The new page counts
    // as unedited, so the save keeps the leading zeros of the stored text.
    void pickingTheShownEntryReloadsThePage()
    {
        DeviceTypeMask mask(QStringLiteral("0x00020191"));
        QPointer<BaseObjectMask> before = mask.form->page();
        mask.page<DeviceType401Form>()->cbBit16->setChecked(true);
        mask.pick(401);
        QVERIFY(!before);
        QVERIFY(!mask.page<DeviceType401Form>()->cbBit16->isChecked());
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.stored(), QStringLiteral("0x00020191"));
    }

    // Sixteen boxes stand for bits 16 to 31, so ticking them all gives 0xffff above 0x01b5. The
    // reload checks that the top bit, the sign bit of a 32-bit int, is read back as well.
    void page437WithAllBoxes()
    {
        DeviceTypeMask mask(QStringLiteral("0x1b5"));
        auto* page = mask.page<DeviceType437Form>();
        const QList<QCheckBox*> boxes = page->groupBox->findChildren<QCheckBox*>();
        QCOMPARE(boxes.size(), 16);
        for (QCheckBox* each : boxes)
            each->setChecked(true);
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.stored(), QStringLiteral("0xffff01b5"));
        QVERIFY(mask.form->loadData());
        QVERIFY(box(mask.form->page(), "cbBit31")->isChecked());
    }

    // The page for other profiles takes free text and stores it verbatim, so an expression that is
    // no plain number must pass through unchanged.
    void otherKeepsTheTypedText()
    {
        DeviceTypeMask mask(QStringLiteral("0x00000194"));
        auto* page = mask.page<OtherDeviceTypeForm>();
        QCOMPARE(page->lineEdit->text(), QStringLiteral("0x00000194"));
        page->lineEdit->setText(QStringLiteral("$NODEID+0x194"));
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.stored(), QStringLiteral("$NODEID+0x194"));
    }

    // The version goes into bit 16 upwards. Devices are bit masks in 0x6000: sub-index 1 holds
    // devices 0 to 31 and sub-index 2 holds 32 to 63, both written in decimal. Boxes 0 and 31 give
    // 1 + 2147483648 = 2147483649, and box 33 is bit 1 of sub-index 2, hence "2". Changing box 32
    // or 33 rewrites sub-index 2, and device 34 is then lost.
    void page447KeepsVersionAndDevices_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QList<int>>("boxes");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("devices");
        QTest::addColumn<QString>("more");
        QTest::newRow("only box 33") << 0 << QList<int>{33} << "0x000001bf" << "0" << "2";
        // Devices 32 to 63 unchanged: sub-index 2 keeps device 34, which no box shows.
        QTest::newRow("boxes 0 and 31, 2.0") << 1 << QList<int>{0, 31} << "0x000101bf" << "2147483649" << "0x4";
        QTest::newRow("reserved") << 2 << QList<int>{32} << "0x000201bf" << "0" << "1";
    }

    void page447KeepsVersionAndDevices()
    {
        QFETCH(int, version);
        QFETCH(QList<int>, boxes);
        QFETCH(QString, type);
        QFETCH(QString, devices);
        QFETCH(QString, more);
        // Stored: version 1.0, devices 1 and 2, and device 34 the page cannot show.
        DeviceTypeMask mask(QStringLiteral("0x000001bf"), {QStringLiteral("6"), QStringLiteral("0x4")});
        auto* page = mask.page<DeviceType447Form>();
        QVERIFY(page);
        QCOMPARE(page->cbVersion->currentIndex(), 0);
        QVERIFY(page->checkBox(1)->isChecked() && page->checkBox(2)->isChecked());
        QVERIFY(!page->checkBox(32)->isChecked() && !page->checkBox(33)->isChecked());
        // The boxes end at 33. Device 34 is stored (bit 2 of "0x4") but has no box, so checkBox
        // must return null for it.
        QVERIFY(!page->checkBox(34));
        // Sets all 34 boxes, which also clears the stored devices 1 and 2 when a case does not
        // list them.
        for (int n = 0; n < 34; ++n)
            page->checkBox(n)->setChecked(boxes.contains(n));
        page->cbVersion->setCurrentIndex(version);
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.stored(), type);
        QCOMPARE(mask.db.getSubIndexValue(0, 0x6000, 1), devices);
        QCOMPARE(mask.db.getSubIndexValue(0, 0x6000, 2), more);
    }

    // The device masks keep their hex text: a rewrite would show as "6" and "4", since an edited
    // page writes decimal.
    void page447WithoutEditWritesNothing()
    {
        DeviceTypeMask mask(QStringLiteral("0x000101bf"), {QStringLiteral("0x6"), QStringLiteral("0x4")});
        QCOMPARE(mask.page<DeviceType447Form>()->cbVersion->currentIndex(), 1);
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.stored(), QStringLiteral("0x000101bf"));
        QCOMPARE(mask.db.getSubIndexValue(0, 0x6000, 1), QStringLiteral("0x6"));
        QCOMPARE(mask.db.getSubIndexValue(0, 0x6000, 2), QStringLiteral("0x4"));
    }

    // ---- the virtual device table of 0x6000 ----

    void rowsFollowTheEntries_data()
    {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("rows");
        const QString entry = QStringLiteral("0x05060106");
        QTest::newRow("three") << QStringList{entry, entry, entry} << QString() << 3;
        QTest::newRow("count 0") << QStringList{entry} << "0" << 0;
        QTest::newRow("count no number") << QStringList{entry} << "many" << 0;
        QTest::newRow("gap at 2") << QStringList{entry, QString(), entry} << "3" << 1;
        QStringList many;
        for (int i = 0; i < 200; ++i)
            many << QStringLiteral("0x%1").arg(i, 8, 16, QLatin1Char('0'));
        QTest::newRow("count 200 capped") << many << "0xC8" << 127;
    }

    // Compares the sub-indices before and after the save, not just the rows shown, so entries
    // behind a gap or beyond the cap are covered too.
    void rowsFollowTheEntries()
    {
        QFETCH(QStringList, devices);
        QFETCH(QString, count);
        QFETCH(int, rows);
        VirtualDevices mask(devices, count);
        QCOMPARE(mask.form->tableWidget->rowCount(), rows);
        // Loading twice shows each entry once.
        QVERIFY(mask.form->loadData());
        QCOMPARE(mask.form->tableWidget->rowCount(), rows);
        // A save without an edit writes nothing, also past a gap or the cap.
        QStringList before;
        for (quint8 sub : mask.db.getSubIndices(0, 0x6000, 0))
            before << mask.value(sub);
        QVERIFY(mask.form->saveData());
        QStringList after;
        for (quint8 sub : mask.db.getSubIndices(0, 0x6000, 0))
            after << mask.value(sub);
        QCOMPARE(after, before);
    }

    // Each byte of an entry is one field, highest first: 0x05060106 is 5, 6, 1 and function 6, the
    // battery pack. In 0x0a000081 the low byte 0x81 selects the manufacturer specific function.
    void anEntryShowsItsFields()
    {
        VirtualDevices mask({QStringLiteral("0x05060106"), QStringLiteral("0x0a000081")});
        QCOMPARE(mask.rowTexts(0), (QStringList{"5", "6", "1", "Battery Pack"}));
        QCOMPARE(mask.rowTexts(1), (QStringList{"10", "0", "0", "Manufacturer Specific (active)"}));
    }

    // Cells take decimal or hex and are clamped to one byte: 300 becomes 255 (0xff), -4 becomes 0,
    // and text that is no number becomes 0. Column 0 is the highest byte, so 0x0A there turns
    // 0x05060106 into 0x0a060106.
    void editsWriteOnlyTheirRow_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("instance number") << 2 << "2" << "0x05060206";
        QTest::newRow("class in hex") << 0 << "0x0A" << "0x0a060106";
        QTest::newRow("too large is 255") << 1 << "300" << "0x05ff0106";
        QTest::newRow("negative is 0") << 1 << "-4" << "0x05000106";
        QTest::newRow("no number is 0") << 2 << "x" << "0x05060006";
    }

    // Both rows start out equal, so a write to the wrong row shows up at once. The count in
    // sub-index 0 must stay as it was too.
    void editsWriteOnlyTheirRow()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, written);
        VirtualDevices mask({QStringLiteral("0x05060106"), QStringLiteral("0x05060106")});
        mask.form->tableWidget->item(0, column)->setText(text);
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.value(1), written);
        QCOMPARE(mask.value(2), QStringLiteral("0x05060106"));
        QCOMPARE(mask.value(0), QStringLiteral("2"));
    }

    void theFunctionComboWritesItsCode()
    {
        VirtualDevices mask({QStringLiteral("0x05060106")});
        QComboBox* combo = mask.form->functionCombo(0);
        // Found by code, not by position: 12 is 0x0c and lands in the lowest byte, while the other
        // three bytes stay.
        combo->setCurrentIndex(combo->findData(12));
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.value(1), QStringLiteral("0x0506010c"));
    }

    // The combo has to offer the stored code 0x20 as its current data. Otherwise the edit in
    // column 2, which recomposes the whole entry, would replace the low byte.
    void anUnknownCodeSurvives()
    {
        VirtualDevices mask({QStringLiteral("0x01000020")});
        QComboBox* combo = mask.form->functionCombo(0);
        QCOMPARE(combo->currentData().toInt(), 0x20);
        mask.form->tableWidget->item(0, 2)->setText("3");
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.value(1), QStringLiteral("0x01000320"));
    }
};

// The class with Q_OBJECT lives in this .cpp file, so its moc output has to be included here,
// after the class definition.
QTEST_MAIN(TestDeviceTypeMask)
#include "tst_devicetypemask.moc"
