/*
 * Runs the steps that follow code generation as a small state machine: an optional external
 * command, then the EDS checkers (phase 1), the line ending conversion (phase 2) and the closing
 * report (phase 3), after which the phase is 0 again. startPostGenProcess begins a run;
 * setPhaseAndProceed moves it on by a signal connected to this same object, so the phases run
 * nested inside one another unless a process has to be awaited. Project data, timeouts and
 * permissions must be set before the start. Problems on the way set a shared failure flag and let
 * the run continue.
 */
#include "postgenprocessor.h"

#include "edscheckerwrapper.h"
#include "helper.h"
#include "objectdatabase.h"
#include "outputhandlerbase.h"
#include "postgenprogresshandler.h"
#include "projectoptions.h"
#include "toolsettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

// The progress handler may be null, so uses of it below are guarded. One QProcess and one
// single-shot timer, both children of this object, serve successive runs.
PostGenProcessor::PostGenProcessor(OutputHandlerBase* outputHandler, PostGenProgressHandler* progressHandler, QObject* parent)
    : QObject(parent)
    , mOutputHandler(outputHandler)
    , mProgressHandler(progressHandler)
{
    mProcess = new QProcess(this);
    connect(mProcess.data(), &QProcess::finished, this, &PostGenProcessor::postGenProcessFinished);
    connect(mProcess.data(), &QProcess::readyReadStandardError, this, &PostGenProcessor::postGenProcessReadyReadStandardError);
    connect(mProcess.data(), &QProcess::readyReadStandardOutput, this, &PostGenProcessor::postGenProcessReadyReadStandardOutput);
    connect(this, &PostGenProcessor::proceedGeneration, this, &PostGenProcessor::proceedGenerationSlot);
    if (progressHandler)
        connect(progressHandler, &PostGenProgressHandler::cancelProcess, this, &PostGenProcessor::cancelPostGenProcess);

    mCommandTimer = new QTimer(this);
    mCommandTimer->setSingleShot(true);
    connect(mCommandTimer, &QTimer::timeout, this, &PostGenProcessor::commandTimedOut);
}

PostGenProcessor::~PostGenProcessor()
{
    // A command that still runs (one that is not awaited) ends with its
    // QProcess; a program that ends after the run waits for it first
    // (waitUntilDone).
    if (mProcess && mProcess->state() != QProcess::NotRunning) {
        // The connections are cut first: kill and waitForFinished would otherwise deliver the end
        // to postGenProcessFinished, which could go on with the phases during destruction.
        mProcess->disconnect(this);
        mProcess->kill();
        mProcess->waitForFinished(1000);
    }
}

void PostGenProcessor::setProjectData(QPointer<ObjectDataBase> database, QString outputDirectory, QString baseName)
{
    mDatabase = database;
    mOutputDirectory = outputDirectory;
    mBaseName = baseName;
}

void PostGenProcessor::setSkipEdsCheck(bool skip)
{
    mSkipEdsCheck = skip;
}

void PostGenProcessor::setHideProgress(bool hide)
{
    mHideProgress = hide;
}

// A non-empty refusal is logged in place of the built-in text when the project has a command
// enabled that may not run.
void PostGenProcessor::setAllowProjectPostGenCommand(bool allow, const QString& refusal)
{
    mAllowProjectCommand = allow;
    mProjectCommandRefusal = refusal;
}

bool PostGenProcessor::allowProjectPostGenCommand() const
{
    return mAllowProjectCommand;
}

void PostGenProcessor::setGenerationIncomplete(bool incomplete)
{
    mGenerationIncomplete = incomplete;
}

// Zero or a negative value waits for the start without a limit.
void PostGenProcessor::setStartTimeout(int milliseconds)
{
    mStartTimeout = milliseconds;
}

// Zero or a negative value sets no limit. The time counts from the start of an awaited command,
// and for another one from the call of waitUntilDone.
void PostGenProcessor::setCommandTimeout(int milliseconds)
{
    mCommandTimeout = milliseconds;
}

void PostGenProcessor::setCheckerTimeout(int milliseconds)
{
    mCheckerTimeout = milliseconds;
}

int PostGenProcessor::phase() const
{
    return mPhase;
}

int PostGenProcessor::exitCode() const
{
    return mExitCode;
}

// The phase is still 0 while an awaited command runs, hence the separate test of the process. A
// command that is not awaited leaves the object idle; isCommandRunning tells about that one.
bool PostGenProcessor::isIdle() const
{
    return mPhase == 0 && mRunningCheckers.isEmpty()
        && !(mWaitForCommand && mProcess && mProcess->state() != QProcess::NotRunning);
}

bool PostGenProcessor::isCommandRunning() const
{
    return mProcess && mProcess->state() != QProcess::NotRunning;
}

bool PostGenProcessor::failed() const
{
    return mFailed;
}

void PostGenProcessor::waitUntilDone(bool command)
{
    while (!isIdle())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!command || !isCommandRunning())
        return;
    // A command that was not awaited has run without a limit so far; its time starts to count
    // here.
    if (mCommandTimeout > 0 && !mCommandTimer->isActive())
        mCommandTimer->start(mCommandTimeout);
    while (isCommandRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    mCommandTimer->stop();
}

QStringList PostGenProcessor::commandArguments(const QString& argumentText, const QString& outputDirectory, const QString& baseName)
{
    const QString fileName = baseName + QStringLiteral(".pxap");
    const QString filePath = outputDirectory + QLatin1Char('/') + fileName;
    static const QRegularExpression placeholder(QStringLiteral("%[PDN]"));

    // Split before the placeholders are filled in, so a path with blanks stays one argument: "-i
    // %P" with the folder "/tmp/my out" and the base name "net" gives "-i" and "/tmp/my
    // out/net.pxap".
    QStringList arguments = QProcess::splitCommand(argumentText);
    for (QString& argument : arguments) {
        // The result is built apart from the argument being scanned, so a "%D" that is part of an
        // inserted path is not replaced in turn.
        QString replaced;
        qsizetype last = 0;
        auto it = placeholder.globalMatch(argument);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            replaced += argument.mid(last, m.capturedStart() - last);
            // The match is two characters long, such as "%P"; the letter at position 1 selects the
            // text.
            switch (m.captured().at(1).unicode()) {
            case 'P': replaced += filePath; break;
            case 'D': replaced += outputDirectory; break;
            default: replaced += fileName; break;
            }
            last = m.capturedEnd();
        }
        replaced += argument.mid(last);
        argument = replaced;
    }
    return arguments;
}

// Names relative to the output folder. convertLineEndings passes over those that do not exist, so
// a name listed here need not be generated for a given project.
QStringList PostGenProcessor::lineEndingFiles()
{
    return {
        QStringLiteral("gen_define.h"),
        QStringLiteral("gen_indication.h"),
        QStringLiteral("gen_indices.h"),
        QStringLiteral("gen_extern_decl.h"),
        QStringLiteral("gen_var_decl.c"),
        QStringLiteral("gen_var_decl.h"),
        QStringLiteral("gen_srdo.c"),
        QStringLiteral("gen_sdg.c"),
        QStringLiteral("gen_objdict.c"),
        QStringLiteral("gen_user.h"),
        QStringLiteral("gen_objdict.cpp"),
        QStringLiteral("gen_user.hpp"),
        QStringLiteral("gen_vobjdict.c"),
        QStringLiteral("gen_pgn.c"),
        QStringLiteral("gen_mp.c"),
        QStringLiteral("gen_rawcan.c"),
        QStringLiteral("gen_uds.c"),
        QStringLiteral("gen_define.props"),
        QStringLiteral("Directory.Build.props"),
    };
}

QString PostGenProcessor::lineEndingForIndex(int index)
{
    // Index 0, the default of the setting, and unknown numbers give an empty string, which
    // convertLineEndings takes as leaving the files alone.
    switch (index) {
    case 1: return QStringLiteral("\r\n");
    case 2: return QStringLiteral("\n");
    case 3: return QStringLiteral("\r");
    default: return QString();
    }
}

void PostGenProcessor::log(const QString& message)
{
    if (mOutputHandler)
        mOutputHandler->appendLogging(QVariant(message));
}

void PostGenProcessor::logRaw(const QString& text)
{
    if (mOutputHandler)
        mOutputHandler->appendLoggingRaw(QVariant(text));
}

// The slot runs before the emit returns, as both ends are this object. With no checker to await, a
// call with phase 1 therefore comes back after the report and postGenFinished, so state that the
// later phases read must be set before the call.
void PostGenProcessor::setPhaseAndProceed(int phase)
{
    mPhase = phase;
    emit proceedGeneration();
}

void PostGenProcessor::startPostGenProcess()
{
    QString program;
    QString argumentText;
    bool wait = false;
    bool chosen = false;
    mFailed = false;

    const ProjectOptions::PostGeneration command = ProjectOptions::read(mDatabase.data()).postGeneration;
    if (mDatabase && command.enabled) {
        if (mAllowProjectCommand) {
            program = command.command;
            argumentText = command.arguments;
            wait = command.wait;
            chosen = true;
        } else {
            log(mProjectCommandRefusal.isEmpty()
                    ? tr("The post generation command of the project was not run: this program runs it only when asked to.")
                    : mProjectCommandRefusal);
        }
    }
    // A project command that is absent, disabled or refused leads here, so a refusal does not keep
    // the command of the tool settings from running.
    if (!chosen) {
        QSettings settings = ToolSettings::settings();
        settings.beginGroup(QStringLiteral("General"));
        if (settings.value(QStringLiteral("postGenEnabled"), false).toBool()) {
            program = settings.value(QStringLiteral("postgenerationcommand"), QString()).toString();
            argumentText = settings.value(QStringLiteral("postgenerationcommandarguments"), QString()).toString();
            wait = settings.value(QStringLiteral("waitPostGen"), false).toBool();
        }
        settings.endGroup();
    }

    const QStringList arguments = commandArguments(argumentText, mOutputDirectory, mBaseName);

    mExitCode = 0;
    mCommandTimedOut = false;
    // Stands before the first return, so the database emits signals again whichever path the run
    // takes from here.
    if (mDatabase)
        mDatabase->blockSignals(false);

    // Without a command the exit code stays 0 and the run goes straight on to the checkers.
    if (program.trimmed().isEmpty()) {
        setPhaseAndProceed(1);
        return;
    }

    mErrorHeaderShown = false;
    mOutputHeaderShown = false;

    // A relative program is taken relative to the output folder when it is
    // there, as a command started from that folder would find it.
    if (QFileInfo(program).isRelative()) {
        const QString local = QDir(mOutputDirectory).absoluteFilePath(program);
        if (QFileInfo(local).isFile())
            program = local;
    }

    // The one QProcess may still be busy with a command from an earlier run that was not awaited.
    // The new command is then dropped and the run marked as failed, but the remaining phases still
    // take place.
    if (mProcess->state() != QProcess::NotRunning) {
        const QString text = tr("Post generation process is already running.");
        log(text);
        mFailed = true;
        if (mProgressHandler)
            mProgressHandler->showMessageBox(nullptr, QCoreApplication::applicationName(), text, QString());
        setPhaseAndProceed(1);
        return;
    }

    mWaitForCommand = wait;
    mProcess->setWorkingDirectory(mOutputDirectory);
    mProcess->start(program, arguments, QIODevice::ReadWrite);
    const bool started = mProcess->waitForStarted(mStartTimeout > 0 ? mStartTimeout : -1);
    if (!started) {
        const QString text = tr("Could not start post gen process.");
        // Read before the kill below, which can replace the reason with that of a crash.
        const QString reason = mProcess->errorString();
        log(text + QLatin1Char(' ') + reason);
        mFailed = true;
        if (mProcess->state() != QProcess::NotRunning) {
            mProcess->kill();
            mProcess->waitForFinished(1000);
        }
        if (mProgressHandler)
            mProgressHandler->showMessageBox(nullptr, QCoreApplication::applicationName(), text, reason);
        // The end of a process that was killed here is no end of an awaited command.
        mWaitForCommand = false;
        setPhaseAndProceed(1);
        return;
    }

    // The remaining phases run beside the command, whose exit code then has no part in the result;
    // its output is still logged as it arrives.
    if (!mWaitForCommand) {
        setPhaseAndProceed(1);
        return;
    }

    if (mProgressHandler) {
        mProgressHandler->setLabelText(tr("Post generation process running ... "));
        mProgressHandler->setCancelButtonText(tr("Cancel process"));
    }
    if (mCommandTimeout > 0)
        mCommandTimer->start(mCommandTimeout);

    // postGenProcessFinished is called from within this loop and drives the later phases itself,
    // so nothing is left to do after it. WaitForMoreEvents sleeps between events instead of
    // spinning.
    while (mWaitForCommand && mProcess && mProcess->state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void PostGenProcessor::postGenProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    mCommandTimer->stop();
    // Output that arrived with the end is shown before the end itself.
    postGenProcessReadyReadStandardOutput();
    postGenProcessReadyReadStandardError();
    if (!mWaitForCommand)
        return;
    mExitCode = exitCode;
    // A program that answers the request to terminate with code 0 would look successful; a command
    // that ran out of time reports -1 instead.
    if (mCommandTimedOut && mExitCode == 0)
        mExitCode = -1;
    // A crash counts as a failure whatever code comes with it.
    if (mExitCode != 0 || exitStatus == QProcess::CrashExit)
        mFailed = true;
    log(tr("Post generation process finished with code %1").arg(mExitCode));
    setPhaseAndProceed(1);
    // The end has been handled; a later end of the same process object
    // belongs to a later run.
    mWaitForCommand = false;
}

void PostGenProcessor::postGenProcessReadyReadStandardError()
{
    if (!mProcess)
        return;
    const QByteArray bytes = mProcess->readAllStandardError();
    if (bytes.isEmpty())
        return;
    // Output on one stream makes the other show its heading again. Chunks arriving as output,
    // output, error, output thus get a heading at the first, third and fourth, which keeps the two
    // streams apart in the log.
    mOutputHeaderShown = false;
    if (!mErrorHeaderShown) {
        mErrorHeaderShown = true;
        log(tr("Post generation process error output:\n"));
    }
    // One chunk becomes one line: simplified() folds its line breaks and runs of blanks.
    logRaw(QLatin1Char('\t') + QString::fromUtf8(bytes).simplified());
}

void PostGenProcessor::postGenProcessReadyReadStandardOutput()
{
    if (!mProcess)
        return;
    const QByteArray bytes = mProcess->readAllStandardOutput();
    if (bytes.isEmpty())
        return;
    mErrorHeaderShown = false;
    if (!mOutputHeaderShown) {
        mOutputHeaderShown = true;
        log(tr("Post generation process standard output:\n"));
    }
    logRaw(QLatin1Char('\t') + QString::fromUtf8(bytes).simplified());
}

void PostGenProcessor::proceedGenerationSlot()
{
    if (mProgressHandler && !mHideProgress)
        mProgressHandler->show();

    switch (mPhase) {
    case 1:
        if (mProgressHandler) {
            mProgressHandler->setCancelButtonText(tr("Cancel process"));
            mProgressHandler->adjustSize();
        }
        if (!mSkipEdsCheck) {
            // The move to phase 2 is left to startEdsCheck, or to edsCheckFinished once checkers
            // have been started.
            startEdsCheck();
            return;
        }
        setPhaseAndProceed(2);
        break;
    case 2:
        if (mProgressHandler)
            mProgressHandler->setLabelText(tr("EDS Checker running"));
        convertLineEndings();
        setPhaseAndProceed(3);
        break;
    case 3: {
        if (mProgressHandler)
            mProgressHandler->hide();
        // Back to 0 before the signal below, so that a receiver of postGenFinished already finds
        // isIdle() true.
        mPhase = 0;
        // The wording depends on the incomplete flag and the exit code alone. A failed checker or
        // line ending conversion shows in failed(), not in this text or in the code that the
        // signal carries.
        if (mGenerationIncomplete && mExitCode != 0)
            log(tr("<b>Warning: Generation incomplete, and post gen process returned %1.</b>").arg(mExitCode));
        else if (mGenerationIncomplete)
            log(tr("<b>Warning: Generation incomplete: not every file was generated.</b>"));
        else if (mExitCode != 0)
            log(tr("<b>Warning: Generation completed, but post gen process returned %1.</b>").arg(mExitCode));
        else
            log(tr("Generation completed."));
        emit postGenFinished(mExitCode);
        break;
    }
    default:
        break;
    }
}

void PostGenProcessor::startEdsCheck()
{
    QSettings settings = ToolSettings::settings();
    settings.beginGroup(QStringLiteral("EDSChecker"));
    if (mProgressHandler)
        mProgressHandler->setLabelText(tr("EDS Checker running"));
    const bool check = settings.value(QStringLiteral("checkeds"), false).toBool();
    const QString checkerPath = settings.value(QStringLiteral("EDSCheckerPath"), QString()).toString();
    settings.endGroup();

    if (!check) {
        setPhaseAndProceed(2);
        return;
    }

    QStringList candidates;
    candidates << mOutputDirectory + QLatin1Char('/') + mBaseName + QStringLiteral(".eds");
    for (int n = 0; n <= 7; ++n)
        candidates << mOutputDirectory + QLatin1Char('/') + mBaseName + QStringLiteral("_%1.eds").arg(n);

    for (int i = 0; i < candidates.size(); ++i) {
        const QString& file = candidates.at(i);
        if (!QFileInfo::exists(file))
            continue;
        auto* checker = new EdsCheckerWrapper(this);
        connect(checker, &EdsCheckerWrapper::finished, this, &PostGenProcessor::edsCheckFinished);
        checker->setTimeout(mCheckerTimeout);
        if (!checker->setCheckerPath(checkerPath)) {
            log(tr("Start of EDS Checker failed") + QLatin1Char(' ')
                + tr("(the checker program \"%1\" does not exist).").arg(checkerPath));
            mFailed = true;
            checker->deleteLater();
            continue;
        }
        if (checker->start(file)) {
            mRunningCheckers.append(checker);
            if (i == 0)
                log(tr("EDS Checker started"));
            else
                log(tr("EDS Checker started for line %1").arg(i - 1));
        } else {
            log(tr("Start of EDS Checker failed"));
            mFailed = true;
            checker->deleteLater();
        }
    }

    // Nothing was started, so no finished signal would carry the run on. Otherwise the checkers
    // run side by side and the last one to end does it.
    if (mRunningCheckers.isEmpty())
        setPhaseAndProceed(2);
}

void PostGenProcessor::edsCheckFinished()
{
    auto* checker = qobject_cast<EdsCheckerWrapper*>(sender());
    if (checker && mRunningCheckers.contains(checker)) {
        // A start that was accepted can still turn out to have failed; there is no result to show
        // then, just the reason.
        if (checker->startFailed()) {
            log(tr("Start of EDS Checker failed") + QLatin1Char(' ') + checker->errorString());
            mFailed = true;
        } else {
            log(tr("EDS Checker result:\n\n") + checker->output());
            if (checker->timedOut())
                log(tr("<b>Warning: EDS Checker did not finish in time and was stopped.</b>"));
            else if (checker->crashed())
                log(tr("<b>Warning: EDS Checker crashed.</b>"));
            else if (checker->exitCode() != 0)
                log(tr("<b>Warning: EDS Checker returned %1.</b>").arg(checker->exitCode()));
            if (checker->timedOut() || checker->crashed() || checker->exitCode() != 0)
                mFailed = true;
            log(tr("EDS Checker finished.\n"));
        }
        mRunningCheckers.removeAll(checker);
        // Deleted later because this slot runs inside the checker's own signal.
        checker->deleteLater();
    }
    // The run waits until the last checker is gone from the list. The phase test keeps a late
    // signal from starting phase 2 a second time.
    if (mRunningCheckers.isEmpty() && mPhase == 1)
        setPhaseAndProceed(2);
}

void PostGenProcessor::convertLineEndings()
{
    QSettings settings = ToolSettings::settings();
    const int index = settings.value(QStringLiteral("General/line_ending_index"), 0).toInt();
    const QString ending = lineEndingForIndex(index);
    if (ending.isEmpty())
        return;
    for (const QString& name : lineEndingFiles()) {
        const QString path = mOutputDirectory + QLatin1Char('/') + name;
        // A file that cannot be converted marks the run as failed, and the others are still tried.
        if (QFileInfo::exists(path) && !Helper::modifyLineEnding(path, ending)) {
            log(tr("<b>Warning: The line endings of %1 could not be converted; the file is unchanged.</b>").arg(name));
            mFailed = true;
        }
    }
}

// Asks the program to end and kills it if it has not done so after 100 ms; a Windows console
// program without a message loop usually needs the kill. The wait can call postGenProcessFinished,
// and with it the later phases, before it returns. After a kill the end arrives later, through the
// event loop.
void PostGenProcessor::stopCommand()
{
    if (!mProcess || mProcess->state() == QProcess::NotRunning)
        return;
    mProcess->terminate();
    if (!mProcess->waitForFinished(100) && mProcess->state() != QProcess::NotRunning)
        mProcess->kill();
}

// Cancelling stops the command and not the run: checkers already started keep going, and the end
// of an awaited command leads on to phase 1 as usual.
void PostGenProcessor::cancelPostGenProcess()
{
    if (mProcess && mProcess->state() != QProcess::NotRunning) {
        stopCommand();
        if (mProgressHandler)
            mProgressHandler->show();
    }
    if (mProgressHandler) {
        mProgressHandler->setCancelButtonText(tr("Cancel process"));
        mProgressHandler->adjustSize();
    }
}

void PostGenProcessor::commandTimedOut()
{
    if (!mProcess || mProcess->state() == QProcess::NotRunning)
        return;
    // Both flags are set before stopCommand, because its wait can already deliver the end to
    // postGenProcessFinished, which reads mCommandTimedOut to correct the exit code.
    mCommandTimedOut = true;
    mFailed = true;
    log(tr("<b>Warning: Post generation process did not finish within %1 s and was stopped.</b>")
            .arg(mCommandTimeout / 1000.0));
    stopCommand();
}
