// Registers the raw CAN page of the tool box (not built yet: a placeholder).

#include "framework/pageregistry.h"
#include "framework/placeholderpage.h"

namespace {

PageRegistration canIdDatabase()
{
    PageRegistration page;
    page.title = QT_TRANSLATE_NOOP("PxaMainWindow", "CAN ID Database");
    page.order = 70;
    PagePlacement placement;
    placement.lineTypes = PageRegistry::rawCanLineTypes();
    placement.position = 70;
    page.placements = {placement};
    page.create = PlaceholderPage::factory(page.title);
    return page;
}

const bool registered = PageRegistry::registerPage(canIdDatabase());

} // namespace
