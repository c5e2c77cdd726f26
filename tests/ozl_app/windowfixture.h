#pragma once

#include "objectdatabase.h"
#include "shell/pxamainwindow.h"

#include <QString>
#include <QStringList>

#include <memory>

// The objects main() creates: the project database with line 0 of the given
// type, the reference database and the window on both, its tool box built
// for line 0.
struct WindowFixture
{
    ObjectDataBase database;
    ObjectDataBase reference;
    std::unique_ptr<PxaMainWindow> window;

    explicit WindowFixture(const QStringList& arguments = {"ozl", "-hidden"}, const QString& line0Type = "2")
    {
        database.createNewDataBase();
        database.addNode(0, PxaMainWindow::defaultNodeRecord());
        database.setGeneralSetting("line0type", line0Type);
        reference.createNewDataBase();
        reference.addNode(0, PxaMainWindow::defaultNodeRecord());
        window = std::make_unique<PxaMainWindow>(arguments);
        window->setDatabase(&database);
        window->setReferenceDatabase(&reference);
        window->updateToolBoxPages(0, false);
    }
};
