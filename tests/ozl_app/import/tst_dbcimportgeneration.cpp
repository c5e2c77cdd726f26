// A DBC file imported through the window's import dialog of a J1939 or a
// raw CAN line: the dialog shows, before it is closed, a note for every
// signal of the file that the project does not hold as the file has it;
// the imported rows are saved, the console program generates from the
// project with its check, and every generated C file compiles against the
// stack stand-in.
#include "basedbcimporter.h"
#include "ccompiler.h"
#include "dbcfile.h"
#include "guitestsupport.h"
#include "import/importnotesview.h"
#include "import/lineimportdialogform.h"
#include "j1939/j1939projectimportdialog.h"
#include "projectbuilder.h"
#include "rawcan/rawcanprojectimportdialog.h"
#include "rawcandbcimporter.h"
#include "shell/pxamainwindowform.h"
#include "testfixtures.h"
#include "testpaths.h"
#include "windowfixture.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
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

QString readAll(QProcess& process)
{
    return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

} // namespace

class TestDbcImportGeneration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }
    void cleanup() { mAnswers.reset(); }

    void importedFileGenerates_data();
    void importedFileGenerates();

private:
    std::unique_ptr<DialogAnswerer> mAnswers;
};

void TestDbcImportGeneration::importedFileGenerates_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("j1939");
    QTest::addColumn<bool>("v4");
    // Signals the notes must name beyond those the project lacks.
    QTest::addColumn<QStringList>("named");

    struct Shape
    {
        const char* file;
        QStringList j1939Named;
        QStringList rawNamed;
    };
    const QList<Shape> own = {
        {"duplicate_names.dbc", {"WheelSpeed_2", "WheelSpeed_3"}, {"WheelSpeed_2", "WheelSpeed_3"}},
        {"motorola_bytes.dbc", {"Pressure", "Flow"}, {"Pressure", "Flow"}},
        {"gap57.dbc", {}, {}},
        {"multipacket.dbc", {}, {"Year", "Check", "LastCode", "DLC 25", "DLC 203"}},
        {"standard_above_7ff.dbc", {"Plain", "Tachograph"}, {"Tachograph"}},
    };
    for (const Shape& shape : own) {
        for (const bool v4 : {false, true}) {
            const char* stack = v4 ? "V4" : "classic";
            QTest::newRow(qPrintable(QStringLiteral("%1 J1939 %2").arg(QLatin1String(shape.file), QLatin1String(stack))))
                << TestFixtures::own(QStringLiteral("dbc/") + QLatin1String(shape.file)) << true << v4 << shape.j1939Named;
            QTest::newRow(qPrintable(QStringLiteral("%1 raw %2").arg(QLatin1String(shape.file), QLatin1String(stack))))
                << TestFixtures::own(QStringLiteral("dbc/") + QLatin1String(shape.file)) << false << v4 << shape.rawNamed;
        }
    }
    // The public files of other projects, where they are.
    for (const char* name : {"choices.dbc", "j1939.dbc", "motohawk.dbc", "multiplex.dbc", "signed.dbc"}) {
        const QString path = TestFixtures::shared(QStringLiteral("dbc/") + QLatin1String(name));
        QTest::newRow(qPrintable(QStringLiteral("public %1 J1939").arg(QLatin1String(name))))
            << path << true << true << QStringList{};
        QTest::newRow(qPrintable(QStringLiteral("public %1 raw").arg(QLatin1String(name))))
            << path << false << true << QStringList{};
    }
}

void TestDbcImportGeneration::importedFileGenerates()
{
    QFETCH(QString, file);
    QFETCH(bool, j1939);
    QFETCH(bool, v4);
    QFETCH(QStringList, named);
    OZL_SKIP_WITHOUT_FIXTURE(file);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString projectPath = dir.filePath(QStringLiteral("imported.pxap"));
    {
        ObjectDataBase db;
        ProjectBuilder project(db);
        project.line(0, j1939 ? LineKind::J1939 : LineKind::RawCan)
            .general(QStringLiteral("co_timer_interval"), QStringLiteral("1000"));
        // Payloads beyond 8 bytes are CAN FD frames.
        project.general(QStringLiteral("canfd_supported"), QStringLiteral("1"));
        if (v4)
            project.general(QStringLiteral("use_core_headers"), QStringLiteral("V4"))
                .general(QStringLiteral("new_init_structure"), QStringLiteral("1"));
        if (j1939)
            addJ1939Identity(project);
        QVERIFY2(project.ok(), qPrintable(project.error()));
        QVERIFY(db.saveDatabase(projectPath));
    }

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
    for (const DbcFile::Message& message : dbc.messages()) {
        const QSet<QString>& kept = held.value(message.id);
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
    QCOMPARE(ui->importNotes->isVisible(), !notes.isEmpty());
    // A file of standard frames has no J1939 groups: nothing to generate.
    if (ui->lbObjects->count() == 0) {
        QVERIFY(j1939);
        return;
    }

    // All rows into the line, then the project saved as the user saves it.
    ui->lbObjects->selectAll();
    ui->rbTransmit->setChecked(true);
    ui->btnImport->click();
    QVERIFY(!ui->lblObjCount->text().startsWith(QLatin1String("0 ")));
    ui->btnCancel->click();
    window->form()->actionSave_Project->trigger();
    QVERIFY2(mAnswers->texts.isEmpty(), qPrintable(mAnswers->texts.join('\n')));

    // The console program generates from it, its check passing.
    QProcess cli;
    cli.setWorkingDirectory(dir.path());
    cli.start(TestPaths::binaryDir() + QStringLiteral("/bin/ozl_cli"), {QStringLiteral("-project"), projectPath});
    QVERIFY(cli.waitForFinished(60000));
    const QString log = readAll(cli);
    QVERIFY2(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0, qPrintable(log));

    const QStringList sources = QDir(dir.path()).entryList({QStringLiteral("*.c")}, QDir::Files, QDir::Name);
    QVERIFY2(!sources.isEmpty(), qPrintable(log));
    QStringList paths;
    for (const QString& source : sources)
        paths << dir.filePath(source);
    const QStringList extra = v4 ? QStringList{QStringLiteral("-DSTUB_NEW_INIT_STRUCTURE")} : QStringList{};
    const QString errors = CCompiler::syntaxErrors(paths, {dir.path()}, extra);
    QVERIFY2(errors.isEmpty(), qPrintable(sources.join(' ') + '\n' + errors));
}

QTEST_MAIN(TestDbcImportGeneration)
#include "tst_dbcimportgeneration.moc"
