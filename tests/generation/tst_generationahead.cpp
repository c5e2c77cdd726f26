// A run whose generators run ahead of their turn on worker threads writes
// the same files and the same messages, in the same order, as a run of one
// generator after another.

#include "generatormainhandler.h"
#include "generationrun.h"
#include "objectdatabase.h"
#include "projectbuilder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using BuildProject = std::function<void(ProjectBuilder&)>;
Q_DECLARE_METATYPE(BuildProject)

namespace {

// Lines of one protocol each: their documents may run ahead; the address
// claim that gen_mp.c writes is read by the J1939 documents after it.
void threeLineProject(ProjectBuilder& p)
{
    p.line(0, LineKind::CANopen)
        .line(1, LineKind::J1939)
        .line(2, LineKind::RawCan)
        .general(QStringLiteral("new_init_structure"), QStringLiteral("1"))
        .j1939(QStringLiteral("startaddress"), QStringLiteral("0x21,0x22,0x23"));
    p.object(0, 0x1000, QStringLiteral("Device Type"), CANopen::Variable, 7,
             { { QStringLiteral("Device Type"), 7, QStringLiteral("ro"), QStringLiteral("0x00000191") } })
        .object(0, 0x1018, QStringLiteral("Identity Object"), CANopen::Record, 0x23,
                { { QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("const"), QStringLiteral("1") },
                  { QStringLiteral("Vendor-ID"), 7, QStringLiteral("ro"), QStringLiteral("0x123") } })
        .object(0, 0x2000, QStringLiteral("Values"), CANopen::Array, 6,
                { { QStringLiteral("Number of entries"), 5, QStringLiteral("ro"), QStringLiteral("2") },
                  { QStringLiteral("Value 1"), 6, QStringLiteral("rw"), QStringLiteral("0x10"), QStringLiteral("g_value1") },
                  { QStringLiteral("Value 2"), 6, QStringLiteral("ro"), QStringLiteral("7") } });
    p.pgn(1, Tx, 0xFF10, QStringLiteral("Engine speed"),
          { TestSpn::managed(5000, 6), TestSpn::variable(5001, 6, QStringLiteral("w16")) })
        .pgn(1, Rx, 0xEF00, QStringLiteral("Prop A"), { TestSpn::managed(5010, 5), TestSpn::managed(5011, 101) })
        .canId(2, Tx, 0x123, QStringLiteral("Motor"),
               { TestSpn::managed(0, 6).named(QStringLiteral("speed")),
                 TestSpn::variable(0, 3, QStringLiteral("torque")).named(QStringLiteral("torque")) },
               20)
        .canId(2, Rx, 0x321, QStringLiteral("Status"), { TestSpn::managed(0, 5).named(QStringLiteral("state")) });
}

// The same on the V4 stack, whose gen_mp.c writes another claim than the
// DBC file (no reserved bit, bit positions of their own).
void threeLineV4Project(ProjectBuilder& p)
{
    threeLineProject(p);
    p.general(QStringLiteral("use_core_headers"), QStringLiteral("V4"));
}

// The three lines with a J1939 line larger than the rest: its DBC file and
// documents are the costliest steps and start ahead before the C files.
void largeJ1939LineProject(ProjectBuilder& p)
{
    threeLineProject(p);
    for (quint32 pgn = 0xFF40; pgn < 0xFFA0; ++pgn) {
        p.pgn(1, (pgn & 1) ? Tx : Rx, pgn, QStringLiteral("Group %1").arg(pgn, 0, 16),
              { TestSpn::managed(pgn * 4, 6), TestSpn::variable(pgn * 4 + 1, 5, QStringLiteral("v%1").arg(pgn, 0, 16)) });
    }
}

// Two J1939 lines: their DBC files are written side by side.
void twoJ1939LineProject(ProjectBuilder& p)
{
    p.line(0, LineKind::J1939).line(1, LineKind::J1939).j1939(QStringLiteral("startaddress"), QStringLiteral("0x21,0x22"));
    for (quint8 line : { quint8(0), quint8(1) }) {
        for (quint32 pgn = 0xFF00; pgn < 0xFF40; ++pgn) {
            p.pgn(line, (pgn & 1) ? Tx : Rx, pgn, QStringLiteral("Group %1").arg(pgn, 0, 16),
                  { TestSpn::managed(pgn * 4, 6), TestSpn::managed(pgn * 4 + 1, 5) });
        }
    }
}

// A line of two protocols: its documents share names and run in their turn.
void mixedLineProject(ProjectBuilder& p)
{
    p.line(0, LineKind::J1939RawCan).line(1, LineKind::CANopen);
    p.pgn(0, Tx, 0xFF20, QStringLiteral("Both kinds"), { TestSpn::managed(5020, 6) })
        .canId(0, Rx, 0x321, QStringLiteral("Raw"), { TestSpn::managed(0, 6).named(QStringLiteral("raw")) })
        .object(1, 0x1000, QStringLiteral("Device Type"), CANopen::Variable, 7,
                { { QStringLiteral("Device Type"), 7, QStringLiteral("ro"), QStringLiteral("0") } });
}

// Two CANopen lines: their HTML documents set the description line in turn.
void canopenProject(ProjectBuilder& p)
{
    p.line(0, LineKind::CANopen).line(1, LineKind::CANopen);
    for (quint8 line : { quint8(0), quint8(1) }) {
        p.object(line, 0x1000, QStringLiteral("Device Type"), CANopen::Variable, 7,
                 { { QStringLiteral("Device Type"), 7, QStringLiteral("ro"), QStringLiteral("0x191") } })
            .object(line, 0x2000, QStringLiteral("Counter"), CANopen::Variable, 6,
                    { { QStringLiteral("Counter"), 6, QStringLiteral("rw"), QStringLiteral("0"), QStringLiteral("g_counter") } });
    }
}

} // namespace

class tst_GenerationAhead : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void sameAsOneAfterAnother_data();
    void sameAsOneAfterAnother();
};

void tst_GenerationAhead::sameAsOneAfterAnother_data()
{
    QTest::addColumn<BuildProject>("build");
    QTest::addColumn<int>("aheadLimit");
    QTest::newRow("three lines, many ahead") << BuildProject(threeLineProject) << 6;
    QTest::newRow("three lines, one ahead") << BuildProject(threeLineProject) << 1;
    // Fewer slots than steps that may start: the C files take them first.
    QTest::newRow("three lines, two ahead") << BuildProject(threeLineProject) << 2;
    // The DBC file and the HTML document next, the documents ahead of the
    // DBC file's turn beside it.
    QTest::newRow("three lines, four ahead") << BuildProject(threeLineProject) << 4;
    QTest::newRow("large J1939 line, two ahead") << BuildProject(largeJ1939LineProject) << 2;
    QTest::newRow("large J1939 line, many ahead") << BuildProject(largeJ1939LineProject) << 6;
    QTest::newRow("three lines, V4, three ahead") << BuildProject(threeLineV4Project) << 3;
    QTest::newRow("three lines, V4, many ahead") << BuildProject(threeLineV4Project) << 6;
    QTest::newRow("two J1939 lines, many ahead") << BuildProject(twoJ1939LineProject) << 6;
    QTest::newRow("line of two protocols") << BuildProject(mixedLineProject) << 6;
    QTest::newRow("two CANopen lines") << BuildProject(canopenProject) << 6;
}

void tst_GenerationAhead::sameAsOneAfterAnother()
{
    QFETCH(BuildProject, build);
    QFETCH(int, aheadLimit);
    QTemporaryDir serialDir;
    QTemporaryDir aheadDir;
    QVERIFY(serialDir.isValid() && aheadDir.isValid());

    const GenerationRun::MaskedRun serial = GenerationRun::runMasked(build, serialDir.path(), 0);
    QVERIFY2(serial.log.contains(QStringLiteral("Generation finished.")), qPrintable(serial.log));
    QVERIFY(serial.files.size() > 5);
    // Repeated: a race shows in some runs only.
    for (int round = 0; round < 3; ++round) {
        QDir(aheadDir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(aheadDir.path()));
        const GenerationRun::MaskedRun ahead = GenerationRun::runMasked(build, aheadDir.path(), aheadLimit);
        QCOMPARE(ahead.log, serial.log);
        QCOMPARE(ahead.claims, serial.claims);
        QCOMPARE(ahead.files.keys(), serial.files.keys());
        for (auto it = serial.files.cbegin(); it != serial.files.cend(); ++it)
            QVERIFY2(ahead.files.value(it.key()) == it.value(), qPrintable(GenerationRun::firstDifference(it.key(), it.value(), ahead.files.value(it.key()))));
    }
}

QTEST_MAIN(tst_GenerationAhead)
#include "tst_generationahead.moc"
