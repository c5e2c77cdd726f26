/*
 * Edits the CANopen stack settings of one line in a tabbed form whose tables come from the row
 * lists in CANopenStackRows. The constructor builds the tables, then puts combo and check boxes in
 * their cells. After that, reload() copies settings from the database into the cells through a
 * SettingStore for mCurrentLine, and store() copies them back along the same rows, so a setting
 * added to one needs its counterpart in the other. Two check boxes, for SDO block transfer and the
 * SDO client queue, enable further rows and decide whether those are saved.
 */
#include "projectsettings/canopenstacksettingsform.h"

#include "linetype.h"
#include "projectsettings/canopenstackrows.h"
#include "projectsettings/settingsimport.h"
#include "projectsettings/settingstable.h"
#include "projectsettings/settingstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using SettingsTable::Editor;
using SettingsTable::Row;
namespace StackRows = CANopenStackRows;

namespace {

// Has to equal the context in which the row texts are marked for translation, here and in the row
// lists. A text not found under it is shown untranslated.
const char* const kStackContext = "CANopenStackSettingsFormV4";

// Maps nullptr to an empty string, so a row without a tooltip gets none.
QString stackFormTr(const char* text)
{
    return text ? QCoreApplication::translate(kStackContext, text) : QString();
}

QString itemOf(const char* item)
{
    return QLatin1String(item);
}

// Makes one table row per entry, in list order, with the label in the vertical header, the count
// in column 0 and the function name in column 1. Every cell gets an item, even one without a
// setting, because loadIndications() and the LED mirroring use item() without a null check.
QTableWidget* indicationTable(QWidget* parent, const QString& name, const QList<StackRows::Indication>& rows,
                              const QString& countHeader, const QString& functionHeader)
{
    auto* table = new QTableWidget(int(rows.size()), 2, parent);
    table->setObjectName(name);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setTabKeyNavigation(false);
    table->horizontalHeader()->setMinimumSectionSize(100);
    table->horizontalHeader()->setDefaultSectionSize(300);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(24);
    table->verticalHeader()->setMinimumSectionSize(19);
    table->setHorizontalHeaderItem(0, new QTableWidgetItem(countHeader));
    table->setHorizontalHeaderItem(1, new QTableWidgetItem(functionHeader));
    for (int r = 0; r < rows.size(); ++r) {
        const StackRows::Indication& row = rows.at(r);
        auto* label = new QTableWidgetItem(stackFormTr(row.label));
        label->setToolTip(stackFormTr(row.labelTooltip));
        table->setVerticalHeaderItem(r, label);
        auto* count = new QTableWidgetItem;
        count->setToolTip(stackFormTr(row.countTooltip));
        auto* function = new QTableWidgetItem;
        function->setToolTip(stackFormTr(row.functionTooltip));
        // A cell without a setting can be neither edited nor selected, so nothing can be typed
        // that the save would drop.
        if (!row.countItem)
            count->setFlags(Qt::NoItemFlags);
        if (!row.functionItem)
            function->setFlags(Qt::NoItemFlags);
        table->setItem(r, 0, count);
        table->setItem(r, 1, function);
    }
    return table;
}

// Expects the table to have been made from the same list, since entry r is written to table row r.
// Cells without a setting keep their empty text.
void loadIndications(const SettingStore& store, QTableWidget* table, const QList<StackRows::Indication>& rows)
{
    for (int r = 0; r < rows.size(); ++r) {
        if (rows.at(r).countItem)
            table->item(r, 0)->setText(store.read(itemOf(rows.at(r).countItem)));
        if (rows.at(r).functionItem)
            table->item(r, 1)->setText(store.read(itemOf(rows.at(r).functionItem)));
    }
}

// A cleared cell gives an empty string that is not null; a null string comes back only where the
// table has no item at all.
QString cellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? QString(item->text().isNull() ? QStringLiteral("") : item->text()) : QString();
}

// Writes all counts first, then all function names. skipCounts holds row numbers whose count is
// left out, for rows that share a setting with another row; their function names are still
// written.
void saveIndications(const SettingStore& store, const QTableWidget* table, const QList<StackRows::Indication>& rows,
                     const QList<int>& skipCounts = {})
{
    for (int r = 0; r < rows.size(); ++r) {
        if (rows.at(r).countItem && !skipCounts.contains(r))
            store.write(itemOf(rows.at(r).countItem), cellText(table, r, 0));
    }
    for (int r = 0; r < rows.size(); ++r) {
        if (rows.at(r).functionItem)
            store.write(itemOf(rows.at(r).functionItem), cellText(table, r, 1));
    }
}

// In the tables made here the values are in column 1. tblUsdoDomain is created separately and has
// them in column 0, so the column numbers in load and save differ between the two kinds.
QTableWidget* labelledTable(QWidget* parent, const QString& name, const QList<Row>& rows, int columnWidth)
{
    QTableWidget* table = SettingsTable::create(parent, name, rows, kStackContext);
    table->horizontalHeader()->setDefaultSectionSize(columnWidth);
    return table;
}

} // namespace

// The order matters: placeCellEditors() needs the tables from buildForm(), and
// connectSlotsByName() finds only child objects that already exist and carry their names.
CANopenStackSettingsFormV4::CANopenStackSettingsFormV4(QWidget* parent) : ProjectSettingsPage(parent)
{
    buildForm();
    tabWidget->setCurrentIndex(0);
    placeCellEditors();
    // This row and the ones hidden below name no setting. They are hidden rather than removed, so
    // the numbers of the rows after them stay the same.
    tblOptional->setRowHidden(StackRows::IsoTpCountRow, true);
    // Positions in the indications list: 36 is the ISO-TP server event, 37 the client event.
    tblIndications->setRowHidden(36, true);
    tblIndications->setRowHidden(37, true);
    tblUsdoDomain->setRowHidden(1, true);
    SettingsTable::placeCheckBox(tblUsdoDomain, 2, 0);
    SettingsTable::finishTables(this);
    showLine();
    QMetaObject::connectSlotsByName(this);
}

CANopenStackSettingsFormV4::~CANopenStackSettingsFormV4() = default;

// The names handed to the import. The list is kept apart from the row lists and differs from them
// both ways: it has settings without a cell on this page, such as receivebuffersize, and lacks
// others that have one, such as the static function names. A new row is therefore not imported
// until it is added here.
QStringList CANopenStackSettingsFormV4::importedItems()
{
    static const char* const items[] = {
        "applicationheader", "co_node_id", "nmtmaster", "receivebuffersize", "transmitbuffersize",
        "event_sdo_server_read", "event_sdo_server_write", "event_sdo_server_check_write", "event_pdo", "event_nmt",
        "event_errctrl", "event_sync", "event_sync_finished", "event_finished", "event_led", "event_can",
        "event_sdo_client_read", "event_sdo_client_write", "event_emcy", "event_emcy_consumer", "event_time",
        "event_store", "event_lss", "event_manager", "event_mpdo", "event_pdo_update", "lss_supported",
        "canfd_supported", "init_static_variables", "compact_array_description", "generate_generation_counter",
        "generate_string_defaults", "user_defines", "hw_defines", "sleep_wait_time", "sleep_mode_selection",
        "sdo_blocktransfer_supported", "sdo_blocktransfer_crc_supported", "sdo_blocktransfer_min_data",
        "sdo_blocktransfer_block_size"};
    QStringList list;
    for (const char* item : items)
        list << QLatin1String(item);
    return list;
}

// Only creates and arranges widgets and reads no setting. tabWidget has to be created before the
// tabs, as it is their parent, including the one from buildUsdoTab().
void CANopenStackSettingsFormV4::buildForm()
{
    setObjectName(QStringLiteral("CANopenStackSettingsFormV4"));
    resize(1089, 785);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    outer->addWidget(splitter);
    tabWidget = new QTabWidget(splitter);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));

    auto* basic = new QWidget(tabWidget);
    basic->setObjectName(QStringLiteral("tab_2"));
    auto* grid = new QGridLayout(basic);
    auto* heading = new QHBoxLayout;
    auto* label5 = new QLabel(tr("line-dependent settings"), basic);
    label5->setToolTip(tr("These settings below can be configured differently for all CAN lines."));
    heading->addWidget(label5);
    lblLineIndicator = new QLabel(tr("line 0"), basic);
    lblLineIndicator->setObjectName(QStringLiteral("lblLineIndicator"));
    heading->addWidget(lblLineIndicator);
    heading->addStretch();
    grid->addLayout(heading, 0, 0);
    auto* label6 = new QLabel(tr("line-independent settings"), basic);
    label6->setToolTip(tr("These settings below are the same for all CAN lines. "));
    grid->addWidget(label6, 0, 1);
    tblCANopenLine = labelledTable(basic, QStringLiteral("tblCANopenLine"), StackRows::canopenLine(), 220);
    tblCANopen = labelledTable(basic, QStringLiteral("tblCANopen"), StackRows::canopen(), 220);
    grid->addWidget(tblCANopenLine, 1, 0);
    grid->addWidget(tblCANopen, 1, 1);
    tabWidget->addTab(basic, tr("basic CANopen Settings"));

    auto* optional = new QWidget(tabWidget);
    optional->setObjectName(QStringLiteral("tab_4"));
    auto* optionalLayout = new QVBoxLayout(optional);
    tblOptional = labelledTable(optional, QStringLiteral("tblOptional"), StackRows::optional(), 420);
    optionalLayout->addWidget(tblOptional);
    tabWidget->addTab(optional, tr("optional CANopen Services"));

    auto* indicationTab = new QWidget(tabWidget);
    indicationTab->setObjectName(QStringLiteral("tab_5"));
    auto* indicationLayout = new QVBoxLayout(indicationTab);
    cbDynamicIndication = new QCheckBox(tr("Enable dynamic registration of indication functions"), indicationTab);
    // connectSlotsByName() ties this name to on_cbDynamicIndication_clicked(); with another name
    // the slot would no longer be called.
    cbDynamicIndication->setObjectName(QStringLiteral("cbDynamicIndication"));
    indicationLayout->addWidget(cbDynamicIndication);
    tblIndications = indicationTable(indicationTab, QStringLiteral("tblIndications"), StackRows::indications(),
                                     tr("No of dynamic functions"), tr("Static function name"));
    tblIndications->horizontalHeaderItem(0)->setToolTip(
        tr("Number of indication functions that may be registered dynamically for this event"));
    tblIndications->horizontalHeaderItem(1)->setToolTip(tr("Name of static indication function for this event"));
    // The green LED shares the count of the red one: its cell mirrors it.
    tblIndications->item(StackRows::LedGreenRow, 0)->setFlags(Qt::NoItemFlags);
    // Setting the green cell emits itemChanged() again, but for the green row, which fails the
    // test, so the chain ends after one step.
    connect(tblIndications, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->row() == StackRows::LedRedRow && item->column() == 0)
            tblIndications->item(StackRows::LedGreenRow, 0)->setText(item->text());
    });
    indicationLayout->addWidget(tblIndications);
    tabWidget->addTab(indicationTab, tr("Indication functions"));

    tabWidget->addTab(buildUsdoTab(), tr("CANopen FD USDO Settings"));

    addSettingsButtons(outer, btnResetChanges, btnImportSettings)->setObjectName(QStringLiteral("horizontalLayout"));
}

// Names for the USDO settings are given in the rows below and again as literals in reload() and
// store(), which do not read them from these rows. A renamed setting has to be changed in all
// three places.
QWidget* CANopenStackSettingsFormV4::buildUsdoTab()
{
    auto* tab = new QWidget(tabWidget);
    tab->setObjectName(QStringLiteral("tab"));
    auto* layout = new QVBoxLayout(tab);
    layout->setObjectName(QStringLiteral("verticalLayout_4"));

    static const QList<Row> serverRows = {
        {QT_TRANSLATE_NOOP("CANopenStackSettingsFormV4", "USDO Server Connection count"), "usdo_server_cnt",
         Editor::Text, "", QT_TRANSLATE_NOOP("CANopenStackSettingsFormV4", "CO_USDO_SERVER_MAX_CON")},
        {QT_TRANSLATE_NOOP("CANopenStackSettingsFormV4",
                           "USDO Server Domain Indication Size in CAN FD messages (60 bytes)"),
         nullptr},
    };
    static const QList<Row> clientRows = {
        {QT_TRANSLATE_NOOP("CANopenStackSettingsFormV4", "USDO Client Connection Count"), "usdo_client_cnt",
         Editor::Text, "", QT_TRANSLATE_NOOP("CANopenStackSettingsFormV4", "CO_USDO_CLIENT_MAX_CON")},
    };
    static const QList<Row> domainRows = {
        {QT_TRANSLATE_NOOP("CANopenStackSettingsFormV4", "USDO Domain Indication size in multiple of 60 bytes"),
         "usdo_server_domain_write_ind_size"},
        {QT_TRANSLATE_NOOP("CANopenStackSettingsFormV4", "USDO Client Domain Indication size in multiple of 60 bytes"),
         nullptr, Editor::None},
        {QT_TRANSLATE_NOOP("CANopenStackSettingsFormV4", "USDO Server Split Indication support"),
         "usdo_split_indication_supported", Editor::Check},
    };

    gbServer = new QGroupBox(tr("USDO Server"), tab);
    gbServer->setObjectName(QStringLiteral("gbServer"));
    // The title check box is the enable setting itself. While it is off, Qt disables the widgets
    // inside the group, so the connection count can be edited only with the server switched on.
    gbServer->setCheckable(true);
    gbServer->setChecked(false);
    auto* serverLayout = new QVBoxLayout(gbServer);
    tblServer = labelledTable(gbServer, QStringLiteral("tblServer"), serverRows, 400);
    serverLayout->addWidget(tblServer);
    gbClient = new QGroupBox(tr("USDO Client"), tab);
    gbClient->setObjectName(QStringLiteral("gbClient"));
    gbClient->setCheckable(true);
    gbClient->setChecked(false);
    auto* clientLayout = new QVBoxLayout(gbClient);
    tblClient = labelledTable(gbClient, QStringLiteral("tblClient"), clientRows, 400);
    clientLayout->addWidget(tblClient);
    auto* label2 = new QLabel(tr("USDO  settings"), tab);
    label2->setObjectName(QStringLiteral("label_2"));
    // Unlike the other setting tables, this one keeps its values in column 0, hence the column 0
    // in its load, save and check box calls.
    tblUsdoDomain = SettingsTable::create(tab, QStringLiteral("tblUsdoDomain"), domainRows, kStackContext, true);
    tblUsdoDomain->horizontalHeaderItem(0)->setText(tr("value"));
    auto* label = new QLabel(tr("USDO indication settings"), tab);
    label->setObjectName(QStringLiteral("label"));
    tblUSDOIndications =
        indicationTable(tab, QStringLiteral("tblUSDOIndications"), StackRows::usdoIndications(),
                        tr("No of dynamic indication functions"), tr("static indication function name"));
    layout->addWidget(gbServer, 1);
    layout->addWidget(gbClient, 1);
    layout->addWidget(label2, 0);
    layout->addWidget(tblUsdoDomain, 1);
    layout->addWidget(label, 0);
    layout->addWidget(tblUSDOIndications, 2);
    return tab;
}

// Puts the boxes into cells that already exist. Load and save look the boxes up by table, row and
// column and skip a setting whose box is not found, so a position changed here must be changed
// there as well.
void CANopenStackSettingsFormV4::placeCellEditors()
{
    // Row 0 of canopenLine(). Each entry carries its number, 0 to 2, as item data beside the
    // translated text.
    auto* nmt = SettingsTable::placeComboBox(tblCANopenLine, 0, 1, {});
    nmt->addItem(tr("NMT Slave"), 0);
    nmt->addItem(tr("NMT Master"), 1);
    nmt->addItem(tr("NMT Master or Slave"), 2);
    SettingsTable::placeCheckBox(tblCANopenLine, 3, 1);
    SettingsTable::placeCheckBox(tblCANopen, 0, 1);
    SettingsTable::placeCheckBox(tblCANopen, 1, 1);
    // Covers all check rows of the optional services, so a new one in the list gets its box
    // without a change here.
    for (int r = 0; r < StackRows::optional().size(); ++r) {
        const Row& row = StackRows::optional().at(r);
        if (row.editor == Editor::Check)
            SettingsTable::placeCheckBox(tblOptional, r, 1);
    }
    SettingsTable::placeComboBox(tblOptional, StackRows::SleepModeRow, 1,
                                 {QStringLiteral("No"), QStringLiteral("CiA 447"), QStringLiteral("CiA 454")});
    // Can only be fetched after the loop above has placed the boxes. store() later reads both
    // switches through these pointers.
    mSdoBlockTransferBox = SettingsTable::checkBox(tblOptional, StackRows::BlockTransferRow, 1);
    mSdoClientQueueBox = SettingsTable::checkBox(tblOptional, StackRows::ClientQueueRow, 1);
    mSdoClientQueueBox->setEnabled(true);
    mSdoClientQueueBox->setCheckable(true);
    // QCheckBox::checkStateChanged is newer than Qt 6.4.
    connect(mSdoBlockTransferBox, &QCheckBox::stateChanged, this,
            [this](int state) { handleSdoBlockTransfer(Qt::CheckState(state)); });
    connect(mSdoClientQueueBox, &QCheckBox::stateChanged, this,
            [this](int state) { handleSdoClientQueue(Qt::CheckState(state)); });
}

// The texts hold a copy of the line number, so this has to run again whenever mCurrentLine
// changes.
void CANopenStackSettingsFormV4::showLine()
{
    lblLineIndicator->setText(tr("line %1").arg(mCurrentLine));
    gbServer->setTitle(tr("USDO Server (line %1)").arg(mCurrentLine));
    gbClient->setTitle(tr("USDO Client (line %1)").arg(mCurrentLine));
}

// ---- update ------------------------------------------------------------

void CANopenStackSettingsFormV4::refresh()
{
    // Line 6 (CANopen with raw CAN) is a CANopen line to the generation too.
    setEnabled(isCANopen(mDatabase->getLineType(mCurrentLine)));
    // reload() sets the check box from code, which does not emit clicked(), so the slot that hides
    // the column is not called then. This brings the column in line with the box.
    tblIndications->setColumnHidden(0, !cbDynamicIndication->isChecked());
}

void CANopenStackSettingsFormV4::reload()
{
    // Bound to the current line at this moment, so it is made anew for each load and save.
    const SettingStore store(mDatabase, mCurrentLine);
    // Basic settings.
    if (QComboBox* nmt = SettingsTable::comboBox(tblCANopenLine, 0, 1)) {
        const QString item = QStringLiteral("nmtmaster");
        // Passes both the stored text and its number, leaving it to the helper to find the
        // matching entry.
        SettingsTable::loadComboIndex(nmt, store.read(item), store.number(item));
    }
    // The two text rows, node ID and node ID function. Rows 0 and 3 hold boxes and are handled
    // separately.
    for (int r : {1, 2})
        tblCANopenLine->item(r, 1)->setText(store.read(itemOf(StackRows::canopenLine().at(r).item)));
    if (QCheckBox* box = SettingsTable::checkBox(tblCANopenLine, 3, 1))
        box->setChecked(store.isOn(QStringLiteral("overwrite_predef")));
    for (int r = 0; r < StackRows::canopen().size(); ++r) {
        if (QCheckBox* box = SettingsTable::checkBox(tblCANopen, r, 1))
            box->setChecked(store.isOn(itemOf(StackRows::canopen().at(r).item)));
    }

    // Optional services; the block transfer and queue switches first set
    // up the rows they govern.
    for (int r = 0; r < StackRows::optional().size(); ++r) {
        const Row& row = StackRows::optional().at(r);
        // Leaves out the ISO-TP row, which names no setting.
        if (!row.item)
            continue;
        const QString item = itemOf(row.item);
        switch (row.editor) {
        case Editor::Text:
            tblOptional->item(r, 1)->setText(store.read(item));
            break;
        case Editor::Combo:
            if (QComboBox* combo = SettingsTable::comboBox(tblOptional, r, 1))
                SettingsTable::loadComboIndex(combo, store.read(item), store.number(item));
            break;
        case Editor::Check:
            if (QCheckBox* box = SettingsTable::checkBox(tblOptional, r, 1)) {
                if (r == StackRows::ClientQueueRow || r == StackRows::QueueInternalAccessRow) {
                    box->setEnabled(true);
                    box->setCheckable(true);
                }
                // Emits stateChanged() only if the state really changes. The two handlers are
                // therefore also called directly below, so that the dependent rows are right even
                // when the loaded value equals the one shown.
                box->setChecked(store.isOn(item));
                // May put defaults into empty size cells, but rows 5 and 6 are loaded later in
                // this loop and replace them with the stored text. The defaults thus show up when
                // the user ticks the box, not on loading.
                if (r == StackRows::BlockTransferRow)
                    handleSdoBlockTransfer(box->checkState());
                if (r == StackRows::ClientQueueRow)
                    handleSdoClientQueue(box->checkState());
            }
            break;
        case Editor::None:
            break;
        }
    }

    // Indications.
    // Only the number 0 switches the dynamic indications off (gen_define.h).
    const QString dynamic = QStringLiteral("enable_dynamic");
    bool isNumber = false;
    const qint64 dynamicNumber = store.number(dynamic, &isNumber);
    // On is the default: an empty setting, a text such as "abc" and the number 1 all tick the box,
    // and only a 0 clears it.
    cbDynamicIndication->setChecked(store.read(dynamic).trimmed().isEmpty() || !isNumber || dynamicNumber != 0);
    {
        // Keeps the LED mirroring quiet during the load. It is not needed here, because both LED
        // rows name event_led and are filled from it directly.
        const QSignalBlocker blocker(tblIndications);
        loadIndications(store, tblIndications, StackRows::indications());
    }
    // The SDO server check write row and the three PDO rows without settings of their own. Hiding
    // does not exclude a row from load and save, so the values of row 4 survive a round trip.
    for (int r : {4, 12, 13, 14})
        tblIndications->setRowHidden(r, true);

    // USDO.
    gbServer->setChecked(store.isOn(QStringLiteral("usdo_server_enabled")));
    tblServer->item(0, 1)->setText(store.read(QStringLiteral("usdo_server_cnt")));
    // This row names no setting.
    tblServer->setRowHidden(1, true);
    gbClient->setChecked(store.isOn(QStringLiteral("usdo_client_enabled")));
    tblClient->item(0, 1)->setText(store.read(QStringLiteral("usdo_client_cnt")));
    tblUsdoDomain->item(0, 0)->setText(store.read(QStringLiteral("usdo_server_domain_write_ind_size")));
    if (QCheckBox* split = SettingsTable::checkBox(tblUsdoDomain, 2, 0))
        split->setChecked(store.isOn(QStringLiteral("usdo_split_indication_supported")));
    // No signal blocker is needed, as nothing is connected to the changes of this table.
    loadIndications(store, tblUSDOIndications, StackRows::usdoIndications());
}

// ---- save --------------------------------------------------------------

void CANopenStackSettingsFormV4::store()
{
    // The local object has the same name as the method, so within this body "store" means the
    // setting access.
    const SettingStore store(mDatabase, mCurrentLine);
    if (QComboBox* nmt = SettingsTable::comboBox(tblCANopenLine, 0, 1))
        store.write(QStringLiteral("nmtmaster"), SettingsTable::comboText(nmt));
    for (int r : {1, 2})
        store.write(itemOf(StackRows::canopenLine().at(r).item), cellText(tblCANopenLine, r, 1));
    if (QCheckBox* box = SettingsTable::checkBox(tblCANopenLine, 3, 1))
        store.write(QStringLiteral("overwrite_predef"), SettingStore::flagText(box->isChecked()));
    for (int r = 0; r < StackRows::canopen().size(); ++r) {
        if (QCheckBox* box = SettingsTable::checkBox(tblCANopen, r, 1))
            store.write(itemOf(StackRows::canopen().at(r).item), SettingStore::flagText(box->isChecked()));
    }

    // Rows governed by a switch that is off are not written, so the database keeps their earlier
    // values. If a block size of 64 is stored, and the user types 100 and then unticks block
    // transfer, 64 stays stored.
    const bool blockTransfer = mSdoBlockTransferBox && mSdoBlockTransferBox->isChecked();
    const bool queue = mSdoClientQueueBox && mSdoClientQueueBox->isChecked();
    for (int r = 0; r < StackRows::optional().size(); ++r) {
        const Row& row = StackRows::optional().at(r);
        if (!row.item)
            continue;
        if (!blockTransfer && (r == StackRows::BlockSizeRow || r == StackRows::BlockMinDataRow || r == StackRows::BlockCrcRow))
            continue;
        // Only the queue length depends on the queue switch; the internal access row after it is
        // saved in either case.
        if (!queue && r == StackRows::ClientQueueSizeRow)
            continue;
        switch (row.editor) {
        case Editor::Text:
            store.write(itemOf(row.item), cellText(tblOptional, r, 1));
            break;
        case Editor::Combo:
            if (QComboBox* combo = SettingsTable::comboBox(tblOptional, r, 1))
                store.write(itemOf(row.item), SettingsTable::comboText(combo));
            break;
        case Editor::Check:
            if (QCheckBox* box = SettingsTable::checkBox(tblOptional, r, 1))
                store.write(itemOf(row.item), SettingStore::flagText(box->isChecked()));
            break;
        case Editor::None:
            break;
        }
    }

    // The green LED's count cell mirrors the red one's: the red one is stored.
    saveIndications(store, tblIndications, StackRows::indications(), {StackRows::LedGreenRow});
    // The counts above are written whether or not this is on, so switching dynamic registration
    // off does not lose them.
    store.write(QStringLiteral("enable_dynamic"), SettingStore::flagText(cbDynamicIndication->isChecked()));
    store.write(QStringLiteral("usdo_server_enabled"), SettingStore::flagText(gbServer->isChecked()));
    // Unlike the block transfer rows, the connection counts are written even when their group is
    // switched off.
    store.write(QStringLiteral("usdo_server_cnt"), cellText(tblServer, 0, 1));
    store.write(QStringLiteral("usdo_client_enabled"), SettingStore::flagText(gbClient->isChecked()));
    store.write(QStringLiteral("usdo_client_cnt"), cellText(tblClient, 0, 1));
    store.write(QStringLiteral("usdo_server_domain_write_ind_size"), cellText(tblUsdoDomain, 0, 0));
    if (QCheckBox* split = SettingsTable::checkBox(tblUsdoDomain, 2, 0))
        store.write(QStringLiteral("usdo_split_indication_supported"), SettingStore::flagText(split->isChecked()));
    saveIndications(store, tblUSDOIndications, StackRows::usdoIndications());
}

// ---- line, expert mode, dependent rows ---------------------------------

void CANopenStackSettingsFormV4::handleExpertMode(bool exportModeActive)
{
    // The NMT role, the sleep mode, the indication table and the import button follow the flag;
    // the LSS box is enabled in both modes. The values are not touched, so a disabled control is
    // still saved with what it shows.
    if (QComboBox* nmt = SettingsTable::comboBox(tblCANopenLine, 0, 1))
        nmt->setEnabled(exportModeActive);
    if (QCheckBox* lss = SettingsTable::checkBox(tblOptional, StackRows::LssRow, 1))
        lss->setEnabled(true);
    // The loaded sleep-mode selection stays as it is.
    if (QComboBox* sleep = SettingsTable::comboBox(tblOptional, StackRows::SleepModeRow, 1))
        sleep->setEnabled(exportModeActive);
    tblIndications->setEnabled(exportModeActive);
    btnImportSettings->setEnabled(exportModeActive);
}

void CANopenStackSettingsFormV4::on_btnImportSettings_clicked()
{
    importGeneralSettings(this, mDatabase, importedItems());
}

void CANopenStackSettingsFormV4::handleSdoBlockTransfer(Qt::CheckState state)
{
    // A partially checked state counts as off.
    const bool on = state == Qt::Checked;
    // Picked by r - BlockSizeRow: row 5 gives index 0 and "32", row 6 gives index 1 and "64". The
    // two rows have to stay next to each other and in this order.
    static const char* const defaults[] = {"32", "64"};
    for (int r : {int(StackRows::BlockSizeRow), int(StackRows::BlockMinDataRow)}) {
        QTableWidgetItem* item = tblOptional->item(r, 1);
        // Only the flags change, so the text of a disabled cell remains and is there again when
        // the switch is ticked.
        item->setFlags(on ? Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled : Qt::NoItemFlags);
        // Fills empty cells only, so a value that was loaded or typed is never replaced by the
        // default.
        if (on && item->text().isEmpty())
            item->setText(QLatin1String(defaults[r - StackRows::BlockSizeRow]));
    }
    // The CRC row holds a check box instead of text, so its cell is not made editable, and the box
    // has to be enabled separately.
    tblOptional->item(StackRows::BlockCrcRow, 1)->setFlags(on ? Qt::ItemIsEnabled : Qt::NoItemFlags);
    if (QCheckBox* crc = SettingsTable::checkBox(tblOptional, StackRows::BlockCrcRow, 1))
        crc->setEnabled(on);
}

// Same pattern as handleSdoBlockTransfer(), but for one row and without a default: an empty queue
// length stays empty when the queue is switched on.
void CANopenStackSettingsFormV4::handleSdoClientQueue(Qt::CheckState state)
{
    tblOptional->item(StackRows::ClientQueueSizeRow, 1)
        ->setFlags(state == Qt::Checked ? Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled
                                        : Qt::NoItemFlags);
}

void CANopenStackSettingsFormV4::on_cbDynamicIndication_clicked(bool checked)
{
    // Called for clicks by the user; changes made by code are covered by refresh(). A hidden
    // column keeps its counts, and store() still writes them.
    tblIndications->setColumnHidden(0, !checked);
}
