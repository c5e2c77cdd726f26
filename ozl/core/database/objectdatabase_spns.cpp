// J1939 parameters (SPNs<line>): writers, readers, the SPN caches and the
// bit positions of the parameters within their group.

#include "objectdatabase.h"
#include "connectionstate.h"
#include "sqlitestatement.h"
#include "projectsnapshot.h"
#include "rowrecords.h"

#include <QDebug>
#include <QSqlError>

// Two records are equal only if all the fields named here match. A field added to SPN has to be
// added here too, or a change of it alone would pass as equal.
bool ObjectDataBase::SPN::operator==(const SPN& other) const
{
    return pos == other.pos && name == other.name && desc == other.desc && defaultvalue == other.defaultvalue
        && datatype == other.datatype && pgnnumber == other.pgnnumber && direction == other.direction
        && spnnumber == other.spnnumber && implementation == other.implementation && varname == other.varname
        && bitsize == other.bitsize && slot_df == other.slot_df && bitposition == other.bitposition;
}

// ---- row writer ---------------------------------------------------------

void ObjectDataBase::putSPNRow(RowValues& values, quint32 pgn, quint8 direction, quint32 spn, const SPN& data,
                               qint64 nameId, qint64 descId)
{
    // The insert statements name no columns, so this order has to be the column order of the SPNs
    // tables, and the count of 13 has to match kSpnRowColumns and the placeholders in writeSPNRow.
    // Group, direction and number come from the arguments and not from data, whose own key fields
    // may differ.
    values.integer(pgn);
    values.integer(spn);
    values.integer(data.datatype);
    values.integer(data.implementation);
    values.text(data.varname);
    values.text(data.defaultvalue);
    values.integer(nameId);
    values.integer(descId);
    values.integer(data.pos);
    values.integer(data.bitsize);
    values.integer(direction);
    values.integer(data.slot_df);
    values.integer(data.bitposition);
}

bool ObjectDataBase::writeSPNRow(quint8 line, quint32 pgn, quint8 direction, quint32 spn, const SPN& data,
                                 QString* error, bool knownNew)
{
    // Works on the row only: snapshot, caches and notices are left to storeSPN and
    // updateSPNPositions. A row is found by group, number and direction together, so the same SPN
    // can stand in a group once per direction. knownNew skips the look-up and goes straight to the
    // insert, so the caller must be sure that the row is not there.
    ensureJ1939Indexes(line);
    const int nameId = getStringId(data.name);
    const int descId = getStringId(data.desc);
    // The update below binds these, so that a null text is stored as an empty one and not as NULL.
    const QString defaultValue = data.defaultvalue.isNull() ? QStringLiteral("") : data.defaultvalue;
    const QString varName = data.varname.isNull() ? QStringLiteral("") : data.varname;

    bool exists = false;
    if (!knownNew
        && !selectsRow(lineStatement("select spnnumber from SPNs%1 where pgnnumber = ? AND spnnumber = ? and direction = ?", line),
                       {qint64(pgn), qint64(spn), int(direction)}, &exists, error))
        return false;

    if (exists) {
        return execPrepared(lineStatement("update SPNs%1 set name = ?, desc = ?, defaultvalue = ?, datatype = ?, "
                                          "implementation = ?, varname = ?, pos = ?, bitsize = ?, slot_df = ?, "
                                          "bitposition = ? where pgnnumber = ? and spnnumber = ? and direction = ?",
                                          line),
                            {nameId, descId, defaultValue, int(data.datatype), int(data.implementation), varName,
                             int(data.pos), int(data.bitsize), int(data.slot_df), int(data.bitposition), qint64(pgn),
                             qint64(spn), int(direction)},
                            {}, error);
    }
    GatheredRow row;
    putSPNRow(row, pgn, direction, spn, data, nameId, descId);
    return execPrepared(lineStatement("insert into SPNs%1 values(?,?,?,?,?,?,?,?,?,?,?,?,?)", line), row.values, {},
                        error);
}

// ---- writers ------------------------------------------------------------

bool ObjectDataBase::addSPN(quint8 line, quint32 pgn, quint8 direction, quint32 spn, SPN data)
{
    return storeSPN(line, pgn, direction, spn, data, false);
}

bool ObjectDataBase::addNewSPN(quint8 line, quint32 pgn, quint8 direction, quint32 spn, const SPN& data)
{
    return storeSPN(line, pgn, direction, spn, data, true);
}

namespace {

// "or fail" ends the statement at the first row that breaks a constraint, but SQLite keeps the
// rows the same statement inserted before it.
const char* const kSpnRowsInsert = "insert or fail into SPNs%1 values";
// Must equal the number of values that putSPNRow adds. With 16 rows a full statement binds 16 * 13
// = 208 values.
constexpr int kSpnRowColumns = 13;
// 16 rows per statement: longer ones cost more to prepare than they save
// in runs.
constexpr qsizetype kSpnRowsPerInsert = 16;

} // namespace

void ObjectDataBase::prepareSPNInserts(quint8 line) const
{
    // Uses the same text, column count and row count as insertSPNRows, so the statements prepared
    // ahead are the ones that run there.
    prepareRowInserts(lineStatement(kSpnRowsInsert, line), kSpnRowColumns, kSpnRowsPerInsert);
}

bool ObjectDataBase::insertSPNRows(quint8 line, const QList<SPNRowRef>& rows)
{
    return insertRows(lineStatement(kSpnRowsInsert, line), kSpnRowColumns, rows.size(), kSpnRowsPerInsert,
                      [&](RowValues& values, qsizetype i) {
                          // The rows hold pointers to the SPN data, which therefore has to outlive
                          // the call. A caller that knows the string ids already passes them; a
                          // negative id means that the text has to be looked up here.
                          const SPNRowRef& row = rows.at(i);
                          // The name's text before the description's, as the single writer takes them.
                          const qint64 nameId = row.nameId >= 0 ? row.nameId : getStringId(row.data->name);
                          const qint64 descId = row.descId >= 0 ? row.descId : getStringId(row.data->desc);
                          putSPNRow(values, row.pgn, row.direction, row.data->spnnumber, *row.data, nameId, descId);
                      });
}

// Writes all SPNs of one group with few statements, then brings the snapshot, the SPN caches and
// the listeners up to date, as storeSPN does for one SPN. The caller must know that none of the
// rows exists yet. An empty list counts as success and sends no notice.
bool ObjectDataBase::addNewSPNs(quint8 line, quint32 pgn, quint8 direction, const QList<SPN>& spns)
{
    if (isBlocked())
        return false;
    if (spns.isEmpty())
        return true;
    ensureJ1939Indexes(line);
    bool ok = true;
    {
        const SnapshotUpkeep upkeep;
        QList<SPNRowRef> rows;
        rows.reserve(spns.size());
        for (const SPN& data : spns)
            rows.append({pgn, direction, &data});
        ok = insertSPNRows(line, rows);
    }
    // Also needed after a failure, because rows inserted before the failing one can be in the
    // table.
    refreshSnapshotSpns(line, pgn, direction);
    for (const SPN& data : spns) {
        if (ok)
            spnCacheStore(line, pgn, direction, data.spnnumber, data);
        ChangeSet change;
        change.type = SPNChanged;
        change.line = line;
        change.pgn = pgn;
        change.spn = data.spnnumber;
        emit updateNotify(change);
    }
    return ok;
}

QHash<quint32, QList<quint32>> ObjectDataBase::getSPNsOfLine(quint8 line, quint8 direction)
{
    QHash<quint32, QList<quint32>> numbers;
    // The order by pos is what counts: each list keeps it, while the hash loses the order of the
    // groups. A group without SPNs in this direction has no entry.
    execPrepared(lineStatement("select pgnnumber, spnnumber from SPNs%1 where direction = ? order by pgnnumber, pos", line),
                 {int(direction)}, [&](QSqlQuery& query) {
                     while (query.next())
                         numbers[query.value(0).toUInt()].append(query.value(1).toUInt());
                 });
    return numbers;
}

// Common path of addSPN and addNewSPN. The snapshot and the cache follow the write before the
// notice goes out, so a listener that reads the SPN back gets the new data. The cache is changed
// only after a successful write, since getSPNData would otherwise return a record that the table
// does not hold.
bool ObjectDataBase::storeSPN(quint8 line, quint32 pgn, quint8 direction, quint32 spn, const SPN& data, bool knownNew)
{
    if (isBlocked())
        return false;
    bool ok = false;
    {
        const SnapshotUpkeep upkeep;
        ok = writeSPNRow(line, pgn, direction, spn, data, nullptr, knownNew);
    }
    refreshSnapshotSpns(line, pgn, direction);
    if (ok)
        spnCacheStore(line, pgn, direction, spn, data);

    ChangeSet change;
    change.type = SPNChanged;
    change.line = line;
    change.pgn = pgn;
    change.spn = spn;
    emit updateNotify(change);
    return ok;
}

bool ObjectDataBase::deleteSPN(quint8 line, quint32 pgn, quint8 direction, quint32 spn)
{
    if (isBlocked())
        return false;
    QSqlQuery query = newQuery();
    bool removed = false;
    {
        const SnapshotUpkeep upkeep;
        // A delete that matches no row still succeeds, so true does not prove that the SPN was
        // there.
        removed = queryExec(query, QStringLiteral("delete from SPNs%1 where pgnnumber = %2 AND spnnumber = %3 and direction = %4")
                                       .arg(line)
                                       .arg(pgn)
                                       .arg(spn)
                                       .arg(direction));
    }
    refreshSnapshotSpns(line, pgn, direction);
    if (!removed)
        return false;
    spnCacheRemove(line, pgn, direction, spn);

    ChangeSet change;
    change.type = SPNRemoved;
    change.line = line;
    change.pgn = pgn;
    change.spn = spn;
    change.direction = direction;
    emit updateNotify(change);
    return true;
}

// ---- readers ------------------------------------------------------------

bool ObjectDataBase::existsSPN(quint8 line, quint32 pgn, quint32 spn, quint8 direction)
{
    // The parameters run pgn, spn, direction here and in getSPNDataType, but pgn, direction, spn
    // in getSPNData and getSPNName. All are integers, so swapped arguments compile without an
    // error.
    bool found = false;
    if (readSnapshot(ProjectSnapshot::J1939, line,
                     [&](const ProjectSnapshot& s) { found = s.line(line).spn(pgn, direction, spn); }))
        return found;
    selectsRow(lineStatement("select spnnumber from SPNs%1 where pgnnumber = ? AND spnnumber = ? and direction = ?", line),
                 {qint64(pgn), qint64(spn), int(direction)}, &found);
    return found;
}

// Asks three sources in turn: the snapshot, the cache if it holds this line, and the table. A
// cache miss is no final answer and falls through to the query, whereas the snapshot's "not found"
// is. data is written only on success, so the caller's record keeps its content otherwise.
bool ObjectDataBase::getSPNData(quint8 line, quint32 pgn, quint8 direction, quint32 spn, SPN& data)
{
    bool found = false;
    if (readSnapshot(ProjectSnapshot::J1939, line, [&](const ProjectSnapshot& s) {
            if (const SPN* record = s.line(line).spn(pgn, direction, spn)) {
                data = *record;
                found = true;
            }
        }))
        return found;
    {
        QMutexLocker locker(&mSpnCacheMutex);
        if (mSpnCacheLine == line) {
            const auto group = mSpnRecordCache.constFind(spnGroupKey(pgn, direction));
            if (group != mSpnRecordCache.constEnd()) {
                const auto it = group->constFind(spn);
                if (it != group->constEnd()) {
                    data = *it;
                    return true;
                }
            }
        }
    }

    QSqlQuery query = newQuery();
    // arg() fills the lowest number left, so the values follow %1 to %5 and not their place in the
    // text: the group goes to %1 although the column list %5 stands first.
    const QString statement =
        QStringLiteral("select %5 from SPNs%2 where pgnnumber = %1 AND spnnumber = %3 and direction = %4")
            .arg(pgn)
            .arg(line)
            .arg(spn)
            .arg(direction)
            .arg(QLatin1String(RowRecords::spnColumns));
    if (!queryExec(query, statement) || !query.next())
        return false;
    SPN record;
    // The row holds ids for name and description. The query is finished before getString turns
    // them into text.
    const RowRecords::TextIds ids = RowRecords::readSpn(query, record);
    query.finish();
    record.name = getString(ids.name);
    record.desc = getString(ids.desc);
    data = record;
    return true;
}

int ObjectDataBase::getSPNDataType(quint8 line, quint32 pgn, quint32 spn, quint8 direction)
{
    // 0 also stands for an SPN that is not found or a query that fails, so a caller that must know
    // whether the SPN is there asks existsSPN.
    int type = 0;
    if (readSnapshot(ProjectSnapshot::J1939, line, [&](const ProjectSnapshot& s) {
            if (const SPN* record = s.line(line).spn(pgn, direction, spn))
                type = record->datatype;
        }))
        return type;
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select datatype from SPNs%2 where pgnnumber = %1 AND spnnumber = %3 AND direction = %4")
                              .arg(pgn)
                              .arg(line)
                              .arg(spn)
                              .arg(direction))
        || !query.next())
        return 0;
    return query.value(0).toInt();
}

bool ObjectDataBase::getSPNName(quint8 line, quint32 pgn, quint8 direction, quint32 spn, QString& name)
{
    bool found = false;
    if (readSnapshot(ProjectSnapshot::J1939, line, [&](const ProjectSnapshot& s) {
            if (const SPN* record = s.line(line).spn(pgn, direction, spn)) {
                name = record->name;
                found = true;
            }
        }))
        return found;
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select name from SPNs%2 where pgnnumber = %1 AND spnnumber = %3 and direction = %4")
                              .arg(pgn)
                              .arg(line)
                              .arg(spn)
                              .arg(direction))
        || !query.next())
        return false;
    const uint id = query.value(0).toUInt();
    query.finish();
    name = getString(id);
    return true;
}

QList<quint32> ObjectDataBase::getSPNs(quint8 line, quint32 pgn, quint8 direction)
{
    QList<quint32> numbers;
    if (readSnapshot(ProjectSnapshot::J1939, line,
                     [&](const ProjectSnapshot& s) { numbers = s.line(line).spnNumbers(pgn, direction); }))
        return numbers;
    {
        QMutexLocker locker(&mSpnCacheMutex);
        if (mSpnCacheLine == line) {
            const auto it = mSpnListCache.constFind(spnGroupKey(pgn, direction));
            if (it != mSpnListCache.constEnd())
                return *it;
        }
    }
    execPrepared(lineStatement("select spnnumber from SPNs%1 where pgnnumber = ? and direction = ? order by pos asc", line),
                 {qint64(pgn), int(direction)}, [&](QSqlQuery& query) {
                     while (query.next())
                         numbers.append(query.value(0).toUInt());
                 });
    return numbers;
}

// ---- caches -------------------------------------------------------------

void ObjectDataBase::installJ1939Hooks()
{
    // The atomic step from 0 to 1 lets one call through, so repeated calls of cacheAllSPNs do not
    // connect the handlers again.
    if (!mSpnCacheHooked.testAndSetOrdered(0, 1))
        return;
    // Direct connections: the bookkeeping follows in the thread that lifts
    // the block, replaces the database or removes a line.
    connect(this, &ObjectDataBase::blockStateChanged, this,
            [this](bool blocked) { onBlockStateForSPNCache(blocked); }, Qt::DirectConnection);
    connect(this, &ObjectDataBase::updateNotify, this,
            [this](const ChangeSet& change) {
                if (change.type != DatabaseReloaded && change.type != NodeRemoved)
                    return;
                {
                    QMutexLocker locker(&mJ1939IndexMutex);
                    if (change.type == DatabaseReloaded) {
                        mJ1939IndexedLines.clear();
                        mPGNColumnLines.clear();
                    } else {
                        mJ1939IndexedLines.remove(change.line);
                        mPGNColumnLines.remove(change.line);
                    }
                }
                QMutexLocker locker(&mSpnCacheMutex);
                // The -1 for "no line" never equals a removed line, so the caches go only when
                // they belong to that line or when the whole database was replaced.
                if (change.type == DatabaseReloaded || mSpnCacheLine == change.line) {
                    mSpnCacheLine = -1;
                    mSpnRecordCache.clear();
                    mSpnListCache.clear();
                    mSpnCacheFromBlockedRun = false;
                }
            },
            Qt::DirectConnection);
}

bool ObjectDataBase::cacheAllSPNs(quint8 line)
{
    installJ1939Hooks();
    clearSPNCache();
    // The snapshot holds them already and answers first.
    if (readSnapshot(ProjectSnapshot::J1939, line, [](const ProjectSnapshot&) {}))
        return true;

    // The records are gathered in local hashes and swapped in under the mutex at the end, so
    // readers in other threads never see a half-filled cache and do not wait while the table is
    // read.
    QHash<quint64, QHash<quint32, SPN>> records;
    QHash<quint64, QList<quint32>> lists;
    QSqlQuery query = newQuery();
    query.setForwardOnly(true);
    const QString statement =
        QStringLiteral("select %1 from SPNs%2 order by pgnnumber asc, pos asc")
            .arg(QLatin1String(RowRecords::spnColumns))
            .arg(line);
    if (queryExec(query, statement)) {
        while (query.next()) {
            SPN record;
            const RowRecords::TextIds ids = RowRecords::readSpn(query, record);
            record.name = getString(ids.name);
            record.desc = getString(ids.desc);
            const quint64 key = spnGroupKey(record.pgnnumber, record.direction);
            records[key].insert(record.spnnumber, record);
            lists[key].append(record.spnnumber);
        }
    }

    QMutexLocker locker(&mSpnCacheMutex);
    mSpnRecordCache.swap(records);
    mSpnListCache.swap(lists);
    mSpnCacheLine = line;
    // Remembers that the cache was filled while a block was set; onBlockStateForSPNCache drops
    // such a cache when the block ends, and leaves one filled without a block alone.
    mSpnCacheFromBlockedRun = isQueryBlocked();
    return true;
}

void ObjectDataBase::clearSPNCache()
{
    QMutexLocker locker(&mSpnCacheMutex);
    // -1 matches no quint8 line, so lookups miss and stores are ignored until cacheAllSPNs fills
    // the cache again.
    mSpnCacheLine = -1;
    mSpnRecordCache.clear();
    mSpnListCache.clear();
    mSpnCacheFromBlockedRun = false;
}

void ObjectDataBase::onBlockStateForSPNCache(bool blocked)
{
    if (blocked)
        return;
    QMutexLocker locker(&mSpnCacheMutex);
    if (!mSpnCacheFromBlockedRun)
        return;
    mSpnCacheLine = -1;
    mSpnRecordCache.clear();
    mSpnListCache.clear();
    mSpnCacheFromBlockedRun = false;
}

void ObjectDataBase::spnCacheStore(quint8 line, quint32 pgn, quint8 direction, quint32 spn, const SPN& record)
{
    QMutexLocker locker(&mSpnCacheMutex);
    if (mSpnCacheLine != line)
        return;
    // The record may carry other key fields than those it was stored under, so the copy takes them
    // from the arguments.
    SPN stored = record;
    stored.pgnnumber = pgn;
    stored.direction = direction;
    stored.spnnumber = spn;

    const quint64 key = spnGroupKey(pgn, direction);
    QHash<quint32, SPN>& group = mSpnRecordCache[key];
    QList<quint32>& order = mSpnListCache[key];
    const auto previous = group.constFind(spn);
    // Worked out before the insert below, which overwrites the old position.
    const bool keepsPlace = previous != group.constEnd() && previous->pos == stored.pos && order.contains(spn);
    group.insert(spn, stored);
    if (keepsPlace)
        return;

    // The list stays in ascending position; a new or moved SPN goes behind
    // those of the same position, as a new row would be read.
    order.removeAll(spn);
    // The index ends behind the last SPN whose position is not greater: with positions 1, 2, 2, 5
    // a new one at 2 gets index 3, before the 5. The SPN itself was taken out first, as its record
    // already has the new position.
    int at = 0;
    for (int i = 0; i < order.size(); ++i) {
        if (group.value(order.at(i)).pos <= stored.pos)
            at = i + 1;
    }
    order.insert(at, spn);
}

void ObjectDataBase::spnCacheRemove(quint8 line, quint32 pgn, quint8 direction, quint32 spn)
{
    QMutexLocker locker(&mSpnCacheMutex);
    if (mSpnCacheLine != line)
        return;
    const quint64 key = spnGroupKey(pgn, direction);
    auto group = mSpnRecordCache.find(key);
    if (group != mSpnRecordCache.end()) {
        group->remove(spn);
        if (group->isEmpty())
            mSpnRecordCache.erase(group);
    }
    auto order = mSpnListCache.find(key);
    if (order != mSpnListCache.end()) {
        order->removeAll(spn);
        if (order->isEmpty())
            mSpnListCache.erase(order);
    }
}

void ObjectDataBase::spnCacheRemoveGroup(quint8 line, quint32 pgn, quint8 direction)
{
    QMutexLocker locker(&mSpnCacheMutex);
    if (mSpnCacheLine != line)
        return;
    const quint64 key = spnGroupKey(pgn, direction);
    mSpnRecordCache.remove(key);
    mSpnListCache.remove(key);
}

// ---- positions ----------------------------------------------------------

void ObjectDataBase::updateSPNPositions(quint8 line, quint8 direction, quint32 pgn, bool force)
{
    const QList<quint32> spns = getSPNs(line, pgn, direction);
    bool renumber = force;
    // Without force, numbering happens only when the first two SPNs both stand at bit 0, which is
    // taken as a sign that no positions were set yet. Fewer than two SPNs are then left alone.
    if (!renumber && spns.size() >= 2) {
        SPN first;
        SPN second;
        getSPNData(line, pgn, direction, spns.at(0), first);
        getSPNData(line, pgn, direction, spns.at(1), second);
        renumber = first.bitposition == 0 && second.bitposition == 0;
    }
    if (!renumber || spns.isEmpty() || isBlocked())
        return;

    BulkWrite bulk;
    if (!beginBulkWrite(bulk, QStringLiteral("spn_positions")))
        return;
    QList<SPN> written;
    QString error;
    bool ok = true;
    quint16 offset = 0;
    for (quint32 spn : spns) {
        SPN record;
        const bool read = getSPNData(line, pgn, direction, spn, record);
        // SPN 0 gets no position of its own but still takes up its bits. With lengths of 8, 4 and
        // 16 bits and SPN 0 in the middle, the first goes to 0 and the third to 12.
        if (spn != 0 && read) {
            record.bitposition = offset;
            ok = writeSPNRow(line, pgn, direction, spn, record, &error);
            if (!ok)
                break;
            written.append(record);
            ChangeSet change;
            change.type = SPNChanged;
            change.line = line;
            change.pgn = pgn;
            change.spn = spn;
            // Gathered in bulk instead of being emitted here, because a later row can still fail
            // and end the whole run.
            bulk.notices.append(change);
        }
        offset = quint16(offset + signalLengthBits(record.datatype, record.bitsize));
    }
    if (!ok)
        qDebug() << Q_FUNC_INFO << "positions of PGN" << pgn << "on line" << line << "not changed:" << error;
    // The caches are touched only after the bulk write has ended well. Until then they keep the
    // old bit positions, which the loop does not depend on, since the offsets come from data types
    // and bit sizes.
    if (!endBulkWrite(bulk, ok))
        return;
    for (const SPN& record : qAsConst(written))
        spnCacheStore(line, pgn, direction, record.spnnumber, record);
}
