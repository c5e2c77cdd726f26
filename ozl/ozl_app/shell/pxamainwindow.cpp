/*
 * Implements the main window around a tool box of pages that work on one project database. The
 * constructor reads the command line first, since a hidden run replaces message boxes and file
 * dialogs by automatic answers, and then sets up the helpers for generation, help, undo and
 * updates. The databases arrive afterwards through setDatabase and setReferenceDatabase, which
 * pass them on to the pages. From then on each database change sets the modification mark at once
 * and triggers the slower reaction through the event loop.
 */
#include "shell/pxamainwindow.h"

#include "brislappstyle.h"
#include "codbimporter.h"
#include "dialogrunner.h"
#include "framework/basemainform.h"
#include "framework/filedialogs.h"
#include "framework/pageroles.h"
#include "guihelper.h"
#include "helpviewerdialog.h"
#include "manualhandler.h"
#include "newupdatechecker.h"
#include "shell/guioutputhandler.h"
#include "shell/guipostgenprogresshandler.h"
#include "shell/pxamainwindowform.h"
#include "shell/toolboxfocus.h"
#include "tools/debugconsoledialog.h"
#include "tools/searchsettingdialog.h"
#include "undomanager.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QLabel>
#include <QMessageBox>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>

#include "toolsettings.h"
#include <QStatusBar>
#include <QStyleFactory>
#include <QThread>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QWheelEvent>

#include <cstdio>

PxaMainWindow::PxaMainWindow(QStringList arguments, QWidget* parent) : QMainWindow(parent)
{
    ui = new PxaMainWindowForm;
    ui->setupUi(this);

    mArguments = arguments;
    mEdition = &EditionInfo::current();
    const EditionInfo& edition = *mEdition;
    const QString appName = edition.displayName();
    mJ1939Edition = edition.edition == Edition::J1939;
    mCANEdition = edition.edition == Edition::CAN;
    // Must come before answerDialogsWhenHidden and restoreWindowSettings, which both test mHidden.
    readCommandLine(arguments);
    answerDialogsWhenHidden();

    // The application style over Fusion; branches and tab close buttons keep
    // the look of the style in force before.
    mAppStyle = new BrislAppStyle(QStyleFactory::create(QStringLiteral("Fusion")),
                                  QApplication::style()->objectName());
    // QApplication takes ownership of the new style and may delete the old one, so the old style's
    // name had to be read before this call.
    QApplication::setStyle(mAppStyle);

    setupMainToolBar();
    setupToolBoxPages();

    setupBusyDialog();
    // The busy dialog must exist by now: the progress handler keeps the pointer it gets here, and
    // with a null one all its calls would do nothing.
    setupGeneration();
    setupHelp(appName);

    mProjectLabel = new QLabel(this);
    statusBar()->addPermanentWidget(mProjectLabel, 0);

    mUndoManager = new UndoManager(this);
    connect(mUndoManager, &UndoManager::canUndoChanged, ui->actionUndo, &QAction::setEnabled);
    connect(mUndoManager, &UndoManager::canRedoChanged, ui->actionRedo, &QAction::setEnabled);
    connect(mUndoManager, &UndoManager::historyLimitReached, this, &PxaMainWindow::handleUndoLimitReached);
    connect(mUndoManager, &UndoManager::restored, this, &PxaMainWindow::handleUndoRestored);

    restoreWindowSettings();

    updateRecentMenus();
    updateWindowTitle(QString());

    // With energyBus set, expert mode becomes a toolbar switch and listeners are told that it
    // starts off. In other editions the action is simply checked.
    if (edition.energyBus) {
        ui->mainToolBar->addSeparator();
        ui->mainToolBar->addAction(ui->actionEnable_Expert_Mode);
        ui->actionEnable_Expert_Mode->setEnabled(true);
        emit expertModeChanged(false);
    } else {
        ui->actionEnable_Expert_Mode->setChecked(true);
    }

    setAcceptDrops(true);

    mUpdateChecker = new newUpdateChecker(nullptr);
    // Connected before the check starts, so that its answer cannot be missed.
    connect(mUpdateChecker, &newUpdateChecker::versionAvailable, this, &PxaMainWindow::newVersion);
    mUpdateChecker->checkForUpdates(QStringLiteral("08372"), QCoreApplication::applicationVersion(), -1, false);

    setContextMenuPolicy(Qt::CustomContextMenu);

    ui->mainToolBar->addSeparator();
    mProtocolIndicator = new QToolButton(ui->mainToolBar);
    mProtocolIndicator->setObjectName(QStringLiteral("protocolIndicator"));
    mProtocolIndicator->setToolButtonStyle(Qt::ToolButtonTextOnly);
    mProtocolIndicator->setEnabled(false);
    ui->mainToolBar->addWidget(mProtocolIndicator);

    connect(ui->menuFile_Viewer, &QMenu::aboutToShow, this, &PxaMainWindow::createFileViewerMenu);

    // Lets eventFilter see the wheel events of the tool box, which it needs for paging with Shift.
    ui->tbMain->installEventFilter(this);
    mToolBoxFocus = new ToolBoxFocus(ui->tbMain);
    mToolBoxFocus->orderTabChain(mpSelectLine);

    setupManuals();
    setupViewerActions();
    createToolDialogs();
    disableUnbuiltActions();
    updateEditActions();
}

// The switches of the command line that the window itself follows.
void PxaMainWindow::readCommandLine(const QStringList& arguments)
{
    // The switches are tested independently and may be combined in any order; -tql also sets the
    // flag that -now sets.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("-now"))
            mNoNotices = true;
        if (argument == QLatin1String("-tql")) {
            mNoNotices = true;
            mInvokedByNetworkTool = true;
        }
        if (argument == QLatin1String("-hidden"))
            mHidden = true;
    }
}

void PxaMainWindow::answerDialogsWhenHidden()
{
    // A hidden run never waits on a box: each is logged and takes its
    // default answer (No or Cancel where there is no default).
    if (mHidden && !DialogRunner::hasHandler()) {
        // Records that this window installed the handler, so the destructor removes only its own.
        // A handler that was there before is left in force.
        mAnswersBoxes = true;
        DialogRunner::setHandler([](QDialog* dialog) {
            // Dialogs other than message boxes have no button to pick and are rejected.
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box)
                return int(QDialog::Rejected);
            qWarning().noquote() << box->text() << box->informativeText();
            if (box->defaultButton())
                return int(box->standardButton(box->defaultButton()));
            // The first button of this list that the box offers wins: a box with Yes and No but no
            // default gives No, one with only Ok gives Ok. If it offers none of the three, the
            // result is NoButton.
            for (QMessageBox::StandardButton button : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok}) {
                if (box->standardButtons() & button)
                    return int(button);
            }
            return int(QMessageBox::NoButton);
        });
    }
    // Nor on a file dialog: each is cancelled (a save without a file is not done).
    if (mHidden && !FileDialogs::hasHandler()) {
        mAnswersFileDialogs = true;
        FileDialogs::setHandler([](FileDialogs::Kind, const QString& caption, const QString&, const QString&) {
            qWarning().noquote() << tr("No file chosen for \"%1\" in a hidden run.").arg(caption);
            return QString();
        });
    }
}

void PxaMainWindow::setupBusyDialog()
{
    mBusyDialog = new QProgressDialog(this);
    mBusyDialog->close();
    auto* bar = new QProgressBar(mBusyDialog);
    bar->setAlignment(Qt::AlignCenter);
    mBusyDialog->setBar(bar);
    // With minimum and maximum both 0 the bar shows a moving busy indicator instead of a
    // percentage.
    mBusyDialog->setMaximum(0);
    mBusyDialog->setLabelText(tr("Generation in progress..."));
    // There is no cancel button at first; a later setCancelButtonText with a text creates one.
    mBusyDialog->setCancelButton(nullptr);
    mBusyDialog->setWindowFlags(mBusyDialog->windowFlags() | Qt::FramelessWindowHint);
    mBusyDialog->setWindowModality(Qt::WindowModal);
    mBusyDialog->hide();
}

void PxaMainWindow::setupGeneration()
{
    mOutputHandler = new GUIOutputHandler(this);
    mOutputHandler->setOutputPage(pageServing<GenerationLogRole>());
    mPostGenProgressHandler = new GUIPostGenProgressHandler(mBusyDialog, this);
    mGeneratorHandler = new GeneratorMainHandler(mOutputHandler, mPostGenProgressHandler, this);
    mGeneratorHandler->setAllowProjectPostGenCommand(true);
    connect(mGeneratorHandler, &GeneratorMainHandler::finished, this, &PxaMainWindow::generatorFinished);
    connect(mGeneratorHandler, &GeneratorMainHandler::doneCorrection, this, &PxaMainWindow::projectCorrectionDone);
}

void PxaMainWindow::setupHelp(const QString& appName)
{
    mHelpViewer = new HelpViewerDialog(nullptr);
    mHelpViewer->setTitle(appName);
    // Any system language other than German gets the English help file.
    const bool german = QLocale::system().language() == QLocale::German;
    mHelpFile = QCoreApplication::applicationDirPath() + QStringLiteral("/doc/")
        + EditionInfo::helpFile(german ? QStringLiteral("de") : QStringLiteral("en"));
    mHelpLoaded = mHelpViewer->setFile(mHelpFile);
}

// Size, position and the metadata tools as the user settings hold them.
void PxaMainWindow::restoreWindowSettings()
{
    QSettings settings = ToolSettings::settings();
    settings.beginGroup(QStringLiteral("Geometry"));
    // The defaults apply until a geometry has been stored: 400 by 400 pixels at position 200, 200.
    resize(settings.value(QStringLiteral("size"), QSize(400, 400)).toSize());
    move(settings.value(QStringLiteral("pos"), QPoint(200, 200)).toPoint());
    // showMaximized would also make the window visible, which a hidden run must not do.
    if (settings.value(QStringLiteral("maximized"), false).toBool() && !mHidden)
        showMaximized();
    // Without this the next beginGroup would nest, and the key would be looked for under
    // Geometry/General.
    settings.endGroup();
    settings.beginGroup(QStringLiteral("General"));
    ui->actionProjecttransformer->setVisible(settings.value(QStringLiteral("metadata"), false).toBool());
    settings.endGroup();
}

void PxaMainWindow::setupManuals()
{
    mManualHandler = new ManualHandler(this);
    mManualHandler->setManualsPath(QCoreApplication::applicationDirPath() + QStringLiteral("/doc"));
    // One "doc" folder serves every edition: the menu lists this edition's manuals.
    mManualHandler->setLeftOut(mEdition->otherEditionsManualFiles());
    // Said as Help > Manual says it: in the J1939 edition this menu is the
    // only way to the manual.
    connect(mManualHandler, &ManualHandler::manualNotOpened, this, [this](const QString& path, const QString& reason) {
        warn(tr("The manual %1 cannot be opened.").arg(QDir::toNativeSeparators(path)), reason);
    });
    // If the handler returns no menu, the plain manual action stays visible as the way to the
    // manual.
    if (QMenu* manuals = mManualHandler->getManualsMenu()) {
        // setParent without flags would clear the window flags and turn the popup menu into an
        // ordinary child widget, so its own flags are passed along.
        manuals->setParent(this, manuals->windowFlags());
        ui->menuBar->addMenu(manuals);
        ui->action_Manual->setVisible(false);
    }
}

PxaMainWindow::~PxaMainWindow()
{
    // The pages, deleted after this body, write what their masks still hold;
    // the project's signals must not reach this window, no longer one by then.
    if (mDatabase)
        disconnect(mDatabase, nullptr, this, nullptr);
    if (mAnswersBoxes)
        DialogRunner::setHandler(nullptr);
    if (mAnswersFileDialogs)
        FileDialogs::setHandler(nullptr);
    // The importer may still be at work, so it is waited for before it is deleted.
    if (mProfileImporter)
        mProfileImporter->wait();
    delete mProfileImporter;
    // The help viewer and the update checker were created without a parent, so Qt's parent
    // ownership does not delete them.
    delete mHelpViewer;
    delete mSearchSettingDialog;
    delete mUpdateChecker;
    delete ui;
}

QLabel* PxaMainWindow::projectLabel() const { return mProjectLabel; }
QProgressDialog* PxaMainWindow::busyDialog() const { return mBusyDialog; }
UndoManager* PxaMainWindow::undoManager() const { return mUndoManager; }

QString PxaMainWindow::messageTitle()
{
    return EditionInfo::current().displayName() + QStringLiteral("  ") + QCoreApplication::applicationVersion();
}

ObjectDataBase::NODE_DATA_T PxaMainWindow::defaultNodeRecord()
{
    ObjectDataBase::NODE_DATA_T node;
#ifndef Q_OS_WIN
    // Generated files go to the project's folder.
    node.outputpath = QStringLiteral("./");
#endif
    return node;
}

// May be called again with another database or with null. The old database is disconnected first,
// so its later changes no longer mark this window's project as modified.
void PxaMainWindow::setDatabase(ObjectDataBase* database)
{
    if (mDatabase)
        disconnect(mDatabase, nullptr, this, nullptr);
    mDatabase = database;
    const Edition edition = mEdition->edition;
    for (const PageRegistration& registration : PageRegistry::pagesOf(edition)) {
        // Pages not entitled to the database in this edition are skipped, as are those below that
        // do not exist or are no BaseMainForm.
        if (!PageRegistry::handsDatabase(registration, edition))
            continue;
        auto* form = qobject_cast<BaseMainForm*>(page(QLatin1String(registration.title)));
        if (!form)
            continue;
        form->setDatabase(database);
        if (PageRegistry::worksOnSeveralLines(registration, edition))
            form->mMultiLine = true;
    }
    // A queued connection copies its arguments and must know their type by name; without this
    // registration Qt would not deliver the queued updateNotify below.
    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
    if (database) {
        // The mark follows each change as it is made, so that whatever an
        // operation wrote is marked before it returns and an open or save
        // that clears the mark at its end leaves only the later changes
        // marked. The rest of the reaction waits for the event loop.
        connect(database, &ObjectDataBase::updateNotify, this,
                [this](const ObjectDataBase::ChangeSet&) {
                    // A direct connection runs on the thread that made the change. The mark
                    // belongs to the window, so a change from another thread is posted to the
                    // window's own thread instead of being handled here.
                    if (QThread::currentThread() == thread())
                        setModificationMark(true);
                    else
                        QMetaObject::invokeMethod(this, [this] { setModificationMark(true); }, Qt::QueuedConnection);
                },
                Qt::DirectConnection);
        // Queued, so it runs once control is back in the event loop, after the direct handler
        // above has already set the mark.
        connect(database, &ObjectDataBase::updateNotify, this, &PxaMainWindow::projectModified, Qt::QueuedConnection);
    }
    if (mUndoManager)
        mUndoManager->setDatabase(database);
}

void PxaMainWindow::setReferenceDatabase(ObjectDataBase* database)
{
    mReferenceDatabase = database;
    for (const QPointer<QWidget>& widget : mPages) {
        // The cast of a null pointer yields null, so pages already deleted are passed over just
        // like pages without this role.
        if (auto* user = dynamic_cast<ReferenceDatabaseRole*>(widget.data()))
            user->setReferenceDatabase(database);
    }
}

// Compares object names, not the texts shown in the tool box, so setDatabase can search by
// registration title. Returns null if no living page has that name.
QWidget* PxaMainWindow::page(const QString& title) const
{
    for (const QPointer<QWidget>& widget : mPages) {
        if (widget && widget->objectName() == title)
            return widget;
    }
    return nullptr;
}

QStringList PxaMainWindow::toolBoxTitles() const
{
    QStringList titles;
    for (int i = 0; i < ui->tbMain->count(); ++i)
        titles << ui->tbMain->itemText(i);
    return titles;
}

void PxaMainWindow::enableToolBoxPage(QWidget* page, bool enable)
{
    if (!page)
        return;
    // A page that exists but is not in the tool box at the moment gives -1 and keeps its state.
    const int index = ui->tbMain->indexOf(page);
    if (index < 0)
        return;
    // Both are switched: the item, so that it can or cannot be selected, and the page, so that its
    // controls follow if it is already open.
    ui->tbMain->setItemEnabled(index, enable);
    page->setEnabled(enable);
}

// Handles only the wheel turned with Shift held over the tool box; other events return false and
// take their normal course.
bool PxaMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != ui->tbMain || event->type() != QEvent::Wheel)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    // An event with the timestamp of the last handled one does not switch again, so one turn that
    // arrives twice moves only one page.
    if (quint64(wheel->timestamp()) == quint64(mLastWheelTimestamp) || wheel->modifiers() != Qt::ShiftModifier)
        return false;
    mLastWheelTimestamp = quint32(wheel->timestamp());
    // Shift turns a vertical wheel into a horizontal one on some platforms.
    const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
    const int current = ui->tbMain->currentIndex();
    // A delta of 120 on page 3 goes to page 2, and -120 goes to page 4 if there is one. At either
    // end the page stays, without wrapping round, but the event still counts as handled.
    if (delta > 0 && current > 0)
        ui->tbMain->setCurrentIndex(current - 1);
    else if (delta < 0 && current + 1 < ui->tbMain->count())
        ui->tbMain->setCurrentIndex(current + 1);
    return true;
}

void PxaMainWindow::closeEvent(QCloseEvent* event)
{
    // Until mQuitting is set, closing the window is refused and handed to the quit action, so both
    // ways of leaving run through the same steps.
    if (mQuitting) {
        event->accept();
        return;
    }
    event->ignore();
    on_actionQuit_triggered();
}

void PxaMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Every drag is accepted while it moves; whether its content is usable is decided only in
    // dropEvent.
    event->acceptProposedAction();
}

void PxaMainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void PxaMainWindow::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void PxaMainWindow::dropEvent(QDropEvent* event)
{
    // The first URL names the project; further ones, missing files and
    // anything that is no local file are ignored. A project the network
    // tool manages is not replaced.
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    if (urls.isEmpty() || !urls.first().isLocalFile() || !ui->actionOpen_Project->isEnabled())
        return;
    const QString path = QFileInfo(urls.first().toLocalFile()).canonicalFilePath();
    // canonicalFilePath gives an empty string for a path that does not exist, and isFile sorts out
    // folders.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    event->acceptProposedAction();
    // If this returns false, the drop ends here and openProject is not called.
    if (!prepareToReplaceProject())
        return;
    openProject(path);
}

// True only for Yes; any other result, such as No or NoButton, counts as a refusal.
bool PxaMainWindow::ask(const QString& text)
{
    return GuiHelper::showMessageBox(nullptr, messageTitle(), text, QString(), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Question)
        == QMessageBox::Yes;
}

void PxaMainWindow::warn(const QString& text, const QString& informativeText)
{
    GuiHelper::showMessageBox(nullptr, messageTitle(), text, informativeText, QMessageBox::Ok, QMessageBox::Warning);
}

void PxaMainWindow::critical(const QString& text, const QString& informativeText)
{
    GuiHelper::showMessageBox(nullptr, messageTitle(), text, informativeText, QMessageBox::Ok, QMessageBox::Critical);
}

// Events go on being processed during the wait, so slots and user input can run and change the
// window's state before this returns. Callers must not rely on what they read earlier.
void PxaMainWindow::waitEvents(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool PxaMainWindow::hasArgument(const QString& option) const
{
    return mArguments.contains(option);
}

QString PxaMainWindow::projectArgument(const QStringList& arguments)
{
    static const QStringList valueOptions{QStringLiteral("-i"), QStringLiteral("-j"), QStringLiteral("--importfile"),
                                          QStringLiteral("-dbmod")};
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (valueOptions.contains(argument))
            ++i;
        else if (!argument.startsWith(QLatin1Char('-')))
            return argument;
    }
    return QString();
}

void PxaMainWindow::refuseArgument(const QString& text)
{
    // Written to stderr for whoever started the program and to the Qt log as well; noquote keeps
    // quotation marks from being added there.
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    qWarning().noquote() << text;
}

// Looks at the first occurrence only. The result is empty both when the option is absent and when
// nothing follows it; hasArgument tells the two apart.
QString PxaMainWindow::argumentValue(const QString& option) const
{
    const int at = mArguments.indexOf(option);
    if (at < 0 || at + 1 >= mArguments.size())
        return QString();
    return mArguments.at(at + 1);
}
