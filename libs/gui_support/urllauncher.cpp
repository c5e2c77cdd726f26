#include "urllauncher.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

UrlLauncher::Handler& handler()
{
    static UrlLauncher::Handler instance;
    return instance;
}

} // namespace

bool UrlLauncher::openUrl(const QUrl& url)
{
    if (handler())
        return handler()(url);
    return QDesktopServices::openUrl(url);
}

void UrlLauncher::setHandler(Handler newHandler)
{
    handler() = std::move(newHandler);
}
