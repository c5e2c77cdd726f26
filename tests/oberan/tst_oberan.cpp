/*
 * Tests the CANopen device description code at four levels: the COHelper tables of codes and
 * texts, the PDOMapping value type, the EdsIniFile line reader and the EdsParser built for whole
 * files. Much of it is table-driven: a slot ending in _data fills rows, and its partner runs once
 * per row. Parser tests attach a Recorder to the parser before loading, because objects are
 * announced by signals while the load runs, and compare the recorded sequence afterwards. Input
 * comes from fixture files, from text appended to minimalHead, and from fixtures that are cut or
 * garbled in memory. A load that fails must announce nothing and leave the parser without objects.
 */
#include "cohelper.h"
#include "edsinifile.h"
#include "edsparser.h"
#include "pdomapping.h"
#include "testfixtures.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cfloat>
#include <limits>

namespace {

// The project's own device files, written to show what the public ones do.
QString own(const char *name)
{
    // The name is relative to the folder of irregular files: own("io_module.eds") asks for
    // eds/irregular/io_module.eds.
    return TestFixtures::own(QStringLiteral("eds/irregular/") + QLatin1String(name));
}

// Public device files, which may be absent on a given machine. A test has to allow for that before
// it loads one, or it would fail instead of being skipped.
QString shared(const char *name)
{
    return TestFixtures::shared(QStringLiteral("eds/") + QLatin1String(name));
}

// An unreadable file and an empty one both give an empty array. Callers rely on this:
// brokenFiles_data() turns it into a skipped row, truncationSweep() into a failure.
QByteArray readFixture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Deterministic bytes for garbled and binary input.
QByteArray noise(int size, quint32 seed, bool allowNul)
{
    QByteArray bytes;
    bytes.reserve(size);
    // The same seed gives the same bytes in every run, so a failing garbled row can be reproduced.
    quint32 state = seed;
    while (bytes.size() < size) {
        // Unsigned 32-bit arithmetic wraps, which keeps the sequence the same on every platform.
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        state = state * 1664525u + 1013904223u;
        const char c = char(state >> 24);
        // A dropped NUL does not count towards the size, since the loop tests the bytes appended
        // so far. The state has already moved on, so the next pass yields another byte.
        if (c == 0 && !allowNul)
            continue;
        bytes.append(c);
    }
    return bytes;
}

// Everything a parser announces, in order.
struct Recorder
{
    // Copies of the announced values, so they stay readable after the signal has returned.
    QList<CANopen::CANopenIndex> objects;
    QList<CANopenSubindex> subs;
    QStringList order; // "o1018", "s1018.1", ...

    // Connect before loading, since nothing is replayed later. The lambdas hold this object's
    // address, so a Recorder must not be copied or moved and has to exist for as long as the
    // parser emits.
    explicit Recorder(EdsParser &parser)
    {
        QObject::connect(&parser, &EdsParser::newIndex, [this](const CANopen::CANopenIndex &o) {
            objects.append(o);
            // The index is written as four lower-case hex digits with leading zeros: 0x2FFF
            // becomes "o2fff".
            order.append(QStringLiteral("o%1").arg(o.index, 4, 16, QLatin1Char('0')));
        });
        QObject::connect(&parser, &EdsParser::newSubIndex, [this](const CANopenSubindex &s) {
            subs.append(s);
            // Unlike the index, the sub-index is written in decimal, so sub-index 0x0A of object
            // 0x2000 becomes "s2000.10".
            order.append(QStringLiteral("s%1.%2").arg(s.index, 4, 16, QLatin1Char('0')).arg(s.subIndex));
        });
    }

    // Returns the first match, or nullptr when the sub-object was not announced. The pointer leads
    // into subs and is good only until a further announcement, which may move the list's storage.
    const CANopenSubindex *sub(quint16 index, quint8 subIndex) const
    {
        for (const CANopenSubindex &s : subs) {
            if (s.index == index && s.subIndex == subIndex)
                return &s;
        }
        return nullptr;
    }
};

// Common start of the handwritten files, with one complete object. It has no ObjectType and is
// read as a variable, so expected sequences begin with "o1000 s1000.0". The text must end in a
// newline because further sections are appended directly.
const char *const minimalHead = "[FileInfo]\nFileName=x.eds\n"
                                "[DeviceInfo]\nVendorName=v\nNrOfRXPDO=0\nNrOfTXPDO=0\n"
                                "[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n"
                                "[1000]\nParameterName=Device type\nDataType=0x0007\nAccessType=ro\n"
                                "DefaultValue=0\n";

} // namespace

// Qt Test runs the private slots in the order of declaration and pairs x_data() with x() by name,
// so the two must be renamed together. A slot without a table runs once.
class TestOberan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void dataTypes_data();
    void dataTypes();
    void dataTypeMapRoundTrip();
    void mapDataTypeString_data();
    void mapDataTypeString();
    void defaultLimits_data();
    void defaultLimits();
    void realLimits();

    void objectCodes_data();
    void objectCodes();
    void categories_data();
    void categories();
    void accessTypes_data();
    void accessTypes();
    void displayTexts();
    void energyBusKinds_data();
    void energyBusKinds();

    void pdoMapping_data();
    void pdoMapping();
    void pdoMappingConstruction();
    void pdoMappingFromAccess_data();
    void pdoMappingFromAccess();

    void iniValues_data();
    void iniValues();
    void iniErrors_data();
    void iniErrors();

    void fixtureFiles_data();
    void fixtureFiles();
    void fixtureValues_data();
    void fixtureValues();
    void compactArray_data();
    void compactArray();
    void dcfFields();
    void objectForms_data();
    void objectForms();
    void brokenFiles_data();
    void brokenFiles();
    void truncationSweep();
    void missingFile();
};

void TestOberan::initTestCase()
{
    // Sends the standard locations to separate test folders, so that a run does not touch the
    // user's own settings and data. It has to come before code that asks for such a path.
    QStandardPaths::setTestModeEnabled(true);
    // The object itself is not used again; what counts is the effect of its constructor, which
    // outlasts it.
    COHelper helper; // registers the meta-types
    // Finding a type by its name works only once it has been registered, so this shows that the
    // constructor did its work.
    QVERIFY(QMetaType::fromName("PDOMapping").isValid());
}

// ---------------------------------------------------------------- data types

void TestOberan::dataTypes_data()
{
    // The column types must match what is streamed into the rows, in the same order. QFETCH later
    // asks for them by these names.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<int>("bits");

    struct Row { int code; const char *name; const char *shortName; int bits; };
    // A length of 0 bits marks types without a fixed size, such as DOMAIN and the strings.
    // TIME_OF_DAY and TIME_DIFFERENCE do have one, 48 bits.
    const Row rows[] = {
        {1, "BOOLEAN", "B", 1},
        {2, "INTEGER8", "I8", 8},
        {3, "INTEGER16", "I16", 16},
        {4, "INTEGER32", "I32", 32},
        {5, "UNSIGNED8", "U8", 8},
        {6, "UNSIGNED16", "U16", 16},
        {7, "UNSIGNED32", "U32", 32},
        {8, "REAL32", "R32", 32},
        {9, "VISIBLE_STRING", "VS", 0},
        {10, "OCTET_STRING", "OS", 0},
        {11, "UNICODE_STRING", "US", 0},
        {12, "TIME_OF_DAY", "TOD", 48},
        {13, "TIME_DIFFERENCE", "TD", 48},
        {15, "DOMAIN", "D", 0},
        {16, "INTEGER24", "I24", 24},
        {17, "REAL64", "R64", 64},
        {18, "INTEGER40", "I40", 40},
        {19, "INTEGER48", "I48", 48},
        {20, "INTEGER56", "I56", 56},
        {21, "INTEGER64", "I64", 64},
        {22, "UNSIGNED24", "U24", 24},
        {24, "UNSIGNED40", "U40", 40},
        {25, "UNSIGNED48", "U48", 48},
        {26, "UNSIGNED56", "U56", 56},
        {27, "UNSIGNED64", "U64", 64},
        {100, "UNSIGNED2", "U2", 2},
        {101, "UNSIGNED3", "U3", 3},
        {102, "UNSIGNED4", "U4", 4},
        {103, "UNSIGNED5", "U5", 5},
        {104, "UNSIGNED6", "U6", 6},
        {105, "UNSIGNED7", "U7", 7},
        {106, "UNSIGNED9", "U9", 9},
        {107, "UNSIGNED10", "U10", 10},
        {108, "UNSIGNED11", "U11", 11},
        {109, "UNSIGNED12", "U12", 12},
        {110, "UNSIGNED13", "U13", 13},
        {111, "UNSIGNED14", "U14", 14},
        {112, "UNSIGNED15", "U15", 15},
        {117, "UNSIGNED19", "U19", 19},
        {118, "UNSIGNED18", "U18", 18},
        {119, "UNSIGNED21", "U21", 21},
        {120, "VIS_STRING_NULL", "VSN", 0},
        {121, "VIS_STRING_ASTERIKS", "VSA", 0},
        {124, "UTF8_STRING", "UTF8", 0},
        {129, "UNSIGNED29", "U29", 29},
    };
    // The type name also names the row, so a failure report says which type went wrong.
    for (const Row &row : rows)
        QTest::newRow(row.name) << row.code << row.name << row.shortName << row.bits;
}

void TestOberan::dataTypes()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(QString, shortName);
    QFETCH(int, bits);

    QCOMPARE(COHelper::index2DataTypeString(quint16(code)), name);
    QCOMPARE(COHelper::index2DataTypeShortString(quint16(code)), shortName);
    QCOMPARE(int(COHelper::getDataLengthBits(quint16(code))), bits);
    // The same question through the overload that takes the enum; both must agree.
    QCOMPARE(int(COHelper::getDataLengthBits(CAN::CANopenDataType(code))), bits);
    QCOMPARE(COHelper::stringDataTypeIndexMap.value(ushort(code)), name);
    // The way back from text to code has to accept the long name, and also both names in lower
    // case.
    QCOMPARE(int(COHelper::mapDataTypeString(name)), code);
    QCOMPARE(int(COHelper::mapDataTypeString(name.toLower())), code);
    QCOMPARE(int(COHelper::mapDataTypeString(shortName.toLower())), code);
}

void TestOberan::dataTypeMapRoundTrip()
{
    // Codes that the program's pages and generators offer or rely on.
    const QList<int> used = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  15,  16,
                             21,  22,  24,  25,  27,  100, 101, 102, 103, 104, 105, 106,
                             107, 108, 109, 110, 111, 112, 117, 118, 119, 120, 121, 124, 129};
    for (int code : used)
        QVERIFY2(COHelper::stringDataTypeIndexMap.contains(ushort(code)), qPrintable(QString::number(code)));

    // Collects the short names seen so far. They must differ, because a short name is also read
    // back: if two types shared one, it could lead to only one of the two codes.
    QSet<QString> shortNames;
    // The short name must have the form of an upper-case identifier: "R32" passes, while an empty
    // text, "r32" or "2U" does not.
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    for (auto it = COHelper::stringDataTypeIndexMap.constBegin();
         it != COHelper::stringDataTypeIndexMap.constEnd(); ++it) {
        const QString shortName = COHelper::index2DataTypeShortString(it.key());
        QVERIFY2(identifier.match(shortName).hasMatch(), qPrintable(shortName));
        QVERIFY2(!shortNames.contains(shortName), qPrintable(shortName));
        shortNames.insert(shortName);
        QCOMPARE(COHelper::index2DataTypeString(it.key()), it.value());
        // Going through the map itself covers entries that the table in dataTypes_data() may not
        // list.
        QCOMPARE(int(COHelper::mapDataTypeString(it.value())), int(it.key()));
        QCOMPARE(int(COHelper::mapDataTypeString(shortName)), int(it.key()));
    }
    // Codes without a type.
    for (int code : {0, 14, 23, 99, 113, 122, 0xFFFF}) {
        // A code without a type gets length 0 and the text UNKNOWN. Strings have length 0 too, so
        // the length alone does not tell an unknown code from a type of variable size.
        QVERIFY(!COHelper::stringDataTypeIndexMap.contains(ushort(code)));
        QCOMPARE(int(COHelper::getDataLengthBits(quint16(code))), 0);
        QCOMPARE(COHelper::index2DataTypeString(quint16(code)), QStringLiteral("UNKNOWN"));
    }
}

void TestOberan::mapDataTypeString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");

    QTest::newRow("lower case") << "unsigned16" << 6;
    QTest::newRow("blanks") << "  Integer32 " << 4;
    QTest::newRow("short lower") << "u2" << 100;
    QTest::newRow("bool alias") << "bool" << 1;
    // Numbers are accepted beside names, in hex with 0x or in decimal.
    QTest::newRow("eds hex code") << "0x0007" << 7;
    QTest::newRow("decimal code") << "27" << 27;
    // 0x81 is 8 * 16 + 1 = 129, the code of UNSIGNED29.
    QTest::newRow("bit field code") << "0x81" << 129;
    // 0x0063 is 99, a readable number but not the code of a type, so the result is 0 and not 99.
    QTest::newRow("unknown code") << "0x0063" << 0;
    // Starts like the short name U8 but is not one: the whole text has to match.
    QTest::newRow("U8S") << "u8s" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("word") << "float" << 0;
    // Must be refused and not wrapped; -5 cut to 16 bits would be 65531.
    QTest::newRow("negative") << "-5" << 0;
}

void TestOberan::mapDataTypeString()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QCOMPARE(int(COHelper::mapDataTypeString(text)), code);
}

void TestOberan::defaultLimits_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("numeric");
    // The limits are held as text because no single 64-bit integer type covers both the lowest
    // INTEGER64 and the highest UNSIGNED64.
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");

    QTest::newRow("BOOLEAN") << 1 << true << "0" << "1";
    QTest::newRow("INTEGER8") << 2 << true << "-128" << "127";
    QTest::newRow("INTEGER16") << 3 << true << "-32768" << "32767";
    QTest::newRow("INTEGER32") << 4 << true << "-2147483648" << "2147483647";
    QTest::newRow("UNSIGNED8") << 5 << true << "0" << "255";
    QTest::newRow("UNSIGNED16") << 6 << true << "0" << "65535";
    QTest::newRow("UNSIGNED32") << 7 << true << "0" << "4294967295";
    // Signed types of n bits run from -2^(n-1) to 2^(n-1) - 1. For 24 bits, 2^23 = 8388608 gives
    // -8388608 and 8388607.
    QTest::newRow("INTEGER24") << 16 << true << "-8388608" << "8388607";
    QTest::newRow("INTEGER64") << 21 << true << "-9223372036854775808" << "9223372036854775807";
    // Unsigned types of n bits run from 0 to 2^n - 1, here 2^48 - 1. The bit count comes from the
    // type, so UNSIGNED29 ends at 2^29 - 1 = 536870911.
    QTest::newRow("UNSIGNED48") << 25 << true << "0" << "281474976710655";
    QTest::newRow("UNSIGNED64") << 27 << true << "0" << "18446744073709551615";
    QTest::newRow("UNSIGNED2") << 100 << true << "0" << "3";
    QTest::newRow("UNSIGNED15") << 112 << true << "0" << "32767";
    QTest::newRow("UNSIGNED29") << 129 << true << "0" << "536870911";
    // Types without a numeric range return false and still set both texts to "0".
    QTest::newRow("VISIBLE_STRING") << 9 << false << "0" << "0";
    QTest::newRow("DOMAIN") << 15 << false << "0" << "0";
    QTest::newRow("VIS_STRING_NULL") << 120 << false << "0" << "0";
    QTest::newRow("unknown") << 99 << false << "0" << "0";
}

void TestOberan::defaultLimits()
{
    QFETCH(int, code);
    QFETCH(bool, numeric);
    QFETCH(QString, low);
    QFETCH(QString, high);

    // Filled with a wrong text beforehand, so that the comparisons fail if the function leaves an
    // output untouched, even when it returns false.
    QString lowText = QStringLiteral("stale");
    QString highText = QStringLiteral("stale");
    QCOMPARE(COHelper::getDefaultLimits(CAN::CANopenDataType(code), lowText, highText), numeric);
    QCOMPARE(lowText, low);
    QCOMPARE(highText, high);
}

// The limits of the real types are compared as numbers and not as text, since several spellings
// stand for the same value.
void TestOberan::realLimits()
{
    QString low;
    QString high;
    // Uses the overload that takes a plain number, where defaultLimits() uses the one for the
    // enum.
    QVERIFY(COHelper::getDefaultLimits(quint16(CAN::TYPE_REAL32), low, high));
    bool ok = false;
    QCOMPARE(high.toFloat(&ok), FLT_MAX);
    // The comparison of floating-point values allows a small tolerance, so this check is needed as
    // well: a text rounded up beyond FLT_MAX would overflow and set ok to false.
    QVERIFY(ok);
    QCOMPARE(low.toFloat(&ok), -FLT_MAX);
    QVERIFY(ok);

    // The same strings are used again, so the REAL32 texts must be overwritten here.
    QVERIFY(COHelper::getDefaultLimits(quint16(CAN::TYPE_REAL64), low, high));
    QCOMPARE(high.toDouble(&ok), DBL_MAX);
    QVERIFY(ok);
    QCOMPARE(low.toDouble(&ok), -DBL_MAX);
    QVERIFY(ok);
}

// ----------------------------------------------------- codes and their texts

void TestOberan::objectCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");

    QTest::newRow("VARIABLE") << "VARIABLE" << 7;
    QTest::newRow("Variable") << "Variable" << 7;
    QTest::newRow("var") << "var" << 7;
    QTest::newRow("Array") << "Array" << 8;
    QTest::newRow("RECORD") << "RECORD" << 9;
    QTest::newRow("Record") << "Record" << 9;
    QTest::newRow("DOMAIN") << "DOMAIN" << 2;
    QTest::newRow("DEFTYPE") << "deftype" << 5;
    QTest::newRow("DEFSTRUCT") << "DEFSTRUCT" << 6;
    QTest::newRow("hex") << "0x8" << 8;
    QTest::newRow("decimal") << "9" << 9;
    // Whatever is not recognised falls back to 7, the code for a variable. 0x3 is a valid number
    // but not a known object code, so it is treated like an unknown word.
    QTest::newRow("unknown number") << "0x3" << 7;
    QTest::newRow("unknown text") << "struct" << 7;
    QTest::newRow("empty") << "" << 7;
}

void TestOberan::objectCodes()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QCOMPARE(int(COHelper::string2objectCode(text)), code);
    // The text shown for a code reads back as that code.
    const QString shown = COHelper::objectCode2String(code);
    // Checked apart from the way back, because an empty text is itself read as 7 and would pass
    // the next line for a variable.
    QVERIFY(!shown.isEmpty());
    QCOMPARE(int(COHelper::string2objectCode(shown)), code);
}

void TestOberan::categories_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("category");

    QTest::newRow("Mandatory") << "Mandatory" << 0;
    QTest::newRow("m") << "m" << 0;
    QTest::newRow("OPTIONAL") << "OPTIONAL" << 1;
    QTest::newRow("o") << "o" << 1;
    QTest::newRow("Conditional") << " conditional " << 2;
    QTest::newRow("2") << "2" << 2;
    // An unknown word counts as optional, category 1.
    QTest::newRow("unknown") << "sometimes" << 1;
}

void TestOberan::categories()
{
    QFETCH(QString, text);
    QFETCH(int, category);
    QCOMPARE(int(COHelper::convertCategory(text)), category);
    // The text shown for a category must be one that the reader understands, so a value survives
    // being displayed and read again.
    QCOMPARE(int(COHelper::convertCategory(COHelper::category2String(category))), category);
}

void TestOberan::accessTypes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("access");

    // These six spellings are the normal forms and must come back unchanged.
    for (const char *access : {"const", "ro", "wo", "rw", "rwr", "rww"})
        QTest::newRow(access) << access << access;
    QTest::newRow("upper case") << "RW" << "rw";
    QTest::newRow("blanks") << " rwr " << "rwr";
    QTest::newRow("constant") << "constant" << "const";
    QTest::newRow("read only") << "read only" << "ro";
    QTest::newRow("readwrite") << "readwrite" << "rw";
    // Empty and unknown texts become "ro" here. The parser is stricter: brokenFiles_data() has a
    // file with AccessType=r that must fail to load.
    QTest::newRow("empty") << "" << "ro";
    QTest::newRow("unknown") << "rx" << "ro";
}

void TestOberan::accessTypes()
{
    QFETCH(QString, text);
    QFETCH(QString, access);
    QCOMPARE(COHelper::normalizeAccessType(text), access);
    // Checks the expected form, so each result in the table must itself be valid and have a text
    // to show.
    QVERIFY(COHelper::isValidAccessType(access));
    QVERIFY(!COHelper::accessType2String(access).isEmpty());
}

void TestOberan::displayTexts()
{
    // Four inputs must leave four entries in the set. If two values shared a text, the set would
    // be smaller and the user could not tell them apart.
    QSet<QString> implementations;
    for (quint8 i = 0; i <= 3; ++i)
        implementations.insert(COHelper::implementation2String(i));
    QCOMPARE(implementations.size(), 4);
    QCOMPARE(COHelper::implementation2String(2), QStringLiteral("Application Variable"));

    // The same check for the five mapping types 0 to 4.
    QSet<QString> mappings;
    for (int type = 0; type <= 4; ++type)
        mappings.insert(COHelper::pdoMapping2String(PDOMapping(type)));
    QCOMPARE(mappings.size(), 5);
    QCOMPARE(COHelper::pdoMapping2String(PDOMapping(PDOMapping::Default)), QStringLiteral("Default"));

    // The underscore becomes a blank and the first letter a capital.
    QCOMPARE(COHelper::convertDbNames(QStringLiteral("limit_check")), QStringLiteral("Limit check"));
    // An empty name has no first letter to raise and has to come back empty.
    QCOMPARE(COHelper::convertDbNames(QString()), QString());
}

void TestOberan::energyBusKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");

    QTest::newRow("bat") << "Battery" << "bat";
    QTest::newRow("hmi") << "Display" << "hmi";
    QTest::newRow("vc") << "Voltage Converter" << "vc";
    // Shares its key with the voltage converter, so a key cannot be turned back into one
    // particular kind.
    QTest::newRow("charger") << "Charger" << "vc";
    QTest::newRow("mcu") << "Motor Controller Unit" << "mcu";
    QTest::newRow("ebc") << "EnergyBus Controller" << "ebc";
    QTest::newRow("lmd") << "Load Monitoring Device" << "lmd";
    QTest::newRow("sec") << "Security Device/Extension" << "sec";
    QTest::newRow("manup") << "Manufacturer specific device (passive)" << "manup";
    QTest::newRow("manua") << "Manufacturer specific device (active)" << "manua";
    // An unknown kind gives an empty key and no substitute.
    QTest::newRow("unknown") << "Toaster" << "";
}

void TestOberan::energyBusKinds()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QCOMPARE(COHelper::convertEBType(kind), key);
}

// --------------------------------------------------------------- PDOMapping

void TestOberan::pdoMapping_data()
{
    QTest::addColumn<int>("type");
    // The shorter forms lose detail. Types 1 to 4 all become 1 in binary, and types 1 and 2 share
    // "tr" in XDD, so a default mapping cannot be recovered from either.
    QTest::addColumn<int>("binary");
    QTest::addColumn<QString>("xdd");

    QTest::newRow("not mappable") << 0 << 0 << "no";
    QTest::newRow("both") << 1 << 1 << "tr";
    QTest::newRow("default") << 2 << 1 << "tr";
    QTest::newRow("receive") << 3 << 1 << "r";
    QTest::newRow("transmit") << 4 << 1 << "t";
}

void TestOberan::pdoMapping()
{
    QFETCH(int, type);
    QFETCH(int, binary);
    QFETCH(QString, xdd);

    const auto mappingType = PDOMapping::PDOMappingType(type);
    const PDOMapping mapping(mappingType);
    QCOMPARE(int(mapping.toUInt()), type);
    QCOMPARE(int(mapping.toBinary()), binary);
    QCOMPARE(mapping.getXDDStringValue(), xdd);
    QVERIFY(mapping.isEqualToType(mappingType));
    // Runs through the five types, so equality must hold for exactly one of them. The inequality
    // operator is compared separately, as it could disagree with its counterpart.
    for (int other = 0; other <= 4; ++other) {
        QCOMPARE(mapping == PDOMapping(other), other == type);
        QCOMPARE(mapping != PDOMapping(other), other != type);
        QCOMPARE(mapping.isEqualToType(PDOMapping::PDOMappingType(other)), other == type);
    }

    // The CSV text reads back, also as the importer passes it.
    const QString csv = mapping.getCSVStringValue();
    QCOMPARE(int(PDOMapping::fromCSVString(csv)), type);
    // Reading must ignore case and surrounding blanks.
    QCOMPARE(int(PDOMapping::fromCSVString(QStringLiteral(" ") + csv.toUpper() + QStringLiteral(" "))), type);

    // Setting the value later must lead to the same state as passing it to the constructor.
    PDOMapping changed;
    changed.setValue(mappingType);
    QCOMPARE(changed, mapping);

    // The type has to pass through a QVariant unchanged, so code that stores mappings in variants
    // gets the same type number back.
    const QVariant variant = QVariant::fromValue(mapping);
    QCOMPARE(variant.value<PDOMapping>(), mapping);
}

void TestOberan::pdoMappingConstruction()
{
    // A mapping without a value is not mappable, the same state that rejected input leads to
    // below.
    QVERIFY(PDOMapping().isEqualToType(PDOMapping::NotMappable));
    QCOMPARE(PDOMapping(true).toUInt(), uchar(1));
    QCOMPARE(PDOMapping(false).toUInt(), uchar(0));
    // Stored numbers: the type itself, never a truth value.
    QCOMPARE(PDOMapping(3).toUInt(), uchar(3));
    // Each integer type is tried separately, as the constructor is picked by the argument's type.
    // If 4u went to the one for bool, the result would be 1 and not 4.
    QCOMPARE(PDOMapping(4u).toUInt(), uchar(4));
    QCOMPARE(PDOMapping(quint8(2)).toUInt(), uchar(2));
    // Numbers outside 0 to 4 become 0, not mappable, whether they come as int or as the enum.
    QCOMPARE(PDOMapping(5).toUInt(), uchar(0));
    QCOMPARE(PDOMapping(-1).toUInt(), uchar(0));
    QCOMPARE(PDOMapping(PDOMapping::PDOMappingType(9)).toUInt(), uchar(0));
    // An unknown text and an empty one also end as not mappable.
    QCOMPARE(int(PDOMapping::fromCSVString(QStringLiteral("maybe"))), 0);
    QCOMPARE(int(PDOMapping::fromCSVString(QString())), 0);
}

void TestOberan::pdoMappingFromAccess_data()
{
    QTest::addColumn<QString>("access");
    // When this is false the access type does not matter, as the first row shows. Otherwise ro and
    // rwr give 4 (transmit), wo and rww give 3 (receive), and rw and const give 1 (both).
    QTest::addColumn<bool>("mappable");
    QTest::addColumn<int>("type");

    QTest::newRow("not mappable") << "rw" << false << 0;
    QTest::newRow("ro") << "ro" << true << 4;
    QTest::newRow("rwr") << "rwr" << true << 4;
    QTest::newRow("wo") << "wo" << true << 3;
    QTest::newRow("rww") << "rww" << true << 3;
    QTest::newRow("rw") << "rw" << true << 1;
    QTest::newRow("const") << "const" << true << 1;
}

void TestOberan::pdoMappingFromAccess()
{
    QFETCH(QString, access);
    QFETCH(bool, mappable);
    QFETCH(int, type);

    // Only the two fields set here vary between the rows; the others keep their initial values.
    CANopenSubindex sub;
    sub.accessType = access;
    sub.pdoMappable = mappable;
    QCOMPARE(int(sub.mappingFromAccess().toUInt()), type);
}

// --------------------------------------------------------------- INI reader

void TestOberan::iniValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Values are taken whole. Commas and semicolons belong to them, and the blank after the second
    // comma stays.
    QTest::newRow("commas") << QByteArray("[A]\nList=1,2, 3\n") << "a" << "list" << "1,2, 3";
    QTest::newRow("semicolon in value") << QByteArray("[A]\nName=a;b ; c\n") << "A" << "Name" << "a;b ; c";
    QTest::newRow("node id expression")
        << QByteArray("[1400sub1]\nDefaultValue=$NODEID+0x180\n") << "1400SUB1" << "defaultvalue"
        << "$NODEID+0x180";
    // Only the first equals sign separates key and value, so "F=x=y" gives the key F and the value
    // "x=y".
    QTest::newRow("equals in value") << QByteArray("[A]\nF=x=y\n") << "a" << "f" << "x=y";
    // A line whose first character after blanks is a semicolon is skipped entirely: ";[B]" opens
    // no section and " ; K=1" sets no key.
    QTest::newRow("comment lines") << QByteArray(";[B]\n[A]\n ; K=1\nK=2\n") << "a" << "k" << "2";
    QTest::newRow("case-insensitive") << QByteArray("[DeviceInfo]\nNrOfRXPDO=4\n") << "DEVICEINFO"
                                      << "nrofrxpdo" << "4";
    // Files written before the keys were spelled as CiA 306 spells them.
    QTest::newRow("old spellings") << QByteArray("[DeviceInfo]\nNrOfRxPDO=4\nSimpleBootupSlave=1\n") << "DeviceInfo"
                                   << "NrOfRXPDO" << "4";
    // Blanks around key and value go, the one inside the value stays, and the carriage return does
    // not end up in the value.
    QTest::newRow("crlf and blanks") << QByteArray("[A]\r\n  Key = v w \r\n") << "a" << "key" << "v w";
    // A carriage return alone also ends a line; otherwise the whole text would be a single header
    // line.
    QTest::newRow("cr only") << QByteArray("[A]\rK=1\rL=2\r") << "a" << "l" << "2";
    QTest::newRow("empty value") << QByteArray("[A]\nK=\n") << "a" << "k" << "";
    // The later of two equal keys wins.
    QTest::newRow("repeated key") << QByteArray("[A]\nK=1\nK=2\n") << "a" << "k" << "2";
    // Section names ignore case, so [a] continues [A] after [B], and the key read first must still
    // be there.
    QTest::newRow("merged section") << QByteArray("[A]\nK=1\n[B]\n[a]\nL=2\n") << "a" << "k" << "1";
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows; \x9fe would be one oversized character.
    QTest::newRow("utf8") << QByteArray("[A]\nN=Gr\xc3\xb6\xc3\x9f" "e\n") << "a" << "n"
                          << QString::fromUtf8("Gr\xc3\xb6\xc3\x9f" "e");
    // The bytes F6 DF are not valid UTF-8, so the text has to be read as Latin-1 and gives the
    // same word as the row above.
    QTest::newRow("latin1") << QByteArray("[A]\nN=Gr\xf6\xdf" "e\n") << "a" << "n"
                            << QString::fromUtf8("Gr\xc3\xb6\xc3\x9f" "e");
    // The byte order mark must not become part of the first line, or "[A]" would not be recognised
    // as a header.
    QTest::newRow("bom") << QByteArray("\xef\xbb\xbf[A]\nK=1\n") << "a" << "k" << "1";
    QTest::newRow("no final newline") << QByteArray("[A]\nK=last") << "a" << "k" << "last";
    // A trailing 0x1A is tolerated as an old end-of-file mark, although iniErrors_data() expects
    // another control character inside a value to be an error.
    QTest::newRow("dos eof") << QByteArray("[A]\nK=1\n\x1a") << "a" << "k" << "1";
    // Keys at the same place as in the section before, spelled otherwise.
    QTest::newRow("key of the section before")
        << QByteArray("[A]\nKey=1\nName=x\n[B]\nKEY=2\nName=x\nName=y\n") << "b" << "name" << "y";
    // Forty keys in one section, so that lookup and the handling of repeated keys are also tried
    // beyond a handful of entries.
    QByteArray many = "[Big]\n";
    for (int i = 0; i < 40; ++i)
        many += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    QTest::newRow("many keys") << many << "big" << "KEY35" << "35";
    // "key3" is the same key as the "Key3" far above it and must replace its value.
    QTest::newRow("many keys, one repeated") << many + "key3=again\n" << "big" << "key3" << "again";
}

void TestOberan::iniValues()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    EdsIniFile ini;
    QVERIFY2(ini.parse(text), qPrintable(ini.errorString()));
    // Asked separately because the fallback text alone cannot show that a key exists with an empty
    // value.
    QVERIFY(ini.hasKey(section, key));
    QCOMPARE(ini.value(section, key, QStringLiteral("missing")), value);
    // An unknown key in a known section gives the caller's fallback.
    QCOMPARE(ini.value(section, QStringLiteral("nokey"), QStringLiteral("missing")), QStringLiteral("missing"));
}

void TestOberan::iniErrors_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only comments") << QByteArray("; nothing\n\n");
    // The length is passed explicitly because a plain literal would end at the embedded NUL and
    // the array would hold harmless text.
    QTest::newRow("nul byte") << QByteArray("[A]\nK=1\n\0\n", 11);
    // A header without its closing bracket, as a cut file can end.
    QTest::newRow("open header") << QByteArray("[A]\nK=1\n[1018sub\n");
    QTest::newRow("text after header") << QByteArray("[A] x\n");
    QTest::newRow("empty section name") << QByteArray("[ ]\nK=1\n");
    QTest::newRow("line without equals") << QByteArray("[A]\nParameterNa\n");
    QTest::newRow("key without name") << QByteArray("[A]\n=1\n");
    QTest::newRow("key before section") << QByteArray("K=1\n[A]\n");
    // Split for the same reason as the UTF-8 rows: "b" is a hex digit and would be drawn into the
    // escape.
    QTest::newRow("control character") << QByteArray("[A]\nK=a\x01" "b\n");
}

void TestOberan::iniErrors()
{
    QFETCH(QByteArray, text);

    EdsIniFile ini;
    QVERIFY(!ini.parse(text));
    QVERIFY(!ini.errorString().isEmpty());
    // Two of these inputs are broken after a good section has been read. That section must be
    // dropped too, so a caller never sees half a file.
    QVERIFY(ini.sectionNames().isEmpty());
}

// --------------------------------------------------------------- EDS reader

void TestOberan::fixtureFiles_data()
{
    QTest::addColumn<QString>("file");
    // Counts announcements, not list entries. An unlisted object with a section is included, a
    // listed one without a section is not, and a compact array adds an object but no sub-objects.
    QTest::addColumn<int>("objects");
    QTest::addColumn<int>("subObjects");
    QTest::addColumn<int>("rxPdo");
    QTest::addColumn<int>("txPdo");

    // Lists one object without a section, has one unlisted object, two
    // compact arrays, a SubNumber that disagrees, CR LF line ends.
    QTest::newRow("io_module") << own("io_module.eds") << 22 << 46 << 2 << 2;
    QTest::newRow("type_catalogue") << own("type_catalogue.eds") << 27 << 34 << 0 << 0;
    QTest::newRow("DS301_profile") << shared("DS301_profile.eds") << 33 << 170 << 4 << 4;
    QTest::newRow("datatypes") << shared("datatypes.eds") << 24 << 28 << 0 << 0;
    // Lists one object without a section and has one unlisted object.
    QTest::newRow("e35") << shared("e35.eds") << 211 << 995 << 4 << 4;
    // Two compact arrays, many unlisted objects, SubNumbers that disagree.
    QTest::newRow("sample") << shared("sample.eds") << 40 << 95 << 4 << 4;
}

void TestOberan::fixtureFiles()
{
    QFETCH(QString, file);
    QFETCH(int, objects);
    QFETCH(int, subObjects);
    QFETCH(int, rxPdo);
    QFETCH(int, txPdo);
    OZL_SKIP_WITHOUT_FIXTURE(file);

    EdsParser parser;
    Recorder recorder(parser);
    QVERIFY2(parser.LoadEds(file), qPrintable(parser.errorString()));
    // Irregular files load with no error text; oddities that do not stop a load go to warnings()
    // instead, which objectForms() checks.
    QVERIFY(parser.errorString().isEmpty());
    QCOMPARE(recorder.objects.size(), objects);
    QCOMPARE(recorder.subs.size(), subObjects);
    // The list kept by the parser must hold the same objects in the same order as the signals.
    QCOMPARE(parser.objects(), recorder.objects);
    QCOMPARE(int(parser.nrOfRxPdo()), rxPdo);
    QCOMPARE(int(parser.nrOfTxPdo()), txPdo);

    // Objects ascending; each object's sub-objects right after it, ascending;
    // a VAR exactly one with sub-index 0.
    int position = 0;
    // Below any index, so the first object passes the comparison whatever its value.
    int previous = -1;
    for (const CANopen::CANopenIndex &object : std::as_const(recorder.objects)) {
        QVERIFY(int(object.index) > previous);
        previous = object.index;
        // The position moves on past the object's own entry, so the loop below starts at its first
        // sub-object.
        QCOMPARE(recorder.order.at(position++), QStringLiteral("o%1").arg(object.index, 4, 16, QLatin1Char('0')));
        int previousSub = -1;
        int count = 0;
        // Takes the entries up to the next object or the end of the list.
        while (position < recorder.order.size() && recorder.order.at(position).startsWith(QLatin1Char('s'))) {
            // "s1018.1" loses its first letter and splits into "1018", read as hex, and "1", read
            // as decimal, matching how Recorder writes them.
            const QStringList parts = recorder.order.at(position).mid(1).split(QLatin1Char('.'));
            QCOMPARE(parts.at(0).toUInt(nullptr, 16), uint(object.index));
            // Strictly greater, so this excludes a sub-index announced twice as well as a wrong
            // order.
            QVERIFY(parts.at(1).toInt() > previousSub);
            previousSub = parts.at(1).toInt();
            ++count;
            ++position;
        }
        if (object.objectCode == CANopen::Variable) {
            QCOMPARE(count, 1);
            QCOMPARE(previousSub, 0);
        }
        QVERIFY(!object.name.isEmpty());
    }
    // Reaching the end shows that each recorded entry was accounted for.
    QCOMPARE(position, recorder.order.size());
}

void TestOberan::fixtureValues_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("subIndex");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("access");
    // Compared as text in the file's own spelling: "$NODEID+512" is not evaluated and "0x0" is not
    // shortened. An empty text stands for a file that gives no default.
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<bool>("mappable");
    QTest::addColumn<QString>("limits"); // "low..high" when the file gives limits

    QTest::newRow("io module cob-id with node id") << own("io_module.eds") << 0x1400 << 1 << "COB-ID used by RPDO 1"
                                                   << 7 << "rw" << "$NODEID+512" << false << "";
    QTest::newRow("io module real limits") << own("io_module.eds") << 0x2001 << 0 << "Sampling rate (Hz)" << 8 << "rw"
                                           << "5.2" << false << "4.5..3.4028234663852886e+38";
    QTest::newRow("io module disabled cob-id") << own("io_module.eds") << 0x1401 << 1 << "COB-ID used by RPDO 2" << 7
                                               << "rw" << "$NODEID+0x80000300" << false << "";
    QTest::newRow("io module limits") << own("io_module.eds") << 0x2000 << 0 << "Node ID" << 5 << "rw" << "" << false
                                      << "0x1..0x7F";
    QTest::newRow("io module unlisted object") << own("io_module.eds") << 0x2fff << 0 << "Reset device" << 7 << "rw"
                                               << "0x0" << false << "";
    QTest::newRow("io module sub-object of a short record") << own("io_module.eds") << 0x2200 << 2
                                                            << "Cut-off frequency" << 8 << "rw" << "12.5" << false << "";
    QTest::newRow("type catalogue boolean") << own("type_catalogue.eds") << 0x2001 << 0 << "Boolean" << 1 << "rw" << "0"
                                            << true << "";
    QTest::newRow("type catalogue unsigned64") << own("type_catalogue.eds") << 0x201b << 0 << "Unsigned64" << 0x1b
                                               << "rw" << "0xFFFFFFFFFFFFFFFF" << true << "";
    QTest::newRow("sample cob-id with node id") << shared("sample.eds") << 0x1400 << 1 << "COB-ID use by RPDO 1" << 7
                                                << "rw" << "$NODEID+512" << false << "";
    QTest::newRow("sample real limits") << shared("sample.eds") << 0x3002 << 0 << "Sensor Sampling Rate (Hz)" << 8
                                        << "ro" << "5.2" << false << "4.5..3.4028234663852886e+38";
    QTest::newRow("profile disabled cob-id") << shared("DS301_profile.eds") << 0x1400 << 1 << "COB-ID used by RPDO"
                                             << 7 << "rw" << "$NODEID+0x80000200" << false << "";
    QTest::newRow("datatypes boolean") << shared("datatypes.eds") << 0x2001 << 0 << "BOOLEAN" << 1 << "rw" << "0"
                                       << true << "";
    QTest::newRow("e35 limits") << shared("e35.eds") << 0x2000 << 1 << "Node ID" << 5 << "rw" << "" << false
                                << "0x1..0x7F";
    QTest::newRow("e35 unlisted object") << shared("e35.eds") << 0x2fff << 0 << "Reset device" << 7 << "rw" << "0x0"
                                         << false << "";
}

void TestOberan::fixtureValues()
{
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(int, subIndex);
    QFETCH(QString, name);
    QFETCH(int, dataType);
    QFETCH(QString, access);
    QFETCH(QString, defaultValue);
    QFETCH(bool, mappable);
    QFETCH(QString, limits);
    OZL_SKIP_WITHOUT_FIXTURE(file);

    EdsParser parser;
    Recorder recorder(parser);
    QVERIFY2(parser.LoadEds(file), qPrintable(parser.errorString()));
    const CANopenSubindex *sub = recorder.sub(quint16(index), quint8(subIndex));
    // Stops here if the sub-object was not announced, before the pointer is used.
    QVERIFY(sub);
    QCOMPARE(sub->name, name);
    QCOMPARE(int(sub->dataType), dataType);
    QCOMPARE(sub->accessType, access);
    QCOMPARE(sub->defaultValue.toString(), defaultValue);
    // The flag has to follow the file, so that writing the object back does not add a default that
    // was not there.
    QCOMPARE(sub->writeDefaultToEds, !defaultValue.isEmpty());
    QCOMPARE(sub->pdoMappable, mappable);
    QCOMPARE(sub->limitsPresent, !limits.isEmpty());
    // Joins both ends for one comparison, for example "0x1" and "0x7F" to "0x1..0x7F". The
    // spelling of the file must be kept here as well.
    if (!limits.isEmpty())
        QCOMPARE(sub->lowLimit + QStringLiteral("..") + sub->highLimit, limits);
}

void TestOberan::compactArray_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("named");     // compact array with a name section
    QTest::addColumn<int>("namedType");
    QTest::addColumn<QString>("namedAccess");
    QTest::addColumn<QString>("namedDefault");
    QTest::addColumn<QStringList>("names");
    // For this array the parser has to make up the entry names itself.
    QTest::addColumn<int>("plain");     // compact array without names
    QTest::addColumn<int>("plainCount");
    QTest::addColumn<int>("plainType");
    QTest::addColumn<QString>("plainAccess");
    // Name of the last entry, made of the array's name, a blank and the number.
    QTest::addColumn<QString>("plainLast");

    // Sub-index 0 of a compact array defaults to its count.
    QTest::newRow("io module") << own("io_module.eds") << 0x2100 << 6 << "ro" << "0" << QStringList{"Channel status A", "Channel status B", "Channel status C"} << 0x2101 << 8
                               << 8 << "rw" << "Calibration factor 8";
    // 0x3004 has three named entries; 0x3006 has 24 without names, so its last one is called
    // "Valve 1 % Open 24".
    QTest::newRow("sample") << shared("sample.eds") << 0x3004 << 6 << "ro" << "3" << QStringList{"Sensor Status 1", "Sensor Status 2", "Sensor Status 3"}
                            << 0x3006 << 24
                            << 8 << "rw" << "Valve 1 % Open 24";
}

void TestOberan::compactArray()
{
    QFETCH(QString, file);
    QFETCH(int, named);
    QFETCH(int, namedType);
    QFETCH(QString, namedAccess);
    QFETCH(QString, namedDefault);
    QFETCH(QStringList, names);
    QFETCH(int, plain);
    QFETCH(int, plainCount);
    QFETCH(int, plainType);
    QFETCH(QString, plainAccess);
    QFETCH(QString, plainLast);
    OZL_SKIP_WITHOUT_FIXTURE(file);

    EdsParser parser;
    Recorder recorder(parser);
    // The names are looked up while the object is announced.
    QMap<QString, QString> namesDuringSignal;
    // Both objects live in the same thread, so the lambda runs inside LoadEds() and can write to a
    // local variable by reference.
    connect(&parser, &EdsParser::newIndex, this, [&](const CANopen::CANopenIndex &object) {
        if (object.index == named)
            namesDuringSignal = parser.getCompactSubObjNames(object.index);
    });
    QVERIFY2(parser.LoadEds(file), qPrintable(parser.errorString()));

    const CANopen::CANopenIndex *withNames = nullptr;
    const CANopen::CANopenIndex *withoutNames = nullptr;
    for (const CANopen::CANopenIndex &object : std::as_const(recorder.objects)) {
        if (object.index == named)
            withNames = &object;
        if (object.index == plain)
            withoutNames = &object;
    }
    // Both pointers are used below and would be null if an array had not been announced.
    QVERIFY(withNames && withoutNames);
    QCOMPARE(int(withNames->objectCode), 8);
    // The expected count is fixed at 3, so a new row needs a named array with exactly three
    // entries.
    QCOMPARE(int(withNames->compactSubObj), 3);
    QCOMPARE(int(withNames->dataType), namedType);
    QCOMPARE(withNames->accessType, namedAccess);
    QCOMPARE(withNames->defaultValue.toString(), namedDefault);
    QCOMPARE(int(withoutNames->compactSubObj), plainCount);
    QCOMPARE(int(withoutNames->dataType), plainType);
    // A compact array is announced without sub-objects; whoever needs them has to ask
    // getCompactSubObjects().
    QVERIFY(!recorder.sub(quint16(named), 1) && !recorder.sub(quint16(plain), 0));

    QMap<QString, QString> expected;
    // Entries count from 1 and the keys are decimal text, so the first name belongs to "1".
    for (int i = 0; i < names.size(); ++i)
        expected.insert(QString::number(i + 1), names.at(i));
    QCOMPARE(namesDuringSignal, expected);
    // This reports only names that the file gives, not the ones made up for the entries.
    QVERIFY(parser.getCompactSubObjNames(quint16(plain)).isEmpty());

    // Sub-index 0 counts the entries (UNSIGNED8); the entries take the
    // array's type and names.
    const QList<CANopenSubindex> namedSubs = parser.getCompactSubObjects(quint16(named));
    // Three entries and sub-index 0 make four.
    QCOMPARE(namedSubs.size(), 4);
    QCOMPARE(namedSubs.at(0).defaultValue.toString(), QStringLiteral("3"));
    QCOMPARE(int(namedSubs.at(0).dataType), 5);
    // Position 2 in the list is sub-index 2, whose name is the second one given, at position 1 of
    // names.
    QCOMPARE(namedSubs.at(2).name, names.at(1));
    QCOMPARE(int(namedSubs.at(2).dataType), namedType);
    const QList<CANopenSubindex> plainSubs = parser.getCompactSubObjects(quint16(plain));
    // Sub-index 0 is added here too, so 8 entries give 9 objects and 24 give 25.
    QCOMPARE(plainSubs.size(), plainCount + 1);
    QCOMPARE(plainSubs.last().name, plainLast);
    QCOMPARE(plainSubs.last().accessType, plainAccess);
    // An object that is not a compact array gives an empty list.
    QVERIFY(parser.getCompactSubObjects(0x1018).isEmpty());
}

void TestOberan::dcfFields()
{
    // Combines the fields of a configured device with an ordinary record and a compact array. The
    // section name DeviceComissioning has to keep this spelling, which is the one used in such
    // files.
    const QByteArray dcf = QByteArray(minimalHead)
                           + "[DeviceComissioning]\nNodeID=0x10\n"
                             "[OptionalObjects]\nSupportedObjects=2\n1=0x2000\n2=0x2100\n"
                             "[2000]\nParameterName=Settings\nObjectType=0x9\nSubNumber=2\n"
                             "[2000sub0]\nParameterName=Count\nDataType=0x0005\nAccessType=const\n"
                             "DefaultValue=1\n"
                             "[2000SUB1]\nParameterName=Limits, text; and more\nObjectType=0x7\n"
                             "DataType=0x0003\nAccessType=RWW\nDefaultValue=$NODEID+0x180\n"
                             "ParameterValue=0x190\nDenotation=My value\nLowLimit=-10\n"
                             "ObjFlags=0x3\nPDOMapping=1\n"
                             "[2100]\nParameterName=Table\nObjectType=0x8\nCompactSubObj=2\n"
                             "DataType=0x0007\nAccessType=rw\nDefaultValue=0\nPDOMapping=1\n"
                             "[2100Value]\nNrOfEntries=2\n1=0x11\n2=0x22\n"
                             "[2100Denotation]\nNrOfEntries=1\n0x2=Second\n";
    EdsParser parser;
    Recorder recorder(parser);
    QVERIFY2(parser.loadEdsData(dcf), qPrintable(parser.errorString()));
    QVERIFY(parser.isDcf());
    // 0x2100 is compact, so it appears as an object only, with none of its entries after it.
    QCOMPARE(recorder.order, QStringList({QStringLiteral("o1000"), QStringLiteral("s1000.0"),
                                          QStringLiteral("o2000"), QStringLiteral("s2000.0"),
                                          QStringLiteral("s2000.1"), QStringLiteral("o2100")}));

    const CANopenSubindex *sub = recorder.sub(0x2000, 1);
    QVERIFY(sub);
    QCOMPARE(sub->name, QStringLiteral("Limits, text; and more"));
    // The file says RWW; the parser hands on the normal lower-case form.
    QCOMPARE(sub->accessType, QStringLiteral("rww"));
    // The expression with the node id stays as text and is not worked out with the NodeID given
    // above.
    QCOMPARE(sub->defaultValue.toString(), QStringLiteral("$NODEID+0x180"));
    QCOMPARE(sub->parameterValue, QStringLiteral("0x190"));
    QCOMPARE(sub->denotation, QStringLiteral("My value"));
    // ObjFlags=0x3 has its two lowest bits set, one for each of these flags. Setting both does not
    // show which bit is which.
    QVERIFY(sub->refuseRead && sub->refuseWrite);
    QVERIFY(sub->pdoMappable);
    QVERIFY(sub->limitsPresent);
    // One given limit is enough for limitsPresent. The lower one keeps its text, and the upper one
    // comes from INTEGER16.
    QCOMPARE(sub->lowLimit, QStringLiteral("-10"));
    QCOMPARE(sub->highLimit, QStringLiteral("32767")); // missing one from the type
    // Mappable with access rww gives 3, receive.
    QCOMPARE(int(sub->mappingFromAccess().toUInt()), 3);
    QVERIFY(recorder.sub(0x2000, 0)->parameterValue.isEmpty());
    QVERIFY(!recorder.sub(0x2000, 0)->limitsPresent);
    // Entry 0 is object 0x1000, so entry 1 is the record 0x2000. It gets 5, UNSIGNED8, although
    // its sub-object 1 is an INTEGER16.
    QCOMPARE(int(recorder.objects.at(1).dataType), 5); // a RECORD without DataType

    const QList<CANopenSubindex> table = parser.getCompactSubObjects(0x2100);
    // Two entries and sub-index 0.
    QCOMPARE(table.size(), 3);
    // The keys in [2100Value] are sub-indices, so key 1 belongs to entry 1.
    QCOMPARE(table.at(1).parameterValue, QStringLiteral("0x11"));
    QCOMPARE(table.at(2).parameterValue, QStringLiteral("0x22"));
    // The key is written as 0x2 in the file, so hex keys must reach the same entry as decimal
    // ones.
    QCOMPARE(table.at(2).denotation, QStringLiteral("Second"));
    QVERIFY(table.at(1).denotation.isEmpty());
    QCOMPARE(table.at(1).name, QStringLiteral("Table 1"));
}

void TestOberan::objectForms_data()
{
    QTest::addColumn<QByteArray>("objects");
    // The whole announcement sequence, including object 0x1000 from minimalHead.
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("objectCode");
    QTest::addColumn<int>("dataType");
    // These files load in spite of their oddities, which are only counted as warnings.
    QTest::addColumn<int>("warnings");

    // Sub-object 1 comes before 0 in the text but must be announced after it. The array takes type
    // 6 from its element and not 5 from the counter at sub-index 0.
    QTest::newRow("array takes its element type")
        << QByteArray("[2000]\nParameterName=A\nObjectType=8\nSubNumber=2\n"
                      "[2000sub1]\nParameterName=e1\nDataType=0x0006\nAccessType=rw\n"
                      "[2000sub0]\nParameterName=n\nDataType=0x0005\nAccessType=ro\nDefaultValue=1\n")
        << "o1000 s1000.0 o2000 s2000.0 s2000.1" << 8 << 6 << 0;
    // "suba" is sub-index 10 and stands first in the file, but is announced last. SubNumber=3 fits
    // the three sections present, so the gap up to 10 causes no warning.
    QTest::newRow("hex sub-indices sorted numerically")
        << QByteArray("[2000]\nParameterName=R\nObjectType=0x9\nSubNumber=3\n"
                      "[2000suba]\nParameterName=ten\nDataType=5\nAccessType=ro\n"
                      "[2000sub2]\nParameterName=two\nDataType=5\nAccessType=ro\n"
                      "[2000sub0]\nParameterName=n\nDataType=5\nAccessType=ro\n")
        << "o1000 s1000.0 o2000 s2000.0 s2000.2 s2000.10" << 9 << 5 << 0;
    // Neither a data type nor an access type is given. The object still loads, with type 15
    // (DOMAIN) and one sub-object 0.
    QTest::newRow("domain defaults")
        << QByteArray("[2000]\nParameterName=Program\nObjectType=0x2\n")
        << "o1000 s1000.0 o2000 s2000.0" << 2 << 15 << 0;
    // One warning is for 0x2000, which is listed without a section, as in the next row. The other
    // two come with the unlisted object 0x3000 and the sub-section of the absent object 0x4000.
    QTest::newRow("unlisted object and orphan sub-section")
        << QByteArray("[3000]\nParameterName=V\nDataType=7\nAccessType=rw\n"
                      "[4000sub1]\nParameterName=lost\nDataType=7\nAccessType=rw\n")
        << "o1000 s1000.0 o3000 s3000.0" << 7 << 7 << 3;
    // Only 0x1000 is left, so the code and type expected here are those of minimalHead.
    QTest::newRow("listed object without section")
        << QByteArray() << "o1000 s1000.0" << 7 << 7 << 1;
    // "sub1" and "sub01" differ as section names but are the same sub-index. The second one
    // replaces the first, so the array's type becomes 6, and the pair counts once towards
    // SubNumber=2.
    QTest::newRow("two sections for one sub-object: the later counts")
        << QByteArray("[2000]\nParameterName=A\nObjectType=8\nSubNumber=2\n"
                      "[2000sub1]\nParameterName=e1\nDataType=0x0005\nAccessType=rw\n"
                      "[2000sub0]\nParameterName=n\nDataType=0x0005\nAccessType=ro\nDefaultValue=1\n"
                      "[2000sub01]\nParameterName=e1\nDataType=0x0006\nAccessType=rw\n")
        << "o1000 s1000.0 o2000 s2000.0 s2000.1" << 8 << 6 << 0;
    // SubNumber promises four sub-objects and there is one. The sections decide, and the
    // difference is only a warning.
    QTest::newRow("SubNumber disagrees")
        << QByteArray("[2000]\nParameterName=R\nObjectType=9\nSubNumber=4\n"
                      "[2000sub0]\nParameterName=n\nDataType=5\nAccessType=ro\n")
        << "o1000 s1000.0 o2000 s2000.0" << 9 << 5 << 1;
}

void TestOberan::objectForms()
{
    QFETCH(QByteArray, objects);
    QFETCH(QString, order);
    QFETCH(int, objectCode);
    QFETCH(int, dataType);
    QFETCH(int, warnings);

    // The list names 0x2000 in each row, whether or not the appended text contains that object.
    const QByteArray text = QByteArray(minimalHead)
                            + "[OptionalObjects]\nSupportedObjects=1\n1=0x2000\n" + objects;
    EdsParser parser;
    Recorder recorder(parser);
    QVERIFY2(parser.loadEdsData(text), qPrintable(parser.errorString()));
    QCOMPARE(recorder.order.join(QLatin1Char(' ')), order);
    QCOMPARE(parser.warnings().size(), warnings);
    // Objects come in ascending order, so this is the highest index loaded: 0x2000, 0x3000 or,
    // when nothing was added, 0x1000.
    const CANopen::CANopenIndex &last = recorder.objects.last();
    QCOMPARE(int(last.objectCode), objectCode);
    QCOMPARE(int(last.dataType), dataType);
}

void TestOberan::brokenFiles_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("missing"); // a public file that is not there

    // Finds a header of an object or sub-object at the start of a line, with the rest of that line
    // and its line end. Requiring four hex digits leaves out sections such as [DeviceInfo].
    static const QRegularExpression objectHeader(
        QStringLiteral("\\n\\[[0-9A-Fa-f]{4}(sub[0-9A-Fa-f]+)?\\][^\\n]*\\n"),
        QRegularExpression::CaseInsensitiveOption);

    QStringList files = {own("io_module.eds"), own("type_catalogue.eds")};
    for (const char *name : {"DS301_profile.eds", "datatypes.eds", "e35.eds", "sample.eds"})
        files << shared(name);
    for (const QString &path : std::as_const(files)) {
        // Must stay alive during the whole pass, because file points into its data.
        const QByteArray name = QFileInfo(path).fileName().toUtf8();
        const char *file = name.constData();
        const QByteArray full = readFixture(path);
        // An absent file still gets a row, carrying its path, so that it shows up as skipped and
        // does not vanish from the results.
        if (full.isEmpty()) {
            QTest::addRow("%s", file) << QByteArray() << path;
            continue;
        }
        // The damage is done from the middle on, which leaves the beginning of the file intact.
        const qsizetype middle = full.size() / 2;

        const qsizetype key = full.indexOf("ParameterName=", middle);
        // A failed check returns from this function at once, so a fixture without such a key is
        // reported and no meaningless row is made from it.
        QVERIFY(key > 0);
        // Keeps six characters of the key, so the text ends in "Parame", a line without an equals
        // sign.
        QTest::addRow("%s cut inside a key", file) << full.left(key + 6) << QString();
        const qsizetype lineEnd = full.indexOf('\n', key);
        // Ends after a complete line. The text is still well-formed INI, so the error has to come
        // from the object being incomplete.
        QTest::addRow("%s cut after a name", file) << full.left(lineEnd + 1) << QString();

        // Latin-1 turns each byte into exactly one character, so positions in the string are also
        // positions in the byte array. Decoding as UTF-8 could shift them.
        const QRegularExpressionMatch header = objectHeader.match(QString::fromLatin1(full), middle);
        QVERIFY(header.hasMatch());
        QTest::addRow("%s cut after a header", file) << full.left(header.capturedEnd()) << QString();

        QByteArray garbled = full;
        // Swaps 64 bytes for 64 others, so the length stays the same. NUL is left out because it
        // would be an error by itself and hide how other bytes are handled.
        garbled.replace(middle, 64, noise(64, 7, false));
        QTest::addRow("%s garbled", file) << garbled << QString();

        QByteArray noDeviceInfo = full;
        // Removes just the header line's text, so the keys below it fall into the section before.
        noDeviceInfo.replace("[DeviceInfo]", "");
        QTest::addRow("%s without DeviceInfo", file) << noDeviceInfo << QString();
    }

    // NUL bytes are allowed here, as in a real binary file.
    QTest::newRow("binary") << noise(4096, 1, true) << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("no object lists") << QByteArray("[FileInfo]\nA=1\n[DeviceInfo]\nB=2\n") << QString();
    // The rows below append an object 1000 with one flaw each to this start.
    const QByteArray head =
        "[FileInfo]\nA=1\n[DeviceInfo]\nB=2\n[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n";
    QTest::newRow("bad list entry") << QByteArray("[FileInfo]\n[DeviceInfo]\n[MandatoryObjects]\n"
                                                  "SupportedObjects=1\n1=0x10zz\n") << QString();
    QTest::newRow("bad list count") << QByteArray("[FileInfo]\n[DeviceInfo]\n[MandatoryObjects]\n"
                                                  "SupportedObjects=one\n1=0x1000\n") << QString();
    QTest::newRow("bad data type")
        << head + "[1000]\nParameterName=D\nDataType=0x00GG\nAccessType=ro\n" << QString();
    // 0x10000 is one more than 16 bits can hold; cut off, it would turn into 0.
    QTest::newRow("data type too large")
        << head + "[1000]\nParameterName=D\nDataType=0x10000\nAccessType=ro\n" << QString();
    QTest::newRow("bad access type") << head + "[1000]\nParameterName=D\nDataType=7\nAccessType=r\n" << QString();
    QTest::newRow("missing access type") << head + "[1000]\nParameterName=D\nDataType=7\n" << QString();
    QTest::newRow("bad object type")
        << head + "[1000]\nParameterName=D\nObjectType=0x3\nDataType=7\nAccessType=ro\n" << QString();
    // Sub-index 0x100 is 256 and does not fit 8 bits. Cut off, it would pass for sub-index 0.
    QTest::newRow("bad sub-index")
        << head + "[1000]\nParameterName=D\nObjectType=9\n[1000sub100]\nParameterName=x\n"
                  "DataType=5\nAccessType=ro\n" << QString();
    // 300 is beyond the 8-bit range, where it would wrap to 44.
    QTest::newRow("bad SubNumber") << head + "[1000]\nParameterName=D\nObjectType=9\nSubNumber=300\n" << QString();
    // The entries of a compact array take their type from the array, so there is nothing to build
    // them from.
    QTest::newRow("compact without type")
        << head + "[1000]\nParameterName=D\nObjectType=8\nCompactSubObj=3\nAccessType=ro\n" << QString();
}

void TestOberan::brokenFiles()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, missing);
    if (!missing.isEmpty())
        QSKIP(qPrintable(TestFixtures::absent(missing)));

    // The data goes through a real file, because the test also covers how LoadEds() reports the
    // path. The folder is removed when the test ends.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("broken.eds"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    // Writing is buffered, so the file has to be closed before the parser opens it or it might
    // read too little.
    file.close();

    EdsParser parser;
    Recorder recorder(parser);
    QVERIFY(!parser.LoadEds(path));
    // The message begins with the path, so a user who loads several files can see which one
    // failed.
    QVERIFY(parser.errorString().startsWith(path));
    // Even when the flaw is in the second half, nothing may be announced. The parser therefore has
    // to check the whole file before it emits its first signal.
    QVERIFY(recorder.order.isEmpty());
    QVERIFY(parser.objects().isEmpty());
}

void TestOberan::truncationSweep()
{
    // Whatever the cut, the reader ends: with an error and no announcement,
    // or with announcements that match what it read.
    const QByteArray full = readFixture(own("io_module.eds"));
    // With an empty fixture the loop below would not run a single time.
    QVERIFY(!full.isEmpty());
    int failures = 0;
    // Starts with length 0, an empty input, which has to fail.
    for (qsizetype length = 0; length < full.size(); length += 53) {
        EdsParser parser;
        Recorder recorder(parser);
        // A shortened file may still load, since a listed object without a section is only a
        // warning. Both outcomes are therefore allowed.
        if (parser.loadEdsData(full.left(length))) {
            QCOMPARE(recorder.objects, parser.objects());
        } else {
            ++failures;
            QVERIFY(!parser.errorString().isEmpty());
            QVERIFY(recorder.order.isEmpty());
        }
    }
    // Shows that the branch for failed loads was really taken.
    QVERIFY(failures > 0);
}

void TestOberan::missingFile()
{
    EdsParser parser;
    Recorder recorder(parser);
    QVERIFY(!parser.LoadEds(QStringLiteral("/nonexistent/none.eds")));
    QVERIFY(!parser.errorString().isEmpty());
    QVERIFY(recorder.order.isEmpty());

    // A failed load forgets the file read before.
    QVERIFY(parser.LoadEds(own("type_catalogue.eds")));
    // Makes sure there is something to forget before the second load.
    QVERIFY(!parser.objects().isEmpty());
    // The line "x" has no equals sign, so the text is refused by the INI reader already. The
    // recorder is not checked again, as it still holds the announcements of the good file.
    QVERIFY(!parser.loadEdsData(QByteArray("[A]\nx\n")));
    QVERIFY(parser.objects().isEmpty());
}

// Creates a main() with a QCoreApplication, so the tests run without a display. The .moc file has
// to be included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestOberan)
#include "tst_oberan.moc"
