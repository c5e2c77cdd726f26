/*
 * Pairs a left press with its release to report a click on top of normal editing.
 */
#include "clickablelineedit.h"

#include <QMouseEvent>

ClickableLineEdit::ClickableLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

void ClickableLineEdit::setLinkText(QString toolTip, QString link)
{
    setToolTip(toolTip);
    if (link.isEmpty())
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    mLink = link;
}

void ClickableLineEdit::clear()
{
    // QLineEdit::clear() is not virtual, so a call through a QLineEdit pointer leaves link and
    // cursor in place.
    mLink.clear();
    unsetCursor();
    QLineEdit::clear();
}

void ClickableLineEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mPressed = true;
    QLineEdit::mousePressEvent(event);
}

void ClickableLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && mPressed) {
        mPressed = false;
        // The base handler still runs afterwards, so a slot must not delete this widget directly.
        emit clicked(mLink);
    }
    QLineEdit::mouseReleaseEvent(event);
}
