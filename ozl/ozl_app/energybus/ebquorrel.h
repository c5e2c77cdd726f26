#pragma once

#include "framework/basemainform.h"

#include <QIcon>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>

class QPushButton;
class QSplitter;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QLabel;

// The widgets of the EnergyBus configurator page.
struct EBQuorrelForm
{
    QTreeWidget* trDevices = nullptr;
    QSplitter* splitter = nullptr;
    QLabel* label = nullptr;
    QTableWidget* tblConfig = nullptr;
    QLabel* label_2 = nullptr;
    QTableWidget* tbVirtualConfig = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnApply = nullptr;
};

// The tool-box page of the EnergyBus edition: the list of virtual devices
// of one CiA 454 device, three properties of the physical device and the
// attributes of the device last clicked. Everything it shows lives in the
// project's EnergyBusSettings; list edits and attribute saves mark the
// project "modificationWithoutApply", and the Apply button blinks while the
// project holds that mark.
class EBQuorrel : public BaseMainForm
{
    Q_OBJECT

public:
    explicit EBQuorrel(QWidget* parent = nullptr);
    ~EBQuorrel() override;

    EBQuorrelForm* form() const { return ui; }

    void startBlinking();
    void stopBlinking();
    bool isBlinking() const { return mBlinkTimer.isActive(); }
    static QIcon getDeviceIcon(const QString& kind);

    // Number of listed devices of a kind name.
    quint8 countDevices(const QString& kind) const;
    // Device order on two entries: the EnergyBus Controller first, then by
    // the lower-cased first word of the kind.
    static bool sortDeviceLessThan(const QString& a, const QString& b);

    // The attribute table: fill it for device `number` of `kind`, or write
    // it (read in `kind`'s layout) into the items of `number`.
    void updateVirtualConf(quint8 number, const QString& kind);
    void saveVirtualConf(quint8 number, const QString& kind);

    quint8 currentDeviceNumber() const { return mCurrentDeviceNumber; }
    QString currentDeviceKind() const { return mCurrentDeviceKind; }

public slots:
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void saveData() override;
    void handleExpertMode(bool exportModeActive) override;

    void on_btnAdd_clicked();
    void on_btnDelete_clicked();
    void on_trDevices_itemClicked(QTreeWidgetItem* item, int column);
    void on_btnApply_clicked();

private slots:
    void timerBlinkTimeout();

private:
    // Sorts and renumbers the tree; every number-bound item follows its
    // device, and so does the device the attribute table shows.
    void renumber();
    void showWarning(const QString& text);
    void setModifiedWithoutApply();
    void followApplyMark();
    void saveVirtualConf(ObjectDataBase* db, quint8 number, const QString& kind);

    EBQuorrelForm* ui = nullptr;
    bool mListReady = true;
    quint8 mCurrentDeviceNumber = 255;
    QMap<QString, quint8> mLocalDevCount;
    QStringList mVdnDeviceList;
    qint8 mSecurityExtensionPosition = -1;
    QString mCurrentDeviceKind;
    QTimer mBlinkTimer;
};
