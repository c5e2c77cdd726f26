// Start-up slots of the main window and its command line.
#include "shell/pxamainwindow.h"

#include "codbimporter.h"
#include "csvimporter.h"
#include "databasemodifier.h"
#include "edsimporter.h"
#include "importhandler.h"
#include "framework/pageroles.h"
#include "shell/pxamainwindowform.h"
#include "postgenprocessor.h"
#include "projectopener.h"
#include "projectoptions.h"
#include "runexitcode.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include "toolsettings.h"
#include <memory>

void PxaMainWindow::doThingsAfterStartup()
{
    // Nothing has been edited yet: nothing to ask about.
    QSettings settings = ToolSettings::settings();
    // The last project is opened only if the setting is 1 and the file still exists; otherwise the
    // window starts with a new project.
    const QString last = settings.value(QStringLiteral("General/lastproject")).toString();
    if (settings.value(QStringLiteral("General/loadlastproject"), 0).toInt() == 1 && !last.isEmpty()
        && QFileInfo::exists(last))
        openProject(last);
    else
        newProject();
    startProfileImport(QLatin1String(mEdition->profileDatabase));
    ui->action_Import_File->setEnabled(isAvailable(ui->action_Import_File));

    // Only the top left corner counts: a window last placed on a screen that is gone now is moved
    // to 100, 30.
    bool onScreen = false;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(pos()))
            onScreen = true;
    }
    if (!onScreen)
        move(100, 30);
    mpSelectLine->setCurrentIndex(0);
}

void PxaMainWindow::importProfileDatabase301()
{
    startProfileImport(QStringLiteral(":/codb/v301.codb"));
}

void PxaMainWindow::importProfileDatabase302()
{
    startProfileImport(QStringLiteral(":/codb/v302.codb"));
}

void PxaMainWindow::startProfileImport(const QString& resource)
{
    if (!mReferenceDatabase)
        return;
    if (mProfileImporter) {
        // Only one import writes into line 255 at a time.
        mProfileImporter->wait();
        delete mProfileImporter;
    }
    mProfileImporter = new CODBImporter();
    // Removing and adding the line again leaves nothing of the profile before. This must follow
    // the wait() above, as a running import still writes here.
    mReferenceDatabase->deleteNode(255);
    mReferenceDatabase->addNode(255, defaultNodeRecord());
    mProfileImporter->setCurrentLine(255);
    mProfileImporter->setDatabase(mReferenceDatabase);
    mProfileImporter->setIndexRange(0x1000, 0x1FFF);
    mProfileImporter->setFile(resource);
    // Connected before the start so that no progress is missed; the report of 100 is what tells
    // the pages.
    connect(mProfileImporter, &BaseDataImporter::progress, this, &PxaMainWindow::importPogress);
    mProfileImporter->start();
}

void PxaMainWindow::importPogress(quint8 percent)
{
    qDebug() << Q_FUNC_INFO << "Line:" << __LINE__ << percent;
    if (percent != 100)
        return;
    for (const QPointer<QWidget>& widget : mPages) {
        // A page deleted meanwhile leaves a null pointer, for which the cast gives null as well.
        if (auto* user = dynamic_cast<ReferenceDatabaseRole*>(widget.data()))
            user->referenceObjectsReady();
    }
}

void PxaMainWindow::doThingsAfter1Second()
{
    setCursor(Qt::ArrowCursor);

    // An option whose file is missing or not taken says why; a generation
    // from the command line then ends with the console program's code.
    int refusedCode = 0;
    const QString importFile = argumentFile(QStringLiteral("-i"), tr("The import file"), 5, &refusedCode);
    if (!importFile.isEmpty() && mDatabase)
        importArgumentFile(importFile, &refusedCode);

    const QString pgnProject = argumentFile(QStringLiteral("-j"), tr("The PGN project"), 5, &refusedCode);
    if (!pgnProject.isEmpty() && mDatabase)
        copyArgumentPgns(pgnProject, &refusedCode);

    const QString instructions =
        argumentFile(QStringLiteral("--importfile"), tr("The import instruction file"), 5, &refusedCode);
    if (!instructions.isEmpty() && mDatabase) {
        qDebug() << "Import Handler file: " << instructions;
        ImportHandler handler(mDatabase);
        // The file is applied only if it was taken; the error string then tells which of the two
        // steps failed.
        if (!handler.setImportFile(instructions) || !handler.applyImportFile())
            refuseWithCode(
                tr("The import instruction file %1 was not applied: %2").arg(instructions, handler.getErrorString()), 5,
                &refusedCode);
    }

    const QString modifierFile = argumentFile(QStringLiteral("-dbmod"), tr("The modifier file"), 10, &refusedCode);
    if (!modifierFile.isEmpty() && mDatabase) {
        DatabaseModifier modifier(mDatabase);
        if (!modifier.setFile(modifierFile) || !modifier.applyModifierFile())
            refuseWithCode(tr("The modifier file %1 was not applied: %2").arg(modifierFile, modifier.getErrorString()),
                           10, &refusedCode);
    }

    if (hasArgument(QStringLiteral("-tql")))
        enterNetworkToolMode();

    // Comes after all options that change the project and before the generation. It saves even if
    // an option was refused; only the generation looks at refusedCode. A project without a folder
    // goes to "save as".
    if (hasArgument(QStringLiteral("-s"))) {
        on_actionSave_Project_triggered();
        waitEvents(300);
    }

    // False means that the exit has been requested without a generation, so the rest of the set-up
    // is skipped.
    if (hasArgument(QStringLiteral("-g")) && !generateFromCommandLine(refusedCode))
        return;

    if (!mEdition->helpAction)
        ui->action_Hel_p->setVisible(false);
}

// Every refusal is reported, but only the first sets the code: a missing -i file (5) followed by a
// missing -dbmod file (10) ends with 5.
void PxaMainWindow::refuseWithCode(const QString& text, int code, int* refusedCode)
{
    refuseArgument(text);
    if (!*refusedCode)
        *refusedCode = code;
}

// Empty stands for an option not given as well as for a refused one; callers just skip it, since a
// refusal has already been reported and recorded. A folder is refused like a missing file.
QString PxaMainWindow::argumentFile(const QString& option, const QString& what, int code, int* refusedCode)
{
    if (!hasArgument(option))
        return QString();
    const QString file = argumentValue(option);
    if (file.isEmpty())
        refuseWithCode(tr("The option %1 needs a value.").arg(option), code, refusedCode);
    else if (!QFileInfo(file).isFile())
        refuseWithCode(tr("%1 %2 does not exist.").arg(what, file), code, refusedCode);
    else
        return file;
    return QString();
}

void PxaMainWindow::importArgumentFile(const QString& importFile, int* refusedCode)
{
    qDebug() << "try to import " << importFile;
    // Lower case, so that "MOTOR.EDS" is accepted too.
    const QString suffix = QFileInfo(importFile).suffix().toLower();
    std::unique_ptr<BaseDataImporter> importer;
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("icsv"))
        importer = std::make_unique<CsvImporter>();
    else if (suffix == QLatin1String("eds") || suffix == QLatin1String("dcf"))
        importer = std::make_unique<EDSImporter>();
    if (!importer) {
        refuseWithCode(tr("The import file %1 is no EDS, DCF, CSV or ICSV file.").arg(importFile), 5, refusedCode);
        return;
    }
    QString error;
    // The lambda runs at once in the thread that emits, and writes to a local variable; the wait()
    // below lets the import end before the text is read.
    connect(importer.get(), qOverload<QString>(&BaseDataImporter::importError), this,
            [&error](const QString& text) { error = text; }, Qt::DirectConnection);
    importer->setCurrentLine(0);
    importer->setDatabase(mDatabase);
    importer->setIndexRange(0x1000, 0xBFFF);
    importer->setFile(importFile);
    if (importer->start())
        importer->wait();
    else if (error.isEmpty())
        error = tr("the import did not start");
    waitEvents(500);
    if (!error.isEmpty())
        refuseWithCode(tr("The import of %1 failed: %2").arg(importFile, error), 5, refusedCode);
}

// Opens the PGN project in a database of its own that lives only for this call, and copies its
// PGNs into the loaded project.
void PxaMainWindow::copyArgumentPgns(const QString& pgnProject, int* refusedCode)
{
    ObjectDataBase other;
    ProjectOpener::Options options;
    options.anyName = true;
    const ProjectOpener::Result opened = ProjectOpener::open(&other, pgnProject, options);
    if (!opened.opened()) {
        refuseWithCode(tr("The PGN project %1 was not opened: %2").arg(pgnProject, opened.reason), 5, refusedCode);
        return;
    }
    // Each line takes its PGNs from the line of the same number in the other project; lines from
    // 32 on are left out. The range 0 to 0x3FFFF covers every 18-bit PGN.
    for (quint8 line : mDatabase->getNodes()) {
        if (line >= 32)
            continue;
        mDatabase->copyPGNs(&other, line, line, 0, 0x3FFFF, 0x77);
        mDatabase->copyPGNs(&other, line, line, 0, 0x3FFFF, 0x55);
    }
    waitEvents(200);
}

void PxaMainWindow::enterNetworkToolMode()
{
    waitEvents(500);
    // More than the disabled actions below: updateRecentMenus() reads this flag, so a rebuild
    // after "save as" does not enable the two project menus again.
    mInvokedByNetworkTool = true;
    ui->actionNew_Project->setEnabled(false);
    ui->actionOpen_Project->setEnabled(false);
    ui->actionClose_Project->setEnabled(false);
    ui->actionEum->setEnabled(false);
    ui->actionexm->setEnabled(false);
    // With -g on the same command line the action stays enabled, as the generation is still to
    // come.
    if (!hasArgument(QStringLiteral("-g")))
        ui->actionGenerate_Output->setEnabled(false);
    const quint8 node = quint8(ProjectOptions::readNodeId(mDatabase));
    const quint8 network = quint8(ProjectOptions::readNetworkId(mDatabase));
    QString title = QStringLiteral("Brisal Works - %1 ").arg(EditionInfo::of(Edition::CANopen).displayName())
        + QCoreApplication::applicationVersion() + QStringLiteral(" invoked by CANopen Halvoren for Node ")
        + QString::number(node);
    if (network != 0)
        title += tr(" (network %1)").arg(network);
    setWindowTitle(title);
}

// Returns false only if the run ended before the generation began; a generation that failed still
// returns true, and its result is in the exit code.
bool PxaMainWindow::generateFromCommandLine(int refusedCode)
{
    mCommandLineGeneration = true;
    // Without an open project file there is no output folder.
    if (mProjectFilePath.isEmpty()) {
        // A project named on the command line that did not open is told apart from none named, and
        // its message adds the reason openProject() left in mOpenFailure.
        const bool named = !projectArgument(mArguments).isEmpty();
        const RunExitCode::Code code = named ? RunExitCode::OpenFailed : RunExitCode::NoProject;
        refuseArgument(named ? RunExitCode::text(code) + QLatin1Char(' ') + mOpenFailure : RunExitCode::text(code));
        QCoreApplication::exit(code);
        return false;
    }
    // The text of the refusal was reported when it happened, so only the code is passed on.
    if (refusedCode) {
        QCoreApplication::exit(refusedCode);
        return false;
    }
    on_actionGenerate_Output_triggered();
    // The run ends after its post-generation, a command it does not await
    // included, with the console program's code and text.
    const RunExitCode::Code code = mGeneratorHandler
        ? RunExitCode::finishRun(mGeneratorHandler, !mCommandLineSaveFailed)
        : RunExitCode::OpenFailed;
    if (code != RunExitCode::NoError)
        refuseArgument(RunExitCode::text(code));
    QCoreApplication::exit(code);
    return true;
}
