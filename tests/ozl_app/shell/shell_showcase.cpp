// Not a test: shows one dialog of the window for the screenshot scripts.
//   shell_showcase settings|busy|quitprompt <file.png>
#include "dialogrunner.h"
#include "guitestsupport.h"
#include "settings/settingsdialog.h"
#include "windowfixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressDialog>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QTimer timer;
        QEventLoop loop;
        QTimer::singleShot(25, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool grabScreen(const QString& file, QWidget* around)
{
    const QRect area = around->frameGeometry().adjusted(-10, -10, 10, 10);
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file);
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: shell_showcase settings|busy|quitprompt <file.png>\n");
        return 2;
    }
    setUpGuiTestApplication();
    const QString mode = QString::fromLatin1(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[2]);

    if (mode == QLatin1String("settings")) {
        SettingsDialog dialog(nullptr, false);
        dialog.setValue(SettingsDialog::StackPath, QStringLiteral("/opt/brisal/stack"));
        dialog.move(40, 40);
        dialog.show();
        settle();
        return dialog.grab().save(file) ? 0 : 1;
    }

    WindowFixture program({"ozl"});
    PxaMainWindow& window = *program.window;
    window.resize(1000, 720);
    window.move(20, 20);
    window.show();
    settle();

    if (mode == QLatin1String("busy")) {
        // The busy dialog as a generation from the window shows it.
        QProgressDialog* busy = window.busyDialog();
        busy->setLabelText(QObject::tr("Generation in progress..."));
        busy->show();
        const QPoint centre = window.mapToGlobal(window.rect().center());
        busy->move(centre.x() - busy->width() / 2, centre.y() - busy->height() / 2);
        settle();
        return grabScreen(file, &window) ? 0 : 1;
    }
    if (mode == QLatin1String("quitprompt")) {
        program.database.setGeneralSetting("co_timer_interval", "4321");
        settle();
        bool saved = false;
        DialogRunner::setHandler([&](QDialog* box) {
            box->show();
            box->move(window.mapToGlobal(window.rect().center()) - QPoint(box->width() / 2, box->height() / 2));
            settle();
            saved = grabScreen(file, &window);
            return int(QMessageBox::Cancel);
        });
        window.checkUnsavedChanges();
        DialogRunner::setHandler(nullptr);
        return saved ? 0 : 1;
    }
    std::fprintf(stderr, "unknown dialog %s\n", argv[1]);
    return 2;
}
