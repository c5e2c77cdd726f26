// The project comparison of the window: the "&Project Diff" action and the
// dialog it shares with the unsaved-changes prompt.
#include "shell/pxamainwindow.h"

#include "compare/projectdiffdialog.h"

#include "edition.h"

ProjectDiffDialog* PxaMainWindow::diffDialog()
{
    if (!mDiffDialog) {
        mDiffDialog = new ProjectDiffDialog(this);
        // The edition's tabs, and those of every difference counted.
        mDiffDialog->setOfferedTabs(mEdition->comparisonTabs);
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
