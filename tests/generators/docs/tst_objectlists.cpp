/*
 * Checks the CSV and ICSV object lists from single fields up to a full round trip. The static
 * helpers for numbers, values, descriptions and quoting are tested directly with data rows. For
 * whole files, generate() fills a database from the CANopen fixture and writes a list, which is
 * then searched as text or counted by a Python script. roundTrip() writes a list and reads it into
 * a second database through import(), so that reimport() can compare both object by object. The
 * two formats differ in what they carry, so several tests take a flag and expect less from CSV.
 */
#include "csvimporter.h"
#include "docs/csvgenerator.h"
#include "docs/icsvgenerator.h"
#include "docsfixture.h"
#include "objectdatabase.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The CSV and ICSV object lists: number texts, value column, quoting, field
// counts read by Python's csv module, and the way back through the CSV
// importer.
class TestObjectLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void numberTexts_data();
    void numberTexts();
    void valueColumn_data();
    void valueColumn();
    void descriptionField_data();
    void descriptionField();
    void csvField_data();
    void csvField();
    void separators();
    void icsvRows();
    void fieldCounts_data();
    void fieldCounts();
    void reimport_data();
    void reimport();
    void unknownDataTypeNoted_data();
    void unknownDataTypeNoted();
    void unopenableFile();

private:
    QString generate(ObjectListGenerator& generator, bool awkward, const QString& base);
    static bool import(ObjectDataBase& target, const QString& path);
    // Writes the list of the plain fixture and imports it into `copy`.
    void roundTrip(ObjectListGenerator& generator, ObjectDataBase& original, ObjectDataBase& copy, const QString& base,
                   bool awkward);

    // Shared by the tests; the base name passed along decides the file, and a repeated base name
    // reuses the same path.
    QTemporaryDir mDir;
};

namespace {

// Rows that are neither comments nor blank separator lines must all have
// the header's number of fields.
const char kFieldCounts[] =
    "import csv, sys\n"
    "rows = [r for r in csv.reader(open(sys.argv[1], newline='', encoding='utf-8'))\n"
    "        if r and not r[0].startswith('#') and ''.join(r).strip()]\n"
    "bad = [r for r in rows if len(r) != len(rows[0])]\n"
    "print('%d %d %d' % (len(rows), len(rows[0]), len(bad)))\n"
    "for r in bad: print(r)\n";

} // namespace

void TestObjectLists::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
}

// Returns the path of the written list, or an empty string as soon as one step fails. The base
// name becomes the project name, which the ICSV header repeats.
QString TestObjectLists::generate(ObjectListGenerator& generator, bool awkward, const QString& base)
{
    ObjectDataBase db;
    if (!db.createNewDataBase() || !db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"))
        || !docsfixture::fillCanopen(db, 0, awkward))
        return QString();
    if (!docsfixture::run(generator, db, mDir.path(), 0, false, base))
        return QString();
    return generator.outputFilePath();
}

bool TestObjectLists::import(ObjectDataBase& target, const QString& path)
{
    CsvImporter importer;
    importer.setDatabase(&target);
    importer.setCurrentLine(0);
    importer.setIndexRange(0x1000, 0xFFFF);
    importer.setFile(path);
    // An import that did not start has nothing to wait for.
    if (!importer.start())
        return false;
    // The outcome is asked for only after the wait, when the import has ended.
    importer.wait();
    return importer.succeeded();
}

void TestObjectLists::roundTrip(ObjectListGenerator& generator, ObjectDataBase& original, ObjectDataBase& copy,
                                const QString& base, bool awkward)
{
    // A failing QVERIFY leaves only this helper, not the test that called it, so the caller has to
    // ask QTest::currentTestFailed() before it uses the two databases.
    QVERIFY(original.createNewDataBase());
    QVERIFY(docsfixture::fillCanopen(original, 0, awkward));
    QVERIFY(docsfixture::run(generator, original, mDir.path(), 0, false, base));
    QVERIFY(copy.createNewDataBase());
    QVERIFY(import(copy, generator.outputFilePath()));
    // Equal index lists let the caller look up each original index in the copy.
    QCOMPARE(copy.getIndices(0), original.getIndices(0));
}

void TestObjectLists::numberTexts_data()
{
    QTest::addColumn<qulonglong>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("hex");

    QTest::newRow("zero padded") << 0ull << 4 << QStringLiteral("0000");
    QTest::newRow("no width") << 0xFFull << 0 << QStringLiteral("ff");
    // Zero or a negative width means no padding.
    QTest::newRow("negative width") << 0x5ull << -1 << QStringLiteral("5");
    QTest::newRow("exact") << 0xABCDull << 4 << QStringLiteral("abcd");
    // The width is a minimum and never cuts digits off: 0x12345 with width 4 keeps all five.
    QTest::newRow("wider than width") << 0x12345ull << 4 << QStringLiteral("12345");
    QTest::newRow("largest") << ~0ull << 8 << QStringLiteral("ffffffffffffffff");
    QTest::newRow("padding of 32") << 0x1ull << 32 << QString(31, QLatin1Char('0')) + QLatin1Char('1');
    // 38 zeros and the two digits 1f make up the 40 characters asked for.
    QTest::newRow("padding beyond 32") << 0x1Full << 40 << QString(38, QLatin1Char('0')) + QStringLiteral("1f");
}

void TestObjectLists::numberTexts()
{
    QFETCH(qulonglong, value);
    QFETCH(int, width);
    QFETCH(QString, hex);

    QCOMPARE(DocGeneratorBase::hex(value, width), hex);
    QCOMPARE(DocGeneratorBase::cHex(value, width), QStringLiteral("0x") + hex);
    // The decimal text of the same bits, read as a signed number.
    const qint64 signedValue = qint64(value);
    QCOMPARE(DocGeneratorBase::decimal(signedValue), QString::number(signedValue));
    // The minus applies before the division, which drops the fraction: 0xABCD is 43981, and -43981
    // / 3 gives -14660.
    QCOMPARE(DocGeneratorBase::decimal(-signedValue / 3), QString::number(-signedValue / 3));
}

void TestObjectLists::valueColumn_data()
{
    // The type is the CANopen data type number, such as 5 for UNSIGNED8 or 7 for UNSIGNED32; the
    // row names tell which one is meant.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("icsv");

    QTest::newRow("u8 hex") << 5 << "0x10" << "16" << "16";
    // Text that is no number passes through unchanged, whatever the type.
    QTest::newRow("u8 text") << 5 << "abc" << "abc" << "abc";
    // A leading zero followed by octal digits is read as octal, so 010 becomes 8. The row 0007
    // further down gives 7 in either base.
    QTest::newRow("u8 octal") << 5 << "010" << "8" << "8";
    QTest::newRow("i16 negative") << 3 << "-5" << "-5" << "-5";
    QTest::newRow("u32 hex") << 7 << "0xFFFFFFFF" << "4294967295" << "4294967295";
    // The one row where the lists differ: CSV converts the value to decimal, while ICSV keeps the
    // stored hex text once it needs more than 32 bits.
    QTest::newRow("u64 beyond 32 bits") << 27 << "0x1234567890" << "78187493520" << "0x1234567890";
    QTest::newRow("i64 beyond 32 bits") << 21 << "-5000000000" << "-5000000000" << "-5000000000";
    // 0.1 has no exact 32-bit form; the column shows the nearest float, printed with the digits of
    // a double. As REAL64 the same text stays 0.1.
    QTest::newRow("real32 widened") << 8 << "0.1" << "0.10000000149011612" << "0.10000000149011612";
    QTest::newRow("real64") << 17 << "0.1" << "0.1" << "0.1";
    // For a string type, 0x10 is text and must not turn into 16.
    QTest::newRow("visible string") << 9 << "0x10" << "0x10" << "0x10";
    QTest::newRow("empty") << 7 << "" << "" << "";
    // Decimals already written as the column writes them, and near misses.
    QTest::newRow("u8 zero") << 5 << "0" << "0" << "0";
    QTest::newRow("i32 nine digits") << 4 << "-999999999" << "-999999999" << "-999999999";
    QTest::newRow("i16 minus zero") << 3 << "-0" << "0" << "0";
    QTest::newRow("u8 leading zeros") << 5 << "0007" << "7" << "7";
    QTest::newRow("u32 negative") << 7 << "-5" << "-5" << "-5";
    // Values are not limited to the range of their type: 70000 does not fit into eight bits but is
    // written in full.
    QTest::newRow("u8 beyond 16 bits") << 5 << "70000" << "70000" << "70000";
    QTest::newRow("u64 negative") << 27 << "-5" << "-5" << "-5";
    QTest::newRow("boolean digits") << 1 << "12" << "12" << "12";
    // Real numbers are formatted anew even when they are whole, so 1000000 comes out as 1e+06.
    QTest::newRow("real32 whole number") << 8 << "1000000" << "1e+06" << "1e+06";
    QTest::newRow("real64 zero") << 17 << "0" << "0" << "0";
}

void TestObjectLists::descriptionField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "An array of values" << "An array of values";
    QTest::newRow("empty") << "" << "";
    // Each carriage return and each line feed gives its own marker, so a Windows line break turns
    // into two.
    QTest::newRow("line breaks") << "one\r\ntwo\nthree" << "one<br/><br/>two<br/>three";
    QTest::newRow("double space") << "a  b" << "a b";
    QTest::newRow("leading space") << " a" << "a";
    QTest::newRow("trailing space") << "a " << "a";
    QTest::newRow("tab") << "a\tb" << "a b";
    QTest::newRow("only a space") << " " << "";
    // A no-break space counts as a blank, and together with the normal space after it shrinks to
    // one.
    QTest::newRow("no-break space") << QString::fromUtf8("a\u00a0 b") << "a b";
    QTest::newRow("other letters") << QString::fromUtf8("Gr\u00f6\u00dfe") << QString::fromUtf8("Gr\u00f6\u00dfe");
}

void TestObjectLists::descriptionField()
{
    // One line with the line breaks as markers and the blanks simplified.
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(ICSVGenerator::descriptionField(text), field);
}

void TestObjectLists::valueColumn()
{
    QFETCH(int, type);
    QFETCH(QString, stored);
    QFETCH(QString, csv);
    QFETCH(QString, icsv);
    // True selects the CSV form of the column, false the ICSV form.
    QCOMPARE(ObjectListGenerator::valueColumn(quint16(type), stored, true), csv);
    QCOMPARE(ObjectListGenerator::valueColumn(quint16(type), stored, false), icsv);
}

void TestObjectLists::csvField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "Device Type" << "Device Type";
    QTest::newRow("comma") << "a,b" << "\"a,b\"";
    // An inner quote is doubled and the whole field put in quotes, as CSV readers expect.
    QTest::newRow("quote") << "Say \"hi\"" << "\"Say \"\"hi\"\"\"";
    QTest::newRow("line break") << "a\nb" << "\"a\nb\"";
    // A leading blank also forces quotes, though it separates nothing.
    QTest::newRow("leading blank") << " a" << "\" a\"";
    QTest::newRow("empty") << "" << "";
    // Long fields are searched several characters at a time.
    QTest::newRow("long plain") << "Manufacturer specific receive mapping" << "Manufacturer specific receive mapping";
    // These rows place the special character outside the first eight: the comma here is at
    // position 11 counted from 0, the carriage return below at 16, after two full groups, and the
    // quote at 8, the start of the second group.
    QTest::newRow("comma past eight") << "Receive PDO, mapping" << "\"Receive PDO, mapping\"";
    QTest::newRow("carriage return at the end") << "0123456789abcdef\r" << "\"0123456789abcdef\r\"";
    QTest::newRow("quote in the second eight") << "01234567\"9" << "\"01234567\"\"9\"";
}

void TestObjectLists::csvField()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(ObjectListGenerator::csvField(text), field);
}

void TestObjectLists::separators()
{
    // Counts the segment starts, 0x2000 and 0x6000, that lie between the previous index and the
    // next one. From 0x1018 to 0x6000 both are passed, which gives 2; from 0x2001 only the second
    // is. The previous index is -1 at the start of a list.
    QCOMPARE(ObjectListGenerator::separatorLines(-1, 0x1000), 0);
    QCOMPARE(ObjectListGenerator::separatorLines(-1, 0x2000), 1);
    QCOMPARE(ObjectListGenerator::separatorLines(0x1018, 0x2000), 1);
    QCOMPARE(ObjectListGenerator::separatorLines(0x2000, 0x2001), 0);
    QCOMPARE(ObjectListGenerator::separatorLines(0x1018, 0x6000), 2);
    QCOMPARE(ObjectListGenerator::separatorLines(0x2001, 0x6000), 1);

    CSVGenerator csv;
    const QString text = docsfixture::readText(generate(csv, false, QStringLiteral("sep")));
    // A separator is a line holding a single blank, not an empty one.
    QVERIFY(text.contains(QLatin1String("\n \n0x2000,0x00,")));
    QVERIFY(text.contains(QLatin1String("\n \n0x6000,0x00,")));
    QVERIFY(text.startsWith(QLatin1String("Index,Sub,EDSname,")));
}

void TestObjectLists::icsvRows()
{
    ICSVGenerator icsv;
    const QString text = docsfixture::readText(generate(icsv, true, QStringLiteral("rows")));
    QVERIFY(text.startsWith(QLatin1String("#\n# This is an importable ICSV file for the rows project.\n#\n")));
    // A VAR object: no object row; its sub-index 0 carries VARIABLE and the
    // object's description, line breaks as markers.
    QVERIFY(!text.contains(QLatin1String("0x2001,,")));
    // The 64-bit default stays in hex, as in the last column of valueColumn_data().
    QVERIFY(text.contains(QLatin1String("0x2001,0x00,VARIABLE,UNSIGNED64,Big,,rw,no,1,1,0x1234567890,"
                                        "line one<br/><br/>line two,0,ManagedVariable,no,0,0,no\n")));
    // The object row leaves the sub-index empty and the columns that belong to sub-objects blank,
    // but keeps all 18 fields.
    QVERIFY(text.contains(QLatin1String("0x2000,,ARRAY,UNSIGNED16,Values,,,,,,,An array,,,,,,\n")));
    QVERIFY(text.contains(QLatin1String("0x2000,0x01,,UNSIGNED16,Value 1,g_value1,rw,yes,1,1,16,first value,0,Variable,no,0,0,yes\n")));
    QVERIFY(text.contains(QLatin1String("0x2000,0x02,,UNSIGNED16,Value 2,,ro,no,0,1,abc,,0,ManagedVariable,yes,1,100,no\n")));
    // Texts with separators are quoted as one field.
    QVERIFY(text.contains(QLatin1String("0x2002,,RECORD,")));
    QVERIFY(text.contains(QLatin1String("\"Say \"\"hi\"\", world\"")));
    // Only the line break is replaced and the field quoted; the ampersand and angle brackets stay
    // as they are, unlike in the HTML pages.
    QVERIFY(text.contains(QLatin1String("\"a, b & <c><br/>d\"")));

    ICSVGenerator noDescription;
    noDescription.setWriteDescription(false);
    const QString short_ = docsfixture::readText(generate(noDescription, false, QStringLiteral("nodesc")));
    QVERIFY(short_.contains(QLatin1String("value,size,implementation")));
    // The description column is gone from the row as well as from the header, so one field fewer
    // follows the name.
    QVERIFY(short_.contains(QLatin1String("0x2000,,ARRAY,UNSIGNED16,Values,,,,,,,,,,,,\n")));
    QVERIFY(!short_.contains(QLatin1String("An array")));
}

void TestObjectLists::fieldCounts_data()
{
    QTest::addColumn<int>("kind");   // 0 CSV, 1 ICSV, 2 ICSV without descriptions
    QTest::addColumn<int>("fields");
    QTest::newRow("csv") << 0 << 18;
    QTest::newRow("icsv") << 1 << 18;
    QTest::newRow("icsv without descriptions") << 2 << 17;
}

void TestObjectLists::fieldCounts()
{
    QFETCH(int, kind);
    QFETCH(int, fields);
    std::unique_ptr<ObjectListGenerator> generator;
    if (kind == 0) {
        generator = std::make_unique<CSVGenerator>();
    } else {
        // The description switch is called through the concrete type, so the object is held by a
        // plain pointer until reset() hands it to the base class pointer.
        auto* icsv = new ICSVGenerator;
        icsv->setWriteDescription(kind == 1);
        generator.reset(icsv);
    }
    // The awkward texts hold commas, quotes and line breaks, so a field that is wrongly quoted
    // would change the count that Python reads.
    const QString path = generate(*generator, true, QStringLiteral("count%1").arg(kind));
    QVERIFY(!path.isEmpty());
    QString output;
    int exitCode = -1;
    if (!docsfixture::python(QString::fromLatin1(kFieldCounts), { path }, &output, &exitCode))
        QSKIP("/usr/bin/python3 is missing");
    QVERIFY2(exitCode == 0, qPrintable(output));
    // The script's first line holds rows, fields per row and rows of a different length; a good
    // ICSV list gives "14 18 0". Any deviating rows follow on later lines and appear in the
    // failure message.
    const QStringList counts = output.section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
    // value() gives an empty string for a missing entry, so short output fails the comparison
    // instead of reading past the list.
    QCOMPARE(counts.value(1).toInt(), fields);
    QVERIFY2(counts.value(2) == QLatin1String("0"), qPrintable(output));
    // Header and one row per sub-object (ICSV: plus the object rows).
    const int subObjects = 10;
    // ICSV adds a row for each compound object, while a VAR object has none. With the header this
    // makes 11 rows for CSV and 14 for ICSV.
    const int objectRows = kind == 0 ? 0 : 3;
    QCOMPARE(counts.value(0).toInt(), 1 + subObjects + objectRows);
}

void TestObjectLists::reimport_data()
{
    QTest::addColumn<bool>("icsv");
    QTest::addColumn<bool>("awkward");  // texts with quotes, separators and line breaks
    QTest::newRow("icsv") << true << false;
    QTest::newRow("csv") << false << false;
    QTest::newRow("icsv, awkward texts") << true << true;
    QTest::newRow("csv, awkward texts") << false << true;
}

void TestObjectLists::reimport()
{
    // The ICSV brings every column back. The older CSV carries fewer: the
    // addresses, types, access, defaults and mappings come back, and names
    // as the list writes them (object and sub-object name for compound
    // objects).
    QFETCH(bool, icsv);
    QFETCH(bool, awkward);
    ObjectDataBase original;
    ObjectDataBase copy;
    std::unique_ptr<ObjectListGenerator> generator;
    if (icsv)
        generator = std::make_unique<ICSVGenerator>();
    else
        generator = std::make_unique<CSVGenerator>();
    roundTrip(*generator, original, copy, icsv ? QStringLiteral("back") : QStringLiteral("backcsv"), awkward);
    if (QTest::currentTestFailed())
        return;
    for (quint16 index : original.getIndices(0)) {
        ObjectDataBase::INDEX_DATA_T a;
        ObjectDataBase::INDEX_DATA_T b;
        QVERIFY(original.getIndexData(0, index, a));
        QVERIFY(copy.getIndexData(0, index, b));
        // The CSV list gives the names of a compound object's sub-objects
        // after the object's name; the import takes them apart again.
        QCOMPARE(b.name, a.name);
        if (icsv) {
            QCOMPARE(b.objecttype, a.objecttype);
            // The list holds two markers for a Windows line break, and each comes back as a line
            // feed. The original is changed in the same way before comparing, on a copy because
            // replace() works in place.
            QCOMPARE(b.description, QString(a.description).replace(QLatin1String("\r\n"), QLatin1String("\n\n")));
        }
        QCOMPARE(copy.getSubIndices(0, index), original.getSubIndices(0, index));
        for (quint8 s : original.getSubIndices(0, index)) {
            ObjectDataBase::SUBINDEX_DATA_T x;
            ObjectDataBase::SUBINDEX_DATA_T y;
            QVERIFY(original.getSubIndexData(0, index, s, x));
            QVERIFY(copy.getSubIndexData(0, index, s, y));
            // Names the place in a failure message, for example 0x2001/0 for sub-index 0 of object
            // 0x2001.
            const QByteArray where = QStringLiteral("0x%1/%2").arg(index, 4, 16).arg(s).toLatin1();
            QVERIFY2(y.datatype == x.datatype, where);
            QVERIFY2(y.accesstype == x.accesstype, where);
            // The import stores the text of the value column, not the original spelling: a 16-bit
            // default of 0x10 returns as 16. The expected text therefore comes from the same
            // conversion, with the flag matching the list format.
            QVERIFY2(y.defaultvalue == ObjectListGenerator::valueColumn(x.datatype, x.defaultvalue, !icsv), where);
            QVERIFY2(y.pdomapping.type() == x.pdomapping.type(), where);
            QVERIFY2(y.name == x.name, where);
            if (!icsv)
                continue;
            QVERIFY2(y.varname == x.varname, where);
            QVERIFY2(y.nvstorage == x.nvstorage, where);
            QVERIFY2(y.defaultineds == x.defaultineds, where);
            QVERIFY2(y.limitineds == x.limitineds, where);
            QVERIFY2(y.lowlimit == x.lowlimit && y.uplimit == x.uplimit, where);
            // The row of a VAR object carries the object's description in place of the one of
            // sub-index 0, so the latter cannot be compared.
            if (!(s == 0 && a.objecttype == CANopen::Variable))
                QVERIFY2(y.description == x.description, where);
        }
    }
}

void TestObjectLists::unknownDataTypeNoted_data()
{
    QTest::addColumn<bool>("icsv");
    QTest::newRow("icsv") << true;
    QTest::newRow("csv") << false;
}

// A data type the lists cannot name (0x0040, a manufacturer's complex type
// of an EDS) is written "UNKNOWN"; the import names each row it gives
// another type.
void TestObjectLists::unknownDataTypeNoted()
{
    QFETCH(bool, icsv);
    using docsfixture::sub;
    ObjectDataBase original;
    QVERIFY(original.createNewDataBase());
    QVERIFY(original.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
    QVERIFY(docsfixture::addObject(original, 0, 0x2020, QStringLiteral("Complex"), CANopen::Variable, 0x40, QString(),
                                   {sub("Complex", 0x40, "rw", "0x0")}));
    // An object of a known type serves as the counterpart: it must cause no note and keep its
    // type.
    QVERIFY(docsfixture::addObject(original, 0, 0x2021, QStringLiteral("Known"), CANopen::Variable, 6, QString(),
                                   {sub("Known", 6, "rw", "1")}));
    std::unique_ptr<ObjectListGenerator> generator;
    if (icsv)
        generator = std::make_unique<ICSVGenerator>();
    else
        generator = std::make_unique<CSVGenerator>();
    QVERIFY(docsfixture::run(*generator, original, mDir.path(), 0, false, QStringLiteral("unknowntype")));

    ObjectDataBase copy;
    QVERIFY(copy.createNewDataBase());
    // Built here instead of through import(), because the log has to be read from the importer
    // afterwards.
    CsvImporter importer;
    importer.setDatabase(&copy);
    importer.setFile(generator->outputFilePath());
    QVERIFY(importer.start());
    importer.wait();
    QVERIFY(importer.succeeded());
    // The whole log is compared, so one extra note, such as one for 0x2021, fails the test too.
    QCOMPARE(importer.importLog(),
             QStringList{"Object 0x2020-0x00: The data type 'UNKNOWN' names no known type; the sub-object is imported "
                         "as UNSIGNED8."});
    ObjectDataBase::SUBINDEX_DATA_T data;
    QVERIFY(copy.getSubIndexData(0, 0x2021, 0, data));
    QCOMPARE(int(data.datatype), 6);
}

void TestObjectLists::unopenableFile()
{
    QTemporaryDir dir;
    ICSVGenerator icsv;
    QString error;
    // The helper's error text becomes the failure message, so a failing test tells which
    // expectation was not met.
    QVERIFY2(docsfixture::failsOnBlockedFile(icsv, dir.path(), QStringLiteral("proj.icsv"), &error), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestObjectLists)
#include "tst_objectlists.moc"
