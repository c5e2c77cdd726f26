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

    // The template project the apply builds from ("data/p454_database.data"
    // beside the program unless set).
    static QString templatePath();
    static void setTemplatePath(const QString& path);

    // Steps of the apply on its working database (target) from the template,
    // line 0 of both.
    void addCommonObjects(ObjectDataBase* target, ObjectDataBase* templ);
    void addVDNObjects(ObjectDataBase* target, ObjectDataBase* templ, const QString& kindName, quint8 position);
    void addSecExtension(ObjectDataBase* target, ObjectDataBase* templ, quint8 count);
    void instantiatePDOs(ObjectDataBase* target, ObjectDataBase* templ, quint8 position, quint8 instance,
                         const QString& kindKey);
    // Replaces "[1]" and then "[0]" in the sub-object's variable name by
    // "[number]".
    static void setVariableIndex(ObjectDataBase* db, quint8 line, quint16 index, quint8 subIndex, quint8 number);
    void addEBCObjects(ObjectDataBase* target, ObjectDataBase* templ);
    void addEBCExternalDevices(ObjectDataBase* target, ObjectDataBase* templ);
    // Its steps: the sub-objects of the external devices in the objects
    // every device has, then by device kind, then the network's objects of
    // all `overall` devices.
    void addExternalDeviceObjects(ObjectDataBase* target, ObjectDataBase* templ, int internal, int lastExternal);
    void addExternalBatteriesAndConverters(ObjectDataBase* target, ObjectDataBase* templ);
    void addExternalMotorControllers(ObjectDataBase* target, ObjectDataBase* templ);
    void addExternalOtherDevices(ObjectDataBase* target, ObjectDataBase* templ);
    void addExternalSecurity(ObjectDataBase* target, ObjectDataBase* templ, int internal, int lastExternal);
    void adjustNetworkDeviceObjects(ObjectDataBase* target, int overall);
    quint8 getExternalStartpos(ObjectDataBase* target, const QString& kind);
    QString getExternalDeviceName(ObjectDataBase* target, quint8 subIndex);
    quint8 getVoltageConverterNumber() const;
    void addExternalRPDOs(ObjectDataBase* target, ObjectDataBase* templ, quint8 count, QString kind);
    void createExternalRPDO(ObjectDataBase* target, ObjectDataBase* templ, quint16 rpdoNumber, quint8 mappingCount,
                            quint16 tpdoNumber);

    // The per-kind counts of the last apply.
    QMap<QString, quint8> localDeviceCounts() const { return mLocalDevCount; }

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
    // Saves the table into `db` when the device it shows is still listed
    // under its number.
    void saveShownDevice(ObjectDataBase* db);

    // The apply: the checks before building, the working database, and
    // what an accepted comparison writes into the project.
    QString checkDeviceList(const QStringList& entries) const;
    QString checkNetworkLimits(ObjectDataBase* target, const QStringList& entries) const;
    bool buildWorkingDatabase(ObjectDataBase* working, ObjectDataBase* templ, QString* refusal);
    // Its steps: the project's settings with the listed devices (their
    // entries in list order), the devices in virtual device number order
    // (mSecurityExtensionPosition found), their objects from the template,
    // the device names of the per-device sub-objects and object 0x1000.
    QStringList writeDeviceSettings(ObjectDataBase* working);
    QStringList sortDevices(ObjectDataBase* working, const QStringList& entries);
    void addDeviceObjects(ObjectDataBase* working, ObjectDataBase* templ, const QStringList& sorted);
    void nameDeviceSubIndices(ObjectDataBase* working, ObjectDataBase* templ, int devices) const;
    void writeDeviceType(ObjectDataBase* working, bool userChangeable, bool manufacturer) const;
    void takeOver(ObjectDataBase* working, bool expertMode);
    // A project setting the controller needs, written on accept.
    void deferSetting(bool description, const QString& item, const QString& value);
    // The controller's network: maxima and counts of external devices.
    int networkMaximum(ObjectDataBase* target, const QString& key) const;
    int additionalCount(ObjectDataBase* target, const QString& key) const;
    int internalCount() const;

    EBQuorrelForm* ui = nullptr;
    bool mListReady = true;
    quint8 mCurrentDeviceNumber = 255;
    QMap<QString, quint8> mLocalDevCount;
    QStringList mVdnDeviceList;
    qint8 mSecurityExtensionPosition = -1;
    QString mCurrentDeviceKind;
    QTimer mBlinkTimer;

    struct DeferredSetting
    {
        bool description;
        QString item;
        QString value;
    };
    QList<DeferredSetting> mDeferredSettings;
    // Set by a build step that cannot go on; the apply then stops with it.
    QString mBuildError;
    // Told the user before the comparison (parts a build step left out).
    QStringList mBuildNotes;
};
