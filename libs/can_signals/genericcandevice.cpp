/*
 * Keeps the state shared by the concrete devices, gives neutral defaults for the virtual hooks and
 * announces changes of the detection state, which derived classes make through a protected setter.
 */
#include "genericcandevice.h"

#include <limits>

GenericCANDevice::GenericCANDevice(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<GenericCANDevice::DeviceEvent>("DeviceEvent");
}

QString GenericCANDevice::name() const
{
    return mName;
}

void GenericCANDevice::setName(QString name)
{
    mName = std::move(name);
}

bool GenericCANDevice::getIsRelevant() const
{
    return mRelevant;
}

void GenericCANDevice::setIsRelevant(bool relevant)
{
    mRelevant = relevant;
}

GenericCANDevice::CANDeviceType GenericCANDevice::getCANDeviceType() const
{
    return mDeviceType;
}

uchar GenericCANDevice::getRating() const
{
    return mRating;
}

CAN::OccurrenceType GenericCANDevice::getOccurrence() const
{
    return mOccurrence;
}

GenericCANDevice::DeviceStateType GenericCANDevice::getDeviceState() const
{
    return mDeviceState;
}

QList<GenericCANDevice::DeviceStateType> GenericCANDevice::getDeviceStateList() const
{
    return mDeviceStateHistory;
}

void GenericCANDevice::handleCANMessage(const CAN::CanRxMessage&)
{
}

qint64 GenericCANDevice::getNextExpiryDeadlineMs() const
{
    // The largest value never wins when a caller takes the minimum over several deadlines.
    return std::numeric_limits<qint64>::max();
}

void GenericCANDevice::setOccurrenceRecursive(CAN::OccurrenceType occurrence)
{
    setOccurrence(occurrence);
}

void GenericCANDevice::clearReferenceData()
{
    // Any other occurrence stays as it is.
    if (mOccurrence == CAN::OccurrenceType::Both)
        mOccurrence = CAN::OccurrenceType::Actual;
}

void GenericCANDevice::setOccurrence(CAN::OccurrenceType occurrence)
{
    mOccurrence = occurrence;
}

void GenericCANDevice::setDeviceState(const DeviceStateType& newState)
{
    // The initial None is not in the history, and setting None first does nothing. Setting Valid
    // twice with different info adds one entry and keeps the first info.
    if (newState.state == mDeviceState.state)
        return;
    mDeviceStateHistory.append(newState);
    mDeviceState = newState;
    // Emitted last so that a slot already reads the new state and history.
    Q_EMIT sigDeviceEventOccured(DeviceEvent::DeviceDetectionStateChanged);
}
