// The writer under every generator: templates, indentation, C verbs and the
// output file's life (replaced only by a complete commit).

#include "codewriter.h"
#include "safefilewriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

namespace {

// A file that cannot be opened yields "<missing>", which keeps it apart from an empty file in the
// comparisons.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// Each test makes its own writers, in memory or in its own temporary folder. What the tests do
// share is the fault set through SafeFileWriter::injectFault(): a test that sets one clears it
// again before its checks, because a failed check leaves the function at once and would hand the
// fault on to the next test.
class TestCodeWriter : public QObject
{
    Q_OBJECT

private slots:
    void templates_data();
    void templates();
    void indentation();
    void verbs();
    void fileReplacedOnlyByCommit();
    void writeFailuresKeepTheOldFile_data();
    void writeFailuresKeepTheOldFile();
    void notWritable();
    void largeOutput_data();
    void largeOutput();
    void encoding_data();
    void encoding();
    void memoryTextGrows_data();
    void memoryTextGrows();
    void sectionWrittenAside_data();
    void sectionWrittenAside();
    void sectionAsideMeetsFullDisk();
    void asciiText_data();
    void asciiText();
    void piecesOfEveryLength_data();
    void piecesOfEveryLength();
    void lineBreaksEverywhere();
};

void TestCodeWriter::templates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no variables") << "static int a;\n" << "static int a;\n";
    QTest::newRow("variables") << "static $type$ $name$[] = {\n" << "static J1939_MAPPING_T tx_mapping_256[] = {\n";
    // The two dollar signs in the middle close one variable and open the next. They are not the
    // escaped dollar of the row below, where "$$5" becomes "$5".
    QTest::newRow("adjacent") << "$name$$type$" << "tx_mapping_256J1939_MAPPING_T";
    QTest::newRow("dollar") << "cost $$5 $name$" << "cost $5 tx_mapping_256";
    QTest::newRow("empty value") << "a$empty$b" << "ab";
    QTest::newRow("unknown stays") << "x $nope$ y" << "x $nope$ y";
    QTest::newRow("unclosed stays") << "x $name" << "x $name";
}

void TestCodeWriter::templates()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    if (text.contains(QLatin1String("nope")) || text.endsWith(QLatin1String("$name"))) {
        // A message that is announced here but does not arrive fails the test, so the count has to
        // fit: one warning from each of the two print() calls and one from substitute().
        for (int i = 0; i < 3; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^CodeWriter: ")));
    }
    const CodeWriter::Variables variables = { { "type", QStringLiteral("J1939_MAPPING_T") },
                                              { "name", QStringLiteral("tx_mapping_256") },
                                              { "empty", QString() } };
    // The literal and the QString form of a template, and substitute().
    CodeWriter w;
    w.print(text, variables);
    QCOMPARE(w.text(), expected);
    CodeWriter literal;
    literal.print(text.toUtf8().constData(), variables);
    QCOMPARE(literal.text(), expected);
    QCOMPARE(CodeWriter::substitute(text, variables), expected);
}

void TestCodeWriter::indentation()
{
    CodeWriter w;
    w.line(QStringLiteral("{"));
    {
        // Indent works as long as it lives: each one adds its text to that of the enclosing block
        // and takes it back at the end of its scope. The inner block below thus writes a tab and
        // four spaces.
        CodeWriter::Indent block(w);
        w.line(QStringLiteral("a;"));
        // An empty line gets no indentation, so no trailing tab appears in the expected text.
        w.line();
        // A value with line breaks is indented like the template's lines.
        w.print("if ($cond$) {\n$body$\n}\n", { { "cond", QStringLiteral("x") }, { "body", QStringLiteral("\ty;\n\tz;") } });
        {
            CodeWriter::Indent inner(w, QStringLiteral("    "));
            // Indentation is put at the start of a line, not at the start of a call: the second
            // print() continues the open line and adds none.
            w.print("part");
            w.print(" of one line\n");
        }
        // raw() goes past the indentation, although the block is still open.
        w.raw(QStringLiteral("raw\n"));
    }
    w.line(QStringLiteral("}"));
    QCOMPARE(w.text(), QStringLiteral("{\n\ta;\n\n\tif (x) {\n\t\ty;\n\t\tz;\n\t}\n\t    part of one line\nraw\n}\n"));
}

void TestCodeWriter::verbs()
{
    CodeWriter w;
    w.define(QStringLiteral("J1939_RX_CNT"), QStringLiteral("4u"));
    // The name is made a C identifier, with "-" and the space turned into "_". Without a value
    // argument nothing follows the name, whereas the empty value of EMPTY below still leaves the
    // tab.
    w.define(QStringLiteral("MY-FLAG 2"));
    w.define(QStringLiteral("X"), QStringLiteral("1"), QStringLiteral(" "));
    w.define(QStringLiteral("EMPTY"), QString());
    // Both comment marks are split by a space and the line break becomes a space, so the text can
    // neither end the comment early nor spread over lines.
    w.comment(QStringLiteral("name */ with /* marks\nand a break"));
    w.array(QStringLiteral("static const int t[] = {"), { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") });
    // The form changes the indentation of the rows, the separator and the closing text. With a
    // single row the separator does not show, because it stands between rows and not after the
    // last one.
    CodeWriter::ArrayForm form;
    form.rowIndent = QStringLiteral("    ");
    form.separator = QStringLiteral(" ,");
    form.close = QStringLiteral("}};");
    w.array(QStringLiteral("{"), { QStringLiteral("a") }, form);
    // Without rows the opening and closing lines are still written.
    w.array(QStringLiteral("static int e[] = {"), {});
    QCOMPARE(w.text(), QStringLiteral("#define J1939_RX_CNT\t4u\n"
                                      "#define MY_FLAG_2\n"
                                      "#define X 1\n"
                                      "#define EMPTY\t\n"
                                      "/* name * / with / * marks and a break */\n"
                                      "static const int t[] = {\n\t1,\n\t2,\n\t3\n};\n"
                                      "{\n    a\n}};\n"
                                      "static int e[] = {\n};\n"));
    // An identifier cannot start with a digit, so "3 way" gets a leading underscore besides the
    // one for the space.
    QCOMPARE(CodeWriter::identifier(QStringLiteral("3 way")), QStringLiteral("_3_way"));
    QCOMPARE(CodeWriter::commentText(QStringLiteral("a*/b")), QStringLiteral("a* /b"));
}

void TestCodeWriter::fileReplacedOnlyByCommit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gen_x.c"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old\n");
    // Closed before a writer is made for the same path, so that the old content is on disk.
    old.close();

    {
        CodeWriter w(dir.path(), QStringLiteral("gen_x.c"));
        QVERIFY(w.open());
        w.line(QStringLiteral("new"));
        // Destroyed without commit: the old file stays.
    }
    QCOMPARE(readAll(path), QByteArray("old\n"));

    {
        CodeWriter w(dir.path(), QStringLiteral("gen_x.c"));
        QVERIFY(w.open());
        w.line(QStringLiteral("new \u00fc"));
        // After cancel() the writer is finished for good: commit() returns false and the file is
        // not touched.
        w.cancel();
        QVERIFY(!w.commit());
    }
    QCOMPARE(readAll(path), QByteArray("old\n"));

    CodeWriter w(dir.path(), QStringLiteral("gen_x.c"));
    QVERIFY(w.open());
    w.line(QStringLiteral("new \u00fc"));
    QVERIFY(w.commit());
    QCOMPARE(readAll(path), QByteArray("new \xc3\xbc\n"));
    // After the commit the folder lists the target alone, so no other visible file is left behind
    // by the three writers.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("gen_x.c") });
}

void TestCodeWriter::writeFailuresKeepTheOldFile_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<qint64>("afterBytes");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    // The step is carried as an int and cast back in the test, which spares the enum a metatype
    // registration.
    QTest::newRow("first write, disk full") << int(SafeFileWriter::Fault::Write) << qint64(0) << ENOSPC
                                            << "No space left on device";
    // Past the first piece the writer hands on.
    QTest::newRow("later write, disk full") << int(SafeFileWriter::Fault::Write) << qint64(300 * 1024) << ENOSPC
                                            << "No space left on device";
    QTest::newRow("write, I/O error") << int(SafeFileWriter::Fault::Write) << qint64(10) << EIO << "Input/output error";
    QTest::newRow("sync, I/O error") << int(SafeFileWriter::Fault::Sync) << qint64(0) << EIO << "Input/output error";
    QTest::newRow("sync, disk full") << int(SafeFileWriter::Fault::Sync) << qint64(0) << ENOSPC
                                     << "No space left on device";
}

void TestCodeWriter::writeFailuresKeepTheOldFile()
{
    QFETCH(int, step);
    QFETCH(qint64, afterBytes);
    QFETCH(int, error);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gen_x.c"));
    {
        // The old file is written by a writer too, before the fault is set, so that this commit is
        // not the one that fails.
        CodeWriter old(dir.path(), QStringLiteral("gen_x.c"));
        QVERIFY(old.open());
        old.line("old");
        QVERIFY(old.commit());
    }

    SafeFileWriter::Fault fault;
    fault.step = SafeFileWriter::Fault::Step(step);
    fault.afterBytes = afterBytes;
    fault.error = error;
    // The fault is tied to the name of the output file.
    fault.fileName = QStringLiteral("gen_x.c");
    SafeFileWriter::injectFault(fault);
    CodeWriter w(dir.path(), QStringLiteral("gen_x.c"));
    // open() succeeds in spite of the fault. A write that fails in the loop below is not reported
    // there either; the caller learns of it from commit().
    QVERIFY(w.open());
    // Each line has 45 bytes with its line break, 900000 in all, which is well past the 307200
    // bytes after which the later write fails.
    for (int i = 0; i < 20000; ++i)
        w.line("int value_of_a_long_line_to_fill_the_buffer;");
    const bool committed = w.commit();
    // Cleared before the first check that can leave the function, so that the fault does not reach
    // the tests that follow.
    SafeFileWriter::injectFault({});
    QVERIFY(!committed);
    QCOMPARE(w.errorText(), QStringLiteral("The file gen_x.c in %1 is not writable: %2").arg(dir.path(), reason));
    QCOMPARE(readAll(path), QByteArray("old\n"));
    // Hidden files are listed as well, so a temporary file left behind by the failed commit would
    // be found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("gen_x.c") });
}

void TestCodeWriter::notWritable()
{
    QTemporaryDir dir;
    // A folder where the file should be.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("gen_y.c")));
    CodeWriter w(dir.path(), QStringLiteral("gen_y.c"));
    // Text may be written before open() is called.
    w.line(QStringLiteral("x"));
    // It is left open which of the two calls notices the folder; one of them has to fail. commit()
    // is called only if open() succeeded.
    QVERIFY(!w.open() || !w.commit());
    QCOMPARE(w.errorText(), QStringLiteral("The file gen_y.c in %1 is not writable").arg(dir.path()));
    // The text given here replaces the whole message, not a part of it.
    w.setNotWritableText(QStringLiteral("The file in gen_y.c in %1 is not writable").arg(dir.path()));
    QCOMPARE(w.errorText(), QStringLiteral("The file in gen_y.c in %1 is not writable").arg(dir.path()));

    // The writer does not create the missing folders, and commit() after a failed open() returns
    // false as well.
    CodeWriter missing(dir.filePath(QStringLiteral("no/such/folder")), QStringLiteral("gen_z.c"));
    QVERIFY(!missing.open());
    QVERIFY(!missing.commit());
}

void TestCodeWriter::largeOutput_data()
{
    QTest::addColumn<int>("reserved");
    QTest::newRow("nothing reserved") << 0;
    QTest::newRow("less than a flush reserved") << 4096;
    // The text comes to 468890 bytes, so a reservation of 64 MiB could hold all of it, while 4096
    // bytes are used up after a few hundred lines.
    QTest::newRow("more than the whole text reserved") << 64 * 1024 * 1024;
}

void TestCodeWriter::largeOutput()
{
    QFETCH(int, reserved);
    // Far beyond the writer's buffer: everything arrives, in order.
    QTemporaryDir dir;
    CodeWriter w(dir.path(), QStringLiteral("big.c"));
    w.reserve(reserved);
    QVERIFY(w.open());
    QByteArray expected;
    for (int i = 0; i < 40000; ++i) {
        w.print("int v$i$;\n", { { "i", QString::number(i) } });
        // The expected bytes are put together without the writer, so a lost, doubled or swapped
        // piece shows up.
        expected += "int v" + QByteArray::number(i) + ";\n";
    }
    QVERIFY(w.commit());
    QCOMPARE(readAll(dir.filePath(QStringLiteral("big.c"))), expected);

    // A character written in two halves arrives whole wherever the buffer
    // is written out between them.
    for (const int before : { 256 * 1024 - 2, 256 * 1024 - 1, 256 * 1024 }) {
        CodeWriter split(dir.path(), QStringLiteral("split.c"));
        QVERIFY(split.open());
        // U+1F600 takes four bytes in UTF-8. After 262142 letters two of them lie before the
        // 262144-byte mark, after 262143 one, and after 262144 none. The two halves are passed on
        // separately, so the first one has to be kept until the second arrives.
        split << QString(before, QLatin1Char('x')) << QChar(0xD83D) << QChar(0xDE00);
        QVERIFY(split.commit());
        QCOMPARE(readAll(dir.filePath(QStringLiteral("split.c"))), QByteArray(before, 'x') + "\xf0\x9f\x98\x80");
    }
}

void TestCodeWriter::encoding_data()
{
    QTest::addColumn<bool>("indented");
    QTest::newRow("plain") << false;
    QTest::newRow("indented") << true;
}

void TestCodeWriter::encoding()
{
    // Text arrives in many pieces and kinds; the file holds its UTF-8, a
    // character split over two pieces included.
    QFETCH(bool, indented);
    QTemporaryDir dir;
    CodeWriter w(dir.path(), QStringLiteral("enc.c"));
    QVERIFY(w.open());
    // Held by a pointer because the indentation is optional but must last to the end of the
    // function. It is declared after the writer and so destroyed before it, which it needs because
    // it refers to the writer.
    std::unique_ptr<CodeWriter::Indent> indent;
    if (indented)
        indent = std::make_unique<CodeWriter::Indent>(w);
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    // Each kind of argument has its own encoding: QLatin1String and a single char are read as
    // Latin-1, a plain string literal as UTF-8, and QStringView as UTF-16.
    w << high << low << "|" << QLatin1String("\xe9") << '\xfc' << "\xc3\xa4" << QStringView(u"\u20ac") << "\n";
    // Here the line break follows the first half directly, so the half can no longer be completed
    // and is written as "?".
    w.line(QString(high));
    w.line(QStringLiteral("x") + high);
    w.line(QString(low) + QStringLiteral("y"));
    w.print("\xc3\xb6$v$\n", { { "v", QString(high) + low } });
    // The pending half opens the line. The print() that follows therefore adds no indentation, and
    // its "a" turns the half into "?". The byte 0xff is not valid UTF-8 and becomes U+FFFD, the
    // bytes ef bf bd.
    w << high;
    w.print("a\xffz\n");
    w << -42 << ' ' << quint64(18446744073709551615ull) << '\n';
    w.line(QLatin1String("lat\xe9"));
    // No piece follows any more, so commit() itself has to write out the pending half, as "?".
    w << high;
    QVERIFY(w.commit());
    const QByteArray tab = indented ? "\t" : "";
    QCOMPARE(readAll(dir.filePath(QStringLiteral("enc.c"))),
             "\xf0\x9f\x98\x80|\xc3\xa9\xc3\xbc\xc3\xa4\xe2\x82\xac\n"   // stream output is never indented
             + tab + "?\n" + tab + "x?\n" + tab + "?y\n"
             + tab + "\xc3\xb6\xf0\x9f\x98\x80\n"
             + "?" + "a\xef\xbf\xbdz\n"
             + "-42 18446744073709551615\n"
             + tab + "lat\xc3\xa9\n"
             + "?");
}

void TestCodeWriter::memoryTextGrows_data()
{
    QTest::addColumn<QString>("piece");
    QTest::newRow("one ASCII character") << QStringLiteral("x");
    QTest::newRow("ASCII line") << QStringLiteral("#define NAME\t0x1u\n");
    QTest::newRow("non-ASCII text") << QStringLiteral("\u00e9t\u20ac ");
    // This string has three UTF-16 units. The branch below that passes single QChars therefore
    // splits the last character between two calls.
    QTest::newRow("character in two halves") << QStringLiteral("a\U0001F600");
    QTest::newRow("non-ASCII within long ASCII runs")
        << QStringLiteral("abcdefghij\u00e9klmnopqrstuvwxyz0123456\u00fc789ABCDEFGHIJKLMNOPQRSTU\u20acV");
}

void TestCodeWriter::memoryTextGrows()
{
    // A memory writer keeps every piece, in order, while its text grows
    // far beyond its first buffer; a pending half of a character is joined
    // with the piece after it whatever kind of piece that is.
    QFETCH(QString, piece);
    CodeWriter w;
    QString expected;
    for (int i = 0; i < 20000; ++i) {
        // The pieces go in by turns as QString, as UTF-8, as single QChars and as a view, or as a
        // char if the piece is one unit long. Each kind thus follows another one within the same
        // text.
        switch (i % 4) {
        case 0:
            w << piece;
            break;
        case 1:
            w.raw(piece.toUtf8().constData());
            break;
        case 2:
            for (const QChar c : piece)
                w << c;
            break;
        default:
            if (piece.size() == 1)
                w << char(piece.at(0).unicode());
            else
                w << QStringView(piece);
            break;
        }
        expected += piece;
    }
    // A lone half is written as "?"; the text keeps a last one as it is.
    w << QChar(0xD83D) << 'z' << QChar(0xD83D);
    expected += QStringLiteral("?z") + QChar(0xD83D);
    QCOMPARE(w.text().size(), expected.size());
    QCOMPARE(w.text(), expected);
}


void TestCodeWriter::sectionWrittenAside_data()
{
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<bool>("spooled");
    QTest::addColumn<int>("rows");
    QTest::newRow("file, aside in memory") << true << false << 100;
    // The 100 rows take 1390 bytes, while the 40000 rows further down take 668890, more than the
    // 256 KiB around which largeOutput() places its split character.
    QTest::newRow("file, spooled within a piece") << true << true << 100;
    QTest::newRow("file, spooled over many pieces") << true << true << 40000;
    QTest::newRow("memory, spooled over many pieces") << false << true << 40000;
    // Without rows the section still holds the tail that the test adds, so take() has a little to
    // move.
    QTest::newRow("memory, nothing aside") << false << true << 0;
}

void TestCodeWriter::sectionWrittenAside()
{
    // A section written aside lands where take() places it, byte for byte,
    // and the writer goes on as if it had written the section itself.
    QFETCH(bool, toFile);
    QFETCH(bool, spooled);
    QFETCH(int, rows);
    QTemporaryDir dir;
    const auto made = toFile ? std::make_unique<CodeWriter>(dir.path(), QStringLiteral("gen_a.c"))
                             : std::make_unique<CodeWriter>();
    CodeWriter& target = *made;
    // open() also succeeds for a writer in memory, so both kinds go through the same code.
    QVERIFY(target.open());
    CodeWriter part;
    if (spooled)
        part.spool();
    QByteArray expected = "head\n";
    target.line("head");
    for (int i = 0; i < rows; ++i) {
        part.print("\t{ $i$u, \xc3\xa4 },\n", { { "i", QString::number(i) } });
        expected += "\t{ " + QByteArray::number(i) + "u, \xc3\xa4 },\n";
    }
    // It ends inside a line and with half a character.
    part << "tail" << QChar(0xD83D);
    expected += "tail?";
    // take() moves the section: the part is empty afterwards. The half character at its end is not
    // completed by the text that follows and comes out as "?".
    target.take(part);
    QCOMPARE(part.text(), QString());
    {
        // The next text continues the line the section left open.
        CodeWriter::Indent indent(target);
        target.line(" end");
        target.line("next");
    }
    expected += " end\n\tnext\n";
    // A writer in memory has no file to read back, so its text is compared as UTF-8 with the same
    // expected bytes.
    if (!toFile) {
        QCOMPARE(target.text().toUtf8(), expected);
        return;
    }
    QVERIFY(target.commit());
    QCOMPARE(readAll(dir.filePath(QStringLiteral("gen_a.c"))), expected);
}

void TestCodeWriter::sectionAsideMeetsFullDisk()
{
    // The target's failure while it copies a spooled section is its own:
    // commit() fails with the reason and the old file stays.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gen_b.c"));
    {
        CodeWriter old(dir.path(), QStringLiteral("gen_b.c"));
        QVERIFY(old.open());
        old.line("old");
        QVERIFY(old.commit());
    }
    CodeWriter part;
    // With spool() the section is kept outside the part's memory, so take() has to copy it from
    // there into the target.
    part.spool();
    for (int i = 0; i < 20000; ++i)
        part.line("int value_of_a_long_line_to_fill_the_buffer;");
    SafeFileWriter::Fault fault;
    fault.step = SafeFileWriter::Fault::Write;
    fault.afterBytes = 300 * 1024;
    fault.error = ENOSPC;
    // The name is that of the target, so the fault is aimed at the target's file and not at the
    // section written aside.
    fault.fileName = QStringLiteral("gen_b.c");
    SafeFileWriter::injectFault(fault);
    CodeWriter w(dir.path(), QStringLiteral("gen_b.c"));
    QVERIFY(w.open());
    w.line("head");
    // take() reports nothing here. The failed write is remembered by the target and comes out at
    // commit().
    w.take(part);
    const bool committed = w.commit();
    SafeFileWriter::injectFault({});
    QVERIFY(!committed);
    QCOMPARE(w.errorText(), QStringLiteral("The file gen_b.c in %1 is not writable: No space left on device").arg(dir.path()));
    QCOMPARE(readAll(path), QByteArray("old\n"));
}

void TestCodeWriter::asciiText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ascii");
    // An empty text counts as ASCII: the result must be empty but not null, which is why the test
    // asks isNull() and not isEmpty().
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("ASCII") << QStringLiteral("BO_ 2364540158 PGN_61444: 8 Vector__XXX\n") << true;
    QTest::newRow("Latin-1 letter") << QStringLiteral("Gr\u00f6\u00dfe") << false;
    QTest::newRow("non-ASCII after a long ASCII run") << QString(40, QLatin1Char('a')) + QChar(0x20AC) << false;
    // Three ASCII letters are not enough: the pending half is no ASCII character, so the whole
    // text is refused.
    QTest::newRow("half a character pending") << QStringLiteral("abc") + QChar(0xD83D) << false;
}

void TestCodeWriter::asciiText()
{
    // The bytes of an all-ASCII text, which 8-bit encodings write alike;
    // null for any other text, which needs encoding.
    QFETCH(QString, text);
    QFETCH(bool, ascii);
    CodeWriter w;
    w << text;
    const QByteArray bytes = w.asciiText();
    QCOMPARE(bytes.isNull(), !ascii);
    if (ascii)
        QCOMPARE(bytes, text.toLatin1());
}

void TestCodeWriter::piecesOfEveryLength_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("other");
    // The names double as the keys that the test compares to choose the call; one that matches
    // none of them would be written as a template value.
    for (const char* kind : { "QString", "UTF-8 text", "QByteArray", "template text", "template value" }) {
        QTest::newRow(qPrintable(QStringLiteral("%1, Latin-1 letter").arg(QLatin1String(kind))))
            << QString::fromLatin1(kind) << QStringLiteral("\u00e9");
        QTest::newRow(qPrintable(QStringLiteral("%1, character in two halves").arg(QLatin1String(kind))))
            << QString::fromLatin1(kind) << QStringLiteral("\U0001F600");
    }
}

void TestCodeWriter::piecesOfEveryLength()
{
    // ASCII is copied in words of several bytes: every length up to a few
    // words, with one other character at every place or none, is written
    // as it is, whatever came before it.
    QFETCH(QString, kind);
    QFETCH(QString, other);
    CodeWriter w;
    QString expected;
    for (int length = 0; length <= 40; ++length) {
        // At -1 the piece is plain ASCII, otherwise the other character stands at that place.
        // Lengths 0 to 40 give 861 pieces per row.
        for (int place = -1; place < length; ++place) {
            QString piece;
            // The first letter moves on with the length, for example "d" for length 3, so
            // neighbouring pieces differ and a mix-up is seen.
            for (int i = 0; i < length; ++i)
                piece += i == place ? other : QString(QLatin1Char(char('a' + (length + i) % 26)));
            const QByteArray utf8 = piece.toUtf8();
            if (kind == QLatin1String("QString"))
                w << piece;
            else if (kind == QLatin1String("UTF-8 text"))
                w.raw(utf8.constData());
            else if (kind == QLatin1String("QByteArray"))
                w << utf8;
            else if (kind == QLatin1String("template text"))
                w.print(utf8.constData());
            else
                w.print("<$v$>", { { "v", piece } });
            expected += kind == QLatin1String("template value") ? QLatin1Char('<') + piece + QLatin1Char('>') : piece;
            // The bar marks the end of each piece, also of an empty one, and shifts where the next
            // piece starts in the writer's text.
            w << '|';
            expected += QLatin1Char('|');
        }
    }
    QCOMPARE(w.text(), expected);
}

void TestCodeWriter::lineBreaksEverywhere()
{
    // An indented text with one or two line breaks at every place, given as
    // a value (UTF-16) and as a template (UTF-8), a non-ASCII letter in it:
    // every line that is not empty starts with the indentation.
    for (int size = 1; size <= 19; ++size) {
        for (int at = 0; at < size; ++at) {
            // -1 means that there is no second break. If second equals at, the text has one break
            // as well, which is harmless repetition.
            for (int second = -1; second < size; ++second) {
                QString text(size, QLatin1Char('a'));
                // Set before the breaks, so a break at the same place replaces the letter and the
                // text keeps its length.
                text[size / 2] = QChar(0x00e9);
                text[at] = QLatin1Char('\n');
                if (second >= 0)
                    text[second] = QLatin1Char('\n');
                QString expected;
                bool lineStart = true;
                for (const QChar c : text) {
                    if (c != QLatin1Char('\n') && lineStart)
                        expected += QLatin1String("--");
                    expected += c;
                    lineStart = c == QLatin1Char('\n');
                }
                const QByteArray utf8 = text.toUtf8();
                for (const bool asTemplate : { false, true }) {
                    // A new writer for each case, so that each text begins at the start of a line.
                    CodeWriter w;
                    CodeWriter::Indent indent(w, QStringLiteral("--"));
                    if (asTemplate)
                        w.print(utf8.constData());
                    else
                        w.print("$v$", { { "v", text } });
                    QCOMPARE(w.text(), expected);
                }
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestCodeWriter)
#include "tst_codewriter.moc"
