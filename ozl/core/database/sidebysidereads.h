#pragma once

#include <QSqlDatabase>
#include <QtGlobal>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ObjectDataBase;
class ObjectDataBaseConnections;
class QThread;

// Read jobs run side by side: on helper threads, each with a connection of
// its own to the project's file, and on the calling thread, which takes the
// results in the order of the jobs. The jobs only read; while they run,
// nothing may write the project, and the calling thread's connection holds
// no transaction (SqliteStatement::inAutocommit), so that every connection
// sees the same rows.
//
//   SideBySideReads reads(database, own, jobs, helpers);
//   for (std::size_t at = 0; at < jobs.size(); ++at) {
//       reads.waitFor(at);          // runs other jobs meanwhile
//       use(results[at]);
//   }
class SideBySideReads
{
public:
    using Job = std::function<void(const QSqlDatabase& connection)>;

    // Where a helper gets its connection (on its own thread) and gives it
    // back when it has run its jobs.
    struct Connector
    {
        std::function<QSqlDatabase()> connect;
        std::function<void()> release;
        explicit operator bool() const { return bool(connect); }
    };
    // The helpers' connections to the database's working file, or to the
    // file of `connections`.
    static Connector connectorOf(const ObjectDataBase* database);
    static Connector connectorOf(const std::shared_ptr<ObjectDataBaseConnections>& connections);

    // The helpers take the jobs by `weights` (the heaviest first; in their
    // order without weights). With `callerRuns` the calling thread runs jobs
    // not taken yet while it waits, else it only waits.
    SideBySideReads(const ObjectDataBase* database, QSqlDatabase own, std::vector<Job> jobs, int helpers,
                    const std::vector<qint64>& weights = {}, bool callerRuns = true);
    SideBySideReads(Connector connector, QSqlDatabase own, std::vector<Job> jobs, int helpers,
                    const std::vector<qint64>& weights = {}, bool callerRuns = true);
    // Waits for the helpers; a job that was not started yet is not run.
    ~SideBySideReads();
    SideBySideReads(const SideBySideReads&) = delete;
    SideBySideReads& operator=(const SideBySideReads&) = delete;

    // Returns when job `at` has run; until then the calling thread may run
    // jobs not yet taken (callerRuns).
    void waitFor(std::size_t at);
    // All jobs: waitFor() each in turn.
    void waitForAll();

    // The helper threads for `jobs` jobs: up to `most`, one core left to the
    // calling thread; 0 when the machine has one core or there is one job.
    static int helpersFor(std::size_t jobs, int most);

private:
    bool runNext(const QSqlDatabase& connection);

    Connector mConnector;
    QSqlDatabase mOwn;
    std::vector<Job> mJobs;
    std::vector<std::size_t> mOrder;  // the jobs in the order they are taken
    bool mCallerRuns = true;
    std::unique_ptr<bool[]> mDone;
    std::size_t mNext = 0;
    int mHelpers = 0;  // running ones
    bool mStopped = false;
    std::mutex mMutex;
    std::condition_variable mRan;
    std::vector<std::unique_ptr<QThread>> mThreads;
};
