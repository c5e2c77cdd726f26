/*
 * Turns rows of the line tables into snapshot records in two phases. While a reader steps the
 * rows, a Piece maps the statement's columns in begin(), builds records in add() along with the
 * ids of their texts, and keeps or drops the lot in finish(). After settle(), take() claims the
 * pieces of a part's two tables under the mutex, replaces the ids by texts in resolve() and joins
 * the pieces in merge(). addPiece() and settle() take no lock, so the first has to be done before
 * rows are added from threads and the second before any take().
 */
#include "snapshotpreread.h"

#include "objectdatabase.h"
#include "rowrecords.h"
#include "sqlitestatement.h"

#include <QMutexLocker>

#include <algorithm>

#include <iterator>
#include <map>

namespace {

// The table names of the kinds, in the order of Piece::Kind.
const char* const kTableBases[] = {"Objects", "SubObjects", "PGNs", "SPNs", "CANIDs", "DataElements"};

// Appends the lists of `source` to those of the same keys in `target`.
template <typename Map>
void appendLists(Map& target, Map& source)
{
    // An empty target takes over the whole container, so the first piece costs no work per key.
    // Later pieces append in call order: key 7 with {a, b} in one piece and {c} in the next ends
    // as {a, b, c}.
    if (target.isEmpty()) {
        target.swap(source);
        return;
    }
    for (auto it = source.begin(); it != source.end(); ++it) {
        auto& list = target[it.key()];
        if (list.isEmpty())
            list.swap(it.value());
        else
            list.append(std::move(it.value()));
    }
}

// The records of maps read in row order one after another, as one read
// would leave them: a key in several keeps its last record. The nodes move.
template <typename Key, typename Value, typename Of>
QMap<Key, Value> mergeMaps(const std::vector<SnapshotPreread::Piece*>& pieces, Of of)
{
    // std::map::merge() leaves a node behind when its key is already in the target, so going from
    // the last piece to the first lets the later row win. With 5:x in the first piece and 5:y in
    // the second, `all` starts with 5:y and 5:x is dropped.
    std::map<Key, Value> all;
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        std::map<Key, Value> earlier = std::move(of(**piece)).toStdMap();
        if (all.empty())
            all.swap(earlier);
        else
            all.merge(earlier);
    }
    return QMap<Key, Value>(std::move(all));
}

} // namespace

// ---- pieces ---------------------------------------------------------------------

bool SnapshotPreread::Piece::begin(const SqliteStatement& rows)
{
    QString list;
    QStringList extra;
    // The extra columns land right behind the reader's own list, and add() reads them by fixed
    // number: objectindex at 8 for objects, objectindex and subindex at 29 and 30 for subobjects.
    // A change in the length of either ObjectDataBase list has to be followed there.
    switch (mKind) {
    case Objects:
        list = QLatin1String(ObjectDataBase::indexColumnList());
        extra = QStringList{QStringLiteral("objectindex")};
        break;
    case SubObjects:
        list = QLatin1String(ObjectDataBase::subIndexColumnList());
        extra = QStringList{QStringLiteral("objectindex"), QStringLiteral("subindex")};
        break;
    case Pgns:
        list = QLatin1String(RowRecords::pgnColumns);
        break;
    case Spns:
        list = QLatin1String(RowRecords::spnColumns);
        break;
    case CanIds:
        list = QLatin1String(RowRecords::canIdColumns);
        break;
    case Elements:
        list = QLatin1String(RowRecords::elementColumns);
        break;
    }
    // The row id is the statement's last column; a table column of one of
    // its names would stand in for it.
    const int rowidColumn = rows.columnCount() - 1;
    QHash<QString, int> positions;
    for (int column = 0; column < rowidColumn; ++column) {
        const QString name = rows.columnName(column).toLower();
        // SQLite knows the row id by these three names, and a real column so named hides it, so
        // such a table is refused as a whole.
        if (name == QLatin1String("rowid") || name == QLatin1String("oid") || name == QLatin1String("_rowid_"))
            return false;
        positions.insert(name, column);
    }
    // mColumns[i] becomes the statement's column for the reader's field i, whatever the order in
    // the table. For the list "a,b" with the row id behind it and a statement giving b, a, rowid,
    // it holds 1, 0, 2.
    QStringList names = list.split(QLatin1Char(','));
    names += extra.isEmpty() ? QStringList{QStringLiteral("rowid")} : extra;
    mColumns.clear();
    for (const QString& name : qAsConst(names)) {
        const QString key = name.trimmed().toLower();
        const int position = key == QLatin1String("rowid") ? rowidColumn : positions.value(key, -1);
        if (position < 0)
            return false;
        mColumns.push_back(position);
    }
    return rowidColumn > 0;
}

void SnapshotPreread::Piece::add(const SqliteStatement& rows, const SqliteStatement::Cell* cells)
{
    using RowRecords::uintAt;
    const RowRecords::MappedRow row(rows, mColumns.data(), cells);
    // Room is for three ids at most; a record with only a name and a description leaves the third
    // at 0.
    const auto keep = [this](quint64 key, int at, std::initializer_list<uint> ids) {
        Texts texts;
        texts.key = key;
        texts.at = at;
        std::copy(ids.begin(), ids.end(), texts.ids);
        mTexts.push_back(texts);
    };
    // A row of a PGN, SPN, CAN-ID or data element table, appended to its group.
    const auto addToGroup = [&](auto& groups, auto record) {
        // The row is read first because the group key is computed from the filled record. The
        // group's size before the append is the record's position, so the third record of a key is
        // noted with `at` 2.
        const RowRecords::TextIds ids = RowRecords::readSnapshotRow(row, record);
        const quint64 key = RowRecords::groupKey(record);
        auto& group = groups[key];
        keep(key, int(group.size()), {ids.name, ids.desc});
        group.append(std::move(record));
    };
    switch (mKind) {
    case Objects: {
        const quint16 index = quint16(uintAt(row, 8));
        // The end hint makes the insert cheap while rows come in ascending index order; other
        // orders still work, only slower. A repeated index replaces the earlier record, and its
        // text entry stands later in mTexts.
        ProjectSnapshot::ObjectRow& record = *mRows.objects.insert(mRows.objects.cend(), index, ProjectSnapshot::ObjectRow());
        const ObjectDataBase::ObjectTextIds ids = ObjectDataBase::readIndexFields(row, record.data);
        record.hasMetadata = RowRecords::hasBytesAt(row, 7);
        keep(index, 0, {ids.name, ids.description, ids.third});
        break;
    }
    case SubObjects: {
        const quint32 key = ProjectSnapshot::subKey(quint16(uintAt(row, 29)), quint8(uintAt(row, 30)));
        ObjectDataBase::SUBINDEX_DATA_T& record = *mRows.subs.insert(mRows.subs.cend(), key, ObjectDataBase::SUBINDEX_DATA_T());
        const ObjectDataBase::ObjectTextIds ids = ObjectDataBase::readSubIndexFields(row, record);
        keep(key, 0, {ids.name, ids.description, ids.third});
        break;
    }
    case Pgns:
        addToGroup(mRows.pgns, ProjectSnapshot::PgnRow());
        break;
    case Spns:
        addToGroup(mRows.spns, ProjectSnapshot::SpnRow());
        break;
    case CanIds:
        addToGroup(mRows.canIds, ProjectSnapshot::CanIdRow());
        break;
    case Elements:
        addToGroup(mRows.elements, ProjectSnapshot::ElementRow());
        break;
    }
}

void SnapshotPreread::Piece::reserve(qint64 rows)
{
    // A negative count reserves nothing, and a huge one no more than 1048576 entries; beyond that
    // the vector grows as rows are added.
    mTexts.reserve(std::size_t(std::clamp<qint64>(rows, 0, 1 << 20)));
}

void SnapshotPreread::Piece::finish(bool complete)
{
    mComplete = complete;
    // A partly read table is of no use, as take() refuses it, so its memory is given back at once.
    if (!complete) {
        mRows = ProjectSnapshot::Line();
        mTexts = std::vector<Texts>();
    }
}

// ---- the whole ------------------------------------------------------------------

SnapshotPreread::SnapshotPreread(const QSqlDatabase& working)
    : mWatch(working)
{
}

SnapshotPreread::~SnapshotPreread() = default;

bool SnapshotPreread::tableKind(const QString& table, Piece::Kind* kind, quint8* line)
{
    for (int at = 0; at < int(std::size(kTableBases)); ++at) {
        const QLatin1String base(kTableBases[at]);
        if (!table.startsWith(base))
            continue;
        bool ok = false;
        const uint number = QStringView(table).mid(base.size()).toUInt(&ok);
        // Only the names the loads use: no sign, no leading zero.
        if (!ok || number > 255 || table != base + QString::number(number))
            continue;
        *kind = Piece::Kind(at);
        *line = quint8(number);
        return true;
    }
    return false;
}

SnapshotPreread::Piece* SnapshotPreread::addPiece(const QString& table)
{
    Piece::Kind kind = Piece::Objects;
    quint8 line = 0;
    if (!mWatch.watching() || !tableKind(table, &kind, &line))
        return nullptr;
    // A deque keeps the addresses of its elements when it grows at the end, so pointers handed out
    // earlier stay valid. The three containers share one index. Several pieces of one table have
    // to be added in row order, because merge() relies on it.
    Piece& piece = mPieces.emplace_back();
    piece.mKind = kind;
    piece.mLine = line;
    mTables.push_back(table);
    mTaken.push_back(false);
    return &piece;
}

bool SnapshotPreread::wouldRead(const QString& table) const
{
    Piece::Kind kind = Piece::Objects;
    quint8 line = 0;
    return mWatch.watching() && tableKind(table, &kind, &line);
}

void SnapshotPreread::settle()
{
    mWatch.stop();
    mSettled = true;
}

bool SnapshotPreread::take(ObjectDataBase& database, int part, quint8 line, ProjectSnapshot& into)
{
    Piece::Kind first = Piece::Objects;
    if (part == ProjectSnapshot::J1939)
        first = Piece::Pgns;
    else if (part == ProjectSnapshot::RawCan)
        first = Piece::CanIds;
    else if (part != ProjectSnapshot::Objects)
        return false;
    // The two tables of a part are neighbours in Piece::Kind: Objects with SubObjects, Pgns with
    // Spns, CanIds with Elements.
    const Piece::Kind second = Piece::Kind(first + 1);

    std::vector<Piece*> pieces[2];
    {
        const QMutexLocker locker(&mMutex);
        if (!mSettled)
            return false;
        std::vector<std::size_t> found;
        // All pieces of both tables are checked before the first is marked, so one incomplete,
        // changed or already taken piece refuses the part without claiming the others.
        for (std::size_t at = 0; at < mPieces.size(); ++at) {
            const Piece& piece = mPieces[at];
            if (piece.mLine != line || (piece.mKind != first && piece.mKind != second))
                continue;
            if (mTaken[at] || !piece.mComplete || !mWatch.unchanged(mTables[at]))
                return false;
            found.push_back(at);
        }
        for (const std::size_t at : found) {
            mTaken[at] = true;
            pieces[mPieces[at].mKind == first ? 0 : 1].push_back(&mPieces[at]);
        }
        // Both tables need at least one piece. Any found stay marked, so asking again for this
        // part fails as well.
        if (pieces[0].empty() || pieces[1].empty())
            return false;
    }

    // The lock is released by now: the marked pieces belong to this call alone, and the slow text
    // lookups do not hold up other parts. One copy of the text cache serves both tables.
    const QHash<quint32, QString> texts = database.stringCacheCopy();
    for (const std::vector<Piece*>& kind : pieces) {
        for (Piece* piece : kind)
            resolve(database, *piece, texts);
    }
    ProjectSnapshot::Line& target = into.lines[line];
    merge(pieces[0], target);
    merge(pieces[1], target);
    return true;
}

// Has to run before merge(), which moves the records out and sorts some lists, after which the
// noted keys and positions no longer lead to them.
void SnapshotPreread::resolve(ObjectDataBase& database, Piece& piece, const QHash<quint32, QString>& texts)
{
    ProjectSnapshot::Line& rows = piece.mRows;
    const auto nameAndDesc = [&](auto& record, const uint* ids) {
        record.name = database.cachedString(texts, ids[0]);
        record.desc = database.cachedString(texts, ids[1]);
    };
    // Rows mostly come in key order: the record after the last one found is
    // tried before a search.
    auto object = rows.objects.end();
    auto sub = rows.subs.end();
    for (const Piece::Texts& entry : piece.mTexts) {
        const ObjectDataBase::ObjectTextIds ids{entry.ids[0], entry.ids[1], entry.ids[2]};
        switch (piece.mKind) {
        case Piece::Objects:
            // After index 0x2000, an entry for 0x2001 is found by one step of the iterator. The
            // first entry, a gap or a repeated key falls back to find(), which succeeds because
            // add() made the record together with its entry.
            object = object != rows.objects.end() && std::next(object) != rows.objects.end()
                             && std::next(object).key() == quint16(entry.key)
                         ? std::next(object)
                         : rows.objects.find(quint16(entry.key));
            database.resolveIndexTexts(ids, object->data, texts);
            break;
        case Piece::SubObjects:
            sub = sub != rows.subs.end() && std::next(sub) != rows.subs.end() && std::next(sub).key() == quint32(entry.key)
                      ? std::next(sub)
                      : rows.subs.find(quint32(entry.key));
            database.resolveSubIndexTexts(ids, *sub, texts);
            break;
        case Piece::Pgns:
            nameAndDesc((*rows.pgns.find(entry.key))[entry.at].data, entry.ids);
            break;
        case Piece::Spns:
            nameAndDesc((*rows.spns.find(entry.key))[entry.at].data, entry.ids);
            break;
        case Piece::CanIds:
            nameAndDesc((*rows.canIds.find(entry.key))[entry.at].data, entry.ids);
            break;
        case Piece::Elements:
            nameAndDesc((*rows.elements.find(entry.key))[entry.at].data, entry.ids);
            break;
        }
    }
    // Assigning a new vector frees the memory, which clear() would keep.
    piece.mTexts = std::vector<Piece::Texts>();
}

void SnapshotPreread::merge(std::vector<Piece*>& pieces, ProjectSnapshot::Line& target)
{
    // Needs at least one piece, all of one kind, in row order; take() sees to this. Objects and
    // subobjects replace what the target held.
    switch (pieces.front()->mKind) {
    case Piece::Objects:
        target.objects = mergeMaps<quint16, ProjectSnapshot::ObjectRow>(pieces, [](Piece& p) -> auto&& {
            // Returned as an rvalue, so mergeMaps() can move the map's nodes instead of copying
            // the records.
            return std::move(p.mRows.objects);
        });
        break;
    case Piece::SubObjects:
        target.subs = mergeMaps<quint32, ObjectDataBase::SUBINDEX_DATA_T>(pieces, [](Piece& p) -> auto&& {
            return std::move(p.mRows.subs);
        });
        break;
    case Piece::Pgns:
        for (Piece* piece : pieces)
            appendLists(target.pgns, piece->mRows.pgns);
        break;
    case Piece::Spns:
        for (Piece* piece : pieces)
            appendLists(target.spns, piece->mRows.spns);
        // Sorted only once all pieces are in, since one key's records may be spread over several
        // pieces.
        for (auto it = target.spns.begin(); it != target.spns.end(); ++it)
            ProjectSnapshot::Line::sortSpns(*it);
        break;
    case Piece::CanIds:
        for (Piece* piece : pieces)
            appendLists(target.canIds, piece->mRows.canIds);
        break;
    case Piece::Elements:
        for (Piece* piece : pieces)
            appendLists(target.elements, piece->mRows.elements);
        for (auto it = target.elements.begin(); it != target.elements.end(); ++it)
            ProjectSnapshot::Line::sortElements(*it);
        break;
    }
}
