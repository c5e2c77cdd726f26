/*
 * Keeps the time account and the failure list of a run behind a mutex and publishes the active
 * budget through an atomic pointer. Nested budgets have to end in reverse order, as each
 * destructor puts back the one it replaced.
 */
#include "scriptbudget.h"

#include <QtGlobal>

#include <atomic>

namespace {

std::atomic<ScriptBudget*> gActive { nullptr };

} // namespace

ScriptBudget::ScriptBudget(int totalMs)
    : mTotalMs(qMax(0, totalMs))
    , mPrevious(gActive.exchange(this))
{
}

ScriptBudget::~ScriptBudget()
{
    gActive.store(mPrevious);
}

ScriptBudget* ScriptBudget::active()
{
    return gActive.load();
}

int ScriptBudget::remainingMs() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return int(qMax<qint64>(0, mTotalMs - mSpentMs));
}

QList<ScriptBudget::Failure> ScriptBudget::failures() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mFailures;
}

int ScriptBudget::failureCount() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return int(mFailures.size());
}

// Reserves nothing: threads evaluating at the same time may each be granted the same 300 ms. It
// takes no lock itself, since remainingMs locks the non-recursive mutex.
int ScriptBudget::grant(int wantedMs) const
{
    return qMin(wantedMs, remainingMs());
}

void ScriptBudget::spend(qint64 elapsedMs)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSpentMs += qMax<qint64>(0, elapsedMs);
}

void ScriptBudget::recordFailure(const Failure& failure)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFailures.append(failure);
}
