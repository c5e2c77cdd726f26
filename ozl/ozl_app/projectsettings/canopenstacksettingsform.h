#pragma once

#include "projectsettings/projectsettingspage.h"

#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The "CANopen Stack Settings" page: NMT role and node-id of the line,
// optional stack services, the indication functions and the CANopen FD
// USDO server and client. Shows one CAN line at a time.
class CANopenStackSettingsFormV4 : public ProjectSettingsPage
{
    Q_OBJECT

public:
    explicit CANopenStackSettingsFormV4(QWidget* parent = nullptr);
    ~CANopenStackSettingsFormV4() override;

    // The settings copied by "Import Settings".
    static QStringList importedItems();

    QTabWidget* tabWidget = nullptr;
    QLabel* lblLineIndicator = nullptr;
    QTableWidget* tblCANopenLine = nullptr;
    QTableWidget* tblCANopen = nullptr;
    QTableWidget* tblOptional = nullptr;
    QCheckBox* cbDynamicIndication = nullptr;
    QTableWidget* tblIndications = nullptr;
    QGroupBox* gbServer = nullptr;
    QTableWidget* tblServer = nullptr;
    QGroupBox* gbClient = nullptr;
    QTableWidget* tblClient = nullptr;
    QTableWidget* tblUsdoDomain = nullptr;
    QTableWidget* tblUSDOIndications = nullptr;
    QPushButton* btnResetChanges = nullptr;
    QPushButton* btnImportSettings = nullptr;

public slots:
    void handleExpertMode(bool exportModeActive) override;

private slots:
    void on_btnImportSettings_clicked();
    void handleSdoBlockTransfer(Qt::CheckState state);
    void handleSdoClientQueue(Qt::CheckState state);
    void on_cbDynamicIndication_clicked(bool checked);

protected:
    void reload() override;
    void refresh() override;
    void store() override;
    void showLine() override;

private:
    void buildForm();
    void placeCellEditors();
    QWidget* buildUsdoTab();

    QPointer<QCheckBox> mSdoBlockTransferBox;
    QPointer<QCheckBox> mSdoClientQueueBox;
};
