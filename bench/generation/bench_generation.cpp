// Times a full generation of the three-line project L (line 0: 2,000
// objects with 20,000 sub-objects, line 1: 1,000 PGNs with 10,000 SPNs,
// line 2: 1,000 CAN-IDs with 8,000 data elements), of 1/16 and 1/4 of it
// and of four times it (4L: 8,000 objects, 4,000 PGNs from 0x10000, still
// in the 18-bit PGN range, 4,000 CAN-IDs), as whole `ozl_cli -project P`
// processes: the median wall time of several runs and the peak memory
// (maximum resident set) of the process. L runs once more on two CPUs only
// (the child's CPU mask), as on a laptop or a small CI runner. The time of
// `ozl_cli -help` shows what the process start costs. The goals are printed
// with their verdicts and the load average: L in at most 0.18 s on all CPUs
// of an 8-core machine and 0.28 s on two of them (on a quiet machine, load
// average below 2) with a peak of at most 120 MB; 4L with a peak of at most
// 200 MB, its time and peak at most four times those of L. The
// CANopen-only project "CO" (the 2,000 objects of line 0, no virtual
// objects) shows what gen_vobjdict.c costs there: its run in the process and
// the time the run takes to find that it has nothing to write.
//
//   bench_generation [runs] [--keep folder] [--smallest]     (default: 3 runs)
//
// "--smallest" runs L/16 alone, without the goals and the CO figure.
//
// compare_outputs.sh beside this file compares the outputs of two builds.

#include "abstractgenerator.h"
#include "benchfill.h"
#include "benchtime.h"
#include "generatorregistry.h"
#include "objectdatabase.h"
#include "testpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const QString kCli = TestPaths::binaryDir() + QStringLiteral("/bin/ozl_cli");

struct Size
{
    const char* name;
    int objects;
    int pgns;
    int canIds;
};

bool buildProject(const Size& size, const QString& path)
{
    ObjectDataBase db;
    if (!db.createNewDataBase())
        return false;
    const bool filled = size.pgns == 0 && size.canIds == 0 ? benchfill::fillCANopenLine(db, size.objects)
                                                           : benchfill::fillThreeLines(db, size.objects, size.pgns, size.canIds);
    return filled && db.saveDatabase(path);
}

// The median time (ms) the run's gen_vobjdict.c step takes to decide on a
// project read into its snapshot, as the run asks it; -1 when it would
// write the file or the project cannot be read.
double vobjdictDecision(const QString& project, int runs)
{
    ObjectDataBase db;
    if (!db.openDataBase(project))
        return -1;
    db.attachSnapshot();
    if (!db.loadSnapshot())
        return -1;
    const GeneratorFamily family = GeneratorRegistry::family(GeneratorKind::VobjDict);
    if (!family.create || !family.prepare)
        return -1;
    std::vector<double> times;
    for (int i = 0; i < std::max(runs, 5); ++i) {
        GeneratorRequest request;
        request.kind = GeneratorKind::VobjDict;
        std::unique_ptr<AbstractGenerator> generator(family.create(request));
        generator->setDatabase(&db);
        QElapsedTimer timer;
        timer.start();
        const bool hasWork = family.prepare(generator.get());
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (hasWork)
            return -1;
    }
    std::sort(times.begin(), times.end());
    db.detachSnapshot();
    return times[times.size() / 2];
}

struct Run
{
    double ms = -1;
    long maxRssKb = 0;
    int exitCode = -1;
};

// Narrows the CPU mask of the calling thread, which a child spawned from
// it inherits, to its first `cpus` CPUs (all for 0), and restores it when
// it goes; false when the mask cannot be narrowed.
class CpuMask
{
public:
    explicit CpuMask(int cpus)
    {
        if (cpus <= 0 || sched_getaffinity(0, sizeof mOld, &mOld) != 0)
            return;
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu) {
            if (CPU_ISSET(cpu, &mOld)) {
                CPU_SET(cpu, &narrow);
                ++taken;
            }
        }
        mNarrowed = taken == cpus && sched_setaffinity(0, sizeof narrow, &narrow) == 0;
        mFailed = !mNarrowed;
    }
    ~CpuMask()
    {
        if (mNarrowed)
            sched_setaffinity(0, sizeof mOld, &mOld);
    }
    CpuMask(const CpuMask&) = delete;
    CpuMask& operator=(const CpuMask&) = delete;
    bool failed() const { return mFailed; }

private:
    cpu_set_t mOld {};
    bool mNarrowed = false;
    bool mFailed = false;
};

// One whole process, its output thrown away; on its first `cpus` CPUs
// when that is above 0.
Run runProcess(const QStringList& arguments, const QString& workingDirectory, int cpus = 0)
{
    Run run;
    std::vector<QByteArray> bytes;
    bytes.push_back(kCli.toLocal8Bit());
    for (const QString& argument : arguments)
        bytes.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray cwd = QDir::currentPath().toLocal8Bit();
    if (!workingDirectory.isEmpty() && chdir(workingDirectory.toLocal8Bit().constData()) != 0)
        return run;
    const CpuMask mask(cpus);
    if (mask.failed())
        return run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    if (chdir(cwd.constData()) != 0)
        return run;
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.maxRssKb = usage.ru_maxrss;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The median time of `runs` processes; the largest peak memory of them.
Run medianRun(const QStringList& arguments, const QString& workingDirectory, int runs, int cpus = 0)
{
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(runProcess(arguments, workingDirectory, cpus));
    long maxRss = 0;
    for (const Run& r : all)
        maxRss = std::max(maxRss, r.maxRssKb);
    std::sort(all.begin(), all.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    Run median = all[all.size() / 2];
    median.maxRssKb = maxRss;
    return median;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));  // the edition of ozl_cli
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    int runs = 3;
    QString keep;
    bool smallestOnly = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--keep") && i + 1 < args.size())
            keep = args.at(++i);
        else if (args.at(i) == QLatin1String("--smallest"))
            smallestOnly = true;
        else
            runs = std::max(1, args.at(i).toInt());
    }

    QTemporaryDir temporary;
    const QString root = keep.isEmpty() ? temporary.path() : keep;
    if (!QDir().mkpath(root)) {
        std::fprintf(stderr, "no folder %s\n", qPrintable(root));
        return 1;
    }

    const Run help = medianRun({QStringLiteral("-help")}, root, std::max(runs, 5));
    std::printf("ozl_cli -help: median %.1f ms, peak %ld KB\n\n", help.ms, help.maxRssKb);

    const Size sizes[] = {{"L/16", 2000 / 16, 1000 / 16, 1000 / 16},
                          {"L/4", 2000 / 4, 1000 / 4, 1000 / 4},
                          {"L", 2000, 1000, 1000},
                          {"4L", 4 * 2000, 4 * 1000, 4 * 1000},
                          {"CO", 2000, 0, 0}};
    constexpr int kFewCpus = 2;
    std::printf("%-6s %8s %8s %8s %10s | %12s %10s %5s\n", "size", "objects", "PGNs", "CAN-IDs", "build ms",
                "generate ms", "peak MB", "exit");
    QHash<QString, Run> results;
    QString coProject;
    QString lProject;
    for (const Size& size : sizes) {
        if (smallestOnly && QLatin1String(size.name) != QLatin1String("L/16"))
            continue;
        const QString folder = root + QLatin1Char('/') + QString::fromLatin1(size.name).replace(QLatin1Char('/'), QLatin1Char('_'));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString project = folder + QStringLiteral("/bench.pxap");
        QElapsedTimer timer;
        timer.start();
        if (!buildProject(size, project)) {
            std::fprintf(stderr, "cannot build %s\n", size.name);
            return 1;
        }
        const qint64 buildMs = timer.elapsed();
        const Run run = medianRun({QStringLiteral("-project"), project}, folder, runs);
        std::printf("%-6s %8d %8d %8d %10lld | %12.1f %10.1f %5d\n", size.name, size.objects, size.pgns, size.canIds,
                    qlonglong(buildMs), run.ms, double(run.maxRssKb) / 1024.0, run.exitCode);
        std::fflush(stdout);
        if (run.ms < 0)
            return 1;
        results.insert(QLatin1String(size.name), run);
        if (QLatin1String(size.name) == QLatin1String("L"))
            lProject = project;
        if (QLatin1String(size.name) == QLatin1String("CO"))
            coProject = project;
    }
    if (smallestOnly)
        return 0;
    // L again on two CPUs, in the folder of its first runs.
    const Run few = medianRun({QStringLiteral("-project"), lProject}, QFileInfo(lProject).path(), runs, kFewCpus);
    std::printf("%-6s %8d %8d %8d %10s | %12.1f %10.1f %5d   (%d CPUs)\n", "L", 2000, 1000, 1000, "", few.ms,
                double(few.maxRssKb) / 1024.0, few.exitCode, kFewCpus);
    if (few.ms < 0) {
        std::fprintf(stderr, "cannot run L on %d CPUs\n", kFewCpus);
        return 1;
    }

    const Run& large = results.value(QStringLiteral("L"));
    const Run& fourTimes = results.value(QStringLiteral("4L"));
    const double largePeakMb = double(large.maxRssKb) / 1024.0;
    const double fourTimesPeakMb = double(fourTimes.maxRssKb) / 1024.0;
    std::printf("\nCPUs: %d\n", QThread::idealThreadCount());
    std::printf("time(L) / time(L/16) = %.1f\n", large.ms / results.value(QStringLiteral("L/16")).ms);
    std::printf("time(4L) / time(L) = %.2f, peak(4L) / peak(L) = %.2f\n", fourTimes.ms / large.ms,
                fourTimesPeakMb / largePeakMb);
    benchtime::printGoal("generation of L on all CPUs of 8 (median, quiet machine)", large.ms, 180, "ms");
    benchtime::printGoal("generation of L on 2 CPUs (median, quiet machine)", few.ms, 280, "ms");
    benchtime::printGoal("peak memory of L", largePeakMb, 120, "MB");
    benchtime::printGoal("peak memory of 4L", fourTimesPeakMb, 200, "MB");
    benchtime::printGoal("time(4L) / time(L)", fourTimes.ms / large.ms, 4, "");
    benchtime::printGoal("peak(4L) / peak(L)", fourTimesPeakMb / largePeakMb, 4, "");
    const double decision = vobjdictDecision(coProject, runs);
    if (decision < 0)
        std::printf("CO: gen_vobjdict.c would be written or the project cannot be read\n");
    else
        std::printf("CO: gen_vobjdict.c finds nothing to write in %.3f ms (median)\n", decision);
    return 0;
}
