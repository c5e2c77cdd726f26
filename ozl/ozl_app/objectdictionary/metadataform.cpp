/*
 * Shows a metadata map as rows of key and value, and turns the rows back into a map on request.
 * New rows come from the input dialog, from fixed keys in the context menu, from metadata already
 * in the project or from the entry copied earlier. They all end in insertMetaDataRow, which does
 * not look for duplicates. While the user types a key, the dialog signals it, inputTextChanged
 * searches the table and the answer goes back into the dialog. Without a database the form still
 * edits rows, but copy, paste and the project entries do nothing.
 */
#include "objectdictionary/metadataform.h"

#include "dialogrunner.h"
#include "objectdictionary/metadatainputdialog.h"
#include "objectdatabase.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

MetaDataForm::MetaDataForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MetaDataForm"));
    resize(509, 446);
    auto* layout = new QVBoxLayout(this);
    tblMetaData = new QTableWidget(0, 2, this);
    tblMetaData->setObjectName(QStringLiteral("tblMetaData"));
    tblMetaData->setHorizontalHeaderLabels({tr("Key"), tr("Value")});
    tblMetaData->horizontalHeader()->setStretchLastSection(true);
    tblMetaData->setContextMenuPolicy(Qt::CustomContextMenu);
    tblMetaData->setTabKeyNavigation(false);
    layout->addWidget(tblMetaData, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    btnAddNewMetaData = new QPushButton(QStringLiteral("+"), this);
    btnAddNewMetaData->setObjectName(QStringLiteral("btnAddNewMetaData"));
    row->addWidget(btnAddNewMetaData);
    layout->addLayout(row);
    connect(btnAddNewMetaData, &QPushButton::clicked, this, &MetaDataForm::on_btnAddNewMetaData_clicked);
    connect(tblMetaData, &QWidget::customContextMenuRequested, this, &MetaDataForm::tblMetaDataContextMenuRequest);
    mInputDialog = new MetaDataInputDialog(this);
    // Without this connection nothing answers the dialog's key changes, and its Ok button,
    // disabled at the start, would stay disabled.
    connect(mInputDialog, &MetaDataInputDialog::keyChanged, this, &MetaDataForm::inputTextChanged);
}

MetaDataInputDialog* MetaDataForm::inputDialog() const
{
    return mInputDialog;
}

void MetaDataForm::setDatabase(ObjectDataBase* database)
{
    mDatabase = database;
}

void MetaDataForm::setMetaData(QMap<QString, QString> map)
{
    tblMetaData->setRowCount(0);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        insertMetaDataRow(it.key(), it.value());
}

// A cell that has no item counts as an empty string, so an untouched row still yields an entry,
// under the empty key if its key is missing.
QMap<QString, QString> MetaDataForm::getMetaData() const
{
    QMap<QString, QString> map;
    for (int row = 0; row < tblMetaData->rowCount(); ++row) {
        const QTableWidgetItem* key = tblMetaData->item(row, 0);
        const QTableWidgetItem* value = tblMetaData->item(row, 1);
        map.insert(key ? key->text() : QString(), value ? value->text() : QString());
    }
    return map;
}

QList<QMap<QString, QString>> MetaDataForm::getProjectMetaData() const
{
    QList<QMap<QString, QString>> maps;
    if (mDatabase)
        mDatabase->getAllIndexMetaData(0, maps);
    return maps;
}

void MetaDataForm::insertMetaDataRow(QString key, QString value)
{
    const int row = tblMetaData->rowCount();
    tblMetaData->insertRow(row);
    tblMetaData->setItem(row, 0, new QTableWidgetItem(key));
    tblMetaData->setItem(row, 1, new QTableWidgetItem(value));
}

void MetaDataForm::on_btnAddNewMetaData_clicked()
{
    if (!mInputDialog)
        return;
    // The same dialog object serves each call. getInput empties its fields after an accepted run,
    // while a cancelled run leaves the typed text in place for the next one.
    if (DialogRunner::exec(mInputDialog) != QDialog::Accepted)
        return;
    QString key;
    QString value;
    mInputDialog->getInput(key, value);
    insertMetaDataRow(key, value);
}

// The comparison is exact and case-sensitive, so "Unit" and "unit" count as two keys. The loop
// ends at the first match.
void MetaDataForm::inputTextChanged(QString text)
{
    bool exists = false;
    for (int row = 0; row < tblMetaData->rowCount() && !exists; ++row) {
        const QTableWidgetItem* key = tblMetaData->item(row, 0);
        exists = key && key->text() == text;
    }
    if (mInputDialog)
        mInputDialog->setKeyExists(exists);
}

QMenu* MetaDataForm::createContextMenu()
{
    auto* menu = new QMenu(this);
    // The selection is read once, while the menu is built; Delete and Copy are left out when no
    // cell is selected.
    const bool selected = !tblMetaData->selectedItems().isEmpty();
    connect(menu->addAction(tr("Add new entry")), &QAction::triggered, this, &MetaDataForm::on_btnAddNewMetaData_clicked);
    if (selected)
        connect(menu->addAction(tr("Delete entry")), &QAction::triggered, this, &MetaDataForm::removeMetaDataRow);
    menu->addSeparator();
    connect(menu->addAction(tr("Add eds_define")), &QAction::triggered, this, &MetaDataForm::addEDSDefine);
    connect(menu->addAction(tr("Add objectdefine")), &QAction::triggered, this, &MetaDataForm::addObjDefine);
    connect(menu->addAction(tr("Add subdefine")), &QAction::triggered, this, &MetaDataForm::addSubDefine);
    connect(menu->addAction(tr("Add eds_datatype")), &QAction::triggered, this, &MetaDataForm::addEdsData);
    menu->addSeparator();
    if (selected)
        connect(menu->addAction(tr("Copy entry")), &QAction::triggered, this, &MetaDataForm::copyEntry);
    connect(menu->addAction(tr("Paste entry")), &QAction::triggered, this, &MetaDataForm::pasteEntry);
    menu->addSeparator();
    for (const auto& map : getProjectMetaData()) {
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            QAction* action = menu->addAction(QStringLiteral("%1 : %2").arg(it.key(), it.value()));
            // The triggered signal carries no entry, so key and value travel as properties of the
            // action, and insertExistingMetaData reads them back from its sender.
            action->setProperty("key", it.key());
            action->setProperty("value", it.value());
            connect(action, &QAction::triggered, this, &MetaDataForm::insertExistingMetaData);
        }
    }
    return menu;
}

void MetaDataForm::tblMetaDataContextMenuRequest(QPoint pos)
{
    QMenu* menu = createContextMenu();
    // exec blocks until the menu closes, so the slots of a chosen action can still read their
    // sender before the menu and its actions are deleted.
    menu->exec(tblMetaData->viewport()->mapToGlobal(pos));
    delete menu;
}

// Removes one row per call, the row of the first selected item, even if the selection spans
// several rows.
void MetaDataForm::removeMetaDataRow()
{
    const QList<QTableWidgetItem*> selected = tblMetaData->selectedItems();
    if (!selected.isEmpty())
        tblMetaData->removeRow(selected.first()->row());
}

void MetaDataForm::insertExistingMetaData()
{
    // sender() is null when this is called directly rather than through a signal; the cast then
    // fails and no row is added.
    if (auto* action = qobject_cast<QAction*>(sender()))
        insertMetaDataRow(action->property("key").toString(), action->property("value").toString());
}

void MetaDataForm::pasteEntry()
{
    if (!mDatabase)
        return;
    const auto entry = mDatabase->getCopiedMetaDataEntry();
    // Both halves must be filled: a copied entry with a key but an empty value is not pasted.
    if (!entry.first.isEmpty() && !entry.second.isEmpty())
        insertMetaDataRow(entry.first, entry.second);
}

// Works on the current row, not on the selection; the row is -1 when the table has no current
// cell.
void MetaDataForm::copyEntry()
{
    const int row = tblMetaData->currentRow();
    if (row < 0 || !mDatabase)
        return;
    const QTableWidgetItem* key = tblMetaData->item(row, 0);
    const QTableWidgetItem* value = tblMetaData->item(row, 1);
    mDatabase->copyMetaDataEntry(key ? key->text() : QString(), value ? value->text() : QString());
}

// This and the next three slots add a row with a fixed key and an empty value for the user to fill
// in. Calling one twice gives two rows with the same key, which getMetaData merges into one entry.
void MetaDataForm::addEDSDefine() { insertMetaDataRow(QStringLiteral("eds_define"), QString()); }
void MetaDataForm::addObjDefine() { insertMetaDataRow(QStringLiteral("objectdefine"), QString()); }
void MetaDataForm::addSubDefine() { insertMetaDataRow(QStringLiteral("subdefine"), QString()); }
void MetaDataForm::addEdsData() { insertMetaDataRow(QStringLiteral("eds_datatype"), QString()); }
