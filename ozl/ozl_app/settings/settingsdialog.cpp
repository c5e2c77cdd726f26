/*
 * Builds the settings dialog in code and moves values between its widgets and the user settings.
 * The constructor creates the tabs, connects the slots by object name and then loads the stored
 * values; OK writes them back, while Cancel leaves the store as it was. Options that belong to a
 * project take another path: getValue and setValue touch only the widgets, and loading or saving
 * the project is up to the caller. The global and the project post generation groups are tied
 * together by their toggled slots, so that the project one takes precedence.
 */
#include "settings/settingsdialog.h"

#include "edition.h"
#include "framework/filedialogs.h"
#include "toolsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// These indexes must match the order of the addTab calls in buildForm. Index 1, Post Generation,
// has no constant because no code here addresses it.
constexpr int kGeneralTab = 0;
constexpr int kEdsCheckerTab = 2;
constexpr int kAdvancedTab = 3;

// A label, its field and an optional button on one line.
QHBoxLayout* fieldRow(const QString& text, QWidget* field, QWidget* button = nullptr)
{
    // Label and row start without a parent; they get one when the caller adds the row to a layout
    // that is already installed on a tab page.
    auto* label = new QLabel(text);
    label->setBuddy(field);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(field, 1);
    if (button)
        row->addWidget(button);
    return row;
}

// Gives the text form of a flag. Reading it back with toBool works, since QVariant turns "false"
// into false and "true" into true.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
}  // namespace

// Runs in a fixed order: the widgets must exist before slots can be connected by name, and the
// connections must exist before the values are filled in. The edition only changes what can be
// reached, not what is loaded.
SettingsDialog::SettingsDialog(QWidget* parent, bool j1939Edition)
    : QDialog(parent)
    , mJ1939Edition(j1939Edition)
{
    buildForm();
    // Connected before filling: checking the global group already runs its slot.
    QMetaObject::connectSlotsByName(this);
    fillFromUserSettings();
    setWindowTitle(tr("Settings - %1").arg(EditionInfo::current().displayName()));
    // Disabled tabs and hidden boxes still hold the values loaded above, so OK writes them back
    // unchanged instead of losing them.
    if (mJ1939Edition) {
        mTabs->setTabEnabled(kEdsCheckerTab, false);
        mTabs->setTabEnabled(kAdvancedTab, false);
        chFocusMask->hide();
        chWarn->hide();
    }
    mTabs->setCurrentIndex(kGeneralTab);
}

// Nothing is freed by hand; the widgets are descendants of the dialog and go with it.
SettingsDialog::~SettingsDialog() = default;

// The dialog is the first parent; adding the box to a tab's layout moves it to that page. The
// object name is what connectSlotsByName and findChild go by.
QCheckBox* SettingsDialog::checkBox(const QString& text, const char* name)
{
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit* SettingsDialog::lineEdit(const char* name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// Only creates widgets and layouts. It must be the first step of the constructor, as the later
// ones use the members set here without a null check.
void SettingsDialog::buildForm()
{
    setModal(true);
    resize(616, 399);
    setSizeGripEnabled(true);

    mTabs = new QTabWidget(this);
    mTabs->setObjectName(QStringLiteral("tabWidget"));
    // The order of these four calls is tied to the tab index constants at the top.
    mTabs->addTab(buildGeneralTab(), tr("General"));
    mTabs->addTab(buildPostGenerationTab(), tr("Post Generation"));
    mTabs->addTab(buildEdsCheckerTab(), tr("EDS Checker"));
    mTabs->addTab(buildAdvancedTab(), tr("Advanced"));

    mButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The name links the box to on_buttonBox_accepted and on_buttonBox_rejected. After a rename on
    // one side only, OK and Cancel would do nothing.
    mButtons->setObjectName(QStringLiteral("buttonBox"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mTabs);
    layout->addWidget(mButtons);
}

QWidget* SettingsDialog::buildGeneralTab()
{
    auto* general = new QWidget;
    auto* generalLayout = new QVBoxLayout(general);
    chLastProject = checkBox(QStringLiteral("Open last project at start"), "chLastProject");
    chImplInfo = checkBox(QStringLiteral(" Include implementation information in  documentation"), "chImplInfo");
    chFocusMask = checkBox(QStringLiteral("Focus index mask if available"), "chFocusMask");
    chClear = checkBox(QStringLiteral("Clear generator output window automatically"), "chClear");
    chWarn = checkBox(tr("Warn before deleting multiple objects"), "chWarn");
    chShowMetaData = checkBox(tr("Show meta data"), "chShowMetaData");
    chShowRarelyUsed = checkBox(tr("Show rarely used attributes"), "chShowRarelyUsed");
    chShowRarelyUsed->setToolTip(tr("This enables rarely used attributes. (Currently only for CANopen sub indices)"));
    // The order of this list is the order on the tab.
    for (QCheckBox* box : {chLastProject, chImplInfo, chFocusMask, chClear, chWarn, chShowMetaData, chShowRarelyUsed})
        generalLayout->addWidget(box);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    generalLayout->addWidget(line);
    cbLineEnding = new QComboBox(this);
    cbLineEnding->setObjectName(QStringLiteral("cbLineEnding"));
    // The index of the chosen item is what gets stored: 0 native, 1 CR LF, 2 LF, 3 CR. Add new
    // entries at the end, since inserting one in the middle would change the meaning of saved
    // settings.
    cbLineEnding->addItems({tr("native (current OS)"), tr("Windows (CR LF)"), tr("Linux (LF)"), tr("other (CR)")});
    generalLayout->addLayout(fieldRow(tr("Line endings in generate files:"), cbLineEnding));
    // Holds a project value: it is reached through getValue and setValue and is not part of the
    // user settings handled here.
    edtCoPath = lineEdit("edtCoPath");
    edtCoPath->setToolTip(tr("Path to CANopen Stack. Folder where the file CHANGELOG is located."));
    auto* pathButton = new QPushButton(QStringLiteral(".."), this);
    // Ties the button to on_btnPathSelect_clicked.
    pathButton->setObjectName(QStringLiteral("btnPathSelect"));
    pathButton->setToolTip(tr("Specify path to CANopen Stack"));
    generalLayout->addLayout(fieldRow(tr("Path to brisal protocol stack:"), edtCoPath, pathButton));
    generalLayout->addStretch(1);
    return general;
}

// Builds one of the two like-shaped groups. The const char* arguments are object names, and the
// three pointer references are outputs that let the caller's members receive the new widgets.
QGroupBox* SettingsDialog::postGenerationGroup(const QString& title, const char* name, const char* command,
                                               const char* arguments, const char* wait, QLineEdit*& commandEdit,
                                               QLineEdit*& argumentEdit, QCheckBox*& waitBox)
{
    auto* group = new QGroupBox(title, this);
    group->setObjectName(QLatin1String(name));
    // The check mark of the group is the on/off switch of the feature; while it is off, Qt
    // disables the fields inside.
    group->setCheckable(true);
    // Needed because a group box becomes checked as soon as it is made checkable. The toggled
    // slots are not connected yet, so this sets off nothing.
    group->setChecked(false);
    auto* form = new QFormLayout(group);
    commandEdit = lineEdit(command);
    commandEdit->setToolTip(tr("Command, batch- or script file to be started after a successfull generation."));
    argumentEdit = lineEdit(arguments);
    // The placeholders are only explained here. The field keeps them as typed, and this class does
    // not replace them.
    argumentEdit->setToolTip(tr("Arguments to be passed to post generation command:") + QLatin1Char('\n')
                             + tr("%P will be replaced by complete project file path") + QLatin1Char('\n')
                             + tr("%D will be replaced by path to project file folder") + QLatin1Char('\n')
                             + tr("%N will be replaced by project file name"));
    waitBox = checkBox(tr("Wait for process finished"), wait);
    form->addRow(tr("Command"), commandEdit);
    form->addRow(tr("Arguments"), argumentEdit);
    form->addRow(waitBox);
    return group;
}

QWidget* SettingsDialog::buildPostGenerationTab()
{
    auto* postGen = new QWidget;
    auto* postGenLayout = new QVBoxLayout(postGen);
    // The group names matter beyond lookup: the slots on_gbGlobalPostGen_toggled and
    // on_gbProjectPostGen_toggled are connected through them.
    gbGlobalPostGen = postGenerationGroup(tr("Global"), "gbGlobalPostGen", "edtPostCommandGlobal", "edtPGCArgsGlobal",
                                          "cbWaitPostGenGlobal", edtPostCommandGlobal, edtPGCArgsGlobal,
                                          cbWaitPostGenGlobal);
    gbProjectPostGen = postGenerationGroup(tr("Project"), "gbProjectPostGen", "edtPostCommandProject",
                                           "edtPGCArgsProject", "cbWaitPostGenProject", edtPostCommandProject,
                                           edtPGCArgsProject, cbWaitPostGenProject);
    postGenLayout->addWidget(gbGlobalPostGen);
    postGenLayout->addWidget(gbProjectPostGen);
    postGenLayout->addStretch(1);
    return postGen;
}

QWidget* SettingsDialog::buildEdsCheckerTab()
{
    auto* checker = new QWidget;
    auto* checkerLayout = new QVBoxLayout(checker);
    edtPath = lineEdit("edtPath");
    auto* fileButton = new QPushButton(QStringLiteral(".."), this);
    // Ties the button to on_btnFileSelect_clicked.
    fileButton->setObjectName(QStringLiteral("btnFileSelect"));
    checkerLayout->addLayout(fieldRow(tr("Path to EDS Checker:"), edtPath, fileButton));
    chCheckEDS = checkBox(tr("Check EDS after generation (Syntax, CiA-301)"), "chCheckEDS");
    checkerLayout->addWidget(chCheckEDS);
    checkerLayout->addStretch(1);
    return checker;
}

QWidget* SettingsDialog::buildAdvancedTab()
{
    auto* advanced = new QWidget;
    auto* advancedLayout = new QVBoxLayout(advanced);
    chDisableCheck = checkBox(tr("Disable pre-generation check"), "chDisableCheck");
    cbIgnoreTql = checkBox(tr("Ignore TQL limitations"), "cbIgnoreTql");
    cbIgnoreTql->setToolTip(tr("Allow modification of settings that are under control by the CANopen Halvoren."));
    cbDisableAutoCorrection = checkBox(tr("Disable auto-correction"), "cbDisableAutoCorrection");
    cbAlwaysML = checkBox(tr("Generate ML API calls even with single line projects"), "cbAlwaysML");
    // A project value: unlike its neighbours, this box is neither loaded from nor written to the
    // user settings.
    cbDisableDocu = checkBox(tr("Disable documentation in .icsv file"), "cbDisableDocu");
    cbInternal = checkBox(tr("Enable internal settings (use by brisal only)"), "cbInternal");
    for (QCheckBox* box : {chDisableCheck, cbIgnoreTql, cbDisableAutoCorrection, cbAlwaysML, cbDisableDocu, cbInternal})
        advancedLayout->addWidget(box);
    edtDateTimeFormat = lineEdit("edtDateTimeFormat");
    advancedLayout->addLayout(fieldRow(tr("Date/Time Format:"), edtDateTimeFormat));
    advancedLayout->addStretch(1);
    return advanced;
}

// Loads the user settings into the widgets. A missing key gives an unchecked box, an empty text or
// the first line ending. Project values keep their initial state until setValue is called.
void SettingsDialog::fillFromUserSettings()
{
    QSettings settings = ToolSettings::settings();
    settings.beginGroup(QStringLiteral("General"));
    // Only the number 1 counts as on. A stored "true" would give toInt() 0 and read as off, so
    // these keys must be written as 1 or 0, as the OK slot does.
    auto isOne = [&](const char* key) { return settings.value(QLatin1String(key), 0).toInt() == 1; };
    // Takes a stored bool as well as the texts "true" and "false".
    auto flag = [&](const char* key) { return settings.value(QLatin1String(key), false).toBool(); };
    auto text = [&](const char* key) { return settings.value(QLatin1String(key), QString()).toString(); };
    chLastProject->setChecked(isOne("loadlastproject"));
    chImplInfo->setChecked(isOne("implinfo"));
    chFocusMask->setChecked(isOne("focusmask"));
    chClear->setChecked(isOne("clearlogging"));
    chWarn->setChecked(isOne("warnbeforedeleting"));
    chShowMetaData->setChecked(flag("metadata"));
    chShowRarelyUsed->setChecked(flag("rarelyused"));
    cbInternal->setChecked(flag("enableinternalsettings"));
    chDisableCheck->setChecked(flag("disablecheck"));
    edtPostCommandGlobal->setText(text("postgenerationcommand"));
    edtPGCArgsGlobal->setText(text("postgenerationcommandarguments"));
    gbGlobalPostGen->setChecked(flag("postGenEnabled"));
    cbIgnoreTql->setChecked(flag("ignoretql"));
    cbDisableAutoCorrection->setChecked(flag("disableautocorrection"));
    cbAlwaysML->setChecked(flag("alwaysml"));
    const int ending = settings.value(QStringLiteral("line_ending_index"), 0).toInt();
    // A stored index outside the list, such as -1 or 4 with four items, falls back to 0, so the
    // box does not end up without a selection.
    cbLineEnding->setCurrentIndex(ending >= 0 && ending < cbLineEnding->count() ? ending : 0);
    cbWaitPostGenGlobal->setChecked(flag("waitPostGen"));
    edtDateTimeFormat->setText(text("date_time_format"));
    // Groups nest, so General must be closed first; otherwise the next keys would be looked up
    // under General/EDSChecker.
    settings.endGroup();
    settings.beginGroup(QStringLiteral("EDSChecker"));
    edtPath->setText(text("EDSCheckerPath"));
    chCheckEDS->setChecked(flag("checkeds"));
    settings.endGroup();
}

// Returns what the widgets show at the moment, whether or not OK was pressed; the caller decides
// if the values are used.
QVariant SettingsDialog::getValue(ProjectValue id) const
{
    switch (id) {
    case PostGenEnabled: return gbProjectPostGen->isChecked();
    case PostGenCommand: return edtPostCommandProject->text();
    case PostGenArguments: return edtPGCArgsProject->text();
    case PostGenWait: return cbWaitPostGenProject->isChecked();
    case GenerateML: return cbAlwaysML->isChecked();
    case DisableDocu: return cbDisableDocu->isChecked();
    case StackPath: return edtCoPath->text();
    }
    // Reached only for a value outside the listed cases and gives an invalid QVariant. Leaving out
    // a default case lets compilers warn when a new enumerator is not handled.
    return QVariant();
}

// Counterpart of getValue and has to cover the same ids. An invalid QVariant unchecks the box or
// empties the field, and an unknown id changes nothing.
void SettingsDialog::setValue(ProjectValue id, const QVariant& value)
{
    switch (id) {
    // A change of state also runs on_gbProjectPostGen_toggled, so the global group is locked or
    // unlocked along with it.
    case PostGenEnabled: gbProjectPostGen->setChecked(value.toBool()); break;
    case PostGenCommand: edtPostCommandProject->setText(value.toString()); break;
    case PostGenArguments: edtPGCArgsProject->setText(value.toString()); break;
    case PostGenWait: cbWaitPostGenProject->setChecked(value.toBool()); break;
    // This box also shows the user setting "alwaysml". A project value set here replaces the
    // loaded one on screen, and OK stores the shown state under that key.
    case GenerateML: cbAlwaysML->setChecked(value.toBool()); break;
    case DisableDocu: cbDisableDocu->setChecked(value.toBool()); break;
    case StackPath: edtCoPath->setText(value.toString()); break;
    }
}

// Writes the user settings under the same keys and in the same formats that fillFromUserSettings
// reads, so a new option needs a line in both. Project values are not saved here; the caller
// fetches them with getValue.
void SettingsDialog::on_buttonBox_accepted()
{
    {
        // Lives in its own block so that it is destroyed, and its changes are written out, before
        // accept() lets the caller go on.
        QSettings settings = ToolSettings::settings();
        settings.beginGroup(QStringLiteral("General"));
        // Stores 1 or 0 instead of a bool, to match isOne in fillFromUserSettings.
        auto one = [&](const char* key, QCheckBox* box) { settings.setValue(QLatin1String(key), box->isChecked() ? 1 : 0); };
        auto flag = [&](const char* key, bool value) { settings.setValue(QLatin1String(key), value); };
        one("loadlastproject", chLastProject);
        one("implinfo", chImplInfo);
        one("focusmask", chFocusMask);
        one("clearlogging", chClear);
        one("warnbeforedeleting", chWarn);
        flag("metadata", chShowMetaData->isChecked());
        flag("rarelyused", chShowRarelyUsed->isChecked());
        flag("enableinternalsettings", cbInternal->isChecked());
        flag("disablecheck", chDisableCheck->isChecked());
        // Stored as text, unlike the flags around it; the reading side accepts both forms.
        settings.setValue(QStringLiteral("postGenEnabled"), boolText(gbGlobalPostGen->isChecked()));
        settings.setValue(QStringLiteral("postgenerationcommand"), edtPostCommandGlobal->text());
        settings.setValue(QStringLiteral("postgenerationcommandarguments"), edtPGCArgsGlobal->text());
        flag("ignoretql", cbIgnoreTql->isChecked());
        flag("disableautocorrection", cbDisableAutoCorrection->isChecked());
        flag("alwaysml", cbAlwaysML->isChecked());
        flag("waitPostGen", cbWaitPostGenGlobal->isChecked());
        settings.setValue(QStringLiteral("line_ending_index"), cbLineEnding->currentIndex());
        settings.setValue(QStringLiteral("date_time_format"), edtDateTimeFormat->text());
        settings.endGroup();
        settings.beginGroup(QStringLiteral("EDSChecker"));
        settings.setValue(QStringLiteral("EDSCheckerPath"), edtPath->text());
        flag("checkeds", chCheckEDS->isChecked());
        // Closes EDSChecker after its two keys, matching the beginGroup above.
        settings.endGroup();
    }
    accept();
}

// Has nothing to undo, as edits live only in the widgets until OK is pressed.
void SettingsDialog::on_buttonBox_rejected()
{
    reject();
}

// The search starts in the current working folder. A cancelled dialog returns an empty string, and
// the path entered before is kept.
void SettingsDialog::on_btnFileSelect_clicked()
{
    const QString file = FileDialogs::getOpenFileName(this, tr("Find EDS Checker"), QStringLiteral("."),
                                                      tr("EDS Checker (*.exe)"));
    if (!file.isEmpty())
        edtPath->setText(file);
}

// Starts from the path already in the field, and keeps it if the user cancels.
void SettingsDialog::on_btnPathSelect_clicked()
{
    const QString folder =
        FileDialogs::getExistingDirectory(this, tr("Specify CANopen stack installation folder "), edtCoPath->text());
    if (!folder.isEmpty())
        edtCoPath->setText(folder);
}

// While the project group is on, the global one is locked and its tool tip says why. Its check
// mark and texts are kept, so switching the project group off brings the global settings back as
// they were.
void SettingsDialog::on_gbProjectPostGen_toggled(bool checked)
{
    gbGlobalPostGen->setEnabled(!checked);
    gbGlobalPostGen->setToolTip(checked ? tr("Disabled because project post generation is enabled.") : QString());
}

// Checking the global group switches the project group off, which in turn runs the slot above with
// false and unlocks the global group. That slot changes no check mark, so the two cannot call each
// other endlessly. Unchecking the global group leaves the project group alone.
void SettingsDialog::on_gbGlobalPostGen_toggled(bool checked)
{
    if (checked)
        gbProjectPostGen->setChecked(false);
}
