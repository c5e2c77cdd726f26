#ifndef CLIOUTPUTHANDLER_H
#define CLIOUTPUTHANDLER_H

#include "outputhandlerbase.h"

#include <QString>
#include <QTextStream>
#include <QVariant>

#include <memory>

// Message sink of the command-line mode: every message is printed on
// standard output as one line, with its HTML tags removed, and collected
// for the generation's error log.
class CLIOutputHandler : public OutputHandlerBase
{
    Q_OBJECT

public:
    explicit CLIOutputHandler(QObject* parent = nullptr);
    ~CLIOutputHandler() override;

    // The text of a message without its tags ("<b>", "</font>", ...).
    static QString stripTags(const QString& text);

    // Writes the value and one blank, without a line end and unchanged.
    void appendInline(QVariant value);
    // Writes "\t<option>\t\t<text>\n"; not collected.
    void printOptionLine(QString option, QString text);
    // Writes one line; not collected.
    void printLine(QString text);

public slots:
    void appendLogging(QVariant message) override;
    QString getLogging() override;

private:
    std::unique_ptr<QTextStream> mOut;
    QString mCollected;
};

#endif // CLIOUTPUTHANDLER_H
