// Times the imports of the GUI's import dialogs on files of 1x, 4x and 16x
// a quarter of 2,000 entries (500, 2,000 and 8,000): a J1939 DBC file of that
// many messages (four signals each, one gap, SPN and cycle time attributes,
// a comment), imported as PGNs and as raw CAN identifiers, and an XLSX
// sheet of the digital annex and its text export with that many rows (four
// parameters per group, one gap).
//
//   bench_import_gui [largest factor]     (default: 16)
//
// Every import is checked for what arrived; a mismatch ends with exit code 1.

#include "../../tests/fixtures/xlsx/xlsxfixture.h"
#include "j1939dbcimporter.h"
#include "j1939importer.h"
#include "j1939xlsximporter.h"
#include "objectdatabase.h"
#include "rawcandbcimporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Has to stay a multiple of kRowsPerGroup, because main() expects entries / kRowsPerGroup groups:
// 502 rows would fill 126 groups, while 502 / 4 expects 125.
constexpr int kQuarter = 500;
// Also the length of the arrays in daRows(), which are indexed with r % kRowsPerGroup; a larger
// value needs more entries there.
constexpr int kRowsPerGroup = 4;

// Consecutive numbers, so that no two messages or groups share a PGN and the counts can be checked
// exactly. A PGN has 18 bits, so `message` has to stay below 0x30000, or it would run into the
// priority bits of the identifier in syntheticDbc().
quint32 pgnOf(int message)
{
    return 0x10000 + quint32(message);
}

QByteArray syntheticDbc(int messages)
{
    QByteArray text = "VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: ECU\n\n";
    // Collected apart and appended at the end, as a DBC file keeps its comments and attribute
    // values behind the message definitions.
    QByteArray attributes;
    for (int m = 0; m < messages; ++m) {
        // Bit 31 marks an extended identifier in DBC files; below it come priority 6 from bit 26,
        // the PGN from bit 8 and source address 0xFE. Message 0 gives 0x990000FE, written in
        // decimal as 2566914302.
        const QByteArray id = QByteArray::number(0x80000000u | (6u << 26) | (pgnOf(m) << 8) | 0xFEu);
        // Speed takes bits 0 to 7, Torque 8 to 23 (signed), Mode 28 to 31 and Level 32 to 39,
        // which leaves bits 24 to 27 as the gap.
        text += "BO_ " + id + " Message" + QByteArray::number(m) + ": 8 ECU\n"
                " SG_ Speed : 0|8@1+ (1,0) [0|255] \"km/h\" Vector__XXX\n"
                " SG_ Torque : 8|16@1- (0.5,0) [0|1000] \"Nm\" Vector__XXX\n"
                " SG_ Mode : 28|4@1+ (1,0) [0|15] \"\" Vector__XXX\n"
                " SG_ Level : 32|8@1+ (1,0) [0|255] \"%\" Vector__XXX\n\n";
        // Only Speed gets an SPN, 1000 + m; the other three signals carry none in the file.
        attributes += "BA_ \"GenMsgCycleTime\" BO_ " + id + " 100;\n"
                      "BA_ \"SPN\" SG_ " + id + " Speed " + QByteArray::number(1000 + m) + ";\n"
                      "CM_ BO_ " + id + " \"Message " + QByteArray::number(m) + "\";\n";
    }
    return text + attributes;
}

// One parameter of the annex, the common source of the sheet and the text export, so that both
// hold the same data. The pointers refer to string literals and stay valid after daRows() returns.
struct Row
{
    quint32 pgn;
    int spn;
    const char* label;
    const char* position;
    const char* length;
};

// Row 5, for example, is the second parameter of the second group: PGN 0x10001, SPN 2005, "Torque"
// at "2-3".
QList<Row> daRows(int rows)
{
    static const char* const labels[] = { "Speed", "Torque", "Mode", "Level" };
    // Bytes and bits count from 1: "4.5" is the fifth bit of the fourth byte, bit 28 counted from
    // 0, the same place as Mode in the DBC file.
    static const char* const positions[] = { "1", "2-3", "4.5", "5" };
    static const char* const lengths[] = { "1 byte", "2 bytes", "4 bits", "1 byte" };
    QList<Row> list;
    for (int r = 0; r < rows; ++r) {
        const int k = r % kRowsPerGroup;
        list.append({ pgnOf(r / kRowsPerGroup), 2000 + r, labels[k], positions[k], lengths[k] });
    }
    return list;
}

QList<QVariantList> xlsxRows(int rows)
{
    QList<QVariantList> sheet = { { QStringLiteral("Revised"), QStringLiteral("PGN"), QStringLiteral("PG Label"),
                                    QStringLiteral("PG Acronym"), QStringLiteral("PG Description"),
                                    QStringLiteral("Transmission Rate"), QStringLiteral("Default Priority"),
                                    QStringLiteral("SPN"), QStringLiteral("SP Label"), QStringLiteral("SP Position in PG"),
                                    QStringLiteral("SP Length") } };
    for (const Row& row : daRows(rows)) {
        // Values follow the order of the header row; the empty first one stands under "Revised".
        // PGN, priority and SPN are passed as numbers, not as text.
        sheet << QVariantList{ QVariant(), row.pgn, QStringLiteral("Group %1").arg(row.pgn),
                               QStringLiteral("G%1").arg(row.pgn), QStringLiteral("Description of %1").arg(row.pgn),
                               QStringLiteral("100 ms"), 6, row.spn, QString::fromLatin1(row.label),
                               QString::fromLatin1(row.position), QString::fromLatin1(row.length) };
    }
    return sheet;
}

// Writes no header line, so a column is known only by its place in the line.
QByteArray daText(int rows)
{
    QByteArray text;
    for (const Row& row : daRows(rows)) {
        // Thirty empty strings, so that the assignments up to index 29 are in range and unused
        // columns still get their separators.
        QStringList fields(30);
        fields[4] = QString::number(row.pgn);
        fields[5] = QStringLiteral("Group %1").arg(row.pgn);
        fields[6] = QStringLiteral("G%1").arg(row.pgn);
        fields[12] = QStringLiteral("100 ms");
        fields[14] = QStringLiteral("6");
        fields[16] = QString::fromLatin1(row.position);
        fields[17] = QString::number(row.spn);
        fields[18] = QString::fromLatin1(row.label);
        fields[19] = QString::fromLatin1(row.length);
        fields[29] = QStringLiteral("J1939DA");
        text += fields.join(QChar(0x00A7)).toUtf8() + '\n';
    }
    return text;
}

// A short write counts as a failure too, so that no import is timed on a truncated file.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Milliseconds of the import into a fresh project, -1 when it failed or
// brought not what the file holds (`pgns` groups, `canIds` identifiers).
qint64 timeImport(BaseDataImporter& importer, const QString& path, int pgns, int canIds)
{
    ObjectDataBase db;
    // Node 255 has to exist beforehand: the identifiers of a raw CAN import are counted on it
    // below, the PGNs on node 0.
    if (!db.createNewDataBase() || !db.addNode(255, ObjectDataBase::NODE_DATA_T()))
        return -1;
    importer.setDatabase(&db);
    importer.setCurrentLine(0);
    if (!importer.setFile(path))
        return -1;
    // Started after setFile(), so the time covers start() and wait() but not the setup.
    QElapsedTimer timer;
    timer.start();
    if (!importer.start())
        return -1;
    importer.wait();
    // Whole milliseconds: a very short import may give 0, which is a valid result, so callers test
    // for less than 0.
    const qint64 ms = timer.elapsed();
    if (!importer.succeeded()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(importer.errorString()));
        return -1;
    }
    const int gotPgns = int(db.getPGNs(0, ObjectDataBase::DirectionTransmit).size());
    const int gotIds = int(db.getCANIDs(255, ObjectDataBase::DirectionTransmit).size());
    // Both counts have to match, so a J1939 import that also leaves CAN identifiers fails, as does
    // a raw one that leaves PGNs.
    if (gotPgns != pgns || gotIds != canIds) {
        std::fprintf(stderr, "%s: %d PGNs and %d CAN-IDs instead of %d and %d\n", qPrintable(path), gotPgns, gotIds,
                     pgns, canIds);
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    // The importers' diagnostic lines would drown the table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // Text that is no number becomes 0 and is raised to 1. The factor grows by four, so 10 runs
    // factors 1 and 4 only.
    const int largest = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 16;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    std::printf("%8s %10s %12s %12s %10s %12s %12s %12s\n", "factor", "entries", "DBC J1939 ms", "DBC raw ms",
                "ms/msg", "XLSX ms", "DA text ms", "XLSX ms/row");
    for (int factor = 1; factor <= largest; factor *= 4) {
        const int entries = kQuarter * factor;
        const QString dbc = dir.filePath(QStringLiteral("bench_%1.dbc").arg(entries));
        const QString xlsx = dir.filePath(QStringLiteral("bench_%1.xlsx").arg(entries));
        const QString text = dir.filePath(QStringLiteral("bench_%1.csv").arg(entries));
        if (!writeFile(dbc, syntheticDbc(entries)) || !writeFile(text, daText(entries))
            || !xlsxfixture::writeXlsx(xlsx, { { QStringLiteral("SPs & PGs"), xlsxRows(entries) } })) {
            std::fprintf(stderr, "cannot write the input files\n");
            return 1;
        }
        const int groups = entries / kRowsPerGroup;
        DBCImporter j1939;
        // Both DBC importers read the same file; the expected counts swap, as one should bring
        // only PGNs and the other only identifiers.
        const qint64 j1939Ms = timeImport(j1939, dbc, entries, 0);
        RawCanDBCImporter raw;
        const qint64 rawMs = timeImport(raw, dbc, 0, entries);
        J1939XLSXImporter sheet;
        const qint64 xlsxMs = timeImport(sheet, xlsx, groups, 0);
        J1939Importer annex;
        const qint64 textMs = timeImport(annex, text, groups, 0);
        // Tested after the four imports, so that one run can report the failures of several
        // importers.
        if (j1939Ms < 0 || rawMs < 0 || xlsxMs < 0 || textMs < 0)
            return 1;
        std::printf("%8d %10d %12lld %12lld %10.3f %12lld %12lld %12.3f\n", factor, entries, qlonglong(j1939Ms),
                    qlonglong(rawMs), double(j1939Ms) / entries, qlonglong(xlsxMs), qlonglong(textMs),
                    double(xlsxMs) / entries);
        // Shows the row at once, even through a pipe, while the next and larger factor is running.
        std::fflush(stdout);
    }
    return 0;
}
