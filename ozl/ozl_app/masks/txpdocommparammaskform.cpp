/*
 * Describes the transmit PDO page as a layout table for PdoCommParamMask, then keeps direct
 * pointers to the widgets the base made from it.
 */
#include "masks/txpdocommparammaskform.h"

namespace {

// The inhibit time stops at 6553 ms because ten units per ms give 65530, while 6554 ms would
// exceed 16 bits.
const PdoCommParamMask::Layout kTxPdoLayout = {
    QT_TRANSLATE_NOOP("PdoCommParamMask", "TPDO Communication Parameters"),
    450,
    290,
    {
        {3, "cbInhibitTime", "spInhibitTime", QT_TRANSLATE_NOOP("PdoCommParamMask", "Inhibit Time:"), 6553, " ms", 10,
         "Inhibit Time", 6},
        {5, "cbEventTimer", "spEventTimer", QT_TRANSLATE_NOOP("PdoCommParamMask", "Event Timer:"), 65535, " ms", 1,
         "Event Timer", 6},
        {6, "cbSyncStartValue", "spSyncStartValue", QT_TRANSLATE_NOOP("PdoCommParamMask", "SYNC Start Value:"), 240, "",
         1, "SYNC start value", 5},
    },
    true,
    true,
    6,
};

}  // namespace

TxPdoCommParamMaskForm::TxPdoCommParamMaskForm(QWidget* parent) : PdoCommParamMask(kTxPdoLayout, parent)
{
    setObjectName(QStringLiteral("TxPdoCommParamMaskForm"));
    // These lookups go by sub-index, so the numbers must match the table above.
    cbInhibitTime = featureCheck(3);
    spInhibitTime = featureSpin(3);
    cbEventTimer = featureCheck(5);
    spEventTimer = featureSpin(5);
    cbSyncStartValue = featureCheck(6);
    spSyncStartValue = featureSpin(6);
}
