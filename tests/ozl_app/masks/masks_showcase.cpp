// Not a test: shows the main window in expert mode on the masks' fixture
// project with the "Mask" tab of an object open and saves a picture, for
// tools/screenshot_masks.sh.
//   masks_showcase <file.png> <index> [row to select]
#include "framework/pageroles.h"
#include "guitestsupport.h"
#include "maskfixture.h"
#include "masks/baseobjectmask.h"
#include "objectdictionary/indexform.h"
#include "shell/pxamainwindow.h"
#include "showcasefolder.h"
#include "showcasewindow.h"
#include "shell/pxamainwindowform.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBox>

#include <cstdio>

// Builds the project file, opens it in the window and lets three timers navigate, select and take
// the picture. The exit code is 2 for missing arguments, 1 when a step fails and 0 once the
// picture is saved.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: masks_showcase <file.png> <index> [row]\n");
        return 2;
    }
    setUpGuiTestApplication();
    // The masks edit CANopen lines: the picture shows the CANopen edition.
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Varnafold"));
    ShowcaseFolder dir;
    const QString project = dir.filePath(QStringLiteral("masks_fixture.pxap"));
    {
        // The block destroys the fixture database before the window opens the saved file.
        ObjectDataBase fixture;
        if (!maskfixture::build(fixture) || !fixture.saveDatabase(project))
            return 1;
    }
    // Base 0 accepts "0x1016" as well as "4118". Text that is no number gives index 0.
    const quint16 index = quint16(QString::fromLatin1(argv[2]).toUInt(nullptr, 0));
    const int row = argc > 3 ? QString::fromLatin1(argv[3]).toInt() : -1;

    ShowcaseWindow showcase(project, QSize(1270, 800));
    PxaMainWindow& window = showcase.window;

    // Stays 1 unless the picture is saved, so a loop that ends early reports failure.
    int result = 1;
    QTimer::singleShot(600, &window, [&] {
        window.form()->actionEnable_Expert_Mode->setChecked(true);
        window.form()->tbMain->setCurrentWidget(window.pageServing<ObjectNavigationRole>());
        window.pageRole<ObjectNavigationRole>()->gotoIndex(index);
    });
    // Runs in a later timer so that the event loop can process the navigation before the mask is
    // looked up.
    QTimer::singleShot(1200, &window, [&] {
        QWidget* dictionary = window.pageServing<ObjectNavigationRole>();
        auto* page = dictionary ? dictionary->findChild<IndexForm*>() : nullptr;
        auto* mask = page ? page->findChild<BaseObjectMask*>() : nullptr;
        if (!mask) {
            std::fprintf(stderr, "object 0x%04x shows no mask\n", index);
            app.exit(1);
            return;
        }
        page->tabWidget->setCurrentWidget(mask);
        if (row >= 0) {
            for (QTableWidget* table : mask->findChildren<QTableWidget*>()) {
                // Takes the first enabled table that is long enough: row 2 needs at least three
                // rows.
                if (table->isEnabled() && table->rowCount() > row) {
                    table->setFocus();
                    table->selectRow(row);
                    break;
                }
            }
        }
    });
    QTimer::singleShot(2000, &window, [&] {
        // QPixmap::save picks the format from the file suffix and returns false when it cannot
        // write.
        result = window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        app.exit(result);
    });
    app.exec();
    return result;
}
