// Times the multi-protocol generation (classic and V4 stack) of a raw CAN
// line with 1x, 4x and 16x a quarter of 2,000 CAN-IDs, each with 8 data
// elements, read from the project snapshot as in a generation run.
//
//   bench_mp [largest factor]     (default: 16)

#include "abstractgenerator.h"
#include "generatorregistry.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Scales together with the factor: 500 identifiers at factor 1, 2,000 at 4 and 8,000 at 16.
constexpr int kBaseIds = 500;  // a quarter of 2,000
// Must not exceed the eight entries of the types table in fill(), which is indexed by element
// number.
constexpr int kElementsPerId = 8;

// Half of the identifiers transmit, half receive; every other element is
// managed by the generated code.
bool fill(ObjectDataBase& db, int factor)
{
    static const quint16 types[] = { 5, 6, 7, 2, 3, 4, 1, 101 };
    bool ok = db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("4"))
            && db.setGeneralSetting(QStringLiteral("new_init_structure"), QStringLiteral("1"))
            && db.setGeneralSetting(QStringLiteral("init_static_variables"), QStringLiteral("1"));
    const int ids = kBaseIds * factor;
    for (int i = 0; i < ids && ok; ++i) {
        ObjectDataBase::CANID record;
        // The low part differs for each i, so no identifier repeats; every third one also gets bit
        // 29, as i = 3 gives 0x20000103 and i = 4 gives 0x104.
        record.id = quint32(0x100 + i) | (i % 3 == 0 ? 0x20000000u : 0u);
        record.name = QStringLiteral("Identifier %1").arg(i);
        record.direction = i % 2 ? ObjectDataBase::DirectionReceive : ObjectDataBase::DirectionTransmit;
        record.cycletime_ms = 100;
        record.mappingcount = kElementsPerId;
        ok = db.addCANID(0, record.id, record);
        quint16 bit = 0;
        for (int e = 0; e < kElementsPerId && ok; ++e) {
            ObjectDataBase::DataElement element;
            element.pos = quint8(e + 1);
            element.number = quint32(e + 1);
            element.name = QStringLiteral("Signal %1.%2").arg(i).arg(e);
            element.datatype = types[e];
            element.canid = record.id;
            element.direction = record.direction;
            element.implementation = e % 2 ? 2 : 0;
            element.varname = QStringLiteral("var%1_%2").arg(i).arg(e);
            element.bitpos = bit;
            bit = quint16(bit + 8);
            // The element repeats the identifier and direction of its record. The first write that
            // fails clears ok, which ends both loops and makes fill() return false.
            ok = db.addDataElement(0, record.id, record.direction, element.number, element);
        }
    }
    return ok;
}

// Runs one generator over the filled project and returns the milliseconds it took, or -1 if it
// could not be created, did not start or reported an error. The size is written only on success.
qint64 generate(ObjectDataBase& db, const QString& folder, bool v4, qint64* size)
{
    GeneratorRequest request;
    request.kind = GeneratorKind::MultiPro;
    request.v4 = v4;
    std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
    if (!generator)
        return -1;
    generator->setDatabase(&db);
    generator->setOutputDirectory(folder);
    generator->setBaseName(QStringLiteral("bench"));
    QElapsedTimer timer;
    // Started after creation and setup, so only the span from start() to the end of
    // waitForFinished() is measured.
    timer.start();
    if (generator->start() != 0)
        return -1;
    generator->waitForFinished();
    const qint64 elapsed = timer.elapsed();
    // Asked only after the wait, when the run has ended; a failed run must not pass as a fast one.
    if (generator->hasGeneratorError())
        return -1;
    *size = QFileInfo(folder + QStringLiteral("/gen_rawcan.c")).size();
    return elapsed;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ozl_bench_mp"));
    // Text that is not a number converts to 0 and is raised to 1, so at least one row is measured.
    const int largest = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 16;

    std::printf("%8s %8s %10s %10s %12s %12s %14s\n", "factor", "CAN-IDs", "elements", "fill ms", "classic ms", "V4 ms",
                "V4 us/element");
    // Steps 1, 4, 16: an argument of 10 stops after factor 4.
    for (int factor = 1; factor <= largest; factor *= 4) {
        // Folder and project are new for each factor, so no row inherits data from the one before.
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
        // A generation run reads the project from its snapshot.
        db.attachSnapshot();
        // Runs after the fill time is taken and before generate() starts its timer, so loading
        // counts in neither column.
        db.loadSnapshot();
        qint64 classicSize = 0;
        qint64 v4Size = 0;
        const qint64 classic = generate(db, dir.path(), false, &classicSize);
        const qint64 v4 = generate(db, dir.path(), true, &v4Size);
        // Detached before the results are checked, so the failure path passes here too.
        db.detachSnapshot();
        if (classic < 0 || v4 < 0) {
            std::fprintf(stderr, "generation failed\n");
            return 1;
        }
        const int elements = kBaseIds * factor * kElementsPerId;
        // Milliseconds times 1,000 over elements: 20 ms for the 4,000 elements of factor 1 prints
        // 5.00.
        std::printf("%8d %8d %10d %10lld %12lld %12lld %14.2f   (%lld / %lld bytes)\n", factor, kBaseIds * factor,
                    elements, filled, classic, v4, 1000.0 * double(v4) / elements, classicSize, v4Size);
        std::fflush(stdout);
    }
    return 0;
}
