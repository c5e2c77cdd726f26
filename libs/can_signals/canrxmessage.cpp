/*
 * Streams received frames and holds the process-wide choice of stream layout and of live or replay
 * mode. Writing emits the number fields first, then the nested time stamp and frame through their
 * own operators. Reading dispatches on the layout switch, and a failed read zeroes the frame
 * length so that a reused object shows no stale payload.
 */
#include "canrxmessage.h"

#include "recordstream.h"

#include <QIODevice>

namespace CAN {

static_assert(sizeof(CanRxMessage) == 96, "CanRxMessage is reported as 96 bytes in memory");

CanRxMessage::StreamVersionType CanRxMessage::mCurrentVersion = CanRxMessage::Version2;
std::atomic<bool> CanRxMessage::mLiveMode{true};

CanRxMessage::StreamVersionType CanRxMessage::getCurrentVersion()
{
    return mCurrentVersion;
}

void CanRxMessage::setCurrentVersion(StreamVersionType version)
{
    mCurrentVersion = version;
}

bool CanRxMessage::getLiveMode()
{
    return mLiveMode.load();
}

void CanRxMessage::setLiveMode(bool live)
{
    mLiveMode.store(live);
}

void CanRxMessage::deserializeNonVersioned(QDataStream& stream, qint64 startPos)
{
    QIODevice* device = stream.device();
    if (!device || !device->seek(startPos)) {
        message.length = 0;
        RecordStream::markCorrupt(stream);
        return;
    }
    // Called directly rather than through the stream operator, so this layout does not depend on
    // the switch of CanMessage.
    message.deserializeVersion2(stream);
    if (stream.status() != QDataStream::Ok)
        return;
    // Microseconds come before seconds here, the reverse of the CanTimeStamp operator, so the
    // fields are read one by one.
    stream >> timeStamp.microseconds >> timeStamp.seconds >> msgNumber >> rxValue;
    if (!RecordStream::finishRecord(stream))
        message.length = 0;
}

void CanRxMessage::deserializeVersion1(QDataStream& stream)
{
    RecordStream::skipVersion1Prefix(stream);
    deserializeVersion2(stream);
}

void CanRxMessage::deserializeVersion2(QDataStream& stream)
{
    stream >> msgNumber >> rxValue >> rxFlag;
    if (!RecordStream::finishRecord(stream)) {
        message.length = 0;
        return;
    }
    stream >> timeStamp;
    if (stream.status() != QDataStream::Ok) {
        message.length = 0;
        return;
    }
    stream >> message;
}

QDataStream& operator<<(QDataStream& stream, const CanRxMessage& message)
{
    stream << message.msgNumber << message.rxValue << message.rxFlag << message.timeStamp << message.message;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, CanRxMessage& message)
{
    switch (CanRxMessage::getCurrentVersion()) {
    case CanRxMessage::NonVersioned: {
        QIODevice* device = stream.device();
        // Reading starts at the device's current position; without a device the method itself
        // marks the stream corrupt.
        message.deserializeNonVersioned(stream, device ? device->pos() : 0);
        break;
    }
    case CanRxMessage::Version1:
        message.deserializeVersion1(stream);
        break;
    case CanRxMessage::Version2:
        message.deserializeVersion2(stream);
        break;
    default:
        message.message.length = 0;
        RecordStream::markCorrupt(stream);
        break;
    }
    return stream;
}

} // namespace CAN
