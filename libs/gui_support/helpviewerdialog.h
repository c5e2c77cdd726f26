#pragma once

#include "fennix_global.h"

#include <QDialog>
#include <QString>

#include <memory>

class QTextBrowser;

namespace Ui {
class HelpViewerDialog;
}

// Shows one HTML help file and jumps to its named anchors. The topic
// "Manual" (exactly so) opens the PDF manual "doc/manual_08541_de.pdf"
// beside the program instead. Files are opened through UrlLauncher. The
// "Close" button hides the dialog.
class FENNIX_EXPORT HelpViewerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HelpViewerDialog(QWidget* parent = nullptr);
    ~HelpViewerDialog() override;

    // False, leaving the shown text, when no file exists at path.
    bool setFile(const QString& path);
    void setTitle(const QString& title);
    // Scrolls to the anchor topic and shows the dialog; "Manual" opens the
    // PDF manual and leaves the dialog as it is.
    void setTopic(const QString& topic);

    void setManualFile(const QString& path);
    // Opens the manual file; the desktop's answer.
    bool showManual();

    QTextBrowser* textBrowser() const;

private slots:
    void on_pushButton_clicked();

private:
    std::unique_ptr<Ui::HelpViewerDialog> ui;
    QString mManualFile;
};
