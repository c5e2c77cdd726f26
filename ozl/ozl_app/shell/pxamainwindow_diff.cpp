// The project comparison of the window: the "&Project Diff" action and the
// dialog it shares with the unsaved-changes prompt.
#include "shell/pxamainwindow.h"

#include "compare/projectdiffdialog.h"

#include <QCoreApplication>

ProjectDiffDialog* PxaMainWindow::diffDialog()
{
    if (!mDiffDialog) {
        mDiffDialog = new ProjectDiffDialog(this);
        if (mJ1939Edition) {
            mDiffDialog->removeRawCanTab();
            mDiffDialog->removeCANopenTab();
        } else if (QCoreApplication::applicationName() == QLatin1String("CANopen Varnafold")) {
            mDiffDialog->removeRawCanTab();
            mDiffDialog->removeJ1939Tabs();
        }
    }
    return mDiffDialog;
}

void PxaMainWindow::on_action_Project_Diff_triggered()
{
    // Both databases and the lines first, so that the dialog opens compared.
    ProjectDiffDialog* diff = diffDialog();
    diff->setReferenceDatabase(mReferenceDatabase);
    diff->setDatabase(mDatabase, false);
    diff->setMultiLine(true);
    diff->on_btnCompare_clicked();
    diff->show();
    diff->raise();
    diff->activateWindow();
}
