// The initialisation part of gen_objdict.c: static PDO mapping tables, the
// stack and service initialisation of both stacks and the COB-ID overwrite
// functions. The generated file is compiled and linked with a stack
// stand-in that records every call; the calls are compared with the order
// the table below gives.

#include "objdictfixture.h"
#include "testpaths.h"

#include "ccompiler.h"
#include "objectdatabase.h"
#include "projectbuilder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace ObjDictFixture;

namespace {

// Folder of the two C files initialisesServicesInOrder() links with the generated source:
// stub_canopen.c and init_main.c.
const QString kSources = TestPaths::sourceDir() + QStringLiteral("/tests/generators/objdict");
const QString ro = QStringLiteral("ro");
const QString rw = QStringLiteral("rw");

// Gives an empty string when the file cannot be opened, so a caller can't tell a missing file from
// an empty one. In sections() a missing gen_objdict.c therefore shows up as the first expected
// piece not being found.
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Replaces the whole content of the file. A short write counts as a failure because the number of
// bytes taken is compared with the size of the text.
bool writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// The communication objects of a line: SYNC, TIME, EMCY, two heartbeat
// consumers, one EMCY consumer, two SDO servers, an SDO client, a static
// TPDO and three static RPDOs of which the first two map the same values.
bool addCommunication(ObjectDataBase& db, quint8 line)
{
    // Object code 9 is a CANopen record; the calls below that pass 7 or 8 add a plain variable or
    // an array. The second value of a Sub is the CANopen data type: 5, 6 and 7 are unsigned values
    // of 8, 16 and 32 bits.
    auto record = [&](quint16 index, QList<Sub> subs) { return addObject(db, line, index, 9, subs); };
    // The three RPDOs share these parameters. Type 255 and the two zeros come back in the expected
    // call "coPdoReceiveInit 1 255 0 0". Sub-index 4 is left out, so sub-index 0 gives the highest
    // sub-index, 5, and not the number of entries after it.
    const QList<Sub> rpdo { Sub(0, 5, ro, "5"), Sub(1, 7, rw, "$NODEID+0x200"), Sub(2, 5, rw, "255"),
                            Sub(3, 6, rw, "0"), Sub(5, 6, rw, "0") };
    // A mapping value holds the index in its upper 16 bits, then the sub-index, then the length in
    // bits: 0x22000110 is 0x2200 sub-index 1 with 0x10 = 16 bits. The entries are read-only, which
    // is what makes the mapping a static table; the row "a writable mapping is no static table"
    // shows the other case.
    const QList<Sub> sharedMapping { Sub(0, 5, ro, "2"), Sub(1, 7, ro, "0x20000108"), Sub(2, 7, ro, "0x22000110") };
    // The chain stops at the first object that cannot be added. Many values here return in
    // kLineSteps, for instance 0x80 of 0x1005 in "coSyncInit 0x80" and 254, 100, 500 and 0 of
    // 0x1800 in "coPdoTransmitInit 1 254 100 500 0", so both places have to change together.
    return addObject(db, line, 0x1005, 7, { Sub(0, 7, rw, "0x80") })
        && addObject(db, line, 0x1012, 7, { Sub(0, 7, rw, "0x40000100") })
        && addObject(db, line, 0x1014, 7, { Sub(0, 7, ro, "$NODEID+0x80") })
        && addObject(db, line, 0x1016, 8, { Sub(0, 5, ro, "2"), Sub(1, 7, rw, "0"), Sub(2, 7, rw, "0") })
        && addObject(db, line, 0x1028, 8, { Sub(0, 5, ro, "1"), Sub(1, 7, rw, "0x81") })
        && record(0x1200, { Sub(0, 5, ro, "2"), Sub(1, 7, ro, "$NODEID+0x600"), Sub(2, 7, ro, "$NODEID+0x580") })
        && record(0x1201, { Sub(0, 5, ro, "3"), Sub(1, 7, rw, "0x80000000"), Sub(2, 7, rw, "0x80000000"),
                            Sub(3, 5, rw, "0") })
        && record(0x1280, { Sub(0, 5, ro, "3"), Sub(1, 7, rw, "0x80000000"), Sub(2, 7, rw, "0x80000000"),
                            Sub(3, 5, rw, "0") })
        && record(0x1400, rpdo) && record(0x1401, rpdo) && record(0x1402, rpdo)
        && record(0x1600, sharedMapping) && record(0x1601, sharedMapping)
        && record(0x1602, { Sub(0, 5, ro, "1"), Sub(1, 7, ro, "0x21000010") })
        && record(0x1800, { Sub(0, 5, ro, "6"), Sub(1, 7, rw, "$NODEID+0x180"), Sub(2, 5, rw, "254"),
                            Sub(3, 6, rw, "100"), Sub(5, 6, rw, "500"), Sub(6, 5, rw, "0") })
        && record(0x1A00, { Sub(0, 5, ro, "2"), Sub(1, 7, ro, "0x20000208"), Sub(2, 7, ro, "0x22000501") });
}

// ---- the matrix ---------------------------------------------------------------------

struct Config
{
    // The defaults describe a classic, single-line NMT slave without CAN FD or UDS. A row sets the
    // members that differ from that.
    bool v4 = false;
    int lines = 1;
    bool fd = false;
    bool uds = false;
    bool master = false;
    // When false, the steps marked NewInit drop out of the expected calls, that is commonStackInit
    // or coreStackInit.
    bool newInit = true;
    bool para = false;  // NMT master or slave chosen at run time
};

// Turns a Config into a project: the fixture objects first, then the communication objects of each
// line, then the settings. expectedCalls() reads the same Config, so a setting added here that
// changes the generated calls needs a matching condition in the step tables.
bool buildMatrixProject(ObjectDataBase& db, const Config& c)
{
    if (!buildProject(db, c.lines))
        return false;
    for (quint8 line = 0; line < c.lines; ++line) {
        if (!addCommunication(db, line))
            return false;
    }
    // Line 1 ends with an object of its own, so that its rows cannot be
    // taken for line 0's.
    if (c.lines > 1 && !addObject(db, 1, 0x2400, 7, { Sub(0, 5, rw, "1") }))
        return false;
    // The builder works on the database filled above instead of starting a project of its own.
    ProjectBuilder p(db, ProjectBuilder::Existing::Project);
    // The NMT role has three values: 0 slave, 1 master, 2 chosen at run time. The run-time choice
    // is tested first and wins if a Config sets both para and master.
    p.general(QStringLiteral("new_init_structure"), c.newInit ? QStringLiteral("1") : QStringLiteral("0"))
        .general(QStringLiteral("canfd_supported"), c.fd ? QStringLiteral("1") : QStringLiteral("0"))
        .general(QStringLiteral("nmtmaster"), c.para ? QStringLiteral("2") : (c.master ? QStringLiteral("1") : QStringLiteral("0")))
        .general(QStringLiteral("udsserver_supported"), c.uds ? QStringLiteral("1") : QStringLiteral("0"));
    if (c.v4)
        p.general(QStringLiteral("use_core_headers"), QStringLiteral("V4"));
    if (c.uds) {
        p.general(QStringLiteral("udsserver_version"), QStringLiteral("4"))
            .general(QStringLiteral("uds_server_active"), QStringLiteral("1"))
            .general(QStringLiteral("uds_physical_request_id"), QStringLiteral("0x7E0,0x7E1"))
            .general(QStringLiteral("uds_physical_response_id"), QStringLiteral("0x7E8,0x7E9"))
            .general(QStringLiteral("uds_functional_request_id"), QStringLiteral("0x7DF"))
            .udsServices(0, { { 0x10, QStringLiteral("1,3"), QString() },
                              { 0x11, QStringLiteral("1"), QStringLiteral("1,2") },
                              { 0x31, QStringLiteral("3"), QStringLiteral("2") } });
        if (c.lines > 1)
            p.udsServices(1, {});
    }
    return p.ok();
}

// When a step of the initialisation is written.
enum When : unsigned {
    // No bit is set, so no condition in applies() can reject the step.
    Always = 0,
    // Bits in one step are joined by AND: Uds | Multi means UDS and more than one line. Opposites
    // such as Fd | NoFd in one step would make it apply nowhere.
    NewInit = 1u << 0,
    Uds = 1u << 1,
    Fd = 1u << 2,
    NoFd = 1u << 3,
    Classic = 1u << 4,
    V4 = 1u << 5,
    Single = 1u << 6,
    Multi = 1u << 7,
    SingleOrNoFd = 1u << 8,  // a server inside the #ifdef of the CAN FD branch
};

struct Step
{
    const char* call;  // %P protocol, %L line, %M master, %t/%r0/%r1 table numbers, %I/%S/%E UDS and rows
    // An OR of When values. It is a plain unsigned because joining enumerators with | gives an
    // integer, which would not convert back to When without a cast.
    unsigned when;
};

// The order of the calls the generated initialisation makes: the common
// part first, then the services of each line.
const Step kCommonSteps[] = {
    { "commonStackInit %P", NewInit | Classic },
    { "coreStackInit %P", NewInit | V4 },
    { "udsStackInit_common 4", Uds },
    { "coCanOpenStackVarInit", Always },
};

// udsStackInit_line stands here three times with conditions that exclude each other, so a
// configuration with UDS matches exactly one of them. With several lines it comes before
// coOdInitOdPtr, on a single classic line right after it, and on a single V4 line at the very end,
// after coNmtInit.
const Step kLineSteps[] = {
    { "udsStackInit_line %I %S", Uds | Multi },
    { "coOdInitOdPtr 0x1000 %E", Always },
    { "udsStackInit_line %I %S", Uds | Single | Classic },
    { "coUsdoServerInit", Fd },
    { "coSdoServerInit 1", NoFd },
    { "coSdoServerInit 2", SingleOrNoFd },
    { "coSdoClientInit 1", Always },
    { "coErrorCtrlInit 1000 2", Always },
    { "coEmcyProducerInit", Always },
    { "coSyncInit 0x80", Always },
    { "coEmcyConsumerInit 1", Always },
    { "coTimeInit 1 0", Always },
    { "coPdoTransmitInit 1 254 100 500 0 t%t/2", Always },
    { "coPdoReceiveInit 1 255 0 0 r%r0/2", Always },
    { "coPdoReceiveInit 2 255 0 0 r%r0/2", Always },
    { "coPdoReceiveInit 3 255 0 0 r%r1/1", Always },
    { "coNmtInit %M", Always },
    { "udsStackInit_line %I %S", Uds | Single | V4 },
};

// Each clause reads "if the step asks for this, the configuration must have it". For Uds | Single
// | V4 with one line, UDS and V4 the three clauses in question hold and the others are skipped, so
// the step applies; with two lines the Single clause rejects it. SingleOrNoFd rejects one
// combination: several lines together with CAN FD.
bool applies(unsigned when, const Config& c)
{
    const bool multi = c.lines > 1;
    return (!(when & NewInit) || c.newInit) && (!(when & Uds) || c.uds) && (!(when & Fd) || c.fd)
        && (!(when & NoFd) || !c.fd) && (!(when & Classic) || !c.v4) && (!(when & V4) || c.v4)
        && (!(when & Single) || !multi) && (!(when & Multi) || multi) && (!(when & SingleOrNoFd) || !multi || !c.fd);
}

// Builds the output the linked program should print, one entry per line of text: the common steps,
// then the steps line by line, then the result. Steps that do not apply leave no gap, so the
// result can be compared as a whole list.
QStringList expectedCalls(const Config& c)
{
    const bool multi = c.lines > 1;
    QStringList calls;
    for (const Step& step : kCommonSteps) {
        // The protocol argument is 9 with UDS and 1 without. A step without the placeholder passes
        // through unchanged.
        if (applies(step.when, c))
            calls << QString::fromLatin1(step.call).replace(QLatin1String("%P"), QString::number(c.uds ? 9 : 1));
    }
    for (int line = 0; line < c.lines; ++line) {
        for (const Step& step : kLineSteps) {
            if (!applies(step.when, c))
                continue;
            QString call = QString::fromLatin1(step.call);
            call.replace(QLatin1String("%t"), QString::number(line));
            call.replace(QLatin1String("%r0"), QString::number(2 * line));
            call.replace(QLatin1String("%r1"), QString::number(2 * line + 1));
            // With the role chosen at run time the program is compiled with STUB_PARA, and master
            // is the role expected from it.
            call.replace(QLatin1String("%M"), c.master || c.para ? QStringLiteral("1") : QStringLiteral("0"));
            call.replace(QLatin1String("%E"), line == 1 ? QStringLiteral("0x2400") : QStringLiteral("0x2300"));
            call.replace(QLatin1String("%I"), line == 1 ? QStringLiteral("0x7e1") : QStringLiteral("0x7e0"));
            // Session rows of line 0: 0x10, ECU Reset (V4: five resets), Routine Control.
            call.replace(QLatin1String("%S"), line == 1 ? QStringLiteral("0") : (c.v4 ? QStringLiteral("9") : QStringLiteral("7")));
            // With several lines each line-specific call carries its line number, as in "L1
            // coEmcyProducerInit". A single line has no prefix, and neither do the common steps.
            calls << (multi ? QStringLiteral("L%1 ").arg(line) + call : call);
        }
    }
    // The program ends its output with the return value of the initialisation; 0 is expected in
    // each configuration.
    calls << QStringLiteral("result 0");
    return calls;
}

} // namespace

// QTest::addColumn() and QFETCH carry the type through Qt's meta-type system. The macro
// specialises a Qt template, so it has to stand outside the anonymous namespace and before the
// first use of the type as a column.
Q_DECLARE_METATYPE(Config)

class TestObjDictInit : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the slots by name: initTestCase() runs once before the others, and a slot
    // ending in _data fills the table for the slot of the same name, which then runs once per row.
    void initTestCase();
    void initialisesServicesInOrder_data();
    void initialisesServicesInOrder();
    void sections_data();
    void sections();
    void refusals_data();
    void refusals();

private:
    QString folder();
    // Holds the output of all rows and is deleted together with the test object, unless
    // initTestCase() switches that off.
    QTemporaryDir mDir;
    // Number of folders handed out so far; folder() counts it up before use, so the first one is
    // run1.
    int mRuns = 0;
};

void TestObjDictInit::initTestCase()
{
    // Sends the standard data and settings locations to test folders, so that a run does not touch
    // those of the user.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
    // Only the presence of the variable counts; an empty value keeps the output as well. The path
    // is printed because the name of the folder is random.
    if (qEnvironmentVariableIsSet("OZL_KEEP_OUTPUT")) {
        mDir.setAutoRemove(false);
        qWarning() << "output in" << mDir.path();
    }
}

// Gives each call a new, empty folder. No row can then pick up headers or a gen_objdict.c left by
// an earlier one, which the check for a missing file in refusals() depends on.
QString TestObjDictInit::folder()
{
    const QString path = mDir.filePath(QStringLiteral("run%1").arg(++mRuns));
    QDir().mkpath(path);
    return path;
}

// The five nested loops give 2 x 2 x 2 x 2 x 2 = 32 rows. Each header version adds one row without
// the new init structures and two with the role chosen at run time, which makes 38 in total.
void TestObjDictInit::initialisesServicesInOrder_data()
{
    QTest::addColumn<Config>("config");
    for (const bool v4 : { false, true }) {
        for (const int lines : { 1, 2 }) {
            for (const bool fd : { false, true }) {
                for (const bool uds : { false, true }) {
                    for (const bool master : { false, true }) {
                        Config c;
                        c.v4 = v4;
                        c.lines = lines;
                        c.fd = fd;
                        c.uds = uds;
                        c.master = master;
                        // The name spells out each value that varies, so it is unique and a single
                        // configuration can be run by it from the command line.
                        QTest::addRow("%s, %d line(s)%s%s%s", v4 ? "V4" : "classic", lines, fd ? ", CAN FD" : "",
                                      uds ? ", UDS" : "", master ? ", NMT master" : "")
                            << c;
                    }
                }
            }
        }
        // CAN FD modes without the new init structures, and with the NMT
        // role chosen at run time.
        Config oldInit;
        oldInit.v4 = v4;
        oldInit.fd = true;
        oldInit.newInit = false;
        QTest::addRow("%s, CAN FD without the new init structures", v4 ? "V4" : "classic") << oldInit;
        for (const int lines : { 1, 2 }) {
            // master stays false here; para alone selects the run-time setting.
            Config para;
            para.v4 = v4;
            para.lines = lines;
            para.fd = true;
            para.para = true;
            QTest::addRow("%s, %d line(s), CAN FD, NMT role at run time", v4 ? "V4" : "classic", lines) << para;
        }
    }
}

void TestObjDictInit::initialisesServicesInOrder()
{
    QFETCH(Config, config);
    ObjectDataBase db;
    QVERIFY(buildMatrixProject(db, config));
    const QString out = folder();
    // The generator reports failure as a message; an empty string means success.
    const QString error = runGenerator(db, out, config.v4);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QByteArray uds;
    // Extra text for the compile headers. STUB_UDS and the other macros are set only when the
    // project has a UDS server. Version 4 is the same number the project gives in
    // udsserver_version and that the step "udsStackInit_common 4" expects.
    if (config.uds)
        uds = "#define STUB_UDS 1\n#define GEN_UDS_INIT_STRUCT_VERSION 4\n#define ISOTP_SUPPORTED 1u\n#define ISOTP_CLIENT_CONNECTION_CNT 1u\n";
    // A single line is passed as 0, not 1; a line count is given only for a multi-line project.
    QVERIFY(writeCompileHeaders(out, config.v4, config.lines > 1 ? config.lines : 0, config.fd, config.newInit, uds));
    QCOMPARE(runDeclarations(db, out, config.v4), QString());

    QStringList flags = CCompiler::flags({ out });
    // Has to be in the flags before the compiler runs, since it is a preprocessor switch.
    // expectedCalls() counts on it when it expects the master role for para.
    if (config.para)
        flags << QStringLiteral("-DSTUB_PARA");
    // One gcc run compiles gen_objdict.c with the stand-in and links them;
    // when it fails, the message comes with the generated source.
    const QString source = out + QStringLiteral("/gen_objdict.c");
    const QString program = out + QStringLiteral("/init");
    QString message;
    QVERIFY2(CCompiler::run(flags + QStringList { source, kSources + QStringLiteral("/stub_canopen.c"), kSources + QStringLiteral("/init_main.c"),
                                       QStringLiteral("-o"), program },
                 &message),
             qPrintable(message + readFile(source)));

    QProcess run;
    run.start(program, {});
    // Also false when the program could not be started, so this one check covers a failed start
    // and a program that hangs for more than 30 seconds.
    QVERIFY(run.waitForFinished(30000));
    // Empty parts are dropped because the newline after the last call would otherwise add an empty
    // entry that expectedCalls() does not have.
    const QStringList calls = QString::fromLocal8Bit(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList expected = expectedCalls(config);
    // Comparing the whole lists catches a missing, an additional and a misplaced call alike. Both
    // lists go into the message, as the position of the difference matters more than the fact.
    QVERIFY2(calls == expected, qPrintable(QStringLiteral("calls:\n%1\n\nexpected:\n%2").arg(calls.join('\n'), expected.join('\n'))));
    // Checked last, so that a wrong call sequence is reported with its lists before a bare exit
    // code.
    QCOMPARE(run.exitCode(), 0);
}

// ---- sections, case by case ------------------------------------------------------------

namespace {

using Build = std::function<bool(ObjectDataBase&)>;

struct TextCase
{
    Build build;
    bool v4 = false;
    QStringList present;  // in this order
    // Must not occur anywhere in the file, whatever the position of the pieces above.
    QStringList absent;
    QByteArray declarations = QByteArray();  // of application functions the case names
};

// Applies the pairs in order and stops at the first one the database refuses; the earlier ones
// stay set.
bool settings(ObjectDataBase& db, const QList<QPair<const char*, const char*>>& items)
{
    for (const auto& item : items) {
        if (!db.setGeneralSetting(QLatin1String(item.first), QLatin1String(item.second)))
            return false;
    }
    return true;
}

// A line with the fixture objects and the communication objects.
bool fullLine(ObjectDataBase& db, quint8 line)
{
    return buildLine(db, line) && addCommunication(db, line);
}

} // namespace

Q_DECLARE_METATYPE(TextCase)

namespace {

// Called from sections_data() after the textCase column exists, because a row needs its column
// first. The same holds for multiLineRows().
void cobIdRows()
{
    // The default of 0x1401 is written with "$nodeid" in lower case and must give the same "nodeId
    // + 0x200" as 0x1400. The second SDO server has the plain value 0x80000000, so its COB-ID is
    // read from the dictionary and set again. The first server, 0x1200, must not be touched.
    QTest::newRow("COB-IDs: node-ID plus offset in any case, get-and-set otherwise")
        << TextCase { [](ObjectDataBase& db) {
                         return fullLine(db, 0) && settings(db, { { "overwrite_predef", "1" } })
                             && db.setSubIndexValue(0, 0x1401, 1, QStringLiteral("$nodeid+0x200"));
                     },
                      false,
                      { "RET_T userOverwriteCobIdSettings(void)\n{\n\tRET_T ret = RET_OK;\n\tUNSIGNED32 cobId = 0ul;\n"
                        "\tUNSIGNED8 nodeId = coNmtGetNodeId();\n",
                        "\n\t/* SDO server COB IDs */\n\tret = coOdGetDefaultVal_u32(0x1201, 1, &cobId);\n\tif (ret == RET_OK) {\n"
                        "\t\tret = coOdSetCobid(0x1201, 1, cobId);\n\t}\n\tret = coOdGetDefaultVal_u32(0x1201, 2, &cobId);\n",
                        "\n\t/* SDO client COB IDs */\n",
                        "\n\t/* RxPDO COB IDs */\n\tcobId = nodeId + 0x200;\n\tret = coOdSetCobid(0x1400, 1, cobId);\n\n"
                        "\tcobId = nodeId + 0x200;\n\tret = coOdSetCobid(0x1401, 1, cobId);\n\n",
                        "\n\t/* TxPDO COB IDs */\n\tcobId = nodeId + 0x180;\n",
                        "\treturn ret;\n}\n" },
                      { "0x1200, 1" } };
    // Under V4 the same assignments move into genLoadIndication(), one level deeper and guarded by
    // the sub-index, and the classic function must not appear.
    QTest::newRow("V4 COB-IDs in the load indication")
        << TextCase { [](ObjectDataBase& db) {
                         return fullLine(db, 0) && settings(db, { { "overwrite_predef", "1" }, { "use_core_headers", "V4" } });
                     },
                      true,
                      { "#ifdef GEN_OVERWRITE_PREDEF_CONN_SET\nRET_T genLoadIndication(UNSIGNED8 subIndex)\n",
                        "\n\tif ((subIndex == 1) || (subIndex == 2)) {\n",
                        "\n\t\t/* RxPDO COB IDs */\n\t\tcobId = nodeId + 0x200;\n\t\tret = coOdSetCobid(0x1400, 1, cobId);\n\t\n",
                        "\t}\n\treturn ret;\n}\n#endif /* GEN_OVERWRITE_PREDEF_CONN_SET */\n" },
                      { "userOverwriteCobIdSettings" } };
    // The unwanted piece includes the opening brace, so it matches a definition of the function
    // but not a mere declaration or call.
    QTest::newRow("COB-ID overwrite switched off by 256")
        << TextCase { [](ObjectDataBase& db) { return fullLine(db, 0) && settings(db, { { "overwrite_predef", "256" } }); },
                      false,
                      {},
                      { "userOverwriteCobIdSettings(void)\n{" } };
    // An EMCY consumer object without sub-indices must count 0 consumers. Taking one off a count
    // of zero in 8 bits would wrap round to 255, hence the unwanted "255u". With 0x1017 deleted
    // the heartbeat time is 0, while the three entries of 0x1016 still give "3u".
    QTest::newRow("EMCY consumer without sub-indices counts none; node guarding without a heartbeat")
        << TextCase { [](ObjectDataBase& db) {
                         return buildLine(db, 0) && db.deleteIndex(0, 0x1017)
                             && addObject(db, 0, 0x100C, 7, { Sub(0, 6, rw, "0") })
                             && addObject(db, 0, 0x1016, 8, { Sub(0, 5, ro, "3"), Sub(1, 7, rw, "0"), Sub(2, 7, rw, "0"), Sub(3, 7, rw, "0") })
                             && addObject(db, 0, 0x1028, 8, {});
                     },
                      false,
                      { "    /* initialize error control (Node Guarding) */\n    retVal = coErrorCtrlInit(0, 3u);\n",
                        "    /* initialize EMCY consumer */\n    retVal = coEmcyConsumerInit(0u);\n" },
                      { "255u" } };
}

void multiLineRows()
{
    QTest::newRow("multi-line: dispatcher of the init lines, od_assign offsets over all lines below")
        << TextCase { [](ObjectDataBase& db) {
                         ProjectBuilder p(db, ProjectBuilder::Existing::Project);
                         p.line(1, LineKind::CANopen).line(2, LineKind::CANopen);
                         return p.ok() && buildLine(db, 0) && addObject(db, 1, 0x1000, 7, { Sub(0, 7, ro, "0").constant() })
                             && buildLine(db, 2) && settings(db, { { "nmtmaster", "0,0,1" } });
                     },
                      false,
                      { "    retVal = coCanOpenStackInit_line0(0, pCoInitOpt);\n",
                        "    retVal = coCanOpenStackInit_line2(2, pCoInitOpt);\n",
                        "   \tcase 0:\n   \t\tretVal = coCanOpenStackInit_line0(canLine, pCoOptions);\n   \t\tbreak;\n"
                        "   \tcase 2:\n   \t\tretVal = coCanOpenStackInit_line2(canLine, pCoOptions);\n   \t\tbreak;\n"
                        "   \tdefault:\n   \t\tretVal = RET_INVALID_PARAMETER;\n",
                        "/* Initialize line << 0 */\n",
                        "    coOdInitOdPtr(canLine, &od_assign[0], 9, od_description, ",
                        "/* Initialize line << 2 */\n",
                        "    coOdInitOdPtr(canLine, &od_assign[10], 9, od_description, ",
                        "    /* initialize NMT master */ \n    retVal = coNmtInit(canLine, 1u);\n",
                        "     * Currently this function is only required to initialize PDO Routing.\n" },
                      { "case 1:", "coCanOpenStackInit_line1(", "coCanOpenStackInitPara" } };
    QTest::newRow("V4 multi-line: the line table, the values at file level")
        << TextCase { [](ObjectDataBase& db) {
                         ProjectBuilder p(db, ProjectBuilder::Existing::Project);
                         p.line(1, LineKind::CANopen).line(2, LineKind::CANopen)
                             .general(QStringLiteral("use_core_headers"), QStringLiteral("V4"))
                             .general(QStringLiteral("new_init_structure"), QStringLiteral("1"));
                         return p.ok() && buildLine(db, 0) && buildLine(db, 2) && addObject(db, 1, 0x1000, 7, {})
                             && settings(db, { { "fct_store", "appStore" } });
                     },
                      true,
                      { "\nUNSIGNED8 canLineTable[CAN_LINE_ARRAY_DECL] = {0, 2 };\n",
                        "CORE_COMMON_INIT_VAL_T    commonInitVars = {\n",
                        "CO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n   6u,\n",
                        "    retVal = coreStackInit(&commonInitVars);\n    if (retVal != RET_OK) {\n        return (retVal);\n",
                        "#else\n    (void)pLoadFunction;\n#endif",
                        "   \t\tretVal = RET_PARAMETER_INVALID;\n" },
                      {},
                      "RET_T appStore(CAN_LINE_TYPE canLine, UNSIGNED8 subIndex);\n" };
    QTest::newRow("PDO routing: a table per RPDO with the TPDOs of the lines that send it on")
        << TextCase { [](ObjectDataBase& db) {
                         ProjectBuilder p(db, ProjectBuilder::Existing::Project);
                         p.line(1, LineKind::CANopen);
                         if (!p.ok() || !buildLine(db, 0) || !buildLine(db, 1))
                             return false;
                         // 0x2000:1 is shared by the lines; line 1 sends it by TPDO 3.
                         return addObject(db, 0, 0x2500, 7, { Sub(0, 5, rw, "1").shared().mappable() })
                             && addObject(db, 1, 0x2500, 7, { Sub(0, 5, rw, "1").shared().mappable() })
                             && addObject(db, 0, 0x1400, 9, { Sub(0, 5, ro, "2"), Sub(1, 7, rw, "0x201"), Sub(2, 5, rw, "255") })
                             && addObject(db, 0, 0x1600, 9, { Sub(0, 5, ro, "2"), Sub(1, 7, ro, "0x25000008"),
                                                             Sub(2, 7, ro, "0x20000108") })
                             && addObject(db, 1, 0x1A02, 9, { Sub(0, 5, rw, "1"), Sub(1, 7, rw, "0x25000008") })
                             && addObject(db, 0, 0x1F2C, 8, { Sub(0, 5, ro, "1"), Sub(1, 7, rw, "0") });
                     },
                      false,
                      { "/* Mapping table RPDO 1*/\nstatic CO_CONST PDO_REC_MAP_TABLE_T CO_CONST_STORAGE_CLASS\tmapTableRPDOa1 = {\n",
                        "\t\t{&od_u8[", ", 1u, CO_TRUE, 0x25000008UL, {0,3} },\n",
                        ", 1u, CO_TRUE, 0x20000108UL, {0,0} },\n",
                        "    retVal = coPdoReceiveInit(0, 1u, od_const_u8[", ", &mapTableRPDOa1);\n" },
                      { "unique rpdo" } };
    QTest::newRow("CAM11/CAM21 server of two lines: j1939OdInit per line")
        << TextCase { [](ObjectDataBase& db) {
                         ProjectBuilder p(db, ProjectBuilder::Existing::Project);
                         p.line(1, LineKind::CANopen);
                         return p.ok() && buildLine(db, 0) && addObject(db, 1, 0x1000, 7, { Sub(0, 7, ro, "0").constant() });
                     },
                      false,
                      { "RET_T\tj1939OdInit(\n\tUNSIGNED8 canLine\n)\n{\n\tswitch (canLine) {\n",
                        "\t\tcase 0:\n\t\t/* initialize object dictionary variables and pointers */\n"
                        "\t\tcoOdInitOdPtr(canLine, &od_assign[0], 9, od_description, ",
                        "\t\tcase 1:\n\t\t/* initialize object dictionary variables and pointers */\n"
                        "\t\tcoOdInitOdPtr(canLine, &od_assign[9], 1, od_description, 1, NULL, &od_data_variables);\n" },
                      { "coCanOpenStackInit", "static PDO mapping" } };
}

} // namespace

void TestObjDictInit::sections_data()
{
    QTest::addColumn<TextCase>("textCase");

    // RPDO 1 and 2 point to table 0, RPDO 3 to table 1, and a third table must not exist. The
    // arrays have room for the largest mapping, two entries, so table 1 is filled up with a NULL
    // row while its count stays 1. Lengths are in bytes: the 0x10 bits of 0x22000110 give 2.
    QTest::newRow("RPDOs with one mapping share a table; filler rows up to the largest mapping")
        << TextCase { [](ObjectDataBase& db) { return fullLine(db, 0); },
                      false,
                      { "/* static PDO mapping tables */\n/* Mapping table TPDO 1*/\n"
                        "static CO_CONST PDO_TR_MAP_TABLE_T CO_CONST_STORAGE_CLASS\tmapTableTPDO1 = {\n\t(UNSIGNED8)2u,\n\t{\n",
                        "/* unique rpdo defintion */\n"
                        "static CO_CONST PDO_REC_MAP_TABLE_T CO_CONST_STORAGE_CLASS\tmapTableRPDO0 = {\n\t(UNSIGNED8)2u,\n\t{\n",
                        "\t\t{&od_i16[0], 2u, CO_TRUE, 0x22000110UL },\n\t}\n};\n",
                        "mapTableRPDO1 = {\n\t(UNSIGNED8)1u,\n\t{\n\t\t{&(appValue0), 2u, CO_TRUE, 0x21000010UL },\n"
                        "\t\t{NULL, (UNSIGNED8)0u, CO_FALSE, 0ul}\n\t}\n};\n",
                        "    retVal = coPdoReceiveInit(1u, od_const_u8[", "], &mapTableRPDO0);\n",
                        "    retVal = coPdoReceiveInit(2u, od_const_u8[", "], &mapTableRPDO0);\n",
                        "    retVal = coPdoReceiveInit(3u, od_const_u8[", "], &mapTableRPDO1);\n" },
                      { "mapTableRPDO2" } };
    // The data type replaces the CO_TRUE or CO_FALSE column of the classic rows. The one-bit entry
    // 0x22000501 has the length 0 because a single bit makes no full byte.
    QTest::newRow("V4 rows carry the data type")
        << TextCase { [](ObjectDataBase& db) { return fullLine(db, 0) && settings(db, { { "use_core_headers", "V4" } }); },
                      true,
                      { "static CORE_CONST PDO_TR_MAP_TABLE_T CORE_CONST_STORAGE_CLASS\tmapTableTPDO1",
                        ", 1u, CORE_DTYPE_U8, 0x20000208UL },\n",
                        ", 0u, CORE_DTYPE_BOOL, 0x22000501UL },\n",
                        "\t\t{NULL, (UNSIGNED8)0u, CORE_DTYPE_NON_NUMERIC, 0ul}\n" },
                      {} };
    // The same entries as above, but with the length as it stands in the low byte of the mapping:
    // 0x08 gives 8 and 0x01 gives 1, where whole bytes would give 1 and 0.
    QTest::newRow("bitwise mapping: lengths in bits")
        << TextCase { [](ObjectDataBase& db) { return fullLine(db, 0) && settings(db, { { "bitwise_mapping", "1" } }); },
                      false,
                      { ", 8u, CO_TRUE, 0x20000208UL },\n", ", 1u, CO_TRUE, 0x22000501UL },\n", ", 8u, CO_TRUE, 0x20000108UL },\n" },
                      {} };
    // Both sub-indices of 0x1A02 are writable, so the mapping can change at run time. No table is
    // written and the init call gets NULL in its place.
    QTest::newRow("a writable mapping is no static table")
        << TextCase { [](ObjectDataBase& db) {
                         return buildLine(db, 0)
                             && addObject(db, 0, 0x1802, 9, { Sub(0, 5, ro, "2"), Sub(1, 7, rw, "0x383"), Sub(2, 5, rw, "1") })
                             && addObject(db, 0, 0x1A02, 9, { Sub(0, 5, rw, "1"), Sub(1, 7, rw, "0x20000108") });
                     },
                      false,
                      { "    /* initialize TPDO 3 */\n    retVal = coPdoTransmitInit(3u, od_const_u8[", ", 0u, 0u, 0u, NULL);\n" },
                      { "Mapping table TPDO 3", "mapTableTPDO3" } };
    // 0x00050008 maps index 5, the CANopen data type UNSIGNED8 used as a dummy: it takes one byte
    // of the PDO but has no variable, so its pointer is NULL. TPDO 4 is static with 0 entries; an
    // empty table is not written, and its init call gets NULL.
    QTest::newRow("a dummy entry points to nothing; a static TPDO without entries gets its comment only")
        << TextCase { [](ObjectDataBase& db) {
                         return buildLine(db, 0)
                             && addObject(db, 0, 0x1802, 9, { Sub(0, 5, ro, "2"), Sub(1, 7, rw, "0x383"), Sub(2, 5, rw, "1") })
                             && addObject(db, 0, 0x1A02, 9, { Sub(0, 5, ro, "2"), Sub(1, 7, ro, "0x00050008"),
                                                              Sub(2, 7, ro, "0x20000108") })
                             && addObject(db, 0, 0x1803, 9, { Sub(0, 5, ro, "2"), Sub(1, 7, rw, "0x384"), Sub(2, 5, rw, "1") })
                             && addObject(db, 0, 0x1A03, 9, { Sub(0, 5, ro, "0") });
                     },
                      false,
                      { "mapTableTPDO3 = {\n\t(UNSIGNED8)2u,\n\t{\n\t\t{NULL, 1u, CO_TRUE, 0x00050008UL },\n",
                        "/* Mapping table TPDO 4*/\n\n",
                        "retVal = coPdoTransmitInit(3u, ", ", &mapTableTPDO3);\n",
                        "retVal = coPdoTransmitInit(4u, ", ", NULL);\n" },
                      { "mapTableTPDO4" } };

    cobIdRows();
    multiLineRows();
}

void TestObjDictInit::sections()
{
    QFETCH(TextCase, textCase);
    ObjectDataBase db;
    // The common settings are made before the case builds its content, so a case can still
    // override them.
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
    QVERIFY(db.setGeneralSetting(QStringLiteral("init_static_variables"), QStringLiteral("1")));
    QVERIFY(db.setGeneralSetting(QStringLiteral("applicationheader"), QStringLiteral("app.h")));
    QVERIFY(textCase.build(db));
    // The generator mode follows from the name of the row; renaming that row would silently test
    // the other mode.
    const bool cam = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("CAM11"));
    const QString out = folder();
    const QString error = runGenerator(db, out, textCase.v4, cam);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString text = readFile(out + QStringLiteral("/gen_objdict.c"));
    // Each piece is searched for from the end of the one before, so the pieces must appear in the
    // listed order and may not overlap. A piece found at 100 with 20 characters moves the next
    // search to 120. The same text listed twice has to occur twice.
    qsizetype from = 0;
    for (const QString& piece : std::as_const(textCase.present)) {
        const qsizetype at = text.indexOf(piece, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("missing:\n%1\nafter position %2 in:\n%3").arg(piece).arg(from).arg(text)));
        from = at + piece.size();
    }
    for (const QString& piece : std::as_const(textCase.absent))
        QVERIFY2(!text.contains(piece), qPrintable(QStringLiteral("unexpected:\n%1").arg(piece)));

    // Every case is C the stack takes.
    QVERIFY(writeCompileHeaders(out, textCase.v4, db));
    // writeFile() truncates, so the existing header is read first and written back with the
    // declarations at its end.
    if (!textCase.declarations.isEmpty())
        QVERIFY(writeFile(out + QStringLiteral("/gen_indication.h"),
                          readFile(out + QStringLiteral("/gen_indication.h")).toUtf8() + textCase.declarations));
    QString message;
    // A syntax check without linking, so functions of the application need a declaration but no
    // body. An empty message means the compiler accepted the file.
    message = CCompiler::syntaxErrors({ out + QStringLiteral("/gen_objdict.c") }, { out });
    QVERIFY2(message.isEmpty(), qPrintable(message));
}

void TestObjDictInit::refusals_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("error");
    // 0x10170010 maps 0x1017 sub-index 0 with 16 bits, the heartbeat time, for which there is no
    // variable a table row could point to.
    QTest::newRow("a mapped value the tables do not hold")
        << "mapping" << "Object 0x1a00 of line 0 maps 0x1017:0, whose value the object dictionary keeps in no variable a "
                        "mapping table can point to.";
    // The default begins like a valid node-ID form, but the text after 0x200 would end up as code
    // in the generated C source. The whole string has to be checked, not just its start.
    QTest::newRow("a COB-ID offset that is no number")
        << "cob-id" << "Object 0x1400 sub-index 1 of line 0 has the default value \"$NODEID+0x200; x()\", which names the "
                       "node-ID in a form the stack cannot hold.";
}

// What would not compile is not written: the run fails with a message and
// leaves no gen_objdict.c.
void TestObjDictInit::refusals()
{
    QFETCH(QString, failure);
    QFETCH(QString, error);
    ObjectDataBase db;
    QVERIFY(buildProject(db));
    QVERIFY(addCommunication(db, 0));
    // The key from the data row picks the value to spoil; any key other than "mapping" takes the
    // COB-ID path. Both start from the same valid project, so the changed value is what causes the
    // refusal.
    if (failure == QLatin1String("mapping")) {
        QVERIFY(db.setSubIndexValue(0, 0x1A00, 1, QStringLiteral("0x10170010")));
    } else {
        // Switches on the COB-ID overwrite, the part of the output that writes node-ID offsets as
        // C expressions.
        QVERIFY(db.setGeneralSetting(QStringLiteral("overwrite_predef"), QStringLiteral("1")));
        QVERIFY(db.setSubIndexValue(0, 0x1400, 1, QStringLiteral("$NODEID+0x200; x()")));
    }
    const QString out = folder();
    // The message is compared in full, so rewording it in the generator means changing
    // refusals_data() too.
    QCOMPARE(runGenerator(db, out, false), error);
    // The folder is new for this row, so a file found here could only come from the refused run.
    QVERIFY(!QFile::exists(out + QStringLiteral("/gen_objdict.c")));
}

// Runs the test with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestObjDictInit)
#include "tst_objdictinit.moc"
