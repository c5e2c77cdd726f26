/*
 * Feeds reception time stamps to CyclicOccurrenceTester and checks the state, interval and bucket
 * count it derives from the gaps between them. The first reception sets a reference; each later
 * gap is rounded to a step and counted in a bucket, and by default three hits in one bucket make
 * the item cyclic. Silence removes buckets again: in replay mode it is judged by the stamps given
 * to setNewMsgReference, in live mode by a wall-clock timer that needs a running event loop. Live
 * mode and the analysis pause are static switches shared by the tests, so cleanup restores both.
 */
#include <QSignalSpy>
#include <QTest>

#include "canrxmessage.h"
#include "cyclicoccurrencetester.h"
#include "quellis.h"

#include <atomic>
#include <thread>

namespace {

// Splits milliseconds into the seconds and microseconds CanTimeStamp is built from: 1300 becomes 1
// s and 300000 us.
CanTimeStamp at(qint64 ms)
{
    return CanTimeStamp(int(ms / 1000), int(ms % 1000) * 1000);
}

// Every signal of a tester in the order it came.
struct Recorder
{
    // The lambdas keep a pointer to this recorder, and the connections end with the tester, not
    // with the recorder. So a recorder must stay at its address and the tester must not emit once
    // it is gone.
    explicit Recorder(CyclicOccurrenceTester& tester)
    {
        QObject::connect(&tester, &CyclicOccurrenceTester::sigNewItemState, &tester,
                         [this](CAN::CyclicState state, uint number, ushort interval) {
                             events.append(QStringLiteral("state %1 #%2 %3").arg(state).arg(number).arg(interval));
                         });
        QObject::connect(&tester, &CyclicOccurrenceTester::sigItemLost, &tester,
                         [this](CanTimeStamp stamp) {
                             events.append(QStringLiteral("lost"));
                             lostAt = stamp;
                         });
    }
    QStringList events;
    // Holds the stamp of the latest loss; a further loss overwrites it.
    CanTimeStamp lostAt;
};

// Builds the text a Recorder stores for a state signal, so both format strings have to stay
// identical. The interval is 0 for states reported without one, whereas getInterval() returns -1
// while no interval is known.
QString stateEvent(CAN::CyclicState state, uint number, ushort interval)
{
    return QStringLiteral("state %1 #%2 %3").arg(state).arg(number).arg(interval);
}

} // namespace

// Qt Test runs the private slots in order of declaration, with initTestCase before the first and
// cleanup after each test function. quantisation_data is not a test of its own: it supplies the
// rows for quantisation.
class TestCyclicTester : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void becomesCyclic();
    void quantisation_data();
    void quantisation();
    void irregularHoldOff();
    void replayedExpiry();
    void liveLoss();
    void pauseDoesNotCountAsSilence();
    void resetForgets();
    void slotMayCallBack();
    void testersOfOtherThreads();
};

void TestCyclicTester::initTestCase()
{
    Quellis quellis;
    Q_UNUSED(quellis)
}

// Also runs when a failed check has left a test function early, so a switch set there cannot leak
// into the next test.
void TestCyclicTester::cleanup()
{
    CAN::CanRxMessage::setLiveMode(true);
    CyclicOccurrenceTester::setAnalysisPaused(false);
}

void TestCyclicTester::becomesCyclic()
{
    CAN::CanRxMessage::setLiveMode(false);
    CyclicOccurrenceTester tester;
    Recorder recorder(tester);

    tester.handleItemTimeStamp(at(1000), 1);
    QCOMPARE(tester.getBucketCount(), 0u);
    QVERIFY(recorder.events.isEmpty());

    // A second stamp gives the first gap, hence a first bucket and CS_NotCyclic. The gap of the
    // third stamp lands in the same bucket but leaves the state as it is, so no further signal is
    // expected.
    tester.handleItemTimeStamp(at(1100), 2);
    QCOMPARE(tester.getCyclicState(), CAN::CS_NotCyclic);
    tester.handleItemTimeStamp(at(1200), 3);
    QCOMPARE(tester.getCyclicState(), CAN::CS_NotCyclic);
    QCOMPARE(tester.getInterval(), -1);

    // The fourth reception goes in as a whole message, to show that this entry point counts in the
    // same buckets as handleItemTimeStamp. It brings the third gap of 100 ms, which is enough for
    // CS_Cyclic.
    CAN::CanRxMessage rx;
    rx.timeStamp = at(1300);
    rx.msgNumber = 4;
    tester.handleNewItemMessage(rx);
    QCOMPARE(tester.getCyclicState(), CAN::CS_Cyclic);
    QCOMPARE(tester.getInterval(), 100);
    QCOMPARE(tester.getBucketCount(), 1u);
    QCOMPARE(recorder.events,
             (QStringList{stateEvent(CAN::CS_NotCyclic, 2, 0), stateEvent(CAN::CS_Cyclic, 4, 100)}));
    // A 100 ms bucket expires 250 ms after its last hit, here at 1550.
    QCOMPARE(tester.getNextExpiryDeadlineMs(), qint64(1300 + 250));
}

// Each row lists the gaps in milliseconds between successive receptions, the settings to change,
// and the result expected after the last gap. A setting of 0 leaves the tester's default
// untouched.
void TestCyclicTester::quantisation_data()
{
    QTest::addColumn<QList<int>>("gaps");
    QTest::addColumn<int>("baseFactor");  // 0: default
    QTest::addColumn<int>("maxInterval"); // 0: default
    QTest::addColumn<int>("needed");      // 0: default
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("interval");
    QTest::addColumn<uint>("buckets");

    // With step 100 and tolerance 10 a gap fits (gap + 10) / 100 in whole steps: 90 gives 100 /
    // 100 = 1 and 189 gives 199 / 100 = 1, so three different gaps fill one bucket.
    QTest::newRow("90 to 189 ms count for 100") << QList<int>{90, 189, 95} << 0 << 0 << 0 << int(CAN::CS_Cyclic)
                                                << 100 << 1u;
    // 89 + 10 stays below 100, so this gap opens a 0 ms bucket. The 100 ms bucket is left with two
    // hits, one short of cyclic.
    QTest::newRow("89 ms counts for 0") << QList<int>{95, 189, 89} << 0 << 0 << 0 << int(CAN::CS_NotCyclic) << -1
                                        << 2u;
    QTest::newRow("step 50, tolerance 25") << QList<int>{25, 74, 50} << 50 << 0 << 0 << int(CAN::CS_Cyclic) << 50
                                           << 1u;
    // 24 + 25 = 49 gives step 0 and 75 + 25 = 100 gives step 2, so the gaps fall on both sides of
    // the 50 ms bucket.
    QTest::newRow("step 50 below tolerance") << QList<int>{24, 75} << 50 << 0 << 0 << int(CAN::CS_NotCyclic) << -1
                                             << 2u;
    // Since 0 already means default in this column, -1 stands for a step of 0; the test clamps it
    // before the call. The result must match the default step of 100.
    QTest::newRow("step 0 is ignored") << QList<int>{95, 189, 100} << -1 << 0 << 0 << int(CAN::CS_Cyclic) << 100
                                       << 1u;
    // The only gap is too long to be counted, so no bucket appears and the state never leaves
    // CS_Undefined. The next row accepts the same gap under a higher limit.
    QTest::newRow("above the maximum") << QList<int>{10090} << 0 << 0 << 0 << int(CAN::CS_Undefined) << -1 << 0u;
    QTest::newRow("maximum raised") << QList<int>{10090} << 0 << 20000 << 0 << int(CAN::CS_NotCyclic) << -1
                                    << 1u;
    // Two gaps leave a single bucket, so the negative one is not counted.
    QTest::newRow("time going back") << QList<int>{-50, 100} << 0 << 0 << 0 << int(CAN::CS_NotCyclic) << -1
                                     << 1u;
    QTest::newRow("one occurrence needed") << QList<int>{200} << 0 << 0 << 1 << int(CAN::CS_Cyclic) << 200 << 1u;
}

void TestCyclicTester::quantisation()
{
    QFETCH(QList<int>, gaps);
    QFETCH(int, baseFactor);
    QFETCH(int, maxInterval);
    QFETCH(int, needed);
    QFETCH(int, state);
    QFETCH(int, interval);
    QFETCH(uint, buckets);

    CAN::CanRxMessage::setLiveMode(false);
    CyclicOccurrenceTester tester;
    if (baseFactor)
        tester.setBaseFactor(uchar(qMax(baseFactor, 0)));
    if (maxInterval)
        tester.setMaxCyclicIntervalMs(uint(maxInterval));
    if (needed)
        tester.setNeededTimediffOccurence(uchar(needed));
    // Starting well above zero keeps the stamps positive when a row steps back in time. The first
    // call only sets the reference, so a row with n gaps needs n + 1 receptions.
    qint64 time = 100000;
    tester.handleItemTimeStamp(at(time), 0);
    uint number = 0;
    for (int gap : gaps) {
        time += gap;
        tester.handleItemTimeStamp(at(time), ++number);
    }
    QCOMPARE(int(tester.getCyclicState()), state);
    QCOMPARE(tester.getInterval(), interval);
    QCOMPARE(tester.getBucketCount(), buckets);
}

void TestCyclicTester::irregularHoldOff()
{
    CAN::CanRxMessage::setLiveMode(false);
    {
        // 500 ms cycle, then a reception 200 ms after the previous one
        CyclicOccurrenceTester tester;
        Recorder recorder(tester);
        for (int i = 0; i <= 3; ++i)
            tester.handleItemTimeStamp(at(i * 500), uint(i));
        QCOMPARE(tester.getCyclicState(), CAN::CS_Cyclic);
        // The 200 ms gap opens a second bucket beside the one for 500 ms, which makes a cyclic
        // item irregular. The following 500 ms gap does not restore CS_Cyclic at once, though the
        // interval is still reported as 500.
        tester.handleItemTimeStamp(at(1700), 9);
        QCOMPARE(tester.getCyclicState(), CAN::CS_Irregular);
        QCOMPARE(recorder.events.last(), stateEvent(CAN::CS_Irregular, 9, 0));
        tester.handleItemTimeStamp(at(2200), 10);
        QCOMPARE(tester.getCyclicState(), CAN::CS_Irregular);
        QCOMPARE(tester.getInterval(), 500);
    }

    // 100 ms cycle with one 30 ms gap: the hold-off (1000 ms raised to 1500) is
    // restarted while the 0 ms bucket lives and ends 1500 ms after the last restart
    CyclicOccurrenceTester tester;
    Recorder recorder(tester);
    // The reference is advanced before the reception is counted, so buckets that have been silent
    // too long are dropped first. handleItemTimeStamp alone would not show the expiry this part
    // depends on.
    auto receive = [&tester](qint64 ms, uint number) {
        tester.setNewMsgReference(at(ms), number);
        tester.handleItemTimeStamp(at(ms), number);
    };
    for (int i = 0; i <= 3; ++i)
        receive(i * 100, uint(i));
    receive(330, 4);
    QCOMPARE(tester.getCyclicState(), CAN::CS_Irregular);
    receive(430, 5);
    receive(530, 6); // the 0 ms bucket (last seen at 330) still lives: hold-off restarts
    // The hold-off runs in wall-clock time even in replay mode, while bucket expiry follows the
    // stamps. That is why the test really waits although the stamps advance by only 100 ms per
    // call.
    QElapsedTimer sinceRestart;
    sinceRestart.start();
    receive(630, 7); // 300 ms of silence expire the 0 ms bucket
    QCOMPARE(tester.getBucketCount(), 1u);
    QCOMPARE(tester.getCyclicState(), CAN::CS_Irregular);

    QTest::qWait(1150);
    receive(730, 8);
    // On a slow machine the wait may overrun and the hold-off may rightly be over, so the check is
    // made only with 50 ms to spare before 1500.
    if (sinceRestart.elapsed() < 1450)
        QCOMPARE(tester.getCyclicState(), CAN::CS_Irregular); // longer than 100 * 10 ms
    // Tops the total up to 1600 ms, past the end of the hold-off; qMax avoids a negative wait if
    // that much time has already gone by.
    QTest::qWait(int(qMax<qint64>(0, 1600 - sinceRestart.elapsed())));
    receive(830, 9);
    QCOMPARE(tester.getCyclicState(), CAN::CS_Cyclic);
    QCOMPARE(recorder.events.last(), stateEvent(CAN::CS_Cyclic, 9, 100));
}

void TestCyclicTester::replayedExpiry()
{
    CAN::CanRxMessage::setLiveMode(false);
    CyclicOccurrenceTester tester;
    Recorder recorder(tester);
    for (int i = 0; i <= 3; ++i)
        tester.handleItemTimeStamp(at(10000 + i * 100), uint(i));
    QCOMPARE(tester.getCyclicState(), CAN::CS_Cyclic);

    // the wall-clock timer does nothing while frames are replayed
    QTest::qWait(600);
    QCOMPARE(tester.getBucketCount(), 1u);

    // The last reception was at 10300, so the 250 ms expiry falls on 10550. The calls probe 1 ms
    // before it, exactly on it and 1 ms after; only the last may drop the bucket.
    tester.setNewMsgReference(at(10300 + 249), 20);
    tester.setNewMsgReference(at(10300 + 250), 21); // silence equal to the expiry is not enough
    QCOMPARE(tester.getBucketCount(), 1u);
    QCOMPARE(tester.getCyclicState(), CAN::CS_Cyclic);

    tester.setNewMsgReference(at(10300 + 251), 22);
    QCOMPARE(tester.getBucketCount(), 0u);
    QCOMPARE(tester.getCyclicState(), CAN::CS_Lost);
    QCOMPARE(tester.getInterval(), -1);
    // The loss is signalled before the new state, and the state carries number 22, that of the
    // message which revealed the silence.
    QCOMPARE(recorder.events.mid(recorder.events.size() - 2),
             (QStringList{QStringLiteral("lost"), stateEvent(CAN::CS_Lost, 22, 0)}));
    QCOMPARE(recorder.lostAt, at(10551));

    // counting starts again: the next reception only sets the reference
    tester.handleItemTimeStamp(at(20000), 30);
    QCOMPARE(tester.getBucketCount(), 0u);
    tester.handleItemTimeStamp(at(20100), 31);
    QCOMPARE(tester.getCyclicState(), CAN::CS_NotCyclic);

    // expiring from CS_NotCyclic gives CS_Undefined, not CS_Lost
    tester.setNewMsgReference(at(30000), 32);
    QCOMPARE(tester.getCyclicState(), CAN::CS_Undefined);
}

// The stamps are handed over back to back: their 100 ms spacing makes the item cyclic, while the
// silence after the last call passes in real time.
void TestCyclicTester::liveLoss()
{
    CAN::CanRxMessage::setLiveMode(true);
    CyclicOccurrenceTester tester;
    Recorder recorder(tester);
    for (int i = 0; i <= 3; ++i)
        tester.handleItemTimeStamp(at(i * 100), uint(i));
    QElapsedTimer sinceLast;
    sinceLast.start();
    QCOMPARE(tester.getCyclicState(), CAN::CS_Cyclic);

    // The macro keeps processing events while it waits; without that the silence timer could not
    // fire in this thread.
    QTRY_COMPARE_WITH_TIMEOUT(tester.getCyclicState(), CAN::CS_Lost, 3000);
    // The deadline is wall-clock time and the timers count whole
    // milliseconds: the silence seen may be 1 ms shorter than the expiry.
    QVERIFY(sinceLast.elapsed() >= 249);
    QCOMPARE(tester.getBucketCount(), 0u);
    QCOMPARE(tester.getInterval(), -1);
    // No later message exists in this case, so the state signal repeats number 3 of the last
    // reception.
    QCOMPARE(recorder.events.mid(recorder.events.size() - 2),
             (QStringList{QStringLiteral("lost"), stateEvent(CAN::CS_Lost, 3, 0)}));
    // the stamp of the loss is the last reception advanced by the silence
    QVERIFY(recorder.lostAt.toMsecs() >= 300 + 249);
}

void TestCyclicTester::pauseDoesNotCountAsSilence()
{
    CAN::CanRxMessage::setLiveMode(true);
    CyclicOccurrenceTester tester;
    for (int i = 0; i <= 3; ++i)
        tester.handleItemTimeStamp(at(i * 100), uint(i));
    CyclicOccurrenceTester::setAnalysisPaused(true);
    // 700 ms is far beyond the 250 ms expiry, so the bucket survives only if paused time is left
    // out. The 60 ms after resuming would expose a tester that made up for the pause at once.
    QTest::qWait(700);
    QCOMPARE(tester.getBucketCount(), 1u);
    CyclicOccurrenceTester::setAnalysisPaused(false);
    QTest::qWait(60);
    QCOMPARE(tester.getBucketCount(), 1u);
    QCOMPARE(tester.getCyclicState(), CAN::CS_Cyclic);
    // The pause delays the loss but must not cancel it.
    QTRY_COMPARE_WITH_TIMEOUT(tester.getCyclicState(), CAN::CS_Lost, 3000);
}

void TestCyclicTester::resetForgets()
{
    CAN::CanRxMessage::setLiveMode(false);
    CyclicOccurrenceTester tester;
    for (int i = 0; i <= 3; ++i)
        tester.handleItemTimeStamp(at(i * 100), uint(i));
    // The spy is attached after the item became cyclic, so a count of 0 means that reset() itself
    // emits nothing.
    QSignalSpy states(&tester, &CyclicOccurrenceTester::sigNewItemState);
    tester.reset();
    QCOMPARE(tester.getCyclicState(), CAN::CS_Undefined);
    QCOMPARE(tester.getBucketCount(), 0u);
    // With no bucket left there is no deadline, which the largest qint64 expresses.
    QCOMPARE(tester.getNextExpiryDeadlineMs(), std::numeric_limits<qint64>::max());
    QCOMPARE(tester.getInterval(), 100); // the last reported interval stays
    QCOMPARE(states.count(), 0);
    tester.handleItemTimeStamp(at(5000), 9);
    QCOMPARE(tester.getBucketCount(), 0u);
}

// The slot reads and resets the tester while it is still emitting. This works only if no
// non-recursive lock is held during the emission and if the tester does not write its old state
// back afterwards.
void TestCyclicTester::slotMayCallBack()
{
    CAN::CanRxMessage::setLiveMode(false);
    CyclicOccurrenceTester tester;
    QList<uint> bucketsSeen;
    connect(&tester, &CyclicOccurrenceTester::sigNewItemState, this,
            [&](CAN::CyclicState state) {
                bucketsSeen.append(tester.getBucketCount());
                if (state == CAN::CS_Cyclic)
                    tester.reset();
            },
            Qt::DirectConnection);
    for (int i = 0; i <= 3; ++i)
        tester.handleItemTimeStamp(at(i * 100), uint(i));
    // State signals come with the second and the fourth reception, and one bucket exists at both
    // moments. The reset happens during the last call of the loop, so nothing is counted after it.
    QCOMPARE(bucketsSeen, (QList<uint>{1, 1}));
    QCOMPARE(tester.getCyclicState(), CAN::CS_Undefined);
}

void TestCyclicTester::testersOfOtherThreads()
{
    // Testers live and die in worker threads while the silence timer of the
    // main thread checks them; each one must be reported lost exactly once.
    CAN::CanRxMessage::setLiveMode(true);
    constexpr int threads = 4;
    constexpr int rounds = 3;
    std::atomic<int> lostCount{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int round = 0; round < rounds; ++round) {
                auto* tester = new CyclicOccurrenceTester;
                std::atomic<bool> lost{false};
                // The workers run no event loop, so a queued slot would never be called. The
                // direct connection runs it in the thread that emits, which is why both variables
                // are atomic.
                QObject::connect(tester, &CyclicOccurrenceTester::sigItemLost, tester,
                                 [&lost, &lostCount] {
                                     lost = true;
                                     ++lostCount;
                                 },
                                 Qt::DirectConnection);
                for (int i = 0; i <= 3; ++i)
                    tester->handleItemTimeStamp(at(i * 100), uint(i));
                QElapsedTimer waited;
                waited.start();
                // The time limit lets a worker finish even if its loss is never reported; the
                // total at the end then comes out too low.
                while (!lost && waited.elapsed() < 5000)
                    QThread::msleep(5);
                // Must happen before the round ends, because the connected slot refers to the
                // local flag.
                delete tester;
            }
            ++finished;
        });
    }
    // Joining straight away would block the main thread and with it the timer the workers wait
    // for. Three rounds of at most 5 s waiting fit into the 30 s.
    QTRY_COMPARE_WITH_TIMEOUT(finished.load(), threads, 30000);
    for (std::thread& worker : workers)
        worker.join();
    QCOMPARE(lostCount.load(), threads * rounds);
}

QTEST_GUILESS_MAIN(TestCyclicTester)
#include "tst_cyclictester.moc"
