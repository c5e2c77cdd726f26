/*
 * Tests the QDataStream form, the equality and the copying of J1939Value and CANopenObjectValue.
 * Each streamed record starts with a 16-bit mark that tells its layout; reading sets the fields of
 * that layout and leaves the others as the target had them. An unknown mark or a stream that ends
 * early leaves the target unchanged and shows in the stream status. The sample functions supply
 * the records that the cases write, alter and compare.
 */
#include <QTest>

#include "canopenobjectvalue.h"
#include "j1939value.h"

#include <limits>

namespace {

template<typename T>
QByteArray streamed(const T& value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

// The streamed size of a QVariant depends on its content, so it is measured; the tests then add
// the fixed part, for J1939 2 bytes of mark, 4 of tagNumber and 8 of tagReal, 14 in all.
int variantsSize(const GenericValue& value)
{
    return int(streamed(value.value).size() + streamed(value.scaledValue).size());
}

// The fields differ from their defaults, so a field lost in streaming or copying shows up.
J1939Value sampleJ1939()
{
    J1939Value value;
    value.value = QVariant(uint(1234));
    value.scaledValue = QVariant(12.34);
    value.tagNumber = -77;
    value.tagReal = 0.125;
    value.tagByteA = 0xA1;
    value.tagByteB = 0xB2;
    value.keepScaled = true;
    return value;
}

CANopenObjectValue sampleCANopen()
{
    CANopenObjectValue value;
    value.value = QVariant(qlonglong(-5));
    value.scaledValue = QVariant(QStringLiteral("minus five"));
    value.tagByteA = -1;
    value.tagByteB = 7;
    value.tagRealA = 1.5;
    value.tagRealB = -2.25;
    value.tagNumber = 99;
    value.tagReal = 3.0;
    return value;
}

} // namespace

class TestValueRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void j1939RoundTrip();
    void j1939Version1();
    void canopenRoundTrip();
    void unknownMark_data();
    void unknownMark();
    void streamEndsBeforeMark();
    void canopenEquality_data();
    void canopenEquality();
    void copies();
};

void TestValueRecords::j1939RoundTrip()
{
    const J1939Value value = sampleJ1939();
    const QByteArray bytes = streamed(value);
    QCOMPARE(int(bytes.size()), 14 + variantsSize(value));
    QCOMPARE(bytes.left(2).toHex(), QByteArray("0002"));

    J1939Value read;
    // The target gets values of its own first, to prove that fields outside the stream form are
    // left alone and not reset.
    read.tagByteA = 5;
    read.keepScaled = false;
    QDataStream in(bytes);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read.value, value.value);
    QCOMPARE(read.scaledValue, value.scaledValue);
    QCOMPARE(read.tagNumber, value.tagNumber);
    QCOMPARE(read.tagReal, value.tagReal);
    QCOMPARE(int(read.tagByteA), 5); // not part of the stream form
    QCOMPARE(int(read.tagByteB), 0);
    QVERIFY(!read.keepScaled);
}

void TestValueRecords::j1939Version1()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Mark 1 has no tagReal. The extra number behind the record proves that the reader stops
        // right after tagNumber: eight bytes too many would swallow it and run past the end.
        out << qint16(1) << QVariant(int(8)) << QVariant(16.0) << qint32(3) << quint32(0xFEEDF00D);
    }
    J1939Value read;
    read.tagReal = 9.5;
    quint32 after = 0;
    QDataStream in(bytes);
    in >> read >> after;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read.value.toInt(), 8);
    QCOMPARE(read.scaledValue.toDouble(), 16.0);
    QCOMPARE(read.tagNumber, 3);
    QCOMPARE(read.tagReal, 9.5);
    QCOMPARE(after, quint32(0xFEEDF00D));
}

void TestValueRecords::canopenRoundTrip()
{
    const CANopenObjectValue value = sampleCANopen();
    const QByteArray bytes = streamed(value);
    // The fixed part is the mark with 2 bytes, two tag bytes, two doubles and the 4 bytes of
    // tagNumber: 2 + 2 + 16 + 4 = 24.
    QCOMPARE(int(bytes.size()), 24 + variantsSize(value));
    QCOMPARE(bytes.left(2).toHex(), QByteArray("0001"));

    CANopenObjectValue read;
    read.tagReal = 42.0;
    QDataStream in(bytes);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    // Equality ignores scaledValue and tagReal, so both need checks of their own; this line passes
    // although tagReal is 42 here and 3 in the source.
    QVERIFY(read == value);
    QCOMPARE(read.scaledValue, value.scaledValue);
    QCOMPARE(read.tagReal, 42.0); // not part of the stream form
}

void TestValueRecords::unknownMark_data()
{
    QTest::addColumn<bool>("canopen");
    QTest::addColumn<int>("mark");
    QTest::newRow("CANopen mark 2") << true << 2;
    QTest::newRow("CANopen mark 0") << true << 0;
    QTest::newRow("J1939 mark 3") << false << 3;
    QTest::newRow("J1939 mark 0") << false << 0;
    QTest::newRow("J1939 mark -1") << false << -1;
}

void TestValueRecords::unknownMark()
{
    QFETCH(bool, canopen);
    QFETCH(int, mark);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // A complete CANopen body follows the mark, so the data does not run out and the error
        // status can only come from the mark itself.
        out << qint16(mark) << QVariant(int(1)) << QVariant(int(2)) << qint8(3) << qint8(4) << 5.0 << 6.0
            << qint32(7) << 8.0;
    }
    QDataStream in(bytes);
    if (canopen) {
        const CANopenObjectValue before = sampleCANopen();
        CANopenObjectValue read = before;
        in >> read;
        QVERIFY(read == before);
        QCOMPARE(read.scaledValue, before.scaledValue);
    } else {
        const J1939Value before = sampleJ1939();
        J1939Value read = before;
        in >> read;
        QCOMPARE(read.value, before.value);
        QCOMPARE(read.tagNumber, before.tagNumber);
        QCOMPARE(read.tagReal, before.tagReal);
    }
    // the caller learns that the record was not read
    QCOMPARE(in.status(), QDataStream::ReadCorruptData);
}

void TestValueRecords::streamEndsBeforeMark()
{
    // The length is given because a zero byte would otherwise end the string and leave the array
    // empty. One byte is half a mark, and the status must stay ReadPastEnd, not become
    // ReadCorruptData.
    QDataStream in(QByteArray("\x00", 1));
    CANopenObjectValue read = sampleCANopen();
    in >> read;
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
    QVERIFY(read == sampleCANopen());
}

// The number in each row selects the case of the switch in canopenEquality, so the two have to be
// changed together.
void TestValueRecords::canopenEquality_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("equal");
    QTest::newRow("scaledValue") << 0 << true;
    QTest::newRow("tagReal") << 1 << true;
    QTest::newRow("keepScaled") << 2 << true;
    QTest::newRow("value") << 3 << false;
    QTest::newRow("tagByteA") << 4 << false;
    QTest::newRow("tagByteB") << 5 << false;
    QTest::newRow("tagRealA") << 6 << false;
    QTest::newRow("tagRealB NaN on both") << 7 << false;
    QTest::newRow("tagNumber") << 8 << false;
}

void TestValueRecords::canopenEquality()
{
    QFETCH(int, change);
    QFETCH(bool, equal);
    const CANopenObjectValue base = sampleCANopen();
    CANopenObjectValue a = base;
    CANopenObjectValue b = base;
    switch (change) {
    case 0: b.scaledValue = QVariant(1); break;
    case 1: b.tagReal = -1.0; break;
    case 2: b.keepScaled = true; break;
    case 3: b.value = QVariant(qlonglong(-6)); break;
    case 4: b.tagByteA = 0; break;
    case 5: b.tagByteB = 0; break;
    case 6: b.tagRealA = 1.25; break;
    // NaN is unequal to itself, so a record that holds one differs even from its own copy.
    case 7: a.tagRealB = b.tagRealB = std::numeric_limits<double>::quiet_NaN(); break;
    default: b.tagNumber = 100; break;
    }
    QCOMPARE(a == b, equal);
}

void TestValueRecords::copies()
{
    const CANopenObjectValue fresh;
    QCOMPARE(int(fresh.tagByteA), 0);
    QCOMPARE(int(fresh.tagByteB), 0);
    QCOMPARE(fresh.tagRealA, 0.0);
    QCOMPARE(fresh.tagRealB, 0.0);
    QCOMPARE(fresh.scaledValue.toInt(), 0);

    J1939Value source = sampleJ1939();
    J1939Value copy(source);
    QCOMPARE(int(copy.tagByteA), 0xA1);
    // The source is moved from only after the copy was taken, and it is not read again.
    J1939Value moved(std::move(source));
    QCOMPARE(int(moved.tagByteB), 0xB2);
    QCOMPARE(moved.tagReal, 0.125);
    J1939Value assigned;
    assigned = copy;
    QVERIFY(assigned.keepScaled);
    QCOMPARE(int(assigned.tagByteA), 0xA1);

    CANopenObjectValue canopenCopy = sampleCANopen();
    CANopenObjectValue canopenMoved(std::move(canopenCopy));
    QVERIFY(canopenMoved == sampleCANopen());
}

QTEST_GUILESS_MAIN(TestValueRecords)
#include "tst_valuerecords.moc"
