/*
 * Builds the EnergyBus page and keeps it in step with the project's settings. The constructor
 * creates the widgets and connects them; updateData() then fills the device tree and the three
 * physical rows from the database, and saveData() writes the shown attributes back and refreshes
 * the page. The database holds the lasting state, including the mark for changes not yet applied.
 * followApplyMark() turns that mark into a blinking Apply button, driven by mBlinkTimer.
 */
#include "energybus/ebquorrel.h"

#include "energybus/ebdevicekinds.h"
#include "framework/focuschain.h"
#include "projectoptions.h"
#include "settingkeys.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kEbBlinkMs = 500;
const QString kEbBlinkStyle = QStringLiteral("background-color: orange");

// The physical device rows of tblConfig and their items.
const char* const kEbPhysicalItems[] = {"user_changeable", "manufacturer_functionality", "bootloader_support"};

QTableWidget* ebAttributeTable(QWidget* parent, const QString& name, int rows)
{
    auto* table = new QTableWidget(rows, 2, parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels({EBQuorrel::tr("Attribute "), EBQuorrel::tr("Value")});
    table->setAlternatingRowColors(true);
    table->horizontalHeader()->setDefaultSectionSize(249);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(26);
    // Tab goes on to the next editor; the arrow keys move between cells.
    table->setTabKeyNavigation(false);
    return table;
}

// Stacks a new label above the table in a new widget. The label is handed back through `label`,
// and the table, created with another parent, moves into the new widget, which then owns it.
QWidget* ebLabelledTable(QWidget* parent, const QString& name, QLabel** label, const QString& text, QTableWidget* table)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    *label = new QLabel(text, widget);
    table->setParent(widget);
    layout->addWidget(*label);
    layout->addWidget(table);
    return widget;
}

} // namespace

EBQuorrel::EBQuorrel(QWidget* parent) : BaseMainForm(parent), ui(new EBQuorrelForm)
{
    setObjectName(QStringLiteral("EBQuorrel"));
    resize(672, 591);
    auto* verticalLayout_3 = new QVBoxLayout(this);
    auto* horizontalLayout = new QHBoxLayout();
    verticalLayout_3->addLayout(horizontalLayout);

    ui->trDevices = new QTreeWidget(this);
    ui->trDevices->setObjectName(QStringLiteral("trDevices"));
    ui->trDevices->setColumnCount(1);
    ui->trDevices->setHeaderLabels({tr("Virtual devices")});
    ui->trDevices->setRootIsDecorated(false);
    horizontalLayout->addWidget(ui->trDevices);

    ui->splitter = new QSplitter(Qt::Vertical, this);
    ui->splitter->setObjectName(QStringLiteral("splitter"));
    horizontalLayout->addWidget(ui->splitter, 1);

    ui->tblConfig = ebAttributeTable(this, QStringLiteral("tblConfig"), 3);
    ui->tblConfig->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    const QStringList rows = {tr("Device changeable by end-user"), tr("Manufacturer-specific functionality"),
                              tr("Support for Firmware Update via EnergyBus")};
    for (int row = 0; row < rows.size(); ++row) {
        auto* name = new QTableWidgetItem(rows.at(row));
        if (row < 2)
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        ui->tblConfig->setItem(row, 0, name);
        auto* box = new QComboBox(ui->tblConfig);
        box->setObjectName(QString::fromLatin1(kEbPhysicalItems[row]));
        // Index and user data agree (0 is no, 1 is yes), so updateData() can use a stored number
        // directly as the index.
        box->addItem(tr("no"), 0);
        box->addItem(tr("yes"), 1);
        ui->tblConfig->setCellWidget(row, 1, box);
    }
    ui->splitter->addWidget(ebLabelledTable(ui->splitter, QStringLiteral("widget"), &ui->label,
                                            tr("Physical device configuration"), ui->tblConfig));

    ui->tbVirtualConfig = ebAttributeTable(this, QStringLiteral("tbVirtualConfig"), 0);
    ui->splitter->addWidget(ebLabelledTable(ui->splitter, QStringLiteral("widget1"), &ui->label_2,
                                            tr("Virtual device configuration"), ui->tbVirtualConfig));

    auto* horizontalLayout_2 = new QHBoxLayout();
    verticalLayout_3->addLayout(horizontalLayout_2);
    ui->btnAdd = new QPushButton(tr("Add "), this);
    ui->btnAdd->setObjectName(QStringLiteral("btnAdd"));
    ui->btnDelete = new QPushButton(tr("Delete"), this);
    ui->btnDelete->setObjectName(QStringLiteral("btnDelete"));
    ui->btnApply = new QPushButton(tr("Apply"), this);
    ui->btnApply->setObjectName(QStringLiteral("btnApply"));
    horizontalLayout_2->addWidget(ui->btnAdd);
    horizontalLayout_2->addWidget(ui->btnDelete);
    horizontalLayout_2->addStretch(1);
    horizontalLayout_2->addWidget(ui->btnApply);

    connect(ui->btnAdd, &QPushButton::clicked, this, &EBQuorrel::on_btnAdd_clicked);
    connect(ui->btnDelete, &QPushButton::clicked, this, &EBQuorrel::on_btnDelete_clicked);
    connect(ui->btnApply, &QPushButton::clicked, this, &EBQuorrel::on_btnApply_clicked);
    connect(ui->trDevices, &QTreeWidget::itemClicked, this, &EBQuorrel::on_trDevices_itemClicked);

    // Each call places its second widget right behind its first, so the chain is built front to
    // back: the tree, the boxes of tblConfig, the attribute table, then the three buttons. The box
    // in the last row is the link between the two tables.
    setTabOrder(ui->trDevices, ui->tblConfig);
    FocusChain::followTable(ui->tblConfig);
    setTabOrder(ui->tblConfig->cellWidget(ui->tblConfig->rowCount() - 1, 1), ui->tbVirtualConfig);
    setTabOrder(ui->tbVirtualConfig, ui->btnAdd);
    setTabOrder(ui->btnAdd, ui->btnDelete);
    setTabOrder(ui->btnDelete, ui->btnApply);

    // The same ten keys are set to zero again at the start of each build.
    for (const char* key : {"bat", "ebc", "vc", "lmd", "sec", "mcu", "hmi", "manup", "manua", "tool"})
        mLocalDevCount.insert(QString::fromLatin1(key), 0);

    // The timer is a plain member with a parent. Members are destroyed before the QWidget base,
    // and the timer then leaves the child list, so it is not deleted twice.
    mBlinkTimer.setParent(this);
    mBlinkTimer.setInterval(kEbBlinkMs);
    connect(&mBlinkTimer, &QTimer::timeout, this, &EBQuorrel::timerBlinkTimeout);

    ui->tblConfig->setColumnWidth(1, 50);
    // Done after the rows are filled, since the width comes from their texts.
    ui->tblConfig->resizeColumnToContents(0);
    ui->tbVirtualConfig->setColumnWidth(1, 50);
}

EBQuorrel::~EBQuorrel()
{
    // Frees only the struct of pointers; the widgets are children of the page and go with it.
    delete ui;
}

// Reacts to EnergyBus changes and to a reloaded project, and does nothing without a database.
// While an apply is building, mListReady is false and the tree and boxes stay as they are, because
// the build reads them; the Apply mark is still followed.
void EBQuorrel::updateData(ObjectDataBase::ChangeSet modification)
{
    if (modification.type != ObjectDataBase::EnergyBusSettingsChanged
        && modification.type != ObjectDataBase::DatabaseReloaded)
        return;
    if (!mDatabase)
        return;
    if (mListReady) {
        QStringList entries;
        const int count = mDatabase->getEnergyBusSetting(QStringLiteral("device_cnt")).toInt(nullptr, 10);
        // Entries are stored from "device_1" on, and empty ones are left out: a count of 3 with no
        // "device_2" lists two devices.
        for (int number = 1; number <= count; ++number) {
            const QString entry = mDatabase->getEnergyBusSetting(QStringLiteral("device_%1").arg(number));
            if (!entry.isEmpty())
                entries << entry;
        }
        QStringList shown;
        for (int i = 0; i < ui->trDevices->topLevelItemCount(); ++i)
            shown << ui->trDevices->topLevelItem(i)->text(0);
        // A list that is still the stored one keeps its items and the
        // device the user selected; a reloaded project starts unselected.
        if (entries != shown || modification.type == ObjectDataBase::DatabaseReloaded) {
            ui->trDevices->clear();
            for (const QString& entry : qAsConst(entries)) {
                auto* item = new QTreeWidgetItem(QStringList{entry});
                item->setIcon(0, getDeviceIcon(EBDeviceKinds::entryKind(entry)));
                ui->trDevices->addTopLevelItem(item);
            }
        }
        for (int row = 0; row < 3; ++row) {
            if (auto* box = qobject_cast<QComboBox*>(ui->tblConfig->cellWidget(row, 1))) {
                const int value =
                    mDatabase->getEnergyBusSetting(QString::fromLatin1(kEbPhysicalItems[row])).toInt(nullptr, 10);
                // A missing setting reads as 0 and shows "no"; a number without a row, such as 2,
                // clears the selection with -1.
                box->setCurrentIndex(value >= 0 && value < box->count() ? value : -1);
            }
        }
    }
    // The device shown before belongs to the earlier project contents, so the attribute table is
    // reset to number 0 and no kind.
    if (modification.type == ObjectDataBase::DatabaseReloaded)
        updateVirtualConf(0, QString());
    followApplyMark();
}

void EBQuorrel::saveData()
{
    // The attributes of the device clicked last are written as a click on
    // another device would write them.
    saveShownDevice(mDatabase);
    // Refreshes this page by a direct call, so that the tree, the boxes and the Apply button
    // follow what has just been stored.
    ObjectDataBase::ChangeSet change;
    change.type = ObjectDataBase::EnergyBusSettingsChanged;
    updateData(change);
}

// Nothing on this page depends on the expert mode.
void EBQuorrel::handleExpertMode(bool exportModeActive)
{
    Q_UNUSED(exportModeActive)
}

void EBQuorrel::startBlinking()
{
    mBlinkTimer.start();
}

// The timer may stop while the button is orange, so the style is cleared as well; otherwise the
// colour would stay.
void EBQuorrel::stopBlinking()
{
    mBlinkTimer.stop();
    ui->btnApply->setStyleSheet(QString());
}

// The style sheet itself is the state: empty turns orange and orange turns empty, so one full
// blink takes two timeouts, or 1000 ms.
void EBQuorrel::timerBlinkTimeout()
{
    ui->btnApply->setStyleSheet(ui->btnApply->styleSheet().isEmpty() ? kEbBlinkStyle : QString());
}

// Acts only when the mark and the timer disagree. Starting a running timer would begin its
// interval again, and updates arriving faster than 500 ms could then hold back the blinking.
void EBQuorrel::followApplyMark()
{
    const bool pending = ProjectOptions::readEnergyBusModifiedWithoutApply(mDatabase);
    if (pending && !mBlinkTimer.isActive())
        startBlinking();
    else if (!pending && mBlinkTimer.isActive())
        stopBlinking();
}

// Only stores the mark; the button starts to blink when followApplyMark() next reads it. The
// caller must have a database.
void EBQuorrel::setModifiedWithoutApply()
{
    mDatabase->setEnergyBusSetting(QString::fromLatin1(SettingKeys::modificationWithoutApply), QStringLiteral("1"));
}

QIcon EBQuorrel::getDeviceIcon(const QString& kind)
{
    return EBDeviceKinds::icon(kind);
}
