#pragma once

#include "tarrow_global.h"

#include <QList>
#include <QString>

#include <mutex>

// The time that the script expressions of one run (a generation, a model
// check) may take together, and the record of the expressions that failed.
//
// A budget is active from its construction to its destruction: while it
// is, every Helper::substituteVariables call, in any thread, takes the time
// of its expressions from it and records its failures in it. Once the time
// is used up, expressions are no longer evaluated: each one fails at once.
// Without an active budget only the limit per expression applies.
//
// One budget is active at a time; a budget made while another is active
// takes its place until it ends. Create and destroy it in one thread; its
// other members are thread-safe.
class TARROW_EXPORT ScriptBudget
{
public:
    static constexpr int defaultTotalMs = 5000;

    struct Failure
    {
        QString text;        // the text the expression stood in
        QString expression;  // the expression without its braces
        QString error;       // the engine's error text, or why it was not evaluated
    };

    explicit ScriptBudget(int totalMs = defaultTotalMs);
    ~ScriptBudget();
    ScriptBudget(const ScriptBudget&) = delete;
    ScriptBudget& operator=(const ScriptBudget&) = delete;

    // The active budget; null when there is none.
    static ScriptBudget* active();

    int totalMs() const { return mTotalMs; }
    int remainingMs() const;
    QList<Failure> failures() const;
    int failureCount() const;

    // For the substitution: the time limit of the next evaluation, at most
    // `wantedMs`; 0 when the budget is used up.
    int grant(int wantedMs) const;
    void spend(qint64 elapsedMs);
    void recordFailure(const Failure& failure);

private:
    const int mTotalMs;
    ScriptBudget* mPrevious = nullptr;
    mutable std::mutex mMutex;
    qint64 mSpentMs = 0;
    QList<Failure> mFailures;
};
