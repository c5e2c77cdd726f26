#pragma once

#include "fennix_global.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

// A transparent child widget that draws one faint text (black at alpha 10)
// centred in a rectangle, in the largest "Arial" size that fits: 400 points
// and then 30 points less each step, down to 10 points at the least. The
// size is fitted again only after the widget grew or shrank by more than 30
// pixels in width or height. Mouse events pass through it.
class FENNIX_EXPORT TextOverlay : public QWidget
{
    Q_OBJECT

public:
    TextOverlay(QString text, QWidget* parent);

    // The rectangle the text is drawn in; nothing is refitted or repainted.
    void setCoords(QPoint topLeft, QPoint bottomRight);

    QString text() const { return mText; }
    QRect textRect() const { return mTextRect; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void calcNewTextSize();

    QString mText;
    QRect mTextRect;
    QSize mLastSize{0, 0};
};
