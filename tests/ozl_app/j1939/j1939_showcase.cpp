// Not a test: shows a J1939 page of the main window, or one of its
// dialogs, on the J1939 fixture and saves a picture, for the screenshot
// scripts (tools/screenshot_j1939*.sh).
//   j1939_showcase <signal|overview|settings|services|diagnostics|addpgn|import> <file.png>
// (services and diagnostics: the second and third tab of the settings page)
#include "guitestsupport.h"
#include "j1939/addpgndialog.h"
#include "j1939/j1939settingsform.h"
#include "j1939/j1939signalform.h"
#include "framework/brisaltreewidget.h"
#include "j1939/j1939signalformui.h"
#include "j1939/pgnimportdialog.h"
#include "j1939fixture.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"
#include "showcasefolder.h"
#include "showcasewindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>
#include <QTimer>
#include <QToolBox>
#include <QTreeWidget>

#include <cstdio>

// The two dialogs are shown on their own, while the pages need the main window with a saved
// project. The exit code is 0 when the picture was saved, 1 when a step failed and 2 for missing
// arguments. An unknown view name ends up on the signal page.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: j1939_showcase <signal|overview|settings|services|diagnostics|addpgn|import> <file.png>\n");
        return 2;
    }
    const QString view = QString::fromLocal8Bit(argv[1]);
    const QString picture = QString::fromLocal8Bit(argv[2]);
    setUpGuiTestApplication();

    if (view == QLatin1String("addpgn") || view == QLatin1String("import")) {
        std::unique_ptr<QDialog> dialog;
        if (view == QLatin1String("addpgn")) {
            // The typed pointer is needed to reach the dialog's own members; after that the
            // unique_ptr takes ownership.
            auto* add = new AddPGNDialog;
            add->setTransmit(true);
            add->leSPN->setText(QStringLiteral("fef1"));
            dialog.reset(add);
        } else {
            auto* import = new PGNImportDialog;
            import->buildList();
            import->edtFilter->setText(QStringLiteral("group"));
            import->listView->setCurrentIndex(import->listView->model()->index(4, 0));
            dialog.reset(import);
        }
        dialog->setWindowOpacity(1.0);
        dialog->move(20, 20);
        dialog->show();
        // Starts as a failure, so leaving the event loop before the picture is taken does not
        // count as success.
        int result = 1;
        // The delay lets the event loop show and paint the dialog before it is grabbed.
        QTimer::singleShot(800, dialog.get(), [&] {
            result = dialog->grab().save(picture) ? 0 : 1;
            app.exit(result);
        });
        app.exec();
        return result;
    }

    ShowcaseFolder dir;
    const QString project = dir.filePath(QStringLiteral("j1939_fixture.pxap"));
    {
        // The main window opens a project by its path, so the fixture goes through a file. The
        // block ends the fixture database before the window is created.
        ObjectDataBase fixture;
        j1939fixture::build(fixture);
        fixture.setJ1939Setting(QStringLiteral("bamsupport"), QStringLiteral("1"));
        fixture.setJ1939Setting(QStringLiteral("requestsupport"), QStringLiteral("1"));
        fixture.setJ1939Setting(QStringLiteral("diagsupport"), QStringLiteral("1"));
        fixture.setJ1939Setting(QStringLiteral("diagsupport_dm1"), QStringLiteral("1"));
        fixture.setJ1939Setting(QStringLiteral("identitynumber"), QStringLiteral("84"));
        fixture.setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x80"));
        if (!fixture.saveDatabase(project))
            return 1;
    }
    ShowcaseWindow shown(project, QSize(1200, 820));
    PxaMainWindow& window = shown.window;

    // Settings, services and diagnostics share one page and differ only in the tab: diagnostics
    // gives tab 2 and, being above 0, the title J1939 Configuration.
    const int settingsTab = view == QLatin1String("services") ? 1 : view == QLatin1String("diagnostics") ? 2 : 0;
    const QString title = view == QLatin1String("overview") ? QStringLiteral("J1939 PGN Overview")
                          : view == QLatin1String("settings") || settingsTab > 0
                              ? QStringLiteral("J1939 Configuration")
                              : QStringLiteral("J1939 Signal Definition");
    int result = 1;
    // Runs once the window is up. The picture follows at 1800 ms, which leaves 1200 ms for the
    // page to be laid out and painted.
    QTimer::singleShot(600, &window, [&] {
        QWidget* page = window.page(title);
        window.form()->tbMain->setCurrentWidget(page);
        // The cast gives null for a page of another type, so the signal and settings blocks each
        // run for their own page only, and the overview needs neither.
        if (auto* signal = qobject_cast<J1939SignalForm*>(page)) {
            signal->transmitRoot()->setExpanded(true);
            signal->receiveRoot()->setExpanded(true);
            QTreeWidgetItem* item = signal->pgnItem(j1939fixture::Tx, 61444);
            item->setExpanded(true);
            signal->form()->treeWidget->setCurrentItem(item);
            // Selecting an item in code does not emit itemClicked, so the slot that reacts to the
            // click is called by hand.
            signal->on_treeWidget_itemClicked(item, 0);
        }
        if (auto* settings = qobject_cast<J1939SettingsForm*>(page))
            settings->tabWidget->setCurrentIndex(settingsTab);
    });
    QTimer::singleShot(1800, &window, [&] {
        result = window.grab().save(picture) ? 0 : 1;
        app.exit(result);
    });
    // The timers fire only inside this loop. The locals they capture by reference stay alive
    // because main() waits here until the second timer ends it.
    app.exec();
    return result;
}
