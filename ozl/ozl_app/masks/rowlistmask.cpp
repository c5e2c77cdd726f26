/*
 * Implements row editing for list objects: inserting, deleting, the context menu and writing the
 * table back. A derived mask hands over its table with setListTable, creates rows in
 * insertValueRow and reports what they show through rowValue. Adding and deleting act on the
 * table's current row and end in rowsChanged, which renews the tab chain and the actions. Loading
 * can leave two properties on a row's first cell widget, and saveRows compares them with what the
 * widgets show to decide which value to write.
 */
#include "masks/rowlistmask.h"

#include "framework/focuschain.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableWidget>

namespace {

// Both properties sit on the row's first cell widget rather than in a list by row number, so they
// stay with the row when others are inserted or deleted above it.
const char kStoredProperty[] = "storedEntry";
const char kShownProperty[] = "shownEntry";

}  // namespace

RowListMask::RowListMask(int maxRows, const QString& addText, const QString& deleteText, QWidget* parent)
    : BaseObjectMask(parent), mMaxRows(maxRows)
{
    mAddAction = new QAction(addText, this);
    connect(mAddAction, &QAction::triggered, this, &RowListMask::addEntry);
    mDeleteAction = new QAction(deleteText, this);
    connect(mDeleteAction, &QAction::triggered, this, &RowListMask::deleteEntry);
}

void RowListMask::setListTable(QTableWidget* table)
{
    mTable = table;
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, &RowListMask::displayContextMenu);
    connect(table, &QTableWidget::currentCellChanged, this, [this] { updateActions(); });
    // A click on a row header makes the row current, and the view then hands
    // the focus to the current cell's widget. The click chose a row, so the
    // table takes the focus: Delete then removes that row. A click into a
    // cell widget still edits there.
    connect(table->verticalHeader(), &QHeaderView::sectionPressed, table,
            [table] { table->setFocus(Qt::MouseFocusReason); });
    table->installEventFilter(this);
    updateActions();
}

void RowListMask::updateActions()
{
    const int current = mTable ? mTable->currentRow() : -1;
    // Without a table, current is -1 and the first test fails, so mTable is not dereferenced.
    mAddAction->setEnabled(current >= 0 && mTable->rowCount() < mMaxRows);
    mDeleteAction->setEnabled(current > 0);
}

void RowListMask::rowsChanged()
{
    if (mTable)
        FocusChain::followTable(mTable);
    updateActions();
}

void RowListMask::addEntry()
{
    if (!mTable)
        return;
    const int current = mTable->currentRow();
    if (current < 0 || mTable->rowCount() >= mMaxRows)
        return;
    insertValueRow(current + 1, 0, false);
    rowsChanged();
}

void RowListMask::deleteEntry()
{
    if (!mTable)
        return;
    const int current = mTable->currentRow();
    // The Delete key calls this slot directly, past the disabled action, so row 0 and "no current
    // row" (-1) must be refused here as well.
    if (current <= 0)
        return;
    mTable->removeRow(current);
    rowsChanged();
}

// Compares pointers, so only the widget set on a cell matches; a child inside it gives -1. The
// table must be set before the call.
int RowListMask::rowOf(QObject* cellWidget) const
{
    for (int row = 0; row < mTable->rowCount(); ++row) {
        for (int column = 0; column < mTable->columnCount(); ++column) {
            if (mTable->cellWidget(row, column) == cellWidget)
                return row;
        }
    }
    return -1;
}

QMenu* RowListMask::createContextMenu(QObject* source)
{
    if (!mTable || !source)
        return nullptr;
    if (source != mTable) {
        const int row = rowOf(source);
        if (row < 0)
            return nullptr;
        // Both actions work on the current row, so the row of the clicked widget must become
        // current first. The current column is kept, or 0 is taken if there is none.
        mTable->selectRow(row);
        mTable->setCurrentCell(row, mTable->currentColumn() < 0 ? 0 : mTable->currentColumn());
    }
    updateActions();
    auto* menu = new QMenu(this);
    menu->addAction(mAddAction);
    menu->addAction(mDeleteAction);
    return menu;
}

void RowListMask::displayContextMenu(QPoint point)
{
    // The sender exists only while a signal is being delivered; a direct call gets null here and
    // shows no menu.
    QObject* source = sender();
    QMenu* menu = createContextMenu(source);
    if (!menu)
        return;
    // The table reports the position in viewport coordinates, a cell widget in its own.
    auto* widget = source == mTable ? mTable->viewport() : qobject_cast<QWidget*>(source);
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(widget->mapToGlobal(point));
}

void RowListMask::watchCellWidget(QWidget* widget)
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this, &RowListMask::displayContextMenu);
    widget->installEventFilter(this);
}

bool RowListMask::eventFilter(QObject* watched, QEvent* event)
{
    // Delete in the table removes the current entry, as "Delete entry" does.
    if (watched == mTable && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteEntry();
        return true;
    }
    // The wheel event goes to the mask instead of the cell widget, so a widget such as a spin box
    // does not change its value while the user scrolls.
    if (event->type() == QEvent::Wheel && watched != this && mTable && rowOf(watched) >= 0) {
        QCoreApplication::sendEvent(this, event);
        return true;
    }
    return BaseObjectMask::eventFilter(watched, event);
}

// Must run once the row's widgets show the loaded value, because that reading is what saveRows
// compares with. A row that cannot be read stays unmarked.
void RowListMask::markLoaded(int row, quint32 stored)
{
    QWidget* first = mTable->cellWidget(row, 0);
    quint32 shown = 0;
    if (!first || !rowValue(row, &shown))
        return;
    first->setProperty(kStoredProperty, stored);
    first->setProperty(kShownProperty, shown);
}

QString RowListMask::entryText(quint32 value) const
{
    return hexText(value, 4);
}

void RowListMask::saveRows()
{
    if (!mDatabase || !mTable)
        return;
    const int rows = mTable->rowCount();
    // Row 254 is the last one written, as sub-index 255; row 255 would wrap to sub-index 0.
    for (int row = 0; row < rows && row < 255; ++row) {
        quint32 value = 0;
        if (!rowValue(row, &value))
            continue;
        const QWidget* first = mTable->cellWidget(row, 0);
        // Keeps a stored value the widgets cannot show in full: if 0x12345 was loaded and shown as
        // 0x2345, an untouched row writes 0x12345 again.
        if (first && first->property(kShownProperty).isValid() && first->property(kShownProperty).toUInt() == value)
            value = first->property(kStoredProperty).toUInt();
        const quint8 sub = quint8(row + 1);
        if (!mDatabase->existsSubIndex(mLine, mObjectIndex, sub))
            mDatabase->copySubIndex(mLine, mObjectIndex, 1, sub);
        writeNumber(sub, value, entryText(value));
    }
    writeEntryCount(rows);
}
