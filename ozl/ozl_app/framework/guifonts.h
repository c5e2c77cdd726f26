#pragma once

#include <QFont>

// Fonts of the GUI pages that must exist on the system they run on.
class GuiFonts
{
public:
    // "Courier New" where the system has it, else its fixed-pitch font.
    static QFont monospace(int pointSize);
};
