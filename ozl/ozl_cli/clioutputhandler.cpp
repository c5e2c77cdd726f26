/*
 * Prints messages through one QTextStream on standard output and keeps a copy of some of them in
 * memory. appendLogging() and appendInline() both print and collect, so getLogging() returns their
 * texts in call order, while printLine() and printOptionLine() leave the collected text alone.
 * Each of these writers flushes before it returns, so its output does not wait in the stream's
 * buffer.
 */
#include "clioutputhandler.h"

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
    // Each '<' up to the next '>' goes; a '<' without a '>' after it stays.
    // A plain scan: a regular expression would be compiled at every start.
    qsizetype open = text.indexOf(QLatin1Char('<'));
    qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('>'), open + 1);
    if (close < 0)
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    while (close >= 0) {
        // For "a<b>c</b>" the first round appends "a" and moves `from` to 4, the second appends
        // "c" and moves it to 9.
        result += QStringView(text).mid(from, open - from);
        from = close + 1;
        open = text.indexOf(QLatin1Char('<'), from);
        close = open < 0 ? -1 : text.indexOf(QLatin1Char('>'), open + 1);
    }
    result += QStringView(text).mid(from);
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
