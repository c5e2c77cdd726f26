#include "xlsxfixture.h"
#include "xlsxdocument.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using xlsxfixture::Sheet;

namespace {

const QByteArray kSheetHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";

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
    const auto put32 = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((size >> (8 * i)) & 0xFF);
    };
    const auto get16 = [&](qsizetype at) { return int(uchar(zip.at(at))) | (int(uchar(zip.at(at + 1))) << 8); };
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4)) {
        if (zip.mid(at + 30, get16(at + 26)) == entry)
            put32(at + 22);
    }
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        if (zip.mid(at + 46, get16(at + 28)) == entry)
            put32(at + 24);
    }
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

private:
    QString path(const char* name) const { return mDir->filePath(QLatin1String(name)); }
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

void TestQXlsx::readsCells()
{
    QFETCH(bool, sharedStrings);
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
    QCOMPARE(doc.dimension().toString(), QStringLiteral("A1:E3"));
    QCOMPARE(doc.cellAt(1, 1)->readValue().toString(), QStringLiteral("Revised"));
    QCOMPARE(doc.cellAt(1, 3)->value().toString(), QStringLiteral("  blanks  "));
    QCOMPARE(doc.cellAt(1, 3)->cellType(),
             sharedStrings ? QXlsx::Cell::SharedStringType : QXlsx::Cell::InlineStringType);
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

void TestQXlsx::cellKinds()
{
    const QString file = path("kinds.xlsx");
    QMap<QString, QByteArray> parts = xlsxfixture::workbookParts({ { QStringLiteral("Data"), {} } }, true);
    parts[QStringLiteral("xl/sharedStrings.xml")] =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><r><t>rich </t></r><r><t>text</t></r><rPh><t>phonetic</t></rPh></si></sst>";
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
    QVERIFY(doc.selectSheet(QStringLiteral("Data")));
    QCOMPARE(doc.dimension().toString(), QStringLiteral("B7:D9"));

    QVERIFY(xlsxfixture::writeZip(file, oneSheet("<sheetData><row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c>"
                                                 "</row></sheetData>")));
    QXlsx::Document largest(file);
    QVERIFY2(largest.selectSheet(QStringLiteral("Data")), qPrintable(largest.errorString()));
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
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("error");

    const qint64 standard = QXlsx::Document::Limits().partBytes;
    QTest::newRow("text file") << QByteArray("PGN;SPN\n1;2\n") << QString() << QByteArray() << standard << false << false
                               << "no zip archive";
    QTest::newRow("empty file") << QByteArray("") << QString() << QByteArray("-") << standard << false << false
                                << "no zip archive";
    QTest::newRow("no workbook") << QByteArray() << "xl/workbook.xml" << QByteArray() << standard << false << false
                                 << "no part xl/workbook.xml";
    QTest::newRow("no workbook relationships") << QByteArray() << "xl/_rels/workbook.xml.rels" << QByteArray()
                                               << standard << false << false << "no part xl/_rels/workbook.xml.rels";
    QTest::newRow("no worksheet") << QByteArray() << "xl/worksheets/sheet1.xml" << QByteArray() << standard << false << true
                                  << "no part xl/worksheets/sheet1.xml";
    QTest::newRow("malformed sheet") << QByteArray() << QString() << QByteArray("<sheetData><row><c><v>1</row>")
                                     << standard << false << true << "not valid";
    QTest::newRow("cut sheet") << QByteArray() << QString() << QByteArray("<sheetData><row><c><v>1</v></c>")
                               << standard << false << true << "not valid";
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
    QByteArray bomb = "<sheetData>";
    bomb += QByteArray(256 * 1024, ' ');
    bomb += "</sheetData>";
    QTest::newRow("part expanding beyond the limit") << QByteArray() << QString() << bomb << qint64(64 * 1024) << false << true
                                                     << "expands to";
    QTest::newRow("size header understated") << QByteArray() << QString() << bomb << qint64(64 * 1024) << true << true
                                             << "damaged";
}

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
            QVERIFY(zip.seek(0));
            zip.write(bytes);
        }
    }
    QXlsx::Document::Limits limits;
    limits.partBytes = partLimit;
    QXlsx::Document doc(file, limits);
    QCOMPARE(doc.load(), loads);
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
    cut.close();
    QXlsx::Document truncated(cut.fileName());
    QVERIFY(!truncated.load());
    QVERIFY(!truncated.errorString().isEmpty());
    QVERIFY(!truncated.selectSheet(QStringLiteral("SPNs & PGNs")));
}

QTEST_GUILESS_MAIN(TestQXlsx)
#include "tst_qxlsx.moc"
