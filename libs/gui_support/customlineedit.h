#pragma once

#include "fennix_global.h"

#include <QLineEdit>
#include <QStringList>

// A line edit that takes a file dropped from the desktop when the file's
// suffix (case-sensitive, without the dot) is accepted: the text becomes
// the file's absolute path and, unless switched off, returnPressed()
// follows. Only the first dropped URL is looked at; dropped plain text is
// not taken.
class FENNIX_EXPORT CustomLineEdit : public QLineEdit
{
public:
    explicit CustomLineEdit(QWidget* parent = nullptr);

    void addAcceptedSuffix(QString suffix);
    void setInvokeReturnPressed(bool invoke);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The local file of the drop when it is accepted, else empty.
    QString acceptedFile(const QDropEvent* event) const;

    QStringList mAcceptedSuffixes;
    bool mInvokeReturnPressed = true;
};
