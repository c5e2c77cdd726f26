/*
 * Checks what BrislAppStyle changes compared with plain Fusion and what it leaves alone. Three
 * methods are used: values and rectangles are compared with those of a second, untouched Fusion
 * style; drawing goes onto a plainly coloured image whose pixels are then inspected; and a
 * recording subclass notes which primitives are drawn where. Each case builds its own style
 * object, and doing so also changes the palette of the whole application, which the first case
 * relies on.
 */
#include <QTest>

#include <brislappstyle.h>

#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Records the primitives the style asks itself to draw.
class RecordingStyle : public BrislAppStyle
{
public:
    using BrislAppStyle::BrislAppStyle;
    // Notes the element and its rectangle, then draws as usual, so the recorded style behaves like
    // the real one.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override
    {
        drawn.append({element, option->rect});
        BrislAppStyle::drawPrimitive(element, option, painter, widget);
    }
    // Mutable because drawPrimitive is const in the QStyle interface.
    mutable QList<QPair<PrimitiveElement, QRect>> drawn;
};

// Gives an image in one colour that is neither the black nor the white of the grip marks. Two
// canvases of the same size are equal, so comparing with a fresh one shows whether anything was
// drawn.
QImage canvas(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 10));
    return image;
}

} // namespace

class TestBrislAppStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lightPaletteAndShades();
    void namedStyle();
    void styleHints_data();
    void styleHints();
    void markedItemViewCells_data();
    void markedItemViewCells();
    void splitterGrip();
    void dockWidgetFrameIsNotDrawn();
    void toolButtonDropDownArrow();
};

void TestBrislAppStyle::lightPaletteAndShades()
{
    BrislAppStyle style(QStyleFactory::create(QStringLiteral("Fusion")), QStringLiteral("Fusion"));
    QCOMPARE(style.darkShade(), QColor(0, 0, 0, 255));
    QCOMPARE(style.lightShade(), QColor(255, 255, 255, 255));
    // Nothing here sets the palette explicitly; constructing the style has already installed it
    // for the application.
    QCOMPARE(QApplication::palette().color(QPalette::Window), style.standardPalette().color(QPalette::Window));
    // Lightness runs from 0 to 255, so the two limits ask for a clearly light background with
    // clearly dark text without fixing exact colours.
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() > 200);
    QVERIFY(QApplication::palette().color(QPalette::WindowText).lightness() < 60);
}

void TestBrislAppStyle::namedStyle()
{
    BrislAppStyle known(QStyleFactory::create(QStringLiteral("Fusion")), QStringLiteral("Windows"));
    // Compared in lower case, so the check does not depend on how the style spells its own name.
    QCOMPARE(known.getDefaultStyleName().toLower(), QStringLiteral("windows"));
    BrislAppStyle unknown(QStyleFactory::create(QStringLiteral("Fusion")), QStringLiteral("NoSuchStyle"));
    // An unknown name is not an error: the style is still usable, and its default style name is
    // empty.
    QCOMPARE(unknown.getDefaultStyleName(), QString());

    // Without a named style, branch indicators come from the base style.
    QImage image = canvas(QSize(20, 20));
    QPainter painter(&image);
    QStyleOption option;
    option.rect = image.rect();
    // State_Children makes the base style draw an expander; without it there might be nothing to
    // see on the image.
    option.state = QStyle::State_Children | QStyle::State_Item;
    unknown.drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter);
    // Painting has to be finished before the image is compared.
    painter.end();
    QVERIFY(image != canvas(QSize(20, 20)));
}

void TestBrislAppStyle::styleHints_data()
{
    QTest::addColumn<int>("hint");
    QTest::addColumn<QVariant>("fastTooltip"); // invalid: property not set
    QTest::addColumn<bool>("baseValue");       // true: the base style's value, else 0

    QTest::newRow("plain combo box list") << int(QStyle::SH_ComboBox_Popup) << QVariant() << false;
    QTest::newRow("fast tool tip") << int(QStyle::SH_ToolTip_WakeUpDelay) << QVariant(true) << false;
    QTest::newRow("tool tip, property false") << int(QStyle::SH_ToolTip_WakeUpDelay) << QVariant(false) << true;
    QTest::newRow("tool tip, no property") << int(QStyle::SH_ToolTip_WakeUpDelay) << QVariant() << true;
    // The property is set here too, which shows that it affects the tool tip delay and not other
    // hints.
    QTest::newRow("other hint") << int(QStyle::SH_Menu_Scrollable) << QVariant(true) << true;
}

void TestBrislAppStyle::styleHints()
{
    QFETCH(int, hint);
    QFETCH(QVariant, fastTooltip);
    QFETCH(bool, baseValue);

    QStyle* base = QStyleFactory::create(QStringLiteral("Fusion"));
    // A second instance answers what plain Fusion would say, independent of the one handed to the
    // style under test.
    std::unique_ptr<QStyle> reference(QStyleFactory::create(QStringLiteral("Fusion")));
    BrislAppStyle style(base, QStringLiteral("Fusion"));
    QWidget widget;
    // An invalid variant leaves the property unset, which is a different case from setting it to
    // false.
    if (fastTooltip.isValid())
        widget.setProperty("fastTooltip", fastTooltip);
    const auto h = static_cast<QStyle::StyleHint>(hint);
    const int expected = baseValue ? reference->styleHint(h, nullptr, &widget) : 0;
    QCOMPARE(style.styleHint(h, nullptr, &widget), expected);
    // If Fusion's own delay were 0, the rows with and without the fast tool tip could not be told
    // apart.
    if (baseValue && h == QStyle::SH_ToolTip_WakeUpDelay)
        QVERIFY(expected > 0);
}

void TestBrislAppStyle::markedItemViewCells_data()
{
    QTest::addColumn<QVariant>("mark");
    QTest::addColumn<bool>("changed");

    // The mark is tested as a mask with value 4: 5 is binary 101 and 4 is 100, so both have the
    // bit, while 3 is 011 and does not.
    QTest::newRow("bit 4 set (5)") << QVariant(5) << true;
    QTest::newRow("bit 4 set (4)") << QVariant(4) << true;
    QTest::newRow("bit 4 not set (3)") << QVariant(3) << false;
    QTest::newRow("no mark") << QVariant() << false;
}

void TestBrislAppStyle::markedItemViewCells()
{
    QFETCH(QVariant, mark);
    QFETCH(bool, changed);

    QStandardItemModel model(1, 1);
    auto* item = new QStandardItem(QStringLiteral("x"));
    item->setCheckable(true);
    if (mark.isValid())
        item->setData(mark, BrislAppStyle::markRole);
    model.setItem(0, 0, item);

    BrislAppStyle style(QStyleFactory::create(QStringLiteral("Fusion")), QStringLiteral("Fusion"));
    std::unique_ptr<QStyle> reference(QStyleFactory::create(QStringLiteral("Fusion")));
    QStyleOptionViewItem option;
    // Starts away from the origin so that a position computed without the cell's offset would be
    // noticed.
    option.rect = QRect(10, 5, 200, 24);
    option.index = model.index(0, 0);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("x");

    const QRect baseCheck = reference->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, nullptr);
    const QRect check = style.subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, nullptr);
    const QRect baseFocus = reference->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, nullptr);
    const QRect focus = style.subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, nullptr);
    // Cells without the bit must keep exactly the geometry of the base style.
    if (!changed) {
        QCOMPARE(check, baseCheck);
        QCOMPARE(focus, baseFocus);
        return;
    }
    QCOMPARE(check.size(), baseCheck.size());
    QCOMPARE(check.top(), baseCheck.top());
    // The check box is centred in the cell: the cell begins at 10 and half its width is 100, so
    // the centre is 110. A box 14 pixels wide would start at 103.
    QCOMPARE(check.x(), 10 + 100 - baseCheck.width() / 2);
    // The focus rectangle reaches out to x = 0 although the cell starts at 10; its right edge
    // stays that of the base style.
    QCOMPARE(focus.left(), 0);
    QCOMPARE(focus.right(), baseFocus.right());
    // The mark moves the check box and widens the focus frame, but the text position must not
    // change.
    QCOMPARE(style.subElementRect(QStyle::SE_ItemViewItemText, &option, nullptr),
             reference->subElementRect(QStyle::SE_ItemViewItemText, &option, nullptr));
}

void TestBrislAppStyle::splitterGrip()
{
    BrislAppStyle style(QStyleFactory::create(QStringLiteral("Fusion")), QStringLiteral("Fusion"));
    // Shared by the three parts below. The horizontal state set in the first part still holds in
    // the second.
    QStyleOption option;

    // A handle 1 pixel wide shows nothing.
    QImage thin = canvas(QSize(1, 100));
    {
        // The inner block ends the painter before the image is compared; the parts below do the
        // same.
        QPainter painter(&thin);
        option.rect = thin.rect();
        option.state = QStyle::State_Horizontal;
        style.drawControl(QStyle::CE_Splitter, &option, &painter);
    }
    QCOMPARE(thin, canvas(QSize(1, 100)));

    // Between side-by-side widgets: nine marks down the centre, no background.
    QImage image = canvas(QSize(9, 100));
    {
        QPainter painter(&image);
        option.rect = image.rect();
        style.drawControl(QStyle::CE_Splitter, &option, &painter);
    }
    // For a 9 by 100 rectangle the centre is (4, 49), since QRect halves with integers.
    const QPoint centre = option.rect.center();
    // Steps of 8 from -32 to 32 give the nine marks, in rows 17 to 81. Each has a black pixel at x
    // = 5 and white ones to its right and two rows below.
    for (int offset = -32; offset <= 32; offset += 8) {
        QCOMPARE(image.pixelColor(centre.x() + 1, centre.y() + offset), QColor(Qt::black));
        QCOMPARE(image.pixelColor(centre.x() + 2, centre.y() + offset), QColor(Qt::white));
        QCOMPARE(image.pixelColor(centre.x() + 1, centre.y() + offset + 2), QColor(Qt::white));
    }
    QCOMPARE(image.pixelColor(0, 0), QColor(10, 200, 10));
    // Four rows past the last mark and before the place of a tenth, so this pixel shows that the
    // row of marks ends there.
    QCOMPARE(image.pixelColor(centre.x() + 1, centre.y() + 36), QColor(10, 200, 10));

    // Between stacked widgets the marks run across.
    QImage across = canvas(QSize(100, 9));
    {
        QPainter painter(&across);
        option.rect = across.rect();
        // Clearing the horizontal state selects the other direction.
        option.state = QStyle::State_None;
        style.drawControl(QStyle::CE_Splitter, &option, &painter);
    }
    const QPoint c2 = option.rect.center();
    // The centre is now (49, 4), so the first mark has its black pixel at (17, 5) and a white one
    // at (17, 3).
    QCOMPARE(across.pixelColor(c2.x() - 32, c2.y() + 1), QColor(Qt::black));
    QCOMPARE(across.pixelColor(c2.x() - 32, c2.y() - 1), QColor(Qt::white));
}

void TestBrislAppStyle::dockWidgetFrameIsNotDrawn()
{
    BrislAppStyle style(QStyleFactory::create(QStringLiteral("Fusion")), QStringLiteral("Fusion"));
    QImage image = canvas(QSize(40, 40));
    {
        QPainter painter(&image);
        QStyleOption option;
        option.rect = image.rect();
        style.drawPrimitive(QStyle::PE_FrameDockWidget, &option, &painter);
        QStyleOptionDockWidget title;
        title.rect = image.rect();
        // Even with a text to show, the title must leave the image untouched, just like the frame.
        title.title = QStringLiteral("Dock");
        style.drawControl(QStyle::CE_DockWidgetTitle, &title, &painter);
    }
    QCOMPARE(image, canvas(QSize(40, 40)));
}

void TestBrislAppStyle::toolButtonDropDownArrow()
{
    RecordingStyle style(QStyleFactory::create(QStringLiteral("Fusion")), QStringLiteral("Fusion"));
    QStyleOptionToolButton option;
    option.rect = QRect(0, 0, 60, 24);
    option.state = QStyle::State_Enabled | QStyle::State_Raised;
    // Both parts of the button are requested, because the arrow belongs to the separate menu part.
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    option.text = QStringLiteral("Go");
    option.toolButtonStyle = Qt::ToolButtonTextOnly;
    QImage image = canvas(QSize(60, 24));
    QPainter painter(&image);
    style.drawComplexControl(QStyle::CC_ToolButton, &option, &painter);
    painter.end();

    QRect arrow;
    for (const auto& drawn : style.drawn) {
        // If several down arrows are drawn, the last one counts.
        if (drawn.first == QStyle::PE_IndicatorArrowDown)
            arrow = drawn.second;
    }
    // A default QRect is invalid, so this fails if no arrow was drawn at all.
    QVERIFY(arrow.isValid());
    // The right edge of the button is 59, so the arrow area ends one pixel inside it.
    QCOMPARE(arrow.right(), 60 - 2);
    const QRect proposed = style.subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, nullptr);
    // The area drawn is one pixel wider than the one subControlRect reports, so the two are tied
    // together here and must change together.
    QCOMPARE(arrow.width(), proposed.width() + 1);
}

// The cases use widgets and the application palette, so they need the application object this
// macro creates before running them.
QTEST_MAIN(TestBrislAppStyle)
#include "tst_brislappstyle.moc"
