// The raw CAN page: construction, the selection flow, showing and storing
// the shown CAN-ID, the indication counts, the CAN-ID actions and the change
// notices. The tree with the overview and the data-element table have files
// of their own.
#include "rawcan/cansignalform.h"

#include "ctext.h"
#include "dialogrunner.h"
#include "framework/numbercelldelegate.h"
#include "rawcan/addcaniddialog.h"
#include "projectoptions.h"
#include "rawcan/cansignalformui.h"
#include "settingscatalogue.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// Row numbers of the panel's time table; both values are in column 0.
enum TimeRow { CanCycleRow = 0, CanInhibitRow = 1 };

// A time of the panel in C notation; `fallback` when the text is no number
// of 16 bits.
quint16 timeValue(const QTableWidgetItem* item, quint16 fallback)
{
    if (!item)
        return fallback;
    bool ok = false;
    // Parsing in 64 bits lets the range check see the real number: 70000 gives the fallback
    // instead of wrapping to 4464.
    const quint64 value = CText::toUnsigned(item->text().trimmed(), &ok);
    return ok && value <= 0xFFFF ? quint16(value) : fallback;
}

} // namespace

CANSignalForm::CANSignalForm(QWidget* parent) : SignalEditorPage(parent), ui(std::make_unique<CANSignalFormUi>())
{
    setObjectName(QStringLiteral("CANSignalForm"));
    ui->setupUi(this);
    ui->tableWidget->horizontalHeader()->setVisible(true);
    ui->tableWidget->verticalHeader()->setVisible(true);
    ui->tableDataElement->verticalHeader()->setVisible(true);
    // Counts of 0 to 255, each in the notation its setting is read in.
    const QStringList& counts = indicationCountItems();
    // The row number is also the index into indicationCountItems(), so each delegate belongs to
    // the item that showCANSettings() and saveCANSettings() use for the same row.
    for (int row = 0; row < counts.size(); ++row) {
        auto* delegate = new NumberCellDelegate(0xFF, ui->tblCanIDSettings);
        const SettingsCatalogue::Row* setting = SettingsCatalogue::find(SettingsCatalogue::Table::General, counts.at(row));
        // An item without a catalogue row is not treated as decimal.
        delegate->setDecimal(setting && SettingsCatalogue::readsDecimal(setting->type));
        ui->tblCanIDSettings->setItemDelegateForRow(row, delegate);
    }
    // Times of 16 bits, in the panel and in the overview.
    ui->tableWidget->setItemDelegateForColumn(0, new NumberCellDelegate(0xFFFF, ui->tableWidget));
    createActions();
    ui->tableDataElement->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tableDataElement->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tabMain->setCurrentWidget(ui->tab_4);

    connect(ui->treeWidget, &QTreeWidget::customContextMenuRequested, this,
            &CANSignalForm::on_treeWidget_customContextMenuRequested);
    followTree(ui->treeWidget);
    connect(ui->tableDataElement, &QTableWidget::customContextMenuRequested, this,
            &CANSignalForm::on_tableDataElement_customContextMenuRequested);
    connect(ui->tableDataElement, &QTableWidget::itemChanged, this, &CANSignalForm::on_tableDataElement_itemChanged);
    connect(ui->edtCANIDName, &QLineEdit::textChanged, this, &CANSignalForm::on_edtCANIDName_textChanged);
    connect(ui->tableOverviewTx, &QTableWidget::itemChanged, this, &CANSignalForm::on_tableOverviewTx_itemChanged);
    connect(ui->tableOverviewRx, &QTableWidget::itemChanged, this, &CANSignalForm::on_tableOverviewRx_itemChanged);
    // The page starts with the empty, disabled panel. showNothing() blocks the signals of the name
    // field and the data-element table, so the slots just connected to them do not run for it.
    showNothing();
}

CANSignalForm::~CANSignalForm() = default;

const QStringList& CANSignalForm::indicationCountItems()
{
    // The order is the row order of tblCanIDSettings: row 0 holds txindication_cnt and row 3
    // event_can. The constructor, loading and saving all rely on it.
    static const QStringList items{QStringLiteral("txindication_cnt"), QStringLiteral("rxindication_cnt"),
                                   QStringLiteral("changedindication_cnt"), QStringLiteral("event_can")};
    return items;
}

void CANSignalForm::createActions()
{
    // The actions are made once and kept; treeMenuActions() only picks the ones that fit the
    // clicked item.
    mAddCanIdAction = makeAction(tr("Add CAN-ID"), [this] { addCANIDSlot(); });
    mRemoveCanIdAction = makeAction(tr("Remove CAN-ID"), [this] { delCANIDSlot(); });
    mAddSignalAction = makeAction(tr("Add Signal"), [this] { addDataElementSlot(); });
    mRemoveSignalAction = makeAction(tr("Remove Signal"), [this] { delDataElementSlot(); });
    mCopyCanIdAction = makeAction(tr("Copy CAN-ID"), [this] { copyCANIDSlot(); });
    mCutCanIdAction = makeAction(tr("Cut CAN-ID"), [this] { cutCANIDSlot(); });
    mPasteCanIdAction = makeAction(tr("Paste CAN-ID"), [this] { pasteCANIDSlot(); });
    // Copying CAN-IDs is not offered.
    for (QAction* action : {mCopyCanIdAction.data(), mCutCanIdAction.data(), mPasteCanIdAction.data()})
        action->setEnabled(false);
    mSeparator1 = makeSeparator();
    mSeparator2 = makeSeparator();
}

// ---- selection ----------------------------------------------------------------

void CANSignalForm::on_treeWidget_itemClicked(QTreeWidgetItem*, int)
{
    treeItemClicked();
}

void CANSignalForm::on_treeWidget_itemActivated(QTreeWidgetItem*, int)
{
    treeItemClicked();
}

void CANSignalForm::showCurrentTreeItem()
{
    // Refilling the table would otherwise run on_tableDataElement_itemChanged() as if the user had
    // edited the cells.
    const QSignalBlocker blocker(ui->tableDataElement);
    // This must come before mCurrentCanId changes. saveCANIDData() stores what the widgets hold
    // under mCurrentCanId and mShownDirection, so afterwards the old content would go to the newly
    // selected CAN-ID.
    saveCANIDData();
    mCurrentCanId = getSelectedCANID();
    // mShownDirection belongs to the CAN-ID in the panel. mDirection follows the tree and also
    // changes when a context menu opens, so it can't be used for saving the panel. Without a
    // CAN-ID the shown direction is 0.
    mShownDirection = mCurrentCanId == NoCanId ? 0 : mDirection;
    showCANIDData();
}

// ---- the shown CAN-ID -----------------------------------------------------------

void CANSignalForm::showNothing()
{
    // No CAN-ID is current: the panel shows none, so nothing typed is lost.
    {
        const QSignalBlocker name(ui->edtCANIDName);
        ui->edtCANIDName->clear();
    }
    ui->lblCANIDNumber->setText(tr("<CAN-ID> -"));
    ui->txtCANIDDescription->clear();
    ui->cbExt->setChecked(false);
    ui->tableWidget->item(CanCycleRow, 0)->setText(QStringLiteral("0"));
    ui->tableWidget->item(CanInhibitRow, 0)->setText(QStringLiteral("0"));
    {
        const QSignalBlocker table(ui->tableDataElement);
        ui->tableDataElement->setRowCount(0);
    }
    ui->lblTotalLength->clear();
    mSignalCount = 0;
    mBitCount = 0;
    mByteCount = 0;
    // mShownRecord keeps its old content, which does no harm: saveCANIDData() returns before
    // comparing anything while no CAN-ID is current.
    mLoadedCanId = ObjectDataBase::CANID();
    for (QWidget* widget : {static_cast<QWidget*>(ui->edtCANIDName), static_cast<QWidget*>(ui->txtCANIDDescription),
                            static_cast<QWidget*>(ui->tableWidget), static_cast<QWidget*>(ui->tableDataElement)})
        widget->setEnabled(false);
}

void CANSignalForm::showCANIDData()
{
    if (mCurrentCanId == NoCanId) {
        showNothing();
        return;
    }
    for (QWidget* widget : {static_cast<QWidget*>(ui->edtCANIDName), static_cast<QWidget*>(ui->txtCANIDDescription),
                            static_cast<QWidget*>(ui->tableWidget), static_cast<QWidget*>(ui->tableDataElement)})
        widget->setEnabled(true);
    // The extended mark is cleared for display, so 0x123 reads "291 / 0x123" in either frame
    // format and the check box tells the two apart.
    const quint32 id = mCurrentCanId & ~ExtendedBit;
    ui->lblCANIDNumber->setText(tr("%1 / 0x%2").arg(id).arg(id, 0, 16));
    ObjectDataBase::CANID record;
    if (mDatabase)
        mDatabase->getCANIDData(mLine, mCurrentCanId, mShownDirection, record);
    // A changed text runs on_edtCANIDName_textChanged(), which puts the name on the tree item of
    // mCurrentCanId and mShownDirection. Both must therefore already belong to the CAN-ID being
    // loaded.
    ui->edtCANIDName->setText(record.name);
    ui->txtCANIDDescription->setPlainText(record.desc);
    ui->tableWidget->item(CanCycleRow, 0)->setText(QString::number(record.cycletime_ms));
    ui->tableWidget->item(CanInhibitRow, 0)->setText(QString::number(record.inhibittime_ms));
    ui->cbExt->setChecked(mCurrentCanId & ExtendedBit);
    // Any direction other than transmit is shown as receive, and the first time row is then
    // labelled as a monitoring time instead of a cycle time.
    const bool transmit = record.direction == ObjectDataBase::DirectionTransmit;
    ui->cbDirection->setCurrentIndex(transmit ? 0 : 1);
    ui->tableWidget->verticalHeaderItem(CanCycleRow)->setText(transmit ? tr("Cycle Time (ms)")
                                                                    : tr("Monitoring Time (ms)"));
    mLoadedCanId = record;
    fillDataElementTable();
    // Taken from the widgets once all of them are filled, including the table whose rows are
    // counted. It is what a save without any edit would produce, so saveCANIDData() can recognise
    // an untouched page even where the widgets render a stored value differently.
    mShownRecord = pageRecord();
}

ObjectDataBase::CANID CANSignalForm::pageRecord() const
{
    ObjectDataBase::CANID record;
    record.id = mCurrentCanId;
    record.name = ui->edtCANIDName->text();
    record.desc = ui->txtCANIDDescription->toPlainText();
    // A time that can't be read, such as "abc" or 70000, keeps the loaded value, so a typing error
    // does not turn into 0.
    record.cycletime_ms = timeValue(ui->tableWidget->item(CanCycleRow, 0), mLoadedCanId.cycletime_ms);
    record.inhibittime_ms = timeValue(ui->tableWidget->item(CanInhibitRow, 0), mLoadedCanId.inhibittime_ms);
    record.direction = mShownDirection;
    // The count comes from the table, so a row added or removed there makes the record differ from
    // the loaded one.
    record.mappingcount = quint16(ui->tableDataElement->rowCount());
    return record;
}

void CANSignalForm::saveCANIDData()
{
    if (!mDatabase || mCurrentCanId == NoCanId)
        return;
    // The record is copied from the widgets before the rows are written, so nothing that
    // writeDataElementRows() sets off can alter it.
    const ObjectDataBase::CANID record = pageRecord();
    writeDataElementRows();
    // The stored record stays as loaded when a CAN-ID went while shown.
    if (record == mLoadedCanId || record == mShownRecord
        || !mDatabase->existsCANID(mLine, mCurrentCanId, mShownDirection))
        return;
    // Only a successful write moves both comparison records on. After a failure they stay, so the
    // next save tries again; after a success a second save without edits leaves the record alone.
    if (mDatabase->addCANID(mLine, mCurrentCanId, record)) {
        mLoadedCanId = record;
        mShownRecord = record;
    }
}

void CANSignalForm::saveData()
{
    if (!mDatabase)
        return;
    saveCANIDData();
    // The tree item is refreshed after the save and under the shown direction, not the one last
    // picked in the tree.
    if (mCurrentCanId != NoCanId)
        addTreeItem(mShownDirection, mCurrentCanId);
    // The counts don't depend on a CAN-ID, so they are saved even when none is shown.
    saveCANSettings();
}

// Switching the expert mode changes nothing on this page.
void CANSignalForm::handleExpertMode(bool) {}

void CANSignalForm::on_edtCANIDName_textChanged(QString arg1)
{
    if (mCurrentCanId == NoCanId)
        return;
    // The tree label follows every change of the text, before the name is stored. An item that
    // isn't in the tree is passed over.
    QTreeWidgetItem* item = canIdItem(mShownDirection, mCurrentCanId);
    if (item)
        item->setText(0, itemText(mCurrentCanId, arg1));
}

// ---- indication counts ------------------------------------------------------------

void CANSignalForm::showCANSettings()
{
    // The list gets one text per row in row order, so its index is the row that saveCANSettings()
    // compares.
    mShownCounts.clear();
    const QStringList& items = indicationCountItems();
    for (int row = 0; row < items.size(); ++row) {
        const qint64 count = ProjectOptions::readNumber(mDatabase, SettingsCatalogue::Table::General, items.at(row));
        const QString text = QString::number(count);
        ui->tblCanIDSettings->item(row, 0)->setText(text);
        mShownCounts << text;
    }
}

void CANSignalForm::saveCANSettings()
{
    // An empty list means that the counts were never loaded, so the cells hold nothing of the
    // project. The check also keeps at(row) below within range.
    if (!mDatabase || mShownCounts.isEmpty())
        return;
    const QStringList& items = indicationCountItems();
    for (int row = 0; row < items.size(); ++row) {
        const QString text = ui->tblCanIDSettings->item(row, 0)->text();
        // What was shown and not edited is not written: opening a project
        // leaves it unmodified.
        if (text == mShownCounts.at(row))
            continue;
        // Remembering the new text makes a further save without edits skip this row.
        mShownCounts[row] = text;
        mDatabase->setGeneralSetting(items.at(row), text);
    }
}

// ---- CAN-ID actions ----------------------------------------------------------------

void CANSignalForm::addCANIDSlot()
{
    if (!mDatabase)
        return;
    AddCANIDDialog dialog;
    // The dialog starts with the direction of the tree section noted by treeMenuActions(); the
    // user can still switch it, and only the dialog's answer is used below.
    dialog.setTransmit(mTransmitSection);
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    quint8 direction = ObjectDataBase::DirectionTransmit;
    const quint32 id = dialog.getCanId(direction);
    // Only identifiers without the extended mark are limited: 2048 is refused as a standard CAN-ID
    // but accepted once the 29-bit box is ticked.
    if (!(id & ExtendedBit) && id > MaxStandardId) {
        warn(tr("This CAN-ID is no standard CAN-ID."),
             tr("A standard CAN-ID is at most 2047 (0x7ff); tick \"extended CAN-ID (29-bit)\" for a larger one. "
                "The CAN-ID has not been added."));
        return;
    }
    // Line, identifier with its extended mark, and direction are looked up together, so the same
    // number may exist once for transmit and once for receive.
    if (mDatabase->existsCANID(mLine, id, direction)) {
        warn(tr("This CAN-ID already exists in the project."), tr("The CAN-ID has not been added."));
        return;
    }
    ObjectDataBase::CANID record;
    record.id = id;
    record.direction = direction;
    const QString name = dialog.getName().trimmed();
    record.name = name.isEmpty() ? tr("unnamed CAN-ID") : name;
    // The views are not touched here; updateData() adds the tree item and refreshes the overview
    // row on a CANIDChanged notice.
    mDatabase->addCANID(mLine, id, record);
}

void CANSignalForm::delCANIDSlot()
{
    if (!mDatabase)
        return;
    // When the CAN-ID to delete is the one in the panel, its unsaved edits are dropped with it;
    // only those of a different one are stored first.
    const quint32 id = getSelectedCANID();
    if (id == NoCanId)
        return;
    const quint8 direction = mDirection;
    // Pending edits of another shown CAN-ID are kept.
    if (id != mCurrentCanId || direction != mShownDirection)
        saveCANIDData();
    mDatabase->deleteCANID(mLine, id, direction);
    // Cleared before the views are rebuilt: showCANIDData() then shows the empty panel, and a save
    // in between returns at once instead of storing the deleted CAN-ID again.
    mCurrentCanId = NoCanId;
    mShownDirection = 0;
    updateTree();
    fillOverviewTables();
    showCANIDData();
}

void CANSignalForm::copyCANIDSlot()
{
    getSelectedCANID();
}

void CANSignalForm::cutCANIDSlot()
{
    if (getSelectedCANID() != NoCanId)
        delCANIDSlot();
}

void CANSignalForm::pasteCANIDSlot()
{
    getSelectedCANID();
}

QList<QAction*> CANSignalForm::treeMenuActions()
{
    // Building the menu also notes the section under the cursor for the actions: addCANIDSlot()
    // presets its dialog from mTransmitSection and delCANIDSlot() uses mDirection. Section 1 is
    // transmit, every other value counts as receive.
    const int section = getDirection();
    mTransmitSection = section == 1;
    mDirection = section == 1 ? ObjectDataBase::DirectionTransmit : ObjectDataBase::DirectionReceive;
    const int kind = getTreeItemType();
    if (kind == NoItem || kind == OtherItem || !mDatabase)
        return {};
    // A section offers only adding; a CAN-ID also gets the copy group and removal.
    QList<QAction*> actions{mAddCanIdAction};
    if (kind == CanIdItem)
        actions << mSeparator1 << mCopyCanIdAction << mCutCanIdAction << mPasteCanIdAction << mSeparator2
                << mRemoveCanIdAction;
    return actions;
}

void CANSignalForm::on_treeWidget_customContextMenuRequested(QPoint pos)
{
    // For a scroll area such as the tree, Qt reports the position relative to the viewport, so the
    // viewport is the widget to map it from.
    execMenu(treeMenuActions(), ui->treeWidget->viewport(), pos);
}

// ---- change notices, events, lines -------------------------------------------------

void CANSignalForm::updateData(ObjectDataBase::ChangeSet modification)
{
    if (!mDatabase)
        return;
    switch (modification.type) {
    case ObjectDataBase::CANIDChanged: {
        if (modification.line != mLine)
            break;
        ObjectDataBase::CANID record;
        mDatabase->getCANIDData(mLine, modification.canId, modification.direction, record);
        // A record with direction 0 has no section to be listed in, so the notice is dropped.
        if (record.direction == 0)
            break;
        // Only the tree and the overview are refreshed. The panel is not reloaded, so text being
        // typed there stays.
        addTreeItem(record.direction, modification.canId);
        updateOverviewRow(record.direction, modification.canId);
        break;
    }
    case ObjectDataBase::CANIDRemoved:
        if (modification.line != mLine)
            break;
        // The database is asked as well, so a removal notice for a CAN-ID that has been stored
        // again by now leaves the panel alone.
        if (modification.canId == mCurrentCanId && modification.direction == mShownDirection
            && !mDatabase->existsCANID(mLine, mCurrentCanId, mShownDirection)) {
            // The shown CAN-ID is gone: nothing of it is written back.
            mCurrentCanId = NoCanId;
            mShownDirection = 0;
            showCANIDData();
        }
        updateTree();
        fillOverviewTables();
        break;
    case ObjectDataBase::GeneralSettingsChanged:
        // The shown CAN-ID keeps what was typed before the page resets.
        saveCANIDData();
        // From here a settings change rebuilds the page like a reload. A reload itself skips the
        // save above, so edits made against the former content don't end up in the reloaded data.
        Q_FALLTHROUGH();
    case ObjectDataBase::DatabaseReloaded: {
        // The request to keep the view counts once and only for a reload. A settings change uses
        // it up without effect and ends with no CAN-ID shown.
        const bool keepView = mKeepViewOnReload && modification.type == ObjectDataBase::DatabaseReloaded;
        mKeepViewOnReload = false;
        const quint32 shown = mCurrentCanId;
        const quint8 direction = mShownDirection;
        // The row is read before the table is rebuilt, because the rebuild loses it.
        const int row = ui->tableDataElement->currentRow();
        mCurrentCanId = NoCanId;
        mShownDirection = 0;
        // The reloaded data may no longer hold the CAN-ID; the panel then stays empty.
        if (keepView && shown != NoCanId && mDatabase->existsCANID(mLine, shown, direction)) {
            mCurrentCanId = shown;
            mShownDirection = mDirection = direction;
        }
        updateTree();
        fillOverviewTables();
        showCANIDData();
        showCANSettings();
        // The table may have become shorter: row 4 is not selected again when only three rows are
        // left.
        if (mCurrentCanId != NoCanId && row >= 0 && row < ui->tableDataElement->rowCount())
            ui->tableDataElement->selectRow(row);
        break;
    }
    default:
        break;
    }
    // Runs once, after the first notice handled with a database, whatever its type. The flag is
    // cleared before saveData(), so notices caused by its writes can't start it again.
    if (mFirstUpdate) {
        mFirstUpdate = false;
        saveData();
    }
}

void CANSignalForm::lineHandle(quint8 currentLine)
{
    if (!mDatabase)
        return;
    // Saving comes before mLine changes, since everything is stored under mLine. A line whose node
    // no longer exists gets nothing written.
    if (mDatabase->existsNode(mLine))
        saveData();
    mLine = currentLine;
    // Another line shows from its start, whatever an undo asked for.
    mKeepViewOnReload = false;
    // The page is rebuilt through the same path as a reload, which doesn't save the panel again
    // under the new line.
    updateData(reloadOf(currentLine));
}
