#pragma once

class BrisalTreeWidget;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QWidget;

// The widgets of the PGN and SPN editor page: the filter and the PGN tree
// on the left, the shown group on the right (number line, name, safety,
// direction, and the tabs "Definition", "Description" and "FD Trailer").
class J1939SignalFormUi
{
public:
    void setupUi(QWidget* page);

    QSplitter* splitter = nullptr;
    QLineEdit* leFilter = nullptr;
    BrisalTreeWidget* treeWidget = nullptr;
    QFrame* frmPgn = nullptr;
    QLabel* lblPGNNumber = nullptr;
    QLineEdit* edtPgnName = nullptr;
    QCheckBox* cbSDM = nullptr;
    QLabel* lblSafety = nullptr;
    QComboBox* cbSafety = nullptr;
    QComboBox* cbDirection = nullptr;
    QTabWidget* tabWidget = nullptr;
    QWidget* tab = nullptr;
    QWidget* tab_2 = nullptr;
    QWidget* tab_3 = nullptr;
    QTableWidget* tableWidget = nullptr;
    QLabel* lblSPNTableTitle = nullptr;
    QTableWidget* tableSPN = nullptr;
    QFrame* framePos = nullptr;
    QCheckBox* cbEditablePositions = nullptr;
    QPushButton* btnGapWeg = nullptr;
    QLabel* lblTotalLength = nullptr;
    QTextEdit* txtPGNDescription = nullptr;
    QComboBox* cbFDTrailerFormat = nullptr;
    QComboBox* cbFDADT = nullptr;
    QSpinBox* spAssuranceDS = nullptr;

private:
    void buildTree();
    QGridLayout* buildGroupHead();
    QWidget* buildDefinitionTab();
    QWidget* buildDescriptionTab();
    QWidget* buildFdTrailerTab();
};
