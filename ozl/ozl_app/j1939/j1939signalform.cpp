// The PGN and SPN editor page: construction, the selection flow, showing
// and storing a group, the safety flag, the name field and the change
// notices. The SPN table, the tree and the group actions have files of
// their own.
#include "j1939/j1939signalform.h"

#include "ctext.h"
#include "framework/brisaltreewidget.h"
#include "framework/numbercelldelegate.h"
#include "j1939limits.h"
#include "j1939/j1939signalformui.h"
#include "j1939/j1939stackpgns.h"
#include "j1939/pgnimportdialog.h"
#include "projectoptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// The order carries meaning: showPGNDetails() makes the rows from CycleRow to MultiSourceRow
// editable in one loop, while the two page bits after them are read-only because they are part of
// the PGN itself.
enum SettingsRow { CycleRow = 0, InhibitRow = 1, PriorityRow = 2, MultiSourceRow = 3, EdpRow = 4, DpRow = 5 };
// Must match the enum above. showPGNDetails() uses the item of each of these rows without a null
// check, so the table has to come with all six items.
constexpr int kSettingsRows = 6;
const QColor kDataPageBlue(25, 25, 250);

} // namespace

// The widgets must exist before anything else here touches them. The signals are connected after
// the tables are set up, so that the setup does not run the slots, and the closing
// showPGNDetails() brings the fields in line with the current group.
J1939SignalForm::J1939SignalForm(QWidget* parent) : SignalEditorPage(parent), ui(std::make_unique<J1939SignalFormUi>())
{
    setObjectName(QStringLiteral("J1939SignalForm"));
    ui->setupUi(this);
    ui->tableWidget->horizontalHeader()->setVisible(true);
    ui->tableWidget->verticalHeader()->setVisible(true);
    ui->tableSPN->verticalHeader()->setVisible(true);

    createActions();
    ui->tableSPN->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tableSPN->setSelectionBehavior(QAbstractItemView::SelectRows);

    mImportDialog = new PGNImportDialog(this);
    // Lets eventFilter() catch the Delete key before the table handles it.
    ui->tableSPN->installEventFilter(this);
    mStackPGNs = J1939StackPgns::fixedPgns();

    // The settings take numbers their fields hold: 16-bit times, the 3-bit
    // priority, an 8-bit count.
    ui->tableWidget->setItemDelegateForColumn(0, new NumberCellDelegate(0xFFFF, ui->tableWidget));
    // A maximum on the item takes the place of the column's 0xFFFF. settingValue() reads the same
    // role, which keeps the values within the 8-bit fields that pageRecord() casts them to.
    ui->tableWidget->item(PriorityRow, 0)->setData(NumberCellDelegate::MaximumRole, J1939Limits::PriorityMax);
    ui->tableWidget->item(MultiSourceRow, 0)->setData(NumberCellDelegate::MaximumRole, 0xFF);
    ui->tableWidget->resizeRowsToContents();
    fitSettingsTable();
    ui->treeWidget->addHeaderControls();
    connect(this, &BaseMainForm::newDatabase, this, &J1939SignalForm::newDatabaseSlot);

    connect(ui->treeWidget, &QTreeWidget::customContextMenuRequested, this,
            &J1939SignalForm::on_treeWidget_customContextMenuRequested);
    followTree(ui->treeWidget);
    connect(ui->tableSPN, &QTableWidget::itemChanged, this, &J1939SignalForm::on_tableSPN_itemChanged);
    connect(ui->tableSPN, &QTableWidget::customContextMenuRequested, this,
            &J1939SignalForm::on_tableSPN_customContextMenuRequested);
    connect(ui->edtPgnName, &QLineEdit::textChanged, this, &J1939SignalForm::on_edtPgnName_textChanged);
    connect(ui->leFilter, &QLineEdit::textChanged, this, &J1939SignalForm::on_leFilter_textChanged);
    connect(ui->cbEditablePositions, &QCheckBox::stateChanged, this,
            &J1939SignalForm::on_cbEditablePositions_stateChanged);
    connect(ui->btnGapWeg, &QPushButton::clicked, this, &J1939SignalForm::on_btnGapWeg_clicked);
    // stateChanged delivers an int while the slot takes a Qt::CheckState, hence the cast in
    // between.
    connect(ui->cbSDM, &QCheckBox::stateChanged, this,
            [this](int state) { on_cbSDM_checkStateChanged(Qt::CheckState(state)); });
    showPGNDetails();
}

J1939SignalForm::~J1939SignalForm() = default;

PGNImportDialog* J1939SignalForm::importDialog() const
{
    return mImportDialog;
}

void J1939SignalForm::createActions()
{
    mAddPgnAction = makeAction(tr("Add PGN"), [this] { addPGNSlot(); });
    mRemovePgnAction = makeAction(tr("Remove PGN"), [this] { delPGNSlot(); });
    mImportPgnAction = makeAction(tr("Import PGN"), [this] { importPGNSlot(); });
    mAddSpnAction = makeAction(tr("Add SPN"), [this] { addSPNSlot(); });
    mRemoveSpnAction = makeAction(tr("Remove SPN"), [this] { delSPNSlot(); });
    mCopyPgnAction = makeAction(tr("Copy PGN"), [this] { copyPGNSlot(); });
    mCutPgnAction = makeAction(tr("Cut PGN"), [this] { cutPGNSlot(); });
    mPastePgnAction = makeAction(tr("Paste PGN"), [this] { pastePGNSlot(); });
    mMoveUpAction = makeAction(tr("Move up"), [this] { moveSpnUp(); });
    mMoveDownAction = makeAction(tr("Move down"), [this] { moveSpnDown(); });
    mMoveUpAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    mMoveDownAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    for (QAction* action : {mMoveDownAction.data(), mMoveUpAction.data()}) {
        // With this context the shortcuts work only while the focus is on this page or one of its
        // children. That requires the actions to be added to the page itself; being in a context
        // menu would not be enough.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    mSeparator1 = makeSeparator();
    mSeparator2 = makeSeparator();
}

// ---- selection ----------------------------------------------------------------

void J1939SignalForm::on_treeWidget_itemClicked(QTreeWidgetItem*, int)
{
    treeItemClicked();
}

void J1939SignalForm::on_treeWidget_itemActivated(QTreeWidgetItem*, int)
{
    treeItemClicked();
}

void J1939SignalForm::showCurrentTreeItem()
{
    // Refilling the SPN table would otherwise send itemChanged for the cells and be taken for user
    // edits. The block lasts until the function returns.
    const QSignalBlocker blocker(ui->tableSPN);
    const quint32 previousPgn = mCurrentPGN;
    const quint8 previousDirection = mShownDirection;
    // Must run before mCurrentPGN and mShownDirection change: savePGN() uses them as the key for
    // what the widgets hold. Later, the old group's fields would be stored under the newly
    // selected group.
    savePGN();

    quint32 pgn = getCurrentPGN();
    QTreeWidgetItem* item = ui->treeWidget->currentItem();
    // A selected SPN shows the group it belongs to. The number comes from the parent item and the
    // direction from the root that parent hangs under.
    if (pgn == NoPgn && currentItemKind() == SpnItem && item->parent()) {
        QTreeWidgetItem* parent = item->parent();
        pgn = parent->data(0, Qt::UserRole).toUInt();
        mDirection = parent->parent() == mReceiveRoot ? ObjectDataBase::DirectionReceive
                                                      : ObjectDataBase::DirectionTransmit;
        mTransmitSelected = mDirection == ObjectDataBase::DirectionTransmit;
    }
    mCurrentPGN = pgn;
    // mDirection follows the tree selection, while mShownDirection belongs to the group in the
    // fields. They are brought together only here, after the old group has been stored.
    mShownDirection = mDirection;
    showPGNDetails();
    // Moving from a group to one of its own SPNs changes neither number nor direction, so there is
    // no group left behind whose tree items need refreshing.
    if (pgn != previousPgn || mShownDirection != previousDirection)
        refreshSPNItems(previousDirection, previousPgn);
}

// ---- showing a group --------------------------------------------------------

void J1939SignalForm::showNothing(const QString& name)
{
    // The callers get here with no group or a stack PGN current. on_edtPgnName_textChanged()
    // returns early for both, so this text does not end up on a tree item.
    ui->edtPgnName->setText(name);
    for (QWidget* widget : {static_cast<QWidget*>(ui->edtPgnName), static_cast<QWidget*>(ui->txtPGNDescription),
                            static_cast<QWidget*>(ui->tableWidget), static_cast<QWidget*>(ui->cbDirection),
                            static_cast<QWidget*>(ui->tableSPN)})
        widget->setEnabled(false);
    ui->tableSPN->setRowCount(0);
    // The totals go back to zero with the rows, so that no length of the previous group remains.
    mSPNCount = 0;
    mTotalBits = 0;
    mPGNBytes = 0;
    ui->lblTotalLength->setVisible(false);
    // Unticking would run on_cbSDM_checkStateChanged(), which relabels the settings and
    // recalculates the statistics for a group that is no longer shown.
    const QSignalBlocker blocker(ui->cbSDM);
    ui->cbSDM->setChecked(false);
}

// Fills the page from the database for mCurrentPGN and mShownDirection, which the caller sets
// first. It stores nothing: edits still in the widgets are lost unless savePGN() ran before.
void J1939SignalForm::showPGNDetails()
{
    if (mCurrentPGN == NoPgn) {
        ui->lblPGNNumber->clear();
        ui->txtPGNDescription->clear();
        for (int row = 0; row < kSettingsRows; ++row)
            ui->tableWidget->item(row, 0)->setText(QStringLiteral("0"));
        showNothing(QString());
        return;
    }
    mPGNBytes = 0;
    // The second byte of the PGN is the PDU format, the lowest the PDU specific. From format 240
    // on the group is broadcast: 61444 shows as "61444 / 0xf004 (broadcast)". Below 240 a low byte
    // other than zero is added in brackets: 59909 shows as "59909 / 0xea05 (5)".
    const quint32 pf = (mCurrentPGN >> 8) & 0xFF;
    const quint32 ps = mCurrentPGN & 0xFF;
    QString number = tr("%1 / 0x%2").arg(mCurrentPGN).arg(mCurrentPGN, 0, 16);
    if (pf < 240 && ps != 0)
        number += tr(" (%1)").arg(ps);
    else if (pf >= 240)
        number += tr(" (broadcast)");
    ui->lblPGNNumber->setText(number);

    // The number stays visible, but the rest is emptied and disabled. savePGN() skips these PGNs
    // too, so the placeholder name is not stored.
    if (isStackPgn(mCurrentPGN)) {
        ui->txtPGNDescription->clear();
        showNothing(tr("PGN handled by J1939 stack automatically"));
        return;
    }
    for (QWidget* widget : {static_cast<QWidget*>(ui->edtPgnName), static_cast<QWidget*>(ui->txtPGNDescription),
                            static_cast<QWidget*>(ui->tableWidget), static_cast<QWidget*>(ui->cbDirection),
                            static_cast<QWidget*>(ui->tableSPN)})
        widget->setEnabled(true);
    ui->lblTotalLength->setVisible(true);
    ui->cbSDM->setVisible(ProjectOptions::readOn(mDatabase, SettingsCatalogue::Table::J1939, QStringLiteral("safetysupport")));

    // Without a database the record keeps its initial values and the fields show those.
    ObjectDataBase::PGN record;
    if (mDatabase)
        mDatabase->getPGNData(mLine, mCurrentPGN, mShownDirection, record);
    const bool receive = mShownDirection == ObjectDataBase::DirectionReceive;
    const bool safe = record.issafe == 1;
    ui->edtPgnName->setText(record.name);
    ui->txtPGNDescription->setPlainText(record.desc);
    ui->tableWidget->item(CycleRow, 0)->setText(QString::number(record.cycletime_ms));
    ui->tableWidget->item(InhibitRow, 0)->setText(QString::number(record.inhibittime_ms));
    ui->tableWidget->item(PriorityRow, 0)->setText(QString::number(record.priority));
    ui->tableWidget->item(MultiSourceRow, 0)->setText(QString::number(record.multisourceaddress));
    {
        // At this point the table still holds the previous group's rows. The slot would measure
        // those, perhaps warn about their length, and change their managed boxes.
        const QSignalBlocker blocker(ui->cbSDM);
        ui->cbSDM->setChecked(safe);
    }
    ui->cbDirection->setCurrentIndex(receive ? 1 : 0);
    if (record.safetytype < ui->cbSafety->count())
        ui->cbSafety->setCurrentIndex(record.safetytype);
    labelSettingsRows(receive, safe);

    const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    for (int row = CycleRow; row <= MultiSourceRow; ++row)
        ui->tableWidget->item(row, 0)->setFlags(editable);
    // Bit 16 of the PGN is the data page, bit 17 the extended data page. 129025 is 0x1F801, so DP
    // shows 1 and EDP shows 0.
    const bool dataPage = mCurrentPGN & 0x10000;
    QTableWidgetItem* edp = ui->tableWidget->item(EdpRow, 0);
    edp->setText((mCurrentPGN & 0x20000) ? QStringLiteral("1") : QStringLiteral("0"));
    edp->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QTableWidgetItem* dp = ui->tableWidget->item(DpRow, 0);
    dp->setText(dataPage ? QStringLiteral("1") : QStringLiteral("0"));
    dp->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    dp->setForeground(dataPage ? kDataPageBlue : QColor(Qt::black));
    // Undoes the enabling in the loop above. The direction is part of the key under which the
    // group is stored, so it is shown here but not edited.
    ui->cbDirection->setEnabled(false);
    // Has to be set before pageRecord() runs below, because settingValue() falls back to this
    // record for a text it cannot read.
    mShownPGN = record;
    ui->tabWidget->setCurrentIndex(0);

    // removeTab() takes the page out without deleting it, so the same tab_3 can be added again
    // later. Its fields are filled below even while it is hidden, since pageRecord() reads them in
    // either case.
    const bool fd = ProjectOptions::readCanFd(mDatabase);
    const int fdTab = ui->tabWidget->indexOf(ui->tab_3);
    if (fd && fdTab < 0) {
        ui->tabWidget->addTab(ui->tab_3, tr("FD Trailer"));
        ui->tab_3->show();
    } else if (!fd && fdTab >= 0) {
        ui->tabWidget->removeTab(fdTab);
    }
    // A stored format beyond the list shows as the first entry. That alone does not count as an
    // edit, thanks to the comparison with mShownPageRecord in savePGN().
    ui->cbFDTrailerFormat->setCurrentIndex(record.FD_TrailerFormat < ui->cbFDTrailerFormat->count()
                                               ? record.FD_TrailerFormat
                                               : 0);
    ui->cbFDADT->setCurrentIndex(record.FD_AssuranceType < ui->cbFDADT->count() ? record.FD_AssuranceType : 0);
    ui->spAssuranceDS->setValue(record.FD_AssuranceDataSize);
    fillSPNTable();
    // The page read back may differ from the stored record without any edit: pageRecord() sets
    // some fields to 0, and combo boxes replace values they do not list. This copy lets savePGN()
    // recognise an untouched page. It has to follow fillSPNTable(), as the SPN rows are counted in
    // it.
    mShownPageRecord = pageRecord();
}

// One table serves three cases: safe, plain receive and plain transmit, with safe taking
// precedence. Only headers, visibility and enabled states change here. The values stay in their
// cells, and pageRecord() reads hidden rows as well.
void J1939SignalForm::labelSettingsRows(bool receive, bool safe)
{
    QTableWidget* table = ui->tableWidget;
    auto header = [table](int row) {
        // A table has no header item for a row until one is set, so it is created on first use;
        // the table owns it afterwards.
        QTableWidgetItem* item = table->verticalHeaderItem(row);
        if (!item) {
            item = new QTableWidgetItem;
            table->setVerticalHeaderItem(row, item);
        }
        return item;
    };
    if (safe) {
        header(CycleRow)->setText(tr("SCT (ms)"));
        header(CycleRow)->setToolTip(QString());
        // The inhibit row is shared: for a safe received group the same cell and record field
        // carry the SRVT, which is why the row has to be shown again here.
        header(InhibitRow)->setText(receive ? tr("SRVT (ms)") : tr("Inhibit Time (ms)"));
        table->setRowHidden(InhibitRow, false);
    } else if (receive) {
        header(CycleRow)->setText(tr("Monitoring Time (ms)"));
        header(CycleRow)->setToolTip(tr("This is timeout time to monitor a cyclic transmission of this PGN. If the "
                                        "monitoring time is exceed, the application will be notified."));
        table->setRowHidden(InhibitRow, true);
    } else {
        header(CycleRow)->setText(tr("Cycle Time (ms)"));
        header(CycleRow)->setToolTip(tr("This is the cycle time in ms for a cyclic transmission of this PGN."));
        header(InhibitRow)->setText(tr("Inhibit Time (ms)"));
        table->setRowHidden(InhibitRow, false);
    }
    // Depends on the direction alone, so it applies to safe and plain groups alike.
    table->setRowHidden(MultiSourceRow, !receive);
    ui->lblSafety->setEnabled(safe);
    ui->cbSafety->setEnabled(safe);
    // Comes last because the height is summed from the rows that are visible now.
    fitSettingsTable();
}

void J1939SignalForm::fitSettingsTable()
{
    // As high as its header and the rows it shows.
    QTableWidget* table = ui->tableWidget;
    int height = table->horizontalHeader()->sizeHint().height() + 2;
    for (int row = 0; row < kSettingsRows; ++row) {
        if (!table->isRowHidden(row))
            height += table->rowHeight(row);
    }
    // Being a maximum and not a fixed height, it still lets the layout make the table smaller.
    table->setMaximumHeight(height);
}

// ---- storing a group --------------------------------------------------------

quint32 J1939SignalForm::settingValue(int row, quint32 stored) const
{
    // A text the field cannot hold stores nothing: the stored value stays.
    const QTableWidgetItem* item = ui->tableWidget->item(row, 0);
    if (!item)
        return stored;
    // Rows without a maximum of their own use 0xFFFF, the limit of the column's delegate. The
    // bound matters to the casts in pageRecord(): an unchecked 70000 would become 4464 in a
    // quint16.
    const QVariant maximum = item->data(NumberCellDelegate::MaximumRole);
    return quint32(NumberCellDelegate::read(item->text(), maximum.isValid() ? maximum.toULongLong() : 0xFFFF)
                       .value_or(stored));
}

// Takes the group's settings from the widgets, with mShownPGN filling in for unreadable numbers.
// It runs once after loading and again on saving, so that the two results can be compared; a field
// added to the page belongs here as well as in showPGNDetails().
ObjectDataBase::PGN J1939SignalForm::pageRecord() const
{
    ObjectDataBase::PGN record;
    record.number = mCurrentPGN;
    record.name = ui->edtPgnName->text();
    record.desc = ui->txtPGNDescription->toPlainText();
    record.cycletime_ms = quint16(settingValue(CycleRow, mShownPGN.cycletime_ms));
    record.inhibittime_ms = quint16(settingValue(InhibitRow, mShownPGN.inhibittime_ms));
    record.priority = quint8(settingValue(PriorityRow, mShownPGN.priority));
    record.multisourceaddress = quint8(settingValue(MultiSourceRow, mShownPGN.multisourceaddress));
    record.direction = ui->cbDirection->currentIndex() == 1 ? ObjectDataBase::DirectionReceive
                                                            : ObjectDataBase::DirectionTransmit;
    record.issafe = ui->cbSDM->isChecked() ? 1 : 0;
    record.edp_dp_key = 0;
    record.FD_TrailerFormat = quint8(ui->cbFDTrailerFormat->currentIndex());
    record.FD_AssuranceType = quint8(ui->cbFDADT->currentIndex());
    record.FD_AssuranceDataSize = quint8(ui->spAssuranceDS->value());
    // The safety type counts only for a safe group; otherwise 0 is stored, whatever the disabled
    // combo box shows.
    record.safetytype = record.issafe == 1 ? quint8(ui->cbSafety->currentIndex()) : 0;
    record.srvt_ms = 0;
    record.FD_DataId = 0;
    // Counts distinct numbers, because savePGN() stores rows with the same number as one SPN: rows
    // 190, 190 and 512 give a mapping count of 2.
    QSet<quint32> numbers;
    for (int row = 0; row < ui->tableSPN->rowCount(); ++row)
        numbers.insert(rowRecord(row, false).spnnumber);
    record.mappingcount = quint16(numbers.size());
    return record;
}

// Writes only differences: first the SPNs that are new or changed, then the removal of those
// without a row, last the group's own record. It works on mLine, mCurrentPGN and mShownDirection,
// so callers have to save before they change any of these.
void J1939SignalForm::savePGN()
{
    if (!mDatabase || mCurrentPGN == NoPgn || isStackPgn(mCurrentPGN))
        return;
    const ObjectDataBase::PGN record = pageRecord();

    // Rows that carry the same SPN number store as one SPN: the later row wins.
    const QList<quint32> before = mDatabase->getSPNs(mLine, mCurrentPGN, mShownDirection);
    // The list keeps the place of a number's first row, the hash the content of its last. Rows
    // 100, 200, 100 are written as 100 with the third row's content, then 200.
    QList<quint32> order;
    QHash<quint32, ObjectDataBase::SPN> rows;
    const bool storedPositions = rowsKeepStoredOrder();
    for (int row = 0; row < ui->tableSPN->rowCount(); ++row) {
        const ObjectDataBase::SPN spn = rowRecord(row, storedPositions);
        if (!rows.contains(spn.spnnumber))
            order.append(spn.spnnumber);
        rows.insert(spn.spnnumber, spn);
    }
    for (quint32 number : qAsConst(order)) {
        ObjectDataBase::SPN spn = rows.value(number);
        // A row that still shows what it showed at its place keeps the
        // stored SPN as it is (its position numbering included).
        const auto shown = mShownRows.constFind(number);
        // The check against the stored numbers matters when an SPN has gone from the database
        // meanwhile: its unchanged row must not be skipped, or it would not be added again.
        if (shown != mShownRows.constEnd() && *shown == spn && before.contains(number))
            continue;
        ObjectDataBase::SPN stored;
        const bool known = before.contains(number)
                           && mDatabase->getSPNData(mLine, mCurrentPGN, mShownDirection, number, stored);
        if (known) {
            // Description and default value are carried over from the stored SPN, so saving the
            // table does not wipe them.
            spn.desc = stored.desc;
            spn.defaultvalue = stored.defaultvalue;
            // Number and direction are set to the key being written, so that the comparison below
            // turns on the SPN's content alone.
            stored.pgnnumber = mCurrentPGN;
            stored.direction = mShownDirection;
            stored.spnnumber = number;
            if (stored == spn)
                continue;
        } else {
            // An SPN not stored yet, or one whose data cannot be read, starts without a
            // description and with default value 0.
            spn.desc = QString();
            spn.defaultvalue = QStringLiteral("0");
        }
        mDatabase->addSPN(mLine, mCurrentPGN, mShownDirection, number, spn);
    }
    // A changed number is not a rename: turning SPN 100 into 101 adds 101 as a new SPN above, then
    // deletes 100 here.
    for (quint32 number : before) {
        if (!rows.contains(number))
            mDatabase->deleteSPN(mLine, mCurrentPGN, mShownDirection, number);
    }
    if (record.direction != mShownDirection)
        qDebug() << "wrong direction";
    // The first match means the database already holds this record, the second that the user has
    // not touched the page since it was loaded. Adding or removing an SPN changes the mapping
    // count, so the group's record is then written too.
    if (record == mShownPGN || record == mShownPageRecord)
        return;
    qDebug() << "add " << mCurrentPGN
             << (record.direction == ObjectDataBase::DirectionTransmit ? " as TX" : " as Receive");
    // The copies are updated only on success. After a failed write the page still differs from
    // them, and the next save tries again.
    if (mDatabase->addPGN(mLine, mCurrentPGN, record)) {
        mShownPGN = record;
        mShownPageRecord = record;
    }
    mDatabase->updateSPNPositions(mLine, record.direction, mCurrentPGN, false);
}

void J1939SignalForm::saveData()
{
    if (!mDatabase)
        return;
    // Stored before the tree is rebuilt, so that the new tree is loaded from the saved state.
    savePGN();
    loadTree();
}

void J1939SignalForm::handleExpertMode(bool) {}

// ---- name and safety flag -----------------------------------------------------

void J1939SignalForm::on_edtPgnName_textChanged(QString arg1)
{
    // showPGNDetails() also triggers this by setting the stored name, which puts the tree item
    // back to that name. Only the tree text changes here; the database gets the name from
    // savePGN().
    if (mCurrentPGN == NoPgn || isStackPgn(mCurrentPGN))
        return;
    // The item of the group the name belongs to, wherever the tree stands.
    if (QTreeWidgetItem* item = pgnItem(mShownDirection, mCurrentPGN))
        item->setText(0, J1939StackPgns::itemText(mCurrentPGN, arg1, 4));
}

// Switches the page between a safe and a plain group. The widgets alone change; the flag reaches
// the database with the next savePGN().
void J1939SignalForm::on_cbSDM_checkStateChanged(Qt::CheckState checkState)
{
    const bool receive = mShownDirection == ObjectDataBase::DirectionReceive;
    if (checkState == Qt::Checked) {
        // The length of the rows as they stand, not as they were loaded.
        updateStatistics();
        // Eight bytes still pass, nine do not.
        if (mPGNBytes >= 9) {
            warn(tr("Maximum size (8 bytes) exceeded."), tr("This PG is too long and cannot be sent/received as SDM."));
            // The signal is not blocked here, so this slot runs again with the unticked state and
            // its other branch restores labels and managed boxes. Nothing is left to do after it
            // but return.
            ui->cbSDM->setChecked(false);
            return;
        }
        labelSettingsRows(receive, true);
        for (int row = 0; row < ui->tableSPN->rowCount(); ++row) {
            // Rows of a safe group cannot be managed variables, so their boxes are cleared and
            // locked.
            if (QCheckBox* box = managedBox(row)) {
                box->setChecked(false);
                box->setEnabled(false);
            }
            setManagedVariableStyle(row, false);
        }
    } else {
        labelSettingsRows(receive, false);
        for (int row = 0; row < ui->tableSPN->rowCount(); ++row) {
            QCheckBox* box = managedBox(row);
            if (!box)
                continue;
            // A string type cannot be managed in a plain group either, so its box stays locked.
            if (isStringType(rowDataType(row))) {
                box->setChecked(false);
                box->setEnabled(false);
                setManagedVariableStyle(row, false);
                continue;
            }
            // Ticking the safety flag cleared the managed boxes, so their state is taken from the
            // database, where implementation 0 means managed. Ticks that were not saved do not
            // come back, and a row whose SPN is not stored yet ends up unmanaged.
            ObjectDataBase::SPN stored;
            const QTableWidgetItem* number = ui->tableSPN->item(row, 1);
            const bool managed = mDatabase && number
                                 && mDatabase->getSPNData(mLine, mCurrentPGN, mShownDirection,
                                                          quint32(CText::toUnsigned(number->text())), stored)
                                 && stored.implementation == 0;
            box->setEnabled(true);
            box->setChecked(managed);
            setManagedVariableStyle(row, managed);
        }
    }
    updateStatistics();
}

// ---- change notices, events, lines -------------------------------------------

void J1939SignalForm::updateData(ObjectDataBase::ChangeSet modification)
{
    if (!mDatabase)
        return;
    switch (modification.type) {
    // Only the tree item is refreshed. The fields are not reloaded, so a notice about the shown
    // group does not overwrite what is being typed.
    case ObjectDataBase::PGNChanged: {
        if (modification.line != mLine)
            return;
        ObjectDataBase::PGN record;
        if (mDatabase->getPGNData(mLine, modification.pgn, modification.direction, record) && record.direction != 0)
            updateTreeItem(record.direction, modification.pgn, record);
        return;
    }
    case ObjectDataBase::PGNRemoved: {
        if (modification.line != mLine)
            return;
        // Number and direction both have to match, since groups are stored per direction: removing
        // the transmit group must not clear a shown receive group with the same number.
        const bool shown = modification.pgn == mCurrentPGN && modification.direction == mShownDirection;
        if (mDatabase->existsPGN(mLine, modification.pgn, modification.direction)) {
            // Replaced by a copy: the page shows the new rows, the old ones
            // are not written back over them.
            if (shown)
                showPGNDetails();
            return;
        }
        removeTreeItem(modification.direction, modification.pgn);
        if (shown) {
            // The shown group is gone: nothing of it is written back.
            mCurrentPGN = NoPgn;
            showPGNDetails();
        }
        return;
    }
    case ObjectDataBase::J1939SettingsChanged:
        loadTree();
        return;
    case ObjectDataBase::DatabaseReloaded: {
        // The request to keep the view holds for one reload: it is read and cleared at once, so a
        // later reload starts with an empty page.
        const bool keepView = mKeepViewOnReload;
        mKeepViewOnReload = false;
        // Group, direction and row are noted before the reset below, which discards them.
        const quint32 shown = mCurrentPGN;
        const quint8 direction = mShownDirection;
        const int row = ui->tableSPN->currentRow();
        // Reset before the tree is rebuilt: savePGN() returns at once without a current group, so
        // the old widget contents cannot be written into the reloaded data.
        mCurrentPGN = NoPgn;
        loadTree();
        showPGNDetails();
        ui->tableSPN->setRowCount(0);
        // The group may no longer exist after the reload, in which case the page stays empty.
        // Stack PGNs are exempt from the check because they can be shown without being in the
        // database.
        if (!keepView || shown == NoPgn
            || (!isStackPgn(shown) && !mDatabase->existsPGN(mLine, shown, direction)))
            return;
        mCurrentPGN = shown;
        // Selection and shown direction are set together, since no old group is waiting to be
        // stored.
        mShownDirection = mDirection = direction;
        mTransmitSelected = direction == ObjectDataBase::DirectionTransmit;
        showPGNDetails();
        selectShownItem();
        // currentRow() is -1 when no row was current, and the reloaded group may have fewer rows
        // than before.
        if (row >= 0 && row < ui->tableSPN->rowCount())
            ui->tableSPN->selectRow(row);
        return;
    }
    default:
        return;
    }
}

QWidget* J1939SignalForm::editTree() const
{
    return ui->treeWidget;
}

bool J1939SignalForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->tableSPN && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Delete in the SPN table removes the selected SPN row, as "Remove SPN" does.
        const QModelIndexList selected = ui->tableSPN->selectionModel()->selectedRows();
        if (!selected.isEmpty() && ui->tableSPN->isEnabled()) {
            // The row is taken from the selection first, so that the deletion applies to it and
            // not to a row noted earlier.
            mCurrentSPNRow = selected.first().row();
            delSPNSlot();
        }
        // The key counts as handled even if nothing was selected, so the table does not act on it
        // as well.
        return true;
    }
    return SignalEditorPage::eventFilter(watched, event);
}

void J1939SignalForm::lineHandle(quint8 currentLine)
{
    if (!mDatabase)
        return;
    // The old line's group is stored; the tree is built once, for the new line.
    if (mDatabase->existsNode(mLine))
        savePGN();
    // Changed only after the save above, which still needs the old line as its key, and before the
    // update below, which loads the tree for mLine.
    mLine = currentLine;
    // Another line shows from its start, whatever an undo asked for.
    mKeepViewOnReload = false;
    updateData(reloadOf(currentLine));
}
