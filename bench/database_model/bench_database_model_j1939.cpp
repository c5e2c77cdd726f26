// J1939 and raw-CAN content of a project at growing size: writes PGNs with
// their SPNs and CAN-IDs with their data elements, reads them back (plain and
// through the SPN cache), copies a line, saves and opens the project again.
//
//   bench_database_model_j1939 [scale ...]     (default: 1 4 16)
//
// Scale 1 is 1,000 PGNs with 10,000 SPNs and 1,000 CAN-IDs with 8,000 data
// elements. Every phase checks what it read; a mismatch ends with exit code 1.

#include "benchfill.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using benchfill::CanIdsPerScale;
using benchfill::ElementsPerCanId;
using benchfill::PgnsPerScale;
using benchfill::SpnsPerPgn;

// Milliseconds per phase for one scale, in the order run() fills them. When a step fails, the
// later fields stay 0 and main() prints no row from them.
struct Timings
{
    qint64 writePgns = 0;
    qint64 readPgns = 0;
    qint64 readCached = 0;
    qint64 writeCanIds = 0;
    qint64 readCanIds = 0;
    qint64 copyLine = 0;
    qint64 save = 0;
    qint64 open = 0;
};

// Returns false in every case, so a failed step can report itself and leave run() in one return
// statement.
bool fail(const char* what, int scale)
{
    std::fprintf(stderr, "scale %d: %s\n", scale, what);
    return false;
}

// Takes one scale through all phases on the same project, each phase using what the earlier ones
// stored. The first failure ends the run, so t is complete only when the result is true.
bool run(int scale, const QString& folder, Timings& t)
{
    const int pgns = PgnsPerScale * scale;
    const int canIds = CanIdsPerScale * scale;
    const QString path = QStringLiteral("%1/bench_%2.pxap").arg(folder).arg(scale);
    QElapsedTimer timer;
    {
        ObjectDataBase db;
        // Node 1 is added before the clock starts because the copy phase later uses it as its
        // target; all filling goes to 0.
        if (!db.createNewDataBase() || !db.addNode(1, ObjectDataBase::NODE_DATA_T()))
            return fail("create failed", scale);

        timer.start();
        if (!benchfill::fillPgns(db, 0, scale, benchfill::Texts::Unique))
            return fail("filling the PGNs failed", scale);
        // restart() returns the elapsed time and begins the next phase at once, so a check placed
        // after it counts towards the phase that follows.
        t.writePgns = timer.restart();

        qint64 spnCount = 0;
        for (quint8 direction : {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit}) {
            for (quint32 number : db.getPGNs(0, direction, false)) {
                ObjectDataBase::PGN group;
                if (!db.getPGNData(0, number, direction, group))
                    return fail("getPGNData failed", scale);
                for (quint32 spn : db.getSPNs(0, number, direction)) {
                    ObjectDataBase::SPN record;
                    if (!db.getSPNData(0, number, direction, spn, record))
                        return fail("getSPNData failed", scale);
                    ++spnCount;
                }
            }
        }
        t.readPgns = timer.restart();
        // Both directions add to one counter, so the sum has to reach the full number: 1,000 PGNs
        // with 10 SPNs each give 10,000 at scale 1.
        if (spnCount != qint64(pgns) * SpnsPerPgn)
            return fail("SPN count read back differs", scale);

        // Filling and clearing the cache both lie inside the timed span, so the cached figure
        // includes what the cache itself costs. This pass also leaves out getPGNData, so it does
        // slightly less work than the plain read.
        db.cacheAllSPNs(0);
        qint64 bits = 0;
        for (quint8 direction : {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit}) {
            for (quint32 number : db.getPGNs(0, direction, false)) {
                for (quint32 spn : db.getSPNs(0, number, direction)) {
                    ObjectDataBase::SPN record;
                    if (!db.getSPNData(0, number, direction, spn, record))
                        return fail("cached getSPNData failed", scale);
                    bits += record.bitposition;
                }
            }
        }
        db.clearSPNCache();
        t.readCached = timer.restart();
        // Positions per group: 0, 16, 24, 32, 48, 56, 64, 80, 88, 96.
        if (bits != qint64(pgns) * 504)
            return fail("SPN positions read back differ", scale);

        if (!benchfill::fillCanIds(db, 0, scale, benchfill::Texts::Unique))
            return fail("filling the CAN-IDs failed", scale);
        t.writeCanIds = timer.restart();

        qint64 elementCount = 0;
        for (quint8 direction : {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit}) {
            for (quint32 id : db.getCANIDs(0, direction)) {
                ObjectDataBase::CANID canId;
                if (!db.getCANIDData(0, id, direction, canId))
                    return fail("getCANIDData failed", scale);
                for (quint32 number : db.getDataElements(0, id, direction)) {
                    ObjectDataBase::DataElement element;
                    // The expected position follows from the element number, at one byte per
                    // element: number 3 must start at bit 24.
                    if (!db.getDataElementData(0, id, direction, number, element) || element.bitpos != 8 * number)
                        return fail("getDataElementData failed", scale);
                    ++elementCount;
                }
            }
        }
        t.readCanIds = timer.restart();
        if (elementCount != qint64(canIds) * ElementsPerCanId)
            return fail("data element count read back differs", scale);

        // The copy stays within one database, from 0 to 1, and takes the range 0 to 0x3FFFF, which
        // is all 18-bit PGNs. It needs one call per direction.
        for (quint8 direction : {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit}) {
            if (!db.copyPGNs(&db, 0, 1, 0, 0x3FFFF, direction))
                return fail("copyPGNs failed", scale);
        }
        t.copyLine = timer.restart();
        // Direction 0 is held to the full PGN count here, not to the share of one direction.
        if (db.getPGNs(1, 0, false).size() != pgns)
            return fail("copied PGN count differs", scale);

        if (!db.saveDatabase(path))
            return fail("save failed", scale);
        t.save = timer.restart();
    }

    // The writing database went out of scope above, so the file is read by a fresh object that
    // holds nothing from the earlier phases.
    ObjectDataBase opened;
    timer.start();
    if (!opened.openDataBase(path, true))
        return fail("open failed", scale);
    t.open = timer.elapsed();
    if (opened.getPGNs(0, 0, false).size() != pgns || opened.getCANIDs(0, 0).size() != canIds)
        return fail("reopened project differs", scale);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ozl_bench_database_model"));
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("ozl.database.dataelements.debug=false"));

    QList<int> scales;
    for (int i = 1; i < argc; ++i) {
        // toInt() gives 0 for text that is not a number, so such arguments are skipped like zero
        // and negative ones: "2 x 8" runs scales 2 and 8.
        const int scale = QString::fromLocal8Bit(argv[i]).toInt();
        if (scale > 0)
            scales << scale;
    }
    if (scales.isEmpty())
        scales = {1, 4, 16};

    // Holds the saved projects and deletes them when main() returns, so it has to outlive every
    // run() call.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    std::printf("%5s %7s %7s | %10s %10s %10s | %10s %10s | %10s %8s %8s   (ms)\n", "scale", "PGNs", "SPNs",
                "write", "read", "cached", "CAN write", "CAN read", "copy line", "save", "open");
    for (int scale : qAsConst(scales)) {
        Timings t;
        if (!run(scale, dir.path(), t))
            return 1;
        std::printf("%5d %7d %7d | %10lld %10lld %10lld | %10lld %10lld | %10lld %8lld %8lld\n", scale,
                    PgnsPerScale * scale, PgnsPerScale * scale * SpnsPerPgn, t.writePgns, t.readPgns, t.readCached,
                    t.writeCanIds, t.readCanIds, t.copyLine, t.save, t.open);
        // Shows each finished row before the next, larger scale starts, even when the output goes
        // to a pipe or file.
        std::fflush(stdout);
    }
    return 0;
}
