#include "abstractgenerator.h"
#include "addressclaim.h"
#include "exampleprojects.h"
#include "generatormainhandler.h"
#include "generatorregistry.h"
#include "helper.h"
#include "modelchecker.h"
#include "objectdatabase.h"
#include "postgenprocessor.h"
#include "testoutputhandler.h"
#include "testpaths.h"
#include "testsupport.h"
#include "toolsettings.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// The names form the first part of each record and of the file names written by doJob(), so
// changing one breaks the expected lists. The switch has no default, which lets the compiler warn
// about a kind without a case; a value outside the enum gives an empty string.
QString kindName(GeneratorKind kind)
{
    switch (kind) {
    case GeneratorKind::Indices: return "Indices";
    case GeneratorKind::TextDoc: return "TextDoc";
    case GeneratorKind::Html: return "Html";
    case GeneratorKind::ObjDict: return "ObjDict";
    case GeneratorKind::VobjDict: return "VobjDict";
    case GeneratorKind::MultiPro: return "MultiPro";
    case GeneratorKind::J1939TextDoc: return "J1939TextDoc";
    case GeneratorKind::RawCanTextDoc: return "RawCanTextDoc";
    case GeneratorKind::RawCanDbc: return "RawCanDbc";
    case GeneratorKind::J1939Html: return "J1939Html";
    case GeneratorKind::Dbc: return "Dbc";
    case GeneratorKind::Srdo: return "Srdo";
    case GeneratorKind::Define: return "Define";
    case GeneratorKind::Pgn: return "Pgn";
    case GeneratorKind::Eds: return "Eds";
    case GeneratorKind::ExtDecl: return "ExtDecl";
    case GeneratorKind::Sdm: return "Sdm";
    case GeneratorKind::Indication: return "Indication";
    case GeneratorKind::Csv: return "Csv";
    case GeneratorKind::Icsv: return "Icsv";
    case GeneratorKind::Xdd: return "Xdd";
    }
    return QString();
}

// Kept by hand. initTestCase() registers exactly these kinds and cleanup() checks exactly these,
// so a kind missing here would have no recording generator.
const QList<GeneratorKind> kAllKinds {
    GeneratorKind::Indices, GeneratorKind::TextDoc, GeneratorKind::Html, GeneratorKind::ObjDict, GeneratorKind::VobjDict,
    GeneratorKind::MultiPro, GeneratorKind::J1939TextDoc, GeneratorKind::RawCanTextDoc, GeneratorKind::RawCanDbc,
    GeneratorKind::J1939Html, GeneratorKind::Dbc, GeneratorKind::Srdo, GeneratorKind::Define, GeneratorKind::Pgn,
    GeneratorKind::Eds, GeneratorKind::ExtDecl, GeneratorKind::Sdm, GeneratorKind::Indication, GeneratorKind::Csv,
    GeneratorKind::Icsv, GeneratorKind::Xdd,
};

} // namespace

// Stands in for a real generator: records how the run configured it and
// writes one small file. Knobs make it fail or report its file not writable.
class RecordingGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    // The request is kept as a copy in the object, because start() and doJob() still read it after
    // the constructor has returned.
    explicit RecordingGenerator(const GeneratorRequest& request)
        : mRequest(request)
    {
    }

    // Static because the handler creates the generators and a test holds no pointer to them. The
    // order is that of the start() calls, which may differ from the order of the log when steps
    // start ahead.
    static QStringList sRecords;
    // Kinds whose job ends with the error "boom" and writes no file.
    static QSet<GeneratorKind> sFailing;
    // Kinds whose job reports a part as left out but still writes its file.
    static QSet<GeneratorKind> sLeavingOut;
    // Kinds that report their output as not writable when the handler asks before the job.
    static QSet<GeneratorKind> sNotWritable;
    // Kinds whose start writes may wait for their turn ("<kind>:<line>:turn
    // writes" is recorded then).
    static QSet<GeneratorKind> sDeferring;
    // Names the generator of that kind substitutes, as a generator writes
    // the names of objects.
    static QHash<GeneratorKind, QStringList> sNames;
    // While set, every job waits before it ends (at most a few seconds).
    static std::atomic<bool> sHeld;

    bool checkOutputWritable() override { return !sNotWritable.contains(mRequest.kind); }

    int start() override
    {
        QString record = kindName(mRequest.kind);
        // gen_indices.h covers the whole project, so its record carries no line here. It gets the
        // list of its lines further down instead, as in "Indices:ml:0,1".
        if (mRequest.kind != GeneratorKind::Indices)
            record += QStringLiteral(":%1").arg(mNode);
        if (mMultiLine)
            record += ":ml";
        if (!mFileNameSuffix.isEmpty())
            record += ":" + mFileNameSuffix;
        if (mRequest.v4)
            record += ":v4";
        if (mRequest.compactArrayDescription)
            record += ":compact";
        if (mRequest.cia510SdoServer)
            record += ":cia510";
        // The variant stands in quotes so that an empty one remains visible: a plain file gives
        // "Eds:0:''" and the CAN FD file "Eds:0:'':fd".
        if (mRequest.kind == GeneratorKind::Eds)
            record += QStringLiteral(":'%1'%2%3").arg(mRequest.edsVariant, mRequest.canFd ? ":fd" : "", mRequest.classical ? ":classical" : "");
        if (mRequest.kind == GeneratorKind::Indices) {
            QStringList lines;
            for (quint8 line : mRequest.lineList)
                lines << QString::number(line);
            record += ":" + lines.join(',');
            if (!mRequest.claimlessLines.isEmpty())
                record += ":claimless";
        }
        // The two flags are bool values that arg() prints as 0 or 1, as in "j1939=1:mp=0".
        if (mRequest.kind == GeneratorKind::Define) {
            record += QStringLiteral(":j1939=%1:mp=%2").arg(mHasJ1939).arg(mMultiProtocol);
            // Read from the database at the start and kept for doJob(), which then reports it
            // without reading the project.
            mWarning = database()->getMiscSetting("test_warning");
        }
        // Only the presence of a value is recorded, not the value itself. An unset option leaves
        // the record as "Icsv:0".
        if (mRequest.kind == GeneratorKind::Icsv && mRequest.writeDescription.has_value())
            record += ":nodesc";
        // Added before the claim is written and the job begins, so the position in the list is the
        // moment of the start, whatever the jobs do later.
        sRecords << record;
        if (mRequest.kind == GeneratorKind::MultiPro && sMultiProClaims)
            writeClaims();
        // The returned name is the one the log shows on completion. Sdm gets its name here, which
        // gives "Generation of gen_sdg.c completed."
        return startJob(mRequest.kind == GeneratorKind::Sdm ? QStringLiteral("gen_sdg.c") : GeneratorRegistry::outputName(mRequest.kind));
    }

    bool deferStartWrites() override { return sDeferring.contains(mRequest.kind); }
    // gen_mp.c's start writes the generators' own address claim into the
    // J1939 lines, as the real one does.
    static bool sMultiProClaims;
    void writeClaims()
    {
        ObjectDataBase* db = database();
        // Lives until the function returns, so it spans the writes of every line in the loop.
        const ObjectDataBase::StartWrites writes(db);
        for (const quint8 line : db->getNodes()) {
            if (!options().line(line).isJ1939())
                continue;
            db->addPGN(line, AddressClaim::Pgn, AddressClaim::record());
            ObjectDataBase::SPN spn;
            // Only the first of the name fields is written with the group, under its own SPN
            // number and name.
            spn.spnnumber = AddressClaim::nameFields.front().spn;
            spn.name = QString::fromLatin1(AddressClaim::nameFields.front().name);
            db->addSPN(line, AddressClaim::Pgn, ObjectDataBase::DirectionTransmit, spn.spnnumber, spn);
        }
    }
    // Runs when the turn of a deferring generator comes. The additional record, for example
    // "Dbc:1:turn writes", shows where that turn lies among the starts of the other generators.
    void makeDeferredStartWrites() override
    {
        sRecords << QStringLiteral("%1:%2:turn writes").arg(kindName(mRequest.kind)).arg(mNode);
    }

    // The text ends up in brackets behind the completion message of Sdm, as in "completed.
    // (template.c)". The other kinds return nothing and their message ends after the blank.
    QString completionInfo() override { return mRequest.kind == GeneratorKind::Sdm ? QStringLiteral("template.c") : QString(); }

    // The job itself: it waits while held, then reports progress, left-out parts, a warning and
    // script failures, and ends with an error or a small file. Each path ends in finishJob(), also
    // the early one.
    void doJob() override
    {
        QElapsedTimer held;
        held.start();
        // Polls every millisecond and gives up after 5000 ms, so a test that does not release the
        // jobs still ends. longestJobsStartFirst() releases them after 3000 ms at the latest,
        // which must stay below this limit.
        while (sHeld.load() && held.elapsed() < 5000)
            QThread::msleep(1);
        // When beginJob() declines, nothing may be written or reported, but finishJob() is still
        // called to close the job.
        if (!beginJob()) {
            finishJob();
            return;
        }
        emit progress(50);
        // Noted before the file is written, and the file is still written: incompleteRuns()
        // expects both the completion message and the incomplete result.
        if (sLeavingOut.contains(mRequest.kind))
            noteLeftOut(GeneratorRegistry::outputName(mRequest.kind));
        if (!mWarning.isEmpty())
            noteWarning(mWarning);
        // The substituted text is dropped. The call matters for its failures, which the run has to
        // pick up and report as script errors.
        for (const QString& name : sNames.value(mRequest.kind))
            Helper::substituteVariables(name, 0x2000, 0, mNode);
        // A failing kind sets the error text and leaves no file. The others write
        // <kind>_<line>.out, such as Define_0.out, and not the name a real generator uses, so the
        // stale files a test puts down are not overwritten.
        if (sFailing.contains(mRequest.kind))
            setGeneratorError(QStringLiteral("boom"));
        else
            TestSupport::writeFile(QStringLiteral("%1/%2_%3.out").arg(mOutputDirectory, kindName(mRequest.kind)).arg(mNode), "x");
        finishJob();
    }

private:
    GeneratorRequest mRequest;
    // Set in start() for Define only and reported in doJob(). It is empty for the other kinds,
    // which then report no warning.
    QString mWarning;
};

QStringList RecordingGenerator::sRecords;
QSet<GeneratorKind> RecordingGenerator::sFailing;
QSet<GeneratorKind> RecordingGenerator::sLeavingOut;
QSet<GeneratorKind> RecordingGenerator::sNotWritable;
QSet<GeneratorKind> RecordingGenerator::sDeferring;
bool RecordingGenerator::sMultiProClaims = false;
// Atomic because the timer of a test clears it while jobs in other threads are polling it in
// doJob().
std::atomic<bool> RecordingGenerator::sHeld{false};
QHash<GeneratorKind, QStringList> RecordingGenerator::sNames;

// A checker with known findings: `errors` errors in the project check and a
// warning and an error on every J1939 line; the other lines pass. The run's
// handling of findings is tested here, the checks themselves elsewhere.
class ScriptedChecker : public ModelChecker
{
public:
    // The second argument switches the findings on J1939 lines. With (0, false) the checker finds
    // nothing, which is what setUpProject() installs for a run that should pass.
    explicit ScriptedChecker(int errors, bool lineFindings = true)
        : mErrors(errors)
        , mLineFindings(lineFindings)
    {
    }

protected:
    // CANopen lines give no findings, so a project with CANopen lines only has exactly the number
    // of errors passed to the constructor.
    void checkCANopenLineContent(bool*) override {}
    void checkRawCanLineContent() override {}
    void checkProjectSettings() override
    {
        // The errors are numbered from 0, so two errors give "project 0" and "project 1". checks()
        // looks for the second one in the log.
        for (int i = 0; i < mErrors; ++i)
            reportError(QStringLiteral("<strong>Error: </strong>project %1").arg(i));
        // Comes after the errors and also when there are none, which gives the message lists a
        // fixed mark for the project check.
        reportMessage(QStringLiteral("Info: project checked"));
    }
    // One warning and one error per J1939 line, each with the line number, so that the messages
    // show which line was checked and in which order. The error counts towards the result, the
    // warning does not.
    void checkJ1939LineContent(quint8, const QList<quint32>&) override
    {
        if (!mLineFindings)
            return;
        reportMessage(QStringLiteral("<strong>Warning: </strong>line %1").arg(mLine));
        reportError(QStringLiteral("<strong>Error: </strong>line %1").arg(mLine));
    }

private:
    int mErrors;
    bool mLineFindings;
};

using Settings = QMap<QString, QString>;
// QTest columns need a registered type. The alias above it is needed too, since the comma in
// QMap<QString, QString> would split the argument of the macro.
Q_DECLARE_METATYPE(Settings)

class tst_GeneratorMainHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sequence_data();
    void sequence();
    void startOrderAhead_data();
    void startOrderAhead();
    void longestJobsStartFirst_data();
    void longestJobsStartFirst();
    void messagesOfARun();
    void incompleteRuns_data();
    void incompleteRuns();
    void srdoFailureEndsRun();
    void scriptFailuresInGenerators();
    void checks_data();
    void checks();
    void linesCheckedSideBySide_data();
    void linesCheckedSideBySide();
    void outputFolderNotWritable();
    void stackPgnRemoved();
    void postGenCommand_data();
    void postGenCommand();
    void progressMessages();
    void edsVariants();
    void canopenDeclarations_data();
    void canopenDeclarations();
    void openProject_data();
    void openProject();
    void opensEveryExampleProject_data();
    void opensEveryExampleProject();

private:
    // The result starts as GenerationFinished, so only finishedCount tells a good run from one
    // that emitted nothing. It also shows a finished() that comes twice.
    struct Run
    {
        GeneratorMainHandler::GeneratorResult result = GeneratorMainHandler::GenerationFinished;
        int finishedCount = 0;
    };
    // A handler on a new project with the given line types and settings.
    void setUpProject(GeneratorMainHandler& handler, const QList<int>& lineTypes, const Settings& settings,
                      const QList<quint8>& nodes = {});
    Run generate(GeneratorMainHandler& handler, bool continueOnCheckErrors = false);

    // Shared by all tests of the class. init() empties only its out folder, so files placed
    // directly in it, such as scripts and project copies, stay until the end.
    QTemporaryDir mDir;
    // Created anew for each data row, so the messages start empty and indexes into them belong to
    // one row.
    TestOutputHandler* mOutput = nullptr;
};

// Also called by cleanup() when a family is missing, so it has to work a second time: the kinds
// that are still registered are then registered again.
void tst_GeneratorMainHandler::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    for (GeneratorKind kind : kAllKinds) {
        GeneratorFamily family;
        family.create = [](const GeneratorRequest& request) -> AbstractGenerator* { return new RecordingGenerator(request); };
        // VobjDict runs only when its prepare function returns true. The setting test_virtual
        // therefore decides whether "VobjDict:0" shows up in a sequence.
        if (kind == GeneratorKind::VobjDict)
            family.prepare = [](AbstractGenerator* g) { return g->database()->getMiscSetting("test_virtual") == "1"; };
        // Lets a test hand in the text that the run reports as the user section of gen_define.h.
        if (kind == GeneratorKind::Define)
            family.userSection = [](AbstractGenerator* g) { return g->database()->getMiscSetting("test_user_section"); };
        GeneratorRegistry::registerFamily(kind, family);
    }
    // Takes the place of the C# writer. It records the name of the header it was given, which
    // shows that it comes after Define, and succeeds if the folder exists.
    GeneratorRegistry::registerCSharpPropsWriter([](const QString& define, const QString& folder) {
        RecordingGenerator::sRecords << "CSharpProps:" + QFileInfo(define).fileName();
        return QFileInfo(folder).isDir();
    });
}

// Runs before every data row. The generator knobs are static and the tool settings are stored
// outside the test object, so both would otherwise carry over from one row to the next.
void tst_GeneratorMainHandler::init()
{
    RecordingGenerator::sRecords.clear();
    RecordingGenerator::sFailing.clear();
    RecordingGenerator::sLeavingOut.clear();
    RecordingGenerator::sNotWritable.clear();
    RecordingGenerator::sDeferring.clear();
    RecordingGenerator::sMultiProClaims = false;
    RecordingGenerator::sHeld = false;
    QSettings settings = ToolSettings::settings();
    // Without this, the command that postGenCommand() stores would also run after the generations
    // of later tests.
    settings.clear();
    mOutput = new TestOutputHandler;
    // Removing the folder before creating it again clears the files of the previous row. The
    // checks for removed or kept files rely on that.
    QDir(mDir.path() + "/out").removeRecursively();
    QVERIFY(QDir().mkpath(mDir.path() + "/out"));
}

// Runs also after a failed row. Deleting the output here matches the new one that init() creates
// for each row.
void tst_GeneratorMainHandler::cleanup()
{
    delete mOutput;
    mOutput = nullptr;
    for (GeneratorKind kind : kAllKinds) {
        // incompleteRuns() unregisters one family. It is put back here so that the next row finds
        // every generator, even if that test ended early.
        if (!GeneratorRegistry::isAvailable(kind))
            initTestCase();
    }
}

// Fills the handler's own database with lines and settings, sets the out folder and installs a
// checker without findings. A test that wants another checker has to set it after this call,
// because this one would replace it.
void tst_GeneratorMainHandler::setUpProject(GeneratorMainHandler& handler, const QList<int>& lineTypes,
                                            const Settings& settings, const QList<quint8>& nodes)
{
    ObjectDataBase* db = handler.database();
    // Without explicit nodes the lines are numbered 0, 1, 2 and so on, one for each type.
    // stackPgnRemoved() passes { 0, 240 } to get a line number with special treatment.
    QList<quint8> lines = nodes;
    if (lines.isEmpty()) {
        for (int i = 0; i < lineTypes.size(); ++i)
            lines << quint8(i);
    }
    for (int i = 0; i < lines.size(); ++i) {
        // A line that the database has already is kept and only gets its type.
        if (!db->existsNode(lines.at(i)))
            db->addNode(lines.at(i), ObjectDataBase::NODE_DATA_T());
        // The type is stored as a general setting named after the line, such as line0type or
        // line240type. value() returns 0, the untyped line, if there are fewer types than lines.
        db->setGeneralSetting(QStringLiteral("line%1type").arg(lines.at(i)), QString::number(lineTypes.value(i)));
    }
    // A prefix of the key picks the table. "j1939:safetysupport" loses its first 6 characters and
    // "misc:test_warning" its first 5; a key without a prefix is a general setting.
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        if (it.key().startsWith("j1939:"))
            db->setJ1939Setting(it.key().mid(6), it.value());
        else if (it.key().startsWith("misc:"))
            db->setMiscSetting(it.key().mid(5), it.value());
        else
            db->setGeneralSetting(it.key(), it.value());
    }
    handler.setProjectData(db, mDir.path() + "/out", "proj");
    // A project that passes the checks unless a test says otherwise.
    handler.setModelCheckerFactory([] { return std::make_unique<ScriptedChecker>(0, false); });
}

// Runs the handler and returns once generate() has returned, so the signal must have arrived by
// then. It can be called several times on one handler.
tst_GeneratorMainHandler::Run tst_GeneratorMainHandler::generate(GeneratorMainHandler& handler, bool continueOnCheckErrors)
{
    Run run;
    // Ties the connection to this call. When the context goes out of scope the lambda is
    // disconnected, and a later run of the same handler cannot write into the old `run`.
    QObject context;
    connect(&handler, &GeneratorMainHandler::finished, &context, [&](GeneratorMainHandler::GeneratorResult result) {
        run.result = result;
        ++run.finishedCount;
    });
    handler.generate(continueOnCheckErrors);
    return run;
}

// Each row gives the line types, the settings and the records in the exact order of the starts.
// The types used are 0 for no type, 1 for CANopen, 2 for J1939, 4 for raw CAN and 5 for CANopen
// with J1939 on one line.
void tst_GeneratorMainHandler::sequence_data()
{
    QTest::addColumn<QList<int>>("lineTypes");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("CANopen only")
        << QList<int> { 1 } << Settings { { "use_core_headers", "V4" }, { "compact_array_description", "1" } }
        << QStringList { "Indices:v4:0", "TextDoc:0:v4", "Html:0:v4", "ObjDict:0:v4:compact",
                         "Define:0:v4:j1939=0:mp=0", "Indication:0:v4", "Csv:0:v4", "Icsv:0:v4", "Eds:0:v4:''" };
    QTest::newRow("CANopen and J1939")
        << QList<int> { 1, 2 } << Settings {}
        << QStringList { "Indices:ml:0,1", "TextDoc:0:ml", "Html:0:ml", "MultiPro:0", "J1939TextDoc:1:ml", "J1939Html:1:ml",
                         "Dbc:1:ml", "Define:0:j1939=1:mp=1", "ExtDecl:0", "Indication:0", "Csv:0:ml", "Icsv:0:ml", "Eds:0:ml:''" };
    // Define and Pgn come before the documents here, unlike in a CANopen project, where Define
    // follows them. The safety setting adds Sdm as the last step.
    QTest::newRow("J1939 only")
        << QList<int> { 2 } << Settings { { "j1939:safetysupport", "1" } }
        << QStringList { "Indices:0", "Define:0:j1939=1:mp=0", "Pgn:0", "J1939TextDoc:0", "J1939Html:0", "Dbc:0",
                         "ExtDecl:0", "Sdm:0" };
    QTest::newRow("J1939 with an untyped line")
        << QList<int> { 2, 0 } << Settings {}
        << QStringList { "Indices:ml:0,1", "Define:0:j1939=1:mp=0", "Pgn:0", "J1939TextDoc:0:ml", "J1939TextDoc:1:ml",
                         "J1939Html:0:ml", "J1939Html:1:ml", "Dbc:0:ml", "ExtDecl:0" };
    // The server setting brings in ObjDict, marked cia510, and an EDS file between Pgn and the
    // documents. The static indication changes nothing here, as the core headers are not V4.
    QTest::newRow("J1939 with CAM11/CAM21 server and static indication")
        << QList<int> { 2 } << Settings { { "j1939:cia510serversupport", "0x1" }, { "uds_static_indication", "1" } }
        << QStringList { "Indices:0", "Define:0:j1939=1:mp=0", "Pgn:0", "ObjDict:0:cia510", "Eds:0:''", "J1939TextDoc:0",
                         "J1939Html:0", "Dbc:0", "ExtDecl:0" };
    // Static UDS indications are a V4 feature: only the V4 stack gets the
    // header without a CANopen line.
    QTest::newRow("J1939 with static indication, V4")
        << QList<int> { 2 } << Settings { { "use_core_headers", "V4" }, { "uds_static_indication", "1" } }
        << QStringList { "Indices:v4:0", "Define:0:v4:j1939=1:mp=0", "Pgn:0:v4", "J1939TextDoc:0:v4", "J1939Html:0:v4",
                         "Dbc:0:v4", "ExtDecl:0:v4", "Indication:0:v4" };
    // Without any typed line only gen_define.h is generated.
    QTest::newRow("no line type") << QList<int> { 0 } << Settings {} << QStringList { "Define:0:j1939=0:mp=0" };
    // The bootloader setting brings in gen_mp.c for a raw CAN line and sets the mp flag of Define,
    // although there is just one protocol.
    QTest::newRow("raw CAN bootloader")
        << QList<int> { 4 } << Settings { { "uds_bl_setting", "1" } }
        << QStringList { "MultiPro:0", "RawCanTextDoc:0", "RawCanDbc:0", "Define:0:j1939=0:mp=1" };
    QTest::newRow("CANopen and J1939 on one line")
        << QList<int> { 5 } << Settings { { "misc:disableDocu", "true" } }
        << QStringList { "Indices:0", "TextDoc:0", "Html:0:_co", "MultiPro:0", "J1939TextDoc:0", "J1939Html:0:_j1939", "Dbc:0",
                         "Define:0:j1939=1:mp=1", "ExtDecl:0", "Indication:0", "Csv:0", "Icsv:0:nodesc", "Eds:0:''" };
    // The C# properties come directly after Define, whose header they read. CAN FD gives two EDS
    // files, one marked fd and one classical, followed by Xdd. The C++ setting leaves no trace in
    // the records.
    QTest::newRow("CANopen with virtual objects, CAN FD, C# and C++")
        << QList<int> { 1 }
        << Settings { { "misc:test_virtual", "1" }, { "canfd_supported", "1" }, { "gen_csharp_props", "1" },
                      { "generate_cpp_output", "1" } }
        << QStringList { "Indices:0", "TextDoc:0", "Html:0", "ObjDict:0", "VobjDict:0", "Define:0:j1939=0:mp=0",
                         "CSharpProps:gen_define.h", "Indication:0", "Csv:0", "Icsv:0", "Eds:0:'':fd", "Eds:0:'':classical",
                         "Xdd:0" };
}

void tst_GeneratorMainHandler::sequence()
{
    QFETCH(QList<int>, lineTypes);
    QFETCH(Settings, settings);
    QFETCH(QStringList, expected);

    GeneratorMainHandler handler(mOutput, nullptr);
    // One generator after another: each starts in its turn.
    handler.mAheadLimit = 0;
    setUpProject(handler, lineTypes, settings);
    const QString folder = mDir.path() + "/out";
    // Both files are put down before the run with old content. The recording generators do not
    // write these names, so whether they exist afterwards depends only on the handler's own
    // removal.
    QVERIFY(TestSupport::writeFile(folder + "/gen_vobjdict.c", "old"));
    QVERIFY(TestSupport::writeFile(folder + "/gen_indication.h", "old"));

    const Run run = generate(handler);
    QCOMPARE(run.finishedCount, 1);
    QCOMPARE(run.result, GeneratorMainHandler::GenerationFinished);
    // Joined into one string, so that a failure prints the whole sequence and not just the first
    // differing entry.
    QCOMPARE(RecordingGenerator::sRecords.join(" "), expected.join(" "));
    QCOMPARE(mOutput->countContaining("Generation completed."), 1);

    // The virtual object dictionary of a project without virtual objects
    // is removed; J1939-only projects lose gen_indication.h.
    const bool j1939Only = !expected.filter(QRegularExpression("^Pgn:0")).isEmpty();
    // A Pgn record marks a J1939-only project. It must be ruled out first, because the row with
    // the server setting has both Pgn and ObjDict and is no CANopen project.
    const bool canopenOnly = !j1939Only && !expected.filter(QRegularExpression("^ObjDict:0")).isEmpty();
    // The old file must be gone only in a CANopen-only project without virtual objects. For
    // "CANopen and J1939" canopenOnly is false, so the file must still be there.
    QCOMPARE(QFileInfo::exists(folder + "/gen_vobjdict.c"), !canopenOnly || settings.contains("misc:test_virtual"));
    // This holds for the V4 row with static indication too: the old header is removed there, and
    // the recording generator then writes Indication_0.out instead of a new one.
    QCOMPARE(QFileInfo::exists(folder + "/gen_indication.h"), !j1939Only);
    for (int line = 0; line < lineTypes.size(); ++line) {
        if (lineTypes.at(line) == 0)
            QVERIFY(mOutput->indexOf(QStringLiteral("Warning line type not set for line %1.").arg(line)) >= 0);
    }
}

void tst_GeneratorMainHandler::startOrderAhead_data()
{
    QTest::addColumn<QList<int>>("lineTypes");
    QTest::addColumn<bool>("claimOnCanopenLine");
    QTest::addColumn<bool>("dbcDefers");
    QTest::addColumn<bool>("multiProClaims");
    QTest::addColumn<QStringList>("expected");

    // gen_mp.c starts first where the address claim its start writes is new
    // on every line (gen_indices.h leaves it out); the steps that read no
    // claim start before the DBC file, whose start writes it anew.
    QTest::newRow("claim new on every line")
        << QList<int> { 1, 2 } << false << false << false
        << QStringList { "MultiPro:0", "Indices:ml:0,1:claimless", "TextDoc:0:ml", "Html:0:ml", "J1939TextDoc:1:ml",
                         "J1939Html:1:ml", "ExtDecl:0", "Indication:0", "Csv:0:ml", "Icsv:0:ml", "Eds:0:ml:''", "Dbc:1:ml",
                         "Define:0:j1939=1:mp=1" };
    // A DBC file that writes the claim at its turn starts ahead; what reads
    // the claim after it waits for that turn.
    QTest::newRow("claim new on every line, DBC claim at its turn")
        << QList<int> { 1, 2 } << false << true << false
        << QStringList { "MultiPro:0", "Indices:ml:0,1:claimless", "TextDoc:0:ml", "Html:0:ml", "J1939TextDoc:1:ml",
                         "J1939Html:1:ml", "Dbc:1:ml", "ExtDecl:0", "Indication:0", "Csv:0:ml", "Icsv:0:ml",
                         "Eds:0:ml:''", "Dbc:1:turn writes", "Define:0:j1939=1:mp=1" };
    // A claim the CANopen line has already would be seen by gen_indices.h:
    // gen_mp.c waits for its turn. The claim's rows on line 0 give the
    // steps that read that line an expected cost: of those that start
    // together, the costliest start first (the J1939 line has no rows).
    QTest::newRow("claim already on the CANopen line")
        << QList<int> { 1, 2 } << true << false << false
        << QStringList { "ExtDecl:0", "Indices:ml:0,1", "Html:0:ml", "Csv:0:ml", "Icsv:0:ml", "Eds:0:ml:''",
                         "TextDoc:0:ml", "Indication:0", "MultiPro:0", "J1939TextDoc:1:ml", "J1939Html:1:ml", "Dbc:1:ml",
                         "Define:0:j1939=1:mp=1" };
    // The DBC file starts ahead of gen_mp.c's start; its turn still comes
    // after gen_mp.c's.
    QTest::newRow("claim already on the CANopen line, DBC claim at its turn")
        << QList<int> { 1, 2 } << true << true << false
        << QStringList { "ExtDecl:0", "Indices:ml:0,1", "Html:0:ml", "Csv:0:ml", "Icsv:0:ml", "Eds:0:ml:''",
                         "TextDoc:0:ml", "Indication:0", "Dbc:1:ml", "MultiPro:0", "J1939TextDoc:1:ml", "J1939Html:1:ml",
                         "Dbc:1:turn writes", "Define:0:j1939=1:mp=1" };
    // Once gen_mp.c's start has written the claim the DBC file writes anew
    // at its turn, gen_define.h, which reads the claim at its start, need
    // not wait for that turn.
    QTest::newRow("claim written by gen_mp.c, DBC claim at its turn")
        << QList<int> { 1, 2 } << false << true << true
        << QStringList { "MultiPro:0", "Indices:ml:0,1:claimless", "TextDoc:0:ml", "Html:0:ml", "J1939TextDoc:1:ml",
                         "J1939Html:1:ml", "Dbc:1:ml", "Define:0:j1939=1:mp=1", "ExtDecl:0", "Indication:0", "Csv:0:ml",
                         "Icsv:0:ml", "Eds:0:ml:''", "Dbc:1:turn writes" };
}

// Compares the order of the starts with the row's list and then checks that the log still follows
// the fixed sequence, however early a step began.
void tst_GeneratorMainHandler::startOrderAhead()
{
    QFETCH(QList<int>, lineTypes);
    QFETCH(bool, claimOnCanopenLine);
    QFETCH(bool, dbcDefers);
    QFETCH(bool, multiProClaims);
    QFETCH(QStringList, expected);
    // Has to be set in the test and before the run, since init() has just switched it off.
    RecordingGenerator::sMultiProClaims = multiProClaims;

    if (dbcDefers)
        RecordingGenerator::sDeferring.insert(GeneratorKind::Dbc);
    GeneratorMainHandler handler(mOutput, nullptr);
    // A slot for every step that may start: which steps start is the
    // claim's choice alone.
    handler.mAheadLimit = 16;
    setUpProject(handler, lineTypes, {});
    if (claimOnCanopenLine)
        QVERIFY(handler.database()->addPGN(0, AddressClaim::Pgn, AddressClaim::record()));

    const Run run = generate(handler);
    QCOMPARE(run.result, GeneratorMainHandler::GenerationFinished);
    // The list includes the "turn writes" records, so it fixes not only when the DBC file starts
    // but also what starts before and after its turn.
    QCOMPARE(RecordingGenerator::sRecords.join(" "), expected.join(" "));
    // The log keeps the sequence.
    const int indices = mOutput->indexOf(QStringLiteral("Generation of gen_indices.h in %1/out started").arg(mDir.path()));
    // gen_mp.c is recorded before gen_indices.h in three of the rows, yet its message must come
    // later: messages are put out in sequence order, not in start order.
    const int multiPro = mOutput->indexOf(QStringLiteral("Generation of gen_mp.c in %1/out started").arg(mDir.path()));
    const int dbc = mOutput->indexOf(QStringLiteral("Generation of DBC_file in %1/out started").arg(mDir.path()));
    const int extDecl = mOutput->indexOf(QStringLiteral("Generation of gen_extern_decl.h in %1/out started").arg(mDir.path()));
    // indexOf() gives a negative value for a missing message. With this first check and the rising
    // chain after it, all four messages are known to exist.
    QVERIFY(indices >= 0);
    QVERIFY(indices < multiPro);
    QVERIFY(multiPro < dbc);
    QVERIFY(dbc < extDecl);
}

// The sizes make one line far larger than the others, and firstWave lists what must have started
// before any job ends. A limit of 3 gives a wave of four in the large projects: three slots for
// steps ahead, and gen_indices.h, whose turn does not take one of them.
void tst_GeneratorMainHandler::longestJobsStartFirst_data()
{
    QTest::addColumn<int>("objects");
    QTest::addColumn<int>("pgns");
    QTest::addColumn<int>("canIds");
    QTest::addColumn<int>("aheadLimit");
    QTest::addColumn<QStringList>("firstWave");

    // gen_mp.c starts first (the claim is new on every line); the DBC file
    // and the text document of the large J1939 line take the other slots
    // before the files of the whole project, and gen_indices.h, the first
    // step of the sequence, starts at its turn beside them.
    QTest::newRow("large J1939 line")
        << 1 << 100 << 4 << 3
        << QStringList { "MultiPro:0", "Dbc:1:ml", "J1939TextDoc:1:ml", "Indices:ml:0,1,2:claimless" };
    // The files of the whole project first; the turn of gen_indices.h,
    // started ahead, leaves its slot to the next costliest, the HTML
    // document of the large CANopen line.
    QTest::newRow("large CANopen line")
        << 60 << 1 << 1 << 3
        << QStringList { "MultiPro:0", "ExtDecl:0", "Indices:ml:0,1,2:claimless", "Html:0:ml" };
    // One slot: gen_mp.c holds it, the turns come one after another.
    QTest::newRow("one slot") << 60 << 1 << 1 << 1 << QStringList { "MultiPro:0", "Indices:ml:0,1,2:claimless" };
}

// Holds all jobs until the first starts have been made and compares these with the expected wave.
// As no job can end in that time, the choice depends on the estimated costs and the limit alone.
void tst_GeneratorMainHandler::longestJobsStartFirst()
{
    QFETCH(int, objects);
    QFETCH(int, pgns);
    QFETCH(int, canIds);
    QFETCH(int, aheadLimit);
    QFETCH(QStringList, firstWave);

    // Lets the DBC file start ahead with its claim written at its turn. Without it the DBC file
    // would have to wait, and the large J1939 line could not show it in the first wave.
    RecordingGenerator::sDeferring.insert(GeneratorKind::Dbc);
    GeneratorMainHandler handler(mOutput, nullptr);
    handler.mAheadLimit = aheadLimit;
    setUpProject(handler, { 1, 2, 4 }, {});
    ObjectDataBase* db = handler.database();
    for (int i = 0; i < objects; ++i) {
        const quint16 index = quint16(0x2000 + i);
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Array %1").arg(i);
        object.objecttype = CANopen::Array;
        QVERIFY(db->addIndex(0, index, object));
        for (quint8 sub = 0; sub < 3; ++sub) {
            ObjectDataBase::SUBINDEX_DATA_T entry;
            entry.name = QStringLiteral("Entry %1").arg(sub);
            entry.datatype = 5;
            QVERIFY(db->addSubIndex(0, index, sub, entry));
        }
    }
    for (int i = 0; i < pgns; ++i) {
        const quint32 number = quint32(0xFF00 + i);
        ObjectDataBase::PGN group;
        group.name = QStringLiteral("PGN %1").arg(i);
        group.direction = ObjectDataBase::DirectionTransmit;
        QVERIFY(db->addPGN(1, number, group));
        for (int s = 0; s < 5; ++s) {
            ObjectDataBase::SPN spn;
            spn.name = QStringLiteral("SPN %1.%2").arg(i).arg(s);
            QVERIFY(db->addSPN(1, number, group.direction, quint32(5000 + 5 * i + s), spn));
        }
    }
    for (int i = 0; i < canIds; ++i) {
        ObjectDataBase::CANID canId;
        canId.name = QStringLiteral("CAN-ID %1").arg(i);
        canId.direction = ObjectDataBase::DirectionTransmit;
        QVERIFY(db->addCANID(2, quint32(0x100 + i), canId));
        ObjectDataBase::DataElement element;
        element.name = QStringLiteral("Signal %1").arg(i);
        QVERIFY(db->addDataElement(2, quint32(0x100 + i), canId.direction, 0, element));
    }

    // The jobs wait until the first wave has started: it is what the
    // scheduler chose before any job ended.
    RecordingGenerator::sHeld = true;
    // Filled by the timer while the jobs are held. sRecords itself goes on growing once they are
    // released, so it cannot be compared after the run.
    QStringList started;
    QElapsedTimer waited;
    waited.start();
    // Stays -1 until the expected number of starts is reached. After that it holds the time from
    // which the additional wait is measured.
    qint64 reachedAt = -1;
    QTimer poll;
    // The timer fires only while generate() is processing events, so this check works only as long
    // as the run does not block its thread while waiting for jobs.
    connect(&poll, &QTimer::timeout, &poll, [&]() {
        // The count alone does not end the wait: the records are taken 50 ms after the wave is
        // complete. If it is not completed, the wait ends after 3000 ms and the comparison below
        // fails with what did start.
        if (reachedAt < 0 && RecordingGenerator::sRecords.size() >= firstWave.size())
            reachedAt = waited.elapsed();
        // A little longer once the wave is complete: a start too many shows.
        if ((reachedAt < 0 || waited.elapsed() - reachedAt < 50) && waited.elapsed() < 3000)
            return;
        // Copied before the jobs are released, because a job that ends frees its slot and the next
        // start would add to the list.
        started = RecordingGenerator::sRecords;
        RecordingGenerator::sHeld = false;
        poll.stop();
    });
    poll.start(5);

    const Run run = generate(handler);
    QCOMPARE(run.result, GeneratorMainHandler::GenerationFinished);
    // Compared in order, so the costliest step has to start first and not merely be part of the
    // wave.
    QCOMPARE(started, firstWave);
    // The log keeps the sequence.
    const int indices = mOutput->indexOf(QStringLiteral("Generation of gen_indices.h in %1/out started").arg(mDir.path()));
    const int multiPro = mOutput->indexOf(QStringLiteral("Generation of gen_mp.c in %1/out started").arg(mDir.path()));
    const int dbc = mOutput->indexOf(QStringLiteral("Generation of DBC_file in %1/out started").arg(mDir.path()));
    const int extDecl = mOutput->indexOf(QStringLiteral("Generation of gen_extern_decl.h in %1/out started").arg(mDir.path()));
    QVERIFY(indices >= 0);
    QVERIFY(indices < multiPro);
    QVERIFY(multiPro < dbc);
    QVERIFY(dbc < extDecl);
}

// Fixes the complete log of a run with two J1939 lines, from the check to the closing message. Any
// new, missing or moved message fails this test.
void tst_GeneratorMainHandler::messagesOfARun()
{
    GeneratorMainHandler handler(mOutput, nullptr);
    // The user section is given with blanks and a line break around it, and the log must show it
    // trimmed as "kept lines". The warning text comes back in bold type.
    setUpProject(handler, { 2, 2 },
                 { { "j1939:safetysupport", "1" },
                   { "misc:test_user_section", "  kept lines \n" },
                   { "misc:test_warning", "mended the user section" } });
    const QString folder = mDir.path() + "/out";
    // Replaces the quiet checker of setUpProject(), so that both J1939 lines report a warning and
    // an error.
    handler.setModelCheckerFactory([] { return std::make_unique<ScriptedChecker>(0); });

    // The findings include errors, so the run gets to the generators only with true.
    const Run run = generate(handler, true);
    QCOMPARE(run.result, GeneratorMainHandler::GenerationFinished);

    // The start message of each step comes directly before its completion, even where jobs
    // overlap. The warning and the user section of gen_define.h follow its completion and come
    // before the next step.
    const QStringList expected {
        "\nCheck of model consistency started",
        "Info: project checked",
        "raw:",
        "<strong>________________________________________ Checking line 0 ________________________________________</strong>",
        "<strong>Warning: </strong>line 0",
        "<strong>Error: </strong>line 0",
        "raw:",
        "<strong>________________________________________ Checking line 1 ________________________________________</strong>",
        "<strong>Warning: </strong>line 1",
        "<strong>Error: </strong>line 1",
        "\nCheck of model consistency finished.\n",
        "Generation of gen_indices.h in " + folder + " started",
        "Generation of gen_indices.h completed. ",
        "Generation of gen_define.h in " + folder + " started",
        "Generation of gen_define.h completed. ",
        "<b>Warning: mended the user section</b>",
        "gen_define.h contains user section:\nkept lines",
        "Generation of gen_pgn.c in " + folder + " started",
        "Generation of gen_pgn.c completed. ",
        "Generation of textual PGN documentation in " + folder + " started",
        "Generation of j1939 textual documentation completed. ",
        "Generation of textual PGN documentation in " + folder + " started",
        "Generation of j1939 textual documentation completed. ",
        "Generation of HTML pgn documentation in " + folder + " started",
        "Generation of J1939 HTML documentation completed. ",
        "Generation of HTML pgn documentation in " + folder + " started",
        "Generation of J1939 HTML documentation completed. ",
        "Generation of DBC_file in " + folder + " started",
        "Generation of DBC File completed. ",
        "Generation of DBC_file in " + folder + " started",
        "Generation of DBC File completed. ",
        "Generation of gen_extern_decl.h in " + folder + " started",
        "Generation of gen_extern_decl.h completed. ",
        "Generation of file in " + folder + " started",
        "Generation of gen_sdg.c completed. (template.c)",
        "Generation finished.",
        "Generation completed.",
    };
    QCOMPARE(mOutput->messages, expected);
}

// Four ways in which gen_objdict.c can be missing or incomplete. In the third row %1 stands for
// the output folder, which is known only when the test runs.
void tst_GeneratorMainHandler::incompleteRuns_data()
{
    QTest::addColumn<QString>("fault");  // "missing", "failing", "not writable", "leaves out"
    QTest::addColumn<QString>("message");
    QTest::newRow("family not in this build")
        << "missing" << "<b>ERROR - Generation of gen_objdict.c is not available in this build.</b>";
    QTest::newRow("generator fails") << "failing" << "<b>ERROR - Generation of gen_objdict.c failed. boom</b>";
    QTest::newRow("file not writable") << "not writable" << "The file gen_objdict.c in %1 is not writable";
    QTest::newRow("part not in this build")
        << "leaves out" << "<b>ERROR - Generation of gen_objdict.c is not available in this build.</b>";
}

// Whatever the fault, the run must go on to the later steps, end as incomplete and name the one
// file concerned.
void tst_GeneratorMainHandler::incompleteRuns()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    // Removes the family from the registry for real, not by a knob. cleanup() registers it again.
    if (fault == "missing")
        GeneratorRegistry::unregisterFamily(GeneratorKind::ObjDict);
    else if (fault == "failing")
        RecordingGenerator::sFailing << GeneratorKind::ObjDict;
    else if (fault == "leaves out")
        RecordingGenerator::sLeavingOut << GeneratorKind::ObjDict;
    else
        RecordingGenerator::sNotWritable << GeneratorKind::ObjDict;

    GeneratorMainHandler handler(mOutput, nullptr);
    setUpProject(handler, { 1 }, {});
    const Run run = generate(handler);

    QCOMPARE(run.result, GeneratorMainHandler::GenerationIncomplete);
    QCOMPARE(handler.lastResult(), GeneratorMainHandler::GenerationIncomplete);
    // The same file is listed for all four faults, also for a file that was written with a part
    // left out.
    QCOMPARE(handler.missingOutputs(), QStringList { "gen_objdict.c" });
    // Filled in only where the placeholder exists, since arg() prints a warning for a text without
    // one.
    if (message.contains("%1"))
        message = message.arg(mDir.path() + "/out");
    QVERIFY2(mOutput->indexOf(message) >= 0, qPrintable(mOutput->messages.join('\n')));
    // A file written without a part of it is still reported as written.
    QCOMPARE(mOutput->countContaining("Generation of gen_objdict.c completed"), fault == "leaves out" ? 1 : 0);
    // The usual closing line must be absent and the warning about the incomplete run must appear
    // exactly once in its place.
    QCOMPARE(mOutput->countContaining("Generation completed."), 0);
    QCOMPARE(mOutput->countContaining("<b>Warning: Generation incomplete"), 1);
    // The rest of the sequence still ran.
    QVERIFY(RecordingGenerator::sRecords.contains("Define:0:j1939=0:mp=0"));
}

// A name whose script expression fails in a generator (the checks were told
// to go on) makes the run incomplete and says which text failed.
void tst_GeneratorMainHandler::scriptFailuresInGenerators()
{
    // The first name has a valid expression that gives 2 and causes no message. The other two
    // fail, one by its syntax and one by an unknown name, so three names lead to two failures.
    RecordingGenerator::sNames.insert(GeneratorKind::Indices, { "I_{1+1}", "I_{broken(}", "S_{undefinedName}" });
    GeneratorMainHandler handler(mOutput, nullptr);
    setUpProject(handler, { 2 }, {});
    const Run run = generate(handler, true);
    // init() does not reset this knob. It is cleared before the checks, because a failing one
    // would leave the function and hand the names on to the next test.
    RecordingGenerator::sNames.clear();

    QCOMPARE(run.result, GeneratorMainHandler::GenerationIncomplete);
    const QStringList failures = mOutput->messages.filter("cannot be evaluated");
    // Each failure must quote both the expression in braces and the whole text it stands in, so
    // that the user can find the object.
    QCOMPARE(failures.size(), 2);
    QVERIFY2(failures.at(0).startsWith("<strong>Error: </strong>The script expression {broken(} in 'I_{broken(}' cannot "
                                       "be evaluated: "),
             qPrintable(failures.at(0)));
    QVERIFY(failures.at(1).contains("{undefinedName} in 'S_{undefinedName}'"));
    QCOMPARE(mOutput->countContaining("Generation completed."), 0);
}

// Unlike the faults in incompleteRuns(), a failure of the SRDO generator stops the run: no further
// step starts and no closing message appears.
void tst_GeneratorMainHandler::srdoFailureEndsRun()
{
    RecordingGenerator::sFailing << GeneratorKind::Srdo;
    GeneratorMainHandler handler(mOutput, nullptr);
    setUpProject(handler, { 1 }, {});
    // The SRDO generator runs only for a line with such an object; the sequences above have none
    // and no Srdo record.
    ObjectDataBase::INDEX_DATA_T srdo;
    srdo.name = "SRDO communication parameter";
    QVERIFY(handler.database()->addIndex(0, 0x1301, srdo));

    const Run run = generate(handler);
    QCOMPARE(run.finishedCount, 1);
    QCOMPARE(run.result, GeneratorMainHandler::SrdoGenerationFailed);
    // Being the last record, it shows that no generator was started after the failure.
    QCOMPARE(RecordingGenerator::sRecords.last(), QString("Srdo:0"));
    // The generator's error text comes as it is, without the "Generation of ... failed" around it
    // that other generators get.
    QCOMPARE(mOutput->messages.last(), QString("boom"));
    QCOMPARE(mOutput->countContaining("Generation finished."), 0);
    QCOMPARE(mOutput->countContaining("Generation completed."), 0);

    // Without permission the SRDO generator is left out.
    RecordingGenerator::sRecords.clear();
    handler.setGenerateSrdo(false);
    // sFailing still holds Srdo, so this run could not finish if the generator were started once
    // more.
    QCOMPARE(generate(handler).result, GeneratorMainHandler::GenerationFinished);
    QVERIFY(!RecordingGenerator::sRecords.contains("Srdo:0"));
    QVERIFY(RecordingGenerator::sRecords.contains("Define:0:j1939=0:mp=0"));
}

// Covers how errors of the check, the permission to continue and a backup from an earlier run
// affect the result and the log file.
void tst_GeneratorMainHandler::checks_data()
{
    QTest::addColumn<int>("errors");
    QTest::addColumn<bool>("continueOnErrors");
    QTest::addColumn<bool>("oldBackup");
    QTest::addColumn<int>("result");
    QTest::newRow("errors stop the run") << 2 << false << false << int(GeneratorMainHandler::ModelCheckFailed);
    QTest::newRow("errors ignored") << 2 << true << false << int(GeneratorMainHandler::GenerationFinished);
    QTest::newRow("backup of an earlier run replaced")
        << 0 << false << true << int(GeneratorMainHandler::GenerationFinished);
}

// During the run the messages go to a log file. An aborted run leaves it in place and has no
// backup; a finished run leaves only the backup, with .bak added to the name.
void tst_GeneratorMainHandler::checks()
{
    QFETCH(int, errors);
    QFETCH(bool, continueOnErrors);
    QFETCH(bool, oldBackup);
    QFETCH(int, result);

    const QString log = GeneratorMainHandler::errorLogPath(mDir.path() + "/out");
    if (oldBackup)
        QVERIFY(TestSupport::writeFile(log + ".bak", "earlier run"));
    GeneratorMainHandler handler(mOutput, nullptr);
    setUpProject(handler, { 1 }, {});
    // The project has one CANopen line, for which the checker reports nothing. So the number in
    // the abort message is exactly `errors`.
    handler.setModelCheckerFactory([errors] { return std::make_unique<ScriptedChecker>(errors); });

    const Run run = generate(handler, continueOnErrors);
    QCOMPARE(int(run.result), result);
    QCOMPARE(run.finishedCount, 1);

    // With two errors the last message must read "failed (2 errors)" and no generator may have
    // started.
    if (result == GeneratorMainHandler::ModelCheckFailed) {
        QCOMPARE(mOutput->messages.last(), QStringLiteral("ABORT - Check of model consistency finished: failed (%1 errors)").arg(errors));
        QVERIFY(RecordingGenerator::sRecords.isEmpty());
        const QString text = QString::fromUtf8(TestSupport::readFile(log));
        QVERIFY(text.contains("Error: project 1"));
        // The abort message goes to the output only; the log file holds the findings of the check
        // and ends before it.
        QVERIFY(!text.contains("ABORT"));
        QVERIFY(!QFileInfo::exists(log + ".bak"));
        return;
    }
    // The log must have become the backup, so nothing may be left under its own name.
    QVERIFY(!QFileInfo::exists(log));
    // The backup is this run's log, whatever an earlier run left.
    const QString backup = QString::fromUtf8(TestSupport::readFile(log + ".bak"));
    // Together with the next check this shows that the old backup was replaced and not extended.
    QVERIFY(!backup.contains("earlier run"));
    QVERIFY(backup.contains("Check of model consistency started"));
    if (errors > 0)
        QVERIFY(backup.contains("Error: project 1"));
    QVERIFY(!RecordingGenerator::sRecords.isEmpty());
}

// The rows mix the lines in different orders, so that lines checked side by side stand before,
// between and after CANopen lines.
void tst_GeneratorMainHandler::linesCheckedSideBySide_data()
{
    QTest::addColumn<QList<int>>("lineTypes");
    QTest::newRow("CANopen, J1939, raw CAN") << QList<int>{1, 2, 4};
    QTest::newRow("J1939 and raw CAN between CANopen lines") << QList<int>{2, 1, 7, 1, 4};
    QTest::newRow("CANopen with J1939 on one line") << QList<int>{5, 4, 2};
}

// The J1939 and raw CAN checks of lines without CANopen run beside the
// CANopen checks: the messages, their order, the error log and the result
// are those of the checks one line after the other (as a checker of the
// factory runs them), corrections of the CANopen lines included.
void tst_GeneratorMainHandler::linesCheckedSideBySide()
{
    QFETCH(QList<int>, lineTypes);
    const QString log = GeneratorMainHandler::errorLogPath(mDir.path() + "/out");
    // Builds the same project anew for each mode and hands out the messages and the log. With a
    // factory the lines are checked one after the other; an empty factory leaves the choice to the
    // handler.
    const auto run = [&](bool lineByLine, QStringList* messages, QByteArray* errorLog) {
        TestOutputHandler output;
        GeneratorMainHandler handler(&output, nullptr);
        setUpProject(handler, lineTypes, {});
        handler.setModelCheckerFactory(lineByLine ? GeneratorMainHandler::CheckerFactory([] {
            return std::make_unique<ModelChecker>();
        })
                                                  : GeneratorMainHandler::CheckerFactory());
        ObjectDataBase* db = handler.database();
        for (int at = 0; at < lineTypes.size(); ++at) {
            const quint8 line = quint8(at);
            // A record whose count does not fit its entries is corrected.
            ObjectDataBase::INDEX_DATA_T record;
            record.objecttype = CANopen::Record;
            ObjectDataBase::SUBINDEX_DATA_T count;
            count.datatype = 5;
            // The record claims 5 entries but has only one. The correction writes to the project
            // during the check, which is what could disturb checks running beside it.
            count.defaultvalue = QStringLiteral("5");
            ObjectDataBase::SUBINDEX_DATA_T entry;
            entry.datatype = 7;
            // The same variable name is used for the object and both signals on every line, so the
            // findings also involve names of other lines.
            entry.varname = QStringLiteral("shared");
            QVERIFY(db->addIndex(line, 0x2000, record) && db->addSubIndex(line, 0x2000, 0, count)
                    && db->addSubIndex(line, 0x2000, 1, entry));
            // Both directions are filled with the same numbers, so a line has two groups and two
            // CAN-IDs that differ in direction only.
            for (const quint8 direction : {ObjectDataBase::DirectionTransmit, ObjectDataBase::DirectionReceive}) {
                ObjectDataBase::PGN pgn;
                pgn.name = QStringLiteral("Group %1").arg(at);
                pgn.direction = direction;
                ObjectDataBase::SPN spn;
                spn.name = QStringLiteral("Signal");
                spn.datatype = 99;
                spn.varname = QStringLiteral("shared");
                ObjectDataBase::CANID id;
                id.name = QStringLiteral("Message %1").arg(at);
                id.direction = direction;
                ObjectDataBase::DataElement element;
                element.name = QStringLiteral("Element");
                element.datatype = 99;
                // Begins with a digit and contains blanks, so it is no valid C name and gives the
                // raw CAN check something to report.
                element.varname = QStringLiteral("1 no name");
                QVERIFY(db->addPGN(line, 0xFF00 + at, pgn) && db->addSPN(line, 0xFF00 + at, direction, 1, spn)
                        && db->addSPN(line, 0xFF00 + at, direction, 2, spn) && db->addCANID(line, 0x100 + at, id)
                        && db->addDataElement(line, 0x100 + at, direction, 0, element));
            }
        }
        // Removes the backup of the previous call, so that the second log cannot be the first one
        // read again.
        QFile::remove(log + ".bak");
        const Run result = generate(handler, true);
        // A failed check in here leaves the lambda only. The messages then stay empty, and the
        // comparisons further down fail as well.
        QCOMPARE(int(result.result), int(GeneratorMainHandler::GenerationFinished));
        *messages = output.messages;
        *errorLog = TestSupport::readFile(log + ".bak");
    };
    QStringList lineByLine;
    QByteArray lineByLineLog;
    run(true, &lineByLine, &lineByLineLog);
    QStringList sideBySide;
    QByteArray sideBySideLog;
    run(false, &sideBySide, &sideBySideLog);

    // Looks for a text in the reference run. The three calls below make sure that a correction, a
    // J1939 finding and a raw CAN finding really occurred; two runs without findings would be
    // equal as well.
    const auto holds = [&lineByLine](const QString& text) {
        return std::any_of(lineByLine.cbegin(), lineByLine.cend(), [&text](const QString& m) { return m.contains(text); });
    };
    QVERIFY(holds("Corrected: Object 0x2000"));
    QVERIFY(holds("SPN 2 in PGN"));
    QVERIFY(holds("CAN-ID 0x10"));
    // The lists are compared in order, so the parallel checks must deliver their messages in line
    // order and not as they finish.
    QCOMPARE(sideBySide, lineByLine);
    QVERIFY(!lineByLineLog.isEmpty());
    QCOMPARE(sideBySideLog, lineByLineLog);
}

// The folder is tested after the model check and before the first generator. So the findings still
// appear, but no step starts.
void tst_GeneratorMainHandler::outputFolderNotWritable()
{
    GeneratorMainHandler handler(mOutput, nullptr);
    setUpProject(handler, { 2 }, {});
    // Sets the same database again with a folder that does not exist, in place of the one from
    // setUpProject().
    handler.setProjectData(handler.database(), mDir.path() + "/not-there", "proj");
    handler.setModelCheckerFactory([] { return std::make_unique<ScriptedChecker>(0); });

    const Run run = generate(handler, true);
    QCOMPARE(run.result, GeneratorMainHandler::OutputFolderNotWritable);
    QVERIFY(mOutput->indexOf("<strong>Error: </strong>line 0") >= 0);
    QCOMPARE(mOutput->messages.last(), QStringLiteral("ABORT - The output folder %1 is not writeable.").arg(mDir.path() + "/not-there"));
    QVERIFY(RecordingGenerator::sRecords.isEmpty());

    // Check errors are decided first.
    mOutput->messages.clear();
    // The folder is still missing, but now the errors may not be ignored. The result must be the
    // failed check and not the folder.
    QCOMPARE(generate(handler, false).result, GeneratorMainHandler::ModelCheckFailed);
}

// The address claim of every J1939 line below 240 is written anew by the
// PGN generator; lines 240 and up keep theirs and set no protocol.
void tst_GeneratorMainHandler::stackPgnRemoved()
{
    GeneratorMainHandler handler(mOutput, nullptr);
    setUpProject(handler, { 2, 2 }, {}, { 0, 240 });
    ObjectDataBase* db = handler.database();
    ObjectDataBase::PGN claim;
    claim.name = "Address Claimed";
    claim.direction = ObjectDataBase::DirectionTransmit;
    QVERIFY(db->addPGN(0, 0xEE00, claim));
    QVERIFY(db->addPGN(240, 0xEE00, claim));
    // The same record is stored once more for the other direction. Number and direction together
    // identify a group on a line, so both exist side by side.
    claim.direction = ObjectDataBase::DirectionReceive;
    QVERIFY(db->addPGN(0, 0xEE00, claim));

    QCOMPARE(generate(handler).result, GeneratorMainHandler::GenerationFinished);
    QVERIFY(!db->existsPGN(0, 0xEE00, ObjectDataBase::DirectionTransmit));
    QVERIFY(db->existsPGN(0, 0xEE00, ObjectDataBase::DirectionReceive));
    QVERIFY(db->existsPGN(240, 0xEE00, ObjectDataBase::DirectionTransmit));
    QVERIFY(RecordingGenerator::sRecords.contains("J1939TextDoc:240:ml"));
    QVERIFY(RecordingGenerator::sRecords.contains("Dbc:240:ml"));
}

// The second script uses exec so that sleep takes the place of the shell and receives the signal
// itself. The 15 in the message is the number of SIGTERM.
void tst_GeneratorMainHandler::postGenCommand_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("closing");
    QTest::newRow("exit 3") << "exit 3" << "<b>Warning: Generation completed, but post gen process returned 3.</b>";
    QTest::newRow("never ends") << "exec sleep 1000" << "<b>Warning: Generation completed, but post gen process returned 15.</b>";
}

// A command that fails or is stopped changes the closing message only; the result of the
// generation remains GenerationFinished.
void tst_GeneratorMainHandler::postGenCommand()
{
    QFETCH(QString, script);
    QFETCH(QString, closing);
    const QString program = TestSupport::writeScript(mDir.path(), "post.sh", script);
    QSettings settings = ToolSettings::settings();
    settings.setValue("General/postGenEnabled", true);
    settings.setValue("General/postgenerationcommand", program);
    // Makes the run wait for the command. Its exit code could not appear in the last message
    // otherwise.
    settings.setValue("General/waitPostGen", true);
    // Writes the values out at once, so that another QSettings object opened by the run sees them.
    settings.sync();

    GeneratorMainHandler handler(mOutput, nullptr);
    setUpProject(handler, { 1 }, {});
    // Keeps the test short: the second script would sleep for 1000 seconds. The script that exits
    // with 3 ends well before the limit.
    handler.postGenProcessor()->setCommandTimeout(300);
    QCOMPARE(generate(handler).result, GeneratorMainHandler::GenerationFinished);
    QCOMPARE(mOutput->messages.last(), closing);
}

// Calls the slots directly, without a run. Only 100 percent gives a message, and since no
// generator is at work the text names just "output".
void tst_GeneratorMainHandler::progressMessages()
{
    GeneratorMainHandler handler(mOutput, nullptr);
    handler.generatorProgress(50);
    QVERIFY(mOutput->messages.isEmpty());
    handler.generatorProgress(100);
    QCOMPARE(mOutput->messages, QStringList { "Generation of output completed. " });
    // An error of the check is passed on to the output unchanged, with its markup.
    handler.handleCheckError("<strong>Error: </strong>x");
    QCOMPARE(mOutput->messages.last(), QString("<strong>Error: </strong>x"));
}

// Every distinct "eds_define" value of the objects and sub-objects of a line
// gives one EDS variant, in the order found.
void tst_GeneratorMainHandler::edsVariants()
{
    GeneratorMainHandler handler(mOutput, nullptr);
    setUpProject(handler, { 1 }, {});
    ObjectDataBase* db = handler.database();
    // A line without objects still gives one variant, the empty one, so an EDS file is generated
    // in any case.
    QCOMPARE(handler.collectEdsDefines(0), QStringList { QString() });

    ObjectDataBase::INDEX_DATA_T object;
    object.metadata.insert("eds_define", "A");
    QVERIFY(db->addIndex(0, 0x2000, object));
    // The same value on a second object must not give a second variant.
    QVERIFY(db->addIndex(0, 0x2001, object));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    // This sub-object has no eds_define and must not add anything. The two after it share the
    // value B, which counts once.
    QVERIFY(db->addSubIndex(0, 0x2001, 0, sub));
    sub.metadata.insert("eds_define", "B");
    QVERIFY(db->addSubIndex(0, 0x2001, 1, sub));
    QVERIFY(db->addSubIndex(0, 0x2001, 2, sub));

    const QStringList variants = handler.collectEdsDefines(0);
    // The empty variant comes first, then A from the objects and B from the sub-objects, in the
    // order in which they were found.
    QCOMPARE(variants, QStringList({ QString(), "A", "B" }));

    QCOMPARE(generate(handler).result, GeneratorMainHandler::GenerationFinished);
    QStringList eds;
    // Picks the EDS records out of the whole sequence. One generator per variant is expected, each
    // with the variant in quotes.
    for (const QString& record : RecordingGenerator::sRecords) {
        if (record.startsWith("Eds:"))
            eds << record;
    }
    QCOMPARE(eds, QStringList({ "Eds:0:''", "Eds:0:'A'", "Eds:0:'B'" }));
    QVERIFY(mOutput->indexOf("Warning: multiple different EDS files to be generated.\n") >= 0);
}

// A CANopen-only project gets gen_extern_decl.h when a sub-object of the
// object dictionary (0x1000 and up) is an application variable.
void tst_GeneratorMainHandler::canopenDeclarations_data()
{
    // The implementation column takes 2 for an application variable, 0 for a managed one and 3 for
    // a virtual object, as the row names say.
    QTest::addColumn<QList<int>>("lineTypes");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("index");           // -1: no object
    QTest::addColumn<int>("implementation");
    QTest::addColumn<bool>("declared");

    QTest::newRow("no object") << QList<int> { 1 } << 0 << -1 << 2 << false;
    QTest::newRow("variable at 0x2000") << QList<int> { 1 } << 0 << 0x2000 << 2 << true;
    QTest::newRow("variable at 0x1000") << QList<int> { 1 } << 0 << 0x1000 << 2 << true;
    QTest::newRow("managed variable at 0x2000") << QList<int> { 1 } << 0 << 0x2000 << 0 << false;
    QTest::newRow("virtual object at 0x2000") << QList<int> { 1 } << 0 << 0x2000 << 3 << false;
    // 0x0FFF is the last index below the object dictionary's start at 0x1000, so the two rows
    // 0x1000 and 0x0FFF enclose the limit from both sides.
    QTest::newRow("variable in a data type entry") << QList<int> { 1 } << 0 << 0x0FFF << 2 << false;
    QTest::newRow("variable on the second line") << QList<int> { 1, 1 } << 1 << 0x2000 << 2 << true;
}

// Adds at most one object to a CANopen project and checks whether the ExtDecl generator was
// started.
void tst_GeneratorMainHandler::canopenDeclarations()
{
    QFETCH(QList<int>, lineTypes);
    QFETCH(int, line);
    QFETCH(int, index);
    QFETCH(int, implementation);
    QFETCH(bool, declared);

    GeneratorMainHandler handler(mOutput, nullptr);
    setUpProject(handler, lineTypes, {});
    ObjectDataBase* db = handler.database();
    if (index >= 0) {
        QVERIFY(db->addIndex(quint8(line), quint16(index), ObjectDataBase::INDEX_DATA_T()));
        ObjectDataBase::SUBINDEX_DATA_T sub;
        // Sub-index 0 keeps the default values and the implementation under test goes to sub-index
        // 1, so the search has to look beyond the first entry.
        QVERIFY(db->addSubIndex(quint8(line), quint16(index), 0, sub));
        sub.implementation = quint8(implementation);
        sub.varname = QStringLiteral("appValue");
        QVERIFY(db->addSubIndex(quint8(line), quint16(index), 1, sub));
    }
    QCOMPARE(generate(handler).result, GeneratorMainHandler::GenerationFinished);
    QCOMPARE(!RecordingGenerator::sRecords.filter(QRegularExpression("^ExtDecl:")).isEmpty(), declared);
}

// The base name drops only the last suffix: my.proj.pxap gives "my.proj". An empty file name
// stands for a project that does not exist.
void tst_GeneratorMainHandler::openProject_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<bool>("valid");    // a project database, else junk bytes
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("baseName");
    QTest::newRow("absolute") << "proj.pxap" << false << true << true << "proj";
    QTest::newRow("relative, two dots") << "my.proj.pxap" << true << true << true << "my.proj";
    QTest::newRow("missing") << "" << false << true << false << "";
    QTest::newRow("broken database") << "bad.pxap" << false << false << false << "";
    QTest::newRow("broken text form") << "bad.pxat" << false << false << false << "";
}

// Covers both outcomes of opening. A success sets the folder, the base name and the full path; a
// failure leaves the folder and the path empty.
void tst_GeneratorMainHandler::openProject()
{
    QFETCH(QString, fileName);
    QFETCH(bool, relative);
    QFETCH(bool, valid);
    QFETCH(bool, result);
    QFETCH(QString, baseName);

    const QString folder = QDir(mDir.path() + "/out").absolutePath();
    // none.pxap is not created, which makes the row "missing" ask for an absent file.
    const QString path = fileName.isEmpty() ? folder + "/none.pxap" : folder + "/" + fileName;
    if (!fileName.isEmpty()) {
        if (valid) {
            ObjectDataBase db;
            QVERIFY(db.createNewDataBase());
            // Stored as "1" on purpose: opening must turn it into "V4", which is checked at the
            // end.
            db.setGeneralSetting("use_core_headers", "1");
            QVERIFY(db.saveDatabase(path));
        } else {
            QVERIFY(TestSupport::writeFile(path, "not a project"));
        }
    }

    GeneratorMainHandler handler(mOutput, nullptr);
    const QString before = QDir::currentPath();
    // A relative name is resolved against the current folder, so it is changed for the call. It is
    // set back before the checks, since a failing one would leave the other tests in the wrong
    // folder.
    QDir::setCurrent(folder);
    const bool opened = handler.openProject(relative ? fileName : path);
    QDir::setCurrent(before);

    QCOMPARE(opened, result);
    if (!result) {
        QVERIFY(handler.outputDirectory().isEmpty());
        QVERIFY(handler.projectFilePath().isEmpty());
        return;
    }
    QCOMPARE(handler.outputDirectory(), folder);
    QCOMPARE(handler.baseName(), baseName);
    // Also for a relative name the handler must report the full path.
    QCOMPARE(handler.projectFilePath(), path);
    // The opened database differs from the stored one: the old value "1" has become "V4", and
    // new_init_structure is set although the file did not contain it.
    QCOMPARE(handler.database()->getGeneralSetting("use_core_headers"), QString("V4"));
    QCOMPARE(handler.database()->getGeneralSetting("new_init_structure"), QString("1"));
}

void tst_GeneratorMainHandler::opensEveryExampleProject_data()
{
    ExampleProjects::addRows();
}

// The console's open takes each project of the repository in each form
// through the one open of a project file.
void tst_GeneratorMainHandler::opensEveryExampleProject()
{
    QFETCH(QString, source);
    QFETCH(QString, suffix);
    // The name is changed for writing and opening the project. The old one is set back before the
    // result is checked, so that a failed open does not affect later tests.
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
    // completeBaseName() keeps dots inside the name, and the suffix picks the form in which the
    // copy is written.
    const QString target = mDir.filePath(QFileInfo(source).completeBaseName() + QLatin1Char('.') + suffix);
    QVERIFY(ExampleProjects::write(source, target, suffix));
    ObjectDataBase reference;
    // The source is opened directly as the reference. The copy must have the same lines after its
    // way through another file form.
    QVERIFY(reference.openDataBase(source, true));

    GeneratorMainHandler handler(mOutput, nullptr);
    const bool opened = handler.openProject(target);
    QCoreApplication::setApplicationName(application);
    // Prints the reason the handler keeps for its last open, so that a failing row says why.
    QVERIFY2(opened, qPrintable(handler.lastOpen().reason));
    QVERIFY(handler.lastOpen().opened());
    QCOMPARE(handler.lastOpen().path, target);
    QCOMPARE(handler.projectFilePath(), target);
    QCOMPARE(handler.database()->getNodes(), reference.getNodes());
}

// No window is needed, but the application object is: the timer and the signals of the runs depend
// on its event handling.
QTEST_GUILESS_MAIN(tst_GeneratorMainHandler)
#include "tst_generatormainhandler.moc"
