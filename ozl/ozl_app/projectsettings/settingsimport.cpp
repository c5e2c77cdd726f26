/*
 * Copies selected settings from another project file, which is opened as a second, temporary
 * database that lives only for the call.
 */
#include "projectsettings/settingsimport.h"

#include "framework/filedialogs.h"
#include "guihelper.h"
#include "objectdatabase.h"
#include "toolsettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace {

// A free function has no tr() of its own, so the context is named here.
QString settingsImportTr(const char* text)
{
    return QCoreApplication::translate("SettingsImport", text);
}

} // namespace

bool importGeneralSettings(QWidget* parent, ObjectDataBase* database, const QStringList& items)
{
    if (!database)
        return false;
    QSettings settings = ToolSettings::settings();
    const QString last = settings.value(QStringLiteral("General/importpath"), QStringLiteral(".")).toString();
    const QString path = FileDialogs::getOpenFileName(parent, settingsImportTr("Select project file"),
                                                      QFileInfo(last).absolutePath(), settingsImportTr("Project Files (*.pxap)"));
    if (path.isEmpty())
        return false;

    ObjectDataBase source(nullptr);
    if (!source.openDataBase(path, true)) {
        GuiHelper::showMessageBox(parent, settingsImportTr("Import Settings"),
                                  settingsImportTr("The file %1 cannot be opened as a project.").arg(QFileInfo(path).fileName()),
                                  QString(), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    // Reached only after the file was opened, so a cancelled or failed import has not touched the
    // database.
    for (const QString& item : items)
        database->setGeneralSetting(item, source.getGeneralSetting(item));
    // Stored last, so only a successful import moves the start folder: after /work/a/b.pxap the
    // next dialog opens in /work/a.
    settings.setValue(QStringLiteral("General/importpath"), QFileInfo(path).absoluteFilePath());
    return true;
}
