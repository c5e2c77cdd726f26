/*
 * Draws a faint text over its parent and fits the font to the rectangle from setCoords. The
 * fitting happens in resizeEvent, so the rectangle has to be set before the resize that should use
 * it.
 */
#include "textoverlay.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>

TextOverlay::TextOverlay(QString text, QWidget* parent)
    : QWidget(parent)
    , mText(std::move(text))
{
    setPalette(QPalette(Qt::transparent));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TextOverlay::setCoords(QPoint topLeft, QPoint bottomRight)
{
    mTextRect = QRect(topLeft, bottomRight);
}

void TextOverlay::resizeEvent(QResizeEvent* event)
{
    const QSize size = event->size();
    // Compared with the size at the last fit, not the last event, so small steps add up: from
    // width 100, the steps 115 and 130 do nothing and 145 refits.
    if (qAbs(size.width() - mLastSize.width()) > 30 || qAbs(size.height() - mLastSize.height()) > 30) {
        calcNewTextSize();
        mLastSize = size;
    }
    QWidget::resizeEvent(event);
}

void TextOverlay::calcNewTextSize()
{
    QFont font(QStringLiteral("Arial"), 400);
    setFont(font);
    font = this->font();
    for (;;) {
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(mText) < mTextRect.width() && metrics.height() < mTextRect.height())
            break;
        // From 400 points, 13 steps lead to 10; a further step would go below zero, so the loop
        // ends there even if the text does not fit.
        if (font.pointSize() - 30 <= 0)
            break;
        font.setPointSize(font.pointSize() - 30);
    }
    setFont(font);
}

void TextOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 0, 10));
    painter.drawText(mTextRect, Qt::AlignCenter, mText);
}
