// Writes the built-in reference tables of the PGN import dialog:
//   make_pgntables <folder>
// writes <folder>/j1939.pxap and <folder>/nmea2000.pxap (run by hand; the
// program compiles in tests/fixtures/pgntables). Each is a project whose
// line 0 holds parameter groups with their parameters. The groups, names
// and numbers are made up for this tool and its tests: a few J1939-style
// groups (one above 65535, one receive group, one with a parameter
// without data type, which the dialog leaves out) and a few NMEA 2000-style
// groups, all above 65535.
#include "edition.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// The name is converted with fromLatin1, so it has to stay within Latin-1. A datatype of 0 stands
// for a parameter without a type.
struct Parameter
{
    quint32 number;
    const char* name;
    quint16 datatype;
};

// The order of the parameters matters, since writeTable derives their positions from it. The cycle
// is in milliseconds.
struct Group
{
    quint32 pgn;
    quint8 direction;
    const char* name;
    quint8 priority;
    quint16 cycle;
    QList<Parameter> parameters;
};

const quint8 Tx = ObjectDataBase::DirectionTransmit;
const quint8 Rx = ObjectDataBase::DirectionReceive;

const QList<Group> kJ1939 = {
    {61443, Tx, "Engine load group", 3, 50, {{91, "Pedal position", 5}, {92, "Load at speed", 5}}},
    {61444, Tx, "Engine speed group", 3, 20,
     {{899, "Torque mode", 102}, {512, "Demand torque", 5}, {190, "Engine speed", 6}}},
    {65100, Tx, "Group with an untyped parameter", 6, 1000, {{4000, "Untyped value", 0}, {4001, "Typed value", 5}}},
    {65226, Tx, "Active trouble codes group", 6, 1000, {{1213, "Warning lamp", 100}, {1215, "Stop lamp", 100}}},
    {65262, Tx, "Temperature group", 6, 1000, {{110, "Coolant temperature", 5}, {174, "Fuel temperature", 5}}},
    {65265, Tx, "Vehicle speed group", 6, 100,
     {{69, "Two speed axle", 100}, {70, "Parking brake", 100}, {1633, "Cruise pause", 100}, {84, "Vehicle speed", 6}}},
    {65270, Tx, "Inlet conditions group", 6, 500, {{102, "Boost pressure", 5}, {105, "Manifold temperature", 5}}},
    {126720, Tx, "Proprietary fast packet group", 7, 0, {{1, "Manufacturer code", 6}, {2, "Payload", 7}}},
    {65000, Rx, "Receive-only group", 6, 100, {{5000, "Remote value", 5}}},
};

// Parameter numbers start again at 1 in each group, so they identify a parameter only together
// with the group number.
const QList<Group> kNmea2000 = {
    {127488, Tx, "Engine rapid group", 2, 100,
     {{1, "Engine instance", 5}, {2, "Engine speed", 6}, {3, "Boost pressure", 6}}},
    {129025, Tx, "Position rapid group", 2, 100, {{1, "Latitude", 7}, {2, "Longitude", 7}}},
    {130306, Tx, "Wind group", 2, 100, {{1, "Sequence", 5}, {2, "Wind speed", 6}, {3, "Wind angle", 6}}},
};

// Once a step fails, ok stays false and the && chains skip the later adds and the save. The error
// is printed with the path, and the caller gets false.
bool writeTable(const QString& path, const QList<Group>& groups)
{
    // Clears the table of an earlier run first. The result is ignored, because on a first run
    // there is no file to remove.
    QFile::remove(path);
    ObjectDataBase db;
    ObjectDataBase::NODE_DATA_T node;
    node.outputpath = QStringLiteral("./");
    bool ok = db.createNewDataBase() && db.addNode(0, node)
              && db.setLineType(0, LineType::J1939);
    for (const Group& group : groups) {
        ObjectDataBase::PGN record;
        record.name = QString::fromLatin1(group.name);
        record.number = group.pgn;
        record.direction = group.direction;
        record.priority = group.priority;
        record.cycletime_ms = group.cycle;
        record.mappingcount = quint16(group.parameters.size());
        ok = ok && db.addPGN(0, group.pgn, record);
        // Positions count from 0 in list order. For group 61444, with a mappingcount of 3, Torque
        // mode gets 0, Demand torque 1 and Engine speed 2.
        quint8 pos = 0;
        for (const Parameter& parameter : group.parameters) {
            ObjectDataBase::SPN spn;
            spn.pos = pos++;
            spn.name = QString::fromLatin1(parameter.name);
            spn.datatype = parameter.datatype;
            spn.pgnnumber = group.pgn;
            spn.direction = group.direction;
            spn.spnnumber = parameter.number;
            ok = ok && db.addSPN(0, group.pgn, group.direction, parameter.number, spn);
        }
        // Runs once per group, after its last parameter has been added.
        db.updateSPNPositions(0, group.direction, group.pgn, true);
    }
    ok = ok && db.saveDatabase(path);
    if (!ok)
        std::fprintf(stderr, "make_pgntables: %s: %s\n", qPrintable(path), qPrintable(db.getLastError()));
    return ok;
}

} // namespace

// Returns 0 when both tables are written, 1 when the folder or a table cannot be made and 2 for a
// wrong number of arguments.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Edition, version and organisation are set before writeTable creates the first database.
    EditionInfo::select(Edition::J1939);
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pgntables <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath also makes missing parent folders, so a nested path works in one call.
    if (!folder.exists() && !QDir().mkpath(folder.absolutePath())) {
        std::fprintf(stderr, "make_pgntables: cannot make %s\n", argv[1]);
        return 1;
    }
    // If the first table fails, the second is not attempted.
    const bool ok = writeTable(folder.absoluteFilePath(QStringLiteral("j1939.pxap")), kJ1939)
                    && writeTable(folder.absoluteFilePath(QStringLiteral("nmea2000.pxap")), kNmea2000);
    return ok ? 0 : 1;
}
