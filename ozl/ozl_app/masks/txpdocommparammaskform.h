#pragma once

#include "masks/pdocommparammask.h"

// TPDO communication parameters (0x1800-0x19FF): COB-ID, transmission
// type, inhibit time (sub 3, shown in ms, stored in 100 us), event timer
// (sub 5) and SYNC start value (sub 6, only for the cyclic synchronous
// types 1 to 240).
class TxPdoCommParamMaskForm : public PdoCommParamMask
{
    Q_OBJECT

public:
    explicit TxPdoCommParamMaskForm(QWidget* parent = nullptr);

    QCheckBox* cbInhibitTime = nullptr;
    QSpinBox* spInhibitTime = nullptr;
    QCheckBox* cbEventTimer = nullptr;
    QSpinBox* spEventTimer = nullptr;
    QCheckBox* cbSyncStartValue = nullptr;
    QSpinBox* spSyncStartValue = nullptr;
};
