/*
 * Runs the raw CAN page on a real ObjectDataBase and checks both ways: what the page shows of the
 * project, and what an edit writes back. The Page helper fills the database before it attaches the
 * form, and its settle() then delivers queued notices and runs the form's update slot. Tests that
 * change the database behind the page call settle() before they look at the page again. Panel
 * edits wait for saveData() or an event such as a change of selection or line, whereas overview
 * and signal cell edits reach the database without it. Two tests use the complete window instead,
 * to cover typing into cells there.
 */
#include "framework/variablenamedelegate.h"
#include "guitestsupport.h"
#include "rawcan/addcaniddialog.h"
#include "rawcan/cansignalform.h"
#include "rawcan/cansignalformui.h"
#include "rawcanfixture.h"
#include "shell/pxamainwindowform.h"
#include "textformfixture.h"
#include "windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBox>
#include <QTreeWidget>
#include <QWheelEvent>

#include <functional>
#include <memory>

using namespace rawcanfixture;

namespace {

struct Page
{
    // Declared before the form, so it is destroyed after it; the form holds a pointer to this
    // database as long as it lives.
    ObjectDataBase db;
    std::unique_ptr<CANSignalForm> form;
    // Borrowed from the form and valid as long as the form exists. It is set in the constructor
    // once the form is there.
    CANSignalFormUi* ui = nullptr;

    // The extra function runs after the standard fixture is built and before the form sees the
    // database, so what it adds belongs to the first load and causes no later refresh.
    explicit Page(const std::function<void(ObjectDataBase&)>& extra = {})
    {
        build(db);
        if (extra)
            extra(db);
        form = std::make_unique<CANSignalForm>();
        form->setDatabase(&db);
        // The database has to be set first, since choosing the line is what makes the page load
        // from it.
        form->lineHandle(0);
        ui = form->form();
        settle();
    }
    // Does what a mouse click would do: makes the item current and then calls the click slot
    // directly. QVERIFY returns from this helper alone, so after a null item the calling test goes
    // on, already marked as failed.
    void selectItem(QTreeWidgetItem* item)
    {
        QVERIFY(item);
        ui->treeWidget->setCurrentItem(item);
        form->on_treeWidget_itemClicked(item, 0);
    }
    // The id is the stored value, so an extended CAN-ID has to be passed with the Ext bit, as in
    // 0x100 | Ext.
    void select(quint8 direction, quint32 id) { selectItem(form->canIdItem(direction, id)); }
    // Lets the queued change notices of the database reach the page.
    void settle()
    {
        // The notices must be delivered before the update slot runs; in the other order the slot
        // would not know yet what has changed. Calling the slot directly saves waiting for a
        // timer.
        QCoreApplication::processEvents();
        form->updateTimerSlot();
    }
    QTableWidget* elements() const { return ui->tableDataElement; }
    QComboBox* typeBox(int row) const { return qobject_cast<QComboBox*>(elements()->cellWidget(row, 2)); }
    // The check box sits inside a container widget in the cell, hence the search among its
    // children. The row must exist, because the cell widget is used without a null check.
    QCheckBox* managedBox(int row) const { return elements()->cellWidget(row, 3)->findChild<QCheckBox*>(); }
    // An empty text can mean an empty cell or a cell without an item; a test that cares about the
    // difference has to ask the table itself.
    QString cell(int row, int column) const
    {
        const QTableWidgetItem* item = elements()->item(row, column);
        return item ? item->text() : QString();
    }
    ObjectDataBase::CANID canId(quint8 direction, quint32 id)
    {
        ObjectDataBase::CANID record;
        db.getCANIDData(0, id, direction, record);
        return record;
    }
    // The number is the element's key in the database. It equals the table row for the fixture's
    // elements, because addCanId() numbers them from 0.
    ObjectDataBase::DataElement element(quint8 direction, quint32 id, quint32 number)
    {
        ObjectDataBase::DataElement record;
        db.getDataElementData(0, id, direction, number, record);
        return record;
    }
    // Adds a signal after `row` (or as the first one) through the table's menu.
    void addSignalAfter(int row)
    {
        // Row -1 is no valid cell, so the table has no current row and the new signal becomes the
        // first one.
        elements()->setCurrentCell(row, 0);
        QList<QAction*> actions = form->elementMenuActions();
        QVERIFY(!actions.isEmpty());
        actions.first()->trigger();
    }
};

// Turns a menu into comparable strings: a separator becomes "|" and a disabled action gets "(off)"
// appended, as in "Copy CAN-ID(off)".
QStringList texts(const QList<QAction*>& actions)
{
    QStringList result;
    for (const QAction* action : actions)
        result << (action->isSeparator() ? QStringLiteral("|") : action->text() + (action->isEnabled() ? "" : "(off)"));
    return result;
}

// Answers the Add CAN-ID dialog: identifier, extended, name, direction as preselected.
std::function<int(QDialog*)> enterCanId(int id, bool extended, const QString& name, bool* transmitOffered = nullptr)
{
    // Captures by value, so the answer can run after this function has returned. The pointer is
    // copied too, and the bool behind it must outlive the dialog.
    return [=](QDialog* dialog) {
        auto* add = qobject_cast<AddCANIDDialog*>(dialog);
        // A dialog of another type is rejected, so an unexpected message is not confirmed by
        // accident.
        if (!add)
            return int(QDialog::Rejected);
        // Read before the fields are filled, so it records the direction the dialog was opened
        // with.
        if (transmitOffered)
            *transmitOffered = add->rbTx->isChecked();
        // The number goes in without the Ext bit; the check box carries that flag separately.
        add->spCANID->setValue(id);
        add->cbExtended->setChecked(extended);
        add->edtName->setText(name);
        add->buttonBox->button(QDialogButtonBox::Ok)->click();
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestCANSignalForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot by its name once before the test functions, so the application is set
    // up before the first Page exists.
    void initTestCase() { setUpGuiTestApplication(); }

    void treeShowsIdentifiers()
    {
        Page page;
        QTreeWidgetItem* brake = page.form->canIdItem(Tx, 0x7FF);
        QTreeWidgetItem* engine = page.form->canIdItem(Tx, 0x100 | Ext);
        QVERIFY(brake && engine);
        QCOMPARE(page.ui->treeWidget->topLevelItem(0)->text(0), QStringLiteral("Transmit CAN-IDs"));
        QCOMPARE(page.ui->treeWidget->topLevelItem(1)->text(0), QStringLiteral("Receive CAN-IDs"));
        // Ascending by the whole value: the extended id comes after 0x7ff.
        QCOMPARE(page.form->transmitRoot()->child(0), brake);
        QCOMPARE(brake->text(0), QStringLiteral("ID std 2047 (0x7ff) - Brake"));
        QCOMPARE(brake->foreground(0).color(), QColor(Qt::black));
        // The stored value is 0x20000100; the text drops the Ext bit, shows 256 (0x100) and says
        // "ext" instead.
        QCOMPARE(engine->text(0), QStringLiteral("ID ext 256 (0x100) - Engine"));
        QCOMPARE(engine->foreground(0).color(), QColor(Qt::darkGreen));

        page.selectItem(engine);
        QCOMPARE(page.ui->lblCANIDNumber->text(), QStringLiteral("256 / 0x100"));
        QVERIFY(page.ui->cbExt->isChecked());
        // The flag is part of the identifier, so the panel shows it but does not let it be
        // changed.
        QVERIFY(!page.ui->cbExt->isEnabled());
        QCOMPARE(page.ui->edtCANIDName->text(), QStringLiteral("Engine"));
        QCOMPARE(page.ui->tableWidget->verticalHeaderItem(0)->text(), QStringLiteral("Cycle Time (ms)"));
        page.select(Rx, 0x123);
        QCOMPARE(page.ui->cbDirection->currentIndex(), 1);
        // The same row carries the cycle time when sending and the monitoring time when receiving,
        // so its header must change with the direction of the selection.
        QCOMPARE(page.ui->tableWidget->verticalHeaderItem(0)->text(), QStringLiteral("Monitoring Time (ms)"));
        QVERIFY(!page.ui->cbExt->isChecked());
        // Typing a name renames the item at once; the project follows on save.
        page.ui->edtCANIDName->setText(QStringLiteral("State"));
        QCOMPARE(page.form->canIdItem(Rx, 0x123)->text(0), QStringLiteral("ID std 291 (0x123) - State"));
        QCOMPARE(page.canId(Rx, 0x123).name, QStringLiteral("Status"));
        // Until this call the new name lives in the edit field and the tree text, while the
        // database still has "Status".
        page.form->saveData();
        QCOMPARE(page.canId(Rx, 0x123).name, QStringLiteral("State"));
    }

    void addCanId_data()
    {
        QTest::addColumn<bool>("receiveSection");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("stored");
        // An empty name is accepted and replaced by a default text, so the stored name differs
        // from the typed one.
        QTest::newRow("new, empty name") << false << 0x10 << false << "" << "" << "unnamed CAN-ID";
        // 0x1FFFFFFF is the largest value that fits the 29 bits of an extended identifier.
        QTest::newRow("new extended") << false << 0x1FFFFFFF << true << "Far" << "" << "Far";
        QTest::newRow("same id and direction")
            << false << 0x7FF << false << "Again" << "This CAN-ID already exists in the project." << "Brake";
        // The direction is part of the key: 0x7FF exists as a transmit CAN-ID, and adding it for
        // receiving must still work.
        QTest::newRow("same id, other direction") << true << 0x7FF << false << "Echo" << "" << "Echo";
        QTest::newRow("standard above 0x7ff")
            << false << 0x800 << false << "Big" << "This CAN-ID is no standard CAN-ID." << "-";
        // With the Ext bit the value becomes 0x200007FF, which differs from the fixture's 0x7FF,
        // so no duplicate is reported.
        QTest::newRow("same value extended") << false << 0x7FF << true << "Wide" << "" << "Wide";
    }
    void addCanId()
    {
        QFETCH(bool, receiveSection);
        QFETCH(int, id);
        QFETCH(bool, extended);
        QFETCH(QString, name);
        QFETCH(QString, warning);
        QFETCH(QString, stored);
        Page page;
        // The selected section decides which direction the dialog preselects; the answer leaves
        // that choice alone.
        page.selectItem(receiveSection ? page.form->receiveRoot() : page.form->transmitRoot());
        const quint8 direction = receiveSection ? Rx : Tx;
        const quint32 value = quint32(id) | (extended ? Ext : 0);
        const QList<quint32> before = page.db.getCANIDs(0, direction);
        DialogAnswerer answers;
        bool transmitOffered = false;
        // Must be in place before the action is triggered, because the dialog opens and is
        // answered while trigger() runs.
        answers.dialogs = enterCanId(id, extended, name, &transmitOffered);
        QList<QAction*> actions = page.form->treeMenuActions();
        QCOMPARE(texts(actions), QStringList{"Add CAN-ID"});
        actions.first()->trigger();
        page.settle();
        QCOMPARE(transmitOffered, !receiveSection);
        QCOMPARE(answers.titles, warning.isEmpty() ? QStringList() : QStringList{warning});
        if (!warning.isEmpty())
            QCOMPARE(answers.texts.join(QString()).contains(QLatin1String("The CAN-ID has not been added.")), true);
        // For a refused CAN-ID this checks what was there before: "Brake" for the duplicate, and
        // "-" for an identifier the project does not have.
        QCOMPARE(page.db.getCANIDName(0, value, direction), stored);
        // A warning must leave the list as long as it was, an accepted CAN-ID makes it longer by
        // exactly one.
        QCOMPARE(page.db.getCANIDs(0, direction).size(), before.size() + (warning.isEmpty() ? 1 : 0));
        if (warning.isEmpty()) {
            // The tree follows the notice; the new CAN-ID is not selected.
            QVERIFY(page.form->canIdItem(direction, value));
            QCOMPARE(page.form->shownCanId(), CANSignalForm::NoCanId);
        }
    }

    void treeMenus()
    {
        Page page;
        // Without a current item there is no section to add to, so the menu has to be empty.
        page.ui->treeWidget->setCurrentItem(nullptr);
        QVERIFY(page.form->treeMenuActions().isEmpty());
        page.ui->treeWidget->setCurrentItem(page.form->transmitRoot());
        QCOMPARE(texts(page.form->treeMenuActions()), QStringList{"Add CAN-ID"});
        page.ui->treeWidget->setCurrentItem(page.form->canIdItem(Tx, 0x7FF));
        // On an identifier the menu grows; the clipboard actions are listed but disabled, so just
        // adding and removing can be triggered.
        QCOMPARE(texts(page.form->treeMenuActions()),
                 (QStringList{"Add CAN-ID", "|", "Copy CAN-ID(off)", "Cut CAN-ID(off)", "Paste CAN-ID(off)", "|",
                              "Remove CAN-ID"}));
        // The window's edit actions are not offered on this page.
        DialogAnswerer answers;
        page.form->handleEditAction(0);
        page.form->handleEditAction(2);
        // Two identical messages are expected, one for each edit action sent above.
        QCOMPARE(answers.texts, (QStringList(2, QStringLiteral("This action is not supported in this form."))));
    }

    void removeCanId()
    {
        Page page;
        // Selecting the receive CAN-ID first means the page has already switched its panel once
        // before the removal, so that nothing of an earlier selection may come back.
        page.select(Rx, 0x123);
        page.select(Tx, 0x7FF);
        QList<QAction*> actions = page.form->treeMenuActions();
        actions.last()->trigger();
        page.settle();
        QVERIFY(!page.db.existsCANID(0, 0x7FF, Tx));
        // Removing the CAN-ID has to take its data elements along, otherwise they would remain
        // without an owner.
        QVERIFY(page.db.getDataElements(0, 0x7FF, Tx).isEmpty());
        QVERIFY(!page.form->canIdItem(Tx, 0x7FF));
        QCOMPARE(page.form->shownCanId(), CANSignalForm::NoCanId);
        QCOMPARE(page.elements()->rowCount(), 0);
        QVERIFY(!page.ui->edtCANIDName->isEnabled());
        // The fixture has two transmit CAN-IDs, so after the removal of "Brake" one overview row
        // is left.
        QCOMPARE(page.ui->tableOverviewTx->rowCount(), 1);
    }

    // A number typed where its field cannot hold it is refused with a
    // message; the cell keeps its text.
    void typedNumbersAreChecked_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("cycle time 11 digits") << "panel" << 0 << 0 << "99999999999" << true;
        QTest::newRow("inhibit time negative") << "panel" << 1 << 0 << "-1" << true;
        QTest::newRow("cycle time hexadecimal") << "panel" << 0 << 0 << "0xFFFF" << false;
        // 0x10000 is 65536, one more than the largest 16-bit value of 65535.
        QTest::newRow("position 17 bits") << "elements" << 0 << 0 << "0x10000" << true;
        QTest::newRow("position") << "elements" << 0 << 0 << "12" << false;
        QTest::newRow("overview cycle time with letters") << "overview" << 0 << 3 << "12abc" << true;
    }
    void typedNumbersAreChecked()
    {
        QFETCH(QString, table);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        Page page;
        page.select(Tx, 0x7FF);
        // The word in the data row picks the table: "panel" and "elements" are matched, and the
        // remaining word falls through to the transmit overview.
        QTableWidget* cells = table == QLatin1String("panel")      ? page.ui->tableWidget
                              : table == QLatin1String("elements") ? page.elements()
                                                                   : page.ui->tableOverviewTx;
        const QString before = cells->item(row, column)->text();
        bool edited = false;
        const QStringList told = typeIntoCell(cells, row, column, typed, &edited);
        QVERIFY(edited);
        QCOMPARE(told.size(), refused ? 1 : 0);
        if (refused) {
            // Compares the start of the message, so further text after the range does not break
            // the test.
            QVERIFY2(told.first().startsWith(QStringLiteral("'%1' is no number from 0 to 65535").arg(typed)),
                     qPrintable(told.first()));
            QCOMPARE(cells->item(row, column)->text(), before);
        } else {
            // An accepted number stays in the cell as it was typed: "0xFFFF" is not rewritten as
            // 65535.
            QCOMPARE(cells->item(row, column)->text(), typed);
        }
    }

    // The shown CAN-ID is the tree's current item, also after an arrow key
    // and after the removal of the current one.
    void theShownCanIdIsTheCurrentItem()
    {
        Page page;
        // The widget is made visible here because the test sends a key to the tree, which needs
        // the keyboard focus.
        page.form->show();
        QTreeWidget* tree = page.ui->treeWidget;
        // With the section expanded, the arrow key moves to the next identifier below; in a
        // collapsed tree that child would not be reachable.
        page.form->transmitRoot()->setExpanded(true);
        page.select(Tx, 0x7FF);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Down);
        QVERIFY(tree->currentItem());
        // The item's user data holds the whole stored value including the Ext bit, so it can be
        // compared directly with shownCanId().
        const quint32 current = tree->currentItem()->data(0, Qt::UserRole).toUInt();
        QVERIFY(current != 0x7FF);
        QCOMPARE(page.form->shownCanId(), current);
        // Deletes the CAN-ID behind the page's back, which is why settle() has to follow.
        page.db.deleteCANID(0, current, Tx);
        page.settle();
        QCOMPARE(page.form->shownCanId(), CANSignalForm::NoCanId);
        // After the removal the current item may be none or a section, which has no parent; an
        // identifier in its place would disagree with NoCanId.
        QVERIFY(!tree->currentItem() || !tree->currentItem()->parent());
    }

    void panelTimes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("decimal") << "250" << 250;
        // Times are read in C notation: a leading 0 means octal, so "010" is 8, and "0x10" is 16.
        QTest::newRow("octal") << "010" << 8;
        QTest::newRow("hexadecimal") << "0x10" << 16;
        // 70000 exceeds 65535, so the fixture's cycle time of 100 stays stored.
        QTest::newRow("above 16 bits keeps the value") << "70000" << 100;
        QTest::newRow("no number keeps the value") << "fast" << 100;
    }
    void panelTimes()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        Page page;
        page.select(Tx, 0x7FF);
        // Setting the item text goes past the cell editor, so these rows test how the panel is
        // read when it is saved, not the refusal of typed text.
        page.ui->tableWidget->item(0, 0)->setText(typed);
        page.ui->tableWidget->item(1, 0)->setText(QStringLiteral("20"));
        page.ui->txtCANIDDescription->setPlainText(QStringLiteral("brake pedal"));
        // Selecting another CAN-ID is what writes the panel; there is no saveData() call in this
        // test.
        page.select(Rx, 0x123);
        const ObjectDataBase::CANID record = page.canId(Tx, 0x7FF);
        QCOMPARE(int(record.cycletime_ms), stored);
        QCOMPARE(int(record.inhibittime_ms), 20);
        QCOMPARE(record.desc, QStringLiteral("brake pedal"));
        // The panel does not edit the number of signals, so saving it must carry the stored 3 over
        // unchanged.
        QCOMPARE(int(record.mappingcount), 3);
    }

    void overviewEdits_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name") << 2 << "Brakes" << "Brakes";
        QTest::newRow("cycle time") << 3 << "250" << "250";
        // The overview shows the stored number again after the edit, so "0x10" turns into "16",
        // unlike in the panel, which keeps the typed form.
        QTest::newRow("hexadecimal time") << 3 << "0x10" << "16";
        // A refused text is replaced by the stored value, here the cycle time 100 of the fixture;
        // the inhibit time in the next row goes back to 10.
        QTest::newRow("time no number is refused") << 3 << "12abc" << "100";
        QTest::newRow("time above 16 bits is refused") << 4 << "70000" << "10";
        QTest::newRow("description") << 5 << "pedal" << "pedal";
    }
    void overviewEdits()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Page page;
        QTableWidget* table = page.ui->tableOverviewTx;
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("0x7ff"));
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("0x100"));
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("ext"));
        // The identifier is the key of the row, so its cell must not be editable.
        QVERIFY(!(table->item(0, 0)->flags() & Qt::ItemIsEditable));
        QCOMPARE(page.ui->tableOverviewRx->horizontalHeaderItem(3)->text(), QStringLiteral("Exp. Cycle Time (ms)"));
        table->item(0, column)->setText(typed);
        page.settle();
        QCOMPARE(table->item(0, column)->text(), shown);
        const ObjectDataBase::CANID record = page.canId(Tx, 0x7FF);
        // The array index is the table column. Columns 0 and 1 hold the identifier and its kind,
        // which are not edited here, so their entries stay empty.
        const QString stored[] = {QString(), QString(), record.name, QString::number(record.cycletime_ms),
                                  QString::number(record.inhibittime_ms), record.desc};
        QCOMPARE(stored[column], shown);
        // The tree text is built from the stored name, so it must follow a rename made in the
        // overview and stay as it was for the other columns.
        QCOMPARE(page.form->canIdItem(Tx, 0x7FF)->text(0),
                 QStringLiteral("ID std 2047 (0x7ff) - %1").arg(record.name));
    }

    void overviewEditOfTheShownCanId()
    {
        Page page;
        page.select(Tx, 0x7FF);
        // Leaves an unsaved edit in the panel while the next line changes another field of the
        // same CAN-ID through the overview.
        page.ui->tableWidget->item(1, 0)->setText(QStringLiteral("33"));
        page.ui->tableOverviewTx->item(0, 5)->setText(QStringLiteral("from the overview"));
        page.settle();
        // Saving writes the panel over the record. Had the panel kept its old description, this
        // call would undo the overview edit.
        page.form->saveData();
        // Neither edit covers the other.
        const ObjectDataBase::CANID record = page.canId(Tx, 0x7FF);
        QCOMPARE(record.desc, QStringLiteral("from the overview"));
        QCOMPARE(int(record.inhibittime_ms), 33);
        QCOMPARE(page.ui->txtCANIDDescription->toPlainText(), QStringLiteral("from the overview"));
    }

    void sectionSelectionClearsThePanel()
    {
        Page page;
        page.select(Tx, 0x7FF);
        QVERIFY(page.ui->edtCANIDName->isEnabled());
        QCOMPARE(page.elements()->rowCount(), 3);
        page.selectItem(page.form->receiveRoot());
        QCOMPARE(page.form->shownCanId(), CANSignalForm::NoCanId);
        QVERIFY(page.ui->edtCANIDName->text().isEmpty());
        QCOMPARE(page.elements()->rowCount(), 0);
        // The casts give the list a single element type, which the range loop needs to deduce it.
        for (QWidget* widget : {static_cast<QWidget*>(page.ui->edtCANIDName),
                                static_cast<QWidget*>(page.ui->txtCANIDDescription),
                                static_cast<QWidget*>(page.ui->tableWidget),
                                static_cast<QWidget*>(page.elements())})
            QVERIFY(!widget->isEnabled());
        // With no CAN-ID shown, the panel is empty. Saving must not write that emptiness over
        // "Brake" or drop its three signals.
        page.form->saveData();
        QCOMPARE(page.canId(Tx, 0x7FF).name, QStringLiteral("Brake"));
        QCOMPARE(page.db.getDataElements(0, 0x7FF, Tx).size(), 3);
    }

    void indicationCounts()
    {
        Page page([](ObjectDataBase& db) {
            db.setGeneralSetting(QStringLiteral("txindication_cnt"), QStringLiteral("300"));
            db.setGeneralSetting(QStringLiteral("rxindication_cnt"), QStringLiteral("2"));
        });
        QTableWidget* counts = page.ui->tblCanIDSettings;
        // A stored count the field cannot hold shows as stored, for the check to refuse.
        QCOMPARE(counts->item(0, 0)->text(), QStringLiteral("300"));
        QCOMPARE(counts->item(1, 0)->text(), QStringLiteral("2"));
        // A setting that does not exist is shown as 0, which is a display value and not something
        // stored.
        QCOMPARE(counts->item(2, 0)->text(), QStringLiteral("0"));
        QCOMPARE(counts->item(3, 0)->text(), QStringLiteral("0"));
        // Loading wrote nothing: what is missing stays missing.
        QVERIFY(!page.db.existsGeneralSetting(QStringLiteral("event_can")));
        QCOMPARE(page.db.getGeneralSetting(QStringLiteral("txindication_cnt")), QStringLiteral("300"));
        // Editing the last row alone must create "event_can", while a count that was shown as 0
        // and left alone stays absent after the save.
        counts->item(3, 0)->setText(QStringLiteral("3"));
        page.form->saveData();
        QCOMPARE(page.db.getGeneralSetting(QStringLiteral("event_can")), QStringLiteral("3"));
        QVERIFY(!page.db.existsGeneralSetting(QStringLiteral("changedindication_cnt")));
    }

    // A count typed on the "Settings" tab of the window's page is stored as
    // typed when its setting holds it, else refused with a message; the
    // CAN state count is read as a decimal number.
    void typedCountsInTheWindow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("stored");
        QTest::newRow("three digits") << 0 << "200" << "" << "200";
        QTest::newRow("largest") << 1 << "255" << "" << "255";
        QTest::newRow("hexadecimal") << 0 << "0x10" << "" << "0x10";
        // 300 is above 255, so the setting keeps the 1 that the test stored beforehand.
        QTest::newRow("above 8 bits") << 0 << "300" << "'300' is no number from 0 to 255." << "1";
        // This row's setting has no value before the edit, so after the refusal the stored text is
        // still empty.
        QTest::newRow("negative") << 2 << "-1" << "'-1' is no number from 0 to 255." << "";
        QTest::newRow("letters") << 1 << "12abc" << "'12abc' is no number from 0 to 255." << "1";
        // The CAN state count is read in C notation, as the other counts.
        QTest::newRow("CAN state decimal") << 3 << "12" << "" << "12";
        QTest::newRow("CAN state hexadecimal") << 3 << "0x10" << "" << "0x10";
        // "0300" is octal for 192 and fits into 8 bits; it is stored as typed, with its leading
        // zero.
        QTest::newRow("CAN state octal") << 3 << "0300" << "" << "0300";
        // 0x100 is 256, the first value beyond 8 bits.
        QTest::newRow("CAN state above 8 bits") << 3 << "0x100" << "'0x100' is no number from 0 to 255." << "";
    }
    void typedCountsInTheWindow()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, told);
        QFETCH(QString, stored);
        WindowFixture program({"ozl", "-hidden"}, QStringLiteral("4"));
        program.database.setGeneralSetting(QStringLiteral("txindication_cnt"), QStringLiteral("1"));
        program.database.setGeneralSetting(QStringLiteral("rxindication_cnt"), QStringLiteral("1"));
        // The pages are set up before the line change is announced; the signal is emitted by the
        // test itself, and the pending events are then worked off.
        program.window->updateToolBoxPages(0, false);
        emit program.window->lineChanged(0);
        QCoreApplication::processEvents();
        QToolBox* box = program.window->form()->tbMain;
        auto* page = qobject_cast<CANSignalForm*>(program.window->page(QStringLiteral("CAN ID Database")));
        QVERIFY(page);
        QVERIFY(box->indexOf(page) >= 0);
        box->setCurrentWidget(page);
        page->form()->tabMain->setCurrentWidget(page->form()->tab_3);
        QCoreApplication::processEvents();
        // The names come in the order of the table rows, which is why the row number can index the
        // list of stored values below.
        const QStringList items = CANSignalForm::indicationCountItems();
        QStringList before;
        for (const QString& item : items)
            before << program.database.getGeneralSetting(item);

        QTableWidget* counts = page->form()->tblCanIDSettings;
        // Kept from before the typing, since a refused entry must bring back this text.
        const QString shown = counts->item(row, 0)->text();
        QCOMPARE(typeIntoCell(counts, row, 0, typed), told.isEmpty() ? QStringList() : QStringList{told});
        QCOMPARE(counts->item(row, 0)->text(), told.isEmpty() ? typed : shown);
        // Leaving the page writes it.
        box->setCurrentIndex(box->indexOf(page) == 0 ? 1 : 0);
        QCoreApplication::processEvents();
        // The expected state is the earlier one with a single entry replaced, so the loop also
        // proves that the other counts were not touched.
        QStringList after = before;
        after[row] = stored;
        for (int other = 0; other < items.size(); ++other)
            QCOMPARE(program.database.getGeneralSetting(items.at(other)), after.at(other));
    }

    // An edit of a signal's cell in the window writes that cell: the
    // element keeps its stored number and place (numbers from 1 here).
    void aSignalEditWritesWhatWasEdited_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Signal number 2 was placed at 8 * (2 - 1) = 8, and the typed "0x20" must arrive as 32.
        QTest::newRow("position") << 0 << "0x20" << "bitpos=8" << "bitpos=32";
        QTest::newRow("name") << 1 << "Load" << "name=Signal 2" << "name=Load";
    }
    void aSignalEditWritesWhatWasEdited()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, from);
        QFETCH(QString, to);
        WindowFixture program({"ozl", "-hidden"}, QStringLiteral("4"));
        ObjectDataBase& db = program.database;
        rawcanfixture::addCanId(db, 0x7FF, Tx, QStringLiteral("Brake"), {});
        // The numbers start at 1 while table rows start at 0, so a page that wrote the row as the
        // element number would be caught here.
        for (quint32 number : {1u, 2u, 3u}) {
            ObjectDataBase::DataElement element;
            element.pos = quint8(number);
            element.name = QStringLiteral("Signal %1").arg(number);
            element.datatype = 5;
            element.bitpos = quint16(8 * (number - 1));
            QVERIFY(db.addDataElement(0, 0x7FF, Tx, number, element));
        }
        program.window->updateToolBoxPages(0, false);
        emit program.window->lineChanged(0);
        QCoreApplication::processEvents();
        auto* page = qobject_cast<CANSignalForm*>(program.window->page(QStringLiteral("CAN ID Database")));
        QVERIFY(page);
        QTreeWidget* tree = page->form()->treeWidget;
        tree->setCurrentItem(page->canIdItem(Tx, 0x7FF));
        page->on_treeWidget_itemClicked(page->canIdItem(Tx, 0x7FF), 0);
        QCOMPARE(page->shownCanId(), 0x7FFu);
        QCoreApplication::processEvents();
        // Taken after the page has loaded and the CAN-ID is selected, so the comparison covers the
        // edit alone.
        const QMap<QString, QStringList> before = textform::dumpDatabase(db);
        // Row 1 of the table is the element with number 2. An empty list means that the edit
        // raised no message.
        QCOMPARE(typeIntoCell(page->form()->tableDataElement, 1, column, typed), QStringList());
        QCoreApplication::processEvents();
        QMap<QString, QStringList> expected = before;
        QStringList& elements = expected[QStringLiteral("DataElements0")];
        for (QString& line : elements) {
            if (line.contains(QLatin1String("|number=2|")))
                line.replace(from, to);
        }
        // The replaced text can change where the line falls in the sorted order, so the list is
        // sorted again before it is compared.
        elements.sort();
        // Compares the whole database, so a change to another element, field or table fails as
        // well.
        QCOMPARE(textform::dumpDatabase(db), expected);
    }

    void openingWritesNothing()
    {
        // The window marks the project modified on every change notice.
        ObjectDataBase db;
        build(db);
        // Attached after the fixture is built, so it counts just the notices that come from
        // opening the page.
        QSignalSpy notices(&db, &ObjectDataBase::updateNotify);
        CANSignalForm form;
        form.setDatabase(&db);
        form.lineHandle(0);
        QCoreApplication::processEvents();
        form.updateTimerSlot();
        QCOMPARE(notices.count(), 0);
    }

    void generalSettingsChangeDropsTheCanId()
    {
        Page page;
        page.select(Tx, 0x7FF);
        page.ui->edtCANIDName->setText(QStringLiteral("Brake pedal"));
        // The setting has nothing to do with this page, yet the notice makes it reload. The typed
        // name has to be written first, or the reload would lose it.
        page.db.setGeneralSetting(QStringLiteral("some_item"), QStringLiteral("1"));
        page.settle();
        QCOMPARE(page.form->shownCanId(), CANSignalForm::NoCanId);
        QCOMPARE(page.elements()->rowCount(), 0);
        // What was typed before is kept.
        QCOMPARE(page.canId(Tx, 0x7FF).name, QStringLiteral("Brake pedal"));
    }

    void canIdRemovedElsewhereIsNotWrittenBack()
    {
        Page page;
        page.select(Tx, 0x7FF);
        page.ui->edtCANIDName->setText(QStringLiteral("Gone"));
        // The page still shows this CAN-ID with an unsaved name at this point, which is the
        // situation that could bring it back to life.
        page.db.deleteCANID(0, 0x7FF, Tx);
        page.settle();
        // Saving must see that the CAN-ID is gone; writing the panel blindly would create it
        // again.
        page.form->saveData();
        QVERIFY(!page.db.existsCANID(0, 0x7FF, Tx));
        QVERIFY(page.db.getDataElements(0, 0x7FF, Tx).isEmpty());
    }

    void lineSwitch()
    {
        Page page([](ObjectDataBase& db) {
            db.addNode(1, ObjectDataBase::NODE_DATA_T());
            db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("4"));
            rawcanfixture::addCanId(db, 0x55, Tx, QStringLiteral("Line one"), {}, 1);
        });
        page.select(Tx, 0x7FF);
        page.ui->edtCANIDName->setText(QStringLiteral("Kept"));
        // Switching lines must first save the panel to the line being left, and then load the new
        // one.
        page.form->lineHandle(1);
        QCOMPARE(page.canId(Tx, 0x7FF).name, QStringLiteral("Kept"));
        QCOMPARE(page.form->currentLine(), quint8(1));
        QCOMPARE(page.form->transmitRoot()->childCount(), 1);
        QCOMPARE(page.form->transmitRoot()->child(0)->text(0), QStringLiteral("ID std 85 (0x55) - Line one"));
        QCOMPARE(page.form->shownCanId(), CANSignalForm::NoCanId);
    }

    // ---- data elements ----

    void loadsElements()
    {
        Page page;
        page.select(Tx, 0x7FF);
        QCOMPARE(page.elements()->columnCount(), 6);
        QCOMPARE(page.elements()->rowCount(), 3);
        QCOMPARE(page.cell(1, 0), QStringLiteral("8"));
        QCOMPARE(page.cell(1, 1), QStringLiteral("Signal 1"));
        // The combo box keeps the data type code as item data, so 6 is the code of UNSIGNED16 and
        // not a position in the list.
        QCOMPARE(page.typeBox(1)->currentData().toInt(), 6);
        QCOMPARE(page.typeBox(0)->count(), CANSignalForm::elementDataTypes().size());
        QCOMPARE(page.cell(0, 4), QStringLiteral("speed"));
        QVERIFY(!page.managedBox(0)->isChecked());
        QVERIFY(page.managedBox(2)->isChecked());
        // Element 2 is managed, so its variable name cell can be neither edited nor selected.
        QCOMPARE(page.elements()->item(2, 4)->flags(), Qt::NoItemFlags);
        // The length comes from the data types: 8 + 16 + 1 = 25 bits, rounded up to 4 bytes. The
        // stored bit sizes 10, 11 and 12 would give 33 and are not what is shown.
        QCOMPARE(page.ui->lblTotalLength->text(),
                 QStringLiteral("3 signals, 25 bits, 4 bytes, 2 application variables, 1 managed variables"));
    }

    void addSignals()
    {
        Page page;
        page.select(Tx, 0x100 | Ext);
        QCOMPARE(page.elements()->rowCount(), 0);
        page.addSignalAfter(-1);
        QCOMPARE(page.elements()->rowCount(), 1);
        QCOMPARE(page.cell(0, 0), QStringLiteral("0"));
        // A new signal starts as type 5, an UNSIGNED8, which is why the next one is proposed at
        // bit 8.
        QCOMPARE(page.typeBox(0)->currentData().toInt(), 5);
        QVERIFY(!page.managedBox(0)->isChecked());
        page.addSignalAfter(0);
        QCOMPARE(page.cell(1, 0), QStringLiteral("8"));
        // The new elements are already in the database at this point, without a save or a change
        // of selection.
        QCOMPARE(page.db.getDataElements(0, 0x100 | Ext, Tx), (QList<quint32>{0, 1}));
        QCOMPARE(int(page.element(Tx, 0x100 | Ext, 1).bitpos), 8);
        QCOMPARE(int(page.element(Tx, 0x100 | Ext, 1).datatype), 5);
        QCOMPARE(page.ui->lblTotalLength->text(),
                 QStringLiteral("2 signals, 16 bits, 2 bytes, 2 application variables, 0 managed variables"));
        // Without a CAN-ID there is nothing to add to.
        page.selectItem(page.form->transmitRoot());
        const QList<QAction*> actions = page.form->elementMenuActions();
        QVERIFY(!actions.first()->isEnabled());
        // Calls the slot directly, as a disabled action could not be triggered: the slot itself
        // must refuse as well.
        page.form->addDataElementSlot();
        QCOMPARE(page.db.getDataElements(0, 0x100 | Ext, Tx).size(), 2);
    }

    void proposedPosition_data()
    {
        QTest::addColumn<int>("datatype");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("proposed");
        // The proposal is the position of the signal before plus its length: 12 + 16 = 28.
        QTest::newRow("after INTEGER16 at 12") << 3 << "12" << "28";
        // A position that is no number counts as 0, so one BOOLEAN bit gives 1.
        QTest::newRow("after BOOLEAN without a number") << 1 << "x" << "1";
        QTest::newRow("after UNSIGNED64") << 27 << "0" << "64";
    }
    void proposedPosition()
    {
        QFETCH(int, datatype);
        QFETCH(QString, position);
        QFETCH(QString, proposed);
        Page page;
        page.select(Tx, 0x100 | Ext);
        page.addSignalAfter(-1);
        // Looks the code up in the item data, because the order of the list does not match the
        // codes.
        page.typeBox(0)->setCurrentIndex(page.typeBox(0)->findData(datatype));
        {
            // Keeps the table's signals quiet, so a text such as "x" stays in the cell and reaches
            // the proposal unchecked.
            const QSignalBlocker blocker(page.elements());
            page.elements()->item(0, 0)->setText(position);
        }
        page.addSignalAfter(0);
        QCOMPARE(page.cell(1, 0), proposed);
    }

    void atMost64Signals()
    {
        Page page([](ObjectDataBase& db) {
            QList<Element> many;
            // 64 one-bit signals at positions 0 to 63 fill the 8 data bytes of a classic CAN
            // frame.
            for (int i = 0; i < 64; ++i)
                many.append({1, quint16(i), "", 2});
            rawcanfixture::addCanId(db, 0x200, Tx, QStringLiteral("Full"), many);
        });
        page.select(Tx, 0x200);
        QCOMPARE(page.elements()->rowCount(), 64);
        page.elements()->setCurrentCell(10, 0);
        QVERIFY(!page.form->elementMenuActions().first()->isEnabled());
        // The limit must hold in the slot too, not just in the state of the menu action.
        page.form->addDataElementSlot();
        QCOMPARE(page.elements()->rowCount(), 64);
        QCOMPARE(page.db.getDataElements(0, 0x200, Tx).size(), 64);
    }

    void byteColours_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QList<int>>("band");  // 0 first colour, 1 second
        // Eight single bits fill the first byte and share a colour; the UNSIGNED8 begins the
        // second byte and takes the other one.
        QTest::newRow("eight BOOLEANs and an UNSIGNED8") << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 5}
                                                         << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 1};
        // Two rows of 4 bits make up one byte, so the colour changes at the third row.
        QTest::newRow("two 4-bit rows") << QList<int>{102, 102, 5} << QList<int>{0, 0, 1};
    }
    void byteColours()
    {
        QFETCH(QList<int>, types);
        QFETCH(QList<int>, band);
        Page page([&](ObjectDataBase& db) {
            QList<Element> rows;
            // Each row gets position 0, so the expected colours can only come from adding up the
            // lengths of the types.
            for (int type : types)
                rows.append({quint16(type), 0, "", 2});
            rawcanfixture::addCanId(db, 0x300, Tx, QStringLiteral("Bits"), rows);
        });
        page.select(Tx, 0x300);
        const QColor colours[] = {QColor(220, 254, 220), QColor(220, 220, 254)};
        for (int row = 0; row < types.size(); ++row) {
            // Columns 2 and 3 are left out because they hold cell widgets, the type box and the
            // managed check box.
            for (int column : {0, 1, 4, 5})
                QCOMPARE(page.elements()->item(row, column)->background().color(), colours[band.at(row)]);
        }
    }

    void removeTheMiddleSignal()
    {
        Page page;
        page.select(Tx, 0x7FF);
        page.elements()->setCurrentCell(1, 0);
        QList<QAction*> actions = page.form->elementMenuActions();
        QCOMPARE(texts(actions), (QStringList{"Add Signal", "Remove Signal"}));
        actions.last()->trigger();
        // The numbers must stay without a gap: the former element 2 moves up and becomes number 1.
        QCOMPARE(page.db.getDataElements(0, 0x7FF, Tx), (QList<quint32>{0, 1}));
        const ObjectDataBase::DataElement first = page.element(Tx, 0x7FF, 0);
        const ObjectDataBase::DataElement second = page.element(Tx, 0x7FF, 1);
        QCOMPARE(first.name, QStringLiteral("Signal 0"));
        QCOMPARE(second.name, QStringLiteral("Signal 2"));
        // Each element keeps what the page does not show.
        QCOMPARE(int(first.bitsize), 10);
        // The fixture gives element 2 a bit size of 10 + 2 = 12, a value the page does not show.
        // Finding it at number 1 proves that the complete record moved.
        QCOMPARE(int(second.bitsize), 12);
        QCOMPARE(second.desc, QStringLiteral("d2"));
        QCOMPARE(int(second.implementation), 0);
        // The position stays at 24; removing a signal does not close the gap in the bit layout.
        QCOMPARE(int(second.bitpos), 24);
        QCOMPARE(int(page.canId(Tx, 0x7FF).mappingcount), 2);
        QCOMPARE(page.elements()->rowCount(), 2);
    }

    void unofferedTypeIsKept()
    {
        Page page;
        page.select(Rx, 0x123);
        QComboBox* box = page.typeBox(0);
        // The type list gets one additional entry for the stored code 8, so the box can show it
        // without switching to an offered type.
        QCOMPARE(box->count(), CANSignalForm::elementDataTypes().size() + 1);
        QCOMPARE(box->currentData().toInt(), 8);
        // Editing the name writes the element, which must not replace the type or the description
        // on the way.
        page.elements()->item(0, 1)->setText(QStringLiteral("Level"));
        QCOMPARE(page.element(Rx, 0x123, 0).name, QStringLiteral("Level"));
        QCOMPARE(int(page.element(Rx, 0x123, 0).datatype), 8);
        QCOMPARE(page.element(Rx, 0x123, 0).desc, QStringLiteral("d0"));
    }

    void managedVariables()
    {
        Page page;
        page.select(Tx, 0x7FF);
        QCheckBox* box = page.managedBox(0);
        // A click takes effect at once: the element is written without a save or a change of
        // selection.
        box->click();
        // The pointer is used again after the second click, so the page has to change this item in
        // place and not replace it.
        QTableWidgetItem* variable = page.elements()->item(0, 4);
        QVERIFY(!(variable->flags() & Qt::ItemIsEditable));
        // White text hides the name while the variable is managed, and the second click brings it
        // back in black.
        QCOMPARE(variable->foreground().color(), QColor(255, 255, 255));
        QCOMPARE(int(page.element(Tx, 0x7FF, 0).implementation), 0);
        box->click();
        QVERIFY(variable->flags() & Qt::ItemIsEditable);
        QCOMPARE(variable->foreground().color(), QColor(0, 0, 0));
        // In the database 0 marks a managed variable, and clearing the box stores 2, the value the
        // fixture uses for application variables.
        QCOMPARE(int(page.element(Tx, 0x7FF, 0).implementation), 2);
    }

    void typeChangeIsWrittenOnSelection()
    {
        Page page;
        page.select(Tx, 0x7FF);
        page.typeBox(0)->setCurrentIndex(page.typeBox(0)->findData(4));
        // A new type stays in the combo box at first; the database still has the UNSIGNED8 of the
        // fixture, unlike after a click on the managed box.
        QCOMPARE(int(page.element(Tx, 0x7FF, 0).datatype), 5);
        // Leaving the CAN-ID is what writes the pending type change.
        page.select(Tx, 0x100 | Ext);
        QCOMPARE(int(page.element(Tx, 0x7FF, 0).datatype), 4);
    }

    void wheelLeavesTheTypeAlone()
    {
        Page page;
        page.select(Tx, 0x7FF);
        QComboBox* box = page.typeBox(0);
        const int before = box->currentIndex();
        // An angle delta of -120 is one notch downwards, which would move an ordinary combo box to
        // the next entry.
        QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(box, &wheel);
        QCOMPARE(box->currentIndex(), before);
    }

    void variableNames()
    {
        Page page;
        page.select(Tx, 0x7FF);
        // The delegate sits on the variable name column alone, which is column 4.
        auto* delegate = qobject_cast<VariableNameDelegate*>(page.elements()->itemDelegateForColumn(4));
        QVERIFY(delegate);
        QVERIFY(!VariableNameDelegate::isAcceptable(QStringLiteral("a+b")));
        // Stored without the blanks around it.
        page.elements()->item(1, 4)->setText(QStringLiteral("  engine.load "));
        QCOMPARE(page.element(Tx, 0x7FF, 1).varname, QStringLiteral("engine.load"));
    }
};

// The page is made of widgets, so this test needs the full QApplication that QTEST_MAIN creates in
// a program linked with QtWidgets.
QTEST_MAIN(TestCANSignalForm)
#include "tst_cansignalform.moc"
