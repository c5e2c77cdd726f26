/*
 * Declares the handler through which the post-generation phase drives a progress dialog it is
 * given.
 */
#pragma once

#include "postgenprogresshandler.h"

class QProgressDialog;

// Shows the post-generation phase in the main window's busy dialog.
class GUIPostGenProgressHandler : public PostGenProgressHandler
{
    Q_OBJECT

public:
    GUIPostGenProgressHandler(QProgressDialog* dialog, QObject* parent = nullptr);

public slots:
    void show() override;
    void setLabelText(QString text) override;
    void setCancelButtonText(QString text) override;
    void adjustSize() override;
    void hide() override;
    int showMessageBox(QWidget* parent, QString title, QString text, QString informativeText) override;

private:
    // Not owned, and not cleared when the dialog is deleted: the dialog must outlive the last call
    // made here.
    QProgressDialog* mDialog = nullptr;
};
