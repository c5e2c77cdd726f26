/*
 * Evaluates texts made of numbers and the node-ID, for node-ID 5, and compares the 32-bit results.
 */
#include "nodeidvalue.h"

#include <QTest>

class tst_NodeIdValue : public QObject
{
    Q_OBJECT

private slots:
    void value_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("node-ID first") << "$NODEID+0x180" << 0x185u;
        QTest::newRow("node-ID last") << "0x180 + $NODEID" << 0x185u;
        QTest::newRow("node-ID in lower case") << "$nodeid+0x180" << 0x185u;
        QTest::newRow("node-ID alone") << "$NODEID" << 5u;
        QTest::newRow("plain") << " 0x80 " << 0x80u;
        QTest::newRow("octal") << "010" << 8u;
        // A text or term that is no number counts as 0 and the rest of the sum stays: "$NODEID+x"
        // gives 5.
        QTest::newRow("no number") << "abc" << 0u;
        QTest::newRow("beyond 32 bits") << "0x100000000" << 0u;
        QTest::newRow("term no number") << "$NODEID+x" << 5u;
        QTest::newRow("disabled") << "$NODEID+0x80000180" << 0x80000185u;
        // The product comes before the sum: 0xff + 2 * 5 = 0x109.
        QTest::newRow("product") << "0xff + 2 * $NODEID" << 0x109u;
        QTest::newRow("product of numbers") << "$NODEID + 3*0x10" << 0x35u;
        QTest::newRow("product with no number") << "$NODEID + 2*y" << 5u;
        // The sum is taken modulo 2 to the power of 32: 0xFFFFFFFF + 5 leaves 4.
        QTest::newRow("wraps") << "0xFFFFFFFF + $NODEID" << 4u;
    }
    void value()
    {
        QFETCH(QString, text);
        QFETCH(quint32, expected);
        QCOMPARE(NodeIdValue(text).value(5), expected);
    }
};

QTEST_GUILESS_MAIN(tst_NodeIdValue)
#include "tst_nodeidvalue.moc"
