#include "ctext.h"
#include "testsupport.h"

#include <QtTest>

class tst_CText : public QObject
{
    Q_OBJECT

private slots:
    void comment_data();
    void comment();
    void identifier_data();
    void identifier();
    void stringLiteral_data();
    void stringLiteral();
    void generatedTextCompiles_data();
    void generatedTextCompiles();
    void unsignedLiteral_data();
    void unsignedLiteral();
};

void tst_CText::comment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Device Type" << "Device Type";
    QTest::newRow("closing") << "a */ b" << "a * / b";
    QTest::newRow("opening") << "a /* b" << "a / * b";
    QTest::newRow("line breaks") << "one\r\ntwo\nthree" << "one  two three";
    QTest::newRow("slash star slash") << "*/*/" << "* / * /";
    QTest::newRow("trailing backslash") << "path\\" << "path\\ ";
    QTest::newRow("empty") << "" << "";
}

void tst_CText::comment()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString result = CText::comment(text);
    QCOMPARE(result, expected);
    QVERIFY(!result.contains(QLatin1String("*/")));
    QVERIFY(!result.contains(QLatin1String("/*")));
}

void tst_CText::identifier_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("identifier stays") << "myVar_1" << "myVar_1";
    QTest::newRow("blanks") << "my var" << "my_var";
    QTest::newRow("leading digit") << "1abc" << "_1abc";
    QTest::newRow("punctuation") << "a-b.c[0]" << "a_b_c_0_";
    QTest::newRow("umlaut") << QString::fromUtf8("Größe") << "Gr__e";
    QTest::newRow("empty") << "" << "_";
    QTest::newRow("injection") << "x; system(\"rm\")" << "x__system__rm__";
}

void tst_CText::identifier()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CText::identifier(text), expected);
    QVERIFY(CText::isIdentifier(CText::identifier(text)));
}

void tst_CText::stringLiteral_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "abc" << "abc";
    QTest::newRow("quote and backslash") << "a\"b\\c" << "a\\\"b\\\\c";
    QTest::newRow("line break") << "a\nb" << "a\\nb";
    QTest::newRow("trigraph") << "?\?=" << "\\?\\?=";
    QTest::newRow("utf8") << QString::fromUtf8("ä1") << "\\303\\2441";
}

void tst_CText::stringLiteral()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CText::stringLiteral(text), expected);
}

void tst_CText::generatedTextCompiles_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("comment closer") << "end */ int broken;";
    QTest::newRow("nested opener") << "/* inner";
    QTest::newRow("line break and directive") << "x\n#error injected";
    QTest::newRow("quotes") << "say \"hi\" \\";
    QTest::newRow("digits and blanks") << "0 starts here";
}

// A project text placed into a comment, an identifier and a string literal
// gives valid C whatever it holds.
void tst_CText::generatedTextCompiles()
{
    QFETCH(QString, text);
    const QString code = QStringLiteral("/* %1 */\nint %2 = 1;\nconst char *s = \"%3\";\n")
                             .arg(CText::comment(text), CText::identifier(text), CText::stringLiteral(text));
    const QString messages = TestSupport::compileC(code);
    QVERIFY2(messages.isEmpty(), qPrintable(messages + QLatin1Char('\n') + code));
}

void tst_CText::unsignedLiteral_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("literal");
    QTest::newRow("decimal") << "12" << true;
    QTest::newRow("hex") << "0x1F" << true;
    QTest::newRow("suffix") << "3u" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank inside") << "1 2" << false;
    QTest::newRow("sign") << "-1" << false;
    QTest::newRow("word") << "abc" << false;
}

void tst_CText::unsignedLiteral()
{
    QFETCH(QString, text);
    QFETCH(bool, literal);
    QCOMPARE(CText::isUnsignedLiteral(text), literal);
}

QTEST_GUILESS_MAIN(tst_CText)
#include "tst_ctext.moc"
