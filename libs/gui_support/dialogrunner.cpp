/*
 * Routes modal dialogs either to their own exec() or to one replaceable handler shared by the
 * whole process.
 */
#include "dialogrunner.h"

#include <QDialog>

namespace {

// Built on first use, so it exists even when called during static initialisation.
DialogRunner::Handler& handler()
{
    static DialogRunner::Handler instance;
    return instance;
}

} // namespace

int DialogRunner::exec(QDialog* dialog)
{
    if (!dialog)
        return 0;
    if (!handler())
        return dialog->exec();
    const int result = handler()(dialog);
    dialog->hide();
    return result;
}

void DialogRunner::setHandler(Handler newHandler)
{
    handler() = std::move(newHandler);
}

bool DialogRunner::hasHandler()
{
    return static_cast<bool>(handler());
}
