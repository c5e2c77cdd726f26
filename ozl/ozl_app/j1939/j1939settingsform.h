#pragma once

#include "framework/basemainform.h"
#include "framework/pageroles.h"

#include <QHash>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

// The tool-box page "J1939 Configuration": the address-claiming identity
// of the current line (its address and the fields of the NAME, one value
// per line of each item), the project-wide stack options and indication
// counts, and the diagnostic messages the device and a diagnostic tool
// support. Values are stored as typed; edits stay in the widgets until
// saveData(). The page is enabled only for lines whose type carries J1939
// without raw CAN.
class J1939SettingsForm : public BaseMainForm, public PageEditsRole
{
    Q_OBJECT

public:
    explicit J1939SettingsForm(QWidget* parent = nullptr);
    ~J1939SettingsForm() override;

    quint8 currentLine() const { return mLine; }
    // The check box of DMn in the device table or the tool table; null for
    // the device's DM9 and the tool's DM33 and up.
    QCheckBox* dmBox(bool tool, int dm) const;
    // The widgets differ from what was last loaded or saved.
    bool holdsEdits() const override;

    QTabWidget* tabWidget = nullptr;
    // Identity && Address (line-specific)
    QTableWidget* tableWidget = nullptr;
    // Services && Indications
    QCheckBox* cbAddressClaiming = nullptr;
    QCheckBox* cbBam = nullptr;
    QSpinBox* spBamCycleTime = nullptr;
    QCheckBox* cbCMDT = nullptr;
    QSpinBox* spCMDTMax = nullptr;
    QCheckBox* cbNmea2000 = nullptr;
    QCheckBox* cbJ1939Safety = nullptr;
    QLineEdit* edtSDGLoopCounter = nullptr;
    QLineEdit* edtSDGTimer = nullptr;
    QSpinBox* spRecAddrCnt = nullptr;
    QCheckBox* cbFD11bitMulti = nullptr;
    QLabel* lblFD = nullptr;
    QLineEdit* edtMPGBuffer = nullptr;
    QCheckBox* cbCiA510Server = nullptr;
    QCheckBox* cbCiA510Client = nullptr;
    QCheckBox* cbRequest = nullptr;
    QCheckBox* cbProp = nullptr;
    QCheckBox* cbDyn = nullptr;
    QCheckBox* cbBitwiseMapping = nullptr;
    QCheckBox* cbRecAllAddrClaims = nullptr;
    QCheckBox* cbSPNChanged = nullptr;
    QSpinBox* spTxInd = nullptr;
    QSpinBox* spRxInd = nullptr;
    QSpinBox* spReqInd = nullptr;
    QSpinBox* spAckInd = nullptr;
    QSpinBox* spCanInd = nullptr;
    QLabel* lblNmeaGroupInd = nullptr;
    QSpinBox* spNmeaGroupInd = nullptr;
    // Diagnostic Messages (Device) and (Tool)
    QCheckBox* cbDiag = nullptr;
    QLineEdit* leTransmitSize = nullptr;
    QLineEdit* leReceiveSize = nullptr;
    QTableWidget* tblDiagnostic = nullptr;
    QCheckBox* cbDiagTool = nullptr;
    QLineEdit* leTransmitSizeTool = nullptr;
    QLineEdit* leReceiveSizeTool = nullptr;
    QTableWidget* tblDiagnosticTool = nullptr;

public slots:
    void lineHandle(quint8 currentLine);
    void on_cbDiag_stateChanged(int);
    void on_cbDiagTool_stateChanged(int);
    void on_cbNmea2000_stateChanged(int);
    void on_cbJ1939Safety_stateChanged(int);
    void on_cbCiA510Server_stateChanged(int);

    void updateData(ObjectDataBase::ChangeSet modification) override;
    void saveData() override;
    void handleExpertMode(bool exportModeActive) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One project item shown by one widget.
    struct Item
    {
        const char* key;
        QCheckBox* box;
        QSpinBox* spin;
        bool general;  // GeneralSettings instead of J1939Settings
    };

    QWidget* buildIdentityTab();
    void fitNameTable();
    QWidget* buildServicesTab();
    // The services tab's groups of rows, top to bottom.
    void addTransportRows(QVBoxLayout* column, QWidget* tab);
    void addFdRows(QVBoxLayout* column, QWidget* tab);
    void addCia510Rows(QVBoxLayout* column, QWidget* tab);
    void addFeatureRows(QVBoxLayout* column, QWidget* tab);
    void addIndicationRows(QVBoxLayout* column, QWidget* tab);
    // j1939settingsform_dm.cpp
    QWidget* buildDiagnosticTab(bool tool);
    void loadDiagnostics();
    // A value as saveData() writes it: the project item and its text.
    struct StoredValue
    {
        QString key;
        bool general;  // GeneralSettings instead of J1939Settings
        QString value;
    };
    // The diagnostic message boxes and buffer sizes.
    QList<StoredValue> diagnosticValues() const;
    // Every value of the widgets but the NAME rows, in the order saveData()
    // writes them.
    QList<StoredValue> storedValues() const;

    QList<Item> items() const;
    // The item as its settings catalogue row reads it.
    qint64 readNumber(const Item& item) const;
    bool readOn(const Item& item) const;
    bool canFd() const;
    // What the widgets hold, in the order saveData() writes it.
    QStringList shownValues() const;

    quint8 mLine = 0;
    // The widgets hold values of the project: set by the first full load
    // from the current database. Until then nothing is saved.
    bool mLoaded = false;
    QStringList mLoadedValues;
    // The text each item had when it was last loaded or written: a save
    // writes only the items whose widgets changed since.
    QHash<QString, QString> mSavedValues;
};
