#pragma once

#include "quellis_global.h"

#include <QByteArray>
#include <QDataStream>
#include <QMetaType>

namespace CAN {

// One CAN or CAN FD frame: identifier, payload length (at most 64), 64
// payload bytes and six flags the library only stores, copies, compares and
// streams. Bytes beyond `length` stay stored and take part in equality.
class QUELLIS_EXPORT CanMessage
{
public:
    enum StreamVersionType : quint16 {
        NonVersioned = 0,
        Version1 = 1,
        Version2 = 2
    };

    static constexpr int MaxLength = 64;

    quint32 id = 0;
    quint8 length = 0;
    uchar data[MaxLength] = {};
    bool flagA = false;
    bool flagB = false;
    bool flagC = false;
    bool flagD = false;
    bool flagE = false;
    bool flagF = false;

    CanMessage() = default;
    // Takes at most 64 bytes from `data`; the rest of the payload is zero.
    CanMessage(uint id, uint length, const uchar* data);

    // id, length, flags A, B, C, E and all 64 payload bytes; not flags D, F.
    bool operator==(const CanMessage& other) const;
    bool operator!=(const CanMessage& other) const { return !(*this == other); }

    // Payload bytes from `start` to `start + count` (to `length` when count
    // is -1), in stored order or reversed (last byte first). The range is
    // clamped to the 64 payload bytes; an empty range gives an empty array.
    QByteArray dataToByteArray(int start, int count, bool inOrder) const;

    static StreamVersionType getCurrentVersion();
    static void setCurrentVersion(StreamVersionType version);

    void deserializeVersion1(QDataStream& stream);
    void deserializeVersion2(QDataStream& stream);

private:
    // Stops the stream (ReadCorruptData) and empties the frame when `length`
    // is not a valid payload length.
    bool checkLength(uchar length, QDataStream& stream);
    // Reads payload and flags of the version 2 layout after the length byte.
    void readAfterLength(QDataStream& stream);
    // A record whose reading failed keeps no payload length.
    void finish(QDataStream& stream);

    static StreamVersionType mCurrentVersion;
};

// Always the version 2 layout: length, payload (`length` bytes), flagB, id,
// flagA, flagE, flagC, flagD, flagF.
QUELLIS_EXPORT QDataStream& operator<<(QDataStream& stream, const CanMessage& message);
// Reads the layout of CanMessage::getCurrentVersion(). A bad length, a cut
// stream or a switch value without a layout give ReadCorruptData and a
// length of 0.
QUELLIS_EXPORT QDataStream& operator>>(QDataStream& stream, CanMessage& message);

} // namespace CAN

Q_DECLARE_METATYPE(CAN::CanMessage)
