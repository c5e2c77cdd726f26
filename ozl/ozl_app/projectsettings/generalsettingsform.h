#pragma once

#include "projectsettings/projectsettingspage.h"

#include <QPointer>

class AnsiCHighlighter;
class DynamicHWSettingsForm;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;

// The "Common Settings" page: buffers and COB counts, generation options,
// build targets, ISO-TP and UDS server and client, and the application
// defines. Shows one CAN line at a time; per-line items are read and
// written in the element of that line.
class GeneralSettingsForm3 : public ProjectSettingsPage
{
    Q_OBJECT

public:
    explicit GeneralSettingsForm3(QWidget* parent = nullptr);
    ~GeneralSettingsForm3() override;

    // Index of the first target tab whose text ends with "- active"; -1: none.
    int getActiveTarget() const;
    void setActiveTarget(int index);
    DynamicHWSettingsForm* hardwareForm() const;
    QWidget* udsServicesForm() const { return mUdsServices; }
    QWidget* udsIndicationForm() const { return mUdsIndication; }
    // The target actions: add, remove, rename, set active, unset active.
    QList<QAction*> targetActions() const;
    // The menu the tab bar's context menu shows for the current tab.
    void fillTargetMenu(class QMenu* menu) const;

    QSplitter* splitter = nullptr;
    QTabWidget* tabWidget = nullptr;
    QWidget* tab_3 = nullptr;
    QWidget* tab_6 = nullptr;
    QWidget* tab_7 = nullptr;
    QWidget* tab_10 = nullptr;
    QWidget* tabUDS = nullptr;
    QLabel* lblLineIndicator = nullptr;
    QTableWidget* tblCommonLine = nullptr;
    QTableWidget* tblCommon = nullptr;
    QTableWidget* tblGeneration = nullptr;
    QCheckBox* cbAllTargets = nullptr;
    QTabWidget* tabWidget_2 = nullptr;
    QWidget* tab_8 = nullptr;
    QTableWidget* tblHardware = nullptr;
    QWidget* frameHwMask = nullptr;
    QPlainTextEdit* textHDefines = nullptr;
    QGroupBox* gbISOTP = nullptr;
    QGroupBox* gbUDSServer = nullptr;
    QGroupBox* gbUDSClient = nullptr;
    QLabel* lblISOTPline = nullptr;
    QLabel* lblUDSline = nullptr;
    QLabel* lblUDSClient = nullptr;
    QTableWidget* tblISOTPLine = nullptr;
    QTableWidget* tblISOTP = nullptr;
    QTableWidget* tblUDSline = nullptr;
    QTableWidget* tblUDS = nullptr;
    QTableWidget* tblUDSClientline = nullptr;
    QTableWidget* tblUDSClient = nullptr;
    QPlainTextEdit* plainTextEdit = nullptr;
    QPushButton* btnResetChanges = nullptr;
    QPushButton* btnImportSettings = nullptr;

public slots:
    void handleExpertMode(bool exportModeActive) override;

private slots:
    void on_btnImportSettings_clicked();
    void handleAddTarget();
    void handleDelTarget();
    void handleSetTarget();
    void handleUnsetTarget();
    void cbIsoFormatChanged(int index);
    void handleRenameTarget();
    void handleEditingFinished();
    void on_tabWidget_2_customContextMenuRequested(QPoint pos);
    void on_cbAllTargets_clicked(bool checked);
    void on_gbUDSServer_clicked(bool checked);

protected:
    void followLine() override;
    void reload() override;
    void refresh() override;
    void store() override;
    void showLine() override;
    void lineShown() override;

private:
    // The page's widgets, tab by tab, and the application defines below them.
    void buildForm();
    void buildQueueTab();
    void buildGenerationTab();
    void buildTargetTab();
    void buildIsoTpTab();
    void buildUdsTab();
    void buildDefinesPane();
    void placeCellEditors();
    void loadTargets();
    void saveTargets();
    void loadIsoTpAndUds();
    void loadUdsClient();
    void saveIsoTpAndUds();
    void saveUdsClient();

    QPointer<QCheckBox> mCanFdBox;
    QPointer<QComboBox> mIsoFormatCombo;
    QPointer<DynamicHWSettingsForm> mHwForm;
    QPointer<QAction> mAddTarget;
    QPointer<QAction> mDelTarget;
    QPointer<QAction> mRenameTarget;
    QPointer<QAction> mSetTarget;
    QPointer<QAction> mUnsetTarget;
    QPointer<QWidget> mUdsServices;
    QPointer<QWidget> mUdsIndication;
    QPointer<AnsiCHighlighter> mUserDefinesHighlighter;
    QPointer<AnsiCHighlighter> mHwDefinesHighlighter;
    int mRenameActiveIndex = -1;
    // The tab the inline rename was opened on.
    QPointer<QWidget> mRenamePage;
};
