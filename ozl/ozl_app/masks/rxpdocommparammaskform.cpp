/*
 * Supplies the RPDO variant of PdoCommParamMask: a layout with one feature, the event timer on
 * sub-index 5, whose check box and spin box the constructor fetches from the base by that number.
 */
#include "masks/rxpdocommparammaskform.h"

namespace {

const PdoCommParamMask::Layout kRxPdoLayout = {
    QT_TRANSLATE_NOOP("PdoCommParamMask", "RPDO Communication Parameters"),
    450,
    220,
    {
        {5, "cbEventTimer", "spEventTimer", QT_TRANSLATE_NOOP("PdoCommParamMask", "Event Timer:"), 65535, " ms", 1,
         "Event Timer", 6},
    },
    false,
    false,
    5,
};

}  // namespace

RxPdoCommParamMaskForm::RxPdoCommParamMaskForm(QWidget* parent) : PdoCommParamMask(kRxPdoLayout, parent)
{
    setObjectName(QStringLiteral("RxPdoCommParamMaskForm"));
    cbEventTimer = featureCheck(5);
    spEventTimer = featureSpin(5);
}
