// Not a test: shows one dialog of the window for the screenshot scripts.
//   shell_showcase settings|busy|quitprompt|quitedit|energybussave <file.png>
#include "dialogrunner.h"
#include "guitestsupport.h"
#include "projectsettings/generalsettingsform.h"
#include "settings/settingsdialog.h"
#include "shell/pxamainwindowform.h"
#include "showcasefolder.h"
#include "testpaths.h"
#include "windowfixture.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolBox>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressDialog>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {
// Runs the event loop for at least half a second: 20 rounds of 25 ms, each after the pending
// events are handled. Painting and window placement need this before a grab, which would otherwise
// catch a half-drawn window.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QTimer timer;
        QEventLoop loop;
        QTimer::singleShot(25, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// Copies pixels from the screen instead of rendering the widget, so a separate dialog lying over
// the window is in the picture too. Anything else on top of that area is also caught. Returns
// false when the file can't be written.
bool grabScreen(const QString& file, QWidget* around)
{
    // A margin of 10 pixels on each side of the window frame: with the frame at (20, 20) the
    // picture starts at (10, 10).
    const QRect area = around->frameGeometry().adjusted(-10, -10, 10, 10);
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file);
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Counted after QApplication is built, because that takes the options Qt knows out of argc and
    // argv. The exit code is 2 for wrong arguments, 1 when no picture was saved and 0 otherwise.
    if (argc != 3) {
        std::fprintf(stderr, "usage: shell_showcase settings|busy|quitprompt|quitedit|energybussave <file.png>\n");
        return 2;
    }
    setUpGuiTestApplication();
    const QString mode = QString::fromLatin1(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[2]);

    // Needs no main window, so it returns before one is built. The dialog renders itself here,
    // without its frame.
    if (mode == QLatin1String("settings")) {
        SettingsDialog dialog(nullptr, false);
        dialog.setValue(SettingsDialog::StackPath, QStringLiteral("/opt/brisal/stack"));
        dialog.move(40, 40);
        dialog.show();
        settle();
        return dialog.grab().save(file) ? 0 : 1;
    }

    // Set before the fixture below, so the window is constructed under this name.
    if (mode == QLatin1String("energybussave"))
        QCoreApplication::setApplicationName(QStringLiteral("EnergyBus Quorrel"));
    WindowFixture program({"ozl"});
    PxaMainWindow& window = *program.window;
    window.resize(1000, 720);
    window.move(20, 20);
    window.show();
    settle();

    if (mode == QLatin1String("busy")) {
        // The busy dialog as a generation from the window shows it.
        QProgressDialog* busy = window.busyDialog();
        busy->setLabelText(QObject::tr("Generation in progress..."));
        busy->show();
        const QPoint centre = window.mapToGlobal(window.rect().center());
        busy->move(centre.x() - busy->width() / 2, centre.y() - busy->height() / 2);
        settle();
        return grabScreen(file, &window) ? 0 : 1;
    }
    // The message box the window asks next, shown over the window and grabbed.
    bool saved = false;
    // Only the first box is grabbed: its handler then installs one that just answers Cancel, so a
    // later box can't overwrite the picture. If no box comes, saved stays false and the exit code
    // is 1.
    const auto grabNextBox = [&] {
        DialogRunner::setHandler([&](QDialog* box) {
            box->show();
            box->move(window.mapToGlobal(window.rect().center()) - QPoint(box->width() / 2, box->height() / 2));
            settle();
            saved = grabScreen(file, &window);
            DialogRunner::setHandler([](QDialog*) { return int(QMessageBox::Cancel); });
            return int(QMessageBox::Cancel);
        });
    };
    ShowcaseFolder dir;
    const QString project = dir.filePath(QStringLiteral("example.pxap"));
    QFile::copy(TestPaths::sourceDir() + QStringLiteral("/examples/j1939_example.pxap"), project);
    // QFile::copy takes over the permissions of the source, which may be read-only.
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    if (mode == QLatin1String("quitedit")) {
        // Quit with a value still being typed into a settings cell.
        window.openProject(project);
        settle();
        auto* settings = qobject_cast<GeneralSettingsForm3*>(window.page(QStringLiteral("Common Settings")));
        window.form()->tbMain->setCurrentWidget(settings);
        settings->tblCommon->setCurrentCell(0, 1);
        settings->tblCommon->editItem(settings->tblCommon->item(0, 1));
        settle();
        const QList<QLineEdit*> editors = settings->tblCommon->viewport()->findChildren<QLineEdit*>();
        if (editors.isEmpty())
            return 1;
        // The key goes to the open cell editor and nothing commits it, so the value is still
        // pending when Quit runs.
        QTest::keyClicks(editors.last(), QStringLiteral("3"));
        settle();
        grabNextBox();
        window.on_actionQuit_triggered();
        // The handler holds references to locals of main, so it is removed before they go.
        DialogRunner::setHandler(nullptr);
        return saved ? 0 : 1;
    }
    if (mode == QLatin1String("energybussave")) {
        window.openProject(project);
        program.database.setEnergyBusSetting(QStringLiteral("modificationWithoutApply"), QStringLiteral("1"));
        settle();
        grabNextBox();
        window.on_actionSave_Project_triggered();
        DialogRunner::setHandler(nullptr);
        return saved ? 0 : 1;
    }
    if (mode == QLatin1String("quitprompt")) {
        // Changed directly in the database, so the check below finds something unsaved.
        program.database.setGeneralSetting("co_timer_interval", "4321");
        settle();
        DialogRunner::setHandler([&](QDialog* box) {
            box->show();
            box->move(window.mapToGlobal(window.rect().center()) - QPoint(box->width() / 2, box->height() / 2));
            settle();
            saved = grabScreen(file, &window);
            return int(QMessageBox::Cancel);
        });
        window.checkUnsavedChanges();
        DialogRunner::setHandler(nullptr);
        return saved ? 0 : 1;
    }
    std::fprintf(stderr, "unknown dialog %s\n", argv[1]);
    return 2;
}
