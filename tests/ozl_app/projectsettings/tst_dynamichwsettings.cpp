/*
 * Drives a table model, its editor delegate and the settings form around them, using rows read
 * from an ini fixture. The model and delegate tests put rows with known values straight into the
 * model. The form tests store texts in a project database, hand the form the database with a line
 * number and then a definition file, and check the values that reach the model. Edits go through
 * the model, and saveData carries them back to the database, where updateNotify signals count the
 * writes.
 */
#include "framework/filedialogs.h"
#include "guitestsupport.h"
#include "objectdatabase.h"
#include "projectoptions.h"
#include "projectsettings/dynamichwsettingsform.h"
#include "projectsettings/dynamichwtablemodel.h"
#include "projectsettings/settingstore.h"
#include "projectsettings/widgetdelegate.h"
#include "settingscatalogue.h"
#include "testpaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Built during static initialisation, before main creates the application object, so fixturesDir()
// has to work without one.
const QString kFixture = TestPaths::fixturesDir() + QStringLiteral("/uidefinition/hw.ini");

// Rows of the fixture, in name order.
enum FixtureRow { Watchdog = 0, Clock = 1, Bitrate = 2, NotStored = 3, FastMode = 4 };

// Gives the model tests a known start without a database. The enum values serve as list indexes,
// so the fixture must yield at least these rows in this order; renaming or adding a section there
// shifts them. NotStored keeps what the reader gave it.
QList<UIDefinitionItem> fixtureItems()
{
    UIDefinitionReader reader;
    reader.read(kFixture);
    QList<UIDefinitionItem> items = reader.items();
    // Check boxes hold a bool, while choice and entry rows hold text. A choice row keeps the text
    // of the choice and not its index, although edits arrive as an index.
    items[FastMode].value = true;
    items[Watchdog].value = false;
    items[Clock].value = QStringLiteral("8MHz");
    items[Bitrate].value = QStringLiteral("500");
    return items;
}

// A fresh project with the given number of lines. Several form tests depend on that number,
// because it decides whether the line column is shown and which elements a comma-separated setting
// can have.
struct Project
{
    ObjectDataBase db;
    explicit Project(int lines = 1)
    {
        db.createNewDataBase();
        for (int line = 1; line < lines; ++line)
            db.addNode(quint8(line), ObjectDataBase::NODE_DATA_T());
    }
};

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot of the
// same name. Each test builds its own model or form, so tests can be reordered or run singly.
class TestDynamicHWSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test.
    void initTestCase() { setUpGuiTestApplication(); }

    // ---- model ----

    void requiredCheckBoxDisablesItsDependents()
    {
        DynamicHWTableModel model;
        model.setItems(fixtureItems());
        const QModelIndex bitrate = model.index(Bitrate, 2);
        // FastMode starts as true, so the dependent row is editable; without this check the test
        // could pass on a row that was never enabled.
        QVERIFY(model.flags(bitrate).testFlag(Qt::ItemIsEditable));
        QSignalSpy changed(&model, &DynamicHWTableModel::dataChanged);
        QVERIFY(model.setData(model.index(FastMode, 2), false));
        // The row itself, then the whole table.
        QCOMPARE(changed.size(), 2);
        // The second signal spans all cells because one check box can change the flags of other
        // rows, and views learn of that only through dataChanged.
        QCOMPARE(changed.at(1).at(0).toModelIndex(), model.index(0, 0));
        QCOMPARE(changed.at(1).at(1).toModelIndex(), model.index(model.rowCount() - 1, 3));
        for (int column = 1; column < 4; ++column)
            QVERIFY(!model.flags(model.index(Bitrate, column)).testFlag(Qt::ItemIsEnabled));
        // "required" names rows exactly (Fast_Mode is no row) and only check boxes disable.
        QVERIFY(model.flags(model.index(Watchdog, 2)).testFlag(Qt::ItemIsEnabled));
        QVERIFY(model.flags(model.index(NotStored, 2)).testFlag(Qt::ItemIsEnabled));
        // Disabling is derived from the current value of the check box, so setting it again brings
        // the dependent row back.
        QVERIFY(model.setData(model.index(FastMode, 2), true));
        QVERIFY(model.flags(bitrate).testFlag(Qt::ItemIsEditable));
    }

    void setDataRefusals_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        // The value expected in the row after the call, which for a refused edit is the one from
        // fixtureItems().
        QTest::addColumn<QVariant>("stored");
        // A choice is set by its zero-based index: 2 picks the third of 8MHz, 16MHz and 24MHz, and
        // the text is what gets stored.
        QTest::newRow("third choice") << int(Clock) << 2 << QVariant(2) << true << QVariant(QStringLiteral("24MHz"));
        QTest::newRow("choice out of range") << int(Clock) << 2 << QVariant(5) << false << QVariant(QStringLiteral("8MHz"));
        QTest::newRow("negative choice") << int(Clock) << 2 << QVariant(-1) << false << QVariant(QStringLiteral("8MHz"));
        QTest::newRow("no number") << int(Clock) << 2 << QVariant(QStringLiteral("x")) << false
                                   << QVariant(QStringLiteral("8MHz"));
        // An unchanged value counts as not accepted, so writing it back raises no signal.
        QTest::newRow("same value") << int(Bitrate) << 2 << QVariant(QStringLiteral("500")) << false
                                    << QVariant(QStringLiteral("500"));
        QTest::newRow("entry") << int(Bitrate) << 2 << QVariant(QStringLiteral("250")) << true
                               << QVariant(QStringLiteral("250"));
        // Only column 2 takes edits. The same row accepts 250 there, so these refusals come from
        // the column and not from the value.
        QTest::newRow("column 0") << int(Bitrate) << 0 << QVariant(QStringLiteral("1")) << false
                                  << QVariant(QStringLiteral("500"));
        QTest::newRow("column 1") << int(Bitrate) << 1 << QVariant(QStringLiteral("1")) << false
                                  << QVariant(QStringLiteral("500"));
        QTest::newRow("column 3") << int(Bitrate) << 3 << QVariant(QStringLiteral("1")) << false
                                  << QVariant(QStringLiteral("500"));
    }
    void setDataRefusals()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(QVariant, stored);
        DynamicHWTableModel model;
        model.setItems(fixtureItems());
        QSignalSpy changed(&model, &DynamicHWTableModel::dataChanged);
        QCOMPARE(model.setData(model.index(row, column), value), accepted);
        // The signal and the return value must agree: a refusal stays silent, an accepted edit
        // announces itself.
        QCOMPARE(changed.isEmpty(), !accepted);
        QCOMPARE(model.items().at(row).value, stored);
    }

    void columnsAndRoles()
    {
        DynamicHWTableModel model;
        model.setItems(fixtureItems());
        model.setLine(2);
        QCOMPARE(model.columnCount(), 4);
        // A table has no tree below its cells, so a valid parent must report zero rows.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        // Clock is stored per line and shows the line set above; Bitrate is shared by all lines
        // and shows a dash.
        QCOMPARE(model.index(Clock, 0).data().toString(), QStringLiteral("2"));
        QCOMPARE(model.index(Bitrate, 0).data().toString(), QStringLiteral("-"));
        QCOMPARE(model.index(Bitrate, 1).data().toString(), QStringLiteral("Bitrate"));
        // The check box editor shows the state, so the cell offers no text to draw beneath it; the
        // bool is available through EditRole only.
        QVERIFY(!model.index(FastMode, 2).data().isValid());
        QCOMPARE(model.index(FastMode, 2).data(Qt::EditRole), QVariant(true));
        QCOMPARE(model.index(Bitrate, 3).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("The bitrate of the CAN controller"));
        QVERIFY(!model.index(Clock, 3).data(Qt::ToolTipRole).isValid());
        QVERIFY(model.index(Clock, 3).data(Qt::FontRole).value<QFont>().italic());
        QCOMPARE(model.index(Clock, 2).data(DynamicHWTableModel::ChoicesRole).toStringList(),
                 (QStringList{"8MHz", "16MHz", "24MHz"}));
        // The choices belong to the value column alone, whereas IsNumberRole below also answers in
        // column 1.
        QVERIFY(model.index(Clock, 1).data(DynamicHWTableModel::ChoicesRole).toStringList().isEmpty());
        QCOMPARE(model.index(Bitrate, 1).data(DynamicHWTableModel::IsNumberRole).toInt(), 1);
        QCOMPARE(model.index(Clock, 2).data(DynamicHWTableModel::EditorKindRole).toUInt(),
                 quint32(DynamicHWTableModel::ComboBox));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Line Specific"));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        // The line column is display only: no flags at all, so the cell can be neither selected
        // nor edited.
        QVERIFY(model.flags(model.index(Bitrate, 0)) == Qt::NoItemFlags);
    }

    void delegateEditors()
    {
        DynamicHWTableModel model;
        model.setItems(fixtureItems());
        WidgetDelegate delegate;
        QWidget parent;
        // The editors are children of parent but owned here. They are declared after it and so
        // destroyed first, which removes them from its child list before it would delete them
        // itself.
        std::unique_ptr<QWidget> number(delegate.createEditor(&parent, {}, model.index(Bitrate, 2)));
        auto* edit = qobject_cast<QLineEdit*>(number.get());
        QVERIFY(edit && edit->validator());
        // Typed key by key so that the validator sees each character; the letters are rejected and
        // 123 remains. Calling setText would bypass it.
        QTest::keyClicks(edit, QStringLiteral("12ab3"));
        QCOMPARE(edit->text(), QStringLiteral("123"));
        std::unique_ptr<QWidget> text(delegate.createEditor(&parent, {}, model.index(NotStored, 2)));
        QVERIFY(!qobject_cast<QLineEdit*>(text.get())->validator());

        std::unique_ptr<QWidget> comboEditor(delegate.createEditor(&parent, {}, model.index(Clock, 2)));
        auto* combo = qobject_cast<QComboBox*>(comboEditor.get());
        QVERIFY(combo);
        QCOMPARE(combo->count(), 3);
        combo->setCurrentIndex(1);
        // Hands the combo box index 1 to the model, which turns it into the text 16MHz.
        delegate.setModelData(combo, &model, model.index(Clock, 2));
        QCOMPARE(model.items().at(Clock).value.toString(), QStringLiteral("16MHz"));
        // A stored text that is no choice leaves the selection as it was.
        QList<UIDefinitionItem> items = model.items();
        items[Clock].value = QStringLiteral("12MHz");
        model.setItems(items);
        delegate.setEditorData(combo, model.index(Clock, 2));
        QCOMPARE(combo->currentIndex(), 1);

        std::unique_ptr<QWidget> boxEditor(delegate.createEditor(&parent, {}, model.index(FastMode, 2)));
        auto* box = qobject_cast<QCheckBox*>(boxEditor.get());
        QVERIFY(box);
        delegate.setEditorData(box, model.index(FastMode, 2));
        QVERIFY(box->isChecked());
        QStyleOptionViewItem option;
        // An offset origin makes the shift visible: the box starts 10 pixels right of the cell
        // edge, 5 + 10 = 15, and keeps the full width of 100.
        option.rect = QRect(5, 5, 100, 20);
        delegate.updateEditorGeometry(box, option, model.index(FastMode, 2));
        QCOMPARE(box->geometry(), QRect(15, 5, 100, 20));
    }

    // ---- form ----

    void labelNamesTheFile_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("label");
        // The label is the name followed by the version in brackets, which stay empty when the
        // version is missing. With no name at all it falls back to the file name.
        QTest::newRow("name without version") << QByteArray("[generalinfo]\nname=Board\n") << QStringLiteral("Board ()");
        QTest::newRow("no name") << QByteArray() << QStringLiteral("hw.ini");
    }
    void labelNamesTheFile()
    {
        QFETCH(QByteArray, info);
        QFETCH(QString, label);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("hw.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(info + "[row]\ntype=entry\n");
        // Closing flushes the text to disk before the form opens the file by name.
        file.close();
        DynamicHWSettingsForm form;
        QCOMPARE(form.lblUiFile->text(), QStringLiteral("No UI definition file loaded"));
        form.setUIDefinitionFile(file.fileName());
        QCOMPARE(form.lblUiFile->text(), label);
    }

    void valuesFromProjectOrDefault()
    {
        Project project;
        // An empty but non-null string: the setting exists and has no text, which differs from a
        // setting that was never stored.
        project.db.setGeneralSetting(QStringLiteral("hw_bitrate"), QString(""));
        project.db.setGeneralSetting(QStringLiteral("hw_clock"), QStringLiteral(",16MHz"));
        DynamicHWSettingsForm form;
        form.setDatabase(&project.db, 0);
        form.setUIDefinitionFile(kFixture);
        const QList<UIDefinitionItem> items = form.model()->items();
        // Default 1 is checked, default "true" is no integer 1.
        QCOMPARE(items.at(FastMode).value, QVariant(true));
        QCOMPARE(items.at(Watchdog).value, QVariant(false));
        // An existing empty value is found; an empty element of a per-line row is not.
        QCOMPARE(items.at(Bitrate).value.toString(), QString());
        QCOMPARE(items.at(Clock).value.toString(), QStringLiteral("8MHz"));
        QCOMPARE(items.at(NotStored).value.toString(), QStringLiteral("abc"));
        // One editor per row, enabled by the model's flags.
        for (int row = 0; row < items.size(); ++row)
            QVERIFY(form.tblViewDynamic->indexWidget(form.model()->index(row, 2)));
        auto* fast = qobject_cast<QCheckBox*>(form.tblViewDynamic->indexWidget(form.model()->index(FastMode, 2)));
        QWidget* bitrate = form.tblViewDynamic->indexWidget(form.model()->index(Bitrate, 2));
        QVERIFY(fast && fast->isChecked() && bitrate->isEnabled());
        // The click travels from the editor into the model, whose changed flags then disable the
        // editor of another row.
        fast->click();
        QVERIFY(!bitrate->isEnabled());
    }

    void saveWritesOnlyChanges()
    {
        Project project(3);
        // Stored texts that match what the form would write, so the first save has nothing to do.
        project.db.setGeneralSetting(QStringLiteral("hw_fast"), QStringLiteral("1"));
        project.db.setGeneralSetting(QStringLiteral("hw_bitrate"), QStringLiteral("500"));
        project.db.setGeneralSetting(QStringLiteral("hw_watchdog"), QStringLiteral("0"));
        project.db.setGeneralSetting(QStringLiteral("hw_clock"), QStringLiteral("8MHz"));
        DynamicHWSettingsForm form;
        form.setDatabase(&project.db, 2);
        form.setUIDefinitionFile(kFixture);
        // Created after the settings above, so it counts only what saveData writes.
        QSignalSpy notices(&project.db, &ObjectDataBase::updateNotify);
        form.saveData();
        QCOMPARE(notices.size(), 0);

        DynamicHWTableModel* model = form.model();
        QVERIFY(model->setData(model->index(FastMode, 2), false));
        QVERIFY(model->setData(model->index(Clock, 2), 1));
        QVERIFY(model->setData(model->index(NotStored, 2), QStringLiteral("changed")));
        form.saveData();
        QCOMPARE(project.db.getGeneralSetting(QStringLiteral("hw_fast")), QStringLiteral("0"));
        // Line 2 gets its element; line 1 keeps reading what it read.
        QCOMPARE(project.db.getGeneralSetting(QStringLiteral("hw_clock")), QStringLiteral("8MHz,8MHz,16MHz"));
        // Three rows were edited but only two are written, since NotStored has no place in the
        // database. Bitrate became disabled without a change of value and adds no notice.
        QCOMPARE(notices.size(), 2);
    }

    // A box is checked by the number 1 as the settings catalogue reads the
    // item: C notation for a stack setting the generators read, a decimal
    // number for an item of the board alone.
    void checkBoxReadsTheItemAsTheCatalogue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("checked");
        QTest::newRow("board item, blanks") << "hw_fast" << " 1 " << true;
        QTest::newRow("board item, 2") << "hw_fast" << "2" << false;
        QTest::newRow("board item, 0x1") << "hw_fast" << "0x1" << false;
        QTest::newRow("stack setting, 0x1") << "drv_filter" << "0x1" << true;
        QTest::newRow("stack setting, 2") << "drv_filter" << "2" << false;
        QTest::newRow("stack setting, empty") << "drv_filter" << "" << false;
    }
    void checkBoxReadsTheItemAsTheCatalogue()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(bool, checked);
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("box.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The default is 1, so an unchecked box proves that the stored text was used, even when
        // that text is empty.
        ini.write("[generalinfo]\nfileversion=1\n\n[box]\ntype=checkbox\nvisualname=Box\ndefault=1\ndbkey=");
        ini.write(key.toLatin1() + "\n");
        ini.close();
        Project project;
        QVERIFY(project.db.setGeneralSetting(key, text));
        // For the stack setting, the form must also agree with the reader used outside it.
        if (key == QLatin1String("drv_filter"))
            QCOMPARE(ProjectOptions::readOn(&project.db, SettingsCatalogue::Table::General, key), checked);
        DynamicHWSettingsForm form;
        form.setDatabase(&project.db, 0);
        form.setUIDefinitionFile(ini.fileName());
        auto* box = qobject_cast<QCheckBox*>(form.tblViewDynamic->indexWidget(form.model()->index(0, 2)));
        QVERIFY(box);
        QCOMPARE(box->isChecked(), checked);
        QSignalSpy notices(&project.db, &ObjectDataBase::updateNotify);
        form.saveData();
        // A save rewrites a text that is not the plain form of the flag, even if the user touched
        // nothing: "2" reads as unchecked and is replaced by "0", giving one notice.
        QCOMPARE(notices.size(), text == SettingStore::flagText(checked) ? 0 : 1);
    }

    void rowsFollowLineAndProject()
    {
        Project first(2);
        first.db.setGeneralSetting(QStringLiteral("hw_clock"), QStringLiteral("8MHz,24MHz"));
        first.db.setGeneralSetting(QStringLiteral("hw_bitrate"), QStringLiteral("125"));
        DynamicHWSettingsForm form;
        form.setDatabase(&first.db, 0);
        form.setUIDefinitionFile(kFixture);
        QVERIFY(!form.tblViewDynamic->isColumnHidden(0));
        QCOMPARE(form.tblViewDynamic->columnWidth(0), 40);
        // Changing only the line reads the rows again: element 1 of "8MHz,24MHz" is 24MHz, with no
        // reload of the definition file.
        form.setDatabase(&first.db, 1);
        QCOMPARE(form.model()->items().at(Clock).value.toString(), QStringLiteral("24MHz"));
        QCOMPARE(form.model()->index(Clock, 0).data().toString(), QStringLiteral("1"));

        Project second;
        second.db.setGeneralSetting(QStringLiteral("hw_bitrate"), QStringLiteral("1000"));
        form.setDatabase(&second.db, 0);
        // A project with a single line has no need to tell lines apart, so the column is hidden.
        QVERIFY(form.tblViewDynamic->isColumnHidden(0));
        form.saveData();
        // Nothing of the first project reaches the second.
        QCOMPARE(second.db.getGeneralSetting(QStringLiteral("hw_bitrate")), QStringLiteral("1000"));
        // Nothing was set for this key in the second project, so the row holds the default 8MHz. A
        // value left over from the first project would have shown up here as 24MHz.
        QCOMPARE(second.db.getGeneralSetting(QStringLiteral("hw_clock")), QStringLiteral("8MHz"));
    }

    void failedLoadKeepsRows()
    {
        Project project;
        DynamicHWSettingsForm form;
        form.setDatabase(&project.db, 0);
        form.setUIDefinitionFile(kFixture);
        // Has to be registered before the load that prints the warning. Qt Test also fails the
        // test if the message never arrives, so this checks that the failure is reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not exist or is not readable")));
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("missing.ini"));
        form.setUIDefinitionFile(missing);
        QCOMPARE(form.model()->rowCount(), 5);
        QCOMPARE(form.lblUiFile->text(), QStringLiteral("Board (2)"));

        // The next dialog starts in the failed file's folder.
        QString asked;
        // Stands in for the file dialog, notes the folder it was given and returns a null string,
        // so no file is chosen and the rows stay as they were.
        FileDialogs::setHandler([&](FileDialogs::Kind, const QString&, const QString& folder, const QString&) {
            asked = folder;
            return QString();
        });
        form.btnLoadUiFile->click();
        // The handler outlives this test unless it is reset, and it captures a local variable by
        // reference.
        FileDialogs::setHandler(nullptr);
        QCOMPARE(asked, QFileInfo(missing).absolutePath());
        QCOMPARE(form.model()->rowCount(), 5);
    }
};

// Supplies main. The class is declared in a source file, so the moc output is included below it to
// provide its meta-object code.
QTEST_MAIN(TestDynamicHWSettings)
#include "tst_dynamichwsettings.moc"
