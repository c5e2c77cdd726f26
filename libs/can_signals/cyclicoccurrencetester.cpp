/*
 * Learns from the gaps between time stamps whether an item recurs at a fixed interval, and reports
 * changes of state by signal. A gap is rounded into a bucket; buckets seen often enough count as
 * established, and checkItemState() derives the state from them. Buckets expire in two ways: by
 * message time in setNewMsgReference(), and by wall clock when the shared 250 ms timer calls
 * checkSilence() in live mode. The registry holds the testers for that timer and moves their
 * deadlines after a pause.
 */
#include "cyclicoccurrencetester.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// The testers of the process and the 250 ms silence timer. Created on first
// use and never destroyed, so testers that go away at process exit still find
// it. Lock order: the registry mutex before a tester's mutex.
class CyclicTesterRegistry
{
public:
    static CyclicTesterRegistry& instance()
    {
        static CyclicTesterRegistry* registry = new CyclicTesterRegistry;
        return *registry;
    }

    void add(CyclicOccurrenceTester* tester)
    {
        std::lock_guard<std::mutex> locker(mMutex);
        mTesters.insert(tester);
        // If no application object exists yet, the tester is registered without a timer and a
        // later add() tries again. The QPointer also turns null once the timer is deleted at
        // shutdown.
        if (!mTimer.isNull())
            return;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        auto* timer = new QTimer;
        timer->setInterval(250);
        // A QTimer must be started in the thread it lives in. The tester may be created in another
        // thread, so the timer moves to the application's thread and its start is queued there.
        timer->moveToThread(app->thread());
        QObject::connect(timer, &QTimer::timeout, timer, [] { CyclicTesterRegistry::instance().checkSilence(); });
        QObject::connect(app, &QCoreApplication::aboutToQuit, timer, &QObject::deleteLater);
        QMetaObject::invokeMethod(timer, "start", Qt::QueuedConnection);
        mTimer = timer;
    }

    // Waits while the silence check works on the tester in another thread.
    void remove(CyclicOccurrenceTester* tester)
    {
        std::unique_lock<std::mutex> locker(mMutex);
        mTesters.remove(tester);
        // The second condition keeps a call from the dispatching thread itself from waiting
        // forever for a check that cannot finish until the call returns.
        mIdle.wait(locker, [&] { return mDispatching != tester || mDispatchThread == QThread::currentThread(); });
    }

    void setPaused(bool paused)
    {
        std::lock_guard<std::mutex> locker(mMutex);
        if (paused == mPaused)
            return;
        if (paused) {
            mPaused = true;
            mPauseStart = nowMs();
            return;
        }
        const qint64 delta = nowMs() - mPauseStart;
        for (CyclicOccurrenceTester* tester : std::as_const(mTesters))
            tester->shiftDeadlines(delta);
        mPaused = false;
    }

    // One tick: each registered tester checks its silence. The registry
    // mutex is released while a tester works (it emits signals); a tester
    // destroyed meanwhile waits for it in remove().
    void checkSilence()
    {
        if (!CAN::CanRxMessage::getLiveMode())
            return;
        std::unique_lock<std::mutex> locker(mMutex);
        if (mPaused)
            return;
        // Works on a copy because testers can come and go while the mutex is released; the lookup
        // below keeps a removed one from being dereferenced.
        const QList<CyclicOccurrenceTester*> testers = mTesters.values();
        for (CyclicOccurrenceTester* tester : testers) {
            if (mPaused)
                break;
            if (!mTesters.contains(tester))
                continue;
            mDispatching = tester;
            mDispatchThread = QThread::currentThread();
            locker.unlock();
            tester->checkSilence();
            locker.lock();
            mDispatching = nullptr;
            mDispatchThread = nullptr;
            mIdle.notify_all();
        }
    }

private:
    CyclicTesterRegistry() = default;

    // Standard types, which thread checkers follow through the wait.
    std::mutex mMutex;
    std::condition_variable mIdle;
    QSet<CyclicOccurrenceTester*> mTesters;
    bool mPaused = false;
    qint64 mPauseStart = 0;
    QPointer<QTimer> mTimer;
    CyclicOccurrenceTester* mDispatching = nullptr;
    QThread* mDispatchThread = nullptr;
};

CyclicOccurrenceTester::CyclicOccurrenceTester(QObject* parent)
    : QObject(parent)
{
    CyclicTesterRegistry::instance().add(this);
}

CyclicOccurrenceTester::~CyclicOccurrenceTester()
{
    CyclicTesterRegistry::instance().remove(this);
}

void CyclicOccurrenceTester::handleNewItemMessage(const CAN::CanRxMessage& canRxMsg)
{
    handleItemTimeStamp(canRxMsg.timeStamp, uint(canRxMsg.msgNumber));
}

void CyclicOccurrenceTester::handleItemTimeStamp(const CanTimeStamp& timestamp, uint msgNumber)
{
    if (mResetting.load())
        return;
    if (!mHasReference.load()) {
        mHasReference.store(true);
        mReferenceTimeStamp = timestamp;
        return;
    }
    const qint32 gap = qint32(mReferenceTimeStamp.timeDifference(timestamp).toMsecs());
    mReferenceTimeStamp = timestamp;
    // A stamp that goes back in time fills no bucket, yet it is already the reference for the next
    // gap.
    if (gap < 0)
        return;

    {
        QMutexLocker locker(&mMutex);
        // Rounds the gap to the nearest multiple of the step. With step 10 and tolerance 5, gaps
        // of 95 to 104 ms all land in bucket 100: 95 + 5 = 100, and 104 + 5 = 109, less 9.
        const qint64 padded = qint64(gap) + mTolerance;
        const qint64 quantised = padded - padded % mStep;
        if (quantised > qint64(mMaxInterval))
            return;
        const uint interval = uint(quantised);
        IntervalBucket& bucket = mBuckets[interval];
        if (bucket.count < mNeededOccurrences)
            ++bucket.count;
        bucket.lastSeen = timestamp;
        bucket.interval = interval;
        // Interval 0 (gap 4 with step 10: 9 - 9 = 0) takes the step as its basis; otherwise the
        // bucket would have no lifetime.
        bucket.expiry = int(std::max<uint>(interval, mStep) * mExpiryFactor);
        if (CAN::CanRxMessage::getLiveMode()) {
            mLastMessageTime = timestamp;
            mLastMessageNumber = msgNumber;
            mElapsedTimer.start();
            bucket.deadline = nowMs() + bucket.expiry;
        }
        updateNextExpiryDeadline();
    }
    checkItemState(timestamp, msgNumber);
}

void CyclicOccurrenceTester::setNewMsgReference(const CanTimeStamp& timestamp, uint msgNumber)
{
    const qint64 stampMs = timestamp.toMsecs();
    // Tests the deadline without the mutex first; it is tested again under the mutex because
    // another thread may have moved it in between.
    if (mResetting.load() || stampMs < mNextExpiryDeadline.load(std::memory_order_acquire))
        return;
    {
        QMutexLocker locker(&mMutex);
        if (stampMs < mNextExpiryDeadline.load(std::memory_order_relaxed))
            return;
        bool removed = false;
        if (!mBuckets.isEmpty() && mHasReference.load()) {
            for (auto it = mBuckets.begin(); it != mBuckets.end();) {
                if (stampMs - it->lastSeen.toMsecs() > it->expiry) {
                    it = mBuckets.erase(it);
                    removed = true;
                } else {
                    ++it;
                }
            }
        }
        updateNextExpiryDeadline();
        // Dropping the reference makes the next stamp start afresh, so the silence itself is not
        // measured as a gap.
        if (removed && mBuckets.isEmpty())
            mHasReference.store(false);
        if (!removed && mCyclicState == CAN::CS_Undefined)
            return;
    }
    checkItemState(timestamp, msgNumber);
}

void CyclicOccurrenceTester::reset()
{
    QMutexLocker locker(&mMutex);
    // Stamps arriving while the flag is set are discarded, because the entry checks do not take
    // the mutex. No signal announces the return to undefined.
    mResetting.store(true);
    mBuckets.clear();
    mNextExpiryDeadline.store(std::numeric_limits<qint64>::max(), std::memory_order_release);
    mHasReference.store(false);
    mCyclicState = CAN::CS_Undefined;
    mResetting.store(false);
}

void CyclicOccurrenceTester::setAnalysisPaused(bool paused)
{
    CyclicTesterRegistry::instance().setPaused(paused);
}

void CyclicOccurrenceTester::setBaseFactor(uchar factor)
{
    // A step of 0 would divide by zero in the rounding.
    if (factor == 0)
        return;
    QMutexLocker locker(&mMutex);
    mStep = factor;
    mTolerance = factor / 2;
}

void CyclicOccurrenceTester::setMaxCyclicIntervalMs(uint maxInterval)
{
    QMutexLocker locker(&mMutex);
    mMaxInterval = maxInterval;
}

void CyclicOccurrenceTester::setNeededTimediffOccurence(uchar needed)
{
    QMutexLocker locker(&mMutex);
    mNeededOccurrences = needed;
}

uint CyclicOccurrenceTester::getBucketCount() const
{
    QMutexLocker locker(&mMutex);
    return uint(mBuckets.size());
}

CAN::CyclicState CyclicOccurrenceTester::getCyclicState() const
{
    QMutexLocker locker(&mMutex);
    return mCyclicState;
}

int CyclicOccurrenceTester::getInterval() const
{
    QMutexLocker locker(&mMutex);
    return mInterval;
}

qint64 CyclicOccurrenceTester::getNextExpiryDeadlineMs() const
{
    return mNextExpiryDeadline.load(std::memory_order_acquire);
}

// Derives the state from the buckets and signals it if it changed. Callers update the buckets
// first and release the mutex, which is taken again here. No buckets means lost or undefined; a
// running hold-off means irregular; otherwise one established bucket is enough for cyclic.
void CyclicOccurrenceTester::checkItemState(const CanTimeStamp& timestamp, uint msgNumber)
{
    CAN::CyclicState newState = CAN::CS_Undefined;
    ushort reported = 0;
    {
        QMutexLocker locker(&mMutex);
        const qint64 now = nowMs();
        if (mBuckets.isEmpty()) {
            if (mCyclicState == CAN::CS_Cyclic || mCyclicState == CAN::CS_Irregular
                || mCyclicState == CAN::CS_Lost) {
                newState = CAN::CS_Lost;
                mInterval = -1;
            }
            mHoldOffDeadline = 0;
        } else {
            int established = 0;
            uint establishedInterval = 0;
            uint shortestInterval = std::numeric_limits<uint>::max();
            for (const IntervalBucket& bucket : std::as_const(mBuckets)) {
                shortestInterval = std::min(shortestInterval, bucket.interval);
                if (bucket.count >= mNeededOccurrences) {
                    // with several, the shortest established interval sets the hold-off
                    if (established == 0 || bucket.interval < establishedInterval)
                        establishedInterval = bucket.interval;
                    ++established;
                }
            }
            // The signal carries a ushort; a longer interval, such as 70000 ms, becomes 0 here and
            // starts no hold-off.
            const quint16 c = establishedInterval <= 0xFFFF ? quint16(establishedInterval) : 0;
            if (c != 0) {
                bool holdOff = established >= 2;
                // A single established interval counts as disturbed when a much shorter gap is
                // present: with a ratio of 0.5 and interval 100, a bucket at 40 triggers the
                // hold-off, one at 60 does not.
                if (established == 1)
                    holdOff = qint64(shortestInterval) < qint64(c * mRatio);
                if (holdOff) {
                    const qint64 length =
                        std::clamp(qint64(c * mHoldOffFactor), mHoldOffMinimum, mHoldOffMaximum);
                    // The end moves forward on each evaluation that still finds the disturbance,
                    // so irregular lasts until the offending bucket has expired and the hold-off
                    // has run out.
                    mHoldOffDeadline = now + length;
                }
            }
            if (now < mHoldOffDeadline)
                newState = CAN::CS_Irregular;
            else
                newState = established >= 1 ? CAN::CS_Cyclic : CAN::CS_NotCyclic;
            if (newState == CAN::CS_Cyclic && newState != mCyclicState) {
                mInterval = c;
                reported = c;
            }
        }
        if (newState == mCyclicState)
            return;
        mCyclicState = newState;
    }
    // Sent after unlocking, so that a slot can query the tester; the loss is announced before the
    // general state change.
    if (newState == CAN::CS_Lost)
        Q_EMIT sigItemLost(timestamp);
    Q_EMIT sigNewItemState(newState, msgNumber, reported);
}

void CyclicOccurrenceTester::checkSilence()
{
    CanTimeStamp timestamp;
    uint msgNumber = 0;
    {
        QMutexLocker locker(&mMutex);
        const qint64 now = nowMs();
        bool removed = false;
        for (auto it = mBuckets.begin(); it != mBuckets.end();) {
            if (it->deadline > 0 && it->deadline <= now) {
                it = mBuckets.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
        if (!removed)
            return;
        updateNextExpiryDeadline();
        if (mBuckets.isEmpty())
            mHasReference.store(false);
        timestamp = mLastMessageTime;
        // Estimates the present in message time: last stamp 12.000000 plus 1500 ms elapsed gives
        // 13.500000.
        timestamp.addMSecs(mElapsedTimer.isValid() ? mElapsedTimer.elapsed() : 0);
        msgNumber = mLastMessageNumber;
    }
    checkItemState(timestamp, msgNumber);
}

void CyclicOccurrenceTester::shiftDeadlines(qint64 delta)
{
    if (delta <= 0)
        return;
    QMutexLocker locker(&mMutex);
    for (IntervalBucket& bucket : mBuckets) {
        if (bucket.deadline > 0)
            bucket.deadline += delta;
    }
    if (mHoldOffDeadline > 0)
        mHoldOffDeadline += delta;
}

// Callers hold the mutex. This deadline is in message time, unlike the wall-clock deadlines of the
// buckets, so shiftDeadlines() leaves it alone. Without buckets it is the largest value, which
// makes setNewMsgReference() return early.
void CyclicOccurrenceTester::updateNextExpiryDeadline()
{
    qint64 next = std::numeric_limits<qint64>::max();
    for (const IntervalBucket& bucket : std::as_const(mBuckets))
        next = std::min(next, bucket.lastSeen.toMsecs() + bucket.expiry);
    mNextExpiryDeadline.store(next, std::memory_order_release);
}
