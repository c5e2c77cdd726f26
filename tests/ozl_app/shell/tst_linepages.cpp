// The pages that show one CAN line at a time, tried in the running window
// as a user works with them: an edit on the second line of the page's type,
// a save, a line switch, a new project, an open. After each save the saved
// file is compared with the one before it: the edit shows on exactly the
// line the page named, and nothing else changed.

#include "energybus/ebdeviceselectiondialog.h"
#include "framework/brisaltreewidget.h"
#include "energybus/ebquorrel.h"
#include "framework/filedialogs.h"
#include "definetestsupport.h"
#include "dialogrunner.h"
#include "guitestsupport.h"
#include "j1939/addpgndialog.h"
#include "j1939/j1939settingsform.h"
#include "j1939/j1939signalform.h"
#include "j1939/j1939signalformui.h"
#include "objdictfixture.h"
#include "objectdictionary/devicedescriptionform.h"
#include "projectbuilder.h"
#include "projectoptions.h"
#include "projectsettings/canopenstacksettingsform.h"
#include "projectsettings/generalsettingsform.h"
#include "projectsettings/projectsettingspage.h"
#include "projectsettings/settingstable.h"
#include "rawcan/addcaniddialog.h"
#include "rawcan/cansignalform.h"
#include "rawcan/cansignalformui.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"
#include "shell/selectprotocoldialog.h"
#include "textformfixture.h"
#include "toolsettings.h"
#include "uds/udsindicationform.h"
#include "uds/udsservicesform.h"
#include "uds/udsservicesmodel.h"
#include "undomanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

using LineType = ProjectOptions::LineType;
using Dump = QMap<QString, QStringList>;

// The fill functions and the edits use these same identifiers, so on a filled project an edit
// finds the entry and renames it, and only on a project without it does the edit add one first.
constexpr quint32 kPgn = 61444;
constexpr quint32 kCanId = 0x123;
constexpr UDS::SID kUdsSid = UDS::SID(0x22);

// What a page is tried with: the project it is tried on, the user's n-th
// edit on the page, the value that edit leaves on the line it names, and
// the rows of the project any of its edits may change.
struct PageCase
{
    // The application name the case runs under; it has to be set before the window is built.
    QString edition;
    QString title;
    QList<LineType> lines;
    // May be left empty; the test checks it before the call.
    std::function<void(ObjectDataBase&)> fill;
    // The line the page shows.
    std::function<quint8(QWidget* page)> pageLine;
    // False when the page offered no way to make the edit.
    std::function<bool(QWidget* page, int n)> edit;
    // The text read() has to give after the n-th edit. It is the stored form, which need not be
    // the text the edit typed.
    std::function<QString(int n)> value;
    // Reads from the running program's database, not from the saved file; the file is covered by
    // the comparison of dumps.
    std::function<QString(ObjectDataBase& db, quint8 line)> read;
    // "Table" or "Table|first column=value" of each row an edit may
    // change; %1 is the line.
    QStringList changes;
    // The value is the project's, whatever line is shown.
    bool lineIndependent = false;
};

// Gives "21" for the first edit up to "24" for the fourth. None of these equals a value the fill
// functions write, so each edit is a real change and shows up in the saved file.
QString numbered(int n) { return QString::number(20 + n); }

// The value cell of a settings table row.
QTableWidgetItem* settingCell(QTableWidget* table, int row)
{
    // The column comes from SettingsTable, so a table laid out with other columns needs no change
    // here. The callers use the result without a null check and so rely on the row having a value
    // item.
    return table->item(row, SettingsTable::valueColumn(table));
}

// Answers the dialogs a page action opens while it lives; the window's
// other boxes are answered by Program.
std::function<int(QDialog*)>& pageDialogAnswer()
{
    // One answer for the whole process. While it is empty, Program's handler falls through to its
    // own answers.
    static std::function<int(QDialog*)> answer;
    return answer;
}

// Installs an answer for the length of a scope. The destructor clears the answer and does not
// restore an earlier one, so these guards must not be nested.
struct Answers
{
    explicit Answers(std::function<int(QDialog*)> answer) { pageDialogAnswer() = std::move(answer); }
    ~Answers() { pageDialogAnswer() = nullptr; }
};

// A click on a tree item as the mouse gives it: the item becomes current,
// then it is clicked.
void clickItem(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // setCurrentItem does not emit itemClicked, so the signal is emitted by hand. The order
    // matters: a slot that looks at the tree's current item while handling the click must already
    // find the clicked one.
    tree->setCurrentItem(item);
    emit tree->itemClicked(item, 0);
}

// Renames the transmit group kPgn on the shown line, adding it first where the project has none.
// Each false return ends in the test's "the edit could not be made", so a page that lacks the
// group or does not show it fails there and not in a later comparison.
bool editJ1939Group(QWidget* widget, int n)
{
    auto* page = qobject_cast<J1939SignalForm*>(widget);
    if (!page)
        return false;
    if (!page->pgnItem(ObjectDataBase::DirectionTransmit, kPgn)) {
        // A new project holds no group yet: the user adds one.
        Answers answers([](QDialog* dialog) {
            // A dialog of another kind is rejected, which leaves the group missing and makes the
            // edit return false below.
            auto* add = qobject_cast<AddPGNDialog*>(dialog);
            if (!add)
                return int(QDialog::Rejected);
            add->spPGN->setValue(int(kPgn));
            add->rbTx->setChecked(true);
            // Pressing the button runs the dialog's own accept path with the values just entered;
            // the returned code is what the handler reports for the dialog.
            add->buttonBox->button(QDialogButtonBox::Ok)->click();
            return int(QDialog::Accepted);
        });
        // The dialog comes up inside this call, so the answer has to be installed before it. The
        // guard lives to the end of this block and is gone when the name is typed.
        page->addPGNSlot();
        QCoreApplication::processEvents();
        if (page->shownPgn() != kPgn)
            return false;
    } else {
        clickItem(page->form()->treeWidget, page->pgnItem(ObjectDataBase::DirectionTransmit, kPgn));
    }
    // The name field belongs to the shown group. Typing while another group is shown would rename
    // that one, so this is checked first.
    if (page->shownPgn() != kPgn)
        return false;
    page->form()->edtPgnName->setText(QStringLiteral("Group %1").arg(n));
    return true;
}

// The counterpart of editJ1939Group for CAN identifiers. It differs in that a newly added
// identifier is not expected to be shown at once: the item is looked up and clicked in both cases.
bool editCanId(QWidget* widget, int n)
{
    auto* page = qobject_cast<CANSignalForm*>(widget);
    if (!page)
        return false;
    if (!page->canIdItem(ObjectDataBase::DirectionTransmit, kCanId)) {
        Answers answers([](QDialog* dialog) {
            auto* add = qobject_cast<AddCANIDDialog*>(dialog);
            if (!add)
                return int(QDialog::Rejected);
            add->spCANID->setValue(int(kCanId));
            add->rbTx->setChecked(true);
            add->buttonBox->button(QDialogButtonBox::Ok)->click();
            return int(QDialog::Accepted);
        });
        page->addCANIDSlot();
        QCoreApplication::processEvents();
        // The page's update is run by hand after the queued events, so that the lookup below does
        // not depend on when it would run by itself.
        page->updateTimerSlot();
    }
    // Looked up only now because the item does not exist before the add.
    QTreeWidgetItem* item = page->canIdItem(ObjectDataBase::DirectionTransmit, kCanId);
    if (!item)
        return false;
    clickItem(page->form()->treeWidget, item);
    if (page->shownCanId() != kCanId)
        return false;
    page->form()->edtCANIDName->setText(QStringLiteral("Frame %1").arg(n));
    return true;
}

// Changes the first setting of the first device. An empty device list, as in a new project, gets a
// "Battery" first, so that the setting read back, bat_1_req_lim_support, belongs to device 1 on
// the filled project and on the new one.
bool editEnergyBusDevice(QWidget* widget, int n)
{
    auto* page = qobject_cast<EBQuorrel*>(widget);
    if (!page)
        return false;
    QTreeWidget* devices = page->form()->trDevices;
    if (devices->topLevelItemCount() == 0) {
        Answers answers([](QDialog* dialog) {
            auto* select = qobject_cast<EBDeviceSelectionDialog*>(dialog);
            if (!select)
                return int(QDialog::Rejected);
            select->comboBox->setCurrentIndex(select->comboBox->findText(QStringLiteral("Battery")));
            select->accept();
            return int(QDialog::Accepted);
        });
        page->form()->btnAdd->click();
    }
    if (devices->topLevelItemCount() == 0)
        return false;
    // The settings table belongs to the clicked device, so its combo box is fetched after the
    // click.
    clickItem(devices, devices->topLevelItem(0));
    auto* box = qobject_cast<QComboBox*>(page->form()->tbVirtualConfig->cellWidget(0, 1));
    if (!box)
        return false;
    // Index 1 for edits 1, 3 and 4 and index 0 for edit 2. Edit 2 follows edit 1 on the same
    // project and would change nothing if it chose the same entry. The case's value function
    // follows the same rule.
    box->setCurrentIndex(n == 2 ? 0 : 1);
    return true;
}

// The line a settings page shows.
quint8 settingsLine(QWidget* page)
{
    auto* settings = qobject_cast<ProjectSettingsPage*>(page);
    // 255 stands for "not the expected page". The lines tried are 0 and 1, so it can never pass
    // for one of them.
    return settings ? settings->currentLine() : quint8(255);
}

// Reads a GeneralSettings item for a line.
std::function<QString(ObjectDataBase&, quint8)> generalForLine(const char* key)
{
    // Only the pointer is captured, so the key has to outlive the returned function; the callers
    // pass string literals.
    return [key](ObjectDataBase& db, quint8 line) { return db.getGeneralSettingForLine(QLatin1String(key), line); };
}

PageCase commonSettingsCase()
{
    PageCase common;
    common.edition = QStringLiteral("J1939 Varnafold");
    common.title = QStringLiteral("Common Settings");
    common.lines = {LineType::J1939, LineType::J1939};
    common.fill = [](ObjectDataBase& db) { db.setGeneralSetting("receivebuffersize", "10,11"); };
    common.pageLine = settingsLine;
    common.edit = [](QWidget* page, int n) {
        auto* form = qobject_cast<GeneralSettingsForm3*>(page);
        if (!form)
            return false;
        settingCell(form->tblCommonLine, 0)->setText(numbered(n));
        return true;
    };
    common.value = numbered;
    common.read = generalForLine("receivebuffersize");
    common.changes = {QStringLiteral("GeneralSettings|item=receivebuffersize")};
    return common;
}

PageCase stackSettingsCase()
{
    PageCase stack;
    stack.edition = QStringLiteral("CANopen Varnafold");
    stack.title = QStringLiteral("CANopen Stack Settings");
    stack.lines = {LineType::CANopen, LineType::CANopen};
    stack.fill = [](ObjectDataBase& db) { db.setGeneralSetting("co_node_id", "1,2"); };
    stack.pageLine = settingsLine;
    stack.edit = [](QWidget* page, int n) {
        auto* form = qobject_cast<CANopenStackSettingsFormV4*>(page);
        if (!form)
            return false;
        // The row and column are fixed here, so a row inserted above the node ID in this table
        // needs a new index.
        form->tblCANopenLine->item(1, 1)->setText(numbered(n));
        return true;
    };
    stack.value = numbered;
    stack.read = generalForLine("co_node_id");
    stack.changes = {QStringLiteral("GeneralSettings|item=co_node_id")};
    return stack;
}

PageCase deviceDescriptionCase()
{
    PageCase description;
    description.edition = QStringLiteral("CANopen Varnafold");
    description.title = QStringLiteral("CANopen Device Description");
    description.lines = {LineType::CANopen, LineType::CANopen};
    description.pageLine = [](QWidget* page) {
        auto* form = qobject_cast<DeviceDescriptionForm*>(page);
        return form ? form->descriptionLine() : quint8(255);
    };
    description.edit = [](QWidget* page, int n) {
        // Found by object name, so renaming the field in the form makes this edit fail although
        // the code still compiles.
        auto* vendor = page->findChild<QLineEdit*>(QStringLiteral("edtVendor"));
        if (!vendor)
            return false;
        vendor->setText(QStringLiteral("Vendor %1").arg(n));
        return true;
    };
    description.value = [](int n) { return QStringLiteral("Vendor %1").arg(n); };
    description.read = [](ObjectDataBase& db, quint8 line) {
        // Description settings are read for the line the database has selected, and that selection
        // is shared with the running page. It is put back after the read, since a changed
        // selection could redirect what the page does next.
        const quint8 before = db.descriptionLine();
        db.setDescriptionLine(line);
        const QString value = db.getDescriptionSetting(QStringLiteral("VendorName"));
        db.setDescriptionLine(before);
        return value;
    };
    // Neither pattern contains %1, so both rows are allowed whichever line is edited. An edit on
    // the wrong line is caught by reading each line back.
    description.changes = {QStringLiteral("DescriptionSettings|item=VendorName"),
                           QStringLiteral("DescriptionSettings|item=VendorName_1")};
    return description;
}

PageCase udsServicesCase()
{
    PageCase services;
    services.edition = QStringLiteral("J1939 Varnafold");
    services.title = QStringLiteral("Common Settings");
    services.lines = {LineType::J1939, LineType::J1939};
    // Turns UDS support on in the project before the page is opened; the services form is reached
    // through the Common Settings page.
    services.fill = [](ObjectDataBase& db) { db.setGeneralSetting("udsserver_supported", "1"); };
    services.pageLine = [](QWidget* page) {
        auto* form = qobject_cast<GeneralSettingsForm3*>(page);
        // The services form sits inside the settings form, so both casts have to succeed. Its line
        // is taken from the model, which holds the sessions, and not from the page around it.
        auto* uds = form ? qobject_cast<UDSServicesForm*>(form->udsServicesForm()) : nullptr;
        return uds ? uds->model()->line() : quint8(255);
    };
    services.edit = [](QWidget* page, int n) {
        auto* form = qobject_cast<GeneralSettingsForm3*>(page);
        auto* uds = form ? qobject_cast<UDSServicesForm*>(form->udsServicesForm()) : nullptr;
        if (!uds)
            return false;
        // The service is looked up by its identifier, so the order of the rows is free. setData's
        // own result is returned, which reports a refused value as a failed edit; for n = 1 the
        // text is "0x41".
        UDSServicesModel* model = uds->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->sidOfRow(row) == kUdsSid)
                return model->setData(model->index(row, UDSServicesModel::ManufacturerColumn),
                                      QStringLiteral("0x%1").arg(0x40 + n, 0, 16));
        }
        return false;
    };
    // The expected text is formed by the model's own sessionsText, since the stored form of the
    // list may differ from the "0x41" that was typed.
    services.value = [](int n) { return UDSServicesModel::sessionsText({uint(0x40 + n)}); };
    services.read = [](ObjectDataBase& db, quint8 line) { return db.getUDSServiceSessions(line, kUdsSid); };
    services.changes = {QStringLiteral("UDSSettings%1")};
    return services;
}

PageCase udsIndicationsCase()
{
    PageCase indications;
    indications.edition = QStringLiteral("J1939 Varnafold");
    indications.title = QStringLiteral("Common Settings");
    indications.lines = {LineType::J1939, LineType::J1939};
    indications.pageLine = settingsLine;
    indications.edit = [](QWidget* page, int n) {
        auto* form = qobject_cast<GeneralSettingsForm3*>(page);
        auto* uds = form ? qobject_cast<UDSIndicationForm*>(form->udsIndicationForm()) : nullptr;
        if (!uds)
            return false;
        uds->tblFunctions->item(0, UDSIndicationForm::FunctionColumn)->setText(QStringLiteral("onClear%1").arg(n));
        return true;
    };
    indications.value = [](int n) { return QStringLiteral("onClear%1").arg(n); };
    // The function name is a plain general setting, so the line is ignored here and
    // lineIndependent is set below to match.
    indications.read = [](ObjectDataBase& db, quint8) { return db.getGeneralSetting("uds_fct_clear_dtc_info"); };
    indications.changes = {QStringLiteral("GeneralSettings|item=uds_fct_clear_dtc_info")};
    indications.lineIndependent = true;
    return indications;
}

PageCase j1939SettingsCase()
{
    PageCase j1939;
    j1939.edition = QStringLiteral("J1939 Varnafold");
    j1939.title = QStringLiteral("J1939 Configuration");
    j1939.lines = {LineType::J1939, LineType::J1939};
    j1939.fill = [](ObjectDataBase& db) { db.setJ1939Setting("startaddress", "0x80,0x81"); };
    j1939.pageLine = [](QWidget* page) {
        auto* form = qobject_cast<J1939SettingsForm*>(page);
        return form ? form->currentLine() : quint8(255);
    };
    j1939.edit = [](QWidget* page, int n) {
        auto* form = qobject_cast<J1939SettingsForm*>(page);
        if (!form)
            return false;
        form->tableWidget->item(0, 0)->setText(numbered(n));
        return true;
    };
    j1939.value = numbered;
    j1939.read = [](ObjectDataBase& db, quint8 line) {
        return db.getJ1939SettingForLine(QStringLiteral("startaddress"), line);
    };
    j1939.changes = {QStringLiteral("J1939Settings|item=startaddress")};
    return j1939;
}

PageCase j1939GroupCase()
{
    PageCase groups;
    groups.edition = QStringLiteral("J1939 Varnafold");
    groups.title = QStringLiteral("J1939 Signal Definition");
    groups.lines = {LineType::J1939, LineType::J1939};
    groups.fill = [](ObjectDataBase& db) {
        // Both lines hold the same PGN under different names. A rename that reached the wrong line
        // would find a group there too, and only the names can tell the two apart.
        for (quint8 line : {0, 1}) {
            ObjectDataBase::PGN group;
            group.name = QStringLiteral("Engine speed %1").arg(line);
            group.direction = ObjectDataBase::DirectionTransmit;
            group.priority = 6;
            db.addPGN(line, kPgn, group);
        }
    };
    groups.pageLine = [](QWidget* page) {
        auto* form = qobject_cast<J1939SignalForm*>(page);
        return form ? form->currentLine() : quint8(255);
    };
    groups.edit = editJ1939Group;
    groups.value = [](int n) { return QStringLiteral("Group %1").arg(n); };
    groups.read = [](ObjectDataBase& db, quint8 line) {
        ObjectDataBase::PGN group;
        db.getPGNData(line, kPgn, ObjectDataBase::DirectionTransmit, group);
        return group.name;
    };
    groups.changes = {QStringLiteral("PGNs%1")};
    return groups;
}

PageCase rawCanCase()
{
    PageCase rawCan;
    rawCan.edition = QStringLiteral("CAN Varnafold");
    rawCan.title = QStringLiteral("CAN ID Database");
    rawCan.lines = {LineType::RawCan, LineType::RawCan};
    rawCan.fill = [](ObjectDataBase& db) {
        // The same identifier on both lines, told apart by name, as with the J1939 groups.
        for (quint8 line : {0, 1}) {
            ObjectDataBase::CANID frame;
            frame.name = QStringLiteral("Brake %1").arg(line);
            frame.direction = ObjectDataBase::DirectionTransmit;
            db.addCANID(line, kCanId, frame);
        }
    };
    rawCan.pageLine = [](QWidget* page) {
        auto* form = qobject_cast<CANSignalForm*>(page);
        return form ? form->currentLine() : quint8(255);
    };
    rawCan.edit = editCanId;
    rawCan.value = [](int n) { return QStringLiteral("Frame %1").arg(n); };
    rawCan.read = [](ObjectDataBase& db, quint8 line) {
        ObjectDataBase::CANID frame;
        db.getCANIDData(line, kCanId, ObjectDataBase::DirectionTransmit, frame);
        return frame.name;
    };
    // Covers whatever row of the edited line's table changes, and nothing in another line's table.
    rawCan.changes = {QStringLiteral("CANIDs%1")};
    return rawCan;
}

PageCase energyBusCase()
{
    PageCase energyBus;
    energyBus.edition = QStringLiteral("EnergyBus Quorrel");
    energyBus.title = QStringLiteral("EnergyBus Device Settings");
    energyBus.lines = {LineType::CANopen, LineType::CANopen};
    energyBus.fill = [](ObjectDataBase& db) {
        // The count and the entries belong together: device_cnt is 2, and device_1 and device_2
        // each hold a number and a device name.
        db.setEnergyBusSetting("device_cnt", "2");
        db.setEnergyBusSetting("device_1", "1 Battery");
        db.setEnergyBusSetting("device_2", "2 Battery");
        db.setEnergyBusSetting("modificationWithoutApply", "0");
    };
    // Never compared, because the case is line independent; the function only has to exist.
    energyBus.pageLine = [](QWidget*) { return quint8(255); };
    energyBus.edit = editEnergyBusDevice;
    // "yes", "no", then "yes" on the new and on the opened project.
    energyBus.value = [](int n) { return QString::number(n == 2 ? 0 : 1); };
    energyBus.read = [](ObjectDataBase& db, quint8) { return db.getEnergyBusSetting("bat_1_req_lim_support"); };
    // The setting itself is the first row. device_cnt and device_1 are allowed because on a new
    // project the edit first has to add the device.
    energyBus.changes = {QStringLiteral("EnergyBusSettings|item=bat_1_req_lim_support"),
                         QStringLiteral("EnergyBusSettings|item=modificationWithoutApply"),
                         QStringLiteral("EnergyBusSettings|item=device_cnt"),
                         QStringLiteral("EnergyBusSettings|item=device_1")};
    energyBus.lineIndependent = true;
    return energyBus;
}

QList<PageCase> pageCases()
{
    return {commonSettingsCase(), stackSettingsCase(), deviceDescriptionCase(), udsServicesCase(),
            udsIndicationsCase(), j1939SettingsCase(), j1939GroupCase(), rawCanCase(),
            energyBusCase()};
}

PageCase pageCase(const QString& name)
{
    for (const PageCase& entry : pageCases()) {
        if (entry.title + QLatin1Char('/') + entry.edition == name)
            return entry;
    }
    return {};
}

// Every row of the saved file (Strings resolved, the file's own hash and
// log left out).
Dump dumpFile(const QString& path)
{
    // The file is read from a copy, so this database never opens the one the running program works
    // on. db is declared after dir and is therefore closed before the directory is removed.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.pxap"));
    QFile::copy(path, copy);
    ObjectDataBase db;
    // A failed copy or open gives an empty dump, so the callers that take a new starting point
    // check for that; otherwise every later row would count as changed.
    if (!db.openDataBase(copy, true))
        return {};
    return textform::dumpDatabase(db);
}

// The rows that differ, as "Table|first column=value".
QSet<QString> changedRows(const Dump& before, const Dump& after)
{
    QSet<QString> changed;
    // Tables of both dumps, so that one which appeared or vanished is compared too. A table in
    // both is visited twice, which adds nothing new to a set.
    QStringList tables = before.keys() + after.keys();
    for (const QString& table : tables) {
        const QStringList a = before.value(table);
        const QStringList b = after.value(table);
        // Compared as sets, so the order of the rows plays no part.
        const QSet<QString> left(a.cbegin(), a.cend());
        const QSet<QString> right(b.cbegin(), b.cend());
        // A changed row is found twice, in its old form and in its new one, but both shorten to
        // the same first column. A new buffer size thus gives the single entry
        // "GeneralSettings|item=receivebuffersize".
        for (const QString& row : (left - right) + (right - left))
            changed.insert(table + QLatin1Char('|') + row.section(QLatin1Char('|'), 0, 0));
    }
    return changed;
}

// The changed rows none of the allowed ones covers.
QStringList unexpected(const QSet<QString>& changed, const QStringList& allowed, quint8 line)
{
    QStringList left;
    for (const QString& row : changed) {
        bool covered = false;
        // A copy, because the line number is filled into it.
        for (QString pattern : allowed) {
            if (pattern.contains(QLatin1String("%1")))
                pattern = pattern.arg(line);
            covered = covered || row == pattern || row.section(QLatin1Char('|'), 0, 0) == pattern;
        }
        if (!covered)
            left << row;
    }
    // A QSet has no fixed order; sorting keeps the failure message the same from run to run.
    left.sort();
    return left;
}

// The window main() builds, with the answers a test gives to its dialogs.
struct Program
{
    // The window works on pointers to both databases. They are members declared before it, and the
    // destructor also drops the window first, so it never outlives them.
    ObjectDataBase database;
    ObjectDataBase reference;
    std::unique_ptr<PxaMainWindow> window;
    // Returned for every file dialog, whether for opening or saving. It stays empty until a test
    // sets it, so a test that saves under a new name must fill it before it triggers the action.
    QString saveAsPath;
    // The titles of the file dialogs asked for, in order, so a test can check that an action asked
    // and that nothing else did.
    QStringList fileDialogTitles;
    // The button pressed when the window asks for a line's protocol; set it before a new project
    // is begun.
    LineType newLineType = LineType::None;

    // Both databases are filled and both handlers are in place before the window is created, so a
    // dialog raised while it starts up is already answered. The handlers capture this object,
    // which is why the destructor has to clear them.
    Program()
    {
        database.createNewDataBase();
        database.addNode(0, PxaMainWindow::defaultNodeRecord());
        reference.createNewDataBase();
        reference.addNode(0, PxaMainWindow::defaultNodeRecord());
        FileDialogs::setHandler([this](FileDialogs::Kind, const QString& title, const QString&, const QString&) {
            fileDialogTitles << title;
            return saveAsPath;
        });
        DialogRunner::setHandler([this](QDialog* dialog) {
            // An answer installed by a page action goes first, also for message boxes and the
            // protocol dialog, so it must be cleared once the action is done.
            if (pageDialogAnswer())
                return pageDialogAnswer()(dialog);
            if (auto* protocol = qobject_cast<SelectProtocolDialog*>(dialog)) {
                protocol->button(newLineType)->click();
                return int(QDialog::Accepted);
            }
            // A question about unsaved changes is answered by dropping them, so a test that needs
            // its edits kept has to save before it opens or begins a project.
            if (qobject_cast<QMessageBox*>(dialog))
                return int(QMessageBox::Discard);
            // Other dialogs are turned down at once, so one that was not foreseen cannot stop the
            // run to wait for a user.
            return int(QDialog::Rejected);
        });
        window = std::make_unique<PxaMainWindow>(QStringList{"ozl", "-hidden"});
        window->setDatabase(&database);
        window->setReferenceDatabase(&reference);
        window->updateToolBoxPages(0, false);
    }
    ~Program()
    {
        // The window goes while the handlers are still set; a dialog raised during its teardown
        // would otherwise have no answer.
        window.reset();
        FileDialogs::setHandler(nullptr);
        DialogRunner::setHandler(nullptr);
    }

    void selectLine(quint8 line)
    {
        QComboBox* selector = window->lineSelector();
        // Looked up by the line number kept as the entry's data, not by position, so it does not
        // matter where in the list a line stands.
        selector->setCurrentIndex(selector->findData(line));
    }
    // The page as the user opens it from the tool box; null when the tool
    // box does not offer it.
    QWidget* showPage(const QString& title)
    {
        QToolBox* box = window->form()->tbMain;
        QWidget* widget = window->page(title);
        // A page can exist in the window without being offered in the tool box. Both are checked,
        // since a user could not reach such a page.
        if (!widget || box->indexOf(widget) < 0)
            return nullptr;
        box->setCurrentWidget(widget);
        QCoreApplication::processEvents();
        return widget;
    }
    void save() { window->on_actionSave_Project_triggered(); }
    // Delivers what is queued: the pages follow the project's notices.
    static void settle()
    {
        // Several rounds, because handling one notice can queue another. The 60 ms waits also let
        // short timers fire, about 180 ms in all.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(60);
        }
    }
};

// Takes everything after the first slash: "J1939 Configuration/J1939 Varnafold" gives "J1939
// Varnafold".
QString editionOf(const QString& name) { return name.section(QLatin1Char('/'), 1); }

}  // namespace

// Each test writes its project with a database of its own in an inner block, opens the file in a
// Program and works on the pages from there. The block closes that database before the window
// opens the file. Program::settle() has to follow an open, a save, an undo or a line switch before
// the pages are looked at, because they follow the project through queued notices.
class TestLinePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }
    // Runs before each test function and each data row, so settings remembered from one run cannot
    // influence the next.
    void init() { ToolSettings::settings().clear(); }
    // The application name is global to the process. It is put back after each run, so a test that
    // sets another edition does not pass it on to the next.
    void cleanup() { QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold")); }

    void eachEditLandsOnTheLineThePageNames_data()
    {
        QTest::addColumn<QString>("name");
        for (const PageCase& entry : pageCases()) {
            const QString name = entry.title + QLatin1Char('/') + entry.edition;
            QTest::newRow(qPrintable(name)) << name;
        }
    }
    // Runs one page through two edits on the last line, a switch of lines, a new project and an
    // opened copy. The edits are numbered 1 to 4 across these steps, and after each one the saved
    // file is compared with the save before it.
    void eachEditLandsOnTheLineThePageNames()
    {
        QFETCH(QString, name);
        const PageCase page = pageCase(name);
        QCoreApplication::setApplicationName(editionOf(name));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("project.pxap"));
        {
            ObjectDataBase db;
            QVERIFY(db.createNewDataBase());
            for (int line = 0; line < page.lines.size(); ++line) {
                QVERIFY(db.addNode(quint8(line), PxaMainWindow::defaultNodeRecord()));
                db.setLineType(quint8(line), page.lines.at(line));
            }
            // Every per-line setting the pages show holds a value for
            // each line: looking at a line has nothing to fill in.
            for (const char* item : {"receivebuffersize", "transmitbuffersize"})
                db.setGeneralSetting(QLatin1String(item), QStringLiteral("10,10"));
            for (const char* item : {"nmtmaster", "overwrite_predef"})
                db.setGeneralSetting(QLatin1String(item), QStringLiteral("0,0"));
            db.setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("1,2"));
            // Comes after the common values so that a case can replace them: for Common Settings
            // the "10,10" set above becomes "10,11".
            if (page.fill)
                page.fill(db);
            QVERIFY(db.saveDatabase(path));
        }
        Program program;
        // Needed later, when the new project asks for the protocol of its line.
        program.newLineType = page.lines.first();
        program.window->openProject(path);
        Program::settle();
        // What opening and a first save write is the ground the edits are
        // compared with.
        program.save();
        Dump saved = dumpFile(path);
        QVERIFY(!saved.isEmpty());

        // The last line of the project; with two lines this is 1.
        const quint8 second = quint8(page.lines.size() - 1);
        // What each line has to read, keyed by line. It starts with the opened project's values
        // and is moved on by each edit, so a value lost on the line that was not edited is noticed
        // as well.
        QMap<quint8, QString> values;
        for (quint8 line = 0; line <= second; ++line)
            values.insert(line, page.read(program.database, line));

        // Each step: the edit, a save, the comparison.
        const auto editAndSave = [&](const QString& file, int n, quint8 line) {
            // A failed QVERIFY or QCOMPARE returns from this lambda only, not from the test
            // function. The caller therefore has to ask currentTestFailed() after each call, or it
            // would go on from a broken state.
            QWidget* widget = program.showPage(page.title);
            QVERIFY2(widget, qPrintable(QStringLiteral("no page on line %1").arg(line)));
            if (!page.lineIndependent)
                QCOMPARE(page.pageLine(widget), line);
            QVERIFY2(page.edit(widget, n), "the edit could not be made");
            program.save();
            // The pages reload after the save. Modified is checked only after that, so a page that
            // writes something while it reloads is caught too.
            Program::settle();
            QVERIFY(!program.window->isModified());
            const Dump after = dumpFile(file);
            const QSet<QString> changed = changedRows(saved, after);
            // Both directions are checked: the edit must have reached the file, and beyond the
            // case's rows nothing else may have.
            QVERIFY2(!changed.isEmpty(), qPrintable(QStringLiteral("edit %1 was not saved").arg(n)));
            const QStringList extra = unexpected(changed, page.changes, line);
            QVERIFY2(extra.isEmpty(), qPrintable(QStringLiteral("edit %1 also changed: ").arg(n) + extra.join(QStringLiteral(", "))));
            for (auto it = values.begin(); it != values.end(); ++it) {
                if (page.lineIndependent || it.key() == line)
                    it.value() = page.value(n);
                QCOMPARE(page.read(program.database, it.key()), it.value());
            }
            // The next step is compared with this save, so its difference holds that step's edit
            // alone.
            saved = after;
        };

        program.selectLine(second);
        QCOMPARE(program.window->currentLine(), second);
        editAndSave(path, 1, second);
        if (QTest::currentTestFailed())
            return;
        // A second edit after the save's refresh still names the line.
        editAndSave(path, 2, second);
        if (QTest::currentTestFailed())
            return;

        // Switching lines and back writes nothing.
        program.selectLine(0);
        QVERIFY(program.showPage(page.title) || !page.lineIndependent);
        program.selectLine(second);
        QVERIFY(program.showPage(page.title));
        program.save();
        Program::settle();
        // The dumps have to match row for row, although the page was shown on both lines and the
        // project was saved again.
        QCOMPARE(changedRows(saved, dumpFile(path)), QSet<QString>());

        // A new project, begun while the second line is shown, is shown from its line 0.
        program.window->on_actionNew_Project_triggered();
        Program::settle();
        QCOMPARE(program.window->currentLine(), quint8(0));
        QCOMPARE(program.window->lineSelector()->currentData().toInt(), 0);
        const QString fresh = dir.filePath(QStringLiteral("fresh.pxap"));
        // Has to be set before the action runs, because the file dialog is answered from inside
        // it.
        program.saveAsPath = fresh;
        program.window->on_actionSave_Project_as_triggered();
        Program::settle();
        // The new project's first save becomes the new starting point, so its default rows do not
        // count as changes made by edit 3.
        saved = dumpFile(fresh);
        QVERIFY(!saved.isEmpty());
        values.clear();
        values.insert(0, page.read(program.database, 0));
        editAndSave(fresh, 3, 0);
        if (QTest::currentTestFailed())
            return;

        // An open while the second line is shown shows the opened project's line 0.
        program.window->openProject(path);
        Program::settle();
        program.selectLine(second);
        const QString other = dir.filePath(QStringLiteral("other.pxap"));
        // The copy gets another name, so the window opens a different file and does not merely
        // reload the one it has.
        QVERIFY(QFile::copy(path, other));
        program.window->openProject(other);
        Program::settle();
        QCOMPARE(program.window->currentLine(), quint8(0));
        saved = dumpFile(other);
        values.clear();
        for (quint8 line = 0; line <= second; ++line)
            values.insert(line, page.read(program.database, line));
        editAndSave(other, 4, 0);
        if (QTest::currentTestFailed())
            return;
    }

    // The J1939 edition edits the CANopen line of a project of three lines:
    // the stack settings and the device description show the project's
    // values, and what is typed there is generated by the console program.
    void canopenLineOfTheJ1939Edition()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("three.pxap"));
        {
            ObjectDataBase db;
            QVERIFY(ObjDictFixture::buildProject(db));
            QVERIFY(DefineTest::generateBesideProject(db));
            ProjectBuilder project(db, ProjectBuilder::Existing::Project);
            project.line(1, LineKind::J1939)
                .line(2, LineKind::RawCan)
                .general("co_node_id", "1,2,3")
                .general("receivebuffersize", "10,10,10")
                .general("transmitbuffersize", "10,10,10")
                .general("co_timer_interval", "1000")
                .j1939("bamsupport", "1")
                .pgn(1, Tx, 65262, "Engine Temperature", {TestSpn::variable(110, 5, "coolant")})
                .canId(2, Tx, 0x181, "Status", {TestSpn::variable(1, 5, "status")}, 100);
            QVERIFY2(project.ok(), qPrintable(project.error()));
            // These settings get a value for each of the three lines too, so that showing a line
            // finds nothing missing.
            for (const char* item : {"identitynumber", "manufacturercode", "ecuinstance", "functioninstance", "function",
                                     "vehiclesystem", "vehicleinstance", "industrygroup", "startaddress"})
                db.setJ1939Setting(QLatin1String(item), QStringLiteral("1,1,1"));
            // The line has to be selected first, since the setting written next goes to the
            // selected line.
            db.setDescriptionLine(0);
            db.setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("Acme"));
            QVERIFY(db.saveDatabase(path));
        }
        Program program;
        program.window->openProject(path);
        Program::settle();
        QCOMPARE(program.window->currentLine(), quint8(0));
        auto* stack = qobject_cast<CANopenStackSettingsFormV4*>(program.showPage("CANopen Stack Settings"));
        QVERIFY(stack);
        QCOMPARE(stack->tblCANopenLine->item(1, 1)->text(), QStringLiteral("1"));
        stack->tblCANopenLine->item(1, 1)->setText(QStringLiteral("5"));
        // "Import Settings" asks for the project to import from.
        stack->btnImportSettings->click();
        // The list holds one title, so nothing before this asked for a file. saveAsPath is still
        // empty, so the import is given no path, and the 5 typed above still has to reach the
        // saved project.
        QCOMPARE(program.fileDialogTitles, QStringList{QStringLiteral("Select project file")});
        QWidget* description = program.showPage("CANopen Device Description");
        QVERIFY(description);
        auto* vendor = description->findChild<QLineEdit*>(QStringLiteral("edtVendor"));
        QCOMPARE(vendor->text(), QStringLiteral("Acme"));
        vendor->setText(QStringLiteral("Brisal"));
        program.save();
        Program::settle();
        QVERIFY(!program.window->isModified());
        program.window.reset();

        // A second database reads the file, so the checks below see what was stored and not what
        // the program still holds in memory.
        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(path, true));
        QCOMPARE(saved.getGeneralSetting(QStringLiteral("co_node_id")), QStringLiteral("5,2,3"));
        saved.setDescriptionLine(0);
        QCOMPARE(saved.getDescriptionSetting(QStringLiteral("VendorName")), QStringLiteral("Brisal"));

        const DefineTest::ConsoleRun run = DefineTest::generateWithConsole(path, dir.path());
        // Without the console program the rest is skipped; the checks of the saved project above
        // have already run by then.
        if (!run.ran)
            QSKIP("ozl_cli is not built");
        const QString& text = run.header;
        QVERIFY2(!text.isEmpty(), qPrintable(run.output));
        // The u after each number is optional. The word boundary at the end keeps a longer last
        // number, such as 30, from passing as 3.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("#define\\s+CO_NODE_IDS\\s+5u?,2u?,3u?\\b"))),
                 qPrintable(text.left(4000)));
    }

    // The group the J1939 editor shows is always the tree's current item,
    // however the user moves it; the tree shows what the project holds.
    void j1939TreeItemAndPanelAreOneGroup()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("groups.pxap"));
        {
            ObjectDataBase db;
            ProjectBuilder project(db);
            project.line(0, LineKind::J1939);
            // The SPN is derived from the PGN, so the groups get 281, 282 and 283 and no number is
            // used twice.
            for (quint32 pgn : {65281u, 65282u, 65283u})
                project.pgn(0, Tx, pgn, QStringLiteral("Group %1").arg(pgn), {TestSpn::variable(pgn - 65000, 5, "v")});
            QVERIFY2(project.ok(), qPrintable(project.error()));
            QVERIFY(db.saveDatabase(path));
        }
        Program program;
        program.window->openProject(path);
        // The clicks below are sent to positions on the screen, which needs a tree that is visible
        // and laid out.
        program.window->show();
        Program::settle();
        auto* page = qobject_cast<J1939SignalForm*>(program.showPage(QStringLiteral("J1939 Signal Definition")));
        QVERIFY(page);
        QTreeWidget* tree = page->form()->treeWidget;
        // Items below a collapsed parent have no visible rectangle, so the points to click could
        // not be worked out.
        page->transmitRoot()->setExpanded(true);
        const auto itemOf = [page](quint32 pgn) { return page->pgnItem(Tx, pgn); };
        const auto point = [tree](QTreeWidgetItem* item) { return tree->visualItemRect(item).center(); };
        // Each item keeps its PGN as user data. The answer is false when the tree has no current
        // item, so the callers that allow this state test for it separately.
        const auto agree = [tree, page] {
            const QTreeWidgetItem* current = tree->currentItem();
            return current && current->data(0, Qt::UserRole).toUInt() == page->shownPgn();
        };

        // Sent to the viewport, because an item view takes its mouse events there and
        // visualItemRect is given in the viewport's coordinates.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, point(itemOf(65281)));
        QCOMPARE(page->shownPgn(), 65281u);
        // The arrow key shows the group it moves to; the name typed is its.
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(page->shownPgn(), 65282u);
        QVERIFY(agree());
        // The name has to reach the tree text of the shown group at once, without a save, and must
        // leave the group clicked before as it was.
        page->form()->edtPgnName->setText(QStringLiteral("Renamed"));
        QCOMPARE(itemOf(65282)->text(0), QStringLiteral("PGN 65282 (0xff02) - Renamed"));
        QCOMPARE(itemOf(65281)->text(0), QStringLiteral("PGN 65281 (0xff01) - Group 65281"));

        // A right click shows the group its menu acts on; the menu's
        // "Remove PGN" removes that one.
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, point(itemOf(65283)));
        QCOMPARE(page->shownPgn(), 65283u);
        QVERIFY(agree());
        QAction* remove = nullptr;
        // The actions are taken from the page and triggered directly, so no menu has to be opened
        // and closed.
        for (QAction* action : page->treeMenuActions()) {
            if (action->text() == QLatin1String("Remove PGN"))
                remove = action;
        }
        QVERIFY(remove);
        remove->trigger();
        Program::settle();
        QVERIFY(!program.database.existsPGN(0, 65283, Tx));
        QVERIFY(program.database.existsPGN(0, 65282, Tx));
        // Removing the shown group leaves nothing shown. The tree must not move on to a neighbour,
        // because then the item and the panel would differ.
        QCOMPARE(page->shownPgn(), J1939SignalForm::NoPgn);
        QVERIFY(!tree->currentItem());

        // Add PGN shows the new group.
        pageDialogAnswer() = [](QDialog* dialog) {
            auto* add = qobject_cast<AddPGNDialog*>(dialog);
            if (!add)
                return int(QDialog::Rejected);
            add->spPGN->setValue(65290);
            add->rbTx->setChecked(true);
            add->buttonBox->button(QDialogButtonBox::Ok)->click();
            return int(QDialog::Accepted);
        };
        page->addPGNSlot();
        pageDialogAnswer() = nullptr;
        QCOMPARE(page->shownPgn(), 65290u);
        QVERIFY(agree());

        // After a save and after an undo the tree holds the project's names.
        const auto treeNames = [page] {
            QStringList names;
            for (int i = 0; i < page->transmitRoot()->childCount(); ++i)
                names << page->transmitRoot()->child(i)->text(0);
            return names;
        };
        const auto projectNames = [&program] {
            QStringList names;
            // The names are built in the order the database lists the groups, so comparing them
            // with the tree also checks its order.
            for (quint32 pgn : program.database.getPGNs(0, Tx, false)) {
                ObjectDataBase::PGN group;
                program.database.getPGNData(0, pgn, Tx, group);
                // The same form as the tree's text, such as "PGN 65282 (0xff02) - Renamed". The
                // name is filled in last, so a percent sign in it cannot be taken for a place
                // marker.
                names << QStringLiteral("PGN %1 (0x%2) - %3").arg(pgn).arg(pgn, 0, 16).arg(group.name);
            }
            return names;
        };
        program.save();
        Program::settle();
        QCOMPARE(treeNames(), projectNames());
        QVERIFY(treeNames().contains(QStringLiteral("PGN 65282 (0xff02) - Renamed")));
        program.window->on_actionUndo_triggered();
        Program::settle();
        QCOMPARE(treeNames(), projectNames());
        // Undo may leave the page with or without a shown group. If an item is current, though, it
        // has to be the group in the panel.
        QVERIFY(agree() || !tree->currentItem());
    }

    // Moving and removing SPNs are undo steps; undo brings the project's
    // order back into the table while the page keeps its group.
    void j1939SpnEditsUndoInPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("spns.pxap"));
        {
            ObjectDataBase db;
            ProjectBuilder project(db);
            project.line(0, LineKind::J1939)
                .pgn(0, Tx, 65281, QStringLiteral("Other"), {TestSpn::variable(520, 5, "o")})
                .pgn(0, Tx, 65282, QStringLiteral("Group"),
                     {TestSpn::variable(521, 5, "a"), TestSpn::variable(522, 5, "b"), TestSpn::variable(523, 5, "c")});
            QVERIFY2(project.ok(), qPrintable(project.error()));
            QVERIFY(db.saveDatabase(path));
        }
        Program program;
        program.window->openProject(path);
        program.window->show();
        Program::settle();
        auto* page = qobject_cast<J1939SignalForm*>(program.showPage(QStringLiteral("J1939 Signal Definition")));
        QVERIFY(page);
        QTreeWidget* tree = page->form()->treeWidget;
        QTableWidget* table = page->form()->tableSPN;
        page->transmitRoot()->setExpanded(true);
        tree->setCurrentItem(page->pgnItem(Tx, 65282));
        page->on_treeWidget_itemClicked(page->pgnItem(Tx, 65282), 0);
        QCOMPARE(page->shownPgn(), 65282u);
        UndoManager* undo = program.window->undoManager();
        // Waits until opening the project leaves no step to undo, or a clean state. Otherwise the
        // canUndo() checks below could be met by a step that is not the user's edit.
        QTRY_VERIFY_WITH_TIMEOUT(!undo->canUndo() || undo->isClean(), 5000);
        const auto tableSpns = [table] {
            QList<quint32> spns;
            // The SPN is in column 1. A row without an item there gives 0, which matches no SPN of
            // the project and so fails the comparison.
            for (int row = 0; row < table->rowCount(); ++row)
                spns << (table->item(row, 1) ? table->item(row, 1)->text().toUInt() : 0u);
            return spns;
        };
        const auto projectSpns = [&program] {
            // The order is that of the stored positions; the map sorts by them, so it does not
            // matter how the database lists the SPNs. Two SPNs at one position would leave the
            // list one short and fail.
            QMap<int, quint32> byPosition;
            for (quint32 spn : program.database.getSPNs(0, 65282, Tx)) {
                ObjectDataBase::SPN record;
                program.database.getSPNData(0, 65282, Tx, spn, record);
                byPosition.insert(record.pos, spn);
            }
            return byPosition.values();
        };
        QCOMPARE(tableSpns(), (QList<quint32>{521, 522, 523}));

        table->selectRow(0);
        page->moveSpnDown();
        Program::settle();
        // Row 0 changes places with row 1: 521, 522, 523 becomes 522, 521, 523. Project and table
        // are checked separately, as either could be left behind.
        QCOMPARE(projectSpns(), (QList<quint32>{522, 521, 523}));
        QCOMPARE(tableSpns(), projectSpns());
        // The step may be recorded some time after the change itself, so this waits for it;
        // undoing too early would find nothing to take back.
        QTRY_VERIFY_WITH_TIMEOUT(undo->canUndo(), 5000);
        program.window->on_actionUndo_triggered();
        Program::settle();
        QCOMPARE(projectSpns(), (QList<quint32>{521, 522, 523}));
        QCOMPARE(page->shownPgn(), 65282u);
        QCOMPARE(tableSpns(), projectSpns());

        // After the undo, row 1 is SPN 522 again. The current cell is set as well, since a right
        // click would leave the row both selected and current.
        table->selectRow(1);
        table->setCurrentCell(1, 0);
        const QList<QAction*> actions = page->spnMenuActions();
        QAction* remove = nullptr;
        for (QAction* action : actions) {
            if (action->text() == QLatin1String("Remove SPN"))
                remove = action;
        }
        QVERIFY(remove);
        remove->trigger();
        Program::settle();
        QCOMPARE(projectSpns(), (QList<quint32>{521, 523}));
        QCOMPARE(tableSpns(), projectSpns());
        QTRY_VERIFY_WITH_TIMEOUT(undo->canUndo(), 5000);
        program.window->on_actionUndo_triggered();
        Program::settle();
        QCOMPARE(projectSpns(), (QList<quint32>{521, 522, 523}));
        QCOMPARE(page->shownPgn(), 65282u);
        QCOMPARE(tableSpns(), projectSpns());
        // The item is looked up again, because a reload may have rebuilt the tree and an earlier
        // pointer might no longer be valid.
        QCOMPARE(tree->currentItem(), page->pgnItem(Tx, 65282));
        // Showing the group again writes nothing: redo stays possible.
        page->saveData();
        // Gives a step that is recorded with a delay the time to appear; such a step would end the
        // possibility to redo.
        QTest::qWait(700);
        QVERIFY(undo->canRedo());
    }

    // A line switch shows the other line from its start, also when an undo
    // has just asked the page to keep its group.
    void j1939LineSwitchAfterUndoRequestShowsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lines.pxap"));
        {
            ObjectDataBase db;
            ProjectBuilder project(db);
            project.line(0, LineKind::J1939).line(1, LineKind::J1939);
            for (quint8 line : {0, 1})
                project.pgn(line, Tx, 65282, QStringLiteral("Group"), {TestSpn::variable(521, 5, "a")});
            QVERIFY2(project.ok(), qPrintable(project.error()));
            QVERIFY(db.saveDatabase(path));
        }
        Program program;
        program.window->openProject(path);
        program.window->show();
        Program::settle();
        auto* page = qobject_cast<J1939SignalForm*>(program.showPage(QStringLiteral("J1939 Signal Definition")));
        QVERIFY(page);
        page->form()->treeWidget->setCurrentItem(page->pgnItem(Tx, 65282));
        page->on_treeWidget_itemClicked(page->pgnItem(Tx, 65282), 0);
        QCOMPARE(page->shownPgn(), 65282u);
        // Makes the request an undo makes, without undoing anything, so the line switch comes
        // while it is still pending.
        page->keepViewOnReload();
        program.selectLine(1);
        Program::settle();
        // Fetched again, since the page is looked up afresh after the switch and the earlier
        // pointer is not relied on.
        page = qobject_cast<J1939SignalForm*>(program.showPage(QStringLiteral("J1939 Signal Definition")));
        QVERIFY(page);
        QCOMPARE(page->currentLine(), quint8(1));
        QCOMPARE(page->shownPgn(), J1939SignalForm::NoPgn);
    }

    // Removing a data element is an undo step; undo brings it back into the
    // table while the page keeps its CAN-ID.
    void rawCanElementRemovalUndoesInPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("canids.pxap"));
        {
            ObjectDataBase db;
            ProjectBuilder project(db);
            project.line(0, LineKind::RawCan)
                .canId(0, Tx, 0x100, QStringLiteral("Other"), {TestSpn::variable(1, 5, "o")})
                .canId(0, Tx, 0x123, QStringLiteral("Status"),
                       {TestSpn::variable(1, 5, "a").named("A"), TestSpn::variable(2, 5, "b").named("B"),
                        TestSpn::variable(3, 5, "c").named("C")});
            QVERIFY2(project.ok(), qPrintable(project.error()));
            QVERIFY(db.saveDatabase(path));
        }
        Program program;
        program.window->openProject(path);
        program.window->show();
        Program::settle();
        auto* page = qobject_cast<CANSignalForm*>(program.showPage(QStringLiteral("CAN ID Database")));
        QVERIFY(page);
        QTreeWidget* tree = page->form()->treeWidget;
        QTableWidget* table = page->form()->tableDataElement;
        page->transmitRoot()->setExpanded(true);
        tree->setCurrentItem(page->canIdItem(Tx, 0x123));
        page->on_treeWidget_itemClicked(page->canIdItem(Tx, 0x123), 0);
        QCOMPARE(page->shownCanId(), 0x123u);
        const auto tableNames = [table] {
            QStringList names;
            // A cell without an item counts as an empty name, so a row that was not filled shows
            // up in the comparison.
            for (int row = 0; row < table->rowCount(); ++row)
                names << (table->item(row, CANSignalForm::NameColumn) ? table->item(row, CANSignalForm::NameColumn)->text()
                                                                      : QString());
            return names;
        };
        QCOMPARE(tableNames(), (QStringList{"A", "B", "C"}));

        UndoManager* undo = program.window->undoManager();
        // Makes "B" the current element; the action has no other hint which row it should remove.
        table->setCurrentCell(1, CANSignalForm::NameColumn);
        QAction* remove = nullptr;
        for (QAction* action : page->elementMenuActions()) {
            if (action->text() == QLatin1String("Remove Signal"))
                remove = action;
        }
        QVERIFY(remove);
        remove->trigger();
        Program::settle();
        QCOMPARE(program.database.getDataElements(0, 0x123, Tx).size(), 2);
        QCOMPARE(tableNames(), (QStringList{"A", "C"}));
        QTRY_VERIFY_WITH_TIMEOUT(undo->canUndo(), 5000);
        program.window->on_actionUndo_triggered();
        Program::settle();
        QCOMPARE(program.database.getDataElements(0, 0x123, Tx).size(), 3);
        // The identifier and the direction are both checked, since an entry in the tree is found
        // by the two together.
        QCOMPARE(page->shownCanId(), 0x123u);
        QCOMPARE(page->shownDirection(), Tx);
        QCOMPARE(tableNames(), (QStringList{"A", "B", "C"}));
        QCOMPARE(tree->currentItem(), page->canIdItem(Tx, 0x123));
        // Showing the CAN-ID again writes nothing: redo stays possible.
        page->saveData();
        QTest::qWait(700);
        QVERIFY(undo->canRedo());
    }

    // An edit on one line leaves what the lines after it read, also where
    // the stored list ends at the line edited (one element for every line,
    // or a setting no line has yet).
    void anEditLeavesTheLinesAfterIt_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("table");  // G or J
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("line");
        QTest::addColumn<QStringList>("expected");  // per line after the edit
        QTest::newRow("receive buffer of every line") << "Common Settings" << "G" << "receivebuffersize" << "10" << 0
                                                      << QStringList{"20", "10", "10"};
        // Nothing is stored to begin with. Setting the middle line to 1 must leave the lines on
        // both sides reading as empty, not as 0 and not as 1.
        QTest::newRow("UDS server active on the middle line") << "Common Settings" << "G" << "uds_server_active"
                                                               << QString() << 1 << QStringList{"", "1", ""};
        QTest::newRow("start address of every line") << "J1939 Configuration" << "J" << "startaddress" << "0x80" << 0
                                                      << QStringList{"20", "0x80", "0x80"};
    }
    // Types the edited line's entry of the expected list into the page, saves, and reads all three
    // lines from the file.
    void anEditLeavesTheLinesAfterIt()
    {
        QFETCH(QString, title);
        QFETCH(QString, table);
        QFETCH(QString, item);
        QFETCH(QString, stored);
        QFETCH(int, line);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("three.pxap"));
        {
            ObjectDataBase db;
            ProjectBuilder project(db);
            project.line(0, LineKind::J1939).line(1, LineKind::J1939).line(2, LineKind::J1939)
                .general("receivebuffersize", "10,10,10")
                .general("transmitbuffersize", "10,10,10")
                .general("udsserver_supported", "1");
            // Comes after the values set above and replaces them, so the receive buffer row starts
            // from a single "10" and not from "10,10,10". An empty text leaves the setting out of
            // the project altogether.
            if (!stored.isEmpty())
                table == "G" ? project.general(item, stored) : project.j1939(item, stored);
            QVERIFY2(project.ok(), qPrintable(project.error()));
            QVERIFY(db.saveDatabase(path));
        }
        Program program;
        program.window->openProject(path);
        Program::settle();
        program.selectLine(quint8(line));
        QWidget* page = program.showPage(title);
        QVERIFY(page);
        if (auto* common = qobject_cast<GeneralSettingsForm3*>(page)) {
            if (item == QLatin1String("uds_server_active")) {
                QTableWidget* uds = common->tblUDSline;
                QWidget* cell = uds->cellWidget(0, SettingsTable::valueColumn(uds));
                // The cell's widget can be the check box itself or a container around it, so both
                // are tried.
                auto* box = cell ? (qobject_cast<QCheckBox*>(cell) ? qobject_cast<QCheckBox*>(cell) : cell->findChild<QCheckBox*>())
                                 : nullptr;
                QVERIFY(box);
                // The setting is not stored yet, so a single click has to turn it on, which is
                // saved as 1.
                box->click();
            } else {
                settingCell(common->tblCommonLine, 0)->setText(expected.at(line));
            }
        } else {
            auto* j1939 = qobject_cast<J1939SettingsForm*>(page);
            QVERIFY(j1939);
            j1939->tableWidget->item(0, 0)->setText(expected.at(line));
        }
        program.save();
        Program::settle();
        QVERIFY(!program.window->isModified());
        program.window.reset();

        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(path, true));
        QStringList read;
        // Read line by line through the getters the program offers, so the test fixes what each
        // line reads and not how the list is written.
        for (quint8 each = 0; each < 3; ++each)
            read << (table == "G" ? saved.getGeneralSettingForLine(item, each) : saved.getJ1939SettingForLine(item, each));
        QCOMPARE(read, expected);
    }

    // Clicking a second device stores the first one's attributes and keeps
    // the second selected, so that Delete deletes it.
    void energyBusSecondDeviceStaysSelected()
    {
        // Set before the databases and the window are created; cleanup() puts the usual name back.
        QCoreApplication::setApplicationName(QStringLiteral("EnergyBus Quorrel"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("devices.pxap"));
        {
            ObjectDataBase db;
            QVERIFY(db.createNewDataBase());
            QVERIFY(db.addNode(0, PxaMainWindow::defaultNodeRecord()));
            db.setLineType(0, LineType::CANopen);
            db.setEnergyBusSetting("device_cnt", "3");
            db.setEnergyBusSetting("device_1", "1 Battery");
            db.setEnergyBusSetting("device_2", "2 Battery");
            db.setEnergyBusSetting("device_3", "3 Display");
            QVERIFY(db.saveDatabase(path));
        }
        Program program;
        program.window->openProject(path);
        Program::settle();
        auto* page = qobject_cast<EBQuorrel*>(program.showPage(QStringLiteral("EnergyBus Device Settings")));
        QVERIFY(page);
        QTreeWidget* devices = page->form()->trDevices;
        clickItem(devices, devices->topLevelItem(0));
        // The change is made in the table only; what stores it is the click on the next device
        // below.
        qobject_cast<QComboBox*>(page->form()->tbVirtualConfig->cellWidget(0, 1))->setCurrentIndex(1);
        clickItem(devices, devices->topLevelItem(1));
        Program::settle();
        QCOMPARE(program.database.getEnergyBusSetting("bat_1_req_lim_support"), QStringLiteral("1"));
        QVERIFY(devices->currentItem());
        // Storing the first device's attributes must not take the selection back to it. If it did,
        // the Delete below would remove device 1.
        QCOMPARE(devices->currentItem()->text(0), QStringLiteral("2 Battery"));
        page->form()->btnDelete->click();
        Program::settle();
        QCOMPARE(program.database.getEnergyBusSetting("device_cnt"), QStringLiteral("2"));
        QCOMPARE(program.database.getEnergyBusSetting("device_1"), QStringLiteral("1 Battery"));
        // Deleting the second of three devices closes the gap: "3 Display" moves up and becomes "2
        // Display", the first entry stays as it is, and the count goes from 3 to 2.
        QCOMPARE(program.database.getEnergyBusSetting("device_2"), QStringLiteral("2 Display"));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code is included below, after the definition it needs.
QTEST_MAIN(TestLinePages)
#include "tst_linepages.moc"
