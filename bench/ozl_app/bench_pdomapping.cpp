// Times the PDO mapping mask on lines of 1k, 5k and 20k mappable
// sub-objects (objects of ten UNSIGNED8 sub-objects each): its load, which
// fills the mappable table, and a static/dynamic switch, which fills it
// again. Both read the line once at most: the statement counts stay flat
// while the sizes grow.
// Run from build/bin with QT_QPA_PLATFORM=offscreen.

#include "benchapp.h"
#include "masks/objectclassfactory.h"
#include "masks/pdomappingmaskform.h"
#include "objectdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTableWidget>

#include <cstdio>
#include <memory>

namespace {

// Builds the project in db and returns false as soon as a checked call fails. Objects are added
// one by one, while their sub-entries gather in one list that a single addSubIndices() writes at
// the end. subObjects counts the mappable entries only: 1000 gives 100 arrays with 1100 entries,
// since each array also has a sub-index 0.
bool fill(ObjectDataBase& db, int subObjects)
{
    if (!db.createNewDataBase())
        return false;
    db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"));
    QList<ObjectDataBase::SubEntry> entries;
    // Only appends to the captured list; nothing reaches the database before the return statement
    // of fill().
    const auto add = [&entries](quint16 index, quint8 sub, const QString& name, quint16 type, const QString& value,
                                PDOMapping::PDOMappingType mapping) {
        ObjectDataBase::SubEntry entry;
        entry.index = index;
        entry.subIndex = sub;
        entry.data.name = name;
        entry.data.datatype = type;
        entry.data.accesstype = QStringLiteral("ro");
        entry.data.defaultvalue = value;
        entry.data.pdomapping = PDOMapping(mapping);
        entries << entry;
    };
    ObjectDataBase::INDEX_DATA_T mapping;
    mapping.name = QStringLiteral("TPDO1 mapping parameter");
    mapping.objecttype = CANopen::Record;
    if (!db.addIndex(0, 0x1A00, mapping))
        return false;
    add(0x1A00, 0, QStringLiteral("Number of mapped objects"), 5, QStringLiteral("2"), PDOMapping::NotMappable);
    // The value packs index, sub-index and length in bits: 0x20000108 is index 0x2000, sub-index
    // 1, 8 bits. This entry and the next refer to arrays made in the loop below, so subObjects
    // must be at least 20 for both targets to exist.
    add(0x1A00, 1, QStringLiteral("Mapping entry 1"), 7, QStringLiteral("0x20000108"), PDOMapping::NotMappable);
    add(0x1A00, 2, QStringLiteral("Mapping entry 2"), 7, QStringLiteral("0x20010208"), PDOMapping::NotMappable);
    for (int i = 0; i < subObjects / 10; ++i) {
        // 20000 sub-objects give 2000 arrays, at 0x2000 to 0x27CF.
        const quint16 index = quint16(0x2000 + i);
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Inputs %1").arg(i);
        object.objecttype = CANopen::Array;
        if (!db.addIndex(0, index, object))
            return false;
        // The value 10 has to match the last sub-index of the loop below.
        add(index, 0, QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("10"), PDOMapping::NotMappable);
        for (int s = 1; s <= 10; ++s)
            add(index, quint8(s), QStringLiteral("Input $s"), 5, QStringLiteral("0"), PDOMapping::TPDO);
    }
    return db.addSubIndices(entries);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchapp::nameApplication();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("%12s %10s %12s %10s %12s %12s\n", "sub-objects", "load ms", "load stmts", "switch ms",
                "switch stmts", "table rows");
    for (int size : {1000, 5000, 20000}) {
        ObjectDataBase db;
        if (!fill(db, size)) {
            std::fprintf(stderr, "could not build the project of %d sub-objects\n", size);
            return 1;
        }
        // Declared after db, so each pass destroys the mask before the database it works on.
        // 0x1A00 is the mapping object that fill() created.
        std::unique_ptr<PdoMappingMaskForm> mask(
            qobject_cast<PdoMappingMaskForm*>(ObjectClassFactory::createMask(0x1A00, 0, nullptr)));
        mask->setLine(0);
        mask->setDatabase(&db);
        QElapsedTimer timer;
        // The counter keeps running, so each step takes its own start value and reports the
        // difference.
        int statements = db.executedStatementCount();
        timer.start();
        mask->loadData();
        const double load = benchapp::milliseconds(timer);
        const int loadStatements = db.executedStatementCount() - statements;
        statements = db.executedStatementCount();
        timer.restart();
        // A combo box signals a change only when the index differs from the current one. No event
        // loop runs here before the time is read, so the figure covers what happens inside this
        // call.
        mask->comboBox->setCurrentIndex(1);
        const double change = benchapp::milliseconds(timer);
        const int switchStatements = db.executedStatementCount() - statements;
        std::printf("%12d %10.1f %12d %10.1f %12d %12d\n", size, load, loadStatements, change, switchStatements,
                    mask->tblMappableObjects->rowCount());
    }
    return 0;
}
