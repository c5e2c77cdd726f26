/*
 * Builds a dialog with one combo box of device kinds and remembers the choice when it is
 * confirmed. The constructor fills the box in the order of EBDeviceKinds::offered(), and Ok leads
 * through the button box to accept(), which copies the shown text for selectedDevice().
 */
#include "energybus/ebdeviceselectiondialog.h"

#include "energybus/ebdevicekinds.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

EBDeviceSelectionDialog::EBDeviceSelectionDialog(QWidget* parent) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("EBDeviceSelectionDialog"));
    resize(433, 66);
    setWindowTitle(tr("Select EnergyBus device"));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    label = new QLabel(tr("EnergyBus device:"), this);
    label->setObjectName(QStringLiteral("label"));
    comboBox = new QComboBox(this);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label->setBuddy(comboBox);
    horizontalLayout->addWidget(label);
    horizontalLayout->addWidget(comboBox, 1);
    verticalLayout->addLayout(horizontalLayout);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(buttonBox);
    // QDialog::accept is virtual, so this connection runs the override below.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    for (const EBDeviceKind& kind : EBDeviceKinds::offered())
        comboBox->addItem(EBDeviceKinds::icon(kind.name), tr(kind.name));
    comboBox->setCurrentIndex(0);
}

EBDeviceSelectionDialog::~EBDeviceSelectionDialog() = default;

// Takes the text before the base call, because QDialog::accept() hides the dialog and emits
// accepted(); a slot on that signal can already read selectedDevice(). Cancel runs reject() and
// leaves mSelectedDevice untouched.
void EBDeviceSelectionDialog::accept()
{
    mSelectedDevice = comboBox->currentText();
    QDialog::accept();
}
