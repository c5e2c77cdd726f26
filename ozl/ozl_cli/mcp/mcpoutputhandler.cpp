/*
 * Appends each message to one text, stripped of tags and ended by a newline; takeText() swaps that
 * text out, while getLogging() leaves it in place.
 */
#include "mcpoutputhandler.h"

#include "clioutputhandler.h"

MCPOutputHandler::MCPOutputHandler(QObject* parent)
    : OutputHandlerBase(parent)
{
}

MCPOutputHandler::~MCPOutputHandler() = default;

QString MCPOutputHandler::takeText()
{
    QString text;
    text.swap(mText);
    return text;
}

void MCPOutputHandler::appendLogging(QVariant message)
{
    mText += CLIOutputHandler::stripTags(message.toString());
    mText += QLatin1Char('\n');
}

QString MCPOutputHandler::getLogging()
{
    return mText;
}
