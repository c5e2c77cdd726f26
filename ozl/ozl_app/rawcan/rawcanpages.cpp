// Registers the raw CAN page of the tool box.

#include "framework/pageregistry.h"
#include "rawcan/cansignalform.h"

namespace {

const bool registered = PageRegistry::registerPage(PageRegistration::of(
    QT_TRANSLATE_NOOP("PxaMainWindow", "CAN ID Database"), 70,
    {PagePlacement::onLines(PageRegistry::rawCanLineTypes(), 70)},
    [](QWidget* window) -> QWidget* { return new CANSignalForm(window); }));

} // namespace
