/*
 * Wraps a generated form; closing by its button queues deletion through deleteLater(), so the
 * dialog must be created with new.
 */
#include "aboutdialog.h"
#include "ui_aboutdialog.h"

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::AboutDialog>())
{
    ui->setupUi(this);
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::setAboutText(QString text)
{
    ui->label->setText(text);
}

void AboutDialog::on_pushButton_clicked()
{
    hide();
    deleteLater();
}
