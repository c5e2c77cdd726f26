// The values gen_objdict.c gives the stack: defaults that name the node-ID,
// read back from the generated tables and compared with what the device
// file means on a node, and sub-objects the tables have no storage for,
// which a generation run without the check refuses.

#include "ccompiler.h"
#include "objdictfixture.h"

#include "ctext.h"
#include "edsimporter.h"
#include "generationrun.h"
#include "helper.h"
#include "objectdatabase.h"
#include "projectbuilder.h"
#include "testfixtures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>


namespace {

// Gives a null string when the file cannot be opened, so a missing file and an empty one look the
// same to the callers.
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Packs index and sub-index into one hash key, the sub-index in the low eight bits: 0x1800 and 1
// become 0x180001.
quint32 key(quint16 index, quint8 subIndex)
{
    return (quint32(index) << 8) | subIndex;
}

// Undoes key() for failure messages: 0x180001 becomes "0x1800:1". The sub-index is printed in
// decimal, as in the comments of the generated tables.
QString where(quint32 key)
{
    return QStringLiteral("0x%1:%2").arg(key >> 8, 4, 16, QLatin1Char('0')).arg(key & 0xFF);
}

// What gen_objdict.c says of the default values: the row of each
// sub-object's default in its constant array, the constant arrays of the
// unsigned types, and the offsets the COB-ID function adds the node-ID to.
struct Defaults
{
    QHash<quint32, int> position;              // key -> default row
    // The list order is the row order of the generated array, so a number from position can be
    // used as an index here. Which list it belongs to depends on the data type of the sub-object.
    QHash<QString, QList<quint64>> constants;  // "u8" -> values
    QHash<quint16, QString> cobIdOffsets;      // communication object -> offset text
};

// Goes over the whole text three times, once for each member of Defaults, and takes what the
// patterns match. Text of another layout is passed over without an error, so the caller has to
// check that something was found.
Defaults readDefaults(const QString& text)
{
    Defaults defaults;
    // The default column follows the flags after two blanks.
    static const QRegularExpression row(QStringLiteral("\t\\{ \\(UNSIGNED8\\)\\d+u, [^\n]*?,  \\(UNSIGNED16\\)(\\d+)u[^\n]*"
                                                       "\\},/\\* (?:\\d+-)?0x([0-9a-f]{4}):(\\d+)\\*/ \n"));
    for (auto it = row.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The index in the comment is hexadecimal and the sub-index decimal, hence the base 16 for
        // one of them only.
        defaults.position.insert(key(quint16(match.captured(2).toUInt(nullptr, 16)), quint8(match.captured(3).toUInt())),
                                 match.captured(1).toInt());
    }
    // The dot has to match line ends because the values stand on lines of their own. The lazy
    // group stops at the first closing brace with a semicolon, which ends the array.
    static const QRegularExpression array(QStringLiteral("\tod_const_(u8|u16|u32)\\[\\d+\\] = \\{\n(.*?)\\};"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // Accepts a cast and a plain decimal number with the suffix u or UL, for example
    // "(UNSIGNED8)44u", and nothing before or after it.
    static const QRegularExpression value(QStringLiteral("^\t\\(UNSIGNED\\d+\\)(\\d+)(?:u|UL)$"));
    for (auto it = array.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QList<quint64>& values = defaults.constants[match.captured(1)];
        // Only the separators between values hold a comma and a line end, so "5u" and "44u" in an
        // array of two give two entries and no empty one at the end.
        for (const QString& entry : match.captured(2).split(QStringLiteral(",\n"))) {
            const QRegularExpressionMatch number = value.match(entry);
            // An entry the pattern cannot read still takes its place in the list as a value with
            // all bits set. Leaving it out would shift the rows behind it, and they would be
            // compared with the wrong sub-objects.
            values << (number.hasMatch() ? number.captured(1).toULongLong() : ~quint64(0));
        }
    }
    static const QRegularExpression assignment(QStringLiteral("cobId = nodeId \\+ (\\S+);\\s*ret = coOdSetCobid\\(0x([0-9a-f]+), 1,"));
    // Group 1 is the offset as written in C and group 2 the index. The pattern demands sub-index
    // 1, so the index alone is enough as the key.
    for (auto it = assignment.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        defaults.cobIdOffsets.insert(quint16(match.captured(2).toUInt(nullptr, 16)), match.captured(1));
    }
    return defaults;
}

} // namespace

// Both tests are driven by data rows and build a fresh database and a temporary folder for each
// row, so no row depends on what an earlier one left behind.
class TestObjDictDefaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nodeIdDefaults_data();
    void nodeIdDefaults();
    void refusedDataTypes_data();
    void refusedDataTypes();
};

void TestObjDictDefaults::initTestCase()
{
    // Test mode moves the standard locations to separate test folders, so a run neither reads nor
    // changes the settings of the person who starts it.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("ozl"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
}

void TestObjDictDefaults::nodeIdDefaults_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("v4");
    const QStringList files { TestFixtures::own(QStringLiteral("eds/nodeid/nodeid_first.eds")),
                              TestFixtures::own(QStringLiteral("eds/nodeid/nodeid_last.eds")),
                              TestFixtures::shared(QStringLiteral("eds/DS301_profile.eds")) };
    // Three files on two stack variants make six rows. The row name carries the bare file name,
    // while the column holds the full path.
    for (const QString& file : files) {
        for (const bool v4 : { false, true })
            QTest::addRow("%s, %s", qPrintable(QFileInfo(file).fileName()), v4 ? "V4" : "classic") << file << v4;
    }
}

// The stack adds the node-ID to the number a default holds when the device
// file names the node-ID: on nodes 1 and 5 the result is what the file's
// expression gives there, whichever way round it is written.
void TestObjDictDefaults::nodeIdDefaults()
{
    QFETCH(QString, file);
    QFETCH(bool, v4);
    // The rows are created without a look at the disk, so a file that is absent has to be dealt
    // with here, before a database is built for it.
    OZL_SKIP_WITHOUT_FIXTURE(file);

    ObjectDataBase db;
    ProjectBuilder project(db);
    project.line(0, LineKind::CANopen).general(QStringLiteral("overwrite_predef"), QStringLiteral("1"));
    QVERIFY2(project.ok(), qPrintable(project.error()));
    EDSImporter importer;
    QVERIFY(importer.setDatabase(&db));
    QVERIFY(importer.setFile(file));
    // The import is started and then waited for; its outcome can only be asked for after wait()
    // has returned.
    QVERIFY(importer.start());
    importer.wait();
    QVERIFY(importer.succeeded());

    QTemporaryDir dir;
    // The generator helper reports through its text: an empty string is success, and anything else
    // becomes the failure message.
    const QString error = ObjDictFixture::runGenerator(db, dir.path(), v4);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString text = readFile(dir.filePath(QStringLiteral("gen_objdict.c")));
    const Defaults defaults = readDefaults(text);
    // If the layout of the generated rows changed, the pattern would match nothing. This check
    // reports that directly, before the loop complains about a single sub-object.
    QVERIFY(!defaults.position.isEmpty());

    // Device files may write the token in upper or lower case, so the search ignores case.
    static const QRegularExpression nodeIdToken(QStringLiteral("\\$nodeid"), QRegularExpression::CaseInsensitiveOption);
    int compared = 0;
    int withNodeId = 0;
    for (const quint16 index : db.getIndices(0, 0x1000, 0xFFFF)) {
        for (const quint8 subIndex : db.getSubIndices(0, index, 0)) {
            ObjectDataBase::SUBINDEX_DATA_T sub;
            QVERIFY(db.getSubIndexData(0, index, subIndex, sub));
            // The codes 5, 6 and 7 are the unsigned types whose constant arrays readDefaults()
            // collects. Another type leaves the name empty, and the sub-object is passed over
            // below.
            const QString array = sub.datatype == 5 ? QStringLiteral("u8")
                                  : sub.datatype == 6 ? QStringLiteral("u16")
                                  : sub.datatype == 7 ? QStringLiteral("u32")
                                                      : QString();
            const QString expression = sub.defaultvalue.trimmed();
            if (array.isEmpty() || expression.isEmpty())
                continue;
            const quint32 k = key(index, subIndex);
            // From here on the sub-object has a default of a supported type, so a missing row is
            // an error and not a reason to skip it.
            QVERIFY2(defaults.position.contains(k), qPrintable(where(k)));
            const int row = defaults.position.value(k);
            const QList<quint64> values = defaults.constants.value(array);
            // The row number comes from the description table and the values from another table.
            // This check ties the two together and keeps values.at() below inside the list.
            QVERIFY2(row < values.size(), qPrintable(where(k)));
            const bool nodeId = expression.contains(nodeIdToken);
            // These are the communication parameters of receive PDOs, from 0x1400, and of transmit
            // PDOs, from 0x1800. Their sub-index 1 holds the COB-ID.
            const bool communication = (index >= 0x1400 && index <= 0x15FF) || (index >= 0x1800 && index <= 0x19FF);
            // Both sides are cut to the width of the data type, so a sum that runs over wraps the
            // same way on each: in an UNSIGNED8, 255 plus node 1 is 0.
            const quint64 mask = sub.datatype == 5 ? 0xFF : sub.datatype == 6 ? 0xFFFF : 0xFFFFFFFF;
            // One node would not be enough to tell the formulas apart. A row holding 1 would pass
            // for "2*$NODEID" on node 1, as 1 + 1 is 2, but on node 5 it gives 6 where 10 is
            // expected.
            for (const quint8 node : { 1, 5 }) {
                const quint64 expected = Helper::evaluateCob(expression, node) & mask;
                // The generated row holds the number without the node-ID, which is added here as
                // the stack would: "$NODEID+0x180" is stored as 384 and gives 385 on node 1 and
                // 389 on node 5.
                const quint64 onNode = (values.at(row) + (nodeId ? node : 0)) & mask;
                QVERIFY2(onNode == expected, qPrintable(QStringLiteral("%1 \"%2\" on node %3: %4, expected %5")
                                                            .arg(where(k), expression)
                                                            .arg(node)
                                                            .arg(onNode)
                                                            .arg(expected)));
                // The COB-ID function writes the same COB-ID.
                if (communication && subIndex == 1 && nodeId) {
                    QVERIFY2(defaults.cobIdOffsets.contains(index), qPrintable(where(k)));
                    // The offset was kept as C text, so it is converted first. Adding the node
                    // must lead to the same COB-ID as the table did.
                    QCOMPARE((CText::toUnsigned(defaults.cobIdOffsets.value(index)) + node) & mask, expected);
                }
            }
            // A COB-ID written without the node-ID is fixed. An entry in the COB-ID function would
            // add the node to it, so there must be none.
            if (communication && subIndex == 1 && !nodeId)
                QVERIFY2(!defaults.cobIdOffsets.contains(index), qPrintable(where(k)));
            // Counted after the checks, so the totals cover only sub-objects that were really
            // compared.
            ++compared;
            withNodeId += nodeId ? 1 : 0;
        }
    }
    // A file whose sub-objects were all skipped would otherwise pass. The second count makes sure
    // the file has at least one default with a node-ID, which is what the test is about.
    QVERIFY(compared > 0);
    QVERIFY(withNodeId > 0);

    // The output folder is also the include path of the compile, so the headers have to be written
    // there before the compiler runs.
    QVERIFY(ObjDictFixture::writeCompileHeaders(dir.path(), v4, db));
    const QString messages = CCompiler::syntaxErrors({ dir.filePath(QStringLiteral("gen_objdict.c")) }, { dir.path() });
    QVERIFY2(messages.isEmpty(), qPrintable(messages));
}

void TestObjDictDefaults::refusedDataTypes_data()
{
    QTest::addColumn<int>("lineType");
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QString>("values");  // "types", "unknown", "node-ID", "numbers" or "no numbers"
    QTest::addColumn<QString>("file");
    // Five groups of values, each with CANopen alone and with a second protocol on the line, make
    // ten rows for each stack variant and twenty in all. The last column names the output file
    // that must stay untouched: gen_objdict.c for CANopen alone, gen_mp.c for the mixed lines.
    for (const bool v4 : { false, true }) {
        const char* stack = v4 ? "V4" : "classic";
        QTest::addRow("REAL64, INTEGER48, UNSIGNED56, CANopen, %s", stack)
            << int(LineKind::CANopen) << v4 << QStringLiteral("types") << QStringLiteral("gen_objdict.c");
        QTest::addRow("REAL64, INTEGER48, UNSIGNED56, CANopen and J1939, %s", stack)
            << int(LineKind::CANopenJ1939) << v4 << QStringLiteral("types") << QStringLiteral("gen_mp.c");
        QTest::addRow("unknown type code, CANopen, %s", stack)
            << int(LineKind::CANopen) << v4 << QStringLiteral("unknown") << QStringLiteral("gen_objdict.c");
        QTest::addRow("unknown type code, CANopen and raw CAN, %s", stack)
            << int(LineKind::CANopenRawCan) << v4 << QStringLiteral("unknown") << QStringLiteral("gen_mp.c");
        QTest::addRow("node-ID in other forms, CANopen, %s", stack)
            << int(LineKind::CANopen) << v4 << QStringLiteral("node-ID") << QStringLiteral("gen_objdict.c");
        QTest::addRow("node-ID in other forms, CANopen and J1939, %s", stack)
            << int(LineKind::CANopenJ1939) << v4 << QStringLiteral("node-ID") << QStringLiteral("gen_mp.c");
        QTest::addRow("numbers outside their types, CANopen, %s", stack)
            << int(LineKind::CANopen) << v4 << QStringLiteral("numbers") << QStringLiteral("gen_objdict.c");
        QTest::addRow("numbers outside their types, CANopen and J1939, %s", stack)
            << int(LineKind::CANopenJ1939) << v4 << QStringLiteral("numbers") << QStringLiteral("gen_mp.c");
        QTest::addRow("texts that are no numbers, CANopen, %s", stack)
            << int(LineKind::CANopen) << v4 << QStringLiteral("no numbers") << QStringLiteral("gen_objdict.c");
        QTest::addRow("texts that are no numbers, CANopen and raw CAN, %s", stack)
            << int(LineKind::CANopenRawCan) << v4 << QStringLiteral("no numbers") << QStringLiteral("gen_mp.c");
    }
}

// With the check switched off the generator itself refuses a sub-object
// whose value would have no place in the tables or lose its node-ID term:
// the run names the object, the sub-index and the type or value, the file
// of an earlier run stays, and what the run writes compiles.
void TestObjDictDefaults::refusedDataTypes()
{
    // The line kind travels through the data table as an int and is turned back into a LineKind
    // when the project is set up.
    QFETCH(int, lineType);
    QFETCH(bool, v4);
    QFETCH(QString, values);
    QFETCH(QString, file);

    using ObjDictFixture::Sub;
    ObjectDataBase db;
    ProjectBuilder project(db);
    // GenerationRun::run() is given only the database and the folder, so the choice between V4 and
    // classic has to be made in the project settings.
    project.line(0, LineKind(lineType))
        .general(QStringLiteral("use_core_headers"), v4 ? QStringLiteral("V4") : QStringLiteral("0"))
        .general(QStringLiteral("new_init_structure"), QStringLiteral("1"));
    QVERIFY2(project.ok(), qPrintable(project.error()));
    QVERIFY(ObjDictFixture::buildLine(db, 0));
    // Sub-index 0 holds the highest sub-index, here 3. The branches that add five entries replace
    // it with one that says 5.
    QList<Sub> subs { Sub(0, 5, QStringLiteral("const"), QStringLiteral("3")).constant() };
    QStringList expected;
    if (values == QLatin1String("unknown")) {
        const quint16 unknownType = 0x63;
        // The three entries cover different kinds of storage: a plain writable value, a constant
        // and an application variable. The third has no default at all, so its refusal must come
        // from the type and not from the value.
        subs << Sub(1, unknownType, QStringLiteral("rw"), QStringLiteral("1"))
             << Sub(2, unknownType, QStringLiteral("ro"), QStringLiteral("2")).constant()
             << Sub(3, unknownType, QStringLiteral("rw"), QString()).variable(QStringLiteral("odd"));
        for (int i = 1; i <= 3; ++i)
            expected << QStringLiteral("Object 0x2400 sub-index %1 of line 0 has the unknown data type 0x0063; the "
                                       "object dictionary cannot describe it.")
                            .arg(i);
    } else if (values == QLatin1String("node-ID")) {
        // Each form names the node-ID but is not a plain sum of a number and the node-ID, so no
        // single stored number would be right on every node.
        const QStringList forms { QStringLiteral("$NODEID*1000000000"), QStringLiteral("$NODEID+1;2"),
                                  QStringLiteral("2*$NODEID") };
        subs << Sub(1, 7, QStringLiteral("rw"), forms.at(0)) << Sub(2, 7, QStringLiteral("ro"), forms.at(1)).constant()
             << Sub(3, 5, QStringLiteral("rw"), forms.at(2));
        // Sub-indices count from 1 and the list from 0, so sub-index 1 belongs to the first form.
        for (int i = 1; i <= 3; ++i)
            expected << QStringLiteral("Object 0x2400 sub-index %1 of line 0 has the default value \"%2\", which names "
                                       "the node-ID in a form the stack cannot hold.")
                            .arg(i)
                            .arg(forms.at(i - 1));
    } else if (values == QLatin1String("numbers")) {
        // What gen_objdict.c would cut to 0, 44, 255 and 59391; a high limit
        // that a UNSIGNED16 cannot hold.
        project.general(QStringLiteral("limit_check"), QStringLiteral("1"));
        // Sub-indices 1 to 4 are refused for their default. Sub-index 5 has a valid default of 5,
        // and only its high limit, 70000 against a maximum of 65535, is at fault; the limit check
        // is switched on for it.
        subs << Sub(1, 5, QStringLiteral("rw"), QStringLiteral("256")) << Sub(2, 5, QStringLiteral("ro"), QStringLiteral("300")).constant()
             << Sub(3, 5, QStringLiteral("rw"), QStringLiteral("0x1FF")).variable(QStringLiteral("app"))
             << Sub(4, 6, QStringLiteral("rw"), QStringLiteral("99999999999"))
             << Sub(5, 6, QStringLiteral("rw"), QStringLiteral("5")).limits(QStringLiteral("0"), QStringLiteral("70000"));
        subs.first() = Sub(0, 5, QStringLiteral("const"), QStringLiteral("5")).constant();
        // Each entry lists sub-index, kind of value, value, data type and permitted range, in the
        // order of the placeholders in the message.
        const QList<QStringList> refused { { "1", "default value", "256", "UNSIGNED8", "0 to 255" },
                                           { "2", "default value", "300", "UNSIGNED8", "0 to 255" },
                                           { "3", "default value", "0x1FF", "UNSIGNED8", "0 to 255" },
                                           { "4", "default value", "99999999999", "UNSIGNED16", "0 to 65535" },
                                           { "5", "high limit", "70000", "UNSIGNED16", "0 to 65535" } };
        // The five texts go into one arg() call, which fills all places at once, so a value that
        // contains a percent sign cannot be taken for a further placeholder.
        for (const QStringList& entry : refused)
            expected << QStringLiteral("Object 0x2400 sub-index %1 of line 0 has the %2 \"%3\", which the data type "
                                       "%4 cannot hold (%5).")
                            .arg(entry.at(0), entry.at(1), entry.at(2), entry.at(3), entry.at(4));
    } else if (values == QLatin1String("no numbers")) {
        // What gen_objdict.c would write as 0; a node-ID sum and an empty
        // default pass.
        subs << Sub(1, 5, QStringLiteral("rw"), QStringLiteral("0xZZ"))
             << Sub(2, 3, QStringLiteral("ro"), QStringLiteral("1.5")).constant()
             << Sub(3, 8, QStringLiteral("rw"), QStringLiteral(" abc ")).variable(QStringLiteral("real"))
             << Sub(4, 7, QStringLiteral("rw"), QStringLiteral("$NODEID+0x180"))
             << Sub(5, 8, QStringLiteral("rw"), QString());
        subs.first() = Sub(0, 5, QStringLiteral("const"), QStringLiteral("5")).constant();
        // Sub-indices 4 and 5 are missing from the list because they must pass. The message shows
        // "abc" although the default was given with blanks around it, so the expected text is the
        // trimmed one.
        const QList<QStringList> refused { { "1", "0xZZ", "UNSIGNED8", "0 to 255" },
                                           { "2", "1.5", "INTEGER16", "-32768 to 32767" },
                                           { "3", "abc", "REAL32", "-3.40282347e+38 to 3.40282347e+38" } };
        for (const QStringList& entry : refused)
            expected << QStringLiteral("Object 0x2400 sub-index %1 of line 0 has the default value \"%2\", which is no "
                                       "number of the data type %3 (%4).")
                            .arg(entry.at(0), entry.at(1), entry.at(2), entry.at(3));
    } else {
        // The codes 17, 19 and 26 are REAL64, INTEGER48 and UNSIGNED56, in the order of the names
        // below. All three defaults are ordinary numbers, so only the types can be the reason for
        // the refusal.
        subs << Sub(1, 17, QStringLiteral("rw"), QStringLiteral("1.5"))
             << Sub(2, 19, QStringLiteral("ro"), QStringLiteral("-3")).constant()
             << Sub(3, 26, QStringLiteral("rw"), QStringLiteral("7")).variable(QStringLiteral("wide"));
        const QStringList types { QStringLiteral("REAL64"), QStringLiteral("INTEGER48"), QStringLiteral("UNSIGNED56") };
        for (int i = 1; i <= 3; ++i)
            expected << QStringLiteral("Object 0x2400 sub-index %1 of line 0 has the data type %2, for which the object "
                                       "dictionary has no storage.")
                            .arg(i)
                            .arg(types.at(i - 1));
    }
    // The object is added as a record, object code 9, with the collected entries. All expected
    // messages therefore name 0x2400.
    QVERIFY(ObjDictFixture::addObject(db, 0, 0x2400, 9, subs));

    QTemporaryDir dir;
    const QString earlier = QStringLiteral("/* the file of an earlier run */\n");
    QFile previous(dir.filePath(file));
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write(earlier.toUtf8());
    // The file has to be closed before the run, so that its content is on the disk and no handle
    // is open when the generator looks at it.
    previous.close();

    const QString log = GenerationRun::run(db, dir.path());
    // Joining with one blank asks for more than each message alone: they must follow one another
    // directly, in the order of the sub-indices.
    QVERIFY2(log.contains(expected.join(QLatin1Char(' '))), qPrintable(log));
    // No other sub-object is refused.
    QCOMPARE(log.count(QLatin1String("Object 0x2400 sub-index")), expected.size());
    // The planted text must come back unchanged, which shows that the refused run neither emptied
    // nor replaced the file.
    QCOMPARE(readFile(dir.filePath(file)), earlier);

    // Nothing written names a type the stack lacks, and every C file of
    // the run compiles.
    const QStringList written = QDir(dir.path()).entryList({ QStringLiteral("gen_*") }, QDir::Files);
    for (const QString& name : written) {
        const QString text = readFile(dir.filePath(name));
        QVERIFY2(!text.contains(QLatin1String("DTYPE_UNKNOWN")) && !text.contains(QLatin1String("DTYPE_R64"))
                     && !text.contains(QLatin1String("DTYPE_I48")) && !text.contains(QLatin1String("DTYPE_U56")),
                 qPrintable(name));
        if (name.endsWith(QLatin1String(".c")) && name != file) {
            const QString messages = CCompiler::syntaxErrors({ dir.filePath(name) }, { dir.path() },
                                                             { QStringLiteral("-DOZL_USE_GENERATED_VARIABLES") });
            QVERIFY2(messages.isEmpty(), qPrintable(name + QLatin1Char('\n') + messages));
        }
    }
}

// Starts the tests with a QCoreApplication and no GUI, so no display is needed. The moc output is
// included because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestObjDictDefaults)
#include "tst_objdictdefaults.moc"
