#pragma once

#include "quellis_global.h"

#include <QDataStream>
#include <QDebug>
#include <QMetaType>
#include <QString>
#include <QTime>

// Reception time of a CAN frame: whole seconds and the microseconds within
// the second. Nothing normalises the microseconds: constructors store them
// as given and timeDifference/addMSecs can leave them negative.
//
// A process-wide correlation maps stamps to a wall-clock time of day
// (setCorrespondingTime); toQTime and toReadable use it. The correlation and
// the stream reader switch are plain statics: set them before other threads
// format or read stamps.
class QUELLIS_EXPORT CanTimeStamp
{
public:
    enum StreamVersionType : quint16 {
        NonVersioned = 0,
        Version1 = 1,
        Version2 = 2
    };

    qint32 seconds = 0;
    qint32 microseconds = 0;

    CanTimeStamp() = default;
    CanTimeStamp(int seconds, int microseconds);
    // hour * 3600 + minute * 60 + second, millisecond * 1000.
    explicit CanTimeStamp(QTime time);

    bool operator==(const CanTimeStamp& other) const;
    bool operator!=(const CanTimeStamp& other) const;
    bool operator<(const CanTimeStamp& other) const;
    bool operator>(const CanTimeStamp& other) const;

    operator QString() const { return toString(); }

    // Adds whole seconds and the rest as microseconds; carries whole millions
    // of microseconds into the seconds but never borrows.
    void addMSecs(qint64 ms);
    // other minus this stamp.
    CanTimeStamp timeDifference(CanTimeStamp other) const;

    double toDouble() const;
    qint64 toMsecs() const;
    QTime toQTime() const;
    // "hh:mm:ss:zzz" of toQTime() followed by the three sub-millisecond digits.
    QString toReadable() const;
    // "<seconds>.<microseconds as six digits>".
    QString toString() const;

    // This stamp corresponds to the wall-clock time `time` from now on.
    void setCorrespondingTime(QTime time) const;

    static StreamVersionType getCurrentVersion();
    static void setCurrentVersion(StreamVersionType version);

    void deserializeVersion1(QDataStream& stream);
    void deserializeVersion2(QDataStream& stream);

private:
    static StreamVersionType mCurrentVersion;
    static QTime msCorrTime;
    static int msOffsetSeconds;
    static int msOffsetMicroseconds;
};

// Always the version 2 layout: seconds, microseconds (qint32 each).
QUELLIS_EXPORT QDataStream& operator<<(QDataStream& stream, CanTimeStamp timeStamp);
// Reads the layout of CanTimeStamp::getCurrentVersion(). A cut stream or a
// switch value without a layout leaves the stream at ReadCorruptData.
QUELLIS_EXPORT QDataStream& operator>>(QDataStream& stream, CanTimeStamp& timeStamp);
QUELLIS_EXPORT QDebug operator<<(QDebug debug, const CanTimeStamp& timeStamp);

Q_DECLARE_METATYPE(CanTimeStamp)
