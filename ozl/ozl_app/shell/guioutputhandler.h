#pragma once

#include <QPointer>

#include "outputhandlerbase.h"

class GeneratorOutputForm;

// Writes every message of checks, generators and imports into the
// "Generator Output" page.
class GUIOutputHandler : public OutputHandlerBase
{
    Q_OBJECT

public:
    explicit GUIOutputHandler(QObject* parent = nullptr);
    void setOutputForm(GeneratorOutputForm* form);

public slots:
    void appendLogging(QVariant message) override;
    void appendLoggingRaw(QVariant message) override;
    QString getLogging() override;

private:
    QPointer<GeneratorOutputForm> mOutputForm;
};
