#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// Sink for every text a generation run produces for the user: check
// messages, generator reports, post-generation output and the final result.
// Concrete handlers decide how the texts are shown.
class OutputHandlerBase : public QObject
{
    Q_OBJECT

public:
    explicit OutputHandlerBase(QObject* parent = nullptr);
    ~OutputHandlerBase() override;

public slots:
    // One message (an HTML fragment held in a QString).
    virtual void appendLogging(QVariant message) = 0;
    // Text without decoration; handlers that do not care forward it.
    virtual void appendLoggingRaw(QVariant text);
    // Everything written so far, as plain text.
    virtual QString getLogging() = 0;
};
