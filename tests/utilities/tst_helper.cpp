/*
 * Checks the text, number, expression, version, waiting and file functions of Helper, mostly with
 * data tables that pin edge cases along with normal input. The tests are independent except for
 * the script engine test, which watches for a library that stays mapped once it has been used.
 * Application-wide state that a test changes is put back before its checks, and files are written
 * only below temporary directories.
 */
#include <QFile>
#include <QTest>

#include "diskfaults.h"
#include "helper.h"

#include <cmath>
#include <cstring>

// Qt Test runs the slots in the order of declaration, and a slot ending in _data supplies the rows
// for the slot of the same name.
class TestHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // First: no other test may have evaluated an expression before it.
    void scriptEngineLoadsOnFirstExpression();
    void utf8ArrayString_data();
    void utf8ArrayString();
    void byteArrayTexts_data();
    void byteArrayTexts();
    void octet2ByteArray_data();
    void octet2ByteArray();
    void numberLists_data();
    void numberLists();
    void floatToHex_data();
    void floatToHex();
    void hexToFloat_data();
    void hexToFloat();
    void evaluateCob_data();
    void evaluateCob();
    void appVersion_data();
    void appVersion();
    void waitWithAbortFlag();
    void waitWithoutAbortFlag();
    void lineEnding_data();
    void lineEnding();
    void lineEndingMissingFile();
    void lineEndingOnAFullDiskKeepsTheFile();
    void exportedData();
};

namespace {

// Looks for the library name in the memory map that Linux provides for the running process. The
// result is also false when the map cannot be read, so the caller first makes sure that it exists.
bool qmlEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libQt6Qml");
}

} // namespace

void TestHelper::scriptEngineLoadsOnFirstExpression()
{
    if (!QFile::exists(QStringLiteral("/proc/self/maps")))
        QSKIP("No /proc/self/maps to show the loaded libraries.");
    // Texts without an expression and the other helpers need no engine.
    QCOMPARE(Helper::substituteVariables(QStringLiteral("v_$I_$S"), 0x2000, 1), QStringLiteral("v_2000_01"));
    // Has to stand between the two substitutions. The first only replaces placeholders, while the
    // braces in the second hold an expression, 1+2, that brings in the engine.
    QVERIFY(!qmlEngineMapped());
    QCOMPARE(Helper::substituteVariables(QStringLiteral("n{1+2}"), 0x2000, 1), QStringLiteral("n3"));
    QVERIFY(qmlEngineMapped());
    // Later evaluations use the module loaded once.
    QCOMPARE(Helper::evaluateCob(QStringLiteral("$NODEID+0x180"), 5), quint32(0x185));
}

void TestHelper::utf8ArrayString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii and two-byte") << QStringLiteral("A\u00e9") << QStringLiteral("{0x41, 0xc3, 0xa9}");
    QTest::newRow("empty") << QString() << QStringLiteral("{}");
    // The bytes of the euro sign are above 0x7f and must print as two digits without sign
    // extension, and the line feed needs its leading zero.
    QTest::newRow("high byte and zero padding") << QStringLiteral("\u20ac\n") << QStringLiteral("{0xe2, 0x82, 0xac, 0x0a}");
}

void TestHelper::utf8ArrayString()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Helper::UTF8String2ArrayString(text), expected);
    QCOMPARE(Helper::UTF8String2ByteArray(text), text.toUtf8());
}

void TestHelper::byteArrayTexts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("uxx");
    QTest::addColumn<QString>("octets");
    // The first text reads the bytes as a little-endian number, last byte first, while the second
    // keeps their order in memory.
    QTest::newRow("two bytes") << QByteArray("\x12\xAB", 2) << QStringLiteral("0xab12") << QStringLiteral("12 ab");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("0x") << QString();
    // The explicit length is needed because the array starts with a zero byte, which would
    // otherwise end the literal.
    QTest::newRow("zero and ff") << QByteArray("\x00\xFF\x05", 3) << QStringLiteral("0x05ff00")
                                 << QStringLiteral("00 ff 05");
}

void TestHelper::byteArrayTexts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, uxx);
    QFETCH(QString, octets);
    // The number text shows the bytes in reverse, and this copy proves that the caller's array was
    // not reversed along with it.
    const QByteArray before = bytes;
    QCOMPARE(Helper::UxxByteArray2String(bytes), uxx);
    QCOMPARE(bytes, before);
    QCOMPARE(Helper::byteArray2Octet(bytes), octets);
    // The empty array cannot make the round trip: its text is empty, and an empty text parses to
    // one zero byte.
    if (!bytes.isEmpty())
        QCOMPARE(Helper::octet2ByteArray(octets), bytes);
}

void TestHelper::octet2ByteArray_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("two octets") << QStringLiteral("01 ab") << QByteArray("\x01\xAB", 2);
    // Each blank separates, so two in a row enclose an empty part, which becomes a zero byte.
    QTest::newRow("double blank") << QStringLiteral("01  ab") << QByteArray("\x01\x00\xAB", 3);
    // 0x1ff does not fit into a byte, and the result is 0 instead of the low byte 0xff.
    QTest::newRow("above ff") << QStringLiteral("1ff") << QByteArray(1, '\0');
    QTest::newRow("empty text") << QString() << QByteArray(1, '\0');
    QTest::newRow("not hex") << QStringLiteral("zz 7f") << QByteArray("\x00\x7F", 2);
    // The value is first reduced to 16 bits: 0x10042 becomes 0x42, which fits into a byte. 0x1ff
    // stays 0x1ff in that step, so it still ends as 0.
    QTest::newRow("modulo 0x10000") << QStringLiteral("10042") << QByteArray("\x42", 1);
}

void TestHelper::octet2ByteArray()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(Helper::octet2ByteArray(text), expected);
}

void TestHelper::numberLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty part dropped") << QStringLiteral("1,,2,3") << QStringLiteral("1u,2u,3u");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blanks kept") << QStringLiteral("1, 2") << QStringLiteral("1u, 2u");
    // A suffix in either case stays as written, and only the bare 3 gains one.
    QTest::newRow("suffix kept once") << QStringLiteral("1u,2U,3") << QStringLiteral("1u,2U,3u");
}

void TestHelper::numberLists()
{
    QFETCH(QString, list);
    QFETCH(QString, expected);
    QCOMPARE(Helper::addLowerCaseUtoNumberLists(list), expected);
}

void TestHelper::floatToHex_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("bigEndian");
    QTest::addColumn<QString>("littleEndian");
    QTest::newRow("1.0") << 1.0f << QStringLiteral("3F800000") << QStringLiteral("0000803F");
    // -2.5 is -1.25 times 2, so the sign bit is set, the biased exponent is 128 and the fraction
    // is 0.25, which gives C0200000. The little-endian text reverses the byte pairs and not the
    // single digits.
    QTest::newRow("-2.5") << -2.5f << QStringLiteral("C0200000") << QStringLiteral("000020C0");
    QTest::newRow("0.1") << 0.1f << QStringLiteral("3DCCCCCD") << QStringLiteral("CDCCCC3D");
}

void TestHelper::floatToHex()
{
    QFETCH(float, value);
    QFETCH(QString, bigEndian);
    QFETCH(QString, littleEndian);
    bool ok = false;
    QCOMPARE(Helper::floatToHexString(value, true, ok), bigEndian);
    QVERIFY(ok);
    // Reset so that a true left over from the first call cannot hide a second call that never sets
    // the flag.
    ok = false;
    QCOMPARE(Helper::floatToHexString(value, false, ok), littleEndian);
    QVERIFY(ok);

    // and back
    QString text = bigEndian;
    // The parser takes its text by reference and may strip a prefix from it, so it works on a
    // separate variable.
    QCOMPARE(Helper::hexStringtoFloat(text, true, ok), value);
    text = littleEndian;
    QCOMPARE(Helper::hexStringtoFloat(text, false, ok), value);
}

void TestHelper::hexToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bigEndian");
    // The expected float as its bit pattern. Rejected input yields 0 here together with a false
    // flag.
    QTest::addColumn<quint32>("bits");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("textAfter");
    QTest::newRow("prefix removed") << QStringLiteral("0x3F800000") << true << 0x3F800000u << true
                                    << QStringLiteral("3F800000");
    // only a lower-case prefix is removed: the 0 of 0X makes a fifth byte
    QTest::newRow("upper-case prefix kept") << QStringLiteral("0X3F800000") << true << 0u << false
                                            << QStringLiteral("0X3F800000");
    QTest::newRow("five bytes") << QStringLiteral("3F80000000") << true << 0u << false << QStringLiteral("3F80000000");
    // Missing bytes are added in front before the byte order is applied. 3F80 becomes 00 00 3F 80,
    // which is 0x00003F80 in big-endian order.
    QTest::newRow("short padded at front, big") << QStringLiteral("3F80") << true << 0x00003F80u << true
                                                << QStringLiteral("3F80");
    // 803F becomes 00 00 80 3F. Read as little-endian that is 0x3F800000, or 1.0, so the same
    // padding gives a very different number here.
    QTest::newRow("short padded at front, little") << QStringLiteral("803F") << false << 0x3F800000u << true
                                                   << QStringLiteral("803F");
    QTest::newRow("separators skipped") << QStringLiteral("3F 80 00 00") << true << 0x3F800000u << true
                                        << QStringLiteral("3F 80 00 00");
}

void TestHelper::hexToFloat()
{
    QFETCH(QString, text);
    QFETCH(bool, bigEndian);
    QFETCH(quint32, bits);
    QFETCH(bool, ok);
    QFETCH(QString, textAfter);
    // Starts as the opposite of the expected flag, so the test fails if the function leaves it
    // untouched.
    bool resultOk = !ok;
    const float value = Helper::hexStringtoFloat(text, bigEndian, resultOk);
    quint32 resultBits = 0;
    // QCOMPARE on two floats accepts a small relative difference, so the exact bits are copied out
    // and compared instead.
    std::memcpy(&resultBits, &value, sizeof resultBits);
    QCOMPARE(resultOk, ok);
    QCOMPARE(resultBits, bits);
    QCOMPARE(text, textAfter);
}

void TestHelper::evaluateCob_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("nodeId");
    QTest::addColumn<quint32>("expected");
    // 0x180 is 384, and node 5 makes it 389.
    QTest::newRow("tpdo") << QStringLiteral("0x180+$NODEID") << 5 << 389u;
    QTest::newRow("mixed case") << QStringLiteral("$NodeId+0x600") << 127 << 0x67Fu;
    // The placeholder is found in any letter case and at each place where it occurs: 3 * 3 is 9.
    QTest::newRow("twice") << QStringLiteral("$nodeid*$NODEID") << 3 << 9u;
    // One above the largest signed 32-bit value, so the result must not pass through a signed int.
    QTest::newRow("plain") << QStringLiteral("0x80000000") << 1 << 0x80000000u;
    // This row and the two after it return 0 for an expression that fails, which a caller cannot
    // tell from a calculated 0.
    QTest::newRow("syntax error") << QStringLiteral("0x180+") << 5 << 0u;
    QTest::newRow("undefined name") << QStringLiteral("foo+1") << 5 << 0u;
    // The evaluator has to interrupt the script by itself, or this row would never return.
    QTest::newRow("endless loop") << QStringLiteral("while(1);") << 5 << 0u;
}

void TestHelper::evaluateCob()
{
    QFETCH(QString, expression);
    QFETCH(int, nodeId);
    QFETCH(quint32, expected);
    QCOMPARE(Helper::evaluateCob(expression, static_cast<quint8>(nodeId)), expected);
}

void TestHelper::appVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("patch");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("asDouble");
    // Each further part adds two decimal places to the double: 4 + 3/100 + 2/10000 is 4.0302.
    QTest::newRow("4.3.2") << QStringLiteral("4.3.2") << 4 << 3 << 2 << true << 4.0302;
    // The two results differ here: the structure demands three parts and stays at zero, while the
    // double accepts two.
    QTest::newRow("two parts") << QStringLiteral("4.3") << 0 << 0 << 0 << false << 4.03;
    // The structure keeps 257 modulo 256, which is 1, and still counts as valid. The double keeps
    // the full 257.
    QTest::newRow("low 8 bits") << QStringLiteral("257.3.2") << 1 << 3 << 2 << true << 257.0302;
    // Parsing stops at the bad part: the major number read before it remains, the rest stays 0,
    // and the double reports -1.
    QTest::newRow("bad middle part") << QStringLiteral("4.x.2") << 4 << 0 << 0 << false << -1.0;
    // The structure ignores the fourth part, but the double takes it in as 4/1000000.
    QTest::newRow("fourth part ignored") << QStringLiteral("1.2.3.4") << 1 << 2 << 3 << true << 1.020304;
    QTest::newRow("empty parts dropped") << QStringLiteral("4..3.2") << 4 << 3 << 2 << true << 4.0302;
    QTest::newRow("no part") << QString() << 0 << 0 << 0 << false << -1.0;
}

void TestHelper::appVersion()
{
    QFETCH(QString, version);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, patch);
    QFETCH(bool, valid);
    QFETCH(double, asDouble);
    const QString previous = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(version);
    const Helper::Version v = Helper::getCurrentAppVersion();
    const double d = Helper::getCurrenAppVersionAsDouble();
    // Restored before the first comparison, because a failing QCOMPARE leaves the function at once
    // and the changed version would reach later tests.
    QCoreApplication::setApplicationVersion(previous);
    QCOMPARE(int(v.major), major);
    QCOMPARE(int(v.minor), minor);
    QCOMPARE(int(v.patch), patch);
    QCOMPARE(v.valid, valid);
    // Decimal fractions such as 0.03 have no exact binary form, so the sum is compared with a
    // tolerance.
    QVERIFY2(std::abs(d - asDouble) < 1e-9, qPrintable(QString::number(d, 'g', 17)));
}

void TestHelper::waitWithAbortFlag()
{
    bool abort = false;
    bool ran = false;
    // The queued call runs only when events are processed. It refers to local variables, so it has
    // to run before this function ends.
    QMetaObject::invokeMethod(this, [&] { ran = true; abort = true; }, Qt::QueuedConnection);

    // no time: returns before handling any event
    Helper::wait(0, &abort);
    QVERIFY(!ran);

    // a long wait ends as soon as the queued call has set the flag
    QElapsedTimer timer;
    timer.start();
    Helper::wait(60000, &abort);
    QVERIFY(ran);
    // Half of the requested time leaves ample room for a slow machine and still proves that the
    // flag ended the wait.
    QVERIFY(timer.elapsed() < 30000);
}

void TestHelper::waitWithoutAbortFlag()
{
    bool ran = false;
    QMetaObject::invokeMethod(this, [&] { ran = true; }, Qt::QueuedConnection);
    // Without a flag, even the shortest nonzero wait must process the events that are already
    // queued.
    Helper::wait(1);
    QVERIFY(ran);
}

void TestHelper::lineEnding_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray crlf = "a\r\nbb\r\nccc\r\n";
    QTest::newRow("crlf kept") << crlf << QStringLiteral("\r\n") << crlf;
    QTest::newRow("to lf") << crlf << QStringLiteral("\n") << QByteArray("a\nbb\nccc\n");
    QTest::newRow("to cr") << crlf << QStringLiteral("\r") << QByteArray("a\rbb\rccc\r");
    // What the generators write (LF) and what a user pasted (CR LF, CR).
    QTest::newRow("lf to cr") << QByteArray("a\nb\n") << QStringLiteral("\r") << QByteArray("a\rb\r");
    QTest::newRow("lf to crlf") << QByteArray("a\nb\n") << QStringLiteral("\r\n") << QByteArray("a\r\nb\r\n");
    // LF followed by CR counts as two line ends, and CR CR LF as a lone CR and one CR LF pair.
    // That is why both b and c are followed by two breaks.
    QTest::newRow("mixed to crlf") << QByteArray("a\rb\n\rc\r\r\nd") << QStringLiteral("\r\n")
                                   << QByteArray("a\r\nb\r\n\r\nc\r\n\r\nd");
    QTest::newRow("cr to lf") << QByteArray("a\rb\r") << QStringLiteral("\n") << QByteArray("a\nb\n");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("\n") << QByteArray();
    // The length is given because the content holds a zero byte, which must neither end the text
    // nor get lost.
    QTest::newRow("binary zero kept") << QByteArray("x\0\r\ny", 5) << QStringLiteral("\n") << QByteArray("x\0\ny", 4);
}

void TestHelper::lineEnding()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, ending);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("gen.c"));
    {
        // The inner scope closes the file, so its content is written out before the function under
        // test opens the same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    QVERIFY(Helper::modifyLineEnding(path, ending));
    // Opened without the text flag, so Qt translates no line ends and the bytes are compared as
    // stored.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
}

void TestHelper::lineEndingMissingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("missing.c"));
    QVERIFY(!Helper::modifyLineEnding(path, QStringLiteral("\n")));
    // Opening a file for writing would create it, so a failed call must not leave an empty file
    // behind.
    QVERIFY(!QFileInfo::exists(path));
}

void TestHelper::lineEndingOnAFullDiskKeepsTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DiskFaults::SmallDisk disk(dir.filePath(QStringLiteral("small")), QStringLiteral("64k"));
    if (!disk.mounted())
        QSKIP("A small tmpfs cannot be mounted here (needs the superuser).");
    const QString path = disk.filePath(QStringLiteral("gen.c"));
    QByteArray content;
    // The 2000 lines make 30890 bytes, which fit on the 64k disk. CR LF adds one byte to each
    // line, so the new content needs 32890 bytes.
    for (int i = 0; i < 2000; ++i)
        content += "int value_" + QByteArray::number(i) + ";\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    // Fills the rest of the disk only after the source file is complete, so that the conversion is
    // what runs out of space.
    QVERIFY(disk.fill());
    QVERIFY(!Helper::modifyLineEnding(path, QStringLiteral("\r\n")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    // Hidden entries are listed too, so a leftover temporary file would raise the count to three.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // gen.c and the filler
    QVERIFY(disk.release());
}

void TestHelper::exportedData()
{
    QCOMPARE(QByteArray(Helper::csvDescLinebreak), QByteArray("<br/>"));
    // Three version parts and the valid flag in four bytes leave one byte for each, which fits the
    // reduction of 257 to 1 above.
    QCOMPARE(sizeof(Helper::Version), size_t(4));
}

// Creates a QCoreApplication without a GUI, which the queued calls and Helper::wait() rely on.
QTEST_GUILESS_MAIN(TestHelper)
#include "tst_helper.moc"
