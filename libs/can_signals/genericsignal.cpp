/*
 * Keeps a signal's parameters and a mutex-guarded callback table, and links the signal to the
 * SignalManager. A notification only hands over the signal's address; the callbacks run later,
 * when the manager calls processCallbacks() and an override there uses runCallbacks(). The address
 * has to be withdrawn before the signal goes away.
 */
#include "genericsignal.h"

#include "signalmanager.h"

#include <QMutexLocker>

std::atomic<uint> GenericSignal::sMaxValueCount{10000};

GenericSignal::GenericSignal() = default;

GenericSignal::GenericSignal(const GenericSignal& other)
    : mRelevant(other.mRelevant)
    , mScaling(other.mScaling)
    , mOffset(other.mOffset)
    , mUpperLimit(other.mUpperLimit)
    , mLowerLimit(other.mLowerLimit)
    , mDeviationFactor(other.mDeviationFactor)
    , mUseUserThresholds(other.mUseUserThresholds)
    , mUserUpperThreshold(other.mUserUpperThreshold)
    , mUserLowerThreshold(other.mUserLowerThreshold)
    , mRating(other.mRating)
    , mOccurrence(other.mOccurrence)
{
    // The copy holds the same instance keys, so an instance has to be unregistered from both
    // signals.
    QMutexLocker locker(&other.mCallbackMutex);
    mCallbacks = other.mCallbacks;
}

GenericSignal& GenericSignal::operator=(const GenericSignal& other)
{
    if (this == &other)
        return *this;
    mRelevant = other.mRelevant;
    mScaling = other.mScaling;
    mOffset = other.mOffset;
    mUpperLimit = other.mUpperLimit;
    mLowerLimit = other.mLowerLimit;
    mDeviationFactor = other.mDeviationFactor;
    mUseUserThresholds = other.mUseUserThresholds;
    mUserUpperThreshold = other.mUserUpperThreshold;
    mUserLowerThreshold = other.mUserLowerThreshold;
    mRating = other.mRating;
    mOccurrence = other.mOccurrence;
    QMultiMap<void*, Callback> callbacks;
    {
        // The two mutexes are held one after the other, so a = b and b = a in two threads cannot
        // deadlock.
        QMutexLocker locker(&other.mCallbackMutex);
        callbacks = other.mCallbacks;
    }
    QMutexLocker locker(&mCallbackMutex);
    // The old table ends up in the local map, which is destroyed after the locker, so destructors
    // of captured objects run without the mutex.
    mCallbacks.swap(callbacks);
    return *this;
}

GenericSignal::~GenericSignal()
{
    // The derived part is already gone here; this call makes the manager drop the address in any
    // case.
    disableNotifications();
    QMutexLocker locker(&mCallbackMutex);
    mCallbacks.clear();
}

uchar GenericSignal::getRating()
{
    mRating = computeRating();
    return mRating;
}

GenericSignal::NewValueHandlingType GenericSignal::getValueHandling() const
{
    return valueHandling();
}

void GenericSignal::setValueHandling(NewValueHandlingType handling)
{
    changeValueHandling(handling);
}

uint GenericSignal::getMaxValueCount()
{
    return sMaxValueCount.load();
}

void GenericSignal::setMaxValueCount(uint count)
{
    sMaxValueCount.exchange(count);
}

void GenericSignal::processCallbacks()
{
}

void GenericSignal::registerCallback(void* instance, Callback callback)
{
    QMutexLocker locker(&mCallbackMutex);
    mCallbacks.insert(instance, std::move(callback));
}

void GenericSignal::unregisterAllForInstance(void* instance)
{
    QMutexLocker locker(&mCallbackMutex);
    mCallbacks.remove(instance);
}

void GenericSignal::enableNotifications()
{
    SignalManager::getInstance().notifySigValueAdded(this);
}

void GenericSignal::disableNotifications()
{
    SignalManager::releaseSignal(this);
}

void GenericSignal::runCallbacks()
{
    // Working on a copy lets a callback register or unregister without a deadlock; a callback
    // removed meanwhile still runs in this round.
    QMultiMap<void*, Callback> callbacks;
    {
        QMutexLocker locker(&mCallbackMutex);
        callbacks = mCallbacks;
    }
    for (const Callback& callback : std::as_const(callbacks)) {
        if (callback)
            callback();
    }
}
