/*
 * Edits object 0x1F81 as a table in which each 32-bit entry is spread over seven check boxes, a
 * retry spin box and a guard time spin box. insertValueRow unpacks a value into the cell widgets
 * and rowValue packs them again, so both must agree on the bit positions. loadData rebuilds the
 * table from the database, and saveData hands the work to the inherited saveRows. Between the two,
 * the cell widgets hold the edited state, while rows read from the database are also registered
 * with markLoaded.
 */
#include "masks/nmt_1f81_maskform.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMaxSlaves = 127;
constexpr int kFlagColumns = 7;
constexpr int kRetryColumn = 7;
constexpr int kGuardColumn = 8;
constexpr int kMaxGuardTime = 65000;

// The bit a check box column stands for: column 0 bit 0, column c bit c + 1.
int bitOf(int column)
{
    // Bit 1 has no column: columns 1 to 6 give bits 2 to 7, just below the retry factor that
    // starts at bit 8.
    return column == 0 ? 0 : column + 1;
}

QCheckBox* flagBox(const QTableWidget* table, int row, int column)
{
    // The cell widget is only a container that centres the box, so the check box is looked up as
    // its child. A cell without a widget gives null.
    QWidget* container = table->cellWidget(row, column);
    return container ? container->findChild<QCheckBox*>() : nullptr;
}

}  // namespace

NMT_1F81_MaskForm::NMT_1F81_MaskForm(QWidget* parent)
    : RowListMask(kMaxSlaves, tr("Add node"), tr("Delete node"), parent)
{
    setObjectName(QStringLiteral("NMT_1F81_MaskForm"));
    QVBoxLayout* vertical = setUpForm(543, 379);
    label = addTitle(vertical, tr("NMT Slave Assignment"), 14, true);

    tableWidget = named(new QTableWidget(0, 9, this), "tableWidget");
    const QStringList headers = {tr("Slave"),          tr("Boot\nSlave"),      tr("Mand."),
                                 tr("Allow \nreset"),  tr("Verify SW\nVersion"), tr("Update\nSoftware"),
                                 tr("Factory\nReset"), tr("Retry\nFactor"),    tr("Guard\nTime")};
    const QStringList tips = {
        tr("Deviice is a slave and availabe"),
        QString(),
        tr("Device is mandatory"),
        tr("'Reset Communication' allowed during Operational"),
        tr("Software version verification shall be performed for the"),
        tr("Software update shall be performed for the CA"),
        tr("CANopen device shall be reset to factory defaults by issuing a restore to \ndefaults (object 1010)"),
        QString(),
        QString()};
    for (int column = 0; column < headers.size(); ++column) {
        auto* item = new QTableWidgetItem(headers[column]);
        item->setToolTip(tips[column]);
        tableWidget->setHorizontalHeaderItem(column, item);
    }
    tableWidget->setAlternatingRowColors(true);
    tableWidget->setSelectionMode(QAbstractItemView::ContiguousSelection);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->horizontalHeader()->setMinimumSectionSize(56);
    tableWidget->horizontalHeader()->setDefaultSectionSize(72);
    // The flag columns as wide as their headers, so that the whole row fits.
    for (int column = 0; column < kFlagColumns; ++column)
        tableWidget->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    tableWidget->verticalHeader()->setMinimumSectionSize(28);
    tableWidget->verticalHeader()->setDefaultSectionSize(33);
    vertical->addWidget(tableWidget);
    // Handed to the base class only after the table has its columns and headers.
    setListTable(tableWidget);
}

void NMT_1F81_MaskForm::insertNodeRow(int row, quint8 subIndex)
{
    // Without a database there is no value to read, so this case gets the same zero row, and
    // neither is marked as loaded.
    if (subIndex == 255 || !mDatabase) {
        insertValueRow(row, 0, false);
        return;
    }
    insertValueRow(row, parseNumber(mDatabase->getSubIndexValue(mLine, mObjectIndex, subIndex)), true);
}

void NMT_1F81_MaskForm::insertValueRow(int row, quint32 value, bool loaded)
{
    tableWidget->insertRow(row);
    tableWidget->setRowHeight(row, 37);
    for (int column = 0; column < kFlagColumns; ++column) {
        auto* container = new QWidget;
        auto* layout = new QHBoxLayout(container);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setAlignment(Qt::AlignCenter);
        auto* box = new QCheckBox(container);
        // Example: 0x00640385 has bits 0, 2 and 7 set in its low byte, which ticks columns 0, 1
        // and 6; the retry factor becomes 3 and the guard time 100.
        box->setChecked(value & (1u << bitOf(column)));
        box->setToolTip(tableWidget->horizontalHeaderItem(column)->toolTip());
        layout->addWidget(box);
        tableWidget->setCellWidget(row, column, container);
    }
    auto* retry = new QSpinBox;
    retry->setRange(0, 255);
    retry->setValue(int((value >> 8) & 0xFF));
    tableWidget->setCellWidget(row, kRetryColumn, retry);
    auto* guard = new QSpinBox;
    guard->setRange(0, kMaxGuardTime);
    // The upper half can reach 65535, above the range of the spin box, so 65001 and more are shown
    // as 65000.
    guard->setValue(int(qMin<quint32>(value >> 16, kMaxGuardTime)));
    tableWidget->setCellWidget(row, kGuardColumn, guard);
    // The raw value is passed on, not what the widgets show, because the two can differ: a large
    // guard time is clamped and bit 1 has no check box.
    if (loaded)
        markLoaded(row, value);
}

bool NMT_1F81_MaskForm::rowValue(int row, quint32* value) const
{
    const auto* retry = qobject_cast<QSpinBox*>(tableWidget->cellWidget(row, kRetryColumn));
    const auto* guard = qobject_cast<QSpinBox*>(tableWidget->cellWidget(row, kGuardColumn));
    if (!retry || !guard)
        return false;
    // The parts cannot overlap: the retry factor fills at most bits 8 to 15, and 65000 shifted by
    // 16 still fits into 32 bits.
    quint32 result = (quint32(retry->value()) << 8) + (quint32(guard->value()) << 16);
    for (int column = 0; column < kFlagColumns; ++column) {
        const QCheckBox* box = flagBox(tableWidget, row, column);
        if (box && box->isChecked())
            result |= 1u << bitOf(column);
    }
    *value = result;
    return true;
}

bool NMT_1F81_MaskForm::loadData()
{
    if (!mDatabase)
        return false;
    QList<quint8> subs = mDatabase->getSubIndices(mLine, mObjectIndex, 1);
    // Sorted so that the rows appear in ascending sub-index order, whatever order the database
    // returns.
    std::sort(subs.begin(), subs.end());
    // Drops the rows of an earlier load; without this a second load would append to them.
    tableWidget->setRowCount(0);
    for (quint8 sub : qAsConst(subs))
        insertValueRow(tableWidget->rowCount(), parseNumber(mDatabase->getSubIndexValue(mLine, mObjectIndex, sub)),
                       true);
    rowsChanged();
    return true;
}

bool NMT_1F81_MaskForm::saveData()
{
    if (!mDatabase)
        return false;
    saveRows();
    return true;
}
