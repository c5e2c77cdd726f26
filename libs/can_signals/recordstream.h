#pragma once

// Internal helpers of the record readers (not exported).

#include <QDataStream>

namespace CAN::RecordStream {

// Payload lengths a record may carry: 0 to 8 and the CAN FD lengths.
bool isValidLength(quint8 length);

// Stops the reading of the stream: the device moves to its end and the
// status becomes ReadCorruptData (also when an earlier read left another
// error), so that no later field or record is read misaligned.
void markCorrupt(QDataStream& stream);

// After a record was read: a stream that ran out (or failed otherwise) is
// reported as ReadCorruptData. Returns true when the record is sound.
bool finishRecord(QDataStream& stream);

// Version 1 layouts begin with a qint32 and a qint16 that readers drop.
void skipVersion1Prefix(QDataStream& stream);

} // namespace CAN::RecordStream
