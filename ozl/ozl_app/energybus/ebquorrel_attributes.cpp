// EBQuorrel: the attribute table of the device last clicked.

#include "ctext.h"
#include "energybus/ebdevicekinds.h"
#include "energybus/ebnumberdelegate.h"
#include "energybus/ebquorrel.h"
#include "energybus/ebtemplateaccess.h"
#include "framework/focuschain.h"
#include "settingkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// The editor decides where a cell's value lives. Combo and Check cells hold a widget, Text cells a
// plain table item, so saveVirtualConf reads each kind back differently: the entry index, the
// typed text, or 1 and 0 for ticked and not ticked.
enum class EbEditor { Combo, Text, Check };

// One line of the attribute table. The position in the list is the table row, and both
// updateVirtualConf and saveVirtualConf build the list anew, so they agree on rows only as long as
// ebAttributeRows gives the same list for the same kind.
struct EbAttributeRow
{
    const char* label;
    EbEditor editor;
    const char* item;  // "%1": the device number
    // Combo boxes: their two entries; text cells: the largest count.
    const char* first = nullptr;
    const char* second = nullptr;
    int maximum = 0;
};

// The macro only marks the text for extraction. The translation is looked up by tr() in
// updateVirtualConf, so the context named here must stay EBQuorrel.
const char* const kEbNo = QT_TRANSLATE_NOOP("EBQuorrel", "no");
const char* const kEbYes = QT_TRANSLATE_NOOP("EBQuorrel", "yes");

// Gives the rows for a device kind, matched by its exact text. An empty list means that the kind
// has no attributes; the table is then left empty and nothing is saved.
QList<EbAttributeRow> ebAttributeRows(const QString& kind)
{
    if (kind == QLatin1String("Battery"))
        return {{QT_TRANSLATE_NOOP("EBQuorrel", "Request Limiting Support"), EbEditor::Combo, "bat_%1_req_lim_support",
                 kEbNo, kEbYes}};
    if (kind == QLatin1String("Motor Controller Unit"))
        return {{QT_TRANSLATE_NOOP("EBQuorrel", "Limiting Support"), EbEditor::Combo, "mcu_%1_lim_support", kEbNo,
                 kEbYes}};
    if (kind == QLatin1String("Security Device/Extension"))
        return {{QT_TRANSLATE_NOOP("EBQuorrel", "Kind of security function"), EbEditor::Combo, "sec_%1_kind",
                 QT_TRANSLATE_NOOP("EBQuorrel", "Extension"), QT_TRANSLATE_NOOP("EBQuorrel", "Device")}};
    if (kind != QLatin1String("EnergyBus Controller"))
        return {};
    QList<EbAttributeRow> rows = {
        {QT_TRANSLATE_NOOP("EBQuorrel", "EBC used in Charger"), EbEditor::Combo, "ebc_in_charger", kEbNo, kEbYes}};
    // The network limits become text rows between the two fixed controller rows, each with its own
    // largest count for the number delegate. Their items are used as they stand in the limits
    // table.
    for (const EBNetworkLimit& limit : EBDeviceKinds::networkLimits())
        rows.append({limit.label, EbEditor::Text, limit.item, nullptr, nullptr, limit.maximum});
    rows.append({QT_TRANSLATE_NOOP("EBQuorrel", "Service/Diagnostic tool (125) supported"), EbEditor::Check,
                 "ebc_tool_supported"});
    return rows;
}

// Puts the device number into the item name: "bat_%1_req_lim_support" with number 2 gives
// "bat_2_req_lim_support". Controller items such as "ebc_in_charger" have no place marker and are
// returned unchanged, since arg() would print a warning for them.
QString ebItemOf(const EbAttributeRow& row, quint8 number)
{
    const QString item = QString::fromLatin1(row.item);
    return item.contains(QLatin1String("%1")) ? item.arg(number) : item;
}

} // namespace

void EBQuorrel::on_trDevices_itemClicked(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column)
    if (!item)
        return;
    const QString entry = item->text(0);
    // Must come first: it reads the table and the current number and kind, which still belong to
    // the previously clicked device. The lines below replace all three.
    saveShownDevice(mDatabase);
    const int number = EBDeviceKinds::entryNumber(entry);
    const QString kind = EBDeviceKinds::entryKind(entry);
    // 255 stands for "no device shown", so usable numbers run from 1 to 254. An entry numbered 0
    // or 255 is therefore not saved later.
    mCurrentDeviceNumber = number > 0 && number < 255 ? quint8(number) : 255;
    updateVirtualConf(mCurrentDeviceNumber == 255 ? 0 : mCurrentDeviceNumber, kind);
    mCurrentDeviceKind = kind;
}

void EBQuorrel::saveShownDevice(ObjectDataBase* db)
{
    if (mCurrentDeviceNumber == 255)
        return;
    // Device numbers start at 1 and follow the order of the tree, so device 3 is the item at
    // position 2. A position outside the tree gives null and nothing is saved.
    QTreeWidgetItem* shown = ui->trDevices->topLevelItem(mCurrentDeviceNumber - 1);
    // The kind is compared as well, because another device may have taken this number since the
    // table was filled. Its settings must not receive the values shown.
    if (shown && EBDeviceKinds::entryKind(shown->text(0)) == mCurrentDeviceKind)
        saveVirtualConf(db, mCurrentDeviceNumber, mCurrentDeviceKind);
}

// Rebuilds the table from the stored settings. Edits not yet saved are lost here, which is why a
// click saves the shown device first.
void EBQuorrel::updateVirtualConf(quint8 number, const QString& kind)
{
    QTableWidget* table = ui->tbVirtualConfig;
    // The cast yields null both without a delegate and with one of another type, so the number
    // delegate is created once and reused on later calls.
    if (!qobject_cast<EBNumberDelegate*>(table->itemDelegateForColumn(1)))
        table->setItemDelegateForColumn(1, new EBNumberDelegate(table));
    table->clearContents();
    table->setRowCount(0);
    const QList<EbAttributeRow> rows = ebAttributeRows(kind);
    if (rows.isEmpty() || !mDatabase)
        return;
    table->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const EbAttributeRow& row = rows.at(r);
        auto* label = new QTableWidgetItem(tr(row.label));
        // Without the editable flag the label column cannot be changed by the user.
        label->setFlags(Qt::ItemIsEnabled);
        table->setItem(r, 0, label);
        const QString stored = mDatabase->getEnergyBusSetting(ebItemOf(row, number));
        switch (row.editor) {
        case EbEditor::Combo: {
            auto* box = new QComboBox(table);
            box->addItem(tr(row.first));
            box->addItem(tr(row.second));
            // An unset item reads as 0 and selects the first entry. A stored "-1" becomes 255
            // through the cast, which is past the two entries, so the box shows no selection.
            const int index = quint8(stored.toInt(nullptr, 10));
            box->setCurrentIndex(index < box->count() ? index : -1);
            // The table takes ownership of the widget and deletes it when the row goes, so no
            // pointer to it is kept.
            table->setCellWidget(r, 1, box);
            break;
        }
        case EbEditor::Text: {
            auto* cell = new QTableWidgetItem(stored);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
            // One delegate serves the whole column, so the limit travels with the cell.
            cell->setData(EBNumberDelegate::MaximumRole, row.maximum);
            table->setItem(r, 1, cell);
            break;
        }
        case EbEditor::Check: {
            auto* box = new QCheckBox(table);
            box->setChecked(stored.toInt(nullptr, 10) == 1);
            table->setCellWidget(r, 1, box);
            break;
        }
        }
    }
    // The labels are read in full; the values take the rest.
    table->resizeColumnToContents(0);
    FocusChain::followTable(table);
}

void EBQuorrel::saveVirtualConf(quint8 number, const QString& kind)
{
    saveVirtualConf(mDatabase, number, kind);
}

// Works in three steps: check that the table fits the kind, collect the values, then write. No
// setting is touched before all cells have been read.
void EBQuorrel::saveVirtualConf(ObjectDataBase* db, quint8 number, const QString& kind)
{
    qDebug() << "saveVirtualConf" << number << kind;
    if (!db)
        return;
    const QList<EbAttributeRow> rows = ebAttributeRows(kind);
    QTableWidget* table = ui->tbVirtualConfig;
    if (rows.isEmpty() || table->rowCount() != rows.size())
        return;
    // The table must hold the layout of `kind`, else nothing is written.
    for (int r = 0; r < rows.size(); ++r) {
        // Text and combo cells are dereferenced unchecked in the loop below, so a missing one must
        // end the save here.
        const bool present = rows.at(r).editor == EbEditor::Text ? table->item(r, 1) != nullptr
                             : rows.at(r).editor == EbEditor::Combo
                                 ? qobject_cast<QComboBox*>(table->cellWidget(r, 1)) != nullptr
                                 : true;
        if (!present)
            return;
    }
    QList<QPair<QString, QString>> values;
    bool changed = false;
    for (int r = 0; r < rows.size(); ++r) {
        const EbAttributeRow& row = rows.at(r);
        const QString item = ebItemOf(row, number);
        const QString stored = db->getEnergyBusSetting(item);
        QString value;
        switch (row.editor) {
        case EbEditor::Combo: {
            const int index = qobject_cast<QComboBox*>(table->cellWidget(r, 1))->currentIndex();
            changed |= CText::toSigned(stored) != index;
            value = QString::number(index);
            break;
        }
        case EbEditor::Text:
            value = table->item(r, 1)->text();
            changed |= stored != value;
            break;
        case EbEditor::Check: {
            auto* box = qobject_cast<QCheckBox*>(table->cellWidget(r, 1));
            const int ticked = box && box->isChecked() ? 1 : 0;
            changed |= CText::toSigned(stored) != ticked;
            value = QString::number(ticked);
            break;
        }
        }
        values.append({item, value});
    }
    // The mark is set only when a cell differs from its stored value. The values themselves are
    // written in either case.
    if (changed)
        db->setEnergyBusSetting(QString::fromLatin1(SettingKeys::modificationWithoutApply), QStringLiteral("1"));
    for (const auto& value : qAsConst(values))
        db->setEnergyBusSetting(value.first, value.second);
}
