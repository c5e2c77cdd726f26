// Registers the "Generator Output" page: last in the tool box of every line.

#include "framework/pageregistry.h"
#include "output/generatoroutputform.h"

namespace {

PageRegistration generatorOutput()
{
    PageRegistration page = PageRegistration::of(
        QT_TRANSLATE_NOOP("PxaMainWindow", "Generator Output"), 80,
        {PagePlacement::onLines(PageRegistry::allLineTypes(), 90)},
        [](QWidget* window) -> QWidget* { return new GeneratorOutputForm(window); });
    page.entry = EditionPage::GeneratorOutput;
    page.followsLine = false;
    page.helpTopic = "GeneratorOutput";
    return page;
}

const bool outputPagesRegistered = PageRegistry::registerPage(generatorOutput());

} // namespace
