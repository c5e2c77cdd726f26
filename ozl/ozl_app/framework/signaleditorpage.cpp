/*
 * Gives frame editing pages their tree handling, signal table widgets and cell editors. Once
 * followTree() has run, a new current item, a click, an activation or the release of the right
 * button leads to showCurrentTreeItem(), which the derived page implements. mShownSincePress links
 * these paths, so that one press does not show the same frame twice. Item changes the page makes
 * itself go through setCurrentTreeItem() and deleteTreeItem(), which block the tree's signals. A
 * derived page that overrides eventFilter() has to pass the events on to this one.
 */
#include "framework/signaleditorpage.h"

#include "cohelper.h"
#include "framework/numbercelldelegate.h"
#include "framework/variablenamedelegate.h"
#include "guihelper.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

SignalEditorPage::SignalEditorPage(QWidget* parent) : BaseMainForm(parent) {}

ObjectDataBase::ChangeSet SignalEditorPage::reloadOf(quint8 line)
{
    ObjectDataBase::ChangeSet change;
    change.type = ObjectDataBase::DatabaseReloaded;
    change.line = line;
    return change;
}

// ---- the tree ---------------------------------------------------------------------

void SignalEditorPage::followTree(QTreeWidget* tree)
{
    mTree = tree;
    // Mouse events of an item view arrive at its viewport, so the filter has to sit there and not
    // on the tree.
    tree->viewport()->installEventFilter(this);
    connect(tree, &QTreeWidget::currentItemChanged, this, &SignalEditorPage::followCurrentItem);
    connect(tree, &QTreeWidget::itemClicked, this, &SignalEditorPage::treeItemClicked);
    connect(tree, &QTreeWidget::itemActivated, this, &SignalEditorPage::treeItemClicked);
}

void SignalEditorPage::followCurrentItem()
{
    showCurrentTreeItem();
    // Press on another item: the filter clears the flag, the current item changes, the frame is
    // shown here, and the click that follows finds nothing to do. Press on the current item: this
    // slot does not run, the flag stays false and the click shows the frame.
    mShownSincePress = true;
}

void SignalEditorPage::treeItemClicked()
{
    // A press that made the item current has shown it already.
    if (!mShownSincePress)
        showCurrentTreeItem();
    // The flag covers one click or activation: the next one shows the item again, even without a
    // press in between.
    mShownSincePress = false;
}

void SignalEditorPage::setCurrentTreeItem(QTreeWidgetItem* item)
{
    if (!mTree)
        return;
    // Without the blocker followCurrentItem() would run and show the frame again. Other listeners
    // to the tree's signals do not hear of the change either.
    const QSignalBlocker blocker(mTree);
    mTree->setCurrentItem(item);
    if (item)
        mTree->scrollToItem(item);
}

void SignalEditorPage::deleteTreeItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The tree would make a neighbour current, which the panel does not show.
    const bool wasCurrent = mTree && mTree->currentItem() == item;
    {
        const QSignalBlocker blocker(mTree.data());
        delete item;
    }
    // Clears the neighbour the tree has chosen, so that no item is current until the next choice.
    // `wasCurrent` has to be read before the delete, while the item still exists.
    if (wasCurrent)
        setCurrentTreeItem(nullptr);
}

// Only watches the tree: its events go on to the base class and the tree handles them as usual.
// itemClicked reports the left button only, so the release of the right button stands in for it
// and the panel shows the frame the context menu is about.
bool SignalEditorPage::eventFilter(QObject* watched, QEvent* event)
{
    if (mTree && watched == mTree->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            mShownSincePress = false;
        else if (event->type() == QEvent::MouseButtonRelease
                 && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            treeItemClicked();
    } else if (event->type() == QEvent::Wheel && qobject_cast<QComboBox*>(watched)) {
        // Returning true keeps the wheel from the box; the ignored state lets Qt offer the event
        // to the parent widgets, so that the table scrolls instead.
        event->ignore();
        return true;
    }
    return BaseMainForm::eventFilter(watched, event);
}

// ---- actions and messages ---------------------------------------------------------

QAction* SignalEditorPage::makeAction(const QString& text, const std::function<void()>& slot)
{
    // The page owns the action and is the context of the connection, so the slot is not called
    // once the page is gone.
    auto* action = new QAction(text, this);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

QAction* SignalEditorPage::makeSeparator()
{
    auto* action = new QAction(this);
    action->setSeparator(true);
    return action;
}

void SignalEditorPage::execMenu(const QList<QAction*>& actions, QWidget* viewport, const QPoint& pos)
{
    if (!actions.isEmpty())
        QMenu::exec(actions, viewport->mapToGlobal(pos), nullptr, this);
}

void SignalEditorPage::warn(const QString& title, const QString& text)
{
    GuiHelper::showMessageBox(this, title, text, QString(), QMessageBox::Ok, QMessageBox::Warning);
}

// ---- cell widgets -------------------------------------------------------------------

QComboBox* SignalEditorPage::makeTypeBox(const QList<quint16>& codes, bool watched)
{
    auto* box = new QComboBox(this);
    for (quint16 code : codes)
        box->addItem(COHelper::stringDataTypeIndexMap.value(code), int(code));
    box->setFocusPolicy(Qt::ClickFocus);
    if (watched)
        box->installEventFilter(this);
    return box;
}

void SignalEditorPage::setBoxType(QComboBox* box, quint16 code)
{
    int at = box->findData(int(code));
    if (at < 0) {
        // A box of three types gets the unknown code at index 3 (count 4 minus 1). Without the new
        // entry the index would stay -1 and the box would show no type at all.
        box->addItem(COHelper::stringDataTypeIndexMap.value(code, tr("data type %1").arg(code)), int(code));
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

QWidget* SignalEditorPage::makeManagedBox(const QString& toolTip, bool watched,
                                          const std::function<void(bool)>& clicked)
{
    auto* holder = new QWidget(this);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* box = new QCheckBox(holder);
    box->setFocusPolicy(Qt::ClickFocus);
    box->setToolTip(toolTip);
    // Watching only routes the box's events through eventFilter(); this class has no case for a
    // check box, a derived page may add one.
    if (watched)
        box->installEventFilter(this);
    layout->addWidget(box, 0, Qt::AlignCenter);
    // clicked() comes from the user only: filling the table with setChecked() does not call back,
    // as toggled() would.
    connect(box, &QCheckBox::clicked, this, clicked);
    return holder;
}

QCheckBox* SignalEditorPage::managedBoxAt(const QTableWidget* table, int row, int column)
{
    QWidget* holder = table->cellWidget(row, column);
    // The cell widget is the holder of makeManagedBox(), so the box is looked up inside it. A cell
    // without a widget gives null.
    return holder ? holder->findChild<QCheckBox*>() : nullptr;
}

QComboBox* SignalEditorPage::typeBoxAt(const QTableWidget* table, int row, int column)
{
    return qobject_cast<QComboBox*>(table->cellWidget(row, column));
}

int SignalEditorPage::rowOfCellWidget(const QTableWidget* table, int column, QObject* widget)
{
    auto* asWidget = qobject_cast<QWidget*>(widget);
    // Searched anew on each call, since rows move when others are inserted or removed. A type box
    // is the cell widget itself, a managed box is a child of it, hence the two tests; an object
    // that is no widget skips the loop.
    for (int row = 0; asWidget && row < table->rowCount(); ++row) {
        QWidget* cell = table->cellWidget(row, column);
        if (cell && (cell == asWidget || cell->isAncestorOf(asWidget)))
            return row;
    }
    return -1;
}

void SignalEditorPage::guardVariableColumn(QTableWidget* table, int column)
{
    // A second call for the column changes nothing, so the refusal stays connected once and gives
    // one message.
    if (table->itemDelegateForColumn(column))
        return;
    auto* delegate = new VariableNameDelegate(table);
    connect(delegate, &VariableNameDelegate::refused, this, [this](const QString& text) {
        // Told after the editor has closed, not from inside its commit.
        QTimer::singleShot(0, this, [this, text] {
            warn(tr("The variable name has not been changed."),
                 tr("'%1' is no C variable: use an identifier, optionally with members (.name, ->name) or an "
                    "array index ([n]).")
                     .arg(text));
        });
    });
    // The table does not take ownership here; the delegate lives as long as the table because it
    // was created as its child.
    table->setItemDelegateForColumn(column, delegate);
}

void SignalEditorPage::guardNumberColumns(QTableWidget* table, const QList<NumberColumn>& columns)
{
    for (const NumberColumn& entry : columns) {
        // The limits of the first call stay: a later call with another maximum for the same column
        // has no effect.
        if (table->itemDelegateForColumn(entry.column))
            continue;
        auto* delegate = new NumberCellDelegate(entry.maximum, table);
        delegate->setUniqueInColumn(entry.unique);
        table->setItemDelegateForColumn(entry.column, delegate);
    }
}
