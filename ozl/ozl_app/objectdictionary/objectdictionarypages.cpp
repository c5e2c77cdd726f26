// Registers the CANopen pages of the tool box: the object dictionary (also
// on a J1939 line whose CiA 510 server support is on) and the device
// description (not built yet: a placeholder).

#include "framework/linetypeinfo.h"
#include "framework/pageregistry.h"
#include "framework/placeholderpage.h"
#include "objectdictionary/objectdictionaryform.h"

namespace {

PageRegistration objectDictionary()
{
    PageRegistration page;
    page.title = QT_TRANSLATE_NOOP("PxaMainWindow", "CANopen Object Dictionary");
    page.lineTitle = QT_TRANSLATE_NOOP("PxaMainWindow", "CANopen Object Dictionary - line %1");
    page.order = 50;
    PagePlacement canopen;
    canopen.lineTypes = PageRegistry::canopenLineTypes();
    canopen.position = 30;
    PagePlacement cia510;
    cia510.lineTypes = {PageRegistry::LineType::J1939};
    cia510.position = 65;
    cia510.condition = [](ObjectDataBase* database, quint8) { return LineTypeInfo::cia510ServerSupport(database); };
    cia510.placed = [](QWidget* form) {
        if (auto* dictionary = qobject_cast<ObjectDictionaryForm*>(form))
            dictionary->setCiA510Mode(true);
    };
    page.placements = {canopen, cia510};
    page.databaseEditions = Editions::all().without(Edition::Other);
    page.multiLineEditions = Editions::all().without(Edition::J1939);
    page.followsExpertMode = true;
    page.reloadsAfterCorrection = true;
    page.helpTopic = "ObjectDictionary";
    page.create = [](QWidget* window) -> QWidget* { return new ObjectDictionaryForm(window); };
    return page;
}

PageRegistration deviceDescription()
{
    PageRegistration page;
    page.title = QT_TRANSLATE_NOOP("PxaMainWindow", "CANopen Device Description");
    page.lineTitle = QT_TRANSLATE_NOOP("PxaMainWindow", "CANopen Device Description - line %1");
    page.order = 60;
    PagePlacement placement;
    placement.lineTypes = PageRegistry::canopenLineTypes();
    placement.position = 20;
    page.placements = {placement};
    page.databaseEditions = Edition::CAN | Edition::CANopen | Edition::EnergyBus;
    page.followsExpertMode = true;
    page.helpTopic = "DeviceDescription";
    page.create = PlaceholderPage::factory(page.title);
    return page;
}

const bool registered = PageRegistry::registerPage(objectDictionary()) && PageRegistry::registerPage(deviceDescription());

} // namespace
