#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the key and value of a new metadata entry; "Ok" is enabled
// while the key is not empty and not yet in the table.
class MetaDataInputDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MetaDataInputDialog(QWidget* parent = nullptr);

    // The two texts; the fields are emptied.
    void getInput(QString& key, QString& value);
    void setKeyExists(bool exists);

    QLineEdit* edtKey = nullptr;
    QLineEdit* edtValue = nullptr;
    QLabel* lblInfo = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

signals:
    void keyChanged(QString key);

private slots:
    void on_edtKey_textChanged(QString text);
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

protected:
    void showEvent(QShowEvent* event) override;
};
