// Not a test: shows the project transformer window after a run on the
// fixture tree (one refused object listed) and saves its picture, for
// tools/screenshot_transformer.sh.
//   transformer_showcase <folder>
#include "guitestsupport.h"
#include "showcasefolder.h"
#include "transformer/projecttranformatorgui.h"
#include "transformer/projecttranformatorguiform.h"
#include "transformerfixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: transformer_showcase <folder>\n");
        return 2;
    }
    setUpGuiTestApplication();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    ShowcaseFolder dir;
    const QString error = transformerfixture::makeTree(dir.path());
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    ProjectTranformatorGui window;
    ProjectTranformatorGuiForm* ui = window.form();
    // Paths saved by an earlier window are loaded when this one is built, so all three fields are
    // set here. The master is cleared so that the one from config.ini is used.
    ui->edtConfig->setText(QDir(dir.path()).filePath(QStringLiteral("config.ini")));
    ui->edtMasterproject->clear();
    ui->edtOutput->setText(QStringLiteral("derived.pxap"));
    window.move(0, 0);
    window.show();
    // Both delays count from here but fire once app.exec() runs; the start at 300 ms must come
    // before the picture at 900 ms. The lambdas can capture by reference because the locals of
    // main live until exec() returns.
    QTimer::singleShot(300, &window, [&] {
        ui->btnStart->click();
        ui->btnStart->setFocus();
    });
    QTimer::singleShot(900, &window, [&] {
        const bool ok = window.grab().save(out.filePath(QStringLiteral("transformer.png")));
        // A failed save becomes exit code 1 through the return value of exec().
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
