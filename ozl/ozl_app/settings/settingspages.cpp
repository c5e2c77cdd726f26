// Registers the settings pages of the tool box (not built yet: placeholders).

#include "framework/pageregistry.h"
#include "framework/placeholderpage.h"

namespace {

PageRegistration commonSettings()
{
    PageRegistration page;
    page.title = QT_TRANSLATE_NOOP("PxaMainWindow", "Common Settings");
    page.order = 0;
    PagePlacement placement;
    placement.fixed = true;
    placement.position = 10;
    page.placements = {placement};
    page.multiLineEditions = Editions::all();
    page.followsExpertMode = true;
    page.helpTopic = "GeneralSettings";
    page.create = PlaceholderPage::factory(page.title);
    return page;
}

PageRegistration stackSettings()
{
    PageRegistration page;
    page.title = QT_TRANSLATE_NOOP("PxaMainWindow", "CANopen Stack Settings");
    page.order = 10;
    PagePlacement placement;
    placement.lineTypes = PageRegistry::canopenLineTypes();
    placement.position = 10;
    page.placements = {placement};
    page.databaseEditions = Edition::CAN | Edition::CANopen | Edition::EnergyBus;
    page.followsExpertMode = true;
    page.create = PlaceholderPage::factory(page.title);
    return page;
}

const bool registered = PageRegistry::registerPage(commonSettings()) && PageRegistry::registerPage(stackSettings());

} // namespace
