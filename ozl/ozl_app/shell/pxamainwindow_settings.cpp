// The settings dialog of the window and the project items it edits.
#include "shell/pxamainwindow.h"

#include "settings/settingsdialog.h"
#include "dialogrunner.h"
#include "settingscatalogue.h"
#include "shell/pxamainwindowform.h"
#include "toolsettings.h"

#include <QSettings>

#include <utility>

namespace {
// The project items of the dialog, in the order they are read and written.
const std::pair<SettingsDialog::ProjectValue, const char*> kProjectItems[] = {
    {SettingsDialog::PostGenEnabled, "postGenEnabled"}, {SettingsDialog::PostGenCommand, "postgencmd"},
    {SettingsDialog::PostGenArguments, "postgencmdargs"}, {SettingsDialog::PostGenWait, "postGenWait"},
    {SettingsDialog::GenerateML, "generateML"},         {SettingsDialog::DisableDocu, "disableDocu"},
    {SettingsDialog::StackPath, "costackpath"},
};

QString itemText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

bool isFlagItem(SettingsDialog::ProjectValue id)
{
    return id == SettingsDialog::PostGenEnabled || id == SettingsDialog::PostGenWait || id == SettingsDialog::GenerateML
        || id == SettingsDialog::DisableDocu;
}

// A flag item as post-generation and the generators read it.
bool itemFlag(ObjectDataBase* db, const char* item)
{
    const QString name = QLatin1String(item);
    return SettingsCatalogue::isOn(SettingsCatalogue::Table::Misc, name, db->getMiscSetting(name));
}
}  // namespace

void PxaMainWindow::on_actionSettings_triggered()
{
    SettingsDialog dialog(this, mJ1939Edition);
    if (mDatabase) {
        for (const auto& [id, item] : kProjectItems) {
            dialog.setValue(id, isFlagItem(id) ? QVariant(itemFlag(mDatabase, item))
                                               : QVariant(mDatabase->getMiscSetting(QLatin1String(item))));
        }
    }
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;

    QStringList dropped;
    if (mDatabase) {
        for (const auto& [id, item] : kProjectItems) {
            const QString name = QLatin1String(item);
            const QVariant value = dialog.getValue(id);
            // Unchanged items are not written (an absent flag equals an unticked one).
            if (isFlagItem(id) ? itemFlag(mDatabase, item) == value.toBool()
                               : mDatabase->getMiscSetting(name) == value.toString())
                continue;
            const QString text = itemText(value);
            if (!mDatabase->setMiscSetting(name, text))
                dropped << name;
        }
    }
    QSettings settings = ToolSettings::settings();
    ui->actionProjecttransformer->setVisible(settings.value(QStringLiteral("General/metadata"), false).toBool());
    // The database refuses writes while a generation or import holds it.
    if (!dropped.isEmpty())
        warn(tr("The project is busy; these project settings were not stored: %1").arg(dropped.join(QStringLiteral(", "))));
}
