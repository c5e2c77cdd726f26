#pragma once

#include <QStringList>

class ObjectDataBase;

// The numbers of the PGN, SPN, CAN-ID and data element rows of a line that
// their records (ObjectDataBase::PGN, SPN, CANID, DataElement) cannot hold
// as stored: a cycle time of 70000 would be read as 4464 and written so into
// gen_pgn.c and the DBC files. The line checks refuse such values, and so do
// the generators that write these rows when the checks are switched off.
//
// A value fits when the column is empty or holds an integer from 0 to the
// largest number of its field (16 bits for the times, 8 for the priority
// field and the codes, 32 for the numbers), the priority at most 7 (the 3
// bits of the CAN identifier).
class StoredNumbers
{
public:
    // One text per value that does not fit, in the order of the tables
    // (PGNs, SPNs for ProjectSnapshot::J1939; CAN-IDs, data elements for
    // ProjectSnapshot::RawCan), their rows and columns:
    //   PG (61444/0xf004) of line 0 (transmit): the stored cycletime_ms
    //   99999999999 does not fit the 16 bits of its field; use 0 to 65535.
    // Stored texts are shown HTML-escaped. A table the line does not have
    // gives nothing; *ok is false when a statement failed.
    static QStringList misfits(const ObjectDataBase* database, quint8 line, int parts, bool* ok = nullptr);
};
