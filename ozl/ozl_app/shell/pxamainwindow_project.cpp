// Project new, open, save, quit and the unsaved-changes prompt.
#include "shell/pxamainwindow.h"

#include "compare/projectdiffdialog.h"
#include "framework/basemainform.h"
#include "dialogrunner.h"
#include "framework/filedialogs.h"
#include "framework/pageroles.h"
#include "guihelper.h"
#include "framework/linetypeinfo.h"
#include "framework/openeditors.h"
#include "projectopener.h"
#include "projectoptions.h"
#include "shell/pxamainwindowform.h"
#include "shell/selectprotocoldialog.h"
#include "undomanager.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include "toolsettings.h"
#include <QTimer>
#include <QToolBox>
#include <QToolButton>

namespace {

void rememberProject(const QString& folder, const QString& path)
{
    QSettings settings = ToolSettings::settings();
    settings.setValue(QStringLiteral("General/projectpath"), folder);
    settings.setValue(QStringLiteral("General/lastproject"), path);
}

// The file a project is saved as: a name that is neither ".pxap" nor
// ".pxat" gets ".pxap", so that the saved file opens again.
QString withProjectSuffix(const QString& file)
{
    const QString suffix = QFileInfo(file).suffix();
    if (suffix == QLatin1String("pxap") || suffix == QLatin1String("pxat"))
        return file;
    return file + (file.endsWith(QLatin1Char('.')) ? QStringLiteral("pxap") : QStringLiteral(".pxap"));
}
}  // namespace

void PxaMainWindow::setModificationMark(bool modified)
{
    if (!mProjectLabel)
        return;
    QFont font = mProjectLabel->font();
    font.setItalic(modified);
    mProjectLabel->setFont(font);
}

bool PxaMainWindow::isModified() const
{
    return mProjectLabel && mProjectLabel->font().italic();
}

void PxaMainWindow::flushCurrentPage()
{
    newCurrentTabActivated(ui->tbMain->currentIndex());
}

void PxaMainWindow::updateWindowTitle(QString name)
{
    QString title = QStringLiteral("%1 - %2 ").arg(QCoreApplication::organizationName(),
                                                   mEdition->displayName())
        + QCoreApplication::applicationVersion();
    if (!name.isEmpty())
        title += QStringLiteral(" - %1").arg(name);
    setWindowTitle(title);
}

void PxaMainWindow::projectModified(ObjectDataBase::ChangeSet modification)
{
    // The mark was set when the change was made (setDatabase).
    // The J1939 settings decide whether a J1939 line shows the object dictionary.
    if (modification.type == ObjectDataBase::J1939SettingsChanged && modification.line == mCurrentLine
        && !toolBoxShowsPagesOf(mCurrentLine))
        updateToolBoxPages(mCurrentLine, false);
}

void PxaMainWindow::showProtocolOfLine0(LineType type, bool toolBoxItems)
{
    if (!LineTypeInfo::isKnown(type))
        return;
    // The line pages of other line types are disabled, those of line 0 enabled.
    const Edition edition = mEdition->edition;
    const QStringList shown =
        PageRegistry::titles(PageRegistry::linePages(edition, type, mDatabase, 0));
    for (const PageRegistration& registration : PageRegistry::pagesOf(edition)) {
        QWidget* widget = page(QLatin1String(registration.title));
        if (!widget || !PageRegistry::isLinePage(registration))
            continue;
        const bool enable = shown.contains(widget->objectName());
        if (toolBoxItems)
            enableToolBoxPage(widget, enable);
        else
            widget->setEnabled(enable);
    }
    mProtocolIndicator->setText(LineTypeInfo::indicatorText(type));
}

bool PxaMainWindow::prepareToReplaceProject()
{
    if (!mProjectFolder.isEmpty())
        flushCurrentPage();
    const int answer = checkUnsavedChanges();
    if (answer == 3)
        return false;
    if (answer == 1) {
        on_actionSave_Project_triggered();
        // A save that failed or was cancelled keeps the project.
        if (isModified())
            return false;
    }
    return true;
}

void PxaMainWindow::on_actionNew_Project_triggered()
{
    if (!prepareToReplaceProject())
        return;
    newProject();
}

void PxaMainWindow::returnToLine0()
{
    mpSelectLine->blockSignals(true);
    mpSelectLine->setCurrentIndex(0);
    mpSelectLine->blockSignals(false);
    if (mCurrentLine == 0)
        return;
    // The pages leave their line while they still show the project they
    // read it from; the next project reaches them on line 0.
    mCurrentLine = 0;
    setLinePageTitles(0);
    emit lineChanged(0);
}

void PxaMainWindow::newProject()
{
    returnToLine0();
    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    if (!mDatabase) {
        unsetCursor();
        return;
    }
    const EditionInfo& edition = *mEdition;
    const QString templatePath = edition.newProjectTemplatePath();
    // A template that is missing or does not open ends here, before anything
    // is written; a missing one leaves the loaded project as it was.
    const ProjectOpener::Result opened = ProjectOpener::openTemplate(mDatabase, templatePath);
    if (!opened.opened()) {
        unsetCursor();
        critical(tr("Cannot create new project file."), opened.reason);
        return;
    }
    if (edition.choosesLineType) {
        SelectProtocolDialog dialog;
        dialog.setTitle(tr("Select CAN protocol for line 0:"));
        DialogRunner::exec(&dialog);
        LineType chosen = dialog.getProtocol();
        if (chosen == LineType::None)
            chosen = LineType::CANopen;
        LineTypeInfo::setLineType(mDatabase, 0, chosen);
        if (!isCANopen(chosen)) {
            for (quint16 index : {0x1000, 0x1001, 0x1017, 0x1018, 0x1200})
                mDatabase->deleteIndex(0, index, false);
        }
        updateToolBoxPages(0, true);
    }
    ProjectOptions::writeCreateToolVersion(mDatabase, QCoreApplication::applicationVersion());
    mCurrentLine = 0;
    updateLinesComboBox();
    // A new project has no file: the prompt does not compare it with the
    // file of the project before.
    mProjectFolder.clear();
    mProjectFilePath.clear();
    mProjectBaseName = QStringLiteral("newproject");
    mProjectLabel->setText(tr("new project"));
    mpSelectLine->blockSignals(true);
    mpSelectLine->setCurrentIndex(0);
    mpSelectLine->blockSignals(false);
    updateWindowTitle(QString());
    // The edition's protocol, else the template's (or the chosen) one.
    LineType type = LineTypeInfo::lineType(mDatabase, 0);
    if (edition.lineType != LineType::None)
        type = edition.lineType;
    showProtocolOfLine0(type, true);
    LineTypeInfo::setLineType(mDatabase, 0, type);
    ProjectOptions::writeNewProjectSettings(mDatabase);
    updateToolBoxPages(0, true);
    unsetCursor();
    finishOpenProcedure();
}

void PxaMainWindow::on_actionClose_Project_triggered()
{
    on_actionNew_Project_triggered();
}

void PxaMainWindow::on_actionOpen_Project_triggered()
{
    if (!prepareToReplaceProject())
        return;
    const QString start = ToolSettings::settings().value(QStringLiteral("General/projectpath"), QStringLiteral("~")).toString();
    const QString file = FileDialogs::getOpenFileName(
        this, tr("Open Project"), start,
        QStringLiteral("PXA Projects (*.pxap);;old project files (*.db)") + QStringLiteral(";;PXAT Projects (*.pxat)"));
    if (file.isEmpty())
        return;
    openProject(file);
    if (auto* log = pageRole<GenerationLogRole>())
        log->clearLogging();
}

void PxaMainWindow::openProject(QString path)
{
    qDebug() << Q_FUNC_INFO << path;
    returnToLine0();
    ProjectOpener::Options options;
    options.notices = !mNoNotices;
    options.backupV3 = !mInvokedByNetworkTool;
    if (!mInvokedByNetworkTool) {
        options.acceptModifiedOutside = [this] {
            return GuiHelper::showMessageBox(nullptr, mEdition->displayName(),
                                             ProjectOpener::modifiedOutsideWarning(),
                                             tr("The modification has been recorded in the project file.")
                                                 + QStringLiteral("\n\n") + tr("Open the project anyway?"),
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning)
                   != QMessageBox::No;
        };
    }
    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    const ProjectOpener::Result result = ProjectOpener::open(mDatabase, path, options);
    unsetCursor();
    mOpenFailure.clear();
    if (result.outcome == ProjectOpener::Outcome::Failed) {
        mOpenFailure = tr("Cannot open project file %1.").arg(result.path) + QLatin1Char(' ') + result.reason;
        critical(tr("Cannot open project file %1.").arg(result.path), result.reason);
        // The project that was loaded is gone: the window goes on with a new
        // one rather than name a file it no longer holds.
        if (result.replaced)
            newProject();
        return;
    }
    // The project the user left was asked about before the open; what is
    // loaded now is the declined file, which is not asked about.
    if (result.outcome == ProjectOpener::Outcome::Declined) {
        newProject();
        return;
    }
    mCurrentLine = 0;
    for (const QString& notice : result.notices)
        GuiHelper::showMessageBox(this, messageTitle(), notice, QString(), QMessageBox::Ok, QMessageBox::Information);
    if (!result.backupPath.isEmpty())
        GuiHelper::showMessageBox(this, messageTitle(), ProjectOpener::backupNotice(result), QString(), QMessageBox::Ok,
                                  QMessageBox::Information);

    const QString absolute = result.path;
    const QFileInfo info(absolute);
    mProjectFolder = info.absolutePath();
    mProjectLabel->setText(absolute);
    mProjectBaseName = info.completeBaseName();
    mProjectFilePath = absolute;
    updateWindowTitle(mProjectBaseName);
    rememberProject(mProjectFolder, absolute);
    addRecentProject(absolute);
    setModificationMark(false);

    const LineType type = LineTypeInfo::lineType(mDatabase, 0);
    // A line that combines raw CAN with another protocol keeps the pages as they are.
    const bool rawCanCombined = isRawCan(type) && (isCANopen(type) || isJ1939(type));
    if (LineTypeInfo::isKnown(type) && !rawCanCombined)
        showProtocolOfLine0(type, false);
    updateLinesComboBox();
    updateToolBoxPages(0, true);
    finishOpenProcedure();
}

void PxaMainWindow::finishOpenProcedure()
{
    // The pages take the project now: what a page writes when it takes a
    // project (its first save) belongs to the open, not to the user.
    for (const QPointer<QWidget>& widget : mPages) {
        if (widget)
            QCoreApplication::sendPostedEvents(widget, QEvent::MetaCall);
    }
    for (BaseMainForm* form : findChildren<BaseMainForm*>())
        form->updateTimerSlot();
    // Every write of the open has been marked by now: what is marked from
    // here on are the user's edits. Undo starts from the project as opened.
    setModificationMark(false);
    if (mUndoManager)
        mUndoManager->setDatabase(mDatabase);
}

void PxaMainWindow::on_actionSave_Project_triggered()
{
    if (mProjectFolder.isEmpty()) {
        on_actionSave_Project_as_triggered();
        return;
    }
    flushCurrentPage();
    warnUnappliedEnergyBus();
    QCoreApplication::processEvents();
    if (saveTo(QString()))
        setModificationMark(false);
}

void PxaMainWindow::warnUnappliedEnergyBus()
{
    if (!mEdition->energyBus || !ProjectOptions::readEnergyBusModifiedWithoutApply(mDatabase))
        return;
    GuiHelper::showMessageBox(this, mEdition->displayName(),
                              tr("The EnergyBus configuration has not yet been applied into the object dictionary."),
                              QString(), QMessageBox::Ok, QMessageBox::Warning);
}

bool PxaMainWindow::saveTo(const QString& path)
{
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    // The save's own writes make no undo step.
    if (mUndoManager)
        mUndoManager->pause();
    const bool ok = mDatabase && mDatabase->saveDatabase(path);
    if (mUndoManager) {
        mUndoManager->resume();
        // Undoing back to what was saved clears the mark.
        if (ok)
            mUndoManager->markClean();
    }
    unsetCursor();
    if (!ok) {
        mCommandLineSaveFailed = mCommandLineSaveFailed || mHidden;
        critical(tr("Cannot save project file."), mDatabase ? mDatabase->getLastError() : QString());
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

void PxaMainWindow::on_actionSave_Project_as_triggered()
{
    flushCurrentPage();
    const QString start = ToolSettings::settings().value(QStringLiteral("General/projectpath"), QStringLiteral("~")).toString();
    warnUnappliedEnergyBus();
    const QString chosen = FileDialogs::getSaveFileName(this, tr("Save Project"), start + QStringLiteral("/") + mProjectBaseName,
                                                        QStringLiteral("PXA Projects (*.pxap)")
                                                            + QStringLiteral(";;PXAT Projects (*.pxat)"));
    if (chosen.isEmpty())
        return;
    const QString file = withProjectSuffix(chosen);
    warnUnappliedEnergyBus();
    if (!saveTo(file))
        return;
    const QFileInfo info(file);
    mProjectFolder = info.absolutePath();
    mProjectBaseName = info.completeBaseName();
    mProjectFilePath = info.absoluteFilePath();
    rememberProject(mProjectFolder, mProjectFilePath);
    addRecentProject(mProjectFilePath);
    mProjectLabel->setText(mProjectFilePath);
    updateWindowTitle(mProjectBaseName);
    setModificationMark(false);
}

int PxaMainWindow::checkUnsavedChanges()
{
    if (!isModified())
        return 2;
    // The project against its saved file; a file that cannot be compared
    // (or a project never saved) leaves the count unknown, and the user is
    // asked all the same. No run before: it would compare with the file of
    // the last run, whose failure to open would be reported before the question.
    ProjectDiffDialog* diff = nullptr;
    std::optional<quint32> count;
    if (!mProjectFilePath.isEmpty()) {
        diff = diffDialog();
        diff->setDatabase(mDatabase, false);
        diff->setReferenceDatabase(mReferenceDatabase);
        diff->setMultiLine(true);
        count = diff->compareWithFile(mProjectFilePath);
        if (count && *count == 0)
            return 2;
    }
    const QString text = count ? tr("The current project contains %1 unsaved modifications.").arg(*count)
                               : tr("The current project may contain unsaved modifications.");
    QMessageBox box(QMessageBox::Question, messageTitle(), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setInformativeText(tr("Do you want to save your changes?"));
    QPushButton* details = diff ? box.addButton(tr("Show Details"), QMessageBox::ActionRole) : nullptr;
    box.setDefaultButton(QMessageBox::Save);
    const int result = DialogRunner::exec(&box);
    if (details && box.clickedButton() == details) {
        diff->showFirstTabWithDifferences();
        diff->show();
        diff->raise();
        return 3;
    }
    if (result == QMessageBox::Save)
        return 1;
    if (result == QMessageBox::Discard)
        return 2;
    return 3;
}

void PxaMainWindow::on_actionQuit_triggered()
{
    // A value still being typed counts as an edit.
    OpenEditors::commit(this);
    if (qobject_cast<BaseMainForm*>(ui->tbMain->widget(mPreviousPageIndex))) {
        flushPage(ui->tbMain->widget(mPreviousPageIndex));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    const int answer = checkUnsavedChanges();
    if (answer == 3)
        return;
    if (answer == 1) {
        on_actionSave_Project_triggered();
        if (isModified())
            return;
    }
    QSettings settings = ToolSettings::settings();
    settings.beginGroup(QStringLiteral("Geometry"));
    settings.setValue(QStringLiteral("size"), size());
    settings.setValue(QStringLiteral("pos"), pos());
    settings.setValue(QStringLiteral("maximized"), isMaximized());
    settings.endGroup();
    // The close events that quit() sends end the program without asking again.
    mQuitting = true;
    QCoreApplication::quit();
}
