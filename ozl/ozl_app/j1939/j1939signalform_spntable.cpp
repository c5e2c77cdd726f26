// The SPN table of the PGN and SPN editor: filling it from the project,
// rows as SPN records, the row operations, data types, managed variables,
// positions and the statistics line.
#include "j1939/j1939signalform.h"

#include "cohelper.h"
#include "ctext.h"
#include "guihelper.h"
#include "j1939/j1939signalformui.h"
#include "j1939limits.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QMessageBox>
#include <QTableWidget>

namespace {

// The values are the column indexes of the table. SlotColumn has to stay last, because the loops
// over all columns run up to it.
enum SpnTableColumn { PosColumn = 0, SpnColumn, TypeColumn, ManagedColumn, VariableColumn, BitsColumn, SpnNameColumn, SlotColumn };
const QColor kGreenBand(220, 254, 220);
const QColor kBlueBand(220, 220, 254);
// The type box does not offer this code. fillSPNTable() turns it into kVisibleStringAsterisks,
// which it does offer.
constexpr quint16 kVisibleString = 9;
constexpr quint16 kVisibleStringAsterisks = 121;
constexpr quint16 kUnsigned8 = 5;

// The position item of a row shown from the project carries the row it was
// shown in and the SPN's stored place; it moves with its row.
constexpr int SpnShownRowRole = Qt::UserRole;
constexpr int SpnStoredPosRole = Qt::UserRole + 1;

const Qt::ItemFlags kReadOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
const Qt::ItemFlags kEditable = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;

// Reads a cell through CText's number parser, used for positions and SPN numbers; a missing item
// counts as 0.
quint32 cellNumber(const QTableWidgetItem* item)
{
    return item ? quint32(CText::toUnsigned(item->text())) : 0;
}

// Reads a plain decimal cell, used for sizes and slots. Empty or unreadable text gives 0, which
// addSPNSlot() takes as "no size of its own".
quint32 cellDecimal(const QTableWidgetItem* item)
{
    return item ? item->text().trimmed().toUInt() : 0;
}

} // namespace

const QList<quint16>& J1939SignalForm::spnDataTypes()
{
    // The order matters beyond the display: isStringType() treats the last three entries as
    // strings, so a new numeric type has to go in before 120.
    static const QList<quint16> codes{1,   100, 101, 102, 103, 104, 105, 5,  107, 108, 109, 110, 111,
                                      112, 6,   118, 117, 22,  7,   24,  25, 27,  120, 121, 10};
    return codes;
}

bool J1939SignalForm::isStringType(quint16 code)
{
    const QList<quint16>& codes = spnDataTypes();
    // With 25 codes the strings begin at index 22, which is code 120. A code missing from the list
    // gives index -1 and so counts as not a string.
    return codes.indexOf(code) >= codes.size() - kStringTypeCount;
}

// ---- cell widgets -------------------------------------------------------------

QComboBox* J1939SignalForm::makeTypeBox()
{
    return SignalEditorPage::makeTypeBox(spnDataTypes(), true);
}

QWidget* J1939SignalForm::makeManagedBox(const QString& toolTip)
{
    return SignalEditorPage::makeManagedBox(toolTip, true, [this](bool checked) { handleMVChanged(checked); });
}

QComboBox* J1939SignalForm::typeBox(int row) const
{
    return typeBoxAt(ui->tableSPN, row, TypeColumn);
}

QCheckBox* J1939SignalForm::managedBox(int row) const
{
    return managedBoxAt(ui->tableSPN, row, ManagedColumn);
}

// A row without a type box yields 0, which is not in the list of types and therefore not a string.
quint16 J1939SignalForm::rowDataType(int row) const
{
    const QComboBox* box = typeBox(row);
    return box ? quint16(box->currentData().toUInt()) : 0;
}

// ---- filling ------------------------------------------------------------------

void J1939SignalForm::fillSPNTable()
{
    QTableWidget* table = ui->tableSPN;
    // Filling sets many cells; with the table's signals blocked, on_tableSPN_itemChanged() does
    // not recount the statistics for each of them. They are updated once after the loop.
    const QSignalBlocker blocker(table);
    // Dropping all rows first removes the old items and cell widgets, so no position item keeps a
    // role from an earlier fill.
    table->setRowCount(0);
    table->horizontalHeader()->setVisible(true);
    const int widths[] = {50, 54, 160, 40, 114, 50};
    for (int column = 0; column < 6; ++column)
        table->setColumnWidth(column, widths[column]);
    // Bit 16 of a PGN is the data page: 0x1F801 has it set, 0xFEF1 does not. NoPgn has all bits
    // set and must be excluded, or an empty page would get the field titles.
    const bool dataPage = mCurrentPGN != NoPgn && (mCurrentPGN & 0x10000);
    ui->lblSPNTableTitle->setText(dataPage ? tr("Field Implementations") : tr("SPN Implementations"));
    table->horizontalHeaderItem(SpnColumn)->setText(dataPage ? tr("Field #") : tr("SPN"));
    // The slot column is hidden but still filled, because rowRecord() reads the slot back from it.
    table->setColumnHidden(SlotColumn, true);
    guardVariableColumn(table, VariableColumn);
    // Position and size are limited to 0xFFFF because rowRecord() stores both in 16 bits.
    guardNumberColumns(table, {{PosColumn, 0xFFFF}, {SpnColumn, J1939Limits::SpnMax, true}, {BitsColumn, 0xFFFF}});

    const QList<quint32> numbers = mDatabase ? mDatabase->getSPNs(mLine, mCurrentPGN, mShownDirection) : QList<quint32>();
    const bool safe = ui->cbSDM->isChecked();
    QColor band = kBlueBand;
    table->setRowCount(int(numbers.size()));
    for (int row = 0; row < numbers.size(); ++row) {
        ObjectDataBase::SPN spn;
        mDatabase->getSPNData(mLine, mCurrentPGN, mShownDirection, numbers.at(row), spn);
        // The replacement happens before the row is built, so the box, the string test and the
        // snapshot in mShownRows agree on the same type.
        if (spn.datatype == kVisibleString)
            spn.datatype = kVisibleStringAsterisks;
        const bool text = isStringType(spn.datatype);
        // The colour changes at each SPN that starts on a byte boundary, so SPNs sharing a byte
        // look alike. Positions 0, 4, 8 and 16 give green, green, blue, green.
        if (spn.bitposition % 8 == 0)
            band = band == kBlueBand ? kGreenBand : kBlueBand;

        auto* position = new QTableWidgetItem(QString::number(spn.bitposition));
        position->setBackground(band);
        position->setFlags(ui->cbEditablePositions->isChecked() ? kEditable : kReadOnly);
        position->setData(SpnShownRowRole, row);
        position->setData(SpnStoredPosRole, int(spn.pos));
        table->setItem(row, PosColumn, position);

        QComboBox* box = makeTypeBox();
        box->setCurrentIndex(5);
        setBoxType(box, spn.datatype);
        table->setCellWidget(row, TypeColumn, box);
        // The connection is made only after the type is set; otherwise the handler would run for a
        // row whose other cells do not exist yet.
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &J1939SignalForm::handleSPNDataTypeChanged);
        table->setCellWidget(row, ManagedColumn,
                             makeManagedBox(tr("A managed variable is managed by the J1939 stack and may only be "
                                               "accessed via API functions. (Not possible for strings.)")));
        table->setItem(row, ManagedColumn, new QTableWidgetItem);

        auto* number = new QTableWidgetItem(QString::number(spn.spnnumber));
        number->setBackground(band);
        table->setItem(row, SpnColumn, number);
        table->setItem(row, VariableColumn, new QTableWidgetItem(spn.varname));
        // Only strings show a size, since the other types get their length from the type code.
        auto* size = new QTableWidgetItem(text ? QString::number(spn.bitsize) : QString());
        size->setFlags(text ? kEditable : kReadOnly);
        table->setItem(row, BitsColumn, size);
        table->setItem(row, SpnNameColumn, new QTableWidgetItem(spn.name));
        table->setItem(row, SlotColumn, new QTableWidgetItem(QString::number(spn.slot_df)));

        QCheckBox* managed = managedBox(row);
        // A managed variable needs implementation 0, a type that is no string and a group that is
        // no safety data message. An SPN stored with 0 in a safety group is thus shown unchecked,
        // and rowRecord() reads it as 2.
        const bool isManaged = !text && !safe && spn.implementation == 0;
        managed->setEnabled(!text && !safe);
        managed->setChecked(isManaged);
        // A check box whose state does not change emits no signal, so the style is set explicitly
        // for each row.
        setManagedVariableStyle(row, isManaged);
    }
    updateStatistics();
    // The snapshot is read back from the finished cells and not taken from the stored records, so
    // a later comparison sees only what was edited and not differences caused by the display, such
    // as the replaced string type.
    mShownRows.clear();
    for (int row = 0; row < table->rowCount(); ++row) {
        const ObjectDataBase::SPN spn = rowRecord(row, true);
        mShownRows.insert(spn.spnnumber, spn);
    }
}

// Managed rows are italic with name and size locked; others get an editable name, and an editable
// size only for strings. The items of both columns must exist already, otherwise nothing is done.
void J1939SignalForm::setManagedVariableStyle(int row, bool managed)
{
    QTableWidgetItem* variable = ui->tableSPN->item(row, VariableColumn);
    QTableWidgetItem* size = ui->tableSPN->item(row, BitsColumn);
    if (!variable || !size)
        return;
    QFont font = ui->tableSPN->font();
    font.setItalic(managed);
    for (QTableWidgetItem* item : {variable, size}) {
        item->setFont(font);
        item->setForeground(QColor(Qt::black));
    }
    if (managed) {
        variable->setFlags(kReadOnly);
        size->setFlags(kReadOnly);
    } else {
        variable->setFlags(kEditable);
        size->setFlags(isStringType(rowDataType(row)) ? kEditable : kReadOnly);
    }
}

void J1939SignalForm::updateStatistics()
{
    // The counts are those of the rows as shown, types and sizes edited.
    int managed = 0;
    int application = 0;
    quint32 bits = 0;
    for (int row = 0; row < ui->tableSPN->rowCount(); ++row) {
        // The conditional selects which of the two counters is raised by one.
        if (const QCheckBox* box = managedBox(row))
            (box->isChecked() ? managed : application) += 1;
        const quint16 type = rowDataType(row);
        // A string counts with the size typed in its cell, any other type with the length of its
        // code.
        bits += isStringType(type) ? cellDecimal(ui->tableSPN->item(row, BitsColumn))
                                   : quint32(COHelper::getDataLengthBits(type));
    }
    mSPNCount = quint16(ui->tableSPN->rowCount());
    // The shown bit count is capped at 16 bits while the bytes come from the full sum, rounded up:
    // 12 bits make 2 bytes, and 70000 bits are shown as 65535 bits and 8750 bytes.
    mTotalBits = quint16(qMin<quint32>(bits, 0xFFFF));
    mPGNBytes = (bits + 7) / 8;
    ui->lblTotalLength->setText(tr("%1 SPNs, %2 bits, %3 bytes, %4 application variables, %5 managed variables")
                                    .arg(mSPNCount)
                                    .arg(mTotalBits)
                                    .arg(mPGNBytes)
                                    .arg(application)
                                    .arg(managed));
}

// ---- rows as records ------------------------------------------------------------

bool J1939SignalForm::rowsKeepStoredOrder() const
{
    for (int row = 0; row < ui->tableSPN->rowCount(); ++row) {
        const QTableWidgetItem* position = ui->tableSPN->item(row, PosColumn);
        // The role travels with the item, so a moved row shows up here: after swapping rows 0 and
        // 1, row 0 carries 1. Removing the middle one of three rows leaves row 1 carrying 2, while
        // removing the last row changes nothing for the others.
        if (!position || position->data(SpnShownRowRole) != row)
            return false;
    }
    return true;
}

// Builds the record purely from the cells, with group and direction taken from the shown group.
// With storedPositions the row's position item must exist, as it is read without a check.
ObjectDataBase::SPN J1939SignalForm::rowRecord(int row, bool storedPositions) const
{
    const QTableWidget* table = ui->tableSPN;
    ObjectDataBase::SPN spn;
    spn.pos = quint8(storedPositions ? table->item(row, PosColumn)->data(SpnStoredPosRole).toUInt() : row);
    spn.pgnnumber = mCurrentPGN;
    spn.direction = mShownDirection;
    spn.bitposition = quint16(cellNumber(table->item(row, PosColumn)));
    spn.spnnumber = cellNumber(table->item(row, SpnColumn));
    spn.bitsize = quint16(cellDecimal(table->item(row, BitsColumn)));
    spn.name = table->item(row, SpnNameColumn) ? table->item(row, SpnNameColumn)->text() : QString();
    spn.slot_df = quint16(cellDecimal(table->item(row, SlotColumn)));
    const QCheckBox* box = managedBox(row);
    // An unchecked or missing box gives 2, an application variable; 0 stands for a managed one,
    // matching the test in fillSPNTable().
    spn.implementation = box && box->isChecked() ? 0 : 2;
    spn.datatype = rowDataType(row);
    spn.varname = table->item(row, VariableColumn) ? table->item(row, VariableColumn)->text() : QString();
    return spn;
}

// Returns the smallest number no row uses: 0 for an empty table, 2 for rows numbered 0, 1 and 3.
// An empty number cell reads as 0 and so occupies that number.
quint32 J1939SignalForm::unusedSpnNumber() const
{
    QSet<quint32> used;
    for (int row = 0; row < ui->tableSPN->rowCount(); ++row)
        used.insert(cellNumber(ui->tableSPN->item(row, SpnColumn)));
    quint32 number = 0;
    while (used.contains(number))
        ++number;
    return number;
}

// ---- reactions of the cells -------------------------------------------------------

void J1939SignalForm::handleMVChanged(bool isChecked)
{
    // The row is looked up from the emitting widget, because rows move and a number remembered at
    // creation would go stale. Without a matching sender the method does nothing.
    const int row = rowOfCellWidget(ui->tableSPN, ManagedColumn, sender());
    if (row < 0)
        return;
    setManagedVariableStyle(row, isChecked);
    updateStatistics();
}

void J1939SignalForm::handleSPNDataTypeChanged(int index)
{
    const int row = rowOfCellWidget(ui->tableSPN, TypeColumn, sender());
    if (row < 0)
        return;
    QComboBox* box = typeBox(row);
    const quint16 code = quint16(box->itemData(index).toUInt());
    QTableWidgetItem* size = ui->tableSPN->item(row, BitsColumn);
    const bool text = isStringType(code);
    if (size) {
        // The size is cleared because a leftover value would be stored by rowRecord() and taken by
        // addSPNSlot() as the length of this row.
        if (!text)
            size->setText(QString());
        size->setFlags(text ? kEditable : kReadOnly);
    }
    if (QCheckBox* managed = managedBox(row)) {
        // Strings cannot be managed, so the box is unchecked before it is disabled; a disabled box
        // would otherwise still read as managed.
        if (text)
            managed->setChecked(false);
        // A safety data message carries application variables only.
        managed->setEnabled(!text && !ui->cbSDM->isChecked());
        setManagedVariableStyle(row, managed->isChecked());
    }
    updateStatistics();
}

void J1939SignalForm::on_tableSPN_itemChanged(QTableWidgetItem* item)
{
    // A string's size counts as typed.
    if (item && item->column() == BitsColumn)
        updateStatistics();
}

// ---- row operations ---------------------------------------------------------------

void J1939SignalForm::addSPNSlot()
{
    QTableWidget* table = ui->tableSPN;
    // The new row goes below the one the context menu was opened for. With mCurrentSPNRow at -1,
    // or in an empty table, it becomes the first row.
    const int row = table->rowCount() > 0 ? mCurrentSPNRow + 1 : 0;
    // Every new row has a number of its own, so two of them never store as
    // one SPN.
    const quint32 number = unusedSpnNumber();
    {
        const QSignalBlocker blocker(table);
        table->insertRow(row);
        for (int column = 0; column <= SlotColumn; ++column)
            table->setItem(row, column, new QTableWidgetItem);
        QComboBox* box = makeTypeBox();
        box->setCurrentIndex(4);
        setBoxType(box, kUnsigned8);
        table->setCellWidget(row, TypeColumn, box);
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &J1939SignalForm::handleSPNDataTypeChanged);
        table->setCellWidget(row, ManagedColumn,
                             makeManagedBox(tr("A Managed Variable is managed by the J1939 stack and may only be "
                                               "accessed via API functions.")));
        managedBox(row)->setEnabled(!ui->cbSDM->isChecked());
        table->item(row, VariableColumn)->setFlags(kEditable);
        table->item(row, BitsColumn)->setFlags(kReadOnly);
        quint32 position = 0;
        if (row > 0) {
            const quint32 previousBits = cellDecimal(table->item(row - 1, BitsColumn));
            // The new SPN starts where the one above ends: an 8-bit SPN at 16 gives 24, a 20-bit
            // string at 16 gives 36. The cells of the rows below keep their positions.
            position = cellNumber(table->item(row - 1, PosColumn))
                       + (previousBits != 0 ? previousBits : COHelper::getDataLengthBits(rowDataType(row - 1)));
        }
        QTableWidgetItem* at = table->item(row, PosColumn);
        at->setText(QString::number(position));
        at->setFlags(ui->cbEditablePositions->isChecked() ? kEditable : kReadOnly);
        table->item(row, SpnColumn)->setText(QString::number(number));
    }
    // The row is stored first and then shown from the project, which gives its position item the
    // stored place and adds it to mShownRows.
    saveData();
    refillKeepingRow(row);
}

void J1939SignalForm::delSPNSlot()
{
    if (mCurrentSPNRow < 0 || mCurrentSPNRow >= ui->tableSPN->rowCount())
        return;
    const int row = mCurrentSPNRow;
    ui->tableSPN->removeRow(row);
    // The remembered row is gone, so a second call without a new menu must not delete the row that
    // moved up into its place.
    mCurrentSPNRow = -1;
    saveData();
    // The selection goes to the row that moved up, or to the new last row. If the table is now
    // empty the index is -1 and nothing is selected.
    refillKeepingRow(qMin(row, ui->tableSPN->rowCount() - 1));
}

void J1939SignalForm::refillKeepingRow(int row)
{
    if (mCurrentPGN == NoPgn)
        return;
    // Filling empties the table and loses the selection, so the row is selected again. The fill
    // also renews the shown-row roles, so the order on screen counts as the stored one again.
    fillSPNTable();
    if (row >= 0 && row < ui->tableSPN->rowCount())
        ui->tableSPN->selectRow(row);
}

// Exchanges the contents of two rows. Items are moved whole, with their roles, flags and fonts,
// whereas the type and managed widgets stay in place and exchange their values.
void J1939SignalForm::swapRows(int first, int second)
{
    QTableWidget* table = ui->tableSPN;
    const QSignalBlocker blocker(table);
    for (int column = 0; column <= SlotColumn; ++column) {
        if (column == TypeColumn || column == ManagedColumn)
            continue;
        // Both items are taken out before either is set, because setItem() deletes the item it
        // replaces.
        QTableWidgetItem* a = table->takeItem(first, column);
        QTableWidgetItem* b = table->takeItem(second, column);
        table->setItem(first, column, b);
        table->setItem(second, column, a);
    }
    QComboBox* firstBox = typeBox(first);
    QComboBox* secondBox = typeBox(second);
    const quint16 firstType = rowDataType(first);
    const quint16 secondType = rowDataType(second);
    {
        // The type handler must stay silent here. If the first row is managed and the second a
        // string, it would uncheck the first row's box before its state is read below, and the
        // managed flag would be lost.
        const QSignalBlocker one(firstBox);
        const QSignalBlocker two(secondBox);
        setBoxType(firstBox, secondType);
        setBoxType(secondBox, firstType);
    }
    QCheckBox* a = managedBox(first);
    QCheckBox* b = managedBox(second);
    const bool aChecked = a->isChecked();
    const bool aEnabled = a->isEnabled();
    a->setChecked(b->isChecked());
    a->setEnabled(b->isEnabled());
    b->setChecked(aChecked);
    b->setEnabled(aEnabled);
}

void J1939SignalForm::moveSpnDown()
{
    const QList<QTableWidgetItem*> selected = ui->tableSPN->selectedItems();
    if (selected.isEmpty())
        return;
    // Moving acts on the first selected cell's row and not on mCurrentSPNRow.
    const int row = selected.first()->row();
    if (row + 1 >= ui->tableSPN->rowCount())
        return;
    swapRows(row, row + 1);
    saveData();
    // The selection follows the moved SPN, so repeated moves carry the same one further down.
    refillKeepingRow(row + 1);
}

void J1939SignalForm::moveSpnUp()
{
    const QList<QTableWidgetItem*> selected = ui->tableSPN->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = selected.first()->row();
    if (row <= 0)
        return;
    // Row 0 has returned above, so the row before always exists.
    swapRows(row, row - 1);
    saveData();
    refillKeepingRow(row - 1);
}

// Besides listing the entries this remembers the row that addSPNSlot() and delSPNSlot() act on, so
// it has to run before them. Without a shown group, or for a read-only stack group, it returns
// early and leaves the remembered row as it was.
QList<QAction*> J1939SignalForm::spnMenuActions()
{
    QList<QAction*> actions;
    if (mCurrentPGN == NoPgn || isStackPgn(mCurrentPGN))
        return actions;
    actions << mAddSpnAction;
    const int row = ui->tableSPN->currentRow();
    if (row >= 0) {
        mCurrentSPNRow = row;
        actions << mRemoveSpnAction;
        // Each move is offered only where a neighbour exists; a single row gets neither.
        if (row >= 1)
            actions << mMoveUpAction;
        if (row < ui->tableSPN->rowCount() - 1)
            actions << mMoveDownAction;
    } else {
        // Without a current row only adding is offered, and the new SPN goes to the top.
        mCurrentSPNRow = -1;
    }
    return actions;
}

void J1939SignalForm::on_tableSPN_customContextMenuRequested(QPoint pos)
{
    execMenu(spnMenuActions(), ui->tableSPN->viewport(), pos);
}

// ---- positions ----------------------------------------------------------------------

void J1939SignalForm::on_cbEditablePositions_stateChanged(int)
{
    const Qt::ItemFlags flags = ui->cbEditablePositions->isChecked() ? kEditable : kReadOnly;
    for (int row = 0; row < ui->tableSPN->rowCount(); ++row) {
        if (QTableWidgetItem* item = ui->tableSPN->item(row, PosColumn))
            item->setFlags(flags);
    }
}

void J1939SignalForm::on_btnGapWeg_clicked()
{
    if (!mDatabase || mCurrentPGN == NoPgn || isStackPgn(mCurrentPGN))
        return;
    const int answer = GuiHelper::showMessageBox(this, tr("Realling positions and remove gaps"),
                                                 tr("Do you want reallign positions of the SPNs?"), QString(),
                                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
    if (answer != QMessageBox::Yes)
        return;
    // The positions change in the project's records, not in the cells. The refill then shows them
    // and renews mShownRows, which would otherwise still hold the old positions.
    mDatabase->updateSPNPositions(mLine, mShownDirection, mCurrentPGN, true);
    fillSPNTable();
}
