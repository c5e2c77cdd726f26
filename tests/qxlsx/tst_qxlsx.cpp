/*
 * Checks the xlsx reader on workbooks that each test builds itself in a temporary folder. A
 * workbook starts as a map from part name to XML, is zipped to a file, and is then opened through
 * QXlsx::Document. load() reads the workbook's own parts, while a sheet is parsed only by
 * selectSheet(), so a broken sheet shows up as a failed selection after a successful load. The
 * tests cover cell values and types, the used range, damaged archives and parts, and workbooks
 * that expand beyond the reader's limits, where the memory used is measured as well.
 */
#include "processmemory.h"
#include "xlsxfixture.h"
#include "xlsxdocument.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using xlsxfixture::Sheet;

namespace {

// Leaves the worksheet element open: whoever uses it has to append the content and the closing
// tag.
const QByteArray kSheetHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";

// Takes the parts of a workbook with one empty sheet "Data" and replaces that sheet's XML. The
// argument is everything inside the worksheet element, so it may hold a dimension before the
// sheetData, and it may be malformed on purpose.
QMap<QString, QByteArray> oneSheet(const QByteArray& sheetData)
{
    QMap<QString, QByteArray> parts = xlsxfixture::workbookParts({ { QStringLiteral("Data"), {} } }, false);
    parts[QStringLiteral("xl/worksheets/sheet1.xml")] = kSheetHead + sheetData + "</worksheet>";
    return parts;
}

// Makes the zip headers of one entry claim a smaller uncompressed size, as
// a hostile file might to pass a size check.
void understateSize(QByteArray& zip, const QByteArray& entry, quint32 size)
{
    // Zip fields are little-endian, so the low byte goes first: 1000 (0x3E8) is stored as E8 03 00
    // 00.
    const auto put32 = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((size >> (8 * i)) & 0xFF);
    };
    // The casts to uchar keep bytes from 0x80 up from being sign-extended where char is signed,
    // which would spoil the combined value.
    const auto get16 = [&](qsizetype at) { return int(uchar(zip.at(at))) | (int(uchar(zip.at(at + 1))) << 8); };
    // Local file headers: the name length is at offset 26, the name at 30 and the uncompressed
    // size at 22. Comparing the name leaves the other entries as they are.
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4)) {
        if (zip.mid(at + 30, get16(at + 26)) == entry)
            put32(at + 22);
    }
    // The central directory repeats the size in a record with a different layout: name length at
    // 28, name at 46, size at 24. Both copies are changed so that they agree, whichever one a
    // reader consults.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        if (zip.mid(at + 46, get16(at + 28)) == entry)
            put32(at + 24);
    }
}

// A part made of a head, a piece repeated `count` times and a tail.
struct RepeatedPart
{
    QByteArray head;
    QByteArray piece;
    // With 0 the part is just the head followed by the tail.
    qint64 count = 0;
    QByteArray tail;
};

// Writes a workbook with some parts given whole and others repeated, the
// latter streamed into the archive: the file stays small, and so does the
// memory it takes to write it, however far its parts expand.
bool writeRepeated(const QString& path, const QMap<QString, QByteArray>& parts,
                   const QMap<QString, RepeatedPart>& repeated)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    // Writes one archive entry, with `write` supplying its content. The zip error is read after
    // close(), because closing is what finishes the compressed entry and can itself fail.
    const auto add = [&](const QString& name, const std::function<bool(QuaZipFile&)>& write) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || !write(file))
            return false;
        file.close();
        return file.getZipError() == UNZ_OK;
    };
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        // A name found in both maps is written once, from `repeated`. Without this the archive
        // would hold two entries of the same name.
        if (repeated.contains(it.key()))
            continue;
        if (!add(it.key(), [&](QuaZipFile& file) { return file.write(it.value()) == it.value().size(); }))
            return false;
    }
    for (auto it = repeated.cbegin(); it != repeated.cend(); ++it) {
        const RepeatedPart& part = it.value();
        const bool written = add(it.key(), [&](QuaZipFile& file) {
            bool ok = file.write(part.head) == part.head.size();
            // Stops at the first short write, and `ok` then also skips the tail, so the entry is
            // reported as failed.
            for (qint64 i = 0; ok && i < part.count; ++i)
                ok = file.write(part.piece) == part.piece.size();
            return ok && file.write(part.tail) == part.tail.size();
        });
        if (!written)
            return false;
    }
    // Closing writes the central directory, without which the archive cannot be read, so its
    // result decides the return value.
    zip.close();
    return zip.getZipError() == UNZ_OK;
}

} // namespace

class TestQXlsx : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsCells_data();
    void readsCells();
    void cellKinds();
    void dimensionFollowsCells();
    void damaged_data();
    void damaged();
    void selectsOnlyExistingSheets();
    void workbookBombsAreRefused_data();
    void workbookBombsAreRefused();

private:
    // Only builds a name inside the folder of the current test and creates nothing. It needs
    // init() to have run.
    QString path(const char* name) const { return mDir->filePath(QLatin1String(name)); }
    // Replaced before every test function and data row, and destroying the old object deletes its
    // folder with all files in it.
    std::unique_ptr<QTemporaryDir> mDir;
};

void TestQXlsx::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TestQXlsx::readsCells_data()
{
    QTest::addColumn<bool>("sharedStrings");
    QTest::newRow("shared strings") << true;
    QTest::newRow("inline strings") << false;
}

// Runs once for each way of storing text, and the values read must be the same both times; only
// the cell type may differ.
void TestQXlsx::readsCells()
{
    QFETCH(bool, sharedStrings);
    // The second sheet gathers the awkward cases: an ampersand in its name, text with outer
    // blanks, an empty row, an empty first cell, and characters that XML has to escape.
    const QList<Sheet> sheets = {
        { QStringLiteral("First"), { { QStringLiteral("x") } } },
        { QStringLiteral("SPs & PGs"),
          { { QStringLiteral("Revised"), QStringLiteral("PGN"), QStringLiteral("  blanks  ") },
            {},
            { QVariant(), 61444, 3.5, true, QStringLiteral("<&\"'>") } } },
    };
    const QString file = path("cells.xlsx");
    QVERIFY(xlsxfixture::writeXlsx(file, sheets, sharedStrings));

    QXlsx::Document doc(file);
    QVERIFY2(doc.load(), qPrintable(doc.errorString()));
    QCOMPARE(doc.sheetNames(), (QStringList{ QStringLiteral("First"), QStringLiteral("SPs & PGs") }));
    QVERIFY(doc.selectSheet(QStringLiteral("SPs & PGs")));
    // Three rows, the widest with five columns, give A1:E3. The empty second row and the empty A3
    // do not shrink the range.
    QCOMPARE(doc.dimension().toString(), QStringLiteral("A1:E3"));
    QCOMPARE(doc.cellAt(1, 1)->readValue().toString(), QStringLiteral("Revised"));
    QCOMPARE(doc.cellAt(1, 3)->value().toString(), QStringLiteral("  blanks  "));
    QCOMPARE(doc.cellAt(1, 3)->cellType(),
             sharedStrings ? QXlsx::Cell::SharedStringType : QXlsx::Cell::InlineStringType);
    // An empty cell is not stored at all: cellAt() returns null, so callers have to test the
    // pointer before using it.
    QVERIFY(!doc.cellAt(2, 1));
    QVERIFY(!doc.cellAt(3, 1));
    QCOMPARE(doc.cellAt(3, 2)->value().toUInt(), 61444u);
    QCOMPARE(doc.cellAt(3, 3)->value().toDouble(), 3.5);
    QCOMPARE(doc.cellAt(3, 4)->value(), QVariant(true));
    QCOMPARE(doc.cellAt(3, 5)->value().toString(), QStringLiteral("<&\"'>"));

    // Switching sheets replaces the cells.
    QVERIFY(doc.selectSheet(QStringLiteral("First")));
    QCOMPARE(doc.dimension().toString(), QStringLiteral("A1:A1"));
    QVERIFY(!doc.cellAt(3, 2));
}

// Most cells here carry no reference, so their position follows from their order. Only C2 names
// its place, skipping A2 and B2.
void TestQXlsx::cellKinds()
{
    const QString file = path("kinds.xlsx");
    QMap<QString, QByteArray> parts = xlsxfixture::workbookParts({ { QStringLiteral("Data"), {} } }, true);
    // The text of a shared string is its runs joined, "rich " and "text", without the phonetic
    // hint in rPh.
    parts[QStringLiteral("xl/sharedStrings.xml")] =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><r><t>rich </t></r><r><t>text</t></r><rPh><t>phonetic</t></rPh></si></sst>";
    // The fifth cell has a style but no value. It yields no cell, yet still takes up column E,
    // which puts 1e3 in F1.
    parts[QStringLiteral("xl/worksheets/sheet1.xml")] =
        kSheetHead
        + "<sheetData><row><c t=\"s\"><v>0</v></c><c><f>1+1</f><v>2</v></c><c t=\"str\"><f>A1</f><v>rich</v></c>"
          "<c t=\"e\"><v>#N/A</v></c><c s=\"3\"/><c><v>1e3</v></c></row>"
          "<row><c r=\"C2\" t=\"b\"><v>0</v></c></row></sheetData></worksheet>";
    QVERIFY(xlsxfixture::writeZip(file, parts));
    QXlsx::Document doc(file);
    QVERIFY2(doc.load(), qPrintable(doc.errorString()));
    QVERIFY2(doc.selectSheet(QStringLiteral("Data")), qPrintable(doc.errorString()));
    QCOMPARE(doc.cellAt(1, 1)->value().toString(), QStringLiteral("rich text"));
    QCOMPARE(doc.cellAt(1, 2)->value().toInt(), 2);
    QCOMPARE(doc.cellAt(1, 3)->cellType(), QXlsx::Cell::StringType);
    QCOMPARE(doc.cellAt(1, 4)->value().toString(), QStringLiteral("#N/A"));
    QCOMPARE(doc.cellAt(1, 4)->cellType(), QXlsx::Cell::ErrorType);
    QVERIFY(!doc.cellAt(1, 5));
    QCOMPARE(doc.cellAt(1, 6)->value().toInt(), 1000);
    QCOMPARE(doc.cellAt(2, 3)->value(), QVariant(false));
    // Column F comes from the sixth cell of the first row, and row 2 from C2.
    QCOMPARE(doc.dimension().toString(), QStringLiteral("A1:F2"));
}

void TestQXlsx::dimensionFollowsCells()
{
    // The declared dimension is not trusted; the used range is that of the
    // cells, up to the largest sheet there is.
    const QString file = path("dimension.xlsx");
    QVERIFY(xlsxfixture::writeZip(file, oneSheet("<dimension ref=\"A1:XFD1048576\"/><sheetData>"
                                                 "<row r=\"7\"><c r=\"B7\"><v>1</v></c></row>"
                                                 "<row r=\"9\"><c r=\"D9\"><v>2</v></c></row></sheetData>")));
    QXlsx::Document doc(file);
    // There is no load() before this, so selectSheet() has to load the workbook itself.
    QVERIFY(doc.selectSheet(QStringLiteral("Data")));
    // The range starts at the first used cell, not at A1: rows 7 to 9 and columns B to D.
    QCOMPARE(doc.dimension().toString(), QStringLiteral("B7:D9"));

    QVERIFY(xlsxfixture::writeZip(file, oneSheet("<sheetData><row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c>"
                                                 "</row></sheetData>")));
    QXlsx::Document largest(file);
    QVERIFY2(largest.selectSheet(QStringLiteral("Data")), qPrintable(largest.errorString()));
    // The one cell sits in the last corner of the largest sheet. XFD is column 24*676 + 6*26 + 4 =
    // 16384, and it must still be accepted.
    QCOMPARE(largest.dimension().lastRow(), QXlsx::Document::MaxRows);
    QCOMPARE(largest.dimension().lastColumn(), QXlsx::Document::MaxColumns);
}

void TestQXlsx::damaged_data()
{
    QTest::addColumn<QByteArray>("content");   // raw file content, or empty
    QTest::addColumn<QString>("removedPart");
    QTest::addColumn<QByteArray>("sheetData"); // replaces the sheet, when set
    QTest::addColumn<qint64>("partLimit");
    QTest::addColumn<bool>("lyingSize");
    // Tells which step has to fail: false means load() itself, true means that load() succeeds and
    // selecting the sheet fails.
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("error");

    // The limit a caller gets without giving any, so these rows fail for their damage and not for
    // their size.
    const qint64 standard = QXlsx::Document::Limits().partBytes;
    QTest::newRow("text file") << QByteArray("PGN;SPN\n1;2\n") << QString() << QByteArray() << standard << false << false
                               << "no zip archive";
    // Empty content normally means that none is given. The "-" in the sheet column tells damaged()
    // to write the empty file all the same.
    QTest::newRow("empty file") << QByteArray("") << QString() << QByteArray("-") << standard << false << false
                                << "no zip archive";
    QTest::newRow("no workbook") << QByteArray() << "xl/workbook.xml" << QByteArray() << standard << false << false
                                 << "no part xl/workbook.xml";
    QTest::newRow("no workbook relationships") << QByteArray() << "xl/_rels/workbook.xml.rels" << QByteArray()
                                               << standard << false << false << "no part xl/_rels/workbook.xml.rels";
    // The workbook still loads, because the part of a sheet is first needed when that sheet is
    // selected.
    QTest::newRow("no worksheet") << QByteArray() << "xl/worksheets/sheet1.xml" << QByteArray() << standard << false << true
                                  << "no part xl/worksheets/sheet1.xml";
    QTest::newRow("malformed sheet") << QByteArray() << QString() << QByteArray("<sheetData><row><c><v>1</row>")
                                     << standard << false << true << "not valid";
    QTest::newRow("cut sheet") << QByteArray() << QString() << QByteArray("<sheetData><row><c><v>1</v></c>")
                               << standard << false << true << "not valid";
    // XFE is column 16385, the first one after the last valid column. The next row of data does
    // the same for rows with 1048577.
    QTest::newRow("column beyond XFD") << QByteArray() << QString()
                                       << QByteArray("<sheetData><row><c r=\"XFE1\"><v>1</v></c></row></sheetData>")
                                       << standard << false << true << "XFE1 outside";
    QTest::newRow("row beyond the sheet")
        << QByteArray() << QString() << QByteArray("<sheetData><row r=\"1048577\"><c><v>1</v></c></row></sheetData>")
        << standard << false << true << "outside the sheet";
    QTest::newRow("missing shared string")
        << QByteArray() << QString() << QByteArray("<sheetData><row><c t=\"s\"><v>5</v></c></row></sheetData>")
        << standard << false << true << "shared string 5";
    QTest::newRow("number that is none")
        << QByteArray() << QString() << QByteArray("<sheetData><row><c><v>abc</v></c></row></sheetData>") << standard << false
        << true << "holds no number";
    // 256 KiB of blanks is valid content for the element and compresses to very little. Only its
    // expanded size breaks the 64 KiB limit set in the next two rows.
    QByteArray bomb = "<sheetData>";
    bomb += QByteArray(256 * 1024, ' ');
    bomb += "</sheetData>";
    QTest::newRow("part expanding beyond the limit") << QByteArray() << QString() << bomb << qint64(64 * 1024) << false << true
                                                     << "expands to";
    // The header claims 1000 bytes, which is within the limit, so the declared size gives no
    // reason to refuse. The mismatch has to be noticed while the part is unpacked.
    QTest::newRow("size header understated") << QByteArray() << QString() << bomb << qint64(64 * 1024) << true << true
                                             << "damaged";
}

// Writes either the raw content or a zipped workbook with one defect, then checks which step fails
// and what the error says.
void TestQXlsx::damaged()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, removedPart);
    QFETCH(QByteArray, sheetData);
    QFETCH(qint64, partLimit);
    QFETCH(bool, lyingSize);
    QFETCH(bool, loads);
    QFETCH(QString, error);

    const QString file = path("damaged.xlsx");
    // Raw content bypasses the zip writer. The file is closed at the end of this block, which
    // flushes it before the reader opens it.
    if (!content.isEmpty() || sheetData == "-") {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    } else {
        QMap<QString, QByteArray> parts = sheetData.isEmpty()
            ? xlsxfixture::workbookParts({ { QStringLiteral("Data"), { { 1, 2 } } } }, false)
            : oneSheet(sheetData);
        parts.remove(removedPart);
        QVERIFY(xlsxfixture::writeZip(file, parts));
        if (lyingSize) {
            QFile zip(file);
            QVERIFY(zip.open(QIODevice::ReadWrite));
            QByteArray bytes = zip.readAll();
            understateSize(bytes, "xl/worksheets/sheet1.xml", 1000);
            // readAll() left the position at the end, so without going back the changed archive
            // would be appended to the old one. The length has not changed, so overwriting
            // replaces all of it.
            QVERIFY(zip.seek(0));
            zip.write(bytes);
        }
    }
    QXlsx::Document::Limits limits;
    limits.partBytes = partLimit;
    QXlsx::Document doc(file, limits);
    QCOMPARE(doc.load(), loads);
    // The empty error text after load() shows that the error checked at the end comes from the
    // selection. A failed selection must leave neither a range nor cells behind.
    if (loads) {
        QVERIFY(doc.errorString().isEmpty());
        QVERIFY(!doc.selectSheet(QStringLiteral("Data")));
        QVERIFY(!doc.dimension().isValid());
        QVERIFY(!doc.cellAt(1, 1));
    }
    QVERIFY2(doc.errorString().contains(error), qPrintable(doc.errorString()));
}

void TestQXlsx::selectsOnlyExistingSheets()
{
    const QString file = path("sheets.xlsx");
    QVERIFY(xlsxfixture::writeXlsx(file, { { QStringLiteral("SPNs & PGNs"), { { 1 } } } }));
    QXlsx::Document doc(file);
    QVERIFY(doc.load());
    // Asking for a sheet that does not exist returns false but sets no error text, which lets a
    // caller tell a missing sheet from a damaged one.
    QVERIFY(!doc.selectSheet(QStringLiteral("SPs & PGs")));
    QVERIFY(doc.errorString().isEmpty());
    QVERIFY(doc.selectSheet(QStringLiteral("SPNs & PGNs")));

    // A truncated package loses its central directory.
    QFile whole(file);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(path("cut.xlsx"));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    // Closed here so that the bytes are on disk before the reader opens the file.
    cut.close();
    QXlsx::Document truncated(cut.fileName());
    QVERIFY(!truncated.load());
    QVERIFY(!truncated.errorString().isEmpty());
    QVERIFY(!truncated.selectSheet(QStringLiteral("SPNs & PGNs")));
}

void TestQXlsx::workbookBombsAreRefused_data()
{
    QTest::addColumn<QByteArray>("stringPiece");
    QTest::addColumn<qint64>("strings");
    QTest::addColumn<QByteArray>("sheetPiece");
    QTest::addColumn<qint64>("sheetPieces");
    QTest::addColumn<QString>("error");

    // Each part within the limit of a part (128 MiB), together beyond the
    // workbook's: one MiB of empty elements in the shared strings, 127 in
    // the sheet.
    const QByteArray empty = QByteArray("<x/>").repeated(256 * 1024);
    // 256 * 1024 pieces of 4 bytes make 1 MiB, and 1 + 127 MiB is exactly the 134217728 bytes
    // allowed. The enclosing tags and the other parts push the total over, while the sheet alone
    // stays below the limit of a part.
    QTest::newRow("bytes of all parts") << empty << qint64(1) << empty << qint64(127)
                                        << "The workbook expands to more than the 134217728 bytes this reader accepts "
                                           "(reading its part xl/worksheets/sheet1.xml).";
    // The shared strings and the cells each within the limit of a part.
    QByteArray row = "<row>";
    // 40 cells in each of 25000 rows make 1000000 cells. With the 1500000 shared strings that is
    // 2500000, above the 2097152 allowed, though neither count exceeds it alone.
    for (int c = 0; c < 40; ++c)
        row += "<c t=\"s\"><v>0</v></c>";
    row += "</row>";
    QTest::newRow("cells of all parts") << QByteArray("<si><t>s</t></si>") << qint64(1500000) << row << qint64(25000)
                                        << "The workbook holds more than 2097152 cells and shared strings, more than "
                                           "this reader accepts.";
}

// Loading still succeeds, since the shared strings alone stay within the limits. The refusal comes
// when the sheet is added to them.
void TestQXlsx::workbookBombsAreRefused()
{
    QFETCH(QByteArray, stringPiece);
    QFETCH(qint64, strings);
    QFETCH(QByteArray, sheetPiece);
    QFETCH(qint64, sheetPieces);
    QFETCH(QString, error);

    const QString file = path("bomb.xlsx");
    const QMap<QString, QByteArray> parts = xlsxfixture::workbookParts({ { QStringLiteral("Data"), { { 1 } } } }, true);
    QMap<QString, RepeatedPart> repeated;
    // These two names also occur in `parts`. writeRepeated() then takes the versions given here
    // and leaves the fixture's own out.
    repeated[QStringLiteral("xl/sharedStrings.xml")] = {
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">", stringPiece, strings, "</sst>"
    };
    repeated[QStringLiteral("xl/worksheets/sheet1.xml")] = { kSheetHead + "<sheetData>", sheetPiece, sheetPieces,
                                                             "</sheetData></worksheet>" };
    QVERIFY(writeRepeated(file, parts, repeated));
    // Some hundred megabytes of XML in a file of less than one.
    QVERIFY(QFileInfo(file).size() < 1024 * 1024);

    // The peak is reset and the idle size taken after the file is written, so that the difference
    // belongs to the reader alone.
    const bool peakKnown = processmemory::resetPeak();
    const qint64 idle = processmemory::statusKb("VmRSS");
    {
        QXlsx::Document doc(file);
        QVERIFY2(doc.load(), qPrintable(doc.errorString()));
        QVERIFY(!doc.selectSheet(QStringLiteral("Data")));
        // Compared in full, not by a fragment as in damaged(), because the two limits have
        // different messages and the right one has to apply.
        QCOMPARE(doc.errorString(), error);
        QVERIFY(!doc.cellAt(1, 1));
    }
    // The document is already gone here, but a peak keeps the highest value reached, so what it
    // held still counts. The growth allowed is 200 * 1024 kB, times the factor for small blocks.
    const qint64 peak = processmemory::peakKb(peakKnown);
    if (idle < 0 || peak < 0)
        QSKIP("The memory of the process cannot be read here (/proc/self/status).");
    // Up to two million cells and strings are held before the refusal.
    QVERIFY2(peak - idle < 200 * 1024 * processmemory::kSmallBlockFactor,
             qPrintable(QStringLiteral("idle %1 MB, peak %2 MB").arg(idle / 1024).arg(peak / 1024)));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestQXlsx)
#include "tst_qxlsx.moc"
