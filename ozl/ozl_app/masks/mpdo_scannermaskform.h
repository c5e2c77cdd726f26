#pragma once

#include "masks/mpdolistmask.h"

// An MPDO object scanner list (0x1FA0-0x1FCF): per entry the block size
// (bits 24-31), object index (bits 8-23) and sub-index (bits 0-7) of a
// local object sent as source-address MPDO, with the object's name.
class MPDO_ScannerMaskForm : public MpdoListMask
{
    Q_OBJECT

public:
    explicit MPDO_ScannerMaskForm(QWidget* parent = nullptr);

    QTableWidget* tblScannerList = nullptr;

protected:
    void cellEdited(int row, int column) override;
};
