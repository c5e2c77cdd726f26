// Times a full generation of the three-line project L (line 0: 2,000
// objects with 20,000 sub-objects, line 1: 1,000 PGNs with 10,000 SPNs,
// line 2: 1,000 CAN-IDs with 8,000 data elements) and of 1/16 and 1/4 of
// it, as whole `ozl_cli -project P` processes: the median wall time of
// several runs and the peak memory (maximum resident set) of the process.
// The time of `ozl_cli -help` shows what the process start costs. The
// goals are printed with their verdicts and the load average: L in at most
// 0.25 s (on a quiet machine, load average below 2) with a peak of at most
// 120 MB. The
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
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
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

// One whole process, its output thrown away.
Run runProcess(const QStringList& arguments, const QString& workingDirectory)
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
Run medianRun(const QStringList& arguments, const QString& workingDirectory, int runs)
{
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(runProcess(arguments, workingDirectory));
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
                          {"CO", 2000, 0, 0}};
    std::printf("%-6s %8s %8s %8s %10s | %12s %10s %5s\n", "size", "objects", "PGNs", "CAN-IDs", "build ms",
                "generate ms", "peak MB", "exit");
    double smallest = 0;
    double largest = 0;
    double largestPeakMb = 0;
    QString coProject;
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
        if (QLatin1String(size.name) == QLatin1String("L/16"))
            smallest = run.ms;
        if (QLatin1String(size.name) == QLatin1String("L")) {
            largest = run.ms;
            largestPeakMb = double(run.maxRssKb) / 1024.0;
        }
        if (QLatin1String(size.name) == QLatin1String("CO"))
            coProject = project;
    }
    if (smallestOnly)
        return 0;
    std::printf("\ntime(L) / time(L/16) = %.1f\n", largest / smallest);
    benchtime::printGoal("generation of L (median, quiet machine)", largest, 250, "ms");
    benchtime::printGoal("peak memory of L", largestPeakMb, 120, "MB");
    const double decision = vobjdictDecision(coProject, runs);
    if (decision < 0)
        std::printf("CO: gen_vobjdict.c would be written or the project cannot be read\n");
    else
        std::printf("CO: gen_vobjdict.c finds nothing to write in %.3f ms (median)\n", decision);
    return 0;
}
