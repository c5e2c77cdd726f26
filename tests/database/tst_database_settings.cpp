// Settings tables, UDS settings and nodes.

#include "objectdatabase.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using Node = ObjectDataBase::NODE_DATA_T;

namespace {

// Gives one entry for each recorded signal, in the order of emission, so a comparison checks
// number and order of the notifications as well as their content.
QList<ObjectDataBase::ChangeSet> changes(const QSignalSpy& spy)
{
    QList<ObjectDataBase::ChangeSet> list;
    // The change set is the signal's first argument. A variant of another type would give a
    // default ChangeSet rather than an error.
    for (const QList<QVariant>& args : spy)
        list << args.at(0).value<ObjectDataBase::ChangeSet>();
    return list;
}

ObjectDataBase::ChangeSet change(ObjectDataBase::ChangeType type, quint8 line = 0)
{
    ObjectDataBase::ChangeSet set;
    set.type = type;
    set.line = line;
    return set;
}

} // namespace

// Each test function, and each row of a data-driven one, works on a new database from init, so no
// test depends on what another stored. The tests write through the setters and read back through
// the getters; a few use SQL directly to reach a state the setters do not produce. Notifications
// are recorded by a QSignalSpy created after the preparation, so that it sees only the call under
// test.
class TestDatabaseSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textsRoundTrip_data();
    void textsRoundTrip();
    void settingForLine_data();
    void settingForLine();
    void setSettingForLine_data();
    void setSettingForLine();
    void settersNotifyOnlyOnChange_data();
    void settersNotifyOnlyOnChange();
    void descriptionLineSuffix();
    void defaultDescriptionItemsKeepValues();
    void removeEnergyBusSetting();

    void nodeDefaults();
    void nodeRoundTrip();
    void addNodeExtendsPerLineItems_data();
    void addNodeExtendsPerLineItems();
    void addNodeKeepsConfiguredUdsServices();
    void addNodeNewLineGetsUdsDefaults();
    void addNodeKeepsStoredLssSlave();
    void addNodeBufferLine();
    void deleteNodeSettings_data();
    void deleteNodeSettings();
    void addNodeAfterDeleteNode_data();
    void addNodeAfterDeleteNode();
    void deleteNodeDescriptionItems();
    void deleteNodeWithoutTables();
    void getNodesOrder();

    void udsWriterKeepsOtherColumns();
    void udsActiveCount();
    void udsWithoutTable();

private:
    // Owned by the fixture and valid only between init and cleanup.
    ObjectDataBase* mDb = nullptr;
};

void TestDatabaseSettings::initTestCase()
{
    // Sends the standard paths to Qt's test locations before the first database is created, so the
    // user's own files are not touched.
    QStandardPaths::setTestModeEnabled(true);
}

// Qt Test calls this before every row too. If the QVERIFY fails, the test function itself is
// skipped.
void TestDatabaseSettings::init()
{
    mDb = new ObjectDataBase;
    QVERIFY(mDb->createNewDataBase());
}

// Runs after a failed test as well, so the database is freed even when a QVERIFY left the function
// early.
void TestDatabaseSettings::cleanup()
{
    delete mDb;
    mDb = nullptr;
}

// Each text would change or break a statement put together from strings: a quote ends the literal,
// %1 is replaced by QString::arg, and doubled quotes could come back as single ones.
void TestDatabaseSettings::textsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quote percent umlaut") << QStringLiteral("O'Brien %1 Ä");
    QTest::newRow("doubled quotes") << QStringLiteral("a''b'");
    QTest::newRow("injection") << QStringLiteral("x'); drop table Nodes; --");
    // Both are binding marks of QSqlQuery and must be stored as plain text.
    QTest::newRow("placeholder") << QStringLiteral("? :value");
    QTest::newRow("commas and line feed") << QStringLiteral("#define A(x, y) x\n#define B 1");
}

void TestDatabaseSettings::textsRoundTrip()
{
    QFETCH(QString, text);
    ObjectDataBase& db = *mDb;
    // The text is part of the item name too, so the key of a row is tested as well as its value.
    const QString item = QStringLiteral("item ") + text;

    QVERIFY(db.setGeneralSetting(item, text));
    QCOMPARE(db.getGeneralSetting(item), text);
    QVERIFY(db.existsGeneralSetting(item));
    QVERIFY(db.getGeneralSettingItems().contains(item));

    QVERIFY(db.setJ1939Setting(item, text));
    QCOMPARE(db.getJ1939Setting(item), text);
    QVERIFY(db.getJ1939SettingItems().contains(item));

    QVERIFY(db.setEnergyBusSetting(item, text));
    QCOMPARE(db.getEnergyBusSetting(item), text);
    QVERIFY(db.existsEnergyBusSetting(item));

    QVERIFY(db.setMiscSetting(item, text));
    QCOMPARE(db.getMiscSetting(item), text);
    QVERIFY(db.existsMiscSetting(item));

    // The line number is added to the value, so reading the item of the other line would fail the
    // comparison.
    for (quint8 line : {quint8(0), quint8(2)}) {
        db.setDescriptionLine(line);
        QVERIFY(db.setDescriptionSetting(item, text + QString::number(line)));
        QCOMPARE(db.getDescriptionSetting(item), text + QString::number(line));
        QVERIFY(db.existsDescriptionSetting(item));
    }

    // The endings u and a keep the three columns apart; writing one into another would otherwise
    // go unnoticed.
    db.setUDSServiceSessions(0, UDS::ReadDataByIdentifier, text);
    db.setUDSServiceUserLevels(0, UDS::ReadDataByIdentifier, text + QLatin1Char('u'));
    db.setUDSAuthentication(0, UDS::ReadDataByIdentifier, text + QLatin1Char('a'));
    QCOMPARE(db.getUDSServiceSessions(0, UDS::ReadDataByIdentifier), text);
    QCOMPARE(db.getUDSServiceUserLevels(0, UDS::ReadDataByIdentifier), text + QLatin1Char('u'));
    QCOMPARE(db.getUDSAuthentication(0, UDS::ReadDataByIdentifier), text + QLatin1Char('a'));

    Node node;
    node.name = text;
    node.edspath = text + QStringLiteral(".eds");
    node.prefix = text;
    QVERIFY(db.addNode(1, node));
    Node read;
    QVERIFY(db.getNodeData(1, read));
    QCOMPARE(read.name, text);
    QCOMPARE(read.edspath, text + QStringLiteral(".eds"));
    QCOMPARE(read.prefix, text);

    // Also shows that the Nodes table is still there after the row whose text contains a drop
    // statement.
    QCOMPARE(db.getNodes(), (QList<quint8>{0, 1}));
}

void TestDatabaseSettings::settingForLine_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("beyond the list") << QStringLiteral("5,7") << 4 << QStringLiteral("7");
    QTest::newRow("blank element") << QStringLiteral("5, ,9") << 1 << QStringLiteral(" ");
    QTest::newRow("empty value") << QString() << 3 << QString();
    QTest::newRow("empty element kept") << QStringLiteral("1,,3") << 1 << QString();
    QTest::newRow("first") << QStringLiteral("5,7") << 0 << QStringLiteral("5");
}

// General and J1939 settings follow the same reading rule, so one set of rows serves both tables.
void TestDatabaseSettings::settingForLine()
{
    QFETCH(QString, stored);
    QFETCH(int, line);
    QFETCH(QString, expected);
    QVERIFY(mDb->setGeneralSetting(QStringLiteral("co_node_id"), stored));
    QVERIFY(mDb->setJ1939Setting(QStringLiteral("startaddress"), stored));
    QCOMPARE(mDb->getGeneralSettingForLine(QStringLiteral("co_node_id"), quint8(line)), expected);
    QCOMPARE(mDb->getJ1939SettingForLine(QStringLiteral("startaddress"), quint8(line)), expected);
}

void TestDatabaseSettings::setSettingForLine_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expected");
    // The CAN lines of the project (besides the copy buffer's line 254).
    QTest::addColumn<int>("lines");
    // The lines between the list and the line written keep their reading.
    QTest::newRow("padded") << true << QStringLiteral("5,7") << QStringLiteral("9") << 3 << QStringLiteral("5,7,7,9") << 1;
    // The list already has two elements, so nothing is filled in, and the blank one is neither
    // trimmed nor dropped.
    QTest::newRow("padded after a blank") << true << QStringLiteral("5, ") << QStringLiteral("9") << 2
                                          << QStringLiteral("5, ,9") << 1;
    QTest::newRow("missing item") << false << QString() << QStringLiteral("9") << 3 << QStringLiteral(",,,9") << 1;
    QTest::newRow("replace") << true << QStringLiteral("5,7") << QStringLiteral("8") << 0 << QStringLiteral("8,7") << 1;
    QTest::newRow("quotes kept") << true << QStringLiteral("5") << QStringLiteral("'a\"b'") << 0
                                 << QStringLiteral("'a\"b'") << 1;
    // A comma would move the elements of the lines after it: refused.
    QTest::newRow("value with comma") << true << QStringLiteral("5,7") << QStringLiteral("1,2") << 1
                                      << QStringLiteral("5,7") << 1;
    // The lines after the one written keep their reading too: the element
    // they read before follows the new one.
    QTest::newRow("one element for three lines") << true << QStringLiteral("10") << QStringLiteral("20") << 0
                                                 << QStringLiteral("20,10") << 3;
    QTest::newRow("missing item, a line after") << false << QString() << QStringLiteral("1") << 1
                                                << QStringLiteral(",1,") << 3;
    QTest::newRow("padded, a line after") << true << QStringLiteral("5,7") << QStringLiteral("9") << 2
                                          << QStringLiteral("5,7,9,7") << 4;
    QTest::newRow("the lines after have their own") << true << QStringLiteral("5,7,8") << QStringLiteral("9") << 1
                                                    << QStringLiteral("5,9,8") << 3;
    QTest::newRow("same element") << true << QStringLiteral("5,7") << QStringLiteral("7") << 1
                                  << QStringLiteral("5,7") << 3;
}

void TestDatabaseSettings::setSettingForLine()
{
    QFETCH(bool, exists);
    QFETCH(QString, stored);
    QFETCH(QString, value);
    QFETCH(int, line);
    QFETCH(QString, expected);
    QFETCH(int, lines);
    for (int node = 0; node < lines; ++node)
        QVERIFY(mDb->addNode(quint8(node), Node()));
    // The copy buffer is no line that reads these lists. If it counted as a line after the one
    // written, "5,7,7,9" would gain another 7 at its end.
    QVERIFY(mDb->addNode(254, Node()));
    const QString item = QStringLiteral("perline");
    if (exists) {
        QVERIFY(mDb->setGeneralSetting(item, stored));
        QVERIFY(mDb->setJ1939Setting(item, stored));
    }
    // A refused value makes the setter return false and leaves the item as it was, which the two
    // comparisons of the whole item check.
    const bool accepted = !value.contains(QLatin1Char(','));
    QCOMPARE(mDb->setGeneralSettingForLine(item, value, quint8(line)), accepted);
    QCOMPARE(mDb->setJ1939SettingForLine(item, value, quint8(line)), accepted);
    QCOMPARE(mDb->getGeneralSetting(item), expected);
    QCOMPARE(mDb->getJ1939Setting(item), expected);
    // No other line reads otherwise than before.
    for (int other = 0; other < qMax(line, lines); ++other) {
        if (other == line)
            continue;
        const QString before = stored.isEmpty() ? QString()
                                                : stored.split(QLatin1Char(',')).value(other, stored.split(QLatin1Char(',')).last());
        QCOMPARE(mDb->getGeneralSettingForLine(item, quint8(other)), before);
        QCOMPARE(mDb->getJ1939SettingForLine(item, quint8(other)), before);
    }
}

// The number picks the setter in the test function, and the kind is the change type that setter
// has to report. Both are plain integers, so that the columns need no registered type.
void TestDatabaseSettings::settersNotifyOnlyOnChange_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("kind");
    QTest::newRow("general") << 0 << int(ObjectDataBase::GeneralSettingsChanged);
    QTest::newRow("description") << 1 << int(ObjectDataBase::DescriptionSettingsChanged);
    QTest::newRow("energybus") << 2 << int(ObjectDataBase::EnergyBusSettingsChanged);
    QTest::newRow("misc") << 3 << int(ObjectDataBase::MiscSettingsChanged);
    QTest::newRow("j1939") << 4 << int(ObjectDataBase::J1939SettingsChanged);
}

void TestDatabaseSettings::settersNotifyOnlyOnChange()
{
    QFETCH(int, table);
    QFETCH(int, kind);
    ObjectDataBase& db = *mDb;
    // Set before the spy exists. Only the description setter depends on it.
    db.setDescriptionLine(2);
    auto set = [&](const QString& value) {
        const QString item = QStringLiteral("notice");
        switch (table) {
        case 0: return db.setGeneralSetting(item, value);
        case 1: return db.setDescriptionSetting(item, value);
        case 2: return db.setEnergyBusSetting(item, value);
        case 3: return db.setMiscSetting(item, value);
        default: return db.setJ1939Setting(item, value);
        }
    };
    QSignalSpy spy(&db, &ObjectDataBase::updateNotify);
    // The five calls store a, a, b, empty and empty. Only the first, third and fourth change the
    // value, hence three notifications. A call that changes nothing still returns true.
    QVERIFY(set(QStringLiteral("a")));
    QVERIFY(set(QStringLiteral("a")));
    QVERIFY(set(QStringLiteral("b")));
    QVERIFY(set(QString()));
    QVERIFY(set(QString()));
    const quint8 line = kind == ObjectDataBase::DescriptionSettingsChanged ? 2 : 0;
    const auto expected = change(ObjectDataBase::ChangeType(kind), line);
    QCOMPARE(changes(spy), (QList<ObjectDataBase::ChangeSet>{expected, expected, expected}));
}

void TestDatabaseSettings::descriptionLineSuffix()
{
    ObjectDataBase& db = *mDb;
    db.setDescriptionLine(2);
    QVERIFY(db.setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("V2")));
    QVERIFY(db.getDescriptionSettingItems().contains(QStringLiteral("VendorName_2")));
    QVERIFY(db.existsDescriptionSetting(QStringLiteral("VendorName")));
    // An item that already carries the suffix is not suffixed twice.
    QVERIFY(db.existsDescriptionSetting(QStringLiteral("VendorName_2")));
    QVERIFY(!db.getDescriptionSettingItems().contains(QStringLiteral("VendorName_2_2")));
    db.setDescriptionLine(0);
    QCOMPARE(db.getDescriptionSetting(QStringLiteral("VendorName")), QString());
    QCOMPARE(db.getDescriptionSetting(QStringLiteral("VendorName_2")), QStringLiteral("V2"));
}

// Adding the defaults fills in missing items and must not overwrite those that are there.
void TestDatabaseSettings::defaultDescriptionItemsKeepValues()
{
    ObjectDataBase& db = *mDb;
    db.setDescriptionLine(3);
    QVERIFY(db.setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("kept")));
    db.setDescriptionLine(0);
    QSignalSpy spy(&db, &ObjectDataBase::updateNotify);
    db.addDefaultDescriptionSettings(3);
    // Unlike the setters, filling in the defaults sends no notification.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(db.descriptionLine(), quint8(3));
    QCOMPARE(db.getDescriptionSetting(QStringLiteral("VendorName")), QStringLiteral("kept"));
    QCOMPARE(db.getDescriptionSetting(QStringLiteral("OrderCode")), QStringLiteral("0815-BUY-ME"));
    // Stored as BaudRate_125_3: a number at the end of the name is not taken for the suffix of the
    // line.
    QCOMPARE(db.getDescriptionSetting(QStringLiteral("BaudRate_125")), QStringLiteral("1"));
    QStringList line3;
    for (const QString& item : db.getDescriptionSettingItems()) {
        if (item.endsWith(QLatin1String("_3")))
            line3 << item;
    }
    // The count includes the VendorName_3 stored beforehand.
    QCOMPARE(line3.size(), 27);
}

// Removing an item that does not exist counts as success, so a caller need not ask first.
void TestDatabaseSettings::removeEnergyBusSetting()
{
    QVERIFY(mDb->removeEnergyBusSetting(QStringLiteral("missing")));
    QVERIFY(mDb->setEnergyBusSetting(QStringLiteral("present"), QStringLiteral("1")));
    QVERIFY(mDb->removeEnergyBusSetting(QStringLiteral("present")));
    QVERIFY(!mDb->existsEnergyBusSetting(QStringLiteral("present")));
}

// A new record is not all zero: the prefix, the output path and generatedcf have values of their
// own. Code that needs them otherwise has to set them.
void TestDatabaseSettings::nodeDefaults()
{
    const Node node;
    QCOMPARE(node.prefix, QStringLiteral("_"));
    QCOMPARE(node.outputpath, QStringLiteral("C:/"));
    QVERIFY(node.generatedcf);
    QVERIFY(node.name.isEmpty() && node.edspath.isEmpty() && node.iconpath.isEmpty());
    QCOMPARE(node.tpdocnt, quint16(0));
    QCOMPARE(node.multilinedata, quint32(0));
    QVERIFY(!node.ismaster && !node.lssslave && !node.excludegeneration && !node.isbootupmanager);
}

// Uses values that differ from the defaults, so a field that is not stored or not read would show.
void TestDatabaseSettings::nodeRoundTrip()
{
    Node node;
    node.name = QStringLiteral("n");
    node.iconpath = QStringLiteral("i.png");
    node.dcfpath = QStringLiteral("d.dcf");
    node.xddpath = QStringLiteral("x.xdd");
    // 512 is 0x200 and would come back as 0 if the count went through 8 bits.
    node.tpdocnt = 512;
    node.rpdocnt = 3;
    node.ismaster = true;
    node.ishbconsumer = true;
    node.generatedcf = false;
    node.excludepdolinking = true;
    // All 32 bits are set, so a column or conversion that lost the top bit would fail.
    node.multilinedata = 0xFFFFFFFFu;
    node.lssslave = true;
    QVERIFY(mDb->addNode(4, node));
    Node read;
    // A node that is not found gives false and leaves the caller's record as it was.
    read.name = QStringLiteral("untouched");
    QVERIFY(!mDb->getNodeData(9, read));
    QCOMPARE(read.name, QStringLiteral("untouched"));
    QVERIFY(mDb->getNodeData(4, read));
    QCOMPARE(read.name, node.name);
    QCOMPARE(read.iconpath, node.iconpath);
    QCOMPARE(read.dcfpath, node.dcfpath);
    QCOMPARE(read.xddpath, node.xddpath);
    QCOMPARE(read.tpdocnt, quint16(512));
    QCOMPARE(read.rpdocnt, quint16(3));
    QVERIFY(read.ismaster && read.ishbconsumer && !read.generatedcf && read.excludepdolinking && read.lssslave);
    QCOMPARE(read.multilinedata, 0xFFFFFFFFu);
    QVERIFY(mDb->existsNode(4));
    QVERIFY(!mDb->existsNode(5));
}

void TestDatabaseSettings::addNodeExtendsPerLineItems_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two elements") << true << QStringLiteral("5,7") << QStringLiteral("5,7,7,7");
    QTest::newRow("empty value") << true << QString() << QStringLiteral(",,,");
    QTest::newRow("missing item") << false << QString() << QStringLiteral(",,,");
    QTest::newRow("already long enough") << true << QStringLiteral("1,2,3,4,5") << QStringLiteral("1,2,3,4,5");
}

void TestDatabaseSettings::addNodeExtendsPerLineItems()
{
    QFETCH(bool, exists);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QVERIFY(mDb->addNode(1, Node()));
    const QString item = QStringLiteral("co_node_id");
    QSqlQuery query = mDb->newQuery();
    // Drops the row that the steps before may have stored, so that the case of the missing item
    // really starts without one.
    QVERIFY(query.exec(QStringLiteral("delete from GeneralSettings where item='co_node_id'")));
    if (exists)
        QVERIFY(mDb->setGeneralSetting(item, stored));
    QVERIFY(mDb->addNode(3, Node()));
    QCOMPARE(mDb->getGeneralSetting(item), expected);
    // addNode leaves the added line selected for the description items.
    QCOMPARE(mDb->descriptionLine(), quint8(3));
}

void TestDatabaseSettings::addNodeKeepsConfiguredUdsServices()
{
    ObjectDataBase& db = *mDb;
    db.setUDSServiceActive(0, UDS::TesterPresent, false);
    db.setUDSServiceSessions(0, UDS::TesterPresent, QStringLiteral("2"));
    db.setUDSServiceUserLevels(0, UDS::TesterPresent, QStringLiteral("1,3"));
    QVERIFY(db.addNode(0, Node()));
    QVERIFY(!db.isUDSServiceActive(0, UDS::TesterPresent));
    QCOMPARE(db.getUDSServiceSessions(0, UDS::TesterPresent), QStringLiteral("2"));
    QCOMPARE(db.getUDSServiceUserLevels(0, UDS::TesterPresent), QStringLiteral("1,3"));
}

void TestDatabaseSettings::addNodeNewLineGetsUdsDefaults()
{
    ObjectDataBase& db = *mDb;
    QSignalSpy spy(&db, &ObjectDataBase::updateNotify);
    QVERIFY(db.addNode(2, Node()));
    // Only the last notification is compared, as others may come before it while the line is set
    // up.
    QCOMPARE(changes(spy).last(), change(ObjectDataBase::NodeChanged, 2));
    const QList<UDS::SID> defaults = {UDS::DiagnosticSessionControl, UDS::ECUReset, UDS::TesterPresent,
                                      UDS::ReadDataByIdentifier, UDS::WriteDataByIdentifier};
    for (UDS::SID sid : defaults) {
        QVERIFY(db.isUDSServiceActive(2, sid));
        QCOMPARE(db.getUDSServiceSessions(2, sid), QStringLiteral("1"));
    }
    // The five defaults checked above are thus the only active services of the line.
    QCOMPARE(db.getUDSServiceActiveCount(2), quint8(5));
    QVERIFY(!db.isUDSServiceActive(2, UDS::SecurityAccess));
}

// Adding an existing line updates its name, but lssslave and isbootupmanager keep their stored
// values, here false. In nodeRoundTrip, a line that is new does take lssslave from the record.
void TestDatabaseSettings::addNodeKeepsStoredLssSlave()
{
    QVERIFY(mDb->addNode(1, Node()));
    Node node;
    node.name = QStringLiteral("renamed");
    node.lssslave = true;
    node.isbootupmanager = true;
    QVERIFY(mDb->addNode(1, node));
    Node read;
    QVERIFY(mDb->getNodeData(1, read));
    QCOMPARE(read.name, QStringLiteral("renamed"));
    QVERIFY(!read.lssslave);
    QVERIFY(!read.isbootupmanager);
}

void TestDatabaseSettings::addNodeBufferLine()
{
    ObjectDataBase& db = *mDb;
    db.setDescriptionLine(0);
    const QString before = db.getGeneralSetting(QStringLiteral("nmtmaster"));
    const int items = db.getDescriptionSettingItems().size();
    QVERIFY(db.addNode(254, Node()));
    QCOMPARE(db.getGeneralSetting(QStringLiteral("nmtmaster")), before);
    QCOMPARE(db.getDescriptionSettingItems().size(), items);
    QCOMPARE(db.descriptionLine(), quint8(0));
    QVERIFY(db.isUDSServiceActive(254, UDS::TesterPresent));
    QSqlQuery query = db.newQuery();
    // The statement succeeds only if the object table of the buffer was created.
    QVERIFY(query.exec(QStringLiteral("select * from Objects254")));
}

void TestDatabaseSettings::deleteNodeSettings_data()
{
    QTest::addColumn<quint8>("line");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // Typed constants, because the type of the data has to match the quint8 column exactly; a
    // plain 1 would be an int.
    const quint8 one = 1;
    const quint8 zero = 0;
    const quint8 two = 2;
    // Lines 0, 1 and 2; each line kept reads the element of its id as before,
    // the deleted line's element takes the value of the last line.
    QTest::newRow("known per-line item") << one << QStringLiteral("nmtmaster") << QStringLiteral("1,0,1")
                                         << QStringLiteral("1,1,1");
    QTest::newRow("other per-line value") << one << QStringLiteral("usdo_server_cnt") << QStringLiteral("4, ,6")
                                          << QStringLiteral("4,6,6");
    QTest::newRow("per-line look") << one << QStringLiteral("custom_key") << QStringLiteral("a,b,c")
                                   << QStringLiteral("a,c,c");
    QTest::newRow("last element read by the line after") << one << QStringLiteral("co_node_id")
                                                         << QStringLiteral("5,6") << QStringLiteral("5,6");
    // Nothing follows the last line, so its element is cut off instead of being filled.
    QTest::newRow("last line, known per-line item") << two << QStringLiteral("ecuinstance") << QStringLiteral("4,5,6")
                                                    << QStringLiteral("4,5");
    QTest::newRow("last line, per-line look") << two << QStringLiteral("custom_key") << QStringLiteral("a,b,c")
                                              << QStringLiteral("a,b");
    QTest::newRow("last line, shorter list") << two << QStringLiteral("nmtmaster") << QStringLiteral("1,0")
                                             << QStringLiteral("1,0");
    QTest::newRow("single element") << one << QStringLiteral("single") << QStringLiteral("7") << QStringLiteral("7");
    // The comma between the macro's arguments does not make this a list, so the text must come
    // back unchanged.
    QTest::newRow("free text with line feed") << one << QStringLiteral("user_defines")
                                              << QStringLiteral("#define A(x, y) x\n#define B 1")
                                              << QStringLiteral("#define A(x, y) x\n#define B 1");
    // Splits into as many parts as there are lines, but unlike "a,b,c" it has blanks after the
    // commas and is kept as text.
    QTest::newRow("sentence") << one << QStringLiteral("comment") << QStringLiteral("one, two, three")
                              << QStringLiteral("one, two, three");
    // Five elements do not fit three lines, so an unknown item is not treated as a per-line list.
    QTest::newRow("more elements than lines") << one << QStringLiteral("list") << QStringLiteral("a,b,c,d,e")
                                              << QStringLiteral("a,b,c,d,e");
    // A single element is what every line reads: deleting line 0 keeps it for the others.
    QTest::newRow("line 0, single element") << zero << QStringLiteral("emcy_routing") << QStringLiteral("1")
                                            << QStringLiteral("1");
    QTest::newRow("line 0, single text") << zero << QStringLiteral("use_core_headers") << QStringLiteral("V4")
                                         << QStringLiteral("V4");
    QTest::newRow("line 0, per-line item of one element") << zero << QStringLiteral("co_node_id")
                                                          << QStringLiteral("5") << QStringLiteral("5");
    QTest::newRow("line 0, per-line list") << zero << QStringLiteral("nmtmaster") << QStringLiteral("1,0,1")
                                           << QStringLiteral("1,0,1");
}

void TestDatabaseSettings::deleteNodeSettings()
{
    QFETCH(quint8, line);
    QFETCH(QString, item);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    ObjectDataBase& db = *mDb;
    QVERIFY(db.addNode(1, Node()));
    QVERIFY(db.addNode(2, Node()));
    QVERIFY(db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("1")));
    QVERIFY(db.setGeneralSetting(QStringLiteral("line2type"), QStringLiteral("2")));
    QVERIFY(db.setGeneralSetting(QStringLiteral("line12type"), QStringLiteral("2")));
    QVERIFY(db.setGeneralSetting(item, stored));
    QVERIFY(db.setJ1939Setting(item, stored));
    const QString lineType = QStringLiteral("line%1type").arg(line);
    QVERIFY(db.setJ1939Setting(lineType, QStringLiteral("2")));

    QSignalSpy spy(&db, &ObjectDataBase::updateNotify);
    QVERIFY(db.deleteNode(line));
    // However many settings and tables change, listeners get a single notification for the whole
    // deletion.
    QCOMPARE(changes(spy), QList<ObjectDataBase::ChangeSet>{change(ObjectDataBase::NodeRemoved, line)});

    QCOMPARE(db.getGeneralSetting(item), expected);
    QCOMPARE(db.getJ1939Setting(item), expected);
    QVERIFY(!db.existsGeneralSetting(lineType));
    QVERIFY(!db.getJ1939SettingItems().contains(lineType));
    if (line != 2)
        QCOMPARE(db.getGeneralSetting(QStringLiteral("line2type")), QStringLiteral("2"));
    QCOMPARE(db.getGeneralSetting(QStringLiteral("line12type")), QStringLiteral("2"));
    QList<quint8> kept{0, 1, 2};
    kept.removeOne(line);
    QCOMPARE(db.getNodes(), kept);
    // The services of the line are gone with it and count as 0.
    QCOMPARE(db.getUDSServiceActiveCount(line), quint8(0));
}

void TestDatabaseSettings::addNodeAfterDeleteNode_data()
{
    QTest::addColumn<quint8>("line");
    QTest::addColumn<bool>("copyBuffer");
    QTest::addColumn<QStringList>("expected");
    // Wherever it is added, a new line starts with the values of the last
    // line, as one added behind the others.
    QTest::newRow("middle line") << quint8(1) << false << QStringList{"42", "2", "0x12"};
    QTest::newRow("middle line, copy buffer") << quint8(1) << true << QStringList{"42", "2", "0x12"};
    QTest::newRow("last line") << quint8(2) << false << QStringList{"31", "1", "0x11"};
    QTest::newRow("last line, copy buffer") << quint8(2) << true << QStringList{"31", "1", "0x11"};
}

// A line added in the place of a deleted one starts as a new line, with none
// of the deleted line's values.
void TestDatabaseSettings::addNodeAfterDeleteNode()
{
    QFETCH(quint8, line);
    QFETCH(bool, copyBuffer);
    QFETCH(QStringList, expected);
    ObjectDataBase& db = *mDb;
    QVERIFY(db.addNode(1, Node()));
    QVERIFY(db.addNode(2, Node()));
    if (copyBuffer)
        QVERIFY(db.addNode(254, Node()));
    // A setting new lines extend, one they read, and one of the J1939 table.
    QVERIFY(db.setGeneralSetting(QStringLiteral("receivebuffersize"), QStringLiteral("20,31,42")));
    QVERIFY(db.setGeneralSetting(QStringLiteral("uds_server_active"), QStringLiteral("0,1,2")));
    QVERIFY(db.setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x10,0x11,0x12")));
    QVERIFY(db.deleteNode(line));
    QVERIFY(db.addNode(line, Node()));

    // Reads one value of each of the three lists, in the order of the expected texts.
    const auto read = [&](quint8 at) {
        return QStringList{db.getGeneralSettingForLine(QStringLiteral("receivebuffersize"), at),
                           db.getGeneralSettingForLine(QStringLiteral("uds_server_active"), at),
                           db.getJ1939SettingForLine(QStringLiteral("startaddress"), at)};
    };
    QCOMPARE(read(line), expected);
    QCOMPARE(read(0), (QStringList{"20", "0", "0x10"}));
    if (line != 2)
        QCOMPARE(read(2), (QStringList{"42", "2", "0x12"}));
}

void TestDatabaseSettings::deleteNodeDescriptionItems()
{
    ObjectDataBase& db = *mDb;
    QVERIFY(db.addNode(10, Node()));
    QVERIFY(db.addNode(1, Node()));
    QVERIFY(db.deleteNode(10));
    const QStringList items = db.getDescriptionSettingItems();
    for (const QString& item : items)
        QVERIFY2(!item.endsWith(QLatin1String("_10")) || item == QLatin1String("BaudRate_10"), qPrintable(item));
    // Line 0 keeps its own item that merely ends like those of line 10.
    db.setDescriptionLine(0);
    QCOMPARE(db.getDescriptionSetting(QStringLiteral("BaudRate_10")), QStringLiteral("0"));
    db.setDescriptionLine(1);
    QCOMPARE(db.getDescriptionSetting(QStringLiteral("OrderCode")), QStringLiteral("0815-BUY-ME"));
}

void TestDatabaseSettings::deleteNodeWithoutTables()
{
    QSqlQuery query = mDb->newQuery();
    QVERIFY(query.exec(QStringLiteral("insert into Nodes (nodeId, name) values (7, 'bare')")));
    QSignalSpy spy(mDb, &ObjectDataBase::updateNotify);
    QVERIFY(mDb->deleteNode(7));
    QCOMPARE(changes(spy), QList<ObjectDataBase::ChangeSet>{change(ObjectDataBase::NodeRemoved, 7)});
    QVERIFY(!mDb->existsNode(7));
}

// The lines come back sorted by number, not in the order they were added.
void TestDatabaseSettings::getNodesOrder()
{
    QVERIFY(mDb->addNode(255, Node()));
    QVERIFY(mDb->addNode(1, Node()));
    QCOMPARE(mDb->getNodes(), (QList<quint8>{0, 1, 255}));
}

// Each UDS setter writes its own column and keeps the others. The first write to a service that is
// not set up yet leaves it inactive, with empty user levels.
void TestDatabaseSettings::udsWriterKeepsOtherColumns()
{
    ObjectDataBase& db = *mDb;
    QVERIFY(db.addNode(2, Node()));
    db.setUDSServiceSessions(2, UDS::ReadMemoryByAddress, QStringLiteral("1,3"));
    QVERIFY(!db.isUDSServiceActive(2, UDS::ReadMemoryByAddress));
    QCOMPARE(db.getUDSServiceSessions(2, UDS::ReadMemoryByAddress), QStringLiteral("1,3"));
    QCOMPARE(db.getUDSServiceUserLevels(2, UDS::ReadMemoryByAddress), QString());

    db.setUDSAuthentication(2, UDS::ReadMemoryByAddress, QStringLiteral("auth"));
    // Switching on and off again must not clear the sessions, user levels or authentication.
    db.setUDSServiceActive(2, UDS::ReadMemoryByAddress, true);
    db.setUDSServiceUserLevels(2, UDS::ReadMemoryByAddress, QStringLiteral("2"));
    db.setUDSServiceActive(2, UDS::ReadMemoryByAddress, false);
    QVERIFY(!db.isUDSServiceActive(2, UDS::ReadMemoryByAddress));
    QCOMPARE(db.getUDSServiceSessions(2, UDS::ReadMemoryByAddress), QStringLiteral("1,3"));
    QCOMPARE(db.getUDSServiceUserLevels(2, UDS::ReadMemoryByAddress), QStringLiteral("2"));
    QCOMPARE(db.getUDSAuthentication(2, UDS::ReadMemoryByAddress), QStringLiteral("auth"));
}

void TestDatabaseSettings::udsActiveCount()
{
    QSqlQuery query = mDb->newQuery();
    // Removes the default services, so that only the three rows inserted next are counted.
    QVERIFY(query.exec(QStringLiteral("delete from UDSSettings0")));
    // The second value is the active flag: 16 and 34 are on and 17 is off, which gives 2. Counting
    // the rows would give 3.
    QVERIFY(query.exec(QStringLiteral("insert into UDSSettings0 values (16,1,'','',''), (17,0,'','',''), (34,1,'','','')")));
    QCOMPARE(mDb->getUDSServiceActiveCount(0), quint8(2));
}

void TestDatabaseSettings::udsWithoutTable()
{
    // Has to come before the call that logs. The test also fails if no debug message with this
    // table name appears.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("UDSSettings9")));
    mDb->setUDSServiceActive(9, UDS::TesterPresent, true);
    QVERIFY(!mDb->isUDSServiceActive(9, UDS::TesterPresent));
    QCOMPARE(mDb->getUDSServiceSessions(9, UDS::TesterPresent), QString());
    QCOMPARE(mDb->getUDSServiceActiveCount(9), quint8(0));
}

// Provides main with a QCoreApplication and no GUI, so the tests run without a display. The moc
// output has to be included after the class it belongs to.
QTEST_GUILESS_MAIN(TestDatabaseSettings)
#include "tst_database_settings.moc"
