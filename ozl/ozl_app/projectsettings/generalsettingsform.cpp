/*
 * Builds a settings page from lists of rows: table row r edits the setting at index r of its list,
 * and the row's item name is the key it is stored under. The constructor lays out the tabs, puts
 * check boxes and combo boxes into cells, and then fills the form. reload() and refresh() carry
 * values from the project to the widgets, and store() carries them back. These paths make a
 * SettingStore from the current database and line, so the line must be set before they run. The
 * row ranges in them must stay in step with the row lists.
 */
#include "projectsettings/generalsettingsform.h"

#include "ansichighlighter.h"
#include "projectsettings/dynamichwsettingsform.h"
#include "projectsettings/generalsettingsrows.h"
#include "projectsettings/settingsimport.h"
#include "projectsettings/settingstore.h"
#include "projectsettings/udstabs.h"
#include "settingscatalogue.h"
#include "toolsettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using SettingsTable::Editor;
using SettingsTable::Row;
namespace Rows = GeneralSettingsRows;

namespace {

// Translation context for texts built outside the class. It equals the class name, which tr() uses
// as its context inside the class, so both kinds of text are looked up in the same place.
const char* const kContext = "GeneralSettingsForm3";

// The item name serves as both the row's identity and its storage key, so changing it in a row
// list makes the form read and write a different setting.
QString key(const Row& row)
{
    return QLatin1String(row.item);
}

// Loads a row of the standard encodings: text as stored, check box and
// combo box by the setting's reading.
void loadRow(const SettingStore& store, QTableWidget* table, int r, const Row& row)
{
    const int column = SettingsTable::valueColumn(table);
    switch (row.editor) {
    case Editor::Text:
        // A missing cell or editor is skipped here and in the branches below, so a row without its
        // widget loads nothing.
        if (QTableWidgetItem* item = table->item(r, column))
            item->setText(store.read(key(row)));
        break;
    case Editor::Check:
        if (QCheckBox* box = SettingsTable::checkBox(table, r, column))
            box->setChecked(store.isOn(key(row)));
        break;
    case Editor::Combo:
        // The combo box gets both the stored text and its numeric reading, because a choice may be
        // held in the project in either form.
        if (QComboBox* combo = SettingsTable::comboBox(table, r, column))
            SettingsTable::loadComboIndex(combo, store.read(key(row)), store.number(key(row)));
        break;
    case Editor::None:
        break;
    }
}

// The value of a row as it is stored; null when its editor is missing.
QString rowValue(const QTableWidget* table, int r, const Row& row)
{
    const int column = SettingsTable::valueColumn(table);
    switch (row.editor) {
    case Editor::Text:
        // Null is reserved for "no editor". An empty cell can return a null text, so it is turned
        // into an empty, non-null string; otherwise saveRow() would skip it and clearing a cell
        // would leave the old value in the project.
        if (QTableWidgetItem* item = table->item(r, column))
            return item->text().isNull() ? QStringLiteral("") : item->text();
        break;
    case Editor::Check:
        if (QCheckBox* box = SettingsTable::checkBox(table, r, column))
            return SettingStore::flagText(box->isChecked());
        break;
    case Editor::Combo:
        if (QComboBox* combo = SettingsTable::comboBox(table, r, column))
            return SettingsTable::comboText(combo);
        break;
    case Editor::None:
        break;
    }
    // Reached for rows without an editor and for rows whose widget was not found.
    return QString();
}

// Writes nothing when rowValue() gives null, so a row that has no editor keeps its stored value.
// An empty value is written.
void saveRow(const SettingStore& store, const QTableWidget* table, int r, const Row& row)
{
    const QString value = rowValue(table, r, row);
    if (!value.isNull())
        store.write(key(row), value);
}

// Both ends of the range are included, and the range is cut at the end of the list: first 0 and
// last 5 on a list of four rows saves rows 0 to 3. The list index is also the table row, so the
// table must have been created from the same list.
void saveRows(const SettingStore& store, const QTableWidget* table, const QList<Row>& rows, int first, int last)
{
    for (int r = first; r <= last && r < rows.size(); ++r)
        saveRow(store, table, r, rows.at(r));
}

// Counterpart of saveRows() with the same inclusive, clipped range.
void loadRows(const SettingStore& store, QTableWidget* table, const QList<Row>& rows, int first, int last)
{
    for (int r = first; r <= last && r < rows.size(); ++r)
        loadRow(store, table, r, rows.at(r));
}

// The object name lets the label be found by name among the children of the form; the parent owns
// it.
QLabel* label(QWidget* parent, const QString& name, const QString& text, const QString& tooltip = QString())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setToolTip(tooltip);
    return l;
}

// Makes a checkable group with a line-dependent table above a line-independent one. Both tables
// must exist already and are moved into the box. The number label is handed back through
// lineLabel, so that showLine() can update it later.
QGroupBox* isoGroup(QWidget* parent, const QString& name, const QString& title, const QString& tooltip,
                    QLabel*& lineLabel, const QString& lineLabelName, QTableWidget* lineTable,
                    const QString& otherText, QTableWidget* otherTable)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    box->setToolTip(tooltip);
    // A checkable group box disables its contents while unchecked, so the check mark both stores
    // whether the feature is supported and locks the tables below it.
    box->setCheckable(true);
    box->setChecked(false);
    auto* layout = new QVBoxLayout(box);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new QLabel(QCoreApplication::translate(kContext, "line-dependent settings - line"), box));
    lineLabel = label(box, lineLabelName, QStringLiteral("0"));
    heading->addWidget(lineLabel);
    heading->addStretch();
    layout->addLayout(heading);
    lineTable->setParent(box);
    layout->addWidget(lineTable);
    layout->addWidget(new QLabel(otherText, box));
    otherTable->setParent(box);
    layout->addWidget(otherTable);
    return box;
}

} // namespace

// The order matters: the widgets come first, then the cell editors, then the connections by name,
// and the first load comes last, since it looks up cells and editors that must exist by then.
GeneralSettingsForm3::GeneralSettingsForm3(QWidget* parent) : ProjectSettingsPage(parent)
{
    buildForm();
    placeCellEditors();

    mAddTarget = new QAction(tr("Add new target"), this);
    mDelTarget = new QAction(tr("Remove target"), this);
    mRenameTarget = new QAction(tr("Rename target"), this);
    mSetTarget = new QAction(tr("Set as active target"), this);
    mUnsetTarget = new QAction(tr("Unset active target"), this);
    connect(mAddTarget, &QAction::triggered, this, &GeneralSettingsForm3::handleAddTarget);
    connect(mDelTarget, &QAction::triggered, this, &GeneralSettingsForm3::handleDelTarget);
    connect(mRenameTarget, &QAction::triggered, this, &GeneralSettingsForm3::handleRenameTarget);
    connect(mSetTarget, &QAction::triggered, this, &GeneralSettingsForm3::handleSetTarget);
    connect(mUnsetTarget, &QAction::triggered, this, &GeneralSettingsForm3::handleUnsetTarget);

    // Read once from the tool's own settings, not from the project, so a change shows only in a
    // form created afterwards. A missing entry counts as off.
    const bool internal = ToolSettings::settings()
                              .value(QStringLiteral("General/enableinternalsettings"), false)
                              .toBool();
    // Hiding affects only the display. The load and save methods go by row numbers and do not look
    // at whether a row is visible.
    tblGeneration->setRowHidden(Rows::GenerateCppRow, !internal);
    tblGeneration->setRowHidden(Rows::CoreHeadersRow, true);

    SettingsTable::placeCheckBox(tblUDSClient, 0, 0);

    // Created without a parent; adding it to the layout of frameHwMask gives it one, and with that
    // an owner.
    mHwForm = new DynamicHWSettingsForm;
    auto* hwLayout = new QVBoxLayout(frameHwMask);
    hwLayout->setContentsMargins(0, 0, 0, 0);
    hwLayout->addWidget(mHwForm);
    frameHwMask->hide();

    SettingsTable::finishTables(this);
    setTabOrder(plainTextEdit, btnResetChanges);
    setTabOrder(btnResetChanges, btnImportSettings);
    // Connects slots named on_<object name>_<signal>, such as on_btnImportSettings_clicked, to the
    // children with those object names. It must run after the form is built, and renaming an
    // object without its slot breaks the connection silently.
    QMetaObject::connectSlotsByName(this);

    // The first fill takes the same route as a reloaded database, so there is no separate loading
    // code for a new form.
    ObjectDataBase::ChangeSet reload;
    reload.type = ObjectDataBase::DatabaseReloaded;
    updateData(reload);
    // The hidden row is still loaded by reload() and saved by store(), so its stored value
    // survives a save.
    tblHardware->setRowHidden(3, true);
}

GeneralSettingsForm3::~GeneralSettingsForm3() = default;

DynamicHWSettingsForm* GeneralSettingsForm3::hardwareForm() const
{
    return mHwForm;
}

// The tab widget has to exist before the build methods run, because they use it as parent and add
// their pages to it. The order of the calls is the order of the tabs.
void GeneralSettingsForm3::buildForm()
{
    setObjectName(QStringLiteral("GeneralSettingsForm3"));
    resize(1100, 785);
    auto* outer = new QVBoxLayout(this);
    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    outer->addWidget(splitter);
    auto* buttons = new QHBoxLayout;
    btnResetChanges = new QPushButton(tr("Reset Changes"), this);
    btnResetChanges->setObjectName(QStringLiteral("btnResetChanges"));
    btnImportSettings = new QPushButton(tr("Import Settings"), this);
    btnImportSettings->setObjectName(QStringLiteral("btnImportSettings"));
    buttons->addWidget(btnResetChanges);
    buttons->addWidget(btnImportSettings);
    buttons->addStretch();
    outer->addLayout(buttons);

    tabWidget = new QTabWidget(splitter);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));

    buildQueueTab();
    buildGenerationTab();
    buildTargetTab();
    buildIsoTpTab();
    buildUdsTab();
    // Comes after the tab widget, which makes the defines the second, lower pane of the splitter.
    buildDefinesPane();

    tabWidget->setCurrentIndex(0);
    tabWidget_2->setCurrentIndex(0);
}

void GeneralSettingsForm3::buildQueueTab()
{
    tab_3 = new QWidget(tabWidget);
    tab_3->setObjectName(QStringLiteral("tab_3"));
    auto* grid = new QGridLayout(tab_3);
    auto* lineHeading = new QHBoxLayout;
    lineHeading->addWidget(label(tab_3, QStringLiteral("label_3"), tr("line-dependent settings"),
                                 tr("These settings below can be configured differently for all CAN lines.")));
    lblLineIndicator = label(tab_3, QStringLiteral("lblLineIndicator"), tr("line 0"));
    lineHeading->addWidget(lblLineIndicator);
    lineHeading->addStretch();
    grid->addLayout(lineHeading, 0, 0);
    grid->addWidget(label(tab_3, QStringLiteral("label_4"), tr("line-independent settings"),
                          tr("These settings below are the same for all CAN lines.")),
                    0, 1);
    tblCommonLine = SettingsTable::create(tab_3, QStringLiteral("tblCommonLine"), Rows::commonLine(), kContext);
    tblCommon = SettingsTable::create(tab_3, QStringLiteral("tblCommon"), Rows::common(), kContext);
    grid->addWidget(tblCommonLine, 1, 0);
    grid->addWidget(tblCommon, 1, 1);
    // The doubled ampersand shows as a single one; a lone one would mark the next character as a
    // shortcut key.
    tabWidget->addTab(tab_3, tr("Queue && Buffers"));
}

void GeneralSettingsForm3::buildGenerationTab()
{
    tab_6 = new QWidget(tabWidget);
    tab_6->setObjectName(QStringLiteral("tab_6"));
    auto* generationLayout = new QVBoxLayout(tab_6);
    tblGeneration = SettingsTable::create(tab_6, QStringLiteral("tblGeneration"), Rows::generation(), kContext);
    tblGeneration->horizontalHeader()->setDefaultSectionSize(420);
    generationLayout->addWidget(tblGeneration);
    tabWidget->addTab(tab_6, tr("Generation"));
}

void GeneralSettingsForm3::buildTargetTab()
{
    tab_7 = new QWidget(tabWidget);
    tab_7->setObjectName(QStringLiteral("tab_7"));
    auto* targetLayout = new QVBoxLayout(tab_7);
    auto* frame = new QFrame(tab_7);
    frame->setObjectName(QStringLiteral("frame"));
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    cbAllTargets = new QCheckBox(tr("Include all targets in gen_define.h"), frame);
    cbAllTargets->setObjectName(QStringLiteral("cbAllTargets"));
    cbAllTargets->setToolTip(
        tr("<html>Checked: all targets are written into gen_define.h; the activation must be handled by a "
           "define.<br/>Unchecked: only the active target is written, and it is active.<br/>Unchecked without "
           "an active target: the first target is written and is active (backward compatibility).</html>"));
    frameLayout->addWidget(cbAllTargets);
    targetLayout->addWidget(frame);
    tabWidget_2 = new QTabWidget(tab_7);
    tabWidget_2->setObjectName(QStringLiteral("tabWidget_2"));
    // With this policy a right click on the target tabs raises a signal instead of opening a menu
    // of its own.
    tabWidget_2->setContextMenuPolicy(Qt::CustomContextMenu);
    tab_8 = new QWidget(tabWidget_2);
    tab_8->setObjectName(QStringLiteral("tab_8"));
    auto* firstTarget = new QVBoxLayout(tab_8);
    tblHardware = SettingsTable::create(tab_8, QStringLiteral("tblHardware"), Rows::hardware(), kContext);
    tblHardware->horizontalHeader()->setDefaultSectionSize(320);
    firstTarget->addWidget(tblHardware);
    firstTarget->addWidget(label(tab_8, QStringLiteral("label_2"), tr("Target specific defines")));
    frameHwMask = new QFrame(tab_8);
    frameHwMask->setObjectName(QStringLiteral("frameHwMask"));
    firstTarget->addWidget(frameHwMask);
    textHDefines = new QPlainTextEdit(tab_8);
    textHDefines->setObjectName(QStringLiteral("textHDefines"));
    textHDefines->setLineWrapMode(QPlainTextEdit::NoWrap);
    textHDefines->setTabChangesFocus(true);
    firstTarget->addWidget(textHDefines);
    tabWidget_2->addTab(tab_8, tr("Target 1"));
    targetLayout->addWidget(tabWidget_2);
    tabWidget->addTab(tab_7, tr("Hardware/Target"));
}

// The two inner pages are kept as members because the load and save methods hand them the database
// and the line. The whole tab is enabled only while UDS server support is checked.
void GeneralSettingsForm3::buildUdsTab()
{
    tabUDS = new QWidget(tabWidget);
    tabUDS->setObjectName(QStringLiteral("tabUDS"));
    auto* udsLayout = new QVBoxLayout(tabUDS);
    auto* udsTabs = new QTabWidget(tabUDS);
    udsTabs->setObjectName(QStringLiteral("tabUDSForms"));
    mUdsServices = UdsTabs::create(UdsTabs::Tab::Services, this);
    mUdsIndication = UdsTabs::create(UdsTabs::Tab::StaticIndication, this);
    udsTabs->addTab(mUdsServices, tr("Services"));
    udsTabs->addTab(mUdsIndication, tr("Static Indication"));
    udsLayout->addWidget(udsTabs);
    tabWidget->addTab(tabUDS, tr("UDS Server Services"));
}

// The lower pane: the application defines.
void GeneralSettingsForm3::buildDefinesPane()
{
    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(label(lower, QStringLiteral("label"),
                                 tr("<html><head/><body><p>Additional application-specific defines:</p></body></html>"),
                                 tr("This defines are written into gen_define.h in front of the target defines.")));
    plainTextEdit = new QPlainTextEdit(lower);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    plainTextEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The width, in pixels, at which tab characters in the text are drawn. The Tab key itself
    // moves the focus on, so such characters come from loaded or pasted text.
    plainTextEdit->setTabStopDistance(40);
    plainTextEdit->setTabChangesFocus(true);
    lowerLayout->addWidget(plainTextEdit);
    // Extra height is shared 3 to 1 between the tabs and the defines: of 400 additional pixels
    // about 300 go to the tabs.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
}

// The six tables are created first and then moved in pairs into three groups. The last argument of
// create() goes with a layout in which this form finds the values in column 0; in the tables made
// without it, they are in column 1.
void GeneralSettingsForm3::buildIsoTpTab()
{
    tab_10 = new QWidget(tabWidget);
    tab_10->setObjectName(QStringLiteral("tab_10"));
    auto* layout = new QHBoxLayout(tab_10);
    tblISOTPLine = SettingsTable::create(tab_10, QStringLiteral("tblISOTPLine"), Rows::isoTpLine(), kContext, true);
    tblISOTP = SettingsTable::create(tab_10, QStringLiteral("tblISOTP"), Rows::isoTp(), kContext, true);
    tblUDSline = SettingsTable::create(tab_10, QStringLiteral("tblUDSline"), Rows::udsLine(), kContext, true);
    tblUDS = SettingsTable::create(tab_10, QStringLiteral("tblUDS"), Rows::uds(), kContext, true);
    tblUDSClientline =
        SettingsTable::create(tab_10, QStringLiteral("tblUDSClientline"), Rows::udsClientLine(), kContext, true);
    tblUDSClient = SettingsTable::create(tab_10, QStringLiteral("tblUDSClient"), Rows::udsClient(), kContext, true);
    gbISOTP = isoGroup(tab_10, QStringLiteral("gbISOTP"), tr("ISO-TP Support"), tr("Enable ISO-TP"), lblISOTPline,
                       QStringLiteral("lblISOTPline"), tblISOTPLine, tr("line-independent indication settings"),
                       tblISOTP);
    gbUDSServer = isoGroup(tab_10, QStringLiteral("gbUDSServer"), tr("UDS Server Support"), QString(), lblUDSline,
                           QStringLiteral("lblUDSline"), tblUDSline, tr("line-independent settings"), tblUDS);
    gbUDSClient = isoGroup(tab_10, QStringLiteral("gbUDSClient"), tr("UDS Client Support"), QString(), lblUDSClient,
                           QStringLiteral("lblUDSClient"), tblUDSClientline, tr("line-independent settings"),
                           tblUDSClient);
    layout->addWidget(gbISOTP, 2);
    layout->addWidget(gbUDSServer, 2);
    layout->addWidget(gbUDSClient, 1);
    tabWidget->addTab(tab_10, tr("ISO-TP && UDS"));
}

// Puts the widgets into the cells whose rows are declared as check or combo rows. The row numbers
// are positions in the row lists, so inserting a row means adjusting them here. A check row left
// without its box is passed over by both loading and saving.
void GeneralSettingsForm3::placeCellEditors()
{
    mCanFdBox = SettingsTable::placeCheckBox(tblCommon, 3, 1);
    mCanFdBox->setToolTip(tr("Enable CAN FD for CANopen FD or J1939 FD"));
    for (int row : {0, 2, 3, 5, 7, 10})
        SettingsTable::placeCheckBox(tblGeneration, row, 1);
    tblGeneration->setRowHidden(Rows::InitDefaultValueRow, true);

    SettingsTable::placeComboBox(tblHardware, 1, 1, {tr("Little Endian"), tr("Big Endian")});
    SettingsTable::placeCheckBox(tblHardware, 2, 1);
    SettingsTable::placeCheckBox(tblHardware, 3, 1);

    mIsoFormatCombo = SettingsTable::placeComboBox(
        tblUDSline, Rows::AddressFormatRow, 0,
        {tr("Normal Addressing"), tr("Normal Fixed Addressing"), tr("Extended Addressing")});
    mIsoFormatCombo->setToolTip(
        tr("Normal addressing: a set of CAN-IDs is used.\n"
           "Normal fixed addressing: 29-bit CAN-IDs; the first 13 bits are predefined, the other 16 bits carry "
           "the device and tool addresses.\n"
           "Extended addressing: a set of CAN-IDs plus an address in the first data byte."));
    // Connected after the choices are in place, so filling the combo box does not call the slot.
    connect(mIsoFormatCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &GeneralSettingsForm3::cbIsoFormatChanged);
    SettingsTable::placeCheckBox(tblUDSline, Rows::ServerActiveRow, 0);
    SettingsTable::placeCheckBox(tblUDS, 2, 0);
    SettingsTable::placeCheckBox(tblUDS, 3, 0);
}

QList<QAction*> GeneralSettingsForm3::targetActions() const
{
    return {mAddTarget, mDelTarget, mRenameTarget, mSetTarget, mUnsetTarget};
}

// ---- update ------------------------------------------------------------

void GeneralSettingsForm3::followLine()
{
    // The hardware form holds its own database and line, so both are passed on again whenever the
    // line changes.
    if (mHwForm)
        mHwForm->setDatabase(mDatabase, mCurrentLine);
}

// Reloads just the UDS client group; the other groups keep what is in their widgets until
// reload().
void GeneralSettingsForm3::refresh()
{
    loadUdsClient();
}

// Overwrites the widgets with the stored values, so edits that have not been stored are lost. The
// exception is a buffer size the project does not hold.
void GeneralSettingsForm3::reload()
{
    const SettingStore store(mDatabase, mCurrentLine);
    if (mCanFdBox)
        mCanFdBox->setChecked(store.isOn(QStringLiteral("canfd_supported")));
    // The buffer sizes keep their text while the project holds none for
    // the line (a new line gets the item with an empty element).
    for (int r = 0; r < Rows::commonLine().size(); ++r) {
        if (!store.read(key(Rows::commonLine().at(r))).isEmpty())
            loadRow(store, tblCommonLine, r, Rows::commonLine().at(r));
    }
    // Row 3 is left out because its value cell holds the CAN FD box, which was set above.
    loadRows(store, tblCommon, Rows::common(), 0, 2);
    loadRows(store, tblGeneration, Rows::generation(), 0, Rows::generation().size() - 1);

    // The first target.
    const QList<Row>& hw = Rows::hardware();
    // The cells are used without a check, so the table must have kept rows 0 and 4 with items in
    // the value column.
    tblHardware->item(0, 1)->setText(store.read(key(hw.at(0))));
    if (QComboBox* endian = SettingsTable::comboBox(tblHardware, 1, 1))
        SettingsTable::loadComboIndex(endian, store.read(key(hw.at(1))), store.number(key(hw.at(1))));
    for (int r : {2, 3}) {
        if (QCheckBox* box = SettingsTable::checkBox(tblHardware, r, 1))
            box->setChecked(store.isOn(key(hw.at(r))));
    }
    tblHardware->item(4, 1)->setText(store.read(key(hw.at(4))));
    plainTextEdit->setPlainText(store.read(QStringLiteral("user_defines")));
    textHDefines->setPlainText(store.read(QStringLiteral("hw_defines")));
    cbAllTargets->setChecked(store.isOn(QStringLiteral("all_targets")));
    loadTargets();
    // Created at the first load and then kept. setPlainText() replaces the text but not the
    // document, so the highlighter stays attached through later loads.
    if (!mUserDefinesHighlighter)
        mUserDefinesHighlighter = new AnsiCHighlighter(plainTextEdit->document());
    if (!mHwDefinesHighlighter)
        mHwDefinesHighlighter = new AnsiCHighlighter(textHDefines->document());
    loadIsoTpAndUds();
}

// Besides filling widgets, this can write to the project, when it lifts an older server API
// version to 6.
void GeneralSettingsForm3::loadIsoTpAndUds()
{
    const SettingStore store(mDatabase, mCurrentLine);
    gbISOTP->setChecked(store.isOn(QStringLiteral("isotp_supported")));
    // Setting the group box from code does not emit clicked(), so on_gbUDSServer_clicked() does
    // not run and the tab has to be enabled here as well.
    const bool server = store.isOn(QStringLiteral("udsserver_supported"));
    gbUDSServer->setChecked(server);
    tabUDS->setEnabled(server);
    loadRows(store, tblISOTPLine, Rows::isoTpLine(), 0, 1);
    loadRows(store, tblISOTP, Rows::isoTp(), 0, 3);
    loadRows(store, tblUDS, Rows::uds(), 0, 1);
    for (int r = 1; r <= 8; ++r) {
        if (r != Rows::AddressFormatRow) {
            loadRow(store, tblUDSline, r, Rows::udsLine().at(r));
            continue;
        }
        // Any other number leaves the combo box and the rows as they are.
        const qint64 format = store.number(key(Rows::udsLine().at(r)));
        if (mIsoFormatCombo && format >= 0 && format <= 2) {
            mIsoFormatCombo->setCurrentIndex(int(format));
            // The combo box signals only a real change of index. If it already stands at 0 and the
            // project holds 0, nothing is emitted, so the call is made directly to bring the cells
            // in line.
            cbIsoFormatChanged(int(format));
        }
    }
    loadRows(store, tblUDS, Rows::uds(), 2, 3);

    // The server API version is always 6; projects of versions 2 and 3
    // had the server active on every line that supports it, and are brought
    // to version 6 with it.
    const qint64 version = store.number(key(Rows::uds().at(Rows::ServerVersionRow)));
    // A project at version 2 with the server supported gets the active flag and version 6; with
    // the server off it is left untouched. This must happen before the active box is loaded below,
    // or the box would show the state from before the change.
    if ((version == 2 || version == 3) && server) {
        store.write(key(Rows::udsLine().at(Rows::ServerActiveRow)), QStringLiteral("1"));
        store.write(key(Rows::uds().at(Rows::ServerVersionRow)), QStringLiteral("6"));
    }
    QTableWidgetItem* versionCell = tblUDS->item(Rows::ServerVersionRow, 0);
    versionCell->setText(QStringLiteral("6"));
    // Without flags the cell can be neither edited nor selected, which keeps the version fixed.
    versionCell->setFlags(Qt::NoItemFlags);
    loadRow(store, tblUDS, 5, Rows::uds().at(5));
    if (QCheckBox* active = SettingsTable::checkBox(tblUDSline, Rows::ServerActiveRow, 0))
        active->setChecked(store.isOn(key(Rows::udsLine().at(Rows::ServerActiveRow))));

    // Handing over the database puts the service table on line 0.
    UdsTabs::setDatabase(mUdsServices, mDatabase);
    UdsTabs::setLine(mUdsServices, mCurrentLine);
    UdsTabs::setDatabase(mUdsIndication, mDatabase);
}

// With client support off, only the check mark is updated; the count and the box keep what they
// showed before.
void GeneralSettingsForm3::loadUdsClient()
{
    const SettingStore store(mDatabase, mCurrentLine);
    const bool client = store.isOn(QStringLiteral("udsclient_supported"));
    gbUDSClient->setChecked(client);
    if (!client)
        return;
    tblUDSClientline->item(0, 0)->setText(store.read(key(Rows::udsClientLine().at(0))));
    if (QCheckBox* partial = SettingsTable::checkBox(tblUDSClient, 0, 0))
        partial->setChecked(store.isOn(key(Rows::udsClient().at(0))));
}

// ---- save --------------------------------------------------------------

void GeneralSettingsForm3::store()
{
    // Writes every part of the form for the current line. Changing the line before calling it
    // would put the values shown for one line into another.
    const SettingStore store(mDatabase, mCurrentLine);
    saveRows(store, tblCommonLine, Rows::commonLine(), 0, 1);
    saveRows(store, tblCommon, Rows::common(), 0, 3);
    const QList<Row>& generation = Rows::generation();
    saveRows(store, tblGeneration, generation, 0, 5);
    // Written as 1 on each save, whatever the project held before.
    store.write(QStringLiteral("new_init_structure"), QStringLiteral("1"));
    saveRows(store, tblGeneration, generation, 6, 7);
    // A fixed value, not read from the table, whose row for it is hidden. The row ranges around it
    // leave that row out.
    store.write(key(generation.at(Rows::CoreHeadersRow)), QStringLiteral("V4"));
    saveRows(store, tblGeneration, generation, 9, 10);

    // The hardware form keeps its own values and is asked to save them itself.
    if (mHwForm)
        mHwForm->saveData();

    saveRows(store, tblHardware, Rows::hardware(), 0, 4);
    store.write(QStringLiteral("all_targets"), SettingStore::flagText(cbAllTargets->isChecked()));
    store.write(QStringLiteral("user_defines"), plainTextEdit->toPlainText());
    store.write(QStringLiteral("hw_defines"), textHDefines->toPlainText());
    saveTargets();

    saveIsoTpAndUds();
    saveUdsClient();
    UdsTabs::saveData(mUdsIndication);
}

// ISO-TP and the UDS server treat "off" differently: switching ISO-TP off empties its settings,
// while the server rows are saved as they stand, so they are back when the server is enabled
// again.
void GeneralSettingsForm3::saveIsoTpAndUds()
{
    const SettingStore store(mDatabase, mCurrentLine);
    const bool isoTp = gbISOTP->isChecked();
    store.write(QStringLiteral("isotp_supported"), SettingStore::flagText(isoTp));
    // With ISO-TP unchecked, each row is written as an empty string. The cells still show their
    // text, but the next load finds them empty.
    for (int r = 0; r < 2; ++r)
        store.write(key(Rows::isoTpLine().at(r)), isoTp ? rowValue(tblISOTPLine, r, Rows::isoTpLine().at(r)) : QString(""));
    for (int r = 0; r < 4; ++r)
        store.write(key(Rows::isoTp().at(r)), isoTp ? rowValue(tblISOTP, r, Rows::isoTp().at(r)) : QString(""));

    store.write(QStringLiteral("udsserver_supported"), SettingStore::flagText(gbUDSServer->isChecked()));
    saveRows(store, tblUDS, Rows::uds(), 0, 1);
    saveRows(store, tblUDSline, Rows::udsLine(), 1, 4);
    // The flag is stored as 1 or as an empty string, the same form the version change in
    // loadIsoTpAndUds() writes.
    if (QCheckBox* active = SettingsTable::checkBox(tblUDSline, Rows::ServerActiveRow, 0))
        store.write(key(Rows::udsLine().at(Rows::ServerActiveRow)),
                    active->isChecked() ? QStringLiteral("1") : QStringLiteral(""));
    saveRows(store, tblUDSline, Rows::udsLine(), 5, 8);
    saveRows(store, tblUDS, Rows::uds(), 2, 5);
}

// Switching the client off clears only the support flag; the stored count and the stored check box
// value remain.
void GeneralSettingsForm3::saveUdsClient()
{
    const SettingStore store(mDatabase, mCurrentLine);
    const QString supported = QStringLiteral("udsclient_supported");
    const QString count = key(Rows::udsClientLine().at(0));
    if (gbUDSClient->isChecked()) {
        store.write(supported, QStringLiteral("1"));
        // The typed text is turned into a number by the settings catalogue and stored in plain
        // decimal form, so the project does not receive the raw text.
        const qint64 clients = SettingsCatalogue::numberOf(SettingsCatalogue::Table::General, count,
                                                           tblUDSClientline->item(0, 0)->text());
        store.write(count, QString::number(quint64(clients)));
    } else {
        store.write(supported, QStringLiteral(""));
    }
    // The flag is read back instead of relying on the check box, so the group shows what the
    // project really holds. The count cell is likewise refreshed with the stored number.
    if (store.isOn(supported)) {
        gbUDSClient->setChecked(true);
        tblUDSClientline->item(0, 0)->setText(store.read(count));
        if (QCheckBox* partial = SettingsTable::checkBox(tblUDSClient, 0, 0))
            store.write(key(Rows::udsClient().at(0)), SettingStore::flagText(partial->isChecked()));
    } else {
        gbUDSClient->setChecked(false);
    }
}

// ---- line, expert mode, buttons ----------------------------------------

void GeneralSettingsForm3::showLine()
{
    // Only the labels change here; the values of the new line come from the load methods.
    lblLineIndicator->setText(tr("line %1").arg(mCurrentLine));
    for (QLabel* l : {lblISOTPline, lblUDSline, lblUDSClient})
        l->setText(QString::number(mCurrentLine));
}

void GeneralSettingsForm3::lineShown()
{
    UdsTabs::setLine(mUdsServices, mCurrentLine);
}

void GeneralSettingsForm3::handleExpertMode(bool exportModeActive)
{
    btnImportSettings->setEnabled(exportModeActive);
}

void GeneralSettingsForm3::on_btnImportSettings_clicked()
{
    importGeneralSettings(this, mDatabase,
                          {QStringLiteral("applicationheader"), QStringLiteral("generate_generation_counter"),
                           QStringLiteral("generate_string_defaults")});
}

// Index 0 uses the CAN-ID rows 1 to 3, index 1 the address rows 5 to 7, and index 2 both. Saving
// does not look at this, so rows made inactive are written too.
void GeneralSettingsForm3::cbIsoFormatChanged(int index)
{
    // An index of -1 means that nothing is selected; the cells then keep their state.
    if (index < 0 || index > 2)
        return;
    // For index 1, ids is false and addresses is true, so rows 1 to 3 go inactive and rows 5 to 7
    // become active.
    const bool ids = index != 1;
    const bool addresses = index != 0;
    for (int r = 1; r <= 3; ++r)
        SettingsTable::setCellActive(tblUDSline, r, 0, ids);
    for (int r = 5; r <= 7; ++r)
        SettingsTable::setCellActive(tblUDSline, r, 0, addresses);
}

// Nothing happens at the click; store() reads the state of the box when the form is saved.
void GeneralSettingsForm3::on_cbAllTargets_clicked(bool checked)
{
    Q_UNUSED(checked)
}

// Follows the user's click at once, before anything is stored; loadIsoTpAndUds() sets the same
// state when the project is loaded.
void GeneralSettingsForm3::on_gbUDSServer_clicked(bool checked)
{
    tabUDS->setEnabled(checked);
}
