#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;

// Name and destination index of an object to paste; getIndex() 0 means
// cancelled (also for a destination outside the object dictionary).
class IndexDestinationDialog : public QDialog
{
    Q_OBJECT

public:
    IndexDestinationDialog(QString name, quint16 index, QWidget* parent = nullptr);

    // The index typed; 0 after Cancel and for a text that is no index.
    quint16 getIndex() const { return mIndex; }
    QString getName() const { return mName; }
    // Why the text typed is no index (no number, above 0xFFFF); empty
    // after Cancel or for an index.
    QString refusal() const { return mRefusal; }

    QLineEdit* edtName = nullptr;
    QLineEdit* edtObject = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    quint16 mIndex = 0;
    QString mName;
    QString mRefusal;
};
