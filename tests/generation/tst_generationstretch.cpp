// The steps after the opening documents run ahead as well: address claim
// writers in their turn, the file actions and safety generators alone. A run
// with workers writes the same files and the same messages, in the same
// order, as a run of one generator after another, also where an action
// removes a file a later generator writes.

#include "generatormainhandler.h"
#include "generationrun.h"
#include "objectdatabase.h"
#include "projectbuilder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using StretchProject = std::function<void(ProjectBuilder&)>;
Q_DECLARE_METATYPE(StretchProject)

namespace {

// J1939 only: gen_pgn.c writes the address claim that the documents and the
// DBC file read; the adapter and indication files are removed in between.
void j1939Only(ProjectBuilder& p)
{
    p.line(0, LineKind::J1939)
        .j1939(QStringLiteral("startaddress"), QStringLiteral("0x80"))
        .pgn(0, Tx, 0xFF10, QStringLiteral("Engine speed"),
             { TestSpn::managed(5000, 6), TestSpn::variable(5001, 6, QStringLiteral("w16")) })
        .pgn(0, Rx, 0xEF00, QStringLiteral("Prop A"), { TestSpn::managed(5010, 5), TestSpn::variable(5011, 5, QStringLiteral("b8")) });
}

// One CANopen line on CAN FD, with the C# build properties: two EDS files,
// the XDD file and the properties read from the gen_define.h just written.
void canFdCanopen(ProjectBuilder& p)
{
    p.line(0, LineKind::CANopen)
        .general(QStringLiteral("canfd_supported"), QStringLiteral("1"))
        .general(QStringLiteral("gen_csharp_props"), QStringLiteral("1"));
    p.object(0, 0x1000, QStringLiteral("Device Type"), CANopen::Variable, 7,
             { { QStringLiteral("Device Type"), 7, QStringLiteral("ro"), QStringLiteral("0x00000191") } })
        .object(0, 0x2000, QStringLiteral("Values"), CANopen::Array, 6,
                { { QStringLiteral("Number of entries"), 5, QStringLiteral("ro"), QStringLiteral("2") },
                  { QStringLiteral("Value 1"), 6, QStringLiteral("rw"), QStringLiteral("0x10"), QStringLiteral("g_value1") },
                  { QStringLiteral("Value 2"), 6, QStringLiteral("ro"), QStringLiteral("7") } });
}

// Two CANopen lines and a J1939 line: the EDS files of both CANopen lines
// set the description line and run alone; the J1939 DBC file writes the
// address claim in its turn.
void twoCanopenAndJ1939(ProjectBuilder& p)
{
    p.line(0, LineKind::CANopen).line(1, LineKind::CANopen).line(2, LineKind::J1939);
    p.j1939(QStringLiteral("startaddress"), QStringLiteral("0x21,0x22,0x23"));
    for (quint8 line : { quint8(0), quint8(1) }) {
        p.object(line, 0x1000, QStringLiteral("Device Type"), CANopen::Variable, 7,
                 { { QStringLiteral("Device Type"), 7, QStringLiteral("ro"), QStringLiteral("0x191") } })
            .object(line, 0x2000, QStringLiteral("Counter"), CANopen::Variable, 6,
                    { { QStringLiteral("Counter"), 6, QStringLiteral("rw"), QStringLiteral("0"), QStringLiteral("g_counter") } });
    }
    p.pgn(2, Tx, 0xFF30, QStringLiteral("Status"), { TestSpn::managed(5030, 5) });
}

// A run into a fresh `folder` that holds the stale files a run removes.
GenerationRun::MaskedRun runStretchProject(const StretchProject& build, int aheadLimit, const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const char* stale : { "gen_indication.h", "gen_j1939_adapter.c", "j1939_adapter.c" }) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(stale));
        if (file.open(QIODevice::WriteOnly))
            file.write("/* stale */\n");
    }
    return GenerationRun::runMasked(build, folder, aheadLimit);
}

} // namespace

class tst_GenerationStretch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void laterStepsAsOneAfterAnother_data();
    void laterStepsAsOneAfterAnother();
};

void tst_GenerationStretch::laterStepsAsOneAfterAnother_data()
{
    QTest::addColumn<StretchProject>("build");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("J1939 only") << StretchProject(j1939Only)
                                << QStringList { "gen_pgn.c", "gen_define.h", "gen_extern_decl.h", "fixture.dbc" }
                                << QStringList { "gen_indication.h", "gen_j1939_adapter.c", "j1939_adapter.c" };
    QTest::newRow("CANopen on CAN FD") << StretchProject(canFdCanopen)
                                       << QStringList { "fixture.eds", "fixture_classical.eds", "00000000_fixture.xdd",
                                                        "gen_define.props", "gen_indication.h" }
                                       << QStringList();
    QTest::newRow("two CANopen lines and J1939") << StretchProject(twoCanopenAndJ1939)
                                                 << QStringList { "fixture_0.eds", "fixture_1.eds", "fixture_2.dbc", "gen_extern_decl.h" }
                                                 << QStringList();
}

void tst_GenerationStretch::laterStepsAsOneAfterAnother()
{
    QFETCH(StretchProject, build);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    QTemporaryDir root;
    QVERIFY(root.isValid());

    const GenerationRun::MaskedRun serial = runStretchProject(build, 0, root.filePath(QStringLiteral("serial")));
    QVERIFY2(serial.log.contains(QStringLiteral("Generation finished.")), qPrintable(serial.log));
    for (const QString& name : expected)
        QVERIFY2(serial.files.contains(name), qPrintable(name + QStringLiteral(" missing; files: ") + serial.files.keys().join(QLatin1Char(' '))));
    for (const QString& name : absent)
        QVERIFY2(!serial.files.contains(name), qPrintable(name));
    // Repeated: a race shows in some runs only.
    for (int round = 0; round < 3; ++round) {
        const GenerationRun::MaskedRun ahead = runStretchProject(build, 6, root.filePath(QStringLiteral("ahead")));
        QCOMPARE(ahead.log, serial.log);
        QCOMPARE(ahead.files.keys(), serial.files.keys());
        for (auto it = serial.files.cbegin(); it != serial.files.cend(); ++it)
            QVERIFY2(ahead.files.value(it.key()) == it.value(),
                     qPrintable(GenerationRun::firstDifference(it.key(), it.value(), ahead.files.value(it.key()))));
    }
}

QTEST_MAIN(tst_GenerationStretch)
#include "tst_generationstretch.moc"
