// Builds a project with many settings rows and several lines, then times
// creating and filling it, saving it and opening it again.
//
//   bench_database [settings rows] [lines]     (defaults: 10000, 16)

#include "objectdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

// The first database is created, filled and saved twice to the same path inside a block of its
// own, then a second one opens that file, so what it reports comes from the disk. One timer serves
// all phases, restarted at each boundary. A failed create, save or open ends the program with 1,
// while the hash state and the probe value are only printed.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ozl_bench_database"));
    const QStringList args = app.arguments();
    // Text that is no number gives 0 rows, which leaves the fill loop empty.
    const int rows = args.size() > 1 ? args.at(1).toInt() : 10000;
    const int lines = args.size() > 2 ? qBound(1, args.at(2).toInt(), 240) : 16;

    // The folder and the saved project are removed when this object goes out of scope, on the
    // error returns too.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString file = dir.filePath(QStringLiteral("bench.pxap"));
    QTextStream out(stdout);
    QElapsedTimer timer;

    {
        ObjectDataBase db;
        timer.start();
        if (!db.createNewDataBase()) {
            std::fprintf(stderr, "create failed\n");
            return 1;
        }
        for (int line = 1; line < lines; ++line)
            db.addNode(quint8(line), ObjectDataBase::NODE_DATA_T());
        for (int line = 0; line < lines; ++line)
            db.setGeneralSetting(QStringLiteral("line%1type").arg(line), line % 2 ? QStringLiteral("2") : QStringLiteral("1"));
        const qint64 created = timer.restart();

        for (int i = 0; i < rows; ++i) {
            const QString item = QStringLiteral("bench_item_%1").arg(i);
            // The rows are spread evenly over four kinds of settings, 2500 each for 10000 rows.
            switch (i % 4) {
            // The apostrophe tests that quotes in a value survive storing; row 0 is read back at
            // the end.
            case 0: db.setGeneralSetting(item, QStringLiteral("O'Brien %1").arg(i)); break;
            case 1: db.setJ1939SettingForLine(item, QString::number(i), quint8(i % lines)); break;
            case 2: db.setMiscSetting(item, QString::number(i)); break;
            default: db.setEnergyBusSetting(item, QString::number(i)); break;
            }
        }
        const qint64 filled = timer.restart();

        if (!db.saveDatabase(file)) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        const qint64 saved = timer.restart();
        // Timed apart from the first save because the target file now exists.
        if (!db.saveDatabase(file)) {
            std::fprintf(stderr, "second save failed\n");
            return 1;
        }
        const qint64 savedAgain = timer.elapsed();
        out << "create with " << lines << " lines: " << created << " ms\n"
            << "fill " << rows << " settings rows: " << filled << " ms\n"
            << "save: " << saved << " ms\n"
            << "save over existing file: " << savedAgain << " ms\n";
    }

    ObjectDataBase db;
    timer.restart();
    if (!db.openDataBase(file, true)) {
        std::fprintf(stderr, "open failed\n");
        return 1;
    }
    const qint64 opened = timer.restart();
    // Read after the open time is taken, so it adds nothing to it. With at least one row the value
    // is the one stored for row 0.
    const QString probe = db.getGeneralSetting(QStringLiteral("bench_item_0"));
    out << "open: " << opened << " ms (" << db.getNodes().size() << " lines, hash "
        << (db.mFileHashMismatch ? "differs" : "matches") << ", probe '" << probe << "')\n";
    out.flush();
    return 0;
}
