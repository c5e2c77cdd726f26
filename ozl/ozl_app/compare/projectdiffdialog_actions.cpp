// What the user does with the entries of the comparison: context menus,
// import, complete import and delete, the dispatch of a clicked entry to
// the property tables, and the wizard and expert presentations.
#include "compare/projectdiffdialog.h"

#include "compare/diffconfigurationdialog.h"
#include "compare/projectdiffdialogform.h"
#include "dialogrunner.h"
#include "guihelper.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

using State = ProjectComparison::State;
using ItemKind = ProjectDiffDialog::ItemKind;

// Column 0 holds the roles whichever column was clicked. An entry without KindRole data reads as
// 0, which is Direction, a kind that the menu, import, delete and property code below treats as
// nothing to act on.
ItemKind diffItemKind(const QTreeWidgetItem* item)
{
    return ItemKind(item->data(0, ProjectDiffDialog::KindRole).toInt());
}

State itemState(const QTreeWidgetItem* item)
{
    return State(item->data(0, ProjectDiffDialog::StateRole).toInt());
}

// Kept at 32 bits because CAN-IDs, PGNs and SPNs need more than 16; callers that expect an object
// index or sub-index narrow the result themselves.
quint32 numberOf(const QTreeWidgetItem* item)
{
    return item->data(0, ProjectDiffDialog::NumberRole).toUInt();
}

}  // namespace

// Chooses the actions from the state of the current entry, so an entry found only in the other
// database can be imported and one found only in the project can be deleted. Wizard mode offers
// nothing until expert mode is switched on.
QList<QAction*> ProjectDiffDialog::treeMenuActions()
{
    if (mWizardMode && !mExpertMode)
        return {};
    const QTreeWidgetItem* item = ui->treeWidget->currentItem();
    if (!item)
        return {};
    const bool object = diffItemKind(item) == ItemKind::Object;
    switch (itemState(item)) {
    case State::Other:
        // The action object is shared between calls and the Different case may have left it
        // disabled, so it has to be enabled again here.
        mImportAction->setEnabled(true);
        return {mImportAction};
    case State::Current:
        return {mDeleteAction};
    case State::Different:
        // In wizard mode an object is taken over sub-object by sub-object,
        // or completely.
        mImportAction->setEnabled(!(object && mWizardMode));
        // Wizard mode without expert mode has already returned, so a differing object in the
        // wizard shows a greyed-out import next to the complete import, while a differing
        // sub-object shows both enabled.
        if (mExpertMode)
            return {mImportAction, mImportCompleteAction};
        return {mImportAction};
    case State::Equal:
        break;
    }
    // Reached for equal entries: even without a difference, the complete import can still be run
    // from the wizard's expert mode.
    if (mWizardMode && mExpertMode)
        return {mImportCompleteAction};
    return {};
}

QList<QAction*> ProjectDiffDialog::settingsMenuActions()
{
    if (mWizardMode && !mExpertMode)
        return {};
    const int row = ui->tblGeneralSettings->currentRow();
    qDebug() << "currentRow : " << row;
    // With no current row, currentRow() is -1 and item() returns null, which the check below turns
    // into an empty menu. A 1 under Qt::UserRole in column 1 marks a row that can be taken over.
    const QTableWidgetItem* current = ui->tblGeneralSettings->item(row, 1);
    if (current && current->data(Qt::UserRole).toInt() == 1)
        return {mTakeOverAction};
    return {};
}

void ProjectDiffDialog::on_treeWidget_customContextMenuRequested(const QPoint& pos)
{
    const QList<QAction*> actions = treeMenuActions();
    if (actions.isEmpty())
        return;
    QMenu menu(this);
    // The menu only borrows the actions; they outlive it and can be offered again the next time.
    menu.addActions(actions);
    menu.exec(ui->treeWidget->viewport()->mapToGlobal(pos));
}

void ProjectDiffDialog::on_tblGeneralSettings_customContextMenuRequested(const QPoint& pos)
{
    const QList<QAction*> actions = settingsMenuActions();
    if (actions.isEmpty())
        return;
    QMenu menu(this);
    menu.addActions(actions);
    menu.exec(ui->tblGeneralSettings->viewport()->mapToGlobal(pos));
}

void ProjectDiffDialog::reportRefusal()
{
    // The order matters: the QPointer becomes null once the project object is destroyed, so that
    // is tested before the pointer is used, and the lock is named ahead of the database's last
    // error.
    const QString reason = !mDatabase ? tr("The project is no longer open.")
                           : mDatabase->isBlocked() ? tr("The project is locked while files are generated.")
                                                    : mDatabase->getLastError();
    GuiHelper::showMessageBox(this, QCoreApplication::applicationName(), tr("The project did not accept the change."),
                              reason, QMessageBox::Ok, QMessageBox::Warning);
}

void ProjectDiffDialog::importItem()
{
    importCurrent(true);
}

void ProjectDiffDialog::importItemDefault()
{
    importCurrent(false);
}

// Copies an object as a whole, but replaces a sub-object by deleting and adding it again.
// keepUserValues matters only for sub-objects in wizard mode; otherwise both import actions do the
// same.
void ProjectDiffDialog::importCurrent(bool keepUserValues)
{
    const QTreeWidgetItem* item = ui->treeWidget->currentItem();
    if (!item)
        return;
    if (!mDatabase || !mOtherDatabase) {
        reportRefusal();
        return;
    }
    const ItemKind kind = diffItemKind(item);
    if (kind == ItemKind::Object) {
        const quint16 index = quint16(numberOf(item));
        if (!mDatabase->copyIndexFrom(mOtherDatabase, mLine, index, mLine, index, true))
            reportRefusal();
        return;
    }
    if (kind != ItemKind::SubObject || !item->parent())
        return;
    // A sub-object entry stores just its own number, so the index comes from its parent: entry 2
    // below object 0x1800 gives index 0x1800 and sub 2.
    const quint16 index = quint16(numberOf(item->parent()));
    const quint8 sub = quint8(numberOf(item));
    // Read before the project is touched, so an entry missing on the other side leaves the project
    // as it was.
    ObjectDataBase::SUBINDEX_DATA_T theirs;
    if (!mOtherDatabase->getSubIndexData(mLine, index, sub, theirs))
        return;  // nothing there to take
    ObjectDataBase::SUBINDEX_DATA_T mine;
    // Must be read before the delete: this copy supplies the user's values and is what gets put
    // back if the add fails.
    const bool had = mDatabase->getSubIndexData(mLine, index, sub, mine);
    if (mDatabase->isBlocked() || !mDatabase->deleteSubIndex(mLine, index, sub, false)) {
        reportRefusal();
        return;
    }
    if (keepUserValues && mWizardMode && had) {
        // The structure comes from the other side; the user's naming,
        // value, text and change mark stay.
        theirs.name = mine.name;
        theirs.defaultvalue = mine.defaultvalue;
        theirs.description = mine.description;
        theirs.changedbyuser = mine.changedbyuser;
    }
    if (!mDatabase->addSubIndex(mLine, index, sub, theirs)) {
        // The project keeps what it had.
        if (had)
            mDatabase->addSubIndex(mLine, index, sub, mine);
        reportRefusal();
    }
}

// Deletes from the project only, never from the other database. Kinds other than objects and
// sub-objects return before the refusal message, since nothing was attempted.
void ProjectDiffDialog::deleteItem()
{
    const QTreeWidgetItem* item = ui->treeWidget->currentItem();
    if (!item)
        return;
    if (!mDatabase) {
        reportRefusal();
        return;
    }
    bool done = false;
    if (diffItemKind(item) == ItemKind::Object)
        done = mDatabase->deleteIndex(mLine, quint16(numberOf(item)), false);
    else if (diffItemKind(item) == ItemKind::SubObject && item->parent())
        done = mDatabase->deleteSubIndex(mLine, quint16(numberOf(item->parent())), quint8(numberOf(item)), false);
    else
        return;
    if (!done)
        reportRefusal();
}

void ProjectDiffDialog::showObjectEntry(QTreeWidgetItem* item)
{
    if (!item)
        return;
    if (diffItemKind(item) == ItemKind::Object)
        updateIndexProperties(mLine, quint16(numberOf(item)));
    else if (diffItemKind(item) == ItemKind::SubObject && item->parent())
        updateSubIndexProperties(mLine, quint16(numberOf(item->parent())), quint8(numberOf(item)));
}

// Handles both trees, which nest as direction, group, child; the kind tells the depth and pgns
// picks the property table. For example, SPN 84 below PGN 65265 below direction code 1 calls
// updateSPNProperties(mLine, 65265, 84, 1). Clicking a direction entry changes nothing.
void ProjectDiffDialog::showGroupEntry(QTreeWidgetItem* item, bool pgns)
{
    if (!item)
        return;
    const ItemKind kind = diffItemKind(item);
    if (kind == ItemKind::Pgn || kind == ItemKind::CanId) {
        if (!item->parent())
            return;
        const quint32 number = numberOf(item);
        const quint8 direction = quint8(numberOf(item->parent()));
        if (pgns)
            updatePGNProperties(mLine, number, direction);
        else
            updateCANIDProperties(mLine, number, direction);
    } else if (kind == ItemKind::Spn || kind == ItemKind::DataElement) {
        const QTreeWidgetItem* group = item->parent();
        if (!group || !group->parent())
            return;
        const quint32 number = numberOf(group);
        const quint8 direction = quint8(numberOf(group->parent()));
        if (pgns)
            updateSPNProperties(mLine, number, numberOf(item), direction);
        else
            updateDataElementProperties(mLine, number, numberOf(item), direction);
    }
}

void ProjectDiffDialog::on_treeWidget_itemActivated(QTreeWidgetItem* item, int)
{
    showObjectEntry(item);
}

void ProjectDiffDialog::on_treeWidget_itemClicked(QTreeWidgetItem* item, int)
{
    showObjectEntry(item);
}

void ProjectDiffDialog::on_treePGN_itemActivated(QTreeWidgetItem* item, int)
{
    showGroupEntry(item, true);
}

void ProjectDiffDialog::on_treePGN_itemClicked(QTreeWidgetItem* item, int)
{
    showGroupEntry(item, true);
}

void ProjectDiffDialog::on_treeCANID_itemActivated(QTreeWidgetItem* item, int)
{
    showGroupEntry(item, false);
}

void ProjectDiffDialog::on_treeCANID_itemClicked(QTreeWidgetItem* item, int)
{
    showGroupEntry(item, false);
}

// Turning the mode off only clears the flag; the widgets changed below are not restored.
void ProjectDiffDialog::setWizardMode(bool on)
{
    mWizardMode = on;
    if (!on)
        return;
    ui->btnCompare->setEnabled(false);
    ui->btnFileSelection->setEnabled(false);
    ui->btnSettings->setEnabled(false);
    // Column 2 must already have a header item, as the pointer is used unchecked.
    ui->tableWidget->horizontalHeaderItem(2)->setText(tr("New Value"));
    ui->lineEdit->setEnabled(false);
    ui->label->setEnabled(false);
    ui->pushButton->setEnabled(false);
    mExpertMode = false;
    setWindowTitle(tr("Objects comparison after applying EnergyBus Quor Rel settings."));
    ui->btnAccept->show();
    ui->btnReject->show();
    ui->btnExpert->show();
    ui->tab_2->hide();
    // The page is looked up by widget because indexes shift when tabs are removed; -1 means it is
    // already gone, for instance on a second call. removeTab() does not delete the page.
    const int pgns = ui->tabWidget->indexOf(ui->j1939PGNtab);
    if (pgns >= 0)
        ui->tabWidget->removeTab(pgns);
}

// Switches on the import and delete menus within the wizard and compares again. Accept and reject
// are disabled from here on, but pushButton is enabled and also closes the dialog with accept().
void ProjectDiffDialog::on_btnExpert_clicked()
{
    mExpertMode = true;
    ui->btnCompare->setEnabled(true);
    ui->btnExpert->setText(tr("Expert Mode active"));
    ui->btnAccept->setEnabled(false);
    ui->btnExpert->setEnabled(false);
    ui->btnReject->setEnabled(false);
    ui->pushButton->setEnabled(true);
    on_btnCompare_clicked();
}

void ProjectDiffDialog::on_btnAccept_clicked()
{
    accept();
}

void ProjectDiffDialog::on_pushButton_clicked()
{
    accept();
}

void ProjectDiffDialog::on_btnReject_clicked()
{
    reject();
}

void ProjectDiffDialog::on_btnSettings_clicked()
{
    DiffConfigurationDialog dialog(nullptr);
    DialogRunner::exec(&dialog);
}

// Only stores the choice; no table is refilled here.
void ProjectDiffDialog::on_cbInternal_clicked(bool checked)
{
    mShowInternal = checked;
}
