/*
 * Tests what becomes of EDS device files once they are imported into a new CANopen project: the
 * logs, the generated C sources and the written object lists. One data-driven test imports a file,
 * generates from the project, syntax-checks the C files and looks for the texts its row expects.
 * The other writes a project's object list, imports that list into a second project and requires
 * the same bytes when it is written again. The import has to come before the generation, because
 * the generators are handed the database that the importer filled.
 */
#include "ccompiler.h"
#include "docsfixture.h"
#include "csvimporter.h"
#include "edsimporter.h"
#include "generationrun.h"
#include "generatorregistry.h"
#include "importrunner.h"
#include "objectdatabase.h"
#include "testfixtures.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Device description files as users bring them: imported into an empty
// CANopen project, checked and generated; every generated C file compiles
// and holds the file's values.
class TestDeviceFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls the function with the suffix _data first and then runs the function of the
    // same name once per row, so the column names and types in the two must match.
    void importCheckGenerate_data();
    void importCheckGenerate();
    void objectListsRoundTrip_data();
    void objectListsRoundTrip();
};

namespace {

bool emptyCanopenProject(ObjectDataBase& db)
{
    // The && chain stops at the first setting that cannot be stored and returns false, so callers
    // have to verify the result before they import.
    return db.createNewDataBase() && db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"))
        && db.setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("1"))
        && db.setGeneralSetting(QStringLiteral("receivebuffersize"), QStringLiteral("10"))
        && db.setGeneralSetting(QStringLiteral("transmitbuffersize"), QStringLiteral("10"))
        && db.setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("1000"));
}

QString shape(const char* name)
{
    return TestFixtures::own(QStringLiteral("eds/shapes/%1.eds").arg(QLatin1String(name)));
}

QByteArray fileText(const QString& path)
{
    // A file that cannot be opened gives an empty array instead of an error. A search for a
    // non-empty text in it then fails, so a missing generated file shows up as a failed
    // expectation.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestDeviceFiles::initTestCase()
{
    // Test mode points QStandardPaths at separate test locations, so a run does not touch the
    // settings and data of the user who starts it.
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
}

void TestDeviceFiles::importCheckGenerate_data()
{
    QTest::addColumn<QString>("file");
    // What the import log says; per generated file a text it holds ("name:
    // text"), a text of the generation's log ("run:text") or "no
    // gen_objdict.c".
    QTest::addColumn<QStringList>("log");
    // Entries for files are split at their first colon. In the writable strings row, the two
    // memcpy texts show how defaults share one array: 5 bytes from offset 0, then 3 bytes from
    // offset 5. The names there are the decimal index followed by the sub-index: 0x2001 is 8193,
    // so sub-index 0 gives v_81930.
    QTest::addColumn<QStringList>("expected");
    // The check finds no error in the file.
    QTest::addColumn<bool>("clean");
    // GeneralSettings of the project ("item=value").
    QTest::addColumn<QStringList>("settings");

    // The two-argument arg() fills %1 and %2 in one pass. The result is compared with a whole log
    // line, so the wording and the full stop at the end count.
    const QString virtualNote = QStringLiteral("Object 0x2000 \"%1\": the object dictionary's tables have no place for "
                                               "the data type %2; sub-index 0x00 is imported as a virtual object, which "
                                               "gen_vobjdict.c serves.");
    QTest::newRow("REAL64") << shape("real64") << QStringList{virtualNote.arg("Flow rate", "REAL64")}
                            << QStringList{"gen_vobjdict.c:CO_DTYPE_R64_PTR", "gen_vobjdict.c:{ 0x2000u, 1u, 0u,"} << true << QStringList();
    QTest::newRow("INTEGER48") << shape("integer48") << QStringList{virtualNote.arg("Position", "INTEGER48")}
                               << QStringList{"gen_vobjdict.c:{ 0x2000u, 1u, 0u,"} << true << QStringList();
    QTest::newRow("UNSIGNED56 array")
        << shape("unsigned56")
        << QStringList{"Object 0x2000 \"Counters\": the object dictionary's tables have no place for the data type "
                       "UNSIGNED56; sub-indices 0x01, 0x02 are imported as virtual objects, which gen_vobjdict.c serves."}
        << QStringList{"gen_vobjdict.c:{ 0x2000u, 2u, 2u, CO_ODTYPE_ARRAY"} << true << QStringList();
    QTest::newRow("UNICODE_STRING") << shape("unicode_string") << QStringList{virtualNote.arg("Display text", "UNICODE_STRING")}
                                    << QStringList{"gen_vobjdict.c:{ 0x2000u, 1u, 0u,"} << true << QStringList();
    QTest::newRow("lower-case $nodeid")
        << shape("nodeid_lower") << QStringList()
        << QStringList{"gen_objdict.c:(UNSIGNED32)128UL", "gen_objdict.c:(UNSIGNED32)384UL"} << true << QStringList();

    // The application keeps written strings: gen_extern_decl.h declares
    // them with the default's length, and their defaults are copied in.
    QTest::newRow("writable strings")
        << shape("writable_string") << QStringList()
        << QStringList{"gen_extern_decl.h:extern char\tv_81920[5];", "gen_extern_decl.h:extern UNSIGNED8\tv_81930[3];",
                       "gen_extern_decl.h:extern char\tv_81940[];", "gen_objdict.c:#include <gen_extern_decl.h>",
                       "gen_objdict.c:memcpy(v_81920, &stringDefaultValues[0], 5);",
                       "gen_objdict.c:memcpy(v_81930, &stringDefaultValues[5], 3);",
                       "run:Warning: Object 0x2002-0x00: The string variable has the size 0"}
        << true << QStringList{"generate_string_defaults=1"};
    // Strings that are only read are constants of the stack, as long as
    // their defaults (an array's elements each).
    QTest::newRow("read-only strings")
        << shape("const_string") << QStringList()
        << QStringList{"gen_objdict.c:od_const_vis_string_len[4] = {\n\t6,\n\t4,\n\t2,\n\t2};"} << true
        << QStringList();
    // The same value is expected in three notations: 0x1234 is 4660 in the C table, and the EDS
    // and XDD files keep the hexadecimal form. The .xdd entry is also what makes the test run the
    // XDD generator.
    QTest::newRow("ParameterValue only")
        << shape("parameter_value") << QStringList()
        << QStringList{"gen_objdict.c:(UNSIGNED16)4660u", "fixture.eds:DefaultValue=0x1234",
                       "00000123_fixture.xdd:defaultValue=\"0x1234\""}
        << true << QStringList();

    const QString shared = TestFixtures::shared(QStringLiteral("eds/%1.eds"));
    // These rows expect no particular text. With clean set to false, errors are tolerated unless
    // they match the patterns that importCheckGenerate() rules out.
    for (const char* name : {"DS301_profile", "datatypes", "e35"})
        QTest::newRow(name) << shared.arg(QLatin1String(name)) << QStringList() << QStringList() << false << QStringList();
    // An object of a data type CiA 301 does not know (0x0040): the object
    // dictionary cannot describe it, the other files are written.
    QTest::newRow("sample") << shared.arg(QLatin1String("sample")) << QStringList()
                            << QStringList{"no gen_objdict.c", "gen_vobjdict.c:{ 0x3040u,",
                                           "run:ERROR - Generation of gen_objdict.c failed. Object 0x2020 sub-index 0 "
                                           "of line 0 has the unknown data type 0x0040"}
                            << false << QStringList();
}

void TestDeviceFiles::importCheckGenerate()
{
    QFETCH(QString, file);
    QFETCH(QStringList, log);
    QFETCH(QStringList, expected);
    QFETCH(bool, clean);
    QFETCH(QStringList, settings);
    // Comes before the project is created, so a row whose fixture file is absent is skipped and
    // not reported as a failure.
    OZL_SKIP_WITHOUT_FIXTURE(file);

    ObjectDataBase db;
    QVERIFY(emptyCanopenProject(db));
    // Splits at the first equals sign only: field 0 is the item, and everything from field 1 on is
    // the value, so a value may itself contain an equals sign.
    for (const QString& setting : qAsConst(settings))
        QVERIFY(db.setGeneralSetting(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1)));
    EDSImporter importer;
    const importrunner::Outcome imported = importrunner::run(importer, &db, file, 0);
    QVERIFY2(imported.succeeded, qPrintable(imported.errors.join('\n')));
    // QStringList::contains() compares whole entries, so a note has to equal a complete log line.
    // Further lines in the log do not fail the test.
    for (const QString& note : qAsConst(log))
        QVERIFY2(imported.log.contains(note), qPrintable(imported.log.join('\n')));

    QTemporaryDir dir;
    QString run = GenerationRun::run(db, dir.path(), false);
    // The filter is case-sensitive: a line that begins with "ERROR - Generation", as the sample
    // row expects, is not counted here.
    const QStringList errors = run.split(QLatin1Char('\n')).filter(QStringLiteral("Error: "));
    if (clean) {
        QVERIFY2(errors.isEmpty(), qPrintable(run));
    } else {
        // What is left are faults of the file itself, none of the forms
        // that the project cannot take from a valid file.
        static const QRegularExpression imported(QStringLiteral("cannot be stored|Value conversion|is no C variable"
                                                                "|variable name"));
        // Inside this branch the name imported is the regular expression and hides the import's
        // outcome declared above. Errors that match it fail the row. Other errors lead to a second
        // run with the last argument set to true, whose log replaces the first one for the checks
        // below.
        QVERIFY2(errors.filter(imported).isEmpty(), qPrintable(errors.filter(imported).join('\n')));
        if (!errors.isEmpty())
            run = GenerationRun::run(db, dir.path(), true);
    }

    const QStringList sources = QDir(dir.path()).entryList({QStringLiteral("*.c")}, QDir::Files);
    // Either the dictionary source was written or the row says that it must not be; the reverse
    // case, written although the row rules it out, is caught in the loop over the expectations.
    QVERIFY2(sources.contains(QStringLiteral("gen_objdict.c")) || expected.contains(QStringLiteral("no gen_objdict.c")),
             qPrintable(run));
    for (const QString& source : sources) {
        // The output directory is passed as the include path as well, since generated sources
        // include generated headers such as gen_extern_decl.h.
        const QString messages = CCompiler::syntaxErrors({dir.filePath(source)}, {dir.path()});
        QVERIFY2(messages.isEmpty(), qPrintable(source + QLatin1Char('\n') + messages));
    }
    // The XDD file of a CAN FD device, from the same project.
    if (!expected.filter(QRegularExpression(QStringLiteral("\\.xdd:"))).isEmpty()) {
        // Runs only for rows with an .xdd expectation, and before the loop below, which would
        // otherwise look for a file that has not been written yet.
        GeneratorRequest request;
        request.kind = GeneratorKind::Xdd;
        std::unique_ptr<AbstractGenerator> xdd(GeneratorRegistry::create(request));
        QVERIFY(xdd);
        QVERIFY2(docsfixture::run(*xdd, db, dir.path(), 0, false, QStringLiteral("fixture")),
                 qPrintable(xdd->generatorErrorText()));
    }
    // An entry takes one of three forms. The literal "no gen_objdict.c" and the "run:" prefix are
    // handled first, because the general split at a colon would misread them as file names.
    for (const QString& entry : qAsConst(expected)) {
        if (entry == QLatin1String("no gen_objdict.c")) {
            QVERIFY(!sources.contains(QStringLiteral("gen_objdict.c")));
            continue;
        }
        if (entry.startsWith(QLatin1String("run:"))) {
            // mid(4) drops "run:" and leaves later colons alone, so "run:Warning: Object ..."
            // searches for "Warning: Object ...".
            QVERIFY2(run.contains(entry.mid(4)), qPrintable(run));
            continue;
        }
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        // Takes everything after the first colon, so the searched text may contain colons and line
        // breaks of its own.
        const QByteArray text = entry.section(QLatin1Char(':'), 1).toUtf8();
        QVERIFY2(fileText(dir.filePath(name)).contains(text), qPrintable(entry));
    }
}

void TestDeviceFiles::objectListsRoundTrip_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    // The kind travels through the table as an int, which needs no metatype declaration, and is
    // cast back in the test. Two kinds with six files each give twelve rows.
    const QList<std::pair<const char*, GeneratorKind>> kinds = {{"csv", GeneratorKind::Csv}, {"icsv", GeneratorKind::Icsv}};
    for (const auto& [suffix, kind] : kinds) {
        for (const char* name : {"writable_string", "unsigned56", "c_names", "nodeid_lower"})
            QTest::addRow("%s, %s", name, suffix) << shape(name) << int(kind);
        QTest::addRow("small_device, %s", suffix) << TestFixtures::own(QStringLiteral("eds/small_device.eds")) << int(kind);
        QTest::addRow("DS301_profile, %s", suffix) << TestFixtures::shared(QStringLiteral("eds/DS301_profile.eds"))
                                                   << int(kind);
    }
}

// The object lists the tool writes are lists it imports: a project's CSV
// or ICSV file imported into an empty project gives that project the same
// list again, the dummy objects below 0x1000 included.
void TestDeviceFiles::objectListsRoundTrip()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    OZL_SKIP_WITHOUT_FIXTURE(file);

    ObjectDataBase first;
    QVERIFY(emptyCanopenProject(first));
    EDSImporter importer;
    QVERIFY(importrunner::run(importer, &first, file, 0).succeeded);
    // The dummy objects are added by hand after the import. Each has its own index as the data
    // type, so 0x0005 is of type 5, and their names use the decimal number, as in "Dummy 5".
    for (const quint16 index : {0x0005, 0x0006, 0x0007}) {
        ObjectDataBase::INDEX_DATA_T dummy;
        dummy.name = QStringLiteral("Dummy %1").arg(index);
        QVERIFY(first.addIndex(0, index, dummy));
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = dummy.name;
        sub.datatype = quint16(index);
        sub.accesstype = QStringLiteral("ro");
        sub.implementation = 1;
        QVERIFY(first.addSubIndex(0, index, 0, sub));
    }

    // Returns an empty array when the generator cannot be created or fails. For the first list the
    // search for the dummy rows catches that, for the second the comparison with the first list
    // does.
    const auto writeList = [&](ObjectDataBase& db, const QString& folder) {
        GeneratorRequest request;
        request.kind = GeneratorKind(kind);
        std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
        if (!generator || !docsfixture::run(*generator, db, folder, 0, false, QStringLiteral("list")))
            return QByteArray();
        return fileText(folder + (request.kind == GeneratorKind::Csv ? QStringLiteral("/list.csv")
                                                                     : QStringLiteral("/list.icsv")));
    };
    QTemporaryDir dir;
    // Both lists get the same file name, so they need separate folders. The generated C sources
    // later go to a third one, which keeps the directory listing free of the lists.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("first"))) && QDir().mkpath(dir.filePath(QStringLiteral("second"))));
    const QByteArray written = writeList(first, dir.filePath(QStringLiteral("first")));
    // The leading line break requires the dummy's row to start a line, so the same characters
    // further inside a row do not count.
    for (const char* dummy : {"\n0x0005,0x00,", "\n0x0006,0x00,", "\n0x0007,0x00,"})
        QVERIFY2(written.contains(dummy), written.constData());

    ObjectDataBase second;
    QVERIFY(emptyCanopenProject(second));
    CsvImporter csv;
    const importrunner::Outcome imported =
        importrunner::run(csv, &second, dir.filePath(GeneratorKind(kind) == GeneratorKind::Csv ? QStringLiteral("first/list.csv")
                                                                                               : QStringLiteral("first/list.icsv")),
                          0);
    QVERIFY2(imported.succeeded, qPrintable(imported.errors.join('\n')));
    const QByteArray again = writeList(second, dir.filePath(QStringLiteral("second")));
    // The comparison is byte for byte, so order, quoting and number notation must survive the
    // import too. On a mismatch the message shows the first difference instead of both lists.
    QVERIFY2(again == written, qPrintable(GenerationRun::firstDifference(QStringLiteral("list"), written, again)));

    // The imported project generates C that compiles.
    const QString out = dir.filePath(QStringLiteral("generated"));
    QVERIFY(QDir().mkpath(out));
    const QString run = GenerationRun::run(second, out, true);
    const QStringList sources = QDir(out).entryList({QStringLiteral("*.c")}, QDir::Files);
    // Proves that something was generated before the loop below: with an empty file list the loop
    // would run zero times and the test would pass without checking a source.
    QVERIFY2(sources.contains(QStringLiteral("gen_objdict.c")), qPrintable(run));
    for (const QString& source : sources) {
        const QString messages = CCompiler::syntaxErrors({out + QLatin1Char('/') + source}, {out});
        QVERIFY2(messages.isEmpty(), qPrintable(source + QLatin1Char('\n') + messages));
    }
}

// Creates a main() with a QCoreApplication, so the tests run without a display. The .moc include
// that follows is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestDeviceFiles)
#include "tst_devicefiles.moc"
