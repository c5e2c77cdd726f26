// Generation from the window.
#include "shell/pxamainwindow.h"

#include "framework/basemainform.h"
#include "framework/pageroles.h"
#include "guihelper.h"
#include "projectoptions.h"
#include "shell/postgenapproval.h"
#include "shell/pxamainwindowform.h"
#include "toolsettings.h"
#include "undomanager.h"

#include <QApplication>
#include <QProgressDialog>
#include <QSettings>
#include <QToolBox>

// Runs the code generation and handles what follows it. The trigger slot first lets the pages
// write their edits into mDatabase, then configures mGeneratorHandler and calls generate with the
// database's signals blocked and the undo manager paused. generatorFinished is the counterpart
// that lifts the signal block, the wait cursor and the busy dialog. The decision on the project's
// post generation command has to be made before generate, because its outcome is handed to the
// handler as a setting.
void PxaMainWindow::on_actionGenerate_Output_triggered()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Called directly because the tab need not change here: it flushes the page being edited, so
    // that the run sees its latest values.
    newCurrentTabActivated(ui->tbMain->currentIndex());
    QCoreApplication::processEvents();
    QWidget* log = pageServing<GenerationLogRole>();
    if (log && ui->tbMain->indexOf(log) >= 0)
        ui->tbMain->setCurrentWidget(log);
    QCoreApplication::processEvents();
    waitEvents(200);

    // Nothing is blocked or shown yet at this point, so the wait cursor is the only thing to undo.
    // Later on, generatorFinished restores it.
    if (!mDatabase || !mGeneratorHandler) {
        QApplication::restoreOverrideCursor();
        return;
    }
    warnUnappliedEnergyBus();

    emit sigInstrumentFunctions(true);
    mBusyDialog->setLabelText(tr("Generation in progress..."));
    if (!mHidden) {
        mBusyDialog->show();
        // Centres the dialog on the window: with the centre at (960, 540) and a dialog of 300 x
        // 100 it moves to (810, 490).
        const QPoint centre = mapToGlobal(rect().center());
        mBusyDialog->move(centre.x() - mBusyDialog->width() / 2, centre.y() - mBusyDialog->height() / 2);
        mBusyDialog->raise();
    }

    QSettings settings = ToolSettings::settings();
    const bool clearLogging = settings.value(QStringLiteral("General/clearlogging"), QStringLiteral("0")).toBool();
    const bool disableCheck = settings.value(QStringLiteral("General/disablecheck"), false).toBool();
    if (clearLogging && pageRole<GenerationLogRole>())
        pageRole<GenerationLogRole>()->clearLogging();

    const bool specialVirtual = ProjectOptions::readSpecialVirtualObjects(mDatabase);
    // Only an answer of No switches the file off. When the project does not ask, the handler keeps
    // the setting it already had.
    if (ProjectOptions::readAskGenerateSrdo(mDatabase)) {
        const int answer = GuiHelper::showMessageBox(nullptr, messageTitle(), tr("Do you want to generate gen_srdo.c?"),
                                                     QString(), QMessageBox::Yes | QMessageBox::No,
                                                     QMessageBox::Question);
        mGeneratorHandler->setGenerateSrdo(answer != QMessageBox::No);
    }

    // Can open a question, so it runs while the database still sends its signals.
    decideProjectPostGenCommand();
    mGeneratorHandler->setProjectData(mDatabase, mProjectFolder, mProjectBaseName);
    mGeneratorHandler->setHideProgress(mHidden);
    mGeneratorHandler->setSkipEdsCheck(!mEdition->edsChecker);
    mGeneratorHandler->setSpecialVirtualObjects(specialVirtual);

    // This block outlasts the method and ends in generatorFinished, whereas the undo manager
    // resumes as soon as generate returns.
    mDatabase->blockSignals(true);
    if (mUndoManager)
        mUndoManager->pause();
    // What the console program's open marks: the code is made for the V4
    // stack with the new initialisation structures. Written with the
    // notices blocked, like everything the run does: no edit of the user.
    ProjectOptions::writeV4Stack(mDatabase);
    mGeneratorHandler->generate(disableCheck);
    if (mUndoManager)
        mUndoManager->resume();
}

// Takes back what the trigger slot set up before any message appears, so that the box has a normal
// cursor. Override cursors are stacked: each one set needs one restore.
void PxaMainWindow::generatorFinished(GeneratorMainHandler::GeneratorResult result)
{
    emit sigInstrumentFunctions(false);
    mBusyDialog->hide();
    if (mDatabase)
        mDatabase->blockSignals(false);
    QApplication::restoreOverrideCursor();
    if (result == GeneratorMainHandler::ModelCheckFailed) {
        if (!mHidden)
            show();
        GuiHelper::showMessageBox(nullptr, messageTitle(),
                                  tr("The project contains critical errors. Check Generator Output window."), QString(),
                                  QMessageBox::Ok, QMessageBox::Critical);
    }
}

// A command line run saves only when given -s and touches no page. In the window the project is
// saved first, then the registered pages reload from the database.
void PxaMainWindow::projectCorrectionDone()
{
    qDebug() << Q_FUNC_INFO << mCommandLineGeneration << mArguments;
    if (mCommandLineGeneration) {
        if (hasArgument(QStringLiteral("-s")))
            on_actionSave_Project_triggered();
        return;
    }
    on_actionSave_Project_triggered();
    ObjectDataBase::ChangeSet reload;
    reload.type = ObjectDataBase::DatabaseReloaded;
    for (const PageRegistration& registration : PageRegistry::pagesOf(mEdition->edition)) {
        auto* form = qobject_cast<BaseMainForm*>(page(QLatin1String(registration.title)));
        if (form && registration.reloadsAfterCorrection)
            form->updateData(reload);
    }
    if (hasArgument(QStringLiteral("-s")))
        on_actionSave_Project_triggered();
}

// Every path calls setAllowProjectPostGenCommand, so a permission from an earlier run cannot carry
// over.
void PxaMainWindow::decideProjectPostGenCommand()
{
    const ProjectOptions::PostGeneration command = ProjectOptions::read(mDatabase).postGeneration;
    // A command of blanks only counts as none. No refusal text is passed, since nothing was held
    // back.
    if (!QVariant(command.enabled).toBool() || command.command.trimmed().isEmpty()) {
        mGeneratorHandler->setAllowProjectPostGenCommand(false);
        return;
    }
    const QString path = mProjectFilePath;
    bool approved = PostGenApproval::isApproved(path, command.command, command.arguments);
    QString refusal;
    // Approvals are stored with the project path, so without one there is nothing to approve
    // against.
    if (!approved && path.isEmpty()) {
        refusal = tr("The post generation command of the project was not run: a project that was never saved "
                     "cannot be approved.");
    } else if (!approved && mHidden) {
        // A hidden window does not ask. A command approved earlier still runs in this mode.
        refusal = tr("The post generation command of the project was not run: it has not been approved for %1 "
                     "(approve it in a generation from the window).").arg(path);
    } else if (!approved) {
        const QString text = tr("The project %1 runs this command after the generation:").arg(path);
        const QString details = command.command + QLatin1Char(' ') + command.arguments;
        const int answer = GuiHelper::showMessageBox(this, messageTitle(), text + QStringLiteral("\n\n") + details,
                                                     tr("Run it now and after later generations of this project?"),
                                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
        // Anything other than Yes refuses the command, and only a Yes is stored for later runs.
        approved = answer == QMessageBox::Yes;
        if (approved)
            PostGenApproval::approve(path, command.command, command.arguments);
        else
            refusal = tr("The post generation command of the project was not run: it was not approved.");
    }
    mGeneratorHandler->setAllowProjectPostGenCommand(approved, refusal);
}
