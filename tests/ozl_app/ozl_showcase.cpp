// Not a test: shows the main window on the CANopen fixture with the index
// page of an object open and saves a picture, for the screenshot scripts.
//   ozl_showcase <file.png> [index]
#include "guitestsupport.h"
#include "framework/pageroles.h"
#include "odfixture.h"
#include "shell/pxamainwindow.h"
#include "showcasewindow.h"
#include "shell/pxamainwindowform.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBox>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ozl_showcase <file.png> [index]\n");
        return 2;
    }
    setUpGuiTestApplication();
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("canopen_fixture.pxap"));
    {
        ObjectDataBase fixture;
        buildCanopenFixture(fixture);
        if (!fixture.saveDatabase(project))
            return 1;
    }
    const quint16 index = argc > 2 ? quint16(QString::fromLatin1(argv[2]).toUInt(nullptr, 0)) : 0x1A00;

    ShowcaseWindow shown(project, QSize(1100, 760));
    PxaMainWindow& window = shown.window;

    int result = 1;
    QTimer::singleShot(600, &window, [&] {
        window.form()->tbMain->setCurrentWidget(window.pageServing<ObjectNavigationRole>());
        window.pageRole<ObjectNavigationRole>()->gotoIndex(index);
    });
    QTimer::singleShot(1800, &window, [&] {
        result = window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        app.exit(result);
    });
    app.exec();
    return result;
}
