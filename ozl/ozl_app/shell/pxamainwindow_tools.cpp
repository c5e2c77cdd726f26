// The tools of the window: search and replace, the settings search, the
// update check with its button, and the debug console.
#include "shell/pxamainwindow.h"

#include "dialogrunner.h"
#include "newupdatechecker.h"
#include "shell/pxamainwindowform.h"
#include "tools/debugconsoledialog.h"
#include "tools/searchreplacedialog.h"
#include "tools/searchsettingdialog.h"
#include "updateendpoint.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>
#include <QToolBar>
#include <QToolButton>

namespace {

// The switches of the application object that turn on debugging.
bool pxaToolsDebugSwitchGiven(const QStringList& arguments)
{
    // An option has to equal a whole argument, case included: "--debug-log" counts,
    // "--debug-log=x" does not.
    for (const char* option :
         {"--debug-log", "--with-debug", "--debug-detailed", "--debug-standard", "--instrument-functions"}) {
        if (arguments.contains(QLatin1String(option)))
            return true;
    }
    return false;
}

}  // namespace

SearchSettingDialog* PxaMainWindow::searchSettingDialog() const { return mSearchSettingDialog; }
// Null in a run without a debug switch, so callers have to check it.
DebugConsoleDialog* PxaMainWindow::debugConsole() const { return mDebugConsole; }
// Null until newVersion() has put the button on the tool bar.
QToolButton* PxaMainWindow::updateButton() const { return mUpdateButton; }

void PxaMainWindow::createToolDialogs()
{
    // Only a debug run has the console; the right clicks that open it are
    // counted either way.
    if (pxaToolsDebugSwitchGiven(mArguments))
        mDebugConsole = new DebugConsoleDialog(this);
    // Qt emits this signal while the window's context menu policy is Qt::CustomContextMenu; under
    // another policy no right click is counted.
    connect(this, &QWidget::customContextMenuRequested, this, &PxaMainWindow::handleWindowContextMenu);
    mSearchSettingDialog = new SearchSettingDialog(this, nullptr);
}

void PxaMainWindow::handleWindowContextMenu()
{
    // Requests one to three are just counted; the fourth goes on and toggles the console.
    if (++mContextMenuCount < 4)
        return;
    // Reset before the console check, so the next toggle takes four requests again.
    mContextMenuCount = 0;
    if (!mDebugConsole)
        return;
    if (mDebugConsole->isVisible()) {
        mDebugConsole->hide();
        return;
    }
    // Passed on at each opening, because the window may hold another database than at the last
    // one.
    mDebugConsole->setDatabase(mDatabase);
    mDebugConsole->show();
}

void PxaMainWindow::on_actionSearchReplace_triggered()
{
    if (!mDatabase)
        return;
    // Pending edits of the current page first, so that the search sees them.
    flushCurrentPage();
    // The window owns the dialog as its parent. If the window is destroyed while the dialog runs,
    // the QPointer turns null and the delete below does nothing instead of freeing the dialog
    // twice.
    QPointer<SearchReplaceDialog> dialog = new SearchReplaceDialog(this);
    dialog->setDatabase(mDatabase);
    dialog->setCurrentLine(mCurrentLine);
    DialogRunner::exec(dialog);
    delete dialog;
}

void PxaMainWindow::on_actionSearch_setting_triggered()
{
    if (!mSearchSettingDialog)
        return;
    // The same dialog is kept and reused. If it is already open, the two calls after show() bring
    // it to the front and ask for the keyboard focus.
    mSearchSettingDialog->show();
    mSearchSettingDialog->raise();
    mSearchSettingDialog->activateWindow();
}

void PxaMainWindow::searchRequestSlot(QString searchString)
{
    if (!mSearchSettingDialog)
        return;
    mSearchSettingDialog->setSearchText(searchString);
    mSearchSettingDialog->show();
    // Centred after show(), since the first showing can still change the dialog's size. For a
    // window at x = 100 that is 800 wide and a dialog 300 wide, x is 100 + 400 - 150 = 350.
    mSearchSettingDialog->move(pos().x() + width() / 2 - mSearchSettingDialog->width() / 2,
                               pos().y() + height() / 2 - mSearchSettingDialog->height() / 2);
    mSearchSettingDialog->raise();
}

void PxaMainWindow::on_actionCheck_for_Updates_triggered()
{
    // Tells newVersion() and the failure handler that the user waits for an answer.
    // showUpdateAnswer() clears the flag and enables the button again, so a check has to end
    // there.
    mInteractiveUpdateCheck = true;
    if (mUpdateButton)
        mUpdateButton->setEnabled(false);
    // Nothing is sent without a configured service.
    if (!UpdateEndpoint::serviceUrl(QStringLiteral("/")).isValid()) {
        showUpdateAnswer(tr("No update service is configured."));
        return;
    }
    // The menu action stays usable during a check, so an earlier checker may still exist. Deleting
    // it also drops its connections, and a late answer from it cannot reach the window.
    delete mInteractiveChecker;
    mInteractiveChecker = new newUpdateChecker(this);
    connect(mInteractiveChecker, &newUpdateChecker::versionAvailable, this, &PxaMainWindow::newVersion);
    connect(mInteractiveChecker, &newUpdateChecker::checkFailed, this, [this](const QString& reason) {
        if (mInteractiveUpdateCheck)
            showUpdateAnswer(tr("The update check failed: %1").arg(reason));
    });
    mInteractiveChecker->checkForUpdates(QLatin1String(kUpdateProduct), QCoreApplication::applicationVersion(), -1,
                                         false);
}

void PxaMainWindow::showUpdateAnswer(const QString& text)
{
    QMessageBox box;
    box.setWindowTitle(messageTitle());
    box.setTextFormat(Qt::RichText);
    box.setText(text);
    box.setIcon(QMessageBox::Information);
    DialogRunner::exec(&box);
    mInteractiveUpdateCheck = false;
    if (mUpdateButton)
        mUpdateButton->setEnabled(true);
}

// Answers an interactive check with a message box; without one, a newer version just adds the
// update button.
void PxaMainWindow::newVersion(QString version, QString productCode, bool newer)
{
    if (mInteractiveUpdateCheck) {
        // The answer names the product it is for: only one for the product
        // asked about says anything about this tool.
        const uint product = productCode.section(QLatin1Char('-'), 0, 0).toUInt(nullptr, 10);
        qDebug() << Q_FUNC_INFO << product << version;
        QString text;
        // Compared as numbers: a code of "12-3" is cut to "12" and gives 12. toUInt() gives 0 for
        // text that is no number.
        if (product != QString::fromLatin1(kUpdateProduct).toUInt(nullptr, 10))
            text = tr("The update service sent no version of this tool (%1).").arg(productCode.toHtmlEscaped());
        else if (newer)
            text = tr("New tool version %1 available.").arg(version.toHtmlEscaped());
        else
            text = tr("No new tool version available.");
        showUpdateAnswer(text);
        return;
    }
    // The button is added once: a later call finds the existing one by the object name set below.
    if (!newer || version.isEmpty() || !mEdition->updateButton
        || ui->mainToolBar->findChild<QWidget*>(QStringLiteral("updateButton")))
        return;
    ui->mainToolBar->addSeparator();
    auto* button = new QToolButton(ui->mainToolBar);
    button->setText(tr("Update available"));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(QIcon(QStringLiteral(":/icon/icon/update_1.png")));
    button->setObjectName(QStringLiteral("updateButton"));
    ui->mainToolBar->addWidget(button);
    mUpdateButton = button;
    connect(button, &QToolButton::clicked, this, &PxaMainWindow::on_actionCheck_for_Updates_triggered);
}
