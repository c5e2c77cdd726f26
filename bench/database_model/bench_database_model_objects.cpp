// Object dictionary of growing size: write, read back (with and without the
// sub-object cache), save and reopen. Run by hand:
//   bench_database_model_objects [max-scale]     (scales 1, 4, 16 by default)
// Scale 1 is 2,000 objects with 10 sub-objects each.

#include "objectdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int baseObjects = 2000;
constexpr int subsPerObject = 10;
// Objects take consecutive indices from here. At scale 16 the last is 0x2000 + 31,999 = 0x9CFF; a
// scale above 28 would no longer fit into 16 bits.
constexpr quint16 firstIndex = 0x2000;

struct Timings
{
    qint64 writeObjects = 0;
    qint64 writeSubs = 0;
    qint64 readUncached = 0;
    qint64 readCached = 0;
    qint64 save = 0;
    qint64 reopen = 0;
    qint64 readReopened = 0;
    // Gathers the result of every step. A failed step clears it but does not stop the run, so the
    // remaining times are still measured.
    bool ok = true;
};

// Gives each sub-object its own number, shared by writing and checking: object 12, sub 3 yields
// "123". This stays unique only while sub is below subsPerObject.
QString subValue(int object, int sub)
{
    return QString::number(object * subsPerObject + sub);
}

// Reads every object and sub-object back and checks what was written.
bool readAll(ObjectDataBase& db, int objects)
{
    const QList<quint16> indices = db.getIndices(0, 0x1000, 0xFFFF);
    // The count must match exactly, so an object in this range that the benchmark did not write
    // also fails the check.
    if (indices.size() != objects)
        return false;
    for (int i = 0; i < objects; ++i) {
        ObjectDataBase::INDEX_DATA_T object;
        // Compares by list position, which relies on getIndices() returning ascending indices:
        // entry 5 must be 0x2005, named "Object 5".
        if (!db.getIndexData(0, indices.at(i), object) || object.name != QStringLiteral("Object %1").arg(i))
            return false;
        const QList<quint8> subs = db.getSubIndices(0, indices.at(i), 0);
        if (subs.size() != subsPerObject)
            return false;
        for (quint8 sub : subs) {
            ObjectDataBase::SUBINDEX_DATA_T data;
            if (!db.getSubIndexData(0, indices.at(i), sub, data) || data.defaultvalue != subValue(i, sub))
                return false;
        }
    }
    return true;
}

Timings run(int scale, const QString& folder)
{
    Timings t;
    const int objects = baseObjects * scale;
    QElapsedTimer timer;
    const QString path = QStringLiteral("%1/bench_%2.pxap").arg(folder).arg(scale);
    {
        ObjectDataBase db;
        if (!db.createNewDataBase()) {
            // Leaves before any timer has run, so the row shows zeros and FAILED.
            t.ok = false;
            return t;
        }

        timer.start();
        for (int i = 0; i < objects; ++i) {
            ObjectDataBase::INDEX_DATA_T object;
            object.name = QStringLiteral("Object %1").arg(i);
            object.objecttype = CANopen::Record;
            // The call stands before t.ok on purpose: the other way round, && would skip every
            // further write after the first failure. The later steps keep the same order.
            t.ok = db.addIndex(0, quint16(firstIndex + i), object) && t.ok;
        }
        t.writeObjects = timer.elapsed();

        // The entries are built before the timer starts again, so writeSubs covers the single
        // addSubIndices() call and not the making of up to 320,000 records.
        QList<ObjectDataBase::SubEntry> entries;
        entries.reserve(objects * subsPerObject);
        for (int i = 0; i < objects; ++i) {
            for (int s = 0; s < subsPerObject; ++s) {
                ObjectDataBase::SubEntry entry;
                entry.index = quint16(firstIndex + i);
                entry.subIndex = quint8(s);
                entry.data.name = QStringLiteral("Sub %1").arg(s);
                entry.data.datatype = 7;
                entry.data.accesstype = QStringLiteral("rw");
                entry.data.defaultvalue = subValue(i, s);
                entry.data.pdomapping = PDOMapping(PDOMapping::Optional);
                entries.append(entry);
            }
        }
        timer.start();
        t.ok = db.addSubIndices(entries) && t.ok;
        t.writeSubs = timer.elapsed();

        timer.start();
        t.ok = readAll(db, objects) && t.ok;
        t.readUncached = timer.elapsed();

        timer.start();
        // Loading the cache is part of the timed span, as is clearing it, so this figure compares
        // directly with the uncached pass over the same checks.
        db.cacheAllSubs(0, 0);
        t.ok = readAll(db, objects) && t.ok;
        db.clearSubCache();
        t.readCached = timer.elapsed();

        timer.start();
        t.ok = db.saveDatabase(path) && t.ok;
        t.save = timer.elapsed();
    }

    // A second object opens the file after the first is destroyed, so the values checked below
    // come from what was saved.
    ObjectDataBase reopened;
    timer.start();
    t.ok = reopened.openDataBase(path, true) && t.ok;
    t.reopen = timer.elapsed();
    timer.start();
    t.ok = readAll(reopened, objects) && t.ok;
    t.readReopened = timer.elapsed();
    return t;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int maxScale = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 16;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QTextStream out(stdout);
    out << "objects  sub-objects  write-obj[ms]  write-subs[ms]  read[ms]  read-cached[ms]  save[ms]  reopen[ms]  "
           "read-reopened[ms]  result\n";
    bool allOk = true;
    for (int scale : {1, 4, 16}) {
        // The scales ascend, so the first one above the limit ends the loop: a limit of 5 runs 1
        // and 4.
        if (scale > maxScale)
            break;
        const Timings t = run(scale, dir.path());
        // A failed scale does not stop the larger ones; it only turns the exit code to 1.
        allOk = allOk && t.ok;
        // Each arg() fills the lowest marker still open, so the calls must keep the column order.
        // The widths equal the lengths of the headings, such as 13 for "write-obj[ms]".
        out << QStringLiteral("%1  %2  %3  %4  %5  %6  %7  %8  %9  %10\n")
                   .arg(baseObjects * scale, 7)
                   .arg(baseObjects * scale * subsPerObject, 11)
                   .arg(t.writeObjects, 13)
                   .arg(t.writeSubs, 14)
                   .arg(t.readUncached, 8)
                   .arg(t.readCached, 15)
                   .arg(t.save, 8)
                   .arg(t.reopen, 10)
                   .arg(t.readReopened, 17)
                   .arg(t.ok ? QStringLiteral("ok") : QStringLiteral("FAILED"));
        out.flush();
    }
    return allOk ? 0 : 1;
}
