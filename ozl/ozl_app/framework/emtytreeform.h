#pragma once

#include "framework/basetreeform.h"

// The page shown when the tree selection has no page of its own.
class EmtyTreeForm : public BaseTreeForm
{
    Q_OBJECT

public:
    explicit EmtyTreeForm(QWidget* parent = nullptr);

    bool saveData() override { return true; }
    bool loadData() override { return true; }
};
