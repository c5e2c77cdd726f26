/*
 * Builds the main window's user interface from two tables, one with a row per action and one with
 * the standard keys. setupUi() goes through the action table twice: first to create the actions
 * and store them in the form's fields, then, once the menus exist, to sort them into those menus.
 * It leaves the texts and shortcuts to retranslateUi(), which needs the actions and menus to be
 * there, and connects the window's slots last. The tables and the fields are tied together by
 * pointers to members, so a new action needs a field in the class and a row here.
 */
#include "shell/pxamainwindowform.h"

#include "shell/pxamainwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolBox>

namespace {

// The menu an action is sorted into. None leaves it out of the menus, though the action is still
// created.
enum class Menu { None, File, Edit, Options, Viewer, Misc, Help };

// One action of the window. Both setupUi() and retranslateUi() work from these rows, so a change
// here reaches creation, menus, texts and shortcuts together.
struct ActionSpec
{
    // The form's field that receives the action; the loops reach it as this->*member.
    QAction* PxaMainWindowForm::*member;
    // Becomes the object name, by which connectSlotsByName() finds the slot for the action.
    const char* name;
    // Source text, translated in retranslateUi(). The plain file names carry no translation mark,
    // and a text without a translation is shown as it stands.
    const char* text;
    // Null if the action has no shortcut of its own; it may then get one from kStandardKeys.
    const char* shortcut;
    const char* icon;
    Menu menu;
    // Puts a separator above the action. QMenu by default hides one at the very top of a menu, as
    // action_EDS_File asks for.
    bool separatorBefore;
};

// Gives the first two values of a row from one word, so that field and object name cannot differ:
// A(actionUndo) becomes &PxaMainWindowForm::actionUndo, "actionUndo".
#define A(member) &PxaMainWindowForm::member, #member
// The order of the rows is the order of the entries within a menu and of the list from actions().
// A field without a row would stay null.
const ActionSpec kActions[] = {
    {A(actionNew_Project), QT_TRANSLATE_NOOP("PxaMainWindow", "&New Project"), "Ctrl+N", ":/icon/icon/document-new-6.png", Menu::File, false},
    {A(actionOpen_Project), QT_TRANSLATE_NOOP("PxaMainWindow", "&Open Project"), "Ctrl+O", ":/icon/icon/document-open-7.png", Menu::File, false},
    {A(actionSave_Project), QT_TRANSLATE_NOOP("PxaMainWindow", "&Save Project"), "Ctrl+S", ":/icon/icon/document-save-all.png", Menu::File, false},
    {A(actionSave_Project_as), QT_TRANSLATE_NOOP("PxaMainWindow", "Save Project &as"), nullptr, nullptr, Menu::File, false},
    {A(actionEum), "eum", nullptr, nullptr, Menu::File, false},
    {A(actionexm), "exm", nullptr, nullptr, Menu::File, false},
    {A(actionClose_Project), QT_TRANSLATE_NOOP("PxaMainWindow", "&Close Project"), nullptr, nullptr, Menu::File, false},
    {A(action_Import_File), QT_TRANSLATE_NOOP("PxaMainWindow", "&Import File"), nullptr, ":/icon/icon/import_32.png", Menu::File, true},
    {A(actionGenerate_Output), QT_TRANSLATE_NOOP("PxaMainWindow", "&Generate Files"), "Ctrl+G", ":/icon/icon/gear.png", Menu::File, false},
    {A(actionQuit), QT_TRANSLATE_NOOP("PxaMainWindow", "&Quit"), nullptr, ":/icon/icon/quit.png", Menu::File, true},
    {A(actionUndo), QT_TRANSLATE_NOOP("PxaMainWindow", "&Undo"), nullptr, nullptr, Menu::Edit, false},
    {A(actionRedo), QT_TRANSLATE_NOOP("PxaMainWindow", "&Redo"), nullptr, nullptr, Menu::Edit, false},
    {A(actionCopy), QT_TRANSLATE_NOOP("PxaMainWindow", "C&opy"), nullptr, ":/icon/icon/copy.png", Menu::Edit, true},
    {A(actionCut), QT_TRANSLATE_NOOP("PxaMainWindow", "C&ut"), nullptr, ":/icon/icon/cut.png", Menu::Edit, false},
    {A(actionPaste), QT_TRANSLATE_NOOP("PxaMainWindow", "&Paste"), nullptr, ":/icon/icon/paste32.png", Menu::Edit, false},
    {A(actionDelete), QT_TRANSLATE_NOOP("PxaMainWindow", "&Delete"), nullptr, nullptr, Menu::Edit, false},
    {A(actionDuplicate), QT_TRANSLATE_NOOP("PxaMainWindow", "Duplicate"), "Ctrl+D", nullptr, Menu::Edit, false},
    {A(actionSettings), QT_TRANSLATE_NOOP("PxaMainWindow", "&Settings"), nullptr, ":/icon/icon/options.png", Menu::Options, false},
    {A(actionCheck_for_Updates), QT_TRANSLATE_NOOP("PxaMainWindow", "Check for &Updates"), nullptr, nullptr, Menu::Options, true},
    {A(action_EDS_File), QT_TRANSLATE_NOOP("PxaMainWindow", "&EDS File"), nullptr, nullptr, Menu::Viewer, true},
    {A(action_XDD_File_2), QT_TRANSLATE_NOOP("PxaMainWindow", "&XDD File"), nullptr, nullptr, Menu::Viewer, false},
    {A(action_CSV_File), QT_TRANSLATE_NOOP("PxaMainWindow", "&CSV File"), nullptr, nullptr, Menu::Viewer, true},
    {A(action_HTML_Documenation), QT_TRANSLATE_NOOP("PxaMainWindow", "&HTML Documentation"), nullptr, nullptr, Menu::Viewer, false},
    {A(action_Text_Documentation), QT_TRANSLATE_NOOP("PxaMainWindow", "&Text Documentation"), nullptr, nullptr, Menu::Viewer, false},
    {A(action_dbc_file), QT_TRANSLATE_NOOP("PxaMainWindow", "&dbc file"), nullptr, nullptr, Menu::Viewer, false},
    {A(actionCo_objects_c), "gen_objdict.c", nullptr, nullptr, Menu::Viewer, true},
    {A(actionCos_conf_h), "gen_define.h", nullptr, nullptr, Menu::Viewer, false},
    {A(actionGen_indication_h), "gen_indication.h", nullptr, nullptr, Menu::Viewer, false},
    {A(actionGen_pgn_c), "gen_pgn.c", nullptr, nullptr, Menu::Viewer, false},
    {A(actionGen_extern_decl_h), "gen_extern_decl.h", nullptr, nullptr, Menu::Viewer, false},
    {A(actionGen_srdo_c), "gen_srdo.c", nullptr, nullptr, Menu::Viewer, false},
    {A(actionGen_mp_c), "gen_mp.c", nullptr, nullptr, Menu::Viewer, false},
    {A(actionGen_vobjdict_c), "gen_vobjdict.c", nullptr, nullptr, Menu::Viewer, false},
    {A(actiongen_indices_h), "gen_indices.h", nullptr, nullptr, Menu::Viewer, false},
    {A(actiongen_sdm_c), "gen_sdg.c", nullptr, nullptr, Menu::Viewer, false},
    {A(actiongen_rawcan_c), "gen_rawcan.c", nullptr, nullptr, Menu::Viewer, false},
    {A(actiongen_rawcan_doc_txt), "rawcan_doc.txt", nullptr, nullptr, Menu::Viewer, false},
    {A(action_Project_Diff), QT_TRANSLATE_NOOP("PxaMainWindow", "&Project Diff"), nullptr, nullptr, Menu::Misc, false},
    {A(actionProjecttransformer), QT_TRANSLATE_NOOP("PxaMainWindow", "Project Transformer"), nullptr, nullptr, Menu::Misc, false},
    {A(actionSearch_setting), QT_TRANSLATE_NOOP("PxaMainWindow", "Search setting"), "Ctrl+F", ":/icon/icon/search_icon.png", Menu::Misc, false},
    {A(actionSearchReplace), QT_TRANSLATE_NOOP("PxaMainWindow", "Search and replace..."), nullptr, nullptr, Menu::Misc, false},
    {A(action_Manual), QT_TRANSLATE_NOOP("PxaMainWindow", "&Manual"), "Ctrl+M", nullptr, Menu::Help, false},
    {A(actionChangelog), QT_TRANSLATE_NOOP("PxaMainWindow", "Changelog"), nullptr, nullptr, Menu::Help, false},
    {A(action_About), QT_TRANSLATE_NOOP("PxaMainWindow", "&About"), "Ctrl+A", ":/icon/icon/logo.png", Menu::Help, true},
    {A(actionAbout_Qt), QT_TRANSLATE_NOOP("PxaMainWindow", "About &Qt"), nullptr, ":/icon/icon/qtlogo32.png", Menu::Help, false},
    {A(action_Hel_p), QT_TRANSLATE_NOOP("PxaMainWindow", "&Help"), "F1", nullptr, Menu::None, false},
    {A(actionEnable_Expert_Mode), QT_TRANSLATE_NOOP("PxaMainWindow", "Enable Expert_Mode"), nullptr, ":/icon/icon/lamp32.png", Menu::None, false},
};
#undef A

// Actions that have no shortcut of their own get Qt's standard key as the
// platform binds it (less what another action's shortcut takes), or the
// common sequence when the platform binds none.
const struct
{
    // The order of these rows matters: a key given to one row is no longer free for the rows after
    // it.
    QAction* PxaMainWindowForm::*member;
    QKeySequence::StandardKey key;
    // Used when no platform key is left. It is not checked against the keys already taken, so it
    // must not repeat a shortcut from kActions. With null here the action may end up without a
    // shortcut.
    const char* fallback;
} kStandardKeys[] = {
    {&PxaMainWindowForm::actionSave_Project_as, QKeySequence::SaveAs, "Ctrl+Shift+S"},
    {&PxaMainWindowForm::actionClose_Project, QKeySequence::Close, "Ctrl+W"},
    {&PxaMainWindowForm::actionQuit, QKeySequence::Quit, "Ctrl+Q"},
    {&PxaMainWindowForm::actionUndo, QKeySequence::Undo, "Ctrl+Z"},
    {&PxaMainWindowForm::actionRedo, QKeySequence::Redo, "Ctrl+Shift+Z"},
    {&PxaMainWindowForm::actionCopy, QKeySequence::Copy, "Ctrl+C"},
    {&PxaMainWindowForm::actionCut, QKeySequence::Cut, "Ctrl+X"},
    {&PxaMainWindowForm::actionPaste, QKeySequence::Paste, "Ctrl+V"},
    {&PxaMainWindowForm::actionDelete, QKeySequence::Delete, "Del"},
    {&PxaMainWindowForm::actionSettings, QKeySequence::Preferences, nullptr},
    {&PxaMainWindowForm::actionSearchReplace, QKeySequence::Replace, "Ctrl+H"},
};

// The context has to be the one named in the QT_TRANSLATE_NOOP marks of the table, or no
// translation is found. In that case translate() returns the text itself.
QString windowFormTr(const char* text)
{
    return QCoreApplication::translate("PxaMainWindow", text);
}

}  // namespace

// Before setupUi() the fields are null, and so are the entries of this list.
QList<QAction*> PxaMainWindowForm::actions() const
{
    QList<QAction*> all;
    for (const ActionSpec& spec : kActions)
        all << this->*spec.member;
    return all;
}

// To be called once for a window: a second call would create another set of actions and widgets
// and point the fields at those. The window becomes the parent or owner of all that is built here,
// so the form deletes nothing itself.
void PxaMainWindowForm::setupUi(PxaMainWindow* window)
{
    // A name the window already has is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("PxaMainWindow"));
    window->resize(738, 600);
    window->setMinimumSize(700, 600);
    window->setWindowIcon(QIcon(QStringLiteral(":/icon/icon/logo.png")));

    // First pass: create the actions, still without text or shortcut. The later steps use the
    // fields directly, so this has to come before them.
    for (const ActionSpec& spec : kActions) {
        auto* action = new QAction(window);
        action->setObjectName(QLatin1String(spec.name));
        if (spec.icon)
            action->setIcon(QIcon(QLatin1String(spec.icon)));
        this->*spec.member = action;
    }
    // Both start disabled, as a new window has nothing to undo or redo.
    actionUndo->setEnabled(false);
    actionRedo->setEnabled(false);
    actionEnable_Expert_Mode->setCheckable(true);
    // Its shortcut, Ctrl+G, works from any window of the application and not just while this one
    // is active.
    actionGenerate_Output->setShortcutContext(Qt::ApplicationShortcut);
    // In no menu: its shortcut works through the window.
    window->addAction(action_Hel_p);

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    gridLayout = new QGridLayout(centralWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    tbMain = new QToolBox(centralWidget);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setMinimumSize(600, 400);
    // The pages come from the page registry (PxaMainWindow::setupToolBoxPages).
    gridLayout->addWidget(tbMain, 0, 0, 1, 1);
    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setGeometry(0, 0, 738, 22);
    menuFile = new QMenu(menuBar);
    menuFile->setObjectName(QStringLiteral("menuFile"));
    menuEdit = new QMenu(menuBar);
    menuEdit->setObjectName(QStringLiteral("menuEdit"));
    menuOptions = new QMenu(menuBar);
    menuOptions->setObjectName(QStringLiteral("menuOptions"));
    menuFile_Viewer = new QMenu(menuBar);
    menuFile_Viewer->setObjectName(QStringLiteral("menuFile_Viewer"));
    menu_Misc = new QMenu(menuBar);
    menu_Misc->setObjectName(QStringLiteral("menu_Misc"));
    menu_Help = new QMenu(menuBar);
    menu_Help->setObjectName(QStringLiteral("menu_Help"));
    window->setMenuBar(menuBar);

    mainToolBar = new QToolBar(window);
    mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    mainToolBar->setMovable(false);
    mainToolBar->setFloatable(false);
    mainToolBar->setAllowedAreas(Qt::TopToolBarArea);
    mainToolBar->setIconSize(QSize(24, 24));
    window->addToolBar(Qt::TopToolBarArea, mainToolBar);

    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);

    // The order of this list is the order of the menus on the menu bar.
    for (QMenu* menu : {menuFile, menuEdit, menuOptions, menuFile_Viewer, menu_Misc, menu_Help})
        menuBar->addAction(menu->menuAction());
    // Second pass: now that the menus exist, append the actions in table order.
    for (const ActionSpec& spec : kActions) {
        QMenu* menu = nullptr;
        // A new Menu value needs a case here; without one the pointer stays null and its actions
        // are skipped like those of Menu::None.
        switch (spec.menu) {
        case Menu::File: menu = menuFile; break;
        case Menu::Edit: menu = menuEdit; break;
        case Menu::Options: menu = menuOptions; break;
        case Menu::Viewer: menu = menuFile_Viewer; break;
        case Menu::Misc: menu = menu_Misc; break;
        case Menu::Help: menu = menu_Help; break;
        case Menu::None: break;
        }
        if (!menu)
            continue;
        if (spec.separatorBefore)
            menu->addSeparator();
        menu->addAction(this->*spec.member);
    }

    // Comes after the menus and actions are built, because it uses their pointers without a check.
    retranslateUi(window);
    tbMain->setCurrentIndex(0);
    // Has to come last, since it connects just the objects that exist and have a name at this
    // moment. An action named actionSearchReplace is matched with the slot
    // on_actionSearchReplace_triggered(). Widgets added later, such as the update button, need a
    // connect() of their own.
    QMetaObject::connectSlotsByName(window);
}

// Sets the texts and works out the shortcuts anew from the tables, so it can be called again after
// a change of language. It needs the objects from setupUi().
void PxaMainWindowForm::retranslateUi(PxaMainWindow* window)
{
    window->setWindowTitle(windowFormTr("Brisal Works - CANopen Varna Fold"));
    for (const ActionSpec& spec : kActions) {
        QAction* action = this->*spec.member;
        action->setText(windowFormTr(spec.text));
        // The shortcut passes through the translation too, so a language can bring its own key.
        if (spec.shortcut)
            action->setShortcut(QKeySequence(windowFormTr(spec.shortcut)));
    }
    // Collected after the loop above and read back from the actions, so that the translated
    // shortcuts are the ones compared.
    QList<QKeySequence> taken;
    for (const ActionSpec& spec : kActions) {
        if (spec.shortcut)
            taken << (this->*spec.member)->shortcut();
    }
    // Takes the platform's keys less those already taken. If the platform binds Delete to both Del
    // and Ctrl+D, Ctrl+D is dropped because actionDuplicate has it, and Del remains.
    for (const auto& standard : kStandardKeys) {
        QList<QKeySequence> keys;
        for (const QKeySequence& key : QKeySequence::keyBindings(standard.key)) {
            if (!taken.contains(key))
                keys << key;
        }
        // Reached with an empty list if the platform binds nothing or its keys are all taken. An
        // empty list passed to setShortcuts() clears the action's shortcuts.
        if (keys.isEmpty() && standard.fallback)
            keys << QKeySequence(QLatin1String(standard.fallback));
        (this->*standard.member)->setShortcuts(keys);
        // Keeps later rows from getting the same key. Qt treats a key shared by two active actions
        // as ambiguous and triggers neither.
        taken << keys;
    }
    actionEnable_Expert_Mode->setToolTip(windowFormTr("Enable full configuration possiblities in expert mode"));
    menuFile->setTitle(windowFormTr("&File"));
    menuEdit->setTitle(windowFormTr("&Edit"));
    menuOptions->setTitle(windowFormTr("&Options"));
    menuFile_Viewer->setTitle(windowFormTr("File &Viewer"));
    menu_Misc->setTitle(windowFormTr("&Misc"));
    menu_Help->setTitle(windowFormTr("&Help"));
}
