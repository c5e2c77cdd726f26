#pragma once

#include "framework/basemainform.h"

#include <QList>
#include <QPointer>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// What the pages that edit frames and their signals share (the PGN and SPN
// editor, the raw CAN editor): a tree of the line's frames whose current
// item is always the frame the panel shows, the context menus and their
// actions, the cell widgets of the signal table (data type box, managed
// variable box), the editors of its variable and number cells and the
// warnings of the page.
class SignalEditorPage : public BaseMainForm
{
    Q_OBJECT

public:
    explicit SignalEditorPage(QWidget* parent = nullptr);

protected:
    // A click on or an activation of the tree's current item: shows it when
    // the panel does not show it yet since the last press of the mouse.
    void treeItemClicked();
    // The panel stores the frame it shows and shows the current item's.
    virtual void showCurrentTreeItem() = 0;

    // The change set that makes the page show a line anew.
    static ObjectDataBase::ChangeSet reloadOf(quint8 line);

    // The page follows the tree's current item from now on.
    void followTree(QTreeWidget* tree);
    // Sets the current item without showing it (the panel shows its frame
    // already); null clears it.
    void setCurrentTreeItem(QTreeWidgetItem* item);
    // Deletes an item without moving the panel to another one.
    void deleteTreeItem(QTreeWidgetItem* item);

    QAction* makeAction(const QString& text, const std::function<void()>& slot);
    QAction* makeSeparator();
    // Opens the menu of the actions at `pos` of the viewport; nothing when
    // there are none.
    void execMenu(const QList<QAction*>& actions, QWidget* viewport, const QPoint& pos);
    void warn(const QString& title, const QString& text);

    // A data type box of the codes (names of the CANopen support library),
    // with click focus; a watched box ignores the mouse wheel, so that
    // scrolling the table never changes a type.
    QComboBox* makeTypeBox(const QList<quint16>& codes, bool watched);
    // Shows the code; a code the box does not offer is added and kept.
    static void setBoxType(QComboBox* box, quint16 code);
    // A check box centred in a cell widget; clicks go to `clicked`.
    QWidget* makeManagedBox(const QString& toolTip, bool watched, const std::function<void(bool)>& clicked);
    static QCheckBox* managedBoxAt(const QTableWidget* table, int row, int column);
    static QComboBox* typeBoxAt(const QTableWidget* table, int row, int column);
    // The row whose cell widget in the column is the widget or holds it; -1.
    static int rowOfCellWidget(const QTableWidget* table, int column, QObject* widget);
    // The column takes C variables only; a refused text is told the user.
    void guardVariableColumn(QTableWidget* table, int column);
    // The columns take numbers from 0 to their maximum only (see
    // NumberCellDelegate).
    struct NumberColumn
    {
        int column;
        quint64 maximum;
        bool unique = false;  // no two rows hold the same number
    };
    static void guardNumberColumns(QTableWidget* table, const QList<NumberColumn>& columns);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followCurrentItem();
    void followEvent();

    QPointer<QTreeWidget> mTree;
    // The panel shows the current item since the last mouse press on the
    // tree: a click or activation that follows has nothing to show anew.
    bool mShownSincePress = false;
};
