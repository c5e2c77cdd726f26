/*
 * Collects signals that received values and runs their callbacks in batches from a timer.
 * Notifying threads add addresses under mMutex; processUpdates() moves them to a second set and
 * releases the mutex during each callback. Removing a signal takes it from both sets and waits for
 * its dispatch in another thread to end. The single instance is created on first use under a
 * separate mutex.
 */
#include "signalmanager.h"

#include "genericsignal.h"

#include <QBasicMutex>
#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include <atomic>

namespace {

// Trivially destructible, so it stays usable while statics are destroyed.
// Guards creation and destruction; getInstance() of an existing manager
// takes no lock, so a callback may use it while a signal is being released.
QBasicMutex instanceMutex;
std::atomic<SignalManager*> instance{nullptr};

// Deletes a manager still alive when the process ends without an application
// object having cleaned it up.
struct InstanceCleanup
{
    ~InstanceCleanup();
    void (*destroy)() = nullptr;
};
InstanceCleanup instanceCleanup;

InstanceCleanup::~InstanceCleanup()
{
    if (destroy)
        destroy();
}

} // namespace

SignalManager& SignalManager::getInstance()
{
    if (SignalManager* manager = instance.load(std::memory_order_acquire))
        return *manager;
    QMutexLocker locker(&instanceMutex);
    SignalManager* manager = instance.load(std::memory_order_relaxed);
    if (!manager) {
        // The creating thread becomes the manager's thread; its event loop has to run for ticks to
        // happen.
        manager = new SignalManager;
        instance.store(manager, std::memory_order_release);
        instanceCleanup.destroy = &SignalManager::destroyInstance;
        if (QCoreApplication::instance())
            qAddPostRoutine(&SignalManager::destroyInstance);
    }
    return *manager;
}

void SignalManager::destroyInstance()
{
    QMutexLocker locker(&instanceMutex);
    // May run twice, as post routine and at static destruction; deleting the null left by the
    // first call does nothing.
    delete instance.exchange(nullptr);
}

void SignalManager::releaseSignal(GenericSignal* signal)
{
    // Held until the signal is removed, so that destroyInstance() cannot delete the manager in
    // between.
    QMutexLocker locker(&instanceMutex);
    if (SignalManager* manager = instance.load(std::memory_order_acquire))
        manager->removeSignal(signal);
}

SignalManager::SignalManager(QObject* parent)
    : QObject(parent)
{
    mTimer = new QTimer(this);
    connect(mTimer, &QTimer::timeout, this, &SignalManager::processUpdates);
    mTimer->start(int(mTimerInterval));
}

SignalManager::~SignalManager()
{
    if (mTimer && mTimer->thread() == QThread::currentThread())
        mTimer->stop();
}

void SignalManager::notifySigValueAdded(GenericSignal* signal)
{
    std::lock_guard<std::mutex> locker(mMutex);
    mPendingSignals.insert(signal);
}

void SignalManager::removeSignal(GenericSignal* signal)
{
    std::unique_lock<std::mutex> locker(mMutex);
    mPendingSignals.remove(signal);
    mInFlight.remove(signal);
    // A callback that destroys its own signal runs in the dispatching thread and would otherwise
    // wait for itself.
    mDispatchDone.wait(locker,
                       [&] { return mDispatching != signal || mDispatchThread == QThread::currentThread(); });
}

void SignalManager::setTimerInterval(uint ms)
{
    mTimerInterval = ms;
    QTimer* timer = mTimer.data();
    if (!timer)
        return;
    // A QTimer may only be changed in its own thread. With the timer as context, the queued call
    // is dropped if the timer is deleted first.
    if (timer->thread() == QThread::currentThread())
        timer->setInterval(int(ms));
    else
        QMetaObject::invokeMethod(timer, [timer, ms] { timer->setInterval(int(ms)); }, Qt::QueuedConnection);
}

void SignalManager::processUpdates()
{
    std::unique_lock<std::mutex> locker(mMutex);
    mInFlight.swap(mPendingSignals);
    // Notifications that arrive during the callbacks wait for the next tick, so a signal that
    // notifies itself cannot keep this loop busy.
    mPendingSignals.clear();
    while (!mInFlight.isEmpty()) {
        GenericSignal* signal = *mInFlight.begin();
        // Taken out before unlocking; begin() is read anew each round because removeSignal() may
        // shrink the set meanwhile.
        mInFlight.erase(mInFlight.begin());
        mDispatching = signal;
        mDispatchThread = QThread::currentThread();
        locker.unlock();
        signal->processCallbacks();
        locker.lock();
        mDispatching = nullptr;
        mDispatchThread = nullptr;
        mDispatchDone.notify_all();
    }
}
