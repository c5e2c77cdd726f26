#pragma once

#include <QPointer>
#include <QWidget>

#include "outputhandlerbase.h"

class GenerationLogRole;

// Writes every message of checks, generators and imports into the page
// that serves as the generation log (the "Generator Output" page).
class GUIOutputHandler : public OutputHandlerBase
{
    Q_OBJECT

public:
    explicit GUIOutputHandler(QObject* parent = nullptr);
    // A page that serves no GenerationLogRole is taken as none.
    void setOutputPage(QWidget* page);

public slots:
    void appendLogging(QVariant message) override;
    void appendLoggingRaw(QVariant message) override;
    QString getLogging() override;

private:
    GenerationLogRole* log() const;

    QPointer<QWidget> mOutputPage;
};
