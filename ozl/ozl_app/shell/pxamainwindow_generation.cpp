// Generation from the window.
#include "shell/pxamainwindow.h"

#include "framework/basemainform.h"
#include "framework/pageroles.h"
#include "guihelper.h"
#include "projectoptions.h"
#include "shell/pxamainwindowform.h"
#include "toolsettings.h"
#include "undomanager.h"

#include <QApplication>
#include <QProgressDialog>
#include <QSettings>
#include <QToolBox>

void PxaMainWindow::on_actionGenerate_Output_triggered()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    newCurrentTabActivated(ui->tbMain->currentIndex());
    QCoreApplication::processEvents();
    QWidget* log = pageServing<GenerationLogRole>();
    if (log && ui->tbMain->indexOf(log) >= 0)
        ui->tbMain->setCurrentWidget(log);
    QCoreApplication::processEvents();
    waitEvents(200);

    if (!mDatabase || !mGeneratorHandler) {
        QApplication::restoreOverrideCursor();
        return;
    }
    if (QCoreApplication::applicationName() == QLatin1String("EnergyBus Quorrel")
        && ProjectOptions::readEnergyBusModifiedWithoutApply(mDatabase))
        GuiHelper::showMessageBox(this, QCoreApplication::applicationName(),
                                  tr("The EnergyBus configuration has not yet been applied into the object dictionary."),
                                  QString(), QMessageBox::Ok, QMessageBox::Warning);

    emit sigInstrumentFunctions(true);
    mBusyDialog->setLabelText(tr("Generation in progress..."));
    if (!mHidden) {
        mBusyDialog->show();
        const QPoint centre = mapToGlobal(rect().center());
        mBusyDialog->move(centre.x() - mBusyDialog->width() / 2, centre.y() - mBusyDialog->height() / 2);
        mBusyDialog->raise();
    }

    QSettings settings(ToolSettings::organization(), ToolSettings::applicationKey());
    const bool clearLogging = settings.value(QStringLiteral("General/clearlogging"), QStringLiteral("0")).toBool();
    const bool disableCheck = settings.value(QStringLiteral("General/disablecheck"), false).toBool();
    if (clearLogging && pageRole<GenerationLogRole>())
        pageRole<GenerationLogRole>()->clearLogging();

    const bool specialVirtual = ProjectOptions::readSpecialVirtualObjects(mDatabase);
    if (ProjectOptions::readAskGenerateSrdo(mDatabase)) {
        const int answer = GuiHelper::showMessageBox(nullptr, messageTitle(), tr("Do you want to generate gen_srdo.c?"),
                                                     QString(), QMessageBox::Yes | QMessageBox::No,
                                                     QMessageBox::Question);
        mGeneratorHandler->setGenerateSrdo(answer != QMessageBox::No);
    }

    mGeneratorHandler->setProjectData(mDatabase, mProjectFolder, mProjectBaseName);
    mGeneratorHandler->setHideProgress(mHidden);
    mGeneratorHandler->setSkipEdsCheck(mJ1939Edition);
    mGeneratorHandler->setSpecialVirtualObjects(specialVirtual);

    mDatabase->blockSignals(true);
    if (mUndoManager)
        mUndoManager->pause();
    mGeneratorHandler->generate(disableCheck);
    if (mUndoManager)
        mUndoManager->resume();
}

void PxaMainWindow::generatorFinished(GeneratorMainHandler::GeneratorResult result)
{
    emit sigInstrumentFunctions(false);
    mBusyDialog->hide();
    if (mDatabase)
        mDatabase->blockSignals(false);
    QApplication::restoreOverrideCursor();
    if (result == GeneratorMainHandler::ModelCheckFailed) {
        show();
        GuiHelper::showMessageBox(nullptr, messageTitle(),
                                  tr("The project contains critical errors. Check Generator Output window."), QString(),
                                  QMessageBox::Ok, QMessageBox::Critical);
    }
}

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
    for (const PageRegistration& registration : PageRegistry::pagesOf(Editions::current())) {
        auto* form = qobject_cast<BaseMainForm*>(page(QLatin1String(registration.title)));
        if (form && registration.reloadsAfterCorrection)
            form->updateData(reload);
    }
    if (hasArgument(QStringLiteral("-s")))
        on_actionSave_Project_triggered();
}
