// Registers the EnergyBus configurator page: first in the tool box of the
// EnergyBus edition.

#include "energybus/ebquorrel.h"
#include "framework/pageregistry.h"

namespace {

PageRegistration deviceSettings()
{
    PageRegistration page =
        PageRegistration::of(QT_TRANSLATE_NOOP("PxaMainWindow", "EnergyBus Device Settings"), 90,
                             {PagePlacement::fixedAt(0)}, [](QWidget* window) -> QWidget* { return new EBQuorrel(window); });
    page.entry = EditionPage::EnergyBusDeviceSettings;
    page.followsLine = false;
    page.helpTopic = "EnergyBus";
    return page;
}

const bool energyBusPagesRegistered = PageRegistry::registerPage(deviceSettings());

} // namespace
