#pragma once

#include "objectdatabase.h"
#include "shell/pxamainwindow.h"

#include <QSize>
#include <QString>

// The main window of ozl as the showcase programs take its picture: its own
// project and reference databases, shown at the top left in `size`, with
// the project file at `project` open.
struct ShowcaseWindow
{
    ObjectDataBase database;
    ObjectDataBase reference;
    PxaMainWindow window{QStringList{QStringLiteral("ozl")}};

    ShowcaseWindow(const QString& project, QSize size)
    {
        database.createNewDataBase();
        database.addNode(0, PxaMainWindow::defaultNodeRecord());
        reference.createNewDataBase();
        reference.addNode(0, PxaMainWindow::defaultNodeRecord());
        window.setDatabase(&database);
        window.setReferenceDatabase(&reference);
        window.updateToolBoxPages(0, false);
        window.resize(size);
        window.move(0, 0);
        window.show();
        window.openProject(project);
    }
};
