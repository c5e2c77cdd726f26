#pragma once

#include "fennix_global.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

class QFileSystemWatcher;
class QTextEdit;

namespace Ui {
class FileViewerDialog;
}

// Read-only viewer of one text file (also a compiled-in resource, ":/...").
//
// The title is "File Viewer - " and the path, or for a resource the file
// name up to its first dot (":/txt/ChangeLog.txt" gives "File Viewer -
// ChangeLog"). The text is read as UTF-8 and coloured by the complete suffix
// (case-sensitive): c, h AnsiCHighlighter; eds, dcf EdsHighlighter; txt
// PlcHighlighter; xml XMLHighlighter; dbc DBCHighlighter; any other none. A
// file that cannot be read shows "Error <path> is not readable.".
//
// The viewer reloads the file 700 ms after each change on disk (also when
// the file was replaced by a new one). Keys: Ctrl++ text 2 points larger,
// Ctrl+- 1 point smaller, "/" opens the search bar (Return closes it),
// "n" finds the next and "b" the previous occurrence. The search bar's
// "Open Folder" button opens the file's folder through UrlLauncher.
//
// The viewer is not modal; closing only hides it.
class FENNIX_EXPORT FileViewerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FileViewerDialog(QString filePath, QWidget* parent = nullptr);
    ~FileViewerDialog() override;

    // Sets the point size of the text and reloads, so the whole text takes it.
    void setTextSize(double pointSize);

    QTextEdit* textView() const;

public slots:
    void fileModified(const QString& filePath);
    void timerElapsed();

private slots:
    void on_edtSearchLine_textChanged(const QString& text);
    void on_edtSearchLine_returnPressed();
    void findNext();
    void findBackwards();
    void on_pushButton_clicked();

private:
    // Targets of the shortcuts (no actions of that name exist).
    void on_actionIncreaseFontSize_triggered();
    void on_actionDescreaseFontSize_triggered();
    void on_actionOpenSearchDialog_triggered();
    void changeFontSize(double delta);
    void watchFile();

    std::unique_ptr<Ui::FileViewerDialog> ui;
    QPointer<QFileSystemWatcher> mWatcher;
    QString mFilePath;
    QString mSearchText;
};
