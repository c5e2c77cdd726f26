// Registers the "Generator Output" page: last in the tool box of every line.

#include "framework/pageregistry.h"
#include "output/generatoroutputform.h"

namespace {

PageRegistration generatorOutput()
{
    PageRegistration page;
    page.title = QT_TRANSLATE_NOOP("PxaMainWindow", "Generator Output");
    page.order = 80;
    PagePlacement placement;
    placement.lineTypes = PageRegistry::allLineTypes();
    placement.position = 90;
    page.placements = {placement};
    page.databaseEditions = Editions::none();
    page.followsLine = false;
    page.helpTopic = "GeneratorOutput";
    page.create = [](QWidget* window) -> QWidget* { return new GeneratorOutputForm(window); };
    return page;
}

const bool registered = PageRegistry::registerPage(generatorOutput());

} // namespace
