/*
 * Builds small J1939 and CANopen projects in an ObjectDataBase, runs the safety generators on them
 * and checks the C code they write. Some tests only search the generated text or the error; others
 * compile it with the system's C compiler, run the program and compare its output. For SDG code a
 * layout of signals is the single source: it fills the database, the header that sdg_main.c
 * includes and the bytes expected from it. Each test works in its own temporary folder, into which
 * the generator writes before the test's configuration, main program and executable are added.
 */
#include "ccompiler.h"
#include "safety/sdmgenerator.h"
#include "safety/sdmgeneratorv4.h"
#include "safety/srdogeneratorstatic.h"
#include "testpaths.h"

#include "abstractgenerator.h"
#include "generatormainhandler.h"
#include "generatorregistry.h"
#include "objectdatabase.h"
#include "outputhandlerbase.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Set as the project's stack path, so the generators take their templates from the fixtures and
// not from an installed stack.
const QString kStack = TestPaths::fixturesDir() + QStringLiteral("/safety/stack");
const QString kSources = TestPaths::sourceDir() + QStringLiteral("/tests/generators/safety");

// A file that cannot be read gives an empty text. A check that some text is absent would pass on
// that, so look at the generator's error first or check for present text too.
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
}

bool writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(text.toUtf8()) >= 0;
}

// One signal of a safety PGN: data type, variable suffix, value (the IEEE
// bit pattern of a REAL, sign-extended to 64 bits for a signed type) and,
// for a REAL, the C text of the value.
struct Signal
{
    // A type that kSignalTypes does not list takes no bits and gets no variable.
    quint16 type;
    // Appended to a prefix such as "tx", so "[0]" is possible as well and gives an array element.
    QString name;
    // The sign extension matches what the test program prints: it widens the received variable to
    // 64 bits, so -0x123456 appears as ffffffffffedcbaa.
    quint64 value;
    // Stays null for integers; signalHeader() then writes the value as a number.
    const char* literal = nullptr;
};

// Bits and declared C type of the data types of the fixture.
struct SignalType
{
    quint16 type;
    // Width in the message, which may be smaller than that of the C type: an INTEGER24 travels in
    // 24 bits but is held in an INTEGER32.
    int bits;
    const char* cType;
};

// A new layout may use only types listed here if they are to take up bits. The widths drive both
// the bit positions in the database and the expected bytes, so a wrong one shifts every later
// signal.
const SignalType kSignalTypes[] {
    { 1, 1, "UNSIGNED8" },    { 5, 8, "UNSIGNED8" },    { 6, 16, "UNSIGNED16" },  { 8, 32, "REAL32" },
    { 16, 24, "INTEGER32" },  { 17, 64, "REAL64" },     { 18, 40, "INTEGER64" },  { 24, 40, "UNSIGNED64" },
    { 27, 64, "UNSIGNED64" }, { 100, 2, "UNSIGNED8" },  { 101, 3, "UNSIGNED8" },  { 102, 4, "UNSIGNED8" },
    { 105, 7, "UNSIGNED8" },  { 109, 12, "UNSIGNED16" },
};

const SignalType* signalType(quint16 type)
{
    for (const SignalType& t : kSignalTypes) {
        if (t.type == type)
            return &t;
    }
    return nullptr; // the excluded types of the fixture
}

// An excluded type counts as 0 bits, so the signal after it starts at the same bit.
int typeBits(quint16 type)
{
    const SignalType* t = signalType(type);
    return t ? t->bits : 0;
}

// Also the guard for signalType(): where this is true, the type is in the table and the pointer is
// not null.
bool hasSignalVariable(const Signal& s)
{
    return typeBits(s.type) && s.name != QLatin1String("-");
}

// The overload is picked by the type of the literal, so a REAL32 signal needs the f suffix.
// -12.375f gives 0xc1460000; without the suffix the 64-bit pattern would be taken.
quint64 realBits(float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

quint64 realBits(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// One literal serves both sides: its bits become the expected value, and its text is pasted into
// the C program as the value to transmit.
#define REAL_SIGNAL(type, name, value) Signal { type, name, realBits(value), #value }

// Layouts of a safety PGN; the values are those that sdg_main.c sets.
// Across byte boundaries, 2- and 3-bit fields, a 12-bit SPN, an excluded
// SPN that takes no bits and one without a variable ("-") that keeps its
// bits at 0; 46 bits, so 2 unused bits in byte 5.
const QList<Signal> kClassicLayout {
    { 100, "A", 2 }, { 109, "B", 0xabc }, { 9, "S", 0 }, { 5, "C", 0x5a }, { 101, "-", 0 },
    { 101, "D", 5 }, { 6, "E", 0x1234 }, { 100, "F", 1 },
};
// The old form knows whole bytes and 2- to 4-bit fields only; 48 bits, so
// the message ends at a byte boundary.
const QList<Signal> kOldFormLayout {
    { 100, "A", 2 }, { 101, "D", 5 }, { 101, "F", 1 }, { 5, "C", 0x5a }, { 6, "B", 0xabc }, { 6, "E", 0x1234 },
};
// CAN FD: four 64-bit SPNs, then signals beyond bit 255, one of 40 bits.
const QList<Signal> kFdLayout {
    { 27, "W0", 0x0123456789abcdefull }, { 27, "W1", 0xfedcba9876543210ull }, { 27, "W2", 0x8000000000000001ull },
    { 27, "W3", 0x00ff00ff00ff00ffull }, { 109, "X", 0xfed }, { 24, "Y", 0xa5a5a5a5a5ull }, { 100, "Z", 3 },
};
// A 7-bit SPN, then REAL32 and a negative INTEGER24 off the byte
// boundaries; 63 bits, so 1 unused bit.
const QList<Signal> kRealLayout {
    { 105, "U", 0x55 }, REAL_SIGNAL(8, "R", -12.375f), { 16, "I", quint64(qint64(-0x123456)) },
};
// A BOOLEAN, then a negative INTEGER40; 41 bits, so 7 unused bits.
const QList<Signal> kWideLayout {
    { 1, "K", 1 }, { 18, "J", quint64(qint64(-0x123456789aLL)) },
};
// Fills the classic frame exactly, so there are neither unused bits nor unused bytes.
const QList<Signal> kReal64Layout { REAL_SIGNAL(17, "D", -2.718281828459045) };
// CAN FD: all of these after a BOOLEAN; 161 bits, so 7 unused bits.
const QList<Signal> kFdTypesLayout {
    { 1, "K", 1 }, REAL_SIGNAL(17, "D", -2.718281828459045), REAL_SIGNAL(8, "R", -12.375f),
    { 16, "I", quint64(qint64(-0x123456)) }, { 18, "J", quint64(qint64(-0x123456789aLL)) },
};

// Adds one safety PGN and its SPNs, laid end to end in the order of the layout. A QVERIFY that
// fails in here marks the test as failed but leaves only this function, not the calling test.
void addSafetyPgn(ObjectDataBase& db, quint8 direction, quint32 number, const QList<Signal>& layout, const QString& prefix,
                  quint8 line = 0)
{
    ObjectDataBase::PGN pgn;
    // The end of a C comment inside the name checks that the generator breaks it up; otherwise the
    // comment it writes around the name would close early. sdgStatements() expects "safety * /
    // group".
    pgn.name = QStringLiteral("safety */ group");
    pgn.number = number;
    pgn.direction = direction;
    pgn.priority = 6;
    pgn.cycletime_ms = 100;
    // Sets this PGN apart from the ordinary one that buildSdgProject() adds.
    pgn.issafe = 1;
    pgn.safetytype = 1;
    pgn.mappingcount = quint16(layout.size());
    QVERIFY(db.addPGN(line, number, pgn));
    // Running start bit of the next SPN. For kClassicLayout the starts are 0, 2, 14, 14, 22, 25,
    // 28 and 44, with the excluded S sharing bit 14 with C.
    quint16 bit = 0;
    quint8 pos = 1;
    for (const Signal& s : layout) {
        ObjectDataBase::SPN spn;
        spn.pos = pos;
        spn.name = QStringLiteral("signal ") + s.name;
        spn.datatype = s.type;
        spn.pgnnumber = number;
        spn.direction = direction;
        // pos counts from 1, so the first SPN is 5001. The number has to differ within a PGN,
        // since it identifies the SPN when it is added.
        spn.spnnumber = 5000u + pos;
        // The excluded string SPN and "-" have no variable of their own.
        const bool variable = hasSignalVariable(s);
        spn.implementation = variable ? 2 : 0;
        // The prefix keeps the variables of the two directions apart: B becomes txB and rxB.
        spn.varname = variable ? prefix + s.name : QString();
        spn.bitposition = bit;
        // Advances for a signal without a variable too, so that its bits stay reserved.
        bit = quint16(bit + typeBits(s.type));
        QVERIFY(db.addSPN(line, number, direction, spn.spnnumber, spn));
        ++pos;
    }
}

// A J1939 line with a transmitted and a received safety PGN of the same
// layout and an ordinary PGN that the safety file leaves out.
void buildSdgProject(ObjectDataBase& db, const QList<Signal>& layout)
{
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2")));
    QVERIFY(db.setJ1939Setting(QStringLiteral("safetysupport"), QStringLiteral("1")));
    // Comes back in the generated code as SDG_LOOP_COUNTER 10u, which sdgStatements() looks for.
    QVERIFY(db.setJ1939Setting(QStringLiteral("sdm_loop_counter"), QStringLiteral("10")));
    QVERIFY(db.setMiscSetting(QStringLiteral("costackpath"), kStack));
    // Both directions share the layout, so the bytes packed from the tx variables can be unpacked
    // straight into the rx variables.
    addSafetyPgn(db, ObjectDataBase::DirectionTransmit, 0xFF10, layout, QStringLiteral("tx"));
    addSafetyPgn(db, ObjectDataBase::DirectionReceive, 0xFF20, layout, QStringLiteral("rx"));
    ObjectDataBase::PGN plain;
    // Not marked as safe. sdgPackRoundTrip() checks that this number does not turn up in the
    // generated file.
    plain.number = 65262;
    plain.direction = ObjectDataBase::DirectionTransmit;
    QVERIFY(db.addPGN(0, plain.number, plain));
}

// Takes the layout by value, so the caller's order, which sets the bit positions, stays as it is.
// signalHeader() and expectedBytes() both use this order for the received values and have to agree
// on it.
QList<Signal> byName(QList<Signal> layout)
{
    std::sort(layout.begin(), layout.end(), [](const Signal& a, const Signal& b) { return a.name < b.name; });
    return layout;
}

// The layout's part of sdg_main.c: the variables, SDG_SET_TX() that sets
// the transmitted ones and SDG_PRINT_RX() that prints the received ones in
// the order of their names, REALs as their bit pattern.
QString signalHeader(const QList<Signal>& layout)
{
    QString text;
    QString set;
    QString print;
    for (const Signal& s : layout) {
        // Skips signals without a variable, and also protects the lookup below from a null
        // pointer.
        if (!hasSignalVariable(s))
            continue;
        const QLatin1String type(signalType(s.type)->cType);
        // One line for each signal, such as "extern UNSIGNED16 txB, rxB;". The definitions come
        // from the generated code.
        text += QStringLiteral("extern %1 tx%2, rx%2;\n").arg(type, s.name);
        // A REAL keeps its literal, a signed value is written in decimal and the rest in hex. So
        // -0x123456 becomes -1193046ll and 0xabc becomes 0xabcull, and a negative value does not
        // turn into a large unsigned one.
        const QString value = s.literal ? QString::fromLatin1(s.literal)
                : type.startsWith(QLatin1String("INTEGER")) ? QStringLiteral("%1ll").arg(qint64(s.value))
                                                            : QStringLiteral("0x%1ull").arg(s.value, 0, 16);
        set += QStringLiteral(" tx%1 = %2;").arg(s.name, value);
    }
    for (const Signal& s : byName(layout)) {
        if (!hasSignalVariable(s))
            continue;
        const QLatin1String type(signalType(s.type)->cType);
        // The lower-case type name picks the helper in sdg_main.c: REAL32 gives real32Bits(rxR). A
        // plain cast would convert the number and lose the fraction.
        const QString value = type.startsWith(QLatin1String("REAL"))
                ? QStringLiteral("%1Bits(rx%2)").arg(type.toString().toLower(), s.name)
                : QStringLiteral("(unsigned long long)rx%1").arg(s.name);
        // arg() replaces only the %1 here; the %llx is no place marker and reaches the C program
        // unchanged.
        print += QStringLiteral(" printf(\" %llx\", %1);").arg(value);
    }
    // The do-while makes the whole list one statement, so that sdg_main.c can call it like a
    // function.
    text += QStringLiteral("#define SDG_SET_TX() do {%1 } while (0)\n").arg(set);
    text += QStringLiteral("#define SDG_PRINT_RX() do {%1 } while (0)\n").arg(print);
    return text;
}

// The bytes a correct packer makes of the layout: little-endian bit fields,
// the unused bits of the last byte set, unused bytes 0xff.
QString expectedBytes(const QList<Signal>& layout, bool fd)
{
    // Sized for the largest CAN FD frame; a classic message uses the first 8 bytes only.
    QByteArray bytes(64, '\0');
    int bit = 0;
    for (const Signal& s : layout) {
        // Lowest bit first, with bit running on across signals. In kClassicLayout, A = 2 fills
        // bits 0 and 1 and the low six bits of B = 0xabc follow, so byte 0 is 0xf2. The upper six
        // bits of B and the low two of C = 0x5a make byte 1 0xaa.
        for (int i = 0; i < typeBits(s.type); ++i, ++bit) {
            if ((s.value >> i) & 1u)
                bytes[bit / 8] = char(bytes[bit / 8] | (1 << (bit % 8)));
        }
    }
    // 46 bits leave (8 - 6) % 8 = 2 unused. The outer % 8 turns the 8 of a message that ends at a
    // byte boundary into 0.
    const int unused = (8 - bit % 8) % 8;
    if (unused != 0)
        bytes[bit / 8] = char(bytes[bit / 8] | (0xff << (8 - unused)));
    // Rounded up to whole bytes: 46 + 2 bits make 6.
    const int used = (bit + unused) / 8;
    // A CAN FD message is only as long as its signals need, 39 bytes for the 310 bits of
    // kFdLayout. A classic one is always filled up to 8.
    const int length = fd ? used : 8;
    for (int i = used; i < length; ++i)
        bytes[i] = char(0xff);
    // From here on the text must match the printf calls of sdg_main.c to the character, since the
    // outputs are compared as a whole.
    QString text = QStringLiteral("tx");
    for (int i = 0; i < length; ++i)
        text += QStringLiteral(" %1").arg(quint8(bytes.at(i)), 2, 16, QLatin1Char('0'));
    // The test program prints the received values in the order of their names.
    text += QStringLiteral("\nrx");
    for (const Signal& s : byName(layout)) {
        // Hex without leading zeros, as %llx prints it.
        if (hasSignalVariable(s))
            text += QStringLiteral(" %1").arg(s.value, 0, 16);
    }
    return text + QLatin1Char('\n');
}

// Runs a generator the way the generation run does; its error text.
QString runGenerator(AbstractGenerator* generator, ObjectDataBase* db, const QString& folder)
{
    // The settings have to be in place before start(), since the job works from them.
    generator->setDatabase(db);
    generator->setOutputDirectory(folder);
    generator->setBaseName(QStringLiteral("fixture"));
    generator->setNode(0);
    if (!generator->checkOutputWritable())
        return QStringLiteral("output not writable");
    // Filled by the signal handler below and read only after the job and its thread have ended.
    QList<int> progress;
    // Direct, so the handler runs in the thread that emits the signal. No event loop runs here to
    // deliver a queued call.
    QObject::connect(generator, &AbstractGenerator::progress, generator,
                     [&progress](quint8 value) { progress << value; }, Qt::DirectConnection);
    if (generator->start() != 0)
        return QStringLiteral("start refused");
    generator->waitForFinished();
    // As the generation run does: the worker thread has ended before the
    // generator goes.
    if (QThread* thread = generator->mThread.data())
        thread->wait();
    // Checked before the error text: a job that fails must also report 100, or the caller would
    // get this message in place of the generator's own.
    if (progress.isEmpty() || progress.last() != 100)
        return QStringLiteral("job did not report its end");
    // An empty string means success, which is what the tests check for.
    return generator->hasGeneratorError() ? generator->generatorErrorText() : QString();
}

// Gets the generator from the registry, as opposed to sdgMissingTemplate(), which builds its
// generators directly. v4 only selects the generator; a test that needs the project's
// use_core_headers setting has to set that itself.
QString generate(GeneratorKind kind, bool v4, ObjectDataBase* db, const QString& folder, bool staticSrdo = false)
{
    GeneratorRequest request;
    request.kind = kind;
    request.v4 = v4;
    request.staticSrdoData = staticSrdo;
    std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
    if (!generator)
        return QStringLiteral("generator not registered");
    // runGenerator() waits for the worker thread, so the generator may be destroyed on return.
    return runGenerator(generator.get(), db, folder);
}

// Compiles and runs C sources against the stack stand-in; the program's
// output, or the compiler's message with ok false.
QString compileAndRun(const QString& folder, const QStringList& sources, const QStringList& defines, bool* ok)
{
    *ok = false;
    // The folder is on the include path so that the sources find the gen_define.h and
    // sdg_signals.h written there.
    QStringList arguments = CCompiler::flags({ folder });
    for (const QString& define : defines)
        arguments << QStringLiteral("-D") + define;
    const QString program = folder + QStringLiteral("/program");
    arguments << sources << QStringLiteral("-o") << program;
    QString message;
    if (!CCompiler::run(arguments, &message))
        return message;
    QProcess run;
    run.start(program, {});
    // Also false if the program could not be started. A program that hangs is killed when run goes
    // out of scope.
    if (!run.waitForFinished(30000))
        return QStringLiteral("program did not end");
    const QString output = QString::fromLocal8Bit(run.readAllStandardOutput());
    // The exit code tells which step of sdg_main.c failed, and the output holds the failed
    // condition of srdo_main.c, so both go into the message.
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return QStringLiteral("exit code %1: %2").arg(run.exitCode()).arg(output);
    *ok = true;
    return output;
}

// Writes the test's own gen_define.h and, when given, a main.c, then builds
// the generated file with them (and `sources`) and runs the program.
QString buildAndRun(const QString& folder, const QString& generated, const QString& configuration,
                    const QString& mainText, QStringList sources, const QStringList& defines, bool* ok)
{
    *ok = false;
    // Written after the generator has run. The generated file includes this header for the counts
    // and switches it is built with.
    if (!writeFile(folder + QStringLiteral("/gen_define.h"), configuration))
        return QStringLiteral("gen_define.h not written");
    // Without a text, one of the sources has to bring its own main().
    if (!mainText.isEmpty()) {
        if (!writeFile(folder + QStringLiteral("/main.c"), mainText))
            return QStringLiteral("main.c not written");
        sources << folder + QStringLiteral("/main.c");
    }
    // sources is a copy, so the caller's list does not change.
    sources.prepend(folder + QLatin1Char('/') + generated);
    return compileAndRun(folder, sources, defines, ok);
}

// Returns a bool and leaves the QSKIP to the test, since QSKIP only returns from the function it
// stands in.
bool haveCompiler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("cc")).isEmpty();
}

// For tests that only need the generated file to compile and link.
const QString kEmptyMain = QStringLiteral("int main(void) { return 0; }\n");

// The counts fit the fixture, with one received and one transmitted safety PGN on a line, and they
// size the generated tables. A project with more of them needs its own defines.
const char* const kSdgDefines = "#define J1939_SDG_REC_CNT 1\n"
                                "#define J1939_SDG_TRANS_CNT 1\n"
                                "#define J1939_SDG_REC_ADDR_CNT 1u\n";

// The SRDO fixture: SRDO 1 (UNSIGNED16, INTEGER8), SRDO 2 (REAL32,
// INTEGER16, numeric and $NODEID COB-IDs), SRDO 3 (UNSIGNED64, COB-IDs
// computed from the node-ID), each value
// with its inverted copy, and SRDO 4 whose direction keeps it out of the
// mapping code.
void buildSrdoProject(ObjectDataBase& db)
{
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
    QVERIFY(db.setMiscSetting(QStringLiteral("costackpath"), kStack));
    // Each lambda returns on its own failed QVERIFY; the rest of the setup still runs, but the
    // test counts as failed.
    auto object = [&db](quint16 index) { QVERIFY(db.addIndex(0, index, ObjectDataBase::INDEX_DATA_T())); };
    // Type 7, UNSIGNED32, is the default because mapping entries and COB-IDs use it.
    auto sub = [&db](quint16 index, quint8 subIndex, const QString& value, quint16 type = 7, const QString& var = QString()) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        data.defaultvalue = value;
        data.datatype = type;
        data.varname = var;
        QVERIFY(db.addSubIndex(0, index, subIndex, data));
    };
    struct Mapped { quint16 index; quint16 type; const char* var; };
    // Each value is followed by its inverted copy of the same type. The names are those that
    // srdo_main.c declares, so rename them in both places.
    const Mapped mapped[] = {
        { 0x2000, 6, "srdoVal" }, { 0x2001, 6, "srdoValInv" }, { 0x2002, 2, "srdoSmall" }, { 0x2003, 2, "srdoSmallInv" },
        { 0x2004, 8, "srdoReal" }, { 0x2005, 8, "srdoRealInv" }, { 0x2006, 3, "srdoWord" }, { 0x2007, 3, "srdoWordInv" },
        { 0x2008, 27, "srdoBig" }, { 0x2009, 27, "srdoBigInv" },
    };
    for (const Mapped& m : mapped) {
        object(m.index);
        sub(m.index, 1, QStringLiteral("0"), m.type, QLatin1String(m.var));
    }
    // An entry holds index, sub-index and length in bits: 0x20000110 is 0x2000, sub-index 1, 0x10
    // = 16 bits. Entries alternate between a value and its inverted copy. The direction and the
    // COB-IDs are spelled in several ways on purpose, as decimal, hex and expressions with the
    // node-ID on either side; a COB-ID of 0 leads to the default that srdo_main.c expects.
    const struct { quint16 comm; const char* direction; QStringList entries; const char* cob1; const char* cob2; } srdos[] = {
        { 0x1301, "1", { "0x20000110", "0x20010110", "0x20020108", "0x20030108" }, "0", "0" },
        { 0x1302, "0x2", { "0x20040120", "0x20050120", "0x20060110", "0x20070110" }, "0x103", "$NODEID+0x104" },
        { 0x1303, "1", { "0x20080140", "0x20090140" }, "0x105 + 2 * $nodeid", "2*$NODEID+0x106" },
        { 0x1304, "3", { "0x20000110", "0x20010110" }, "0x107", "0x108" },
    };
    for (const auto& srdo : srdos) {
        object(srdo.comm);
        sub(srdo.comm, 1, QLatin1String(srdo.direction), 5);
        sub(srdo.comm, 2, QStringLiteral("25"), 6);
        sub(srdo.comm, 3, QStringLiteral("20"), 5);
        sub(srdo.comm, 5, QLatin1String(srdo.cob1));
        sub(srdo.comm, 6, QLatin1String(srdo.cob2));
        // The mapping object lies 0x80 above the communication object: 0x1301 belongs to 0x1381.
        object(srdo.comm + 0x80);
        // Mapping entries start at sub-index 1, so k is raised by one.
        for (int k = 0; k < srdo.entries.size(); ++k)
            sub(srdo.comm + 0x80, quint8(k + 1), srdo.entries.at(k));
    }
    object(0x13FF);
    // srdo_main.c expects this number as the signature of SRDO 1. Sub-index 2 is left out, so the
    // list has a gap.
    sub(0x13FF, 1, QStringLiteral("0x1234"));
    sub(0x13FF, 3, QStringLiteral("7"));
}

// Keeps the log of a complete generation run in memory, so that a test can search it for the error
// message.
class CollectingOutput : public OutputHandlerBase
{
public:
    void appendLogging(QVariant message) override { messages << message.toString(); }
    void appendLoggingRaw(QVariant text) override { messages << text.toString(); }
    QString getLogging() override { return messages.join(QLatin1Char('\n')); }
    QStringList messages;
};

} // namespace

// Lets a whole layout be a column of test data, for addColumn() and QFETCH.
Q_DECLARE_METATYPE(QList<Signal>)

class TestSafetyGenerators : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row it added.
    void sdgPackRoundTrip_data();
    void sdgPackRoundTrip();
    void sdgStatements_data();
    void sdgStatements();
    void sdgOldFormRefusesUnalignedBytes();
    void sdgMultiLineCompiles_data();
    void sdgMultiLineCompiles();
    void sdgMissingTemplate_data();
    void sdgMissingTemplate();
    void srdoMappingAtRunTime();
    void srdoStaticForm();
    void srdoMultiLine();
    void srdoWithoutTemplateFailsRun();
    void srdoCobIdOfNoFormIsRefused();
};

void TestSafetyGenerators::initTestCase()
{
    // Sends the writable standard folders to test locations, so the user's own settings are not
    // touched.
    QStandardPaths::setTestModeEnabled(true);
    // The generators have to be registered in this build; if one is missing, the tests stop here
    // with a clear reason.
    QVERIFY(GeneratorRegistry::isAvailable(GeneratorKind::Sdm));
    QVERIFY(GeneratorRegistry::isAvailable(GeneratorKind::Srdo));
}

void TestSafetyGenerators::sdgPackRoundTrip_data()
{
    // Keep fd together with v4, and oldForm without it. A classic row with fd would define both
    // SDG_CLASSIC and SDG_FD, for which sdg_main.c has no matching declarations.
    QTest::addColumn<bool>("v4");
    QTest::addColumn<bool>("fd");
    QTest::addColumn<bool>("oldForm");
    QTest::addColumn<QList<Signal>>("layout");
    QTest::newRow("classic stack functions") << false << false << false << kClassicLayout;
    QTest::newRow("classic stack functions, old form") << false << false << true << kOldFormLayout;
    QTest::newRow("V4 template blocks") << true << false << false << kClassicLayout;
    QTest::newRow("V4 CAN FD, 64- and 40-bit SPNs beyond bit 255") << true << true << false << kFdLayout;
    QTest::newRow("classic, REAL32, negative INTEGER24, 1 unused bit") << false << false << false << kRealLayout;
    QTest::newRow("V4, REAL32, negative INTEGER24, 1 unused bit") << true << false << false << kRealLayout;
    QTest::newRow("classic, negative INTEGER40, 7 unused bits") << false << false << false << kWideLayout;
    QTest::newRow("V4, negative INTEGER40, 7 unused bits") << true << false << false << kWideLayout;
    QTest::newRow("classic, REAL64") << false << false << false << kReal64Layout;
    QTest::newRow("V4 CAN FD, REAL64, REAL32, INTEGER24, INTEGER40 off byte boundaries")
        << true << true << false << kFdTypesLayout;
}

// Generates the code, compiles it with sdg_main.c and compares the packed bytes and the unpacked
// values with those worked out from the layout. The expected text does not depend on the
// generator, so an error made alike in packing and unpacking still shows in the bytes.
void TestSafetyGenerators::sdgPackRoundTrip()
{
    QFETCH(bool, v4);
    QFETCH(bool, fd);
    QFETCH(bool, oldForm);
    QFETCH(QList<Signal>, layout);
    if (!haveCompiler())
        QSKIP("no C compiler");
    ObjectDataBase db;
    buildSdgProject(db, layout);
    if (v4)
        QVERIFY(db.setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("V4")));
    if (fd)
        QVERIFY(db.setGeneralSetting(QStringLiteral("canfd_supported"), QStringLiteral("1")));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The mere presence of this file in the output folder selects the old form, so it must exist
    // before the generator runs. Its content is empty.
    if (oldForm)
        QVERIFY(writeFile(dir.filePath(QStringLiteral("old_sdm_mapping.txt")), QString()));
    const QString error = generate(GeneratorKind::Sdm, v4, &db, dir.path());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString source = readFile(dir.filePath(QStringLiteral("gen_sdg.c")));
    // A marker left in the text would be a template block that nobody filled in.
    QVERIFY(!source.contains(QLatin1String("__GEN_")));
    // This cast belongs to the old form only, so the comparison checks both that the form was used
    // when asked for and that it was not used otherwise.
    QCOMPARE(source.contains(QLatin1String("(UNSIGNED16)(pBuffer[")), oldForm);
    QVERIFY(!source.contains(QLatin1String("65262")));

    QStringList defines;
    // These must mirror the settings above, since they choose which functions sdg_main.c calls.
    if (!v4)
        defines << QStringLiteral("SDG_CLASSIC");
    if (fd)
        defines << QStringLiteral("SDG_FD");
    QVERIFY(writeFile(dir.filePath(QStringLiteral("sdg_signals.h")), signalHeader(layout)));
    bool ok = false;
    // No main text is given, as sdg_main.c has its own main().
    const QString output = buildAndRun(dir.path(), QStringLiteral("gen_sdg.c"), QLatin1String(kSdgDefines), QString(),
                                       { kSources + QStringLiteral("/sdg_main.c") }, defines, &ok);
    QVERIFY2(ok, qPrintable(output));
    QCOMPARE(output, expectedBytes(layout, fd));
}

// The texts are compared to the character, tabs and line ends included, so a change to a template
// or to the layout of the code means a change here.
void TestSafetyGenerators::sdgStatements_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QString>("recordCount");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // B starts at bit 2: byte 0 gives its low six bits and byte 1 the upper six. With bytes f2 aa
    // this is 0x3c | 0xa80 = 0xabc; the mask 0xfff cuts off the bits of C in byte 1. The PGN
    // constant 0x18ff10 is priority 6 shifted left by 18 plus 0xff10.
    QTest::newRow("classic: 12-bit SPN across bytes, record lookups, tables")
        << false << QString()
        << QStringList { QStringLiteral("        rxB = 0x00u;\n        rxB |= ((UNSIGNED16)pBuffer[0] >> 2u) & 0x3fu;\n        rxB |= ((UNSIGNED16)pBuffer[1] << 6u) & 0xfffu;\n"),
                         QStringLiteral("        pBuffer[1] |= (UNSIGNED8)((txB & 0xfc0u) >> 6u);\n"),
                         QStringLiteral("        /* set 2 unused bits */\n        pBuffer[5] |= 0xc0;\n        pBuffer[6] = 0xff;\n        pBuffer[7] = 0xff;\n        retVal = RET_OK;\n"),
                         QStringLiteral("const SDG_REC_CONFIG_T\tsdgRecCfg_l0[1] = {\n    { 0x0018ff20ul, 100ul, 0ul }};\n"),
                         QStringLiteral("        *pPgn = 0x0018ff10ul; /* including priority, edp and dp */\n"),
                         QStringLiteral("if ((pRec != NULL) && (pRec->srcAddr == srcAddr))"),
                         QStringLiteral("#define SDG_LOOP_COUNTER\t10u\n"),
                         QStringLiteral("/* application header file(s) */\n#include <app.h>\n#include <io.h>\n\n"),
                         QStringLiteral("/* line 0 PGN 65296/0xff10 safety * / group */\n") }
        << QStringList { QStringLiteral("txS"), QStringLiteral("[J1939_SDG_REC_ADDR_CNT]"), QStringLiteral("#include <>") };
    // The count is given in hex to check that it is read as such. With three records the variables
    // become arrays and the blocks are numbered from 0, so sdgNr 2 is the last one.
    QTest::newRow("V4: three reception records get their suffix")
        << true << QStringLiteral("0x3")
        << QStringList { QStringLiteral("UNSIGNED16\trxB[J1939_SDG_REC_ADDR_CNT];"),
                         QStringLiteral("    if (sdgNr == 2) {\n        rxA[2] = pBuffer[0] & 0x03u;\n"),
                         QStringLiteral("    { 0x0018ff20ul, 100ul, 0ul, SDG_TYPE_1, 6 }};\n"),
                         QStringLiteral("static SDG_TR_CONFIG_T\tsdgTrCfg_l0[1] = {\n    { 0x18ff10ul, 100ul, SDG_TYPE_1}};\n"),
                         QStringLiteral("        pData[7] = 0xff;\n    }\n") }
        << QStringList { QStringLiteral("0xff;\n        retVal") };
}

// Needs no compiler, as it only searches the generated text.
void TestSafetyGenerators::sdgStatements()
{
    QFETCH(bool, v4);
    QFETCH(QString, recordCount);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    ObjectDataBase db;
    buildSdgProject(db, kClassicLayout);
    if (v4)
        QVERIFY(db.setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("V4")));
    // An empty count leaves the setting untouched, so the row runs with the default.
    if (!recordCount.isEmpty())
        QVERIFY(db.setJ1939Setting(QStringLiteral("sdm_rec_addr_cnt"), recordCount));
    // Two blanks between the names give no empty include.
    QVERIFY(db.setGeneralSetting(QStringLiteral("applicationheader"), QStringLiteral(" app.h  io.h ")));
    QTemporaryDir dir;
    const QString error = generate(GeneratorKind::Sdm, v4, &db, dir.path());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString source = readFile(dir.filePath(QStringLiteral("gen_sdg.c")));
    for (const QString& text : present)
        QVERIFY2(source.contains(text), qPrintable(text));
    for (const QString& text : absent)
        QVERIFY2(!source.contains(text), qPrintable(text));
}

void TestSafetyGenerators::sdgOldFormRefusesUnalignedBytes()
{
    ObjectDataBase db;
    // G takes bits 0 to 3, which puts H at bit 4 and K at bit 20. Neither starts at a byte
    // boundary, and the old form can handle only whole bytes there.
    buildSdgProject(db, { { 102, "G", 1 }, { 6, "H", 2 }, { 5, "K", 3 } });
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("old_sdm_mapping.txt")), QString()));
    // The generator itself reports no error. The refusal is an #error line in the generated code,
    // which stops the user's build.
    const QString error = generate(GeneratorKind::Sdm, false, &db, dir.path());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString source = readFile(dir.filePath(QStringLiteral("gen_sdg.c")));
    // Packing ends at the 16-bit SPN at bit 4 and refuses the message.
    QString packed = QStringLiteral("    if (pgn == 0x0018ff10ul) {\n"
                                    "        pBuffer[0] = 0x00u;\n"
                                    "        pBuffer[0] |= (txG & 0x0fu) << 0u;\n"
                                    "#error SDM structure not supported\n"
                                    "        /* set 4 unused bits */\n"
                                    "        pBuffer[0] |= 0xf0;\n");
    // Nothing after G was packed, so bytes 1 to 7 count as unused and are filled.
    for (int k = 1; k <= 7; ++k)
        packed += QStringLiteral("        pBuffer[%1] = 0xff;\n").arg(k);
    packed += QStringLiteral("        retVal = RET_INVALID_PARAMETER;\n    }\n");
    QVERIFY2(source.contains(packed), qPrintable(source));
    // Unpacking passes over each SPN it cannot read and goes on.
    QVERIFY(source.contains(QLatin1String("        rxG = (UNSIGNED8) ((pBuffer[0] >> 0) & 0x0fu);\n"
                                          "#error SDM structure not supported\n"
                                          "#error SDM structure not supported\n"
                                          "        retVal = RET_OK;\n")));
}

void TestSafetyGenerators::sdgMultiLineCompiles_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<bool>("fd");
    QTest::newRow("classic") << false << false;
    QTest::newRow("V4") << true << false;
    QTest::newRow("V4 CAN FD") << true << true;
}

// Checks that the code for two lines compiles and links and that the two lines are told apart. The
// program does nothing, so packing is not tested here.
void TestSafetyGenerators::sdgMultiLineCompiles()
{
    QFETCH(bool, v4);
    QFETCH(bool, fd);
    if (!haveCompiler())
        QSKIP("no C compiler");
    ObjectDataBase db;
    buildSdgProject(db, kClassicLayout);
    // Line 1 with two PGN rows makes the project multi-line; its received
    // safety PGN maps array elements of one variable.
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("2")));
    // With the prefix "arr" the names become arr[0] to arr[2]. The generator has to declare one
    // array of three, checked below, and not three variables.
    addSafetyPgn(db, ObjectDataBase::DirectionReceive, 0xFF40,
                 { { 5, "[0]", 1 }, { 5, "[1]", 2 }, { 5, "[2]", 3 } }, QStringLiteral("arr"), 1);
    addSafetyPgn(db, ObjectDataBase::DirectionTransmit, 0xFF50, { { 6, "Word", 1 } }, QStringLiteral("l1"), 1);
    if (v4)
        QVERIFY(db.setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("V4")));
    if (fd)
        QVERIFY(db.setGeneralSetting(QStringLiteral("canfd_supported"), QStringLiteral("1")));
    QTemporaryDir dir;
    const QString error = generate(GeneratorKind::Sdm, v4, &db, dir.path());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString source = readFile(dir.filePath(QStringLiteral("gen_sdg.c")));
    QVERIFY(source.contains(QLatin1String("UNSIGNED8\tarr[3];")));
    // Both generators test the line as well as the SDG number, but write the condition
    // differently.
    QVERIFY(source.contains(v4 ? QLatin1String("if ((sdgNr == 0u) && (canLine == 1u)) {")
                               : QLatin1String("if ((sdgNbr == 0) && (canLine == 1)) {")));

    // Two lines in the project need a count of 2 here, too, or the tables in the generated code
    // would not fit.
    const QString configuration = QLatin1String(kSdgDefines)
            + QStringLiteral("#define CO_MULTI_LINE 1\n#define CAN_MULTI_LINE 1\n#define CO_MULTI_LINE_CNT 2\n"
                             "#define CAN_MULTI_LINE_CNT 2\n#define CAN_LINE_ARRAY_DECL 2\n");
    // The classic code calls this function, which the application normally provides; without it
    // the program would not link. In a multi-line build it takes the line as its first parameter.
    const QString main = QStringLiteral("#include <gen_define.h>\n#include <j1939_sdg.h>\n"
                                        "void sdgProducerIndication(CO_LINE_TYPE CO_LINE, UNSIGNED32 pgn)"
                                        " { (void)canLine; (void)pgn; }\nint main(void) { return 0; }\n");
    bool ok = false;
    const QStringList defines = v4 ? QStringList() : QStringList { QStringLiteral("SDG_CLASSIC") };
    const QString output = buildAndRun(dir.path(), QStringLiteral("gen_sdg.c"), configuration, main, {}, defines, &ok);
    QVERIFY2(ok, qPrintable(output));
}

void TestSafetyGenerators::sdgMissingTemplate_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QString>("stackPath");
    QTest::addColumn<QString>("error");
    QTest::newRow("V4, no stack path") << true << QString() << QStringLiteral("Could not find template file: ");
    // arg() fills in both places of %1, the full file name and the configured path. The folder
    // exists but holds no template at that place.
    QTest::newRow("V4, stack without template") << true << TestPaths::fixturesDir()
                                                << QStringLiteral("Could not find template file: %1/j1939_lib_sl/src/gen_sdg.tpl (configured stack path: %1)")
                                                       .arg(TestPaths::fixturesDir());
    // The message has to show the path as it was configured, so that the user recognises it.
    QTest::newRow("V4, relative path to a missing folder") << true << QStringLiteral("missing/stack")
                                                           << QStringLiteral("(configured stack path: missing/stack)");
    // The classic generator fails here because the test points its template folder to an empty
    // one.
    QTest::newRow("classic, no code templates") << false << QString() << QStringLiteral("Could not find template file: ");
}

void TestSafetyGenerators::sdgMissingTemplate()
{
    QFETCH(bool, v4);
    QFETCH(QString, stackPath);
    QFETCH(QString, error);
    ObjectDataBase db;
    buildSdgProject(db, kClassicLayout);
    // Has to come after buildSdgProject(), which sets the path of the fixture.
    QVERIFY(db.setMiscSetting(QStringLiteral("costackpath"), stackPath));
    QTemporaryDir dir;
    // Declared outside the branch because the folder is deleted with this object and must last
    // until the generator has run.
    QTemporaryDir emptyFolder;
    std::unique_ptr<AbstractGenerator> generator;
    if (v4) {
        generator = std::make_unique<SDMGeneratorV4>();
    } else {
        // Built directly, as setTemplateFolder() is called on the concrete class. The unique_ptr
        // takes it over.
        auto* classic = new SDMGenerator;
        classic->setTemplateFolder(emptyFolder.path());
        generator.reset(classic);
    }
    const QString text = runGenerator(generator.get(), &db, dir.path());
    QVERIFY2(text.contains(error), qPrintable(text));
    // A failed run must not leave a file that a later build could pick up.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gen_sdg.c"))));
}

// Runs the generated mapping for real: srdo_main.c packs, unpacks and compares the SRDOs and
// prints "ok" if it finds no mismatch.
void TestSafetyGenerators::srdoMappingAtRunTime()
{
    if (!haveCompiler())
        QSKIP("no C compiler");
    ObjectDataBase db;
    buildSrdoProject(db);
    // The extra blanks must not become an empty include; real headers are named so that the code
    // still compiles.
    QVERIFY(db.setGeneralSetting(QStringLiteral("applicationheader"), QStringLiteral(" stdio.h  string.h ")));
    QTemporaryDir dir;
    const QString error = generate(GeneratorKind::Srdo, false, &db, dir.path());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString source = readFile(dir.filePath(QStringLiteral("gen_srdo.c")));
    QVERIFY(!source.contains(QLatin1String("__GEN_")));
    QVERIFY(source.contains(QLatin1String("#include <stdio.h>\n#include <string.h>\n")));
    QVERIFY(!source.contains(QLatin1String("#include <>")));
    // The signed entry blocks have no tables without the static form.
    QVERIFY(!source.contains(QLatin1String("SRDO_OD_ENTRY_I8_CNT")));
    QVERIFY(source.contains(QLatin1String("#ifdef SRDO_OD_ENTRY_U8_CNT")));
    // SRDO 4 (direction 3) has data but no mapping code.
    QVERIFY(source.contains(QLatin1String("static CO_SRDO_DATA_T\tsrdo4;")));
    QVERIFY(!source.contains(QLatin1String("\tcase 4:")));

    bool ok = false;
    const QString output = buildAndRun(dir.path(), QStringLiteral("gen_srdo.c"), QStringLiteral("/* SRDO test configuration */\n"),
                                       QString(), { kSources + QStringLiteral("/srdo_main.c") }, {}, &ok);
    QVERIFY2(ok, qPrintable(output));
    QCOMPARE(output, QStringLiteral("ok\n"));
}

void TestSafetyGenerators::srdoStaticForm()
{
    if (!haveCompiler())
        QSKIP("no C compiler");
    ObjectDataBase db;
    buildSrdoProject(db);
    QVERIFY(db.setGeneralSetting(QStringLiteral("applicationheader"), QStringLiteral("stdio.h")));
    QVERIFY(db.setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("V4")));
    QTemporaryDir dir;
    // The last argument asks for the static form. The V4 setting above belongs to the project,
    // while the request still has v4 false.
    const QString error = generate(GeneratorKind::Srdo, false, &db, dir.path(), true);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString source = readFile(dir.filePath(QStringLiteral("gen_srdo.c")));
    QVERIFY(!source.contains(QLatin1String("#include <stdio.h>")));
    // The variables are static in this form, so the extern declarations of srdo_main.c could not
    // be linked to them. The program below therefore has an empty main().
    QVERIFY(source.contains(QLatin1String("static UNSIGNED16\tsrdoVal; /* 0x2000:1*/\n")));
    QVERIFY(source.contains(QLatin1String("\t{ 0x2002u,\t0x01u,\t&srdoSmall,\t1u},\n")));
    // The V4 setting changes this return code; srdo_main.c, built without it, expects
    // RET_MAP_ERROR.
    QVERIFY(source.contains(QLatin1String("retVal = RET_CO_MAP_ERROR;")));
    QVERIFY(source.contains(QLatin1String("return(RET_PARAMETER_INVALID);")));
    // Every entry type of the fixture has its table, so no block goes.
    QVERIFY(source.contains(QLatin1String("#ifdef SRDO_OD_ENTRY_R32_CNT")));

    // The configuration header counts the entries of the types mapped
    // (SRDO 4 maps the UNSIGNED16 pair a second time).
    QString counts;
    // A value and its inverted copy make two entries for each of these types.
    for (const char* type : { "U64", "I8", "I16", "R32" })
        counts += QStringLiteral("#define SRDO_OD_ENTRY_%1_CNT 2\n").arg(QLatin1String(type));
    counts += QStringLiteral("#define SRDO_OD_ENTRY_U16_CNT 4\n");
    bool ok = false;
    const QString output = buildAndRun(dir.path(), QStringLiteral("gen_srdo.c"), counts, kEmptyMain, {}, {}, &ok);
    QVERIFY2(ok, qPrintable(output));
}

void TestSafetyGenerators::srdoMultiLine()
{
    if (!haveCompiler())
        QSKIP("no C compiler");
    ObjectDataBase db;
    buildSrdoProject(db);
    // Line 1 with two objects makes the project multi-line.
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    // Without these objects the second line would not count and the code would come out in its
    // single-line form.
    QVERIFY(db.addIndex(1, 0x1000, ObjectDataBase::INDEX_DATA_T()));
    QVERIFY(db.addIndex(1, 0x1001, ObjectDataBase::INDEX_DATA_T()));
    QTemporaryDir dir;
    const QString error = generate(GeneratorKind::Srdo, false, &db, dir.path());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString source = readFile(dir.filePath(QStringLiteral("gen_srdo.c")));
    QVERIFY(!source.contains(QLatin1String("__GEN_")));
    // One start value for each line; with a single value the second line would start from 0.
    QVERIFY(source.contains(QLatin1String("= { CO_NMT_STATE_PREOP, CO_NMT_STATE_PREOP };")));
    // The data of each SRDO carries its line in the name, so the same SRDO number can occur on
    // more than one line.
    QVERIFY(source.contains(QLatin1String("\t\t\tpSrdo = &srdo1_line0;\n")));
    QVERIFY(source.contains(QLatin1String("/* line 1 */\n")));

    bool ok = false;
    const QString output = buildAndRun(dir.path(), QStringLiteral("gen_srdo.c"),
                                       QStringLiteral("#define CO_MULTI_LINE 1\n#define CAN_MULTI_LINE_CNT 2\n"), kEmptyMain, {},
                                       {}, &ok);
    QVERIFY2(ok, qPrintable(output));
}

// Goes through the main handler instead of a single generator, to check that the failure of one
// job becomes the result of the whole run and reaches the log.
void TestSafetyGenerators::srdoWithoutTemplateFailsRun()
{
    CollectingOutput output;
    GeneratorMainHandler handler(&output, nullptr);
    ObjectDataBase* db = handler.database();
    QVERIFY(db);
    QVERIFY(db->setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
    // One SRDO with its mapping object is enough to make the run include the SRDO job. No stack
    // path is set, so there is no template to find.
    QVERIFY(db->addIndex(0, 0x1301, ObjectDataBase::INDEX_DATA_T()));
    QVERIFY(db->addIndex(0, 0x1381, ObjectDataBase::INDEX_DATA_T()));
    QTemporaryDir dir;
    handler.setProjectData(db, dir.path(), QStringLiteral("proj"));
    // Starts with the value for success, so the comparison also fails if the signal never arrives.
    GeneratorMainHandler::GeneratorResult result = GeneratorMainHandler::GenerationFinished;
    connect(&handler, &GeneratorMainHandler::finished, this,
            [&result](GeneratorMainHandler::GeneratorResult r) { result = r; });
    handler.generate(true);
    // Read right after generate() returns, so the handler must have emitted finished() by then.
    QCOMPARE(result, GeneratorMainHandler::SrdoGenerationFailed);
    QVERIFY2(output.getLogging().contains(QLatin1String("Template file not found.")), qPrintable(output.getLogging()));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gen_srdo.c"))));
}

// A COB-ID that names the node-ID in no form the code can compute stops
// the job before gen_srdo.c is written.
void TestSafetyGenerators::srdoCobIdOfNoFormIsRefused()
{
    ObjectDataBase db;
    buildSrdoProject(db);
    // Begins with a valid form but goes on after it. The whole text has to match, or the rest
    // would end up as code in the C file.
    QVERIFY(db.setSubIndexValue(0, 0x1302, 6, QStringLiteral("$NODEID+0x104; x()")));
    QTemporaryDir dir;
    const QString error = generate(GeneratorKind::Srdo, false, &db, dir.path());
    // The full message is compared, so that it names the object, the sub-index, the line and the
    // offending text.
    QCOMPARE(error, QStringLiteral("Object 0x1302 sub-index 6 of line 0: the COB-ID \"$NODEID+0x104; x()\" is no "
                                   "number and no expression of the node-ID."));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gen_srdo.c"))));
}

// Runs without a GUI, so the test needs no display. The moc file is included below because the
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestSafetyGenerators)
#include "tst_safetygenerators.moc"
