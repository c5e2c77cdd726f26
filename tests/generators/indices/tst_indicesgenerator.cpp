// The index defines "gen_indices.h": names made from project texts, their
// duplicates, line prefixes and the address-claim block.

#include "ccompiler.h"
#include "generatorregistry.h"
#include "indices/indicesgenerator.h"
#include "nametable.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

constexpr quint8 TX = ObjectDataBase::DirectionTransmit;
constexpr quint8 RX = ObjectDataBase::DirectionReceive;

using Defines = QMap<QString, QString>;

// Picks where newProject puts its entries and, through clashingNames, whether the generator runs
// in multi-line mode. One line forces names of every kind to compete with each other; two lines
// separate the CAN-IDs from the objects and PGNs by their line prefix.
enum class Layout {
    OneLine,   // everything on line 0 (J1939 + raw CAN)
    TwoLines   // objects and PGNs on line 0 (J1939), CAN-IDs on line 1 (raw CAN)
};

// Adds an object together with its sub-objects. The index has to go in before its sub-indexes, and
// the first refused insert ends the call with false, leaving what was added before it in the
// database.
bool addObject(ObjectDataBase& db, quint8 line, quint16 index, const QString& name, int objectType = 7,
               const QStringList& subNames = {}, const QString& objectDefine = QString())
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    object.objecttype = CANopen::ObjectCode(objectType);
    // Tests for null, not for empty: the default argument is a null string and stores no metadata,
    // while an empty literal would be stored as a define.
    if (!objectDefine.isNull())
        object.metadata.insert(QStringLiteral("objectdefine"), objectDefine);
    if (!db.addIndex(line, index, object))
        return false;
    // Sub-index 0 is written even without sub-names and carries their count as its default value,
    // "3" for the object "Values".
    ObjectDataBase::SUBINDEX_DATA_T count;
    count.name = QStringLiteral("Highest sub-index supported");
    count.defaultvalue = QString::number(subNames.size());
    if (!db.addSubIndex(line, index, 0, count))
        return false;
    // Sub-names start at sub-index 1 because 0 holds the count. For "Values" this gives Pump = 1,
    // Pump = 2 and "Temp. (°C)" = 3, the numbers the S_ defines are later compared with.
    for (int i = 0; i < subNames.size(); ++i) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = subNames.at(i);
        sub.datatype = 7;
        if (!db.addSubIndex(line, index, quint8(i + 1), sub))
            return false;
    }
    return true;
}

// Adds a PGN and then its SPNs, numbering their positions from 0 in list order. The direction goes
// into the SPN key as well, so SPN 84 can exist under 0xFEF1 both for receive and for transmit.
bool addPgn(ObjectDataBase& db, quint8 line, quint32 number, quint8 direction, const QString& name,
            const QList<QPair<quint32, QString>>& spns = {})
{
    ObjectDataBase::PGN pgn;
    pgn.name = name;
    pgn.number = number;
    pgn.direction = direction;
    if (!db.addPGN(line, number, pgn))
        return false;
    quint8 pos = 0;
    for (const auto& [number2, spnName] : spns) {
        ObjectDataBase::SPN spn;
        spn.name = spnName;
        spn.pos = pos++;
        spn.datatype = 5;
        spn.pgnnumber = number;
        spn.direction = direction;
        spn.spnnumber = number2;
        if (!db.addSPN(line, number, direction, number2, spn))
            return false;
    }
    return true;
}

// Adds a CAN-ID and its data elements. Position and element number are both the list index,
// starting at 0, whereas the generated defines for three elements are expected to count 1 to 3.
bool addCanId(ObjectDataBase& db, quint8 line, quint32 id, quint8 direction, const QString& name,
              const QStringList& elements = {})
{
    ObjectDataBase::CANID canId;
    canId.id = id;
    canId.name = name;
    canId.direction = direction;
    if (!db.addCANID(line, id, canId))
        return false;
    for (int i = 0; i < elements.size(); ++i) {
        ObjectDataBase::DataElement element;
        element.name = elements.at(i);
        element.pos = quint8(i);
        element.datatype = 5;
        element.canid = id;
        element.direction = direction;
        element.number = quint32(i);
        if (!db.addDataElement(line, id, direction, quint32(i), element))
            return false;
    }
    return true;
}

// Names that clash: "Pump" three times, "Temp. (°C)", in every kind.
std::unique_ptr<ObjectDataBase> newProject(Layout layout)
{
    auto db = std::make_unique<ObjectDataBase>();
    if (!db->createNewDataBase())
        return nullptr;
    const quint8 rawLine = layout == Layout::OneLine ? 0 : 1;
    bool ok = true;
    if (layout == Layout::OneLine) {
        ok = db->setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("7"));
    } else {
        ok = db->addNode(1, ObjectDataBase::NODE_DATA_T())
                && db->setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2"))
                && db->setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("4"));
    }
    const QStringList comParameters{"Highest", "COB-ID", "Transmission type"};
    // The chain stops at the first failed insert, and the caller then gets a null project instead
    // of one with some of the clashes missing. The names and numbers here are the source of the
    // expected table in clashingNames, so a change to one needs a change to the other.
    ok = ok && addObject(*db, 0, 0x1400, QStringLiteral("RPDO communication parameter"), 9, comParameters)
            && addObject(*db, 0, 0x1401, QStringLiteral("RPDO communication parameter"), 9, comParameters)
            && addObject(*db, 0, 0x1800, QStringLiteral("TPDO comm par 1 for node 5 speed"), 9, comParameters)
            && addObject(*db, 0, 0x2000, QStringLiteral("Pump"))
            && addObject(*db, 0, 0x2001, QStringLiteral("Pump"))
            && addObject(*db, 0, 0x2002, QStringLiteral("Pump"))
            && addObject(*db, 0, 0x2003, QStringLiteral("Temp. (°C)"))
            && addObject(*db, 0, 0x2004, QStringLiteral("-Speed-"))
            && addObject(*db, 0, 0x2005, QString())
            && addObject(*db, 0, 0x2006, QStringLiteral("Values"), 8,
                         {QStringLiteral("Pump"), QStringLiteral("Pump"), QStringLiteral("Temp. (°C)")})
            && addObject(*db, 0, 0x2007, QStringLiteral("Named"), 7, {}, QStringLiteral("my obj"))
            && addObject(*db, 0, 0x2008, QStringLiteral("Defined"), 7, {}, QStringLiteral("ID_PUMP"))
            && addObject(*db, 0, 0x2009, QStringLiteral("Plain var"), 7, {QStringLiteral("Not an array")})
            && addPgn(*db, 0, 0xFEF1, RX, QStringLiteral("Pump"),
                      {{84, QStringLiteral("Pump")}, {85, QStringLiteral("Pump")}, {86, QStringLiteral("Pump")},
                       {87, QStringLiteral("Temp. (°C)")}})
            && addPgn(*db, 0, 0xFEF2, RX, QStringLiteral("Temp. (°C)"))
            && addPgn(*db, 0, 0xFEF1, TX, QStringLiteral("Pump"), {{84, QStringLiteral("Pump")}})
            && addCanId(*db, rawLine, 0x050, RX, QStringLiteral("0200"))
            && addCanId(*db, rawLine, 0x100, RX, QStringLiteral("Pump"),
                        {QStringLiteral("Pump"), QStringLiteral("Pump"), QStringLiteral("Pump")})
            && addCanId(*db, rawLine, 0x200, RX, QStringLiteral("Pump"))
            && addCanId(*db, rawLine, 0x300, TX, QStringLiteral("Temp. (°C)"));
    return ok ? std::move(db) : nullptr;
}

// Result of one generator run. The header stays empty when the run could not start or the file
// could not be opened, so a test has to look at both members.
struct Run
{
    bool error = false;
    QString header;
};

// Runs the generator from setup to the finished file and reads the file back. Lines, database and
// folder must be set before the writable check and the start, and the spy must be connected before
// the start or it would miss progress signals.
Run generate(ObjectDataBase* db, const QString& folder, bool multiLine)
{
    Run run;
    IndicesGenerator generator;
    generator.mMultiLine = multiLine;
    // The lines to generate are taken from the database, which is why the two-line project has to
    // register node 1.
    generator.setLineList(db->getNodes());
    generator.setDatabase(db);
    generator.setOutputDirectory(folder);
    // The base name holds the characters that end a C comment. It is printed in the comment at the
    // top of the header, so it would close that comment early if it were copied unchanged.
    generator.setBaseName(QStringLiteral("clash*/"));
    QSignalSpy spy(&generator, &AbstractGenerator::progress);
    if (!generator.checkOutputWritable() || generator.start() != 0) {
        run.error = true;
        return run;
    }
    generator.waitForFinished();
    // The thread has to be over and the events queued for this thread delivered before the error
    // state, the progress list and the file are read.
    generator.mThread->wait();
    QCoreApplication::sendPostedEvents();
    // A run counts as good only if the last progress value is 100. The isEmpty test must stay in
    // front of last(), which needs at least one entry.
    run.error = generator.hasGeneratorError() || spy.isEmpty() || spy.last().at(0).toInt() != 100;
    QFile file(QStringLiteral("%1/gen_indices.h").arg(folder));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        run.header = QString::fromUtf8(file.readAll());
    return run;
}

// Every "#define NAME value" of the header; a name defined twice is
// recorded as "<twice>".
Defines definesOf(const QString& header)
{
    // The multiline option lets ^ match at each line start, and " +" accepts the one or two spaces
    // the generator puts after #define. Note that \s+ also crosses line ends: a name with nothing
    // behind it on its line is recorded with the next word of the text as its value.
    static const QRegularExpression define(QStringLiteral("^#define +(\\S+)\\s+(\\S+)"),
                                           QRegularExpression::MultilineOption);
    Defines defines;
    QRegularExpressionMatchIterator it = define.globalMatch(header);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        // A map keeps one value per name, so a repeated name would silently replace the earlier
        // one; the marker keeps the repetition visible, also for a third definition.
        defines.insert(name, defines.contains(name) ? QStringLiteral("<twice>") : match.captured(2));
    }
    return defines;
}

// Writes a C source that includes the header and initialises one constant from each define, then
// has the compiler check its syntax. A name that is no valid C identifier or a value that is no
// constant shows up here, though the text comparisons might accept it. An empty result means no
// problems.
QString compileProblems(const QString& folder, const Defines& defines)
{
    QString c = QStringLiteral("#include \"gen_indices.h\"\n");
    int i = 0;
    for (auto it = defines.cbegin(); it != defines.cend(); ++it) {
        // The include guard is skipped because it is not one of the numeric defines. The constants
        // are numbered, so their own names cannot clash.
        if (it.key() != QLatin1String("GEN_INDICES_H"))
            c += QStringLiteral("const unsigned long use_%1 = %2;\n").arg(i++).arg(it.key());
    }
    const QString source = folder + QStringLiteral("/use_indices.c");
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(c.toUtf8()) < 0)
        return QStringLiteral("cannot write ") + source;
    // Closing flushes the buffered text to disk; the compiler opens the file by its path and would
    // otherwise see an incomplete source.
    file.close();
    return CCompiler::syntaxErrors({ source }, { folder });
}

} // namespace

// Qt Test runs each private slot as a test, initTestCase once before the others. A slot ending in
// _data supplies the rows for the test of the same name. Each test builds its own database and
// folder, so the order of the tests does not matter.
class tst_IndicesGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void toIdentifier_data();
    void toIdentifier();
    void clashingNames_data();
    void clashingNames();
    void emptyProjectStillClosesTheFile();
    void unwritableFileFails();
    void registeredForTheRun();
    void nameTable();
};

void tst_IndicesGenerator::nameTable()
{
    // The names of a file: a name split anywhere is the same name, values
    // stay with their names while the table grows, an empty name is one.
    NameTable<int> names;
    // Gives distinct names in a scattered order: 100003 is prime and 7919 is no multiple of it, so
    // no remainder repeats for i below 100003. For i = 13 the product 102947 leaves 2944, giving
    // S_NAME_2944. The largest product, 4999 * 7919, still fits in an int.
    const auto nameOf = [](int i) { return QStringLiteral("S_NAME_%1").arg(i * 7919 % 100003); };
    for (int i = 0; i < 5000; ++i) {
        const QString name = nameOf(i);
        bool entered = false;
        // The split point runs from 0 to 8, so the first part is sometimes empty and sometimes
        // reaches into the digits: i = 8 is entered as "S_NAME_6" and "3352". The value is
        // assigned through the reference that get returns.
        names.get(name.left(i % 9), name.mid(i % 9), &entered) = i;
        QVERIFY(entered);
    }
    bool entered = true;
    names.get(QString(), &entered) = -1;
    QVERIFY(entered);
    // 5000 generated names plus the empty one.
    QCOMPARE(names.size(), qsizetype(5001));
    for (int i = 0; i < 5000; ++i) {
        const QString name = nameOf(i);
        QVERIFY(names.contains(name));
        QVERIFY(names.contains(name.left(2), name.mid(2)));
        // Near misses: one character more, and a different case in the first letter. Both must
        // count as other names.
        QVERIFY(!names.contains(name + QLatin1Char('_')));
        QVERIFY(!names.contains(QLatin1Char('s') + name.mid(1)));
        // Adds 1 through the returned reference and reads the value again, which shows that get
        // refers to the stored value and not to a copy.
        names.get(name, &entered) += 1;
        QVERIFY(!entered);
        QCOMPARE(names.get(name), i + 1);
    }
    // A null view has to find the entry made with the empty QString above.
    QCOMPARE(names.get(QStringView(), &entered), -1);
    QVERIFY(!entered);
    QCOMPARE(names.size(), qsizetype(5001));
    // Split at every place, whatever the lengths of the parts.
    for (int i : { 3, 4999 }) {
        const QString name = nameOf(i) + QStringLiteral("_WITH_A_LONGER_TAIL");
        names.get(name) = i;
        // k runs up to and including the length, so each of the two parts is empty once.
        for (int k = 0; k <= name.size(); ++k) {
            QVERIFY(names.contains(name.left(k), name.mid(k)));
            QCOMPARE(names.get(name.left(k), name.mid(k)), i);
            QVERIFY(!names.contains(name.left(k), name.mid(k) + QLatin1Char('X')));
        }
    }
    // Only the two long names were added to the 5001; the many lookups in between must not have
    // entered anything.
    QCOMPARE(names.size(), qsizetype(5003));
    names.clear();
    QCOMPARE(names.size(), qsizetype(0));
    QVERIFY(!names.contains(nameOf(1)));
    // After clear, get enters the name afresh with a zero value instead of bringing back the old
    // one.
    QCOMPARE(names.get(nameOf(1)), 0);
}

void tst_IndicesGenerator::initTestCase()
{
    // Test mode makes QStandardPaths return separate test locations, so files written there do not
    // mix with the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
}

// The rows fix how characters that C does not allow disappear: in the first, "._(°" shrinks to a
// single underscore and the closing bracket leaves nothing behind. The row "I_" explains why the
// unnamed object 0x2005 is expected as plain "I" in clashingNames.
void tst_IndicesGenerator::toIdentifier_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unit in brackets") << QStringLiteral("I_TEMP._(°C)") << QStringLiteral("I_TEMP_C");
    QTest::newRow("dashes around") << QStringLiteral("I_-SPEED-") << QStringLiteral("I_SPEED");
    QTest::newRow("empty name") << QStringLiteral("I_") << QStringLiteral("I");
    QTest::newRow("only one leading underscore goes") << QStringLiteral("__A__") << QStringLiteral("A");
    QTest::newRow("identifier unchanged") << QStringLiteral("S_MY_SUB_2") << QStringLiteral("S_MY_SUB_2");
}

void tst_IndicesGenerator::toIdentifier()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(IndicesGenerator::toIdentifier(text), expected);
}

void tst_IndicesGenerator::clashingNames_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<bool>("generateML");
    QTest::addColumn<QString>("prefix");      // of the first line
    QTest::addColumn<QString>("rawPrefix");   // of the raw CAN line
    QTest::addColumn<bool>("addressClaim");

    // Prefixes are expected in two cases: when the generateML setting is on, even with a single
    // line, and when the generator runs in multi-line mode. Only the two-line row expects the
    // address-claim block.
    QTest::newRow("one line") << Layout::OneLine << false << QString() << QString() << false;
    QTest::newRow("one line, generateML") << Layout::OneLine << true << QStringLiteral("L0_") << QStringLiteral("L0_")
                                          << false;
    QTest::newRow("two lines") << Layout::TwoLines << false << QStringLiteral("L0_") << QStringLiteral("L1_") << true;
}

void tst_IndicesGenerator::clashingNames()
{
    QFETCH(Layout, layout);
    QFETCH(bool, generateML);
    QFETCH(QString, prefix);
    QFETCH(QString, rawPrefix);
    QFETCH(bool, addressClaim);

    auto db = newProject(layout);
    QVERIFY(db);
    if (generateML)
        QVERIFY(db->setMiscSetting(QStringLiteral("generateML"), QStringLiteral("true")));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Multi-line mode stays off in the generateML row, so the prefix there can come only from the
    // project setting.
    const Run run = generate(db.get(), dir.path(), layout == Layout::TwoLines);
    QVERIFY(!run.error);
    // The space in "clash* /" keeps the base name from ending the header's comment.
    QVERIFY(run.header.startsWith(QLatin1String("/*\n *  CO index/J1939 PGN/raw CAN-ID  defines for clash* /")));
    QVERIFY(run.header.endsWith(QLatin1String("\t0x0u\n\n#endif /* GEN_INDICES_H */\n")));

    const Defines defines = definesOf(run.header);
    QVERIFY2(!defines.values().contains(QStringLiteral("<twice>")), qPrintable(run.header));

    const QString p = prefix;
    const QString r = rawPrefix;
    // The first user of a name keeps it plain and later ones get a suffix. Objects, sub-objects
    // and PGNs count up: I_PUMP, I_PUMP1, I_PUMP2. SPNs add the PGN in hex and then, if that is
    // taken too, their own number: 84 is SPN_PUMP, 85 SPN_PUMP_fef1, 86 SPN_PUMP_fef1_86, and 84
    // of the transmit PGN SPN_PUMP_fef1_84. CAN-ID values are running numbers per direction, so
    // 0x050, 0x100 and 0x200 give 1, 2, 3 and the transmit 0x300 starts again at 1.
    const Defines expected{
            {p + "I_PUMP", "0x2000u"}, {p + "I_PUMP1", "0x2001u"}, {p + "I_PUMP2", "0x2002u"},
            {p + "I_TEMP_C", "0x2003u"}, {p + "I_SPEED", "0x2004u"}, {p + "I", "0x2005u"},
            {p + "S_PUMP", "0x1u"}, {p + "S_PUMP1", "0x2u"}, {p + "S_TEMP_C", "0x3u"},
            {p + "MY_OBJ", "0x2007u"}, {p + "S_COB_ID", "0x2u"}, {p + "TPDO_5_SPEED_1", "1u"},
            {p + "PGN_PUMP", "65265u"}, {p + "PGN_TEMP_C", "65266u"}, {p + "PGN_PUMP1", "65265u"},
            {p + "SPN_PUMP", "84u"}, {p + "SPN_PUMP_fef1", "85u"}, {p + "SPN_PUMP_fef1_86", "86u"},
            {p + "SPN_TEMP_C", "87u"}, {p + "SPN_PUMP_fef1_84", "84u"},
            {r + "ID_0050", "1u"}, {r + "ID_0100", "2u"}, {r + "ID_PUMP_0200", "3u"},
            {r + "ID_TEMP_C", "1u"}, {r + "ID_0300", "1u"},
            {"S_NUMBER_OF_ENTRIES", "0x0u"}};
    // A name missing from the header reads as an empty string and fails with an empty value in the
    // message. Additional names in the header are not noticed by this loop.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(defines.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("%1: %2 instead of %3").arg(it.key(), defines.value(it.key()), it.value())));

    // The object define "ID_PUMP" takes the name from the CAN-ID "Pump" of
    // the same line.
    QCOMPARE(defines.value(p + "ID_PUMP"), QStringLiteral("0x2008u"));
    // With equal prefixes the object define already holds ID_PUMP, so CAN-ID 0x100 has to add its
    // number; with L0_ and L1_ the two names differ anyway and it stays plain. The value is 2 in
    // both cases, as 0x100 is the second receive CAN-ID.
    QCOMPARE(defines.value(r + (p == r ? "ID_PUMP_0100" : "ID_PUMP")), QStringLiteral("2u"));
    // The CAN-ID named "0200" comes first; the identifier define of CAN-ID
    // 0x200 is still written, under another name.
    QCOMPARE(defines.value(r + "ID_0200"), QStringLiteral("1u"));
    // An empty value selects the defines whose value is not hexadecimal. On a shared line the
    // sub-objects and the data elements both start with S_PUMP, and only the form of the value,
    // 0x1u against 1u, tells them apart.
    auto namesWith = [&defines](const QString& start, const QString& value) {
        QStringList names;
        for (auto it = defines.cbegin(); it != defines.cend(); ++it) {
            if (it.key().startsWith(start) && (value.isEmpty() ? !it.value().startsWith(QLatin1String("0x"))
                                                               : it.value() == value))
                names << it.key();
        }
        return names;
    };
    // The trailing underscore leaves out ID_0200 itself. The test demands exactly one such name
    // for the third receive CAN-ID but does not fix its ending.
    QCOMPARE(namesWith(r + "ID_0200_", QStringLiteral("3u")).size(), 1);
    // The three data elements "Pump" of CAN-ID 0x100 get three names.
    QStringList elementValues;
    for (const QString& name : namesWith(r + "S_PUMP", QString()))
        elementValues << defines.value(name);
    // The names come in map order, which need not follow the element numbers, so the values are
    // sorted before the comparison.
    elementValues.sort();
    QCOMPARE(elementValues, (QStringList{"1u", "2u", "3u"}));

    // Names are padded to 25 characters: those of objects and sub-objects
    // with their line prefix, those of PGNs, SPNs, CAN-IDs and data elements
    // without it.
    const auto padded = [](const QString& lead, const QString& name, int width, const char* value) {
        // Builds a whole header row including both line ends, so a row with extra text cannot
        // match. I_PUMP1 has 7 characters and gets 18 spaces before the tab; with L0_ in front it
        // gets 15. The qMax keeps the count from going negative for names longer than the width.
        return QLatin1Char('\n') + lead + name + QString(qMax(0, width - int(name.size())), QLatin1Char(' '))
                + QLatin1Char('\t') + QLatin1String(value) + QLatin1Char('\n');
    };
    // The prefix is part of the padded name in the first three rows but part of the lead in the
    // last two, where it does not count towards the 25. Sub-object rows have two spaces after
    // #define.
    for (const QString& row : {padded("#define ", p + "I_PUMP1", 25, "0x2001u"),
                               padded("#define  ", p + "S_TEMP_C", 25, "0x3u"),
                               padded("#define ", p + "TPDO_5_SPEED_1", 25, "1u"),
                               padded("#define " + p, "SPN_PUMP_fef1_86", 25, "86u"),
                               padded("#define " + r, "ID_0300", 25, "1u")})
        QVERIFY2(run.header.contains(row), qPrintable(row));

    // Duplicate sub-objects of communication objects and sub-objects of a
    // plain variable get no define.
    QCOMPARE(run.header.count(QStringLiteral("S_COB_ID ")), 1);
    QVERIFY(!defines.contains(p + "S_NOT_AN_ARRAY"));

    // The block belongs to the J1939 line, so it carries that line's prefix and must be absent
    // under the prefix of the raw CAN line.
    QCOMPARE(defines.contains(p + "PGN_ADDRESS_CLAIM"), addressClaim);
    if (addressClaim) {
        QCOMPARE(defines.value(p + "PGN_ADDRESS_CLAIM"), QStringLiteral("60928u"));
        QCOMPARE(defines.value(p + "SPN_ARBITRARY_ADDRESS_CAPABLE"), QStringLiteral("2844u"));
        QVERIFY(!defines.contains(r + "PGN_ADDRESS_CLAIM"));
    }

    const QString problems = compileProblems(dir.path(), defines);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

// A database without entries must still give a complete header that compiles, holding just the
// guard and the fixed S_NUMBER_OF_ENTRIES.
void tst_IndicesGenerator::emptyProjectStillClosesTheFile()
{
    auto db = std::make_unique<ObjectDataBase>();
    QVERIFY(db->createNewDataBase());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Run run = generate(db.get(), dir.path(), false);
    QVERIFY(!run.error);
    const Defines defines = definesOf(run.header);
    // QMap returns its keys sorted, so the expected list has to be in alphabetical order.
    QCOMPARE(defines.keys(), (QStringList{"GEN_INDICES_H", "S_NUMBER_OF_ENTRIES"}));
    // The name has 19 characters, so six spaces fill it up to 25 before the tab.
    QVERIFY(run.header.contains(QLatin1String("#define  S_NUMBER_OF_ENTRIES      \t0x0u\n")));
    QVERIFY(compileProblems(dir.path(), defines).isEmpty());
}

// Sets the generator up by hand instead of calling generate, because that helper stops at its
// writable check and hands back no error text.
void tst_IndicesGenerator::unwritableFileFails()
{
    auto db = std::make_unique<ObjectDataBase>();
    QVERIFY(db->createNewDataBase());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder in the place of the file cannot be replaced, also not by root.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("gen_indices.h/keep"))));

    IndicesGenerator generator;
    generator.setLineList({0});
    generator.setDatabase(db.get());
    generator.setOutputDirectory(dir.path());
    // The start itself is expected to succeed; the failure appears only in the error state, which
    // is read after the thread has ended.
    QCOMPARE(generator.start(), 0);
    generator.waitForFinished();
    generator.mThread->wait();
    QVERIFY(generator.hasGeneratorError());
    QCOMPARE(generator.generatorErrorText(),
             QStringLiteral("The file in gen_indices.h in %1 is not writable").arg(dir.path()));
    // The blocking folder and its content must still be there: the generator may not delete it to
    // make room for the file.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("gen_indices.h/keep"))).isDir());
}

void tst_IndicesGenerator::registeredForTheRun()
{
    GeneratorRequest request;
    request.kind = GeneratorKind::Indices;
    request.lineList = {0};
    // The unique_ptr takes ownership of the generator that the registry returns. The cast below
    // yields null for another generator type as well as for a null pointer, so one check covers
    // both.
    std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
    QVERIFY(qobject_cast<IndicesGenerator*>(generator.get()));
}

// Supplies a main with a QCoreApplication instead of a GUI application, so the tests need no
// display. The moc file is included at the end because the Q_OBJECT class is declared in this
// source and not in a header.
QTEST_GUILESS_MAIN(tst_IndicesGenerator)
#include "tst_indicesgenerator.moc"
