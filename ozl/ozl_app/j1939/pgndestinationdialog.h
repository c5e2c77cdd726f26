#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;
class QRadioButton;

// Name, destination PGN and direction of a parameter group to paste;
// getPgn() is 0 after Cancel and 0xFFFFFFFF when closed otherwise.
class PgnDestinationDialog : public QDialog
{
    Q_OBJECT

public:
    PgnDestinationDialog(QString name, quint32 pgn, QWidget* parent = nullptr);

    quint32 getPgn() const { return mPgn; }
    QString getName() const { return mName; }
    bool isTransmit() const { return mTransmit; }

    QLineEdit* edtName = nullptr;
    QLineEdit* edtObject = nullptr;
    QRadioButton* rbTX = nullptr;
    QRadioButton* rbRX = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    quint32 mPgn = 0xFFFFFFFF;
    QString mName;
    bool mTransmit = false;
};
