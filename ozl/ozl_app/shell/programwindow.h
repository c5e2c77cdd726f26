#pragma once

#include "objectdatabase.h"
#include "shell/pxamainwindow.h"

#include <QStringList>

#include <memory>

// The objects main() of ozl makes after the application object, in its
// order: the project database with line 0 of the running edition's
// protocol, the reference database, and the window on both with the tool
// box of line 0; then the window opens the project the arguments name or
// starts a new one (and loads the edition's profile database). The window
// goes before the databases.
struct ProgramWindow
{
    ObjectDataBase database;
    ObjectDataBase reference;
    std::unique_ptr<PxaMainWindow> window;

    // `arguments` without --edition (EditionInfo::chosen).
    explicit ProgramWindow(const QStringList& arguments);
    ~ProgramWindow();
};
