/*
 * Shows the low seven bits of sub-index 0 as check boxes. loadData keeps the full number in mKept,
 * and saveData combines its remaining bits with the boxes, so bits without a box survive a save.
 */
#include "masks/nmt_1f80_maskform.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The position of a text is its bit number. Another bit needs a text here, a wider kShownBits and
// a higher loop limit in the constructor.
const char* const kBitTexts[] = {
    QT_TRANSLATE_NOOP("NMT_1F80_MaskForm", "CANopen Device is the NMT master"),
    QT_TRANSLATE_NOOP("NMT_1F80_MaskForm", "NMT service 'start remote node' with Node-ID = 0"),
    QT_TRANSLATE_NOOP("NMT_1F80_MaskForm", "Shall not switch into NMT State 'Operational' by itself"),
    QT_TRANSLATE_NOOP("NMT_1F80_MaskForm", "The NMT master shall not start the slaves."),
    QT_TRANSLATE_NOOP("NMT_1F80_MaskForm", "The NMT service 'reset node' shall be executed with Node-ID = 0"),
    QT_TRANSLATE_NOOP("NMT_1F80_MaskForm", "CANopen device shall participate the NMT flying master negotiation"),
    QT_TRANSLATE_NOOP("NMT_1F80_MaskForm", "The NMT service 'stop node' shall be executed with Node-ID = 0"),
};
constexpr quint32 kShownBits = 0x7F;

}  // namespace

NMT_1F80_MaskForm::NMT_1F80_MaskForm(QWidget* parent) : BaseObjectMask(parent)
{
    setObjectName(QStringLiteral("NMT_1F80_MaskForm"));
    QVBoxLayout* vertical = setUpForm(532, 515);
    label = addTitle(vertical, tr("NMT Startup"), 14, true);
    for (int bit = 0; bit < 7; ++bit) {
        auto* box = new QCheckBox(tr(kBitTexts[bit]), this);
        box->setObjectName(QStringLiteral("cb%1").arg(bit));
        vertical->addWidget(box);
        mBoxes << box;
    }
    vertical->addStretch();
}

bool NMT_1F80_MaskForm::loadData()
{
    if (!mDatabase)
        return false;
    mKept = parseNumber(mDatabase->getSubIndexValue(mLine, mObjectIndex, 0));
    for (int bit = 0; bit < mBoxes.size(); ++bit)
        mBoxes[bit]->setChecked(mKept & (1u << bit));
    return true;
}

// With 0x102 loaded and box 0 newly checked, 0x100 is kept and bits 0 and 1 are added, giving
// 0x103. An unchanged value is not written, so its stored text stays as it is.
bool NMT_1F80_MaskForm::saveData()
{
    if (!mDatabase)
        return false;
    quint32 value = mKept & ~kShownBits;
    for (int bit = 0; bit < mBoxes.size(); ++bit) {
        if (mBoxes[bit]->isChecked())
            value |= 1u << bit;
    }
    if (value == mKept)
        return true;
    // mKept follows only a successful write; after a failed one the values still differ and the
    // next save tries again.
    if (mDatabase->setSubIndexValue(mLine, mObjectIndex, 0, hexText(value, 2)))
        mKept = value;
    return true;
}
