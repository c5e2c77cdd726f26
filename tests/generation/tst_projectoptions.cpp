// The project options: line types, the one way numbers are read, and what
// read() takes from a project.

#include "objectdatabase.h"
#include "projectbuilder.h"
#include "projectoptions.h"

#include <QtTest>

using Options = ProjectOptions;
using Type = ProjectOptions::LineType;
using Stack = ProjectOptions::Stack;

class TestProjectOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lineTypes_data();
    void lineTypes();
    void values_data();
    void values();
    void readProject();
    void readWithoutDatabase();
};

void TestProjectOptions::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestProjectOptions::lineTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("parts");        // protocols of the line
    QTest::addColumn<QString>("classicParts"); // what the classic stack generates
    QTest::newRow("none") << 0 << "" << "";
    QTest::newRow("CANopen") << 1 << "C" << "C";
    QTest::newRow("J1939") << 2 << "J" << "J";
    QTest::newRow("raw CAN") << 4 << "R" << "R";
    QTest::newRow("CANopen + J1939") << 5 << "CJ" << "CJ";
    QTest::newRow("CANopen + raw CAN") << 6 << "CR" << "C";
    QTest::newRow("J1939 + raw CAN") << 7 << "JR" << "";
}

void TestProjectOptions::lineTypes()
{
    QFETCH(int, type);
    QFETCH(QString, parts);
    QFETCH(QString, classicParts);
    Options::Line line;
    line.type = Type(type);
    QCOMPARE(line.isCANopen(), parts.contains('C'));
    QCOMPARE(line.isJ1939(), parts.contains('J'));
    QCOMPARE(line.isRawCan(), parts.contains('R'));
    // The V4 stack generates every part of a line.
    QCOMPARE(line.isJ1939(Stack::V4), parts.contains('J'));
    QCOMPARE(line.isRawCan(Stack::V4), parts.contains('R'));
    QCOMPARE(line.isJ1939(Stack::Classic), classicParts.contains('J'));
    QCOMPARE(line.isRawCan(Stack::Classic), classicParts.contains('R'));
}

void TestProjectOptions::values_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimal");
    QTest::addColumn<quint64>("cNotation");
    QTest::addColumn<qint64>("signedC");
    QTest::newRow("empty") << "" << 0 << quint64(0) << qint64(0);
    QTest::newRow("decimal with blanks") << " 12 " << 12 << quint64(12) << qint64(12);
    QTest::newRow("hexadecimal") << "0x10" << 0 << quint64(16) << qint64(16);
    QTest::newRow("octal") << "010" << 10 << quint64(8) << qint64(8);
    QTest::newRow("negative") << "-3" << -3 << quint64(0) << qint64(-3);
    QTest::newRow("no number") << "yes" << 0 << quint64(0) << qint64(0);
    QTest::newRow("list") << "1,2" << 0 << quint64(0) << qint64(0);
}

void TestProjectOptions::values()
{
    QFETCH(QString, text);
    QFETCH(int, decimal);
    QFETCH(quint64, cNotation);
    QFETCH(qint64, signedC);
    Options::Value value { text, true };
    QCOMPARE(value.toInt(), decimal);
    QCOMPARE(value.toUnsigned(), cNotation);
    QCOMPARE(value.toSigned(), signedC);
}

void TestProjectOptions::readProject()
{
    ObjectDataBase db;
    ProjectBuilder project(db);
    project.line(0, LineKind::J1939)
        .line(1, LineKind::CANopenRawCan)
        .line(2, LineKind::None)
        .general(QStringLiteral("line2type"), QStringLiteral("3"))
        .general(QStringLiteral("use_core_headers"), QStringLiteral("V4"))
        .general(QStringLiteral("canfd_supported"), QStringLiteral(" 2"))
        .general(QStringLiteral("udsserver_supported"), QStringLiteral("1"))
        .general(QStringLiteral("new_init_structure"), QStringLiteral("1"))
        .general(QStringLiteral("applicationheader"), QStringLiteral("app.h"))
        .general(QStringLiteral("limit_check"), QStringLiteral("0x1"))
        .j1939(QStringLiteral("safetysupport"), QStringLiteral("1"))
        .j1939(QStringLiteral("cia510serversupport"), QStringLiteral("0x1"))
        .j1939(QStringLiteral("startaddress"), QStringLiteral("0x10, 0x20"))
        .misc(QStringLiteral("generateML"), QStringLiteral("true"))
        .misc(QStringLiteral("costackpath"), QStringLiteral("/opt/stack"));
    QVERIFY2(project.ok(), qPrintable(project.error()));

    const Options options = Options::read(&db);
    QCOMPARE(options.lineIds(), (QList<quint8> { 0, 1, 2 }));
    QCOMPARE(options.lineType(0), Type::J1939);
    QCOMPARE(options.lineType(1), Type::CANopenRawCan);
    QCOMPARE(options.lineType(2), Type::None);   // an unknown number
    QCOMPARE(options.lineType(9), Type::None);   // no such line
    QVERIFY(options.isV4());
    QVERIFY(!options.coreDataTypeHeader);
    QCOMPARE(options.canFdSupported, 2);
    QVERIFY(options.canFd());
    QVERIFY(options.udsServer() && options.uds() && !options.udsClient());
    QVERIFY(options.newInitStructure);
    QVERIFY(!options.initStaticVariables);
    QVERIFY(options.safety());
    QVERIFY(!options.dynamicTables());
    QVERIFY(options.cia510Server);
    QVERIFY(options.generateMultiLine);
    QCOMPARE(options.stackPath, QStringLiteral("/opt/stack"));
    QVERIFY(options.applicationHeaders.present);
    QCOMPARE(options.applicationHeaders.text, QStringLiteral("app.h"));
    QVERIFY(!options.startAddress.text.isEmpty());
    QCOMPARE(options.startAddress.forLine(0), QStringLiteral("0x10"));
    QCOMPARE(options.startAddress.forLine(1), QStringLiteral(" 0x20"));
    QCOMPARE(options.startAddress.forLine(5), QStringLiteral(" 0x20"));
    QCOMPARE(options.startAddress.list().size(), 2);
    QCOMPARE(options.limitCheck.toSigned(), 1);
}

void TestProjectOptions::readWithoutDatabase()
{
    const Options options = Options::read(nullptr);
    QVERIFY(options.lines.isEmpty());
    QVERIFY(!options.isV4());
    QCOMPARE(options.lineType(0), Type::None);
}

QTEST_GUILESS_MAIN(TestProjectOptions)
#include "tst_projectoptions.moc"
