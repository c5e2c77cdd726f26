// Times the J1939 DBC file of the projects of the database model benchmark
// (1x, 4x and 16x its base of 1,000 PGNs with 10,000 SPNs on one J1939 line)
// and the raw CAN DBC file of its CAN-IDs, apart from filling the project.
//
//   bench_dbc [largest factor]     (default: 16)
//
// Every file is checked for its number of messages; a mismatch ends with
// exit code 1.

#include "benchfill.h"
#include "dbc/dbcgenerator.h"
#include "dbc/rawcandbcgenerator.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Milliseconds of the job, -1 when it failed.
qint64 generate(AbstractGenerator& generator, ObjectDataBase& db, const QString& folder)
{
    generator.setDatabase(&db);
    generator.setOutputDirectory(folder);
    generator.setBaseName(QStringLiteral("bench"));
    generator.setNode(0);
    QElapsedTimer timer;
    timer.start();
    if (!generator.checkOutputWritable() || generator.start() != 0)
        return -1;
    generator.waitForFinished();
    const qint64 elapsed = timer.elapsed();
    return generator.hasGeneratorError() ? -1 : elapsed;
}

int countMessages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    int messages = 0;
    while (!file.atEnd()) {
        if (file.readLine().startsWith("BO_ "))
            ++messages;
    }
    return messages;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ozl_bench_dbc"));
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int largest = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 16;

    std::printf("%8s %8s %8s %8s %12s %12s %12s %12s\n", "factor", "PGNs", "SPNs", "CAN-IDs", "fill ms", "J1939 ms",
                "raw CAN ms", "J1939 ms/PGN");
    for (int factor = 1; factor <= largest; factor *= 4) {
        QTemporaryDir dir;
        ObjectDataBase db;
        if (!dir.isValid() || !db.createNewDataBase()
            || !db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("7"))
            || !db.setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x80"))) {
            std::fprintf(stderr, "no project\n");
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        if (!benchfill::fillPgns(db, 0, factor, benchfill::Texts::Unique)
            || !benchfill::fillCanIds(db, 0, factor, benchfill::Texts::Unique)) {
            std::fprintf(stderr, "filling the project failed\n");
            return 1;
        }
        const qint64 filled = timer.elapsed();

        DBCGenerator j1939;
        const qint64 j1939Ms = generate(j1939, db, dir.path());
        RawCANDBCGenerator raw;
        const qint64 rawMs = generate(raw, db, dir.path());
        if (j1939Ms < 0 || rawMs < 0) {
            std::fprintf(stderr, "generation failed\n");
            return 1;
        }
        const int pgns = benchfill::PgnsPerScale * factor;
        const int canIds = benchfill::CanIdsPerScale * factor;
        // The PGNs, the address claim and the acknowledgement message.
        const int j1939Messages = countMessages(dir.filePath(QStringLiteral("bench.dbc")));
        const int rawMessages = countMessages(raw.outputFilePath());
        if (j1939Messages != pgns + 2 || rawMessages != canIds) {
            std::fprintf(stderr, "factor %d: %d J1939 and %d raw CAN messages written\n", factor, j1939Messages, rawMessages);
            return 1;
        }
        std::printf("%8d %8d %8d %8d %12lld %12lld %12lld %12.4f   (%lld / %lld bytes)\n", factor, pgns,
                    pgns * benchfill::SpnsPerPgn, canIds, qlonglong(filled), qlonglong(j1939Ms), qlonglong(rawMs),
                    double(j1939Ms) / pgns, qlonglong(QFileInfo(dir.filePath(QStringLiteral("bench.dbc"))).size()),
                    qlonglong(QFileInfo(raw.outputFilePath()).size()));
        std::fflush(stdout);
    }
    return 0;
}
