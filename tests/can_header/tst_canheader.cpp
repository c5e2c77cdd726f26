/*
 * Checks the lookup tables of can.h by size, key range and sample entries: the message type names,
 * the error names and the set of CAN FD data lengths.
 */
#include <QTest>

#include "can.h"

class TestCanHeader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageTypeNames()
    {
        QCOMPARE(CAN::canopenMessageTypeNames.size(), 20);
        QCOMPARE(CAN::canopenMessageTypeNames.value(9), QStringLiteral("EMCY"));
        // With 20 entries, a first key of 0 and a last key of 19 leave no gap between the numbers.
        QCOMPARE(CAN::canopenMessageTypeNames.firstKey(), 0);
        QCOMPARE(CAN::canopenMessageTypeNames.lastKey(), 19);
        QCOMPARE(CAN::canopenMessageTypeNames.value(18), QStringLiteral("Sleep"));
    }

    void errorNames()
    {
        // Asked with contains, since value(0) would give an empty string for a missing entry too.
        QVERIFY(!CAN::canErrorNames.contains(0));
        QCOMPARE(CAN::canErrorNames.size(), 8);
        QCOMPARE(CAN::canErrorNames.value(5), QStringLiteral("Fast data bit error"));
    }

    void fdLengths_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("contained");
        QTest::newRow("12") << 12 << true;
        QTest::newRow("64") << 64 << true;
        QTest::newRow("9") << 9 << false;
        QTest::newRow("10") << 10 << false;
        QTest::newRow("63") << 63 << false;
    }

    void fdLengths()
    {
        QFETCH(int, length);
        QFETCH(bool, contained);
        QCOMPARE(CAN::canFdDataLengths.contains(quint8(length)), contained);
        // The count of the CAN FD lengths above 8: 12, 16, 20, 24, 32, 48 and 64.
        QCOMPARE(CAN::canFdDataLengths.size(), 7);
    }
};

QTEST_GUILESS_MAIN(TestCanHeader)
#include "tst_canheader.moc"
