// Not a test: the J1939 and the raw CAN project import dialogs after a
// Read, for tools/screenshot_j1939projectimport.sh,
// tools/screenshot_rawcanimport.sh and tools/screenshot_dbcimportnotes.sh.
//   projectimport_showcase <j1939|rawcan|j1939dbc> <file.png>
// J1939: a project's transmit groups, 0xFECA red since the open project
// holds it. Raw CAN: the two messages of a DBC file, 0x120 red. J1939 DBC:
// the groups of a DBC file with the notes of what the import did not keep.
#include "guitestsupport.h"
#include "import/lineimportdialogform.h"
#include "import/lineimportfixture.h"
#include "j1939/j1939projectimportdialog.h"
#include "rawcan/rawcanprojectimportdialog.h"
#include "showcasefolder.h"
#include "testfixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString view = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc < 3 || (view != QLatin1String("j1939") && view != QLatin1String("rawcan")
                     && view != QLatin1String("j1939dbc"))) {
        std::fprintf(stderr, "usage: projectimport_showcase <j1939|rawcan|j1939dbc> <file.png>\n");
        return 2;
    }
    const QString picture = QString::fromLocal8Bit(argv[2]);
    setUpGuiTestApplication();

    ShowcaseFolder dir;
    ObjectDataBase project;
    std::unique_ptr<LineImportDialog> dialog;
    QString path;
    if (view == QLatin1String("j1939")) {
        path = dir.filePath(QStringLiteral("engine.pxap"));
        if (!lineimportfixture::writeSourceProject(path) || !lineimportfixture::buildTarget(project))
            return 1;
        dialog = std::make_unique<J1939ProjectImportDialog>();
        dialog->form()->spSrcLine->setValue(1);
    } else if (view == QLatin1String("j1939dbc")) {
        path = TestFixtures::own(QStringLiteral("dbc/j1939_groups.dbc"));
        if (!lineimportfixture::buildTarget(project))
            return 1;
        dialog = std::make_unique<J1939ProjectImportDialog>();
    } else {
        path = TestFixtures::own(QStringLiteral("dbc/two_messages.dbc"));
        ProjectBuilder builder(project);
        builder.line(0, LineKind::RawCan).canId(0, Tx, 0x120, QStringLiteral("Wheels"), {TestSpn::managed(1, 5)});
        if (!builder.ok())
            return 1;
        dialog = std::make_unique<RawCANProjectImportDialog>();
    }
    dialog->setDatabase(&project);
    dialog->setLine(0);
    LineImportDialogForm* ui = dialog->form();
    ui->edtFilePath->setText(path);
    dialog->move(20, 20);
    dialog->show();
    dialog->activateWindow();
    ui->btnRead->click();

    int result = 1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, dialog.get(), [&] {
        if (dialog->isReading())
            return;
        poll.stop();
        ui->lbObjects->item(ui->lbObjects->count() - 1)->setSelected(true);
        ui->lbObjects->setFocus();
        ui->rbTransmit->setChecked(true);
        QTimer::singleShot(400, dialog.get(), [&] {
            result = dialog->grab().save(picture) ? 0 : 1;
            app.exit(result);
        });
    });
    poll.start(100);
    app.exec();
    return result;
}
