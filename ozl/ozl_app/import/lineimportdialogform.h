#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QDialog;
class QFrame;
class ImportNotesView;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

// The texts that tell the two line import forms apart, translated by the
// dialog that uses them.
struct LineImportFormTexts
{
    QString windowTitle;
    QString fileBoxTitle;
    QStringList readDirections;   // items of cbTypes: transmit, receive
    QString selectionBoxTitle;
    QString importTransmit;
    QString importReceive;
    QString implementationLabel;
    // The row of the number range (edtLow, edtHigh) is filled.
    bool hasRange = true;
};

// The widgets of a line import dialog (the J1939 and the raw CAN project
// import). setupUi() builds them on the dialog and connects the dialog's
// slots named on_<object>_<signal>.
class LineImportDialogForm
{
public:
    void setupUi(QDialog* dialog, const LineImportFormTexts& texts);

    QVBoxLayout* verticalLayout_3 = nullptr;

    QGroupBox* groupBox = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLineEdit* edtFilePath = nullptr;
    QPushButton* btnSelectFile = nullptr;
    // Empty without a range: label, edtLow, label_2 and edtHigh stay null.
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* label = nullptr;
    QLineEdit* edtLow = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* edtHigh = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QLabel* lblSrcLine = nullptr;
    QSpinBox* spSrcLine = nullptr;
    QComboBox* cbTypes = nullptr;
    QPushButton* btnRead = nullptr;

    QGroupBox* groupBox_2 = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLineEdit* leFilter = nullptr;
    QListWidget* lbObjects = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QRadioButton* rbTransmit = nullptr;
    QRadioButton* rbReceive = nullptr;
    QLabel* lblObjCount = nullptr;
    // What the latest Read did not keep of the file.
    ImportNotesView* importNotes = nullptr;
    QFrame* line = nullptr;
    QHBoxLayout* horizontalLayout_6 = nullptr;
    QLabel* label_4 = nullptr;
    QComboBox* cbImplementation = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    // setupUi's steps: the file group and the selection group.
    void setupFileGroup(QDialog* dialog, const LineImportFormTexts& texts);
    void setupSelectionGroup(QDialog* dialog, const LineImportFormTexts& texts);
};
