#pragma once

#include "fennix_global.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class AboutDialog;
}

// The about box: a heading set by the program (setAboutText), the maker's
// contact details, the notice on the Qt framework's licence and a Close
// button. Close hides the box and deletes it, so a closed box is gone.
class FENNIX_EXPORT AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    void setAboutText(QString text);

private slots:
    void on_pushButton_clicked();

private:
    std::unique_ptr<Ui::AboutDialog> ui;
};
