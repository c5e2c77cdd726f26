#pragma once

#include "masks/pdocommparammask.h"

// RPDO communication parameters (0x1400-0x15FF): COB-ID, transmission type
// and event timer (sub 5).
class RxPdoCommParamMaskForm : public PdoCommParamMask
{
    Q_OBJECT

public:
    explicit RxPdoCommParamMaskForm(QWidget* parent = nullptr);

    QCheckBox* cbEventTimer = nullptr;
    QSpinBox* spEventTimer = nullptr;
};
