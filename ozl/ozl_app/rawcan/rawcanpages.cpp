// Registers the raw CAN page of the tool box.

#include "framework/pageregistry.h"
#include "rawcan/cansignalform.h"

namespace {

PageRegistration canIdDatabase()
{
    PageRegistration page = PageRegistration::of(
        QT_TRANSLATE_NOOP("PxaMainWindow", "CAN ID Database"), 70,
        {PagePlacement::onLines(PageRegistry::rawCanLineTypes(), 70)},
        [](QWidget* window) -> QWidget* { return new CANSignalForm(window); });
    page.entry = EditionPage::CanIdDatabase;
    return page;
}

// The initialiser makes the call when the program sets up its statics, so the page needs no
// explicit call elsewhere; the bool only carries it.
const bool registered = PageRegistry::registerPage(canIdDatabase());

} // namespace
