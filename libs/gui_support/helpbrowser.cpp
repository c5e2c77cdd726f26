/*
 * Overrides the resource hook of QTextBrowser, so pages, images and style sheets with a qthelp URL
 * come as bytes from the help engine.
 */
#include "helpbrowser.h"

#include <QHelpEngine>
#include <QUrl>

HelpBrowser::HelpBrowser(QHelpEngine* helpEngine, QWidget* parent)
    : QTextBrowser(parent)
    , mHelpEngine(helpEngine)
{
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    if (name.scheme() == QLatin1String("qthelp")) {
        if (!mHelpEngine)
            return QVariant();
        return QVariant(mHelpEngine->fileData(name));
    }
    return QTextBrowser::loadResource(type, name);
}
