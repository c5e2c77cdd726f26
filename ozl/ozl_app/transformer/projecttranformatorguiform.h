#pragma once

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTextBrowser;
class QVBoxLayout;
class QWidget;

// The widgets of the project transformer window. setupUi() builds them on
// the window, sets their texts (context "ProjectTranformatorGui") and
// connects the window's slots named on_<object>_<signal>.
class ProjectTranformatorGuiForm
{
public:
    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);

    QWidget* centralwidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    QLineEdit* edtConfig = nullptr;
    QPushButton* btnConfig = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* edtMasterproject = nullptr;
    QPushButton* btnMaster = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* edtOutput = nullptr;
    QPushButton* btnOutput = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QLabel* lblInfo = nullptr;
    QPushButton* btnStart = nullptr;
    QTextBrowser* textBrowser = nullptr;
    QMenuBar* menubar = nullptr;
    QStatusBar* statusbar = nullptr;
};
