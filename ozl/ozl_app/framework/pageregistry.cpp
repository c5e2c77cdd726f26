/*
 * Keeps a process-wide list of tool-box pages and answers which of them an edition shows, and
 * where. Registration keeps the list sorted by creation order and title, and free of duplicate
 * titles. Tool-box queries first narrow the list to an edition, then choose one placement per page
 * and sort by position. Edition rules come from EditionInfo and line type rules from
 * ProjectOptions::Line.
 */
#include "framework/pageregistry.h"

#include <algorithm>

namespace {

QList<PageRegistration>& registrations()
{
    // A function-local static exists from its first use, so pages can register from static
    // initialisers in other sources, whatever order those run in.
    static QList<PageRegistration> pages;
    return pages;
}

bool before(const PageRegistration& a, const PageRegistration& b)
{
    if (a.order != b.order)
        return a.order < b.order;
    // Compares the title bytes, untranslated, so the order does not depend on the GUI language.
    return qstrcmp(a.title, b.title) < 0;
}

} // namespace

PagePlacement PagePlacement::fixedAt(int position)
{
    PagePlacement placement;
    placement.fixed = true;
    placement.position = position;
    return placement;
}

PagePlacement PagePlacement::onLines(QList<LineType> lineTypes, int position)
{
    PagePlacement placement;
    placement.lineTypes = std::move(lineTypes);
    placement.position = position;
    return placement;
}

PageRegistration PageRegistration::of(const char* title, int order, QList<PagePlacement> placements,
                                      std::function<QWidget*(QWidget* window)> create)
{
    PageRegistration page;
    // Only the pointer is stored, so the text must outlive the registration, as a string literal
    // does.
    page.title = title;
    page.order = order;
    page.placements = std::move(placements);
    page.create = std::move(create);
    return page;
}

bool PageRegistry::registerPage(PageRegistration page)
{
    QList<PageRegistration>& pages = registrations();
    const QString title = QLatin1String(page.title);
    // Drops an earlier entry of the same title first. The new one replaces it entirely and takes
    // its place by its own order, not the old position.
    pages.erase(std::remove_if(pages.begin(), pages.end(),
                               [&](const PageRegistration& p) { return QLatin1String(p.title) == title; }),
                pages.end());
    // Inserting at the upper bound keeps the list sorted without a new sort: order 20 goes between
    // 10 and 30. std::move is only a cast here, so upper_bound() still reads an intact page.
    pages.insert(std::upper_bound(pages.begin(), pages.end(), page, before), std::move(page));
    return true;
}

void PageRegistry::unregisterPage(const QString& title)
{
    QList<PageRegistration>& pages = registrations();
    pages.erase(std::remove_if(pages.begin(), pages.end(),
                               [&](const PageRegistration& p) { return QLatin1String(p.title) == title; }),
                pages.end());
}

QList<PageRegistration> PageRegistry::pages()
{
    // Returns a copy, so a caller can iterate over it while pages are registered or removed.
    return registrations();
}

QList<PageRegistration> PageRegistry::pagesOf(Edition edition)
{
    QList<PageRegistration> result;
    for (const PageRegistration& page : registrations()) {
        if (shows(page, edition))
            result << page;
    }
    return result;
}

bool PageRegistry::shows(const PageRegistration& page, Edition edition)
{
    // An Unlisted page bypasses the edition table and appears in every edition.
    return page.entry == EditionPage::Unlisted || EditionInfo::of(edition).pages.contains(page.entry);
}

bool PageRegistry::handsDatabase(const PageRegistration& page, Edition edition)
{
    return page.entry == EditionPage::Unlisted || EditionInfo::of(edition).databasePages.contains(page.entry);
}

bool PageRegistry::worksOnSeveralLines(const PageRegistration& page, Edition edition)
{
    // Unlike in shows() and handsDatabase(), being Unlisted grants nothing here; the table has to
    // name the entry.
    return EditionInfo::of(edition).multiLinePages.contains(page.entry);
}

std::optional<PageRegistration> PageRegistry::page(const QString& title)
{
    for (const PageRegistration& page : registrations()) {
        if (QLatin1String(page.title) == title)
            return page;
    }
    return std::nullopt;
}

namespace {

// The placements of an edition's pages that pass the filter, by position
// (then by creation order).
template <typename Filter>
QList<PageRegistry::Shown> placed(Edition edition, Filter accept)
{
    struct Candidate
    {
        int position;
        int rank;
        PageRegistry::Shown shown;
    };
    QList<Candidate> candidates;
    int rank = 0;
    for (const PageRegistration& page : PageRegistry::pagesOf(edition)) {
        // Counts pages that are not accepted too; the gaps do no harm, as only the relative order
        // matters.
        ++rank;
        for (const PagePlacement& placement : page.placements) {
            if (accept(placement)) {
                candidates.append({placement.position, rank, {QLatin1String(page.title), placement}});
                // The first accepted placement wins, so a page appears at most once and the order
                // of its placements matters.
                break;
            }
        }
    }
    // Equal positions fall back to the rank: position 5 rank 3, position 5 rank 1 and position 2
    // rank 2 come out as ranks 2, 1, 3.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.position != b.position ? a.position < b.position : a.rank < b.rank;
    });
    QList<PageRegistry::Shown> result;
    for (const Candidate& candidate : candidates)
        result << candidate.shown;
    return result;
}

} // namespace

QList<PageRegistry::Shown> PageRegistry::fixedPages(Edition edition)
{
    return placed(edition, [](const PagePlacement& placement) { return placement.fixed; });
}

QList<PageRegistry::Shown> PageRegistry::linePages(Edition edition, LineType type, ObjectDataBase* database,
                                                   quint8 line)
{
    if (type == LineType::None)
        return {};
    return placed(edition, [&](const PagePlacement& placement) {
        // The condition comes last, so it is asked only for line placements whose types match; a
        // placement without one always passes it.
        return !placement.fixed && placement.lineTypes.contains(type)
            && (!placement.condition || placement.condition(database, line));
    });
}

QStringList PageRegistry::titles(const QList<Shown>& shown)
{
    QStringList result;
    for (const Shown& page : shown)
        result << page.title;
    return result;
}

bool PageRegistry::isLinePage(const PageRegistration& page)
{
    // One line placement is enough, even if the page also has a fixed one; a page without
    // placements gives false.
    return std::any_of(page.placements.begin(), page.placements.end(),
                       [](const PagePlacement& placement) { return !placement.fixed; });
}

namespace {

template <typename Predicate>
QList<PageRegistry::LineType> lineTypesWhere(Predicate accept)
{
    using LineType = PageRegistry::LineType;
    QList<LineType> types;
    // A new line type has to be added here as well, or placements built from the lists below will
    // not cover it. None is left out on purpose of the result: linePages() shows nothing for it.
    for (LineType type : {LineType::CANopen, LineType::J1939, LineType::RawCan, LineType::CANopenJ1939,
                          LineType::CANopenRawCan, LineType::J1939RawCan}) {
        // Wraps the type in a Line with number 0, so that the protocol tests of
        // ProjectOptions::Line decide and are not repeated here.
        if (accept(ProjectOptions::Line{0, type}))
            types << type;
    }
    return types;
}

} // namespace

QList<PageRegistry::LineType> PageRegistry::allLineTypes()
{
    return lineTypesWhere([](const ProjectOptions::Line&) { return true; });
}

QList<PageRegistry::LineType> PageRegistry::canopenLineTypes()
{
    // Combined types count for each protocol they include, so one type can appear in several of
    // these lists.
    return lineTypesWhere([](const ProjectOptions::Line& line) { return line.isCANopen(); });
}

QList<PageRegistry::LineType> PageRegistry::j1939LineTypes()
{
    return lineTypesWhere([](const ProjectOptions::Line& line) { return line.isJ1939(); });
}

QList<PageRegistry::LineType> PageRegistry::rawCanLineTypes()
{
    return lineTypesWhere([](const ProjectOptions::Line& line) { return line.isRawCan(); });
}
