#pragma once

// Column lists and record readers of the PGN, SPN, CAN-ID and data element
// rows, shared by the snapshot loader and the single-row readers. Row is a
// QSqlQuery or a SqliteStatement on its current row, its first columns the
// list of the kind. The readers leave the texts to the caller, who resolves
// the Strings ids they return once it may run statements.

#include "objectdatabase.h"

namespace RowRecords {

struct TextIds
{
    uint name = 0;
    uint desc = 0;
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
    record.number = row.value(0).toUInt();
    record.edp_dp_key = quint8(row.value(1).toUInt());
    record.priority = quint8(row.value(2).toUInt());
    record.cycletime_ms = quint16(row.value(3).toUInt());
    record.inhibittime_ms = quint16(row.value(4).toUInt());
    record.mappingcount = quint16(row.value(5).toUInt());
    record.direction = quint8(row.value(6).toUInt());
    record.issafe = row.value(9).toLongLong() != 0 ? 1 : 0;
    record.srvt_ms = quint16(row.value(10).toUInt());
    record.FD_TrailerFormat = quint8(row.value(11).toUInt());
    record.FD_AssuranceType = quint8(row.value(12).toUInt());
    record.FD_AssuranceDataSize = quint8(row.value(13).toUInt());
    record.multisourceaddress = quint8(row.value(14).toUInt());
    record.safetytype = quint8(row.value(15).toUInt());
    record.FD_DataId = row.value(16).toUInt();
    return {row.value(7).toUInt(), row.value(8).toUInt()};
}

constexpr char spnColumns[] =
    "pgnnumber,spnnumber,direction,datatype,implementation,varname,defaultvalue,name,desc,pos,bitsize,slot_df,"
    "bitposition";
constexpr int spnColumnCount = columnCount(spnColumns);
constexpr int spnPosColumn = 9;

template <typename Row>
TextIds readSpn(const Row& row, ObjectDataBase::SPN& record)
{
    record.pgnnumber = row.value(0).toUInt();
    record.spnnumber = row.value(1).toUInt();
    record.direction = quint8(row.value(2).toUInt());
    record.datatype = quint16(row.value(3).toUInt());
    record.implementation = quint8(row.value(4).toUInt());
    record.varname = row.value(5).toString();
    record.defaultvalue = row.value(6).toString();
    record.pos = quint8(row.value(spnPosColumn).toUInt());
    record.bitsize = quint16(row.value(10).toUInt());
    record.slot_df = quint16(row.value(11).toUInt());
    record.bitposition = quint16(row.value(12).toUInt());
    return {row.value(7).toUInt(), row.value(8).toUInt()};
}

constexpr char canIdColumns[] = "id,cycletime_ms,inhibittime_ms,mappingcount,direction,name,desc";
constexpr int canIdColumnCount = columnCount(canIdColumns);

template <typename Row>
TextIds readCanId(const Row& row, ObjectDataBase::CANID& record)
{
    record.id = row.value(0).toUInt();
    record.cycletime_ms = quint16(row.value(1).toUInt());
    record.inhibittime_ms = quint16(row.value(2).toUInt());
    record.mappingcount = quint16(row.value(3).toUInt());
    record.direction = quint8(row.value(4).toUInt());
    return {row.value(5).toUInt(), row.value(6).toUInt()};
}

constexpr char elementColumns[] =
    "canid,number,direction,datatype,implementation,varname,defaultvalue,name,desc,pos,bitsize,bitpos";
constexpr int elementColumnCount = columnCount(elementColumns);

template <typename Row>
TextIds readElement(const Row& row, ObjectDataBase::DataElement& record)
{
    record.canid = row.value(0).toUInt();
    record.number = row.value(1).toUInt();
    record.direction = quint8(row.value(2).toUInt());
    record.datatype = quint16(row.value(3).toUInt());
    record.implementation = quint8(row.value(4).toUInt());
    record.varname = row.value(5).toString();
    record.defaultvalue = row.value(6).toString();
    record.pos = quint8(row.value(9).toUInt());
    record.bitsize = quint16(row.value(10).toUInt());
    record.bitpos = quint16(row.value(11).toUInt());
    return {row.value(7).toUInt(), row.value(8).toUInt()};
}

} // namespace RowRecords
