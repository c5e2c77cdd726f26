#include "brisalbaseapplication.h"
#include "objectdatabase.h"
#include "shell/ozlappresources.h"
#include "projectoptions.h"
#include "shell/pxamainwindow.h"

#include <QTimer>

int main(int argc, char* argv[])
{
    BrisalBaseApplication app(argc, argv, QStringLiteral("J1939 Varnafold"), QStringLiteral("4.3.2"));
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("brisal.example"));
    app.initSettings(3);
    QApplication::setStartDragTime(100);
    QApplication::setStartDragDistance(10);
    OzlAppResources::init();

    ObjectDataBase database;
    database.createNewDataBase();
    ObjectDataBase::NODE_DATA_T node = PxaMainWindow::defaultNodeRecord();
    database.addNode(0, node);
    const QString appName = QCoreApplication::applicationName();
    if (appName.contains(QLatin1String("CANopen")))
        ProjectOptions::writeLineType(&database, 0, ProjectOptions::LineType::CANopen);
    else if (appName.contains(QLatin1String("J1939")))
        ProjectOptions::writeLineType(&database, 0, ProjectOptions::LineType::J1939);

    ObjectDataBase referenceDatabase;
    referenceDatabase.createNewDataBase();
    referenceDatabase.addNode(0, node);
    referenceDatabase.cleanupStrings();

    const QStringList arguments = QCoreApplication::arguments();
    auto* window = new PxaMainWindow(arguments);
    window->setDatabase(&database);
    window->setReferenceDatabase(&referenceDatabase);
    window->updateToolBoxPages(0, false);
    if (!arguments.contains(QStringLiteral("-hidden")))
        window->show();

    // Only a first argument that is no option names the project file.
    if (arguments.size() >= 2 && !arguments.at(1).startsWith(QLatin1Char('-'))) {
        window->openProject(arguments.at(1));
        window->importProfileDatabase301();
    } else {
        window->doThingsAfterStartup();
    }

    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
    QTimer::singleShot(0, window, &PxaMainWindow::doThingsAfter1Second);
    QObject::connect(window, &PxaMainWindow::sigInstrumentFunctions, &app,
                     [&app](bool enable) { app.onInstrumentFunctionChanged(enable); }, Qt::DirectConnection);
    qDebug() << Q_FUNC_INFO << "Line:" << __LINE__;
    const int result = QApplication::exec();
    delete window;
    return result;
}
