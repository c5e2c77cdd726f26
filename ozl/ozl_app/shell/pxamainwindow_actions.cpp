// Edit actions, undo, navigation and the small actions of the window.
#include "shell/pxamainwindow.h"

#include "aboutdialog.h"
#include "dialogrunner.h"
#include "fileviewerdialog.h"
#include "framework/basemainform.h"
#include "framework/linetypeinfo.h"
#include "framework/pageroles.h"
#include "helpviewerdialog.h"
#include "import/fileimportdialog.h"
#include "j1939/j1939projectimportdialog.h"
#include "manualhandler.h"
#include "rawcan/rawcanprojectimportdialog.h"
#include "shell/pxamainwindowform.h"
#include "transformer/projecttranformatorgui.h"
#include "undomanager.h"
#include "urllauncher.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBox>
#include <QUrl>

namespace {
// Marks an action whose feature is not part of this build.
constexpr char kNotAvailable[] = "ozlNotAvailable";
}  // namespace

// Works from the list alone, so with an empty list no action is disabled and the only effect is
// that tooltips are switched on in the menus.
void PxaMainWindow::disableUnbuiltActions()
{
    // Each leaves this list when its feature lands.
    const QList<QAction*> unbuilt = {};
    for (QAction* action : unbuilt) {
        action->setEnabled(false);
        // isAvailable() reads this mark and not the enabled state, so the answer survives a later
        // setEnabled() such as those in updateEditActions() and createFileViewerMenu().
        action->setProperty(kNotAvailable, true);
        // iconText() falls back to the menu text without its "&" and trailing dots, which suits a
        // sentence better than text().
        action->setToolTip(tr("%1 is not available in this version.").arg(action->iconText()));
        action->setStatusTip(action->toolTip());
    }
    // A QMenu does not show the tooltips of its actions by default. findChildren() searches
    // recursively, so submenus are covered too.
    for (QMenu* menu : ui->menuBar->findChildren<QMenu*>())
        menu->setToolTipsVisible(true);
}

// An action that was never marked has no such property; the invalid value reads as false and the
// action counts as available. A null action does not.
bool PxaMainWindow::isAvailable(QAction* action)
{
    return action && !action->property(kNotAvailable).toBool();
}

// Uses the same cast as editAction(), so the five actions are enabled just where that method has a
// page to hand the code to. An empty tool box gives a null widget and disables them.
void PxaMainWindow::updateEditActions()
{
    const bool editable = qobject_cast<BaseMainForm*>(ui->tbMain->currentWidget()) != nullptr;
    for (QAction* action : {ui->actionCopy, ui->actionCut, ui->actionPaste, ui->actionDelete, ui->actionDuplicate})
        action->setEnabled(editable);
}

// The codes are 0 copy, 1 cut, 2 paste, 3 delete and 4 duplicate, as the slots below pass them;
// the page's handleEditAction() has to read them the same way. On a page that is not a
// BaseMainForm the call does nothing.
void PxaMainWindow::editAction(int code)
{
    if (auto* form = qobject_cast<BaseMainForm*>(ui->tbMain->currentWidget()))
        form->handleEditAction(code);
}

bool PxaMainWindow::focusInEditTree() const
{
    // The role is a side interface of the page, hence dynamic_cast; a page without it, or no page
    // at all, gives null and the answer false.
    const auto* role = dynamic_cast<const EditTreeRole*>(ui->tbMain->currentWidget());
    const QWidget* tree = role ? role->editTree() : nullptr;
    const QWidget* focus = focusWidget();
    // isAncestorOf() does not count the widget itself, so the tree is compared separately. The
    // ancestor test covers child widgets, such as an editor opened inside the tree.
    return tree && focus && (focus == tree || tree->isAncestorOf(focus));
}

bool PxaMainWindow::event(QEvent* event)
{
    // Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it makes the
    // key arrive as an ordinary key press at the focused widget instead of triggering the action.
    if (event->type() == QEvent::ShortcutOverride) {
        // Reached the window: no widget on the way claimed the key.
        auto* key = static_cast<QKeyEvent*>(event);
        // The Delete key of the numeric pad carries KeypadModifier; without removing it the key
        // would not compare equal to the plain Delete shortcut.
        const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        // With the focus in the tree the event takes the normal way, so the shortcut fires and
        // on_actionDelete_triggered() deletes the item.
        if (ui->actionDelete->shortcuts().contains(pressed) && !focusInEditTree()) {
            event->accept();
            return true;
        }
    }
    return QMainWindow::event(event);
}

void PxaMainWindow::on_actionCopy_triggered() { editAction(0); }
void PxaMainWindow::on_actionCut_triggered() { editAction(1); }
void PxaMainWindow::on_actionPaste_triggered() { editAction(2); }

void PxaMainWindow::on_actionDelete_triggered()
{
    // On a page with a tree, Edit > Delete deletes its item only while the
    // tree has the focus; elsewhere it is the Delete key of the focused widget.
    QPointer<QWidget> focus = focusWidget();
    if (dynamic_cast<EditTreeRole*>(ui->tbMain->currentWidget()) && !focusInEditTree()) {
        // The window itself is left out, since the key is meant for a widget inside it and not for
        // the window.
        if (focus && focus != this) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(focus, &press);
        }
        // The press is handled synchronously and may destroy the widget. The QPointer is then null
        // and the release is not sent.
        if (focus && focus != this) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(focus, &release);
        }
        return;
    }
    // Reached when the tree has the focus, or when the page has no EditTreeRole at all.
    editAction(3);
}
void PxaMainWindow::on_actionDuplicate_triggered() { editAction(4); }

// One transformer window, made on first use; later triggers show it with
// its fields as the user left them.
void PxaMainWindow::on_actionProjecttransformer_triggered()
{
    // The QPointer turns null if the window is destroyed, so a new one is made then. The main
    // window is the parent and owns it.
    if (!mTransformerWindow)
        mTransformerWindow = new ProjectTranformatorGui(this);
    mTransformerWindow->show();
    // show() does nothing for a window that is already visible; raise and activate bring it out
    // from behind others.
    mTransformerWindow->raise();
    mTransformerWindow->activateWindow();
}

void PxaMainWindow::on_actionUndo_triggered()
{
    if (!mDatabase || !mUndoManager || mDatabase->isBlocked())
        return;
    // Edits still in the page are the last step: undo takes them back.
    flushCurrentPage();
    mUndoManager->undo();
}

void PxaMainWindow::on_actionRedo_triggered()
{
    if (!mDatabase || !mUndoManager || mDatabase->isBlocked())
        return;
    // As in undo, edits still held by the page are written before the step is taken, so they are
    // not left outside the undo history.
    flushCurrentPage();
    mUndoManager->redo();
}

void PxaMainWindow::handleUndoRestored()
{
    // Entries whose page has been destroyed are null; the cast passes null through and they are
    // skipped.
    for (const QPointer<QWidget>& widget : mPages) {
        if (auto* role = dynamic_cast<ReloadViewRole*>(widget.data()))
            role->keepViewOnReload();
    }
    // Without an undo manager there is no clean state to compare with, so the project then counts
    // as modified.
    setModificationMark(!mUndoManager || !mUndoManager->isClean());
}

void PxaMainWindow::handleUndoLimitReached()
{
    statusBar()->showMessage(tr("Undo limit reached - the oldest undo step has been dropped."), 5000);
}

void PxaMainWindow::on_actionEnable_Expert_Mode_toggled(bool checked)
{
    emit expertModeChanged(checked);
}

namespace {

// The page stands on every line of the type (a placement without condition).
bool placedOnLinesOf(const PageRegistration& registration, LineType type)
{
    // One unconditional placement that lists the type is enough. A placement with a condition is
    // passed over even if it lists the type, because the page may be absent from some of those
    // lines.
    for (const PagePlacement& placement : registration.placements) {
        if (!placement.condition && placement.lineTypes.contains(type))
            return true;
    }
    return false;
}

// The pages on every line of the type reload the project.
void reloadPagesOnLinesOf(const PxaMainWindow* window, LineType type)
{
    // The change set goes straight to updateData() of the chosen forms and not through the
    // database, so this function notifies no other page.
    ObjectDataBase::ChangeSet reload;
    reload.type = ObjectDataBase::DatabaseReloaded;
    for (const PageRegistration& registration : PageRegistry::pagesOf(Editions::current())) {
        // page() gives null for a title this window has no page for, and the cast keeps it null.
        auto* form = qobject_cast<BaseMainForm*>(window->page(QLatin1String(registration.title)));
        if (form && placedOnLinesOf(registration, type))
            form->updateData(reload);
    }
}

}  // namespace

// Picks the import dialogs from the type of the current line, narrowed by the current page when
// the line speaks both CANopen and J1939. More than one dialog can be requested in a single call,
// as the branches below do not exclude each other.
void PxaMainWindow::on_action_Import_File_triggered()
{
    if (!mDatabase)
        return;
    // The current page writes its edits and every page applies its pending update.
    if (!mProjectFolder.isEmpty())
        newCurrentTabActivated(ui->tbMain->currentIndex());
    // Read after the pages have written their edits, so that a pending change is already in the
    // database.
    const LineType type = LineTypeInfo::lineType(mDatabase, mCurrentLine);
    bool canopen = isCANopen(type);
    bool j1939 = isJ1939(type);
    if (canopen && j1939) {
        // A page of one protocol asks for that protocol's import only.
        const QWidget* current = ui->tbMain->currentWidget();
        // Pages are registered under their title, which is also the widget's object name. No page
        // or an unregistered one gives no registration, and both protocols stay chosen.
        const auto registration = current ? PageRegistry::page(current->objectName()) : std::nullopt;
        const bool canopenPage = registration && placedOnLinesOf(*registration, LineType::CANopen);
        const bool j1939Page = registration && placedOnLinesOf(*registration, LineType::J1939);
        // A page placed on CANopen lines only gives canopen true and j1939 false, and a J1939 page
        // the reverse. A page placed on both, or on neither, leaves both true.
        canopen = canopenPage || !j1939Page;
        j1939 = j1939Page || !canopenPage;
    }
    const bool expertMode = ui->actionEnable_Expert_Mode->isChecked();
    if (canopen)
        FileImportDialog::showFor(this, mDatabase, mCurrentLine, expertMode);
    if (j1939) {
        reloadPagesOnLinesOf(this, LineType::J1939);
        LineImportDialog::showFor<J1939ProjectImportDialog>(this, mDatabase, mCurrentLine);
    }
    // A J1939 line that serves CANopen objects too.
    if (type == LineType::J1939 && LineTypeInfo::cia510ServerSupport(mDatabase))
        FileImportDialog::showFor(this, mDatabase, mCurrentLine, expertMode);
    // The dialog opens for each type isRawCan() accepts, but the pages are reloaded only when the
    // type is exactly RawCan.
    if (isRawCan(type)) {
        if (type == LineType::RawCan)
            reloadPagesOnLinesOf(this, LineType::RawCan);
        LineImportDialog::showFor<RawCANProjectImportDialog>(this, mDatabase, mCurrentLine);
    }
}

void PxaMainWindow::on_actionAbout_Qt_triggered()
{
    QApplication::aboutQt();
}

// True means that a navigation page and the line both exist, which lets the callers use pageRole()
// without a null check. It does not promise that the tool box currently holds the page.
bool PxaMainWindow::showNavigationPageOfLine(uchar line)
{
    QWidget* target = pageServing<ObjectNavigationRole>();
    if (!target || !mDatabase)
        return false;
    // A line the project does not have is not navigated to.
    if (line >= LineTypeInfo::kFirstReservedLine || !mDatabase->existsNode(line))
        return false;
    // indexOf() is -1 while the tool box does not hold the page, as the pages on show depend on
    // the line.
    if (ui->tbMain->indexOf(target) >= 0)
        ui->tbMain->setCurrentWidget(target);
    if (line != mCurrentLine) {
        // Looks for the line number stored with the entry, not for its row or text. Without such
        // an entry the selector stays as it is.
        const int entry = mpSelectLine->findData(int(line));
        if (entry >= 0)
            mpSelectLine->setCurrentIndex(entry);
        // Pending events run first, so the tool box can settle on the pages of the new line. The
        // target is then selected again, because the change of line may have moved the current
        // page.
        QCoreApplication::processEvents();
        if (ui->tbMain->indexOf(target) >= 0)
            ui->tbMain->setCurrentWidget(target);
    }
    return true;
}

void PxaMainWindow::handleGotoIndex(uchar line, ushort index)
{
    if (showNavigationPageOfLine(line))
        pageRole<ObjectNavigationRole>()->gotoIndex(index);
}

void PxaMainWindow::handleGoToSubindex(uchar line, ushort index, uchar subindex)
{
    if (showNavigationPageOfLine(line))
        pageRole<ObjectNavigationRole>()->gotoSubIndex(index, subindex);
}

void PxaMainWindow::on_action_About_triggered()
{
    // The main window is the parent and could delete the dialog while its event loop runs. The
    // QPointer is null then, and deleting null is harmless.
    QPointer<AboutDialog> about = new AboutDialog(this);
    about->setAboutText(QGuiApplication::applicationDisplayName() + QStringLiteral(" - ")
                        + QCoreApplication::applicationVersion());
    about->setModal(true);
    DialogRunner::exec(about);
    delete about;
}

void PxaMainWindow::on_action_Manual_triggered()
{
    // The PDF manuals in "doc" beside the program; the CAN edition has two.
    const QString language = QLocale::system().language() == QLocale::German ? QStringLiteral("de")
                                                                              : QStringLiteral("en");
    QStringList missing;
    QStringList reasons;
    // A failure does not stop the loop: each remaining manual is still tried, and the failed ones
    // are reported together in one message.
    for (const QString& file : mEdition->manualFiles(language)) {
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/doc/") + file;
        const QString reason = ManualHandler::openManual(path);
        if (reason.isEmpty())
            continue;
        missing << QDir::toNativeSeparators(path);
        reasons << reason;
    }
    // Two manuals failing for the same reason list both paths but give the reason once.
    reasons.removeDuplicates();
    if (!missing.isEmpty())
        warn(tr("The manual %1 cannot be opened.").arg(missing.join(QStringLiteral(", "))),
             reasons.join(QLatin1Char('\n')));
}

void PxaMainWindow::on_action_Hel_p_triggered()
{
    if (!mHelpViewer)
        return;
    if (!mHelpLoaded) {
        warn(tr("The help file %1 cannot be opened.").arg(QDir::toNativeSeparators(mHelpFile)));
        return;
    }
    // The start topic, kept when there is no current page, the page is not registered or its
    // registration names no help topic.
    QString topic = QStringLiteral("_top");
    if (QWidget* current = ui->tbMain->currentWidget()) {
        const auto registration = PageRegistry::page(current->objectName());
        if (registration && registration->helpTopic)
            topic = QLatin1String(registration->helpTopic);
    }
    mHelpViewer->setTopic(topic);
}

void PxaMainWindow::on_actionChangelog_triggered()
{
    openViewer(QStringLiteral(":/txt/ChangeLog.txt"), 10);
}

void PxaMainWindow::on_action_HTML_Documenation_triggered()
{
    // setupViewerActions() leaves this action out, so the page opens through UrlLauncher and not
    // in the text viewer.
    const QString path = viewerPath(ui->action_HTML_Documenation);
    if (!UrlLauncher::openUrl(QUrl::fromLocalFile(path)))
        warn(tr("Cannot open %1.").arg(QDir::toNativeSeparators(path)));
}

void PxaMainWindow::openViewer(const QString& path, double textSize)
{
    auto* viewer = new FileViewerDialog(path, this);
    // Each call makes a new viewer that frees itself on closing, so several files can be open side
    // by side.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    if (textSize > 0)
        viewer->setTextSize(textSize);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

QString PxaMainWindow::vendorIdText(quint8 line) const
{
    // Base 0 accepts both "0x2A" and "42". Text that is not a number gives 0, as does a missing
    // database.
    const quint32 vendor = mDatabase ? mDatabase->getSubIndexValue(line, 0x1018, 1).toUInt(nullptr, 0) : 0;
    // Eight lower-case hex digits with leading zeros: 42 becomes "0000002a". The result is part of
    // the .xdd file name, so its form must match that of the file.
    return QStringLiteral("%1").arg(vendor, 8, 16, QLatin1Char('0'));
}

QStringList PxaMainWindow::viewerCandidates(QAction* action) const
{
    // F the project folder, N the base name, L the line chosen in the line
    // selector; a second path is taken when the first does not exist.
    const QString folder = mProjectFolder + QLatin1Char('/');
    const QString base = folder + mProjectBaseName;
    // This is the row of the selector, not the line number stored with the entry; an empty
    // selector gives -1, which is raised to 0.
    const QString line = QString::number(quint8(qMax(0, mpSelectLine->currentIndex())));
    const struct
    {
        QAction* action;
        QString first;
        QString fallback;
    } entries[] = {
        {ui->action_EDS_File, base + QStringLiteral(".eds"), base + QLatin1Char('_') + line + QStringLiteral(".eds")},
        {ui->action_XDD_File_2, folder + vendorIdText(0) + QLatin1Char('_') + mProjectBaseName + QStringLiteral(".xdd"),
         folder + vendorIdText(quint8(line.toUInt())) + QLatin1Char('_') + mProjectBaseName + QStringLiteral(".xdd")},
        {ui->action_CSV_File, base + QStringLiteral(".csv"), base + QLatin1Char('_') + line + QStringLiteral(".csv")},
        {ui->action_HTML_Documenation, base + QStringLiteral(".html"),
         base + QLatin1Char('_') + line + QStringLiteral(".html")},
        {ui->action_Text_Documentation, base + QStringLiteral("_doc.txt"),
         base + QLatin1Char('_') + line + QStringLiteral("_doc.txt")},
        {ui->action_dbc_file, base + QStringLiteral(".dbc"), base + QLatin1Char('_') + line + QStringLiteral(".dbc")},
        {ui->actiongen_rawcan_doc_txt, base + QStringLiteral("_doc.txt"), QString()},
    };
    // For base name "demo" and row 2 the EDS entry yields "demo.eds" and then "demo_2.eds". An
    // entry without fallback yields one path.
    for (const auto& entry : entries) {
        if (entry.action == action)
            return entry.fallback.isEmpty() ? QStringList{entry.first} : QStringList{entry.first, entry.fallback};
    }
    // The generated sources and headers carry their file name as text.
    const QList<QAction*> generated = {ui->actionCo_objects_c,      ui->actionCos_conf_h,     ui->actionGen_indication_h,
                                       ui->actionGen_pgn_c,         ui->actionGen_extern_decl_h, ui->actionGen_srdo_c,
                                       ui->actionGen_mp_c,          ui->actionGen_vobjdict_c, ui->actiongen_indices_h,
                                       ui->actiongen_sdm_c,         ui->actiongen_rawcan_c};
    // The menu text is used as the file name unchanged, so renaming one of these entries changes
    // the file it opens.
    if (generated.contains(action))
        return {folder + action->text()};
    return {};
}

QString PxaMainWindow::viewerPath(QAction* action) const
{
    const QStringList candidates = viewerCandidates(action);
    if (candidates.isEmpty())
        return QString();
    // Only the first path is checked. The last one is returned even if it does not exist, so
    // callers test the result or show a path that failed. With a single candidate both are the
    // same.
    return QFileInfo::exists(candidates.first()) ? candidates.first() : candidates.last();
}

void PxaMainWindow::setupViewerActions()
{
    for (QAction* action : ui->menuFile_Viewer->actions()) {
        if (action->isSeparator() || action == ui->action_HTML_Documenation)
            continue;
        // The path is worked out when the entry is triggered, not here, so it follows the project
        // and line of that moment.
        connect(action, &QAction::triggered, this, [this, action] { openViewer(viewerPath(action)); });
    }
}

void PxaMainWindow::createFileViewerMenu()
{
    // Restarts the count of context-menu requests that leads to the debug console, so requests
    // made before this menu was built no longer count.
    mContextMenuCount = 0;
    const auto exists = [this](QAction* action) { return QFileInfo::exists(viewerPath(action)); };
    ui->action_XDD_File_2->setVisible(exists(ui->action_XDD_File_2));
    for (QAction* action : {ui->actionGen_srdo_c, ui->actiongen_sdm_c, ui->actiongen_indices_h, ui->actionCo_objects_c,
                            ui->actionGen_vobjdict_c, ui->actionGen_pgn_c, ui->actiongen_rawcan_c})
        action->setVisible(exists(action));
    // The multi-protocol file takes the place of gen_objdict.c and gen_pgn.c.
    const bool multiProtocol = exists(ui->actionGen_mp_c);
    // Has to follow the loop above, which would otherwise make the two replaced entries visible
    // again.
    ui->actionGen_mp_c->setVisible(multiProtocol);
    if (multiProtocol) {
        ui->actionCo_objects_c->setVisible(false);
        ui->actionGen_pgn_c->setVisible(false);
    }
    ui->actiongen_rawcan_doc_txt->setVisible(exists(ui->actiongen_rawcan_doc_txt));
    ui->action_dbc_file->setVisible(QFileInfo::exists(mProjectFolder + QLatin1Char('/') + mProjectBaseName
                                                      + QStringLiteral(".dbc")));
    // An entry whose file is not there is disabled rather than open an
    // empty viewer.
    for (QAction* action : ui->menuFile_Viewer->actions()) {
        // An action that viewerCandidates() does not know has an empty path, which does not exist,
        // so it is disabled as well.
        if (!action->isSeparator())
            action->setEnabled(exists(action));
    }
}
