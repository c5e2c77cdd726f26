// Content hash of a project and the record of changes made outside the tool.

#include "objectdatabase.h"
#include "heapretention.h"
#include "objectdatabaseconnections.h"
#include "rowrecords.h"
#include "sha256.h"
#include "sidebysidereads.h"
#include "snapshotpreread.h"
#include "sqlitestatement.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlRecord>
#include <QThread>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace {

// Text that grows by small pieces into blocks that are never copied again
// (as one buffer, doubled whenever it was full, each byte of a large piece
// was copied once more on average, into fresh memory). room(n) gives space
// for n more bytes in the last block, of which used(k) keeps the first k.
class HashText
{
public:
    void append(const char* data, std::size_t size)
    {
        std::memcpy(room(size), data, size);
        used(size);
    }
    char* room(std::size_t size)
    {
        if (mBlocks.empty() || mBlocks.back().used + size > mBlocks.back().capacity)
            addBlock(size);
        Block& last = mBlocks.back();
        return last.data.get() + last.used;
    }
    void used(std::size_t size)
    {
        mBlocks.back().used += size;
        mSize += size;
    }
    std::size_t size() const { return mSize; }
    // The text into `hash`, block by block.
    void addTo(Sha256& hash) const
    {
        for (const Block& block : mBlocks)
            hash.addData(QByteArrayView(block.data.get(), qsizetype(block.used)));
    }
    // Empty again, keeping its first block.
    void rewind()
    {
        if (mBlocks.size() > 1)
            mBlocks.resize(1);
        if (!mBlocks.empty())
            mBlocks.front().used = 0;
        mSize = 0;
    }
    void clear()
    {
        mBlocks = std::vector<Block>();
        mSize = 0;
    }

private:
    static constexpr std::size_t kBlockBytes = 1 << 16;
    struct Block
    {
        std::unique_ptr<char[]> data;
        std::size_t used = 0;
        std::size_t capacity = 0;
    };
    void addBlock(std::size_t needed)
    {
        Block block;
        block.capacity = std::max(needed, kBlockBytes);
        block.data.reset(new char[block.capacity]);
        mBlocks.push_back(std::move(block));
    }

    std::vector<Block> mBlocks;
    std::size_t mSize = 0;
};

// The values of one row, each of its first `columns` cells as
// QSqlQuery::value() would give it: integers in decimal, reals as QVariant
// writes them, texts as stored, blobs read as UTF-8, NULL as nothing; "|"
// after each value, "\n" after the row.
template <typename Out>
void renderValues(const SqliteStatement::Cell* cells, int columns, Out& out)
{
    const auto add = [&out](QByteArrayView bytes) {
        std::memcpy(out.room(std::size_t(bytes.size())), bytes.data(), std::size_t(bytes.size()));
        out.used(std::size_t(bytes.size()));
    };
    char digits[24];
    for (int column = 0; column < columns; ++column) {
        const SqliteStatement::Cell& cell = cells[column];
        switch (cell.type) {
        case SqliteStatement::Integer:
            add(QByteArrayView(digits, std::to_chars(digits, digits + sizeof digits, cell.integer).ptr - digits));
            break;
        case SqliteStatement::Float:
            add(QVariant(cell.real).toString().toUtf8());
            break;
        case SqliteStatement::Text:
            add(cell.bytes);
            break;
        case SqliteStatement::Blob:
            add(QString::fromUtf8(cell.bytes).toUtf8());
            break;
        case SqliteStatement::Null:
            break;
        }
        add("|");
    }
    add("\n");
}

// renderValues() for one row; a row of integers, texts and NULLs only (the
// usual one) is written in one go into room for its longest text.
template <typename Out>
void renderRow(const SqliteStatement::Cell* cells, int columns, Out& out)
{
    constexpr std::size_t kDigits = 20;  // of the longest 64-bit integer
    std::size_t most = std::size_t(columns) + 1;
    for (int column = 0; column < columns; ++column) {
        const SqliteStatement::Type type = cells[column].type;
        if (type == SqliteStatement::Integer)
            most += kDigits;
        else if (type == SqliteStatement::Text)
            most += std::size_t(cells[column].bytes.size());
        else if (type != SqliteStatement::Null)
            return renderValues(cells, columns, out);
    }
    char* const start = out.room(most);
    char* at = start;
    for (int column = 0; column < columns; ++column) {
        const SqliteStatement::Cell& cell = cells[column];
        if (cell.type == SqliteStatement::Integer) {
            at = std::to_chars(at, at + kDigits, cell.integer).ptr;
        } else if (cell.type == SqliteStatement::Text && !cell.bytes.isEmpty()) {
            std::memcpy(at, cell.bytes.data(), std::size_t(cell.bytes.size()));
            at += cell.bytes.size();
        }
        *at++ = '|';
    }
    *at++ = '\n';
    out.used(std::size_t(at - start));
}

// The rows of one statement as text (renderRow), into `out`; `row(rows,
// cells)` sees each row after its text, with the cells of all of the
// statement's columns (each is read once).
template <typename Out, typename Row>
void renderRows(SqliteStatement& rows, int columns, Out& out, Row&& row)
{
    std::vector<SqliteStatement::Cell> cells(std::size_t(std::max(columns, rows.columnCount())));
    while (rows.step()) {
        for (std::size_t column = 0; column < cells.size(); ++column)
            cells[column] = rows.cell(int(column));
        renderRow(cells.data(), columns, out);
        row(rows, cells.data());
    }
}

// The rows of one statement into the hash, in large pieces.
void hashRowsDirectly(const QSqlDatabase& db, const QString& statement, Sha256& hash)
{
    // A text that goes into the hash whenever it would grow past 64 KB.
    struct Feed
    {
        Sha256& hash;
        HashText text;
        char* room(std::size_t size)
        {
            if (text.size() && text.size() + size > (1 << 16)) {
                text.addTo(hash);
                text.rewind();
            }
            return text.room(size);
        }
        void used(std::size_t size) { text.used(size); }
    } feed{hash, {}};
    SqliteStatement rows(db, statement);
    renderRows(rows, rows.columnCount(), feed, [](const SqliteStatement&, const SqliteStatement::Cell*) {});
    feed.text.addTo(hash);
}

// A part of the hashed text: a table's name line, or rows of a table in a
// range of row ids, rendered by any thread on its own connection.
struct HashPiece
{
    HashText text;                // the name line, or the rows once rendered
    QString statement;            // empty: the name line
    qint64 first = 0;             // bound row id range of a part of a table
    qint64 last = 0;
    bool ranged = false;
    bool done = false;
    qint64 weight = 0;            // the expected cost of its rows
    // Records of the snapshot made from the rows as well; the statement
    // then reads the row id after the table's columns.
    SnapshotPreread::Piece* records = nullptr;
};

// Tables of more rows than this are read in parts, side by side.
constexpr qint64 kRowsPerHashPart = 4096;
constexpr int kHashParts = 4;
// The rows of a line table whose records are made as well cost about twice
// as much: such a table is read in more, smaller parts, by more threads.
constexpr qint64 kRowsPerRecordPart = 2048;
constexpr int kHashPartsWithRecords = 6;
constexpr qint64 kRecordCost = 2;
// The least work (rows, by the weights above) for which a thread of the
// pass pays: about 5 ms of reading.
constexpr qint64 kWeightPerThread = 8192;

// The pieces of the whole hashed text, in its order; false when a table's
// rows cannot be counted (the text is then read in one pass).
bool hashPieces(const QSqlDatabase& db, const QStringList& tables, const std::function<QString(const QString&)>& statementOf,
                SnapshotPreread* preread, std::vector<HashPiece>& pieces, qint64* rows)
{
    *rows = 0;
    for (const QString& table : tables) {
        HashPiece name;
        const QByteArray line = table.toUtf8() + '\n';
        name.text.append(line.constData(), std::size_t(line.size()));
        name.done = true;
        pieces.push_back(std::move(name));
        const QString all = statementOf(table);
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        // The row ids of the project's tables run with few gaps: their span
        // stands for the count (which would read every page). One aggregate
        // each: SQLite finds a lone min() or max() at the end of the tree.
        SqliteStatement range(db, QStringLiteral("SELECT (SELECT min(rowid) FROM \"%1\"), (SELECT max(rowid) FROM \"%1\")")
                                      .arg(quoted));
        if (!range.isValid() || !range.step())
            return false;
        const qint64 low = range.columnInt(0);
        const qint64 high = range.columnInt(1);
        const qint64 count = range.columnType(0) == SqliteStatement::Null ? 0 : high - low + 1;
        *rows += count;
        const bool records = preread && preread->wouldRead(table);
        const int parts = records ? int(std::min<qint64>(kHashPartsWithRecords, count / kRowsPerRecordPart))
                                  : int(std::min<qint64>(kHashParts, count / kRowsPerHashPart));
        const bool whole = parts < 2 || all.contains(QLatin1String(" WHERE "));
        const qint64 span = whole ? 0 : (high - low) / parts + 1;
        for (int part = 0; part < (whole ? 1 : parts); ++part) {
            HashPiece piece;
            if (whole) {
                piece.statement = all;
                piece.weight = count;
            } else {
                piece.statement = QStringLiteral("SELECT * FROM \"%1\" WHERE rowid BETWEEN ? AND ? ORDER BY rowid").arg(quoted);
                piece.ranged = true;
                piece.first = low + part * span;
                piece.last = part == parts - 1 ? high : piece.first + span - 1;
                piece.weight = piece.last - piece.first + 1;
            }
            if (records)
                piece.weight *= kRecordCost;
            if (preread) {
                piece.records = preread->addPiece(table);
                if (piece.records) {
                    piece.statement.replace(0, 9, QStringLiteral("SELECT *, rowid "));
                    piece.records->reserve(whole ? count : piece.last - piece.first + 1);
                }
            }
            pieces.push_back(std::move(piece));
        }
    }
    return true;
}

void renderPiece(const QSqlDatabase& db, HashPiece& piece)
{
    SqliteStatement rows(db, piece.statement);
    if (piece.ranged) {
        rows.bindInt(0, piece.first);
        rows.bindInt(1, piece.last);
    }
    if (!piece.records) {
        renderRows(rows, rows.columnCount(), piece.text, [](const SqliteStatement&, const SqliteStatement::Cell*) {});
        return;
    }
    // The many rows share their repeating texts, as in a load.
    const RowRecords::TextPool pool;
    SnapshotPreread::Piece* records = rows.isValid() && piece.records->begin(rows) ? piece.records : nullptr;
    renderRows(rows, rows.columnCount() - 1, piece.text, [records](const SqliteStatement& row, const SqliteStatement::Cell* cells) {
        if (records)
            records->add(row, cells);
    });
    piece.records->finish(records && rows.isValid() && !rows.failed());
}

} // namespace

QByteArray ObjectDataBase::contentStamp() const
{
    // What the hash covers changes only with the rows that this connection
    // changed, with commits of other connections, or with the definition of
    // a table (an index, for one, changes none of it).
    QSqlQuery query(mDb);
    if (!query.exec(QStringLiteral("SELECT total_changes(), (SELECT data_version FROM pragma_data_version),"
                                   " (SELECT group_concat(name || ':' || sql, ';') FROM sqlite_master"
                                   " WHERE type = 'table')"))
        || !query.next())
        return QByteArray();
    return query.value(0).toByteArray() + ':' + query.value(1).toByteArray() + ':' + query.value(2).toByteArray();
}

bool ObjectDataBase::onlyOwnRowChanges(const QByteArray& earlier, const QByteArray& later)
{
    // The stamp begins with the count of the connection's own row changes.
    return !earlier.isEmpty() && !later.isEmpty()
        && QByteArrayView(earlier).sliced(earlier.indexOf(':')) == QByteArrayView(later).sliced(later.indexOf(':'));
}

namespace {

// The hashed tables in their order.
QStringList hashedTables(const QSqlDatabase& db)
{
    QStringList tables;
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))) {
        while (query.next())
            tables.append(query.value(0).toString());
    }
    return tables;
}

QString hashStatementOf(const QString& table)
{
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return table == QLatin1String("MiscSettings")
        ? QStringLiteral("SELECT * FROM \"%1\" WHERE item NOT IN ('FileHash','TamperLog') ORDER BY rowid").arg(quoted)
        : QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(quoted);
}

// The hashed text of `tables` read in parts by this thread and helper
// threads (connected by `connector`) side by side, fed into `hash` in its
// order; false (nothing fed) for a project too small for it or whose rows
// cannot be counted. Each thread has a connection of its own; their reads see
// the same rows as `db`, which holds no transaction of its own.
bool hashSideBySide(const QSqlDatabase& db, const QStringList& tables, const SideBySideReads::Connector& connector,
                    SnapshotPreread* preread, Sha256& hash)
{
    const int most = std::min(QThread::idealThreadCount() - 1, (preread ? kHashPartsWithRecords : kHashParts) - 1);
    std::vector<HashPiece> pieces;
    qint64 rows = 0;
    if (most < 1 || !connector || !hashPieces(db, tables, hashStatementOf, preread, pieces, &rows)
        || rows < 2 * kRowsPerHashPart)
        return false;

    // The pieces go into the hash in their order as they are ready; this
    // thread renders too while the next one is not. The threads take the
    // pieces by their cost, the longest first, so that the pass does not end
    // with a long piece started last.
    std::vector<SideBySideReads::Job> jobs;
    std::vector<qint64> weights;
    std::vector<std::size_t> jobOf(pieces.size(), 0);
    for (std::size_t at = 0; at < pieces.size(); ++at) {
        if (pieces[at].done)
            continue;
        jobOf[at] = jobs.size();
        jobs.push_back([&pieces, at](const QSqlDatabase& on) { renderPiece(on, pieces[at]); });
        weights.push_back(pieces[at].weight);
    }
    // A helper costs its thread and its connection (schema, heap) before it
    // reads a row: each thread gets at least kWeightPerThread of the work,
    // so that a small project is read by one or two threads.
    const qint64 total = std::accumulate(weights.begin(), weights.end(), qint64(0));
    const int helpers = int(std::min<qint64>(most, (total + kWeightPerThread - 1) / kWeightPerThread - 1));
    // The helpers' heaps fill with the records: unless the run will be lean,
    // advised for huge pages before the first allocation, as the loaders' and
    // generators' heaps are, they fault in per 2 MB.
    // The calling thread makes records too (the main thread's heap is left
    // as it is).
    SideBySideReads::Connector advised = connector;
    if (!HeapRetention::leanFor(ObjectDataBase::bytesInUse(db))) {
        HeapRetention::adviseThreadHeap();
        advised.connect = [connect = connector.connect]() {
            HeapRetention::adviseThreadHeap();
            return connect();
        };
    }
    SideBySideReads reads(advised, db, std::move(jobs), helpers, weights);
    for (std::size_t fed = 0; fed < pieces.size(); ++fed) {
        if (!pieces[fed].done)
            reads.waitFor(jobOf[fed]);
        pieces[fed].text.addTo(hash);
        pieces[fed].text.clear();
    }
    return true;
}

// The hash of the rows on `db`: side by side with helpers of `connector`
// where `db` allows it, else in one pass. The side-by-side pass also makes
// the records of `preread` (when given).
QString hashOfRows(const QSqlDatabase& db, const SideBySideReads::Connector& connector, SnapshotPreread* preread = nullptr)
{
    Sha256 hash;
    const QStringList tables = hashedTables(db);
    if (SqliteStatement::available(db) && SqliteStatement::inAutocommit(db)
        && hashSideBySide(db, tables, connector, preread, hash))
        return hash.hexResult();

    for (const QString& table : tables) {
        hash.addData(table.toUtf8());
        hash.addData(QByteArrayView("\n"));

        const QString statement = hashStatementOf(table);
        if (SqliteStatement::available(db)) {
            hashRowsDirectly(db, statement, hash);
            continue;
        }
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(statement))
            continue;
        const int columns = query.record().count();
        while (query.next()) {
            for (int column = 0; column < columns; ++column) {
                const QVariant value = query.value(column);
                if (!value.isNull()) {
                    if (value.metaType().id() == QMetaType::QByteArray)
                        hash.addData(QString::fromUtf8(value.toByteArray()).toUtf8());
                    else
                        hash.addData(value.toString().toUtf8());
                }
                hash.addData(QByteArrayView("|"));
            }
            hash.addData(QByteArrayView("\n"));
        }
    }
    return hash.hexResult();
}

} // namespace

QString ObjectDataBase::computeFileHash() const
{
    // A hash computed on the owner's connection holds until the content
    // changes: a save right after an open, or a second save without a
    // change, costs no second pass over the data.
    const bool owner = QThread::currentThread() == mOwnerThread;
    const QByteArray stamp = owner ? contentStamp() : QByteArray();
    if (!stamp.isEmpty() && stamp == mHashMemoStamp)
        return mHashMemo;

    // Only the owner's connection has helpers: another thread's reads may
    // run inside a read scope of its own.
    const QString result = hashOfRows(connection(), owner ? SideBySideReads::connectorOf(this) : SideBySideReads::Connector());
    if (!stamp.isEmpty()) {
        mHashMemo = result;
        mHashMemoStamp = stamp;
    }
    return result;
}

// A copy of the working file hashed by a thread of its own (with helpers),
// each on a connection of its own to the copy.
class ObjectDataBase::FileHashAside
{
public:
    FileHashAside(ObjectDataBase* database, QString copy, QByteArray stamp, SnapshotPreread* preread)
        : mDatabase(database)
        , mCopy(std::move(copy))
        , mStamp(std::move(stamp))
        // The copy is only read, by several connections side by side: each
        // maps the file rather than reading its pages into a cache of its own.
        , mConnections(std::make_shared<ObjectDataBaseConnections>(
              QStringLiteral("filehash"), QStringList{QStringLiteral("PRAGMA mmap_size = 1073741824")}))
    {
        mConnections->setFile(mCopy);
        mThread.reset(QThread::create([this, preread]() {
            {
                const QSqlDatabase db = mConnections->threadConnection();
                if (db.isOpen())
                    mResult = hashOfRows(db, SideBySideReads::connectorOf(mConnections), preread);
            }
            mConnections->releaseThreadConnection();
        }));
        mThread->start();
    }
    ~FileHashAside()
    {
        mThread->wait();
        mConnections->setFile(QString());
        mDatabase->retireWorkingFile(mCopy);
    }
    FileHashAside(const FileHashAside&) = delete;
    FileHashAside& operator=(const FileHashAside&) = delete;

    QString result()
    {
        mThread->wait();
        if (mResult.isNull()) {
            // Its thread could not read the copy: this one tries once more.
            {
                const QSqlDatabase db = mConnections->threadConnection();
                if (db.isOpen())
                    mResult = hashOfRows(db, SideBySideReads::Connector());
            }
            mConnections->releaseThreadConnection();
        }
        return mResult;
    }
    const QByteArray& stamp() const { return mStamp; }

private:
    ObjectDataBase* mDatabase;
    QString mCopy;
    QByteArray mStamp;
    std::shared_ptr<ObjectDataBaseConnections> mConnections;
    std::unique_ptr<QThread> mThread;
    QString mResult;
};

std::shared_ptr<ObjectDataBase::FileHashAside> ObjectDataBase::startFileHashAside(const QString& workingPath)
{
    mPreread.reset();
    // A small file is hashed sooner than copied.
    if (QThread::idealThreadCount() < 2 || QFileInfo(workingPath).size() < kFileHashAsideBytes)
        return nullptr;
    const QByteArray stamp = contentStamp();
    const QString error = mLastError;
    // Watched from before the copy on: the records made from the copy hold
    // for the tables that nothing writes after it.
    if (mSnapshotFollowsOpen)
        mPreread = std::make_unique<SnapshotPreread>(mDb);
    QString copy;
    const bool copied = createWorkingFile(workingPath, &copy);
    mLastError = error;
    if (!copied) {
        mPreread.reset();
        if (!copy.isEmpty())
            retireWorkingFile(copy);
        return nullptr;
    }
    return std::make_shared<FileHashAside>(this, copy, stamp, mPreread.get());
}

QString ObjectDataBase::finishFileHashAside(FileHashAside& aside)
{
    const QString result = aside.result();
    if (!aside.stamp().isEmpty()) {
        mHashMemo = result;
        mHashMemoStamp = aside.stamp();
    }
    return result;
}

QString ObjectDataBase::storedFileHash()
{
    if (!existsMiscSetting(QStringLiteral("FileHash")))
        return QString();
    return getMiscSetting(QStringLiteral("FileHash"));
}

void ObjectDataBase::checkFileHash()
{
    const QString stored = storedFileHash();
    recordFileHashCheck(stored.isEmpty() || computeFileHash() == stored);
}

void ObjectDataBase::recordFileHashCheck(bool matches)
{
    mFileHashMismatch = !matches;
    if (matches)
        return;
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODate);
    const QString log = getMiscSetting(QStringLiteral("TamperLog"));
    setMiscSetting(QStringLiteral("TamperLog"), log.isEmpty() ? stamp : log + QLatin1Char(';') + stamp);
}
