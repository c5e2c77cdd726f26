// Imports in the window whose rows the console program generates from: a
// DBC file through the import dialog of a J1939 or a raw CAN line (the
// dialog shows, before it is closed, a note for every signal of the file
// that the project does not hold as the file has it), and parameter groups
// of the built-in tables through the J1939 Signal Definition page. The
// project is saved, the console program generates from it with its check,
// and every generated C file compiles against the stack stand-in.
#include "basedbcimporter.h"
#include "builtinpgnimport.h"
#include "ccompiler.h"
#include "dbcfile.h"
#include "guitestsupport.h"
#include "j1939dbcimporter.h"
#include "import/importnotesview.h"
#include "import/lineimportdialogform.h"
#include "j1939/j1939projectimportdialog.h"
#include "j1939/j1939signalform.h"
#include "j1939/pgnimportdialog.h"
#include "projectbuilder.h"
#include "rawcan/rawcanprojectimportdialog.h"
#include "rawcandbcimporter.h"
#include "shell/pxamainwindowform.h"
#include "testfixtures.h"
#include "testpaths.h"
#include "windowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kReadTimeout = 30000;

// The identity of the device, which the J1939 check asks for.
void addJ1939Identity(ProjectBuilder& project)
{
    for (const auto& [item, value] : {std::pair{"identitynumber", "1"}, {"manufacturercode", "100"},
                                      {"ecuinstance", "0"}, {"functioninstance", "0"}, {"function", "0"},
                                      {"vehiclesystem", "0"}, {"vehicleinstance", "0"}, {"industrygroup", "0"},
                                      {"startaddress", "128"}})
        project.j1939(QLatin1String(item), QLatin1String(value));
}

// The names of the signals the staged row of each imported message holds:
// per file identifier. A J1939 group is that of the last message of its PGN.
QHash<quint32, QSet<QString>> stagedSignals(ObjectDataBase& staging, const DbcFile& file, bool j1939)
{
    constexpr quint8 line = LineImportDialog::kStagingLine;
    QHash<quint32, quint32> lastOfPgn;
    for (const DbcFile::Message& message : file.messages())
        lastOfPgn.insert(DbcGrammar::pgnOf(message.id), message.id);
    QHash<quint32, QSet<QString>> names;
    for (const DbcFile::Message& message : file.messages()) {
        QSet<QString>& held = names[message.id];
        if (j1939) {
            const quint32 pgn = DbcGrammar::pgnOf(message.id);
            if (lastOfPgn.value(pgn) != message.id || !DbcGrammar::isExtendedId(message.id))
                continue;
            for (const quint32 number : staging.getSPNs(line, pgn, Tx)) {
                QString name;
                if (staging.getSPNName(line, pgn, Tx, number, name))
                    held.insert(name);
            }
        } else {
            const quint32 id = RawCanDBCImporter::storedCanId(message.id);
            for (const quint32 number : staging.getDataElements(line, id, Tx)) {
                ObjectDataBase::DataElement element;
                if (staging.getDataElementData(line, id, Tx, number, element))
                    held.insert(element.name);
            }
        }
    }
    return names;
}

// A project of one line of that type that the console program can
// generate from, saved at `path`.
bool saveProject(const QString& path, LineKind kind, bool v4)
{
    ObjectDataBase db;
    ProjectBuilder project(db);
    project.line(0, kind).general(QStringLiteral("co_timer_interval"), QStringLiteral("1000"));
    // Payloads beyond 8 bytes are CAN FD frames.
    project.general(QStringLiteral("canfd_supported"), QStringLiteral("1"));
    if (v4)
        project.general(QStringLiteral("use_core_headers"), QStringLiteral("V4"))
            .general(QStringLiteral("new_init_structure"), QStringLiteral("1"));
    if (kind == LineKind::J1939)
        addJ1939Identity(project);
    return project.ok() && db.saveDatabase(path);
}

// Runs the console program on the project in `folder` (generation with the
// check) and compiles every C file it wrote; empty on success, else what
// went wrong.
QString generateAndCompile(const QString& folder, const QString& project, bool v4)
{
    QProcess cli;
    cli.setWorkingDirectory(folder);
    cli.start(TestPaths::binaryDir() + QStringLiteral("/bin/ozl_cli"), {QStringLiteral("-project"), project});
    if (!cli.waitForFinished(60000))
        return QStringLiteral("ozl_cli did not finish");
    const QString log = QString::fromLocal8Bit(cli.readAllStandardOutput() + cli.readAllStandardError());
    if (cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0)
        return QStringLiteral("ozl_cli failed:\n") + log;
    const QStringList sources = QDir(folder).entryList({QStringLiteral("*.c")}, QDir::Files, QDir::Name);
    if (sources.isEmpty())
        return QStringLiteral("no C file generated:\n") + log;
    QStringList paths;
    for (const QString& source : sources)
        paths << folder + QLatin1Char('/') + source;
    const QStringList extra = v4 ? QStringList{QStringLiteral("-DSTUB_NEW_INIT_STRUCTURE")} : QStringList{};
    const QString errors = CCompiler::syntaxErrors(paths, {folder}, extra);
    return errors.isEmpty() ? QString() : sources.join(QLatin1Char(' ')) + QLatin1Char('\n') + errors;
}

} // namespace

class TestImportGeneration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }
    void cleanup() { mAnswers.reset(); }

    void importedFileGenerates_data();
    void importedFileGenerates();
    void builtInGroupsGenerate_data();
    void builtInGroupsGenerate();

private:
    std::unique_ptr<DialogAnswerer> mAnswers;
};

void TestImportGeneration::importedFileGenerates_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("j1939");
    QTest::addColumn<bool>("v4");
    // The implementation the rows get: 0 managed variables, 2 as in the file
    // (application variables named by the importer, managed fillers).
    QTest::addColumn<int>("implementation");
    // Signals the notes must name beyond those the project lacks, and
    // signals the project must hold.
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("kept");

    struct Shape
    {
        const char* file;
        QStringList j1939Named;
        QStringList rawNamed;
        QStringList kept;
    };
    const QList<Shape> own = {
        {"duplicate_names.dbc", {"WheelSpeed_2", "WheelSpeed_3"}, {"WheelSpeed_2", "WheelSpeed_3"}, {}},
        {"motorola_bytes.dbc", {"Pressure", "Flow"}, {"Pressure", "Flow"}, {}},
        {"gap57.dbc", {}, {}, {}},
        // The project has CAN FD: a raw frame holds 64 bytes.
        {"multipacket.dbc", {}, {"LastCode", "DLC 25", "DLC 203"}, {"Year", "Check"}},
        // Its capitals make the name of a C library function.
        {"abs_fault.dbc", {}, {}, {}},
        {"standard_above_7ff.dbc", {"Plain", "Tachograph"}, {"Tachograph"}, {}},
        // A byte order mark, CR LF, blanks around every part, UTF-8 units,
        // comments and value names, big-endian signals over byte borders.
        {"crlf_bom_spacing.dbc", {"CoolantTemp", "OilPressure", "Needle"}, {"CoolantTemp", "OilPressure"},
         {"Mode", "Level"}},
    };
    const auto addRows = [](const QString& label, const QString& path, bool v4, const QStringList& j1939Named,
                            const QStringList& rawNamed, const QStringList& kept) {
        for (const int implementation : {0, 2}) {
            const QString kind = QLatin1String(v4 ? " V4" : " classic")
                                 + QLatin1String(implementation == 0 ? " managed" : " as in the file");
            QTest::newRow(qPrintable(label + QStringLiteral(" J1939") + kind)) << path << true << v4 << implementation
                                                                            << j1939Named << kept;
            QTest::newRow(qPrintable(label + QStringLiteral(" raw") + kind)) << path << false << v4 << implementation
                                                                          << rawNamed << kept;
        }
    };
    for (const Shape& shape : own) {
        for (const bool v4 : {false, true})
            addRows(QLatin1String(shape.file), TestFixtures::own(QStringLiteral("dbc/") + QLatin1String(shape.file)), v4,
                    shape.j1939Named, shape.rawNamed, shape.kept);
    }
    // The public files of other projects, where they are.
    for (const char* name : {"choices.dbc", "j1939.dbc", "motohawk.dbc", "multiplex.dbc", "signed.dbc"})
        addRows(QStringLiteral("public ") + QLatin1String(name),
                TestFixtures::shared(QStringLiteral("dbc/") + QLatin1String(name)), true, {}, {}, {});
}

void TestImportGeneration::importedFileGenerates()
{
    QFETCH(QString, file);
    QFETCH(bool, j1939);
    QFETCH(bool, v4);
    QFETCH(int, implementation);
    QFETCH(QStringList, named);
    QFETCH(QStringList, kept);
    OZL_SKIP_WITHOUT_FIXTURE(file);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString projectPath = dir.filePath(QStringLiteral("imported.pxap"));
    QVERIFY(saveProject(projectPath, j1939 ? LineKind::J1939 : LineKind::RawCan, v4));

    // The window's import of the line: the dialog of the line's protocol.
    mAnswers = std::make_unique<DialogAnswerer>();
    WindowFixture program({"ozl", "-hidden"}, j1939 ? "2" : "4");
    PxaMainWindow* window = program.window.get();
    window->openProject(projectPath);
    window->form()->action_Import_File->trigger();
    LineImportDialog* dialog = j1939 ? static_cast<LineImportDialog*>(window->findChild<J1939ProjectImportDialog*>())
                                     : window->findChild<RawCANProjectImportDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    LineImportDialogForm* ui = dialog->form();
    ui->edtFilePath->setText(file);
    ui->btnRead->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isReading(), kReadTimeout);
    QVERIFY2(mAnswers->texts.isEmpty(), qPrintable(mAnswers->texts.join('\n')));

    // Every signal the staged rows lack is named in the notes the dialog
    // shows, and so is every message that is not imported.
    const QString notes = ui->importNotes->text()->toPlainText();
    DbcFile dbc;
    QVERIFY(dbc.read(file));
    const QHash<quint32, QSet<QString>> held = stagedSignals(*dialog->stagingDatabase(), dbc, j1939);
    QStringList unnamed;
    QSet<QString> allHeld;
    for (const DbcFile::Message& message : dbc.messages()) {
        const QSet<QString>& kept = held.value(message.id);
        allHeld.unite(kept);
        if (kept.isEmpty() && !message.signalList.isEmpty() && !notes.contains(message.name))
            unnamed << message.name;
        for (const DBCSignal& signal : message.signalList) {
            if (!kept.contains(signal.name) && !notes.contains(signal.name))
                unnamed << message.name + QLatin1Char('.') + signal.name;
        }
    }
    for (const QString& name : qAsConst(named)) {
        if (!notes.contains(name))
            unnamed << name;
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ") + "\nnot named in:\n" + notes));
    for (const QString& name : qAsConst(kept))
        QVERIFY2(allHeld.contains(name), qPrintable(name + "\n" + notes));
    QCOMPARE(ui->importNotes->isVisible(), !notes.isEmpty());
    // A file of standard frames has no J1939 groups: nothing to generate.
    if (ui->lbObjects->count() == 0) {
        QVERIFY(j1939);
        return;
    }

    // All rows into the line, then the project saved as the user saves it.
    ui->lbObjects->selectAll();
    ui->rbTransmit->setChecked(true);
    ui->cbImplementation->setCurrentIndex(implementation == 0 ? 0 : 2);
    ui->btnImport->click();
    QVERIFY(!ui->lblObjCount->text().startsWith(QLatin1String("0 ")));
    ui->btnCancel->click();
    window->form()->actionSave_Project->trigger();
    QVERIFY2(mAnswers->texts.isEmpty(), qPrintable(mAnswers->texts.join('\n')));

    // The console program generates from it, its check passing.
    const QString failure = generateAndCompile(dir.path(), projectPath, v4);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestImportGeneration::builtInGroupsGenerate_data()
{
    QTest::addColumn<bool>("v4");
    QTest::newRow("classic") << false;
    QTest::newRow("V4") << true;
}

// Groups of the built-in tables imported through the page's "Import PGN":
// their parameters come with variable names, so that the project generates
// without being mended by hand.
void TestImportGeneration::builtInGroupsGenerate()
{
    QFETCH(bool, v4);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString projectPath = dir.filePath(QStringLiteral("tables.pxap"));
    QVERIFY(saveProject(projectPath, LineKind::J1939, v4));
    mAnswers = std::make_unique<DialogAnswerer>();
    WindowFixture program({"ozl", "-hidden"}, "2");
    PxaMainWindow* window = program.window.get();
    window->openProject(projectPath);
    // Groups whose parameter names begin alike: "Two speed axle" and
    // "Torque mode", "Cruise pause" and "Coolant temperature".
    const QList<quint32> groups = {65265, 61444, 65262, 126720};
    importBuiltInGroups(window, mAnswers.get(), program.database, groups);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(mAnswers->texts.isEmpty(), qPrintable(mAnswers->texts.join('\n')));
    // Each parameter an application variable named as the DBC import names
    // its signals.
    for (const quint32 pgn : groups) {
        for (const quint32 number : program.database.getSPNs(0, pgn, Tx)) {
            ObjectDataBase::SPN spn;
            QVERIFY(program.database.getSPNData(0, pgn, Tx, number, spn));
            QCOMPARE(int(spn.implementation), 2);
            QCOMPARE(spn.varname, DBCImporter::makeVariableName(spn.name));
        }
    }
    ObjectDataBase::SPN speed;
    QVERIFY(program.database.getSPNData(0, 65265, Tx, 84, speed));
    QCOMPARE(speed.varname, QStringLiteral("v"));
    window->form()->actionSave_Project->trigger();
    QVERIFY2(mAnswers->texts.isEmpty(), qPrintable(mAnswers->texts.join('\n')));
    const QString failure = generateAndCompile(dir.path(), projectPath, v4);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("gen_pgn.c"))));
}

QTEST_MAIN(TestImportGeneration)
#include "tst_importgeneration.moc"
