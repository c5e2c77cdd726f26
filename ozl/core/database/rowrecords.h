#pragma once

// Column lists and record readers of the PGN, SPN, CAN-ID and data element
// rows, shared by the snapshot loader and the single-row readers. Row is a
// QSqlQuery or a SqliteStatement on its current row, its first columns the
// list of the kind. The readers leave the texts to the caller, who resolves
// the Strings ids they return once it may run statements.

#include "objectdatabase.h"
#include "projectsnapshot.h"
#include "sqlitestatement.h"

#include <QHash>
#include <QSqlQuery>

#include <memory>

namespace RowRecords {

// Short texts that repeat from row to row ("rw", "0", "UNSIGNED8") share one
// QString while a pool is in scope on the thread, so that a bulk read makes
// about one allocation per distinct text instead of one per column value.
class TextPool
{
public:
    TextPool();
    ~TextPool();
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    // The pool in scope on the calling thread, or null.
    static TextPool* current();
    QString text(QByteArrayView utf8);

private:
    static constexpr qsizetype LongestPooled = 32;
    // A slot per hash of the text: a text keeps its slot until another
    // takes it (a look-up costs one hash and one compare).
    static constexpr std::size_t Slots = 4096;
    struct Slot
    {
        QString text;
        quint64 hash = 0;
    };
    std::unique_ptr<Slot[]> mSlots;
    TextPool* mOuter = nullptr;
};

// The current row of a statement whose columns a reader expects in another
// order: the reader's column i is the statement's column columns[i]. The
// row's cells were read already (cells[c] = row.cell(c) for each column c).
class MappedRow
{
public:
    MappedRow(const SqliteStatement& row, const int* columns, const SqliteStatement::Cell* cells)
        : mRow(row)
        , mColumns(columns)
        , mCells(cells)
    {
    }
    SqliteStatement::Cell cell(int column) const { return mCells[mColumns[column]]; }
    QVariant value(int column) const { return mRow.value(mColumns[column]); }
    SqliteStatement::Type columnType(int column) const { return mCells[mColumns[column]].type; }
    QByteArrayView columnText(int column) const { return mCells[mColumns[column]].bytes; }
    QByteArrayView columnBlob(int column) const { return mCells[mColumns[column]].bytes; }

private:
    const SqliteStatement& mRow;
    const int* mColumns;
    const SqliteStatement::Cell* mCells;
};

// A column as QSqlQuery::value(column).toString() / toUInt() / toInt() /
// toLongLong() gives it; a direct statement's (or a MappedRow's) integers
// and texts are read without a QVariant.
inline QString textAt(const QSqlQuery& row, int column)
{
    return row.value(column).toString();
}
template <typename Direct>
QString textAt(const Direct& row, int column)
{
    const SqliteStatement::Cell cell = row.cell(column);
    if (cell.type != SqliteStatement::Text)
        return row.value(column).toString();
    if (TextPool* pool = TextPool::current())
        return pool->text(cell.bytes);
    return QString::fromUtf8(cell.bytes);
}
inline qint64 longAt(const QSqlQuery& row, int column)
{
    return row.value(column).toLongLong();
}
template <typename Direct>
qint64 longAt(const Direct& row, int column)
{
    const SqliteStatement::Cell cell = row.cell(column);
    return cell.type == SqliteStatement::Integer ? cell.integer : row.value(column).toLongLong();
}
inline uint uintAt(const QSqlQuery& row, int column)
{
    return row.value(column).toUInt();
}
template <typename Direct>
uint uintAt(const Direct& row, int column)
{
    const SqliteStatement::Cell cell = row.cell(column);
    return cell.type == SqliteStatement::Integer ? uint(cell.integer) : row.value(column).toUInt();
}
inline int intAt(const QSqlQuery& row, int column)
{
    return row.value(column).toInt();
}
template <typename Direct>
int intAt(const Direct& row, int column)
{
    const SqliteStatement::Cell cell = row.cell(column);
    return cell.type == SqliteStatement::Integer ? int(cell.integer) : row.value(column).toInt();
}
// Whether QSqlQuery::value(column).toByteArray() is not empty.
inline bool hasBytesAt(const QSqlQuery& row, int column)
{
    return !row.value(column).toByteArray().isEmpty();
}
template <typename Direct>
bool hasBytesAt(const Direct& row, int column)
{
    switch (row.columnType(column)) {
    case SqliteStatement::Null:
        return false;
    case SqliteStatement::Text:
        return !row.columnText(column).isEmpty();
    case SqliteStatement::Blob:
        return !row.columnBlob(column).isEmpty();
    default:
        return true;  // the digits of a number
    }
}
template <typename Row>
bool flagAt(const Row& row, int column)
{
    return longAt(row, column) != 0;
}

// Whether a stored value fits a field of `bits` bits: null, or an integer
// from 0 to 2^bits - 1 (a text or a fraction never fits).
inline bool valueFits(const QVariant& value, int bits)
{
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        const qint64 number = value.toLongLong();
        return number >= 0 && quint64(number) >> bits == 0;
    }
    return value.isNull();
}

// A numeric column as uintAt gives it, for a field of `bits` bits: *fits is
// cleared unless the value fits (valueFits).
inline uint fieldAt(const QSqlQuery& row, int column, int bits, bool* fits)
{
    const QVariant value = row.value(column);
    *fits = *fits && valueFits(value, bits);
    return value.toUInt();
}
template <typename Direct>
uint fieldAt(const Direct& row, int column, int bits, bool* fits)
{
    const SqliteStatement::Cell cell = row.cell(column);
    if (cell.type == SqliteStatement::Integer) {
        *fits = *fits && cell.integer >= 0 && quint64(cell.integer) >> bits == 0;
        return uint(cell.integer);
    }
    *fits = *fits && cell.type == SqliteStatement::Null;
    return row.value(column).toUInt();
}

struct TextIds
{
    uint name = 0;
    uint desc = 0;
    // Every number of the row fits its record's field (none was cut).
    bool numbersFit = true;
};

// The columns of a comma-separated list; the column after it is the first
// a caller adds.
constexpr int columnCount(const char* list)
{
    int count = 1;
    for (; *list; ++list)
        count += *list == ',';
    return count;
}

constexpr char pgnColumns[] =
    "number,edp_dp_key,priority,cycletime_ms,inhibittime_ms,mappingcount,direction,name,desc,issafe,srvt_ms,"
    "FD_TrailerFormat,FD_AssuranceType,FD_AssuranceDataSize,multisourceaddress,safetytype,FD_DataID";
constexpr int pgnColumnCount = columnCount(pgnColumns);

template <typename Row>
TextIds readPgn(const Row& row, ObjectDataBase::PGN& record)
{
    bool fits = true;
    record.number = fieldAt(row, 0, 32, &fits);
    record.edp_dp_key = quint8(fieldAt(row, 1, 8, &fits));
    // The priority has the 3 bits of the CAN identifier.
    record.priority = quint8(fieldAt(row, 2, 3, &fits));
    record.cycletime_ms = quint16(fieldAt(row, 3, 16, &fits));
    record.inhibittime_ms = quint16(fieldAt(row, 4, 16, &fits));
    record.mappingcount = quint16(fieldAt(row, 5, 16, &fits));
    record.direction = quint8(fieldAt(row, 6, 8, &fits));
    record.issafe = longAt(row, 9) != 0 ? 1 : 0;
    record.srvt_ms = quint16(fieldAt(row, 10, 16, &fits));
    record.FD_TrailerFormat = quint8(fieldAt(row, 11, 8, &fits));
    record.FD_AssuranceType = quint8(fieldAt(row, 12, 8, &fits));
    record.FD_AssuranceDataSize = quint8(fieldAt(row, 13, 8, &fits));
    record.multisourceaddress = quint8(fieldAt(row, 14, 8, &fits));
    record.safetytype = quint8(fieldAt(row, 15, 8, &fits));
    record.FD_DataId = fieldAt(row, 16, 32, &fits);
    return {uintAt(row, 7), uintAt(row, 8), fits};
}

constexpr char spnColumns[] =
    "pgnnumber,spnnumber,direction,datatype,implementation,varname,defaultvalue,name,desc,pos,bitsize,slot_df,"
    "bitposition";
constexpr int spnColumnCount = columnCount(spnColumns);
constexpr int spnPosColumn = 9;

template <typename Row>
TextIds readSpn(const Row& row, ObjectDataBase::SPN& record)
{
    bool fits = true;
    record.pgnnumber = fieldAt(row, 0, 32, &fits);
    record.spnnumber = fieldAt(row, 1, 32, &fits);
    record.direction = quint8(fieldAt(row, 2, 8, &fits));
    record.datatype = quint16(fieldAt(row, 3, 16, &fits));
    record.implementation = quint8(fieldAt(row, 4, 8, &fits));
    record.varname = textAt(row, 5);
    record.defaultvalue = textAt(row, 6);
    record.pos = quint8(fieldAt(row, spnPosColumn, 8, &fits));
    record.bitsize = quint16(fieldAt(row, 10, 16, &fits));
    record.slot_df = quint16(fieldAt(row, 11, 16, &fits));
    record.bitposition = quint16(fieldAt(row, 12, 16, &fits));
    return {uintAt(row, 7), uintAt(row, 8), fits};
}

constexpr char canIdColumns[] = "id,cycletime_ms,inhibittime_ms,mappingcount,direction,name,desc";
constexpr int canIdColumnCount = columnCount(canIdColumns);

template <typename Row>
TextIds readCanId(const Row& row, ObjectDataBase::CANID& record)
{
    bool fits = true;
    record.id = fieldAt(row, 0, 32, &fits);
    record.cycletime_ms = quint16(fieldAt(row, 1, 16, &fits));
    record.inhibittime_ms = quint16(fieldAt(row, 2, 16, &fits));
    record.mappingcount = quint16(fieldAt(row, 3, 16, &fits));
    record.direction = quint8(fieldAt(row, 4, 8, &fits));
    return {uintAt(row, 5), uintAt(row, 6), fits};
}

constexpr char elementColumns[] =
    "canid,number,direction,datatype,implementation,varname,defaultvalue,name,desc,pos,bitsize,bitpos";
constexpr int elementColumnCount = columnCount(elementColumns);

template <typename Row>
TextIds readElement(const Row& row, ObjectDataBase::DataElement& record)
{
    bool fits = true;
    record.canid = fieldAt(row, 0, 32, &fits);
    record.number = fieldAt(row, 1, 32, &fits);
    record.direction = quint8(fieldAt(row, 2, 8, &fits));
    record.datatype = quint16(fieldAt(row, 3, 16, &fits));
    record.implementation = quint8(fieldAt(row, 4, 8, &fits));
    record.varname = textAt(row, 5);
    record.defaultvalue = textAt(row, 6);
    record.pos = quint8(fieldAt(row, 9, 8, &fits));
    record.bitsize = quint16(fieldAt(row, 10, 16, &fits));
    record.bitpos = quint16(fieldAt(row, 11, 16, &fits));
    return {uintAt(row, 7), uintAt(row, 8), fits};
}

// A snapshot row from a statement row whose first columns are its kind's
// list and whose next column is the row id; the texts are left to the
// caller as above. groupKey() gives the key of the row's group.
template <typename Row>
TextIds readSnapshotRow(const Row& row, ProjectSnapshot::PgnRow& record)
{
    record.rowid = longAt(row, pgnColumnCount);
    const TextIds ids = readPgn(row, record.data);
    record.numbersFit = ids.numbersFit;
    return ids;
}
template <typename Row>
TextIds readSnapshotRow(const Row& row, ProjectSnapshot::SpnRow& record)
{
    record.rowid = longAt(row, spnColumnCount);
    record.position = longAt(row, spnPosColumn);
    const TextIds ids = readSpn(row, record.data);
    record.numbersFit = ids.numbersFit;
    return ids;
}
template <typename Row>
TextIds readSnapshotRow(const Row& row, ProjectSnapshot::CanIdRow& record)
{
    record.rowid = longAt(row, canIdColumnCount);
    const TextIds ids = readCanId(row, record.data);
    record.numbersFit = ids.numbersFit;
    return ids;
}
template <typename Row>
TextIds readSnapshotRow(const Row& row, ProjectSnapshot::ElementRow& record)
{
    record.rowid = longAt(row, elementColumnCount);
    const TextIds ids = readElement(row, record.data);
    record.numbersFit = ids.numbersFit;
    return ids;
}

inline quint64 groupKey(const ProjectSnapshot::PgnRow& record)
{
    return ProjectSnapshot::groupKey(record.data.number, record.data.direction);
}
inline quint64 groupKey(const ProjectSnapshot::SpnRow& record)
{
    return ProjectSnapshot::groupKey(record.data.pgnnumber, record.data.direction);
}
inline quint64 groupKey(const ProjectSnapshot::CanIdRow& record)
{
    return ProjectSnapshot::groupKey(record.data.id, record.data.direction);
}
inline quint64 groupKey(const ProjectSnapshot::ElementRow& record)
{
    return ProjectSnapshot::groupKey(record.data.canid, record.data.direction);
}

} // namespace RowRecords
