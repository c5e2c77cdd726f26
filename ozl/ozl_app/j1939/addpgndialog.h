#pragma once

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// Asks for the number of a new parameter group (0 to 0x3FFFF) and whether
// the device transmits or receives it. The decimal field, the hexadecimal
// field and the data page boxes (EDP bit 17, DP bit 16) show one number.
class AddPGNDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AddPGNDialog(QWidget* parent = nullptr);
    ~AddPGNDialog() override;

    void setTransmit(bool transmit);
    // The number accepted with OK; direction 0x55 for transmit, else 0x77.
    quint32 getPgn(quint8& direction) const;

    QSpinBox* spPGN = nullptr;
    QLineEdit* leSPN = nullptr;
    QCheckBox* cbEDP = nullptr;
    QCheckBox* cbDP = nullptr;
    QRadioButton* rbTx = nullptr;
    QRadioButton* rbRx = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

private slots:
    void on_buttonBox_accepted();
    void on_spPGN_valueChanged(int arg1);
    void on_leSPN_textChanged(QString arg1);
    void on_cbEDP_stateChanged(int arg1);
    void on_cbDP_stateChanged(int arg1);

private:
    void setPageBoxes(int value);

    quint32 mPgn = 0;
};
