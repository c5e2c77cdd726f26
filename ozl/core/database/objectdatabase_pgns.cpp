// J1939 parameter groups (PGNs<line>): writers, readers, copies, mapping
// counts, and the savepoint helper shared by the multi-row writers.

#include "objectdatabase.h"
#include "sqlitestatement.h"
#include "projectsnapshot.h"
#include "rowrecords.h"

#include "cohelper.h"

#include <QDebug>
#include <QSet>
#include <QSqlError>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {

ObjectDataBase::ChangeSet pgnNotice(ObjectDataBase::ChangeType type, quint8 line, quint32 pgn, quint8 direction)
{
    ObjectDataBase::ChangeSet change;
    change.type = type;
    change.line = line;
    change.pgn = pgn;
    change.direction = direction;
    return change;
}

ObjectDataBase::ChangeSet spnNotice(quint8 line, quint32 pgn, quint32 spn)
{
    ObjectDataBase::ChangeSet change;
    change.type = ObjectDataBase::SPNChanged;
    change.line = line;
    change.pgn = pgn;
    change.spn = spn;
    return change;
}

quint8 applyImplementationMode(quint8 implementation, quint8 mode)
{
    // Modes 0 and 2 replace the implementation; any other mode keeps what the SPN had. With
    // implementation 1, mode 2 gives 2 and mode 1 leaves 1.
    if (mode == 0 || mode == 2)
        return mode;
    return implementation;
}

} // namespace

// Compares the 17 values that putPGNRow stores, with the texts themselves in place of their ids. A
// column added to the table needs a line here too, or two groups differing in it alone would count
// as equal.
bool ObjectDataBase::PGN::operator==(const PGN& other) const
{
    return name == other.name && desc == other.desc && number == other.number && edp_dp_key == other.edp_dp_key
        && priority == other.priority && cycletime_ms == other.cycletime_ms
        && inhibittime_ms == other.inhibittime_ms && mappingcount == other.mappingcount
        && direction == other.direction && srvt_ms == other.srvt_ms && issafe == other.issafe
        && FD_TrailerFormat == other.FD_TrailerFormat && FD_AssuranceType == other.FD_AssuranceType
        && FD_AssuranceDataSize == other.FD_AssuranceDataSize && multisourceaddress == other.multisourceaddress
        && safetytype == other.safetytype && FD_DataId == other.FD_DataId;
}

// ---- multi-row writes ---------------------------------------------------

bool ObjectDataBase::beginBulkWrite(BulkWrite& bulk, const QString& name)
{
    bulk.notices.clear();
    // Callers collect their notices in bulk.notices while the savepoint is open, and endBulkWrite
    // sends or drops them as a whole.
    bulk.savepoint = std::make_unique<Savepoint>(this, name);
    bulk.open = bulk.savepoint->isOpen();
    bulk.canRollBack = bulk.savepoint->canRollBack();
    return bulk.open;
}

bool ObjectDataBase::endBulkWrite(BulkWrite& bulk, bool ok)
{
    if (!bulk.open || !bulk.savepoint)
        return false;
    bulk.open = false;
    bool result = ok;
    if (ok)
        result = bulk.savepoint->release();
    else
        bulk.savepoint->rollback();
    bulk.savepoint.reset();
    // Notices go out after the savepoint is released and destroyed, so a slot that reads at once
    // finds the finished rows, and one that writes does not do so inside it. After a rollback or a
    // failed release none are sent.
    if (result) {
        for (const ChangeSet& change : qAsConst(bulk.notices))
            emit updateNotify(change);
    }
    bulk.notices.clear();
    return result;
}

quint16 ObjectDataBase::signalLengthBits(quint16 datatype, quint16 bitsize)
{
    // String types have no fixed length, so the caller's bitsize counts; for the other types it is
    // ignored and the data type decides.
    if (datatype == CAN::TYPE_OCTET_STRING || datatype == CAN::TYPE_VIS_STRING_NULL
        || datatype == CAN::TYPE_VIS_STRING_ASTERIKS)
        return bitsize;
    return COHelper::getDataLengthBits(datatype);
}

// ---- key indexes --------------------------------------------------------

void ObjectDataBase::ensureJ1939Indexes(quint8 line)
{
    installJ1939Hooks();
    {
        // The mutex guards just the look-up, so two threads may both go on to create the indexes;
        // "if not exists" lets the second one pass without an error.
        QMutexLocker locker(&mJ1939IndexMutex);
        if (mJ1939IndexedLines.contains(line))
            return;
    }
    // Without them every keyed read and write scans the whole table, and
    // walking all groups of a line grows with the square of its size.
    static const char* const indexes[][2] = {
        {"PGNs", "number, direction"},
        {"SPNs", "pgnnumber, direction, spnnumber"},
        {"CANIDs", "id, direction"},
        {"DataElements", "canid, direction, number"},
    };
    bool all = true;
    QSqlQuery query = newQuery();
    for (const auto& index : indexes) {
        const QString table = QStringLiteral("%1%2").arg(QLatin1String(index[0])).arg(line);
        all = queryExec(query, QStringLiteral("create index if not exists %1_key on %1 (%2)").arg(table, QLatin1String(index[1])))
            && all;
    }
    // A line whose tables are missing is tried again on its next write.
    if (all) {
        QMutexLocker locker(&mJ1939IndexMutex);
        mJ1939IndexedLines.insert(line, true);
    }
}

// ---- row writers --------------------------------------------------------

const QString& ObjectDataBase::lineStatement(const char* pattern, quint8 line)
{
    // The cache is keyed by the address of the pattern, not its characters, so pass string
    // literals or other constants that live as long as the program; a reused buffer would bring
    // back the text of an older pattern. Each thread has its own cache, so no lock is needed.
    thread_local QHash<const char*, QList<QString>> statements;
    QList<QString>& texts = statements[pattern];
    // 256 slots cover every quint8 line, and the list does not grow after that, so references
    // handed out earlier stay valid. A null text marks a slot not yet filled.
    if (texts.isEmpty())
        texts.resize(256);
    QString& text = texts[line];
    if (text.isNull())
        text = QString::fromLatin1(pattern).arg(line);
    return text;
}

// The order of these calls is the column order of PGNs<line>, because the inserts name no columns.
// A new column has to be added here, in kGroupRowColumns and in the placeholders of writePGNRow.
// The number comes from the parameter, not from data.number, while the direction is taken from
// data.
void ObjectDataBase::putPGNRow(RowValues& values, quint32 number, const PGN& data, qint64 nameId, qint64 descId)
{
    values.integer(number);
    values.integer(data.edp_dp_key);
    values.integer(data.priority);
    values.integer(data.cycletime_ms);
    values.integer(data.inhibittime_ms);
    values.integer(data.mappingcount);
    values.integer(data.direction);
    values.integer(nameId);
    values.integer(descId);
    values.integer(data.issafe);
    values.integer(data.srvt_ms);
    values.integer(data.FD_TrailerFormat);
    values.integer(data.FD_AssuranceType);
    values.integer(data.FD_AssuranceDataSize);
    values.integer(data.multisourceaddress);
    values.integer(data.safetytype);
    values.integer(data.FD_DataId);
}

// Updates the row with this number and direction, or inserts it. A null `known` makes it look for
// the row first; a caller that already has the answer passes it and saves the select. Notices are
// left to the caller.
bool ObjectDataBase::writePGNRow(quint8 line, quint32 number, const PGN& data, QString* error, const bool* known)
{
    ensurePGNColumns(line);
    ensureJ1939Indexes(line);
    const int nameId = getStringId(data.name);
    const int descId = getStringId(data.desc);

    bool exists = known && *known;
    if (!known
        && !selectsRow(lineStatement("select number from PGNs%1 where number = ? and direction = ?", line),
                       {qint64(number), int(data.direction)}, &exists, error))
        return false;

    QString statement;
    QVariantList values;
    if (exists) {
        statement = lineStatement("update PGNs%1 set name = ?, desc = ?, edp_dp_key = ?, priority = ?, "
                                  "cycletime_ms = ?, inhibittime_ms = ?, mappingcount = ?, issafe = ?, "
                                  "srvt_ms = ?, FD_TrailerFormat = ?, FD_AssuranceType = ?, "
                                  "multisourceaddress = ?, FD_AssuranceDataSize = ?, safetytype = ?, "
                                  "FD_DataID = ? where number = ? and direction = ?",
                                  line);
        // These follow the placeholders of the update, where multisourceaddress comes before
        // FD_AssuranceDataSize, the reverse of putPGNRow. The number is widened to qint64, since a
        // quint32 above 0x7FFFFFFF would turn negative as an int.
        values = {nameId,
                  descId,
                  int(data.edp_dp_key),
                  int(data.priority),
                  int(data.cycletime_ms),
                  int(data.inhibittime_ms),
                  int(data.mappingcount),
                  int(data.issafe),
                  int(data.srvt_ms),
                  int(data.FD_TrailerFormat),
                  int(data.FD_AssuranceType),
                  int(data.multisourceaddress),
                  int(data.FD_AssuranceDataSize),
                  int(data.safetytype),
                  qint64(data.FD_DataId),
                  qint64(number),
                  int(data.direction)};
    } else {
        statement = lineStatement("insert into PGNs%1 values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", line);
        GatheredRow row;
        putPGNRow(row, number, data, nameId, descId);
        values = std::move(row.values);
    }
    return execPrepared(statement, values, {}, error);
}

bool ObjectDataBase::deletePGNRows(quint8 line, quint32 pgn, quint8 direction)
{
    QSqlQuery query = newQuery();
    // The SPNs go first, then their group. A delete that matches no row is no error in SQL, so the
    // copies can call this for a target that lacks the group. Cache and notices are left to the
    // callers.
    queryExec(query, QStringLiteral("delete from SPNs%1 where pgnnumber = %2 and direction = %3").arg(line).arg(pgn).arg(direction));
    return queryExec(query,
                     QStringLiteral("delete from PGNs%1 where number = %2 and direction = %3").arg(line).arg(pgn).arg(direction));
}

// ---- PGN writers --------------------------------------------------------

bool ObjectDataBase::addPGN(quint8 line, quint32 number, PGN data)
{
    if (isBlocked())
        return false;
    QString error;
    bool written = false;
    {
        const SnapshotUpkeep upkeep;
        written = writePGNRow(line, number, data, &error);
    }
    // Runs after a failed write too, and before the notice, so that a listener calling existsPGN
    // or getPGNData, which try the snapshot first, does not get the old group.
    refreshSnapshotPgn(line, number, data.direction, false);
    if (!written) {
        if (!error.startsWith(QLatin1String("select")))
            qDebug() << "bool ObjectDataBase::addPGN(quint8, quint32, ObjectDataBase::PGN)" << error;
        return false;
    }
    emit updateNotify(pgnNotice(PGNChanged, line, number, data.direction));
    return true;
}

namespace {

// The multi-row insert of new groups in addPGNGroups.
const char* const kGroupRowsInsert = "insert or fail into PGNs%1 values";
// Must equal the number of values putPGNRow writes. A full statement of 16 rows binds 16 * 17 =
// 272 values.
constexpr int kGroupRowColumns = 17;
constexpr qsizetype kGroupRowsPerInsert = 16;

} // namespace

bool ObjectDataBase::prepareJ1939Writes(quint8 line)
{
    if (isBlocked())
        return false;
    bool known = false;
    {
        QMutexLocker locker(&mJ1939IndexMutex);
        // Read before the ensure calls below, which can mark the line themselves; a true return
        // then means the line was not fully marked when the call began. The lock ends with this
        // block because ensureJ1939Indexes takes the same mutex.
        known = mPGNColumnLines.contains(line) && mJ1939IndexedLines.contains(line);
    }
    ensurePGNColumns(line);
    ensureJ1939Indexes(line);
    // Prepared after the schema changes, which would make SQLite prepare
    // them again.
    prepareStringInserts();
    prepareRowInserts(lineStatement(kGroupRowsInsert, line), kGroupRowColumns, kGroupRowsPerInsert);
    prepareSPNInserts(line);
    return !known;
}

void ObjectDataBase::forgetJ1939Schema(quint8 line)
{
    // Serves the case that added columns or indexes are gone again, for example with a rolled back
    // transaction. With the mark left in place ensureJ1939Indexes would return early and the line
    // would stay without its indexes.
    QMutexLocker locker(&mJ1939IndexMutex);
    mJ1939IndexedLines.remove(line);
    mPGNColumnLines.remove(line);
}

// Hands all texts over in one call, reads the line's existing group keys once, then writes the
// groups before the SPNs. It opens no savepoint, so after a failure the rows written so far stay
// unless the caller rolls back. An empty list succeeds without a write.
bool ObjectDataBase::addPGNGroups(quint8 line, const QList<PGNGroupRows>& groups, QList<ChangeSet>* notices)
{
    if (isBlocked())
        return false;
    if (groups.isEmpty())
        return true;
    ensurePGNColumns(line);
    ensureJ1939Indexes(line);
    // The texts in the order the single writers would take them: name and
    // description of each group, then of each of its SPNs.
    std::vector<const QString*> texts;
    // Runs parallel to texts. A negative id is treated as missing, and insertPending then asks
    // getStringId for that group text.
    QList<int> ids;
    QSet<quint64> present;
    qsizetype spnCount = 0;
    for (const PGNGroupRows& group : groups)
        spnCount += group.spns.size();
    texts.reserve(size_t(groups.size() * 2 + spnCount * 2));
    for (const PGNGroupRows& group : groups) {
        texts.push_back(&group.data.name);
        texts.push_back(&group.data.desc);
        for (const SPN& data : group.spns) {
            texts.push_back(&data.name);
            texts.push_back(&data.desc);
        }
    }
    addStrings(texts.data(), qsizetype(texts.size()), &ids);
    bool ok = readGroupKeys(line, &present);
    // The groups in order: the new ones in multi-row inserts, one already
    // there updated in its turn (after the inserts of those before it); all
    // before their SPNs, as addPGN and addNewSPNs would.
    qsizetype written = 0;
    {
        const SnapshotUpkeep upkeep;
        QList<SPNRowRef> rows;
        rows.reserve(spnCount);
        // New groups waiting for their insert: the group and its first text.
        QList<std::pair<qsizetype, qsizetype>> pending;
        const auto insertPending = [&] {
            if (pending.isEmpty())
                return true;
            qsizetype inserted = 0;
            const bool done = insertRows(
                lineStatement(kGroupRowsInsert, line), kGroupRowColumns, pending.size(), kGroupRowsPerInsert,
                [&](RowValues& values, qsizetype i) {
                    const PGNGroupRows& group = groups.at(pending.at(i).first);
                    const qsizetype text = pending.at(i).second;
                    // The name's text before the description's, as the single writer takes them.
                    const qint64 nameId = ids.at(text) >= 0 ? ids.at(text) : getStringId(group.data.name);
                    const qint64 descId = ids.at(text + 1) >= 0 ? ids.at(text + 1) : getStringId(group.data.desc);
                    putPGNRow(values, group.number, group.data, nameId, descId);
                },
                &inserted);
            // Pending entries are consecutive groups, so this index says that all groups before it
            // are in the table. With groups 4, 5 and 6 pending, three inserted rows give 7 and two
            // give 6. "insert or fail" keeps the rows before the failing one, so a partial insert
            // counts too.
            written = inserted < pending.size() ? pending.at(inserted).first : pending.last().first + 1;
            pending.clear();
            return done;
        };
        qsizetype text = 0;
        for (qsizetype i = 0; ok && i < groups.size(); ++i) {
            const PGNGroupRows& group = groups.at(i);
            const quint64 key = spnGroupKey(group.number, group.data.direction);
            // A group listed twice takes this path the second time, because its key joined
            // `present` with the first. The pending insert runs first so that the update finds the
            // row, and the later values win.
            if (present.contains(key)) {
                ok = insertPending();
                if (!ok)
                    break;
                QString error;
                const bool exists = true;
                ok = writePGNRow(line, group.number, group.data, &error, &exists);
                if (!ok) {
                    qDebug() << Q_FUNC_INFO << error;
                    break;
                }
                written = i + 1;
            } else {
                present.insert(key);
                pending.append({i, text});
            }
            for (qsizetype s = 0; s < group.spns.size(); ++s) {
                // Each group takes two texts, and two more per SPN. A first group with three SPNs
                // has its own at 0 and 1, the SPN names at 2, 4 and 6 with each description right
                // after, and the next group starts at 8.
                const qsizetype at = text + 2 + 2 * s;
                rows.append({group.number, group.data.direction, &group.spns.at(s), ids.at(at), ids.at(at + 1)});
            }
            text += 2 + 2 * group.spns.size();
        }
        // The last run of new groups has no existing group after it to trigger its insert. The
        // SPNs follow only when all groups are in the table.
        ok = ok && insertPending();
        ok = ok && insertSPNRows(line, rows);
    }
    if (notices && ok)
        notices->reserve(notices->size() + written + spnCount);
    // A caller that passes a list gets the notices there and can send them once its own
    // transaction is committed; without a list they go out at once.
    const auto notify = [&](const ChangeSet& change) {
        if (notices)
            notices->append(change);
        else
            emit updateNotify(change);
    };
    for (qsizetype i = 0; i < written; ++i) {
        const PGNGroupRows& group = groups.at(i);
        const quint8 direction = group.data.direction;
        // The snapshot is refreshed for each group that reached the table, even when a later step
        // failed, because its row has changed. The SPN cache and the notices need the whole call
        // to have succeeded.
        refreshSnapshotPgn(line, group.number, direction, true);
        if (!ok)
            continue;
        notify(pgnNotice(PGNChanged, line, group.number, direction));
        for (const SPN& data : group.spns) {
            spnCacheStore(line, group.number, direction, data.spnnumber, data);
            notify(spnNotice(line, group.number, data.spnnumber));
        }
    }
    return ok;
}

bool ObjectDataBase::deletePGN(quint8 line, quint32 pgn, quint8 direction)
{
    if (isBlocked())
        return false;
    bool removed = false;
    {
        const SnapshotUpkeep upkeep;
        removed = deletePGNRows(line, pgn, direction);
    }
    refreshSnapshotPgn(line, pgn, direction, true);
    if (!removed)
        return false;
    spnCacheRemoveGroup(line, pgn, direction);
    emit updateNotify(pgnNotice(PGNRemoved, line, pgn, direction));
    return true;
}

// ---- PGN readers --------------------------------------------------------

bool ObjectDataBase::existsPGN(quint8 line, quint32 pgn, quint8 direction)
{
    bool found = false;
    // A true result means the snapshot has answered, and then its "not there" is final as well.
    // Otherwise the table is asked, and a failed query counts as not found.
    if (readSnapshot(ProjectSnapshot::J1939, line, [&](const ProjectSnapshot& s) { found = s.line(line).pgn(pgn, direction); }))
        return found;
    selectsRow(lineStatement("select number from PGNs%1 where number = ? and direction = ?", line),
                 {qint64(pgn), int(direction)}, &found);
    return found;
}

bool ObjectDataBase::getPGNData(quint8 line, quint32 pgn, quint8 direction, PGN& data)
{
    bool found = false;
    if (readSnapshot(ProjectSnapshot::J1939, line, [&](const ProjectSnapshot& s) {
            if (const PGN* record = s.line(line).pgn(pgn, direction)) {
                // The caller's record is written just when the group exists; on a false return it
                // is unchanged, here and in the query path below.
                data = *record;
                data.number = pgn;
                found = true;
            }
        }))
        return found;
    const QString statement = QStringLiteral("select %1 from PGNs%2 where number = ? and direction = ?")
                                  .arg(QLatin1String(RowRecords::pgnColumns))
                                  .arg(line);
    PGN record;
    RowRecords::TextIds ids;
    execPrepared(statement, {qint64(pgn), int(direction)}, [&](QSqlQuery& query) {
        found = query.next();
        if (found)
            ids = RowRecords::readPgn(query, record);
    });
    if (!found)
        return false;
    // The ids are turned into texts after execPrepared has returned, so the look-ups do not run
    // inside the group's query.
    record.name = getString(ids.name);
    record.desc = getString(ids.desc);
    data = record;
    return true;
}

QString ObjectDataBase::getPGNName(quint8 line, quint32 pgn, quint8 direction)
{
    QString name;
    if (readSnapshot(ProjectSnapshot::J1939, line, [&](const ProjectSnapshot& s) {
            const PGN* record = s.line(line).pgn(pgn, direction);
            name = record ? record->name : QStringLiteral("-");
        }))
        return name;
    QSqlQuery query = newQuery();
    // "--" stands for a failed query, "-" for a group that does not exist. QString::arg fills the
    // lowest number first, so pgn goes to %1 although the line, %2, comes earlier in the text.
    if (!queryExec(query, QStringLiteral("select name from PGNs%2 where number = %1 and direction = %3").arg(pgn).arg(line).arg(direction)))
        return QStringLiteral("--");
    if (!query.next())
        return QStringLiteral("-");
    const uint id = query.value(0).toUInt();
    // Ends the read before getString is called; the id is copied out first, because finish makes
    // the row unavailable.
    query.finish();
    return getString(id);
}

quint16 ObjectDataBase::getPGNMappingCount(quint8 line, quint32 pgn, quint8 direction)
{
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select mappingcount from PGNs%2 where number = %1 and direction = %3")
                              .arg(pgn)
                              .arg(line)
                              .arg(direction))
        || !query.next())
        return 0;
    // Capped, since a plain cast would wrap: a stored 70000 gives 65535 here and would otherwise
    // become 4464. A missing group or a failed query gives 0.
    return quint16(qMin<qulonglong>(query.value(0).toULongLong(), 0xFFFF));
}

QList<quint32> ObjectDataBase::getPGNs(quint8 line, quint8 direction, bool nonSafetyOnly)
{
    QList<quint32> numbers;
    if (readSnapshot(ProjectSnapshot::J1939, line,
                     [&](const ProjectSnapshot& s) { numbers = s.line(line).pgnNumbers(direction, nonSafetyOnly); }))
        return numbers;
    QString statement;
    // Direction 0 means no filter. The statement has no distinct, so a number present in both
    // directions is listed twice. A null issafe counts as not safety.
    if (direction != 0)
        statement = QStringLiteral("select number from PGNs%1 where direction = %2 %3 order by number asc")
                        .arg(line)
                        .arg(direction)
                        .arg(nonSafetyOnly ? QStringLiteral("AND (issafe = 0 or issafe is NULL)") : QString());
    else
        statement = QStringLiteral("select number from PGNs%1 %2 order by number asc")
                        .arg(line)
                        .arg(nonSafetyOnly ? QStringLiteral("where issafe = 0 or issafe is NULL") : QString());
    return selectNumbers<quint32>(statement);
}

bool ObjectDataBase::isSafetyTypeUsed(quint8 type)
{
    const QList<quint8> lines = getNodes();
    for (quint8 line : lines) {
        for (quint8 direction : {DirectionReceive, DirectionTransmit}) {
            QSqlQuery query = newQuery();
            // ifnull makes a group without a safety type count as type 0. A line whose query fails
            // is passed over.
            const QString statement =
                QStringLiteral("select number from PGNs%1 where direction = %2 and ifnull(safetytype,0) = %3 limit 1")
                    .arg(line)
                    .arg(direction)
                    .arg(type);
            if (queryExec(query, statement) && query.next())
                return true;
        }
    }
    return false;
}

// ---- copies -------------------------------------------------------------

namespace {

// Holds a whole group in memory, so the source is read completely before target rows are deleted;
// source and target may be the same database, even the same line.
struct GroupCopy
{
    quint32 number = 0;
    ObjectDataBase::PGN group;
    QList<ObjectDataBase::SPN> spns;
};

// A group with its readable SPNs, read from `source`.
GroupCopy readGroup(ObjectDataBase* source, quint8 line, quint32 pgn, quint8 direction, const ObjectDataBase::PGN& group)
{
    GroupCopy copy;
    copy.number = pgn;
    copy.group = group;
    const QList<quint32> spns = source->getSPNs(line, pgn, direction);
    for (quint32 spn : spns) {
        ObjectDataBase::SPN record;
        if (source->getSPNData(line, pgn, direction, spn, record))
            copy.spns.append(record);
    }
    return copy;
}

} // namespace

bool ObjectDataBase::copyPGN(ObjectDataBase* source, quint8 sourceLine, quint8 targetLine, quint32 pgn,
                             quint8 sourceDirection, quint8 targetDirection, quint8 implementationMode)
{
    if (!source || !source->existsPGN(sourceLine, pgn, sourceDirection))
        return false;
    PGN group;
    if (!source->getPGNData(sourceLine, pgn, sourceDirection, group))
        return true;
    if (isBlocked())
        return false;

    GroupCopy copy = readGroup(source, sourceLine, pgn, sourceDirection, group);
    // writePGNRow takes the direction from the record, so without this the group would be written
    // under the source direction.
    copy.group.direction = targetDirection;
    for (SPN& spn : copy.spns) {
        spn.direction = targetDirection;
        spn.implementation = applyImplementationMode(spn.implementation, implementationMode);
    }

    // Done before the savepoint: a rollback would remove indexes created inside it while
    // mJ1939IndexedLines still listed the line.
    ensureJ1939Indexes(targetLine);
    BulkWrite bulk;
    if (!beginBulkWrite(bulk, QStringLiteral("copy_pgn")))
        return false;
    // The target group is replaced, not merged, so SPNs that only the target had disappear with
    // it.
    bool ok = deletePGNRows(targetLine, pgn, targetDirection);
    bulk.notices.append(pgnNotice(PGNRemoved, targetLine, pgn, targetDirection));
    QString error;
    if (ok && !writePGNRow(targetLine, pgn, copy.group, &error)) {
        qDebug() << "adPGN() failed: " << targetLine << pgn << copy.group.name << error;
        ok = false;
    }
    bulk.notices.append(pgnNotice(PGNChanged, targetLine, pgn, targetDirection));
    for (const SPN& spn : qAsConst(copy.spns)) {
        if (!ok)
            break;
        ok = writeSPNRow(targetLine, pgn, targetDirection, spn.spnnumber, spn, &error);
        if (!ok)
            qDebug() << Q_FUNC_INFO << error;
        bulk.notices.append(spnNotice(targetLine, pgn, spn.spnnumber));
    }
    if (!endBulkWrite(bulk, ok))
        return false;

    // The cache changes only after the savepoint is released, so a rolled back copy leaves it as
    // it was. The group is dropped first, otherwise SPNs that only the old target had would stay
    // cached.
    spnCacheRemoveGroup(targetLine, pgn, targetDirection);
    for (const SPN& spn : qAsConst(copy.spns))
        spnCacheStore(targetLine, pgn, targetDirection, spn.spnnumber, spn);
    return true;
}

bool ObjectDataBase::copyPGNs(ObjectDataBase* source, quint8 sourceLine, quint8 targetLine, quint32 firstPgn,
                              quint32 lastPgn, quint8 direction)
{
    if (!source)
        return false;
    const QList<quint32> numbers = source->getPGNs(sourceLine, direction, false);
    if (numbers.isEmpty())
        return false;

    // Everything is read before the target changes.
    QList<GroupCopy> groups;
    for (quint32 pgn : numbers) {
        // Both ends of the range are included. A source without groups gives false above, while
        // groups that all fall outside the range give true below, with nothing written.
        if (pgn < firstPgn || pgn > lastPgn)
            continue;
        PGN group;
        if (!source->getPGNData(sourceLine, pgn, direction, group))
            continue;
        groups.append(readGroup(source, sourceLine, pgn, direction, group));
    }
    if (groups.isEmpty())
        return true;
    if (isBlocked())
        return false;

    ensureJ1939Indexes(targetLine);
    BulkWrite bulk;
    if (!beginBulkWrite(bulk, QStringLiteral("copy_pgns")))
        return false;
    bool ok = true;
    QString error;
    // All groups share one savepoint: the first failure ends the loop and rolls back the groups
    // copied before it too.
    for (const GroupCopy& copy : qAsConst(groups)) {
        ok = deletePGNRows(targetLine, copy.number, direction);
        bulk.notices.append(pgnNotice(PGNRemoved, targetLine, copy.number, direction));
        ok = ok && writePGNRow(targetLine, copy.number, copy.group, &error);
        bulk.notices.append(pgnNotice(PGNChanged, targetLine, copy.number, copy.group.direction));
        for (const SPN& spn : copy.spns) {
            if (!ok)
                break;
            ok = writeSPNRow(targetLine, copy.number, direction, spn.spnnumber, spn, &error);
            bulk.notices.append(spnNotice(targetLine, copy.number, spn.spnnumber));
        }
        if (!ok) {
            qDebug() << Q_FUNC_INFO << "copy of PGN" << copy.number << "failed:" << error;
            break;
        }
    }
    if (!endBulkWrite(bulk, ok))
        return false;

    for (const GroupCopy& copy : qAsConst(groups)) {
        spnCacheRemoveGroup(targetLine, copy.number, direction);
        for (const SPN& spn : copy.spns)
            spnCacheStore(targetLine, copy.number, direction, spn.spnnumber, spn);
    }
    return true;
}

// ---- mapping counts -----------------------------------------------------

void ObjectDataBase::updatePGNMappingCounts()
{
    // No row and no table changed since a complete pass that was committed:
    // every count still holds (the open's repairs and its J1939 correction
    // both ask for one).
    const bool owner = QThread::currentThread() == mOwnerThread;
    // Other threads make the full pass each time. The SPN cache is cleared on this short path too,
    // so callers get that effect either way.
    if (owner && !mMappingCountsStamp.isEmpty() && contentStamp() == mMappingCountsStamp) {
        clearSPNCache();
        return;
    }
    mMappingCountsStamp.clear();
    bool complete = true;
    BulkWrite bulk;
    const bool open = beginBulkWrite(bulk, QStringLiteral("mapping_counts"));
    const QList<quint8> lines = getNodes();
    // The integer columns of each row, straight from SQLite where it can
    // (QSqlQuery caches every row in QVariants first).
    const bool direct = SqliteStatement::available(connection());
    const auto readRows = [&](const QString& statement, const std::function<void(qint64, qint64, qint64)>& row) {
        if (direct) {
            return queryRowsDirectly(statement, {}, [&](const SqliteStatement& rows) {
                row(rows.columnInt(0), rows.columnInt(1), rows.columnCount() > 2 ? rows.columnInt(2) : 0);
            });
        }
        QSqlQuery query = newQuery();
        query.setForwardOnly(true);
        if (!queryExec(query, statement))
            return false;
        while (query.next())
            row(query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toLongLong());
        return true;
    };
    for (quint8 line : lines) {
        // SPN count per group of the line, in one pass over the table.
        QHash<quint64, qint64> counts;
        readRows(QStringLiteral("select pgnnumber, direction, count(*) from SPNs%1 group by pgnnumber, direction").arg(line),
                 [&](qint64 pgn, qint64 direction, qint64 count) {
                     counts.insert(spnGroupKey(quint32(pgn), quint8(direction)), count);
                 });
        // The groups whose stored count differs, per direction by number.
        QList<QPair<quint32, qint64>> updates[2];
        const quint8 directions[2] = {DirectionReceive, DirectionTransmit};
        const bool read = readRows(lineStatement("select number, direction, mappingcount from PGNs%1", line),
                                   [&](qint64 number, qint64 direction, qint64 stored) {
                                       const int at = direction == directions[0] ? 0 : direction == directions[1] ? 1 : -1;
                                       if (at < 0)
                                           return;
                                       const quint32 pgn = quint32(number);
                                       // A group without SPNs has no entry in counts, so the
                                       // default 0 applies: a stored 5 is then queued for
                                       // correction to 0.
                                       const qint64 count = counts.value(spnGroupKey(pgn, directions[at]), 0);
                                       // Only differences are queued, and they are written after
                                       // the read has ended, so the table is not changed under the
                                       // open select. A line whose counts all hold gets no update.
                                       if (stored != count)
                                           updates[at].append({pgn, count});
                                   });
        if (!read) {
            complete = false;
            continue;
        }
        const QString& update = lineStatement("update PGNs%1 SET mappingcount = ? where number = ? AND direction = ?", line);
        for (int at = 0; at < 2; ++at) {
            std::stable_sort(updates[at].begin(), updates[at].end(),
                             [](const QPair<quint32, qint64>& a, const QPair<quint32, qint64>& b) { return a.first < b.first; });
            // The update stands before "&& complete", so each row is tried even after one has
            // failed.
            for (const auto& entry : qAsConst(updates[at]))
                complete = execPrepared(update, {entry.second, qint64(entry.first), int(directions[at])}) && complete;
        }
    }
    // Kept even when some line failed, since each count stands on its own; `complete` just
    // withholds the stamp. The stamp is taken after this point so that it covers the pass's own
    // updates.
    if (open)
        endBulkWrite(bulk, true);
    // Only outside a transaction: one that is rolled back later takes the
    // counts back with it.
    if (owner && complete && SqliteStatement::inAutocommit(mDb))
        mMappingCountsStamp = contentStamp();
    clearSPNCache();
}
