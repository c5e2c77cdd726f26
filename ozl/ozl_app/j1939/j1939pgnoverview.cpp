/*
 * Shows the parameter groups of one line in a transmit and a receive table and writes each cell
 * edit straight to the database. Filling runs from lineHandle() or updateData() through
 * fillTable() or updateRow() to setRow(), and editing runs from itemChanged through writeCell() to
 * addPGN(). Code that sets cells itself must block the table's signals first, or its own texts
 * would come back as edits. The number stored under Qt::UserRole in the first column ties a row to
 * its record, and rowOf() relies on the rows being sorted by it.
 */
#include "j1939/j1939pgnoverview.h"

#include "framework/numbercelldelegate.h"
#include "j1939limits.h"
#include "j1939/j1939stackpgns.h"
#include "j1939/sortednumbers.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The values are used as table columns and as indexes into the widths in fillTable(). writeCell()
// checks a range from NameColumn to DescriptionColumn, so the editable columns have to stay next
// to each other.
enum Column { PgnColumn = 0, NameColumn, CycleColumn, InhibitColumn, PriorityColumn, DescriptionColumn };
constexpr int kColumns = 6;

// The delegates get the table as parent because setItemDelegateForColumn() does not take
// ownership; the table deletes them with itself. Their limits have to match the ones writeCell()
// applies.
QTableWidget* makeTable(const char* name, QWidget* parent)
{
    auto* table = new QTableWidget(0, kColumns, parent);
    table->setObjectName(QLatin1String(name));
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setStretchLastSection(true);
    // The times and the priority take what their fields hold.
    for (int column : {CycleColumn, InhibitColumn})
        table->setItemDelegateForColumn(column, new NumberCellDelegate(0xFFFF, table));
    table->setItemDelegateForColumn(PriorityColumn, new NumberCellDelegate(J1939Limits::PriorityMax, table));
    return table;
}

QTableWidgetItem* textItem(const QString& text)
{
    return new QTableWidgetItem(text);
}

} // namespace

J1939PgnOverview::J1939PgnOverview(QWidget* parent) : BaseMainForm(parent)
{
    setObjectName(QStringLiteral("J1939PgnOverview"));
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    gbTx = new QGroupBox(tr("Transmit PGNs"), this);
    gbTx->setObjectName(QStringLiteral("gbTx"));
    auto* tx = new QVBoxLayout(gbTx);
    tx->setObjectName(QStringLiteral("vl_tx"));
    tableOverviewTx = makeTable("tableOverviewTx", gbTx);
    tx->addWidget(tableOverviewTx);
    layout->addWidget(gbTx);
    gbRx = new QGroupBox(tr("Receive PGNs"), this);
    gbRx->setObjectName(QStringLiteral("gbRx"));
    auto* rx = new QVBoxLayout(gbRx);
    rx->setObjectName(QStringLiteral("vl_rx"));
    tableOverviewRx = makeTable("tableOverviewRx", gbRx);
    rx->addWidget(tableOverviewRx);
    layout->addWidget(gbRx);
    tableOverviewTx->setHorizontalHeaderLabels({tr("PGN"), tr("Name"), tr("Cycle Time (ms)"), tr("Inhibit Time (ms)"),
                                                tr("Priority"), tr("Description")});
    tableOverviewRx->setHorizontalHeaderLabels({tr("PGN"), tr("Name"), tr("Monitoring Time (ms)"),
                                                tr("Inhibit Time (ms)"), tr("Priority"), tr("Description")});
    // fillTable() and updateRow() both test this list, so a group left out at filling does not
    // come back when a change of it is reported.
    mHiddenPgns = J1939StackPgns::fixedPgns();
    connect(tableOverviewTx, &QTableWidget::itemChanged, this, &J1939PgnOverview::on_tableOverviewTx_itemChanged);
    connect(tableOverviewRx, &QTableWidget::itemChanged, this, &J1939PgnOverview::on_tableOverviewRx_itemChanged);
}

J1939PgnOverview::~J1939PgnOverview() = default;

// Every value other than receive gives the transmit table, so a caller with an unchecked direction
// has to test it first, as updateRow() does.
QTableWidget* J1939PgnOverview::table(quint8 direction) const
{
    return direction == ObjectDataBase::DirectionReceive ? tableOverviewRx : tableOverviewTx;
}

// The line is remembered even without a database, so a later reload fills the tables for the right
// one.
void J1939PgnOverview::lineHandle(quint8 currentLine)
{
    mLine = currentLine;
    if (mDatabase)
        fillTables();
}

// Nothing is left to save here, since writeCell() stores each edit as it is made.
void J1939PgnOverview::saveData() {}

void J1939PgnOverview::handleExpertMode(bool) {}

void J1939PgnOverview::updateData(ObjectDataBase::ChangeSet modification)
{
    if (!mDatabase)
        return;
    switch (modification.type) {
    case ObjectDataBase::J1939SettingsChanged:
    case ObjectDataBase::DatabaseReloaded:
        fillTables();
        break;
    case ObjectDataBase::PGNChanged:
    case ObjectDataBase::PGNRemoved:
        // One group changed: its row follows, the tables are not filled anew.
        if (modification.line == mLine)
            updateRow(modification.direction, modification.pgn);
        break;
    default:
        break;
    }
}

// ---- filling ------------------------------------------------------------------

void J1939PgnOverview::fillTables()
{
    fillTable(ObjectDataBase::DirectionTransmit);
    fillTable(ObjectDataBase::DirectionReceive);
}

void J1939PgnOverview::fillTable(quint8 direction)
{
    QTableWidget* target = table(direction);
    // Without the blocker each item set below would emit itemChanged, and writeCell() would write
    // the value just read back to the database. Signals return to their former state when the
    // function ends.
    const QSignalBlocker blocker(target);
    target->setRowCount(0);
    const int widths[kColumns] = {90, 150, 130, 120, 60, 200};
    for (int column = 0; column < kColumns; ++column)
        target->setColumnWidth(column, widths[column]);
    // The records are collected before any row exists, so a group whose data cannot be read leaves
    // no empty row. rowOf() reads the first cell of a row without a null check and would fail on
    // such a gap.
    QList<QPair<quint32, ObjectDataBase::PGN>> rows;
    for (quint32 pgn : mDatabase->getPGNs(mLine, direction, false)) {
        if (mHiddenPgns.contains(pgn))
            continue;
        ObjectDataBase::PGN record;
        if (mDatabase->getPGNData(mLine, pgn, direction, record))
            rows.append({pgn, record});
    }
    target->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row)
        setRow(target, row, rows.at(row).first, rows.at(row).second);
    // The numbers stay on one line where 90 pixels are too few for them.
    target->resizeColumnToContents(PgnColumn);
    // Fitting to the contents can also make the column narrower than its default. Contents of 70
    // pixels give 90 here, while 130 pixels stay 130.
    target->setColumnWidth(PgnColumn, qMax(widths[PgnColumn], target->columnWidth(PgnColumn)));
}

// The row must already exist and the caller must have blocked the table's signals. setItem()
// replaces and deletes the items that were there, so pointers to old cells of this row are invalid
// afterwards.
void J1939PgnOverview::setRow(QTableWidget* target, int row, quint32 pgn, const ObjectDataBase::PGN& record)
{
    // PGN 65226 is shown as "65226 (0xfeca)". The text is for reading only; code takes the number
    // from Qt::UserRole.
    auto* number = textItem(QStringLiteral("%1 (0x%2)").arg(pgn).arg(pgn, 0, 16));
    // Without the editable flag the number cannot be changed in place, which keeps the row tied to
    // its record.
    number->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    number->setData(Qt::UserRole, pgn);
    target->setItem(row, PgnColumn, number);
    target->setItem(row, NameColumn, textItem(record.name));
    target->setItem(row, CycleColumn, textItem(QString::number(record.cycletime_ms)));
    target->setItem(row, InhibitColumn, textItem(QString::number(record.inhibittime_ms)));
    target->setItem(row, PriorityColumn, textItem(QString::number(record.priority)));
    target->setItem(row, DescriptionColumn, textItem(record.desc));
}

int J1939PgnOverview::rowOf(QTableWidget* target, quint32 pgn, bool* found) const
{
    return findSortedNumber(
        target->rowCount(), [target](int row) { return target->item(row, PgnColumn)->data(Qt::UserRole).toUInt(); },
        pgn, found);
}

// The database decides what happens, not the kind of change: no record removes the row, an unknown
// group is inserted, a known one is overwritten. With rows 100 and 300, a new group 200 gets index
// 1 from rowOf() and lands between them, which keeps the order the search needs.
void J1939PgnOverview::updateRow(quint8 direction, quint32 pgn)
{
    if (direction != ObjectDataBase::DirectionTransmit && direction != ObjectDataBase::DirectionReceive)
        return;
    if (mHiddenPgns.contains(pgn))
        return;
    QTableWidget* target = table(direction);
    const QSignalBlocker blocker(target);
    bool found = false;
    const int row = rowOf(target, pgn, &found);
    ObjectDataBase::PGN record;
    if (!mDatabase->getPGNData(mLine, pgn, direction, record)) {
        if (found)
            target->removeRow(row);
        return;
    }
    // The new row has no items until setRow() fills it, so no search may come between the two
    // calls.
    if (!found)
        target->insertRow(row);
    setRow(target, row, pgn, record);
}

// ---- editing ------------------------------------------------------------------

void J1939PgnOverview::on_tableOverviewTx_itemChanged(QTableWidgetItem* item)
{
    writeCell(ObjectDataBase::DirectionTransmit, item);
}

void J1939PgnOverview::on_tableOverviewRx_itemChanged(QTableWidgetItem* item)
{
    writeCell(ObjectDataBase::DirectionReceive, item);
}

// Reads the whole record, changes the one field of the edited column and stores the record again,
// so the other fields keep their values. Edits of a group that is no longer in the database are
// dropped.
void J1939PgnOverview::writeCell(quint8 direction, QTableWidgetItem* item)
{
    if (!mDatabase || !item || item->column() < NameColumn || item->column() > DescriptionColumn)
        return;
    QTableWidget* target = table(direction);
    const QTableWidgetItem* number = target->item(item->row(), PgnColumn);
    if (!number)
        return;
    const quint32 pgn = number->data(Qt::UserRole).toUInt();
    ObjectDataBase::PGN record;
    if (!mDatabase->getPGNData(mLine, pgn, direction, record))
        return;
    const QString text = item->text();
    // On unreadable or too large text `value` becomes 0 and the result is false, so the caller has
    // to test the result before using the number.
    const auto numberOf = [&text](quint32 limit, quint32* value) {
        const std::optional<quint64> read = NumberCellDelegate::read(text, limit);
        *value = quint32(read.value_or(0));
        return read.has_value();
    };
    quint32 value = 0;
    switch (item->column()) {
    case NameColumn:
        record.name = text;
        break;
    case DescriptionColumn:
        record.desc = text;
        break;
    case CycleColumn:
    case InhibitColumn:
    case PriorityColumn: {
        // The delegate has the same limits, but itemChanged also fires for text set without its
        // editor, so the check is made here as well. For a time, 65535 is accepted and 65536 is
        // refused.
        const quint32 limit = item->column() == PriorityColumn ? J1939Limits::PriorityMax : 0xFFFF;
        if (!numberOf(limit, &value)) {
            // A number the field cannot hold is refused: the cell shows
            // the stored value again.
            const quint32 stored = item->column() == CycleColumn     ? record.cycletime_ms
                                   : item->column() == InhibitColumn ? record.inhibittime_ms
                                                                     : record.priority;
            // Putting the old text back would otherwise emit itemChanged and enter writeCell() a
            // second time.
            const QSignalBlocker blocker(target);
            item->setText(QString::number(stored));
            return;
        }
        // The casts of the two times lose nothing, because the limit of 0xFFFF was checked above.
        if (item->column() == CycleColumn)
            record.cycletime_ms = quint16(value);
        else if (item->column() == InhibitColumn)
            record.inhibittime_ms = quint16(value);
        else
            record.priority = quint8(value);
        break;
    }
    default:
        return;
    }
    mDatabase->addPGN(mLine, pgn, record);
}
