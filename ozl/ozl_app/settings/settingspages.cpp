// Registers the settings pages of the tool box (not built yet: placeholders).

#include "framework/pageregistry.h"
#include "framework/placeholderpage.h"

namespace {

// The title does double duty: QT_TRANSLATE_NOOP marks it for translation but yields the literal
// unchanged, and PxaMainWindow::setDatabase later looks the page up by the registered title.
PageRegistration commonSettings()
{
    const char* title = QT_TRANSLATE_NOOP("PxaMainWindow", "Common Settings");
    PageRegistration page =
        PageRegistration::of(title, 0, {PagePlacement::fixedAt(10)}, PlaceholderPage::factory(title));
    page.multiLineEditions = Editions::all();
    page.followsExpertMode = true;
    page.helpTopic = "GeneralSettings";
    return page;
}

PageRegistration stackSettings()
{
    const char* title = QT_TRANSLATE_NOOP("PxaMainWindow", "CANopen Stack Settings");
    PageRegistration page = PageRegistration::of(title, 10,
                                                 {PagePlacement::onLines(PageRegistry::canopenLineTypes(), 10)},
                                                 PlaceholderPage::factory(title));
    page.databaseEditions = Edition::CAN | Edition::CANopen | Edition::EnergyBus;
    page.followsExpertMode = true;
    return page;
}

// Runs as static initialisation when the program is loaded, so no call is needed. Because of the
// &&, the stack page is registered only if registering the common page returned true.
const bool registered = PageRegistry::registerPage(commonSettings()) && PageRegistry::registerPage(stackSettings());

} // namespace
