// CAN lines: the rows of Nodes and the tables that belong to each line.

#include "objectdatabase.h"
#include "projectsnapshot.h"

#include <QDebug>
#include <QSqlError>

#include <iterator>

namespace {

// Services a new UDS table starts with, each active in the default session.
const UDS::SID defaultUdsServices[] = {UDS::DiagnosticSessionControl, UDS::ECUReset, UDS::TesterPresent,
                                      UDS::ReadDataByIdentifier, UDS::WriteDataByIdentifier};

// Binds booleans as 1 or 0 for the integer columns of Nodes.
int flag(bool value)
{
    return value ? 1 : 0;
}

// Qt binds a null QString as SQL NULL; this stores an empty string instead, so addNode leaves no
// NULL in the text columns.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

// Writes the Nodes row of a line, inserting or updating as needed, and completes the line's tables
// and settings, so it serves new and existing lines alike. The result is that of creating the UDS
// table; a failed write of the row or of another table is logged. A blocked database returns false
// before anything is touched.
bool ObjectDataBase::addNode(quint8 nodeId, NODE_DATA_T data)
{
    if (isBlocked())
        return false;
    // The hundred or so statements share one transaction; what they wrote
    // stays also when one of them fails, as without it.
    Savepoint batch(this, Savepoint::uniqueName(QStringLiteral("add_node")));

    QSqlQuery query = newQuery();
    if (queryExec(query, QStringLiteral("select * from Nodes where nodeId = %1").arg(nodeId))) {
        const bool exists = query.next();
        // Frees the select before the same query object is used for the write.
        query.finish();
        bool ok;
        if (!exists) {
            // The insert names no columns, so the 26 values must match the column order of Nodes,
            // including columns that migrations appended. A new column needs another placeholder
            // and another value here.
            ok = queryExec(query,
                           QStringLiteral("insert into Nodes values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                           {int(nodeId), text(data.name), text(data.edspath), text(data.xddpath), text(data.dcfpath),
                            int(data.tpdocnt), int(data.rpdocnt), flag(data.ismaster), flag(data.issyncproducer),
                            flag(data.issyncconsumer), flag(data.ishbconsumer), flag(data.isemergencyproducer),
                            flag(data.isemergencyconsumer), flag(data.ismpdosupported), flag(data.iscanopengateway),
                            flag(data.allpdosstatic), flag(data.excludegeneration), flag(data.generatedcf),
                            text(data.prefix), text(data.outputpath), text(data.iconpath), flag(data.isbootupmanager),
                            flag(data.isconfigmanager), flag(data.excludepdolinking), data.multilinedata,
                            flag(data.lssslave)});
        } else {
            // Sets the columns up to iconpath by name. The five after it, isbootupmanager to
            // lssslave, keep their stored values when the line already exists.
            ok = queryExec(query,
                           QStringLiteral("update Nodes set name = ?, edspath = ?, xddpath = ?, dcfpath = ?, "
                                          "tpdocnt = ?, rpdocnt = ?, ismaster = ?, issyncproducer = ?, "
                                          "issyncconsumer = ?, ishbconsumer = ?, isemergencyproducer = ?, "
                                          "isemergencyconsumer = ?, ismpdosupported = ?, iscanopengateway = ?, "
                                          "allpdosstatic = ?, excludegeneration = ?, generatedcf = ?, prefix = ?, "
                                          "outputpath = ?, iconpath = ? where nodeId = ?"),
                           {text(data.name), text(data.edspath), text(data.xddpath), text(data.dcfpath),
                            int(data.tpdocnt), int(data.rpdocnt), flag(data.ismaster), flag(data.issyncproducer),
                            flag(data.issyncconsumer), flag(data.ishbconsumer), flag(data.isemergencyproducer),
                            flag(data.isemergencyconsumer), flag(data.ismpdosupported), flag(data.iscanopengateway),
                            flag(data.allpdosstatic), flag(data.excludegeneration), flag(data.generatedcf),
                            text(data.prefix), text(data.outputpath), text(data.iconpath), int(nodeId)});
        }
        if (!ok)
            qDebug() << Q_FUNC_INFO << query.lastQuery() << query.lastError().text();
    }

    // UDSSettings is not in this list, because it is created further down, where it matters
    // whether the table was there before.
    static const char* const lineTables[] = {"Objects", "SubObjects", "PGNs", "SPNs", "CANIDs", "DataElements"};
    for (const char* base : lineTables) {
        if (!queryExec(query, createLineTableStatement(QLatin1String(base), nodeId)))
            qDebug() << QStringLiteral("create table %1%2").arg(QLatin1String(base)).arg(nodeId)
                     << query.lastError().text();
    }

    if (nodeId != 254) {
        for (const QString& item : perLineSettingItems()) {
            const QString value = getGeneralSetting(item);
            setGeneralSettingForLine(item, settingForLine(value, nodeId), nodeId);
        }
        addDefaultDescriptionSettings(nodeId);
    }

    // The default services belong to a new UDS table only: an existing line
    // keeps the services its user configured.
    const bool hadUdsTable = tableExists(QStringLiteral("UDSSettings%1").arg(nodeId));
    // Whether the table existed had to be asked before this call, since afterwards it exists in
    // both cases and the defaults could no longer be limited to new tables.
    const bool result = createUDSSettingsTable(nodeId, query);
    if (result && !hadUdsTable) {
        // One insert of the rows that making each service active and then
        // giving it session 1 leaves: a service's second write replaces its
        // row, which takes the next rowid, so the rows follow the services
        // with the rowids after theirs.
        constexpr int count = int(std::size(defaultUdsServices));
        const QString statement = rowsInsertStatement(
            QStringLiteral("insert into UDSSettings%1(rowid,sid,active,sessions,userlevels,authentication) values")
                .arg(nodeId),
            6, count);
        QVariantList values;
        // Six values per row in the order of the column list, 30 for the five services. With count
        // 5 the rowids run from 6 to 10: activating would have used 1 to 5, and setting the
        // sessions would have moved each row on by five.
        for (int i = 0; i < count; ++i)
            values << count + 1 + i << int(defaultUdsServices[i]) << 1 << QStringLiteral("1") << QStringLiteral("")
                   << QStringLiteral("");
        QString error;
        if (!execPrepared(statement, values, {}, &error))
            qDebug() << Q_FUNC_INFO << error;
    }
    query.finish();
    batch.release();

    // Sent after the release, so that receivers do not run inside this savepoint.
    notify(NodeChanged, nodeId);
    return result;
}

// Removes a line's tables, its Nodes row, its settings and its connections within one savepoint.
// The result reflects only the delete from Nodes, which also succeeds when the line has no row
// there.
bool ObjectDataBase::deleteNode(quint8 nodeId)
{
    if (isBlocked())
        return false;

    Savepoint batch(this, Savepoint::uniqueName(QStringLiteral("delete_node")));
    QSqlQuery query = newQuery();
    static const char* const lineTables[] = {"Objects", "SubObjects", "PGNs", "SPNs",
                                             "CANIDs", "DataElements", "UDSSettings"};
    // Results are ignored, so a table that the line never had does not stop the others from being
    // dropped.
    for (const char* base : lineTables)
        queryExec(query, QStringLiteral("drop table %1%2").arg(QLatin1String(base)).arg(nodeId));

    const bool result = queryExec(query, QStringLiteral("delete from Nodes where nodeId = %1").arg(nodeId));

    removeLineDescriptionSettings(nodeId);
    removeLineGeneralSettings(nodeId);
    removeLineJ1939Settings(nodeId);

    // A connection goes when the line is at either end of it, so that none refers to a line that
    // no longer exists.
    queryExec(query, QStringLiteral("delete from Connections where prodnode = %1 OR connode = %1").arg(nodeId));
    query.finish();
    batch.release();

    notify(NodeRemoved, nodeId);
    return result;
}

// Returns false when the query fails or the line has no row, and then leaves out unchanged.
bool ObjectDataBase::getNodeData(quint8 nodeId, NODE_DATA_T& out)
{
    QSqlQuery query = newQuery();
    const QString statement =
        QStringLiteral("select name, edspath, xddpath, dcfpath, tpdocnt, rpdocnt, ismaster, issyncproducer, "
                       "issyncconsumer, ishbconsumer, isemergencyproducer, isemergencyconsumer, ismpdosupported, "
                       "iscanopengateway, allpdosstatic, excludegeneration, generatedcf, prefix, outputpath, "
                       "iconpath, isbootupmanager, isconfigmanager, excludepdolinking, multilinedata, lssslave "
                       "from Nodes where nodeId = %1")
            .arg(nodeId);
    if (!queryExec(query, statement) || !query.next())
        return false;

    // Walks through the select list by position: 0 is name, 4 is tpdocnt, 24 is lssslave. The
    // assignments must keep the order of the list, or each later field would get its neighbour's
    // value. A NULL, as rows have in columns added later, reads as an empty string, 0 or false.
    int c = 0;
    out.name = query.value(c++).toString();
    out.edspath = query.value(c++).toString();
    out.xddpath = query.value(c++).toString();
    out.dcfpath = query.value(c++).toString();
    out.tpdocnt = quint16(query.value(c++).toInt());
    out.rpdocnt = quint16(query.value(c++).toInt());
    out.ismaster = query.value(c++).toBool();
    out.issyncproducer = query.value(c++).toBool();
    out.issyncconsumer = query.value(c++).toBool();
    out.ishbconsumer = query.value(c++).toBool();
    out.isemergencyproducer = query.value(c++).toBool();
    out.isemergencyconsumer = query.value(c++).toBool();
    out.ismpdosupported = query.value(c++).toBool();
    out.iscanopengateway = query.value(c++).toBool();
    out.allpdosstatic = query.value(c++).toBool();
    out.excludegeneration = query.value(c++).toBool();
    out.generatedcf = query.value(c++).toBool();
    out.prefix = query.value(c++).toString();
    out.outputpath = query.value(c++).toString();
    out.iconpath = query.value(c++).toString();
    out.isbootupmanager = query.value(c++).toBool();
    out.isconfigmanager = query.value(c++).toBool();
    out.excludepdolinking = query.value(c++).toBool();
    out.multilinedata = query.value(c++).toUInt();
    out.lssslave = query.value(c++).toUInt() != 0;
    return true;
}

// Answers from the project snapshot if it can serve the request and otherwise from the table. The
// select sets no order, so callers that need one sort for themselves.
QList<quint8> ObjectDataBase::getNodes()
{
    QList<quint8> nodes;
    if (readSnapshot(ProjectSnapshot::Nodes, 0, [&](const ProjectSnapshot& s) { nodes = s.nodes; }))
        return nodes;
    return selectNumbers<quint8>(QStringLiteral("select nodeId from nodes"));
}

bool ObjectDataBase::existsNode(quint8 nodeId)
{
    bool found = false;
    // The result of readSnapshot tells whether the snapshot gave an answer, not whether the line
    // exists; that is what found holds. Without a snapshot the table is asked, and a failed query
    // then counts as no such line.
    if (readSnapshot(ProjectSnapshot::Nodes, 0, [&](const ProjectSnapshot& s) { found = s.nodes.contains(nodeId); }))
        return found;
    QSqlQuery query = newQuery();
    return queryExec(query, QStringLiteral("select nodeId from nodes where nodeId = %1").arg(nodeId)) && query.next();
}
