#include "shell/toolboxfocus.h"

#include "framework/focuschain.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolBox>

namespace {
// The object name Qt gives the item buttons of a tool box.
constexpr char kItemButton[] = "qt_toolbox_toolboxbutton";
}  // namespace

ToolBoxFocus::ToolBoxFocus(QToolBox* toolBox) : QObject(toolBox), mToolBox(toolBox)
{
    toolBox->installEventFilter(this);
    for (QObject* child : toolBox->children())
        adopt(child);
}

void ToolBoxFocus::adopt(QObject* child)
{
    // The frame around a page is no stop of its own.
    if (auto* frame = qobject_cast<QScrollArea*>(child)) {
        frame->setFocusPolicy(Qt::NoFocus);
        return;
    }
    auto* button = qobject_cast<QAbstractButton*>(child);
    if (!button || button->objectName() != QLatin1String(kItemButton) || button->focusPolicy() == Qt::TabFocus)
        return;
    // Tab only: a click opens the page without taking the focus.
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(this);
}

void ToolBoxFocus::orderTabChain(QWidget* first)
{
    const QList<QAbstractButton*> buttons = mToolBox->findChildren<QAbstractButton*>(QLatin1String(kItemButton));
    QWidget* previous = first;
    for (int item = 0; item < mToolBox->count(); ++item) {
        for (QAbstractButton* button : buttons) {
            if (button->text() == mToolBox->itemText(item)) {
                previous = FocusChain::placeAfter(previous, button);
                break;
            }
        }
        previous = FocusChain::placeAfter(previous, mToolBox->widget(item));
    }
}

bool ToolBoxFocus::eventFilter(QObject* watched, QEvent* event)
{
    // A new item's button is polished once it is complete (its constructor
    // sets no focus).
    if (event->type() == QEvent::ChildPolished && qobject_cast<QToolBox*>(watched)) {
        adopt(static_cast<QChildEvent*>(event)->child());
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || button->objectName() != QLatin1String(kItemButton))
        return false;
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        button->update();
        return false;
    }
    if (event->type() == QEvent::Paint && button->hasFocus()) {
        static_cast<QObject*>(button)->event(event);
        QPainter painter(button);
        QPen pen(button->palette().color(QPalette::Highlight));
        pen.setWidth(2);
        painter.setPen(pen);
        painter.drawRect(button->rect().adjusted(2, 2, -3, -3));
        return true;
    }
    return false;
}
