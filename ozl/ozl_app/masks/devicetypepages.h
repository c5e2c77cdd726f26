#pragma once

#include "masks/baseobjectmask.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

// A page of the device type mask: sub-index 0 of 0x1000 in the terms of one
// device profile. The page composes the whole value from what it shows; a
// save without an edit on the page writes nothing, so bits the page cannot
// show survive until the user changes the page (or picks another profile).
class DeviceTypePage : public BaseObjectMask
{
    Q_OBJECT

public:
    // profile: the low word the page writes; -1 for a page of any profile.
    DeviceTypePage(int profile, QWidget* parent);

    bool saveData() override;
    bool loadData() override;

    int profile() const { return mProfile; }
    // The text the page writes for its current widgets.
    virtual QString composedText() const = 0;

protected:
    // Sets the widgets from the stored text and its number.
    virtual void showValue(quint32 value, const QString& stored) = 0;
    // "0x" and at least four digits of value with the profile in the low word.
    QString profileText(quint32 additional) const;

private:
    int mProfile;
    bool mHasBaseline = false;
    QString mBaseline;
};

class OtherDeviceTypeForm : public DeviceTypePage
{
    Q_OBJECT

public:
    explicit OtherDeviceTypeForm(QWidget* parent = nullptr);
    QString composedText() const override;

    QLineEdit* lineEdit = nullptr;

protected:
    void showValue(quint32 value, const QString& stored) override;
};

class DeviceType401Form : public DeviceTypePage
{
    Q_OBJECT

public:
    explicit DeviceType401Form(QWidget* parent = nullptr);
    QString composedText() const override;

    QCheckBox* cbBit16 = nullptr;
    QCheckBox* cbBit17 = nullptr;
    QCheckBox* cbBit18 = nullptr;
    QCheckBox* cbBit19 = nullptr;
    QCheckBox* cbBit23 = nullptr;
    QSpinBox* spMSB = nullptr;

protected:
    void showValue(quint32 value, const QString& stored) override;
};

class DeviceType402Form : public DeviceTypePage
{
    Q_OBJECT

public:
    explicit DeviceType402Form(QWidget* parent = nullptr);
    QString composedText() const override;

    QComboBox* comboBox = nullptr;
    QCheckBox* cbBit22 = nullptr;
    QSpinBox* spMSB = nullptr;

protected:
    void showValue(quint32 value, const QString& stored) override;
};

class DeviceType406Form : public DeviceTypePage
{
    Q_OBJECT

public:
    explicit DeviceType406Form(QWidget* parent = nullptr);
    QString composedText() const override;

    QComboBox* comboBox = nullptr;

protected:
    void showValue(quint32 value, const QString& stored) override;
};

// Edits the value live: each combo choice writes its field into the value
// shown in edtObjValue; bits 30 and 31 are kept.
class DeviceType410Form : public DeviceTypePage
{
    Q_OBJECT

public:
    explicit DeviceType410Form(QWidget* parent = nullptr);
    QString composedText() const override;
    quint32 value() const { return mValue; }

    QComboBox* cbClass = nullptr;
    QComboBox* cbPDO = nullptr;
    QComboBox* cbSRDO = nullptr;
    QLineEdit* edtObjValue = nullptr;

public slots:
    void on_cbClass_currentIndexChanged(int index);
    void on_cbPDO_currentIndexChanged(int index);
    void on_cbSRDO_currentIndexChanged(int index);

protected:
    void showValue(quint32 value, const QString& stored) override;

private:
    void refresh();
    void setField(int shift, quint32 mask, quint32 field);

    quint32 mValue = 410;
    bool mShowing = false;
};

// One check box per bit 16 to 31; each box's bit is the number in its name.
class DeviceType437Form : public DeviceTypePage
{
    Q_OBJECT

public:
    explicit DeviceType437Form(QWidget* parent = nullptr);
    QString composedText() const override;

    QGroupBox* groupBox = nullptr;

protected:
    void showValue(quint32 value, const QString& stored) override;

private:
    // The "cbBitNN" boxes of the group box in child order, with their bits.
    QList<QPair<QCheckBox*, int>> bitBoxes() const;
};

// The profile version in 0x1000 and the virtual devices as bit masks in
// sub-indices 1 (devices 0 to 31) and 2 (devices 32 to 63) of 0x6000.
class DeviceType447Form : public DeviceTypePage
{
    Q_OBJECT

public:
    explicit DeviceType447Form(QWidget* parent = nullptr);
    bool saveData() override;
    bool loadData() override;
    QString composedText() const override;
    // The device mask of sub-index 1 (first 0) or 2 (first 32).
    quint32 deviceMask(int first) const;

    QComboBox* cbVersion = nullptr;
    QCheckBox* checkBox(int n) const;

protected:
    void showValue(quint32 value, const QString& stored) override;

private:
    quint32 mLoadedDevices[2] = {0, 0};
};

class DeviceType454Form : public DeviceTypePage
{
    Q_OBJECT

public:
    explicit DeviceType454Form(QWidget* parent = nullptr);
    QString composedText() const override;

    QCheckBox* cbBit16 = nullptr;
    QCheckBox* cbBit24 = nullptr;
    QCheckBox* cbBit25 = nullptr;
    QCheckBox* cbBit26 = nullptr;
    QCheckBox* cbBit27 = nullptr;

protected:
    void showValue(quint32 value, const QString& stored) override;
};
