// Whole generated files of small projects, compared byte for byte with the
// expected files in tests/fixtures/golden/<project>/<stack>/. What depends
// on the run (dates, times, the source folder) is masked.
//
// After a deliberate change of the output, write the expected files anew:
//   OZL_UPDATE_GOLDEN=1 ./tst_golden
// and review the difference with git before committing it.

#include "abstractgenerator.h"
#include "generatorregistry.h"
#include "maskedoutput.h"
#include "objectdatabase.h"
#include "projectbuilder.h"
#include "testpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Both paths are built during static initialisation, before main creates the application object,
// so fixturesDir() has to work without a QCoreApplication.
const QString kGoldenDir = TestPaths::fixturesDir() + QStringLiteral("/golden");
// Goes into the costackpath setting of the j1939_multi and canopen projects. The value differs
// from one checkout to another, so it must not reach an expected file unmasked.
const QString kStack = TestPaths::fixturesDir() + QStringLiteral("/safety/stack");

// One generator of a run, configured as the generation run does.
struct Step
{
    // The defaults let the case table name just the leading values, and the constructor is not
    // explicit so that nested braces convert to a Step. Arguments are positional: to set hasJ1939
    // an entry has to spell out line, multiLine and suffix first.
    Step(GeneratorKind kind, quint8 line = 0, bool multiLine = false, const QString& suffix = QString(),
         bool hasJ1939 = false, bool multiProtocol = false)
        : kind(kind), line(line), multiLine(multiLine), suffix(suffix), hasJ1939(hasJ1939), multiProtocol(multiProtocol)
    {
    }

    GeneratorKind kind;
    // Zero-based index of the line, the same number the projects pass to line(), pgn() and
    // canId(). It reaches the generator through setNode().
    quint8 line = 0;
    bool multiLine = false;
    // Empty means that setFileNameSuffix() is not called at all and the generator keeps its own
    // naming.
    QString suffix;
    bool hasJ1939 = false;
    bool multiProtocol = false;
    // These three go into the request and thus take part in creating the generator, unlike the
    // flags above, which are set on the finished object. The constructor does not take them, so a
    // step that needs one has to set the member afterwards.
    bool staticSrdo = false;
    bool canFd = false;
    bool classical = false;
};

// One project with its run: build fills an empty database, then the steps run in list order on
// that database and into one folder. cSharpProps adds a last pass that takes gen_define.h from the
// same folder as its input, so the steps have to include one that writes this file.
struct Case
{
    std::function<void(ProjectBuilder&)> build;
    QList<Step> steps;
    bool cSharpProps = false;
};

using MaskedOutput::masked;

// Opens without QIODevice::Text, so line endings arrive unchanged and the comparison stays exact
// to the byte. A file that cannot be opened gives the same empty result as an empty file; callers
// therefore take the names from a directory listing.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first differing line of two texts, for the failure message.
QString firstDifference(const QByteArray& actual, const QByteArray& expected)
{
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    // Runs to the longer list, so extra lines at the end of either text count as a difference.
    for (int i = 0; i < qMax(a.size(), e.size()); ++i) {
        const QByteArray left = i < a.size() ? a.at(i) : QByteArray("<end of file>");
        const QByteArray right = i < e.size() ? e.at(i) : QByteArray("<end of file>");
        // A carriage return stays part of its line, so CRLF against LF is found here although both
        // printed lines look alike. Both texts go into the message through one arg() call; with
        // two calls, a "%3" inside the actual line would be replaced by the expected text.
        if (left != right)
            return QStringLiteral("line %1:\n  actual:   %2\n  expected: %3")
                .arg(i + 1)
                .arg(QString::fromUtf8(left), QString::fromUtf8(right));
    }
    // Reached only when both texts are equal.
    return QString();
}

// Creates, configures and runs one generator, and returns an empty string on success or the reason
// of the failure. It reports by text because the QtTest macros only return from the function they
// stand in; the caller can thus stop the whole test row. The generator works on the caller's
// database through a pointer and is destroyed on return, so the database outlives it.
QString runStep(ObjectDataBase& db, const Step& step, bool v4, const QString& folder)
{
    GeneratorRequest request;
    request.kind = step.kind;
    request.v4 = v4;
    request.staticSrdoData = step.staticSrdo;
    request.canFd = step.canFd;
    request.classical = step.classical;
    // Filled from the whole database, whatever line the step itself selects.
    request.lineList = db.getNodes();
    std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
    // The registry may give no generator for a kind. That is a failure of the row and not a reason
    // to leave the step out, as its files would be missing later anyway.
    if (!generator)
        return QStringLiteral("generator %1 not available").arg(int(step.kind));
    generator->mMultiLine = step.multiLine;
    generator->mHasJ1939 = step.hasJ1939;
    generator->mMultiProtocol = step.multiProtocol;
    generator->setDatabase(&db);
    generator->setOutputDirectory(folder);
    // All steps of a case share this base name and one folder. Two steps whose files would get the
    // same name need different suffixes, or the later one would replace the earlier one's output.
    generator->setBaseName(QStringLiteral("golden"));
    generator->setNode(step.line);
    if (!step.suffix.isEmpty())
        generator->setFileNameSuffix(step.suffix);
    // Comes after the folder, base name, line and suffix have been set, so that the check sees the
    // final configuration.
    if (!generator->checkOutputWritable())
        return QStringLiteral("output of %1 not writable").arg(int(step.kind));
    // Covers only a failed start. Errors during the generation itself are queried after the wait
    // below.
    if (generator->start() != 0)
        return QStringLiteral("generator %1 did not start").arg(int(step.kind));
    // The error state is final only once the run has ended. The wait also keeps the steps strictly
    // one after the other, which they need because they share the database and the folder.
    generator->waitForFinished();
    if (generator->hasGeneratorError())
        return generator->generatorErrorText();
    return QString();
}

// ---- the projects ------------------------------------------------------------

const QList<QPair<QString, QString>> kNameSettings {
    { QStringLiteral("identitynumber"), QStringLiteral("12,0x10") },
    { QStringLiteral("manufacturercode"), QStringLiteral("0x155") },
    { QStringLiteral("ecuinstance"), QStringLiteral("1,2") },
    { QStringLiteral("functioninstance"), QStringLiteral("3") },
    { QStringLiteral("function"), QStringLiteral("130,131") },
    { QStringLiteral("vehiclesystem"), QStringLiteral("5") },
    { QStringLiteral("vehicleinstance"), QStringLiteral("2") },
    { QStringLiteral("industrygroup"), QStringLiteral("0") },
    { QStringLiteral("addresscapable"), QStringLiteral("1") },
};

// Shared by the four projects with J1939 lines, which have one, two or three lines, while the
// values hold one or two entries in decimal or hex. A change to the table can therefore alter the
// expected files of all four.
void nameSettings(ProjectBuilder& p)
{
    for (const auto& setting : kNameSettings)
        p.j1939(setting.first, setting.second);
}

// One J1939 line: managed and application SPNs of many types both ways, a
// string, a PGN without SPNs, names that would break a comment.
void j1939Project(ProjectBuilder& p)
{
    // gen_csharp_props belongs together with the cSharpProps flag of this project's entry in
    // cases(), which runs the properties writer on the result.
    p.line(0, LineKind::J1939)
        .general(QStringLiteral("new_init_structure"), QStringLiteral("1"))
        .general(QStringLiteral("init_static_variables"), QStringLiteral("1"))
        .general(QStringLiteral("gen_csharp_props"), QStringLiteral("1"))
        .j1939(QStringLiteral("startaddress"), QStringLiteral("0x80"))
        .j1939(QStringLiteral("bamsupport"), QStringLiteral("1"))
        .j1939(QStringLiteral("diagsupport_dm1"), QStringLiteral("1"));
    nameSettings(p);
    // The names contain both comment delimiters and double quotes, so they would end a C comment
    // or a string early if a generator copied them as they are. PGN 256 is 0x0100 with PDU format
    // 1, below 240, and so the only one here that is sent to a destination address; the others
    // have a PDU format of 240 or more.
    p.pgn(0, Rx, 65226, QStringLiteral("DM1 */ active \"codes\" /*"),
          { TestSpn::managed(1213, 5).named(QStringLiteral("lamp */ status")), TestSpn::managed(1214, 101),
            TestSpn::variable(190, 6, QStringLiteral("engineSpeed")),
            TestSpn::variable(237, 120, QStringLiteral("vin"), 64) })
        .pgn(0, Rx, 61444, QStringLiteral("EEC1"),
             { TestSpn::managed(513, 2), TestSpn::variable(512, 3, QStringLiteral("torque")),
               TestSpn::variable(899, 104, QStringLiteral("torqueMode")) })
        .pgn(0, Tx, 65262, QStringLiteral("Engine Temperature 1"),
             { TestSpn::managed(110, 7), TestSpn::variable(175, 1, QStringLiteral("oilWarning")),
               TestSpn::managed(100, 27), TestSpn::variable(111, 109, QStringLiteral("coolantLevel")),
               TestSpn::managed(3, 119), TestSpn::variable(52, 22, QStringLiteral("intakeTemp")) })
        .pgn(0, Tx, 65280, QStringLiteral("Proprietary B"), {})
        .pgn(0, Tx, 256, QStringLiteral("TSC1"),
             { TestSpn::managed(7000, 129), TestSpn::managed(7001, 112),
               TestSpn::variable(7002, 4, QStringLiteral("offset")) });
}

// Two J1939 lines on CAN FD with dynamic tables, UDS, a multi-source PGN,
// safety PGNs with safety support and per-line start addresses.
void j1939MultiProject(ProjectBuilder& p)
{
    // Each variant starts from its own copy of the defaults, so the safety, multi-source and
    // assurance settings do not mix. A variant takes effect only for the pgn() calls that get it
    // as their last argument.
    ObjectDataBase::PGN safe = ProjectBuilder::defaultPgn();
    safe.issafe = 1;
    safe.safetytype = 1;
    ObjectDataBase::PGN multiSource = ProjectBuilder::defaultPgn();
    multiSource.multisourceaddress = 3;
    ObjectDataBase::PGN assured = ProjectBuilder::defaultPgn();
    assured.FD_AssuranceType = 1;
    assured.FD_AssuranceDataSize = 4;
    assured.FD_TrailerFormat = 1;
    p.line(0, LineKind::J1939)
        .line(1, LineKind::J1939)
        .general(QStringLiteral("new_init_structure"), QStringLiteral("1"))
        .general(QStringLiteral("init_static_variables"), QStringLiteral("0"))
        .general(QStringLiteral("canfd_supported"), QStringLiteral("1"))
        .general(QStringLiteral("udsserver_supported"), QStringLiteral("1"))
        .general(QStringLiteral("isotp_supported"), QStringLiteral("1"))
        .general(QStringLiteral("isotp_client_con"), QStringLiteral("1,2"))
        .general(QStringLiteral("isotp_server_con"), QStringLiteral("2,1"))
        .general(QStringLiteral("receivebuffersize"), QStringLiteral("12,14"))
        .general(QStringLiteral("transmitbuffersize"), QStringLiteral("6"))
        .j1939(QStringLiteral("dynsupport"), QStringLiteral("1"))
        .j1939(QStringLiteral("safetysupport"), QStringLiteral("1"))
        .j1939(QStringLiteral("sdm_loop_counter"), QStringLiteral("10"))
        .j1939(QStringLiteral("cmdtsupport"), QStringLiteral("1"))
        .j1939(QStringLiteral("cmdtpackets"), QStringLiteral("16"))
        .j1939(QStringLiteral("startaddress"), QStringLiteral("0x10,0x20"))
        .misc(QStringLiteral("costackpath"), kStack);
    nameSettings(p);
    p.pgn(0, Rx, 65226, QStringLiteral("DM1"),
          { TestSpn::managed(1213, 5), TestSpn::variable(190, 6, QStringLiteral("engineSpeed")) })
        .pgn(0, Tx, 65262, QStringLiteral("ET1"),
             { TestSpn::managed(110, 7), TestSpn::variable(175, 1, QStringLiteral("oilWarning")) }, assured)
        .pgn(0, Tx, 65300, QStringLiteral("safe */ group"),
             { TestSpn::variable(8000, 5, QStringLiteral("safeValue")),
               TestSpn::variable(8001, 109, QStringLiteral("safeLevel")), TestSpn::variable(8002, 6, QString()) },
             safe)
        .pgn(0, Rx, 65301, QStringLiteral("safe echo"),
             { TestSpn::variable(8010, 5, QStringLiteral("echoValue")),
               TestSpn::variable(8011, 109, QStringLiteral("echoLevel")) },
             safe)
        .pgn(1, Rx, 65226, QStringLiteral("DM1"),
             { TestSpn::managed(1213, 5), TestSpn::variable(190, 6, QStringLiteral("engineSpeedL1")) })
        .pgn(1, Rx, 65270, QStringLiteral("IC1"),
             { TestSpn::managed(102, 6), TestSpn::variable(105, 5, QStringLiteral("boost")) }, multiSource)
        .pgn(1, Rx, 65280, QStringLiteral("Prop B"), { TestSpn::managed(1000, 5), TestSpn::managed(1001, 106) })
        .pgn(1, Tx, 65280, QStringLiteral("Prop B"), { TestSpn::managed(1000, 5), TestSpn::managed(1001, 106) })
        .pgn(1, Tx, 61443, QStringLiteral("EEC2"),
             { TestSpn::variable(91, 5, QStringLiteral("pedal")), TestSpn::managed(92, 7) });
}

// A CANopen line: VAR, RECORD, ARRAY with a variable and a non-numeric
// default, 64-bit and float defaults, awkward names, and SRDO objects.
void canopenProject(ProjectBuilder& p)
{
    // In the SRDO mapping below, 0x21000010 reads as index 0x2100, sub-index 0x00 and length 0x10,
    // which is 16 bits. It has to agree with the index and the UNSIGNED16 type of the mapped
    // object, and likewise 0x21010010 for the inverted copy at 0x2101.
    p.line(0, LineKind::CANopen)
        .general(QStringLiteral("new_init_structure"), QStringLiteral("1"))
        .general(QStringLiteral("co_timer_interval"), QStringLiteral("1000"))
        .misc(QStringLiteral("costackpath"), kStack);
    // An entry's position in the list is its sub-index, and for records and arrays the default of
    // sub-index 0 is the number of entries after it: 0x2000 says 2 and has two values, 0x1301 says
    // 6 and has six. Adding an entry means raising that number. The default 0x1234567890 needs 37
    // bits, so it would be cut off in 32-bit handling. Commas, quotes, line breaks and markup
    // characters in the texts exercise the escaping of the CSV, EDS and HTML output.
    p.object(0, 0x1000, QStringLiteral("Device Type"), CANopen::Variable, 7,
             { { QStringLiteral("Device Type"), 7, QStringLiteral("ro"), QStringLiteral("0x00000191") } },
             QStringLiteral("Type of device"))
        .object(0, 0x1018, QStringLiteral("Identity Object"), CANopen::Record, 0x23,
                { { QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("const"), QStringLiteral("1") },
                  { QStringLiteral("Vendor-ID"), 7, QStringLiteral("ro"), QStringLiteral("0x123") } })
        .object(0, 0x2000, QStringLiteral("Values"), CANopen::Array, 6,
                { { QStringLiteral("Number of entries"), 5, QStringLiteral("ro"), QStringLiteral("2") },
                  { QStringLiteral("Value 1"), 6, QStringLiteral("rw"), QStringLiteral("0x10"), QStringLiteral("g_value1"),
                    QStringLiteral("first value") },
                  { QStringLiteral("Value 2"), 6, QStringLiteral("ro"), QStringLiteral("abc") } },
                QStringLiteral("An array"))
        .object(0, 0x2001, QStringLiteral("Big"), CANopen::Variable, 27,
                { { QStringLiteral("Big"), 27, QStringLiteral("rw"), QStringLiteral("0x1234567890") } },
                QStringLiteral("line one\r\nline two"))
        .object(0, 0x2002, QStringLiteral("Say \"hi\", world */"), CANopen::Record, 0x40,
                { { QStringLiteral("Count"), 5, QStringLiteral("ro"), QStringLiteral("1") },
                  { QStringLiteral("Name, with comma\nand break"), 9, QStringLiteral("ro"), QStringLiteral("x,y"),
                    QString(), QStringLiteral("\"q\" & \u00fc") } },
                QStringLiteral("a, b & <c>\nd"))
        .object(0, 0x6000, QStringLiteral("Real"), CANopen::Variable, 8,
                { { QStringLiteral("Real"), 8, QStringLiteral("rw"), QStringLiteral("0.1") } });
    // SRDO 1 (UNSIGNED16 and its inverted copy) with its mapped variables.
    p.object(0, 0x2100, QStringLiteral("Safe value"), CANopen::Variable, 6,
             { { QStringLiteral("Safe value"), 6, QStringLiteral("rw"), QStringLiteral("0"), QStringLiteral("srdoVal") } })
        .object(0, 0x2101, QStringLiteral("Safe value inverted"), CANopen::Variable, 6,
                { { QStringLiteral("Safe value inverted"), 6, QStringLiteral("rw"), QStringLiteral("0"),
                    QStringLiteral("srdoValInv") } })
        .object(0, 0x1301, QStringLiteral("SRDO 1 communication"), CANopen::Record, 0x301,
                { { QString(), 5, QStringLiteral("ro"), QStringLiteral("6") },
                  { QString(), 5, QStringLiteral("rw"), QStringLiteral("1") },
                  { QString(), 6, QStringLiteral("rw"), QStringLiteral("25") },
                  { QString(), 5, QStringLiteral("rw"), QStringLiteral("20") },
                  { QString(), 5, QStringLiteral("rw"), QStringLiteral("1") },
                  { QString(), 7, QStringLiteral("rw"), QStringLiteral("$NODEID+0xFF") },
                  { QString(), 7, QStringLiteral("rw"), QStringLiteral("0x100") } })
        .object(0, 0x1381, QStringLiteral("SRDO 1 mapping"), CANopen::Array, 7,
                { { QString(), 5, QStringLiteral("rw"), QStringLiteral("2") },
                  { QString(), 7, QStringLiteral("rw"), QStringLiteral("0x21000010") },
                  { QString(), 7, QStringLiteral("rw"), QStringLiteral("0x21010010") } })
        .object(0, 0x13FF, QStringLiteral("SRDO configuration"), CANopen::Variable, 7,
                { { QString(), 5, QStringLiteral("ro"), QStringLiteral("3") },
                  { QString(), 6, QStringLiteral("ro"), QStringLiteral("0x1234") },
                  { QString(), 6, QStringLiteral("ro"), QStringLiteral("0") },
                  { QString(), 5, QStringLiteral("ro"), QStringLiteral("7") } });
}

// A J1939 line and a raw CAN line (V4: one line of both kinds as well):
// standard and extended identifiers, signed elements, a CAN-ID without
// elements.
void rawCanProject(ProjectBuilder& p)
{
    p.line(0, LineKind::J1939)
        .line(1, LineKind::RawCan)
        .line(2, LineKind::J1939RawCan)
        .general(QStringLiteral("new_init_structure"), QStringLiteral("1"))
        .j1939(QStringLiteral("startaddress"), QStringLiteral("0x21,0x22,0x23"));
    nameSettings(p);
    // Raw elements all have SPN 0 and are told apart by name and position. The extended
    // identifiers are given once with bit 29 and once with bit 31 set; both bits lie above the 29
    // bits of an identifier, so 0x18FF1234 itself stays intact. 0x7FF is the highest standard
    // identifier.
    p.pgn(0, Tx, 0xFF10, QStringLiteral("Engine speed (rpm)"),
          { TestSpn::managed(5000, 119), TestSpn::variable(5001, 6, QStringLiteral("w16")),
            TestSpn::variable(5002, 121, QStringLiteral("text"), 80) })
        .pgn(0, Rx, 0xEF00, QStringLiteral("Prop A"), { TestSpn::managed(5010, 5), TestSpn::managed(5011, 101) })
        .canId(1, Tx, 0x123, QStringLiteral("Motor speed/rpm"),
               { TestSpn::managed(0, 6).named(QStringLiteral("speed")),
                 TestSpn::variable(0, 3, QStringLiteral("torque")).named(QStringLiteral("torque")),
                 TestSpn::managed(0, 5, 4).named(QStringLiteral("state")) },
               20)
        .canId(1, Tx, 0x20000000u | 0x18FF1234u, QString(),
               { TestSpn::managed(0, 5).named(QString()), TestSpn::managed(0, 7).named(QStringLiteral("wide")).at(8) })
        .canId(1, Rx, 0x80000000u | 0x0ABCDEFu, QStringLiteral("Status"),
               { TestSpn::managed(0, 5, 12).named(QStringLiteral("lo")),
                 TestSpn::managed(0, 5).named(QStringLiteral("hi")).at(12) },
               100)
        .canId(1, Rx, 0x7FF, QStringLiteral("Empty"), {})
        .pgn(2, Tx, 0xFF20, QStringLiteral("Both kinds"), { TestSpn::managed(5020, 6) })
        .canId(2, Rx, 0x321, QStringLiteral("Raw on line 2"), { TestSpn::managed(0, 6).named(QStringLiteral("raw2")) });
}

// One J1939 line with a UDS server: per-line CAN-IDs, ISO-TP addressing and
// the services 0x10, 0x11 and 0x31, the last two with user levels.
void udsProject(ProjectBuilder& p)
{
    // In udsServices the last field holds the user levels and is empty for 0x10. The lists mix
    // decimal and hex notation, as in "1,0x60".
    p.line(0, LineKind::J1939)
        .general(QStringLiteral("new_init_structure"), QStringLiteral("1"))
        .general(QStringLiteral("init_static_variables"), QStringLiteral("1"))
        .general(QStringLiteral("receivebuffersize"), QStringLiteral("20"))
        .general(QStringLiteral("transmitbuffersize"), QStringLiteral("10"))
        .general(QStringLiteral("udsserver_supported"), QStringLiteral("1"))
        .general(QStringLiteral("udsserver_version"), QStringLiteral("4"))
        .general(QStringLiteral("uds_server_active"), QStringLiteral("1"))
        .general(QStringLiteral("uds_physical_request_id"), QStringLiteral("0x7E0"))
        .general(QStringLiteral("uds_physical_response_id"), QStringLiteral("0x7E8"))
        .general(QStringLiteral("uds_functional_request_id"), QStringLiteral("0x7DF"))
        .general(QStringLiteral("uds_ext_addressing"), QStringLiteral("1"))
        .j1939(QStringLiteral("startaddress"), QStringLiteral("0x80"))
        .udsServices(0, { { 0x10, QStringLiteral("1,3"), QString() },
                          { 0x11, QStringLiteral("1,0x60"), QStringLiteral("1,2") },
                          { 0x31, QStringLiteral("3"), QStringLiteral("2") } });
    nameSettings(p);
    p.pgn(0, Tx, 65262, QStringLiteral("ET1"), { TestSpn::managed(110, 7) });
}

// The key serves three purposes: it names the test rows, selects the case in wholeFiles() and
// names the folder of the expected files. A new case or a renamed key therefore needs expected
// files for both classic and V4.
const QMap<QString, Case>& cases()
{
    static const QMap<QString, Case> all {
        { QStringLiteral("j1939"),
          { j1939Project,
            { { GeneratorKind::Indices }, { GeneratorKind::J1939TextDoc }, { GeneratorKind::J1939Html },
              { GeneratorKind::Dbc }, { GeneratorKind::Define, 0, false, QString(), true },
              { GeneratorKind::Pgn }, { GeneratorKind::ExtDecl } },
            true } },
        { QStringLiteral("j1939_multi"),
          { j1939MultiProject,
            { { GeneratorKind::Indices }, { GeneratorKind::Dbc, 1, true },
              { GeneratorKind::Define, 0, false, QString(), true }, { GeneratorKind::Pgn }, { GeneratorKind::ExtDecl },
              { GeneratorKind::Sdm } } } },
        { QStringLiteral("canopen"),
          { canopenProject,
            { { GeneratorKind::Indices }, { GeneratorKind::TextDoc }, { GeneratorKind::Html },
              { GeneratorKind::Srdo }, { GeneratorKind::Define }, { GeneratorKind::Csv }, { GeneratorKind::Icsv },
              { GeneratorKind::Eds } } } },
        { QStringLiteral("uds"),
          { udsProject,
            { { GeneratorKind::Define, 0, false, QString(), true }, { GeneratorKind::Pgn } } } },
        { QStringLiteral("rawcan"),
          { rawCanProject,
            { { GeneratorKind::Indices }, { GeneratorKind::J1939TextDoc, 0, true },
              { GeneratorKind::RawCanTextDoc, 1, true, QStringLiteral("_raw") },
              { GeneratorKind::RawCanDbc, 1, true },
              { GeneratorKind::Define, 0, false, QString(), true, true }, { GeneratorKind::Pgn },
              { GeneratorKind::ExtDecl }, { GeneratorKind::MultiPro } } } },
    };
    return all;
}

} // namespace

// QtTest calls initTestCase() once, wholeFiles_data() once for the rows, and then wholeFiles() for
// each row. Every row builds its own database and folder, so rows can be run singly and in any
// order.
class TestGolden : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeFiles_data();
    void wholeFiles();
};

void TestGolden::initTestCase()
{
    // Moves the standard paths to test locations, so that the settings and data of the user
    // running the test are neither read nor changed.
    QStandardPaths::setTestModeEnabled(true);
    // Fixed name and version, so that output which carries them does not change with a release.
    QCoreApplication::setApplicationName(QStringLiteral("ozl"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
}

void TestGolden::wholeFiles_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<bool>("v4");
    // Each project gives two rows, for example "uds classic" and "uds V4", so the five cases make
    // ten.
    for (const QString& name : cases().keys()) {
        QTest::addRow("%s classic", qPrintable(name)) << name << false;
        QTest::addRow("%s V4", qPrintable(name)) << name << true;
    }
}

void TestGolden::wholeFiles()
{
    QFETCH(QString, project);
    QFETCH(bool, v4);
    // value() returns a copy, which the const reference keeps alive until the end of the function.
    // An unknown key would give a Case with an empty build function, whose call throws; the keys
    // come from the same table, so this does not happen.
    const Case& golden = cases().value(project);

    ObjectDataBase db;
    ProjectBuilder builder(db);
    golden.build(builder);
    // The chained builder calls return the builder and no error, so a failure while building shows
    // up only here and has to be checked before the first generator runs.
    QVERIFY2(builder.ok(), qPrintable(builder.error()));

    // Starts empty, so whatever is listed later was written by this row. The destructor deletes
    // the folder even when a failed check leaves the function early.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const Step& step : golden.steps) {
        const QString error = runStep(db, step, v4, dir.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    if (golden.cSharpProps) {
        // Has to run after the steps, because it reads their gen_define.h, and before the listing
        // below, so that its files are compared too.
        const auto writer = GeneratorRegistry::cSharpPropsWriter();
        QVERIFY(writer);
        QVERIFY(writer(dir.path() + QStringLiteral("/gen_define.h"), dir.path()));
    }

    // For project j1939 with v4 set, this is <golden>/j1939/v4.
    const QString expectedDir = kGoldenDir + QLatin1Char('/') + project + (v4 ? QStringLiteral("/v4") : QStringLiteral("/classic"));
    const QStringList written = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    // Without this check a run that wrote nothing would match a missing expected folder, and in
    // update mode it would wipe the expected files.
    QVERIFY(!written.isEmpty());

    // Only the presence of the variable counts; a value of 0 starts the update as well.
    if (qEnvironmentVariableIsSet("OZL_UPDATE_GOLDEN")) {
        // Clears files that are no longer generated, which would otherwise make the comparison of
        // the names fail. Only the folder of this project and stack is touched.
        QDir(expectedDir).removeRecursively();
        QVERIFY(QDir().mkpath(expectedDir));
        for (const QString& name : written) {
            QFile out(expectedDir + QLatin1Char('/') + name);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // The masked text is stored, and the comparison below masks only the new output. After
            // a change to masked() the expected files have to be written again.
            out.write(masked(readAll(dir.filePath(name))));
        }
        // Leaves the function and marks the row as skipped, since nothing was compared.
        QSKIP("expected files written");
    }

    const QStringList expected = QDir(expectedDir).entryList(QDir::Files, QDir::Name);
    // Fails on a missing file as well as on an additional one. A missing expected folder lists as
    // empty and fails here too, so the loop below only opens names present on both sides.
    QCOMPARE(written, expected);
    for (const QString& name : written) {
        const QByteArray actual = masked(readAll(dir.filePath(name)));
        const QByteArray wanted = readAll(expectedDir + QLatin1Char('/') + name);
        QVERIFY2(actual == wanted, qPrintable(name + QStringLiteral(" differs at ") + firstDifference(actual, wanted)));
    }
}

// Creates a QCoreApplication only, so the test runs without a display. As the class with Q_OBJECT
// is defined in this source file, its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestGolden)
#include "tst_golden.moc"
