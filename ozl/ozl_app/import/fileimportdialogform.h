#pragma once

class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class ImportNotesView;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

// The widgets of the file import dialog. setupUi() builds them on the
// dialog, sets their texts (context "FileImportDialog") and connects the
// dialog's slots named on_<object>_<signal>.
class FileImportDialogForm
{
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QVBoxLayout* verticalLayout_3 = nullptr;

    QGroupBox* groupBox = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLineEdit* edtFilePath = nullptr;
    QComboBox* cbPXAP = nullptr;
    QPushButton* btnSelectFile = nullptr;
    QCheckBox* chIncludeMultiple = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* label = nullptr;
    QLineEdit* edtLow = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* edtHigh = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QLabel* lblSrcLine = nullptr;
    QSpinBox* spSrcLine = nullptr;
    QPushButton* btnRead = nullptr;
    QProgressBar* progressBar = nullptr;

    QGroupBox* groupBox_2 = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QListWidget* lbObjects = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* edtOffset = nullptr;
    QHBoxLayout* horizontalLayout_7 = nullptr;
    QLabel* label_5 = nullptr;
    QSpinBox* spMaxSub = nullptr;
    QHBoxLayout* horizontalLayout_6 = nullptr;
    QLabel* label_4 = nullptr;
    QComboBox* cbImplementation = nullptr;
    QLabel* lblObjCount = nullptr;
    // What the latest Read did not keep of the file.
    ImportNotesView* importNotes = nullptr;
    QFrame* line = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    // setupUi's steps: the file and range group, the object group, the tab order.
    void setupFileGroup(QDialog* dialog);
    void setupObjectGroup(QDialog* dialog);
    void orderTabs();
};
