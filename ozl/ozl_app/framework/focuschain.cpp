#include "framework/focuschain.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QList>
#include <QTableWidget>
#include <QWidget>

namespace {

// The root and the widgets inside it, in tab-chain order.
QList<QWidget*> chainOf(QWidget* root)
{
    QList<QWidget*> chain;
    QWidget* start = root->window();
    QWidget* widget = start;
    do {
        if (widget == root || root->isAncestorOf(widget))
            chain << widget;
        widget = widget->nextInFocusChain();
    } while (widget && widget != start);
    return chain;
}

// The inner parts of combo and spin boxes move with their box.
bool isInnerPart(const QWidget* widget)
{
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<const QComboBox*>(up) || qobject_cast<const QAbstractSpinBox*>(up))
            return true;
    }
    return false;
}

} // namespace

QWidget* FocusChain::placeAfter(QWidget* anchor, QWidget* container)
{
    if (!anchor || !container || anchor->window() != container->window() || anchor->window() == container
        || container->isAncestorOf(anchor))
        return anchor;
    // Behind the anchor itself when it takes the focus, else behind the
    // last widget inside it that does (setTabOrder() passes over widgets
    // without focus).
    QWidget* previous = anchor->focusPolicy() != Qt::NoFocus ? anchor : nullptr;
    if (!previous) {
        for (QWidget* widget : chainOf(anchor)) {
            if (widget != container && !container->isAncestorOf(widget) && widget->focusPolicy() != Qt::NoFocus)
                previous = widget;
        }
    }
    if (!previous)
        return anchor;
    for (QWidget* widget : chainOf(container)) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || isInnerPart(widget))
            continue;
        QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    return previous;
}

void FocusChain::followTable(QTableWidget* table)
{
    QWidget* previous = table;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            if (QWidget* cell = table->cellWidget(row, column))
                previous = placeAfter(previous, cell);
        }
    }
}
