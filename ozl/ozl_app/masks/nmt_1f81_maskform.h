#pragma once

#include "masks/rowlistmask.h"

class QLabel;
class QTableWidget;

// Object 0x1F81, NMT slave assignment: one row per entry with the flags of
// bits 0 and 2 to 7 as check boxes, the retry factor (bits 8-15) and the
// guard time (bits 16-31, shown up to 65000).
class NMT_1F81_MaskForm : public RowListMask
{
    Q_OBJECT

public:
    explicit NMT_1F81_MaskForm(QWidget* parent = nullptr);

    bool saveData() override;
    bool loadData() override;

    // Inserts the row of a sub-index at `row`; 255 inserts an empty row.
    void insertNodeRow(int row, quint8 subIndex);

    QLabel* label = nullptr;
    QTableWidget* tableWidget = nullptr;

protected:
    void insertValueRow(int row, quint32 value, bool loaded) override;
    bool rowValue(int row, quint32* value) const override;
};
