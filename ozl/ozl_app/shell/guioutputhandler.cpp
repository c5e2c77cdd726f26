/*
 * Forwards log messages to the page set as generation log, looking up its role anew on each call.
 * With no page set, or after the page was deleted, messages are dropped and getLogging returns an
 * empty string.
 */
#include "shell/guioutputhandler.h"

#include "framework/pageroles.h"

GUIOutputHandler::GUIOutputHandler(QObject* parent) : OutputHandlerBase(parent) {}

void GUIOutputHandler::setOutputPage(QWidget* page)
{
    // Null fails the cast too, so passing null clears the log page.
    mOutputPage = dynamic_cast<GenerationLogRole*>(page) ? page : nullptr;
}

GenerationLogRole* GUIOutputHandler::log() const
{
    return dynamic_cast<GenerationLogRole*>(mOutputPage.data());
}

void GUIOutputHandler::appendLogging(QVariant message)
{
    if (GenerationLogRole* page = log())
        page->appendLogging(message.toString());
}

void GUIOutputHandler::appendLoggingRaw(QVariant message)
{
    if (GenerationLogRole* page = log())
        page->appendPlainLogging(message.toString());
}

QString GUIOutputHandler::getLogging()
{
    GenerationLogRole* page = log();
    return page ? page->getLogging() : QString();
}
