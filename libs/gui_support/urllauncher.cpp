/*
 * Passes a URL to the installed handler, or to QDesktopServices when the handler, kept in a
 * function-local static, is empty.
 */
#include "urllauncher.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

UrlLauncher::Handler& launchHandler()
{
    static UrlLauncher::Handler instance;
    return instance;
}

} // namespace

bool UrlLauncher::openUrl(const QUrl& url)
{
    if (launchHandler())
        return launchHandler()(url);
    return QDesktopServices::openUrl(url);
}

void UrlLauncher::setHandler(Handler newHandler)
{
    launchHandler() = std::move(newHandler);
}
