/*
 * Holds the pointers through which the window's code reaches its actions, menus and bars. They are
 * null until setupUi() has run, and the objects belong to the window through Qt's parent tree, so
 * they must not be used after the window is gone.
 */
#pragma once

#include <QList>

// Declared by name only, so code that uses the members has to include the Qt headers it needs.
class PxaMainWindow;
class QAction;
class QGridLayout;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QToolBox;
class QWidget;

// The main window's widgets, actions and menus. setupUi() builds them on
// the window and connects the window's slots named on_<object>_<signal>.
class PxaMainWindowForm
{
public:
    // Call it once, before any other use of the form.
    void setupUi(PxaMainWindow* window);
    // Can be repeated to change the language; it needs the objects that setupUi() creates.
    void retranslateUi(PxaMainWindow* window);

    // A field's name is also the action's object name. Renaming one means renaming its
    // on_<name>_triggered() slot as well, or the connection by name is lost.
    QAction* actionNew_Project = nullptr;
    QAction* actionOpen_Project = nullptr;
    QAction* actionSave_Project = nullptr;
    QAction* actionSave_Project_as = nullptr;
    QAction* actionEum = nullptr;
    QAction* actionexm = nullptr;
    QAction* actionClose_Project = nullptr;
    QAction* action_Import_File = nullptr;
    QAction* actionGenerate_Output = nullptr;
    QAction* actionQuit = nullptr;
    QAction* actionUndo = nullptr;
    QAction* actionRedo = nullptr;
    QAction* actionCopy = nullptr;
    QAction* actionCut = nullptr;
    QAction* actionPaste = nullptr;
    QAction* actionDelete = nullptr;
    QAction* actionDuplicate = nullptr;
    QAction* actionSettings = nullptr;
    QAction* actionCheck_for_Updates = nullptr;
    QAction* action_EDS_File = nullptr;
    QAction* action_XDD_File_2 = nullptr;
    QAction* action_CSV_File = nullptr;
    QAction* action_HTML_Documenation = nullptr;
    QAction* action_Text_Documentation = nullptr;
    QAction* action_dbc_file = nullptr;
    QAction* actionCo_objects_c = nullptr;
    QAction* actionCos_conf_h = nullptr;
    QAction* actionGen_indication_h = nullptr;
    QAction* actionGen_pgn_c = nullptr;
    QAction* actionGen_extern_decl_h = nullptr;
    QAction* actionGen_srdo_c = nullptr;
    QAction* actionGen_mp_c = nullptr;
    QAction* actionGen_vobjdict_c = nullptr;
    QAction* actiongen_indices_h = nullptr;
    QAction* actiongen_sdm_c = nullptr;
    QAction* actiongen_rawcan_c = nullptr;
    QAction* actiongen_rawcan_doc_txt = nullptr;
    QAction* action_Project_Diff = nullptr;
    QAction* actionProjecttransformer = nullptr;
    QAction* actionSearch_setting = nullptr;
    QAction* actionSearchReplace = nullptr;
    QAction* action_Manual = nullptr;
    QAction* actionChangelog = nullptr;
    QAction* action_About = nullptr;
    QAction* actionAbout_Qt = nullptr;
    // In no menu, but added to the window itself so that F1 works.
    QAction* action_Hel_p = nullptr;
    // A checkable action that setupUi() puts in no menu.
    QAction* actionEnable_Expert_Mode = nullptr;

    QWidget* centralWidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    // Left empty by setupUi(); the pages are added from the page registry.
    QToolBox* tbMain = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* menuFile = nullptr;
    QMenu* menuEdit = nullptr;
    QMenu* menuOptions = nullptr;
    QMenu* menuFile_Viewer = nullptr;
    QMenu* menu_Misc = nullptr;
    QMenu* menu_Help = nullptr;
    // PxaMainWindow::newVersion() adds the update button here and searches this bar to avoid a
    // second one.
    QToolBar* mainToolBar = nullptr;
    QStatusBar* statusBar = nullptr;

    // Every action of the form, in the order of the table it is built from.
    QList<QAction*> actions() const;
};
