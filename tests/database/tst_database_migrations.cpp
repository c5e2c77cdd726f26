// Migrations and repairs at open: projects of older versions get the
// current schema, UDS defaults, line types, positions and trimmed per-line
// settings; a current project keeps its schema.

#include "objectdatabase.h"
#include "udssiddefinitions.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The raw project further down writes directions as plain numbers, and its rows with 85 are read
// back through TX, so this constant has to match that number for the old PGNs, SPNs and data
// elements to be found.
constexpr quint8 TX = ObjectDataBase::DirectionTransmit;
constexpr quint8 RX = ObjectDataBase::DirectionReceive;

// A project file written and read the way another SQLite tool would.
class RawFile
{
public:
    // Qt keeps connections in one table per process, keyed by name, and a repeated name would
    // replace a connection still in use. The counter gives each instance its own: raw_1, raw_2 and
    // so on. The file need not exist, because SQLite creates it on opening.
    explicit RawFile(const QString& path)
        : mName(QStringLiteral("raw_%1").arg(++sCounter))
    {
        // The handle stays local and only the name is stored. A QSqlDatabase member would still be
        // alive when the destructor removes the connection, and Qt would warn that it is in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), mName);
        db.setDatabaseName(path);
        mOpen = db.open();
    }
    // Releases the file so that ObjectDataBase can open it next. The temporary handle of the close
    // call is gone at the end of its statement, before removeDatabase runs; the order of the two
    // lines matters.
    ~RawFile()
    {
        QSqlDatabase::database(mName).close();
        QSqlDatabase::removeDatabase(mName);
    }
    bool isOpen() const { return mOpen; }
    bool exec(const QString& statement)
    {
        // The query lives only for this call, so no statement is left open on the connection when
        // the destructor removes it.
        QSqlQuery query(QSqlDatabase::database(mName));
        // A failing statement is logged with SQLite's own message, because the caller sees only
        // false and could not tell which of many statements broke.
        if (!query.exec(statement)) {
            qWarning() << statement << query.lastError().text();
            return false;
        }
        return true;
    }

private:
    // Shared by all instances and never reset, so a name is not used twice in one run.
    static inline int sCounter = 0;
    QString mName;
    bool mOpen = false;
};

// A project as an old version left it: no DatabaseVersion, no UDS table,
// SPNs without direction and positions, data elements without bitpos, a
// sub-object table without unique key (and with a repeated key), tables
// with fewer columns and several global tables missing.
bool makeOldProject(const QString& path)
{
    // The connection closes when this object leaves scope, on the early returns too, so the caller
    // can open the path as soon as the function is done.
    RawFile file(path);
    if (!file.isOpen())
        return false;
    // Order counts: a table is created before its rows. The inserts give no column list, so each
    // value must stand at the place of its column in the create statement. The name and desc
    // numbers are ids in Strings: PGN 61444 has name 1, which is 'Engine'. The SPNs of 61444 are
    // inserted as 899, 513, 190 while their pos values are 2, 0, 1, so insertion order cannot pass
    // for position order.
    const QStringList statements = {
        "create table Strings (id integer primary key, string text)",
        "insert into Strings values (1, 'Engine'), (2, 'Speed'), (3, 'Device name')",
        "create table Nodes (nodeId integer primary key, name text, edspath text, xddpath text)",
        "insert into Nodes values (0, 'Device', 'dev.eds', '')",
        "create table GeneralSettings (item text unique, value text)",
        "insert into GeneralSettings values ('nmtmaster', '1, 2,3'), ('co_node_id', '5')",
        "create table DescriptionSettings (item text unique, value text)",
        "insert into DescriptionSettings values ('VendorName', 'ACME')",
        "create table MiscSettings (item text unique, value text)",
        "insert into MiscSettings values ('CreateToolVersion', 'J1939 Varnafold')",
        "create table Objects0 (objectindex integer primary key, name integer, datatype integer not null, "
        "objecttype integer not null, description integer, category integer)",
        "insert into Objects0 values (4096, 3, 7, 7, 0, 0)",
        "create table SubObjects0 (objectindex integer not null, subindex integer not null, name integer, "
        "datatype integer not null, accesstype text not null, defaultvalue text, currentvalue text, pdomapping integer, "
        "lowlimit text, uplimit text, size integer, defaultineds integer, limitineds integer, refuseread integer, "
        "refusewrite integer, allowedaccesstypes text, implementation integer not null, varname text, "
        "description integer, category integer, writedefaulttoeds integer, cyclicread integer, dcfcomponent integer, "
        "changedbyuser integer, wizardsource integer, denotation integer, sharedlines integer, nvstorage integer, "
        "metadata blob, managedbytql integer, signalid integer)",
        "insert into SubObjects0 values (4096, 0, 3, 7, 'ro', '0x191', '', 0, '', '', 32, 1, 0, 0, 0, '', 1, 'v1', 0, 0, "
        "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
        "insert into SubObjects0 values (4096, 0, 3, 7, 'ro', '0x192', '', 0, '', '', 32, 1, 0, 0, 0, '', 1, 'v2', 0, 0, "
        "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
        "insert into SubObjects0 values (4097, 1, 3, 5, 'rw', '7', '', 0, '', '', 8, 1, 0, 0, 0, '', 2, 'v3', 0, 2, "
        "1, 0, 0, 1, 454, 0, 0, 1, 0, 0, 77)",
        "create table PGNs0 (number integer not null, edp_dp_key integer, priority integer, cycletime_ms integer, "
        "inhibittime_ms integer, mappingcount integer, direction integer, name integer, desc integer)",
        "insert into PGNs0 values (61444, 0, 3, 100, 0, 0, 85, 1, 2)",
        "insert into PGNs0 values (65226, 0, 6, 0, 0, 0, 85, 0, 0), (65226, 0, 6, 0, 0, 0, 119, 0, 0)",
        "create table SPNs0 (pgnnumber integer not null, spnnumber integer not null, datatype integer, "
        "implementation integer, varname text, defaultvalue text, name integer, desc integer, pos integer)",
        // Of PGN 61444 (transmit only) in position order: U8, U16, U8.
        "insert into SPNs0 values (61444, 899, 5, 2, 'c', '0', 2, 0, 2)",
        "insert into SPNs0 values (61444, 513, 5, 2, 'a', '0', 2, 0, 0)",
        "insert into SPNs0 values (61444, 190, 6, 2, 'b', '0', 2, 0, 1)",
        "insert into SPNs0 values (65226, 1, 5, 2, 'd', '0', 0, 0, 0)",
        "create table CANIDs0 (id integer not null, cycletime_ms integer, inhibittime_ms integer, "
        "mappingcount integer, direction integer, name integer, desc integer)",
        "insert into CANIDs0 values (256, 10, 0, 0, 85, 0, 0)",
        "create table DataElements0 (canid integer not null, number integer not null, datatype integer, "
        "implementation integer, varname text, defaultvalue text, name integer, desc integer, pos integer, "
        "bitsize integer, direction integer)",
        "insert into DataElements0 values (256, 0, 5, 2, 'e0', '0', 0, 0, 0, 0, 85)",
        "insert into DataElements0 values (256, 1, 6, 2, 'e1', '0', 0, 0, 1, 0, 85)",
        "insert into DataElements0 values (256, 2, 5, 2, 'e2', '0', 0, 0, 2, 0, 85)",
    };
    // Stops at the first failure, since later statements may need the table that could not be
    // created.
    for (const QString& statement : statements) {
        if (!file.exec(statement))
            return false;
    }
    return true;
}

// Lists columns in table order. A table that does not exist yields no rows rather than an error,
// so an empty list means that the table is missing; several checks below rely on this.
QStringList columnsOf(ObjectDataBase& db, const QString& table)
{
    QStringList names;
    QSqlQuery query = db.newQuery();
    if (query.exec(QStringLiteral("select name from pragma_table_info('%1')").arg(table))) {
        while (query.next())
            names << query.value(0).toString();
    }
    return names;
}

// Turns a result set into one string per row with the values joined by '|', so a whole result can
// be compared at once. A null value becomes an empty string and cannot be told from one.
QStringList rows(ObjectDataBase& db, const QString& statement)
{
    QStringList result;
    QSqlQuery query = db.newQuery();
    if (!query.exec(statement)) {
        // The error text is returned as the only row, so a comparison in the caller fails and
        // shows SQLite's message instead of an unexplained empty list.
        result << query.lastError().text();
        return result;
    }
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i).toString();
        result << values.join(QLatin1Char('|'));
    }
    return result;
}

// Runs a project through the migrations: it is saved, then opened by a second, fresh object that
// the caller owns. The first object stays open and unchanged. A null result means that saving or
// opening failed, so callers check it before use.
std::unique_ptr<ObjectDataBase> reopen(ObjectDataBase& db, const QString& path)
{
    if (!db.saveDatabase(path))
        return nullptr;
    auto opened = std::make_unique<ObjectDataBase>();
    if (!opened->openDataBase(path, true))
        return nullptr;
    return opened;
}

} // namespace

// Qt Test runs initTestCase first and then the other slots in the order of declaration. A slot
// ending in _data fills the table of the slot with the same base name, which then runs once per
// row.
class TstDatabaseMigrations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oldProjectGetsCurrentSchema_data();
    void oldProjectGetsCurrentSchema();
    void currentProjectKeepsItsSchema();
    void udsDefaults_data();
    void udsDefaults();
    void lineTypes_data();
    void lineTypes();
    void versionGuardedRepairs();
    void trimPerLineSetting_data();
    void trimPerLineSetting();

private:
    // Shared by the tests that save projects, so their file names must differ unless overwriting
    // is intended. The folder is deleted with the test object.
    QTemporaryDir mDir;
};

void TstDatabaseMigrations::initTestCase()
{
    // Sends standard locations to separate test folders, so the settings and data of the user
    // running the tests stay untouched. It has to come before the first database object.
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("ozl.database.dataelements.debug=false"));
    QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QVERIFY(mDir.isValid());
}

// The same old content is opened under two file extensions. Only the expected EDS path differs:
// the .pxap project keeps 'dev.eds' as stored, the .goxp project gets it as an absolute path.
void TstDatabaseMigrations::oldProjectGetsCurrentSchema_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("absoluteEds");
    QTest::newRow("project file") << QStringLiteral("old.pxap") << false;
    QTest::newRow("older tool generation") << QStringLiteral("old.goxp") << true;
}

void TstDatabaseMigrations::oldProjectGetsCurrentSchema()
{
    QFETCH(QString, fileName);
    QFETCH(bool, absoluteEds);
    // Each row gets a folder of its own. It is declared before db, so db is destroyed first and
    // the folder is removed after the project has been let go.
    QTemporaryDir folder;
    const QString path = folder.filePath(fileName);
    QVERIFY(makeOldProject(path));

    ObjectDataBase db;
    QVERIFY(db.openDataBase(path, true));

    // Schema: every per-line table of line 0 with all its columns.
    for (const QString& base : ObjectDataBase::lineTableBaseNames()) {
        // The expected names are cut out of the SQL column text. Everything from ", UNIQUE" on is
        // dropped first, because the commas within the key would otherwise count as columns; then
        // the first word of each part is taken, so "pos integer" gives "pos".
        QStringList expected;
        const QString columns = ObjectDataBase::tableColumns(base).section(QLatin1String(", UNIQUE"), 0, 0);
        for (const QString& column : columns.split(QLatin1Char(',')))
            expected << column.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
        QStringList actual = columnsOf(db, base + QLatin1Char('0'));
        for (QString& name : actual)
            name = name.toLower();
        // Both lists are sorted because columns added to an existing table go to its end, so an
        // upgraded table may order them differently from a new one.
        actual.sort();
        expected.sort();
        QCOMPARE(actual, expected);
    }
    // Here the order does count, unlike in the sorted comparison above: bitposition has to be the
    // last column.
    QCOMPARE(columnsOf(db, QStringLiteral("SPNs0")).last(), QStringLiteral("bitposition"));
    // Keyed reads do not scan the whole table.
    QCOMPARE(rows(db, QStringLiteral("select tbl_name from sqlite_master where type = 'index' and name like '%_key' "
                                     "order by tbl_name")),
             (QStringList{QStringLiteral("CANIDs0"), QStringLiteral("DataElements0"), QStringLiteral("PGNs0"),
                          QStringLiteral("SPNs0")}));
    // The old table had four columns. This number has to follow any change to the Nodes schema.
    QCOMPARE(columnsOf(db, QStringLiteral("Nodes")).size(), 26);
    QCOMPARE(columnsOf(db, QStringLiteral("Groups")),
             (QStringList{QStringLiteral("groupid"), QStringLiteral("name"), QStringLiteral("nodeidlist")}));
    // An empty column list means that the table was not created; the failure message is then the
    // table's name.
    for (const char* table : {"Connections", "LockedMappings", "LockedPDOs", "VirtualNodes", "SignalGroups", "Signals",
                              "EnergyBusSettings", "J1939Settings"})
        QVERIFY2(!columnsOf(db, QLatin1String(table)).isEmpty(), table);

    // The sub-object table was rebuilt with its unique key; values moved by
    // column name and the row written last of a repeated key was kept.
    QCOMPARE(rows(db, QStringLiteral("select objectindex, subindex, defaultvalue, varname, implementation, category, "
                                     "wizardsource, nvstorage, managedbytql, signalid from SubObjects0 order by objectindex")),
             (QStringList{QStringLiteral("4096|0|0x192|v2|1|0|0|0|0|0"), QStringLiteral("4097|1|7|v3|2|2|454|1|0|77")}));
    // Key 4097/1 is already present. The statement fills every column that the old table declared
    // not null, so that the refusal comes from the unique key and not from a missing value.
    QSqlQuery duplicate = db.newQuery();
    QVERIFY(!duplicate.exec(QStringLiteral("insert into SubObjects0 (objectindex, subindex, datatype, accesstype, "
                                           "implementation) values (4097, 1, 5, 'ro', 0)")));
    // No table of this name may stay behind in the project after the rebuild.
    QVERIFY(columnsOf(db, QStringLiteral("SubObjects0_old")).isEmpty());

    // Line type and UDS defaults.
    QCOMPARE(db.getGeneralSetting(QStringLiteral("line0type")), QStringLiteral("2"));
    // QCOMPARE needs the same type on both sides, hence the cast.
    QCOMPARE(int(db.getUDSServiceActiveCount(0)), 17);
    QCOMPARE(db.getUDSServiceSessions(0, UDS::DiagnosticSessionControl), QStringLiteral("1,2,3,4"));
    // The defaults differ by service: this one leaves out session 1, which the service checked
    // before it includes.
    QCOMPARE(db.getUDSServiceSessions(0, UDS::RequestTransferExit), QStringLiteral("2,3,4"));
    QVERIFY(db.isUDSServiceActive(0, UDS::IOControlByIdentifier));

    // SPN directions of a PGN that exists only as transmit PGN, then the
    // positions; the SPN of the two-direction PGN keeps its direction.
    QCOMPARE(db.getSPNs(0, 61444, TX), (QList<quint32>{513, 190, 899}));
    QList<int> positions;
    // Read in position order, which differs from the order in which the old file stored them.
    for (quint32 spn : {513u, 190u, 899u}) {
        ObjectDataBase::SPN record;
        QVERIFY(db.getSPNData(0, 61444, TX, spn, record));
        positions << record.bitposition;
    }
    // Each position is the sum of the sizes before it: 513 starts at 0, 190 after its 8 bits at 8,
    // and 899 after another 16 bits at 24.
    QCOMPARE(positions, (QList<int>{0, 8, 24}));
    // PGN 65226 has a row for each direction, so the SPN's own cannot be derived. The column may
    // hold null or 0 for it; ifnull accepts both.
    QCOMPARE(rows(db, QStringLiteral("select ifnull(direction, 0) from SPNs0 where pgnnumber = 65226")),
             QStringList{QStringLiteral("0")});
    // The old row stored a mapping count of 0, so 3 shows that the count was taken from the SPNs.
    QCOMPARE(db.getPGNMappingCount(0, 61444, TX), quint16(3));
    QCOMPARE(db.getPGNName(0, 61444, TX), QStringLiteral("Engine"));

    QList<int> bitpos;
    // These elements have a stored bitsize of 0, so their widths come from the data types 5, 6 and
    // 5, giving the same 0, 8, 24 as the SPNs. Their direction was already stored.
    for (quint32 number : {0u, 1u, 2u}) {
        ObjectDataBase::DataElement element;
        QVERIFY(db.getDataElementData(0, 256, TX, number, element));
        bitpos << element.bitpos;
    }
    QCOMPARE(bitpos, (QList<int>{0, 8, 24}));

    // Settings: per-line values cut to the lines, description defaults added.
    QCOMPARE(db.getGeneralSetting(QStringLiteral("nmtmaster")), QStringLiteral("1"));
    // A single value on a project with one line is left alone, while the '1, 2,3' of nmtmaster is
    // cut to '1'.
    QCOMPARE(db.getGeneralSetting(QStringLiteral("co_node_id")), QStringLiteral("5"));
    db.setDescriptionLine(0);
    QCOMPARE(db.getDescriptionSetting(QStringLiteral("VendorName")), QStringLiteral("ACME"));
    // This item was not in the old file and is filled in, whereas the stored VendorName is not
    // overwritten.
    QCOMPARE(db.getDescriptionSetting(QStringLiteral("BaudRate_125")), QStringLiteral("1"));
    // The old project had no such item, and opening it does not add one.
    QVERIFY(!db.existsMiscSetting(QStringLiteral("DatabaseVersion")));

    ObjectDataBase::NODE_DATA_T node;
    QVERIFY(db.getNodeData(0, node));
    // A relative EDS path is resolved against the folder of the project, not against the working
    // directory of the test.
    const QString expectedEds =
        absoluteEds ? QFileInfo(folder.filePath(QStringLiteral("dev.eds"))).absoluteFilePath() : QStringLiteral("dev.eds");
    QCOMPARE(node.edspath, expectedEds);
}

// Compares the stored SQL text of the tables, so a table that was rebuilt or altered shows up even
// when its columns end up the same. Sorting by name keeps the creation order out of the
// comparison; indexes are not part of it.
void TstDatabaseMigrations::currentProjectKeepsItsSchema()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // A second line puts its per-line tables into the comparison too.
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    const QString path = mDir.filePath(QStringLiteral("current.pxap"));
    QVERIFY(db.saveDatabase(path));
    const QString schema = QStringLiteral("select name, sql from sqlite_master where type = 'table' order by name");
    const QStringList before = rows(db, schema);

    ObjectDataBase opened;
    QVERIFY(opened.openDataBase(path, true));
    QCOMPARE(rows(opened, schema), before);
}

void TstDatabaseMigrations::udsDefaults_data()
{
    QTest::addColumn<int>("state");  // 0 all switched off, 1 one left on, 2 no UDS table
    QTest::addColumn<int>("activeAfter");
    QTest::addColumn<QString>("sessions0x22");
    // Having no active service is a valid choice and must survive reopening; only a missing table,
    // as in the last row, brings in the defaults.
    QTest::newRow("all switched off stay off") << 0 << 0 << QStringLiteral("1");
    QTest::newRow("one active line is untouched") << 1 << 1 << QStringLiteral("3");
    QTest::newRow("no UDS table gets the defaults") << 2 << 17 << QStringLiteral("1,2,3,4");
}

void TstDatabaseMigrations::udsDefaults()
{
    QFETCH(int, state);
    QFETCH(int, activeAfter);
    QFETCH(QString, sessions0x22);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    // The list has to cover every service that is active on a newly added line. One left out would
    // remain active and state 0 would no longer count zero.
    for (UDS::SID sid : {UDS::DiagnosticSessionControl, UDS::ECUReset, UDS::TesterPresent, UDS::ReadDataByIdentifier,
                         UDS::WriteDataByIdentifier})
        db.setUDSServiceActive(1, sid, false);
    if (state == 1) {
        db.setUDSServiceActive(1, UDS::ReadDataByIdentifier, true);
        // The value differs from both the "1" of state 0 and the "1,2,3,4" of the defaults, so any
        // overwriting would be noticed.
        db.setUDSServiceSessions(1, UDS::ReadDataByIdentifier, QStringLiteral("3"));
    }
    if (state == 2)
        QVERIFY(db.executeSql(QStringLiteral("drop table UDSSettings1")));

    auto opened = reopen(db, mDir.filePath(QStringLiteral("uds%1.pxap").arg(state)));
    QVERIFY(opened);
    QCOMPARE(int(opened->getUDSServiceActiveCount(1)), activeAfter);
    QCOMPARE(opened->getUDSServiceSessions(1, UDS::ReadDataByIdentifier), sessions0x22);
    // Only the defaults give this service sessions. QCOMPARE treats a null and an empty QString as
    // equal, so the other states just need an empty value.
    QCOMPARE(opened->getUDSServiceSessions(1, UDS::SecurityAccess), state == 2 ? QStringLiteral("2,3,4") : QString());
    QVERIFY(opened->getUDSServiceActiveCount(0) > 0);
}

void TstDatabaseMigrations::lineTypes_data()
{
    QTest::addColumn<QString>("createTool");
    QTest::addColumn<int>("objects");
    QTest::addColumn<int>("pgns");
    QTest::addColumn<QString>("type");
    // The counts speak against the tool name here and in the next row: four PGNs and no objects
    // still give type 1, three objects and no PGNs still give type 2. The name decides first.
    QTest::newRow("CANopen tool") << QStringLiteral("CANopen Varnafold") << 0 << 4 << QStringLiteral("1");
    QTest::newRow("J1939 tool") << QStringLiteral("J1939 Varnafold") << 3 << 0 << QStringLiteral("2");
    QTest::newRow("other tool, objects only") << QStringLiteral("3.1.0") << 3 << 0 << QStringLiteral("1");
    // Object 5, which the test inserts for every row, would make this 1 object against 0 PGNs and
    // so type 1 if it were counted.
    QTest::newRow("other tool, nothing") << QStringLiteral("3.1.0") << 0 << 0 << QStringLiteral("2");
    // Without a known tool name, type 1 takes more objects than PGNs; a tie gives type 2.
    QTest::newRow("other tool, as many PGNs as objects") << QStringLiteral("3.1.0") << 2 << 2 << QStringLiteral("2");
}

void TstDatabaseMigrations::lineTypes()
{
    QFETCH(QString, createTool);
    QFETCH(int, objects);
    QFETCH(int, pgns);
    QFETCH(QString, type);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setMiscSetting(QStringLiteral("CreateToolVersion"), createTool));
    // The type is blanked so that opening the project has to work it out from the tool name and
    // the counts.
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QString()));
    // Objects below 0x1000 do not count.
    QVERIFY(db.executeSql(QStringLiteral("insert into Objects0 (objectindex, datatype, objecttype) values (5, 7, 7)")));
    for (int i = 0; i < objects; ++i)
        QVERIFY(db.executeSql(
            QStringLiteral("insert into Objects0 (objectindex, datatype, objecttype) values (%1, 7, 7)").arg(0x2000 + i)));
    ObjectDataBase::PGN group;
    for (int i = 0; i < pgns; ++i) {
        // Directions alternate, RX for PGN 100 and TX for 101, so both kinds have to be counted.
        // With one kind only, the tie row would be 2 objects against 1 PGN and come out as type 1.
        group.direction = i % 2 ? TX : RX;
        QVERIFY(db.addPGN(0, quint32(100 + i), group));
    }
    // All rows use the same file name, so each one saves over the project of the row before.
    auto opened = reopen(db, mDir.filePath(QStringLiteral("type.pxap")));
    QVERIFY(opened);
    QCOMPARE(opened->getGeneralSetting(QStringLiteral("line0type")), type);
}

void TstDatabaseMigrations::versionGuardedRepairs()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(40, ObjectDataBase::NODE_DATA_T()));
    // The two lines lie on either side of the limit of 32, so one project shows both outcomes. On
    // each of them the PGN exists as RX only.
    for (quint8 line : {quint8(0), quint8(40)}) {
        QVERIFY(db.setGeneralSetting(QStringLiteral("line%1type").arg(line), QStringLiteral("2")));
        ObjectDataBase::PGN group;
        group.direction = RX;
        QVERIFY(db.addPGN(line, 61444, group));
        ObjectDataBase::SPN spn;
        // Data type 6 takes 16 bits, which sets the start of the second SPN checked below.
        spn.datatype = 6;
        // Written under the wrong direction, as old versions did.
        QVERIFY(db.addSPN(line, 61444, TX, 1, spn));
        // The same record is reused, so the second SPN differs only in its position.
        spn.pos = 1;
        QVERIFY(db.addSPN(line, 61444, TX, 2, spn));
    }
    const QString path = mDir.filePath(QStringLiteral("guarded.pxap"));
    QVERIFY(db.saveDatabase(path));
    {
        // The extra scope closes the raw connection before the project is opened again.
        RawFile file(path);
        // Lowers the stored version so that the repairs for older projects apply. An update that
        // matches no row also succeeds, so this relies on the saved project having the item.
        QVERIFY(file.exec(QStringLiteral("update MiscSettings set value = '99' where item = 'DatabaseVersion'")));
    }

    ObjectDataBase opened;
    QVERIFY(opened.openDataBase(path, true));
    for (quint8 line : {quint8(0), quint8(40)}) {
        // The SPNs are moved, not copied: nothing is left under TX and both appear under RX.
        QCOMPARE(opened.getSPNs(line, 61444, TX), QList<quint32>());
        QCOMPARE(opened.getSPNs(line, 61444, RX), (QList<quint32>{1, 2}));
        ObjectDataBase::SPN second;
        QVERIFY(opened.getSPNData(line, 61444, RX, 2, second));
        // Positions are computed below line 32 only.
        QCOMPARE(int(second.bitposition), line < 32 ? 16 : 0);
        QCOMPARE(int(opened.getPGNMappingCount(line, 61444, RX)), 2);
    }
}

void TstDatabaseMigrations::trimPerLineSetting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("three elements, two lines") << QStringLiteral("a,b,c") << QStringLiteral("a,b");
    // A list shorter than the number of lines is not padded: the result is "a", not "a,".
    QTest::newRow("one element") << QStringLiteral("a") << QStringLiteral("a");
    // The parts are two empty strings and "x". The first two are kept and joined to a single
    // comma, so empty parts hold their place.
    QTest::newRow("empty parts kept") << QStringLiteral(",,x") << QStringLiteral(",");
    QTest::newRow("missing item") << QString() << QString();
}

void TstDatabaseMigrations::trimPerLineSetting()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    const QString item = ObjectDataBase::perLineSettingItems().first();
    // A null value stands for an item that is absent from the table, which is not the same as an
    // item holding an empty string.
    if (value.isNull())
        QVERIFY(db.executeSql(QStringLiteral("delete from GeneralSettings where item = '%1'").arg(item)));
    else
        QVERIFY(db.setGeneralSetting(item, value));
    // Called directly, without saving and reopening, so only the trimming itself is tested.
    db.trimPerLineSettings();
    QCOMPARE(db.getGeneralSetting(item), expected);
    // Trimming must not create an absent item. The value check alone would miss that, as null and
    // empty strings compare equal.
    QCOMPARE(db.existsGeneralSetting(item), !value.isNull());
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstDatabaseMigrations)
#include "tst_database_migrations.moc"
