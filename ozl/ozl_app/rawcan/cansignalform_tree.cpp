// The CAN-ID tree of the raw CAN page (transmit and receive sections, how
// the current item is told apart) and the overview tab.
#include "rawcan/cansignalform.h"

#include "framework/numbercelldelegate.h"
#include "rawcan/cansignalformui.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSet>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// Shows the CAN-IDs of one line twice, as a tree with a transmit and a receive section and as two
// overview tables, and keeps both views in step with the database. Tree items and overview rows
// carry the full CAN-ID value, extended bit included, in Qt::UserRole, and lookups use that value
// and not the visible text. updateTree() and fillOverviewTables() rebuild everything, while
// addTreeItem() and updateOverviewRow() change a single entry. An edit in the overview is written
// at once and then carried over to the tree and, for the shown CAN-ID, to the panel.
const Qt::ItemFlags kTreeReadOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
const Qt::ItemFlags kTreeEditable = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
// The columns from NameCell to DescCell are the editable ones; setOverviewRow() and
// overviewItemChanged() both rely on their being contiguous and in this order.
enum OverviewColumn { IdCell = 0, FormatCell, NameCell, CycleCell, InhibitCell, DescCell };

// Section items do not set this role and give 0, which is also a possible CAN-ID, so the item's
// kind has to be checked first where a section may come in.
quint32 itemValue(const QTreeWidgetItem* item)
{
    return item->data(0, Qt::UserRole).toUInt();
}

QTreeWidgetItem* sectionItem(const QString& text, CANSignalForm::ItemKind kind)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    QFont font = item->font(0);
    font.setWeight(QFont::Normal);
    item->setFont(0, font);
    item->setData(0, CANSignalForm::KindRole, int(kind));
    return item;
}

QColor itemColour(quint32 canId)
{
    return (canId & CANSignalForm::ExtendedBit) ? QColor(Qt::darkGreen) : QColor(Qt::black);
}

// Keeps the database's snapshot while a whole line is read: the readers
// answer from records read in one statement per table.
class SnapshotScope
{
public:
    // The pointer is used without a check, so callers test mDatabase before they create the scope.
    // The destructor detaches on every way out of the calling function.
    explicit SnapshotScope(ObjectDataBase* db) : mDatabase(db) { mDatabase->attachSnapshot(); }
    ~SnapshotScope() { mDatabase->detachSnapshot(); }
    // A copy would detach the same snapshot a second time.
    SnapshotScope(const SnapshotScope&) = delete;
    SnapshotScope& operator=(const SnapshotScope&) = delete;

private:
    ObjectDataBase* mDatabase;
};

} // namespace

QString CANSignalForm::itemText(quint32 canId, const QString& name)
{
    // The extended bit is a marker and not part of the shown number: 0x20000123 becomes "ID ext
    // 291 (0x123)". The name is inserted last, so a "%1" inside it is not taken for a placeholder.
    const quint32 id = canId & ~ExtendedBit;
    return QCoreApplication::translate("CANSignalForm", "ID %1 %2 (0x%3) - %4")
        .arg((canId & ExtendedBit) ? QStringLiteral("ext") : QStringLiteral("std"))
        .arg(id)
        .arg(id, 0, 16)
        .arg(name);
}

// Null when the direction has no such CAN-ID or the tree was not built yet. Any direction other
// than receive searches the transmit section.
QTreeWidgetItem* CANSignalForm::canIdItem(quint8 direction, quint32 canId) const
{
    QTreeWidgetItem* section = direction == ObjectDataBase::DirectionReceive ? mRxRoot : mTxRoot;
    if (!section)
        return nullptr;
    for (int i = 0; i < section->childCount(); ++i) {
        if (itemValue(section->child(i)) == canId)
            return section->child(i);
    }
    return nullptr;
}

void CANSignalForm::updateTree()
{
    if (!mDatabase)
        return;
    QTreeWidget* tree = ui->treeWidget;
    bool transmitOpen = false;
    bool receiveOpen = false;
    QSet<quint32> expanded;
    // Everything to be restored is read before clear(), which deletes the items. On the first
    // build there are no sections yet, and both start closed.
    if (mTxRoot && mRxRoot) {
        transmitOpen = mTxRoot->isExpanded();
        receiveOpen = mRxRoot->isExpanded();
        for (QTreeWidgetItem* section : {mTxRoot, mRxRoot}) {
            for (int i = 0; i < section->childCount(); ++i) {
                if (section->child(i)->isExpanded())
                    expanded.insert(itemValue(section->child(i)));
            }
        }
    }
    const bool currentIsSection = tree->currentItem() && !tree->currentItem()->parent();
    const bool currentIsReceiveSection = tree->currentItem() == mRxRoot;

    // The rebuild moves no current item: the panel keeps what it shows.
    const QSignalBlocker blocker(tree);
    tree->clear();
    // clear() has deleted the old sections, so both pointers are replaced before anything uses
    // them again.
    mTxRoot = sectionItem(tr("Transmit CAN-IDs"), TransmitSection);
    mRxRoot = sectionItem(tr("Receive CAN-IDs"), ReceiveSection);
    tree->insertTopLevelItems(0, {mTxRoot, mRxRoot});
    const SnapshotScope snapshot(mDatabase);
    for (QTreeWidgetItem* section : {mTxRoot, mRxRoot}) {
        const quint8 direction =
            section == mTxRoot ? ObjectDataBase::DirectionTransmit : ObjectDataBase::DirectionReceive;
        QList<QTreeWidgetItem*> children;
        for (quint32 id : mDatabase->getCANIDs(mLine, direction)) {
            auto* child = new QTreeWidgetItem(QStringList{itemText(id, mDatabase->getCANIDName(mLine, id, direction))});
            child->setData(0, Qt::UserRole, id);
            child->setData(0, KindRole, int(CanIdItem));
            child->setForeground(0, itemColour(id));
            children << child;
        }
        section->addChildren(children);
        // Expanding works only on items that already belong to a tree, hence a second pass after
        // addChildren(). The sections are opened after their children are in for the same care
        // with order.
        for (QTreeWidgetItem* child : qAsConst(children)) {
            if (expanded.contains(itemValue(child)))
                child->setExpanded(true);
        }
    }
    mTxRoot->setExpanded(transmitOpen);
    mRxRoot->setExpanded(receiveOpen);
    // The shown CAN-ID's item is current again, else the section that was.
    QTreeWidgetItem* again = nullptr;
    // If the shown CAN-ID no longer exists, canIdItem() gives null and no item becomes current.
    if (mCurrentCanId != NoCanId)
        again = canIdItem(mShownDirection, mCurrentCanId);
    else if (currentIsSection)
        again = currentIsReceiveSection ? mRxRoot : mTxRoot;
    setCurrentTreeItem(again);
}

void CANSignalForm::addTreeItem(quint8 direction, quint32 canId)
{
    QTreeWidgetItem* section = direction == ObjectDataBase::DirectionReceive ? mRxRoot : mTxRoot;
    if (!section || !mDatabase)
        return;
    const QString text = itemText(canId, mDatabase->getCANIDName(mLine, canId, direction));
    // An existing entry only gets its new text, so its place, expansion and selection stay.
    if (QTreeWidgetItem* item = canIdItem(direction, canId)) {
        if (item->text(0) != text)
            item->setText(0, text);
        return;
    }
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, Qt::UserRole, canId);
    item->setData(0, KindRole, int(CanIdItem));
    item->setForeground(0, itemColour(canId));
    // In ascending order, as the tree is built.
    int at = 0;
    // With 0x100 and 0x300 present, 0x200 goes to index 1. Extended identifiers carry bit
    // 0x20000000 in the compared value and so come after all standard ones.
    while (at < section->childCount() && itemValue(section->child(at)) < canId)
        ++at;
    section->insertChild(at, item);
}

int CANSignalForm::getTreeItemType() const
{
    const QTreeWidgetItem* item = ui->treeWidget->currentItem();
    if (!item)
        return NoItem;
    const int kind = item->data(0, KindRole).toInt();
    // A top-level item is a section, and any kind other than transmit counts as receive.
    if (!item->parent())
        return kind == TransmitSection ? TransmitSection : ReceiveSection;
    return kind == CanIdItem ? CanIdItem : OtherItem;
}

int CANSignalForm::getDirection() const
{
    const QTreeWidgetItem* item = ui->treeWidget->currentItem();
    if (!item)
        return 0;
    // A CAN-ID item takes its direction from the section above it; a section answers for itself.
    // The result is 1 for transmit, 2 for receive and 0 without a current item.
    const QTreeWidgetItem* section = item->parent() ? item->parent() : item;
    return section->data(0, KindRole).toInt() == TransmitSection ? 1 : 2;
}

quint32 CANSignalForm::getSelectedCANID()
{
    const int section = getDirection();
    // Both members are set even when NoCanId is returned, so a selected section still determines
    // the direction. Without a current item the direction becomes receive.
    mTransmitSection = section == 1;
    mDirection = section == 1 ? ObjectDataBase::DirectionTransmit : ObjectDataBase::DirectionReceive;
    if (getTreeItemType() != CanIdItem)
        return NoCanId;
    return itemValue(ui->treeWidget->currentItem());
}

// ---- overview ---------------------------------------------------------------------

void CANSignalForm::fillOverviewTables()
{
    if (!mDatabase)
        return;
    // One snapshot covers both tables.
    const SnapshotScope snapshot(mDatabase);
    fillOverviewTable(ui->tableOverviewTx, ObjectDataBase::DirectionTransmit);
    fillOverviewTable(ui->tableOverviewRx, ObjectDataBase::DirectionReceive);
}

void CANSignalForm::fillOverviewTable(QTableWidget* table, quint8 direction)
{
    guardNumberColumns(table, {{CycleCell, 0xFFFF}, {InhibitCell, 0xFFFF}});
    // Without this, filling the cells would arrive in overviewItemChanged() as edits and be
    // written back to the database.
    const QSignalBlocker blocker(table);
    table->setRowCount(0);
    const int widths[] = {80, 50, 150, 130, 120, 200};
    for (int column = 0; column < 6; ++column)
        table->setColumnWidth(column, widths[column]);
    QList<ObjectDataBase::CANID> records;
    for (quint32 id : mDatabase->getCANIDs(mLine, direction)) {
        ObjectDataBase::CANID record;
        if (mDatabase->getCANIDData(mLine, id, direction, record)) {
            record.id = id;
            records << record;
        }
    }
    // Sized after reading, so a CAN-ID whose record could not be read leaves no blank row.
    table->setRowCount(int(records.size()));
    for (int row = 0; row < records.size(); ++row)
        setOverviewRow(table, row, records.at(row));
}

// Replaces the items of the row. QTableWidget deletes the old ones, so pointers to them are
// invalid after this call.
void CANSignalForm::setOverviewRow(QTableWidget* table, int row, const ObjectDataBase::CANID& record)
{
    const quint32 id = record.id & ~ExtendedBit;
    auto* number = new QTableWidgetItem(QStringLiteral("0x%1").arg(id, 0, 16));
    number->setData(Qt::UserRole, record.id);
    number->setFlags(kTreeReadOnly);
    table->setItem(row, IdCell, number);
    auto* format = new QTableWidgetItem((record.id & ExtendedBit) ? QStringLiteral("ext") : QStringLiteral("std"));
    format->setFlags(kTreeReadOnly);
    table->setItem(row, FormatCell, format);
    // Starts at NameCell, so column 3, CycleCell, takes texts[1].
    const QString texts[] = {record.name, QString::number(record.cycletime_ms), QString::number(record.inhibittime_ms),
                             record.desc};
    for (int column = NameCell; column <= DescCell; ++column) {
        auto* item = new QTableWidgetItem(texts[column - NameCell]);
        item->setFlags(kTreeEditable);
        table->setItem(row, column, item);
    }
}

// Refreshes the row of one CAN-ID or inserts it in ascending order. With rows 0x100 and 0x300,
// 0x200 stops at row 1 and is inserted there, while 0x300 stops at row 1 and is replaced. The
// caller has to make sure that mDatabase is set.
void CANSignalForm::updateOverviewRow(quint8 direction, quint32 canId)
{
    QTableWidget* table =
        direction == ObjectDataBase::DirectionReceive ? ui->tableOverviewRx : ui->tableOverviewTx;
    ObjectDataBase::CANID record;
    if (!mDatabase->getCANIDData(mLine, canId, direction, record))
        return;
    record.id = canId;
    const QSignalBlocker blocker(table);
    int row = 0;
    while (row < table->rowCount() && table->item(row, IdCell)
           && table->item(row, IdCell)->data(Qt::UserRole).toUInt() < canId)
        ++row;
    const bool present = row < table->rowCount() && table->item(row, IdCell)
                         && table->item(row, IdCell)->data(Qt::UserRole).toUInt() == canId;
    if (!present)
        table->insertRow(row);
    setOverviewRow(table, row, record);
}

void CANSignalForm::on_tableOverviewTx_itemChanged(QTableWidgetItem* item)
{
    overviewItemChanged(ui->tableOverviewTx, ObjectDataBase::DirectionTransmit, item);
}

void CANSignalForm::on_tableOverviewRx_itemChanged(QTableWidgetItem* item)
{
    overviewItemChanged(ui->tableOverviewRx, ObjectDataBase::DirectionReceive, item);
}

void CANSignalForm::overviewItemChanged(QTableWidget* table, quint8 direction, QTableWidgetItem* item)
{
    if (!mDatabase || !item || item->column() < NameCell || item->column() > DescCell)
        return;
    const QTableWidgetItem* number = table->item(item->row(), IdCell);
    if (!number)
        return;
    const quint32 id = number->data(Qt::UserRole).toUInt();
    // The same identifier can stand in both directions, so the value alone does not identify the
    // shown one.
    const bool shown = id == mCurrentCanId && direction == mShownDirection;
    // Edits typed into the panel of the same CAN-ID go first.
    if (shown)
        saveCANIDData();
    // Read only after the panel was saved: a record read earlier would lack those edits and undo
    // them when it is written below.
    ObjectDataBase::CANID record;
    if (!mDatabase->getCANIDData(mLine, id, direction, record))
        return;
    record.id = id;
    const QString text = item->text();
    bool ok = true;
    switch (item->column()) {
    case NameCell:
        record.name = text;
        break;
    case CycleCell:
    case InhibitCell: {
        const std::optional<quint64> value = NumberCellDelegate::read(text, 0xFFFF);
        ok = value.has_value();
        // The conditional picks the field to assign; an unreadable text leaves the record
        // untouched.
        if (ok)
            (item->column() == CycleCell ? record.cycletime_ms : record.inhibittime_ms) = quint16(*value);
        break;
    }
    default:
        record.desc = text;
        break;
    }
    if (!ok) {
        // Not a time in milliseconds (0 to 65535): the stored value stays.
        updateOverviewRow(direction, id);
        // The refresh has replaced the row's items, `item` among them, so nothing may use it from
        // here on.
        return;
    }
    mDatabase->addCANID(mLine, id, record);
    // The tree shows only the name besides the identifier. addTreeItem() reads that name from the
    // database, so it has to follow addCANID().
    if (item->column() == NameCell)
        addTreeItem(direction, id);
    if (shown) {
        // The panel shows what is stored now; the element rows stay.
        const QSignalBlocker name(ui->edtCANIDName);
        // Blocked because setting the text would otherwise run the handler for typed names.
        ui->edtCANIDName->setText(record.name);
        ui->txtCANIDDescription->setPlainText(record.desc);
        ui->tableWidget->item(0, 0)->setText(QString::number(record.cycletime_ms));
        ui->tableWidget->item(1, 0)->setText(QString::number(record.inhibittime_ms));
        mLoadedCanId = record;
    }
}
