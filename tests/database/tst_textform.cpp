// The project text form ".pxat": writer, reader, column setters, the file
// hash of a text project and the round trip pxap -> pxat -> pxap.

#include "databasetextconverter.h"
#include "iniwriter.h"
#include "objectdatabase.h"
#include "textformfixture.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace textform;

namespace {

// Takes a project through its text form and its database form and checks both the written bytes
// and the tables that come back. Some tests save, open and compare, with QSettings as a second
// reader of the text; others open hand-written text and ask the tables with a statement, or call
// the column setters on a new database. firstDifference() compares through the interface of
// ObjectDataBase, while typedRows() and dumpDatabase() look at the raw rows, and scalar() gives
// one value. init() makes a new folder for each row, so the tests can use fixed file names.
QString scalar(ObjectDataBase& db, const QString& statement)
{
    QSqlQuery query = db.newQuery();
    // A statement that fails and one that finds nothing give the same marker, which none of the
    // expected values uses.
    if (!query.exec(statement) || !query.next())
        return QStringLiteral("<no row>");
    // QVariant turns NULL into an empty string, so NULL needs a marker of its own. Tests that
    // expect an empty string thereby prove an empty text and not NULL.
    return query.value(0).isNull() ? QStringLiteral("<null>") : query.value(0).toString();
}

// Nothing is written when the file cannot be opened, and fewer bytes than given count as a
// failure.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// A file that cannot be read looks like an empty one, so a test that needs the file to exist has
// to compare with content that is not empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every object, PGN and CAN-ID of both databases, compared field by field.
QString firstDifference(ObjectDataBase& a, ObjectDataBase& b)
{
    // The lists of keys are compared before the entries. An entry that just b holds is found this
    // way, and afterwards the keys of a can be used for both sides.
    const QList<quint8> lines = a.getNodes();
    if (lines != b.getNodes())
        return QStringLiteral("lines");
    for (quint8 line : lines) {
        const QList<quint16> indices = a.getIndices(line, 0, 0xFFFF);
        if (indices != b.getIndices(line, 0, 0xFFFF))
            return QStringLiteral("objects of line %1").arg(line);
        for (quint16 index : indices) {
            if (!a.compareIndex(&b, line, line, index, index))
                return QStringLiteral("object %1 of line %2").arg(index, 0, 16).arg(line);
        }
        // The same PGN or CAN-ID may exist once for each direction, so the lists and the
        // comparisons are kept apart by direction.
        for (quint8 direction : {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit}) {
            const QList<quint32> pgns = a.getPGNs(line, direction);
            if (pgns != b.getPGNs(line, direction))
                return QStringLiteral("PGNs of line %1").arg(line);
            for (quint32 pgn : pgns) {
                if (!a.comparePGN(&b, line, line, pgn, pgn, direction))
                    return QStringLiteral("PGN %1/%2 of line %3").arg(pgn).arg(direction).arg(line);
            }
            const QList<quint32> ids = a.getCANIDs(line, direction);
            if (ids != b.getCANIDs(line, direction))
                return QStringLiteral("CAN-IDs of line %1").arg(line);
            for (quint32 id : ids) {
                if (!ObjectDataBase::compareCANID(&a, &b, line, line, id, id, direction))
                    return QStringLiteral("CAN-ID %1/%2 of line %3").arg(id).arg(direction).arg(line);
            }
        }
    }
    // An empty string means no difference, which the tests compare with QString() so that a
    // failure prints the first differing key.
    return QString();
}

// The rows of a line table in their order, every column with its SQLite
// type and value, Strings ids as the type and value of their text.
QStringList typedRows(ObjectDataBase& db, const QString& table)
{
    // "SubObjects0" does not begin with "Objects", so the two flags exclude each other.
    const bool objects = table.startsWith(QLatin1String("Objects"));
    const bool subObjects = table.startsWith(QLatin1String("SubObjects"));
    // Columns whose number is an id in the table Strings. Which ones these are depends on the
    // table: objects have a device_class, sub-objects a denotation, and the long text is called
    // description in both but desc elsewhere.
    QStringList ids = {QStringLiteral("name")};
    ids << (objects || subObjects ? QStringLiteral("description") : QStringLiteral("desc"));
    if (objects)
        ids << QStringLiteral("device_class");
    if (subObjects)
        ids << QStringLiteral("denotation");
    QStringList fields;
    QSqlQuery columns = db.newQuery();
    // Takes the column names from the table itself, so a column added to the schema later is
    // compared without a change here.
    if (!columns.exec(QStringLiteral("select name from pragma_table_info('%1')").arg(table)))
        return {};
    while (columns.next()) {
        const QString column = columns.value(0).toString();
        // Type and value together tell apart what would print alike: the number 7 becomes
        // integer:7, the text becomes text:'7' and NULL becomes null:NULL. As quote() turns NULL
        // into text, one NULL cannot make the whole joined row NULL.
        const QString value = QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(column);
        // Ids depend on the order in which the texts were stored, so two equal projects may hold
        // different ones; the text is compared in their place. An id without an entry in Strings
        // gives "no text " and the raw value, so that it still shows up.
        fields << (ids.contains(column)
                       ? QStringLiteral("coalesce((select typeof(string) || ':' || quote(string) from Strings where id = %1), "
                                        "'no text ' || %2)")
                             .arg(column, value)
                       : value);
    }
    QStringList rows;
    QSqlQuery query = db.newQuery();
    // The order by rowid makes the sequence in which rows were stored part of the comparison. A
    // failing statement gives an empty list, which the caller has to rule out.
    if (!query.exec(QStringLiteral("select %1 from %2 order by rowid").arg(fields.join(QStringLiteral(" || '|' || ")), table)))
        return {};
    while (query.next())
        rows << query.value(0).toString();
    return rows;
}

QString dumpDifference(const QMap<QString, QStringList>& a, const QMap<QString, QStringList>& b)
{
    // QMap keeps its keys sorted, so the lists of tables can be compared directly.
    if (a.keys() != b.keys())
        return QStringLiteral("tables: %1 / %2").arg(a.keys().join(','), b.keys().join(','));
    for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
        const QStringList& other = b.value(it.key());
        // Rows are looked up in both directions and their order does not count. A changed row is
        // reported as lost, with its old content.
        for (const QString& row : it.value()) {
            if (!other.contains(row))
                return it.key() + QStringLiteral(" lost: ") + row;
        }
        for (const QString& row : other) {
            if (!it.value().contains(row))
                return it.key() + QStringLiteral(" gained: ") + row;
        }
    }
    return QString();
}

} // namespace

class TstTextForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void roundTripKeepsEverything();
    void largeSectionsRoundTrip();
    void textFormKeepsEveryCharacter();
    void writerLayout_data();
    void writerLayout();
    void writerNormalizesEmptyValues();
    void tablesReadSideBySideGiveTheSameText();
    void writerWritesWhatQSettingsWrites();
    void savingAgainLeavesNothingOfTheOldFile();
    void failedSaveKeepsTheOldFile();
    void fileHashOfTextProject_data();
    void fileHashOfTextProject();
    void readerOfHandWrittenFiles_data();
    void readerOfHandWrittenFiles();
    void rowsOfPlainKeysStoredAsTheSetters_data();
    void rowsOfPlainKeysStoredAsTheSetters();
    void unreadableFilesFail_data();
    void unreadableFilesFail();

    void nodeSetter_data();
    void nodeSetter();
    void objectSetters_data();
    void objectSetters();
    void metadataSetters();
    void blockedSetters();

private:
    // Owned folder of the current row. Each init() replaces it, which deletes the folder before
    // it; the last one goes with the test object.
    std::unique_ptr<QTemporaryDir> mDir;
    QString path(const QString& name) const { return mDir->filePath(name); }
};

void TstTextForm::initTestCase()
{
    // Standard locations then point to folders for tests and not to those of the user.
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("ozl.database.*.debug=false"));
    QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
}

void TstTextForm::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TstTextForm::roundTripKeepsEverything()
{
    ObjectDataBase original;
    QVERIFY(buildFixture(original));
    QVERIFY(original.saveDatabase(path(QStringLiteral("p.pxat"))));
    // Taken after the save and not before it, because a save also makes empty values uniform in
    // the open project, as writerNormalizesEmptyValues() shows. An earlier dump could differ from
    // the file for that reason alone.
    const QMap<QString, QStringList> before = dumpDatabase(original);
    // Makes sure the dump holds rows, since two empty dumps would compare as equal.
    QVERIFY(before.value(QStringLiteral("SubObjects0")).size() == 5);

    ObjectDataBase text;
    QVERIFY(text.openDataBase(path(QStringLiteral("p.pxat"))));
    QVERIFY2(!text.mFileHashMismatch, "an untouched text project was reported as changed");
    QCOMPARE(firstDifference(original, text), QString());
    QCOMPARE(dumpDifference(before, dumpDatabase(text)), QString());

    // The second leg starts from the project read from text, so the database file has passed both
    // conversions and is still held against the original dump.
    QVERIFY(text.saveDatabase(path(QStringLiteral("p.pxap"))));
    ObjectDataBase binary;
    QVERIFY(binary.openDataBase(path(QStringLiteral("p.pxap"))));
    QVERIFY(!binary.mFileHashMismatch);
    QCOMPARE(firstDifference(original, binary), QString());
    QCOMPARE(dumpDifference(before, dumpDatabase(binary)), QString());
}

// Sections large enough to be taken apart on threads of their own (two
// lines of sub-objects) keep every text, also texts several sections share.
void TstTextForm::largeSectionsRoundTrip()
{
    ObjectDataBase original;
    QVERIFY(buildFixture(original));
    QVERIFY(original.addNode(1, ObjectDataBase::NODE_DATA_T()));
    for (quint8 line = 0; line < 2; ++line) {
        // Gives 120 objects with 10 sub-objects each on both lines, so 2400 sub-objects. The name
        // holds object, sub-index and line, so each is a text of its own, as the count at the end
        // expects.
        for (int i = 0; i < 120; ++i) {
            Index object;
            object.name = QStringLiteral("Object %1").arg(i);
            object.description = QStringLiteral("shared text %1").arg(i % 7);
            QVERIFY(original.addIndex(line, quint16(0x3000 + i), object));
            for (int s = 0; s < 10; ++s) {
                Sub sub;
                sub.name = QStringLiteral("Sub %1.%2 of line %3").arg(i).arg(s).arg(line);
                // Objects use the shared texts 0 to 6 and sub-objects 0 to 10, on both lines. That
                // makes 11 different texts, and sections handled side by side must not store one
                // of them twice.
                sub.description = QStringLiteral("shared text %1").arg((i + s) % 11);
                sub.defaultvalue = QString::number(s);
                QVERIFY(original.addSubIndex(line, quint16(0x3000 + i), quint8(s), sub));
            }
        }
    }
    QVERIFY(original.saveDatabase(path(QStringLiteral("large.pxat"))));
    const QByteArray written = readFile(path(QStringLiteral("large.pxat")));
    // Counts the key lines of the objects from 0x3000 on. It fails if the file ever becomes too
    // small to be taken apart, when the test would no longer cover what it is for.
    QVERIFY(written.count("\n0x3") > 40000);
    const QMap<QString, QStringList> before = dumpDatabase(original);

    ObjectDataBase text;
    QVERIFY(text.openDataBase(path(QStringLiteral("large.pxat"))));
    QVERIFY(!text.mFileHashMismatch);
    QCOMPARE(firstDifference(original, text), QString());
    QCOMPARE(dumpDifference(before, dumpDatabase(text)), QString());
    QCOMPARE(scalar(text, QStringLiteral("select count(*) from Strings where string like 'Sub %'")), QStringLiteral("2400"));
    QCOMPARE(scalar(text, QStringLiteral("select count(*) from Strings where string like 'shared text %'")),
             QStringLiteral("11"));
}

// Noncharacters and characters beyond the basic plane are written as the
// project holds them, in settings, interned texts and row columns, and
// come back from the file unchanged.
void TstTextForm::textFormKeepsEveryCharacter()
{
    const QString odd = QStringLiteral("a") + QChar(0xFFFF) + QStringLiteral("b") + QChar(0xFFFE) + QChar(0xFDD0)
                        + QString::fromUcs4(U"\U0001F600");
    // What the file has to contain literally: 15 bytes, among them EF BF BF for U+FFFF, EF BF BE
    // for U+FFFE, EF B7 90 for U+FDD0 and four bytes for the character beyond the basic plane.
    const QByteArray bytes = odd.toUtf8();
    ObjectDataBase original;
    QVERIFY(buildFixture(original));
    QVERIFY(original.setGeneralSetting(QStringLiteral("odd"), odd));
    Index object;
    object.name = odd;
    object.description = odd;
    QVERIFY(original.addIndex(0, 0x2000, object));
    Sub sub;
    sub.name = QStringLiteral("Text");
    sub.datatype = 9;
    sub.defaultvalue = odd;
    QVERIFY(original.addSubIndex(0, 0x2000, 0, sub));
    QVERIFY(original.saveDatabase(path(QStringLiteral("p.pxat"))));
    const QByteArray written = readFile(path(QStringLiteral("p.pxat")));
    // One each for the setting, the name and the description of the object and the default value
    // of the sub-object. Name and description are the same text in the table Strings, but the file
    // spells it out at both places.
    QCOMPARE(written.count(bytes), 4);
    // These three bytes are U+FFFD, the character decoders put in place of what they refuse.
    QVERIFY(!written.contains("\xEF\xBF\xBD"));

    // Read and written again: the same file.
    ObjectDataBase text;
    QVERIFY(text.openDataBase(path(QStringLiteral("p.pxat"))));
    QVERIFY(text.saveDatabase(path(QStringLiteral("q.pxat"))));
    const QByteArray again = readFile(path(QStringLiteral("q.pxat")));
    QCOMPARE(again.count(bytes), 4);
    // The bytes are compared from [GeneralSettings] to the end of the file; the sections before it
    // are left out.
    QCOMPARE(again.mid(again.indexOf("[GeneralSettings]")), written.mid(written.indexOf("[GeneralSettings]")));
    // Looks at the stored bytes themselves, without a conversion by Qt on the way. SQLite's hex()
    // writes capitals, hence toUpper().
    QCOMPARE(scalar(text, QStringLiteral("select hex(cast(value as blob)) from GeneralSettings where item = 'odd'")),
             QString::fromLatin1(bytes.toHex().toUpper()));
}

void TstTextForm::writerLayout_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    // The key serves as the name of the row too. Its first part is the section, the last the
    // column, and those between are the path of the row.
    auto row = [](const char* key, const QVariant& value) { QTest::newRow(key) << QString::fromLatin1(key) << value; };
    row("Objects0/0x1a00/name", QStringLiteral("Drive 'profile'"));
    row("Objects0/0x1a00/device_class", QStringLiteral("rpdo"));
    // Metadata is expected as a QByteArray, the form in which QSettings returns an @ByteArray()
    // value, while the plain columns come back as text, numbers included.
    row("Objects0/0x1a00/metadata", ObjectDataBase::encodeMetaData({{"a", "1"}, {"b", "2"}}));
    row("Objects0/0x1000/metadata", QByteArray("0"));
    row("Objects0/0x1000/datatype", QStringLiteral("7"));
    // Indices are written in lower-case hexadecimal without leading zeros, so sub-index 10 is 0xa.
    row("SubObjects0/0x1a00/0xa/name", QStringLiteral("Motor 'speed'"));
    row("SubObjects0/0x1a00/0xa/denotation", richSub().denotation);
    row("SubObjects0/0x1a00/0xa/wizardsource", QStringLiteral("454"));
    // An unquoted comma would make QSettings return a list of two strings. Getting one text back
    // shows that the writer quotes such values.
    row("SubObjects0/0x1a00/0xa/allowedaccesstypes", QStringLiteral("ro,rw"));
    // Blanks at the ends would be lost without quotes; the next row checks the same for a text of
    // blanks alone.
    row("SubObjects0/0x1a00/0xa/defaultvalue", QStringLiteral("  Hello  World "));
    row("SubObjects0/0x1a00/0xff/defaultvalue", QStringLiteral("   "));
    row("SubObjects0/0x1a00/0x0/metadata", QByteArray("0"));
    row("Nodes/1/name", QStringLiteral("Line 'one'"));
    row("Nodes/2/outputpath", QStringLiteral("/tmp/out  dir"));
    row("UDSSettings0/sid/34/sessions", QStringLiteral("1,3'x"));
    row("UDSSettings0/sid/16/active", QStringLiteral("1"));
    // A number held in both directions: transmit first, then receive.
    row("PGNs1/61444/name", QStringLiteral("EEC1 tx"));
    // The receive row takes the same number with its direction, 119, behind an underscore, since
    // two rows under one key would overwrite each other.
    row("PGNs1/61444_119/name", QStringLiteral("EEC1 'rx'"));
    row("SPNs1/61444/190/name", QStringLiteral("Speed tx"));
    row("SPNs1/61444/190_119/name", QStringLiteral("Engine speed"));
    row("SPNs1/61444/190_119/varname", QStringLiteral("v_Engine_speed"));
    // A receive row as well, yet without the suffix, unlike 190_119, which shares its number with
    // a transmit row.
    row("SPNs1/61444/899/direction", QStringLiteral("119"));
    row("CANIDs2/385/name", QStringLiteral("Status"));
    row("CANIDs2/385_119/name", QStringLiteral("Command"));
    row("DataElements2/385/2/bitpos", QStringLiteral("8"));
    row("DataElements2/385/1_119/name", QStringLiteral("c"));
    row("GeneralSettings/line2type", QStringLiteral("4"));
    row("GeneralSettings/item with blanks", QStringLiteral(" padded , list "));
    row("DescriptionSettings/VendorName_1", QStringLiteral("Vendor of line 1"));
    row("J1939Settings/startaddress", QStringLiteral("0x80,0x81"));
    row("EnergyBusSettings/device_1", QStringLiteral("motor"));
    row("MiscSettings/DatabaseVersion", QStringLiteral("107"));
    row("Connections/1/prodindex", QStringLiteral("6656"));
    row("Signals/1/name", QStringLiteral("signal name"));
    row("VirtualNodes/1/name", QStringLiteral("virtual 'v'"));
    // An invalid QVariant is what QSettings gives for a missing key. The texts stand in the rows
    // that use them, so the file has no entry of this kind for the table Strings.
    row("Strings/1/string", QVariant());
}

void TstTextForm::writerLayout()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);

    ObjectDataBase db;
    QVERIFY(buildFixture(db));
    QVERIFY(db.saveDatabase(path(QStringLiteral("layout.pxat"))));
    // QSettings reads the file independently of the project's own reader, so an error that writer
    // and reader share would still be seen.
    QSettings file(path(QStringLiteral("layout.pxat")), QSettings::IniFormat);
    QCOMPARE(file.value(key), value);
}

void TstTextForm::writerNormalizesEmptyValues()
{
    ObjectDataBase db;
    QVERIFY(buildFixture(db));
    // Put in by plain SQL, so that a real NULL is in the table before the save.
    QVERIFY(exec(db, QStringLiteral("insert into GeneralSettings values('empty', NULL)")));
    QVERIFY(exec(db, QStringLiteral("update SubObjects0 set size = NULL, lowlimit = NULL where objectindex = 4096")));
    QVERIFY(db.saveDatabase(path(QStringLiteral("n.pxat"))));

    QSettings file(path(QStringLiteral("n.pxat")), QSettings::IniFormat);
    // A missing key would give an invalid QVariant, so this also shows that the key was written,
    // with an empty text as its value.
    QCOMPARE(file.value(QStringLiteral("GeneralSettings/empty")), QVariant(QString()));
    // A NULL becomes 0 in a number column such as size and an empty text in one such as lowlimit.
    QCOMPARE(file.value(QStringLiteral("SubObjects0/0x1000/0x0/size")).toString(), QStringLiteral("0"));
    // The save has changed the open project too, and not just the file. Had the NULL remained,
    // scalar() would give "<null>" here.
    QCOMPARE(scalar(db, QStringLiteral("select value from GeneralSettings where item = 'empty'")), QString());
    QCOMPARE(scalar(db, QStringLiteral("select size from SubObjects0 where objectindex = 4096")), QStringLiteral("0"));
    QCOMPARE(scalar(db, QStringLiteral("select lowlimit from SubObjects0 where objectindex = 4096")), QString());
}

// A save reads the tables on threads of their own; the text is the one the
// writer on the project's connection alone makes, values made uniform and
// rows put in order included.
void TstTextForm::tablesReadSideBySideGiveTheSameText()
{
    // Both projects are built by this one function, so any difference in the text comes from the
    // way of writing. The single transaction spares thousands of separate commits.
    const auto build = [](ObjectDataBase& db) {
        if (!buildFixture(db) || !db.addNode(1, ObjectDataBase::NODE_DATA_T()) || !exec(db, QStringLiteral("begin")))
            return false;
        // Tables large enough to be read in parts: on line 0 sub-indices
        // 0x10 and up, which sort as text before 0x2, on line 1 rows that
        // come in order.
        for (quint8 line = 0; line < 2; ++line) {
            // Both lines get 8280 sub-objects, 460 * 18 and 690 * 12. With 18 the sub-indices
            // reach 0x11 and text order differs from number order; with 12 they end at 0xb, where
            // both orders agree.
            for (int i = 0; i < (line == 0 ? 460 : 690); ++i) {
                Index object;
                object.name = QStringLiteral("Object %1").arg(i);
                if (!db.addIndex(line, quint16(0x3000 + i), object))
                    return false;
                for (int s = 0; s < (line == 0 ? 18 : 12); ++s) {
                    Sub sub;
                    sub.name = QStringLiteral("Sub %1.%2").arg(i).arg(s);
                    sub.defaultvalue = QString::number(s);
                    if (!db.addSubIndex(line, quint16(0x3000 + i), quint8(s), sub))
                        return false;
                }
            }
        }
        // The NULL values lie in a large table as well, in object 12290, which is 0x3002. So
        // values are also made uniform where the table is read in parts.
        return exec(db, QStringLiteral("insert into GeneralSettings values('empty', NULL)"))
            && exec(db, QStringLiteral("update SubObjects1 set size = NULL, lowlimit = NULL where objectindex = 12290"))
            && exec(db, QStringLiteral("commit"));
    };
    ObjectDataBase alone;
    QVERIFY(build(alone));
    // Gets the connection but no project, which is the way of the single writer.
    DatabaseTextConverter one;
    one.setSqlDatabase(alone.connection());
    QVERIFY(one.convertSqlToText());

    ObjectDataBase beside;
    QVERIFY(build(beside));
    DatabaseTextConverter side;
    // With the project set, the converter can read the tables side by side. This call is the
    // difference between the two converters.
    side.setDataBase(&beside);
    side.setSqlDatabase(beside.connection());
    QVERIFY(side.convertSqlToText());

    // Guards the size: the 16560 sub-objects have to give more than 320000 key lines, or the
    // tables may no longer be large enough to be split.
    QVERIFY(one.text().count("\n0x3") > 16000 * 20);
    QCOMPARE(side.text(), one.text());
    // The uniform values have to reach the project itself, also when the tables were read on other
    // threads. Sub-index 3 stands for the twelve that were set to NULL.
    QCOMPARE(scalar(beside, QStringLiteral("select size from SubObjects1 where objectindex = 12290 and subindex = 3")),
             QStringLiteral("0"));
    QCOMPARE(scalar(beside, QStringLiteral("select count(*) from SubObjects1 where lowlimit is null")), QStringLiteral("0"));
}

void TstTextForm::writerWritesWhatQSettingsWrites()
{
    // Read with QSettings and written again by it, a saved project gives the
    // same bytes: the same sections, keys, order and escapes. Our file only
    // adds its first and last comment lines.
    ObjectDataBase db;
    QVERIFY(buildFixture(db));
    // One value with nearly all that needs care: separators, quotes, a backslash, a tab, a
    // non-ASCII character, an "@" inside and a blank at the end.
    QVERIFY(db.setGeneralSetting(QStringLiteral("odd text"), QString::fromUtf8("a;b,\"c\"\\ \t€ @x ")));
    // Rows whose keys sort otherwise as text than as numbers (0x10 before
    // 0x2), and column texts of each kind: non-ASCII, "@" first, escapes.
    Sub odd;
    // QSettings marks typed values such as @ByteArray() with a leading "@", so a text that begins
    // with one has to be escaped.
    odd.defaultvalue = QString::fromUtf8("@x € ");
    odd.lowlimit = QStringLiteral("@1");
    odd.uplimit = QStringLiteral("a\tb;c");
    odd.varname = QString::fromUtf8("v_é");
    // Stored against the order of their keys: 0x10 before 0x02 here, and object 0x200 after
    // 0x2000. The writer therefore has to sort and cannot rely on the order of the rows.
    QVERIFY(db.addSubIndex(0, 0x2000, 0x10, odd));
    QVERIFY(db.addSubIndex(0, 0x2000, 0x02, Sub()));
    QVERIFY(db.addIndex(0, 0x200, Index()));
    const QString file = path(QStringLiteral("ours.pxat"));
    QVERIFY(db.saveDatabase(file));
    QByteArray ours = readFile(file);
    QVERIFY(ours.startsWith(DatabaseTextConverter::headerLine() + '\n'));
    QVERIFY(ours.endsWith('\n' + DatabaseTextConverter::endLine()));
    // Cuts the first line with its line break but from the end just the last comment. The line
    // break before that comment stays, as it closes the last key.
    ours = ours.mid(DatabaseTextConverter::headerLine().size() + 1);
    ours.chop(DatabaseTextConverter::endLine().size());

    const QString again = path(QStringLiteral("qsettings.ini"));
    {
        // The block matters: QSettings writes its file at the latest in the destructor, so the
        // copy is complete when it is read below.
        QSettings in(file, QSettings::IniFormat);
        QSettings out(again, QSettings::IniFormat);
        for (const QString& key : in.allKeys())
            out.setValue(key, in.value(key));
    }
    QCOMPARE(ours, readFile(again));
}

void TstTextForm::savingAgainLeavesNothingOfTheOldFile()
{
    const QString file = path(QStringLiteral("twice.pxat"));
    ObjectDataBase db;
    QVERIFY(buildFixture(db));
    QVERIFY(db.saveDatabase(file));
    const QByteArray first = readFile(file);
    QVERIFY(db.deleteNode(2));
    QVERIFY(db.saveDatabase(file));

    QSettings saved(file, QSettings::IniFormat);
    QVERIFY(!saved.childGroups().contains(QStringLiteral("CANIDs2")));
    // The counter-check: sections of a line that still exists are there.
    QVERIFY(saved.childGroups().contains(QStringLiteral("PGNs1")));
    // The backup is the first file byte for byte, and so still holds the deleted line.
    QCOMPARE(readFile(file + QStringLiteral(".bak")), first);
    QVERIFY(QDir(mDir->path()).entryList({QStringLiteral("twice.pxat.*")}, QDir::Files) == QStringList{"twice.pxat.bak"});
}

void TstTextForm::failedSaveKeepsTheOldFile()
{
    const QString file = path(QStringLiteral("keep.pxat"));
    ObjectDataBase db;
    QVERIFY(buildFixture(db));
    QVERIFY(db.saveDatabase(file));
    const QByteArray saved = readFile(file);

    // A folder where the backup should go: the previous file cannot be kept.
    QVERIFY(QDir().mkpath(file + QStringLiteral(".bak/blocker")));
    // Makes the project differ from the file, so that a file replaced in spite of the failure
    // would show.
    db.setGeneralSetting(QStringLiteral("changed"), QStringLiteral("1"));
    QVERIFY(!db.saveDatabase(file));
    QVERIFY(!db.getLastError().isEmpty());
    QCOMPARE(readFile(file), saved);
    // QDir::Files passes over the folder that blocks the backup, so the project file has to be the
    // only entry.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.pxat")});

    QVERIFY(QDir().mkpath(path(QStringLiteral("folder.pxat"))));
    // Two more targets that cannot be written: a path that is itself a folder, and one whose
    // parent folders do not exist and are not created by a save.
    QVERIFY(!db.saveDatabase(path(QStringLiteral("folder.pxat"))));
    QVERIFY(!db.saveDatabase(path(QStringLiteral("missing/folder/x.pxat"))));
    // A failed save under another name leaves the project at its own path.
    QCOMPARE(db.currentPath(), file);
}

void TstTextForm::fileHashOfTextProject_data()
{
    // The bytes "from" are replaced by "to" in the saved file before it is opened. An empty "from"
    // leaves the file as it was written.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<bool>("reported");

    QTest::newRow("untouched") << QByteArray() << QByteArray() << false;
    // One letter less in a value; the file is still well-formed, so nothing but the hash can
    // reveal the change.
    QTest::newRow("value changed") << QByteArray("Drive 'profile'") << QByteArray("Drive 'profil'") << true;
    QTest::newRow("key added") << QByteArray("[Nodes]\n") << QByteArray("[Nodes]\n5\\name=ghost\n") << true;
    // Renaming the key leaves a file without a hash. There is nothing to compare with then, and
    // such a file opens without a report, as hand-written ones do.
    QTest::newRow("hash removed") << QByteArray("FileHash=") << QByteArray("OldHash=") << false;
}

void TstTextForm::fileHashOfTextProject()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(bool, reported);

    const QString file = path(QStringLiteral("hash.pxat"));
    {
        ObjectDataBase db;
        QVERIFY(buildFixture(db));
        QVERIFY(db.saveDatabase(file));
    }
    if (!from.isEmpty()) {
        QByteArray content = readFile(file);
        // Without this check a text that the fixture no longer holds would turn the row into an
        // untouched file.
        QVERIFY(content.contains(from));
        QVERIFY(writeFile(file, content.replace(from, to)));
    }
    ObjectDataBase db;
    QVERIFY(db.openDataBase(file));
    QCOMPARE(db.mFileHashMismatch, reported);
    // The report is kept in the project too: the setting has an entry exactly when the mismatch
    // was found.
    QCOMPARE(db.getMiscSetting(QStringLiteral("TamperLog")).isEmpty(), !reported);
}

void TstTextForm::readerOfHandWrittenFiles_data()
{
    // Text that is appended to a short head with the two required tables. The statement then asks
    // the opened project for one value.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no Nodes group: line 0 only, other lines skipped")
        << QByteArray("[GeneralSettings]\nline0type=1\n[Objects1]\n0x1000\\name=x\n")
        << "select group_concat(nodeId) || ':' || (select count(*) from sqlite_master where name = 'Objects1') from Nodes"
        << "0:0";
    // Service 34 takes its sessions from the file, while 16, 17, 46 and 62 are not in the text and
    // come from the defaults of a new line.
    QTest::newRow("two lines, line 1 with default and file UDS services")
        << QByteArray("[Nodes]\n0\\name=a\n1\\name=b\n[UDSSettings1]\nsid\\34\\active=1\nsid\\34\\sessions=\"1,2\"\n")
        << "select group_concat(sid || '=' || active || '/' || sessions, ' ') from (select * from UDSSettings1 order by sid)"
        << "16=1/1 17=1/1 34=1/1,2 46=1/1 62=1/1";
    QTest::newRow("SPN keeps its variable name as text, name as Strings id")
        << QByteArray("[Nodes]\n0\\name=a\n[SPNs0]\n61444\\190\\varname=v'x\n61444\\190\\name=Speed\n"
                      "61444\\190\\direction=119\n61444\\190\\pos=1\n")
        << "select varname || '|' || (select string from Strings where id = SPNs0.name) || '|' || pgnnumber || '/' || spnnumber from SPNs0"
        << "v'x|Speed|61444/190";
    const QString spn = QStringLiteral("select pgnnumber || '/' || spnnumber || '/' || pos || '/' || typeof(varname) "
                                       "|| ':' || varname from SPNs0");
    // Here pos=1 wins over the later POS=5. Objects and sub-objects do the opposite and take the
    // later spelling, as rows further down show.
    QTest::newRow("SPN key in another case: the first spelling counts")
        << QByteArray("[Nodes]\n0\\name=a\n[SPNs0]\n61444\\190\\pos=1\n61444\\190\\POS=5\n61444\\190\\varname=v\n"
                      "61444\\190\\direction=119\n")
        << spn << "61444/190/1/text:v";
    // The values 7 and 8 are ignored. The row stays 61444/190, as its path says, so a key column
    // cannot move a row to another number.
    QTest::newRow("SPN key columns come from the row's path")
        << QByteArray("[Nodes]\n0\\name=a\n[SPNs0]\n61444\\190\\pgnnumber=7\n61444\\190\\spnnumber=8\n"
                      "61444\\190\\pos=2\n61444\\190\\varname=w\n61444\\190\\direction=119\n")
        << spn << "61444/190/2/text:w";
    // typeof() has to be text; a NULL would make the whole joined result NULL.
    QTest::newRow("an empty value is an empty text")
        << QByteArray("[Nodes]\n0\\name=a\n[SPNs0]\n61444\\190\\pos=3\n61444\\190\\varname=\n"
                      "61444\\190\\direction=119\n")
        << spn << "61444/190/3/text:";
    // The section has two first levels, "sid" and "other". Neither is imported, not even the one
    // that would be valid alone.
    QTest::newRow("UDS group with two sub-groups imports nothing")
        << QByteArray("[UDSSettings0]\nsid\\35\\active=1\nother\\36\\active=1\n")
        << "select count(*) from UDSSettings0 where sid in (35, 36)" << "0";
    // The unknown key is dropped without losing the rest of the row.
    QTest::newRow("PGN key that is no column is left out")
        << QByteArray("[PGNs0]\n65262\\name=Temp\n65262\\oldcolumn=5\n65262\\direction=85\n")
        << "select number || '/' || direction from PGNs0" << "65262/85";
    // Ordered by item, FileVersion comes first with its default 1, then OrderCode with the value
    // of the file.
    QTest::newRow("settings item replaces its default, a missing one keeps it")
        << QByteArray("[DescriptionSettings]\nOrderCode=ABC\n")
        << "select group_concat(value, ',') from (select value from DescriptionSettings where item in ('OrderCode', 'FileVersion') order by item)"
        << "1,ABC";
    QTest::newRow("quotes survive in settings")
        << QByteArray("[GeneralSettings]\nuser_defines=\"it's \\\"here\\\"\"\n")
        << "select value from GeneralSettings where item = 'user_defines'" << "it's \"here\"";
    QTest::newRow("metadata 0 leaves the sub-object without metadata")
        << QByteArray("[SubObjects0]\n0x2000\\0x1\\name=s\n0x2000\\0x1\\metadata=@ByteArray(0)\n")
        << "select metadata from SubObjects0 where objectindex = 8192 and subindex = 1" << "0";
    // 4120 is 0x1018. The datatype, which the text does not give, becomes 0.
    QTest::newRow("object index in decimal")
        << QByteArray("[Objects0]\n4120\\name=Identity\n")
        << "select (select string from Strings where id = name) || '/' || datatype from Objects0 where objectindex = 4120"
        << "Identity/0";
    const QString objectName = QStringLiteral(
        "select group_concat((select string from Strings where id = name), ',') from Objects0 where objectindex = 8192");
    QTest::newRow("key given twice: the later value counts")
        << QByteArray("[Objects0]\n0x2000\\name=a\n0x2000\\datatype=7\n0x2000\\name=b\n") << objectName << "b";
    // %6E is the letter n, so the three keys are the same one once decoded. The last value, c,
    // counts whatever the spelling.
    QTest::newRow("escaped spelling of the same key")
        << QByteArray("[Objects0]\n0x2000\\%6Eame=a\n0x2000\\name=b\n0x2000\\%6Eame=c\n") << objectName << "c";
    QTest::newRow("key in another case names the same column")
        << QByteArray("[SubObjects0]\n0x2000\\0x1\\name=s\n0x2000\\0x1\\NAME=t\n")
        << "select string from Strings where id = (select name from SubObjects0 where objectindex = 8192 and subindex = 1)"
        << "t";
    // The numbers are 0x1000, 0x2000 and 0x3000 in decimal, as the table stores them.
    const QString objectTypes = QStringLiteral(
        "select group_concat(objectindex || '/' || datatype, ' ') from (select * from Objects0 where objectindex in "
        "(4096, 8192, 12288) order by objectindex)");
    // The second key of 0x1000 comes after another row has begun. It has to complete the first row
    // and not replace it, nor be lost.
    QTest::newRow("a row's keys apart, the rows in order")
        << QByteArray("[Objects0]\n0x1000\\name=a\n0x2000\\name=b\n0x1000\\datatype=7\n") << objectTypes
        << "4096/7 8192/0";
    // The same with falling indices, and with two rows that are each taken up again later.
    QTest::newRow("a row's keys apart, the rows out of order")
        << QByteArray("[Objects0]\n0x2000\\name=a\n0x1000\\name=b\n0x2000\\datatype=7\n0x3000\\name=c\n"
                      "0x1000\\datatype=9\n")
        << objectTypes << "4096/9 8192/7 12288/0";
    // Both separators lead to the same row, so name and datatype end up together.
    QTest::newRow("'/' between the levels, one row with '\\\\'")
        << QByteArray("[Objects0]\n0x2000/name=x\n0x2000\\datatype=7\n")
        << "select group_concat((select string from Strings where id = name) || '/' || datatype) from Objects0"
        << "x/7";
    QTest::newRow("unknown group is skipped")
        << QByteArray("[Nonsense]\na=1\n[MiscSettings]\nNote=n\n")
        << "select value from MiscSettings where item = 'Note'" << "n";
}

void TstTextForm::readerOfHandWrittenFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, statement);
    QFETCH(QString, expected);

    // Every project holds these two tables.
    const QString name = path(QStringLiteral("hand.pxat"));
    // The head comes first, so a row that brings its own [GeneralSettings] or [MiscSettings] also
    // tests a section that appears twice.
    QVERIFY(writeFile(name, "[GeneralSettings]\nline0type=1\n[MiscSettings]\nDatabaseVersion=107\n" + file));
    ObjectDataBase db;
    QVERIFY(db.openDataBase(name));
    QCOMPARE(scalar(db, statement), expected);
    // Text written by hand has no hash and must not be reported as changed.
    QVERIFY(!db.mFileHashMismatch);
}

void TstTextForm::rowsOfPlainKeysStoredAsTheSetters_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("rows");

    // The metadata line is made by IniWriter because the encoded bytes need its escapes. The map
    // has a quote, a comma and a non-ASCII key.
    QByteArray map;
    IniWriter::appendBytes(map, u"metadata",
                           ObjectDataBase::encodeMetaData({{QStringLiteral("eds_define"), QStringLiteral("V'1, 2")},
                                                           {QStringLiteral("k\u00e9y"), QStringLiteral("x")}}));
    // Values that are easily stored with another type or text: leading zeros, "-0", leading
    // blanks, quotes, @ByteArray(), @Invalid() and repeated keys. 4098 is 0x1002, so the last two
    // lines return to the row begun as 0X1002.
    QTest::newRow("objects") << QStringLiteral("Objects0")
                             << "0X1002\\name=Upper hex\n"
                                "0x1000\\category=\n"
                                "0x1000\\datatype=007\n"
                                "0x1000\\description=\"with, comma\"\n"
                                "0x1000\\device_class=Class A\n"
                                "0x1000\\fwsupported=@ByteArray(5)\n"
                                "0x1000\\" + map +
                                "0x1000\\name=First\n"
                                "0x1000\\NAME=Second\n"
                                "0x1000\\objecttype= 7\n"
                                "0x1001\\category=\"\"\n"
                                "0x1001\\description=@Invalid()\n"
                                "0x1001\\metadata=@ByteArray(0)\n"
                                "0x1001\\name=caf\xc3\xa9\n"
                                "0x1001\\name=again\n"
                                "0x1001\\objecttype=-0\n"
                                "0x1001\\unknown=1\n"
                                "4098\\datatype=\\x41\n"
                                "4098\\name=\n";
    // The size is larger than a signed 64-bit number can hold, and 0xA and 10 are the same
    // sub-index in two spellings.
    QTest::newRow("sub-objects") << QStringLiteral("SubObjects0")
                                 << "0x1000\\0x0\\accesstype=\n"
                                    "0x1000\\0x0\\allowedaccesstypes=\"const,ro,rw\"\n"
                                    "0x1000\\0x0\\currentvalue=\n"
                                    "0x1000\\0x0\\datatype=0007\n"
                                    "0x1000\\0x0\\defaultvalue=-0\n"
                                    "0x1000\\0x0\\denotation=Den\n"
                                    "0x1000\\0x0\\description=@ByteArray(desc)\n"
                                    "0x1000\\0x0\\lowlimit= 3\n"
                                    "0x1000\\0x0\\name=a\\\"b\n"
                                    "0x1000\\0x0\\pdomapping=1.0\n"
                                    "0x1000\\0x0\\size=12345678901234567890\n"
                                    "0x1000\\0x0\\uplimit=\"9\"\n"
                                    "0x1000\\0x0\\varname=x,y\n"
                                    "0x1000\\0x1\\datatype=7\n"
                                    "0x1000\\0x1\\implementation=2\n"
                                    "0x1000\\0x1\\" + map +
                                    "0x1000\\0x1\\name=Same\n"
                                    "0x1000\\0x1\\Name=Other case\n"
                                    "0x1000\\0x1\\signalid=5\n"
                                    "0x1000\\0x1\\signalid=\n"
                                    "0x1000\\0xA\\name=Upper hex\n"
                                    "0x1000\\10\\varname=decimal\n"
                                    "0x1001\\0x0\\name=Only a name\n";
    // 61444_2 is a second row of PGN 61444, told apart by its direction 119. The suffix here is
    // another than the writer would use.
    QTest::newRow("PGNs") << QStringLiteral("PGNs0")
                          << QByteArray("61444\\cycletime_ms= 100\n"
                             "61444\\desc=\"Engine, speed\"\n"
                             "61444\\direction=85\n"
                             "61444\\name=EEC1\n"
                             "61444\\priority=006\n"
                             "61444\\PRIORITY=7\n"
                             "61444\\unknown=x\n"
                             "61444_2\\direction=119\n"
                             "61444_2\\name=@ByteArray(EEC1)\n"
                             "61444_2\\priority=-0\n"
                             "65262\\direction=85\n"
                             "65262\\edp_dp_key=+3\n");
    QTest::newRow("SPNs") << QStringLiteral("SPNs0")
                          << QByteArray("61444\\190\\defaultvalue=\n"
                             "61444\\190\\direction=85\n"
                             "61444\\190\\name=Speed\n"
                             "61444\\190\\pos=1\n"
                             "61444\\190\\varname=\"v'x\"\n"
                             "61444\\191\\bitsize=  16\n"
                             "61444\\191\\direction=85\n"
                             "61444\\191\\name=caf\xc3\xa9\n"
                             "61444\\191\\varname=w\\x41\n"
                             "61444_2\\190\\direction=119\n");
    QTest::newRow("CAN-IDs") << QStringLiteral("CANIDs0")
                             << QByteArray("256\\desc=\n"
                                "256\\direction=85\n"
                                "256\\name=\"Frame, one\"\n"
                                "256_2\\cycletime_ms=0100\n"
                                "256_2\\direction=119\n");
    // Rows are written several at a time; one that is there already, spelt
    // another way, is written again on its own and the rows after it follow.
    QByteArray many, manyPgns;
    // Forty rows, from 8192 to 8231, each with one key. The sub-objects spell the index in
    // hexadecimal, the PGNs the number in decimal.
    for (int index = 0x2000; index < 0x2000 + 40; ++index) {
        many += "0x" + QByteArray::number(index, 16) + "\\0x1\\name=s" + QByteArray::number(index) + '\n';
        manyPgns += QByteArray::number(index) + "\\direction=85\n";
    }
    // 8193 is 0x2001, which is already among the forty rows, so its datatype has to join the name
    // stored before. 9000 is a new row after it.
    QTest::newRow("sub-objects, one again after many")
        << QStringLiteral("SubObjects0") << many + "8193\\1\\datatype=7\n9000\\1\\name=t\n";
    QTest::newRow("many PGNs") << QStringLiteral("PGNs0") << manyPgns;
}

// Rows whose keys need no decoding are written straight from the text;
// they hold what the setters store, value for value and type for type, as
// the same rows do when one key of the section is escaped.
void TstTextForm::rowsOfPlainKeysStoredAsTheSetters()
{
    QFETCH(QString, table);
    QFETCH(QByteArray, rows);

    const QByteArray head = "[GeneralSettings]\nline0type=1\n[MiscSettings]\nDatabaseVersion=107\n[" + table.toLatin1()
        + "]\n";
    // The path of the first row: what stands before the last backslash ahead of the first "=". For
    // sub-objects this is 0x1000\0x0, for objects 0X1002.
    const QByteArray firstPath = rows.left(rows.lastIndexOf('\\', rows.indexOf('=')));
    QStringList stored[2];
    for (int escaped = 0; escaped < 2; ++escaped) {
        const QString name = path(QStringLiteral("rows%1.pxat").arg(escaped));
        // The second file has one more key, whose %41 decodes to A. As unusedA is no column it
        // adds no value, but the section now holds a key that needs decoding and so goes the other
        // way.
        QVERIFY(writeFile(name, head + rows + (escaped ? firstPath + "\\unused%41=1\n" : QByteArray())));
        ObjectDataBase db;
        QVERIFY2(db.openDataBase(name), qPrintable(db.getLastError()));
        stored[escaped] = typedRows(db, table);
    }
    // typedRows() gives an empty list on a failure, and two empty lists would pass as equal.
    QVERIFY(stored[0].size() >= 2);
    QCOMPARE(stored[0], stored[1]);
}

void TstTextForm::unreadableFilesFail_data()
{
    // The words "random", "pxap" and "cut" stand for content that the test makes itself. The other
    // values are written to the file as they are.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("reason");

    const QByteArray head("[GeneralSettings]\nline0type=2\n[MiscSettings]\nDatabaseVersion=107\n");
    QTest::newRow("missing file") << QByteArray() << false << "cannot be read";
    QTest::newRow("empty file") << QByteArray() << true << "holds none of the tables of a project";
    QTest::newRow("no groups") << QByteArray("just=text\n") << true << "holds none of the tables of a project";
    QTest::newRow("unknown section only") << QByteArray("[Foo]\nx=1\n") << true
                                          << "holds none of the tables of a project";
    // An array with its size, because the text holds a zero byte at which a plain C string would
    // end. The 1 taken off is the terminating zero.
    static const char binary[] = "SQLite format 3\0\x10\x00\x01\x01\xff\xfe[\x01]\n\x80=\x81";
    QTest::newRow("binary") << QByteArray(binary, sizeof(binary) - 1) << true
                            << "is neither a section, a key nor a comment";
    // An empty reason is contained in any message, so for this row the failure itself is what
    // counts.
    QTest::newRow("random bytes") << QByteArray("random") << true << "";
    QTest::newRow("project database file") << QByteArray("pxap") << true << "";
    QTest::newRow("settings table missing") << QByteArray("[GeneralSettings]\nline0type=1\n[Nodes]\n0\\name=a\n")
                                            << true << "lacks the table MiscSettings";
    QTest::newRow("cut short") << QByteArray("cut") << true << "cut short";
    QTest::newRow("PGN value that is no number")
        << head + "[PGNs0]\n65262\\priority=high\n65263\\priority=6\n" << true
        << "Line 6 of %1: the value \"high\" of the column priority in the table PGNs0 is not a number.";
    QTest::newRow("PGN number that is no number") << head + "[PGNs0]\nEEC1\\priority=3\n" << true
                                                  << "Line 6 of %1: \"EEC1\" in the table PGNs0 is not a number.";
    QTest::newRow("object index that is no index") << head + "[Objects0]\n0x1g00\\name=x\n" << true
                                                   << "\"0x1g00\" in the table Objects0 is not an object index.";
    QTest::newRow("line number out of range") << head + "[Nodes]\n256\\name=x\n" << true
                                              << "\"256\" in the table Nodes is not a line number.";
    // Rows after the first thousand are read ahead of the rows written.
    QByteArray subObjects = head + "[SubObjects0]\n";
    // Puts 1500 good rows before the bad one, more than the first thousand, so the error turns up
    // in the part that is read ahead and still has to reach the caller.
    for (int index = 0x2000; index < 0x2000 + 1500; ++index)
        subObjects += "0x" + QByteArray::number(index, 16) + "\\0x00\\name=s\n";
    QTest::newRow("sub-index that is no index after 1500 rows")
        << subObjects + "0x2000\\0x1g\\name=s\n0x3000\\0x00\\name=s\n" << true
        << "\"0x2000/0x1g\" in the table SubObjects0 is not an object index and sub-index.";
}

void TstTextForm::unreadableFilesFail()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QFETCH(QString, reason);

    const QString name = path(QStringLiteral("bad.pxat"));
    // The database file is saved under its own suffix, and its bytes are then put under the name
    // of a text project.
    if (content == "pxap") {
        ObjectDataBase project;
        QVERIFY(buildFixture(project));
        QVERIFY(project.saveDatabase(path(QStringLiteral("bad.pxap"))));
        content = readFile(path(QStringLiteral("bad.pxap")));
    } else if (content == "random") {
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        QRandomGenerator random(20);
        content.resize(1024);
        for (char& byte : content)
            byte = char(random.bounded(256));
    } else if (content == "cut") {
        // The first half of a file that the tool wrote.
        ObjectDataBase project;
        QVERIFY(buildFixture(project));
        QVERIFY(project.saveDatabase(name));
        content = readFile(name);
        // Half of the file still begins like a valid one, with its first comment line, but the
        // closing line is gone.
        content.truncate(content.size() / 2);
    }
    // Left out for the missing file, where the path must not exist.
    if (create)
        QVERIFY(writeFile(name, content));
    ObjectDataBase db;
    QVERIFY(!db.openDataBase(name));
    // Reasons without a %1 come back unchanged from arg().
    QVERIFY2(db.getLastError().contains(reason.arg(QDir::toNativeSeparators(name))), qPrintable(db.getLastError()));
    QCOMPARE(db.getNodes(), QList<quint8>{0});
    QCOMPARE(db.currentPath(), name);
}

void TstTextForm::nodeSetter_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // An empty value is ignored, so the name set before the call stays.
    QTest::newRow("empty keeps the name") << "0" << "name" << "" << "orig";
    QTest::newRow("blanks are kept") << "0" << "name" << "  a   b " << "  a   b ";
    QTest::newRow("quote") << "0" << "name" << "O'Brien" << "O'Brien";
    QTest::newRow("column in other case") << "0" << "NAME" << "upper" << "upper";
    QTest::newRow("unknown column") << "0" << "nick" << "x" << "orig";
    QTest::newRow("node id as text") << "zero" << "name" << "x" << "orig";
    // The column is a text that matches no column name, although it would form valid SQL if it
    // were pasted into the statement. The name has to stay as it was.
    QTest::newRow("injection attempt") << "0" << "name = 'x' --" << "y" << "orig";
}

void TstTextForm::nodeSetter()
{
    QFETCH(QString, node);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // Sets a known name first, so that a refused call can be told from one that wrote something.
    db.setNodeSqlValue(QStringLiteral("0"), QStringLiteral("name"), QStringLiteral("orig"));
    db.setNodeSqlValue(node, column, value);
    QCOMPARE(scalar(db, QStringLiteral("select name from Nodes where nodeId = 0")), expected);
}

void TstTextForm::objectSetters_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("sub");  // empty: object setter
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");

    // Joins the name and seven further columns. One NULL among them would make the whole result
    // NULL, so "Identity|0000000" also proves that each of the seven holds a 0.
    const QString object = QStringLiteral(
        "select (select string from Strings where id = name) || '|' || datatype || objecttype || description || category"
        " || device_class || fwsupported || metadata from Objects0 where objectindex = 4120");
    QTest::newRow("name creates the object") << "Objects0" << "0x1018" << "" << "name" << "Identity" << object
                                            << "Identity|0000000";
    QTest::newRow("decimal index") << "Objects0" << "4120" << "" << "name" << "Id 'x'" << object << "Id 'x'|0000000";
    // quote() makes the difference visible: '' for an empty text, NULL for none. The object setter
    // stores the empty value, unlike the sub-object setter further down.
    QTest::newRow("empty category is stored")
        << "Objects0" << "0x1018" << "" << "category" << ""
        << "select quote(category) from Objects0 where objectindex = 4120" << "''";
    // The count shows that a refused column does not create the object either.
    QTest::newRow("not a column") << "Objects0" << "0x1018" << "" << "bogus" << "1"
                                  << "select count(*) from Objects0" << "0";
    QTest::newRow("not an object table") << "Nodes" << "0x1018" << "" << "name" << "x"
                                         << "select name from Nodes" << "";
    QTest::newRow("table of a missing line") << "Objects7" << "0x1018" << "" << "name" << "x"
                                             << "select count(*) from sqlite_master where name = 'Objects7'" << "0";
    // 0x10000 is one more than 16 bits hold; cut to them it would become object 0.
    QTest::newRow("index out of range") << "Objects0" << "0x10000" << "" << "name" << "x"
                                        << "select count(*) from Objects0" << "0";
    // The index comes from the argument, so writing the key column through the setter is refused
    // and makes no row.
    QTest::newRow("key column refused") << "Objects0" << "0x1018" << "" << "objectindex" << "5"
                                        << "select count(*) from Objects0" << "0";
    // A new row gets 0 for datatype, accesstype, implementation and metadata, hence "0000", while
    // name and default value stay NULL, hence "NULLNULL".
    QTest::newRow("sub-object placeholder")
        << "SubObjects0" << "0x1018" << "0x1" << "varname" << "v'ar"
        << "select varname || '|' || datatype || accesstype || implementation || metadata || quote(name) || "
           "quote(defaultvalue) from SubObjects0 where objectindex = 4120 and subindex = 1"
        << "v'ar|0000NULLNULL";
    // Here an empty text is ignored altogether, so not even the row comes into being.
    QTest::newRow("empty sub-object text is not written")
        << "SubObjects0" << "0x1018" << "0x1" << "defaultvalue" << ""
        << "select count(*) from SubObjects0" << "0";
    QTest::newRow("denotation becomes a Strings id")
        << "SubObjects0" << "0x1018" << "0x1" << "denotation" << "DCF name"
        << "select string from Strings where id = (select denotation from SubObjects0)" << "DCF name";
    // 0x100 is 256 and does not fit into the 8 bits of a sub-index.
    QTest::newRow("sub-index out of range") << "SubObjects0" << "0x1018" << "0x100" << "varname" << "v"
                                            << "select count(*) from SubObjects0" << "0";
}

void TstTextForm::objectSetters()
{
    QFETCH(QString, table);
    QFETCH(QString, index);
    QFETCH(QString, sub);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, statement);
    QFETCH(QString, expected);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // An empty "sub" picks the object setter; otherwise the sub-object setter is called with the
    // same table, index, column and value.
    if (sub.isEmpty())
        db.setObjectIndexSqlValue(table, index, column, value);
    else
        db.setSubindexSqlValue(table, index, sub, column, value);
    QCOMPARE(scalar(db, statement), expected);
}

void TstTextForm::metadataSetters()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // A line number of two digits, so the setters have to take the whole number from the name
    // "Objects12".
    QVERIFY(db.addNode(12, ObjectDataBase::NODE_DATA_T()));
    const QMap<QString, QString> map = {{QStringLiteral("eds_define"), QStringLiteral("V'1")}};

    // Metadata alone makes the row; the map goes to the line of the table.
    db.setObjectIndexSqlValue(QStringLiteral("Objects12"), QStringLiteral("0x2000"), QStringLiteral("metadata"),
                              ObjectDataBase::encodeMetaData(map));
    db.setSubindexSqlValue(QStringLiteral("SubObjects12"), QStringLiteral("0x2000"), QStringLiteral("0x0"),
                           QStringLiteral("metadata"), ObjectDataBase::encodeMetaData(map));
    // "0" stands for no metadata. Alone it must not create the object, as the check for 0x2001
    // below expects.
    db.setObjectIndexSqlValue(QStringLiteral("Objects12"), QStringLiteral("0x2001"), QStringLiteral("metadata"),
                              QByteArray("0"));
    Index object;
    QVERIFY(db.getIndexData(12, 0x2000, object));
    QCOMPARE(object.metadata, map);
    Sub subObject;
    QVERIFY(db.getSubIndexData(12, 0x2000, 0, subObject));
    QCOMPARE(subObject.metadata, map);
    QVERIFY(!db.existsIndex(12, 0x2001));
    QVERIFY(!db.existsIndex(0, 0x2000));
}

void TstTextForm::blockedSetters()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // Blocking holds back the two object setters, while the node setter still writes; the three
    // checks at the end expect just that.
    db.setBlocked(true);
    db.setObjectIndexSqlValue(QStringLiteral("Objects0"), QStringLiteral("0x1000"), QStringLiteral("name"),
                              QStringLiteral("x"));
    db.setSubindexSqlValue(QStringLiteral("SubObjects0"), QStringLiteral("0x1000"), QStringLiteral("0x0"),
                           QStringLiteral("varname"), QStringLiteral("x"));
    db.setNodeSqlValue(QStringLiteral("0"), QStringLiteral("name"), QStringLiteral("written"));
    db.setBlocked(false);
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from Objects0")), QStringLiteral("0"));
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from SubObjects0")), QStringLiteral("0"));
    QCOMPARE(scalar(db, QStringLiteral("select name from Nodes")), QStringLiteral("written"));
}

QTEST_GUILESS_MAIN(TstTextForm)
#include "tst_textform.moc"
