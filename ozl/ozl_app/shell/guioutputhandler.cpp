#include "shell/guioutputhandler.h"

#include "output/generatoroutputform.h"

GUIOutputHandler::GUIOutputHandler(QObject* parent) : OutputHandlerBase(parent) {}

void GUIOutputHandler::setOutputForm(GeneratorOutputForm* form)
{
    mOutputForm = form;
}

void GUIOutputHandler::appendLogging(QVariant message)
{
    if (mOutputForm)
        mOutputForm->appendLogging(message.toString());
}

void GUIOutputHandler::appendLoggingRaw(QVariant message)
{
    if (mOutputForm)
        mOutputForm->appendPlainLogging(message.toString());
}

QString GUIOutputHandler::getLogging()
{
    return mOutputForm ? mOutputForm->getLogging() : QString();
}
