// Puts the UDS service table and the UDS indication table into the UDS tabs
// of the Common Settings page.

#include "projectsettings/udstabs.h"
#include "uds/udsindicationform.h"
#include "uds/udsservicesform.h"

namespace {

const bool udsPagesRegistered = [] {
    UdsTabs::setFactory(UdsTabs::Tab::Services, [](QWidget* parent) -> QWidget* { return new UDSServicesForm(parent); });
    UdsTabs::setFactory(UdsTabs::Tab::StaticIndication,
                        [](QWidget* parent) -> QWidget* { return new UDSIndicationForm(parent); });
    return true;
}();

} // namespace
