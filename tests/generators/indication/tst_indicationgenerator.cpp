/*
 * Checks the header of static indication prototypes, first by comparing its text for small
 * projects and then by compiling it with the object dictionary and defines of the same project.
 * buildLines() or the object dictionary fixture fills a database, applySettings() adds the
 * settings of the row, and run() takes a generator through its whole cycle and returns an error
 * text that is empty on success. The rows cover the classic and the V4 stack, which count lines
 * and read switches by different rules. Output goes to one shared temporary directory, in folders
 * of their own so that results do not mix.
 */
#include "commongeneratorhelperv4.h"
#include "definetestsupport.h"
#include "generatorregistry.h"
#include "indication/indicationgenerator.h"
#include "indication/indicationgeneratorv4.h"
#include "objdictfixture.h"
#include "objectdatabase.h"
#include "projectbuilder.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// gen_indication.h: which prototypes are declared and how (line parameter,
// USDO switches, UDS section), the frame of the file, and the header
// compiled with gen_objdict.c and gen_define.h of the same project, whose
// indication pointers must fit the prototypes.
class TestIndicationGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void prototypes_data();
    void prototypes();
    void frame_data();
    void frame();
    void unwritableTarget();
    void compilesWithObjectDictionary_data();
    void compilesWithObjectDictionary();

private:
    // Deleted with its contents when the test object goes. Folders are named after the data tag,
    // with a prefix in frame() and compilesWithObjectDictionary() so that equal tags would stay
    // apart.
    QTemporaryDir mDir;
};

using DefineTest::applySettings;
using DefineTest::compileProblems;
using DefineTest::readText;

namespace {

// Marks where the compared part begins. The two line ends belong to the marker, so an expected
// body starts directly with its first prototype or comment.
const QString kBodyStart = QStringLiteral("#define GEN_INDICATION 1\n\n");
// The empty line before #endif belongs to this marker, so an expected body ends with just the line
// end of its last line.
const QString kBodyEnd = QStringLiteral("\n#endif /* GEN_INDICATION*/\n");
// Compared character by character, so the blanks before the line ends are part of the expected
// text.
const QString kNone = QStringLiteral("/* \n"
                                     "   There are not any static indication functions defined.\n"
                                     "   If there were some, they would be declared here. \n"
                                     " */\n");

// Lines as "<line>:<objects>" (CANopen lines with that many VAR objects).
bool buildLines(ObjectDataBase& db, const QString& lines)
{
    ProjectBuilder project(db);
    for (const QString& entry : lines.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const quint8 line = quint8(entry.section(QLatin1Char(':'), 0, 0).toUInt());
        project.line(line, LineKind::CANopen);
        for (int i = 0; i < entry.section(QLatin1Char(':'), 1).toInt(); ++i)
            project.object(line, quint16(0x2000 + i), QStringLiteral("v"), CANopen::Variable, 5,
                           { TestSub(QString(), 5, QStringLiteral("rw"), QStringLiteral("0")) });
    }
    // The caller gets only a bool, so the builder's reason goes to the test log.
    if (!project.ok())
        qWarning() << project.error();
    return project.ok();
}

// Runs a generator of the family as the generation run does.
QString run(ObjectDataBase& db, GeneratorKind kind, bool v4, const QString& folder, QList<int>* progress = nullptr)
{
    // The result is empty on success and otherwise the reason, so that callers can test it and
    // print it with one string.
    GeneratorRequest request;
    request.kind = kind;
    request.v4 = v4;
    std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
    if (!generator)
        return QStringLiteral("no generator");
    generator->setDatabase(&db);
    generator->setOutputDirectory(folder);
    generator->setBaseName(QStringLiteral("demo"));
    generator->setNode(0);
    // The spy is connected before start(), as values emitted earlier would be lost to it.
    QSignalSpy spy(generator.get(), &AbstractGenerator::progress);
    // A failed write check ends the run before start() is reached. unwritableTarget() has to go
    // past this point and therefore drives its generator itself.
    if (!generator->checkOutputWritable() || generator->start() != 0)
        return QStringLiteral("not started");
    // The order makes the result complete: the job ends, its thread is waited for, and
    // sendPostedEvents() delivers what is still queued for objects of this thread. Only then are
    // the spy and the error read.
    generator->waitForFinished();
    if (generator->mThread)
        generator->mThread->wait();
    QCoreApplication::sendPostedEvents();
    // Values are appended, so the caller passes an empty list to get those of this run alone.
    if (progress) {
        for (const QList<QVariant>& signal : std::as_const(spy))
            *progress << signal.at(0).toInt();
    }
    // gen_objdict.c reports the sections this build leaves out.
    if (kind != GeneratorKind::ObjDict && generator->hasGeneratorError())
        return generator->generatorErrorText();
    return QString();
}

} // namespace

void TestIndicationGenerator::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // A failure in initTestCase() keeps the other tests from running, so they can rely on the
    // directory.
    QVERIFY(mDir.isValid());
}

// Each row gives the stack, the lines in the notation of buildLines(), the settings, and the exact
// text expected between the two markers. Order, blanks and line ends all count.
void TestIndicationGenerator::prototypes_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("body");

    // One prototype in three forms: without a line parameter here, then with that of the classic
    // stack and that of V4. The rows on line counting differ only in the form they expect.
    const QString sync = QStringLiteral("void appSync(UNSIGNED8 syncCounter);\n");
    const QString syncClassicMl = QStringLiteral("void appSync(UNSIGNED8 CO_LINE, UNSIGNED8 syncCounter);\n");
    const QString syncV4Ml = QStringLiteral("void appSync(CAN_LINE_TYPE CAN_LINE, UNSIGNED8 syncCounter);\n");
    const QString server = QStringLiteral("RET_T srvRead(BOOL_T execute, UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex);\n");
    const QString client = QStringLiteral("void cliRead(UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex, RET_T result);\n");
    // The row with two lines inserts the line parameter right after the opening bracket of this
    // text, so the bracket must stay the first one in it.
    const QString serverV4 = QStringLiteral("RET_T srvRead(CORE_CONST CO_EVENT_USDO_SERVER_SERVICE_T service, "
                                            "CORE_CONST CO_EVENT_USDO_SERVER_PARA_T *pPara);\n");
    // These are names only. The switches are added row by row, so whether a prototype appears
    // depends on the switch and not on the name.
    const QStringList usdo { "G:usdo_server_read_ind_function=srvRead", "G:usdo_client_read_ind_function=cliRead" };
    // Each UDS prototype stands in its own #if and follows the ordinary ones. The "not any"
    // comment speaks for the ordinary ones alone, so it can be followed by UDS prototypes.
    const QString generic = QStringLiteral("#if UDS_EVENT_STATIC_GENERIC_FCT\nUNSIGNED8 dgGeneric(UDS_GENERIC_PARA_T *pPara);\n#endif\n");

    for (const bool v4 : { false, true }) {
        const char* stack = v4 ? "V4" : "classic";
        QTest::addRow("%s, nothing set", stack) << v4 << "0:2" << QStringList() << kNone;
        // A name made of blanks counts as no name, just like an empty one.
        QTest::addRow("%s, blank names", stack) << v4 << "0:2" << QStringList { "G:fct_sync=  ", "G:fct_nmt=" } << kNone;
        QTest::addRow("%s, trimmed name", stack) << v4 << "0:2" << QStringList { "G:fct_sync= appSync " } << sync;
        // Lines with two and three objects count under the rules of both stacks, so both expect
        // the line parameter.
        QTest::addRow("%s, two populated lines", stack)
            << v4 << "0:2 1:3" << QStringList { "G:fct_sync=appSync" } << (v4 ? syncV4Ml : syncClassicMl);
        // The setting forces the multi-line form although the project has a single line.
        QTest::addRow("%s, generateML", stack)
            << v4 << "0:2" << QStringList { "G:fct_sync=appSync", "M:generateML=true" } << (v4 ? syncV4Ml : syncClassicMl);
        QTest::addRow("%s, line 32 is not counted", stack) << v4 << "0:2 32:2" << QStringList { "G:fct_sync=appSync" } << sync;
        // Not a C identifier: the name is made one, so it cannot add code.
        QTest::addRow("%s, name made an identifier", stack)
            << v4 << "0:2" << QStringList { "G:fct_sync=app Sync(void);int x" }
            << QStringLiteral("void app_Sync_void__int_x(UNSIGNED8 syncCounter);\n");
    }
    // The classic header counts a line only with two objects, the V4 one
    // every line that exists.
    QTest::newRow("classic, line with one object") << false << "0:2 1:1" << QStringList { "G:fct_sync=appSync" } << sync;
    QTest::newRow("V4, line with one object") << true << "0:2 1:1" << QStringList { "G:fct_sync=appSync" } << syncV4Ml;
    // V4 does not need even one object: two empty lines still give the line parameter.
    QTest::newRow("V4, two nearly empty lines") << true << "0:0 1:0" << QStringList { "G:fct_sync=appSync" } << syncV4Ml;

    // Table order, not name order; a name given twice is declared twice.
    QTest::newRow("classic, table order")
        << false << "0:2" << QStringList { "G:fct_sync=aaa", "G:fct_nmt=zzz", "G:fct_mpdo=aaa" }
        << QStringLiteral("RET_T zzz(BOOL_T execute, CO_NMT_STATE_T nmtState);\n"
                          "void aaa(UNSIGNED8 syncCounter);\n"
                          "void aaa(UNSIGNED16 pdoNr, UNSIGNED16 index, UNSIGNED8 subIndex);\n");
    // The first parameter has a type but no name, which is valid in a C prototype, and the text
    // must come out that way.
    QTest::newRow("classic, no-name parameter and two blanks kept")
        << false << "0:2" << QStringList { "G:fct_lss_master=lssM" }
        << QStringLiteral("void lssM(CO_LSS_MASTER_SERVICE_T, UNSIGNED16 errorCode, UNSIGNED8 errorSpec, UNSIGNED32 *pIdentity);\n");
    // Two of the three names are set but give no output on V4. upd shows that the settings as such
    // were read.
    QTest::newRow("V4, items the V4 stack does not have")
        << true << "0:2" << QStringList { "G:fct_pdo_receive=a", "G:fct_manager=b", "G:fct_pdo_update=upd" }
        << QStringLiteral("void upd(UNSIGNED16 index, UNSIGNED8 subIndex);\n");
    // The reverse case: an item that V4 declares gives nothing on the classic stack.
    QTest::newRow("classic, fct_pdo_update unknown") << false << "0:2" << QStringList { "G:fct_pdo_update=upd" } << kNone;

    // USDO switches: line 0's entry, on when it is exactly "1", as the
    // other generators read it.
    for (const char* value : { "1", "1,0" })
        QTest::addRow("classic, USDO enabled %s", value)
            << false << "0:2"
            << usdo + QStringList { QStringLiteral("G:usdo_server_enabled=%1").arg(value), QStringLiteral("G:usdo_client_enabled=%1").arg(value) }
            << server + client;
    // Only the first entry matters here, so "0,1" is off although its second entry is 1. " 1" is
    // off because switch values are not trimmed, unlike function names.
    for (const char* value : { "0", "", "2", " 1", "0,1", "x" })
        QTest::addRow("classic, USDO value '%s'", value)
            << false << "0:2"
            << usdo + QStringList { QStringLiteral("G:usdo_server_enabled=%1").arg(value), QStringLiteral("G:usdo_client_enabled=%1").arg(value) }
            << kNone;
    // Both functions are named, but each switch governs its own prototype.
    QTest::newRow("classic, only the server")
        << false << "0:2" << usdo + QStringList { "G:usdo_server_enabled=1", "G:usdo_client_enabled=0" } << server;
    // V4: any counted line whose entry is exactly "1".
    QTest::newRow("V4, second line's entry")
        << true << "0:2 1:2" << usdo + QStringList { "G:usdo_server_enabled=0,1" }
        << serverV4.left(serverV4.indexOf('(') + 1) + QStringLiteral("CAN_LINE_TYPE CAN_LINE, ") + serverV4.mid(serverV4.indexOf('(') + 1);
    // The client has a name but is not switched on in this row, so its prototype is missing from
    // the result.
    QTest::newRow("V4, entry beyond the list") << true << "0:2" << usdo + QStringList { "G:usdo_server_enabled=1" } << serverV4;
    // Split at the comma, the entries are "0" and " 1". The blank keeps the second from being
    // exactly "1", so neither line switches the server on.
    QTest::newRow("V4, entry with a blank") << true << "0:2 1:2" << usdo + QStringList { "G:usdo_server_enabled=0, 1" } << kNone;
    QTest::newRow("V4, entry 2") << true << "0:2" << usdo + QStringList { "G:usdo_server_enabled=2" } << kNone;

    // UDS indications: V4 only, with "uds_static_indication" 1.
    QTest::newRow("V4, UDS only")
        << true << "0:2" << QStringList { "G:uds_static_indication=1", "G:uds_fct_generic= dgGeneric " } << kNone + generic;
    QTest::newRow("V4, UDS multi-line")
        << true << "0:2 1:0" << QStringList { "G:uds_static_indication=1", "G:uds_fct_generic=dgGeneric", "G:fct_sync=appSync" }
        << syncV4Ml + QStringLiteral("#if UDS_EVENT_STATIC_GENERIC_FCT\n"
                                     "UNSIGNED8 dgGeneric(CAN_LINE_TYPE CAN_LINE, UDS_GENERIC_PARA_T *pPara);\n#endif\n");
    // The settings name the two items in the opposite order to the result, which shows that the
    // table decides.
    QTest::newRow("V4, UDS two items in table order")
        << true << "0:2" << QStringList { "G:uds_static_indication=1", "G:uds_fct_req_commgt=comm", "G:uds_fct_check_req_session=sess" }
        << kNone + QStringLiteral("#if UDS_EVENT_STATIC_CHECK_REQ_SESSION\nRET_T sess(UDS_CHECK_REQUIRED_SESSION_PARA_T *pPara);\n#endif\n"
                                  "#if UDS_EVENT_STATIC_REQ_COMMGT\nRET_T comm(UDS_REQ_COMMGT_STATE_T state, UDS_REQ_COMMGT_PARA_T *pPara);\n#endif\n");
    // As with the USDO switches, a number other than 1 means off.
    QTest::newRow("V4, UDS switched 2") << true << "0:2" << QStringList { "G:uds_static_indication=2", "G:uds_fct_generic=dgGeneric" } << kNone;
    QTest::newRow("classic, no UDS section")
        << false << "0:2" << QStringList { "G:uds_static_indication=1", "G:uds_fct_generic=dgGeneric" } << kNone;
}

void TestIndicationGenerator::prototypes()
{
    QFETCH(bool, v4);
    QFETCH(QString, lines);
    QFETCH(QStringList, settings);
    QFETCH(QString, body);

    ObjectDataBase db;
    QVERIFY(buildLines(db, lines));
    QVERIFY(applySettings(db, settings));
    const QString folder = mDir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString error = run(db, GeneratorKind::Indication, v4, folder);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QString text = readText(folder + QStringLiteral("/gen_indication.h"));
    // The title comment comes before the marker, so a valid position is above 0; indexOf() gives
    // -1 if the marker is missing.
    const int start = text.indexOf(kBodyStart);
    QVERIFY2(start > 0 && text.endsWith(kBodyEnd), qPrintable(text));
    // Cuts out the text between the markers, which are 26 and 28 characters long. With start at
    // 200 and a text of 300 characters, the body begins at 226 and has 300 - 28 - 200 - 26 = 46
    // characters.
    QCOMPARE(text.mid(start + kBodyStart.size(), text.size() - kBodyEnd.size() - start - kBodyStart.size()), body);
}

void TestIndicationGenerator::frame_data()
{
    QTest::addColumn<bool>("v4");
    QTest::newRow("classic") << false;
    QTest::newRow("V4") << true;
}

void TestIndicationGenerator::frame()
{
    QFETCH(bool, v4);
    ObjectDataBase db;
    QVERIFY(buildLines(db, QStringLiteral("0:2")));
    const QString folder = mDir.filePath(QStringLiteral("frame_") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    QList<int> progress;
    QVERIFY(run(db, GeneratorKind::Indication, v4, folder, &progress).isEmpty());
    // Comparing the whole list fixes the order and rules out extra or repeated values.
    QCOMPARE(progress, (QList<int> { 25, 100 }));

    const QStringList lines = readText(folder + QStringLiteral("/gen_indication.h")).split(QLatin1Char('\n'));
    // value() gives an empty string past the end of the list, so a file that is too short fails
    // the comparison instead of causing an access out of range.
    QCOMPARE(lines.value(0), QStringLiteral("/*"));
    // The title ends with a blank, and V4 adds its mark after the base name "demo" that run()
    // sets.
    QCOMPARE(lines.value(1), QStringLiteral(" * static indication definitions for demo%1 - generated by %2 ")
                                 .arg(v4 ? QStringLiteral(" (V4)") : QString(), QCoreApplication::applicationName()));
    // mid(3) drops the leading " * ". The date differs from run to run, so the test only asks
    // whether it can be read as one.
    QVERIFY2(QDateTime::fromString(lines.value(2).mid(3), Qt::TextDate).isValid(), qPrintable(lines.value(2)));
    // Entries 3 to 7 reach from the end of the title comment to the include guard, whose #define
    // is also the start of kBodyStart.
    QCOMPARE(lines.mid(3, 5), (QStringList { " */", "", "/* protect against multiple inclusion of the file */",
                                             "#ifndef GEN_INDICATION", "#define GEN_INDICATION 1" }));
}

// A target that cannot be written fails the job with the standard message
// and keeps the old file.
void TestIndicationGenerator::unwritableTarget()
{
    ObjectDataBase db;
    QVERIFY(buildLines(db, QStringLiteral("0:2")));
    QVERIFY(applySettings(db, { "G:fct_sync=appSync" }));
    const QString folder = mDir.filePath(QStringLiteral("blocked"));
    // A directory takes the name of the target, so opening it for writing fails even for a user
    // whom file permissions would not stop.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/gen_indication.h")));
    IndicationGenerator generator;
    generator.setDatabase(&db);
    generator.setOutputDirectory(folder);
    generator.setBaseName(QStringLiteral("demo"));
    QVERIFY(!generator.checkOutputWritable());
    // start() still returns 0. The failure arises in the job and is read from the generator after
    // waitForFinished().
    QCOMPARE(generator.start(), 0);
    generator.waitForFinished();
    QVERIFY(generator.hasGeneratorError());
    QVERIFY2(generator.generatorErrorText().contains(QLatin1String("gen_indication.h")), qPrintable(generator.generatorErrorText()));
    // What was there under the target's name must neither be removed nor replaced by the failed
    // run.
    QVERIFY(QFileInfo(folder + QStringLiteral("/gen_indication.h")).isDir());
}

void TestIndicationGenerator::compilesWithObjectDictionary_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("settings");

    // Every indication of the stack named, the USDO ones switched on.
    QStringList all;
    // The names come from the generator's own table, so a new table row is compiled here without a
    // change to the test. arg() replaces both places: fct_sync gives "G:fct_sync=app_fct_sync".
    for (const IndicationGeneratorBase::Prototype& row : IndicationGenerator::form.prototypes)
        all << QStringLiteral("G:%1=app_%1").arg(QLatin1String(row.item));
    QStringList allV4;
    for (const IndicationGeneratorBase::Prototype& row : IndicationGeneratorV4::form.prototypes)
        allV4 << QStringLiteral("G:%1=app_%1").arg(QLatin1String(row.item));
    // UDS items have a table of their own, so they are added in a second loop.
    for (const IndicationGeneratorBase::UdsPrototype& row : IndicationGeneratorV4::form.udsPrototypes)
        allV4 << QStringLiteral("G:%1=app_%1").arg(QLatin1String(row.item));
    const QStringList usdo { "G:usdo_server_enabled=1", "G:usdo_client_enabled=1" };
    const QStringList uds { "G:uds_static_indication=1", "G:udsserver_supported=1" };

    QTest::newRow("classic, one line") << false << 1 << all + usdo;
    QTest::newRow("classic, two lines") << false << 2 << all + usdo;
    // Header and dictionary must also agree on the line parameter when the setting, not the number
    // of lines, brings it in.
    QTest::newRow("classic, one line, generateML") << false << 1 << all + QStringList { "M:generateML=true" };
    QTest::newRow("V4, one line") << true << 1 << allV4 + usdo;
    QTest::newRow("V4, two lines") << true << 2 << allV4 + QStringList { "G:usdo_server_enabled=0,1", "G:usdo_client_enabled=1" };
    QTest::newRow("V4, two lines, UDS") << true << 2 << allV4 + usdo + uds;
    // Names that are no C identifiers become the same identifier in both files.
    const QStringList hostile { "G:fct_sync=app Sync(void);int x", "G:fct_nmt=1nmt" };
    QTest::newRow("classic, names made identifiers") << false << 1 << hostile;
    QTest::newRow("V4, names made identifiers") << true << 2 << hostile;
}

void TestIndicationGenerator::compilesWithObjectDictionary()
{
    QFETCH(bool, v4);
    QFETCH(int, lines);
    QFETCH(QStringList, settings);

    ObjectDataBase db;
    QVERIFY(ObjDictFixture::buildProject(db, lines));
    // The choice of core headers has to match the stack under test, so it is derived from v4 here
    // instead of being repeated in each row.
    QVERIFY(applySettings(db, settings + QStringList { v4 ? "G:use_core_headers=V4" : "G:use_core_headers=0" }));
    const QString folder = mDir.filePath(QStringLiteral("compile_") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    // The fixture's application header; the generated headers replace the stand-ins.
    QVERIFY(ObjDictFixture::writeCompileHeaders(folder, v4));
    // As with run(), an empty text means success.
    QCOMPARE(ObjDictFixture::runDeclarations(db, folder, v4), QString());
    // All three write to one folder from the same database, so the files that are compiled
    // together describe the same project.
    for (const GeneratorKind kind : { GeneratorKind::ObjDict, GeneratorKind::Define, GeneratorKind::Indication }) {
        const QString error = run(db, kind, v4, folder);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    const QString header = readText(folder + QStringLiteral("/gen_indication.h"));
    const QString objdict = readText(folder + QStringLiteral("/gen_objdict.c"));
    // "app" fits both kinds of names, app_fct_sync and app_Sync_void__int_x. The check proves that
    // the dictionary does bind an indication; without a pointer the compiler would have nothing to
    // hold against the prototypes.
    QVERIFY(objdict.contains(QLatin1String("coEventSyncInd = app")));
    QVERIFY(!header.contains(QLatin1String("There are not any")));
    // Each character not allowed in an identifier becomes an underscore, so "app Sync(void);int x"
    // turns into app_Sync_void__int_x. "int x" with its blank would mean that the raw name got
    // through.
    QVERIFY(!objdict.contains(QLatin1String("int x")) && !header.contains(QLatin1String("int x")));
    // A pointer whose signature differs from its prototype is reported here; the header is added
    // to the message to show the prototype in question.
    QString problems = compileProblems(folder, folder + QStringLiteral("/gen_objdict.c"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems + header));

    // The V4 multi-protocol files bind the UDS indications; their pointers
    // must fit the prototypes as well.
    if (settings.contains(QStringLiteral("G:uds_static_indication=1"))) {
        // The options are read from db after the row's settings were applied, so the helper works
        // with the same names as the generated header.
        CommonGeneratorHelperV4 helper(&db, ProjectOptions::read(&db));
        const QString pointers = helper.udsStaticIndications();
        // Without this check an empty result would compile and the test would pass without having
        // compared a pointer.
        QVERIFY(pointers.contains(QLatin1String("app_uds_fct_generic")));
        const QString source = folder + QStringLiteral("/uds_pointers.c");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // gen_indication.h has no includes of its own, so the headers with its types come first.
        // An undefined macro counts as 0 in an #if, which would drop the UDS prototypes unnoticed.
        // The pointers follow last because they name the functions declared there.
        file.write(("#include <gen_define.h>\n#include <co_canopen.h>\n#include <core_isotp.h>\n#include <uds_uds.h>\n"
                    "#include <gen_indication.h>\n" + pointers).toUtf8());
        // Closing writes out buffered text, so the compiler finds the complete source.
        file.close();
        problems = compileProblems(folder, source);
        QVERIFY2(problems.isEmpty(), qPrintable(problems + header + pointers));
    }
}

// The QCoreApplication created here needs no display and supplies the application name that
// frame() expects in the title.
QTEST_GUILESS_MAIN(TestIndicationGenerator)
#include "tst_indicationgenerator.moc"
