// Shows one window of the GUI support library and saves a picture of it, so
// that a person can look at what users see (see the tools/screenshot_*.sh
// scripts, which run it under Xvfb).
//
//   fennix_showcase fileviewer <output.png> <file>

#include <fileviewerdialog.h>

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: fennix_showcase fileviewer <output.png> <file>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return usage();
    const QString what = args.at(1);
    const QString output = args.at(2);

    QWidget* window = nullptr;
    if (what == QLatin1String("fileviewer") && args.size() >= 4) {
        window = new FileViewerDialog(args.at(3));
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
