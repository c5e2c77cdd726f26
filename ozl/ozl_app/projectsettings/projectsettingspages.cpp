// Registers the project settings pages of the tool box: the Common Settings
// and the CANopen stack settings.

#include "framework/pageregistry.h"
#include "projectsettings/canopenstacksettingsform.h"
#include "projectsettings/generalsettingsform.h"

namespace {

// The title is only marked for translation here, in the context PxaMainWindow. The page itself is
// not built until the registry calls the lambda with its window.
PageRegistration commonSettings()
{
    PageRegistration page =
        PageRegistration::of(QT_TRANSLATE_NOOP("PxaMainWindow", "Common Settings"), 0, {PagePlacement::fixedAt(10)},
                             [](QWidget* window) -> QWidget* { return new GeneralSettingsForm3(window); });
    page.entry = EditionPage::CommonSettings;
    page.followsExpertMode = true;
    page.helpTopic = "GeneralSettings";
    return page;
}

PageRegistration stackSettings()
{
    PageRegistration page = PageRegistration::of(
        QT_TRANSLATE_NOOP("PxaMainWindow", "CANopen Stack Settings"), 10,
        {PagePlacement::onLines(PageRegistry::canopenLineTypes(), 10)},
        [](QWidget* window) -> QWidget* { return new CANopenStackSettingsFormV4(window); });
    page.entry = EditionPage::CANopenStackSettings;
    page.followsExpertMode = true;
    return page;
}

// The constant exists for its initializer, which registers the pages during static initialization,
// normally before main() runs. The && stops at a failure: the stack page is registered only if the
// first call returned true.
const bool projectSettingsPagesRegistered = PageRegistry::registerPage(commonSettings()) && PageRegistry::registerPage(stackSettings());

} // namespace
