#pragma once

#include "masks/baseobjectmask.h"

#include <QPointer>

class QAction;
class QMenu;
class QTableWidget;

// Base of the masks that edit a list object as a table of cell widgets:
// table row n is sub-index n, sub-index 0 holds the number of rows. New
// rows go below the current one; the first row is never removed; at most
// `maxRows` rows (8-bit sub-indices must not wrap onto sub-index 0).
//
// Saving writes the rows into sub-indices 1 to n (a missing one is made as
// a copy of sub-index 1 first), the count into sub-index 0 and deletes the
// sub-indices above n. A row whose widgets still show what they showed
// after loading keeps the value it was loaded with.
class RowListMask : public BaseObjectMask
{
    Q_OBJECT

public:
    RowListMask(int maxRows, const QString& addText, const QString& deleteText, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

    int maxRows() const { return mMaxRows; }
    QAction* addEntryAction() const { return mAddAction; }
    QAction* deleteEntryAction() const { return mDeleteAction; }
    // The menu of displayContextMenu for a request from `source` (the table
    // or a watched cell widget), with the actions enabled as they apply;
    // null for another source. The caller owns the menu.
    QMenu* createContextMenu(QObject* source);

public slots:
    void addEntry();
    void deleteEntry();
    void displayContextMenu(QPoint point);

protected:
    // Connects the table's context menu and current-row changes.
    void setListTable(QTableWidget* table);
    QTableWidget* listTable() const { return mTable; }
    // A new row at `row` holding `value`; `loaded` marks a row read from
    // the object.
    virtual void insertValueRow(int row, quint32 value, bool loaded) = 0;
    // The value the row's widgets show; false for a row without them.
    virtual bool rowValue(int row, quint32* value) const = 0;
    // The entry text of a value.
    virtual QString entryText(quint32 value) const;
    // Remembers what a loaded row holds and shows (on the row's first
    // cell widget), for saveRows.
    void markLoaded(int row, quint32 stored);
    // A cell widget that raises the context menu and ignores the wheel.
    void watchCellWidget(QWidget* widget);
    void saveRows();
    void updateActions();
    // After rows came or went: the cell widgets take their place in the tab
    // chain row by row, behind the table, and the actions follow the rows.
    void rowsChanged();

private:
    int rowOf(QObject* cellWidget) const;

    QTableWidget* mTable = nullptr;  // a child of the mask
    QPointer<QAction> mAddAction;
    QPointer<QAction> mDeleteAction;
    int mMaxRows = 127;
};
