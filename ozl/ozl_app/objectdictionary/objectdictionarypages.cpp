// Registers the CANopen pages of the tool box: the object dictionary (also
// on a J1939 line whose CiA 510 server support is on) and the device
// description.

#include "framework/linetypeinfo.h"
#include "framework/pageregistry.h"
#include "objectdictionary/devicedescriptionform.h"
#include "objectdictionary/objectdictionaryform.h"

namespace {

// Builds one registration with two placements that share a factory: CANopen lines take the page as
// it is, J1939 lines only under the condition set on their placement.
PageRegistration objectDictionary()
{
    PagePlacement cia510 = PagePlacement::onLines({PageRegistry::LineType::J1939}, 65);
    // The second argument is ignored: the answer depends on the database alone, so it is the same
    // for each J1939 line.
    cia510.condition = [](ObjectDataBase* database, quint8) { return LineTypeInfo::cia510ServerSupport(database); };
    // The factory does not know which placement it serves, so the mode is switched here on the
    // form it made; the cast skips a widget of another class.
    cia510.placed = [](QWidget* form) {
        if (auto* dictionary = qobject_cast<ObjectDictionaryForm*>(form))
            dictionary->setCiA510Mode(true);
    };
    PageRegistration page = PageRegistration::of(
        QT_TRANSLATE_NOOP("PxaMainWindow", "CANopen Object Dictionary"), 50,
        {PagePlacement::onLines(PageRegistry::canopenLineTypes(), 30), cia510},
        [](QWidget* window) -> QWidget* { return new ObjectDictionaryForm(window); });
    page.lineTitle = QT_TRANSLATE_NOOP("PxaMainWindow", "CANopen Object Dictionary - line %1");
    page.entry = EditionPage::ObjectDictionary;
    page.followsExpertMode = true;
    page.reloadsAfterCorrection = true;
    page.helpTopic = "ObjectDictionary";
    return page;
}

// Built like the dictionary page, but with a single placement that carries no condition.
PageRegistration deviceDescription()
{
    const char* title = QT_TRANSLATE_NOOP("PxaMainWindow", "CANopen Device Description");
    PageRegistration page = PageRegistration::of(title, 60,
                                                 {PagePlacement::onLines(PageRegistry::canopenLineTypes(), 20)},
                                                 [](QWidget* window) -> QWidget* { return new DeviceDescriptionForm(window); });
    page.lineTitle = QT_TRANSLATE_NOOP("PxaMainWindow", "CANopen Device Description - line %1");
    page.entry = EditionPage::DeviceDescription;
    page.followsExpertMode = true;
    page.helpTopic = "DeviceDescription";
    return page;
}

// Initialising this constant does the registering, without a call from elsewhere. Because of &&,
// the device description is registered only after the dictionary page returned true.
const bool objectDictionaryPagesRegistered = PageRegistry::registerPage(objectDictionary()) && PageRegistry::registerPage(deviceDescription());

} // namespace
