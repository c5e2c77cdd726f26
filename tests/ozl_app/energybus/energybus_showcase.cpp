// Not a test: shows the EnergyBus configurator page of the main window on
// a project with four virtual devices, or the comparison wizard after its
// Apply, and saves a picture, for tools/screenshot_energybus.sh.
//   energybus_showcase <page|wizard> <file.png>
#include "compare/projectdiffdialog.h"
#include "compare/projectdiffdialogform.h"
#include "ebfixture.h"
#include "shell/pxamainwindowform.h"
#include "showcasefolder.h"
#include "showcasewindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolBox>
#include <QTreeWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: energybus_showcase <page|wizard> <file.png>\n");
        return 2;
    }
    const QString view = QString::fromLocal8Bit(argv[1]);
    const QString picture = QString::fromLocal8Bit(argv[2]);
    ebfixture::setUpEnergyBusApplication();

    ShowcaseFolder dir;
    const QString project = dir.filePath(QStringLiteral("energybus.pxap"));
    {
        // The inner scope destroys this database before the window is built on the saved file.
        ObjectDataBase db;
        db.createNewDataBase();
        db.addNode(0, PxaMainWindow::defaultNodeRecord());
        db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"));
        const ebfixture::Items items = ebfixture::parseItems(
            ebfixture::deviceList({"1 EnergyBus Controller", "2 Battery", "3 Battery", "4 Display"})
            + QStringList{"ebc_max_dev_number=6", "ebc_max_bat_number=3", "user_changeable=1",
                          "modificationWithoutApply=1"});
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            db.setEnergyBusSetting(it.key(), it.value());
        if (!db.saveDatabase(project))
            return 1;
    }
    ShowcaseWindow shown(project, QSize(1100, 760));
    PxaMainWindow& window = shown.window;
    // Stays at failure until a picture has been saved. main returns this variable and not the code
    // given to app.exit, so leaving early still reports 1.
    int result = 1;
    // The timer fires only once app.exec runs, which lets the window appear before the page is
    // picked and the controller clicked.
    QTimer::singleShot(600, &window, [&] {
        auto* page = qobject_cast<EBQuorrel*>(window.page(QStringLiteral("EnergyBus Device Settings")));
        if (!page) {
            app.exit(1);
            return;
        }
        window.form()->tbMain->setCurrentWidget(page);
        QTreeWidgetItem* controller = page->form()->trDevices->topLevelItem(0);
        page->form()->trDevices->setCurrentItem(controller);
        page->on_trDevices_itemClicked(controller, 0);
        page->form()->trDevices->setFocus();
        // For the page view the later timer takes the picture and ends the program; an unknown
        // view ends here with the result still 1.
        if (view != QLatin1String("wizard")) {
            if (view != QLatin1String("page"))
                app.exit(1);
            return;
        }
        // The wizard is answered after its picture is taken.
        DialogRunner::setHandler([&](QDialog* dialog) {
            auto* wizard = qobject_cast<ProjectDiffDialog*>(dialog);
            if (!wizard)
                return int(QDialog::Rejected);
            wizard->resize(1000, 700);
            wizard->move(40, 40);
            wizard->show();
            wizard->form()->treeWidget->expandToDepth(0);
            QTreeWidgetItem* first = wizard->form()->treeWidget->topLevelItem(0);
            if (first) {
                wizard->form()->treeWidget->setCurrentItem(first);
                wizard->on_treeWidget_itemClicked(first, 0);
            }
            QElapsedTimer shown;
            shown.start();
            // Apply is waiting for this handler, so events are pumped by hand for 800 ms;
            // otherwise the wizard might not be fully painted when it is grabbed.
            while (shown.elapsed() < 800)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            result = wizard->grab().save(picture) ? 0 : 1;
            return int(QDialog::Rejected);
        });
        // The handler runs inside this call, so result is settled before app.exit. If no wizard
        // opens, it remains 1. The handler is removed afterwards because it refers to local
        // variables.
        page->on_btnApply_clicked();
        DialogRunner::setHandler(nullptr);
        app.exit(result);
    });
    if (view == QLatin1String("page")) {
        // Fires 1.2 seconds after the controller was selected, leaving time for the page to
        // repaint before the grab.
        QTimer::singleShot(1800, &window, [&] {
            result = window.grab().save(picture) ? 0 : 1;
            app.exit(result);
        });
    }
    app.exec();
    return result;
}
