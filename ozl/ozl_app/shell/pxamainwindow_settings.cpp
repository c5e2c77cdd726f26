// The settings dialog of the window and the project items it edits.
#include "shell/pxamainwindow.h"

#include "settings/settingsdialog.h"
#include "dialogrunner.h"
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

// Texts convert to true unless empty, "0" or "false".
bool itemFlag(const QString& text)
{
    return QVariant(text).toBool();
}
}  // namespace

void PxaMainWindow::on_actionSettings_triggered()
{
    SettingsDialog dialog(this, mJ1939Edition);
    if (mDatabase) {
        for (const auto& [id, item] : kProjectItems) {
            const QString text = mDatabase->getMiscSetting(QLatin1String(item));
            const bool flag = id == SettingsDialog::PostGenEnabled || id == SettingsDialog::PostGenWait
                || id == SettingsDialog::GenerateML || id == SettingsDialog::DisableDocu;
            dialog.setValue(id, flag ? QVariant(itemFlag(text)) : QVariant(text));
        }
    }
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;

    QStringList dropped;
    if (mDatabase) {
        for (const auto& [id, item] : kProjectItems) {
            const QString name = QLatin1String(item);
            const QVariant value = dialog.getValue(id);
            const QString stored = mDatabase->getMiscSetting(name);
            // Unchanged items are not written (an absent flag equals an unticked one).
            if (value.typeId() == QMetaType::Bool ? itemFlag(stored) == value.toBool() : stored == value.toString())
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
