/*
 * Holds pointers to the widgets of the comparison dialog, so that the dialog's methods can reach
 * them directly. They are null until setupUi() has run and afterwards belong to Qt's parent and
 * layout hierarchy, not to this class.
 */
#pragma once

// Forward declarations suffice because the class stores pointers only; code that uses a widget
// must include its Qt header.
class QCheckBox;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

// The widgets of the project comparison dialog. setupUi() builds them on the
// dialog, sets their texts (context "ProjectDiffDialog") and connects the
// dialog's slots named on_<object>_<signal>.
class ProjectDiffDialogForm
{
public:
    // Must come before any use of the members below, and ends by calling retranslateUi().
    void setupUi(QDialog* dialog);
    // Needs the finished widgets, so it cannot be called before setupUi().
    void retranslateUi(QDialog* dialog);

    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    QLineEdit* lineEdit = nullptr;
    QPushButton* btnFileSelection = nullptr;
    QCheckBox* cbInternal = nullptr;
    QComboBox* cbLines = nullptr;
    QPushButton* btnSettings = nullptr;

    QTabWidget* tabWidget = nullptr;
    QWidget* tab = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QSplitter* splitter = nullptr;
    QTreeWidget* treeWidget = nullptr;
    // Shows both objects and subindices, with different rows hidden for each.
    QTableWidget* tableWidget = nullptr;
    QWidget* j1939PGNtab = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QSplitter* splitter_2 = nullptr;
    QTreeWidget* treePGN = nullptr;
    QTableWidget* tblPGN = nullptr;
    QWidget* rawCANtab = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QSplitter* splitter_3 = nullptr;
    QTreeWidget* treeCANID = nullptr;
    QTableWidget* tblCANID = nullptr;
    QWidget* tab_2 = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QTableWidget* tblGeneralSettings = nullptr;
    // Gets no text from the form and is empty at first.
    QLabel* lblTempStatus = nullptr;
    QWidget* j1939settingstab = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    QTableWidget* tblJ1939Settings = nullptr;

    QHBoxLayout* horizontalLayout_2 = nullptr;
    QPushButton* btnCompare = nullptr;
    QPushButton* btnAccept = nullptr;
    QPushButton* btnReject = nullptr;
    QPushButton* btnExpert = nullptr;
    QPushButton* pushButton = nullptr;
};
