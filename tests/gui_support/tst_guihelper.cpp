/*
 * Checks the GuiHelper functions that save and restore widget values, show message boxes, pick a
 * combo box entry by its data and set a label's weight. Most storage tests follow one path: fill a
 * Form, save it to an INI file, change the widgets, restore, and compare. Some open the same file
 * with their own QSettings to see the keys themselves. init() supplies a new directory for each
 * test, so no INI file carries over. The message box tests work on boxes that are answered by a
 * callback or left open.
 */
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <fennixseams.h>
#include <guihelper.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

// A stand-in for the hex editor widget, known to the helper only by its class name.
class QHexEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QByteArray data READ data WRITE setData)

public:
    using QWidget::QWidget;
    // Getter and setter of the data property, through which code that knows no C++ type for this
    // widget can still reach the bytes.
    QByteArray data() const { return mData; }
    void setData(const QByteArray& data) { mData = data; }

private:
    QByteArray mData;
};

namespace {

// A form with one named widget of every kind and a few that are left out.
struct Form
{
    // Builds the widgets under root, which owns them, so the pointers in this struct are valid as
    // long as the Form lives. The widgets from readOnly on are cases that saving treats specially.
    Form()
    {
        auto* layout = new QVBoxLayout(&root);
        // Names the widget, since the object name becomes its key in the settings, and places it
        // in the layout, which makes it a child of root. It returns a plain QWidget pointer, hence
        // the casts below.
        auto add = [layout](QWidget* widget, const char* name) {
            widget->setObjectName(QLatin1String(name));
            layout->addWidget(widget);
            return widget;
        };
        edit = static_cast<QLineEdit*>(add(new QLineEdit, "edit"));
        check = static_cast<QCheckBox*>(add(new QCheckBox, "check"));
        // With three states the saved value has to be the state itself; a plain yes or no would
        // lose the middle one.
        check->setTristate(true);
        radio = static_cast<QRadioButton*>(add(new QRadioButton, "radio"));
        spin = static_cast<QSpinBox*>(add(new QSpinBox, "spin"));
        spin->setRange(0, 1000);
        comboText = static_cast<QComboBox*>(add(new QComboBox, "comboText"));
        comboText->addItems({"a", "b", "c"});
        comboData = static_cast<QComboBox*>(add(new QComboBox, "comboData"));
        // The data differ from the positions (index 1 holds 2), so a test can tell whether the
        // data or the index was saved.
        comboData->addItem("one", 1);
        comboData->addItem("two", 2);
        comboData->addItem("three", 3);
        hex = static_cast<QHexEdit*>(add(new QHexEdit, "hex"));
        plain = static_cast<QPlainTextEdit*>(add(new QPlainTextEdit, "plain"));
        group = static_cast<QGroupBox*>(add(new QGroupBox, "group"));
        group->setCheckable(true);
        // Not checkable, so it has no state to keep and no key of its own in savedKeys().
        plainGroup = static_cast<QGroupBox*>(add(new QGroupBox, "plainGroup"));

        readOnly = static_cast<QLineEdit*>(add(new QLineEdit, "readOnly"));
        readOnly->setReadOnly(true);
        // An empty object name leaves nothing to use as a key.
        unnamed = static_cast<QLineEdit*>(add(new QLineEdit, ""));
        excluded = static_cast<QCheckBox*>(add(new QCheckBox, "excluded"));
        // The value is false and the widget is still left out: having the property at all is what
        // counts.
        excluded->setProperty("ExcludeSaving", false);
        editableCombo = static_cast<QComboBox*>(add(new QComboBox, "editableCombo"));
        editableCombo->setEditable(true);
        // The inner editor gets a name so that it is not left out merely for being unnamed.
        editableCombo->lineEdit()->setObjectName(QStringLiteral("innerEdit"));
        // The same for the editor inside the spin box, which is a QLineEdit child like any other
        // to a search through the widget tree.
        spin->findChild<QLineEdit*>()->setObjectName(QStringLiteral("spinEdit"));
    }

    // Sets the values that the tests expect to find again. The middle check state, index 2 in
    // comboText and index 1 in comboData are compared by number later.
    void fill()
    {
        edit->setText("hello");
        check->setCheckState(Qt::PartiallyChecked);
        radio->setChecked(true);
        spin->setValue(42);
        comboText->setCurrentIndex(2);
        comboData->setCurrentIndex(1);
        hex->setData(QByteArray("\x01\x02", 2));
        plain->setPlainText("line 1\nline 2");
        group->setChecked(false);
        readOnly->setText("ro");
        unnamed->setText("anon");
        excluded->setChecked(true);
    }

    // Moves the widgets filled above to other values, so that a widget skipped by the restore
    // shows up. The left-out widgets are emptied too and must stay that way.
    void clear()
    {
        edit->setText("other");
        check->setCheckState(Qt::Unchecked);
        radio->setChecked(false);
        spin->setValue(0);
        comboText->setCurrentIndex(0);
        comboData->setCurrentIndex(0);
        hex->setData(QByteArray());
        plain->clear();
        group->setChecked(true);
        readOnly->setText("");
        unnamed->setText("");
        excluded->setChecked(false);
    }

    QWidget root;
    QLineEdit* edit;
    QCheckBox* check;
    QRadioButton* radio;
    QSpinBox* spin;
    QComboBox* comboText;
    QComboBox* comboData;
    QHexEdit* hex;
    QPlainTextEdit* plain;
    QGroupBox* group;
    QGroupBox* plainGroup;
    QLineEdit* readOnly;
    QLineEdit* unnamed;
    QCheckBox* excluded;
    QComboBox* editableCombo;
};

// Fills a table with texts that name their own cell, such as "saved4.1" for row 4, column 1, so a
// value restored to the wrong place is noticed. The table has no parent yet; the caller sets one,
// which then owns it.
QTableWidget* itemTable(int rows, int columns, const QString& prefix)
{
    auto* table = new QTableWidget(rows, columns);
    table->setObjectName(QStringLiteral("table"));
    // Marks the table as one whose cells are to be saved.
    table->setProperty("SaveTable", true);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            table->setItem(r, c, new QTableWidgetItem(QStringLiteral("%1%2.%3").arg(prefix).arg(r).arg(c)));
    return table;
}

} // namespace

class TestGuiHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test and points QStandardPaths to its test locations for the
    // whole program.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void savedKeys();
    void roundTrip();
    void missingGroupChangesNothing();
    void unknownComboDataClearsSelection();
    void tableTakesOnlyItsOwnRows();
    void tableCellOfOtherKindIsLeftAlone();
    void groupBoxRestoreEmitsClicked();
    void defaultStoreIsTheApplications();
    void givenStoreIsUsedInItsGroup();
    void modalBoxGoesThroughTheRunner();
    void nonBlockingBox();
    void setComboboxValue_data();
    void setComboboxValue();
    void makeLabelBold();

private:
    // Gives the same path throughout one test, so the helper and the test's own QSettings use one
    // file. It needs the directory made by init().
    QString iniFile() const { return mDir->filePath(QStringLiteral("form.ini")); }
    std::unique_ptr<QTemporaryDir> mDir;
};

void TestGuiHelper::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TestGuiHelper::savedKeys()
{
    Form form;
    form.fill();
    GuiHelper::saveSettings(&form.root, QStringLiteral("Form"), iniFile());

    QSettings settings(iniFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Form"));
    QStringList keys = settings.allKeys();
    // Sorted, so that the comparison does not depend on the order in which the store lists its
    // keys.
    keys.sort();
    // Read-only, unnamed and excluded widgets and the editors inside spin and
    // combo boxes are left out; the data combo box is saved under "_data".
    QCOMPARE(keys, QStringList({"check", "comboData_data", "comboText", "edit", "editableCombo", "group", "hex",
                                "plain", "radio", "spin"}));
    // Qt::PartiallyChecked has the value 1.
    QCOMPARE(settings.value("check").toInt(), 1);
    // The entry at index 1 was selected, and its data 2 is stored, not the index.
    QCOMPARE(settings.value("comboData_data").toInt(), 2);
    // A combo box without item data is stored by its text.
    QCOMPARE(settings.value("comboText").toString(), QStringLiteral("c"));
}

void TestGuiHelper::roundTrip()
{
    Form form;
    form.fill();
    GuiHelper::saveSettings(&form.root, QStringLiteral("Form"), iniFile());
    form.clear();
    // The result is true because the group exists in the file.
    QVERIFY(GuiHelper::restoreSettings(&form.root, QStringLiteral("Form"), iniFile()));

    QCOMPARE(form.edit->text(), QStringLiteral("hello"));
    QCOMPARE(form.check->checkState(), Qt::PartiallyChecked);
    QVERIFY(form.radio->isChecked());
    QCOMPARE(form.spin->value(), 42);
    // The stored text "c" is looked up again and leads back to index 2.
    QCOMPARE(form.comboText->currentIndex(), 2);
    QCOMPARE(form.comboData->currentIndex(), 1);
    QCOMPARE(form.hex->data(), QByteArray("\x01\x02", 2));
    QCOMPARE(form.plain->toPlainText(), QStringLiteral("line 1\nline 2"));
    QVERIFY(!form.group->isChecked());
    // Left out when saving, so not restored either.
    QCOMPARE(form.readOnly->text(), QString());
    QCOMPARE(form.unnamed->text(), QString());
    QVERIFY(!form.excluded->isChecked());
}

void TestGuiHelper::missingGroupChangesNothing()
{
    Form form;
    form.fill();
    GuiHelper::saveSettings(&form.root, QStringLiteral("Form"), iniFile());
    form.clear();
    // The group name must match in case: "form" is not "Form". The call then returns false and
    // leaves the widgets as clear() set them.
    QVERIFY(!GuiHelper::restoreSettings(&form.root, QStringLiteral("form"), iniFile()));
    QVERIFY(!GuiHelper::restoreSettings(&form.root, QStringLiteral("Never"), iniFile()));
    QCOMPARE(form.edit->text(), QStringLiteral("other"));
    QCOMPARE(form.spin->value(), 0);
}

void TestGuiHelper::unknownComboDataClearsSelection()
{
    Form form;
    form.fill();
    GuiHelper::saveSettings(&form.root, QStringLiteral("Form"), iniFile());
    form.comboData->clear();
    form.comboData->addItem("five", 5);
    form.comboData->addItem("six", 6);
    QVERIFY(GuiHelper::restoreSettings(&form.root, QStringLiteral("Form"), iniFile()));
    // The stored data is 2 and the box now offers 5 and 6. Adding the first item had selected
    // index 0, so -1 shows that the restore took the selection away.
    QCOMPARE(form.comboData->currentIndex(), -1);
}

void TestGuiHelper::tableTakesOnlyItsOwnRows()
{
    QWidget root;
    auto* big = itemTable(5, 2, QStringLiteral("saved"));
    big->setParent(&root);
    GuiHelper::saveSettings(&root, QStringLiteral("Tables"), iniFile());
    // Removes the first table from root, leaving the second as the one child called "table" when
    // restoring.
    delete big;

    auto* small = itemTable(3, 2, QStringLiteral("old"));
    small->setParent(&root);
    QVERIFY(GuiHelper::restoreSettings(&root, QStringLiteral("Tables"), iniFile()));
    // Five rows are stored, but the table keeps its three and takes the values for rows 0 to 2.
    QCOMPARE(small->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            QCOMPARE(small->item(r, c)->text(), QStringLiteral("saved%1.%2").arg(r).arg(c));

    QSettings settings(iniFile(), QSettings::IniFormat);
    // A cell is stored under table name, row and column, with a type beside the value. Type 0
    // stands for a plain item, and the stored row 4 is still in the file.
    QCOMPARE(settings.value("Tables/table/4/1/Type").toInt(), 0);
    QCOMPARE(settings.value("Tables/table/4/1/Value").toString(), QStringLiteral("saved4.1"));
}

void TestGuiHelper::tableCellOfOtherKindIsLeftAlone()
{
    QWidget root;
    auto* table = itemTable(1, 2, QStringLiteral("x"));
    table->setParent(&root);
    auto* cellEdit = new QLineEdit(QStringLiteral("in edit"));
    // The item set by itemTable() stays in the cell beneath the editor.
    table->setCellWidget(0, 1, cellEdit);
    GuiHelper::saveSettings(&root, QStringLiteral("Tables"), iniFile());

    QSettings settings(iniFile(), QSettings::IniFormat);
    // The cell has both an item and an editor; the editor wins, with type 1 and its own text.
    QCOMPARE(settings.value("Tables/table/0/1/Type").toInt(), 1);
    QCOMPARE(settings.value("Tables/table/0/1/Value").toString(), QStringLiteral("in edit"));

    // Swap the kinds: the stored types no longer match, so nothing changes.
    table->removeCellWidget(0, 1);
    // Taking the editor away left the item in place, so it can be used again here.
    table->item(0, 1)->setText(QStringLiteral("item now"));
    table->setCellWidget(0, 0, new QLineEdit(QStringLiteral("edit now")));
    // Returns true because the group was found, even though neither cell takes a value.
    QVERIFY(GuiHelper::restoreSettings(&root, QStringLiteral("Tables"), iniFile()));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("item now"));
    QCOMPARE(qobject_cast<QLineEdit*>(table->cellWidget(0, 0))->text(), QStringLiteral("edit now"));
}

void TestGuiHelper::groupBoxRestoreEmitsClicked()
{
    Form form;
    form.fill();
    GuiHelper::saveSettings(&form.root, QStringLiteral("Form"), iniFile());
    form.clear();
    // Attached after clear(), so it records just what the restore emits.
    QSignalSpy clicked(form.group, &QGroupBox::clicked);
    QVERIFY(GuiHelper::restoreSettings(&form.root, QStringLiteral("Form"), iniFile()));
    // QGroupBox::setChecked() alone emits toggled but not clicked. Restoring has to emit clicked
    // as well, so that slots connected to it learn the new state.
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().first().toBool(), false);
}

void TestGuiHelper::defaultStoreIsTheApplications()
{
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    // The default store is named by the organization name and this property, so both must be set
    // before the first call that uses it.
    qApp->setProperty("AppNameWithVersion", QStringLiteral("J1939Varnafold_4.3.2"));
    GuiHelper::saveSetting(QStringLiteral("General"), QStringLiteral("answer"), 42);
    QSettings settings(QStringLiteral("brisal"), QStringLiteral("J1939Varnafold_4.3.2"));
    QCOMPARE(settings.value("General/answer").toInt(), 42);
    QCOMPARE(GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("answer")).toInt(), 42);
    // A key that does not exist gives an invalid QVariant, which differs from a stored empty
    // value.
    QVERIFY(!GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("missing")).isValid());
    // This store lies outside the temporary directory, so the test empties it itself.
    settings.clear();
}

void TestGuiHelper::givenStoreIsUsedInItsGroup()
{
    QSettings settings(iniFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Outer"));
    Form form;
    form.fill();
    // The file name is empty and the store is passed in; the form's group opens inside the group
    // that is already open.
    GuiHelper::saveSettings(&form.root, QStringLiteral("Form"), QString(), &settings);
    // The helper must close the group it opened, or the caller's later keys would end up in the
    // wrong place.
    QCOMPARE(settings.group(), QStringLiteral("Outer"));
    form.clear();
    QVERIFY(GuiHelper::restoreSettings(&form.root, QStringLiteral("Form"), QString(), &settings));
    QCOMPARE(form.spin->value(), 42);
    // Back at the top level, the key has to be given with its full path.
    settings.endGroup();
    QCOMPARE(settings.value("Outer/Form/spin").toInt(), 42);
}

void TestGuiHelper::modalBoxGoesThroughTheRunner()
{
    QWidget parent;
    parent.setGeometry(100, 100, 600, 400);
    parent.show();
    QString seen;
    QPoint centre;
    // The callback receives the dialog in place of a user, and the number it returns becomes the
    // answer of the call. The answerer must stay alive until showMessageBox() has returned.
    const DialogAnswerer answerer([&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        seen = box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|') + box->informativeText();
        // Position and size are noted here, while the box is at hand.
        centre = box->pos() + QPoint(box->width() / 2, box->height() / 2);
        return int(QMessageBox::Cancel);
    });
    const int answer = GuiHelper::showMessageBox(&parent, "Title", "Text", "More", QMessageBox::Ok | QMessageBox::Cancel,
                                                 QMessageBox::Warning);
    QCOMPARE(answer, int(QMessageBox::Cancel));
    QCOMPARE(seen, QStringLiteral("Title|Text|More"));
    const QPoint parentCentre = parent.pos() + QPoint(parent.width() / 2, parent.height() / 2);
    // Two pixels, both directions added together, leave room for the halves lost in whole-number
    // division.
    QVERIFY2((centre - parentCentre).manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
}

void TestGuiHelper::nonBlockingBox()
{
    QCOMPARE(GuiHelper::showNonBlockingMessageBox(nullptr, "T", "X", "I"), -1);
    QWidget parent;
    parent.show();
    // There is no answer to report while the box stays open, so -1 is returned with a parent as
    // well as without one.
    QCOMPARE(GuiHelper::showNonBlockingMessageBox(&parent, "T", "X", "I"), -1);
    // The box is a child of the given parent, which is how the test finds it and what deletes it
    // at the end.
    auto* box = parent.findChild<QMessageBox*>();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    QCOMPARE(box->text(), QStringLiteral("X"));
}

void TestGuiHelper::setComboboxValue_data()
{
    QTest::addColumn<QVariantList>("data");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("index");

    QTest::newRow("match") << QVariantList{10, 20, 30} << QVariant(20) << true << 1;
    // With 7 at index 1 and 2, the first one is taken.
    QTest::newRow("first of two") << QVariantList{5, 7, 7} << QVariant(7) << true << 1;
    // Without a match the reported position is the number of entries, 3 here, and so 0 for an
    // empty box.
    QTest::newRow("no match") << QVariantList{10, 20, 30} << QVariant(40) << false << 3;
    QTest::newRow("empty box") << QVariantList{} << QVariant(1) << false << 0;
}

void TestGuiHelper::setComboboxValue()
{
    QFETCH(QVariantList, data);
    QFETCH(QVariant, value);
    QFETCH(bool, found);
    QFETCH(int, index);

    QComboBox box;
    for (const QVariant& d : data)
        box.addItem(d.toString(), d);
    box.setCurrentIndex(data.isEmpty() ? -1 : 0);
    // A start value that no search can produce, so a position that was not written is noticed.
    int position = -7;
    QCOMPARE(GuiHelper::setComboboxValue(&box, value, &position), found);
    QCOMPARE(position, index);
    // Without a match the selection stays as it was: 0, or -1 for the empty box.
    QCOMPARE(box.currentIndex(), found ? index : (data.isEmpty() ? -1 : 0));

    int untouched = -7;
    // A null box gives false and leaves the position variable alone.
    QVERIFY(!GuiHelper::setComboboxValue(nullptr, value, &untouched));
    QCOMPARE(untouched, -7);
}

void TestGuiHelper::makeLabelBold()
{
    QLabel label;
    GuiHelper::makeLabelBold(&label, true);
    QCOMPARE(label.font().weight(), QFont::Bold);
    GuiHelper::makeLabelBold(&label, false);
    // Turning bold off has to give the normal weight again on the same label.
    QCOMPARE(label.font().weight(), QFont::Normal);
}

QTEST_MAIN(TestGuiHelper)
#include "tst_guihelper.moc"
