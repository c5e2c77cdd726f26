#pragma once

#include "fennix_global.h"

#include <functional>

class QDialog;

// Every modal dialog and message box of the library runs through exec(), so
// that tests can answer it instead of a user. Without a handler the dialog's
// own exec() runs. GUI thread only.
class FENNIX_EXPORT DialogRunner
{
public:
    // Gets the dialog as it would be shown and returns what exec() would
    // return (for a QMessageBox the pressed standard button).
    using Handler = std::function<int(QDialog* dialog)>;

    // Runs the dialog modally; with a handler, the handler answers and the
    // dialog is hidden afterwards.
    static int exec(QDialog* dialog);

    // Installs a handler; an empty one restores the real exec().
    static void setHandler(Handler handler);
    static bool hasHandler();
};
