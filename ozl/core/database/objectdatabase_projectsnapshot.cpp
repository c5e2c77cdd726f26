// The project snapshot of a database: attaching, loading its parts one
// statement per table, serving the readers, and keeping it current.

#include "objectdatabase.h"
#include "heapretention.h"
#include "projectsnapshot.h"
#include "readtransaction.h"
#include "rowrecords.h"
#include "snapshotpreread.h"
#include "sqlitestatement.h"

#include <QDebug>
#include <QMutexLocker>
#include <QReadLocker>
#include <QThread>
#include <QSqlError>
#include <QWriteLocker>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Counts the SnapshotUpkeep objects alive on this thread. While it is above 0, noteSnapshotWrite
// returns at once, so a writer that brings the rows up to date itself does not have its part
// dropped. It is a depth and not a flag, so that an inner scope that ends does not switch the
// notices back on for the outer one. Writes of other threads are still noted.
thread_local int tl_snapshotUpkeep = 0;

// Set while the thread loads the whole snapshot (loadSnapshot), which reads a
// large sub-object table in parts side by side.
thread_local bool tl_wholeLoad = false;
// Lower bound for the span of row ids that one part reads. A span of 8191 ids gives 8191 / 4096 =
// 1 part and stays with one statement; 8192 ids give 2 parts.
constexpr qint64 kSubRowsPerPart = 4096;
// Upper bound of the parts, the calling thread's own included, so one table starts at most two
// further threads.
constexpr int kSubParts = 3;

// Takes a condition without its keyword and brings the leading space along, so the result can be
// appended directly to a table name. An empty condition adds nothing, which selects the whole
// table.
QString whereClause(const QString& where)
{
    return where.isEmpty() ? QString() : QStringLiteral(" where ") + where;
}

// The part a per-line table belongs to (0 for the tables the snapshot does
// not hold, -1 for a table it does not know).
int partOfTable(QStringView base)
{
    // Both tables of a pair give the same part, as they are loaded and dropped together: a write
    // to SubObjects also invalidates the rows of Objects. The comparison ignores case because
    // SQLite does so for table names, and because noteSnapshotWrite passes the name in lower case.
    if (base.compare(QLatin1String("Objects"), Qt::CaseInsensitive) == 0
        || base.compare(QLatin1String("SubObjects"), Qt::CaseInsensitive) == 0)
        return ProjectSnapshot::Objects;
    if (base.compare(QLatin1String("PGNs"), Qt::CaseInsensitive) == 0
        || base.compare(QLatin1String("SPNs"), Qt::CaseInsensitive) == 0)
        return ProjectSnapshot::J1939;
    if (base.compare(QLatin1String("CANIDs"), Qt::CaseInsensitive) == 0
        || base.compare(QLatin1String("DataElements"), Qt::CaseInsensitive) == 0)
        return ProjectSnapshot::RawCan;
    // The difference between 0 and -1 matters to noteSnapshotWrite: 0 only counts a change, while
    // -1 makes it drop every part.
    if (base.compare(QLatin1String("UDSSettings"), Qt::CaseInsensitive) == 0)
        return 0;
    return -1;
}

} // namespace

// ---- attaching ------------------------------------------------------------------

ObjectDataBase::SnapshotUpkeep::SnapshotUpkeep()
{
    ++tl_snapshotUpkeep;
}

ObjectDataBase::SnapshotUpkeep::~SnapshotUpkeep()
{
    --tl_snapshotUpkeep;
}

// Attachments are counted, and only the first one creates a snapshot, which starts empty. Its
// parts arrive later, through loadSnapshot or through repeated reads. The active flag is set last,
// with release order, to pair with the acquire in snapshotAttached.
void ObjectDataBase::attachSnapshot()
{
    QWriteLocker locker(&mSnapshotLock);
    if (mSnapshotAttachments++ == 0) {
        mSnapshot = std::make_unique<ProjectSnapshot>();
        // A load that began under an earlier snapshot compares this number before it stores its
        // rows, so it cannot put them into the new one.
        ++mSnapshotSerial;
        // Nothing was counted while no snapshot was attached.
        countSnapshotChange(-1);
        // Counts events that may concern the rows of every line. The counters of the single lines
        // are not touched by these, so a reader that compares only its line's count would miss
        // them.
        ++mRowChanges;
        mSnapshotActive.storeRelease(1);
    }
}

namespace {

// One switch for all databases of the process, looked at when the last attachment of a database
// goes. With it set, the snapshot is kept in memory and the work of destroying its records is
// skipped.
std::atomic<bool> gKeepDetachedSnapshots{false};

} // namespace

void ObjectDataBase::keepDetachedSnapshotsUntilExit()
{
    gKeepDetachedSnapshots = true;
}

// Undoes one attachSnapshot; only the last call removes the snapshot, and a surplus call does
// nothing. The write lock waits for readers whose callbacks still use the rows. Clearing the flag
// before the snapshot goes lets new readers turn to SQL without queuing for the lock.
void ObjectDataBase::detachSnapshot()
{
    QWriteLocker locker(&mSnapshotLock);
    if (mSnapshotAttachments == 0 || --mSnapshotAttachments > 0)
        return;
    mSnapshotActive.storeRelease(0);
    if (gKeepDetachedSnapshots && mSnapshot) {
        // Held from a global, so that they count as reachable, not leaked.
        static std::mutex keptMutex;
        // The vector is allocated and never deleted, so no static destructor frees the snapshots
        // at exit. It needs a mutex of its own because two databases may detach at the same time,
        // each holding only its own snapshot lock.
        static std::vector<ProjectSnapshot*>* const kept = new std::vector<ProjectSnapshot*>();
        const std::lock_guard<std::mutex> keptLock(keptMutex);
        kept->push_back(mSnapshot.release());
    }
    mSnapshot.reset();
    // Tells a load still under way that its snapshot is gone, even if a new one has been attached
    // by the time it finishes.
    ++mSnapshotSerial;
}

// A cheap test without the lock. The answer may be outdated a moment later, so the functions here
// that go on to use mSnapshot test the pointer again once they hold the lock.
bool ObjectDataBase::snapshotAttached() const
{
    return mSnapshotActive.loadAcquire() != 0;
}

// Reads the three counters under one lock, so they belong to the same moment. A line that never
// changed reports 0. A change to the project or to all rows is not added to the line's count, so a
// caller has to compare all three.
ObjectDataBase::ChangeCount ObjectDataBase::snapshotChanges(quint8 line) const
{
    QReadLocker locker(&mSnapshotLock);
    if (!mSnapshot)
        return ChangeCount();
    return ChangeCount{mProjectChanges, mLineChanges.value(line), mRowChanges};
}

// Counts what is held at the moment, so a part that is not loaded adds nothing. SPNs and data
// elements are stored as a list per group and are summed list by list; PGNs and CAN IDs count one
// per group key, even where a group has several rows.
int ObjectDataBase::snapshotRowCount(quint8 line) const
{
    QReadLocker locker(&mSnapshotLock);
    if (!mSnapshot)
        return 0;
    const ProjectSnapshot::Line& rows = mSnapshot->line(line);
    qsizetype count = rows.objects.size() + rows.subs.size() + rows.pgns.size() + rows.canIds.size();
    for (const auto& group : rows.spns)
        count += group.size();
    for (const auto& group : rows.elements)
        count += group.size();
    return int(count);
}

// Lets a reader renew only what changed. Say a whole-line change brings the line's count to 5 and
// a refresh of object 0x1000 then brings it to 6: whole is 5 and the unit 0x1000 has 6. A reader
// that is current as of 5 renews that one object; a reader from before 5 has to renew the whole
// line.
ObjectDataBase::UnitChanges ObjectDataBase::snapshotUnitChanges(int part, quint8 line) const
{
    QReadLocker locker(&mSnapshotLock);
    if (!mSnapshot)
        return UnitChanges();
    const auto found = mUnitChanges.constFind(line);
    if (found == mUnitChanges.cend())
        return UnitChanges();
    return UnitChanges{found->whole, found->units.value(part)};
}

// The caller must hold mSnapshotLock for writing; the function is const only because the counters
// may change in const members. A line outside 0 to 255, in practice -1, stands for the project as
// a whole and leaves the counts of the lines alone.
void ObjectDataBase::countSnapshotChange(int line, int part, quint64 unit) const
{
    if (line < 0 || line > 255) {
        ++mProjectChanges;
        return;
    }
    // The unit is stamped with the line's new count, so stamps of different units and the
    // whole-line mark can be compared with each other. Another change to the same unit overwrites
    // its stamp.
    const quint64 count = ++mLineChanges[quint8(line)];
    LineUnitChanges& changes = mUnitChanges[quint8(line)];
    if (part != 0) {
        changes.units[part].insert(unit, count);
    } else {
        // The whole line changed: what was counted per unit is covered.
        changes.whole = count;
        changes.units.clear();
    }
}

// Compares the number of cached texts with the number of rows in Strings and fills the cache only
// if they differ. If the count cannot be read, the cache counts as incomplete and is filled as
// well.
void ObjectDataBase::cacheStringsUnlessComplete()
{
    QSqlQuery count = newQuery();
    const bool complete = queryExec(count, QStringLiteral("select count(*) from Strings")) && count.next()
                          && stringCacheSize() == count.value(0).toInt();
    count.finish();
    if (!complete)
        cacheStrings();
}

// The copy is implicitly shared, so it costs little however many texts there are. The row loops
// can then look up their texts without locking the mutex for each one. Texts cached later are
// missing from the copy, which is why cachedString has a fallback.
QHash<quint32, QString> ObjectDataBase::stringCacheCopy() const
{
    QMutexLocker locker(&mStringMutex);
    return mStringCache;
}

// Looks in the caller's copy first and asks getString only for an id that the copy lacks, so an
// incomplete cache costs time but loses no text.
QString ObjectDataBase::cachedString(const QHash<quint32, QString>& texts, uint id)
{
    const auto it = texts.constFind(id);
    return it != texts.cend() ? *it : getString(id);
}

// Takes the rows from the snapshot if it holds all the wanted parts, and otherwise reads them from
// the tables into a local snapshot that is handed to the caller and not stored. On a failed
// statement it returns false and leaves rows empty.
bool ObjectDataBase::getLineRows(quint8 line, int parts, ProjectSnapshot& rows)
{
    parts &= ProjectSnapshot::AllLineParts;
    rows = ProjectSnapshot();
    if (readSnapshot(parts, line, [&](const ProjectSnapshot& s) { rows.lines.insert(line, s.line(line)); }))
        return true;
    ProjectSnapshot fresh;
    for (const int part : {int(ProjectSnapshot::Objects), int(ProjectSnapshot::J1939), int(ProjectSnapshot::RawCan)}) {
        if (!(parts & part))
            continue;
        const SnapshotLoad load = loadSnapshotPart(part, line, fresh);
        if (load == SnapshotLoad::Failed)
            return false;
        // A part whose tables are missing is no failure but stays out of the loaded bits, so the
        // caller can tell missing tables from empty ones.
        if (load == SnapshotLoad::Loaded)
            fresh.lines[line].loaded |= part;
    }
    rows.lines.insert(line, fresh.line(line));
    return true;
}

// Loads a part at once by raising its count of missed reads to the threshold, so that the next
// readSnapshot, made here with an empty callback, passes the threshold test. A part that is loaded
// already is not read again.
bool ObjectDataBase::loadSnapshotPartNow(int part, quint8 line)
{
    {
        QWriteLocker locker(&mSnapshotLock);
        if (!mSnapshot)
            return false;
        if (part & ProjectSnapshot::AllLineParts)
            mSnapshot->lines[line].missedReads[part] = ProjectSnapshot::ReadsBeforeLoad;
        else
            mSnapshot->missedReads[part] = ProjectSnapshot::ReadsBeforeLoad;
    }
    // For a line without the tables of the part there is nothing to load, which counts as success.
    // Otherwise a single such line would make loadSnapshot report a failure.
    bool absent = false;
    const bool loaded = readSnapshot(part, line, [](const ProjectSnapshot&) {});
    if (!loaded) {
        QReadLocker locker(&mSnapshotLock);
        absent = mSnapshot && (mSnapshot->line(line).absent & part);
    }
    return loaded || absent;
}

// Only stores the flag; the call itself neither attaches nor loads anything.
void ObjectDataBase::setSnapshotFollowsOpen(bool follows)
{
    mSnapshotFollowsOpen = follows;
}

// Loads every part of every line and returns true if each was loaded or has no tables. A line part
// that fails does not stop the others: what was loaded stays usable, and only the result tells of
// the failure.
bool ObjectDataBase::loadSnapshot()
{
    if (!snapshotAttached())
        return false;
    // What the last open read along with its hash is taken by this load (on
    // the owner's thread, which watches the writes) or not at all.
    struct Preread
    {
        // Points to the member, or is null on a thread that may not take the records. The
        // destructor frees whatever was not taken, whichever way the function is left.
        std::unique_ptr<SnapshotPreread>* records;
        ~Preread()
        {
            if (records)
                records->reset();
        }
    } preread{mPreread && QThread::currentThread() == mOwnerThread ? &mPreread : nullptr};
    if (preread.records)
        mPreread->settle();
    const ReadTransaction read(this);
    // The texts of all rows at once, rather than one statement per text.
    cacheStringsUnlessComplete();
    // Puts the flag back when the load ends, so that later reads on this thread use one statement
    // again. The flag is set only in the branch with threads; under the query block it keeps its
    // value.
    struct WholeLoad
    {
        bool previous = tl_wholeLoad;
        ~WholeLoad() { tl_wholeLoad = previous; }
    } wholeLoad;
    const auto force = [this](int part, quint8 line) { return loadSnapshotPartNow(part, line); };
    const bool ok = force(ProjectSnapshot::Nodes, 0) && force(ProjectSnapshot::Settings, 0);
    const QList<quint8> lines = getNodes();
    // Atomic because up to three threads may report a failure. It only ever goes from true to
    // false, so the order of the reports does not matter.
    std::atomic<bool> linesOk{true};
    const auto loadKind = [&](int part) {
        for (const quint8 line : lines) {
            if (!force(part, line))
                linesOk = false;
        }
    };
    // Nothing writes meanwhile: the three kinds of line tables are read side
    // by side, two of them by threads of their own (each on a connection of
    // its own). A thread that holds the query block reads alone, as the
    // others would wait for it.
    if (mQueryBlock.loadAcquire()) {
        for (const int part : {int(ProjectSnapshot::Objects), int(ProjectSnapshot::J1939), int(ProjectSnapshot::RawCan)})
            loadKind(part);
    } else {
        // Each loader fills a heap of its own: advised for huge pages, as
        // the generator threads' are, its records fault in per 2 MB.
        const auto loadOnThread = [&loadKind](int part) {
            HeapRetention::adviseThreadHeap();
            loadKind(part);
        };
        // The threads work with references to loadKind, lines and linesOk, which live on this
        // stack. Both must therefore be waited for before the function returns.
        std::unique_ptr<QThread> j1939(QThread::create(loadOnThread, int(ProjectSnapshot::J1939)));
        std::unique_ptr<QThread> rawCan(QThread::create(loadOnThread, int(ProjectSnapshot::RawCan)));
        j1939->start();
        rawCan->start();
        // Set for this thread alone, as it is the one that loads the objects; the flag is
        // thread-local, so the two other loaders do not see it.
        tl_wholeLoad = true;
        loadKind(ProjectSnapshot::Objects);
        j1939->wait();
        rawCan->wait();
    }
    return ok && linesOk;
}

// ---- reading ----------------------------------------------------------------------

bool ObjectDataBase::readSnapshot(int part, quint8 line, const std::function<void(const ProjectSnapshot&)>& read) const
{
    // Returns true after calling read exactly once with all wanted parts loaded, and false without
    // calling it if the caller has to use SQL. The callback runs while mSnapshotLock is held, so
    // it must not call members that take that lock, and it must not keep references into the
    // snapshot.
    if (!snapshotAttached())
        return false;
    // A mask with any line part is looked up in the line, one without in the project-wide bits.
    // All bits of the mask must be set: with Objects loaded, a request for Objects and J1939
    // together still counts as a miss.
    const bool global = (part & ProjectSnapshot::AllLineParts) == 0;
    const auto isLoaded = [&](const ProjectSnapshot& snapshot) {
        return global ? (snapshot.loaded & part) == part : (snapshot.line(line).loaded & part) == part;
    };
    quint64 serial = 0;
    {
        QReadLocker locker(&mSnapshotLock);
        if (!mSnapshot)
            return false;
        if (isLoaded(*mSnapshot)) {
            read(*mSnapshot);
            return true;
        }
        // Tables found missing are remembered, so reads do not look for them again and again.
        // Dropping the part clears the mark.
        if (!global && (mSnapshot->line(line).absent & part))
            return false;
        // Noted before any statement runs. If the number is the same after the load, no part was
        // dropped in between and the rows may be stored.
        serial = mSnapshotSerial;
    }
    {
        QWriteLocker locker(&mSnapshotLock);
        if (!mSnapshot)
            return false;
        // Misses are counted per mask, so that a few single reads do not trigger the load of a
        // whole table. With a threshold of 3, two reads would go to SQL and the third would load.
        // The count is not reset by a failed load, so the next read tries again at once.
        int& missed = global ? mSnapshot->missedReads[part] : mSnapshot->lines[line].missedReads[part];
        if (++missed < ProjectSnapshot::ReadsBeforeLoad)
            return false;
    }

    // Read without the lock: the statements may wait for a worker thread
    // that reads the snapshot meanwhile.
    ProjectSnapshot fresh;
    const SnapshotLoad load = const_cast<ObjectDataBase*>(this)->loadSnapshotPart(part, line, fresh);
    if (load == SnapshotLoad::Failed)
        return false;

    // Other threads may have loaded the same part meanwhile. Whoever comes first stores its rows;
    // a later one finds the part loaded, throws its own rows away and reads from the stored ones.
    QWriteLocker locker(&mSnapshotLock);
    if (!mSnapshot)
        return false;
    if (load == SnapshotLoad::Absent) {
        if (serial == mSnapshotSerial)
            mSnapshot->lines[line].absent |= part;
        return false;
    }
    if (!isLoaded(*mSnapshot)) {
        // A write meanwhile may have changed what was read.
        if (serial != mSnapshotSerial)
            return false;
        if (global) {
            if (part & ProjectSnapshot::Nodes)
                mSnapshot->nodes = fresh.nodes;
            if (part & ProjectSnapshot::Settings)
                mSnapshot->settings = fresh.settings;
            mSnapshot->loaded |= part;
        } else {
            // Swapping hands the rows over without copying the records. Only the containers of the
            // wanted parts are exchanged, so other parts of the line that are loaded already stay
            // as they are.
            ProjectSnapshot::Line& target = mSnapshot->lines[line];
            ProjectSnapshot::Line& source = fresh.lines[line];
            if (part & ProjectSnapshot::Objects) {
                target.objects.swap(source.objects);
                target.subs.swap(source.subs);
            }
            if (part & ProjectSnapshot::J1939) {
                target.pgns.swap(source.pgns);
                target.spns.swap(source.spns);
            }
            if (part & ProjectSnapshot::RawCan) {
                target.canIds.swap(source.canIds);
                target.elements.swap(source.elements);
            }
            target.loaded |= part;
        }
    }
    // Still under the write lock, so no drop can come between storing the rows and reading them.
    read(*mSnapshot);
    return true;
}

// Reads the parts of the mask into a snapshot that belongs to the caller; readSnapshot stores the
// result later. After Failed, into may be partly filled and must be thrown away. One missing table
// pair makes the whole mask Absent, even if the other pairs exist.
ObjectDataBase::SnapshotLoad ObjectDataBase::loadSnapshotPart(int part, quint8 line, ProjectSnapshot& into)
{
    // The many rows share their repeating texts.
    RowRecords::TextPool pool;
    if (part & ProjectSnapshot::Nodes) {
        QSqlQuery query = newQuery();
        query.setForwardOnly(true);
        if (!queryExec(query, QStringLiteral("select nodeId from nodes")))
            return SnapshotLoad::Failed;
        while (query.next())
            into.nodes.append(quint8(query.value(0).toUInt()));
    }
    if (part & ProjectSnapshot::Settings) {
        // A missing table reads as one without items, as the readers do.
        for (const QString& table : ProjectSnapshot::settingsTables()) {
            // The entry is created before the table is tested, so a missing table leaves an empty
            // set of items and not a missing key.
            QHash<QString, QString>& items = into.settings[table];
            if (!tableExists(table))
                continue;
            QSqlQuery query = newQuery();
            query.setForwardOnly(true);
            if (!queryExec(query, QStringLiteral("select item, value from %1").arg(table)))
                return SnapshotLoad::Failed;
            while (query.next()) {
                const QString item = query.value(0).toString();
                // The first row of an item wins: with the rows (a, 1) and (a, 2) the value stays
                // 1.
                if (!items.contains(item))
                    items.insert(item, query.value(1).toString());
            }
        }
    }
    // The readers of a line whose tables are missing keep reading SQL, which
    // tells them so.
    const auto present = [&](const char* first, const char* second) {
        return tableExists(QStringLiteral("%1%2").arg(QLatin1String(first)).arg(line))
               && tableExists(QStringLiteral("%1%2").arg(QLatin1String(second)).arg(line));
    };
    // All pairs are checked before any line row is read, so Absent never comes with half of the
    // line's rows.
    if ((part & ProjectSnapshot::Objects) && !present("Objects", "SubObjects"))
        return SnapshotLoad::Absent;
    if ((part & ProjectSnapshot::J1939) && !present("PGNs", "SPNs"))
        return SnapshotLoad::Absent;
    if ((part & ProjectSnapshot::RawCan) && !present("CANIDs", "DataElements"))
        return SnapshotLoad::Absent;
    if (mPreread) {
        // Each part the open read already is taken; the rest are read.
        int left = 0;
        for (const int one : {int(ProjectSnapshot::Objects), int(ProjectSnapshot::J1939), int(ProjectSnapshot::RawCan)}) {
            if ((part & one) && !mPreread->take(*this, one, line, into))
                left |= one;
        }
        // Clears the line parts and puts back those that could not be taken. If Objects and J1939
        // were wanted and Objects was taken, only J1939 is read below.
        part = (part & ~ProjectSnapshot::AllLineParts) | left;
    }
    if ((part & ProjectSnapshot::Objects) && !readSnapshotObjects(line, QString(), {}, into, true))
        return SnapshotLoad::Failed;
    if ((part & ProjectSnapshot::J1939) && !readSnapshotPgns(line, nullptr, into, true))
        return SnapshotLoad::Failed;
    if ((part & ProjectSnapshot::RawCan) && !readSnapshotCanIds(line, nullptr, into, true))
        return SnapshotLoad::Failed;
    return SnapshotLoad::Loaded;
}

// Calls row once per result row and returns false if the statement fails. Depending on the
// connection, the argument is a SqliteStatement or a QSqlQuery, so callers pass a generic lambda
// and read columns through overloads that accept both. The object is the running statement itself,
// so values must be copied out during the call.
template <typename RowFunction>
bool ObjectDataBase::forEachRow(const QString& statement, const QVariantList& values, RowFunction row)
{
    // Straight from SQLite: QSqlQuery caches each row in QVariants first.
    if (SqliteStatement::available(connection()))
        return queryRowsDirectly(statement, values, [&](const SqliteStatement& rows) { row(rows); });
    QSqlQuery query = newQuery();
    query.setForwardOnly(true);
    if (!queryExec(query, statement, values))
        return false;
    while (query.next())
        row(query);
    return true;
}

// Adds the objects that match the condition and, with subs set, their sub-objects. The same
// condition is applied to both tables, so it may name only columns that both have, such as
// objectindex.
bool ObjectDataBase::readSnapshotObjects(quint8 line, const QString& where, const QVariantList& values,
                                         ProjectSnapshot& into, bool subs)
{
    ProjectSnapshot::Line& target = into.lines[line];
    const QHash<quint32, QString> texts = stringCacheCopy();
    if (!forEachRow(QStringLiteral("select %1, objectindex from Objects%2")
                        .arg(QLatin1String(indexColumnList()))
                        .arg(line)
                    + whereClause(where),
                    values, [&](const auto& query) {
            // Column 8 is objectindex, right behind the columns 0 to 7 of indexColumnList; a
            // column added there shifts the positions used here. Inserting with the end as hint is
            // cheap as long as the rows come in ascending order, and any other order still gives a
            // correct map.
            ProjectSnapshot::ObjectRow& row = *target.objects.insert(
                target.objects.cend(), quint16(RowRecords::uintAt(query, 8)), ProjectSnapshot::ObjectRow());
            readIndexRecord(query, row.data, texts);
            row.hasMetadata = RowRecords::hasBytesAt(query, 7);
        }))
        return false;
    if (!subs)
        return true;
    // Only a full read on the thread that runs loadSnapshot is split. Refreshes bring a condition
    // and touch few rows, so threads would cost more than they save.
    if (tl_wholeLoad && where.isEmpty())
        return readSnapshotSubsSideBySide(line, into);
    return readSnapshotSubs(line, where, values, into);
}

// Splits the table into ranges of row ids, reads each into a snapshot of its own and joins the
// maps at the end. The threads share no container while they read, so they need no lock.
bool ObjectDataBase::readSnapshotSubsSideBySide(quint8 line, ProjectSnapshot& into)
{
    // The span of the row ids stands for the count, as they run with few
    // gaps; each aggregate alone is found at an end of the tree.
    qint64 low = 0;
    // Start values for an empty table or a failed query: the span is -1 - 0 + 1 = 0, which gives 0
    // parts, and the single statement below then finds no rows or reports the error.
    qint64 high = -1;
    {
        QSqlQuery query = newQuery();
        query.setForwardOnly(true);
        if (queryExec(query, QStringLiteral("select (select min(rowid) from SubObjects%1), (select max(rowid) from SubObjects%1)")
                                 .arg(line))
            && query.next() && !query.value(0).isNull()) {
            low = query.value(0).toLongLong();
            high = query.value(1).toLongLong();
        }
    }
    // The smallest of three limits: for row ids 1 to 10000 the span allows 10000 / 4096 = 2 parts,
    // given at least two hardware threads. Gaps in the ids only make the parts uneven; no row is
    // lost by them.
    const int parts = int(std::min<qint64>({kSubParts, (high - low + 1) / kSubRowsPerPart, qint64(QThread::idealThreadCount())}));
    if (parts < 2)
        return readSnapshotSubs(line, QString(), {}, into);

    // Each range in row id order, as one statement reads them; a key that
    // occurs in several ranges keeps the row of the last, as it would.
    std::vector<ProjectSnapshot> read(static_cast<std::size_t>(parts));
    // A plain array of bool, set to false, gives each thread an element of its own to write. A
    // std::vector<bool> packs its values into shared words, where writes from several threads
    // would collide.
    std::unique_ptr<bool[]> ok(new bool[std::size_t(parts)]());
    // Rounded up so that the ranges cover every id. For the ids 1 to 10000 in 2 parts it is 9999 /
    // 2 + 1 = 5000, which gives 1 to 5000 and 5001 to 10000.
    const qint64 span = (high - low) / parts + 1;
    const auto readPart = [&](int part) {
        const qint64 first = low + part * span;
        const qint64 last = part == parts - 1 ? high : first + span - 1;
        ok[part] = readSnapshotSubs(line, QStringLiteral("rowid between ? and ?"), {first, last}, read[std::size_t(part)]);
    };
    std::vector<std::unique_ptr<QThread>> threads;
    for (int part = 1; part < parts; ++part) {
        // No huge pages for these heaps: a range's records fill only a few
        // megabytes, which whole 2 MB pages would round up (the peak of a run
        // grew by up to 6 MB with them).
        threads.emplace_back(QThread::create([&readPart, part]() { readPart(part); }));
        threads.back()->start();
    }
    // The calling thread reads the first range itself, so one thread fewer than there are parts is
    // started.
    readPart(0);
    // All threads are waited for before any result is looked at, as they use readPart, read and ok
    // on this stack; returning early after a failure would pull these away from them.
    for (const std::unique_ptr<QThread>& thread : threads)
        thread->wait();
    for (int part = 0; part < parts; ++part) {
        if (!ok[part])
            return false;
    }

    // The records move as they are: the nodes of the earlier ranges join
    // the last one's map, where a key already there keeps its later row.
    QMap<quint32, SUBINDEX_DATA_T>& target = into.lines[line].subs;
    std::map<quint32, SUBINDEX_DATA_T> subs = std::move(target).toStdMap();
    for (auto part = read.rbegin(); part != read.rend(); ++part) {
        std::map<quint32, SUBINDEX_DATA_T> earlier = std::move(part->lines[line].subs).toStdMap();
        // The first map is taken over whole, which spares moving its nodes one at a time into an
        // empty one.
        if (subs.empty())
            subs.swap(earlier);
        else
            subs.merge(earlier);
    }
    target = QMap<quint32, SUBINDEX_DATA_T>(std::move(subs));
    return true;
}

// Reads sub-objects into the map, keyed by object and subindex: 0x1018 with subindex 2 becomes
// 0x101802. If a key occurs twice, the row read last replaces the earlier one. Columns 29 and 30
// follow the 29 columns of subIndexColumnList and shift if that list changes.
bool ObjectDataBase::readSnapshotSubs(quint8 line, const QString& where, const QVariantList& values, ProjectSnapshot& into)
{
    ProjectSnapshot::Line& target = into.lines[line];
    const QHash<quint32, QString> texts = stringCacheCopy();
    if (!forEachRow(QStringLiteral("select %1, objectindex, subindex from SubObjects%2")
                        .arg(QLatin1String(subIndexColumnList()))
                        .arg(line)
                    + whereClause(where),
                    values, [&](const auto& query) {
            // Rows mostly come in key order: the end is the hint. The row is
            // read into its place in the map.
            const quint32 key =
                ProjectSnapshot::subKey(quint16(RowRecords::uintAt(query, 29)), quint8(RowRecords::uintAt(query, 30)));
            readSubIndexRecord(query, *target.subs.insert(target.subs.cend(), key, SUBINDEX_DATA_T()), texts);
        }))
        return false;
    return true;
}

// Fills two flat lists: each object names its stretch in subs by firstSub and subCount. Two
// objects with 2 and 3 sub-objects get (0, 2) and (2, 3). An unknown line or missing tables give
// empty lists and true; false means that a statement failed, and the lists may then be partly
// filled.
bool ObjectDataBase::getLineObjectNames(quint8 line, QList<ObjectName>& objects, QList<SubObjectName>& subs)
{
    objects.clear();
    subs.clear();
    if (!existsNode(line))
        return true;
    if (readSnapshot(ProjectSnapshot::Objects, line, [&](const ProjectSnapshot& s) {
            const ProjectSnapshot::Line& source = s.line(line);
            objects.reserve(source.objects.size());
            subs.reserve(source.subs.size());
            for (auto it = source.objects.cbegin(); it != source.objects.cend(); ++it) {
                // firstSub is the length of the list before the object's own entries are added;
                // the count is the difference afterwards, so an object without sub-objects gets 0.
                ObjectName object{it.key(), it->data.name, it->data.device_class, int(subs.size()), 0};
                for (const auto sub : source.subsOf(it.key()))
                    subs.append({ProjectSnapshot::subIndexOf(sub.key()),
                                 sub->denotation.isEmpty() ? sub->name : sub->denotation});
                object.subCount = int(subs.size()) - object.firstSub;
                objects.append(object);
            }
        }))
        return true;
    if (!tableExists(QStringLiteral("Objects%1").arg(line)) || !tableExists(QStringLiteral("SubObjects%1").arg(line)))
        return true;

    const QHash<quint32, QString> texts = stringCacheCopy();
    // The order by objectindex is needed by the walk below, which passes through objects and
    // sub-objects side by side. The two zeros are placeholders that the walk fills in.
    if (!forEachRow(QStringLiteral("select objectindex, name, device_class from Objects%1 order by objectindex").arg(line),
                    {}, [&](const auto& row) {
                        objects.append({quint16(uintAt(row, 0)), cachedString(texts, uintAt(row, 1)),
                                        cachedString(texts, uintAt(row, 2)), 0, 0});
                    }))
        return false;
    // The rows come in storage order, which mostly is key order.
    struct SubRow
    {
        quint32 key;
        QString name;
    };
    std::vector<SubRow> rows;
    bool ordered = true;
    if (!forEachRow(QStringLiteral("select objectindex, subindex, denotation, name from SubObjects%1").arg(line), {},
                    [&](const auto& row) {
                        const quint32 key = ProjectSnapshot::subKey(quint16(uintAt(row, 0)), quint8(uintAt(row, 1)));
                        QString name = cachedString(texts, uintAt(row, 2));
                        if (name.isEmpty())
                            name = cachedString(texts, uintAt(row, 3));
                        // Stays true only while the keys strictly ascend. Equal neighbours also
                        // lead to the sort, which is stable and so keeps them in storage order.
                        ordered = ordered && (rows.empty() || rows.back().key < key);
                        rows.push_back({key, std::move(name)});
                    }))
        return false;
    if (!ordered)
        std::stable_sort(rows.begin(), rows.end(), [](const SubRow& a, const SubRow& b) { return a.key < b.key; });

    subs.reserve(qsizetype(rows.size()));
    auto row = rows.begin();
    for (ObjectName& object : objects) {
        // Passes over sub-objects whose object has no row in Objects. With the objects 0x1000 and
        // 0x1018, a row with key 0x100501 is skipped on the way to 0x1018.
        while (row != rows.end() && (row->key >> 8) < object.index)
            ++row;
        object.firstSub = int(subs.size());
        // The walk never goes back, so each name is used at most once and can be moved out of its
        // row.
        for (; row != rows.end() && (row->key >> 8) == object.index; ++row)
            subs.append({quint8(row->key & 0xFF), std::move(row->name)});
        object.subCount = int(subs.size()) - object.firstSub;
    }
    return true;
}

// Checks only J1939 and RawCan; other bits are ignored. If the snapshot cannot answer for a wanted
// part, known becomes false and so does the result, which then says nothing about the numbers.
// Each such question counts as a missed read, so asking often enough can bring the part in.
bool ObjectDataBase::snapshotNumbersFit(quint8 line, int parts, bool* known) const
{
    bool fit = true;
    *known = true;
    for (const int part : {int(ProjectSnapshot::J1939), int(ProjectSnapshot::RawCan)}) {
        if ((parts & part)
            && !readSnapshot(part, line, [&](const ProjectSnapshot& s) { fit = fit && s.line(line).numbersFit(part); }))
            *known = false;
    }
    return fit && *known;
}

// Without a group the whole tables are read, otherwise only the rows of one number and direction.
// With spns false the SPNs are left unread, and into then says nothing about them. The order by
// row id fixes the order of several PGN rows with the same key.
bool ObjectDataBase::readSnapshotPgns(quint8 line, const SnapshotGroup* group, ProjectSnapshot& into, bool spns)
{
    const QHash<quint32, QString> texts = stringCacheCopy();
    const QString where = group ? QStringLiteral("number = ? and direction = ?") : QString();
    const QVariantList values = group ? QVariantList{group->number, group->direction} : QVariantList();
    ProjectSnapshot::Line& target = into.lines[line];
    if (!forEachRow(QStringLiteral("select %1,rowid from PGNs%2")
                        .arg(QLatin1String(RowRecords::pgnColumns))
                        .arg(line)
                    + whereClause(where) + QStringLiteral(" order by rowid"),
                    values, [&](const auto& query) {
            ProjectSnapshot::PgnRow row;
            // The row brings only the ids of its texts; name and description are filled in from
            // the cached texts before the row is stored.
            const RowRecords::TextIds ids = RowRecords::readSnapshotRow(query, row);
            row.data.name = cachedString(texts, ids.name);
            row.data.desc = cachedString(texts, ids.desc);
            target.pgns[RowRecords::groupKey(row)].append(std::move(row));
        }))
        return false;
    if (!spns)
        return true;

    // The SPN table names the same number pgnnumber, so the condition differs while the bound
    // values stay the same.
    const QString spnWhere = group ? QStringLiteral("pgnnumber = ? and direction = ?") : QString();
    if (!forEachRow(QStringLiteral("select %1,rowid from SPNs%2")
                        .arg(QLatin1String(RowRecords::spnColumns))
                        .arg(line)
                    + whereClause(spnWhere),
                    values, [&](const auto& query) {
            ProjectSnapshot::SpnRow row;
            const RowRecords::TextIds ids = RowRecords::readSnapshotRow(query, row);
            row.data.name = cachedString(texts, ids.name);
            row.data.desc = cachedString(texts, ids.desc);
            target.spns[RowRecords::groupKey(row)].append(std::move(row));
        }))
        return false;
    // Sorted once per group after all rows are in. The statement therefore needs no order of its
    // own, and the lists get the same order after a full load as after a refresh of one group.
    for (auto it = target.spns.begin(); it != target.spns.end(); ++it)
        ProjectSnapshot::Line::sortSpns(*it);
    return true;
}

// Works like readSnapshotPgns for CAN IDs and their data elements: null for the whole tables, a
// group for one id and direction, and elements false to leave the second table unread.
bool ObjectDataBase::readSnapshotCanIds(quint8 line, const SnapshotGroup* group, ProjectSnapshot& into, bool elements)
{
    const QHash<quint32, QString> texts = stringCacheCopy();
    const QString where = group ? QStringLiteral("id = ? and direction = ?") : QString();
    const QVariantList values = group ? QVariantList{group->number, group->direction} : QVariantList();
    ProjectSnapshot::Line& target = into.lines[line];
    if (!forEachRow(QStringLiteral("select %1,rowid from CANIDs%2")
                        .arg(QLatin1String(RowRecords::canIdColumns))
                        .arg(line)
                    + whereClause(where) + QStringLiteral(" order by rowid"),
                    values, [&](const auto& query) {
            ProjectSnapshot::CanIdRow row;
            const RowRecords::TextIds ids = RowRecords::readSnapshotRow(query, row);
            row.data.name = cachedString(texts, ids.name);
            row.data.desc = cachedString(texts, ids.desc);
            target.canIds[RowRecords::groupKey(row)].append(std::move(row));
        }))
        return false;
    if (!elements)
        return true;

    // The elements refer to their CAN ID by the column canid, which is why the condition is built
    // anew; the values are those used above.
    const QString elementWhere = group ? QStringLiteral("canid = ? and direction = ?") : QString();
    if (!forEachRow(QStringLiteral("select %1,rowid from DataElements%2")
                        .arg(QLatin1String(RowRecords::elementColumns))
                        .arg(line)
                    + whereClause(elementWhere),
                    values, [&](const auto& query) {
            ProjectSnapshot::ElementRow row;
            const RowRecords::TextIds ids = RowRecords::readSnapshotRow(query, row);
            row.data.name = cachedString(texts, ids.name);
            row.data.desc = cachedString(texts, ids.desc);
            target.elements[RowRecords::groupKey(row)].append(std::move(row));
        }))
        return false;
    for (auto it = target.elements.begin(); it != target.elements.end(); ++it)
        ProjectSnapshot::Line::sortElements(*it);
    return true;
}

// ---- keeping it current -----------------------------------------------------------

void ObjectDataBase::dropSnapshotParts(int parts, int line) const
{
    // Forgets the given parts of one line, or of all lines if line is negative. Nothing is read
    // again here: readers fall back to SQL until enough reads were missed for a new load.
    if (!snapshotAttached())
        return;
    QWriteLocker locker(&mSnapshotLock);
    if (!mSnapshot)
        return;
    // Makes loads and refreshes that are under way notice the drop; what they read may date from
    // before the write.
    ++mSnapshotSerial;
    const int lineParts = parts & ProjectSnapshot::AllLineParts;
    const bool global = (parts & ~ProjectSnapshot::AllLineParts) != 0;
    countSnapshotChange(global ? -1 : line);
    if (lineParts && line < 0)
        ++mRowChanges;
    else if (lineParts && global)
        countSnapshotChange(line);
    const auto dropLine = [lineParts](ProjectSnapshot::Line& target) {
        target.loaded &= ~lineParts;
        // The mark for missing tables goes too, as the statement may just have created them. The
        // missed reads start from zero, so a line that is written often is not loaded again after
        // each write.
        target.absent &= ~lineParts;
        target.missedReads.clear();
        if (lineParts & ProjectSnapshot::Objects) {
            target.objects.clear();
            target.subs.clear();
        }
        if (lineParts & ProjectSnapshot::J1939) {
            target.pgns.clear();
            target.spns.clear();
        }
        if (lineParts & ProjectSnapshot::RawCan) {
            target.canIds.clear();
            target.elements.clear();
        }
    };
    if (lineParts) {
        // A line that the snapshot does not know is left out, since the index operator would
        // create an entry for it.
        if (line < 0) {
            for (auto it = mSnapshot->lines.begin(); it != mSnapshot->lines.end(); ++it)
                dropLine(*it);
        } else if (mSnapshot->lines.contains(quint8(line))) {
            dropLine(mSnapshot->lines[quint8(line)]);
        }
    }
    if (parts & (ProjectSnapshot::Nodes | ProjectSnapshot::Settings))
        mSnapshot->missedReads.clear();
    if (parts & ProjectSnapshot::Nodes) {
        mSnapshot->loaded &= ~ProjectSnapshot::Nodes;
        mSnapshot->nodes.clear();
    }
    if (parts & ProjectSnapshot::Settings) {
        mSnapshot->loaded &= ~ProjectSnapshot::Settings;
        mSnapshot->settings.clear();
    }
}

// Works out from the text of an executed statement which part it touched and drops that part. It
// is no SQL parser: it finds the table name by its position among the words, and where the table
// is not recognised it drops everything, which costs a new load but leaves no outdated rows.
void ObjectDataBase::noteSnapshotWrite(const QString& statement, int rowsChanged) const
{
    if (!snapshotAttached() || tl_snapshotUpkeep > 0)
        return;
    const QStringList words = statement.simplified().split(QLatin1Char(' '));
    if (words.isEmpty())
        return;
    const QString verb = words.first().toLower();
    int at = 1;
    // Gives an empty text beyond the last word, so a short statement needs no length checks below.
    const auto word = [&](int i) { return i < words.size() ? words.at(i).toLower() : QString(); };
    bool schema = false;
    if (verb == QLatin1String("insert") || verb == QLatin1String("replace")) {
        // Skips whatever stands before the table, so "insert or replace into X" and "insert into
        // X" both end at X.
        while (at < words.size() && word(at) != QLatin1String("into"))
            ++at;
        ++at;
    } else if (verb == QLatin1String("update")) {
        if (word(at) == QLatin1String("or"))
            at += 2;
    } else if (verb == QLatin1String("delete")) {
        if (word(at) == QLatin1String("from"))
            ++at;
    } else if (verb == QLatin1String("create") || verb == QLatin1String("drop") || verb == QLatin1String("alter")) {
        if (word(at) == QLatin1String("temp") || word(at) == QLatin1String("temporary"))
            ++at;
        if (word(at) != QLatin1String("table"))
            return;  // indexes and the like change no rows
        ++at;
        // Steps over "if not exists" with three words or "if exists" with two, so that the next
        // word is the table.
        if (word(at) == QLatin1String("if"))
            at += word(at + 1) == QLatin1String("not") ? 3 : 2;
        schema = true;
    } else if (verb == QLatin1String("rollback")) {
        // A rollback names no table and may undo writes whose rows were already refreshed in the
        // snapshot, so nothing held can be relied on.
        dropSnapshotParts(ProjectSnapshot::AllParts, -1);
        return;
    } else {
        return;
    }
    // An insert, update or delete that hit no row leaves the snapshot valid. Statements on the
    // schema go on regardless, as their effect does not show in a row count.
    if (!schema && rowsChanged == 0)
        return;

    // The table: without schema name and quotes, split into base and line.
    QString table = at < words.size() ? words.at(at) : QString();
    // The column list may follow the name without a space: "objects3(name" becomes "objects3".
    // This comes before the search for the dot, so a dot behind the parenthesis is not taken for
    // the end of a schema name.
    const int paren = int(table.indexOf(QLatin1Char('(')));
    if (paren >= 0)
        table.truncate(paren);
    const int dot = int(table.lastIndexOf(QLatin1Char('.')));
    if (dot >= 0)
        table = table.mid(dot + 1);
    table.remove(QLatin1Char('"')).remove(QLatin1Char('`')).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    // The digits at the end are the line: "objects12" splits at 7 into "objects" and 12.
    int digits = int(table.size());
    while (digits > 0 && table.at(digits - 1).isDigit())
        --digits;
    const QStringView base = QStringView(table).left(digits);

    if (digits == table.size()) {
        // A global table.
        if (base.compare(QLatin1String("Strings"), Qt::CaseInsensitive) == 0)
            return;
        if (base.compare(QLatin1String("Nodes"), Qt::CaseInsensitive) == 0) {
            dropSnapshotParts(ProjectSnapshot::Nodes, -1);
            return;
        }
        for (const QString& settingsTable : ProjectSnapshot::settingsTables()) {
            if (base.compare(settingsTable, Qt::CaseInsensitive) == 0) {
                dropSnapshotParts(ProjectSnapshot::Settings, -1);
                return;
            }
        }
        if (ObjectDataBase::globalTableNames().contains(base.toString(), Qt::CaseInsensitive)) {
            // Not held, but a change all the same.
            QWriteLocker locker(&mSnapshotLock);
            if (mSnapshot)
                countSnapshotChange(-1);
            return;
        }
        // A name that none of the lists knows could stand for anything, so all parts go.
        dropSnapshotParts(ProjectSnapshot::AllParts, -1);
        return;
    }
    bool ok = false;
    const uint line = QStringView(table).mid(digits).toUInt(&ok);
    const int part = partOfTable(base);
    if (part == 0) {
        // A table of the line the snapshot does not hold (UDS settings).
        QWriteLocker locker(&mSnapshotLock);
        if (mSnapshot)
            countSnapshotChange(ok && line <= 255 ? int(line) : -1);
        return;
    }
    if (part < 0 || !ok || line > 255) {
        dropSnapshotParts(ProjectSnapshot::AllParts, -1);
        return;
    }
    dropSnapshotParts(part, int(line));
}

namespace {

// The caller must hold mSnapshotLock. A null snapshot counts as not loaded, which covers a detach
// between two locks.
bool partLoaded(const std::unique_ptr<ProjectSnapshot>& snapshot, int part, quint8 line)
{
    return snapshot && (snapshot->line(line).loaded & part) == part;
}

} // namespace

// Replaces the rows of one unit after a write instead of dropping the whole part. The unit is an
// object index or a group key, and read fetches its rows from the tables into an empty snapshot.
// Returns true only if take has put them in place; in the other cases the part is not loaded or
// has been dropped, and readers use SQL.
bool ObjectDataBase::refreshSnapshotRows(int part, quint8 line, quint64 unit,
                                         const std::function<bool(ProjectSnapshot&)>& read,
                                         const std::function<void(ProjectSnapshot&, ProjectSnapshot&)>& take)
{
    if (!snapshotAttached())
        return false;
    quint64 serial = 0;
    {
        // The writer changed rows of the unit, loaded or not.
        QWriteLocker locker(&mSnapshotLock);
        if (!mSnapshot)
            return false;
        countSnapshotChange(line, part, unit);
        if (!partLoaded(mSnapshot, part, line))
            return false;
        serial = mSnapshotSerial;
    }
    // Read without the lock, as the loads do.
    ProjectSnapshot fresh;
    const bool ok = read(fresh);
    QWriteLocker locker(&mSnapshotLock);
    // Tested again because the part may have been dropped, or the snapshot detached, while the
    // lock was released.
    if (!partLoaded(mSnapshot, part, line))
        return false;
    if (!ok || serial != mSnapshotSerial) {
        // A failed read, or a drop meanwhile whose write may touch these rows.
        locker.unlock();
        // The lock is released first because dropSnapshotParts takes it itself. The part is
        // dropped for the whole line, as the rows at hand may be older than those in the table.
        dropSnapshotParts(part, line);
        return false;
    }
    take(*mSnapshot, fresh);
    return true;
}

namespace {

// Replaces the rows of `key` in `target` by those of `source`.
template <typename Map, typename Key>
void replaceKey(Map& target, const Map& source, const Key& key)
{
    // Removing first also handles deleted rows: if the new read found none for the key, the old
    // ones disappear and nothing is inserted.
    target.remove(key);
    const auto found = source.constFind(key);
    if (found != source.cend())
        target.insert(key, *found);
}

} // namespace

void ObjectDataBase::refreshSnapshotObject(quint8 line, quint16 index)
{
    refreshSnapshotRows(
        ProjectSnapshot::Objects, line, index,
        [&](ProjectSnapshot& fresh) { return readSnapshotObjects(line, QStringLiteral("objectindex = ?"), {index}, fresh, true); },
        [&](ProjectSnapshot& to, ProjectSnapshot& from) {
            ProjectSnapshot::Line& target = to.lines[line];
            const ProjectSnapshot::Line& source = from.lines[line];
            replaceKey(target.objects, source.objects, index);
            // The sub-objects of an object lie next to each other in the map: for 0x1018 from
            // 0x101800 to 0x1018FF. The whole stretch is erased before the new rows go in, as a
            // deleted sub-object could not be recognised from the rows read.
            const quint32 last = ProjectSnapshot::subKey(index, 0xFF);
            for (auto it = target.subs.lowerBound(ProjectSnapshot::subKey(index, 0)); it != target.subs.end() && it.key() <= last;)
                it = target.subs.erase(it);
            for (auto it = source.subs.cbegin(); it != source.subs.cend(); ++it)
                target.subs.insert(it.key(), it.value());
        });
}

// Reads and replaces a single sub-object and leaves the object's own row alone. The change is
// still counted for the object, since the unit is the index and not the sub-object's key.
void ObjectDataBase::refreshSnapshotSub(quint8 line, quint16 index, quint8 sub)
{
    refreshSnapshotRows(
        ProjectSnapshot::Objects, line, index,
        [&](ProjectSnapshot& fresh) {
            return readSnapshotSubs(line, QStringLiteral("objectindex = ? and subindex = ?"), {index, sub}, fresh);
        },
        [&](ProjectSnapshot& to, ProjectSnapshot& from) {
            ProjectSnapshot::Line& target = to.lines[line];
            const ProjectSnapshot::Line& source = from.lines[line];
            replaceKey(target.subs, source.subs, ProjectSnapshot::subKey(index, sub));
        });
}

void ObjectDataBase::refreshSnapshotPgn(quint8 line, quint32 pgn, quint8 direction, bool withSpns)
{
    const SnapshotGroup group{pgn, direction};
    // Must be the key that RowRecords::groupKey gives the rows read. Otherwise replaceKey would
    // remove the old rows and not find the new ones.
    const quint64 key = ProjectSnapshot::groupKey(pgn, direction);
    refreshSnapshotRows(
        ProjectSnapshot::J1939, line, key,
        [&](ProjectSnapshot& fresh) { return readSnapshotPgns(line, &group, fresh, withSpns); },
        [&](ProjectSnapshot& to, ProjectSnapshot& from) {
            ProjectSnapshot::Line& target = to.lines[line];
            const ProjectSnapshot::Line& source = from.lines[line];
            replaceKey(target.pgns, source.pgns, key);
            // Without withSpns the SPNs were not read. Replacing them all the same would delete
            // the group's SPNs from the snapshot.
            if (withSpns)
                replaceKey(target.spns, source.spns, key);
        });
}

void ObjectDataBase::refreshSnapshotSpns(quint8 line, quint32 pgn, quint8 direction)
{
    // The group's PGN rows come along; only its SPNs are taken.
    const SnapshotGroup group{pgn, direction};
    const quint64 key = ProjectSnapshot::groupKey(pgn, direction);
    // The unit is the same group key that refreshSnapshotPgn uses, so a change to the SPNs is
    // counted as a change of their PGN group.
    refreshSnapshotRows(
        ProjectSnapshot::J1939, line, key, [&](ProjectSnapshot& fresh) { return readSnapshotPgns(line, &group, fresh, true); },
        [&](ProjectSnapshot& to, ProjectSnapshot& from) {
            ProjectSnapshot::Line& target = to.lines[line];
            const ProjectSnapshot::Line& source = from.lines[line]; replaceKey(target.spns, source.spns, key); });
}

// Renews the rows of one CAN ID and direction. withElements has to be set if the write also
// touched the data elements, as the held ones stay otherwise.
void ObjectDataBase::refreshSnapshotCanId(quint8 line, quint32 id, quint8 direction, bool withElements)
{
    const SnapshotGroup group{id, direction};
    const quint64 key = ProjectSnapshot::groupKey(id, direction);
    refreshSnapshotRows(
        ProjectSnapshot::RawCan, line, key,
        [&](ProjectSnapshot& fresh) { return readSnapshotCanIds(line, &group, fresh, withElements); },
        [&](ProjectSnapshot& to, ProjectSnapshot& from) {
            ProjectSnapshot::Line& target = to.lines[line];
            const ProjectSnapshot::Line& source = from.lines[line];
            replaceKey(target.canIds, source.canIds, key);
            if (withElements)
                replaceKey(target.elements, source.elements, key);
        });
}

// readSnapshotCanIds starts with the CAN ID rows in any case, so they are read here as well, but
// the snapshot keeps the ones it has and takes only the elements.
void ObjectDataBase::refreshSnapshotElements(quint8 line, quint32 id, quint8 direction)
{
    const SnapshotGroup group{id, direction};
    const quint64 key = ProjectSnapshot::groupKey(id, direction);
    refreshSnapshotRows(
        ProjectSnapshot::RawCan, line, key, [&](ProjectSnapshot& fresh) { return readSnapshotCanIds(line, &group, fresh, true); },
        [&](ProjectSnapshot& to, ProjectSnapshot& from) {
            ProjectSnapshot::Line& target = to.lines[line];
            const ProjectSnapshot::Line& source = from.lines[line];
            replaceKey(target.elements, source.elements, key);
        });
}

// Brings written settings into the snapshot without reading the table again, so the caller must
// pass exactly what was stored. If the write did not succeed, the state of the table is uncertain
// and the settings are dropped. Empty lists count as no change.
void ObjectDataBase::keepSnapshotSettings(const QString& table, const QList<QPair<QString, QString>>& values,
                                          const QStringList& removed, bool written)
{
    if (!snapshotAttached() || (values.isEmpty() && removed.isEmpty()))
        return;
    if (!written) {
        dropSnapshotParts(ProjectSnapshot::Settings, -1);
        return;
    }
    QWriteLocker locker(&mSnapshotLock);
    if (!mSnapshot)
        return;
    // Counted before the test for loaded settings, so that readers learn of the change even if the
    // snapshot does not hold them.
    countSnapshotChange(-1);
    if (!(mSnapshot->loaded & ProjectSnapshot::Settings))
        return;
    QHash<QString, QString>& items = mSnapshot->settings[table];
    // New values go in before the removals, so an item that appears in both lists ends up removed.
    for (const auto& [item, value] : values)
        items.insert(item, value);
    for (const QString& item : removed)
        items.remove(item);
}

