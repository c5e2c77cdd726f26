/*
 * Drives the project diff dialog through its buttons, trees, menus and tables, and finally the
 * main window that counts unsaved changes with it. init() provides two equal databases and a new
 * dialog; a test edits one side, runs a comparison and reads texts, colours and the difference
 * count. The trees show the last run, so a later edit or import appears after the next one, while
 * taking over a setting compares again by itself. Menus and their actions work on the current item
 * or cell, which has to be set before an action is triggered.
 */
#include "compare/diffconfigurationdialog.h"
#include "compare/projectdiffdialog.h"
#include "compare/projectdiffdialogform.h"
#include "comparefixture.h"
#include "framework/filedialogs.h"
#include "guitestsupport.h"
#include "shell/pxamainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace comparefixture;
using State = ProjectComparison::State;

namespace {

// Looks among the direct children for the number stored in the item, so the text can be tested
// separately. A null parent gives null, which lets calls be nested: child(object(dialog, index),
// 1) is null when the object is missing.
QTreeWidgetItem* child(QTreeWidgetItem* parent, quint32 number)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->data(0, ProjectDiffDialog::NumberRole).toUInt() == number)
            return parent->child(i);
    }
    return nullptr;
}

// The objects are top-level items of the CANopen tree; the invisible root makes them children, so
// the same search serves both levels.
QTreeWidgetItem* object(ProjectDiffDialog& dialog, quint32 index)
{
    return child(dialog.form()->treeWidget->invisibleRootItem(), index);
}

// The pages the dialog shows.
QStringList tabTitles(ProjectDiffDialog& dialog)
{
    // A removed page stays in the tab widget and is merely invisible, so the number of tabs alone
    // would not tell what the user sees.
    QStringList titles;
    for (int i = 0; i < dialog.form()->tabWidget->count(); ++i) {
        if (dialog.form()->tabWidget->isTabVisible(i))
            titles << dialog.form()->tabWidget->tabText(i);
    }
    return titles;
}

// Keeps the order of the menu, so comparing with an expected list also checks the order of the
// actions.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList all;
    for (const QAction* action : actions)
        all << action->text();
    return all;
}

// An item without a brush of its own gives black as well, the default of QBrush. Tests that must
// know whether a colour was set look at the brush style instead.
QColor foreground(const QTreeWidgetItem* item)
{
    return item->foreground(0).color();
}

// Looks at the first `rows` rows alone, as a property table can have more rows than the last fill
// used. The caller passes the number it expects to be in use, such as 20 for a sub-object and 6
// for an object.
int visibleRows(const QTableWidget* table, int rows)
{
    int visible = 0;
    for (int row = 0; row < rows; ++row)
        visible += table->isRowHidden(row) ? 0 : 1;
    return visible;
}

// The row of a GeneralSettings item in the settings table, -1 when absent.
int settingsRow(const QTableWidget* table, const QString& item)
{
    // Searches by the key stored under Qt::UserRole, not by the displayed text. Rows without a
    // first cell, such as the empty one at the end, are skipped. The result holds until the table
    // is filled again.
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0) && table->item(row, 0)->data(Qt::UserRole).toString() == item)
            return row;
    }
    return -1;
}

ObjectDataBase::SUBINDEX_DATA_T sub(ObjectDataBase& db, quint16 index, quint8 subIndex)
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    db.getSubIndexData(0, index, subIndex, data);
    return data;
}

// The main text of the message for a refused change; the reason, such as the lock during
// generation, is given separately as the informative text.
const QString kRefused = QStringLiteral("The project did not accept the change.");

}  // namespace

// Holds two databases, the file they were copied through and the dialog under test. The dialog is
// given plain pointers to the databases, which is why it is created after them and destroyed
// before they are replaced.
class TestProjectDiffDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void init()
    {
        // The edits of the previous test or data row vanish with the old databases. The dialog
        // still knows neither of them; each test hands them over itself, since that step is tested
        // too.
        mProject = std::make_unique<ObjectDataBase>();
        mOther = std::make_unique<ObjectDataBase>();
        buildProject(*mProject);
        mSaved = mDir.filePath(QStringLiteral("project.pxap"));
        QVERIFY(copyProject(*mProject, *mOther, mSaved));
        mDialog = std::make_unique<ProjectDiffDialog>();
    }
    void cleanup()
    {
        // The dialog goes first, while the databases it was given still exist; the next init()
        // replaces them.
        mDialog.reset();
        // The handler is shared by the whole program and may hold references to local variables of
        // the test that set it, so it must not outlive that test.
        FileDialogs::setHandler(nullptr);
    }

    // Setting the databases fills nothing, in whatever state the pair is; the Compare button
    // starts the run. A null database is refused with false.
    void aNewDialogComparesOnceBothDatabasesAreSet()
    {
        QVERIFY(!mDialog->setDatabase(nullptr));
        QVERIFY(!mDialog->setReferenceDatabase(nullptr));
        QVERIFY(mDialog->setDatabase(mProject.get()));
        QCOMPARE(mDialog->form()->treeWidget->topLevelItemCount(), 0);
        QVERIFY(mDialog->setReferenceDatabase(mOther.get()));
        QCOMPARE(mDialog->form()->treeWidget->topLevelItemCount(), 0);
        mDialog->form()->btnCompare->click();
        QCOMPARE(mDialog->form()->treeWidget->topLevelItemCount(), 5);
        QCOMPARE(mDialog->windowTitle(), QStringLiteral("Project Diff"));
        QCOMPARE(tabTitles(*mDialog), (QStringList{"CANopen Objects", "J1939 PGNs", "raw CAN-IDs", "General Settings",
                                                    "J1939 Settings"}));
        // The dialog is not shown in this test, so isVisible() would be false for all its widgets;
        // isHidden() tells what was hidden on purpose. The casts give the list a single element
        // type, without which the loop would not compile.
        for (QWidget* hidden : {static_cast<QWidget*>(mDialog->form()->btnAccept),
                                static_cast<QWidget*>(mDialog->form()->btnExpert),
                                static_cast<QWidget*>(mDialog->form()->cbLines)})
            QVERIFY(hidden->isHidden());
    }

    void identicalProjects()
    {
        compare();
        QCOMPARE(mDialog->differenceCount(), 0u);
        QTreeWidgetItem* first = object(*mDialog, 0x1000);
        QVERIFY(first);
        QCOMPARE(first->text(0), QStringLiteral("0x1000 - Device Type"));
        QCOMPARE(foreground(first), QColor(0, 0, 0));
        QCOMPARE(child(first, 0)->text(0), QStringLiteral("0 - Device Type"));
        // A settings table has a row per setting and an empty one at the end. Rows without a
        // difference are hidden, so with equal projects the last row is the one left visible.
        for (QTableWidget* table : {mDialog->form()->tblGeneralSettings, mDialog->form()->tblJ1939Settings}) {
            QVERIFY(table->rowCount() > 1);
            QCOMPARE(visibleRows(table, table->rowCount()), 1);
            QVERIFY(!table->isRowHidden(table->rowCount() - 1));
            QVERIFY(!table->item(table->rowCount() - 1, 0));
        }
        QVERIFY(!mDialog->form()->lblTempStatus->isHidden());
        QCOMPARE(mDialog->form()->lblTempStatus->text(), QStringLiteral("No differences found."));
    }

    void anObjectOnlyInTheProject()
    {
        odObject(*mProject, 0x1A01, QStringLiteral("TPDO2 mapping parameter"), CANopen::Record);
        // Sub-index 10 shows that sub-indexes appear in decimal, while the object index is in
        // lower-case hexadecimal. The object and its five sub-objects make the count of 6.
        for (quint8 number : {0, 1, 2, 3, 10})
            mProject->addSubIndex(0, 0x1A01, number, odSub(QStringLiteral("Entry %1").arg(number), 7, "0"));
        compare();
        QCOMPARE(mDialog->differenceCount(), 6u);
        QTreeWidgetItem* item = object(*mDialog, 0x1A01);
        QVERIFY(item);
        QCOMPARE(item->text(0), QStringLiteral("0x1a01 - TPDO2 mapping parameter - current"));
        QCOMPARE(foreground(item), QColor(0, 0, 255));
        QCOMPARE(child(item, 10)->text(0), QStringLiteral("10 - Entry 10 - current"));
        QCOMPARE(foreground(child(item, 10)), QColor(0, 0, 255));
    }

    void theStatesOfTheTrees()
    {
        // Objects: other (yellow), different (red) with a user-changed sub-object.
        odObject(*mOther, 0x1006, QStringLiteral("Communication cycle period"), CANopen::Variable);
        mOther->addSubIndex(0, 0x1006, 0, odSub(QStringLiteral("Communication cycle period"), 7, "0"));
        // The stored record is read and written back, so the default value and the user mark are
        // the only changes to the sub-object.
        ObjectDataBase::SUBINDEX_DATA_T output = sub(*mOther, 0x2000, 1);
        output.defaultvalue = QStringLiteral("5");
        output.changedbyuser = true;
        mOther->addSubIndex(0, 0x2000, 1, output);
        // PGNs: only in the other database, and address claims that differ.
        addPgn(*mOther, 1, 0xFECA, tx, QStringLiteral("DM1"));
        mOther->addSPN(1, 0xFECA, tx, 1213, spn(0, QStringLiteral("Lamp")));
        addPgn(*mOther, 1, 0xEE00, tx, QStringLiteral("Renamed claim"));
        addPgn(*mOther, 1, 0xEE00, rx, QStringLiteral("Claim received"));
        // CAN-IDs: a data element renamed in the project.
        mProject->addDataElement(2, 0x181, tx, 1, element(1, QStringLiteral("Fault")));

        compare();
        QTreeWidgetItem* added = object(*mDialog, 0x1006);
        QCOMPARE(added->text(0), QStringLiteral("0x1006 - Communication cycle period - other"));
        QCOMPARE(foreground(added), QColor(205, 205, 0));
        QTreeWidgetItem* outputs = object(*mDialog, 0x2000);
        QCOMPARE(outputs->text(0), QStringLiteral("0x2000 - Outputs - different"));
        QCOMPARE(foreground(outputs), QColor(255, 0, 0));
        QCOMPARE(child(outputs, 1)->text(0), QStringLiteral("1 - Output 1 - different"));
        QCOMPARE(child(outputs, 1)->background(0).color(), QColor(255, 187, 187));
        // Sub-object 2 was not changed by the user, so it must have no background at all, not
        // merely another colour.
        QCOMPARE(child(outputs, 2)->background(0).style(), Qt::NoBrush);
        // 0x1006 with its sub-object, 0x2000 with one.
        QCOMPARE(mDialog->differenceCount(), 4u);

        // PGNs of the J1939 line.
        mDialog->setMultiLine(true);
        mDialog->form()->cbLines->setCurrentIndex(mDialog->form()->cbLines->findData(1));
        QCOMPARE(mDialog->line(), quint8(1));
        QTreeWidget* pgns = mDialog->form()->treePGN;
        QCOMPARE(pgns->topLevelItemCount(), 2);
        QCOMPARE(pgns->topLevelItem(0)->text(0), QStringLiteral("Transmit PGNs"));
        QCOMPARE(pgns->topLevelItem(1)->text(0), QStringLiteral("Receive PGNs"));
        // Neither the renamed claim among the transmit PGNs nor the additional one among the
        // receive PGNs may appear.
        for (int direction = 0; direction < 2; ++direction)
            QVERIFY(!child(pgns->topLevelItem(direction), 0xEE00));
        QTreeWidgetItem* dm1 = child(pgns->topLevelItem(0), 0xFECA);
        QVERIFY(dm1);
        // The number is given in hexadecimal and decimal, 0xfeca being 65226; the name and the
        // state follow.
        QCOMPARE(dm1->text(0), QStringLiteral("0xfeca - 65226 DM1 - other"));
        QCOMPARE(foreground(dm1), QColor(205, 205, 0));
        QCOMPARE(child(dm1, 1213)->text(0), QStringLiteral("1213 - Lamp - other"));
        QCOMPARE(foreground(child(dm1, 1213)), QColor(0, 0, 255));
        QCOMPARE(child(pgns->topLevelItem(0), 0xFEF1)->text(0), QStringLiteral("0xfef1 - 65265 Cruise Control"));
        // DM1 with its SPN; the address claims are not compared.
        QCOMPARE(mDialog->differenceCount(), 2u);

        // CAN-IDs of the raw CAN line.
        mDialog->form()->cbLines->setCurrentIndex(mDialog->form()->cbLines->findData(2));
        QTreeWidgetItem* status = child(mDialog->form()->treeCANID->topLevelItem(0), 0x181);
        QCOMPARE(mDialog->form()->treeCANID->topLevelItem(0)->text(0), QStringLiteral("Transmit CAN-IDs"));
        QCOMPARE(status->text(0), QStringLiteral("0x0181 - 385 Status - different"));
        // The project renamed the element to "Fault", but a differing entry is shown with the name
        // from the other side.
        QCOMPARE(child(status, 1)->text(0), QStringLiteral("1 - Error - different"));
        QCOMPARE(mDialog->differenceCount(), 2u);
    }

    // compareWithFile() loads the file itself and counts over all lines, unlike the Compare
    // button, which covers the selected one. The count is returned and is also available from
    // differenceCount().
    void compareWithTheSavedFile()
    {
        mDialog->setDatabase(mProject.get());
        mDialog->setReferenceDatabase(mOther.get());
        mDialog->setMultiLine(true);
        QCOMPARE(mDialog->compareWithFile(mSaved), std::optional<quint32>(0u));
        QCOMPARE(mDialog->form()->lineEdit->text(), mSaved);

        // An edit on line 2 alone counts: a data element and its CAN-ID.
        mProject->addDataElement(2, 0x181, tx, 1, element(1, QStringLiteral("Fault")));
        QCOMPARE(mDialog->compareWithFile(mSaved), std::optional<quint32>(2u));
        QVERIFY(mProject->setSubIndexValue(0, 0x2000, 1, QStringLiteral("9")));
        QVERIFY(mProject->setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("4,5,6")));
        // The total grows with every edit since the last save: 2 for the data element and its
        // CAN-ID, 2 for sub-object 0x2000/1 and its object, and 1 for the setting.
        QCOMPARE(mDialog->compareWithFile(mSaved), std::optional<quint32>(5u));
        QCOMPARE(mDialog->differenceCount(), 5u);
        // The trees show line 0.
        QCOMPARE(mDialog->line(), quint8(0));
        QCOMPARE(object(*mDialog, 0x2000)->text(0), QStringLiteral("0x2000 - Outputs - different"));

        // Saving makes the file equal to the project again, so the count returns to zero. That
        // also shows that the file is read anew on each call.
        QVERIFY(mProject->saveDatabase(mSaved));
        QCOMPARE(mDialog->compareWithFile(mSaved), std::optional<quint32>(0u));
    }

    void compareWithFileThatCannotBeCompared_data()
    {
        // A path with a leading slash is taken as it stands; the others are placed in the
        // temporary directory. The three rows cover a path without a file, a missing file in an
        // existing directory and a file that is not a database.
        QTest::addColumn<QString>("path");
        QTest::newRow("never saved") << "/newproject.pxap";
        QTest::newRow("missing") << "missing.pxap";
        QTest::newRow("no project") << "notes.txt";
    }
    void compareWithFileThatCannotBeCompared()
    {
        QFETCH(QString, path);
        QFile notes(mDir.filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a project");
        notes.close();
        const QString file = path.startsWith('/') ? path : mDir.filePath(path);
        mProject->addDataElement(2, 0x181, tx, 1, element(1, QStringLiteral("Fault")));
        mDialog->setDatabase(mProject.get());
        mDialog->setReferenceDatabase(mOther.get());
        // A successful run comes first, so there is a count of 2 that the failed attempt could
        // spoil.
        QCOMPARE(mDialog->compareWithFile(mSaved), std::optional<quint32>(2u));
        DialogAnswerer answers;
        // A failure is told by an empty optional, which differs from zero differences. The earlier
        // count stays and no message appears, so the caller decides what to tell the user.
        QCOMPARE(mDialog->compareWithFile(file), std::nullopt);
        QCOMPARE(mDialog->differenceCount(), 2u);
        QVERIFY(answers.texts.isEmpty());

        // Without a reference database even a readable file cannot be compared.
        ProjectDiffDialog lonely;
        lonely.setDatabase(mProject.get());
        QCOMPARE(lonely.compareWithFile(mSaved), std::nullopt);
    }

    void aFileThatCannotBeOpenedIsReported()
    {
        compare();
        // Edited after the first run: a second run against this database would list 0x1006, so its
        // absence below proves that the failed open did not start one.
        odObject(*mOther, 0x1006, QStringLiteral("Cycle"), CANopen::Variable);
        // Has to exist before the click, as it records and answers the message that the click
        // brings up.
        DialogAnswerer answers;
        mDialog->form()->lineEdit->setText(mDir.filePath("missing.pxap"));
        mDialog->form()->btnCompare->click();
        QCOMPARE(answers.texts, QStringList{"Cannot open project file."});
        QCOMPARE(answers.titles, QStringList{QCoreApplication::applicationName()});
        // The trees keep the last run.
        QVERIFY(!object(*mDialog, 0x1006));
        QCOMPARE(mDialog->form()->treeWidget->topLevelItemCount(), 5);
    }

    void theFileChosenIsCompared()
    {
        compare();
        // A third database, so the project and the reference keep their content and 0x1006 can
        // come from the chosen file alone.
        ObjectDataBase edited;
        edited.openDataBase(mSaved, true);
        odObject(edited, 0x1006, QStringLiteral("Cycle"), CANopen::Variable);
        const QString path = mDir.filePath("edited.pxap");
        QVERIFY(edited.saveDatabase(path));
        QStringList asked;
        // Stands in for the file dialog: it notes the caption and filter and returns the prepared
        // path. It refers to local variables, which is safe because cleanup() removes it after the
        // test.
        FileDialogs::setHandler([&](FileDialogs::Kind, const QString& caption, const QString&, const QString& filter) {
            asked << caption << filter;
            return path;
        });
        mDialog->form()->btnFileSelection->click();
        QCOMPARE(asked, (QStringList{"Select project file",
                                     "Project Files (*.pxap);; Project Files (*.pxat);; Backup Files (*.pxap.bak)"}));
        QCOMPARE(mDialog->form()->lineEdit->text(), path);
        // Nobody clicked Compare again: choosing a file runs the comparison. The file is loaded
        // into a database other than the reference that was set, as the next check shows.
        QVERIFY(object(*mDialog, 0x1006));
        QVERIFY(mDialog->comparedDatabase() != mOther.get());
        // Cancelled: the path empties, the file loaded before stays compared.
        FileDialogs::setHandler([](FileDialogs::Kind, const QString&, const QString&, const QString&) { return QString(); });
        mDialog->form()->btnFileSelection->click();
        QVERIFY(mDialog->form()->lineEdit->text().isEmpty());
        QVERIFY(object(*mDialog, 0x1006));
    }

    void theLinesBox()
    {
        // Line 250 on both sides: no difference, and not offered.
        mProject->addNode(250, ObjectDataBase::NODE_DATA_T());
        mOther->addNode(250, ObjectDataBase::NODE_DATA_T());
        mDialog->setDatabase(mProject.get());
        mDialog->setReferenceDatabase(mOther.get());
        mDialog->setMultiLine(true);
        QComboBox* lines = mDialog->form()->cbLines;
        QVERIFY(!lines->isHidden());
        QCOMPARE(lines->count(), 3);
        QCOMPARE(lines->itemText(2), QStringLiteral("Line 2"));
        // Filling the box compares nothing yet.
        QCOMPARE(mDialog->form()->treeWidget->topLevelItemCount(), 0);
        mProject->addDataElement(2, 0x181, tx, 1, element(1, QStringLiteral("Fault")));
        // Changing the selection is what starts the comparison; the edit just above is therefore
        // already included.
        lines->setCurrentIndex(2);
        QCOMPARE(mDialog->line(), quint8(2));
        QCOMPARE(mDialog->differenceCount(), 2u);
        QCOMPARE(child(mDialog->form()->treeCANID->topLevelItem(0), 0x181)->text(0),
                 QStringLiteral("0x0181 - 385 Status - different"));
        mDialog->setMultiLine(false);
        QVERIFY(lines->isHidden());
    }

    void editionTabs_data()
    {
        // Each row lists the calls in order, since the edition and the wizard can be applied one
        // after the other. Calling a removal twice must give the same pages as calling it once.
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("J1939 edition") << QStringList{"raw", "canopen"}
                                       << QStringList{"J1939 PGNs", "General Settings", "J1939 Settings"};
        QTest::newRow("CANopen edition") << QStringList{"raw", "j1939"}
                                         << QStringList{"CANopen Objects", "General Settings"};
        QTest::newRow("wizard, then J1939 and raw CAN")
            << QStringList{"wizard", "j1939", "raw"} << QStringList{"CANopen Objects", "General Settings"};
        QTest::newRow("twice") << QStringList{"raw", "raw", "j1939", "j1939"}
                               << QStringList{"CANopen Objects", "General Settings"};
    }
    void editionTabs()
    {
        QFETCH(QStringList, calls);
        QFETCH(QStringList, titles);
        for (const QString& call : calls) {
            if (call == "raw")
                mDialog->removeRawCanTab();
            else if (call == "canopen")
                mDialog->removeCANopenTab();
            else if (call == "j1939")
                mDialog->removeJ1939Tabs();
            else
                mDialog->setWizardMode(true);
        }
        QCOMPARE(tabTitles(*mDialog), titles);
        // Removed pages are still there to fill.
        mDialog->setDatabase(mProject.get());
        mDialog->setReferenceDatabase(mOther.get());
        // The comparisons may be called whatever pages are removed. Two top-level items, one for
        // each direction, show that the trees are filled.
        mDialog->comparePGNs();
        mDialog->compareCANIDs();
        QCOMPARE(mDialog->form()->treePGN->topLevelItemCount(), 2);
        QCOMPARE(mDialog->form()->treeCANID->topLevelItemCount(), 2);
    }

    // Walks through both stages of the wizard. At first the user can accept or reject everything
    // or switch to expert mode, and the menus are empty. In expert mode those buttons are
    // disabled, while comparing, closing and importing single entries become available.
    void wizardMode()
    {
        mDialog->setDatabase(mProject.get());
        mDialog->setReferenceDatabase(mOther.get());
        mDialog->setWizardMode(true);
        mDialog->removeJ1939Tabs();
        mDialog->removeRawCanTab();
        ProjectDiffDialogForm* ui = mDialog->form();
        QCOMPARE(tabTitles(*mDialog), (QStringList{"CANopen Objects", "General Settings"}));
        QCOMPARE(mDialog->windowTitle(), QStringLiteral("Objects comparison after applying EnergyBus Quor Rel settings."));
        QCOMPARE(ui->tableWidget->horizontalHeaderItem(2)->text(), QStringLiteral("New Value"));
        for (QWidget* off : {static_cast<QWidget*>(ui->btnCompare), static_cast<QWidget*>(ui->btnFileSelection),
                             static_cast<QWidget*>(ui->btnSettings), static_cast<QWidget*>(ui->lineEdit),
                             static_cast<QWidget*>(ui->label), static_cast<QWidget*>(ui->pushButton)})
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        for (QPushButton* shown : {ui->btnAccept, ui->btnReject, ui->btnExpert})
            QVERIFY(!shown->isHidden() && shown->isEnabled());

        odObject(*mOther, 0x1006, QStringLiteral("Cycle"), CANopen::Variable);
        mOther->addSubIndex(0, 0x1006, 0, odSub(QStringLiteral("Cycle"), 7, "0"));
        mDialog->compareObjects();
        QTreeWidgetItem* added = object(*mDialog, 0x1006);
        // In wizard mode the text says what will happen to the project, "to be added", where the
        // normal mode names the side, "other".
        QCOMPARE(added->text(0), QStringLiteral("0x1006 - Cycle - to be added"));
        QCOMPARE(child(added, 0)->text(0), QStringLiteral("0 - Cycle - to be added"));
        ui->treeWidget->setCurrentItem(added);
        QVERIFY(mDialog->treeMenuActions().isEmpty());
        ui->tblGeneralSettings->setCurrentCell(0, 0);
        QVERIFY(mDialog->settingsMenuActions().isEmpty());
        QVERIFY(!popupOpens([&] { mDialog->on_treeWidget_customContextMenuRequested(QPoint(2, 2)); }));

        ui->btnExpert->click();
        QVERIFY(mDialog->isExpertMode());
        QCOMPARE(ui->btnExpert->text(), QStringLiteral("Expert Mode active"));
        for (QPushButton* off : {ui->btnAccept, ui->btnReject, ui->btnExpert})
            QVERIFY(!off->isEnabled());
        QVERIFY(ui->btnCompare->isEnabled() && ui->pushButton->isEnabled());
        // Looked up again instead of reusing `added`, whose item may have been replaced since the
        // mode changed.
        ui->treeWidget->setCurrentItem(object(*mDialog, 0x1006));
        QCOMPARE(texts(mDialog->treeMenuActions()), QStringList{"Import from other project"});
        QVERIFY(popupOpens([&] { mDialog->on_treeWidget_customContextMenuRequested(QPoint(2, 2)); }));
    }

    void wizardResults_data()
    {
        // Result 1 means that the changes stay and 0 that they are dropped. Closing from expert
        // mode counts as accepting, since the user has picked the changes there one by one.
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("result");
        QTest::newRow("Accept all Changes") << "accept" << 1;
        QTest::newRow("Close in expert mode") << "close" << 1;
        QTest::newRow("Reject all Changes") << "reject" << 0;
        QTest::newRow("Escape") << "escape" << 0;
    }
    void wizardResults()
    {
        QFETCH(QString, end);
        QFETCH(int, result);
        ProjectDiffDialog dialog(nullptr);
        dialog.setDatabase(mProject.get());
        dialog.setReferenceDatabase(mOther.get());
        dialog.setWizardMode(true);
        dialog.compareObjects();
        // exec() blocks, so the clicks are queued beforehand and run as soon as its event loop
        // starts.
        QTimer::singleShot(0, &dialog, [&] {
            ProjectDiffDialogForm* ui = dialog.form();
            if (end == "accept") {
                ui->btnAccept->click();
            } else if (end == "reject") {
                ui->btnReject->click();
            } else if (end == "close") {
                ui->pushButton->click();  // disabled: nothing happens
                ui->btnExpert->click();
                ui->pushButton->click();
            } else {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            }
        });
        // Ends the dialog after five seconds if the chosen way out did not, so a failure cannot
        // hang the test run. With the dialog as context, the timer is dropped once the dialog is
        // gone.
        QTimer::singleShot(5000, &dialog, &QDialog::reject);
        QCOMPARE(dialog.exec(), result);
        // Only the row that closes from expert mode has clicked the Expert button.
        QCOMPARE(dialog.isExpertMode(), end == "close");
    }

    // What the object tree's menu offers for an entry, found by its state
    // kept in the entry, whatever its name says.
    void treeMenus_data()
    {
        // A sub-index of -1 means the object itself. The last column matters only where the plain
        // import is offered; elsewhere it is not checked.
        QTest::addColumn<bool>("wizard");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("subIndex");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("importEnabled");
        const QString import = "Import from other project";
        const QString complete = "Import from other project (complete)";
        const QString remove = "Delete from local project";
        QTest::newRow("other") << false << 0x1006 << -1 << QStringList{import} << true;
        QTest::newRow("current") << false << 0x1A01 << -1 << QStringList{remove} << true;
        QTest::newRow("current sub-object") << false << 0x1A01 << 0 << QStringList{remove} << true;
        QTest::newRow("different") << false << 0x1005 << -1 << QStringList{import} << true;
        QTest::newRow("different sub-object") << false << 0x1005 << 0 << QStringList{import} << true;
        QTest::newRow("equal named other") << false << 0x1000 << -1 << QStringList{} << true;
        // For a differing object in expert mode the plain import is shown but disabled, leaving
        // the complete import as the choice. For a differing sub-object, in the next row, both can
        // be used.
        QTest::newRow("expert: different") << true << 0x1005 << -1 << QStringList{import, complete} << false;
        QTest::newRow("expert: different sub-object") << true << 0x1005 << 0 << QStringList{import, complete} << true;
        QTest::newRow("expert: equal") << true << 0x1000 << -1 << QStringList{complete} << true;
        QTest::newRow("expert: to be added") << true << 0x1006 << -1 << QStringList{import} << true;
        QTest::newRow("expert: to be removed") << true << 0x1A01 << -1 << QStringList{remove} << true;
    }
    void treeMenus()
    {
        QFETCH(bool, wizard);
        QFETCH(int, index);
        QFETCH(int, subIndex);
        QFETCH(QStringList, actions);
        QFETCH(bool, importEnabled);
        // 0x1000 equal, named so that its text ends like another state.
        mProject->setIndexName(0, 0x1000, QStringLiteral("Device other"));
        mOther->setIndexName(0, 0x1000, QStringLiteral("Device other"));
        odObject(*mOther, 0x1006, QStringLiteral("Cycle"), CANopen::Variable);
        mOther->addSubIndex(0, 0x1006, 0, odSub(QStringLiteral("Cycle"), 7, "0"));
        odObject(*mProject, 0x1A01, QStringLiteral("TPDO2 mapping"), CANopen::Record);
        ObjectDataBase::SUBINDEX_DATA_T own = odSub(QStringLiteral("Count"), 5, "0");
        // Wizard mode lists an object missing on the other side only when the template made it,
        // which this number records. With 0 the row "to be removed" would find no item.
        own.wizardsource = 454;
        mProject->addSubIndex(0, 0x1A01, 0, own);
        mOther->addSubIndex(0, 0x1005, 0, odSub(QStringLiteral("COB-ID SYNC message"), 6, "0x80"));

        mDialog->setDatabase(mProject.get());
        mDialog->setReferenceDatabase(mOther.get());
        if (wizard) {
            // No click on Compare is made on this path: once expert mode is entered, the tree is
            // filled.
            mDialog->setWizardMode(true);
            mDialog->form()->btnExpert->click();
        } else {
            mDialog->form()->btnCompare->click();
        }
        // The action's state from an earlier menu does not carry over.
        mDialog->form()->treeWidget->setCurrentItem(object(*mDialog, 0x1005));
        // In expert mode this object leaves the import action disabled. The menu built for the
        // next item has to enable it again where it applies.
        mDialog->treeMenuActions();
        QTreeWidgetItem* item = object(*mDialog, quint32(index));
        QVERIFY(item);
        if (subIndex >= 0)
            item = child(item, quint32(subIndex));
        mDialog->form()->treeWidget->setCurrentItem(item);
        const QList<QAction*> offered = mDialog->treeMenuActions();
        QCOMPARE(texts(offered), actions);
        if (offered.contains(mDialog->importAction()))
            QCOMPARE(mDialog->importAction()->isEnabled(), importEnabled);
    }

    void takeOverASubObjectThenASetting()
    {
        for (quint8 number : {1, 2}) {
            ObjectDataBase::SUBINDEX_DATA_T output = sub(*mOther, 0x2000, number);
            // Gives "5" and "6" for the outputs 1 and 2. Together with their object and the
            // setting changed below, that makes the 4 differences counted first.
            output.defaultvalue = QString::number(number + 4);
            output.description = QStringLiteral("theirs");
            mOther->addSubIndex(0, 0x2000, number, output);
        }
        mOther->setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("7,8,9"));
        compare();
        QCOMPARE(mDialog->differenceCount(), 4u);

        mDialog->form()->treeWidget->setCurrentItem(child(object(*mDialog, 0x2000), 1));
        QCOMPARE(texts(mDialog->treeMenuActions()), QStringList{"Import from other project"});
        mDialog->importAction()->trigger();
        // Outside wizard mode the import copies the whole record, including the description.
        QVERIFY(sub(*mProject, 0x2000, 1) == sub(*mOther, 0x2000, 1));
        mDialog->form()->btnCompare->click();
        // The import itself does not compare, so Compare is clicked first. What remains is
        // sub-object 2, its object, which still differs because of it, and the setting.
        QCOMPARE(mDialog->differenceCount(), 3u);

        QTableWidget* settings = mDialog->form()->tblGeneralSettings;
        const int row = settingsRow(settings, "co_node_id");
        QVERIFY(row >= 0);
        QVERIFY(!settings->isRowHidden(row));
        QCOMPARE(settings->item(row, 1)->text(), QStringLiteral("1,2,3"));
        QCOMPARE(settings->item(row, 2)->text(), QStringLiteral("7,8,9"));
        QCOMPARE(settings->item(row, 0)->foreground().color(), QColor(255, 0, 0));
        settings->setCurrentCell(row, 0);
        QCOMPARE(texts(mDialog->settingsMenuActions()), QStringList{"Take setting from other project"});
        // The empty row at the end belongs to no setting, so it offers no menu. The selection then
        // returns to the setting, because the action takes over the current row.
        settings->setCurrentCell(settings->rowCount() - 1, 0);
        QVERIFY(mDialog->settingsMenuActions().isEmpty());
        settings->setCurrentCell(row, 0);
        mDialog->takeOverAction()->trigger();
        QCOMPARE(mProject->getGeneralSetting("co_node_id"), QStringLiteral("7,8,9"));
        // The take-over compares again by itself.
        QCOMPARE(mDialog->differenceCount(), 2u);
        // The row number is looked up again because the table has been refilled. Both sides now
        // agree, so the row is hidden; the 2 differences left are sub-object 2 and its object.
        QVERIFY(settings->isRowHidden(settingsRow(settings, "co_node_id")));
    }

    void importInWizardModeKeepsTheUsersValues_data()
    {
        QTest::addColumn<bool>("complete");
        QTest::newRow("import") << false;
        QTest::newRow("complete import") << true;
    }
    // The plain import in wizard mode brings in the data type and access type but leaves the name,
    // default value, description and user mark of the project's record. The complete import
    // replaces those as well.
    void importInWizardModeKeepsTheUsersValues()
    {
        QFETCH(bool, complete);
        ObjectDataBase::SUBINDEX_DATA_T mine = sub(*mProject, 0x1005, 0);
        mine.description = QStringLiteral("my text");
        mine.changedbyuser = true;
        mProject->addSubIndex(0, 0x1005, 0, mine);
        // Starts from the project's record and changes fields of both kinds, those the plain
        // import takes and those it keeps, so a mix-up between the two would show.
        ObjectDataBase::SUBINDEX_DATA_T theirs = mine;
        theirs.name = QStringLiteral("Template name");
        theirs.datatype = 6;
        theirs.defaultvalue = QStringLiteral("0x40000080");
        theirs.description = QStringLiteral("template text");
        theirs.changedbyuser = false;
        theirs.accesstype = QStringLiteral("rw");
        mOther->addSubIndex(0, 0x1005, 0, theirs);
        ObjectDataBase::SUBINDEX_DATA_T added = odSub(QStringLiteral("New entry"), 7, "3");
        added.description = QStringLiteral("new");
        mOther->addSubIndex(0, 0x1005, 1, added);

        mDialog->setDatabase(mProject.get());
        mDialog->setReferenceDatabase(mOther.get());
        mDialog->setWizardMode(true);
        mDialog->form()->btnExpert->click();
        QTreeWidgetItem* syncObject = object(*mDialog, 0x1005);
        mDialog->form()->treeWidget->setCurrentItem(child(syncObject, 0));
        (complete ? mDialog->importCompleteAction() : mDialog->importAction())->trigger();
        const ObjectDataBase::SUBINDEX_DATA_T result = sub(*mProject, 0x1005, 0);
        QCOMPARE(result.datatype, quint16(6));
        QCOMPARE(result.accesstype, QStringLiteral("rw"));
        QCOMPARE(result.name, complete ? theirs.name : mine.name);
        QCOMPARE(result.defaultvalue, complete ? theirs.defaultvalue : mine.defaultvalue);
        QCOMPARE(result.description, complete ? theirs.description : mine.description);
        QCOMPARE(result.changedbyuser, complete ? theirs.changedbyuser : mine.changedbyuser);
        // A sub-object the project lacks comes whole.
        mDialog->form()->treeWidget->setCurrentItem(child(syncObject, 1));
        QCOMPARE(child(syncObject, 1)->text(0), QStringLiteral("1 - New entry - to be added"));
        mDialog->importAction()->trigger();
        QVERIFY(sub(*mProject, 0x1005, 1) == added);
    }

    void importAndDeleteObjects()
    {
        odObject(*mOther, 0x1006, QStringLiteral("Cycle"), CANopen::Variable);
        mOther->addSubIndex(0, 0x1006, 0, odSub(QStringLiteral("Cycle"), 7, "0"));
        odObject(*mProject, 0x1A01, QStringLiteral("TPDO2 mapping"), CANopen::Record);
        mProject->addSubIndex(0, 0x1A01, 0, odSub(QStringLiteral("Count"), 5, "0"));
        compare();
        mDialog->form()->treeWidget->setCurrentItem(object(*mDialog, 0x1006));
        mDialog->importAction()->trigger();
        // Checked right after the import, before the deletion, so a failure can be traced to one
        // of the two actions.
        QVERIFY(mProject->compareIndex(mOther.get(), 0, 0, 0x1006, 0x1006));
        mDialog->form()->treeWidget->setCurrentItem(object(*mDialog, 0x1A01));
        mDialog->deleteAction()->trigger();
        QVERIFY(!mProject->existsIndex(0, 0x1A01));
        // The trees keep the old state until the next run.
        QVERIFY(object(*mDialog, 0x1A01));
        mDialog->form()->btnCompare->click();
        // Zero also covers the sub-objects: had the import left out 0x1006/0, the object would
        // still differ.
        QCOMPARE(mDialog->differenceCount(), 0u);
    }

    // While a generation runs the project is blocked: every change is
    // refused, reported, and the project stays as it was.
    void refusedChangesAreReported()
    {
        odObject(*mOther, 0x1006, QStringLiteral("Cycle"), CANopen::Variable);
        mOther->addSubIndex(0, 0x1006, 0, odSub(QStringLiteral("Cycle"), 7, "0"));
        mOther->addSubIndex(0, 0x2000, 1, odSub(QStringLiteral("Output 1"), 5, "9"));
        odObject(*mProject, 0x1A01, QStringLiteral("TPDO2 mapping"), CANopen::Record);
        mOther->setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("7,8,9"));
        // The comparison runs before the lock, so the trees and the table offer all the entries
        // that the attempts below need.
        compare();
        const ObjectDataBase::SUBINDEX_DATA_T before = sub(*mProject, 0x2000, 1);
        QTreeWidget* tree = mDialog->form()->treeWidget;
        DialogAnswerer answers;
        // From here to the unlock there are four attempts: importing an object, importing a
        // sub-object, deleting an object and taking over a setting. Each must bring exactly one
        // message.
        mProject->setBlocked(true);
        tree->setCurrentItem(object(*mDialog, 0x1006));
        mDialog->importAction()->trigger();
        tree->setCurrentItem(child(object(*mDialog, 0x2000), 1));
        mDialog->importAction()->trigger();
        tree->setCurrentItem(object(*mDialog, 0x1A01));
        mDialog->deleteAction()->trigger();
        QTableWidget* settings = mDialog->form()->tblGeneralSettings;
        settings->setCurrentCell(settingsRow(settings, "co_node_id"), 0);
        mDialog->takeOverAction()->trigger();
        mProject->setBlocked(false);
        QCOMPARE(answers.texts, QStringList(4, kRefused));
        QCOMPARE(answers.informativeTexts.first(), QStringLiteral("The project is locked while files are generated."));
        QVERIFY(!mProject->existsIndex(0, 0x1006));
        // Compared as a whole record, so a change that was carried out in part would be noticed
        // too.
        QVERIFY(sub(*mProject, 0x2000, 1) == before);
        QVERIFY(mProject->existsIndex(0, 0x1A01));
        QCOMPARE(mProject->getGeneralSetting("co_node_id"), QStringLiteral("1,2,3"));
    }

    void aVanishedProjectIsReported()
    {
        odObject(*mOther, 0x1006, QStringLiteral("Cycle"), CANopen::Variable);
        compare();
        mDialog->form()->treeWidget->setCurrentItem(object(*mDialog, 0x1006));
        // Destroys the database while the dialog still refers to it. The dialog has to notice that
        // and refuse, instead of using the old pointer.
        mProject.reset();
        DialogAnswerer answers;
        mDialog->importAction()->trigger();
        mDialog->updateIndexProperties(0, 0x1006);
        // One message for two calls: the import reports the refusal, whereas showing properties
        // does without the project silently. The labels and the other side's values are still
        // filled in, and the project's column stays empty.
        QCOMPARE(answers.texts, QStringList{kRefused});
        QVERIFY(mDialog->form()->tableWidget->item(0, 0));
        QVERIFY(!mDialog->form()->tableWidget->item(0, 1));
        QCOMPARE(mDialog->form()->tableWidget->item(0, 2)->text(), QStringLiteral("Cycle"));
        mDialog->form()->btnCompare->click();  // nothing to compare
        // Without a project the run is skipped and the tree keeps its content.
        QVERIFY(object(*mDialog, 0x1006));
    }

    void subObjectProperties()
    {
        ObjectDataBase::SUBINDEX_DATA_T output = sub(*mOther, 0x2000, 1);
        output.defaultvalue = QStringLiteral("5");
        // The largest 32-bit unsigned value; treated as a signed number it would appear as -1.
        output.size = 4294967295u;
        output.nvstorage = true;
        mOther->addSubIndex(0, 0x2000, 1, output);
        compare();
        QTableWidget* table = mDialog->form()->tableWidget;
        // The slot is called directly with the item, as the dialog is not shown and there is no
        // item on screen to click. Column 0 of the table holds the label, 1 the project's value
        // and 2 the other side's.
        mDialog->on_treeWidget_itemClicked(child(object(*mDialog, 0x2000), 1), 0);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Name"));
        QCOMPARE(table->item(19, 0)->text(), QStringLiteral("non-volatile storage"));
        QCOMPARE(table->item(3, 1)->text(), QStringLiteral("0"));
        QCOMPARE(table->item(3, 2)->text(), QStringLiteral("5"));
        QCOMPARE(table->item(7, 2)->text(), QStringLiteral("4294967295"));
        QCOMPARE(table->item(19, 1)->text(), QStringLiteral("0"));
        QCOMPARE(table->item(19, 2)->text(), QStringLiteral("1"));
        QCOMPARE(table->item(10, 1)->text(), QStringLiteral("1"));  // the category as a number
        // The mark for a difference is the red label of the row; the value cells are not checked
        // for colour. An equal row, such as the name, has no brush set.
        for (int row : {3, 7, 19})
            QCOMPARE(table->item(row, 0)->foreground().color(), QColor(255, 0, 0));
        QCOMPARE(table->item(0, 0)->foreground().style(), Qt::NoBrush);
        // A sub-object fills 20 rows, 4 of which are internal and hidden until the box is ticked.
        QCOMPARE(visibleRows(table, 20), 16);
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < 3; ++column) {
                // Cells that were not filled have no item, so they are passed over.
                if (QTableWidgetItem* item = table->item(row, column))
                    QVERIFY(!(item->flags() & Qt::ItemIsEditable));
            }
        }
        // The internal rows appear with the next fill after the tick.
        mDialog->form()->cbInternal->click();
        QCOMPARE(visibleRows(table, 20), 16);
        mDialog->on_treeWidget_itemClicked(child(object(*mDialog, 0x2000), 1), 0);
        QCOMPARE(visibleRows(table, 20), 20);

        // An object after a sub-object: six rows, the rest left empty.
        mDialog->form()->cbInternal->click();
        mDialog->on_treeWidget_itemClicked(object(*mDialog, 0x2000), 0);
        QCOMPARE(table->item(5, 0)->text(), QStringLiteral("Description"));
        // The sub-object shown before had filled this row, so it must have been cleared. Of the
        // six rows of an object one is internal, which leaves 5 visible.
        QVERIFY(!table->item(6, 0));
        QCOMPARE(visibleRows(table, 6), 5);
    }

    void objectProperties()
    {
        ObjectDataBase::INDEX_DATA_T outputs;
        mOther->getIndexData(0, 0x2000, outputs);
        outputs.datatype = 7;
        // The blank at the end is meant: unlike the blanks in a variable name, it makes the names
        // differ.
        outputs.name = QStringLiteral("Outputs ");
        mOther->addIndex(0, 0x2000, outputs);
        odObject(*mProject, 0x1A01, QStringLiteral("TPDO2 mapping"), CANopen::Record);
        compare();
        QTableWidget* table = mDialog->form()->tableWidget;
        mDialog->updateIndexProperties(0, 0x2000);
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("DataType"));
        // A RECORD shows no data type; the codes differ all the same.
        QVERIFY(table->item(1, 1)->text().isEmpty());
        QVERIFY(table->item(1, 2)->text().isEmpty());
        // The mark follows the stored codes and not the displayed text; both cells are empty here
        // and the row is red all the same.
        QCOMPARE(table->item(1, 0)->foreground().color(), QColor(255, 0, 0));
        QCOMPARE(table->item(0, 0)->foreground().color(), QColor(255, 0, 0));  // a trailing blank
        QCOMPARE(table->item(2, 1)->text(), QStringLiteral("RECORD"));
        QCOMPARE(table->item(3, 1)->text(), QStringLiteral("1"));
        QCOMPARE(visibleRows(table, 6), 5);

        // Only in the project: its values alone, no mark.
        mDialog->updateIndexProperties(0, 0x1A01);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("TPDO2 mapping"));
        // With one side missing there is nothing to compare, so no row may be marked, even though
        // the other column is empty.
        QVERIFY(!table->item(0, 2));
        for (int row = 0; row < 6; ++row)
            QCOMPARE(table->item(row, 0)->foreground().style(), Qt::NoBrush);
    }

    // In wizard mode a differing default value gets a colour of its own, and plain red once expert
    // mode is active. The colour is chosen when the table is filled, so the sub-object is
    // activated again after the switch.
    void theDefaultValueMarkInWizardMode()
    {
        mOther->addSubIndex(0, 0x1005, 0, odSub(QStringLiteral("COB-ID SYNC message"), 7, "0x40000080"));
        mDialog->setDatabase(mProject.get());
        mDialog->setReferenceDatabase(mOther.get());
        mDialog->setWizardMode(true);
        mDialog->compareObjects();
        QTableWidget* table = mDialog->form()->tableWidget;
        mDialog->on_treeWidget_itemActivated(child(object(*mDialog, 0x1005), 0), 0);
        QCOMPARE(table->item(3, 0)->foreground().color(), QColor(230, 100, 110));
        mDialog->form()->btnExpert->click();
        mDialog->on_treeWidget_itemActivated(child(object(*mDialog, 0x1005), 0), 0);
        QCOMPARE(table->item(3, 0)->foreground().color(), QColor(255, 0, 0));
    }

    void groupProperties()
    {
        ObjectDataBase::SPN lamp = spn(1, QStringLiteral("Parking brake"));
        lamp.varname = QStringLiteral("g_brake");
        mOther->addSPN(1, 0xFEF1, tx, 70, lamp);
        ObjectDataBase::CANID command;
        // The record is read first because addCANID() takes the direction from it; with a default
        // record the receive CAN-ID might not be the one replaced.
        mOther->getCANIDData(2, 0x201, rx, command);
        command.inhibittime_ms = 20;
        mOther->addCANID(2, 0x201, command);
        mDialog->setDatabase(mProject.get());
        mDialog->setReferenceDatabase(mOther.get());
        mDialog->setMultiLine(true);
        mDialog->form()->cbLines->setCurrentIndex(1);

        QTreeWidgetItem* cruise = child(mDialog->form()->treePGN->topLevelItem(0), 0xFEF1);
        // The headings for the directions are items of the same tree but stand for no PGN, so
        // clicking one must leave the table empty.
        mDialog->on_treePGN_itemClicked(mDialog->form()->treePGN->topLevelItem(0), 0);  // a direction: nothing
        QVERIFY(!mDialog->form()->tblPGN->item(0, 0));
        mDialog->on_treePGN_itemClicked(child(cruise, 70), 0);
        QTableWidget* pgnTable = mDialog->form()->tblPGN;
        QCOMPARE(pgnTable->item(1, 0)->text(), QStringLiteral("Data Type"));
        QCOMPARE(pgnTable->item(3, 0)->text(), QStringLiteral("Variable Name"));
        QCOMPARE(pgnTable->item(3, 2)->text(), QStringLiteral("g_brake"));
        QCOMPARE(pgnTable->item(3, 0)->foreground().color(), QColor(255, 0, 0));
        // The same table serves SPNs and PGNs. Row 1 changes from the data type to the priority,
        // which shows that the labels are replaced along with the values.
        mDialog->on_treePGN_itemActivated(cruise, 0);
        QCOMPARE(pgnTable->item(1, 0)->text(), QStringLiteral("Prority"));
        QCOMPARE(pgnTable->item(1, 1)->text(), QStringLiteral("6"));
        QCOMPARE(pgnTable->item(4, 0)->text(), QStringLiteral("Description"));

        mDialog->form()->cbLines->setCurrentIndex(2);
        QTreeWidgetItem* commandItem = child(mDialog->form()->treeCANID->topLevelItem(1), 0x201);
        QCOMPARE(commandItem->text(0), QStringLiteral("0x0201 - 513 Command - different"));
        QTableWidget* canTable = mDialog->form()->tblCANID;
        mDialog->on_treeCANID_itemClicked(child(commandItem, 0), 0);
        QCOMPARE(canTable->item(4, 0)->text(), QStringLiteral("Description"));
        mDialog->on_treeCANID_itemActivated(commandItem, 0);
        QCOMPARE(canTable->item(2, 0)->text(), QStringLiteral("Inhibit Time"));
        QCOMPARE(canTable->item(2, 2)->text(), QStringLiteral("20"));
        QCOMPARE(canTable->item(2, 0)->foreground().color(), QColor(255, 0, 0));
        // A data element uses row 4 for its description, while a CAN-ID has no such row. The cell
        // left by the element shown before must be gone.
        QVERIFY(!canTable->item(4, 0));
    }

    void theSettingsDialogChangesNothing()
    {
        // One known difference, present before the configuration dialog opens, so the count at the
        // end shows whether the ticked options had any influence.
        mOther->setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("7,8,9"));
        compare();
        int openings = 0;
        DialogAnswerer answers;
        // Called for a dialog that opens while `answers` exists; what it returns becomes the
        // answer to that dialog. The first opening is accepted and the second cancelled, to cover
        // both ways out.
        answers.dialogs = [&](QDialog* dialog) {
            auto* settings = qobject_cast<DiffConfigurationDialog*>(dialog);
            if (!settings)
                return int(QDialog::Rejected);
            ++openings;
            const bool fresh = !settings->cbName->isChecked() && !settings->cbDefault->isChecked()
                               && !settings->cbVarName->isChecked();
            if (!fresh)
                return -1;
            settings->cbName->setChecked(true);
            settings->cbDefault->setChecked(true);
            settings->cbVarName->setChecked(true);
            return openings == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        mDialog->form()->btnSettings->click();
        mDialog->form()->btnSettings->click();
        QCOMPARE(openings, 2);
        QCOMPARE(answers.dialogTitles, QStringList(2, "Project Diff: Configuration"));
        mDialog->form()->btnCompare->click();
        // Still 1: ticking the boxes and accepting does not alter what a comparison counts.
        QCOMPARE(mDialog->differenceCount(), 1u);

        DiffConfigurationDialog configuration;
        QCOMPARE(configuration.tabWidget->tabText(0), QStringLiteral("Ignore sub index properties at merge"));
        QCOMPARE(configuration.cbDefault->text(), QStringLiteral(" Default Value"));
        // Queued before exec(), which blocks until the click has closed the dialog. The same
        // dialog object is then run a second time for Cancel.
        QTimer::singleShot(0, &configuration, [&] { configuration.buttonBox->button(QDialogButtonBox::Ok)->click(); });
        QCOMPARE(configuration.exec(), int(QDialog::Accepted));
        QTimer::singleShot(0, &configuration, [&] { configuration.buttonBox->button(QDialogButtonBox::Cancel)->click(); });
        QCOMPARE(configuration.exec(), int(QDialog::Rejected));
    }

    // The window's prompt counts what the comparison with the saved file finds.
    void theWindowCountsUnsavedModifications()
    {
        // Declared before the window and the probe, so both databases are destroyed after the
        // objects that were given pointers to them.
        ObjectDataBase database;
        ObjectDataBase reference;
        database.createNewDataBase();
        database.addNode(0, PxaMainWindow::defaultNodeRecord());
        reference.createNewDataBase();
        PxaMainWindow window({"ozl", "-hidden"});
        window.setDatabase(&database);
        window.setReferenceDatabase(&reference);
        window.updateToolBoxPages(0, false);
        DialogAnswerer answers;
        window.openProject(mSaved);
        // Waits with the event loop running, as the path need not be set when openProject()
        // returns.
        QTRY_COMPARE(window.projectFilePath(), mSaved);
        // The pages store their defaults once after opening; those count too.
        ProjectDiffDialog probe;
        // A separate dialog measures the differences that opening alone has made. The expected
        // number can then be given as that base plus the test's own edits, without fixing the base
        // here.
        probe.setDatabase(&database);
        probe.setReferenceDatabase(&reference);
        const std::optional<quint32> opened = probe.compareWithFile(mSaved);
        QVERIFY(opened);
        // A data element with its CAN-ID, and a setting.
        database.addDataElement(2, 0x181, tx, 1, element(1, QStringLiteral("Fault")));
        database.setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("4,5,6"));
        QTRY_VERIFY(window.isModified());
        answers.texts.clear();
        // The answer is queued before the call, because checkUnsavedChanges() returns only after
        // its question has been answered. Cancel gives 3 and, further down, Discard gives 2.
        answers.answers << QMessageBox::Cancel;
        QCOMPARE(window.checkUnsavedChanges(), 3);
        QCOMPARE(answers.texts,
                 QStringList{QStringLiteral("The current project contains %1 unsaved modifications.").arg(*opened + 3)});
        // J1939 edition: its own pages and the raw CAN page of the CAN-ID
        // counted; no CANopen page.
        QCOMPARE(tabTitles(*window.diffDialog()),
                 (QStringList{"J1939 PGNs", "raw CAN-IDs", "General Settings", "J1939 Settings"}));

        // A saved file that is gone: the user is asked all the same.
        QVERIFY(QFile::remove(mSaved));
        answers.texts.clear();
        answers.answers << QMessageBox::Discard;
        QCOMPARE(window.checkUnsavedChanges(), 2);
        QCOMPARE(answers.texts, QStringList{"The current project may contain unsaved modifications."});

        window.on_action_Project_Diff_triggered();
        QVERIFY(window.diffDialog()->isVisible());
        QVERIFY(!window.diffDialog()->form()->cbLines->isHidden());
        // The window still owns the visible dialog at this point; it is hidden before the test
        // ends and the window is destroyed.
        window.diffDialog()->hide();
    }

private:
    // The plain run that most tests begin with: the selected line of both databases, started by
    // the button as a user would. It can be called after the edits only, since the trees are
    // filled by the click.
    void compare()
    {
        mDialog->setDatabase(mProject.get());
        mDialog->setReferenceDatabase(mOther.get());
        mDialog->form()->btnCompare->click();
    }

    // Whether `open` pops up a menu (closed again at once).
    template <typename Open>
    bool popupOpens(Open&& open)
    {
        bool opened = false;
        // Queued before open(), because a menu may run an event loop of its own and hold up open()
        // until it closes. The timer fires inside that loop and closes the menu.
        QTimer::singleShot(0, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                // Another kind of popup is closed too but does not count as a menu.
                opened = qobject_cast<QMenu*>(popup) != nullptr;
                popup->close();
            }
        });
        open();
        // Lets the timer fire when no popup came up and open() returned at once. It writes to the
        // local `opened`, so it has to run before this function ends.
        QTest::qWait(10);
        return opened;
    }

    QTemporaryDir mDir;
    // The file that init() saves the unedited project to; tests compare with it, overwrite it or
    // delete it, and the next init() writes it anew.
    QString mSaved;
    std::unique_ptr<ObjectDataBase> mProject;
    std::unique_ptr<ObjectDataBase> mOther;
    // Declared after the databases, so it is destroyed before them even without cleanup().
    std::unique_ptr<ProjectDiffDialog> mDialog;
};

QTEST_MAIN(TestProjectDiffDialog)
#include "tst_projectdiffdialog.moc"
