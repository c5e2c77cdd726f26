// Times the generation of "gen_objdict.c" (classic and V4 stack) for one
// CANopen line of 1x, 4x and 16x a base of 500 objects with 5,000
// sub-objects (4x is the 2,000-object / 20,000-sub-object line), and the
// time per sub-object, which should stay flat.
//
//   bench_objdict [largest factor]     (default: 16)

#include "objdict/objdictgenerator.h"
#include "objdict/objdictgeneratorv4.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kBaseObjects = 500;
// Counts sub-index 0 as well, so an object has nine entries after it. The types table in fill() is
// indexed up to this count less one and needs as many entries.
constexpr int kSubsPerObject = 10;

// A default that `datatype` holds: BOOLEAN 0 or 1, INTEGER8 below 100, any
// other integer or REAL32 below 1,000.
QString defaultWithin(quint16 datatype, int value)
{
    const int range = datatype == 1 ? 2 : datatype == 2 ? 100 : 1000;
    return QString::number(value % range);
}

// Objects from 0x2000 on: RECORDs of mixed types (managed variables,
// constants, application variables, limits) and ARRAYs of alike entries.
bool fill(ObjectDataBase& db, int factor)
{
    static const quint16 types[] = { 5, 6, 7, 3, 4, 8, 27, 1, 2, 9 };
    bool ok = db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"))
            && db.setGeneralSetting(QStringLiteral("init_static_variables"), QStringLiteral("1"))
            && db.setGeneralSetting(QStringLiteral("limit_check"), QStringLiteral("1"))
            && db.setGeneralSetting(QStringLiteral("generate_string_defaults"), QStringLiteral("1"));
    QList<ObjectDataBase::SubEntry> entries;
    const int objects = kBaseObjects * factor;
    for (int o = 0; o < objects && ok; ++o) {
        // At factor 16 the last object is 0x2000 + 7999 = 0x3F3F, well within 16 bits.
        const quint16 index = quint16(0x2000 + o);
        // Objects 3, 7, 11 and so on are arrays, 125 of the 500 at factor 1.
        const bool array = o % 4 == 3;
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Object %1").arg(o);
        object.objecttype = array ? CANopen::Array : CANopen::Record;
        ok = db.addIndex(0, index, object);
        for (int s = 0; s < kSubsPerObject; ++s) {
            ObjectDataBase::SubEntry entry;
            entry.index = index;
            entry.subIndex = quint8(s);
            ObjectDataBase::SUBINDEX_DATA_T& sub = entry.data;
            sub.name = QStringLiteral("Entry %1.%2").arg(o).arg(s);
            if (s == 0) {
                sub.datatype = 5;
                sub.accesstype = QStringLiteral("const");
                sub.implementation = 1;
                // Sub-index 0 holds the highest sub-index of the object, here 9, for records and
                // arrays alike.
                sub.defaultvalue = QString::number(kSubsPerObject - 1);
            } else if (array) {
                sub.datatype = 6;
                sub.accesstype = QStringLiteral("rw");
                // Depends on the object alone, so all nine entries of an array share one default
                // as well as one datatype.
                sub.defaultvalue = QString::number(o % 100);
            } else {
                // Sub-index 0 is handled above, so only types[1] to types[9] are read here.
                sub.datatype = types[s];
                sub.accesstype = QStringLiteral("rw");
                sub.defaultvalue = sub.datatype == 9 ? QStringLiteral("text %1").arg(o) : defaultWithin(sub.datatype, o * s);
                // Sub-indices 3, 6 and 9 get 2, the others 0; the text entry is sub-index 9 and
                // meets both conditions.
                sub.implementation = (s % 3 == 0 || sub.datatype == 9) ? 2 : 0;
                sub.varname = QStringLiteral("app_%1_%2").arg(o).arg(s);
                // The longest text at factor 16, "text 7999", has nine characters and fits in 16.
                sub.size = sub.datatype == 9 ? 16 : 0;
                // Only sub-index 3 has its limits switched on, though every record entry carries
                // the texts. Its default is at most 999, so it stays within -1000 to 1000.
                sub.limitineds = s == 3;
                sub.lowlimit = QStringLiteral("-1000");
                sub.uplimit = QStringLiteral("1000");
            }
            entries << entry;
        }
    }
    // Entries of all objects are gathered first and stored in a single call, after every index has
    // been added. If an addIndex() failed, the loop has stopped and nothing gathered is written.
    return ok && db.addSubIndices(entries);
}

// Creates the classic or the V4 generator behind the common base class, so both go through
// identical setup and timing. Returns elapsed milliseconds, or -1 if the run did not start or
// ended with an error.
qint64 generate(ObjectDataBase& db, const QString& folder, bool v4, qint64* size)
{
    std::unique_ptr<ObjDictGeneratorBase> generator;
    if (v4)
        generator.reset(new ObjDictGeneratorV4(true));
    else
        generator.reset(new ObjDictGenerator(true));
    generator->setDatabase(&db);
    generator->setOutputDirectory(folder);
    generator->setBaseName(QStringLiteral("bench"));
    QElapsedTimer timer;
    timer.start();
    if (generator->start() != 0)
        return -1;
    generator->waitForFinished();
    // Read before the error check and the file size lookup, so neither adds to the measured time.
    const qint64 elapsed = timer.elapsed();
    if (generator->hasGeneratorError()) {
        // The first of the generator's messages says what it refused.
        std::fprintf(stderr, "%s: %s\n", v4 ? "V4" : "classic", qPrintable(generator->generatorErrorText().left(300)));
        return -1;
    }
    *size = QFileInfo(folder + QStringLiteral("/gen_objdict.c")).size();
    return elapsed;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ozl_bench_objdict"));
    const int largest = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 16;

    std::printf("%8s %8s %8s %10s %11s %11s %14s %14s\n", "factor", "objects", "subs", "fill ms", "classic ms",
                "V4 ms", "classic us/sub", "V4 us/sub");
    for (int factor = 1; factor <= largest; factor *= 4) {
        QTemporaryDir dir;
        ObjectDataBase db;
        if (!dir.isValid() || !db.createNewDataBase()) {
            std::fprintf(stderr, "no project\n");
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        // Timed apart from generation; creating the empty project above is not included.
        if (!fill(db, factor)) {
            std::fprintf(stderr, "filling the project failed\n");
            return 1;
        }
        const qint64 filled = timer.elapsed();
        qint64 classicSize = 0;
        qint64 v4Size = 0;
        // Both runs use the same folder and read the size under the same file name, so each size
        // is taken inside generate(), before the next run begins.
        const qint64 classic = generate(db, dir.path(), false, &classicSize);
        const qint64 v4 = generate(db, dir.path(), true, &v4Size);
        if (classic < 0 || v4 < 0) {
            std::fprintf(stderr, "generation failed\n");
            return 1;
        }
        // A double, so the divisions below keep their fractions: 12 ms over the 5,000 sub-objects
        // of factor 1 prints 2.40.
        const double subs = double(kBaseObjects * factor * kSubsPerObject);
        std::printf("%8d %8d %8.0f %10lld %11lld %11lld %14.2f %14.2f   (%lld / %lld bytes)\n", factor,
                    kBaseObjects * factor, subs, filled, classic, v4, 1000.0 * double(classic) / subs,
                    1000.0 * double(v4) / subs, classicSize, v4Size);
        // Shows each row at once even when the output is piped, since the next factor has four
        // times the objects to work through.
        std::fflush(stdout);
    }
    return 0;
}
