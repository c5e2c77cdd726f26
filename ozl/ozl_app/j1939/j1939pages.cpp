// Registers the J1939 pages of the tool box (not built yet: placeholders).

#include "framework/pageregistry.h"
#include "framework/placeholderpage.h"

namespace {

PageRegistration j1939Page(const char* title, int order, int position)
{
    PageRegistration page = PageRegistration::of(title, order,
                                                 {PagePlacement::onLines(PageRegistry::j1939LineTypes(), position)},
                                                 PlaceholderPage::factory(title));
    page.databaseEditions = Edition::J1939 | Edition::CAN;
    return page;
}

PageRegistration signalDefinition()
{
    PageRegistration page = j1939Page(QT_TRANSLATE_NOOP("PxaMainWindow", "J1939 Signal Definition"), 30, 50);
    page.lineTitle = QT_TRANSLATE_NOOP("PxaMainWindow", "J1939 Signal Definition - line %1");
    return page;
}

const bool registered =
    PageRegistry::registerPage(j1939Page(QT_TRANSLATE_NOOP("PxaMainWindow", "J1939 Configuration"), 20, 40))
    && PageRegistry::registerPage(signalDefinition())
    && PageRegistry::registerPage(j1939Page(QT_TRANSLATE_NOOP("PxaMainWindow", "J1939 PGN Overview"), 40, 60));

} // namespace
