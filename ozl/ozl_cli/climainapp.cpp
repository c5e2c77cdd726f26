/*
 * Runs one command-line job from start to end: parse the arguments, open the project, apply
 * imports and a modifier, generate, save on request, and emit finished(). The steps run in that
 * order because each works on the database state the previous one left. A failure before the
 * generation logs its reason, sets an exit code and ends the run; from the generation on, failures
 * only shape the final code. The caller learns the outcome from exitCode() after finished().
 */
#include "climainapp.h"

#include "clioutputhandler.h"
#include "outputhandlerbase.h"

#include "edition.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QFileInfo>

// The edition option is taken out of the arguments here, so parse() never sees it. An error in it
// is only kept, and start() reports it. The output may be null; log() then drops the text.
CLIMainApp::CLIMainApp(QStringList arguments, OutputHandlerBase* output, QObject* parent)
    : QObject(parent)
    , mArguments(EditionInfo::chosen(arguments).remaining)
    , mEditionError(EditionInfo::chosen(arguments).error)
    , mOutput(output)
    , mGenerator(new GeneratorMainHandler(output, nullptr, this))
    , mOperations(mGenerator)
{
    // A direct connection runs the slot inside the emit, so the result is noted without waiting
    // for an event loop.
    connect(mGenerator, &GeneratorMainHandler::finished, this, &CLIMainApp::generatorFinished,
            Qt::DirectConnection);

    const QString saveText = tr("Saves the project file. Could be helpful in combination with import option.");
    mHelp.insert(QStringLiteral("--edition=NAME"), EditionInfo::optionHelp());
    mHelp.insert(QStringLiteral("-dbmod"), tr("Apply a db modification. Only for internal use."));
    mHelp.insert(QStringLiteral("-import"), tr("Sets an importfile. This argument is optional."));
    mHelp.insert(QStringLiteral("-postgen"),
                 tr("Runs the project's post-generation command after the generation. This argument is optional."));
    mHelp.insert(QStringLiteral("-project"), tr("Sets the project file to use. This argument is mandatory."));
    mHelp.insert(QStringLiteral("-s"), saveText);
    mHelp.insert(QStringLiteral("-save"), saveText);
    mHelp.insert(QStringLiteral("-version"), tr("Prints the program, the edition and the version."));
    mHelp.insert(QStringLiteral("-stackpath"),
                 tr("Sets the path to the stack. It is required for SRDO generation; otherwise optional."));
}

CLIMainApp::~CLIMainApp() = default;

CLIMainApp::Options CLIMainApp::parse(const QStringList& arguments)
{
    Options options;
    // Only the first error is kept, but parsing goes on. A -help after a wrong option is therefore
    // still seen, and start() answers it before it looks at the error.
    const auto fail = [&options](const QString& error) {
        if (options.error.isEmpty())
            options.error = error;
    };
    QStringList given;
    // Element 0 is the program path.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Points to the field that takes the value of an option that counts once; it stays null
        // for -import, which collects a list.
        QString* single = nullptr;
        if (argument == QLatin1String("-project"))
            single = &options.project;
        else if (argument == QLatin1String("-stackpath"))
            single = &options.stackPath;
        else if (argument == QLatin1String("-dbmod"))
            single = &options.modifier;
        if (single || argument == QLatin1String("-import")) {
            if (i + 1 >= arguments.size()) {
                fail(tr("The option %1 needs a value.").arg(argument));
                continue;
            }
            // Moves on to the value, so the loop does not read it as an argument of its own. It is
            // taken as it stands, even with a leading dash.
            const QString& value = arguments.at(++i);
            if (!single)
                options.imports << value;
            else if (!given.contains(argument))
                *single = value;
            given << argument;
            continue;
        }
        if (argument == QLatin1String("-help") || argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            options.help = true;
        else if (argument == QLatin1String("-version") || argument == QLatin1String("--version"))
            options.version = true;
        else if (argument == QLatin1String("-s") || argument == QLatin1String("-save"))
            options.save = true;
        else if (argument == QLatin1String("-postgen"))
            options.postGen = true;
        else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1)
            fail(tr("Unknown option: %1").arg(argument));
        else
            fail(tr("Unexpected argument: %1").arg(argument));
    }
    return options;
}

// Returns an empty text when the folder can be used. Existence is tested first, since isDir() is
// false for a missing path too and would give the wrong message.
QString CLIMainApp::stackPathProblem(const QString& path)
{
    const QFileInfo folder(path);
    if (!folder.exists())
        return tr("The stack folder %1 does not exist.").arg(path);
    if (!folder.isDir())
        return tr("The stack folder %1 is not a folder.").arg(path);
    return QString();
}

QString CLIMainApp::openFailureReason() const
{
    // The reason as a part of the sentence that names the project; the
    // database's own error text is given as it is.
    const ProjectOpener::Result& open = mGenerator->lastOpen();
    QString reason = open.reason.trimmed();
    // The caller's sentence adds its own full stop, so one at the end is cut off here.
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    // Only an ordinary capitalised word is lowered: "File is missing" becomes "file is missing",
    // while "XML is invalid" stays because its second letter is a capital.
    if (!open.databaseReason && reason.size() > 1 && reason.at(1).isLower())
        reason[0] = reason.at(0).toLower();
    return reason;
}

void CLIMainApp::log(const QString& text)
{
    if (mOutput)
        mOutput->appendLogging(text);
}

// The code is set before the signal, so a receiver can already read it. The signal does not leave
// start(); each call there has to be followed by a return.
void CLIMainApp::stop(int code)
{
    mExitCode = code;
    emit finished();
}

void CLIMainApp::start()
{
    if (!mEditionError.isEmpty()) {
        log(mEditionError);
        printHelp();
        stop(RunExitCode::ParameterError);
        return;
    }
    // Element 0 is the program path, so fewer than two elements means that no option was given.
    if (mArguments.size() < 2) {
        printHelp();
        stop(RunExitCode::ParameterError);
        return;
    }
    mOptions = parse(mArguments);
    if (mOptions.help) {
        printHelp();
        stop(RunExitCode::NoError);
        return;
    }
    if (mOptions.version) {
        log(QStringLiteral("ozl_cli (%1) %2")
                .arg(EditionInfo::current().displayName(), QCoreApplication::applicationVersion()));
        stop(RunExitCode::NoError);
        return;
    }
    if (!mOptions.error.isEmpty()) {
        log(mOptions.error);
        printHelp();
        stop(RunExitCode::ParameterError);
        return;
    }
    // The stack path is optional, so only a given one is checked. This happens before the project
    // is opened, so a wrong path ends the run early.
    const QString stackProblem = mOptions.stackPath.isEmpty() ? QString() : stackPathProblem(mOptions.stackPath);
    if (!stackProblem.isEmpty()) {
        log(stackProblem);
        stop(RunExitCode::ParameterError);
        return;
    }
    const QString project = mOptions.project;
    if (project.isEmpty()) {
        log(tr("Project not given."));
        printHelp();
        stop(RunExitCode::NoProject);
        return;
    }
    // Without imports or a modifier the generation follows the open at once:
    // the open's hash makes the records of the run's snapshot as well. The
    // open replaces the database's content, so it gets no empty project first.
    if (mOptions.imports.isEmpty() && mOptions.modifier.isEmpty())
        mGenerator->databaseToOpen()->setSnapshotFollowsOpen(true);
    if (!mGenerator->openProject(project)) {
        log(tr("Cannot open the project %1: %2.").arg(project, openFailureReason()));
        stop(RunExitCode::OpenFailed);
        return;
    }
    const QString tampered = mOperations.tamperWarning();
    // The warning is only logged; the run goes on.
    if (!tampered.isEmpty())
        log(tampered);

    if (!mOptions.stackPath.isEmpty())
        mOperations.setStackPath(mOptions.stackPath);

    for (const QString& file : std::as_const(mOptions.imports)) {
        const bool imported = mOperations.importFile(file);
        // The report is logged before the result is looked at, so a failed import shows its lines
        // as well. The first failure ends the run before the save step, and later files are not
        // tried.
        for (const QString& line : mOperations.importReport())
            log(line);
        if (!imported) {
            log(tr("Import failed: %1").arg(file));
            if (!mOperations.lastError().isEmpty())
                log(mOperations.lastError());
            stop(RunExitCode::ImportFailed);
            return;
        }
    }

    const QString modifier = mOptions.modifier;
    // The modifier comes after all imports and so works on the imported data too.
    if (!modifier.isEmpty() && !mOperations.applyDbModifier(modifier)) {
        log(tr("Applying the modifier file failed: %1").arg(modifier));
        if (!mOperations.lastError().isEmpty())
            log(mOperations.lastError());
        stop(RunExitCode::ModifierFailed);
        return;
    }

    mGenerator->setAllowProjectPostGenCommand(mOptions.postGen);
    // The outcome is not checked here; it arrives through generatorFinished(). The save below
    // therefore runs after a failed generation as well.
    mGenerator->generate(false);

    bool saved = true;
    if (mOptions.save) {
        // A failed save does not end the run: the flag goes into finishRun(), which settles the
        // final code.
        saved = mOperations.saveProject();
        if (!saved) {
            log(tr("Saving the project failed: %1").arg(mGenerator->projectFilePath()));
            if (!mOperations.lastError().isEmpty())
                log(mOperations.lastError());
        }
    }

    // The EDS checkers, the line endings and the closing message may follow
    // the generation; a command that is not awaited ends before the program.
    mExitCode = RunExitCode::finishRun(mGenerator, saved);
    emit finished();
}

void CLIMainApp::generatorFinished(GeneratorMainHandler::GeneratorResult result)
{
    mExitCode = RunExitCode::ofResult(result);
}

// More than a getter: each call with an error code also logs the error line, so call it once per
// run.
int CLIMainApp::exitCode()
{
    if (mExitCode != RunExitCode::NoError)
        log(QStringLiteral("Error - %1").arg(RunExitCode::text(RunExitCode::Code(mExitCode))));
    return mExitCode;
}

void CLIMainApp::printHelp()
{
    auto* cli = qobject_cast<CLIOutputHandler*>(mOutput);
    // The cast also gives null for a null output. Any other handler gets plain lines of option,
    // tab and text, without the list of exit codes.
    if (!cli) {
        for (auto it = mHelp.cbegin(); it != mHelp.cend(); ++it)
            log(it.key() + QLatin1Char('\t') + it.value());
        return;
    }
    cli->appendInline(EditionInfo::current().displayName());
    cli->appendInline(QCoreApplication::applicationVersion());
    cli->appendLogging(QVariant(QString()));
    for (auto it = mHelp.cbegin(); it != mHelp.cend(); ++it)
        cli->printOptionLine(it.key(), it.value());
    cli->printLine(tr("Exit codes:"));
    for (const RunExitCode::Code code : RunExitCode::codes())
        cli->printOptionLine(QString::number(code), RunExitCode::text(code));
}
