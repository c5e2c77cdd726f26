// Deleting a line leaves every other line as it was: a project that lost a
// line generates the same files as the same project built without it.

#include "generatormainhandler.h"
#include "generationrun.h"
#include "objectdatabase.h"
#include "perlinesettings.h"
#include "projectbuilder.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Column types of test data pass through the Qt meta-type system, so the list type is declared
// here for addColumn and QFETCH below.
Q_DECLARE_METATYPE(QList<LineKind>)

namespace {

// Per-line settings that hold a flag: the lines alternate between 0 and 1.
bool isFlagSetting(const QString& key)
{
    static const QStringList flags{QStringLiteral("nmtmaster"),          QStringLiteral("overwrite_predef"),
                                   QStringLiteral("usdo_server_enabled"), QStringLiteral("usdo_client_enabled"),
                                   QStringLiteral("uds_server_active"),   QStringLiteral("uds_ext_addressing")};
    // The match is exact and case-sensitive. A flag key missing from the list falls through to the
    // number branches of perLineValue and gets values such as 2 and 3 instead of 0 and 1.
    return flags.contains(key);
}

// One element per line, each line's differing from its neighbours'. A line
// the project is built without has the filler the per-line setters leave in
// front of a line, or no element when it is the last.
QString perLineValue(const QString& key, int lines, int skipped)
{
    QStringList elements;
    for (int line = 0; line < lines; ++line) {
        if (line == skipped) {
            if (line + 1 < lines)
                elements << QStringLiteral(" ");
        } else if (key == QLatin1String("co_node_id_fct"))
            elements << QStringLiteral("nodeIdOfLine%1").arg(line);
        else if (isFlagSetting(key))
            elements << QString::number(line % 2);
        else if (key == QLatin1String("startaddress") || key.endsWith(QLatin1String("_id")))
            elements << QStringLiteral("0x%1").arg(0x21 + line, 0, 16);
        else
            elements << QString::number(line + 2);
    }
    return elements.join(QLatin1Char(','));
}

// The lines of `kinds` except `skipped` (-1: all), each with content of its
// protocols, and every per-line setting with elements for the lines built.
void buildProject(ProjectBuilder& p, const QList<LineKind>& kinds, int skipped)
{
    // The loop below merely passes over the skipped line and deletes nothing, so node 0 is removed
    // here, before the other lines are added.
    if (skipped == 0)
        p.database().deleteNode(0);
    for (int line = 0; line < kinds.size(); ++line) {
        if (line == skipped)
            continue;
        const auto id = quint8(line);
        const LineKind kind = kinds.at(line);
        p.line(id, kind);
        if (isCANopen(kind))
            p.object(id, 0x1000, QStringLiteral("Device Type"), CANopen::Variable, 7,
                     {{QStringLiteral("Device Type"), 7, QStringLiteral("ro"), QStringLiteral("0x191")}})
                .object(id, 0x2000, QStringLiteral("Counter"), CANopen::Variable, 6,
                        {{QStringLiteral("Counter"), 6, QStringLiteral("rw"), QString::number(line)}});
        if (isJ1939(kind))
            p.pgn(id, Tx, 0xFF10 + line, QStringLiteral("Group %1").arg(line),
                  {TestSpn::managed(5000 + line, 6), TestSpn::managed(5100 + line, 5)});
        if (isRawCan(kind))
            p.canId(id, Rx, 0x120 + line, QStringLiteral("Frame %1").arg(line),
                    {TestSpn::managed(0, 6).named(QStringLiteral("value%1").arg(line))}, 20);
    }
    // As the console program generates: for the V4 stack.
    p.general(QStringLiteral("new_init_structure"), QStringLiteral("1"))
        .general(QStringLiteral("use_core_headers"), QStringLiteral("V4"));
    // Walking the table of per-line settings covers a setting added there without a change here.
    // The line count passed on includes the skipped line, since perLineValue needs it to decide
    // between filler and no element.
    for (auto it = PerLineSettings::begin(); it != PerLineSettings::end(); ++it) {
        const QString key = QLatin1String(it->key);
        const QString value = perLineValue(key, int(kinds.size()), skipped);
        if (it->table == PerLineSettings::Table::General)
            p.general(key, value);
        else
            p.j1939(key, value);
    }
}

// The generated files of the project after a save and an open.
GenerationRun::MaskedRun generateReopened(ObjectDataBase& built, const QString& folder)
{
    // Both projects of a comparison are saved under the same file name in different folders, so
    // output that contains the project name cannot differ because of it. A failed save or open
    // returns no files, which makes the callers' checks on the files fail.
    const QString path = folder + QStringLiteral("/fixture.pxap");
    if (!built.saveDatabase(path))
        return {QStringLiteral("not saved: ") + built.getLastError(), {}, {}};
    // A second database is filled from the file, so the generators see what was saved and not what
    // the built database still holds in memory.
    ObjectDataBase db;
    if (!db.openDataBase(path))
        return {QStringLiteral("not opened: ") + db.getLastError(), {}, {}};
    GenerationRun::MaskedRun run = GenerationRun::runMasked(db, folder, GeneratorMainHandler::defaultAheadLimit());
    // The project file and its backup lie in the output folder and are collected with the rest.
    // They are not generated, so they stay out of the comparison.
    run.files.remove(QStringLiteral("fixture.pxap"));
    run.files.remove(QStringLiteral("fixture.pxap.bak"));
    return run;
}

} // namespace

// The two tests complement each other. The first compares a deletion with a project built without
// the line, which would miss an error common to both; the second checks generated text against
// fixed values.
class tst_LineDeletion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void otherLinesGenerateAsBefore_data();
    void otherLinesGenerateAsBefore();
    void stackListsHoldTheRemainingLines_data();
    void stackListsHoldTheRemainingLines();
};

void tst_LineDeletion::otherLinesGenerateAsBefore_data()
{
    QTest::addColumn<QList<LineKind>>("kinds");
    QTest::addColumn<int>("deleted");
    const QList<LineKind> j1939{LineKind::J1939, LineKind::J1939, LineKind::J1939};
    const QList<LineKind> mixed{LineKind::CANopen, LineKind::J1939, LineKind::RawCan, LineKind::CANopenJ1939};
    // Each line is deleted once, which covers the first, a middle and the last line; the last is
    // the case where perLineValue leaves out the filler.
    for (int line = 0; line < j1939.size(); ++line)
        QTest::addRow("3 J1939 lines, line %d", line) << j1939 << line;
    for (int line = 0; line < mixed.size(); ++line)
        QTest::addRow("4 mixed lines, line %d", line) << mixed << line;
}

void tst_LineDeletion::otherLinesGenerateAsBefore()
{
    QFETCH(QList<LineKind>, kinds);
    QFETCH(int, deleted);

    QTemporaryDir referenceFolder;
    QTemporaryDir deletedFolder;
    QVERIFY(referenceFolder.isValid() && deletedFolder.isValid());

    ObjectDataBase reference;
    ProjectBuilder withoutLine(reference);
    buildProject(withoutLine, kinds, deleted);
    QVERIFY2(withoutLine.ok(), qPrintable(withoutLine.error()));

    ObjectDataBase db;
    ProjectBuilder full(db);
    buildProject(full, kinds, -1);
    QVERIFY2(full.ok(), qPrintable(full.error()));
    // The line goes after the per-line settings were written for all lines, so deleteNode has to
    // deal with its elements in those lists too.
    QVERIFY(db.deleteNode(quint8(deleted)));

    const GenerationRun::MaskedRun expected = generateReopened(reference, referenceFolder.path());
    const GenerationRun::MaskedRun actual = generateReopened(db, deletedFolder.path());
    // Two runs without files would compare equal, so an empty reference is ruled out first.
    // Comparing the names next reports a missing or extra file before any content is looked at.
    QVERIFY2(!expected.files.isEmpty(), qPrintable(expected.log));
    QCOMPARE(actual.files.keys(), expected.files.keys());
    for (auto it = expected.files.cbegin(); it != expected.files.cend(); ++it) {
        const QByteArray& got = actual.files.value(it.key());
        QVERIFY2(got == it.value(), qPrintable(GenerationRun::firstDifference(it.key(), it.value(), got)));
    }
}

// The lists for the stack have one entry per generated line, in line order:
// after a line before others is gone, each entry is still its own line's
// element (receivebuffersize holds line + 2, co_node_id and startaddress
// 0x21 + line, co_node_id_fct nodeIdOfLine<line>).
void tst_LineDeletion::stackListsHoldTheRemainingLines_data()
{
    QTest::addColumn<QList<LineKind>>("kinds");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    const QList<LineKind> j1939{LineKind::J1939, LineKind::J1939, LineKind::J1939};
    const QList<LineKind> mixed{LineKind::CANopen, LineKind::J1939, LineKind::RawCan, LineKind::CANopenJ1939};
    QTest::newRow("J1939 line 0 gone: buffers") << j1939 << 0 << "gen_define.h"
                                                << "#define CORE_REC_BUFFER_COUNTS\t3u,4u\n";
    QTest::newRow("J1939 line 0 gone: buffer total") << j1939 << 0 << "gen_define.h"
                                                     << "#define CORE_CONFIG_REC_BUFFER_CNT\t7u\n";
    QTest::newRow("J1939 line 0 gone: address of line 1") << j1939 << 0 << "gen_pgn.c"
                                                          << "\t&addrTrCfg_l1,\n\t0x22u \n";
    QTest::newRow("J1939 line 1 gone: address of line 2") << j1939 << 1 << "gen_pgn.c"
                                                          << "\t&addrTrCfg_l2,\n\t0x23u \n";
    QTest::newRow("mixed line 1 gone: node-IDs") << mixed << 1 << "gen_define.h"
                                                 << "#define CO_NODE_IDS\t0x21,0x23,0x24\n";
    QTest::newRow("mixed line 1 gone: node-ID functions")
        << mixed << 1 << "gen_define.h" << "#define CO_NODE_ID_FUNCTIONS\tnodeIdOfLine0,nodeIdOfLine2,nodeIdOfLine3\n";
    QTest::newRow("mixed line 1 gone: buffers") << mixed << 1 << "gen_define.h"
                                                << "#define CORE_REC_BUFFER_COUNTS\t2u,4u,5u\n";
    QTest::newRow("mixed line 0 gone: address of line 3") << mixed << 0 << "gen_mp.c"
                                                          << "\t&addrTrCfg_l3,\n\t0x24u \n";
}

void tst_LineDeletion::stackListsHoldTheRemainingLines()
{
    QFETCH(QList<LineKind>, kinds);
    QFETCH(int, deleted);
    QFETCH(QString, file);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ObjectDataBase db;
    ProjectBuilder full(db);
    buildProject(full, kinds, -1);
    QVERIFY2(full.ok(), qPrintable(full.error()));
    QVERIFY(db.deleteNode(quint8(deleted)));

    const GenerationRun::MaskedRun run = generateReopened(db, folder.path());
    QVERIFY2(run.files.contains(file), qPrintable(run.log));
    const QString text = QString::fromUtf8(run.files.value(file));
    // On failure: the lines that start as the expected one does.
    const QString start = expected.trimmed().section(QLatin1Char('\t'), 0, 0);
    // For a define, the search text is "#define" with its name. The message shows 200 characters
    // from its first occurrence, or the whole file if it does not occur.
    const qsizetype at = text.indexOf(start);
    QVERIFY2(text.contains(expected), qPrintable(at < 0 ? text : text.mid(at, 200)));
}

QTEST_GUILESS_MAIN(tst_LineDeletion)
#include "tst_linedeletion.moc"
