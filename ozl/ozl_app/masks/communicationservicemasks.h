#pragma once

#include "masks/baseobjectmask.h"

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class ServiceTemplate;

// The masks that add one communication service to a line from the service
// template (heartbeat, SYNC, node guarding, time stamp, emergency, NMT
// inhibit time, SDO clients). Each asks before it replaces an object of the
// line; a declined question ends the save, objects made before it stay. A
// template that does not open is reported and fails the save.
class ServiceMask : public BaseObjectMask
{
    Q_OBJECT

public:
    using BaseObjectMask::BaseObjectMask;

protected:
    // Asks about `index` (when the line has it) and copies the template's
    // object of that index onto the line; false when declined.
    bool askAndCopy(const ServiceTemplate& tpl, quint16 index);
    // Sets sub-index 0 of the object to `value`.
    void setValue(quint16 index, const QString& value, quint8 sub = 0);
    // Fills entries 1 to count of a list object from its entry 1 and writes
    // the count into sub-index 0; entry k gets value(k).
    void fillEntries(quint16 index, int count, const std::function<QString(int)>& value);
};

class HeartbeatServiceMaskForm : public ServiceMask
{
    Q_OBJECT

public:
    explicit HeartbeatServiceMaskForm(QWidget* parent = nullptr);
    bool saveData() override;
    bool loadData() override { return true; }

    QGroupBox* groupBox = nullptr;
    QRadioButton* rbProd = nullptr;
    QRadioButton* rbCon = nullptr;
    QLabel* label = nullptr;
    QSpinBox* spProd = nullptr;
    QLabel* label_2 = nullptr;
    QSpinBox* spCon = nullptr;
    QLabel* label_3 = nullptr;
    QSpinBox* spConTime = nullptr;

public slots:
    void on_rbProd_clicked(bool checked);
    void on_rbCon_clicked(bool checked);
};

class SyncServiceMaskForm : public ServiceMask
{
    Q_OBJECT

public:
    explicit SyncServiceMaskForm(QWidget* parent = nullptr);
    bool saveData() override;
    bool loadData() override;

    QGroupBox* groupBox = nullptr;
    QRadioButton* rbProd = nullptr;
    QRadioButton* rbCon = nullptr;
    QCheckBox* cbSyncInterval = nullptr;
    QSpinBox* spCycle = nullptr;
    QCheckBox* cbSyncWindow = nullptr;
    QSpinBox* spWindowLength = nullptr;
    QCheckBox* cbSyncCounter = nullptr;
    QSpinBox* spSyncCounter = nullptr;

public slots:
    void on_rbProd_clicked(bool checked);
    void on_rbCon_clicked(bool checked);
    void on_cbSyncWindow_clicked(bool checked);
    void on_cbSyncCounter_clicked(bool checked);
    void on_cbSyncInterval_clicked(bool checked);
    void on_cbSyncInterval_toggled(bool checked);
};

class NodeGuardingServiceMaskForm : public ServiceMask
{
    Q_OBJECT

public:
    explicit NodeGuardingServiceMaskForm(QWidget* parent = nullptr);
    bool saveData() override;
    bool loadData() override { return true; }

    QSpinBox* spGuardTime = nullptr;
    QSpinBox* spLifeTime = nullptr;
};

// Adds 0x1012 in service mode; as the mask of 0x1012 it edits the object.
class TimeCobIdMaskForm : public ServiceMask
{
    Q_OBJECT

public:
    explicit TimeCobIdMaskForm(QWidget* parent = nullptr);
    bool saveData() override;
    bool loadData() override;

    QLabel* label = nullptr;
    QCheckBox* cbConsumer = nullptr;
    QCheckBox* cbProducer = nullptr;
    QCheckBox* cbProducer_2 = nullptr;
    QLineEdit* edtCID = nullptr;

private:
    quint32 mLoaded = 0;
};

class EmergenyServiceMaskForm : public ServiceMask
{
    Q_OBJECT

public:
    explicit EmergenyServiceMaskForm(QWidget* parent = nullptr);
    bool saveData() override;
    bool loadData() override { return true; }

    QGroupBox* groupBox = nullptr;
    QRadioButton* rbProducer = nullptr;
    QRadioButton* rbConsumer = nullptr;
    QCheckBox* cbInhibit = nullptr;
    QSpinBox* spInhibit = nullptr;
    QSpinBox* spConCount = nullptr;

public slots:
    void on_rbConsumer_clicked();
    void on_rbProducer_clicked();
};

class NMTMasterMaskForm : public ServiceMask
{
    Q_OBJECT

public:
    explicit NMTMasterMaskForm(QWidget* parent = nullptr);
    bool saveData() override;
    bool loadData() override;

    QSpinBox* spNmtInhibit = nullptr;
};

// SDO client parameter objects at 0x1280 + position - 1; every object made
// lies within 0x1280 to 0x12FF.
class SDOClientMaskForm : public ServiceMask
{
    Q_OBJECT

public:
    explicit SDOClientMaskForm(QWidget* parent = nullptr);
    bool saveData() override;
    bool loadData() override;

    QSpinBox* spStartPos = nullptr;
    QSpinBox* spNumber = nullptr;
};
