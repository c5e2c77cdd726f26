// Not a test: shows the main window on the CANopen fixture with the index
// page of an object open and saves a picture, for the screenshot scripts.
// With "paste" it copies 0x2000 and saves the paste destination dialog.
//   ozl_showcase <file.png> [index|paste]
#include "guitestsupport.h"
#include "framework/pageroles.h"
#include "objectdictionary/objectdictionaryform.h"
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
    const bool paste = argc > 2 && QString::fromLatin1(argv[2]) == QLatin1String("paste");
    const quint16 index = paste ? 0x2000 : argc > 2 ? quint16(QString::fromLatin1(argv[2]).toUInt(nullptr, 0)) : 0x1A00;

    ShowcaseWindow shown(project, QSize(1100, 760));
    PxaMainWindow& window = shown.window;

    int result = 1;
    QTimer::singleShot(600, &window, [&] {
        window.form()->tbMain->setCurrentWidget(window.pageServing<ObjectNavigationRole>());
        window.pageRole<ObjectNavigationRole>()->gotoIndex(index);
        if (!paste)
            return;
        auto* form = dynamic_cast<ObjectDictionaryForm*>(window.pageRole<ObjectNavigationRole>());
        form->copyIndex();
        QTimer::singleShot(800, &window, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            result = dialog && dialog->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
            if (dialog)
                dialog->close();
            app.exit(result);
        });
        form->pasteIndexAt();
    });
    QTimer::singleShot(1800, &window, [&] {
        if (paste)
            return;
        result = window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        app.exit(result);
    });
    app.exec();
    return result;
}
