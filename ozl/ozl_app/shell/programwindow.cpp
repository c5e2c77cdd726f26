#include "shell/programwindow.h"

#include "edition.h"
#include "projectoptions.h"

ProgramWindow::ProgramWindow(const QStringList& arguments)
{
    database.createNewDataBase();
    const ObjectDataBase::NODE_DATA_T node = PxaMainWindow::defaultNodeRecord();
    database.addNode(0, node);
    const EditionInfo& edition = EditionInfo::current();
    if (edition.lineType != LineType::None)
        ProjectOptions::writeLineType(&database, 0, edition.lineType);

    reference.createNewDataBase();
    reference.addNode(0, node);
    reference.cleanupStrings();

    window = std::make_unique<PxaMainWindow>(arguments);
    window->setDatabase(&database);
    window->setReferenceDatabase(&reference);
    window->updateToolBoxPages(0, false);
    if (!arguments.contains(QStringLiteral("-hidden")))
        window->show();

    // The project may stand anywhere among the options.
    const QString project = PxaMainWindow::projectArgument(arguments);
    if (!project.isEmpty()) {
        window->openProject(project);
        window->importProfileDatabase301();
    } else {
        window->doThingsAfterStartup();
    }
}

ProgramWindow::~ProgramWindow()
{
    // Destroying the window disconnects it from the database, so it must go while both databases
    // still exist.
    window.reset();
}
