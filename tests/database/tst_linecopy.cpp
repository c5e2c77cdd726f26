// Line copy, the copy of the general settings and the EnergyBus device
// take-over.

#include "objectdatabase.h"
#include "textformfixture.h"

#include <QLoggingCategory>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace textform;

namespace {

// Tests how ObjectDataBase copies lines, general settings and an EnergyBus device from one
// database into another or within itself. The tests call the copy on the target and hand it a
// pointer to the source. They then compare the two sides through the getters, through
// compareIndex() and its relatives, or through raw table rows read with rows(). The helpers build
// objects with numbered subindices, and buildFixture() supplies ready-made lines for the line copy
// tests. No database is shared between tests, so they do not depend on one another's results.
QStringList rows(ObjectDataBase& db, const QString& statement)
{
    QStringList result;
    QSqlQuery query = db.newQuery();
    // A statement that cannot run yields one marker row, which differs from the empty list of a
    // table without rows.
    if (!query.exec(statement))
        return {QStringLiteral("<failed>")};
    while (query.next()) {
        QStringList fields;
        // QSqlQuery returns an invalid value for a column past the end, and that ends the row, so
        // tables of different widths need no column count. At most eight columns are read; a
        // difference in a ninth would not show in a comparison.
        for (int c = 0; c < 8 && query.value(c).isValid(); ++c)
            fields << query.value(c).toString();
        result << fields.join(QLatin1Char('|'));
    }
    return result;
}

// The wizardsource value decides in several cases whether the take-over may delete an object the
// source lacks. Objects of the source use the default here, while takeOverEnergyBusDevice() passes
// the value of its data row, 454 or 0.
Sub wizardSub(const QString& name, quint16 wizard = 454)
{
    Sub s;
    s.name = name;
    s.wizardsource = wizard;
    return s;
}

// The position in the list becomes the subindex, so three entries give subindices 0, 1 and 2. The
// cast to quint8 limits a list to 256 entries before numbers repeat.
bool addObject(ObjectDataBase& db, quint8 line, quint16 index, const Index& object, const QList<Sub>& subs)
{
    bool ok = db.addIndex(line, index, object);
    // The call stands before "&& ok" so that the remaining subindices are still added after one
    // has failed, while the failure stays in the result.
    for (int i = 0; i < subs.size(); ++i)
        ok = db.addSubIndex(line, index, quint8(i), subs.at(i)) && ok;
    return ok;
}

} // namespace

// Qt Test runs the private slots in the order of declaration, and a slot ending in _data supplies
// the rows for the test of the same name. A new test has to be declared here to be run.
class TstLineCopy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void copyLineDuplicatesALine();
    void copyLineRange_data();
    void copyLineRange();
    void copyLineFromAnotherDatabase();
    void copyLineOntoItselfChangesNothing();
    void copyGeneralSettings();
    void takeOverEnergyBusDevice_data();
    void takeOverEnergyBusDevice();
    void takeOverKeepsUserValuesOfRewrittenObjects();
    void takeOverKeepsUserValues();
    void nullSourcesAreRefused();
};

// Runs once before the first test. Test mode moves the QStandardPaths locations to separate test
// folders, so settings and data of the real user stay out of the run.
void TstLineCopy::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("ozl.database.*.debug=false"));
}

void TstLineCopy::copyLineDuplicatesALine()
{
    ObjectDataBase db;
    QVERIFY(buildFixture(db));
    // Line 1 of the fixture holds PGNs in both directions; it becomes line 3.
    QVERIFY(db.addIndex(1, 0x2000, Index()) && db.addSubIndex(1, 0x2000, 3, richSub()));
    QVERIFY(db.addNode(3, ObjectDataBase::NODE_DATA_T()));
    // The apostrophe in the value checks that quoting survives the copy from one table to the
    // other.
    db.setUDSServiceSessions(1, UDS::SID(0x10), QStringLiteral("1,2'"));
    QVERIFY(db.copyLine(&db, 1, 3, 0x1000, 0xFFFF));

    QCOMPARE(db.getIndices(3, 0, 0xFFFF), db.getIndices(1, 0, 0xFFFF));
    for (quint16 index : db.getIndices(1, 0, 0xFFFF))
        QVERIFY2(db.compareIndex(&db, 1, 3, index, index), qPrintable(QString::number(index, 16)));
    QCOMPARE(rows(db, QStringLiteral("select count(*) from SubObjects3")),
             rows(db, QStringLiteral("select count(*) from SubObjects1")));
    for (quint8 direction : {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit}) {
        QCOMPARE(db.getPGNs(3, direction), db.getPGNs(1, direction));
        for (quint32 pgn : db.getPGNs(1, direction))
            QVERIFY(db.comparePGN(&db, 1, 3, pgn, pgn, direction));
    }
    // Fixed numbers here and at the end guard against two empty lines passing as equal: four SPNs
    // and two objects must really have arrived.
    QCOMPARE(rows(db, QStringLiteral("select count(*) from SPNs3")), QStringList{QStringLiteral("4")});
    QCOMPARE(rows(db, QStringLiteral("select * from UDSSettings3 order by sid")),
             rows(db, QStringLiteral("select * from UDSSettings1 order by sid")));
    QCOMPARE(db.getUDSServiceSessions(3, UDS::SID(0x10)), QStringLiteral("1,2'"));
    QVERIFY(db.getIndices(3, 0, 0xFFFF).size() == 2);
}

void TstLineCopy::copyLineRange_data()
{
    QTest::addColumn<quint8>("source");
    QTest::addColumn<quint16>("first");
    QTest::addColumn<quint16>("last");
    QTest::addColumn<QString>("objects");  // target's objects afterwards
    QTest::addColumn<QString>("name1000");

    // Target holds 0x1000 (replaced when in range) and 0x3000 (not in the source).
    QTest::newRow("everything") << quint8(0) << quint16(0x1000) << quint16(0xFFFF) << "1000,1a00,2000,3000"
                                << "Device type";
    QTest::newRow("manufacturer range") << quint8(0) << quint16(0x2000) << quint16(0x5FFF) << "1000,2000,3000"
                                        << "target";
    QTest::newRow("range without objects, with PGNs") << quint8(1) << quint16(0x7000) << quint16(0x7FFF)
                                                      << "1000,3000" << "target";
}

void TstLineCopy::copyLineRange()
{
    QFETCH(quint8, source);
    QFETCH(quint16, first);
    QFETCH(quint16, last);
    QFETCH(QString, objects);
    QFETCH(QString, name1000);

    ObjectDataBase db;
    QVERIFY(buildFixture(db));
    QVERIFY(db.addNode(3, ObjectDataBase::NODE_DATA_T()));
    Index target;
    target.name = QStringLiteral("target");
    Sub extra;
    extra.name = QStringLiteral("only in the target");
    // The target's 0x1000 gets subindices 0, 1 and 2, while the source's has just 0. This makes a
    // merge distinguishable from a replacement.
    QVERIFY(addObject(db, 3, 0x1000, target, {Sub(), Sub(), extra}));
    QVERIFY(addObject(db, 3, 0x3000, target, {Sub()}));
    // A value set in the source line alone shows afterwards that the UDS rows came from there,
    // even in the row whose range matches no object.
    db.setUDSServiceSessions(source, UDS::SID(0x10), QStringLiteral("source"));
    QVERIFY(db.copyLine(&db, source, 3, first, last));

    QStringList found;
    for (quint16 index : db.getIndices(3, 0, 0xFFFF))
        found << QString::number(index, 16);
    QCOMPARE(found.join(QLatin1Char(',')), objects);
    QCOMPARE(db.getIndexName(3, 0x1000), name1000);
    // This name means the source's object was copied. The surplus subindices 1 and 2 of the target
    // must then be gone, so the object is replaced as a whole and not merged.
    if (name1000 == QLatin1String("Device type"))
        QCOMPARE(db.getSubIndices(3, 0x1000, 0), QList<quint8>{0});
    // PGNs and UDS rows follow in every case.
    for (quint8 direction : {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit})
        QCOMPARE(db.getPGNs(3, direction), db.getPGNs(source, direction));
    QCOMPARE(rows(db, QStringLiteral("select * from UDSSettings3 order by sid")),
             rows(db, QStringLiteral("select * from UDSSettings%1 order by sid").arg(source)));
    QCOMPARE(db.getUDSServiceSessions(3, UDS::SID(0x10)), QStringLiteral("source"));
}

void TstLineCopy::copyLineFromAnotherDatabase()
{
    ObjectDataBase source;
    QVERIFY(buildFixture(source));
    source.setUDSServiceSessions(1, UDS::SID(0x10), QStringLiteral("9"));
    ObjectDataBase target;
    QVERIFY(target.createNewDataBase());
    QVERIFY(target.addNode(4, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(target.copyLine(&source, 1, 4, 0x1000, 0xFFFF));

    QVERIFY(target.compareIndex(&source, 4, 1, 0x1000, 0x1000));
    for (quint8 direction : {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit}) {
        QCOMPARE(target.getPGNs(4, direction), source.getPGNs(1, direction));
        for (quint32 pgn : source.getPGNs(1, direction))
            QVERIFY(target.comparePGN(&source, 4, 1, pgn, pgn, direction));
    }
    // The UDS rows are those of the source's line.
    QCOMPARE(target.getUDSServiceSessions(4, UDS::SID(0x10)), QStringLiteral("9"));
    QCOMPARE(rows(target, QStringLiteral("select * from UDSSettings4 order by sid")),
             rows(source, QStringLiteral("select * from UDSSettings1 order by sid")));

    // A source without UDS table leaves the target's rows.
    QVERIFY(source.executeSql(QStringLiteral("drop table UDSSettings1")));
    // The first copy left "9" here. Setting "7" before the second copy makes it visible whether
    // the target's rows were left alone or written again.
    target.setUDSServiceSessions(4, UDS::SID(0x10), QStringLiteral("7"));
    QVERIFY(target.copyLine(&source, 1, 4, 0x1000, 0xFFFF));
    QCOMPARE(target.getUDSServiceSessions(4, UDS::SID(0x10)), QStringLiteral("7"));
}

// Source and target are the same rows, so clearing the target before reading the source would lose
// them. The dump covers the tables' contents and is compared before and after.
void TstLineCopy::copyLineOntoItselfChangesNothing()
{
    ObjectDataBase db;
    QVERIFY(buildFixture(db));
    const QMap<QString, QStringList> before = dumpDatabase(db);
    QVERIFY(db.copyLine(&db, 0, 0, 0x1000, 0xFFFF));
    QCOMPARE(dumpDatabase(db), before);
}

void TstLineCopy::copyGeneralSettings()
{
    ObjectDataBase source;
    QVERIFY(buildFixture(source));
    source.setDescriptionLine(2);
    QVERIFY(source.setDescriptionSetting(QStringLiteral("ProductName"), QStringLiteral("line 2 'product'")));
    ObjectDataBase target;
    QVERIFY(target.createNewDataBase());
    QVERIFY(target.setGeneralSetting(QStringLiteral("only_in_target"), QStringLiteral("x")));

    QVERIFY(target.copyGeneralSettings(&source));
    // Equality with the source also proves that "only_in_target" is gone: the settings are
    // replaced and not merged, unlike the EnergyBus settings in takeOverEnergyBusDevice().
    QCOMPARE(rows(target, QStringLiteral("select item, value from GeneralSettings order by item")),
             rows(source, QStringLiteral("select item, value from GeneralSettings order by item")));
    QCOMPARE(rows(target, QStringLiteral("select item, value from DescriptionSettings order by item")),
             rows(source, QStringLiteral("select item, value from DescriptionSettings order by item")));
    QCOMPARE(rows(target, QStringLiteral("select value from DescriptionSettings where item = 'ProductName_2'")),
             QStringList{QStringLiteral("line 2 'product'")});

    // From itself: the tables are read before they are replaced.
    const QStringList own = rows(target, QStringLiteral("select item, value from GeneralSettings order by item"));
    QVERIFY(target.copyGeneralSettings(&target));
    QCOMPARE(rows(target, QStringLiteral("select item, value from GeneralSettings order by item")), own);
}

// Each row puts one object into the target and states whether it outlives the take-over. The
// outcome depends on the index range, the device class, the wizardsource value and whether the
// source has the object too. The description column matters just for rows where the object
// remains.
void TstLineCopy::takeOverEnergyBusDevice_data()
{
    QTest::addColumn<quint16>("index");
    QTest::addColumn<QString>("deviceClass");
    QTest::addColumn<quint16>("wizard");
    QTest::addColumn<bool>("inSource");
    QTest::addColumn<bool>("remains");
    QTest::addColumn<QString>("description");  // afterwards, when it remains

    QTest::newRow("rpdo object rewritten from the source") << quint16(0x1400) << "rpdo" << quint16(0) << true << true << "mine";
    QTest::newRow("rpdo object missing in the source") << quint16(0x1401) << "rpdo" << quint16(0) << false << false << "";
    // In 0x14xx the class must be "rpdo" for the object to go, whereas at 0x1800 the class "user"
    // is enough. An empty class keeps 0x1801.
    QTest::newRow("other 0x14xx class stays") << quint16(0x1402) << "user" << quint16(0) << false << true << "mine";
    QTest::newRow("any class in 0x18xx goes") << quint16(0x1800) << "user" << quint16(0) << false << false << "";
    QTest::newRow("0x18xx without class stays") << quint16(0x1801) << "" << quint16(0) << false << true << "mine";
    QTest::newRow("0x1000 missing in source") << quint16(0x1000) << "" << quint16(0) << false << false << "";
    // The two 0x1017 rows differ in wizardsource alone: with 454 the object goes, with 0 it stays.
    // 0x6000 and 0x6001 follow the same pattern, but 0x2100 stays in spite of 454.
    QTest::newRow("0x1017 of the wizard, missing") << quint16(0x1017) << "" << quint16(454) << false << false << "";
    QTest::newRow("0x1017 of the user stays") << quint16(0x1017) << "" << quint16(0) << false << true << "mine";
    QTest::newRow("0x1200 missing in source") << quint16(0x1200) << "" << quint16(0) << false << false << "";
    QTest::newRow("0x1C00 kept by the source") << quint16(0x1C00) << "" << quint16(0) << true << true << "mine";
    QTest::newRow("manufacturer object stays") << quint16(0x2100) << "x" << quint16(454) << false << true << "mine";
    QTest::newRow("profile object of the wizard goes") << quint16(0x6000) << "" << quint16(454) << false << false << "";
    QTest::newRow("profile object of the user stays") << quint16(0x6001) << "" << quint16(0) << false << true << "mine";
}

void TstLineCopy::takeOverEnergyBusDevice()
{
    QFETCH(quint16, index);
    QFETCH(QString, deviceClass);
    QFETCH(quint16, wizard);
    QFETCH(bool, inSource);
    QFETCH(bool, remains);
    QFETCH(QString, description);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    Index object;
    object.name = QStringLiteral("mine");
    object.description = QStringLiteral("mine");
    object.device_class = deviceClass;
    QVERIFY(addObject(db, 0, index, object, {wizardSub(QStringLiteral("mine"), wizard)}));
    QVERIFY(db.setEnergyBusSetting(QStringLiteral("own_item"), QStringLiteral("1")));

    ObjectDataBase source;
    QVERIFY(source.createNewDataBase());
    Index theirs;
    theirs.name = QStringLiteral("theirs");
    theirs.description = QStringLiteral("theirs");
    if (inSource)
        QVERIFY(addObject(source, 0, index, theirs, {wizardSub(QStringLiteral("theirs"))}));
    // The source always has 0x1001, which the target lacks, so every row also checks that new
    // objects are brought in.
    QVERIFY(addObject(source, 0, 0x1001, theirs, {wizardSub(QStringLiteral("theirs"))}));
    QVERIFY(source.setEnergyBusSetting(QStringLiteral("device_1"), QStringLiteral("motor")));

    QVERIFY(db.takeOverEnergyBusDevice(&source, 0));
    QCOMPARE(db.existsIndex(0, index), remains);
    if (remains) {
        Index after;
        QVERIFY(db.getIndexData(0, index, after));
        // When both sides have the object, the name comes from the source while the description
        // stays the user's. For 0x1400 that gives the name "theirs" with the description "mine".
        QCOMPARE(after.name, inSource ? QStringLiteral("theirs") : QStringLiteral("mine"));
        QCOMPARE(after.description, description);
    }
    QVERIFY(db.compareIndexReduced(&source, 0, 0, 0x1001, 0x1001));
    QCOMPARE(db.getEnergyBusSetting(QStringLiteral("device_1")), QStringLiteral("motor"));
    // The EnergyBus settings are merged: "device_1" arrives from the source and the target's
    // "own_item" is still there.
    QCOMPARE(db.getEnergyBusSetting(QStringLiteral("own_item")), QStringLiteral("1"));
}

void TstLineCopy::takeOverKeepsUserValues()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    Sub changed = wizardSub(QStringLiteral("mine"));
    changed.defaultvalue = QStringLiteral("5");
    changed.description = QStringLiteral("set by the user");
    // This flag alone separates subindex 1 from its neighbours as the user's. Its default value 5
    // must win over the source's 9, while the unflagged subindex 0 takes the 9.
    changed.changedbyuser = true;
    Sub untouched = wizardSub(QStringLiteral("mine"));
    untouched.defaultvalue = QStringLiteral("1");
    QVERIFY(addObject(db, 0, 0x6010, Index(), {untouched, changed, untouched}));

    ObjectDataBase source;
    QVERIFY(source.createNewDataBase());
    Sub fresh = wizardSub(QStringLiteral("theirs"));
    fresh.defaultvalue = QStringLiteral("9");
    QVERIFY(addObject(source, 0, 0x6010, Index(), {fresh, fresh}));

    QVERIFY(db.takeOverEnergyBusDevice(&source, 0));
    Sub sub0;
    Sub sub1;
    QVERIFY(db.getSubIndexData(0, 0x6010, 0, sub0));
    QVERIFY(db.getSubIndexData(0, 0x6010, 1, sub1));
    QCOMPARE(sub0.defaultvalue, QStringLiteral("9"));
    QVERIFY(!sub0.changedbyuser);
    QCOMPARE(sub1.defaultvalue, QStringLiteral("5"));
    QCOMPARE(sub1.description, QStringLiteral("set by the user"));
    QCOMPARE(sub1.name, QStringLiteral("theirs"));
    // The flag has to survive as well, otherwise a second take-over would treat the value as
    // untouched and overwrite it.
    QVERIFY(sub1.changedbyuser);
    // The source has two subindices, so the target's untouched subindex 2 is removed.
    QCOMPARE(db.getSubIndices(0, 0x6010, 0), (QList<quint8>{0, 1}));
}

void TstLineCopy::takeOverKeepsUserValuesOfRewrittenObjects()
{
    // An RPDO is deleted and written back from the source; what the user set
    // in it survives all the same.
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    Index rpdo;
    // The class "rpdo" at 0x1400 puts the object among those the take-over deletes, as the data
    // rows above show. The values to keep must therefore be carried across the deletion.
    rpdo.device_class = QStringLiteral("rpdo");
    rpdo.description = QStringLiteral("my receive PDO");
    Sub cobId = wizardSub(QStringLiteral("mine"));
    cobId.defaultvalue = QStringLiteral("$NODEID+0x210");
    cobId.changedbyuser = true;
    QVERIFY(addObject(db, 0, 0x1400, rpdo, {wizardSub(QStringLiteral("mine")), cobId}));

    ObjectDataBase source;
    QVERIFY(source.createNewDataBase());
    Index theirs;
    theirs.device_class = QStringLiteral("rpdo");
    Sub fresh = wizardSub(QStringLiteral("theirs"));
    fresh.defaultvalue = QStringLiteral("$NODEID+0x200");
    QVERIFY(addObject(source, 0, 0x1400, theirs, {fresh, fresh}));

    QVERIFY(db.takeOverEnergyBusDevice(&source, 0));
    Index after;
    QVERIFY(db.getIndexData(0, 0x1400, after));
    QCOMPARE(after.description, QStringLiteral("my receive PDO"));
    Sub sub1;
    QVERIFY(db.getSubIndexData(0, 0x1400, 1, sub1));
    // The user's 0x210 stays instead of the source's 0x200, and the expression with $NODEID is
    // kept as text. The name still comes from the source.
    QCOMPARE(sub1.defaultvalue, QStringLiteral("$NODEID+0x210"));
    QVERIFY(sub1.changedbyuser);
    QCOMPARE(sub1.name, QStringLiteral("theirs"));
}

void TstLineCopy::nullSourcesAreRefused()
{
    ObjectDataBase db;
    QVERIFY(buildFixture(db));
    const QMap<QString, QStringList> before = dumpDatabase(db);
    QVERIFY(!db.copyIndexKeepingUserValues(nullptr, 0, 0x1000, 0, 0x1000));
    QVERIFY(!db.copyIndexKeepingUserValues(&db, 0, 0x5555, 0, 0x1000));
    QVERIFY(!db.copyLine(nullptr, 0, 1, 0x1000, 0xFFFF));
    QVERIFY(!db.takeOverEnergyBusDevice(nullptr, 0));
    QVERIFY(!db.copyGeneralSettings(nullptr));
    // One comparison after the five refused calls shows that none of them changed the database
    // before giving up.
    QCOMPARE(dumpDatabase(db), before);
}

// Provides main() with a QCoreApplication, so the tests run without a display. The class is
// declared in this source file, which is why its moc output is included below.
QTEST_GUILESS_MAIN(TstLineCopy)
#include "tst_linecopy.moc"
