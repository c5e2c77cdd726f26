#pragma once

// Test doubles for the two seams of the GUI support library: while one of
// these objects lives, URLs are recorded instead of opened, and modal
// dialogs are answered instead of shown.

#include <dialogrunner.h>
#include <urllauncher.h>

#include <QDialog>
#include <QList>
#include <QUrl>

#include <functional>

class UrlRecorder
{
public:
    UrlRecorder()
    {
        UrlLauncher::setHandler([this](const QUrl& url) {
            opened << url;
            return answer;
        });
    }
    ~UrlRecorder() { UrlLauncher::setHandler(nullptr); }
    UrlRecorder(const UrlRecorder&) = delete;
    UrlRecorder& operator=(const UrlRecorder&) = delete;

    QList<QUrl> opened;
    bool answer = true; // what openUrl reports
};

class DialogAnswerer
{
public:
    explicit DialogAnswerer(std::function<int(QDialog*)> answer) { DialogRunner::setHandler(std::move(answer)); }
    ~DialogAnswerer() { DialogRunner::setHandler(nullptr); }
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;
};
