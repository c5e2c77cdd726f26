// Times the model checks on synthetic projects of growing size.
//
// Usage: bench_checks [scale ...]   (default: 1 4 16)
// Scale 1 is 125 objects with 1,250 sub-objects on a CANopen line, 63 PGNs
// with 630 SPNs on a J1939 line and 63 CAN-IDs with 504 data elements on a
// raw CAN line; scale 16 is about 2,000 objects / 20,000 sub-objects,
// 1,000 PGNs / 10,000 SPNs and 1,000 CAN-IDs / 8,000 data elements.

#include "modelchecker.h"
#include "objectdatabase.h"
#include "pdomapping.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>

namespace {

// For each scale, main creates a new database, lets buildProject fill its three lines, fills the
// read caches and then runs the project check and one check per line. One timer is restarted
// between the phases, so each column covers its own phase. The returned error counts are added up
// and expected to be 0, which means the generated content has to satisfy the checks. These line
// numbers tie the content to its settings, whose names and value lists follow the same order.
constexpr quint8 kCanopenLine = 0;
constexpr quint8 kJ1939Line = 1;
constexpr quint8 kRawCanLine = 2;

constexpr int kObjectsPerScale = 125;
constexpr int kSubsPerObject = 10;  // sub-index 0 and nine entries
constexpr int kPgnsPerScale = 63;
constexpr int kSpnsPerPgn = 10;
constexpr int kCanIdsPerScale = 63;
constexpr int kElementsPerCanId = 8;

// Counts kept by the loops of buildProject while they add content, not read back from the
// database; main prints them beside the times.
struct Sizes
{
    int objects = 0;
    int subObjects = 0;
    int pgns = 0;
    int spns = 0;
    int canIds = 0;
    int elements = 0;
};

// Makes one CANopen entry; the shared fields are fixed here and the callers choose the rest.
// Callers pass a variable name only together with implementation 2 and leave it empty for 0 and 1.
ObjectDataBase::SUBINDEX_DATA_T subObject(quint16 type, const QString& access, const QString& value,
                                          quint8 implementation, const QString& varname)
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.name = QStringLiteral("Entry");
    data.datatype = type;
    data.accesstype = access;
    data.defaultvalue = value;
    data.implementation = implementation;
    data.varname = varname;
    data.pdomapping = PDOMapping(PDOMapping::Optional);
    return data;
}

// Adds an object that has sub-index 0 alone, so it counts as one object and one sub-object. The
// object is added before its entry.
void addVariable(ObjectDataBase& db, quint16 index, quint16 type, const QString& value)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("Variable");
    object.objecttype = CANopen::Variable;
    db.addIndex(kCanopenLine, index, object);
    db.addSubIndex(kCanopenLine, index, 0, subObject(type, QStringLiteral("ro"), value, 0, QString()));
}

// Fills an empty database with the settings first, then one line after the other. Names, numbers
// and variable names derive from the loop indexes, so a scale gives the same project each time.
Sizes buildProject(ObjectDataBase& db, int scale)
{
    Sizes sizes;
    db.addNode(kJ1939Line, ObjectDataBase::NODE_DATA_T());
    db.addNode(kRawCanLine, ObjectDataBase::NODE_DATA_T());
    // The line number is part of the setting's name, so a change to the line constants has to be
    // repeated here.
    db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"));
    db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("2"));
    db.setGeneralSetting(QStringLiteral("line2type"), QStringLiteral("4"));
    db.setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("1,2,3"));
    db.setGeneralSetting(QStringLiteral("receivebuffersize"), QStringLiteral("10,10,10"));
    db.setGeneralSetting(QStringLiteral("transmitbuffersize"), QStringLiteral("10,10,10"));
    db.setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("1000"));
    db.setJ1939Setting(QStringLiteral("bamsupport"), QStringLiteral("1"));
    for (const char* item : {"identitynumber", "manufacturercode", "ecuinstance", "functioninstance", "function",
                             "vehiclesystem", "vehicleinstance", "industrygroup", "startaddress"})
        db.setJ1939Setting(QLatin1String(item), QStringLiteral("1,1,1"));

    // CANopen line: the mandatory objects, then ARRAYs of application variables.
    addVariable(db, 0x1000, 7, QStringLiteral("0"));
    addVariable(db, 0x1001, 5, QStringLiteral("0"));
    addVariable(db, 0x1017, 6, QStringLiteral("0"));
    ObjectDataBase::INDEX_DATA_T identity;
    identity.name = QStringLiteral("Identity");
    identity.objecttype = CANopen::Record;
    db.addIndex(kCanopenLine, 0x1018, identity);
    // Sub-index 0 tells the highest sub-index, so its value 4 must match the end of the loop
    // below.
    db.addSubIndex(kCanopenLine, 0x1018, 0, subObject(5, QStringLiteral("const"), QStringLiteral("4"), 1, QString()));
    for (quint8 s = 1; s <= 4; ++s)
        db.addSubIndex(kCanopenLine, 0x1018, s, subObject(7, QStringLiteral("ro"), QStringLiteral("0x1234"), 0, QString()));
    // The three variables and the identity record make 4 objects; their 3 single entries and the
    // record's 5 make 8 sub-objects.
    sizes.objects = 4;
    sizes.subObjects = 8;
    // The four objects above count towards the total: scale 1 leaves 121 arrays, which gives 125
    // objects and 8 + 1210 = 1218 sub-objects.
    const int arrays = kObjectsPerScale * scale - 4;
    for (int i = 0; i < arrays; ++i) {
        const quint16 index = quint16(0x2000 + i);
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Array %1").arg(i);
        object.objecttype = CANopen::Array;
        db.addIndex(kCanopenLine, index, object);
        // The value is 9 for ten sub-objects, because sub-index 0 does not count itself.
        db.addSubIndex(kCanopenLine, index, 0,
                       subObject(5, QStringLiteral("const"), QString::number(kSubsPerObject - 1), 1, QString()));
        for (int s = 1; s < kSubsPerObject; ++s)
            db.addSubIndex(kCanopenLine, index, quint8(s),
                           subObject(7, QStringLiteral("rw"), QString::number(s), 2,
                                     QStringLiteral("value_%1_%2").arg(i).arg(s)));
        ++sizes.objects;
        sizes.subObjects += kSubsPerObject;
    }

    // J1939 line.
    for (int p = 0; p < kPgnsPerScale * scale; ++p) {
        // The low byte runs through 256 values before the next block of 0x10000 begins: p = 0
        // gives 0xFF00 and p = 300 gives 0x1FF2C. This keeps the numbers distinct.
        const quint32 pgn = quint32(0xFF00 + (p % 256) + 0x10000 * (p / 256));
        ObjectDataBase::PGN group;
        group.name = QStringLiteral("Group %1").arg(p);
        group.number = pgn;
        group.direction = (p % 2) ? ObjectDataBase::DirectionTransmit : ObjectDataBase::DirectionReceive;
        db.addPGN(kJ1939Line, pgn, group);
        for (int s = 0; s < kSpnsPerPgn; ++s) {
            ObjectDataBase::SPN spn;
            spn.pos = quint8(s);
            spn.name = QStringLiteral("Signal %1").arg(s);
            spn.datatype = 5;
            spn.pgnnumber = pgn;
            spn.direction = group.direction;
            // Ten numbers are set aside per group, so none repeats across groups: p = 12 and s = 3
            // give 100123. The variable name is built from this number and is unique too.
            spn.spnnumber = quint32(100000 + p * kSpnsPerPgn + s);
            spn.implementation = 2;
            spn.varname = QStringLiteral("spn_%1").arg(spn.spnnumber);
            // The signals lie side by side without overlap; the tenth starts at bit 72, so a group
            // takes 80 bits.
            spn.bitposition = quint16(8 * s);
            spn.bitsize = 8;
            // PGN and direction together name the group, so both must equal those of the group
            // added above.
            db.addSPN(kJ1939Line, pgn, group.direction, spn.spnnumber, spn);
            ++sizes.spns;
        }
        ++sizes.pgns;
    }

    // Raw CAN line.
    for (int c = 0; c < kCanIdsPerScale * scale; ++c) {
        ObjectDataBase::CANID id;
        // The number with the added bit is the key; the data elements below have to use the same
        // value, not the bare 0x100 + c.
        id.id = quint32(0x100 + c) | 0x20000000u;
        id.name = QStringLiteral("Message %1").arg(c);
        id.direction = (c % 2) ? ObjectDataBase::DirectionTransmit : ObjectDataBase::DirectionReceive;
        db.addCANID(kRawCanLine, id.id, id);
        for (int e = 0; e < kElementsPerCanId; ++e) {
            ObjectDataBase::DataElement element;
            element.pos = quint8(e);
            element.name = QStringLiteral("Element %1").arg(e);
            element.datatype = 5;
            element.canid = id.id;
            element.direction = id.direction;
            element.number = quint32(e);
            element.implementation = 2;
            element.varname = QStringLiteral("de_%1_%2").arg(c).arg(e);
            // Eight elements of 8 bits fill bits 0 to 63, exactly the 8 bytes of a classic CAN
            // frame.
            element.bitpos = quint16(8 * e);
            element.bitsize = 8;
            db.addDataElement(kRawCanLine, id.id, id.direction, element.number, element);
            ++sizes.elements;
        }
        ++sizes.canIds;
    }
    return sizes;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    // Test mode moves the standard paths to separate folders, which keeps the run away from the
    // user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    // Debug output would otherwise add to the measured times.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    QList<int> scales;
    for (int i = 1; i < argc; ++i) {
        // Text that is no number becomes 0 and is refused like a scale out of range. If no
        // argument is left, the default scales run.
        const int scale = QString::fromLocal8Bit(argv[i]).toInt();
        if (scale > 0 && scale <= 24)
            scales << scale;
        else
            std::fprintf(stderr, "ignoring scale '%s' (1 to 24)\n", argv[i]);
    }
    if (scales.isEmpty())
        scales = {1, 4, 16};

    QTextStream out(stdout);
    out << "scale  objects  subobjects  pgns   spns  canids  elements |  build ms  cache ms  project ms  "
           "canopen ms  j1939 ms  rawcan ms  errors\n";
    for (const int scale : std::as_const(scales)) {
        // A new database per scale keeps rows and caches of the previous scale out of the figures.
        ObjectDataBase db;
        if (!db.createNewDataBase()) {
            std::fprintf(stderr, "cannot create a project database\n");
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        const Sizes sizes = buildProject(db, scale);
        const qint64 buildMs = timer.elapsed();

        ModelChecker checker;
        int messages = 0;
        QObject::connect(&checker, &ModelChecker::newError, [&messages](const QString&) { ++messages; });
        bool corrected = false;

        // The generation driver fills the read caches before the checks.
        timer.restart();
        for (const quint8 line : {kCanopenLine, kJ1939Line, kRawCanLine})
            db.cacheAllSubs(line, 0);
        db.cacheStrings();
        // restart() returns the time so far and begins the next phase in one step, so no time is
        // lost between two columns.
        const qint64 cacheMs = timer.restart();
        int errors = checker.checkProject(&db, QString());
        const qint64 projectMs = timer.restart();
        errors += checker.checkCANopenLine(kCanopenLine, &db, &corrected);
        const qint64 canopenMs = timer.restart();
        // None of the PGNs listed here meets a generated one, whose lower 16 bits lie between
        // 0xFF00 and 0xFFFF.
        errors += checker.checkJ1939Line(3, kJ1939Line, &db, {0xEA00, 0xEE00, 0xEC00, 0xEB00, 0xE800, 0x0E00, 0xFED8, 0x2500});
        const qint64 j1939Ms = timer.restart();
        errors += checker.checkRawCanLine(kRawCanLine, &db);
        const qint64 rawCanMs = timer.restart();

        // Each arg() replaces the lowest marker still left, so the calls must keep the order of
        // the columns. The second argument is the width that lines the number up with the header.
        out << QStringLiteral("%1x %2 %3 %4 %5 %6 %7 | %8 %9 %10 %11 %12 %13 %14\n")
                   .arg(scale, 4)
                   .arg(sizes.objects, 8)
                   .arg(sizes.subObjects, 11)
                   .arg(sizes.pgns, 5)
                   .arg(sizes.spns, 6)
                   .arg(sizes.canIds, 7)
                   .arg(sizes.elements, 9)
                   .arg(buildMs, 9)
                   .arg(cacheMs, 9)
                   .arg(projectMs, 11)
                   .arg(canopenMs, 11)
                   .arg(j1939Ms, 9)
                   .arg(rawCanMs, 10)
                   .arg(errors, 7);
        out.flush();
        // Errors are reported but do not stop the remaining scales or change the exit code, which
        // is 1 only when a database cannot be created.
        if (errors != 0)
            std::fprintf(stderr, "scale %d: %d errors, %d messages (the synthetic project should be clean)\n", scale,
                         errors, messages);
    }
    return 0;
}
