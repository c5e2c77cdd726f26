#pragma once

#include "windowfixture.h"

#include <QSize>
#include <QString>

// The main window of ozl as the showcase programs take its picture: the
// window main() creates, shown at the top left in `size`, with the project
// file at `project` open.
struct ShowcaseWindow
{
    WindowFixture fixture{QStringList{QStringLiteral("ozl")}};
    PxaMainWindow& window = *fixture.window;

    ShowcaseWindow(const QString& project, QSize size)
    {
        window.resize(size);
        window.move(0, 0);
        window.show();
        window.openProject(project);
    }
};
