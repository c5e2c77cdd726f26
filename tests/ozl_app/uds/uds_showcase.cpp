// Not a test: shows the UDS service table or the UDS indication table on a
// small project and saves a picture, for tools/screenshot_uds.sh.
//   uds_showcase <services|indication> <file.png>
#include "guitestsupport.h"
#include "objectdatabase.h"
#include "uds/udsindicationform.h"
#include "uds/udsservicesform.h"
#include "uds/udsservicesmodel.h"

#include <QApplication>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>
#include <memory>

// Any first argument other than "indication" gives the services table. The exit code is 0 once the
// picture is saved, 1 when saving fails or the window closes before the grab, and 2 when an
// argument is missing.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: uds_showcase <services|indication> <file.png>\n");
        return 2;
    }
    const QString view = QString::fromLocal8Bit(argv[1]);
    const QString picture = QString::fromLocal8Bit(argv[2]);
    setUpGuiTestApplication();

    // The form gets the address of this database, so it is declared before `shown`: locals are
    // destroyed in reverse order, and the form goes first.
    ObjectDataBase db;
    db.createNewDataBase();
    db.addNode(0, ObjectDataBase::NODE_DATA_T());
    db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("4"));
    for (UDS::SID sid : {UDS::DiagnosticSessionControl, UDS::ECUReset, UDS::ReadDataByIdentifier,
                         UDS::SecurityAccess, UDS::TesterPresent})
        db.setUDSServiceActive(0, sid, true);
    db.setUDSServiceSessions(0, UDS::DiagnosticSessionControl, QStringLiteral("0x1,0x2,0x3,0x40,0x5e"));
    db.setUDSServiceSessions(0, UDS::ReadDataByIdentifier, QStringLiteral("0x1,0x3"));
    db.setUDSServiceSessions(0, UDS::SecurityAccess, QStringLiteral("0x3"));
    db.setUDSServiceUserLevels(0, UDS::SecurityAccess, QStringLiteral("2,4"));
    db.setUDSAuthentication(0, UDS::ReadDataByIdentifier, QStringLiteral("cert"));
    db.setGeneralSetting(QStringLiteral("uds_static_indication"), QStringLiteral("1"));
    db.setGeneralSetting(QStringLiteral("uds_fct_id_data_transmit"), QStringLiteral("appDataByIdentifier"));
    db.setGeneralSetting(QStringLiteral("uds_fct_req_commgt"), QStringLiteral("appSessionControl"));

    std::unique_ptr<QWidget> shown;
    if (view == QLatin1String("indication")) {
        auto* form = new UDSIndicationForm;
        form->setDatabase(&db);
        form->tblFunctions->setCurrentCell(2, 3);
        shown.reset(form);
    } else {
        auto* form = new UDSServicesForm;
        form->setDatabase(&db);
        form->setLine(0);
        // The index is built from the form's own model, because a view ignores an index of another
        // model. Rows count from 0, so this is the third row.
        form->tvUDSServices->setCurrentIndex(form->model()->index(2, UDSServicesModel::ManufacturerColumn));
        shown.reset(form);
    }
    shown->resize(1000, 640);
    shown->move(0, 0);
    shown->show();
    int result = 1;
    // The delay lets the event loop lay out and paint the window first. The lambda may capture
    // locals by reference because main() stays in exec() until it has run, and with the window as
    // context the timer is dropped if the window goes first.
    QTimer::singleShot(800, shown.get(), [&] {
        result = shown->grab().save(picture) ? 0 : 1;
        app.exit(result);
    });
    app.exec();
    return result;
}
