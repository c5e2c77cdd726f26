// Registers the EnergyBus page of the tool box (not built yet: a
// placeholder): first in the tool box of the EnergyBus edition.

#include "framework/pageregistry.h"
#include "framework/placeholderpage.h"

namespace {

PageRegistration deviceSettings()
{
    PageRegistration page;
    page.title = QT_TRANSLATE_NOOP("PxaMainWindow", "EnergyBus Device Settings");
    page.order = 90;
    PagePlacement placement;
    placement.fixed = true;
    placement.position = 0;
    page.placements = {placement};
    page.editions = Edition::EnergyBus;
    page.databaseEditions = Edition::EnergyBus;
    page.followsLine = false;
    page.helpTopic = "EnergyBus";
    page.create = PlaceholderPage::factory(page.title);
    return page;
}

const bool registered = PageRegistry::registerPage(deviceSettings());

} // namespace
