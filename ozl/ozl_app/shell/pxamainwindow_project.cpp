// Project new, open, save, quit and the unsaved-changes prompt.
#include "shell/pxamainwindow.h"

#include "compare/projectdiffdialog.h"
#include "framework/basemainform.h"
#include "dialogrunner.h"
#include "framework/filedialogs.h"
#include "framework/pageroles.h"
#include "guihelper.h"
#include "framework/linetypeinfo.h"
#include "projectconverter.h"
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
    QSettings settings(ToolSettings::organization(), ToolSettings::applicationKey());
    settings.setValue(QStringLiteral("General/projectpath"), folder);
    settings.setValue(QStringLiteral("General/lastproject"), path);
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
                                                   QCoreApplication::applicationName())
        + QCoreApplication::applicationVersion();
    if (!name.isEmpty())
        title += QStringLiteral(" - %1").arg(name);
    setWindowTitle(title);
}

void PxaMainWindow::projectModified(ObjectDataBase::ChangeSet modification)
{
    setModificationMark(true);
    // The J1939 settings decide whether a J1939 line shows the object dictionary.
    if (modification.type == ObjectDataBase::J1939SettingsChanged && modification.line == mCurrentLine
        && !toolBoxShowsPagesOf(mCurrentLine))
        updateToolBoxPages(mCurrentLine, false);
}

void PxaMainWindow::showProtocolOfLine0(int type, bool toolBoxItems)
{
    if (!LineTypeInfo::isKnown(type))
        return;
    // The line pages of other line types are disabled, those of line 0 enabled.
    const Edition edition = Editions::current();
    const QStringList shown =
        PageRegistry::titles(PageRegistry::linePages(edition, ProjectOptions::lineTypeOf(type), mDatabase, 0));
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
    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    if (!mDatabase) {
        unsetCursor();
        return;
    }
    const QString appName = QCoreApplication::applicationName();
    const QString templatePath = mJ1939Edition ? QStringLiteral(":/databases/data/mtj1939.data")
                                               : QCoreApplication::applicationDirPath() + QStringLiteral("/data/mt.data");
    // A template that is missing or does not open ends here, before anything
    // is written; a missing one leaves the loaded project as it was.
    if (!QFileInfo(templatePath).isReadable() || !mDatabase->openDataBase(templatePath, true)) {
        unsetCursor();
        critical(tr("Cannot create new project file."));
        return;
    }
    if (mCANEdition) {
        SelectProtocolDialog dialog;
        dialog.setTitle(tr("Select CAN protocol for line 0:"));
        DialogRunner::exec(&dialog);
        int code = dialog.getProtocol();
        if (code == 0)
            code = 1;
        LineTypeInfo::setLineType(mDatabase, 0, code);
        if (!LineTypeInfo::includesCANopen(code)) {
            for (quint16 index : {0x1000, 0x1001, 0x1017, 0x1018, 0x1200})
                mDatabase->deleteIndex(0, index, false);
        }
        updateToolBoxPages(0, true);
    }
    ProjectOptions::writeCreateToolVersion(mDatabase, QCoreApplication::applicationVersion());
    mCurrentLine = 0;
    updateLinesComboBox();
    mProjectFolder.clear();
    mProjectBaseName = QStringLiteral("newproject");
    mProjectLabel->setText(tr("new project"));
    mpSelectLine->blockSignals(true);
    mpSelectLine->setCurrentIndex(0);
    mpSelectLine->blockSignals(false);
    updateWindowTitle(QString());
    int type = LineTypeInfo::lineType(mDatabase, 0);
    if (appName == QLatin1String("CANopen Varnafold"))
        type = 1;
    else if (mJ1939Edition)
        type = 2;
    showProtocolOfLine0(type, true);
    LineTypeInfo::setLineType(mDatabase, 0, type);
    ProjectOptions::writeNewInitStructure(mDatabase);
    updateToolBoxPages(0, true);
    unsetCursor();
    QTimer::singleShot(5, this, &PxaMainWindow::finishOpenProcedure);
}

void PxaMainWindow::on_actionClose_Project_triggered()
{
    on_actionNew_Project_triggered();
}

void PxaMainWindow::on_actionOpen_Project_triggered()
{
    if (!prepareToReplaceProject())
        return;
    const QString start = QSettings(ToolSettings::organization(), ToolSettings::applicationKey()).value(QStringLiteral("General/projectpath"), QStringLiteral("~")).toString();
    const QString file = FileDialogs::getOpenFileName(
        this, tr("Open Project"), start,
        QStringLiteral("PXA Projects (*.pxap);;old project files (*.db)") + QStringLiteral(";;PXAT Projects (*.pxat)"));
    if (file.isEmpty())
        return;
    openProject(file);
    if (auto* log = pageRole<GenerationLogRole>())
        log->clearLogging();
}

bool PxaMainWindow::openSqlBasedProject(QString path)
{
    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    const bool ok = mDatabase->openDataBase(path, true);
    unsetCursor();
    qDebug() << Q_FUNC_INFO << path << ok;
    return ok;
}

void PxaMainWindow::openProject(QString path)
{
    qDebug() << Q_FUNC_INFO << path;
    mpSelectLine->blockSignals(true);
    mpSelectLine->setCurrentIndex(0);
    mpSelectLine->blockSignals(false);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    bool ok = false;
    if (mDatabase) {
        if (absolute.endsWith(QLatin1String("pxat")))
            ok = mDatabase->openTextDataBase(absolute);
        else if (absolute.endsWith(QLatin1String("pxap")))
            ok = openSqlBasedProject(absolute);
    }
    if (!ok) {
        critical(tr("Cannot open project file %1.").arg(absolute), mDatabase ? mDatabase->getLastError() : QString());
        return;
    }
    mCurrentLine = 0;
    const QString appName = QCoreApplication::applicationName();
    if (!mInvokedByNetworkTool && mDatabase->mFileHashMismatch) {
        const int answer = GuiHelper::showMessageBox(
            nullptr, appName, tr("This project file has been modified outside of the tool."),
            tr("The modification has been recorded in the project file.") + QStringLiteral("\n\n")
                + tr("Open the project anyway?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning);
        if (answer == QMessageBox::No) {
            on_actionNew_Project_triggered();
            return;
        }
    }
    ProjectConverter converter;
    converter.setDatabase(mDatabase);
    converter.doGenericCorrection();
    converter.doCANopenCorrection();
    if (appName != QLatin1String("EnergyBus Quorrel")) {
        const QString saved = ProjectOptions::readSaveToolVersion(mDatabase);
        const QStringList parts = saved.split(QLatin1Char('.'));
        const quint8 major = quint8(parts.value(0).toUInt());
        const bool hasMinor = parts.size() > 1;
        const quint8 minor = quint8(parts.value(1).toUInt());
        if (!saved.isEmpty() && major == 3) {
            const bool canopenEdition = appName == QLatin1String("CANopen Varnafold");
            QString notice;
            if (hasMinor && minor < 7)
                notice = canopenEdition ? tr("This project has been created by an older version. Please add the file co_common.c and co_memcpy.c to your project or makefile.")
                                        : tr("This project has been created by an older version. Please add the file co_common.c, co_memcpy.c and co_mapping.c to your project or makefile.");
            else if (hasMinor && minor < 9)
                notice = canopenEdition ? tr("This project has been created by an older version. Please add the file co_memcpy.c to your project or makefile.")
                                        : tr("This project has been created by an older version. Please add the file co_memcpy.c and co_mapping.c to your project or makefile.");
            if (!mNoNotices && !notice.isEmpty()) {
                GuiHelper::showMessageBox(this, messageTitle(), notice, QString(), QMessageBox::Ok,
                                          QMessageBox::Information);
                ProjectOptions::writePreviousToolVersion(mDatabase, saved);
            }
            const QString copy = absolute + QStringLiteral(".bak_v3");
            if (!mInvokedByNetworkTool && !QFileInfo::exists(copy)) {
                const bool copied = QFile::copy(absolute, copy);
                GuiHelper::showMessageBox(
                    this, messageTitle(),
                    (copied ? tr("The project had been created using V3.x of the tool. A copy has been saved as %1.").arg(copy)
                            : tr("The project had been created using V3.x of the tool. A copy could not be saved as %1.")
                                  .arg(copy))
                        + QStringLiteral("\n\n")
                        + tr(" In order to use the current project %1 with this version of Varnafold, make sure to use the corresponding stack version.")
                              .arg(QFileInfo(copy).completeBaseName()),
                    QString(), QMessageBox::Ok, QMessageBox::Information);
            }
        }
    } else {
        converter.doEnergyBusCorrection();
    }
    if (appName.contains(QLatin1String("J1939"))) {
        converter.doJ1939Correction();
    } else if (appName.contains(QLatin1String("CAN Varnafold"))) {
        converter.doRawCANCorrection();
        converter.doJ1939Correction();
    }

    const QFileInfo info(absolute);
    mProjectFolder = info.absolutePath();
    mProjectLabel->setText(absolute);
    mProjectBaseName = info.completeBaseName();
    mProjectFilePath = absolute;
    updateWindowTitle(mProjectBaseName);
    rememberProject(mProjectFolder, absolute);
    addRecentProject(absolute);
    setModificationMark(false);

    const int type = LineTypeInfo::lineType(mDatabase, 0);
    // A line that combines raw CAN with another protocol keeps the pages as they are.
    const bool rawCanCombined = LineTypeInfo::includesRawCan(type)
                                && (LineTypeInfo::includesCANopen(type) || LineTypeInfo::includesJ1939(type));
    if (LineTypeInfo::isKnown(type) && !rawCanCombined)
        showProtocolOfLine0(type, false);
    ProjectOptions::writeNewInitStructure(mDatabase);
    updateLinesComboBox();
    updateToolBoxPages(0, true);
    QTimer::singleShot(5, this, &PxaMainWindow::finishOpenProcedure);
}

void PxaMainWindow::finishOpenProcedure()
{
    setModificationMark(false);
}

void PxaMainWindow::on_actionSave_Project_triggered()
{
    if (mProjectFolder.isEmpty()) {
        on_actionSave_Project_as_triggered();
        return;
    }
    flushCurrentPage();
    QCoreApplication::processEvents();
    if (saveTo(QString()))
        setModificationMark(false);
}

bool PxaMainWindow::saveTo(const QString& path)
{
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    // The save's own writes make no undo step.
    if (mUndoManager)
        mUndoManager->pause();
    const bool ok = mDatabase && mDatabase->saveDatabase(path);
    if (mUndoManager)
        mUndoManager->resume();
    unsetCursor();
    if (!ok) {
        mCommandLineSaveFailed = mCommandLineSaveFailed || mHidden;
        critical(tr("Cannot save project file."));
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

void PxaMainWindow::on_actionSave_Project_as_triggered()
{
    flushCurrentPage();
    const QString start = QSettings(ToolSettings::organization(), ToolSettings::applicationKey()).value(QStringLiteral("General/projectpath"), QStringLiteral("~")).toString();
    const QString file = FileDialogs::getSaveFileName(this, tr("Save Project"), start + QStringLiteral("/") + mProjectBaseName,
                                                      QStringLiteral("PXA Projects (*.pxap)")
                                                          + QStringLiteral(";;PXAT Projects (*.pxat)"));
    if (file.isEmpty())
        return;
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
    if (auto* previous = qobject_cast<BaseMainForm*>(ui->tbMain->widget(mPreviousPageIndex))) {
        previous->updateTimerSlot();
        QCoreApplication::processEvents();
        previous->saveData();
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
    QSettings settings(ToolSettings::organization(), ToolSettings::applicationKey());
    settings.beginGroup(QStringLiteral("Geometry"));
    settings.setValue(QStringLiteral("size"), size());
    settings.setValue(QStringLiteral("pos"), pos());
    settings.setValue(QStringLiteral("maximized"), isMaximized());
    settings.endGroup();
    // The close events that quit() sends end the program without asking again.
    mQuitting = true;
    QCoreApplication::quit();
}
