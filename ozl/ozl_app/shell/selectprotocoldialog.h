#pragma once

#include "linetype.h"

#include <QDialog>

class QPushButton;

// Asks for the protocol of a CAN line; getProtocol() is the line type of
// the pressed button, None when the dialog was closed without a choice.
class SelectProtocolDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SelectProtocolDialog(QWidget* parent = nullptr);
    ~SelectProtocolDialog() override;

    void setTitle(QString title);
    LineType getProtocol() const { return mProtocol; }
    QPushButton* button(LineType protocol) const;

private slots:
    void on_SelectProtocolDialog_accepted();
    void on_btnCANopen_clicked();
    void on_btnJ1939_clicked();
    void on_SelectProtocolDialog_rejected();
    void on_btnCAN_clicked();
    void on_btnCANopenJ1939_clicked();
    void on_btnCANopenCAN_clicked();
    void on_btnJ1939CAN_clicked();

private:
    void choose(LineType protocol);

    LineType mProtocol = LineType::None;
};
