/*
 * Shares a list of read jobs between helper threads and the thread that wants the results. All
 * threads take jobs through runNext(), which hands out the next entry of mOrder under mMutex, runs
 * it unlocked and marks it in mDone. waitFor() sleeps on mRan or runs jobs itself until the wanted
 * one is done. The destructor stops the handing out and waits for the helpers, as they use this
 * object.
 */
#include "sidebysidereads.h"

#include "objectdatabase.h"
#include "objectdatabaseconnections.h"

#include <QThread>

#include <algorithm>
#include <numeric>

SideBySideReads::Connector SideBySideReads::connectorOf(const ObjectDataBase* database)
{
    if (!database)
        return {};
    // Only the pointer is captured, so the database must outlive the helpers; the other overload
    // shares ownership of its connections.
    return {[database]() { return database->connection(); }, [database]() { database->releaseThreadConnection(); }};
}

SideBySideReads::Connector SideBySideReads::connectorOf(const std::shared_ptr<ObjectDataBaseConnections>& connections)
{
    if (!connections)
        return {};
    return {[connections]() { return connections->threadConnection(); },
            [connections]() { connections->releaseThreadConnection(); }};
}

SideBySideReads::SideBySideReads(const ObjectDataBase* database, QSqlDatabase own, std::vector<Job> jobs, int helpers,
                                 const std::vector<qint64>& weights, bool callerRuns)
    : SideBySideReads(connectorOf(database), std::move(own), std::move(jobs), helpers, weights, callerRuns)
{
}

// Without helpers or a connector the calling thread has to run the jobs, whatever `callerRuns`
// says.
SideBySideReads::SideBySideReads(Connector connector, QSqlDatabase own, std::vector<Job> jobs, int helpers,
                                 const std::vector<qint64>& weights, bool callerRuns)
    : mConnector(std::move(connector))
    , mOwn(std::move(own))
    , mJobs(std::move(jobs))
    , mOrder(mJobs.size())
    , mCallerRuns(callerRuns || helpers < 1 || !mConnector)
    , mDone(new bool[mJobs.size() + 1]())
{
    std::iota(mOrder.begin(), mOrder.end(), std::size_t(0));
    // Weights that do not match the jobs in number are ignored. Equal ones keep their order: 5, 9,
    // 9 gives the jobs 1, 2, 0.
    if (weights.size() == mJobs.size()) {
        std::stable_sort(mOrder.begin(), mOrder.end(),
                         [&weights](std::size_t a, std::size_t b) { return weights[a] > weights[b]; });
    }
    // Counted before the first helper starts: a helper that ends at once
    // lowers the count under the lock.
    const int count = mConnector ? std::max(0, helpers) : 0;
    mHelpers = count;
    for (int i = 0; i < count; ++i) {
        mThreads.emplace_back(QThread::create([this]() {
            {
                // A helper without a connection of its own leaves its jobs
                // to the others, or to the calling thread.
                const QSqlDatabase connection = mConnector.connect();
                if (connection.isOpen()) {
                    while (runNext(connection)) {
                    }
                }
            }
            // Comes after the inner block, so that this thread's QSqlDatabase handle is gone
            // before the connection is given back.
            mConnector.release();
            // Signalled under the lock: once the destructor has seen the
            // count drop, this thread no longer touches the object.
            const std::lock_guard<std::mutex> lock(mMutex);
            --mHelpers;
            mRan.notify_all();
        }));
        mThreads.back()->start();
    }
}

SideBySideReads::~SideBySideReads()
{
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mStopped = true;
        mRan.wait(lock, [this]() { return mHelpers == 0; });
    }
    // The count drops shortly before a thread really ends, and a QThread must not be destroyed
    // while running.
    for (const std::unique_ptr<QThread>& thread : mThreads)
        thread->wait();
}

int SideBySideReads::helpersFor(std::size_t jobs, int most)
{
    if (jobs < 2)
        return 0;
    // With 8 cores, `most` 4 and 3 jobs this is min(7, 4, 2) = 2.
    return std::max(0, std::min({QThread::idealThreadCount() - 1, most, int(jobs) - 1}));
}

bool SideBySideReads::runNext(const QSqlDatabase& connection)
{
    std::size_t at = 0;
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        if (mStopped || mNext >= mJobs.size())
            return false;
        at = mOrder[mNext++];
    }
    // Runs without the lock, so jobs overlap; each index is handed out once.
    mJobs[at](connection);
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mDone[at] = true;
    }
    mRan.notify_all();
    return true;
}

void SideBySideReads::waitFor(std::size_t at)
{
    if (at >= mJobs.size())
        return;
    for (;;) {
        bool run = false;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            // Without helpers left, the jobs not taken are this thread's.
            mRan.wait(lock, [this, at]() {
                return mDone[at] || mCallerRuns || (mHelpers == 0 && mNext < mJobs.size());
            });
            if (mDone[at])
                return;
            run = mNext < mJobs.size();
            if (!run) {
                // Every job is taken: the one waited for runs on a helper.
                mRan.wait(lock, [this, at]() { return mDone[at]; });
                return;
            }
        }
        // Another thread may have taken the last job since the check; runNext() then returns false
        // and the loop looks again. The job run here need not be `at`.
        runNext(mOwn);
    }
}

void SideBySideReads::waitForAll()
{
    for (std::size_t at = 0; at < mJobs.size(); ++at)
        waitFor(at);
}
