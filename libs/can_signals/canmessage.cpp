/*
 * Builds frames, cuts byte ranges out of their payload and moves them through a QDataStream.
 * Writing has one layout, while reading picks its method from a process-wide switch that must be
 * set to match the data beforehand. Both readers end in the same steps: length byte, length check,
 * payload, flags. A failure in these steps marks the stream corrupt and sets the length to 0.
 */
#include "canmessage.h"

#include "recordstream.h"

#include <algorithm>
#include <cstring>

namespace CAN {

CanMessage::StreamVersionType CanMessage::mCurrentVersion = CanMessage::Version2;

CanMessage::CanMessage(uint id, uint length, const uchar* data)
    : id(id)
    , length(quint8(std::min<uint>(length, MaxLength)))
{
    // With null data the length is still kept and the payload stays zero; otherwise the buffer
    // must hold at least the clamped length.
    if (data)
        std::memcpy(this->data, data, this->length);
}

bool CanMessage::operator==(const CanMessage& other) const
{
    return id == other.id && length == other.length && flagA == other.flagA && flagB == other.flagB
           && flagC == other.flagC && flagE == other.flagE && std::memcmp(data, other.data, MaxLength) == 0;
}

QByteArray CanMessage::dataToByteArray(int start, int count, bool inOrder) const
{
    // The sum is 64-bit so that a large start plus count cannot overflow. Start 2 and count 3 give
    // end 5, hence bytes 2, 3, 4, or 4, 3, 2 when reversed; start -2 and count 4 give bytes 0 and
    // 1.
    const qint64 end = std::min<qint64>(count == -1 ? length : qint64(start) + count, MaxLength);
    const qint64 first = std::max(start, 0);
    if (first >= end)
        return QByteArray();
    QByteArray bytes(reinterpret_cast<const char*>(data) + first, int(end - first));
    if (!inOrder)
        std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

CanMessage::StreamVersionType CanMessage::getCurrentVersion()
{
    return mCurrentVersion;
}

void CanMessage::setCurrentVersion(StreamVersionType version)
{
    mCurrentVersion = version;
}

bool CanMessage::checkLength(uchar length, QDataStream& stream)
{
    if (RecordStream::isValidLength(length))
        return true;
    // The rejected value may already sit in the member, so it is cleared before it can serve as a
    // payload size.
    this->length = 0;
    RecordStream::markCorrupt(stream);
    return false;
}

void CanMessage::readAfterLength(QDataStream& stream)
{
    if (stream.readRawData(reinterpret_cast<char*>(data), length) != length) {
        RecordStream::markCorrupt(stream);
        length = 0;
        return;
    }
    stream >> flagB >> id >> flagA >> flagE >> flagC >> flagD >> flagF;
    finish(stream);
}

void CanMessage::finish(QDataStream& stream)
{
    if (stream.status() != QDataStream::Ok)
        RecordStream::markCorrupt(stream);
    if (stream.status() == QDataStream::ReadCorruptData)
        length = 0;
}

void CanMessage::deserializeVersion1(QDataStream& stream)
{
    RecordStream::skipVersion1Prefix(stream);
    deserializeVersion2(stream);
}

void CanMessage::deserializeVersion2(QDataStream& stream)
{
    stream >> length;
    if (stream.status() != QDataStream::Ok) {
        finish(stream);
        return;
    }
    if (!checkLength(length, stream))
        return;
    readAfterLength(stream);
}

QDataStream& operator<<(QDataStream& stream, const CanMessage& message)
{
    // The field is public and can exceed 64; unclamped, the raw write would run past the array.
    const quint8 length = std::min<quint8>(message.length, CanMessage::MaxLength);
    stream << length;
    stream.writeRawData(reinterpret_cast<const char*>(message.data), length);
    stream << message.flagB << message.id << message.flagA << message.flagE << message.flagC << message.flagD
           << message.flagF;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, CanMessage& message)
{
    switch (CanMessage::getCurrentVersion()) {
    case CanMessage::Version1:
        message.deserializeVersion1(stream);
        break;
    case CanMessage::Version2:
        message.deserializeVersion2(stream);
        break;
    default:
        message.length = 0;
        RecordStream::markCorrupt(stream);
        break;
    }
    return stream;
}

} // namespace CAN
