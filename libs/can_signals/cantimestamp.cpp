/*
 * Does arithmetic, comparison, formatting and streaming on stamps of seconds plus microseconds.
 * Formatting as a time of day measures the distance from a shared reference stamp and adds it to
 * the clock time stored with it. Until setCorrespondingTime() is called, that reference is stamp 0
 * at midnight. Reading follows a process-wide layout switch, whereas writing does not.
 */
#include "cantimestamp.h"

#include "recordstream.h"

CanTimeStamp::StreamVersionType CanTimeStamp::mCurrentVersion = CanTimeStamp::Version2;
QTime CanTimeStamp::msCorrTime = QTime(0, 0);
int CanTimeStamp::msOffsetSeconds = 0;
int CanTimeStamp::msOffsetMicroseconds = 0;

CanTimeStamp::CanTimeStamp(int seconds, int microseconds)
    : seconds(seconds)
    , microseconds(microseconds)
{
}

CanTimeStamp::CanTimeStamp(QTime time)
    : seconds(time.hour() * 3600 + time.minute() * 60 + time.second())
    , microseconds(time.msec() * 1000)
{
}

bool CanTimeStamp::operator==(const CanTimeStamp& other) const
{
    return seconds == other.seconds && microseconds == other.microseconds;
}

bool CanTimeStamp::operator!=(const CanTimeStamp& other) const
{
    return !(*this == other);
}

bool CanTimeStamp::operator<(const CanTimeStamp& other) const
{
    // Seconds decide first, so the order is chronological as long as microseconds stay within 0 to
    // 999999; 1 s with 1500000 us sorts before 2 s.
    if (seconds != other.seconds)
        return seconds < other.seconds;
    return microseconds < other.microseconds;
}

bool CanTimeStamp::operator>(const CanTimeStamp& other) const
{
    return other < *this;
}

void CanTimeStamp::addMSecs(qint64 ms)
{
    seconds += qint32(ms / 1000);
    microseconds += qint32((ms % 1000) * 1000);
    // Adding 2500 ms to 1.600000 first gives 3 s and 1100000 us, which carries to 4.100000.
    if (microseconds >= 1000000) {
        seconds += microseconds / 1000000;
        microseconds %= 1000000;
    }
}

CanTimeStamp CanTimeStamp::timeDifference(CanTimeStamp other) const
{
    CanTimeStamp result(other.seconds - seconds, other.microseconds - microseconds);
    // From 1.900000 to 3.100000 the raw result is 2 s and -800000 us; borrowing a second gives 1 s
    // and 200000 us. Within the same second nothing is borrowed, so an earlier stamp gives
    // negative microseconds.
    if (other.microseconds < microseconds && other.seconds != seconds) {
        result.microseconds = 1000000 - (microseconds - other.microseconds);
        result.seconds -= 1;
    }
    return result;
}

double CanTimeStamp::toDouble() const
{
    return seconds + microseconds / 1000000.0;
}

qint64 CanTimeStamp::toMsecs() const
{
    return qint64(seconds) * 1000 + microseconds / 1000;
}

QTime CanTimeStamp::toQTime() const
{
    // With stamp 10.000000 set to 12:00:00, stamp 12.500000 shows as 12:00:02.500. QTime wraps at
    // midnight, so whole days drop out.
    return msCorrTime.addSecs(seconds - msOffsetSeconds).addMSecs((microseconds - msOffsetMicroseconds) / 1000);
}

QString CanTimeStamp::toReadable() const
{
    const int subMilliseconds = qAbs((microseconds - msOffsetMicroseconds) % 1000);
    return toQTime().toString(QStringLiteral("hh:mm:ss:zzz"))
           + QStringLiteral("%1").arg(subMilliseconds, 3, 10, QLatin1Char('0'));
}

QString CanTimeStamp::toString() const
{
    return QStringLiteral("%1.%2").arg(seconds).arg(microseconds, 6, 10, QLatin1Char('0'));
}

void CanTimeStamp::setCorrespondingTime(QTime time) const
{
    msCorrTime = time;
    msOffsetSeconds = seconds;
    msOffsetMicroseconds = microseconds;
}

CanTimeStamp::StreamVersionType CanTimeStamp::getCurrentVersion()
{
    return mCurrentVersion;
}

void CanTimeStamp::setCurrentVersion(StreamVersionType version)
{
    mCurrentVersion = version;
}

void CanTimeStamp::deserializeVersion1(QDataStream& stream)
{
    CAN::RecordStream::skipVersion1Prefix(stream);
    deserializeVersion2(stream);
}

void CanTimeStamp::deserializeVersion2(QDataStream& stream)
{
    stream >> seconds >> microseconds;
    CAN::RecordStream::finishRecord(stream);
}

QDataStream& operator<<(QDataStream& stream, CanTimeStamp timeStamp)
{
    stream << timeStamp.seconds << timeStamp.microseconds;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, CanTimeStamp& timeStamp)
{
    switch (CanTimeStamp::getCurrentVersion()) {
    case CanTimeStamp::Version1:
        timeStamp.deserializeVersion1(stream);
        break;
    case CanTimeStamp::Version2:
        timeStamp.deserializeVersion2(stream);
        break;
    // NonVersioned has no layout here and ends up in this branch; the stamp keeps its values.
    default:
        CAN::RecordStream::markCorrupt(stream);
        break;
    }
    return stream;
}

QDebug operator<<(QDebug debug, const CanTimeStamp& timeStamp)
{
    // Restores the caller's quoting when the function returns.
    QDebugStateSaver saver(debug);
    debug.noquote() << timeStamp.toString();
    return debug;
}
