#pragma once

#include "masks/baseobjectmask.h"
#include "masks/bitfieldtable.h"

class QComboBox;
class QLabel;
class QTableWidget;

// Object 0x6000 of an energy management device: the virtual devices it
// supports, one row per sub-index from 1 (class, instance offset, instance
// number and function code of a 32-bit entry). Edits existing entries only;
// a save writes just the rows whose value changed.
class EB_6000_MaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit EB_6000_MaskForm(QWidget* parent = nullptr);

    bool saveData() override;
    bool loadData() override;

    // The combo of the row's function code.
    QComboBox* functionCombo(int row) const;
    // The entry value the row shows.
    quint32 rowValue(int row) const;

    QLabel* label = nullptr;
    QTableWidget* tableWidget = nullptr;

private:
    int entryCount() const;

    BitFieldTable mFields;
    bool mUpdating = false;
};
