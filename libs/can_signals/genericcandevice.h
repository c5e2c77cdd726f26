#pragma once

#include "candefinitions.h"
#include "canrxmessage.h"
#include "quellis_global.h"

#include <QList>
#include <QObject>
#include <QString>

// One device found on a CAN bus. Concrete protocol devices derive from it;
// the base keeps the name, kind, detection state with its history, rating,
// relevance and occurrence. Meant for the thread that owns the object.
class QUELLIS_EXPORT GenericCANDevice : public QObject
{
    Q_OBJECT

public:
    enum class CANDeviceType {
        CDT_Undefined = 0,
        CDT_CANopen = 1,
        CDT_J1939 = 2
    };
    Q_ENUM(CANDeviceType)

    enum class DeviceDetectionState {
        Lost = 0,
        None = 1,
        Valid = 2,
        Multiple = 3
    };
    Q_ENUM(DeviceDetectionState)

    enum class DeviceEvent {
        DeviceDetectionStateChanged = 0,
        DeviceRatingChanged = 1
    };
    Q_ENUM(DeviceEvent)

    struct DeviceStateType
    {
        int info = 0;
        DeviceDetectionState state = DeviceDetectionState::None;
    };

    explicit GenericCANDevice(QObject* parent = nullptr);

    QString name() const;
    void setName(QString name);

    bool getIsRelevant() const;
    void setIsRelevant(bool relevant);

    CANDeviceType getCANDeviceType() const;
    uchar getRating() const;
    CAN::OccurrenceType getOccurrence() const;

    DeviceStateType getDeviceState() const;
    // Every state set through setDeviceState, oldest first.
    QList<DeviceStateType> getDeviceStateList() const;

    // A frame of the bus; the base ignores it.
    virtual void handleCANMessage(const CAN::CanRxMessage& message);
    // Wall-clock ms of the device's next supervision deadline; none by default.
    virtual qint64 getNextExpiryDeadlineMs() const;
    virtual void setOccurrenceRecursive(CAN::OccurrenceType occurrence);
    // Drops what the device knows from a reference: Both becomes Actual.
    virtual void clearReferenceData();

    // Text that identifies the device to a user (for example "Node 5").
    virtual QString getDeviceDescription() const = 0;
    // Whether the frame belongs to this device.
    virtual bool isMessageOfDevice(const CAN::CanRxMessage& message) const = 0;
    // Recomputes the rating from what the device has seen.
    virtual void updateRating() = 0;

Q_SIGNALS:
    void sigDeviceDataChanged();
    void sigDeviceEventOccured(GenericCANDevice::DeviceEvent deviceEvent);

protected:
    void setOccurrence(CAN::OccurrenceType occurrence);
    // Records the state and signals when its detection state differs from the
    // current one; a change of `info` alone is ignored.
    void setDeviceState(const DeviceStateType& newState);

    QString mName;
    bool mRelevant = false;
    CANDeviceType mDeviceType = CANDeviceType::CDT_Undefined;
    DeviceStateType mDeviceState;
    QList<DeviceStateType> mDeviceStateHistory;
    quint8 mRating = 0;
    CAN::OccurrenceType mOccurrence = CAN::OccurrenceType::Undefined;
};

Q_DECLARE_METATYPE(GenericCANDevice::DeviceEvent)
