// Builds the example projects through the project database:
//   make_example <path> [j1939|mixed]
// j1939 (the default): an engine controller on one J1939 line with
// parameter groups in both directions, SPNs of several sizes and types,
// variables of the application and variables the generated code manages
// itself. mixed: the same controller on line 0 and a raw CAN line 1 with
// standard and extended identifiers in both directions.

#include "objectdatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <cstdio>

namespace {

// The two direction values as quint8, the type of the direction fields below, so that a table row
// can open with its direction.
constexpr quint8 Tx = ObjectDataBase::DirectionTransmit;
constexpr quint8 Rx = ObjectDataBase::DirectionReceive;

// One row of a group's signal list. It holds neither a position nor a bit offset: main() derives
// both from the order of the rows, so moving a row moves that signal and those after it in the
// payload.
struct Signal
{
    quint32 spn;
    const char* name;
    // Use a code that bitsOf() lists, or give the width in bitsize. An unlisted code with bitsize
    // 0 takes no bits, and the next signal would start at the same bit.
    quint16 type;      // data type code
    const char* var;   // nullptr: managed by the generated code
    // Zero for types of fixed width, whose size comes from bitsOf(). The vehicle identification
    // number gives 136, which is 17 characters of 8 bits.
    quint16 bitsize;   // strings only
};

struct Group
{
    quint8 direction;
    quint32 pgn;
    const char* name;
    // Milliseconds, stored as they are in cycletime_ms; several rows carry 0.
    quint16 cycleTime;
    quint8 priority;
    // The trailing underscore keeps the name clear of Qt's "signals" keyword, which is a macro.
    // The order of the list is the order in the payload.
    QList<Signal> signals_;
};

// Rows are packed without gaps, so an unused stretch in a payload needs a row of its own. The list
// is const, which also lets the range loop in main() walk it without detaching the shared data.
const QList<Group> kGroups {
    { Tx, 61444, "Electronic Engine Controller 1", 20, 3, {
          { 899, "Engine Torque Mode", 102, nullptr, 0 },
          { 4154, "Actual Engine Percent Torque Fractional", 102, nullptr, 0 },
          { 512, "Driver's Demand Engine Percent Torque", 5, "driverDemandTorque", 0 },
          { 513, "Actual Engine Percent Torque", 5, "actualTorque", 0 },
          { 190, "Engine Speed", 6, "engineSpeed", 0 },
          { 1483, "Source Address of Controlling Device", 5, nullptr, 0 },
          { 1675, "Engine Starter Mode", 102, nullptr, 0 },
          { 2432, "Engine Demand Percent Torque", 5, "demandTorque", 0 } } },
    { Tx, 65262, "Engine Temperature 1", 1000, 6, {
          { 110, "Engine Coolant Temperature", 5, "coolantTemp", 0 },
          { 174, "Engine Fuel Temperature 1", 5, nullptr, 0 },
          { 175, "Engine Oil Temperature 1", 6, "oilTemp", 0 },
          { 176, "Engine Turbocharger Oil Temperature", 6, nullptr, 0 },
          { 52, "Engine Intercooler Temperature", 5, nullptr, 0 },
          { 1134, "Engine Intercooler Thermostat Opening", 5, nullptr, 0 } } },
    { Tx, 65263, "Engine Fluid Level/Pressure 1", 500, 6, {
          { 94, "Engine Fuel Delivery Pressure", 5, "fuelPressure", 0 },
          { 22, "Engine Extended Crankcase Blow-by Pressure", 5, nullptr, 0 },
          { 98, "Engine Oil Level", 5, nullptr, 0 },
          { 100, "Engine Oil Pressure", 5, "oilPressure", 0 },
          { 101, "Engine Crankcase Pressure", 6, nullptr, 0 },
          { 109, "Engine Coolant Pressure", 5, nullptr, 0 },
          { 111, "Engine Coolant Level", 5, "coolantLevel", 0 } } },
    { Tx, 65253, "Engine Hours, Revolutions", 0, 6, {
          { 247, "Engine Total Hours of Operation", 7, "engineHours", 0 },
          { 249, "Engine Total Revolutions", 7, nullptr, 0 } } },
    { Tx, 65260, "Vehicle Identification", 0, 6, {
          { 237, "Vehicle Identification Number", 121, "vin", 136 } } },
    { Rx, 65265, "Cruise Control/Vehicle Speed 1", 100, 6, {
          { 69, "Two Speed Axle Switch", 100, nullptr, 0 },
          { 70, "Parking Brake Switch", 100, "parkingBrake", 0 },
          { 1633, "Cruise Control Pause Switch", 100, nullptr, 0 },
          { 84, "Wheel-Based Vehicle Speed", 6, "vehicleSpeed", 0 },
          { 595, "Cruise Control Active", 100, "cruiseActive", 0 },
          { 597, "Brake Switch", 100, "brakeSwitch", 0 },
          { 86, "Cruise Control Set Speed", 5, nullptr, 0 } } },
    { Rx, 61443, "Electronic Engine Controller 2", 50, 3, {
          { 558, "Accelerator Pedal 1 Low Idle Switch", 100, nullptr, 0 },
          { 559, "Accelerator Pedal Kickdown Switch", 100, nullptr, 0 },
          { 1437, "Road Speed Limit Status", 100, nullptr, 0 },
          { 2970, "Accelerator Pedal 2 Low Idle Switch", 100, nullptr, 0 },
          { 91, "Accelerator Pedal Position 1", 5, "pedalPosition", 0 },
          { 92, "Engine Percent Load At Current Speed", 5, nullptr, 0 },
          { 974, "Remote Accelerator Pedal Position", 5, nullptr, 0 } } },
    { Rx, 65217, "High Resolution Vehicle Distance", 1000, 6, {
          { 917, "High Resolution Total Vehicle Distance", 7, "totalDistance", 0 },
          { 918, "High Resolution Trip Distance", 7, nullptr, 0 } } },
    { Rx, 65248, "Vehicle Distance", 100, 6, {
          { 244, "Trip Distance", 7, nullptr, 0 },
          { 245, "Total Vehicle Distance", 7, "vehicleDistance", 0 } } },
};

// One data element of a raw CAN message. Unlike Signal it has no field for a width, so its type
// has to be one of the codes with a fixed size in bitsOf().
struct Element
{
    const char* name;
    quint16 type;
    const char* var;   // nullptr: managed by the generated code
    const char* defaultValue;
};

struct Identifier
{
    quint8 direction;
    // The flag lies just above the 29 bits of an extended identifier (bits 0 to 28) and so never
    // changes the identifier itself: 0x18FF5001 is stored as 0x38FF5001.
    quint32 id;        // bit 29 set: an extended identifier
    const char* name;
    quint16 cycleTime;
    QList<Element> elements;
};

// Read for the mixed project only. Offsets follow from the order here too: the elements of "Valve
// status" are 16, 16 and 8 bits wide and start at bits 0, 16 and 32.
const QList<Identifier> kIdentifiers {
    { Tx, 0x181, "Valve status", 100, {
          { "Valve position", 6, "valvePosition", "0" },
          { "Valve current", 3, nullptr, "-5" },
          { "Valve state", 5, nullptr, "1" } } },
    { Tx, 0x20000000u | 0x18FF5001u, "Pump diagnostics", 500, {
          { "Pump hours", 7, "pumpHours", "0" },
          { "Pump temperature", 2, nullptr, "-40" } } },
    { Rx, 0x201, "Valve command", 0, {
          { "Valve setpoint", 6, "valveSetpoint", "0" },
          { "Valve enable", 5, nullptr, "0" } } },
    { Rx, 0x20000000u | 0x18EF0050u, "Pump command", 1000, {
          { "Pump speed", 6, nullptr, "0" } } },
};

// Bits of the example's data types.
quint16 bitsOf(const Signal& signal)
{
    switch (signal.type) {
    case 2: case 5: return 8;
    case 3: case 6: return 16;
    case 4: case 7: return 32;
    case 100: return 2;
    case 102: return 4;
    // Types without a fixed size, such as the string type 121, take the width given in their row.
    default: return signal.bitsize;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("ozl.*.debug=false"));
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    // The second argument is read only when there are exactly two. With any other count the
    // default kind stands in, and the count check below decides whether that is an error.
    const QString kind = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("j1939");
    if ((argc != 2 && argc != 3) || (kind != QLatin1String("j1939") && kind != QLatin1String("mixed"))) {
        std::fprintf(stderr, "usage: make_example <project.pxap> [j1939|mixed]\n");
        return 2;
    }
    const bool mixed = kind == QLatin1String("mixed");
    // A relative path is resolved against the current directory, so that the line printed at the
    // end names the full path.
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();

    ObjectDataBase db;
    // From here on every database call is chained behind ok. After the first failure the remaining
    // calls are skipped, though the loops still run to their end.
    bool ok = db.createNewDataBase();
    ObjectDataBase::NODE_DATA_T node;
    node.name = QStringLiteral("Engine ECU");
    ok = ok && db.addNode(0, node);

    const QList<QPair<const char*, const char*>> general {
        { "line0type", "2" },
        { "init_static_variables", "1" },
        { "new_init_structure", "1" },
        { "use_core_headers", "V4" },
        { "receivebuffersize", "20" },
        { "transmitbuffersize", "10" },
        { "co_timer_interval", "10000" },
    };
    for (const auto& [item, value] : general)
        ok = ok && db.setGeneralSetting(QString::fromLatin1(item), QString::fromLatin1(value));
    const QList<QPair<const char*, const char*>> j1939 {
        { "startaddress", "0x00" },
        { "identitynumber", "0x1234" },
        { "manufacturercode", "0x155" },
        { "ecuinstance", "0" },
        { "functioninstance", "0" },
        { "function", "0" },
        { "vehiclesystem", "0" },
        { "vehicleinstance", "0" },
        { "industrygroup", "1" },
        { "addresscapable", "1" },
        { "bamsupport", "1" },
    };
    for (const auto& [item, value] : j1939)
        ok = ok && db.setJ1939Setting(QString::fromLatin1(item), QString::fromLatin1(value));

    // The group is added before its signals, which refer to it by number and direction.
    for (const Group& group : kGroups) {
        ObjectDataBase::PGN pgn;
        pgn.name = QString::fromUtf8(group.name);
        pgn.number = group.pgn;
        pgn.direction = group.direction;
        pgn.priority = group.priority;
        pgn.cycletime_ms = group.cycleTime;
        // Has to equal the number of addSPN() calls that follow for this group; both come from the
        // same list.
        pgn.mappingcount = quint16(group.signals_.size());
        ok = ok && db.addPGN(0, group.pgn, pgn);
        // Bit offset and position start anew in each group. The position is raised before use, so
        // the first signal gets 1.
        quint16 bit = 0;
        quint8 position = 0;
        for (const Signal& signal : group.signals_) {
            ObjectDataBase::SPN spn;
            spn.pos = ++position;
            spn.name = QString::fromUtf8(signal.name);
            spn.datatype = signal.type;
            spn.pgnnumber = group.pgn;
            spn.direction = group.direction;
            spn.spnnumber = signal.spn;
            // A row with a variable name gives 2 and that name, a row with nullptr gives 0 and an
            // empty name. The two fields have to change together.
            spn.implementation = signal.var ? 2 : 0;
            spn.varname = signal.var ? QString::fromLatin1(signal.var) : QString();
            spn.bitsize = signal.bitsize;
            spn.bitposition = bit;
            // Advanced only after the offset was stored. In the first group the widths 4, 4, 8, 8,
            // 16, 8, 4 and 8 give the offsets 0, 4, 8, 16, 24, 40, 48 and 52, so "Engine Speed"
            // starts at bit 24.
            bit = quint16(bit + bitsOf(signal));
            ok = ok && db.addSPN(0, group.pgn, group.direction, signal.spn, spn);
        }
    }
    if (mixed) {
        ObjectDataBase::NODE_DATA_T valves;
        valves.name = QStringLiteral("Valve block");
        ok = ok && db.addNode(1, valves) && db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("4"));
        for (const Identifier& identifier : kIdentifiers) {
            ObjectDataBase::CANID record;
            record.id = identifier.id;
            record.name = QString::fromUtf8(identifier.name);
            record.direction = identifier.direction;
            record.cycletime_ms = identifier.cycleTime;
            record.mappingcount = quint16(identifier.elements.size());
            ok = ok && db.addCANID(1, identifier.id, record);
            quint16 bit = 0;
            quint32 number = 0;
            for (const Element& e : identifier.elements) {
                ObjectDataBase::DataElement element;
                // The counter is raised here and read again in the next statement, so this
                // assignment has to stay first. Position and number then agree and start at 1.
                element.pos = quint8(++number);
                element.number = number;
                element.name = QString::fromUtf8(e.name);
                element.datatype = e.type;
                element.canid = identifier.id;
                element.direction = identifier.direction;
                element.implementation = e.var ? 2 : 0;
                element.varname = e.var ? QString::fromLatin1(e.var) : QString();
                element.defaultvalue = QString::fromLatin1(e.defaultValue);
                element.bitpos = bit;
                // A temporary Signal lets bitsOf() serve the elements as well. Only its type
                // counts; the bitsize of 0 would be returned for a code the switch does not list.
                bit = quint16(bit + bitsOf(Signal { 0, e.name, e.type, e.var, 0 }));
                ok = ok && db.addDataElement(1, identifier.id, identifier.direction, number, element);
            }
        }
    }
    // Reached with ok still true only if every earlier step succeeded, so a half-filled project is
    // never saved.
    ok = ok && db.saveDatabase(path);
    if (!ok) {
        std::fprintf(stderr, "make_example: the project could not be written: %s\n", qPrintable(db.getLastError()));
        // Exit code 1 stands for a failed build or save, 2 for wrong arguments.
        return 1;
    }
    // Printed on success only, while the messages above go to stderr, so a calling script can take
    // the path from standard output.
    std::printf("%s\n", qPrintable(path));
    return 0;
}
