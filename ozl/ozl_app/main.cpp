#include "brisalbaseapplication.h"
#include "edition.h"
#include "objectdatabase.h"
#include "shell/ozlappresources.h"
#include "projectoptions.h"
#include "shell/pxamainwindow.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    // The edition before anything else: its application name names the
    // settings, the debug log and the crash reports.
    const EditionInfo::Choice edition = EditionInfo::chosen(argc, argv);
    if (!edition.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(edition.error));
        return 4;
    }
    EditionInfo::select(edition.edition);
    const QString name = EditionInfo::of(edition.edition).displayName();
    BrisalBaseApplication app(argc, argv, name, QStringLiteral("4.3.2"));
    QCoreApplication::setApplicationName(name);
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
    const EditionInfo& running = EditionInfo::current();
    if (running.lineType != LineType::None)
        ProjectOptions::writeLineType(&database, 0, running.lineType);

    ObjectDataBase referenceDatabase;
    referenceDatabase.createNewDataBase();
    referenceDatabase.addNode(0, node);
    referenceDatabase.cleanupStrings();

    const QStringList arguments = edition.remaining;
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
