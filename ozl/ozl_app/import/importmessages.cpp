/*
 * Shows a file problem in a warning box with a single OK button.
 */
#include "import/importmessages.h"

#include "dialogrunner.h"

#include <QCoreApplication>
#include <QMessageBox>

void ImportMessages::fileError(const QString& informativeText)
{
    // Lives on the stack, so the runner must be finished with it on return.
    QMessageBox box;
    box.setText(QCoreApplication::translate("ImportMessages", "File error"));
    box.setInformativeText(informativeText);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QCoreApplication::applicationName());
    DialogRunner::exec(&box);
}
