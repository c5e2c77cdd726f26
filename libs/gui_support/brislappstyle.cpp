/*
 * Paints a few elements itself and leaves the others to the base style through QProxyStyle. Each
 * override picks its elements first: some are painted here or skipped, some get an addition on top
 * of the base result, and what falls out of the switch goes to the base. Parts of a tool button
 * are requested through proxy(), so that a style wrapped around this one keeps its say. Painter
 * changes are enclosed in save() and restore().
 */
#include "brislappstyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

namespace {

// f percent of light, the rest of base, per colour component.
QColor blend(const QColor& light, const QColor& base, int f)
{
    // Each term is cut to an integer by itself, so the sum can fall slightly short: light 208,
    // base 200 and f 60 give 124 + 80 = 204, not 204.8. f has to stay within 0 to 100.
    return QColor((f * light.red()) / 100 + (base.red() * (100 - f)) / 100,
                  (f * light.green()) / 100 + (base.green() * (100 - f)) / 100,
                  (f * light.blue()) / 100 + (base.blue() * (100 - f)) / 100);
}

// The element has the focus that keyboard navigation gave it.
bool hasKeyboardFocus(const QStyleOption* option)
{
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange);
}

} // namespace

// QProxyStyle takes ownership of base, and the named style becomes a child, so both go with this
// object. The cast yields null without a QApplication, and then no palette is set.
BrislAppStyle::BrislAppStyle(QStyle* base, QString styleName)
    : QProxyStyle(base)
    , mNamedStyle(QStyleFactory::create(styleName))
{
    // The style in force before goes with this one.
    if (mNamedStyle)
        mNamedStyle->setParent(this);
    // Qt 6.4 has no colour-scheme switch: the light standard palette of the
    // base style is made the application palette instead.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setPalette(standardPalette());
}

BrislAppStyle::~BrislAppStyle() = default;

QColor BrislAppStyle::darkShade() const
{
    return QColor(0, 0, 0, 255);
}

QColor BrislAppStyle::lightShade() const
{
    return QColor(255, 255, 255, 255);
}

QString BrislAppStyle::getDefaultStyleName()
{
    return mNamedStyle ? mNamedStyle->objectName() : QString();
}

void BrislAppStyle::setVerticalWidget(QWidget* widget)
{
    // Kept only to be compared with the widget being painted and not dereferenced. A new call
    // replaces the earlier header; null ends the rotation.
    mVerticalWidget = widget;
}

int BrislAppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const
{
    if (hint == SH_ComboBox_Popup)
        return 0;
    // A widget without the property yields an invalid QVariant, which reads as false, so it keeps
    // the delay of the base style.
    if (hint == SH_ToolTip_WakeUpDelay && widget && widget->property("fastTooltip").toBool())
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void BrislAppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    switch (element) {
    case PE_FrameDockWidget:
        return;
    case PE_IndicatorBranch:
    case PE_IndicatorTabClose:
        // Without a named style these two elements drop through to the base style.
        if (mNamedStyle) {
            mNamedStyle->drawPrimitive(element, option, painter, widget);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void BrislAppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    switch (element) {
    case CE_HeaderLabel: {
        const auto* header = qobject_cast<const QHeaderView*>(widget);
        // Other headers break out of the switch and get the base label.
        if (!header || header->orientation() != Qt::Horizontal || widget != mVerticalWidget)
            break;
        if (const auto* headerOption = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            painter->save();
            // After the move to the bottom right corner and the turn by -90 degrees, the text's x
            // axis points up and its ascent points left. For a section at x 60, 30 wide and 100
            // high, the baseline starts at (89, 99) and climbs along the right edge.
            painter->translate(option->rect.bottomRight());
            painter->rotate(-90);
            painter->drawText(0, 0, headerOption->text);
            painter->restore();
        }
        return;
    }
    case CE_Splitter:
        drawSplitterGrip(option, painter);
        return;
    case CE_DockWidgetTitle:
        return;
    case CE_ToolBoxTabShape: {
        const bool sunken = option->state & (State_Sunken | State_On);
        // Held in a variable because qDrawShadePanel() takes the fill by pointer.
        const QBrush fill = option->palette.button();
        qDrawShadePanel(painter, option->rect, option->palette, sunken, 1, &fill);
        return;
    }
    case CE_HeaderEmptyArea:
        drawHeaderEmptyArea(option, painter, widget);
        return;
    case CE_PushButton:
        // The base paints bevel and label first; drawn earlier, the mark would be covered.
        QProxyStyle::drawControl(element, option, painter, widget);
        if (hasKeyboardFocus(option))
            drawFocusMark(subElementRect(SE_PushButtonFocusRect, option, widget), option, painter);
        return;
    case CE_ShapedFrame:
        QProxyStyle::drawControl(element, option, painter, widget);
        // Many framed widgets come through here; just scroll areas get the mark.
        if (qobject_cast<const QAbstractScrollArea*>(widget) && hasKeyboardFocus(option))
            drawFocusMark(option->rect, option, painter);
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void BrislAppStyle::drawFocusMark(const QRect& rect, const QStyleOption* option, QPainter* painter) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1));
    painter->setBrush(Qt::NoBrush);
    // A 1 pixel pen covers one pixel more than the given width and height. Shrinking 100 x 20 to
    // 99 x 19 keeps the outline inside the rectangle.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void BrislAppStyle::drawSplitterGrip(const QStyleOption* option, QPainter* painter) const
{
    const QRect r = option->rect;
    if (r.width() <= 1 || r.height() <= 1)
        return;
    const int cx = r.center().x();
    const int cy = r.center().y();
    // Offsets from -32 to 32 in steps of 8 centre the marks on the handle.
    for (int offset = -32; offset <= 32; offset += 8) {
        // The state is horizontal when the panes lie side by side; the handle is then an upright
        // bar and the marks run down it. Here the dark part overlaps the light one and must be
        // painted second.
        if (option->state & State_Horizontal) {
            painter->fillRect(cx + 1, cy + offset, 2, 3, lightShade());
            painter->fillRect(cx + 1, cy + offset, 1, 2, darkShade());
        } else {
            painter->fillRect(cx + offset, cy - 1, 3, 2, lightShade());
            painter->fillRect(cx + offset, cy + 1, 2, 1, darkShade());
        }
    }
}

void BrislAppStyle::drawHeaderEmptyArea(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const QRect r = option->rect;
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    const QBrush window = option->palette.window();
    // A window brush with a gradient lends its colour stops; otherwise they are derived from the
    // button colour.
    if (window.gradient()) {
        gradient.setStops(window.gradient()->stops());
    } else {
        const QColor base = option->palette.button().color();
        const QColor light = base.lighter(104);
        gradient.setColorAt(0, light);
        // The stops at 0.5 and 0.501 make a sharp edge in the middle. For a grey base of 200 the
        // light tone is 208: the upper half runs from 208 to 204, the lower from 203 to 200.
        gradient.setColorAt(0.5, blend(light, base, 60));
        gradient.setColorAt(0.501, blend(light, base, 40));
        gradient.setColorAt(0.92, base);
        gradient.setColorAt(1, base);
    }
    painter->save();
    painter->fillRect(r, gradient);
    const auto* header = qobject_cast<const QHeaderView*>(widget);
    if (header && header->orientation() == Qt::Vertical) {
        painter->setPen(QColor(0, 0, 0, 40));
        painter->drawLine(r.left() - 1, r.top() - 1, r.right() - 1, r.top() - 1);
        painter->setPen(QColor(0, 0, 0, 80));
        painter->drawLine(r.topRight(), r.bottomRight());
    } else {
        painter->setPen(QColor(0, 0, 0, 40));
        painter->drawLine(r.left() - 1, r.top() - 1, r.left() - 1, r.bottom() - 1);
        painter->setPen(QColor(0, 0, 0, 80));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    }
    painter->restore();
}

void BrislAppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const
{
    if (control == CC_ToolButton) {
        drawToolButton(option, painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void BrislAppStyle::drawToolButton(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    // An option of another type has none of the fields used below, so nothing is painted.
    const auto* toolButton = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (!toolButton)
        return;
    const QRect button = proxy()->subControlRect(CC_ToolButton, toolButton, SC_ToolButton, widget);
    QRect menuArea = proxy()->subControlRect(CC_ToolButton, toolButton, SC_ToolButtonMenu, widget);

    // Sunken is removed from both parts, then given back by what is pressed: a press on the button
    // sinks both, a press on the menu part sinks the menu part alone.
    State buttonState = toolButton->state & ~State_Sunken;
    // An auto-raise button looks raised only while it is enabled and under the mouse; at rest it
    // gets no panel.
    if ((buttonState & State_AutoRaise) && (!(buttonState & State_MouseOver) || !(buttonState & State_Enabled)))
        buttonState &= ~State_Raised;
    State menuState = buttonState;
    if (toolButton->state & State_Sunken) {
        menuState |= State_Sunken;
        if (toolButton->activeSubControls & SC_ToolButton)
            buttonState |= State_Sunken;
    }

    QStyleOption tool(0);
    tool.palette = toolButton->palette;
    if ((toolButton->subControls & SC_ToolButton) && (buttonState & (State_Sunken | State_On | State_Raised))) {
        tool.rect = button;
        tool.state = buttonState;
        proxy()->drawPrimitive(PE_PanelButtonTool, &tool, painter, widget);
    }

    if (toolButton->state & State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the part common to style options, such as rectangle, state and palette.
        focus.QStyleOption::operator=(*toolButton);
        focus.rect.adjust(3, 3, -3, -3);
        // Keeps the frame off the drop-down part: with a 12 pixel indicator, a button 60 wide gets
        // a frame of 54 - 12 = 42.
        if (toolButton->features & QStyleOptionToolButton::MenuButtonPopup)
            focus.rect.adjust(0, 0, -proxy()->pixelMetric(PM_MenuButtonIndicator, toolButton, widget), 0);
        proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }

    QStyleOptionToolButton label = *toolButton;
    label.state = buttonState;
    const int frame = proxy()->pixelMetric(PM_DefaultFrameWidth, toolButton, widget);
    label.rect = button.adjusted(frame, frame, -frame, -frame);
    proxy()->drawControl(CE_ToolButtonLabel, &label, painter, widget);

    if (toolButton->subControls & SC_ToolButtonMenu) {
        // Right edge 2 pixels inside the button, whatever the base style proposed.
        menuArea.moveRight(toolButton->rect.width() - 2);
        // Moves the left edge alone, widening the area by a pixel. For a button 60 wide and a
        // proposed width of 12, the area goes from 47..58 to 46..58.
        menuArea.setLeft(menuArea.left() - 1);
        tool.rect = menuArea;
        tool.state = menuState;
        if (menuState & (State_Sunken | State_On | State_Raised))
            proxy()->drawPrimitive(PE_IndicatorButtonDropDown, &tool, painter, widget);
        proxy()->drawPrimitive(PE_IndicatorArrowDown, &tool, painter, widget);
    } else if (toolButton->features & QStyleOptionToolButton::HasMenu) {
        const int indicator = proxy()->pixelMetric(PM_MenuButtonIndicator, toolButton, widget);
        const QRect r = toolButton->rect;
        QStyleOptionToolButton arrow = *toolButton;
        // Puts a small arrow in the lower right corner. A 60 x 24 button at the origin and an
        // indicator of 12 give x 52, y 16 and size 6 x 6; the indicator must exceed 6 to leave any
        // arrow.
        arrow.rect = QRect(r.right() + 5 - indicator, r.y() + r.height() - indicator + 4, indicator - 6, indicator - 6);
        proxy()->drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
    }
}

QRect BrislAppStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    QRect r = QProxyStyle::subElementRect(element, option, widget);
    if (element != SE_ItemViewItemCheckIndicator && element != SE_ItemViewItemFocusRect)
        return r;
    const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
    if (!item)
        return r;
    const QVariant mark = item->index.data(markRole);
    // Tests one bit, so other flags can share the value: 6 qualifies, 3 does not. A cell without
    // data in this role keeps the base rectangle.
    if (!mark.isValid() || !(mark.toInt() & centredCheckMark))
        return r;
    // The check box moves with its size kept: a 16 pixel box in a cell at x 100, 80 wide, lands at
    // 132. The focus rectangle instead keeps its right edge and stretches to x 0.
    if (element == SE_ItemViewItemCheckIndicator)
        r.moveLeft(option->rect.x() + option->rect.width() / 2 - r.width() / 2);
    else
        r.setLeft(0);
    return r;
}
