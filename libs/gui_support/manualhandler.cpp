/*
 * Builds a menu of the PDF manuals in a folder and opens the chosen one. getManualsMenu empties
 * and refills one lasting QMenu and stores each file's absolute path as the data of its action.
 * actionTriggered reads the path back from the sender and passes it to openManual, whose non-empty
 * result is sent on as manualNotOpened. A changed folder or leave-out list shows only after the
 * next getManualsMenu call.
 */
#include "manualhandler.h"

#include "urllauncher.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QUrl>

namespace {

// Several manuals share a title such as "Handbuch (de)", so a title does not identify a file; the
// path in the action's data does.
const QHash<QString, QString> manualTitles = {
    {QStringLiteral("erweiterung_08541_de"), QStringLiteral("Erweiterungshandbuch - Script (de)")},
    {QStringLiteral("manual_08541_de"), QStringLiteral("Handbuch (de)")},
    {QStringLiteral("manual_08541_en"), QStringLiteral("Manual (en)")},
    {QStringLiteral("vendor_erweiterung_08541_de"), QStringLiteral("Erweiterungshandbuch - Vendor (de)")},
    {QStringLiteral("vendor_erweiterung_08541_en"), QStringLiteral("Extension Manual - Vendor (en)")},
    {QStringLiteral("manual_06839_de"), QStringLiteral("Handbuch (de)")},
    {QStringLiteral("manual_06839_en"), QStringLiteral("Manual (en)")},
    {QStringLiteral("manual_05423_de"), QStringLiteral("Handbuch (de)")},
    {QStringLiteral("manual_05423_en"), QStringLiteral("Manual (en)")},
    {QStringLiteral("manual_07695_de"), QStringLiteral("Handbuch (de)")},
    {QStringLiteral("manual_07695_en"), QStringLiteral("Manual (en)")},
    {QStringLiteral("manual_08372_de"), QStringLiteral("Handbuch (de)")},
    {QStringLiteral("manual_08372_en"), QStringLiteral("Manual (en)")},
    {QStringLiteral("manual_07418_de"), QStringLiteral("Handbuch (de)")},
    {QStringLiteral("manual_07418_en"), QStringLiteral("Manual (en)")},
    {QStringLiteral("gox_script_api"), QStringLiteral("Script API (en)")},
    {QStringLiteral("manual_tql_02781_de"), QStringLiteral("Handbuch (de)")},
    {QStringLiteral("manual_tql_02781_en"), QStringLiteral("Manual (en)")},
};

} // namespace

ManualHandler::ManualHandler(QObject* parent)
    : QObject(parent)
    , mMenu(new QMenu(tr("Manuals")))
{
}

// The menu has no parent: a menu that shows it as its submenu does not own it.
ManualHandler::~ManualHandler()
{
    delete mMenu;
}

void ManualHandler::setManualsPath(const QString& path)
{
    mManualsPath = path;
}

void ManualHandler::setLeftOut(const QStringList& fileNames)
{
    mLeftOut = fileNames;
}

QString ManualHandler::manualTitle(const QString& baseName)
{
    return manualTitles.value(baseName, baseName);
}

// Each call deletes the actions of the one before, so callers must not hold on to them.
QMenu* ManualHandler::getManualsMenu()
{
    // The entries belong to the menu: they go with it or with the next rebuild.
    qDeleteAll(mMenu->actions());

    // Call setManualsPath first, because QDir takes an empty path as the current directory. The
    // name filter ignores letter case, so "X.PDF" is listed too.
    const QDir folder(mManualsPath, QStringLiteral("*.pdf"));
    const QFileInfoList entries = folder.entryInfoList();
    for (const QFileInfo& entry : entries) {
        // The whole file name has to match, extension and letter case included: "manual_08541_en"
        // without ".pdf" leaves nothing out.
        if (mLeftOut.contains(entry.fileName()))
            continue;
        // "manual_08541_de.pdf" appears as "Handbuch (de)", an unlisted "notes.v2.pdf" as "notes".
        auto* action = new QAction(manualTitle(entry.baseName()), mMenu);
        action->setData(entry.absoluteFilePath());
        connect(action, &QAction::triggered, this, &ManualHandler::actionTriggered);
        mMenu->addAction(action);
    }
    // Null only says that there is nothing to list; the menu object stays and a later call can
    // fill it.
    return mMenu->actions().isEmpty() ? nullptr : mMenu;
}

QString ManualHandler::openManual(const QString& path)
{
    const QFileInfo file(path);
    // The checks go from the file to the desktop, so the reason names the first obstacle met. A
    // folder passes exists() but fails isFile().
    if (!file.exists())
        return tr("The file does not exist.");
    if (!file.isFile() || !file.isReadable())
        return tr("The file cannot be read.");
    if (!UrlLauncher::openUrl(QUrl::fromLocalFile(path)))
        return tr("The desktop has no program that opens it.");
    return QString();
}

void ManualHandler::actionTriggered()
{
    // sender() is set only while a signal is being delivered; a direct call gets null and does
    // nothing.
    const auto* action = qobject_cast<const QAction*>(sender());
    if (!action)
        return;
    const QString path = action->data().toString();
    const QString reason = openManual(path);
    if (!reason.isEmpty())
        emit manualNotOpened(path, reason);
}
