// EBQuorrel: the attribute table of the device last clicked.

#include "energybus/ebdevicekinds.h"
#include "energybus/ebnumberdelegate.h"
#include "energybus/ebquorrel.h"
#include "settingkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

enum class EbEditor { Combo, Text, Check };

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

const char* const kEbNo = QT_TRANSLATE_NOOP("EBQuorrel", "no");
const char* const kEbYes = QT_TRANSLATE_NOOP("EBQuorrel", "yes");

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
    // A network holds at most 126 devices beside the controller's node.
    return {
        {QT_TRANSLATE_NOOP("EBQuorrel", "EBC used in Charger"), EbEditor::Combo, "ebc_in_charger", kEbNo, kEbYes},
        {QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of devices in network"), EbEditor::Text, "ebc_max_dev_number",
         nullptr, nullptr, 126},
        {QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of batteries in network"), EbEditor::Text, "ebc_max_bat_number",
         nullptr, nullptr, 255},
        {QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of motor controllers in network"), EbEditor::Text,
         "ebc_max_mcu_number", nullptr, nullptr, 255},
        {QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of displays in network"), EbEditor::Text, "ebc_max_hmi_number",
         nullptr, nullptr, 255},
        {QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of load monitoring devices in network"), EbEditor::Text,
         "ebc_max_lmd_number", nullptr, nullptr, 255},
        {QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of security devices in network"), EbEditor::Text,
         "ebc_max_sec_number", nullptr, nullptr, 255},
        {QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of voltage converters in network"), EbEditor::Text,
         "ebc_max_vc_number", nullptr, nullptr, 255},
        {QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of manufacturer specific devices (passive) in network"),
         EbEditor::Text, "ebc_max_manup_number", nullptr, nullptr, 255},
        {QT_TRANSLATE_NOOP("EBQuorrel", "Max. number of manufacturer specific devices (active) in network"),
         EbEditor::Text, "ebc_max_manua_number", nullptr, nullptr, 255},
        {QT_TRANSLATE_NOOP("EBQuorrel", "Service/Diagnostic tool (125) supported"), EbEditor::Check,
         "ebc_tool_supported"},
    };
}

QString ebItemOf(const EbAttributeRow& row, quint8 number)
{
    const QString item = QString::fromLatin1(row.item);
    return item.contains(QLatin1String("%1")) ? item.arg(number) : item;
}

// A stored number as C writes it; empty or no number reads 0.
int ebStoredNumber(const QString& text)
{
    return text.toInt(nullptr, 0);
}

} // namespace

void EBQuorrel::on_trDevices_itemClicked(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column)
    if (!item)
        return;
    const QString entry = item->text(0);
    if (mCurrentDeviceNumber != 255) {
        QTreeWidgetItem* shown = ui->trDevices->topLevelItem(mCurrentDeviceNumber - 1);
        if (shown && EBDeviceKinds::entryKind(shown->text(0)) == mCurrentDeviceKind)
            saveVirtualConf(mCurrentDeviceNumber, mCurrentDeviceKind);
    }
    const int number = EBDeviceKinds::entryNumber(entry);
    const QString kind = EBDeviceKinds::entryKind(entry);
    mCurrentDeviceNumber = number > 0 && number < 255 ? quint8(number) : 255;
    updateVirtualConf(mCurrentDeviceNumber == 255 ? 0 : mCurrentDeviceNumber, kind);
    mCurrentDeviceKind = kind;
}

void EBQuorrel::updateVirtualConf(quint8 number, const QString& kind)
{
    QTableWidget* table = ui->tbVirtualConfig;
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
        label->setFlags(Qt::ItemIsEnabled);
        table->setItem(r, 0, label);
        const QString stored = mDatabase->getEnergyBusSetting(ebItemOf(row, number));
        switch (row.editor) {
        case EbEditor::Combo: {
            auto* box = new QComboBox(table);
            box->addItem(tr(row.first));
            box->addItem(tr(row.second));
            const int index = quint8(stored.toInt(nullptr, 10));
            box->setCurrentIndex(index < box->count() ? index : -1);
            table->setCellWidget(r, 1, box);
            break;
        }
        case EbEditor::Text: {
            auto* cell = new QTableWidgetItem(stored);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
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
}

void EBQuorrel::saveVirtualConf(quint8 number, const QString& kind)
{
    saveVirtualConf(mDatabase, number, kind);
}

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
            changed |= ebStoredNumber(stored) != index;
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
            changed |= ebStoredNumber(stored) != ticked;
            value = QString::number(ticked);
            break;
        }
        }
        values.append({item, value});
    }
    if (changed)
        db->setEnergyBusSetting(QString::fromLatin1(SettingKeys::modificationWithoutApply), QStringLiteral("1"));
    for (const auto& value : qAsConst(values))
        db->setEnergyBusSetting(value.first, value.second);
}
