#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QDialogButtonBox;

// Asks for a sub-index number: one of the proposed ones or one typed into the
// same field. OK takes only 1 to 254 and asks before a number in use.
class SelectSubindexDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SelectSubindexDialog(QWidget* parent = nullptr);

    // Appends the numbers to the proposals, in order.
    void setSubIndexList(const QList<quint8>& subIndices);
    // The numbers in use, which OK asks about.
    void setUsedSubIndices(const QList<quint8>& subIndices) { mUsed = subIndices; }
    // The field as a decimal number, its lowest 8 bits; 0 when it is none.
    quint8 getSubIndex() const;

    QComboBox* cbSubs = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

public slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    QList<quint8> mUsed;
};
