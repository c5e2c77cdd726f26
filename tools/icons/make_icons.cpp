// Draws the icons of the GUI program into a folder:
//   make_icons <folder>
// Each icon is a simple drawing of our own (shapes and glyphs), so the
// program carries no third-party artwork.
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <functional>

namespace {

// Images start transparent, so whatever a drawing does not cover, such as the corners outside a
// rounded badge, lets the window show through. The explicit fill is needed because a new QImage
// has undefined pixel contents.
QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// The path is inset by 1 on each side so that the 1.5 wide pen stays inside the image. For a 32 x
// 32 icon the path runs from 1 to 31 and its stroke from 0.25 to 31.75. The pen and brush stay set
// afterwards, so a caller that draws more shapes has to choose its own.
void badge(QPainter& p, const QRectF& r, const QColor& fill)
{
    p.setPen(QPen(fill.darker(140), 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
}

// Text is painted with the pen, not the brush, and centred in r; callers move the text by passing
// a shifted or smaller rectangle. Font and pen stay changed for whatever is drawn next.
void glyph(QPainter& p, const QRectF& r, const QString& text, int pixelSize, const QColor& color = Qt::white)
{
    QFont font("DejaVu Sans");
    font.setBold(true);
    // A size in pixels keeps the text in proportion to the image whatever the screen's resolution
    // is; a size in points would depend on it.
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

// The top right corner is cut off by a fixed 7 units, so r has to be clearly larger than that; the
// callers pass widths from 16 upwards. Pen and brush are replaced, which is why callers set their
// own again after a page.
void page(QPainter& p, const QRectF& r, const QColor& fill)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 7, r.top());
    path.lineTo(r.right(), r.top() + 7);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    p.setBrush(fill);
    p.drawPath(path);
    // These two lines close the cut corner into a folded triangle. For the rectangle (6, 2, 20,
    // 28) the cut runs from (19, 2) to (26, 9), and the lines meet at (19, 9).
    p.drawLine(QPointF(r.right() - 7, r.top()), QPointF(r.right() - 7, r.top() + 7));
    p.drawLine(QPointF(r.right() - 7, r.top() + 7), QPointF(r.right(), r.top() + 7));
}

// The measures of the tab are fixed and only the body follows r. The tab starts 4 below the top of
// r and the body 8 below, so the top 4 units of r stay empty: with (3, 10, 26, 19) the tab begins
// at y = 14 and the body at y = 18.
void folder(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    p.setBrush(QColor(240, 190, 70));
    QPainterPath path;
    path.moveTo(r.left(), r.top() + 4);
    path.lineTo(r.left() + 10, r.top() + 4);
    path.lineTo(r.left() + 13, r.top() + 8);
    path.lineTo(r.right(), r.top() + 8);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.drawPath(path);
}

// The outline goes once round the centre in 16 steps of 22.5 degrees, by turns on the outer radius
// (a tooth) and the inner one (a gap).
void gear(QPainter& p, const QPointF& c, double outer, double inner, const QColor& fill)
{
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = (i * M_PI) / teeth;
        const double a1 = ((i + 1) * M_PI) / teeth;
        const double r = (i % 2 == 0) ? outer : inner;
        // The end of one step and the start of the next share an angle but not a radius, so the
        // line between them is the straight flank of a tooth. With radii 14 and 10, step 0 ends at
        // 22.5 degrees on 14 and step 1 starts at 22.5 degrees on 10. Closing the path draws the
        // last flank.
        const QPointF p0 = c + QPointF(r * std::cos(a0), r * std::sin(a0));
        const QPointF p1 = c + QPointF(r * std::cos(a1), r * std::sin(a1));
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    // The hole is cut out of the path rather than painted over, so the background shows through
    // it. An inner radius of 10 gives a hole of radius 4.5.
    QPainterPath hole;
    hole.addEllipse(c, inner * 0.45, inner * 0.45);
    p.setPen(QPen(fill.darker(150), 1.2));
    p.setBrush(fill);
    p.drawPath(path.subtracted(hole));
}

// One picture to make. The lists below fill the members by position, so their order here matters.
struct Icon
{
    // File name within the output folder; its suffix also decides the image format when main()
    // saves it.
    QString name;
    int w;
    int h;
    // Gets a new painter and the rectangle of the whole image. Drawings with fixed coordinates
    // leave the rectangle unnamed and fit only the size given in their entry.
    std::function<void(QPainter&, const QRectF&)> draw;
};

// The icons of the window's menus and tool bar.
QList<Icon> windowIcons()
{
    return {
        {"logo.png", 64, 64, [](QPainter& p, const QRectF& r) {
             badge(p, r, QColor(30, 90, 160));
             // Moving both top and bottom by -6 lifts the centre of the text from y = 32 to y =
             // 26, which makes room for the line at y = 48.
             glyph(p, r.adjusted(0, -6, 0, -6), "OZ", 26);
             p.setPen(QPen(QColor(250, 200, 60), 3));
             p.drawLine(QPointF(12, 48), QPointF(52, 48));
         }},
        {"document-new-6.png", 32, 32, [](QPainter& p, const QRectF&) {
             // The page comes first because it would cover the sign. The sign's rectangle is
             // centred at (16, 18), below the fold, which ends at y = 9.
             page(p, QRectF(6, 2, 20, 28), Qt::white);
             glyph(p, QRectF(6, 8, 20, 20), "+", 18, QColor(40, 140, 40));
         }},
        {"document-open-7.png", 32, 32, [](QPainter& p, const QRectF&) {
             page(p, QRectF(9, 2, 17, 20), Qt::white);
             // Drawn over the page, so that only the upper part of the sheet looks out from behind
             // the folder.
             folder(p, QRectF(3, 10, 26, 19));
         }},
        {"document-save-all.png", 32, 32, [](QPainter& p, const QRectF&) {
             p.setPen(QPen(QColor(20, 50, 100), 1.2));
             p.setBrush(QColor(50, 100, 180));
             p.drawRoundedRect(QRectF(4, 4, 24, 24), 3, 3);
             p.setBrush(Qt::white);
             p.drawRect(QRectF(9, 4, 14, 9));
             p.setBrush(QColor(200, 200, 210));
             p.drawRect(QRectF(8, 18, 16, 10));
         }},
        {"import_32.png", 32, 32, [](QPainter& p, const QRectF&) {
             page(p, QRectF(12, 4, 17, 24), Qt::white);
             p.setPen(QPen(QColor(30, 120, 60), 3));
             // The shaft and the two strokes of the head all end at (18, 16), inside the page that
             // starts at x = 12, so the arrow has to be drawn after it.
             p.drawLine(QPointF(3, 16), QPointF(18, 16));
             p.drawLine(QPointF(13, 11), QPointF(18, 16));
             p.drawLine(QPointF(13, 21), QPointF(18, 16));
         }},
        {"gear.png", 32, 32, [](QPainter& p, const QRectF&) {
             gear(p, QPointF(16, 16), 14, 10, QColor(120, 130, 145));
         }},
        {"quit.png", 32, 32, [](QPainter& p, const QRectF&) {
             p.setPen(QPen(QColor(180, 30, 30), 3.5, Qt::SolidLine, Qt::RoundCap));
             p.setBrush(Qt::NoBrush);
             // Arc angles are in sixteenths of a degree, counted anticlockwise from three o'clock.
             // Starting at 120 and turning 300 degrees ends at 420, which is 60, so a gap of 60
             // degrees is left at the top for the upright line.
             p.drawArc(QRectF(5, 6, 22, 22), 120 * 16, 300 * 16);
             p.drawLine(QPointF(16, 3), QPointF(16, 15));
         }},
        {"copy.png", 32, 32, [](QPainter& p, const QRectF&) {
             page(p, QRectF(4, 3, 16, 20), QColor(235, 235, 235));
             // The front sheet lies 8 to the right and 6 down, and hides part of the grey one
             // drawn before it.
             page(p, QRectF(12, 9, 16, 20), Qt::white);
         }},
        {"cut.png", 32, 32, [](QPainter& p, const QRectF&) {
             p.setPen(QPen(QColor(60, 60, 60), 2.2));
             // The blades cross at x = 16, about y = 14, and each ends within the ring of the
             // handle on the opposite side.
             p.drawLine(QPointF(9, 3), QPointF(21, 22));
             p.drawLine(QPointF(23, 3), QPointF(11, 22));
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(QColor(190, 40, 40), 2.5));
             p.drawEllipse(QRectF(5, 21, 8, 8));
             p.drawEllipse(QRectF(19, 21, 8, 8));
         }},
        {"paste32.png", 32, 32, [](QPainter& p, const QRectF&) {
             p.setPen(QPen(QColor(110, 70, 30), 1.2));
             p.setBrush(QColor(190, 140, 80));
             p.drawRoundedRect(QRectF(4, 4, 20, 25), 2, 2);
             p.setBrush(QColor(160, 160, 160));
             p.drawRect(QRectF(9, 2, 10, 5));
             // Last, since the sheet overlaps the board and page() also replaces the pen and brush
             // used for the board and clip.
             page(p, QRectF(13, 11, 16, 19), Qt::white);
         }},
        {"options.png", 32, 32, [](QPainter& p, const QRectF&) {
             p.setPen(QPen(QColor(70, 70, 70), 2));
             for (int i = 0; i < 3; ++i) {
                 // The three sliders lie at y = 8, 16 and 24 with their knobs at x = 8, 16 and 24,
                 // which gives a diagonal. Each knob follows its line so that it covers it.
                 const double y = 8 + i * 8;
                 p.drawLine(QPointF(4, y), QPointF(28, y));
                 p.setBrush(QColor(60, 120, 200));
                 p.drawEllipse(QPointF(8 + i * 8, y), 3.5, 3.5);
             }
         }},
        {"search_icon.png", 32, 32, [](QPainter& p, const QRectF&) {
             p.setPen(QPen(QColor(50, 50, 50), 3));
             p.setBrush(QColor(200, 225, 250));
             p.drawEllipse(QRectF(4, 4, 16, 16));
             p.setPen(QPen(QColor(50, 50, 50), 4, Qt::SolidLine, Qt::RoundCap));
             // The lens has its centre at (12, 12) and radius 8, so its rim crosses the diagonal
             // near (17.7, 17.7); the handle starts just there.
             p.drawLine(QPointF(18, 18), QPointF(27, 27));
         }},
        {"update_1.png", 32, 32, [](QPainter& p, const QRectF& r) {
             badge(p, r, QColor(60, 150, 90));
             // badge() leaves its outline pen set, which would otherwise draw a green edge round
             // the arrow.
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             p.drawPolygon(QPolygonF({QPointF(16, 5), QPointF(26, 16), QPointF(20, 16), QPointF(20, 26),
                                      QPointF(12, 26), QPointF(12, 16), QPointF(6, 16)}));
         }},
        {"qtlogo32.png", 32, 32, [](QPainter& p, const QRectF& r) {
             badge(p, r, QColor(65, 160, 70));
             glyph(p, r, "Qt", 15);
         }},
        {"lamp32.png", 32, 32, [](QPainter& p, const QRectF&) {
             p.setPen(QPen(QColor(160, 120, 0), 1.2));
             p.setBrush(QColor(255, 220, 60));
             p.drawEllipse(QRectF(7, 2, 18, 18));
             p.setBrush(QColor(150, 150, 150));
             p.drawRect(QRectF(12, 20, 8, 8));
         }},
    };
}

// The edition logos and the object dictionary tree's icons.
QList<Icon> treeIcons()
{
    return {
        {"canopen.png", 128, 64, [](QPainter& p, const QRectF& r) {
             // The banner is 120 x 48 in the middle of the 128 x 64 image. The text can use the
             // whole rectangle because both have the same centre.
             badge(p, r.adjusted(4, 8, -4, -8), QColor(40, 100, 170));
             glyph(p, r, "CANopen", 24);
         }},
        {"j1939.png", 128, 64, [](QPainter& p, const QRectF& r) {
             badge(p, r.adjusted(4, 8, -4, -8), QColor(190, 90, 30));
             glyph(p, r, "J1939", 26);
         }},
        {"folder.png", 16, 16, [](QPainter& p, const QRectF&) {
             // folder() has a tab of fixed size that is too large for 16 pixels, so the icon is
             // drawn in 32 x 32 coordinates and halved. The scale ends with this icon's painter.
             p.scale(0.5, 0.5);
             folder(p, QRectF(2, 4, 28, 24));
         }},
        {"object.png", 16, 16, [](QPainter& p, const QRectF&) {
             p.setPen(QPen(QColor(30, 70, 130), 1));
             p.setBrush(QColor(90, 150, 220));
             // With a pen 1 wide, edges at half coordinates fill whole pixels: the line at 2.5
             // covers exactly 2 to 3. At whole coordinates antialiasing would blur it over two
             // pixels.
             p.drawRect(QRectF(2.5, 2.5, 11, 11));
         }},
        // Device profiles of the device type mask.
    };
}

// The device profile and EnergyBus device icons, and the sub-object's.
QList<Icon> deviceIcons()
{
    return {
        {"none32.png", 32, 32, [](QPainter& p, const QRectF& r) {
             badge(p, r, QColor(170, 170, 170));
             glyph(p, r, "0", 16);
         }},
        {"401_32.png", 32, 32, [](QPainter& p, const QRectF& r) {
             badge(p, r, QColor(40, 100, 170));
             glyph(p, r, "I/O", 12);
         }},
        {"motor32.png", 32, 32, [](QPainter& p, const QRectF& r) {
             p.setPen(QPen(QColor(60, 60, 60), 1.5));
             p.setBrush(QColor(150, 160, 175));
             p.drawRoundedRect(QRectF(3, 8, 20, 17), 3, 3);
             p.drawRect(QRectF(23, 14, 6, 5));
             // The letter is centred on the housing, not on the icon, because the shaft at the
             // right moves the housing to the left.
             glyph(p, QRectF(3, 8, 20, 17), "M", 12);
             Q_UNUSED(r)
         }},
        {"solarpanel32.png", 32, 32, [](QPainter& p, const QRectF&) {
             p.setPen(QPen(QColor(20, 40, 90), 1.2));
             p.setBrush(QColor(50, 90, 170));
             QPolygonF panel;
             panel << QPointF(7, 6) << QPointF(29, 6) << QPointF(25, 24) << QPointF(3, 24);
             p.drawPolygon(panel);
             p.setPen(QPen(QColor(200, 220, 255), 1));
             // The upper end of each line lies 4 to the right of its lower end, like the slanted
             // sides of the panel, so the lines run parallel to them. For i = 2 the line goes from
             // (16, 6) to (12, 24).
             for (int i = 1; i < 4; ++i)
                 p.drawLine(QPointF(7 + i * 5.5 - i, 6), QPointF(3 + i * 5.5 - i, 24));
             // Half way down, at y = 15, the slanted sides are at x = 5 and x = 27.
             p.drawLine(QPointF(5, 15), QPointF(27, 15));
             p.setPen(QPen(QColor(90, 90, 90), 2));
             p.drawLine(QPointF(16, 24), QPointF(16, 30));
         }},
        {"447.png", 32, 32, [](QPainter& p, const QRectF& r) {
             badge(p, r, QColor(200, 60, 60));
             glyph(p, r, "CAR", 10);
         }},
        {"battery32.png", 32, 32, [](QPainter& p, const QRectF&) {
             p.setPen(QPen(QColor(40, 90, 40), 1.5));
             p.setBrush(Qt::white);
             p.drawRoundedRect(QRectF(3, 9, 23, 14), 2, 2);
             p.setBrush(QColor(40, 90, 40));
             p.drawRect(QRectF(26, 13, 3, 6));
             p.setBrush(QColor(90, 190, 90));
             // Without a pen the charge bar keeps its exact size and a white gap to the case.
             p.setPen(Qt::NoPen);
             p.drawRect(QRectF(5, 11, 15, 10));
         }},
        // Virtual devices of the EnergyBus configurator.
        {"display32.png", 32, 32, [](QPainter& p, const QRectF&) {
             p.setPen(QPen(QColor(50, 50, 60), 1.5));
             p.setBrush(QColor(70, 80, 95));
             p.drawRoundedRect(QRectF(3, 5, 26, 18), 2, 2);
             p.setBrush(QColor(120, 200, 240));
             // The pen stays off from here on, so the screen and both parts of the stand have no
             // outline.
             p.setPen(Qt::NoPen);
             p.drawRect(QRectF(6, 8, 20, 12));
             p.setBrush(QColor(70, 80, 95));
             p.drawRect(QRectF(13, 23, 6, 4));
             p.drawRect(QRectF(9, 27, 14, 2));
         }},
        {"charger32.png", 32, 32, [](QPainter& p, const QRectF&) {
             p.setPen(QPen(QColor(120, 90, 20), 1.5));
             p.setBrush(QColor(250, 210, 80));
             QPolygonF bolt;
             // Seven corners in order round the shape; drawPolygon() joins the last to the first.
             bolt << QPointF(18, 2) << QPointF(7, 18) << QPointF(15, 18) << QPointF(12, 30) << QPointF(25, 12)
                  << QPointF(17, 12) << QPointF(21, 2);
             p.drawPolygon(bolt);
         }},
        {"ebc32.png", 32, 32, [](QPainter& p, const QRectF& r) {
             badge(p, r, QColor(30, 120, 110));
             glyph(p, r, "EBC", 11);
         }},
        {"lmd_32.png", 32, 32, [](QPainter& p, const QRectF&) {
             p.setPen(QPen(QColor(60, 60, 60), 1.5));
             p.setBrush(Qt::white);
             p.drawEllipse(QRectF(3, 5, 26, 26));
             p.setPen(QPen(QColor(200, 60, 40), 2));
             // The needle starts at the centre of the dial, whose rectangle (3, 5, 26, 26) puts it
             // at (16, 18).
             p.drawLine(QPointF(16, 18), QPointF(24, 10));
             p.setPen(QPen(QColor(60, 60, 60), 1));
             // Five dots in a shallow arch: x = 8, 12, 16, 20, 24 with y = 14, 12, 10, 12, 14.
             for (int i = 0; i < 5; ++i)
                 p.drawPoint(QPointF(8 + i * 4, 14 - (i == 2 ? 4 : (i % 4 ? 2 : 0))));
         }},
        {"lock_32.png", 32, 32, [](QPainter& p, const QRectF&) {
             p.setPen(QPen(QColor(90, 90, 100), 3));
             p.setBrush(Qt::NoBrush);
             // The upper half of an ellipse whose ends lie at half its height, y = 11. The two
             // lines carry them down to y = 15, where the body, drawn afterwards, covers their
             // ends.
             p.drawArc(QRectF(9, 3, 14, 16), 0, 180 * 16);
             p.drawLine(QPointF(9, 11), QPointF(9, 15));
             p.drawLine(QPointF(23, 11), QPointF(23, 15));
             p.setPen(QPen(QColor(120, 90, 20), 1.2));
             p.setBrush(QColor(230, 180, 60));
             p.drawRoundedRect(QRectF(5, 15, 22, 15), 2, 2);
             p.setBrush(QColor(90, 60, 10));
             p.drawEllipse(QRectF(14, 19, 4, 4));
         }},
        {"other32.png", 32, 32, [](QPainter& p, const QRectF& r) {
             badge(p, r, QColor(120, 90, 160));
             glyph(p, r, "?", 18);
         }},
        {"subobject.png", 16, 16, [](QPainter& p, const QRectF&) {
             p.setPen(QPen(QColor(40, 110, 40), 1));
             p.setBrush(QColor(120, 200, 120));
             p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
         }},
    };
}

}  // namespace

// Draws and saves the icons one by one. A file that cannot be saved does not stop the others, but
// makes the exit code 1.
int main(int argc, char** argv)
{
    // Fonts need a QGuiApplication, so it has to exist before the first text is drawn.
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Also makes missing parent folders, and accepts a folder that is there already. The result is
    // not looked at here; without the folder each save below fails and is counted.
    QDir().mkpath(out);

    // File names have to be unique across the three lists, since a later icon would overwrite an
    // earlier one of the same name.
    const QList<Icon> icons = windowIcons() + treeIcons() + deviceIcons();

    int failures = 0;
    for (const Icon& icon : icons) {
        QImage image = canvas(icon.w, icon.h);
        {
            // A painter for each icon, so that no pen, font or scale passes to the next one. The
            // inner block ends it before the image is saved.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            icon.draw(p, QRectF(0, 0, icon.w, icon.h));
        }
        if (!image.save(out + "/" + icon.name))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
