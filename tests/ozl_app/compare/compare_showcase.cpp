// Not a test: shows the project comparison on the three-line fixture with
// differences on every page and saves one picture per page, one of the
// wizard presentation and one of the settings dialog, for
// tools/screenshot_compare.sh.
//   compare_showcase <folder>
#include "compare/diffconfigurationdialog.h"
#include "compare/projectdiffdialog.h"
#include "compare/projectdiffdialogform.h"
#include "comparefixture.h"
#include "guitestsupport.h"
#include "showcasefolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

using namespace comparefixture;

namespace {

// The other side: a changed and a new object, a new sub-object, a changed
// SPN and a new PGN, a changed data element, different settings.
void addDifferences(ObjectDataBase& other)
{
    // Sub-index 1 is read first and written back under the same index, so its other fields keep
    // the project's values and just the default value and the changed flag are set here.
    ObjectDataBase::SUBINDEX_DATA_T output;
    other.getSubIndexData(0, 0x2000, 1, output);
    output.defaultvalue = QStringLiteral("5");
    output.changedbyuser = true;
    other.addSubIndex(0, 0x2000, 1, output);
    other.addSubIndex(0, 0x2000, 3, odSub(QStringLiteral("Output 3"), 5, QStringLiteral("0")));
    odObject(other, 0x1006, QStringLiteral("Communication cycle period"), CANopen::Variable);
    other.addSubIndex(0, 0x1006, 0, odSub(QStringLiteral("Communication cycle period"), 7, QStringLiteral("1000")));
    // The opposite case to 0x1006 above: here the index is taken away from the other side instead
    // of being added to it.
    other.deleteIndex(0, 0xA000);

    // The first argument of the add calls follows the fixture's lines: 0 for the object
    // dictionary, 1 for the PGNs and SPNs, 2 for the raw CAN data elements.
    ObjectDataBase::SPN brake = spn(1, QStringLiteral("Parking brake switch"));
    brake.varname = QStringLiteral("g_parking_brake");
    other.addSPN(1, 0xFEF1, tx, 70, brake);
    addPgn(other, 1, 0xFECA, tx, QStringLiteral("DM1"));
    other.addSPN(1, 0xFECA, tx, 1213, spn(0, QStringLiteral("Malfunction indicator lamp")));

    ObjectDataBase::DataElement error = element(1, QStringLiteral("Error code"));
    error.bitsize = 16;
    other.addDataElement(2, 0x181, tx, 1, error);

    other.setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("1,5,3"));
    other.setGeneralSetting(QStringLiteral("receivebuffersize"), QStringLiteral("20,10,10"));
    other.setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x81"));
}

// Looks through the direct children only and compares the number stored under NumberRole, not the
// displayed text. A null parent gives null, so lookups can be nested: child(child(root, 0x2000),
// 1) finds sub-index 1 of object 0x2000, or null if either level is absent.
QTreeWidgetItem* child(QTreeWidgetItem* parent, quint32 number)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->data(0, ProjectDiffDialog::NumberRole).toUInt() == number)
            return parent->child(i);
    }
    return nullptr;
}

}  // namespace

// Returns 2 without a folder argument, 1 if the project copy or a picture fails, and 0 otherwise.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Checked after QApplication is built, because Qt removes its own options such as -platform
    // from argc and argv; argv[1] is then the folder.
    if (argc < 2) {
        std::fprintf(stderr, "usage: compare_showcase <folder>\n");
        return 2;
    }
    setUpGuiTestApplication();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    ShowcaseFolder dir;
    // Both databases are handed to the dialogs by address, so they are declared first and outlive
    // them.
    ObjectDataBase project;
    ObjectDataBase other;
    buildProject(project);
    if (!copyProject(project, other, dir.filePath(QStringLiteral("project.pxap"))))
        return 1;
    addDifferences(other);

    ProjectDiffDialog dialog;
    dialog.setDatabase(&project);
    dialog.setReferenceDatabase(&other);
    dialog.setMultiLine(true);
    dialog.on_btnCompare_clicked();
    dialog.move(0, 0);
    dialog.show();
    ProjectDiffDialogForm* ui = dialog.form();

    // Each step shows a page, the next one grabs it.
    const auto grab = [&](const QString& name) {
        // save() picks the format from the .png suffix and returns false if the file can't be
        // written, for example when the folder doesn't exist.
        return dialog.grab().save(out.filePath(name + QStringLiteral(".png")));
    };
    // Shared by reference with the timer callbacks below. They put the grab to the left of &&, so
    // later pictures are still taken after one has failed, and a failure stays recorded.
    bool ok = true;
    const QList<std::function<void()>> steps = {
        [&] {
            // Line indexes 0, 1 and 2 match the first argument used in addDifferences.
            ui->cbLines->setCurrentIndex(0);
            ui->treeWidget->expandAll();
            QTreeWidgetItem* outputs = child(ui->treeWidget->invisibleRootItem(), 0x2000);
            ui->treeWidget->setCurrentItem(child(outputs, 1));
            // Setting the current item doesn't emit itemClicked, so the slot is called directly.
            dialog.on_treeWidget_itemClicked(child(outputs, 1), 0);
        },
        [&] { ok = grab(QStringLiteral("compare_objects")) && ok; },
        [&] {
            ui->cbLines->setCurrentIndex(1);
            ui->tabWidget->setCurrentWidget(ui->j1939PGNtab);
            ui->treePGN->expandAll();
            // PGNs sit one level deeper than objects, below the first top-level item, so the
            // search starts there and not at the invisible root.
            QTreeWidgetItem* cruise = child(ui->treePGN->topLevelItem(0), 0xFEF1);
            ui->treePGN->setCurrentItem(child(cruise, 70));
            dialog.on_treePGN_itemClicked(child(cruise, 70), 0);
        },
        [&] { ok = grab(QStringLiteral("compare_pgns")) && ok; },
        [&] {
            ui->cbLines->setCurrentIndex(2);
            ui->tabWidget->setCurrentWidget(ui->rawCANtab);
            ui->treeCANID->expandAll();
            QTreeWidgetItem* status = child(ui->treeCANID->topLevelItem(0), 0x181);
            ui->treeCANID->setCurrentItem(child(status, 1));
            dialog.on_treeCANID_itemClicked(child(status, 1), 0);
        },
        [&] { ok = grab(QStringLiteral("compare_canids")) && ok; },
        [&] { ui->tabWidget->setCurrentWidget(ui->tab_2); },
        [&] { ok = grab(QStringLiteral("compare_generalsettings")) && ok; },
        [&] { ui->tabWidget->setCurrentWidget(ui->j1939settingstab); },
        [&] {
            ok = grab(QStringLiteral("compare_j1939settings")) && ok;
            dialog.hide();
        },
    };
    // Ten steps run at 400, 800 and so on up to 4000 ms, which gives the event loop time to lay
    // out and paint each page before its grab. The timers fire once app.exec() runs.
    for (int i = 0; i < steps.size(); ++i)
        QTimer::singleShot(400 * (i + 1), &dialog, steps.at(i));

    // The wizard presentation of the EnergyBus configurator, and the settings dialog.
    ProjectDiffDialog wizard;
    DiffConfigurationDialog configuration;
    // With ten steps this is 4400 ms, one interval after the last grab. The wizard is then grabbed
    // at 5000 ms and the settings dialog at 5600 ms.
    const int later = 400 * int(steps.size() + 1);
    QTimer::singleShot(later, &wizard, [&] {
        wizard.setDatabase(&project);
        wizard.setReferenceDatabase(&other);
        wizard.setWizardMode(true);
        wizard.removeJ1939Tabs();
        wizard.removeRawCanTab();
        wizard.compareObjects();
        wizard.form()->treeWidget->expandAll();
        wizard.move(0, 0);
        wizard.show();
    });
    QTimer::singleShot(later + 600, &wizard, [&] {
        ok = wizard.grab().save(out.filePath(QStringLiteral("compare_wizard.png"))) && ok;
        wizard.hide();
        configuration.move(0, 0);
        configuration.show();
    });
    QTimer::singleShot(later + 1200, &configuration, [&] {
        ok = configuration.grab().save(out.filePath(QStringLiteral("compare_configuration.png"))) && ok;
        // Ends the event loop after the last picture, and exec() passes this code on as the result
        // of main.
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
