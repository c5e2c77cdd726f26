// Save and open of a project in its text form ".pxat" at growing size, with
// the database form ".pxap" beside it for comparison.
//
//   bench_textform [scale ...]     (default: 1 4 16)
//
// Scale 1 is 2,000 objects with 20,000 sub-objects on line 0, 1,000 PGNs
// with 10,000 SPNs on line 1 and 1,000 CAN-IDs with 8,000 data elements on
// line 2; object, PGN and CAN-ID names are unique, sub-object, SPN and data
// element names repeat per position. The reopened project is checked against
// the one that was saved; a difference ends with exit code 1.

#include "benchfill.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int ObjectsPerScale = 2000;
constexpr int SubsPerObject = 10;
using benchfill::CanIdsPerScale;
using benchfill::ElementsPerCanId;
using benchfill::PgnsPerScale;
using benchfill::SpnsPerPgn;

bool fail(const char* what, int scale)
{
    std::fprintf(stderr, "scale %d: %s\n", scale, what);
    return false;
}

bool fill(ObjectDataBase& db, int scale)
{
    if (!db.createNewDataBase() || !db.addNode(1, ObjectDataBase::NODE_DATA_T())
        || !db.addNode(2, ObjectDataBase::NODE_DATA_T()))
        return false;
    db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"));
    db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("2"));
    db.setGeneralSetting(QStringLiteral("line2type"), QStringLiteral("4"));

    QList<ObjectDataBase::SubEntry> subs;
    for (int i = 0; i < ObjectsPerScale * scale; ++i) {
        const quint16 index = quint16(0x2000 + i);
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Object '%1'").arg(i);
        object.objecttype = CANopen::Record;
        if (i % 10 == 0)
            object.metadata.insert(QStringLiteral("eds_define"), QStringLiteral("V%1").arg(i % 3));
        if (!db.addIndex(0, index, object))
            return false;
        for (int s = 0; s < SubsPerObject; ++s) {
            ObjectDataBase::SubEntry entry;
            entry.line = 0;
            entry.index = index;
            entry.subIndex = quint8(s);
            // Names and descriptions repeat across objects, as in real
            // dictionaries (every new text costs the project a Strings row).
            entry.data.name = QStringLiteral("Sub %1").arg(s);
            entry.data.defaultvalue = QString::number(i * s);
            entry.data.varname = QStringLiteral("g_obj_%1_%2").arg(i).arg(s);
            entry.data.description = QStringLiteral("description %1").arg(s);
            subs.append(entry);
        }
    }
    if (!db.addSubIndices(subs))
        return false;

    return benchfill::fillPgns(db, 1, scale, benchfill::Texts::Repeating)
        && benchfill::fillCanIds(db, 2, scale, benchfill::Texts::Repeating);
}

bool sameContent(ObjectDataBase& a, ObjectDataBase& b, int scale)
{
    const QList<quint16> indices = a.getIndices(0, 0x1000, 0xFFFF);
    if (indices.size() != ObjectsPerScale * scale || indices != b.getIndices(0, 0x1000, 0xFFFF))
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
        if (pgns != b.getPGNs(1, direction))
            return false;
        for (quint32 pgn : pgns) {
            if (!a.comparePGN(&b, 1, 1, pgn, pgn, direction))
                return false;
        }
        const QList<quint32> ids = a.getCANIDs(2, direction);
        if (ids != b.getCANIDs(2, direction))
            return false;
        for (quint32 id : ids) {
            if (!ObjectDataBase::compareCANID(&a, &b, 2, 2, id, id, direction))
                return false;
        }
    }
    return true;
}

bool run(int scale, const QString& folder)
{
    const QString text = QStringLiteral("%1/bench_%2.pxat").arg(folder).arg(scale);
    const QString binary = QStringLiteral("%1/bench_%2.pxap").arg(folder).arg(scale);
    QElapsedTimer timer;

    ObjectDataBase db;
    timer.start();
    if (!fill(db, scale))
        return fail("filling the project failed", scale);
    const qint64 filled = timer.restart();
    if (!db.saveDatabase(binary))
        return fail("pxap save failed", scale);
    const qint64 savedBinary = timer.restart();
    if (!db.saveDatabase(text))
        return fail("pxat save failed", scale);
    const qint64 savedText = timer.restart();

    ObjectDataBase fromBinary;
    timer.restart();
    if (!fromBinary.openDataBase(binary))
        return fail("pxap open failed", scale);
    const qint64 openedBinary = timer.restart();

    ObjectDataBase fromText;
    timer.restart();
    if (!fromText.openDataBase(text))
        return fail("pxat open failed", scale);
    const qint64 openedText = timer.restart();
    if (fromText.mFileHashMismatch)
        return fail("the text project was reported as changed", scale);
    if (!sameContent(db, fromText, scale))
        return fail("the reopened text project differs", scale);
    const qint64 compared = timer.elapsed();

    std::printf("%5dx %8d %8d %8d %8d %9lld %10lld %10lld %10lld %10lld %8lld %8.1f\n", scale,
                ObjectsPerScale * scale * SubsPerObject, PgnsPerScale * scale * SpnsPerPgn,
                CanIdsPerScale * scale * ElementsPerCanId, ObjectsPerScale * scale, qlonglong(filled),
                qlonglong(savedBinary), qlonglong(openedBinary), qlonglong(savedText), qlonglong(openedText),
                qlonglong(compared), double(QFileInfo(text).size()) / (1024.0 * 1024.0));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ozl_bench_textform"));
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("ozl.database.*.debug=false\n*.debug=false"));

    QList<int> scales;
    for (int i = 1; i < argc; ++i) {
        const int scale = QString::fromLocal8Bit(argv[i]).toInt();
        if (scale > 0)
            scales << scale;
    }
    if (scales.isEmpty())
        scales = {1, 4, 16};

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::printf("times in ms; pxat size in MiB\n");
    std::printf("%6s %8s %8s %8s %8s %9s %10s %10s %10s %10s %8s %8s\n", "scale", "subs", "spns", "elements",
                "objects", "fill", "pxap save", "pxap open", "pxat save", "pxat open", "compare", "MiB");
    for (int scale : scales) {
        if (!run(scale, dir.path()))
            return 1;
    }
    return 0;
}
