// Copies of whole parts of a project from a source database: a line's
// objects, parameter groups and UDS settings, the general settings, and the
// take-over of an EnergyBus device from its configurator's database.

#include "objectdatabase.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>

namespace {

// Moves whole parts of a project from a source database into this one, where the source may also
// be this same database. Objects go record by record through the getters of the source and the
// writers of the target, while UDS and general settings are copied as table rows by SQL. copyLine
// replaces what it finds and calls copyUdsSettings, whereas takeOverEnergyBusDevice and
// copyIndexKeepingUserValues merge in what the user changed. For that merge the user's values must
// be read before the target is deleted or overwritten.
constexpr quint16 kEnergyBusWizard = 454;

QStringList columnNames(ObjectDataBase* database, const QString& table)
{
    QStringList names;
    QSqlQuery query = database->newQuery();
    if (database->queryExec(query, QStringLiteral("select name from pragma_table_info(?) order by cid"), {table})) {
        while (query.next())
            names << query.value(0).toString();
    }
    return names;
}

} // namespace

// The index range limits only the objects; parameter groups and UDS settings are copied whatever
// the range. Objects of the target line that the source lacks are left in place. The result stays
// true when copyUdsSettings copies nothing.
bool ObjectDataBase::copyLine(ObjectDataBase* source, quint8 sourceLine, quint8 targetLine, quint16 firstIndex,
                              quint16 lastIndex)
{
    if (!source) {
        qWarning() << Q_FUNC_INFO << "no source database";
        return false;
    }
    // A line copied onto itself stays as it is (deleting the target first
    // would take the source with it).
    if (source == this && sourceLine == targetLine)
        return true;

    // One transaction for the whole copy; the writers below nest their own.
    BulkWrite bulk;
    const bool inTransaction = beginBulkWrite(bulk, QStringLiteral("copy_line"));

    // Paired with clearLineSubCache after the loop; a return added between the two would skip that
    // release.
    source->cacheAllSubs(sourceLine, 0);
    const QList<quint16> indices = source->getIndices(sourceLine, firstIndex, lastIndex);
    for (quint16 index : indices) {
        INDEX_DATA_T object;
        if (!source->getIndexData(sourceLine, index, object))
            continue;
        // The old object goes first, so that sub-objects the source does not have cannot survive
        // under the new one. This comes after the read above, so an object that cannot be read
        // leaves the target's own untouched.
        deleteIndex(targetLine, index, true);
        addIndex(targetLine, index, object);
        const QList<quint8> subs = source->getSubIndices(sourceLine, index, 0);
        for (quint8 sub : subs) {
            SUBINDEX_DATA_T data;
            if (source->getSubIndexData(sourceLine, index, sub, data))
                addSubIndex(targetLine, index, sub, data);
        }
    }
    source->clearLineSubCache(sourceLine);

    copyPGNs(source, sourceLine, targetLine, 0, 0x1FFFF, DirectionReceive);
    copyPGNs(source, sourceLine, targetLine, 0, 0x1FFFF, DirectionTransmit);
    copyUdsSettings(source, sourceLine, targetLine);

    if (inTransaction)
        endBulkWrite(bulk, true);
    return true;
}

// Needs a source that is not null, which copyLine has checked. Only columns present in both tables
// are copied, so the two may differ in layout: with sid, a, b in the target and sid, a in the
// source, the list is "sid,a" and b gets its column default.
bool ObjectDataBase::copyUdsSettings(ObjectDataBase* source, quint8 sourceLine, quint8 targetLine)
{
    const QString sourceTable = QStringLiteral("UDSSettings%1").arg(sourceLine);
    const QString targetTable = QStringLiteral("UDSSettings%1").arg(targetLine);
    const QStringList sourceColumns = columnNames(source, sourceTable);
    const QStringList targetColumns = columnNames(this, targetTable);
    QStringList columns;
    // SQLite ignores case in column names, so the comparison does too.
    for (const QString& column : targetColumns) {
        if (sourceColumns.contains(column, Qt::CaseInsensitive))
            columns << column;
    }
    // A source without UDS settings (a template) leaves the target's rows.
    if (sourceColumns.isEmpty() || !columns.contains(QStringLiteral("sid"), Qt::CaseInsensitive)) {
        qDebug() << Q_FUNC_INFO << "no UDS settings to copy from" << sourceTable;
        return false;
    }
    const QString columnList = columns.join(QLatin1Char(','));

    // The target keeps its rows unless the whole copy succeeds.
    BulkWrite bulk;
    beginBulkWrite(bulk, QStringLiteral("copy_uds"));
    QSqlQuery query = newQuery();
    bool ok = queryExec(query, QStringLiteral("delete from %1").arg(targetTable));
    // Within one database a single statement copies the rows. The two lines must differ here,
    // because the delete above has already emptied the target table.
    if (ok && source == this) {
        ok = queryExec(query, QStringLiteral("insert into %1 (%2) select %2 from %3").arg(targetTable, columnList, sourceTable));
    } else if (ok) {
        // Two databases have separate connections, so the rows pass through memory. All are read
        // before the first insert.
        QList<QVariantList> rows;
        QSqlQuery read = source->newQuery();
        ok = source->queryExec(read, QStringLiteral("select %1 from %2").arg(columnList, sourceTable));
        while (ok && read.next()) {
            QVariantList row;
            for (int c = 0; c < columns.size(); ++c)
                row << read.value(c);
            rows << row;
        }
        // Names cannot be bound and are put into the text, while values are bound: three columns
        // give "values(?,?,?)".
        const QString insert = QStringLiteral("insert into %1 (%2) values(%3)")
                                   .arg(targetTable, columnList,
                                        QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        for (int i = 0; ok && i < rows.size(); ++i)
            ok = queryExec(query, insert, rows.at(i));
    }
    if (!ok)
        qDebug() << Q_FUNC_INFO << query.lastQuery() << query.lastError().text();
    // Releases the statement before the transaction ends, as one still active can hinder that.
    query.finish();
    endBulkWrite(bulk, ok);
    return ok;
}

bool ObjectDataBase::copyGeneralSettings(ObjectDataBase* source)
{
    if (!source) {
        qWarning() << Q_FUNC_INFO << "no source database";
        return false;
    }
    // Read everything first: the source may be this database.
    QList<QPair<QString, QString>> general;
    for (const QString& item : source->getGeneralSettingItems())
        general.append({item, source->getGeneralSetting(item)});
    QList<QPair<QString, QString>> descriptions;
    for (const QString& item : source->getDescriptionSettingItems())
        descriptions.append({item, source->readSetting(QStringLiteral("DescriptionSettings"), item)});

    // Both tables are replaced together, or neither is.
    BulkWrite bulk;
    // Decides how a failure is handled further down: with a rollback at hand the copy stops and is
    // undone, without one it carries on as far as it can.
    const bool canRollBack = beginBulkWrite(bulk, QStringLiteral("copy_general")) && bulk.canRollBack;

    bool ok = executeSql(QStringLiteral("drop table GeneralSettings"))
        && executeSql(QStringLiteral("create table GeneralSettings (item text unique, value text)"));
    QSqlQuery query = newQuery();
    // Without a rollback the rows are tried even after a failed drop or create, since the table
    // may still be there to take them.
    if (ok || !canRollBack) {
        for (const auto& entry : qAsConst(general))
            queryExec(query, QStringLiteral("insert into GeneralSettings values(?,?)"), {entry.first, entry.second});
    }
    // The check of ok comes first, so a failure with GeneralSettings leaves the old
    // DescriptionSettings undropped.
    ok = ok && executeSql(QStringLiteral("drop table DescriptionSettings"))
        && executeSql(QStringLiteral("create table DescriptionSettings (item text unique, value text)"));
    if (ok || !canRollBack) {
        for (const auto& entry : qAsConst(descriptions))
            queryExec(query, QStringLiteral("insert into DescriptionSettings values(?,?)"),
                      {entry.first, entry.second});
    }
    query.finish();
    // A failure that can be rolled back passes false. One that cannot passes true, which keeps
    // what was written, and the caller still gets false.
    endBulkWrite(bulk, ok || !canRollBack);
    return ok;
}

namespace {

// What the user set in an object that a take-over refreshes: its
// description and the sub-objects marked as changed by the user.
struct UserValues
{
    QString description;
    // Keyed by sub-index; sub-objects without the changedbyuser mark are left out and so take the
    // source's values.
    QHash<quint8, ObjectDataBase::SUBINDEX_DATA_T> changedSubs;
};

UserValues readUserValues(ObjectDataBase* db, quint8 line, quint16 index)
{
    UserValues values;
    ObjectDataBase::INDEX_DATA_T object;
    db->getIndexData(line, index, object);
    values.description = object.description;
    for (quint8 sub : db->getSubIndices(line, index, 0)) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        if (db->getSubIndexData(line, index, sub, data) && data.changedbyuser)
            values.changedSubs.insert(sub, data);
    }
    return values;
}

// Writes the source's object with the user's values over the target's.
void writeKeepingUserValues(ObjectDataBase* target, ObjectDataBase* source, quint8 sourceLine, quint16 sourceIndex,
                            quint8 targetLine, quint16 targetIndex, const UserValues& user)
{
    ObjectDataBase::INDEX_DATA_T record;
    // Leaves before any write, so the target's object stays as it is when the source has none.
    if (!source->getIndexData(sourceLine, sourceIndex, record))
        return;
    record.description = user.description;
    target->addIndex(targetLine, targetIndex, record);

    const QList<quint8> sourceSubs = source->getSubIndices(sourceLine, sourceIndex, 0);
    for (quint8 sub : sourceSubs) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        if (!source->getSubIndexData(sourceLine, sourceIndex, sub, data))
            continue;
        const auto changed = user.changedSubs.constFind(sub);
        // Only the default value, the description and the mark come from the user; the other
        // fields follow the source. If the user set a default of 5 where the source has 0, 5 is
        // written.
        if (changed != user.changedSubs.constEnd()) {
            data.defaultvalue = changed->defaultvalue;
            data.description = changed->description;
            data.changedbyuser = true;
        }
        target->addSubIndex(targetLine, targetIndex, sub, data);
    }
    // Removes what the source no longer has, including sub-objects the user changed: with 0 to 3
    // in the target and 0 to 2 in the source, 3 is deleted.
    const QList<quint8> targetSubs = target->getSubIndices(targetLine, targetIndex, 0);
    for (quint8 sub : targetSubs) {
        if (!sourceSubs.contains(sub))
            target->deleteSubIndex(targetLine, targetIndex, sub, false);
    }
}

} // namespace

// Both databases use the same line number, and objects below 0x1000 are not considered. The order
// is fixed: read the user's values, delete, write the source's objects, then copy the settings.
bool ObjectDataBase::takeOverEnergyBusDevice(ObjectDataBase* source, quint8 line)
{
    if (!source) {
        qWarning() << Q_FUNC_INFO << "no source database";
        return false;
    }
    const QList<quint16> own = getIndices(line, 0x1000, 0xFFFF);
    const QList<quint16> theirs = source->getIndices(line, 0x1000, 0xFFFF);
    const QSet<quint16> ownSet(own.cbegin(), own.cend());
    const QSet<quint16> theirSet(theirs.cbegin(), theirs.cend());

    // Sub-object 0 stands for the whole object in this test.
    auto createdByWizard = [&](quint16 index) {
        SUBINDEX_DATA_T sub;
        getSubIndexData(line, index, 0, sub);
        return sub.wizardsource == kEnergyBusWizard;
    };
    auto deviceClass = [&](quint16 index) {
        INDEX_DATA_T object;
        getIndexData(line, index, object);
        return object.device_class;
    };

    // The user's values of every object that the source refreshes are read
    // before anything is deleted, so that a deleted and rewritten object
    // (an RPDO, a TPDO with a device class) keeps them too.
    QHash<quint16, UserValues> userValues;
    for (quint16 index : theirs) {
        if (ownSet.contains(index))
            userValues.insert(index, readUserValues(this, line, index));
    }

    // The range decides the rule. From 0x1400 to 0x17FF the class "rpdo" is enough, and from
    // 0x1800 to 0x1BFF any class, even if the source has the object. Elsewhere only objects
    // missing from the source go, and in 0x1002 to 0x10FF and from 0x6000 up they must also carry
    // the wizard's number. Thus 0x1010 without that number stays, as does everything from 0x2000
    // to 0x5FFF.
    QList<quint16> doomed;
    for (quint16 index : own) {
        bool remove = false;
        if (index <= 0x1001 || (index >= 0x1100 && index <= 0x13FF) || (index >= 0x1C00 && index <= 0x1FFF))
            remove = !theirSet.contains(index);
        else if (index <= 0x10FF)
            remove = createdByWizard(index) && !theirSet.contains(index);
        else if (index <= 0x17FF)
            remove = deviceClass(index) == QLatin1String("rpdo");
        else if (index <= 0x1BFF)
            remove = !deviceClass(index).isEmpty();
        else if (index >= 0x6000)
            remove = createdByWizard(index) && !theirSet.contains(index);
        if (remove)
            doomed << index;
    }
    for (quint16 index : qAsConst(doomed))
        deleteIndex(line, index, false);

    // An object that was here before gets the user's values back, even if it was just deleted; one
    // new to this line is copied as the source has it.
    for (quint16 index : theirs) {
        const auto user = userValues.constFind(index);
        if (user != userValues.constEnd())
            writeKeepingUserValues(this, source, line, index, line, index, *user);
        else
            copyIndexFrom(source, line, index, line, index, true);
    }

    // Settings are overwritten item by item, so items that only this database has remain.
    for (const QString& item : source->getEnergyBusSettingItems())
        setEnergyBusSetting(item, source->getEnergyBusSetting(item));
    return true;
}

bool ObjectDataBase::copyIndexKeepingUserValues(ObjectDataBase* source, quint8 sourceLine, quint16 sourceIndex,
                                                quint8 targetLine, quint16 targetIndex)
{
    if (!source || !source->existsIndex(sourceLine, sourceIndex))
        return false;
    // The user's values are an argument and so are read in full before the call writes to the
    // target.
    writeKeepingUserValues(this, source, sourceLine, sourceIndex, targetLine, targetIndex,
                           readUserValues(this, targetLine, targetIndex));
    return true;
}
