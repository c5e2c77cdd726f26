// Times the object dictionary page on projects of 1k, 10k and 60k
// sub-objects (objects of ten sub-objects each in the manufacturer
// segment): opening the project plus the first tree build, and one edit
// of a sub-object's name until the tree shows it. Both should grow
// linearly: the per-1k figures stay flat.
// Run from build/bin with QT_QPA_PLATFORM=offscreen.

#include "framework/brisaltreewidget.h"
#include "benchapp.h"
#include "objectdatabase.h"
#include "objectdictionary/objectdictionaryform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <cstdio>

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

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchapp::nameApplication();
    QTemporaryDir dir;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("%12s %16s %12s %12s %14s\n", "sub-objects", "open+build ms", "per 1k ms", "edit ms", "tree items");
    for (int size : {1000, 10000, 60000}) {
        const QString path = dir.filePath(QStringLiteral("od%1.pxap").arg(size));
        if (!writeProject(path, size)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
        ObjectDataBase db;
        ObjectDictionaryForm form;
        form.setDatabase(&db);
        QElapsedTimer timer;
        timer.start();
        if (!db.openDataBase(path, true))
            return 1;
        form.lineHandle(0);
        const double build = benchapp::milliseconds(timer);
        // The open's own reload notice arrives queued; let it pass untimed.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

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
        const double edit = benchapp::milliseconds(timer);
        int items = 0;
        for (int i = 0; i < form.tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* segment = form.tree()->topLevelItem(i);
            items += 1 + segment->childCount();
            for (int c = 0; c < segment->childCount(); ++c)
                items += segment->child(c)->childCount();
        }
        std::printf("%12d %16.1f %12.2f %12.1f %14d\n", size, build, build / (size / 1000.0), edit, items);
    }
    return 0;
}
