#ifndef MCPOUTPUTHANDLER_H
#define MCPOUTPUTHANDLER_H

#include "outputhandlerbase.h"

#include <QString>
#include <QVariant>

// Message sink of the MCP server: collects the messages of the generation
// handler, the checks and the importers (tags removed) so that the tool
// that caused them can put them into its answer. Writes nothing.
class MCPOutputHandler : public OutputHandlerBase
{
    Q_OBJECT

public:
    explicit MCPOutputHandler(QObject* parent = nullptr);
    ~MCPOutputHandler() override;

    // The collected text; the collector is empty afterwards.
    QString takeText();

public slots:
    void appendLogging(QVariant message) override;
    QString getLogging() override;

private:
    QString mText;
};

#endif // MCPOUTPUTHANDLER_H
