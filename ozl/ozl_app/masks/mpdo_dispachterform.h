#pragma once

#include "masks/mpdolistmask.h"

// An MPDO object dispatcher list (0x1FD0-0x1FFF): per 64-bit entry the
// block size (bits 56-63), local index (40-55) and sub-index (32-39), and
// sender index (16-31), sub-index (8-15) and node-ID (0-7).
class MPDO_DispachterForm : public MpdoListMask
{
    Q_OBJECT

public:
    explicit MPDO_DispachterForm(QWidget* parent = nullptr);

    QTableWidget* tblDispatcher = nullptr;
};
