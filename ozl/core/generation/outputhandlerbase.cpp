/*
 * Gives raw text a default path: it goes out as an ordinary message.
 */
#include "outputhandlerbase.h"

OutputHandlerBase::OutputHandlerBase(QObject* parent)
    : QObject(parent)
{
}

OutputHandlerBase::~OutputHandlerBase() = default;

void OutputHandlerBase::appendLoggingRaw(QVariant text)
{
    appendLogging(QVariant(text));
}
