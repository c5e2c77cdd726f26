// Times GenericViewSearch on flat models of growing size: a search all that
// finds every tenth row, a search next whose only match is the last row,
// and a repeated search all with the same text (served from the results).
// Run from build/bin with QT_QPA_PLATFORM=offscreen.

#include <genericviewsearch.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdio>

namespace {

double milliseconds(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::printf("%10s %14s %14s %14s %8s\n", "rows", "search all ms", "search next ms", "again ms", "found");
    for (int rows : {1000, 10000, 100000}) {
        QStandardItemModel model(rows, 2);
        for (int i = 0; i < rows; ++i) {
            auto* item = new QStandardItem(QStringLiteral("signal %1").arg(i));
            item->setData(i % 10 == 3 ? QStringLiteral("Signal %1 speed").arg(i) : QStringLiteral("Signal %1").arg(i),
                          GenericViewSearch::searchRole);
            model.setItem(i, 0, item);
        }
        model.item(rows - 1)->setData(QStringLiteral("the last one"), GenericViewSearch::searchRole);
        QTreeView view;
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        GenericViewSearch search(&view);

        const double all = milliseconds([&] { search.searchAllOccurrence(QStringLiteral("SPEED")); });
        const int found = search.foundIndices().size();
        const double again = milliseconds([&] { search.searchAllOccurrence(QStringLiteral("SPEED")); });
        search.resetSearch();
        view.selectionModel()->clearSelection();
        const double next = milliseconds([&] { search.searchSingleOccurrence(QStringLiteral("last one")); });
        std::printf("%10d %14.1f %14.1f %14.1f %8d\n", rows, all, next, again, found);
    }
    return 0;
}
