// The stack configuration header "gen_define.h" of the classic and the V4
// stack for J1939, raw CAN and mixed projects.

#include "define/defineheadergenerator.h"
#include "definetestsupport.h"
#include "generatorregistry.h"
#include "modelchecker.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace DefineTest;

using PGN = ObjectDataBase::PGN;
using SPN = ObjectDataBase::SPN;
using CANID = ObjectDataBase::CANID;
using DataElement = ObjectDataBase::DataElement;

namespace {

// Typed as quint8 so both constants go straight into the direction parameters and direction
// members that addPgn() and addCanId() fill.
constexpr quint8 TX = ObjectDataBase::DirectionTransmit;
constexpr quint8 RX = ObjectDataBase::DirectionReceive;

// The value picks two things that have to agree: the database builder in newProject() and the
// second line flag in runGenerator(). A test hands the same Fixture to both calls; a mixed project
// run with the flag off would not match its expected lines.
enum class Fixture {
    J1939,     // one J1939 line
    Mixed      // J1939, raw CAN, J1939 + raw CAN
};

// Stores one PGN and a single 16-bit SPN under it on the given line. False comes back as soon as
// the database refuses either of them. The inhibit time, safety mark and source count default to
// 0, so a fixture names them just where a test depends on them.
bool addPgn(ObjectDataBase& db, quint8 line, quint32 number, quint8 direction, const QString& name,
            quint16 inhibit = 0, quint8 safe = 0, quint8 sources = 0)
{
    PGN pgn;
    pgn.name = name;
    pgn.number = number;
    pgn.direction = direction;
    pgn.priority = 6;
    pgn.inhibittime_ms = inhibit;
    pgn.issafe = safe;
    // A safety-relevant PGN gets safety type 1, which is why the V4 safety row expects
    // J1939_SDG_TYPE_1_SUPPORTED and rules out the define for type 2.
    pgn.safetytype = safe ? 1 : 0;
    pgn.multisourceaddress = sources;
    // The SPN below refers to its PGN by number and direction, so the PGN goes in first and a
    // refusal ends the function before an SPN without a PGN is tried.
    if (!db.addPGN(line, number, pgn))
        return false;
    SPN spn;
    spn.name = name + QStringLiteral(" value");
    spn.datatype = 6;
    spn.bitsize = 16;
    spn.pgnnumber = number;
    spn.direction = direction;
    // The number comes from the low byte of the PGN: 0xFEF1 gives 5000 + 0xF1 = 5241, 0xF004 gives
    // 5004. PGNs that share a low byte share the SPN number too, as 0xEE00 and 0xFF00 would (both
    // 5000); the fixtures do not put such a pair on one line.
    spn.spnnumber = 5000 + (number & 0xFF);
    return db.addSPN(line, number, direction, spn.spnnumber, spn);
}

// The raw CAN counterpart of addPgn(): one CAN-ID with a single 8-bit data element as number 0. It
// likewise returns false at the first refusal, so the builders can chain it with &&.
bool addCanId(ObjectDataBase& db, quint8 line, quint32 id, quint8 direction, const QString& name,
              quint16 inhibit = 0)
{
    CANID canId;
    canId.id = id;
    canId.name = name;
    canId.direction = direction;
    canId.inhibittime_ms = inhibit;
    // The data element is filed under this CAN-ID, so the identifier has to be in the database
    // before it.
    if (!db.addCANID(line, id, canId))
        return false;
    DataElement element;
    element.name = name + QStringLiteral(" data");
    element.datatype = 5;
    element.bitsize = 8;
    element.canid = id;
    element.direction = direction;
    element.number = 0;
    return db.addDataElement(line, id, direction, 0, element);
}

// Line 0: transmit PGNs 0xEE00 (address claim) and 0xFEF1, receive PGNs
// 0xFECA (safety-relevant) and 0xF004 (four source addresses). Buffer sizes
// and timer as the model check demands them.
bool buildJ1939(ObjectDataBase& db)
{
    // The && chain stops at the first step the database refuses, and newProject() turns that false
    // into a null pointer. The sizes 10 and 5 and the timer 1000 reappear in the expected lines of
    // sections_data(), so changing them here means changing those rows as well.
    return db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2"))
            && db.setGeneralSetting(QStringLiteral("receivebuffersize"), QStringLiteral("10"))
            && db.setGeneralSetting(QStringLiteral("transmitbuffersize"), QStringLiteral("5"))
            && db.setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("1000"))
            && addPgn(db, 0, 0xEE00, TX, QStringLiteral("Address claimed"))
            && addPgn(db, 0, 0xFEF1, TX, QStringLiteral("Vehicle speed"))
            && addPgn(db, 0, 0xFECA, RX, QStringLiteral("DM1"), 0, 1)
            && addPgn(db, 0, 0xF004, RX, QStringLiteral("Engine speed"), 0, 0, 4);
}

// Line 0 J1939 (one PGN each way), line 1 raw CAN (two receive and one
// transmit CAN-ID), line 2 J1939 + raw CAN (a transmit PGN and a transmit
// CAN-ID with inhibit times, one receive CAN-ID).
bool buildMixed(ObjectDataBase& db)
{
    return db.addNode(1, ObjectDataBase::NODE_DATA_T()) && db.addNode(2, ObjectDataBase::NODE_DATA_T())
            && db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2"))
            && db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("4"))
            && db.setGeneralSetting(QStringLiteral("line2type"), QStringLiteral("7"))
            && db.setGeneralSetting(QStringLiteral("receivebuffersize"), QStringLiteral("10,10,10"))
            && db.setGeneralSetting(QStringLiteral("transmitbuffersize"), QStringLiteral("5,5,5"))
            && db.setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("1000"))
            && addPgn(db, 0, 0xFEF1, TX, QStringLiteral("Vehicle speed"))
            && addPgn(db, 0, 0xFECA, RX, QStringLiteral("DM1"))
            && addCanId(db, 1, 0x100, RX, QStringLiteral("Status"))
            && addCanId(db, 1, 0x200, RX, QStringLiteral("Command"))
            && addCanId(db, 1, 0x300, TX, QStringLiteral("Reply"))
            && addPgn(db, 2, 0xFF00, TX, QStringLiteral("Proprietary"), 10)
            && addCanId(db, 2, 0x400, RX, QStringLiteral("Sensor"))
            && addCanId(db, 2, 0x500, TX, QStringLiteral("Actor"), 10);
}

// Creates a fresh database per call, so settings applied by one test row do not reach the next. A
// null result means that the database could not be created or that a fixture entry was refused;
// the tests check it with QVERIFY before they use the pointer.
std::unique_ptr<ObjectDataBase> newProject(Fixture fixture)
{
    auto db = std::make_unique<ObjectDataBase>();
    if (!db->createNewDataBase())
        return nullptr;
    const bool ok = fixture == Fixture::J1939 ? buildJ1939(*db) : buildMixed(*db);
    // std::move is needed here: in a conditional expression db is an ordinary lvalue, and a
    // unique_ptr cannot be copied. The caller becomes the owner of the database.
    return ok ? std::move(db) : nullptr;
}

// Runs the generator with the line flags of the fixture.
RunResult runGenerator(ObjectDataBase* db, bool v4, Fixture fixture, const QString& folder)
{
    // The qualified name matters. Unqualified lookup from inside this unnamed namespace would stop
    // at the function being defined and not reach the helper of the same name. The first flag
    // stands for J1939, which both fixtures have, the second for raw CAN, which only the mixed one
    // has.
    return DefineTest::runGenerator(db, v4, { true, fixture == Fixture::Mixed }, folder);
}

// The text between the two markers of the user section.
QString userSectionOf(const QString& header)
{
    // Both markers include their line break, so the result starts at the first character of the
    // user's first line and ends with that section's own last line break. An empty section,
    // written as one blank line, therefore comes back as "\n".
    const QString start = QStringLiteral("/* user-specific section: start */\n");
    const QString end = QStringLiteral("/* user-specific section: end */\n");
    const int from = header.indexOf(start);
    // The search for the end marker begins at the start marker, so an end marker further up in the
    // text is not taken. With no start marker, from is -1 and the check below returns the
    // placeholder whatever this search finds.
    const int to = header.indexOf(end, from);
    if (from < 0 || to < 0)
        return QStringLiteral("<no markers>");
    // The position to is counted from the start of the header, so both from and the length of the
    // start marker are subtracted to get the length of the section alone.
    return header.mid(from + start.size(), to - from - start.size());
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase() before the
// others, and calls a slot once per row when a slot of the same name plus _data exists. Tests that
// generate files build their own project and temporary folder, so they do not depend on each
// other's order.
class tst_DefineGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void compilesAgainstStack_data();
    void compilesAgainstStack();
    void settingsAtTheirLimits_data();
    void settingsAtTheirLimits();
    void hostileSettingsStayOnTheirLine();
    void sections_data();
    void sections();
    void progressSteps_data();
    void progressSteps();
    void userSectionKept_data();
    void userSectionKept();
    void generationCounter_data();
    void generationCounter();
    void combineLineValues_data();
    void combineLineValues();
    void unwritableHeaderFails();
    void copyBufferIsNoLine();
    void startRefusedWhileRunning();
    void registeredForTheRun();
};

// Runs once before the tests and sets the identity that the generator writes into the header. The
// "J1939 classic" row expects the name as J1939_VARNAFOLD and the version as 0x040302ul, so these
// strings and that row have to change together. Test mode moves the standard paths away from the
// real settings of the user who runs the tests.
void tst_DefineGenerator::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    // The header packs the version with one byte per part: 4, 3 and 2 become 0x04, 0x03 and 0x02,
    // together 0x040302ul.
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
}

// Five rows for each stack: both fixtures bare, both with the options, and the J1939 fixture with
// odd buffer sizes. The stack is part of the row name so that the names stay distinct and a
// failure tells which stack it belongs to.
void tst_DefineGenerator::compilesAgainstStack_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QStringList>("settings");

    // Options that put every kind of per-line list into the header.
    const QStringList options{
            "G:co_timer_interval=1000",
            "G:udsserver_supported=1", "G:uds_server_active=1,0,0", "G:canfd_supported=1",
            "G:generate_generation_counter=1", "G:user_defines=#define APP_OPTION 1",
            "G:targetsettings_0_name=Board */ one", "G:target_id=BOARD ONE", "G:all_targets=1",
            "G:targetsettings_cnt=2", "G:targetsettings_1_targetid=2nd board", "G:targetsettings_active=1",
            "G:targetsettings_1_timer=500", "J:safetysupport=1", "J:sdm_timer_interval=10",
            "J:cia510serversupport=1", "J:bamsupport=1", "J:diagsupport=1", "J:diagsupport_dm1=1",
            "J:dm_receivesize=DM_BUF"};
    // Empty in spite of its name: the rows that use it run on the values the fixture has already
    // stored, among them the timer of 1000.
    const QStringList timer;
    // The options are shared by both fixtures, but the buffer sizes are not, because they need one
    // element per line. They are therefore kept apart and appended to the options row by row.
    const QStringList oneLine{"G:receivebuffersize=20", "G:transmitbuffersize=8"};
    const QStringList threeLines{"G:receivebuffersize=10,20,30", "G:transmitbuffersize=5,6,7"};
    // A size that already carries its u must not get a second one, since 20uu is no C number, and
    // an empty size must still leave a define that the stack can use. The sections rows for
    // suffixed sizes pin down the text expected for both cases.
    const QStringList oddBuffers{"G:receivebuffersize=20u", "G:transmitbuffersize="};
    for (const bool v4 : {false, true}) {
        const char* stack = v4 ? "V4" : "classic";
        QTest::addRow("J1939 %s", stack) << Fixture::J1939 << v4 << timer;
        QTest::addRow("J1939 with options %s", stack) << Fixture::J1939 << v4 << options + oneLine;
        QTest::addRow("J1939 + raw CAN %s", stack) << Fixture::Mixed << v4 << timer;
        QTest::addRow("J1939 + raw CAN with options %s", stack) << Fixture::Mixed << v4 << options + threeLines;
        QTest::addRow("buffer sizes with a suffix or empty %s", stack) << Fixture::J1939 << v4 << oddBuffers;
    }
}

// Generates the header for one row, checks its frame by text, then lets a C compiler judge the
// rest through a small source file that uses the defines. That finds values which look right as
// text but are no valid C, such as a list with a wrong element.
void tst_DefineGenerator::compilesAgainstStack()
{
    QFETCH(Fixture, fixture);
    QFETCH(bool, v4);
    QFETCH(QStringList, settings);

    auto db = newProject(fixture);
    QVERIFY(db);
    QVERIFY(applySettings(*db, settings));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const RunResult run = runGenerator(db.get(), v4, fixture, dir.path());
    QVERIFY(run.started);
    QVERIFY2(!run.error, qPrintable(run.errorText));
    const QString header = readText(dir.filePath(QStringLiteral("gen_define.h")));
    // The title line has to show "* /" with a blank in between. A closed-up pair would end the
    // comment block at that point and leave the rest of the title as C code.
    QVERIFY(header.startsWith(QLatin1String("/*\n * Stack definitions for demo * / project")));
    QVERIFY(header.endsWith(QLatin1String("\n#endif /* GEN_DEFINE_H */\n")));
    QVERIFY(header.contains(QLatin1String("#define J1939_SUPPORTED\t1u\n")));
    // Comparing two truth values checks both directions at once: the define has to be there for
    // the mixed project and has to be missing for the pure J1939 one.
    QCOMPARE(header.contains(QLatin1String("#define RAWCAN_SUPPORTED\t1u\n")), fixture == Fixture::Mixed);

    const QString use = stackUseOf(header);
    // Guards the compile step below. A use file without the receive counts would compile just as
    // well and prove little about the header.
    QVERIFY2(use.contains(QLatin1String("use_J1939_RECEIVE_PGN_COUNTS")), qPrintable(use));
    const QString source = dir.filePath(QStringLiteral("stack_use.c"));
    QVERIFY(writeText(source, use));
    const QString problems = compileProblems(dir.path(), source);
    QVERIFY2(problems.isEmpty(), qPrintable(problems + QStringLiteral("\n") + header));
}

void tst_DefineGenerator::settingsAtTheirLimits_data()
{
    QTest::addColumn<QStringList>("settings");
    // C that holds each value in a variable of the stack's type for it.
    QTest::addColumn<QString>("use");

    // The limits rows use diagnostic, diagnostic tool and safety defines in their C code. These
    // options switch the matching parts on, so the settings are tested in a header that really
    // carries them.
    const QStringList diagnostics{"J:diagsupport=1", "J:diagtoolsupport=1", "J:safetysupport=1"};
    // 65535 and 0xFFFF are the largest values a 16-bit unsigned short holds, 4294967295 and
    // 0xFFFFFFFFu the largest for 32 bits. One more, 65536, would be cut to 0. The row mixes
    // decimal and hexadecimal, with and without suffix, and takes 0 as the lower end.
    QTest::newRow("largest numbers")
        << QStringList{"G:co_timer_interval=4294967295", "G:co_srdo_interval=0xFFFFFFFFu", "J:dm_receivesize=65535",
                       "J:dm_transmitsize=0xFFFF", "J:dmtool_receivesize=0", "J:dmtool_transmitsize=1u",
                       "J:sdm_timer_interval=4294967295", "G:receivebuffersize=65535", "G:transmitbuffersize=65535"}
               + diagnostics
        << "const unsigned long timer = CORE_TIMER_INTERVAL;\nconst unsigned long srdo = CO_SRDO_TIMER_INTERVAL;\n"
           "const unsigned short sizes[] = { J1939_DIAG_REC_BUF_SIZE, J1939_DIAG_TR_BUF_SIZE,\n"
           "    J1939_DIAGTOOL_REC_BUF_SIZE, J1939_DIAGTOOL_TR_BUF_SIZE };\n"
           "const unsigned long sdg = J1939_SDG_TIMER_INTERVAL;\n"
           "const unsigned short buffers[] = { CORE_REC_BUFFER_COUNTS, CORE_TR_BUFFER_COUNTS };\n";
    // Timer and sizes may also be names. A macro is expanded where the C code uses it, so
    // TIMER_TICK and DM_BUF have to be defined by the time the header has been read, wherever in
    // it the user's defines stand. A suffix glued to a name, such as DM_BUFu, would be an unknown
    // identifier and break the build.
    QTest::newRow("symbols the user's defines give")
        << QStringList{"G:co_timer_interval=TIMER_TICK", "J:dm_receivesize=DM_BUF", "J:dm_transmitsize=DM_BUF",
                       "J:dmtool_receivesize=DM_BUF", "J:dmtool_transmitsize=DM_BUF", "J:sdm_timer_interval=TIMER_TICK",
                       "G:user_defines=#define TIMER_TICK 1000u\n#define DM_BUF 200u"}
               + diagnostics
        << "const unsigned long timer = CORE_TIMER_INTERVAL;\n"
           "const unsigned short sizes[] = { J1939_DIAG_REC_BUF_SIZE, J1939_DIAGTOOL_TR_BUF_SIZE };\n"
           "const unsigned long sdg = J1939_SDG_TIMER_INTERVAL;\n";
}

// Values at the edges of their limits pass the check, and the C holds them
// in variables of the stack's types (gcc -Werror reports a number cut).
void tst_DefineGenerator::settingsAtTheirLimits()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, use);

    auto db = newProject(Fixture::J1939);
    QVERIFY(db);
    QVERIFY(applySettings(*db, settings));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    ModelChecker checker;
    QStringList messages;
    // Connected before checkProject() runs, because messages sent earlier would be lost. The
    // lambda appends to a local list, which outlives the check.
    connect(&checker, &ModelChecker::newError, this, [&messages](const QString& text) { messages << text; });
    checker.checkProject(db.get(), dir.path());
    // Only messages containing "The setting" fail the test. The checker may report other things
    // about this small project, and those are printed along with a failure but do not cause one.
    QVERIFY2(messages.filter(QStringLiteral("The setting")).isEmpty(), qPrintable(messages.join('\n')));

    const RunResult run = runGenerator(db.get(), true, Fixture::J1939, dir.path());
    QVERIFY2(run.started && !run.error, qPrintable(run.errorText));
    const QString source = dir.filePath(QStringLiteral("use.c"));
    // The header is included first, so the variables of the row see its macros. The file is
    // written next to gen_define.h, in the folder that is handed to the compile step.
    QVERIFY(writeText(source, QStringLiteral("#include \"gen_define.h\"\n") + use));
    const QString problems = compileProblems(dir.path(), source);
    QVERIFY2(problems.isEmpty(), qPrintable(problems + QStringLiteral("\n") + readText(dir.filePath("gen_define.h"))));
}

// With the check switched off, what the check refuses still cannot add a
// line, an include or a comment to the header.
void tst_DefineGenerator::hostileSettingsStayOnTheirLine()
{
    auto db = newProject(Fixture::J1939);
    QVERIFY(db);
    // Three ways a value could leave its own line: a line break followed by a directive, a comment
    // closed and another opened, and a line comment with a backslash at its end, which in C would
    // join the next line to this one.
    QVERIFY(applySettings(*db, {"G:co_timer_interval=1000u\n#include \"/etc/hostname\"", "J:diagsupport=1",
                                "J:dm_receivesize=1 */ int injected_by_project; /*", "J:dm_transmitsize=2 // \\"}));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const RunResult run = runGenerator(db.get(), true, Fixture::J1939, dir.path());
    QVERIFY2(run.started && !run.error, qPrintable(run.errorText));
    const QString header = readText(dir.filePath(QStringLiteral("gen_define.h")));
    // The line break has become a blank, so the include text is now part of the macro's
    // replacement text. A # starts a directive only as the first character of a line apart from
    // blanks, so here it is inert.
    QVERIFY2(header.contains(QLatin1String("#define CORE_TIMER_INTERVAL\t1000u #include \"/etc/hostname\"\n")),
             qPrintable(header));
    QVERIFY2(header.contains(QLatin1String("#define J1939_DIAG_REC_BUF_SIZE\t1 * / int injected_by_project; / *\n")),
             qPrintable(header));
    // The two slashes are separated the same way and the backslash at the end is gone. Had it
    // stayed, the following line of the header would have become part of this define.
    QVERIFY2(header.contains(QLatin1String("#define J1939_DIAG_TR_BUF_SIZE\t2 / /\n")), qPrintable(header));
    QVERIFY(!header.contains(QLatin1String("\n#include")));
    // Nothing swallows the lines after them: the header compiles and
    // defines what follows.
    const QString source = dir.filePath(QStringLiteral("use.c"));
    // J1939_SUPPORTED and GEN_DEFINE_H act as probes: an #error fires if a define was swallowed.
    // The file names none of the three odd macros itself, so their replacement texts need not make
    // sense as C. The int gives the file the declaration that ISO C asks of every source file.
    QVERIFY(writeText(source, QStringLiteral("#include \"gen_define.h\"\n#ifndef J1939_SUPPORTED\n#error lost\n#endif\n"
                                             "#ifndef GEN_DEFINE_H\n#error lost\n#endif\nint use;\n")));
    const QString problems = compileProblems(dir.path(), source);
    QVERIFY2(problems.isEmpty(), qPrintable(problems + QStringLiteral("\n") + header));
}

namespace {

// Adds rows to the table of sections_data() and has to be called after its columns exist, as Qt
// Test does not accept rows before columns. Each row streams fixture, stack, settings, expected
// lines and forbidden line starts, in that order.
void j1939ServiceRows()
{
    const Fixture J = Fixture::J1939;

    QTest::newRow("user CAN messages")
            << J << false << QStringList{"G:user_rx_cob=3", "G:sorted_coblist=1", "G:only_one_hb_buffer=1"}
            << QStringList{"#define USER_RECEIVE_MSG_CNT\t3u", "#define CO_USER_EXTENSION_SUPPORTED\t1u",
                           "#define CO_COB_SORTED_LIST\t1u", "#define CO_ONE_HB_CONSUMER_COB\t1u"}
            << QStringList{"#define USER_TRANSMIT_MSG_CNT"};
    // The buffer list 2,3 is written per element and also added up to 5. The COB count is 10, two
    // more than the 8 that the same fixture gives on V4 without these settings.
    QTest::newRow("CAN FD destination buffers and COB top-up")
            << J << true << QStringList{"G:canfd_supported=1", "J:j1939fd_multipgbuffer=2,3",
                                        "J:j1939fd_11bitmultipg=1"}
            << QStringList{"#define CORE_CANFD_SUPPORTED\t1u", "#define J1939_MULTI_PG_11BIT\t1u",
                           "#define J1939_DEST_BUFFER_CNT\t5u", "#define J1939_DEST_BUFFER_COUNTS\t2u,3u",
                           "#define CORE_COB_CNT \t10u"}
            << QStringList();
    // The fixture has no inhibit times here, yet the classic header announces inhibit support
    // because of the dynamic PGNs. Two settings offer a CAN indication count, and the row fixes
    // which one wins: canindication_cnt with 2, not event_can with 3.
    QTest::newRow("dynamic PGNs imply inhibit support only in the classic form")
            << J << false << QStringList{"J:dynsupport=1", "J:canindication_cnt=2", "G:event_can=3"}
            << QStringList{"#define CO_INHIBIT_SUPPORTED\t1u", "#define J1939_DYNAMIC_PGN\t1u",
                           "#define CO_EVENT_DYNAMIC_CAN\t2u"}
            << QStringList{"#define CO_EVENT_DYNAMIC_CAN\t3u"};
    // The counterpart of the row above: V4 writes the dynamic PGN define but no inhibit define,
    // and here the indication count is read from the general setting canindication_cnt.
    QTest::newRow("V4 dynamic PGNs without inhibit times")
            << J << true << QStringList{"J:dynsupport=1", "G:canindication_cnt=2"}
            << QStringList{"#define J1939_DYNAMIC_PGN\t1u", "#define CORE_EVENT_DYNAMIC_CAN\t2u"}
            << QStringList{"#define CORE_INHIBIT_SUPPORTED"};
    // Shows how different spellings are carried over. The cycle time 300 is kept to 8 bits, 300 -
    // 256 = 44. The texts 0x100 and 05 stay as written and get a u, while the name DM_BUF gets
    // none because it has to remain a valid identifier.
    QTest::newRow("transport, diagnostics and indications")
            << J << false
            << QStringList{"J:bamsupport=1", "J:bamcycletime=300", "J:cmdtsupport=1", "J:cmdtpackets=16",
                           "J:diagsupport=1", "J:dm_receivesize=0x100", "J:dm_transmitsize=DM_BUF",
                           "J:diagsupport_dm40=1", "J:rxindication_cnt=05", "J:requestsupport=1",
                           "J:requestindication_cnt=2"}
            << QStringList{"#define J1939_BAM_CYLE_TIME\t44u", "#define J1939_CMDT_MAX_PACKETS\t16u",
                           "#define J1939_DIAG_REC_BUF_SIZE\t0x100u", "#define J1939_DIAG_TR_BUF_SIZE\tDM_BUF",
                           "#define J1939_DIAGNOSTIC_DM40_SUPPORTED\t1u", "#define J1939_REC_PGN_INDICATION_CNT\t05u",
                           "#define J1939_REQ_PGN_INDICATION_CNT\t2u", "#define J1939_REQUEST_SUPPORTED\t1u",
                           // 8 + request 1 + diagnostics 1 + BAM/CMDT 6
                           "#define CO_COB_CNT \t16u"}
            << QStringList();
    // The classic row above writes the DM40 define from the same setting. V4 leaves it out but
    // still writes DM22, so the limit is tested from both sides.
    QTest::newRow("V4 ignores DM numbers above 32")
            << J << true << QStringList{"J:diagsupport=1", "J:diagsupport_dm40=1", "J:diagsupport_dm22=1"}
            << QStringList{"#define J1939_DIAGNOSTIC_DM22_SUPPORTED\t1u", "#define CORE_COB_CNT \t10u"}
            << QStringList{"#define J1939_DIAGNOSTIC_DM40_SUPPORTED"};
    // The value 2 counts as off, although it is not zero: the server count is 0 and the CAM and
    // SDO server defines stay away. The next row repeats the test with 1.
    QTest::newRow("CiA 510 server on only for the value 1")
            << J << false << QStringList{"J:cia510serversupport=2"}
            << QStringList{"#define J1939_SSDO_COUNTS\t0u"}
            << QStringList{"#define J1939_CAM11_CAM21_SUPPORTED", "#define CO_EVENT_DYNAMIC_SDO_SERVER_READ",
                           "#define CO_SDO_SERVER_CNT"};
    // With the server on, the COB count rises from the 8 of the bare fixture to 10. The client
    // define must not appear, since the client has a setting of its own.
    QTest::newRow("CiA 510 server")
            << J << false << QStringList{"J:cia510serversupport=1"}
            << QStringList{"#define J1939_CAM11_CAM21_SUPPORTED\t1u", "#define J1939_SSDO_COUNTS\t1u",
                           "#define CO_SDO_SERVER_CNT\t1u", "#define CO_EVENT_DYNAMIC_SDO_SERVER_READ\t1u",
                           "#define CO_COB_CNT \t10u"}
            << QStringList{"#define CO_SDO_CLIENT_CNT"};
    // The version is read as a number, so 0x3 comes out as 3u. The UDS server alone brings ISO-TP
    // with it, with one client and two server connections, and lifts the COB count from 8 to 14.
    QTest::newRow("UDS server on one J1939 line")
            << J << false << QStringList{"G:udsserver_supported=1", "G:udsserver_version=0x3", "G:uds_seedkey_length=4"}
            << QStringList{"#define GEN_UDS_INIT_STRUCT_VERSION \t3u", "#define ISOTP_SUPPORTED\t1u",
                           "#define ISOTP_CLIENT_CONNECTION_CNT\t1u", "#define ISOTP_SERVER_CONNECTION_CNT\t2u",
                           "#define ISOTP_CLIENT_COUNTS\t1u", "#define ISOTP_SERVER_COUNTS\t2u",
                           "#define ISOTP_EVENT_DYNAMIC_SERVER\t1u", "#define ISOTP_EVENT_DYNAMIC_CLIENT_TXACK\t1u",
                           "#define UDS_SERVER_SUPPORTED\t1u", "#define UDS_SECURITY_SEED_KEY_LEN\t4u",
                           "#define CO_COB_CNT \t14u"}
            << QStringList{"#define ISOTP_EVENT_DYNAMIC_SSPLIT", "#define UDS_CLIENT_SUPPORTED"};
    // A function name with blanks around it counts as given. A setting of blanks alone counts as
    // empty and leaves its define out. Static binding by itself does not bring in ISO-TP.
    QTest::newRow("V4 static UDS indication binding")
            << J << true << QStringList{"G:uds_static_indication=1", "G:uds_fct_dtc_info= readDtc ",
                                        "G:uds_fct_generic=  "}
            << QStringList{"/* static UDS indication binding */", "#define UDS_EVENT_STATIC_DTC_INFO\t1u"}
            << QStringList{"#define UDS_EVENT_STATIC_GENERIC_FCT", "#define ISOTP_SUPPORTED"};
}

// Rows about the hardware targets and the user's own defines. Like the other row functions it
// relies on the columns that sections_data() has added before.
void targetRows()
{
    const Fixture J = Fixture::J1939;

    // No target name or identifier is set in this row, and the comment line for them is still
    // written, just empty. The symbolic timer gets no u, and neither does the SRDO interval of 0.
    // With a single target there is no #ifdef around the settings.
    QTest::newRow("target 0 with a symbolic timer")
            << J << false << QStringList{"G:co_timer_interval=TIMER_TICK", "G:endian=1", "G:co_srdo_interval=0",
                                         "G:hw_defines=#define BOARD_LED 3"}
            << QStringList{"/* Hardware settings */", "/*  */", "#define CO_TIMER_INTERVAL\tTIMER_TICK",
                           "#define CO_BIG_ENDIAN\t1u", "#define CO_SRDO_TIMER_INTERVAL\t0",
                           "#define BOARD_LED 3"}
            << QStringList{"#ifdef", "#define CO_DRV_FILTER"};
    QTest::newRow("target name and identifier cannot close the comment")
            << J << false << QStringList{"G:targetsettings_0_name=Pump*", "G:target_id=/x"}
            << QStringList{"/* Pump* /x */"} << QStringList();
    // The targets are numbered from 0, so a count of 3 covers 0 to 2. Blank or missing identifiers
    // fall back to TARGET_0 and TARGET_1, and "Board B" becomes the valid macro name Board_B. Only
    // the active target 2 gets a define, so only its block is compiled. Timer 0x10 is written as
    // 16u, and endianness 257 is kept to 8 bits, 257 - 256 = 1.
    QTest::newRow("all targets, the active one defined")
            << J << true
            << QStringList{"G:all_targets=1", "G:targetsettings_cnt=3", "G:targetsettings_active=2",
                           "G:target_id=  ", "G:targetsettings_2_targetid=Board B", "G:co_timer_interval=1000",
                           "G:targetsettings_1_timer=0x10", "G:targetsettings_2_endianess=257"}
            << QStringList{"#ifdef TARGET_0", "#define CORE_TIMER_INTERVAL\t1000u", "#ifdef TARGET_1",
                           "#define CORE_TIMER_INTERVAL\t16u", "#define Board_B 1u", "#ifdef Board_B",
                           "#define CORE_BIG_ENDIAN\t1u", "#endif /* Board_B*/ "}
            << QStringList{"#define TARGET_0", "#define TARGET_1"};
    // Target 2 has no timer of its own and gets 0u. It does not inherit the 1000 set through
    // co_timer_interval, which belongs to target 0, and a single written target needs no #ifdef.
    QTest::newRow("only the active target")
            << J << false << QStringList{"G:targetsettings_cnt=3", "G:targetsettings_active=2",
                                         "G:targetsettings_2_name=Second", "G:targetsettings_2_targetid=B2",
                                         "G:co_timer_interval=1000"}
            << QStringList{"/* Second B2 */", "#define CO_TIMER_INTERVAL\t0u"}
            << QStringList{"#ifdef", "#define CO_TIMER_INTERVAL\t1000u"};
    // Each line of the user's text has to arrive as a line of its own between the two comment
    // lines. The value 256 is 0 in 8 bits, so it counts as off and the overwrite define is
    // missing.
    QTest::newRow("application defines")
            << J << true << QStringList{"G:user_defines=#define A 1\n#define B 2", "G:overwrite_predef=256"}
            << QStringList{"/* application-specific defines as defined in Varnafold */", "#define A 1",
                           "#define B 2", "/* end of application-specific defines */"}
            << QStringList{"#define GEN_OVERWRITE_PREDEF_CONN_SET"};
    // A text of one character is treated as no text: not even the comment lines that would frame
    // it appear. The setting overwrite_predef is independent of it and is still written.
    QTest::newRow("one-character application defines are left out")
            << J << true << QStringList{"G:user_defines=x", "G:overwrite_predef=1"}
            << QStringList{"#define GEN_OVERWRITE_PREDEF_CONN_SET\t1u"}
            << QStringList{"/* application-specific defines"};
}

// Rows for projects with several lines, plus one J1939 row that belongs to the suffix cases. Here
// the per-line lists matter: each define ending in COUNTS has an order given by the line numbers,
// and the matching total is the sum of its elements.
void mixedRows()
{
    const Fixture J = Fixture::J1939;
    const Fixture M = Fixture::Mixed;

    // Lines 0 (J1939: 3 + 2 + 2 = 7 COBs), 1 (raw CAN: 3 CAN-IDs) and 2
    // (J1939 3 + 2, raw CAN 2: 7 COBs).
    QTest::newRow("J1939 + raw CAN classic") << M << false << QStringList()
            << QStringList{"#define CO_MULTI_LINE\t1u", "#define CO_MULTI_LINE_CNT\t3u",
                           "#define GEN_RAWCAN_INIT_STRUCT_VERSION \t4u",
                           "#define J1939_RECEIVE_PGN_COUNTS\t 1u, 0u, 0u", "#define J1939_TRANSMIT_PGN_COUNTS\t 1u, 0u, 1u",
                           "#define J1939_TRANSMIT_PGN_CNT\t2u", "#define J1939_SSDO_COUNTS\t0u,0u,0u",
                           "#define CO_INHIBIT_SUPPORTED\t1u", "#define RAWCAN_SUPPORTED\t1u",
                           "#define RAWCAN_RECEIVE_CNT\t3u", "#define RAWCAN_RECEIVE_COUNTS\t 0u, 2u, 1u",
                           "#define RAWCAN_TRANSMIT_CNT\t2u", "#define RAWCAN_TRANSMIT_COUNTS\t 0u, 1u, 1u",
                           "#define CO_REC_BUFFER_COUNTS\t10,10,10u", "#define J1939_TIMER_INTERVAL\tCO_TIMER_INTERVAL",
                           "/* COB Definitions */", "#define CO_COB_COUNTS 7, 3, 7", "#define CO_COB_CNT \t17"}
            << QStringList{"/* COB definitions */", "#define CO_COB_COUNTS\t", "#define CAN_MULTI_LINE"};
    // The same project as the classic row above with the same COB counts, 7 + 3 + 7 = 17, but
    // under the CORE_ and CAN_ names. The changed-indication count of 2 also has to switch on
    // CORE_OBJECT_CHANGED.
    QTest::newRow("J1939 + raw CAN V4") << M << true << QStringList{"G:changedindication_cnt=2"}
            << QStringList{"#define CAN_MULTI_LINE_CNT\t3u", "#define CORE_INHIBIT_SUPPORTED\t1u",
                           "#define RAWCAN_CHANGED_INDICATION_CNT\t2u", "#define CORE_OBJECT_CHANGED\t1u",
                           "#define CORE_COB_COUNTS 7, 3, 7", "#define CORE_COB_CNT \t17"}
            << QStringList{"#define CO_MULTI_LINE", "#define J1939_TIMER_INTERVAL"};
    // The client connections 2,1 come out one higher each, as 3u,2u, because the UDS server is
    // used as well. The total is again the sum of the list, 15 + 15 + 19 = 49.
    QTest::newRow("per-line ISO-TP and UDS COBs")
            << M << false << QStringList{"G:isotp_supported=1", "G:isotp_client_con=2,1", "G:udsserver_supported=1",
                                         "G:uds_server_active=0,1", "G:additional_cob_count=4"}
            // The additional COBs count once per line, also on J1939 lines.
            << QStringList{"#define CO_COB_COUNTS 15, 15, 19", "#define CO_COB_CNT \t49",
                           "#define ISOTP_CLIENT_COUNTS\t3u,2u", "#define ISOTP_SERVER_COUNTS\t2u,2u,2u"}
            << QStringList();
    // The boot loader setting takes the raw CAN defines out although the project has raw CAN
    // lines. The receive sizes come from the row, the transmit sizes 5,5,5 from the fixture, and
    // on V4 each element gets its own u.
    QTest::newRow("V4 boot loader replaces the raw CAN section")
            << M << true << QStringList{"G:uds_bl_setting=1", "G:receivebuffersize=8,8,8"}
            << QStringList{"#define CORE_REC_BUFFER_COUNTS\t8u,8u,8u", "#define CORE_TR_BUFFER_COUNTS\t5u,5u,5u"}
            << QStringList{"#define RAWCAN_", "#define GEN_RAWCAN_INIT_STRUCT_VERSION"};
    QTest::newRow("CiA 510 client on J1939 lines")
            << M << false << QStringList{"J:cia510clientsupport=1"}
            << QStringList{"#define J1939_CSDO_COUNTS\t1u,0u,0u", "#define CO_SDO_CLIENT_CNT\t1u"}
            << QStringList();
    QTest::newRow("V4 counts CiA 510 clients on J1939 + raw CAN lines too")
            << M << true << QStringList{"J:cia510clientsupport=1", "G:canfd_supported=1"}
            << QStringList{"#define J1939_CSDO_COUNTS\t1u,0u,1u", "#define CO_SDO_CLIENT_CNT\t2u",
                           "#define J1939_DEST_BUFFER_CNT\t3u", "#define J1939_DEST_BUFFER_COUNTS\t1u,1u,1u"}
            << QStringList();
    // Settings written with their suffix keep one and still count.
    QTest::newRow("J1939 counts with a suffix")
            << J << false << QStringList{"J:cmdtsupport=1", "J:cmdtpackets=16u", "G:canfd_supported=1",
                                         "J:j1939fd_multipgbuffer=2u,3"}
            << QStringList{"#define J1939_CMDT_MAX_PACKETS\t16u", "#define J1939_DEST_BUFFER_CNT\t5u",
                           "#define J1939_DEST_BUFFER_COUNTS\t2u,3u"}
            << QStringList{"uu"};
    // One value for three nodes is used for each of them: 2U three times, 6 in total. The capital
    // suffix is kept as the user wrote it, and since expected lines are compared whole, a doubled
    // suffix would fail the row.
    QTest::newRow("V4 destination buffers per node with a suffix")
            << M << true << QStringList{"G:canfd_supported=1", "J:j1939fd_multipgbuffer=2U"}
            << QStringList{"#define J1939_DEST_BUFFER_CNT\t6u", "#define J1939_DEST_BUFFER_COUNTS\t2U,2U,2U"}
            << QStringList{"Uu"};
    QTest::newRow("ISO-TP connections with a suffix")
            << M << false << QStringList{"G:isotp_supported=1", "G:isotp_client_con=2u,1", "G:isotp_server_con=,3U"}
            << QStringList{"#define ISOTP_CLIENT_COUNTS\t2u,1u", "#define ISOTP_SERVER_COUNTS\t0u,3U"}
            << QStringList{"uu", "Uu"};
}

} // namespace

void tst_DefineGenerator::sections_data()
{
    // The order of the columns is the order in which every row streams its values, also in the
    // three row functions called at the end. A new column has to be added to all of those rows.
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("once");    // whole lines, each exactly once
    QTest::addColumn<QStringList>("absent");  // no line starts with one of these

    const Fixture J = Fixture::J1939;

    // Line 0 of the J1939 fixture: 2 transmit PGNs (one of them 0xEE00), 2
    // receive PGNs: 3 + (2 + 1 - 1) + (2 + 1) = 8 COBs.
    QTest::newRow("J1939 classic") << J << false << QStringList()
            << QStringList{"#define GEN_TOOL_NAME\tJ1939_VARNAFOLD", "#define GEN_TOOL_VERSION\t0x040302ul",
                           "#define GEN_COMMON_INIT_STRUCT_VERSION \t1u", "#define GEN_J1939_INIT_STRUCT_VERSION \t5u",
                           "#define J1939_RECEIVE_PGN_CNT\t2u", "#define J1939_TRANSMIT_PGN_CNT\t1u",
                           "#define J1939_RECEIVE_PGN_COUNTS\t2u", "#define J1939_TRANSMIT_PGN_COUNTS\t1u",
                           "#define J1939_SSDO_COUNTS\t0u", "#define CO_COB_CNT \t8u",
                           "#define CO_COB_COUNTS\tCO_COB_CNT", "#define CO_REC_BUFFER_CNT\t10u",
                           "#define CO_TR_BUFFER_COUNTS\t5u", "#define CO_CONFIG_REC_BUFFER_CNT\t10u",
                           "#define CO_CONFIG_TRANS_BUFFER_CNT\t5u", "#define J1939_TIMER_INTERVAL\tCO_TIMER_INTERVAL"}
            << QStringList{"#define CO_MULTI_LINE", "#define GEN_RAWCAN_INIT", "#define GEN_UDS_INIT",
                           "#define RAWCAN_", "#define CO_COB_COUNTS ", "#define ISOTP_", "#define GEN_GENERATION_COUNT",
                           "#define CO_INHIBIT_SUPPORTED"};
    // V4 tells configured PGNs from received sources. Two PGNs are configured, but 0xF004 is
    // received from four addresses, so the receive count is 1 + 4 = 5.
    QTest::newRow("J1939 V4") << J << true << QStringList()
            << QStringList{"#define J1939_RECEIVE_PGN_CFG_CNT\t2u", "#define J1939_RECEIVE_PGN_CNT\t5u",
                           "#define J1939_RECEIVE_PGN_CFG_COUNTS\t2u", "#define J1939_RECEIVE_PGN_COUNTS\t5u",
                           "#define J1939_MULTI_SRC_ADDR\t1u", "#define CORE_COB_CNT \t8u",
                           "#define CORE_COB_COUNTS\tCORE_COB_CNT", "#define CORE_REC_BUFFER_CNT\t10u",
                           "#define CORE_CONFIG_REC_BUFFER_CNT\t10u"}
            << QStringList{"#define J1939_TIMER_INTERVAL", "#define CO_COB_CNT", "#define CO_REC_BUFFER"};
    // With safety support on, the safe PGN 0xFECA moves from the normal receive list to the SDG
    // list, which leaves one in each. The COB count goes up from 8 to 10. The fixture has no safe
    // transmit PGN, so just the per-line list with its 0u is written, not a transmit total.
    QTest::newRow("functional safety leaves safe PGNs out")
            << J << false << QStringList{"J:safetysupport=1", "J:sdm_timer_interval=10"}
            << QStringList{"#define J1939_SDG_SUPPORTED\t1u", "#define J1939_SDG_TIMER_INTERVAL\t10u",
                           "#define J1939_RECEIVE_PGN_CNT\t1u", "#define J1939_SDG_REC_CNT\t1u",
                           "#define J1939_SDG_REC_COUNTS\t1u", "#define J1939_SDG_TRANS_COUNTS\t0u",
                           "#define CO_COB_CNT \t10u"}
            << QStringList{"#define J1939_SDG_TRANS_CNT", "#define J1939_SDG_REC_ADDR_CNT"};
    // With 0xFECA taken out, 0xF004 remains as the one configured PGN and counts with its four
    // sources, hence 1u and 4u. The address count of 256 comes out as 1u, and the symbolic
    // interval keeps its name without a suffix.
    QTest::newRow("V4 safety counts sources and safety types")
            << J << true << QStringList{"J:safetysupport=1", "J:sdm_timer_interval=SDM_TICK", "J:sdm_rec_addr_cnt=256"}
            << QStringList{"#define J1939_SDG_TYPE_1_SUPPORTED\t1u", "#define J1939_SDG_TIMER_INTERVAL\tSDM_TICK",
                           "#define J1939_SDG_REC_ADDR_CNT\t1u", "#define J1939_RECEIVE_PGN_CFG_CNT\t1u",
                           "#define J1939_RECEIVE_PGN_CNT\t4u"}
            << QStringList{"#define J1939_SDG_TYPE_2_SUPPORTED"};
    // The sum is kept to 16 bits: 65535 + 2 = 65537, minus 65536 leaves 1. The classic list gets a
    // u after its last element only, so the first one stays a bare 65535.
    QTest::newRow("queue sizes per line are added up")
            << J << false << QStringList{"G:receivebuffersize=20u,30u", "G:transmitbuffersize=65535,2"}
            << QStringList{"#define CO_CONFIG_REC_BUFFER_CNT\t50u", "#define CO_CONFIG_TRANS_BUFFER_CNT\t1u",
                           "#define CO_REC_BUFFER_COUNTS\t20u,30u", "#define CO_TR_BUFFER_COUNTS\t65535,2u"}
            << QStringList();
    // The same settings reach the header twice, as a list with a suffix on each element and as a
    // sum. 0x10 + 0x10 gives 32u, so parts with a prefix and a blank in front count in full.
    QTest::newRow("V4 buffer lists get a u per element")
            << J << true << QStringList{"G:receivebuffersize=10,20", "G:transmitbuffersize=0x10, 0x10"}
            << QStringList{"#define CORE_REC_BUFFER_COUNTS\t10u,20u", "#define CORE_CONFIG_REC_BUFFER_CNT\t30u",
                           "#define CORE_CONFIG_TRANS_BUFFER_CNT\t32u"}
            << QStringList();
    // A size of blanks alone comes out as 5u, in the list and in the sum alike, so the two defines
    // cannot contradict each other.
    QTest::newRow("V4 buffer sizes with a suffix or without a number")
            << J << true << QStringList{"G:receivebuffersize=20u", "G:transmitbuffersize= "}
            << QStringList{"#define CORE_REC_BUFFER_COUNTS\t20u", "#define CORE_CONFIG_REC_BUFFER_CNT\t20u",
                           "#define CORE_TR_BUFFER_COUNTS\t5u", "#define CORE_CONFIG_TRANS_BUFFER_CNT\t5u"}
            << QStringList();
    // The list keeps the user's capital U, while the sum is a newly written number and gets a
    // small one. Both stacks treat the empty size in the same way.
    QTest::newRow("classic buffer sizes with a suffix or without a number")
            << J << false << QStringList{"G:receivebuffersize=20U", "G:transmitbuffersize="}
            << QStringList{"#define CO_REC_BUFFER_COUNTS\t20U", "#define CO_CONFIG_REC_BUFFER_CNT\t20u",
                           "#define CO_TR_BUFFER_COUNTS\t5u", "#define CO_CONFIG_TRANS_BUFFER_CNT\t5u"}
            << QStringList();

    // Called last on purpose: the columns must exist by now. The functions split one long table
    // into topics, and all their rows run through sections().
    j1939ServiceRows();
    targetRows();
    mixedRows();
}

// Generates the header for one row and compares it line by line with the two lists. The whole
// header is printed with a failure, because a wrong count often shows its cause in a neighbouring
// define.
void tst_DefineGenerator::sections()
{
    QFETCH(Fixture, fixture);
    QFETCH(bool, v4);
    QFETCH(QStringList, settings);
    QFETCH(QStringList, once);
    QFETCH(QStringList, absent);

    auto db = newProject(fixture);
    QVERIFY(db);
    QVERIFY(applySettings(*db, settings));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const RunResult run = runGenerator(db.get(), v4, fixture, dir.path());
    QVERIFY(run.started);
    QVERIFY(!run.error);

    const QString header = readText(dir.filePath(QStringLiteral("gen_define.h")));
    // checkLines() returns a text that describes the mismatch, and an empty text counts as a pass.
    const QString problem = checkLines(header, once, absent);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + QStringLiteral("\n") + header));
}

// The raw CAN part adds two steps, 50 and 75, to the 25 and 100 that a pure J1939 project reports.
void tst_DefineGenerator::progressSteps_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("J1939 only") << Fixture::J1939 << QList<int>{25, 100};
    QTest::newRow("J1939 + raw CAN") << Fixture::Mixed << QList<int>{25, 50, 75, 100};
}

void tst_DefineGenerator::progressSteps()
{
    QFETCH(Fixture, fixture);
    QFETCH(QList<int>, expected);
    auto db = newProject(fixture);
    QVERIFY(db);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The whole list is compared, so a step that is missing, repeated or out of order fails, not
    // only a wrong final value.
    QCOMPARE(runGenerator(db.get(), false, fixture, dir.path()).progress, expected);
}

// Each row gives the old content of gen_define.h and the user text that has to survive. Text
// outside the markers, such as "#define A 1" or "between", is the generator's own and is expected
// to vanish.
void tst_DefineGenerator::userSectionKept_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("kept");

    const QString start = QStringLiteral("/* user-specific section: start */\n");
    const QString end = QStringLiteral("/* user-specific section: end */\n");
    QTest::newRow("no previous file") << QString() << QString();
    QTest::newRow("no user section") << QStringLiteral("#define OLD 1\n") << QString();
    QTest::newRow("one hand-written define")
            << QStringLiteral("#define A 1\n") + start + QStringLiteral("#define MY_OWN\t7u\n") + end
                       + QStringLiteral("\n#endif\n")
            << QStringLiteral("#define MY_OWN\t7u\n");
    // The markers are found whatever their case. The new header writes them in small letters
    // again, which is the form userSectionOf() looks for.
    QTest::newRow("markers in capitals")
            << QStringLiteral("/* USER-SPECIFIC SECTION: START */\n#define KEEP_ME\t1u\n/* USER-SPECIFIC SECTION: END */\n")
            << QStringLiteral("#define KEEP_ME\t1u\n");
    // A marker counts only at the very start of its line. The end marker that follows then has no
    // open section to close, so nothing is kept.
    QTest::newRow("marker with a leading blank is an ordinary line")
            << QStringLiteral(" /* user-specific section: start */\nnot kept\n") + end << QString();
    // The sections are joined in the order of the file, and the line between them is dropped. The
    // blank line at the end of the second one belongs to the user and stays.
    QTest::newRow("two sections are joined")
            << start + QStringLiteral("#define FIRST\t1u\n") + end + QStringLiteral("between\n") + start
                       + QStringLiteral("#define SECOND\t2u\n\n") + end
            << QStringLiteral("#define FIRST\t1u\n#define SECOND\t2u\n\n");
    // Without an end marker the section runs to the end of the file: the
    // user's lines are kept, the old closing lines are not.
    QTest::newRow("start without end keeps the user's lines")
            << start + QStringLiteral("#define TAIL\t3u\n#endif /* GEN_DEFINE_H */\n")
            << QStringLiteral("#define TAIL\t3u\n");
    // Closing guard lines are taken off from the end, together with the blank lines around them
    // and whatever the spacing before the comment. The plain #endif closes the user's own #if 1
    // and has to stay, or the new header would not compile.
    QTest::newRow("start without end, closing lines written twice")
            << QStringLiteral("#ifndef GEN_DEFINE_H\n#define GEN_DEFINE_H\n") + start
                       + QStringLiteral("#if 1\n#define MINE\t1u\n#endif\n\n#endif /* GEN_DEFINE_H */\n\n"
                                        "#endif   /* GEN_DEFINE_H */\n\n")
            << QStringLiteral("#if 1\n#define MINE\t1u\n#endif\n");
    QTest::newRow("start without end, nothing after it") << start << QString();
}

// Generates twice into the same file, first classic and then V4. The first run shows what is taken
// over from the old content, the second that the header the generator has just written is read
// back without change.
void tst_DefineGenerator::userSectionKept()
{
    QFETCH(QString, previous);
    QFETCH(QString, kept);

    auto db = newProject(Fixture::J1939);
    QVERIFY(db);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("gen_define.h"));
    // For the row without old content no file is written at all, so the first run really finds no
    // gen_define.h.
    if (!previous.isEmpty())
        QVERIFY(writeText(path, previous));

    const RunResult first = runGenerator(db.get(), false, Fixture::J1939, dir.path());
    QCOMPARE(first.userSection, kept);
    // An empty section is written as one blank line, so that the two markers do not follow each
    // other directly. That is why the file is compared with "\n" where the run itself reported an
    // empty text.
    const QString expectedSection = kept.isEmpty() ? QStringLiteral("\n") : kept;
    QCOMPARE(userSectionOf(readText(path)), expectedSection);
    // A missing end marker is reported.
    const bool unterminated = previous.contains(QLatin1String("section: start */\n"))
                              && !previous.contains(QLatin1String("section: end */"));
    // The two searches above respect case, so the row with capital markers does not count as
    // unterminated and expects no warning. Nor does the row with the leading blank, because it
    // contains an end marker.
    QCOMPARE(first.warnings.size(), unterminated ? 1 : 0);
    if (unterminated)
        QVERIFY2(first.warnings.first().contains(QLatin1String("no end marker")), qPrintable(first.warnings.first()));
    // The header closes its include guard once and compiles.
    QCOMPARE(readText(path).count(QStringLiteral("#endif /* GEN_DEFINE_H */")), 1);
    const QString source = dir.filePath(QStringLiteral("use.c"));
    // Including the header twice tests the guard itself: on the second pass everything has to be
    // skipped.
    QVERIFY(writeText(source, QStringLiteral("#include \"gen_define.h\"\n#include \"gen_define.h\"\nint use;\n")));
    const QString problems = compileProblems(dir.path(), source);
    QVERIFY2(problems.isEmpty(), qPrintable(problems + QStringLiteral("\n") + readText(path)));

    // Regenerating keeps the section once, unchanged.
    const RunResult second = runGenerator(db.get(), true, Fixture::J1939, dir.path());
    // The blank line written by the first run is now part of the section and is read back as "\n",
    // so the comparison is with expectedSection and not with kept. Getting the same text again
    // shows that the section does not grow with each run.
    QCOMPARE(second.userSection, expectedSection);
    const QString header = readText(path);
    QCOMPARE(userSectionOf(header), expectedSection);
    QCOMPARE(header.count(QStringLiteral("/* user-specific section: start */")), 1);
}

// The counter lives in the header itself: a run reads the old value from the previous file and
// writes it plus one. A missing or unreadable value counts as 0, which makes the first result 1ul.
void tst_DefineGenerator::generationCounter_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("expected");  // the value of the first run; empty: no line

    QTest::newRow("first run") << QString() << QStringLiteral("1") << QStringLiteral("1ul");
    QTest::newRow("decimal") << QStringLiteral("#define GEN_GENERATION_COUNT\t41ul\n") << QStringLiteral("1")
                             << QStringLiteral("42ul");
    // 0x29 is 2 * 16 + 9 = 41, so the next value is 42. It is written in decimal again.
    QTest::newRow("hand-edited hexadecimal") << QStringLiteral("#define GEN_GENERATION_COUNT\t0x29ul\n")
                                             << QStringLiteral("1") << QStringLiteral("42ul");
    QTest::newRow("not a number") << QStringLiteral("#define GEN_GENERATION_COUNT\tmanyul\n") << QStringLiteral("1")
                                  << QStringLiteral("1ul");
    // The name is searched for as plain text, so it is also found inside the longer macro name on
    // the first line. The 9 there wins over the 41, and 9 + 1 = 10.
    QTest::newRow("first occurrence counts")
            << QStringLiteral("#define APP_GEN_GENERATION_COUNT_BASE\t9ul\n#define GEN_GENERATION_COUNT\t41ul\n")
            << QStringLiteral("1") << QStringLiteral("10ul");
    QTest::newRow("switched off") << QStringLiteral("#define GEN_GENERATION_COUNT\t41ul\n") << QStringLiteral("0")
                                  << QString();
}

void tst_DefineGenerator::generationCounter()
{
    QFETCH(QString, previous);
    QFETCH(QString, counter);
    QFETCH(QString, expected);

    auto db = newProject(Fixture::J1939);
    QVERIFY(db);
    QVERIFY(db->setGeneralSetting(QStringLiteral("generate_generation_counter"), counter));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("gen_define.h"));
    if (!previous.isEmpty())
        QVERIFY(writeText(path, previous));

    // With the multiline option ^ and $ match at each line rather than only at the ends of the
    // whole header. The group takes in the suffix, so a value written without ul is not found.
    // Being static, the expression is built once for all rows.
    static const QRegularExpression line(QStringLiteral("^#define GEN_GENERATION_COUNT\\t(\\d+ul)$"),
                                         QRegularExpression::MultilineOption);
    runGenerator(db.get(), false, Fixture::J1939, dir.path());
    const QString header = readText(path);
    const QRegularExpressionMatch match = line.match(header);
    // A missing line gives an empty text, which equals the empty expectation of the row where the
    // counter is switched off.
    QCOMPARE(match.hasMatch() ? match.captured(1) : QString(), expected);
    // Counts the name anywhere in the header, which also shows that the longer macro of the old
    // file has not been carried over.
    QCOMPARE(header.count(QStringLiteral("GEN_GENERATION_COUNT")), expected.isEmpty() ? 0 : 1);

    // Every further run counts one up.
    if (!expected.isEmpty()) {
        runGenerator(db.get(), true, Fixture::J1939, dir.path());
        const QRegularExpressionMatch next = line.match(readText(path));
        QVERIFY(next.hasMatch());
        // chopped(2) removes the "ul" before the conversion: 42ul becomes 42, and the second run
        // has to give 43. That run uses the other stack, so the count goes on when a project
        // changes from classic to V4.
        QCOMPARE(next.captured(1).chopped(2).toUInt(), expected.chopped(2).toUInt() + 1);
    }
}

// The wrap row adds 65535 and 2 to 65537, of which 16 bits leave 1. In "4,x," both the x and the
// empty last part count 0, so the 4 remains and one bad element does not spoil the sum.
void tst_DefineGenerator::combineLineValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("single value keeps no u") << QStringLiteral("20u") << QStringLiteral("20");
    QTest::newRow("sum of lines") << QStringLiteral("20u,30u") << QStringLiteral("50");
    QTest::newRow("prefixed parts with blanks") << QStringLiteral("0x10, 0x10") << QStringLiteral("32");
    QTest::newRow("16-bit wrap") << QStringLiteral("65535,2") << QStringLiteral("1");
    QTest::newRow("no number counts 0") << QStringLiteral("4,x,") << QStringLiteral("4");
}

void tst_DefineGenerator::combineLineValues()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Called on the class, so neither a project nor an output folder is needed. The result is the
    // bare number; the u seen in the header's sums is not part of it.
    QCOMPARE(DefineHeaderGenerator::combineLineValues(text), expected);
}

void tst_DefineGenerator::unwritableHeaderFails()
{
    auto db = newProject(Fixture::J1939);
    QVERIFY(db);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder in the place of the header cannot be replaced, also not by root.
    const QString path = dir.filePath(QStringLiteral("gen_define.h"));
    // The inner folder makes the one named gen_define.h non-empty, and a non-empty directory can
    // be neither deleted like a file nor overwritten by a rename.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/keep")));

    const RunResult run = runGenerator(db.get(), false, Fixture::J1939, dir.path());
    QVERIFY(run.error);
    QCOMPARE(run.errorText, QStringLiteral("The file gen_define.h in %1 is not writable").arg(dir.path()));
    // Progress has to reach 100 on failure too, so whoever watches it sees the run end.
    QCOMPARE(run.progress.last(), 100);
    QVERIFY(QFileInfo(path + QStringLiteral("/keep")).isDir());
    // The failed run must leave no leftovers beside the folder. Hidden entries are listed as well,
    // because a temporary file may have a name that starts with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("gen_define.h")});

    // A missing output folder fails the same way.
    const RunResult missing = runGenerator(db.get(), true, Fixture::J1939, dir.filePath(QStringLiteral("none")));
    QVERIFY(missing.error);
}

// The copy buffer of the object editor is a node of the project, but no
// line: gen_define.h and gen_pgn.c both stay single-line.
void tst_DefineGenerator::copyBufferIsNoLine()
{
    auto db = newProject(Fixture::J1939);
    QVERIFY(db);
    // Node 254 is added to a project with one line. If it were counted, both generators would
    // switch to their multi-line output.
    QVERIFY(db->addNode(254, ObjectDataBase::NODE_DATA_T()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Both stacks write into the same folder one after the other, and each pass checks the files
    // right after its own run.
    for (const bool v4 : { false, true }) {
        QVERIFY(!runGenerator(db.get(), v4, Fixture::J1939, dir.path()).error);
        GeneratorRequest request;
        request.kind = GeneratorKind::Pgn;
        request.v4 = v4;
        std::unique_ptr<AbstractGenerator> pgn(GeneratorRegistry::create(request));
        QVERIFY(pgn);
        pgn->setDatabase(db.get());
        pgn->setOutputDirectory(dir.path());
        pgn->setBaseName(QStringLiteral("demo"));
        // A return value of 0 means the run was accepted; startRefusedWhileRunning() shows the 5
        // for a refusal. The work then goes on in a thread, so the files must not be read yet.
        QCOMPARE(pgn->start(), 0);
        pgn->waitForFinished();
        // The generator is destroyed at the end of this pass, and a QThread must not be destroyed
        // while it still runs. The pointer is tested first because it may be null by now.
        if (pgn->mThread)
            pgn->mThread->wait();

        const QString header = readText(dir.filePath(QStringLiteral("gen_define.h")));
        QVERIFY2(header.contains(QLatin1String("#define J1939_RECEIVE_PGN_COUNTS\t")), qPrintable(header));
        // The search text is the part that the classic name CO_MULTI_LINE and the V4 name
        // CAN_MULTI_LINE share, so one check serves both passes.
        QVERIFY2(!header.contains(QLatin1String("MULTI_LINE")), qPrintable(header));
        const QString source = readText(dir.filePath(QStringLiteral("gen_pgn.c")));
        // Comes before the negative check below, which an empty or missing source would pass as
        // well. The ending _l0 in that check is the per-line form of the name.
        QVERIFY(source.contains(QLatin1String("jPgnReceiveConfig")));
        QVERIFY2(!source.contains(QLatin1String("jPgnReceiveConfig_l0")), qPrintable(source));
    }
}

void tst_DefineGenerator::startRefusedWhileRunning()
{
    auto db = newProject(Fixture::J1939);
    QVERIFY(db);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DefineHeaderGenerator generator(ProjectOptions::Stack::V4);
    generator.setDatabase(db.get());
    generator.setOutputDirectory(dir.path());
    // The flag is set by hand instead of starting a real run, so the test does not depend on
    // catching a thread at the right moment.
    generator.mRunning = true;
    QCOMPARE(generator.start(), 5);
    // A refused start must not have begun anything: there is no thread, and the next line checks
    // that no header was written.
    QVERIFY(!generator.mThread);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("gen_define.h"))));
}

void tst_DefineGenerator::registeredForTheRun()
{
    for (const bool v4 : {false, true}) {
        GeneratorRequest request;
        request.kind = GeneratorKind::Define;
        request.v4 = v4;
        // create() is given the kind and the stack alone. The unique_ptr takes over the object, so
        // it is deleted at the end of each pass.
        std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
        QVERIFY(generator);
        // The cast gives null for an object of another class, so the check after it proves that
        // the registry returned this generator and not just some generator.
        auto* define = qobject_cast<DefineHeaderGenerator*>(generator.get());
        QVERIFY(define);
        QCOMPARE(define->isV4(), v4);
        // Checks that the registry marks this kind as having a user section, in line with the text
        // that userSectionKept() expects to survive.
        QVERIFY(GeneratorRegistry::family(GeneratorKind::Define).userSection);
    }
    QVERIFY(GeneratorRegistry::cSharpPropsWriter());
}

// Creates a QCoreApplication rather than a GUI application, so the tests also run without a
// display. The moc file has to be included below because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(tst_DefineGenerator)
#include "tst_definegenerator.moc"
