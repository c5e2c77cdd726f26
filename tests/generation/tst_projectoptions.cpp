// The project options: line types, the one way numbers are read, the
// settings catalogue and what read() takes from a project.

#include "objectdatabase.h"
#include "projectbuilder.h"
#include "projectoptions.h"
#include "settingscatalogue.h"

#include <QStandardPaths>
#include <QTest>

using Options = ProjectOptions;
using Type = ProjectOptions::LineType;
using Stack = ProjectOptions::Stack;

// Each test that needs a project builds its own ObjectDataBase and ProjectBuilder as locals of the
// slot, so it doesn't rely on what another test or data row stored. Keep it that way, since Qt
// Test can also run one slot or one row alone. The moc output is included at the end because this
// Q_OBJECT class is declared in a source file.
class TestProjectOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs slots by name: the slot ending in _data fills the table, then its partner runs
    // once per row. Rename both together, or QFETCH finds no data.
    void lineTypes_data();
    void lineTypes();
    void values_data();
    void values();
    void catalogue();
    void everyMemberHasItsRow();
    void familyRows_data();
    void familyRows();
    void readProject();
    void perLineItems();
    void readWithoutDatabase();
    void singleSettings_data();
    void singleSettings();
    void singleSettingsWritten();
    void typedReads_data();
    void typedReads();
};

void TestProjectOptions::initTestCase()
{
    // Runs before the first test, so that QStandardPaths gives test locations and not the user's
    // real settings and data directories.
    QStandardPaths::setTestModeEnabled(true);
}

// The numbers are the stored line types and not a bit mask: CANopen is 1 and J1939 is 2, yet both
// together are 5, not 3. The number 3 has no row here; readProject() uses it as the unknown type.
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
    // The classic stack drops raw CAN as soon as it shares the line with another protocol. With
    // J1939 it drops J1939 as well, so type 7 generates nothing there, while types 2 and 4 alone
    // are generated.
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
    // Called without a stack, the queries tell what the line is set to carry; with a stack they
    // tell what that stack generates for it. Type 6 is therefore raw CAN for the first call and
    // for V4, but not for Classic.
    QCOMPARE(line.isCANopen(), parts.contains('C'));
    QCOMPARE(line.isJ1939(), parts.contains('J'));
    QCOMPARE(line.isRawCan(), parts.contains('R'));
    // The V4 stack generates every part of a line.
    QCOMPARE(line.isJ1939(Stack::V4), parts.contains('J'));
    QCOMPARE(line.isRawCan(Stack::V4), parts.contains('R'));
    QCOMPARE(line.isJ1939(Stack::Classic), classicParts.contains('J'));
    QCOMPARE(line.isRawCan(Stack::Classic), classicParts.contains('R'));
}

// The same text goes through three readers that differ in base and sign. A text that a reader
// can't take as a whole gives 0, not the digits in front of the fault.
void TestProjectOptions::values_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimal");
    QTest::addColumn<quint64>("cNotation");
    QTest::addColumn<qint64>("signedC");
    QTest::newRow("empty") << "" << 0 << quint64(0) << qint64(0);
    QTest::newRow("decimal with blanks") << " 12 " << 12 << quint64(12) << qint64(12);
    // The decimal reader stops at the x and gives 0, while the two C readers take the prefix and
    // give 16.
    QTest::newRow("hexadecimal") << "0x10" << 0 << quint64(16) << qint64(16);
    // A leading zero changes the value with the reader: 10 in decimal, 8 in C notation. Giving a
    // setting another row type can thus change what an existing project means.
    QTest::newRow("octal") << "010" << 10 << quint64(8) << qint64(8);
    // The unsigned reader refuses the sign and gives 0; it doesn't wrap to a huge number.
    QTest::newRow("negative") << "-3" << -3 << quint64(0) << qint64(-3);
    QTest::newRow("no number") << "yes" << 0 << quint64(0) << qint64(0);
    // A list is no number to these readers, so it must be split into its elements before one of
    // them is used.
    QTest::newRow("list") << "1,2" << 0 << quint64(0) << qint64(0);
}

void TestProjectOptions::values()
{
    QFETCH(QString, text);
    QFETCH(int, decimal);
    QFETCH(quint64, cNotation);
    QFETCH(qint64, signedC);
    // QCOMPARE wants the same type on both sides, and decimal() returns a qint64 while the column
    // holds an int.
    QCOMPARE(SettingsCatalogue::decimal(text), qint64(decimal));
    QCOMPARE(SettingsCatalogue::number(text), cNotation);
    QCOMPARE(SettingsCatalogue::signedNumber(text), signedC);
}

// One row per item and table; every default reads by its own row's type.
void TestProjectOptions::catalogue()
{
    QSet<QString> keys;
    for (const SettingsCatalogue::Row& row : SettingsCatalogue::rows()) {
        // The table belongs to the key, since two tables may hold an item of the same name. The
        // joined text also names the faulty row when a check fails.
        const QString key = SettingsCatalogue::tableName(row.table) + QLatin1Char('/') + QLatin1String(row.key);
        QVERIFY2(!keys.contains(key), qPrintable(key));
        keys.insert(key);
        // Checked in both directions: a row per line must say how its lines are told apart, and
        // any other row must not carry such a rule.
        QCOMPARE(row.scope == SettingsCatalogue::Scope::Line, row.rule != SettingsCatalogue::LineRule::None);
        const QString fallback = QLatin1String(row.defaultText);
        // Starts as true because the types without a numeric reader leave it untouched in the
        // switch and must pass the check below.
        bool ok = true;
        switch (row.type) {
        case SettingsCatalogue::Type::Decimal: SettingsCatalogue::decimal(fallback, &ok); break;
        case SettingsCatalogue::Type::Number: SettingsCatalogue::number(fallback, &ok); break;
        case SettingsCatalogue::Type::Signed:
        case SettingsCatalogue::Type::Flag:
        case SettingsCatalogue::Type::Switch: SettingsCatalogue::signedNumber(fallback, &ok); break;
        default: break;
        }
        // An empty default is allowed although a reader may report it as no number; a default with
        // text in it has to parse.
        QVERIFY2(ok || fallback.isEmpty(), qPrintable(key));
        // A text written into the C as stored has its limit, and an empty
        // text and the default fit it.
        const bool asStored = row.type == SettingsCatalogue::Type::Literal || row.type == SettingsCatalogue::Type::Count;
        QVERIFY2(!asStored || row.limit, qPrintable(key));
        // The limit is optional for the other types, but a row that has one is held to it whatever
        // its type.
        if (row.limit) {
            QVERIFY2(SettingsCatalogue::fit(row, QString()) == SettingsCatalogue::Fit::Fits, qPrintable(key));
            QVERIFY2(SettingsCatalogue::fit(row, fallback) == SettingsCatalogue::Fit::Fits, qPrintable(key));
        }
    }
    QCOMPARE(SettingsCatalogue::unusedLimits(), QStringList());
}

// Every member read() fills has its row, of a type the member holds, and
// every plain row is read.
void TestProjectOptions::everyMemberHasItsRow()
{
    ObjectDataBase db;
    ProjectBuilder project(db);
    // The two lines bring in all three protocols, so settings that depend on a line's protocol
    // have a line to belong to.
    project.line(0, LineKind::CANopenJ1939).line(1, LineKind::RawCan);
    QVERIFY2(project.ok(), qPrintable(project.error()));
    QStringList faults;
    // Passing the list makes read() report mismatches between members and rows. The options it
    // returns are not needed, and all faults are shown at once, one per line.
    Options::read(&db, &faults);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestProjectOptions::familyRows_data()
{
    // The table travels as an int because a column type must be known to Qt's meta-type system;
    // familyRows() casts it back.
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("row");   // empty: no row
    const int general = int(SettingsCatalogue::Table::General);
    const int j1939 = int(SettingsCatalogue::Table::J1939);
    QTest::newRow("plain row") << general << "receivebuffersize" << "receivebuffersize";
    // The name also fits the family event_*, so this fails if families are searched before the
    // exact rows.
    QTest::newRow("plain row before its family") << general << "event_ssdo_domain_read" << "event_ssdo_domain_read";
    QTest::newRow("function name") << general << "fct_sdo_server_read" << "fct_*";
    QTest::newRow("count of call-backs") << general << "event_nmt" << "event_*";
    QTest::newRow("numbered item") << j1939 << "diagsupport_dm12" << "diagsupport_dm%1";
    // Without the digit check, the pattern diagsupport_dm%1 would take any ending, here the x.
    QTest::newRow("number must be digits") << j1939 << "diagsupport_dmx" << "";
    QTest::newRow("target of a number") << general << "targetsettings_2_timer" << "targetsettings_%1_timer";
    // The family fct_* belongs to the General table, and find() must not fall back to another
    // table's rows.
    QTest::newRow("other table") << j1939 << "fct_pdo" << "";
    QTest::newRow("unknown item") << general << "no_such_setting" << "";
}

void TestProjectOptions::familyRows()
{
    QFETCH(int, table);
    QFETCH(QString, item);
    QFETCH(QString, row);
    const SettingsCatalogue::Row* found = SettingsCatalogue::find(SettingsCatalogue::Table(table), item);
    // A null result becomes a null QString, which compares equal to the empty text that stands for
    // no row.
    QCOMPARE(found ? QString::fromLatin1(found->key) : QString(), row);
}

void TestProjectOptions::readProject()
{
    ObjectDataBase db;
    ProjectBuilder project(db);
    // The values are spelled unevenly on purpose of the check: a blank before the 2, hexadecimal
    // flags and a list with a blank after its comma. Each must be read by its own row's type. The
    // item line2type is set after line(2), so the stored type ends up as 3.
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
    // One stored item decides all three answers: the server alone makes uds() true and leaves the
    // client off.
    QVERIFY(options.udsServer() && options.uds() && !options.udsClient());
    QVERIFY(options.newInitStructure);
    QVERIFY(!options.initStaticVariables);
    QVERIFY(options.safety());
    QVERIFY(!options.dynamicTables());
    // The text 0x1 turns this flag on because its row reads C notation. The decimal switches in
    // singleSettings_data() read the same text as off.
    QVERIFY(options.cia510Server);
    QVERIFY(options.generateMultiLine);
    QCOMPARE(options.stackPath, QStringLiteral("/opt/stack"));
    QCOMPARE(options.applicationHeaders, QStringLiteral("app.h"));
    QVERIFY(!options.startAddress.text().isEmpty());
    QCOMPARE(options.startAddress.at(0).number, quint64(0x10));
    // The text of an element keeps its blank, so it can be written out as stored, while the number
    // ignores it.
    QCOMPARE(options.startAddress.textAt(1), QStringLiteral(" 0x20"));
    QCOMPARE(options.startAddress.at(1).number, quint64(0x20));
    QCOMPARE(options.startAddress.at(5).number, quint64(0x20));
    QCOMPARE(options.startAddress.size(), 2);
    QCOMPARE(options.canopen.limitCheck, 1);
}

// The items of a setting with one item per line, and a list whose elements
// repeat: each line reads its own item or element, as stored.
void TestProjectOptions::perLineItems()
{
    ObjectDataBase db;
    ProjectBuilder project(db);
    project.line(0, LineKind::CANopen)
        .line(1, LineKind::J1939)
        .general(QStringLiteral("receivebuffersize"), QStringLiteral("16,16,,16,abc,16"));
    QVERIFY2(project.ok(), qPrintable(project.error()));
    db.setDescriptionLine(0);
    QVERIFY(db.setDescriptionSetting(QStringLiteral("Granularity"), QStringLiteral("8")));
    QVERIFY(db.setDescriptionSetting(QStringLiteral("Granularity_2"), QStringLiteral("4")));
    QVERIFY(db.setDescriptionSetting(QStringLiteral("Granularity_255"), QStringLiteral("6")));
    // Items of no line: a leading zero, line 0 under a suffix, beyond 255.
    QVERIFY(db.setDescriptionSetting(QStringLiteral("Granularity_05"), QStringLiteral("3")));
    // If this suffix were accepted, it would replace the 8 of the plain item with 3.
    QVERIFY(db.setDescriptionSetting(QStringLiteral("Granularity_0"), QStringLiteral("3")));
    QVERIFY(db.setDescriptionSetting(QStringLiteral("Granularity_300"), QStringLiteral("3")));
    QVERIFY(db.setDescriptionSetting(QStringLiteral("Granularity_x"), QStringLiteral("3")));

    const Options options = Options::read(&db);
    const PerLine<quint64>& granularity = options.canopen.granularity;
    // The size is the highest line set plus one, here 255 + 1, and not the number of items stored.
    QCOMPARE(granularity.size(), 256);
    QCOMPARE(granularity.at(0), quint64(8));
    QCOMPARE(granularity.at(2), quint64(4));
    QCOMPARE(granularity.at(255), quint64(6));
    for (const quint8 line : {3, 5, 44})
        QVERIFY2(!granularity.isSet(line) && granularity.textAt(line).isNull(), qPrintable(QString::number(line)));
    QCOMPARE(options.lineType(0), Type::CANopen);
    QCOMPARE(options.lineType(1), Type::J1939);

    // Equal elements are not merged and empty ones not skipped, so the position in the text
    // remains the line number. Six elements are kept although the project has two lines.
    const PerLine<CLiteral>& buffers = options.can.receiveBufferSize;
    QCOMPARE(buffers.size(), 6);
    for (const int line : {0, 1, 3, 5}) {
        QCOMPARE(buffers.textAt(quint8(line)), QStringLiteral("16"));
        QCOMPARE(buffers.at(quint8(line)).number, quint64(16));
        QVERIFY(buffers.isSet(quint8(line)) && buffers.isValid(quint8(line)));
    }
    QVERIFY(!buffers.isSet(2));
    QVERIFY(buffers.textAt(2).isEmpty());
    // A text that is no number is kept as it was stored and only marked as not valid, so a caller
    // has to ask isValid() before it uses the number.
    QCOMPARE(buffers.textAt(4), QStringLiteral("abc"));
    QVERIFY(!buffers.isValid(4));
    QCOMPARE(buffers.text(), QStringLiteral("16,16,,16,abc,16"));
}

void TestProjectOptions::readWithoutDatabase()
{
    // A null database is a permitted input and gives options without lines, on which the queries
    // can still be called.
    const Options options = Options::read(nullptr);
    QVERIFY(options.lines.isEmpty());
    QVERIFY(!options.isV4());
    QCOMPARE(options.lineType(0), Type::None);
}

// The accessors that read one setting on their own read it as read() does,
// and the byte switches keep their low-byte reading.
void TestProjectOptions::singleSettings_data()
{
    // Two expected results are needed because canFd looks at the whole number and the byte
    // switches only at its lowest byte.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("canFd");
    QTest::addColumn<bool>("byteSwitch");
    QTest::newRow("one") << QStringLiteral("1") << true << true;
    QTest::newRow("blanks") << QStringLiteral(" 2 ") << true << true;
    QTest::newRow("zero") << QStringLiteral("0") << false << false;
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("no number") << QStringLiteral("yes") << false << false;
    // These settings are read as decimal, so the prefix makes the text no number and the switch
    // stays off.
    QTest::newRow("hexadecimal") << QStringLiteral("0x1") << false << false;
    // 256 is not zero, so CAN FD is on, but 256 modulo 256 is 0, so a byte switch is off.
    QTest::newRow("low byte zero") << QStringLiteral("256") << true << false;
}

void TestProjectOptions::singleSettings()
{
    QFETCH(QString, text);
    QFETCH(bool, canFd);
    QFETCH(bool, byteSwitch);
    ObjectDataBase db;
    ProjectBuilder project(db);
    project.line(0, LineKind::CANopen)
        .general(QStringLiteral("canfd_supported"), text)
        .general(QStringLiteral("special_virtual_objects"), text)
        .general(QStringLiteral("ask_gen_srdo"), text)
        .general(QStringLiteral("co_node_id"), QStringLiteral("0x7F"))
        .general(QStringLiteral("co_network_id"), text)
        .misc(QStringLiteral("SaveToolVersion"), QStringLiteral("3.8.1"));
    QVERIFY2(project.ok(), qPrintable(project.error()));
    QVERIFY(db.setEnergyBusSetting(QStringLiteral("modificationWithoutApply"), text));

    QCOMPARE(Options::readCanFd(&db), canFd);
    QCOMPARE(Options::read(&db).canFd(), canFd);
    QCOMPARE(Options::readSpecialVirtualObjects(&db), byteSwitch);
    QCOMPARE(Options::readAskGenerateSrdo(&db), byteSwitch);
    // This setting is on for the exact text 1 alone: the row with 2 and blanks turns the other
    // switches on but not this one.
    QCOMPARE(Options::readEnergyBusModifiedWithoutApply(&db), text == QLatin1String("1"));
    QCOMPARE(Options::readNodeId(&db), quint64(0x7F));
    // No fixed value is expected, since the text differs per row; both ways of reading merely have
    // to agree.
    QCOMPARE(Options::readNetworkId(&db), Options::read(&db).canopen.networkId.number);
    QCOMPARE(Options::readSaveToolVersion(&db), QStringLiteral("3.8.1"));

    // Without a database the single accessors answer false or 0, so callers need no null check of
    // their own.
    QVERIFY(!Options::readCanFd(nullptr));
    QVERIFY(!Options::readAskGenerateSrdo(nullptr));
    QCOMPARE(Options::readNodeId(nullptr), quint64(0));
}

// What the accessors write is what read() and the stored keys give back.
void TestProjectOptions::singleSettingsWritten()
{
    ObjectDataBase db;
    ProjectBuilder project(db);
    project.line(0, LineKind::CANopen);
    QVERIFY2(project.ok(), qPrintable(project.error()));

    // A new project's settings fill what the project leaves empty.
    db.setGeneralSetting(QStringLiteral("receivebuffersize"), QStringLiteral("8"));
    // The receive buffer size is stored beforehand to show that a filled item survives: it stays
    // 8, while the empty transmit buffer size becomes 5.
    Options::writeNewProjectSettings(&db);
    QCOMPARE(db.getGeneralSetting(QStringLiteral("receivebuffersize")), QStringLiteral("8"));
    QCOMPARE(db.getGeneralSetting(QStringLiteral("transmitbuffersize")), QStringLiteral("5"));
    QCOMPARE(db.getGeneralSetting(QStringLiteral("co_timer_interval")), QStringLiteral("10000"));
    QCOMPARE(Options::read(&db).stack, Options::Stack::V4);
    // The J1939 settings come with a J1939 line only.
    QVERIFY(db.getJ1939Setting(QStringLiteral("startaddress")).isEmpty());
    db.setLineType(0, LineType::J1939RawCan);
    // The second call is needed because the line had no J1939 part during the first one. It can be
    // repeated since it leaves filled items alone.
    Options::writeNewProjectSettings(&db);
    QCOMPARE(db.getJ1939Setting(QStringLiteral("startaddress")), QStringLiteral("0x80"));
    Options::writePreviousToolVersion(&db, QStringLiteral("3.6"));
    Options::writeCreateToolVersion(&db, QStringLiteral("4.1"));
    const Options options = Options::read(&db);
    QVERIFY(options.newInitStructure);
    QCOMPARE(options.previousToolVersion, QStringLiteral("3.6"));
    // The key is checked beside the member, so an item written under a wrong name can't go
    // unnoticed.
    QCOMPARE(db.getGeneralSetting(QStringLiteral("new_init_structure")), QStringLiteral("1"));
    QCOMPARE(db.getMiscSetting(QStringLiteral("CreateToolVersion")), QStringLiteral("4.1"));

    Options::clearPreviousToolVersion(&db);
    // Read afresh, because the options above were taken before the version was cleared.
    QVERIFY(Options::read(&db).previousToolVersion.isEmpty());
}

// A setting read on its own through its row (as the GUI reads it) gives
// what read() gives its member.
void TestProjectOptions::typedReads_data()
{
    // There is no column for an expected value: the test compares two ways of reading the same
    // text, so a new row needs nothing but its text.
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << QStringLiteral("1");
    QTest::newRow("blank around") << QStringLiteral(" 1");
    QTest::newRow("hexadecimal") << QStringLiteral("0x1");
    QTest::newRow("two") << QStringLiteral("2");
    // 257 modulo 256 is 1, so a reading cut to the byte gives 1 where a full one gives 257. The
    // two ways must agree on which of them applies.
    QTest::newRow("low byte one") << QStringLiteral("257");
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("empty") << QString();
    QTest::newRow("no number") << QStringLiteral("yes");
}

void TestProjectOptions::typedReads()
{
    QFETCH(QString, text);
    using SettingsCatalogue::Table;
    ObjectDataBase db;
    ProjectBuilder project(db);
    // The same text is stored under items of different kinds, so one data row checks several row
    // types at once.
    project.line(0, LineKind::J1939)
        .j1939(QStringLiteral("safetysupport"), text)
        .j1939(QStringLiteral("bamsupport"), text)
        .j1939(QStringLiteral("addresscapable"), text)
        .general(QStringLiteral("canfd_supported"), text)
        .general(QStringLiteral("uds_static_indication"), text)
        .general(QStringLiteral("targetsettings_cnt"), QStringLiteral("2"))
        .general(QStringLiteral("targetsettings_1_fullcan"), text)
        .general(QStringLiteral("overwrite_predef"), text);
    QVERIFY2(project.ok(), qPrintable(project.error()));
    const Options options = Options::read(&db);

    // The safety item is read both as a switch and as a number, because a text such as 2 can
    // differ between the two.
    QCOMPARE(Options::readOn(&db, Table::J1939, QStringLiteral("safetysupport")), options.safety());
    QCOMPARE(Options::readNumber(&db, Table::J1939, QStringLiteral("safetysupport")), qint64(options.safetySupport));
    QCOMPARE(Options::readOn(&db, Table::J1939, QStringLiteral("bamsupport")), options.j1939.bamSupport);
    QCOMPARE(Options::readOn(&db, Table::J1939, QStringLiteral("addresscapable")), options.name.addressCapable);
    QCOMPARE(Options::readOn(&db, Table::General, QStringLiteral("canfd_supported")), options.canFd());
    QCOMPARE(Options::readOn(&db, Table::General, QStringLiteral("uds_static_indication")), options.udsStaticIndication);
    // The item name carries the target's number, so its row is found through a numbered family;
    // the value must match the target of the same number.
    QCOMPARE(Options::readOn(&db, Table::General, QStringLiteral("targetsettings_1_fullcan")),
             options.targetSettings(1).fullCan);
    QCOMPARE(Options::readNumber(&db, Table::General, QStringLiteral("overwrite_predef")),
             options.overwritePredefinedConnectionSet.at(0));

    QVERIFY(!Options::readOn(nullptr, Table::J1939, QStringLiteral("safetysupport")));
    QCOMPARE(Options::readNumber(nullptr, Table::General, QStringLiteral("overwrite_predef")), qint64(0));
}

// The tests need no window system, so the main function creates a QCoreApplication and they run
// without a display.
QTEST_GUILESS_MAIN(TestProjectOptions)
#include "tst_projectoptions.moc"
