// The recent and example project menus of "&File".
#include "shell/pxamainwindow.h"

#include "shell/pxamainwindowform.h"
#include "toolsettings.h"

#include <QAction>
#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace {
// Keeps up to ten project paths with time stamps in the tool settings and builds two File
// submenus, one from those paths and one from the project files found below the stack path.
// Recording a path ends by rebuilding both menus, which read the settings again. Slots hold no
// order of their own; the time stamps give it. Entries of both menus carry the full path as action
// data and lead to the same slot, which asks about unsaved changes before it opens the project.
constexpr int kRecentSlots = 10;
constexpr int kExamplesPerFolder = 75;

QString pathKey(int slot) { return QStringLiteral("project%1path").arg(slot); }
QString timeKey(int slot) { return QStringLiteral("project%1time").arg(slot); }

struct RecentEntry
{
    QString path;
    qint64 time = 0;
};

// Returns all ten slots, newest first; a slot never filled comes back with an empty path and time
// 0, so callers must skip it. Equal times keep their slot order.
QList<RecentEntry> readRecent()
{
    QSettings settings = ToolSettings::settings();
    settings.beginGroup(QStringLiteral("RecentProjects"));
    QList<RecentEntry> entries;
    for (int slot = 0; slot < kRecentSlots; ++slot)
        entries.append({settings.value(pathKey(slot)).toString(), settings.value(timeKey(slot), 0).toLongLong()});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RecentEntry& a, const RecentEntry& b) { return a.time > b.time; });
    return entries;
}

// The .pxap files of one example folder, slave projects first, at most 75.
QStringList examplesIn(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // completeSuffix() is everything after the first dot of the file name: "motor.pxap" is
        // listed, "motor.v2.pxap" is not.
        if (info.completeSuffix() == QLatin1String("pxap") && info.isReadable())
            files << info.filePath();
    }
    // The iterator promises no order, so the names are sorted first; the stable partition keeps
    // that order within both groups, and the cut comes last so that slave projects are the last to
    // fall out.
    files.sort(Qt::CaseSensitive);
    static const QRegularExpression slave(QStringLiteral("slave1.*\\.pxap"), QRegularExpression::CaseInsensitiveOption);
    // The pattern is searched in the whole path, so a project below a folder named "slave1" counts
    // as a slave project too.
    std::stable_partition(files.begin(), files.end(), [](const QString& f) { return slave.match(f).hasMatch(); });
    return files.mid(0, kExamplesPerFolder);
}
}  // namespace

QStringList PxaMainWindow::exampleFolders()
{
    return {QStringLiteral("co_example_sl"),    QStringLiteral("co_example_bootloader"), QStringLiteral("co_example_ml"),
            QStringLiteral("j1939_example_sl"), QStringLiteral("j1939_example_ml"),      QStringLiteral("example_eb"),
            QStringLiteral("co_fd_example_sl"), QStringLiteral("co_fd_example_ml"),      QStringLiteral("example_customer"),
            QStringLiteral("example_intern")};
}

void PxaMainWindow::addRecentProject(QString path)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        QSettings settings = ToolSettings::settings();
        settings.beginGroup(QStringLiteral("RecentProjects"));
        bool listed = false;
        int freeSlot = -1;
        // Slots fill from 0 upwards, so the first empty one ends the list and the scan. A path
        // already listed only gets a new time and is not stored twice.
        for (int slot = 0; slot < kRecentSlots; ++slot) {
            const QString stored = settings.value(pathKey(slot)).toString();
            if (stored == path) {
                settings.setValue(timeKey(slot), now);
                listed = true;
            } else if (stored.isEmpty()) {
                freeSlot = slot;
                break;
            }
        }
        if (freeSlot < 0) {
            // All taken: the least recently used one, if any lies in the past.
            qint64 oldest = now;
            // The test is strict and starts from now: if no stamp is earlier than now, as after
            // the clock was set back, no slot is found and the path is not stored.
            for (int slot = 0; slot < kRecentSlots; ++slot) {
                const qint64 time = settings.value(timeKey(slot), 0).toLongLong();
                if (time < oldest) {
                    oldest = time;
                    freeSlot = slot;
                }
            }
        }
        if (!listed && freeSlot >= 0) {
            settings.setValue(pathKey(freeSlot), path);
            settings.setValue(timeKey(freeSlot), now);
        }
    }
    // Needed for a path already listed too, because its new time changes the order. Callers set
    // mProjectFolder first, since a relative stack path is resolved against it.
    updateRecentMenus();
}

// Read back from the menu rather than the settings: newest first, without files that were
// unreadable when the menu was built.
QStringList PxaMainWindow::recentProjects() const
{
    QStringList paths;
    if (QMenu* menu = ui->actionEum->menu()) {
        for (QAction* action : menu->actions())
            paths << action->data().toString();
    }
    return paths;
}

void PxaMainWindow::updateRecentMenus()
{
    auto* recent = new QMenu(tr("&Recent Projects"), this);
    for (const RecentEntry& entry : readRecent()) {
        // An unreadable file is only left out of the menu; its slot stays, and it shows again once
        // it can be read.
        if (entry.path.isEmpty() || !QFileInfo(entry.path).isReadable())
            continue;
        QAction* action = recent->addAction(entry.path);
        action->setData(entry.path);
        connect(action, &QAction::triggered, this, &PxaMainWindow::openRecent);
    }
    // QAction::setMenu() does not take ownership, so without the delete each rebuild would leave
    // another menu with the window.
    delete ui->actionEum->menu();
    ui->actionEum->setMenu(recent);
    ui->actionEum->setText(tr("&Recent Projects"));
    // A project the network tool manages is not replaced from these menus.
    ui->actionEum->setEnabled(!recent->isEmpty() && !mInvokedByNetworkTool);

    QString stackPath = mDatabase ? mDatabase->getMiscSetting(QStringLiteral("costackpath")) : QString();
    // Noted before stackPath is replaced below. With project folder /p/demo, "../stack" becomes
    // /p/stack, an empty path becomes /p/demo, and a path that does not exist becomes empty.
    const bool pathGiven = !stackPath.isEmpty();
    // A relative path is taken from the project folder; a new project has none.
    if (QFileInfo(stackPath).isRelative())
        stackPath = mProjectFolder.isEmpty()
            ? QString()
            : QFileInfo(mProjectFolder + QLatin1Char('/') + stackPath).canonicalFilePath();
    const bool stackFound = !stackPath.isEmpty() && QFileInfo::exists(stackPath);
    QList<QPair<QString, QStringList>> found;
    if (stackFound && !stackPath.startsWith(QLatin1String("/z/0/"))) {
        for (const QString& folder : exampleFolders()) {
            QStringList files = examplesIn(stackPath + QLatin1Char('/') + folder);
            if (!files.isEmpty())
                found.append({folder, files});
        }
    }
    delete ui->actionexm->menu();
    ui->actionexm->setMenu(nullptr);
    // Without a stack path the project folder stands for it; when that holds
    // no examples either, an empty menu would not tell the user what to do.
    if (!stackFound || (!pathGiven && found.isEmpty())) {
        ui->actionexm->setText(tr("Specify path to protocol stack in settings to list example projects"));
        ui->actionexm->setToolTip(tr("If the path to the stack is specified in the settings dialog, the examples "
                                     "projects will be listed here after restart of the tool."));
        ui->actionexm->setEnabled(false);
        return;
    }
    auto* examples = new QMenu(tr("&Example Projects"), this);
    ui->actionexm->setMenu(examples);
    ui->actionexm->setText(tr("&Example Projects"));
    ui->actionexm->setToolTip(QString());
    ui->actionexm->setEnabled(!mInvokedByNetworkTool);
    for (const auto& [folder, files] : found) {
        QMenu* sub = examples->addMenu(folder);
        for (const QString& file : files) {
            // The label drops the stack path and its slash: /p/stack/example_eb/a.pxap shows as
            // example_eb/a.pxap, while the action data keeps the full path.
            QAction* action = sub->addAction(file.mid(stackPath.size() + 1));
            action->setData(file);
            connect(action, &QAction::triggered, this, &PxaMainWindow::openRecent);
        }
    }
}

void PxaMainWindow::openRecent()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // Copied out before the project is opened: opening rebuilds the menus and deletes the action
    // that sent the signal.
    const QString path = action->data().toString();
    // The mode is tested first, so that no question about unsaved changes appears when nothing
    // will be opened.
    if (mInvokedByNetworkTool || !prepareToReplaceProject())
        return;
    openProject(path);
}
