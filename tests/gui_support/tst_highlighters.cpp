/*
 * Checks which format five syntax highlighters give to chosen characters, and which state they
 * leave on each text block. Both tests are driven by data rows: a row names a highlighter by a
 * short key, factories() builds it on a fresh document, and the text is set and highlighted at
 * once. The results are then read back through formatAt() from the block layouts, where
 * QSyntaxHighlighter stores its formats, and not from the document's own character formats.
 */
#include <QTest>

#include <ansichighlighter.h>
#include <dbchighlighter.h>
#include <edshighlighter.h>
#include <plchighlighter.h>
#include <xmlhighlighter.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <functional>

namespace {

using Factory = std::function<QSyntaxHighlighter*(QTextDocument*)>;

const QMap<QString, Factory>& factories()
{
    // The keys are the values of the "kind" column. A key missing here makes value() return an
    // empty std::function, and calling that throws.
    static const QMap<QString, Factory> all = {
        {"c", [](QTextDocument* d) { return new AnsiCHighlighter(d); }},
        {"eds", [](QTextDocument* d) { return new EdsHighlighter(d); }},
        {"dbc", [](QTextDocument* d) { return new DBCHighlighter(d); }},
        {"plc", [](QTextDocument* d) { return new PlcHighlighter(d); }},
        {"xml", [](QTextDocument* d) { return new XMLHighlighter(d); }},
    };
    return all;
}

// The format the highlighter gave the character at position of block.
QTextCharFormat formatAt(const QTextBlock& block, int position)
{
    // Ranges are half open: start 7 and length 3 cover positions 7 to 9. If several cover the
    // position, the last one wins; if none does, the result is a default format without
    // properties.
    QTextCharFormat result;
    const QVector<QTextLayout::FormatRange> ranges = block.layout()->formats();
    for (const QTextLayout::FormatRange& range : ranges) {
        if (position >= range.start && position < range.start + range.length)
            result = range.format;
    }
    return result;
}

} // namespace

// What each highlighter colours, by character.
class TestHighlighters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colours_data();
    void colours();
    void multiLineCommentBlockStates_data();
    void multiLineCommentBlockStates();
};

// The "at" text is searched from the left, so it must first occur at the wanted character. In
// "static int x;" the text "int" is found at 7, the start of the keyword.
void TestHighlighters::colours_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("at"); // the character looked at: first occurrence of this text
    QTest::addColumn<int>("colour"); // Qt::GlobalColor, or -1 for no format
    QTest::addColumn<int>("weight"); // 0: none set (a later rule's format replaces an earlier one)
    QTest::addColumn<bool>("italic");

    QTest::newRow("C keyword") << "c" << "static int x;" << "int" << int(Qt::darkBlue) << 700 << false;
    QTest::newRow("C keyword inside a word") << "c" << "interval = 1;" << "int" << -1 << 0 << false;
    // The string format replaces the keyword format completely, so the bold weight is gone too and
    // 0 is expected.
    QTest::newRow("C keyword in a string") << "c" << "s = \"int\";" << "int" << int(Qt::darkGreen) << 0 << false;
    QTest::newRow("C Qt class") << "c" << "QString s;" << "QString" << int(Qt::darkMagenta) << 700 << false;
    QTest::newRow("C function name") << "c" << "printf(x);" << "printf" << int(Qt::blue) << 0 << true;
    QTest::newRow("C directive") << "c" << "#include <a.h>" << "include" << int(Qt::darkRed) << 0 << false;
    QTest::newRow("C line comment") << "c" << "x = 1; // int y" << "y" << int(Qt::darkYellow) << 0 << false;
    QTest::newRow("C block comment in a line") << "c" << "a /* int */ b" << "int" << int(Qt::darkYellow) << 0 << false;
    QTest::newRow("C after a block comment") << "c" << "/* a */ void f" << "void" << int(Qt::darkBlue) << 700 << false;
    // A plain "1" would be found at position 1; "1]" selects position 8, the last digit before the
    // bracket.
    QTest::newRow("EDS section") << "eds" << "[1018sub1]" << "1]" << int(Qt::red) << 0 << false;
    QTest::newRow("EDS key") << "eds" << "ParameterName=Vendor-ID" << "Parameter" << int(Qt::darkBlue) << 400 << false;
    QTest::newRow("EDS value") << "eds" << "ParameterName=Vendor-ID" << "Vendor" << -1 << 0 << false;
    QTest::newRow("EDS configured value") << "eds" << "ParameterValue=0x5" << "Value" << int(Qt::darkRed) << 700 << false;
    QTest::newRow("EDS comment") << "eds" << "; DataType here" << "DataType" << int(Qt::darkYellow) << 0 << false;
    // Unlike in C, a keyword inside a DBC string keeps its keyword colour. BO_ at position 9 is
    // blue, while "see" at 5 in the same string is green.
    QTest::newRow("DBC keyword in a string") << "dbc" << "CM_ \"see BO_ 1\";" << "BO_" << int(Qt::darkBlue) << 400 << false;
    QTest::newRow("DBC string") << "dbc" << "CM_ \"see BO_ 1\";" << "see" << int(Qt::darkGreen) << 0 << false;
    QTest::newRow("DBC J1939 word") << "dbc" << "BA_ \"SPN\" SG_ x 190;" << "SPN" << int(Qt::darkRed) << 700 << false;
    // A hash starts a comment only at the beginning of the line, as this row and the next show
    // together.
    QTest::newRow("DBC hash line") << "dbc" << "# BO_ 1" << "#" << int(Qt::darkYellow) << 0 << false;
    QTest::newRow("DBC hash later in a line") << "dbc" << "x # y" << "#" << -1 << 0 << false;
    QTest::newRow("PLC section word") << "plc" << "VAR_EXTERNAL" << "VAR" << int(Qt::black) << 700 << false;
    QTest::newRow("PLC type") << "plc" << "x : UINT;" << "UINT" << int(Qt::darkRed) << 700 << false;
    QTest::newRow("PLC comment") << "plc" << "(* UINT *)" << "UINT" << int(Qt::darkYellow) << 0 << false;
    // The text "c\"" is found at position 6, inside the quotes; the tag name in the next row gets
    // no colour at all.
    QTest::newRow("XML string") << "xml" << "<a b=\"c\"/>" << "c\"" << int(Qt::darkGreen) << 0 << false;
    QTest::newRow("XML tag") << "xml" << "<a b=\"c\"/>" << "a" << -1 << 0 << false;
}

void TestHighlighters::colours()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, at);
    QFETCH(int, colour);
    QFETCH(int, weight);
    QFETCH(bool, italic);

    QTextDocument document;
    QSyntaxHighlighter* highlighter = factories().value(kind)(&document);
    document.setPlainText(text);
    highlighter->rehighlight(); // what the highlighter does once the event loop runs
    const QTextCharFormat format = formatAt(document.firstBlock(), static_cast<int>(text.indexOf(at)));
    // Rows with -1 end here, so their weight and italic columns are not compared.
    if (colour < 0) {
        QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
        return;
    }
    QCOMPARE(format.foreground().color(), QColor(Qt::GlobalColor(colour)));
    // A default brush is black too, but has the style NoBrush. Without this check the black PLC
    // section word would pass even if it had not been formatted.
    QCOMPARE(format.foreground().style(), Qt::SolidPattern);
    // The property is asked for first, so that a format without a weight (0) stays distinct from
    // one that sets the normal weight 400 explicitly, as the EDS key does.
    QCOMPARE(format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() : 0, weight);
    QCOMPARE(format.fontItalic(), italic);
}

// One entry of each list belongs to one line of the text. State 1 means that the block ends inside
// a comment, 0 that it does not, and -1 is Qt's value for a block whose state was never set.
void TestHighlighters::multiLineCommentBlockStates_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QList<bool>>("lastCharacterInComment");

    QTest::newRow("C over four lines") << "c" << "int a; /* one\ntwo\nthree\nfour */ int b;" << QList<int>{1, 1, 1, 0}
                                       << QList<bool>{true, true, true, false};
    // The second line ends in the comment colour and still has state 0: its last character belongs
    // to the closing mark, after which no comment is open.
    QTest::newRow("C closed and reopened") << "c" << "/* a */ x /* b\nc */" << QList<int>{1, 0}
                                           << QList<bool>{true, true};
    QTest::newRow("PLC") << "plc" << "(* a\nb *) UINT" << QList<int>{1, 0} << QList<bool>{true, false};
    QTest::newRow("EDS keeps no state") << "eds" << "; a\nb" << QList<int>{-1, -1} << QList<bool>{true, false};
}

void TestHighlighters::multiLineCommentBlockStates()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QList<int>, states);
    QFETCH(QList<bool>, lastCharacterInComment);

    QTextDocument document;
    QSyntaxHighlighter* highlighter = factories().value(kind)(&document);
    document.setPlainText(text);
    highlighter->rehighlight(); // what the highlighter does once the event loop runs
    // Guards the at(i) calls below, which need one list entry per block.
    QCOMPARE(document.blockCount(), states.size());
    int i = 0;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next(), ++i) {
        QCOMPARE(block.userState(), states.at(i));
        // The block length counts the separator at its end, so the last visible character is at
        // length - 2: "two" has length 4 and its last letter is at 2. An empty line would give -1,
        // which no range covers.
        const QTextCharFormat last = formatAt(block, block.length() - 2);
        // A character without a format has a black default brush and so counts as outside the
        // comment.
        QCOMPARE(last.foreground().color() == QColor(Qt::darkYellow), lastCharacterInComment.at(i));
    }
}

QTEST_MAIN(TestHighlighters)
#include "tst_highlighters.moc"
