#pragma once

#include "masks/baseobjectmask.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The communication parameter object of a PDO: the COB-ID (sub-object 1)
// as text, the transmission type (sub-object 2) from the list of CiA 301
// types, and optional sub-objects as check boxes with a value each.
// Checking a feature creates its sub-object on save, unchecking deletes
// it; sub-object 0 holds the highest sub-index present. A save of what
// loadData showed, unedited, writes nothing: a SYNC start value stored with
// an asynchronous type stays until the user edits the mask. The TPDO and
// RPDO masks differ only in the Layout they pass.
class PdoCommParamMask : public BaseObjectMask
{
    Q_OBJECT

public:
    struct Feature
    {
        quint8 sub;
        const char* checkName;  // object names of the check box and spin box
        const char* spinName;
        const char* text;
        int maximum;
        const char* suffix;
        int scale;              // stored value = shown value * scale
        const char* subName;    // name and data type of a created sub-object
        quint16 dataType;
    };
    struct Layout
    {
        const char* title;
        int width;
        int height;
        QList<Feature> features;
        bool syncStartValue;    // the SYNC start value (sub 6) follows the type
        bool typeModulo256;     // the type is written modulo 256
        quint8 highestCandidate;
    };

    PdoCommParamMask(const Layout& layout, QWidget* parent);

    bool saveData() override;
    bool loadData() override;

    // The optional feature of a sub-index; null when the mask has none.
    QCheckBox* featureCheck(quint8 sub) const;
    QSpinBox* featureSpin(quint8 sub) const;

    QGroupBox* gbCommParams = nullptr;
    QLabel* lblCobId = nullptr;
    QLineEdit* leCobId = nullptr;
    QLabel* lblTransType = nullptr;
    QComboBox* cbTransmissionType = nullptr;
    QGroupBox* gbOptional = nullptr;

protected:
    void fillTransmissionTypes();
    quint32 currentTransmissionType() const;
    bool ensureSubIndex(quint8 sub);
    void updateSyncStartValueState();

private:
    struct FeatureWidgets
    {
        Feature feature;
        QCheckBox* check = nullptr;
        QSpinBox* spin = nullptr;
    };
    const FeatureWidgets* widgetsOf(quint8 sub) const;
    // What the widgets show: COB-ID, transmission type, each feature's
    // check state and value.
    QStringList shownState() const;

    Layout mLayout;
    QList<FeatureWidgets> mFeatures;
    QStringList mLoadedState;
};
