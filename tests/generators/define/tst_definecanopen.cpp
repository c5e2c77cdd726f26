// The CANopen sections of "gen_define.h" for the classic and the V4 stack:
// CAN object counts, the COB definitions of mixed projects, line settings
// and per-line lists, service defines, indications, EnergyBus, virtual
// objects and storage; and a two-line header used the way the stack and
// gen_objdict.c use it.

#include "abstractgenerator.h"
#include "definetestsupport.h"
#include "generatorregistry.h"
#include "objdictfixture.h"
#include "objectdatabase.h"
#include "projectbuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace DefineTest;

namespace {

// Objects of a test project, one text each, "<line>:<object>":
//   "0:1000"            object 0x1000 with sub-index 0 holding 0
//   "0:1016*5"          sub-indices 0 to 4, each holding 0
//   "0:1A00=254"        sub-index 0 holding 254; "=a,b" sub-indices 0 and 1
//   "0:2000/6*3"        every sub-object of data type 6 (else UNSIGNED32)
//   "0:2000*2~"         every sub-object virtual; "!" kept in storage
//   "copy:1000"         object 0x1000 of line 0 put into the copy buffer
// Sub-objects are read-write; an object of one sub-object is a VARIABLE,
// else a RECORD.
bool addObjects(ObjectDataBase& db, const QStringList& specs)
{
    // The pattern is anchored at both ends, so a text with anything left over is refused as a
    // whole. The value part stops at "*", "~" or "!", which lets the parts follow each other:
    // "0:2000=1,2*4~" splits into the values "1,2", the count 4 and the mark "~". Being static,
    // the expression is built once and reused by later calls.
    static const QRegularExpression form(
            QStringLiteral("^(\\d+|copy):([0-9A-Fa-f]{4})(?:/(\\d+))?(?:=([^*~!]*))?(?:\\*(\\d+))?([~!]?)$"));
    for (const QString& spec : specs) {
        const QRegularExpressionMatch m = form.match(spec);
        // A malformed text ends the call with false instead of being skipped, since a row with a
        // missing object would compare its counts against a different project. Objects added
        // before it stay in the database, so callers give up on the project.
        if (!m.hasMatch()) {
            qWarning() << "bad object" << spec;
            return false;
        }
        const quint16 index = quint16(m.captured(2).toUInt(nullptr, 16));
        if (m.captured(1) == QLatin1String("copy")) {
            if (!db.copyIndexToBuffer(0, index))
                return false;
            continue;
        }
        const quint8 line = quint8(m.captured(1).toUInt());
        const quint16 type = m.captured(3).isEmpty() ? 7 : quint16(m.captured(3).toUInt());
        QStringList values = m.captured(4).isEmpty() ? QStringList() : m.captured(4).split(QLatin1Char(','));
        // An explicit count wins over the number of values; without one there are as many
        // sub-indices as values, but at least one. "=1,0x191" gives two sub-objects, "*5" gives
        // five and a bare "0:1000" gives one. With a count lower than the number of values, the
        // values beyond it are not used.
        const int count = m.captured(5).isEmpty() ? qMax(1, int(values.size())) : m.captured(5).toInt();
        // Fills up the missing values so that values.at(i) below stays in range for each
        // sub-index: "=7*3" becomes 7, 0, 0.
        while (values.size() < count)
            values << QStringLiteral("0");
        QList<ObjDictFixture::Sub> subs;
        for (int i = 0; i < count; ++i) {
            ObjDictFixture::Sub sub(quint8(i), type, QStringLiteral("rw"), values.at(i));
            if (m.captured(6) == QLatin1String("~"))
                sub.virtualObject();
            if (m.captured(6) == QLatin1String("!"))
                sub.stored();
            subs << sub;
        }
        // These numbers are object codes and not data types: 7 is a VARIABLE and 9 a RECORD, while
        // the 7 further up is the default data type UNSIGNED32. So "0:1000" is stored as a
        // VARIABLE and "0:1000=1,0x191" as a RECORD with the sub-indices 0 and 1.
        if (!ObjDictFixture::addObject(db, line, index, count == 1 ? 7 : 9, subs))
            return false;
    }
    return true;
}

// A project of lines of the given types (line i has type types[i]).
std::unique_ptr<ObjectDataBase> newProject(const QList<int>& types, const QStringList& objects,
                                           const QStringList& settings)
{
    auto db = std::make_unique<ObjectDataBase>();
    ProjectBuilder project(*db);
    for (int i = 0; i < types.size(); ++i)
        project.line(quint8(i), LineKind(types.at(i)));
    // The conditions run from left to right and stop at the first failure: lines, then objects,
    // then settings. The half-built database is released with the unique pointer, and the null
    // result makes the QVERIFY(db) of the test fail before anything is generated.
    if (!project.ok() || !addObjects(*db, objects) || !applySettings(*db, settings))
        return nullptr;
    return db;
}

// The line flags the generation run sets for gen_define.h.
Lines linesOf(const QList<int>& types)
{
    Lines lines;
    bool canopen = false;
    bool rawCan = false;
    for (const int type : types) {
        // The types are combinations: 2, 5 and 7 include J1939, 1, 5 and 6 include CANopen, and 4,
        // 6 and 7 include raw CAN. Each flag is or-ed with its old value, so one matching line is
        // enough and the order of lines does not matter. Type 3 sets none of them.
        lines.hasJ1939 = lines.hasJ1939 || type == 2 || type == 5 || type == 7;
        canopen = canopen || type == 1 || type == 5 || type == 6;
        rawCan = rawCan || type == 4 || type == 6 || type == 7;
    }
    // J1939 needs a CANopen line beside it to make a project mixed, whereas one raw CAN line is
    // enough by itself. {1, 2} and {1, 4} are mixed, and so is a single line of type 5 or 6; {1,
    // 1} and {2} are not. The COB sections of the header take a different form for mixed projects.
    lines.multiProtocol = (lines.hasJ1939 && canopen) || rawCan;
    return lines;
}

// Generates the header of the project into `folder`; empty on failure.
QString generate(ObjectDataBase& db, bool v4, Lines lines, const QString& folder)
{
    const RunResult run = runGenerator(&db, v4, lines, folder);
    // A run that did not start and one that reported an error both end as an empty text. The tests
    // therefore have to check for content before they look for absent lines, or a failed run would
    // pass such a check.
    if (!run.started || run.error)
        return QString();
    return readText(folder + QStringLiteral("/gen_define.h"));
}

// Sets the edition for one test and restores the default one.
class Edition
{
public:
    explicit Edition(const QString& name)
    {
        // An empty name leaves the application name as it is, so rows with an empty edition column
        // run under the name that initTestCase() has set.
        if (!name.isEmpty())
            QCoreApplication::setApplicationName(name);
    }
    // The destructor sets the fixed default and not the name found before, so it must stay equal
    // to the one in initTestCase(). Restoring in a destructor matters because a failing QVERIFY
    // returns from the test function at once; without it the next row would run under the wrong
    // edition.
    ~Edition() { QCoreApplication::setApplicationName(QStringLiteral("CANopen Varnafold")); }
};

// 0x1000, SDO default server, EMCY producer, SYNC, TIME, two TPDOs and
// two RPDOs: 2 + 2 + 1 + 1 + 2 + 2 + 2 = 12 CAN objects.
const QStringList kTwelveCobs { "0:1000", "0:1014", "0:1005", "0:1012", "0:1A00", "0:1A01", "0:1600", "0:1601" };

} // namespace

// Qt Test runs each test slot once for every row that the slot of the same name with "_data" adds.
// Four of the tests share checkSections(), and their tables start with addSectionColumns(); the
// COB counts, the EnergyBus block and the compile test have columns and checks of their own. A row
// builds a project in memory, generates the header into a temporary folder and examines its text.
class tst_DefineCanopen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cobCount_data();
    void cobCount();
    void multiProtocolCobs_data();
    void multiProtocolCobs();
    void lineSettings_data();
    void lineSettings() { checkSections(); }
    void services_data();
    void services() { checkSections(); }
    void indications_data();
    void indications() { checkSections(); }
    void virtualObjects_data();
    void virtualObjects() { checkSections(); }
    void energyBus_data();
    void energyBus();
    void energyBusOnlyInItsEdition();
    void compilesWithObjectDictionary_data();
    void compilesWithObjectDictionary();

private:
    static void addSectionColumns();
    void checkSections();
};

void tst_DefineCanopen::initTestCase()
{
    // Test mode makes QStandardPaths point to separate test locations, so a run does not touch the
    // settings and data of the user who starts it. It is switched on before any test slot runs.
    QStandardPaths::setTestModeEnabled(true);
    // Edition returns to this same name after a test, so both places have to change together.
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
}

void tst_DefineCanopen::cobCount_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<int>("expected");

    // This is the baseline for the sums below: 0x1000 counts 2, the default SDO server 2 and the
    // emergency producer 1, which makes 5; the heartbeat producer 0x1017 adds nothing. Four PDO
    // mappings add one each and give 9.
    const QStringList base { "0:1000", "0:1014", "0:1017" };
    for (const bool v4 : { false, true }) {
        const char* stack = v4 ? "V4" : "classic";
        QTest::addRow("device, emergency producer, default SDO server %s", stack) << v4 << base << QStringList() << 5;
        QTest::addRow("two TPDO and two RPDO mappings %s", stack)
            << v4 << base + QStringList { "0:1A00", "0:1A01", "0:1600", "0:1601" } << QStringList() << 9;
    }
    // A project with 0x1000 alone has 4 CAN objects, 2 for the device and 2 for the default SDO
    // server. Most expected values below are this 4 plus what the row adds.
    const QStringList device { "0:1000" };
    // Once 0x1200 or a following server object exists, the default server is no longer added: 2
    // for the device and 2 for each of the two servers make 6, not 8.
    QTest::newRow("SDO servers replace the default one") << false << device + QStringList { "0:1200", "0:1201" }
                                                          << QStringList() << 6;
    // The 4 of the plain device grow by 2 for the SDO client, 1 for SYNC, 2 for TIME and 2 for
    // 0x1300, which gives 11.
    QTest::newRow("SDO client, SYNC, TIME, global fail-safe command")
        << false << device + QStringList { "0:1280", "0:1005", "0:1012", "0:1300" } << QStringList() << 11;
    // Sub-index 0 holds the number of entries and is no consumer, so five sub-indices mean four
    // consumers and 4 + 4 = 8.
    QTest::newRow("heartbeat consumers") << false << device + QStringList { "0:1016*5" } << QStringList() << 8;
    // With a shared buffer the four consumers take one CAN object together, hence 4 + 1.
    QTest::newRow("one heartbeat consumer buffer")
        << false << device + QStringList { "0:1016*5" } << QStringList { "G:only_one_hb_buffer=1" } << 5;
    QTest::newRow("emergency consumers") << false << device + QStringList { "0:1028*3" } << QStringList() << 6;
    // As a master the project needs 16 CAN objects more than the plain device, as a slave in the
    // next row it needs 2 more. The same sleep setting is used in both, so the pair pins down the
    // influence of nmtmaster.
    QTest::newRow("sleep mode 447 of an NMT master")
        << false << device << QStringList { "G:sleep_mode_selection=1", "G:nmtmaster=1" } << 20;
    QTest::newRow("sleep mode 447 of a slave") << false << device << QStringList { "G:sleep_mode_selection=1" } << 6;
    QTest::newRow("sleep mode 454") << false << device << QStringList { "G:sleep_mode_selection=2" } << 7;
    // A setting that holds a blank counts as not set, and the object decides: 0x1F81 with four
    // sub-indices has three slave entries, 4 + 3 = 7. A number in the setting replaces the entries
    // of the object, as the next row shows with 4 + 8 = 12.
    QTest::newRow("slave assignments from the object") << false << device + QStringList { "0:1F81*4" }
                                                        << QStringList { "G:max_slave_assignment= " } << 7;
    QTest::newRow("slave assignments from the setting") << false << device + QStringList { "0:1F81*4" }
                                                        << QStringList { "G:max_slave_assignment=8" } << 12;
    // 0x20 is bit 5 of 0x1F80. The classic stack needs flyma_supported in addition to the bit, so
    // this row stays at 4; with the switch set it rises by 10 to 14. The V4 stack goes by the bit
    // alone.
    QTest::newRow("classic flying master needs the switch")
        << false << device + QStringList { "0:1F80=0x20" } << QStringList() << 4;
    QTest::newRow("classic flying master") << false << device + QStringList { "0:1F80=0x20" }
                                           << QStringList { "G:flyma_supported=1" } << 14;
    QTest::newRow("V4 flying master from the object alone")
        << true << device + QStringList { "0:1F80=0x20" } << QStringList() << 14;
    // 0x10 is bit 4, so the flying master bit is clear. The switch is set on purpose to show that
    // it cannot replace the bit on V4.
    QTest::newRow("V4 no flying master without bit 5") << true << device + QStringList { "0:1F80=0x10" }
                                                       << QStringList { "G:flyma_supported=1" } << 4;
    QTest::newRow("LSS and node-id negotiation")
        << false << device << QStringList { "G:lss_supported=1", "G:idnego_supported=1" } << 8;
    // The same settings give 8 for the classic stack and 9 for V4 in the next row. The one CAN
    // object of difference is intended, so the two expectations must not be made equal.
    QTest::newRow("CAN FD LSS master classic")
        << false << device << QStringList { "G:canfd_supported=1", "G:lss_supported=1", "G:nmtmaster=1" } << 8;
    QTest::newRow("CAN FD LSS master V4")
        << true << device << QStringList { "G:canfd_supported=1", "G:lss_supported=1", "G:nmtmaster=1" } << 9;
    QTest::newRow("CAN FD USDO clients")
        << false << device << QStringList { "G:canfd_supported=1", "G:usdo_client_cnt=0x1" } << 8;
    QTest::newRow("SRDOs and the SRD object") << false << device + QStringList { "0:1301", "0:1302", "0:1F10" }
                                              << QStringList() << 9;
    QTest::newRow("ISO-TP and UDS of a CANopen project")
        << false << device
        << QStringList { "G:isotp_supported=1", "G:isotp_client_con=1", "G:isotp_server_con=2", "G:udsserver_supported=1",
                         "G:udsclient_supported=1", "G:uds_client_cnt=2" }
        << 22;
    QTest::newRow("additional COBs") << false << device << QStringList { "G:additional_cob_count=3" } << 7;
    // The setting is a list with one value per line. The project has one line, so the 2 counts,
    // giving 4 + 2 = 6, and the 9 of a second line is left out.
    QTest::newRow("additional COBs of the line") << true << device << QStringList { "G:additional_cob_count=2,9" } << 6;
    // Read in C notation, as the check of the numeric settings takes it.
    QTest::newRow("additional COBs in hexadecimal") << false << device << QStringList { "G:additional_cob_count=0x3" } << 7;
    // 0x10 is read as 16, which gives 4 + 16 = 20. Reading the text as decimal would stop at the
    // "x" or fail, and the count would stay at 4.
    QTest::newRow("additional COBs in hexadecimal, V4")
        << true << device << QStringList { "G:additional_cob_count=0x10" } << 20;
}

void tst_DefineCanopen::cobCount()
{
    QFETCH(bool, v4);
    QFETCH(QStringList, objects);
    QFETCH(QStringList, settings);
    QFETCH(int, expected);

    auto db = newProject({ 1 }, objects, settings);
    QVERIFY(db);
    QTemporaryDir dir;
    const QString header = generate(*db, v4, linesOf({ 1 }), dir.path());
    QVERIFY(!header.isEmpty());
    // The COB macros are named CORE_ on V4 and CO_ on the classic stack; the tests of mixed
    // projects make the same choice.
    const QString prefix = v4 ? QStringLiteral("CORE") : QStringLiteral("CO");
    // With a single line the total and the per-line list hold the same number, so both are checked
    // against one value. The heading that must be absent belongs to the form for mixed projects,
    // which multiProtocolCobs() covers. An empty text from checkLines() means that all conditions
    // hold.
    const QString problem = checkLines(header,
                                       { QStringLiteral("#define %1_COB_CNT\t%2u").arg(prefix).arg(expected),
                                         QStringLiteral("#define %1_COB_COUNTS\t%2u").arg(prefix).arg(expected) },
                                       { QStringLiteral("/* COB Definitions */") });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_DefineCanopen::multiProtocolCobs_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<int>("total");

    // Line 0 CANopen (12 COBs), line 1 raw CAN (2 transmit, 3 receive CAN-IDs).
    const QList<int> two { 1, 4 };
    QTest::newRow("CANopen and raw CAN") << false << two << QStringList() << "12, 5" << 17;
    QTest::newRow("CANopen and raw CAN V4") << true << two << QStringList() << "12, 5" << 17;
    // The additional 4 are added on each line, also on the J1939 one: 12 + 4 = 16, 5 + 4 = 9 and 3
    // + 4 = 7, together 32. Adding them once for the project would give 24.
    QTest::newRow("additional COBs once per line, J1939 too")
        << false << QList<int> { 1, 4, 2 } << QStringList { "G:additional_cob_count=4" } << "16, 9, 7" << 32;
    QTest::newRow("additional COBs per line") << false << two << QStringList { "G:additional_cob_count=1,2" }
                                              << "13, 7" << 20;
    QTest::newRow("ISO-TP per line, UDS server where active")
        << false << two
        << QStringList { "G:isotp_supported=1", "G:isotp_client_con=0,1", "G:isotp_server_con=0,1",
                         "G:udsserver_supported=1", "G:uds_server_active=1,0" }
        << "18, 9" << 27;
    // Type 3 contributes no CAN objects but still fills its position. Dropping the entry would
    // move the values of later lines, as the list is indexed by line number.
    QTest::newRow("a line of unknown type keeps its place with 0")
        << false << QList<int> { 1, 4, 3 } << QStringList() << "12, 5, 0" << 17;
}

void tst_DefineCanopen::multiProtocolCobs()
{
    QFETCH(bool, v4);
    QFETCH(QList<int>, types);
    QFETCH(QStringList, settings);
    QFETCH(QString, counts);
    QFETCH(int, total);

    auto db = newProject(types, kTwelveCobs, settings);
    QVERIFY(db);
    for (const quint32 id : { 0x100u, 0x101u })
        QVERIFY(db->addCANID(1, id, [&] { ObjectDataBase::CANID c; c.id = id; c.direction = Tx; return c; }()));
    for (const quint32 id : { 0x200u, 0x201u, 0x202u })
        QVERIFY(db->addCANID(1, id, [&] { ObjectDataBase::CANID c; c.id = id; c.direction = Rx; return c; }()));

    QTemporaryDir dir;
    const QString header = generate(*db, v4, linesOf(types), dir.path());
    QVERIFY(!header.isEmpty());
    const QString prefix = v4 ? QStringLiteral("CORE") : QStringLiteral("CO");
    // The two forms of these macros differ in the white space after the name: a mixed project
    // writes a blank after COB_COUNTS and a blank with a tab after COB_CNT, a plain one writes a
    // tab directly. The forbidden prefixes therefore end in a tab; without it they would also hit
    // the lines that are required here.
    const QString problem = checkLines(
            header,
            { QStringLiteral("/* COB Definitions */"), QStringLiteral("#define %1_COB_COUNTS %2").arg(prefix, counts),
              QStringLiteral("#define %1_COB_CNT \t%2").arg(prefix).arg(total) },
            { QStringLiteral("/* number of used COB objects */"), QStringLiteral("#define %1_COB_COUNTS\t").arg(prefix),
              QStringLiteral("#define %1_COB_CNT\t").arg(prefix) });
    QVERIFY2(problem.isEmpty(), qPrintable(problem + QStringLiteral("\n") + header));
}

void tst_DefineCanopen::addSectionColumns()
{
    // The order of the columns is the order in which the rows stream their values with "<<". A
    // _data slot has to call this before its first row, and a new column has to be added to the
    // rows of all four tables.
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("once");    // whole lines, each exactly once
    QTest::addColumn<QStringList>("absent");  // no line starts with one of these
}

void tst_DefineCanopen::checkSections()
{
    QFETCH(QString, edition);
    QFETCH(bool, v4);
    QFETCH(QList<int>, types);
    QFETCH(QStringList, objects);
    QFETCH(QStringList, settings);
    QFETCH(QStringList, once);
    QFETCH(QStringList, absent);

    // The name is set before the header is generated and, as a local object, holds until the
    // function is left, also by a failing check. It needs a variable: an unnamed Edition would be
    // destroyed at the end of its own statement.
    const Edition scope(edition);
    auto db = newProject(types, objects, settings);
    QVERIFY(db);
    QTemporaryDir dir;
    const QString header = generate(*db, v4, linesOf(types), dir.path());
    QVERIFY(!header.isEmpty());
    // The required lines are compared as a whole, the forbidden ones as prefixes. "#define
    // CO_MULTI_LINE" in the second list thus also rules out CO_MULTI_LINE_CNT.
    const QString problem = checkLines(header, once, absent);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + QStringLiteral("\n") + header));
}

void tst_DefineCanopen::lineSettings_data()
{
    addSectionColumns();
    const QList<int> one { 1 };
    const QList<int> two { 1, 1 };
    const QStringList three { "0:1000", "0:1001", "0:1017" };

    // Without settings the buffer sizes fall back to 10 for receiving and 5 for sending. The three
    // objects count 3, but they need 4 CAN objects, because 0x1000 brings the default SDO server
    // with it while 0x1001 and 0x1017 need none.
    QTest::newRow("one line")
        << QString() << false << one << three << QStringList()
        << QStringList { "/* Line Settings */", "#define CANOPEN_SUPPORTED\t1u", "#define CO_REC_BUFFER_COUNTS\t10u",
                         "#define CO_TR_BUFFER_COUNTS\t5u", "#define CO_OBJECTS_LINE_0_CNT\t3u",
                         "#define CO_OBJECT_COUNTS\t3u", "#define CO_COB_COUNTS\t4u", "#define CO_SSDO_COUNTS\t1u",
                         "#define CO_CSDO_COUNTS\t0u", "#define CO_GUARDING_COUNTS\tCO_MAX_ASSIGN_COUNTS",
                         "#define CO_NODE_IDS\t0u", "#define CO_NODE_ID_FUNCTIONS NULL" }
        << QStringList { "#define CO_MULTI_LINE", "#define CO_NETWORK_ID", "#define CO_STORE_CNT_MAX",
                         "/* COB Definitions */", "#define J1939_", "#define RAWCAN_" };
    QTest::newRow("multi-line code for one line")
        << QString() << true << one << three << QStringList { "M:generateML=true" }
        << QStringList { "#define CAN_MULTI_LINE\t1u", "#define CAN_MULTI_LINE_CNT\t1u", "#define CORE_COB_COUNTS\t4u" }
        << QStringList { "#define CO_MULTI_LINE" };
    QTest::newRow("two lines")
        << QString() << false << QList<int> { 1, 6 }
        << QStringList { "0:1000", "0:1001", "0:1200", "0:1F81*3", "1:1000", "1:1010*3" } << QStringList()
        << QStringList { "#define CO_MULTI_LINE\t1u", "#define CO_MULTI_LINE_CNT\t2u", "#define CO_OBJECTS_LINE_1_CNT\t2u",
                         "#define CO_OBJECT_COUNTS\t4u, 2u", "#define CO_SSDO_COUNTS\t1u, 0u",
                         "#define CO_ASSIGN_COUNTS\t2u, 0u", "#define CO_MAX_ASSIGN_COUNTS\t2u, 0u",
                         "#define CO_STORE_CNT_MAX\t2u", "#define CO_NODE_ID_FUNCTIONS NULL, NULL" }
        << QStringList { "#define CO_COB_COUNTS\t" };
    QTest::newRow("CAN FD has no default SDO server")
        << QString() << false << one << three << QStringList { "G:canfd_supported=1" }
        << QStringList { "#define CO_SSDO_COUNTS\t0u" } << QStringList();
    QTest::newRow("maximum slave assignments from the setting")
        << QString() << false << two << QStringList { "0:1F81*3" } << QStringList { "G:max_slave_assignment=8" }
        << QStringList { "#define CO_ASSIGN_COUNTS\t2u, 0u", "#define CO_MAX_ASSIGN_COUNTS\t8u, 8u" } << QStringList();
    QTest::newRow("maximum slave assignments of 0")
        << QString() << false << two << QStringList { "0:1F81*3" } << QStringList { "G:max_slave_assignment=0" }
        << QStringList { "#define CO_MAX_ASSIGN_COUNTS\t2u, 0u" } << QStringList();
    const QStringList bridge { "J:cia510serversupport=1", "J:cia510clientsupport=1" };
    QTest::newRow("CiA 510 bridge on a J1939 line")
        << QString() << false << QList<int> { 1, 2 } << three << bridge
        << QStringList { "#define CO_SSDO_COUNTS\t1u, 1u", "#define CO_CSDO_COUNTS\t0u, 1u" } << QStringList();
    // The same settings on a line of type 7 have no effect on the classic stack, while V4 in the
    // next row treats it like a pure J1939 line. The stacks differ here, so one expectation cannot
    // serve for both.
    QTest::newRow("classic: no bridge on a J1939 + raw CAN line")
        << QString() << false << QList<int> { 1, 7 } << three << bridge
        << QStringList { "#define CO_SSDO_COUNTS\t1u, 0u", "#define CO_CSDO_COUNTS\t0u, 0u" } << QStringList();
    QTest::newRow("V4: bridge on a J1939 + raw CAN line")
        << QString() << true << QList<int> { 1, 7 } << three << bridge
        << QStringList { "#define CO_SSDO_COUNTS\t1u, 1u", "#define CO_CSDO_COUNTS\t0u, 1u" } << QStringList();

    // An empty or blank entry becomes 0 and keeps its position, blanks around a number are
    // dropped, and a text of separators alone gives the default "0u". The list is neither cut nor
    // filled to the number of lines: with two lines, "1,,3" still gives three entries and " 7 "
    // one.
    const QList<QPair<QString, QString>> nodeIds { { ",5", "0,5" }, { "1,,3", "1,0,3" }, { ",,,", "0u" },
                                                    { "5,,,7", "5,0,0,7" }, { "5, ,7", "5,0,7" }, { " 7 ", "7" } };
    for (const auto& nodeId : nodeIds)
        QTest::addRow("node-ids '%s'", qPrintable(nodeId.first))
            << QString() << false << two << three << QStringList { "G:co_node_id=" + nodeId.first }
            << QStringList { "#define CO_NODE_IDS\t" + nodeId.second } << QStringList();
    // Separators without a name count as no setting, so the default form appears with one NULL per
    // line. It is written with a blank after the macro name, the configured list in the next row
    // with a tab.
    QTest::newRow("node-id functions of separators only")
        << QString() << false << two << three << QStringList { "G:co_node_id_fct=," }
        << QStringList { "#define CO_NODE_ID_FUNCTIONS NULL, NULL" } << QStringList();
    QTest::newRow("node-id functions")
        << QString() << false << two << three << QStringList { "G:co_node_id_fct=readIdA,readIdB", "G:co_network_id=3" }
        << QStringList { "#define CO_NODE_ID_FUNCTIONS\treadIdA,readIdB", "#define CO_NETWORK_ID\t3" } << QStringList();
    QTest::newRow("a line without node-id function gets NULL")
        << QString() << false << two << three << QStringList { "G:co_node_id_fct=readIdA, " }
        << QStringList { "#define CO_NODE_ID_FUNCTIONS\treadIdA,NULL" } << QStringList();
    // The entry ends up as C source text in the header, so a text that is no identifier is
    // replaced by NULL. The replacement keeps the position, and the list still has two elements
    // for the two lines.
    QTest::newRow("a node-id function that is no identifier gets NULL")
        << QString() << false << two << three << QStringList { "G:co_node_id_fct=readIdA,0);int evil(void" }
        << QStringList { "#define CO_NODE_ID_FUNCTIONS\treadIdA,NULL" } << QStringList();

    // The classic stack copies the list and puts one "u" at its very end, giving "10,20u", and a
    // suffix already present is not doubled. The configured total adds up the lines: 10 + 20 = 30.
    QTest::newRow("classic buffer sizes per line")
        << QString() << false << two << three << QStringList { "G:receivebuffersize=10,20", "G:transmitbuffersize=8u" }
        << QStringList { "#define CO_REC_BUFFER_COUNTS\t10,20u", "#define CO_TR_BUFFER_COUNTS\t8u",
                         "#define CO_CONFIG_REC_BUFFER_CNT\t30u" }
        << QStringList();
    // V4 gives each element its own suffix. "8u,9U" shows that an existing suffix in either case
    // is replaced by a single lower-case one, not extended to "9Uu".
    QTest::newRow("V4 buffer sizes per line keep one suffix")
        << QString() << true << two << three << QStringList { "G:receivebuffersize=10,20", "G:transmitbuffersize=8u,9U" }
        << QStringList { "#define CORE_REC_BUFFER_COUNTS\t10u,20u", "#define CORE_TR_BUFFER_COUNTS\t8u,9u" }
        << QStringList();
    QTest::newRow("empty buffer sizes take the defaults")
        << QString() << false << two << three << QStringList { "G:receivebuffersize=", "G:transmitbuffersize=,8" }
        << QStringList { "#define CO_REC_BUFFER_COUNTS\t10u", "#define CO_TR_BUFFER_COUNTS\t5,8u",
                         "#define CO_CONFIG_REC_BUFFER_CNT\t10u", "#define CO_CONFIG_TRANS_BUFFER_CNT\t13u" }
        << QStringList();

    QTest::newRow("CAN edition without a CANopen line")
        << QStringLiteral("CAN Varnafold") << false << QList<int> { 2, 4 } << QStringList() << QStringList()
        << QStringList { "#define J1939_SUPPORTED\t1u" }
        << QStringList { "/* Line Settings */", "#define CANOPEN_SUPPORTED", "/* Definition of numbers of CANopen services */" };
    // The copy buffer holds an object of its own after this setup. It must not raise the object
    // count of 3, add a second NULL or switch on the multi-line code.
    QTest::newRow("the copy buffer is no line")
        << QString() << false << one << three + QStringList { "copy:1000" } << QStringList()
        << QStringList { "#define CO_OBJECT_COUNTS\t3u", "#define CO_NODE_ID_FUNCTIONS NULL" }
        << QStringList { "#define CO_MULTI_LINE" };
    QTest::newRow("40 lines: the lists cover 32")
        << QString() << false << QList<int>(40, 1) << QStringList() << QStringList()
        << QStringList { "#define CO_MULTI_LINE_CNT\t32u", "#define CO_OBJECTS_LINE_31_CNT\t0u" }
        << QStringList { "#define CO_OBJECTS_LINE_32_CNT" };
}

namespace {

void sdoAndPdoRows()
{
    const QString none;
    const QList<int> one { 1 };
    const QList<int> two { 1, 1 };

    // These rows go into the table of services_data(), since QTest::newRow() adds to the table of
    // the test being set up. The function relies on the columns already being there. Each of the
    // two lines brings its default server, so the total is 2.
    QTest::newRow("default SDO servers of two lines")
        << none << false << two << QStringList { "0:1000", "1:1000" } << QStringList()
        << QStringList { "#define CO_SDO_SERVER_CNT\t2u" } << QStringList { "#define CO_SDO_CLIENT_CNT" };
    QTest::newRow("no default SDO server on CAN FD")
        << none << false << two << QStringList { "0:1000", "1:1000" } << QStringList { "G:canfd_supported=1" }
        << QStringList { "#define CO_USDO_SUPPORTED\t1u" } << QStringList { "#define CO_SDO_SERVER_CNT" };
    QTest::newRow("CiA 510 servers are counted once")
        << none << false << QList<int> { 1, 2 } << QStringList { "0:1000", "0:1280" }
        << QStringList { "J:cia510serversupport=1", "J:cia510clientsupport=1" }
        << QStringList { "#define CO_SDO_SERVER_CNT\t2u", "#define CO_SDO_CLIENT_CNT\t2u" } << QStringList();
    QTest::newRow("V4 USDO connections per line")
        << none << true << two << QStringList { "0:1000", "1:1000" }
        << QStringList { "G:canfd_supported=1", "G:usdo_server_enabled=1,0", "G:usdo_server_cnt=4,2",
                         "G:usdo_split_indication_supported=1", "G:usdo_server_write_ind_function=writeInd" }
        << QStringList { "#define CO_USDO_SUPPORTED\t1u", "#define CO_USDO_SERVER_MAX_CONN_CNT\t4u",
                         "#define CO_USDO_SERVER_MAX_CONN_COUNTS\t4u,0u", "#define CO_USDO_SPLIT_INDICATION\t1u",
                         "#define CO_EVENT_STATIC_USDO_SERVER_WRITE 1u" }
        << QStringList { "#define CO_USDO_CLIENT_SUPPORTED", "#define CO_USDO_SERVER_MAX_CON\t" };
    // Blanks around a function name are dropped, and a name of blanks alone counts as none, so the
    // client write switch is absent. Numbers may be written in C notation: 0x2 gives 2 connections
    // and 0x10 gives 16 domains.
    QTest::newRow("classic USDO")
        << none << false << one << QStringList { "0:1000" }
        << QStringList { "G:canfd_supported=1", "G:usdo_server_enabled=1", "G:usdo_server_cnt=3",
                         "G:usdo_server_read_ind_function= readInd ", "G:usdo_client_enabled=1", "G:usdo_client_cnt=0x2",
                         "G:usdo_client_write_ind_function=  ", "G:usdo_server_domain_write_ind_size=0x10" }
        << QStringList { "#define CO_USDO_SERVER_MAX_CON\t3u", "#define CO_SUSDO_DOMAIN_CNT\t16u",
                         "#define CO_EVENT_STATIC_USDO_SERVER_READ 1u", "#define CO_USDO_CLIENT_SUPPORTED\t1u",
                         "#define CO_USDO_CLIENT_MAX_CON\t2u" }
        << QStringList { "#define CO_EVENT_STATIC_CUSDO_CLIENT_WRITE", "#define CO_USDO_SERVER_MAX_CONN" };
    QTest::newRow("network routing")
        << none << false << two << QStringList { "0:1F2C*3" } << QStringList()
        << QStringList { "#define CO_NETWORK_ROUTING_COUNTS\t2u, 0u", "#define CO_NETWORK_ROUTING_CNT\t2u" }
        << QStringList();

    // The number in sub-index 0 of a mapping object tells the kind of PDO: 254 marks a source
    // address MPDO and 255 a destination address MPDO. In 0x1A00 it makes the device a producer,
    // in 0x1600 of the next row a consumer. The extended data types are switched on for the source
    // address form and not for the other.
    QTest::newRow("source address MPDO")
        << none << false << one << QStringList { "0:1A00=254" } << QStringList()
        << QStringList { "#define CO_PDO_TRANSMIT_CNT\t1u", "#define CO_MPDO_PRODUCER\t1u", "#define CO_MPDO_SAM\t1u",
                         "#define CO_EXTENDED_DATA_TYPES\t\t1u" }
        << QStringList { "#define CO_MPDO_DAM", "#define CO_MPDO_CONSUMER" };
    QTest::newRow("destination address MPDO")
        << none << false << one << QStringList { "0:1600=255" } << QStringList()
        << QStringList { "#define CO_MPDO_CONSUMER\t1u", "#define CO_MPDO_DAM\t1u" }
        << QStringList { "#define CO_MPDO_SAM", "#define CO_EXTENDED_DATA_TYPES", "#define CO_MPDO_PRODUCER" };
    QTest::newRow("no MPDO") << none << false << one << QStringList { "0:1A00=8" } << QStringList()
                             << QStringList() << QStringList { "#define CO_MPDO_" };
    // The maximum is the largest number of entries in any mapping, without sub-index 0: 0x1600 has
    // 9 - 1 = 8, 0x1A00 has 3 - 1 = 2.
    QTest::newRow("mapping entries")
        << none << false << one << QStringList { "0:1600*9", "0:1A00*3" } << QStringList { "G:bitwise_mapping=1" }
        << QStringList { "#define CO_MAX_MAP_ENTRIES\t8u", "#define CO_REC_PDO_DYN_MAP_ENTRIES\t1u",
                         "#define CO_TR_PDO_DYN_MAP_ENTRIES\t1u", "#define CO_PDO_BIT_MAPPING\t1u" }
        << QStringList();
    // 0x1400 with six sub-indices reaches sub-index 5, the event timer. As long as no 0x1600
    // belongs to it, there is no receive PDO and so no timer; the next row adds the mapping and
    // expects both.
    QTest::newRow("receive timer without receive mapping")
        << none << false << one << QStringList { "0:1400*6" } << QStringList() << QStringList()
        << QStringList { "#define CO_PDO_REC_TIMER_SUPPORTED", "#define CO_PDO_RECEIVE_CNT" };
    QTest::newRow("receive timer")
        << none << false << one << QStringList { "0:1400*6", "0:1600*2" } << QStringList()
        << QStringList { "#define CO_PDO_RECEIVE_CNT\t1u", "#define CO_PDO_REC_TIMER_SUPPORTED\t1u" } << QStringList();
}

void srdoAndNetworkRows()
{
    const QString none;
    const QList<int> one { 1 };
    const QList<int> two { 1, 1 };

    QTest::newRow("SRDO entries by type")
        << none << false << two << QStringList { "0:1301", "0:1381=2,0x21000010,0", "0:2100/6" }
        << QStringList { "G:static_srdo_data=1", "G:ignore_srdo_data_validation=1" }
        << QStringList { "#define CO_SRDO_SUPPORTED\t1u", "#define CO_SRDO_COUNTS\t1u, 0u", "#define CO_SRDO_CNT\t1u",
                         "#define CO_SRDO_IGNORE_DATA_STATE\t1u", "#define SRDO_OD_ENTRY_U16_CNT\t1u",
                         "#define SRDO_OD_ENTRY_U8_CNT\t1u" }
        << QStringList { "#define SRDO_OD_ENTRY_U32_CNT" };

    // A missing size and the size 256 both end at the default of 32 instead of being cut to 8
    // bits, which would turn 256 into 0. 127, the largest block the SDO protocol allows, is taken
    // as it is.
    for (const QPair<QString, QString>& size :
         QList<QPair<QString, QString>> { { "", "32u" }, { "256", "32u" }, { "127", "127u" } })
        QTest::addRow("SDO block size '%s'", qPrintable(size.first))
            << none << false << one << QStringList { "0:1000" }
            << QStringList { "G:sdo_blocktransfer_supported=1", "G:sdo_blocktransfer_block_size=" + size.first }
            << QStringList { "#define CO_SDO_BLOCK\t\t1u", "#define CO_SDO_BLOCK_SIZE\t" + size.second,
                             "#define CO_SDO_BLOCK_MIN_SIZE\t64u" }
            << QStringList { "#define CO_SDO_BLOCK_CRC" };
    // The domain counter is kept to 16 bits: 0x10002 loses its upper part and becomes 2. The value
    // 0x1 for the limit check shows that switches are read in C notation too.
    QTest::newRow("SDO client queue")
        << none << false << one << QStringList { "0:1000" }
        << QStringList { "G:sdo_client_queue_supported=1", "G:sdo_client_queue_size=12", "G:limit_check=0x1",
                         "G:event_ssdo_domain_counter=0x10002", "G:sdo_split=1" }
        << QStringList { "#define CO_SDO_QUEUE\t\t1u", "#define CO_SDO_QUEUE_LEN\t12u", "#define CO_CONFIG_LIMIT_CHECK\t\t1u",
                         "#define CO_SSDO_DOMAIN_CNT\t2u", "#define CO_SDO_SPLIT_INDICATION\t\t1u" }
        << QStringList { "#define CO_SDOQUEUE_INTERNAL_ACCESS" };
    // The objects hold 2 and 1 assignments, 3 in total. The maximum of 10 applies to each line, so
    // the total is 2 * 10 = 20; without the setting, in the next row, the maximum is the 3 of the
    // objects.
    QTest::newRow("slave assignments of two lines")
        << none << false << two << QStringList { "0:1F81*3", "1:1F81*2" }
        << QStringList { "G:bootup_manager=1", "G:max_slave_assignment=10" }
        << QStringList { "#define CO_BOOTUP_MANAGER\t1u", "#define CO_SLAVE_ASSIGNMENT_CNT\t3u",
                         "#define CO_MAX_SLAVE_ASSIGNMENT_CNT\t20u", "#define CO_GUARDING_CNT CO_MAX_SLAVE_ASSIGNMENT_CNT" }
        << QStringList();
    QTest::newRow("slave assignments from the objects")
        << none << false << two << QStringList { "0:1F81*3", "1:1F81*2" } << QStringList { "G:bootup_manager=1" }
        << QStringList { "#define CO_MAX_SLAVE_ASSIGNMENT_CNT\t3u" } << QStringList();
    // The leading "2*" asks checkLines() for the line twice, once for the setting and once for
    // 0x1F22. C accepts a macro that is defined again with the same text, so the repeated line
    // does no harm to the compiler.
    QTest::newRow("configuration manager by setting and by object")
        << none << false << one << QStringList { "0:1F22" } << QStringList { "G:config_manager=1" }
        << QStringList { "2*#define CO_CFG_MANAGER\t1u" } << QStringList();
    // Sub-index 0 is left out of the counts: three sub-indices of 0x1016 and 0x1028 mean 2
    // consumers each, and four of 0x1003 mean a history of 3 errors.
    QTest::newRow("error control and emergency")
        << none << false << one
        << QStringList { "0:1014", "0:1016*3", "0:1028*3", "0:1003*4", "0:1032*2", "0:100C", "0:1F10", "0:1005", "0:1012" }
        << QStringList { "G:canfd_supported=1" }
        << QStringList { "#define CO_HB_CONSUMER_CNT 2u", "#define CO_EMCY_CONSUMER_CNT 2u",
                         "#define CO_EMCY_ERROR_HISTORY 3u", "#define CO_EMCY_ACTIVE_ERROR_LIST\t1u",
                         "#define CO_EMCY_PRODUCER\t1u", "#define CO_GUARDING_SLAVE\t1u", "#define CO_SRD_SUPPORTED\t1u",
                         "#define CO_SYNC_SUPPORTED\t1u", "#define CO_TIME_SUPPORTED\t1u" }
        << QStringList();
    QTest::newRow("storage per line")
        << none << false << two << QStringList { "0:1010*3", "0:2000*2!", "1:2000" }
        << QStringList { "G:1010autostore_by_application=1" }
        << QStringList { "#define CO_STORE_SUPPORTED\t1u", "#define CO_STORE_NVS_CNT\t2u, 0u",
                         "#define CO_AUTO_STORE_HANDLED_BY_APPLICATION\t1u" }
        << QStringList();
    QTest::newRow("64-bit type in the communication area")
        << none << false << one << QStringList { "0:1020/27" } << QStringList()
        << QStringList { "#define CO_EXTENDED_DATA_TYPES\t\t1u" } << QStringList();
    // Data type 124 sits in the communication area here and must not switch on UTF-8 support; the
    // next row puts the same type at 0x2000, where it does. The 64-bit type of the row before
    // behaves differently and counts at 0x1020 as well.
    QTest::newRow("UTF-8 strings count from 0x2000")
        << none << false << one << QStringList { "0:1020/124" } << QStringList() << QStringList()
        << QStringList { "#define CO_UTF8_DATA_TYPE" };
    QTest::newRow("UTF-8 string")
        << none << false << one << QStringList { "0:2000/124" } << QStringList()
        << QStringList { "#define CO_UTF8_DATA_TYPE\t\t1u" } << QStringList();
    // Four sub-indices of 0x1800 reach sub-index 3, the inhibit time. The object is enough by
    // itself: the row has no mapping object.
    QTest::newRow("inhibit time of a TPDO")
        << none << false << one << QStringList { "0:1800*4" } << QStringList { "D:SelfStarting=1" }
        << QStringList { "#define CO_INHIBIT_SUPPORTED\t1u", "#define CO_SELF_STARTING_DEVICE\t1u" } << QStringList();
    // Without 0x1000 and without SDO servers the project has no CAN objects, and the total is
    // still written, as 0.
    QTest::newRow("V4 inhibit time of the emergency")
        << none << true << one << QStringList { "0:1015" } << QStringList()
        << QStringList { "#define CORE_INHIBIT_SUPPORTED\t1u", "/* number of used COB objects */",
                         "#define CORE_COB_CNT\t0u" }
        << QStringList();
    // The macro of the plain form, with a tab after its name, and its heading are both absent,
    // since a mixed project writes its COB totals in a section of its own.
    QTest::newRow("a mixed project has no COB total here")
        << none << false << QList<int> { 1, 4 } << QStringList { "0:1000" } << QStringList()
        << QStringList { "#define CANOPEN_SUPPORTED\t1u", "#define RAWCAN_SUPPORTED\t1u" }
        << QStringList { "/* number of used COB objects */", "#define CO_COB_CNT\t" };
}

} // namespace

void tst_DefineCanopen::services_data()
{
    addSectionColumns();
    const QString none;
    const QList<int> one { 1 };
    const QList<int> two { 1, 1 };

    // The profile number is in the lower 16 bits of the device type: 0x00020191 has 0x0191 = 401
    // there, and the upper half 0x0002 must not disturb it.
    QTest::newRow("device profile 401")
        << none << false << one << QStringList { "0:1000=0x00020191" } << QStringList()
        << QStringList { "/* Definition of numbers of CANopen services */", "#define CO_PROFILE_401\t1u" }
        << QStringList { "#define CO_EVENT_PROFILE_STORE" };
    QTest::newRow("no device profile") << none << false << one << QStringList { "0:1000" } << QStringList()
                                       << QStringList() << QStringList { "#define CO_PROFILE_" };
    QTest::newRow("device profile 454 stores")
        << none << false << one << QStringList { "0:1000=454" } << QStringList()
        << QStringList { "#define CO_PROFILE_454\t1u", "#define CO_EVENT_PROFILE_STORE\t1u" } << QStringList();
    // With two values 0x1000 is a RECORD whose sub-index 0 holds the number of entries. The device
    // type is then read from sub-index 1, so the 1 in front must not be taken for a profile.
    QTest::newRow("CAN FD device type in sub-index 1")
        << none << false << one << QStringList { "0:1000=1,0x00000191" } << QStringList()
        << QStringList { "#define CO_PROFILE_401\t1u" } << QStringList();
    // Each sub-index of 0x6000 after the first stands for 32 groups, one per bit. 0x5 has the bits
    // 0 and 2 set and gives the groups 1 and 3; bit 0 of the second value gives group 33. The
    // blank at the end of the forbidden names keeps "VDFG_3" and "VDFG_33" style prefixes apart.
    QTest::newRow("virtual device function groups of profile 447")
        << none << false << one << QStringList { "0:1000=447", "0:6000=2,0x5,0x1" } << QStringList()
        << QStringList { "#define CO_P447_VDFG_1 \t1u", "#define CO_P447_VDFG_3 \t1u", "#define CO_P447_VDFG_33 \t1u" }
        << QStringList { "#define CO_P447_VDFG_2 ", "#define CO_P447_VDFG_34 " };

    // The LSS role follows the NMT role of the lines: a master line needs the master part, a slave
    // line the slave part. With "1,0" in the next row both kinds exist and both macros are
    // required, while the value 2, a master that is also a slave, leaves out the slave part.
    QTest::newRow("NMT master with LSS on one line")
        << none << false << one << QStringList { "0:1000" } << QStringList { "G:nmtmaster=1", "G:lss_supported=1" }
        << QStringList { "#define CO_NMT_MASTER\t1u", "#define CO_LSS_MASTER_SUPPORTED\t1u" }
        << QStringList { "#define CO_LSS_SUPPORTED" };
    QTest::newRow("NMT master and a slave line with LSS")
        << none << false << two << QStringList { "0:1000" } << QStringList { "G:nmtmaster=1,0", "G:lss_supported=1" }
        << QStringList { "#define CO_LSS_MASTER_SUPPORTED\t1u", "#define CO_LSS_SUPPORTED\t1u" } << QStringList();
    QTest::newRow("master and slave on one line")
        << none << false << one << QStringList { "0:1000" } << QStringList { "G:nmtmaster=2", "G:lss_supported=1" }
        << QStringList { "#define CO_LSS_MASTER_SUPPORTED\t1u" } << QStringList { "#define CO_LSS_SUPPORTED" };
    QTest::newRow("LSS slave")
        << none << false << one << QStringList { "0:1000" }
        << QStringList { "G:lss_supported=1", "G:lss_inquiry_supported=1" }
        << QStringList { "#define CO_LSS_SUPPORTED\t1u", "#define CO_LSS_INQUIRY_SERVICES\t1u" }
        << QStringList { "#define CO_NMT_MASTER", "#define CO_LSS_MASTER_SUPPORTED" };
    // The same pair of conditions as in the COB counts: classic needs bit 5 and the switch, V4 the
    // bit alone. Both sections have to agree, because the counted CAN objects belong to this
    // service.
    QTest::newRow("classic flying master needs the switch")
        << none << false << one << QStringList { "0:1F80=0x20" } << QStringList { "G:nmtmaster=1" }
        << QStringList { "#define CO_NMT_MASTER\t1u" } << QStringList { "#define CO_FLYING_MASTER_SUPPORTED" };
    QTest::newRow("classic flying master")
        << none << false << one << QStringList { "0:1F80=0x20" } << QStringList { "G:nmtmaster=1", "G:flyma_supported=1" }
        << QStringList { "#define CO_FLYING_MASTER_SUPPORTED\t1u" } << QStringList();
    QTest::newRow("V4 flying master from the object")
        << none << true << one << QStringList { "0:1F80=0x20" } << QStringList { "G:nmtmaster=1" }
        << QStringList { "#define CO_FLYING_MASTER_SUPPORTED\t1u" } << QStringList();

    // The two helpers add further rows to this table and may come in any order, but not before
    // addSectionColumns().
    sdoAndPdoRows();
    srdoAndNetworkRows();
}

void tst_DefineCanopen::indications_data()
{
    addSectionColumns();
    const QString none;
    const QList<int> one { 1 };
    const QStringList device { "0:1000" };
    const QString heading = QStringLiteral("/* Definition of number of call-back functions for each service*/");

    QTest::newRow("nothing configured") << none << false << one << device << QStringList() << QStringList { heading }
                                        << QStringList { "#define CO_EVENT_", "#define ISOTP_EVENT" };
    // enable_dynamic=0 removes the heading and the dynamic counts, also the one of ISO-TP,
    // although counts are configured. Static switches from function names and the sleep mode are
    // independent of it and stay.
    QTest::newRow("dynamic indications off")
        << none << false << one << device
        << QStringList { "G:enable_dynamic=0", "G:fct_nmt=nmtInd", "G:event_nmt=2", "G:sleep_mode_selection=1",
                         "G:isotp_server_event=3" }
        << QStringList { "#define CO_EVENT_STATIC_NMT\t1u", "#define CO_SLEEP_447\t1u" }
        << QStringList { heading, "#define CO_EVENT_DYNAMIC_NMT", "#define ISOTP_EVENT_DYNAMIC_SERVER" };
    // A value that is no number does not switch the dynamic indications off, so the section keeps
    // its heading and the configured count of 2.
    QTest::newRow("enable_dynamic that is no number")
        << none << false << one << device << QStringList { "G:enable_dynamic=no", "G:event_nmt=2" }
        << QStringList { heading, "#define CO_EVENT_DYNAMIC_NMT\t2u" } << QStringList();
    // A name is trimmed before it is judged: three blanks are no function, and " emcyInd " is one.
    // Just the presence matters here, as the macro holds 1 and not the name.
    QTest::newRow("function names")
        << none << false << one << device << QStringList { "G:fct_nmt=   ", "G:fct_emcy= emcyInd ", "G:fct_store=load" }
        << QStringList { "#define CO_EVENT_STATIC_EMCY\t1u", "#define CO_EVENT_STATIC_STORE_LOAD\t1u" }
        << QStringList { "#define CO_EVENT_STATIC_NMT" };
    QTest::newRow("PDO receive indication")
        << none << false << one << device << QStringList { "G:fct_pdo_receive=rpdoInd" }
        << QStringList { "#define CO_EVENT_STATIC_PDO\t1u" } << QStringList();
    // Several functions can lead to the same macro, which must then appear once. The required
    // lines are counted, so a second copy for fct_pdo_sync or for the green LED would fail the
    // row.
    QTest::newRow("one PDO switch for several functions")
        << none << false << one << device
        << QStringList { "G:fct_pdo=tpdoInd", "G:fct_pdo_sync=syncInd", "G:fct_led_red=red", "G:fct_led_green=green" }
        << QStringList { "#define CO_EVENT_STATIC_PDO\t1u", "#define CO_EVENT_STATIC_LED\t1u" } << QStringList();
    QTest::newRow("classic static names")
        << none << false << one << device << QStringList { "G:fct_can=canInd", "G:fct_pdo_update=update" }
        << QStringList { "#define CO_EVENT_STATIC_CAN\t1u" } << QStringList { "#define CO_EVENT_STATIC_PDO_UPDATE" };
    // V4 moves the CAN switch to the CORE_ prefix but leaves the PDO update under CO_, a switch
    // that the classic stack in the row before does not write at all.
    QTest::newRow("V4 static names")
        << none << true << one << device << QStringList { "G:fct_can=canInd", "G:fct_pdo_update=update" }
        << QStringList { "#define CORE_EVENT_STATIC_CAN\t1u", "#define CO_EVENT_STATIC_PDO_UPDATE\t1u" }
        << QStringList { "#define CO_EVENT_STATIC_CAN" };
    QTest::newRow("sleep mode without profile")
        << none << false << one << device << QStringList { "G:sleep_mode_selection=3" }
        << QStringList { "#define CO_EVENT_DYNAMIC_SLEEP\t1u", "#define CO_SLEEP_WAITTIME\t0u" }
        << QStringList { "#define CO_SLEEP_447", "#define CO_SLEEP_454", "#define CORE_SLEEP_SUPPORTED" };
    QTest::newRow("V4 sleep mode 454")
        << none << true << one << device << QStringList { "G:sleep_mode_selection=2", "G:sleep_wait_time=-5" }
        << QStringList { "#define CO_SLEEP_454\t1u", "#define CORE_SLEEP_SUPPORTED\t1u", "#define CO_SLEEP_WAITTIME\t-5u" }
        << QStringList();
    // These settings are used with and without canfd_supported. Without it the USDO counts stay
    // out of the header while the SDO check-write count remains; with it the classic stack writes
    // both USDO counts, and V4 drops every check-write count.
    const QStringList usdo { "G:usdo_server_ind_read_cnt=2", "G:usdo_server_ind_check_write_cnt=1",
                             "G:event_sdo_server_check_write=3" };
    QTest::newRow("no USDO counts without CAN FD")
        << none << false << one << device << usdo << QStringList { "#define CO_EVENT_DYNAMIC_SDO_SERVER_CHECK_WRITE\t3u" }
        << QStringList { "#define CO_EVENT_DYNAMIC_USDO" };
    QTest::newRow("classic USDO counts")
        << none << false << one << device << usdo + QStringList { "G:canfd_supported=1" }
        << QStringList { "#define CO_EVENT_DYNAMIC_USDO_SERVER_READ\t2u",
                         "#define CO_EVENT_DYNAMIC_USDO_SERVER_CHECK_WRITE\t1u" }
        << QStringList();
    QTest::newRow("V4 has no check-write counts")
        << none << true << one << device << usdo + QStringList { "G:canfd_supported=1" }
        << QStringList { "#define CO_EVENT_DYNAMIC_USDO_SERVER_READ\t2u" }
        << QStringList { "#define CO_EVENT_DYNAMIC_USDO_SERVER_CHECK_WRITE", "#define CO_EVENT_DYNAMIC_SDO_SERVER_CHECK_WRITE" };
    // 0x191 is profile 401. No CAN event is configured, yet V4 writes 4 for such a device. The
    // classic stack in the next row takes the configured 2 as it is.
    QTest::newRow("V4 device profile raises the CAN events to 4")
        << none << true << one << QStringList { "0:1000=0x191" } << QStringList()
        << QStringList { "#define CORE_EVENT_DYNAMIC_CAN\t4u" } << QStringList();
    QTest::newRow("classic CAN events")
        << none << false << one << QStringList { "0:1000=0x191" } << QStringList { "G:event_can=2" }
        << QStringList { "#define CO_EVENT_DYNAMIC_CAN\t2u" } << QStringList();
    // In C notation, as the check of the numeric settings takes them.
    QTest::newRow("SSDO domain counts")
        << none << false << one << device
        << QStringList { "G:event_ssdo_domain_write=0x20", "G:event_ssdo_domain_read=300" }
        << QStringList { "#define CO_EVENT_DYNAMIC_SSDO_DOMAIN_WRITE\t32u",
                         "#define CO_EVENT_DYNAMIC_SSDO_DOMAIN_READ\t300u" }
        << QStringList();
    QTest::newRow("counts in hexadecimal")
        << none << true << one << device
        << QStringList { "G:event_nmt=0x10", "G:usdo_client_ind_read_cnt=0x2", "G:canfd_supported=1" }
        << QStringList { "#define CO_EVENT_DYNAMIC_USDO_CLIENT_READ\t2u", "#define CO_EVENT_DYNAMIC_NMT\t16u" }
        << QStringList();
    // The ISO-TP counts are kept to 8 bits. 256 does not fit and counts as none, so its macro is
    // missing, while 0x10 is 16 and appears. The SSDO domain counts above have more room and keep
    // 300.
    QTest::newRow("ISO-TP events in 8 bits")
        << none << false << one << device << QStringList { "G:isotp_server_event=256", "G:isotp_client_event=0x10" }
        << QStringList { "#define ISOTP_EVENT_DYNAMIC_CLIENT\t16u" } << QStringList { "#define ISOTP_EVENT_DYNAMIC_SERVER" };
    QTest::newRow("negative counts") << none << false << one << device << QStringList { "G:event_nmt=-2" }
                                     << QStringList() << QStringList { "#define CO_EVENT_DYNAMIC_NMT" };
    QTest::newRow("V4 changed objects")
        << none << true << one << device << QStringList { "G:object_changed_event=1" }
        << QStringList { "#define CO_EVENT_DYNAMIC_OBJECT_CHANGED\t1u", "#define CORE_OBJECT_CHANGED\t1u" }
        << QStringList();
}

void tst_DefineCanopen::virtualObjects_data()
{
    addSectionColumns();
    const QString none;
    const QList<int> one { 1 };

    // The three prefixes cover all macro groups of this section. 0x2000 has sub-objects, but
    // without the "~" mark they are ordinary ones.
    QTest::newRow("no virtual objects") << none << false << one << QStringList { "0:1000", "0:2000*2" }
                                        << QStringList() << QStringList()
                                        << QStringList { "#define CO_VIRTUAL_", "#define CO_VOD_", "#define CO_VOBJ_" };
    // One object with three UNSIGNED16 sub-objects gives three different counts: 1 index, 3 values
    // of the type and 3 descriptions. Types without a virtual object are written with 0, and the
    // per-line list is missing because there is one line.
    QTest::newRow("classic counts")
        << none << false << one << QStringList { "0:1000", "0:2000/6*3~" } << QStringList()
        << QStringList { "#define CO_VIRTUAL_INDEX_CNT 1u", "/* number of virtual objects */",
                         "#define CO_VIRTUAL_U8_CNT \t0u", "#define CO_VIRTUAL_U16_CNT\t3u",
                         "#define CO_VIRTUAL_DOMAIN_CNT\t0u", "#define CO_VOD_ASSIGN_CNT 1u", "#define CO_VOBJ_DESC_CNT 3u" }
        << QStringList { "#define CO_VIRTUAL_OBJECT_CNT" };
    QTest::newRow("V4 counts")
        << none << true << one << QStringList { "0:1000", "0:2000/6*3~" } << QStringList()
        << QStringList { "#define CO_VIRTUAL_U8_CNT\t0u", "#define CO_VIRTUAL_U16_CNT\t3u", "#define CO_VIRTUAL_U24_CNT\t0u" }
        << QStringList { "#define CO_VIRTUAL_OS_CNT", "#define CO_VIRTUAL_DOMAIN_CNT" };
    // Data type 22 is UNSIGNED24, for which the classic section has no count. With no counted type
    // left, the index count disappears too, but the assignment still needs its entry.
    QTest::newRow("UNSIGNED24 alone writes no type counts")
        << none << false << one << QStringList { "0:1000", "0:2000/22~" } << QStringList()
        << QStringList { "#define CO_VOD_ASSIGN_CNT 1u", "#define CO_VOBJ_DESC_CNT 1u" }
        << QStringList { "#define CO_VIRTUAL_INDEX_CNT" };
    // From 0xC000 on an object no longer takes part in the index and type counts, though it does
    // get an assignment. 0x1000 is there because a line with a single object gets no assignments,
    // as the next row shows.
    QTest::newRow("objects from 0xC000 only in the assignments")
        << none << false << one << QStringList { "0:1000", "0:C000/6~" } << QStringList()
        << QStringList { "#define CO_VOD_ASSIGN_CNT 1u" } << QStringList { "#define CO_VIRTUAL_INDEX_CNT" };
    QTest::newRow("a line of one object has no assignments")
        << none << false << one << QStringList { "0:2000/6~" } << QStringList()
        << QStringList { "#define CO_VIRTUAL_INDEX_CNT 1u" } << QStringList { "#define CO_VOD_ASSIGN_CNT" };
    const QStringList twoLines { "0:1000", "0:2000/6~", "0:2001/6*2~", "0:2002/5~", "1:1000", "1:1001" };
    QTest::newRow("classic assignments per line")
        << none << false << QList<int> { 1, 1 } << twoLines << QStringList()
        << QStringList { "#define CO_VOD_ASSIGN_CNT 3u", "#define CO_VOBJ_DESC_CNT 4u",
                         "#define CO_VIRTUAL_OBJECT_CNT 3u, 0u" }
        << QStringList();
    QTest::newRow("V4 assignments") << none << true << QList<int> { 1, 1 } << twoLines << QStringList()
                                    << QStringList { "#define CO_VOD_ASSIGN_CNT 3u" }
                                    << QStringList { "#define CO_VIRTUAL_OBJECT_CNT" };
    QTest::newRow("V4 mixed project: assignments only")
        << none << true << QList<int> { 1, 4 } << QStringList { "0:1000", "0:2000/6~" } << QStringList()
        << QStringList { "#define CO_VOD_ASSIGN_CNT 1u" } << QStringList { "#define CO_VIRTUAL_INDEX_CNT" };
    QTest::newRow("classic mixed project")
        << none << false << QList<int> { 1, 4 } << QStringList { "0:1000", "0:2000/6~" } << QStringList()
        << QStringList { "#define CO_VIRTUAL_INDEX_CNT 1u", "#define CO_VOD_ASSIGN_CNT 1u" } << QStringList();
}

void tst_DefineCanopen::energyBus_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("block");

    // The expected text is the complete block with its order, tabs and closing blank line, not a
    // set of single lines. An extra or moved macro therefore fails the row.
    const QString head = QStringLiteral("/* EnergyBus Defines */\n");
    QTest::newRow("no devices") << QStringList() << head + "#define EB_VIRTUAL_DEV_CNT\t0u\n\n";
    // Kind 0 makes the security device an extension of another device, so it is taken off the
    // device count: 3 - 1 = 2. Having no device of its own, it gets no local offset, and the 7 is
    // ignored. The offset of the battery is written, and the network security count stays 1.
    QTest::newRow("controller, battery and a security extension")
        << QStringList { "E:device_cnt=3", "E:device_1=1 EnergyBus Controller", "E:device_2=2 Battery",
                         "E:device_3=3 Security Device/Extension", "E:sec_1_kind=0", "E:int_offset_bat=2",
                         "E:int_offset_sec=7" }
        << head + "#define EB_VIRTUAL_DEV_CNT\t2u\n#define EB_EBC_CNT\t1u\n#define EB_BATTERY_CNT\t1u\n"
                  "#define EB_LOCAL_BATTERY_SUBIDX_OFFS\t2u\n#define EB_NETWORK_SECURITY_CNT\t1u\n\n";
    // Kind 1 is a device of its own. It stays in the device count, gets EB_SECURITY_CNT and its
    // local offset is written.
    QTest::newRow("a separate security device")
        << QStringList { "E:device_cnt=1", "E:device_1=1 Security Device/Extension", "E:sec_1_kind=1",
                         "E:int_offset_sec=4" }
        << head + "#define EB_VIRTUAL_DEV_CNT\t1u\n#define EB_SECURITY_CNT\t1u\n"
                  "#define EB_LOCAL_SECURITY_SUBIDX_OFFS\t4u\n#define EB_NETWORK_SECURITY_CNT\t1u\n\n";
    QTest::newRow("an offset with its suffix keeps one")
        << QStringList { "E:device_cnt=1", "E:device_1=1 Security Device/Extension", "E:sec_1_kind=1",
                         "E:int_offset_sec=4u" }
        << head + "#define EB_VIRTUAL_DEV_CNT\t1u\n#define EB_SECURITY_CNT\t1u\n"
                  "#define EB_LOCAL_SECURITY_SUBIDX_OFFS\t4u\n#define EB_NETWORK_SECURITY_CNT\t1u\n\n";
    // An empty kind is treated like 0, so the one configured device is taken off again and the
    // count is 1 - 1 = 0.
    QTest::newRow("a security kind left empty is an extension")
        << QStringList { "E:device_cnt=1", "E:sec_1_kind=" }
        << head + "#define EB_VIRTUAL_DEV_CNT\t0u\n#define EB_NETWORK_SECURITY_CNT\t1u\n\n";
    // With no device count there is nothing to take the extension from. The result must stay at 0,
    // because an unsigned count below zero would turn into a huge or invalid number in the header.
    QTest::newRow("an extension without device count")
        << QStringList { "E:sec_1_kind=0" } << head + "#define EB_VIRTUAL_DEV_CNT\t0u\n#define EB_NETWORK_SECURITY_CNT\t1u\n\n";
    // A configured number of 0, here for the HMI, gives no line at all. The start positions for
    // battery and security are written because the project contains a controller.
    QTest::newRow("controller network")
        << QStringList { "E:device_cnt=1", "E:device_1=1 EnergyBus Controller", "E:ebc_max_dev_number=0x10",
                         "E:ebc_max_bat_number=2", "E:ebc_max_sec_number=1", "E:ebc_max_hmi_number=0",
                         "E:ebc_tool_supported=1", "E:ext_start_pos_bat=3", "E:ext_start_pos_sec=5" }
        << head + "#define EB_VIRTUAL_DEV_CNT\t1u\n#define EB_EBC_CNT\t1u\n#define EB_NETWORK_VIRTUAL_DEV_CNT\t16u\n"
                  "#define EB_NETWORK_BATTERY_CNT\t2u\n#define EB_NETWORK_SECURITY_CNT\t1u\n"
                  "#define EB_NETWORK_PC_TOOL_CNT\t1u\n#define EB_NETWORK_BATTERY_SUBIDX_OFFS\t3u\n"
                  "#define EB_NETWORK_SECURITY_SUBIDX_OFFS\t5u\n\n";
    // 256 does not fit into 8 bits and counts as no network devices. The number of load monitoring
    // devices then goes with it, but its start position depends on the controller alone and is
    // still written.
    QTest::newRow("256 network devices count as none")
        << QStringList { "E:device_cnt=1", "E:device_1=1 EnergyBus Controller", "E:ebc_max_dev_number=256",
                         "E:ebc_max_lmd_number=2", "E:ext_start_pos_lmd=9" }
        << head + "#define EB_VIRTUAL_DEV_CNT\t1u\n#define EB_EBC_CNT\t1u\n#define EB_NETWORK_LMD_SUBIDX_OFFS\t9u\n\n";
    // The counterpart to the row before: with valid network numbers and no controller, the counts
    // are written and the start position is not.
    QTest::newRow("no controller, no external offsets")
        << QStringList { "E:device_cnt=1", "E:device_1=1 Battery", "E:ebc_max_dev_number=4", "E:ebc_max_lmd_number=2",
                         "E:ext_start_pos_lmd=9" }
        << head + "#define EB_VIRTUAL_DEV_CNT\t1u\n#define EB_BATTERY_CNT\t1u\n#define EB_NETWORK_VIRTUAL_DEV_CNT\t4u\n"
                  "#define EB_NETWORK_LOAD_MONITORING_CNT\t2u\n\n";
    // Position 10 has two digits both in the key and in front of the device name, so reading one
    // digit would miss it. The device count is the configured 10, even though two positions have a
    // name.
    QTest::newRow("devices from position 10 on")
        << QStringList { "E:device_cnt=10", "E:device_10=10 Motor Controller Unit", "E:device_2=2 Display" }
        << head + "#define EB_VIRTUAL_DEV_CNT\t10u\n#define EB_HMI_CNT\t1u\n#define EB_MCU_CNT\t1u\n\n";
}

void tst_DefineCanopen::energyBus()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, block);

    const Edition scope(QStringLiteral("EnergyBus Quorrel"));
    auto db = newProject({ 1 }, { "0:1000" }, settings);
    QVERIFY(db);
    QTemporaryDir dir;
    const QString header = generate(*db, false, linesOf({ 1 }), dir.path());
    // No separate check for an empty header is needed: the search then returns -1 and the next
    // line fails.
    const int from = header.indexOf(QLatin1String("/* EnergyBus Defines */"));
    QVERIFY2(from >= 0, qPrintable(header));
    // The block runs from its heading to the first blank line, and the + 2 takes both line breaks
    // along. The expected texts end in "\n\n" for this reason.
    QCOMPARE(header.mid(from, header.indexOf(QLatin1String("\n\n"), from) + 2 - from), block);
    // Between the CANopen services and the indications.
    QVERIFY(header.indexOf(QLatin1String("/* Definition of numbers of CANopen services */")) < from);
    QVERIFY(header.indexOf(QLatin1String("/* Definition of number of call-back functions")) > from);
}

void tst_DefineCanopen::energyBusOnlyInItsEdition()
{
    auto db = newProject({ 1 }, { "0:1000" }, { "E:device_cnt=1", "E:device_1=1 Battery" });
    QVERIFY(db);
    // The second name differs from the real edition in one lower-case letter, so the comparison
    // has to be exact about case. The database is shared by both passes, only the application name
    // changes.
    for (const QString& edition : { QStringLiteral("CANopen Varnafold"), QStringLiteral("EnergyBus quorrel") }) {
        const Edition scope(edition);
        QTemporaryDir dir;
        const QString header = generate(*db, true, linesOf({ 1 }), dir.path());
        // This proves that the header was generated. An empty text would contain no EnergyBus
        // lines either and would pass the check below without showing anything.
        QVERIFY(header.contains(QLatin1String("#define CANOPEN_SUPPORTED")));
        QVERIFY2(!header.contains(QLatin1String("/* EnergyBus Defines */")) && !header.contains(QLatin1String("#define EB_")),
                 qPrintable(edition));
    }
}

void tst_DefineCanopen::compilesWithObjectDictionary_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("settings");

    // The lists hold two entries each, so they go with the rows of two lines. The single-line rows
    // run without settings and cover the defaults.
    const QStringList lists { "G:co_node_id=5,6", "G:co_node_id_fct=readIdA,readIdB", "G:receivebuffersize=20,20",
                              "G:transmitbuffersize=10u,10u", "G:bootup_manager=1", "G:static_srdo_data=1" };
    for (const bool v4 : { false, true }) {
        const char* stack = v4 ? "V4" : "classic";
        QTest::addRow("one line %s", stack) << v4 << 1 << QStringList();
        QTest::addRow("two lines %s", stack) << v4 << 2 << lists;
    }
    QTest::newRow("two lines V4 CAN FD with USDO")
        << true << 2
        << lists + QStringList { "G:canfd_supported=1", "G:usdo_server_enabled=1,1", "G:usdo_server_cnt=2,1",
                                 "G:usdo_client_enabled=0,1", "G:usdo_client_cnt=0,3" };
}

void tst_DefineCanopen::compilesWithObjectDictionary()
{
    QFETCH(bool, v4);
    QFETCH(int, lines);
    QFETCH(QStringList, settings);

    ObjectDataBase db;
    QVERIFY(ObjDictFixture::buildProject(db, lines));
    QStringList objects;
    for (int line = 0; line < lines; ++line) {
        const QString l = QString::number(line);
        objects << l + ":1016*3" << l + ":1003*4" << l + ":1800*4" << l + ":1A00*2" << l + ":1400*6" << l + ":1600*3";
    }
    // 0x1381 maps one entry, index 0x2100, sub-index 0, with 0x10 = 16 bits.
    objects << "0:1010*3" << "0:1028*2" << "0:1F81*3" << "0:1F2C*2" << "0:1301" << "0:1381=1,0x21000010";
    QVERIFY(addObjects(db, objects));
    QVERIFY(applySettings(db, settings));

    QTemporaryDir dir;
    const QString folder = dir.path();
    // The stand-ins of the other headers first: the generated gen_define.h replaces theirs.
    QVERIFY(ObjDictFixture::writeCompileHeaders(folder, v4));
    QCOMPARE(ObjDictFixture::runDeclarations(db, folder, v4), QString());
    // The configured node-id functions appear by name in the header, so C code that uses
    // CO_NODE_ID_FUNCTIONS needs them declared. The text is appended, which keeps the content that
    // app.h already has.
    QVERIFY(writeText(folder + QStringLiteral("/app.h"),
                      readText(folder + QStringLiteral("/app.h"))
                              + QStringLiteral("UNSIGNED8 readIdA(void);\nUNSIGNED8 readIdB(void);\n")));

    // gen_objdict.c, and the indication header of the same project in place
    // of the stand-in.
    for (const GeneratorKind kind : { GeneratorKind::ObjDict, GeneratorKind::Indication }) {
        GeneratorRequest request;
        request.kind = kind;
        request.v4 = v4;
        // The generator is owned by this pass of the loop and works on the database and folder
        // declared before it, so both outlive it.
        std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
        QVERIFY(generator);
        generator->setDatabase(&db);
        generator->setOutputDirectory(folder);
        generator->setBaseName(QStringLiteral("fixture"));
        generator->setNode(0);
        // start() returns 0 when the run has begun. The result files can be used only after the
        // waiting below.
        QCOMPARE(generator->start(), 0);
        generator->waitForFinished();
        // Waiting for the thread itself comes on top of waitForFinished(), because the generator
        // is deleted at the end of the pass and a QThread object must not be destroyed while its
        // thread still runs. The pointer may be null, hence the check.
        if (generator->mThread)
            generator->mThread->wait();
        // gen_objdict.c reports the sections this build leaves out.
        if (kind == GeneratorKind::Indication)
            QVERIFY2(!generator->hasGeneratorError(), qPrintable(generator->generatorErrorText()));
    }
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/gen_objdict.c")));

    const QString header = generate(db, v4, linesOf(QList<int>(lines, 1)), folder);
    QVERIFY(header.contains(QLatin1String("#define CO_OBJECT_COUNTS")));
    // A clean compile of gen_objdict.c shows that the macros it uses exist and have a usable form.
    // compileProblems() returns an empty text for that, and the header is added to the message on
    // failure.
    QString problems = compileProblems(folder, folder + QStringLiteral("/gen_objdict.c"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems + QStringLiteral("\n") + header));

    // Every per-line list in an initialiser, one element per line where the
    // stack indexes it by line.
    const QString use = stackUseOf(header, QStringLiteral("unsigned char readIdA(void);\nunsigned char readIdB(void);\n"));
    // The names are listed by hand because stackUseOf() works from the header: a list that is
    // missing there would just not be used, and the compile step could not notice it. The COB list
    // is the one name that depends on the stack.
    const QStringList used { "CO_OBJECT_COUNTS", v4 ? "CORE_COB_COUNTS" : "CO_COB_COUNTS", "CO_NODE_IDS",
                             "CO_NODE_ID_FUNCTIONS", "CO_ERR_CTRL_COUNTS", "CO_MAX_ASSIGN_COUNTS", "CO_GUARDING_COUNTS",
                             "CO_SSDO_COUNTS", "CO_TXPDO_COUNTS", "CO_RXPDO_COUNTS" };
    for (const QString& name : used)
        QVERIFY2(use.contains(QStringLiteral("use_%1[").arg(name)), qPrintable(name));
    // The storage list is expected in this form when there is more than one line, so the
    // single-line rows leave it out.
    if (lines > 1)
        QVERIFY(use.contains(QLatin1String("use_CO_STORE_NVS_CNT[")));
    const QString source = folder + QStringLiteral("/stack_use.c");
    // This second source is compiled apart from gen_objdict.c. It places the lists in
    // initialisers, where a stray comma, a doubled suffix or an undeclared function becomes a
    // compile error that a text comparison would not show.
    QVERIFY(writeText(source, use));
    problems = compileProblems(folder, source);
    QVERIFY2(problems.isEmpty(), qPrintable(problems + QStringLiteral("\n") + use + QStringLiteral("\n") + header));
}

// The macro supplies main() with a QCoreApplication, which the application name and the paths
// need, and without a display. The moc file is included below because the class with Q_OBJECT is
// declared in this source and not in a header.
QTEST_GUILESS_MAIN(tst_DefineCanopen)
#include "tst_definecanopen.moc"
