// Schema completion, column migrations and data repairs that every open of
// a project file applies, so that projects of older versions get the
// current schema.

#include "edition.h"
#include "objectdatabase.h"
#include "settingkeys.h"

#include "udssiddefinitions.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>

#include <algorithm>

namespace {

// Brings the tables of an opened project up to the current columns and then repairs their
// contents. runMigrations creates tables, adds columns through ColumnAdder and rebuilds old
// sub-object tables; runOpenRepairs then fills in line types, UDS services, directions, paths and
// positions. The repairs need the migrated columns, for instance when getNodeData selects them by
// name, so runMigrations has to come first. Steps for old projects are chosen by the number from
// databaseVersion, which both methods read and neither writes. Most failures are logged or
// ignored, and the remaining steps still run.
const char* const kOldSubObjectColumns0[] = {"writedefaulttoeds", "cyclicread", "dcfcomponent", "changedbyuser",
                                             "wizardsource", "sharedlines", "managedbytql", "signalid",
                                             "nvstorage"};

// Pairs of column name and SQL type. The order matters: SQLite appends an added column at the end
// of the table, and addNode inserts its 26 values by position, without naming columns. These 22
// follow nodeId, name, edspath and xddpath there, so a new column belongs at the end of both
// lists.
const char* const kNodeColumns[][2] = {
    {"dcfpath", "text"},           {"tpdocnt", "integer"},
    {"rpdocnt", "integer"},        {"ismaster", "integer"},
    {"issyncproducer", "integer"}, {"issyncconsumer", "integer"},
    {"ishbconsumer", "integer"},   {"isemergencyproducer", "integer"},
    {"isemergencyconsumer", "integer"}, {"ismpdosupported", "integer"},
    {"iscanopengateway", "integer"}, {"allpdosstatic", "integer"},
    {"excludegeneration", "integer"}, {"generatedcf", "integer"},
    {"prefix", "text"},            {"outputpath", "text"},
    {"iconpath", "text"},          {"isbootupmanager", "integer"},
    {"isconfigmanager", "integer"}, {"excludepdolinking", "integer"},
    {"multilinedata", "integer"},  {"lssslave", "integer"},
};

const char* const kSignalColumns[] = {"transmittype", "transmittrigger", "eventtimer",
                                      "syncvalue",    "syncstartvalue",  "routing"};

const char* const kSubObjectColumns[][2] = {
    {"writedefaulttoeds", "integer"}, {"cyclicread", "integer"}, {"dcfcomponent", "integer"},
    {"changedbyuser", "integer"},     {"wizardsource", "integer"}, {"denotation", "integer"},
    {"sharedlines", "integer"},       {"nvstorage", "integer"},  {"metadata", "blob"},
    {"managedbytql", "integer"},      {"signalid", "integer"},
};

const char* const kSpnColumns[] = {"pos", "bitsize", "direction", "slot_df", "bitposition"};

// Mixed case is harmless here, because ColumnAdder compares names in lower case, as SQLite ignores
// case in column names.
const char* const kPgnColumns[] = {"issafe", "srvt_ms", "FD_TrailerFormat", "FD_AssuranceType",
                                   "FD_AssuranceDataSize", "multisourceaddress"};

// A service and the comma-separated list of sessions that runOpenRepairs hands to
// setUDSServiceSessions for it.
struct UdsDefault
{
    UDS::SID sid;
    const char* sessions;
};

// Services a line without any UDS setting starts with.
const UdsDefault kUdsDefaults[] = {
    {UDS::DiagnosticSessionControl, "1,2,3,4"},
    {UDS::ECUReset, "1,2,3,4"},
    {UDS::TesterPresent, "1,2,3,4"},
    {UDS::ReadDataByIdentifier, "1,2,3,4"},
    {UDS::WriteDataByIdentifier, "1,2,3,4"},
    {UDS::ReadMemoryByAddress, "1,2,3,4"},
    {UDS::WriteMemoryByAddress, "1,2,3,4"},
    {UDS::ClearDiagnosticInformation, "1,2,3,4"},
    {UDS::ReadDTCInformation, "1,2,3,4"},
    {UDS::RoutineControl, "1,2,3,4"},
    {UDS::SecurityAccess, "2,3,4"},
    {UDS::CommunicationControl, "2,3,4"},
    {UDS::IOControlByIdentifier, "2,3,4"},
    {UDS::RequestDownload, "2,3,4"},
    {UDS::RequestUpload, "2,3,4"},
    {UDS::TransferData, "2,3,4"},
    {UDS::RequestTransferExit, "2,3,4"},
};

// Adds columns that tables lack ("alter table T add C TYPE"), the columns
// of each table read once: a column that is there is not added again. The
// statement would only fail (duplicate column), but at the cost of its
// parse, a hundred times or so in every open of a current project.
class ColumnAdder
{
public:
    // Keeps references to the database and to the caller's query, so both must outlive the adder.
    // The alter statements run on the caller's query and discard any result it still holds; the
    // column lists are read through a query of its own.
    ColumnAdder(const ObjectDataBase& database, QSqlQuery& query)
        : mDatabase(database)
        , mQuery(query)
        , mColumnQuery(database.newQuery())
    {
    }
    // A failure other than a duplicate column is logged when `logged`.
    void add(const QString& table, QLatin1String column, QLatin1String type, bool logged)
    {
        const QString name = QString(column).toLower();
        if (columns(table).contains(name))
            return;
        const QString statement = QStringLiteral("alter table %1 add %2 %3").arg(table, column, type);
        if (logged)
            mDatabase.migrationExec(&mQuery, statement);
        else
            mDatabase.queryExec(mQuery, statement);
        // A table that is not there gets no column: its adds fail each time.
        QSet<QString>& known = mColumns[table];
        if (!known.isEmpty())
            known.insert(name);
    }
    // After a change of the table's columns other than by add().
    void forget(const QString& table) { mColumns.remove(table); }

private:
    // Reads the table's columns on first use and answers from mColumns afterwards. The returned
    // reference points into that hash, so it should be used up before another table is inserted.
    const QSet<QString>& columns(const QString& table)
    {
        auto it = mColumns.find(table);
        if (it != mColumns.end())
            return *it;
        QSet<QString> names;
        if (mDatabase.queryExec(mColumnQuery, QStringLiteral("select name from pragma_table_info(?)"), {table})) {
            while (mColumnQuery.next())
                names.insert(mColumnQuery.value(0).toString().toLower());
        }
        // Ends the read before add() alters the table, so that no open statement stands in the way
        // of the schema change.
        mColumnQuery.finish();
        return *mColumns.insert(table, names);
    }

    const ObjectDataBase& mDatabase;
    QSqlQuery& mQuery;
    QSqlQuery mColumnQuery;
    // Lower-case column names by table name, the latter exactly as the caller spelled it.
    QHash<QString, QSet<QString>> mColumns;
};

} // namespace

// Returns 0 when the setting is absent or is not a decimal number, so such a project passes every
// "older than" test and gets all the version-bound steps.
uint ObjectDataBase::databaseVersion()
{
    bool ok = false;
    const uint version = getMiscSetting(QStringLiteral("DatabaseVersion")).toUInt(&ok, 10);
    return ok ? version : 0;
}

// Gives the caller no result: a failure is logged and the migration goes on. A duplicate column is
// not logged, since the column wanted is then already there.
void ObjectDataBase::migrationExec(QSqlQuery* query, const QString& statement) const
{
    if (!query)
        return;
    if (!queryExec(*query, statement)) {
        const QString error = query->lastError().text();
        if (!error.contains(QLatin1String("duplicate column name"), Qt::CaseInsensitive))
            qDebug() << Q_FUNC_INFO << "migration statement failed:" << statement << error;
    }
}

// Rebuilds the table under its own name, because SQLite cannot add a unique key to an existing
// table. The old table is renamed, a new one created, the rows copied and the old one dropped. The
// drop comes last, so a failed copy returns while the renamed table still holds its rows.
bool ObjectDataBase::addUniqueColumnsToSubDatabase(int line, QSqlQuery& query)
{
    const QString table = QStringLiteral("SubObjects%1").arg(line);
    const QString old = table + QStringLiteral("_old");
    auto fail = [&](const char* step) {
        qDebug() << Q_FUNC_INFO << step << query.lastError().text() << QDateTime::currentDateTime();
        return false;
    };

    // The result is ignored, as the statement fails when there is no such table. If there is one,
    // it has to go, or the rename would fail on the taken name.
    queryExec(query, QStringLiteral("DROP TABLE %1").arg(old));
    if (!queryExec(query, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, old)))
        return fail("rename");
    if (!createSubObjectsTable(line, query))
        return fail("create");

    // Columns are copied by name: older tables got their later columns in
    // another order than the current table has them. Of rows that repeat an
    // (objectindex, subindex) key the one written last is kept.
    QStringList columns;
    if (queryExec(query, QStringLiteral("SELECT name FROM PRAGMA_TABLE_INFO('%1')").arg(old))) {
        QSet<QString> current;
        // Takes the first word of each column definition: " nvstorage integer" is trimmed and
        // gives "nvstorage". Only columns that both tables have are copied; others would make the
        // insert fail on an unknown name.
        for (const QString& column : tableColumns(QStringLiteral("SubObjects")).split(QLatin1Char(',')))
            current.insert(column.trimmed().section(QLatin1Char(' '), 0, 0).toLower());
        while (query.next()) {
            const QString column = query.value(0).toString();
            if (current.contains(column.toLower()))
                columns.append(column);
        }
    }
    if (columns.isEmpty())
        return fail("columns");
    const QString list = columns.join(QLatin1Char(','));
    // Rows arrive in ascending rowid, and REPLACE removes the earlier row when a later one meets
    // its unique key. If rowids 5 and 9 both hold object 4096, sub-index 1, the row from 9
    // remains. Without the order the survivor would be left to chance.
    if (!queryExec(query, QStringLiteral("INSERT OR REPLACE INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid").arg(table, list, old)))
        return fail("copy");
    if (!queryExec(query, QStringLiteral("DROP TABLE %1").arg(old)))
        return fail("drop");
    return true;
}

// Reports success without touching the table from version 107 on. Below that the alter runs
// unconditionally, so the result is false when the column already exists.
bool ObjectDataBase::addUDSAuthenticationColumn(quint8 line, QSqlQuery& query, uint fromVersion)
{
    if (fromVersion >= 107)
        return true;
    return queryExec(query, QStringLiteral("alter table UDSSettings%1 add authentication text").arg(line));
}

// Works through numbered steps whose order counts: global tables first, then their columns, then
// the tables of each line, and the J1939 indexes last. It returns true in every case; failed
// creates are only logged.
bool ObjectDataBase::runMigrations()
{
    // Caches and bookkeeping of the previous database do not hold for this one.
    clearSPNCache();
    {
        QMutexLocker locker(&mJ1939IndexMutex);
        mJ1939IndexedLines.clear();
        mPGNColumnLines.clear();
    }

    QSqlQuery query = newQuery();
    const uint version = databaseVersion();
    ColumnAdder columns(*this, query);
    const QLatin1String integer("integer");
    // Inside this lambda "columns" is the parameter with the column definitions and hides the
    // ColumnAdder of the same name outside.
    auto create = [&](const QString& table, const QString& columns) {
        const bool ok = queryExec(query, QStringLiteral("create table if not exists %1 (%2)").arg(table, columns));
        if (!ok)
            qDebug() << Q_FUNC_INFO << "create" << table << query.lastError().text();
        return ok;
    };
    auto createGlobal = [&](const char* table) {
        return create(QLatin1String(table), tableColumns(QLatin1String(table)));
    };

    // 1. settings and auxiliary tables
    createGlobal("GeneralSettings") && createGlobal("DescriptionSettings") && createGlobal("VirtualNodes");
    createGlobal("SignalGroups");
    createGlobal("Signals");
    create(QStringLiteral("Groups"), QStringLiteral("groupid integer primary key, name text, nodeidlist text"));
    createGlobal("EnergyBusSettings");
    createGlobal("J1939Settings");
    const bool miscSettings = createGlobal("MiscSettings");

    // 2. columns of older global tables
    const QString subObjects0 = QStringLiteral("SubObjects0");
    for (const char* column : kOldSubObjectColumns0)
        columns.add(subObjects0, QLatin1String(column), integer, false);
    columns.add(subObjects0, QLatin1String("metadata"), QLatin1String("blob"), false);
    for (const auto& column : kNodeColumns)
        columns.add(QStringLiteral("Nodes"), QLatin1String(column[0]), QLatin1String(column[1]), false);
    for (const char* column : kSignalColumns)
        columns.add(QStringLiteral("Signals"), QLatin1String(column), integer, false);

    // 3. per-line columns and rebuilds
    const QList<quint8> lines = getNodes();
    for (quint8 line : lines) {
        const QString objects = QStringLiteral("Objects%1").arg(line);
        columns.add(objects, QLatin1String("fwsupported"), integer, true);
        columns.add(objects, QLatin1String("device_class"), integer, true);
        columns.add(objects, QLatin1String("metadata"), QLatin1String("blob"), true);
        const QString subs = QStringLiteral("SubObjects%1").arg(line);
        for (const auto& column : kSubObjectColumns)
            columns.add(subs, QLatin1String(column[0]), QLatin1String(column[1]), true);
        for (const char* column : kSpnColumns)
            columns.add(QStringLiteral("SPNs%1").arg(line), QLatin1String(column), integer, true);
        // The rebuild is done after the adds above, so the old table already has the later columns
        // when it is copied. The names that the adder remembers belong to the dropped table, hence
        // the call to forget().
        if (version < 101) {
            addUniqueColumnsToSubDatabase(line, query);
            columns.forget(subs);
        }
        // The same bound of 105 makes runOpenRepairs compute the positions of old projects, which
        // happens after this column has been added.
        if (version < 105)
            columns.add(QStringLiteral("DataElements%1").arg(line), QLatin1String("bitpos"), integer, true);
        // Version 102 passes 0 and version 105 passes 103. Both are below 107, so the alter
        // statement is tried for each of these lines, and its result is not used.
        if (version < 107)
            addUDSAuthenticationColumn(line, query, version < 103 ? 0 : 103);
        const QString pgns = QStringLiteral("PGNs%1").arg(line);
        for (const char* column : kPgnColumns)
            columns.add(pgns, QLatin1String(column), integer, true);
        if (version < 106) {
            columns.add(pgns, QLatin1String("safetytype"), integer, true);
            columns.add(pgns, QLatin1String("FD_DataID"), integer, true);
        }
    }

    // 4.
    columns.add(QStringLiteral("Connections"), QLatin1String("priority"), integer, false);

    // 5. tables that older projects lack
    if (miscSettings) {
        // Each create runs only if the one before it succeeded. Where Connections is first created
        // here, the priority column of step 4 found no table to go to, which is why that add is
        // not logged.
        createGlobal("Connections") && createGlobal("LockedMappings") && createGlobal("LockedPDOs")
            && queryExec(query, createLineTableStatement(QStringLiteral("PGNs"), 0))
            && queryExec(query, createLineTableStatement(QStringLiteral("SPNs"), 0));
    }
    for (const char* base : {"CANIDs", "DataElements"}) {
        if (!queryExec(query, createLineTableStatement(QLatin1String(base), 0)))
            qDebug() << Q_FUNC_INFO << "create" << base << query.lastError().text();
    }
    for (quint8 line : lines)
        ensureJ1939Indexes(line);
    return true;
}

// Repairs contents rather than schema, so it relies on the tables and columns that runMigrations
// provides. Step 7 has to precede step 8, which asks for the line type that step 7 may just have
// set.
bool ObjectDataBase::runOpenRepairs()
{
    QSqlQuery query = newQuery();
    const QList<quint8> lines = getNodes();

    // 7. line types and UDS defaults
    const QString createTool = getMiscSetting(QLatin1String(SettingKeys::createToolVersion));
    for (quint8 line : lines) {
        const QString typeItem = QString::fromLatin1(SettingKeys::lineType).arg(line);
        if (getGeneralSetting(typeItem).isEmpty()) {
            // The protocol of the edition that made the project, else the
            // one the line holds more of.
            LineType type = EditionInfo::of(Editions::ofApplicationName(createTool)).lineType;
            if (type == LineType::None) {
                // Reached when the creating edition gives no line type. A line with 12 objects and
                // 3 PGNs becomes CANopen; a tie, such as an empty line with 0 and 0, becomes
                // J1939, as does a failed count on a line without PGNs.
                qlonglong objects = 0;
                if (queryExec(query, QStringLiteral("select count(*) from Objects%1 where objectindex between 4096 and 65535").arg(line))
                    && query.next())
                    objects = query.value(0).toLongLong();
                query.finish();
                const qlonglong groups = getPGNs(line, 0, false).size();
                type = objects > groups ? LineType::CANopen : LineType::J1939;
            }
            setLineType(line, type);
        }

        // Creates the table before its rows are counted, so that a line without one counts 0 and
        // gets the defaults.
        createUDSSettingsTable(line, query);
        // Defaults only for a line that has no UDS setting at all: services
        // the user switched off stay off.
        qlonglong rows = -1;
        // If the count fails, rows stays at -1 and no defaults are written over settings that
        // could not be read.
        if (queryExec(query, QStringLiteral("select count(*) from UDSSettings%1").arg(line)) && query.next())
            rows = query.value(0).toLongLong();
        query.finish();
        if (rows == 0) {
            for (const UdsDefault& service : kUdsDefaults)
                setUDSServiceActive(line, service.sid, true);
            // Runs once all services are active and sets their session lists. SecurityAccess, for
            // example, ends up active in sessions 2, 3 and 4 but not in 1.
            for (const UdsDefault& service : kUdsDefaults)
                setUDSServiceSessions(line, service.sid, QLatin1String(service.sessions));
        }
    }

    // 8. SPN directions of old J1939 projects
    if (databaseVersion() < 100) {
        for (quint8 line : lines) {
            if (getLineType(line) == LineType::J1939)
                repairSPNDirections(line);
        }
    }

    // 9. projects of an older tool generation keep relative EDS paths
    if (mCurrentPath.endsWith(QLatin1String("goxp"))) {
        // makeEdsPathsAbsolute resolves against the current directory, so this must be set first.
        // The change applies to the whole process and is not undone here.
        QDir::setCurrent(QFileInfo(mCurrentPath).absolutePath());
        makeEdsPathsAbsolute();
    }

    // 10. default description settings that are missing
    const quint8 descriptionLineBefore = mDescriptionLine;
    for (quint8 line : lines)
        addDefaultDescriptionSettings(line);
    // Restores the line selected before the loop, so that adding defaults for each line in turn
    // does not leave another one selected.
    setDescriptionLine(descriptionLineBefore);

    // 11.
    cacheStrings();

    // 12. positions of older projects
    if (databaseVersion() < 105) {
        updateAllDataElementPositions();
        updateAllSPNPositions();
    }

    // 13.
    updatePGNMappingCounts();
    // Comes after the steps that call addNode, which itself writes per-line settings.
    trimPerLineSettings();
    return true;
}

// Gives SPNs the direction of their PGN where that is unambiguous. If PGN 61444 is stored once
// with direction 1 and one of its SPNs has 0, all SPNs of 61444 are set to 1. A PGN stored more
// than once gives no single answer, so its SPNs are left alone.
bool ObjectDataBase::repairSPNDirections(quint8 line)
{
    // PGNs that occur in exactly one direction.
    QMap<quint32, quint8> single;
    QSet<quint32> repeated;
    QSqlQuery query = newQuery();
    query.setForwardOnly(true);
    if (queryExec(query, QStringLiteral("select number, direction from PGNs%1").arg(line))) {
        while (query.next()) {
            const quint32 number = query.value(0).toUInt();
            // Without this set a third row of the same number would be taken for a first one,
            // because the second row has removed it from single.
            if (repeated.contains(number))
                continue;
            if (single.contains(number)) {
                single.remove(number);
                repeated.insert(number);
                continue;
            }
            single.insert(number, quint8(query.value(1).toUInt()));
        }
    }
    query.finish();

    QSet<quint32> marked;
    if (queryExec(query, QStringLiteral("select pgnnumber,direction from SPNs%1").arg(line))) {
        while (query.next()) {
            // SPNs whose PGN is missing or repeated are not found in single and are skipped.
            const auto it = single.constFind(query.value(0).toUInt());
            if (it != single.constEnd() && *it != quint8(query.value(1).toUInt()))
                marked.insert(it.key());
        }
    }
    query.finish();
    if (marked.isEmpty())
        return true;

    QList<quint32> numbers = marked.values();
    // A QSet has no defined order; sorting makes the updates run in the same order each time.
    std::sort(numbers.begin(), numbers.end());
    BulkWrite bulk;
    const bool open = beginBulkWrite(bulk, QStringLiteral("spn_directions"));
    const QString statement = QStringLiteral("update SPNs%1 SET direction = ? where pgnnumber = ?").arg(line);
    for (quint32 number : qAsConst(numbers)) {
        if (!queryExec(query, statement, {int(single.value(number)), qulonglong(number)}))
            qDebug() << Q_FUNC_INFO << statement << number << query.lastError().text();
    }
    // Closes the bulk write only if it was opened. The updates run in either case, and one that
    // fails does not hold back the others.
    if (open)
        endBulkWrite(bulk, true);
    // Cached SPNs would otherwise still show the old directions.
    clearSPNCache();
    return true;
}

void ObjectDataBase::makeEdsPathsAbsolute()
{
    const QList<quint8> lines = getNodes();
    for (quint8 line : lines) {
        NODE_DATA_T node;
        getNodeData(line, node);
        // The test for an empty path is needed because an empty path would resolve to the project
        // folder itself and be stored as if it were a file.
        if (node.edspath.isEmpty() || !QFileInfo(node.edspath).isRelative())
            continue;
        const QFileInfo info(QDir::current(), node.edspath);
        qDebug() << Q_FUNC_INFO << node.edspath << info.canonicalFilePath();
        // Uses the absolute path, not the canonical one, which is empty when the file does not
        // exist. With the project in /p, "eds/x.eds" becomes "/p/eds/x.eds".
        node.edspath = info.absoluteFilePath();
        addNode(line, node);
    }
}

void ObjectDataBase::updateAllDataElementPositions()
{
    const QList<quint8> lines = getNodes();
    for (quint8 line : lines) {
        if (line >= 32)
            continue;
        for (quint8 direction : {DirectionReceive, DirectionTransmit}) {
            const QList<quint32> ids = getCANIDs(line, direction);
            for (quint32 id : ids)
                updateDataElementPositions(line, direction, id);
        }
    }
}

void ObjectDataBase::updateAllSPNPositions()
{
    const QList<quint8> lines = getNodes();
    for (quint8 line : lines) {
        if (line >= 32)
            continue;
        // One read of the line serves every group; the writers keep it current.
        cacheAllSPNs(line);
        for (quint8 direction : {DirectionReceive, DirectionTransmit}) {
            const QList<quint32> groups = getPGNs(line, direction, false);
            for (quint32 pgn : groups)
                updateSPNPositions(line, direction, pgn, true);
        }
    }
    // Drops what cacheAllSPNs loaded for the lines, so that the cache does not outlast this pass.
    clearSPNCache();
}

void ObjectDataBase::trimPerLineSettings()
{
    QList<quint8> lines = getNodes();
    if (lines.isEmpty())
        return;
    // getNodes promises no order, and the highest line number is wanted, not the number of lines.
    std::sort(lines.begin(), lines.end());
    const quint8 lastLine = lines.last();
    const QStringList items = perLineSettingItems();
    for (const QString& item : items)
        trimPerLineSetting(item, lastLine);
}

// Cuts a comma-separated list, where the position is the line number, after the entry of lastLine.
// "a,b,c,d" with lastLine 1 becomes "a,b". Empty entries are kept, since dropping one would shift
// the values of later lines, and a shorter list is not padded. The setting is written only when it
// changes.
void ObjectDataBase::trimPerLineSetting(QString item, quint8 lastLine)
{
    const QString value = getGeneralSetting(item);
    const QStringList parts = value.split(QLatin1Char(','), Qt::KeepEmptyParts);
    const QString trimmed = parts.mid(0, int(lastLine) + 1).join(QLatin1Char(','));
    if (trimmed != value)
        setGeneralSetting(item, trimmed);
}
