/*
 * Checks two CRC functions of Helper against fixed results for short inputs. The safety CRC takes
 * a start value and returns the running one, so it is also compared with a separate bitwise
 * calculation and with the same input fed in two pieces.
 */
#include <QTest>

#include "helper.h"

class TestCrc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shm2_data();
    void shm2();
    void safetyUpdate_data();
    void safetyUpdate();
    void safetyUpdateInPieces_data();
    void safetyUpdateInPieces();
};

static const QByteArray checkInput("123456789");

// Plain bitwise reference of the safety CRC, independent of the table.
static quint32 bitwiseSafetyCrc(quint32 crc, const QByteArray& data)
{
    for (char byte : data) {
        // The byte enters at the top and is shifted out highest bit first. With crc 0 and byte
        // 0x01, seven shifts give 0x80000000 and the eighth drops that bit and leaves 0x6938392D.
        crc ^= static_cast<quint32>(static_cast<quint8>(byte)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x6938392Du : crc << 1;
    }
    return crc;
}

void TestCrc::shm2_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("empty") << QByteArray() << 0u;
    QTest::newRow("check value") << checkInput << 0xEA8707ABu;
}

void TestCrc::shm2()
{
    QFETCH(QByteArray, data);
    QFETCH(quint32, expected);
    QCOMPARE(Helper::getSHM2CRC(data), expected);
}

void TestCrc::safetyUpdate_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<quint32>("start");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("check value, start 0") << checkInput << 0u << 0xE1988BA5u;
    QTest::newRow("check value, start ffffffff") << checkInput << 0xFFFFFFFFu << 0x4DB36B68u;
    QTest::newRow("length 0 keeps crc") << QByteArray() << 0x12345678u << 0x12345678u;
    // one byte with the value i from 0 gives table entry i
    QTest::newRow("table entry 1") << QByteArray(1, '\x01') << 0u << 0x6938392Du;
    // The set bit leaves one shift earlier than for 0x01, so the polynomial is shifted once more:
    // 0x6938392D doubled is 0xD270725A.
    QTest::newRow("table entry 2") << QByteArray(1, '\x02') << 0u << 0xD270725Au;
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    // The expected value is calculated here, so a wrong table entry that the input reaches shows
    // up as a difference.
    QTest::newRow("all byte values") << all << 0xA5A5A5A5u << bitwiseSafetyCrc(0xA5A5A5A5u, all);
}

void TestCrc::safetyUpdate()
{
    QFETCH(QByteArray, data);
    QFETCH(quint32, start);
    QFETCH(quint32, expected);
    const auto* bytes = reinterpret_cast<const quint8*>(data.constData());
    QCOMPARE(Helper::j1939SafetyCrcUpdate(start, bytes, static_cast<quint32>(data.size())), expected);
}

void TestCrc::safetyUpdateInPieces_data()
{
    QTest::addColumn<int>("split");
    // The input has nine bytes, so neither piece is empty: 1+8, 4+5 and 8+1.
    QTest::newRow("after first byte") << 1;
    QTest::newRow("middle") << 4;
    QTest::newRow("before last byte") << 8;
}

void TestCrc::safetyUpdateInPieces()
{
    QFETCH(int, split);
    const auto* bytes = reinterpret_cast<const quint8*>(checkInput.constData());
    const quint32 length = static_cast<quint32>(checkInput.size());
    const quint32 first = Helper::j1939SafetyCrcUpdate(0xFFFFFFFFu, bytes, static_cast<quint32>(split));
    // The first result becomes the start value of the second call, so the returned number must
    // carry the complete running state.
    const quint32 both = Helper::j1939SafetyCrcUpdate(first, bytes + split, length - static_cast<quint32>(split));
    QCOMPARE(both, Helper::j1939SafetyCrcUpdate(0xFFFFFFFFu, bytes, length));
}

QTEST_APPLESS_MAIN(TestCrc)
#include "tst_crc.moc"
