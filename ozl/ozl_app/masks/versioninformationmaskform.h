#pragma once

#include "masks/baseobjectmask.h"
#include "masks/bitfieldtable.h"

class QLabel;
class QPlainTextEdit;
class QTableWidget;

// Object 0x1030, version information: each sub-index from 1 names one
// implemented CiA document by number (bits 20-31), part, sub-part,
// version, sub-version and class (4 bits each). Existing entries are
// edited; none is added or removed, sub-index 0 is left alone. Each row
// keeps the sub-index it was loaded from (shown as its row header).
class VersionInformationMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit VersionInformationMaskForm(QWidget* parent = nullptr);

    bool saveData() override;
    bool loadData() override;

    QLabel* label = nullptr;
    QTableWidget* tblVersion = nullptr;
    QPlainTextEdit* plainTextEdit = nullptr;

private:
    BitFieldTable mFields;
    bool mUpdating = false;
};
