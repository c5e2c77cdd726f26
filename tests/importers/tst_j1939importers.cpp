/*
 * Feeds three importers for J1939 groups with small inputs and reads the database back:
 * J1939Importer takes a text export, J1939XLSXImporter a workbook and BoatXMLImporter an XML list.
 * The first tests call the parsers for rate, length and position directly, and the import tests
 * build on the same rules. The helpers record and daSheet produce the inputs, run executes an
 * importer on one line of the project, and spnRows and groupText turn the result into strings to
 * compare. Refused inputs must leave the project as it was, which is checked with a dump before
 * and after.
 */
#include "xlsxfixture.h"
#include "boatxmlimporter.h"
#include "cohelper.h"
#include "importrunner.h"
#include "j1939importer.h"
#include "j1939xlsximporter.h"
#include "objectdatabase.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using importrunner::Outcome;
using importrunner::run;

namespace {

// The direction is part of a group's key: the same PGN can exist once for Tx and once for Rx, as
// pgnXmlImport checks with 130306.
constexpr quint8 Tx = ObjectDataBase::DirectionTransmit;
constexpr quint8 Rx = ObjectDataBase::DirectionReceive;

// One record of the digital-annex text export: 30 fields joined by "§".
QString record(const QString& pgn, const QString& label, const QString& acronym, const QString& rate,
               const QString& priority, const QString& position, const QString& spn, const QString& spLabel,
               const QString& length, const QString& document = QStringLiteral("J1939DA"))
{
    // Fields not set below stay empty, but their separators are written, so a complete record has
    // 29 of them. The last field names the document; textImport expects a record of another
    // document to be left out.
    QStringList fields(30);
    fields[0] = QStringLiteral("r");
    fields[4] = pgn;
    fields[5] = label;
    fields[6] = acronym;
    // Puts a known text in the middle of the record, where textFile and brokenInputs_data cut it.
    fields[10] = QStringLiteral("description of ") + label;
    fields[12] = rate;
    fields[14] = priority;
    fields[16] = position;
    fields[17] = spn;
    fields[18] = spLabel;
    fields[19] = length;
    fields[29] = document;
    return fields.join(QChar(0x00A7));
}

// "number name datatype bitsize" of each SPN of a group, in pos order,
// with the pos values checked to count from `firstPos`.
QStringList spnRows(ObjectDataBase& db, quint8 line, quint32 pgn, int firstPos = 0)
{
    QStringList rows;
    int pos = firstPos;
    for (const quint32 number : db.getSPNs(line, pgn, Tx)) {
        ObjectDataBase::SPN spn;
        // pos is compared and counted up only if the data could be read. A mismatch replaces the
        // whole list by one row with the SPN number, so the comparison in the test fails and names
        // the place.
        if (!db.getSPNData(line, pgn, Tx, number, spn) || spn.pos != pos++)
            return { QStringLiteral("bad pos at %1").arg(number) };
        rows << QStringLiteral("%1 %2 %3 %4").arg(number).arg(spn.name).arg(spn.datatype).arg(spn.bitsize);
    }
    return rows;
}

QString groupText(ObjectDataBase& db, quint8 line, quint32 pgn)
{
    ObjectDataBase::PGN group;
    // A missing group gives a text instead of a failure here, so the comparison in the caller
    // reports it.
    if (!db.getPGNData(line, pgn, Tx, group))
        return QStringLiteral("missing");
    return QStringLiteral("%1|%2|%3|%4").arg(group.name).arg(group.priority).arg(group.cycletime_ms).arg(group.inhibittime_ms);
}

// The order of the titles is the order of the cells in daSheet. partsPastTheMessage also relies on
// index 9 being the position and 10 the length.
const QStringList kTitles = { QStringLiteral("Revised"), QStringLiteral("PGN"), QStringLiteral("PG Label"),
                              QStringLiteral("PG Acronym"), QStringLiteral("PG Description"),
                              QStringLiteral("Transmission Rate"), QStringLiteral("Default Priority"),
                              QStringLiteral("SPN"), QStringLiteral("SP Label"), QStringLiteral("SP Position in PG"),
                              QStringLiteral("SP Length") };
// The same columns in the same order under the other names the importer accepts, so daSheet can
// put either list above the same rows.
const QStringList kOtherTitles = { QStringLiteral("Revised"), QStringLiteral("PGN"),
                                   QStringLiteral("Parameter Group Label"), QStringLiteral("Acronym"),
                                   QStringLiteral("PGN Description"), QStringLiteral("Transmission Rate"),
                                   QStringLiteral("Default Priority"), QStringLiteral("SPN"), QStringLiteral("SPN Name"),
                                   QStringLiteral("SPN Position in PGN"), QStringLiteral("SPN Length") };

// Rows of the J1939 sheet below two lines of preamble and the title row.
QList<QVariantList> daSheet(const QStringList& titles)
{
    const QVariant none;
    // The titles are sheet row 3, the first data row is 4 and the last is 12. The row numbers
    // expected in brokenInputs_data and partsPastTheMessage depend on this.
    QList<QVariantList> rows = { { QStringLiteral("Digital Annex") }, {} };
    QVariantList titleRow;
    for (const QString& title : titles)
        titleRow << title;
    rows << titleRow;
    // Starts at byte 3, bit 5, so 2 * 8 + 4 = 20 bits lie free before it. The rate "on request"
    // gives no time, which leaves cycle and inhibit time at 0.
    rows << QVariantList{ none, 61444, QStringLiteral("Example Group"), QStringLiteral("XYZ1"), QString(),
                          QStringLiteral("on request"), 3, 190, QStringLiteral("Engine Speed"), QStringLiteral("3.5"),
                          QStringLiteral("2 bytes") };
    // Later rows of a group may leave out its label, rate and priority, and must not blank what
    // the first row has set. Byte 6 starts at bit 40 and SPN 190 covers the bits 20 to 35, which
    // leaves a gap of 4 bits.
    rows << QVariantList{ none, 61444, none, none, none, none, none, 191, QStringLiteral("Text"), 6,
                          QStringLiteral("Variable - up to 1785 bytes") };
    // Starts at bit 0 although the group is already longer; no filler is expected before it.
    rows << QVariantList{ none, 61444, none, none, none, none, none, 192, QStringLiteral("   "), 1,
                          QStringLiteral("Variable") };
    // The start bit is (38 - 1) * 8 + 4 = 300.
    rows << QVariantList{ none, 65000, QStringLiteral("Far"), QStringLiteral("FAR"), QString(), QStringLiteral("100 ms"),
                          6, 500, QStringLiteral("Far value"), QStringLiteral("38.5"), QStringLiteral("1 byte") };
    // The description points to another document, so xlsxImport expects neither the group nor its
    // SPN.
    rows << QVariantList{ none, 65100, QStringLiteral("Referred"), QStringLiteral("REF"),
                          QStringLiteral("See document J1939-81"), QStringLiteral("1 s"), 6, 600,
                          QStringLiteral("Referred value"), 1, QStringLiteral("1 byte") };
    // Points to another document too, but xlsxImport adds this group beforehand and expects SPN
    // 700 to be stored in it.
    rows << QVariantList{ none, 65200, QStringLiteral("Known"), QStringLiteral("KNW"), QStringLiteral("see document XYZ"),
                          QStringLiteral("1 s"), 6, 700, QStringLiteral("Known value"), 1, QStringLiteral("1 byte") };
    // This row and the next have no usable PGN. Both are passed over without ending the import, as
    // 65300 after them shows.
    rows << QVariantList{ QStringLiteral("no PGN cell"), none, none, none, none, none, none, 701, QStringLiteral("x"), 1,
                          QStringLiteral("1 byte") };
    rows << QVariantList{ none, QStringLiteral("abc"), none, none, none, none, none, 702, QStringLiteral("y"), 1,
                          QStringLiteral("1 byte") };
    rows << QVariantList{ none, 65300, QStringLiteral("Last"), QStringLiteral("LST"), none, QStringLiteral("1 s"), 7, 800,
                          QStringLiteral("Last value"), 1, QStringLiteral("4 bits") };
    return rows;
}

} // namespace

// Each data row starts with a new directory and a newly filled database, so an import does not
// meet the result of another row. textReimportCountsOn runs two imports itself to get that case.
class TestJ1939Importers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cycleAndInhibitTime_data();
    void cycleAndInhibitTime();
    void length_data();
    void length();
    void position_data();
    void position();

    void textImport();
    void textReimportCountsOn();

    void xlsxImport_data();
    void xlsxImport();
    void xlsxColumns_data();
    void xlsxColumns();
    void partsPastTheMessage_data();
    void partsPastTheMessage();

    void pgnXmlImport();

    void brokenInputs_data();
    void brokenInputs();

private:
    QString write(const QString& name, const QByteArray& content);
    QString textFile() ;

    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<ObjectDataBase> mDb;
};

void TestJ1939Importers::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestJ1939Importers::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(importrunner::buildFixture(*mDb));
    QVERIFY(mDb->addNode(255, ObjectDataBase::NODE_DATA_T()));
}

void TestJ1939Importers::cleanup()
{
    // The database is released before the directory with its files is removed.
    mDb.reset();
    mDir.reset();
}

// Returns an empty path if the file cannot be opened or is written short. Empty content is no
// failure, as 0 bytes written equal a size of 0; the rows for empty files need this.
QString TestJ1939Importers::write(const QString& name, const QByteArray& content)
{
    const QString path = mDir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

void TestJ1939Importers::cycleAndInhibitTime_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<int>("cycle");
    QTest::addColumn<int>("inhibit");
    QTest::newRow("milliseconds") << "100 ms" << true << 100 << 7;
    QTest::newRow("seconds") << "1 s" << true << 1000 << 7;
    // 0.25 * 1000 = 250, so the fraction must survive until the unit has been applied.
    QTest::newRow("fraction of a second") << "0.25 sec" << true << 250 << 7;
    // These words turn the time into an inhibit time and leave the cycle time alone.
    QTest::newRow("no faster than") << "no faster than every 50 ms" << true << 7 << 50;
    QTest::newRow("cycle and inhibit") << "100 ms ... 10 ms" << true << 100 << 10;
    // An inhibit time longer than the cycle is not kept, and it becomes 0 rather than staying at
    // the old 7.
    QTest::newRow("inhibit above cycle") << "50 ms ... 100 ms" << true << 50 << 0;
    // With three times nothing is taken, not even the first two.
    QTest::newRow("three times") << "10 ms 20 ms 30 ms" << false << 7 << 7;
    QTest::newRow("on request") << "on request" << false << 7 << 7;
    // A number without a unit behind it is no time.
    QTest::newRow("number at the end") << "every 100" << false << 7 << 7;
    // The low 16 bits are kept: 70000 - 65536 = 4464.
    QTest::newRow("beyond 16 bits") << "70000 ms" << true << 70000 % 65536 << 7;
    QTest::newRow("no integer holds it") << "1e300 s" << true << 0 << 7;
}

void TestJ1939Importers::cycleAndInhibitTime()
{
    QFETCH(QString, rate);
    QFETCH(bool, recognised);
    QFETCH(int, cycle);
    QFETCH(int, inhibit);
    // No rate in the table contains a time of 7, so a 7 afterwards shows that the parser did not
    // touch the value.
    quint16 c = 7;
    quint16 i = 7;
    QCOMPARE(J1939Importer::getCycleTimeAndInhibitTime(c, i, rate), recognised);
    QCOMPARE(int(c), cycle);
    QCOMPARE(int(i), inhibit);
}

void TestJ1939Importers::length_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("variable");
    QTest::newRow("bytes") << "2 bytes" << 16 << false;
    QTest::newRow("one byte") << "1 byte" << 8 << false;
    QTest::newRow("bits") << "4 bits" << 4 << false;
    QTest::newRow("hexadecimal") << "0x10 bits" << 16 << false;
    // With a word after the unit the number is taken as bits, 2 and not 16.
    QTest::newRow("bytes after more words") << "2 bytes each" << 2 << false;
    // The maximum counts, 1785 * 8 = 14280, and the flag marks the length as variable.
    QTest::newRow("variable with maximum") << "Variable - up to 1785 bytes" << 14280 << true;
    QTest::newRow("maximum with thousands blank") << "Variable - up to 1 785 bytes" << 14280 << true;
    // Without a maximum the length is 0 and the flag stays false, so the flag alone does not tell
    // whether a text says "Variable".
    QTest::newRow("variable") << "Variable" << 0 << false;
}

void TestJ1939Importers::length()
{
    QFETCH(QString, text);
    QFETCH(int, bits);
    QFETCH(bool, variable);
    bool isVariable = false;
    QCOMPARE(int(J1939Importer::getLength(text, isVariable)), bits);
    QCOMPARE(isVariable, variable);
}

void TestJ1939Importers::position_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::newRow("1") << "1" << 0;
    QTest::newRow("2") << "2" << 8;
    // Byte and bit both count from 1: (3 - 1) * 8 + (5 - 1) = 20.
    QTest::newRow("3.5") << "3.5" << 20;
    QTest::newRow("1-2") << "1-2" << 0;
    QTest::newRow("5-8") << "5-8" << 32;
    QTest::newRow("2.1,3") << "2.1,3" << 8;
    // In a range the first position decides: (4 - 1) * 8 + (1 - 1) = 24.
    QTest::newRow("4.1-5.8") << "4.1-5.8" << 24;
    QTest::newRow("5-6.4") << "5-6.4" << 32;
    QTest::newRow("letters") << "a" << 0;
    // One byte before the start would be -8, which is 65528 in 16 bits. partsPastTheMessage covers
    // how an import treats an empty position.
    QTest::newRow("empty") << "" << 65528;
}

void TestJ1939Importers::position()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QCOMPARE(int(J1939Importer::getPosition(text)), start);
}

QString TestJ1939Importers::textFile()
{
    QStringList lines;
    // The title record has text where numbers are expected and must not produce a group.
    lines << record(QStringLiteral("PGN"), QStringLiteral("PG Label"), QStringLiteral("PG Acronym"),
                    QStringLiteral("Transmission Rate"), QStringLiteral("Default Priority"),
                    QStringLiteral("SP Position in PG"), QStringLiteral("SPN"), QStringLiteral("SP Label"),
                    QStringLiteral("SP Length"), QStringLiteral("Document"));
    // The leading # makes the line a comment, so 62000 must not turn up in the database.
    lines << QStringLiteral("#") + record(QStringLiteral("62000"), QStringLiteral("Comment"), QStringLiteral("C"),
                                          QString(), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1"),
                                          QStringLiteral("Commented"), QStringLiteral("1 byte"));
    // The blanks around the label are expected to be removed.
    lines << record(QStringLiteral("61444"), QStringLiteral("Example Group"), QStringLiteral("XYZ1"),
                    QStringLiteral("on request"), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("190"),
                    QStringLiteral(" Engine Speed "), QStringLiteral("2 bytes"));
    // 0xBF is 191, so SPN numbers may be hexadecimal. SPN 190 fills the bytes 3 and 4, and this
    // one follows at byte 5 without a filler.
    lines << record(QStringLiteral("61444"), QString(), QString(), QString(), QString(), QStringLiteral("5"),
                    QStringLiteral("0xBF"), QStringLiteral("Text"), QStringLiteral("Variable - up to 1785 bytes"));
    // Belongs to a document other than J1939DA, so SPN 192 must not be stored although its group
    // is.
    lines << record(QStringLiteral("61444"), QString(), QString(), QString(), QString(), QStringLiteral("1"),
                    QStringLiteral("192"), QStringLiteral("Other document"), QStringLiteral("1 byte"),
                    QStringLiteral("J1939-71"));
    // Bit 2 of byte 1 leaves one free bit, and the SPN then covers the bits 1 to 8.
    lines << record(QStringLiteral("65000"), QStringLiteral("Second"), QStringLiteral("SEC"), QStringLiteral("100 ms"),
                    QStringLiteral("6"), QStringLiteral("1.2"), QStringLiteral("500"), QStringLiteral("Speed Value"),
                    QStringLiteral("1 byte"));
    // A line break inside the description field splits this record.
    const QString broken = record(QStringLiteral("65000"), QString(), QString(), QString(), QString(),
                                  QStringLiteral("3.3"), QStringLiteral("501"), QStringLiteral("Second value"),
                                  QStringLiteral("1 byte"));
    // The word "description" has 11 letters, so the first line ends after it and the second starts
    // with " of ". The importer has to join both to get the 30 fields. SPN 501 starts at bit 18, 9
    // bits after the end of SPN 500.
    const int cut = broken.indexOf(QStringLiteral("description of"));
    lines << broken.left(cut + 11) << broken.mid(cut + 11);
    // Has the same label as SPN 500, so both would get the same C name; textImport checks the
    // suffix that keeps them apart.
    lines << record(QStringLiteral("65100"), QStringLiteral("Third"), QStringLiteral("THD"),
                    QStringLiteral("no faster than every 50 ms"), QStringLiteral("7"), QStringLiteral("1"),
                    QStringLiteral("600"), QStringLiteral("Speed Value"), QStringLiteral("4 bits"));
    // mid(1) applies to the record and drops its leading "r", so the line starts with " #". A #
    // after a blank is no comment mark here, and textImport expects this group.
    lines << QStringLiteral(" #") + record(QStringLiteral("65200"), QStringLiteral("Lead"), QStringLiteral("LD"),
                                           QStringLiteral("1 s"), QStringLiteral("6"), QStringLiteral("1"),
                                           QStringLiteral("700"), QStringLiteral("Lead blank"), QStringLiteral("1 byte"))
                                        .mid(1);
    lines << QString() << QStringLiteral("   ");
    // The only SPN has no label and is not stored, which leaves the group empty, so it must be
    // gone after the import. The next record repeats this at the very end of the file, where no
    // later group follows.
    lines << record(QStringLiteral("65300"), QStringLiteral("Empty"), QStringLiteral("EMP"), QString(),
                    QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("800"), QString(), QStringLiteral("1 byte"));
    lines << record(QStringLiteral("65400"), QStringLiteral("Empty last"), QStringLiteral("EML"), QString(),
                    QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("900"), QString(), QStringLiteral("1 byte"));
    return write(QStringLiteral("da.csv"), lines.join(QLatin1Char('\n')).toUtf8());
}

void TestJ1939Importers::textImport()
{
    // A receive group of a number that the file empties goes too.
    ObjectDataBase::PGN receive;
    receive.direction = Rx;
    QVERIFY(mDb->addPGN(255, 65400, receive));

    J1939Importer importer;
    const Outcome outcome = run(importer, mDb.get(), textFile(), 255);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.errors.join('\n')));
    QCOMPARE(outcome.progress100, 1);
    QVERIFY(outcome.errors.isEmpty());

    // Only the groups that got an SPN are left: 62000 was a comment, and 65300 and 65400 ended up
    // empty.
    QCOMPARE(mDb->getPGNs(255, 0), (QList<quint32>{ 61444, 65000, 65100, 65200 }));
    QCOMPARE(groupText(*mDb, 255, 61444), QStringLiteral("XYZ1 Example Group|3|0|0"));
    QCOMPARE(groupText(*mDb, 255, 65000), QStringLiteral("SEC Second|6|100|0"));
    QCOMPARE(groupText(*mDb, 255, 65100), QStringLiteral("THD Third|7|0|50"));
    QCOMPARE(groupText(*mDb, 255, 65200), QStringLiteral("LD Lead|6|1000|0"));

    // Position 3 after nothing: a 16-bit filler first. The maximum of a
    // variable length stays in the bit size.
    QCOMPARE(spnRows(*mDb, 255, 61444),
             (QStringList{ "10000 dummy16 6 0", "190 Engine Speed 6 0", "191 Text 10 14280" }));
    // Gaps of one bit are filled, and a gap of 9 bits by fillers of 8 and 1.
    QCOMPARE(spnRows(*mDb, 255, 65000), (QStringList{ "10000 dummy1 1 0", "500 Speed Value 5 0", "10001 dummy8 5 0",
                                                      "10002 dummy1 1 0", "501 Second value 5 0" }));
    ObjectDataBase::SPN spn;
    QVERIFY(mDb->getSPNData(255, 65000, Tx, 500, spn));
    // The C name is the label in lower case without blanks. The same label in a later group gets
    // the group number in hex appended: 65100 is 0xFE4C.
    QCOMPARE(spn.varname, QStringLiteral("speedvalue"));
    QCOMPARE(int(spn.implementation), 2);
    QCOMPARE(spn.defaultvalue, QStringLiteral("0"));
    QVERIFY(mDb->getSPNData(255, 65100, Tx, 600, spn));
    QCOMPARE(spn.varname, QStringLiteral("speedvalue_fe4c"));
    QCOMPARE(int(spn.datatype), 102);
    // Filler numbers start at 10000 in each group, so 61444 and 65000 both have one and the group
    // is needed to tell them apart.
    QVERIFY(mDb->getSPNData(255, 65000, Tx, 10000, spn));
    QCOMPARE(spn.varname, QStringLiteral("dummy1"));
    QCOMPARE(importrunner::staleCounts(*mDb), QStringList{});
}

void TestJ1939Importers::textReimportCountsOn()
{
    const QString path = textFile();
    J1939Importer first;
    QVERIFY(run(first, mDb.get(), path, 255).succeeded);
    J1939Importer second;
    QVERIFY(run(second, mDb.get(), path, 255).succeeded);
    // The first run stores the positions 0 to 2 and the second run leaves the same three SPNs at 3
    // to 5. A reimport thus keeps the order but not the values of pos.
    QCOMPARE(spnRows(*mDb, 255, 61444, 3),
             (QStringList{ "10000 dummy16 6 0", "190 Engine Speed 6 0", "191 Text 10 14280" }));
}

void TestJ1939Importers::xlsxImport_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("sharedStrings");
    QTest::newRow("SPs & PGs") << "SPs & PGs" << kTitles << true;
    QTest::newRow("SPNs & PGNs, other titles") << "SPNs & PGNs" << kOtherTitles << false;
}

// Sheet name, titles and the way strings are stored differ between the two rows, but the result
// must be the same. Filler names follow another rule than in the text import: dummy1 is 19 bits
// long here, while dummy16 there has 16 bits, so the name does not give the length.
void TestJ1939Importers::xlsxImport()
{
    QFETCH(QString, sheet);
    QFETCH(QStringList, titles);
    QFETCH(bool, sharedStrings);
    const QString path = mDir->filePath(QStringLiteral("da.xlsx"));
    // The Notes sheet comes first, so the importer must find the right sheet by its name and not
    // by its place.
    QVERIFY(xlsxfixture::writeXlsx(path, { { QStringLiteral("Notes"), { { QStringLiteral("x") } } },
                                           { sheet, daSheet(titles) } },
                                   sharedStrings));
    // Exists before the import with priority and times of 0. These must stay, although the sheet
    // has its own label, rate and priority for 65200.
    ObjectDataBase::PGN known;
    known.name = QStringLiteral("Known before");
    known.direction = Tx;
    QVERIFY(mDb->addPGN(255, 65200, known));

    J1939XLSXImporter importer;
    const Outcome outcome = run(importer, mDb.get(), path, 255);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.errors.join('\n')));
    QCOMPARE(outcome.progress100, 1);

    QCOMPARE(mDb->getPGNs(255, 0), (QList<quint32>{ 61444, 65000, 65200, 65300 }));
    QCOMPARE(groupText(*mDb, 255, 61444), QStringLiteral("XYZ1 Example Group|3|0|0"));
    QCOMPARE(groupText(*mDb, 255, 65000), QStringLiteral("FAR Far|6|100|0"));
    QCOMPARE(groupText(*mDb, 255, 65200), QStringLiteral("Known before|0|0|0"));
    QCOMPARE(groupText(*mDb, 255, 65300), QStringLiteral("LST Last|7|1000|0"));
    // Start bit 20: fillers of 19 and 1 bits; a label of blanks is a name.
    QCOMPARE(spnRows(*mDb, 255, 61444),
             (QStringList{ "10000 dummy1 117 0", "10001 dummy0 1 0", "190 Engine Speed 6 0", "10002 dummy0 102 0",
                           "191 Text 121 14280", "192     121 0" }));
    // A gap of 300 bits is one octet-string filler that keeps its length.
    QCOMPARE(spnRows(*mDb, 255, 65000), (QStringList{ "10000 dummy0 10 300", "500 Far value 5 0" }));
    QVERIFY(mDb->getSPNs(255, 65100, Tx).isEmpty());
    QCOMPARE(spnRows(*mDb, 255, 65200), QStringList{ "700 Known value 5 0" });
    QCOMPARE(spnRows(*mDb, 255, 65300), QStringList{ "800 Last value 102 0" });
    ObjectDataBase::SPN spn;
    QVERIFY(mDb->getSPNData(255, 61444, Tx, 190, spn));
    QCOMPARE(spn.varname, QStringLiteral("enginespeed"));
    QCOMPARE(importrunner::staleCounts(*mDb), QStringList{});
}

void TestJ1939Importers::partsPastTheMessage_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("refusal");  // empty: the SPN is imported
    // The placeholder takes the reason; partsPastTheMessage puts the record, the SPN and the group
    // in front of it.
    const QString beyond = QStringLiteral("%1, beyond the 14280 bits (1785 bytes) of a J1939 message.");
    for (const bool xlsx : {false, true}) {
        const char* format = xlsx ? "XLSX" : "text";
        // 4294967295 * 8 = 34359738360 bits no longer fit into 32 bits, so the end of the range
        // has to be computed with wider numbers.
        QTest::addRow("%s: 4294967295 bytes", format)
            << xlsx << "1" << "4294967295 bytes" << beyond.arg("it takes the bits 0 to 34359738359");
        // The number is above 4294967295, so the note gives no bit range and says that the length
        // cannot be counted.
        QTest::addRow("%s: a length beyond 32 bits", format)
            << xlsx << "1" << "99999999999 bits" << beyond.arg("its length has more bits than 32 bits can count");
        // The start is (99999999 - 1) * 8 = 799999984. The end comes from the length of one byte
        // and not from the second number of the range.
        QTest::addRow("%s: position 99999999-100000000", format)
            << xlsx << "99999999-100000000" << "1 byte" << beyond.arg("it takes the bits 799999984 to 799999991");
        // Byte 1786 starts at 1785 * 8 = 14280, the first bit outside. Byte 1785 in a later row
        // ends at bit 14279 and is accepted.
        QTest::addRow("%s: the byte after the message", format)
            << xlsx << "1786" << "1 byte" << beyond.arg("it takes the bits 14280 to 14287");
        QTest::addRow("%s: no position", format)
            << xlsx << "" << "1 byte" << beyond.arg("its position lies before the first byte");
        // Bytes count from 1, so byte 0 is refused in the same way as an empty position.
        QTest::addRow("%s: byte 0", format) << xlsx << "0.1" << "1 bit" << beyond.arg("its position lies before the first byte");
        // Starts at bit 8 and ends at 8 + 1786 * 8 - 1 = 14295.
        QTest::addRow("%s: a variable length above the longest message", format)
            << xlsx << "2" << "Variable - up to 1786 bytes" << beyond.arg("it takes the bits 8 to 14295");
        QTest::addRow("%s: the last byte of the message", format) << xlsx << "1785" << "1 byte" << QString();
        // Accepted although its maximum would end at bit 14287: a variable length may have the
        // full 1785 bytes even when it starts at byte 2.
        QTest::addRow("%s: the longest variable length after a byte", format)
            << xlsx << "2" << "Variable - up to 1785 bytes" << QString();
    }
}

// A parameter that would lie beyond the longest J1939 message is left out
// with a note naming its record; no filler is written for it.
void TestJ1939Importers::partsPastTheMessage()
{
    QFETCH(bool, xlsx);
    QFETCH(QString, position);
    QFETCH(QString, length);
    QFETCH(QString, refusal);

    Outcome outcome;
    // Hides the function of the same name, hence the ::record calls below.
    QString record;
    if (xlsx) {
        // Keeps the preamble, the titles and the first data row. Index 3 is sheet row 4; its SPN
        // 190 is moved to byte 1 with a length of one byte, and the probe follows as row 5.
        QList<QVariantList> rows = daSheet(kTitles).mid(0, 4);
        rows[3][9] = QStringLiteral("1");
        rows[3][10] = QStringLiteral("1 byte");
        rows << QVariantList{ QVariant(), 61444, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 191,
                              QStringLiteral("Probe"), position, length };
        const QString path = mDir->filePath(QStringLiteral("past.xlsx"));
        QVERIFY(xlsxfixture::writeXlsx(path, { { QStringLiteral("SPs & PGs"), rows } }));
        J1939XLSXImporter importer;
        outcome = run(importer, mDb.get(), path, 255);
        record = QStringLiteral("row 5");
    } else {
        const QStringList lines{
            ::record(QStringLiteral("61444"), QStringLiteral("Example Group"), QStringLiteral("XYZ1"),
                         QStringLiteral("on request"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("190"),
                         QStringLiteral("Engine Speed"), QStringLiteral("1 byte")),
            ::record(QStringLiteral("61444"), QString(), QString(), QString(), QString(), position,
                         QStringLiteral("191"), QStringLiteral("Probe"), length)};
        J1939Importer importer;
        outcome = run(importer, mDb.get(), write(QStringLiteral("past.txt"), lines.join('\n').toUtf8()), 255);
        record = QStringLiteral("line 2");
    }
    // Leaving out a parameter does not make the import fail; the note about it is expected in the
    // log.
    QVERIFY2(outcome.succeeded, qPrintable(outcome.errors.join('\n')));
    const QStringList spns = spnRows(*mDb, 255, 61444);
    if (refusal.isEmpty()) {
        QVERIFY(outcome.log.isEmpty());
        // Fillers may stand before the probe, for example up to byte 1785, so only the last row is
        // compared.
        QVERIFY2(spns.last().startsWith(QLatin1String("191 Probe")), qPrintable(spns.join('\n')));
        return;
    }
    QCOMPARE(outcome.log, QStringList{QStringLiteral("%1: SPN 191 (Probe) of PGN 61444 is left out: %2")
                                          .arg(record, refusal)});
    QCOMPARE(spns, QStringList{"190 Engine Speed 5 0"});
}

void TestJ1939Importers::xlsxColumns_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("replacement"); // empty: the column is left out
    QTest::addColumn<QString>("title2");
    QTest::addColumn<QString>("missing");      // empty: the import succeeds

    // The description column may be missing alone. Once a required column is missing too, the
    // message lists both, as the row "neither" shows.
    QTest::newRow("no description column") << "PG Description" << "" << "" << "";
    QTest::newRow("no rate column") << "Transmission Rate" << "" << "" << "Transmission Rate";
    QTest::newRow("neither") << "Transmission Rate" << "" << "PG Description"
                             << "PG Description, PGN Description, Transmission Rate";
    // Titles must match exactly: another case or a trailing blank makes the column count as
    // missing. The message then names both accepted titles of that column.
    QTest::newRow("other case") << "PG Label" << "pg label" << "" << "PG Label, Parameter Group Label";
    QTest::newRow("trailing blank") << "PG Label" << "PG Label " << "" << "PG Label, Parameter Group Label";
    // Changing "Revised" keeps the title row from being recognised, so the columns are all
    // reported although their own titles are still there.
    QTest::newRow("no title row") << "Revised" << "Revision" << ""
                                  << "Default Priority, PG Acronym, Acronym, PG Description, PGN Description, PG Label, "
                                     "Parameter Group Label, PGN, SP Label, SPN Name, SP Length, SPN Length, "
                                     "SP Position in PG, SPN Position in PGN, SPN, Transmission Rate";
}

void TestJ1939Importers::xlsxColumns()
{
    QFETCH(QString, title);
    QFETCH(QString, replacement);
    QFETCH(QString, title2);
    QFETCH(QString, missing);

    QList<QVariantList> rows = daSheet(kTitles);
    for (const QString& changed : { title, title2 }) {
        // Looked up again for the second title, because removing the first column shifts the ones
        // behind it.
        const int column = int(rows.at(2).indexOf(changed));
        if (changed.isEmpty() || column < 0)
            continue;
        for (QVariantList& row : rows) {
            // The preamble rows are shorter than the title row and may have no cell in this
            // column.
            if (column >= row.size())
                continue;
            // A replacement changes the title cell alone, and the data cells of the column keep
            // their values. title2 is removed in either case.
            if (!replacement.isEmpty() && changed == title)
                row[column] = row.at(column).toString() == title ? QVariant(replacement) : row.at(column);
            else
                row.removeAt(column);
        }
    }
    const QString path = mDir->filePath(QStringLiteral("columns.xlsx"));
    QVERIFY(xlsxfixture::writeXlsx(path, { { QStringLiteral("SPs & PGs"), rows } }));
    const auto before = importrunner::dumpDatabase(*mDb);

    J1939XLSXImporter importer;
    const Outcome outcome = run(importer, mDb.get(), path, 1);
    QCOMPARE(outcome.progress100, 1);
    if (missing.isEmpty()) {
        QVERIFY2(outcome.succeeded, qPrintable(outcome.errors.join('\n')));
        // Without the description the rule on other documents cannot apply.
        QVERIFY(mDb->existsPGN(1, 65100, Tx));
        return;
    }
    QVERIFY(!outcome.succeeded);
    QCOMPARE(outcome.errors,
             QStringList{ QStringLiteral("Error in parsing XLSX file. The following columns could not be found: \n")
                          + missing });
    QCOMPARE(importrunner::difference(before, importrunner::dumpDatabase(*mDb)), QString());
}

namespace {

// The order of the elements matters here. In 0x1FD03, which is 130307, the name of Late comes
// after its BitLength, and NoLength has no length at all; in the last group the PGN follows the
// description. pgnXmlImport expects an SPN without a name, no SPN and no group for these. The
// Description inside the field Speed must not replace the name of its group.
const QByteArray kPgnXml = R"(<?xml version="1.0" encoding="utf-8"?>
<PGNDefinitions Version="0.1">
  <PGNs>
    <PGNInfo>
      <PGN>130306</PGN>
      <Id>exampleData</Id>
      <Description>Example Data</Description>
      <RepeatingFields>0</RepeatingFields>
      <Fields>
        <Field><Order>1</Order><Name>Reserved</Name><BitLength>8</BitLength><BitOffset>0</BitOffset><Signed>false</Signed></Field>
        <Field><Order>2</Order><Name>Speed</Name><Description>m/s</Description><BitLength>16</BitLength><Signed>false</Signed></Field>
        <Field><Order>3</Order><Name>Angle</Name><Signed>true</Signed><BitLength>16</BitLength></Field>
        <Field><Order>4</Order><Name>Count</Name><BitLength>32</BitLength></Field>
      </Fields>
    </PGNInfo>
    <PGNInfo>
      <PGN>0x1FD03</PGN>
      <Description>Hex Group</Description>
      <Fields>
        <Field><Name>Big</Name><BitLength>64</BitLength></Field>
        <Field><Name>Two</Name><BitLength>2</BitLength></Field>
        <Field><Name>Twelve</Name><BitLength>12</BitLength></Field>
        <Field><BitLength>8</BitLength><Name>Late</Name></Field>
        <Field><Name>NoLength</Name></Field>
        <Field><Name>Next</Name><BitLength>4</BitLength></Field>
      </Fields>
    </PGNInfo>
    <PGNInfo>
      <PGN>130308</PGN>
      <Description>Nine</Description>
      <Fields><Field><Name>Odd</Name><BitLength>9</BitLength></Field></Fields>
    </PGNInfo>
    <PGNInfo>
      <Description>No number yet</Description>
      <PGN>130309</PGN>
      <Fields><Field><Name>Lost</Name><BitLength>8</BitLength></Field></Fields>
    </PGNInfo>
  </PGNs>
</PGNDefinitions>
)";

} // namespace

void TestJ1939Importers::pgnXmlImport()
{
    ObjectDataBase::PGN before;
    // The struct is added twice with a different direction. Both groups must outlast the import,
    // the second one although the file has a group of the same number.
    before.direction = Tx;
    QVERIFY(mDb->addPGN(255, 65000, before)); // empty, not in the file
    before.direction = Rx;
    QVERIFY(mDb->addPGN(255, 130306, before));

    BoatXMLImporter importer;
    const Outcome outcome = run(importer, mDb.get(), write(QStringLiteral("pgns.bxml"), kPgnXml), 255);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.errors.join('\n')));
    QCOMPARE(outcome.progress100, 1);

    // The group with a 9-bit field goes; the groups the file did not write stay.
    QCOMPARE(mDb->getPGNs(255, Tx), (QList<quint32>{ 65000, 130306, 130307 }));
    QVERIFY(mDb->existsPGN(255, 130306, Rx));
    QCOMPARE(groupText(*mDb, 255, 130306), QStringLiteral("Example Data|0|0|0"));
    QCOMPARE(groupText(*mDb, 255, 130307), QStringLiteral("Hex Group|0|0|0"));

    // The slot goes with the data type: 5, 6, 7 and 27 have 54 - 1 = 53 up to 56 in turn, and 100,
    // 102 and 109 share 52. The numbers count the stored SPNs and not the Order elements: Angle is
    // not stored, so Count is 3 and not 4.
    struct Expected
    {
        quint32 pgn;
        quint32 number;
        const char* name;
        int datatype;
        int slot;
        int implementation;
        const char* varname;
    };
    const QList<Expected> expected = {
        { 130306, 1, "Reserved", 5, 53, 0, "" },  { 130306, 2, "Speed", 6, 54, 2, "speed" },
        { 130306, 3, "Count", 7, 55, 2, "count" }, { 130307, 1, "Big", 27, 56, 2, "big" },
        { 130307, 2, "Two", 100, 52, 2, "two" },   { 130307, 3, "Twelve", 109, 52, 2, "twelve" },
        // A field without a name still gets a C identifier.
        { 130307, 4, "", 5, 53, 2, "v" },          { 130307, 5, "Next", 102, 52, 2, "next" },
    };
    QCOMPARE(mDb->getSPNs(255, 130306, Tx), (QList<quint32>{ 1, 2, 3 }));
    // The loop below only finds SPNs that are missing or wrong, so the list and the count are
    // checked first to catch extra ones.
    QCOMPARE(mDb->getSPNs(255, 130307, Tx).size(), 5);
    for (const Expected& e : expected) {
        ObjectDataBase::SPN spn;
        QVERIFY2(mDb->getSPNData(255, e.pgn, Tx, e.number, spn), e.name);
        QCOMPARE(spn.name, QLatin1String(e.name));
        // pos is 0 for each SPN of this import, so it gives no order here, unlike after a text or
        // sheet import.
        QCOMPARE(int(spn.pos), 0);
        QCOMPARE(int(spn.datatype), e.datatype);
        QCOMPARE(int(spn.slot_df), e.slot);
        QCOMPARE(int(spn.implementation), e.implementation);
        QCOMPARE(spn.varname, QLatin1String(e.varname));
        // The length of the data type is stored here, where the text import leaves 0 for an 8-bit
        // or 16-bit type.
        QCOMPARE(int(spn.bitsize), int(COHelper::getDataLengthBits(quint16(e.datatype))));
    }
    QCOMPARE(importrunner::staleCounts(*mDb), QStringList{});
}

void TestJ1939Importers::brokenInputs_data()
{
    QTest::addColumn<QString>("importer");
    QTest::addColumn<QString>("name");
    // For the workbook rows a text starting with "sheet:" is no file content but tells
    // brokenInputs which workbook to build.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error"); // a part of the last error text

    static const char binary[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x01\x02 more bytes";
    // The size is taken from the array because the data contains null bytes; minus 1 drops the
    // closing null of the literal.
    const QByteArray png(binary, sizeof(binary) - 1);

    const QString good = record(QStringLiteral("61444"), QStringLiteral("G"), QStringLiteral("G"), QString(),
                                QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A"),
                                QStringLiteral("1 byte"));
    // Ends before the description, so the remaining fields are missing. The complete record placed
    // ahead of it must not be imported either.
    const QString cut = good.left(good.indexOf(QStringLiteral("description")));
    QTest::newRow("text: binary") << "text" << "da.csv" << png << "is not a text file";
    QTest::newRow("text: truncated record") << "text" << "da.csv" << (good + QLatin1Char('\n') + cut).toUtf8()
                                            << "ends inside a record";
    QTest::newRow("text: no annex records") << "text" << "da.csv" << QByteArray("BO_ 100 X: 8 A\n") << "holds no record";
    QTest::newRow("text: empty") << "text" << "da.csv" << QByteArray() << "holds no record";
    // A PGN has 18 bits: a larger one is refused, not cut or dropped.
    const auto withPgn = [](const char* pgn) {
        return record(QLatin1String(pgn), QStringLiteral("G"), QStringLiteral("G"), QString(), QStringLiteral("3"),
                      QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("1 byte"));
    };
    QTest::newRow("text: PGNs above 18 bits")
        << "text" << "da.csv"
        << (withPgn("61444") + QLatin1Char('\n') + withPgn("262144") + QLatin1Char('\n') + withPgn("61445")
            + QLatin1Char('\n') + withPgn("99999999999999999999"))
               .toUtf8()
        << "da.csv is not imported: PGNs larger than the largest PGN 262143 (0x3ffff) in line 2 (PGN 262144), "
           "line 4 (PGN 99999999999999999999).";

    QTest::newRow("xlsx: text file") << "xlsx" << "da.xlsx" << QByteArray("PGN;SPN\n61444;190\n") << "no zip archive";
    QTest::newRow("xlsx: binary") << "xlsx" << "da.xlsx" << png << "no zip archive";
    // The name is close to an accepted one, but "and" in place of "&" makes it a different sheet.
    QTest::newRow("xlsx: neither sheet") << "xlsx" << "da.xlsx" << QByteArray("sheet:SPNs and PGNs")
                                         << "Error in parsing XLSX file.\nSPs & PGs table does not exist in file";
    QTest::newRow("xlsx: damaged sheet") << "xlsx" << "da.xlsx" << QByteArray("sheet:-")
                                         << "Error in parsing XLSX file.\nThe part xl/worksheets/sheet1.xml";
    // daSheet has 12 rows, so the two added ones are 13 and 14. 4294967296 would become 0 if it
    // were cut to 32 bits.
    QTest::newRow("xlsx: PGNs above 18 bits") << "xlsx" << "da.xlsx" << QByteArray("sheet:large PGNs")
                                              << "is not imported: PGNs larger than the largest PGN 262143 (0x3ffff) "
                                                 "in row 13 (PGN 262144), row 14 (PGN 4294967296).";

    // Searching from offset 300 skips the first PGNInfo, so the text ends after one complete
    // group, which must not be stored.
    QTest::newRow("xml: truncated") << "xml" << "p.bxml" << kPgnXml.left(kPgnXml.indexOf("<PGNInfo>", 300))
                                    << "Premature end of document";
    // The replacement works on a copy, as kPgnXml is const and other tests need it unchanged.
    QTest::newRow("xml: not well-formed") << "xml" << "p.bxml" << QByteArray(kPgnXml).replace("</Fields>", "</Field>")
                                          << "line";
    QTest::newRow("xml: element inside a text") << "xml" << "p.bxml"
                                                << QByteArray("<a><PGNInfo><PGN>1<b/></PGN></PGNInfo></a>") << "line 1";
    // Well-formed XML without a parameter group is an error and not an empty import.
    QTest::newRow("xml: wrong root element") << "xml" << "p.bxml"
                                             << QByteArray("<ISO15745ProfileContainer><CANopenFDDataObject index=\"1000\"/>"
                                                           "</ISO15745ProfileContainer>")
                                             << "holds no parameter group";
    QTest::newRow("xml: binary") << "xml" << "p.bxml" << png << "line 1";
    QTest::newRow("xml: empty") << "xml" << "p.bxml" << QByteArray() << "Premature end of document";
    // 0x40000 is 262144 and 0x100000000 needs 33 bits. The message repeats the numbers as the file
    // writes them, and the valid group 130306 is refused along with them.
    QTest::newRow("xml: PGNs above 18 bits")
        << "xml" << "p.bxml"
        << QByteArray("<PGNDefinitions>\n"
                      "<PGNInfo><PGN>130306</PGN><Description>Kept</Description><Fields><Field><Name>A</Name>"
                      "<BitLength>8</BitLength></Field></Fields></PGNInfo>\n"
                      "<PGNInfo><PGN>0x40000</PGN><Description>Wide</Description><Fields><Field><Name>B</Name>"
                      "<BitLength>8</BitLength></Field></Fields></PGNInfo>\n"
                      "<PGNInfo><PGN>0x100000000</PGN><Description>Wider</Description></PGNInfo>\n"
                      "</PGNDefinitions>")
        << "p.bxml is not imported: PGNs larger than the largest PGN 262143 (0x3ffff) in line 3 (PGN 0x40000), "
           "line 4 (PGN 0x100000000).";
}

void TestJ1939Importers::brokenInputs()
{
    QFETCH(QString, importer);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    // For the "sheet:" rows this first writes the marker text itself; the workbook built below
    // then goes to the same path.
    QString path = write(name, content);
    QVERIFY(!path.isEmpty());
    // The two exact markers must be tested before the prefix, which would otherwise take "-" or
    // "large PGNs" as the name of a sheet.
    if (content == "sheet:-") {
        QMap<QString, QByteArray> parts = xlsxfixture::workbookParts({ { QStringLiteral("SPs & PGs"), daSheet(kTitles) } });
        // Cuts the end of the sheet's XML before the archive is written, so the zip itself is
        // complete and the error has to come from reading the sheet.
        parts[QStringLiteral("xl/worksheets/sheet1.xml")].chop(40);
        QVERIFY(xlsxfixture::writeZip(path, parts));
    } else if (content == "sheet:large PGNs") {
        QList<QVariantList> rows = daSheet(kTitles);
        const QVariant none;
        rows << QVariantList{ none, 262144, QStringLiteral("Wide"), QStringLiteral("WID"), none, QStringLiteral("1 s"), 6,
                              900, QStringLiteral("Wide value"), 1, QStringLiteral("1 byte") };
        // This PGN is stored as text and the one above as a number; both must be noticed.
        rows << QVariantList{ none, QStringLiteral("4294967296"), QStringLiteral("Wider"), QStringLiteral("WDR"), none,
                              QStringLiteral("1 s"), 6, 901, QStringLiteral("Wider value"), 1, QStringLiteral("1 byte") };
        QVERIFY(xlsxfixture::writeXlsx(path, { { QStringLiteral("SPs & PGs"), rows } }));
    } else if (content.startsWith("sheet:")) {
        // The marker "sheet:" has 6 characters, and the rest is the name of the sheet.
        QVERIFY(xlsxfixture::writeXlsx(path, { { QString::fromUtf8(content.mid(6)), daSheet(kTitles) } }));
    }
    const auto before = importrunner::dumpDatabase(*mDb);

    // The importers share this base class, so one call of run serves each row. A value other than
    // text and xlsx ends at the XML importer.
    std::unique_ptr<BaseDataImporter> job;
    if (importer == QLatin1String("text"))
        job = std::make_unique<J1939Importer>();
    else if (importer == QLatin1String("xlsx"))
        job = std::make_unique<J1939XLSXImporter>();
    else
        job = std::make_unique<BoatXMLImporter>();
    const Outcome outcome = run(*job, mDb.get(), path, 1);
    QVERIFY(!outcome.succeeded);
    // The count is 1 after a failure just as after a success.
    QCOMPARE(outcome.progress100, 1);
    // last() needs a list that is not empty, so this check has to stay in front of the next one.
    QVERIFY(!outcome.errors.isEmpty());
    QVERIFY2(outcome.errors.last().contains(error), qPrintable(outcome.errors.last()));
    QCOMPARE(importrunner::difference(before, importrunner::dumpDatabase(*mDb)), QString());
}

QTEST_GUILESS_MAIN(TestJ1939Importers)
#include "tst_j1939importers.moc"
