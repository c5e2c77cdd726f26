/*
 * Runs the console program as a child process in a fresh temporary folder and judges it by its
 * exit code, its standard output and the files it leaves behind. Three tests work in-process
 * instead: the tag stripping, the mapping of generator results to exit codes, and the failed
 * merge. Projects are built through ObjectDataBase before a run and reopened with it afterwards,
 * so what was saved is read from the file and not taken from the program's messages. The fixture
 * gives each data row its own folder and a saved J1939 project. Data rows name files by the
 * placeholders %P and %D, which are filled in once that folder exists.
 */
#include "ccompiler.h"
#include "diskfaults.h"
#include "climainapp.h"
#include "consoleprojectoperations.h"
#include "generatormainhandler.h"
#include "clioutputhandler.h"
#include "objectdatabase.h"
#include "testfixtures.h"
#include "testpaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

#include <sys/stat.h>

namespace {

// Filled in during static initialisation, before main creates the application object, so
// TestPaths::binaryDir() has to work without a QCoreApplication. initTestCase() checks that the
// program exists.
const QString kCli = TestPaths::binaryDir() + QStringLiteral("/bin/ozl_cli");

// What one run of the program left behind. A code of 0 or more is the program's own exit code, -1
// means that it did not start or had to be stopped at the time limit, and -2 that it crashed.
// Tests that accept several exit codes therefore ask for code >= 0 first.
struct Result
{
    // Stays -1 on the early returns of runCli(), where out and lines stay empty as well.
    int code = -1;
    QString out;
    QStringList lines;
};

// Starts the program, waits for its end and gathers its standard output both as one text and as
// lines. It blocks the test meanwhile and reports failures through the code alone, so a caller has
// to check the code. The environment defaults to that of the test process; tests that need their
// own settings or data folder pass a changed copy.
Result runCli(const QStringList& arguments, const QString& workDir,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    Result result;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workDir);
    process.setProgram(kCli);
    process.setArguments(arguments);
    // Standard error is kept apart and not read, so text that the program prints there does not
    // reach out or lines, and a test cannot find it by searching them.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    if (!process.waitForStarted(30000))
        return result;
    // A generous bound so that a hanging program fails the test instead of
    // blocking it; no timing is asserted.
    if (!process.waitForFinished(240000)) {
        // The second wait collects the killed process before the QProcess object is destroyed. The
        // output so far is dropped and the code stays -1.
        process.kill();
        process.waitForFinished();
        return result;
    }
    // exitCode() means something only after a normal exit. A crash becomes -2, a value no exit
    // code of the program on this platform can take, so it cannot pass for an expected failure.
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.lines = result.out.split(QLatin1Char('\n'));
    // Output that ends in a line feed leaves an empty string after the split: "a\nb\n" gives "a",
    // "b" and "". Dropping it makes lines.last() the last line printed, which many checks rely on.
    // Just one is dropped, so a blank line printed at the end would still show.
    if (!result.lines.isEmpty() && result.lines.last().isEmpty())
        result.lines.removeLast();
    return result;
}

// SHA-256 of the whole content, taken before and after a run to prove that a file stayed as it was
// byte for byte. A file that cannot be opened gives an empty array, which differs from any real
// hash, so a project that vanished during the run fails the comparison.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Objects of an EDS as an independent reader sees them: name, object code,
// sub-indices and the DefaultValue of a single-value object.
struct EdsObject
{
    QString name;
    // The same value that readEds() assumes for a section without an ObjectType line: a single
    // variable.
    int objectType = 7;
    // Ascending and without duplicates, because importEdsFixtures() compares it as a list with the
    // sub-indices of the saved project.
    QList<quint8> subs;
    // Stays empty for arrays and records; readEds() sets it for the single-value kinds alone.
    QString defaultValue;
};

// Parses the file without using the program's importer, so that importEdsFixtures() has something
// independent to compare with. The first pass collects all sections, the second builds the
// objects; two are needed because the sections of the sub-indices are looked up by name and may
// stand anywhere in the file. An unreadable file gives an empty map, which the caller has to treat
// as a failure.
QMap<quint16, EdsObject> readEds(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Section and key names are stored in lower case, so [1A00] and [1a00] are the same section. A
    // section that appears twice is merged, and of a key given twice the last value stays.
    QMap<QString, QMap<QString, QString>> sections;
    QString current;
    const QByteArray data = file.readAll();
    // UTF-8 where it decodes, else Latin-1.
    QString text = QString::fromUtf8(data);
    // fromUtf8() does not fail on invalid bytes but puts U+FFFD in their place, so this character
    // tells that the guess was wrong. Latin-1 turns each byte into one character and so accepts
    // whatever is in the file.
    if (text.contains(QChar::ReplacementCharacter))
        text = QString::fromLatin1(data);
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        // Trimming also takes off the CR of files with CR LF line ends. Without that, a section
        // line would not end in "]" and would not be recognised.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2).toLower();
            // The bare operator[] creates the section even if no key follows. An object or
            // sub-index whose section is empty would otherwise be missing from the reference.
            sections[current];
            continue;
        }
        // The line is split at its first "=", so a value may contain further ones:
        // "DefaultValue=a=b" gives the key "defaultvalue" and the value "a=b". A line without a
        // key, and lines ahead of the first section, are ignored.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !current.isEmpty())
            sections[current].insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    // The anchors keep sections such as [DeviceInfo] and the sub-index sections from being taken
    // for objects. Lower-case letters are enough because the names were lowered when they were
    // stored.
    static const QRegularExpression objectName(QStringLiteral("^[0-9a-f]{4}$"));
    static const QRegularExpression subName(QStringLiteral("^([0-9a-f]{4})sub([0-9a-f]+)$"));
    QMap<quint16, EdsObject> objects;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!objectName.match(it.key()).hasMatch())
            continue;
        EdsObject object;
        object.name = it.value().value(QStringLiteral("parametername"));
        // Base 0 lets the prefix decide, so "7" and "0x7" give the same number. A missing line
        // counts as 7, while text that is no number gives 0 and the object is left out by the next
        // check, just as one with an explicit type of 0.
        object.objectType = it.value().value(QStringLiteral("objecttype"), QStringLiteral("7")).toInt(nullptr, 0);
        if (object.objectType == 0)
            continue;
        // These kinds hold one value, so they have sub-index 0 alone and their DefaultValue stands
        // in the object's own section. All other kinds get their sub-indices from the branch
        // below.
        if (object.objectType == 7 || object.objectType == 2 || object.objectType == 5) {
            object.subs = {0};
            object.defaultValue = it.value().value(QStringLiteral("defaultvalue"));
            // The project marks an octet string given in hexadecimal with "|x".
            static const QRegularExpression hexPairs(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
            // Data type 10 is the octet string, written as 10 or 0x000A. The marker is added just
            // where the value consists of complete pairs of hexadecimal digits: "0A1B" becomes
            // "|x0A1B", while "0A1" and an empty value stay as they are.
            if (it.value().value(QStringLiteral("datatype")).toInt(nullptr, 0) == 10
                && hexPairs.match(object.defaultValue).hasMatch())
                object.defaultValue.prepend(QStringLiteral("|x"));
        } else {
            // A set, because a sub-index may be given twice: by the compact form and by a section
            // of its own that overrides it.
            QSet<quint8> subs;
            // CompactSubObj=3 stands for the sub-indices 0, 1, 2 and 3 without sections of their
            // own. The counter is an int, so the loop also ends at 255, where a quint8 would wrap
            // round to 0 and run on.
            const int compact = it.value().value(QStringLiteral("compactsubobj"), QStringLiteral("0")).toInt(nullptr, 0);
            for (int s = 0; compact > 0 && s <= compact; ++s)
                subs.insert(quint8(s));
            // Each section name is tested against the object's index. For the object "1018", the
            // section "1018sub1a" adds 0x1a, which is 26, because the number behind "sub" is
            // hexadecimal.
            for (auto sub = sections.cbegin(); sub != sections.cend(); ++sub) {
                const QRegularExpressionMatch match = subName.match(sub.key());
                if (match.hasMatch() && match.captured(1) == it.key())
                    subs.insert(quint8(match.captured(2).toUInt(nullptr, 16)));
            }
            object.subs = QList<quint8>(subs.cbegin(), subs.cend());
            // A QSet has no defined order, while the list is compared element by element later on.
            std::sort(object.subs.begin(), object.subs.end());
        }
        // The key has exactly four hexadecimal digits here, so it fits into a quint16 without
        // loss: "1018" becomes 0x1018.
        objects.insert(quint16(it.key().toUInt(nullptr, 16)), object);
    }
    return objects;
}

// Tells whether an index belongs to the communication or mapping parameters of a receive or
// transmit PDO. Both ends count, so 0x1BFF does and 0x1C00 does not. importEdsFixtures() accepts
// such objects in the saved project although the file does not list them.
bool isPdoIndex(quint16 index)
{
    return index >= 0x1400 && index <= 0x1BFF;
}

// Collects the messages of an in-process run.
class CollectingOutput : public OutputHandlerBase
{
public:
    // One entry for each appendLogging() call, in order and with its text unchanged, so a test can
    // compare the whole list with what it expects.
    QStringList messages;
    void appendLogging(QVariant message) override { messages << message.toString(); }
    QString getLogging() override { return messages.join(QLatin1Char('\n')); }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table of the slot with the same name, and init() and cleanup() surround each row of it, so
// no row sees the files of another. The tests need no particular order among themselves.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stripTags_data();
    void stripTags();
    void generatorResults_data();
    void generatorResults();

    void noArgumentsPrintsHelp();
    void exitCodes_data();
    void exitCodes();
    void outputFolderNotWritable();
    void modelCheckFailureStillSaves();
    void generationAfterModifier();
    void settingsOutsideTheirRangeStopTheRun_data();
    void settingsOutsideTheirRangeStopTheRun();
    void postGenCommandNeedsSwitch_data();
    void postGenCommandNeedsSwitch();
    void postGenerationEndsBeforeTheProgram_data();
    void postGenerationEndsBeforeTheProgram();
    void importChainStopsAtFirstFailure();
    void importEdsFixtures_data();
    void importEdsFixtures();
    void importedEdsPassesTheCheck_data();
    void importedEdsPassesTheCheck();
    void garbledEdsLeavesSavedProject();
    void importCsvAndDocText();
    void importPrintsItsNotes();
    void mergeProject_data();
    void mergeProject();
    void failedMergeLeavesNoHalfMerge();
    void tamperedProjectIsReported();
    void killedSavesLeaveACompleteFile_data();
    void killedSavesLeaveACompleteFile();
    void modifierAndStackPathAreSaved();
    void exampleGeneratesForBothStacks_data();
    void exampleGeneratesForBothStacks();
    void fullDiskEndsGenerationIncomplete();
    void unwritableWorkingFolderFailsTheOpen_data();
    void unwritableWorkingFolderFailsTheOpen();

private:
    // The line types used here are 1 for CANopen, 2 for J1939, 4 for raw CAN and 7 for J1939
    // together with raw CAN. The result is the path of the saved project, or an empty string if
    // creating or saving failed.
    QString makeProject(const QString& name, int lineType);
    QString writeFile(const QString& name, const QByteArray& content);
    QStringList expand(QStringList arguments) const;

    // Owns the folder of the current row and deletes it with its content on reset(). It is null
    // until the first init(), so the helper functions may be called from a test function but not
    // from a _data function.
    std::unique_ptr<QTemporaryDir> mDir;
    // Path of the J1939 project that init() saves into the folder; rows refer to it as %P.
    QString mProject;
};

// The test mode moves the QStandardPaths folders of this process away from the user's own. It does
// not reach child processes; tests that need a separate folder for those pass environment
// variables. If the check at the end fails, Qt Test runs none of the tests, so a missing program
// shows as one failure.
void TestCli::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Projects made here count as saved by the console program's edition,
    // which refuses CANopen lines of projects that other editions saved.
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    QVERIFY2(QFile::exists(kCli), qPrintable(kCli));
}

// Runs before each data row. The old folder was removed by cleanup(), so the program starts among
// no files but the project saved here, and a gen_ file found later comes from the run under test.
void TestCli::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mProject = makeProject(QStringLiteral("project.pxap"), 2);
    QVERIFY(!mProject.isEmpty());
}

// Runs after each row, also when the row failed or was skipped.
void TestCli::cleanup()
{
    // outputFolderNotWritable() takes the write permission from the folder. It has to come back
    // before the reset, since files cannot be deleted from a folder that is not writable and the
    // folder would be left on the disk.
    if (mDir)
        QFile::setPermissions(mDir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    mDir.reset();
}

QString TestCli::makeProject(const QString& name, int lineType)
{
    const QString path = mDir->filePath(name);
    ObjectDataBase db;
    if (!db.createNewDataBase())
        return QString();
    db.setGeneralSetting(QStringLiteral("line0type"), QString::number(lineType));
    return db.saveDatabase(path) ? path : QString();
}

// Replaces a file of the same name. The QFile is closed when the function returns, so the content
// is written out before the caller starts a program that reads it. An empty string tells that the
// file could not be opened.
QString TestCli::writeFile(const QString& name, const QByteArray& content)
{
    const QString path = mDir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

// Replaces the placeholders of the data rows: %P by the project's path and %D by the folder. Rows
// cannot hold real paths because a _data function runs before init() has created the folder for
// the row. The list is taken by value, so the fetched row itself stays unchanged.
QStringList TestCli::expand(QStringList arguments) const
{
    for (QString& argument : arguments) {
        argument.replace(QLatin1String("%P"), mProject);
        argument.replace(QLatin1String("%D"), mDir->path());
    }
    return arguments;
}

// ---- in-process -----------------------------------------------------------

void TestCli::stripTags_data()
{
    // The rows fix what counts as a tag: the text from a "<" up to the next ">", and nothing
    // without both signs. Text outside tags has to come through unchanged.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("printed");
    QTest::newRow("generation failed") << "<b>ERROR - Generation of gen_pgn.c failed.</b>"
                                       << "ERROR - Generation of gen_pgn.c failed.";
    // The blank inside the tags and the one after them both stay, which is why the expected text
    // has two blanks behind "Error:".
    QTest::newRow("error words stay") << "<strong><font color='red'>Error: </font></strong> CAN-ID 0x800 is higher"
                                      << "Error:  CAN-ID 0x800 is higher";
    // A line break tag is removed like any other tag and leaves neither a line feed nor a blank.
    QTest::newRow("line break tag") << "first<br/>second" << "firstsecond";
    QTest::newRow("no tags") << "Import failed: a<b.csv" << "Import failed: a<b.csv";
    // The tag starts at the first "<" and takes the second one with it, so "<<b>" goes as a whole
    // and "ac" is left.
    QTest::newRow("open sign inside a tag") << "a<<b>c" << "ac";
    QTest::newRow("open sign after the last tag") << "<i>x</i> a<b" << "x a<b";
    // A ">" outside a tag is ordinary text. In "a>b<c>d>" just "<c>" is removed, which leaves
    // "a>b" and "d>".
    QTest::newRow("close sign alone") << "a>b<c>d>" << "a>bd>";
    QTest::newRow("empty tag at both ends") << "<>mid<>" << "mid";
    QTest::newRow("empty") << "" << "";
}

void TestCli::stripTags()
{
    QFETCH(QString, message);
    QFETCH(QString, printed);
    QCOMPARE(CLIOutputHandler::stripTags(message), printed);
}

void TestCli::generatorResults_data()
{
    // Each row pairs a generator result with the exit code and the one line reported for it. The
    // codes are the same that the runs of the real program are checked against further down, such
    // as 7 for a failed model check and 8 for an output folder that is not writable.
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("report");
    QTest::newRow("finished") << 0 << 0 << QString();
    QTest::newRow("incomplete") << 1 << 11 << "Error - Generation incomplete.";
    QTest::newRow("check") << 2 << 7 << "Error - Check of model consistency returns error.";
    QTest::newRow("folder") << 3 << 8 << "Error - The output folder is not writeable";
    QTest::newRow("srdo") << 4 << 9 << "Error - SRDO template not found.";
}

// Calls generatorFinished() directly on an application object with no project, so results that are
// hard to provoke in a real run are covered as well.
void TestCli::generatorResults()
{
    QFETCH(int, result);
    QFETCH(int, code);
    QFETCH(QString, report);
    CollectingOutput output;
    // The list stands for the command line; its first entry is the program's name, as in argv. The
    // output object is created first and so outlives the application that writes to it.
    CLIMainApp app({QStringLiteral("ozl_cli")}, &output);
    QSignalSpy finished(&app, &CLIMainApp::finished);
    app.generatorFinished(static_cast<GeneratorMainHandler::GeneratorResult>(result));
    // The run ends in start(), after the post-generation.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(app.exitCode(), code);
    // The whole list is compared: a failure gives its report and no other message, and a finished
    // generation gives none.
    QCOMPARE(output.messages, report.isEmpty() ? QStringList() : QStringList{report});
}

// ---- the program ------------------------------------------------------------

void TestCli::noArgumentsPrintsHelp()
{
    // A call without arguments counts as a parameter error, so the help comes with exit code 4,
    // whereas a requested help ends with 0 (see the rows of exitCodes).
    const Result result = runCli({}, mDir->path());
    QCOMPARE(result.code, 4);
    QVERIFY(result.lines.size() > 8);
    // The comparison is exact, and the blank behind the version number is part of the line.
    QCOMPARE(result.lines.first(), QStringLiteral("J1939 Varnafold 4.3.2 "));
    const QStringList options = {
        "\t-dbmod\t\tApply a db modification. Only for internal use.",
        "\t-import\t\tSets an importfile. This argument is optional.",
        "\t-project\t\tSets the project file to use. This argument is mandatory.",
        "\t-s\t\tSaves the project file. Could be helpful in combination with import option.",
        "\t-save\t\tSaves the project file. Could be helpful in combination with import option.",
        "\t-stackpath\t\tSets the path to the stack. It is required for SRDO generation; otherwise optional.",
    };
    int previous = 0;
    for (const QString& option : options) {
        const int at = result.lines.indexOf(option);
        QVERIFY2(at > previous, qPrintable(option));
        previous = at;
    }
    QVERIFY(result.lines.contains(QStringLiteral("\t5\t\tImport error.")));
    QCOMPARE(result.lines.last(), QStringLiteral("Error - Parameter error."));
}

void TestCli::exitCodes_data()
{
    // The arguments and expected lines may hold %P and %D. The expected lines have to appear in
    // the given order, but others may stand between them.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("expected");   // lines in this order; the last is the last line

    // The help has priority over a valid project: the run ends with 0 and generates nothing.
    QTest::newRow("help wins") << QStringList{"-help", "-project", "%P"} << 0
                               << QStringList{"J1939 Varnafold 4.3.2 "};
    QTest::newRow("no project") << QStringList{"-s"} << 2
                                << QStringList{"Project not given.", "J1939 Varnafold 4.3.2 ",
                                               "Error - No project specified."};
    QTest::newRow("project last") << QStringList{"-s", "-project"} << 4
                                  << QStringList{"The option -project needs a value.", "J1939 Varnafold 4.3.2 ",
                                                 "Error - Parameter error."};
    QTest::newRow("import last") << QStringList{"-project", "%P", "-import"} << 4
                                 << QStringList{"The option -import needs a value.", "Error - Parameter error."};
    QTest::newRow("modifier last") << QStringList{"-project", "%P", "-s", "-dbmod"} << 4
                                   << QStringList{"The option -dbmod needs a value.", "Error - Parameter error."};
    QTest::newRow("stack folder last") << QStringList{"-project", "%P", "-stackpath"} << 4
                                       << QStringList{"The option -stackpath needs a value.",
                                                      "Error - Parameter error."};
    QTest::newRow("stray word") << QStringList{"-project", "%P", "generate"} << 4
                                << QStringList{"Unexpected argument: generate", "J1939 Varnafold 4.3.2 ",
                                               "Error - Parameter error."};
    QTest::newRow("project without its option") << QStringList{"%P"} << 4
                                                << QStringList{"Unexpected argument: %P", "Error - Parameter error."};
    // This command line has three problems: an unknown option, a stray word and an -import without
    // a value. The row expects a message for the first one from the left.
    QTest::newRow("the first problem is named") << QStringList{"-project", "%P", "-odd", "word", "-import"} << 4
                                                << QStringList{"Unknown option: -odd", "Error - Parameter error."};
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringList{"ozl_cli (J1939 Varnafold) 4.3.2"};
    // The version request stops the run although -s and a project are given, so nothing is saved.
    QTest::newRow("-version with the rest") << QStringList{"-project", "%P", "-s", "-version"} << 0
                                            << QStringList{"ozl_cli (J1939 Varnafold) 4.3.2"};
    // The edition changes the name that is printed, also when its option comes after -version.
    QTest::newRow("version of an edition") << QStringList{"-version", "--edition=energybus"} << 0
                                           << QStringList{"ozl_cli (EnergyBus Quorrel) 4.3.2"};
    QTest::newRow("unknown edition") << QStringList{"-project", "%P", "--edition=all"} << 4
                                     << QStringList{"Unknown edition \"all\" (--edition accepts j1939, canopen, can, "
                                                    "energybus).",
                                                    "Error - Parameter error."};
    QTest::newRow("stack folder missing") << QStringList{"-project", "%P", "-stackpath", "%D/none"} << 4
                                          << QStringList{"The stack folder %D/none does not exist.",
                                                         "Error - Parameter error."};
    // The path exists, because exitCodes() writes ok.csv for each row, but it is a file. This
    // gives another message than a path that does not exist.
    QTest::newRow("stack folder a file") << QStringList{"-project", "%P", "-stackpath", "%D/ok.csv"} << 4
                                         << QStringList{"The stack folder %D/ok.csv is not a folder.",
                                                        "Error - Parameter error."};
    QTest::newRow("--help") << QStringList{"-project", "%P", "--help"} << 0
                            << QStringList{"J1939 Varnafold 4.3.2 "};
    QTest::newRow("-h") << QStringList{"-h"} << 0 << QStringList{"J1939 Varnafold 4.3.2 "};
    // "-Project" is not taken for "-project", and "-HELP" does not bring the successful help
    // either; the first of the two is the one reported.
    QTest::newRow("case-sensitive options") << QStringList{"-Project", "%P", "-HELP"} << 4
                                            << QStringList{"Unknown option: -Project", "J1939 Varnafold 4.3.2 ",
                                                           "Error - Parameter error."};
    QTest::newRow("unknown option after the project")
        << QStringList{"-project", "%P", "-generate"} << 4
        << QStringList{"Unknown option: -generate", "Error - Parameter error."};
    QTest::newRow("MCP option without --mcp") << QStringList{"-project", "%P", "-s", "-codbpath", "%D"} << 4
                                              << QStringList{"Unknown option: -codbpath", "Error - Parameter error."};
    // "-dbmod" takes "-odd" as its file and the first "-import" takes the second one. No file has
    // either name, and the expected code is 5 and not 10, so the import has to be tried before the
    // modifier.
    QTest::newRow("option values may look like options")
        << QStringList{"-project", "%P", "-dbmod", "-odd", "-import", "-import"} << 5
        << QStringList{"Import failed: -import", "Error - Import error."};
    QTest::newRow("missing project") << QStringList{"-project", "%D/missing.pxap"} << 3
                                     << QStringList{"Cannot open the project %D/missing.pxap: the file does not exist.",
                                                    "Error - Open project failed."};
    QTest::newRow("folder as project") << QStringList{"-project", "%D"} << 3
                                       << QStringList{"Cannot open the project %D: it is not a file.",
                                                      "Error - Open project failed."};
    QTest::newRow("not a project") << QStringList{"-project", "%D/garbage.pxap"} << 3
                                   << QStringList{"Cannot open the project %D/garbage.pxap: it is not a project of this tool, or it is damaged.",
                                                  "Error - Open project failed."};
    // Only regular files: a FIFO, a device or a folder must not block the program.
    QTest::newRow("FIFO as project") << QStringList{"-project", "%D/fifo.pxap"} << 3
                                     << QStringList{"Cannot open the project %D/fifo.pxap: it is not a file.",
                                                    "Error - Open project failed."};
    QTest::newRow("FIFO as text project") << QStringList{"-project", "%D/fifo.pxat"} << 3
                                          << QStringList{"Cannot open the project %D/fifo.pxat: it is not a file.",
                                                         "Error - Open project failed."};
    QTest::newRow("device as project") << QStringList{"-project", "/dev/zero"} << 3
                                       << QStringList{"Cannot open the project /dev/zero: it is not a file.",
                                                      "Error - Open project failed."};
    // The import path of the CSV reader has its own message for a file that is not regular; the
    // FIFO with the project suffix below gives just the general failure.
    QTest::newRow("FIFO as import") << QStringList{"-project", "%P", "-import", "%D/fifo.csv"} << 5
                                    << QStringList{"Import failed: %D/fifo.csv", "%D/fifo.csv is not a regular file.",
                                                   "Error - Import error."};
    QTest::newRow("FIFO as other project") << QStringList{"-project", "%P", "-import", "%D/fifo.pxap"} << 5
                                           << QStringList{"Import failed: %D/fifo.pxap", "Error - Import error."};
    QTest::newRow("unsupported import") << QStringList{"-project", "%P", "-import", "%D/device.xdd"} << 5
                                        << QStringList{"Import failed: %D/device.xdd", "Error - Import error."};
    // An option's value is the next argument, also when it is an option.
    QTest::newRow("import of -import") << QStringList{"-project", "%P", "-import", "-import", "%D/ok.csv"} << 4
                                       << QStringList{"Unexpected argument: %D/ok.csv", "Error - Parameter error."};
    // Report.TXT holds a well-formed group line, as does MyDoc.txt in the next row. Both are
    // refused for their names: documentation text needs "doc" in lower case in the file name.
    QTest::newRow("txt without doc") << QStringList{"-project", "%P", "-import", "%D/Report.TXT"} << 5
                                     << QStringList{"Import failed: %D/Report.TXT", "Error - Import error."};
    QTest::newRow("Doc is case-sensitive") << QStringList{"-project", "%P", "-import", "%D/MyDoc.txt"} << 5
                                           << QStringList{"Import failed: %D/MyDoc.txt", "Error - Import error."};
    QTest::newRow("other project missing") << QStringList{"-project", "%P", "-import", "%D/none.pxap"} << 5
                                           << QStringList{"Import failed: %D/none.pxap", "Error - Import error."};
    // A file of which nothing could be read is no import.
    QTest::newRow("random bytes as CSV")
        << QStringList{"-project", "%P", "-import", "%D/junk.csv", "-s"} << 5
        << QStringList{"Import failed: %D/junk.csv",
                       "%D/junk.csv is no table of objects: it has no header line with an \"index\" column.",
                       "Error - Import error."};
    QTest::newRow("CSV without object lines")
        << QStringList{"-project", "%P", "-import", "%D/header.csv", "-s"} << 5
        << QStringList{"Import failed: %D/header.csv",
                       "%D/header.csv holds no line that describes an object or copies or deletes one.",
                       "Error - Import error."};
    // arg() replaces %1 and leaves %D alone, since that is no numbered marker. So the finished
    // text still holds the placeholder that expand() fills in later.
    const QString noGroup = QStringLiteral("%1 holds no parameter group line (\"PGN:\" with its number, name, direction, "
                                           "cycle time and priority) that could be read.");
    QTest::newRow("prose as documentation text")
        << QStringList{"-project", "%P", "-import", "%D/notes_doc.txt", "-s"} << 5
        << QStringList{"Import failed: %D/notes_doc.txt", noGroup.arg("%D/notes_doc.txt"), "Error - Import error."};
    // The group line has the direction "UP" and is not readable. The parameter line below it is
    // well formed, but it does not make the file a valid import without its group.
    QTest::newRow("documentation text with a broken group line")
        << QStringList{"-project", "%P", "-import", "%D/broken_doc.txt", "-s"} << 5
        << QStringList{"Import failed: %D/broken_doc.txt", noGroup.arg("%D/broken_doc.txt"), "Error - Import error."};
    QTest::newRow("modifier too short") << QStringList{"-project", "%P", "-dbmod", "%D/short.txt"} << 10
                                        << QStringList{"Applying the modifier file failed: %D/short.txt",
                                                       "Error - Modifier file not applied."};
    // The file has the three-part form of a modifier line, but it names a table that is none of
    // the settings tables, so nothing in it can be applied.
    QTest::newRow("modifier without settings") << QStringList{"-project", "%P", "-dbmod", "%D/foreign.txt"} << 10
                                               << QStringList{"Error - Modifier file not applied."};
}

// Writes the same set of files for each row, since a row may refer to any of them, then runs the
// program once. It checks the code, the order of the expected lines and that the project's bytes
// did not change.
void TestCli::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QStringList, expected);
    writeFile(QStringLiteral("garbage.pxap"), "not a database at all");
    writeFile(QStringLiteral("device.xdd"), "<xml/>");
    writeFile(QStringLiteral("ok.csv"), "index,sub,edsname,datatype,access\n0x2000,0,A,U8,rw\n");
    writeFile(QStringLiteral("Report.TXT"), "PGN:\t0xFEF1/65265\tName:\tA\tDirection:\tTX\tC:\t1\tP:\t6\n");
    writeFile(QStringLiteral("MyDoc.txt"), "PGN:\t0xFEF1/65265\tName:\tA\tDirection:\tTX\tC:\t1\tP:\t6\n");
    writeFile(QStringLiteral("short.txt"), "x:y:z\n");
    writeFile(QStringLiteral("foreign.txt"), "# only\nOtherSettings:item:1\n");
    // 3000 bytes from a generator with a fixed seed, so the content is the same in each run of the
    // test and a failure can be repeated.
    QByteArray junk(3000, '\0');
    QRandomGenerator random(70);
    for (char& byte : junk)
        byte = char(random.bounded(256));
    writeFile(QStringLiteral("junk.csv"), junk);
    writeFile(QStringLiteral("header.csv"), "index,sub,edsname,datatype,access\n# nothing else\n");
    writeFile(QStringLiteral("notes_doc.txt"), "Notes of the meeting.\nThe PGN list follows next week.\n");
    writeFile(QStringLiteral("broken_doc.txt"), "PGN:\t0xFEF1/65265\tName:\tA\tDirection:\tUP\tC:\t1\tP:\t6\n"
                                                "\tSPN:\t84\tName:\tSpeed\tData type:\tUNSIGNED16\n");
    // Opening a FIFO for reading waits until somebody opens it for writing, which nobody does
    // here. A program that opened one before looking at its type would hang until the time limit
    // of runCli() and give the code -1. encodeName() turns the path into the bytes the system call
    // needs.
    for (const char* fifo : {"fifo.pxap", "fifo.pxat", "fifo.csv"})
        QVERIFY(::mkfifo(QFile::encodeName(mDir->filePath(QLatin1String(fifo))).constData(), 0600) == 0);
    const QByteArray before = fileHash(mProject);

    const Result result = runCli(expand(arguments), mDir->path());
    QCOMPARE(result.code, code);
    expected = expand(expected);
    int previous = -1;
    for (const QString& line : qAsConst(expected)) {
        const int at = result.lines.indexOf(line, previous + 1);
        QVERIFY2(at > previous, qPrintable(QStringLiteral("%1 not in:\n%2").arg(line, result.out)));
        previous = at;
    }
    // "Error - " opens the closing line of a failed run. A successful run must not contain it
    // anywhere, and a failed one must end with the expected one.
    if (code == 0) {
        QVERIFY(!result.out.contains(QLatin1String("Error - ")));
    } else if (!expected.isEmpty()) {
        QCOMPARE(result.lines.last(), expected.last());
    }
    // Holds for the rows with -s as well, because each of them ends before the saving: by a
    // failure, or by a request for the help or the version.
    QCOMPARE(fileHash(mProject), before);
}

void TestCli::outputFolderNotWritable()
{
    // Without the write permission the files in the folder can still be read, so the project opens
    // and the run gets as far as the output.
    QVERIFY(QFile::setPermissions(mDir->path(), QFile::ReadOwner | QFile::ExeOwner));
    // The superuser may write regardless of the permission bits, and then the failure cannot be
    // provoked. Such a run is skipped; cleanup() gives the permission back in that case too.
    if (QFileInfo(mDir->path()).isWritable())
        QSKIP("The folder stays writable for this user (superuser).");
    const Result result = runCli({QStringLiteral("-project"), mProject}, mDir->path());
    QCOMPARE(result.code, 8);
    QCOMPARE(result.lines.last(), QStringLiteral("Error - The output folder is not writeable"));
}

void TestCli::modelCheckFailureStillSaves()
{
    // An empty J1939 line lacks its identity settings.
    const Result result = runCli({"-project", mProject, "-save", "-s"}, mDir->path());
    // The code is that of the failed check although the saving succeeded: a save does not hide an
    // error of the later generation.
    QCOMPARE(result.code, 7);
    // Looks for a finding of the check, which begins with "Error: " and goes on directly with its
    // text. The closing line has "Error - " and does not match.
    QVERIFY(!result.lines.filter(QRegularExpression(QStringLiteral("^Error: \\S"))).isEmpty());
    // Messages may carry tags for a graphical output, and none of them may be left in the printed
    // text.
    QVERIFY(!result.out.contains(QLatin1Char('<')));
    QCOMPARE(result.lines.last(), QStringLiteral("Error - Check of model consistency returns error."));
    // The backup is made when an existing project file is replaced, so its presence proves that
    // the project was saved.
    QVERIFY(QFile::exists(mProject + QStringLiteral(".bak")));
}

void TestCli::generationAfterModifier()
{
    // Each line has the form table:item:value, and a line that begins with "#" is a comment.
    // Together the settings supply what the empty J1939 line lacks in
    // modelCheckFailureStillSaves(), so the check passes and the generators run.
    const QString modifier = writeFile(QStringLiteral("identity.txt"),
                                       "# identity of line 0\n"
                                       "GeneralSettings:co_timer_interval:1000\n"
                                       "J1939Settings:identitynumber:1\nJ1939Settings:manufacturercode:100\n"
                                       "J1939Settings:ecuinstance:0\nJ1939Settings:functioninstance:0\n"
                                       "J1939Settings:function:1\nJ1939Settings:vehiclesystem:1\n"
                                       "J1939Settings:vehicleinstance:0\nJ1939Settings:industrygroup:1\n"
                                       "J1939Settings:startaddress:128\n");
    const QByteArray before = fileHash(mProject);
    const Result result = runCli({"-project", mProject, "-dbmod", modifier}, mDir->path());
    QVERIFY2(result.lines.contains(QStringLiteral("Check of model consistency finished.")), qPrintable(result.out));
    // Checked apart from the exit code, since an incomplete generation is accepted below as well;
    // this file has to be there in either case.
    QVERIFY(QFile::exists(mDir->filePath(QStringLiteral("gen_define.h"))));
    // "No error" only when every output was written.
    const bool incomplete = result.out.contains(QLatin1String("not available in this build"))
        || result.out.contains(QLatin1String("ERROR - Generation of"));
    // The expected code is taken from the output: 11 if some generator reported that it is
    // unavailable or has failed, else 0. The next line holds the closing error line to the same
    // condition, so message and code cannot contradict each other.
    QCOMPARE(result.code, incomplete ? 11 : 0);
    QCOMPARE(result.out.contains(QLatin1String("Error - ")), incomplete);
    // Without -s the project file stays as it was.
    QCOMPARE(fileHash(mProject), before);
}

void TestCli::settingsOutsideTheirRangeStopTheRun_data()
{
    QTest::addColumn<QString>("line");     // the modifier line of the setting
    QTest::addColumn<QString>("refusal");  // empty: the run generates
    // 253 is the largest source address accepted here, so 254 is the first value outside the
    // range.
    QTest::newRow("source address 254") << "J1939Settings:startaddress:254"
                                        << "Error: The setting \"startaddress\" of line 0 holds \"254\", which is not a "
                                           "number from 0 to 253.";
    QTest::newRow("timer interval opening a comment")
        << "GeneralSettings:co_timer_interval:1000u /* rest"
        << "Error: The setting \"co_timer_interval\" holds \"1000u /* rest\", which is not a number from 0 to "
           "4294967295 or a C name.";
    // 0x200000 is 2097152, one more than the largest number of 21 bits, 2097151.
    QTest::newRow("identity number of 22 bits")
        << "J1939Settings:identitynumber:0x200000"
        << "Error: The setting \"identitynumber\" of line 0 holds \"0x200000\", which is not a number from 0 to "
           "2097151.";
    // 0x1FFFFF is 2097151, the top of the range. The start address of 253 in the common settings
    // is the top of its own range, so this row tests two upper limits at once.
    QTest::newRow("largest values") << "J1939Settings:identitynumber:0x1FFFFF" << QString();
}

// A setting the generated C cannot hold is named by the check and nothing
// is generated; the values at the edges generate.
void TestCli::settingsOutsideTheirRangeStopTheRun()
{
    QFETCH(QString, line);
    QFETCH(QString, refusal);
    // The line under test comes last and sets an item that the common lines have already set. The
    // expected messages name its value, for example 254 and not 253, so the later line has to win.
    const QString modifier = writeFile(QStringLiteral("settings.txt"),
                                       "GeneralSettings:co_timer_interval:1000\n"
                                       "J1939Settings:identitynumber:1\nJ1939Settings:manufacturercode:100\n"
                                       "J1939Settings:ecuinstance:0\nJ1939Settings:functioninstance:0\n"
                                       "J1939Settings:function:1\nJ1939Settings:vehiclesystem:1\n"
                                       "J1939Settings:vehicleinstance:0\nJ1939Settings:industrygroup:1\n"
                                       "J1939Settings:startaddress:253\n"
                                           + line.toUtf8() + "\n");
    const Result result = runCli({"-project", mProject, "-dbmod", modifier}, mDir->path());
    const QStringList generated = QDir(mDir->path()).entryList({QStringLiteral("gen_*")}, QDir::Files);
    // The accepted values are judged by the generated file and by the absence of a refusal. The
    // exit code is left open here, as it may also tell of an incomplete generation.
    if (refusal.isEmpty()) {
        QVERIFY2(generated.contains(QStringLiteral("gen_define.h")), qPrintable(result.out));
        QVERIFY(result.lines.filter(QStringLiteral("The setting")).isEmpty());
        return;
    }
    QCOMPARE(result.code, 7);
    QVERIFY2(result.lines.contains(refusal), qPrintable(result.out));
    QCOMPARE(result.lines.last(), QStringLiteral("Error - Check of model consistency returns error."));
    // The comparison with the empty list gives the names of unexpected files when it fails.
    QCOMPARE(generated, QStringList());
}

void TestCli::postGenCommandNeedsSwitch_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::newRow("default") << false;
    QTest::newRow("-postgen") << true;
}

// The project file itself carries a command to be run after the generation. Opening a project from
// elsewhere must not run a program without consent, so the command has to wait for the -postgen
// switch.
void TestCli::postGenCommandNeedsSwitch()
{
    QFETCH(bool, allowed);
    // The full path is stored in the project, so the command does not depend on how the child
    // searches for programs.
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    if (touch.isEmpty())
        QSKIP("no touch program");
    const QString project = mDir->filePath(QStringLiteral("postgen.pxap"));
    {
        // The block ends the life of the database object before the program opens the saved file.
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2"));
        db.setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("1000"));
        // The same identity values that generationAfterModifier() sets by its modifier file. They
        // are needed because a failed check would end the run before the post-generation, and then
        // the row without the switch would pass for the wrong reason.
        const char* const identity[][2] = {{"identitynumber", "1"}, {"manufacturercode", "100"},
                                           {"ecuinstance", "0"},    {"functioninstance", "0"},
                                           {"function", "1"},       {"vehiclesystem", "1"},
                                           {"vehicleinstance", "0"}, {"industrygroup", "1"},
                                           {"startaddress", "128"}};
        for (const auto& item : identity)
            db.setJ1939Setting(QLatin1String(item[0]), QLatin1String(item[1]));
        db.setMiscSetting(QStringLiteral("postGenEnabled"), QStringLiteral("1"));
        db.setMiscSetting(QStringLiteral("postGenWait"), QStringLiteral("1"));
        db.setMiscSetting(QStringLiteral("postgencmd"), touch);
        // This %D is not the placeholder of expand(), which is not used here. It is saved as it
        // stands, and the program replaces it by the folder in which the marker is expected.
        db.setMiscSetting(QStringLiteral("postgencmdargs"), QStringLiteral("%D/postgen_marker"));
        QVERIFY(db.saveDatabase(project));
    }
    QStringList arguments = {QStringLiteral("-project"), project};
    if (allowed)
        arguments << QStringLiteral("-postgen");
    const Result result = runCli(arguments, mDir->path());
    // Proves that the run got past the check in both rows, so a missing marker means that the
    // command was withheld and not that the run stopped early.
    QVERIFY2(result.lines.contains(QStringLiteral("Check of model consistency finished.")), qPrintable(result.out));
    QCOMPARE(QFile::exists(mDir->filePath(QStringLiteral("postgen_marker"))), allowed);
}

void TestCli::postGenerationEndsBeforeTheProgram_data()
{
    // The shell line that ends the checker script, and the exit code the program should give for
    // it. A checker that fails leads to 13 even though the files themselves were generated.
    QTest::addColumn<QString>("checkerEnd");
    QTest::addColumn<int>("code");
    QTest::newRow("checker passes") << QStringLiteral("exit 0") << 0;
    QTest::newRow("checker fails") << QStringLiteral("exit 2") << 13;
}

// The console ends once the post-generation has ended: the EDS checker's
// result, the converted line endings and the closing message are there, and
// a command that is not awaited has done its work.
void TestCli::postGenerationEndsBeforeTheProgram()
{
    QFETCH(QString, checkerEnd);
    QFETCH(int, code);
    // Named device.pxap on purpose unlike the imported small_device.eds: the checker has to report
    // device.eds, the file generated for the project.
    const QString project = makeProject(QStringLiteral("device.pxap"), 1);
    const QString settings = writeFile(QStringLiteral("settings.txt"),
                                       "GeneralSettings:co_node_id:5\n"
                                       "GeneralSettings:co_timer_interval:1000\n"
                                       "GeneralSettings:receivebuffersize:10\n"
                                       "GeneralSettings:transmitbuffersize:10\n");
    const QString eds = TestFixtures::own(QStringLiteral("eds/small_device.eds"));

    // Writes a shell script and makes it executable. writeFile() has closed the file by then,
    // which matters because Linux refuses to start a program file that is still open for writing.
    auto script = [this](const QString& name, const QByteArray& body) {
        const QString path = writeFile(name, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    // The checker is started with "-e <file> -d <profile database>".
    const QString checker = script(QStringLiteral("checker.sh"), "echo \"checked $(basename \"$2\") with "
                                                                 "$(basename \"$4\")\"; "
                                                                     + checkerEnd.toUtf8());
    // The marker appears one second after the start. A program that ended without waiting for the
    // command would be gone before that, and the check for the file would fail.
    const QString command = script(QStringLiteral("later.sh"), "sleep 1; touch \"$1/marker\"");

    // The child's own settings (the console program's settings key).
    const QString config = mDir->filePath(QStringLiteral("config"));
    {
        // The block and sync() put the settings on the disk before the child reads them. The path
        // is made of the organisation folder and the settings name below the folder that
        // XDG_CONFIG_HOME names for the child.
        QSettings tool(config + QStringLiteral("/brisal/J1939Varnafold_4.3.2.conf"), QSettings::IniFormat);
        tool.setValue(QStringLiteral("EDSChecker/checkeds"), true);
        tool.setValue(QStringLiteral("EDSChecker/EDSCheckerPath"), checker);
        tool.setValue(QStringLiteral("General/postGenEnabled"), true);
        tool.setValue(QStringLiteral("General/postgenerationcommand"), command);
        tool.setValue(QStringLiteral("General/postgenerationcommandarguments"), QStringLiteral("%D"));
        // The command is not to be awaited during the post-generation, yet its marker has to exist
        // once the program has ended.
        tool.setValue(QStringLiteral("General/waitPostGen"), false);
        // The choice that stands for CR LF, as the check of the line ends at the end of this test
        // shows.
        tool.setValue(QStringLiteral("General/line_ending_index"), 1);
        tool.sync();
        QCOMPARE(tool.status(), QSettings::NoError);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);

    // There is no -postgen here although a command runs. It comes from the tool's own settings,
    // while the switch guards commands that a project file brings along.
    const Result result = runCli({"-project", project, "-import", eds, "-dbmod", settings}, mDir->path(), environment);
    QVERIFY2(result.code == code, qPrintable(result.out));
    QVERIFY2(result.out.contains(QStringLiteral("EDS Checker started\n")), qPrintable(result.out));
    // The text includes line feeds, so it is searched in out and not in lines. It also fixes the
    // empty line between the heading and the checker's own output.
    QVERIFY2(result.out.contains(QStringLiteral("EDS Checker result:\n\nchecked device.eds with v301.codb\n")),
             qPrintable(result.out));
    QVERIFY2(result.lines.contains(QStringLiteral("Generation completed.")), qPrintable(result.out));
    // With a passing checker the completion message is the very last line. With a failing one it
    // is still printed, but a warning with the checker's code and the closing error line come as
    // well.
    if (code == 0) {
        QCOMPARE(result.lines.last(), QStringLiteral("Generation completed."));
    } else {
        QVERIFY2(result.lines.contains(QStringLiteral("Warning: EDS Checker returned 2.")), qPrintable(result.out));
        QCOMPARE(result.lines.last(), QStringLiteral("Error - Post-generation failed."));
    }
    QVERIFY(QFileInfo::exists(mDir->filePath(QStringLiteral("marker"))));

    // Every line of the converted files ends in CR LF.
    for (const QString& name : {QStringLiteral("gen_objdict.c"), QStringLiteral("gen_define.h")}) {
        QFile file(mDir->filePath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        const QByteArray text = file.readAll();
        // Both counts are equal only if no line feed stands without a CR before it. The check for
        // empty content is needed because an empty file has 0 of both and would pass.
        QVERIFY2(!text.isEmpty() && text.count('\n') == text.count("\r\n"), qPrintable(name));
    }
}

void TestCli::importChainStopsAtFirstFailure()
{
    const QString csv = writeFile(QStringLiteral("a.csv"), "index,sub,edsname,datatype,access\n0x2000,0,A,U8,rw\n");
    const QString xdd = writeFile(QStringLiteral("b.xdd"), "<xml/>");
    const QString eds = TestFixtures::own(QStringLiteral("eds/small_device.eds"));
    const QByteArray before = fileHash(mProject);
    // The first import is good, the second has an unsupported suffix, and the third would be good
    // again. The chain has to end at the second, and what the first one brought must not be saved
    // in spite of -s.
    const Result result = runCli({"-project", mProject, "-import", csv, "-import", xdd, "-import", eds, "-s"},
                                 mDir->path());
    QCOMPARE(result.code, 5);
    QVERIFY(result.lines.contains(QStringLiteral("Import failed: ") + xdd));
    QCOMPARE(result.lines.last(), QStringLiteral("Error - Import error."));
    // Nothing generated, nothing saved.
    QCOMPARE(fileHash(mProject), before);
    QVERIFY(!QFile::exists(mDir->filePath(QStringLiteral("__pxaerrorlog.txt"))));
}

void TestCli::importEdsFixtures_data()
{
    QTest::addColumn<QString>("file");
    const QStringList patterns = {QStringLiteral("*.eds")};
    const QStringList files = TestFixtures::files(TestFixtures::own(QStringLiteral("eds")), patterns)
                              + TestFixtures::files(TestFixtures::own(QStringLiteral("eds/irregular")), patterns);
    for (const QString& file : files)
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
    const QString sharedFolder = TestFixtures::shared(QStringLiteral("eds"));
    const QStringList sharedFiles = TestFixtures::files(sharedFolder, patterns);
    for (const QString& file : sharedFiles)
        QTest::newRow(qPrintable(QStringLiteral("public ") + QFileInfo(file).fileName())) << file;
    // Without the public files, one row with the folder's name remains, so their absence shows in
    // the test's output instead of passing unnoticed.
    if (sharedFiles.isEmpty())
        QTest::newRow("public files") << sharedFolder;
}

// Imports the file into an empty CANopen project, saves it, and compares the project with what
// readEds() found: names, sub-indices and the default values of single variables.
void TestCli::importEdsFixtures()
{
    QFETCH(QString, file);
    OZL_SKIP_WITHOUT_FIXTURE(file);
    const QMap<quint16, EdsObject> reference = readEds(file);
    QVERIFY(!reference.isEmpty());
    const QString project = makeProject(QStringLiteral("canopen.pxap"), 1);
    const Result result = runCli({"-project", project, "-import", file, "-s"}, mDir->path());
    // Codes other than 5 are accepted, for example 7 for a failed model check, since just the
    // import is under test and the project is saved before that check. A code below 0 would mean a
    // crash or a hang.
    QVERIFY2(result.code >= 0 && result.code != 5, qPrintable(result.out));
    QVERIFY(!result.out.contains(QLatin1String("Import failed")));

    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(project, true));
    const QList<quint16> indices = saved.getIndices(0, 0, 0xFFFF);
    int expectedSubs = 0;
    int storedSubs = 0;
    for (auto it = reference.cbegin(); it != reference.cend(); ++it) {
        const QString what = QStringLiteral("0x%1").arg(it.key(), 4, 16, QLatin1Char('0'));
        QVERIFY2(indices.contains(it.key()), qPrintable(what));
        // Names with characters beyond ASCII are not compared, because their text depends on the
        // encoding that each reader assumes for the file.
        bool ascii = true;
        for (const QChar c : it.value().name)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            QCOMPARE(saved.getIndexName(0, it.key()), it.value().name);
        const QList<quint8> subs = saved.getSubIndices(0, it.key(), 0);
        // Compares the number and the order as well, so a missing, an extra and a doubled
        // sub-index all fail.
        QCOMPARE(subs, it.value().subs);
        expectedSubs += it.value().subs.size();
        storedSubs += subs.size();
        // Values are compared for single variables with a stated default. A file without a default
        // is left out, as the program may choose a value of its own.
        if (it.value().objectType == 7 && !it.value().defaultValue.isEmpty()) {
            ObjectDataBase::SUBINDEX_DATA_T sub;
            QVERIFY(saved.getSubIndexData(0, it.key(), 0, sub));
            QCOMPARE(sub.defaultvalue.trimmed(), it.value().defaultValue);
        }
    }
    QCOMPARE(storedSubs, expectedSubs);
    // Objects beyond the file's are only the PDO objects its counts call for.
    for (quint16 index : indices)
        QVERIFY2(reference.contains(index) || isPdoIndex(index), qPrintable(QString::number(index, 16)));
}

void TestCli::importedEdsPassesTheCheck_data()
{
    // The faults are listed as complete lines, while errors about missing mapped objects are just
    // counted, since a file can cause a long row of them. The test compares both with what the
    // check prints.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("fileFaults");   // check errors the file's own content causes
    QTest::addColumn<int>("missingMappedObjects"); // "The mapped object ... does not exist." errors

    for (const QString& file : TestFixtures::files(TestFixtures::own(QStringLiteral("eds")), {QStringLiteral("*.eds")}))
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file << QStringList() << 0;
    // Compact arrays, a listed object without a section, an unlisted one.
    QTest::newRow("io_module.eds") << TestFixtures::own(QStringLiteral("eds/irregular/io_module.eds")) << QStringList()
                                   << 0;
    QTest::newRow("objdict/device.eds") << TestFixtures::own(QStringLiteral("objdict/device.eds")) << QStringList() << 0;

    const QString shared = TestFixtures::shared(QStringLiteral("eds/"));
    QTest::newRow("DS301_profile.eds") << shared + "DS301_profile.eds" << QStringList() << 0;
    // Receive PDOs 2 to 4 are enabled and map nothing: the check disables
    // them as it does transmit PDOs.
    QTest::newRow("e35.eds") << shared + "e35.eds" << QStringList() << 0;
    // Several of the files below have neither of these two objects, so they share this message.
    const QString noHeartbeat = QStringLiteral("Error: Object 0x1017 (Producer Heartbeat) and 0x100C (Guard Time) do "
                                               "not exist, but one of them is mandatory.");
    // A cut-down device description: no Granularity, no error register, a
    // transmit mapping without its PDO and of an object the file leaves out.
    QTest::newRow("dcf/device.eds")
        << TestFixtures::own(QStringLiteral("dcf/device.eds"))
        << QStringList{"Error: Object 0x1001 (Error Register) does not exist, but it is mandatory according to CANopen "
                       "specification.",
                       noHeartbeat,
                       "Error: Object 0x1a00: The corresponding PDO communication parameter object 0x1800 does not "
                       "exist.",
                       "Error: Dynamic mapping cannot be used with a granularity of 0. Correct device description "
                       "settings or PDO mapping."}
        << 1;
    // One object of each data type, writable strings (application
    // variables) among them; the types whose values the object dictionary
    // has no storage for are imported as virtual objects.
    QTest::newRow("type_catalogue.eds")
        << TestFixtures::own(QStringLiteral("eds/irregular/type_catalogue.eds")) << QStringList{noHeartbeat} << 0;
    // A file of data types only: no communication objects.
    QTest::newRow("datatypes.eds")
        << shared + "datatypes.eds"
        << QStringList{"Error: Object 0x1000 (Device Type) does not exist, but it is mandatory according to CANopen "
                       "specification.",
                       "Error: Object 0x1001 (Error Register) does not exist, but it is mandatory according to CANopen "
                       "specification.",
                       noHeartbeat}
        << 0;
    // A file damaged on purpose: no product code, an error history without
    // EMCY, an unknown data type with inverted limits, an empty array and
    // PDOs of drive objects the file leaves out.
    QTest::newRow("sample.eds") << shared + "sample.eds"
                                << QStringList{"Error: Object 0x1018-0x02: The value of subindex 2 (product code) is "
                                               "empty.",
                                               "Error: Object 0x1003: This object can only be used, if object 0x1014 "
                                               "exists as well.",
                                               "Error: Object 0x2020-0x00: Unknown or unsupported datatype.",
                                               "Error: Object 0x2020-0x00: The defaultvalue is not in the range of the "
                                               "limits.",
                                               "Error: Object 0x3003: This array does not contain any sub-indices"}
                                << 14;
}

// A device file imported into a new CANopen line gives a project that
// passes the check once the user has chosen the settings only they can
// choose (node-ID, timer, buffers); what is left are faults of the file.
void TestCli::importedEdsPassesTheCheck()
{
    // Takes the errors about missing mapped objects out of the check's output, compares their
    // number, and then compares the rest with the listed faults line by line. An unexpected error
    // fails the row, and so does an expected one that no longer appears.
    QFETCH(QString, file);
    QFETCH(QStringList, fileFaults);
    QFETCH(int, missingMappedObjects);
    OZL_SKIP_WITHOUT_FIXTURE(file);

    const QString project = makeProject(QStringLiteral("device.pxap"), 1);
    const QString settings = writeFile(QStringLiteral("settings.txt"),
                                       "# what the user chooses for a new CANopen device\n"
                                       "GeneralSettings:co_node_id:5\n"
                                       "GeneralSettings:co_timer_interval:1000\n"
                                       "GeneralSettings:receivebuffersize:10\n"
                                       "GeneralSettings:transmitbuffersize:10\n");
    const Result result = runCli({"-project", project, "-import", file, "-dbmod", settings}, mDir->path());
    // The findings begin with "Error: "; the closing line of the run begins with "Error - " and is
    // not among them.
    QStringList errors = result.lines.filter(QRegularExpression(QStringLiteral("^Error: ")));
    // The object named first is a mapping object: 0x16 begins the receive mappings and 0x1a the
    // transmit mappings. The mapped object follows as index and sub-index, for example 0x6040:00.
    const QStringList missing = errors.filter(QRegularExpression(QStringLiteral(
        "^Error: Object 0x1[6a][0-9a-f]{2}: The mapped object 0x[0-9a-f]{4}:[0-9a-f]{2} does not exist\\.$")));
    // Equal lines appear in missing as often as in errors, so taking out one for each entry
    // removes all of them and leaves the other findings alone.
    for (const QString& line : missing)
        errors.removeOne(line);
    QCOMPARE(missing.size(), missingMappedObjects);
    // Both lists are sorted because the order in which the check reports its findings is not part
    // of this test.
    errors.sort();
    fileFaults.sort();
    QCOMPARE(errors, fileFaults);
    // Without faults the run goes on to the generators and writes every file.
    QCOMPARE(result.code, fileFaults.isEmpty() && missingMappedObjects == 0 ? 0 : 7);
}

// Uses a file whose first half is good, so a reader that stored objects while reading would have
// something to store before it meets the damage. The saved project has to keep its bytes although
// -s is given.
void TestCli::garbledEdsLeavesSavedProject()
{
    QByteArray content;
    {
        QFile sample(TestFixtures::own(QStringLiteral("eds/irregular/io_module.eds")));
        QVERIFY(sample.open(QIODevice::ReadOnly));
        content = sample.readAll();
    }
    // Cut the file in the middle of its object sections and add a value
    // line with an invalid object type.
    content = content.left(content.size() / 2) + "\n[2FFF]\nParameterName=Broken\nObjectType=0x77\n";
    const QString garbled = writeFile(QStringLiteral("garbled.eds"), content);
    const QString project = makeProject(QStringLiteral("canopen.pxap"), 1);
    const QByteArray before = fileHash(project);
    const Result result = runCli({"-project", project, "-import", garbled, "-s"}, mDir->path());
    QCOMPARE(result.code, 5);
    QVERIFY(result.lines.contains(QStringLiteral("Import failed: ") + garbled));
    QCOMPARE(result.lines.last(), QStringLiteral("Error - Import error."));
    QCOMPARE(fileHash(project), before);
}

void TestCli::importCsvAndDocText()
{
    // The columns are separated by semicolons here and by commas in other tests, so both forms are
    // covered. Object 0x2100 has the sub-indices 0 and 2 with a gap between them, and the table
    // gives sub-index 0 no value.
    const QString csv = writeFile(QStringLiteral("objects.csv"),
                                  "index;sub;edsname;datatype;access;value\n"
                                  "0x2000;0;Speed;UNSIGNED16;rw;12\n"
                                  "0x2100;0;Table;UNSIGNED8;ro;\n"
                                  "0x2100;2;Second;UNSIGNED32;rw;7\n");
    // 0xFEF1 and 65265 are the same number, given in both forms on the group line. The indented
    // line below belongs to that group and describes its parameter 84.
    const QString doc = writeFile(QStringLiteral("line_doc.txt"),
                                  "PGN:\t0xFEF1/65265\tName:\tCCVS\tDirection:\tRX\tCycle Time (ms):\t100\t"
                                  "Priority:\t6\n\tSPN:\t84\tName:\tSpeed\tData type:\tUNSIGNED16\tSize:\t16\t\n");
    const Result result = runCli({"-project", mProject, "-import", csv, "-import", doc, "-save"}, mDir->path());
    QVERIFY2(result.code >= 0 && result.code != 5, qPrintable(result.out));

    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(mProject, true));
    QCOMPARE(saved.getIndexName(0, 0x2000), QStringLiteral("Speed"));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(saved.getSubIndexData(0, 0x2100, 2, sub));
    QCOMPARE(sub.name, QStringLiteral("Second"));
    // 7 is the CANopen number for UNSIGNED32, the type given in the table.
    QCOMPARE(int(sub.datatype), 7);
    QCOMPARE(sub.defaultvalue, QStringLiteral("7"));
    // 0x77 stands for the receive direction: the text says RX, and the group is found under this
    // value. The other direction, 0x55, is used in mergeProject().
    QVERIFY(saved.existsPGN(0, 65265, 0x77));
    QCOMPARE(saved.getSPNs(0, 65265, 0x77), QList<quint32>{84});
    QVERIFY(QFile::exists(mProject + QStringLiteral(".bak")));
}

// What an import noted of its file comes right after the import, under a
// line naming the file; an import without notes prints none.
void TestCli::importPrintsItsNotes()
{
    // 300 does not fit into 8 bits, whose largest value is 255, so this import has something to
    // note. The second file holds 30, which fits.
    const QString misfit = writeFile(QStringLiteral("misfit.csv"), "index;sub;edsname;datatype;access;value\n"
                                                                   "0x2000;0;Speed;UNSIGNED8;rw;300\n");
    const QString fitting = writeFile(QStringLiteral("fitting.csv"), "index;sub;edsname;datatype;access;value\n"
                                                                     "0x2001;0;Load;UNSIGNED8;rw;30\n");
    const Result result = runCli({"-project", mProject, "-import", misfit, "-import", fitting}, mDir->path());
    QVERIFY2(result.code >= 0 && result.code != 5, qPrintable(result.out));
    const QStringList lines = result.out.split(QLatin1Char('\n'));
    const qsizetype head = lines.indexOf(QStringLiteral("Not kept or changed by the import of %1:").arg(misfit));
    QVERIFY2(head >= 0, qPrintable(result.out));
    // value() gives an empty string when there is no line behind the heading, so the comparison
    // fails with a message instead of reading beyond the list.
    QCOMPARE(lines.value(head + 1),
             QStringLiteral("Object 0x2000-0x00: The default value '300' does not fit the data type UNSIGNED8 (0 to 255)."));
    QVERIFY2(!result.out.contains(QStringLiteral("import of %1").arg(fitting)), qPrintable(result.out));
    // Also places the notes ahead of the model check, so they cannot be mistaken for its findings.
    QVERIFY(head < lines.indexOf(QStringLiteral("Check of model consistency started")));
}

void TestCli::mergeProject_data()
{
    // The last three columns tell which kinds of data the target takes over. The other project is
    // the same in each row and holds all three kinds; the type of the target's line decides.
    QTest::addColumn<int>("lineType");
    QTest::addColumn<bool>("objects");
    QTest::addColumn<bool>("pgns");
    QTest::addColumn<bool>("canIds");
    QTest::newRow("CANopen") << 1 << true << true << false;
    QTest::newRow("J1939") << 2 << false << true << false;
    QTest::newRow("raw CAN") << 4 << false << false << true;
    QTest::newRow("J1939 and raw CAN") << 7 << false << true << true;
}

// Builds a project with an object, parameter groups and CAN frames, merges it into an empty one of
// the given line type, and checks for each kind whether it arrived.
void TestCli::mergeProject()
{
    QFETCH(int, lineType);
    QFETCH(bool, objects);
    QFETCH(bool, pgns);
    QFETCH(bool, canIds);

    const QString otherPath = mDir->filePath(QStringLiteral("other.pxap"));
    {
        ObjectDataBase other;
        QVERIFY(other.createNewDataBase());
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Merged object");
        QVERIFY(other.addIndex(0, 0x2000, object));
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = QStringLiteral("Merged sub");
        QVERIFY(other.addSubIndex(0, 0x2000, 0, sub));
        // The same group and the same CAN-ID are added once for each direction. They differ in the
        // direction alone, so a merge that looked just at the number would lose or mix one of
        // them.
        for (quint8 direction : {quint8(0x55), quint8(0x77)}) {
            ObjectDataBase::PGN group;
            group.name = QStringLiteral("Group");
            group.direction = direction;
            QVERIFY(other.addPGN(0, 0xFEF1, group));
            ObjectDataBase::SPN spn;
            spn.name = QStringLiteral("Param");
            spn.datatype = 6;
            QVERIFY(other.addSPN(0, 0xFEF1, direction, 84, spn));

            ObjectDataBase::CANID id;
            id.name = QStringLiteral("Frame");
            id.direction = direction;
            QVERIFY(other.addCANID(0, 0x123, id));
            ObjectDataBase::DataElement element;
            element.name = QStringLiteral("Signal");
            element.datatype = 5;
            // The two directions get different values, 0 and 3, so the comparison at the end shows
            // if they were swapped or if one was copied over the other.
            element.implementation = direction == 0x55 ? 0 : 3;
            QVERIFY(other.addDataElement(0, 0x123, direction, 1, element));
        }
        QVERIFY(other.saveDatabase(otherPath));
    }
    const QString project = makeProject(QStringLiteral("target.pxap"), lineType);
    const Result result = runCli({"-project", project, "-import", otherPath, "-s"}, mDir->path());
    QVERIFY2(result.code >= 0 && result.code != 5, qPrintable(result.out));

    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(project, true));
    // Compares two truth values: the object has to be there if the row expects it and has to be
    // absent if it does not.
    QCOMPARE(saved.getIndexName(0, 0x2000) == QStringLiteral("Merged object"), objects);
    QCOMPARE(saved.existsPGN(0, 0xFEF1, 0x55), pgns);
    QCOMPARE(saved.existsPGN(0, 0xFEF1, 0x77), pgns);
    if (pgns)
        QCOMPARE(saved.getSPNs(0, 0xFEF1, 0x77), QList<quint32>{84});
    QCOMPARE(saved.existsCANID(0, 0x123, 0x55), canIds);
    QCOMPARE(saved.existsCANID(0, 0x123, 0x77), canIds);
    if (canIds) {
        ObjectDataBase::DataElement element;
        QVERIFY(saved.getDataElementData(0, 0x123, 0x55, 1, element));
        QCOMPARE(int(element.implementation), 0);
        QVERIFY(saved.getDataElementData(0, 0x123, 0x77, 1, element));
        QCOMPARE(int(element.implementation), 3);
    }
}

void TestCli::failedMergeLeavesNoHalfMerge()
{
    // The other project has a group on each of two J1939 lines; the target's
    // second line has lost its SPN table, so the copy into it fails after
    // the first line was merged.
    const QString otherPath = mDir->filePath(QStringLiteral("other.pxap"));
    {
        ObjectDataBase other;
        QVERIFY(other.createNewDataBase());
        QVERIFY(other.addNode(1, ObjectDataBase::NODE_DATA_T()));
        for (quint8 line : {quint8(0), quint8(1)}) {
            QVERIFY(other.setGeneralSetting(QStringLiteral("line%1type").arg(line), QStringLiteral("2")));
            ObjectDataBase::PGN group;
            group.name = QStringLiteral("Group");
            group.direction = 0x55;
            QVERIFY(other.addPGN(line, 0xFEF1, group));
            ObjectDataBase::SPN spn;
            spn.name = QStringLiteral("Param");
            spn.datatype = 6;
            QVERIFY(other.addSPN(line, 0xFEF1, 0x55, 84, spn));
        }
        QVERIFY(other.saveDatabase(otherPath));
    }
    const QString target = mDir->filePath(QStringLiteral("target.pxap"));
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2")));
        QVERIFY(db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("2")));
        QVERIFY(db.saveDatabase(target));
    }

    // Runs in-process because the damage is done to the open database, between the opening of the
    // project and the merge. From the command line there is no such moment.
    CollectingOutput output;
    GeneratorMainHandler handler(&output, nullptr);
    QVERIFY(handler.openProject(target));
    ObjectDataBase* db = handler.database();
    QVERIFY(db->executeSql(QStringLiteral("drop table SPNs1")));

    ConsoleProjectOperations operations(&handler);
    QVERIFY(!operations.importFile(otherPath));
    QCOMPARE(operations.lastError(),
             QStringLiteral("Merging %1 into the project failed; the project stays as it was.").arg(otherPath));
    QVERIFY(!db->existsPGN(0, 0xFEF1, 0x55));
    QVERIFY(!db->existsPGN(1, 0xFEF1, 0x55));

    // A merge that goes through is kept whole.
    QVERIFY(db->executeSql(QStringLiteral("drop table PGNs1")));
    QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY2(operations.importFile(otherPath), qPrintable(operations.lastError()));
    QVERIFY(db->existsPGN(0, 0xFEF1, 0x55));
    QCOMPARE(db->getSPNs(1, 0xFEF1, 0x55), QList<quint32>{84});
}

void TestCli::tamperedProjectIsReported()
{
    const QString warning = QStringLiteral("Warning: This project file has been modified outside of the tool. The "
                                           "modification has been recorded in the project file.");
    // First the opposite case: a project saved by the tool itself must not bring the warning, or
    // the check at the end would prove nothing.
    Result result = runCli({"-project", mProject}, mDir->path());
    QVERIFY2(!result.lines.contains(warning), qPrintable(result.out));

    // A generation writes into the project (the NAME group and its
    // parameters); what the tool saved afterwards is no change from outside.
    const QString example = mDir->filePath(QStringLiteral("example.pxap"));
    QVERIFY(QFile::copy(TestPaths::sourceDir() + QStringLiteral("/examples/j1939_example.pxap"), example));
    // The copy takes over the permissions of the example, which may be read-only, and the runs
    // below have to save it.
    QFile::setPermissions(example, QFile::ReadOwner | QFile::WriteOwner);
    // From the second run on, the file is one that the console program itself has generated from
    // and saved, so these runs check the tool against its own changes.
    for (int run = 0; run < 3; ++run) {
        result = runCli({"-project", example, "-s"}, mDir->path());
        QCOMPARE(result.code, 0);
        QVERIFY2(!result.lines.contains(warning), qPrintable(QStringLiteral("run %1:\n%2").arg(run).arg(result.out)));
    }

    // A value changed with another SQLite tool.
    {
        // The block lets the connection and the query end before removeDatabase() is called, since
        // Qt warns about a connection that is still in use.
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
        sql.setDatabaseName(mProject);
        QVERIFY(sql.open());
        QSqlQuery query(sql);
        QVERIFY(query.exec(QStringLiteral("insert into GeneralSettings values('outside', 'x')")));
        // Releases the statement, so that closing the connection finds nothing still active on the
        // file.
        query.finish();
        sql.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
    result = runCli({"-project", mProject}, mDir->path());
    QVERIFY2(result.lines.contains(warning), qPrintable(result.out));
}

void TestCli::killedSavesLeaveACompleteFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("database form") << "big.pxap";
    QTest::newRow("text form") << "big.pxat";
}

// Kills a saving child at eight different moments and opens the project after each kill. Whatever
// the moment, the file has to be a complete project, from before or after the interrupted save.
// Then one normal start has to clear away what the killed children left behind.
void TestCli::killedSavesLeaveACompleteFile()
{
    QFETCH(QString, name);
    // A project whose save takes a while, saved again and again by a child
    // that is killed (SIGKILL) at different moments.
    const QString project = mDir->filePath(name);
    {
        // 400 groups with 10 parameters each make 4000 parameters, which stretches the save and so
        // raises the chance that a kill falls into it.
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2")));
        for (int i = 0; i < 400; ++i) {
            ObjectDataBase::PGN group;
            group.name = QStringLiteral("Group %1").arg(i);
            // Odd numbers get 0x55 and even ones 0x77, so each direction has 200 groups.
            // completeProject() relies on this count.
            group.direction = i % 2 ? 0x55 : 0x77;
            QVERIFY(db.addPGN(0, quint32(0x10000 + i), group));
            for (int s = 0; s < 10; ++s) {
                ObjectDataBase::SPN spn;
                spn.name = QStringLiteral("Parameter %1.%2").arg(i).arg(s);
                spn.varname = QStringLiteral("v_%1_%2").arg(i).arg(s);
                spn.pos = quint8(s);
                // The number i * 10 + s is different for each parameter, from 0 for the first to
                // 3999 for the last.
                QVERIFY(db.addSPN(0, quint32(0x10000 + i), group.direction, quint32(i * 10 + s), spn));
            }
        }
        QVERIFY(db.saveDatabase(project));
    }
    // The children's own settings and working folders.
    const QString data = mDir->filePath(QStringLiteral("xdg"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), mDir->filePath(QStringLiteral("config")));
    // Made of the organisation and application names that the child sets for itself; the names
    // there and here have to agree, or the listings below would look into the wrong folder.
    const QString workingFolder = data + QStringLiteral("/brisal/J1939 Varnafold");

    // A project counts as complete if it opens, its stored hash fits its content, and both a group
    // count and a parameter count are right. The group 0x10001 is number 1, an odd one, and so has
    // the direction 0x55. The value of round is handed back, and it is empty if no save has gone
    // through yet.
    auto completeProject = [](const QString& path, QString* round) {
        ObjectDataBase db;
        if (!db.openDataBase(path, true) || db.mFileHashMismatch)
            return false;
        *round = db.getGeneralSetting(QStringLiteral("round"));
        return db.getPGNs(0, 0x55).size() == 200 && db.getSPNs(0, 0x10001, 0x55).size() == 10;
    };

    QStringList rounds;
    for (int kill = 0; kill < 8; ++kill) {
        QProcess saver;
        saver.setProcessEnvironment(environment);
        // The number of rounds is far more than a child can reach before it is killed, so it does
        // not end by itself.
        saver.start(TestPaths::binaryDir() + QStringLiteral("/bin/projectsaver"), {project, QStringLiteral("100000")});
        QVERIFY(saver.waitForStarted());
        // The child prints its first line after the project is open, so the delay below is counted
        // from that point and not from the start of the process.
        QVERIFY(saver.waitForReadyRead(60000));
        QByteArray output = saver.readAll();
        QVERIFY(output.startsWith("opened"));
        // The first child is killed only after a save went through, so that a
        // loaded machine still shows saves between the kills.
        while (kill == 0 && !output.contains("saved") && saver.waitForReadyRead(60000))
            output += saver.readAll();
        // The delays run from 15 ms for the first kill over 52 and 89 up to 274 ms for the eighth,
        // so the kills fall into different stages of a save.
        QThread::msleep(quint64(15 + kill * 37));
        // SIGKILL cannot be handled, so the child has no chance to finish the save or to remove
        // its temporary files.
        saver.kill();
        QVERIFY(saver.waitForFinished());

        QString round;
        QVERIFY2(completeProject(project, &round), qPrintable(QStringLiteral("after kill %1").arg(kill)));
        rounds << round;
        // The backup, under a name of its form, is a complete project too.
        const QString backup = mDir->filePath(QStringLiteral("backup.") + QFileInfo(name).suffix());
        // QFile::copy() does not replace an existing file. Without the removal, the copy from the
        // kill before would stay and make the new one fail.
        QFile::remove(backup);
        // There is no backup until a save has replaced the project for the first time; then the
        // copy fails and the check is left out.
        if (QFile::copy(project + QStringLiteral(".bak"), backup))
            QVERIFY2(completeProject(backup, &round), "the backup is a complete project");
    }
    // Saves went through between the kills.
    QVERIFY2(!rounds.filter(QRegularExpression(QStringLiteral("^[1-9]"))).isEmpty(), qPrintable(rounds.join(',')));
    // The last child died with its working copy open.
    QVERIFY(!QDir(workingFolder).entryList({QStringLiteral("goxdatatemp_*")}, QDir::Files).isEmpty());

    // The next start of the program leaves nothing of the killed runs.
    QProcess next;
    // The next start needs the same data folder as the killed children, otherwise it would look
    // for their leftovers in the user's own folder.
    next.setProcessEnvironment(environment);
    next.setWorkingDirectory(mDir->path());
    next.start(kCli, {QStringLiteral("-project"), project});
    QVERIFY(next.waitForFinished(120000));
    // Hidden files are listed too, so leftovers that begin with a dot do not escape the check.
    QCOMPARE(QDir(workingFolder).entryList({QStringLiteral("goxdatatemp_*")}, QDir::Files | QDir::Hidden),
             QStringList());
    // Looks beside the project for files named like it with a leading dot, such as .big.pxap
    // followed by more characters, which is where an interrupted save would leave its unfinished
    // file.
    QCOMPARE(QDir(mDir->path()).entryList({QLatin1Char('.') + name + QLatin1Char('*')}, QDir::Files | QDir::Hidden),
             QStringList());
}

void TestCli::modifierAndStackPathAreSaved()
{
    // The value "it's 1" has an apostrophe, which would end a text in SQL if it were put into the
    // statement unquoted, and a blank. The value 0x80 has to be stored as written and not as a
    // number.
    const QString modifier = writeFile(QStringLiteral("mod.txt"), "# settings\nGeneralSettings:my_item:it's 1\n"
                                                                  "J1939Settings:my_j1939:0x80\n");
    // The blank in the folder's name checks that the path comes through as one argument and is
    // saved whole.
    const QString stack = mDir->filePath(QStringLiteral("stack dir"));
    QVERIFY(QDir().mkpath(stack));
    const Result result = runCli({"-project", mProject, "-dbmod", modifier, "-stackpath", stack, "-s"},
                                 mDir->path());
    // 10 is the code for a modifier file that was not applied. Other failures, such as that of the
    // model check on this incomplete project, do not matter here because the project is saved
    // before them.
    QVERIFY2(result.code >= 0 && result.code != 10, qPrintable(result.out));
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(mProject, true));
    QCOMPARE(saved.getGeneralSetting(QStringLiteral("my_item")), QStringLiteral("it's 1"));
    QCOMPARE(saved.getJ1939Setting(QStringLiteral("my_j1939")), QStringLiteral("0x80"));
    QCOMPARE(saved.getMiscSetting(QStringLiteral("costackpath")), stack);
    // Neither the modifier file nor the command line names this setting; the saved project has to
    // hold it nevertheless.
    QCOMPARE(saved.getGeneralSetting(QStringLiteral("use_core_headers")), QStringLiteral("V4"));
}

void TestCli::exampleGeneratesForBothStacks_data()
{
    // An empty value for headers leaves the setting as the example has it. The second column is
    // the line of gen_pgn.c that tells the two stacks apart: its type begins with CORE_ for the
    // one and with CO_ for the other.
    QTest::addColumn<QString>("headers");
    QTest::addColumn<QString>("commonInit");
    QTest::newRow("V4, as saved") << QString() << QStringLiteral("CORE_COMMON_INIT_VAL_T    commonInitVars = {\n");
    QTest::newRow("classic") << QStringLiteral("0") << QStringLiteral("CO_COMMON_INIT_VAL_T    commonInitVars = {\n");
}

// The example project generates completely for either stack, and its
// gen_pgn.c, with its common initialisation values, compiles.
void TestCli::exampleGeneratesForBothStacks()
{
    QFETCH(QString, headers);
    QFETCH(QString, commonInit);
    const QString project = mDir->filePath(QStringLiteral("j1939_example.pxap"));
    QVERIFY(QFile::copy(TestPaths::sourceDir() + QStringLiteral("/examples/j1939_example.pxap"), project));
    QStringList arguments { QStringLiteral("-project"), project };
    // The modifier is passed just for the row that changes the setting, so the first row runs on
    // the example as it was saved.
    if (!headers.isEmpty())
        arguments << QStringLiteral("-dbmod")
                  << writeFile(QStringLiteral("stack.txt"), "GeneralSettings:use_core_headers:" + headers.toUtf8() + "\n");
    const Result result = runCli(arguments, mDir->path());
    QVERIFY2(result.code == 0, qPrintable(result.out));

    QFile file(mDir->filePath(QStringLiteral("gen_pgn.c")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(file.readAll()).contains(commonInit));

    // The console program generates with the new initialisation structures.
    const QString errors = CCompiler::syntaxErrors({ file.fileName() }, { mDir->path() },
                                                   { QStringLiteral("-DSTUB_NEW_INIT_STRUCTURE") });
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

// A disk that fills up while the files are written: exit 11, each failing
// file named with the reason, the files of the previous run complete.
void TestCli::fullDiskEndsGenerationIncomplete()
{
    // Mounting needs the superuser's rights, so for other users the test is skipped. The disk
    // object lives to the end of the function.
    DiskFaults::SmallDisk disk(mDir->filePath(QStringLiteral("small")));
    if (!disk.mounted())
        QSKIP("A small tmpfs cannot be mounted here (needs the superuser).");
    const QString mount = disk.path();

    const QString project = mount + QStringLiteral("/j1939_example.pxap");
    QVERIFY(QFile::copy(TestPaths::sourceDir() + QStringLiteral("/examples/j1939_example.pxap"), project));
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    // The first run has enough space and supplies the files that the second one must not damage.
    // They go to the project's folder on the small disk and not to the working folder.
    Result result = runCli({QStringLiteral("-project"), project}, mDir->path());
    QVERIFY2(result.code == 0, qPrintable(result.out));
    // Hidden files and the project itself are included, so the comparison at the end also finds
    // temporary files that were left over.
    QMap<QString, QByteArray> previous;
    const QDir folder(mount);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        previous.insert(name, fileHash(folder.filePath(name)));
    QVERIFY(previous.contains(QStringLiteral("gen_pgn.c")));

    QVERIFY(disk.fill());
    result = runCli({QStringLiteral("-project"), project}, mDir->path());
    // The space is given back before the checks, and whatever fill() put on the disk has to be
    // gone before the folder is listed again, since the names of the files are compared as well.
    QVERIFY(disk.release());
    QCOMPARE(result.code, 11);
    QCOMPARE(result.lines.last(), QStringLiteral("Error - Generation incomplete."));
    QVERIFY2(result.out.contains(QStringLiteral("ERROR - Generation of gen_pgn.c failed. The file gen_pgn.c in %1 is "
                                                "not writable: No space left on device")
                                     .arg(mount)),
             qPrintable(result.out));
    QVERIFY(!result.out.contains(QStringLiteral("Generation completed.")));
    QMap<QString, QByteArray> after;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        after.insert(name, fileHash(folder.filePath(name)));
    // Equal maps mean the same names with the same content: no file was cut short, removed or
    // added by the failed run.
    QCOMPARE(after, previous);
}

void TestCli::unwritableWorkingFolderFailsTheOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("text form") << "text.pxat";
    QTest::newRow("database form") << "database.pxap";
}

// The working copy of a project lives in the application's data folder; a
// file where that folder must be makes every open fail, with the reason.
void TestCli::unwritableWorkingFolderFailsTheOpen()
{
    // The project is created by this process, whose data folder is not affected. The variable is
    // set for the child alone, so the saving here works and the opening there fails.
    QFETCH(QString, name);
    const QString project = makeProject(name, 2);
    QVERIFY(!project.isEmpty());
    const QString blocker = writeFile(QStringLiteral("blocker"), "a file, not a folder");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), blocker);
    const Result result = runCli({QStringLiteral("-project"), project}, mDir->path(), environment);
    QCOMPARE(result.code, 3);
    // Both paths are passed in one arg() call, so a percent sign in the first path is not taken
    // for a marker of the second.
    const QString reason = QStringLiteral("Cannot open the project %1: Cannot create a working file in %2/")
                               .arg(project, blocker);
    // The reason stands in the line before the closing one. The name of the working file in its
    // middle is not known here, so just the beginning and the end of the line are compared.
    QVERIFY2(result.lines.size() >= 2 && result.lines.at(result.lines.size() - 2).startsWith(reason)
                 && result.lines.at(result.lines.size() - 2).endsWith(QStringLiteral(": Not a directory.")),
             qPrintable(result.out));
    QCOMPARE(result.lines.last(), QStringLiteral("Error - Open project failed."));
    QVERIFY(!result.out.contains(QStringLiteral("Project opened")));
}

// Creates a QCoreApplication instead of a graphical one, so the tests also run on a machine
// without a display.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
