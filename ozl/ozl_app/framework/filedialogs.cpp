#include "framework/filedialogs.h"

#include <QFileDialog>

namespace {
FileDialogs::Handler& handler()
{
    static FileDialogs::Handler current;
    return current;
}
}  // namespace

QString FileDialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter)
{
    if (handler())
        return handler()(Kind::Open, caption, folder, filter);
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString FileDialogs::getSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter)
{
    if (handler())
        return handler()(Kind::Save, caption, folder, filter);
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

QString FileDialogs::getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder)
{
    if (handler())
        return handler()(Kind::Folder, caption, folder, QString());
    return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::ShowDirsOnly);
}

void FileDialogs::setHandler(Handler newHandler)
{
    handler() = std::move(newHandler);
}

bool FileDialogs::hasHandler()
{
    return bool(handler());
}
