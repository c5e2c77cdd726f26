#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "framework/pageregistry.h"
#include "generatormainhandler.h"
#include "objectdatabase.h"

class BaseMainForm;
class CODBImporter;
class DebugConsoleDialog;
class GUIOutputHandler;
class GUIPostGenProgressHandler;
class HelpViewerDialog;
class ManualHandler;
class ProjectDiffDialog;
class ProjectTranformatorGui;
class PxaMainWindowForm;
class QComboBox;
class QLabel;
class QProgressDialog;
class QStyle;
class QToolButton;
class SearchSettingDialog;
class ToolBoxFocus;
class UndoManager;
class newUpdateChecker;

// The main window of ozl: menus and actions, the line selector and the
// tool box with the pages of the current CAN line, the project life cycle
// and the start of a generation. The two databases are lent by main().
//
// The window knows its pages only through the page registry
// (framework/pageregistry.h: title, placements, wiring) and the page roles
// (framework/pageroles.h); a new page registers in its feature's folder.
class PxaMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit PxaMainWindow(QStringList arguments, QWidget* parent = nullptr);
    ~PxaMainWindow() override;

    void setDatabase(ObjectDataBase* database);
    void setReferenceDatabase(ObjectDataBase* database);
    void enableToolBoxPage(QWidget* page, bool enable);
    void updateToolBoxPages(quint8 line, bool blockToolBoxSignals);

    void openProject(QString path);
    // 1 save first, 2 go on, 3 cancel.
    int checkUnsavedChanges();
    void updateWindowTitle(QString name);
    void importProfileDatabase301();
    void importProfileDatabase302();
    // Recent projects (10 slots in the user settings) and the example
    // projects of the stack path; both menus are rebuilt here.
    void addRecentProject(QString path);
    void updateRecentMenus();
    // The recent-project paths of the menu, newest first.
    QStringList recentProjects() const;
    static QStringList exampleFolders();

    // The record a new CAN line's node gets.
    static ObjectDataBase::NODE_DATA_T defaultNodeRecord();
    // Title of the window's message boxes: application name, two blanks, version.
    static QString messageTitle();
    // The project the command line names: the first argument (after the
    // program) that is neither an option nor the value of -i, -j,
    // --importfile or -dbmod; empty without one.
    static QString projectArgument(const QStringList& arguments);

    // For the start-up code, the tests and the screenshot scripts.
    PxaMainWindowForm* form() const { return ui; }
    QComboBox* lineSelector() const { return mpSelectLine; }
    QToolButton* protocolIndicator() const { return mProtocolIndicator; }
    QLabel* projectLabel() const;
    // The page of the title (its object name); null when the window has none.
    QWidget* page(const QString& title) const;
    // The first page that serves the role (pageroles.h); null when none does.
    template <typename Role>
    QWidget* pageServing() const
    {
        for (const QPointer<QWidget>& widget : mPages) {
            if (dynamic_cast<Role*>(widget.data()))
                return widget;
        }
        return nullptr;
    }
    template <typename Role>
    Role* pageRole() const
    {
        return dynamic_cast<Role*>(pageServing<Role>());
    }
    GeneratorMainHandler* generationHandler() const { return mGeneratorHandler; }
    QProgressDialog* busyDialog() const;
    UndoManager* undoManager() const;
    quint8 currentLine() const { return mCurrentLine; }
    QString projectFilePath() const { return mProjectFilePath; }
    QString projectFolder() const { return mProjectFolder; }
    QString projectBaseName() const { return mProjectBaseName; }
    bool isModified() const;
    // The tool-box item texts in order.
    QStringList toolBoxTitles() const;
    // The project comparison that the prompt, Quit and "&Project Diff"
    // share, made on first use with the edition's tabs.
    ProjectDiffDialog* diffDialog();
    // The settings search of the window; the debug console only when a
    // debug switch was given (else null); the update button once added.
    SearchSettingDialog* searchSettingDialog() const;
    DebugConsoleDialog* debugConsole() const;
    QToolButton* updateButton() const;
    // The product the update checks ask about.
    static constexpr const char* kUpdateProduct = "08372";

signals:
    void lineChanged(quint8 line);
    void expertModeChanged(bool expertModeActive);
    void sigInstrumentFunctions(bool enable);

public slots:
    void doThingsAfterStartup();
    void doThingsAfter1Second();
    void importPogress(quint8 percent);
    void finishOpenProcedure();
    void updateLinesComboBox();
    void handleLineChanged(int value);
    void newCurrentTabActivated(int index);
    void projectModified(ObjectDataBase::ChangeSet modification);
    void generatorFinished(GeneratorMainHandler::GeneratorResult result);
    void projectCorrectionDone();
    void handleUndoLimitReached();
    // After an undo or redo: the pages keep their view, and the mark goes
    // when the project is back as opened or saved.
    void handleUndoRestored();
    void handleGotoIndex(uchar line, ushort index);
    void handleGoToSubindex(uchar line, ushort index, uchar subindex);
    void searchRequestSlot(QString searchString);
    void newVersion(QString version, QString productCode, bool newer);

    void on_actionNew_Project_triggered();
    void on_actionOpen_Project_triggered();
    void on_actionSave_Project_triggered();
    void on_actionSave_Project_as_triggered();
    void on_actionClose_Project_triggered();
    void on_actionGenerate_Output_triggered();
    void on_actionSettings_triggered();
    void on_actionQuit_triggered();
    void on_actionUndo_triggered();
    void on_actionRedo_triggered();
    void on_actionCopy_triggered();
    void on_actionCut_triggered();
    void on_actionPaste_triggered();
    void on_actionDelete_triggered();
    void on_actionDuplicate_triggered();
    void on_actionAbout_Qt_triggered();
    void on_action_About_triggered();
    void on_action_Manual_triggered();
    void on_action_Hel_p_triggered();
    void on_actionChangelog_triggered();
    void on_action_HTML_Documenation_triggered();
    void on_action_Project_Diff_triggered();
    void on_action_Import_File_triggered();
    void on_actionProjecttransformer_triggered();
    void on_actionEnable_Expert_Mode_toggled(bool checked);
    void on_actionSearchReplace_triggered();
    void on_actionSearch_setting_triggered();
    void on_actionCheck_for_Updates_triggered();
    // Every fourth request toggles the debug console.
    void handleWindowContextMenu();
    void createFileViewerMenu();
    void openRecent();

    // Shift + wheel over the tool box turns its pages.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // The Delete key goes to the widget with the focus; the window's Delete
    // takes it only from the tree of the current page (focusInEditTree).
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    // A dropped project file is opened after the unsaved-changes prompt.
    void dropEvent(QDropEvent* event) override;

private:
    // Steps of the constructor.
    void readCommandLine(const QStringList& arguments);
    // A hidden run answers message boxes and file dialogs itself.
    void answerDialogsWhenHidden();
    void setupBusyDialog();
    void setupGeneration();
    void setupHelp(const QString& appName);
    void restoreWindowSettings();
    void setupManuals();
    void setupMainToolBar();
    void setupToolBoxPages();
    void setLinePageTitles(quint8 line);
    // The line selector's commands (handleLineChanged); a refused or
    // cancelled one shows the current line's entry again.
    void addNewLine(int lastLine);
    // The objects a new CANopen line takes from line 0 (or the profile).
    void addCanopenLineObjects(quint8 newLine);
    void duplicateLastLine(int lastLine);
    void changeCurrentLineType();
    void deleteLastLine(int lastLine);
    // Shows a selector entry without running handleLineChanged.
    void showSelectorEntry(int index);
    void connectPage(QWidget* page, const PageRegistration& registration);
    // The tool box shows the pages the registry places on the line.
    bool toolBoxShowsPagesOf(quint8 line) const;
    void editAction(int code);
    // The focus is in the tree of the current page that its Edit actions
    // act on (EditTreeRole).
    bool focusInEditTree() const;
    // The edit actions follow the current page: enabled on a BaseMainForm.
    void updateEditActions();
    // Disables the actions whose features are not part of this build, with
    // a tooltip that says so; isAvailable() is false for them.
    void disableUnbuiltActions();
    static bool isAvailable(QAction* action);
    bool showNavigationPageOfLine(uchar line);
    // The files a viewer entry of "File Viewer" opens, the first one when
    // it exists, else the last one (viewerPath); empty for other actions.
    QStringList viewerCandidates(QAction* action) const;
    QString viewerPath(QAction* action) const;
    void setupViewerActions();
    // The settings search and, behind a debug switch, the debug console.
    void createToolDialogs();
    void showUpdateAnswer(const QString& text);
    void openViewer(const QString& path, double textSize = 0);
    QString vendorIdText(quint8 line) const;
    // Allows the project's post-generation command of this run when the user
    // approved it (asked here unless hidden); else says why in the log.
    void decideProjectPostGenCommand();
    // Flushes the pages and asks about unsaved changes; false: cancelled.
    bool prepareToReplaceProject();
    // A new project from the edition's template, without the prompt.
    void newProject();
    // Before the project is replaced: the window and its pages go to line 0.
    void returnToLine0();
    // Saves the project (empty path: to its own file); says so when it fails.
    bool saveTo(const QString& path);
    // In the EnergyBus edition: a configuration changed but not applied is
    // warned about (saving and generating go on).
    void warnUnappliedEnergyBus();
    void flushCurrentPage();
    // The page applies a pending change and writes its edits.
    void flushPage(QWidget* page);
    void setModificationMark(bool modified);
    void showProtocolOfLine0(LineType type, bool toolBoxItems);
    void startProfileImport(const QString& resource);
    void waitEvents(int milliseconds);
    QString argumentValue(const QString& option) const;
    bool hasArgument(const QString& option) const;
    // Why a command-line option is not carried out: on standard error (the
    // window may be hidden) and in the debug log.
    void refuseArgument(const QString& text);
    // The steps of the options doThingsAfter1Second carries out. A refusal
    // keeps the first refused option's code in *refusedCode (the console
    // program's exit code of a generation from the command line).
    void refuseWithCode(const QString& text, int code, int* refusedCode);
    // The file an option names: empty when the option is absent, or refused
    // when its value is missing or names no file.
    QString argumentFile(const QString& option, const QString& what, int code, int* refusedCode);
    void importArgumentFile(const QString& importFile, int* refusedCode);
    void copyArgumentPgns(const QString& pgnProject, int* refusedCode);
    // "-tql": the project belongs to the network design tool.
    void enterNetworkToolMode();
    // "-g": generates the open project and ends the program with the
    // console program's code; false when it ends it without generating.
    bool generateFromCommandLine(int refusedCode);
    // Yes/No question without parent; true for Yes.
    bool ask(const QString& text);
    void warn(const QString& text, const QString& informativeText = QString());
    void critical(const QString& text, const QString& informativeText = QString());

    PxaMainWindowForm* ui = nullptr;
    QPointer<CODBImporter> mProfileImporter;
    QPointer<GeneratorMainHandler> mGeneratorHandler;
    QPointer<GUIPostGenProgressHandler> mPostGenProgressHandler;
    QPointer<GUIOutputHandler> mOutputHandler;
    QPointer<QProgressDialog> mBusyDialog;
    QPointer<QStyle> mAppStyle;
    QPointer<QLabel> mProjectLabel;
    QPointer<HelpViewerDialog> mHelpViewer;
    QPointer<ManualHandler> mManualHandler;
    QString mHelpFile;
    bool mHelpLoaded = false;
    QComboBox* mpSelectLine = nullptr;
    QAction* mSelectLineAction = nullptr;
    QPointer<ObjectDataBase> mDatabase;
    QPointer<ObjectDataBase> mReferenceDatabase;
    QPointer<UndoManager> mUndoManager;
    newUpdateChecker* mUpdateChecker = nullptr;
    QString mProjectFolder;
    QString mProjectBaseName = QStringLiteral("newproject");
    QString mProjectFilePath;
    int mPreviousPageIndex = -1;
    quint8 mCurrentLine = 0;
    QStringList mArguments;
    bool mHidden = false;
    // The edition the window was made for.
    const EditionInfo* mEdition = nullptr;
    bool mJ1939Edition = false;
    bool mCANEdition = false;
    QToolButton* mProtocolIndicator = nullptr;
    ToolBoxFocus* mToolBoxFocus = nullptr;
    bool mInvokedByNetworkTool = false;
    bool mNoNotices = false;
    bool mCommandLineGeneration = false;
    // Why the last open failed (for the command line).
    QString mOpenFailure;
    quint32 mLastWheelTimestamp = 0;
    QPointer<ProjectDiffDialog> mDiffDialog;
    QPointer<SearchSettingDialog> mSearchSettingDialog;
    QPointer<DebugConsoleDialog> mDebugConsole;
    quint8 mContextMenuCount = 0;
    // An update check the user asked for is answering.
    bool mInteractiveUpdateCheck = false;
    QPointer<newUpdateChecker> mInteractiveChecker;
    QPointer<QToolButton> mUpdateButton;
    QPointer<ProjectTranformatorGui> mTransformerWindow;
    // Under -hidden the window answers every box itself (no modal box).
    bool mAnswersBoxes = false;
    bool mAnswersFileDialogs = false;
    bool mCommandLineSaveFailed = false;
    bool mQuitting = false;

    // The registered pages of the edition, in creation order.
    QList<QPointer<QWidget>> mPages;
};
