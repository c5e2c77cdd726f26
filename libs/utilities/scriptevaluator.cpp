/*
 * Runs script programs in an engine from a module loaded at the first evaluation, with a watchdog
 * thread that cuts off overlong ones. Both threads work through the run number: evaluate sets it,
 * calls the engine without holding the mutex and resets it to 0, while watch sleeps until a number
 * appears and then waits for it to change or for the deadline. The engine is created before the
 * watchdog starts and destroyed after it has ended, because watch uses it unchecked.
 */
#include "scriptevaluator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <chrono>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace {

// The folder of this library, where the engine module lies beside it.
QString libraryFolder()
{
#ifdef Q_OS_UNIX
    // dladdr finds the shared object holding this function's own address, hence this library and
    // not the program that loaded it.
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    return QCoreApplication::applicationDirPath();
}

// Either api is set or error tells why it is not.
struct LoadedEngine
{
    const ScriptEngineInterface* api = nullptr;
    QString error;
};

// Loaded once per process and kept to its end.
const LoadedEngine& loadedEngine()
{
    // The initialisation of a local static runs once even with several threads. A failure is kept
    // too, so later evaluators report the same error without another try.
    static const LoadedEngine loaded = []() {
        LoadedEngine result;
        static QLibrary module(QDir(libraryFolder()).filePath(QStringLiteral("TarrowScript")));
        using Entry = const ScriptEngineInterface* (*)();
        const auto entry = reinterpret_cast<Entry>(module.resolve("tarrowScriptEngine"));
        const ScriptEngineInterface* api = entry ? entry() : nullptr;
        // resolve() loads the module first, so a null entry covers both a module that cannot be
        // loaded and a missing symbol.
        if (!entry)
            result.error = module.errorString();
        else if (!api || api->version != kScriptEngineInterfaceVersion)
            result.error = QStringLiteral("%1 is of another version").arg(module.fileName());
        else
            result.api = api;
        return result;
    }();
    return loaded;
}

} // namespace

ScriptEvaluator::ScriptEvaluator(int timeLimitMs)
    : mTimeLimitMs(timeLimitMs)
{
}

ScriptEvaluator::~ScriptEvaluator()
{
    if (mWatchdog.joinable()) {
        {
            // Changing mQuit under the mutex keeps the watchdog from missing the wake-up between
            // its check and its sleep.
            std::lock_guard<std::mutex> lock(mMutex);
            mQuit = true;
        }
        mCondition.notify_all();
        mWatchdog.join();
    }
    if (mEngine)
        mInterface->destroy(mEngine);
}

ScriptValue ScriptEvaluator::evaluate(const QString& program, int timeLimitMs)
{
    const int limit = timeLimitMs < 0 ? mTimeLimitMs : timeLimitMs;
    // Reset first, so a failed load is not reported as an interruption.
    mInterrupted = false;
    if (!mEngine) {
        const LoadedEngine& loaded = loadedEngine();
        if (!loaded.api)
            return ScriptValue{true, QStringLiteral("Error: the script engine cannot be loaded: %1").arg(loaded.error)};
        mInterface = loaded.api;
        mEngine = mInterface->create();
    }
    if (!mWatchdog.joinable())
        mWatchdog = std::thread(&ScriptEvaluator::watch, this);

    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Each run gets a new number, starting at 1 as 0 means idle. Even if the next run begins
        // before the watchdog wakes, it sees that the old one is over.
        mRun = ++mLastRun;
        mRunLimitMs = limit;
    }
    mCondition.notify_all();

    ScriptValue result;
    bool interrupted = false;
    mInterface->evaluate(mEngine, program, &result, &interrupted);

    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRun = 0;
    }
    mCondition.notify_all();

    mInterrupted = interrupted;
    if (mInterrupted)
        return ScriptValue{true, QStringLiteral("Error: Evaluation interrupted after %1 ms").arg(limit)};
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
        // The time counts from the moment the watchdog wakes, slightly after evaluate has set the
        // run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mRunLimitMs);
        const bool ended = mCondition.wait_until(lock, deadline, [this, run] { return mQuit || mRun != run; });
        // The mutex is held here, so evaluate cannot end this run and start another in between;
        // the flag never hits a later run. If the engine has just returned, the flag stays set
        // until the module clears it at the next evaluation.
        if (!ended)
            mInterface->setInterrupted(mEngine, true);   // thread-safe; the evaluation stops with an error
        // wait until this evaluation has returned before watching the next one
        mCondition.wait(lock, [this, run] { return mQuit || mRun != run; });
    }
}
