#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QDialogButtonBox;
class QLabel;

// Asks for the kind of virtual device to add to the EnergyBus device list.
// selectedDevice() is the chosen kind name after Ok, empty otherwise.
class EBDeviceSelectionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EBDeviceSelectionDialog(QWidget* parent = nullptr);
    ~EBDeviceSelectionDialog() override;

    QString selectedDevice() const { return mSelectedDevice; }

    QLabel* label = nullptr;
    QComboBox* comboBox = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

public slots:
    void accept() override;

private:
    QString mSelectedDevice;
};
