// The generation run: line classification, model checks with the error
// log, the running of the generator sequence and the end of the run.

#include "generatormainhandler.h"

#include "abstractgenerator.h"
#include "codewriter.h"
#include "heapretention.h"
#include "ctext.h"
#include "modelchecker.h"
#include "objectdatabase.h"
#include "outputhandlerbase.h"
#include "postgenprocessor.h"
#include "projectsnapshot.h"
#include "scriptbudget.h"
#include "readtransaction.h"
#include "runtrace.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

void GeneratorMainHandler::finish(GeneratorResult result)
{
    HeapRetention::setLean(false);
    mLastResult = result;
    mRunning = false;
    emit finished(result);
}

void GeneratorMainHandler::noteMissing(const QString& what)
{
    mMissingOutputs << what;
}

void GeneratorMainHandler::reportNotAvailable(GeneratorKind kind, const QString& what)
{
    if (mReportedUnavailable.contains(static_cast<int>(kind)))
        return;
    mReportedUnavailable.insert(static_cast<int>(kind));
    log(tr("<b>ERROR - Generation of %1 is not available in this build.</b>").arg(what));
    noteMissing(what);
}

void GeneratorMainHandler::removeOutputFile(const QString& name)
{
    const QString path = mOutputDirectory + name;
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

void GeneratorMainHandler::setModelCheckerFactory(CheckerFactory factory)
{
    mCheckerFactory = std::move(factory);
}

void GeneratorMainHandler::generate(bool continueOnCheckErrors)
{
    if (mRunning) {
        qWarning() << Q_FUNC_INFO << "a generation is already running";
        return;
    }
    mRunning = true;
    RunTrace::mark("run: start");
    mMissingOutputs.clear();
    mReportedUnavailable.clear();
    mCompleted.clear();

    makeOwnDatabase();
    if (!mDatabase) {
        log(tr("ABORT - No project database."));
        finish(OutputFolderNotWritable);
        return;
    }

    // One budget for every script expression of the run, checks included.
    ScriptBudget scripts;
    // The checks and the generators read the project from its snapshot,
    // each table once; their writes keep it current.
    QPointer<ObjectDataBase> database = mDatabase;
    database->attachSnapshot();
    const auto detach = qScopeGuard([database]() {
        RunTrace::mark("run: snapshot detach");
        if (database)
            database->detachSnapshot();
        RunTrace::mark("run: snapshot detached");
    });

    mRunShare = std::make_shared<RunShare>();
    const auto dropShare = qScopeGuard([this]() { mRunShare.reset(); });

    RunState state;
    // Everything up to the end of the checks reads in one transaction; the
    // generators run in worker threads of their own and read in theirs.
    std::optional<ReadTransaction> read(std::in_place, mDatabase.data());
    HeapRetention::setLean(HeapRetention::leanFor(ObjectDataBase::bytesInUse(mDatabase->connection())));
    RunTrace::mark("run: snapshot load");
    const bool loaded = mDatabase->loadSnapshot();
    RunTrace::mark("run: snapshot loaded");
    mOptions = ProjectOptions::read(mDatabase.data());
    RunTrace::mark("run: options read");

    // Line classification; the PGN generator writes the address claim anew.
    for (const ProjectOptions::Line& line : mOptions.lines) {
        if (line.id >= 240)
            continue;
        state.canopen = state.canopen || line.isCANopen();
        state.j1939 = state.j1939 || line.isJ1939();
        state.rawCan = state.rawCan || line.isRawCan();
        if (line.isJ1939())
            mDatabase->deletePGN(line.id, 0xEE00, 0x55);
    }

    for (quint8 node : mDatabase->getNodes()) {
        if (node < 254)
            state.lines << node;
    }
    std::sort(state.lines.begin(), state.lines.end());
    state.multiLine = state.lines.size() > 1;

    for (quint8 line : state.lines)
        mDatabase->cacheAllSubs(line, 0);
    // The display names of the sub-objects, which the checks do not read,
    // are cached beside them when a loaded snapshot holds them.
    std::unique_ptr<QThread> denotations;
    if (loaded && QThread::idealThreadCount() > 1) {
        ObjectDataBase* database = mDatabase.data();
        denotations.reset(QThread::create([database, lines = state.lines]() {
            for (const quint8 line : lines)
                database->cacheAllSubDenotations(line, 0);
            database->releaseThreadConnection();
        }));
        denotations->start();
    } else {
        for (quint8 line : state.lines)
            mDatabase->cacheAllSubDenotations(line, 0);
    }
    // A loaded snapshot left the text cache complete.
    if (!loaded)
        mDatabase->cacheStrings();

    RunTrace::mark("run: checks");
    if (!runChecks(state, continueOnCheckErrors, denotations.get()))
        return;
    RunTrace::mark("run: checks done");
    const int checkedScriptFailures = scripts.failureCount();
    read.reset();

    if (!QFileInfo(mOutputDirectory).isWritable()) {
        log(tr("ABORT - The output folder %1 is not writeable.").arg(mOutputDirectory));
        mDatabase->clearSubCache();
        finish(OutputFolderNotWritable);
        return;
    }

    state.udsBootloader = mOptions.udsBootloader && !state.multiLine;
    // From the snapshot the checks read.
    for (const quint8 line : qAsConst(state.lines)) {
        if (line >= 32 || state.objectVariables)
            break;
        ProjectSnapshot rows;
        if (!mDatabase->getLineRows(line, ProjectSnapshot::Objects, rows))
            continue;
        const ProjectSnapshot::Line& records = rows.line(line);
        for (auto object = records.objects.lowerBound(0x1000); object != records.objects.cend() && !state.objectVariables;
             ++object) {
            for (const auto sub : records.subsOf(object.key())) {
                if (sub->implementation == 2) {
                    state.objectVariables = true;
                    break;
                }
            }
        }
    }

    if (!runSequence(state)) {
        mDatabase->clearSubCache();
        finish(SrdoGenerationFailed);
        return;
    }

    RunTrace::mark("run: sequence done");
    QCoreApplication::processEvents();
    mDatabase->clearSubCache();
    // Failed expressions leave their error texts in the generated names.
    const QList<ScriptBudget::Failure> failures = scripts.failures().mid(checkedScriptFailures);
    for (const ScriptBudget::Failure& failure : failures)
        log(tr("<strong>Error: </strong>The script expression {%1} in '%2' cannot be evaluated: %3")
                .arg(failure.expression, failure.text, failure.error));
    if (!failures.isEmpty())
        noteMissing(tr("names with script expressions"));
    log(tr("Generation finished."));
    runPostGenProcess();
    RunTrace::mark("run: post-generation started");
    finish(mMissingOutputs.isEmpty() ? GenerationFinished : GenerationIncomplete);
}

bool GeneratorMainHandler::writeErrorLog(const QString& path)
{
    const QFileInfo info(path);
    CodeWriter file(info.path(), info.fileName());
    if (file.open()) {
        file.raw(mOutputHandler ? mOutputHandler->getLogging() : QString());
        if (file.commit())
            return true;
    }
    // A folder that cannot be written at all ends the run after the checks.
    if (QFileInfo(mOutputDirectory).isWritable()) {
        log(tr("<b>ERROR - The error log %1 cannot be written.").arg(path) + QLatin1Char(' ') + file.errorText()
            + QStringLiteral("</b>"));
        noteMissing(info.fileName());
    }
    return false;
}

bool GeneratorMainHandler::runChecks(const RunState& state, bool continueOnCheckErrors, QThread* beside)
{
    std::unique_ptr<ModelChecker> ownedChecker = mCheckerFactory ? mCheckerFactory() : nullptr;
    if (!ownedChecker)
        ownedChecker = std::make_unique<ModelChecker>(nullptr);
    ModelChecker& checker = *ownedChecker;
    checker.setOptions(mOptions);
    log(tr("\nCheck of model consistency started"));
    connect(&checker, &ModelChecker::newError, this, &GeneratorMainHandler::handleCheckError);

    bool corrected = false;
    int errors = checker.checkProject(mDatabase.data(), mOutputDirectory);

    static const QList<quint32> stackPgns { 0xEA00, 0xEE00, 0xEC00, 0xEB00, 0xE800, 0x0E00, 0xFED8, 0x2500 };
    const quint8 lineCount = static_cast<quint8>(state.lines.size());

    // The J1939 and raw CAN checks only read, and only the tables of their
    // line and the options: those of the lines without CANopen run beside
    // the CANopen checks, which may correct their lines, and beside each
    // other, each line on a thread of its own with a checker of its own.
    // Their findings are logged at their lines' turn, as they would be.
    struct AsideFindings
    {
        QStringList messages;
        int errors = 0;
    };
    QHash<quint8, int> asideAt;  // line -> its findings and thread
    std::vector<AsideFindings> aside;
    std::vector<std::unique_ptr<QThread>> asideThreads;
    const auto joinAside = qScopeGuard([&asideThreads]() {
        for (const std::unique_ptr<QThread>& thread : asideThreads)
            thread->wait();
    });
    {
        QList<quint8> asideLines;
        bool canopen = false;
        for (const quint8 line : state.lines) {
            const ProjectOptions::Line entry = mOptions.line(line);
            canopen = canopen || entry.isCANopen();
            if (entry.type != ProjectOptions::LineType::None && !entry.isCANopen() && (entry.isJ1939() || entry.isRawCan()))
                asideLines.append(line);
        }
        if ((canopen || asideLines.size() > 1) && !asideLines.isEmpty() && !mCheckerFactory
            && !mDatabase->isQueryBlocked() && QThread::idealThreadCount() > 1) {
            aside.resize(std::size_t(asideLines.size()));
            ObjectDataBase* database = mDatabase.data();
            const ProjectOptions& options = mOptions;
            for (int at = 0; at < asideLines.size(); ++at) {
                const quint8 line = asideLines.at(at);
                asideAt.insert(line, at);
                AsideFindings* findings = &aside[std::size_t(at)];
                asideThreads.emplace_back(QThread::create([findings, line, database, options, lineCount]() {
                    ModelChecker asideChecker(nullptr);
                    asideChecker.setOptions(options);
                    QObject::connect(&asideChecker, &ModelChecker::newError,
                                     [findings](const QString& text) { findings->messages.append(text); });
                    const ProjectOptions::Line entry = options.line(line);
                    if (entry.isJ1939())
                        findings->errors += asideChecker.checkJ1939Line(lineCount, line, database, stackPgns);
                    if (entry.isRawCan())
                        findings->errors += asideChecker.checkRawCanLine(line, database);
                    database->releaseThreadConnection();
                }));
                asideThreads.back()->start();
            }
        }
    }
    // The object checks take the processors that the line checks beside
    // them and the display names leave free, at least one beside this
    // thread: more threads than processors would stretch the longest of
    // those checks, which the run waits for.
    if (!mCheckerFactory && QThread::idealThreadCount() > 1) {
        const int besideThreads = int(asideThreads.size()) + (beside && beside->isRunning() ? 1 : 0);
        checker.setObjectHelpers(std::max(1, QThread::idealThreadCount() - 1 - besideThreads));
    }

    for (quint8 line : state.lines) {
        if (state.multiLine) {
            logRaw(QVariant());
            log(QStringLiteral("<strong>________________________________________ Checking line %1 "
                                  "________________________________________</strong>").arg(line));
        }
        const ProjectOptions::Line entry = mOptions.line(line);
        if (entry.type == ProjectOptions::LineType::None) {
            log(tr("Warning line type not set for line %1.").arg(line));
            continue;
        }
        if (asideAt.contains(line)) {
            const std::size_t at = std::size_t(asideAt.value(line));
            asideThreads[at]->wait();
            const AsideFindings& findings = aside[at];
            for (const QString& message : findings.messages)
                handleCheckError(message);
            errors += findings.errors;
            continue;
        }
        if (entry.isCANopen())
            errors += checker.checkCANopenLine(line, mDatabase.data(), &corrected);
        if (entry.isJ1939())
            errors += checker.checkJ1939Line(lineCount, line, mDatabase.data(), stackPgns);
        if (entry.isRawCan())
            errors += checker.checkRawCanLine(line, mDatabase.data());
    }
    // Nothing runs beside the run once the checks have ended.
    if (beside)
        beside->wait();
    if (corrected)
        emit doneCorrection();

    const QString logPath = errorLogPath(mOutputDirectory);
    const bool logWritten = writeErrorLog(logPath);

    if (errors > 0 && !continueOnCheckErrors) {
        log(tr("ABORT - Check of model consistency finished: failed (%1 errors)").arg(errors));
        mDatabase->clearSubCache();
        finish(ModelCheckFailed);
        return false;
    }

    // The backup holds the log of the latest run that passed the checks.
    const QString backupPath = logPath + QStringLiteral(".bak");
    if (logWritten) {
        QFile::remove(backupPath);
        if (!QFile::rename(logPath, backupPath))
            QFile::remove(logPath);
    }
    log(tr("\nCheck of model consistency finished.\n"));
    return true;
}

void GeneratorMainHandler::configureGenerator(AbstractGenerator* generator, const Step& step) const
{
    if (step.setMultiLine)
        generator->mMultiLine = step.multiLine;
    generator->mHasJ1939 = step.hasJ1939;
    generator->mMultiProtocol = step.multiProtocol;
    generator->setDatabase(mDatabase.data());
    generator->setOptions(mOptions);
    generator->setRunShare(mRunShare);
    generator->setOutputDirectory(mOutputDirectory);
    generator->setBaseName(mBaseName);
    if (step.setNode)
        generator->setNode(step.line);
    if (!step.fileNameSuffix.isEmpty())
        generator->setFileNameSuffix(step.fileNameSuffix);
}

QString GeneratorMainHandler::aheadKey(const Step& step)
{
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
        .arg(int(step.request.kind))
        .arg(step.line)
        .arg(step.setNode)
        .arg(step.fileNameSuffix, step.request.edsVariant)
        .arg(step.request.classical)
        .arg(step.request.cia510SdoServer);
}

int GeneratorMainHandler::runningAhead() const
{
    int running = 0;
    for (const AbstractGenerator* generator : mAhead)
        running += generator->isRunning() ? 1 : 0;
    return running;
}

void GeneratorMainHandler::startAhead()
{
    if (mAheadHeld)
        return;
    const int free = mAheadLimit - runningAhead();
    if (free <= 0)
        return;
    // Behind a step whose start writes the address claim only the steps
    // that read no claim may start; a step that must come first stops all.
    // A step started ahead that writes the claim at its turn holds back
    // those behind it until then (the steps in front of it end before it).
    int heldFrom = std::numeric_limits<int>::max();
    for (const int place : qAsConst(mTurnWrites))
        heldFrom = std::min(heldFrom, place);
    bool claimWriterAhead = false;
    bool startWriterAhead = false;
    QList<int> ready;
    for (int i = 0; i < mAheadQueue.size(); ++i) {
        const Step& step = mAheadQueue.at(i);
        if (step.barrier || step.action || !step.mayRunAhead)
            break;
        claimWriterAhead = claimWriterAhead || step.place > heldFrom;
        if (step.startWritesAtTurn) {
            claimWriterAhead = true;
            ready << i;
            continue;
        }
        if (step.writesOnStart) {
            claimWriterAhead = startWriterAhead = true;
            continue;
        }
        if (claimWriterAhead && !step.readsNoClaim
            && (startWriterAhead || !step.claimSettled || !step.claimSettled()))
            continue;
        ready << i;
    }
    // The longest jobs take the free slots first, so that none of them
    // waits for a slot behind shorter ones and ends last; they start
    // longest first, equal ones in the order of the sequence.
    std::stable_sort(ready.begin(), ready.end(),
                     [this](int a, int b) { return mAheadQueue.at(a).cost > mAheadQueue.at(b).cost; });
    if (ready.size() > free)
        ready.resize(free);
    // Taken out of the queue from its end, so that the places of the others
    // stay as they were.
    QList<int> fromTheEnd = ready;
    std::sort(fromTheEnd.begin(), fromTheEnd.end(), std::greater<int>());
    QHash<int, Step> chosen;
    for (const int at : qAsConst(fromTheEnd))
        chosen.insert(at, mAheadQueue.takeAt(at));
    for (const int at : qAsConst(ready)) {
        Step step = chosen.take(at);
        if (!startAheadOf(step) && step.startWritesAtTurn) {
            // It starts in its turn and writes then.
            step.startWritesAtTurn = false;
            const auto place = std::lower_bound(mAheadQueue.begin(), mAheadQueue.end(), step.place,
                                                [](const Step& queued, int value) { return queued.place < value; });
            mAheadQueue.insert(place, step);
        }
    }
}

bool GeneratorMainHandler::startAheadOf(const Step& step)
{
    const GeneratorFamily family = GeneratorRegistry::family(step.request.kind);
    AbstractGenerator* generator = family.create ? family.create(step.request) : nullptr;
    if (!generator)
        return false;
    configureGenerator(generator, step);
    // What would be reported is left to the step's turn, which finds
    // no generator started and goes the serial way.
    if ((family.prepare && !family.prepare(generator)) || !generator->checkOutputWritable()
        || (step.startWritesAtTurn && !generator->deferStartWrites()) || generator->start() != 0) {
        if (generator->mThread)
            releaseGenerator(generator);
        else
            delete generator;
        return false;
    }
    mAhead.insert(aheadKey(step), generator);
    if (step.startWritesAtTurn)
        mTurnWrites.insert(aheadKey(step), step.place);
    // Its end frees a slot for the next one waiting, whichever turn is on.
    connect(generator->mThread.data(), &QThread::finished, this, &GeneratorMainHandler::startAhead, Qt::QueuedConnection);
    return true;
}

void GeneratorMainHandler::dropAhead()
{
    mAheadQueue.clear();
    mTurnWrites.clear();
    for (AbstractGenerator* generator : qAsConst(mAhead)) {
        generator->abort();
        if (QThread* thread = generator->mThread.data()) {
            while (!thread->wait(20))
                QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        mCompleted.remove(generator);
        delete generator;
    }
    mAhead.clear();
}

namespace {

// The CPU time of a job per row it reads, in microseconds, as measured on
// a large three-line project: a whole-project job reads every line, the
// others the line they are made for. Kinds not listed count one
// microsecond per row of their line.
struct JobCost
{
    GeneratorKind kind;
    bool wholeProject;
    double perRow;
};

constexpr JobCost kJobCosts[] = {
    {GeneratorKind::ExtDecl, true, 2.0},        {GeneratorKind::MultiPro, true, 1.6},
    {GeneratorKind::ObjDict, true, 1.6},        {GeneratorKind::Pgn, true, 1.6},
    {GeneratorKind::Indices, true, 1.5},        {GeneratorKind::VobjDict, true, 0.5},
    {GeneratorKind::Srdo, true, 0.5},           {GeneratorKind::Sdm, true, 0.5},
    {GeneratorKind::Define, true, 0.3},         {GeneratorKind::Indication, true, 0.07},
    {GeneratorKind::Dbc, false, 5.5},           {GeneratorKind::RawCanDbc, false, 4.7},
    {GeneratorKind::J1939TextDoc, false, 2.5},  {GeneratorKind::Html, false, 1.45},
    {GeneratorKind::RawCanTextDoc, false, 1.3}, {GeneratorKind::J1939Html, false, 1.2},
    {GeneratorKind::Csv, false, 1.0},           {GeneratorKind::Icsv, false, 1.0},
    {GeneratorKind::Eds, false, 0.8},           {GeneratorKind::TextDoc, false, 0.65},
};

} // namespace

double GeneratorMainHandler::expectedCost(const Step& step, const QHash<quint8, int>& lineRows)
{
    const auto found = std::find_if(std::cbegin(kJobCosts), std::cend(kJobCosts),
                                    [&step](const JobCost& cost) { return cost.kind == step.request.kind; });
    const bool known = found != std::cend(kJobCosts);
    qint64 rows = 0;
    if (known && found->wholeProject) {
        for (const int lineRowCount : lineRows)
            rows += lineRowCount;
    } else {
        rows = lineRows.value(step.line);
    }
    return (known ? found->perRow : 1.0) * double(rows);
}

bool GeneratorMainHandler::runStretch(const QList<Step>& steps)
{
    QHash<quint8, int> lineRows;
    for (const quint8 line : mDatabase->getNodes()) {
        if (line < 254)
            lineRows.insert(line, mDatabase->snapshotRowCount(line));
    }
    mAheadQueue.clear();
    for (int i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        if (step.mayRunAhead || step.barrier || step.exclusive || step.action) {
            mAheadQueue.append(step);
            mAheadQueue.last().place = i;
            mAheadQueue.last().cost = expectedCost(step, lineRows);
        }
    }
    // Started before any job of the stretch reads the project; when that
    // fails, it waits for its turn as its start demands.
    for (const Step& step : steps) {
        if (!step.startsFirst || runningAhead() >= mAheadLimit || !startAheadOf(step))
            continue;
        const QString key = aheadKey(step);
        mAheadQueue.erase(std::remove_if(mAheadQueue.begin(), mAheadQueue.end(),
                                         [&key](const Step& queued) { return !queued.action && aheadKey(queued) == key; }),
                          mAheadQueue.end());
    }
    startAhead();
    bool whole = true;
    for (int i = 0; i < steps.size() && whole; ++i) {
        const Step& step = steps.at(i);
        if (step.action) {
            // The queue holds every action in order: this one is its head.
            if (!mAheadQueue.isEmpty() && mAheadQueue.first().action)
                mAheadQueue.removeFirst();
            step.action();
            startAhead();
        } else {
            std::function<void(AbstractGenerator*)> finished;
            if (step.finished)
                finished = [&whole, &step](AbstractGenerator* generator) { whole = step.finished(generator); };
            runStep(step, finished);
            if (whole)
                startAhead();
        }
        if (step.eventsAfter)
            QCoreApplication::processEvents();
    }
    dropAhead();
    return whole;
}

GeneratorMainHandler::StepOutcome GeneratorMainHandler::runStep(const Step& step, const std::function<void(AbstractGenerator*)>& finished)
{
    AbstractGenerator* generator = nullptr;
    const QString key = aheadKey(step);
    if (step.mayRunAhead)
        generator = mAhead.take(key);
    // Not started yet: it runs now, in its turn.
    mAheadQueue.erase(std::remove_if(mAheadQueue.begin(), mAheadQueue.end(),
                                     [&key](const Step& queued) { return !queued.action && aheadKey(queued) == key; }),
                      mAheadQueue.end());
    const bool ranAhead = generator != nullptr;
    // Nothing after an exclusive step starts while it runs, also not when
    // a job ahead ends meanwhile.
    const bool held = mAheadHeld;
    mAheadHeld = held || step.exclusive;
    const auto release = qScopeGuard([this, held]() { mAheadHeld = held; });
    // Steps whose turn has come leave the way free for what follows them.
    const auto freeTheWay = [this, &step]() {
        if (!step.exclusive)
            startAhead();
    };
    if (!ranAhead) {
        const GeneratorFamily family = GeneratorRegistry::family(step.request.kind);
        generator = family.create ? family.create(step.request) : nullptr;
        if (!generator) {
            reportNotAvailable(step.request.kind, GeneratorRegistry::outputName(step.request.kind));
            startAhead();
            return StepOutcome::NotAvailable;
        }
        configureGenerator(generator, step);

        if (family.prepare && !family.prepare(generator)) {
            delete generator;
            startAhead();
            return StepOutcome::NothingToDo;
        }

        if (!generator->checkOutputWritable()) {
            log(step.notWritableMessage);
            noteMissing(GeneratorRegistry::outputName(step.request.kind));
            delete generator;
            startAhead();
            return StepOutcome::NotWritable;
        }

        connect(generator, &AbstractGenerator::progress, this, &GeneratorMainHandler::generatorProgress);
        const int started = generator->start();
        if (started != 0) {
            const QString name = generator->objectName().isEmpty() ? GeneratorRegistry::outputName(step.request.kind) : generator->objectName();
            log(tr("<b>ERROR - Generation of %1 failed.").arg(name) + QLatin1Char(' ')
                + tr("The generator could not be started (%1).").arg(started) + QStringLiteral("</b>"));
            noteMissing(name);
            releaseGenerator(generator);
            startAhead();
            return StepOutcome::Failed;
        }
        // Once a start that writes the project is done, what follows it may run ahead.
        freeTheWay();
    } else {
        if (mTurnWrites.remove(key))
            generator->makeDeferredStartWrites();
        // Its slot is free while its turn waits for it.
        freeTheWay();
    }
    log(step.startedMessage);
    RunTrace::mark("turn", generator->objectName());
    if (step.eventsBeforeWait)
        QCoreApplication::processEvents();
    generator->waitForFinished();
    RunTrace::mark("turn done", generator->objectName());
    if (ranAhead) {
        // Its end is logged now, where the sequence would have logged it.
        if (QThread* thread = generator->mThread.data()) {
            while (!thread->wait(20))
                QCoreApplication::processEvents();
        }
        if (!generator->isRunning())
            noteGeneratorEnd(generator);
    }
    // A slot for the next generator waiting to run ahead; after an
    // exclusive step the stretch decides once the step has been seen.
    if (!step.exclusive)
        startAhead();

    for (const QString& what : generator->leftOut()) {
        log(tr("<b>ERROR - Generation of %1 is not available in this build.</b>").arg(what));
        noteMissing(what);
    }
    for (const QString& text : generator->warnings())
        log(tr("<b>Warning: %1</b>").arg(text));
    const bool failed = generator->hasGeneratorError();
    releaseGenerator(generator, finished);
    return failed ? StepOutcome::Failed : StepOutcome::Finished;
}

void GeneratorMainHandler::releaseGenerator(AbstractGenerator* generator, const std::function<void(AbstractGenerator*)>& last)
{
    if (!generator)
        return;
    if (QThread* thread = generator->mThread.data()) {
        while (!thread->wait(20))
            QCoreApplication::processEvents();
    }
    // The job's last progress is queued to this object; handle it while the
    // generator still exists.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (generator->mThread && !mCompleted.contains(generator)) {
        const QString name = generator->objectName();
        log(tr("<b>ERROR - Generation of %1 failed.").arg(name) + QLatin1Char(' ')
            + tr("The generator ended without reporting its end.") + QStringLiteral("</b>"));
        noteMissing(name);
    }
    mCompleted.remove(generator);
    if (last)
        last(generator);
    delete generator;
}
