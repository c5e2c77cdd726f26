#pragma once

#include <QString>
#include <functional>

class QWidget;

// The window's file dialogs go through here, so that tests can answer them.
// Without a handler the native dialogs of QFileDialog run. GUI thread only.
class FileDialogs
{
public:
    enum class Kind { Open, Save, Folder };
    // Gets what the dialog would be asked and returns the chosen path
    // (empty: cancelled).
    using Handler = std::function<QString(Kind kind, const QString& caption, const QString& folder,
                                          const QString& filter)>;

    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter);
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter);
    // An existing folder; the handler gets an empty filter.
    static QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder);
    // An empty handler restores the real dialogs.
    static void setHandler(Handler handler);
    static bool hasHandler();
};
