// Not a test: shows the main window on the CANopen fixture with the index
// page of an object open and saves a picture, for the screenshot scripts.
// With "paste" it copies 0x2000 and saves the paste destination dialog,
// with "subindex" the sub-index dialog of "Add Sub at defined position".
//   ozl_showcase <file.png> [index|paste|subindex]
#include "guitestsupport.h"
#include "framework/pageroles.h"
#include "objectdictionary/objectdictionaryform.h"
#include "odfixture.h"
#include "shell/pxamainwindow.h"
#include "showcasefolder.h"
#include "showcasewindow.h"
#include "shell/pxamainwindowform.h"

#include <QApplication>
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
    ShowcaseFolder dir;
    const QString project = dir.filePath(QStringLiteral("canopen_fixture.pxap"));
    {
        ObjectDataBase fixture;
        buildCanopenFixture(fixture);
        if (!fixture.saveDatabase(project))
            return 1;
    }
    const QString view = argc > 2 ? QString::fromLatin1(argv[2]) : QString();
    const bool paste = view == QLatin1String("paste");
    const bool subIndex = view == QLatin1String("subindex");
    const bool dialog = paste || subIndex;
    const quint16 index = dialog ? 0x2000 : argc > 2 ? quint16(view.toUInt(nullptr, 0)) : 0x1A00;

    ShowcaseWindow shown(project, QSize(1100, 760));
    PxaMainWindow& window = shown.window;

    int result = 1;
    QTimer::singleShot(600, &window, [&] {
        window.form()->tbMain->setCurrentWidget(window.pageServing<ObjectNavigationRole>());
        window.pageRole<ObjectNavigationRole>()->gotoIndex(index);
        if (!dialog)
            return;
        auto* form = dynamic_cast<ObjectDictionaryForm*>(window.pageRole<ObjectNavigationRole>());
        QTimer::singleShot(800, &window, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            result = modal && modal->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
            if (modal)
                modal->close();
            app.exit(result);
        });
        if (paste) {
            form->copyIndex();
            form->pasteIndexAt();
        } else {
            form->gotoSubIndex(index, 1);
            form->addSpecificSub();
        }
    });
    QTimer::singleShot(1800, &window, [&] {
        if (dialog)
            return;
        result = window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        app.exit(result);
    });
    app.exec();
    return result;
}
