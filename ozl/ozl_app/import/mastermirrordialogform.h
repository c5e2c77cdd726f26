#pragma once

class QDialog;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

// The widgets of the master mirror dialog. setupUi() builds them on the
// dialog, sets their texts (context "MasterMirrorDialog") and connects the
// dialog's slots named on_<object>_<signal>.
class MasterMirrorDialogForm
{
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* groupBox = nullptr;
    QVBoxLayout* verticalLayoutGroup = nullptr;
    QHBoxLayout* horizontalLayoutStartIndex = nullptr;
    QLabel* lblStartIndex = nullptr;
    QLineEdit* edtStartIndex = nullptr;
    QHBoxLayout* horizontalLayoutFile = nullptr;
    QLineEdit* edtFilePath = nullptr;
    QPushButton* btnSelectFile = nullptr;
    QHBoxLayout* horizontalLayoutNodeId = nullptr;
    QLabel* lblNodeId = nullptr;
    QSpinBox* spNodeId = nullptr;
    QPlainTextEdit* txtOutput = nullptr;
    QHBoxLayout* horizontalLayoutButtons = nullptr;
    QPushButton* btnProcess = nullptr;
    QPushButton* btnRevert = nullptr;
    QPushButton* btnClose = nullptr;
};
