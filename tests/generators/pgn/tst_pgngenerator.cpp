#include "ccompiler.h"
#include "pgnfixture.h"
#include "pgn/pgngenerator.h"
#include "pgn/pgngeneratorv4.h"
#include "testpaths.h"

#include "abstractgenerator.h"
#include "codewriter.h"
#include "generatorregistry.h"
#include "objectdatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace PgnFixture;

using Settings = QMap<QString, QString>;

namespace {

const QString kStub = TestPaths::stackStubDir();
const QString kTestSources = TestPaths::sourceDir() + QStringLiteral("/tests/generators/pgn");

// The compiler flags with the stand-in's structures of the project's
// initialisation form.
QStringList stubFlags(const QString& folder, ObjectDataBase& db)
{
    // The setting is read back from the database, so the project has to be built before the flags
    // are asked for. Flags taken earlier could select structures that differ from the ones the
    // generated code initialises, and the compile would fail for that reason alone.
    QStringList flags = CCompiler::flags({ folder });
    if (db.getGeneralSetting(QStringLiteral("new_init_structure")) == QLatin1String("1"))
        flags << QStringLiteral("-DSTUB_NEW_INIT_STRUCTURE");
    return flags;
}

QString readFile(const QString& path)
{
    // Text mode turns CRLF into a plain line feed, so the multi-line patterns of the tests match
    // on platforms with either line ending. A file that can't be opened gives a null string, which
    // the caller then sees as missing text.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Runs a generator of the registry the way the generation run does.
bool runGenerator(GeneratorKind kind, bool v4, ObjectDataBase* db, const QString& folder, QString* error,
                  QStringList* warnings = nullptr)
{
    GeneratorRequest request;
    request.kind = kind;
    request.v4 = v4;
    // The registry picks the class from kind and form together; a null result is reported as an
    // error of its own, before the pointer is used.
    std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
    if (!generator) {
        *error = QStringLiteral("generator not registered");
        return false;
    }
    generator->mHasJ1939 = true;
    // Database, folder, base name and node have to be set before start. The base name comes back
    // in the results: the head of gen_pgn.c says "for fixture", and the DBC test opens
    // fixture.dbc.
    generator->setDatabase(db);
    generator->setOutputDirectory(folder);
    generator->setBaseName(QStringLiteral("fixture"));
    generator->setNode(0);
    if (!generator->checkOutputWritable()) {
        *error = QStringLiteral("output not writable");
        return false;
    }
    QList<int> progress;
    // A direct connection runs the lambda in the thread that emits the signal. No event loop turns
    // here, so a queued call would still be waiting when the list is examined. The list is read
    // only after waitForFinished, when the job no longer appends to it.
    QObject::connect(generator.get(), &AbstractGenerator::progress, generator.get(),
                     [&progress](quint8 value) { progress << value; }, Qt::DirectConnection);
    if (generator->start() != 0) {
        *error = QStringLiteral("start refused");
        return false;
    }
    generator->waitForFinished();
    if (generator->hasGeneratorError()) {
        *error = generator->generatorErrorText();
        return false;
    }
    // Besides the absence of an error, the last progress value has to be 100. A job that stops
    // early without reporting an error is caught by this check.
    if (progress.isEmpty() || progress.last() != 100) {
        *error = QStringLiteral("job did not report its end");
        return false;
    }
    // Appends to the list, so that several generator runs with the same list collect their
    // warnings in run order.
    if (warnings)
        *warnings << generator->warnings();
    return true;
}

// Builds the project (with the V4 headers when asked) and runs the
// generators into `folder`.
bool generateProject(ObjectDataBase& db, const Project& project, bool v4, const QString& folder,
                     const QList<GeneratorKind>& kinds, QString* error, QStringList* warnings = nullptr)
{
    // The V4 setting is written only once the project has been built, and the short circuit skips
    // it for the classic form. A failure of either step ends with the same error text.
    if (!build(db, project)
        || (v4 && !db.setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("V4")))) {
        *error = QStringLiteral("project not built");
        return false;
    }
    for (const GeneratorKind kind : kinds) {
        // The generators share one database and run in the order of the list, so a later one sees
        // what an earlier one changed there, such as the address claim that the PGN run adds. The
        // first failure ends the run and leaves its reason in error.
        if (!runGenerator(kind, v4, &db, folder, error, warnings))
            return false;
    }
    return true;
}

// A generator whose section writers run in the test's thread on a file.
template<class Generator>
QString writeSections(ObjectDataBase& db, const QString& folder, bool declare)
{
    // Calls the section writers in a fixed order without starting a job, so the returned text
    // holds just these sections and no file head. Variables come before the mapping tables that
    // point at them, and the tables before the configurations that name them, which is the order C
    // needs for its declarations.
    Generator generator;
    generator.setDatabase(&db);
    generator.setOutputDirectory(folder);
    // More than one node makes the names carry a line suffix or prefix, such as j1939Config_l1.
    // The same value goes into the member and into the writers, since both have to agree on the
    // form.
    const bool multiLine = db.getNodes().size() > 1;
    generator.mMultiLine = multiLine;
    // Puts the address claim PGN into the database. It has to happen before the sections are
    // written, because they take their PGNs and SPNs from there.
    if (declare)
        generator.declareIdentify(true);
    generator.readSafetySupport();
    CodeWriter writer;
    generator.setWriter(&writer);
    generator.writeManagedVariables(multiLine);
    generator.writeMappingTables(multiLine);
    generator.writeTxPgnConfig(multiLine);
    generator.writeRxPgnConfig(multiLine);
    generator.writeNamePgnConfig(multiLine);
    generator.writeJ1939Config(multiLine);
    generator.writeStackInit(multiLine);
    return writer.text();
}

// Small projects for the text cases, by name.
void smallProject(ObjectDataBase& db, const QString& name)
{
    // QVERIFY returns only from the function it stands in. A failure here or in the lambda below
    // marks the test as failed but doesn't stop the caller, which therefore has to ask
    // currentTestFailed after this call.
    QVERIFY(db.createNewDataBase());
    // Adds one PGN and its SPNs. The trailing parameters are plain numbers in the order
    // multi-source count, trailer format, assurance type, assurance size, safety flag; to set a
    // late one, the earlier ones have to be given too, as the safety project does with four zeros
    // before its 1.
    auto addPgn = [&db](quint8 line, quint8 direction, quint32 number, const QList<Spn>& spns, quint8 multiSource = 0,
                        quint8 trailer = 0, quint8 assurance = 0, quint8 size = 0, quint8 safe = 0) {
        ObjectDataBase::PGN record;
        record.name = QStringLiteral("group");
        record.number = number;
        record.direction = direction;
        record.priority = 3;
        record.multisourceaddress = multiSource;
        record.FD_TrailerFormat = trailer;
        record.FD_AssuranceType = assurance;
        record.FD_AssuranceDataSize = size;
        record.issafe = safe;
        QVERIFY(db.addPGN(line, number, record));
        quint8 pos = 1;
        for (const Spn& s : spns) {
            ObjectDataBase::SPN spn;
            // Positions count from 1 in list order, so the order of the braces in a project below
            // is the order of the SPNs in the message.
            spn.pos = pos++;
            spn.name = s.name;
            spn.datatype = s.type;
            spn.spnnumber = s.number;
            spn.implementation = s.implementation;
            spn.varname = s.var;
            spn.bitsize = s.bitsize;
            spn.defaultvalue = s.defaultValue;
            QVERIFY(db.addSPN(line, number, direction, s.number, spn));
        }
    };
    // Name and default value keep what Spn starts with; the expected "not available" values of the
    // section cases arise without a default being given here.
    auto spn = [](quint32 number, quint16 type, quint8 implementation, const QString& var = QString(), quint16 bitsize = 0) {
        Spn s;
        s.number = number;
        s.type = type;
        s.implementation = implementation;
        s.var = var;
        s.bitsize = bitsize;
        return s;
    };
    db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2"));
    db.setGeneralSetting(QStringLiteral("init_static_variables"), QStringLiteral("1"));

    if (name == QLatin1String("managed")) {
        addPgn(0, Tx, 65226, { spn(1, 5, 0), spn(2, 101, 0) });
    } else if (name == QLatin1String("managedNoInit")) {
        db.setGeneralSetting(QStringLiteral("init_static_variables"), QStringLiteral("0"));
        addPgn(0, Tx, 65226, { spn(1, 5, 0), spn(2, 101, 0) });
    } else if (name == QLatin1String("bothDirections")) {
        // PGN and SPN number are equal in both directions, so only the direction tells the two
        // entries apart. A generator that looked up variables by number alone would let both
        // tables point at the same one.
        addPgn(0, Rx, 65280, { spn(190, 5, 0) });
        addPgn(0, Tx, 65280, { spn(190, 5, 0) });
    } else if (name == QLatin1String("rawCanSigned")) {
        db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("4"));
        ObjectDataBase::CANID id;
        id.name = QStringLiteral("frame");
        id.direction = Rx;
        // The identifier 0x123 is 291 in decimal, and the element sits at position 1, hence the
        // key comment 291:1 in the expected text.
        QVERIFY(db.addCANID(0, 0x123, id));
        ObjectDataBase::DataElement element;
        element.name = QStringLiteral("offset");
        element.datatype = 2;
        element.implementation = 0;
        element.defaultvalue = QStringLiteral("-5");
        QVERIFY(db.addDataElement(0, 0x123, Rx, 1, element));
    } else if (name == QLatin1String("signedJ1939")) {
        addPgn(0, Rx, 65100, { spn(10, 3, 0) });
    } else if (name == QLatin1String("applicationVariables")) {
        // Mixes implementation 2, where the project names the application's variable, with
        // implementation 0, where the generator supplies one in the mv_ arrays. The names cover
        // the cases for writing an address: a scalar, a 16-bit value, an array, and a name that
        // already starts with an asterisk.
        addPgn(0, Rx, 256, { spn(1, 5, 2, QStringLiteral("speed")), spn(2, 6, 2, QStringLiteral("speed16")),
                             spn(3, 120, 2, QStringLiteral("text"), 64), spn(4, 6, 2, QStringLiteral("*pointer")),
                             spn(5, 101, 0), spn(6, 117, 0) });
    } else if (name == QLatin1String("dynamic")) {
        db.setJ1939Setting(QStringLiteral("dynsupport"), QStringLiteral("1"));
        addPgn(0, Tx, 65262, { spn(110, 5, 2, QStringLiteral("temp")) });
        addPgn(0, Rx, 65263, { spn(111, 5, 2, QStringLiteral("level")) });
    } else if (name == QLatin1String("onlyClaim")) {
        // nothing but the address claim
    } else if (name == QLatin1String("canFd")) {
        db.setGeneralSetting(QStringLiteral("canfd_supported"), QStringLiteral("1"));
        db.setGeneralSetting(QStringLiteral("new_init_structure"), QStringLiteral("1"));
        // Trailer format 3, assurance type 2 and size 4 are values with a known name in the
        // expected text. The receive PGN below has 9 and 7, for which both names have to come out
        // as INVALID_VALUE.
        addPgn(0, Tx, 65262, { spn(110, 5, 2, QStringLiteral("temp")) }, 0, 3, 2, 4);
        addPgn(0, Rx, 65263, { spn(111, 5, 2, QStringLiteral("level")) }, 0, 9, 7, 0);
    } else if (name == QLatin1String("multiSource")) {
        addPgn(0, Rx, 65270, { spn(102, 6, 0), spn(105, 6, 2, QStringLiteral("temp")) }, 3);
    } else if (name == QLatin1String("safety")) {
        db.setJ1939Setting(QStringLiteral("safetysupport"), QStringLiteral("1"));
        addPgn(0, Tx, 65300, { spn(1, 5, 2, QStringLiteral("safe")) }, 0, 0, 0, 0, 1);
        addPgn(0, Tx, 65301, { spn(2, 5, 2, QStringLiteral("plain")) });
    } else if (name == QLatin1String("claimWithReserved")) {
        // A reserved bit another writer left in the address claim.
        addPgn(0, Tx, 60928, {});
        // Stored under SPN number 0. The V4 case that uses this project expects nine data pointers
        // and no tenth for this record.
        ObjectDataBase::SPN record;
        record.pos = 20;
        record.datatype = 1;
        record.implementation = 0;
        QVERIFY(db.addSPN(0, 60928, Tx, 0, record));
    } else if (name == QLatin1String("claimDefault")) {
        // 0x1FF is 511, one bit too wide for the 8-bit SPN 2841. The sections case expects 255,
        // which is what the low eight bits hold, and no 511 in the text.
        db.setJ1939Setting(QStringLiteral("function"), QStringLiteral("0x1FF"));
    } else if (name.startsWith(QLatin1String("address"))) {
        // The name carries its own parameters as address:lines:start. "address:2:0x80,0x81" gives
        // two lines and the list "0x80,0x81", while "address:1:" leaves the start address empty.
        const QStringList parts = name.split(QLatin1Char(':'));
        db.setJ1939Setting(QStringLiteral("startaddress"), parts.value(2));
        if (parts.value(1) == QLatin1String("2")) {
            // The second node is what turns the output into the multi-line form, because
            // writeSections decides by the number of nodes.
            db.addNode(1, ObjectDataBase::NODE_DATA_T());
            db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("2"));
        }
    } else {
        // A mistyped name in a data row fails here instead of testing an empty project.
        QFAIL(qPrintable(QStringLiteral("unknown project ") + name));
    }
}

// A DBC reader of our own, for what the J1939 DBC holds: per message
// identifier (29 bits) its DLC and, per SPN (the signal's SPN attribute),
// the signal's name, start bit and length.
struct DbcSignal
{
    QString name;
    int start = 0;
    int length = 0;
};
struct DbcMessage
{
    QString name;
    int dlc = 0;
    QMap<quint32, DbcSignal> spns;
};

QMap<quint32, DbcMessage> readDbc(const QString& text, QString* error)
{
    // The patterns are anchored at both ends and accept just the shape expected of the generator.
    // For signals this means little-endian order (@1), factor 1 and offset 0, so a decoded raw
    // number can be compared with the packed value without scaling.
    static const QRegularExpression message(QStringLiteral("^BO_ (\\d+) ([A-Za-z_][A-Za-z0-9_]*): (\\d+) \\w+$"));
    static const QRegularExpression signal(
        QStringLiteral("^ SG_ ([A-Za-z_][A-Za-z0-9_]*) : (\\d+)\\|(\\d+)@1[+-] \\(1,0\\) \\[0\\|0\\] \"\" \\w+$"));
    static const QRegularExpression spn(QStringLiteral("^BA_ \"SPN\" SG_ (\\d+) (\\w+) (\\d+);$"));
    QMap<quint32, DbcMessage> messages;
    // An SPN attribute stands on a line of its own and names its signal by message identifier and
    // signal name. Signals wait here until that line is read; one without the attribute doesn't
    // reach the result.
    QMap<QString, DbcSignal> pending; // "<id> <name>" -> signal
    quint32 current = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("BO_ "))) {
            const QRegularExpressionMatch m = message.match(line);
            if (!m.hasMatch()) {
                *error = QStringLiteral("unreadable message line: ") + line;
                return {};
            }
            current = m.captured(1).toUInt();
            // In a DBC file, bit 31 of the identifier marks an extended frame and is no part of
            // the 29 bits: 0x98FF1000 becomes 0x18FF1000. The raw number stays in current, because
            // the SPN lines repeat it in that form and the pending key has to match them.
            if (messages.contains(current & 0x1FFFFFFFu)) {
                *error = QStringLiteral("message twice: ") + line;
                return {};
            }
            DbcMessage& entry = messages[current & 0x1FFFFFFFu];
            entry.name = m.captured(2);
            entry.dlc = m.captured(3).toInt();
        } else if (line.startsWith(QLatin1String(" SG_ "))) {
            const QRegularExpressionMatch m = signal.match(line);
            if (!m.hasMatch()) {
                *error = QStringLiteral("unreadable signal line: ") + line;
                return {};
            }
            pending.insert(QStringLiteral("%1 %2").arg(current).arg(m.captured(1)),
                           DbcSignal { m.captured(1), m.captured(2).toInt(), m.captured(3).toInt() });
        } else if (line.startsWith(QLatin1String("BA_ \"SPN\" SG_ "))) {
            const QRegularExpressionMatch m = spn.match(line);
            const QString key = m.captured(1) + QLatin1Char(' ') + m.captured(2);
            // A failed match yields empty captures, so building the key first does no harm; this
            // check rejects the line before the key is used for the result. It also rejects an
            // attribute that comes ahead of its signal.
            if (!m.hasMatch() || !pending.contains(key)) {
                *error = QStringLiteral("SPN of no signal: ") + line;
                return {};
            }
            messages[m.captured(1).toUInt() & 0x1FFFFFFFu].spns.insert(m.captured(3).toUInt(), pending.value(key));
        }
    }
    return messages;
}

// The PGN of a 29-bit identifier (PDU1 without its destination address).
quint32 pgnOfIdentifier(quint32 id)
{
    // The shift drops the source address and the mask keeps 18 bits, without the priority.
    // 0x18FF1000 gives 0xFF10. 0x18EEFF00 first gives 0xEEFF; since 0xEE is below 0xF0, the low
    // byte is a destination address and is cleared, leaving 0xEE00, which is 60928.
    quint32 pgn = (id >> 8) & 0x3FFFFu;
    if (((pgn >> 8) & 0xFFu) < 0xF0u)
        pgn &= 0x3FF00u;
    return pgn;
}

// `length` bits from `start` of little-endian data.
quint64 decodeBits(const QByteArray& data, int start, int length)
{
    quint64 value = 0;
    for (int b = 0; b < length && b < 64; ++b) {
        // Bit 0 is the lowest bit of the first byte. With start 12 and length 4 the loop reads the
        // upper half of byte 1, and bit 12 becomes bit 0 of the value. Bits behind the end of the
        // data count as zero, and a length above 64 is cut.
        const int bit = start + b;
        if (bit / 8 < data.size() && (quint8(data.at(bit / 8)) >> (bit % 8)) & 1u)
            value |= quint64(1) << b;
    }
    return value;
}

} // namespace

// Slots come in pairs: the one ending in _data fills a table, and its partner runs once per row.
// The names and types given to QFETCH have to equal those of addColumn, since they are matched
// only at run time.
class TestPgnGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void generatedFilesCompileAndConfigureStack_data();
    void generatedFilesCompileAndConfigureStack();
    void sections_data();
    void sections();
    void declareIdentify_data();
    void declareIdentify();
    void addressClaimIsSavedWithProject_data();
    void addressClaimIsSavedWithProject();
    void fileHead_data();
    void fileHead();
    void stackInitComplete_data();
    void stackInitComplete();
    void dbcDecodesWhatIsPacked_data();
    void dbcDecodesWhatIsPacked();
};

void TestPgnGenerator::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(QFile::exists(kStub + QStringLiteral("/j1939_j1939.h")), qPrintable(kStub));
}

void TestPgnGenerator::generatedFilesCompileAndConfigureStack_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<bool>("v4");
    QTest::newRow("single line, classic") << QStringLiteral("single") << false;
    QTest::newRow("single line, V4") << QStringLiteral("single") << true;
    QTest::newRow("two lines, CAN FD, dynamic, multi-source, safety, UDS, classic") << QStringLiteral("multi") << false;
    QTest::newRow("two lines, CAN FD, dynamic, multi-source, safety, UDS, V4") << QStringLiteral("multi") << true;
}

void TestPgnGenerator::generatedFilesCompileAndConfigureStack()
{
    QFETCH(QString, project);
    QFETCH(bool, v4);
    const Project definition = PgnFixture::project(project);
    ObjectDataBase db;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.path();
    QString error;
    // The three kinds are needed together: gen_pgn.c includes gen_define.h and gen_extern_decl.h,
    // and gen_var_decl.c is compiled and linked beside it below.
    QVERIFY2(generateProject(db, definition, v4, out, { GeneratorKind::Define, GeneratorKind::Pgn, GeneratorKind::ExtDecl },
                             &error),
             qPrintable(error));

    const QStringList flags = stubFlags(out, db);
    QString message;
    // Checking the syntax of both files before linking ties a compile error to the generated file
    // that has it.
    QVERIFY2(CCompiler::run(flags + QStringList { QStringLiteral("-fsyntax-only"), out + QStringLiteral("/gen_pgn.c") }, &message),
             qPrintable(message));
    QVERIFY2(CCompiler::run(flags + QStringList { QStringLiteral("-fsyntax-only"), out + QStringLiteral("/gen_var_decl.c") }, &message),
             qPrintable(message));

    // Linked with the stack stand-in, the tables configure the fixture's
    // parameter groups with their SPNs and variables, one variable each.
    QStringList link = flags;
    link << QStringLiteral("-DOZL_USE_GENERATED_VARIABLES");
    if (definition.general.value(QStringLiteral("canfd_supported")).toInt() > 0)
        link << QStringLiteral("-DSTUB_CAN_FD");
    if (usesUds(definition))
        link << QStringLiteral("-DSTUB_UDS");
    const QString program = out + QStringLiteral("/stack");
    link << out + QStringLiteral("/gen_pgn.c") << out + QStringLiteral("/gen_var_decl.c")
         << kTestSources + QStringLiteral("/stub_stack.c") << kTestSources + QStringLiteral("/link_main.c")
         << QStringLiteral("-o") << program;
    QVERIFY2(CCompiler::run(link, &message), qPrintable(message));

    QProcess run;
    run.start(program, {});
    // A program that doesn't start, hangs for 30 seconds or crashes fails here or at the exit
    // check, before its output is compared. The output is complete when read, because the process
    // has ended.
    QVERIFY(run.waitForFinished(30000));
    const QString dump = QString::fromLocal8Bit(run.readAllStandardOutput());
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(dump));
    const QString expected = expectedStackDump(definition, v4);
    // Compares the whole dump, so a surplus entry is noticed just like a missing or wrong one.
    QVERIFY2(dump == expected, qPrintable(QStringLiteral("got:\n%1\nexpected:\n%2").arg(dump, expected)));
}

void TestPgnGenerator::sections_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // Most cases are added once per form, with the form appended to the row name to keep the names
    // distinct. Cases whose expectation exists in one form only, or differs as a whole, follow
    // after the loop.
    for (const bool v4 : { false, true }) {
        const QString stack = v4 ? QStringLiteral(", V4") : QStringLiteral(", classic");
        auto row = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(QLatin1String(name) + stack)); };

        // "Not available" is written as all bits set within the SPN's own size, not that of its
        // variable: the 8-bit SPN gives 255, while the 3-bit one, also stored in an UNSIGNED8,
        // gives 7.
        row("managed values: not available, with key comment")
            << QStringLiteral("managed") << v4
            << QStringList { QStringLiteral("static UNSIGNED8\tmv_u8["),
                             QStringLiteral("\t(UNSIGNED8)255u /* 65226:1 */,\n\t(UNSIGNED8)7u /* 65226:2 */};\n") }
            << QStringList();
        // With the initialisers switched off, the array is only declared, and the text has to
        // contain the section that sets the address claim values at run time.
        row("managed values without initialiser")
            << QStringLiteral("managedNoInit") << v4
            << QStringList { QStringLiteral("static UNSIGNED32\tmv_u32[1];\n"),
                             QStringLiteral("\n\t/* initilization of managed variables for address claiming */ \n") }
            << QStringList { QStringLiteral("(UNSIGNED8)255u") };
        // The receive table takes mv_u8[0]. The transmit table must not point at the same element,
        // or receiving the PGN would overwrite the value to be sent.
        row("same SPN in both directions gets two variables")
            << QStringLiteral("bothDirections") << v4
            << QStringList { QStringLiteral("= {\n\t(UNSIGNED8)255u /* 65280:190 */,\n"),
                             QStringLiteral("\t(UNSIGNED8)255u /* 65280:190 */};\n"),
                             v4 ? QStringLiteral("static UNSIGNED8 * rx_mapping_65280_data[] = {\n\t&mv_u8[0]\n")
                                : QStringLiteral("rx_mapping_65280[] = {\n\t{ &mv_u8[0], 8u, 190u,") }
            << QStringList { v4 ? QStringLiteral("static UNSIGNED8 * tx_mapping_65280_data[] = {\n\t&mv_u8[0]\n")
                                : QStringLiteral("tx_mapping_65280[] = {\n\t{ &mv_u8[0], 8u, 190u,") };
        row("signed raw CAN element")
            << QStringLiteral("rawCanSigned") << v4
            << QStringList { QStringLiteral("static INTEGER8\tmv_i8[1]= {\n\t(INTEGER8)-5 /* 291:1 */};\n"),
                             QStringLiteral("/* canid 291/0x0123 frame */\n"), QStringLiteral("{ &mv_i8[0], ") }
            << QStringList { QStringLiteral("J1939_CONFIG_T"), QStringLiteral("addrTrCfg") };
        // All 16 bits set read as -1 in a signed variable. V4 keeps its data pointers in one array
        // of UNSIGNED8 pointers and so needs a cast, whereas the classic table takes the address
        // as it is.
        row("signed J1939 SPN has its own variable")
            << QStringLiteral("signedJ1939") << v4
            << QStringList { QStringLiteral("static INTEGER16\tmv_i16[1]= {\n\t(INTEGER16)-1 /* 65100:10 */};\n"),
                             v4 ? QStringLiteral("\t(UNSIGNED8 *)&mv_i16[0]\n") : QStringLiteral("{ &mv_i16[0], 16u, 10u, CORE_DTYPE_I16 }") }
            << QStringList();
        // A scalar gets an ampersand, an array such as text none, and *pointer is passed on as
        // written; the two forbidden strings guard the last two. In V4, data pointers and mapping
        // rows are separate arrays, so the rows are checked on their own: type 101 appears with 3
        // bits and type 117 with 19 bits in a U32.
        row("application variables and references")
            << QStringLiteral("applicationVariables") << v4
            << (v4 ? QStringList { QStringLiteral("\t&speed,\n"), QStringLiteral("\t(UNSIGNED8 *)&speed16,\n"),
                                   QStringLiteral("\t(UNSIGNED8 *)text,\n"), QStringLiteral("\t(UNSIGNED8 *)*pointer,\n"),
                                   QStringLiteral("\t&mv_u8["), QStringLiteral("\t(UNSIGNED8 *)&mv_u32["),
                                   QStringLiteral("{ 3, 0u, 64u, CORE_DTYPE_STRING_NULL }"),
                                   QStringLiteral("{ 5, 0u, 3u, CORE_DTYPE_U3 }"), QStringLiteral("{ 6, 0u, 19u, CORE_DTYPE_U32 }"),
                                   QStringLiteral("/* PGN 256/0x0100 group */\n") }
                : QStringList { QStringLiteral("{ &speed, 8u, 1u, CORE_DTYPE_U8 }"), QStringLiteral("{ text, 64u, 3u, CORE_DTYPE_STRING_NULL }"),
                                QStringLiteral("{ *pointer, 16u, 4u, CORE_DTYPE_U16 }"), QStringLiteral("u, 5u, CORE_DTYPE_U3 }"),
                                QStringLiteral("/* PGN 256/0x0100 group */\n") })
            << QStringList { QStringLiteral("&text"), QStringLiteral("&*pointer") };
        // With dynamic support a mapping row ends in one more value, 0u, and the tables lose their
        // constant qualifier. For V4 the PGN configuration tables are checked as well.
        row("dynamic tables are not constant")
            << QStringLiteral("dynamic") << v4
            << (v4 ? QStringList { QStringLiteral("static J1939_MAPPING_T tx_mapping_65262[]"), QStringLiteral(" CORE_DTYPE_U8, 0u }"),
                                   QStringLiteral("static  J1939_PGN_CONFIG_T\tjPgnReceiveConfig[J1939_RECEIVE_PGN_CFG_CNT]= {\n"),
                                   QStringLiteral("static J1939_PGN_CONFIG_T\tjPgnTransmitConfig[J1939_TRANSMIT_PGN_CNT] = {\n"),
                                   QStringLiteral("static  J1939_PGN_CONFIG_T\taddrTrCfg = {\n") }
                   : QStringList { QStringLiteral("static J1939_MAPPING_T tx_mapping_65262[]"), QStringLiteral(" CORE_DTYPE_U8, 0u }") })
            << QStringList { QStringLiteral("CONST J1939_MAPPING_T") };
        row("address claim only: no transmit table")
            << QStringLiteral("onlyClaim") << v4
            << QStringList { QStringLiteral("J1939_CONFIG_T  j1939Config = {\n\t0, \n\tJ1939_TRANSMIT_PGN_CNT, \n\t0, \n"),
                             QStringLiteral("/*  J1939 device Identifiy information (NAME PGN) */\n"),
                             v4 ? QStringLiteral("\t&tx_mapping_60928_data[0],\n\t9u, /* number of mappings */\n")
                                : QStringLiteral("\t&tx_mapping_60928[0],\n") }
            << QStringList { QStringLiteral("jPgnTransmitConfig"), QStringLiteral("jPgnReceiveConfig"),
                             v4 ? QStringLiteral("J1939_MAPPING_T tx_mapping_60928") : QStringLiteral("tx_mapping_60928_data") };
        row("CAN FD assurance lines")
            << QStringLiteral("canFd") << v4
            << QStringList { QStringLiteral("\tJ1939_ATF_MANU_FUNC_SAFETY_32,\n\tJ1939_ADT_MANU_FUNC_SAFETY,\n\t4u\n"),
                             QStringLiteral("\tINVALID_VALUE,\n\tINVALID_VALUE,\n\t0u\n"),
                             QStringLiteral("\tJ1939_ATF_SAE_NONE,\n\tJ1939_ADT_NONE,\n\t0\n"),
                             QStringLiteral("\tBOOL_T *pModes\n"), QStringLiteral("\t\tcommonInitVars.fdMode[0] = pModes[0];\n") }
            << QStringList();
        // Both PGNs are in the project, but only 65301, added without the safety flag, may appear
        // in this file. 65300 is searched for as a bare number, so a comment that mentions it
        // would fail the case too.
        row("safety PGNs belong to the safety file")
            << QStringLiteral("safety") << v4
            << QStringList { QStringLiteral("tx_mapping_65301") }
            << QStringList { QStringLiteral("65300") };
        row("address claim value cut to its array")
            << QStringLiteral("claimDefault") << v4
            << QStringList { QStringLiteral("\t(UNSIGNED8)255u /* 60928:2841 */") }
            << QStringList { QStringLiteral("511") };
        // A number without suffix gets a u, so 0x80 becomes 0x80u, while the next row makes sure
        // that 128U isn't turned into 128Uu. An empty setting is written as 254u, the J1939 null
        // address.
        row("start address gets its suffix") << QStringLiteral("address:1:0x80") << v4
            << QStringList { QStringLiteral("\t&addrTrCfg,\n\t0x80u \n};\n") } << QStringList();
        row("start address with suffix keeps it") << QStringLiteral("address:1:128U") << v4
            << QStringList { QStringLiteral("\t128U \n") } << QStringList { QStringLiteral("128Uu") };
        row("missing start address is the null address") << QStringLiteral("address:1:") << v4
            << QStringList { QStringLiteral("\t&addrTrCfg,\n\t254u \n") } << QStringList();
        row("start address list per line") << QStringLiteral("address:2:0x80,0x81") << v4
            << QStringList { QStringLiteral("\t&addrTrCfg_l0,\n\t0x80u \n"), QStringLiteral("\t&addrTrCfg_l1,\n\t0x81u \n"),
                             QStringLiteral("\tretVal = j1939StackInit_line(1, &j1939Config_l1);\n"),
                             QStringLiteral("l1_tx_mapping_60928") }
            << QStringList();
        row("one start address for two lines") << QStringLiteral("address:2:12") << v4
            << QStringList { QStringLiteral("\t&addrTrCfg_l0,\n\t12 \n"), QStringLiteral("\t&addrTrCfg_l1,\n\t12 \n") }
            << QStringList { QStringLiteral("12u") };
    }
    // A count of 3 gives the generated variable three elements, all with the same key comment. The
    // application's variable is expected to be an array as well, so its first element is addressed
    // as temp[0].
    QTest::newRow("multi-source variables, V4")
        << QStringLiteral("multiSource") << true
        << QStringList { QStringLiteral("\t(UNSIGNED16)65535u /* 65270:102 */,\n\t(UNSIGNED16)65535u /* 65270:102 */,\n"
                                        "\t(UNSIGNED16)65535u /* 65270:102 */"),
                         QStringLiteral("\t(UNSIGNED8 *)&mv_u16[0],\n\t(UNSIGNED8 *)&temp[0]\n"),
                         QStringLiteral("#ifdef J1939_MULTI_SRC_ADDR \n\t3u,\n") }
        << QStringList();
    // The pointers follow the SPN order of the claim: the 21-bit 2837 in a U32, the 11-bit 2838 in
    // a U16, then seven small SPNs as mv_u8[0] to mv_u8[6]. An mv_u8[7] would mean that the
    // reserved bit had got a variable.
    QTest::newRow("address claim data follows the NAME, V4")
        << QStringLiteral("claimWithReserved") << true
        << QStringList { QStringLiteral("static UNSIGNED8 * tx_mapping_60928_data[] = {\n\t(UNSIGNED8 *)&mv_u32[0],\n"
                                        "\t(UNSIGNED8 *)&mv_u16[0],\n\t&mv_u8[0],\n\t&mv_u8[1],\n\t&mv_u8[2],\n\t&mv_u8[3],\n"
                                        "\t&mv_u8[4],\n\t&mv_u8[5],\n\t&mv_u8[6]\n};\n") }
        << QStringList { QStringLiteral("&mv_u8[7]") };
    // The same project in the classic form: one element instead of three, directly followed by the
    // claim's 2838, and the application's variable addressed as a scalar.
    QTest::newRow("multi-source ignored, classic")
        << QStringLiteral("multiSource") << false
        << QStringList { QStringLiteral("= {\n\t(UNSIGNED16)65535u /* 65270:102 */,\n\t(UNSIGNED16)0u /* 60928:2838 */};\n"),
                         QStringLiteral("{ &temp, 16u, 105u") }
        << QStringList { QStringLiteral("temp[0]") };
}

void TestPgnGenerator::sections()
{
    QFETCH(QString, project);
    QFETCH(bool, v4);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    ObjectDataBase db;
    smallProject(db, project);
    // A failed QVERIFY inside smallProject has only left that function, so the test has to stop
    // itself here rather than go on with a half-built project.
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString text = v4 ? writeSections<PGNGeneratorV4>(db, dir.path(), true)
                            : writeSections<PGNGenerator>(db, dir.path(), true);
    for (const QString& part : present)
        QVERIFY2(text.contains(part), qPrintable(QStringLiteral("missing:\n%1\nin:\n%2").arg(part, text)));
    for (const QString& part : absent)
        QVERIFY2(!text.contains(part), qPrintable(QStringLiteral("unexpected:\n%1\nin:\n%2").arg(part, text)));
}

void TestPgnGenerator::declareIdentify_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<int>("lineType");
    QTest::addColumn<int>("transmitPgns");
    QTest::addColumn<QString>("addressCapable");
    QTest::addColumn<QList<quint32>>("spns");   // empty: not declared
    QTest::addColumn<QString>("capableDefault");

    // The classic list has an additional SPN 0 between 2841 and 2842. The classic stack packs
    // values one after the other, so the unused bit 48 needs an entry to keep 2842 at bit 49. V4
    // stores bit positions and can leave the gap out.
    const QList<quint32> classic { 2837, 2838, 2840, 2839, 2841, 0, 2842, 2843, 2846, 2844 };
    const QList<quint32> v4 { 2837, 2838, 2840, 2839, 2841, 2842, 2843, 2846, 2844 };
    QTest::newRow("J1939 line, classic") << false << 2 << 0 << "2" << classic << "1";
    QTest::newRow("J1939 line, V4") << true << 2 << 0 << "0" << v4 << "0";
    // The value 0x1 isn't read as a number here and falls back to 0, in contrast to the start
    // address, where hexadecimal text is kept.
    QTest::newRow("hexadecimal is no decimal number") << false << 2 << 0 << "0x1" << classic << "0";
    // These four rows cover when the claim is declared at all. A raw CAN line gets it with two
    // transmit PGNs but not with one; a line of type 7 gets it in V4 even with none, but not in
    // the classic form.
    QTest::newRow("raw CAN line, two transmit PGNs") << false << 4 << 2 << "1" << classic << "1";
    QTest::newRow("raw CAN line, one transmit PGN") << false << 4 << 1 << "1" << QList<quint32>() << "";
    QTest::newRow("J1939 and raw CAN line, V4") << true << 7 << 0 << "1" << v4 << "1";
    QTest::newRow("J1939 and raw CAN line, classic") << false << 7 << 0 << "1" << QList<quint32>() << "";
}

void TestPgnGenerator::declareIdentify()
{
    QFETCH(bool, v4);
    QFETCH(int, lineType);
    QFETCH(int, transmitPgns);
    QFETCH(QString, addressCapable);
    QFETCH(QList<quint32>, spns);
    QFETCH(QString, capableDefault);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.addNode(3, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.addNode(40, ObjectDataBase::NODE_DATA_T()));
    for (const quint8 line : { 0, 1, 3, 40 })
        QVERIFY(db.setGeneralSetting(QStringLiteral("line%1type").arg(line), QString::number(lineType)));
    QVERIFY(db.setJ1939Setting(QStringLiteral("ecuinstance"), QStringLiteral("1,2")));
    QVERIFY(db.setJ1939Setting(QStringLiteral("addresscapable"), addressCapable));
    for (const quint8 line : { 0, 1, 3 }) {
        for (int i = 0; i < transmitPgns; ++i) {
            ObjectDataBase::PGN pgn;
            pgn.number = 65000 + i;
            pgn.direction = Tx;
            QVERIFY(db.addPGN(line, pgn.number, pgn));
        }
    }
    // Done only where a claim is expected, because the empty rows later verify that no line has
    // PGN 60928, and this record would break that check.
    if (!spns.isEmpty()) {
        // A user's edit of the address claim is replaced.
        ObjectDataBase::PGN claim;
        claim.number = 60928;
        claim.direction = Tx;
        QVERIFY(db.addPGN(3, 60928, claim));
        ObjectDataBase::SPN edited;
        edited.name = QStringLiteral("edited");
        edited.datatype = 7;
        edited.defaultvalue = QStringLiteral("99");
        QVERIFY(db.addSPN(3, 60928, Tx, 2840, edited));
    }

    std::unique_ptr<PGNGeneratorBase> generator;
    if (v4)
        generator.reset(new PGNGeneratorV4);
    else
        generator.reset(new PGNGenerator);
    generator->setDatabase(&db);
    // Has to return true in the rows without a declaration too; having nothing to declare is no
    // failure.
    QVERIFY(generator->declareIdentify(true));

    if (spns.isEmpty()) {
        for (const quint8 line : { 0, 1, 3 })
            QVERIFY(!db.existsPGN(line, 60928, Tx));
        return;
    }
    for (const quint8 line : { 0, 1, 3 }) {
        QVERIFY(db.existsPGN(line, 60928, Tx));
        ObjectDataBase::PGN record;
        QVERIFY(db.getPGNData(line, 60928, Tx, record));
        QCOMPARE(record.name, QStringLiteral("Address Claiming"));
        QCOMPARE(int(record.priority), 6);
        QCOMPARE(int(record.inhibittime_ms), 250);
        QCOMPARE(db.getSPNs(line, 60928, Tx), spns);
        ObjectDataBase::SPN ecu;
        QVERIFY(db.getSPNData(line, 60928, Tx, 2840, ecu));
        QCOMPARE(ecu.defaultvalue, line == 0 ? QStringLiteral("1") : QStringLiteral("2"));
        QCOMPARE(int(ecu.datatype), 101);
        QCOMPARE(ecu.name, QStringLiteral("ECU Instance"));
        QCOMPARE(int(ecu.implementation), 0);
        ObjectDataBase::SPN capable;
        QVERIFY(db.getSPNData(line, 60928, Tx, 2844, capable));
        QCOMPARE(capable.defaultvalue, capableDefault);
        QCOMPARE(int(capable.bitposition), v4 ? 63 : 0);
    }
    QVERIFY(!db.existsPGN(40, 60928, Tx));
}

void TestPgnGenerator::addressClaimIsSavedWithProject_data()
{
    QTest::addColumn<bool>("v4");
    QTest::newRow("classic") << false;
    QTest::newRow("V4") << true;
}

void TestPgnGenerator::addressClaimIsSavedWithProject()
{
    QFETCH(bool, v4);
    const Project definition = PgnFixture::project(QStringLiteral("multi"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("project.pxap"));
    {
        // The inner block ends the life of the first database before the file is opened again, so
        // the checks below see only what was written to disk.
        ObjectDataBase db;
        QVERIFY(build(db, definition));
        QString error;
        QVERIFY2(runGenerator(GeneratorKind::Pgn, v4, &db, dir.path(), &error), qPrintable(error));
        // The database must be released again once the generator has finished; the save that
        // follows depends on it.
        QVERIFY(!db.isBlocked());
        QVERIFY(db.saveDatabase(path));
    }
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(path));
    for (const quint8 line : { 0, 1 }) {
        QVERIFY(saved.existsPGN(line, 60928, Tx));
        QCOMPARE(saved.getSPNs(line, 60928, Tx).size(), v4 ? 9 : 10);
        // Writing out the type of the first pair fixes the element type, so the remaining pairs
        // can be given as bare braces. The expected value is taken from the project's setting for
        // the same line, which ties the saved claim to its source.
        for (const auto& [spn, item] : { std::pair<quint32, const char*> { 2837, "identitynumber" },
                                         { 2838, "manufacturercode" }, { 2841, "function" }, { 2840, "ecuinstance" } }) {
            ObjectDataBase::SPN record;
            QVERIFY(saved.getSPNData(line, 60928, Tx, spn, record));
            QCOMPARE(record.defaultvalue, valueForLine(definition.j1939.value(QLatin1String(item)), line));
        }
    }
}

void TestPgnGenerator::fileHead_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("noStdlibMarker");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // The line breaks are part of the expected text: stdlib.h stands alone in front, followed by a
    // blank line. The marker case expects the next include directly after the head comment.
    const QString stdlib = QStringLiteral("#include <stdlib.h>\n\n#include <gen_define.h>\n#include <j1939_j1939.h>\n");
    QTest::newRow("classic head") << false << Settings() << false
        << QStringList { QStringLiteral("/*\n * J1939 PGN definitions for fixture - generated by "), stdlib,
                         QStringLiteral("#include <gen_extern_decl.h>\n\n"), QStringLiteral("#ifndef CO_CONST\n#define CO_CONST const\n#endif\n\n"),
                         QStringLiteral("#endif /* CO_HANDLE_WATCHDOG */\n\n") }
        << QStringList { QStringLiteral("(V4)"), QStringLiteral("uds_uds.h") };
    QTest::newRow("marker file drops stdlib") << true << Settings() << true
        << QStringList { QStringLiteral(" */\n\n#include <gen_define.h>\n"), QStringLiteral("(V4)\n"),
                         QStringLiteral("#ifndef CORE_CONST\n") }
        << QStringList { QStringLiteral("stdlib.h") };
    // Either the server or the client setting brings in the UDS headers, and the transport header
    // before them depends on the form: iso_tp.h for classic, core_isotp.h for V4. A setting of 2
    // counts as off.
    QTest::newRow("UDS server, classic") << false << Settings { { QStringLiteral("udsserver_supported"), QStringLiteral("1") } } << false
        << QStringList { QStringLiteral("#include <iso_tp.h>\n#include <uds_uds.h>\n") } << QStringList();
    QTest::newRow("UDS client, V4") << true << Settings { { QStringLiteral("udsclient_supported"), QStringLiteral("1") } } << false
        << QStringList { QStringLiteral("#include <core_isotp.h>\n#include <uds_uds.h>\n") } << QStringList();
    QTest::newRow("UDS 2 is off") << true << Settings { { QStringLiteral("udsserver_supported"), QStringLiteral("2") } } << false
        << QStringList() << QStringList { QStringLiteral("uds_uds.h") };
    // The list is split at blanks. Double and outer blanks must not yield an empty include, and an
    // entry containing a quote is dropped, so that " app.h  \"bad.h other.h " leaves app.h and
    // other.h.
    QTest::newRow("application headers, V4")
        << true << Settings { { QStringLiteral("applicationheader"), QStringLiteral(" app.h  \"bad.h other.h ") } } << false
        << QStringList { QStringLiteral("/* application header file(s) */\n#include \"app.h\"\n#include \"other.h\"\n\n") }
        << QStringList { QStringLiteral("#include \"\""), QStringLiteral("bad.h") };
    QTest::newRow("blank application header, V4")
        << true << Settings { { QStringLiteral("applicationheader"), QStringLiteral("   ") } } << false
        << QStringList() << QStringList { QStringLiteral("application header") };
    QTest::newRow("application headers only on V4")
        << false << Settings { { QStringLiteral("applicationheader"), QStringLiteral("app.h") } } << false
        << QStringList() << QStringList { QStringLiteral("app.h") };
    // One node is enough here: the setting alone produces the _l0 names in V4. The classic form
    // ignores it, as the next row shows.
    QTest::newRow("generateML makes a V4 file multi-line")
        << true << Settings { { QStringLiteral("misc:generateML"), QStringLiteral("true") } } << false
        << QStringList { QStringLiteral("j1939Config_l0"), QStringLiteral("l0_tx_mapping_60928_data") } << QStringList();
    QTest::newRow("generateML leaves a classic file single-line")
        << false << Settings { { QStringLiteral("misc:generateML"), QStringLiteral("true") } } << false
        << QStringList { QStringLiteral("J1939_CONFIG_T  j1939Config = {") } << QStringList { QStringLiteral("_l0") };
}

void TestPgnGenerator::fileHead()
{
    QFETCH(bool, v4);
    QFETCH(Settings, settings);
    QFETCH(bool, noStdlibMarker);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2")));
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        // The prefix is a convention of this table. It is cut off after five characters and sends
        // the entry to the misc settings; keys without it are general settings.
        if (it.key().startsWith(QLatin1String("misc:")))
            QVERIFY(db.setMiscSetting(it.key().mid(5), it.value()));
        else
            QVERIFY(db.setGeneralSetting(it.key(), it.value()));
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only the presence of the file counts, so it stays empty. It has to lie in the output folder
    // before the generator runs.
    if (noStdlibMarker) {
        QFile marker(dir.filePath(QStringLiteral("no_stdlib_include.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }
    QString error;
    QVERIFY2(runGenerator(GeneratorKind::Pgn, v4, &db, dir.path(), &error), qPrintable(error));
    const QString text = readFile(dir.filePath(QStringLiteral("gen_pgn.c")));
    for (const QString& part : present)
        QVERIFY2(text.contains(part), qPrintable(QStringLiteral("missing:\n%1\nin:\n%2").arg(part, text)));
    for (const QString& part : absent)
        QVERIFY2(!text.contains(part), qPrintable(QStringLiteral("unexpected:\n%1").arg(part)));
}

void TestPgnGenerator::stackInitComplete_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QString>("newInit");
    QTest::addColumn<QString>("uds");
    QTest::addColumn<QStringList>("present");
    const QString common = QStringLiteral("CO_COMMON_INIT_VAL_T    commonInitVars = {\n\t1u,\n");
    const QString udsValues = QStringLiteral("\tconst UDS_SERVICE_INIT_VAL_T udsServiceInitVars = {\n");
    const QString lineCall = QStringLiteral("\tretVal = udsStackInit_line(&udsLine0);\n");
    // Two init forms, two UDS states and two stack forms make eight rows. The V4 rows have no
    // expected text and rely on the check for left-out parts and on the compiler.
    for (const QString& newInit : { QStringLiteral("0"), QStringLiteral("1") }) {
        for (const QString& uds : { QStringLiteral("0"), QStringLiteral("1") }) {
            QStringList classic;
            if (newInit == QLatin1String("1"))
                classic << common + QStringLiteral("\t{ CO_REC_BUFFER_COUNTS },\n") << QStringLiteral("serviceInitVars = {\n\t5u,\n");
            if (uds == QLatin1String("1"))
                classic << udsValues << QStringLiteral("\t/* UDS common initialization */ \n") << lineCall;
            QTest::addRow("classic, new init %s, UDS %s", qPrintable(newInit), qPrintable(uds)) << false << newInit << uds << classic;
            QTest::addRow("V4, new init %s, UDS %s", qPrintable(newInit), qPrintable(uds)) << true << newInit << uds << QStringList();
        }
    }
}

// Every form of the stack initialisation is written in full (the run does
// not report the file incomplete) and compiles.
void TestPgnGenerator::stackInitComplete()
{
    QFETCH(bool, v4);
    QFETCH(QString, newInit);
    QFETCH(QString, uds);
    QFETCH(QStringList, present);
    ObjectDataBase db;
    QVERIFY(build(db, PgnFixture::project(QStringLiteral("single"))));
    // Overrides the fixture's settings after the build, since a build afterwards could write its
    // own values over them. UDS and ISO-TP are switched together.
    QVERIFY(db.setGeneralSetting(QStringLiteral("new_init_structure"), newInit));
    QVERIFY(db.setGeneralSetting(QStringLiteral("udsserver_supported"), uds));
    QVERIFY(db.setGeneralSetting(QStringLiteral("isotp_supported"), uds));
    if (v4)
        QVERIFY(db.setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("V4")));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    QVERIFY2(runGenerator(GeneratorKind::Define, v4, &db, dir.path(), &error), qPrintable(error));

    GeneratorRequest request;
    request.kind = GeneratorKind::Pgn;
    request.v4 = v4;
    // The generator is run by hand rather than with runGenerator, because leftOut has to be read
    // from the object after the job, and the helper destroys its generator on return.
    std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
    QVERIFY(generator);
    generator->setDatabase(&db);
    generator->setOutputDirectory(dir.path());
    QCOMPARE(generator->start(), 0);
    generator->waitForFinished();
    QVERIFY2(!generator->hasGeneratorError(), qPrintable(generator->generatorErrorText()));
    QCOMPARE(generator->leftOut(), QStringList());
    // Runs after the PGN generator but before the compile, which needs the gen_extern_decl.h that
    // gen_pgn.c includes.
    QVERIFY2(runGenerator(GeneratorKind::ExtDecl, v4, &db, dir.path(), &error), qPrintable(error));

    const QString file = dir.filePath(QStringLiteral("gen_pgn.c"));
    const QString text = readFile(file);
    for (const QString& part : present)
        QVERIFY2(text.contains(part), qPrintable(QStringLiteral("missing:\n%1\nin:\n%2").arg(part, text)));
    QString message;
    QVERIFY2(CCompiler::run(stubFlags(dir.path(), db) + QStringList { QStringLiteral("-fsyntax-only"), file }, &message), qPrintable(message));
}

void TestPgnGenerator::dbcDecodesWhatIsPacked_data()
{
    QTest::addColumn<bool>("v4");
    QTest::newRow("classic: one value after the other") << false;
    QTest::newRow("V4: stored bit positions") << true;
}

// A PGN whose SPNs leave gaps: a DBC reader finds each signal at the bits
// where the compiled gen_pgn.c has the stack pack its value.
void TestPgnGenerator::dbcDecodesWhatIsPacked()
{
    QFETCH(bool, v4);
    Project project;
    project.lineTypes = { { 0, 2 } };
    Pgn gaps;
    gaps.number = 0xFF10;
    // Asterisk and backslash aren't allowed in a DBC name; both are expected as underscores,
    // giving "Gaps__". The SPNs below add further naming cases: a blank, a name used twice and an
    // empty one.
    gaps.name = QStringLiteral("Gaps*\\");
    //             number type impl var bits name default position
    gaps.spns = { { 6001, 5, 2, QStringLiteral("g_first"), 0, QStringLiteral("First"), QStringLiteral("0"), 0 },
                  { 6002, 6, 2, QStringLiteral("g_second"), 0, QStringLiteral("Second"), QStringLiteral("0"), 12 },
                  { 6003, 103, 2, QStringLiteral("g_five"), 0, QStringLiteral("Five bits"), QStringLiteral("0"), 30 },
                  { 6004, 5, 2, QStringLiteral("g_pad"), 0, QStringLiteral("dummy_1"), QStringLiteral("0"), 35 },
                  { 6005, 7, 0, QString(), 0, QString(), QStringLiteral("0"), 48 },
                  { 6006, 120, 2, QStringLiteral("g_text"), 16, QStringLiteral("Second"), QStringLiteral("0"), 80 },
                  { 6007, 1, 2, QStringLiteral("g_flag"), 0, QStringLiteral("Flag"), QStringLiteral("0"), 100 } };
    project.pgns << gaps;
    ObjectDataBase db;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.path();
    QString error;
    QStringList warnings;
    QVERIFY2(generateProject(db, project, v4, out,
                             { GeneratorKind::Define, GeneratorKind::Pgn, GeneratorKind::ExtDecl, GeneratorKind::Dbc }, &error,
                             &warnings),
             qPrintable(error));
    // The run names each SPN that the classic stack does not send at its
    // bit position.
    QStringList moved;
    if (!v4) {
        // Classic positions are running sums of the sizes. With 8, 16, 5, 8, 32 and 16 bits, the
        // SPNs after the first start at 8, 24, 29, 37, 69 and 85. SPN 6001 is at bit 0 both ways
        // and so gets no warning.
        const QString note = QStringLiteral("Line 0, transmit PGN 65296: the classic stack packs the SPNs one after the "
                                            "other; SPN %1 \"%2\" is at bit %3 of the message, not at its bit position %4.");
        moved = QStringList{ note.arg(6002).arg("Second").arg(8).arg(12), note.arg(6003).arg("Five bits").arg(24).arg(30),
                             note.arg(6004).arg("dummy_1").arg(29).arg(35), note.arg(6005).arg("").arg(37).arg(48),
                             note.arg(6006).arg("Second").arg(69).arg(80), note.arg(6007).arg("Flag").arg(85).arg(100) };
    }
    // For V4 the expected list is empty, so a warning from one of the four generators fails the
    // test there.
    QCOMPARE(warnings, moved);

    QStringList link = stubFlags(out, db);
    const QString program = out + QStringLiteral("/pack");
    // pack_main.c takes the place of link_main.c: this program prints packed messages instead of
    // the configuration.
    link << QStringLiteral("-DOZL_USE_GENERATED_VARIABLES") << out + QStringLiteral("/gen_pgn.c")
         << out + QStringLiteral("/gen_var_decl.c") << kTestSources + QStringLiteral("/stub_stack.c")
         << kTestSources + QStringLiteral("/pack_main.c") << QStringLiteral("-o") << program;
    QString message;
    QVERIFY2(CCompiler::run(link, &message), qPrintable(message));
    QProcess run;
    run.start(program, {});
    QVERIFY(run.waitForFinished(30000));
    const QString packed = QString::fromLocal8Bit(run.readAllStandardOutput());
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(packed));

    const QString dbcText = readFile(out + QStringLiteral("/fixture.dbc"));
    const QMap<quint32, DbcMessage> messages = readDbc(dbcText, &error);
    // readDbc returns an empty map on a line it can't read, and its reason is shown together with
    // the DBC text.
    QVERIFY2(!messages.isEmpty(), qPrintable(error + QLatin1Char('\n') + dbcText));

    bool seen = false;
    for (const QString& line : packed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char(' '));
        QVERIFY2(parts.size() >= 4 && parts.first() == QLatin1String("pgn"), qPrintable(line));
        const quint32 pgn = parts.at(1).toUInt();
        const QByteArray data = QByteArray::fromHex(parts.last().toLatin1());
        QMap<quint32, quint64> values;
        // A line starts with the word pgn and the number, followed by pairs of SPN and value, and
        // its last field is the data in hexadecimal. The loop ends two fields before the end,
        // since neither the data nor the field before it is a pair.
        for (int i = 2; i < parts.size() - 2; ++i)
            values.insert(parts.at(i).section(QLatin1Char(':'), 0, 0).toUInt(),
                          parts.at(i).section(QLatin1Char(':'), 1).toULongLong());
        const DbcMessage* found = nullptr;
        // The DBC keys also contain priority and source address, so a message can't be looked up
        // by its PGN directly; the identifiers are reduced one by one until they can be compared.
        for (auto it = messages.cbegin(); it != messages.cend(); ++it) {
            if (pgnOfIdentifier(it.key()) == pgn)
                found = &it.value();
        }
        QVERIFY2(found, qPrintable(QStringLiteral("PGN %1 is no DBC message").arg(pgn)));
        // The DLC may be larger than the packed data but not smaller, or a reader would cut
        // signals off.
        QVERIFY2(found->dlc >= data.size(), qPrintable(line));
        for (auto it = found->spns.cbegin(); it != found->spns.cend(); ++it) {
            // Checked from the DBC side: a signal in the file needs a packed value. The reverse
            // isn't required, since the dummy SPN 6004 is packed without being a signal.
            QVERIFY2(values.contains(it.key()), qPrintable(QStringLiteral("SPN %1 is not packed").arg(it.key())));
            const int length = it.value().length;
            // Limits the expected value to the signal's width, for example to 31 for five bits.
            // Shifting a 64-bit number by 64 is undefined in C++, hence the separate case for full
            // width.
            const quint64 mask = length >= 64 ? ~quint64(0) : (quint64(1) << length) - 1;
            QCOMPARE(decodeBits(data, it.value().start, length), values.value(it.key()) & mask);
        }
        // Other messages, such as the address claim, have had their bits compared by now; the name
        // checks below apply only to the PGN with the gaps.
        if (pgn != 0xFF10)
            continue;
        seen = true;
        // Every SPN but the dummy is a signal, under a name of its own.
        QCOMPARE(found->spns.keys(), (QList<quint32> { 6001, 6002, 6003, 6005, 6006, 6007 }));
        QCOMPARE(found->name, QStringLiteral("Gaps__"));
        QStringList names;
        for (const DbcSignal& signal : found->spns)
            names << signal.name;
        // The map iterates by SPN number, so the names come in that order. The blank becomes an
        // underscore, the nameless SPN is called after its number, and the second "Second" gets
        // its number appended to stay unique.
        QCOMPARE(names, (QStringList { "First", "Second", "Five_bits", "SPN_6005", "Second_6006", "Flag" }));
    }
    // Without this check, the test would pass if the program printed no line for the PGN it is
    // about.
    QVERIFY2(seen, qPrintable(packed));
}

// Creates a main without GUI classes, so the test runs on a machine without a display. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestPgnGenerator)
#include "tst_pgngenerator.moc"
