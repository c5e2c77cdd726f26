// Times "Set 'limit check' attribute for all objects" from a segment item's
// menu of the object dictionary page on lines of 500, 2,000 and 8,000
// objects (benchfill::fillObjects: ten sub-objects each), until the
// tree shows the rebuilt line. Prints the statements, change notices and
// tree rebuilds it took: one notice and one rebuild, statements not growing
// with the line, and a flat per-1k figure show one transaction in linear time.
// Run from build/bin with QT_QPA_PLATFORM=offscreen; "--smallest": 500 objects only.

#include "benchapp.h"
#include "benchfill.h"
#include "benchsizes.h"
#include "framework/brisaltreewidget.h"
#include "objectdatabase.h"
#include "objectdictionary/objectdictionaryform.h"
#include "objectdictionary/segmentcommands.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTreeWidgetItem>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchapp::nameApplication();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("%10s %12s %12s %14s %12s %10s %10s\n", "objects", "sub-objects", "command ms", "per 1k subs ms",
                "statements", "notices", "rebuilds");
    for (int objects : benchsizes::sizes({500, 2000, 8000}, benchsizes::smallestOnly(argc, argv))) {
        ObjectDataBase db;
        if (!db.createNewDataBase() || !db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"))
            || !benchfill::fillObjects(db, 0, objects)) {
            std::fprintf(stderr, "could not fill a line of %d objects\n", objects);
            return 1;
        }
        ObjectDictionaryForm form;
        form.setDatabase(&db);
        form.lineHandle(0);
        QCoreApplication::processEvents();

        QTreeWidgetItem* segment = form.tree()->topLevelItem(1);
        form.tree()->setCurrentItem(segment);
        std::unique_ptr<QMenu> menu(form.contextMenuFor(segment));
        QAction* command = form.segmentCommands()->bulkAction(SegmentCommands::SetLimitCheck);

        int notices = 0;
        int rebuilds = 0;
        QObject::connect(&db, &ObjectDataBase::updateNotify, [&notices] { ++notices; });
        QObject::connect(form.tree()->model(), &QAbstractItemModel::modelReset, [&rebuilds] { ++rebuilds; });
        const int statementsBefore = db.executedStatementCount();
        QElapsedTimer timer;
        timer.start();
        command->trigger();
        // The notice reaches the page queued and coalesced.
        while (rebuilds == 0 && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double elapsed = benchapp::milliseconds(timer);
        const int statements = db.executedStatementCount() - statementsBefore;
        // Anything still queued would show as a second notice or rebuild.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const int subObjects = db.getSubIndicesWhere(0, QStringLiteral("1"), QStringLiteral("1")).size();
        std::printf("%10d %12d %12.1f %14.2f %12d %10d %10d\n", objects, subObjects, elapsed,
                    elapsed / (subObjects / 1000.0), statements, notices, rebuilds);
    }
    return 0;
}
