// Times the generation of "gen_pgn.c" (classic and V4 stack) for projects of
// 1x, 4x and 16x a base of 250 PGNs with 2,500 SPNs on one J1939 line.
//
//   bench_pgn [largest factor]     (default: 16)

#include "objectdatabase.h"
#include "pgn/pgngenerator.h"
#include "pgn/pgngeneratorv4.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kBasePgns = 250;
// Also the number of entries in types[] in fill(), which is indexed by the SPN's place in its
// group: raising this needs more types there.
constexpr int kSpnsPerPgn = 10;

// Half of the groups transmit, half receive; every third SPN is managed.
bool fill(ObjectDataBase& db, int factor)
{
    static const quint16 types[] = { 5, 6, 7, 101, 106, 119, 1, 27, 3, 120 };
    // ok carries the first failure through both loop conditions, so nothing more is added after it
    // and fill() returns false with the project partly filled.
    bool ok = db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2"))
            && db.setGeneralSetting(QStringLiteral("init_static_variables"), QStringLiteral("1"))
            && db.setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x80"));
    const int pgns = kBasePgns * factor;
    for (int p = 0; p < pgns && ok; ++p) {
        ObjectDataBase::PGN pgn;
        // Numbers run on without gaps: factor 16 gives 4000 groups, 0x10000 to 0x10F9F.
        pgn.number = quint32(0x10000 + p);
        pgn.name = QStringLiteral("Group %1").arg(p);
        pgn.direction = p % 2 ? ObjectDataBase::DirectionReceive : ObjectDataBase::DirectionTransmit;
        pgn.priority = 6;
        pgn.cycletime_ms = 100;
        pgn.mappingcount = kSpnsPerPgn;
        ok = db.addPGN(0, pgn.number, pgn);
        for (int s = 0; s < kSpnsPerPgn && ok; ++s) {
            ObjectDataBase::SPN spn;
            spn.pos = quint8(s + 1);
            // Unique across the whole line, because each group takes the next ten numbers: p = 2
            // and s = 3 give 24. The signal and variable names are built from it and so are unique
            // too.
            spn.spnnumber = quint32(p * kSpnsPerPgn + s + 1);
            spn.name = QStringLiteral("Signal %1").arg(spn.spnnumber);
            spn.datatype = types[s];
            spn.bitsize = spn.datatype == 120 ? 64 : 0;
            // s = 0, 3 and 6 get 0; s = 9 would as well, but its type is 120, so it gets 2. That
            // makes three of the ten SPNs in each group.
            spn.implementation = (s % 3 == 0 && spn.datatype != 120) ? 0 : 2;
            spn.varname = QStringLiteral("var%1").arg(spn.spnnumber);
            ok = db.addSPN(0, pgn.number, pgn.direction, spn.spnnumber, spn);
        }
    }
    return ok;
}

// Returns the elapsed whole milliseconds, or -1 if the generator does not start or reports an
// error. *size is written on success only. A very short run can give 0, so callers must test for a
// negative value.
qint64 generate(ObjectDataBase& db, const QString& folder, bool v4, qint64* size)
{
    std::unique_ptr<PGNGeneratorBase> generator;
    if (v4)
        generator.reset(new PGNGeneratorV4);
    else
        generator.reset(new PGNGenerator);
    generator->setDatabase(&db);
    generator->setOutputDirectory(folder);
    generator->setBaseName(QStringLiteral("bench"));
    QElapsedTimer timer;
    timer.start();
    if (generator->start() != 0)
        return -1;
    // start() returning 0 does not yet mean success: the error state is read after the wait, and
    // the clock stops before that check and the file lookup.
    generator->waitForFinished();
    const qint64 elapsed = timer.elapsed();
    if (generator->hasGeneratorError())
        return -1;
    *size = QFileInfo(folder + QStringLiteral("/gen_pgn.c")).size();
    return elapsed;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ozl_bench_pgn"));
    // Text that is not a number converts to 0 and is raised to 1, which runs the base size alone.
    const int largest = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 16;

    std::printf("%8s %8s %8s %12s %12s %12s\n", "factor", "PGNs", "SPNs", "fill ms", "classic ms", "V4 ms");
    // Factors are powers of four up to the limit, so a largest factor of 10 runs 1 and 4.
    for (int factor = 1; factor <= largest; factor *= 4) {
        // A new folder and database for each factor keep earlier output and data out of the
        // measurement.
        QTemporaryDir dir;
        ObjectDataBase db;
        if (!dir.isValid() || !db.createNewDataBase()) {
            std::fprintf(stderr, "no project\n");
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        if (!fill(db, factor)) {
            std::fprintf(stderr, "filling the project failed\n");
            return 1;
        }
        const qint64 filled = timer.elapsed();
        qint64 classicSize = 0;
        qint64 v4Size = 0;
        // Both runs write gen_pgn.c to the same folder, so generate() has to read the classic size
        // before the V4 run replaces the file.
        const qint64 classic = generate(db, dir.path(), false, &classicSize);
        const qint64 v4 = generate(db, dir.path(), true, &v4Size);
        if (classic < 0 || v4 < 0) {
            std::fprintf(stderr, "generation failed\n");
            return 1;
        }
        std::printf("%8d %8d %8d %12lld %12lld %12lld   (%lld / %lld bytes)\n", factor, kBasePgns * factor,
                    kBasePgns * factor * kSpnsPerPgn, filled, classic, v4, classicSize, v4Size);
        // Shows each row as soon as it is done, even when the output goes to a pipe or file.
        std::fflush(stdout);
    }
    return 0;
}
