/*
 * Builds an EnergyBus page without a main window for tests: settings given as text are parsed,
 * written into a new project database and then loaded by the page through a DatabaseReloaded
 * change. Tests read the device list back from the page's tree and simulate clicks on it, while
 * chooseDevice answers the device selection dialog.
 */
#pragma once

#include "energybus/ebdeviceselectiondialog.h"
#include "energybus/ebquorrel.h"
#include "guitestsupport.h"
#include "objectdatabase.h"
#include "shell/pxamainwindow.h"

#include <QComboBox>
#include <QMap>
#include <QStringList>
#include <QTreeWidget>

#include <memory>

// A fresh project with line 0 and the EnergyBus page on it; settings are
// "item=value" texts written into EnergyBusSettings before the page loads.
namespace ebfixture {

using Items = QMap<QString, QString>;

// The application as `ozl --edition=energybus` names it.
inline void setUpEnergyBusApplication()
{
    setUpGuiTestApplication({QStringLiteral("ozl"), QStringLiteral("--edition=energybus")});
}

inline Items parseItems(const QStringList& settings)
{
    Items items;
    for (const QString& setting : settings) {
        // The text splits at its first equals sign, so a value may contain further ones: "a=b=c"
        // gives item "a" the value "b=c".
        const int equals = setting.indexOf(QLatin1Char('='));
        items.insert(setting.left(equals), setting.mid(equals + 1));
    }
    return items;
}

inline Items energyBusItems(ObjectDataBase& db)
{
    Items items;
    for (const QString& item : db.getEnergyBusSettingItems())
        items.insert(item, db.getEnergyBusSetting(item));
    return items;
}

// A device list "1 EnergyBus Controller", ... as device_cnt and device_%1.
inline QStringList deviceList(const QStringList& entries)
{
    QStringList settings{QStringLiteral("device_cnt=%1").arg(entries.size())};
    // Device items count from 1, so entry 0 becomes device_1.
    for (int i = 0; i < entries.size(); ++i)
        settings << QStringLiteral("device_%1=%2").arg(i + 1).arg(entries.at(i));
    return settings;
}

struct PageFixture
{
    ObjectDataBase db;
    // Declared after db and so destroyed before it, because the page is given a pointer to db.
    std::unique_ptr<EBQuorrel> page;

    explicit PageFixture(const QStringList& settings = {})
    {
        db.createNewDataBase();
        db.addNode(0, PxaMainWindow::defaultNodeRecord());
        const Items items = parseItems(settings);
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            db.setEnergyBusSetting(it.key(), it.value());
        page = std::make_unique<EBQuorrel>();
        page->setDatabase(&db);
        reload();
    }

    void reload()
    {
        ObjectDataBase::ChangeSet change;
        change.type = ObjectDataBase::DatabaseReloaded;
        page->updateData(change);
    }

    QTreeWidget* tree() const { return page->form()->trDevices; }

    QStringList entries() const
    {
        QStringList texts;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            texts << tree()->topLevelItem(i)->text(0);
        return texts;
    }

    // Numbers count from 1 as in the device_ items; a number past the list gives a null item.
    QTreeWidgetItem* device(int number) const { return tree()->topLevelItem(number - 1); }
    void click(int number) { page->on_trDevices_itemClicked(device(number), 0); }
};

// Answers the device selection with `kind` (an empty kind cancels it).
inline int chooseDevice(QDialog* dialog, const QString& kind)
{
    auto* selection = qobject_cast<EBDeviceSelectionDialog*>(dialog);
    if (!selection || kind.isEmpty())
        return QDialog::Rejected;
    selection->comboBox->setCurrentText(kind);
    // A combo box that is not editable keeps its old choice when the text is not in its list, so
    // an unknown kind is caught here and cancels the dialog.
    if (selection->comboBox->currentText() != kind)
        return QDialog::Rejected;
    selection->accept();
    return QDialog::Accepted;
}

} // namespace ebfixture
