// A generation whose files cannot be written: a write or sync error, or a
// full disk, ends the run as incomplete, names the file and the reason, and
// leaves the files of the previous run as they were.

#include "diskfaults.h"
#include "generatormainhandler.h"
#include "objectdatabase.h"
#include "projectbuilder.h"
#include "safefilewriter.h"
#include "testoutputhandler.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

// A J1939 line with one group, which passes the checks.
bool buildProject(ObjectDataBase& db)
{
    // The builder writes into the caller's database and gathers failures, so project.ok() at the
    // end stands for the whole chain and the caller needs just one QVERIFY.
    ProjectBuilder project(db);
    project.line(0, LineKind::J1939)
        .general(QStringLiteral("co_timer_interval"), QStringLiteral("1000"))
        .j1939(QStringLiteral("startaddress"), QStringLiteral("0x80"));
    for (const char* item : {"identitynumber", "manufacturercode", "ecuinstance", "functioninstance", "function",
                             "vehiclesystem", "vehicleinstance", "industrygroup"})
        project.j1939(QLatin1String(item), QStringLiteral("1"));
    // SPN 175 has a variable name, which the declaration files depend on.
    // declarationFilesNamedTogether() later looks up this same group and SPN to rename the
    // variable.
    project.pgn(0, Tx, 65262, QStringLiteral("Engine Temperature"),
                {TestSpn::managed(110, 5), TestSpn::variable(175, 6, QStringLiteral("oilTemperature"))});
    return project.ok();
}

// The files of a folder with their content, hidden ones too.
QMap<QString, QByteArray> contents(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    // Hidden files are listed as well, because a leftover temporary file with a leading dot would
    // otherwise escape the comparison of the file names.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        // A file that cannot be opened gets a marker instead of empty content, so that it does not
        // compare equal to a file that is really empty.
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

// What one run leaves behind. The result starts as ModelCheckFailed, a value no test here expects,
// so a run that ends without emitting finished() fails the comparison.
struct Run
{
    GeneratorMainHandler::GeneratorResult result = GeneratorMainHandler::ModelCheckFailed;
    TestOutputHandler output;
};

// Runs one generation with a handler of its own, which is gone on return. The tests read
// run.result straight afterwards, so finished() has to be emitted before handler.generate()
// returns.
void generate(ObjectDataBase& db, const QString& folder, Run& run)
{
    GeneratorMainHandler handler(&run.output, nullptr);
    handler.setProjectData(&db, folder, QStringLiteral("faults"));
    QObject::connect(&handler, &GeneratorMainHandler::finished,
                     [&run](GeneratorMainHandler::GeneratorResult result) { run.result = result; });
    // With false, errors of the model check end the run, so buildProject() must give a project
    // without any.
    handler.generate(false);
}

} // namespace

class TstGenerationFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void failedWriteKeepsThePreviousFile_data();
    void failedWriteKeepsThePreviousFile();
    void fullDiskKeepsThePreviousFiles();
    void declarationFilesNamedTogether_data();
    void declarationFilesNamedTogether();
};

void TstGenerationFaults::initTestCase()
{
    // Moves the standard locations to test folders, so the settings and data of the user who runs
    // the tests are not touched.
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
}

void TstGenerationFaults::cleanup()
{
    // The fault is injected through a static function and outlives the handler. Clearing it here,
    // and not at the end of a test, also covers a test that a failed QVERIFY has left early.
    SafeFileWriter::injectFault({});
}

void TstGenerationFaults::failedWriteKeepsThePreviousFile_data()
{
    QTest::addColumn<QString>("file");
    // The step travels as an int and is cast back to Fault::Step in the test, which spares
    // registering the enum as a metatype.
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    // The reason column holds the system's text for the errno value, here ENOSPC, because the
    // run's message is compared up to its end.
    QTest::newRow("disk full at the first write") << "gen_pgn.c" << int(SafeFileWriter::Fault::Write) << ENOSPC
                                                  << "No space left on device";
    QTest::newRow("I/O error at the sync") << "gen_define.h" << int(SafeFileWriter::Fault::Sync) << EIO
                                           << "Input/output error";
    QTest::newRow("documentation") << "faults_doc.txt" << int(SafeFileWriter::Fault::Write) << EIO
                                   << "Input/output error";
}

void TstGenerationFaults::failedWriteKeepsThePreviousFile()
{
    QFETCH(QString, file);
    QFETCH(int, step);
    QFETCH(int, error);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ObjectDataBase db;
    QVERIFY(buildProject(db));
    Run first;
    generate(db, folder.path(), first);
    QVERIFY2(first.result == GeneratorMainHandler::GenerationFinished, qPrintable(first.output.getLogging()));
    // The snapshot of the first run is the reference for both later checks: the content of the
    // failed file and the list of names in the folder.
    const QMap<QString, QByteArray> written = contents(folder.path());
    const QByteArray previous = written.value(file);
    // QMap::value() gives an empty array for an unknown name. Without this check a misspelt file
    // name would compare empty with empty at the end and pass.
    QVERIFY2(!previous.isEmpty(), qPrintable(written.keys().join(QLatin1Char(' '))));

    SafeFileWriter::Fault fault;
    fault.step = SafeFileWriter::Fault::Step(step);
    fault.error = error;
    // The fault is tied to one file name, so the other files of the second run are written as
    // usual and exactly one error is expected below.
    fault.fileName = file;
    SafeFileWriter::injectFault(fault);
    Run second;
    generate(db, folder.path(), second);

    QCOMPARE(second.result, GeneratorMainHandler::GenerationIncomplete);
    const int failure = second.output.indexContaining(QStringLiteral("<b>ERROR - Generation of "));
    QVERIFY2(failure >= 0, qPrintable(second.output.getLogging()));
    // endsWith() fixes the reason as the last part of the message. In the first row it must close
    // with "is not writable: No space left on device</b>".
    QVERIFY2(second.output.messages.at(failure).endsWith(
                 QStringLiteral("The file %1 in %2 is not writable: %3</b>").arg(file, folder.path(), reason)),
             qPrintable(second.output.messages.at(failure)));
    QCOMPARE(second.output.countContaining(QStringLiteral("<b>ERROR - ")), 1);
    QCOMPARE(second.output.countContaining(QStringLiteral("Generation completed.")), 0);
    QCOMPARE(second.output.countContaining(QStringLiteral("<b>Warning: Generation incomplete")), 1);
    const QMap<QString, QByteArray> after = contents(folder.path());
    QCOMPARE(after.value(file), previous);
    // The same files as before: no temporary file stays behind.
    QCOMPARE(after.keys(), written.keys());
}

void TstGenerationFaults::fullDiskKeepsThePreviousFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DiskFaults::SmallDisk disk(dir.filePath(QStringLiteral("small")));
    // Mounting needs rights that an ordinary user lacks, so the test is skipped there instead of
    // failing.
    if (!disk.mounted())
        QSKIP("A small tmpfs cannot be mounted here (needs the superuser).");
    const QString mount = disk.path();

    ObjectDataBase db;
    QVERIFY(buildProject(db));
    Run first;
    generate(db, mount, first);
    QVERIFY2(first.result == GeneratorMainHandler::GenerationFinished, qPrintable(first.output.getLogging()));
    const QMap<QString, QByteArray> previous = contents(mount);

    // The disk is filled only after the first run, which needs the space for its files. It is
    // released again before the checks, and by then the mount must hold nothing but the generated
    // files.
    QVERIFY(disk.fill());
    Run second;
    generate(db, mount, second);
    QVERIFY(disk.release());

    QCOMPARE(second.result, GeneratorMainHandler::GenerationIncomplete);
    // Any number of failures above zero will do: a full disk can hit several files, unlike the
    // injected fault, which hits one.
    QVERIFY2(second.output.countContaining(QStringLiteral("is not writable: No space left on device")) > 0,
             qPrintable(second.output.getLogging()));
    QCOMPARE(second.output.countContaining(QStringLiteral("Generation completed.")), 0);
    // Every file is the complete one of the first run: none empty, none cut.
    QCOMPARE(contents(mount), previous);
}

void TstGenerationFaults::declarationFilesNamedTogether_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");  // after "The file <file> in <folder> is not writable: <reason>"
    QTest::addColumn<QStringList>("kept"); // the files that stay as the first run wrote them
    QTest::newRow("declarations") << "gen_extern_decl.h" << "; gen_var_decl.c is not written either"
                                  << QStringList{"gen_extern_decl.h", "gen_var_decl.c"};
    // When gen_var_decl.c fails, the header has already been written with the new content. So only
    // the C file stays as it was, and the message gets no addition.
    QTest::newRow("definitions") << "gen_var_decl.c" << "" << QStringList{"gen_var_decl.c"};
}

// gen_extern_decl.h and gen_var_decl.c are written by one generator: a
// failure names each file that is not written.
void TstGenerationFaults::declarationFilesNamedTogether()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(QStringList, kept);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ObjectDataBase db;
    QVERIFY(buildProject(db));
    Run first;
    generate(db, folder.path(), first);
    QVERIFY2(first.result == GeneratorMainHandler::GenerationFinished, qPrintable(first.output.getLogging()));
    const QMap<QString, QByteArray> written = contents(folder.path());
    // The second run's files differ from the first's, so that a kept file shows.
    QVERIFY(db.setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("2000")));
    QVERIFY(db.setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x81")));
    ObjectDataBase::SPN spn;
    // The record is read, renamed and written back under the same line, group, direction and
    // number, so that its other fields keep their values.
    QVERIFY(db.getSPNData(0, 65262, Tx, 175, spn));
    spn.varname = QStringLiteral("oilTemperatureNew");
    QVERIFY(db.addSPN(0, 65262, Tx, 175, spn));

    SafeFileWriter::Fault fault;
    fault.step = SafeFileWriter::Fault::Write;
    fault.error = EIO;
    fault.fileName = file;
    SafeFileWriter::injectFault(fault);
    Run second;
    generate(db, folder.path(), second);

    QCOMPARE(second.result, GeneratorMainHandler::GenerationIncomplete);
    const int failure = second.output.indexContaining(QStringLiteral("<b>ERROR - Generation of "));
    QVERIFY2(failure >= 0, qPrintable(second.output.getLogging()));
    QVERIFY2(second.output.messages.at(failure).endsWith(
                 QStringLiteral("The file %1 in %2 is not writable: Input/output error%3</b>")
                     .arg(file, folder.path(), message)),
             qPrintable(second.output.messages.at(failure)));
    const QMap<QString, QByteArray> after = contents(folder.path());
    for (const QString& name : {QStringLiteral("gen_extern_decl.h"), QStringLiteral("gen_var_decl.c")}) {
        // The comparison works both ways: a file in `kept` must be unchanged and the other one
        // must differ. In the row "definitions" the header gives false == false and passes only
        // because the second run rewrote it.
        QVERIFY2((after.value(name) == written.value(name)) == kept.contains(name), qPrintable(name));
    }
    // The names must match as well, so neither a temporary file nor a lost file goes unnoticed.
    QCOMPARE(after.keys(), written.keys());
}

// The tests need an application object but no window, so they also run on a machine without a
// display.
QTEST_GUILESS_MAIN(TstGenerationFaults)
#include "tst_generationfaults.moc"
