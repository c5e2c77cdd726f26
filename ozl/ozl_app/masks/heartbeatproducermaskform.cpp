/*
 * Configures the generic single-value mask for object 0x1017; the class itself adds just its
 * object name, and the rest of the behaviour comes from SingleValueMask.
 */
#include "masks/heartbeatproducermaskform.h"

namespace {

// Values match the members of Layout by position, so their order must follow that struct.
const SingleValueMask::Layout kLayout = {
    0x1017,
    16,
    "label",
    QT_TRANSLATE_NOOP("SingleValueMask", "Heartbeat Producer Interval Configuration"),
    10,
    false,
    "label_2",
    "label_3",
    65535,
    " ms",
    QT_TRANSLATE_NOOP("SingleValueMask",
                      "<p>The producer heartbeat time indicates the configured cycle time of the heartbeat "
                      "produced by the device.</p>"
                      "<p>The value is given in multiples of 1 ms. The value 0 disables the producer "
                      "heartbeat.</p>"),
    false,
    381,
    510,
};

}  // namespace

HeartbeatProducerMaskForm::HeartbeatProducerMaskForm(QWidget* parent) : SingleValueMask(kLayout, parent)
{
    setObjectName(QStringLiteral("HeartbeatProducerMaskForm"));
}
