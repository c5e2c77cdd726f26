#include "ccompiler.h"
#include "docsfixture.h"
#include "edsimporter.h"
#include "generationrun.h"
#include "generatorregistry.h"
#include "importrunner.h"
#include "objectdatabase.h"
#include "testfixtures.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Device description files as users bring them: imported into an empty
// CANopen project, checked and generated; every generated C file compiles
// and holds the file's values.
class TestDeviceFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void importCheckGenerate_data();
    void importCheckGenerate();
};

namespace {

bool emptyCanopenProject(ObjectDataBase& db)
{
    return db.createNewDataBase() && db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"))
        && db.setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("1"))
        && db.setGeneralSetting(QStringLiteral("receivebuffersize"), QStringLiteral("10"))
        && db.setGeneralSetting(QStringLiteral("transmitbuffersize"), QStringLiteral("10"))
        && db.setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("1000"));
}

QString shape(const char* name)
{
    return TestFixtures::own(QStringLiteral("eds/shapes/%1.eds").arg(QLatin1String(name)));
}

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestDeviceFiles::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
}

void TestDeviceFiles::importCheckGenerate_data()
{
    QTest::addColumn<QString>("file");
    // What the import log says; per generated file a text it holds ("name:
    // text"), a text of the generation's log ("run:text") or "no
    // gen_objdict.c".
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("expected");
    // The check finds no error in the file.
    QTest::addColumn<bool>("clean");
    // GeneralSettings of the project ("item=value").
    QTest::addColumn<QStringList>("settings");

    const QString virtualNote = QStringLiteral("Object 0x2000 \"%1\": the object dictionary's tables have no place for "
                                               "the data type %2; sub-index 0x00 is imported as a virtual object, which "
                                               "gen_vobjdict.c serves.");
    QTest::newRow("REAL64") << shape("real64") << QStringList{virtualNote.arg("Flow rate", "REAL64")}
                            << QStringList{"gen_vobjdict.c:CO_DTYPE_R64_PTR", "gen_vobjdict.c:{ 0x2000u, 1u, 0u,"} << true << QStringList();
    QTest::newRow("INTEGER48") << shape("integer48") << QStringList{virtualNote.arg("Position", "INTEGER48")}
                               << QStringList{"gen_vobjdict.c:{ 0x2000u, 1u, 0u,"} << true << QStringList();
    QTest::newRow("UNSIGNED56 array")
        << shape("unsigned56")
        << QStringList{"Object 0x2000 \"Counters\": the object dictionary's tables have no place for the data type "
                       "UNSIGNED56; sub-indices 0x01, 0x02 are imported as virtual objects, which gen_vobjdict.c serves."}
        << QStringList{"gen_vobjdict.c:{ 0x2000u, 2u, 2u, CO_ODTYPE_ARRAY"} << true << QStringList();
    QTest::newRow("UNICODE_STRING") << shape("unicode_string") << QStringList{virtualNote.arg("Display text", "UNICODE_STRING")}
                                    << QStringList{"gen_vobjdict.c:{ 0x2000u, 1u, 0u,"} << true << QStringList();
    QTest::newRow("lower-case $nodeid")
        << shape("nodeid_lower") << QStringList()
        << QStringList{"gen_objdict.c:(UNSIGNED32)128UL", "gen_objdict.c:(UNSIGNED32)384UL"} << true << QStringList();

    // The application keeps written strings: gen_extern_decl.h declares
    // them with the default's length, and their defaults are copied in.
    QTest::newRow("writable strings")
        << shape("writable_string") << QStringList()
        << QStringList{"gen_extern_decl.h:extern char\tv_81920[5];", "gen_extern_decl.h:extern UNSIGNED8\tv_81930[3];",
                       "gen_extern_decl.h:extern char\tv_81940[];", "gen_objdict.c:#include <gen_extern_decl.h>",
                       "gen_objdict.c:memcpy(v_81920, &stringDefaultValues[0], 5);",
                       "gen_objdict.c:memcpy(v_81930, &stringDefaultValues[5], 3);",
                       "run:Warning: Object 0x2002-0x00: The string variable has the size 0"}
        << true << QStringList{"generate_string_defaults=1"};
    QTest::newRow("ParameterValue only")
        << shape("parameter_value") << QStringList()
        << QStringList{"gen_objdict.c:(UNSIGNED16)4660u", "fixture.eds:DefaultValue=0x1234",
                       "00000123_fixture.xdd:defaultValue=\"0x1234\""}
        << true << QStringList();

    const QString shared = TestFixtures::shared(QStringLiteral("eds/%1.eds"));
    for (const char* name : {"DS301_profile", "datatypes", "e35"})
        QTest::newRow(name) << shared.arg(QLatin1String(name)) << QStringList() << QStringList() << false << QStringList();
    // An object of a data type CiA 301 does not know (0x0040): the object
    // dictionary cannot describe it, the other files are written.
    QTest::newRow("sample") << shared.arg(QLatin1String("sample")) << QStringList()
                            << QStringList{"no gen_objdict.c", "gen_vobjdict.c:{ 0x3040u,",
                                           "run:ERROR - Generation of gen_objdict.c failed. Object 0x2020 sub-index 0 "
                                           "of line 0 has the unknown data type 0x0040"}
                            << false << QStringList();
}

void TestDeviceFiles::importCheckGenerate()
{
    QFETCH(QString, file);
    QFETCH(QStringList, log);
    QFETCH(QStringList, expected);
    QFETCH(bool, clean);
    QFETCH(QStringList, settings);
    OZL_SKIP_WITHOUT_FIXTURE(file);

    ObjectDataBase db;
    QVERIFY(emptyCanopenProject(db));
    for (const QString& setting : qAsConst(settings))
        QVERIFY(db.setGeneralSetting(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1)));
    EDSImporter importer;
    const importrunner::Outcome imported = importrunner::run(importer, &db, file, 0);
    QVERIFY2(imported.succeeded, qPrintable(imported.errors.join('\n')));
    for (const QString& note : qAsConst(log))
        QVERIFY2(imported.log.contains(note), qPrintable(imported.log.join('\n')));

    QTemporaryDir dir;
    QString run = GenerationRun::run(db, dir.path(), false);
    const QStringList errors = run.split(QLatin1Char('\n')).filter(QStringLiteral("Error: "));
    if (clean) {
        QVERIFY2(errors.isEmpty(), qPrintable(run));
    } else {
        // What is left are faults of the file itself, none of the forms
        // that the project cannot take from a valid file.
        static const QRegularExpression imported(QStringLiteral("cannot be stored|Value conversion|is no C variable"
                                                                "|variable name"));
        QVERIFY2(errors.filter(imported).isEmpty(), qPrintable(errors.filter(imported).join('\n')));
        if (!errors.isEmpty())
            run = GenerationRun::run(db, dir.path(), true);
    }

    const QStringList sources = QDir(dir.path()).entryList({QStringLiteral("*.c")}, QDir::Files);
    QVERIFY2(sources.contains(QStringLiteral("gen_objdict.c")) || expected.contains(QStringLiteral("no gen_objdict.c")),
             qPrintable(run));
    for (const QString& source : sources) {
        const QString messages = CCompiler::syntaxErrors({dir.filePath(source)}, {dir.path()});
        QVERIFY2(messages.isEmpty(), qPrintable(source + QLatin1Char('\n') + messages));
    }
    // The XDD file of a CAN FD device, from the same project.
    if (!expected.filter(QRegularExpression(QStringLiteral("\\.xdd:"))).isEmpty()) {
        GeneratorRequest request;
        request.kind = GeneratorKind::Xdd;
        std::unique_ptr<AbstractGenerator> xdd(GeneratorRegistry::create(request));
        QVERIFY(xdd);
        QVERIFY2(docsfixture::run(*xdd, db, dir.path(), 0, false, QStringLiteral("fixture")),
                 qPrintable(xdd->generatorErrorText()));
    }
    for (const QString& entry : qAsConst(expected)) {
        if (entry == QLatin1String("no gen_objdict.c")) {
            QVERIFY(!sources.contains(QStringLiteral("gen_objdict.c")));
            continue;
        }
        if (entry.startsWith(QLatin1String("run:"))) {
            QVERIFY2(run.contains(entry.mid(4)), qPrintable(run));
            continue;
        }
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        const QByteArray text = entry.section(QLatin1Char(':'), 1).toUtf8();
        QVERIFY2(fileText(dir.filePath(name)).contains(text), qPrintable(entry));
    }
}

QTEST_GUILESS_MAIN(TestDeviceFiles)
#include "tst_devicefiles.moc"
