#pragma once

#include "scriptengine.h"

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

// One script engine whose evaluations are interrupted by a watchdog thread
// when they run longer than the time limit, so that an endless expression
// yields an error value instead of hanging the caller. Internal to the
// library; create and use it in one thread. The engine is made on the first
// evaluation.
class ScriptEvaluator
{
public:
    static constexpr int defaultTimeLimitMs = 500;

    explicit ScriptEvaluator(int timeLimitMs = defaultTimeLimitMs);
    ~ScriptEvaluator();

    ScriptEvaluator(const ScriptEvaluator&) = delete;
    ScriptEvaluator& operator=(const ScriptEvaluator&) = delete;

    // Evaluates program (empty file name, line 1). An interrupted
    // evaluation gives an error value. `timeLimitMs` below 0 stands for the
    // evaluator's own limit.
    ScriptValue evaluate(const QString& program, int timeLimitMs = -1);
    // True when the last evaluation ran out of its time.
    bool wasInterrupted() const { return mInterrupted; }

private:
    void watch();

    const ScriptEngineInterface* mInterface = nullptr;
    void* mEngine = nullptr;
    const int mTimeLimitMs;
    int mRunLimitMs = 0;  // limit of the evaluation in progress
    std::thread mWatchdog;
    std::mutex mMutex;
    std::condition_variable mCondition;
    quint64 mRun = 0;     // number of the evaluation in progress, 0 when idle
    quint64 mLastRun = 0;
    bool mQuit = false;
    bool mInterrupted = false;
};
