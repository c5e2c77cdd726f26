#pragma once

#include "fennix_global.h"

#include <QTextBrowser>

class QHelpEngine;

// Text browser that loads "qthelp" URLs from a compiled help collection and
// everything else the usual way.
class FENNIX_EXPORT HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    // The engine is not owned.
    explicit HelpBrowser(QHelpEngine* helpEngine, QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;

private:
    QHelpEngine* mHelpEngine;
};
