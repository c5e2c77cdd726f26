// Not a test: shows a tab of the Common Settings or of the CANopen stack
// settings page in the main window on a small CANopen project and saves a
// picture, for tools/screenshot_projectsettings.sh.
//   projectsettings_showcase <common|stack><tab> <file.png>
// (common0 ... common4, stack0 ... stack3)
#include "guitestsupport.h"
#include "projectsettings/canopenstacksettingsform.h"
#include "projectsettings/generalsettingsform.h"
#include "settingsfixture.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"
#include "showcasefolder.h"
#include "showcasewindow.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <QToolBox>

#include <cstdio>

// Writes a prepared project to a temporary folder, opens it in the main window and lets two timers
// do the rest once the event loop runs: the first selects the page and tab, the second takes the
// picture and ends the loop. The exit code is 0 for a saved picture, 1 for a failed save and 2 for
// wrong arguments.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString view = argc >= 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool common = view.startsWith(QLatin1String("common"));
    bool numbered = false;
    // The prefix is cut off by its length, so "common3" gives 3 and "stack2" gives 2.
    const int tab = view.mid(common ? 6 : 5).toInt(&numbered);
    // This also covers missing arguments: view is then empty, the conversion fails and argv[2] is
    // not read.
    if (!numbered || (!common && !view.startsWith(QLatin1String("stack")))) {
        std::fprintf(stderr, "usage: projectsettings_showcase <common0-4|stack0-3> <file.png>\n");
        return 2;
    }
    const QString picture = QString::fromLocal8Bit(argv[2]);
    setUpGuiTestApplication();
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Varnafold"));

    ShowcaseFolder dir;
    const QString project = dir.filePath(QStringLiteral("settings.pxap"));
    {
        // The block ends the life of the fixture database before the window opens the saved file.
        ObjectDataBase fixture;
        settingsfixture::build(fixture, 2);
        const QList<QPair<const char*, const char*>> values = {
            {"co_node_id", "5,7"},
            {"nmtmaster", "1,0"},
            {"receivebuffersize", "16,8"},
            {"transmitbuffersize", "8"},
            {"canfd_supported", "1"},
            {"lss_supported", "1"},
            {"sdo_blocktransfer_supported", "1"},
            {"sdo_blocktransfer_block_size", "32"},
            {"sdo_blocktransfer_min_data", "64"},
            {"enable_dynamic", "1"},
            {"fct_nmt", "appNmtInd"},
            {"event_nmt", "2"},
            {"usdo_server_enabled", "1"},
            {"usdo_server_cnt", "2"},
            {"isotp_supported", "1"},
            {"isotp_client_con", "1"},
            {"udsserver_supported", "1"},
            {"uds_server_active", "1"},
            {"targetsettings_cnt", "2"},
            {"targetsettings_active", "1"},
            {"targetsettings_1_name", "Target 2- active"},
            {"targetsettings_1_timer", "1000"},
            {"user_defines", "#define APP_VERSION \"1.0\"\n#define USE_LEDS 1"},
            {"hw_defines", "#define CPU_CLOCK 80000000UL"},
            {"applicationheader", "app.h"},
        };
        for (const auto& entry : values)
            fixture.setGeneralSetting(QLatin1String(entry.first), QLatin1String(entry.second));
        if (!fixture.saveDatabase(project))
            return 1;
    }
    ShowcaseWindow shown(project, QSize(1200, 860));
    PxaMainWindow& window = shown.window;
    const QString title = common ? QStringLiteral("Common Settings") : QStringLiteral("CANopen Stack Settings");
    // Starts as a failure, so a loop that ends before the picture is taken does not report
    // success.
    int result = 1;
    QTimer::singleShot(600, &window, [&] {
        QWidget* page = window.page(title);
        window.form()->tbMain->setCurrentWidget(page);
        if (auto* general = qobject_cast<GeneralSettingsForm3*>(page)) {
            general->tabWidget->setCurrentIndex(tab);
            // The third tab holds a tab widget of its own, of which the second tab is shown.
            if (tab == 2)
                general->tabWidget_2->setCurrentIndex(1);
        }
        if (auto* stack = qobject_cast<CANopenStackSettingsFormV4*>(page)) {
            // Without expert mode parts of the page are disabled and would appear greyed out in
            // the picture.
            stack->handleExpertMode(true);
            stack->tabWidget->setCurrentIndex(tab);
        }
    });
    // Both delays count from the same moment, which leaves 1200 ms after the page switch for
    // layout and painting.
    QTimer::singleShot(1800, &window, [&] {
        result = window.grab().save(picture) ? 0 : 1;
        app.exit(result);
    });
    app.exec();
    return result;
}
