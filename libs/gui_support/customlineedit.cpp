/*
 * Takes the path of a dropped local file as its text. Enter, move and drop all ask acceptedFile(),
 * so the feedback while dragging agrees with the result; until a suffix is added, no file is
 * accepted.
 */
#include "customlineedit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

CustomLineEdit::CustomLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
}

void CustomLineEdit::addAcceptedSuffix(QString suffix)
{
    mAcceptedSuffixes.append(suffix);
}

void CustomLineEdit::setInvokeReturnPressed(bool invoke)
{
    mInvokeReturnPressed = invoke;
}

QString CustomLineEdit::acceptedFile(const QDropEvent* event) const
{
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return QString();
    // Only the first of several dropped files counts.
    const QUrl url = data->urls().first();
    if (!url.isLocalFile())
        return QString();
    const QFileInfo file(url.toLocalFile());
    // Suffixes are compared without the dot and by case, and only the last one counts: "a.tar.gz"
    // has "gz".
    if (!mAcceptedSuffixes.contains(file.suffix(), Qt::CaseSensitive))
        return QString();
    return file.absoluteFilePath();
}

void CustomLineEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptedFile(event).isEmpty())
        event->acceptProposedAction();
}

void CustomLineEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptedFile(event).isEmpty())
        event->acceptProposedAction();
}

void CustomLineEdit::dropEvent(QDropEvent* event)
{
    const QString file = acceptedFile(event);
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    // The text is set before returnPressed(), so its receivers read the new path.
    setText(file);
    if (mInvokeReturnPressed)
        emit returnPressed();
}
