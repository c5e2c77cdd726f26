// The data-element table of the raw CAN page: filling it from the project,
// its cell widgets and data types, managed variables, adding and removing
// signals, writing the rows and the statistics line.
#include "rawcan/cansignalform.h"

#include "cohelper.h"
#include "framework/numbercelldelegate.h"
#include "rawcan/cansignalformui.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QTableWidget>

namespace {

// Turns the data elements stored for the shown CAN-ID into table rows and the rows back into
// stored elements. A fill hides in each position cell what the columns do not show, such as
// number, place and bit size, and rowElements() later rebuilds complete elements from cells, cell
// widgets and these roles. Writing compares that result with mShownElements, the state after the
// last fill or write, and then touches only elements that differ. Cell edits go through
// saveData(). Adding or removing a row changes the table with its signals blocked, saves, and then
// refills so that the hidden roles match the database again.
const QColor kElementGreenBand(220, 254, 220);
const QColor kElementBlueBand(220, 220, 254);
constexpr quint16 kBoolean = 1;
constexpr quint16 kElementUnsigned8 = 5;
// Each row's column-0 item carries what the page does not show of the
// stored element, so that it stays with its row when rows move.
constexpr int BitSizeRole = Qt::UserRole;
constexpr int DescRole = Qt::UserRole + 1;
// The stored number and place of the element a row shows, and the row it
// was shown in.
constexpr int ElementNumberRole = Qt::UserRole + 2;
constexpr int ElementPlaceRole = Qt::UserRole + 3;
// Compared with the row's present index in rowElements(): a row inserted or removed above shifts
// the others, and the mismatch shows that the stored numbers no longer fit.
constexpr int ElementShownRowRole = Qt::UserRole + 4;

const Qt::ItemFlags kElementEditable = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;

// These codes take their length from the element's own bit size, not from COHelper.
// elementDataTypes() offers none of them, so a row has one only when its stored element had it.
bool usesOwnBitSize(quint16 code)
{
    return code == 10 || code == 120 || code == 121;
}

// A cell without an item reads as empty text, so callers need no null check.
QString cellText(const QTableWidgetItem* item)
{
    return item ? item->text() : QString();
}

} // namespace

const QList<quint16>& CANSignalForm::elementDataTypes()
{
    static const QList<quint16> codes{1,   100, 101, 102, 103, 104, 105, 5,  107, 108, 109, 111,
                                      6,   118, 117, 22,  129, 7,   24,  25, 27,  2,   3,   4};
    return codes;
}

// ---- cell widgets -------------------------------------------------------------

QComboBox* CANSignalForm::makeTypeBox(bool loaded)
{
    QComboBox* box = SignalEditorPage::makeTypeBox(elementDataTypes(), loaded);
    // A new type can change the row's bit length, so the totals are counted again.
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { updateStatistics(); });
    return box;
}

QWidget* CANSignalForm::makeManagedBox(const QString& toolTip, bool loaded)
{
    // handleMVChanged() finds the row through sender(), so it has to run inside the box's signal;
    // a plain call from elsewhere returns without effect.
    return SignalEditorPage::makeManagedBox(toolTip, loaded, [this](bool checked) { handleMVChanged(checked); });
}

QComboBox* CANSignalForm::typeBox(int row) const
{
    return typeBoxAt(ui->tableDataElement, row, TypeColumn);
}

QCheckBox* CANSignalForm::managedBox(int row) const
{
    return managedBoxAt(ui->tableDataElement, row, ManagedColumn);
}

quint16 CANSignalForm::rowDataType(int row) const
{
    const QComboBox* box = typeBox(row);
    return box ? quint16(box->currentData().toUInt()) : 0;
}

// Length in bits of the row's element. A row of code 10 with a stored bit size of 12 counts 12,
// while a row without a type box has code 0 and counts nothing.
quint16 CANSignalForm::rowBits(int row) const
{
    const quint16 code = rowDataType(row);
    if (usesOwnBitSize(code)) {
        const QTableWidgetItem* item = ui->tableDataElement->item(row, PosColumn);
        return item ? quint16(item->data(BitSizeRole).toUInt()) : 0;
    }
    return code == 0 ? 0 : COHelper::getDataLengthBits(code);
}

void CANSignalForm::setManagedStyle(int row, bool managed)
{
    QTableWidgetItem* variable = ui->tableDataElement->item(row, VariableColumn);
    if (!variable)
        return;
    // A managed variable has no variable of the application.
    variable->setFlags(managed ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : kElementEditable);
    // The text is turned white but not cleared: rowElements() still reads it as the variable name,
    // and unticking the box makes it visible again.
    variable->setForeground(managed ? QColor(255, 255, 255) : QColor(0, 0, 0));
}

// ---- filling ------------------------------------------------------------------

void CANSignalForm::fillDataElementTable()
{
    QTableWidget* table = ui->tableDataElement;
    // Every cell set below would otherwise emit itemChanged and start saveData() on a half-filled
    // table.
    const QSignalBlocker blocker(table);
    table->setRowCount(0);
    table->horizontalHeader()->setVisible(true);
    const int widths[] = {60, 175, 110, 50, 125, 90};
    for (int column = 0; column < 6; ++column)
        table->setColumnWidth(column, widths[column]);
    guardVariableColumn(table, VariableColumn);
    guardNumberColumns(table, {{PosColumn, 0xFFFF}});

    quint16 sum = 0;
    QColor band = kElementGreenBand;
    // Without a database the list is empty, so the loop below never uses the null pointer.
    const QList<quint32> numbers =
        mDatabase ? mDatabase->getDataElements(mLine, mCurrentCanId, mShownDirection) : QList<quint32>();
    table->setRowCount(int(numbers.size()));
    for (int row = 0; row < numbers.size(); ++row) {
        ObjectDataBase::DataElement record;
        mDatabase->getDataElementData(mLine, mCurrentCanId, mShownDirection, numbers.at(row), record);

        QComboBox* box = makeTypeBox(true);
        {
            // A stored type the list does not offer stays as it is.
            const QSignalBlocker quiet(box);
            setBoxType(box, record.datatype);
        }
        table->setCellWidget(row, TypeColumn, box);
        table->setCellWidget(row, ManagedColumn,
                             makeManagedBox(tr("A managed variable is managed by the CAN stack and may only be "
                                               "accessed via API functions."),
                                            true));

        // Indexed by ElementColumn. The two empty strings stand at TypeColumn and ManagedColumn,
        // which hold cell widgets and get no item.
        const QString texts[] = {QString::number(record.bitpos), record.name, QString(), QString(), record.varname,
                                 record.defaultvalue};
        for (int column : {VariableColumn, DefaultColumn, PosColumn, NameColumn}) {
            auto* item = new QTableWidgetItem(texts[column]);
            item->setBackground(band);
            table->setItem(row, column, item);
        }
        QTableWidgetItem* position = table->item(row, PosColumn);
        position->setData(BitSizeRole, int(record.bitsize));
        position->setData(DescRole, record.desc);
        position->setData(ElementNumberRole, numbers.at(row));
        position->setData(ElementPlaceRole, int(record.pos));
        position->setData(ElementShownRowRole, row);

        // Implementation 0 means managed. Any other value shows as unticked, and rowElements()
        // reads an unticked box as 2.
        const bool managed = record.implementation == 0;
        managedBox(row)->setChecked(managed);
        if (managed) {
            table->item(row, VariableColumn)->setFlags(Qt::NoItemFlags);
            table->item(row, VariableColumn)->setForeground(QColor(Qt::white));
        }
        sum = quint16(sum + (usesOwnBitSize(record.datatype) ? record.bitsize
                                                              : COHelper::getDataLengthBits(record.datatype)));
        // The colour changes whenever the lengths so far fill whole bytes. Lengths of 4, 4 and 8
        // bits give sums of 4, 8 and 16: the first two rows are green, the third is blue and a
        // fourth would be green again. The sum follows the row order, not the bit positions.
        if (sum % 8 == 0)
            band = band == kElementGreenBand ? kElementBlueBand : kElementGreenBand;
    }
    updateStatistics();
    // Read back from the widgets and not taken from the records, so that the later comparison is
    // like with like: rowElements() trims variable names, for instance, and an untouched row must
    // still compare equal.
    mShownElements = rowElements();
}

void CANSignalForm::updateStatistics()
{
    int managed = 0;
    int application = 0;
    quint16 bits = 0;
    const int rows = ui->tableDataElement->rowCount();
    for (int row = 0; row < rows; ++row) {
        // A row whose box is not set yet counts as a signal but as neither kind of variable.
        if (const QCheckBox* box = managedBox(row))
            (box->isChecked() ? managed : application) += 1;
        bits = quint16(bits + rowBits(row));
    }
    mSignalCount = quint16(rows);
    mBitCount = bits;
    // Rounded up to whole bytes: 13 bits give 1 plus 1 for the remaining 5 bits, so 2; 16 bits
    // give exactly 2.
    mByteCount = quint8(bits / 8 + (bits % 8 ? 1 : 0));
    ui->lblTotalLength->setText(tr("%1 signals, %2 bits, %3 bytes, %4 application variables, %5 managed variables")
                                    .arg(mSignalCount)
                                    .arg(mBitCount)
                                    .arg(mByteCount)
                                    .arg(application)
                                    .arg(managed));
}

// ---- writing --------------------------------------------------------------------

QList<ObjectDataBase::DataElement> CANSignalForm::rowElements(QSet<quint32>* unreadable) const
{
    const QTableWidget* table = ui->tableDataElement;
    // While each row shows the stored element it was filled with, at its
    // place, the elements keep their numbers and places; after a row was
    // added or removed element n is row n.
    bool stored = true;
    // With rows 0, 1 and 2 filled, removing row 1 moves the last one to row 1 while its role still
    // says 2, so all rows are renumbered. Removing the last row leaves the others matching, and
    // they keep their stored numbers. A newly added row has no number role, which also forces
    // renumbering.
    for (int row = 0; row < table->rowCount() && stored; ++row) {
        const QTableWidgetItem* position = table->item(row, PosColumn);
        stored = position && position->data(ElementNumberRole).isValid() && position->data(ElementShownRowRole) == row;
    }
    QList<ObjectDataBase::DataElement> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        ObjectDataBase::DataElement element;
        // The loop above has checked every position item when `stored` is true, so these two reads
        // need no null check.
        element.pos = stored ? quint8(table->item(row, PosColumn)->data(ElementPlaceRole).toUInt()) : quint8(row);
        element.number = stored ? table->item(row, PosColumn)->data(ElementNumberRole).toUInt() : quint32(row);
        element.canid = mCurrentCanId;
        element.direction = mShownDirection;
        const QTableWidgetItem* position = table->item(row, PosColumn);
        // A position the field cannot hold keeps the stored one (below).
        const std::optional<quint64> bitpos = NumberCellDelegate::read(cellText(position), 0xFFFF);
        element.bitpos = quint16(bitpos.value_or(0));
        if (position) {
            element.bitsize = quint16(position->data(BitSizeRole).toUInt());
            element.desc = position->data(DescRole).toString();
        }
        element.name = cellText(table->item(row, NameColumn));
        const QCheckBox* box = managedBox(row);
        element.implementation = box && box->isChecked() ? 0 : 2;
        element.datatype = rowDataType(row);
        element.varname = cellText(table->item(row, VariableColumn)).trimmed();
        element.defaultvalue = cellText(table->item(row, DefaultColumn));
        // The element itself carries position 0 in this case; only this set tells the writer that
        // the 0 was not typed.
        if (!bitpos && unreadable)
            unreadable->insert(element.number);
        rows << element;
    }
    return rows;
}

void CANSignalForm::writeDataElementRows()
{
    if (!mDatabase || mCurrentCanId == NoCanId)
        return;
    QSet<quint32> unreadable;
    const QList<ObjectDataBase::DataElement> rows = rowElements(&unreadable);
    // Rows as they were shown keep the stored elements, numbers included.
    if (rows == mShownElements)
        return;
    // Rows equal to the stored element are not written.
    const QList<quint32> old = mDatabase->getDataElements(mLine, mCurrentCanId, mShownDirection);
    // A copy of each element, because the position may be replaced below while `rows` has to stay
    // as it was read.
    for (ObjectDataBase::DataElement element : qAsConst(rows)) {
        ObjectDataBase::DataElement stored;
        if (old.contains(element.number)
            && mDatabase->getDataElementData(mLine, mCurrentCanId, mShownDirection, element.number, stored)) {
            if (unreadable.contains(element.number))
                element.bitpos = stored.bitpos;
            // The key fields are set to the values used for the lookup, so that only the content
            // decides whether the two elements are equal.
            stored.canid = mCurrentCanId;
            stored.direction = mShownDirection;
            stored.number = element.number;
            if (stored == element)
                continue;
            // An update keeps the stored place and bit size: an element
            // that moved to this number is stored anew.
            if (stored.pos != element.pos || stored.bitsize != element.bitsize)
                mDatabase->deleteDataElement(mLine, mCurrentCanId, mShownDirection, element.number);
        }
        mDatabase->addDataElement(mLine, mCurrentCanId, mShownDirection, element.number, element);
    }
    QSet<quint32> kept;
    for (const ObjectDataBase::DataElement& element : rows)
        kept.insert(element.number);
    // Numbers that no row uses any more are removed. With 0, 1 and 2 stored and row 1 deleted, the
    // rows are now 0 and 1: number 1 has just received the content of the old 2, and number 2 goes
    // here.
    for (quint32 number : old) {
        if (!kept.contains(number))
            mDatabase->deleteDataElement(mLine, mCurrentCanId, mShownDirection, number);
    }
    // Makes a further call without a new edit return at the comparison above.
    mShownElements = rows;
}

// ---- reactions of the cells -------------------------------------------------------

void CANSignalForm::handleMVChanged(bool isChecked)
{
    if (!qobject_cast<QCheckBox*>(sender()))
        return;
    // The box does not know its row, and rows move, so the row is looked up at the time of the
    // click.
    const int row = rowOfCellWidget(ui->tableDataElement, ManagedColumn, sender());
    if (row < 0)
        return;
    // A change of the item: the table's change handler writes the page.
    setManagedStyle(row, isChecked);
    updateStatistics();
}

void CANSignalForm::on_tableDataElement_itemChanged(QTableWidgetItem*)
{
    // Reached by typed edits and by the item changes in setManagedStyle(). Fills and row
    // operations block the table's signals and do not come here.
    saveData();
}

// ---- row operations ---------------------------------------------------------------

void CANSignalForm::addDataElementSlot()
{
    QTableWidget* table = ui->tableDataElement;
    if (!mDatabase || mCurrentCanId == NoCanId || table->rowCount() >= MaxDataElements)
        return;
    // The new row goes below mCurrentRow: 1 gives row 2, and -1 gives row 0. The bounds catch an
    // outdated value, so 5 in a table of three rows appends at row 3.
    const int row = table->rowCount() > 0 ? qBound(0, mCurrentRow + 1, table->rowCount()) : 0;
    {
        const QSignalBlocker blocker(table);
        table->insertRow(row);
        for (int column = 0; column <= DefaultColumn; ++column)
            table->setItem(row, column, new QTableWidgetItem);
        QComboBox* box = makeTypeBox(false);
        box->setCurrentIndex(box->findData(int(kElementUnsigned8)));
        table->setCellWidget(row, TypeColumn, box);
        table->setCellWidget(row, ManagedColumn,
                             makeManagedBox(tr("A Managed Variable is managed by the CAN stack and may only be "
                                               "accessed via API functions."),
                                            false));
        table->item(row, VariableColumn)->setFlags(kElementEditable);
        // The new signal starts where the one above ends: position 8 with a length of 16 bits
        // gives 24. The first row starts at 0, an unreadable position above counts as 0, and the
        // rows below keep their positions.
        quint16 position = 0;
        if (row > 0)
            position = quint16(NumberCellDelegate::read(cellText(table->item(row - 1, PosColumn)), 0xFFFF).value_or(0)
                               + rowBits(row - 1));
        table->item(row, PosColumn)->setText(QString::number(position));
    }
    // Saving comes first because the refill rebuilds the table from the database and would drop a
    // row that is not stored yet. The refill then gives every row fresh number and row roles.
    saveData();
    refillKeepingRow(row);
}

void CANSignalForm::delDataElementSlot()
{
    if (mCurrentRow < 0 || mCurrentRow >= ui->tableDataElement->rowCount())
        return;
    const int row = mCurrentRow;
    {
        const QSignalBlocker blocker(ui->tableDataElement);
        ui->tableDataElement->removeRow(row);
    }
    // The old index would now point to the following row, so a further removal needs a newly
    // chosen one.
    mCurrentRow = -1;
    saveData();
    // Selects the row that moved up, or the new last one: after removing row 2 of three, row 1. In
    // an emptied table this is -1, which selects nothing.
    refillKeepingRow(qMin(row, ui->tableDataElement->rowCount() - 1));
}

void CANSignalForm::refillKeepingRow(int row)
{
    if (mCurrentCanId == NoCanId)
        return;
    fillDataElementTable();
    if (row >= 0 && row < ui->tableDataElement->rowCount())
        ui->tableDataElement->selectRow(row);
}

QList<QAction*> CANSignalForm::elementMenuActions()
{
    const int row = ui->tableDataElement->currentRow();
    // At the limit of rows, or without a CAN-ID, the entry stays in the menu but is disabled.
    mAddSignalAction->setEnabled(mDatabase && mCurrentCanId != NoCanId
                                 && ui->tableDataElement->rowCount() < MaxDataElements);
    QList<QAction*> actions{mAddSignalAction};
    if (row >= 0) {
        mCurrentRow = row;
        actions << mRemoveSignalAction;
    } else {
        // With no current row the add action inserts below the first row, or at row 0 of an empty
        // table.
        mCurrentRow = 0;
    }
    return actions;
}

void CANSignalForm::on_tableDataElement_customContextMenuRequested(QPoint pos)
{
    execMenu(elementMenuActions(), ui->tableDataElement->viewport(), pos);
}
