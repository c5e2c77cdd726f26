/*
 * Keeps the data of one bus and its device list, and announces changes by signals. Devices are
 * held by QPointer, so one deleted elsewhere leaves a null entry instead of a dangling pointer.
 * Adding and taking change the list under the mutex, then release it before calling the hook;
 * adding finally emits a signal, whereas taking emits none.
 */
#include "cannetwork.h"

#include <QMutexLocker>

CANNetwork::CANNetwork(uint networkID, QObject* parent)
    : QObject(parent)
    , mNetworkID(networkID)
    , mName(QStringLiteral("Network %1").arg(networkID))
{
    qRegisterMetaType<CANNetwork::NetworkChangeType>("NetworkChangeType");
}

CANNetwork::~CANNetwork()
{
    // Runs while the QObject base is still intact; devices that are children of the network are
    // then deleted by that base, others when their thread's event loop handles the request.
    clearCanDevices();
}

uint CANNetwork::networkID() const
{
    return mNetworkID;
}

const QString& CANNetwork::getName() const
{
    return mName;
}

void CANNetwork::setName(const QString& name)
{
    if (!name.isEmpty())
        mName = name;
}

CANNetwork::CANNetworkType CANNetwork::getNetworkType() const
{
    return mNetworkType;
}

CANNetwork::NetworkOccurrence CANNetwork::getOccurrenceType() const
{
    return mOccurrenceType;
}

void CANNetwork::setOccurrenceType(const NetworkOccurrence& occurrence)
{
    mOccurrenceType = occurrence;
}

bool CANNetwork::getIsValid() const
{
    return mValid;
}

uchar CANNetwork::getRating() const
{
    return mRating;
}

QList<QPointer<GenericCANDevice>> CANNetwork::getDeviceList()
{
    QMutexLocker locker(&mDeviceMutex);
    return mDevices;
}

void CANNetwork::reanalyze()
{
    Q_EMIT sigReanalyze();
}

bool CANNetwork::operator==(const CANNetwork& other) const
{
    return mNetworkID == other.mNetworkID;
}

void CANNetwork::setIsValid(bool valid)
{
    mValid = valid;
    Q_EMIT sigValidityChanged(valid);
}

void CANNetwork::setRating(uchar rating)
{
    if (rating == mRating)
        return;
    mRating = rating;
    Q_EMIT sigRatingChanged(rating);
}

void CANNetwork::addCANDevice(GenericCANDevice* device)
{
    if (!device)
        return;
    {
        // The inner scope ends the lock early: QMutex is not recursive, so a slot calling
        // getDeviceList() under it would deadlock.
        QMutexLocker locker(&mDeviceMutex);
        mDevices.append(QPointer<GenericCANDevice>(device));
    }
    onDeviceAdded(device);
    Q_EMIT sigNetworkChanged(NetworkChangeType::DeviceAdded, device);
}

bool CANNetwork::takeCANDevice(GenericCANDevice* device)
{
    if (!device)
        return false;
    {
        QMutexLocker locker(&mDeviceMutex);
        qsizetype found = -1;
        // A device listed twice loses one entry per call.
        for (qsizetype i = 0; i < mDevices.size(); ++i) {
            if (!mDevices.at(i).isNull() && mDevices.at(i).data() == device) {
                found = i;
                break;
            }
        }
        if (found < 0)
            return false;
        mDevices.removeAt(found);
    }
    onDeviceTaken(device);
    // Left as a child, the device would still be deleted together with the network.
    if (device->parent() == this)
        device->setParent(nullptr);
    return true;
}

void CANNetwork::clearCanDevices()
{
    QList<QPointer<GenericCANDevice>> devices;
    {
        QMutexLocker locker(&mDeviceMutex);
        devices.swap(mDevices);
    }
    for (const QPointer<GenericCANDevice>& device : devices) {
        if (!device.isNull())
            device->deleteLater();
    }
}

void CANNetwork::onDeviceAdded(GenericCANDevice*)
{
}

void CANNetwork::onDeviceTaken(GenericCANDevice*)
{
}
