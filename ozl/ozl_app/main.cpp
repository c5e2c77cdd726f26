/*
 * Picks the edition from the command line, builds the application and its main window, and runs
 * the event loop. The edition has to be settled first because the application object is
 * constructed with its display name.
 */
#include "brisalbaseapplication.h"
#include "edition.h"
#include "shell/ozlappresources.h"
#include "shell/programwindow.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    // The edition before anything else: its application name names the
    // settings, the debug log and the crash reports.
    const EditionInfo::Choice edition = EditionInfo::chosen(argc, argv);
    // No application object exists yet, so the error goes to stderr instead of a dialog, and the
    // process ends with code 4.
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

    // The arguments without the options Qt took (-platform, -style, ...).
    ProgramWindow program(EditionInfo::chosen(QCoreApplication::arguments()).remaining);
    // Borrowed: program keeps the ownership. Declared after app, it is destroyed first, while the
    // application object still exists.
    PxaMainWindow* window = program.window.get();

    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
    // Zero delay: the call runs on the first turn of the event loop, not after a second.
    QTimer::singleShot(0, window, &PxaMainWindow::doThingsAfter1Second);
    QObject::connect(window, &PxaMainWindow::sigInstrumentFunctions, &app,
                     [&app](bool enable) { app.onInstrumentFunctionChanged(enable); }, Qt::DirectConnection);
    qDebug() << Q_FUNC_INFO << "Line:" << __LINE__;
    return QApplication::exec();
}
