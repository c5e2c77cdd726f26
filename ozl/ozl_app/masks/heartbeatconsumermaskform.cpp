/*
 * Edits a list of node and time pairs, each packed into one 32-bit entry, through two spin boxes
 * per table row. loadData unpacks the entries with insertValueRow, and rowValue packs a row again.
 * Adding, deleting and writing rows is left to RowListMask, which needs the table from
 * setListTable and the two overrides.
 */
#include "masks/heartbeatconsumermaskform.h"

#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMaxConsumers = 127;

}  // namespace

HeartbeatConsumerMaskForm::HeartbeatConsumerMaskForm(QWidget* parent)
    : RowListMask(kMaxConsumers, tr("Add entry"), tr("Delete entry"), parent)
{
    setObjectName(QStringLiteral("HeartbeatConsumerMaskForm"));
    mObjectIndex = 0x1016;
    QVBoxLayout* vertical = setUpForm(304, 516);
    label = addTitle(vertical, tr("Heartbeat Consumer Configuration"), 10);
    tblConsumer = named(new QTableWidget(0, 2, this), "tblConsumer");
    tblConsumer->setHorizontalHeaderLabels({tr("Node-Id"), tr("Consumer Time (ms)")});
    tblConsumer->setAlternatingRowColors(true);
    tblConsumer->setSelectionMode(QAbstractItemView::ContiguousSelection);
    tblConsumer->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblConsumer->horizontalHeader()->setSortIndicatorShown(false);
    tblConsumer->horizontalHeader()->setCascadingSectionResizes(false);
    tblConsumer->horizontalHeader()->setStretchLastSection(true);
    tblConsumer->verticalHeader()->setStretchLastSection(false);
    vertical->addWidget(tblConsumer);
    setListTable(tblConsumer);
}

// Builds the row's boxes from a stored entry or, if loaded is false, from defaults that ignore
// value. 0x000503E8 loads as node 5 and 1000 ms; a new row 2 starts with node 3 and 1000 ms. The
// table owns the boxes once they are set as cell widgets.
void HeartbeatConsumerMaskForm::insertValueRow(int row, quint32 value, bool loaded)
{
    tblConsumer->insertRow(row);
    tblConsumer->setRowHeight(row, 25);
    auto* node = new QSpinBox;
    node->setRange(0, 127);
    node->setMaximumHeight(22);
    auto* time = new QSpinBox;
    time->setRange(0, 65535);
    time->setSingleStep(100);
    time->setSuffix(QStringLiteral(" ms"));
    time->setMaximumHeight(22);
    if (loaded) {
        node->setValue(int(qMin<quint32>((value >> 16) & 0xFF, 127)));
        time->setValue(int(value & 0xFFFF));
    } else {
        node->setValue(row + 1);
        time->setValue(1000);
    }
    tblConsumer->setCellWidget(row, 0, node);
    tblConsumer->setCellWidget(row, 1, time);
    watchCellWidget(node);
    watchCellWidget(time);
    // Passes on the stored number itself, since the boxes can show less: bits 24 to 31 have no
    // box, and a node above 127 is shown as 127.
    if (loaded)
        markLoaded(row, value);
}

// The time box ends at 65535, so the sum cannot carry into the node bits. A row lacking either box
// yields false and leaves value untouched.
bool HeartbeatConsumerMaskForm::rowValue(int row, quint32* value) const
{
    const auto* node = qobject_cast<QSpinBox*>(tblConsumer->cellWidget(row, 0));
    const auto* time = qobject_cast<QSpinBox*>(tblConsumer->cellWidget(row, 1));
    if (!node || !time)
        return false;
    *value = (quint32(node->value()) << 16) + quint32(time->value());
    return true;
}

bool HeartbeatConsumerMaskForm::loadData()
{
    if (!mDatabase)
        return false;
    tblConsumer->setRowCount(0);
    for (quint8 sub : mDatabase->getSubIndices(mLine, mObjectIndex, 1))
        insertValueRow(tblConsumer->rowCount(), parseNumber(mDatabase->getSubIndexValue(mLine, mObjectIndex, sub)), true);
    // Called once after the whole list is in place, not per row.
    rowsChanged();
    return true;
}

bool HeartbeatConsumerMaskForm::saveData()
{
    if (!mDatabase)
        return false;
    saveRows();
    return true;
}
