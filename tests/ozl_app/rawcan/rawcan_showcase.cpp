// Not a test: shows the raw CAN page of the main window on the raw CAN
// fixture and saves a picture, for tools/screenshot_rawcan.sh.
//   rawcan_showcase <canids|overview|settings> <file.png>
#include "guitestsupport.h"
#include "rawcan/cansignalform.h"
#include "rawcan/cansignalformui.h"
#include "rawcanfixture.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"
#include "showcasefolder.h"
#include "showcasewindow.h"

#include <QApplication>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBox>
#include <QTreeWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: rawcan_showcase <canids|overview|settings> <file.png>\n");
        return 2;
    }
    const QString view = QString::fromLocal8Bit(argv[1]);
    const QString picture = QString::fromLocal8Bit(argv[2]);
    setUpGuiTestApplication();

    ShowcaseFolder dir;
    const QString project = dir.filePath(QStringLiteral("rawcan_fixture.pxap"));
    {
        // The inner scope destroys this database before the window opens, so the window shows what
        // was saved to the project file and shares no object with the fixture.
        ObjectDataBase fixture;
        rawcanfixture::build(fixture);
        fixture.setGeneralSetting(QStringLiteral("txindication_cnt"), QStringLiteral("2"));
        fixture.setGeneralSetting(QStringLiteral("rxindication_cnt"), QStringLiteral("1"));
        if (!fixture.saveDatabase(project))
            return 1;
    }
    ShowcaseWindow shown(project, QSize(1200, 820));
    PxaMainWindow& window = shown.window;
    int result = 1;
    // The timers start counting here but fire only inside app.exec(). The delay leaves the window
    // time to load the project before the page is looked up.
    QTimer::singleShot(600, &window, [&] {
        auto* page = qobject_cast<CANSignalForm*>(window.page(QStringLiteral("CAN ID Database")));
        if (!page)
            return;
        window.form()->tbMain->setCurrentWidget(page);
        page->transmitRoot()->setExpanded(true);
        page->receiveRoot()->setExpanded(true);
        QTreeWidgetItem* item = page->canIdItem(rawcanfixture::Tx, 0x7FF);
        page->form()->treeWidget->setCurrentItem(item);
        // Setting the current item is not a click, so the click slot is called by hand to fill the
        // panel.
        page->on_treeWidget_itemClicked(item, 0);
        page->form()->tableDataElement->selectRow(1);
        // A view word other than these two ends in the last branch, which puts the focus on the
        // signal table.
        if (view == QLatin1String("overview"))
            page->form()->tabMain->setCurrentWidget(page->form()->tab_overview);
        else if (view == QLatin1String("settings"))
            page->form()->tabMain->setCurrentWidget(page->form()->tab_3);
        else
            page->form()->tableDataElement->setFocus();
    });
    // Fires 1200 ms after the selection above, which leaves the event loop time to lay out and
    // paint the chosen tab before the grab.
    QTimer::singleShot(1800, &window, [&] {
        result = window.grab().save(picture) ? 0 : 1;
        app.exit(result);
    });
    app.exec();
    return result;
}
