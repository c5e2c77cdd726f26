// Times the object dictionary page on projects of 1k, 10k and 60k
// sub-objects (objects of ten sub-objects each in the manufacturer
// segment): opening the project plus the first tree build (each part
// shown on its own), a rebuild of the full tree (as a reload makes it), and
// one edit of a sub-object's name until the tree shows it. Medians of several runs per size, each on a fresh database
// and page. Both should grow linearly: the per-1k figures stay flat.
// Run from build/bin with QT_QPA_PLATFORM=offscreen.
//
//   bench_odtree [runs] [sizes...]     (default: 5 runs of 1000 10000 60000)

#include "framework/brisaltreewidget.h"
#include "benchapp.h"
#include "benchtime.h"
#include "objectdatabase.h"
#include "objectdictionary/objectdictionaryform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool writeProject(const QString& path, int subObjects)
{
    ObjectDataBase db;
    if (!db.createNewDataBase())
        return false;
    db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"));
    QList<ObjectDataBase::SubEntry> entries;
    const int objects = subObjects / 10;
    for (int i = 0; i < objects; ++i) {
        const quint16 index = quint16(0x2000 + i);
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Object %1").arg(i);
        object.objecttype = CANopen::Record;
        if (!db.addIndex(0, index, object))
            return false;
        for (int s = 0; s < 10; ++s) {
            ObjectDataBase::SubEntry entry;
            entry.index = index;
            entry.subIndex = quint8(s);
            entry.data.name = QStringLiteral("Value %1").arg(s);
            entries << entry;
        }
    }
    return db.addSubIndices(entries) && db.saveDatabase(path);
}

int treeItemCount(const BrisalTreeWidget* tree)
{
    int items = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* segment = tree->topLevelItem(i);
        items += 1 + segment->childCount();
        for (int c = 0; c < segment->childCount(); ++c)
            items += segment->child(c)->childCount();
    }
    return items;
}

struct RunTimes
{
    double open = 0;
    double build = 0;
    double rebuild = 0;
    double edit = 0;
    int items = 0;
};

bool timeOneRun(const QString& path, int size, RunTimes& times)
{
    ObjectDataBase db;
    ObjectDictionaryForm form;
    form.setDatabase(&db);
    QElapsedTimer timer;
    timer.start();
    if (!db.openDataBase(path, true))
        return false;
    times.open = benchapp::milliseconds(timer);
    timer.restart();
    form.lineHandle(0);
    times.build = benchapp::milliseconds(timer);
    // The open's own reload notice arrives queued; let it pass untimed.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    timer.restart();
    form.updateAllTree();
    times.rebuild = benchapp::milliseconds(timer);

    const quint16 last = quint16(0x2000 + size / 10 - 1);
    ObjectDataBase::SUBINDEX_DATA_T sub;
    db.getSubIndexData(0, last, 5, sub);
    sub.name = QStringLiteral("Renamed");
    timer.restart();
    db.addSubIndex(0, last, 5, sub);
    for (;;) {
        QTreeWidgetItem* item = form.subIndexItem(last, 5);
        if (!item || item->text(0) == QLatin1String("5 - Renamed"))
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    times.edit = benchapp::milliseconds(timer);
    times.items = treeItemCount(form.tree());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchapp::nameApplication();
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 5;
    QList<int> sizes;
    for (int i = 2; i < args.size(); ++i)
        sizes << std::max(10, args.at(i).toInt());
    if (sizes.isEmpty())
        sizes = {1000, 10000, 60000};

    QTemporaryDir dir;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("medians of %d runs\n", runs);
    std::printf("%12s %10s %10s %16s %12s %12s %10s %12s\n", "sub-objects", "open ms", "build ms", "open+build ms",
                "per 1k ms", "rebuild ms", "edit ms", "tree items");
    for (int size : sizes) {
        const QString path = dir.filePath(QStringLiteral("od%1.pxap").arg(size));
        if (!writeProject(path, size)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
        std::vector<double> open, build, total, rebuild, edit;
        int items = 0;
        for (int r = 0; r < runs; ++r) {
            RunTimes times;
            if (!timeOneRun(path, size, times)) {
                std::fprintf(stderr, "could not open %s\n", qPrintable(path));
                return 1;
            }
            open.push_back(times.open);
            build.push_back(times.build);
            total.push_back(times.open + times.build);
            rebuild.push_back(times.rebuild);
            edit.push_back(times.edit);
            items = times.items;
        }
        const double both = benchtime::median(total);
        std::printf("%12d %10.1f %10.1f %16.1f %12.2f %12.1f %10.1f %12d\n", size, benchtime::median(open),
                    benchtime::median(build), both, both / (size / 1000.0), benchtime::median(rebuild), benchtime::median(edit),
                    items);
    }
    return 0;
}
