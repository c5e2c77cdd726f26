/*
 * Tests the device list, ownership rules and signals of CANNetwork, and the state history and
 * occurrence of GenericCANDevice. Two small subclasses make the setters and list operations
 * callable from the tests, and TestNetwork also logs its hooks, so that hook calls can be compared
 * with signals. Deferred deletions are delivered by hand with sendPostedEvents, because control
 * does not return to an event loop inside a test function.
 */
#include <QSignalSpy>
#include <QTest>

#include "cannetwork.h"
#include "genericcandevice.h"

#include <limits>

namespace {

// Claims no message and leaves the rating alone, so it adds nothing of its own to what a test
// sets.
class TestDevice : public GenericCANDevice
{
    Q_OBJECT

public:
    using GenericCANDevice::GenericCANDevice;
    using GenericCANDevice::setDeviceState;
    using GenericCANDevice::setOccurrence;

    QString getDeviceDescription() const override { return name(); }
    bool isMessageOfDevice(const CAN::CanRxMessage&) const override { return false; }
    void updateRating() override {}
};

class TestNetwork : public CANNetwork
{
    Q_OBJECT

public:
    explicit TestNetwork(uint id, QObject* parent = nullptr)
        : CANNetwork(id, parent)
    {
    }

    using CANNetwork::addCANDevice;
    using CANNetwork::clearCanDevices;
    using CANNetwork::setIsValid;
    using CANNetwork::setRating;
    using CANNetwork::takeCANDevice;

    bool sameNetwork(const TestNetwork& other) const { return *this == other; }

    void handleCANMessage(const CAN::CanRxMessage&) override {}
    QString getNetworkDescription() const override { return QStringLiteral("test"); }

    // What the hooks saw of the device list; they may use the list operations.
    QList<int> addedListSizes;
    // Compared with known addresses only, so the entries may outlive their devices.
    QList<GenericCANDevice*> taken;

protected:
    // Logs the list size from inside the hook: 1 for the first device proves that the device is in
    // the list before the hook runs.
    void onDeviceAdded(GenericCANDevice*) override { addedListSizes.append(int(getDeviceList().size())); }
    void onDeviceTaken(GenericCANDevice* device) override
    {
        taken.append(device);
        // The result is not needed. The call proves that the list can be read from within the
        // hook; it would hang if a non-recursive lock were held around the hook.
        getDeviceList();
    }
};

} // namespace

class TestCanNetwork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newNetwork();
    void validityAndRatingSignals();
    void addAndTake();
    void takeReleasesOwnership();
    void takeMissingDevice();
    void clearDeletesDevices();
    void deviceState();
    void deviceOccurrence();
};

void TestCanNetwork::newNetwork()
{
    TestNetwork network(7);
    QCOMPARE(network.networkID(), 7u);
    QCOMPARE(network.getName(), QStringLiteral("Network 7"));
    QVERIFY(!network.getIsValid());
    QCOMPARE(int(network.getRating()), 100);
    QCOMPARE(network.getNetworkType(), CANNetwork::CANNetworkType::CNT_Undefined);
    QCOMPARE(network.getOccurrenceType(), CANNetwork::NetworkOccurrence::Undefined);
    // An empty name brings back the default made from the id.
    network.setName(QString());
    QCOMPARE(network.getName(), QStringLiteral("Network 7"));
    network.setName(QStringLiteral("Body"));
    QCOMPARE(network.getName(), QStringLiteral("Body"));
    // The name is "Body" by now while the temporary still has its default, so equality must not
    // depend on the name.
    QVERIFY(network.sameNetwork(TestNetwork(7)));
    QVERIFY(!network.sameNetwork(TestNetwork(8)));

    QSignalSpy reanalyze(&network, &CANNetwork::sigReanalyze);
    network.reanalyze();
    QCOMPARE(reanalyze.count(), 1);
}

// The two setters follow different rules: the rating signal is sent only on a change, the validity
// signal on each call, even when the value stays false.
void TestCanNetwork::validityAndRatingSignals()
{
    TestNetwork network(1);
    QSignalSpy rating(&network, &CANNetwork::sigRatingChanged);
    QSignalSpy validity(&network, &CANNetwork::sigValidityChanged);
    // 100 is the starting value, so this is no change.
    network.setRating(100);
    QCOMPARE(rating.count(), 0);
    network.setRating(80);
    network.setRating(80);
    QCOMPARE(rating.count(), 1);
    // The first index picks the emission, the second its argument.
    QCOMPARE(rating.at(0).at(0).value<uchar>(), uchar(80));
    network.setIsValid(false);
    network.setIsValid(false);
    QCOMPARE(validity.count(), 2);
    QCOMPARE(validity.at(0).at(0).toBool(), false);
}

void TestCanNetwork::addAndTake()
{
    // Must stand before the devices so that it is destroyed after them: the entries still in its
    // list are null by then, and its destructor finds no stack object to schedule for deletion.
    TestNetwork network(1);
    TestDevice device;
    TestDevice other;
    QSignalSpy changed(&network, &CANNetwork::sigNetworkChanged);
    network.addCANDevice(&device);
    network.addCANDevice(&other);
    // The same device may be listed twice; the second add gets its own hook call and signal.
    network.addCANDevice(&device);
    QCOMPARE(network.getDeviceList().size(), 3);
    QCOMPARE(network.addedListSizes, (QList<int>{1, 2, 3}));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.at(1).at(0).value<CANNetwork::NetworkChangeType>(), CANNetwork::NetworkChangeType::DeviceAdded);
    // The signal carries a QObject pointer, and QCOMPARE needs the same type on both sides.
    QCOMPARE(changed.at(1).at(1).value<QObject*>(), static_cast<QObject*>(&other));

    // Takes out the first match only: device, other, device becomes other, device.
    QVERIFY(network.takeCANDevice(&device));
    const QList<QPointer<GenericCANDevice>> left = network.getDeviceList();
    QCOMPARE(left.size(), 2);
    QCOMPARE(left.at(0).data(), &other);
    QCOMPARE(left.at(1).data(), &device);
    QCOMPARE(network.taken, (QList<GenericCANDevice*>{&device}));
    QCOMPARE(changed.count(), 3); // taking emits nothing

    // A null pointer is ignored: no entry, no hook, no signal.
    network.addCANDevice(nullptr);
    QCOMPARE(network.getDeviceList().size(), 2);
    QCOMPARE(network.addedListSizes.size(), 3);
    QCOMPARE(changed.count(), 3);
}

// Taking a device clears its parent only when that parent is the network; a device owned by
// another object stays with its owner.
void TestCanNetwork::takeReleasesOwnership()
{
    TestNetwork network(1);
    QObject owner;
    auto* owned = new TestDevice(&network);
    auto* foreign = new TestDevice(&owner);
    network.addCANDevice(owned);
    network.addCANDevice(foreign);
    QVERIFY(network.takeCANDevice(owned));
    QVERIFY(network.takeCANDevice(foreign));
    QCOMPARE(owned->parent(), nullptr);
    QCOMPARE(foreign->parent(), &owner);
    // Has no parent any more, so nobody else deletes it. The foreign device goes with owner.
    delete owned;
}

void TestCanNetwork::takeMissingDevice()
{
    TestNetwork network(1);
    QVERIFY(!network.takeCANDevice(nullptr));
    auto* device = new TestDevice;
    network.addCANDevice(device);
    device->deleteLater();
    // Runs the deletion that deleteLater has only queued, so the pointer in the list turns null
    // here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!network.takeCANDevice(device)); // only compared, never used
    // The entry of a deleted device stays in the list as a null pointer, so readers of the list
    // must expect null entries.
    QCOMPARE(network.getDeviceList().size(), 1);
    QVERIFY(network.getDeviceList().at(0).isNull());
    QVERIFY(network.taken.isEmpty());
}

void TestCanNetwork::clearDeletesDevices()
{
    // Declared outside the block so that it can be watched after the network is destroyed.
    QPointer<TestDevice> kept;
    {
        TestNetwork network(1);
        QPointer<TestDevice> first = new TestDevice;
        auto* gone = new TestDevice;
        network.addCANDevice(first);
        network.addCANDevice(gone);
        // Leaves a null entry behind, which clearCanDevices has to cope with.
        delete gone;
        network.clearCanDevices();
        QVERIFY(network.getDeviceList().isEmpty());
        // Clearing does not call the hook for taken devices.
        QVERIFY(network.taken.isEmpty());
        QVERIFY(!first.isNull()); // scheduled, not deleted at once
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());

        kept = new TestDevice;
        network.addCANDevice(kept);
    }
    // the destructor schedules the remaining devices for deletion
    QVERIFY(!kept.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(kept.isNull());
}

void TestCanNetwork::deviceState()
{
    TestDevice device;
    QCOMPARE(device.getDeviceState().state, GenericCANDevice::DeviceDetectionState::None);
    QCOMPARE(device.getCANDeviceType(), GenericCANDevice::CANDeviceType::CDT_Undefined);
    QCOMPARE(int(device.getRating()), 0);
    QVERIFY(!device.getIsRelevant());
    QCOMPARE(device.getNextExpiryDeadlineMs(), std::numeric_limits<qint64>::max());

    QSignalSpy events(&device, &GenericCANDevice::sigDeviceEventOccured);
    device.setDeviceState({5, GenericCANDevice::DeviceDetectionState::Valid});
    // Only the state decides whether something changed. With the same state the whole call is
    // dropped, so info stays 5 and no event is sent.
    device.setDeviceState({9, GenericCANDevice::DeviceDetectionState::Valid});
    QCOMPARE(events.count(), 1);
    QCOMPARE(events.at(0).at(0).value<GenericCANDevice::DeviceEvent>(),
             GenericCANDevice::DeviceEvent::DeviceDetectionStateChanged);
    QCOMPARE(device.getDeviceState().info, 5);
    QCOMPARE(device.getDeviceStateList().size(), 1);

    device.setDeviceState({1, GenericCANDevice::DeviceDetectionState::Lost});
    QCOMPARE(events.count(), 2);
    // The oldest state comes first; the initial None is not part of the history.
    const QList<GenericCANDevice::DeviceStateType> history = device.getDeviceStateList();
    QCOMPARE(history.size(), 2);
    QCOMPARE(history.at(0).state, GenericCANDevice::DeviceDetectionState::Valid);
    QCOMPARE(history.at(1).state, GenericCANDevice::DeviceDetectionState::Lost);
}

// Clearing the reference data turns Both into Actual but leaves a pure Reference as it is.
void TestCanNetwork::deviceOccurrence()
{
    TestDevice device;
    QCOMPARE(device.getOccurrence(), CAN::OccurrenceType::Undefined);
    device.setOccurrence(CAN::OccurrenceType::Both);
    device.clearReferenceData();
    QCOMPARE(device.getOccurrence(), CAN::OccurrenceType::Actual);
    device.setOccurrence(CAN::OccurrenceType::Reference);
    device.clearReferenceData();
    QCOMPARE(device.getOccurrence(), CAN::OccurrenceType::Reference);
    device.setOccurrenceRecursive(CAN::OccurrenceType::Offline);
    QCOMPARE(device.getOccurrence(), CAN::OccurrenceType::Offline);
}

QTEST_GUILESS_MAIN(TestCanNetwork)
#include "tst_cannetwork.moc"
