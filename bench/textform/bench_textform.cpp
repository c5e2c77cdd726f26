// Save and open of the three-line project L (2,000 objects / 20,000
// sub-objects, 1,000 PGNs / 10,000 SPNs, 1,000 CAN-IDs / 8,000 data elements,
// as the generation benchmark fills it) and of fractions and multiples of it,
// in the database form ".pxap" and in the text form ".pxat".
//
//   bench_textform [--runs N] [size ...]     sizes as parts of L: 1/16 1/4 1 4 ...
//                                            (default: 1/16 1/4 1; 3 runs)
//
// pxap: "open+save" opens the saved file in a new project and saves it over
// itself, as a user does; "copy" copies the same file (read and write, no
// sync, as cp does). pxat: save and open each, with the growth of the peak
// resident memory over the first run of the phase. Times are medians of the
// runs: wall time, and the CPU time of the process (all threads) beside it.
// The project reopened from the text form is compared with the one that was
// saved; a difference ends with exit code 1. For L itself the goals are
// printed with their verdicts and the load average: the text form opened in
// at most 400 ms and saved in at most 350 ms.

#include "benchfill.h"
#include "benchtime.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using benchtime::median;

namespace {

struct Size
{
    QString label;
    int objects = 0;
    int pgns = 0;
    int canIds = 0;
};

// "1/16", "4" or "0.5" times L.
bool parseSize(const QString& text, Size* size)
{
    double factor = 0;
    const QStringList parts = text.split(QLatin1Char('/'));
    bool ok = false;
    if (parts.size() == 1) {
        factor = parts.at(0).toDouble(&ok);
    } else if (parts.size() == 2) {
        bool okDenominator = false;
        const double denominator = parts.at(1).toDouble(&okDenominator);
        factor = parts.at(0).toDouble(&ok) / denominator;
        ok = ok && okDenominator && denominator > 0;
    }
    if (!ok || factor <= 0)
        return false;
    size->label = QStringLiteral("%1L").arg(text);
    size->objects = qMax(5, int(2000 * factor));
    size->pgns = qMax(1, int(1000 * factor));
    size->canIds = qMax(1, int(1000 * factor));
    return true;
}

// Peak resident memory since the last reset, in KiB (Linux; 0 elsewhere).
qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Starts a phase: the peak becomes the current resident size.
qint64 startMemoryPhase()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    return statusKiB("VmRSS");
}

double phaseMiB(qint64 startKiB)
{
    return double(statusKiB("VmHWM") - startKiB) / 1024.0;
}

// Wall and CPU time of one phase, in ms.
class PhaseTimer
{
public:
    PhaseTimer()
        : mCpu(benchtime::processCpuMs())
    {
        mWall.start();
    }
    void stopInto(std::vector<double>& wall, std::vector<double>& cpu) const
    {
        wall.push_back(double(mWall.nsecsElapsed()) / 1e6);
        cpu.push_back(benchtime::processCpuMs() - mCpu);
    }

private:
    QElapsedTimer mWall;
    double mCpu;
};

bool fail(const Size& size, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(size.label), what);
    return false;
}

bool sameContent(ObjectDataBase& a, ObjectDataBase& b, const Size& size)
{
    const QList<quint16> indices = a.getIndices(0, 0x1000, 0xFFFF);
    if (indices.size() != size.objects || indices != b.getIndices(0, 0x1000, 0xFFFF))
        return false;
    a.cacheAllSubs(0, 0);
    b.cacheAllSubs(0, 0);
    for (quint16 index : indices) {
        if (!a.compareIndex(&b, 0, 0, index, index))
            return false;
    }
    a.clearSubCache();
    b.clearSubCache();
    for (quint8 direction : {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit}) {
        const QList<quint32> pgns = a.getPGNs(1, direction);
        if (pgns.isEmpty() || pgns != b.getPGNs(1, direction))
            return false;
        for (quint32 pgn : pgns) {
            if (!a.comparePGN(&b, 1, 1, pgn, pgn, direction))
                return false;
        }
        const QList<quint32> ids = a.getCANIDs(2, direction);
        if (ids.isEmpty() || ids != b.getCANIDs(2, direction))
            return false;
        for (quint32 id : ids) {
            if (!ObjectDataBase::compareCANID(&a, &b, 2, 2, id, id, direction))
                return false;
        }
    }
    return true;
}

bool run(const Size& size, const QString& folder, int runs)
{
    const QString text = QStringLiteral("%1/bench.pxat").arg(folder);
    const QString binary = QStringLiteral("%1/bench.pxap").arg(folder);
    const QString copy = QStringLiteral("%1/copy.pxap").arg(folder);
    QFile::remove(text);
    QFile::remove(binary);
    QFile::remove(copy);
    QElapsedTimer timer;

    ObjectDataBase db;
    timer.start();
    if (!db.createNewDataBase() || !benchfill::fillThreeLines(db, size.objects, size.pgns, size.canIds))
        return fail(size, "filling the project failed");
    const qint64 filled = timer.restart();
    if (!db.saveDatabase(binary))
        return fail(size, "pxap save failed");

    std::vector<double> opened, openedCpu, saved, savedCpu, both, bothCpu, copied, unused;
    std::vector<double> savedText, savedTextCpu, openedText, openedTextCpu;
    double savedTextMiB = 0;
    double openedTextMiB = 0;
    for (int run = 0; run < runs; ++run) {
        {
            ObjectDataBase reopened;
            const PhaseTimer whole;
            const PhaseTimer opening;
            if (!reopened.openDataBase(binary))
                return fail(size, "pxap open failed");
            opening.stopInto(opened, openedCpu);
            const PhaseTimer saving;
            if (!reopened.saveDatabase(binary))
                return fail(size, "pxap save over itself failed");
            saving.stopInto(saved, savedCpu);
            whole.stopInto(both, bothCpu);
            if (reopened.mFileHashMismatch)
                return fail(size, "the pxap project was reported as changed");
        }
        QFile::remove(copy);
        const PhaseTimer copying;
        if (!QFile::copy(binary, copy))
            return fail(size, "copying the pxap file failed");
        copying.stopInto(copied, unused);

        qint64 memory = startMemoryPhase();
        {
            const PhaseTimer saving;
            if (!db.saveDatabase(text))
                return fail(size, "pxat save failed");
            saving.stopInto(savedText, savedTextCpu);
        }
        if (run == 0)
            savedTextMiB = phaseMiB(memory);

        ObjectDataBase fromText;
        memory = startMemoryPhase();
        {
            const PhaseTimer opening;
            if (!fromText.openDataBase(text))
                return fail(size, "pxat open failed");
            opening.stopInto(openedText, openedTextCpu);
        }
        if (run == 0)
            openedTextMiB = phaseMiB(memory);
        if (fromText.mFileHashMismatch)
            return fail(size, "the text project was reported as changed");
        if (run == 0 && !sameContent(db, fromText, size))
            return fail(size, "the reopened text project differs");
    }

    const double copyMs = std::max(1.0, median(copied));
    std::printf("%7s %6d %6d %6d %7lld | %6.0f %6.0f %6.0f %5.0f %7.1fx %6.0f | %6.0f %6.0f %6.0f %6.0f %7.1f %7.1f "
                "%7.1f\n",
                qPrintable(size.label), size.objects, size.pgns, size.canIds, qlonglong(filled), median(opened),
                median(saved), median(both), copyMs, median(both) / copyMs, 3 * copyMs + 100, median(savedText),
                median(savedTextCpu), median(openedText), median(openedTextCpu), savedTextMiB, openedTextMiB,
                double(QFileInfo(text).size()) / (1024.0 * 1024.0));
    std::printf("%7s CPU ms: pxap open %.0f, save %.0f, open+save %.0f\n", "", median(openedCpu), median(savedCpu),
                median(bothCpu));
    if (size.objects == 2000 && size.pgns == 1000 && size.canIds == 1000) {
        benchtime::printGoal("pxat open of L (median)", median(openedText), 400, "ms");
        benchtime::printGoal("pxat save of L (median)", median(savedText), 350, "ms");
    }
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ozl_bench_textform"));
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    QStringList arguments;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--runs") && i + 1 < argc) {
            runs = std::max(1, atoi(argv[++i]));
            continue;
        }
        arguments << argument;
    }
    if (arguments.isEmpty())
        arguments = {QStringLiteral("1/16"), QStringLiteral("1/4"), QStringLiteral("1")};
    QList<Size> sizes;
    for (const QString& argument : arguments) {
        Size size;
        if (!parseSize(argument, &size)) {
            std::fprintf(stderr, "not a size: %s (expected e.g. 1/16, 1 or 4)\n", qPrintable(argument));
            return 2;
        }
        sizes << size;
    }

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::printf("times in ms (medians of %d runs; cpu: CPU time of the process), memory (growth of the peak resident "
                "size) and pxat size in MiB; limit: 3 x copy + 100 ms\n",
                runs);
    std::printf("%7s %6s %6s %6s %7s | %6s %6s %6s %5s %8s %6s | %6s %6s %6s %6s %7s %7s %7s\n", "size", "objs",
                "pgns", "canids", "fill", "open", "save", "o+s", "copy", "o+s/copy", "limit", "t save", "cpu",
                "t open", "cpu", "t s MiB", "t o MiB", "t MiB");
    for (const Size& size : sizes) {
        if (!run(size, dir.path(), runs))
            return 1;
    }
    return 0;
}
