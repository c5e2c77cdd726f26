// EBQuorrel: Apply builds the EnergyBus object dictionary of line 0 in a
// working database, shows it beside the project in the comparison wizard
// and hands it to the project when the user accepts. Until then the project
// is not written.

#include "energybus/ebdevicekinds.h"
#include "energybus/ebquorrel.h"
#include "energybus/ebtemplateaccess.h"

#include "cohelper.h"
#include "compare/projectdiffdialog.h"
#include "ctext.h"
#include "dialogrunner.h"
#include "helper.h"
#include "settingkeys.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>

using namespace EBTemplate;

namespace {

// One path shared by all pages, created on the first call. It is returned by reference so that
// setTemplatePath() can write it; an empty path stands for the default location.
QString& ebTemplatePathSetting()
{
    static QString path;
    return path;
}

// The sub-index offsets of the kinds, which every apply makes anew.
void ebRemoveOffsets(ObjectDataBase* db)
{
    for (const char* key : {"bat", "ebc", "vc", "lmd", "sec", "mcu", "hmi", "manup", "manua"}) {
        db->removeEnergyBusSetting(QStringLiteral("int_offset_%1").arg(QLatin1String(key)));
        db->removeEnergyBusSetting(QStringLiteral("ext_start_pos_%1").arg(QLatin1String(key)));
    }
}

// The template's placeholders of every sub-object of line 0 replaced.
void ebSubstituteAll(ObjectDataBase* working)
{
    // Starts at 0x1000, above the data type area of a CANopen dictionary. Each sub-object is read,
    // changed and written back under its own index; one that cannot be read is passed over.
    for (quint16 index : working->getIndices(0, 0x1000, 0xFFFF)) {
        for (quint8 sub : working->getSubIndices(0, index, 0)) {
            ObjectDataBase::SUBINDEX_DATA_T data;
            if (!working->getSubIndexData(0, index, sub, data))
                continue;
            substitute(data, index, sub);
            working->addSubIndex(0, index, sub, data);
        }
    }
}

// Sub-index 0 of every array and record of line 0 (but the error history
// and the RPDO mappings) holds the number of its last sub-index.
void ebWriteSubIndexCounts(ObjectDataBase* working)
{
    for (quint16 index : working->getIndices(0, 0x1000, 0xFFFF)) {
        // In these objects sub-index 0 counts recorded errors or the mapped objects in use, which
        // need not equal the last sub-index present.
        if (index == 0x1003 || (index >= 0x1600 && index <= 0x17FF))
            continue;
        ObjectDataBase::INDEX_DATA_T record;
        const QList<quint8> subs = working->getSubIndices(0, index, 0);
        if (subs.isEmpty() || !working->getIndexData(0, index, record)
            || (record.objecttype != CANopen::Array && record.objecttype != CANopen::Record))
            continue;
        // Takes the last sub-index, not the length of the list: sub-indices 0, 1, 2 and 5 give
        // "5". The test for an empty list above is needed for last().
        working->setSubIndexValue(0, index, 0, QString::number(subs.last()));
    }
}

// A row without a box counts as no, and so does a box without a selection, whose current text is
// empty.
bool ebShowsYes(QTableWidget* table, int row)
{
    auto* box = qobject_cast<QComboBox*>(table->cellWidget(row, 1));
    return box && box->currentText() == QLatin1String("yes");
}

} // namespace

// The default is found beside the program, whatever the current working directory is.
QString EBQuorrel::templatePath()
{
    const QString& set = ebTemplatePathSetting();
    return set.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/data/p454_database.data") : set;
}

void EBQuorrel::setTemplatePath(const QString& path)
{
    ebTemplatePathSetting() = path;
}

// Returns the reason for refusing, or an empty text when the list passes. The count comes from the
// project's setting, while the entries come from the tree.
QString EBQuorrel::checkDeviceList(const QStringList& entries) const
{
    // The project's count and the kinds of the listed devices, as the
    // objects and the generated counts take them.
    const QString countText = mDatabase->getEnergyBusSetting(QStringLiteral("device_cnt")).trimmed();
    // An empty count stands for 0 and is tested first, because toInt() fails on an empty text.
    // "16" passes, "17" and "abc" are refused.
    bool ok = countText.isEmpty();
    const int count = ok ? 0 : countText.toInt(&ok, 10);
    if (!ok || count < 0 || count > EBDeviceKinds::kMaxDevices)
        return tr("Cannot apply configuration. The device count \"%1\" is not a number from 0 to %2.")
            .arg(countText)
            .arg(EBDeviceKinds::kMaxDevices);
    for (const QString& entry : entries) {
        if (!EBDeviceKinds::find(EBDeviceKinds::entryKind(entry)))
            return tr("Cannot apply configuration. The device \"%1\" is of no known kind.").arg(entry);
    }
    return QString();
}

// Applies only to a list with an EnergyBus Controller; other lists pass at once. The caller leaves
// the controller's security extension out of `entries`, since it is no device of its own in the
// network.
QString EBQuorrel::checkNetworkLimits(ObjectDataBase* target, const QStringList& entries) const
{
    const bool controller = std::any_of(entries.cbegin(), entries.cend(), [](const QString& entry) {
        return EBDeviceKinds::entryKind(entry) == QLatin1String("EnergyBus Controller");
    });
    if (!controller)
        return QString();
    for (const EBNetworkLimit& limit : EBDeviceKinds::networkLimits()) {
        const QString text = target->getEnergyBusSetting(QString::fromLatin1(limit.item)).trimmed();
        bool ok = text.isEmpty();
        // Base 0 accepts the notations of EBNumberValidator, so "0x10" is 16. An empty text means
        // not set and passes, although toInt() reports a failure for it.
        const int value = text.toInt(&ok, 0);
        if (!text.isEmpty() && (!ok || value < 0 || value > limit.maximum))
            return tr("Cannot apply configuration. \"%1\" must be a number from 0 to %2, not \"%3\".")
                .arg(tr(limit.label))
                .arg(limit.maximum)
                .arg(text);
    }
    // The external devices take the sub-indices 0x80 to 0xFE.
    QMap<QString, int> local;
    for (const QString& entry : entries)
        ++local[COHelper::convertEBType(EBDeviceKinds::entryKind(entry))];
    int external = 0;
    for (const char* key : {"bat", "hmi", "lmd", "mcu", "sec", "vc", "manup", "manua"}) {
        const int maximum =
            int(CText::toSigned(target->getEnergyBusSetting(QStringLiteral("ebc_max_%1_number").arg(QLatin1String(key)))));
        // A maximum includes the local devices of its kind: 4 with 1 local asks for 3 external
        // ones. A kind with more local devices than its maximum adds 0, so its surplus cannot hide
        // the need of another kind.
        external += qMax(0, maximum - local.value(QString::fromLatin1(key)));
    }
    // The range 0x80 to 0xFE has 127 places.
    if (external > 127)
        return tr("Cannot apply configuration. The network maxima ask for %1 external devices; the controller "
                  "handles at most 127.")
            .arg(external);
    return QString();
}

// Runs one apply: open the template, create the working database, build, compare, and take over if
// accepted. Both databases live on the stack and are declared before the dialog, so they outlast
// it while it refers to the working one.
void EBQuorrel::on_btnApply_clicked()
{
    if (!mDatabase || !qobject_cast<QComboBox*>(ui->tblConfig->cellWidget(0, 1)))
        return;

    ObjectDataBase templ;
    const QString path = templatePath();
    if (!QFileInfo(path).isFile() || !templ.openDataBase(path, true) || !templ.existsIndex(0, 0x1000)) {
        showWarning(tr("Cannot apply configuration. The EnergyBus template %1 cannot be opened.")
                        .arg(QDir::toNativeSeparators(path)));
        return;
    }
    ObjectDataBase working;
    if (!working.createNewDataBase()) {
        showWarning(tr("Cannot apply configuration. The working database cannot be created: %1")
                        .arg(working.getLastError()));
        return;
    }

    // Keeps updateData() from rebuilding the tree during processEvents() and the build, which
    // reads its entries. The result is held in `built` so that flag and cursor are restored before
    // either outcome is handled.
    mListReady = false;
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    QString refusal;
    const bool built = buildWorkingDatabase(&working, &templ, &refusal);
    mListReady = true;
    unsetCursor();
    QCoreApplication::processEvents();
    if (!built) {
        showWarning(refusal);
        return;
    }
    if (!mBuildNotes.isEmpty())
        showWarning(mBuildNotes.join(QLatin1Char('\n')));

    ProjectDiffDialog dialog;
    dialog.setReferenceDatabase(&working);
    dialog.setDatabase(mDatabase);
    dialog.setWizardMode(true);
    dialog.removeJ1939Tabs();
    dialog.removeRawCanTab();
    if (mLocalDevCount.value("manup") > 0 || mLocalDevCount.value("manua") > 0)
        dialog.mFilterTpdoObjects = true;
    dialog.compareObjects();
    // 1 is QDialog::Accepted. After any other result nothing is taken over, so a pending mark
    // stays and the button goes on blinking.
    if (DialogRunner::exec(&dialog) == 1)
        takeOver(&working, dialog.isExpertMode());
    QCoreApplication::processEvents();
}

// Fills `working` step by step; a false return leaves the reason in *refusal. The order matters:
// settings come before the checks that read them, device objects before the steps that change
// them, and the sub-index counts last.
bool EBQuorrel::buildWorkingDatabase(ObjectDataBase* working, ObjectDataBase* templ, QString* refusal)
{
    // These members outlive an apply, so what the previous one left must go before the build steps
    // add to them.
    mDeferredSettings.clear();
    mBuildError.clear();
    mBuildNotes.clear();
    for (const char* key : {"bat", "ebc", "vc", "lmd", "sec", "mcu", "hmi", "manup", "manua", "tool"})
        mLocalDevCount.insert(QString::fromLatin1(key), 0);

    const QStringList entries = writeDeviceSettings(working);
    *refusal = checkDeviceList(entries);
    if (!refusal->isEmpty())
        return false;
    // Taken from the boxes, not from the stored settings, so the build follows what the page
    // shows.
    const bool userChangeable = ebShowsYes(ui->tblConfig, 0);
    const bool manufacturer = ebShowsYes(ui->tblConfig, 1);
    const bool bootloader = ebShowsYes(ui->tblConfig, 2);
    working->setEnergyBusSetting(QStringLiteral("user_changeable"), userChangeable ? "1" : "0");
    working->setEnergyBusSetting(QStringLiteral("manufacturer_functionality"), manufacturer ? "1" : "0");
    working->setEnergyBusSetting(QStringLiteral("bootloader_support"), bootloader ? "1" : "0");

    const QStringList sorted = sortDevices(working, entries);
    QStringList numbered = sorted;
    // The position counts from 1, the list from 0. If the extension stayed in, it would count as a
    // local security device: a maximum of 2 would then ask for 1 external device, not 2.
    if (mSecurityExtensionPosition > 0)
        numbered.removeAt(mSecurityExtensionPosition - 1);
    *refusal = checkNetworkLimits(working, numbered);
    if (!refusal->isEmpty())
        return false;

    addDeviceObjects(working, templ, sorted);
    if (!mBuildError.isEmpty()) {
        *refusal = mBuildError;
        return false;
    }
    ebSubstituteAll(working);

    // The counts were zeroed above and are filled while the device objects are added, so this
    // check cannot come earlier.
    const bool controller = mLocalDevCount.value("ebc") != 0;
    if (controller && mLocalDevCount.value("sec") == 0 && mSecurityExtensionPosition < 0
        && quint8(working->getEnergyBusSetting(QStringLiteral("ebc_max_sec_number")).toInt(nullptr, 10)) != 0) {
        *refusal = tr("Cannot apply configuration. Add a security extension to the EBC in order to use security "
                      "devices in the network.");
        return false;
    }

    nameDeviceSubIndices(working, templ, int(entries.size()));
    writeDeviceType(working, userChangeable, manufacturer);
    // Object 0x1F51 is present only with bootloader support; without it, a copy brought in by an
    // earlier step is removed.
    if (bootloader)
        working->copyIndexFrom(templ, 0, 0x1F51, 0, 0x1F51, true);
    else
        working->deleteIndex(0, 0x1F51, false);
    // Has to follow the last step that adds or removes sub-indices, or the counts would be out of
    // date.
    ebWriteSubIndexCounts(working);
    return true;
}

QStringList EBQuorrel::writeDeviceSettings(ObjectDataBase* working)
{
    // The project's settings with the shown attributes; offsets of an
    // earlier apply are made anew.
    for (const QString& item : mDatabase->getEnergyBusSettingItems())
        working->setEnergyBusSetting(item, mDatabase->getEnergyBusSetting(item));
    // Comes after the copy loop, which would otherwise put the stored values over the edits still
    // in the attribute table.
    saveShownDevice(working);
    ebRemoveOffsets(working);
    const int devices = ui->trDevices->topLevelItemCount();
    // Count and entries are written from the tree, replacing those copied from the project.
    working->setEnergyBusSetting(QStringLiteral("device_cnt"), QString::number(devices));
    QStringList entries;
    for (int i = 1; i <= devices; ++i) {
        entries << ui->trDevices->topLevelItem(i - 1)->text(0);
        working->setEnergyBusSetting(QStringLiteral("device_%1").arg(i), entries.last());
    }
    return entries;
}

// Returns the entries in virtual device number order and sets mSecurityExtensionPosition, the
// extension's place in that order counted from 1, or -1 without one. From "1 Security
// Device/Extension" and "2 EnergyBus Controller" the controller comes first, so the position is 2,
// while the setting read is still "sec_1_kind".
QStringList EBQuorrel::sortDevices(ObjectDataBase* working, const QStringList& entries)
{
    // The security device in the list that serves as the controller's
    // extension gets no virtual device number.
    int securityPlace = 0;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).contains(QLatin1String("security dev"), Qt::CaseInsensitive))
            securityPlace = i + 1;
    }
    QStringList sorted = entries;
    // A stable sort keeps devices that compare equal in their list order.
    std::stable_sort(sorted.begin(), sorted.end(), &EBQuorrel::sortDeviceLessThan);
    mSecurityExtensionPosition = -1;
    for (int i = 0; i < sorted.size(); ++i) {
        if (EBDeviceKinds::entryKind(sorted.at(i)) != QLatin1String("Security Device/Extension"))
            continue;
        const int kind = working->getEnergyBusSetting(QStringLiteral("sec_%1_kind").arg(securityPlace)).toInt(nullptr, 10);
        // A missing setting also reads as 0, so a security device without a stored kind is taken
        // as the extension.
        if (quint8(kind) == 0)
            mSecurityExtensionPosition = qint8(i + 1);
        break;
    }
    return sorted;
}

void EBQuorrel::addDeviceObjects(ObjectDataBase* working, ObjectDataBase* templ, const QStringList& sorted)
{
    const int devices = int(sorted.size());
    addCommonObjects(working, templ);
    // One slot more than devices, so that a device number is the index itself; slot 0 stays empty,
    // and with a skipped extension so does the last.
    mVdnDeviceList = QStringList(devices + 1, QString());
    quint8 position = 1;
    // The position does not advance on a skip, so the numbers have no gap: controller, extension
    // and a third device get 1, none and 2. The next entry therefore meets the same position
    // again, and this flag keeps it from being skipped too.
    bool skipped = false;
    for (const QString& entry : sorted) {
        if (!skipped && mSecurityExtensionPosition > 0 && mSecurityExtensionPosition == position) {
            qDebug() << "skip security extension at pos" << position << "mSecurityExtensionPosition == "
                     << mSecurityExtensionPosition;
            skipped = true;
            continue;
        }
        const QString kind = EBDeviceKinds::entryKind(entry);
        addVDNObjects(working, templ, kind, position);
        qDebug() << "addVDNObjects(, .," << kind << "at " << position;
        mVdnDeviceList[position] = entry;
        ++position;
    }
    const int security = mLocalDevCount.value("sec");
    if (mSecurityExtensionPosition > 0 || security > 0) {
        // With three entries, one of them the skipped extension, the devices hold numbers 1 and 2,
        // and 3 is passed if no security device was counted; with a counted one, 4 is passed.
        addSecExtension(working, templ, quint8(security != 0 ? devices + 1 : devices));
        qDebug() << "addSecExtension";
    }
    if (mLocalDevCount.value("ebc") != 0)
        addEBCObjects(working, templ);
}

// In a per-device object, sub-index s belongs to virtual device number s. Slots without a device
// and sub-indices that do not exist are passed over, so nothing new is created.
void EBQuorrel::nameDeviceSubIndices(ObjectDataBase* working, ObjectDataBase* templ, int devices) const
{
    for (const QString& deviceClass : {QString(), QStringLiteral("act"), QStringLiteral("sec")}) {
        for (quint16 index : classObjects(templ, deviceClass)) {
            if (!isPerDevice(working, index))
                continue;
            for (int s = 1; s <= devices; ++s) {
                ObjectDataBase::SUBINDEX_DATA_T data;
                if (mVdnDeviceList.value(s).isEmpty() || !working->getSubIndexData(0, index, quint8(s), data))
                    continue;
                // Only the kind is used, because the number in the entry is the one from the list
                // and may differ from s.
                data.name = EBDeviceKinds::entryKind(mVdnDeviceList.at(s)).trimmed();
                working->addSubIndex(0, index, quint8(s), data);
            }
        }
    }
}

// Each flag is a separate bit added at most once, so the sums act like a bitwise or. A
// user-changeable controller without manufacturer functionality gives 0x1C6 + 0x10000 + 0x1000000
// + 0x2000000 = 0x030101C6; the low word 0x01C6 is 454, the profile number.
void EBQuorrel::writeDeviceType(ObjectDataBase* working, bool userChangeable, bool manufacturer) const
{
    const bool controller = mLocalDevCount.value("ebc") != 0;
    quint32 deviceType = 0x000001C6;
    if (controller)
        deviceType += 0x00010000;
    if (controller || mLocalDevCount.value("bat") > 0 || mLocalDevCount.value("mcu") > 0
        || mLocalDevCount.value("manua") != 0)
        deviceType += 0x01000000;
    if (userChangeable)
        deviceType += 0x02000000;
    if (manufacturer)
        deviceType += 0x04000000;
    // Reads the whole record first, so that only its default value changes.
    ObjectDataBase::SUBINDEX_DATA_T type = readSub(working, 0x1000, 0);
    type.defaultvalue = hex(deviceType, 8);
    working->addSubIndex(0, 0x1000, 0, type);
}

// Writes an accepted build into the project. The shown attributes are saved here as well, since
// the build put them only into the working database.
void EBQuorrel::takeOver(ObjectDataBase* working, bool expertMode)
{
    saveShownDevice(mDatabase);
    ebRemoveOffsets(mDatabase);
    const QString marker = QString::fromLatin1(SettingKeys::modificationWithoutApply);
    // Cleared on both sides, so the working database does not carry a set mark into the project.
    working->setEnergyBusSetting(marker, QStringLiteral("0"));
    mDatabase->setEnergyBusSetting(marker, QStringLiteral("0"));
    // In expert mode the copy of the whole device is left out; the settings below are written
    // either way.
    if (!expertMode)
        mDatabase->takeOverEnergyBusDevice(working, 0);
    // Collected during the build and written only now, so a refused or cancelled apply leaves them
    // out of the project.
    for (const DeferredSetting& setting : qAsConst(mDeferredSettings)) {
        if (setting.description)
            mDatabase->setDescriptionSetting(setting.item, setting.value);
        else
            mDatabase->setGeneralSetting(setting.item, setting.value);
    }
    mDatabase->setGeneralSetting(QStringLiteral("lss_supported"), QStringLiteral("1"));
    mDatabase->setDescriptionSetting(QStringLiteral("LSS_Supported"), QStringLiteral("1"));
    // A controller makes the device NMT master. Otherwise an empty node ID becomes 255, the value
    // CANopen uses for an unconfigured node; an ID already set is kept.
    if (mLocalDevCount.value("ebc") != 0)
        mDatabase->setGeneralSetting(QStringLiteral("nmtmaster"), QStringLiteral("1"));
    else if (mDatabase->getGeneralSetting(QStringLiteral("co_node_id")).isEmpty())
        mDatabase->setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("255"));
}
