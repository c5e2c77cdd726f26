#pragma once

#include "masks/baseobjectmask.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// Adds SRDOs (communication 0x1300 + n, mapping 0x1380 + n, n from 1 to 64)
// with the configuration valid and signature objects, and on request the
// global fail-safe command object 0x1300.
class SRDOServiceMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit SRDOServiceMaskForm(QWidget* parent = nullptr);

    bool saveData() override;
    bool loadData() override;

    QComboBox* cbType = nullptr;
    QLineEdit* edtNumber = nullptr;
    QSpinBox* spCount = nullptr;
    QComboBox* cbMapping = nullptr;
    QComboBox* cbTranstype = nullptr;
    QSpinBox* spSct = nullptr;
    QSpinBox* spSrvt = nullptr;
    QCheckBox* chGFC = nullptr;
};
