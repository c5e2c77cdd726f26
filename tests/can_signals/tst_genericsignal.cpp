/*
 * Tests GenericSignal through a small subclass, together with the SignalManager that calls it and
 * the GenericValue samples. A signal asks for attention with enableNotifications; at its next
 * timer tick the manager calls processCallbacks, which runs the registered callbacks. The manager
 * lives in the test's thread, so ticks arrive only while a test waits with event processing. Timer
 * interval and maximum value count are shared settings, and the tests that change them put them
 * back.
 */
#include <QTest>

#include "genericsignal.h"
#include "genericvalue.h"
#include "signalmanager.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Implements the virtual methods with fixed answers and counts the manager's calls. The using
// declarations make two base methods callable from the tests.
class TestSignal : public GenericSignal
{
public:
    TestSignal() = default;
    // Written by hand because the atomic counter cannot be copied. Only the base part is taken
    // over; the counter and the other fields here start from their defaults.
    TestSignal(const TestSignal& other)
        : GenericSignal(other)
    {
    }
    // Has to be done in this destructor, while the object is still a TestSignal: once the base
    // destructor runs, a call from the manager would no longer reach the processCallbacks defined
    // here.
    ~TestSignal() override { disableNotifications(); }

    QString getName() const override { return QStringLiteral("test"); }
    QString getUnit() const override { return QString(); }
    CAN::CANopenDataType getDataType() const override { return CAN::TYPE_REAL64; }
    uint getValueCount() const override { return 0; }
    QVariant getLatestValue(bool) const override { return QVariant(); }
    double getAverage() const override { return 0.0; }
    double getDeviation() const override { return 0.0; }
    void clearValues() override {}

    void processCallbacks() override
    {
        // One request yields one call. With renotify set, each call asks for the next one, so the
        // counter follows the timer ticks.
        ++processed;
        if (renotify)
            enableNotifications();
        runCallbacks();
    }

    using GenericSignal::enableNotifications;
    using GenericSignal::runCallbacks;

    std::atomic<int> processed{0};
    bool renotify = false;
    quint8 nextRating = 42;
    NewValueHandlingType handling = ReplaceNewest;

protected:
    quint8 computeRating() override { return nextRating; }
    NewValueHandlingType valueHandling() const override { return handling; }
    void changeValueHandling(NewValueHandlingType newHandling) override { handling = newHandling; }
};

} // namespace

class TestGenericSignal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void defaults();
    void ratingAndHandling();
    void maxValueCount();
    void oneCallPerPeriod();
    void destroyedBeforeTick();
    void timerInterval();
    void callbacks();
    void destroyWaitsForDispatch();
    void genericValue();
};

void TestGenericSignal::initTestCase()
{
    SignalManager::getInstance(); // the manager lives in the test's thread
}

void TestGenericSignal::defaults()
{
    TestSignal signal;
    QCOMPARE(signal.getScaling(), 1.0);
    QCOMPARE(signal.getOffset(), 0.0);
    QCOMPARE(signal.getDeviationFactor(), 3.0);
    QCOMPARE(signal.getOcurrence(), CAN::OccurrenceType::Undefined);
    QVERIFY(!signal.getIsRelevant());
    QVERIFY(!signal.getUseUserThresholds());
    QCOMPARE(signal.getUpperLimit(), 0.0);

    signal.setScaling(0.5);
    signal.setUserUpperThreshold(7.0);
    signal.setOccurrence(CAN::OccurrenceType::Both);
    const TestSignal copy(signal);
    QCOMPARE(copy.getScaling(), 0.5);
    QCOMPARE(copy.getUserUpperThreshold(), 7.0);
    QCOMPARE(copy.getOcurrence(), CAN::OccurrenceType::Both);
}

void TestGenericSignal::ratingAndHandling()
{
    TestSignal signal;
    QCOMPARE(int(signal.getRating()), 42);
    // No notification or setter call follows, so the second getRating() proves that the rating is
    // computed anew on request.
    signal.nextRating = 7;
    QCOMPARE(int(signal.getRating()), 7);
    signal.setValueHandling(GenericSignal::AppendValue);
    QCOMPARE(signal.getValueHandling(), GenericSignal::AppendValue);
}

void TestGenericSignal::maxValueCount()
{
    QCOMPARE(GenericSignal::getMaxValueCount(), 10000u);
    GenericSignal::setMaxValueCount(500);
    std::atomic<uint> seen{0};
    // Reading from a second thread shows that the limit is shared by the process and not kept per
    // thread.
    std::thread other([&seen] { seen = GenericSignal::getMaxValueCount(); });
    other.join();
    QCOMPARE(seen.load(), 500u);
    GenericSignal::setMaxValueCount(10000);
}

void TestGenericSignal::oneCallPerPeriod()
{
    TestSignal signal;
    // Requests made before the same tick merge into one call. The extra 450 ms show that none of
    // them is left over for a later tick.
    signal.enableNotifications();
    signal.enableNotifications();
    signal.enableNotifications();
    QTRY_COMPARE_WITH_TIMEOUT(signal.processed.load(), 1, 2000);
    QTest::qWait(450); // two more ticks
    QCOMPARE(signal.processed.load(), 1);
}

void TestGenericSignal::destroyedBeforeTick()
{
    TestSignal kept;
    auto* gone = new TestSignal;
    // The signal to be deleted is registered first, and no event is processed before the delete.
    // Its request has to vanish with it; the call to the other signal proves that the tick got
    // through.
    gone->enableNotifications();
    kept.enableNotifications();
    delete gone;
    QTRY_COMPARE_WITH_TIMEOUT(kept.processed.load(), 1, 2000);
}

void TestGenericSignal::timerInterval()
{
    TestSignal signal;
    signal.renotify = true;
    SignalManager::getInstance().setTimerInterval(50);
    signal.enableNotifications();
    QTest::qWait(650);
    const int fast = signal.processed.load();
    // Restored before the check, since a failing QVERIFY2 returns at once and would leave the fast
    // timer to later tests.
    SignalManager::getInstance().setTimerInterval(200);
    QVERIFY2(fast >= 6, qPrintable(QString::number(fast))); // about 13 at 50 ms, 3 at 200 ms
}

void TestGenericSignal::callbacks()
{
    TestSignal signal;
    int first = 0;
    int second = 0;
    // Only the addresses of these two variables matter: they are the keys under which callbacks
    // are registered and removed.
    int owner1 = 0;
    int owner2 = 0;
    signal.registerCallback(&owner1, [&] {
        ++first;
        // a callback may use the table: it runs outside the callback mutex
        signal.registerCallback(&owner2, [&] { ++second; });
    });
    signal.runCallbacks();
    QCOMPARE(first, 1);
    // The callback added during the run has to wait for the next one, so a run works on the table
    // as it was at the start.
    QCOMPARE(second, 0);

    // copies share the table until one of them changes it
    TestSignal copy(signal);
    // Removing from the copy gives it a table of its own: the original still runs both callbacks,
    // the copy only the first. That callback refers to the original, so running the copy registers
    // nothing in the copy.
    copy.unregisterAllForInstance(&owner2);
    signal.runCallbacks();
    QCOMPARE(first, 2);
    QCOMPARE(second, 1);
    copy.runCallbacks();
    QCOMPARE(first, 3);
    QCOMPARE(second, 1);

    signal.unregisterAllForInstance(&owner1);
    signal.unregisterAllForInstance(&owner2);
    signal.runCallbacks();
    QCOMPARE(first, 3);
}

void TestGenericSignal::destroyWaitsForDispatch()
{
    // the manager calls the signal in this thread while another thread deletes it
    std::atomic<bool> inCallback{false};
    std::atomic<bool> callbackDone{false};
    std::atomic<bool> doneBeforeDestroyed{false};
    auto* signal = new TestSignal;
    signal->registerCallback(this, [&] {
        inCallback = true;
        QThread::msleep(200);
        callbackDone = true;
    });
    signal->enableNotifications();
    // This thread owns the signal from here on. It waits until the callback has begun, then
    // deletes; if the destructor did not wait, callbackDone would still be false about 200 ms
    // before the callback ends.
    std::thread deleter([&] {
        while (!inCallback)
            QThread::msleep(1);
        delete signal;
        doneBeforeDestroyed = callbackDone.load();
    });
    QTRY_VERIFY_WITH_TIMEOUT(callbackDone.load(), 3000);
    deleter.join();
    QVERIFY(doneBeforeDestroyed.load());
}

void TestGenericSignal::genericValue()
{
    const GenericValue fresh;
    QVERIFY(!fresh.value.isValid());
    QCOMPARE(fresh.scaledValue.typeId(), QMetaType::Int);
    QCOMPARE(fresh.scaledValue.toInt(), 0);
    QCOMPARE(fresh.tagNumber, 0);
    QVERIFY(!fresh.keepScaled);

    const float one = 1.0f;
    const float two = 2.5f;
    quint32 oneBits;
    quint32 twoBits;
    // The samples carry the bit pattern of a float in a quint32. 1.0f is stored as 0x3F800000,
    // which a plain numeric conversion would turn into 1065353216 instead of 1.
    std::memcpy(&oneBits, &one, 4);
    std::memcpy(&twoBits, &two, 4);
    GenericValue sample;
    sample.value = QVariant(oneBits);
    sample.scaledValue = QVariant(twoBits);
    // The flag selects the source: false reads value, true reads scaledValue.
    QCOMPARE(sample.valueToFloat(false), 1.0f);
    QCOMPARE(sample.valueToFloat(true), 2.5f);

    GenericValue moved(std::move(sample));
    QCOMPARE(moved.valueToFloat(false), 1.0f);
}

QTEST_GUILESS_MAIN(TestGenericSignal)
#include "tst_genericsignal.moc"
