// Registers the J1939 pages of the tool box: the stack settings, the PGN
// and SPN editor and the PGN overview.

#include "framework/pageregistry.h"
#include "j1939/j1939pgnoverview.h"
#include "j1939/j1939settingsform.h"
#include "j1939/j1939signalform.h"

namespace {

// Fills in what the three registrations share: placement on lines of the J1939 types and the page
// entry. The lambda creates the widget when it is called, so registering a page builds no form.
template <typename Page>
PageRegistration j1939Page(const char* title, EditionPage entry, int order, int position)
{
    PageRegistration page =
        PageRegistration::of(title, order, {PagePlacement::onLines(PageRegistry::j1939LineTypes(), position)},
                             [](QWidget* window) -> QWidget* { return new Page(window); });
    page.entry = entry;
    return page;
}

// Separate from the other two because this page also needs a line title, whose %1 takes the line
// number. The macro marks the text for translation and leaves it untranslated here.
PageRegistration signalDefinition()
{
    PageRegistration page =
        j1939Page<J1939SignalForm>(QT_TRANSLATE_NOOP("PxaMainWindow", "J1939 Signal Definition"),
                                   EditionPage::J1939SignalDefinition, 30, 50);
    page.lineTitle = QT_TRANSLATE_NOOP("PxaMainWindow", "J1939 Signal Definition - line %1");
    return page;
}

// Initialising this constant does the registration. The && chain stops at the first call that
// yields false, and the pages after it are then not registered.
const bool j1939PagesRegistered =
    PageRegistry::registerPage(
        j1939Page<J1939SettingsForm>(QT_TRANSLATE_NOOP("PxaMainWindow", "J1939 Configuration"),
                                     EditionPage::J1939Configuration, 20, 40))
    && PageRegistry::registerPage(signalDefinition())
    && PageRegistry::registerPage(
        j1939Page<J1939PgnOverview>(QT_TRANSLATE_NOOP("PxaMainWindow", "J1939 PGN Overview"),
                                    EditionPage::J1939PgnOverview, 40, 60));

} // namespace
