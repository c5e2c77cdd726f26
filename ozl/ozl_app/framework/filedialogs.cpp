/*
 * Routes each file dialog request either to an installed handler or to QFileDialog. The handler is
 * one process-wide function object, looked up on each call, so setting or clearing it takes effect
 * with the next request.
 */
#include "framework/filedialogs.h"

#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>

namespace {
FileDialogs::Handler& handler()
{
    // Created on first use, so it is ready even when called during static initialisation.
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
    // A name typed without suffix gets the one of the chosen filter.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, caption, folder, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    const auto followFilter = [dialog](const QString& chosen) {
        static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
        // Takes the first suffix of the filter: "Text (*.txt *.csv)" gives "txt", while "All (*)"
        // does not match and clears the default suffix.
        const QRegularExpressionMatch match = pattern.match(chosen);
        if (dialog)
            dialog->setDefaultSuffix(match.hasMatch() ? match.captured(1) : QString());
    };
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, followFilter);
    // filterSelected reports only later choices, so the initial filter is applied by hand.
    followFilter(dialog->selectedNameFilter());
    QString chosen;
    // exec() runs an event loop in which the parent may delete the dialog; the QPointer is then
    // null and the result stays empty.
    if (dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    delete dialog;
    return chosen;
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
