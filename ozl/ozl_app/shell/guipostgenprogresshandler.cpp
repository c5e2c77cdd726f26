/*
 * Passes each progress call on to the busy dialog and the dialog's cancel signal back to the base
 * class. Without a dialog every call does nothing, so callers need no check of their own.
 */
#include "shell/guipostgenprogresshandler.h"

#include "guihelper.h"

#include <QProgressDialog>

GUIPostGenProgressHandler::GUIPostGenProgressHandler(QProgressDialog* dialog, QObject* parent)
    : PostGenProgressHandler(parent), mDialog(dialog)
{
    if (mDialog)
        connect(mDialog, &QProgressDialog::canceled, this, &PostGenProgressHandler::cancelProcessTriggered);
}

void GUIPostGenProgressHandler::show()
{
    if (mDialog)
        mDialog->show();
}

void GUIPostGenProgressHandler::setLabelText(QString text)
{
    if (mDialog)
        mDialog->setLabelText(text);
}

void GUIPostGenProgressHandler::setCancelButtonText(QString text)
{
    if (mDialog)
        mDialog->setCancelButtonText(text);
}

void GUIPostGenProgressHandler::adjustSize()
{
    if (mDialog)
        mDialog->adjustSize();
}

void GUIPostGenProgressHandler::hide()
{
    if (mDialog)
        mDialog->hide();
}

int GUIPostGenProgressHandler::showMessageBox(QWidget* parent, QString title, QString text, QString informativeText)
{
    // Without a dialog the message box is skipped too, although it does not use the dialog; the 0
    // returned then equals QMessageBox::NoButton.
    if (!mDialog)
        return 0;
    return GuiHelper::showMessageBox(parent, title, text, informativeText, QMessageBox::Ok, QMessageBox::Warning);
}
