/*
 * Writes object databases to EDS files in a temporary directory and checks the results as raw
 * text, through the program's own readers and through a strict Python script. Much of the work
 * goes through generate(), which fills a new database with fillProject() and runs one
 * EDSGenerator; other tests build a small database of their own or import an EDS first. The _data
 * functions hold the expected values, so a change to fillProject() shifts numbers in roundTrip,
 * sections, objectLists, variants and pythonReader together. The tests share the temporary
 * directory, but each writes to folder names of its own.
 */
#include "docsfixture.h"
#include "edsimporter.h"
#include "edsparser.h"
#include "eds/edsgenerator.h"
#include "generatormainhandler.h"
#include "generatorregistry.h"
#include "objectdatabase.h"
#include "outputhandlerbase.h"
#include "testfixtures.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

// The EDS writer: its text read back by the EDS parser, the key sections,
// the file variants of EDS names and CAN FD, and an unwritable target.
class TestEdsGenerator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests through these slots: a name ending in _data fills the table for the
    // slot without that ending, and initTestCase runs before the rest. A new test needs its slot
    // declared here, or it is not run.
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void sections_data();
    void sections();
    void deviceInfoOfTheFile_data();
    void deviceInfoOfTheFile();
    void fragments_data();
    void fragments();
    void objectLists_data();
    void objectLists();
    void variants_data();
    void variants();
    void deviceTypeArray_data();
    void deviceTypeArray();
    void dataType_data();
    void dataType();
    void groupMessaging_data();
    void groupMessaging();
    void commentLines_data();
    void commentLines();
    void commentSection_data();
    void commentSection();
    void emptyLine();
    void hostileTexts();
    void realFiles_data();
    void realFiles();
    void pythonReader();
    void registeredFamily();
    void generationRun_data();
    void generationRun();
    void unwritableTarget();

private:
    // Writes the EDS of the fixture project; empty on failure.
    QString generate(const QString& folderName, const QString& edsName = QString(), bool canFd = false,
                     bool classical = false, bool multiLine = false);
    // Root of the folders the tests write to; it is deleted with its content when the test object
    // is destroyed, so a failed run leaves no files to look at.
    QTemporaryDir mDir;
};

namespace {

using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// A negative sub stores the item on the index itself, otherwise on that sub-index. fillProject()
// passes -1 for 0x2300, which ties the whole object to an EDS name, but 2 and 3 for single
// sub-indexes of 0x2200.
bool setMeta(ObjectDataBase& db, quint16 index, int sub, const QString& key, const QString& value)
{
    const QMap<QString, QString> meta { { key, value } };
    return sub < 0 ? db.saveIndexMetaData(0, index, meta) : db.saveSubIndexMetaData(0, index, quint8(sub), meta);
}

// The docs fixture plus objects for the special keys: bit fields, the
// "eds_datatype" and "eds_define" items, object flags, default-value modes,
// CAN FD objects and PDO objects (one with group messaging).
bool fillProject(ObjectDataBase& db)
{
    using docsfixture::addObject;
    using docsfixture::sub;
    // The shared docs fixture supplies objects that the tables expect but that are not added
    // below: 0x1000, 0x1018, 0x2000, 0x2001 and 0x6000. A change to that fixture therefore changes
    // the expected lists and counts here as well.
    if (!db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")) || !docsfixture::fillCanopen(db, 0, false))
        return false;

    // Covers three conversions at once: the bit-field type 103 is written as type 5, the default
    // loses its "|x" and comes out as 0x1234, and refusing both read (2) and write (1) gives
    // ObjFlags 3.
    Sub bits = sub("Bits", 103, "rw", "|x0x1234", QStringLiteral("three bits"));
    bits.refuseread = true;
    bits.refusewrite = true;
    bits.pdomapping = PDOMapping(PDOMapping::TPDO);
    // With writedefaulttoeds 0 the stored 7 gets no DefaultValue key. Refusing read alone gives
    // ObjFlags 2, and the "eds_datatype" item set below replaces the 5 that type 103 would
    // otherwise give with 7.
    Sub typed = sub("Typed", 103, "ro", "7");
    typed.refuseread = true;
    typed.writedefaulttoeds = 0;
    // The counterpart of the previous object: writedefaulttoeds 2 outweighs defaultineds being
    // false, so the 9 is written. Refusing write alone gives ObjFlags 1, and an RPDO mapping makes
    // the object mappable just as a TPDO mapping does.
    Sub always = sub("Always", 5, "rww", "9");
    always.defaultineds = false;
    always.writedefaulttoeds = 2;
    always.refusewrite = true;
    always.pdomapping = PDOMapping(PDOMapping::RPDO);

    // The chain stops at the first store that fails, so true means the project is complete.
    // Several values are odd on purpose of the tables: 0x2200 stores 9 in sub-index 0 although its
    // highest sub-index is 3, 0x1400 stores 2 although it ends at 1, and 0x1600 holds 0xFE to turn
    // group messaging on. Among the settings, empty texts, "yes" and "1u" stand where a number is
    // expected. The metadata must follow the addObject() call of its object, as it is saved to an
    // existing index or sub-index.
    return addObject(db, 0, 0x1030, QStringLiteral("FD one"), CANopen::Variable, 7, QString(), { sub("FD one", 7, "ro", "1") })
        && addObject(db, 0, 0x1032, QStringLiteral("FD two"), CANopen::Variable, 7, QString(), { sub("FD two", 7, "ro", "2") })
        && addObject(db, 0, 0x1400, QStringLiteral("RPDO1 communication"), CANopen::Record, 0x20, QString(),
                     { sub("Number", 5, "ro", "2"), sub("COB-ID", 7, "rw", "$NODEID+0x200") })
        && addObject(db, 0, 0x1600, QStringLiteral("RPDO1 mapping"), CANopen::Record, 0x21, QString(),
                     { sub("Number", 5, "rw", "0xFE") })
        && addObject(db, 0, 0x1800, QStringLiteral("TPDO1 communication"), CANopen::Record, 0x20, QString(),
                     { sub("Number", 5, "ro", "2") })
        && addObject(db, 0, 0x2100, QStringLiteral("Bits"), CANopen::Variable, 103, QString(), { bits })
        && addObject(db, 0, 0x2101, QStringLiteral("Typed"), CANopen::Variable, 103, QString(), { typed })
        && setMeta(db, 0x2101, 0, QStringLiteral("eds_datatype"), QStringLiteral("0x0007"))
        && addObject(db, 0, 0x2102, QStringLiteral("Always"), CANopen::Variable, 5, QString(), { always })
        && addObject(db, 0, 0x2200, QStringLiteral("Rec"), CANopen::Record, 0x40, QString(),
                     { sub("Highest", 5, "ro", "9"), sub("A", 5, "rw", "1"), sub("B", 5, "rw", "2"), sub("C", 5, "rw", "3") })
        && setMeta(db, 0x2200, 3, QStringLiteral("eds_define"), QStringLiteral("X"))
        && setMeta(db, 0x2200, 2, QStringLiteral("eds_define"), QStringLiteral("Y"))
        && addObject(db, 0, 0x2300, QStringLiteral("Only X"), CANopen::Variable, 5, QString(), { sub("Only X", 5, "ro", "4") })
        && setMeta(db, 0x2300, -1, QStringLiteral("eds_define"), QStringLiteral("X"))
        && addObject(db, 0, 0xD000, QStringLiteral("High"), CANopen::Variable, 5, QString(), { sub("High", 5, "ro", "5") })
        && db.setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("Acme"))
        && db.setDescriptionSetting(QStringLiteral("ProductName"), QStringLiteral("Box"))
        && db.setDescriptionSetting(QStringLiteral("FileVersion"), QStringLiteral("3"))
        && db.setDescriptionSetting(QStringLiteral("FileRevision"), QString())
        && db.setDescriptionSetting(QStringLiteral("BaudRate_250"), QStringLiteral("1"))
        && db.setDescriptionSetting(QStringLiteral("BaudRate_1000"), QString())
        && db.setDescriptionSetting(QStringLiteral("Dummy0001"), QString())
        && db.setDescriptionSetting(QStringLiteral("Dummy0007"), QString())
        && db.setDescriptionSetting(QStringLiteral("LSS_Supported"), QStringLiteral("1"))
        && db.setDescriptionSetting(QStringLiteral("Dummy0002"), QStringLiteral("1"))
        && db.setDescriptionSetting(QStringLiteral("Dummy0003"), QStringLiteral("yes"))
        && db.setDescriptionSetting(QStringLiteral("BaudRate_500"), QStringLiteral("1u"))
        && db.setDescriptionSetting(QStringLiteral("AdditionalSections"), QStringLiteral("[Extra]\nKey=Value"));
}

// Output handler for generationRun(): it keeps the messages of the driver as plain strings, in the
// order they arrive, so that the test can search them after the run.
class Collector : public OutputHandlerBase
{
public:
    void appendLogging(QVariant message) override { messages << message.toString(); }
    QString getLogging() override { return messages.join(QLatin1Char('\n')); }
    QStringList messages;
};

// Reads an EDS as strict readers do: Python's configparser in strict mode
// (no duplicate sections or keys), the CiA 306 structure (every listed
// object has its section, every object section is listed once,
// SupportedObjects counts the list, SubNumber the sub-sections), and every
// key that holds a number parses as one, the values of numeric objects
// (with "$NODEID" taken out) included. Prints the number of sections;
// fails naming the first fault.
const char kStrictReader[] =
    "import configparser, re, sys\n"
    "c = configparser.ConfigParser(strict=True, interpolation=None)\n"
    "c.optionxform = str\n"
    "c.read(sys.argv[1], encoding='utf-8')\n"
    "listed = set()\n"
    "def number(s, k, v):\n"
    "    try:\n"
    "        int(v, 0)\n"
    "    except ValueError:\n"
    "        sys.exit('[%s] %s=%r is no number' % (s, k, v))\n"
    "fixed = {'FileInfo': ('FileVersion', 'FileRevision'),\n"
    "         'DeviceInfo': ('VendorNumber', 'ProductNumber', 'RevisionNumber', 'Granularity', 'NrOfRXPDO',\n"
    "                        'NrOfTXPDO', 'SimpleBootUpSlave', 'SimpleBootUpMaster', 'LSS_Supported',\n"
    "                        'DynamicChannelsSupported', 'GroupMessaging', 'CompactPDO'),\n"
    "         'Comments': ('Lines',)}\n"
    "for s in c.sections():\n"
    "    for k, v in c[s].items():\n"
    "        if k in fixed.get(s, ()) or (s == 'DeviceInfo' and k.startswith('BaudRate_')) or s == 'DummyUsage':\n"
    "            number(s, k, v)\n"
    "    if s in ('MandatoryObjects', 'OptionalObjects', 'ManufacturerObjects'):\n"
    "        for k, v in c[s].items():\n"
    "            number(s, k, v)\n"
    "        n = int(c[s]['SupportedObjects'], 0)\n"
    "        if len(c[s]) - 1 != n:\n"
    "            sys.exit('[%s] SupportedObjects=%d, entries %d' % (s, n, len(c[s]) - 1))\n"
    "        for i in range(1, n + 1):\n"
    "            o = '%04x' % int(c[s][str(i)], 0)\n"
    "            if o not in c and o.upper() not in c:\n"
    "                sys.exit('[%s] lists %s, which has no section' % (s, o))\n"
    "            if o in listed:\n"
    "                sys.exit('%s listed twice' % o)\n"
    "            listed.add(o)\n"
    "    if re.fullmatch('[0-9A-Fa-f]{4}(sub[0-9A-Fa-f]+)?', s):\n"
    "        o = c[s]\n"
    "        for k in ('ObjectType', 'SubNumber', 'DataType', 'PDOMapping', 'ObjFlags', 'CompactSubObj'):\n"
    "            if k in o: number(s, k, o[k])\n"
    "        t = int(o.get('DataType', '0'), 0)\n"
    "        for k in ('DefaultValue', 'LowLimit', 'HighLimit'):\n"
    "            if k not in o: continue\n"
    "            v = o[k].replace(' ', '').upper()\n"
    "            if t in (8, 0x11):\n"
    "                float(v)\n"
    "            elif t in range(1, 8) or t in range(0x10, 0x1C) and t != 0x11:\n"
    "                v = re.sub(r'\\+?\\$NODEID\\+?', '', v)\n"
    "                number(s, k, v or '0')\n"
    "objects = [s.lower() for s in c.sections() if re.fullmatch('[0-9A-Fa-f]{4}', s)]\n"
    "for o in objects:\n"
    "    if o not in listed:\n"
    "        sys.exit('[%s] is in no object list' % o)\n"
    "    subs = [s for s in c.sections() if s.lower().startswith(o + 'sub')]\n"
    "    if int(c[o].get('SubNumber', '0'), 0) != len(subs):\n"
    "        sys.exit('[%s] SubNumber=%s, sub-sections %d' % (o, c[o].get('SubNumber'), len(subs)))\n"
    "print(len(c.sections()))\n";

// Shared by the tests that need a database filled from a file. False covers both a setup step that
// was refused, in which case there is nothing to wait for, and an import that ran but did not
// succeed.
bool importEds(ObjectDataBase& db, const QString& path)
{
    EDSImporter importer;
    if (!importer.setDatabase(&db) || !importer.setFile(path) || !importer.start())
        return false;
    // succeeded() is asked only after wait() has returned, so callers get the outcome of the
    // finished import and may read db at once.
    importer.wait();
    return importer.succeeded();
}

// Every object and sub-object of line 0 with what an EDS carries of it:
// names, types, access, default values and limits. `asWritten` gives
// sub-index 0 of an ARRAY or RECORD from 0x2000 on the highest sub-index the
// object has, as the writer does.
QStringList dumpObjects(ObjectDataBase& db, bool asWritten = false)
{
    QStringList lines;
    for (const quint16 index : db.getIndices(0, 0, 0xFFFF)) {
        ObjectDataBase::INDEX_DATA_T object;
        db.getIndexData(0, index, object);
        lines << QStringLiteral("%1 %2 code %3").arg(index, 4, 16, QLatin1Char('0')).arg(object.name).arg(int(object.objecttype));
        const QList<quint8> subs = db.getSubIndices(0, index, 0);
        for (const quint8 s : subs) {
            Sub sub;
            db.getSubIndexData(0, index, s, sub);
            // For example, sub-indexes 0 to 3 with a stored 9 give 3 here. last() is the highest
            // sub-index only as long as getSubIndices() returns them in ascending order; the list
            // cannot be empty inside this loop.
            if (asWritten && index >= 0x2000 && s == 0
                && (object.objecttype == CANopen::Array || object.objecttype == CANopen::Record))
                sub.defaultvalue = QString::number(subs.last());
            // The default value as far as the file carries it, numbers by value.
            const bool written = (sub.writedefaulttoeds == 2 || (sub.writedefaulttoeds == 1 && sub.defaultineds))
                && !sub.defaultvalue.isEmpty();
            // Base 0 lets the prefix decide, so "0x10" and "16" both become 16 and a change of
            // notation alone does not count as a difference. Text that is no number, such as
            // "$NODEID+0x200", and values too large for qlonglong keep their spelling and are
            // compared as text.
            bool number = false;
            const qlonglong value = sub.defaultvalue.toLongLong(&number, 0);
            if (number)
                sub.defaultvalue = QString::number(value);
            // The "-" replaces a default value that the file does not carry. Without it a database
            // that still holds such a value would differ from the one imported from the written
            // file, which cannot know it.
            QString line = QStringLiteral("  %1 %2 type %3 %4 default '%5'")
                               .arg(s)
                               .arg(sub.name)
                               .arg(sub.datatype)
                               .arg(sub.accesstype, written ? sub.defaultvalue : QStringLiteral("-"));
            // Limits count only where limitineds marks them for the EDS; stored limits without
            // that mark are not part of what the file describes.
            if (sub.limitineds)
                line += QStringLiteral(" limits %1..%2").arg(sub.lowlimit, sub.uplimit);
            lines << line;
        }
    }
    return lines;
}

// A failed load does not end the test here: the reason goes to the log and the caller gets the
// object as it is, so look for that warning first when a later comparison fails unexpectedly.
EdsIniFile readIni(const QString& path)
{
    EdsIniFile ini;
    if (!ini.load(path))
        qWarning() << ini.errorString();
    return ini;
}

} // namespace

void TestEdsGenerator::initTestCase()
{
    // Sends QStandardPaths to its test locations, so code that asks it for configuration or data
    // folders stays away from the user's real ones. It has to happen before a test asks for such a
    // path.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
}

// Every call uses a new database and a new generator, so a table row cannot depend on what an
// earlier row left behind. The path returned is the one the generator reports after the run, with
// the suffixes it chose itself, which lets variants() compare the file name instead of assuming
// it.
QString TestEdsGenerator::generate(const QString& folderName, const QString& edsName, bool canFd, bool classical,
                                   bool multiLine)
{
    const QString folder = mDir.filePath(folderName);
    ObjectDataBase db;
    EDSGenerator generator(edsName, canFd, classical);
    // The steps depend on this order: the folder must exist and the database must be filled before
    // the generator runs. mkpath() also succeeds for a folder that already exists, which matters
    // because the rows of one test often share a folder and write the same file again.
    if (!QDir().mkpath(folder) || !db.createNewDataBase() || !fillProject(db)
        || !docsfixture::run(generator, db, folder, 0, multiLine))
        return QString();
    return generator.outputFilePath();
}

void TestEdsGenerator::roundTrip_data()
{
    // Numbers are declared as int because the literals in the rows are int and QFETCH must name
    // exactly the column's type. roundTrip() casts the parser's values to int for a similar
    // reason: QCOMPARE wants the same type on both sides.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sub");
    QTest::addColumn<int>("objectCode");
    // Object codes as in CiA 301: 7 is a variable, 8 an array, 9 a record.
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("defaultValue"); // "-": no DefaultValue key
    QTest::addColumn<QString>("limits");       // "low..high", empty: none
    QTest::addColumn<bool>("mappable");
    QTest::addColumn<int>("objFlags");

    QTest::newRow("device type") << 0x1000 << 0 << 7 << 7 << "ro" << "0x00000191" << "" << false << 0;
    QTest::newRow("identity sub0 keeps value") << 0x1018 << 0 << 9 << 5 << "const" << "1" << "" << false << 0;
    QTest::newRow("identity vendor") << 0x1018 << 1 << 9 << 7 << "ro" << "0x123" << "" << false << 0;
    QTest::newRow("node-id expression") << 0x1400 << 1 << 9 << 7 << "rw" << "$NODEID+0x200" << "" << false << 0;
    // 0x1400 has sub-indexes 0 and 1, yet the stored 2 stays: below 0x2000 the writer does not
    // replace sub-index 0. Compare 0x2200 below, where the stored 9 turns into 3.
    QTest::newRow("comm sub0 keeps value") << 0x1400 << 0 << 9 << 5 << "ro" << "2" << "" << false << 0;
    QTest::newRow("array sub0 highest") << 0x2000 << 0 << 8 << 5 << "ro" << "2" << "" << false << 0;
    QTest::newRow("array mappable") << 0x2000 << 1 << 8 << 6 << "rw" << "0x10" << "" << true << 0;
    // Shows that limits and the default value are independent: this sub-index has LowLimit and
    // HighLimit but no DefaultValue key.
    QTest::newRow("array limits no default") << 0x2000 << 2 << 8 << 6 << "ro" << "-" << "1..100" << false << 0;
    QTest::newRow("u64") << 0x2001 << 0 << 7 << 27 << "rw" << "0x1234567890" << "" << false << 0;
    QTest::newRow("bit field, |x, flags") << 0x2100 << 0 << 7 << 5 << "rw" << "0x1234" << "" << true << 3;
    QTest::newRow("eds_datatype, never") << 0x2101 << 0 << 7 << 7 << "ro" << "-" << "" << false << 2;
    QTest::newRow("always default") << 0x2102 << 0 << 7 << 5 << "rww" << "9" << "" << true << 1;
    // The value is 3 although this file, written without an EDS name, leaves out sub-indexes 2 and
    // 3. Sub-index 0 follows the highest sub-index of the object in the database, not the sections
    // that were written.
    QTest::newRow("record sub0 highest") << 0x2200 << 0 << 9 << 5 << "ro" << "3" << "" << false << 0;
    QTest::newRow("real") << 0x6000 << 0 << 7 << 8 << "rw" << "0.1" << "" << false << 0;
    QTest::newRow("beyond lists") << 0xD000 << 0 << 7 << 5 << "ro" << "5" << "" << false << 0;
}

// Each row writes the project again, parses the file and compares one sub-index. The object code
// is found in the list of indexes, the rest in the sub-index, so both have to be looked up.
void TestEdsGenerator::roundTrip()
{
    QFETCH(int, index);
    QFETCH(int, sub);
    QFETCH(int, objectCode);
    QFETCH(int, dataType);
    QFETCH(QString, access);
    QFETCH(QString, defaultValue);
    QFETCH(QString, limits);
    QFETCH(bool, mappable);
    QFETCH(int, objFlags);

    const QString path = generate(QStringLiteral("roundtrip"));
    QVERIFY(!path.isEmpty());
    EdsParser parser;
    QVERIFY2(parser.LoadEds(path), qPrintable(parser.errorString()));

    bool found = false;
    for (const CANopen::CANopenIndex& object : parser.objects()) {
        if (object.index == index) {
            found = true;
            QCOMPARE(int(object.objectCode), objectCode);
        }
    }
    QVERIFY(found);
    // A plain variable has no sub-section in the file, but the parser gives it as sub-index 0.
    // Variables, arrays and records can therefore share this lookup.
    const QList<CANopenSubindex> subs = parser.subObjects(quint16(index));
    const auto it = std::find_if(subs.begin(), subs.end(), [sub](const CANopenSubindex& s) { return s.subIndex == sub; });
    QVERIFY(it != subs.end());
    QCOMPARE(int(it->dataType), dataType);
    QCOMPARE(it->accessType, access);
    // Whether the key exists is compared before its text, so a missing DefaultValue is not
    // mistaken for an empty one. The limits below are handled the same way.
    QCOMPARE(it->writeDefaultToEds, defaultValue != QLatin1String("-"));
    if (it->writeDefaultToEds)
        QCOMPARE(it->defaultValue.toString(), defaultValue);
    QCOMPARE(it->limitsPresent, !limits.isEmpty());
    if (it->limitsPresent)
        QCOMPARE(it->lowLimit + QStringLiteral("..") + it->highLimit, limits);
    QCOMPARE(it->pdoMappable, mappable);
    QCOMPARE(int(it->objFlags), objFlags);
    // ObjFlags bit 0 refuses write on download, bit 1 read on scan; the fixture's flags come back.
    QCOMPARE(it->refuseWrite, (objFlags & 1) != 0);
    QCOMPARE(it->refuseRead, (objFlags & 2) != 0);
}

// Expected keys of the header sections, for the project of fillProject() written without an EDS
// name and for classical CAN. The null QString() in two rows is not the same as an empty text:
// sections() takes it as a sign that the key must be absent.
void TestEdsGenerator::sections_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("file name") << "FileInfo" << "FileName" << "proj.eds";
    QTest::newRow("file version") << "FileInfo" << "FileVersion" << "3";
    QTest::newRow("file revision empty") << "FileInfo" << "FileRevision" << QString();
    QTest::newRow("eds version") << "FileInfo" << "EDSVersion" << "4.0";
    QTest::newRow("description") << "FileInfo" << "Description" << "EDS";
    QTest::newRow("vendor name") << "DeviceInfo" << "VendorName" << "Acme";
    QTest::newRow("vendor number") << "DeviceInfo" << "VendorNumber" << "0x123";
    QTest::newRow("product name") << "DeviceInfo" << "ProductName" << "Box";
    QTest::newRow("product number missing") << "DeviceInfo" << "ProductNumber" << QString();
    QTest::newRow("baud 250") << "DeviceInfo" << "BaudRate_250" << "1";
    // An empty BaudRate_ or Dummy setting is written as 0, while an empty FileRevision above is
    // left out. In both cases no key that should hold a number ends up with an empty value, which
    // the strict reader would refuse.
    QTest::newRow("baud 1000 empty") << "DeviceInfo" << "BaudRate_1000" << "0";
    // The project has one receive PDO, at 0x1400 with its mapping at 0x1600, and one transmit PDO
    // at 0x1800, hence 1 and 1.
    QTest::newRow("rx pdos") << "DeviceInfo" << "NrOfRXPDO" << "1";
    QTest::newRow("tx pdos") << "DeviceInfo" << "NrOfTXPDO" << "1";
    QTest::newRow("bootup slave") << "DeviceInfo" << "SimpleBootUpSlave" << "1";
    QTest::newRow("bootup master") << "DeviceInfo" << "SimpleBootUpMaster" << "0";
    QTest::newRow("lss") << "DeviceInfo" << "LSS_Supported" << "1";
    QTest::newRow("granularity default") << "DeviceInfo" << "Granularity" << "0";
    QTest::newRow("dynamic channels") << "DeviceInfo" << "DynamicChannelsSupported" << "0";
    // Turned on by the mapping object 0x1600, whose sub-index 0 holds 0xFE, that is 254;
    // groupMessaging() tests the values and indexes around it.
    QTest::newRow("group messaging") << "DeviceInfo" << "GroupMessaging" << "1";
    QTest::newRow("dummy 1") << "DummyUsage" << "Dummy0001" << "0";
    QTest::newRow("dummy 2") << "DummyUsage" << "Dummy0002" << "1";
    QTest::newRow("dummy 7") << "DummyUsage" << "Dummy0007" << "0";
    // 0x2200 has four sub-indexes; number 2 belongs to the EDS name Y and number 3 to X, so a file
    // without a name keeps 0 and 1 and must count 2, not 4.
    QTest::newRow("record sub-number filtered") << "2200" << "SubNumber" << "2";
    // The setting holds "1u": the number is kept and the C suffix is dropped.
    QTest::newRow("baud 500 with a C suffix") << "DeviceInfo" << "BaudRate_500" << "1";
    // The setting holds "yes", which is no number at all, so 0 is written instead of the text.
    QTest::newRow("dummy 3 no number") << "DummyUsage" << "Dummy0003" << "0";
    QTest::newRow("additional sections") << "Extra" << "Key" << "Value";
}

void TestEdsGenerator::sections()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const QString path = generate(QStringLiteral("sections"));
    QVERIFY(!path.isEmpty());
    const EdsIniFile ini = readIni(path);
    // The raw text is needed beside the parsed file, since the exact spelling of a key, the lack
    // of spaces around "=" and the first comment line can be checked only there.
    const QString text = docsfixture::readText(path);
    // A null value: the key is left out (an empty number is no number).
    if (value.isNull()) {
        QVERIFY2(!ini.hasKey(section, key), qPrintable(section + QLatin1Char('/') + key));
        return;
    }
    QVERIFY2(ini.hasKey(section, key), qPrintable(section + QLatin1Char('/') + key));
    QCOMPARE(ini.value(section, key), value);
    // Spelled as given: readers that compare keys exactly find them.
    QVERIFY(text.contains(QLatin1Char('\n') + key + QLatin1Char('=') + value + QLatin1Char('\n')));

    QVERIFY(text.startsWith(QStringLiteral("; EDS file for proj - generated by ")));
    // Times and dates come from the moment of the run, so only their form is checked: two digits,
    // a colon, two digits and AM or PM, such as 09:05AM, and below it dates of two, two and four
    // digits. Rows that expect an absent key have returned before this point.
    for (const char* timeKey : { "CreationTime", "ModificationTime" })
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d[AP]M$")).match(ini.value("FileInfo", timeKey)).hasMatch());
    for (const char* dateKey : { "CreationDate", "ModificationDate" })
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d-\\d{4}$")).match(ini.value("FileInfo", dateKey)).hasMatch());
}

void TestEdsGenerator::deviceInfoOfTheFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // The features and order code the imported file gives, written again.
    QTest::newRow("boot-up slave") << "SimpleBootUpSlave" << "0";
    QTest::newRow("boot-up master") << "SimpleBootUpMaster" << "1";
    QTest::newRow("order code") << "OrderCode" << "SD-2";
    QTest::newRow("LSS") << "LSS_Supported" << "1";
    QTest::newRow("granularity") << "Granularity" << "8";
}

// An EDS imported and written again says what the file said of the device.
void TestEdsGenerator::deviceInfoOfTheFile()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QString source = TestFixtures::own(QStringLiteral("eds/pdo_strings.eds"));
    // Checks the source file itself first. If the fixture ever changes, the row fails here and
    // does not look like a fault of the writer.
    QCOMPARE(readIni(source).value(QStringLiteral("DeviceInfo"), key), value);
    // This database is filled by the import alone, not by fillProject(), so a matching value in
    // the result must have come from the file or from the writer's defaults.
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(importEds(db, source));
    const QString folder = mDir.filePath(QStringLiteral("device_info"));
    QVERIFY(QDir().mkpath(folder));
    EDSGenerator generator;
    QVERIFY(docsfixture::run(generator, db, folder, 0));
    QCOMPARE(readIni(generator.outputFilePath()).value(QStringLiteral("DeviceInfo"), key), value);
}

// Pieces of text that must appear exactly as given, which pins the order of the keys and the place
// of comments; a reader that looks up keys would not notice either.
void TestEdsGenerator::fragments_data()
{
    QTest::addColumn<QString>("fragment");

    // The description follows the keys as ";;" lines, and the blank line that ends the section
    // comes after it.
    QTest::newRow("var description after keys") << "[1000]\nParameterName=Device Type\nObjectType=7\nDataType=7\n"
                                                   "AccessType=ro\nPDOMapping=0\nDefaultValue=0x00000191\n"
                                                   ";;Type of device\n\n";
    // SubNumber=3 counts sub-indexes 0, 1 and 2. The head of an array goes from ObjectType
    // straight to SubNumber, without a data or access type, and the next section header in the
    // fragment proves that nothing comes in between.
    QTest::newRow("array head") << "[2000]\nParameterName=Values\nObjectType=8\nSubNumber=3\n;;An array\n\n[2000sub0]\n";
    QTest::newRow("sub description") << "PDOMapping=1\nDefaultValue=0x10\n;;first value\n\n[2000sub2]\n";
    QTest::newRow("limits") << "PDOMapping=0\nLowLimit=1\nHighLimit=100\n\n[2001]\n";
    // Each line of a description needs its own ";;". Without it the second line would stand in the
    // file as if it were a key.
    QTest::newRow("line break in description") << ";;line one\n;;line two\n";
    QTest::newRow("additional sections at the end") << "[Extra]\nKey=Value\n";
}

void TestEdsGenerator::fragments()
{
    QFETCH(QString, fragment);
    const QString path = generate(QStringLiteral("fragments"));
    QVERIFY(!path.isEmpty());
    const QString text = docsfixture::readText(path);
    QVERIFY2(text.contains(fragment), qPrintable(text));
    // Lines end in a bare line feed, whatever line breaks the texts in the database use.
    QVERIFY(!text.contains(QLatin1Char('\r')));
}

void TestEdsGenerator::objectLists_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("canFd");
    // Written as the SupportedObjects value, a colon and then the entries in order, so one
    // comparison covers count, content and sequence.
    QTest::addColumn<QString>("expected");

    // Only the objects the line has, each in one list; 0x1001 is missing here.
    QTest::newRow("mandatory") << "MandatoryObjects" << false << "2:0x1000,0x1018";
    // 0x2300 is absent because it belongs to the EDS name X and this file has no name.
    QTest::newRow("manufacturer") << "ManufacturerObjects" << false << "6:0x2000,0x2001,0x2100,0x2101,0x2102,0x2200";
    // 0xD000 lies outside the manufacturer range and is listed among the optional objects, as is
    // 0x6000. 0x1030 and 0x1032 are left out here and appear only in the CAN FD row, which makes
    // seven of five.
    QTest::newRow("optional classical") << "OptionalObjects" << false << "5:0x1400,0x1600,0x1800,0x6000,0xd000";
    QTest::newRow("optional fd") << "OptionalObjects" << true << "7:0x1030,0x1032,0x1400,0x1600,0x1800,0x6000,0xd000";
}

void TestEdsGenerator::objectLists()
{
    QFETCH(QString, section);
    QFETCH(bool, canFd);
    QFETCH(QString, expected);

    const QString path = generate(canFd ? QStringLiteral("lists_fd") : QStringLiteral("lists"), QString(), canFd);
    QVERIFY(!path.isEmpty());
    const EdsIniFile ini = readIni(path);
    QStringList entries;
    const int count = ini.value(section, QStringLiteral("SupportedObjects")).toInt();
    // Runs over the numbered keys until one is missing and does not use count as its bound. An
    // entry too many or too few therefore shows up as a mismatch between the two parts of the
    // result.
    for (int i = 1; ini.hasKey(section, QString::number(i)); ++i)
        entries << ini.value(section, QString::number(i));
    QCOMPARE(QStringLiteral("%1:%2").arg(count).arg(entries.join(QLatin1Char(','))), expected);
}

void TestEdsGenerator::variants_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("canFd");
    QTest::addColumn<bool>("classical");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("fdObjects");
    QTest::addColumn<QString>("recordSubs"); // sub-sections of 0x2200 written
    QTest::addColumn<bool>("onlyX");

    // CAN FD on its own changes the objects but not the file name: this row and the next both give
    // proj.eds, and only the second contains 0x1030 and 0x1032.
    QTest::newRow("plain") << "" << false << false << false << "proj.eds" << false << "0,1" << false;
    QTest::newRow("fd") << "" << true << false << false << "proj.eds" << true << "0,1" << false;
    QTest::newRow("classical") << "" << false << true << false << "proj_classical.eds" << false << "0,1" << false;
    // The name X adds what is marked with it, sub-index 3 of 0x2200 and the object 0x2300, to what
    // has no mark. Y in the next row adds sub-index 2 and leaves out both things marked X.
    QTest::newRow("named") << "X" << false << false << false << "proj_X.eds" << false << "0,1,3" << true;
    QTest::newRow("named classical") << "Y" << false << true << false << "proj_Y_classical.eds" << false << "0,1,2" << false;
    QTest::newRow("multi-line") << "" << false << false << true << "proj_0.eds" << false << "0,1" << false;
    QTest::newRow("multi-line classical") << "" << false << true << true << "proj_0_classical.eds" << false << "0,1" << false;
    // Read with the rows above, this gives the order of the name parts: project, line number if
    // there are several lines, EDS name, then "classical".
    QTest::newRow("multi-line named fd") << "X" << true << false << true << "proj_0_X.eds" << true << "0,1,3" << true;
}

void TestEdsGenerator::variants()
{
    QFETCH(QString, name);
    QFETCH(bool, canFd);
    QFETCH(bool, classical);
    QFETCH(bool, multiLine);
    QFETCH(QString, fileName);
    QFETCH(bool, fdObjects);
    QFETCH(QString, recordSubs);
    QFETCH(bool, onlyX);

    // Each row gets a folder named after its tag, such as variant_named_classical. The check below
    // that the folder holds exactly one file would fail if rows shared a folder, since their file
    // names differ.
    const QString folder = QStringLiteral("variant_") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString path = generate(folder, name, canFd, classical, multiLine);
    QCOMPARE(QFileInfo(path).fileName(), fileName);
    QCOMPARE(QDir(mDir.filePath(folder)).entryList(QDir::Files), QStringList { fileName });

    const EdsIniFile ini = readIni(path);
    QCOMPARE(ini.value("FileInfo", "FileName"), fileName);
    QCOMPARE(ini.hasSection("1030"), fdObjects);
    QCOMPARE(ini.hasSection("1032"), fdObjects);
    QCOMPARE(ini.hasSection("2300"), onlyX);
    QStringList subs;
    // 0x2200 has sub-indexes 0 to 3 in the database, so four probes cover the ones that could have
    // been written.
    for (int s = 0; s < 4; ++s) {
        if (ini.hasSection(QStringLiteral("2200sub%1").arg(s)))
            subs << QString::number(s);
    }
    QCOMPARE(subs.join(QLatin1Char(',')), recordSubs);
    QCOMPARE(ini.value("2200", "SubNumber").toInt(), subs.size());
    // Stays 3 in every variant, even where sub-index 3 itself is left out.
    QCOMPARE(ini.value("2200sub0", "DefaultValue"), QStringLiteral("3"));
}

// 0x1000 stored as an array with the real device type in sub-index 1. A classical file flattens it
// to a variable, a CAN FD file keeps the array.
void TestEdsGenerator::deviceTypeArray_data()
{
    QTest::addColumn<bool>("canFd");
    QTest::addColumn<QString>("objectType");
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<bool>("subSections");

    QTest::newRow("classical as VAR") << false << "7" << "7" << false;
    // An array head has no data type of its own, so the lookup gives an empty text; the types
    // stand in the sub-sections.
    QTest::newRow("fd as ARRAY") << true << "8" << "" << true;
}

void TestEdsGenerator::deviceTypeArray()
{
    QFETCH(bool, canFd);
    QFETCH(QString, objectType);
    QFETCH(QString, dataType);
    QFETCH(bool, subSections);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(docsfixture::addObject(db, 0, 0x1000, QStringLiteral("Device Type"), CANopen::Array, 7, QString(),
                                   { docsfixture::sub("Count", 5, "ro", "1"),
                                     docsfixture::sub("Type", 7, "ro", "0x00020191") }));
    EDSGenerator generator(QString(), canFd, false);
    const QString folder = mDir.filePath(canFd ? QStringLiteral("array_fd") : QStringLiteral("array"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(docsfixture::run(generator, db, folder, 0));
    const EdsIniFile ini = readIni(generator.outputFilePath());
    QCOMPARE(ini.value("1000", "ObjectType"), objectType);
    QCOMPARE(ini.value("1000", "DataType"), dataType);
    QCOMPARE(ini.hasSection("1000sub1"), subSections);
    // The flattened variable takes the value of sub-index 1. The stored count in sub-index 0,
    // which is 1, must not end up here.
    if (!canFd)
        QCOMPARE(ini.value("1000", "DefaultValue"), QStringLiteral("0x00020191"));
}

// The types from 100 on are the program's own and have to be mapped to types an EDS knows. Bit
// fields go to the smallest unsigned type that holds them: 3 bits (103) give 5, 9 bits (106) give
// 6 and 18 bits (118) give 7.
void TestEdsGenerator::dataType_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("edsDataType"); // "-": no metadata item
    QTest::addColumn<int>("written");

    QTest::newRow("plain") << 7 << "-" << 7;
    QTest::newRow("bit field") << 103 << "-" << 5;
    QTest::newRow("first bit field") << 100 << "-" << 5;
    QTest::newRow("9 bits") << 106 << "-" << 6;
    QTest::newRow("15 bits") << 112 << "-" << 6;
    QTest::newRow("18 bits") << 118 << "-" << 7;
    QTest::newRow("29 bits") << 129 << "-" << 7;
    // 120 and 124 are strings although they lie between the bit-field numbers 118 and 129, so the
    // mapping cannot treat the whole range from 100 on as bit fields.
    QTest::newRow("string ended by NUL") << 120 << "-" << 9;
    QTest::newRow("UTF-8 string") << 124 << "-" << 9;
    // The metadata item wins over the stored type: 103 alone would give 5. Its base follows the
    // prefix, so "0x0007" is hexadecimal, "010" in the next row is octal and means 8, and "27" is
    // decimal.
    QTest::newRow("hex item") << 103 << "0x0007" << 7;
    QTest::newRow("octal item") << 5 << "010" << 8;
    QTest::newRow("decimal item") << 5 << "27" << 27;
    // Only the low 16 bits are kept: 0x12345 becomes 0x2345.
    QTest::newRow("cut to 16 bits") << 5 << "0x12345" << 0x2345;
    // An item that is no number gives 0 and does not fall back to the stored type 6.
    QTest::newRow("not a number") << 6 << "abc" << 0;
}

void TestEdsGenerator::dataType()
{
    QFETCH(int, stored);
    QFETCH(QString, edsDataType);
    QFETCH(int, written);

    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.datatype = quint16(stored);
    // The item is inserted only when the row names one, because a present but unreadable item
    // gives 0, while an absent one leaves the stored type in force.
    if (edsDataType != QLatin1String("-"))
        sub.metadata.insert(QStringLiteral("eds_datatype"), edsDataType);
    QCOMPARE(int(EDSGenerator::edsDataType(sub)), written);
}

void TestEdsGenerator::groupMessaging_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("expected");

    // The count is compared as a number, so "0xFE" here and "254" in the next row have the same
    // effect.
    QTest::newRow("hex 0xFE") << 0x1A00 << "0xFE" << "1";
    QTest::newRow("decimal 254") << 0x1600 << "254" << "1";
    QTest::newRow("255") << 0x1BFF << "255" << "1";
    // 253 is the highest count that does not switch the flag on; 254 and 255 do.
    QTest::newRow("253") << 0x1600 << "253" << "0";
    // 0x1C00 directly follows 0x1BFF, the last index that counts, so the same 254 has no effect
    // here.
    QTest::newRow("outside the range") << 0x1C00 << "254" << "0";
}

void TestEdsGenerator::groupMessaging()
{
    QFETCH(int, index);
    QFETCH(QString, count);
    QFETCH(QString, expected);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // The temporary made by toLatin1() lives until the end of this whole statement, so the pointer
    // from constData() stays valid while the sub-index is built and stored. Do not move the
    // pointer into a variable of its own.
    QVERIFY(docsfixture::addObject(db, 0, quint16(index), QStringLiteral("Mapping"), CANopen::Record, 0x21, QString(),
                                   { docsfixture::sub("Number", 5, "rw", count.toLatin1().constData()) }));
    EDSGenerator generator;
    // Index and count together make the folder name unique, as in group_1600254 and group_1600253.
    const QString folder = mDir.filePath(QStringLiteral("group_") + QString::number(index, 16) + count);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(docsfixture::run(generator, db, folder, 0));
    QCOMPARE(readIni(generator.outputFilePath()).value("DeviceInfo", "GroupMessaging"), expected);
}

void TestEdsGenerator::commentLines_data()
{
    QTest::addColumn<QString>("description");
    // Characters on each expected line, without the leading ";;".
    QTest::addColumn<QList<int>>("lengths");

    QTest::newRow("empty") << QString() << QList<int> {};
    QTest::newRow("short") << QStringLiteral("abc") << QList<int> { 3 };
    // Lines are cut after 250 characters: 600 is 250 + 250 + 100. The next two rows test the edge,
    // where 500 must not leave an empty third line and 251 must carry one character over.
    QTest::newRow("600") << QString(600, QLatin1Char('a')) << QList<int> { 250, 250, 100 };
    QTest::newRow("500") << QString(500, QLatin1Char('b')) << QList<int> { 250, 250 };
    QTest::newRow("251") << QString(251, QLatin1Char('c')) << QList<int> { 250, 1 };
    // The empty line in the middle is kept as a bare ";;", which counts as length 0.
    QTest::newRow("empty middle line") << QStringLiteral("a\n\nb") << QList<int> { 1, 0, 1 };
    // A carriage return with a line feed is one break: two lines of three characters, with no
    // empty line between them and no stray character at the end of the first.
    QTest::newRow("crlf") << QStringLiteral("one\r\ntwo") << QList<int> { 3, 3 };
}

void TestEdsGenerator::commentLines()
{
    QFETCH(QString, description);
    QFETCH(QList<int>, lengths);

    const QString text = EDSGenerator::commentLines(description);
    QVERIFY(!text.contains(QLatin1Char('\r')));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Text that ends in a line feed splits into its lines plus one empty piece. Taking that piece
    // off checks the final line feed and leaves the real lines. An empty description also splits
    // into a single empty piece, so no lines remain.
    QCOMPARE(lines.takeLast(), QString());
    QList<int> got;
    for (const QString& line : lines) {
        QVERIFY(line.startsWith(QLatin1String(";;")));
        got << int(line.size() - 2);
    }
    QCOMPARE(got, lengths);
}

void TestEdsGenerator::commentSection_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QStringList>("lines");

    // Spaces and line breaks alone count as no comment, and the writer then puts in one line of
    // its own that starts with "generated by".
    QTest::newRow("empty") << QStringLiteral("  \n ") << QStringList {};
    // The outer spaces are trimmed while the empty line in the middle stays, so the section has to
    // count three lines.
    QTest::newRow("three lines") << QStringLiteral(" first\n\nthird ") << QStringList { "first", "", "third" };
}

void TestEdsGenerator::commentSection()
{
    QFETCH(QString, comment);
    QFETCH(QStringList, lines);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setDescriptionSetting(QStringLiteral("Comment"), comment));
    EDSGenerator generator;
    const QString folder = mDir.filePath(lines.isEmpty() ? QStringLiteral("comment0") : QStringLiteral("comment3"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(docsfixture::run(generator, db, folder, 0));
    const EdsIniFile ini = readIni(generator.outputFilePath());
    if (lines.isEmpty()) {
        QCOMPARE(ini.value("Comments", "Lines"), QStringLiteral("1"));
        QVERIFY(ini.value("Comments", "Line1").startsWith(QLatin1String("generated by ")));
        return;
    }
    // Lines must match the numbered keys, which start at Line1; hence i + 1 in the loop.
    QCOMPARE(ini.value("Comments", "Lines").toInt(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(ini.value("Comments", QStringLiteral("Line%1").arg(i + 1)), lines.at(i));
}

// Texts with line breaks of any kind stay on their key's line, so they
// cannot add keys or sections; an octet string given as text is written as
// its bytes and comes back as them.
void TestEdsGenerator::hostileTexts()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    using docsfixture::addObject;
    using docsfixture::sub;
    // Name, default value and description each contain a line break followed by text that would be
    // a key or a section if it began a line. The objects below use other breaks for the same
    // purpose: U+2028 in the name of 0x1000 and a lone carriage return in the name of 0x2000.
    Sub injected = sub("Value\nDataType=7\n[1000]", 9, "rw", "1\r\nLowLimit=5");
    injected.description = QStringLiteral("first\n[2000]\nParameterName=x");
    QVERIFY(addObject(db, 0, 0x1000, QStringLiteral("Type\u2028ObjectType=9"), CANopen::Variable, 7, QString(),
                      { sub("Type", 7, "ro", "0x191") }));
    QVERIFY(addObject(db, 0, 0x2000, QStringLiteral("Record\rSubNumber=9"), CANopen::Record, 0x40, QString(),
                      { sub("Highest", 5, "ro", "2"), injected, sub("Octets", 10, "rw", "AB") }));
    QVERIFY(db.setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("Acme\n[FileInfo]\nFileName=x.eds")));
    QVERIFY(db.setDescriptionSetting(QStringLiteral("Comment"), QStringLiteral("one\ntwo\r\n[Comments]")));

    const QString folder = mDir.filePath(QStringLiteral("hostile"));
    QVERIFY(QDir().mkpath(folder));
    EDSGenerator generator;
    QVERIFY(docsfixture::run(generator, db, folder, 0));
    const EdsIniFile ini = readIni(generator.outputFilePath());
    // One space takes the place of the line separator, and the rest of the name stays as text. The
    // ObjectType compared next is the real 7, not the 9 from the name.
    QCOMPARE(ini.value("1000", "ParameterName"), QStringLiteral("Type ObjectType=9"));
    QCOMPARE(ini.value("1000", "ObjectType"), QStringLiteral("7"));
    // Sub-indexes 0, 1 and 2 make 3; the 9 belongs to the name.
    QCOMPARE(ini.value("2000", "SubNumber"), QStringLiteral("3"));
    QCOMPARE(ini.value("2000sub1", "ParameterName"), QStringLiteral("Value DataType=7 [1000]"));
    QCOMPARE(ini.value("2000sub1", "DataType"), QStringLiteral("9"));
    // Two spaces, because in a value the carriage return and the line feed are replaced one by
    // one.
    QCOMPARE(ini.value("2000sub1", "DefaultValue"), QStringLiteral("1  LowLimit=5"));
    QVERIFY(!ini.hasKey("2000sub1", "LowLimit"));
    QCOMPARE(ini.value("DeviceInfo", "VendorName"), QStringLiteral("Acme [FileInfo] FileName=x.eds"));
    QCOMPARE(ini.value("FileInfo", "FileName"), QStringLiteral("proj.eds"));
    // In the Comment setting a carriage return with a line feed is a single break, so "one", "two"
    // and "[Comments]" make three lines. The last one is harmless to the structure because it
    // stands behind its key Line3.
    QCOMPARE(ini.value("Comments", "Lines"), QStringLiteral("3"));
    QCOMPARE(ini.value("Comments", "Line3"), QStringLiteral("[Comments]"));
    // The text "AB" as bytes: 0x41 and 0x42.
    QCOMPARE(ini.value("2000sub2", "DefaultValue"), QStringLiteral("4142"));

    QString output;
    int exitCode = -1;
    // If Python cannot be run, only this check is passed over. The test continues with the import
    // below, whereas realFiles() and pythonReader() skip at this point.
    if (docsfixture::python(QString::fromLatin1(kStrictReader), { generator.outputFilePath() }, &output, &exitCode))
        QVERIFY2(exitCode == 0, qPrintable(output));

    ObjectDataBase back;
    QVERIFY(back.createNewDataBase());
    QVERIFY(importEds(back, generator.outputFilePath()));
    Sub octets;
    QVERIFY(back.getSubIndexData(0, 0x2000, 2, octets));
    // In the database the bytes carry the prefix "|x", which the file does not have. The
    // comparison is with this form and not with the "AB" that was stored at first.
    QCOMPARE(octets.defaultvalue, QStringLiteral("|x4142"));
}

// A line without objects still gets its header sections and its three object lists, each with a
// count of 0. Readers can therefore rely on SupportedObjects being there.
void TestEdsGenerator::emptyLine()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    EDSGenerator generator;
    const QString folder = mDir.filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(docsfixture::run(generator, db, folder, 0));
    const EdsIniFile ini = readIni(generator.outputFilePath());
    // EdsIniFile gives section names in lower case. The comparison also fixes their order, so
    // moving a section in the writer fails here.
    QCOMPARE(ini.sectionNames(), QStringList({ "fileinfo", "comments", "deviceinfo", "dummyusage", "mandatoryobjects",
                                               "manufacturerobjects", "optionalobjects" }));
    QCOMPARE(ini.value("MandatoryObjects", "SupportedObjects"), QStringLiteral("0"));
    QCOMPARE(ini.value("ManufacturerObjects", "SupportedObjects"), QStringLiteral("0"));
    QCOMPARE(ini.value("OptionalObjects", "SupportedObjects"), QStringLiteral("0"));
    QCOMPARE(ini.value("DeviceInfo", "GroupMessaging"), QStringLiteral("0"));
}

void TestEdsGenerator::realFiles_data()
{
    QTest::addColumn<QString>("source");
    for (const char* name : { "eds/small_device.eds", "eds/irregular/io_module.eds", "eds/irregular/type_catalogue.eds",
                              "dcf/device.eds", "objdict/device.eds" })
        QTest::newRow(name) << TestFixtures::own(QLatin1String(name));
    for (const char* name : { "sample.eds", "datatypes.eds", "e35.eds", "DS301_profile.eds" })
        QTest::newRow(name) << TestFixtures::shared(QStringLiteral("eds/") + QLatin1String(name));
}

// A real EDS imported and written again describes the same objects: codes,
// sub-objects, data types, access types and PDO mapping flags; and the file
// written is one that strict readers take.
void TestEdsGenerator::realFiles()
{
    QFETCH(QString, source);
    OZL_SKIP_WITHOUT_FIXTURE(source);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(importEds(db, source));

    // Named after a hash of the full path, because two of the sources share the file name
    // device.eds and would otherwise use the same folder.
    const QString folder = mDir.filePath(QStringLiteral("real_") + QString::number(qHash(source)));
    QVERIFY(QDir().mkpath(folder));
    // Written as CAN FD so that objects which a classical file leaves out, such as 0x1030, are
    // kept. Without this, a source that contains them could not match its copy.
    EDSGenerator generator(QString(), true, false);
    QVERIFY(docsfixture::run(generator, db, folder, 0));

    // Imported again, the file gives the project's objects back.
    ObjectDataBase back;
    QVERIFY(back.createNewDataBase());
    QVERIFY(importEds(back, generator.outputFilePath()));
    // Only the first database needs asWritten. The second was read from the written file, where
    // sub-index 0 has already been set to the highest sub-index.
    QCOMPARE(dumpObjects(back), dumpObjects(db, true));

    // The second comparison goes from file to file without the database. Something lost by the
    // first import would be missing in both databases and stay unnoticed above, but it shows here.
    EdsParser original;
    EdsParser written;
    QVERIFY2(original.LoadEds(source), qPrintable(original.errorString()));
    QVERIFY2(written.LoadEds(generator.outputFilePath()), qPrintable(written.errorString()));

    auto describe = [](const EdsParser& parser) {
        QStringList lines;
        for (const CANopen::CANopenIndex& object : parser.objects()) {
            QList<CANopenSubindex> subs = parser.subObjects(object.index);
            // Objects given in the compact form have no sub-sections of their own, so their
            // sub-indexes are taken from the compact description. This makes them comparable with
            // a file that spells them out.
            if (subs.isEmpty())
                subs = parser.getCompactSubObjects(object.index);
            lines << QStringLiteral("%1 code %2").arg(object.index, 4, 16, QLatin1Char('0')).arg(int(object.objectCode));
            for (const CANopenSubindex& sub : subs)
                lines << QStringLiteral("%1sub%2 type %3 %4 map %5")
                             .arg(object.index, 4, 16, QLatin1Char('0'))
                             .arg(sub.subIndex, 0, 16)
                             .arg(sub.dataType)
                             .arg(sub.accessType)
                             .arg(int(sub.pdoMappable));
        }
        return lines;
    };
    QCOMPARE(describe(written), describe(original));

    QString output;
    int exitCode = -1;
    // Comes after the comparisons, so a skipped row has still passed everything that does not need
    // Python.
    if (!docsfixture::python(QString::fromLatin1(kStrictReader), { generator.outputFilePath() }, &output, &exitCode))
        QSKIP("python3 not available");
    QVERIFY2(exitCode == 0, qPrintable(output));
}

// The fixture project's file passes the strict reader.
void TestEdsGenerator::pythonReader()
{
    // Written as CAN FD so that 0x1030 and 0x1032 are part of what the strict reader checks; the
    // count below includes them.
    const QString path = generate(QStringLiteral("python"), QString(), true);
    QVERIFY(!path.isEmpty());
    QString output;
    int exitCode = -1;
    if (!docsfixture::python(QString::fromLatin1(kStrictReader), { path }, &output, &exitCode))
        QSKIP("python3 not available");
    QVERIFY2(exitCode == 0, qPrintable(output));
    // 8 header sections, 15 objects, 11 sub-objects.
    QCOMPARE(output.trimmed(), QStringLiteral("34"));
}

// Checks that a request is turned into the right generator with its options passed on. The
// unique_ptr takes over the generator that create() returns.
void TestEdsGenerator::registeredFamily()
{
    GeneratorRequest request;
    request.kind = GeneratorKind::Eds;
    request.edsVariant = QStringLiteral("X");
    request.canFd = true;
    std::unique_ptr<AbstractGenerator> created(GeneratorRegistry::create(request));
    auto* eds = qobject_cast<EDSGenerator*>(created.get());
    // qobject_cast gives null for a generator of another class. QVERIFY leaves the function in
    // that case, so the calls below do not use a null pointer.
    QVERIFY(eds);
    QCOMPARE(eds->edsName(), QStringLiteral("X"));
    QVERIFY(eds->isCanFd());
    QVERIFY(!eds->isClassical());
}

void TestEdsGenerator::generationRun_data()
{
    QTest::addColumn<QString>("canFd");
    QTest::addColumn<QStringList>("files");

    // No list of EDS names is given to the driver: X and Y come from the "eds_define" items that
    // fillProject() sets on 0x2200 and 0x2300.
    QTest::newRow("classical device") << "0" << QStringList { "proj.eds", "proj_X.eds", "proj_Y.eds" };
    // Three names, counting the empty one, times two variants make six files.
    QTest::newRow("CAN FD device") << "1"
                                   << QStringList { "proj.eds", "proj_X.eds", "proj_X_classical.eds", "proj_Y.eds",
                                                    "proj_Y_classical.eds", "proj_classical.eds" };
}

// The driver runs one generator per EDS name and, for a CAN FD device, a
// classical one beside each.
void TestEdsGenerator::generationRun()
{
    QFETCH(QString, canFd);
    QFETCH(QStringList, files);

    const QString folder = mDir.filePath(QStringLiteral("run_") + canFd);
    QVERIFY(QDir().mkpath(folder));
    Collector output;
    GeneratorMainHandler handler(&output, nullptr);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(fillProject(db));
    // Set after fillProject() because this is the only thing that differs between the two rows;
    // the objects are the same in both.
    QVERIFY(db.setGeneralSetting(QStringLiteral("canfd_supported"), canFd));
    handler.setProjectData(&db, folder, QStringLiteral("proj"));
    handler.generate(true);

    // The outcome of the run is judged by the collected messages and by the files in the folder,
    // so the messages are searched before the files are compared.
    for (const QString& message : output.messages)
        QVERIFY2(!message.contains(QLatin1String("EDS file is not available")), qPrintable(message));
    QStringList written = QDir(folder).entryList({ QStringLiteral("*.eds") }, QDir::Files);
    // Sorted by character code to match the lists in the table: "." comes before "_", and capitals
    // before small letters, which puts proj_Y_classical.eds ahead of proj_classical.eds.
    written.sort();
    QCOMPARE(written, files);
    const bool fd = canFd == QLatin1String("1");
    // The file without a suffix carries the CAN FD objects only on a CAN FD device. The classical
    // file beside it must not contain them, although both come from the same database.
    QCOMPARE(readIni(folder + QStringLiteral("/proj.eds")).hasSection("1030"), fd);
    if (fd)
        QVERIFY(!readIni(folder + QStringLiteral("/proj_classical.eds")).hasSection("1030"));
}

void TestEdsGenerator::unwritableTarget()
{
    const QString folder = mDir.filePath(QStringLiteral("blocked"));
    QVERIFY(QDir().mkpath(folder));
    EDSGenerator generator;
    QString error;
    // The name given here must be the one the generator writes, proj.eds for a generator without
    // options; otherwise the blocked file would not be the one it tries to open.
    QVERIFY2(docsfixture::failsOnBlockedFile(generator, folder, QStringLiteral("proj.eds"), &error), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestEdsGenerator)
#include "tst_edsgenerator.moc"
