#pragma once

#include "edition.h"
#include "projectoptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ObjectDataBase;
class QWidget;

// Where a page stands in the tool box. A fixed placement keeps the page in
// the tool box whatever line is chosen; a line placement shows it on the
// lines of the given types (and, with a condition, only where it holds).
struct PagePlacement
{
    using LineType = ProjectOptions::LineType;

    bool fixed = false;
    QList<LineType> lineTypes;
    // Tool-box position: fixed pages first, then line pages, each by position.
    int position = 0;
    // Optional: asked for the line about to be shown.
    std::function<bool(ObjectDataBase* database, quint8 line)> condition;
    // Optional: told when this placement has put the page into the tool box.
    std::function<void(QWidget* page)> placed;

    static PagePlacement fixedAt(int position);
    static PagePlacement onLines(QList<LineType> lineTypes, int position);
};

// One tool-box page as its feature registers it. The window creates every
// registered page of its edition once, with itself as parent, and wires it
// by these fields only; what a page offers beyond them it offers through
// the small interfaces of pageroles.h.
struct PageRegistration
{
    // Object name of the page and text of its tool-box item (translated in
    // the context "PxaMainWindow"; write it as QT_TRANSLATE_NOOP so that
    // the text can be found).
    const char* title = nullptr;
    // Optional: the item text after a line was chosen in the line selector,
    // "%1" the line (translated like the title).
    const char* lineTitle = nullptr;
    // Creation order among the pages.
    int order = 0;
    QList<PagePlacement> placements;
    // The page's entry in the edition table (edition.h), which says in
    // which editions the window has the page, hands it the project database
    // (BaseMainForm::setDatabase) and lets it work on several lines
    // (BaseMainForm::mMultiLine).
    EditionPage entry = EditionPage::Unlisted;
    // The page's slot lineHandle(quint8) follows the window's lineChanged.
    bool followsLine = true;
    // BaseMainForm::handleExpertMode follows the window's expertModeChanged.
    bool followsExpertMode = false;
    // The page reloads (change kind DatabaseReloaded) after the automatic
    // corrections of a generation.
    bool reloadsAfterCorrection = false;
    // Anchor of the page in the HTML help; empty: the top of the help.
    const char* helpTopic = nullptr;
    // Creates the page (the window is its parent).
    std::function<QWidget*(QWidget* window)> create;

    // The title, creation order, placements and factory; every other field
    // at its default.
    static PageRegistration of(const char* title, int order, QList<PagePlacement> placements,
                               std::function<QWidget*(QWidget* window)> create);
};

// The pages of the main window's tool box. Each feature registers its pages
// from a source of its own folder, as generator families register with
// GeneratorRegistry:
//   static const bool registered = PageRegistry::registerPage(myPage());
// A feature whose pages are not built yet registers placeholders
// (PlaceholderPage) under the same titles; the real page replaces the
// placeholder in the same registration.
class PageRegistry
{
public:
    using LineType = ProjectOptions::LineType;

    // Replaces an earlier registration of the title. Returns true.
    static bool registerPage(PageRegistration page);
    static void unregisterPage(const QString& title);

    // Every registration, by creation order (then by title).
    static QList<PageRegistration> pages();
    // The registrations of an edition, by creation order.
    static QList<PageRegistration> pagesOf(Edition edition);
    // What the edition table says of the page in an edition: the window
    // has it, hands it the project database, lets it work on several lines.
    static bool shows(const PageRegistration& page, Edition edition);
    static bool handsDatabase(const PageRegistration& page, Edition edition);
    static bool worksOnSeveralLines(const PageRegistration& page, Edition edition);
    static std::optional<PageRegistration> page(const QString& title);

    // A page as the tool box shows it: its title and the placement that put
    // it there.
    struct Shown
    {
        QString title;
        PagePlacement placement;
    };
    // The fixed pages of an edition, in tool-box order.
    static QList<Shown> fixedPages(Edition edition);
    // The line pages of a line of the given type in tool-box order; empty
    // for a type no page is placed on (LineType::None).
    static QList<Shown> linePages(Edition edition, LineType type, ObjectDataBase* database, quint8 line);
    static QStringList titles(const QList<Shown>& shown);
    // The page comes and goes with the line type (it has a line placement).
    static bool isLinePage(const PageRegistration& page);

    // Line types for placements: every known type, and those that include
    // CANopen, J1939 or raw CAN.
    static QList<LineType> allLineTypes();
    static QList<LineType> canopenLineTypes();
    static QList<LineType> j1939LineTypes();
    static QList<LineType> rawCanLineTypes();
};
