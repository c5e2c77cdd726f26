#pragma once

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

// The widgets of the raw CAN page: the tabs "Settings" (indication counts),
// "CAN-IDs" (tree and the shown CAN-ID with its data elements) and
// "CAN-ID Overview" (every CAN-ID of the line in two tables).
class CANSignalFormUi
{
public:
    void setupUi(QWidget* page);

    QTabWidget* tabMain = nullptr;
    QWidget* tab_3 = nullptr;
    QWidget* tab_4 = nullptr;
    QWidget* tab_overview = nullptr;
    QTableWidget* tblCanIDSettings = nullptr;
    QSplitter* splitter = nullptr;
    QTreeWidget* treeWidget = nullptr;
    QFrame* frmPgn = nullptr;
    QLabel* lblCANIDNumber = nullptr;
    QCheckBox* cbExt = nullptr;
    QLineEdit* edtCANIDName = nullptr;
    QComboBox* cbDirection = nullptr;
    QTabWidget* tabWidget = nullptr;
    QWidget* tab = nullptr;
    QWidget* tab_2 = nullptr;
    QTableWidget* tableWidget = nullptr;
    QLabel* lblSPNTableTitle = nullptr;
    QTableWidget* tableDataElement = nullptr;
    QLabel* lblTotalLength = nullptr;
    QTextEdit* txtCANIDDescription = nullptr;
    QGroupBox* gbTx = nullptr;
    QGroupBox* gbRx = nullptr;
    QTableWidget* tableOverviewTx = nullptr;
    QTableWidget* tableOverviewRx = nullptr;

private:
    QWidget* buildSettingsTab();
    QWidget* buildCanIdsTab();
    void buildCanIdHead(QVBoxLayout* verticalLayout);
    QWidget* buildDefinitionTab();
    QWidget* buildDescriptionTab();
    QWidget* buildOverviewTab();
};
