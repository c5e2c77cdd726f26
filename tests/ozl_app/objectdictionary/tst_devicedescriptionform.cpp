#include "guitestsupport.h"
#include "objectdictionary/devicedescriptionform.h"
#include "projectoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// A project with the lines 0, 1 and 2, each with the default items, and
// the page on line 0.
struct DescriptionPage
{
    ObjectDataBase db;
    // Declared after db so that it is destroyed first, because the form is given a pointer to that
    // database.
    std::unique_ptr<DeviceDescriptionForm> form;

    DescriptionPage()
    {
        db.createNewDataBase();
        for (quint8 line : {1, 2})
            db.addNode(line, ObjectDataBase::NODE_DATA_T());
        form = std::make_unique<DeviceDescriptionForm>();
        form->setDatabase(&db);
        form->lineHandle(0);
    }
    template <typename Widget>
    Widget* widget(const char* name) const
    {
        // qFatal ends the program, so callers use the result without a null check, and a renamed
        // widget is reported by its name.
        auto* found = form->findChild<Widget*>(QLatin1String(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    QCheckBox* box(const char* name) const { return widget<QCheckBox>(name); }
    QLineEdit* edit(const char* name) const { return widget<QLineEdit>(name); }
    QString granularity() const { return widget<QComboBox>("cbGranularity")->currentText(); }
    QString stored(quint8 line, const QString& item)
    {
        // Selects the line in the database and leaves it selected, as store() does too. The page
        // can therefore be showing another line than the one the database stands on.
        db.setDescriptionLine(line);
        return db.getDescriptionSetting(item);
    }
    void store(quint8 line, const QString& item, const QString& value)
    {
        db.setDescriptionLine(line);
        db.setDescriptionSetting(item, value);
    }
    void notify(ObjectDataBase::ChangeType type, quint8 line)
    {
        // Hands the notice straight to the page. Notices that the database queues itself wait for
        // the event loop, so a test that runs none decides alone what the page hears and when.
        ObjectDataBase::ChangeSet change;
        change.type = type;
        change.line = line;
        form->updateData(change);
    }
    QStringList checkedBoxes() const
    {
        QStringList names;
        for (QCheckBox* box : form->findChildren<QCheckBox*>()) {
            if (box->isChecked())
                names << box->objectName();
        }
        // Sorted so that expected lists do not depend on the order of the form's children. The
        // order is by text: cb_1000 would stand before cb_125.
        names.sort();
        return names;
    }
};

}  // namespace

class TestDeviceDescriptionForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void aNewLineShowsTheDefaults()
    {
        DescriptionPage p;
        p.form->lineHandle(2);
        QCOMPARE(p.checkedBoxes(), (QStringList{"cb_125", "cb_250"}));
        QCOMPARE(p.edit("edtOrderCode")->text(), QStringLiteral("0815-BUY-ME"));
        QCOMPARE(p.edit("edtFileVersion")->text(), QStringLiteral("1"));
        QCOMPARE(p.edit("edtFileRevision")->text(), QStringLiteral("1"));
        QCOMPARE(p.granularity(), QStringLiteral("0"));
        for (const char* name : {"edtVendor", "edtProduct", "edtCreatedBy", "edtModifiedBy"})
            QVERIFY2(p.edit(name)->text().isEmpty(), name);
        QVERIFY(p.widget<QPlainTextEdit>("plainTextEdit")->toPlainText().isEmpty());
        QVERIFY(p.widget<QPlainTextEdit>("teAdditional")->toPlainText().isEmpty());
        // Filling the widgets must not count as editing, or a mere change of line would write to
        // the database.
        QVERIFY(!p.form->holdsEdits());
    }

    void editsAreStoredForTheirLine_data()
    {
        QTest::addColumn<quint8>("line");
        QTest::addColumn<QString>("storedItem");
        QTest::newRow("line 0") << quint8(0) << "VendorName";
        QTest::newRow("line 2") << quint8(2) << "VendorName_2";
    }
    void editsAreStoredForTheirLine()
    {
        QFETCH(quint8, line);
        QFETCH(QString, storedItem);
        DescriptionPage p;
        p.form->lineHandle(line);
        p.edit("edtVendor")->setText("Brisal");
        p.box("cb_1000")->setChecked(true);
        p.box("cb_125")->setChecked(false);
        p.widget<QComboBox>("cbGranularity")->setCurrentText("8");
        p.widget<QPlainTextEdit>("teAdditional")->setPlainText("[ModuleInfo]\nNrOfEntries=0");
        QVERIFY(p.form->holdsEdits());
        p.form->saveData();
        QVERIFY(!p.form->holdsEdits());

        QVERIFY(p.db.getDescriptionSettingItems().contains(storedItem));
        QCOMPARE(p.stored(line, "VendorName"), QStringLiteral("Brisal"));
        QCOMPARE(p.stored(line, "BaudRate_1000"), QStringLiteral("1"));
        QCOMPARE(p.stored(line, "BaudRate_125"), QStringLiteral("0"));
        QCOMPARE(p.stored(line, "Granularity"), QStringLiteral("8"));
        QCOMPARE(p.stored(line, "AdditionalSections"), QStringLiteral("[ModuleInfo]\nNrOfEntries=0"));
        // The other lines keep theirs.
        QCOMPARE(p.stored(1, "VendorName"), QString());
        QCOMPARE(p.stored(1, "BaudRate_125"), QStringLiteral("1"));
    }

    void granularityShowsItsEntry_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("entries");
        // The box has three entries of its own: 0, 1 and 8. The stored text is matched as a
        // number, so 0x01 selects 1. Missing or non-numeric text falls back to 0, and the unlisted
        // 4 is added as a fourth entry.
        QTest::newRow("8") << "8" << "8" << 3;
        QTest::newRow("0x01") << "0x01" << "1" << 3;
        QTest::newRow("missing") << QString() << "0" << 3;
        QTest::newRow("no number") << "static" << "0" << 3;
        QTest::newRow("unlisted") << "4" << "4" << 4;
    }
    void granularityShowsItsEntry()
    {
        QFETCH(QString, stored);
        QFETCH(QString, entry);
        QFETCH(int, entries);
        DescriptionPage p;
        // A null text means that the item does not exist, so the settings of the line are removed
        // instead of storing an empty value.
        if (stored.isNull())
            p.db.removeLineDescriptionSettings(1);
        else
            p.store(1, "Granularity", stored);
        p.form->lineHandle(1);
        QCOMPARE(p.granularity(), entry);
        QCOMPARE(p.widget<QComboBox>("cbGranularity")->count(), entries);
        // The next load drops an entry of its own.
        p.form->lineHandle(0);
        QCOMPARE(p.widget<QComboBox>("cbGranularity")->count(), 3);
    }

    void valuesThePageCannotShowSurviveASave_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("value");
        QTest::newRow("granularity 4") << "Granularity" << "4";
        QTest::newRow("granularity 0x01") << "Granularity" << "0x01";
        QTest::newRow("flag true") << "BaudRate_500" << "true";
        QTest::newRow("flag 01") << "LSS_Supported" << "01";
    }
    void valuesThePageCannotShowSurviveASave()
    {
        QFETCH(QString, item);
        QFETCH(QString, value);
        DescriptionPage p;
        p.store(0, item, value);
        p.form->lineHandle(0);
        QVERIFY(!p.form->holdsEdits());
        // The edit in another field gives the save something to write. The untouched item must
        // keep its exact text: 0x01 is shown as 1 but must not be rewritten as 1.
        p.edit("edtProduct")->setText("Gateway");
        p.form->saveData();
        QCOMPARE(p.stored(0, item), value);
        QCOMPARE(p.stored(0, "ProductName"), QStringLiteral("Gateway"));
    }

    // "Self Starting" shows what the generated configuration reads; an
    // unchanged box keeps the stored text.
    void selfStartingShowsWhatGenerationReads_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("checked");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0x1") << "0x1" << true;
        QTest::newRow("blank and 1") << " 1" << true;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("true") << "true" << false;
    }
    void selfStartingShowsWhatGenerationReads()
    {
        QFETCH(QString, value);
        QFETCH(bool, checked);
        DescriptionPage p;
        p.store(0, "SelfStarting", value);
        // The generation side and the page are held against the same expectation, so a change in
        // how one of them reads the text fails here. The number 1 counts in any of the spellings
        // above, while 2 and "true" do not.
        QCOMPARE(ProjectOptions::read(&p.db).canopen.selfStarting, checked);
        // The constructor loaded the page before the value was stored. Calling lineHandle() with
        // the line already shown reads it again.
        p.form->lineHandle(0);
        QCOMPARE(p.box("cb_selfstart")->isChecked(), checked);
        QVERIFY(!p.form->holdsEdits());
        p.form->saveData();
        QCOMPARE(p.stored(0, "SelfStarting"), value);
    }

    void switchingLinesSavesTheEditsFirst()
    {
        DescriptionPage p;
        p.store(1, "VendorName", "Line one vendor");
        p.edit("edtVendor")->setText("Line zero vendor");
        p.form->lineHandle(1);
        QCOMPARE(p.form->descriptionLine(), quint8(1));
        QCOMPARE(p.stored(0, "VendorName"), QStringLiteral("Line zero vendor"));
        QCOMPARE(p.edit("edtVendor")->text(), QStringLiteral("Line one vendor"));
    }

    void resetChangesReloadsTheStoredValues()
    {
        DescriptionPage p;
        p.store(2, "CreatedBy", "Ann");
        p.form->lineHandle(2);
        p.edit("edtCreatedBy")->setText("Bob");
        p.box("cb_lss")->setChecked(true);
        // Drops the typed name and the checked box together: Ann returns, and cb_lss goes back to
        // its unchecked default.
        p.widget<QPushButton>("btnResetChanges")->click();
        QCOMPARE(p.edit("edtCreatedBy")->text(), QStringLiteral("Ann"));
        QVERIFY(!p.box("cb_lss")->isChecked());
        QVERIFY(!p.form->holdsEdits());
    }

    void changeNoticesReloadOnlyTheirLine()
    {
        DescriptionPage p;
        p.form->lineHandle(1);
        p.edit("edtVendor")->setText("edited");
        // Line 2's change and another kind of change leave the edit.
        p.store(2, "VendorName", "two");
        p.notify(ObjectDataBase::DescriptionSettingsChanged, 2);
        p.notify(ObjectDataBase::IndexChanged, 1);
        QCOMPARE(p.edit("edtVendor")->text(), QStringLiteral("edited"));
        p.store(1, "VendorName", "one");
        p.notify(ObjectDataBase::DescriptionSettingsChanged, 1);
        QCOMPARE(p.edit("edtVendor")->text(), QStringLiteral("one"));
        // A reload counts for every line.
        p.store(1, "VendorName", "reloaded");
        p.notify(ObjectDataBase::DatabaseReloaded, 0);
        QCOMPARE(p.edit("edtVendor")->text(), QStringLiteral("reloaded"));
    }

    void removingTheShownLineFallsBackToLineZero()
    {
        DescriptionPage p;
        p.store(0, "ProductName", "Line zero");
        p.form->lineHandle(2);
        p.db.deleteNode(2);
        p.notify(ObjectDataBase::NodeRemoved, 2);
        QCOMPARE(p.form->descriptionLine(), quint8(0));
        QCOMPARE(p.edit("edtProduct")->text(), QStringLiteral("Line zero"));
    }

    void queuedNoticesReloadThePage()
    {
        DescriptionPage p;
        // Delivers what is still queued from the set-up. A notice arriving after the typing could
        // reload the page and drop the edit before it is saved.
        QCoreApplication::processEvents();
        p.edit("edtVendor")->setText("Brisal");
        p.form->saveData();
        // A write elsewhere reaches the page through the queued notices; the
        // saved edit stays.
        p.store(0, "ModifiedBy", "Carl");
        // Keeps running the event loop until the text appears or the time runs out, because the
        // notice arrives later than the store() call.
        QTRY_COMPARE(p.edit("edtModifiedBy")->text(), QStringLiteral("Carl"));
        QCOMPARE(p.edit("edtVendor")->text(), QStringLiteral("Brisal"));
    }

    void expertModeGuardsAllButTwoBitRateAndLssBoxes()
    {
        DescriptionPage p;
        const QStringList guarded = {"cb_10", "cb_20", "cb_50", "cb_125", "cb_500", "cb_800", "cb_1000", "cb_selfstart"};
        for (bool expert : {false, true}) {
            p.form->handleExpertMode(expert);
            // In normal mode the boxes in the list are disabled and the others stay enabled; in
            // expert mode none is disabled.
            for (QCheckBox* box : p.form->findChildren<QCheckBox*>())
                QCOMPARE(box->isEnabled(), expert || !guarded.contains(box->objectName()));
        }
        // Goes back from expert to normal mode. Asking for cb_250 and cb_lss by name also catches
        // a rename, which the loop above would not notice.
        p.form->handleExpertMode(false);
        QVERIFY(p.box("cb_250")->isEnabled());
        QVERIFY(p.box("cb_lss")->isEnabled());
        QVERIFY(p.edit("edtVendor")->isEnabled());
    }

    void withoutDatabaseNothingLoadsOrSaves()
    {
        DeviceDescriptionForm form;
        form.lineHandle(3);
        QCOMPARE(form.descriptionLine(), quint8(0));
        form.findChild<QLineEdit*>("edtVendor")->setText("x");
        QVERIFY(!form.holdsEdits());
        form.saveData();
    }
};

// Supplies main(). The moc file is included after it because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestDeviceDescriptionForm)
#include "tst_devicedescriptionform.moc"
