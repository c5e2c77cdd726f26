// Not a test: pictures of the search and replace preview and of the
// settings search highlighting a setting on another page of the window,
// for tools/screenshot_tools.sh.
//   tools_showcase <folder>
#include "guitestsupport.h"
#include "showcasewindow.h"
#include "testpaths.h"
#include "tools/searchreplacedialog.h"
#include "tools/searchsettingdialog.h"
#include "toolsfixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Checked after QApplication is constructed, which takes Qt's own options out of argc and
    // argv. The exit code is 2 for a missing folder and 1 for a picture that could not be saved.
    if (argc < 2) {
        std::fprintf(stderr, "usage: tools_showcase <folder>\n");
        return 2;
    }
    setUpGuiTestApplication();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.absolutePath());
    bool ok = true;

    ObjectDataBase project;
    toolsfixture::build(project);
    SearchReplaceDialog replace;
    replace.setDatabase(&project);
    replace.setCurrentLine(0);
    replace.leSearch->setText(QStringLiteral("Speed"));
    replace.leReplace->setText(QStringLiteral("Velocity"));
    replace.show();
    replace.btnPreview->click();
    replace.btnReplace->setFocus();

    ShowcaseWindow shown(TestPaths::sourceDir() + QStringLiteral("/examples/j1939_example.pxap"), QSize(1100, 760));
    SearchSettingDialog* search = shown.window.searchSettingDialog();

    // The timers fire only once exec() runs, which gives the windows half a second to paint. The
    // second one depends on the state this one sets up, so it has to come later.
    QTimer::singleShot(500, [&] {
        // The save stands before "&& ok", so a picture is still written after an earlier one
        // failed.
        ok = replace.grab().save(out.filePath(QStringLiteral("tools_replace_preview.png"))) && ok;
        replace.hide();
        shown.window.activateWindow();
        search->setSearchText(QStringLiteral("Import Settings"));
        search->show();
        // The window stands at 0, 0, so its width also gives the screen position: a dialog 400
        // wide goes to x = 1100 - 400 - 20 = 680.
        search->move(shown.window.width() - search->width() - 20, 60);
    });
    QTimer::singleShot(1500, [&] {
        ok = shown.window.grab().save(out.filePath(QStringLiteral("tools_settings_search.png"))) && ok;
        ok = search->grab().save(out.filePath(QStringLiteral("tools_settings_search_dialog.png"))) && ok;
        QApplication::quit();
    });
    QApplication::exec();
    return ok ? 0 : 1;
}
