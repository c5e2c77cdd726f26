// Registers the EnergyBus page of the tool box (not built yet: a
// placeholder): first in the tool box of the EnergyBus edition.

#include "framework/pageregistry.h"
#include "framework/placeholderpage.h"

namespace {

PageRegistration deviceSettings()
{
    const char* title = QT_TRANSLATE_NOOP("PxaMainWindow", "EnergyBus Device Settings");
    PageRegistration page =
        PageRegistration::of(title, 90, {PagePlacement::fixedAt(0)}, PlaceholderPage::factory(title));
    page.editions = Edition::EnergyBus;
    page.databaseEditions = Edition::EnergyBus;
    page.followsLine = false;
    page.helpTopic = "EnergyBus";
    return page;
}

const bool registered = PageRegistry::registerPage(deviceSettings());

} // namespace
