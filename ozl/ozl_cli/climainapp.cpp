#include "climainapp.h"

#include "clioutputhandler.h"
#include "outputhandlerbase.h"

#include "edition.h"
#include "objectdatabase.h"
#include "postgenprocessor.h"

#include <QCoreApplication>
#include <QFileInfo>

CLIMainApp::CLIMainApp(QStringList arguments, OutputHandlerBase* output, QObject* parent)
    : QObject(parent)
    , mArguments(EditionInfo::chosen(arguments).remaining)
    , mEditionError(EditionInfo::chosen(arguments).error)
    , mOutput(output)
    , mGenerator(new GeneratorMainHandler(output, nullptr, this))
    , mOperations(mGenerator)
{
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
    mHelp.insert(QStringLiteral("-stackpath"),
                 tr("Sets the path to the stack. It is required for SRDO generation; otherwise optional."));

    mExitTexts.insert(NoError, tr("No error"));
    mExitTexts.insert(NoProject, tr("No project specified."));
    mExitTexts.insert(OpenFailed, tr("Open project failed."));
    mExitTexts.insert(ParameterError, tr("Parameter error."));
    mExitTexts.insert(ImportFailed, tr("Import error."));
    mExitTexts.insert(CheckFailed, tr("Check of model consistency returns error."));
    mExitTexts.insert(OutputNotWritable, tr("The output folder is not writeable"));
    mExitTexts.insert(SrdoTemplateMissing, tr("SRDO template not found."));
    mExitTexts.insert(ModifierFailed, tr("Modifier file not applied."));
    mExitTexts.insert(GenerationIncomplete, tr("Generation incomplete."));
    mExitTexts.insert(SaveFailed, tr("Save project failed."));
    mExitTexts.insert(PostGenerationFailed, tr("Post-generation failed."));
}

CLIMainApp::~CLIMainApp() = default;

QString CLIMainApp::optionValue(const QString& option) const
{
    const int at = mArguments.indexOf(option);
    if (at < 0 || at + 1 >= mArguments.size())
        return QString();
    return mArguments.at(at + 1);
}

QStringList CLIMainApp::importFiles() const
{
    QStringList files;
    for (int i = 0; i + 1 < mArguments.size(); ++i) {
        if (mArguments.at(i) == QLatin1String("-import"))
            files << mArguments.at(i + 1);
    }
    return files;
}

bool CLIMainApp::hasSwitch(const QString& option) const
{
    return mArguments.contains(option);
}

bool CLIMainApp::helpAsked() const
{
    return hasSwitch(QStringLiteral("-help")) || hasSwitch(QStringLiteral("--help")) || hasSwitch(QStringLiteral("-h"));
}

QString CLIMainApp::unknownOption() const
{
    static const QStringList valueOptions{QStringLiteral("-project"), QStringLiteral("-stackpath"),
                                          QStringLiteral("-dbmod"), QStringLiteral("-import")};
    static const QStringList switches{QStringLiteral("-help"), QStringLiteral("--help"), QStringLiteral("-h"),
                                      QStringLiteral("-save"),  QStringLiteral("-s"),     QStringLiteral("-postgen"),
                                      QStringLiteral("--mcp")};
    // Element 0 is the program path.
    for (int i = 1; i < mArguments.size(); ++i) {
        const QString& argument = mArguments.at(i);
        if (valueOptions.contains(argument)) {
            // The value stands as it is, even when it looks like an option;
            // "-import -import" still examines the second one.
            if (i + 1 < mArguments.size() && mArguments.at(i + 1) != QLatin1String("-import"))
                ++i;
            continue;
        }
        if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1 && !switches.contains(argument))
            return argument;
    }
    return QString();
}

QString CLIMainApp::openFailureReason() const
{
    // The reason as a part of the sentence that names the project; the
    // database's own error text is given as it is.
    const ProjectOpener::Result& open = mGenerator->lastOpen();
    QString reason = open.reason.trimmed();
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    if (!open.databaseReason && reason.size() > 1 && reason.at(1).isLower())
        reason[0] = reason.at(0).toLower();
    return reason;
}

void CLIMainApp::log(const QString& text)
{
    if (mOutput)
        mOutput->appendLogging(text);
}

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
        stop(ParameterError);
        return;
    }
    if (mArguments.size() < 2) {
        printHelp();
        stop(ParameterError);
        return;
    }
    if (helpAsked()) {
        printHelp();
        stop(NoError);
        return;
    }
    const QString unknown = unknownOption();
    if (!unknown.isEmpty()) {
        log(tr("Unknown option: %1").arg(unknown));
        printHelp();
        stop(ParameterError);
        return;
    }
    const QString project = optionValue(QStringLiteral("-project"));
    if (project.isEmpty()) {
        log(tr("Project not given."));
        printHelp();
        stop(NoProject);
        return;
    }
    if (!mGenerator->openProject(project)) {
        log(tr("Cannot open the project %1: %2.").arg(project, openFailureReason()));
        stop(OpenFailed);
        return;
    }
    const QString tampered = mOperations.tamperWarning();
    if (!tampered.isEmpty())
        log(tampered);

    const QString stackPath = optionValue(QStringLiteral("-stackpath"));
    if (!stackPath.isEmpty())
        mOperations.setStackPath(stackPath);

    for (const QString& file : importFiles()) {
        const bool imported = mOperations.importFile(file);
        for (const QString& line : mOperations.importReport())
            log(line);
        if (!imported) {
            log(tr("Import failed: %1").arg(file));
            if (!mOperations.lastError().isEmpty())
                log(mOperations.lastError());
            stop(ImportFailed);
            return;
        }
    }

    const QString modifier = optionValue(QStringLiteral("-dbmod"));
    if (!modifier.isEmpty() && !mOperations.applyDbModifier(modifier)) {
        log(tr("Applying the modifier file failed: %1").arg(modifier));
        if (!mOperations.lastError().isEmpty())
            log(mOperations.lastError());
        stop(ModifierFailed);
        return;
    }

    mGenerator->setAllowProjectPostGenCommand(hasSwitch(QStringLiteral("-postgen")));
    mGenerator->generate(false);

    bool saved = true;
    if (hasSwitch(QStringLiteral("-save")) || hasSwitch(QStringLiteral("-s"))) {
        saved = mOperations.saveProject();
        if (!saved) {
            log(tr("Saving the project failed: %1").arg(mGenerator->projectFilePath()));
            if (!mOperations.lastError().isEmpty())
                log(mOperations.lastError());
        }
    }

    // The EDS checkers, the line endings and the closing message may follow
    // the generation; a command that is not awaited ends before the program.
    PostGenProcessor* postGeneration = mGenerator->postGenProcessor();
    postGeneration->waitUntilDone(true);
    if (mExitCode == NoError && !saved)
        mExitCode = SaveFailed;
    if (mExitCode == NoError && postGeneration->failed())
        mExitCode = PostGenerationFailed;
    emit finished();
}

void CLIMainApp::generatorFinished(GeneratorMainHandler::GeneratorResult result)
{
    switch (result) {
    case GeneratorMainHandler::GenerationFinished:
        mExitCode = NoError;
        break;
    case GeneratorMainHandler::GenerationIncomplete:
        mExitCode = GenerationIncomplete;
        break;
    case GeneratorMainHandler::ModelCheckFailed:
        mExitCode = CheckFailed;
        break;
    case GeneratorMainHandler::OutputFolderNotWritable:
        mExitCode = OutputNotWritable;
        break;
    case GeneratorMainHandler::SrdoGenerationFailed:
        mExitCode = SrdoTemplateMissing;
        break;
    }
}

int CLIMainApp::exitCode()
{
    if (mExitCode != NoError)
        log(QStringLiteral("Error - %1").arg(mExitTexts.value(mExitCode)));
    return mExitCode;
}

void CLIMainApp::printHelp()
{
    auto* cli = qobject_cast<CLIOutputHandler*>(mOutput);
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
    for (auto it = mExitTexts.cbegin(); it != mExitTexts.cend(); ++it)
        cli->printOptionLine(QString::number(it.key()), it.value());
}
