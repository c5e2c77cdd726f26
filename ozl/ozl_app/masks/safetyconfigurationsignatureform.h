#pragma once

#include "masks/baseobjectmask.h"

#include <QByteArray>

class QLabel;
class QPushButton;
class QTableWidget;

// Object 0x13FF: one CRC signature per SRDO over its communication and
// mapping parameters. Shows the stored signatures, recomputes them from the
// line's SRDOs and writes the computed (or edited) values on request.
class SafetyConfigurationSignatureForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit SafetyConfigurationSignatureForm(QWidget* parent = nullptr);

    bool saveData() override { return true; }
    bool loadData() override;

    // The bytes the signature of SRDO `srdo` covers; `calculable` false when
    // a COB-ID reads as 0 (empty, 0, a node-ID formula, bit 31 set).
    QByteArray signatureBytes(quint8 srdo, bool& calculable);
    quint16 calculateSignature(quint8 srdo, bool& calculable);
    // CRC-16 with polynomial 0x1021, start 0, no reflection, no final xor.
    static quint16 crc16(const QByteArray& bytes);

    QLabel* label = nullptr;
    QTableWidget* tblCrc = nullptr;
    QPushButton* btnTakeOver = nullptr;
    QPushButton* btnRecalc = nullptr;

public slots:
    void on_btnRecalc_clicked();
    void on_btnTakeOver_clicked();

private:
    void addRow(int number, const QString& text, const QString& toolTip = QString());
};
