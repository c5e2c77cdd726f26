// Not a test: the import dialogs as a user sees them, for
// tools/screenshot_import.sh. The file import dialog after reading the I/O
// slave of the fixtures into a project that has two of its objects, and the
// master mirror dialog after mirroring that slave as node 5.
//   import_showcase <folder>
#include "guitestsupport.h"
#include "import/fileimportdialog.h"
#include "import/fileimportdialogform.h"
#include "import/mastermirrordialog.h"
#include "import/mastermirrordialogform.h"
#include "importfixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace importfixture;

// Works in two steps driven by timers: the first waits for the file import, saves its picture and
// calls mirrorSlave, whose own timer waits for the mirroring, saves the second picture and ends
// the program. Returns 2 without a folder, 1 when the project cannot be built or a picture cannot
// be saved, and otherwise 0.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: import_showcase <folder>\n");
        return 2;
    }
    setUpGuiTestApplication();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    ObjectDataBase project;
    if (!buildProject(project))
        return 1;

    FileImportDialog dialog;
    dialog.setDatabase(&project);
    FileImportDialogForm* ui = dialog.form();
    ui->edtFilePath->setText(slaveEds());
    ui->edtLow->setText(QStringLiteral("0x1000"));
    ui->edtHigh->setText(QStringLiteral("0xFFFF"));
    dialog.move(0, 0);
    dialog.show();
    dialog.activateWindow();
    ui->btnRead->click();

    bool ok = true;
    // Declared here because the first timer's lambda captures it by reference. It is filled in
    // further down, before app.exec() lets that timer fire.
    std::function<void()> mirrorSlave;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        // Reading goes on after the click returns, so the dialog is asked every 100 ms until it is
        // done.
        if (dialog.isReading())
            return;
        poll.stop();
        for (int row = 0; row < ui->lbObjects->count(); ++row)
            ui->lbObjects->item(row)->setSelected(ui->lbObjects->item(row)->text().startsWith(QLatin1String("0x6")));
        ui->lbObjects->setFocus();
        ui->edtOffset->setText(QStringLiteral("0x1000"));
        // Gives the event loop time to show the new selection and focus before the dialog is
        // grabbed.
        QTimer::singleShot(400, &dialog, [&] {
            // save() stands before `ok`, so the picture is written even after an earlier failure,
            // while `ok` stays false.
            ok = dialog.grab().save(out.filePath(QStringLiteral("import_file.png"))) && ok;
            dialog.hide();
            mirrorSlave();
        });
    });
    poll.start(100);

    ObjectDataBase reference;
    reference.createNewDataBase();
    MasterMirrorDialog mirror;
    mirror.setDatabase(&project);
    mirror.setReferenceDatabase(&reference);
    QTimer mirrorPoll;
    mirrorSlave = [&] {
        mirror.form()->edtFilePath->setText(slaveEds());
        mirror.form()->spNodeId->setValue(5);
        mirror.move(0, 0);
        mirror.show();
        mirror.activateWindow();
        mirror.form()->btnProcess->click();
        mirrorPoll.start(100);
    };
    QObject::connect(&mirrorPoll, &QTimer::timeout, &mirror, [&] {
        if (mirror.isImporting())
            return;
        mirrorPoll.stop();
        mirror.form()->btnRevert->setFocus();
        QTimer::singleShot(400, &mirror, [&] {
            ok = mirror.grab().save(out.filePath(QStringLiteral("import_mirror.png"))) && ok;
            app.exit(ok ? 0 : 1);
        });
    });
    return app.exec();
}
