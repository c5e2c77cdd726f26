// The J1939 settings page: construction, load and save of the identity and
// the stack options. The diagnostic-message tabs are in
// j1939settingsform_dm.cpp.
#include "j1939/j1939settingsform.h"

#include "ctext.h"
#include "j1939/j1939stackpgns.h"
#include "objectdatabase.h"
#include "projectoptions.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The rows of the NAME table: label and per-line item.
const struct
{
    // Kept untranslated in the table; buildIdentityTab() passes it through tr() when the form is
    // built.
    const char* label;
    // The name under which updateData() and saveData() read and write the value for one line.
    const char* key;
} kNameRows[] = {
    {QT_TRANSLATE_NOOP("J1939SettingsForm", "Address (start address)"), "startaddress"},
    {QT_TRANSLATE_NOOP("J1939SettingsForm", "Identity Number"), "identitynumber"},
    {QT_TRANSLATE_NOOP("J1939SettingsForm", "Manufacturer Code"), "manufacturercode"},
    {QT_TRANSLATE_NOOP("J1939SettingsForm", "ECU Instance"), "ecuinstance"},
    {QT_TRANSLATE_NOOP("J1939SettingsForm", "Function Instance"), "functioninstance"},
    {QT_TRANSLATE_NOOP("J1939SettingsForm", "Function"), "function"},
    {QT_TRANSLATE_NOOP("J1939SettingsForm", "Vehicle System"), "vehiclesystem"},
    {QT_TRANSLATE_NOOP("J1939SettingsForm", "Vehicle Instance"), "vehicleinstance"},
    {QT_TRANSLATE_NOOP("J1939SettingsForm", "Industry Group"), "industrygroup"},
};
// Must equal the number of entries above. The load and save loops index kNameRows up to this
// count, and the table gets its rows and its height from it.
constexpr int kNameRowCount = 9;

// The markup makes Qt show the tool tip as rich text, which wraps long lines. The text goes in as
// it is, so characters such as < would be read as markup.
QString rich(const QString& text)
{
    return QStringLiteral("<html><head/><body><p>%1</p></body></html>").arg(text);
}

QCheckBox* checkBox(const char* name, const QString& text, const QString& toolTip, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    if (!toolTip.isEmpty())
        box->setToolTip(toolTip);
    return box;
}

// The range is set before the value because setValue() limits to the current range. With the
// default range of 0 to 99, an initial value of 120 would be cut to 99.
QSpinBox* spinBox(const char* name, int minimum, int maximum, int initial, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(minimum, maximum);
    spin->setValue(initial);
    return spin;
}

// A maxLength of 0 or less keeps the default limit of QLineEdit.
QLineEdit* lineEdit(const char* name, int maxLength, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// The buddy has to exist already, which is why callers create the input widget before its label.
QLabel* j1939Label(const char* name, const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* result = new QLabel(text, parent);
    result->setObjectName(QLatin1String(name));
    result->setBuddy(buddy);
    return result;
}

QFrame* separator(const char* name, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A row of widgets, left-aligned.
QHBoxLayout* row(QVBoxLayout* column, std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    // The stretch takes the spare width, so the widgets stay together at the left edge.
    layout->addStretch(1);
    column->addLayout(layout);
    return layout;
}

} // namespace

// The tabs are built first, because the calls that add them create the widgets that are hidden and
// connected afterwards. Connecting last also means that initial values set while building do not
// run the slots.
J1939SettingsForm::J1939SettingsForm(QWidget* parent) : BaseMainForm(parent)
{
    setObjectName(QStringLiteral("J1939SettingsForm"));
    setWindowTitle(tr("Form"));
    resize(884, 782);
    auto* layout = new QVBoxLayout(this);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->addTab(buildIdentityTab(), tr("Identity && Address (line-specific)"));
    tabWidget->addTab(buildServicesTab(), tr("Services && Indications"));
    tabWidget->addTab(buildDiagnosticTab(false), tr("Diagnostic Messages (Device)"));
    tabWidget->addTab(buildDiagnosticTab(true), tr("Diagnostic Message (Tool)"));
    tabWidget->setCurrentIndex(0);
    layout->addWidget(tabWidget);
    // The box is hidden but still listed in items(), so its setting is loaded and saved like the
    // others.
    cbBitwiseMapping->hide();

    connect(cbDiag, &QCheckBox::stateChanged, this, &J1939SettingsForm::on_cbDiag_stateChanged);
    connect(cbDiagTool, &QCheckBox::stateChanged, this, &J1939SettingsForm::on_cbDiagTool_stateChanged);
    connect(cbNmea2000, &QCheckBox::stateChanged, this, &J1939SettingsForm::on_cbNmea2000_stateChanged);
    connect(cbJ1939Safety, &QCheckBox::stateChanged, this, &J1939SettingsForm::on_cbJ1939Safety_stateChanged);
    connect(cbCiA510Server, &QCheckBox::stateChanged, this, &J1939SettingsForm::on_cbCiA510Server_stateChanged);
    // A new check box is unchecked and emits no stateChanged for that, so the two slots are called
    // by hand. Without this the dependent fields would start enabled beside an unchecked box.
    on_cbNmea2000_stateChanged(0);
    on_cbJ1939Safety_stateChanged(0);
    // The widgets still show the former project at this point. Clearing the flag keeps saveData()
    // from writing those values into the new database until updateData() has loaded them afresh.
    connect(this, &BaseMainForm::newDatabase, this, [this] { mLoaded = false; });
}

J1939SettingsForm::~J1939SettingsForm() = default;

QWidget* J1939SettingsForm::buildIdentityTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab_3"));
    auto* layout = new QVBoxLayout(tab);
    tableWidget = new QTableWidget(kNameRowCount, 1, tab);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setHorizontalHeaderLabels({tr("Value")});
    QStringList labels;
    for (const auto& entry : kNameRows)
        labels << tr(entry.label);
    tableWidget->setVerticalHeaderLabels(labels);
    tableWidget->setAlternatingRowColors(true);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->setToolTip(rich(tr("Projects with several lines or protocols hold one value per line, separated by "
                                    "commas, for example: 103,103; 0x44,0 when the second line uses CANopen; "
                                    "0x44, 22, 0 for three lines.")));
    // Every row gets its item here, since updateData(), saveData() and shownValues() use item(r,
    // 0) without a null check. The flags leave out selection but allow editing.
    for (int r = 0; r < kNameRowCount; ++r) {
        auto* item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEditable | Qt::ItemIsEnabled);
        tableWidget->setItem(r, 0, item);
    }
    tableWidget->item(0, 0)->setToolTip(tr("Fixed address or start address for address claiming."));
    fitNameTable();
    layout->addWidget(tableWidget);
    layout->addStretch(1);
    return tab;
}

// The order of the calls is the order on the tab from top to bottom. Each of them also creates
// member widgets that items(), the slots and the load code use, so none can be dropped alone.
QWidget* J1939SettingsForm::buildServicesTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab"));
    auto* column = new QVBoxLayout(tab);
    addTransportRows(column, tab);
    addFdRows(column, tab);
    addCia510Rows(column, tab);
    addFeatureRows(column, tab);
    addIndicationRows(column, tab);
    column->addStretch(1);
    return tab;
}

// Address claiming, the transport protocols, NMEA2000 and the safety data groups.
void J1939SettingsForm::addTransportRows(QVBoxLayout* column, QWidget* tab)
{
    cbAddressClaiming = checkBox("cbAddressClaiming", tr("Address Claiming supported"),
                                 tr("Enable to support dynamic address claiming."), tab);
    cbAddressClaiming->setMinimumWidth(300);
    row(column, {cbAddressClaiming});
    cbBam = checkBox("cbBam", tr("BAM Support"), tr("Enable support for Broadcast Announce Messages"), tab);
    cbBam->setMinimumWidth(300);
    // The initial 50 is the same value updateData() shows when the project holds 0, so both places
    // have to change together.
    spBamCycleTime = spinBox("spBamCycleTime", 10, 200, 50, tab);
    spBamCycleTime->setSingleStep(10);
    row(column, {cbBam, j1939Label("label_15", tr("BAM Cycle time (ms):"), spBamCycleTime, tab), spBamCycleTime});
    cbCMDT = checkBox("cbCMDT", tr("CMDT Support"), tr("Enable support for Connection Mode Data Transfer"), tab);
    cbCMDT->setMinimumWidth(300);
    spCMDTMax = spinBox("spCMDTMax", 0, 255, 0, tab);
    row(column, {cbCMDT, j1939Label("label_3", tr("Max CMDT packets:"), spCMDTMax, tab), spCMDTMax});
    cbNmea2000 = checkBox("cbNmea2000", tr("NMEA2000 Support"), QString(), tab);
    row(column, {cbNmea2000});
    cbJ1939Safety = checkBox("cbJ1939Safety", tr("SDG Support"), tr("Enable transmission and reception of SHM."), tab);
    cbJ1939Safety->setMinimumWidth(300);
    // The two SDG fields are line edits, so they are not part of items(). updateData() loads them
    // and storedValues() adds them one by one, as text.
    edtSDGLoopCounter = lineEdit("edtSDGLoopCounter", 3, tab);
    edtSDGTimer = lineEdit("edtSDGTimer", 6, tab);
    spRecAddrCnt = spinBox("spRecAddrCnt", 1, 254, 1, tab);
    row(column, {cbJ1939Safety, j1939Label("label_12", tr("SDG Loop Counter:"), edtSDGLoopCounter, tab), edtSDGLoopCounter,
                 j1939Label("label_13", tr("SDG Timer Interval (µs):"), edtSDGTimer, tab), edtSDGTimer,
                 j1939Label("label_2", tr("Rx Addr Cnt:"), spRecAddrCnt, tab), spRecAddrCnt});
    column->addWidget(separator("line_3", tab));
}

// J1939 FD Multi-PGs.
void J1939SettingsForm::addFdRows(QVBoxLayout* column, QWidget* tab)
{
    cbFD11bitMulti = checkBox("cbFD11bitMulti", tr("J1939 FD 11 bit Multi-PG"),
                              tr("Enable J1939 FD (J1939-22) Multi-PG with 11 bit  CAN-ID for broadcast."), tab);
    cbFD11bitMulti->setMinimumWidth(300);
    edtMPGBuffer = lineEdit("edtMPGBuffer", 3, tab);
    // This text stays until a project with CAN FD is loaded, because updateData() fills the field
    // only then.
    edtMPGBuffer->setText(QStringLiteral("3"));
    edtMPGBuffer->setToolTip(rich(tr("The number of different J1939 FD Multi-PG buffers; several CAN lines hold "
                                     "comma-separated values (e.g. \"5,5\"). A larger number uses destination "
                                     "specific Multi-PGs more efficiently but needs more RAM.")));
    lblFD = j1939Label("lblFD", tr("Number of J1939 FD destination specific Multi-PG buffer:"), edtMPGBuffer, tab);
    row(column, {cbFD11bitMulti, lblFD, edtMPGBuffer});
    column->addWidget(separator("line_5", tab));
}

// The SDO server and client over CAM11/CAM21.
void J1939SettingsForm::addCia510Rows(QVBoxLayout* column, QWidget* tab)
{
    // This box is stored as soon as it changes, through its own slot; the client box beside it is
    // stored by saveData().
    cbCiA510Server = checkBox("cbCiA510Server", tr("CiA 510 (CAM11/CAM21) Server"),
                              rich(tr("CANopen SDO server over the PGNs CAM11/CAM21 of CiA 510; needs the server "
                                      "extension of the stack.")),
                              tab);
    cbCiA510Server->setMinimumWidth(300);
    cbCiA510Client = checkBox("cbCiA510Client", tr("CiA 510 (CAM11/CAM21) Client"),
                              rich(tr("CANopen SDO client over the PGNs CAM11/CAM21 of CiA 510; needs the client "
                                      "extension of the stack.")),
                              tab);
    row(column, {cbCiA510Server, cbCiA510Client});
    column->addWidget(separator("line_4", tab));
}

// The optional stack features.
void J1939SettingsForm::addFeatureRows(QVBoxLayout* column, QWidget* tab)
{
    cbRequest = checkBox("cbRequest", tr("Request PGN Support"), tr("Enable request of PGNs"), tab);
    cbProp = checkBox("cbProp", tr("Proprietary Support"), QString(), tab);
    cbDyn = checkBox("cbDyn", tr("Dynamic PGN Support"),
                     rich(tr("PGNs and SPNs configured at run time; needs malloc() and free() on the target, for "
                             "example for modular devices.")),
                     tab);
    cbBitwiseMapping = checkBox("cbBitwiseMapping", tr("Support for bitwise mapping"),
                                rich(tr("Needed when an SPN starts at an uneven bit and spreads over a byte "
                                        "boundary.")),
                                tab);
    cbRecAllAddrClaims = checkBox("cbRecAllAddrClaims", tr("Indication of all address claimings supported"),
                                  rich(tr("With the stack define J1939_REC_ALL_CLAIM_SUPPORT the application can "
                                          "register a callback for all address-claiming messages in the network.")),
                                  tab);
    cbSPNChanged = checkBox("cbSPNChanged", tr("Indication for SPN changed event supported"),
                            rich(tr("With the stack define J1939_EVENT_SPN_CHANGED the application can register a "
                                    "callback for changes of received SPNs.")),
                            tab);
    // One row for each box, in this order. The row of cbBitwiseMapping is created too, although
    // the constructor hides the box later.
    for (QCheckBox* box : {cbRequest, cbProp, cbDyn, cbBitwiseMapping, cbRecAllAddrClaims, cbSPNChanged})
        row(column, {box});
    column->addWidget(separator("line", tab));
}

// The numbers of indication callbacks.
void J1939SettingsForm::addIndicationRows(QVBoxLayout* column, QWidget* tab)
{
    spTxInd = spinBox("spTxInd", 0, 5, 1, tab);
    spTxInd->setToolTip(rich(tr("Transmit indication callbacks registered with j1939_eventRegister_TRANSMIT_PGN(); "
                                "0 when the application needs no news of cyclic transmissions, more than 1 only "
                                "for several separate modules.")));
    spRxInd = spinBox("spRxInd", 0, 5, 1, tab);
    spRxInd->setToolTip(rich(tr("Receive indication callbacks registered with j1939_eventRegister_RECEIVE_PGN().")));
    spReqInd = spinBox("spReqInd", 0, 5, 0, tab);
    spReqInd->setToolTip(tr("Number of callback that can be registered to update data after an external request "
                            "but before a transmission."));
    spAckInd = spinBox("spAckInd", 0, 5, 0, tab);
    spAckInd->setToolTip(rich(tr("Callbacks for an ACK or NACK message.")));
    spCanInd = spinBox("spCanInd", 0, 5, 1, tab);
    spCanInd->setToolTip(rich(tr("CAN or communication event callbacks registered with coreEventRegister_CAN_STATE() "
                                 "or coreEventRegister_COMM_EVENT.")));
    spNmeaGroupInd = spinBox("spNmeaGroupInd", 0, 5, 0, tab);
    spNmeaGroupInd->setToolTip(tr("No of NMEA2000 Group indications:"));
    lblNmeaGroupInd = j1939Label("lblNmeaGroupInd", tr("No of NMEA2000 Group indications:"), spNmeaGroupInd, tab);
    // The five labels that no other code needs are made from this table. The NMEA2000 label stands
    // apart because it is a member that is enabled and disabled together with its spin box. The
    // spin boxes must exist before the table, which copies their pointers.
    const struct
    {
        const char* name;
        QString text;
        QSpinBox* spin;
    } counts[] = {
        {"label", tr("No of Transmit indications:"), spTxInd},
        {"label_4", tr("No of Receive indications:"), spRxInd},
        {"label_5", tr("No of Request indications: "), spReqInd},
        {"label_14", tr("No of Acknowledge indications: "), spAckInd},
        {"label_6", tr("No of CAN indications: "), spCanInd},
    };
    for (const auto& count : counts) {
        QLabel* text = j1939Label(count.name, count.text, count.spin, tab);
        text->setMinimumWidth(300);
        row(column, {text, count.spin});
    }
    lblNmeaGroupInd->setMinimumWidth(300);
    row(column, {lblNmeaGroupInd, spNmeaGroupInd});
}

// Allows for the nine rows and two spare ones, 20 pixels and the header. With rows 30 pixels high
// this is 30 * 11 + 20 = 350 plus the header height. The first row stands for all the others.
void J1939SettingsForm::fitNameTable()
{
    tableWidget->setMaximumHeight(tableWidget->rowHeight(0) * (kNameRowCount + 2) + 20
                                  + tableWidget->horizontalHeader()->sizeHint().height());
}

void J1939SettingsForm::showEvent(QShowEvent* event)
{
    // The rows have their height once the style is applied.
    tableWidget->resizeRowsToContents();
    // The limit set while building used the row heights of that time, so it is worked out again
    // after the rows were resized.
    fitNameTable();
    BaseMainForm::showEvent(event);
}

// ---- items ----------------------------------------------------------------------

QList<J1939SettingsForm::Item> J1939SettingsForm::items() const
{
    // This list drives both loading in updateData() and saving through storedValues(), so a new
    // check box or spin box needs an entry here and no further code for either. Exactly one of the
    // two widget pointers is set: readers test the box and otherwise use the spin box without a
    // check. The last value is true when the setting belongs to the general table instead of the
    // J1939 one, which here holds for canindication_cnt.
    return {
        {"addresscapable", cbAddressClaiming, nullptr, false},
        {"bamsupport", cbBam, nullptr, false},
        {"bamcycletime", nullptr, spBamCycleTime, false},
        {"cmdtsupport", cbCMDT, nullptr, false},
        {"cmdtpackets", nullptr, spCMDTMax, false},
        {"safetysupport", cbJ1939Safety, nullptr, false},
        {"nmea2000support", cbNmea2000, nullptr, false},
        {"diagsupport", cbDiag, nullptr, false},
        {"diagtoolsupport", cbDiagTool, nullptr, false},
        {"requestsupport", cbRequest, nullptr, false},
        {"propsupport", cbProp, nullptr, false},
        {"cia510serversupport", cbCiA510Server, nullptr, false},
        {"cia510clientsupport", cbCiA510Client, nullptr, false},
        {"dynsupport", cbDyn, nullptr, false},
        {"bitwisemapping", cbBitwiseMapping, nullptr, false},
        {"recalladdrclaims", cbRecAllAddrClaims, nullptr, false},
        {"spnchanged", cbSPNChanged, nullptr, false},
        {"txindication_cnt", nullptr, spTxInd, false},
        {"rxindication_cnt", nullptr, spRxInd, false},
        {"canindication_cnt", nullptr, spCanInd, true},
        {"requestindication_cnt", nullptr, spReqInd, false},
        {"acknowledgeindication_cnt", nullptr, spAckInd, false},
        {"nmea2000groupindication_cnt", nullptr, spNmeaGroupInd, false},
        {"sdm_rec_addr_cnt", nullptr, spRecAddrCnt, false},
    };
}

// Reads from the table that saveData() writes to for the same item, chosen by the same flag; the
// two have to agree.
qint64 J1939SettingsForm::readNumber(const Item& item) const
{
    using SettingsCatalogue::Table;
    return ProjectOptions::readNumber(mDatabase, item.general ? Table::General : Table::J1939, QLatin1String(item.key));
}

bool J1939SettingsForm::readOn(const Item& item) const
{
    using SettingsCatalogue::Table;
    return ProjectOptions::readOn(mDatabase, item.general ? Table::General : Table::J1939, QLatin1String(item.key));
}

// Decides in updateData() whether the FD widgets are loaded and in storedValues() whether they are
// saved, so both sides follow the same condition.
bool J1939SettingsForm::canFd() const
{
    return ProjectOptions::readCanFd(mDatabase);
}

// ---- load, save, line -------------------------------------------------------------

namespace {

// Changes of objects, groups, CAN-IDs and their rows touch nothing the page
// shows: an import of many groups does not read the settings for each.
bool rowChange(ObjectDataBase::ChangeType type)
{
    // A type not listed here counts as a settings change and makes updateData() reload the page,
    // which also replaces edits not yet saved. A new row-like type therefore belongs in this list.
    switch (type) {
    case ObjectDataBase::IndexChanged:
    case ObjectDataBase::SubIndexChanged:
    case ObjectDataBase::IndexRemoved:
    case ObjectDataBase::SubIndexRemoved:
    case ObjectDataBase::PGNChanged:
    case ObjectDataBase::PGNRemoved:
    case ObjectDataBase::CANIDChanged:
    case ObjectDataBase::CANIDRemoved:
    case ObjectDataBase::SPNChanged:
    case ObjectDataBase::SPNRemoved:
    case ObjectDataBase::DataElementChanged:
        return true;
    default:
        return false;
    }
}

} // namespace

// Loads the page from the database for the current line. Row changes are ignored, and a
// J1939SettingsChanged skips the loading but still brings the tab state up to date, so edits not
// yet saved stay in the widgets.
void J1939SettingsForm::updateData(ObjectDataBase::ChangeSet modification)
{
    if (!mDatabase || rowChange(modification.type))
        return;
    if (modification.type != ObjectDataBase::J1939SettingsChanged) {
        for (int r = 0; r < kNameRowCount; ++r)
            tableWidget->item(r, 0)->setText(
                mDatabase->getJ1939SettingForLine(QLatin1String(kNameRows[r].key), mLine));
        for (const Item& item : items()) {
            if (item.box) {
                // When the state flips, setChecked() runs the connected slots. For the CiA 510
                // server box this sets the value just read once more, unchanged.
                item.box->setChecked(readOn(item));
                continue;
            }
            const qint64 number = readNumber(item);
            if (item.spin == spBamCycleTime) {
                // The low byte is used, and 0 stands for the default: 100 stays 100 and 0 becomes
                // 50. The spin box then limits the result to 10 to 200, so 5 is shown as 10.
                const int cycle = int(number & 0xFF);
                item.spin->setValue(cycle == 0 ? 50 : cycle);
            } else {
                // The bounds are applied in 64 bits before the cast to int. In a box from 0 to 5 a
                // stored 9 becomes 5, and 4294967297 also becomes 5 instead of turning into 1 by
                // the cast.
                item.spin->setValue(int(qBound(qint64(item.spin->minimum()), number, qint64(item.spin->maximum()))));
            }
        }
        // Taken from the box directly, because setChecked() emits no signal when the state stays
        // the same.
        lblNmeaGroupInd->setEnabled(cbNmea2000->isChecked());
        spNmeaGroupInd->setEnabled(cbNmea2000->isChecked());
        edtSDGLoopCounter->setText(mDatabase->getJ1939Setting(QStringLiteral("sdm_loop_counter")));
        edtSDGTimer->setText(mDatabase->getJ1939Setting(QStringLiteral("sdm_timer_interval")));
        // The slot ignores its argument and reads the box, so 0 does not mean unchecked.
        on_cbJ1939Safety_stateChanged(0);
        loadDiagnostics();
        // The widgets are enabled or disabled in any case but filled only with CAN FD, so without
        // it they keep what they showed before.
        const bool fd = canFd();
        for (QWidget* widget : {static_cast<QWidget*>(cbFD11bitMulti), static_cast<QWidget*>(lblFD),
                                static_cast<QWidget*>(edtMPGBuffer)})
            widget->setEnabled(fd);
        if (fd) {
            edtMPGBuffer->setText(mDatabase->getJ1939Setting(QStringLiteral("j1939fd_multipgbuffer")));
            cbFD11bitMulti->setChecked(
                ProjectOptions::readOn(mDatabase, SettingsCatalogue::Table::J1939, QStringLiteral("j1939fd_11bitmultipg")));
        }
        mLoaded = true;
        // The snapshots are taken after every widget is set and hold what is shown, not what was
        // stored. A stored 9 shown as 5 is remembered as 5, so it does not count as an edit and
        // saveData() leaves the stored 9 alone until the user changes the box.
        mLoadedValues = shownValues();
        // Cleared first, so no key of an earlier load, such as the FD ones, remains when the new
        // load does not supply it.
        mSavedValues.clear();
        for (const StoredValue& stored : storedValues())
            mSavedValues.insert(stored.key, stored.value);
    }
    cbBitwiseMapping->hide();
    using Type = ProjectOptions::LineType;
    // Runs for a J1939SettingsChanged too. On a line of another type the values are loaded all the
    // same, but the tabs cannot be used.
    const Type type = ProjectOptions::readLineType(mDatabase, mLine);
    tabWidget->setEnabled(type == Type::J1939 || type == Type::CANopenJ1939);
}

void J1939SettingsForm::saveData()
{
    // Widgets never loaded from this project hold no values of it.
    if (!mDatabase || !mLoaded)
        return;
    // The cells of the NAME table are compared by row with mLoadedValues, while the other settings
    // below are compared by key with mSavedValues. Either way, values that have not changed are
    // not written.
    for (int r = 0; r < kNameRowCount; ++r) {
        // A text with commas holds the values of this line and the lines
        // after it; they replace what those lines held. The cell then shows
        // the value of its own line, so a second save changes nothing.
        const QString key = QLatin1String(kNameRows[r].key);
        QTableWidgetItem* cell = tableWidget->item(r, 0);
        // Index r is valid because shownValues() puts the NAME rows before everything else.
        if (cell->text() == mLoadedValues.value(r))
            continue;
        const QStringList values = cell->text().split(QLatin1Char(','));
        for (int i = 0; i < values.size() && mLine + i < 256; ++i)
            mDatabase->setJ1939SettingForLine(key, values.at(i), quint8(mLine + i));
        if (values.size() > 1)
            cell->setText(mDatabase->getJ1939SettingForLine(key, mLine));
    }
    for (const StoredValue& stored : storedValues()) {
        // A key without a remembered value counts as changed and is written.
        const auto saved = mSavedValues.constFind(stored.key);
        if (saved != mSavedValues.cend() && *saved == stored.value)
            continue;
        if (stored.general)
            mDatabase->setGeneralSetting(stored.key, stored.value);
        else
            mDatabase->setJ1939Setting(stored.key, stored.value);
        // Remembered at once, so saving again without a new edit writes nothing.
        mSavedValues.insert(stored.key, stored.value);
    }
    // Renewing the snapshot makes holdsEdits() false. It also takes in the cells shortened above,
    // which no longer hold the text the user typed.
    mLoadedValues = shownValues();
}

// Gives the present widget contents as key, table and text. updateData() uses the list to remember
// what was loaded and saveData() to find what differs, so a setting missing here would not be
// saved.
QList<J1939SettingsForm::StoredValue> J1939SettingsForm::storedValues() const
{
    QList<StoredValue> values;
    // Check boxes become "1" or "0" and spin boxes their decimal number; all settings are handled
    // as text.
    for (const Item& item : items())
        values.append({QLatin1String(item.key), item.general,
                       item.box ? (item.box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"))
                                : QString::number(item.spin->value())});
    values.append({QStringLiteral("sdm_loop_counter"), false, edtSDGLoopCounter->text()});
    values.append({QStringLiteral("sdm_timer_interval"), false, edtSDGTimer->text()});
    values << diagnosticValues();
    // Without CAN FD the FD items were never loaded: what the widgets hold
    // is not the project's, so it is not written.
    if (canFd()) {
        values.append({QStringLiteral("j1939fd_multipgbuffer"), false, edtMPGBuffer->text()});
        values.append({QStringLiteral("j1939fd_11bitmultipg"), false,
                       cbFD11bitMulti->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
    }
    return values;
}

// The NAME rows must come first, since saveData() looks them up by row number. The whole list is
// compared in holdsEdits(), so the order has to be the same at each call.
QStringList J1939SettingsForm::shownValues() const
{
    QStringList values;
    for (int r = 0; r < kNameRowCount; ++r)
        values << tableWidget->item(r, 0)->text();
    for (const StoredValue& stored : storedValues())
        values << stored.value;
    return values;
}

// Before the first load there is no snapshot to compare with, so the page reports no edits.
bool J1939SettingsForm::holdsEdits() const
{
    return mLoaded && shownValues() != mLoadedValues;
}

void J1939SettingsForm::handleExpertMode(bool) {}

void J1939SettingsForm::lineHandle(quint8 currentLine)
{
    if (!mDatabase)
        return;
    // Has to happen before mLine changes, because saveData() writes the NAME values to mLine. When
    // the old line no longer exists, its edits are dropped.
    if (mDatabase->existsNode(mLine) && holdsEdits())
        saveData();
    mLine = currentLine;
    ObjectDataBase::ChangeSet change;
    // This type is neither a row change nor J1939SettingsChanged, so updateData() takes the path
    // that reloads everything, now for the new line.
    change.type = ObjectDataBase::GeneralSettingsChanged;
    change.line = currentLine;
    updateData(change);
}

// ---- enabling slots ----------------------------------------------------------------

void J1939SettingsForm::on_cbNmea2000_stateChanged(int)
{
    // Keeps the label and the number in step with the box; the number keeps its value while
    // disabled and is still saved.
    lblNmeaGroupInd->setEnabled(cbNmea2000->isChecked());
    spNmeaGroupInd->setEnabled(cbNmea2000->isChecked());
}

void J1939SettingsForm::on_cbJ1939Safety_stateChanged(int)
{
    // The two text fields follow the box, while spRecAddrCnt in the same row stays enabled.
    edtSDGLoopCounter->setEnabled(cbJ1939Safety->isChecked());
    edtSDGTimer->setEnabled(cbJ1939Safety->isChecked());
}

void J1939SettingsForm::on_cbCiA510Server_stateChanged(int state)
{
    // Any state other than 0 is stored as "1"; a checked box reports 2. mSavedValues is not
    // updated here, so the next saveData() may set the same value once more. Without a database
    // the change stays in the widget.
    if (mDatabase)
        mDatabase->setJ1939Setting(QStringLiteral("cia510serversupport"), state != 0 ? QStringLiteral("1")
                                                                                      : QStringLiteral("0"));
}
