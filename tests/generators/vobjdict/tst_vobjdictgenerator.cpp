/*
 * Builds small CANopen projects in an object database, runs the virtual object dictionary
 * generator on them and compares the C text it writes with literal expectations. Each case goes
 * through build(), which fills the database, and generate(), which runs the generator to its end
 * and hands back error, text and progress; tableRows() then cuts one table out of the text. The
 * cases share one temporary directory, in which every data row gets a folder of its own, named
 * after the test and the row's tag. The last test also generates gen_define.h into the same
 * folder, so that table sizes and compilation can be checked together.
 */
#include "definetestsupport.h"
#include "generatorregistry.h"
#include "objdictfixture.h"
#include "objectdatabase.h"
#include "projectbuilder.h"
#include "vobjdict/vobjdictgenerator.h"
#include "vobjdict/vobjdictgeneratorv4.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// gen_vobjdict.c: the rows of vod_description and vod_assign (numbering,
// type and attribute columns, compact arrays, shared objects, the special
// form), the file head, when the file is written at all, and the file
// compiled with the gen_define.h of the same project, whose table sizes
// must equal the rows.
class TestVobjDictGenerator : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls initTestCase() before the other tests. A slot whose name ends in _data is not a
    // test itself: it fills the table from which the slot of the same name without the suffix
    // fetches its values, once for each row. Column names and types there must match the QFETCH
    // calls.
    void initTestCase();
    void rows_data();
    void rows();
    void head_data();
    void head();
    void nothingToWrite_data();
    void nothingToWrite();
    void compilesWithDefines_data();
    void compilesWithDefines();

private:
    // Removed with its contents when the test object is destroyed, so the generated files last
    // through all tests.
    QTemporaryDir mDir;
};

namespace {

using ObjDictFixture::Sub;
using DefineTest::applySettings;
using DefineTest::readText;

// A sub-object of the type, virtual unless `managed`.
Sub v(quint8 subIndex, quint16 type, const char* access = "rw")
{
    // The default value is "0" in every sub-object made here. Tests that need one which is not
    // virtual construct Sub directly.
    return Sub(subIndex, type, QString::fromLatin1(access), QStringLiteral("0")).virtualObject();
}

// A project given as objects "<line>:<index>:<code>" with their sub-objects;
// every line also gets two plain objects, so that it counts.
struct Object
{
    quint8 line;
    quint16 index;
    // CANopen object code. The expected tables show the mapping: 2 becomes CO_ODTYPE_DOM, 7
    // CO_ODTYPE_VAR, 8 CO_ODTYPE_ARRAY and 9 CO_ODTYPE_STRUCT.
    int code;
    QList<Sub> subs;
};
using Objects = QList<Object>;

// Fills an empty database in three steps: the lines, the objects, then the settings. It returns
// false at the first step that fails and leaves the database partly filled, so callers wrap it in
// QVERIFY.
bool build(ObjectDataBase& db, const Objects& objects, const QStringList& settings)
{
    ProjectBuilder project(db);
    QList<quint8> lines;
    for (const Object& object : objects) {
        // Several objects may name the same line, but a line must be created only once. The order
        // of first appearance is kept.
        if (!lines.contains(object.line))
            lines << object.line;
    }
    for (const quint8 line : lines) {
        project.line(line, LineKind::CANopen);
        // 0x1000 and 0x1001 are not virtual, so they make the line count without adding rows to
        // the expected tables.
        if (!project.ok() || !ObjDictFixture::addObject(db, line, 0x1000, 7, { Sub(0, 7, QStringLiteral("ro"), QStringLiteral("0")) })
            || !ObjDictFixture::addObject(db, line, 0x1001, 7, { Sub(0, 5, QStringLiteral("ro"), QStringLiteral("0")) }))
            return false;
    }
    for (const Object& object : objects) {
        if (!ObjDictFixture::addObject(db, object.line, object.index, object.code, object.subs))
            return false;
    }
    return applySettings(db, settings);
}

// Outcome of one generator run. An empty error means that it finished without a reported fault;
// after an early return the text and the progress list stay empty.
struct Run
{
    QString error;
    QString text;
    QList<int> progress;
};

// Runs the generator synchronously for node 0. The options travel in the request, not in the
// project settings, so a test that also generates gen_define.h has to set both alike.
Run generate(ObjectDataBase& db, bool v4, bool compact, bool special, const QString& folder)
{
    Run run;
    GeneratorRequest request;
    request.kind = GeneratorKind::VobjDict;
    request.v4 = v4;
    request.compactArrayDescription = compact;
    request.specialVirtualObjects = special;
    const GeneratorFamily family = GeneratorRegistry::family(GeneratorKind::VobjDict);
    std::unique_ptr<AbstractGenerator> generator(family.create(request));
    generator->setDatabase(&db);
    generator->setOutputDirectory(folder);
    generator->setBaseName(QStringLiteral("demo"));
    generator->setNode(0);
    // prepare() decides whether the project holds anything to write. When it declines, the run
    // ends here with the text that nothingToWrite() compares literally.
    if (!family.prepare(generator.get())) {
        run.error = QStringLiteral("nothing to write");
        return run;
    }
    // Must exist before start(), or progress values emitted early would be missed.
    QSignalSpy spy(generator.get(), &AbstractGenerator::progress);
    if (!generator->checkOutputWritable() || generator->start() != 0) {
        run.error = QStringLiteral("not started");
        return run;
    }
    generator->waitForFinished();
    // The generator may have no thread left at this point, hence the test for null. Waiting for
    // the thread itself makes sure that it has ended before the results are read and the generator
    // is destroyed.
    if (generator->mThread)
        generator->mThread->wait();
    // Dispatches events still posted to objects of this thread, so that they are handled before
    // the spy and the error state are read.
    QCoreApplication::sendPostedEvents();
    for (const QList<QVariant>& signal : std::as_const(spy))
        run.progress << signal.at(0).toInt();
    if (generator->hasGeneratorError())
        run.error = generator->generatorErrorText();
    run.text = readText(folder + QStringLiteral("/gen_vobjdict.c"));
    return run;
}

// The rows of the table that begins with `declaration`.
QStringList tableRows(const QString& text, const QString& array)
{
    // The size between the brackets must be a macro name of capitals and underscores, as in
    // "vod_description[CO_VOBJ_DESC_CNT] = {". A plain number there does not match. The leading
    // space keeps longer names that merely end in `array` from matching.
    const int start = text.indexOf(QRegularExpression(QStringLiteral(" %1\\[[A-Z_]+\\] = \\{\n").arg(array)));
    // A missing table comes back as a single telling row, so that a comparison with the expected
    // rows fails with a readable message.
    if (start < 0)
        return { QStringLiteral("no table ") + array };
    const int first = text.indexOf(QLatin1Char('\n'), start) + 1;
    // Rows close with "},", so the first "};" after the opening line is the end of the table.
    const int end = text.indexOf(QStringLiteral("};\n"), first);
    return text.mid(first, end - first).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

void TestVobjDictGenerator::initTestCase()
{
    // Moves the QStandardPaths locations to test directories, so that the user's own configuration
    // and data are not touched.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
}

void TestVobjDictGenerator::rows_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<bool>("special");
    QTest::addColumn<Objects>("objects");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("description");
    QTest::addColumn<QStringList>("assign");

    const QString rw = QStringLiteral("CO_ATTR_NUM | CO_ATTR_READ | CO_ATTR_WRITE | CO_ATTR_DYNOD");
    auto row = [](int sub, const QString& type, const QString& number, const QString& attributes, const QString& object,
                  bool limits = false) {
        return QStringLiteral("\t{ (UNSIGNED8)%1u, %2, (UNSIGNED16)%3u, %4,  (UNSIGNED16)0u%5},/* %6:%1*/ ")
            .arg(sub)
            .arg(type, number, attributes, limits ? QStringLiteral(", (UNSIGNED16)0u, (UNSIGNED16)0u") : QString(), object);
    };
    const QString u8 = QStringLiteral("CO_DTYPE_U8_PTR   ");
    const Objects array { { 0, 0x2000, 8, { v(0, 5), v(1, 5), v(2, 5) } } };
    const Objects withTail { { 0, 0x2000, 8, { v(0, 5), v(1, 5), v(2, 5), v(3, 5), v(255, 5) } } };

    // The columns of vod_assign are index, number of description rows, highest sub-index, object
    // type and position of the object's first row in vod_description. Here sub-indexes 0 to 2 give
    // 3 rows, highest 2, starting at 0. A second object after this one would start at 3.
    QTest::newRow("array of three")
        << false << false << false << array << QStringList()
        << QStringList { row(0, u8, "0", rw, "0x2000"), row(1, u8, "1", rw, "0x2000"), row(2, u8, "2", rw, "0x2000") }
        << QStringList { "\t{ 0x2000u, 3u, 2u, CO_ODTYPE_ARRAY, 0u }," };
    // With sub-index 255 present, the equal elements 1 to 3 shrink to row 1, which carries
    // CO_ATTR_COMPACT, and 255 gets no row either. The assignment therefore has 2 rows but still
    // names 255 as the highest sub-index.
    QTest::newRow("compact array with sub-index 255")
        << false << true << false << withTail << QStringList()
        << QStringList { row(0, u8, "0", rw, "0x2000"), row(1, u8, "1", rw + " | CO_ATTR_COMPACT", "0x2000") }
        << QStringList { "\t{ 0x2000u, 2u, 255u, CO_ODTYPE_ARRAY, 0u }," };
    // Without the option all five sub-objects keep their rows. The number column runs on without
    // gaps, so sub-index 255 gets number 4.
    QTest::newRow("same array, not compact")
        << false << false << false << withTail << QStringList()
        << QStringList { row(0, u8, "0", rw, "0x2000"), row(1, u8, "1", rw, "0x2000"), row(2, u8, "2", rw, "0x2000"),
                         row(3, u8, "3", rw, "0x2000"), row(255, u8, "4", rw, "0x2000") }
        << QStringList { "\t{ 0x2000u, 5u, 255u, CO_ODTYPE_ARRAY, 0u }," };
    // Without sub-index 255 nothing is folded: all four rows stay, and only the last one is marked
    // compact.
    QTest::newRow("compact array, last row")
        << false << true << false << Objects { { 0, 0x2000, 8, { v(0, 5), v(1, 5), v(2, 5), v(3, 5) } } } << QStringList()
        << QStringList { row(0, u8, "0", rw, "0x2000"), row(1, u8, "1", rw, "0x2000"), row(2, u8, "2", rw, "0x2000"),
                         row(3, u8, "3", rw + " | CO_ATTR_COMPACT", "0x2000") }
        << QStringList { "\t{ 0x2000u, 4u, 3u, CO_ODTYPE_ARRAY, 0u }," };
    // A single value is its own last row, so it is marked compact as well.
    QTest::newRow("compact VAR")
        << false << true << false << Objects { { 0, 0x2a0f, 7, { v(0, 6) } } } << QStringList()
        << QStringList { row(0, "CO_DTYPE_U16_PTR  ", "0", rw + " | CO_ATTR_COMPACT", "0x2a0f") }
        << QStringList { "\t{ 0x2a0fu, 1u, 0u, CO_ODTYPE_VAR, 0u }," };
    // The number column holds the object's index instead of a running number, for both
    // sub-objects. Compact is switched on too, yet no row carries CO_ATTR_COMPACT.
    QTest::newRow("special form")
        << false << true << true << Objects { { 0, 0x2a0f, 8, { v(0, 5), v(1, 9) } } } << QStringList()
        << QStringList { row(0, u8, "0x2a0f", rw, "0x2a0f"),
                         row(1, "CO_DTYPE_VS_PTR   ", "0x2a0f", "CO_ATTR_READ | CO_ATTR_WRITE | CO_ATTR_DYNOD", "0x2a0f") }
        << QStringList { "\t{ 0x2a0fu, 2u, 1u, CO_ODTYPE_ARRAY, 0u }," };
    // The number column counts separately for groups of types, not per object. Types 25 and 12
    // both become U48 and get 0 and 1; the U8 takes 0 and the BOOL 1, because these two share a
    // count. The domain has a count of its own and no CO_ATTR_NUM. Object 0x2001 starts at
    // position 1, after the single domain row.
    QTest::newRow("domain, time of day, groups")
        << false << false << false
        << Objects { { 0, 0x2000, 2, { v(0, 15) } }, { 0, 0x2001, 9, { v(0, 5, "ro"), v(1, 25), v(2, 12), v(3, 1) } } }
        << QStringList()
        << QStringList { row(0, "CO_DTYPE_DOMAIN   ", "0", "CO_ATTR_READ | CO_ATTR_WRITE | CO_ATTR_DYNOD", "0x2000"),
                         row(0, u8, "0", "CO_ATTR_NUM | CO_ATTR_READ | CO_ATTR_DYNOD", "0x2001"),
                         row(1, "CO_DTYPE_U48_PTR  ", "0", rw, "0x2001"), row(2, "CO_DTYPE_U48_PTR  ", "1", rw, "0x2001"),
                         row(3, "CO_DTYPE_BOOL_PTR ", "1", rw, "0x2001") }
        << QStringList { "\t{ 0x2000u, 1u, 0u, CO_ODTYPE_DOM, 0u },", "\t{ 0x2001u, 4u, 3u, CO_ODTYPE_STRUCT, 1u }," };
    // "const" gives read access only. Among the mappable entries, "rww" and "wo" become receive
    // mappings and "rwr" a transmit mapping; "wo" also loses CO_ATTR_READ.
    QTest::newRow("mapping follows the access")
        << false << false << false
        << Objects { { 0, 0x2000, 9, { v(0, 5, "const"), v(1, 5, "rww").mappable(), v(2, 5, "rwr").mappable(), v(3, 5, "wo").mappable() } } }
        << QStringList()
        << QStringList { row(0, u8, "0", "CO_ATTR_NUM | CO_ATTR_READ | CO_ATTR_DYNOD", "0x2000"),
                         row(1, u8, "1", "CO_ATTR_NUM | CO_ATTR_READ | CO_ATTR_WRITE | CO_ATTR_MAP_REC | CO_ATTR_DYNOD", "0x2000"),
                         row(2, u8, "2", "CO_ATTR_NUM | CO_ATTR_READ | CO_ATTR_WRITE | CO_ATTR_MAP_TR | CO_ATTR_DYNOD", "0x2000"),
                         row(3, u8, "3", "CO_ATTR_NUM | CO_ATTR_WRITE | CO_ATTR_MAP_REC | CO_ATTR_DYNOD", "0x2000") }
        << QStringList { "\t{ 0x2000u, 4u, 3u, CO_ODTYPE_STRUCT, 0u }," };
    // The setting is read as a number, and a hexadecimal prefix is accepted: "0x10" is not zero
    // and adds the two limit columns to the row, while "abc" is no number and leaves them out.
    for (const char* value : { "0x10", "abc" }) {
        // Wrapped in QByteArray so that the characters are compared and not the pointers.
        const bool on = QByteArray(value) == "0x10";
        QTest::addRow("limit check %s", value)
            << false << false << false << Objects { { 0, 0x2000, 7, { v(0, 7) } } } << QStringList { QStringLiteral("G:limit_check=%1").arg(value) }
            << QStringList { row(0, "CO_DTYPE_U32_PTR  ", "0", rw, "0x2000", on) }
            << QStringList { "\t{ 0x2000u, 1u, 0u, CO_ODTYPE_VAR, 0u }," };
    }
    // Numbers run on across lines; line 1 with objects names the line in
    // every comment; a shared object is described once, by line 0.
    QTest::newRow("two lines, shared object")
        << false << false << false
        << Objects { { 0, 0x2000, 7, { v(0, 6) } }, { 0, 0x2100, 7, { v(0, 6).shared() } }, { 0, 0x2200, 7, { Sub(0, 6, "rw", "1") } },
                     { 1, 0x2000, 7, { v(0, 6) } }, { 1, 0x2100, 7, { v(0, 6).shared() } } }
        << QStringList()
        << QStringList { row(0, "CO_DTYPE_U16_PTR  ", "0", rw, "0-0x2000"), row(0, "CO_DTYPE_U16_PTR  ", "1", rw, "0-0x2100"),
                         row(0, "CO_DTYPE_U16_PTR  ", "2", rw, "1-0x2000") }
        << QStringList { "\t{ 0x2000u, 1u, 0u, CO_ODTYPE_VAR, 0u },", "\t{ 0x2100u, 1u, 0u, CO_ODTYPE_VAR, 1u },",
                         "\t{ 0x2000u, 1u, 0u, CO_ODTYPE_VAR, 2u },", "\t{ 0x2100u, 0u, 0u, CO_ODTYPE_VAR, 1u }," };
    // V4: its type names and the data specification.
    QTest::newRow("V4 types and services")
        << true << false << false
        << Objects { { 0, 0x1800, 9, { v(0, 5), v(1, 7) } }, { 0, 0x2000, 9, { v(0, 5), v(1, 103), v(2, 10), v(3, 9), v(4, 12) } } }
        << QStringList()
        << QStringList { row(0, "CORE_DTYPE_U8, CO_DSPEC_PTR", "0", rw, "0x1800"),
                         row(1, "CORE_DTYPE_U32, CO_DSPEC_TPDO", "0", rw, "0x1800"),
                         row(0, "CORE_DTYPE_U8, CO_DSPEC_PTR", "1", rw, "0x2000"),
                         row(1, "CORE_DTYPE_U8, CO_DSPEC_PTR", "0", "CO_ATTR_READ | CO_ATTR_WRITE | CO_ATTR_DYNOD", "0x2000"),
                         row(2, "CORE_DTYPE_OCTET_STRING, CO_DSPEC_PTR", "0", "CO_ATTR_READ | CO_ATTR_WRITE | CO_ATTR_DYNOD", "0x2000"),
                         row(3, "CORE_DTYPE_STRING_NULL, CO_DSPEC_PTR", "0", "CO_ATTR_READ | CO_ATTR_WRITE | CO_ATTR_DYNOD", "0x2000"),
                         row(4, "CORE_DTYPE_U48, CO_DSPEC_PTR", "0", rw, "0x2000") }
        << QStringList { "\t{ 0x1800u, 2u, 1u, CO_ODTYPE_STRUCT, 0u },", "\t{ 0x2000u, 5u, 4u, CO_ODTYPE_STRUCT, 2u }," };
    // The classic stack keeps the bit field's own type name.
    QTest::newRow("classic bit field")
        << false << false << false << Objects { { 0, 0x2000, 7, { v(0, 101) } } } << QStringList()
        << QStringList { row(0, "CO_DTYPE_U3_PTR   ", "0", "CO_ATTR_READ | CO_ATTR_WRITE | CO_ATTR_DYNOD", "0x2000") }
        << QStringList { "\t{ 0x2000u, 1u, 0u, CO_ODTYPE_VAR, 0u }," };
}

void TestVobjDictGenerator::rows()
{
    QFETCH(bool, v4);
    QFETCH(bool, compact);
    QFETCH(bool, special);
    QFETCH(Objects, objects);
    QFETCH(QStringList, settings);
    QFETCH(QStringList, description);
    QFETCH(QStringList, assign);

    ObjectDataBase db;
    QVERIFY(build(db, objects, settings));
    // The tag names the folder, so tags must be unique within a test and usable as a file name.
    const QString folder = mDir.filePath(QStringLiteral("rows_") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const Run run = generate(db, v4, compact, special, folder);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    // The spy has to see exactly these four steps in this order; an extra, missing or repeated
    // value fails the test.
    QCOMPARE(run.progress, (QList<int> { 25, 50, 75, 100 }));
    QCOMPARE(tableRows(run.text, QStringLiteral("vod_description")), description);
    QCOMPARE(tableRows(run.text, QStringLiteral("vod_assign")), assign);
    // Both tables are known to exist by now, so neither position can be -1 and the comparison
    // really tests their order.
    QVERIFY(run.text.indexOf(QLatin1String("vod_description[")) < run.text.indexOf(QLatin1String("vod_assign[")));
}

void TestVobjDictGenerator::head_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("expected");

    // Starts after the four-line opening comment, which head() checks apart because it holds a
    // date. %1 is the place of the application header block; with an empty string the includes are
    // followed directly by the memory specifier part.
    const QString classic = QStringLiteral(
        "#include <stdlib.h>\n\n#include <gen_define.h>\n#include <co_canopen.h>\n\n%1"
        "/* definition of memory specifier */\n#ifndef CO_CONST\n#define CO_CONST const\n#endif\n\n"
        "/* definition of compiler-specific storage classes */\n#ifndef CO_STORAGE_CLASS\n#define CO_STORAGE_CLASS\n#endif\n"
        "#ifndef CO_CONST_STORAGE_CLASS\n#define CO_CONST_STORAGE_CLASS\n#endif\n\n\n\n"
        "/* description of the objects */\n"
        "CO_CONST CO_OBJECT_DESC_T CO_CONST_STORAGE_CLASS vod_description[CO_VOBJ_DESC_CNT] = {\n");
    QTest::newRow("classic, no application header") << false << QStringList() << classic.arg(QString());
    // A setting of blanks only must give the same head as no setting, without even the comment
    // line of the block.
    QTest::newRow("classic, blank application header") << false << QStringList { "G:applicationheader=   " } << classic.arg(QString());
    // Empty names would be "#include \"\"", which does not compile; a name
    // that cannot be included is left out.
    QTest::newRow("classic, headers between blanks")
        << false << QStringList { "G:applicationheader=  app.h   my.h bad\"name.h " }
        << classic.arg(QStringLiteral("/* application header file(s) */\n#include \"app.h\"\n#include \"my.h\"\n\n"));
    // V4 renames the const macros to CORE_, but CO_STORAGE_CLASS keeps its prefix. Spelled out in
    // full since the classic text cannot be reused.
    QTest::newRow("V4")
        << true << QStringList()
        << QStringLiteral("#include <stdlib.h>\n\n#include <gen_define.h>\n#include <co_canopen.h>\n\n"
                          "/* definition of memory specifier */\n#ifndef CORE_CONST\n#define CORE_CONST const\n#endif\n\n"
                          "/* definition of compiler-specific storage classes */\n#ifndef CO_STORAGE_CLASS\n#define CO_STORAGE_CLASS\n#endif\n"
                          "#ifndef CORE_CONST_STORAGE_CLASS\n#define CORE_CONST_STORAGE_CLASS\n#endif\n\n\n\n"
                          "/* description of the objects */\n"
                          "CORE_CONST CO_OBJECT_DESC_T CORE_CONST_STORAGE_CLASS vod_description[CO_VOBJ_DESC_CNT] = {\n");
}

void TestVobjDictGenerator::head()
{
    QFETCH(bool, v4);
    QFETCH(QStringList, settings);
    QFETCH(QString, expected);

    ObjectDataBase db;
    // One virtual object is enough to make the generator write the file; only the text before the
    // first row matters here.
    QVERIFY(build(db, { { 0, 0x2000, 7, { v(0, 5) } } }, settings));
    const QString folder = mDir.filePath(QStringLiteral("head_") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const Run run = generate(db, v4, false, false, folder);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    const QStringList lines = run.text.split(QLatin1Char('\n'));
    // value() returns an empty string for a line that is not there, so a file that is too short
    // fails the comparison instead of stopping the program.
    QCOMPARE(lines.value(0), QStringLiteral("/*"));
    // The program name is taken at run time because it depends on the test executable. The classic
    // line ends in a blank, and the V4 line has two blanks before "(V4)".
    QCOMPARE(lines.value(1),
             v4 ? QStringLiteral(" * virtual object dictionary for demo - generated by %1  (V4)").arg(QCoreApplication::applicationName())
                : QStringLiteral(" * virtual object dictionary for demo for external non-addressable memory - generated by %1 ")
                      .arg(QCoreApplication::applicationName()));
    // The time of generation cannot be known beforehand, so only its format is checked. mid(3)
    // drops the leading " * ".
    QVERIFY2(QDateTime::fromString(lines.value(2).mid(3), Qt::TextDate).isValid(), qPrintable(lines.value(2)));
    QCOMPARE(lines.value(3), QStringLiteral(" */"));
    const QString rest = lines.mid(4).join(QLatin1Char('\n'));
    // The expectation ends with the opening line of the first table, so the rest of the file is
    // left to rows().
    QVERIFY2(rest.startsWith(expected), qPrintable(rest));
}

void TestVobjDictGenerator::nothingToWrite_data()
{
    QTest::addColumn<Objects>("objects");
    QTest::addColumn<bool>("written");

    QTest::newRow("virtual object") << Objects { { 0, 0x2000, 7, { v(0, 5) } } } << true;
    // The sub-object is virtual and its line counts, yet an index as low as 0x0020 gives no row.
    QTest::newRow("only below 0x1000") << Objects { { 0, 0x0020, 7, { v(0, 5) } } } << false;
    QTest::newRow("no virtual object") << Objects { { 0, 0x2000, 7, { Sub(0, 5, "rw", "0") } } } << false;
    QTest::newRow("line 32 only") << Objects { { 0, 0x2000, 7, { Sub(0, 5, "rw", "0") } }, { 32, 0x2000, 7, { v(0, 5) } } } << false;
}

// Without virtual sub-objects on a line that counts there is nothing to
// write: the run does not start the generator and removes an old file.
void TestVobjDictGenerator::nothingToWrite()
{
    QFETCH(Objects, objects);
    QFETCH(bool, written);

    ObjectDataBase db;
    QVERIFY(build(db, objects, {}));
    const QString folder = mDir.filePath(QStringLiteral("nothing_") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const Run run = generate(db, false, false, false, folder);
    // In the rows that expect no file, an error text must be present; in the first row there must
    // be none.
    QCOMPARE(run.error.isEmpty(), written);

    // A line with a single object does not count either.
    ObjectDataBase single;
    // Built by hand because build() would add 0x1000 and 0x1001, and the line would then count.
    // The object itself is the same virtual one that is written in the first data row.
    ProjectBuilder project(single);
    project.line(0, LineKind::CANopen);
    QVERIFY(project.ok());
    QVERIFY(ObjDictFixture::addObject(single, 0, 0x2000, 7, { v(0, 5) }));
    QCOMPARE(generate(single, false, false, false, folder).error, QStringLiteral("nothing to write"));
}

void TestVobjDictGenerator::compilesWithDefines_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<bool>("compact");

    // All four combinations are needed, since the stack version changes the type and macro names
    // and the compact option changes the number of rows.
    for (const bool v4 : { false, true }) {
        for (const bool compact : { false, true })
            QTest::addRow("%s%s", v4 ? "V4" : "classic", compact ? ", compact" : "") << v4 << compact;
    }
}

// The file compiles with the generated gen_define.h, and its tables hold as
// many rows as the sizes there.
void TestVobjDictGenerator::compilesWithDefines()
{
    QFETCH(bool, v4);
    QFETCH(bool, compact);

    // Sub-indexes 0 to 4 and 255, with 1 to 4 mappable. The tail at 255 is what lets the compact
    // form drop rows, so the size in gen_define.h has to follow.
    QList<Sub> array { v(0, 5) };
    for (quint8 i = 1; i <= 4; ++i)
        array << v(i, 5).mappable();
    array << v(255, 5);
    const Objects objects {
        { 0, 0x2000, 8, array },
        { 0, 0x2100, 9, { v(0, 5, "const"), v(1, 3), v(2, 7, "ro"), Sub(3, 6, "rw", "1"), v(4, 8), v(5, 15), v(6, 9), v(7, 12) } },
        { 0, 0x2200, 7, { v(0, 6).shared() } },
        { 0, 0x2300, 7, { v(0, 27) } },
        { 1, 0x2000, 8, array },
        { 1, 0x2200, 7, { v(0, 6).shared() } },
        { 1, 0x2400, 7, { v(0, 1) } },
    };
    ObjectDataBase db;
    // The gen_define.h run gets no compact option in its call, so the setting has to carry it and
    // must agree with the value passed to generate(). The limit check is on so that rows with the
    // extra columns get compiled too.
    QVERIFY(build(db, objects, { "G:limit_check=1", v4 ? "G:use_core_headers=V4" : "G:use_core_headers=0",
                                 QStringLiteral("G:compact_array_description=%1").arg(compact ? 1 : 0) }));
    const QString folder = mDir.filePath(QStringLiteral("compile_") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const Run run = generate(db, v4, compact, false, folder);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    // Must go into the same folder, because gen_vobjdict.c includes gen_define.h and the compile
    // step below needs both files.
    QVERIFY(DefineTest::runGenerator(&db, v4, {}, folder).started);
    const QString header = readText(folder + QStringLiteral("/gen_define.h"));

    // Reads a size such as "#define CO_VOD_ASSIGN_CNT 7u" as 7. A macro that is missing or written
    // in another form gives -1, which no row count can equal.
    auto macro = [&header](const char* name) {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("#define %1 (\\d+)u").arg(QLatin1String(name))).match(header);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    // C accepts an array with fewer initializers than its size and fills the rest with zeros, so
    // compiling alone would not reveal a size that is too large. The counts are therefore compared
    // first.
    QCOMPARE(tableRows(run.text, QStringLiteral("vod_description")).size(), macro("CO_VOBJ_DESC_CNT"));
    QCOMPARE(tableRows(run.text, QStringLiteral("vod_assign")).size(), macro("CO_VOD_ASSIGN_CNT"));
    const QString problems = DefineTest::compileProblems(folder, folder + QStringLiteral("/gen_vobjdict.c"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems + run.text));
}

// Creates a QCoreApplication without a GUI, which is enough for the event handling in generate().
// The moc file has to be included below because the class with Q_OBJECT is declared in a source
// file.
QTEST_GUILESS_MAIN(TestVobjDictGenerator)
#include "tst_vobjdictgenerator.moc"
