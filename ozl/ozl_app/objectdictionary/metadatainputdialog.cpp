/*
 * Collects one key and one value, and leaves the check for duplicate keys to its owner. Each edit
 * of the key emits keyChanged; the owner is expected to answer with setKeyExists, which sets the
 * hint text and the Ok button. After an accepted run the owner fetches both texts with getInput,
 * which also readies the dialog for its next use.
 */
#include "objectdictionary/metadatainputdialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

MetaDataInputDialog::MetaDataInputDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MetaDataInputDialog"));
    setWindowTitle(tr("Dialog"));
    resize(262, 154);
    setModal(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Key"), this), 0, 0);
    edtKey = new QLineEdit(this);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    layout->addWidget(edtKey, 0, 1);
    layout->addWidget(new QLabel(tr("Value"), this), 1, 0);
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    layout->addWidget(edtValue, 1, 1);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    layout->addWidget(lblInfo, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(tr("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setEnabled(false);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons, 3, 0, 1, 2);
    // Connects the on_<object name>_<signal> slots, so it must run after the widgets exist and
    // have their object names.
    QMetaObject::connectSlotsByName(this);
}

void MetaDataInputDialog::getInput(QString& key, QString& value)
{
    key = edtKey->text();
    value = edtValue->text();
    // Clearing a filled key fires textChanged, which disables Ok again.
    edtKey->clear();
    edtValue->clear();
}

void MetaDataInputDialog::setKeyExists(bool exists)
{
    if (exists) {
        lblInfo->setText(tr("Key exists already"));
        btnOk->setEnabled(false);
    } else {
        lblInfo->clear();
        btnOk->setEnabled(!edtKey->text().isEmpty());
    }
}

// An empty key disables Ok here even if nobody handles the signal. A handler may call setKeyExists
// at once, since the field already holds the new text.
void MetaDataInputDialog::on_edtKey_textChanged(QString text)
{
    if (text.isEmpty())
        btnOk->setEnabled(false);
    emit keyChanged(text);
}

void MetaDataInputDialog::on_btnOk_clicked()
{
    accept();
}

void MetaDataInputDialog::on_btnCancel_clicked()
{
    reject();
}

void MetaDataInputDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edtKey->setFocus();
}
