/*
 * Lets the user enter a CAN identifier, with a decimal and a hexadecimal field that update each
 * other. The spin box holds the value that counts; confirming the dialog copies it to mCanId, so
 * getCanId() is to be called after acceptance. Its direction and the extended mark are read from
 * the widgets at that moment.
 */
#include "rawcan/addcaniddialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The bit lies just above the largest 29-bit identifier, 0x1FFFFFFF, so the mark cannot collide
// with one: extended 0x123 becomes 0x20000123.
constexpr quint32 kExtendedBit = 0x20000000u;
}

AddCANIDDialog::AddCANIDDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddCANIDDialog"));
    resize(346, 248);
    setWindowTitle(tr("Add CANID"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(tr("Add CAN-ID"), this);
    auto* form = new QFormLayout(group);
    spCANID = new QSpinBox(group);
    spCANID->setObjectName(QStringLiteral("spCANID"));
    spCANID->setRange(0, 0x1FFFFFFF);
    spCANID->setMinimumWidth(90);
    form->addRow(tr("decimal:"), spCANID);
    leSPN = new QLineEdit(group);
    leSPN->setObjectName(QStringLiteral("leSPN"));
    form->addRow(tr("hex:"), leSPN);
    cbExtended = new QCheckBox(tr("extended CAN-ID (29-bit)"), group);
    cbExtended->setObjectName(QStringLiteral("cbExtended"));
    form->addRow(cbExtended);
    layout->addWidget(group);
    auto* names = new QFormLayout;
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    names->addRow(tr("Name:"), edtName);
    layout->addLayout(names);
    rbTx = new QRadioButton(tr("Transmit CAN-ID"), this);
    rbTx->setObjectName(QStringLiteral("rbTx"));
    rbTx->setChecked(true);
    rbRx = new QRadioButton(tr("Receive CAN-ID"), this);
    rbRx->setObjectName(QStringLiteral("rbRx"));
    layout->addWidget(rbTx);
    layout->addWidget(rbRx);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connects the on_<object>_<signal> slots by object name, so the children must exist and be
    // named by now, and renaming one cuts its slot off.
    QMetaObject::connectSlotsByName(this);
}

AddCANIDDialog::~AddCANIDDialog() = default;

void AddCANIDDialog::setTransmit(bool transmit)
{
    // The buttons exclude each other as children of one parent, so checking one clears the other.
    if (transmit)
        rbTx->setChecked(true);
    else
        rbRx->setChecked(true);
}

void AddCANIDDialog::on_buttonBox_accepted()
{
    mCanId = quint32(spCANID->value());
    if (cbExtended->isChecked())
        mCanId |= kExtendedBit;
}

quint32 AddCANIDDialog::getCanId(quint8& direction)
{
    direction = rbTx->isChecked() ? 0x55 : 0x77;
    if (cbExtended->isChecked())
        mCanId |= kExtendedBit;
    return mCanId;
}

QString AddCANIDDialog::getName() const
{
    return edtName->text();
}

void AddCANIDDialog::on_spCANID_valueChanged(int value)
{
    // The echo ends by itself: the hex slot sets the same number again, and an unchanged spin box
    // emits nothing.
    leSPN->setText(tr("%1").arg(quint32(value), 0, 16));
}

void AddCANIDDialog::on_leSPN_textChanged(QString text)
{
    bool ok = false;
    const quint64 value = text.trimmed().toULongLong(&ok, 16);
    // The limit is applied in 64 bits before narrowing to int, so "3fffffff" gives 0x1fffffff.
    // Empty or unreadable text gives 0.
    const int clamped = ok ? int(qMin<quint64>(value, quint64(spCANID->maximum()))) : 0;
    spCANID->setValue(clamped);
}
