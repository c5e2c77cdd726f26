// The generation run: line classification, model checks with the error
// log, the generator sequence and the end of the run.

#include "generatormainhandler.h"

#include "abstractgenerator.h"
#include "addressclaim.h"
#include "codewriter.h"
#include "cppoutputconverter.h"
#include "ctext.h"
#include "modelchecker.h"
#include "objectdatabase.h"
#include "outputhandlerbase.h"
#include "postgenprocessor.h"
#include "scriptbudget.h"
#include "readtransaction.h"
#include "runtrace.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <optional>

void GeneratorMainHandler::finish(GeneratorResult result)
{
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

    RunState state;
    // Everything up to the end of the checks reads in one transaction; the
    // generators run in worker threads of their own and read in theirs.
    std::optional<ReadTransaction> read(std::in_place, mDatabase.data());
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

    for (quint8 line : state.lines) {
        mDatabase->cacheAllSubs(line, 0);
        mDatabase->cacheAllSubDenotations(line, 0);
    }
    // A loaded snapshot left the text cache complete.
    if (!loaded)
        mDatabase->cacheStrings();

    RunTrace::mark("run: checks");
    if (!runChecks(state, continueOnCheckErrors))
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
    for (const quint8 line : qAsConst(state.lines)) {
        if (line >= 32 || state.objectVariables)
            break;
        for (const ObjectDataBase::IndexSubIndex& sub :
             mDatabase->getSubIndicesWhere(line, QStringLiteral("implementation"), QStringLiteral("2"))) {
            if (sub.first >= 0x1000) {
                state.objectVariables = true;
                break;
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

bool GeneratorMainHandler::runChecks(const RunState& state, bool continueOnCheckErrors)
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
        if (entry.isCANopen())
            errors += checker.checkCANopenLine(line, mDatabase.data(), &corrected);
        if (entry.isJ1939())
            errors += checker.checkJ1939Line(lineCount, line, mDatabase.data(), stackPgns);
        if (entry.isRawCan())
            errors += checker.checkRawCanLine(line, mDatabase.data());
    }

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
    // Behind a step whose start writes the address claim only the steps
    // that read no claim may start; a step that must come first stops all.
    // A step started ahead that writes the claim at its turn holds them back
    // until then.
    bool claimWriterAhead = !mTurnWrites.isEmpty();
    for (int i = 0; i < mAheadQueue.size() && runningAhead() < mAheadLimit;) {
        const Step& step = mAheadQueue.at(i);
        if (step.barrier || step.action || !step.mayRunAhead)
            return;
        if (step.startWritesAtTurn) {
            claimWriterAhead = true;
            Step taken = mAheadQueue.takeAt(i);
            if (!startAheadOf(taken)) {
                // It starts in its turn and writes then.
                taken.startWritesAtTurn = false;
                mAheadQueue.insert(i++, taken);
            }
            continue;
        }
        if (step.writesOnStart || (claimWriterAhead && !step.readsNoClaim)) {
            claimWriterAhead = true;
            ++i;
            continue;
        }
        startAheadOf(mAheadQueue.takeAt(i));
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
        mTurnWrites.insert(aheadKey(step));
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

bool GeneratorMainHandler::runStretch(const QList<Step>& steps)
{
    mAheadQueue.clear();
    for (const Step& step : steps) {
        if (step.mayRunAhead || step.barrier || step.exclusive || step.action)
            mAheadQueue.append(step);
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
    } else if (mTurnWrites.remove(key)) {
        generator->makeDeferredStartWrites();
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

bool GeneratorMainHandler::runSequence(const RunState& state)
{
    const QString& folder = mOutputDirectory;
    const QString& base = mBaseName;

    auto perLine = [&](GeneratorKind kind, bool multiLine, quint8 line, const QString& started, const QString& notWritable) {
        Step step;
        step.request.kind = kind;
        step.request.v4 = mOptions.isV4();
        step.setMultiLine = multiLine;
        step.multiLine = state.multiLine;
        step.line = line;
        step.startedMessage = started;
        step.notWritableMessage = notWritable;
        return step;
    };

    // A line of one protocol writes documents no other line writes; the
    // HTML documents of CANopen lines set the database's description line,
    // so they run ahead only when there is one of them.
    int canopenLines = 0;
    for (quint8 line : state.lines)
        canopenLines += mOptions.line(line).isCANopen() ? 1 : 0;
    const auto onlyProtocol = [&](quint8 line) {
        const ProjectOptions::Line entry = mOptions.line(line);
        return int(entry.isCANopen()) + int(entry.isJ1939()) + int(entry.isRawCan()) == 1;
    };
    // The opening stretch reads the project only, each step writing files
    // of its own, but for the multi-protocol file, whose start writes the
    // address claim; the J1939 DBC file, which writes it anew, comes after.
    QList<Step> opening;

    const bool mixed = state.rawCan || (state.canopen && state.j1939);
    // gen_mp.c's start writes the address claim into lines that have none;
    // started before the other steps, it lets gen_indices.h run beside it,
    // which leaves out the claim written after its view. Only where the
    // claim is new on every line and no other step before it reads PGNs.
    bool claimFirst = mixed && mAheadLimit > 0;
    for (quint8 line : state.lines) {
        const ProjectOptions::Line entry = mOptions.line(line);
        if ((entry.isCANopen() && !onlyProtocol(line))
            || mDatabase->getPGNs(line, ObjectDataBase::DirectionTransmit, false).contains(AddressClaim::Pgn))
            claimFirst = false;
    }

    // A1
    if ((state.canopen || state.j1939 || state.rawCan) && !state.udsBootloader) {
        Step step = perLine(GeneratorKind::Indices, true, 0, tr("Generation of gen_indices.h in %1 started").arg(folder),
                            tr("The file in gen_indices.h in %1 is not writable").arg(folder));
        step.request.lineList = state.lines;
        if (claimFirst)
            step.request.claimlessLines = state.lines;
        step.setNode = false;
        step.mayRunAhead = true;
        opening << step;
    }

    if (state.canopen) {
        // B1, B2
        for (quint8 line : state.lines) {
            if (!mOptions.line(line).isCANopen())
                continue;
            Step step = perLine(GeneratorKind::TextDoc, true, line,
                                tr("Generation of textual object dictionary documentation in %1 started").arg(folder),
                                tr("The file in %2_doc.txt in %1 is not writable").arg(folder, base));
            step.mayRunAhead = onlyProtocol(line);
            opening << step;
        }
        for (quint8 line : state.lines) {
            const ProjectOptions::Line entry = mOptions.line(line);
            if (!entry.isCANopen())
                continue;
            Step step = perLine(GeneratorKind::Html, true, line,
                                tr("Generation of HTML object dictionary documentation in %1 started").arg(folder),
                                tr("The file in %2.html in %1 is not writable").arg(folder, base));
            if (entry.isJ1939() || entry.isRawCan())
                step.fileNameSuffix = QStringLiteral("_co");
            step.eventsAfter = true;
            step.mayRunAhead = onlyProtocol(line) && canopenLines == 1;
            opening << step;
        }
    }

    if (state.canopen && !state.j1939 && !state.rawCan) {
        // B3
        const bool compact = mOptions.compactArrayDescription;
        Step objdict = perLine(GeneratorKind::ObjDict, false, 0, tr("Generation of gen_objdict.c in %1 started").arg(folder),
                               tr("The file gen_objdict.c in %1 is not writable").arg(folder));
        objdict.request.compactArrayDescription = compact;
        objdict.eventsAfter = true;
        objdict.mayRunAhead = true;
        opening << objdict;
        runStretch(opening);

        // B4
        Step vobjdict = perLine(GeneratorKind::VobjDict, false, 0, tr("Generation of gen_vobjdict.c in %1 started").arg(folder),
                                tr("The file gen_vobjdict.c in %1 is not writable").arg(folder));
        vobjdict.request.compactArrayDescription = mOptions.compactArrayDescription;
        vobjdict.request.specialVirtualObjects = mSpecialVirtualObjects;
        if (runStep(vobjdict) == StepOutcome::NothingToDo)
            removeOutputFile(QStringLiteral("/gen_vobjdict.c"));
        QCoreApplication::processEvents();
    } else if (mixed) {
        // C1
        Step multiPro = perLine(GeneratorKind::MultiPro, false, 0, tr("Generation of gen_mp.c in %1 started").arg(folder),
                                tr("The file gen_mp.c in %1 is not writable").arg(folder));
        // Its start writes the address claim, which the J1939 documents read.
        multiPro.mayRunAhead = true;
        multiPro.writesOnStart = true;
        multiPro.startsFirst = claimFirst;
        opening << multiPro;
        // C2
        for (quint8 line : state.lines) {
            const ProjectOptions::Line entry = mOptions.line(line);
            if (entry.isJ1939()) {
                Step step = perLine(GeneratorKind::J1939TextDoc, true, line,
                                    tr("Generation of textual PGN documentation in %1 started").arg(folder),
                                    tr("The file in %2_doc.txt in %1 is not writable").arg(folder, base));
                step.mayRunAhead = onlyProtocol(line);
                opening << step;
            }
            if (entry.isRawCan()) {
                Step text = perLine(GeneratorKind::RawCanTextDoc, true, line,
                                    tr("Generation of raw CAN text documentation in %1 started").arg(folder),
                                    tr("The file %2_doc.txt in %1 is not writable").arg(folder, base));
                text.mayRunAhead = onlyProtocol(line);
                opening << text;
                Step dbc = perLine(GeneratorKind::RawCanDbc, true, line, tr("Generation of raw CAN DBC file in %1 started").arg(folder),
                                   tr("The file %2.dbc in %1 is not writable").arg(folder, base));
                dbc.mayRunAhead = onlyProtocol(line);
                opening << dbc;
            }
        }
        // C3
        for (quint8 line : state.lines) {
            const ProjectOptions::Line entry = mOptions.line(line);
            if (!entry.isJ1939())
                continue;
            Step step = perLine(GeneratorKind::J1939Html, true, line, tr("Generation of HTML pgn documentation in %1 started").arg(folder),
                                tr("The file in %2.html in %1 is not writable").arg(folder, base));
            if (entry.isCANopen() || entry.isRawCan())
                step.fileNameSuffix = QStringLiteral("_j1939");
            step.eventsAfter = true;
            step.mayRunAhead = onlyProtocol(line);
            opening << step;
        }
        // The opening runs as one stretch with the rest, whose steps that
        // read no address claim start beside it.
    } else {
        runStretch(opening);
    }

    // The rest of the sequence is one stretch: the steps that read the
    // project only and write files of their own run ahead; the address
    // claim writers start in their turn; the safety generators and the
    // file actions run alone in theirs.
    QList<Step> rest;
    const auto action = [](std::function<void()> run) {
        Step step;
        step.action = std::move(run);
        return step;
    };
    // The DBC files of the J1939 lines; each writes the address claim anew
    // at its turn, which its job, started ahead, reads from its own records.
    const auto addDbcFiles = [&]() {
        for (quint8 line : state.lines) {
            if (!mOptions.line(line).isJ1939())
                continue;
            Step dbc = perLine(GeneratorKind::Dbc, true, line, tr("Generation of DBC_file in %1 started").arg(folder),
                               tr("The file %2.dbc in %1 is not writable").arg(folder, base));
            dbc.mayRunAhead = true;
            dbc.writesOnStart = true;
            dbc.startWritesAtTurn = true;
            dbc.eventsAfter = true;
            rest << dbc;
        }
    };

    if (mixed) {
        // C4
        addDbcFiles();
    }

    // D0
    if (!rest.isEmpty())
        rest.last().eventsAfter = true;

    // D1
    int srdoObjects = 0;
    for (quint8 line : state.lines)
        srdoObjects += mDatabase->getIndices(line, 0x1301, 0x137F).size();
    if (srdoObjects != 0 && mGenerateSrdo) {
        Step step = perLine(GeneratorKind::Srdo, false, 0, tr("Generation of gen_srdo.c in %1 started").arg(folder),
                            tr("The file gen_srdo.c in %1 is not writable").arg(folder));
        step.request.staticSrdoData = mOptions.staticSrdoData;
        // Its failure ends the run: nothing after it has started then.
        step.barrier = true;
        step.exclusive = true;
        step.eventsAfter = true;
        step.finished = [this](AbstractGenerator* generator) {
            if (!generator->hasGeneratorError())
                return true;
            log(generator->generatorErrorText());
            return false;
        };
        rest << step;
    }

    // D2
    {
        Step step = perLine(GeneratorKind::Define, false, 0, tr("Generation of gen_define.h in %1 started").arg(folder),
                            tr("The file gen_define.h in %1 is not writable").arg(folder));
        step.hasJ1939 = state.j1939;
        step.multiProtocol = mixed;
        step.mayRunAhead = true;
        const GeneratorFamily family = GeneratorRegistry::family(GeneratorKind::Define);
        step.finished = [this, family](AbstractGenerator* generator) {
            const QString userSection = family.userSection ? family.userSection(generator).trimmed() : QString();
            if (!userSection.isEmpty())
                log(tr("gen_define.h contains user section:\n%1").arg(userSection));
            return true;
        };
        rest << step;
    }

    // D3: from the gen_define.h just written.
    if (mOptions.cSharpProps) {
        rest << action([this, folder]() {
            const auto writer = GeneratorRegistry::cSharpPropsWriter();
            if (!writer) {
                log(tr("<b>ERROR - Generation of gen_define.props and Directory.Build.props is not available in this build.</b>"));
                noteMissing(QStringLiteral("gen_define.props"));
            } else if (writer(QStringLiteral("%1/gen_define.h").arg(folder), folder)) {
                log(tr("Generation of gen_define.props and Directory.Build.props in %1 finished").arg(folder));
            } else {
                log(tr("The files gen_define.props and Directory.Build.props in %1 are not writable").arg(folder));
                noteMissing(QStringLiteral("gen_define.props"));
            }
        });
    }
    rest.last().eventsAfter = true;

    if (state.j1939 && !state.canopen && !state.rawCan) {
        // E1: its start writes the address claim.
        Step pgn = perLine(GeneratorKind::Pgn, false, 0, tr("Generation of gen_pgn.c in %1 started").arg(folder),
                           tr("The file gen_pgn.c in %1 is not writable").arg(folder));
        pgn.mayRunAhead = true;
        pgn.writesOnStart = true;
        rest << pgn;
        // E2
        if (mOptions.cia510Server) {
            Step objdict = perLine(GeneratorKind::ObjDict, false, 0,
                                   tr("Generation of gen_objdict.c for CAM11/CAM21 SDO server in %1 started").arg(folder),
                                   tr("The file gen_objdict.c in %1 is not writable").arg(folder));
            objdict.request.cia510SdoServer = true;
            objdict.mayRunAhead = true;
            rest << objdict;
            // It sets the description line the object dictionary reads;
            // what follows starts after it.
            Step eds = perLine(GeneratorKind::Eds, true, 0,
                               tr("Generation of %2 EDS file in %1 started (for CAM11/CAM21 SDO Server)").arg(folder, base),
                               tr("The EDS file %2.eds in %1 is not writable").arg(folder, base));
            eds.barrier = true;
            rest << eds;
        }
        rest.last().eventsAfter = true;
        // E3
        for (quint8 line : state.lines) {
            Step step = perLine(GeneratorKind::J1939TextDoc, true, line,
                                tr("Generation of textual PGN documentation in %1 started").arg(folder),
                                tr("The file in %2_doc.txt in %1 is not writable").arg(folder, base));
            step.mayRunAhead = true;
            rest << step;
        }
        // E4
        for (quint8 line : state.lines) {
            Step step = perLine(GeneratorKind::J1939Html, true, line, tr("Generation of HTML pgn documentation in %1 started").arg(folder),
                                tr("The file in %2.html in %1 is not writable").arg(folder, base));
            step.mayRunAhead = true;
            step.eventsAfter = true;
            rest << step;
        }
        // E5
        addDbcFiles();
        // E6, E7
        const bool adapter = mOptions.j1939Adapter;
        rest << action([this, adapter]() {
            if (!adapter) {
                removeOutputFile(QStringLiteral("/gen_j1939_adapter.c"));
                removeOutputFile(QStringLiteral("/gen_j1939_adapter.cs"));
                removeOutputFile(QStringLiteral("/j1939_adapter.cs"));
                removeOutputFile(QStringLiteral("/j1939_adapter.c"));
            } else {
                QCoreApplication::processEvents();
            }
            removeOutputFile(QStringLiteral("/gen_indication.h"));
        });
    }

    // F1, F2; gen_objdict.c of a CANopen project includes gen_extern_decl.h
    // for its application variables.
    const bool canopenDeclarations = !state.j1939 && !state.rawCan && state.objectVariables;
    if (((state.j1939 || state.rawCan) && !state.udsBootloader) || canopenDeclarations) {
        Step step = perLine(GeneratorKind::ExtDecl, false, 0, tr("Generation of gen_extern_decl.h in %1 started").arg(folder),
                            tr("The file gen_extern_decl.h in %1 is not writable").arg(folder));
        step.mayRunAhead = true;
        // The claim has no application variables: nothing of it is declared.
        step.readsNoClaim = true;
        rest << step;
        if (mOptions.safety() && !canopenDeclarations) {
            Step sdm = sdmStep();
            sdm.barrier = true;
            sdm.exclusive = true;
            rest << sdm;
        }
        rest.last().eventsAfter = true;
    }

    const auto runRest = [&]() {
        if (mixed)
            rest = opening + rest;
        return runStretch(rest);
    };

    // G0
    const bool staticIndication = mOptions.udsStaticIndication;
    if (!state.canopen && !staticIndication)
        return runRest();

    // G1. Static UDS indications exist on the V4 stack only: a classic
    // project gets the classic header, and only for its CANopen lines.
    if (state.canopen || mOptions.isV4()) {
        Step step = perLine(GeneratorKind::Indication, false, 0, tr("Generation of gen_indication in %1 started").arg(folder),
                            tr("The file gen_indication.h in %1 is not writable").arg(folder));
        step.request.v4 = mOptions.isV4();
        step.mayRunAhead = true;
        step.readsNoClaim = true;
        step.eventsAfter = true;
        rest << step;
    }

    // G2
    for (quint8 line : state.lines) {
        if (mOptions.line(line).isCANopen()) {
            Step step = perLine(GeneratorKind::Csv, true, line, tr("Generation of CSV file (deprecated) in %1 started").arg(folder),
                                tr("The file %2.csv in %1 is not writable").arg(folder, base));
            step.mayRunAhead = true;
            step.readsNoClaim = true;
            step.eventsAfter = true;
            rest << step;
        }
    }

    // G3
    const bool noDescription = mOptions.documentationDisabled;
    for (quint8 line : state.lines) {
        if (mOptions.line(line).isCANopen()) {
            Step step = perLine(GeneratorKind::Icsv, true, line, tr("Generation of ICSV file in %1 started").arg(folder),
                                tr("The file %2.icsv in %1 is not writable").arg(folder, base));
            if (noDescription)
                step.request.writeDescription = false;
            step.mayRunAhead = true;
            step.readsNoClaim = true;
            step.eventsAfter = true;
            rest << step;
        }
    }

    // The EDS and XDD files set the description line: with one CANopen line
    // it stays the one the HTML document set; with more they run alone.
    const auto describing = [canopenLines](Step& step) {
        step.mayRunAhead = canopenLines <= 1;
        step.readsNoClaim = true;
        step.barrier = !step.mayRunAhead;
        step.exclusive = !step.mayRunAhead;
    };

    // G4
    for (quint8 line : state.lines) {
        if (!mOptions.line(line).isCANopen())
            continue;
        const QStringList variants = collectEdsDefines(line);
        for (Step& step : edsSteps(state.multiLine, line, variants)) {
            describing(step);
            rest << step;
        }
        if (variants.size() > 1) {
            rest.last().finished = [this](AbstractGenerator*) {
                log(tr("Warning: multiple different EDS files to be generated.\n"));
                return true;
            };
        }
    }

    // G5
    if (mOptions.canFdSupported >= 1) {
        for (quint8 line : state.lines) {
            if (!mOptions.line(line).isCANopen())
                continue;
            Step step = perLine(GeneratorKind::Xdd, true, line, tr("Generation of XDD file in %1 started").arg(folder),
                                tr("The XDD file %2.xdd in %1 is not writable").arg(folder, base));
            step.eventsBeforeWait = true;
            step.eventsAfter = true;
            describing(step);
            rest << step;
        }
    }
    if (!runRest())
        return false;

    // G6
    if (mOptions.cppOutput) {
        CppOutputConverter converter(folder);
        if (!converter.convert() && converter.lastError() != CppOutputConverter::Error::NoObjectDictionary) {
            log(tr("<b>ERROR - Generation of the C++ copies in %1 failed.</b>").arg(folder) + QLatin1Char(' ') + converter.errorString());
            noteMissing(QStringLiteral("gen_objdict.cpp"));
        }
    }
    return true;
}
