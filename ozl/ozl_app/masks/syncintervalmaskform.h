#pragma once

#include "masks/singlevaluemask.h"

// Object 0x1006: the communication cycle period (the SYNC interval) in us.
class SyncIntervalMaskForm : public SingleValueMask
{
    Q_OBJECT

public:
    explicit SyncIntervalMaskForm(QWidget* parent = nullptr);
};
