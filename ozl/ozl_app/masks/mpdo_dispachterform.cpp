/*
 * Describes the dispatcher list to MpdoListMask, which does the loading, editing and saving;
 * tblDispatcher is a second pointer to the base's table.
 */
#include "masks/mpdo_dispachterform.h"

namespace {

// A field gives column, lowest bit and width; the six together fill all 64 bits without overlap.
const MpdoListMask::Layout kDispatcherLayout = {
    "MPDO_DispachterForm",
    QT_TRANSLATE_NOOP("MpdoListMask", "MPDO Object Dispatcher List"),
    "tblDispatcher",
    {QT_TRANSLATE_NOOP("MpdoListMask", "Block size"), QT_TRANSLATE_NOOP("MpdoListMask", "Local index"), QT_TRANSLATE_NOOP("MpdoListMask", "Local sub"), QT_TRANSLATE_NOOP("MpdoListMask", "Sender index"),
     QT_TRANSLATE_NOOP("MpdoListMask", "Sender Sub"), QT_TRANSLATE_NOOP("MpdoListMask", "Sender Node")},
    {{0, 56, 8, 0}, {1, 40, 16, 4}, {2, 32, 8, 0}, {3, 16, 16, 4}, {4, 8, 8, 0}, {5, 0, 8, 0}},
    -1,
    QT_TRANSLATE_NOOP("MpdoListMask", "Dispatch %1"),
    27,
    494,
    378,
};

}  // namespace

MPDO_DispachterForm::MPDO_DispachterForm(QWidget* parent) : MpdoListMask(kDispatcherLayout, parent)
{
    tblDispatcher = table;
}
