/*
 * Checks two lookup tables keyed by service identifier, one with display names and one with a bool
 * flag about sub-services. A data-driven test looks up selected identifiers in both, then a second
 * test examines the tables as a whole: size, key range, agreement of their keys and distinct
 * names. The tests only read the tables, so they do not depend on each other's order.
 */
#include <QTest>

#include "udssiddefinitions.h"

// addColumn() and QFETCH carry the enum through the data table as a registered meta type.
Q_DECLARE_METATYPE(UDS::SID)

class TestUdsSid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void services_data();
    void services();
    void tables();
};

void TestUdsSid::services_data()
{
    QTest::addColumn<UDS::SID>("sid");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    // 1 stands for a flag that is true and 0 for one that is false.
    QTest::addColumn<int>("subServices");   // -1: no entry

    QTest::newRow("0x10") << UDS::DiagnosticSessionControl << 0x10 << QStringLiteral("Diagnostic Session Control") << 0;
    QTest::newRow("0x11") << UDS::ECUReset << 0x11 << QStringLiteral("ECU Reset") << 1;
    QTest::newRow("0x19") << UDS::ReadDTCInformation << 0x19 << QStringLiteral("Read DTC Information") << 1;
    QTest::newRow("0x27") << UDS::SecurityAccess << 0x27 << QStringLiteral("Security Access") << 0;
    QTest::newRow("0x2A") << UDS::ReadDataByPeriodicIdentifier << 0x2A
                          << QStringLiteral("Read Data by Periodic Identifier") << 0;
    QTest::newRow("0x2F") << UDS::IOControlByIdentifier << 0x2F << QStringLiteral("IO Control by Identifier") << 0;
    QTest::newRow("0x31") << UDS::RoutineControl << 0x31 << QStringLiteral("Routine Control") << 1;
    QTest::newRow("0x38") << UDS::RequestFileTransfer << 0x38 << QStringLiteral("Request File Transfer") << -1;
    QTest::newRow("0x3D") << UDS::WriteMemoryByAddress << 0x3D << QStringLiteral("Write Memory by Address") << 0;
    QTest::newRow("0x85") << UDS::ControlDTCSetting << 0x85 << QStringLiteral("Control DTC Setting") << 0;
    QTest::newRow("0x87") << UDS::LinkControl << 0x87 << QStringLiteral("Link Control") << -1;
}

void TestUdsSid::services()
{
    QFETCH(UDS::SID, sid);
    QFETCH(int, value);
    QFETCH(QString, name);
    QFETCH(int, subServices);
    QCOMPARE(int(sid), value);
    QCOMPARE(UDSSIDDefinitions::getSIDNames().value(sid), name);
    const auto& flags = UDSSIDDefinitions::getSubServiceProperty();
    // value() returns false for a missing key too, so presence is checked separately. For 0x87 the
    // column holds -1: contains() must be false and the flag is not compared.
    QCOMPARE(flags.contains(sid), subServices >= 0);
    if (subServices >= 0)
        QCOMPARE(flags.value(sid), subServices == 1);
}

void TestUdsSid::tables()
{
    const auto& names = UDSSIDDefinitions::getSIDNames();
    QCOMPARE(names.size(), 22);
    QCOMPARE(int(names.firstKey()), 0x10);
    QCOMPARE(int(names.lastKey()), 0x87);

    const auto& flags = UDSSIDDefinitions::getSubServiceProperty();
    // Two fewer than the names. Each flag key must also have a name, so the two without a flag are
    // 0x38 and 0x87 from the rows above.
    QCOMPARE(flags.size(), 20);
    QList<int> withSubServices;
    for (auto it = flags.cbegin(); it != flags.cend(); ++it) {
        QVERIFY(names.contains(it.key()));
        if (it.value())
            withSubServices << int(it.key());
    }
    // List comparison depends on order, so the flags have to iterate by ascending key.
    QCOMPARE(withSubServices, (QList<int>{0x11, 0x19, 0x31}));

    // every name is unique and no name is empty
    QSet<QString> distinct;
    for (const QString& name : names) {
        QVERIFY(!name.isEmpty());
        distinct.insert(name);
    }
    QCOMPARE(distinct.size(), names.size());
}

QTEST_APPLESS_MAIN(TestUdsSid)
#include "tst_udssid.moc"
