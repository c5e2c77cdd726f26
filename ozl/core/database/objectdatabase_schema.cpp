// Table layouts of the project database and the statements that create them.

#include "objectdatabase.h"

#include <QDebug>
#include <QSqlError>

namespace {

// Keeps the table layouts as data and turns them into SQL, so that name lists, column lookups and
// create statements draw on the same two arrays. Global tables are created in one pass by
// createGlobalTables, while per-line tables go through createLineTableStatement, which appends the
// line number to a base name. Editing an array changes no table that already exists. For PGN
// tables with too few columns, ensurePGNColumns counts what is there and calls addPGNColumns, then
// records the line in mPGNColumnLines, guarded by mJ1939IndexMutex.
struct TableLayout
{
    // Has to be unique across both arrays, because tableColumns returns the first match and
    // searches globalTables first.
    const char* name;
    // Goes between the parentheses of the create statement unchanged, so it can end with a table
    // constraint such as UNIQUE(sid) as well as list columns.
    const char* columns;
};

// Global tables, in the order a new project creates them.
const TableLayout globalTables[] = {
    {"Strings", "id integer primary key, string text"},
    {"Nodes",
     "nodeId integer primary key, name text, edspath text, xddpath text, dcfpath text, tpdocnt integer, "
     "rpdocnt integer, ismaster integer, issyncproducer integer, issyncconsumer integer, ishbconsumer integer, "
     "isemergencyproducer integer, isemergencyconsumer integer, ismpdosupported integer, iscanopengateway integer, "
     "allpdosstatic integer, excludegeneration integer, generatedcf integer, prefix text, outputpath text, "
     "iconpath text, isbootupmanager integer, isconfigmanager integer, excludepdolinking integer, "
     "multilinedata integer, lssslave"},
    {"GeneralSettings", "item text unique, value text"},
    {"DescriptionSettings", "item text unique, value text"},
    {"EnergyBusSettings", "item text unique, value text"},
    {"J1939Settings", "item text unique, value text"},
    {"MiscSettings", "item text unique, value text"},
    {"Connections",
     "prodnode integer, prodindex integer, prodsub integer, connode integer, conindex integer, consub integer, "
     "priority integer"},
    {"LockedMappings", "node integer, pdoindex integer"},
    {"LockedPDOs", "node integer, pdoindex integer"},
    {"VirtualNodes", "virtualnodeid integer primary key, line integer, dbnodeid integer, name text"},
    {"SignalGroups", "sigid integer primary key, name text"},
    {"Signals",
     "sigid integer primary key, nodeid integer, name integer, datatype integer not null, accesstype text not null, "
     "defaultvalue text, signalgroup integer, ref integer, transmittype integer, transmittrigger integer, "
     "eventtimer integer, syncvalue integer, syncstartvalue integer, routing integer"},
    {"Groups", "name text, nodeidlist text"},
};

// Per-line tables; the table name is the base name followed by the line.
const TableLayout lineTables[] = {
    {"Objects",
     "objectindex integer primary key, name integer, datatype integer not null, objecttype integer not null, "
     "description integer, category integer, device_class integer, fwsupported integer, metadata blob"},
    {"SubObjects",
     "objectindex integer not null, subindex integer not null, name integer, datatype integer not null, "
     "accesstype text not null, defaultvalue text, currentvalue text, pdomapping integer, lowlimit text, "
     "uplimit text, size integer, defaultineds integer, limitineds integer, refuseread integer, "
     "refusewrite integer, allowedaccesstypes text, implementation integer not null, varname text, "
     "description integer, category integer, writedefaulttoeds integer, cyclicread integer, "
     "dcfcomponent integer, changedbyuser integer, wizardsource integer, denotation integer, "
     "sharedlines integer, managedbytql integer, signalid integer, nvstorage integer, metadata blob, "
     "UNIQUE(objectindex,subindex)"},
    {"PGNs",
     "number integer not null, edp_dp_key integer, priority integer, cycletime_ms integer, "
     "inhibittime_ms integer, mappingcount integer, direction integer, name integer, desc integer, "
     "issafe integer, srvt_ms integer, FD_TrailerFormat integer, FD_AssuranceType integer, "
     "FD_AssuranceDataSize integer, multisourceaddress integer, safetytype integer, FD_DataId integer"},
    {"SPNs",
     "pgnnumber integer not null, spnnumber integer not null, datatype integer, implementation integer, "
     "varname text, defaultvalue text, name integer, desc integer, pos integer, bitsize integer, "
     "direction integer, slot_df integer, bitposition integer"},
    {"CANIDs",
     "id integer not null, cycletime_ms integer, inhibittime_ms integer, mappingcount integer, "
     "direction integer, name integer, desc integer"},
    {"DataElements",
     "canid integer not null, number integer not null, datatype integer, implementation integer, "
     "varname text, defaultvalue text, name integer, desc integer, pos integer, bitsize integer, "
     "direction integer, bitpos integer"},
    {"UDSSettings",
     "sid integer not null, active integer, sessions text, userlevels text, authentication text, UNIQUE(sid)"},
};

} // namespace

QStringList ObjectDataBase::globalTableNames()
{
    QStringList names;
    for (const TableLayout& table : globalTables)
        names << QLatin1String(table.name);
    return names;
}

QStringList ObjectDataBase::lineTableBaseNames()
{
    QStringList names;
    for (const TableLayout& table : lineTables)
        names << QLatin1String(table.name);
    return names;
}

// The comparison is case-sensitive and expects a base name without a line number, so "Objects" is
// found but "Objects3" gives a null string.
QString ObjectDataBase::tableColumns(const QString& baseName)
{
    for (const TableLayout& table : globalTables) {
        if (baseName == QLatin1String(table.name))
            return QLatin1String(table.columns);
    }
    for (const TableLayout& table : lineTables) {
        if (baseName == QLatin1String(table.name))
            return QLatin1String(table.columns);
    }
    return QString();
}

QString ObjectDataBase::createLineTableStatement(const QString& baseName, quint8 line)
{
    const QString columns = tableColumns(baseName);
    if (columns.isEmpty())
        return QString();
    return QStringLiteral("create table if not exists %1%2 (%3)").arg(baseName).arg(line).arg(columns);
}

// Stops at the first failure and leaves the tables created so far in place, since no transaction
// is opened here. Without "if not exists", running it on a database that already has one of these
// tables returns false.
bool ObjectDataBase::createGlobalTables()
{
    QSqlQuery query = newQuery();
    for (const TableLayout& table : globalTables) {
        const QString statement =
            QStringLiteral("create table %1 (%2)").arg(QLatin1String(table.name), QLatin1String(table.columns));
        if (!queryExec(query, statement)) {
            qDebug() << "Create" << table.name << false << query.lastError().text();
            return false;
        }
    }
    return true;
}

// Succeeds without changes when the table already exists, whatever its columns. The line is
// narrowed to eight bits, so it must lie in 0 to 255; 258 would name SubObjects2.
bool ObjectDataBase::createSubObjectsTable(int line, QSqlQuery& query)
{
    if (!queryExec(query, createLineTableStatement(QStringLiteral("SubObjects"), quint8(line)))) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        return false;
    }
    return true;
}

bool ObjectDataBase::createUDSSettingsTable(int line, QSqlQuery& query)
{
    if (!queryExec(query, createLineTableStatement(QStringLiteral("UDSSettings"), quint8(line)))) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        return false;
    }
    return true;
}

bool ObjectDataBase::tableExists(const QString& table) const
{
    bool found = false;
    // The name is bound as a value and matched without regard to case, as SQLite itself treats
    // table names. The callback writes to a local by reference, so it has to run before
    // execPrepared returns; with no row, found stays false.
    execPrepared(QStringLiteral("select name from sqlite_master where type = 'table' and name = ? collate nocase"), {table},
                 [&](QSqlQuery& query) { found = query.next(); });
    return found;
}

void ObjectDataBase::ensurePGNColumns(quint8 line)
{
    {
        // The lock covers just the map lookup and is released before any SQL runs.
        QMutexLocker locker(&mJ1939IndexMutex);
        if (mPGNColumnLines.contains(line))
            return;
    }
    int count = 0;
    {
        // The inner scope destroys this query before addPGNColumns runs, so no open read is left
        // on the table being altered.
        QSqlQuery query(connection());
        if (query.exec(QStringLiteral("SELECT name FROM PRAGMA_TABLE_INFO('PGNs%1') ORDER BY name").arg(line))) {
            while (query.next())
                ++count;
        }
    }
    // The full layout has 17 columns, and without the eight that addPGNColumns supplies it has 9.
    // A table with 9 is therefore extended, and one with 17 is left alone.
    if (count < 14)
        addPGNColumns(line);
    // Zero means the table does not exist or could not be read. Such a line is not remembered, so
    // a later call looks again once the table is there.
    if (count > 0) {
        QMutexLocker locker(&mJ1939IndexMutex);
        mPGNColumnLines.insert(line, true);
    }
}

void ObjectDataBase::addPGNColumns(quint8 line)
{
    // SQLite ignores case in column names, so FD_DataID here and FD_DataId in the layout are the
    // same column.
    static const char* const columns[] = {"issafe",          "srvt_ms",        "FD_TrailerFormat",
                                          "FD_AssuranceType", "FD_AssuranceDataSize", "multisourceaddress",
                                          "safetytype",      "FD_DataID"};
    // SQLite adds one column per alter statement, hence the loop. Results are not checked: a
    // column that is already present fails by itself and the remaining ones are still tried.
    // Existing rows read as null in the new columns.
    QSqlQuery query = newQuery();
    for (const char* column : columns)
        queryExec(query, QStringLiteral("alter table PGNs%1 add %2 integer").arg(line).arg(QLatin1String(column)));
}
