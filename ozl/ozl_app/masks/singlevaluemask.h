#pragma once

#include "masks/baseobjectmask.h"

class QLabel;
class QSpinBox;
class QTextBrowser;

// One unsigned number in sub-index 0 of a fixed object, edited in a spin
// box beside a description of the object. A stored value the spin box
// cannot show (above its range, a formula) is shown as near as it can and
// written only after the user changed the spin box.
class SingleValueMask : public BaseObjectMask
{
    Q_OBJECT

public:
    struct Layout
    {
        quint16 index;
        int bits;                 // the kept value is cut to these bits
        const char* titleName;    // object names of the title, value and description labels
        const char* title;
        int titlePointSize;
        bool titleItalicUnderlined;
        const char* valueLabelName;
        const char* descriptionLabelName;
        int maximum;
        const char* suffix;
        const char* description;  // rich text
        bool justified;
        int width;
        int height;
    };

    SingleValueMask(const Layout& layout, QWidget* parent);

    bool saveData() override;
    bool loadData() override;

    // The value loadData read (cut to the layout's bits).
    quint32 keptValue() const { return mKept; }

    QLabel* titleLabel = nullptr;
    QSpinBox* spValue = nullptr;
    QTextBrowser* textBrowser = nullptr;

private:
    Layout mLayout;
    quint32 mKept = 0;
    int mShown = 0;
};
