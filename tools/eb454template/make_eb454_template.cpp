// Writes the template project of the EnergyBus configurator:
//   make_eb454_template <file>
// Line 0 holds every object a CiA 454 configuration may need. Each object's
// device class tells whom it serves: "" every device, "act" active devices,
// a kind key ("bat", "ebc", ...) one kind, "rpdo" the receive PDO pattern,
// "nmt" the controller's network objects. Objects from 0x5FFF on marked
// per-device (fwsupported) hold sub-index 0 and the pattern at sub-index 1
// for one sub-object per virtual device. Every sub-object carries the wizard
// source 454.
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// Data type codes as CANopen numbers them for UNSIGNED8, UNSIGNED16 and UNSIGNED32. They go into
// the database unchanged, so the values must not be renumbered.
enum Type : quint16 { U8 = 5, U16 = 6, U32 = 7 };

constexpr quint16 kWizard = 454;
const char* const kHighest = "Highest sub-index supported";

// One sub-index of an object in the tables below. The tables fill it by position, so the order of
// the members is part of their format; the two members with defaults come last and can be left
// out. The pointers are not owned: they must stay valid until writeObjects() has turned them into
// QStrings, which string literals do.
struct EntrySpec
{
    quint8 sub;
    const char* name;
    quint16 type;
    const char* access;
    const char* value;
    const char* varname = "";
    PDOMapping::PDOMappingType mapping = PDOMapping::NotMappable;
};

struct ObjectSpec
{
    quint16 index;
    const char* deviceClass;
    const char* name;
    CANopen::ObjectCode code;
    QList<EntrySpec> subs;
    bool perDevice = false;
};

// A per-device object: sub-index 0 and the pattern of one device.
ObjectSpec perDevice(quint16 index, const char* deviceClass, const char* name, const char* entry, quint16 type,
                     const char* access, const char* varname, PDOMapping::PDOMappingType mapping = PDOMapping::TPDO)
{
    // Sub-index 0 holds the highest sub-index, 1, as only the pattern exists so far. The
    // placeholders $s in the entry name and $z in the variable name are stored as text and not
    // replaced here. As $z stands for the sub-index minus one, sub-index 1 belongs to array
    // element 0. The last argument sets perDevice; objects written out by hand in the tables leave
    // it false.
    return {index, deviceClass, name, CANopen::Array,
            {{0, kHighest, U8, "ro", "1"}, {1, entry, type, access, "0", varname, mapping}}, true};
}

ObjectSpec variable(quint16 index, const char* deviceClass, const char* name, quint16 type, const char* access,
                    const char* value)
{
    // The name serves both the object and its sub-index 0. Without a variable name and mapping
    // argument the defaults apply, so objects made here are not PDO-mappable.
    return {index, deviceClass, name, CANopen::Variable, {{0, name, type, access, value}}};
}

// A transmit PDO: communication parameter at 0x1800 + t, mapping at 0x1A00 + t.
QList<ObjectSpec> tpdo(quint16 t, const char* deviceClass, const char* name, const char* cobId,
                       const QList<const char*>& entries)
{
    // t is the PDO number minus one: TPDO 10 has t = 0x09 and gets 0x1809 and 0x1A09. Sub-index 4
    // is left out on purpose of the layout, as CANopen reserves it; sub-index 0 therefore says 6,
    // the highest sub-index, and not the number of entries. The cast is needed because the sum is
    // an int, which braces do not narrow.
    ObjectSpec communication{quint16(0x1800 + t),
                             deviceClass,
                             name,
                             CANopen::Record,
                             {{0, kHighest, U8, "ro", "6"},
                              {1, "COB-ID used by TPDO", U32, "rw", cobId},
                              {2, "Transmission type", U8, "rw", "254"},
                              {3, "Inhibit time", U16, "rw", "0"},
                              {5, "Event timer", U16, "rw", "100"},
                              {6, "SYNC start value", U8, "rw", "0"}}};
    ObjectSpec mapping{quint16(0x1A00 + t), deviceClass, name, CANopen::Record,
                       {{0, "Number of mapped application objects in PDO", U8, "rw", "0"}}};
    // Replaces the count "0" set above by the number of entries. The value is only a pointer, so
    // it is picked from literals; a number formatted here would need storage that outlives this
    // function. The choice goes up to "3", so a list may hold at most three entries.
    mapping.subs[0].value = entries.isEmpty() ? "0" : entries.size() == 1 ? "1" : entries.size() == 2 ? "2" : "3";
    // Mapping entries start at sub-index 1, behind the count, and follow the order of the list,
    // which is also the order of the values in the PDO.
    quint8 sub = 1;
    for (const char* entry : entries)
        mapping.subs.append({sub++, "Application object $s", U32, "rw", entry});
    // Both objects carry the same device class, so a selection by class takes them together.
    return {communication, mapping};
}

// The objects every device has.
QList<ObjectSpec> commonObjects()
{
    // Values are kept as text in the form they should have in the project. $NODEID stays in the
    // COB-IDs, so they hold for whatever node-ID is chosen later. The device type 0x1c6 is 454 in
    // decimal, the number of the profile. 0x5FFF and 0x600E exist once per device and are plain
    // variables among the per-device objects.
    return {
        variable(0x1000, "", "Device type", U32, "ro", "0x000001c6"),
        variable(0x1001, "", "Error register", U8, "ro", "0"),
        {0x1003, "", "Pre-defined error field", CANopen::Array,
         {{0, "Number of errors", U8, "rw", "0"}, {1, "Standard error field $s", U32, "ro", "0"}}},
        variable(0x1005, "", "COB-ID SYNC message", U32, "rw", "0x00000080"),
        variable(0x1006, "", "Communication cycle period", U32, "rw", "0"),
        variable(0x1007, "", "Synchronous window length", U32, "rw", "0"),
        variable(0x1014, "", "COB-ID EMCY", U32, "ro", "$NODEID+0x80"),
        variable(0x1015, "", "Inhibit time EMCY", U16, "rw", "0"),
        {0x1016, "", "Consumer heartbeat time", CANopen::Array,
         {{0, kHighest, U8, "ro", "2"},
          {1, "Consumer heartbeat time $s", U32, "rw", "0x0"},
          {2, "Consumer heartbeat time $s", U32, "rw", "0x0"}}},
        variable(0x1017, "", "Producer heartbeat time", U16, "rw", "300"),
        {0x1018, "", "Identity object", CANopen::Record,
         {{0, kHighest, U8, "ro", "4"},
          {1, "Vendor-ID", U32, "ro", "0x00000000"},
          {2, "Product code", U32, "ro", "0x00000000"},
          {3, "Revision number", U32, "ro", "0x00000000"},
          {4, "Serial number", U32, "ro", "0x00000000"}}},
        {0x1029, "", "Error behavior", CANopen::Array,
         {{0, kHighest, U8, "ro", "1"}, {1, "Communication error", U8, "rw", "0"}}},
        {0x1200, "", "SDO server parameter", CANopen::Record,
         {{0, kHighest, U8, "ro", "2"},
          {1, "COB-ID client to server", U32, "ro", "$NODEID+0x600"},
          {2, "COB-ID server to client", U32, "ro", "$NODEID+0x580"}}},
        {0x1F51, "", "Program control", CANopen::Array,
         {{0, kHighest, U8, "ro", "1"}, {1, "Program control $s", U8, "rw", "0"}}},
        variable(0x5FFF, "", "EnergyBus configuration version", U32, "ro", "0x00000001"),
        perDevice(0x6000, "", "Supported virtual device", "Virtual device type $s", U32, "ro", "eb_vdev_type[$z]",
                  PDOMapping::NotMappable),
        perDevice(0x6001, "", "Virtual device state", "Virtual device state $s", U8, "rw", "eb_vdev_state[$z]"),
        perDevice(0x6002, "", "Virtual device command", "Virtual device command $s", U8, "rw", "eb_vdev_command[$z]"),
        perDevice(0x6003, "", "Virtual device error", "Virtual device error $s", U16, "ro", "eb_vdev_error[$z]"),
        perDevice(0x6008, "", "Virtual device security state", "Security state $s", U8, "rw",
                  "eb_vdev_security[$z]"),
        perDevice(0x600D, "", "Virtual device heartbeat", "Heartbeat $s", U16, "rw", "eb_vdev_heartbeat[$z]",
                  PDOMapping::NotMappable),
        variable(0x600E, "", "Network state", U8, "ro", "0"),
        perDevice(0x6042, "", "Nominal voltage", "Nominal voltage $s", U16, "ro", "eb_nominal_voltage[$z]"),
        perDevice(0x6064, "", "Manufacturer name", "Manufacturer name $s", U32, "ro", "eb_manufacturer[$z]",
                  PDOMapping::NotMappable),
        perDevice(0x6065, "", "Product name", "Product name $s", U32, "ro", "eb_product[$z]",
                  PDOMapping::NotMappable),
        perDevice(0x6066, "", "Hardware version", "Hardware version $s", U32, "ro", "eb_hw_version[$z]",
                  PDOMapping::NotMappable),
        perDevice(0x6067, "", "Software version", "Software version $s", U32, "ro", "eb_sw_version[$z]",
                  PDOMapping::NotMappable),
    };
}

// The objects of active devices and of the device kinds.
QList<ObjectSpec> kindObjects()
{
    // The device class in the second column decides who gets an object, so moving a line between
    // the groups changes nothing, but changing its key does. The default 0x80000000 sets bit 31 of
    // a COB-ID, which CANopen reads as not valid: the emergency consumer and the SDO client stay
    // off until configured. The motor objects are written out because they are records with
    // differing sub-indexes or fixed names; they use element 0 of their variables directly instead
    // of $z and are not marked per-device.
    QList<ObjectSpec> objects = {
        // Active devices.
        variable(0x6005, "act", "Power management", U8, "rw", "0"),
        perDevice(0x6020, "act", "Voltage set point", "Voltage set point $s", U16, "rw", "eb_voltage_set[$z]"),
        perDevice(0x6022, "act", "Current limit", "Current limit $s", U16, "rw", "eb_current_limit[$z]"),
        perDevice(0x6023, "act", "Power limit", "Power limit $s", U16, "rw", "eb_power_limit[$z]"),
        perDevice(0x6024, "act", "Actual voltage", "Actual voltage $s", U16, "rw", "eb_voltage[$z]"),
        perDevice(0x6025, "act", "Actual current", "Actual current $s", U16, "rw", "eb_current[$z]"),
        perDevice(0x6026, "act", "Actual power", "Actual power $s", U16, "ro", "eb_power[$z]"),
        perDevice(0x6027, "act", "Temperature", "Temperature $s", U16, "ro", "eb_temperature[$z]"),
        perDevice(0x603E, "act", "Minimum voltage", "Minimum voltage $s", U16, "rw", "eb_voltage_min[$z]"),
        perDevice(0x6040, "act", "Maximum voltage", "Maximum voltage $s", U16, "rw", "eb_voltage_max[$z]"),
        perDevice(0x6046, "act", "Maximum charge current", "Maximum charge current $s", U16, "rw",
                  "eb_charge_max[$z]"),
        perDevice(0x604A, "act", "Maximum discharge current", "Maximum discharge current $s", U16, "rw",
                  "eb_discharge_max[$z]"),
        perDevice(0x604B, "act", "Regeneration current", "Regeneration current $s", U16, "rw", "eb_regen[$z]"),

        // Batteries.
        perDevice(0x6100, "bat", "Type of battery", "Type of battery $s", U8, "ro", "eb_bat_type[$z]"),
        perDevice(0x6102, "bat", "Battery capacity", "Battery capacity $s", U16, "ro", "eb_bat_capacity[$z]"),
        perDevice(0x6105, "bat", "Battery request", "Battery request $s", U8, "rw", "eb_bat_request[$z]"),
        perDevice(0x6120, "bat", "State of charge", "State of charge $s", U8, "ro", "eb_bat_soc[$z]"),
        perDevice(0x6121, "bat", "State of health", "State of health $s", U8, "ro", "eb_bat_soh[$z]"),
        perDevice(0x6126, "bat", "Remaining capacity", "Remaining capacity $s", U16, "ro", "eb_bat_remaining[$z]"),
        perDevice(0x6127, "bat", "Full charge capacity", "Full charge capacity $s", U16, "ro", "eb_bat_full[$z]"),
        perDevice(0x6160, "bat", "Charge request", "Charge request $s", U8, "rw", "eb_bat_charge_req[$z]"),
        perDevice(0x6162, "bat", "Cycle count", "Cycle count $s", U16, "ro", "eb_bat_cycles[$z]"),
        perDevice(0x6164, "bat", "Discharge request", "Discharge request $s", U8, "rw", "eb_bat_discharge_req[$z]"),
        perDevice(0x6176, "bat", "Battery status", "Battery status $s", U8, "ro", "eb_bat_status[$z]"),

        // The controller.
        {0x1028, "ebc", "Emergency consumer object", CANopen::Array,
         {{0, kHighest, U8, "ro", "1"}, {1, "Emergency consumer $s", U32, "rw", "0x80000000"}}},
        {0x1280, "ebc", "SDO client parameter", CANopen::Record,
         {{0, kHighest, U8, "ro", "3"},
          {1, "COB-ID client to server", U32, "rw", "0x80000000"},
          {2, "COB-ID server to client", U32, "rw", "0x80000000"},
          {3, "Node-ID of the SDO server", U8, "rw", "1"}}},
        perDevice(0x6080, "ebc", "Network device state", "Network device state $s", U8, "ro", "eb_net_state[$z]"),
        perDevice(0x6081, "ebc", "Network device address", "Network device address $s", U8, "ro",
                  "eb_net_address[$z]"),

        // Motor controllers: one set of objects per unit, " 1 " in the names.
        {0x62E8, "mcu", "Motor 1 control", CANopen::Record,
         {{0, kHighest, U8, "ro", "5"},
          {1, "Motor 1 control mode", U8, "rw", "0", "eb_mcu[0].mode", PDOMapping::TPDO},
          {2, "Motor 1 torque request", U16, "rw", "0", "eb_mcu[0].torque", PDOMapping::TPDO},
          {3, "Motor 1 speed", U16, "ro", "0", "eb_mcu[0].speed", PDOMapping::TPDO},
          {4, "Motor 1 assist level", U8, "rw", "0", "eb_mcu[0].assist", PDOMapping::TPDO},
          {5, "Motor 1 limit", U16, "rw", "0", "eb_mcu[0].limit", PDOMapping::TPDO}}},
        {0x62F9, "mcu", "Motor 1 status", CANopen::Record,
         {{0, kHighest, U8, "ro", "1"}, {1, "Motor 1 status word", U16, "ro", "0", "eb_mcu_status[0]"}}},
        {0x62FD, "mcu", "Motor 1 odometer", CANopen::Record,
         {{0, kHighest, U8, "ro", "1"}, {1, "Motor 1 distance", U32, "ro", "0", "eb_mcu_distance[0]"}}},

        // Security.
        perDevice(0x6310, "sec", "Security function", "Security function $s", U8, "ro", "eb_sec_function[$z]"),
        perDevice(0x6311, "sec", "Security request", "Security request $s", U8, "rw", "eb_sec_request[$z]"),
        perDevice(0x6312, "sec", "Security response", "Security response $s", U32, "ro", "eb_sec_response[$z]"),
        perDevice(0x6315, "sec", "Security key state", "Security key state $s", U8, "ro", "eb_sec_key[$z]"),
        perDevice(0x6316, "sec", "Security lock", "Security lock $s", U8, "rw", "eb_sec_lock[$z]"),
        variable(0x6317, "sec", "Security configuration", U8, "rw", "0"),
        perDevice(0x6320, "sec", "Security challenge", "Security challenge $s", U32, "rw", "eb_sec_challenge[$z]"),
        perDevice(0x6321, "sec", "Security token", "Security token $s", U32, "ro", "eb_sec_token[$z]"),

        // Voltage converters.
        perDevice(0x60A0, "vc", "Converter mode", "Converter mode $s", U8, "rw", "eb_vc_mode[$z]"),
    };
    // Three parallel arrays describe the charger objects: object name, entry name and variable.
    // Position i in all of them belongs to index 0x60F0 + i, so an insertion in the middle shifts
    // the indexes behind it, and the PDO mappings in pdoObjects() that name 0x60F0 and 0x60F1
    // would then point at other values.
    const char* const charger[] = {"Charger output voltage", "Charger output current", "Charger input voltage",
                                   "Charger input current",  "Charger state",          "Charger error",
                                   "Charger temperature",    "Charger power",          "Charger time",
                                   "Charger profile",        "Charger limit"};
    static const char* const chargerEntries[] = {
        "Charger output voltage $s", "Charger output current $s", "Charger input voltage $s",
        "Charger input current $s",  "Charger state $s",          "Charger error $s",
        "Charger temperature $s",    "Charger power $s",          "Charger time $s",
        "Charger profile $s",        "Charger limit $s"};
    static const char* const chargerVars[] = {"eb_chg_out_u[$z]", "eb_chg_out_i[$z]", "eb_chg_in_u[$z]",
                                              "eb_chg_in_i[$z]",  "eb_chg_state[$z]", "eb_chg_error[$z]",
                                              "eb_chg_temp[$z]",  "eb_chg_power[$z]", "eb_chg_time[$z]",
                                              "eb_chg_profile[$z]", "eb_chg_limit[$z]"};
    // The bound must match the length of the three arrays. The last pass, i = 10, makes 0x60FA,
    // the charger limit.
    for (int i = 0; i < 11; ++i)
        objects.append(perDevice(quint16(0x60F0 + i), "vc", charger[i], chargerEntries[i], U16, "rw", chargerVars[i]));
    // Outside the loop because it is read-only and its index does not follow on from 0x60FA.
    objects.append(perDevice(0x60FC, "vc", "Charger capability", "Charger capability $s", U16, "ro",
                             "eb_chg_capability[$z]"));
    return objects;
}

// The receive PDO pattern and the transmit PDOs of the kinds; their mapping
// entries point at sub-index 1.
QList<ObjectSpec> pdoObjects()
{
    QList<ObjectSpec> objects;
    // One pattern for receive PDOs, switched off by its defaults: bit 31 of the COB-ID marks it as
    // not valid, and the mapping below has a count of 0. As with the transmit PDOs, sub-index 4 is
    // missing and sub-index 0 gives the highest sub-index, 5.
    objects.append({0x1400, "rpdo", "RPDO communication parameter", CANopen::Record,
                    {{0, kHighest, U8, "ro", "5"},
                     {1, "COB-ID used by RPDO", U32, "rw", "0x80000000"},
                     {2, "Transmission type", U8, "rw", "254"},
                     {3, "Inhibit time", U16, "rw", "0"},
                     {5, "Event timer", U16, "rw", "0"}}});
    // Sub-index 1 exists although the count is 0: it is the pattern for the entries, with $s in
    // its name for the sub-index.
    objects.append({0x1600, "rpdo", "RPDO mapping parameter", CANopen::Record,
                    {{0, "Number of mapped application objects in PDO", U8, "rw", "0"},
                     {1, "Application object $s", U32, "rw", "0x00000000"}}});

    // A mapping entry packs index, sub-index and length in bits: 0x60800108 is object 0x6080,
    // sub-index 1, 8 bits. The length has to agree with the type in the object tables, 08 for U8
    // and 10 for U16, and the target must be declared mappable there. Changing a type or index
    // above means changing the entry here.
    objects += tpdo(0x00, "ebc", "TPDO 1: Network state", "0x181", {"0x60800108"});
    objects += tpdo(0x7F, "ebc", "TPDO 128: Network addresses", "0x1ff", {"0x60810108"});
    objects += tpdo(0x01, "vc", "TPDO 2: Converter state", "0x182", {"0x60a00108", "0x60f00110"});
    objects += tpdo(0x80, "vc", "TPDO 129: Charger output", "0x282", {"0x60f10110"});
    // The second entry, 0x62e80210, is sub-index 2 of 0x62E8 with 0x10 = 16 bits, the torque
    // request. This record has several values, so its entries do not all point at sub-index 1.
    objects += tpdo(0x09, "mcu", "TPDO 10: Motor control", "0x18a", {"0x62e80108", "0x62e80210"});
    objects += tpdo(0x88, "mcu", "TPDO 137: Motor speed", "0x28a", {"0x62e80310"});
    // The offset no longer fits in eight bits, hence the quint16 parameter: 0x107 is 263, which
    // gives TPDO 264 at 0x1907 and 0x1B07.
    objects += tpdo(0x107, "mcu", "TPDO 264: Motor limit", "0x38a", {"0x62e80510"});
    // The kinds lmd, manua, hmi and manup have no objects of their own in kindObjects(). Their
    // PDOs map objects of the common class, or, as with 0x6024 in the next line, of the class act,
    // so these have to be present for the mapping to have a target.
    objects += tpdo(0x0D, "lmd", "TPDO 14: Load state", "0x18e", {"0x60010108"});
    objects += tpdo(0x8C, "lmd", "TPDO 141: Load values", "0x28e", {"0x60240110"});
    objects += tpdo(0x11, "bat", "TPDO 18: Battery state", "0x192", {"0x61200108", "0x61210108"});
    objects += tpdo(0x90, "bat", "TPDO 145: Battery capacity", "0x292", {"0x61260110", "0x61270110"});
    objects += tpdo(0x10F, "bat", "TPDO 272: Battery status", "0x392", {"0x61760108"});
    objects += tpdo(0x21, "manua", "TPDO 34: Manufacturer state", "0x1a2", {"0x60010108"});
    objects += tpdo(0x3F, "hmi", "TPDO 64: Display state", "0x1c0", {"0x60010108"});
    objects += tpdo(0x47, "sec", "TPDO 72: Security state", "0x1c8", {"0x63100108"});
    objects += tpdo(0x55, "manup", "TPDO 86: Manufacturer data", "0x1d6", {"0x60030110"});
    return objects;
}

// The controller's network objects, copied by index.
QList<ObjectSpec> networkObjects()
{
    QList<ObjectSpec> objects;
    objects.append({0x1F80, "nmt", "NMT startup", CANopen::Variable, {{0, "NMT startup", U32, "rw", "0x00000001"}}});
    // The order follows sub-indexes 1 to 4 of the identity object 0x1018: vendor, product,
    // revision, serial number. The loop gives them 0x1F85 to 0x1F88, so the order must not change.
    const char* const identities[] = {"Device vendor-ID list", "Device product code list",
                                      "Device revision number list", "Device serial number list"};
    static const char* const identityEntries[] = {"Vendor-ID of node $s", "Product code of node $s",
                                                  "Revision number of node $s", "Serial number of node $s"};
    // Sub-index 1 is the pattern for a node, but perDevice stays false, because these lists count
    // network nodes and not virtual devices.
    for (int i = 0; i < 4; ++i)
        objects.append({quint16(0x1F85 + i), "nmt", identities[i], CANopen::Array,
                        {{0, kHighest, U8, "ro", "1"}, {1, identityEntries[i], U32, "rw", "0x00000000"}}});
    return objects;
}

QList<ObjectSpec> templateObjects()
{
    // The lists are joined as they are and not sorted by index. An index may occur only once
    // across all four, as writeObjects() adds an object for each element and does not merge.
    return commonObjects() + kindObjects() + pdoObjects() + networkObjects();
}

bool writeObjects(ObjectDataBase& db, const QList<ObjectSpec>& objects)
{
    for (const ObjectSpec& object : objects) {
        ObjectDataBase::INDEX_DATA_T record;
        record.name = QString::fromLatin1(object.name);
        record.objecttype = object.code;
        // A variable takes the type of its only entry, so the error register 0x1001 gets 5. Arrays
        // and records get 7, the code of U32, whatever their entries are; the true types stand at
        // the sub-indexes.
        record.datatype = object.code == CANopen::Variable ? object.subs.first().type : 7;
        record.device_class = QString::fromLatin1(object.deviceClass);
        record.fwsupported = object.perDevice;
        // The object has to exist before its sub-indexes are added to it below.
        if (!db.addIndex(0, object.index, record))
            return false;
        // implementation becomes 1 only for a read-only sub-index 0 of an array or record. 0x1018
        // meets this; the writable counts of 0x1003 and of the PDO mappings do not, nor does a
        // variable such as 0x1001, whose sub-index 0 is the value itself.
        for (const EntrySpec& spec : object.subs) {
            Sub sub;
            sub.name = QString::fromLatin1(spec.name);
            sub.datatype = spec.type;
            sub.accesstype = QString::fromLatin1(spec.access);
            sub.defaultvalue = QString::fromLatin1(spec.value);
            sub.varname = QString::fromLatin1(spec.varname);
            sub.pdomapping = PDOMapping(spec.mapping);
            // Counts that nobody writes are constants of the stack.
            sub.implementation = spec.sub == 0 && object.code != CANopen::Variable && sub.accesstype == "ro" ? 1 : 0;
            sub.wizardsource = kWizard;
            if (!db.addSubIndex(0, object.index, spec.sub, sub))
                return false;
        }
    }
    return true;
}

} // namespace

// Exit codes: 0 when the project was written, 1 when a database step failed, 2 for a wrong call.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("EnergyBus Quorrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    // argc counts the program name as well, so 2 means exactly one file argument.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_eb454_template <file>\n");
        return 2;
    }
    // Made absolute so that the error message below names the full place of the file, whatever
    // directory the tool was started in.
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    ObjectDataBase db;
    ObjectDataBase::NODE_DATA_T node;
    node.outputpath = QStringLiteral("./");
    const bool ok = db.createNewDataBase() && db.addNode(0, node)
        && db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")) && writeObjects(db, templateObjects())
        && db.saveDatabase(path);
    if (!ok) {
        std::fprintf(stderr, "make_eb454_template: %s: %s\n", qPrintable(path), qPrintable(db.getLastError()));
        return 1;
    }
    return 0;
}
