#pragma once

#include "quellis_global.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>

class GenericSignal;

// Process-wide collector of the signals that received values: at each tick
// (200 ms by default) every pending signal runs processCallbacks() once, in
// the thread that first asked for the manager (it needs an event loop).
//
// notifySigValueAdded and removeSignal may be called from any thread. The
// callbacks run outside the manager's mutex; removing a signal waits until a
// callback run of that signal in another thread is over, so a signal may be
// destroyed by any thread.
class QUELLIS_EXPORT SignalManager : public QObject
{
    Q_OBJECT

public:
    // Created on the first call (in the calling thread); destroyed with the
    // application object, or at process exit when there is none.
    static SignalManager& getInstance();

    // The signal runs its callbacks at the next tick (once, however often it
    // is added before).
    void notifySigValueAdded(GenericSignal* signal);
    void removeSignal(GenericSignal* signal);
    void setTimerInterval(uint ms);

    // Removes the signal when the manager exists; does nothing once it is
    // gone (or when it never was created).
    static void releaseSignal(GenericSignal* signal);

private Q_SLOTS:
    void processUpdates();

private:
    explicit SignalManager(QObject* parent = nullptr);
    ~SignalManager() override;

    static void destroyInstance();

    QPointer<QTimer> mTimer;
    QSet<GenericSignal*> mPendingSignals;
    std::mutex mMutex;
    std::atomic<uint> mTimerInterval{200};

    // The batch of the tick that runs, and the signal being called.
    QSet<GenericSignal*> mInFlight;
    GenericSignal* mDispatching = nullptr;
    QThread* mDispatchThread = nullptr;
    std::condition_variable mDispatchDone;
};
