#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QDialogButtonBox;

// Asks for a raw CAN identifier (decimal and hexadecimal fields that follow
// each other), its frame format, name and direction.
class AddCANIDDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AddCANIDDialog(QWidget* parent = nullptr);
    ~AddCANIDDialog() override;

    void setTransmit(bool transmit);
    // 0x55 transmit or 0x77 receive; bit 29 marks an extended identifier.
    quint32 getCanId(quint8& direction);
    QString getName() const;

    QSpinBox* spCANID = nullptr;
    QLineEdit* leSPN = nullptr;
    QCheckBox* cbExtended = nullptr;
    QLineEdit* edtName = nullptr;
    QRadioButton* rbTx = nullptr;
    QRadioButton* rbRx = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

private slots:
    void on_buttonBox_accepted();
    void on_spCANID_valueChanged(int value);
    void on_leSPN_textChanged(QString text);

private:
    quint32 mCanId = 0;
};
