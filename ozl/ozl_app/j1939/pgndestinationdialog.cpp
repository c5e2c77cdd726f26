/*
 * Asks for the name, number and direction of a group and keeps them for the getters. The fields
 * are read only on OK; Cancel just sets the number to 0, and both hide the dialog.
 */
#include "j1939/pgndestinationdialog.h"

#include "framework/destinationform.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

PgnDestinationDialog::PgnDestinationDialog(QString name, quint32 pgn, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PgnDestinationDialog"));
    DestinationForm::build(this, tr("PGN name"), tr(" Destination PGN:"), edtName, edtObject, buttonBox);
    resize(329, 157);
    auto* directions = new QHBoxLayout;
    rbTX = new QRadioButton(tr("Transmit"), this);
    rbTX->setObjectName(QStringLiteral("rbTX"));
    rbRX = new QRadioButton(tr("Receive"), this);
    rbRX->setObjectName(QStringLiteral("rbRX"));
    directions->addWidget(rbTX);
    directions->addWidget(rbRX);
    // The cast relies on DestinationForm having set a QVBoxLayout; count() - 1 puts the direction
    // row above its last item.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertLayout(layout->count() - 1, directions);
    edtName->setText(name);
    edtObject->setText(tr("%1").arg(pgn));
    QMetaObject::connectSlotsByName(this);
}

void PgnDestinationDialog::on_buttonBox_accepted()
{
    mName = edtName->text();
    bool ok = false;
    // Base 0 accepts "65024" as well as "0xFE00"; text that is no number gives 0, as Cancel does.
    const quint32 value = edtObject->text().trimmed().toUInt(&ok, 0);
    mPgn = ok ? value : 0;
    mTransmit = rbTX->isChecked();
    hide();
}

void PgnDestinationDialog::on_buttonBox_rejected()
{
    mPgn = 0;
    hide();
}
