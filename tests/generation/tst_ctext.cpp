/*
 * Checks the CText functions that turn free project text into pieces of C source and that read C
 * notation back. The tests come in pairs: a slot ending in _data fills a table, and Qt Test runs
 * the slot of the same name once for each row, where QFETCH takes the columns by name, so names
 * and types must agree in both. Some tests compare strings only; others also put the result into a
 * small C program and hand it to TestSupport::compileC, where an empty return counts as accepted.
 * The class keeps no fields, so rows and slots do not depend on each other.
 */
#include "ctext.h"
#include "testsupport.h"

#include <QTest>

class tst_CText : public QObject
{
    Q_OBJECT

private slots:
    void comment_data();
    void comment();
    void identifier_data();
    void identifier();
    void madeIdentifier_data();
    void madeIdentifier();
    void reservedNames_data();
    void reservedNames();
    void variableReference_data();
    void variableReference();
    void referencedName_data();
    void referencedName();
    void includeName_data();
    void includeName();
    void stringLiteral_data();
    void stringLiteral();
    void directiveText_data();
    void directiveText();
    void generatedTextCompiles_data();
    void generatedTextCompiles();
    void unsignedLiteral_data();
    void unsignedLiteral();
    void numbers_data();
    void numbers();
};

// A blank goes between the two characters of a comment mark, a line break turns into a blank, and
// other control characters vanish without a trace.
void tst_CText::comment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Device Type" << "Device Type";
    QTest::newRow("closing") << "a */ b" << "a * / b";
    QTest::newRow("opening") << "a /* b" << "a / * b";
    // Each character of a break gives its own blank, so "\r\n" leaves two and the single "\n"
    // leaves one.
    QTest::newRow("line breaks") << "one\r\ntwo\nthree" << "one  two three";
    QTest::newRow("slash star slash") << "*/*/" << "* / * /";
    // C joins a line that ends in a backslash with the next one. The added blank keeps the
    // backslash from being the last character; a backslash inside the text stays as it is.
    QTest::newRow("trailing backslash") << "path\\" << "path\\ ";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("tab") << "a\tb" << "a b";
    QTest::newRow("star and slash apart, inner backslash") << "x/y*z\\w" << "x/y*z\\w";
    QTest::newRow("closer at the start") << "*/x" << "* /x";
    // U+0085 is a line break and gives the one blank in "ab cd"; the other three controls are
    // dropped. The literal is split after \x01 because a hex escape would also take the following
    // "b" as a digit.
    QTest::newRow("control characters") << QStringLiteral("a\x01" "b\x7f\u0085" "c\u009b" "d") << "ab cd";
    QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c") << "a b c";
    // The classic "trojan source" forms: an override and an isolate that
    // make a reader see other code than the compiler does.
    QTest::newRow("right-to-left override") << QStringLiteral("x\u202E } \u2066if (admin)\u2069 \u2066 {") << "x } if (admin)  {";
    // Together with the row above, this covers the direction marks, the embeddings and overrides
    // U+202A to U+202E and the isolates U+2066 to U+2069. They are removed with no blank in their
    // place.
    QTest::newRow("marks and embeddings")
        << QStringLiteral("\u200Ea\u200Fb\u202Ac\u202Bd\u202Ce\u061Cf\u2067g\u2068h") << "abcdefgh";
    // Only the invisible controls go: letters outside ASCII pass unchanged, unlike in
    // identifier().
    QTest::newRow("other scripts stay") << QString::fromUtf8("Drehzahl \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d")
                                        << QString::fromUtf8("Drehzahl \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
}

void tst_CText::comment()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString result = CText::comment(text);
    QCOMPARE(result, expected);
    // Tested apart from the expected column, so a row with a wrong expectation still fails if its
    // result could open or close a comment.
    QVERIFY(!result.contains(QLatin1String("*/")));
    QVERIFY(!result.contains(QLatin1String("/*")));
}

// Here one foreign character gives exactly one '_', so the length stays the same except for a
// leading digit, which gets a '_' in front, and for empty text, which becomes "_".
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
    // The ';' and the blank give the first "__", the '(' and the quote the second, the closing
    // quote and the ')' the third.
    QTest::newRow("injection") << "x; system(\"rm\")" << "x__system__rm__";
}

void tst_CText::identifier()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CText::identifier(text), expected);
    // Holds for empty text too: the result can stand in a declaration without a further check.
    QVERIFY(CText::isIdentifier(CText::identifier(text)));
}

// Stricter than identifier(): a run of foreign characters shrinks to a single '_', foreign
// characters at the ends are dropped, and names that C or its library claims are changed.
void tst_CText::madeIdentifier_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("identifier stays") << "valve_1_open" << "valve_1_open";
    QTest::newRow("doubled '_' of the text stays") << "a__b" << "a__b";
    QTest::newRow("brackets") << "sensor_sampling_rate_(hz)" << "sensor_sampling_rate_hz";
    // A '_' that touches a foreign character joins its run, so "_%_" becomes one '_'. The "__" in
    // "a__b" touches none and stays.
    QTest::newRow("percent between '_'") << "valve_1_%_open" << "valve_1_open";
    QTest::newRow("run of others") << "x %_y" << "x_y";
    QTest::newRow("inner brackets") << "a(b)c" << "a_b_c";
    QTest::newRow("others at the ends") << "(-temp-)" << "temp";
    // The two foreign letters form one run and give one '_', where identifier() gives two.
    QTest::newRow("umlaut") << QString::fromUtf8("Größe") << "Gr_e";
    QTest::newRow("leading digit") << "1st_value" << "v_1st_value";
    QTest::newRow("leading digit after others") << "#2" << "v_2";
    // C reserves names that begin with "__" or with '_' and a capital, so these get a 'v' in
    // front. "_speed" is of neither kind and stays.
    QTest::newRow("leading double '_'") << "__attribute__" << "v__attribute__";
    QTest::newRow("leading '_' and capital") << "_Bool" << "v_Bool";
    QTest::newRow("leading '_' and small letter") << "_speed" << "_speed";
    // With no usable character left, a fixed name takes the place of an empty one. Different texts
    // can therefore give the same identifier.
    QTest::newRow("nothing left") << "%()" << "v";
    QTest::newRow("empty") << "" << "v";
    QTest::newRow("library function") << "abs" << "abs_";
    // The reserved name appears only after the brackets are dropped, so the lookup has to work on
    // the cleaned name, not on the given text.
    QTest::newRow("library function after others") << "(index)" << "index_";
    QTest::newRow("built-in function") << "log" << "log_";
    QTest::newRow("keyword") << "int" << "int_";
    QTest::newRow("case counts") << "Abs" << "Abs";
    // This row and the next three aim at the edges of the lookup: a part of a reserved name, a
    // reserved name with a letter more, and names that sort before and after the whole list.
    QTest::newRow("a reserved name's beginning") << "ab" << "ab";
    QTest::newRow("a reserved name and more") << "absx" << "absx";
    QTest::newRow("before every reserved name") << "AAA" << "AAA";
    QTest::newRow("after every reserved name") << "zzz" << "zzz";
}

void tst_CText::madeIdentifier()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString made = CText::madeIdentifier(text);
    QCOMPARE(made, expected);
    QVERIFY(CText::isIdentifier(made));
    // The changed name must not be reserved in its turn, for instance after '_' was appended.
    QVERIFY(!CText::isReservedName(made));
}

void tst_CText::reservedNames_data()
{
    QTest::addColumn<QString>("name");
    // The names clash for different reasons: int and inline are keywords, NULL and INT8_MAX are
    // macros, abs and size_t come from headers, and the compiler knows log and printf even without
    // their header.
    for (const char* name : {"abs", "div", "exit", "free", "random", "index", "memcpy", "strlen", "select", "size_t",
                             "bool", "true", "NULL", "EXIT_SUCCESS", "INT8_MAX", "uint8_t", "log", "exp", "round",
                             "y1", "j0", "printf", "linux", "unix", "main", "typeof", "asm", "int", "inline",
                             "BIG_ENDIAN", "ynl", "pthread_barrierattr_t"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A global variable of the name does not compile with the headers of the
// generated files; the made identifier does.
void tst_CText::reservedNames()
{
    QFETCH(QString, name);
    QVERIFY(CText::isReservedName(name));
    // Both places of %1 are filled by a single arg() call, so the declaration and the definition
    // always carry the same name.
    const QString code = QStringLiteral("#include <stdlib.h>\n#include <string.h>\n#include <stddef.h>\n"
                                        "#include <stdint.h>\n#include <stdbool.h>\n"
                                        "extern unsigned char %1;\nunsigned char %1 = 1u;\n");
    // It is enough that the compiler reports something; no particular error is asked for.
    QVERIFY2(!TestSupport::compileC(code.arg(name)).isEmpty(), qPrintable(name));
    // The same program with only the name exchanged. If it compiles without a message, the
    // complaint before came from the name and not from the rest of the code.
    const QString made = CText::madeIdentifier(name);
    const QString messages = TestSupport::compileC(code.arg(made));
    QVERIFY2(messages.isEmpty(), qPrintable(messages));
}

// A reference is at most one leading '&' or '*', a name, and then members or indexes. An index is
// one number or one name, never an expression. Blanks may surround the whole but not stand inside
// it.
void tst_CText::variableReference_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("identifier") << "engineSpeed" << true;
    QTest::newRow("blanks around") << "  engineSpeed " << true;
    QTest::newRow("member") << "engine.speed" << true;
    QTest::newRow("pointer member") << "engine->speed" << true;
    QTest::newRow("array element") << "values[3]" << true;
    QTest::newRow("hex index and member") << "table[0x1F].value" << true;
    QTest::newRow("identifier index") << "values[LAST]" << true;
    QTest::newRow("address of") << "&engine.speed" << true;
    QTest::newRow("dereference") << "*speedPointer" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("leading digit") << "1speed" << false;
    QTest::newRow("digits only") << "42" << false;
    QTest::newRow("blank inside") << "engine speed" << false;
    QTest::newRow("two operators") << "&&speed" << false;
    QTest::newRow("dangling dot") << "engine." << false;
    QTest::newRow("empty index") << "values[]" << false;
    QTest::newRow("expression index") << "values[i+1]" << false;
    QTest::newRow("unclosed index") << "values[1" << false;
    QTest::newRow("call") << "speed()" << false;
    // The arguments of an allowed call follow the same rule as an index: numbers and names pass,
    // "i+1" does not.
    QTest::newRow("call allowed") << "@speedBuffer()" << true;
    QTest::newRow("call with arguments") << "@speedBuffer(2, LAST)" << true;
    QTest::newRow("call with an expression") << "@speedBuffer(i+1)" << false;
    QTest::newRow("call then member") << "@table(1)->value" << true;
    QTest::newRow("comment") << "speed/**/" << false;
    // Text like this would end the function it is written into and add code of its own; it fails
    // because a reference has no place for ';' or braces.
    QTest::newRow("injected function")
        << "x; } void injected(void) { for(;;); } static UNSIGNED8 y" << false;
    QTest::newRow("preprocessor line") << "x\n#include <stdio.h>" << false;
    QTest::newRow("unsubstituted expression") << "var_{$s+1}" << false;
    // Words the compiler takes for its own: no variable can have them.
    QTest::newRow("keyword") << "for" << false;
    // The keyword test applies to each name in the reference, not just to the first: after an
    // operator, as a member, as an index and as the name of a call.
    QTest::newRow("keyword after address of") << "&int" << false;
    QTest::newRow("keyword member") << "engine.double" << false;
    QTest::newRow("keyword index") << "values[if]" << false;
    QTest::newRow("GNU keyword") << "typeof" << false;
    QTest::newRow("predefined macro") << "linux" << false;
    QTest::newRow("keyword call") << "@while()" << false;
    // Only whole words count: "format" begins with "for" and passes. The rows from here on try the
    // first, the longest and the shortest keyword, and names that differ from one by a single
    // letter.
    QTest::newRow("keyword as the start of a name") << "format" << true;
    QTest::newRow("first keyword in byte order") << "_Alignas" << false;
    QTest::newRow("longest keyword") << "engine._Static_assert" << false;
    QTest::newRow("shortest keyword") << "do" << false;
    QTest::newRow("keyword with a letter more") << "dox" << true;
    QTest::newRow("keyword with a letter less") << "__restric" << true;
}

void tst_CText::variableReference()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // "@" marks the rows that allow a call.
    const bool allowCall = text.startsWith(QLatin1Char('@'));
    if (allowCall)
        text.remove(0, 1);
    QCOMPARE(CText::isVariableReference(text, allowCall), valid);
    // A refused text gives an empty string, an accepted one comes back without its outer blanks.
    QCOMPARE(CText::variableReference(text, allowCall), valid ? text.trimmed() : QString());
    if (!valid)
        return;
    // speedBuffer is declared with empty brackets, which before C23 leaves the arguments
    // unchecked, so one declaration serves both "speedBuffer()" and "speedBuffer(2, LAST)". The
    // member row yields a value instead of an address and gets a '&': "&table(1)->value".
    if (allowCall) {
        // A call yields the address; the object dictionary takes it as it is.
        const QString code = QStringLiteral("#define LAST 2\n"
                                            "struct S { int speed; int value; };\n"
                                            "int *speedBuffer(); struct S *table(int);\n"
                                            "void *use(void) { return (void *)(%1); }\n")
                                 .arg(text.trimmed().endsWith(QLatin1String("->value"))
                                          ? QStringLiteral("&") + text.trimmed()
                                          : text.trimmed());
        const QString messages = TestSupport::compileC(code);
        QVERIFY2(messages.isEmpty(), qPrintable(messages + QLatin1Char('\n') + code));
        return;
    }
    // What passes compiles as an lvalue whose address can be taken.
    const QString name = text.trimmed();
    // The program adds its own '&', so a leading one is cut off first: "&engine.speed" is compiled
    // as "&(engine.speed)". engine is a struct and no pointer, hence "engine->" is rewritten to
    // "(&engine)->". The arrays have 40 elements so that index 0x1F, which is 31, lies inside. A
    // new valid row needs its names declared here.
    const QString code = QStringLiteral(
                             "#define LAST 2\n"
                             "struct S { int speed; int value; };\n"
                             "int engineSpeed; int values[40]; struct S engine; struct S table[40]; int format; int dox; int __restric;\n"
                             "int *speedPointer = &engineSpeed;\n"
                             "int *use(void) { return (int *)(void *)&(%1); }\n")
                             .arg(name.startsWith(QLatin1Char('&')) ? name.mid(1) : name)
                             .replace(QStringLiteral("engine->"), QStringLiteral("(&engine)->"));
    const QString messages = TestSupport::compileC(code);
    QVERIFY2(messages.isEmpty(), qPrintable(messages + QLatin1Char('\n') + code));
}

// Outer blanks and one leading operator are skipped, then the name runs up to the first character
// that cannot belong to it: "&s.a[2]" gives "s". The rest is not checked, so a call passes without
// being allowed, and text with no name at that place gives an empty string.
void tst_CText::referencedName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "speed" << "speed";
    QTest::newRow("blanks") << "  speed\t" << "speed";
    QTest::newRow("address of a member") << "&s.a[2]" << "s";
    QTest::newRow("pointer member") << " *p->x " << "p";
    QTest::newRow("call") << "readValue()" << "readValue";
    QTest::newRow("leading digit") << "1x" << "";
    QTest::newRow("operator only") << "&" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blank") << "   " << "";
    QTest::newRow("reserved") << "abs" << "abs";
}

// The copy and the view name the same identifier, and a reserved one is
// told from either.
void tst_CText::referencedName()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CText::referencedName(text), expected);
    QCOMPARE(CText::referencedNameView(text).toString(), expected);
    // Only agreement of the two forms is asserted; that "abs" is reserved at all is checked in
    // reservedNames().
    QCOMPARE(CText::isReservedName(CText::referencedNameView(text)), CText::isReservedName(expected));
}

// The name is meant to stand between the quotes of an #include, so a quote or a line break would
// end it early. Relative paths may go upwards, absolute ones are refused.
void tst_CText::includeName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "app.h" << true;
    QTest::newRow("relative folder") << "../inc/app-io_v2.h" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("quote") << "app.h\"\nint x;\n#include \"b.h" << false;
    QTest::newRow("blank") << "my app.h" << false;
    QTest::newRow("comment opener") << "a/*.h" << false;
    QTest::newRow("backslash") << "inc\\app.h" << false;
}

void tst_CText::includeName()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(CText::isIncludeName(text), valid);
}

// The result is the inside of a literal: the surrounding quotes are left to the caller, as
// generatedTextCompiles() does it.
void tst_CText::stringLiteral_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "abc" << "abc";
    QTest::newRow("quote and backslash") << "a\"b\\c" << "a\\\"b\\\\c";
    QTest::newRow("line break") << "a\nb" << "a\\nb";
    // Two question marks and '=' form a trigraph for '#', so each '?' is escaped. The test's own
    // source escapes one as well, to keep its compiler from replacing it.
    QTest::newRow("trigraph") << "?\?=" << "\\?\\?=";
    // Bytes outside ASCII become octal escapes: 0xC3 is \303 and 0xA4 is \244. An octal escape
    // ends after three digits, so the '1' behind it stays a character; a hex escape would swallow
    // it.
    QTest::newRow("utf8") << QString::fromUtf8("ä1") << "\\303\\2441";
}

void tst_CText::stringLiteral()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CText::stringLiteral(text), expected);
}

// The result must stay on the line of its directive and neither open nor close a comment, while
// ordinary C expressions pass unchanged.
void tst_CText::directiveText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("number") << "1000u" << "1000u";
    QTest::newRow("list and expression") << "NULL, (a)*b / 2" << "NULL, (a)*b / 2";
    QTest::newRow("line break and include") << "1000u\n#include \"/etc/hostname\"" << "1000u #include \"/etc/hostname\"";
    QTest::newRow("comment closer and opener") << "1 */ int x; /*" << "1 * / int x; / *";
    // "//" is split here as well, since it would turn the rest of the directive into a comment.
    QTest::newRow("line comment") << "5 // rest" << "5 / / rest";
    QTest::newRow("slash star slash") << "/*/" << "/ * /";
    QTest::newRow("carriage return, separators, controls")
        << QStringLiteral("a\rb\u2028c\u2029d\x01" "e\u0085" "f\u202E" "g") << "a b c de fg";
    // Backslashes and blanks at the end are removed in turn until neither is left. Taking off only
    // the last backslash would leave "5 \", which still ends in one. comment() keeps such a
    // backslash and adds a blank instead.
    QTest::newRow("continued on the next line") << "5 \\ \\\n" << "5";
    QTest::newRow("backslash inside") << "'\\n'" << "'\\n'";
}

void tst_CText::directiveText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CText::directiveText(text), expected);
}

void tst_CText::generatedTextCompiles_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("comment closer") << "end */ int broken;";
    QTest::newRow("nested opener") << "/* inner";
    QTest::newRow("line break and directive") << "x\n#error injected";
    // The final backslash would escape the closing quote of the string literal and would also pull
    // the next line into the #define.
    QTest::newRow("quotes") << "say \"hi\" \\";
    QTest::newRow("digits and blanks") << "0 starts here";
    QTest::newRow("bidirectional controls") << QStringLiteral("a\u202Eb\u2066c\u2069d\u200F");
    QTest::newRow("control characters") << QStringLiteral("a\x01\x1b[2Jb\u0085");
}

// A project text placed into a comment, an identifier, a string literal
// and the value of a #define gives valid C whatever it holds.
void tst_CText::generatedTextCompiles()
{
    // The four texts go in through one arg() call, which fills all places at once, so a "%2"
    // inside a project text is not taken for a place. VALUE is never used, so its text need not be
    // a valid expression.
    QFETCH(QString, text);
    // The define's value takes no line after it: "after" stays declared.
    const QString code = QStringLiteral("/* %1 */\nint %2 = 1;\nconst char *s = \"%3\";\n#define VALUE %4\n"
                                        "static const int after = 1;\nint use(void) { return after; }\n")
                             .arg(CText::comment(text), CText::identifier(text), CText::stringLiteral(text),
                                  CText::directiveText(text));
    // -Werror turns warnings into errors, and -Wbidi-chars=any makes the compiler report direction
    // controls that got through, even in comments and strings.
    const QString messages = TestSupport::compileC(code, {QStringLiteral("-Werror"), QStringLiteral("-Wbidi-chars=any")});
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
    // In C the minus is an operator in front of a literal and not part of it. A suffix does belong
    // to the literal.
    QTest::newRow("sign") << "-1" << false;
    QTest::newRow("word") << "abc" << false;
}

void tst_CText::unsignedLiteral()
{
    QFETCH(QString, text);
    QFETCH(bool, literal);
    QCOMPARE(CText::isUnsignedLiteral(text), literal);
}

// C notation read as unsigned and as signed number; 0 where it is none.
void tst_CText::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unsignedOk");
    QTest::addColumn<quint64>("unsignedValue");
    QTest::addColumn<bool>("signedOk");
    QTest::addColumn<qint64>("signedValue");
    // The casts are needed because Qt Test compares the type of each value with the type of its
    // column.
    QTest::newRow("hex with blanks") << " 0x1F " << true << quint64(31) << true << qint64(31);
    QTest::newRow("octal") << "010" << true << quint64(8) << true << qint64(8);
    QTest::newRow("negative") << "-16" << false << quint64(0) << true << qint64(-16);
    QTest::newRow("negative hex") << "-0x10" << false << quint64(0) << true << qint64(-16);
    // This is 2^64 - 1, the largest unsigned value. The signed limit is 2^63 - 1, so the signed
    // reading fails and gives 0 instead of wrapping to -1.
    QTest::newRow("above the signed range")
        << "18446744073709551615" << true << quint64(18446744073709551615ULL) << false << qint64(0);
    QTest::newRow("empty") << "" << false << quint64(0) << false << qint64(0);
    QTest::newRow("word") << "abc" << false << quint64(0) << false << qint64(0);
}

void tst_CText::numbers()
{
    QFETCH(QString, text);
    QFETCH(bool, unsignedOk);
    QFETCH(quint64, unsignedValue);
    QFETCH(bool, signedOk);
    QFETCH(qint64, signedValue);
    // Starts as the opposite of what is expected, so a call that never writes to ok fails the
    // comparison.
    bool ok = !unsignedOk;
    QCOMPARE(CText::toUnsigned(text, &ok), unsignedValue);
    QCOMPARE(ok, unsignedOk);
    ok = !signedOk;
    QCOMPARE(CText::toSigned(text, &ok), signedValue);
    QCOMPARE(ok, signedOk);
    // Without the flag a failed reading must still give 0.
    QCOMPARE(CText::toSigned(text), signedValue);
}

// Runs without a GUI application, so no display is needed. The .moc file is included because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_CText)
#include "tst_ctext.moc"
