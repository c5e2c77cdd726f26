/*
 * Builds the widgets of a paste destination dialog into an empty dialog and hands the two fields
 * and the button box back through reference parameters. The dialog is their parent and deletes
 * them.
 */
#include "framework/destinationform.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

void DestinationForm::build(QDialog* dialog, const QString& nameLabel, const QString& objectLabel, QLineEdit*& name,
                            QLineEdit*& object, QDialogButtonBox*& buttons)
{
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumSize(200, 90);
    dialog->setMaximumSize(800, 300);
    dialog->setWindowTitle(QDialog::tr("Select Paste destination ..."));
    auto* layout = new QVBoxLayout(dialog);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name = new QLineEdit(dialog);
    name->setObjectName(QStringLiteral("edtName"));
    object = new QLineEdit(dialog);
    // Object names are what by-name slot connection looks for; nothing is connected here, so that
    // step has to come after build().
    object->setObjectName(QStringLiteral("edtObject"));
    form->addRow(nameLabel, name);
    form->addRow(objectLabel, object);
    layout->addLayout(form);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
}
