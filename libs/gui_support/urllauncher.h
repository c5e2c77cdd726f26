#pragma once

#include "fennix_global.h"

#include <functional>

class QUrl;

// One door for opening files, folders and web pages with the desktop's
// programs (QDesktopServices::openUrl), so that tests can record the URLs
// instead. GUI thread only.
class FENNIX_EXPORT UrlLauncher
{
public:
    // Gets the URL and returns whether it was opened.
    using Handler = std::function<bool(const QUrl& url)>;

    static bool openUrl(const QUrl& url);

    // Installs a handler; an empty one restores the desktop services.
    static void setHandler(Handler handler);
};
