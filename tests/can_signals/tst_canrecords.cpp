/*
 * Pins down the byte layouts and value rules of the CAN records: time stamp, frame, received frame
 * and bitrate, along with the data type helpers of Quellis. The stream tests write bytes, choose
 * the layout to read with setCurrentVersion and compare the result, for whole, cut and corrupt
 * input. The chosen versions and the reference time are shared by all objects of a type, so they
 * outlast the object they were set through and cleanup has to put them back.
 */
#include <QBuffer>
#include <QTest>

#include "canbitratedesc.h"
#include "candefinitions.h"
#include "canmessage.h"
#include "canrxmessage.h"
#include "cantimestamp.h"
#include "quellis.h"

using CAN::CanMessage;
using CAN::CanRxMessage;

// A slot ending in _data fills the rows for the slot of the same name without that ending, which
// then runs once per row.
class TestCanRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void frameBytes();
    void receivedFrameRoundTrip();
    void olderLayoutsDecode();
    void outerVersion1DropsOnlyItsOwnPrefix();
    void badLength_data();
    void badLength();
    void cutStream();
    void unknownSwitchValue_data();
    void unknownSwitchValue();
    void constructorClampsLength();
    void equality();
    void dataToByteArray_data();
    void dataToByteArray();

    void timeArithmetic();
    void timeFormatting();
    void correspondingTime();

    void bitLengthToDataType_data();
    void bitLengthToDataType();
    void byteCountAndSign();
    void bitrateDesc();
    void metaTypes();
};

namespace {

// The test slot has the same name and hides this function inside the class, so callers there write
// ::frameBytes.
QByteArray frameBytes(const CanMessage& message)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << message;
    return bytes;
}

// The fields hold distinct, non-default values, one of them negative, so a skipped or swapped
// field shows up in a comparison.
CanRxMessage sampleRx()
{
    const uchar payload[] = {0x11, 0x22, 0x33};
    CanRxMessage rx;
    rx.timeStamp = CanTimeStamp(12, 345678);
    rx.message = CanMessage(0x18FEF100, 3, payload);
    rx.message.flagA = true;
    rx.message.flagF = true;
    rx.rxFlag = true;
    rx.msgNumber = 4711;
    rx.rxValue = -3;
    return rx;
}

// Checks flagD and flagF on their own because the equality of CanMessage leaves them out. A failed
// check returns from this helper only; the calling test is marked as failed but goes on.
void compareRx(const CanRxMessage& actual, const CanRxMessage& expected)
{
    QCOMPARE(actual.timeStamp, expected.timeStamp);
    QVERIFY(actual.message == expected.message);
    QCOMPARE(actual.message.flagD, expected.message.flagD);
    QCOMPARE(actual.message.flagF, expected.message.flagF);
    QCOMPARE(actual.rxFlag, expected.rxFlag);
    QCOMPARE(actual.msgNumber, expected.msgNumber);
    QCOMPARE(actual.rxValue, expected.rxValue);
}

} // namespace

// QtTest calls this after each test function and each data row, also after a failed one, so no
// switch leaks into the next run.
void TestCanRecords::cleanup()
{
    CanTimeStamp::setCurrentVersion(CanTimeStamp::Version2);
    CanMessage::setCurrentVersion(CanMessage::Version2);
    CanRxMessage::setCurrentVersion(CanRxMessage::Version2);
    // Ties the zero stamp to midnight again; timeFormatting relies on this when it reads 3723
    // seconds as 01:02:03.
    CanTimeStamp().setCorrespondingTime(QTime(0, 0));
}

void TestCanRecords::frameBytes()
{
    const uchar payload[] = {0xAA, 0xBB};
    const CanMessage message(0x123, 2, payload);
    // Length, two data bytes, flagB, the id in big-endian order, then five flags of one byte each:
    // 1 + 2 + 1 + 4 + 5 = 13 bytes. Only length data bytes are written, not the whole payload.
    QCOMPARE(::frameBytes(message).toHex(' '), QByteArray("02 aa bb 00 00 00 01 23 00 00 00 00 00"));

    // the flags land where the layout puts them: flagB before the id, then A, E, C, D, F
    CanMessage flagged(0x123, 0, nullptr);
    flagged.flagB = flagged.flagE = flagged.flagF = true;
    // With length 0 the data part vanishes, so flagB comes right after the length byte. The last
    // five bytes 00 01 00 00 01 are A, E, C, D, F.
    QCOMPARE(::frameBytes(flagged).toHex(' '), QByteArray("00 01 00 00 01 23 00 01 00 00 01"));
}

void TestCanRecords::receivedFrameRoundTrip()
{
    const CanRxMessage rx = sampleRx();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Two records back to back: if the first read took a byte too many or too few, the second
        // would come out wrong.
        out << rx << rx;
    }
    // One record is msgNumber 4, rxValue 2, rxFlag 1, time stamp 8 and the frame 14 (1 + 3 + 1 + 4
    // + 5), together 29 bytes.
    QCOMPARE(bytes.size(), 2 * 29);

    QDataStream in(bytes);
    CanRxMessage first;
    CanRxMessage second;
    in >> first >> second;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    compareRx(first, rx);
    compareRx(second, rx);
}

void TestCanRecords::olderLayoutsDecode()
{
    const CanRxMessage rx = sampleRx();

    // version 1 of every record: each starts with a qint32 and a qint16 the reader drops
    QByteArray version1;
    {
        QDataStream out(&version1, QIODevice::WriteOnly);
        // The dropped numbers differ from record to record, so the reader cannot depend on their
        // values.
        out << qint32(-1) << qint16(-1) << rx.msgNumber << rx.rxValue << rx.rxFlag;
        out << qint32(7) << qint16(7) << rx.timeStamp.seconds << rx.timeStamp.microseconds;
        out << qint32(9) << qint16(9) << rx.message;
    }
    // The nested time stamp and frame have prefixes of their own, so all three types must be
    // switched for these bytes.
    CanTimeStamp::setCurrentVersion(CanTimeStamp::Version1);
    CanMessage::setCurrentVersion(CanMessage::Version1);
    CanRxMessage::setCurrentVersion(CanRxMessage::Version1);
    {
        QDataStream in(version1);
        CanRxMessage read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(in.atEnd());
        compareRx(read, rx);
    }

    // legacy layout: the frame, microseconds, seconds, msgNumber, rxValue; no rxFlag
    QByteArray legacy;
    {
        QDataStream out(&legacy, QIODevice::WriteOnly);
        out << quint32(0xDEADBEEF); // unrelated data in front of the record
        out << rx.message << rx.timeStamp.microseconds << rx.timeStamp.seconds << rx.msgNumber << rx.rxValue;
    }
    // CanTimeStamp and CanMessage still stand at version 1, yet the legacy bytes have no inner
    // prefixes. The legacy reader must therefore take the frame and the times bare, whatever those
    // two switches say.
    CanRxMessage::setCurrentVersion(CanRxMessage::NonVersioned);
    QDataStream in(legacy);
    // Moves the stream to offset 4, so the record has to be read from the current position and not
    // from the start of the data.
    quint32 front = 0;
    in >> front;
    CanRxMessage read;
    read.rxFlag = false;
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    // Compared field by field, since compareRx would also expect the rxFlag of the sample, which
    // is true and not part of this layout.
    QCOMPARE(read.timeStamp, rx.timeStamp);
    QVERIFY(read.message == rx.message);
    QCOMPARE(read.msgNumber, rx.msgNumber);
    QCOMPARE(read.rxValue, rx.rxValue);
    QCOMPARE(read.rxFlag, false);
}

void TestCanRecords::outerVersion1DropsOnlyItsOwnPrefix()
{
    const CanRxMessage rx = sampleRx();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(0) << qint16(0) << rx;
    }
    // Only the outer type is switched. The time stamp and the frame stay at version 2 and have no
    // prefix, so exactly 6 bytes are to be dropped.
    CanRxMessage::setCurrentVersion(CanRxMessage::Version1);
    QDataStream in(bytes);
    CanRxMessage read;
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    compareRx(read, rx);
}

// Covers the edges of the allowed lengths: up to 8 each length is fine, above that only the CAN FD
// steps are. 9, 11 and 63 fall between two steps, 65 and 255 exceed the payload.
void TestCanRecords::badLength_data()
{
    QTest::addColumn<int>("lengthByte");
    QTest::addColumn<bool>("valid");
    QTest::newRow("8") << 8 << true;
    QTest::newRow("9") << 9 << false;
    QTest::newRow("11") << 11 << false;
    QTest::newRow("12") << 12 << true;
    QTest::newRow("63") << 63 << false;
    QTest::newRow("64") << 64 << true;
    QTest::newRow("65") << 65 << false;
    QTest::newRow("255") << 255 << false;
}

void TestCanRecords::badLength()
{
    QFETCH(int, lengthByte);
    QFETCH(bool, valid);

    // a frame record with that length byte and enough bytes behind it, then a marker
    QByteArray frame;
    {
        QDataStream out(&frame, QIODevice::WriteOnly);
        out << quint8(lengthByte);
        // As many bytes as the length claims, so a bad row can fail only through the check of the
        // length and not through missing data.
        out.writeRawData(QByteArray(lengthByte, '\x5A').constData(), lengthByte);
        out << false << quint32(0x321) << false << false << false << false << false << quint32(0xCAFE);
    }
    {
        // A buffer of its own lets the test ask how far the reader went.
        QBuffer buffer(&frame);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        CanMessage message;
        quint32 marker = 0;
        in >> message >> marker;
        if (valid) {
            QCOMPARE(in.status(), QDataStream::Ok);
            QCOMPARE(int(message.length), lengthByte);
            QCOMPARE(message.id, quint32(0x321));
            QCOMPARE(marker, quint32(0xCAFE));
        } else {
            // QDataStream keeps its first error, so the marker read that follows cannot replace
            // this status.
            QCOMPARE(in.status(), QDataStream::ReadCorruptData);
            QCOMPARE(int(message.length), 0);
            // A wrong length leaves no way to tell where the next record begins, so the reader
            // uses up the rest of the stream.
            QCOMPARE(buffer.pos(), buffer.size());
            QCOMPARE(marker, quint32(0)); // nothing behind the bad record is read
        }
    }

    // the same frame inside a received-frame record and in the legacy layout
    QByteArray rxBytes;
    {
        QDataStream out(&rxBytes, QIODevice::WriteOnly);
        // The version 2 order: msgNumber, rxValue, rxFlag, time stamp, then the frame.
        out << qint32(1) << qint16(2) << true << CanTimeStamp(3, 4);
        out.writeRawData(frame.constData(), frame.size());
    }
    // In the legacy layout the 4 marker bytes at the end of frame count as the first part of the
    // 14 trailing bytes, so 10 zero bytes complete them.
    for (CanRxMessage::StreamVersionType version : {CanRxMessage::Version2, CanRxMessage::NonVersioned}) {
        CanRxMessage::setCurrentVersion(version);
        // the legacy layout continues with time stamp, number and value (14 bytes)
        const QByteArray bytes = version == CanRxMessage::Version2 ? rxBytes : frame + QByteArray(10, '\0');
        QDataStream in(bytes);
        CanRxMessage rx;
        in >> rx;
        // The error found in the inner frame must reach the caller of the outer reader.
        QCOMPARE(in.status(), valid ? QDataStream::Ok : QDataStream::ReadCorruptData);
        QCOMPARE(int(rx.message.length), valid ? lengthByte : 0);
    }
}

// Cuts the record at each byte from 0 to 28. Wherever the cut falls, the status must be
// ReadCorruptData and not the ReadPastEnd that QDataStream sets by itself.
void TestCanRecords::cutStream()
{
    QByteArray whole;
    {
        QDataStream out(&whole, QIODevice::WriteOnly);
        out << sampleRx();
    }
    for (int cut = 0; cut < whole.size(); ++cut) {
        QDataStream in(whole.left(cut));
        CanRxMessage rx;
        // Preset so that the 0 checked below proves a reset, even when the stream ends before the
        // frame begins.
        rx.message.length = 5;
        in >> rx;
        QVERIFY2(in.status() == QDataStream::ReadCorruptData, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        QCOMPARE(int(rx.message.length), 0);
    }
    // A bare frame has to report a cut in the same way without the help of the outer reader.
    for (int cut = 0; cut < 13; ++cut) {
        QDataStream in(::frameBytes(sampleRx().message).left(cut));
        CanMessage message;
        in >> message;
        QCOMPARE(in.status(), QDataStream::ReadCorruptData);
        QCOMPARE(int(message.length), 0);
    }
}

void TestCanRecords::unknownSwitchValue_data()
{
    QTest::addColumn<int>("record"); // 0 time stamp, 1 frame, 2 received frame
    QTest::addColumn<int>("version");
    QTest::newRow("time stamp without version") << 0 << 0;
    QTest::newRow("time stamp 3") << 0 << 3;
    QTest::newRow("frame without version") << 1 << 0;
    // The received frame also knows the legacy layout, so its row takes a number far from the
    // named versions.
    QTest::newRow("received frame 7") << 2 << 7;
}

// A version that no reader knows must end in ReadCorruptData with the stream used up. The time
// stamp and msgNumber keep their old values, while a frame gets length 0.
void TestCanRecords::unknownSwitchValue()
{
    QFETCH(int, record);
    QFETCH(int, version);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Two records, so that reaching the end shows that the reader skipped everything and not
        // just one record.
        out << sampleRx() << sampleRx();
    }
    QDataStream in(bytes);
    // Starts with the sample values so that untouched fields can be told from cleared ones.
    CanRxMessage rx = sampleRx();
    switch (record) {
    case 0:
        CanTimeStamp::setCurrentVersion(CanTimeStamp::StreamVersionType(version));
        in >> rx.timeStamp;
        QCOMPARE(rx.timeStamp, sampleRx().timeStamp);
        break;
    case 1:
        CanMessage::setCurrentVersion(CanMessage::StreamVersionType(version));
        in >> rx.message;
        QCOMPARE(int(rx.message.length), 0);
        break;
    default:
        CanRxMessage::setCurrentVersion(CanRxMessage::StreamVersionType(version));
        in >> rx;
        QCOMPARE(rx.msgNumber, sampleRx().msgNumber);
        break;
    }
    QCOMPARE(in.status(), QDataStream::ReadCorruptData);
    QVERIFY(in.atEnd());
}

// The length passed in may exceed the payload; it is cut to 64, and no byte beyond that is copied.
void TestCanRecords::constructorClampsLength()
{
    uchar buffer[100];
    for (int i = 0; i < 100; ++i)
        buffer[i] = uchar(i + 1);
    const CanMessage message(0x123, 100, buffer);
    QCOMPARE(int(message.length), 64);
    // Bytes count up from 1, so index 63 holds 64: the last payload byte is still copied.
    QCOMPARE(int(message.data[63]), 64);
    QCOMPARE(message.dataToByteArray(0, -1, true).size(), 64);

    const CanMessage shorter(0x1, 3, buffer);
    // The source holds 4 at this index, so the 0 shows that copying stops at length.
    QCOMPARE(int(shorter.data[3]), 0); // the rest of the payload is zero
}

void TestCanRecords::equality()
{
    const uchar payload[] = {1, 2, 3, 4};
    const CanMessage base(0x10, 2, payload);

    CanMessage other = base;
    // flagD and flagF do not take part in the comparison.
    other.flagD = true;
    other.flagF = true;
    QVERIFY(other == base);

    other = base;
    other.data[3] = 9; // beyond length, still part of the record
    QVERIFY(!(other == base));

    // Runs through the flags that do count, one at a time by member pointer, each on a fresh copy
    // so that a single difference must be enough.
    for (bool CanMessage::*flag : {&CanMessage::flagA, &CanMessage::flagB, &CanMessage::flagC, &CanMessage::flagE}) {
        other = base;
        other.*flag = true;
        QVERIFY(!(other == base));
    }
}

// The payload is 01 to 05 with length 5. A count of -1 reads up to length; an explicit count may
// go past length into the zero bytes but ends at the 64-byte payload.
void TestCanRecords::dataToByteArray_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("inOrder");
    QTest::addColumn<QByteArray>("expected");
    // Indexes 2 to 4 hold 03 04 05; without inOrder the chosen range is turned round, not the
    // whole payload.
    QTest::newRow("reversed") << 2 << 3 << false << QByteArray::fromHex("050403");
    QTest::newRow("in order") << 2 << 3 << true << QByteArray::fromHex("030405");
    QTest::newRow("to length") << 0 << -1 << true << QByteArray::fromHex("0102030405");
    QTest::newRow("to length reversed") << 3 << -1 << false << QByteArray::fromHex("0504");
    QTest::newRow("count 0") << 3 << 0 << true << QByteArray();
    QTest::newRow("start at length") << 5 << -1 << true << QByteArray();
    QTest::newRow("beyond length") << 4 << 3 << true << QByteArray::fromHex("050000");
    // 62 + 10 would end at 72; the cut at 64 leaves indexes 62 and 63.
    QTest::newRow("past the payload") << 62 << 10 << true << QByteArray::fromHex("0000");
    // The range -2 to 0 loses its negative part, which leaves index 0. The start is not moved up
    // to 0, or the result would be 010203.
    QTest::newRow("negative start") << -2 << 3 << true << QByteArray::fromHex("01");
    QTest::newRow("start past the payload") << 70 << 2 << true << QByteArray();
}

void TestCanRecords::dataToByteArray()
{
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(bool, inOrder);
    QFETCH(QByteArray, expected);
    const uchar payload[] = {1, 2, 3, 4, 5};
    const CanMessage message(0x1, 5, payload);
    QCOMPARE(message.dataToByteArray(start, count, inOrder).toHex(), expected.toHex());
}

void TestCanRecords::timeArithmetic()
{
    CanTimeStamp stamp(10, 700000);
    stamp.addMSecs(1500);
    // 700000 + 500000 microseconds give 1200000, so one second is carried: 10 + 1 + 1 = 12 with
    // 200000 left.
    QCOMPARE(stamp, CanTimeStamp(12, 200000));
    stamp = CanTimeStamp(5, 0);
    stamp.addMSecs(-1);
    // No second is borrowed on the way down; the microseconds simply become negative, so a time
    // stamp is not always in a normal form.
    QCOMPARE(stamp, CanTimeStamp(5, -1000));

    // The result is the argument minus the object. Here 2 s and -800000 us are evened out to 1 s
    // and 200000 us.
    QCOMPARE(CanTimeStamp(10, 900000).timeDifference(CanTimeStamp(12, 100000)), CanTimeStamp(1, 200000));
    // With 0 seconds there is nothing to borrow from, so the sign stays in the microseconds.
    QCOMPARE(CanTimeStamp(10, 100000).timeDifference(CanTimeStamp(10, 50000)), CanTimeStamp(0, -50000));
    // Each field is subtracted by itself: -2 s plus 800000 us, which together mean -1.2 s.
    QCOMPARE(CanTimeStamp(12, 100000).timeDifference(CanTimeStamp(10, 900000)), CanTimeStamp(-2, 800000));

    // The remaining 999 microseconds are cut off, not rounded up to 2000.
    QCOMPARE(CanTimeStamp(1, 999999).toMsecs(), qint64(1999));
    QCOMPARE(CanTimeStamp(3000000, 0).toMsecs(), qint64(3000000000)); // no 32-bit overflow
    QCOMPARE(CanTimeStamp(1, 500000).toDouble(), 1.5);
    // 1 * 3600 + 2 * 60 + 3 = 3723 seconds, and 4 ms are 4000 us.
    QCOMPARE(CanTimeStamp(QTime(1, 2, 3, 4)), CanTimeStamp(3723, 4000));

    QVERIFY(CanTimeStamp(1, 5) < CanTimeStamp(1, 6));
    QVERIFY(CanTimeStamp(2, 0) > CanTimeStamp(1, 999999));
    QVERIFY(!(CanTimeStamp(1, 5) < CanTimeStamp(1, 5)));
    QVERIFY(CanTimeStamp(1, 5) != CanTimeStamp(1, 6));
}

void TestCanRecords::timeFormatting()
{
    // The microseconds are padded to six digits; without the zeros 345 would read as .345.
    QCOMPARE(CanTimeStamp(12, 345).toString(), QStringLiteral("12.000345"));
    QCOMPARE(CanTimeStamp(12, 500000).toString(), QStringLiteral("12.500000"));
    QCOMPARE(QString(CanTimeStamp(1, 2)), QStringLiteral("1.000002"));
    QCOMPARE(CanTimeStamp(3723, 456789).toReadable(), QStringLiteral("01:02:03:456789"));
}

void TestCanRecords::correspondingTime()
{
    // The pair of stamp and clock time is stored for the whole type, so a temporary is enough to
    // set it.
    CanTimeStamp(100, 250000).setCorrespondingTime(QTime(8, 30, 0));
    // 160.75 - 100.25 = 60.5 seconds after 08:30:00.
    QCOMPARE(CanTimeStamp(160, 750000).toQTime(), QTime(8, 31, 0, 500));
    // Keeps the full microseconds, while a QTime ends at milliseconds.
    QCOMPARE(CanTimeStamp(160, 750123).toReadable(), QStringLiteral("08:31:00:500123"));
    // before the reference stamp
    QCOMPARE(CanTimeStamp(99, 250000).toQTime(), QTime(8, 29, 59));
}

// The numbers follow no simple offset, as 18 bits give 118 and 19 bits give 117, so the rows list
// them one by one. The sign matters too: 24 bits give 22 unsigned but 0 signed. Above 64 bits both
// rows expect 10.
void TestCanRecords::bitLengthToDataType_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<int>("type");
    QTest::newRow("8 signed") << 8 << true << 2;
    QTest::newRow("8") << 8 << false << 5;
    QTest::newRow("24 signed") << 24 << true << 0;
    QTest::newRow("24") << 24 << false << 22;
    QTest::newRow("65 signed") << 65 << true << 10;
    QTest::newRow("200") << 200 << false << 10;
    QTest::newRow("9") << 9 << false << 0;
    QTest::newRow("15") << 15 << false << 0;
    QTest::newRow("0") << 0 << false << 121;
    QTest::newRow("1") << 1 << false << 1;
    QTest::newRow("7") << 7 << false << 105;
    QTest::newRow("10") << 10 << false << 107;
    QTest::newRow("18") << 18 << false << 118;
    QTest::newRow("19") << 19 << false << 117;
    QTest::newRow("29") << 29 << false << 129;
    QTest::newRow("32 signed") << 32 << true << 4;
    QTest::newRow("64") << 64 << false << 27;
    QTest::newRow("64 signed") << 64 << true << 0;
}

void TestCanRecords::bitLengthToDataType()
{
    QFETCH(int, bits);
    QFETCH(bool, isSigned);
    QFETCH(int, type);
    QCOMPARE(int(Quellis::bitLengthToDataType(uchar(bits), isSigned)), type);
}

void TestCanRecords::byteCountAndSign()
{
    // Pairs of type number and byte count. Odd bit lengths are rounded up to whole bytes: type
    // 129, which bitLengthToDataType gives for 29 bits, takes 4.
    const QList<QPair<int, int>> counts = {{0, 0},   {1, 1},   {17, 8},  {18, 5},  {19, 0},  {20, 0},
                                           {26, 0},  {25, 6},  {106, 2}, {112, 2}, {113, 0}, {119, 3},
                                           {120, 0}, {124, 0}, {129, 4}, {9, 0}};
    for (const auto& [type, bytes] : counts)
        QCOMPARE(int(Quellis::dataTypeToByteCount(CAN::CANopenDataType(type))), bytes);

    // Goes through all numbers from 0 to 139, so a type wrongly reported as signed is found as
    // well as a missing one.
    for (int type = 0; type < 140; ++type) {
        const bool expected = QList<int>{2, 3, 4, 8, 16, 17, 18, 21}.contains(type);
        QCOMPARE(Quellis::isSignedDatatype(CAN::CANopenDataType(type)), expected);
    }
    QCOMPARE(Quellis::getAPIVersion(), quint16(258));
    QCOMPARE(Quellis::getSizeOfCanStruct(), size_t(96));
}

void TestCanRecords::bitrateDesc()
{
    CAN::CANBitrateDesc unset{QStringLiteral("A"), 500, 0.0};
    CAN::CANBitrateDesc detailed{QStringLiteral("B"), 500, 0.875};
    CAN::CANBitrateDesc other{QStringLiteral("B"), 500, 0.75};
    // A detail of 0.0 counts as not given, so only the bitrate is compared. The names differ here
    // and play no part.
    QVERIFY(unset == detailed);
    QVERIFY(other != detailed);
    // The bitrate orders first and the detail decides between equal bitrates. In the check of 250
    // against 500 below, the larger detail 0.9 does not matter.
    QVERIFY(other < detailed);
    QVERIFY(!(detailed < other));
    QVERIFY((CAN::CANBitrateDesc{QString(), 250, 0.9} < unset));

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << detailed;
    }
    // Two bytes of bitrate and eight of detail. The name is not written, so reading must leave the
    // name of the target alone.
    QCOMPARE(bytes.size(), 2 + 8);
    CAN::CANBitrateDesc read{QStringLiteral("kept"), 0, 0.0};
    QDataStream in(bytes);
    in >> read;
    QCOMPARE(read.bitrate, quint16(500));
    QCOMPARE(read.detail, 0.875);
    QCOMPARE(read.name, QStringLiteral("kept"));
}

void TestCanRecords::metaTypes()
{
    // Creating the object registers the types, so it has to come before the lookups by name.
    Quellis quellis;
    Quellis second; // registering again is harmless
    Q_UNUSED(second)
    for (const char* name : {"CAN::CanRxMessage", "CAN::CanMessage", "CAN::CanState", "CAN::CyclicState",
                             "CAN::CANBitrateDesc", "CAN::RetType", "CanTimeStamp"})
        QVERIFY2(QMetaType::fromName(name).isValid(), name);

    // a received frame travels through a variant's stream form
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // A variant stores a custom type under its name, so reading it back works only for a
        // registered type with stream operators.
        out << QVariant::fromValue(sampleRx());
    }
    QVariant read;
    QDataStream in(bytes);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    compareRx(read.value<CanRxMessage>(), sampleRx());

    QCOMPARE(QVariant::fromValue(CanTimeStamp(1, 2)), QVariant::fromValue(CanTimeStamp(1, 2)));
    QString text;
    // The temporary QDebug has written all its text by the end of the statement. It leaves a space
    // at the end, hence the trimmed comparison.
    QDebug(&text) << CanTimeStamp(3, 40);
    QCOMPARE(text.trimmed(), QStringLiteral("3.000040"));
    text.clear();
    QDebug(&text) << CAN::CAN_BUSOFF;
    // Looks for the name only, as QDebug may put the scope of the enum around it.
    QVERIFY2(text.contains(QLatin1String("CAN_BUSOFF")), qPrintable(text));
    QCOMPARE(QMetaEnum::fromType<CAN::OccurrenceType>().valueToKey(int(CAN::OccurrenceType::Offline)),
             "Offline");
}

QTEST_GUILESS_MAIN(TestCanRecords)
#include "tst_canrecords.moc"
