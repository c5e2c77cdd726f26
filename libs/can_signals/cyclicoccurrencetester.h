#pragma once

#include "candefinitions.h"
#include "canrxmessage.h"
#include "cantimestamp.h"
#include "quellis_global.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <limits>

// Decides from the reception times of one item (for example one CAN
// identifier) whether it is sent cyclically, with which interval, whether the
// pattern is irregular and when the item is lost.
//
// Each gap between two receptions is brought to a multiple of the step (100 ms
// by default, after adding a tolerance) and counted in a bucket of that
// interval; a bucket seen often enough (3 times) is established, a bucket that
// stays silent too long expires. While frames arrive live
// (CAN::CanRxMessage::getLiveMode()), a process-wide 250 ms timer in the
// application's thread expires buckets by the wall clock; replayed frames
// expire them by their own time stamps through setNewMsgReference().
//
// Threads: one thread at a time feeds a tester; the silence timer may work on
// it at the same time. The signals are emitted after the tester's mutex is
// released, so a slot may call back into the tester. A tester that is
// destroyed waits until a silence check running on it in another thread is
// done.
class QUELLIS_EXPORT CyclicOccurrenceTester : public QObject
{
    Q_OBJECT

public:
    explicit CyclicOccurrenceTester(QObject* parent = nullptr);
    ~CyclicOccurrenceTester() override;

    // One reception (the first one only sets the reference time).
    void handleItemTimeStamp(const CanTimeStamp& timestamp, uint msgNumber);
    // Expires buckets by `timestamp` (for frames that are not live) and
    // re-evaluates the state once the next expiry deadline has passed.
    void setNewMsgReference(const CanTimeStamp& timestamp, uint msgNumber);
    // Forgets every bucket and the reference; the state becomes CS_Undefined
    // without a signal.
    void reset();

    // Pauses or resumes the wall-clock silence checks of every tester; the
    // time of a pause does not count as silence.
    static void setAnalysisPaused(bool paused);

    // Step of the quantisation in ms; the tolerance becomes half of it.
    // A step of 0 is ignored.
    void setBaseFactor(uchar factor);
    void setMaxCyclicIntervalMs(uint maxInterval);
    void setNeededTimediffOccurence(uchar needed);

    uint getBucketCount() const;
    CAN::CyclicState getCyclicState() const;
    // Interval of the latest CS_Cyclic report, -1 when none.
    int getInterval() const;
    // Earliest expiry over all buckets in ms of time-stamp time; the largest
    // qint64 when there is no bucket. May be read from any thread.
    qint64 getNextExpiryDeadlineMs() const;

public Q_SLOTS:
    void handleNewItemMessage(const CAN::CanRxMessage& canRxMsg);

Q_SIGNALS:
    void sigNewItemState(CAN::CyclicState state, uint msgNumber, ushort interval);
    void sigItemLost(CanTimeStamp timestamp);

private:
    friend class CyclicTesterRegistry;

    struct IntervalBucket
    {
        uint interval = 0;
        CanTimeStamp lastSeen;
        quint16 count = 0;
        int expiry = 0;
        qint64 deadline = 0;
    };

    void checkItemState(const CanTimeStamp& timestamp, uint msgNumber);
    void checkSilence();
    void shiftDeadlines(qint64 delta);
    // Caller holds mMutex.
    void updateNextExpiryDeadline();

    mutable QMutex mMutex;
    QHash<uint, IntervalBucket> mBuckets;
    CanTimeStamp mReferenceTimeStamp;
    std::atomic<bool> mHasReference{false};
    quint8 mStep = 100;
    quint8 mTolerance = 10;
    uint mMaxInterval = 10000;
    double mExpiryFactor = 2.5;
    double mRatio = 0.6;
    double mHoldOffFactor = 10.0;
    qint64 mHoldOffMinimum = 1500;
    qint64 mHoldOffMaximum = 5000;
    qint64 mHoldOffDeadline = 0;
    quint8 mNeededOccurrences = 3;
    CAN::CyclicState mCyclicState = CAN::CS_Undefined;
    int mInterval = -1;
    CanTimeStamp mLastMessageTime;
    uint mLastMessageNumber = 0;
    QElapsedTimer mElapsedTimer;
    std::atomic<bool> mResetting{false};
    std::atomic<qint64> mNextExpiryDeadline{std::numeric_limits<qint64>::max()};
};
