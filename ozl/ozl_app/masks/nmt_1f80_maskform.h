#pragma once

#include "masks/baseobjectmask.h"

#include <QList>

class QCheckBox;
class QLabel;

// Object 0x1F80, NMT startup: bits 0 to 6 of sub-index 0 as check boxes.
// The other bits are not shown and keep their stored state.
class NMT_1F80_MaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit NMT_1F80_MaskForm(QWidget* parent = nullptr);

    bool saveData() override;
    bool loadData() override;

    QLabel* label = nullptr;
    QList<QCheckBox*> checkBoxes() const { return mBoxes; }

private:
    QList<QCheckBox*> mBoxes;  // cb0 to cb6, in bit order
    quint32 mKept = 0;
};
