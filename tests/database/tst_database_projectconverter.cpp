// Project corrections on open: old setting names and forms, EnergyBus device
// numbering, PGN records of J1939 and raw-CAN projects.

#include "objectdatabase.h"
#include "projectconverter.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr quint8 TX = ObjectDataBase::DirectionTransmit;
constexpr quint8 RX = ObjectDataBase::DirectionReceive;

// Compared as a whole with what the converter appends to hw_defines, so both blank lines, the
// comment and the final line feed are part of the expectation.
const QString kOldFilterDefine = QStringLiteral("\n\n /* old group filter setting */\n#define CO_DRV_GROUP_FILTER 1u\n");

// Returns null when the database cannot be created. QVERIFY returns without a value and cannot be
// used in a function with a result, so the tests check the pointer themselves before using it.
std::unique_ptr<ObjectDataBase> newDatabase()
{
    auto db = std::make_unique<ObjectDataBase>();
    if (!db->createNewDataBase())
        return nullptr;
    return db;
}

} // namespace

// Each test fills a new database, gives the converter its raw pointer, runs one of the corrections
// and reads the settings or records back. The database has to outlive the converter's use of it,
// which the local unique_ptr in each test ensures. Qt Test runs a slot once for each row of the
// slot with the same name and the ending _data.
class TstDatabaseProjectConverter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parseNumber_data();
    void parseNumber();
    void groupFilter_data();
    void groupFilter();
    void udsServerVersion_data();
    void udsServerVersion();
    void canopenSettings_data();
    void canopenSettings();
    void stackPathFromToolSettings();
    void managedConstant1032();
    void energyBusDevices();
    void j1939Records();
    void rawCanRemovesEE00();

private:
    // Lives as long as the test object. The directory and the settings files written to it are
    // removed when the object is destroyed.
    QTemporaryDir mSettingsDir;
};

// Runs once before the other slots and sets up what they share: the place of the settings files
// and the identity of the application.
void TstDatabaseProjectConverter::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mSettingsDir.isValid());
    // Has to come before the first QSettings object, because a changed path has no effect on
    // objects that exist already.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, mSettingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    // stackPathFromToolSettings stores its value under this same text as application name, so the
    // two have to be changed together.
    QCoreApplication::instance()->setProperty("AppNameWithVersion", QStringLiteral("J1939Varnafold_4.3.2"));
}

// The prefix selects the base as in C: 0x1F is 16 + 15 = 31 and 017 is 8 + 7 = 15. Text that
// cannot be read gives 0, so a caller cannot tell it from a real zero.
void TstDatabaseProjectConverter::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qulonglong>("value");
    QTest::newRow("decimal") << QStringLiteral("12") << qulonglong(12);
    QTest::newRow("hexadecimal") << QStringLiteral("0x1F") << qulonglong(31);
    QTest::newRow("octal") << QStringLiteral("017") << qulonglong(15);
    QTest::newRow("zero") << QStringLiteral("0") << qulonglong(0);
    QTest::newRow("blanks") << QStringLiteral(" 3 ") << qulonglong(3);
    QTest::newRow("no number") << QStringLiteral("abc") << qulonglong(0);
    // The leading 0 selects octal and 9 is no octal digit. The result is 0 for the whole text, not
    // 9.
    QTest::newRow("bad octal") << QStringLiteral("09") << qulonglong(0);
    QTest::newRow("empty") << QString() << qulonglong(0);
}

void TstDatabaseProjectConverter::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(qulonglong, value);
    QCOMPARE(ProjectConverter::parseNumber(text), value);
}

// The filter is compared as a number: 1, 0x1 and 01 all count as 1 and are corrected, while 0 and
// 2 leave both settings alone.
void TstDatabaseProjectConverter::groupFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("corrected");
    QTest::newRow("1") << QStringLiteral("1") << true;
    QTest::newRow("0x1") << QStringLiteral("0x1") << true;
    QTest::newRow("01") << QStringLiteral("01") << true;
    QTest::newRow("0") << QStringLiteral("0") << false;
    QTest::newRow("2") << QStringLiteral("2") << false;
    // A null string stands for an item the test does not write at all.
    QTest::newRow("missing") << QString() << false;
}

void TstDatabaseProjectConverter::groupFilter()
{
    QFETCH(QString, filter);
    QFETCH(bool, corrected);
    auto db = newDatabase();
    QVERIFY(db);
    if (!filter.isNull())
        QVERIFY(db->setGeneralSetting(QStringLiteral("drv_group_filter"), filter));
    // A define that is there already shows that the correction appends its text instead of
    // replacing the setting.
    QVERIFY(db->setGeneralSetting(QStringLiteral("hw_defines"), QStringLiteral("#define A 1")));
    ProjectConverter converter;
    QVERIFY(converter.setDatabase(db.get()));
    // The second run finds the filter already switched off.
    for (int run = 0; run < 2; ++run) {
        // Without the reset of the filter to 0, the second run would append the define once more.
        QVERIFY(converter.doGenericCorrection());
        QCOMPARE(db->getGeneralSetting(QStringLiteral("hw_defines")),
                 corrected ? QStringLiteral("#define A 1") + kOldFilterDefine : QStringLiteral("#define A 1"));
        // QString treats null and empty as equal, so the row without a filter passes when the item
        // reads as empty.
        QCOMPARE(db->getGeneralSetting(QStringLiteral("drv_group_filter")), corrected ? QStringLiteral("0") : filter);
    }
}

void TstDatabaseProjectConverter::udsServerVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("5") << QStringLiteral("5") << QStringLiteral("6");
    QTest::newRow("6") << QStringLiteral("6") << QStringLiteral("6");
    QTest::newRow("4") << QStringLiteral("4") << QStringLiteral("4");
    // Only the decimal text 5 is raised to 6. This differs from the group filter, where 0x1 counts
    // as 1.
    QTest::newRow("0x5 is no decimal") << QStringLiteral("0x5") << QStringLiteral("0x5");
}

void TstDatabaseProjectConverter::udsServerVersion()
{
    QFETCH(QString, version);
    QFETCH(QString, expected);
    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->setGeneralSetting(QStringLiteral("udsserver_version"), version));
    ProjectConverter converter;
    converter.setDatabase(db.get());
    QVERIFY(converter.doGenericCorrection());
    QCOMPARE(db->getGeneralSetting(QStringLiteral("udsserver_version")), expected);
}

// A comma in co_ml_ms decides the move: "1,0" goes to nmtmaster and leaves co_ml_ms empty, while a
// single "1" stays. The server switch becomes 1 when it counts as off and there is at least one
// server.
void TstDatabaseProjectConverter::canopenSettings_data()
{
    QTest::addColumn<QString>("masters");
    QTest::addColumn<QString>("serverEnabled");
    QTest::addColumn<QString>("serverCount");
    QTest::addColumn<QString>("expectedMasters");
    QTest::addColumn<QString>("expectedNmtMaster");
    QTest::addColumn<QString>("expectedServerEnabled");
    QTest::newRow("list of masters moves, empty switch with servers")
        << QStringLiteral("1,0") << QString() << QStringLiteral("2") << QString() << QStringLiteral("1,0")
        << QStringLiteral("1");
    // A server count of 0 leaves the empty switch empty.
    QTest::newRow("single master stays, no servers")
        << QStringLiteral("1") << QString() << QStringLiteral("0") << QStringLiteral("1") << QStringLiteral("x")
        << QString();
    QTest::newRow("switched on already") << QString() << QStringLiteral("1") << QStringLiteral("3") << QString()
                                         << QStringLiteral("x") << QStringLiteral("1");
    // 256 is 0x100 and its low byte is 0, so the switch counts as off and the one server sets it
    // to 1. With a wider type it would count as on and stay 256.
    QTest::newRow("256 counts as 0 in 8 bits") << QString() << QStringLiteral("256") << QStringLiteral("1") << QString()
                                               << QStringLiteral("x") << QStringLiteral("1");
}

void TstDatabaseProjectConverter::canopenSettings()
{
    QFETCH(QString, masters);
    QFETCH(QString, serverEnabled);
    QFETCH(QString, serverCount);
    QFETCH(QString, expectedMasters);
    QFETCH(QString, expectedNmtMaster);
    QFETCH(QString, expectedServerEnabled);
    auto db = newDatabase();
    QVERIFY(db);
    // The marker x shows whether the correction wrote nmtmaster: it survives in the rows where no
    // list of masters moves.
    QVERIFY(db->setGeneralSetting(QStringLiteral("nmtmaster"), QStringLiteral("x")));
    QVERIFY(db->setGeneralSetting(QStringLiteral("co_ml_ms"), masters));
    QVERIFY(db->setGeneralSetting(QStringLiteral("usdo_server_enabled"), serverEnabled));
    QVERIFY(db->setGeneralSetting(QStringLiteral("usdo_server_cnt"), serverCount));
    // The same in each row. The test does not write usdo_client_enabled itself, and the last check
    // expects 1 whatever the server settings are.
    QVERIFY(db->setGeneralSetting(QStringLiteral("usdo_client_cnt"), QStringLiteral("1")));
    ProjectConverter converter;
    converter.setDatabase(db.get());
    QVERIFY(converter.doCANopenCorrection());
    QCOMPARE(db->getGeneralSetting(QStringLiteral("co_ml_ms")), expectedMasters);
    QCOMPARE(db->getGeneralSetting(QStringLiteral("nmtmaster")), expectedNmtMaster);
    QCOMPARE(db->getGeneralSetting(QStringLiteral("usdo_server_enabled")), expectedServerEnabled);
    QCOMPARE(db->getGeneralSetting(QStringLiteral("usdo_client_enabled")), QStringLiteral("1"));
}

void TstDatabaseProjectConverter::stackPathFromToolSettings()
{
    {
        // The block ends the life of this object before the converter runs, and its destructor
        // writes pending changes to the file.
        QSettings settings(QStringLiteral("brisal"), QStringLiteral("J1939Varnafold_4.3.2"));
        settings.setValue(QStringLiteral("General/costackpath"), QStringLiteral("/opt/stack"));
    }
    auto db = newDatabase();
    auto own = newDatabase();
    QVERIFY(db && own);
    QVERIFY(own->setMiscSetting(QStringLiteral("costackpath"), QStringLiteral("/project/stack")));
    ProjectConverter converter;
    converter.setDatabase(db.get());
    QVERIFY(converter.doCANopenCorrection());
    QCOMPARE(db->getMiscSetting(QStringLiteral("costackpath")), QStringLiteral("/opt/stack"));
    // This project has a path of its own, which must win over the one in the tool settings.
    converter.setDatabase(own.get());
    QVERIFY(converter.doCANopenCorrection());
    QCOMPARE(own->getMiscSetting(QStringLiteral("costackpath")), QStringLiteral("/project/stack"));
}

void TstDatabaseProjectConverter::managedConstant1032()
{
    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = QStringLiteral("Count");
    sub.implementation = 1;
    QVERIFY(db->addSubIndex(0, 0x1032, 0, sub));
    QVERIFY(db->addSubIndex(1, 0x1032, 0, sub));
    // Holds the same data as sub-index 0, so a correction that reached too far would show here.
    QVERIFY(db->addSubIndex(1, 0x1032, 1, sub));
    ProjectConverter converter;
    converter.setDatabase(db.get());
    QVERIFY(converter.doCANopenCorrection());
    for (quint8 line : {quint8(0), quint8(1)}) {
        ObjectDataBase::SUBINDEX_DATA_T read;
        QVERIFY(db->getSubIndexData(line, 0x1032, 0, read));
        QCOMPARE(int(read.implementation), 0);
        QCOMPARE(read.name, QStringLiteral("Count"));
    }
    ObjectDataBase::SUBINDEX_DATA_T other;
    QVERIFY(db->getSubIndexData(1, 0x1032, 1, other));
    QCOMPARE(int(other.implementation), 1);
}

// With device_cnt 2, device_3 and device_40 lie beyond the count and go. The text of device_2
// starts with 3 but has to start with its own position 2, and sec_3_kind follows as sec_2_kind
// with 0x4 rewritten as 4. sec_1_kind goes too, as device 1 is a battery.
void TstDatabaseProjectConverter::energyBusDevices()
{
    auto db = newDatabase();
    QVERIFY(db);
    const QList<QPair<QString, QString>> items = {
        {QStringLiteral("device_cnt"), QStringLiteral("2")},
        {QStringLiteral("device_1"), QStringLiteral("1 Battery")},
        {QStringLiteral("device_2"), QStringLiteral("3 Security Module")},
        {QStringLiteral("device_3"), QStringLiteral("3 Security Module")},
        {QStringLiteral("device_40"), QStringLiteral("40 Charger")},
        {QStringLiteral("sec_1_kind"), QStringLiteral("7")},
        {QStringLiteral("sec_3_kind"), QStringLiteral("0x4")},
    };
    for (const auto& item : items)
        QVERIFY(db->setEnergyBusSetting(item.first, item.second));
    ProjectConverter converter;
    converter.setDatabase(db.get());
    // The second run starts from renumbered items and must not move or drop sec_2_kind again.
    for (int run = 0; run < 2; ++run) {
        QVERIFY(converter.doEnergyBusCorrection());
        QCOMPARE(db->getEnergyBusSetting(QStringLiteral("device_1")), QStringLiteral("1 Battery"));
        QCOMPARE(db->getEnergyBusSetting(QStringLiteral("device_2")), QStringLiteral("2 Security Module"));
        QCOMPARE(db->getEnergyBusSetting(QStringLiteral("sec_2_kind")), QStringLiteral("4"));
        for (const char* gone : {"sec_1_kind", "device_3", "sec_3_kind", "device_40"})
            QVERIFY2(!db->existsEnergyBusSetting(QLatin1String(gone)), gone);
    }
}

// The page bits move into the number: key 1 gives 1 * 0x10000 + 0xF004 = 0x1F004, and the key is
// then 0 so that the page does not count twice. The SPNs have to follow their PGN to the new
// number.
void TstDatabaseProjectConverter::j1939Records()
{
    auto db = newDatabase();
    QVERIFY(db);
    ObjectDataBase::PGN paged;
    paged.direction = RX;
    paged.edp_dp_key = 1;
    // The old flag is expected to come back as safetytype 1.
    paged.issafe = 1;
    QVERIFY(db->addPGN(0, 0xF004, paged));
    QVERIFY(db->addSPN(0, 0xF004, RX, 190, ObjectDataBase::SPN()));
    QVERIFY(db->addSPN(0, 0xF004, RX, 191, ObjectDataBase::SPN()));
    ProjectConverter converter;
    converter.setDatabase(db.get());
    QVERIFY(converter.doJ1939Correction());
    QVERIFY(!db->existsPGN(0, 0xF004, RX));
    ObjectDataBase::PGN read;
    QVERIFY(db->getPGNData(0, 0x1F004, RX, read));
    QCOMPARE(read.edp_dp_key, quint8(0));
    QCOMPARE(read.safetytype, quint8(1));
    // The test sets no mapping count; 2 is the number of SPNs added above.
    QCOMPARE(read.mappingcount, quint16(2));
    QCOMPARE(db->getSPNs(0, 0x1F004, RX), (QList<quint32>{190, 191}));
}

// Only the transmitted 0xEE00 goes, together with its SPNs. The received one with the same number
// stays.
void TstDatabaseProjectConverter::rawCanRemovesEE00()
{
    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->addNode(2, ObjectDataBase::NODE_DATA_T()));
    ObjectDataBase::PGN claim;
    for (quint8 line : {quint8(0), quint8(2)}) {
        // addPGN takes the direction from the record, so it has to be set before each call.
        claim.direction = TX;
        QVERIFY(db->addPGN(line, 0xEE00, claim));
        QVERIFY(db->addSPN(line, 0xEE00, TX, 1, ObjectDataBase::SPN()));
        claim.direction = RX;
        QVERIFY(db->addPGN(line, 0xEE00, claim));
    }
    ProjectConverter converter;
    converter.setDatabase(db.get());
    QVERIFY(converter.doRawCANCorrection());
    for (quint8 line : {quint8(0), quint8(2)}) {
        QVERIFY(!db->existsPGN(line, 0xEE00, TX));
        // existsSPN takes the SPN before the direction, while addSPN takes the direction first.
        // Both are integers, so a swap would compile.
        QVERIFY(!db->existsSPN(line, 0xEE00, 1, TX));
        QVERIFY(db->existsPGN(line, 0xEE00, RX));
    }
}

// Creates the QCoreApplication that initTestCase sets its property on. The moc file is included
// below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TstDatabaseProjectConverter)
#include "tst_database_projectconverter.moc"
