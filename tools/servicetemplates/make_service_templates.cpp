// Writes the template projects that sit in "data" beside the GUI program:
//   make_service_templates <folder>
// <folder>/objects.data: the communication objects the service masks copy
// onto a line; <folder>/mt.data: the project a new CANopen project starts
// from. Both hold their objects on line 0.
#include "objectdatabase.h"
#include "projectoptions.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// The numbers go unchanged into the datatype fields of the database, so they are part of the
// written template and must not be renumbered.
enum Type : quint16 { U8 = 5, U16 = 6, U32 = 7 };

// One row for a sub-index. The tables fill it by position, so reordering or inserting a field
// shifts the meaning of the existing rows. The fields with defaults come last, which lets a row
// stop after its value.
struct SubSpec
{
    // The sub-index itself, not the position in the list, so a row may skip numbers: 0x1400 goes
    // from 3 to 5 and no sub-index 4 is added.
    quint8 sub;
    const char* name;
    quint16 type;
    const char* access;
    // Kept as text and never evaluated here: "$NODEID+0x80" reaches the database as written, and
    // numbers keep their decimal or hexadecimal spelling.
    const char* value;
    // A row that sets the last field must spell out both limits, even when they equal these
    // defaults, as in {..., "0", "0", 1}.
    const char* low = "0";
    const char* high = "0";
    quint8 implementation = 0;
};

// An object and its sub-indices. A plain variable also needs a row, for sub-index 0, because
// addObjects() takes the type of the object from it.
struct ObjectSpec
{
    quint16 index;
    const char* name;
    CANopen::ObjectCode code;
    // Must not be empty for a variable: addObjects() calls first() on it without a check.
    QList<SubSpec> subs;
};

// Name of sub-index 0 in objects with several entries. Its value is the highest sub-index, not the
// number of rows: 0x1800 has "6" although only 1, 2, 3, 5 and 6 follow.
const char* const kCount = "Highest sub-index supported";

// Entries of arrays and mapping objects carry "$s" for their sub-index.
const QList<ObjectSpec> kServiceObjects = {
    {0x1005, "COB-ID SYNC message", CANopen::Variable, {{0, "COB-ID SYNC message", U32, "rw", "0x00000080"}}},
    {0x1006, "Communication cycle period", CANopen::Variable,
     {{0, "Communication cycle period", U32, "rw", "1000000"}}},
    {0x1007, "Synchronous window length", CANopen::Variable,
     {{0, "Synchronous window length", U32, "rw", "0x00000000"}}},
    {0x100C, "Guard time", CANopen::Variable, {{0, "Guard time", U16, "rw", "0"}}},
    {0x100D, "Life time factor", CANopen::Variable, {{0, "Life time factor", U8, "rw", "0"}}},
    {0x1012, "COB-ID time stamp object", CANopen::Variable,
     {{0, "COB-ID time stamp object", U32, "rw", "0x80000100"}}},
    {0x1014, "COB-ID EMCY", CANopen::Variable, {{0, "COB-ID EMCY", U32, "rw", "$NODEID+0x80"}}},
    {0x1015, "Inhibit time EMCY", CANopen::Variable, {{0, "Inhibit time EMCY", U16, "rw", "0x0"}}},
    {0x1016, "Consumer heartbeat time", CANopen::Array,
     {{0, kCount, U8, "const", "1", "0", "127", 1}, {1, "Consumer heartbeat time $s", U32, "rw", "0x10000"}}},
    {0x1019, "Synchronous counter overflow value", CANopen::Variable,
     {{0, "Synchronous counter overflow value", U8, "rw", "0"}}},
    {0x1028, "Emergency consumer object", CANopen::Array,
     {{0, kCount, U8, "const", "1", "0", "127", 1}, {1, "Emergency consumer $s", U32, "rw", "0"}}},
    {0x102A, "NMT inhibit time", CANopen::Variable, {{0, "NMT inhibit time", U16, "rw", "0"}}},
    {0x1280, "SDO client parameter", CANopen::Record,
     {{0, kCount, U8, "const", "3", "0", "0", 1},
      {1, "COB-ID client to server", U32, "rw", "0x80000000"},
      {2, "COB-ID server to client", U32, "rw", "0x80000000"},
      {3, "Node-ID of the SDO server", U8, "rw", "", "1", "127"}}},
    {0x1300, "Global fail-safe command parameter", CANopen::Variable,
     {{0, "Global fail-safe command parameter", U8, "rw", ""}}},
    {0x1301, "SRDO communication parameter", CANopen::Record,
     {{0, kCount, U8, "ro", "6", "0", "0", 1},
      {1, "Information direction", U8, "rw", ""},
      {2, "Refresh time / SCT", U16, "rw", ""},
      {3, "SRVT", U8, "rw", ""},
      {4, "Transmission type", U8, "rw", ""},
      {5, "COB-ID 1", U32, "rw", ""},
      {6, "COB-ID 2", U32, "rw", ""}}},
    {0x1381, "SRDO mapping parameter", CANopen::Array,
     {{0, kCount, U8, "const", "4", "0", "0", 1},
      {1, "Mapping entry $s (plain data)", U32, "const", "0x0000", "0", "0", 1},
      {2, "Mapping entry $s (inverted data)", U32, "const", "0x0000", "0", "0", 1},
      {3, "Mapping entry $s (plain data)", U32, "const", "0x0000", "0", "0", 1},
      {4, "Mapping entry $s (inverted data)", U32, "const", "0x0000", "0", "0", 1}}},
    {0x13FE, "Configuration valid", CANopen::Variable, {{0, "Configuration valid", U8, "rw", ""}}},
    {0x13FF, "Safety configuration signature", CANopen::Array,
     {{0, kCount, U8, "ro", "1", "0", "0", 1}, {1, "SRDO$s Signature", U16, "rw", ""}}},
    {0x1400, "RPDO communication parameter", CANopen::Record,
     {{0, kCount, U8, "ro", "5", "0", "0", 1},
      {1, "COB-ID used by RPDO", U32, "rw", "$NODEID+0x200"},
      {2, "Transmission type", U8, "rw", "254"},
      {3, "Inhibit time", U16, "rw", "0x0000"},
      {5, "Event timer", U16, "rw", "0"}}},
    {0x1600, "RPDO mapping parameter", CANopen::Record,
     {{0, "Number of mapped application objects in PDO", U8, "rw", "1"},
      {1, "Application object $s", U32, "rw", "0x0000"}}},
    {0x1800, "TPDO communication parameter", CANopen::Record,
     {{0, kCount, U8, "ro", "6", "0", "0", 1},
      {1, "COB-ID used by TPDO", U32, "rw", "$NODEID+0x180"},
      {2, "Transmission type", U8, "rw", "254"},
      {3, "Inhibit time", U16, "rw", "0x0000"},
      {5, "Event timer", U16, "rw", "0"},
      {6, "SYNC start value", U8, "rw", "0"}}},
    {0x1A00, "TPDO mapping parameter", CANopen::Record,
     {{0, "Number of mapped application objects in PDO", U8, "rw", "1"},
      {1, "Application object $s", U32, "rw", "0x0000"}}},
};

// Goes into mt.data only. When an entry is added to a record here, the value of its sub-index 0
// has to be raised by hand, since nothing derives it from the rows: 0x1018 has "4" for the entries
// 1 to 4.
const QList<ObjectSpec> kNewProjectObjects = {
    {0x1000, "Device type", CANopen::Variable, {{0, "Device type", U32, "ro", "0x00000000", "0", "0", 1}}},
    {0x1001, "Error register", CANopen::Variable, {{0, "Error register", U8, "ro", "0"}}},
    {0x1017, "Producer heartbeat time", CANopen::Variable, {{0, "Producer heartbeat time", U16, "rw", "0"}}},
    {0x1018, "Identity object", CANopen::Record,
     {{0, kCount, U8, "const", "4", "0", "0", 1},
      {1, "Vendor-ID", U32, "ro", "0x00000000", "0", "0", 1},
      {2, "Product code", U32, "ro", "0x00000000", "0", "0", 1},
      {3, "Revision number", U32, "ro", "0x00000000", "0", "0", 1},
      {4, "Serial number", U32, "ro", "0x00000000", "0", "0", 1}}},
    {0x1200, "SDO server parameter", CANopen::Record,
     {{0, kCount, U8, "const", "2", "0", "0", 1},
      {1, "COB-ID client to server", U32, "ro", "$NODEID+0x600", "0", "0", 1},
      {2, "COB-ID server to client", U32, "ro", "$NODEID+0x580", "0", "0", 1}}},
};

bool addObjects(ObjectDataBase& db, const QList<ObjectSpec>& objects)
{
    for (const ObjectSpec& object : objects) {
        ObjectDataBase::INDEX_DATA_T record;
        record.name = QString::fromLatin1(object.name);
        record.objecttype = object.code;
        // A variable takes the type of its first row, so 0x1017 gets 6 from U16. Arrays and
        // records get 7 whatever their entries hold: 0x1301 does too, although its first row is
        // U8.
        record.datatype = object.code == CANopen::Variable ? object.subs.first().type : 7;
        // The object goes in before its sub-indices, which are added under the same line and
        // index.
        if (!db.addIndex(0, object.index, record))
            return false;
        for (const SubSpec& spec : object.subs) {
            // Made anew for each row, so nothing carries over from the previous one and fields not
            // set below keep the defaults of the type.
            Sub sub;
            sub.name = QString::fromLatin1(spec.name);
            sub.datatype = spec.type;
            sub.accesstype = QString::fromLatin1(spec.access);
            sub.defaultvalue = QString::fromLatin1(spec.value);
            sub.lowlimit = QString::fromLatin1(spec.low);
            sub.uplimit = QString::fromLatin1(spec.high);
            sub.implementation = spec.implementation;
            if (!db.addSubIndex(0, object.index, spec.sub, sub))
                return false;
        }
    }
    return true;
}

// lineType: "1" a CANopen line; "0" a line of no protocol, which every
// edition of the program opens. A new project gets the settings of one.
bool writeTemplate(const QString& path, const QString& lineType, const QList<ObjectSpec>& objects,
                   bool newProject = false)
{
    // Local to the call, so the objects of one template cannot end up in the other.
    ObjectDataBase db;
    ObjectDataBase::NODE_DATA_T node;
    node.outputpath = QStringLiteral("./");
    // The order matters: the database is created first, then node 0, then the setting and the
    // objects of that line. The first failure skips the rest, so no later database call comes
    // between it and getLastError() below.
    bool ok = db.createNewDataBase() && db.addNode(0, node)
        && db.setGeneralSetting(QStringLiteral("line0type"), lineType) && addObjects(db, objects);
    // Has to come before saving, or the settings would be missing from the file.
    if (ok && newProject)
        ProjectOptions::writeNewProjectSettings(&db);
    // Nothing is saved after an earlier failure.
    ok = ok && db.saveDatabase(path);
    if (!ok)
        std::fprintf(stderr, "make_service_templates: %s: %s\n", qPrintable(path), qPrintable(db.getLastError()));
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // Takes argc by reference and may remove arguments Qt handles itself, so the count is checked
    // only afterwards.
    QCoreApplication application(argc, argv);
    // These values hold for the whole process and are set before any database is created, so code
    // called from writeTemplate() sees them.
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    // Exit code 2 means wrong usage, 1 a folder or template that could not be written, 0 success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_service_templates <folder>\n");
        return 2;
    }
    // argv is in the local 8-bit encoding. A relative folder counts from the current working
    // directory.
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates missing parent folders too and also succeeds when the folder already exists, so the
    // tool can be run again on the same one.
    if (!QDir().mkpath(folder.absolutePath())) {
        std::fprintf(stderr, "make_service_templates: cannot create %s\n", argv[1]);
        return 1;
    }
    // If objects.data fails, mt.data is not attempted. If only mt.data fails, objects.data stays
    // on disk although the exit code is 1.
    const bool ok = writeTemplate(folder.absoluteFilePath(QStringLiteral("objects.data")), QStringLiteral("0"),
                                  kServiceObjects)
        && writeTemplate(folder.absoluteFilePath(QStringLiteral("mt.data")), QStringLiteral("1"), kNewProjectObjects,
                         true);
    return ok ? 0 : 1;
}
