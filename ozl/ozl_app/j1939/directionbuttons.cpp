/*
 * Creates the lower part that two dialogs share and hands the new widgets back through the
 * caller's pointer references, so the caller can keep them and later pass the two radio buttons to
 * choose().
 */
#include "j1939/directionbuttons.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace DirectionButtons {

void add(QDialog* dialog, QVBoxLayout* layout, QRadioButton*& transmit, QRadioButton*& receive,
         QDialogButtonBox*& buttons)
{
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    transmit = new QRadioButton(QCoreApplication::translate("DirectionButtons", "Transmit PGN"), dialog);
    transmit->setObjectName(QStringLiteral("rbTx"));
    transmit->setChecked(true);
    receive = new QRadioButton(QCoreApplication::translate("DirectionButtons", "ReceivePGN"), dialog);
    receive->setObjectName(QStringLiteral("rbRx"));
    row->addWidget(transmit);
    row->addWidget(receive);
    layout->addLayout(row);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

// Both radio buttons have the dialog as parent, so Qt treats them as one exclusive group: checking
// one clears the other. That is why setting true on the wanted button is enough here.
void choose(QRadioButton* transmit, QRadioButton* receive, bool transmitting)
{
    (transmitting ? transmit : receive)->setChecked(true);
}

} // namespace DirectionButtons
