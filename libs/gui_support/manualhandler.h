#pragma once

#include "fennix_global.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QMenu;

// The "Manuals" menu: one entry per "*.pdf" of a folder (sorted by name,
// ignoring case), titled from a table of known manual names (by the part
// of the file name before its first dot, case-sensitive; unknown names are
// shown as they are), except the file names it is told to leave out.
// Choosing an entry opens the PDF through UrlLauncher; when that fails the
// handler says why (manualNotOpened): where this menu is the only way to a
// manual, a silent failure would leave the user without it.
//
// The menu is created without parent and never deleted by the handler: the
// caller that puts it into its menu bar keeps it.
class FENNIX_EXPORT ManualHandler : public QObject
{
    Q_OBJECT

public:
    explicit ManualHandler(QObject* parent = nullptr);
    ~ManualHandler() override;

    void setManualsPath(const QString& path);
    // File names (without folder) of PDFs the menu does not list.
    void setLeftOut(const QStringList& fileNames);
    // Rebuilds the menu; null when the folder holds no PDF (or is missing).
    QMenu* getManualsMenu();

    // Menu title of a manual by its base name.
    static QString manualTitle(const QString& baseName);
    // Opens a PDF with the desktop's viewer: empty when it was opened, else
    // the reason it was not.
    static QString openManual(const QString& path);

signals:
    // The file of the entry chosen could not be opened, for `reason`.
    void manualNotOpened(const QString& path, const QString& reason);

private slots:
    void actionTriggered();

private:
    QString mManualsPath;
    QStringList mLeftOut;
    // Deleted with the handler unless someone deleted it before.
    QPointer<QMenu> mMenu;
};
