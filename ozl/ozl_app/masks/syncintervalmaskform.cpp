/*
 * Supplies the layout for editing object 0x1006; loading, saving and the widgets come from
 * SingleValueMask, so this code holds data and an object name only.
 */
#include "masks/syncintervalmaskform.h"

namespace {

// The micro sign is spelled as its two UTF-8 bytes, and the hex escape ends before the "s" because
// that is no hex digit. The maximum of 999999999 still fits an int.
const SingleValueMask::Layout kSyncIntervalLayout = {
    0x1006,
    32,
    "label_2",
    QT_TRANSLATE_NOOP("SingleValueMask", "Communication Cycle Period"),
    12,
    true,
    "label_3",
    "label_4",
    999999999,
    " \xc2\xb5s",
    QT_TRANSLATE_NOOP("SingleValueMask",
                      "<p>This object provides the communication cycle period. This period defines the SYNC "
                      "interval.</p>"
                      "<p>The value is given in multiples of \xc2\xb5s. The value 0x00000000 disables the "
                      "transmission of SYNC messages. When the value is changed from 0x00000000 while the "
                      "synchronous counter overflow value is greater than 0, the first SYNC message starts "
                      "with the counter reset to 1.</p>"
                      "<p>The transmission of SYNC messages starts within one communication cycle period "
                      "after the new value is set.</p>"),
    true,
    328,
    545,
};

}  // namespace

SyncIntervalMaskForm::SyncIntervalMaskForm(QWidget* parent) : SingleValueMask(kSyncIntervalLayout, parent)
{
    setObjectName(QStringLiteral("SyncIntervalMaskForm"));
}
