/*
 * Tests four input helpers by sending them events or calling them directly: a line edit that acts
 * as a link, one that takes dropped files, an item delegate that limits numbers by bit length, and
 * a text overlay that fits its font to a rectangle. The delegate tests share cell(), which stores
 * the limits in the item's data roles, where the delegate looks them up through the model index.
 * The drop test uses drop(), which plays the enter and drop events and collects what came of them.
 * Tests with a matching _data slot run once per row.
 */
#include <QSignalSpy>
#include <QTest>

#include <clickablelineedit.h>
#include <customlineedit.h>
#include <hexdecbitlimitdelegate.h>
#include <textoverlay.h>

#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QToolTip>

namespace {

// The item has no owner until it is passed to setItem(), after which the table deletes it. The
// text stays a string, so a cell can also hold hex, octal or invalid input.
QTableWidgetItem* cell(const QString& text, int bits, int absMax)
{
    auto* item = new QTableWidgetItem(text);
    item->setData(HexDecBitLimitDelegate::BitLengthRole, bits);
    item->setData(HexDecBitLimitDelegate::AbsMaxRole, absMax);
    return item;
}

// Result of dropping mime data on a CustomLineEdit.
struct DropResult
{
    bool enterAccepted;
    bool dropAccepted;
    QString text;
    // Number of returnPressed signals emitted during the enter and drop events.
    int returns;
};

// Both events are sent straight to the widget, so the drop arrives even if the enter was refused,
// which a real drag would not do. This shows that the drop handler checks the data itself. The
// data stays with the caller and must outlive the call.
DropResult drop(CustomLineEdit& edit, QMimeData* data)
{
    QSignalSpy returns(&edit, &QLineEdit::returnPressed);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&edit, &enter);
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&edit, &dropped);
    return {enter.isAccepted(), dropped.isAccepted(), edit.text(), int(returns.size())};
}

} // namespace

class TestInputWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clickableLineEdit();
    void customLineEditDrops_data();
    void customLineEditDrops();
    void delegateLimits_data();
    void delegateLimits();
    void delegateEditor_data();
    void delegateEditor();
    void delegateToolTip_data();
    void delegateToolTip();
    void delegateTableValidity();
    void delegatePaintsInvalidCellsRed();
    void textOverlayRefitsOnlyAfterLargeResizes();
    void textOverlaySmallestSize();
};

void TestInputWidgets::clickableLineEdit()
{
    ClickableLineEdit edit;
    QSignalSpy clicks(&edit, &ClickableLineEdit::clicked);
    QTest::mouseClick(&edit, Qt::LeftButton);
    QCOMPARE(clicks.size(), 1);
    // The signal carries the link, which is empty as long as none was set; the click is reported
    // all the same.
    QCOMPARE(clicks.last().first().toString(), QString());
    // Only the left button counts as a click.
    QTest::mouseClick(&edit, Qt::RightButton);
    QCOMPARE(clicks.size(), 1);

    edit.setLinkText(QStringLiteral("Open the file"), QStringLiteral("file:///x.eds"));
    QCOMPARE(edit.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&edit, Qt::LeftButton);
    QCOMPARE(clicks.last().first().toString(), QStringLiteral("file:///x.eds"));
    QTest::mouseRelease(&edit, Qt::LeftButton); // a release without press
    QCOMPARE(clicks.size(), 2);

    edit.setLinkText(QStringLiteral("Still a tip"), QString());
    QCOMPARE(edit.cursor().shape(), Qt::ArrowCursor); // the line edit's own cursor is unset
    QCOMPARE(edit.toolTip(), QStringLiteral("Still a tip"));

    edit.setLinkText(QStringLiteral("t"), QStringLiteral("l"));
    edit.setText(QStringLiteral("text"));
    // Clearing must drop the link and its cursor together with the text, otherwise an empty field
    // would still act as a link.
    edit.clear();
    QVERIFY(edit.text().isEmpty());
    QVERIFY(edit.link().isEmpty());
    QCOMPARE(edit.cursor().shape(), Qt::ArrowCursor);
}

// The edit under test accepts only the suffix "eds". The rows show that the suffix is compared
// with its case, that the first URL alone decides, and that a remote URL or plain text is refused
// even if it ends in the right suffix.
void TestInputWidgets::customLineEditDrops_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("plainText");
    QTest::addColumn<bool>("invokeReturn");
    QTest::addColumn<bool>("taken");

    const QUrl eds = QUrl::fromLocalFile(QStringLiteral("/data/x.eds"));
    QTest::newRow("accepted suffix") << QList<QUrl>{eds} << "" << true << true;
    QTest::newRow("without returnPressed") << QList<QUrl>{eds} << "" << false << true;
    QTest::newRow("suffix in capitals") << QList<QUrl>{QUrl::fromLocalFile("/data/x.EDS")} << "" << true << false;
    QTest::newRow("other suffix") << QList<QUrl>{QUrl::fromLocalFile("/data/x.dcf")} << "" << true << false;
    QTest::newRow("only the first file counts") << QList<QUrl>{QUrl::fromLocalFile("/data/x.dcf"), eds} << "" << true
                                                << false;
    QTest::newRow("first of several") << QList<QUrl>{eds, QUrl::fromLocalFile("/data/y.dcf")} << "" << true << true;
    QTest::newRow("not a local file") << QList<QUrl>{QUrl("https://example.com/x.eds")} << "" << true << false;
    QTest::newRow("plain text") << QList<QUrl>{} << "/data/x.eds" << true << false;
}

void TestInputWidgets::customLineEditDrops()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, plainText);
    QFETCH(bool, invokeReturn);
    QFETCH(bool, taken);

    CustomLineEdit edit;
    edit.addAcceptedSuffix(QStringLiteral("eds"));
    edit.setInvokeReturnPressed(invokeReturn);
    edit.setText(QStringLiteral("before"));
    QMimeData data;
    // Formats a row does not use are left out of the mime data entirely, rather than being set to
    // something empty.
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!plainText.isEmpty())
        data.setText(plainText);
    const DropResult result = drop(edit, &data);
    QCOMPARE(result.enterAccepted, taken);
    QCOMPARE(result.dropAccepted, taken);
    // An accepted drop replaces the old text with the local path; a refused one leaves it alone.
    QCOMPARE(result.text, taken ? QStringLiteral("/data/x.eds") : QStringLiteral("before"));
    QCOMPARE(result.returns, taken && invokeReturn ? 1 : 0);
}

// The expected maximum is 2^bits - 1, so 8 bits give 255. An absolute maximum raises this if it is
// larger (1000 instead of 255) but does not lower it (100 still gives 255). With 32 bits the
// maximum is the largest int whatever the absolute maximum says, and zero or negative bits leave
// only the absolute maximum.
void TestInputWidgets::delegateLimits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("absMax");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("valid");

    QTest::newRow("8 bits, hex 0xff") << "0xff" << 8 << 0 << 255 << true;
    QTest::newRow("8 bits, 256") << "256" << 8 << 0 << 255 << false;
    QTest::newRow("8 bits, absolute maximum 1000") << "1000" << 8 << 1000 << 1000 << true;
    QTest::newRow("8 bits, absolute maximum below the bits") << "200" << 8 << 100 << 255 << true;
    QTest::newRow("30 bits") << "1073741823" << 30 << 0 << 1073741823 << true;
    QTest::newRow("32 bits ignore the absolute maximum") << "2147483647" << 32 << 5 << 2147483647 << true;
    QTest::newRow("31 bits") << "0x7fffffff" << 31 << 0 << 2147483647 << true;
    QTest::newRow("no bits, absolute maximum") << "12" << 0 << 10 << 10 << false;
    QTest::newRow("no bits, nothing") << "0" << 0 << 0 << 0 << true;
    QTest::newRow("negative bits") << "1" << -3 << 0 << 0 << false;
    // The prefix chooses the base: "010" is octal 8, one above the 3-bit maximum of 7. Read as
    // decimal it would be 10 and fail as well, so the name of the row gives the intended reading.
    QTest::newRow("octal 010 is 8") << "010" << 3 << 0 << 7 << false;
    QTest::newRow("octal 07") << "07" << 3 << 0 << 7 << true;
    QTest::newRow("text that is no number counts as 0") << "abc" << 1 << 0 << 1 << true;
    // Valid only because the failed conversion yields 0, as with "abc" above, and 0 is below every
    // limit.
    QTest::newRow("64-bit value does not convert") << "0xffffffffffffffff" << 32 << 0 << 2147483647 << true;
}

void TestInputWidgets::delegateLimits()
{
    QFETCH(QString, text);
    QFETCH(int, bits);
    QFETCH(int, absMax);
    QFETCH(int, max);
    QFETCH(bool, valid);

    QTableWidget table(1, 1);
    table.setItem(0, 0, cell(text, bits, absMax));
    const QModelIndex index = table.model()->index(0, 0);
    QCOMPARE(HexDecBitLimitDelegate::getMax(index), max);
    QCOMPARE(HexDecBitLimitDelegate::isIndexValid(index), valid);
}

void TestInputWidgets::delegateEditor_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("decimal") << "255" << true;
    QTest::newRow("hex") << "0x1F" << true;
    QTest::newRow("hex lower") << "0xff" << true;
    QTest::newRow("capital X") << "0X1F" << false;
    QTest::newRow("hex without prefix") << "ff" << false;
    QTest::newRow("prefix only") << "0x" << false;
    QTest::newRow("negative") << "-1" << false;
    QTest::newRow("binary prefix") << "0b101" << false;
    QTest::newRow("blank inside") << "1 2" << false;
}

void TestInputWidgets::delegateEditor()
{
    QFETCH(QString, input);
    QFETCH(bool, accepted);

    QTableWidget table(1, 1);
    auto* delegate = new HexDecBitLimitDelegate(&table);
    table.setItemDelegate(delegate);
    table.setItem(0, 0, cell("1", 8, 0));
    // The editor is created by hand, without starting an edit in the view, so the view does not
    // manage it and the test deletes it.
    QWidget* editor = delegate->createEditor(table.viewport(), QStyleOptionViewItem(), table.model()->index(0, 0));
    auto* line = qobject_cast<QLineEdit*>(editor);
    QVERIFY(line);
    // validate() takes the text and position by non-const reference, so both need to be variables.
    QString text = input;
    int position = 0;
    // An intermediate state counts as not accepted. That matters for "0x", which may be the start
    // of a valid number but is not one yet.
    QCOMPARE(line->validator()->validate(text, position) == QValidator::Acceptable, accepted);
    delete editor;
}

void TestInputWidgets::delegateToolTip_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("absMax");
    QTest::addColumn<QString>("tip"); // empty: not handled

    QTest::newRow("8 bits") << 8 << 0 << "Max Value: 255 / 0xff - 8 Bits";
    QTest::newRow("absolute maximum only") << 0 << 1000 << "Max Value: 1000 / 0x3e8";
    QTest::newRow("nothing") << 0 << 0 << "";
}

void TestInputWidgets::delegateToolTip()
{
    QFETCH(int, bits);
    QFETCH(int, absMax);
    QFETCH(QString, tip);

    QTableWidget table(1, 1);
    auto* delegate = new HexDecBitLimitDelegate(&table);
    table.setItemDelegate(delegate);
    table.setItem(0, 0, cell("1", bits, absMax));
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QToolTip::hideText();
    const QRect rect = table.visualItemRect(table.item(0, 0));
    // The event needs the cell centre twice, in viewport and in screen coordinates. It is handed
    // to the delegate directly, so no hovering or delay is involved.
    QHelpEvent event(QEvent::ToolTip, rect.center(), table.viewport()->mapToGlobal(rect.center()));
    QStyleOptionViewItem option;
    const bool handled = delegate->helpEvent(&event, &table, option, table.model()->index(0, 0));
    // A cell with neither bits nor an absolute maximum has no limit to show, so the delegate must
    // report the event as not handled. In that case the tip text is not looked at.
    QCOMPARE(handled, !tip.isEmpty());
    if (!tip.isEmpty())
        QCOMPARE(QToolTip::text(), tip);
}

void TestInputWidgets::delegateTableValidity()
{
    QTableWidget table(2, 2);
    auto* delegate = new HexDecBitLimitDelegate(&table);
    table.setItemDelegateForColumn(1, delegate);
    // 999 is far above the 8-bit maximum, so isValid() would stay false after the correction below
    // if it looked at other columns.
    table.setItem(0, 0, cell("999", 8, 0)); // not this delegate's column
    table.setItem(1, 0, cell("1", 8, 0));
    table.setItem(0, 1, cell("0x10", 8, 0));
    // 4 bits allow up to 15, so 17 is the one invalid cell in the delegate's column, and changing
    // it to 15 makes the whole column valid.
    table.setItem(1, 1, cell("17", 4, 0));
    QVERIFY(!delegate->isValid());
    table.item(1, 1)->setText(QStringLiteral("15"));
    QVERIFY(delegate->isValid());

    // The pointer type must be registered before the spy is created, so that the spy can store the
    // signal's item argument.
    qRegisterMetaType<QTableWidgetItem*>();
    QSignalSpy validity(delegate, &HexDecBitLimitDelegate::sigValidityChanged);
    auto* editor = new QLineEdit;
    table.item(1, 1)->setText(QStringLiteral("16"));
    // Filling the editor is what reports the validity: 16 is one above the limit, so a single
    // signal names the item and says false. Changing the item's text beforehand adds no signal of
    // its own.
    delegate->setEditorData(editor, table.model()->index(1, 1));
    QCOMPARE(editor->text(), QStringLiteral("16"));
    QCOMPARE(validity.size(), 1);
    QCOMPARE(validity.first().at(0).value<QTableWidgetItem*>(), table.item(1, 1));
    QCOMPARE(validity.first().at(1).toBool(), false);
    delete editor;

    // A delegate that belongs to no table has no cells to check and counts as valid.
    HexDecBitLimitDelegate loose;
    QVERIFY(loose.isValid());
}

void TestInputWidgets::delegatePaintsInvalidCellsRed()
{
    // Renders a one-cell table into an image and counts the clearly red pixels. The limits leave
    // room for blended edges but exclude white, grey and black.
    auto countRed = [](const QString& text) {
        QTableWidget table(1, 1);
        table.setItemDelegate(new HexDecBitLimitDelegate(&table));
        table.setItem(0, 0, cell(text, 8, 0));
        table.resize(200, 100);
        const QImage image = table.grab().toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    ++red;
            }
        return red;
    };
    // 255 and 256 lie on either side of the 8-bit limit. Expecting exactly 0 also shows that
    // nothing else in the table is drawn in red.
    QCOMPARE(countRed(QStringLiteral("255")), 0);
    QVERIFY(countRed(QStringLiteral("256")) > 0);
}

void TestInputWidgets::textOverlayRefitsOnlyAfterLargeResizes()
{
    QWidget parent;
    parent.resize(2000, 1500);
    parent.show();
    auto* overlay = new TextOverlay(QStringLiteral("DEMO"), &parent);
    overlay->show();
    QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    // A QRect with these corners is 400 by 300, because its bottom right corner is included; this
    // matches the size set next.
    overlay->setCoords(QPoint(0, 0), QPoint(399, 299));
    overlay->resize(400, 300); // first fitting
    const int fitted = overlay->font().pointSize();
    QVERIFY(fitted < 400);
    QVERIFY(QFontMetrics(overlay->font()).horizontalAdvance(QStringLiteral("DEMO")) < 400);

    // A larger rectangle is taken up only after a resize of more than 30 pixels.
    overlay->setCoords(QPoint(0, 0), QPoint(1999, 1499));
    overlay->resize(420, 310);
    QCOMPARE(overlay->font().pointSize(), fitted);
    // The width is 40 more than at the first fitting but only 20 more than at the last resize. The
    // font grows, so the distance is measured from the last fitted size, and small steps add up.
    // The height is back at 300, so the width alone is enough.
    overlay->resize(440, 300);
    QVERIFY(overlay->font().pointSize() > fitted);
}

void TestInputWidgets::textOverlaySmallestSize()
{
    QWidget parent;
    parent.show();
    auto* overlay = new TextOverlay(QStringLiteral("A text far too long for its rectangle"), &parent);
    overlay->show();
    // The text cannot fit into 10 by 10 pixels, so the search for a size must stop at its lower
    // bound of 10 points instead of going on to zero.
    overlay->setCoords(QPoint(0, 0), QPoint(9, 9));
    overlay->resize(100, 100);
    QCOMPARE(overlay->font().pointSize(), 10);
    // family() returns the requested name, not the font found for it, so this also holds where
    // Arial is not installed.
    QCOMPARE(overlay->font().family(), QFont(QStringLiteral("Arial")).family());
}

QTEST_MAIN(TestInputWidgets)
#include "tst_inputwidgets.moc"
