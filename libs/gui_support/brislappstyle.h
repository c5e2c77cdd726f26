#pragma once

#include "fennix_global.h"

#include <QColor>
#include <QPointer>
#include <QProxyStyle>
#include <QString>

// Widget style of the GUI program, over a base style (Fusion). It forces the
// light colours (the base style's standard palette becomes the application
// palette) and changes a few elements:
//   - tree branches and tab close buttons keep the look of the style named
//     at construction (the style in force before);
//   - dock widgets get neither frame nor title bar;
//   - splitter handles show nine grip marks and no background;
//   - tool-box tabs are shaded panels, the empty area of header views a
//     vertical gradient;
//   - tool buttons with a drop-down part draw the arrow 2 pixels inside
//     their right edge;
//   - the labels of one horizontal header view (setVerticalWidget) are
//     drawn rotated, running upwards;
//   - item-view cells whose data in role Qt::UserRole + 250 has bit value 4
//     set get a centred check box and a focus frame from the left edge;
//   - combo boxes always open a plain list, and widgets with the property
//     "fastTooltip" set show their tool tip at once;
//   - push buttons (flat ones and the default one too) and the frames of
//     scroll areas (text and item views) that Tab gave the focus get a
//     highlight-coloured rectangle.
// GUI thread only.
class FENNIX_EXPORT BrislAppStyle : public QProxyStyle
{
    Q_OBJECT

public:
    static constexpr int markRole = Qt::UserRole + 250;
    static constexpr int centredCheckMark = 4;

    // The named style is created with QStyleFactory and lives on for the
    // rest of the program; an unknown name creates none.
    BrislAppStyle(QStyle* base, QString styleName);
    ~BrislAppStyle() override;

    QColor darkShade() const;
    QColor lightShade() const;
    // Object name of the named style; empty when there is none.
    QString getDefaultStyleName();
    void setVerticalWidget(QWidget* widget);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;

private:
    void drawHeaderEmptyArea(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawSplitterGrip(const QStyleOption* option, QPainter* painter) const;
    void drawToolButton(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    void drawFocusMark(const QRect& rect, const QStyleOption* option, QPainter* painter) const;

    QPointer<QStyle> mNamedStyle;
    QWidget* mVerticalWidget = nullptr;
};
