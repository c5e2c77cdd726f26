// Not a test: shows the device description page of the main window on the
// CANopen fixture, with product texts, bit rates and a comment filled in,
// and saves a picture, for tools/screenshot_devicedescription.sh.
//   devicedescription_showcase <file.png>
#include "guitestsupport.h"
#include "odfixture.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"
#include "showcasefolder.h"
#include "showcasewindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QToolBox>

#include <cstdio>

// Returns 0 when the picture was written, 1 when the project or the picture cannot be saved, and 2
// without a file argument.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: devicedescription_showcase <file.png>\n");
        return 2;
    }
    setUpGuiTestApplication();
    // The J1939 edition hands this page no database.
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Varnafold"));
    ShowcaseFolder dir;
    const QString project = dir.filePath(QStringLiteral("canopen_fixture.pxap"));
    {
        // The block ends the life of the fixture database before the window opens the saved
        // project. The defaults go in first and the items are set after them, so the values listed
        // here are the ones that get saved.
        ObjectDataBase fixture;
        buildCanopenFixture(fixture);
        fixture.addDefaultDescriptionSettings(0);
        const QPair<const char*, const char*> items[] = {
            {"VendorName", "Brisal Works"},    {"ProductName", "I/O module 8DO"}, {"CreatedBy", "A. Engineer"},
            {"BaudRate_500", "1"},             {"LSS_Supported", "1"},           {"Dummy0005", "1"},
            {"Dummy0006", "1"},                {"Granularity", "8"},
            {"Comment", "Eight digital outputs, one RECORD per output group."},
        };
        for (const auto& item : items)
            fixture.setDescriptionSetting(QLatin1String(item.first), QString::fromUtf8(item.second));
        if (!fixture.saveDatabase(project))
            return 1;
    }
    ShowcaseWindow shown(project, QSize(1100, 760));
    PxaMainWindow& window = shown.window;

    // Stays 1 if the event loop ends before the picture is taken.
    int result = 1;
    // Both timers fire once app.exec() runs. The picture follows 1200 ms after the page change,
    // which leaves time for the repaint. The lambdas capture locals by reference, which holds
    // because main() stays in exec() meanwhile.
    QTimer::singleShot(600, &window, [&] {
        QWidget* page = window.page(QStringLiteral("CANopen Device Description"));
        window.form()->tbMain->setCurrentWidget(page);
        if (auto* vendor = page ? page->findChild<QLineEdit*>(QStringLiteral("edtVendor")) : nullptr)
            vendor->setFocus(Qt::TabFocusReason);
    });
    QTimer::singleShot(1800, &window, [&] {
        result = window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        app.exit(result);
    });
    app.exec();
    return result;
}
