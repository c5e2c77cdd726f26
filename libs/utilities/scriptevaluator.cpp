#include "scriptevaluator.h"

#include <chrono>

ScriptEvaluator::ScriptEvaluator(int timeLimitMs)
    : mTimeLimitMs(timeLimitMs)
{
}

ScriptEvaluator::~ScriptEvaluator()
{
    if (mWatchdog.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mQuit = true;
        }
        mCondition.notify_all();
        mWatchdog.join();
    }
}

QJSValue ScriptEvaluator::evaluate(const QString& program, int timeLimitMs)
{
    const int limit = timeLimitMs < 0 ? mTimeLimitMs : timeLimitMs;
    if (!mWatchdog.joinable())
        mWatchdog = std::thread(&ScriptEvaluator::watch, this);

    mEngine.setInterrupted(false);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRun = ++mLastRun;
        mRunLimitMs = limit;
    }
    mCondition.notify_all();

    QJSValue result = mEngine.evaluate(program, QString(), 1);

    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRun = 0;
    }
    mCondition.notify_all();

    mInterrupted = mEngine.isInterrupted();
    if (mInterrupted) {
        mEngine.setInterrupted(false);
        return mEngine.newErrorObject(QJSValue::GenericError,
                                      QStringLiteral("Evaluation interrupted after %1 ms").arg(limit));
    }
    return result;
}

void ScriptEvaluator::watch()
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mCondition.wait(lock, [this] { return mQuit || mRun != 0; });
        if (mQuit)
            return;
        const quint64 run = mRun;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mRunLimitMs);
        const bool ended = mCondition.wait_until(lock, deadline, [this, run] { return mQuit || mRun != run; });
        if (!ended)
            mEngine.setInterrupted(true);   // thread-safe; the evaluation stops with an error
        // wait until this evaluation has returned before watching the next one
        mCondition.wait(lock, [this, run] { return mQuit || mRun != run; });
    }
}
