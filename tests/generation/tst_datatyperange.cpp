/*
 * Checks DataTypeRange::outside(), which tells whether a number written as text lies beyond the
 * range of a CANopen data type. One table holds type, text and expected answer, and one slot
 * compares them row by row. Text that is not judged as a number gives false, so false means that
 * no range was exceeded, not that the text is valid.
 */
#include "datatyperange.h"

#include <QtTest>

class TestDataTypeRange : public QObject
{
    Q_OBJECT

private slots:
    void outside_data();
    void outside();
};

void TestDataTypeRange::outside_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    // 2 INTEGER8, 5 UNSIGNED8, 7 UNSIGNED32, 8 REAL32, 0x15 INTEGER64,
    // 0x1B UNSIGNED64, 9 VISIBLE_STRING.
    QTest::newRow("u8 0") << 5 << "0" << false;
    QTest::newRow("u8 255") << 5 << "255" << false;
    QTest::newRow("u8 256") << 5 << "256" << true;
    QTest::newRow("u8 -0") << 5 << "-0" << false;
    QTest::newRow("u8 -1") << 5 << "-1" << true;
    QTest::newRow("u8 +7") << 5 << "+7" << false;
    QTest::newRow("u8 0xFF") << 5 << "0xFF" << false;
    QTest::newRow("u8 0X1ff") << 5 << "0X1ff" << true;
    QTest::newRow("u8 0x0000FF") << 5 << "0x0000FF" << false;
    QTest::newRow("u8 octal 0377") << 5 << "0377" << false;
    QTest::newRow("u8 octal 0400") << 5 << "0400" << true;
    // Reported although 8 would fit: the leading 0 makes the text octal, and 8 is no octal digit.
    QTest::newRow("u8 no octal digit 08") << 5 << "08" << true;
    QTest::newRow("u8 spaces") << 5 << " 256 " << true;
    QTest::newRow("u8 0x alone") << 5 << "0x" << false;
    QTest::newRow("u8 sign alone") << 5 << "-" << false;
    QTest::newRow("u8 empty") << 5 << "" << false;
    QTest::newRow("u8 no number") << 5 << "abc" << false;
    // 300 is above 255, yet text with a suffix is not judged.
    QTest::newRow("u8 suffix") << 5 << "300u" << false;
    QTest::newRow("u8 node-ID sum") << 5 << "$NODEID+0x80" << false;
    // 0x100 is 256 and exceeds the type whatever the node-ID adds.
    QTest::newRow("u8 node-ID sum too large") << 5 << "$NODEID+0x100" << true;
    QTest::newRow("i8 127") << 2 << "127" << false;
    QTest::newRow("i8 128") << 2 << "128" << true;
    QTest::newRow("i8 -128") << 2 << "-128" << false;
    QTest::newRow("i8 -129") << 2 << "-129" << true;
    // Hex without a sign counts as a bit pattern: 0xFF fills the 8 bits and passes, though decimal
    // 128 does not. With a sign the value counts, so -0x81, which is -129, is outside.
    QTest::newRow("i8 0xFF") << 2 << "0xFF" << false;
    QTest::newRow("i8 0x100") << 2 << "0x100" << true;
    QTest::newRow("i8 -0x80") << 2 << "-0x80" << false;
    QTest::newRow("i8 -0x81") << 2 << "-0x81" << true;
    QTest::newRow("u32 4294967295") << 7 << "4294967295" << false;
    QTest::newRow("u32 4294967296") << 7 << "4294967296" << true;
    QTest::newRow("u32 15 digits") << 7 << "999999999999999" << true;
    QTest::newRow("u64 16 digits") << 0x1B << "9999999999999999" << false;
    QTest::newRow("u64 largest") << 0x1B << "18446744073709551615" << false;
    // 2^64 fits no 64-bit integer, so the excess must be noticed while the text is read.
    QTest::newRow("u64 above") << 0x1B << "18446744073709551616" << true;
    QTest::newRow("u64 15 hex digits") << 0x1B << "0xFFFFFFFFFFFFFFF" << false;
    QTest::newRow("u64 16 hex digits") << 0x1B << "0xFFFFFFFFFFFFFFFF" << false;
    QTest::newRow("u64 17 hex digits") << 0x1B << "0x1FFFFFFFFFFFFFFFF" << true;
    QTest::newRow("i64 largest") << 0x15 << "9223372036854775807" << false;
    QTest::newRow("i64 above") << 0x15 << "9223372036854775808" << true;
    QTest::newRow("i64 smallest") << 0x15 << "-9223372036854775808" << false;
    QTest::newRow("real32 1e3") << 8 << "1e3" << false;
    // The largest 32-bit float is about 3.4e38.
    QTest::newRow("real32 1e39") << 8 << "1e39" << true;
    QTest::newRow("real32 123") << 8 << "123" << false;
    QTest::newRow("string") << 9 << "999999" << false;
}

void TestDataTypeRange::outside()
{
    // The column is int so that the rows can use plain numbers; the cast follows at the call.
    QFETCH(int, dataType);
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(DataTypeRange::outside(quint16(dataType), text), expected);
}

QTEST_GUILESS_MAIN(TestDataTypeRange)
#include "tst_datatyperange.moc"
