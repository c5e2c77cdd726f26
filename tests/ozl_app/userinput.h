#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QPoint>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QWidget>

// Mouse clicks and keys as a user gives them: a click lands on the widget
// under the pointer (a cell widget, the inner line edit of a spin box), and
// keys go to the widget that has the focus. The window must be active
// (QTest::qWaitForWindowActive) for the focus to be set.
namespace UserInput {

// Clicks at `pos` of `area` on the innermost visible widget there.
inline void clickAt(QWidget* area, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = area->childAt(pos);
    if (!target)
        target = area;
    QTest::mouseClick(target, button, modifiers, target->mapFrom(area, pos));
}

// Clicks the header of `row`.
inline void clickRowHeader(QTableView* table, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QHeaderView* header = table->verticalHeader();
    table->scrollTo(table->model()->index(row, 0));
    const QPoint centre(header->width() / 2, header->sectionViewportPosition(row) + header->sectionSize(row) / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, centre);
}

// Clicks the middle of a cell (or an item of a tree or list), on the cell
// widget when it has one.
inline void clickIndex(QAbstractItemView* view, const QModelIndex& index, Qt::MouseButton button = Qt::LeftButton)
{
    view->scrollTo(index);
    clickAt(view->viewport(), view->visualRect(index).center(), button);
}

inline void clickCell(QTableView* table, int row, int column, Qt::MouseButton button = Qt::LeftButton)
{
    clickIndex(table, table->model()->index(row, column), button);
}

// Clicks the tab of `page`.
inline void clickTab(QTabWidget* tabs, QWidget* page)
{
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tabs->indexOf(page)).center());
}

// A key (with modifiers) pressed and released in the widget with the focus.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        focus = QApplication::activeWindow();
    if (focus)
        QTest::keyClick(focus, key, modifiers);
}

// Text typed into the widget with the focus.
inline void type(const QString& text)
{
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClicks(focus, text);
}

} // namespace UserInput
