/*
 * Filters an object tree in place, gives its expansion back afterwards, and turns selection
 * changes into activations while keyboard navigation is on. Filtering records expansion flags in
 * mExpandState, keyed by item pointer; clearing the text reads them back and empties the map. The
 * checkable header action drives the keyboard flag, which is also written to the tool settings.
 */
#include "framework/brisaltreewidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSettings>

#include "toolsettings.h"

BrisalTreeWidget::BrisalTreeWidget(QWidget* parent) : QTreeWidget(parent)
{
    // Connected once for the widget's lifetime; the slot tests mKeyboardNav itself, so switching
    // the mode needs no reconnecting.
    connect(this, &QTreeWidget::itemSelectionChanged, this, &BrisalTreeWidget::itemSelectionHasChanged);
}

BrisalTreeWidget::~BrisalTreeWidget()
{
    mExpandState.clear();
}

QString BrisalTreeWidget::settingKey() const
{
    // The object name is part of the key, so trees with different names keep separate settings.
    return QStringLiteral("%1_KeyboardNav").arg(objectName());
}

void BrisalTreeWidget::addHeaderControls()
{
    QHeaderView* head = header();
    auto* button = new QPushButton(QString(), head);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QHBoxLayout(head);
    layout->setContentsMargins(0, 0, 0, 0);
    button->setMaximumWidth(25);
    button->setFlat(true);
    layout->addWidget(button, 0, Qt::AlignRight | Qt::AlignVCenter);

    auto* menu = new QMenu(this);
    QAction* collapse = menu->addAction(tr("Collapse all"));
    connect(collapse, &QAction::triggered, this, &BrisalTreeWidget::collapseTree);
    QAction* expand = menu->addAction(tr("Expand all"));
    connect(expand, &QAction::triggered, this, &BrisalTreeWidget::expandTree);
    QAction* keyboard = menu->addAction(tr("Keyboard navigation"));
    keyboard->setCheckable(true);
    keyboard->setToolTip(tr("Navigate through the object browser with the keyboard."));
    connect(keyboard, &QAction::toggled, this, &BrisalTreeWidget::enableKeyboardNav);
    button->setMenu(menu);

    QSettings settings = ToolSettings::settings();
    settings.beginGroup(QStringLiteral("Env"));
    const bool stored = settings.value(settingKey(), false).toBool();
    settings.endGroup();
    // Must follow the connect above: a stored true emits toggled and so reaches
    // enableKeyboardNav(), while a stored false changes nothing and leaves mKeyboardNav at its
    // default.
    keyboard->setChecked(stored);
}

void BrisalTreeWidget::itemSelectionHasChanged()
{
    if (mKeyboardNav && currentItem())
        emit itemActivated(currentItem(), 0);
}

void BrisalTreeWidget::enableKeyboardNav(bool enable)
{
    QSettings settings = ToolSettings::settings();
    settings.beginGroup(QStringLiteral("Env"));
    settings.setValue(settingKey(), enable);
    settings.endGroup();
    mKeyboardNav = enable;
}

void BrisalTreeWidget::collapseTree(bool)
{
    collapseAll();
}

void BrisalTreeWidget::expandTree(bool)
{
    expandAll();
}

void BrisalTreeWidget::forgetItem(QTreeWidgetItem* item)
{
    // The map holds raw pointers, so an entry left behind for a deleted item could be taken for a
    // new item at the same address.
    mExpandState.remove(item);
}

void BrisalTreeWidget::setFilter(const QString& text)
{
    if (text.isEmpty()) {
        collapseAll();
        for (int i = 0; i < topLevelItemCount(); ++i)
            restoreItem(topLevelItem(i));
        // filterItem() never overwrites an entry, so the next filter run can only record fresh
        // states from an empty map.
        mExpandState.clear();
        return;
    }
    // One character marks the start of typing, when the expansion is still the user's own. Going
    // back from "ab" to "a" sets it again, but existing entries are kept.
    const bool remember = text.size() == 1;
    for (int i = 0; i < topLevelItemCount(); ++i)
        filterItem(topLevelItem(i), text, remember);
}

void BrisalTreeWidget::restoreItem(QTreeWidgetItem* item)
{
    item->setExpanded(mExpandState.value(item, false));
    item->setHidden(false);
    for (int i = 0; i < item->childCount(); ++i)
        restoreItem(item->child(i));
}

bool BrisalTreeWidget::filterItem(QTreeWidgetItem* item, const QString& text, bool remember)
{
    if (remember && !mExpandState.contains(item))
        mExpandState.insert(item, item->isExpanded());
    const bool matches = item->text(0).contains(text, Qt::CaseInsensitive);
    item->setHidden(!matches);
    if (matches)
        item->setExpanded(true);
    bool childVisible = false;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (filterItem(child, text, remember))
            childVisible = true;
        // Runs after the recursive call, which may just have hidden the child. Only direct
        // children are shown this way: "pdo" on PDO > Mapping > Entry shows Mapping, while Entry
        // stays hidden.
        if (matches) {
            child->setHidden(false);
            child->setExpanded(true);
        }
    }
    // Keeps the path to a deeper match visible even when this item does not match itself.
    if (childVisible) {
        item->setHidden(false);
        item->setExpanded(true);
    }
    return matches || childVisible;
}
