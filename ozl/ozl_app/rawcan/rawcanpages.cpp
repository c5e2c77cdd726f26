// Registers the raw CAN page of the tool box (not built yet: a placeholder).

#include "framework/pageregistry.h"
#include "framework/placeholderpage.h"

namespace {

const char* const kTitle = QT_TRANSLATE_NOOP("PxaMainWindow", "CAN ID Database");

const bool registered = PageRegistry::registerPage(PageRegistration::of(
    kTitle, 70, {PagePlacement::onLines(PageRegistry::rawCanLineTypes(), 70)}, PlaceholderPage::factory(kTitle)));

} // namespace
