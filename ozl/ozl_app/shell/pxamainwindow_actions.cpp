// Edit actions, undo, navigation and the small actions of the window.
#include "shell/pxamainwindow.h"

#include "framework/basemainform.h"
#include "fileviewerdialog.h"
#include "framework/linetypeinfo.h"
#include "objectdictionary/objectdictionaryform.h"
#include "shell/pxamainwindowform.h"
#include "undomanager.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <QToolBox>

void PxaMainWindow::editAction(int code)
{
    if (auto* form = qobject_cast<BaseMainForm*>(ui->tbMain->currentWidget()))
        form->handleEditAction(code);
}

void PxaMainWindow::on_actionCopy_triggered() { editAction(0); }
void PxaMainWindow::on_actionCut_triggered() { editAction(1); }
void PxaMainWindow::on_actionPaste_triggered() { editAction(2); }
void PxaMainWindow::on_actionDelete_triggered() { editAction(3); }
void PxaMainWindow::on_actionDuplicate_triggered() { editAction(4); }

void PxaMainWindow::on_actionUndo_triggered()
{
    if (mDatabase && mUndoManager && !mDatabase->isBlocked())
        mUndoManager->undo();
}

void PxaMainWindow::on_actionRedo_triggered()
{
    if (mDatabase && mUndoManager && !mDatabase->isBlocked())
        mUndoManager->redo();
}

void PxaMainWindow::handleUndoLimitReached()
{
    statusBar()->showMessage(tr("Undo limit reached - the oldest undo step has been dropped."), 5000);
}

void PxaMainWindow::on_actionEnable_Expert_Mode_toggled(bool checked)
{
    emit expertModeChanged(checked);
}

void PxaMainWindow::on_actionAbout_Qt_triggered()
{
    QApplication::aboutQt();
}

bool PxaMainWindow::showObjectDictionaryOfLine(uchar line)
{
    if (!mObjectDictionaryForm || !mDatabase)
        return false;
    // A line the project does not have is not navigated to.
    if (line >= LineTypeInfo::kFirstReservedLine || !mDatabase->existsNode(line))
        return false;
    if (ui->tbMain->indexOf(mObjectDictionaryForm) >= 0)
        ui->tbMain->setCurrentWidget(mObjectDictionaryForm);
    if (line != mCurrentLine) {
        const int entry = mpSelectLine->findData(int(line));
        if (entry >= 0)
            mpSelectLine->setCurrentIndex(entry);
        QCoreApplication::processEvents();
        if (ui->tbMain->indexOf(mObjectDictionaryForm) >= 0)
            ui->tbMain->setCurrentWidget(mObjectDictionaryForm);
    }
    return true;
}

void PxaMainWindow::handleGotoIndex(uchar line, ushort index)
{
    if (showObjectDictionaryOfLine(line))
        mObjectDictionaryForm->gotoIndex(index);
}

void PxaMainWindow::handleGoToSubindex(uchar line, ushort index, uchar subindex)
{
    if (showObjectDictionaryOfLine(line))
        mObjectDictionaryForm->gotoSubIndex(index, subindex);
}

void PxaMainWindow::searchRequestSlot(QString searchString)
{
    // The settings search dialog is not part of this build yet.
    statusBar()->showMessage(tr("Search: %1").arg(searchString), 5000);
}

void PxaMainWindow::newVersion(QString version, QString productCode, bool newer)
{
    if (newer)
        statusBar()->showMessage(tr("Version %1 is available (%2).").arg(version, productCode), 10000);
}

void PxaMainWindow::createFileViewerMenu()
{
    // Generated files are looked for in the project folder; an entry whose
    // file is missing is disabled.
    const QList<QAction*> generated = {ui->actionCo_objects_c,      ui->actionCos_conf_h,    ui->actionGen_indication_h,
                                       ui->actionGen_pgn_c,         ui->actionGen_extern_decl_h, ui->actionGen_srdo_c,
                                       ui->actionGen_mp_c,          ui->actionGen_vobjdict_c, ui->actiongen_indices_h,
                                       ui->actiongen_sdm_c,         ui->actiongen_rawcan_c,   ui->actiongen_rawcan_doc_txt};
    for (QAction* action : generated) {
        const QString path = mProjectFolder + QLatin1Char('/') + action->text();
        action->setEnabled(!mProjectFolder.isEmpty() && QFileInfo::exists(path));
        action->disconnect(this);
        connect(action, &QAction::triggered, this, [this, path] {
            auto* viewer = new FileViewerDialog(path, this);
            viewer->setAttribute(Qt::WA_DeleteOnClose);
            viewer->show();
        });
    }
}
