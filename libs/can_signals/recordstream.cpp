/*
 * Checks payload lengths and turns a failed read into one lasting error state that ends the
 * reading.
 */
#include "recordstream.h"

#include "can.h"

#include <QIODevice>

namespace CAN::RecordStream {

bool isValidLength(quint8 length)
{
    if (length <= 8)
        return true;
    return CAN::canFdDataLengths.contains(length);
}

void markCorrupt(QDataStream& stream)
{
    // A sequential device cannot seek, so there only the status marks the end.
    if (QIODevice* device = stream.device(); device && !device->isSequential())
        device->seek(device->size());
    if (stream.status() != QDataStream::ReadCorruptData) {
        // setStatus() changes only an Ok status, so an earlier error has to be cleared first.
        stream.resetStatus();
        stream.setStatus(QDataStream::ReadCorruptData);
    }
}

bool finishRecord(QDataStream& stream)
{
    if (stream.status() == QDataStream::Ok)
        return true;
    markCorrupt(stream);
    return false;
}

void skipVersion1Prefix(QDataStream& stream)
{
    qint32 droppedNumber = 0;
    qint16 droppedValue = 0;
    stream >> droppedNumber >> droppedValue;
}

} // namespace CAN::RecordStream
