/*
 * Lets the user enter one PGN through four coupled fields: a decimal spin box, a hexadecimal text
 * and two page check boxes. The spin box holds the value; the other fields write to it, and its
 * change signal refreshes them. The circle ends because Qt's setters emit nothing when the value
 * stays the same. Accepting the dialog stores the PGN for getPgn().
 */
#include "j1939/addpgndialog.h"

#include "j1939/directionbuttons.h"
#include "objectdatabase.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// A PGN has 18 bits, and the two page flags are bits 16 and 17: 0x1FECA has DP set and EDP clear.
constexpr int kMaxPgn = 0x3FFFF;
constexpr int kDataPage = 0x10000;
constexpr int kExtendedDataPage = 0x20000;
}

AddPGNDialog::AddPGNDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddPGNDialog"));
    resize(230, 199);
    setWindowTitle(tr("Add PGN"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto* group = new QGroupBox(tr("Add PGN"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    auto* grid = new QGridLayout(group);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* decimalLabel = new QLabel(tr("decimal:"), group);
    decimalLabel->setObjectName(QStringLiteral("label"));
    grid->addWidget(decimalLabel, 0, 0);
    spPGN = new QSpinBox(group);
    spPGN->setObjectName(QStringLiteral("spPGN"));
    spPGN->setRange(0, kMaxPgn);
    spPGN->setMinimumWidth(90);
    grid->addWidget(spPGN, 0, 1);
    auto* hexLabel = new QLabel(tr("hex:"), group);
    hexLabel->setObjectName(QStringLiteral("label_2"));
    grid->addWidget(hexLabel, 1, 0);
    leSPN = new QLineEdit(group);
    leSPN->setObjectName(QStringLiteral("leSPN"));
    grid->addWidget(leSPN, 1, 1);
    cbEDP = new QCheckBox(tr("EDP"), group);
    cbEDP->setObjectName(QStringLiteral("cbEDP"));
    grid->addWidget(cbEDP, 2, 0);
    cbDP = new QCheckBox(tr("DP"), group);
    cbDP->setObjectName(QStringLiteral("cbDP"));
    grid->addWidget(cbDP, 2, 1);
    decimalLabel->setBuddy(spPGN);
    hexLabel->setBuddy(leSPN);
    layout->addWidget(group);

    // Has to precede connectSlotsByName(), which only connects children that exist by then.
    DirectionButtons::add(this, layout, rbTx, rbRx, buttonBox);
    QMetaObject::connectSlotsByName(this);
    spPGN->setFocus();
}

AddPGNDialog::~AddPGNDialog() = default;

void AddPGNDialog::setTransmit(bool transmit)
{
    DirectionButtons::choose(rbTx, rbRx, transmit);
}

// The direction is read from the buttons at the time of the call, the PGN is the one stored on
// accept.
quint32 AddPGNDialog::getPgn(quint8& direction) const
{
    direction = rbTx->isChecked() ? ObjectDataBase::DirectionTransmit : ObjectDataBase::DirectionReceive;
    return mPgn;
}

void AddPGNDialog::on_buttonBox_accepted()
{
    mPgn = quint32(spPGN->value());
}

// The spin box must already hold the value: a box that flips runs its slot, which then finds its
// bit right and changes nothing.
void AddPGNDialog::setPageBoxes(int value)
{
    cbDP->setChecked(value & kDataPage);
    cbEDP->setChecked(value & kExtendedDataPage);
}

void AddPGNDialog::on_spPGN_valueChanged(int arg1)
{
    leSPN->setText(QStringLiteral("%1").arg(arg1, 0, 16));
    setPageBoxes(arg1);
}

void AddPGNDialog::on_leSPN_textChanged(QString arg1)
{
    bool ok = false;
    const quint64 typed = arg1.trimmed().toULongLong(&ok, 16);
    // Empty or unreadable text counts as 0. The limit applies before the cast to int, so FFFFFFFF
    // gives 0x3FFFF and not a negative number.
    spPGN->setValue(ok ? int(qMin<quint64>(typed, kMaxPgn)) : 0);
    // Above 0x3FFFF the boxes follow the limited value, as the fields do.
    setPageBoxes(spPGN->value());
}

void AddPGNDialog::on_cbEDP_stateChanged(int)
{
    const int value = spPGN->value();
    // The mask clears bit 17 only: 0x3FECA becomes 0x1FECA.
    spPGN->setValue(cbEDP->isChecked() ? value | kExtendedDataPage : value & 0x1FFFF);
}

void AddPGNDialog::on_cbDP_stateChanged(int)
{
    const int value = spPGN->value();
    // Here bit 16 is cleared and EDP stays: 0x3FECA becomes 0x2FECA.
    spPGN->setValue(cbDP->isChecked() ? value | kDataPage : value & 0x2FFFF);
}
