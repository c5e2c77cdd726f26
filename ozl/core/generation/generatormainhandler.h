#pragma once

#include "generatorregistry.h"
#include "projectopener.h"
#include "projectoptions.h"
#include "runshare.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AbstractGenerator;
class ModelChecker;
class QThread;
class ObjectDataBase;
class OutputHandlerBase;
class PostGenProcessor;
class PostGenProgressHandler;

// Generates all output files of one project: classifies its CAN lines,
// runs the model checks and writes the error log, runs the generators of
// every protocol family in their fixed order, makes the C++ copies and
// starts the post-generation processing. Both programs generate through it.
class GeneratorMainHandler : public QObject
{
    Q_OBJECT

public:
    enum GeneratorResult : int {
        GenerationFinished = 0,
        // The run went to its end, but some output was not written: a
        // generator failed, could not write its file or is not part of this
        // build.
        GenerationIncomplete = 1,
        ModelCheckFailed = 2,
        OutputFolderNotWritable = 3,
        SrdoGenerationFailed = 4
    };
    Q_ENUM(GeneratorResult)

    GeneratorMainHandler(OutputHandlerBase* outputHandler, PostGenProgressHandler* progressHandler, QObject* parent = nullptr);
    ~GeneratorMainHandler() override;

    void setProjectData(QPointer<ObjectDataBase> database, QString outputDirectory, QString baseName);
    void setSkipEdsCheck(bool skip);
    void setHideProgress(bool hide);
    void setSpecialVirtualObjects(bool special);
    void setGenerateSrdo(bool generate);
    // Whether the post-generation command stored in the project may run
    // (off by default; the GUI allows it, the console program on request).
    // refusal: what the log says when the project's command is not run.
    void setAllowProjectPostGenCommand(bool allow, const QString& refusal = QString());

    // Creates the checker of each run (a plain ModelChecker by default).
    using CheckerFactory = std::function<std::unique_ptr<ModelChecker>()>;
    void setModelCheckerFactory(CheckerFactory factory);

    // Runs the whole generation; the outcome is finished(result).
    void generate(bool continueOnCheckErrors);

    QStringList collectEdsDefines(quint8 line);
    void runPostGenProcess();

    ObjectDataBase* database() const;
    // The database that openProject() opens into, as it is: unlike
    // database(), it does not give the own database its empty project.
    ObjectDataBase* databaseToOpen() const { return mDatabase ? mDatabase.data() : mOwnDatabase; }
    QString outputDirectory() const;
    QString baseName() const;
    QString projectFilePath() const;
    // The processor of the post-generation phase (created on first use).
    PostGenProcessor* postGenProcessor();

    // Result of the last run, and the outputs it did not write.
    GeneratorResult lastResult() const;
    QStringList missingOutputs() const;

    // "/__pxaerrorlog.txt" in the output folder.
    static QString errorLogPath(const QString& outputDirectory);

    // What the last openProject() found: why it failed, whether the file
    // was changed outside the tool.
    const ProjectOpener::Result& lastOpen() const;

signals:
    void finished(GeneratorMainHandler::GeneratorResult result);
    void doneCorrection();
    // A generator of the run has ended (its end is logged), written or failed.
    void generatorEnded(const QString& name);

public slots:
    bool openProject(QString filePath);
    void handleCheckError(QString errorString);
    void generatorProgress(quint8 progress);

private:
    struct RunState
    {
        QList<quint8> lines;
        bool multiLine = false;
        bool canopen = false;
        bool j1939 = false;
        bool rawCan = false;
        bool udsBootloader = false;
        // A sub-object of the object dictionary is an application variable,
        // which gen_extern_decl.h declares.
        bool objectVariables = false;
    };

    // One generator of the sequence.
    struct Step
    {
        GeneratorRequest request;
        bool setMultiLine = false;
        bool multiLine = false;
        bool setNode = true;
        quint8 line = 0;
        bool hasJ1939 = false;       // gen_define.h generators
        bool multiProtocol = false;  // gen_define.h generators
        QString fileNameSuffix;
        QString startedMessage;
        QString notWritableMessage;
        bool eventsBeforeWait = false;
        bool eventsAfter = false;
        // The step reads the project only and writes files no other step
        // of its stretch writes: it may run ahead of its turn.
        bool mayRunAhead = false;
        // Its generator's start() writes the project: it starts in its turn,
        // and no later step of the stretch starts before it.
        bool writesOnStart = false;
        // Its start writes nothing the steps before it see: the stretch
        // starts it before any other step.
        bool startsFirst = false;
        // Its start writes only what its generator's job reads from records
        // of its own (deferStartWrites()): started ahead, it makes those
        // writes at its turn, and until then no later step that reads the
        // claim starts.
        bool startWritesAtTurn = false;
        // It reads no PGN 60928 "Address Claiming": it may start before
        // the steps ahead of it whose start writes that claim.
        bool readsNoClaim = false;
        // It reads the claim in its start() only: it may start before the
        // steps ahead of it that write the claim anew at their turn once
        // this returns true (what they write is there already), though not
        // before a step whose start writes the claim.
        std::function<bool()> claimSettled;
        // No later step of the stretch starts before its turn (it writes or
        // removes what later steps read or write).
        bool barrier = false;
        // No later step of the stretch starts before it has ended.
        bool exclusive = false;
        // Runs at its turn instead of a generator; always a barrier.
        std::function<void()> action;
        // Sees the generator after its job has ended; false ends the stretch.
        std::function<bool(AbstractGenerator*)> finished;
        // Its place in the stretch, while it waits to run ahead.
        int place = -1;
        // What its job is expected to take, by the rows it reads: the
        // longest jobs start ahead first.
        double cost = 0;
    };

    enum class StepOutcome { Finished, Failed, NotWritable, NotAvailable, NothingToDo };

    void log(const QString& message);
    void logRaw(const QVariant& text);
    void finish(GeneratorResult result);

    // The options of the project, read once per run.
    ProjectOptions mOptions;
    // What the run's jobs make once for all of them.
    std::shared_ptr<RunShare> mRunShare;

    // The model checks; `beside` (may be null), a thread that runs beside
    // them, has ended when the checks of the lines have.
    bool runChecks(const RunState& state, bool continueOnCheckErrors, QThread* beside = nullptr);
    // Writes the messages so far as the error log; false, reported and
    // counted as a missing output, when it cannot be written.
    bool writeErrorLog(const QString& path);
    // The generator sequence; false when the run has ended early.
    bool runSequence(const RunState& state);
    // The sequence as it is built: the opening stretch and the rest.
    struct Sequence
    {
        explicit Sequence(const RunState& runState)
            : state(runState)
        {
        }
        const RunState& state;
        QList<Step> opening;
        QList<Step> rest;
        int canopenLines = 0;
        // Raw CAN lines, or CANopen beside J1939: gen_mp.c is written.
        bool mixed = false;
        // gen_mp.c starts before every other step of the opening.
        bool claimFirst = false;
    };
    Step lineStep(const Sequence& sequence, GeneratorKind kind, bool setMultiLine, quint8 line, const QString& started,
                  const QString& notWritable) const;
    static Step actionStep(std::function<void()> run);
    // The line has one protocol only.
    bool onlyProtocol(quint8 line) const;
    bool claimComesFirst(const Sequence& sequence) const;
    void addOpeningDocuments(Sequence& sequence) const;
    void runObjectDictionary(Sequence& sequence);
    void addMultiProtocolOpening(Sequence& sequence) const;
    void addJ1939DbcFiles(Sequence& sequence) const;
    void addSrdo(Sequence& sequence);
    void addDefine(Sequence& sequence);
    void addJ1939Files(Sequence& sequence);
    void addDeclarations(Sequence& sequence) const;
    void addCANopenFiles(Sequence& sequence);
    bool runRest(Sequence& sequence);
    void writeCppCopies();
    // Runs one generator; `finished` sees it after its job has ended.
    StepOutcome runStep(const Step& step, const std::function<void(AbstractGenerator*)>& finished = {});
    // Waits until the worker thread has ended and the generator's last
    // progress has been handled, shows it to `last`, then deletes it.
    void releaseGenerator(AbstractGenerator* generator, const std::function<void(AbstractGenerator*)>& last = {});
    // The EDS files of a CANopen line, one per variant (and its classical
    // twin on CAN FD), and the safety file.
    QList<Step> edsSteps(bool multiLine, quint8 line, const QStringList& variants) const;
    Step sdmStep() const;
    // The sets every step's generator gets.
    void configureGenerator(AbstractGenerator* generator, const Step& step) const;
    // Logs the end of a generator's job (its progress(100)), once.
    void noteGeneratorEnd(AbstractGenerator* generator);
    // Runs `steps` in their order; those that may run ahead are started on
    // worker threads beforehand, at most mAheadLimit at a time, and each is
    // taken up, logged and reported at its turn as if it ran then. False
    // when a step's `finished` ended the stretch early.
    bool runStretch(const QList<Step>& steps);
    void startAhead();
    // Generators started ahead whose jobs have not ended yet.
    int runningAhead() const;
    // Starts the step's generator ahead; false when it was not started.
    bool startAheadOf(const Step& step);
    // Ends the generators still running ahead without reporting them.
    void dropAhead();
    static QString aheadKey(const Step& step);
    // The expected cost of a step's job, from the rows of the lines it
    // reads (`lineRows`: line -> rows of its snapshot).
    static double expectedCost(const Step& step, const QHash<quint8, int>& lineRows);
    // Steps of the stretch not yet started ahead, and generators running ahead.
    QList<Step> mAheadQueue;
    QHash<QString, AbstractGenerator*> mAhead;
    // An exclusive step runs: nothing starts ahead.
    bool mAheadHeld = false;
    // Generators started ahead whose start writes wait for their turn, with
    // their places in the stretch.
    QHash<QString, int> mTurnWrites;
    void reportNotAvailable(GeneratorKind kind, const QString& what);
    void noteMissing(const QString& what);
    void removeOutputFile(const QString& name);

public:
    bool mSkipEdsCheck = false;
    bool mHideProgress = false;
    QPointer<ObjectDataBase> mDatabase;
    QString mOutputDirectory;
    QString mBaseName;
    QString mProjectFilePath;
    bool mSpecialVirtualObjects = false;
    bool mGenerateSrdo = true;
    // Generators that may run ahead of their turn at one time (0: none, the
    // sequence runs one generator after another).
    int mAheadLimit = defaultAheadLimit();
    static int defaultAheadLimit();
    OutputHandlerBase* mOutputHandler = nullptr;
    QPointer<PostGenProcessor> mPostGenProcessor;
    QPointer<PostGenProgressHandler> mProgressHandler;

private:
    ObjectDataBase* mOwnDatabase = nullptr;
    // The own database gets its empty project on first use: a run that
    // opens a project (or only prints help) never needs it.
    mutable bool mOwnDatabaseMade = false;
    void makeOwnDatabase() const;
    CheckerFactory mCheckerFactory;
    bool mAllowProjectPostGenCommand = false;
    QString mProjectPostGenRefusal;
    bool mRunning = false;
    GeneratorResult mLastResult = GenerationFinished;
    ProjectOpener::Result mLastOpen;
    QStringList mMissingOutputs;
    QSet<int> mReportedUnavailable;
    // Generators whose progress(100) has been handled in this run.
    QSet<AbstractGenerator*> mCompleted;
};

