#pragma once

#include <QSettings>
#include <QString>

// Where the tool settings of the running program live: organisation
// "brisal" and the application key "AppNameWithVersion".
class ToolSettings
{
public:
    static QString organization();
    // The "AppNameWithVersion" application property; without it the
    // application name, "_" and the version with blanks removed.
    static QString applicationKey();
    // The user settings of the running program (organization() and
    // applicationKey()).
    static QSettings settings();
};
