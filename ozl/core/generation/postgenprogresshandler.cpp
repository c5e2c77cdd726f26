/*
 * Display hooks with empty bodies, showMessageBox() answering 0 without asking anyone. The one
 * active path leads from the cancelProcessTriggered() slot to the cancelProcess() signal, for
 * whoever is connected.
 */
#include "postgenprogresshandler.h"

PostGenProgressHandler::PostGenProgressHandler(QObject* parent)
    : QObject(parent)
{
}

PostGenProgressHandler::~PostGenProgressHandler() = default;

void PostGenProgressHandler::cancelProcessTriggered()
{
    emit cancelProcess();
}

void PostGenProgressHandler::show()
{
}

void PostGenProgressHandler::setLabelText(QString)
{
}

void PostGenProgressHandler::setCancelButtonText(QString)
{
}

void PostGenProgressHandler::adjustSize()
{
}

void PostGenProgressHandler::hide()
{
}

int PostGenProgressHandler::showMessageBox(QWidget*, QString, QString, QString)
{
    return 0;
}
