// CANopen objects and sub-objects of a line: the records, the row operations
// and the two read caches.

#include "objectdatabase.h"
#include "projectsnapshot.h"
#include "rowrecords.h"
#include "sqlitestatement.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>

#include <iterator>

using RowRecords::flagAt;
using RowRecords::intAt;
using RowRecords::longAt;
using RowRecords::textAt;
using RowRecords::uintAt;

namespace {

// Packs an object index and a sub-index into one number, the sub-index in the low byte: index
// 0x1018 with sub 2 gives 0x101802. Keys therefore sort by index first and then by sub, and `key &
// 0xFF` gives the sub back, which replaceIndex relies on when it writes the sub-objects of a map.
constexpr quint32 subCacheKey(quint16 index, quint8 sub)
{
    return quint32(index) * 256u + sub;
}

constexpr quint32 denotationKey(quint8 line, quint16 index, quint8 sub)
{
    return quint32(index) * 65536u + quint32(line) * 256u + sub;
}

// How often a cache fill is retried when writes land while it reads.
constexpr int cacheFillAttempts = 3;

// readIndexFields reads these columns by position, from name at 0 to metadata at 7. A column
// added, removed or moved here must be changed there in the same step, or values land in the wrong
// fields without an error.
const char indexColumns[] = "name,datatype,objecttype,description,category,device_class,fwsupported,metadata";
// The positions 0 (name) to 28 (metadata) are fixed in readSubIndexFields. readSubObjects appends
// objectindex and subindex behind the list and reads them at 29 and 30, so a new column here
// shifts those two as well.
const char subIndexColumns[] =
    "name,datatype,accesstype,allowedaccesstypes,currentvalue, defaultineds,defaultvalue,description,"
    "implementation,limitineds, lowlimit,pdomapping,refuseread,refusewrite,size,uplimit,varname,category,"
    "writedefaulttoeds, cyclicread, dcfcomponent,changedbyuser,wizardsource,denotation,sharedlines, managedbytql, "
    "signalid, nvstorage, metadata";

// The metadata column as decodeMetaData(row.value(column)) reads it; the
// usual integer 0 of a row without metadata is read without a QVariant.
void readSubMetadataColumn(const QSqlQuery& row, int column, QMap<QString, QString>& metadata)
{
    // Overload resolution prefers this plain function for a QSqlQuery; the other row types take
    // the template below, which can ask for the type of the column before it fetches the value.
    ObjectDataBase::decodeMetaData(row.value(column), metadata);
}
template <typename Direct>
void readSubMetadataColumn(const Direct& row, int column, QMap<QString, QString>& metadata)
{
    // An integer's digits are never a valid blob: it stands for none.
    if (row.columnType(column) == SqliteStatement::Integer)
        metadata.clear();
    else
        ObjectDataBase::decodeMetaData(row.value(column), metadata);
}

// An empty map is stored as the integer 0 and not as an encoded blob. That is the value the direct
// reader above recognises by its column type alone, so rows without metadata cost no decoding.
QVariant metadataColumn(const QMap<QString, QString>& metadata)
{
    if (metadata.isEmpty())
        return QVariant(0);
    return QVariant(ObjectDataBase::encodeMetaData(metadata));
}


// Row statements of the object tables; lineStatement makes each once per
// thread and line.
const char subObjectRowStatement[] =
    "insert or replace into SubObjects%1 (objectindex, subindex, name, datatype, accesstype, "
    "defaultvalue, currentvalue, pdomapping, lowlimit, uplimit, size, defaultineds, limitineds, "
    "refuseread, refusewrite, allowedaccesstypes, implementation, varname, description, category, "
    "writedefaulttoeds, cyclicread, dcfcomponent, changedbyuser, wizardsource, denotation, "
    "sharedlines, managedbytql, signalid, nvstorage, metadata) "
    "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
// Asked by writeIndexRow before each write, because an insert and an update treat the metadata
// column differently.
const char objectExistsStatement[] = "select objectindex from Objects%1 where objectindex = ?";
// Takes nine values, the object index first. The two update statements below need the index last,
// for their where clause, so writeIndexRow builds its value list differently for each case.
const char objectInsertStatement[] = "insert into Objects%1 (objectindex, name, datatype, objecttype, description, "
                                     "category, device_class, fwsupported, metadata) values(?,?,?,?,?,?,?,?,?)";
// An empty map keeps the metadata the row already has.
const char objectUpdateStatement[] = "update Objects%1 set name = ?, datatype = ?, objecttype = ?, description = ?, "
                                     "category = ?, device_class = ?, fwsupported = ? where objectindex = ?";
// Used when the caller brings metadata: it is set together with the other columns and replaces
// what the row held.
const char objectUpdateMetadataStatement[] =
    "update Objects%1 set name = ?, datatype = ?, objecttype = ?, description = ?, "
    "category = ?, device_class = ?, fwsupported = ?, metadata = ? where objectindex = ?";

} // namespace

// ---- records -------------------------------------------------------------------

bool ObjectDataBase::SUBINDEX_DATA_T::operator==(const SUBINDEX_DATA_T& other) const
{
    // The variable name is compared after simplified(), so "a  b " equals "a b", while the other
    // texts must match exactly. The allowed access types, denotation, managedbytql and signalid
    // take no part: records that differ only there compare equal.
    return name == other.name && datatype == other.datatype && accesstype == other.accesstype
        && defaultvalue == other.defaultvalue && currentvalue == other.currentvalue
        && pdomapping == other.pdomapping && lowlimit == other.lowlimit && uplimit == other.uplimit
        && size == other.size && defaultineds == other.defaultineds && limitineds == other.limitineds
        && refuseread == other.refuseread && refusewrite == other.refusewrite
        && implementation == other.implementation && sharedlines == other.sharedlines
        && description == other.description && varname.simplified() == other.varname.simplified()
        && category == other.category && writedefaulttoeds == other.writedefaulttoeds
        && changedbyuser == other.changedbyuser && wizardsource == other.wizardsource
        && nvstorage == other.nvstorage && dcfcomponent == other.dcfcomponent && cyclicread == other.cyclicread
        && metadata == other.metadata;
}

// ---- helpers -------------------------------------------------------------------

void ObjectDataBase::emitObjectChange(ChangeType type, quint8 line, quint16 index, quint8 sub)
{
    ChangeSet change;
    change.type = type;
    change.line = line;
    change.index = index;
    change.subIndex = sub;
    // Slots connected directly run inside this emit, on the thread of the caller. The writers
    // below therefore call this method only after the block that holds mSubCacheMutex has ended.
    emit updateNotify(change);
}

// Turns the texts of a record into ids of the strings table, which is what the object rows store.
// The slot `third` carries the device class for an object and the denotation for a sub-object, so
// one id type serves both tables. The row writers check the result with valid().
ObjectDataBase::ObjectStringIds ObjectDataBase::internIndexStrings(const INDEX_DATA_T& data)
{
    ObjectStringIds ids;
    ids.description = getStringId(data.description);
    ids.name = getStringId(data.name);
    ids.third = getStringId(data.device_class);
    return ids;
}

// The same for a sub-object, with the denotation in the third slot. addSubIndices and replaceIndex
// call it before they open their transaction.
ObjectDataBase::ObjectStringIds ObjectDataBase::internSubIndexStrings(const SUBINDEX_DATA_T& data)
{
    ObjectStringIds ids;
    ids.description = getStringId(data.description);
    ids.name = getStringId(data.name);
    ids.third = getStringId(data.denotation);
    return ids;
}

// Inserts the object, or updates it in place when the row exists. An update, unlike an insert or
// replace, can leave a column alone, and that is how a record with an empty metadata map keeps the
// metadata already stored. `function` is the name of the calling method and serves only the log
// output.
bool ObjectDataBase::writeIndexRow(quint8 line, quint16 index, const INDEX_DATA_T& data,
                                   const ObjectStringIds& ids, const char* function)
{
    // Without valid ids nothing is written: the row would point at texts that are not there.
    if (!ids.valid()) {
        qDebug() << function << "cannot store the texts of object" << index << "of line" << line;
        return false;
    }

    bool exists = false;
    // A failed lookup ends the write. Taken for "no such row", it would lead to an insert for an
    // object that may already exist.
    if (!selectsRow(lineStatement(objectExistsStatement, line), {int(index)}, &exists))
        return false;

    // The values are bound by position, so each branch must follow the column order of the
    // statement that is chosen below.
    QVariantList values;
    if (exists) {
        values << ids.name << data.datatype << int(data.objecttype) << ids.description << int(data.category)
               << ids.third << int(data.fwsupported);
        // Metadata sits between the seven common values and the index, as in
        // objectUpdateMetadataStatement. The list then has nine values, without metadata eight.
        if (!data.metadata.isEmpty())
            values << encodeMetaData(data.metadata);
        values << index;
    } else {
        values << index << ids.name << data.datatype << int(data.objecttype) << ids.description
               << int(data.category) << ids.third << int(data.fwsupported) << metadataColumn(data.metadata);
    }
    // This choice must mirror the branches above: a new row takes the insert with nine values, an
    // existing one without metadata the update with eight, and one with metadata the update with
    // nine. If the two drift apart, the number or the order of the bound values no longer fits.
    const QString& statement = lineStatement(!exists                     ? objectInsertStatement
                                             : data.metadata.isEmpty() ? objectUpdateStatement
                                                                       : objectUpdateMetadataStatement,
                                             line);
    QString error;
    if (!execPrepared(statement, values, {}, &error)) {
        qDebug() << function << error;
        return false;
    }
    return true;
}

// Writes the whole row with one insert or replace, so no lookup comes first. A replaced row is
// lost entirely: an empty metadata map is stored as 0 here, where writeIndexRow would keep the old
// metadata. Callers that change one field must pass a complete record.
bool ObjectDataBase::writeSubIndexRow(quint8 line, quint16 index, quint8 sub, const SUBINDEX_DATA_T& data,
                                      const ObjectStringIds& ids, const char* function)
{
    // Refused before the statement runs, so an existing row stays as it was.
    if (!ids.valid()) {
        qDebug() << function << "cannot store the texts of sub-object" << index << sub << "of line" << line;
        return false;
    }

    const QString& statement = lineStatement(subObjectRowStatement, line);
    // The 31 values follow the column list of subObjectRowStatement, which is not the order of
    // subIndexColumns used for reading. The flags are passed as int, so they are stored as 0 or 1.
    const QVariantList values = {index,
                                 sub,
                                 ids.name,
                                 data.datatype,
                                 data.accesstype,
                                 data.defaultvalue,
                                 data.currentvalue,
                                 uint(data.pdomapping.toUInt()),
                                 data.lowlimit,
                                 data.uplimit,
                                 data.size,
                                 int(data.defaultineds),
                                 int(data.limitineds),
                                 int(data.refuseread),
                                 int(data.refusewrite),
                                 data.allowedaccesstypes,
                                 data.implementation,
                                 data.varname,
                                 ids.description,
                                 quint8(data.category),
                                 data.writedefaulttoeds,
                                 int(data.cyclicread),
                                 int(data.dcfcomponent),
                                 int(data.changedbyuser),
                                 data.wizardsource,
                                 ids.third,
                                 int(data.sharedlines),
                                 int(data.managedbytql),
                                 data.signalid,
                                 int(data.nvstorage),
                                 metadataColumn(data.metadata)};
    QString error;
    if (!execPrepared(statement, values, {}, &error)) {
        qDebug() << function << error;
        return false;
    }
    return true;
}

// Fills the plain fields and returns the ids of the three texts unresolved. Splitting the two
// steps lets a caller read many rows first and look up the texts later; readIndexRecord does both
// at once. A text field of `data` keeps its old content until resolveIndexTexts has run.
template <typename Row>
ObjectDataBase::ObjectTextIds ObjectDataBase::readIndexFields(const Row& query, INDEX_DATA_T& data)
{
    data.datatype = quint16(uintAt(query, 1));
    data.objecttype = CANopen::ObjectCode(intAt(query, 2));
    data.category = CANopen::ObjectCategory(intAt(query, 4));
    data.fwsupported = flagAt(query, 6);
    readSubMetadataColumn(query, 7, data.metadata);
    // Columns 0, 3 and 5 are name, description and device class, each an id and not the text
    // itself.
    return {uintAt(query, 0), uintAt(query, 3), uintAt(query, 5)};
}

// The template bodies are in this source file, so a row type that other sources use has to be
// instantiated explicitly here; otherwise the program does not link. The same holds for the
// instantiations further down.
template ObjectDataBase::ObjectTextIds ObjectDataBase::readIndexFields(const RowRecords::MappedRow&, INDEX_DATA_T&);

// Takes the map of texts as an argument, so that a loop over many rows can work with one copy of
// the string cache and need not fetch it again for each row.
void ObjectDataBase::resolveIndexTexts(const ObjectTextIds& ids, INDEX_DATA_T& data, const QHash<quint32, QString>& texts)
{
    data.name = cachedString(texts, ids.name);
    data.description = cachedString(texts, ids.description);
    data.device_class = cachedString(texts, ids.third);
}

// Reads a row completely, texts included. It works for any row type that the RowRecords accessors
// and readSubMetadataColumn accept, provided that the row begins with the columns of indexColumns.
template <typename Row>
void ObjectDataBase::readIndexRecord(const Row& query, INDEX_DATA_T& data, const QHash<quint32, QString>& texts)
{
    resolveIndexTexts(readIndexFields(query, data), data, texts);
}

template void ObjectDataBase::readIndexRecord(const QSqlQuery&, INDEX_DATA_T&, const QHash<quint32, QString>&);
template void ObjectDataBase::readIndexRecord(const SqliteStatement&, INDEX_DATA_T&, const QHash<quint32, QString>&);

// The counterpart of readIndexFields for sub-objects. The positions are those of subIndexColumns;
// 0, 7 and 23 are skipped in the body because they hold text ids, which are returned for
// resolveSubIndexTexts.
template <typename Row>
ObjectDataBase::ObjectTextIds ObjectDataBase::readSubIndexFields(const Row& query, SUBINDEX_DATA_T& data)
{
    data.datatype = quint16(uintAt(query, 1));
    data.accesstype = textAt(query, 2);
    data.allowedaccesstypes = textAt(query, 3);
    data.currentvalue = textAt(query, 4);
    data.defaultineds = flagAt(query, 5);
    data.defaultvalue = textAt(query, 6);
    data.implementation = quint8(uintAt(query, 8));
    data.limitineds = flagAt(query, 9);
    data.lowlimit = textAt(query, 10);
    data.pdomapping = PDOMapping(intAt(query, 11));
    data.refuseread = flagAt(query, 12);
    data.refusewrite = flagAt(query, 13);
    data.size = uintAt(query, 14);
    data.uplimit = textAt(query, 15);
    data.varname = textAt(query, 16);
    data.category = CANopen::ObjectCategory(intAt(query, 17));
    // Only the low byte is kept, whatever integer the column holds: 257 becomes 1 and -1 becomes
    // 255.
    data.writedefaulttoeds = quint8(longAt(query, 18) & 0xFF);
    data.cyclicread = flagAt(query, 19);
    data.dcfcomponent = flagAt(query, 20);
    data.changedbyuser = flagAt(query, 21);
    data.wizardsource = quint16(uintAt(query, 22));
    data.sharedlines = flagAt(query, 24);
    data.managedbytql = flagAt(query, 25);
    data.signalid = uintAt(query, 26);
    data.nvstorage = flagAt(query, 27);
    readSubMetadataColumn(query, 28, data.metadata);
    // Name, description and denotation, in the order in which resolveSubIndexTexts assigns them.
    return {uintAt(query, 0), uintAt(query, 7), uintAt(query, 23)};
}

template ObjectDataBase::ObjectTextIds ObjectDataBase::readSubIndexFields(const RowRecords::MappedRow&, SUBINDEX_DATA_T&);

void ObjectDataBase::resolveSubIndexTexts(const ObjectTextIds& ids, SUBINDEX_DATA_T& data,
                                          const QHash<quint32, QString>& texts)
{
    data.name = cachedString(texts, ids.name);
    data.description = cachedString(texts, ids.description);
    data.denotation = cachedString(texts, ids.third);
}

template <typename Row>
void ObjectDataBase::readSubIndexRecord(const Row& query, SUBINDEX_DATA_T& data, const QHash<quint32, QString>& texts)
{
    resolveSubIndexTexts(readSubIndexFields(query, data), data, texts);
}

template void ObjectDataBase::readSubIndexRecord(const QSqlQuery&, SUBINDEX_DATA_T&, const QHash<quint32, QString>&);
template void ObjectDataBase::readSubIndexRecord(const SqliteStatement&, SUBINDEX_DATA_T&, const QHash<quint32, QString>&);

// Loads the sub-objects of one object, or of the line when `wholeLine` is set, into a map keyed by
// subCacheKey. If the statement fails, `subs` keeps its old content, since it is cleared only once
// the query has run. An object without sub-objects is no failure: the map is empty and the result
// true.
bool ObjectDataBase::readSubObjects(quint8 line, quint16 index, bool wholeLine, SubObjectMap& subs)
{
    QString statement = QStringLiteral("select %1, objectindex, subindex from SubObjects%2")
                            .arg(QLatin1String(subIndexColumns))
                            .arg(line);
    if (!wholeLine)
        statement += QStringLiteral(" where objectindex = %1").arg(index);

    QSqlQuery query = newQuery();
    // The rows are visited once from first to last, so the driver does not need to keep those
    // already read.
    query.setForwardOnly(true);
    if (!queryExec(query, statement)) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        return false;
    }
    subs.clear();
    // One copy of the string cache serves the whole loop; fetched inside it, the copy would be
    // asked for again at each row.
    const QHash<quint32, QString> texts = stringCacheCopy();
    while (query.next()) {
        SUBINDEX_DATA_T data;
        readSubIndexRecord(query, data, texts);
        // The record takes up columns 0 to 28, so the object index is at 29 and the sub-index at
        // 30.
        subs.insert(subCacheKey(quint16(query.value(29).toUInt()), quint8(query.value(30).toUInt())), data);
    }
    return true;
}

// Savepoints nest inside a transaction a caller may already hold; each
// objects transaction has a name of its own.
bool ObjectDataBase::beginObjectsTransaction(ObjectsTransaction& transaction)
{
    transaction.savepoint = std::make_unique<Savepoint>(this, Savepoint::uniqueName(QStringLiteral("ozl_objects")));
    return transaction.savepoint->isOpen();
}

// Closes the savepoint in either case but returns true only when a commit was asked for and
// worked. After a rollback the result is false, so a caller whose own step failed can pass its
// flag in and simply return on false.
bool ObjectDataBase::endObjectsTransaction(ObjectsTransaction& transaction, bool commit)
{
    if (!transaction.savepoint || !transaction.savepoint->isOpen())
        return false;
    bool ok = false;
    if (commit)
        ok = transaction.savepoint->release();
    else
        transaction.savepoint->rollback();
    transaction.savepoint.reset();
    // Rows the snapshot may have taken are gone again.
    if (!ok)
        dropSnapshotParts(ProjectSnapshot::AllParts, -1);
    return ok;
}

// ---- cache upkeep ----------------------------------------------------------------

void ObjectDataBase::updateCachedSubIndex(quint8 line, quint16 index, quint8 sub, const SUBINDEX_DATA_T* data)
{
    QMutexLocker locker(&mSubCacheMutex);
    // The counter goes up even when nothing is cached for this place. A fill that is reading rows
    // at this moment compares it before and after, and so notices a write which its rows may not
    // contain.
    ++mSubCacheWrites;
    auto lineIt = mSubCache.find(line);
    // Only entries already present are changed or removed. A new sub-object is not added to the
    // cache; getSubIndexData finds it in the database because a miss there does not count as
    // "absent".
    if (lineIt != mSubCache.end()) {
        auto it = lineIt->find(subCacheKey(index, sub));
        if (it != lineIt->end()) {
            if (data)
                *it = *data;
            else
                lineIt->erase(it);
        }
    }
    auto denotation = mSubDenotationCache.find(denotationKey(line, index, sub));
    if (denotation != mSubDenotationCache.end()) {
        // The same rule as in cacheAllSubDenotations: the denotation is shown if there is one,
        // else the name. Both places must agree, or the display name would depend on whether it
        // came from a fill or from an edit.
        if (data)
            *denotation = data->denotation.isEmpty() ? data->name : data->denotation;
        else
            mSubDenotationCache.erase(denotation);
    }
}

// Drops the cached records and display names of one object, whatever sub-objects it had. The
// caller need not know which ones existed, which suits deleteIndex and replaceIndex, where the
// rows are already gone or exchanged.
void ObjectDataBase::forgetCachedIndex(quint8 line, quint16 index)
{
    QMutexLocker locker(&mSubCacheMutex);
    ++mSubCacheWrites;
    auto lineIt = mSubCache.find(line);
    // The counter is a uint because a quint8 would wrap from 255 to 0 and the loop would never
    // end.
    for (uint sub = 0; sub < 256; ++sub) {
        if (lineIt != mSubCache.end())
            lineIt->remove(subCacheKey(index, quint8(sub)));
        mSubDenotationCache.remove(denotationKey(line, index, quint8(sub)));
    }
}

// ---- writers ---------------------------------------------------------------------

bool ObjectDataBase::addIndex(quint8 line, quint16 index, INDEX_DATA_T data)
{
    if (isBlocked())
        return false;
    bool ok = false;
    {
        // The guard covers the write alone. The block ends before refreshSnapshotObject is called,
        // an order that the other writers with such a guard keep as well.
        const SnapshotUpkeep upkeep;
        const ObjectStringIds ids = internIndexStrings(data);
        ok = writeIndexRow(line, index, data, ids, Q_FUNC_INFO);
    }
    refreshSnapshotObject(line, index);
    emitObjectChange(IndexChanged, line, index);
    return ok;
}

bool ObjectDataBase::addSubIndex(quint8 line, quint16 index, quint8 sub, SUBINDEX_DATA_T data)
{
    if (isBlocked())
        return false;
    bool ok = false;
    {
        const SnapshotUpkeep upkeep;
        const ObjectStringIds ids = internSubIndexStrings(data);
        ok = writeSubIndexRow(line, index, sub, data, ids, Q_FUNC_INFO);
    }
    refreshSnapshotSub(line, index, sub);
    // The cache follows only a write that succeeded; otherwise it would hand out a record the
    // table does not hold.
    if (ok)
        updateCachedSubIndex(line, index, sub, &data);
    emitObjectChange(SubIndexChanged, line, index, sub);
    return ok;
}

// Writes many sub-objects, possibly of several objects and lines, as one unit: either all rows are
// stored or none. An empty list is a success and opens no transaction. Unlike addSubIndex it sends
// no updateNotify.
bool ObjectDataBase::addSubIndices(QList<SubEntry> entries)
{
    if (isBlocked())
        return false;
    if (entries.isEmpty())
        return true;

    // Texts first: a rollback must not take Strings rows that the string
    // caches already hand out.
    QList<ObjectStringIds> ids;
    ids.reserve(entries.size());
    for (const SubEntry& entry : qAsConst(entries))
        ids.append(internSubIndexStrings(entry.data));

    ObjectsTransaction transaction;
    if (!beginObjectsTransaction(transaction))
        return false;
    bool ok = true;
    // Stops at the first row that fails. With three entries and a failure at the second, the third
    // is not tried and endObjectsTransaction takes the first back.
    for (int i = 0; i < entries.size() && ok; ++i) {
        const SubEntry& entry = entries.at(i);
        ok = writeSubIndexRow(entry.line, entry.index, entry.subIndex, entry.data, ids.at(i), Q_FUNC_INFO);
    }
    if (!endObjectsTransaction(transaction, ok))
        return false;

    // The caches are updated only after the commit. Done inside the loop above, they would keep
    // records that a rollback had removed from the table.
    for (const SubEntry& entry : qAsConst(entries))
        updateCachedSubIndex(entry.line, entry.index, entry.subIndex, &entry.data);
    return true;
}

// Deletes the sub-object rows, then the object row and, unless told to keep them, the connections.
// It opens no transaction of its own and stops at the first failure, so it can leave part of the
// work done; replaceIndex and deleteIndex call it inside an objects transaction, which undoes
// that.
bool ObjectDataBase::deleteIndexRows(quint8 line, quint16 index, bool keepConnections)
{
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("delete from SubObjects%2 where objectindex = %1").arg(index).arg(line))) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        return false;
    }
    if (!queryExec(query, QStringLiteral("delete from Objects%2 where objectindex = %1").arg(index).arg(line))) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        return false;
    }
    // deleteIndex passes true here and removes connections itself after its commit, while
    // replaceIndex passes false, so the connections of the object it overwrites go in the same
    // transaction.
    if (keepConnections)
        return true;
    // An object can be the producing or the consuming end of a connection, so both ends are
    // searched. Line and index must match together, as the same index may occur in several lines.
    return queryExec(query, QStringLiteral("delete from Connections where prodnode = %1 AND prodindex = %2")
                                .arg(line)
                                .arg(index))
        && queryExec(query, QStringLiteral("delete from Connections where connode = %1 AND conindex = %2")
                                .arg(line)
                                .arg(index));
}

bool ObjectDataBase::deleteIndex(quint8 line, quint16 index, bool keepConnections)
{
    if (isBlocked())
        return false;
    ObjectsTransaction transaction;
    if (!beginObjectsTransaction(transaction))
        return false;
    // The object and its sub-objects go together or not at all; the
    // connections are removed on their own below, as removeConnections does.
    bool removed = false;
    {
        const SnapshotUpkeep upkeep;
        removed = deleteIndexRows(line, index, true);
    }
    if (!endObjectsTransaction(transaction, removed))
        return false;
    // Snapshot and cache are brought up to date before the signal goes out, so that a slot which
    // asks for the object right away does not get the deleted one.
    refreshSnapshotObject(line, index);
    forgetCachedIndex(line, index);
    if (!keepConnections)
        removeConnections(line, index);
    emitObjectChange(IndexRemoved, line, index);
    return true;
}

bool ObjectDataBase::deleteSubIndex(quint8 line, quint16 index, quint8 sub, bool keepConnections)
{
    if (isBlocked())
        return false;
    // Has to be asked before the delete, since afterwards it cannot be told whether there was a
    // row. Deleting a sub-object that does not exist still succeeds but is not announced.
    const bool existed = existsSubIndex(line, index, sub);
    QSqlQuery query = newQuery();
    bool ok = false;
    {
        const SnapshotUpkeep upkeep;
        ok = queryExec(query, QStringLiteral("delete from SubObjects%1 where objectindex = %2 and subindex = %3")
                                  .arg(line)
                                  .arg(index)
                                  .arg(sub));
    }
    refreshSnapshotSub(line, index, sub);
    if (ok)
        updateCachedSubIndex(line, index, sub, nullptr);
    else
        qDebug() << Q_FUNC_INFO << query.lastError().text();
    if (!keepConnections && !isBlocked()) {
        // The producing end is removed here, the consuming end by removeConsumerConnection. Both
        // match the exact sub-index, so connections of the other sub-objects stay.
        queryExec(query, QStringLiteral("delete from Connections where prodnode = %1 AND prodindex = %2 AND prodsub = %3")
                             .arg(line)
                             .arg(index)
                             .arg(sub));
        removeConsumerConnection(line, index, sub);
    }
    if (existed)
        emitObjectChange(SubIndexRemoved, line, index, sub);
    return ok;
}

// Removes connections of every sub-index of the object, on the producing side first and then on
// the consuming side. It touches no object rows, so it can be used on its own.
bool ObjectDataBase::removeConnections(quint8 line, quint16 index)
{
    if (isBlocked())
        return false;
    QSqlQuery query = newQuery();
    queryExec(query, QStringLiteral("delete from Connections where prodnode = %1 AND prodindex = %2").arg(line).arg(index));
    return queryExec(query,
                     QStringLiteral("delete from Connections where connode = %1 AND conindex = %2").arg(line).arg(index));
}

// Removes only connections in which this sub-object is the consumer; those it produces for others
// stay.
bool ObjectDataBase::removeConsumerConnection(quint8 line, quint16 index, quint8 sub)
{
    if (isBlocked())
        return false;
    QSqlQuery query = newQuery();
    const bool ok = queryExec(query, QStringLiteral("delete from Connections where connode = %1 AND conindex = %2 AND consub = %3")
                                         .arg(line)
                                         .arg(index)
                                         .arg(sub));
    if (!ok)
        qDebug() << Q_FUNC_INFO << connection().lastError().text();
    return ok;
}

void ObjectDataBase::setIndexName(quint8 line, quint16 index, QString name)
{
    if (isBlocked() || !existsIndex(line, index))
        return;
    // The row stores the id of the name. A negative id means the text could not be stored, and the
    // old name is then kept.
    const int id = getStringId(name);
    if (id < 0)
        return;
    QSqlQuery query = newQuery();
    {
        const SnapshotUpkeep upkeep;
        if (!queryExec(query, QStringLiteral("update Objects%1 set name=%2 where ((objectindex = %3))").arg(line).arg(id).arg(index)))
            qDebug() << Q_FUNC_INFO << query.lastError().text();
    }
    refreshSnapshotObject(line, index);
}

// Changes the name column alone, so the other fields and the metadata stay as they are. The work
// afterwards keeps two caches in step: the record in mSubCache gets the new name, while the
// display name in mSubDenotationCache depends on the stored denotation too.
void ObjectDataBase::setSubIndexName(quint8 line, quint16 index, quint8 sub, QString name)
{
    if (isBlocked() || !existsSubIndex(line, index, sub))
        return;
    const int id = getStringId(name);
    if (id < 0)
        return;
    QSqlQuery query = newQuery();
    bool written = false;
    {
        const SnapshotUpkeep upkeep;
        written = queryExec(query, QStringLiteral("update SubObjects%1 set name=%2 where ((objectindex = %3) and (subindex = %4))")
                                       .arg(line)
                                       .arg(id)
                                       .arg(index)
                                       .arg(sub));
    }
    refreshSnapshotSub(line, index, sub);
    if (!written) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        return;
    }

    // A cached display name follows the new name unless a denotation wins.
    bool denotationCached = false;
    {
        QMutexLocker locker(&mSubCacheMutex);
        ++mSubCacheWrites;
        auto lineIt = mSubCache.find(line);
        if (lineIt != mSubCache.end()) {
            auto it = lineIt->find(subCacheKey(index, sub));
            if (it != lineIt->end())
                it->name = name;
        }
        // Only remembered here and dealt with after the lock is released, because finding the
        // denotation takes a query and the mutex should not be held during it.
        denotationCached = mSubDenotationCache.contains(denotationKey(line, index, sub));
    }
    if (denotationCached) {
        // Starts from the new name, which also serves if the query fails or the denotation is
        // empty. Renamed to "Speed", a sub-object with the denotation "Axis 1" still shows "Axis
        // 1".
        QString display = name;
        if (queryExec(query, QStringLiteral("select denotation from SubObjects%1 where objectindex = %2 and subindex = %3")
                                 .arg(line)
                                 .arg(index)
                                 .arg(sub))
            && query.next()) {
            const QString denotation = getString(query.value(0).toUInt());
            if (!denotation.isEmpty())
                display = denotation;
        }
        QMutexLocker locker(&mSubCacheMutex);
        mSubDenotationCache.insert(denotationKey(line, index, sub), display);
    }
}

// The value meant here is the defaultvalue column, the same one that getSubIndexValue reads. The
// row is updated and not created: for a sub-object that does not exist the statement changes
// nothing, and the method returns true without a signal.
bool ObjectDataBase::setSubIndexValue(quint8 line, quint16 index, quint8 sub, QString value)
{
    if (isBlocked())
        return false;
    // An unchanged value is no write; a changed one is announced like any
    // other edit of a sub-object, so that nobody loses it.
    if (existsSubIndex(line, index, sub) && getSubIndexValue(line, index, sub) == value)
        return true;
    QSqlQuery query = newQuery();
    bool ok = false;
    {
        const SnapshotUpkeep upkeep;
        // The value is bound as a parameter, so quotes or other special characters in it need no
        // escaping. The line is part of the table name, which cannot be bound, and is therefore
        // put into the text.
        ok = queryExec(query, QStringLiteral("update SubObjects%1 set defaultvalue = ? where objectindex = ? and subindex = ?").arg(line),
                       {value, index, sub});
    }
    refreshSnapshotSub(line, index, sub);
    if (!ok) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        return false;
    }
    {
        QMutexLocker locker(&mSubCacheMutex);
        ++mSubCacheWrites;
        auto lineIt = mSubCache.find(line);
        if (lineIt != mSubCache.end()) {
            auto it = lineIt->find(subCacheKey(index, sub));
            if (it != lineIt->end())
                it->defaultvalue = value;
        }
    }
    // Zero affected rows means that no such sub-object exists, so there is no change to announce.
    if (query.numRowsAffected() > 0)
        emitObjectChange(SubIndexChanged, line, index, sub);
    return true;
}

// ---- readers ---------------------------------------------------------------------

const char* ObjectDataBase::indexColumnList()
{
    return indexColumns;
}

// For statements built outside this source. They must select this list first and may append
// columns of their own behind it, as readSubObjects does, if the rows are to be read with
// readSubIndexRecord or readSubIndexFields.
const char* ObjectDataBase::subIndexColumnList()
{
    return subIndexColumns;
}

bool ObjectDataBase::existsIndex(quint8 line, quint16 index)
{
    bool found = false;
    // When readSnapshot returns true, the snapshot has answered, and `found` being false then
    // means that there is no such object. Only when it returns false does the SQL below run. The
    // other readers follow the same pattern.
    if (readSnapshot(ProjectSnapshot::Objects, line,
                     [&](const ProjectSnapshot& s) { found = s.line(line).objects.contains(index); }))
        return found;
    selectsRow(QStringLiteral("select objectindex from Objects%1 where objectindex = ?").arg(line), {int(index)}, &found);
    return found;
}

bool ObjectDataBase::existsSubIndex(quint8 line, quint16 index, quint8 sub)
{
    bool found = false;
    // sub() yields a pointer to the record, or null if there is none; the assignment turns that
    // into true or false.
    if (readSnapshot(ProjectSnapshot::Objects, line, [&](const ProjectSnapshot& s) { found = s.line(line).sub(index, sub); }))
        return found;
    selectsRow(QStringLiteral("select subindex from SubObjects%1 where objectindex = ? and subindex = ?").arg(line),
                 {int(index), int(sub)}, &found);
    return found;
}

// Returns false and leaves `data` alone if the object is not found. Both sources give the same
// result, including what happens to metadata the caller has already put into `data`.
bool ObjectDataBase::getIndexData(quint8 line, quint16 index, INDEX_DATA_T& data)
{
    bool found = false;
    if (readSnapshot(ProjectSnapshot::Objects, line, [&](const ProjectSnapshot& s) {
            const ProjectSnapshot::Line& objects = s.line(line);
            const auto it = objects.objects.constFind(index);
            if (it == objects.objects.cend())
                return;
            found = true;
            // As from SQL: an object without metadata leaves the caller's map.
            const QMap<QString, QString> metadata = data.metadata;
            // Overwrites the whole record, the metadata map too, which is why that map is saved
            // above and put back for an object without metadata of its own.
            data = it->data;
            if (!it->hasMetadata)
                data.metadata = metadata;
        }))
        return found;
    execPrepared(QStringLiteral("select %2 from Objects%1 where objectindex = ?")
                     .arg(line)
                     .arg(QLatin1String(indexColumns)),
                 {int(index)}, [&](QSqlQuery& query) {
                     found = query.next();
                     if (found)
                         readIndexRecord(query, data, stringCacheCopy());
                 });
    return found;
}

// The empty string is returned for a missing object as well as for one with an empty name; use
// existsIndex to tell them apart.
QString ObjectDataBase::getIndexName(quint8 line, quint16 index)
{
    QString name;
    if (readSnapshot(ProjectSnapshot::Objects, line, [&](const ProjectSnapshot& s) {
            const auto it = s.line(line).objects.constFind(index);
            if (it != s.line(line).objects.cend())
                name = it->data.name;
        }))
        return name;
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select name from Objects%2 where objectindex = %1").arg(index).arg(line))
        || !query.next())
        return QString();
    return getString(query.value(0).toUInt());
}

// Tries three sources in turn: the snapshot, the cache filled by cacheAllSubs, and the table. When
// the snapshot can answer, the others are not asked, even if it lacks the sub-object. `data` is
// written only when a record is found.
bool ObjectDataBase::getSubIndexData(quint8 line, quint16 index, quint8 sub, SUBINDEX_DATA_T& data)
{
    bool found = false;
    if (readSnapshot(ProjectSnapshot::Objects, line, [&](const ProjectSnapshot& s) {
            if (const SUBINDEX_DATA_T* record = s.line(line).sub(index, sub)) {
                data = *record;
                found = true;
            }
        }))
        return found;
    {
        // The record is copied while the lock is held, as another thread might change or drop the
        // entry. The block ends before the query, so no other user of the cache has to wait for
        // the database. A miss goes on to the table, since the cached line may hold only one
        // object's sub-objects.
        QMutexLocker locker(&mSubCacheMutex);
        auto lineIt = mSubCache.constFind(line);
        if (lineIt != mSubCache.constEnd()) {
            auto it = lineIt->constFind(subCacheKey(index, sub));
            if (it != lineIt->constEnd()) {
                data = *it;
                return true;
            }
        }
    }
    execPrepared(QStringLiteral("select %2 from SubObjects%1 where objectindex = ? and subindex = ?")
                     .arg(line)
                     .arg(QLatin1String(subIndexColumns)),
                 {int(index), int(sub)}, [&](QSqlQuery& query) {
                     found = query.next();
                     if (found)
                         readSubIndexRecord(query, data, stringCacheCopy());
                 });
    return found;
}

// The cache of display names answers first, so a run that called cacheAllSubDenotations needs
// neither snapshot nor query. Without a cached entry, a missing or empty denotation falls back to
// the name, and a missing sub-object gives an empty string.
QString ObjectDataBase::getSubIndexName(quint8 line, quint16 index, quint8 sub, bool preferDenotation)
{
    {
        QMutexLocker locker(&mSubCacheMutex);
        auto it = mSubDenotationCache.constFind(denotationKey(line, index, sub));
        if (it != mSubDenotationCache.constEnd())
            return *it;
    }
    QString name;
    if (readSnapshot(ProjectSnapshot::Objects, line, [&](const ProjectSnapshot& s) {
            if (const SUBINDEX_DATA_T* record = s.line(line).sub(index, sub))
                name = preferDenotation && !record->denotation.isEmpty() ? record->denotation : record->name;
        }))
        return name;
    QSqlQuery query = newQuery();
    // The denotation column holds a string id, so whether it is empty shows only after getString.
    // That is why the name is fetched by a second query when it is needed.
    if (preferDenotation
        && queryExec(query, QStringLiteral("select denotation from SubObjects%1 where objectindex = %2 and subindex = %3")
                                .arg(line)
                                .arg(index)
                                .arg(sub))
        && query.next()) {
        const QString denotation = getString(query.value(0).toUInt());
        if (!denotation.isEmpty())
            return denotation;
    }
    if (!queryExec(query, QStringLiteral("select name from SubObjects%1 where objectindex = %2 and subindex = %3")
                              .arg(line)
                              .arg(index)
                              .arg(sub))
        || !query.next())
        return QString();
    return getString(query.value(0).toUInt());
}

// Returns 0 both for a missing sub-object and for a failed query.
quint16 ObjectDataBase::getSubIndexDataType(quint8 line, quint16 index, quint8 sub)
{
    quint16 type = 0;
    if (readSnapshot(ProjectSnapshot::Objects, line, [&](const ProjectSnapshot& s) {
            if (const SUBINDEX_DATA_T* record = s.line(line).sub(index, sub))
                type = record->datatype;
        }))
        return type;
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select datatype from SubObjects%1 where objectindex = %2 and subindex = %3")
                              .arg(line)
                              .arg(index)
                              .arg(sub))
        || !query.next())
        return 0;
    return quint16(query.value(0).toLongLong() & 0xFFFF);
}

QString ObjectDataBase::getSubIndexValue(quint8 line, quint16 index, quint8 sub)
{
    QString value;
    if (readSnapshot(ProjectSnapshot::Objects, line, [&](const ProjectSnapshot& s) {
            if (const SUBINDEX_DATA_T* record = s.line(line).sub(index, sub))
                value = record->defaultvalue;
        }))
        return value;
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select defaultvalue from SubObjects%1 where objectindex = %2 and subindex = %3")
                              .arg(line)
                              .arg(index)
                              .arg(sub))
        || !query.next())
        return QString();
    return query.value(0).toString();
}

// Both bounds are included, and the query returns the indices in ascending order. Passing the same
// number twice gives a list with that index or an empty one.
QList<quint16> ObjectDataBase::getIndices(quint8 line, quint16 firstIndex, quint16 lastIndex)
{
    QList<quint16> indices;
    if (readSnapshot(ProjectSnapshot::Objects, line,
                     [&](const ProjectSnapshot& s) { indices = s.line(line).indices(firstIndex, lastIndex); }))
        return indices;
    return selectNumbers<quint16>(QStringLiteral("select objectindex from Objects%1 where objectindex >= %2 and "
                                                 "objectindex <= %3 order by objectindex asc")
                                      .arg(line)
                                      .arg(firstIndex)
                                      .arg(lastIndex));
}

// `firstSub` is included: 0 lists all sub-indices of the object, 1 leaves out sub-index 0.
QList<quint8> ObjectDataBase::getSubIndices(quint8 line, quint16 index, quint8 firstSub)
{
    QList<quint8> subs;
    if (readSnapshot(ProjectSnapshot::Objects, line,
                     [&](const ProjectSnapshot& s) { subs = s.line(line).subIndices(index, firstSub); }))
        return subs;
    return selectNumbers<quint8>(QStringLiteral("select subindex from SubObjects%1 where objectindex = %2 and "
                                                "subindex >= %3 order by subindex asc")
                                     .arg(line)
                                     .arg(index)
                                     .arg(firstSub));
}

// Returns the objects of a line together with their sub-objects. A line that does not exist gives
// an empty list and true; false is left for a failed read, and the list is empty then as well
// because it is cleared at the start.
bool ObjectDataBase::getLineObjects(quint8 line, QList<LineObject>& objects)
{
    objects.clear();
    if (!existsNode(line))
        return true;

    // One function builds the result from either source, the loaded snapshot or the temporary one
    // filled below, so both paths give the same order and content.
    const auto take = [&](const ProjectSnapshot& s) {
        const ProjectSnapshot::Line& source = s.line(line);
        // Sized at once: tens of thousands of records are not copied again
        // while the lists grow.
        objects.reserve(source.objects.size());
        for (auto it = source.objects.cbegin(); it != source.objects.cend(); ++it) {
            LineObject object;
            object.index = it.key();
            object.data = it->data;
            // The sub-objects of a line lie in one map sorted by key, so those of an object form a
            // contiguous range. Its length is counted first to reserve the list in one step.
            const ProjectSnapshot::SubRange subs = source.subsOf(it.key());
            object.subs.reserve(std::distance(subs.begin().at, subs.end().at));
            for (const auto sub : subs)
                object.subs.append(qMakePair(ProjectSnapshot::subIndexOf(sub.key()), *sub));
            objects.append(std::move(object));
        }
    };
    if (readSnapshot(ProjectSnapshot::Objects, line, take))
        return true;
    // The two tables in one statement each, read as the snapshot reads them,
    // their names and descriptions from the strings table at once. (The
    // snapshot's rows hold their texts: a job reading them runs no statement,
    // and so holds no read transaction that a write of the run would wait for.)
    cacheStringsUnlessComplete();
    // A local snapshot that serves only as a container for this call; it is filled from the tables
    // and dropped at the end.
    ProjectSnapshot rows;
    if (!readSnapshotObjects(line, QString(), {}, rows, true))
        return false;
    take(rows);
    return true;
}

// ---- caches ------------------------------------------------------------------------

// Whatever replaces the whole database (create, open, snapshot restore)
// announces DatabaseReloaded; the caches must not outlive the old content.
void ObjectDataBase::watchReloadsForSubCaches()
{
    {
        QMutexLocker locker(&mSubCacheMutex);
        if (mSubCacheWatchesReloads)
            return;
        // Test and set happen under the same lock, so two threads that fill caches at once cannot
        // both go on to connect. A second connection would clear the caches twice for each reload.
        mSubCacheWatchesReloads = true;
    }
    // Connected directly, the caches are emptied on the emitting thread before its emit returns.
    // Through a queued connection, a reader could still get records of the old database in
    // between.
    connect(
        this, &ObjectDataBase::updateNotify, this,
        [this](ObjectDataBase::ChangeSet change) {
            if (change.type == DatabaseReloaded) {
                QMutexLocker locker(&mSubCacheMutex);
                // Raised so that a fill which began before the reload throws its rows away and
                // does not store them into the emptied cache.
                ++mSubCacheWrites;
                mSubCache.clear();
                mSubDenotationCache.clear();
            }
        },
        Qt::DirectConnection);
}

// Fills mSubCache for a line; index 0 stands for the whole line, any other value for that object
// alone. The cached map of the line is replaced and not merged, so after calls for two objects of
// one line only the second is cached.
void ObjectDataBase::cacheAllSubs(quint8 line, quint16 index)
{
    watchReloadsForSubCaches();
    {
        QMutexLocker locker(&mSubCacheMutex);
        // Dropped before the fill, so that an early return or a failed read leaves no old records
        // behind. Readers then simply use the snapshot or the table.
        mSubCache.remove(line);
    }
    // A loaded snapshot answers before the cache would.
    if (index == 0 && readSnapshot(ProjectSnapshot::Objects, line, [](const ProjectSnapshot&) {}))
        return;
    // If a write lands during each of the three attempts, the method gives up and the line stays
    // uncached. That costs speed but not correctness, because getSubIndexData goes to the table on
    // a miss.
    for (int attempt = 0; attempt < cacheFillAttempts; ++attempt) {
        quint64 writesBefore = 0;
        {
            QMutexLocker locker(&mSubCacheMutex);
            // Taken before the rows are read. If it is 7 here and a write raises it to 8
            // meanwhile, the comparison below fails and the rows are read again; taken afterwards,
            // that write would go unnoticed. The lock is not held during the query, so writers are
            // not blocked.
            writesBefore = mSubCacheWrites;
        }
        SubObjectMap subs;
        if (!readSubObjects(line, index, index == 0, subs))
            return;
        QMutexLocker locker(&mSubCacheMutex);
        // A write that landed while the rows were read may be missing from
        // them; read again rather than keep a stale copy.
        if (mSubCacheWrites == writesBefore) {
            // Done under the same lock as the comparison, so no write can slip in between the
            // check and the insert.
            mSubCache.insert(line, subs);
            return;
        }
    }
}

// Stores the text to display for each sub-object, denotation or else name, for getSubIndexName.
// Index 0 again means the whole line. Unlike cacheAllSubs it adds to what is cached, so names of
// other lines and objects stay. It uses the same counter check to keep out stale rows.
void ObjectDataBase::cacheAllSubDenotations(quint8 line, quint16 index)
{
    QString statement = QStringLiteral("select denotation, name, objectindex, subindex from SubObjects%1").arg(line);
    if (index != 0)
        statement += QStringLiteral(" where objectindex = %1").arg(index);

    watchReloadsForSubCaches();
    for (int attempt = 0; attempt < cacheFillAttempts; ++attempt) {
        quint64 writesBefore = 0;
        {
            QMutexLocker locker(&mSubCacheMutex);
            writesBefore = mSubCacheWrites;
        }
        // A loaded snapshot holds the texts of every sub-object row.
        QList<QPair<quint32, QString>> names;
        if (index == 0 && readSnapshot(ProjectSnapshot::Objects, line, [&](const ProjectSnapshot& s) {
                const auto& subs = s.line(line).subs;
                names.reserve(subs.size());
                // The snapshot's keys hold the index above the low byte, so key 0x101802 is split
                // into index 0x1018 and sub 2 and packed again with the line by denotationKey.
                for (auto it = subs.cbegin(); it != subs.cend(); ++it)
                    names.append({denotationKey(line, quint16(it.key() >> 8), quint8(it.key() & 0xFF)),
                                  it->denotation.isEmpty() ? it->name : it->denotation});
            })) {
            QMutexLocker locker(&mSubCacheMutex);
            if (mSubCacheWrites == writesBefore) {
                for (const auto& entry : qAsConst(names))
                    mSubDenotationCache.insert(entry.first, entry.second);
                return;
            }
            // A write came in while the names were collected, so the next attempt starts over with
            // an empty list and a new counter value.
            continue;
        }
        QSqlQuery query = newQuery();
        query.setForwardOnly(true);
        if (!queryExec(query, statement))
            return;
        // The names are gathered in a local list first and enter the cache only after the counter
        // check, so a discarded attempt leaves no trace there.
        while (query.next()) {
            // Columns 0 and 1 are the string ids of denotation and name. The name is looked up
            // only when the denotation turns out to be empty.
            QString text = getString(query.value(0).toUInt());
            if (text.isEmpty())
                text = getString(query.value(1).toUInt());
            names.append({denotationKey(line, quint16(query.value(2).toUInt()), quint8(query.value(3).toUInt())), text});
        }
        QMutexLocker locker(&mSubCacheMutex);
        if (mSubCacheWrites == writesBefore) {
            for (const auto& entry : qAsConst(names))
                mSubDenotationCache.insert(entry.first, entry.second);
            return;
        }
    }
}

// Empties both read caches for all lines. Readers stay correct without them, as they go back to
// the snapshot or the tables.
void ObjectDataBase::clearSubCache()
{
    QMutexLocker locker(&mSubCacheMutex);
    mSubCache.clear();
    // The display names of a run go with it: names written by other means
    // since the fill would otherwise outlive it.
    mSubDenotationCache.clear();
}

// Drops only the records of the line; its display names stay in mSubDenotationCache until they are
// changed, removed or cleared there.
void ObjectDataBase::clearLineSubCache(quint8 line)
{
    QMutexLocker locker(&mSubCacheMutex);
    mSubCache.remove(line);
}

// Clears the display names of all lines and leaves the cached records alone. copyIndex and
// copyIndexToBuffer call it after they have replaced an object.
void ObjectDataBase::clearSubDenotationCache()
{
    QMutexLocker locker(&mSubCacheMutex);
    mSubDenotationCache.clear();
}
