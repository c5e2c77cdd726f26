#pragma once

#include "canmessage.h"
#include "cantimestamp.h"
#include "quellis_global.h"

#include <QDataStream>
#include <QMetaType>

#include <atomic>

namespace CAN {

// A received frame: time stamp, frame, message number (-1 = none) and two
// further fields the library only carries along.
class QUELLIS_EXPORT CanRxMessage
{
public:
    enum StreamVersionType : quint16 {
        NonVersioned = 0,
        Version1 = 1,
        Version2 = 2
    };

    CanTimeStamp timeStamp;
    CanMessage message;
    bool rxFlag = false;
    qint32 msgNumber = -1;
    qint16 rxValue = 0;

    CanRxMessage() = default;

    static StreamVersionType getCurrentVersion();
    static void setCurrentVersion(StreamVersionType version);

    // Whether frames arrive live (silence measured by the wall clock) or are
    // replayed (silence measured by their time stamps).
    static bool getLiveMode();
    static void setLiveMode(bool live);

    // Legacy layout from `startPos` of the stream's device: the frame in its
    // version 2 layout, microseconds, seconds, msgNumber, rxValue. rxFlag is
    // not part of it and keeps its value.
    void deserializeNonVersioned(QDataStream& stream, qint64 startPos);
    void deserializeVersion1(QDataStream& stream);
    void deserializeVersion2(QDataStream& stream);

private:
    static StreamVersionType mCurrentVersion;
    static std::atomic<bool> mLiveMode;
};

// Always version 2: msgNumber (qint32), rxValue (qint16), rxFlag, then the
// time stamp and the frame in their version 2 layouts.
QUELLIS_EXPORT QDataStream& operator<<(QDataStream& stream, const CanRxMessage& message);
// Reads the layout of CanRxMessage::getCurrentVersion(); the nested records
// follow their own switches. A failed read leaves ReadCorruptData and a frame
// length of 0.
QUELLIS_EXPORT QDataStream& operator>>(QDataStream& stream, CanRxMessage& message);

} // namespace CAN

Q_DECLARE_METATYPE(CAN::CanRxMessage)
