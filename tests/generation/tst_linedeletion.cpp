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

Q_DECLARE_METATYPE(QList<LineKind>)

namespace {

// Per-line settings that hold a flag: the lines alternate between 0 and 1.
bool isFlagSetting(const QString& key)
{
    static const QStringList flags{QStringLiteral("nmtmaster"),          QStringLiteral("overwrite_predef"),
                                   QStringLiteral("usdo_server_enabled"), QStringLiteral("usdo_client_enabled"),
                                   QStringLiteral("uds_server_active"),   QStringLiteral("uds_ext_addressing")};
    return flags.contains(key);
}

// One element per line, each line's differing from its neighbours'.
QString perLineValue(const QString& key, int lines)
{
    QStringList elements;
    for (int line = 0; line < lines; ++line) {
        if (key == QLatin1String("co_node_id_fct"))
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
// protocols, and every per-line setting with elements for all of `kinds`.
void buildProject(ProjectBuilder& p, const QList<LineKind>& kinds, int skipped)
{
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
    for (auto it = PerLineSettings::begin(); it != PerLineSettings::end(); ++it) {
        const QString key = QLatin1String(it->key);
        const QString value = perLineValue(key, int(kinds.size()));
        if (it->table == PerLineSettings::Table::General)
            p.general(key, value);
        else
            p.j1939(key, value);
    }
}

// The generated files of the project after a save and an open.
GenerationRun::MaskedRun generateReopened(ObjectDataBase& built, const QString& folder)
{
    const QString path = folder + QStringLiteral("/fixture.pxap");
    if (!built.saveDatabase(path))
        return {QStringLiteral("not saved: ") + built.getLastError(), {}, {}};
    ObjectDataBase db;
    if (!db.openDataBase(path))
        return {QStringLiteral("not opened: ") + db.getLastError(), {}, {}};
    GenerationRun::MaskedRun run = GenerationRun::runMasked(db, folder, GeneratorMainHandler::defaultAheadLimit());
    run.files.remove(QStringLiteral("fixture.pxap"));
    run.files.remove(QStringLiteral("fixture.pxap.bak"));
    return run;
}

} // namespace

class tst_LineDeletion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void otherLinesGenerateAsBefore_data();
    void otherLinesGenerateAsBefore();
};

void tst_LineDeletion::otherLinesGenerateAsBefore_data()
{
    QTest::addColumn<QList<LineKind>>("kinds");
    QTest::addColumn<int>("deleted");
    const QList<LineKind> j1939{LineKind::J1939, LineKind::J1939, LineKind::J1939};
    const QList<LineKind> mixed{LineKind::CANopen, LineKind::J1939, LineKind::RawCan, LineKind::CANopenJ1939};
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
    QVERIFY(db.deleteNode(quint8(deleted)));

    const GenerationRun::MaskedRun expected = generateReopened(reference, referenceFolder.path());
    const GenerationRun::MaskedRun actual = generateReopened(db, deletedFolder.path());
    QVERIFY2(!expected.files.isEmpty(), qPrintable(expected.log));
    QCOMPARE(actual.files.keys(), expected.files.keys());
    for (auto it = expected.files.cbegin(); it != expected.files.cend(); ++it) {
        const QByteArray& got = actual.files.value(it.key());
        QVERIFY2(got == it.value(), qPrintable(GenerationRun::firstDifference(it.key(), it.value(), got)));
    }
}

QTEST_GUILESS_MAIN(tst_LineDeletion)
#include "tst_linedeletion.moc"
