// Shows one window of the GUI support library and saves a picture of it, so
// that a person can look at what users see (see the tools/screenshot_*.sh
// scripts, which run it under Xvfb).
//
//   fennix_showcase fileviewer <output.png> <file>
//   fennix_showcase about <output.png>
//   fennix_showcase tipoftheday <output.png> <tip file>
//
// Windows are shown in the application style of the GUI program.

#include <aboutdialog.h>
#include <brislappstyle.h>
#include <fileviewerdialog.h>
#include <tipoftheday.h>

#include <QApplication>
#include <QPixmap>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: fennix_showcase fileviewer|about|tipoftheday <output.png> [file]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    QApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QApplication::setStyle(
        new BrislAppStyle(QStyleFactory::create(QStringLiteral("Fusion")), QApplication::style()->objectName()));
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return usage();
    const QString what = args.at(1);
    const QString output = args.at(2);

    QWidget* window = nullptr;
    if (what == QLatin1String("fileviewer") && args.size() >= 4) {
        window = new FileViewerDialog(args.at(3));
    } else if (what == QLatin1String("about")) {
        auto* about = new AboutDialog;
        about->setAboutText(QApplication::applicationName() + QStringLiteral(" - ")
                            + QApplication::applicationVersion());
        window = about;
    } else if (what == QLatin1String("tipoftheday") && args.size() >= 4) {
        window = new TipOfTheDay(args.at(3), true, 255);
    } else {
        return usage();
    }

    window->show();
    window->raise();
    window->activateWindow();
    int result = 1;
    QTimer::singleShot(1500, &app, [&] {
        if (window->grab().save(output))
            result = 0;
        else
            std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        app.quit();
    });
    app.exec();
    delete window;
    return result;
}
