#include "clioutputhandler.h"

#include <QRegularExpression>

#include <cstdio>

CLIOutputHandler::CLIOutputHandler(QObject* parent)
    : OutputHandlerBase(parent)
    , mOut(std::make_unique<QTextStream>(stdout))
{
}

CLIOutputHandler::~CLIOutputHandler()
{
    mOut->flush();
}

QString CLIOutputHandler::stripTags(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString result = text;
    result.remove(tag);
    return result;
}

void CLIOutputHandler::appendLogging(QVariant message)
{
    const QString text = stripTags(message.toString());
    *mOut << text << '\n';
    mCollected += text + QLatin1Char('\n');
    mOut->flush();
}

QString CLIOutputHandler::getLogging()
{
    return mCollected;
}

void CLIOutputHandler::appendInline(QVariant value)
{
    const QString text = value.toString() + QLatin1Char(' ');
    *mOut << text;
    mCollected += text;
    mOut->flush();
}

void CLIOutputHandler::printOptionLine(QString option, QString text)
{
    *mOut << '\t' << option << "\t\t" << text << '\n';
    mOut->flush();
}

void CLIOutputHandler::printLine(QString text)
{
    *mOut << text << '\n';
    mOut->flush();
}
