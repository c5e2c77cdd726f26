/*
 * Finds the template projects and opens one as the source from which objects are copied into a
 * line of the target project. The folder is one setting shared by the whole process, and copyTo
 * returns false until open has succeeded.
 */
#include "masks/servicetemplate.h"

#include "guihelper.h"
#include "objectdatabase.h"
#include "templatedatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Defined here because the unique_ptr member needs the complete ObjectDataBase to delete it, and
// the header only declares that class.
ServiceTemplate::ServiceTemplate() = default;
ServiceTemplate::~ServiceTemplate() = default;

namespace {

QString& folderSetting()
{
    static QString folder;
    return folder;
}

}  // namespace

QString ServiceTemplate::folder()
{
    const QString& set = folderSetting();
    return set.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/data") : set;
}

void ServiceTemplate::setFolder(const QString& folder)
{
    folderSetting() = folder;
}

QString ServiceTemplate::servicesPath()
{
    return folder() + QStringLiteral("/objects.data");
}

QString ServiceTemplate::newProjectPath()
{
    return folder() + QStringLiteral("/mt.data");
}

bool ServiceTemplate::open(const QString& path, QWidget* messageParent)
{
    mDatabase = std::make_unique<ObjectDataBase>();
    if (QFileInfo(path).isFile() && QFileInfo(path).isReadable() && openTemplateDataBase(mDatabase.get(), path))
        return true;
    // Dropping the database makes database() return null after a failure, so no partly opened
    // template can be used.
    mDatabase.reset();
    GuiHelper::showMessageBox(
        messageParent, QCoreApplication::applicationName(),
        QCoreApplication::translate("ServiceTemplate",
                                    "The service template %1 cannot be opened. No object was added.")
            .arg(QDir::toNativeSeparators(path)),
        QString(), QMessageBox::Ok, QMessageBox::Warning);
    return false;
}

bool ServiceTemplate::copyTo(ObjectDataBase* target, quint8 line, quint16 from, quint16 to) const
{
    return mDatabase && target && target->copyIndexFrom(mDatabase.get(), 0, from, line, to, true);
}
