#pragma once

#include "canrxmessage.h"
#include "genericcandevice.h"
#include "quellis_global.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

// One CAN bus as a monitoring tool finds it: number, name, protocol, validity,
// rating and the devices found on it. Concrete protocol networks derive from
// it. The device list is guarded by the network's own mutex; every other
// member belongs to the thread that owns the object.
//
// The hooks onDeviceAdded/onDeviceTaken and the signals run after the device
// mutex is released, so they may use the device list operations again.
class QUELLIS_EXPORT CANNetwork : public QObject
{
    Q_OBJECT

public:
    enum class CANNetworkType {
        CNT_Undefined = 0,
        CNT_CANopen = 1,
        CNT_J1939 = 2
    };
    Q_ENUM(CANNetworkType)

    enum class NetworkChangeType {
        DeviceAdded = 0,
        MaxDeviceCountReached = 1
    };
    Q_ENUM(NetworkChangeType)

    enum class NetworkOccurrence {
        Undefined = 0,
        Actual = 1,
        Reference = 2
    };
    Q_ENUM(NetworkOccurrence)

    CANNetwork(uint networkID, QObject* parent);
    ~CANNetwork() override;

    uint networkID() const;
    const QString& getName() const;
    // An empty name is ignored.
    void setName(const QString& name);

    CANNetworkType getNetworkType() const;
    NetworkOccurrence getOccurrenceType() const;
    void setOccurrenceType(const NetworkOccurrence& occurrence);

    bool getIsValid() const;
    uchar getRating() const;

    // A copy of the device list; entries of devices deleted meanwhile are null.
    QList<QPointer<GenericCANDevice>> getDeviceList();

    // Asks everyone connected to sigReanalyze to redo the analysis.
    void reanalyze();

    // Hands a frame of the bus to the network.
    virtual void handleCANMessage(const CAN::CanRxMessage& message) = 0;
    // Text that identifies the network's protocol to a user.
    virtual QString getNetworkDescription() const = 0;

Q_SIGNALS:
    void sigReanalyze();
    void sigNetworkChanged(CANNetwork::NetworkChangeType changetype, QObject* pDevice = nullptr);
    void sigValidityChanged(bool valid);
    void sigRatingChanged(uchar rating);

protected:
    bool operator==(const CANNetwork& other) const;

    // Emits sigValidityChanged every time, also for an unchanged value.
    void setIsValid(bool valid);
    // Emits sigRatingChanged only when the rating changes.
    void setRating(uchar rating);

    // Appends the device (a device added twice is listed twice; its parent
    // stays). A null device is ignored.
    void addCANDevice(GenericCANDevice* device);
    // Removes the first live entry of the device; a device whose parent is
    // the network then has no parent (the caller owns it).
    bool takeCANDevice(GenericCANDevice* device);
    // Schedules every remaining device for deletion and empties the list.
    void clearCanDevices();

    virtual void onDeviceAdded(GenericCANDevice* device);
    virtual void onDeviceTaken(GenericCANDevice* device);

    NetworkOccurrence mOccurrenceType = NetworkOccurrence::Undefined;
    QMutex mDeviceMutex;
    CANNetworkType mNetworkType = CANNetworkType::CNT_Undefined;
    QList<QPointer<GenericCANDevice>> mDevices;
    uint mNetworkID = 0;
    QString mName;
    bool mValid = false;
    quint8 mRating = 100;
};

Q_DECLARE_METATYPE(CANNetwork::NetworkChangeType)
