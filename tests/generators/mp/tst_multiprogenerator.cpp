// The multi-protocol generators: which file a project gets, the raw CAN
// tables, the stack initialisation functions, and whole generation runs
// whose C files are compiled and linked against the stack stand-in.

#include "ccompiler.h"
#include "abstractgenerator.h"
#include "generationrun.h"
#include "generatorregistry.h"
#include "objectdatabase.h"
#include "projectbuilder.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

using Settings = QMap<QString, QString>;
using LineTypes = QList<int>;
// The alias is needed here: the comma in QMap<QString, QString> would split the macro's argument.
// The declaration lets the type be a test data column; QList<int> needs none, as Qt handles lists
// of known types itself.
Q_DECLARE_METATYPE(Settings)

namespace {

// Folder of the C sources that links() compiles together with the generated ones.
const QString kSources = TestPaths::sourceDir() + QStringLiteral("/tests/generators/mp");

// A file that is missing or cannot be opened gives an empty string, not an error. userHeader()
// relies on this: for a header that was not written, every search in the text fails, which is the
// expected answer there.
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Replaces an existing file, and succeeds just when the whole text was accepted.
bool writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// The line types are plain numbers, not bit masks: 1 is CANopen, 2 J1939, 4 raw CAN, 5 CANopen
// with J1939, 6 CANopen with raw CAN and 7 J1939 with raw CAN. Testing bits would go wrong, as 5
// would read as raw CAN with CANopen. links() turns the types into masks with these three
// functions.
bool includesCanopen(int type)
{
    return type == 1 || type == 5 || type == 6;
}

bool includesJ1939(int type)
{
    return type == 2 || type == 5 || type == 7;
}

bool includesRawCan(int type)
{
    return type == 4 || type == 6 || type == 7;
}

// A line of each protocol it carries: two PGNs, three CAN-IDs (one
// extended, one without data elements) or a small object dictionary.
void addLine(ProjectBuilder& p, quint8 line, int type)
{
    // The test tables hold plain integers, so the type is cast to the builder's enumeration here
    // and in buildProject().
    p.line(line, LineKind(type));
    const QString n = QString::number(line);
    if (includesJ1939(type)) {
        p.pgn(line, Tx, 0xFF10 + line, QStringLiteral("Status"),
              { TestSpn::managed(5000 + line, 6), TestSpn::variable(5100 + line, 5, QStringLiteral("speed") + n) })
            .pgn(line, Rx, 0xEF00 + line, QStringLiteral("Command"), { TestSpn::managed(5200 + line, 5) });
    }
    if (includesRawCan(type)) {
        p.canId(line, Tx, 0x181 + line, QStringLiteral("Valve"),
                { TestSpn::managed(0, 6), TestSpn::variable(0, 5, QStringLiteral("valve") + n) }, 100)
            .canId(line, Rx, 0x20000000u | (0x18FF0000u + line), QStringLiteral("Pump"), { TestSpn::managed(0, 7) }, 500)
            .canId(line, Rx, 0x7F0 + line, QStringLiteral("Empty"), {});
    }
    if (includesCanopen(type)) {
        // Together with the objects further down a line has 10 objects and 1+1+2+1+1+1+3+2+4+2 =
        // 18 sub-indices. stackInit_data() expects exactly these numbers in the coOdInitOdPtr
        // calls, so an object added or removed here changes them there.
        p.object(line, 0x1000, QStringLiteral("Device type"), CANopen::Variable, 7,
                 { { QStringLiteral("Device type"), 7, QStringLiteral("ro"), QStringLiteral("0x191") } })
            .object(line, 0x1001, QStringLiteral("Error register"), CANopen::Variable, 5,
                    { { QStringLiteral("Error register"), 5, QStringLiteral("ro"), QStringLiteral("0") } })
            .object(line, 0x1018, QStringLiteral("Identity"), CANopen::Record, 0x23,
                    { { QStringLiteral("Entries"), 5, QStringLiteral("ro"), QStringLiteral("1") },
                      { QStringLiteral("Vendor"), 7, QStringLiteral("ro"), QStringLiteral("0x55") } })
            .object(line, 0x2000 + line, QStringLiteral("Setpoint"), CANopen::Variable, 6,
                    { { QStringLiteral("Setpoint"), 6, QStringLiteral("rw"), QStringLiteral("0"),
                        QStringLiteral("setpoint") + n } });
        // Services whose start values come from the constant arrays, and a
        // TPDO and an RPDO that map the setpoint.
        const QString hex = QStringLiteral("0x%1");
        const QString mapping = hex.arg((quint32(0x2000 + line) << 16) | 0x10, 0, 16);
        // links() expects these values again in the calls of the linked program: heartbeat 1000 +
        // line, inhibit time 100 + line, transmission types 254 and 255 and the SYNC COB-ID 0x80.
        // The two places must change together. Values that depend on the line show when one line
        // is started with the data of another.
        p.object(line, 0x1005, QStringLiteral("SYNC COB-ID"), CANopen::Variable, 7,
                 { { QStringLiteral("SYNC COB-ID"), 7, QStringLiteral("rw"), QStringLiteral("0x80") } })
            .object(line, 0x1017, QStringLiteral("Producer heartbeat time"), CANopen::Variable, 6,
                    { { QStringLiteral("Producer heartbeat time"), 6, QStringLiteral("rw"), QString::number(1000 + line) } })
            .object(line, 0x1400, QStringLiteral("RPDO communication"), CANopen::Record, 0x20,
                    { { QStringLiteral("Entries"), 5, QStringLiteral("ro"), QStringLiteral("2") },
                      { QStringLiteral("COB-ID"), 7, QStringLiteral("rw"), hex.arg(0x201 + line, 0, 16) },
                      { QStringLiteral("Transmission type"), 5, QStringLiteral("rw"), QStringLiteral("255") } })
            .object(line, 0x1600, QStringLiteral("RPDO mapping"), CANopen::Record, 0x21,
                    { { QStringLiteral("Entries"), 5, QStringLiteral("ro"), QStringLiteral("1") },
                      { QStringLiteral("Mapping 1"), 7, QStringLiteral("ro"), mapping } })
            .object(line, 0x1800, QStringLiteral("TPDO communication"), CANopen::Record, 0x20,
                    { { QStringLiteral("Entries"), 5, QStringLiteral("ro"), QStringLiteral("3") },
                      { QStringLiteral("COB-ID"), 7, QStringLiteral("rw"), hex.arg(0x281 + line, 0, 16) },
                      { QStringLiteral("Transmission type"), 5, QStringLiteral("rw"), QStringLiteral("254") },
                      { QStringLiteral("Inhibit time"), 6, QStringLiteral("rw"), QString::number(100 + line) } })
            .object(line, 0x1A00, QStringLiteral("TPDO mapping"), CANopen::Record, 0x21,
                    { { QStringLiteral("Entries"), 5, QStringLiteral("ro"), QStringLiteral("1") },
                      { QStringLiteral("Mapping 1"), 7, QStringLiteral("ro"), mapping } });
    }
}

// An object of application variables of many kinds on a CANopen line:
// numbers of the odd sizes, strings, and an array element per sub-index.
bool addApplicationVariables(ObjectDataBase& db, quint8 line)
{
    struct Entry
    {
        quint16 type;
        const char* name;
        quint32 size;
    };
    // The position in this list gives the sub-index, starting at 1. The two table entries are the
    // tenth and eleventh, which makes table0[10] and table0[11] the elements in use and 12 the
    // length the definition must have. Inserting an entry before them shifts the numbers that
    // declaresObjectVariables() looks for.
    const Entry entries[] = { { 1, "flag$l", 0 },  { 16, "i24_$l", 0 },    { 22, "u24_$l", 0 },  { 8, "r32_$l", 0 },
                              { 27, "u64_$l", 0 }, { 12, "tod$l", 0 },     { 9, "text$l", 8 },   { 10, "octets$l", 4 },
                              { 124, "utf$l", 6 }, { 5, "table$l[$s]", 0 }, { 5, "table$l[$s]", 0 } };
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("Application values");
    object.objecttype = CANopen::Record;
    // Lies next to the setpoint at 0x2000 + line without meeting it.
    const quint16 index = quint16(0x2100 + line);
    if (!db.addIndex(line, index, object))
        return false;
    // Sub-index 0 of the record holds the number of entries that follow, 11 here. Taking it from
    // the list keeps it right when an entry is added.
    ObjectDataBase::SUBINDEX_DATA_T count;
    count.name = QStringLiteral("Entries");
    count.datatype = 5;
    count.accesstype = QStringLiteral("const");
    count.implementation = 1;
    count.defaultvalue = QString::number(std::size(entries));
    if (!db.addSubIndex(line, index, 0, count))
        return false;
    // The increment happens while the name is built, before addSubIndex() uses the number, so the
    // first entry gets sub-index 1 and 0 stays with the count.
    quint8 subIndex = 0;
    for (const Entry& entry : entries) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = QStringLiteral("Value %1").arg(++subIndex);
        sub.datatype = entry.type;
        sub.accesstype = QStringLiteral("rw");
        sub.implementation = 2;
        sub.varname = QLatin1String(entry.name);
        sub.size = entry.size;
        if (!db.addSubIndex(line, index, subIndex, sub))
            return false;
    }
    return true;
}

// Writes the stack's two basic settings first and then those of the test row, so that a row can
// replace a basic one, as the rows with "new_init_structure" = 0 do. The prefix of a key picks the
// group: "j1939:cia510serversupport" goes to the J1939 settings as "cia510serversupport",
// "misc:generateML" to the misc settings as "generateML", a key without prefix to the general
// ones.
void applySettings(ProjectBuilder& p, const Settings& settings, bool v4)
{
    // The stack is chosen by this one value: "V4" or anything else used here for the classic
    // stack. A row may still set "1", which keeps the classic stack but with the core headers.
    p.general(QStringLiteral("use_core_headers"), v4 ? QStringLiteral("V4") : QStringLiteral("0"));
    p.general(QStringLiteral("new_init_structure"), QStringLiteral("1"));
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("j1939:")))
            p.j1939(it.key().mid(6), it.value());
        else if (it.key().startsWith(QLatin1String("misc:")))
            p.misc(it.key().mid(5), it.value());
        else
            p.general(it.key(), it.value());
    }
}

// Builds the project of the line types (without content when `content` is
// false), then adds what `more` adds.
bool buildProject(ObjectDataBase& db, const LineTypes& types, const Settings& settings, bool v4, bool content = true,
                  QString* error = nullptr, const std::function<void(ProjectBuilder&)>& more = {})
{
    ProjectBuilder p(db);
    for (int line = 0; line < types.size(); ++line) {
        if (content)
            addLine(p, quint8(line), types.at(line));
        else
            p.line(quint8(line), LineKind(types.at(line)));
    }
    applySettings(p, settings, v4);
    if (more)
        more(p);
    // Read after the last step, so it covers what `more` did through the builder as well.
    if (error)
        *error = p.error();
    return p.ok();
}

// One multi-protocol generator run as the generation run makes it.
struct MpRun
{
    QString error;
    QStringList leftOut;
    QStringList files;
    QList<int> progress;
};

// Runs just the multi-protocol generator on the database, without the other files of a project;
// runGeneration() is the whole run. A failure comes back in `error`, and if the generator could
// not be created or started the other fields stay empty.
MpRun runMultiPro(ObjectDataBase& db, bool v4, const QString& folder)
{
    MpRun run;
    GeneratorRequest request;
    request.kind = GeneratorKind::MultiPro;
    request.v4 = v4;
    std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
    // The registry may have no generator for the request; the test then fails with this text
    // instead of using a null pointer.
    if (!generator) {
        run.error = QStringLiteral("the family is not registered");
        return run;
    }
    generator->setDatabase(&db);
    generator->setOutputDirectory(folder);
    generator->setBaseName(QStringLiteral("fixture"));
    generator->setNode(0);
    // A direct connection calls the lambda in the thread that emits the signal. No event loop runs
    // in this function, so a queued call would not arrive before the list is read. The list is
    // read after waitForFinished(), when the run no longer adds to it.
    QObject::connect(generator.get(), &AbstractGenerator::progress, generator.get(),
                     [&run](quint8 value) { run.progress << value; }, Qt::DirectConnection);
    // Any result but 0 means that the run did not begin, so there is nothing to wait for.
    if (generator->start() != 0) {
        run.error = QStringLiteral("start refused");
        return run;
    }
    generator->waitForFinished();
    // The lists are filled in after a generator error too. `files` holds everything in the folder,
    // also what the test itself put there before the run.
    if (generator->hasGeneratorError())
        run.error = generator->generatorErrorText();
    run.leftOut = generator->leftOut();
    run.files = QDir(folder).entryList(QDir::Files, QDir::Name);
    return run;
}

// Returns the first of the three files that exists, and an empty string if there is none. The
// order counts if a folder holds more than one of them; outputFile() checks that a run writes
// exactly one.
QString generatedText(const QString& folder)
{
    for (const char* name : { "gen_mp.c", "gen_rawcan.c", "gen_uds.c" }) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        if (QFile::exists(path))
            return readFile(path);
    }
    return QString();
}

// Every piece of `present` and none of `absent` is in the text; a failure
// names the piece.
bool hasPieces(const QString& text, const QStringList& present, const QStringList& absent)
{
    // The search is a literal one, so tabs, line ends and trailing blanks in the pieces count. It
    // stops at the first piece that does not fit; pieces after it are not reported in that run.
    for (const QString& piece : present) {
        if (!text.contains(piece)) {
            qWarning().noquote() << "missing:" << piece;
            return false;
        }
    }
    for (const QString& piece : absent) {
        if (text.contains(piece)) {
            qWarning().noquote() << "unexpected:" << piece;
            return false;
        }
    }
    return true;
}

// A whole generation run; its messages.
QString runGeneration(ObjectDataBase& db, const QString& folder)
{
    // Writes all files of the project, with the headers that the generated C files include. The
    // callers show the returned messages when an expected file is missing.
    return GenerationRun::run(db, folder);
}

// The stand-in's structures of the initialisation form the project uses
// (the new one unless it says otherwise).
QStringList cFlags(const QString& folder, const Settings& settings = Settings())
{
    QStringList flags = CCompiler::flags({ folder });
    if (settings.value(QStringLiteral("new_init_structure"), QStringLiteral("1")) == QLatin1String("1"))
        flags << QStringLiteral("-DSTUB_NEW_INIT_STRUCTURE");
    return flags;
}

} // namespace

// Qt Test runs every slot with a matching _data slot once per row of its table. The first groups
// search the generated text, compiles() and links() hand whole runs to the C compiler, and the
// last ones check the variables, the old structures and the console program. The rows share no
// files, since init() sets up a new folder for each of them. The _data slots run before init() of
// their rows and must not use mOut.
class TestMultiProGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void outputFile_data();
    void outputFile();
    void userHeader_data();
    void userHeader();
    void rawCanTables_data();
    void rawCanTables();
    void stackInit_data();
    void stackInit();
    void compiles_data();
    void compiles();
    void links_data();
    void links();
    void declaresObjectVariables_data();
    void declaresObjectVariables();
    void oldInitStructures_data();
    void oldInitStructures();
    void mixedExample();

private:
    // Owns the folder of the current row. Replacing or destroying it deletes the folder with all
    // generated files.
    std::unique_ptr<QTemporaryDir> mDir;
    // Path of that folder, valid until the next init().
    QString mOut;
};

void TestMultiProGenerator::initTestCase()
{
    // Moves the standard locations of Qt to test folders, so a run neither reads nor changes the
    // settings of the user who starts it.
    QStandardPaths::setTestModeEnabled(true);
    // Name and version appear in the title of the generated files. outputFile_data() expects
    // "generated by ozl 1.0.0", so both must be set before the first generator runs.
    QCoreApplication::setApplicationName(QStringLiteral("ozl"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
}

void TestMultiProGenerator::init()
{
    // The assignment deletes the folder of the row before. Files left by one row can therefore not
    // satisfy the checks of another.
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mOut = mDir->path();
}

// ---- which file ---------------------------------------------------------------------

void TestMultiProGenerator::outputFile_data()
{
    // The values of a row are streamed in the order of these columns, while QFETCH finds them by
    // name. A column added in the middle needs a value in each row.
    QTest::addColumn<LineTypes>("types");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const QString rawTitle = QStringLiteral(" * CAN-ID table + initialization for fixture - generated by ozl 1.0.0\n");
    const QString mpTitle = QStringLiteral(" * object dictionary + PGN/SPN table + CAN-ID table + initialization for "
                                           "fixture - generated by ozl 1.0.0\n");
    // Both settings belong together here. The rows below show that gen_uds.c also needs the V4
    // stack and a single line: with two lines the project gets gen_mp.c, on the classic stack
    // gen_rawcan.c.
    const Settings bootloader { { "uds_bl_setting", "1" }, { "udsserver_supported", "1" } };
    // Each of these rows exists once per stack, as the choice of file and the titles are the same
    // for both.
    for (const bool v4 : { false, true }) {
        const char* stack = v4 ? "V4" : "classic";
        QTest::addRow("raw CAN only, %s", stack)
            << LineTypes { 4 } << Settings() << v4 << "gen_rawcan.c"
            << QStringList { rawTitle, "#include <rawcan_rawcan.h>\n" } << QStringList { "mp_mp.h", "gen_indication.h" };
        QTest::addRow("two raw CAN lines, %s", stack)
            << LineTypes { 4, 4 } << Settings() << v4 << "gen_rawcan.c" << QStringList { rawTitle } << QStringList();
        QTest::addRow("raw CAN and J1939, %s", stack)
            << LineTypes { 4, 2 } << Settings() << v4 << "gen_mp.c" << QStringList { mpTitle, "#include <mp_mp.h>\n" }
            << QStringList { "rawcan_rawcan.h" };
        QTest::addRow("CANopen and J1939, %s", stack)
            << LineTypes { 5 } << Settings() << v4 << "gen_mp.c" << QStringList { "#include <gen_indication.h>\n" }
            << QStringList();
        // The value is a list separated by blanks. Of "  app.h   io/pins.h bad"name.h " the first
        // two names become includes, the repeated blanks give no empty include, and the name with
        // a quotation mark is dropped.
        QTest::addRow("application headers, %s", stack)
            << LineTypes { 4, 2 } << Settings { { "applicationheader", "  app.h   io/pins.h bad\"name.h " } } << v4
            << "gen_mp.c"
            << QStringList { "/* application header file(s) */\n#include <app.h>\n#include <io/pins.h>\n\n" }
            << QStringList { "#include <>", "bad" };
    }
    // The row's "1" replaces the "0" that applySettings() writes for the classic stack. Just the
    // prefix of the headers changes, from ico_ to icore_.
    QTest::newRow("classic core headers")
        << LineTypes { 4, 2 } << Settings { { "use_core_headers", "1" } } << false << "gen_mp.c"
        << QStringList { "#include <icore_commtask.h>\n#include <icore_cobhandler.h>\n#include <icore_queue.h>\n" }
        << QStringList { "ico_commtask" };
    QTest::newRow("classic stack headers")
        << LineTypes { 4, 2 } << Settings() << false << "gen_mp.c"
        << QStringList { "#include <ico_commtask.h>\n#include <ico_cobhandler.h>\n#include <ico_queue.h>\n" }
        << QStringList { "icore_" };
    // The classic stack has no combined lines: no sections, no raw CAN file.
    QTest::newRow("classic lines of types 6 and 7")
        << LineTypes { 6, 7 } << Settings() << false << "gen_mp.c" << QStringList { mpTitle }
        << QStringList { "_mapping_", "configuration of raw CAN", "od_description" };
    // The absent pieces make sure that the raw CAN line of the project leaves no trace in the
    // file: neither tables nor the header with the external declarations.
    QTest::newRow("UDS boot loader")
        << LineTypes { 4 } << bootloader << true << "gen_uds.c"
        << QStringList { " * Initialization for fixture - generated by ozl 1.0.0\n", "#include <core_common.h>\n",
                         "RET_T udsStackInit(void) {\n" }
        << QStringList { "icore_", "PGN Mapping", "configuration of raw CAN", "gen_extern_decl.h" };
    // A boot loader starts UDS alone.
    QTest::newRow("UDS boot loader of a CANopen and J1939 line")
        << LineTypes { 5 } << bootloader << true << "gen_uds.c" << QStringList { "udsStackInit_common(&udsServiceInitVars)" }
        << QStringList { "od_description", "serviceInitVars =", "j1939InitVars", "protType" };
    QTest::newRow("UDS boot loader setting of two lines")
        << LineTypes { 4, 2 } << bootloader << true << "gen_mp.c" << QStringList { "RET_T mpStackInit(\n" }
        << QStringList { "udsStackInit(void)" };
    QTest::newRow("UDS boot loader setting, classic")
        << LineTypes { 4 } << bootloader << false << "gen_rawcan.c" << QStringList { "RET_T rawcanStackInit(void)\n" }
        << QStringList();
    // The two stacks put the overwrite code into different functions: userOverwriteCobIdSettings()
    // on the classic stack, genLoadIndication() on V4. Both hold the section for the transmit
    // PDOs.
    QTest::newRow("COB-ID overwrite, classic")
        << LineTypes { 5 } << Settings { { "overwrite_predef", "1" } } << false << "gen_mp.c"
        << QStringList { "RET_T userOverwriteCobIdSettings(void)\n", "/* TxPDO COB IDs */" } << QStringList();
    QTest::newRow("COB-ID overwrite, V4")
        << LineTypes { 5 } << Settings { { "overwrite_predef", "1" } } << true << "gen_mp.c"
        << QStringList { "RET_T genLoadIndication(UNSIGNED8 subIndex)\n", "/* TxPDO COB IDs */" } << QStringList();
    // A project of one line normally calls the stack without a line number. With this setting it
    // gets the functions and the canLine argument of a project with several lines, and the short
    // form must be gone.
    QTest::newRow("one line in the multi-line form, V4")
        << LineTypes { 5 } << Settings { { "misc:generateML", "true" } } << true << "gen_mp.c"
        << QStringList { "RET_T mpStackInit_line0(UNSIGNED8 canLine);\n", "RET_T mpStackInit_finish(void);\n",
                         "coOdInitOdPtr(canLine, &od_assign[0], " }
        << QStringList { "coOdInitOdPtr(&od_assign[0]" };
    // The key is no project setting. outputFile() takes it out and creates a marker file in its
    // place.
    QTest::newRow("no stdlib include")
        << LineTypes { 4 } << Settings { { "test:no_stdlib", "1" } } << true << "gen_rawcan.c" << QStringList()
        << QStringList { "#include <stdlib.h>" };
}

void TestMultiProGenerator::outputFile()
{
    QFETCH(LineTypes, types);
    QFETCH(Settings, settings);
    QFETCH(bool, v4);
    QFETCH(QString, file);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    // remove() returns the number of keys taken out, so it serves as the test and also keeps the
    // key from reaching the project. The marker file must lie in the output folder before the run
    // starts.
    if (settings.remove(QStringLiteral("test:no_stdlib")))
        QVERIFY(writeFile(mOut + QStringLiteral("/no_stdlib_include.txt"), "\n"));
    ObjectDataBase db;
    QString error;
    QVERIFY2(buildProject(db, types, settings, v4, true, &error), qPrintable(error));
    const MpRun run = runMultiPro(db, v4, mOut);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    // A generator can finish without an error and still report parts it left out, so this is
    // checked on its own.
    QVERIFY2(run.leftOut.isEmpty(), qPrintable(run.leftOut.join(QLatin1Char('\n'))));
    QCOMPARE(run.progress.last(), 100);

    // Exactly one of the three files.
    for (const char* name : { "gen_mp.c", "gen_rawcan.c", "gen_uds.c" })
        QCOMPARE(run.files.contains(QLatin1String(name)), file == QLatin1String(name));
    // Reads the file the row names and not the first one found, as generatedText() would.
    const QString text = readFile(mOut + QLatin1Char('/') + file);
    QVERIFY(hasPieces(text, present, absent));

}

void TestMultiProGenerator::userHeader_data()
{
    QTest::addColumn<LineTypes>("types");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("lineFunction");

    QTest::newRow("neither setting") << LineTypes { 4, 2 } << Settings() << false << false;
    QTest::newRow("both settings 0")
        << LineTypes { 4, 2 } << Settings { { "overwrite_predef", "0" }, { "generate_string_defaults", "0" } } << false
        << false;
    QTest::newRow("overwrite on one line") << LineTypes { 4, 2 } << Settings { { "overwrite_predef", "0,1" } } << true << true;
    // The string defaults alone also cause the header, with the same prototypes as the overwrite.
    // The one with canLine is missing because the project has a single line.
    QTest::newRow("string defaults, one line")
        << LineTypes { 4 } << Settings { { "generate_string_defaults", "1" } } << true << false;
}

void TestMultiProGenerator::userHeader()
{
    QFETCH(LineTypes, types);
    QFETCH(Settings, settings);
    QFETCH(bool, written);
    QFETCH(bool, lineFunction);

    const QString header = mOut + QStringLiteral("/gen_user.h");
    // An old header must be replaced when the settings ask for one and deleted when they do not.
    // Without this file, a run that leaves old headers lying around would pass the rows that
    // expect none.
    QVERIFY(writeFile(header, "/* an old user header */\n"));
    // Both stacks write to the same folder. The classic run comes first and meets the old header,
    // the V4 run meets what the classic one left.
    for (const bool v4 : { false, true }) {
        ObjectDataBase db;
        QVERIFY(buildProject(db, types, settings, v4));
        const MpRun run = runMultiPro(db, v4, mOut);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        // File and include have to agree: an include without the file would not compile, and a
        // file without the include would have no effect.
        QCOMPARE(QFile::exists(header), written);
        QCOMPARE(generatedText(mOut).contains(QLatin1String("#include <gen_user.h>\n")), written);
        // Empty if the header does not exist, so the comparisons below expect false in that case
        // without a branch.
        const QString text = readFile(header);
        QCOMPARE(text.contains(QLatin1String("RET_T userOverwriteCobIdSettings(void);\n")), written);
        QCOMPARE(text.contains(QLatin1String("RET_T userOverwriteCobIdSettingsLine(UNSIGNED8 canLine);\n")), lineFunction);
        // Both stacks keep a blank line between the includes and the prototypes.
        QCOMPARE(text.contains(QLatin1String("#include <co_canopen.h>\n\n/* prototype for function to overwrite")), written);
        // Checks the end of the file, which covers the last prototype and the closing include
        // guard, so nothing may follow them.
        QCOMPARE(text.endsWith(QLatin1String("RET_T userOverwriteStringDefaultvalues(void);\n\n#endif /* GEN_USER */\n")),
                 written);
    }
}

// ---- raw CAN tables ---------------------------------------------------------------------

void TestMultiProGenerator::rawCanTables_data()
{
    // Names one of the projects that rawCanTables() builds. "transmitOnly" and "identifiers" are
    // known there; any other text, such as "empty", gives a raw CAN line without identifiers.
    QTest::addColumn<QString>("project");
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    for (const bool v4 : { false, true }) {
        const char* stack = v4 ? "V4" : "classic";
        // 0x181 appears as 385 in table names and values. As the project has two lines, the names
        // carry the line ("l1_tx_mapping_385", "rawcanConfig_l1"), while the single line of the
        // next project has no such suffix. Without receive identifiers the configuration holds two
        // zeros and no receive table exists.
        QTest::addRow("transmit only on line 1, %s", stack)
            << "transmitOnly" << v4
            << QStringList { "static RAWCAN_TR_CONFIG_T\trawcanTransmitConfig_l1[1] = {\n    {\n"
                             "\t385u, /* CANID number 0x0181 */ \n\t&l1_tx_mapping_385[0], \n"
                             "\t20u, /* cycletime in ms */ \n\t0u, /* inhibit time in ms */ \n"
                             "\t1u /* number of mappings */\n    }\n};\n",
                             "RAWCAN_CONFIG_T  rawcanConfig_l1 = {\n\t&rawcanTransmitConfig_l1[0],\n\t1, \n\t0, \n\t0, \n};\n" }
            << QStringList { "rawcanReceiveConfig_l1" };
        // The extended-frame bit stays part of the identifier; an identifier
        // without data elements points to no table, and the number of
        // mappings is that of the rows of the table.
        QTest::addRow("identifiers, %s", stack)
            << "identifiers" << v4
            << QStringList { "\t536871203u, /* CANID number 0x20000123 */ \n\t0u, /*  RX ignore mask */ \n"
                             "\t&rx_mapping_536871203[0], \n",
                             "\t2047u, /* CANID number 0x07ff */ \n\t0u, /*  RX ignore mask */ \n\tNULL, /* no mappings */\n",
                             "\t&tx_mapping_385[0], \n", "\t2u /* number of mappings */\n",
                             "RAWCAN_CONFIG_T  rawcanConfig = {\n\t&rawcanTransmitConfig[0],\n\t1, \n"
                             "\t&rawcanReceiveConfig[0], \n\t2, \n};\n",
                             "(INTEGER16)-5 ", "(INTEGER8)-40 " }
            << QStringList { "mapping_2047", "5u /* number of mappings */", "(INTEGER16)-5u", "(INTEGER8)-40u" };
    }
    // The 500 ms given for the received identifier 0x20000123 become a field of its row on V4. The
    // classic structure has no such field, so the next row expects no mention of it.
    QTest::newRow("receive monitoring time, V4")
        << "identifiers" << true << QStringList { "\t500u, /* monitoring time in ms (0 .. acyclic) */ \n" } << QStringList();
    QTest::newRow("no receive monitoring time, classic")
        << "identifiers" << false << QStringList() << QStringList { "monitoring time" };
    // A raw CAN project without identifiers has nothing to configure on the
    // classic stack; the V4 stack gets an empty configuration.
    QTest::newRow("no identifiers, classic")
        << "empty" << false << QStringList() << QStringList { "RAWCAN_CONFIG_T", "rawcanInitVars", "rawcanStackInit_common(" };
    // The four zeros stand for no transmit table, its count, no receive table and its count.
    QTest::newRow("no identifiers, V4")
        << "empty" << true << QStringList { "RAWCAN_CONFIG_T  rawcanConfig = {\n\t0, \n\t0, \n\t0, \n\t0, \n};\n" }
        << QStringList();
}

void TestMultiProGenerator::rawCanTables()
{
    QFETCH(QString, project);
    QFETCH(bool, v4);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    ObjectDataBase db;
    ProjectBuilder p(db);
    if (project == QLatin1String("transmitOnly")) {
        p.line(0, LineKind::J1939).line(1, LineKind::RawCan).canId(1, Tx, 0x181, QStringLiteral("Valve"), { TestSpn::managed(0, 6) }, 20);
    } else if (project == QLatin1String("identifiers")) {
        // Type 3 is INTEGER16 and type 2 INTEGER8, the signed types that the defaults below need.
        // 0x20000000 | 0x123 is 536871203 in the generated text, and the extended bit is part of
        // the table's name too.
        p.line(0, LineKind::RawCan)
            .general(QStringLiteral("init_static_variables"), QStringLiteral("1"))
            .canId(0, Tx, 0x181, QStringLiteral("Valve"), { TestSpn::managed(0, 6), TestSpn::managed(0, 3) })
            .canId(0, Rx, 0x20000000u | 0x123u, QStringLiteral("Pump"), { TestSpn::managed(0, 2) }, 500)
            .canId(0, Rx, 0x7FF, QStringLiteral("Empty"), {});
        // The steps below read these identifiers back from the database, so a builder error is
        // reported here, where its cause is still clear.
        QVERIFY2(p.ok(), qPrintable(p.error()));
        // Signed defaults, and a mapping count that no longer matches the elements.
        ObjectDataBase::DataElement element;
        // Elements count from 1, so 2 is the INTEGER16 behind the first one. The element is read,
        // changed in one field and stored under the same key, which keeps its other values.
        QVERIFY(db.getDataElementData(0, 0x181, Tx, 2, element));
        element.defaultvalue = QStringLiteral("-5");
        QVERIFY(db.addDataElement(0, 0x181, Tx, 2, element));
        QVERIFY(db.getDataElementData(0, 0x20000123u, Rx, 1, element));
        element.defaultvalue = QStringLiteral("-40");
        QVERIFY(db.addDataElement(0, 0x20000123u, Rx, 1, element));
        // The record goes back with a count of 5 although the identifier has two elements. The
        // generated file has to say 2, the number of rows the table really holds; a 5 would let
        // the stack read behind its end.
        ObjectDataBase::CANID record;
        QVERIFY(db.getCANIDData(0, 0x181, Tx, record));
        record.id = 0x181;
        record.direction = Tx;
        record.mappingcount = 5;
        QVERIFY(db.addCANID(0, 0x181, record));
    } else {
        p.line(0, LineKind::RawCan);
    }
    // With no settings of its own the project gets the two basic ones, which select the stack and
    // the new initialisation structures.
    applySettings(p, Settings(), v4);
    QVERIFY2(p.ok(), qPrintable(p.error()));

    const MpRun run = runMultiPro(db, v4, mOut);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    const QString text = generatedText(mOut);
    QVERIFY(hasPieces(text, present, absent));
}

// ---- stack initialisation ----------------------------------------------------------------

void TestMultiProGenerator::stackInit_data()
{
    QTest::addColumn<LineTypes>("types");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // With CAN FD the initialisation functions take the mode of the lines as a further argument.
    // The rows with and without this setting compare the two signatures.
    const Settings fd { { "canfd_supported", "1" } };
    // The generated function tests the caller's protocol for each line with a mask and returns
    // RET_NOT_INITIALIZED if the line's own bit is missing. After that it calls one function per
    // line, with the line number as a constant.
    QTest::newRow("V4, CANopen and J1939 lines")
        << LineTypes { 1, 2 } << Settings() << true
        << QStringList { "    if ((pProtType[0] & CORE_PROT_TYPE_CANOPEN) != CORE_PROT_TYPE_CANOPEN) {\n"
                         "        return(RET_NOT_INITIALIZED);\n    }\n"
                         "    if ((pProtType[1] & CORE_PROT_TYPE_J1939) != CORE_PROT_TYPE_J1939) {\n",
                         "        retVal = mpStackInit_line0(0);\n", "        retVal = mpStackInit_line1(1);\n",
                         "RET_T mpStackInit_line1(\n\tUNSIGNED8 canLine\n\t)\n{\n" }
        << QStringList { "pModes" };
    // On V4 each line function gets the whole pModes array. The classic stack, further down, hands
    // over the single element of the line.
    QTest::newRow("V4, CAN FD")
        << LineTypes { 1, 4 } << fd << true
        << QStringList { ",        BOOL_T *pModes\n    )\n", "        retVal = mpStackInit_line1(1, pModes);\n",
                         "RET_T mpStackInit_line1(\n\tUNSIGNED8 canLine\n\t, BOOL_T *pModes\n    )\n",
                         "            commonInitVars.fdMode[CAN_LINE] = pModes[CAN_LINE];\n" }
        << QStringList();
    // The combined lines test their own protocols.
    QTest::newRow("V4, lines of types 6 and 7")
        << LineTypes { 6, 7 } << Settings() << true
        << QStringList { "    if ((commonInitVars.protocolType[canLine] & CORE_PROT_TYPE_RAWCAN) == CORE_PROT_TYPE_RAWCAN) {\n"
                         "        retVal = rawcanStackInit_line(canLine, &rawcanConfig_l1);\n",
                         "        retVal = j1939StackInit_line(canLine, &j1939Config_l1);\n" }
        << QStringList { "[CAN_LINE] & CORE_PROT_TYPE" };
    // A project of raw CAN lines alone uses the rawcanStackInit names throughout, also for the
    // functions per line, and nothing called mpStackInit may appear.
    QTest::newRow("V4, two raw CAN lines")
        << LineTypes { 4, 4 } << Settings() << true
        << QStringList { "RET_T rawcanStackInit_common(const RAWCAN_SERVICE_INIT_VAL_T *initVars);\n"
                         "RET_T rawcanStackInit_line0(UNSIGNED8 canLine);\nRET_T rawcanStackInit_line1(UNSIGNED8 canLine);\n"
                         "RET_T rawcanStackInit_finish(void);\n",
                         "        retVal = rawcanStackInit_line1(1);\n", "RET_T rawcanStackInit_finish(void)\n{\n    /*\n"
                         "     * Currently the function is empty" }
        << QStringList { "mpStackInit" };
    // The checks follow one line's values from the caller's arrays into its function: pProtType[1]
    // and pModes[1] arrive as protType and fdMode, and fdMode then decides whether the USDO
    // servers are started.
    QTest::newRow("classic, CANopen and J1939 lines, CAN FD")
        << LineTypes { 1, 2 } << fd << false
        << QStringList { "    retVal = mpStackInit_common(pLoadFunction, pProtType, pModes);\n",
                         "        retVal = mpStackInit_line1(1, pProtType[1], pModes[1]);\n",
                         "RET_T mpStackInit_line1(\n\tUNSIGNED8 canLine,\n\tMP_PROTOCOL_TYPE_T protType,\n\tBOOL_T fdMode\n    )\n",
                         "    /* initialize usdo server(s) */\n    if (fdMode == CO_TRUE) {\n" }
        << QStringList();
    // Lines the classic stack has no initialisation for get none, and none
    // is called.
    QTest::newRow("classic, lines of types 6 and 2")
        << LineTypes { 6, 2 } << Settings() << false
        << QStringList { "/* init line 0 */\n\n/* init line 1 */\nRET_T mpStackInit_line1(\n" }
        << QStringList { "mpStackInit_line0" };
    // A raw CAN line without identifiers returns RET_OK.
    QTest::newRow("classic, raw CAN lines without identifiers")
        << LineTypes { 4, 4 } << Settings { { "test:empty", "1" } } << false
        << QStringList { "RET_T mpStackInit_line1(\n\tUNSIGNED8 canLine\n    )\n{\nRET_T retVal = RET_OK;\n    (void)canLine;\n"
                         "    return(retVal);\n}\n",
                         "    retVal = mpStackInit_common();\n" }
        << QStringList { "rawcanStackInit_common(", "rawcanStackInit_line(" };
    QTest::newRow("classic, one line of CANopen and J1939")
        << LineTypes { 5 } << Settings() << false
        << QStringList { "RET_T retVal;\nMP_PROTOCOL_TYPE_T protType;\n", "#ifdef CANOPEN_SUPPORTED\n",
                         "        coOdInitOdPtr(&od_assign[0], 10, od_description, 18, NULL, &od_data_variables);\n",
                         "#ifdef J1939_SUPPORTED\n\tretVal = j1939StackInit_common(&j1939InitVars);\n",
                         "        /* initialize NMT slave */ \n        retVal = coNmtInit(0u);\n" }
        << QStringList();
    // A single J1939 line on the classic stack ends right after the common part, so the call for
    // the line itself must not appear.
    QTest::newRow("classic, one J1939 line")
        << LineTypes { 2 } << Settings() << false
        << QStringList { "    CO_HANDLE_WATCHDOG\n    return(RET_OK);\n}\n" } << QStringList { "j1939StackInit_line" };
    // Every line's objects start behind those of the lines below it, as the
    // tables hold them.
    QTest::newRow("classic, object offsets")
        << LineTypes { 2, 1, 5 } << Settings { { "test:objects on line 0", "1" } } << false
        << QStringList { "    coOdInitOdPtr(canLine, &od_assign[1], 10, od_description, 18, NULL, &od_data_variables);\n",
                         "        coOdInitOdPtr(canLine, &od_assign[11], 10, od_description, 18, NULL, &od_data_variables);\n" }
        << QStringList();
    QTest::newRow("classic, CiA 510 server on a J1939 line")
        << LineTypes { 2, 1 } << Settings { { "test:objects on line 0", "1" }, { "j1939:cia510serversupport", "0x1" } } << false
        << QStringList { "    coOdInitOdPtr(canLine, &od_assign[0], 1, od_description, 1, NULL, &od_data_variables);\n",
                         "#include <j1939_cam11_cam21.h>\n#include <ico_odaccess.h>\n" }
        << QStringList();
    // NMT and LSS read the line's own element of the NMT master list.
    QTest::newRow("classic, NMT master per line")
        << LineTypes { 1, 5 } << Settings { { "nmtmaster", "1,0" }, { "lss_supported", "1" } } << false
        << QStringList { "    /* initialize LSS Master */\n    retVal = coLssMasterInit(canLine);\n",
                         "    /* initialize NMT master */ \n    retVal = coNmtInit(canLine, 1u);\n",
                         "        /* initialize LSS Slave */\n        retVal =  coLssInit(canLine);\n",
                         "        /* initialize NMT slave */ \n        retVal = coNmtInit(canLine, 0u);\n" }
        << QStringList();
    // The numbers in these calls come from the objects that stackInit() adds for "test:services".
    // The project has two lines, so each call but the routing carries canLine.
    QTest::newRow("classic, CANopen services")
        << LineTypes { 1, 2 } << Settings { { "test:services", "1" } } << false
        << QStringList { "    retVal = coSdoServerInit(canLine, 2u);\n", "    retVal = coSdoServerInit(canLine, 3u);\n",
                         "    /* initialize sdo clients(s) */\n    retVal = coSdoClientInit(canLine, 1u);\n",
                         "    retVal = coEmcyConsumerInit(canLine, 0u);\n",
                         "    retVal = coTimeInit(canLine, CO_TRUE, CO_FALSE);\n",
                         "    /* initialize PDO routing */ \n    retVal = coPdoNetworkRouting();\n" }
        << QStringList();
}

void TestMultiProGenerator::stackInit()
{
    QFETCH(LineTypes, types);
    QFETCH(Settings, settings);
    QFETCH(bool, v4);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    // Keys that start with "test:" steer this function. They are removed before the project is
    // built, because applySettings() would store them as general settings.
    const bool empty = settings.remove(QStringLiteral("test:empty"));
    const bool objectsOnLine0 = settings.remove(QStringLiteral("test:objects on line 0"));
    const bool services = settings.remove(QStringLiteral("test:services"));
    // buildProject() calls the lambda before it returns, so capturing the local flags by reference
    // is enough.
    auto more = [&](ProjectBuilder& p) {
        if (objectsOnLine0)
            p.object(0, 0x2100, QStringLiteral("J1939 side"), CANopen::Variable, 5,
                     { { QStringLiteral("Value"), 5, QStringLiteral("rw"), QStringLiteral("0") } });
        // Each object stands for one expected call. 0x1201 and 0x1202 give SDO servers 2 and 3,
        // 0x1280 gives client 1, and 0x1028 without sub-indices gives 0 EMCY consumers. The TIME
        // COB-ID 0x40000100 has bit 30 (producer) set and bit 31 (consumer) clear, hence CO_TRUE,
        // CO_FALSE. 0x1F2C brings the PDO routing, and 0x1600 is given once more, now with 0
        // mapped entries.
        if (services)
            p.object(0, 0x1201, QStringLiteral("SDO server 2"), CANopen::Record, 0x22,
                     { { QString(), 5, QStringLiteral("ro"), QStringLiteral("2") } })
                .object(0, 0x1202, QStringLiteral("SDO server 3"), CANopen::Record, 0x22,
                        { { QString(), 5, QStringLiteral("ro"), QStringLiteral("2") } })
                .object(0, 0x1280, QStringLiteral("SDO client 1"), CANopen::Record, 0x22,
                        { { QString(), 5, QStringLiteral("ro"), QStringLiteral("3") } })
                .object(0, 0x1012, QStringLiteral("TIME COB-ID"), CANopen::Variable, 7,
                        { { QString(), 7, QStringLiteral("rw"), QStringLiteral("0x40000100") } })
                .object(0, 0x1028, QStringLiteral("EMCY consumers"), CANopen::Array, 7, {})
                .object(0, 0x1F2C, QStringLiteral("Routing"), CANopen::Array, 7,
                        { { QString(), 5, QStringLiteral("ro"), QStringLiteral("1") },
                          { QString(), 7, QStringLiteral("rw"), QStringLiteral("0") } })
                .object(0, 0x1600, QStringLiteral("RPDO 1 mapping"), CANopen::Record, 0x21,
                        { { QString(), 5, QStringLiteral("rw"), QStringLiteral("0") } });
    };
    ObjectDataBase db;
    QString error;
    // "test:empty" keeps the lines but leaves out their content, so the generator sees raw CAN
    // lines without identifiers.
    QVERIFY2(buildProject(db, types, settings, v4, !empty, &error, more), qPrintable(error));

    const MpRun run = runMultiPro(db, v4, mOut);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    const QString text = generatedText(mOut);
    QVERIFY(hasPieces(text, present, absent));
}

// ---- whole runs ---------------------------------------------------------------------

void TestMultiProGenerator::compiles_data()
{
    QTest::addColumn<LineTypes>("types");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("v4");

    // Covers each of the six line types alone and a choice of their combinations in both orders of
    // size. The name of a pair becomes part of the row's name.
    const QList<QPair<const char*, LineTypes>> projects {
        { "1", { 1 } }, { "2", { 2 } }, { "4", { 4 } }, { "5", { 5 } }, { "6", { 6 } }, { "7", { 7 } },
        { "1+2", { 1, 2 } }, { "4+2", { 4, 2 } }, { "4+4", { 4, 4 } }, { "5+4", { 5, 4 } }, { "6+2", { 6, 2 } },
        { "7+1", { 7, 1 } }, { "2+4+7", { 2, 4, 7 } },
    };
    for (const bool v4 : { false, true }) {
        for (const auto& [name, types] : projects)
            QTest::addRow("%s, %s", name, v4 ? "V4" : "classic") << types << Settings() << v4;
        const char* stack = v4 ? "V4" : "classic";
        // CAN FD changes the parameters of the generated functions, so it is tried on several
        // lines, on a combined line and on a raw CAN line, which use different functions.
        QTest::addRow("4+2 with CAN FD, %s", stack) << LineTypes { 4, 2 } << Settings { { "canfd_supported", "1" } } << v4;
        QTest::addRow("5 with CAN FD, %s", stack) << LineTypes { 5 } << Settings { { "canfd_supported", "1" } } << v4;
        QTest::addRow("4 with CAN FD, %s", stack) << LineTypes { 4 } << Settings { { "canfd_supported", "1" } } << v4;
        QTest::addRow("2+4 with CiA 510 server, %s", stack)
            << LineTypes { 2, 4 } << Settings { { "j1939:cia510serversupport", "1" } } << v4;
        QTest::addRow("4+2 with UDS server, %s", stack)
            << LineTypes { 4, 2 } << Settings { { "udsserver_supported", "1" }, { "udsserver_version", "5" } } << v4;
        QTest::addRow("5 with UDS client, %s", stack) << LineTypes { 5 } << Settings { { "udsclient_supported", "1" } } << v4;
        QTest::addRow("5 with COB-ID overwrite, %s", stack) << LineTypes { 5 } << Settings { { "overwrite_predef", "1" } } << v4;
        QTest::addRow("1+2 with COB-ID overwrite of line 0, %s", stack)
            << LineTypes { 1, 2 } << Settings { { "overwrite_predef", "1,0" } } << v4;
        // The list settings have one element per line, as the project has two. The services are
        // put into one row, since they all just have to compile next to each other.
        QTest::addRow("1+5 with ISO-TP and LSS, %s", stack)
            << LineTypes { 1, 5 }
            << Settings { { "isotp_connection_cnt", "2" }, { "lss_supported", "1" }, { "nmtmaster", "1,2" },
                          { "co_ml_ms", "1,1" }, { "event_led", "1" } }
            << v4;
    }
    // The older initialisation form of the classic stack, for lines without CANopen.
    for (const auto& [name, types] : QList<QPair<const char*, LineTypes>> { { "2", { 2 } }, { "4", { 4 } }, { "4+2", { 4, 2 } } })
        QTest::addRow("%s, classic, old init structures", name) << types << Settings { { "new_init_structure", "0" } } << false;
    // One line in the multi-line form.
    QTest::newRow("5 with generateML, V4") << LineTypes { 5 } << Settings { { "misc:generateML", "true" } } << true;
    QTest::newRow("7 with generateML, V4") << LineTypes { 7 } << Settings { { "misc:generateML", "true" } } << true;
    QTest::newRow("4 UDS boot loader, V4")
        << LineTypes { 4 } << Settings { { "uds_bl_setting", "1" }, { "udsserver_supported", "1" } } << true;
    QTest::newRow("4 UDS boot loader of structure version 5 with a UDS client, V4")
        << LineTypes { 4 }
        << Settings { { "uds_bl_setting", "1" }, { "udsserver_supported", "1" }, { "udsserver_version", "5" },
                      { "udsclient_supported", "1" } }
        << true;
    QTest::newRow("5 UDS boot loader with CAN FD, V4")
        << LineTypes { 5 } << Settings { { "uds_bl_setting", "1" }, { "udsserver_supported", "1" }, { "canfd_supported", "1" } }
        << true;
}

void TestMultiProGenerator::compiles()
{
    QFETCH(LineTypes, types);
    QFETCH(Settings, settings);
    QFETCH(bool, v4);

    // The multi-protocol files take every variable they refer to from the
    // generated headers; gen_objdict.c of a CANopen line from the
    // application's own header.
    const bool objectDictionaryOnly = types == LineTypes { 1 };
    // Must be set before the run, as the name goes into the generated includes. The header itself
    // is written further down.
    if (objectDictionaryOnly)
        settings.insert(QStringLiteral("applicationheader"), QStringLiteral("app.h"));
    ObjectDataBase db;
    QString error;
    QVERIFY2(buildProject(db, types, settings, v4, true, &error), qPrintable(error));
    const QString log = runGeneration(db, mOut);
    if (objectDictionaryOnly)
        QVERIFY(writeFile(mOut + QStringLiteral("/app.h"), "#include <co_datatype.h>\nextern UNSIGNED16 setpoint0;\n"));

    // Taken from the folder and not from a fixed list, so every C file that the run wrote gets
    // compiled.
    const QStringList sources = QDir(mOut).entryList({ QStringLiteral("*.c") }, QDir::Files, QDir::Name);
    const bool multiProtocol = sources.contains(QStringLiteral("gen_mp.c")) || sources.contains(QStringLiteral("gen_rawcan.c"))
                               || sources.contains(QStringLiteral("gen_uds.c"));
    QVERIFY2(!sources.isEmpty(), qPrintable(log));
    // One line of plain CANopen or plain J1939 gets the files of its own protocol and none of the
    // multi-protocol ones. A single raw CAN line is no such case, as it gets gen_rawcan.c.
    const bool single = types.size() == 1 && (types.first() == 1 || types.first() == 2);
    // With two bool values != means that exactly one holds, so both a missing multi-protocol file
    // and one too many are caught.
    QVERIFY2(multiProtocol != single, qPrintable(sources.join(QLatin1Char(' '))));
    for (const QString& source : sources) {
        QString message;
        // Checks syntax and types of each file by itself. Symbols that no file defines do not show
        // here; links() finds those.
        QVERIFY2(CCompiler::run(cFlags(mOut, settings) << QStringLiteral("-fsyntax-only") << mOut + QLatin1Char('/') + source, &message),
                 qPrintable(source + QStringLiteral(":\n") + message));
    }
}

void TestMultiProGenerator::links_data()
{
    QTest::addColumn<LineTypes>("types");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("v4");

    // The rows hold no expected calls, as links() derives them from the line types. A new row
    // therefore has to stay within the settings that links() knows: CAN FD and the multi-line
    // form.
    QTest::newRow("J1939, raw CAN and both, V4") << LineTypes { 2, 4, 7 } << Settings() << true;
    QTest::newRow("J1939, raw CAN and both with CAN FD, V4")
        << LineTypes { 2, 4, 7 } << Settings { { "canfd_supported", "1" } } << true;
    QTest::newRow("two raw CAN lines, V4") << LineTypes { 4, 4 } << Settings() << true;
    QTest::newRow("one raw CAN line, V4") << LineTypes { 4 } << Settings() << true;
    QTest::newRow("one line of J1939 and raw CAN, V4") << LineTypes { 7 } << Settings() << true;
    QTest::newRow("CANopen and J1939 with raw CAN and CANopen, V4") << LineTypes { 5, 4, 1 } << Settings() << true;
    QTest::newRow("CANopen and raw CAN with J1939, V4") << LineTypes { 6, 2 } << Settings() << true;
    QTest::newRow("one line of CANopen and J1939, V4") << LineTypes { 5 } << Settings() << true;
    QTest::newRow("one line of CANopen and raw CAN, V4") << LineTypes { 6 } << Settings() << true;
    QTest::newRow("one line of CANopen and J1939 in the multi-line form, V4")
        << LineTypes { 5 } << Settings { { "misc:generateML", "true" } } << true;
    QTest::newRow("one line of J1939 and raw CAN in the multi-line form, V4")
        << LineTypes { 7 } << Settings { { "misc:generateML", "true" } } << true;
    QTest::newRow("CANopen and J1939 with CANopen and CAN FD, V4")
        << LineTypes { 5, 1 } << Settings { { "canfd_supported", "1" } } << true;
    QTest::newRow("CANopen and J1939 with CANopen and CAN FD, classic")
        << LineTypes { 5, 1 } << Settings { { "canfd_supported", "1" } } << false;
    QTest::newRow("one line of CANopen and J1939 with CAN FD, classic")
        << LineTypes { 5 } << Settings { { "canfd_supported", "1" } } << false;
    QTest::newRow("J1939, raw CAN and both, classic") << LineTypes { 2, 4, 7 } << Settings() << false;
    QTest::newRow("J1939, raw CAN and both with CAN FD, classic")
        << LineTypes { 2, 4, 7 } << Settings { { "canfd_supported", "1" } } << false;
    QTest::newRow("two raw CAN lines, classic") << LineTypes { 4, 4 } << Settings() << false;
    QTest::newRow("one raw CAN line, classic") << LineTypes { 4 } << Settings() << false;
    QTest::newRow("CANopen and J1939 with raw CAN and CANopen, classic") << LineTypes { 5, 4, 1 } << Settings() << false;
    QTest::newRow("one line of CANopen and J1939, classic") << LineTypes { 5 } << Settings() << false;
}

void TestMultiProGenerator::links()
{
    QFETCH(LineTypes, types);
    QFETCH(Settings, settings);
    QFETCH(bool, v4);

    // The variables of the SPNs, data elements and objects are those of
    // gen_var_decl.c.
    ObjectDataBase db;
    QString error;
    QVERIFY2(buildProject(db, types, settings, v4, true, &error), qPrintable(error));
    const QString log = runGeneration(db, mOut);

    // What the stack must be started with, from the project's lines: the
    // common parts first and then line by line (several lines), or each
    // protocol with its line (one line). The classic stack starts no line
    // of types 6 and 7, and its combined line starts J1939 first.
    const bool rawCanOnly = std::all_of(types.cbegin(), types.cend(), [](int t) { return t == 4; });
    // One line can also have the multi-line form on V4, and its common parts are then started in
    // front as well.
    const bool multiLine = types.size() > 1 || (v4 && settings.value(QStringLiteral("misc:generateML")) == QLatin1String("true"));
    QStringList protocols;
    QStringList common { QStringLiteral("common") };
    QStringList commonParts;
    QStringList perLine;
    auto commonPart = [&](const QString& call) {
        if (!multiLine)
            perLine << call;
        else if (!commonParts.contains(call))
            commonParts << call;
    };
    for (int line = 0; line < types.size(); ++line) {
        const int type = types.at(line);
        // Builds the mask of a line from 1 for CANopen, 2 for J1939 and 4 for raw CAN. The types {
        // 2, 4, 7 } become 2, 4 and 6. The generated code compares these with the protocol of each
        // line and refuses to start if a bit is missing.
        protocols << QString::number((includesCanopen(type) ? 1 : 0) | (includesJ1939(type) ? 2 : 0)
                                     | (includesRawCan(type) ? 4 : 0));
        // Comes after the mask has been added, because the array is indexed by line: a line that
        // is not started still needs its place, or the masks of later lines would move up.
        if (!v4 && (type == 6 || type == 7))
            continue;
        const int reported = multiLine ? line : 0;
        // The CANopen services with the values of the line's objects. With
        // CAN FD line 0 is started in the FD mode; the V4 stack has no SDO
        // server for the other lines, since the project counts none.
        QStringList canopen;
        if (includesCanopen(type)) {
            const bool fd = settings.value(QStringLiteral("canfd_supported")) == QLatin1String("1");
            canopen << QStringLiteral("od %1 4096..%2").arg(reported).arg(0x2000 + line);
            if (fd && line == 0)
                canopen << QStringLiteral("coUsdoServerInit %1").arg(reported);
            else if (!fd || !v4)
                canopen << QStringLiteral("coSdoServerInit %1").arg(reported);
            canopen << QStringLiteral("coErrorCtrlInit %1 heartbeat %2 consumers 0").arg(reported).arg(1000 + line)
                    << QStringLiteral("coSyncInit %1 0x80").arg(reported)
                    << QStringLiteral("coPdoTransmitInit %1 1 type 254 inhibit %2 event 0 map 1").arg(reported).arg(100 + line)
                    << QStringLiteral("coPdoReceiveInit %1 1 type 255 inhibit 0 event 0 map 1").arg(reported)
                    << QStringLiteral("coNmtInit %1").arg(reported);
        }
        const QStringList j1939 { QStringLiteral("j1939 line %1").arg(reported) };
        if (includesCanopen(type))
            commonPart(QStringLiteral("canopen common"));
        // CANopen comes before J1939, except on a combined line in the classic form for several
        // lines. This condition and the one below the J1939 part are exact opposites for a CANopen
        // line, so its services are added once, before or after.
        if (includesCanopen(type) && (v4 || !multiLine || !includesJ1939(type)))
            perLine << canopen;
        if (includesJ1939(type)) {
            commonPart(QStringLiteral("j1939 common"));
            perLine << j1939;
        }
        if (includesCanopen(type) && !v4 && multiLine && includesJ1939(type))
            perLine << canopen;
        if (includesRawCan(type)) {
            commonPart(QStringLiteral("rawcan common"));
            // The numbers are the identifiers in decimal, each with its count of mappings. The
            // received ones are expected in ascending order, 0x7F0 + line before the extended one.
            perLine << QStringLiteral("rawcan line %1 tx %2/2 rx %3/0 rx %4/1")
                           .arg(reported)
                           .arg(0x181 + line)
                           .arg(0x7F0 + line)
                           .arg(0x20000000u | (0x18FF0000u + line));
        }
    }
    // The common parts start in the order CANopen, J1939, raw CAN.
    for (const char* part : { "canopen common", "j1939 common", "rawcan common" }) {
        // commonParts is in the order in which the lines needed the parts. Going through the fixed
        // order here puts it right: with { 2, 4, 7 } and { 5, 4, 1 } the result does not depend on
        // which line came first.
        if (commonParts.contains(QLatin1String(part)))
            common << QLatin1String(part);
    }
    const QStringList expected = common + perLine + QStringList { QStringLiteral("result 0") };

    // Picks the file to link, and stays empty if the run wrote none, so that the next check can
    // show the run's messages.
    const QString source = generatedText(mOut).isEmpty() ? QString()
                           : QFile::exists(mOut + QStringLiteral("/gen_mp.c")) ? QStringLiteral("gen_mp.c")
                                                                               : QStringLiteral("gen_rawcan.c");
    QVERIFY2(!source.isEmpty(), qPrintable(log));
    QStringList link = cFlags(mOut, settings);
    // The masks go into link_main.c as the initialiser of its protocol array, for example {2,4,6}.
    link << QStringLiteral("-DOZL_USE_GENERATED_VARIABLES")
         << QStringLiteral("-DMAIN_PROTOCOLS={%1}").arg(protocols.join(QLatin1Char(',')));
    if (rawCanOnly)
        link << QStringLiteral("-DMAIN_RAWCAN");
    // Selects the prototypes with pModes. They must match the generated definition, since C does
    // not compare the parameters of functions across sources when linking.
    if (settings.value(QStringLiteral("canfd_supported")) == QLatin1String("1"))
        link << QStringLiteral("-DMAIN_FD");
    const QString program = mOut + QStringLiteral("/stack");
    link << mOut + QLatin1Char('/') + source << mOut + QStringLiteral("/gen_var_decl.c")
         << kSources + QStringLiteral("/stub_stack.c") << kSources + QStringLiteral("/link_main.c") << QStringLiteral("-o")
         << program;
    QString message;
    QVERIFY2(CCompiler::run(link, &message), qPrintable(message));

    QProcess run;
    run.start(program, {});
    // Also returns false if the program did not start or takes longer than 30 seconds.
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitCode(), 0);
    const QStringList calls = QString::fromLocal8Bit(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // QCOMPARE names just the first difference of two lists, which says little about a changed
    // order, so both are printed in full first.
    if (calls != expected)
        qWarning().noquote() << "calls:" << calls.join(QLatin1String(" | ")) << "\nexpected:" << expected.join(QLatin1String(" | "));
    QCOMPARE(calls, expected);
}

void TestMultiProGenerator::declaresObjectVariables_data()
{
    QTest::addColumn<LineTypes>("types");
    QTest::addColumn<bool>("v4");
    for (const bool v4 : { false, true }) {
        const char* stack = v4 ? "V4" : "classic";
        QTest::addRow("CANopen and J1939, %s", stack) << LineTypes { 5 } << v4;
        QTest::addRow("CANopen and raw CAN, %s", stack) << LineTypes { 6 } << v4;
        QTest::addRow("CANopen, J1939 and raw CAN, %s", stack) << LineTypes { 1, 2, 4 } << v4;
        QTest::addRow("CANopen and J1939 with CANopen and raw CAN, %s", stack) << LineTypes { 5, 6 } << v4;
    }
}

// gen_mp.c points to the application variables of the objects: the
// generated headers it includes declare each of them, with the type its
// pointer table has, and gen_var_decl.c defines them.
void TestMultiProGenerator::declaresObjectVariables()
{
    QFETCH(LineTypes, types);
    QFETCH(bool, v4);

    ObjectDataBase db;
    QString error;
    // Adds the record to the CANopen lines and leaves the others as they are. It runs inside
    // buildProject(), after the lines and the setpoints exist.
    const auto more = [&types](ProjectBuilder& p) {
        for (int line = 0; line < types.size(); ++line) {
            if (includesCanopen(types.at(line)) && !addApplicationVariables(p.database(), quint8(line)))
                return;
        }
    };
    QVERIFY2(buildProject(db, types, Settings(), v4, true, &error, more), qPrintable(error));
    const QString log = runGeneration(db, mOut);
    const QString mp = readFile(mOut + QStringLiteral("/gen_mp.c"));
    QVERIFY2(!mp.isEmpty(), qPrintable(log));
    const QString declarations = readFile(mOut + QStringLiteral("/gen_extern_decl.h"));
    const bool objectTables = mp.contains(QLatin1String("od_description"));
    QCOMPARE(objectTables, v4 || std::any_of(types.cbegin(), types.cend(), [](int t) { return t == 1 || t == 5; }));
    if (objectTables) {
        // u24_0 is the plain variable of sub-index 3. table0[10] shows that $s was replaced by the
        // entry's own sub-index.
        QVERIFY2(mp.contains(QLatin1String("&(u24_0)")) && mp.contains(QLatin1String("&(table0[10])")), qPrintable(mp));
        // The strings are declared with the size of their entry, for example 8 for text0. The
        // table has no length here, since its elements come from separate entries; its definition
        // has to fix it.
        QVERIFY2(hasPieces(declarations,
                           { "extern UNSIGNED16\tsetpoint0;", "extern UNSIGNED8\tflag0;", "extern INTEGER24\ti24_0;",
                             "extern UNSIGNED24\tu24_0;", "extern REAL32\tr32_0;", "extern UNSIGNED64\tu64_0;",
                             "extern UNSIGNED48\ttod0;", "extern char\ttext0[8];", "extern UNSIGNED8\toctets0[4];",
                             "extern char\tutf0[6];", "extern UNSIGNED8\ttable0[];" },
                           {}),
                 qPrintable(declarations));
    }
    QString message;
    // Compiling gen_mp.c also compares types: a declaration that does not fit the pointer table it
    // is used in shows up here.
    QVERIFY2(CCompiler::run(cFlags(mOut) << QStringLiteral("-fsyntax-only") << mOut + QStringLiteral("/gen_mp.c"), &message),
             qPrintable(message));
    QVERIFY2(CCompiler::run(cFlags(mOut) << QStringLiteral("-DOZL_USE_GENERATED_VARIABLES") << QStringLiteral("-fsyntax-only")
                                         << mOut + QStringLiteral("/gen_var_decl.c"),
                            &message),
             qPrintable(message));
    // The highest element in use is table0[11], so the definition needs 12 elements, counted from
    // 0.
    if (objectTables)
        QVERIFY2(readFile(mOut + QStringLiteral("/gen_var_decl.c")).contains(QLatin1String("UNSIGNED8\ttable0[12];")),
                 qPrintable(readFile(mOut + QStringLiteral("/gen_var_decl.c"))));
}

void TestMultiProGenerator::oldInitStructures_data()
{
    QTest::addColumn<LineTypes>("types");
    QTest::addColumn<bool>("v4");
    QTest::addColumn<bool>("refused");

    // On the classic stack the old structures are refused as soon as CANopen and J1939 are both
    // started, whether on one line or on two. The rows after these show that raw CAN with J1939
    // and the V4 stack are not affected.
    QTest::newRow("CANopen and J1939, classic") << LineTypes { 5 } << false << true;
    QTest::newRow("CANopen with J1939, classic") << LineTypes { 1, 2 } << false << true;
    QTest::newRow("raw CAN with J1939, classic") << LineTypes { 4, 2 } << false << false;
    // The classic stack starts no line of CANopen and raw CAN.
    QTest::newRow("CANopen and raw CAN, classic") << LineTypes { 6 } << false << false;
    QTest::newRow("CANopen and J1939, V4") << LineTypes { 5 } << true << false;
}

void TestMultiProGenerator::oldInitStructures()
{
    QFETCH(LineTypes, types);
    QFETCH(bool, v4);
    QFETCH(bool, refused);

    const QString file = mOut + QStringLiteral("/gen_mp.c");
    // The text serves as a mark: if it is still there after the run, the generator did not touch
    // the file.
    QVERIFY(writeFile(file, "/* the file of an earlier run */\n"));
    ObjectDataBase db;
    QVERIFY(buildProject(db, types, Settings { { "new_init_structure", "0" } }, v4));
    const MpRun run = runMultiPro(db, v4, mOut);
    // The message has to name the setting and the value it needs, so the check looks for that part
    // and leaves the rest of the wording open.
    QCOMPARE(run.error.contains(QLatin1String("\"new_init_structure\" = 1")), refused);
    // A refused run leaves the earlier file as it was.
    QCOMPARE(readFile(file) == QLatin1String("/* the file of an earlier run */\n"), refused);
}

void TestMultiProGenerator::mixedExample()
{
    // The J1939 and raw CAN example generates completely with the console program.
    const QString project = mOut + QStringLiteral("/mixed_example.pxap");
    // The example is copied because the console program writes its files next to the project, and
    // the source folder must stay unchanged.
    QVERIFY(QFile::copy(TestPaths::sourceDir() + QStringLiteral("/examples/mixed_example.pxap"), project));
    // A copy takes over the permissions of its source, which may be read-only. This makes the
    // project writable whatever they were.
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    QProcess cli;
    cli.setWorkingDirectory(mOut);
    // Needs the console program to be built already; it is started as a separate process, so this
    // is the one test here that goes through its command line.
    cli.start(TestPaths::binaryDir() + QStringLiteral("/bin/ozl_cli"), { QStringLiteral("-project"), project });
    QVERIFY(cli.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(cli.readAllStandardOutput());
    // The exit code has a meaning just after a normal end, so the status is tested first. The
    // program's output is shown if either fails.
    QVERIFY2(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0, qPrintable(out));
    for (const char* name : { "gen_mp.c", "gen_define.h", "gen_extern_decl.h", "gen_var_decl.c", "gen_indices.h" })
        QVERIFY2(QFile::exists(mOut + QLatin1Char('/') + QLatin1String(name)), name);
    // The PGN tables of this project belong into gen_mp.c, so the file of a plain J1939 project
    // must not appear beside it.
    QVERIFY(!QFile::exists(mOut + QStringLiteral("/gen_pgn.c")));
    QString message;
    QVERIFY2(CCompiler::run(cFlags(mOut) << QStringLiteral("-fsyntax-only") << mOut + QStringLiteral("/gen_mp.c"), &message),
             qPrintable(message));
}

// No window system is needed, so the test also runs where there is no display. The moc file is
// included below because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestMultiProGenerator)
#include "tst_multiprogenerator.moc"
