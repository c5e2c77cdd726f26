// Times loading the project snapshot of the three-line project L (2,000
// objects with 20,000 sub-objects, 1,000 PGNs with 10,000 SPNs, 1,000
// CAN-IDs with 8,000 data elements), as a generation run loads it: the
// median wall time and the median CPU time of the process (all threads) of
// several loads, each on a freshly attached snapshot.
//
//   bench_snapshot [runs]     (default: 9)

#include "benchfill.h"
#include "benchtime.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using benchtime::median;
using benchtime::processCpuMs;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("l.pxap"));
    {
        ObjectDataBase project;
        if (!project.createNewDataBase() || !benchfill::fillThreeLines(project, 2000, 1000, 1000)
            || !project.saveDatabase(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    ObjectDataBase project;
    if (!project.openDataBase(path)) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(path));
        return 1;
    }
    std::vector<double> wall;
    std::vector<double> cpu;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        project.attachSnapshot();
        const double cpuBefore = processCpuMs();
        QElapsedTimer timer;
        timer.start();
        if (!project.loadSnapshot()) {
            std::fprintf(stderr, "load failed\n");
            return 1;
        }
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(processCpuMs() - cpuBefore);
        rows = 0;
        for (const quint8 line : {0, 1, 2})
            rows += project.snapshotRowCount(line);
        project.detachSnapshot();
    }
    std::printf("snapshot of L: %d rows, median %.1f ms wall, %.1f ms CPU (%d loads)\n", rows, median(wall), median(cpu),
                runs);
    return 0;
}
