// Not a test: shows the main window in expert mode on the masks' fixture
// project with the device type mask of 0x1000 (profile 401) or the PDO
// service mask of the segment page, and saves a picture, for
// tools/screenshot_servicemasks.sh.
//   servicemasks_showcase <file.png> devicetype|pdo
#include "framework/pageroles.h"
#include "guitestsupport.h"
#include "maskfixture.h"
#include "masks/baseobjectmask.h"
#include "masks/pdoservicemaskform.h"
#include "objectdictionary/indexform.h"
#include "objectdictionary/manufacturersegmentform.h"
#include "objectdictionary/objectdictionaryform.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"
#include "showcasefolder.h"
#include "showcasewindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBox>

#include <cstdio>

// Saves the fixture project with 0x1000 added, then works through three timers: navigate, prepare
// the chosen mask, take the picture. A mode other than "pdo" shows the device type mask.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: servicemasks_showcase <file.png> devicetype|pdo\n");
        return 2;
    }
    setUpGuiTestApplication();
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Varnafold"));
    const QString mode = QString::fromLatin1(argv[2]);
    ShowcaseFolder dir;
    const QString project = dir.filePath(QStringLiteral("services_fixture.pxap"));
    {
        ObjectDataBase fixture;
        // The shared fixture has no 0x1000, so it is added here. The low 16 bits of 0x00030191 are
        // 0x0191 = 401, the profile, and 0x0003 above them sets bits 16 and 17.
        const bool built = maskfixture::build(fixture)
            && maskfixture::object(fixture, 0, 0x1000, QStringLiteral("Device type"), CANopen::Variable,
                                   {{0, maskfixture::sub(QStringLiteral("Device type"), 7, QStringLiteral("ro"),
                                                         QStringLiteral("0x00030191"))}});
        if (!built || !fixture.saveDatabase(project))
            return 1;
    }

    ShowcaseWindow showcase(project, QSize(1270, 800));
    PxaMainWindow& window = showcase.window;

    // Reports failure until the last timer has saved a picture; the early exits below leave it at
    // 1.
    int result = 1;
    // The lambdas capture local variables by reference. That holds because app.exec() runs them
    // before main returns.
    QTimer::singleShot(600, &window, [&] {
        window.form()->actionEnable_Expert_Mode->setChecked(true);
        window.form()->tbMain->setCurrentWidget(window.pageServing<ObjectNavigationRole>());
        window.pageRole<ObjectNavigationRole>()->gotoIndex(0x1000);
    });
    QTimer::singleShot(1200, &window, [&] {
        QWidget* dictionary = window.pageServing<ObjectNavigationRole>();
        if (mode == QLatin1String("pdo")) {
            auto* form = dictionary ? dictionary->findChild<ObjectDictionaryForm*>() : nullptr;
            // findChild searches only below a widget, so the page itself is tried as well.
            if (!form && dictionary)
                form = qobject_cast<ObjectDictionaryForm*>(dictionary);
            if (!form) {
                app.exit(1);
                return;
            }
            // The segment form is looked up after this call, once the form has been told to show
            // that page.
            form->showSegmentPage(0);
            auto* segment = form->findChild<ManufacturerSegmentForm*>();
            if (!segment) {
                app.exit(1);
                return;
            }
            segment->cbCoService->setCurrentIndex(segment->cbCoService->findText(QStringLiteral("PDO")));
            // setCurrentIndex does not emit textActivated, which Qt reserves for a choice by the
            // user, so the slot is called directly.
            segment->on_cbCoService_textActivated(QStringLiteral("PDO"));
            if (auto* mask = segment->findChild<PDOServiceMaskForm*>()) {
                mask->cbType->setCurrentIndex(1);
                mask->edtNumber->setText(QStringLiteral("2"));
                mask->spCount->setValue(3);
                // setChecked does not emit clicked either. The slot is called by hand before the
                // event time is entered, in the order a user would work.
                mask->cbEvent->setChecked(true);
                mask->on_cbEvent_clicked();
                mask->spEvent->setValue(100);
                mask->edtNumber->setFocus();
            }
            // The remaining lines of this lambda serve the device type mode only.
            return;
        }
        auto* page = dictionary ? dictionary->findChild<IndexForm*>() : nullptr;
        auto* mask = page ? page->findChild<BaseObjectMask*>() : nullptr;
        if (!mask) {
            std::fprintf(stderr, "object 0x1000 shows no mask\n");
            app.exit(1);
            return;
        }
        page->tabWidget->setCurrentWidget(mask);
        // Focus is optional here: a mask without this combo is still shown and photographed.
        if (auto* combo = mask->findChild<QComboBox*>(QStringLiteral("comboBox")))
            combo->setFocus();
    });
    QTimer::singleShot(2000, &window, [&] {
        // Runs only if no earlier step has ended the event loop. An unwritable path or unknown
        // suffix makes save return false and the exit code 1.
        result = window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        app.exit(result);
    });
    app.exec();
    return result;
}
