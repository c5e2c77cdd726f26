// Flows of the window that end in "done", each run as the window runs it on
// a project of its edition: the project is saved, then the console program
// checks it and generates from it, and every generated C file compiles
// against the stack stand-in. A flow whose result the check must refuse
// names the message the console program prints; it then writes no C.
#include "builtinpgnimport.h"
#include "ccompiler.h"
#include "framework/filedialogs.h"
#include "guitestsupport.h"
#include "import/fileimportdialog.h"
#include "import/fileimportdialogform.h"
#include "import/importnotesview.h"
#include "import/lineimportdialogform.h"
#include "import/mastermirrordialog.h"
#include "import/mastermirrordialogform.h"
#include "j1939/j1939projectimportdialog.h"
#include "j1939/j1939signalform.h"
#include "j1939/pgnimportdialog.h"
#include "masks/objectclassfactory.h"
#include "masks/pdomappingmaskform.h"
#include "projectbuilder.h"
#include "projectsettings/canopenstacksettingsform.h"
#include "rawcan/rawcanprojectimportdialog.h"
#include "shell/pxamainwindowform.h"
#include "shell/selectprotocoldialog.h"
#include "testfixtures.h"
#include "testpaths.h"
#include "toolsettings.h"
#include "windowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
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
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBox>
#include <QTest>

#include <functional>
#include <memory>

namespace {

constexpr int kReadTimeout = 30000;

// One flow in the window on the project of a row.
struct FlowRun
{
    QString folder;
    QString project;  // the project file the flow leaves saved
    PxaMainWindow* window = nullptr;
    ObjectDataBase* database = nullptr;
    ObjectDataBase* reference = nullptr;
    DialogAnswerer* answers = nullptr;
    // What the console program runs before its generation ("-import", a
    // file, "-s"); empty for a plain generation.
    QStringList cliSteps;
};
using Flow = std::function<void(FlowRun&)>;

// How a row's project begins.
enum class Start {
    NewJ1939,     // File > New in the J1939 edition
    NewCan,       // File > New in the CAN edition: J1939 and raw CAN on line 0
    NewCanopen,   // File > New in the CANopen edition, node-ID 5
    NewEnergyBus, // File > New in the EnergyBus edition, node-ID 5
    RawCan,       // a saved project of one raw CAN line, opened
    J1939Example, // a copy of examples/j1939_example.pxap, opened
    OlderJ1939    // a saved J1939 project without the V4 settings, opened
};

} // namespace

Q_DECLARE_METATYPE(Flow)
Q_DECLARE_METATYPE(Start)

namespace {

QString fixture(const QString& name)
{
    return TestFixtures::own(name);
}

QString exampleProject(const char* name)
{
    return TestPaths::sourceDir() + QStringLiteral("/examples/") + QLatin1String(name);
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void addJ1939Identity(ProjectBuilder& project)
{
    for (const auto& [item, value] : {std::pair{"identitynumber", "1"}, {"manufacturercode", "100"},
                                      {"ecuinstance", "0"}, {"functioninstance", "0"}, {"function", "0"},
                                      {"vehiclesystem", "0"}, {"vehicleinstance", "0"}, {"industrygroup", "0"},
                                      {"startaddress", "128"}})
        project.j1939(QLatin1String(item), QLatin1String(value));
}

// A project file of one line, as an older version or a bench program
// leaves it: without "new_init_structure" and "use_core_headers".
bool writeProject(const QString& path, LineKind kind)
{
    ObjectDataBase db;
    ProjectBuilder project(db);
    project.line(0, kind).general(QStringLiteral("co_timer_interval"), QStringLiteral("1000"));
    project.general(QStringLiteral("canfd_supported"), QStringLiteral("1"));
    if (kind == LineKind::J1939)
        addJ1939Identity(project);
    return project.ok() && db.saveDatabase(path);
}

// File > New of the edition, saved as `path`.
void newProject(FlowRun& run, Start start)
{
    run.answers->dialogs = [](QDialog* dialog) {
        if (auto* protocol = qobject_cast<SelectProtocolDialog*>(dialog))
            protocol->button(LineType::J1939RawCan)->click();
        return int(QDialog::Accepted);
    };
    run.window->form()->actionNew_Project->trigger();
    run.answers->dialogs = nullptr;
    QTest::qWait(50);
    if (start == Start::NewCanopen || start == Start::NewEnergyBus) {
        auto* stack = qobject_cast<CANopenStackSettingsFormV4*>(run.window->page("CANopen Stack Settings"));
        QVERIFY(stack);
        run.window->form()->tbMain->setCurrentWidget(stack);
        stack->tblCANopenLine->item(1, 1)->setText("5");
    }
    FileDialogs::setHandler([&run](FileDialogs::Kind, const QString&, const QString&, const QString&) {
        return run.project;
    });
    run.window->form()->actionSave_Project->trigger();
    FileDialogs::setHandler(nullptr);
    QCOMPARE(run.window->projectFilePath(), run.project);
}

void save(FlowRun& run)
{
    run.window->form()->actionSave_Project->trigger();
    QVERIFY2(!run.window->isModified(), "the save left the project modified");
}

// The file import of the CANopen line: every object of `file` from `low`
// on (those of `only` when given), with the offset, the highest sub-index
// and the implementation choice; the result line it shows.
QString fileImport(FlowRun& run, const QString& file, const QString& low, const QString& offset = QString(),
                   int highestSub = 254, int implementation = 0, const QList<quint16>& only = {})
{
    run.window->form()->action_Import_File->setEnabled(true);
    run.window->form()->action_Import_File->trigger();
    auto* dialog = run.window->findChild<FileImportDialog*>();
    if (!dialog)
        return QStringLiteral("no file import dialog");
    FileImportDialogForm* ui = dialog->form();
    ui->edtFilePath->setText(file);
    ui->edtLow->setText(low);
    ui->edtHigh->setText(QStringLiteral("0xFFFF"));
    ui->btnRead->click();
    if (!QTest::qWaitFor([dialog] { return !dialog->isReading(); }, kReadTimeout))
        return QStringLiteral("the read did not end");
    for (int row = 0; row < ui->lbObjects->count(); ++row) {
        QListWidgetItem* item = ui->lbObjects->item(row);
        item->setSelected(only.isEmpty() || only.contains(quint16(item->data(Qt::UserRole).toUInt())));
    }
    ui->edtOffset->setText(offset);
    ui->spMaxSub->setValue(highestSub);
    ui->cbImplementation->setCurrentIndex(implementation);
    ui->btnImport->click();
    const QString result = ui->lblObjCount->text();
    ui->btnCancel->click();
    return result;
}

// The project import dialog of the line (J1939 or raw CAN): the rows of
// `file` whose text starts with one of `rows` (all when empty), into the
// direction with the implementation choice; the notes it showed.
QString lineImport(FlowRun& run, bool j1939, const QString& file, const QStringList& rows, bool receive,
                   int implementation, int readDirection = 0)
{
    run.window->form()->action_Import_File->trigger();
    LineImportDialog* dialog = j1939 ? static_cast<LineImportDialog*>(run.window->findChild<J1939ProjectImportDialog*>())
                                     : run.window->findChild<RawCANProjectImportDialog*>();
    if (!dialog)
        return QStringLiteral("no import dialog");
    LineImportDialogForm* ui = dialog->form();
    ui->edtFilePath->setText(file);
    ui->spSrcLine->setValue(0);
    ui->cbTypes->setCurrentIndex(readDirection);
    ui->btnRead->click();
    if (!QTest::qWaitFor([dialog] { return !dialog->isReading(); }, kReadTimeout))
        return QStringLiteral("the read did not end");
    for (int row = 0; row < ui->lbObjects->count(); ++row) {
        QListWidgetItem* item = ui->lbObjects->item(row);
        bool chosen = rows.isEmpty();
        for (const QString& start : rows)
            chosen = chosen || item->text().startsWith(start + QLatin1Char(' '));
        item->setSelected(chosen);
    }
    (receive ? ui->rbReceive : ui->rbTransmit)->setChecked(true);
    ui->cbImplementation->setCurrentIndex(implementation);
    ui->btnImport->click();
    const QString notes = ui->lblObjCount->text() + QLatin1Char('\n') + ui->importNotes->text()->toPlainText();
    ui->btnCancel->click();
    return notes;
}

// The master mirror of the line for the slave `file` at node-ID 5; the
// last line of its log.
QString mirror(FlowRun& run, const QString& file)
{
    run.database->setGeneralSetting(QStringLiteral("nmtmaster"), QStringLiteral("1"));
    MasterMirrorDialog dialog(run.window);
    dialog.setDatabase(run.database);
    dialog.setReferenceDatabase(run.reference);
    dialog.setLine(0);
    dialog.form()->edtFilePath->setText(file);
    dialog.form()->spNodeId->setValue(5);
    dialog.form()->btnProcess->click();
    if (!QTest::qWaitFor([&dialog] { return !dialog.isImporting(); }, kReadTimeout))
        return QStringLiteral("the mirror did not end");
    return dialog.form()->txtOutput->toPlainText().split(QLatin1Char('\n')).last();
}

// The mask of the mapping object `index` on the window's project.
std::unique_ptr<PdoMappingMaskForm> mappingMask(FlowRun& run, quint16 index)
{
    std::unique_ptr<PdoMappingMaskForm> mask(
        qobject_cast<PdoMappingMaskForm*>(ObjectClassFactory::createMask(index, 0, nullptr)));
    if (!mask)
        return mask;
    mask->setLine(0);
    mask->setDatabase(run.database);
    mask->setReferenceDatabase(run.reference);
    mask->loadData();
    return mask;
}

void selectRows(QTableWidget* table, const QList<int>& rows)
{
    table->clearSelection();
    for (const int row : rows)
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!rows.isEmpty())
        table->setCurrentCell(rows.first(), 0, QItemSelectionModel::NoUpdate);
}

int mappableRow(QTableWidget* table, quint16 index, quint8 sub)
{
    const QString key = QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == key && table->item(row, 1)->text() == QString::number(sub))
            return row;
    }
    return -1;
}

// Runs the console program of the edition on the project, after its steps;
// its exit code and output.
QPair<int, QString> runCli(const FlowRun& run, const QString& edition)
{
    QProcess cli;
    cli.setWorkingDirectory(run.folder);
    cli.setProcessChannelMode(QProcess::MergedChannels);
    cli.start(TestPaths::binaryDir() + QStringLiteral("/bin/ozl_cli"),
              QStringList{QStringLiteral("--edition=") + edition, QStringLiteral("-project"), run.project}
                  + run.cliSteps);
    if (!cli.waitForFinished(120000))
        return {-1, QStringLiteral("ozl_cli did not finish")};
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1, QString::fromLocal8Bit(cli.readAll())};
}

// Every C file of the folder, compiled in one run; empty when they compile.
QString compileAll(const QString& folder)
{
    const QStringList sources = QDir(folder).entryList({QStringLiteral("*.c")}, QDir::Files, QDir::Name);
    if (sources.isEmpty())
        return QStringLiteral("no C file generated");
    QStringList paths;
    for (const QString& source : sources)
        paths << folder + QLatin1Char('/') + source;
    const QString errors = CCompiler::syntaxErrors(paths, {folder}, {QStringLiteral("-DSTUB_NEW_INIT_STRUCTURE")});
    return errors.isEmpty() ? QString() : sources.join(QLatin1Char(' ')) + QLatin1Char('\n') + errors;
}

// The CSV the console program's generation writes for the run's new
// project with the objects of `eds`, imported into the run's project by
// the file import.
Flow csvReimport(const QString& eds)
{
    return [eds](FlowRun& run) {
        QTemporaryDir other;
        FlowRun source = run;
        source.folder = other.path();
        source.project = other.filePath(QStringLiteral("source.pxap"));
        QVERIFY(QFile::copy(run.project, source.project));
        source.cliSteps = {QStringLiteral("-import"), eds, QStringLiteral("-s")};
        const auto [code, output] = runCli(source, QStringLiteral("canopen"));
        QVERIFY2(code == 0, qPrintable(output.right(3000)));
        const QString result = fileImport(run, other.filePath(QStringLiteral("source.csv")), QStringLiteral("0x1000"));
        QVERIFY2(!result.startsWith(QLatin1String("0 ")), qPrintable(result));
        save(run);
    };
}

// The objects of `eds` imported, then the second of the two active
// entries of the dynamic mapping 0x1A00 deleted with the Delete key.
Flow deleteActiveEntry(const QString& eds)
{
    return [eds](FlowRun& run) {
        fileImport(run, eds, QStringLiteral("0x1000"));
        std::unique_ptr<PdoMappingMaskForm> mask = mappingMask(run, 0x1A00);
        QVERIFY(mask);
        QCOMPARE(mask->comboBox->currentIndex(), 1);
        QCOMPARE(mask->spActiveMapping->value(), 2);
        selectRows(mask->tblMappedObjects, {1});
        QTest::keyClick(mask->tblMappedObjects, Qt::Key_Delete);
        QVERIFY(mask->saveData());
        QCOMPARE(run.database->getSubIndexValue(0, 0x1A00, 0), QStringLiteral("1"));
        save(run);
    };
}

// The file import of the objects 0x3002, 0x3003 and 0x3006 of `eds`
// moved by 0x1000, sub-indices up to 4, as application variables.
Flow emptyArrayImport(const QString& eds, const QString& emptyArray)
{
    return [eds, emptyArray](FlowRun& run) {
        QCOMPARE(fileImport(run, eds, QStringLiteral("0x3000"), QStringLiteral("0x1000"), 4, 1, {0x3002, 0x3003, 0x3006}),
                 QStringLiteral("2 objects imported as application variables. Not imported, objects without "
                                "sub-objects: %1.").arg(emptyArray));
        save(run);
    };
}

// Rows: new projects of each edition, imports into them.
void newProjectAndImportRows()
{
    const Flow nothing = [](FlowRun&) {};
    QTest::newRow("new J1939 project") << Start::NewJ1939 << nothing << QString() << QString();
    QTest::newRow("new CAN project") << Start::NewCan << nothing << QString() << QString();
    QTest::newRow("new CANopen project") << Start::NewCanopen << nothing << QString() << QString();
    QTest::newRow("new EnergyBus project") << Start::NewEnergyBus << nothing << QString() << QString();

    QTest::newRow("EDS import") << Start::NewCanopen << Flow([](FlowRun& run) {
        QCOMPARE(fileImport(run, fixture(QStringLiteral("import/io_slave.eds")), QStringLiteral("0x2000")),
                 QStringLiteral("2 objects imported as managed variables."));
        save(run);
    }) << QString() << QString();
    QTest::newRow("file import of an array without sub-objects")
        << Start::NewCanopen << emptyArrayImport(fixture(QStringLiteral("import/empty_array.eds")), QStringLiteral("0x3003"))
        << QString() << QString();

    QTest::newRow("DBC import, J1939") << Start::NewJ1939 << Flow([](FlowRun& run) {
        lineImport(run, true, fixture(QStringLiteral("dbc/j1939_node.dbc")), {}, false, 2);
        QVERIFY(!run.database->getPGNs(0, ObjectDataBase::DirectionTransmit).isEmpty());
        save(run);
    }) << QString() << QString();
    QTest::newRow("DBC import of a signal longer than a J1939 message") << Start::NewJ1939 << Flow([](FlowRun& run) {
        const QString notes = lineImport(run, true, fixture(QStringLiteral("dbc/long_signal.dbc")), {}, false, 2);
        QVERIFY2(notes.contains(QLatin1String("Blob (beyond the 1785 bytes of the longest J1939 message)")),
                 qPrintable(notes));
        save(run);
    }) << QString() << QString();
    QTest::newRow("DBC import, raw CAN") << Start::RawCan << Flow([](FlowRun& run) {
        lineImport(run, false, fixture(QStringLiteral("dbc/two_messages.dbc")), {}, false, 2);
        QVERIFY(!run.database->getCANIDs(0, ObjectDataBase::DirectionTransmit).isEmpty());
        save(run);
    }) << QString() << QString();
    QTest::newRow("PGN import from the built-in tables") << Start::NewJ1939 << Flow([](FlowRun& run) {
        importBuiltInGroups(run.window, run.answers, *run.database, {65265, 61444});
        save(run);
    }) << QString() << QString();

}

// Rows: J1939 project import, Master Mirror, CSV export and re-import.
void projectImportAndMirrorRows()
{
    // Transmit group 0xFEEE of the mixed example's line 0 as a receive group.
    const auto projectImport = [](int implementation) {
        return Flow([implementation](FlowRun& run) {
            const QString notes = lineImport(run, true, exampleProject("mixed_example.pxap"), {"0xfeee"}, true,
                                             implementation);
            QVERIFY2(notes.startsWith(QLatin1String("1 PGNs imported.")), qPrintable(notes));
            QVERIFY(run.database->existsPGN(0, 0xFEEE, ObjectDataBase::DirectionReceive));
            save(run);
        });
    };
    QTest::newRow("J1939 project import, managed variables") << Start::J1939Example << projectImport(0) << QString() << QString();
    QTest::newRow("J1939 project import, application variables")
        << Start::J1939Example << projectImport(1) << QString() << QString();

    // The slave's transmit PDO maps dynamically; the new project's device
    // description has the granularity 0.
    QTest::newRow("Master Mirror") << Start::NewCanopen << Flow([](FlowRun& run) {
        QCOMPARE(mirror(run, fixture(QStringLiteral("import/io_slave.eds"))),
                 QStringLiteral("PDO mirroring done: 1 RPDO(s), 0 TPDO(s) created."));
        save(run);
    }) << QString() << QString();

    // The CSV the generation writes of a project with dynamic mapping,
    // imported into a new project.
    QTest::newRow("CSV export and re-import")
        << Start::NewCanopen << csvReimport(fixture(QStringLiteral("import/io_slave.eds"))) << QString() << QString();
}

// Rows: PDO mapping edits, the console import, generation from the window.
void mappingAndGenerationRows()
{
    QTest::newRow("PDO mapping edit, static") << Start::NewCanopen << Flow([](FlowRun& run) {
        fileImport(run, fixture(QStringLiteral("import/dynamic_mapping.eds")), QStringLiteral("0x1000"));
        std::unique_ptr<PdoMappingMaskForm> mask = mappingMask(run, 0x1A01);
        QVERIFY(mask);
        QCOMPARE(mask->comboBox->currentIndex(), 0);
        selectRows(mask->tblMappedObjects, {0});
        mask->deleteMappedObject();
        QVERIFY(mask->saveData());
        QCOMPARE(run.database->getSubIndexValue(0, 0x1A01, 0), QStringLiteral("1"));
        save(run);
    }) << QString() << QString();
    // Eight entries, two of them active: the second one deleted.
    QTest::newRow("PDO mapping edit, dynamic")
        << Start::NewCanopen << deleteActiveEntry(fixture(QStringLiteral("import/dynamic_mapping.eds"))) << QString()
        << QString();
    // The SDO client's COB-ID is mappable in the file, but the stack keeps
    // it in its own variables: no static mapping table can point to it.
    QTest::newRow("static mapping of a service variable") << Start::NewCanopen << Flow([](FlowRun& run) {
        fileImport(run, fixture(QStringLiteral("import/dynamic_mapping.eds")), QStringLiteral("0x1000"));
        std::unique_ptr<PdoMappingMaskForm> mask = mappingMask(run, 0x1604);
        QVERIFY(mask);
        const int row = mappableRow(mask->tblMappableObjects, 0x1280, 1);
        QVERIFY(row >= 0);
        selectRows(mask->tblMappableObjects, {row});
        mask->addMappableObject();
        QVERIFY(mask->saveData());
        save(run);
    }) << QStringLiteral("Error: Object 0x1604 of line 0 maps 0x1280:1, whose value the object dictionary keeps in "
                         "no variable a mapping table can point to.")
      << QString();

    // The console program imports into the J1939 line and saves; the
    // generators name the objects of every line.
    QTest::newRow("EDS with a script expression in a name, J1939 line")
        << Start::J1939Example << Flow([](FlowRun& run) {
               run.cliSteps = {QStringLiteral("-import"), fixture(QStringLiteral("import/script_name.eds")),
                               QStringLiteral("-s")};
           })
        << QStringLiteral("The script expression in 'Loop {while(1);}' cannot be evaluated") << QString();

    // Generation from the window writes the V4 settings, which the project
    // lacks, without counting them as edits: quitting asks nothing and
    // leaves the file as it was.
    QTest::newRow("generate from the window") << Start::OlderJ1939 << Flow([](FlowRun& run) {
        const QByteArray before = fileHash(run.project);
        run.window->form()->actionGenerate_Output->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!run.database->signalsBlocked(), 60000);
        QVERIFY(QFile::exists(run.folder + QStringLiteral("/gen_pgn.c")));
        QVERIFY(!run.window->isModified());
        run.window->form()->actionQuit->trigger();
        QVERIFY2(run.answers->texts.isEmpty(), qPrintable(run.answers->texts.join('\n')));
        QCOMPARE(fileHash(run.project), before);
        for (const QString& name : QDir(run.folder).entryList({QStringLiteral("*.c")}, QDir::Files))
            QVERIFY(QFile::remove(run.folder + QLatin1Char('/') + name));
    }) << QString() << QString();
}

// Rows: the same flows on the public files.
void publicFileRows()
{
    // The public files of the same flows, where they are.
    const QString profile = TestFixtures::shared(QStringLiteral("eds/DS301_profile.eds"));
    QTest::newRow("public DS301_profile.eds: its CSV re-imported")
        << Start::NewCanopen << csvReimport(profile) << QString() << profile;
    const QString e35 = TestFixtures::shared(QStringLiteral("eds/e35.eds"));
    QTest::newRow("public e35.eds: Delete in the dynamic mapping")
        << Start::NewCanopen << deleteActiveEntry(e35) << QString() << e35;
    const QString sample = TestFixtures::shared(QStringLiteral("eds/sample.eds"));
    QTest::newRow("public sample.eds: an array without sub-objects")
        << Start::NewCanopen << emptyArrayImport(sample, QStringLiteral("0x3003")) << QString() << sample;
}

} // namespace

class TestFlowGeneration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }
    void init() { ToolSettings::settings().clear(); }
    void cleanup()
    {
        FileDialogs::setHandler(nullptr);
        QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    }

    void flowLeavesAProjectThatGenerates_data();
    void flowLeavesAProjectThatGenerates();
};

void TestFlowGeneration::flowLeavesAProjectThatGenerates_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<Flow>("flow");
    // A message of the check that refuses the project; empty when it
    // generates.
    QTest::addColumn<QString>("refusal");
    // A public fixture the flow reads, where the row is skipped without it.
    QTest::addColumn<QString>("needs");

    newProjectAndImportRows();
    projectImportAndMirrorRows();
    mappingAndGenerationRows();
    publicFileRows();
}


void TestFlowGeneration::flowLeavesAProjectThatGenerates()
{
    QFETCH(Start, start);
    QFETCH(Flow, flow);
    QFETCH(QString, refusal);
    QFETCH(QString, needs);
    if (!needs.isEmpty())
        OZL_SKIP_WITHOUT_FIXTURE(needs);

    struct Edition
    {
        const char* application;
        const char* cli;
        const char* lineType;
    };
    const Edition edition = start == Start::NewCan       ? Edition{"CAN Varnafold", "can", "2"}
                            : start == Start::NewCanopen ? Edition{"CANopen Varnafold", "canopen", "1"}
                            : start == Start::NewEnergyBus ? Edition{"EnergyBus Quorrel", "energybus", "1"}
                            : start == Start::RawCan       ? Edition{"J1939 Varnafold", "j1939", "4"}
                                                           : Edition{"J1939 Varnafold", "j1939", "2"};
    QCoreApplication::setApplicationName(QLatin1String(edition.application));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FlowRun run;
    run.folder = dir.path();
    run.project = dir.filePath(QStringLiteral("flow.pxap"));
    if (start == Start::RawCan || start == Start::OlderJ1939)
        QVERIFY(writeProject(run.project, start == Start::RawCan ? LineKind::RawCan : LineKind::J1939));
    if (start == Start::J1939Example)
        QVERIFY(QFile::copy(exampleProject("j1939_example.pxap"), run.project)
                && QFile::setPermissions(run.project, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    DialogAnswerer answers;
    WindowFixture program({"ozl", "-hidden"}, QLatin1String(edition.lineType));
    run.window = program.window.get();
    run.database = &program.database;
    run.reference = &program.reference;
    run.answers = &answers;
    if (QFile::exists(run.project))
        run.window->openProject(run.project);
    else
        newProject(run, start);
    if (QTest::currentTestFailed())
        return;
    flow(run);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(answers.texts.isEmpty(), qPrintable(answers.texts.join('\n')));

    const auto [code, output] = runCli(run, QLatin1String(edition.cli));
    if (!refusal.isEmpty()) {
        QVERIFY2(code == 7 && output.contains(refusal), qPrintable(QString::number(code) + '\n' + output.right(3000)));
        QVERIFY2(QDir(run.folder).entryList({QStringLiteral("*.c")}, QDir::Files).isEmpty(),
                 qPrintable(QDir(run.folder).entryList().join(' ')));
        return;
    }
    QVERIFY2(code == 0, qPrintable(QString::number(code) + '\n' + output.right(3000)));
    const QString errors = compileAll(run.folder);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

QTEST_MAIN(TestFlowGeneration)
#include "tst_flowgeneration.moc"
